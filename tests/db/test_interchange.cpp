// The whole-database interchange file: its exact bytes, a full export and
// import round trip between real SQLite files (compared with the sqlite3
// tool), the ISBN conversion, and damaged input and failed writes.
#include <gtest/gtest.h>

#include "app/App.h"
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "db/interchange.h"
#include "state/checkdigits.h"
#include "db/schema.h"
#include "support/cleanstate.h"
#include "support/qtprint.h"
#include "support/mariadb.h"
#include "support/testutil.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <csignal>
#include <functional>
#include <sys/resource.h>

using namespace databaseutils;

namespace {

QString dbFile(const QString &name) { return QDir(App::supportLoc()).filePath(name + QStringLiteral(".hdb")); }
QString exportPath(const QString &name)
{
    return QDir(App::supportLoc()).filePath(QStringLiteral("Exports/") + name + QStringLiteral(".TXT"));
}

void sql(const QString &name, const QString &statements)
{
    QByteArray err;
    ASSERT_EQ(testutil::run(QStringLiteral("sqlite3"), {dbFile(name), statements}, nullptr, &err), 0) << err.data();
}

QString dump(const QString &file)
{
    QByteArray out;
    testutil::run(QStringLiteral("sqlite3"), {file, QStringLiteral(".dump")}, &out);
    return QString::fromUtf8(out);
}

// Creates the four databases and their tables as set-up does (an ODBC
// source is one database already there: only its tables are made).
void makeDatabases()
{
    if (datastore::dbconn.server != 2)
        for (const QString &db :
             {init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.logbase, init::dbNames.locbase})
            createnewdb(db);
    dbcreatetablesB(init::dbNames.itemsbase, QStringLiteral("items"));
    dbcreatetablesB(init::dbNames.userbase, QStringLiteral("users"));
    dbcreatetablesB(init::dbNames.locbase, QStringLiteral("locations"));
    for (const char *t : {"log", "curlist", "loclist", "complist", "reservelist", "depositlist"})
        dbcreatetablesB(init::dbNames.logbase, QString::fromLatin1(t));
}

// Fills every text column still NULL with an empty text: the file form has
// one spelling for both, and a row that went through it holds ''.
QString noNulls(const QString &table, const QString &prefix)
{
    QStringList sets;
    for (int i = 1; i < 37; ++i)
        sets << QStringLiteral("%1%2=coalesce(%1%2,'')").arg(prefix).arg(i);
    return QStringLiteral("UPDATE %1 SET %2;").arg(table, sets.join(QLatin1Char(',')));
}

// A sample of every kind of table: 62 items (one is the numbering row) with
// texts that need escaping, pictures, a user, a location and history rows
// with numbers and a missing number. `wide` adds characters beyond Latin-1.
void fillSample(bool wide = true)
{
    const QString tricky = QStringLiteral("'O''Brien £5 $3'||char(13)||char(10)||'line2 \\r, C:\\new\\ ") +
                           (wide ? QStringLiteral("日本'") : QStringLiteral("é'"));
    sql(init::dbNames.itemsbase,
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<60)"
        " INSERT INTO items (itemfield0, itemfield1) SELECT printf('B%03d', x), 'thing ' || x FROM c;"
        "INSERT INTO items (itemfield0, itemfield1, itemfield36) VALUES ('*****', '61', " + tricky + ");"
        "INSERT INTO items (itemfield0, itemfield8) VALUES ('A1', " + tricky + ");" +
        noNulls(QStringLiteral("items"), QStringLiteral("itemfield")) +
        "INSERT INTO Pictures VALUES ('A1', randomblob(3000));"
        "INSERT INTO Pictures VALUES ('B001', X'00FF');");
    sql(init::dbNames.userbase, "INSERT INTO users (userfield0, userfield2) VALUES ('U1', 'Ann');" +
                            noNulls(QStringLiteral("users"), QStringLiteral("userfield")) +
                            "INSERT INTO Pictures VALUES ('U1', randomblob(500));");
    sql(init::dbNames.locbase, "INSERT INTO locations (locfield0, locfield1) VALUES ('L1', 'Hall');" +
                           noNulls(QStringLiteral("locations"), QStringLiteral("locfield")));
    sql(init::dbNames.logbase,
        "INSERT INTO log (date, time, seconds, itemid, userid, username, status, dispnum, units, price, discount, tax,"
        " serial, week, usernamef, gen) VALUES ('2011-03-14','10:22','2011-03-14','A1','U1','Ann','OUT','',2,'','',"
        "'','','','','');"
        "INSERT INTO curlist VALUES ('2011-03-14','10:22','2011-03-14','A1','U1','Ann','OUT','',NULL,'','','','','');"
        "INSERT INTO depositlist VALUES ('2011-03-14','10:22','U1',2.5);"
        "INSERT INTO transdata (dispnum, data1, data2, data3, data4, data, card, cash, date, time, week, paydate,"
        " terms) VALUES ('7','','','','','two'||char(13)||'lines','','','','','','','');");

}

