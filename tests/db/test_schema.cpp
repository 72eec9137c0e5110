// Table creation and widening on real SQLite files (checked with the sqlite3
// tool), on a plain ODBC source, and in the SQL Server form (recorded).
#include <gtest/gtest.h>

#include "db/databaseutils.h"
#include "db/schema.h"
#include "state/runstate.h"
#include "ui/uiservice.h"
#include "support/testutil.h"
#include "test_schema_fixtures.h"

#include <QDir>

using namespace schematest;
namespace du = databaseutils;

namespace {

// These are request names for dbcreatetablesB, not a list of tables: one request may make several,
// as complist does for quotes. What they yield together is checked against logTables() plus disp.
const QStringList kLogRequests{"log", "curlist", "loclist", "complist", "reservelist", "depositlist", "disp"};

// Each test gets a fresh support folder, a recording UI and an empty list of quit codes, and the
// connection settings are put to local SQLite files. The database names double as file names, so a
// test can look into a file with sqlite3 behind the code's back.
class SchemaLocal : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler captures this, so TearDown has to take it away before the fixture is
        // destroyed. A quit asked for by the code under test is noted here and the test can check
        // it.
        testutil::onQuit([this](int code) { quitCodes << code; });
        datastore::dbconn.server = 0;
        init::dbNames.itemsbase = "halvxitems";
        init::dbNames.userbase = "halvxusers";
        init::dbNames.locbase = "halvxloc";
        init::dbNames.logbase = "halvxlog";
    }
    void TearDown() override { testutil::onQuit(nullptr); }

    QString file(const QString &db) const { return support.file(db + ".hdb"); }
    // A database file holding one table made of the first n expected columns.
    void makeOldTable(const QString &db, const QString &table, int n, const QStringList &rowsSql = {})
    {
        // Table and rows go to sqlite3 as one text of statements, each closed by a semicolon. The
        // rows are therefore in place before any widening runs.
        QString sql = oldTableSql(Dialect::Local, table, n) + ";";
        for (const QString &r : rowsSql)
            sql += r + ";";
        testutil::sqlite3(file(db), sql);
        // Confirms the starting width, so that columns found later can be put down to the code
        // under test and not to the set-up.
        ASSERT_EQ(sqliteColumns(file(db), table).size(), n);
    }

    testutil::SupportFolder support;
    ui::ScopedRecordingUi rec;
    QList<int> quitCodes;
};

