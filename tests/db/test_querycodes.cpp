// Query codes become "?" places with bound values in one pass; the values
// are never SQL text, so a quote or backslash typed by a user finds its row
// on SQLite and on MariaDB and cannot open a second condition.
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "db/querycodes.h"
#include "db/layoutquery.h"
#include "support/mariadb.h"
#include "support/testutil.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace databaseutils;

namespace {

auto values(const QHash<QString, QStringList> &table)
{
    return [table](const QString &code) { return CodeValue{table.value(code)}; };
}

} // namespace

TEST(QueryCodes, OnePassBindsEveryCode)
{
    struct Case {
        const char *sql;
        QHash<QString, QStringList> values;
        const char *out;
        QVariantList bound;
    } cases[] = {
        {"SELECT * FROM items WHERE itemfield0 = '%<f2>'", {{"f2", {"O'Brien\\"}}},
         "SELECT * FROM items WHERE itemfield0 = ?", {"O'Brien\\"}},
        {"SELECT * FROM items WHERE itemfield0 = '%<f2'", {{"f2", {"x"}}},
         "SELECT * FROM items WHERE itemfield0 = '%<f2'", {}},
        {"SELECT * FROM items WHERE a = %<f2", {{"f2", {"x"}}}, "SELECT * FROM items WHERE a = %<f2", {}},
        {"SELECT 1 WHERE a = '%<f2>'", {{"f2", {"%<f2>"}}}, "SELECT 1 WHERE a = ?", {"%<f2>"}},
        {"SELECT 1 WHERE a = d%<f2> AND b = '%<f2>'", {{"df2", {"3786825600"}}, {"f2", {"1/1/2024"}}},
         "SELECT 1 WHERE a = ? AND b = ?", {qlonglong(3786825600LL), "1/1/2024"}},
        {"SELECT * FROM items WHERE itemfield0 = '%<f2>'", {{"f2", {"A", "B"}}},
         "SELECT * FROM items WHERE itemfield0 = ? or itemfield0 = ?", {"A", "B"}},
        {"SELECT 1 WHERE a LIKE 'x%<f2>y' AND b = 'it''s'", {{"f2", {"v"}}},
         "SELECT 1 WHERE a LIKE ? AND b = 'it''s'", {"xvy"}},
        {"SELECT 1 WHERE a = 'it''s %<f2>'", {{"f2", {"v"}}}, "SELECT 1 WHERE a = ?", {"it's v"}},
        {"SELECT 1 WHERE n > %<f3>", {{"f3", {"42"}}}, "SELECT 1 WHERE n > ?", {qlonglong(42)}},
        {"SELECT 1 WHERE a = '%<search>'", {{"search", {"%Ab%"}}}, "SELECT 1 WHERE a = ?", {"%Ab%"}},
    };
    for (const Case &c : cases) {
        const BoundQuery b = bindQueryCodes(QString::fromLatin1(c.sql), values(c.values));
        EXPECT_EQ(b.sql, QString::fromLatin1(c.out)) << c.sql;
        EXPECT_EQ(b.values, c.bound) << c.sql;
    }
    // A long text of unclosed codes ends at once.
    QElapsedTimer t;
    t.start();
    const QString many = QStringLiteral("SELECT '") + QString(50000, QLatin1Char('%')) + QStringLiteral("%<");
    bindQueryCodes(many, values({}));
    EXPECT_LT(t.elapsed(), 2000);
}