int countKind(const ui::RecordingUi &ui, const QString &kind)
{
    int n = 0;
    for (const auto &e : ui.events)
        n += e.kind == kind;
    return n;
}

bool hasCaption(const ui::RecordingUi &ui, const QString &caption)
{
    for (const auto &e : ui.events)
        if (e.kind == QLatin1String("progress-caption") && e.text == caption)
            return true;
    return false;
}

// Moves the databases aside (for comparison) so that fresh ones can be made.
void moveAside(const QStringList &names)
{
    QDir(App::supportLoc()).mkpath(QStringLiteral("orig"));
    for (const QString &n : names)
        ASSERT_TRUE(QFile::rename(dbFile(n), QDir(App::supportLoc()).filePath(QStringLiteral("orig/") + n + ".hdb")));
}
QString origFile(const QString &name) { return QDir(App::supportLoc()).filePath(QStringLiteral("orig/") + name + ".hdb"); }

class Interchange : public ::testing::Test {
protected:
    void SetUp() override
    {
        testutil::defaultDatabaseNames();
        convertoldisbns = false;
    }
    void TearDown() override { convertoldisbns = false; }
    // The files a server's export wrote, read into fresh local files beside
    // the first ones moved aside: the same rows (the server gives keyed rows
    // in key order, so the rows are compared, not their order).
    void backIntoLocalFiles(const QStringList &names)
    {
        datastore::dbconn.server = 0;
        datastore::dbconn.servertype = 0;
        datastore::dbconn.host.clear();
        moveAside(names);
        makeDatabases();
        importforimport();
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.lastMessage().toStdString();
        auto rows = [](const QString &file) {
            QStringList lines = dump(file).split(QLatin1Char('\n'));
            lines.sort();
            return lines;
        };
        for (const QString &n : names)
            EXPECT_EQ(rows(dbFile(n)), rows(origFile(n))) << n.toStdString();
    }
    testutil::SupportFolder support;
    ui::ScopedRecordingUi rec;
};

