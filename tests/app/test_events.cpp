// The application object's events and operations: the scanner-input server
// switch, the Data Matrix sizes, the decimal comma, activation, documents
// opened from the desktop (and handed over by a second start), the file
// types with the desktop entry and the layout MIME type.
#include "appfixture.h"
#include "net/ipshare.h"
#include "net/sharing.h"
#include "net/webshare.h"

#include "state/filetypes.h"
#include "app/neighbours.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLocale>
#include <QLockFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace apptest;

namespace {

bool portAccepts(int port)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    const bool ok = s.waitForConnected(2000);
    s.abort();
    return ok;
}

template <class Pred> bool waitFor(Pred pred, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return pred();
}

const QByteArray kLayout = "<Label=Shelf Tag><Size=2x1>\n<Field=item>\n";

} // namespace

class Events : public SupportFolderTest {
protected:
    void TearDown() override
    {
        // The program's hand-over server lives as long as the application
        // object, which outlives each test: a test that listened stops, so
        // the next one starts where a program starts, with nobody listening.
        if (App *app = App::instance())
            for (QLocalServer *server : app->findChildren<QLocalServer *>())
                server->close();
        // So does the scanner-input server, which also keeps whether it has
        // told its fault: the next test's server is new, as a program's is.
        delete App::sServer;
        App::sServer = nullptr;
        App::serv = 0;
        SupportFolderTest::TearDown();
    }
};

TEST_F(Events, ScannerServerStartsStopsAndStartsTheSameServerAgain)
{
    if (!scannerPortFree())
        HX_MISSING("another program holds port 6789");
    App::startstopserver();
    EXPECT_EQ(App::serv, 1);
    HTTPServer *first = App::sServer;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Port, 6789);
    EXPECT_EQ(first->MinimumSocketsAvailable, 10);
    EXPECT_TRUE(portAccepts(6789));

    App::startstopserver();
    EXPECT_EQ(App::serv, 0);
    EXPECT_FALSE(portAccepts(6789));

    App::startstopserver();
    EXPECT_EQ(App::serv, 1);
    EXPECT_EQ(App::sServer, first);
    EXPECT_TRUE(portAccepts(6789));
}

TEST_F(Events, ScannerServerSwitchFollowsTheServerAfterAnError)
{
    if (!scannerPortFree())
        HX_MISSING("another program holds port 6789");
    App::startstopserver();
    ASSERT_EQ(App::serv, 1);
    // The server's own error stops it without telling the application object.
    App::sServer->Error(5);
    EXPECT_EQ(rec.ui.messages(),
              QStringList{QStringLiteral("The scanner-input server on port 6789 stopped: network error 5. Everything "
                                         "else in the program works; only what reaches it through this server waits "
                                         "until the server runs again.")});
    EXPECT_FALSE(App::sServer->isListening());
    EXPECT_FALSE(webserver::serving);

    // The next call starts it again rather than "stopping" a stopped server.
    App::startstopserver();
    EXPECT_EQ(App::serv, 1);
    EXPECT_TRUE(portAccepts(6789));
}

TEST_F(Events, ScannerServerThatCannotListenReportsAndStaysOff)
{
    if (!scannerPortFree())
        HX_MISSING("another program holds port 6789");
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 6789));
    App::startstopserver();
    EXPECT_EQ(App::serv, 0);
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_EQ(rec.ui.messages().first(),
              "The scanner-input server could not start on port 6789: another program is using that port. "
              "Everything else in the program works; only what reaches it through this server waits until the "
              "server runs again.");
    // Told once: the same fault again is only logged.
    App::startstopserver();
    EXPECT_EQ(App::serv, 0);
    EXPECT_EQ(rec.ui.messages().size(), 1);
    squatter.close();

    App::startstopserver();
    EXPECT_EQ(App::serv, 1);
}

// Start-up with another program on the scanner port: one message that
// names the server and its port, no error number, and the start-up ends.
TEST_F(Events, StartUpWithTheScannerPortTakenSaysSoOnce)
{
    if (!scannerPortFree())
        HX_MISSING("another program holds port 6789");
    prepareDatabaseSettings();
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 6789));
    runOpenEvent();
    EXPECT_TRUE(quitCodes.isEmpty());
    EXPECT_EQ(App::serv, 0);
    const QStringList said = rec.ui.messages().filter(QStringLiteral("6789"));
    ASSERT_EQ(said.size(), 1) << rec.ui.messages().join("\n").toStdString();
    EXPECT_TRUE(said.first().startsWith("The scanner-input server could not start on port 6789")) << said.first().toStdString();
    EXPECT_TRUE(said.first().contains("Everything else in the program works"));
    EXPECT_TRUE(rec.ui.messages().filter(QStringLiteral("Server Error")).isEmpty());
    EXPECT_EQ(app::steplog().last(), "29 reminders");
}

// The sharing switches stored in the preferences start their servers with
// the program; a port another program holds is told once, with the port.
TEST_F(Events, StartUpAppliesTheSharingSwitches)
{
    prepareDatabaseSettings();
    // The share tells a fault once, until it has listened again: an earlier
    // run of this case in the same program left it told, so it listens
    // once here before the port is taken.
    ASSERT_TRUE(net::ipShare().Listen());
    net::ipShare().StopListening();
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 2081));
    startupParts.on.setstartupcaptions = [] {
        init::prefsdictionary.setValue(QStringLiteral("enablewebshare"), true);
        init::prefsdictionary.setValue(QStringLiteral("enableipshare"), true);
    };
    runOpenEvent();
    EXPECT_TRUE(quitCodes.isEmpty());
    EXPECT_TRUE(net::webShare().isListening());
    EXPECT_FALSE(net::ipShare().isListening());
    const QStringList said = rec.ui.messages().filter(QStringLiteral("2081"));
    ASSERT_EQ(said.size(), 1) << rec.ui.messages().join("\n").toStdString();
    EXPECT_TRUE(said.first().startsWith(
        "The IP-share server could not start on port 2081: another program is using that port."))
        << said.first().toStdString();
    net::webShare().StopListening();
}

TEST_F(Events, DataMatrixSizes)
{
    const QStringList sizes = {QStringLiteral("10X10"), QStringLiteral("12X12"), QStringLiteral("14X14"),
                               QStringLiteral("16X16"), QStringLiteral("18X18"), QStringLiteral("20X20"),
                               QStringLiteral("22X22"), QStringLiteral("24X24"), QStringLiteral("26X26"),
                               QStringLiteral("32X32"), QStringLiteral("36X36"), QStringLiteral("40X40"),
                               QStringLiteral("44X44"), QStringLiteral("48X48"), QStringLiteral("52X52"),
                               QStringLiteral("64X64"), QStringLiteral("72X72"), QStringLiteral("8X18"),
                               QStringLiteral("8X32"),  QStringLiteral("12X26"), QStringLiteral("12X36"),
                               QStringLiteral("16X36"), QStringLiteral("16X48")};
    App::loadCodeSizes();
    EXPECT_EQ(barcodes::codeDataSizes, sizes);
    App::loadCodeSizes();
    EXPECT_EQ(barcodes::codeDataSizes, sizes + sizes) << "the list is never cleared here";
}