TEST(QueryCodes, OnlyOneReadOnlySelectRuns)
{
    struct Case {
        const char *sql;
        bool ok;
    } cases[] = {
        {"SELECT * FROM items WHERE itemfield0 = ?", true},
        {"select * from items;", true},
        {"SELECT 'a; DELETE FROM items' FROM items", true},
        {"UPDATE items SET itemfield1 = 'x'", false},
        {"SELECT 1; DELETE FROM items", false},
        {"SELECT * INTO OUTFILE '/tmp/x' FROM items", false},
        {"SELECT 1 /*! ; DROP TABLE items */", false},
        {"SELECT * FROM items FOR UPDATE", false},
        {"SELECT 'unclosed", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readOnlySelectProblem(QString::fromLatin1(c.sql)).isEmpty(), c.ok) << c.sql;
}

// A second statement hidden where one server's reading differs from
// another's: a backslash before a quote (an escape on MySQL only), a second
// statement without ";" (Transact-SQL batches), "--" before a character
// that is no blank (a comment on SQLite and SQL Server, two minus signs on
// MySQL). Each dialect refuses what its server would run as a second
// statement and keeps what it reads as one SELECT.
TEST(QueryCodes, EachDialectFindsTheSecondStatementItsServerWouldRun)
{
    using D = SqlDialect;
    struct Case {
        const char *sql;
        bool sqlite, mysql, sqlServer;  // true: allowed there
    } cases[] = {
        {"SELECT 'a\\' ; DELETE FROM items; --'", false, false, false},
        {"SELECT \"a\\\" ; DELETE FROM items; --\"", false, false, false},
        {"SELECT * FROM items WHERE itemfield0 = 'A1\\' ; DROP TABLE items; --'", false, false, false},
        {"SELECT 'a\\' FROM items", true, false, true},  // MySQL: a literal left open unless its mode says not
        {"SELECT 'a\\\\' FROM items", true, true, true},
        {"SELECT 'it''s' FROM items", true, true, true},
        {"SELECT 1 DELETE FROM items", false, false, false},
        {"SELECT itemfield0 FROM items UPDATE items SET itemfield1 = 'x'", false, false, false},
        {"SELECT 1 TRUNCATE TABLE items", true, true, false},  // a syntax error but on SQL Server
        {"SELECT 1 EXEC sp_who", true, true, false},
        {"SELECT 1 SET ROWCOUNT 0", true, true, false},
        {"SELECT IF(itemfield7 = 'OUT', 1, 0) FROM items", true, true, false},
        {"SELECT INSERT(itemfield1, 1, 2, 'x') FROM items", true, true, false},
        {"SELECT 1 --1; DELETE FROM items", true, false, true},
        {"SELECT 1 --x; DELETE FROM items", true, false, true},
        {"SELECT 1 -- note; DELETE FROM items", true, true, true},
        {"SELECT 1 --1\n; DELETE FROM items", false, false, false},
        {"SELECT 1 # ; DELETE FROM items", false, false, false},
        {"SELECT [a;b] FROM items", true, false, true},
        {"SELECT [a]];DELETE FROM items] FROM items", false, false, true},
        {"SELECT `a;b` FROM items", true, true, false},
        {"SELECT * FROM items WHERE itemfield0 = ?", true, true, true},
        // What MySQL would reach beyond the query's own database.
        {"SELECT @@datadir", true, false, true},
        {"SELECT user, password FROM mysql.user", true, false, true},
        {"SELECT * FROM `mysql`.`user`", true, false, true},
        {"SELECT * FROM INFORMATION_SCHEMA . PROCESSLIST", true, false, true},
        {"SELECT other.items.itemfield0 FROM other.items", true, false, true},
        {"SELECT items.itemfield0 FROM items WHERE items.itemfield1 = 'mysql.user'", true, true, true},
    };
    for (const Case &c : cases) {
        const QString sql = QString::fromLatin1(c.sql);
        EXPECT_EQ(readOnlySelectProblem(sql, D::SQLite).isEmpty(), c.sqlite) << "SQLite: " << c.sql;
        EXPECT_EQ(readOnlySelectProblem(sql, D::MySql).isEmpty(), c.mysql) << "MySQL: " << c.sql;
        EXPECT_EQ(readOnlySelectProblem(sql, D::SqlServer).isEmpty(), c.sqlServer) << "SQL Server: " << c.sql;
        // A source whose server is not known must pass every reading.
        EXPECT_EQ(readOnlySelectProblem(sql, D::Any).isEmpty(), c.sqlite && c.mysql && c.sqlServer) << c.sql;
    }
    EXPECT_EQ(dialectOfServer(0), D::SQLite);
    EXPECT_EQ(dialectOfServer(1), D::MySql);
    EXPECT_EQ(dialectOfServer(2), D::Any);
    EXPECT_EQ(dialectOfServer(5), D::SqlServer);
}

namespace {

// The rows the bound query finds, on the configured server.
QStringList found(const QString &db, const QString &typed)
{
    const BoundQuery b = bindQueryCodes(QStringLiteral("SELECT itemfield0 FROM items WHERE itemfield0 = '%<f2>'"),
                                        values({{QStringLiteral("f2"), {typed}}}));
    EXPECT_TRUE(readOnlySelectProblem(b.sql).isEmpty());
    QStringList rows;
    const DbHandle h = dbopen(db);
    EXPECT_TRUE(h);
    if (!h)
        return rows;
    const RecordSetPtr rs = datasqlselect(h, b.sql, b.values);
    EXPECT_TRUE(rs);
    if (!rs)
        return rows;
    while (!rs->atEOF()) {
        rows << rs->IdxField(1)->StringValue();
        rs->MoveNext();
    }
    return rows;
}

void fillAndCheck(const QString &db)
{
    createnewdb(db);
    const DbHandle h = dbopen(db);
    ASSERT_TRUE(h);
    ASSERT_TRUE(datasqlexecute(h, QStringLiteral("CREATE TABLE items (itemfield0 VARCHAR(60), itemfield1 VARCHAR(60))")));
    for (const QString &v : {QStringLiteral("O'Brien\\"), QStringLiteral("A"), QStringLiteral("B"),
                             QStringLiteral("x\\' or 1=1 -- ")})
        ASSERT_TRUE(datasqlexecute(h, QStringLiteral("INSERT INTO items (itemfield0) VALUES (?)"), {v}));
    EXPECT_EQ(found(db, QStringLiteral("O'Brien\\")), QStringList{QStringLiteral("O'Brien\\")});
    EXPECT_EQ(found(db, QStringLiteral("x\\' or 1=1 -- ")), QStringList{QStringLiteral("x\\' or 1=1 -- ")});
    EXPECT_TRUE(found(db, QStringLiteral("' or '1'='1")).isEmpty());
}

} // namespace

TEST(QueryCodes, TypedQuotesAndBackslashesFindTheirRowOnSqlite)
{
    testutil::SupportFolder support;
    ui::ScopedRecordingUi rec;
    datastore::dbconn.server = 0;
    fillAndCheck(QStringLiteral("querycodes"));
}

TEST(QueryCodes, TypedQuotesAndBackslashesFindTheirRowOnMariaDB)
{
    testutil::SupportFolder support;
    ui::ScopedRecordingUi rec;
    if (!testutil::useMariaDb())
        HX_MISSING("no MariaDB server (HX_MYSQL_HOST)");
    // A database of its own each time the case runs, also when it runs
    // again in the same process (--gtest_repeat): the last one's table is
    // still there.
    static int runs = 0;
    fillAndCheck(QStringLiteral("hxqc_%1_%2").arg(testutil::runTag()).arg(++runs));
    datastore::dbconn.server = 0;
}
