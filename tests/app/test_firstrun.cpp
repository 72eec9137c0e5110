// The first run end to end through the program's own wiring: a support
// folder without database settings, the settings window's welcome page,
// "Setup Halvex", "Setup Database" on local files (and on the live MariaDB
// server), "Next >" through the pages to "Halvex Is Setup", then OK.
#include "appfixture.h"
#include "app/partlinks.h"
#include "records/numbering.h"

#include "prefsui/settingsbinding.h"
#include "settings/settingswindow.h"
#include "thermalinstall/installwindow.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Tabbar.h"
#include "uitable/kinds.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QTest>
#include <QTimer>

using namespace apptest;
using settingsui::settings;

namespace {

class FirstRun : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The program's own settings window, not the recorder.
        startupParts.on.settingsWindow = nullptr;
    }
    void TearDown() override
    {
        for (bool label : {false, true})
            if (settings::isOpen(label))
                delete settings::instance(label);
        AppTest::TearDown();
    }
    static void release(ButtonBox *b)
    {
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(b->isVisible());
        QTest::mousePress(b, Qt::LeftButton);
        QTest::mouseRelease(b, Qt::LeftButton);
    }
    static int page() { return settings::instance()->prefpanel()->value(); }

    // A statement on the live MariaDB server of the test run.
    static void mariadb(const QString &sql, QByteArray *out)
    {
        const QString host = testutil::env("HX_MYSQL_HOST");
        QByteArray err;
        const int rc = testutil::run(QStringLiteral("mariadb"),
                                     {"--no-defaults", "--protocol=TCP", "-h", host.section(':', 0, 0), "-P",
                                      host.section(':', 1, 1), "-u", testutil::env("HX_MYSQL_USER"),
                                      "--password=" + testutil::env("HX_MYSQL_PASSWORD"), "-N", "-B", "-e", sql},
                                     out, &err);
        EXPECT_EQ(rc, 0) << err.toStdString();
    }

    // The live MariaDB server's logon, and names for this run's databases
    // that begin with a tag of its own; no host when there is no server.
    struct ServerLogon {
        QString host, user, password, tag;
    };
    static ServerLogon liveServer(const char *tagStart)
    {
        return {testutil::env("HX_MYSQL_HOST"), testutil::env("HX_MYSQL_USER"), testutil::env("HX_MYSQL_PASSWORD"),
                QString::fromLatin1(tagStart) + QStringLiteral("%1_").arg(testutil::runTag())};
    }
    // The databases on the live server whose names begin with tag.
    static QStringList databasesTagged(const QString &tag)
    {
        QByteArray out;
        mariadb("SHOW DATABASES LIKE '" + tag + "%'", &out);
        return QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
    }
    static void dropDatabases(const QStringList &names)
    {
        for (const QString &db : names)
            mariadb("DROP DATABASE `" + db + "`", nullptr);
    }

    // Welcome, "Setup Halvex", the database page with the kind row and
    // names given, "Setup Database".
    void setUpDatabases(int kind, const QString &host, const QString &user, const QString &password,
                        const QString &namePrefix)
    {
        runOpenEvent();
        ASSERT_TRUE(settings::isOpen());
        settings *w = settings::instance();
        EXPECT_EQ(init::firsttime, 1);
        EXPECT_EQ(page(), 7); // "Welcome To Halvex"
        for (int i = 0; i < 10; ++i)
            EXPECT_FALSE(w->sectionBtn(i)->isVisible()) << i;
        EXPECT_FALSE(w->Box2(0)->isVisible());
        EXPECT_FALSE(w->Box2(1)->isVisible());
        setUpFromTheDatabasePage(w, kind, host, user, password, namePrefix);
    }

    // "Setup Halvex" / "Setup Tagora", the database page with the kind row
    // and names given, "Setup Database".
    void setUpFromTheDatabasePage(settings *w, int kind, const QString &host, const QString &user,
                                  const QString &password, const QString &namePrefix)
    {
        release(w->Box2(27));
        EXPECT_EQ(page(), 6); // "Database Settings"
        w->PopupMenu11()->setListIndex(kind);
        if (!host.isEmpty())
            w->mainprefs(11)->setText(host);
        w->mainprefs(15)->setText(user);
        w->mainprefs(16)->setText(password);
        const char *names[5] = {"items", "users", "loc", "log", "disp"};
        for (int i = 0; i < 5; ++i)
            w->mainprefs(17 + i)->setText(namePrefix + QString::fromLatin1(names[i]));
        release(w->Box2(26));
    }

    // From the page the set-up leaves, "Next >" to the last page and OK.
    void walkToTheEnd()
    {
        ASSERT_TRUE(settings::isOpen());
        settings *w = settings::instance();
        EXPECT_EQ(page(), 1) << rec.ui.messages().join(QLatin1Char('|')).toStdString(); // "Default Settings"
        EXPECT_EQ(nextToTheLastStep(w), (QList<int>{0, 1, 2, 3, 4, 5, 6, 9}));
        EXPECT_EQ(page(), 8); // "Halvex Is Setup"
        EXPECT_FALSE(w->Box2(24)->isVisible());
        okEndsTheFirstRun(w);
    }

    // "Next >" until the last step; the steps passed through, the first
    // included.
    QList<int> nextToTheLastStep(settings *w)
    {
        QList<int> steps = {init::preflayer};
        while (steps.last() != 9 && steps.size() < 12) {
            release(w->Box2(24));
            steps << init::preflayer;
        }
        return steps;
    }

    // OK on the last page: the window goes, the first run is over and the
    // main window shows.
    void okEndsTheFirstRun(settings *w)
    {
        QPointer<settings> p = w;
        release(w->Box2(1));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(p.isNull()) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(init::firsttime, 0);
        ASSERT_TRUE(mainwin::exists());
        EXPECT_TRUE(mainwin::instance().isVisible());
    }
};