TEST_F(Events, DecimalComma)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(App::isComma());
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_FALSE(App::isComma());
    QLocale::setDefault(saved);
}

TEST_F(Events, ActivationFollowsTheApplication)
{
    EXPECT_TRUE(App::isActive);
    App::Event_Deactivate();
    EXPECT_FALSE(App::isActive);
    App::Event_Activate();
    EXPECT_TRUE(App::isActive);
}

TEST_F(Events, ALayoutOpenedFromTheDesktopIsImported)
{
    const QString file = home.filePath(QStringLiteral("Shelf Tag.lbl"));
    ASSERT_TRUE(testutil::writeFile(file, kLayout));
    App::Event_OpenDocument(file);
    EXPECT_EQ(testutil::readFile(support(QStringLiteral("LabelTemplates/Shelf Tag"))), kLayout);
    EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("The label(s) have been imported into the software")});
    ASSERT_FALSE(init::labelTemplatesArray.isEmpty());
    EXPECT_EQ(init::labelTemplatesArray.first().first(), QStringLiteral("Main"));
    EXPECT_TRUE(init::labelTemplatesArray.first().contains(QStringLiteral("Shelf Tag")));
}

TEST_F(Events, DocumentsThatAreNotLayouts)
{
    struct Case {
        const char *name;
        QString path;
        QByteArray content;  // empty: the file is not made
        QString message;
    };
    const QString missing = home.filePath(QStringLiteral("gone.lbl"));
    const QList<Case> cases = {
        {"missing", missing, {},
         QStringLiteral("The file \"") + missing + QStringLiteral("\" cannot be found, so it cannot be imported as a layout.")},
        {"a folder", home.filePath(QStringLiteral("folder.lbl")), {},
         QStringLiteral("The file \"") + home.filePath(QStringLiteral("folder.lbl")) +
             QStringLiteral("\" cannot be found, so it cannot be imported as a layout.")},
    };
    QDir().mkpath(home.filePath(QStringLiteral("folder.lbl")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rec.ui.clear();
        if (!c.content.isEmpty())
            ASSERT_TRUE(testutil::writeFile(c.path, c.content));
        App::Event_OpenDocument(c.path);
        EXPECT_EQ(rec.ui.messages(), QStringList{c.message});
        EXPECT_FALSE(QFileInfo::exists(support(QStringLiteral("LabelTemplates/") + QFileInfo(c.path).fileName())));
    }
}

TEST_F(Events, ALayoutOfTheSameNameIsReplacedOnlyWhenTheUserSaysSo)
{
    const QString file = home.filePath(QStringLiteral("Tag.lbl"));
    ASSERT_TRUE(testutil::writeFile(file, kLayout));
    const QString existing = support(QStringLiteral("LabelTemplates/Tag"));
    // An unprotected layout: a header's first field holds the password.
    const QByteArray old = "<Label|T=0|><Title=Old>\n";
    ASSERT_TRUE(testutil::writeFile(existing, old));

    rec.ui.answers.push_back(ui::Answer::No);
    App::Event_OpenDocument(file);
    EXPECT_EQ(rec.ui.questions(), QStringList{QStringLiteral("A label or layout with this name already exists. Do you "
                                                             "wish to overwrite the existing label/layout.")});
    EXPECT_EQ(testutil::readFile(existing), old);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();

    rec.ui.clear();
    rec.ui.answers.push_back(ui::Answer::Yes);
    App::Event_OpenDocument(file);
    EXPECT_EQ(testutil::readFile(existing), kLayout);
}

TEST_F(Events, ASecondStartHandsItsLayoutToTheRunningProgram)
{
    const QString name = QStringLiteral("hx-test-%1").arg(testutil::runTag());
    EXPECT_FALSE(App::handOverDocuments({}, name)) << "nobody listens yet";
    ASSERT_TRUE(App::instance()->listenForDocuments(name));

    const QString file = home.filePath(QStringLiteral("Handed.lbl"));
    ASSERT_TRUE(testutil::writeFile(file, kLayout));
    EXPECT_TRUE(App::handOverDocuments({file}, name));
    EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(support(QStringLiteral("LabelTemplates/Handed"))); }));

    // A hand-over that is far too long is dropped without harm.
    QLocalSocket flood;
    flood.connectToServer(name);
    ASSERT_TRUE(flood.waitForConnected(2000));
    flood.write(QByteArray(200 * 1024, 'a'));
    flood.waitForBytesWritten(2000);
    EXPECT_TRUE(waitFor([&] { return flood.state() == QLocalSocket::UnconnectedState; }));
}

namespace {
// A message box as the running program shows it: modal, with an event loop
// of its own. Records how deeply boxes nest.
class ModalUi : public ui::RecordingUi {
public:
    int depth = 0;
    int deepest = 0;
    void message(const QString &text, const QString &title) override
    {
        RecordingUi::message(text, title);
        ++depth;
        deepest = std::max(deepest, depth);
        if (depth < 20)
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents);
        --depth;
    }
};

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}
} // namespace

TEST_F(Events, AFloodOfHandedOverPathsOpensOneDocumentAtATime)
{
    ModalUi modal;
    ui::install(&modal);
    const auto restore = qScopeGuard([this] { ui::install(&rec.ui); });
    const QString name = QStringLiteral("hx-test-%1").arg(testutil::runTag());
    ASSERT_TRUE(App::instance()->listenForDocuments(name));
    const long before = residentKb();

    // 10,000 paths of missing files over 1,000 connections, sent faster than
    // they are opened; some connections may be turned away.
    int sent = 0;
    for (int c = 0; c < 1000; ++c) {
        QByteArray list;
        for (int i = 0; i < 10; ++i)
            list += home.filePath(QStringLiteral("gone-%1-%2.lbl").arg(c).arg(i)).toUtf8() + '\n';
        list += '\n';
        QLocalSocket s;
        s.connectToServer(name);
        if (s.waitForConnected(200)) {
            s.write(list);
            sent += s.waitForBytesWritten(200) ? 1 : 0;
        }
        s.abort();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    EXPECT_GT(sent, 0);
    EXPECT_TRUE(waitFor([] { return App::instance()->queuedDocuments() == 0; }, 30000));
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_EQ(modal.deepest, 1) << "one box at a time";
    EXPECT_GT(modal.messages().size(), 0);
    EXPECT_LT(residentKb() - before, 64 * 1024) << "memory stays bounded";

    // A connection may send list after list; each list has the whole bound.
    modal.clear();
    QLocalSocket one;
    one.connectToServer(name);
    ASSERT_TRUE(one.waitForConnected(2000));
    const QString longName = home.filePath(QString(200, QLatin1Char('d')) + QStringLiteral("/") +
                                           QString(40000, QLatin1Char('x')));
    for (int list = 1; list <= 3; ++list) {
        one.write(longName.toUtf8() + "\n\n");
        ASSERT_TRUE(one.waitForBytesWritten(2000));
        EXPECT_TRUE(waitFor([&] { return modal.messages().size() == list; })) << list;
    }
    EXPECT_EQ(one.state(), QLocalSocket::ConnectedState);

    // Still listening and opening.
    const QString file = home.filePath(QStringLiteral("After.lbl"));
    ASSERT_TRUE(testutil::writeFile(file, kLayout));
    EXPECT_TRUE(App::handOverDocuments({file}, name));
    EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(support(QStringLiteral("LabelTemplates/After"))); }));
}

