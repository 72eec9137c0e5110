// The item details page's lists, on real SQLite files.
#include "lookupfixture.h"

#include "startpages/itemtabs.h"
#include "records/reserve.h"
#include "uicommon/LimitedField.h"

namespace {

// U1 has an empty field 2, so its full name is joined with two spaces, "Dr  Smith", as the tests
// expect.
class ItemTabs : public LookupTest {
protected:
    void SetUp() override
    {
        LookupTest::SetUp();
        addUser("U1", {{1, "Dr"}, {2, ""}, {3, "Smith"}});
        addItem("I1", {{1, "Projector"}, {12, "U1"}});
        addItem("I2", {{1, "Lamp"}});
    }
    // A history row at a moment; dispnum grows with n so that its text order
    // differs from the time order (T10 sorts before T9).
    void historyRow(const QString &table, const QDateTime &at, int n)
    {
        // The two tables share date, time, seconds and itemid, but log adds status, units and
        // dispnum while loclist has a locid. Any table name other than "log" writes to loclist.
        if (table == QLatin1String("log"))
            exec(init::dbNames.logbase,
                 "insert into log (date, time, seconds, itemid, userid, username, status, units, dispnum) values "
                 "(?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 {datastore::bookingforms::sqldate(at.date()), datastore::bookingforms::timeofday(at.time()),
                  datastore::bookingforms::secondstext(at), "I1", "U1", "Smith", "OUT", 1, QString("T%1").arg(n)});
        else
            exec(init::dbNames.logbase,
                 "insert into loclist (date, time, seconds, itemid, locid, username) values (?, ?, ?, ?, ?, ?)",
                 {datastore::bookingforms::sqldate(at.date()), datastore::bookingforms::timeofday(at.time()),
                  datastore::bookingforms::secondstext(at), "I1", QString("L%1").arg(n), "Store,1"});
    }
};

TEST_F(ItemTabs, EmptyListsShowTheirHeadingsAndTheBlankRow)
{
    // The name shown comes from the user id in this box, not from the item asked for: I2 is stored
    // without a field 12. The text "someone" is there to be replaced.
    w().Itemfield(12)->setText("U1");
    w().superuser()->setText("someone");
    databaseentry::getitemhistory("I2", "seconds");
    kinds::Listbox *list = w().ListBox2();
    EXPECT_EQ(headings(list, 7), (QStringList{"Date", "Time", "UserID", "Name", "Status", "Units", "Ref"}));
    ASSERT_EQ(list->ListCount(), 1);
    // An empty list still holds one row, with a single space in each cell, so the row count is 1
    // and not 0.
    EXPECT_EQ(row(list, 0), QStringList(7, " "));
    EXPECT_EQ(w().superuser()->text(), "Dr  Smith");

    databaseentry::getitemusers("I2");
    EXPECT_EQ(headings(list, 7), (QStringList{"Booked", "Due", "UserID", "Name", "Quantity", "Ref", " "}));
    EXPECT_EQ(row(list, 0, 6), QStringList(6, " "));
    databaseentry::getlocationhistory("I2");
    EXPECT_EQ(headings(list, 8), (QStringList{"Date", "Time", "LocationID", "Name", " ", " ", " ", ""}));
    databaseentry::getcomponentlist("I2");
    EXPECT_EQ(headings(list, 4), (QStringList{"Date", "Time", "ItemID", "Item Name"}));
    // With the box emptied, the next list call must also clear the name left by the earlier ones.
    w().Itemfield(12)->setText("");
    // The second argument chooses what the id means: 0 lists an item's reservations in ListBox2, 1
    // lists a user's in ListBox4.
    databaseentry::getreservationlist("I2", 0);
    EXPECT_EQ(headings(list, 7), (QStringList{"Date", "Time", "UserID", "Name", " ", " ", " "}));
    EXPECT_EQ(w().superuser()->text(), "");
}