TEST_F(FirstRun, LocalFiles)
{
    setUpDatabases(0, QString(), QString(), QString(), QStringLiteral("halvx"));
    for (const char *f : {"halvxitems.hdb", "halvxusers.hdb", "halvxloc.hdb", "halvxlog.hdb"})
        EXPECT_TRUE(QFileInfo::exists(support(QString::fromLatin1(f)))) << f;
    walkToTheEnd();
}

TEST_F(FirstRun, UseDefaultSettingsEndsItAtOnce)
{
    // The stored settings name local files: set up with them, first run over.
    runOpenEvent();
    ASSERT_TRUE(settings::isOpen());
    QPointer<settings> w = settings::instance();
    release(w->Box2(33));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull()) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(init::firsttime, 0);
    EXPECT_TRUE(QFileInfo::exists(support(init::dbNames.itemsbase + QStringLiteral(".hdb")))) << init::dbNames.itemsbase.toStdString();

    // A second start goes straight to the main window.
    mainwin::destroyInstance();
    runOpenEvent();
    EXPECT_FALSE(settings::isOpen());
    EXPECT_EQ(init::firsttime, 0);
    ASSERT_TRUE(mainwin::exists());
    EXPECT_TRUE(mainwin::instance().isVisible());
}

TEST_F(FirstRun, UseDefaultSettingsThatCannotConnectStaysOnTheDatabasePage)
{
    // Stored settings that cannot connect (a server on a closed port): the
    // window stays on the database page and the first run goes on.
    runOpenEvent();
    ASSERT_TRUE(settings::isOpen());
    QPointer<settings> w = settings::instance();
    datastore::dbconn.server = 1;
    datastore::dbconn.host = QStringLiteral("127.0.0.1:1");
    release(w->Box2(33));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(w.isNull());
    EXPECT_EQ(page(), 6);
    EXPECT_EQ(init::firsttime, 1);
    EXPECT_FALSE(rec.ui.messages().isEmpty());
}

