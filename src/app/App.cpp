#include "app/App.h"
#include "pages/editor/editorpage.h"
#include "state/yield.h"
#include "layoutwin/librarywindows.h"
#include "uicommon/commondialogs.h"

#include "app/edition.h"
#include "app/fileutils.h"
#include "net/scannerserver.h"
#include "net/sharing.h"
#include "app/mainwindowlink.h"
#include "app/navigation.h"
#include "app/neighbours.h"
#include "app/partlinks.h"
#include "app/startup.h"
#include "app/startupparts.h"
#include "app/userlevels.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "db/backup.h"
#include "platform/hotkeys.h"
#include "devices/handheld/links.h"
#include "personality/applypersonality.h"
#include "prefs/prefs.h"
#include "records/datastore.h"
#include "records/fines.h"
#include "records/openlayout.h"
#include "prefs/prefslinks.h"
#include "ui/uiservice.h"
#include "update/appcastupdater.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QElapsedTimer>
#include <QThread>
#include <QLocale>
#include <QScopeGuard>
#include <QScreen>
#include <QSerialPortInfo>
#include <QStandardPaths>
#include <QTimer>
#include <QVersionNumber>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {
// App.UpdateCheckResults: the program's own handler of update checks,
// which passes every result unchanged to the handler it replaced (the
// default one, which shows updateWin for an offered update).
struct UpdateCheckResults : update::UpdateCheckHandler {
    update::UpdateCheckHandler *mUpdateChecker = nullptr;
    void updateCheckResult(const update::CheckResult &result) override
    {
        if (mUpdateChecker)
            mUpdateChecker->updateCheckResult(result);
    }
};
UpdateCheckResults &updateCheckResults()
{
    static UpdateCheckResults handler;
    return handler;
}
} // namespace

namespace {

// The scanner-input server's port and spare connections.
constexpr int kScannerPort = 6789;
constexpr int kScannerSockets = 10;

// A hand-over of documents from a later start is a list of a few paths; a
// list longer than this is not one. A file manager opening many files at
// once may start the program for each, so the lists, the connections and
// the documents waiting to be opened are all bounded.
constexpr qint64 kMaxHandOverBytes = 64 * 1024;
constexpr int kMaxHandOverConnections = 8;
constexpr int kHandOverTimeoutMs = 10000;
// How long a later start keeps trying to hand over to a program that holds
// the lock but does not take the hand-over yet. It listens right after
// taking the lock, so this only runs out on a program that has hung.
constexpr int kClaimWaitMs = 10000;
constexpr qsizetype kMaxQueuedDocuments = 100;

// Print hot keys: F5 and F6 by their key codes.
constexpr int kKeyF5 = 96;
constexpr int kKeyF6 = 97;

// A print hot key runs the start-up's print action.
class PrintHotKeys : public HotKeyMethods::HotKeyAction {
public:
    void hotKey(int index) override
    {
        app::startupparts()->printHotKey(index);
    }
};

void step(int number, const char *name)
{
    app::steplog() << QString::number(number) + QLatin1Char(' ') + QString::fromLatin1(name);
}

bool quitting() { return init::quitcode >= 0; }

} // namespace

App::App(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("HalvexPro"));
    setOrganizationName(QStringLiteral("Halvex"));
    setApplicationVersion(QStringLiteral(HX_VERSION));
    // The program ends through its own quit (the main window's close, its
    // Quit commands, a fatal start-up step), never because no window
    // happens to be shown: some of the start-up's boxes come before the
    // main window shows (a damaged default layout said while the window is
    // made), and closing one would otherwise end the program as if it had
    // been quit, at every start.
    setQuitOnLastWindowClosed(false);
    // A write past the limit on the size of files (a shell's "ulimit -f")
    // fails as a full disk does, and the program says the file could not be
    // written; by default the system ends the program in the middle of it,
    // with all it had not yet stored.
    std::signal(SIGXFSZ, SIG_IGN);
    connect(this, &QGuiApplication::applicationStateChanged, this, [](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            Event_Activate();
        else
            Event_Deactivate();
    });
    connect(this, &QCoreApplication::aboutToQuit, this, &App::Event_Close);
}

App::~App() = default;

App *App::instance() { return qobject_cast<App *>(QCoreApplication::instance()); }

// ---- The open event: the start-up sequence ----

