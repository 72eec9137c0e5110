// The database connection window, driven as a user would: fields typed,
// entries chosen and buttons clicked on the real window (offscreen). The
// settings file is read back byte for byte, the remembered logon with
// secret-tool from the Secret Service, and the connect path runs against the
// live MariaDB server when the test script has started one.
#include <gtest/gtest.h>

#include "state/runstate.h"
#include "db/databaseutils.h"
#include "db/dbaseconnect.h"
#include "db/hxserver.h"
#include "platform/credentialstore.h"
#include "prefs/prefs.h"
#include "support/cleanstate.h"
#include "support/qtprint.h"
#include "support/secrettool.h"
#include "support/testutil.h"
#include "uicommon/ButtonBox.h"
#include "ui/uiservice.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <optional>
#include <stdexcept>

namespace {

using testutil::keyringPresent;
using testutil::secretTool;
using testutil::secretToolClear;

// The settings file as the reader will see it: the 14 values in order.
QByteArray settingsText(const QStringList &lines) { return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(); }

} // namespace

class DbaseConnect : public ::testing::Test {
protected:
    void SetUp() override
    {
        init::data1title = QStringLiteral("item");
        init::data2title = QStringLiteral("user");
        init::data3title = QStringLiteral("fire extinguisher");
        testutil::defaultDatabaseNames();
        datastore::dbconn.host2 = QStringLiteral("old2");
        datastore::dbconn.host3 = QStringLiteral("old3");
        datastore::dbconn.host4 = QStringLiteral("halvxitems");
        datastore::dbconn.host5 = QStringLiteral("old5");
        datastore::dbconn.databasename = QStringLiteral("olddb");
        datastore::startingup = true;
        static int serial = 0;
        init::dblogonservice = QStringLiteral("HalvexPro Database Logon test %1-%2")
                                   .arg(testutil::runTag())
                                   .arg(++serial);
        platform::credentials::resetAvailability();
        testutil::onQuit([this](int code) { quits.append(code); });
        host.test = this;
    }

    void TearDown() override
    {
        if (dbaseconnect *w = dbaseconnect::openWindow())
            delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (keyringPresent()) {
            secretToolClear(init::dblogonservice, QStringLiteral("username"));
            secretToolClear(init::dblogonservice, QStringLiteral("password"));
        }
        testutil::onQuit(nullptr);
        databaseutils::hxserver::dropConnection();
        databaseutils::hxserver::resetSettings();
    }