TEST_F(FirstRun, SetupDatabaseWithoutAKindAsksForOne)
{
    runOpenEvent();
    settings *w = settings::instance();
    release(w->Box2(27));
    w->PopupMenu11()->setListIndex(-1);
    rec.ui.clear();
    release(w->Box2(26));
    EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("Please select a database type.")});
    EXPECT_EQ(init::firsttime, 1);
    EXPECT_FALSE(QFileInfo::exists(support(QStringLiteral("halvxitems.hdb"))));
}

// An ODBC data source typed wrong at the first run: the set-up says it
// cannot open that source and stays on the database page, with nothing
// stored and the program running; the name put right sets up as usual.
TEST_F(FirstRun, AMistypedDataSourceStaysOnTheDatabasePage)
{
    const QString driver = testutil::sqliteOdbcDriver();
    if (driver.isEmpty())
        HX_MISSING("no SQLite ODBC driver");
    setUpDatabases(2, QStringLiteral("HalvexOffce"), QString(), QString(), QStringLiteral("halvx"));

    EXPECT_TRUE(quitCodes.isEmpty()) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(settings::isOpen());
    EXPECT_EQ(page(), 6) << "Database Settings";
    EXPECT_EQ(init::firsttime, 1);
    EXPECT_EQ(init::initialsetup, 1);
    ASSERT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(rec.ui.messages().first().contains(QStringLiteral("HalvexOffce")))
        << rec.ui.messages().first().toStdString();
    EXPECT_FALSE(QFileInfo::exists(support(QStringLiteral("Preferences/HXdbase.prf"))));

    const QString source = QDir(supportPath()).filePath(QStringLiteral("office.db"));
    settings *w = settings::instance();
    w->mainprefs(11)->clear();
    QTest::keyClicks(w->mainprefs(11), QStringLiteral("DRIVER=%1;Database=%2").arg(driver, source));
    rec.ui.clear();
    release(w->Box2(26));
    EXPECT_TRUE(quitCodes.isEmpty()) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(testutil::sqlite3(source, QStringLiteral("SELECT name FROM sqlite_master WHERE name = 'items'")).isEmpty());
    walkToTheEnd();
}

// "Setup Database" on a support folder that holds the "Exports" folder of an
// earlier installation: the user is asked whether to import it, and only a
// Yes reads the files into the newly made databases.
struct ExportsOffer {
    const char *name;
    bool exports;
    ui::Answer answer;
    int questions;
    const char *stored;
};
const ExportsOffer exportsOffers[] = {
    {"NoExportsFolder", false, ui::Answer::Yes, 0, ""},
    {"AnsweredNo", true, ui::Answer::No, 1, ""},
    {"AnsweredYes", true, ui::Answer::Yes, 1, "0306406152|Perceuse, \"18V\"|Müller\n"},
};
void PrintTo(const ExportsOffer &c, std::ostream *os) { *os << c.name; }
class FirstRunExports : public FirstRun, public ::testing::WithParamInterface<ExportsOffer> {};

TEST_P(FirstRunExports, SetupDatabaseOffersTheEarlierInstallationsData)
{
    const ExportsOffer &c = GetParam();
    runOpenEvent();
    ASSERT_TRUE(settings::isOpen());
    if (c.exports) {
        ASSERT_TRUE(QDir(supportPath()).mkpath(QStringLiteral("Exports")));
        ASSERT_TRUE(testutil::writeFile(support(QStringLiteral("Exports/halvxitems.TXT")),
                                        "\rDatabase:halvxitems\r\rTable:items\rFields:itemfield0,itemfield1,itemfield3,\r"
                                        "Record Count:1\r\r'0306406152','Perceuse, \"18V\"','Müller',\r\rEndTable:items\r"));
    }
    rec.ui.clear();
    rec.ui.answers = {c.answer};
    setUpFromTheDatabasePage(settings::instance(), 0, QString(), QString(), QString(), QStringLiteral("halvx"));
    const QStringList asked = rec.ui.questions();
    EXPECT_EQ(asked.size(), c.questions) << asked.join(QLatin1Char('|')).toStdString();
    if (c.questions)
        EXPECT_EQ(asked.value(0), QStringLiteral("Some data exists from a previous version, do you want to import it?"));
    QByteArray rows;
    testutil::run(QStringLiteral("sqlite3"),
                  {support(QStringLiteral("halvxitems.hdb")),
                   QStringLiteral("SELECT itemfield0, itemfield1, itemfield3 FROM items WHERE itemfield0 <> '*****'")},
                  &rows);
    EXPECT_EQ(QString::fromUtf8(rows), QString::fromUtf8(c.stored));
    // The set-up goes on to its next page either way.
    EXPECT_EQ(page(), 1) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
}
INSTANTIATE_TEST_SUITE_P(Offers, FirstRunExports, ::testing::ValuesIn(exportsOffers),
                         [](const ::testing::TestParamInfo<ExportsOffer> &i) { return std::string(i.param.name); });