TEST_F(ItemTabs, HistoryListsTheLatest200ByTimeAndSaysRowsWereLeftOut)
{
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0));
    for (int n = 1; n <= 205; ++n)
        historyRow("log", start.addSecs(qint64(n) * 3600), n);
    databaseentry::getitemhistory("I1", "seconds");
    kinds::Listbox *list = w().ListBox2();
    // 200 history rows plus one row for the note. Newest come first, so row 0 is T205 and row 199
    // is T6; sorted by the text of dispnum, T99 would lead instead.
    ASSERT_EQ(list->ListCount(), 201);
    EXPECT_EQ(list->Cell(0, 6), "T205");
    EXPECT_EQ(list->Cell(199, 6), "T6");
    EXPECT_EQ(list->Cell(200, 3), "Only the latest 200 of 205 rows are listed");
    EXPECT_EQ(list->Cell(200, 2).trimmed(), ""); // the note opens nothing

    // Location history alike.
    for (int n = 1; n <= 3; ++n)
        historyRow("loclist", start.addDays(n), n);
    databaseentry::getlocationhistory("I1");
    ASSERT_EQ(list->ListCount(), 3);
    // Three days after 1 January is the 4th. Three rows are under the limit, so no note follows,
    // and the comma in "Store,1" must not split the cell.
    EXPECT_EQ(row(list, 0, 4), (QStringList{"2026-01-04", "08:00", "L3", "Store,1"}));
}

TEST_F(ItemTabs, ADateRangeIncludesTheWholeEndDay)
{
    // The four moments sit around the edges of the range: a minute before the first day, its
    // midnight, the afternoon of the last day, and the midnight just after it. Only the middle two
    // belong.
    historyRow("log", QDateTime(QDate(2026, 2, 9), QTime(23, 59)), 1);
    historyRow("log", QDateTime(QDate(2026, 2, 10), QTime(0, 0)), 2);
    historyRow("log", QDateTime(QDate(2026, 2, 12), QTime(17, 30)), 3);
    historyRow("log", QDateTime(QDate(2026, 2, 13), QTime(0, 0)), 4);
    w().datesearchstart()->setText("2026-02-10");
    // The spaces around the date must not spoil the range.
    w().datesearchend()->setText(" 2026-02-12 ");
    databaseentry::getitemhistory("I1", "seconds");
    kinds::Listbox *list = w().ListBox2();
    ASSERT_EQ(list->ListCount(), 2);
    EXPECT_EQ(list->Cell(0, 6), "T3");
    EXPECT_EQ(list->Cell(1, 6), "T2");

    // One field empty: no range.
    w().datesearchend()->clear();
    databaseentry::getitemhistory("I1", "seconds");
    EXPECT_EQ(list->ListCount(), 4);
}

TEST_F(ItemTabs, CurrentLoansAndReservationsByItemAndByUser)
{
    // For loans the seconds column holds the due date, which the list shows under "Due".
    exec(init::dbNames.logbase,
         "insert into curlist (date, seconds, itemid, userid, username, units, dispnum) values (?, ?, ?, ?, ?, ?, ?)",
         {"2026-03-01", "2026-03-10", "I1", "U1", "Smith", 2, "T7"});
    databaseentry::getitemusers("I1");
    EXPECT_EQ(row(w().ListBox2(), 0, 6), (QStringList{"2026-03-01", "2026-03-10", "U1", "Smith", "2", "T7"}));

    const QString res = "insert into reservelist (date, time, itemid, userid, username, gen) values (?, ?, ?, ?, ?, ?)";
    // The later reservation is inserted first, so the expected order cannot come from insertion.
    // Unlike the history, this list runs oldest first.
    exec(init::dbNames.logbase, res, {"2026-03-02", "10:00", "I2", "U1", "Smith", "0000000000000002"});
    exec(init::dbNames.logbase, res, {"2026-03-01", "10:00", "I1", "U1", "Smith", "0000000000000001"});
    databaseentry::getreservationlist("U1", 1);
    kinds::Listbox *list = w().ListBox4();
    EXPECT_EQ(headings(list, 4), (QStringList{"Date", "Time", "ItemID", "Name"}));
    ASSERT_EQ(list->ListCount(), 2);
    // The last column is the item's name, looked up from its record, and not the username stored
    // in the reservation row.
    EXPECT_EQ(row(list, 0, 4), (QStringList{"2026-03-01", "10:00", "I1", "Projector"}));
    EXPECT_EQ(row(list, 1, 4), (QStringList{"2026-03-02", "10:00", "I2", "Lamp"}));
    EXPECT_EQ(w().superuser()->text(), "Dr  Smith");
}

} // namespace
