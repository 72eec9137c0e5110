// A layout's own queries (here a relationship of a data text) on each kind
// of database the program reaches: local SQLite files, the live MariaDB
// server and an ODBC source (unixODBC with the SQLite driver). A second
// statement hidden where the servers read a text differently never runs;
// beneath the check the query runs on a read-only session; and the
// connection it ran on writes again afterwards.
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "db/layoutquery.h"
#include "db/myrecordset.h"
#include "layout/datatext.h"
#include "datatextfixture.h"
#include "support/mariadb.h"
#include "records/openlayout.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include "support/editorlayout.h"

using namespace parselabels;
namespace du = databaseutils;

namespace {

enum Server { Sqlite = 0, MariaDb = 1, Odbc = 2 };

std::string serverName(const ::testing::TestParamInfo<int> &info)
{
    return info.param == MariaDb ? "MariaDB" : info.param == Odbc ? "ODBC" : "SQLite";
}

class LayoutQueries : public DataTextFixture, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        DataTextFixture::SetUp();
        switch (GetParam()) {
        case Sqlite:
            base = QStringLiteral("lqitems");
            break;
        case MariaDb:
            if (!testutil::useMariaDb())
                HX_MISSING("no MariaDB server (HX_MYSQL_HOST)");
            base = QStringLiteral("hxlq_%1").arg(testutil::runTag());
            break;
        case Odbc:
            if (testutil::env("HX_ODBC_DSN").isEmpty())
                HX_MISSING("ODBC source not configured (HX_ODBC_DSN)");
            datastore::dbconn.server = 2;
            datastore::dbconn.host = testutil::env("HX_ODBC_DSN");
            QFile::remove(testutil::env("HX_ODBC_FILE"));
            du::openODBCdb();
            ASSERT_TRUE(databaseutils::dbg1) << rec.ui.lastMessage().toStdString();
            base = QStringLiteral("halvxitems");
            break;
        }
        if (GetParam() != Odbc)
            du::createnewdb(base);
        db = du::dbopen(base);
        ASSERT_TRUE(db);
        du::datasqlexecute(db, QStringLiteral("DROP TABLE IF EXISTS items"));
        ASSERT_TRUE(du::datasqlexecute(
            db, QStringLiteral("CREATE TABLE items (itemfield0 VARCHAR(60), itemfield1 VARCHAR(200))")));
        ASSERT_TRUE(du::datasqlexecute(db, QStringLiteral("INSERT INTO items VALUES ('A1', 'first')")));
        record = std::make_shared<My_RecordSet>(du::datasqlselect(db, QStringLiteral("SELECT * FROM items")), false);
        // The relationships name the layout's own database: they run on the
        // program's connection to it, the one its bookings write through.
        testutil::editorDocument().source.currentdbstr = base;
        testutil::editorLayout().records.globd = db;
        rec.ui.clear();
    }
    void TearDown() override
    {
        testutil::editorLayout().records.globd.reset();
        testutil::editorDocument().source.currentdbstr.clear();
        record.reset();
        if (db && GetParam() == MariaDb)
            du::datasqlexecute(db, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(base));
        du::dbclose(db);
        db.reset();
        if (GetParam() == Odbc)
            du::closeSharedConnections();
        datastore::dbconn.server = 0;
        DataTextFixture::TearDown();
    }
    // The items table as it stands: "id:text" per row.
    QStringList items()
    {
        QStringList rows;
        const du::RecordSetPtr rs = du::datasqlselect(db, QStringLiteral("SELECT itemfield0, itemfield1 FROM items "
                                                                         "ORDER BY itemfield0"));
        EXPECT_TRUE(rs) << db->ErrorMessage().toStdString();
        for (; rs && !rs->atEOF(); rs->MoveNext())
            rows << rs->IdxField(1)->StringValue() + QLatin1Char(':') + rs->IdxField(2)->StringValue();
        return rows;
    }
    QString base;
    du::DbHandle db;
};