// The file's bytes for a small database, and the same file read back into a
// database of the same tables gives the same rows.
TEST_F(Interchange, ExactBytesAndBack)
{
    const QString name = QStringLiteral("halvxloc");
    const QString schema = QStringLiteral(
        "CREATE TABLE locations (locfield0 varchar(50) NOT NULL, locfield1 varchar(50), locfield2 varchar(50),"
        " primary key (locfield0));"
        "CREATE TABLE Picturesl(ID varchar(50) NOT NULL,Picture Blob,PRIMARY KEY(ID));"
        "CREATE TABLE notes (\"note id\" varchar, body varchar, units integer, amount double);"
        "CREATE TABLE empty (x varchar);"
        "CREATE TABLE mypictures (ID varchar, Picture Blob);");
    createnewdb(name);
    sql(name, schema +
                  "INSERT INTO locations VALUES ('L001','Children''s room','');"
                  "INSERT INTO locations VALUES ('L002','Store 2','Shelf A'||char(13)||'Shelf B');"
                  "INSERT INTO Picturesl VALUES ('L001', X'FFD8FFD9');"
                  // LF, a backslash before r (not a CR), a backslash before x, a comma, £ and $.
                  "INSERT INTO notes VALUES ('N1','a'||char(10)||'b\\r\\x, £5 $3',NULL,2.5);"
                  "INSERT INTO notes VALUES ('N2','C:\\new\\'||char(13),7,NULL);"
                  "INSERT INTO mypictures VALUES ('a,b\\', NULL);");

    ASSERT_TRUE(exportdatabase(name, QStringLiteral("pictures"), 0));
    const QByteArray expected =
        "\r"
        "Database:halvxloc\r"
        "\r"
        "Table:locations\r"
        "Fields:locfield0,locfield1,locfield2,\r"
        "Record Count:2\r"
        "\r"
        "'L001','Children''s room','',\r"
        "'L002','Store 2','Shelf A\\rShelf B',\r"
        "\r"
        "EndTable:locations\r"
        "\r"
        "Table:Picturesl\r"
        "Fields:ID,Picture,\r"
        "Record Count:1\r"
        "\r"
        "L001,Image:/9j/2Q==:EndImage,\r"
        "\r"
        "EndTable:Picturesl\r"
        "\r"
        "Table:notes\r"
        "Fields:note_id,body,units,amount,\r"
        "Record Count:2\r"
        "\r"
        "'N1','a\\nb\\\\r\\x, \xC2\xA3" "5 $3','','2.5',\r"
        "'N2','C:\\\\new\\\\\\r','7','',\r"
        "\r"
        "EndTable:notes\r"
        "\r"
        "Table:empty\r"
        "Fields:x,\r"
        "Record Count:0\r"
        "\r"
        "\r"
        "EndTable:empty\r"
        "\r"
        "Table:mypictures\r"
        "Fields:ID,Picture,\r"
        "Record Count:1\r"
        "\r"
        "a\\,b\\\\,Image::EndImage,\r"
        "\r"
        "EndTable:mypictures\r";
    EXPECT_EQ(testutil::readFile(exportPath(name)), expected);
    EXPECT_TRUE(rec.ui.messages().isEmpty());
    EXPECT_EQ(countKind(rec.ui, QStringLiteral("progress")), 1);
    EXPECT_FALSE(rec.ui.progressOpen);

    moveAside({name});
    createnewdb(name);
    sql(name, schema);
    EXPECT_TRUE(importdatabase(name));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.lastMessage().toStdString();
    EXPECT_EQ(dump(dbFile(name)), dump(origFile(name)));
    EXPECT_FALSE(rec.ui.progressOpen);
    EXPECT_TRUE(QFile::exists(QDir(init::prefolder).filePath(QStringLiteral("temp.jpg"))));
}

// Export for upgrade, then import for upgrade into freshly set-up databases:
// every row of every table comes back as it was.
TEST_F(Interchange, RoundTripThroughFreshDatabases)
{
    makeDatabases();
    fillSample();

    exportforimport();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.lastMessage().toStdString();
    EXPECT_EQ(countKind(rec.ui, QStringLiteral("progress")), 4);
    EXPECT_EQ(countKind(rec.ui, QStringLiteral("progress-close")), 4);
    EXPECT_TRUE(hasCaption(rec.ui, QStringLiteral("Export In Progress...\rNow Exporting Data in items 50 of 62")));
    EXPECT_FALSE(hasCaption(rec.ui, QStringLiteral("Export In Progress...\rNow Exporting Data in items 51 of 62")));

    const QStringList names{init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.logbase, init::dbNames.locbase};
    moveAside(names);
    makeDatabases();
    rec.ui.clear();
    importforimport();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.lastMessage().toStdString();
    EXPECT_TRUE(hasCaption(rec.ui, QStringLiteral("Import In Progress...\rNow Importing data in items 50 of 62")));
    EXPECT_FALSE(rec.ui.progressOpen);
    for (const QString &n : names)
        EXPECT_EQ(dump(dbFile(n)), dump(origFile(n))) << n.toStdString();
    EXPECT_EQ(init::numitems, 62);
    EXPECT_EQ(init::numusers, 1);
    EXPECT_EQ(init::numlocations, 1);

    // Read again: the keyed rows are refused and counted no more.
    EXPECT_TRUE(importdatabase(init::dbNames.itemsbase));
    EXPECT_EQ(init::numitems, 62);
    EXPECT_EQ(dump(dbFile(init::dbNames.itemsbase)), dump(origFile(init::dbNames.itemsbase)));
}

