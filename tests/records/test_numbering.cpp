// The numbering row "*****" and the next automatic id, the numbering
// settings written back, the counter moved on, and the duplicate-id test, on
// real SQLite files.
#include "records/booking_fixture.h"
#include "records/count.h"
#include "records/numbering.h"
#include "records/save.h"

using namespace bookingtest;

namespace {

class Numbering : public Databases {
protected:
    void SetUp() override
    {
        setUpDatabases(0);
        datastore::nextitembody.clear();
        datastore::nextuserbody.clear();
        datastore::nextlocbody.clear();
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
        return value(init::itemsbase, "SELECT itemfield1, itemfield2, itemfield3, itemfield4 FROM items "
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
        numberingRow(init::itemsbase, "items", "item", c.row);
        EXPECT_EQ(datastore::getserialnumber("Item"), c.id) << c.row.join(',').toStdString();
        EXPECT_EQ(datastore::nextitembody, c.running);
        EXPECT_EQ(pref("itemserialstart"), c.running);
        EXPECT_EQ(pref("serialdigits"), c.row[0]);
        // Asking again gives the same id; the row is never written here.
        EXPECT_EQ(datastore::getserialnumber("item"), c.id);
        EXPECT_EQ(itemRow(), c.row.join('|'));
    }
    EXPECT_EQ(datastore::getserialnumber("dispnum"), "");
}

TEST_F(Numbering, UsersCountFromMemoryAndAMissingRowIsMadeFromThePreferences)
{
    numberingRow(init::userbase, "users", "user", {"6", "000100", "U-", ""});
    datastore::nextuserbody = "57";
    EXPECT_EQ(datastore::getserialnumber("user"), "U-000057");
    EXPECT_EQ(pref("userserialstart"), "000057");
    EXPECT_EQ(value(init::userbase, "SELECT userfield2 FROM users WHERE userfield0 = '*****'"), "000100");

    // Locations have no row yet: the first call makes it.
    setPref("serialdigits", "5");
    setPref("locserialstart", "9");
    setPref("locprefix", "L");
    setPref("locsuffix", "");
    datastore::nextlocbody = "9";
    EXPECT_EQ(datastore::getserialnumber("loc"), "L00009");
    EXPECT_EQ(value(init::locbase, "SELECT locfield1, locfield2, locfield3 FROM locations"), "5|9|L");
    EXPECT_EQ(datastore::getserialnumber("loc"), "L00009");
    EXPECT_EQ(count(init::locbase, "locations"), 1);
}

TEST_F(Numbering, TheCounterMovesOnAndTheSettingsAreWrittenBack)
{
    numberingRow(init::itemsbase, "items", "item", {"6", "000042", "INV-", "/A"});
    datastore::serialinc("item");
    EXPECT_EQ(itemRow(), "6|000043|INV-|/A");
    EXPECT_EQ(datastore::nextitembody, "000043");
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
    datastore::setserialnum("user");  // no row yet: made
    EXPECT_EQ(count(init::userbase, "users"), 1);
}

TEST_F(Numbering, TheDuplicateTestReportsOutsideABatchAndMarksTheBatchInside)
{
    addItem("I1");
    numberingRow(init::itemsbase, "items", "item", {"6", "1", "", ""});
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

TEST_F(Numbering, CountingLeavesTheNumberingRowOutUnlessTheListIsFiltered)
{
    EXPECT_EQ(datastore::dbcount("items"), 0);
    numberingRow(init::itemsbase, "items", "item", {"6", "1", "", ""});
    parselabels::isWhere = false;
    EXPECT_EQ(datastore::dbcount("items"), 0);
    parselabels::isWhere = true;
    EXPECT_EQ(datastore::dbcount("ITEMS"), 1);
    parselabels::isWhere = false;
    addItem("I1");
    addItem("I2");
    EXPECT_EQ(datastore::dbcount("items"), 2);
    EXPECT_EQ(datastore::dbcount("log"), 0);
}

} // namespace