    QPointer<dbaseconnect> open()
    {
        dbaseconnect *w = dbaseconnect::instance(host);
        connected = false;
        QObject::connect(w, &dbaseconnect::connectedDuringStartup, w, [this] { connected = true; });
        w->showSheet();
        return w;
    }
    // The window opened last said that the start-up may go on.
    bool connected = false;
    // A control by its name, a set member as "<name>_<index>".
    template <class T> T *child(const char *name) const
    {
        dbaseconnect *w = dbaseconnect::openWindow();
        if (!w)
            return nullptr;
        const QString n = QString::fromLatin1(name);
        const int cut = n.lastIndexOf(QLatin1Char('_'));
        bool isMember = false;
        const int index = cut > 0 ? n.mid(cut + 1).toInt(&isMember) : -1;
        return qobject_cast<T *>(isMember ? w->ControlByNameIndex(n.left(cut), index) : w->ControlByName(n));
    }
    QLineEdit *field(const char *name) const { return child<QLineEdit>(name); }
    QLabel *label(const char *name) const { return child<QLabel>(name); }
    void type(const char *name, const QString &text) const
    {
        QLineEdit *f = field(name);
        ASSERT_NE(f, nullptr) << name;
        f->setText(text);
    }
    void choose(int entry) const { child<QComboBox>("PopupMenu1")->setCurrentIndex(entry); }
    void click(const char *name) const
    {
        ButtonBox *b = child<ButtonBox>(name);
        ASSERT_NE(b, nullptr) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    bool windowOpen() const { return dbaseconnect::openWindow() != nullptr; }

    QString settingsPath() const { return QDir(init::prefolder).filePath(QStringLiteral("HXdbase.prf")); }
    QByteArray settings() const { return testutil::readFile(settingsPath()); }
    bool settingsWritten() const { return QFileInfo::exists(settingsPath()); }

    // Fails when any file under the support folder holds the text.
    void expectInNoFile(const QString &text) const
    {
        QDirIterator it(support.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString p = it.next();
            EXPECT_FALSE(testutil::readFile(p).contains(text.toUtf8())) << p.toStdString();
        }
    }
    void expectInNoMessage(const QString &text) const
    {
        for (const auto &e : rec.ui.events)
            EXPECT_FALSE(e.text.contains(text)) << e.kind.toStdString() << ": " << e.text.toStdString();
    }

    // The program around the window: no main window to show it in; the
    // start-up stage recorded (or replaced by a test).
    struct Host : DbaseConnectHost {
        QWidget *mainWindow() override { return nullptr; }
        void showMainWindow() override { ++test->mainShown; }
        void startup(int arg) override
        {
            if (startupThrows)
                throw std::runtime_error("secret detail Pw-In-Exception");
            test->startups.append(arg);
            test->windowOpenDuringStartup = dbaseconnect::openWindow() != nullptr;
            test->progressOpenDuringStartup = test->rec.ui.progressOpen;
        }
        DbaseConnect *test = nullptr;
        bool startupThrows = false;
    } host;
    testutil::SupportFolder support;
    ui::ScopedRecordingUi rec;
    QList<int> quits;
    QList<int> startups;
    int mainShown = 0;
    bool windowOpenDuringStartup = false;
    bool progressOpenDuringStartup = false;
};

// ---- Opening ----

struct OpenCase {
    int server;
    bool hostShown;
    QString hostCaption;
    QString hostText;
    bool logonShown;
};

TEST_F(DbaseConnect, OpeningShowsTheFieldsOfTheStoredType)
{
    const OpenCase cases[] = {
        {0, false, QString(), QString(), false},
        {1, true, QStringLiteral("Host"), QStringLiteral("db.example:3307"), true},
        {2, true, QStringLiteral("Data DSN"), QStringLiteral("hxodbc"), false},
        {3, true, QStringLiteral("Host"), QStringLiteral("db.example:3307"), true},
        {5, true, QStringLiteral("Server Name"), QStringLiteral("db.example:3307"), true},
    };
    for (const OpenCase &c : cases) {
        SCOPED_TRACE(c.server);
        datastore::dbconn.server = c.server;
        datastore::dbconn.host = QStringLiteral("db.example:3307");
        datastore::dbconn.host4 = QStringLiteral("hxodbc");
        datastore::dbconn.dbusername = QStringLiteral("kept-user");
        datastore::dbconn.dbpassword = QStringLiteral("kept-pass");
        QPointer<dbaseconnect> w = open();
        EXPECT_EQ(child<QComboBox>("PopupMenu1")->currentIndex(), c.server);
        EXPECT_EQ(field("EditField1")->isVisible(), c.hostShown);
        EXPECT_EQ(label("StaticText3")->isVisible(), c.hostShown);
        EXPECT_EQ(label("StaticText3")->text(), c.hostCaption);
        EXPECT_EQ(field("EditField1")->text(), c.hostText);
        for (const char *name : {"EditField3", "EditField2", "StaticText6", "StaticText5"})
            EXPECT_EQ(child<QWidget>(name)->isVisible(), c.logonShown) << name;
        // The logon is never shown back, only typed.
        EXPECT_EQ(field("EditField3")->text(), QString());
        EXPECT_EQ(field("EditField2")->text(), QString());
        EXPECT_EQ(label("StaticText6")->text(), c.logonShown ? QStringLiteral("User Name") : QString());
        EXPECT_EQ(label("StaticText5")->text(), c.logonShown ? QStringLiteral("Password") : QString());
        for (const char *name : {"EditField5", "EditField6", "EditField7", "PushButton2"})
            EXPECT_FALSE(child<QWidget>(name)->isVisible()) << name;

        const QStringList names = {QStringLiteral("halvxitems"), QStringLiteral("halvxusers"),
                                   QStringLiteral("halvxloc"), QStringLiteral("halvxlog"),
                                   QStringLiteral("halvxdisp")};
        const QStringList captions = {QStringLiteral("Item Database"), QStringLiteral("User Database"),
                                      QStringLiteral("Fire Extinguisher Database"), QStringLiteral("Log Database"),
                                      QStringLiteral("Dispatch Database")};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(field(QStringLiteral("EditField4_%1").arg(i).toLatin1())->text(), names[i]);
            EXPECT_EQ(label(QStringLiteral("StaticText8_%1").arg(i).toLatin1())->text(), captions[i]);
        }
        delete w.data();
    }
}