TEST_F(Events, TheProgramItselfHandsOverToTheRunningOne)
{
    // The real program, started twice with the same user data: the second
    // start hands its layout to the first and ends with 0.
    const QString program = builtProgram();
    if (!QFileInfo(program).isExecutable())
        HX_MISSING("HalvexPro is not built");
    const QProcessEnvironment env = programEnvironment(QStringLiteral("offscreen"));

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    // The first program is up once it listens for later starts.
    const QString name = App::instanceServerName();  // the same data folder as the programs'
    ASSERT_TRUE(waitFor(
        [&] {
            QLocalSocket probe;
            probe.connectToServer(name);
            return probe.waitForConnected(200);
        },
        20000));

    const QString file = home.filePath(QStringLiteral("From Desktop.lbl"));
    ASSERT_TRUE(testutil::writeFile(file, kLayout));
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {file});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(support(QStringLiteral("LabelTemplates/From Desktop"))); },
                        20000));
    EXPECT_EQ(first.state(), QProcess::Running) << "the first program runs on";
    first.terminate();
    if (!first.waitForFinished(5000)) {
        first.kill();
        first.waitForFinished(5000);
    }
}

namespace {
bool listens(const QString &name)
{
    QLocalSocket probe;
    probe.connectToServer(name);
    return probe.waitForConnected(200);
}

// Each layout that comes in is told in a box titled with the program's
// name, and the next document waits for it: Return, its OK, is pressed in
// each window of that name shown (the others take no key).
void answerTheBoxes()
{
    QByteArray ids;
    if (testutil::run(QStringLiteral("xdotool"),
                      {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                       QStringLiteral("^HalvexPro$")},
                      &ids, nullptr, {}, 5000) != 0)
        return;
    for (const QByteArray &id : ids.trimmed().split('\n'))
        if (!id.isEmpty())
            testutil::run(QStringLiteral("xdotool"),
                          {QStringLiteral("windowfocus"), QStringLiteral("--sync"), QString::fromLatin1(id),
                           QStringLiteral("key"), QStringLiteral("Return")},
                          nullptr, nullptr, {}, 5000);
}

// Waits, answering the boxes meanwhile.
template <class Pred> bool waitAnswering(Pred pred, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms) {
        answerTheBoxes();
        waitFor([] { return false; }, 300);
    }
    return pred();
}

void endProgram(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    p.terminate();
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}
} // namespace

// The real program started three times at the same moment on one display,
// with the same user data, round after round: one program stays running,
// the other starts hand their layouts over and end with 0, and all the
// layouts come in. A later start then hands its layout to the one running.
// Each round's program is killed outright, so the next round starts over
// the lock and the socket a crashed program leaves.
TEST_F(Events, StartsAtTheSameMomentLeaveOneProgramX11)
{
    const QString program = builtProgram();
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    prepareDatabaseSettings();
    const QProcessEnvironment env = programEnvironment(QStringLiteral("xcb"));
    const QString name = App::instanceServerName();  // the same data folder as the programs'
    const auto arrived = [&](const QString &layout) {
        return QFileInfo::exists(support(QStringLiteral("LabelTemplates/") + layout));
    };
    constexpr int kRounds = 6;
    constexpr int kStarts = 3;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        QProcess programs[kStarts];
        QStringList layouts;
        for (int i = 0; i < kStarts; ++i) {
            layouts << QStringLiteral("Round %1 start %2").arg(round).arg(i);
            ASSERT_TRUE(testutil::writeFile(home.filePath(layouts.last() + QStringLiteral(".lbl")), kLayout));
            programs[i].setProcessEnvironment(env);
            programs[i].setProcessChannelMode(QProcess::ForwardedChannels);
        }
        const auto stop = qScopeGuard([&] {
            for (QProcess &p : programs) {
                p.kill();
                p.waitForFinished(5000);
            }
        });
        // All started before any is waited for.
        for (int i = 0; i < kStarts; ++i)
            programs[i].start(program, {home.filePath(layouts.at(i) + QStringLiteral(".lbl"))});
        for (QProcess &p : programs)
            ASSERT_TRUE(p.waitForStarted(10000));

        const auto running = [&] {
            QList<QProcess *> on;
            for (QProcess &p : programs)
                if (p.state() != QProcess::NotRunning)
                    on << &p;
            return on;
        };
        const auto allArrived = [&] {
            return std::all_of(layouts.cbegin(), layouts.cend(), [&](const QString &l) { return arrived(l); });
        };
        EXPECT_TRUE(waitAnswering([&] { return (allArrived() && running().size() == 1) || running().isEmpty(); }, 40000))
            << "all arrived " << allArrived() << ", running " << running().size();
        // The one that runs on goes on running.
        waitFor([] { return false; }, 1000);
        ASSERT_EQ(running().size(), 1) << "exactly one program runs";
        for (QProcess &p : programs)
            if (&p != running().constFirst()) {
                EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
                EXPECT_EQ(p.exitCode(), 0);
            }

        const QString third = QStringLiteral("Round %1 later").arg(round);
        ASSERT_TRUE(testutil::writeFile(home.filePath(third + QStringLiteral(".lbl")), kLayout));
        QProcess later;
        later.setProcessEnvironment(env);
        later.start(program, {home.filePath(third + QStringLiteral(".lbl"))});
        ASSERT_TRUE(waitFor([&] { return later.state() == QProcess::NotRunning; }, 20000));
        EXPECT_EQ(later.exitCode(), 0);
        EXPECT_TRUE(waitAnswering([&] { return arrived(third); }, 20000));
        EXPECT_EQ(running().size(), 1);
        EXPECT_TRUE(listens(name));
    }
}

