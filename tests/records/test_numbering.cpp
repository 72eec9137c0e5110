// The numbering row "*****" and the next automatic id, the numbering
// settings written back, the counter moved on, and the duplicate-id test, on
// real SQLite files.
#include "records/booking_fixture.h"
#include "records/count.h"
#include "records/numbering.h"
#include "records/save.h"
#include "records/openlayout.h"

using namespace bookingtest;

namespace {

class Numbering : public Databases {
protected:
    // SQLite files, unless a group of the tests runs on each server.
    virtual int server() const { return 0; }
    void SetUp() override
    {
        setUpDatabases(server());
        datastore::nextIds.item.body.clear();
        datastore::nextIds.user.body.clear();
        datastore::nextIds.loc.body.clear();
        datastore::import = 0;
    }
    void numberingRow(const QString &base, const QString &table, const QString &stem, const QStringList &v)
    {
        exec(base, QStringLiteral("DELETE FROM %1 WHERE %2field0 = '*****'").arg(table, stem));
        QString sql = QStringLiteral("INSERT INTO %1 (%2field0, %2field1, %2field2, %2field3, %2field4%3) "
                                     "VALUES ('*****', ?, ?, ?, ?%4)")
                          .arg(table, stem, table == "items" ? ", itemfield36" : "", table == "items" ? ", ''" : "");
        ASSERT_TRUE(exec(base, sql, {v[0], v[1], v[2], v[3]}));
    }
    QString itemRow()
    {
        return value(init::dbNames.itemsbase, "SELECT itemfield1, itemfield2, itemfield3, itemfield4 FROM items "
                                      "WHERE itemfield0 = '*****'");
    }
    static QString pref(const char *key) { return init::prefsdictionary.Text(key); }
};

TEST_F(Numbering, TheItemIdIsComposedFromTheNumberingRow)
{
    struct Case {
        QStringList row;  // digits, counter, prefix, suffix
        QString id;
        QString running;
    };
    const std::vector<Case> cases{
        {{"6", "42", "INV-", "/A"}, "INV-000042/A", "000042"},
        {{"4", "1234567", "", ""}, "4567", "4567"},
        {{"0", "42", "P", "S"}, "PS", ""},
        {{"x", "42", "P", "S"}, "PS", ""},
        {{"30", "7", "", ""}, QString(21, '0') + "7", QString(21, '0') + "7"},
        {{"4", "A7", "", ""}, "00A7", "00A7"},
        {{"3", "", "", ""}, "000", "000"},
    };
    for (const Case &c : cases) {
        numberingRow(init::dbNames.itemsbase, "items", "item", c.row);
        EXPECT_EQ(datastore::getserialnumber("Item"), c.id) << c.row.join(',').toStdString();
        EXPECT_EQ(datastore::nextIds.item.body, c.running);
        EXPECT_EQ(pref("itemserialstart"), c.running);
        EXPECT_EQ(pref("serialdigits"), c.row[0]);
        // Asking again gives the same id; the row is never written here.
        EXPECT_EQ(datastore::getserialnumber("item"), c.id);
        EXPECT_EQ(itemRow(), c.row.join('|'));
    }
    EXPECT_EQ(datastore::getserialnumber("dispnum"), "");
}

TEST_F(Numbering, UsersCountFromTheSharedRowAndAMissingRowIsMadeFromThePreferences)
{
    // This computer's memory lags behind the row another station moved on.
    numberingRow(init::dbNames.userbase, "users", "user", {"6", "000100", "U-", ""});
    datastore::nextIds.user.body = "57";
    EXPECT_EQ(datastore::getserialnumber("user"), "U-000100");
    EXPECT_EQ(pref("userserialstart"), "000100");
    EXPECT_EQ(datastore::nextIds.user.body, "000100");
    EXPECT_EQ(value(init::dbNames.userbase, "SELECT userfield2 FROM users WHERE userfield0 = '*****'"), "000100");

    // Locations have no row yet: the first call makes it.
    setPref("serialdigits", "5");
    setPref("locserialstart", "9");
    setPref("locprefix", "L");
    setPref("locsuffix", "");
    datastore::nextIds.loc.body = "9";
    EXPECT_EQ(datastore::getserialnumber("loc"), "L00009");
    EXPECT_EQ(value(init::dbNames.locbase, "SELECT locfield1, locfield2, locfield3 FROM locations"), "5|9|L");
    EXPECT_EQ(datastore::getserialnumber("loc"), "L00009");
    EXPECT_EQ(count(init::dbNames.locbase, "locations"), 1);
}

TEST_F(Numbering, TheCounterMovesOnAndTheSettingsAreWrittenBack)
{
    numberingRow(init::dbNames.itemsbase, "items", "item", {"6", "000042", "INV-", "/A"});
    datastore::serialinc("item");
    EXPECT_EQ(itemRow(), "6|000043|INV-|/A");
    EXPECT_EQ(datastore::nextIds.item.body, "000043");
    // Record insertion reaches the same numbering through its step.
    EXPECT_EQ(datastore::getserialnumber("item", nullptr), "INV-000043/A");
    datastore::insertsteps()->serialinc("ITEM", nullptr);
    EXPECT_EQ(itemRow(), "6|000044|INV-|/A");

    setPref("serialdigits", "4");
    setPref("itemserialstart", "0100");
    setPref("itemprefix", "X");
    setPref("itemsuffix", "Y");
    datastore::setserialnum("item");
    EXPECT_EQ(itemRow(), "4|0100|X|Y");
    // The users' settings this test's row is made from (not those an
    // earlier test left behind).
    setPref("userserialstart", "0007");
    setPref("userprefix", "U");
    setPref("usersuffix", "");
    datastore::setserialnum("user");  // no row yet: made
    EXPECT_EQ(count(init::dbNames.userbase, "users"), 1);
}

TEST_F(Numbering, TheDuplicateTestReportsOutsideABatchAndMarksTheBatchInside)
{
    addItem("I1");
    numberingRow(init::dbNames.itemsbase, "items", "item", {"6", "1", "", ""});
    EXPECT_TRUE(datastore::recordalreadyexists("Items", "*****", 0));
    EXPECT_EQ(messages(), QStringList{"Duplicated number for item. Could not update record.  Please check serial "
                                      "number settings."});
    EXPECT_EQ(datastore::import, 0);
    rec.ui.clear();
    EXPECT_FALSE(datastore::recordalreadyexists("items", "I2", 0));
    EXPECT_TRUE(datastore::recordalreadyexists("items", "I1", 1));
    EXPECT_FALSE(datastore::recordalreadyexists("log", "I1", 0));
    datastore::import = 1;
    EXPECT_TRUE(datastore::recordalreadyexists("items", "I1", 0));
    EXPECT_TRUE(datastore::insertsteps()->recordalreadyexists("items", "I1", 0));
    EXPECT_EQ(datastore::import, 2);
    EXPECT_TRUE(messages().isEmpty());
    datastore::import = 0;
}

TEST_F(Numbering, CountingLeavesTheNumberingRowOut)
{
    EXPECT_EQ(datastore::dbcount("items"), 0);
    numberingRow(init::dbNames.itemsbase, "items", "item", {"6", "1", "", ""});
    EXPECT_EQ(datastore::dbcount("ITEMS"), 0);
    addItem("I1");
    addItem("I2");
    EXPECT_EQ(datastore::dbcount("items"), 2);
    EXPECT_EQ(datastore::dbcount("log"), 0);
}

// serialinc's cases: the row's counter plus one (whatever this computer's
// memory holds), padded, into memory, preference and row.
class SerialInc : public Numbering, public ::testing::WithParamInterface<int> {
protected:
    int server() const override { return GetParam(); }
};

TEST_P(SerialInc, MovesTheCounterOnAsEachKindCounts)
{
    struct Case {
        const char *kind;
        QStringList row; // digits, counter, prefix, suffix; empty: no row
        QString memory;  // the body in memory before
        QString after;
    };
    const std::vector<Case> cases{
        {"item", {"3", "041", "", ""}, "037", "042"},
        {"user", {"3", "041", "", ""}, "037", "042"},
        {"loc", {"3", "041", "", ""}, "037", "042"},
        {"item", {"3", "999", "", ""}, "", "000"},
        {"item", {"30", "4", "", ""}, "", QString(21, '0') + "5"},
        {"item", {"3", "ABC", "", ""}, "", "001"},
        {"user", {"3", "1", "", ""}, "ABC", "002"},
        {"loc", {"3", "ABC", "", ""}, "7", "001"},
        {"item", {"x", "5", "", ""}, "", ""},
        {"item", {"-1", "5", "", ""}, "", ""},
        {"item", {"3", "-1", "", ""}, "", "000"},
    };
    for (const Case &c : cases) {
        const bool item = QLatin1String(c.kind) == QLatin1String("item");
        const QString base = item ? init::dbNames.itemsbase : QLatin1String(c.kind) == QLatin1String("user") ? init::dbNames.userbase
                                                                                                      : init::dbNames.locbase;
        const QString table = item ? "items" : QLatin1String(c.kind) == QLatin1String("user") ? "users" : "locations";
        const QString stem = item ? "item" : QLatin1String(c.kind) == QLatin1String("user") ? "user" : "loc";
        numberingRow(base, table, stem, c.row);
        (item ? datastore::nextIds.item.body
              : QLatin1String(c.kind) == QLatin1String("user") ? datastore::nextIds.user.body : datastore::nextIds.loc.body) =
            c.memory;
        datastore::serialinc(c.kind);
        const std::string where = std::string(c.kind) + " " + c.row.join(',').toStdString() + " " + c.memory.toStdString();
        EXPECT_EQ(pref((stem + "serialstart").toLatin1().constData()), c.after) << where;
        EXPECT_EQ(item ? datastore::nextIds.item.body
                       : QLatin1String(c.kind) == QLatin1String("user") ? datastore::nextIds.user.body
                                                                         : datastore::nextIds.loc.body,
                  c.after)
            << where;
        // An empty body is stored as the database layer stores empty text:
        // NULL through the server's own client and on local files, an empty
        // text through an ODBC driver.
        EXPECT_EQ(value(base, QStringLiteral("SELECT %1field2 FROM %2 WHERE %1field0 = '*****'").arg(stem, table)),
                  c.after.isEmpty() ? (GetParam() == 2 ? QString() : QStringLiteral("NULL")) : c.after)
            << where;
    }

    // No numbering row: made from this computer's settings, a quote in the
    // prefix kept as it is.
    exec(init::dbNames.locbase, "DELETE FROM locations");
    setPref("serialdigits", "3");
    setPref("locprefix", "O'L-");
    setPref("locsuffix", "");
    datastore::nextIds.loc.body = "009";
    datastore::serialinc("loc");
    EXPECT_EQ(value(init::dbNames.locbase, "SELECT locfield1, locfield2, locfield3 FROM locations"), "3|010|O'L-");

    // Another kind changes nothing.
    const QString before = itemRow();
    datastore::serialinc("items");
    datastore::serialinc("");
    EXPECT_EQ(itemRow(), before);
}

TEST_P(SerialInc, TwoStationsOnOneDatabaseFollowTheSharedItemCounter)
{
    numberingRow(init::dbNames.itemsbase, "items", "item", {"3", "041", "", ""});
    // Each station on its own connection, one after the other.
    for (int station = 0; station < 2; ++station) {
        databaseutils::DbHandle db = databaseutils::dbopen(init::dbNames.itemsbase);
        ASSERT_TRUE(db);
        datastore::serialinc("item", db);
        EXPECT_TRUE(db->isOpen()) << "a handle passed in stays open";
        databaseutils::dbclose(db);
    }
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield2 FROM items WHERE itemfield0 = '*****'"), "043");

    // With no database at all only memory and the preference move on.
    const QString base = init::dbNames.itemsbase;
    init::dbNames.itemsbase = QStringLiteral("nosuchbase");
    datastore::dbconn.server = 0;
    QList<int> quits;
    testutil::onQuit([&quits](int code) { quits << code; });
    datastore::serialinc("item");
    testutil::onQuit(nullptr);
    init::dbNames.itemsbase = base;
    EXPECT_TRUE(quits.isEmpty()) << "a database that cannot be opened is said, and the run goes on";
    datastore::dbconn.server = GetParam();
    EXPECT_EQ(datastore::nextIds.item.body, "044");
    EXPECT_EQ(pref("itemserialstart"), "044");
}

INSTANTIATE_TEST_SUITE_P(Servers, SerialInc, ::testing::Values(0, 1, 2), testutil::serverName);

} // namespace