TEST_F(DbaseConnect, WindowLooksAsLaidOut)
{
    QPointer<dbaseconnect> w = open();
    EXPECT_EQ(w->size(), QSize(650, 550));
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" "));
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
    QComboBox *menu = child<QComboBox>("PopupMenu1");
    QStringList entries;
    for (int i = 0; i < menu->count(); ++i)
        entries << menu->itemText(i);
    EXPECT_EQ(entries, (QStringList{"Halvex", "mySQL", "ODBC", "Halvex Pro Server", "ODBC SQL Server", "SQL Server"}));
    EXPECT_EQ(field("EditField2")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(child<ButtonBox>("PushButton1")->text(), QStringLiteral("Connect"));
    EXPECT_EQ(child<ButtonBox>("PushButton3")->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(child<ButtonBox>("PushButton1")->geometry(), QRect(527, 508, 80, 20));
    EXPECT_EQ(label("StaticText7")->text(), QStringLiteral("Halvex Connect To Database"));
    EXPECT_EQ(label("StaticText1")->text(), QStringLiteral("Please log on to your database server."));
    QCheckBox *box = child<QCheckBox>("CheckBox1");
    EXPECT_EQ(box->text(), QStringLiteral("Remember User and Password (Auto Logon)"));
    EXPECT_FALSE(box->isChecked());
    // The logo is drawn in the empty left part.
    QImage img(w->size(), QImage::Format_ARGB32);
    img.fill(Qt::white);
    w->render(&img);
    bool drawn = false;
    for (int y = 175; y < 175 + dbaseconnect::halvexbl().height() && !drawn; y += 4)
        for (int x = 30; x < 30 + dbaseconnect::halvexbl().width() && !drawn; x += 4)
            drawn = img.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(drawn);
}

TEST_F(DbaseConnect, ChoosingAnEntryRearrangesTheFields)
{
    datastore::dbconn.server = 1;
    datastore::dbconn.host = QStringLiteral("mysql.local");
    datastore::dbconn.host4 = QStringLiteral("mydsn");
    QPointer<dbaseconnect> w = open();
    type("EditField1", QStringLiteral("typed-host"));
    type("EditField3", QStringLiteral("bob"));
    type("EditField7", QStringLiteral("never shown"));
    type("EditField5", QStringLiteral("five"));

    choose(0);
    EXPECT_FALSE(field("EditField1")->isVisible());
    EXPECT_EQ(field("EditField1")->text(), QString());
    EXPECT_EQ(label("StaticText3")->text(), QString());
    EXPECT_EQ(field("EditField3")->text(), QString());
    EXPECT_EQ(field("EditField5")->text(), QStringLiteral("five")); // hidden, text kept

    choose(2);
    EXPECT_TRUE(field("EditField1")->isVisible());
    EXPECT_EQ(field("EditField1")->text(), QStringLiteral("mydsn"));
    EXPECT_EQ(label("StaticText3")->text(), QStringLiteral("Data DSN"));
    EXPECT_FALSE(field("EditField3")->isVisible());
    EXPECT_EQ(field("EditField7")->text(), QString());
    EXPECT_EQ(field("EditField5")->text(), QString());

    choose(5);
    EXPECT_EQ(field("EditField1")->text(), QStringLiteral("mysql.local"));
    EXPECT_EQ(label("StaticText3")->text(), QStringLiteral("Server Name"));
    EXPECT_TRUE(field("EditField2")->isVisible());

    // Names typed before a change are put back to the stored ones.
    type("EditField4_0", QStringLiteral("typed-items"));
    choose(3);
    EXPECT_EQ(field("EditField4_0")->text(), QStringLiteral("halvxitems"));
    EXPECT_EQ(label("StaticText3")->text(), QStringLiteral("Host"));
}

// ---- Connect without a server test ----

struct WriteCase {
    const char *what;
    int entry;
    QString host;      // typed into EditField1
    QString names[5];  // typed into EditField4 0..4
    int servertypeBefore;
    QStringList lines; // the whole file
    QString progress;
    int serverAfter;
    int servertypeAfter;
};

TEST_F(DbaseConnect, ConnectWritesTheSettingsFile)
{
    const QString dataFolder = QStringLiteral("/srv/halvex data/");
    const WriteCase cases[] = {
        {"local files, names trimmed, dispatch may be empty",
         0,
         QString(),
         {QStringLiteral("  items1 "), QStringLiteral("users1"), QStringLiteral(" loc1"), QStringLiteral("log1 "),
          QStringLiteral("   ")},
         1,
         {"", "0", "", "items1", "users1", "log1", "", "", "", "halvxitems", "", "loc1", dataFolder, "1"},
         QStringLiteral("Connection to Halvex Databases established now checking tables"),
         0,
         1},
        {"plain ODBC: the source name trimmed for the database name and fourth field, as typed for the host",
         2,
         QStringLiteral("  hxodbc "),
         {QStringLiteral("one"), QStringLiteral("one"), QStringLiteral("one"), QStringLiteral("one"),
          QStringLiteral("one")},
         0,
         {"  hxodbc ", "2", "hxodbc", "one", "one", "one", "one", "", "", "hxodbc", "", "one", dataFolder, "1"},
         QStringLiteral("Connection to ODBC server established now checking tables"),
         2,
         1},
        {"SQL Server through ODBC is kept as ODBC with flag 0",
         4,
         QStringLiteral("sqldsn"),
         {QStringLiteral("i"), QStringLiteral("u"), QStringLiteral("l"), QStringLiteral("g"), QStringLiteral("d")},
         1,
         {"sqldsn", "2", "sqldsn", "i", "u", "g", "d", "", "", "sqldsn", "", "l", dataFolder, "0"},
         QStringLiteral("Connection to ODBC server established now checking tables"),
         2,
         0},
    };
    for (const WriteCase &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(settingsPath());
        rec.ui.clear();
        datastore::dbconn.server = 1;
        datastore::dbconn.host2 = QStringLiteral("old2");
        datastore::dbconn.host3 = QStringLiteral("old3");
        datastore::dbconn.host5 = QStringLiteral("old5");
        datastore::dbconn.databasename = QStringLiteral("olddb");
        datastore::dbconn.datalocation = dataFolder;
        datastore::dbconn.servertype = c.servertypeBefore;
        QPointer<dbaseconnect> w = open();
        choose(c.entry);
        type("EditField1", c.host);
        for (int i = 0; i < 5; ++i)
            type(QStringLiteral("EditField4_%1").arg(i).toLatin1(), c.names[i]);
        click("PushButton1");

        EXPECT_EQ(rec.ui.messages(), QStringList());
        EXPECT_EQ(QString::fromUtf8(settings()), QString::fromUtf8(settingsText(c.lines)));
        EXPECT_EQ(datastore::dbconn.server, c.serverAfter);
        EXPECT_EQ(datastore::dbconn.servertype, c.servertypeAfter);
        ASSERT_FALSE(rec.ui.events.isEmpty());
        EXPECT_EQ(rec.ui.events.first().kind, QStringLiteral("progress"));
        EXPECT_EQ(rec.ui.events.first().text, c.progress);
        EXPECT_FALSE(rec.ui.progressOpen);
        EXPECT_TRUE(connected);
        EXPECT_FALSE(windowOpen());
        EXPECT_TRUE(quits.isEmpty());
        EXPECT_TRUE(startups.isEmpty());
        EXPECT_EQ(mainShown, 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull());
    }
}

TEST_F(DbaseConnect, StoredOdbcSqlServerReopensAsOdbcAndConnectsAsPlainOdbc)
{
    datastore::dbconn.server = 2;
    datastore::dbconn.servertype = 0;
    datastore::dbconn.host4 = QStringLiteral("sqlsrc");
    open();
    EXPECT_EQ(child<QComboBox>("PopupMenu1")->currentText(), QStringLiteral("ODBC"));
    click("PushButton1");
    EXPECT_EQ(datastore::dbconn.servertype, 1);
    const QList<QByteArray> lines = settings().split('\n');
    ASSERT_EQ(lines.size(), 15);
    EXPECT_EQ(lines[1], "2");
    EXPECT_EQ(lines[9], "sqlsrc");
    EXPECT_EQ(lines[13], "1");
}

struct RefuseCase {
    const char *what;
    int entry;
    QString host;
    QString names[5];
    QString message; // empty: the opener's own message, any text
};

TEST_F(DbaseConnect, ChecksStopTheConnectAndWriteNothing)
{
    const QString ok = QStringLiteral("x");
    const RefuseCase cases[] = {
        {"every name empty: items first", 0, QString(), {"", "", "", "", ""},
         QStringLiteral("Please enter an item database name")},
        {"users", 0, QString(), {ok, " ", "", "", ""}, QStringLiteral("Please enter a user database name")},
        {"log before locations", 0, QString(), {ok, ok, "", "", ""},
         QStringLiteral("Please enter a log database name")},
        {"locations", 0, QString(), {ok, ok, "", ok, ok},
         QStringLiteral("Please enter a fire extinguisher database name")},
        {"host blank for MySQL", 1, QStringLiteral("   "), {ok, ok, ok, ok, ok},
         QStringLiteral("A host address must be entered.")},
        {"host blank for the Halvex server", 3, QString(), {ok, ok, ok, ok, ok},
         QStringLiteral("A host address must be entered.")},
        {"host blank for SQL Server", 5, QStringLiteral("\t"), {ok, ok, ok, ok, ok},
         QStringLiteral("A host address must be entered.")},
        {"SQL Server cannot be reached here", 5, QStringLiteral("sqlhost"), {ok, ok, ok, ok, ok}, QString()},
        {"Halvex server not listening", 3, QStringLiteral("127.0.0.1"), {ok, ok, ok, ok, ok}, QString()},
    };
    // A loopback port with nobody listening.
    int freePort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        freePort = probe.serverPort();
    }
    databaseutils::hxserver::setPort(freePort);

    for (const RefuseCase &c : cases) {
        SCOPED_TRACE(c.what);
        rec.ui.clear();
        datastore::dbconn.server = 0;
        init::dbNames.itemsbase = QStringLiteral("before-items");
        init::dbNames.locbase = QStringLiteral("before-loc");
        datastore::dbconn.host = QStringLiteral("before-host");
        open();
        choose(c.entry);
        type("EditField1", c.host);
        type("EditField3", QStringLiteral("someone"));
        type("EditField2", QStringLiteral("Pw-Never-Shown-9"));
        for (int i = 0; i < 5; ++i)
            type(QStringLiteral("EditField4_%1").arg(i).toLatin1(), c.names[i]);
        child<QCheckBox>("CheckBox1")->setChecked(true);
        click("PushButton1");

        ASSERT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join(QStringLiteral(" | ")).toStdString();
        if (!c.message.isEmpty())
            EXPECT_EQ(rec.ui.lastMessage(), c.message);
        expectInNoMessage(QStringLiteral("Pw-Never-Shown-9"));
        EXPECT_TRUE(windowOpen());
        EXPECT_FALSE(settingsWritten());
        EXPECT_FALSE(connected);
        // Steps that ran before the check keep what they set.
        EXPECT_EQ(datastore::dbconn.server, c.entry);
        EXPECT_EQ(datastore::dbconn.host, c.host);
        EXPECT_EQ(datastore::dbconn.databasename, QString());
        EXPECT_EQ(datastore::dbconn.host2, QString());
        // The user's entries stay in place for another try.
        EXPECT_EQ(field("EditField2")->text(), QStringLiteral("Pw-Never-Shown-9"));
        EXPECT_EQ(field("EditField4_0")->text(), c.names[0]);
        delete dbaseconnect::openWindow();
    }
    EXPECT_TRUE(quits.isEmpty());
    if (keyringPresent())
        EXPECT_FALSE(secretTool(init::dblogonservice, QStringLiteral("password")).has_value());
}