// Two starts at the same moment, the first caught between taking the lock
// and listening (this test holds the lock meanwhile): the later start keeps
// handing over until the first listens, and never listens in its place.
// One that never listens is told of in a box, and the later start ends
// with 1 without listening either.
TEST_F(Events, AStartWaitsForTheOneStartingBeforeItX11)
{
    const QString program = builtProgram();
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    prepareDatabaseSettings();
    const QProcessEnvironment env = programEnvironment(QStringLiteral("xcb"));
    const QString name = App::instanceServerName();
    // The lock names its owner's program, which must be the one running
    // under that process number for the lock to be held.
    const QString ownName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    QLockFile first(App::instanceLockPath());
    const bool locked = first.tryLock(0);
    QCoreApplication::setApplicationName(ownName);
    ASSERT_TRUE(locked);

    const QString file = home.filePath(QStringLiteral("Waited For.lbl"));
    ASSERT_TRUE(testutil::writeFile(file, kLayout));
    QProcess later;
    later.setProcessEnvironment(env);
    later.setProcessChannelMode(QProcess::ForwardedChannels);
    later.start(program, {file});
    ASSERT_TRUE(later.waitForStarted(10000));
    const auto stop = qScopeGuard([&] { endProgram(later); });
    EXPECT_FALSE(waitFor([&] { return listens(name) || later.state() == QProcess::NotRunning; }, 3000))
        << "the later start listens, or ends, while the first is still starting";
    // The first listens now, and reads what it is handed.
    QLocalServer firstServer;
    ASSERT_TRUE(firstServer.listen(name));
    QByteArray handed;
    QObject::connect(&firstServer, &QLocalServer::newConnection, [&] {
        while (QLocalSocket *s = firstServer.nextPendingConnection())
            QObject::connect(s, &QLocalSocket::readyRead, [&handed, s] { handed += s->readAll(); });
    });
    EXPECT_TRUE(waitFor([&] { return later.state() == QProcess::NotRunning; }, 15000));
    EXPECT_EQ(later.exitCode(), 0);
    EXPECT_TRUE(waitFor([&] { return handed.endsWith("\n\n"); }));
    EXPECT_EQ(handed, file.toUtf8() + "\n\n");

    // The first never listens.
    firstServer.close();
    QProcess stuck;
    stuck.setProcessEnvironment(env);
    stuck.setProcessChannelMode(QProcess::ForwardedChannels);
    stuck.start(program, {});
    ASSERT_TRUE(stuck.waitForStarted(10000));
    const auto stopStuck = qScopeGuard([&] { endProgram(stuck); });
    bool listened = false;
    EXPECT_TRUE(waitAnswering(
        [&] {
            listened = listened || listens(name);
            return stuck.state() == QProcess::NotRunning;
        },
        40000));
    EXPECT_EQ(stuck.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(stuck.exitCode(), 1);
    EXPECT_FALSE(listened);
    EXPECT_TRUE(QFileInfo::exists(App::instanceLockPath())) << "the first one's lock stays";
}

// The lock file cannot be made (the place of its folder taken by a file, or
// its own name by a folder): the start says so in a box and ends, without
// listening, rather than run unguarded beside another start; nobody else
// listening, there is nobody to hand the documents to.
TEST_F(Events, AStartWhoseLockFileCannotBeMadeSaysSoAndEnds)
{
    const QString file = home.filePath(QStringLiteral("taken"));
    ASSERT_TRUE(testutil::writeFile(file, "a file"));
    const QString folder = home.filePath(QStringLiteral("locks/HalvexPro.lock"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        const char *what;
        QString lock;
        QString folder;
        const char *why;
    } cases[] = {
        {"its folder a file", file + QStringLiteral("/HalvexPro.lock"), file, "Not a directory"},
        {"its name a folder", folder, home.filePath(QStringLiteral("locks")), "Is a directory"},
    };
    int serial = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        rec.ui.clear();
        const QString name = App::instanceServerName() + QStringLiteral("-nolock-%1").arg(++serial);
        QElapsedTimer took;
        took.start();
        EXPECT_EQ(App::instance()->claimTheRun({home.filePath(QStringLiteral("A.lbl"))}, name, c.lock),
                  App::StartRole::NoLock);
        EXPECT_LT(took.elapsed(), 5000);
        EXPECT_EQ(rec.ui.messages(),
                  QStringList{QStringLiteral("HalvexPro cannot start: it could not make its lock file "
                                             "\"HalvexPro.lock\" in the folder \"%1\" (%2). The lock keeps a second "
                                             "HalvexPro from working on the same data at the same time. Give your "
                                             "account the right to write in that folder, then open HalvexPro again.")
                                  .arg(c.folder, QLatin1String(c.why))});
        EXPECT_FALSE(listens(name));
    }
}

// A program killed outright leaves its lock and its socket behind: the next
// start takes both over and runs, and a start after it hands over to it.
TEST_F(Events, AKilledProgramLeavesNothingThatStopsTheNextStartX11)
{
    const QString program = builtProgram();
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    prepareDatabaseSettings();
    const QProcessEnvironment env = programEnvironment(QStringLiteral("xcb"));
    const QString name = App::instanceServerName();

    QProcess crashed;
    crashed.setProcessEnvironment(env);
    crashed.start(program, {});
    ASSERT_TRUE(crashed.waitForStarted(10000));
    ASSERT_TRUE(waitFor([&] { return listens(name); }, 30000));
    crashed.kill();  // SIGKILL: nothing is cleaned up
    ASSERT_TRUE(crashed.waitForFinished(10000));
    EXPECT_TRUE(QFileInfo::exists(App::instanceLockPath()));
    EXPECT_TRUE(QFileInfo::exists(QDir(QDir::tempPath()).filePath(name))) << "the socket is left";

    const QString file = home.filePath(QStringLiteral("After The Crash.lbl"));
    ASSERT_TRUE(testutil::writeFile(file, kLayout));
    QProcess next;
    next.setProcessEnvironment(env);
    next.setProcessChannelMode(QProcess::ForwardedChannels);
    next.start(program, {file});
    ASSERT_TRUE(next.waitForStarted(10000));
    const auto stop = qScopeGuard([&] { endProgram(next); });
    EXPECT_TRUE(waitAnswering(
        [&] { return QFileInfo::exists(support(QStringLiteral("LabelTemplates/After The Crash"))); }, 30000));
    EXPECT_EQ(next.state(), QProcess::Running);

    const QString later = home.filePath(QStringLiteral("Handed On.lbl"));
    ASSERT_TRUE(testutil::writeFile(later, kLayout));
    QProcess third;
    third.setProcessEnvironment(env);
    third.start(program, {later});
    ASSERT_TRUE(waitFor([&] { return third.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_TRUE(
        waitAnswering([&] { return QFileInfo::exists(support(QStringLiteral("LabelTemplates/Handed On"))); }, 20000));
    EXPECT_EQ(next.state(), QProcess::Running);
}

// The program runs as a copy under another file name (a link to it, as a
// renamed or copied program is): a start of the program hands its layout
// to it and ends with 0, and the copy's lock stays where it was and held,
// so a later start, even one at the same moment as another, still finds
// the copy running: a lock naming a program other than the one the start
// runs from is not taken for a crashed program's.
TEST_F(Events, ALockHeldByACopyUnderAnotherFileNameIsLive)
{
    const QString program = builtProgram();
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    const QString copy = program + QStringLiteral(" copy %1").arg(QCoreApplication::applicationPid());
    QFile::remove(copy);
    ASSERT_EQ(::link(QFile::encodeName(program).constData(), QFile::encodeName(copy).constData()), 0)
        << std::strerror(errno);
    const auto unlinkCopy = qScopeGuard([&] { QFile::remove(copy); });
    const QProcessEnvironment env = programEnvironment(QStringLiteral("offscreen"));
    const QString name = App::instanceServerName();

    QProcess first;
    first.setProcessEnvironment(env);
    first.start(copy, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    const auto stop = qScopeGuard([&] { endProgram(first); });
    ASSERT_TRUE(waitFor([&] { return listens(name); }, 20000));

    const QString file = home.filePath(QStringLiteral("To The Copy.lbl"));
    ASSERT_TRUE(testutil::writeFile(file, kLayout));
    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {file});
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(support(QStringLiteral("LabelTemplates/To The Copy"))); },
                        20000));
    EXPECT_EQ(first.state(), QProcess::Running);

    const int fd = ::open(QFile::encodeName(App::instanceLockPath()).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << "the copy's lock file is gone";
    EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0) << "nobody holds the lock";
    ::close(fd);
}

// A second start with nothing to open, while the program runs minimised:
// the running program's window comes back and takes the keyboard, so the
// user who started it again sees it; the second start ends with 0.
TEST_F(Events, ASecondStartWithNoDocumentBringsTheRunningWindowBack)
{
    const QString program = builtProgram();
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    startWithTheMenus();
    ASSERT_TRUE(App::instance()->listenForDocuments());
    mainwin::main &w = mainwin::instance();
    w.show();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, 2000));
    w.showMinimized();
    // Another program's window has the keyboard meanwhile.
    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other, 2000));
    ASSERT_TRUE(waitFor([&] { return w.isMinimized() && !w.isActiveWindow(); }));

    QProcess second;
    second.setProcessEnvironment(programEnvironment(QStringLiteral("offscreen")));
    second.start(program, {});
    ASSERT_TRUE(second.waitForStarted(10000));
    EXPECT_TRUE(waitFor([&] { return second.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(waitFor([&] { return !w.isMinimized() && w.isVisible() && w.isActiveWindow(); }))
        << "minimised " << w.isMinimized() << ", active " << w.isActiveWindow() << ", the active window "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString() : "none")
        << ", modal " << (QApplication::activeModalWidget() ? QApplication::activeModalWidget()->objectName().toStdString() : "none");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('|').toStdString();
}

namespace {
// True when a window of that title is on the X display.
bool windowShown(const QString &title)
{
    QByteArray out;
    return testutil::run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"), title}, &out) ==
               0 &&
           !out.trimmed().isEmpty();
}
} // namespace

TEST_F(Events, AFloodOfHandOversOverTheSplashX11)
{
    // The real program on an X display, flooded while its splash is up:
    // 6,000 connections of one missing file each, a refused one tried
    // again. The first file's box stands over the splash, which closes
    // (and goes) on its own timer while the box waits; the program must go
    // on running and still take a hand-over.
    const QString program = builtProgram();
    if (!QFileInfo(program).isExecutable())
        HX_MISSING("HalvexPro is not built");
    if (testutil::run(QStringLiteral("xdotool"), {QStringLiteral("version")}) != 0)
        HX_MISSING("xdotool is not installed");
    QProcess first;
    first.setProcessEnvironment(programEnvironment(QStringLiteral("xcb")));
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    const auto stop = qScopeGuard([&] {
        first.terminate();
        if (!first.waitForFinished(5000)) {
            first.kill();
            first.waitForFinished(5000);
        }
    });
    const QString splash = QStringLiteral("Halvex Splash");
    ASSERT_TRUE(waitFor([&] { return windowShown(splash) || first.state() != QProcess::Running; }, 30000));
    ASSERT_EQ(first.state(), QProcess::Running);
    const QString name = App::instanceServerName();

    constexpr int kPaths = 6000;
    QElapsedTimer clock;
    clock.start();
    int sent = 0;
    for (int i = 0; i < kPaths && first.state() == QProcess::Running && clock.elapsed() < 120000; ++i) {
        const QByteArray list = home.filePath(QStringLiteral("gone-%1.lbl").arg(i)).toUtf8() + "\n\n";
        // Tried again until the first program takes the connection.
        (void)QTest::qWaitFor(
            [&] {
                QLocalSocket s;
                s.connectToServer(name);
                if (s.waitForConnected(1000)) {
                    s.write(list);
                    sent += s.waitForBytesWritten(1000) ? 1 : 0;
                    s.disconnectFromServer();
                    return true;
                }
                return first.state() != QProcess::Running;
            },
            20000);
    }
    // The splash has gone by its timer; whatever it took along went with it.
    EXPECT_TRUE(waitFor([&] { return !windowShown(splash) || first.state() != QProcess::Running; }, 30000));
    first.waitForFinished(1000);
    ASSERT_EQ(first.state(), QProcess::Running)
        << "ended after " << sent << " paths: " << first.readAll().right(3000).toStdString();
    EXPECT_EQ(sent, kPaths) << "in " << clock.elapsed() << " ms";
    EXPECT_TRUE(App::handOverDocuments({home.filePath(QStringLiteral("last.lbl"))}, name));
    EXPECT_EQ(first.state(), QProcess::Running);
}

// The real program on an X display, started on a support folder whose
// default layout was cut short: the box that says so comes before any other
// window of the program, and answering it does not end the program: the
// start goes on to its Getting Started window and the program runs.
TEST_F(Events, ABoxBeforeTheMainWindowShowsDoesNotEndTheStartX11)
{
    const QString program = builtProgram();
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    ASSERT_EQ(testutil::run(QStringLiteral("xdotool"), {QStringLiteral("version")}), 0) << "xdotool is needed";
    prepareDatabaseSettings();
    ASSERT_TRUE(QDir().mkpath(support(QStringLiteral("LabelTemplates"))));
    ASSERT_TRUE(testutil::writeFile(support(QStringLiteral("LabelTemplates/Default Layout")), kLayout.left(34)));

    QProcess first;
    first.setProcessEnvironment(programEnvironment(QStringLiteral("xcb")));
    first.setProcessChannelMode(QProcess::MergedChannels);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    const auto stop = qScopeGuard([&] {
        first.terminate();
        if (!first.waitForFinished(5000)) {
            first.kill();
            first.waitForFinished(5000);
        }
    });
    // The box, titled with the program's name, alone on the display.
    QByteArray box;
    ASSERT_TRUE(waitFor(
        [&] {
            box.clear();
            return first.state() != QProcess::Running ||
                   (testutil::run(QStringLiteral("xdotool"),
                                  {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                   QStringLiteral("^HalvexPro$")},
                                  &box) == 0 &&
                    !box.trimmed().isEmpty());
        },
        30000));
    ASSERT_EQ(first.state(), QProcess::Running) << first.readAll().right(3000).toStdString();
    // Return, its OK, pressed in it (in each window of that name shown: the
    // others take no key).
    for (const QByteArray &id : box.trimmed().split('\n'))
        testutil::run(QStringLiteral("xdotool"), {QStringLiteral("windowfocus"), QStringLiteral("--sync"),
                                                  QString::fromLatin1(id), QStringLiteral("key"), QStringLiteral("Return")});

    const auto gettingStarted = [] {
        QByteArray out;
        return testutil::run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                         QStringLiteral("--name"), QStringLiteral("Getting Started")},
                             &out) == 0 &&
               !out.trimmed().isEmpty();
    };
    EXPECT_TRUE(waitFor([&] { return gettingStarted() || first.state() != QProcess::Running; }, 30000));
    first.waitForFinished(2000);
    EXPECT_EQ(first.state(), QProcess::Running) << "ended with " << first.exitCode() << ": "
                                                << first.readAll().right(3000).toStdString();
    EXPECT_TRUE(gettingStarted());
}