// The earlier installation's numbering row comes over with its records:
// the first new item after the upgrade is offered the id the earlier
// installation would have offered next, not one its items already use,
// also when the new installation made its own numbering row before the
// import. A file whose numbering is behind the database's leaves the
// database's.
struct NumberingCase {
    const char *name;
    const char *counter;
    const char *next;
};
const NumberingCase numberingCases[] = {{"Ahead", "000150", "A-000150"}, {"Behind", "000000", "000001"}};
void PrintTo(const NumberingCase &c, std::ostream *os) { *os << c.name; }
class FirstRunNumbering : public FirstRun, public ::testing::WithParamInterface<NumberingCase> {};

TEST_P(FirstRunNumbering, UpgradeCarriesTheNumberingOfNewIds)
{
    const NumberingCase &c = GetParam();
    runOpenEvent();
    ASSERT_TRUE(settings::isOpen());
    ASSERT_TRUE(QDir(supportPath()).mkpath(QStringLiteral("Exports")));
    ASSERT_TRUE(testutil::writeFile(
        support(QStringLiteral("Exports/halvxitems.TXT")),
        "\rDatabase:halvxitems\r\rTable:items\rFields:itemfield0,itemfield1,itemfield2,itemfield3,itemfield4,\r"
        "Record Count:3\r\r'*****','6','" + QByteArray(c.counter) + "','A-','',\r"
        "'A-000148','Drill','','','',\r'A-000149','Saw','','','',\r\rEndTable:items\r"));
    // The offer answered No: the new installation is used first (a new
    // item's id is asked for, which makes its numbering row), and the
    // earlier data is brought in later with "Import Upgrade Databases".
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::No};
    setUpFromTheDatabasePage(settings::instance(), 0, QString(), QString(), QString(), QStringLiteral("halvx"));
    EXPECT_EQ(datastore::getserialnumber(QStringLiteral("item")), QStringLiteral("000001"));
    settings *w = settings::instance();
    w->prefpanel()->setValue(1);
    qobject_cast<Tabbar *>(w->control(QStringLiteral("defaultTabs")))->setSelectedTab(0);
    release(w->Box2(7));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(datastore::getserialnumber(QStringLiteral("item")), QString::fromLatin1(c.next));
    QByteArray rows;
    testutil::run(QStringLiteral("sqlite3"),
                  {support(QStringLiteral("halvxitems.hdb")),
                   QStringLiteral("SELECT count(*) FROM items WHERE itemfield0 = '*****'")},
                  &rows);
    EXPECT_EQ(rows, "1\n");
}
INSTANTIATE_TEST_SUITE_P(Files, FirstRunNumbering, ::testing::ValuesIn(numberingCases),
                         [](const ::testing::TestParamInfo<NumberingCase> &i) { return std::string(i.param.name); });