TEST_F(DbaseConnect, NamesAreTakenInCheckOrder)
{
    init::dbNames.locbase = QStringLiteral("before-loc");
    open();
    type("EditField4_0", QStringLiteral(" a "));
    type("EditField4_1", QStringLiteral("b"));
    type("EditField4_2", QStringLiteral("c"));
    type("EditField4_3", QString());
    click("PushButton1");
    EXPECT_EQ(rec.ui.lastMessage(), QStringLiteral("Please enter a log database name"));
    EXPECT_EQ(init::dbNames.itemsbase, QStringLiteral("a"));
    EXPECT_EQ(init::dbNames.userbase, QStringLiteral("b"));
    EXPECT_EQ(init::dbNames.logbase, QString());
    EXPECT_EQ(init::dbNames.locbase, QStringLiteral("before-loc"));
}

// ---- The logon in the credential store ----

TEST_F(DbaseConnect, RememberedLogonGoesToTheCredentialStoreOnly)
{
    if (!keyringPresent())
        HX_MISSING("no Secret Service session");
    // A local-file connection with the box ticked still keeps the current logon.
    datastore::dbconn.server = 0;
    datastore::dbconn.dbusername = QStringLiteral("alice");
    datastore::dbconn.dbpassword = QStringLiteral("S3cret p\u00E4ss");
    open();
    child<QCheckBox>("CheckBox1")->setChecked(true);
    click("PushButton1");
    ASSERT_FALSE(windowOpen());
    EXPECT_EQ(secretTool(init::dblogonservice, QStringLiteral("username")), QStringLiteral("alice"));
    EXPECT_EQ(secretTool(init::dblogonservice, QStringLiteral("password")), QStringLiteral("S3cret p\u00E4ss"));
    expectInNoFile(QStringLiteral("S3cret"));
    EXPECT_FALSE(QFileInfo::exists(QDir(init::prefolder).filePath(QStringLiteral("HXdbasep.prf"))));

    // With the box clear an earlier logon stays as it was.
    datastore::dbconn.dbusername = QStringLiteral("bob");
    datastore::dbconn.dbpassword = QStringLiteral("other");
    open();
    click("PushButton1");
    ASSERT_FALSE(windowOpen());
    EXPECT_EQ(secretTool(init::dblogonservice, QStringLiteral("username")), QStringLiteral("alice"));
    EXPECT_EQ(secretTool(init::dblogonservice, QStringLiteral("password")), QStringLiteral("S3cret p\u00E4ss"));
}

