// Item status and the web share's book-in and book-out requests, handed to
// the real booking transaction on SQLite files. (Extend all and reset item,
// the booking page's commands: tests/mainwindow/test_bookingpages.cpp.)
#include "lookupfixture.h"

#include "startpages/webbooking.h"
#include "uicommon/LimitedField.h"

namespace {

// Checks item status and the web share's book-in and book-out calls, which report through a return
// value and a result text instead of message boxes. SetUp seeds one item each in the states IN,
// NEW, OUT and blank, with an open loan for the OUT one. The tests then compare the three places a
// booking touches: the open loans, the log and the item's row. A refusal must leave the log
// without a new row, and a success must leave the result text alone.
class WebBooking : public LookupTest {
protected:
    void SetUp() override
    {
        LookupTest::SetUp();
        // The prefix and body together give the number W0042 that the book-in test expects in its
        // log row.
        init::prefsdictionary.setValue("dispnumpre", "W");
        init::prefsdictionary.setValue("dispnumbody", "0042");
        addUser("U1", {{2, "Ann"}, {3, "Smith"}});
        addUser("U2", {{2, "Bob"}, {3, "Jones"}});
        addItem("IN1", {{7, "IN"}, {29, "1"}});
        addItem("NEW1", {{7, "NEW"}});
        // The item's row and the loan inserted below must agree that U2 holds OUT2, with no stock
        // left; the extend and book-in tests start from that state.
        addItem("OUT2", {{7, "OUT"}, {12, "U2"}, {29, "0"}});
        addItem("BLANK");
        exec(init::dbNames.logbase,
             "insert into curlist (date, time, seconds, itemid, userid, username, status, units, dispnum) values "
             "(?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {"2026-03-01", "09:00", "2026-03-10", "OUT2", "U2", "Bob", "OUT", 1, "T1"});
    }
    // Gives "user|units" for the item's open loan and an empty string when there is none. The id
    // is pasted into the SQL, so pass only ids without quotes.
    QString loans(const QString &item)
    {
        return sql(init::dbNames.logbase, "select userid, units from curlist where itemid = '" + item + "' order by userid");
    }
    // SetUp writes no log rows, so the count is exactly the number of bookings the test itself has
    // made.
    QString logRows() { return sql(init::dbNames.logbase, "select count(*) from log"); }
};

TEST_F(WebBooking, ItemStatus)
{
    EXPECT_EQ(startpages::GetItemStatus("OUT2"), "OUT");
    EXPECT_EQ(startpages::GetItemStatus("BLANK"), "");
    // A blank status and an unknown item both give an empty text, so callers can't tell them apart
    // by this call.
    EXPECT_EQ(startpages::GetItemStatus("NOPE"), "");
}

TEST_F(WebBooking, RequestsThatAreRefusedWriteNothingAndShowNothing)
{
    // The user id is refused when it holds only blanks, and a NEW item counts as booked in
    // already, just like one marked IN.
    struct Case {
        bool in;
        const char *user, *item, *result;
    } cases[] = {
        {true, "", "OUT2", "User ID field must be filled in"},
        {true, "  ", "OUT2", "User ID field must be filled in"},
        {false, "", "IN1", "User ID field must be filled in"},
        {true, "NOPE", "OUT2", "No such user"},
        {false, "U1", "NOPE", "No such item"},
        {true, "U1", "IN1", "Item already booked in"},
        {true, "U1", "NEW1", "Item already booked in"},
        {false, "U1", "OUT2", "This item is already booked out"},
    };
    for (const Case &c : cases) {
        // The starting text proves that each refusal sets its own reason and that none is left
        // over from the case before.
        QString result = "untouched";
        const bool ok = c.in ? startpages::webdbbookin(c.user, c.item, QString(), result)
                             : startpages::webdbbookout(c.user, c.item, "2026-03-20", result);
        EXPECT_FALSE(ok) << c.user << " " << c.item;
        EXPECT_EQ(result, QString::fromUtf8(c.result)) << c.user << " " << c.item;
    }
    // Checked once after the loop, so a row written by any of the refused requests would show.
    EXPECT_EQ(logRows(), "0");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

TEST_F(WebBooking, AnAlreadyOutItemIsRefusedUnlessExtendIsAsked)
{
    QString result;
    EXPECT_FALSE(startpages::webdbbookout("U2", "OUT2", "2026-03-20", result));
    EXPECT_EQ(result, "This item is already booked out");
    result = "untouched";
    // The last argument asks for the extension; left out, as in the call above, the same request
    // is refused.
    EXPECT_TRUE(startpages::webdbbookout("U2", "OUT2", "2026-03-20", result, true));
    EXPECT_EQ(result, "untouched");
    // The single row belongs to the extension, as the refused attempt logs nothing.
    EXPECT_EQ(logRows(), "1");
    // The holder's extension: the loan keeps its unit, the item its stock.
    EXPECT_EQ(loans("OUT2"), "U2|1");
    // Only the due day moves, from 2026-03-10 on the loan to 2026-03-20 on the item. Stock stays 0
    // because no second unit goes out.
    EXPECT_EQ(sql(init::dbNames.itemsbase, "select itemfield7, itemfield9, itemfield29 from items where itemfield0 = 'OUT2'"),
              "OUT|2026-03-20|0");
}

TEST_F(WebBooking, BookOutBooksOneUnitAndBookInClosesTheHoldersLoan)
{
    QString result = "untouched";
    ASSERT_TRUE(startpages::webdbbookout("U1", "IN1", "2026-03-20", result)) << result.toStdString();
    EXPECT_EQ(result, "untouched");
    EXPECT_EQ(loans("IN1"), "U1|1");
    EXPECT_EQ(sql(init::dbNames.logbase, "select units, status from log where itemid = 'IN1'"), "1|OUT");
    EXPECT_EQ(sql(init::dbNames.itemsbase, "select itemfield7, itemfield12 from items where itemfield0 = 'IN1'"), "OUT|U1");

    // U1 brings back the item U2 holds: U2's loan ends, nobody is asked.
    ASSERT_TRUE(startpages::webdbbookin("U1", "OUT2", QString(), result)) << result.toStdString();
    EXPECT_EQ(rec.ui.questions(), QStringList());
    EXPECT_EQ(loans("OUT2"), "");
    // The log names U1, who brought the item back, although the loan that ended was U2's.
    EXPECT_EQ(sql(init::dbNames.logbase, "select userid, status, dispnum from log where itemid = 'OUT2'"), "U1|IN|W0042");
    EXPECT_EQ(sql(init::dbNames.itemsbase, "select itemfield7 from items where itemfield0 = 'OUT2'"), "IN");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_TRUE(rec.ui.questions().isEmpty());
}

TEST_F(WebBooking, AReservationOfAnotherUserRefusesWithoutABox)
{
    // IN1 is in stock and U1 exists, so the reservation for U2 is the one thing that can refuse
    // this request.
    exec(init::dbNames.logbase, "insert into reservelist (itemid, userid, username, gen) values (?, ?, ?, ?)",
         {"IN1", "U2", "Jones", "0000000000000001"});
    QString result;
    EXPECT_FALSE(startpages::webdbbookout("U1", "IN1", "2026-03-20", result));
    // The reason that a person at the booking page could be shown in a box has to reach the web
    // caller in the result text.
    EXPECT_TRUE(result.contains("is reserved by another")) << result.toStdString();
    EXPECT_TRUE(rec.ui.messages().isEmpty());
    EXPECT_EQ(logRows(), "0");
    EXPECT_EQ(loans("IN1"), "");
}

} // namespace