// The earlier installation's items read onto the live MariaDB server, one
// of them with notes longer than the server's column: that row alone is
// left out, and named; the others are stored.
TEST_F(FirstRun, MariaDBImportLeavesOutOnlyTheRowTheServerRefuses)
{
    const ServerLogon server = liveServer("hxupgrade");
    ASSERT_FALSE(server.host.isEmpty()) << "no MariaDB server (HX_MYSQL_HOST)";
    runOpenEvent();
    ASSERT_TRUE(settings::isOpen());
    ASSERT_TRUE(QDir(supportPath()).mkpath(QStringLiteral("Exports")));
    const QByteArray longNotes(300, 'n');
    ASSERT_TRUE(testutil::writeFile(support(QStringLiteral("Exports/") + server.tag + QStringLiteral("items.TXT")),
                                    "\rDatabase:x\r\rTable:items\rFields:itemfield0,itemfield1,itemfield6,\rRecord Count:3\r\r"
                                    "'A1','Drill','short',\r'A2','Ladder','" + longNotes + "',\r'A3','Saw','',\r\rEndTable:items\r"));
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes};
    setUpFromTheDatabasePage(settings::instance(), 1, server.host, server.user, server.password, server.tag);
    const QStringList made = databasesTagged(server.tag);
    QByteArray rows;
    mariadb("SELECT itemfield0, itemfield1 FROM `" + server.tag + "items`.items WHERE itemfield0 <> '*****' ORDER BY 1", &rows);
    dropDatabases(made);
    EXPECT_EQ(rec.ui.questions().size(), 1);
    EXPECT_EQ(QString::fromUtf8(rows), QStringLiteral("A1\tDrill\nA3\tSaw\n"));
    const QStringList said = rec.ui.messages();
    ASSERT_EQ(said.size(), 1) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("The database refused these rows, which were not stored:\rtable items, line 9, "
                                               "record A2: Data too long for column 'itemfield6'")))
        << said[0].toStdString();
    EXPECT_FALSE(said[0].contains(QStringLiteral("Nothing was stored"))) << said[0].toStdString();
}

