// An ODBC data source as label data, against the driver manager of the test
// run: the SQLite source (a table name holding a quotation mark and a
// blank, an empty table) and the MariaDB source through odbc-mariadb (its
// back-quotes, a real login refusal whose message never holds the password).
#include "layout/odbcsource.h"
#include "layoutfixture.h"

#include <QCoreApplication>

namespace of = odbcfilemaker;

namespace {

class OdbcTest : public LayoutTest {
protected:
    static QString source(const char *variable)
    {
        return testutil::env(variable);
    }
};

TEST_F(OdbcTest, SqliteSourceQuotedTablesAndCounts)
{
    const QString dsn = source("HX_ODBC_DSN");
    const QString file = source("HX_ODBC_FILE");
    if (dsn.isEmpty() || file.isEmpty())
        HX_MISSING("the SQLite ODBC source is not configured");

    // Before any connection: no rows, no message.
    EXPECT_EQ(of::LoadODBCData(), nullptr);
    EXPECT_TRUE(messages().isEmpty());

    EXPECT_TRUE(of::getodbcsources().contains(dsn));
    const QString pid = testutil::runTag();
    const QString odd = QStringLiteral("lab\"el %1").arg(pid), empty = QStringLiteral("empty%1").arg(pid);
    testutil::sqlite3(file, QStringLiteral("DROP TABLE IF EXISTS \"lab\"\"el %1\"; DROP TABLE IF EXISTS empty%1;"
                                           "CREATE TABLE \"lab\"\"el %1\"(id TEXT, qty INTEGER);"
                                           "INSERT INTO \"lab\"\"el %1\" VALUES ('A', 1), ('B', 2), ('C', 3);"
                                           "CREATE TABLE empty%1(id TEXT);")
                                .arg(pid));
    of::gmsource() = dsn;
    ASSERT_TRUE(of::openodbcconnection(QStringLiteral("Admin"), QString())) << messages().join('\n').toStdString();
    EXPECT_TRUE(of::connected());
    const QStringList tables = of::getodbctables();
    EXPECT_TRUE(tables.contains(odd)) << tables.join(',').toStdString();

    of::choosetable(odd);
    EXPECT_EQ(of::gmTable(), QStringLiteral("\"lab\"\"el %1\"").arg(pid));
    ASSERT_TRUE(of::gmcc()) << messages().join('\n').toStdString();
    EXPECT_EQ(of::gmrecordcount(), 3);
    EXPECT_EQ(of::gmcc()->FieldCount(), 2);
    EXPECT_EQ(of::gmcc()->IdxField(1)->Name(), QStringLiteral("id"));
    QStringList ids;
    for (; !of::gmcc()->atEOF(); of::gmcc()->MoveNext())
        ids << of::gmcc()->IdxField(1)->StringValue();
    EXPECT_EQ(ids, QStringList({"A", "B", "C"}));

    of::choosetable(empty);
    ASSERT_TRUE(of::gmcc());
    EXPECT_TRUE(of::gmcc()->atEOF());
    EXPECT_EQ(of::gmrecordcount(), 0);

    // A table that went away: "DB Error: " and the count kept.
    testutil::sqlite3(file, QStringLiteral("DROP TABLE empty%1;").arg(pid));
    of::gmrecordcount() = 5;
    of::gmcc().reset();
    EXPECT_EQ(of::LoadODBCData(), nullptr);
    EXPECT_EQ(of::gmrecordcount(), 5);
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_TRUE(messages().last().startsWith(QStringLiteral("DB Error: "))) << messages().last().toStdString();
    testutil::sqlite3(file, QStringLiteral("DROP TABLE \"lab\"\"el %1\";").arg(pid));
}

TEST_F(OdbcTest, MariaDbSourceBackQuotesAndLoginRefusal)
{
    const QString dsn = source("HX_ODBC_MARIADB_DSN");
    const QString user = source("HX_MYSQL_USER"), password = source("HX_MYSQL_PASSWORD");
    if (dsn.isEmpty() || user.isEmpty())
        HX_MISSING("the MariaDB ODBC source is not configured");
    EXPECT_TRUE(of::getodbcsources().contains(dsn));
    of::gmsource() = dsn;

    const QString wrong = QStringLiteral("not-the-pass-7Q");
    EXPECT_FALSE(of::openodbcconnection(user, wrong));
    EXPECT_FALSE(of::connected());
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().startsWith(QStringLiteral("Error: "))) << messages().first().toStdString();
    EXPECT_TRUE(messages().first().contains(QStringLiteral("Access denied"))) << messages().first().toStdString();
    EXPECT_FALSE(messages().first().contains(wrong));
    // The refused connection stays: a load reports the connection's error.
    EXPECT_EQ(of::LoadODBCData(), nullptr);
    ASSERT_EQ(messages().size(), 2);
    EXPECT_TRUE(messages().last().startsWith(QStringLiteral("DB Error: "))) << messages().last().toStdString();