void App::Event_Open()
{
    app::steplog().clear();

    step(1, "UseGDIPlus");  // a drawing setting of another platform; nothing to do here

    step(2, "prefsdictionary");
    init::prefsdictionary = Dictionary();

    step(3, "edition flags");
    edition::applyFlags();

    step(4, "supportLoc");
    app::linkParts();
    setSupportLocator(App::supportFolderLocator());
    setSupportLoc(QString());
    if (supportLoc().isEmpty()) {
        ui::msgbox(supportProblem().isEmpty() ? QStringLiteral("The support folder could not be made.")
                                              : supportProblem());
        init::quitApplication(init::ExitSupportFolder);
        return;
    }

    step(5, "preffolder");
    init::preffolder();

    step(6, "hot keys");
    static PrintHotKeys printHotKeys;
    HotKeyMethods::setHandler(&printHotKeys);
    hotkeyref[0] = HotKeyMethods::RegisterHotKey(kKeyF5, false, false, false, false, 0);
    hotkeyref[1] = HotKeyMethods::RegisterHotKey(kKeyF6, false, false, false, false, 1);

    edition::Surface &window = app::mainSurface();
    step(7, "edition titles");
    edition::applyTitles(window);

    step(8, "startingup");
    datastore::startingup = true;
    edition::applyMainScreen(window);

    step(9, "feature switches");
    edition::applyFeatureSwitches(window);

    step(10, "record kinds");
    init::data1title = QStringLiteral("item");
    init::data2title = QStringLiteral("user");
    init::data3title = QStringLiteral("location");

    step(11, "serial ports");
    // Nothing to do here: the ports are listed when a window that offers
    // them opens (uitable's serialPorts()), since listing them walks udev
    // over every tty of the machine, 15-20 ms the start-up need not wait for.

    step(12, "scaler");
    editorpage::pageLayout().run.scaler = 203.0 / 72.0;

    step(13, "network");
    if (init::editionFlags.proversion == 0) {
        init::editionFlags.networkable = false;
        datastore::dbconn.server = 0;
    } else {
        init::editionFlags.networkable = true;
        if (init::tagora == 1 && (!init::prefsdictionary.HasKey(QStringLiteral("startedg")) ||
                                  init::prefsdictionary.Bool(QStringLiteral("startedg")))) {
            app::startupparts()->wellcome();
        }
    }

    step(14, "counts");
    init::numusers = 0;
    init::numitems = 0;

    step(15, "loadprefs");
    // The first use of the main window makes it, and its own opening loads
    // the preferences. They are loaded here only when that did not happen:
    // an earlier step made the window (before step 10 named the kinds, which
    // the load's personality renames), or its opening stopped short.
    const int loadsBefore = init::loadcount();
    app::mainWindow();
    if (init::loadcount() == loadsBefore)
        init::loadprefsWithPersonality([] { handheld::openReaderPort(); },
                                       [](const QString &path) { editorpage::openDefaultLayout(path); });
    if (quitting())
        return;

    step(16, "dbstartup");
    init::dbstartup();
    if (quitting())
        return;

    step(17, "backup check");
    {
        // The backup's date is the start's own save: a preferences file
        // that takes no write is told at the first save the user makes.
        const init::QuietPrefsSaves quiet;
        databaseutils::dbbackupprep(false);
    }

    step(18, "templates");
    init::loadTemplatesArray(parselabels::libraryWindowLists());

    step(19, "code sizes");
    loadCodeSizes();

    step(20, "edition second stage");
    edition::applySecondStage(window);

    step(21, "menu removals");
    edition::removeSwitchedOffMenuEntries(window);

    step(22, "invalidate");
    window.invalidate();

    step(23, "splash");
    app::startupparts()->splash();
    if (quitting())
        return;

    step(24, "introduction");
    if (init::prefsdictionary.Bool(QStringLiteral("startedg")) && init::tagora == 0) {
        const QString folder = app::startupparts()->applicationFolder();
        const QString marker = QDir(folder).filePath(QStringLiteral("firsttime"));
        if (!folder.isEmpty() && QFileInfo::exists(marker)) {
            QFile::remove(marker);
            if (datastore::yesnobox(QStringLiteral("Do you want Halvex to open an introduction window."),
                                    QStringLiteral("Open Introduction Window?"))) {
                app::startupparts()->started();
            } else {
                init::prefsdictionary.setValue(QStringLiteral("startedg"), false);
            }
        } else {
            app::startupparts()->started();
        }
    }

    step(25, "title");
    const QString file = app::startupparts()->applicationFileName();
    window.setTitle(file.section(QLatin1Char('.'), 0, 0));

    step(26, "update check");
    // Only editions built to check for updates set the checker up; the
    // delivered one does not, so it sends no request and writes no file.
    if (edition::current().updateChecks) {
        Name = MainMod::productname;
        if (queryKeyboardModifiers() & Qt::ControlModifier)
            update::AppcastUpdater::setLastCheckTime(std::nullopt);  // check whatever the interval
        const QVersionNumber v = QVersionNumber::fromString(applicationVersion());
        update::AppcastUpdater::setAppVersion(
            QStringLiteral("%1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion()));
        update::AppcastUpdater::setAppcastURL(edition::current().updateServer + edition::updateFeedPath());
        updateCheckResults().mUpdateChecker = update::AppcastUpdater::UpdateCheckDelegate();
        update::AppcastUpdater::setUpdateCheckDelegate(&updateCheckResults());
        update::AppcastUpdater::Init();
    }

    step(27, "crash log");
    checkCrashLog();

    step(28, "scanner server");
    startstopserver();
    // The web share and the IP share listen from the start when their
    // switches are on, not only once the settings are stored again.
    net::applySharing();

    step(29, "reminders");
    // Reminders read the loans; with the databases out of reach (the start
    // has said so) there are none to read.
    if (init::prefsdictionary.Int(QStringLiteral("emailreminder")) == 1 && !datastore::outOfReach)
        datastore::checkforreminders();

    // Documents named when the program was started.
    const QStringList documents = m_startupDocuments;
    m_startupDocuments.clear();
    for (const QString &path : documents)
        Event_OpenDocument(path);
}

// ---- Other events ----

void App::Event_Close()
{
    HotKeyMethods::UnregisterHotKey(hotkeyref[0]);
    HotKeyMethods::UnregisterHotKey(hotkeyref[1]);
    hotkeyref[0] = hotkeyref[1] = 0;
}

void App::Event_Activate() { isActive = true; }
void App::Event_Deactivate() { isActive = false; }

void App::Event_OpenDocument(const QString &path)
{
    // The layout goes in through the layouts page's import window: a level
    // that refuses that page (the menus, buttons and shortcuts into it are
    // refused) gets neither the window nor the layout in its library.
    if (!userlevels::pageAllowed(8))
        return;
    const QFileInfo info(path);
    if (!info.isFile()) {
        ui::msgbox(QStringLiteral("The file \"") + path +
                   QStringLiteral("\" cannot be found, so it cannot be imported as a layout."));
        return;
    }
    // The layouts page first, as the menu row shows it: the label page lets
    // go of its layout (an edited one is asked about before anything is
    // replaced), so it never goes on showing and printing a layout the
    // import has just replaced, nor saves it over the import later. A page
    // kept for its refused record (said), or an edited layout that could not
    // be written, imports nothing, as the menu row then opens nothing.
    QWidget *main = commondialogs::mainWindow();
    if (main && !mainwin::dobuttons(8))
        return;
    // The import and export window shows over the main window; the import
    // then asks over it and refreshes the lists it shows.
    impexpLabels *porter = impexpLabels::instance(editorpage::pageOpens());
    if (main)
        porter->showWithin(main);
    MainMod::importLabel(info.absoluteFilePath(), 0, QString(), parselabels::libraryWindowLists());
}

bool App::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (!Event_UnhandledException(std::current_exception()))
            init::quitApplication(init::ExitUnrecoverable);
        return false;
    }
}