// An earlier installation on local files, one file a database, moved onto
// an ODBC source, where one database holds every table: the offer's Yes
// brings in every file's tables, each picture into its record kind's own
// picture table there.
TEST_F(FirstRun, OdbcImportTakesTheTablesOfEveryDatabasesFile)
{
    const QString driver = testutil::sqliteOdbcDriver();
    if (driver.isEmpty())
        HX_MISSING("no SQLite ODBC driver");
    runOpenEvent();
    ASSERT_TRUE(settings::isOpen());
    ASSERT_TRUE(QDir(supportPath()).mkpath(QStringLiteral("Exports")));
    // Pictures of 90, 100 and 110 bytes: row lines longer than 100 characters.
    auto picture = [](const char *id, int bytes) {
        return QByteArray(id) + ",Image:" + QByteArray(bytes, char(0xA5)).toBase64() + ":EndImage,\r";
    };
    auto pictures = [](const QByteArray &rows, int count) {
        return "\rTable:Pictures\rFields:ID,Picture,\rRecord Count:" + QByteArray::number(count) + "\r\r" + rows +
               "\rEndTable:Pictures\r";
    };
    const struct {
        const char *file;
        QByteArray text;
    } files[] = {
        {"halvxitems", "\rDatabase:halvxitems\r" + pictures(picture("A1", 90), 1) +
                           "\rTable:items\rFields:itemfield0,itemfield1,\rRecord Count:1\r\r'A1','Drill, \"18V\"',\r"
                           "\rEndTable:items\r"},
        {"halvxusers", "\rDatabase:halvxusers\r" + pictures(picture("U1", 100), 1) +
                           "\rTable:users\rFields:userfield0,userfield3,\rRecord Count:1\r\r'U1','O''Brien',\r"
                           "\rEndTable:users\r"},
        {"halvxloc", "\rDatabase:halvxloc\r" + pictures(picture("L1", 110), 1) +
                         "\rTable:locations\rFields:locfield0,locfield1,\rRecord Count:1\r\r'L1','Büro',\r"
                         "\rEndTable:locations\r"},
        {"halvxlog", "\rDatabase:halvxlog\r"
                     "\rTable:log\rFields:date,itemid,userid,status,\rRecord Count:1\r\r'01/01/2027','A1','U1','OUT',\r"
                     "\rEndTable:log\r"
                     "\rTable:curlist\rFields:date,itemid,userid,status,\rRecord Count:1\r\r'01/01/2027','A1','U1','OUT',\r"
                     "\rEndTable:curlist\r"
                     "\rTable:reservelist\rFields:itemid,userid,rstart,rend,\rRecord Count:1\r\r'A1','U1','1','2',\r"
                     "\rEndTable:reservelist\r"},
    };
    for (const auto &f : files)
        ASSERT_TRUE(testutil::writeFile(support(QStringLiteral("Exports/%1.TXT").arg(QLatin1String(f.file))), f.text));
    const QString source = QDir(supportPath()).filePath(QStringLiteral("odbc.db"));
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes};
    setUpFromTheDatabasePage(settings::instance(), 2, QStringLiteral("DRIVER=%1;Database=%2").arg(driver, source),
                             QString(), QString(), QStringLiteral("halvx"));
    EXPECT_EQ(rec.ui.questions().size(), 1);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
    QByteArray rows;
    testutil::run(QStringLiteral("sqlite3"),
                  {source, QStringLiteral(
                               "SELECT 'items', itemfield0, itemfield1 FROM items WHERE itemfield0 <> '*****';"
                               "SELECT 'users', userfield0, userfield3 FROM users WHERE userfield0 <> '*****';"
                               "SELECT 'locations', locfield0, locfield1 FROM locations WHERE locfield0 <> '*****';"
                               "SELECT 'log', date, itemid, userid, status FROM log;"
                               "SELECT 'curlist', date, itemid, userid, status FROM curlist;"
                               "SELECT 'reservelist', itemid, userid, rstart, rend FROM reservelist;"
                               "SELECT 'Pictures', ID, length(Picture) FROM Pictures;"
                               "SELECT 'Picturesu', ID, length(Picture) FROM Picturesu;"
                               "SELECT 'Picturesl', ID, length(Picture) FROM Picturesl;")},
                  &rows);
    EXPECT_EQ(QString::fromUtf8(rows), QStringLiteral("items|A1|Drill, \"18V\"\n"
                                                      "users|U1|O'Brien\n"
                                                      "locations|L1|Büro\n"
                                                      "log|01/01/2027|A1|U1|OUT\n"
                                                      "curlist|01/01/2027|A1|U1|OUT\n"
                                                      "reservelist|A1|U1|1|2\n"
                                                      "Pictures|A1|90\n"
                                                      "Picturesu|U1|100\n"
                                                      "Picturesl|L1|110\n"));
    EXPECT_EQ(page(), 1) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
}