TEST_F(SchemaLocal, NewDatabasesGetEveryTableWithItsColumnsAndARerunChangesNothing)
{
    const QMap<QString, QStringList> requests{{init::dbNames.itemsbase, {"items"}},
                                              {init::dbNames.userbase, {"users"}},
                                              {init::dbNames.locbase, {"locations"}},
                                              {init::dbNames.logbase, kLogRequests}};
    for (auto it = requests.begin(); it != requests.end(); ++it) {
        // The database has to be created before its tables are requested. It starts with no
        // tables; Pictures, which no request names, comes along with the items, users and
        // locations requests.
        du::createnewdb(it.key());
        for (const QString &t : it.value())
            du::dbcreatetablesB(it.key(), t);
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();

    const auto expected = expectedSchema(Dialect::Local);
    const QMap<QString, QStringList> tables{{init::dbNames.itemsbase, {"Pictures", "items"}},
                                            {init::dbNames.userbase, {"Pictures", "users"}},
                                            {init::dbNames.locbase, {"Pictures", "locations"}},
                                            {init::dbNames.logbase, QStringList(logTables()) << "disp"}};
    QMap<QString, QString> versions;
    for (auto it = tables.begin(); it != tables.end(); ++it) {
        QStringList want = it.value();
        // The lists are compared position by position, so the wanted names are put in order first;
        // logTables() with disp added at the end need not be sorted.
        want.sort();
        EXPECT_EQ(sqliteTables(file(it.key())), want) << it.key().toStdString();
        for (const QString &t : it.value())
            EXPECT_EQ(sqliteColumns(file(it.key()), t), expected[t]) << t.toStdString();
        // SQLite raises schema_version with each change to the schema. Keeping the number lets the
        // rerun below show that nothing was created or altered, even if the columns came out the
        // same.
        versions[it.key()] = testutil::sqlite3(file(it.key()), "PRAGMA schema_version");
    }

    // Up to date: only probes run, so no schema change and no message.
    for (auto it = requests.begin(); it != requests.end(); ++it)
        for (const QString &t : it.value())
            du::dbcreatetablesB(it.key(), t);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    for (auto it = versions.begin(); it != versions.end(); ++it)
        EXPECT_EQ(testutil::sqlite3(file(it.key()), "PRAGMA schema_version"), it.value()) << it.key().toStdString();
    // Covers both rounds, since quitCodes is never emptied: neither making the tables nor probing
    // them may end the program.
    EXPECT_TRUE(quitCodes.isEmpty());
}

TEST_F(SchemaLocal, TableNamesIgnoreLetterCaseAndUnknownNamesTouchNothing)
{
    du::createnewdb(init::dbNames.itemsbase);
    // An unknown request must fail silently: no table and, as the last check of this test shows,
    // no message either.
    du::dbcreatetablesB(init::dbNames.itemsbase, "nonsense");
    du::dbcreatetablesB(init::dbNames.itemsbase, "quotes");  // made only within the complist request
    EXPECT_TRUE(sqliteTables(file(init::dbNames.itemsbase)).isEmpty());
    du::dbcreatetablesB(init::dbNames.itemsbase, "ITEMS");
    // The request decides which table is made, not the database it is sent to, so users appears in
    // the items file. Both requests want Pictures, yet it must be made once and without a message.
    du::dbcreatetablesB(init::dbNames.itemsbase, "Users");
    EXPECT_EQ(sqliteTables(file(init::dbNames.itemsbase)), QStringList({"Pictures", "items", "users"}));
    EXPECT_EQ(sqliteColumns(file(init::dbNames.itemsbase), "users").size(), 37);
    EXPECT_TRUE(rec.ui.messages().isEmpty());
}

TEST_F(SchemaLocal, OlderTablesAreWidenedAndKeepTheirRows)
{
    // Each case makes a table from the first oldColumns expected columns, sends the request and
    // compares the result. Request and table are separate because quotes is reached through
    // complist. The message count tells how many columns were refused: widening starts after
    // column 26, so a table of 30 gives 30 - 26 = 4.
    struct Case {
        const char *db;
        const char *request;
        const char *table;
        int oldColumns;
        int finalColumns;  // -1: every expected column
        int messages;
    };
    const Case cases[] = {
        {"halvxitems", "items", "items", 26, -1, 0},
        {"halvxitems", "items", "items", 36, -1, 0},
        {"halvxusers", "users", "users", 26, -1, 0},
        {"halvxloc", "locations", "locations", 26, -1, 0},
        {"halvxlog", "log", "log", 12, -1, 0},  // gains serial, week, usernamef, gen only
        {"halvxlog", "log", "log", 9, -1, 0},   // gains everything from price on
        {"halvxlog", "reservelist", "reservelist", 9, -1, 0},
        {"halvxlog", "complist", "quotes", 8, 8, 0},  // an existing quotes table is left as it is
        // An unusual items table ending at itemfield29: the four columns it
        // has fail one by one, the rest are added.
        {"halvxitems", "items", "items", 30, -1, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.table) + " from " + std::to_string(c.oldColumns));
        // Several cases share a database file, so the last case's table must go first. The
        // recorded messages are cleared for the same reason: the count below belongs to one case.
        QFile::remove(file(c.db));
        rec.ui.clear();
        // An expected column is text with its name before the first "|". Taking the name from
        // there lets one INSERT serve all the tables; the two values differ because this column
        // can be a primary key, as in items.
        const QString first = expectedSchema(Dialect::Local)[c.table].first().section('|', 0, 0);
        makeOldTable(c.db, c.table, c.oldColumns,
                     {QStringLiteral("INSERT INTO %1 (%2) VALUES ('A1')").arg(c.table, first),
                      QStringLiteral("INSERT INTO %1 (%2) VALUES ('B2')").arg(c.table, first)});
        du::dbcreatetablesB(c.db, c.request);
        // A local file keeps any text whole: the earlier version's narrower
        // id columns stay as they were made.
        const Table want = expectedSchema(Dialect::Local, 30)[c.table];
        // A finalColumns of 8 cuts the expectation to the first eight columns, which is how the
        // untouched quotes table is checked.
        EXPECT_EQ(sqliteColumns(file(c.db), c.table), c.finalColumns < 0 ? want : want.mid(0, c.finalColumns));
        EXPECT_EQ(rec.ui.messages().size(), c.messages) << rec.ui.messages().join("\n").toStdString();
        EXPECT_EQ(testutil::sqlite3(file(c.db), QStringLiteral("SELECT %1 FROM %2 ORDER BY 1").arg(first, c.table)),
                  "A1\nB2");
    }
}