// The same data carried from local files into MariaDB (strict mode) and out
// again into local files comes back row for row.
TEST_F(Interchange, ThroughMariaDbAndBack)
{
    if (testutil::env("HX_MYSQL_HOST").isEmpty())
        HX_MISSING("no MySQL server");
    const QString prefix = QStringLiteral("hxinterchange_%1_").arg(testutil::runTag());
    init::dbNames.itemsbase = prefix + "items";
    init::dbNames.userbase = prefix + "users";
    init::dbNames.locbase = prefix + "loc";
    init::dbNames.logbase = prefix + "log";
    const QStringList names{init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.logbase, init::dbNames.locbase};
    struct DropAfter {
        QStringList names;
        ~DropAfter()
        {
            DbHandle h = openMYSQLDatabase(testutil::env("HX_MYSQL_HOST"), QString(), testutil::env("HX_MYSQL_USER"),
                                           testutil::env("HX_MYSQL_PASSWORD"));
            for (const QString &n : names)
                datasqlexecute(h, QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(n, 1));
            dbclose(h);
        }
    } dropAfter{names};

    makeDatabases();
    // A database made by "create database" takes the server's default
    // character set, which need not hold every character.
    fillSample(false);
    exportforimport();

    ASSERT_TRUE(testutil::useMariaDb());
    makeDatabases();
    importforimport();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.lastMessage().toStdString();
    EXPECT_EQ(init::numitems, 62);
    // Read a second time, the server's history rows are not doubled.
    importforimport();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.lastMessage().toStdString();
    EXPECT_EQ(init::numitems, 62);
    exportforimport();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.lastMessage().toStdString();

    closeSharedConnections();
    backIntoLocalFiles(names);
}

// The same carried into MariaDB reached through its ODBC driver, where one
// database holds every table and a name in double quotes is a string to
// the server, and out again into local files.
TEST_F(Interchange, ThroughMariaDbOverOdbcAndBack)
{
    if (testutil::env("HX_MYSQL_HOST").isEmpty())
        HX_MISSING("no MySQL server");
    const QStringList names{init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.logbase, init::dbNames.locbase};
    const QString base = QStringLiteral("hxinterchange_%1_odbc").arg(testutil::runTag());
    const testutil::MariaDbClient maria = testutil::MariaDbClient::fromEnv();
    bool made = false;
    maria.run(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(base), &made);
    ASSERT_TRUE(made);
    struct DropAfter {
        testutil::MariaDbClient maria;
        QString base;
        ~DropAfter()
        {
            closeSharedConnections();
            maria.run(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(base));
        }
    } dropAfter{maria, base};

    makeDatabases();
    fillSample();
    exportforimport();
    ASSERT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.lastMessage().toStdString();

    ASSERT_TRUE(testutil::useMariaDbThroughOdbc(base));
    makeDatabases();
    ASSERT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.lastMessage().toStdString();
    importforimport();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.lastMessage().toStdString();
    EXPECT_EQ(maria.run(QStringLiteral("SELECT COUNT(*) FROM `%1`.items").arg(base)).trimmed(), "62");
    exportforimport();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.lastMessage().toStdString();

    closeSharedConnections();
    backIntoLocalFiles(names);
}

// The recording UI, which also runs `onCaption` whenever the progress
// window's caption changes: a test acts at a point of a long run.
struct CaptionHookUi : ui::RecordingUi {
    std::function<void(const QString &)> onCaption;
    void progressSetCaption(const QString &caption) override
    {
        RecordingUi::progressSetCaption(caption);
        if (onCaption)
            onCaption(caption);
    }
};