// ---- Operations ----

void App::loadCodeSizes()
{
    static const char *const sizes[] = {"10X10", "12X12", "14X14", "16X16", "18X18", "20X20", "22X22", "24X24",
                                        "26X26", "32X32", "36X36", "40X40", "44X44", "48X48", "52X52", "64X64",
                                        "72X72", "8X18",  "8X32",  "12X26", "12X36", "16X36", "16X48"};
    for (const char *s : sizes)
        barcodes::codeDataSizes << QString::fromLatin1(s);
}

void App::startstopserver()
{
    // The server's own error stops it without telling this object, so the
    // switch goes by whether the server really listens.
    serv = (sServer && sServer->isListening()) ? 1 : 0;
    if (serv == 0) {
        if (!sServer)
            sServer = new HTTPServer(QCoreApplication::instance());
        sServer->Port = kScannerPort;
        sServer->Title = QStringLiteral("scanner-input server");
        sServer->MinimumSocketsAvailable = kScannerSockets;
        sServer->rootDir = webserver::mServerFiles;
        sServer->Listen();
        serv = sServer->isListening() ? 1 : 0;
    } else {
        sServer->StopListening();
        serv = 0;
    }
}

int App::RemoveFileorFolder(const QString &item, bool keepGoing) { return MainMod::DeleteEntireFolder(item, keepGoing); }