TEST_F(SchemaLocal, ExistingLoansGainTheirDueMomentReadOnTheTwelveHourClockToo)
{
    // The texts stored with a loan and the due moment they must give. The moment counts seconds
    // from 1904-01-01, which is why r12, with that date and no time, gives 0.
    struct Row {
        const char *id;
        const char *seconds;  // nullptr: NULL
        const char *time;
        const char *duesecs;  // expected, "NULL" when left empty
    };
    // 2011-03-14 is 39154 days after the start of the count, or 3382905600 seconds. 10:22 adds
    // 37320 and gives 3382942920; 2:05 PM adds 50700, the same as 14:05. 12:30 AM adds only 1800,
    // since twelve at night is hour 0, while 12:15 PM stays at hour 12 and adds 44100. 25:00 adds
    // 90000 without being cut to a day.
    const Row rows[] = {
        {"r1", "2011-03-14", "10:22", "3382942920"},
        {"r2", "2011-03-14", "2:05 PM", "3382956300"},
        {"r3", "2011-03-14", "2:05pm", "3382956300"},
        {"r4", "2011-03-14", "14:05", "3382956300"},
        {"r5", "2011-03-14", "12:30 AM", "3382907400"},
        {"r6", "2011-03-14", "12:15 PM", "3382949700"},
        {"r7", "2011-03-14", "9:07:45", "3382938420"},   // nothing after the minutes counts
        {"r8", "2011-03-14", "25:00", "3382995600"},     // an hour past the day runs into the next
        {"r9", "14/03/2011", "10:22", "NULL"},           // not a date
        {"r10", "2011-02-30", "10:22", "NULL"},          // not a date
        {"r11", nullptr, "10:22", "NULL"},
        {"r12", "1904-01-01", nullptr, "0"},
        {"r13", "2011-03-14", "10:22", "3382942920"},    // same texts as r1: same moment
    };
    QStringList inserts;
    // The quotes are added only around real text. A quoted NULL would be stored as a four-letter
    // word and r11 and r12 would no longer test a missing value.
    for (const Row &r : rows)
        inserts << QStringLiteral("INSERT INTO curlist (itemid, seconds, time, userid) VALUES ('%1', %2, %3, 'u')")
                       .arg(r.id, r.seconds ? QStringLiteral("'%1'").arg(r.seconds) : "NULL",
                            r.time ? QStringLiteral("'%1'").arg(r.time) : "NULL");
    // Nine columns stop short of duesecs, so the request has to add the column and then fill it
    // for the rows already there.
    makeOldTable("halvxlog", "curlist", 9, inserts);

    du::dbcreatetablesB("halvxlog", "curlist");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(sqliteColumns(file("halvxlog"), "curlist"), expectedSchema(Dialect::Local)["curlist"]);
    QStringList want;
    for (const Row &r : rows)
        want << QStringLiteral("%1|%2").arg(r.id, r.duesecs);
    // Reading by rowid keeps the order of insertion, so result and expectation match line by line.
    // IFNULL makes a moment left empty visible as a word.
    EXPECT_EQ(testutil::sqlite3(file("halvxlog"), "SELECT itemid, IFNULL(duesecs,'NULL') FROM curlist ORDER BY rowid")
                  .split('\n'),
              want);
}

TEST_F(SchemaLocal, ADueMomentAlreadyStoredIsKept)
{
    // A curlist that has duesecs but not extras: the migration runs again and
    // must not overwrite what is stored.
    makeOldTable("halvxlog", "curlist", 11,
                 {"INSERT INTO curlist (itemid, seconds, time, duesecs) VALUES ('k', '2011-03-14', '10:22', '777')",
                  "INSERT INTO curlist (itemid, seconds, time) VALUES ('e', '2011-03-14', '10:22')"});
    du::dbcreatetablesB("halvxlog", "curlist");
    EXPECT_EQ(sqliteColumns(file("halvxlog"), "curlist"), expectedSchema(Dialect::Local)["curlist"]);
    // The choice is made row by row: k keeps its 777 although its texts would give another moment,
    // while e, with the same texts and nothing stored, is filled in.
    EXPECT_EQ(testutil::sqlite3(file("halvxlog"), "SELECT itemid||'='||duesecs FROM curlist ORDER BY rowid"),
              "k=777\ne=3382942920");
    // The duesecs column it already had is refused once, with the database's text.
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(rec.ui.messages()[0].contains("duesecs"));
}

