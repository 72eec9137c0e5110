// The writes that store "the empty text" store '' and not NULL: read back
// with quote() by the sqlite3 client (which prints NULL and '' alike
// otherwise), and run against NOT NULL text columns on the live MariaDB
// server, where a NULL is refused outright.
#include "records/booking_fixture.h"
#include "pages/booking/bookingrun.h"
#include "startpages/extendall.h"
#include "records/locmove.h"
#include "records/numbering.h"
#include "records/reserve.h"
#include "uicommon/LimitedField.h"

using namespace bookingtest;

namespace {

class EmptyText : public Databases {
protected:
    QString quoted(const QString &base, const QString &sql)
    {
        return testutil::sqlite3(support.file(base + QStringLiteral(".hdb")), sql).trimmed();
    }
    // The writes under test, each leaving its empty text behind.
    void numberingRow()
    {
        setPref("serialdigits", "4");
        setPref("itemserialstart", "7");
        setPref("itemprefix", "");
        setPref("itemsuffix", QString());
        datastore::nextIds.item.body.clear();
        datastore::getserialnumber("item");
    }
    void reservation()
    {
        addUser("U1");
        addItem("I1", "OUT", "0");
        w().userid()->setText("U1");
        w().itemid()->setText("I1");
        EXPECT_TRUE(mainwin::dbreserve("2026-03-20"));
    }
};

TEST_F(EmptyText, EveryEmptyTextIsStoredAsTheEmptyText)
{
    setUpDatabases(0);
    numberingRow();
    reservation();

    // A move to no location, with the name copied into the item.
    setPref("copyloc", true);
    exec(init::dbNames.itemsbase, "UPDATE items SET itemfield35 = 'L1', itemfield2 = 'Shelf' WHERE itemfield0 = 'I1'");
    w().userid()->setText("");
    w().itemid()->setText("I1");
    EXPECT_TRUE(mainwin::dbchangelocation());

    // The reset of an item's loans.
    addLoan("I1", "U1", 1);
    exec(init::dbNames.itemsbase, "UPDATE items SET itemfield12 = 'U1', itemfield9 = '2026-03-01', itemfield30 = 'M'");
    w().Itemfield(0)->setText("I1");
    startpages::dbresetitemlog();
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();

    // A book-out and book-in: the item's holder goes back to the empty text,
    // and the texts the booking leaves empty in its history rows are empty.
    addItem("I2");
    page("U1", "I2");
    ASSERT_TRUE(mainwin::dbbookout(0, ""));
    page("U1", "I2");
    ASSERT_TRUE(mainwin::dbbookin(0, ""));

    const struct {
        QString base;
        const char *sql;
        const char *stored;
    } cases[] = {
        {init::dbNames.itemsbase,
         "select itemfield1, quote(itemfield36), quote(itemfield4) from items where itemfield0 = '*****'",
         "4|''|''"},
        {init::dbNames.logbase, "select quote(rextras) from reservelist", "''"},
        {init::dbNames.itemsbase, "select quote(itemfield35), quote(itemfield2) from items where itemfield0 = 'I1'",
         "''|''"},
        {init::dbNames.logbase, "select quote(locid), quote(username) from loclist", "''|''"},
        {init::dbNames.itemsbase,
         "select quote(itemfield12), quote(itemfield9), quote(itemfield30) from items where itemfield0 = 'I1'",
         "''|''|''"},
        {init::dbNames.itemsbase, "select quote(itemfield12) from items where itemfield0 = 'I2'", "''"},
        {init::dbNames.logbase,
         "select count(*) from log where itemid = 'I2' and (serial is null or dispnum is null or username is null)",
         "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(quoted(c.base, QString::fromLatin1(c.sql)), QString::fromLatin1(c.stored)) << c.sql;

    // An equal-to find for the empty text finds them.
    EXPECT_EQ(value(init::dbNames.logbase, "select count(*) from reservelist where rextras = ''"), "1");
}

// The server form of the schema where these text columns are NOT NULL.
TEST_F(EmptyText, TheNumberingRowAndAReservationOnNotNullColumns)
{
    setUpDatabases(1);
    if (IsSkipped())
        return;
    bool ok = true;
    mysql(QStringLiteral("ALTER TABLE `%1`.items MODIFY itemfield36 text NOT NULL DEFAULT '', MODIFY itemfield4 "
                         "varchar(50) NOT NULL DEFAULT ''; ALTER TABLE `%2`.reservelist MODIFY rextras text NOT NULL "
                         "DEFAULT ''")
              .arg(init::dbNames.itemsbase, init::dbNames.logbase),
          &ok);
    ASSERT_TRUE(ok);
    numberingRow();
    reservation();
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield1, itemfield2, itemfield36, itemfield4 FROM items "
                                     "WHERE itemfield0 = '*****'"),
              "4|7||");
    EXPECT_EQ(value(init::dbNames.logbase, "SELECT userid, rextras FROM reservelist WHERE rextras = ''"), "U1|");
}

} // namespace