float App::ScalingFactor()
{
    if (QWidget *w = QApplication::activeWindow())
        return float(w->devicePixelRatioF());
    if (QScreen *s = QGuiApplication::primaryScreen())
        return float(s->devicePixelRatio());
    return 1.0f;
}

bool App::isComma() { return QLocale().toString(0.01, 'f', 2).contains(QLatin1Char(',')); }

// ---- One running program per user ----

QString App::instanceServerName()
{
    // One program per user and data folder: programs of different users, or
    // run with different data folders, keep to their own.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QByteArray digest = QCryptographicHash::hash(data.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("HalvexPro-%1-%2").arg(::getuid()).arg(QString::fromLatin1(digest));
}

QString App::instanceLockPath()
{
    // Beside the support folder rather than in it: the support folder may
    // not exist yet (the start-up makes and fills it), and whether it does
    // tells the start-up about a first run.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(data).filePath(QStringLiteral("HalvexPro.lock"));
}

// Looking for a running program and listening in its place are one step:
// whoever holds the lock is the program. Two starts at the same moment would
// otherwise both find nobody listening, and the later one would remove the
// earlier one's socket as one left by a crash and listen in its place, with
// both programs on the same local data files.
App::StartRole App::claimTheRun(const QStringList &documents, const QString &serverName, const QString &lockPath)
{
    QDir().mkpath(QFileInfo(lockPath).absolutePath());
    auto lock = std::make_unique<QLockFile>(lockPath);
    // Held for the whole run, however long: only a lock whose program has
    // gone (a crash, a kill) is stale, and that one is taken over.
    lock->setStaleLockTime(0);
    QElapsedTimer waited;
    waited.start();
    bool locked = false;
    for (;;) {
        locked = lock->tryLock(0);
        // Why a lock file could not be made, before anything else sets it.
        const int error = errno;
        if (locked)
            break;
        // The running program, or one that has just taken the lock and is
        // about to listen.
        if (handOverDocuments(documents, serverName))
            return StartRole::HandedOver;
        // A lock file that cannot be made (a read-only folder, its name
        // taken by a folder): nothing would keep a second start from
        // working on the same local data files beside this one, so the
        // start ends rather than run unguarded.
        const QFileInfo file(lockPath);
        if (lock->error() != QLockFile::LockFailedError || file.isDir()) {
            ui::msgbox(QStringLiteral("HalvexPro cannot start: it could not make its lock file \"%1\" in the folder "
                                      "\"%2\" (%3). The lock keeps a second HalvexPro from working on the same data "
                                      "at the same time. Give your account the right to write in that folder, then "
                                      "open HalvexPro again.")
                           .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath()),
                                QString::fromLocal8Bit(std::strerror(file.isDir() ? EISDIR : error))));
            return StartRole::NoLock;
        }
        if (waited.elapsed() >= kClaimWaitMs) {
            ui::msgbox(QStringLiteral("HalvexPro is already running, but it does not answer. Wait until it has "
                                      "finished starting and open HalvexPro again, or quit the running HalvexPro "
                                      "first."));
            return StartRole::NoAnswer;
        }
        QThread::msleep(100);
    }
    // A program that listens without holding the lock (a build from before
    // the lock) still takes the documents.
    if (handOverDocuments(documents, serverName))
        return StartRole::HandedOver;
    if (locked)
        m_runLock = std::move(lock);
    // Holding the lock, a socket still there was left by a program that
    // ended without closing it, and listening removes it.
    listenForDocuments(serverName);
    return StartRole::Run;
}

bool App::handOverDocuments(const QStringList &paths, const QString &serverName)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(1000))
        return false;
    QByteArray data;
    for (const QString &p : paths)
        data += QFileInfo(p).absoluteFilePath().toUtf8() + '\n';
    data += '\n';  // the end of the list
    socket.write(data);
    if (!socket.waitForBytesWritten(5000))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(2000);
    return true;
}