// ---- SQL Server form, recorded ----

TEST(SchemaSqlServer, EveryTableInTheSqlServerFormAndARerunSendsNothing)
{
    testutil::SupportFolder support;
    ui::ScopedRecordingUi rec;
    datastore::dbconn.server = 5;
    // The recording handle takes the place of a server. dbcreatetablesOn works on the handle it is
    // given, and the number passed here matches dbconn.server so that both name the same kind of
    // server.
    auto db = std::make_shared<RecordingDb>(5);
    const QStringList requests = QStringList{"items", "users", "locations"} + kLogRequests;
    for (const QString &r : requests)
        du::dbcreatetablesOn(db, r);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();

    const auto expected = expectedSchema(Dialect::SqlServer);
    QStringList made = db->tableNames.values();
    made.sort();
    QStringList want = expected.keys();
    want.sort();
    EXPECT_EQ(made, want);
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(db->tables.value(it.key().toLower()), it.value()) << it.key().toStdString();
    // The whole text is pinned for three statements: a table starts with its key column alone, and
    // further columns are added one by one with their own types.
    EXPECT_TRUE(db->statements.contains("create table items (itemfield0 varchar(50) NOT NULL, primary key (itemfield0))"));
    EXPECT_TRUE(db->statements.contains("alter table items add itemfield8 varchar(150)"));
    EXPECT_TRUE(db->statements.contains("alter table log add units int"));

    // Only the list of statements is emptied. The recorded tables stay, so the second round meets
    // a complete schema and has nothing to send.
    db->statements.clear();
    for (const QString &r : requests)
        du::dbcreatetablesOn(db, r);
    EXPECT_TRUE(db->statements.isEmpty()) << db->statements.join("\n").toStdString();
    EXPECT_TRUE(rec.ui.messages().isEmpty());
}

TEST(SchemaSqlServer, OdbcFlavourZeroUsesTheSqlServerFormAndTextPictureTables)
{
    testutil::SupportFolder support;
    ui::ScopedRecordingUi rec;
    datastore::dbconn.server = 2;
    // With server 2 the servertype picks the form: 0 gives the SQL Server statements checked here,
    // 1 the plain ODBC form used in the next test.
    datastore::dbconn.servertype = 0;
    auto db = std::make_shared<RecordingDb>(2);
    for (const char *r : {"items", "users", "locations"})
        du::dbcreatetablesOn(db, r);
    // NOT NULL comes with a default because SQL Server cannot otherwise add such a column to a
    // table that already has rows.
    EXPECT_TRUE(db->statements.contains("alter table items add itemfield36 text NOT NULL DEFAULT ''"));
    // One ODBC source holds what are separate files locally, so the picture tables need different
    // names: the suffixes u and l keep them apart from Pictures.
    for (const char *t : {"Pictures", "Picturesu", "Picturesl"})
        EXPECT_TRUE(db->statements.contains(QStringLiteral("CREATE TABLE %1(ID varchar(50) NOT NULL,Picture "
                                                           "text,PRIMARY KEY(ID))")
                                                .arg(t)))
            << t;
    EXPECT_TRUE(db->selects.contains("SELECT * FROM Picturesu"));
}

// ---- Plain ODBC, on the test source's SQLite driver ----