// ---- The live MariaDB server ----

class DbaseConnectMySQL : public DbaseConnect {
protected:
    void SetUp() override
    {
        DbaseConnect::SetUp();
        host = testutil::env("HX_MYSQL_HOST");
        user = testutil::env("HX_MYSQL_USER");
        password = testutil::env("HX_MYSQL_PASSWORD");
        if (host.isEmpty())
            HX_MISSING("no MariaDB server (HX_MYSQL_HOST)");
    }
    QString host, user, password;
};

TEST_F(DbaseConnectMySQL, ConnectTestsTheServerSavesAndRemembers)
{
    datastore::dbconn.server = 1;
    datastore::dbconn.datalocation.clear();
    datastore::dbconn.servertype = 0;
    open();
    type("EditField1", host);
    type("EditField3", user);
    type("EditField2", password);
    child<QCheckBox>("CheckBox1")->setChecked(keyringPresent());
    // Return in the password field presses Connect.
    QTest::keyClick(field("EditField2"), Qt::Key_Return);

    EXPECT_EQ(rec.ui.messages(), QStringList());
    ASSERT_FALSE(windowOpen());
    EXPECT_TRUE(connected);
    EXPECT_EQ(rec.ui.events.first().text, QStringLiteral("Connection to MySQL server established now checking tables"));
    EXPECT_EQ(settings(), settingsText({host, "1", "", "halvxitems", "halvxusers", "halvxlog", "halvxdisp", "", "",
                                        "halvxitems", "", "halvxloc", "", "0"}));
    EXPECT_EQ(datastore::dbconn.dbusername, user);
    EXPECT_EQ(datastore::dbconn.dbpassword, password);
    expectInNoFile(password);
    expectInNoMessage(password);
    if (keyringPresent()) {
        EXPECT_EQ(secretTool(init::dblogonservice, QStringLiteral("username")), user);
        EXPECT_EQ(secretTool(init::dblogonservice, QStringLiteral("password")), password);
        // What the next start reads back.
        datastore::dbconn.dbusername.clear();
        datastore::dbconn.dbpassword.clear();
        init::getdbaseprefs();
        EXPECT_EQ(datastore::dbconn.host, host);
        EXPECT_EQ(datastore::dbconn.server, 1);
        EXPECT_EQ(datastore::dbconn.dbusername, user);
        EXPECT_EQ(datastore::dbconn.dbpassword, password);
    }
}