// A list is its paths, each ended by a line break, and an empty line. The
// lists are taken as they complete; what is kept between reads is only the
// list not yet complete, so the bound holds for each list.
void App::readHandOver(QLocalSocket *socket)
{
    QByteArray pending = socket->property("buffer").toByteArray();
    while (socket->bytesAvailable() > 0) {
        pending += socket->read(kMaxHandOverBytes + 1);
        for (;;) {
            qsizetype end = -1;
            qsizetype skip = 0;
            if (pending.startsWith('\n')) {
                end = 0;
                skip = 1;
            } else if ((end = pending.indexOf("\n\n")) >= 0) {
                skip = end + 2;
            }
            if (end < 0)
                break;
            QStringList paths;
            for (const QByteArray &line : pending.left(end).split('\n'))
                if (!line.isEmpty())
                    paths << QString::fromUtf8(line);
            pending.remove(0, skip);
            if (paths.isEmpty())
                bringForward();
            queueDocuments(paths);
        }
        if (pending.size() > kMaxHandOverBytes) {
            socket->abort();
            socket->deleteLater();
            return;
        }
    }
    socket->setProperty("buffer", pending);
}

// A later start with nothing to open: the user asked for the program, and
// the one running answers by showing its window (out of the task bar, over
// the other programs' windows), the window that holds the keyboard first
// when one waits for an answer. Otherwise the start would seem to do
// nothing at all.
void App::bringForward()
{
    QWidget *main = commondialogs::mainWindow();
    QWidget *front = QApplication::activeModalWidget();
    if (!front)
        front = main;
    for (QWidget *w : {main, front}) {
        if (!w)
            continue;
        if (w->isMinimized())
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        if (!w->isVisible() && w == main)
            continue;  // a main window not shown yet (the start still runs) stays as it is
        w->raise();
    }
    if (front && front->isVisible())
        front->activateWindow();
}

void App::queueDocuments(const QStringList &paths)
{
    for (const QString &p : paths) {
        if (m_documentQueue.size() >= kMaxQueuedDocuments)
            break;
        m_documentQueue << p;
    }
    scheduleDocument();
}

void App::holdDocuments(bool held)
{
    m_documentsHeld = held;
    if (!held)
        scheduleDocument();
}

void App::scheduleDocument()
{
    if (m_documentsHeld || m_documentScheduled || m_documentQueue.isEmpty())
        return;
    m_documentScheduled = true;
    // Not a queued call: a yield lets those through, and a hand-over
    // arriving during the start-up's windows (or any long work) would open
    // its document, and its box, inside that work's yield, where the box
    // takes no input and the hand-over sockets stay held.
    yielding::atRest(this, [this] { openNextDocument(); });
}

// One document at a time, from the main loop. Opening one may show a box
// whose own event loop runs this again: that run leaves the queue alone, and
// the next document follows once this one is done.
void App::openNextDocument()
{
    m_documentScheduled = false;
    if (m_documentsHeld || m_openingDocument || m_documentQueue.isEmpty())
        return;
    // A dialog that holds the whole program until it is answered (a print
    // dialog, a question) is answered first: the document shows the layouts
    // page, which lets go of the layout that dialog may be acting on. The
    // document is tried again shortly, until that dialog has gone. A sheet
    // over the main window (the welcome window, the import and export
    // window) does not hold it up.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal->windowModality() == Qt::ApplicationModal) {
        m_documentScheduled = true;
        QTimer::singleShot(200, this, [this] {
            m_documentScheduled = false;
            scheduleDocument();
        });
        return;
    }
    m_openingDocument = true;
    const auto next = qScopeGuard([this] {
        m_openingDocument = false;
        scheduleDocument();
    });
    const QString path = m_documentQueue.takeFirst();
    if (QWidget *w = QApplication::activeWindow())
        w->raise();
    Event_OpenDocument(path);
}

bool App::listenForDocuments(const QString &serverName)
{
    if (!m_documentServer) {
        m_documentServer = new QLocalServer(this);
        m_documentServer->setSocketOptions(QLocalServer::UserAccessOption);
        m_documentServer->setMaxPendingConnections(kMaxHandOverConnections);
        connect(m_documentServer, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *socket = m_documentServer->nextPendingConnection()) {
                if (m_handOverConnections >= kMaxHandOverConnections) {
                    socket->abort();
                    socket->deleteLater();
                    continue;
                }
                ++m_handOverConnections;
                connect(socket, &QObject::destroyed, this, [this] { --m_handOverConnections; });
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                // A connection that never finishes its list does not stay.
                QTimer::singleShot(kHandOverTimeoutMs, socket, [socket] {
                    socket->abort();
                    socket->deleteLater();
                });
                connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { readHandOver(socket); });
            }
        });
    }
    if (m_documentServer->isListening())
        return true;
    if (m_documentServer->listen(serverName))
        return true;
    // A socket left behind by a program that ended without closing it.
    QLocalServer::removeServer(serverName);
    return m_documentServer->listen(serverName);
}