TEST(SchemaOdbc, PlainOdbcMakesEveryTableOnTheSharedConnectionAndMigratesNoLoans)
{
    // The variable only tells whether ODBC is available here; its value is not used, as the test
    // writes a data source of its own.
    if (testutil::env("HX_ODBC_DSN").isEmpty())
        HX_MISSING("no ODBC source");
    testutil::SupportFolder support;
    ui::ScopedRecordingUi rec;
    // A data source of this test's own, beside the test script's driver set-up.
    const QString dbFile = support.file("odbc.db");
    const QString ini = support.file("odbc.ini");
    ASSERT_TRUE(testutil::writeFile(
        ini, QStringLiteral("[hxschema]\nDriver=SQLite3\nDatabase=%1\n").arg(dbFile).toUtf8()));
    const QByteArray oldIni = qgetenv("ODBCINI");
    // ODBCINI must point to the new file before openODBCdb connects, since the driver manager
    // looks the source up there. The old value is put back once the connections are closed.
    qputenv("ODBCINI", ini.toUtf8());

    // An older curlist with a loan: under ODBC it is widened but not migrated.
    testutil::sqlite3(dbFile, "CREATE TABLE curlist (date varchar(10), time varchar(10), seconds varchar(15), "
                              "itemid varchar(30), userid varchar(30), username varchar(90), status varchar(3), "
                              "dispnum varchar(30), units int);"
                              "INSERT INTO curlist (itemid, seconds, time) VALUES ('A1', '2011-03-14', '10:22')");
    datastore::dbconn.server = 2;
    datastore::dbconn.servertype = 1;
    // For an ODBC connection the host setting carries the name of the data source, here the
    // section written to the ini file.
    datastore::dbconn.host = "hxschema";
    du::openODBCdb();
    ASSERT_TRUE(databaseutils::dbg1) << rec.ui.messages().join("\n").toStdString();
    // The database name is of no account on the shared connection: all requests land in the one
    // file behind the source.
    for (const QString &r : QStringList{"items", "users", "locations"} + kLogRequests)
        du::dbcreatetablesB("anyname", r);
    // Closed before the file is read with the sqlite3 tool and before the settings are put back,
    // so the checks see the finished work of a connection no longer in use.
    du::closeSharedConnections();
    datastore::dbconn.servertype = 0;
    qputenv("ODBCINI", oldIni);

    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    auto expected = expectedSchema(Dialect::PlainOdbc);
    // The expected schema describes Pictures only; the two suffixed tables must have the same
    // columns.
    expected["Picturesu"] = expected["Pictures"];
    expected["Picturesl"] = expected["Pictures"];
    QStringList want = expected.keys();
    want.sort();
    EXPECT_EQ(sqliteTables(dbFile), want);
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (it.key() == "curlist")
            continue;  // made by the fixture with its own first columns
        EXPECT_EQ(sqliteColumns(dbFile, it.key()), it.value()) << it.key().toStdString();
    }
    // The first nine columns come from the CREATE TABLE above, so only those from the tenth on
    // show what the widening added.
    EXPECT_EQ(sqliteColumns(dbFile, "curlist").mid(9), expected["curlist"].mid(9));
    // The same texts give 3382942920 in a local file; here duesecs is added but stays NULL.
    EXPECT_EQ(testutil::sqlite3(dbFile, "SELECT itemid||'='||IFNULL(duesecs,'NULL') FROM curlist"), "A1=NULL");
}

} // namespace

namespace {

// The booking tables are indexed by the item (and the loans by item and
// user), the till's transactions by their date, also when an older version
// made the tables without indexes.
TEST_F(SchemaLocal, BookingTablesGetTheirIndexesAlsoWhenAnOlderVersionMadeThem)
{
    makeOldTable("halvxlog", "log", 8);
    makeOldTable("halvxlog", "transdata", 13);
    makeOldTable("halvxlog", "curlist", 9);
    makeOldTable("halvxlog", "reservelist", 9);
    // The second round meets the indexes already made and must pass without a message. transdata
    // is not requested by name: its index comes along with these three requests.
    for (int run = 0; run < 2; ++run)
        for (const char *t : {"log", "curlist", "reservelist"})
            du::dbcreatetablesB("halvxlog", t);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    // The list is exact, so an extra index fails the test as well as a missing one.
    EXPECT_EQ(testutil::sqlite3(file("halvxlog"),
                                "SELECT name || ':' || tbl_name FROM sqlite_master WHERE type = 'index' ORDER BY name"),
              "curlist_itemid_userid:curlist\ncurlist_userid:curlist\nlog_dispnum:log\nlog_itemid:log\nreservelist_itemid:reservelist\n"
              "transdata_date:transdata");
    // SQLite's query plan names the index it picks. A search by item and user must go through the
    // index on both columns, not the one on the user alone.
    EXPECT_TRUE(testutil::sqlite3(file("halvxlog"),
                                  "EXPLAIN QUERY PLAN SELECT units FROM curlist WHERE itemid = 'a' AND userid = 'b'")
                    .contains("curlist_itemid_userid"));
    // The end-of-day report's day and week totals read through the date.
    EXPECT_TRUE(testutil::sqlite3(file("halvxlog"), "EXPLAIN QUERY PLAN SELECT total(cash) FROM transdata WHERE "
                                                    "week = '10' AND date IN ('09/03/2026', '10/03/2026')")
                    .contains("transdata_date"));
}

} // namespace