TEST_F(DbaseConnectMySQL, RefusedLoginKeepsTheWindowOpenAndSavesNothing)
{
    const QString wrong = QStringLiteral("Wrong-Pass-31337");
    datastore::dbconn.server = 1;
    open();
    type("EditField1", host);
    type("EditField3", user);
    type("EditField2", wrong);
    child<QCheckBox>("CheckBox1")->setChecked(true);
    click("PushButton1");

    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(rec.ui.lastMessage().contains(QStringLiteral("Access denied"))) << rec.ui.lastMessage();
    expectInNoMessage(wrong);
    expectInNoFile(wrong);
    EXPECT_TRUE(windowOpen());
    EXPECT_FALSE(connected);
    EXPECT_FALSE(settingsWritten());
    EXPECT_TRUE(quits.isEmpty());
    if (keyringPresent())
        EXPECT_FALSE(secretTool(init::dblogonservice, QStringLiteral("password")).has_value());

    // Putting the password right in the same window connects.
    rec.ui.clear();
    type("EditField2", password);
    click("PushButton1");
    EXPECT_EQ(rec.ui.messages(), QStringList());
    EXPECT_FALSE(windowOpen());
    EXPECT_TRUE(settingsWritten());
}

// ---- Cancel, and the ways the window closes ----