// The server's connection lost part way through the import of a table: the
// table is stored not at all, and the message says the connection was lost,
// not that each row after it was refused or that the tables after it are
// missing. The databases after it are read as usual.
TEST_F(Interchange, ConnectionLostPartWayIsSaidOnce)
{
    if (testutil::env("HX_MYSQL_HOST").isEmpty())
        HX_MISSING("no MySQL server");
    const QString prefix = QStringLiteral("hxlost_%1_").arg(testutil::runTag());
    init::dbNames.itemsbase = prefix + "items";
    init::dbNames.userbase = prefix + "users";
    init::dbNames.locbase = prefix + "loc";
    init::dbNames.logbase = prefix + "log";
    const auto mariadb = testutil::MariaDbClient::fromEnv();
    const auto dropAfter = qScopeGuard([&] {
        for (const QString &n : {init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.locbase,
                                 init::dbNames.logbase})
            mariadb.run(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(n));
    });
    makeDatabases();
    sql(init::dbNames.logbase, "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c WHERE x<300)"
                               " INSERT INTO log (itemid, userid) SELECT printf('B%05d', x), 'U1' FROM c;");
    sql(init::dbNames.locbase, "INSERT INTO locations (locfield0, locfield1) VALUES ('L1', 'Hall');");
    exportforimport();
    ASSERT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.lastMessage().toStdString();

    ASSERT_TRUE(testutil::useMariaDb());
    makeDatabases();
    CaptionHookUi hook;
    ui::install(&hook);
    const auto uninstall = qScopeGuard([] { ui::install(nullptr); });
    bool killed = false;
    hook.onCaption = [&](const QString &caption) {
        if (killed || !caption.endsWith(QLatin1String("log 100 of 300")))
            return;
        killed = true;
        const QString id = mariadb.run(QStringLiteral("SELECT id FROM information_schema.processlist WHERE db = '%1'")
                                           .arg(init::dbNames.logbase));
        mariadb.run(QStringLiteral("KILL ") + id);
    };
    importforimport();
    ASSERT_TRUE(killed);
    EXPECT_EQ(mariadb.run(QStringLiteral("SELECT count(*) FROM `%1`.log").arg(init::dbNames.logbase)), "0");
    EXPECT_EQ(mariadb.run(QStringLiteral("SELECT locfield1 FROM `%1`.locations WHERE locfield0 = 'L1'")
                              .arg(init::dbNames.locbase)),
              "Hall");
    const QStringList messages = hook.messages();
    ASSERT_EQ(messages.size(), 1) << messages.join("\n").toStdString();
    const QString &text = messages.first();
    EXPECT_TRUE(text.contains(QStringLiteral("table log, line 108: the connection to the database was lost")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("table curlist, line ")));
    EXPECT_FALSE(text.contains(QStringLiteral("refused"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("no table of that name"))) << text.toStdString();
    EXPECT_LT(text.size(), 1200);
}

TEST(IsbnConversion, ValidIsbnTenBecomesEan13)
{
    EXPECT_EQ(updateisbns(QStringLiteral("123456789X")), QStringLiteral("9781234567897"));
    EXPECT_EQ(updateisbns(QStringLiteral("0306406152")), QStringLiteral("9780306406157"));
    EXPECT_EQ(updateisbns(QStringLiteral("080442957X")), QStringLiteral("9780804429573"));
    EXPECT_EQ(barcodes::calcheck(QStringLiteral("978080442957")), QStringLiteral("9780804429573"));

    struct Case {
        const char *text;
        bool valid;
    } cases[] = {{"123456789X", true}, {"123456789x", true}, {"0306406152", true},   {"1234567890", false},
                 {"12345678X9", false}, {"123456789", false}, {"ABCDEFGHIJ", false}, {"12345678901", false}};
    for (const Case &c : cases)
        EXPECT_EQ(isvalidisbn10(QString::fromLatin1(c.text)), c.valid) << c.text;
}

// With the box ticked, valid ISBN-10 item ids become EAN-13 numbers, and the
// loans, history rows and item pictures that name them follow.
TEST_F(Interchange, IsbnConversionMovesReferences)
{
    makeDatabases();
    sql(init::dbNames.itemsbase,
        "INSERT INTO items (itemfield0, itemfield1) VALUES ('123456789X','a'),('080442957X','b'),('1234567890','c'),"
        "('0306406152','d'),('9780306406157','e'),('123456789','f');"
        "INSERT INTO Pictures VALUES ('123456789X', X'01');");
    sql(init::dbNames.userbase, "INSERT INTO users (userfield0) VALUES ('123456789X');"
                        "INSERT INTO Pictures VALUES ('123456789X', X'02');");
    sql(init::dbNames.logbase,
        "INSERT INTO log (itemid, userid) VALUES ('123456789X', '123456789X');"
        "INSERT INTO curlist (itemid, userid) VALUES ('080442957X', 'U1');"
        "INSERT INTO complist (masteritemid, itemid) VALUES ('123456789X', '1234567890');");
    convertoldisbns = true;
    exportforimport();
    EXPECT_TRUE(rec.ui.messages().isEmpty());

    moveAside({init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.logbase, init::dbNames.locbase});
    makeDatabases();
    importforimport();
    auto q = [](const QString &db, const char *statement) {
        return testutil::sqlite3(dbFile(db), QString::fromLatin1(statement));
    };
    EXPECT_EQ(q(init::dbNames.itemsbase, "SELECT itemfield0 FROM items ORDER BY 1"),
              QStringLiteral("0306406152\n123456789\n1234567890\n9780306406157\n9780804429573\n9781234567897"));
    EXPECT_EQ(q(init::dbNames.itemsbase, "SELECT ID FROM Pictures"), QStringLiteral("9781234567897"));
    EXPECT_EQ(q(init::dbNames.userbase, "SELECT userfield0 || ' ' || (SELECT ID FROM Pictures) FROM users"),
              QStringLiteral("123456789X 123456789X"));
    EXPECT_EQ(q(init::dbNames.logbase, "SELECT itemid || ' ' || userid FROM log"), QStringLiteral("9781234567897 123456789X"));
    EXPECT_EQ(q(init::dbNames.logbase, "SELECT itemid FROM curlist"), QStringLiteral("9780804429573"));
    EXPECT_EQ(q(init::dbNames.logbase, "SELECT masteritemid || ' ' || itemid FROM complist"),
              QStringLiteral("9781234567897 1234567890"));
}

// Damaged files: each damaged table is stored not at all, what the database
// held stays, the other tables go in, and one message says what happened.
// Files whose lines end in LF or CR LF read like the written form.
TEST(InterchangeBadInput, DamagedFilesStoreNothingOfTheDamagedTable)
{
    QByteArray good;
    {
        testutil::SupportFolder support;
        ui::ScopedRecordingUi rec;
        testutil::defaultDatabaseNames();
        createnewdb(init::dbNames.itemsbase);
        dbcreatetablesB(init::dbNames.itemsbase, QStringLiteral("items"));
        sql(init::dbNames.itemsbase, "INSERT INTO items (itemfield0, itemfield1) VALUES ('ITEM1', 'one'||char(13)||'two'),"
                             "('ITEM2', 'x'), ('ITEM3', 'y');" +
                                 noNulls(QStringLiteral("items"), QStringLiteral("itemfield")) +
                                 "INSERT INTO Pictures VALUES ('ITEM1', randomblob(200));");
        ASSERT_TRUE(exportdatabase(init::dbNames.itemsbase));
        good = testutil::readFile(exportPath(init::dbNames.itemsbase));
    }
    const int payload = good.indexOf("Image:") + 6;
    ASSERT_GT(payload, 6);

    struct Case {
        const char *name;
        std::function<QByteArray(QByteArray)> damage;
        bool itemsStored;
        bool pictureStored;
        const char *message;  // empty: no message
    };
    const Case cases[] = {
        {"truncated", [](QByteArray b) { return b.left(b.indexOf("'ITEM2'") + 20); }, false, false,
         "items, line 9: the file ends inside the table"},
        {"wrong column count", [](QByteArray b) { return b.replace("'ITEM2',", ""); }, false, true,
         "items, line 9: the row has 36 values for 37 fields"},
        {"lone quote", [](QByteArray b) { return b.replace("'x'", "'it's'"); }, false, true,
         "items, line 9: the row is not a list of quoted values"},
        {"invalid base64", [=](QByteArray b) { return b.replace(payload, 4, "@@@@"); }, true, false,
         "Pictures, line 18: the picture is not valid base64"},
        {"LF line ends", [](QByteArray b) { return b.replace('\r', '\n'); }, true, true, ""},
        {"CR LF line ends", [](QByteArray b) { return b.replace("\r", "\r\n"); }, true, true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testutil::SupportFolder support;
        ui::ScopedRecordingUi rec;
        testutil::defaultDatabaseNames();
        createnewdb(init::dbNames.itemsbase);
        dbcreatetablesB(init::dbNames.itemsbase, QStringLiteral("items"));
        sql(init::dbNames.itemsbase, "INSERT INTO items (itemfield0) VALUES ('OLD'); INSERT INTO Pictures VALUES ('OLD', X'AA');");
        QDir(support.path()).mkpath(QStringLiteral("Exports"));
        ASSERT_TRUE(testutil::writeFile(exportPath(init::dbNames.itemsbase), c.damage(good)));

        const bool ok = importdatabase(init::dbNames.itemsbase);
        const QString db = dbFile(init::dbNames.itemsbase);
        EXPECT_EQ(testutil::sqlite3(db, QStringLiteral("SELECT group_concat(itemfield0) FROM (SELECT itemfield0 FROM items ORDER BY 1)")),
                  c.itemsStored ? QStringLiteral("ITEM1,ITEM2,ITEM3,OLD") : QStringLiteral("OLD"));
        EXPECT_EQ(testutil::sqlite3(db, QStringLiteral("SELECT group_concat(ID) FROM (SELECT ID FROM Pictures ORDER BY 1)")),
                  c.pictureStored ? QStringLiteral("ITEM1,OLD") : QStringLiteral("OLD"));
        EXPECT_EQ(init::numitems, c.itemsStored ? 3 : 0);
        EXPECT_FALSE(rec.ui.progressOpen);
        if (*c.message) {
            EXPECT_FALSE(ok);
            ASSERT_EQ(rec.ui.messages().size(), 1);
            EXPECT_TRUE(rec.ui.lastMessage().contains(QString::fromUtf8(c.message))) << rec.ui.lastMessage().toStdString();
        } else {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.lastMessage().toStdString();
            EXPECT_EQ(testutil::sqlite3(db, QStringLiteral("SELECT itemfield1 = 'one'||char(13)||'two' FROM items "
                                                           "WHERE itemfield0 = 'ITEM1'")),
                      QStringLiteral("1"));
        }
    }
}

// A write that fails part way (here the file-size limit of the process, as a
// full disk would) leaves the earlier file as it was and no part file.
TEST_F(Interchange, FailedWriteKeepsTheEarlierFile)
{
    createnewdb(init::dbNames.itemsbase);
    dbcreatetablesB(init::dbNames.itemsbase, QStringLiteral("items"));
    sql(init::dbNames.itemsbase, "INSERT INTO items (itemfield0) VALUES ('A1'); INSERT INTO Pictures VALUES ('A1', randomblob(300000));");
    QDir(support.path()).mkpath(QStringLiteral("Exports"));
    ASSERT_TRUE(testutil::writeFile(exportPath(init::dbNames.itemsbase), "earlier\r"));

    bool ok;
    {
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit small = old;
        small.rlim_cur = 64 * 1024;
        auto previous = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        ok = exportdatabase(init::dbNames.itemsbase);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(testutil::readFile(exportPath(init::dbNames.itemsbase)), QByteArray("earlier\r"));
    EXPECT_EQ(QDir(support.file(QStringLiteral("Exports"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{init::dbNames.itemsbase + QStringLiteral(".TXT")});
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(rec.ui.lastMessage().startsWith(QStringLiteral("The database \"halvxitems\" could not be exported: the file could not be written whole (File too large).")))
        << rec.ui.lastMessage().toStdString();
    EXPECT_FALSE(rec.ui.progressOpen);
}

// The offer after set-up: asked only when an "Exports" folder is there.
TEST_F(Interchange, OfferAfterSetupOnlyWithExportsFolder)
{
    checkforupdate();
    EXPECT_TRUE(rec.ui.questions().isEmpty());
    QDir(support.path()).mkpath(QStringLiteral("Exports"));
    rec.ui.answers.push_back(ui::Answer::No);
    checkforupdate();
    EXPECT_EQ(rec.ui.questions(),
              QStringList{QStringLiteral("Some data exists from a previous version, do you want to import it?")});
}

} // namespace