// ---- File types, the desktop entry and the layout MIME type ----

TEST_F(Events, FileTypes)
{
    ASSERT_TRUE(FileTypes::initialized());
    struct Case {
        FileType *type;
        const char *name, *extensions, *macType, *macCreator;
    };
    const QList<Case> cases = {
        {&FileTypes::pText(), "text", "", "TEXT", "R*ch"},
        {&FileTypes::pPdf(), "application/pdf", ".pdf", "PDF ", "prvw"},
        {&FileTypes::pPng(), "image/png", ".png", "PNGf", "ogle"},
        {&FileTypes::pImageGif(), "image/gif", ".gif", "", ""},
        {&FileTypes::pTextCsv(), "text/csv", ".csv;.txt;.tab", "TEXT", ""},
        {&FileTypes::pLabel(), "label", ".lbl", "Label", "aloa"},
        {&FileTypes::pxlsx(), "excel", ".xlsx", "Excel", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.type->Name, QString::fromLatin1(c.name));
        EXPECT_EQ(c.type->Extensions, QString::fromLatin1(c.extensions));
        EXPECT_EQ(c.type->MacType, QString::fromLatin1(c.macType));
        EXPECT_EQ(c.type->MacCreator, QString::fromLatin1(c.macCreator));
    }
    // The shared objects, not copies.
    EXPECT_EQ(&FileTypes::Label(), &FileTypes::pLabel());

    // What the open dialogs offer.
    EXPECT_EQ(FileTypes::TextCsv().filter(), QStringLiteral("text/csv (*.csv *.txt *.tab)"));
    EXPECT_EQ(FileTypes::Label().filter(), QStringLiteral("label (*.lbl)"));
    EXPECT_EQ(FileTypes::xlsx().filter(), QStringLiteral("excel (*.xlsx)"));
    for (const char *f : {"a.csv", "b.TXT", "c.tab"})
        EXPECT_TRUE(FileTypes::TextCsv().matches(QString::fromLatin1(f))) << f;
    EXPECT_TRUE(FileTypes::xlsx().matches(QStringLiteral("book.xlsx")));
    EXPECT_FALSE(FileTypes::xlsx().matches(QStringLiteral("book.xls")));
    EXPECT_TRUE(FileTypes::Label().matches(QStringLiteral("Tag.lbl")));
    EXPECT_FALSE(FileTypes::Label().matches(QStringLiteral("Tag.lbl.txt")));
}