TEST_F(DbaseConnect, CancelDuringStartupEndsTheProgram)
{
    datastore::startingup = true;
    datastore::dbconn.server = 1;
    open();
    type("EditField1", QStringLiteral("changed"));
    click("PushButton3");
    EXPECT_EQ(quits, QList<int>{0});
    EXPECT_FALSE(settingsWritten());
    EXPECT_FALSE(connected);
    EXPECT_EQ(datastore::dbconn.host, QString());
}

TEST_F(DbaseConnect, CancelFromTheRunningProgramOnlyClosesTheWindow)
{
    for (int dbsctrl : {0, 2}) {
        SCOPED_TRACE(dbsctrl);
        datastore::startingup = false;
        datastore::dbsctrl = dbsctrl;
        datastore::dbconn.server = 1;
        datastore::dbconn.host = QStringLiteral("kept-host");
        open();
        type("EditField1", QStringLiteral("changed"));
        click("PushButton3");
        EXPECT_TRUE(quits.isEmpty());
        EXPECT_FALSE(windowOpen());
        EXPECT_FALSE(settingsWritten());
        EXPECT_EQ(datastore::dbconn.host, QStringLiteral("kept-host"));
        EXPECT_EQ(datastore::dbconn.server, 1);
        EXPECT_TRUE(startups.isEmpty());
        EXPECT_EQ(mainShown, 0);
    }
}

TEST_F(DbaseConnect, EscapeDoesNotCloseTheWindow)
{
    open();
    QTest::keyClick(dbaseconnect::openWindow(), Qt::Key_Escape);
    dbaseconnect::openWindow()->close();
    EXPECT_TRUE(windowOpen());
    EXPECT_TRUE(quits.isEmpty());
}

TEST_F(DbaseConnect, ConnectOutsideStartupShowsTheMainWindowAndRunsTheStartupStage)
{
    for (int dbsctrl : {0, 2}) {
        SCOPED_TRACE(dbsctrl);
        mainShown = 0;
        startups.clear();
        rec.ui.clear();
        datastore::startingup = false;
        datastore::dbsctrl = dbsctrl;
        datastore::dbconn.server = 0;
        open();
        click("PushButton1");
        EXPECT_EQ(mainShown, dbsctrl == 2 ? 0 : 1);
        EXPECT_EQ(startups, QList<int>{1});
        // The stage runs nested, before the progress window and this window close.
        EXPECT_TRUE(windowOpenDuringStartup);
        EXPECT_TRUE(progressOpenDuringStartup);
        EXPECT_FALSE(rec.ui.progressOpen);
        EXPECT_FALSE(windowOpen());
        EXPECT_FALSE(connected);
        EXPECT_TRUE(settingsWritten());
    }
}

TEST_F(DbaseConnect, AskForLogonWaitsForTheAnswer)
{
    datastore::startingup = true;
    datastore::dbconn.server = 0;
    QTimer::singleShot(0, [this] { click("PushButton1"); });
    EXPECT_TRUE(dbaseconnect::askForLogon(host));
    EXPECT_TRUE(settingsWritten());

    QTimer::singleShot(0, [this] { click("PushButton3"); });
    EXPECT_FALSE(dbaseconnect::askForLogon(host));
    EXPECT_EQ(quits, QList<int>{0});
}

