// The schema and the start-up check on the live MariaDB server, read back
// through information_schema with the mariadb client.
#include <gtest/gtest.h>

#include "db/databaseutils.h"
#include "db/schema.h"
#include "db/startupcheck.h"
#include "state/runstate.h"
#include "ui/uiservice.h"
#include "support/testutil.h"
#include "startupfixture.h"
#include "test_schema_fixtures.h"

#include <QCoreApplication>

using namespace schematest;
namespace du = databaseutils;

namespace {

class SchemaMySql : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        if (!testutil::useMariaDb())
            HX_MISSING("no MySQL server");
        server = MariaDb::fromEnv();
        prefix = QStringLiteral("hxschema_%1_%2_").arg(testutil::runTag()).arg(++counter);
        init::dbNames.itemsbase = prefix + "items";
        init::dbNames.userbase = prefix + "users";
        init::dbNames.locbase = prefix + "loc";
        init::dbNames.logbase = prefix + "log";
    }
    void TearDown() override
    {
        StartupFixture::TearDown();
        if (prefix.isEmpty())
            return;
        for (const char *db : {"items", "users", "loc", "log"})
            server.run(QStringLiteral("DROP DATABASE IF EXISTS `%1%2`").arg(prefix, db));
    }

    static inline int counter = 0;
    MariaDb server;
    QString prefix;
};

TEST_F(SchemaMySql, SetUpCreatesEveryDatabaseAndTableAndControlLaterChangesNothing)
{
    init::initialsetup = -1;
    EXPECT_TRUE(du::initialisedatabasesA());
    // The first test of each missing database meets "Unknown database": no message.
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << messages().toStdString();
    EXPECT_TRUE(quitCodes.isEmpty());
    du::dbcreatetablesB(init::dbNames.logbase, "disp");

    const auto expected = expectedSchema(Dialect::MySQL);
    const QMap<QString, QStringList> tables{{init::dbNames.itemsbase, {"Pictures", "items"}},
                                            {init::dbNames.userbase, {"Pictures", "users"}},
                                            {init::dbNames.locbase, {"Pictures", "locations"}},
                                            {init::dbNames.logbase, QStringList(logTables()) << "disp"}};
    QStringList before;
    for (auto it = tables.begin(); it != tables.end(); ++it) {
        QStringList want = it.value();
        want.sort();
        EXPECT_EQ(server.tables(it.key()), want) << it.key().toStdString();
        for (const QString &t : it.value()) {
            const Table cols = server.columns(it.key(), t);
            EXPECT_EQ(cols, expected[t]) << t.toStdString();
            before << cols;
        }
    }

    // An ordinary start with Control: every table is found (picture tables
    // included, on a server that tells "Pictures" from "pictures"), so nothing
    // is sent and nothing is shown.
    init::initialsetup = 0;
    controlDown = true;
    EXPECT_TRUE(du::initialisedatabasesA());
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << messages().toStdString();
    QStringList after;
    for (auto it = tables.begin(); it != tables.end(); ++it)
        for (const QString &t : it.value())
            after << server.columns(it.key(), t);
    EXPECT_EQ(after, before);
}

TEST_F(SchemaMySql, AnOrdinaryStartReportsAMissingDatabase)
{
    bool ok = false;
    server.run(QStringLiteral("CREATE DATABASE `%1`").arg(init::dbNames.itemsbase), &ok);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(du::initialisedatabasesA());
    EXPECT_EQ(rec.ui.messages(), QStringList({"One or more of the databases cannot be reached, please check "
                                              "database settings in preferences and try again"}));
    EXPECT_TRUE(quitCodes.isEmpty());
    EXPECT_TRUE(server.tables(init::dbNames.itemsbase).isEmpty());  // nothing was created outside the set-up
}