// The other way: the one file of an earlier ODBC source, which holds every
// table, read into a new installation on local files: each table goes into
// the file of its kind, the users' and locations' pictures into the
// "Pictures" table of their own database.
TEST_F(FirstRun, ImportOfAnOdbcSourcesFileSharesItsTablesOut)
{
    runOpenEvent();
    ASSERT_TRUE(settings::isOpen());
    ASSERT_TRUE(QDir(supportPath()).mkpath(QStringLiteral("Exports")));
    auto picture = [](const char *table, const char *id, int bytes) {
        return QByteArray("\rTable:") + table + "\rFields:ID,Picture,\rRecord Count:1\r\r" + id + ",Image:" +
               QByteArray(bytes, char(0x5A)).toBase64() + ":EndImage,\r\rEndTable:" + table + "\r";
    };
    ASSERT_TRUE(testutil::writeFile(
        support(QStringLiteral("Exports/halvxitems.TXT")),
        "\rDatabase:halvxitems\r" + picture("Pictures", "A1", 90) + picture("Picturesu", "U1", 100) +
            picture("Picturesl", "L1", 110) +
            "\rTable:items\rFields:itemfield0,itemfield1,\rRecord Count:1\r\r'A1','Drill',\r\rEndTable:items\r"
            "\rTable:users\rFields:userfield0,userfield3,\rRecord Count:1\r\r'U1','O''Brien',\r\rEndTable:users\r"
            "\rTable:locations\rFields:locfield0,locfield1,\rRecord Count:1\r\r'L1','Büro',\r\rEndTable:locations\r"
            "\rTable:curlist\rFields:date,itemid,userid,status,\rRecord Count:1\r\r'01/01/2027','A1','U1','OUT',\r"
            "\rEndTable:curlist\r"));
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes};
    setUpFromTheDatabasePage(settings::instance(), 0, QString(), QString(), QString(), QStringLiteral("halvx"));
    EXPECT_EQ(rec.ui.questions().size(), 1);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
    auto rows = [this](const char *db, const QString &sql) {
        QByteArray out;
        testutil::run(QStringLiteral("sqlite3"), {support(QString::fromLatin1(db)), sql}, &out);
        return QString::fromUtf8(out);
    };
    const QString pictures = QStringLiteral("SELECT ID, length(Picture) FROM Pictures;");
    EXPECT_EQ(rows("halvxitems.hdb", "SELECT itemfield0, itemfield1 FROM items WHERE itemfield0 <> '*****';" + pictures),
              "A1|Drill\nA1|90\n");
    EXPECT_EQ(rows("halvxusers.hdb", "SELECT userfield0, userfield3 FROM users WHERE userfield0 <> '*****';" + pictures),
              "U1|O'Brien\nU1|100\n");
    EXPECT_EQ(rows("halvxloc.hdb", "SELECT locfield0, locfield1 FROM locations WHERE locfield0 <> '*****';" + pictures),
              "L1|Büro\nL1|110\n");
    EXPECT_EQ(rows("halvxlog.hdb", "SELECT date, itemid, userid, status FROM curlist"), "01/01/2027|A1|U1|OUT\n");
}

