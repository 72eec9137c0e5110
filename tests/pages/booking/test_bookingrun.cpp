// The booking page's and the money box page's side of reservations,
// location moves, deposits, extend all and reset item: the request read from the page's fields and
// the outcome shown on the page, on a headless main window over real SQLite
// files. The operations themselves are tested without a window in
// tests/records (test_reservations, test_deposits).
#include "lookupfixture.h"
#include "state/clock.h"
#include "support/testclock.h"
#include "records/booking_fixture.h"

#include "pages/booking/bookingpage.h"
#include "pages/booking/bookingrun.h"
#include "records/creditdebit.h"
#include "records/deposit.h"
#include "records/reserve.h"
#include "startpages/depositpage.h"
#include "startpages/extendall.h"
#include "startpages/webbooking.h"
#include "uicommon/LimitedField.h"

#include <QPointer>
#include <QTest>

namespace {

// The booking page's resets since the test began: each moves the
// transaction number on from the preferences' first, 1.
int pageResets() { return init::prefsdictionary.Lookup(QStringLiteral("dispnumbody"), QString()).toString().toInt() - 1; }

class ReservationPage : public LookupTest {
protected:
    void SetUp() override
    {
        LookupTest::SetUp();
        addUser(QStringLiteral("U1"), {{2, QStringLiteral("Ann")}, {3, QStringLiteral("Smith")}});
        addUser(QStringLiteral("U2"), {{2, QStringLiteral("Bob")}, {3, QStringLiteral("Jones")}});
        addItem(QStringLiteral("I1"), {{2, QStringLiteral("Shelf")}, {7, QStringLiteral("OUT")}});
        addLocation(QStringLiteral("L3"), QStringLiteral("Store"), QStringLiteral("3"));
    }
    void fields(const QString &user, const QString &item)
    {
        w().userid()->setText(user);
        w().itemid()->setText(item);
    }
};

// The page's user and item fields make the request; the question goes to
// the operator, a refusal's message is shown in a box, done resets the page.
TEST_F(ReservationPage, ReserveCancelAndMoveReadThePageAndShowTheOutcome)
{
    fields(QStringLiteral("U1"), QStringLiteral("I1"));
    ASSERT_TRUE(mainwin::dbreserve(QStringLiteral("2026-03-20")));
    EXPECT_EQ(pageResets(), 1);
    fields(QStringLiteral("U2"), QStringLiteral("I1"));
    ASSERT_TRUE(mainwin::dbreserve(QStringLiteral("2026-03-21")));
    ASSERT_EQ(rec.ui.questions().size(), 1);
    EXPECT_EQ(rec.ui.events.last().title, "Reserve?");
    EXPECT_EQ(sql(init::dbNames.logbase, "select userid, seconds from reservelist" + datastore::reservequeueorder()),
              "U1|2026-03-20\nU2|2026-03-21");

    fields(QStringLiteral("U1"), QStringLiteral("NOPE"));
    EXPECT_FALSE(mainwin::dbcancelreserveitem());
    EXPECT_EQ(rec.ui.messages(), QStringList{"No such item"});
    EXPECT_EQ(pageResets(), 2);
    fields(QStringLiteral("U1"), QStringLiteral("I1"));
    ASSERT_TRUE(mainwin::dbcancelreserveitem());
    EXPECT_EQ(sql(init::dbNames.logbase, "select userid from reservelist"), "U2");
    EXPECT_EQ(pageResets(), 3);

    // A move takes the location id from the user field; the copied name
    // goes into field 2 of the item page showing the item.
    init::prefsdictionary.setValue("copyloc", true);
    w().Itemfield(0)->setText(QStringLiteral("I1"));
    fields(QStringLiteral("L3"), QStringLiteral("I1"));
    ASSERT_TRUE(mainwin::dbchangelocation());
    EXPECT_EQ(w().Itemfield(2)->text(), "Store,3");
    EXPECT_EQ(sql(init::dbNames.itemsbase, "select itemfield35, itemfield2 from items"), "L3|Store,3");
    EXPECT_EQ(pageResets(), 4);
}

class DepositPages : public DepositTest {
protected:
    // Through the money box page: its field pair, its front.
    void moneybox(bool deposit, const QString &user, const QString &amount)
    {
        (deposit ? w().EditField1() : w().EditField6())->setText(user);
        (deposit ? w().EditField2() : w().EditField5())->setText(amount);
        startpages::bookDeposit(deposit ? 11 : 10);
    }
    QString balance() { return sql(init::dbNames.userbase, "select userfield24 from users where userfield0 = 'U1'"); }
};

// The page shows each outcome's messages, one box each, in order; an
// accepted movement empties the pair, a refused one keeps its texts.
TEST_F(DepositPages, TheMoneyBoxPairIsEmptiedWhenAcceptedAndKeptWhenRefused)
{
    moneybox(true, "U1", "5");
    EXPECT_EQ(balance(), "5.00");
    EXPECT_TRUE(w().EditField1()->text().isEmpty());
    EXPECT_TRUE(w().EditField2()->text().isEmpty());

    moneybox(false, "U1", "5.01");
    EXPECT_EQ(balance(), "5.00");
    EXPECT_EQ(w().EditField5()->text(), "5.01");
    EXPECT_EQ(w().EditField6()->text(), "U1");
    EXPECT_EQ(rec.ui.messages(), (QStringList{"This User now has 5.00 on deposit. Deposit accepted.",
                                              "This User has only 5.00 on deposit. Withdrawal cancelled."}));
}

// The booking page's deposit actions, typed: the user, the amount in the
// item field, Return. A booked pair clears the page.
TEST_F(DepositPages, BookingPageCodesAndUnknownUser)
{
    mainwin::installBookingPage(w());
    w().TabPanel1()->setValue(1);
    w().Toplabel()->setText(QStringLiteral("Add Deposit"));
    w().userid()->setText(QStringLiteral("U1"));
    w().itemid()->setText(QStringLiteral("2.5"));
    QTest::keyClick(w().itemid(), Qt::Key_Return);
    EXPECT_EQ(balance(), "2.50");
    EXPECT_EQ(pageResets(), 1);
    EXPECT_EQ(w().itemid()->text(), "");

    w().Toplabel()->setText(QStringLiteral("Withdraw Deposit"));
    w().userid()->setText(QStringLiteral(" U1"));
    w().itemid()->setText(QStringLiteral("1"));
    QTest::keyClick(w().itemid(), Qt::Key_Return);
    EXPECT_EQ(rec.ui.lastMessage(), "No such User");
    EXPECT_EQ(pageResets(), 1);
    EXPECT_EQ(balance(), "2.50");
}

TEST_F(DepositPages, DepositWindowCreditsTheShownUserAndUpdatesTheBalanceBox)
{
    // The user page shows U1, whose balance box opens the window.
    w().Userfield(0)->setText(QStringLiteral("U1"));
    Creditdebit &win = Creditdebit::openFor(QStringLiteral("U1"), startpages::moneyBox());
    QPointer<Creditdebit> guard(&win);
    EXPECT_EQ(win.windowTitle(), "Credit or Debit");
    EXPECT_EQ(win.EditField1()->text(), "U1");
    EXPECT_EQ(win.EditField6()->text(), "U1");
    EXPECT_TRUE(win.EditField1_KeyDown(QStringLiteral("=")));  // never typed
    EXPECT_FALSE(win.EditField2_KeyDown(QStringLiteral("=")));

    win.EditField2()->setText(QStringLiteral("  "));
    EXPECT_TRUE(win.EditField2_KeyDown(QString(QChar(13))));
    EXPECT_EQ(rec.ui.lastMessage(), "Amount field must be filled in");
    ASSERT_TRUE(guard);

    win.EditField2()->setText(QStringLiteral("5"));
    EXPECT_TRUE(win.EditField2_KeyDown(QString(QChar(9))));
    EXPECT_EQ(rec.ui.lastMessage(), "This User now has 5.00 on deposit. Deposit accepted.");
    EXPECT_EQ(w().Userfield(24)->text(), "5.00");
    EXPECT_EQ(balance(), "5.00");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(guard); // closed after the hand-over

    // A withdrawal larger than the balance: refused, the window closes, the
    // money-box page keeps the copied texts.
    Creditdebit &w2 = Creditdebit::openFor(QStringLiteral("U1"), startpages::moneyBox());
    w2.EditField5()->setText(QStringLiteral("9"));
    w2.EditField5_KeyDown(QString(QChar(3)));
    EXPECT_EQ(rec.ui.lastMessage(), "This User has only 5.00 on deposit. Withdrawal cancelled.");
    EXPECT_EQ(w().EditField5()->text(), "9");
    EXPECT_EQ(w().EditField6()->text(), "U1");
}

// The booking page's extend all and reset item: commands of the page that
// read its fields.
class BookingPageCommands : public LookupTest {
protected:
    void SetUp() override
    {
        LookupTest::SetUp();
        init::prefsdictionary.setValue("dispnumpre", "W");
        init::prefsdictionary.setValue("dispnumbody", "0042");
        addUser("U1", {{2, "Ann"}, {3, "Smith"}});
        addUser("U2", {{2, "Bob"}, {3, "Jones"}});
        addItem("IN1", {{7, "IN"}, {29, "1"}});
        addItem("OUT2", {{7, "OUT"}, {12, "U2"}, {29, "0"}});
        exec(init::dbNames.logbase,
             "insert into curlist (date, time, seconds, itemid, userid, username, status, units, dispnum) values "
             "(?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {"2026-03-01", "09:00", "2026-03-10", "OUT2", "U2", "Bob", "OUT", 1, "T1"});
    }
    QString loans(const QString &item)
    {
        return sql(init::dbNames.logbase, "select userid, units from curlist where itemid = '" + item + "' order by userid");
    }
    QString logRows() { return sql(init::dbNames.logbase, "select count(*) from log"); }
};

TEST_F(BookingPageCommands, ResetItemClearsEveryLoanAfterYes)
{
    exec(init::dbNames.logbase, "insert into curlist (itemid, userid, units) values (?, ?, ?)", {"OUT2", "U1", 1});
    w().Itemfield(0)->setText("OUT2");
    rec.ui.answers.push_back(ui::Answer::No);
    startpages::dbresetitemlog();
    EXPECT_EQ(loans("OUT2"), "U1|1\nU2|1");

    startpages::dbresetitemlog();
    EXPECT_EQ(rec.ui.questions().last(), "Do you want to reset the current units of this to 1.");
    EXPECT_EQ(loans("OUT2"), "");
    EXPECT_EQ(sql(init::dbNames.itemsbase, "select itemfield29, itemfield7, itemfield12, itemfield9, itemfield30 from items "
                                   "where itemfield0 = 'OUT2'"),
              "1|IN|||");

    w().Itemfield(0)->setText("IN1");
    startpages::dbresetitemlog();
    EXPECT_EQ(rec.ui.lastMessage(), "No users allocated to this item");
    EXPECT_EQ(sql(init::dbNames.itemsbase, "select itemfield29 from items where itemfield0 = 'IN1'"), "1");
}

TEST_F(BookingPageCommands, ExtendAllWithoutLoans)
{
    w().userid()->setText("U1");
    EXPECT_FALSE(mainwin::dbextendall("U1"));
    EXPECT_EQ(rec.ui.lastMessage(), "No items allocated to this user");
}

TEST_F(BookingPageCommands, ExtendAllBooksEachLoanOutAgainFromTheBookingPage)
{
    // A stock item of which the user holds one of three.
    addItem("M1", {{7, "IN"}, {29, "3"}});
    QString result;
    ASSERT_TRUE(startpages::webdbbookout("U1", "M1", "2026-03-05", result)) << result.toStdString();
    exec(init::dbNames.logbase, "insert into curlist (itemid, userid, units) values (?, ?, ?)", {"", "U1", 1});
    rec.ui.clear();
    now = now.addDays(1);
    w().userid()->setText("U1");
    const int before = logRows().toInt();
    EXPECT_TRUE(mainwin::dbextendall("U1")) << rec.ui.messages().join("\n").toStdString();
    // One book-out for the loan; the row without an item id is skipped.
    EXPECT_EQ(logRows().toInt(), before + 1);
    EXPECT_TRUE(w().itemid()->text().isEmpty());
    EXPECT_TRUE(rec.ui.questions().isEmpty()) << rec.ui.questions().join("\n").toStdString();
}

// The holder extends a single item from the booking page: the page's
// fields make the booking; the same rows as the booking engine's own
// extension (tests/records/test_booking.cpp).
class ExtendAllPage : public bookingtest::Databases {
protected:
    void SetUp() override { setUpDatabases(0, false); }
    QString logFile() const { return support.file(init::dbNames.logbase + ".hdb"); }
};

TEST_F(ExtendAllPage, TheHolderExtendingASingleItemMovesItsDatesAndKeepsTheLoan)
{
    addUser("U1");
    addItem("I1", "IN", "1");
    page("U1", "I1");
    req.dueback = "2026-03-17";
    ASSERT_TRUE(bookout());

    testutil::setClock([] { return bookingtest::kNow.addDays(5); });
    rec.ui.clear();
    w().userid()->setText("U1");
    w().dueback()->setText("2026-03-31");
    EXPECT_TRUE(mainwin::dbextendall("U1"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(rec.ui.questions().size(), 0);
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT date, seconds, units FROM curlist"), QStringList{"2026-03-15|2026-03-31|1"});
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT date, status, units FROM log ORDER BY seconds"),
              (QStringList{"2026-03-10|OUT|1", "2026-03-15|OUT|0"}));
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield7, itemfield9, itemfield12, itemfield29 FROM items"),
              "OUT|2026-03-31|U1|0");
}

} // namespace