TEST_F(SchemaMySql, OlderTablesAreWidenedAndLoansGetTheirDueMoment)
{
    bool ok = false;
    server.run(QStringLiteral("CREATE DATABASE `%1`; CREATE DATABASE `%2`; USE `%1`; %3; "
                              "INSERT INTO items (itemfield0, itemfield25) VALUES ('A1', 'kept'); USE `%2`; %4; %5; "
                              "INSERT INTO curlist (itemid, seconds, time) VALUES ('r1', '2011-03-14', '2:05 PM'), "
                              "('r2', '2011-03-14', '12:30 AM'), ('r3', 'soon', '10:22');")
                   .arg(init::dbNames.itemsbase, init::dbNames.logbase, oldTableSql(Dialect::MySQL, "items", 26),
                        oldTableSql(Dialect::MySQL, "log", 12), oldTableSql(Dialect::MySQL, "curlist", 9)),
               &ok);
    ASSERT_TRUE(ok);
    du::dbcreatetablesB(init::dbNames.itemsbase, "items");
    du::dbcreatetablesB(init::dbNames.logbase, "log");
    du::dbcreatetablesB(init::dbNames.logbase, "curlist");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << messages().toStdString();

    const auto expected = expectedSchema(Dialect::MySQL);
    EXPECT_EQ(server.columns(init::dbNames.itemsbase, "items"), expected["items"]);
    EXPECT_EQ(server.columns(init::dbNames.logbase, "log"), expected["log"]);
    EXPECT_EQ(server.columns(init::dbNames.logbase, "curlist"), expected["curlist"]);
    EXPECT_EQ(server.run(QStringLiteral("SELECT itemfield25 FROM `%1`.items").arg(init::dbNames.itemsbase)), "kept");
    EXPECT_EQ(server.run(QStringLiteral("SELECT itemid, IFNULL(duesecs, 'NULL') FROM `%1`.curlist ORDER BY itemid")
                             .arg(init::dbNames.logbase)),
              "r1\t3382956300\nr2\t3382907400\nr3\tNULL");
}

} // namespace

namespace {

TEST_F(SchemaMySql, BookingTablesGetTheirIndexesAlsoWhenAnOlderVersionMadeThem)
{
    bool ok = false;
    server.run(QStringLiteral("CREATE DATABASE `%1log`; USE `%1log`; %2; %3; %4")
                   .arg(prefix, oldTableSql(Dialect::MySQL, "log", 8), oldTableSql(Dialect::MySQL, "curlist", 9),
                        oldTableSql(Dialect::MySQL, "reservelist", 9)),
               &ok);
    ASSERT_TRUE(ok);
    for (int run = 0; run < 2; ++run)
        for (const char *t : {"log", "curlist", "reservelist"})
            du::dbcreatetablesB(init::dbNames.logbase, t);
    EXPECT_TRUE(messages().isEmpty()) << messages().toStdString();
    EXPECT_EQ(server.run(QStringLiteral("SELECT table_name, index_name, group_concat(column_name ORDER BY seq_in_index) "
                                        "FROM information_schema.statistics WHERE table_schema = '%1log' "
                                        "GROUP BY table_name, index_name ORDER BY table_name, index_name")
                             .arg(prefix)),
              "curlist\tcurlist_itemid_userid\titemid,userid\ncurlist\tcurlist_userid\tuserid\n"
              "log\tlog_dispnum\tdispnum\nlog\tlog_itemid\titemid\n"
              "reservelist\treservelist_itemid\titemid\ntransdata\ttransdata_date\tdate");
}

} // namespace

