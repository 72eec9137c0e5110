// The database start-up check and the current-loans repair, on real SQLite
// files checked with the sqlite3 tool.
#include <gtest/gtest.h>

#include "db/databaseutils.h"
#include "db/schema.h"
#include "db/startupcheck.h"
#include "state/runstate.h"
#include "ui/uiservice.h"
#include "support/testutil.h"
#include "startupfixture.h"
#include "support/cleanstate.h"
#include "test_schema_fixtures.h"

#include <QFileInfo>
#include <stdexcept>

using namespace schematest;
namespace du = databaseutils;

namespace {

// Runs the check on local files in the fixture's own folder. The tests open these files by fixed
// names such as halvxitems, so they depend on the default database names being set after the base
// set-up and before each test body.
class StartupCheck : public StartupFixture {
protected:
    void SetUp() override
    {
        StartupFixture::SetUp();
        testutil::defaultDatabaseNames();
    }
    QString file(const QString &db) const { return support.file(db + ".hdb"); }
    bool exists(const QString &db) const { return QFileInfo::exists(file(db)); }
};

TEST_F(StartupCheck, SetUpCreatesEveryLocalDatabaseWithItsTables)
{
    init::initialsetup = -1;
    EXPECT_TRUE(du::initialisedatabasesA());
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << messages().toStdString();
    EXPECT_TRUE(quitCodes.isEmpty());
    EXPECT_EQ(sqliteTables(file("halvxitems")), QStringList({"Pictures", "items"}));
    EXPECT_EQ(sqliteTables(file("halvxusers")), QStringList({"Pictures", "users"}));
    EXPECT_EQ(sqliteTables(file("halvxloc")), QStringList({"Pictures", "locations"}));
    // The constant list is copied to be sorted. The comparison is for equality, so an extra table
    // in the log database fails as surely as a missing one.
    QStringList log = logTables();
    log.sort();
    EXPECT_EQ(sqliteTables(file("halvxlog")), log);
    EXPECT_EQ(sqliteColumns(file("halvxlog"), "curlist"), expectedSchema(Dialect::Local)["curlist"]);
    EXPECT_FALSE(exists("halvxdisp"));  // the dispatch database is not the check's
}

TEST_F(StartupCheck, ADatabaseThatCannotBeCreatedEndsTheProgramWithAFailureCode)
{
    init::initialsetup = -1;
    // SQLite creates a missing file but not a missing folder, so the very first database already
    // fails to open.
    datastore::dbconn.datalocation = support.file("no-such-folder");
    EXPECT_FALSE(du::initialisedatabasesA());
    // The full list is compared: nothing about users, locations or log may follow, which shows
    // that the check stops at the first database it cannot make.
    EXPECT_EQ(rec.ui.messages(),
              QStringList({"Database halvxitems not created", "Could not create items database table"}));
    ASSERT_EQ(quitCodes.size(), 1);
    EXPECT_NE(quitCodes[0], 0);
}

TEST_F(StartupCheck, SetUpOnAnUnreachableServerEndsTheProgramWithAFailureCode)
{
    // Halvex Server cannot be reached: nothing is created for it.
    init::initialsetup = -1;
    datastore::dbconn.server = 3;
    datastore::dbconn.host = "127.0.0.1";
    EXPECT_FALSE(du::initialisedatabasesA());
    // The client may add a message of its own before it.
    ASSERT_FALSE(rec.ui.messages().isEmpty());
    EXPECT_EQ(rec.ui.lastMessage(), "Could not create items database table");
    // The check must give up after items; going on to the next database would add this message and
    // perhaps a second quit code.
    EXPECT_FALSE(rec.ui.messages().contains("Could not create users database table"));
    ASSERT_EQ(quitCodes.size(), 1);
    EXPECT_NE(quitCodes[0], 0);
}

TEST_F(StartupCheck, AnOrdinaryStartWithoutControlTouchesNothing)
{
    // A table of one column is far short of the expected 37, so any widening would show in the
    // column count below.
    testutil::sqlite3(file("halvxitems"), "CREATE TABLE items (itemfield0 varchar(50) NOT NULL PRIMARY KEY)");
    EXPECT_TRUE(du::initialisedatabasesA());
    EXPECT_EQ(sqliteTables(file("halvxitems")), QStringList({"items"}));
    EXPECT_EQ(sqliteColumns(file("halvxitems"), "items").size(), 1);
    // Missing local databases are neither created nor reported on an ordinary start, whereas the
    // MariaDB tests expect a message for a missing one.
    for (const char *db : {"halvxusers", "halvxloc", "halvxlog"})
        EXPECT_FALSE(exists(db)) << db;
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << messages().toStdString();
    EXPECT_TRUE(quitCodes.isEmpty());
}

TEST_F(StartupCheck, ControlAtStartWidensExistingDatabasesCreatesNoneAndRepairsLoans)
{
    // Older tables: items and users up to column 25, curlist up to units.
    testutil::sqlite3(file("halvxitems"), oldTableSql(Dialect::Local, "items", 26) +
                                              ";INSERT INTO items (itemfield0, itemfield7) VALUES ('A1', 'IN')");
    testutil::sqlite3(file("halvxusers"), oldTableSql(Dialect::Local, "users", 26) +
                                              ";INSERT INTO users (userfield0, userfield2, userfield3) "
                                              "VALUES ('U1', 'Smith', 'Jo')");
    // Neither row has a duesecs or usernamef column yet, so the values read back at the end must
    // come from the widening and the repair. B2 has no item record at all, which does not count as
    // returned: only A1, with itemfield7 'IN', loses its loan.
    testutil::sqlite3(file("halvxlog"), oldTableSql(Dialect::Local, "curlist", 9) +
                                            ";INSERT INTO curlist (itemid, userid, seconds, time) VALUES "
                                            "('A1', 'U1', '2011-03-14', '10:22'), ('B2', 'U1', '2011-03-14', '10:22')");
    controlDown = true;
    EXPECT_TRUE(du::initialisedatabasesA());
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << messages().toStdString();
    const auto expected = expectedSchema(Dialect::Local);
    EXPECT_EQ(sqliteColumns(file("halvxitems"), "items"), expected["items"]);
    EXPECT_EQ(sqliteColumns(file("halvxusers"), "users"), expected["users"]);
    EXPECT_EQ(sqliteTables(file("halvxusers")), QStringList({"Pictures", "users"}));
    // Control widens what exists: the locations file was never made and stays absent, while the
    // log file, which held only curlist, gets all its tables.
    EXPECT_FALSE(exists("halvxloc"));
    QStringList log = logTables();
    log.sort();
    EXPECT_EQ(sqliteTables(file("halvxlog")), log);
    // The loan of the item that is back in is gone; the other one has its names.
    EXPECT_EQ(testutil::sqlite3(file("halvxlog"), "SELECT itemid||'|'||usernamef||'|'||username||'|'||duesecs "
                                                  "FROM curlist"),
              "B2|Jo|Smith|3382942920");
}

TEST_F(StartupCheck, TheRepairDropsReturnedLoansAndRefreshesNames)
{
    init::initialsetup = -1;
    ASSERT_TRUE(du::initialisedatabasesA());
    testutil::sqlite3(file("halvxitems"), "INSERT INTO items (itemfield0, itemfield7) VALUES "
                                          "('A1', 'IN'), ('B2', 'OUT'), ('C3', 'OUT')");
    // The doubled quote stores O'Brien, a name that would break an update statement if it were
    // pasted in without escaping.
    testutil::sqlite3(file("halvxusers"), "INSERT INTO users (userfield0, userfield2, userfield3) VALUES "
                                          "('U1', 'O''Brien', 'Pat'), ('U2', 'Lee', 'Sam')");
    // Five loans cover the cases: both loans of the returned A1 go, whoever the user is; B2 and C3
    // take the names now in U1's record; and U9, who has no record, keeps the names already in the
    // loan.
    const QString loans = "INSERT INTO curlist (itemid, userid, username, usernamef) VALUES "
                          "('A1', 'U1', 'x', 'x'), ('A1', 'U2', 'x', 'x'), ('B2', 'U1', 'old', 'old'), "
                          "('C3', 'U1', 'old', 'old'), ('C3', 'U9', 'Gone', 'Person')";
    testutil::sqlite3(file("halvxlog"), loans);

    du::fixcurlist();
    EXPECT_EQ(testutil::sqlite3(file("halvxlog"),
                                "SELECT itemid||'|'||userid||'|'||username||'|'||usernamef FROM curlist ORDER BY rowid"),
              "B2|U1|O'Brien|Pat\nC3|U1|O'Brien|Pat\nC3|U9|Gone|Person");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << messages().toStdString();

    // Without an items table the query of returned items gives nothing: the
    // repair stops before it changes anything.
    testutil::sqlite3(file("halvxitems"), "DROP TABLE items");
    testutil::sqlite3(file("halvxlog"), "DELETE FROM curlist;" + loans);
    du::fixcurlist();
    // The two loans marked 'x' are those of A1, whose users both have records. Deleting returned
    // loans would remove them and refreshing names would overwrite the 'x', so a count of 2 shows
    // that neither step ran.
    EXPECT_EQ(testutil::sqlite3(file("halvxlog"), "SELECT count(*) FROM curlist WHERE username = 'x'"), "2");
}

TEST_F(StartupCheck, AFailureDuringTheCheckEndsTheProgramWithAFailureCode)
{
    // Throws at the moment the check asks for the Control key, standing in for any failure inside
    // it. The exception must not leave initialisedatabasesA(): it has to become a false result,
    // one message and one non-zero quit code.
    struct BrokenKeyboard : du::CommandKey {
        bool down() override { throw std::runtime_error("keyboard"); }
    } broken;
    // Declared after broken and so destroyed before it, which keeps the installed object alive for
    // as long as the installation lasts.
    const wiring::Installing<du::CommandKey> reading(du::commandkey(), &broken);
    EXPECT_FALSE(du::initialisedatabasesA());
    EXPECT_EQ(rec.ui.messages(),
              QStringList({"Unable to connect to databases, quitting Halvex, please check settings and try again"}));
    ASSERT_EQ(quitCodes.size(), 1);
    EXPECT_NE(quitCodes[0], 0);
}

} // namespace