    ASSERT_TRUE(of::openodbcconnection(user, password)) << messages().join('\n').toStdString();
    const QString db = QStringLiteral("hxodbc%1").arg(testutil::runTag());
    ASSERT_TRUE(of::gmDB()->SQLExecute(QStringLiteral("CREATE DATABASE IF NOT EXISTS %1").arg(db)));
    ASSERT_TRUE(of::gmDB()->SQLExecute(QStringLiteral("USE %1").arg(db)));
    ASSERT_TRUE(of::gmDB()->SQLExecute(
        QStringLiteral("CREATE TABLE `it``s \"x\"` (id VARCHAR(10), price DECIMAL(10,2), due DATETIME, at TIME)")));
    ASSERT_TRUE(of::gmDB()->SQLExecute(QStringLiteral("INSERT INTO `it``s \"x\"` VALUES "
                                                      "('P1', 3.50, '2024-12-24 18:30:05', '09:05:00'), ('P2', 0.10, NULL, NULL)")));
    const QString table = QStringLiteral("it`s \"x\"");
    EXPECT_TRUE(of::getodbctables().contains(table)) << of::getodbctables().join(',').toStdString();
    of::choosetable(table);
    EXPECT_EQ(of::gmTable(), QStringLiteral("`it``s \"x\"`"));
    ASSERT_TRUE(of::gmcc()) << messages().join('\n').toStdString();
    EXPECT_EQ(of::gmrecordcount(), 2);
    EXPECT_EQ(of::gmcc()->IdxField(1)->StringValue(), QStringLiteral("P1"));
    // Each column as the server writes it: a price with its two decimals, a
    // moment and a time as text, not through a double or Qt's ISO form.
    EXPECT_EQ(of::gmcc()->IdxField(2)->StringValue(), QStringLiteral("3.50"));
    EXPECT_EQ(of::gmcc()->IdxField(3)->StringValue(), QStringLiteral("2024-12-24 18:30:05"));
    EXPECT_EQ(of::gmcc()->IdxField(4)->StringValue(), QStringLiteral("09:05:00"));
    of::gmcc()->MoveNext();
    ASSERT_FALSE(of::gmcc()->atEOF());
    EXPECT_EQ(of::gmcc()->IdxField(2)->StringValue(), QStringLiteral("0.10"));
    EXPECT_EQ(of::gmcc()->IdxField(3)->StringValue(), QString());
    of::gmcc().reset();
    of::gmDB()->SQLExecute(QStringLiteral("DROP DATABASE %1").arg(db));

    // A password holding ";" and braces is one password, not more of the
    // connection string: the right one logs in, one cut at the ";" does not.
    const QString odd = QStringLiteral("hxodd%1").arg(testutil::runTag());
    const QString semi = QStringLiteral("p;UID=root;x}{");
    ASSERT_TRUE(of::gmDB()->SQLExecute(QStringLiteral("CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY '%2'").arg(odd, semi)))
        << of::gmDB()->ErrorMessage().toStdString();
    const auto admin = of::gmDB();
    EXPECT_TRUE(of::openodbcconnection(odd, semi)) << messages().join('\n').toStdString();
    rec.ui.events.clear();
    EXPECT_FALSE(of::openodbcconnection(odd, QStringLiteral("p")));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_FALSE(messages().first().contains(QStringLiteral("p;UID")));
    admin->SQLExecute(QStringLiteral("DROP USER '%1'@'127.0.0.1'").arg(odd));
}

} // namespace