namespace {

// The booking tables an earlier version made kept 30 characters of an id
// the records take at 50; the start-up check widens them where they stand,
// their rows kept, and a full-length id (accents, "€", CJK, an emoji) then
// goes in whole. A row that kept a cut id gets the whole id back where one
// record's id starts with it; one that several records' ids start with
// stays as it was. The widening also through the server's own ODBC
// driver, in both dialects a user may have chosen for it.
TEST_F(SchemaMySql, OlderNarrowIdColumnsAreWidenedKeepingTheirRows)
{
    const QStringList tables{"log", "curlist", "reservelist", "loclist", "depositlist", "complist", "quotes"};
    const QMap<QString, QStringList> ids{{"log", {"itemid", "userid"}},         {"curlist", {"itemid", "userid"}},
                                         {"reservelist", {"itemid", "userid"}}, {"loclist", {"itemid", "locid"}},
                                         {"depositlist", {"userid"}},           {"complist", {"masteritemid", "itemid"}},
                                         {"quotes", {"itemid", "userid"}}};
    const auto old = expectedSchema(Dialect::MySQL, 30);
    const auto expected = expectedSchema(Dialect::MySQL);
    // A 50-character id: "Ä€" + 44 letters + CJK + an emoji (two UTF-16 units).
    const QString longId = QStringLiteral("\u00C4\u20AC") + QString(44, 'x') + QStringLiteral("\u6F22\u5B57\U0001F600");
    ASSERT_EQ(longId.toUcs4().size(), 49);
    const QString fullId = longId + "z";
    // Records with long ids: one item and one location whose first 30
    // characters are theirs alone, two users who share them.
    const QString itemLong = QStringLiteral("\u00C9tag\u00E8re-") + QString(30, 'e') + QStringLiteral("\u6F22");
    const QString locLong = QStringLiteral("Geb\u00E4ude \u20AC ") + QString(36, 'l');
    const QString userLong = QString(31, 'u') + QStringLiteral("\U0001F600");
    const QString userOther = QString(31, 'u') + QStringLiteral("v");
    const auto cutOf = [&](const QString &column) {
        return (column == "userid" ? userLong : column == "locid" ? locLong : itemLong).left(30);
    };
    const auto restored = [&](const QString &column) {
        return column == "userid" ? userLong.left(30) : column == "locid" ? locLong : itemLong;
    };
    // The records and the booking tables in one database, as an ODBC source has them.
    init::dbNames.itemsbase = init::dbNames.userbase = init::dbNames.locbase = init::dbNames.logbase;

    const struct {
        const char *name;
        int server;      // 1 MariaDB, 2 its ODBC source
        int servertype;  // the ODBC dialect
    } routes[] = {{"MariaDB", 1, 0}, {"ODBC, SQL Server form", 2, 0}, {"ODBC, plain", 2, 1}};
    for (const auto &route : routes) {
        SCOPED_TRACE(route.name);
        server.run(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(init::dbNames.logbase));
        QStringList make{QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(init::dbNames.logbase),
                         QStringLiteral("USE `%1`").arg(init::dbNames.logbase)};
        make << "CREATE TABLE items (itemfield0 varchar(50) NOT NULL PRIMARY KEY)"
             << "CREATE TABLE users (userfield0 varchar(50) NOT NULL PRIMARY KEY)"
             << "CREATE TABLE locations (locfield0 varchar(50) NOT NULL PRIMARY KEY)";
        for (const QString &t : tables) {
            make << oldTableSql(Dialect::MySQL, t, int(old[t].size()));
            make << QStringLiteral("INSERT INTO %1 (%2) VALUES ('%3')")
                        .arg(t, ids[t].join(", "), QStringList(ids[t].size(), "kept30charactersxxxxxxxxxxxxxx").join("', '"));
        }
        bool ok = false;
        server.run(make.join("; "), &ok);
        ASSERT_TRUE(ok);
        {
            // The texts with their characters go in bound, through the program's handle.
            auto db = du::dbopen(init::dbNames.logbase);
            ASSERT_TRUE(db);
            const struct {
                const char *table, *key;
                QString id;
            } records[] = {{"items", "itemfield0", itemLong},
                           {"users", "userfield0", userLong},
                           {"users", "userfield0", userOther},
                           {"locations", "locfield0", locLong}};
            for (const auto &r : records)
                ASSERT_TRUE(du::datasqlexecute(
                    db, QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(r.table, r.key), {r.id}));
            // The rows with cut ids on the native connection only: through
            // this ODBC driver a bound text reaches the server with a NUL
            // after it, so no row is found by a bound id there.
            for (const QString &t : route.server == 1 ? tables : QStringList()) {
                QVariantList cut;
                for (const QString &c : ids[t])
                    cut << cutOf(c);
                ASSERT_TRUE(du::datasqlexecute(db,
                                               QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                   .arg(t, ids[t].join(", "), QStringList(ids[t].size(), "?").join(", ")),
                                               cut));
            }
            du::dbclose(db);
        }
        ASSERT_EQ(server.columns(init::dbNames.logbase, "curlist"), old["curlist"]);

        datastore::dbconn.server = route.server;
        datastore::dbconn.servertype = route.servertype;
        if (route.server == 1) {
            for (const QString &t : {"log", "curlist", "reservelist", "loclist", "depositlist", "complist"})
                du::dbcreatetablesB(init::dbNames.logbase, t);
        } else {
            const QString dsn = testutil::env("HX_ODBC_MARIADB_DSN");
            ASSERT_FALSE(dsn.isEmpty()) << "the MariaDB ODBC source is not configured";
            auto odbc = std::make_shared<du::QtDatabase>(2, QStringLiteral("QODBC"));
            odbc->db().setDatabaseName(dsn);
            odbc->db().setUserName(datastore::dbconn.dbusername);
            odbc->db().setPassword(datastore::dbconn.dbpassword);
            ASSERT_TRUE(odbc->Connect()) << odbc->ErrorMessage().toStdString();
            ASSERT_TRUE(odbc->SQLExecute(QStringLiteral("USE ") + du::quoteIdentifier(init::dbNames.logbase, 1)));
            for (const QString &t : {"log", "curlist", "reservelist", "loclist", "depositlist", "complist"})
                du::dbcreatetablesOn(odbc, t);
            odbc->Close();
        }
        datastore::dbconn.server = 1;
        datastore::dbconn.servertype = 0;
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << messages().toStdString();
        rec.ui.clear();

        for (const QString &t : tables) {
            SCOPED_TRACE(t.toStdString());
            // Only the id columns changed; the SQL Server form adds no
            // column to a MariaDB table an earlier version made whole.
            EXPECT_EQ(server.columns(init::dbNames.logbase, t), expected[t]);
            QStringList whole;
            for (const QString &c : ids[t])
                whole << restored(c);
            auto db = du::dbopen(init::dbNames.logbase);
            ASSERT_TRUE(db);
            auto rs = du::datasqlselect(db, QStringLiteral("SELECT %1 FROM %2").arg(ids[t].join(", "), t));
            QStringList rows;
            for (; rs && !rs->atEOF(); rs->MoveNext()) {
                QStringList row;
                for (int i = 1; i <= ids[t].size(); ++i)
                    row << rs->IdxField(i)->StringValue();
                rows << row.join('|');
            }
            if (rs)
                rs->Close();
            du::dbclose(db);
            QStringList want{QStringList(ids[t].size(), "kept30charactersxxxxxxxxxxxxxx").join('|')};
            if (route.server == 1)
                want << whole.join('|');
            rows.sort();
            want.sort();
            EXPECT_EQ(rows, want);
        }
    }
    // The widened column takes the whole id as the records do.
    auto db = du::dbopen(init::dbNames.logbase);
    ASSERT_TRUE(db);
    EXPECT_TRUE(du::datasqlexecute(db, QStringLiteral("INSERT INTO curlist (itemid, userid) VALUES (?, ?)"),
                                   {fullId, fullId}));
    auto rs = du::datasqlselect(db, QStringLiteral("SELECT userid FROM curlist WHERE itemid = ?"), {fullId});
    ASSERT_TRUE(rs && !rs->atEOF());
    EXPECT_EQ(rs->IdxField(1)->StringValue(), fullId);
    rs->Close();
    du::dbclose(db);
}

} // namespace