TEST_F(Events, DesktopEntryOpensLayoutsWithTheProgram)
{
    const QString desktop = bundleRoot() + QStringLiteral("/../applications/halvexpro.desktop");
    ASSERT_TRUE(QFileInfo::exists(desktop));
    QSettings entry(desktop, QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    EXPECT_EQ(entry.value(QStringLiteral("Type")).toString(), QStringLiteral("Application"));
    EXPECT_EQ(entry.value(QStringLiteral("Exec")).toString(), QStringLiteral("HalvexPro %F"));
    EXPECT_TRUE(entry.value(QStringLiteral("MimeType")).toString().split(QLatin1Char(';')).contains(
        QStringLiteral("application/x-halvex-label")));
    QByteArray out;
    const int rc = testutil::run(QStringLiteral("desktop-file-validate"), {desktop}, &out);
    if (rc == -1)
        HX_MISSING("desktop-file-validate is not installed");
    EXPECT_EQ(rc, 0) << out.toStdString();
    EXPECT_TRUE(out.trimmed().isEmpty()) << out.toStdString();
}

TEST_F(Events, LayoutMimeTypeIsUnderstoodByTheMimeDatabase)
{
    // The shared MIME database tool builds its tables from the package file.
    const QString mime = home.filePath(QStringLiteral("mime"));
    QDir().mkpath(mime + QStringLiteral("/packages"));
    ASSERT_TRUE(QFile::copy(bundleRoot() + QStringLiteral("/../mime/packages/halvexpro.xml"),
                            mime + QStringLiteral("/packages/halvexpro.xml")));
    QByteArray err;
    const int rc = testutil::run(QStringLiteral("update-mime-database"), {mime}, nullptr, &err);
    if (rc == -1)
        HX_MISSING("update-mime-database is not installed");
    ASSERT_EQ(rc, 0) << err.toStdString();
    EXPECT_TRUE(testutil::readFile(mime + QStringLiteral("/globs2")).contains("application/x-halvex-label:*.lbl"));
    EXPECT_TRUE(testutil::readFile(mime + QStringLiteral("/types")).contains("application/x-halvex-label"));
    EXPECT_TRUE(testutil::readFile(mime + QStringLiteral("/magic")).contains("<Label="));
}

// ---- The edition changes on the main window ----

namespace {

// A main window with one control per name and index, recording menu changes.
class FakeSurface : public edition::Surface {
public:
    QWidget root;
    QString windowTitle;
    bool tagora = false;
    QStringList menuChanges;
    QHash<QString, QWidget *> controls;

    QWidget *add(const QString &name, int index = -1, QRect geometry = QRect(0, 0, 10, 10))
    {
        auto *w = new QWidget(&root);
        w->setGeometry(geometry);
        w->setProperty("Caption", QString());
        controls.insert(key(name, index), w);
        return w;
    }
    static QString key(const QString &name, int index) { return index < 0 ? name : name + QLatin1Char('(') + QString::number(index) + QLatin1Char(')'); }
    QObject *control(const QString &name, int index) override { return controls.value(key(name, index)); }
    void setTitle(const QString &t) override { windowTitle = t; }
    QString title() const override { return windowTitle; }
    void setIsTagora(bool on) override { tagora = on; }
    bool removeMenuEntry(const QString &menu, int position) override
    {
        menuChanges << menu + QLatin1Char(' ') + QString::number(position);
        return true;
    }
    void setMenuItemText(const QString &name, const QString &text) override { menuChanges << name + QStringLiteral(" = ") + text; }
    void invalidate() override {}
    QStringList hidden() const
    {
        QStringList h;
        for (auto it = controls.begin(); it != controls.end(); ++it)
            if (it.value()->isHidden())
                h << it.key();
        h.sort();
        return h;
    }
};

FakeSurface *makeWindow()
{
    auto *w = new FakeSurface;
    for (int i : {0, 1, 5, 6, 7, 10})
        w->add(QStringLiteral("Box2"), i, QRect(100 * i, 0, 90, 30));
    for (int i : {0, 1, 3, 10, 38, 39})
        w->add(QStringLiteral("Box3"), i);
    for (int i : {15, 28, 31, 32, 33, 35})
        w->add(QStringLiteral("ScreenText"), i);
    for (const char *n : {"mainLayoutsBtn", "RoundRectangle7", "ListBox2", "DetailPanel", "PopupArrow2", "ListBox4",
                          "RoundRectangle24", "RoundRectangle27", "currentListList", "BookingBox1"})
        w->add(QString::fromLatin1(n));
    w->add(QStringLiteral("RoundRectangle8"), -1, QRect(0, 100, 300, 200));
    w->add(QStringLiteral("RoundRectangle9"), -1, QRect(0, 320, 300, 80));
    w->add(QStringLiteral("RoundRectangle10"), -1, QRect(0, 420, 300, 80));
    w->add(QStringLiteral("Itemfield"), 29);
    w->add(QStringLiteral("Fieldlabel"), 29);
    w->add(QStringLiteral("Box5"), 1);
    w->add(QStringLiteral("Box4"), 2);
    return w;
}

// The edition's steps on a window, in the open event's order.
void runEditionSteps(edition::Surface &w)
{
    edition::applyFlags();
    for (void (*step)(edition::Surface &) : {edition::applyTitles, edition::applyMainScreen, edition::applyFeatureSwitches,
                                             edition::applySecondStage, edition::removeSwitchedOffMenuEntries})
        step(w);
}

} // namespace

TEST_F(Events, DeliveredEditionTouchesNoControlOrMenu)
{
    std::unique_ptr<FakeSurface> w(makeWindow());
    runEditionSteps(*w);
    EXPECT_TRUE(w->hidden().isEmpty()) << w->hidden().join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(w->menuChanges.isEmpty());
    EXPECT_TRUE(w->windowTitle.isEmpty());
    EXPECT_EQ(edition::updateFeedPath(), QStringLiteral("/UD/HX/v7.xml"));
}

TEST_F(Events, EditionNamesTitlesAndWords)
{
    struct Case {
        const char *name;
        std::function<void(edition::Constants &)> configure;
        QString appName, title, productname;
        int proversion;
    };
    const QList<Case> cases = {
        {"start", [](edition::Constants &c) { c.startEdition = true; }, QStringLiteral("Halvex Start"), QString(),
         QStringLiteral("Halvex"), 0},
        {"schools", [](edition::Constants &c) { c.schools = 1; }, QStringLiteral("Halvex Pro - For Schools"),
         QStringLiteral("Korvane Halvex Pro - For Schools"), QStringLiteral("Halvex"), 1},
        {"money box", [](edition::Constants &c) { c.mainscreen = 8; }, QStringLiteral("Halvex Pro"),
         QStringLiteral("Korvane Halvex Pro - Coinvault"), QStringLiteral("Coinvault"), 1},
        {"point of sale", [](edition::Constants &c) { c.possoftware = 1; }, QStringLiteral("Halvex Pro"),
         QStringLiteral("Korvane Mercatto"), QStringLiteral("Mercatto"), 1},
        {"ticketing", [](edition::Constants &c) { c.tickets = 1; }, QStringLiteral("Halvex Pro"),
         QStringLiteral("Korvane Stubwise"), QStringLiteral("Halvex"), 1},
        {"label, thermal", [](edition::Constants &c) { c.labelEdition = true; }, QStringLiteral("Tagora"),
         QStringLiteral("Korvane Tagora - For Thermal Printers"), QStringLiteral("Tagora"), 1},
        {"label lite, not thermal",
         [](edition::Constants &c) {
             c.labelEdition = true;
             c.liteEdition = true;
             c.thermal = 0;
         },
         QStringLiteral("Tagora - Lite"), QStringLiteral("Korvane Tagora"), QStringLiteral("Tagora"), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        init::resetRunState();
        edition::resetToDelivered();
        c.configure(edition::current());
        std::unique_ptr<FakeSurface> w(makeWindow());
        runEditionSteps(*w);
        EXPECT_EQ(App::Name, c.appName);
        EXPECT_EQ(w->windowTitle, c.title);
        EXPECT_EQ(MainMod::productname, c.productname);
        EXPECT_EQ(init::editionFlags.proversion, c.proversion);
    }
    edition::resetToDelivered();
}

TEST_F(Events, LabelEditionsChangeTheWindowAndMenus)
{
    edition::current().labelEdition = true;
    std::unique_ptr<FakeSurface> w(makeWindow());
    runEditionSteps(*w);

    EXPECT_EQ(init::tagora, 1);
    EXPECT_EQ(init::editionFlags.thermal, 1);
    EXPECT_EQ(init::editionFlags.nobooking, 1) << "set by the label edition whatever the switches said";
    EXPECT_TRUE(w->tagora);
    EXPECT_EQ(edition::updateFeedPath(), QStringLiteral("/UD/TG/v2.xml"));
    EXPECT_FALSE(w->controls.value(QStringLiteral("Box4(2)"))->property("Popup").toBool());
    EXPECT_EQ(w->controls.value(QStringLiteral("Box3(3)"))->property("Caption").toString(), QStringLiteral("Labels"));
    EXPECT_EQ(w->controls.value(QStringLiteral("mainLayoutsBtn"))->x(), 100) << "takes the place of Users";
    EXPECT_EQ(w->controls.value(QStringLiteral("Box2(6)"))->x(), 1000) << "takes the place of Locations";
    EXPECT_EQ(w->controls.value(QStringLiteral("RoundRectangle8"))->height(), 57);
    EXPECT_EQ(w->controls.value(QStringLiteral("RoundRectangle9"))->y(), 100 + 57 + 10);
    EXPECT_EQ(w->controls.value(QStringLiteral("RoundRectangle10"))->y(), 167 + 80 + 10);
    const QStringList hidden = w->hidden();
    for (const char *name : {"Box2(1)", "Box2(10)", "Box3(1)", "Box3(10)", "Box3(38)", "Box3(39)", "ScreenText(31)",
                             "ScreenText(32)", "RoundRectangle7", "Box2(0)", "Box3(0)", "ScreenText(28)", "ListBox2",
                             "Itemfield(29)", "Fieldlabel(29)", "Box5(1)", "Box2(7)", "ScreenText(15)", "PopupArrow2",
                             "RoundRectangle24", "RoundRectangle27"})
        EXPECT_TRUE(hidden.contains(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(hidden.contains(QStringLiteral("currentListList")));
    // The label editions' own removals, then the booking switch's.
    EXPECT_EQ(w->menuChanges, (QStringList{QStringLiteral("File 1"), QStringLiteral("Navigation 9"),
                                           QStringLiteral("Navigation 8"), QStringLiteral("Navigation 5"),
                                           QStringLiteral("Navigation 3"), QStringLiteral("Search 0"),
                                           QStringLiteral("Navigation 1"), QStringLiteral("NavBookout = -")}));
}

TEST_F(Events, StartEditionHidesTheCurrentItemsFrame)
{
    edition::current().startEdition = true;
    std::unique_ptr<FakeSurface> w(makeWindow());
    runEditionSteps(*w);
    EXPECT_EQ(w->hidden(), (QStringList{QStringLiteral("BookingBox1"), QStringLiteral("currentListList")}));
}

TEST_F(Events, FeatureSwitchesHideTheirControlsAndMenuEntries)
{
    edition::current().nousers = 1;
    edition::current().nolocations = 1;
    std::unique_ptr<FakeSurface> w(makeWindow());
    runEditionSteps(*w);
    EXPECT_EQ(w->hidden(), (QStringList{QStringLiteral("Box2(1)"), QStringLiteral("Box2(10)"), QStringLiteral("Box3(1)"),
                                        QStringLiteral("Box3(10)"), QStringLiteral("Box3(38)"), QStringLiteral("Box3(39)"),
                                        QStringLiteral("ScreenText(31)"), QStringLiteral("ScreenText(32)")}));
    EXPECT_EQ(w->menuChanges, (QStringList{QStringLiteral("Navigation 8"), QStringLiteral("Navigation 5")}));
}

namespace {

// A browser on the web share of the built program: "book" asks for the
// book-out page, fills its form in for the user and item given and posts it
// as a browser does, keeping the form it sent in the file given; "again"
// posts that same form once more, as a browser sends it again after the
// program was started again, and then asks again for the page the first
// answer sent it on to, as a refresh does. Each prints what the pages said,
// or the status when it was sent on nowhere.
const char *const kWebBrowser = R"(
import http.client, json, re, sys
from html.parser import HTMLParser
from urllib.parse import urlencode
class Form(HTMLParser):
    def __init__(self, page):
        super().__init__()
        self.fields = []
        self.feed(page)
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == 'input' and 'name' in a:
            self.fields.append([a['name'], a.get('value') or ''])
def ask(method, path, body=None):
    c = http.client.HTTPConnection('127.0.0.1', 2080, timeout=10)
    h = {'Host': '127.0.0.1:2080'}
    if body is not None:
        h.update({'Origin': 'http://127.0.0.1:2080', 'Referer': 'http://127.0.0.1:2080/Bookout.html',
                  'Content-Type': 'application/x-www-form-urlencoded'})
    c.request(method, path, body, h)
    r = c.getresponse()
    page = r.read().decode('utf-8')
    c.close()
    return r.status, r.getheader('Location'), page
def said(status, location, page):
    if status == 303:
        status, location, page = ask('GET', location)
    m = re.search(r'<p>(.*?)<BR><BR></p>', page)
    return m.group(1) if m else str(status)
step, kept = sys.argv[1], sys.argv[2]
if step == 'book':
    values = {'userid': sys.argv[3], 'itemid': sys.argv[4]}
    fields = Form(ask('GET', '/Bookout.html')[2]).fields
    body = urlencode([(n, values.get(n, v)) for n, v in fields])
    answer = ask('POST', '/Bookout.html', body)
    json.dump([body, answer[1]], open(kept, 'w'))
    print(said(*answer))
else:
    body, location = json.load(open(kept))
    print(said(*ask('POST', '/Bookout.html', body)))
    print(said(*ask('GET', location)))
)";

} // namespace

// The built program with the web share switched on in its preferences
// file: a book-out form sent from a browser, the program quit and started
// again, and the same form sent again by the browser (its answer lost as the
// program stopped, or a step back and a resend). The second sending is known
// as the form already done: it is answered with the first one's outcome and
// lends nothing more, where the program started afresh had lent a second
// unit of the stock item; the page of the first answer, refreshed, shows
// that outcome still.
TEST_F(Events, AFormSentAgainAfterTheProgramStartedAgainIsDoneOnce)
{
    const QString program = builtProgram();
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    prepareDatabaseSettings();
    const QProcessEnvironment env = programEnvironment(QStringLiteral("offscreen"));
    const auto startProgram = [&](QProcess &p, int port) {
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(program, {});
        ASSERT_TRUE(p.waitForStarted(10000));
        ASSERT_TRUE(waitFor([&] { return portAccepts(port); }, 30000)) << "port " << port;
    };
    const auto quit = [](QProcess &p) {
        p.terminate();
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished(5000);
        }
    };
    // The first start writes the preferences file; the share is then
    // switched on in it, as this edition has it switched on.
    {
        QProcess first;
        startProgram(first, 6789);
        quit(first);
    }
    const QString prefsFile = support(QStringLiteral("Preferences/HXEPrefs.prf"));
    QByteArray prefs = testutil::readFile(prefsFile);
    ASSERT_TRUE(prefs.contains("<!!!enablewebshare!!!>False")) << prefsFile.toStdString();
    prefs.replace("<!!!enablewebshare!!!>False", "<!!!enablewebshare!!!>True");
    ASSERT_TRUE(testutil::writeFile(prefsFile, prefs));
    // A user and an item of three units, stored as the desk stores them.
    const auto sqlite = [&](const QString &table, const QString &statement) {
        const QString script = QStringLiteral(
            "import glob, sqlite3, sys\n"
            "for f in glob.glob(sys.argv[1] + '/*.hdb'):\n"
            "    db = sqlite3.connect(f)\n"
            "    if db.execute(\"select count(*) from sqlite_master where name = ?\", (sys.argv[2],)).fetchone()[0]:\n"
            "        rows = db.execute(sys.argv[3]).fetchall()\n"
            "        db.commit()\n"
            "        print('\\n'.join('|'.join(str(v) for v in r) for r in rows))\n");
        QByteArray out;
        EXPECT_EQ(testutil::run(QStringLiteral("/usr/bin/python3"),
                                {QStringLiteral("-c"), script, support(QString()), table, statement}, &out),
                  0);
        return QString::fromUtf8(out).trimmed();
    };
    sqlite(QStringLiteral("users"), QStringLiteral("insert into users (userfield0, userfield2) values ('U1', 'Ann')"));
    sqlite(QStringLiteral("items"),
           QStringLiteral("insert into items (itemfield0, itemfield7, itemfield29) values ('S5', 'IN', '3')"));
    ASSERT_EQ(sqlite(QStringLiteral("items"), QStringLiteral("select itemfield29 from items where itemfield0 = 'S5'")),
              QStringLiteral("3"));

    QTemporaryDir browser;
    const QString kept = browser.filePath(QStringLiteral("form"));
    const auto browse = [&](const QStringList &args) {
        QByteArray out;
        EXPECT_EQ(testutil::run(QStringLiteral("/usr/bin/python3"),
                                QStringList{QStringLiteral("-c"), QString::fromLatin1(kWebBrowser)} + args, &out),
                  0);
        return QString::fromUtf8(out).trimmed();
    };
    {
        QProcess second;
        ASSERT_NO_FATAL_FAILURE(startProgram(second, 2080));
        EXPECT_EQ(browse({QStringLiteral("book"), kept, QStringLiteral("U1"), QStringLiteral("S5")}),
                  QStringLiteral("Last Item Booked Out"));
        quit(second);
    }
    ASSERT_EQ(sqlite(QStringLiteral("items"), QStringLiteral("select itemfield29 from items where itemfield0 = 'S5'")),
              QStringLiteral("2"));
    {
        QProcess third;
        ASSERT_NO_FATAL_FAILURE(startProgram(third, 2080));
        EXPECT_EQ(browse({QStringLiteral("again"), kept}), QStringLiteral("Last Item Booked Out\nLast Item Booked Out"));
        quit(third);
    }
    EXPECT_EQ(sqlite(QStringLiteral("items"), QStringLiteral("select itemfield29 from items where itemfield0 = 'S5'")),
              QStringLiteral("2"));
    EXPECT_EQ(sqlite(QStringLiteral("curlist"), QStringLiteral("select itemid, userid, units from curlist")),
              QStringLiteral("S5|U1|1"));
}