TEST_F(FirstRun, MariaDB)
{
    const ServerLogon server = liveServer("hxfirst");
    ASSERT_FALSE(server.host.isEmpty()) << "no MariaDB server (HX_MYSQL_HOST)";
    setUpDatabases(1, server.host, server.user, server.password, server.tag);
    EXPECT_EQ(datastore::dbconn.server, 1);
    EXPECT_EQ(datastore::dbconn.dbusername, server.user);
    // The password went to the credential store and to no file.
    if (!server.password.isEmpty()) {
        QDirIterator it(supportPath(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            EXPECT_FALSE(testutil::readFile(f).contains(server.password.toUtf8())) << f.toStdString();
        }
    }
    // The logon is in force for this run (the program's tests keep the
    // credential store out of reach).
    EXPECT_EQ(datastore::dbconn.dbpassword, server.password);
    // The databases are on the server (and go again after the test).
    const QStringList made = databasesTagged(server.tag);
    EXPECT_TRUE(made.contains(server.tag + "items")) << made.join(' ').toStdString();
    // The walk's OK stores the numbering rows there; the databases go after.
    walkToTheEnd();
    dropDatabases(made);
}

// The label editions' first run, with the label product's constants: the
// label window's welcome page, "Setup Tagora", "Setup Database", then
// "Next >" through organisation, serial numbers, other settings and
// personalities to "Tagora Is Setup", and OK.
class LabelFirstRun : public FirstRun {
protected:
    void SetUp() override
    {
        FirstRun::SetUp();
        edition::current().labelEdition = true;
        // A label edition without a label printer offers to install one when
        // the main window opens: the user answers "Not Now".
        QObject::connect(&m_prompts, &QTimer::timeout, [] {
            if (auto *p = qobject_cast<printerinstall::PrinterInstall *>(QApplication::activeModalWidget()))
                p->closeBtn()->push();
        });
        m_prompts.start(50);
    }
    QTimer m_prompts;
    void run(int kind, const QString &host, const QString &user, const QString &password, const QString &prefix)
    {
        runOpenEvent();
        ASSERT_EQ(init::tagora, 1);
        ASSERT_TRUE(settings::isOpen(true)) << events.join(QLatin1Char('|')).toStdString() << " / "
                                            << rec.ui.messages().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(settings::isOpen(false));
        settings *w = settings::instance(true);
        EXPECT_EQ(w->objectName(), QStringLiteral("settingsVendrix"));
        EXPECT_EQ(init::firsttime, 1);
        EXPECT_EQ(page(), 7);
        EXPECT_EQ(w->screentext(34)->text(), QStringLiteral("Welcome To Tagora"));
        for (int i : {0, 1, 2, 3, 16, 17, 18, 19, 20, 21, 23, 28, 29, 30})
            EXPECT_FALSE(w->Box2(i)->isVisible()) << i;
        setUpFromTheDatabasePage(w, kind, host, user, password, prefix);
        ASSERT_TRUE(settings::isOpen(true)) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
        // The set-up moves on to the organisation, whose "< Back" is gone.
        EXPECT_EQ(page(), 2) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(w->Box2(25)->isVisible());
        EXPECT_EQ(nextToTheLastStep(w), (QList<int>{0, 1, 2, 3, 9}));
        EXPECT_EQ(page(), 8); // "Tagora Is Setup"
        okEndsTheFirstRun(w);
        if (HasFatalFailure())
            return;
        // Preferences afterwards: the window at the organisation page; the
        // set-up made in the first run does not run again.
        init::showprefs(0, app::settingsOpener());
        ASSERT_TRUE(settings::isOpen(true));
        EXPECT_EQ(page(), 2);
        settings *prefs = settings::instance(true);
        EXPECT_EQ(prefs->size(), QSize(813, 493));
        // A picture of it to look at (HX_SCREENSHOT_DIR or the build folder).
        QString dir = qEnvironmentVariable("HX_SCREENSHOT_DIR");
        if (dir.isEmpty())
            dir = qEnvironmentVariable("HX_BINARY_DIR", QDir::tempPath());
        QCoreApplication::processEvents();
        EXPECT_TRUE(prefs->grab().save(QDir(dir).filePath(QStringLiteral("settingsVendrix-preferences.png")), "PNG"));
    }
};

TEST_F(LabelFirstRun, LocalFiles)
{
    run(0, QString(), QString(), QString(), QStringLiteral("tagx"));
    // The label editions keep their own support folder.
    for (const char *f : {"tagxitems.hdb", "tagxusers.hdb", "tagxloc.hdb", "tagxlog.hdb"})
        EXPECT_TRUE(QFileInfo::exists(dataHome() + QStringLiteral("/Tagora/") + QString::fromLatin1(f))) << f;
}

TEST_F(LabelFirstRun, UseDefaultSettingsEndsItAtOnce)
{
    runOpenEvent();
    ASSERT_TRUE(settings::isOpen(true));
    QPointer<settings> w = settings::instance(true);
    EXPECT_EQ(page(), 7);
    release(w->Box2(33));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull()) << rec.ui.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(init::firsttime, 0);
    EXPECT_TRUE(QFileInfo::exists(dataHome() + QStringLiteral("/Tagora/") + init::dbNames.itemsbase + QStringLiteral(".hdb")))
        << init::dbNames.itemsbase.toStdString();
    // Preferences afterwards shows the window; the set-up does not run again.
    init::showprefs(1, app::settingsOpener());
    ASSERT_TRUE(settings::isOpen(true));
    EXPECT_EQ(page(), 0);
}

TEST_F(LabelFirstRun, MariaDB)
{
    const ServerLogon server = liveServer("hxlabel");
    ASSERT_FALSE(server.host.isEmpty()) << "no MariaDB server (HX_MYSQL_HOST)";
    run(1, server.host, server.user, server.password, server.tag);
    EXPECT_EQ(datastore::dbconn.server, 1);
    const QStringList made = databasesTagged(server.tag);
    EXPECT_TRUE(made.contains(server.tag + "items")) << made.join(' ').toStdString();
    dropDatabases(made);
}

} // namespace