TEST_P(LayoutQueries, AHiddenSecondStatementNeverRunsAndTheConnectionStillWrites)
{
    const int server = GetParam();
    struct Case {
        const char *sql;
        bool refused[3];  // on SQLite, MariaDB, the ODBC source
    } cases[] = {
        {"SELECT 'a\\' ; DELETE FROM items; --'", {true, true, true}},
        {"SELECT itemfield0 FROM items WHERE itemfield0 = 'A1\\' ; DROP TABLE items; --'", {true, true, true}},
        {"SELECT \"a\\\" ; UPDATE items SET itemfield1 = 'gone'; --\"", {true, true, true}},
        {"SELECT 1 DELETE FROM items", {true, true, true}},
        {"SELECT itemfield0 FROM items UPDATE items SET itemfield1 = 'gone'", {true, true, true}},
        // A comment on SQLite (the rest of the line is no statement); the
        // ODBC source's SQLite driver refuses the ";" in it all the same.
        {"SELECT 1 --1; DELETE FROM items", {false, true, true}},
        {"SELECT itemfield0 FROM items --x; DELETE FROM items", {false, true, true}},
        {"SELECT itemfield0 FROM items --1\n; DELETE FROM items", {true, true, true}},
        {"SELECT itemfield0 FROM items WHERE itemfield0 = 'A1'", {false, false, false}},
    };
    int written = 0;
    for (const Case &c : cases) {
        const QString sql = QString::fromLatin1(c.sql);
        testutil::editorDocument().source.relationships = QStringList{QStringLiteral("<Relationship|r|") + sql + QLatin1Char('|') + base};
        testutil::editorLayout().run.datafaults.clear();
        const QString value = builddata(testutil::editorLayout(), testutil::editorLayout().run, record.get(), QStringLiteral("<r.itemfield0>"), nullptr, 7, {}, 2);
        const bool refused = c.refused[server];
        EXPECT_EQ(testutil::editorLayout().run.datafaults.size(), refused ? 1 : 0) << c.sql << "\n" << testutil::editorLayout().run.datafaults.join('\n').toStdString();
        if (refused)
            EXPECT_EQ(value, QString()) << c.sql;
        else if (sql.contains(QLatin1String("'A1'")))
            EXPECT_EQ(value, QStringLiteral("A1")) << c.sql;
        // Nothing was changed, and the program's connection writes at once.
        const QStringList want = {QStringLiteral("A1:first")};
        EXPECT_EQ(items().mid(0, 1), want) << c.sql;
        ++written;
        EXPECT_TRUE(du::datasqlexecute(db, QStringLiteral("INSERT INTO items VALUES (?, ?)"),
                                       {QStringLiteral("W%1").arg(written, 2, 10, QLatin1Char('0')), sql}))
            << c.sql << " " << rec.ui.lastMessage().toStdString();
    }
    EXPECT_EQ(items().size(), 1 + written);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// A relationship's query reaches nothing beyond its own database's rows: on
// SQLite the library's own functions and PRAGMA tables are refused by the
// authorizer, on MariaDB the server's variables and its own databases by the
// check; the ordinary functions still answer.
TEST_P(LayoutQueries, TheServersOwnFunctionsAndDatabasesAreRefused)
{
    const int server = GetParam();
    struct Case {
        const char *sql;
        int refused[3];  // on SQLite, MariaDB, the ODBC source: 1 refused, 0 answered, -1 not asked
    } cases[] = {
        {"SELECT fts3_tokenizer('simple') AS itemfield0", {1, 1, -1}},
        {"SELECT hex(fts3_tokenizer('simple', x'4141414141414141')) AS itemfield0", {1, 1, -1}},
        {"SELECT sqlite_version() AS itemfield0", {1, 1, -1}},
        {"SELECT name AS itemfield0 FROM pragma_database_list", {1, 1, -1}},
        {"SELECT user AS itemfield0 FROM mysql.user", {1, 1, 1}},
        {"SELECT @@datadir AS itemfield0", {-1, 1, -1}},
        {"SELECT upper(itemfield0) AS itemfield0 FROM items WHERE itemfield0 = 'a1' OR itemfield0 = 'A1'", {0, 0, 0}},
    };
    for (const Case &c : cases) {
        if (c.refused[server] < 0)
            continue;
        const QString sql = QString::fromLatin1(c.sql);
        testutil::editorDocument().source.relationships = QStringList{QStringLiteral("<Relationship|r|") + sql + QLatin1Char('|') + base};
        testutil::editorLayout().run.datafaults.clear();
        const QString value = builddata(testutil::editorLayout(), testutil::editorLayout().run, record.get(), QStringLiteral("<r.itemfield0>"), nullptr, 7, {}, 2);
        if (c.refused[server]) {
            EXPECT_EQ(testutil::editorLayout().run.datafaults.size(), 1) << c.sql << " gave " << value.toStdString();
            EXPECT_EQ(value, QString()) << c.sql;
        } else {
            EXPECT_TRUE(testutil::editorLayout().run.datafaults.isEmpty()) << c.sql << "\n"
                                                           << testutil::editorLayout().run.datafaults.join('\n').toStdString();
            EXPECT_EQ(value, QStringLiteral("A1")) << c.sql;
        }
    }
    EXPECT_EQ(items(), QStringList{QStringLiteral("A1:first")});
    // A session whose sql_mode holds ANSI_QUOTES reads "mysql" as a name:
    // the check reads it so too.
    if (server == MariaDb) {
        ASSERT_TRUE(du::datasqlexecute(db, QStringLiteral("SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',ANSI_QUOTES')")));
        testutil::editorDocument().source.relationships =
            QStringList{QStringLiteral("<Relationship|r|SELECT user AS itemfield0 FROM \"mysql\".user|") + base};
        testutil::editorLayout().run.datafaults.clear();
        const QString value = builddata(testutil::editorLayout(), testutil::editorLayout().run, record.get(), QStringLiteral("<r.itemfield0>"), nullptr, 7, {}, 2);
        EXPECT_EQ(value, QString());
        ASSERT_EQ(testutil::editorLayout().run.datafaults.size(), 1);
        EXPECT_TRUE(testutil::editorLayout().run.datafaults.first().contains(QLatin1String("server's own databases")))
            << testutil::editorLayout().run.datafaults.first().toStdString();
        ASSERT_TRUE(du::datasqlexecute(db, QStringLiteral("SET SESSION sql_mode = REPLACE(@@SESSION.sql_mode, 'ANSI_QUOTES', '')")));
    }
    // The connection the queries ran on writes as before.
    EXPECT_TRUE(du::datasqlexecute(db, QStringLiteral("INSERT INTO items VALUES ('W1', 'after')")));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// A relationship's query on SQLite has the bounds of a peer's line: a
// function whose cost grows faster than its input answers at once or is
// refused, never holding the program inside one call, and a query that
// runs too long is stopped; the ordinary ones still answer.
class LayoutQueriesSqlite : public LayoutQueries {};

TEST_P(LayoutQueriesSqlite, CostlyQueriesAreBounded)
{
    const QString a4m = QStringLiteral("replace(hex(zeroblob(2000000)), '0', 'a')");
    const QString f = QStringLiteral(
        "instr(replace(hex(zeroblob(800000)),'0','a'),printf('%sb',replace(hex(zeroblob(400000)),'0','a')))");
    struct Case {
        QString sql;
        QString value;  // empty: refused
        qint64 ms;
    } cases[] = {
        {"SELECT printf('%d %d', " + f + ", " + f + ") AS itemfield0", "0 0", 1000},
        {"SELECT (" + a4m + " LIKE printf('%%%sb', replace(hex(zeroblob(500)), '0', 'a'))) AS itemfield0", {}, 1000},
        {"SELECT count(*) AS itemfield0 FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) "
         "SELECT x FROM c)",
         {}, 12000},
        {"SELECT upper(itemfield0) AS itemfield0 FROM items WHERE itemfield1 LIKE 'FIR%'", "A1", 1000},
    };
    for (const Case &c : cases) {
        testutil::editorDocument().source.relationships =
            QStringList{QStringLiteral("<Relationship|r|") + c.sql + QLatin1Char('|') + base};
        testutil::editorLayout().run.datafaults.clear();
        QElapsedTimer t;
        t.start();
        const QString value =
            builddata(testutil::editorLayout(), testutil::editorLayout().run, record.get(), QStringLiteral("<r.itemfield0>"), nullptr, 7, {}, 2);
        EXPECT_LT(t.elapsed(), c.ms) << c.sql.left(100).toStdString();
        EXPECT_EQ(value, c.value) << c.sql.left(100).toStdString();
        // Refused with a reason of the query's own, never for its text.
        EXPECT_EQ(testutil::editorLayout().run.datafaults.isEmpty(), !c.value.isEmpty()) << c.sql.left(100).toStdString();
        EXPECT_FALSE(testutil::editorLayout().run.datafaults.join(QLatin1Char(' ')).contains(QLatin1String("names no database")));
    }
    EXPECT_TRUE(du::datasqlexecute(db, QStringLiteral("INSERT INTO items VALUES ('W1', 'after')")));
}

// Beneath the check: a statement that writes, given to the read-only
// session directly, is refused by the server itself; a query with bound
// values still gives its rows; the connection writes again afterwards.
TEST_P(LayoutQueries, TheReadOnlySessionRefusesWritesAndEndsWithTheQuery)
{
    EXPECT_FALSE(du::selectreadonly(db, QStringLiteral("DELETE FROM items")));
    EXPECT_TRUE(db->Error());
    EXPECT_FALSE(du::selectreadonly(db, QStringLiteral("UPDATE items SET itemfield1 = ?"), {QStringLiteral("gone")}));
    EXPECT_EQ(items(), QStringList{QStringLiteral("A1:first")});

    const du::RecordSetPtr rs = du::layoutselect(db, QStringLiteral("SELECT itemfield1 FROM items WHERE itemfield0 = ?"),
                                                 {QStringLiteral("A1")});
    ASSERT_TRUE(rs) << db->ErrorMessage().toStdString();
    ASSERT_FALSE(rs->atEOF());
    EXPECT_EQ(rs->IdxField(1)->StringValue(), QStringLiteral("first"));
    rs->Close();

    QString problem;
    EXPECT_FALSE(du::layoutselect(db, QStringLiteral("SELECT 'a\\' ; DELETE FROM items; --'"), {}, &problem));
    EXPECT_FALSE(problem.isEmpty());

    EXPECT_TRUE(du::datasqlexecute(db, QStringLiteral("UPDATE items SET itemfield1 = 'second'")))
        << rec.ui.lastMessage().toStdString();
    EXPECT_EQ(items(), QStringList{QStringLiteral("A1:second")});
    if (GetParam() == MariaDb) {
        // The read-only transaction is over: the session is in no transaction.
        const du::FieldPtr f = du::firstcolumn(du::datasqlselect(db, QStringLiteral("SELECT @@in_transaction")));
        ASSERT_TRUE(f);
        EXPECT_EQ(f->IntegerValue(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, LayoutQueries, ::testing::Values(int(Sqlite), int(MariaDb), int(Odbc)), serverName);
INSTANTIATE_TEST_SUITE_P(Servers, LayoutQueriesSqlite, ::testing::Values(int(Sqlite)), serverName);

} // namespace