TEST_F(DbaseConnect, ReturnMovesThroughTheLogonFields)
{
    datastore::dbconn.server = 1;
    QPointer<dbaseconnect> w = open();
    field("EditField1")->setFocus();
    QTest::keyClick(field("EditField1"), Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), field("EditField3"));
    QTest::keyClick(field("EditField3"), Qt::Key_Enter);
    EXPECT_EQ(w->focusWidget(), field("EditField2"));
    // Nothing was connected on the way.
    EXPECT_TRUE(rec.ui.events.isEmpty());
    // Return elsewhere does nothing special.
    QTest::keyClick(field("EditField4_0"), Qt::Key_Return);
    EXPECT_TRUE(rec.ui.events.isEmpty());
    EXPECT_TRUE(windowOpen());
    // In the password field it presses Connect (here: no host, so the check).
    QTest::keyClick(field("EditField2"), Qt::Key_Enter);
    EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("A host address must be entered.")});
}

TEST_F(DbaseConnect, UnexpectedFailureIsReportedAndKeepsTheWindow)
{
    datastore::startingup = false;
    host.startupThrows = true;
    open();
    type("EditField2", QStringLiteral("Pw-In-Exception"));
    click("PushButton1");
    EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("Database settings error")});
    EXPECT_TRUE(windowOpen());
}

TEST_F(DbaseConnect, SettingsFileThatCannotBeWrittenIsReported)
{
    // A folder where the file should be: the write fails.
    ASSERT_TRUE(QDir().mkpath(settingsPath()));
    open();
    click("PushButton1");
    EXPECT_EQ(rec.ui.messages(),
              QStringList{QStringLiteral("The database settings could not be saved: the file \"%1\" could not be "
                                         "written. Free some space on its disk and check that the file and its folder "
                                         "can be written, then save the settings again; until then the next start "
                                         "uses the settings saved before.")
                              .arg(QDir::toNativeSeparators(settingsPath()))});
    // The connection itself was made: the start-up goes on.
    EXPECT_TRUE(connected);
    EXPECT_FALSE(windowOpen());
}

TEST_F(DbaseConnect, NoSelectionConnectsNothing)
{
    datastore::dbconn.server = 9;
    open();
    EXPECT_EQ(child<QComboBox>("PopupMenu1")->currentIndex(), -1);
    EXPECT_EQ(field("EditField4_0")->text(), QStringLiteral("halvxitems"));
    EXPECT_EQ(label("StaticText8_2")->text(), QStringLiteral("Fire Extinguisher Database"));
    click("PushButton1");
    EXPECT_TRUE(rec.ui.events.isEmpty());
    EXPECT_TRUE(windowOpen());
    EXPECT_FALSE(settingsWritten());
}

TEST_F(DbaseConnect, EveryServerTypeLooksAsLaidOut)
{
    QPointer<dbaseconnect> w = open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 3000));
    QString dir = qEnvironmentVariable("HX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = qEnvironmentVariable("HX_BINARY_DIR", QDir::tempPath());
    const struct {
        const char *name;
        QRect place;
    } places[] = {
        {"PopupMenu1", {448, 68, 162, 20}},  {"StaticText2", {277, 70, 162, 16}}, {"EditField1", {450, 101, 162, 22}},
        {"EditField3", {449, 129, 162, 22}}, {"EditField2", {449, 157, 162, 22}}, {"StaticText3", {280, 105, 162, 16}},
        {"PushButton1", {527, 508, 80, 20}}, {"PushButton3", {429, 508, 80, 20}}, {"PushButton2", {555, 14, 69, 20}},
        {"StaticText7", {31, 14, 428, 32}},  {"StaticText4", {332, 271, 277, 27}}, {"EditField4_4", {450, 417, 162, 22}},
        {"StaticText8_4", {279, 420, 162, 15}}, {"EditField7", {448, 242, 162, 22}}, {"StaticText1", {31, 72, 265, 16}},
    };
    EXPECT_TRUE(w->buildIssues().isEmpty()) << w->buildIssues();
    for (const auto &p : places) {
        QWidget *c = child<QWidget>(p.name);
        ASSERT_NE(c, nullptr) << p.name;
        EXPECT_EQ(c->geometry(), p.place) << p.name;
    }
    for (int entry = 0; entry <= 5; ++entry) {
        choose(entry);
        QCoreApplication::processEvents();
        EXPECT_TRUE(w->grab().save(QDir(dir).filePath(QStringLiteral("dbaseconnect-%1.png").arg(entry)), "PNG"));
    }
}
