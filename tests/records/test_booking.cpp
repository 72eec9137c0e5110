// The booking transaction and its front ends on real SQLite files: the rows
// a book-out and a book-in write, the refusals that write nothing, one
// booking as one unit of work, loans lowered and closed, hand-overs, book
// all in and quote lines.
#include "records/booking_fixture.h"
#include "state/clock.h"
#include "support/testclock.h"
#include "records/locmove.h"
#include "records/reserve.h"

#include <QFile>
#include <cstdio>
#include <functional>
#include <stdexcept>

using namespace bookingtest;

namespace {

class Booking : public Databases {
protected:
    void SetUp() override { setUpDatabases(0, false); }
    QString logFile() const { return support.file(init::dbNames.logbase + ".hdb"); }
    QString itemsFile() const { return support.file(init::dbNames.itemsbase + ".hdb"); }
};

TEST_F(Booking, FirstBookOutAndBookInWriteTheHistoryTheLoanAndTheItemFields)
{
    ASSERT_NO_FATAL_FAILURE(firstBookOut("", "0.50"));
    EXPECT_EQ(outcome.transaction, "T7");

    const QString seconds = datastore::bookingforms::secondstext(kNow);
    EXPECT_EQ(testutil::sqlite3(logFile(), "SELECT date, time, seconds, itemid, userid, username, status, dispnum, "
                                           "units, price, discount, tax, serial, week, usernamef FROM log"),
              "2026-03-10|15:00|" + seconds + "|I1|U1|Ann|OUT|T7|1|2.50||0.50||11|Lee, Dept   Room");
    EXPECT_EQ(testutil::sqlite3(logFile(), "SELECT date, time, seconds, itemid, userid, username, status, units, "
                                           "dispnum, serial, usernamef FROM curlist"),
              "2026-03-10|15:00|2026-03-17|I1|U1|Ann|OUT|1|T7||Lee, Dept   Room");
    const QString dueSeconds = datastore::bookingforms::secondstext(QDateTime(QDate(2026, 3, 17), QTime(0, 0)));
    EXPECT_EQ(testutil::sqlite3(itemsFile(), "SELECT itemfield7, itemfield9, itemfield10, itemfield11, itemfield12, "
                                             "itemfield13, itemfield14, itemfield17, itemfield18, itemfield29, "
                                             "itemfield30 FROM items"),
              "OUT|2026-03-17|2026-03-10|15:00|U1|2026-03-10|15:00|" + dueSeconds + "|" + seconds + "|0|");

    // Back in the next day: the loan closes and the item is in store again.
    testutil::setClock([] { return kNow.addDays(1); });
    page("U1", "I1");
    ASSERT_TRUE(bookin());
    const QString inSeconds = datastore::bookingforms::secondstext(kNow.addDays(1));
    EXPECT_EQ(testutil::sqlite3(logFile(), "SELECT date, status, units, price, discount, tax FROM log "
                                           "ORDER BY seconds"),
              "2026-03-10|OUT|1|2.50||0.50\n2026-03-11|IN|1|-0|-0|-0");
    EXPECT_EQ(count(init::dbNames.logbase, "curlist"), 0);
    EXPECT_EQ(testutil::sqlite3(itemsFile(), "SELECT itemfield7, itemfield9, itemfield12, itemfield17, itemfield29 "
                                             "FROM items"),
              "IN|2026-03-11||" + inSeconds + "|1");
}

// Each refusal shows its message, answers False and writes nothing.
TEST_F(Booking, RefusalsLeaveEveryRowAsItWas)
{
    addUser("U1");
    addUser("U2", "Bob", "Day");
    addItem("FREE", "IN", "1");
    addItem("HELD", "OUT", "0", "U2");
    addItem("INNOW", "IN", "1");
    addLoan("HELD", "U2", 1);
    addReservation("FREE", "U2");
    addReservation("FREE", "U1");  // further down the list: the first row decides

    struct Case {
        const char *name;
        std::function<bool()> run;
        QString message;
    };
    const std::vector<Case> cases{
        {"reserved by another user",
         [&] {
             page("U1", "FREE");
             return bookout();
         },
         "This Item is reserved by another User, Unable to book out"},
        {"user at the limit",
         [&] {
             setPref("limititems", 1);
             page("U2", "INNOW");
             const bool r = bookout();
             setPref("limititems", 0);
             return r;
         },
         "User already has items booked, cannot allocate more."},
        {"no such item",
         [&] {
             page("U1", "X");
             return bookout();
         },
         "No such item X"},
        {"no such user",
         [&] {
             req.userid = "NOBODY";
             req.itemid = "INNOW";
             return bookout();
         },
         "No such User NOBODY"},
        {"already in",
         [&] {
             page("U1", "INNOW");
             return bookin();
         },
         "Item already booked in"},
        {"not enough in stock",
         [&] {
             page("U1", "INNOW");
             req.quantityPanel = true;
             req.quantity = "3";
             const bool r = bookout();
             req.quantityPanel = false;
             req.quantity.clear();
             return r;
         },
         "You cannot book this out as there are not enough available"},
    };
    const QString before = snapshot();
    for (const Case &c : cases) {
        rec.ui.clear();
        EXPECT_FALSE(c.run()) << c.name;
        EXPECT_EQ(messages().value(0), c.message) << c.name;
        EXPECT_EQ(snapshot(), before) << c.name;
    }
}

// A statement that fails half-way through a booking takes the whole booking
// back: no history row, no loan, no item change.
TEST_F(Booking, AFailureBetweenTheStatementsLeavesNoPartialRows)
{
    addUser("U1");
    addItem("I1", "IN", "1");
    const QString before = snapshot();
    struct Case {
        const char *name;
        QString file;
        QString trigger;
    };
    const std::vector<Case> cases{
        {"loan insert refused", logFile(),
         "CREATE TRIGGER fail BEFORE INSERT ON curlist BEGIN SELECT RAISE(ABORT, 'injected'); END;"},
        {"item update refused", itemsFile(),
         "CREATE TRIGGER fail BEFORE UPDATE ON items BEGIN SELECT RAISE(ABORT, 'injected'); END;"},
    };
    for (const Case &c : cases) {
        testutil::sqlite3(c.file, c.trigger);
        rec.ui.clear();
        page("U1", "I1");
        EXPECT_FALSE(bookout()) << c.name;
        EXPECT_TRUE(messages().join("\n").contains("injected")) << c.name;
        EXPECT_EQ(snapshot(), before) << c.name;
        testutil::sqlite3(c.file, "DROP TRIGGER fail;");
    }
    // With the fault gone the same booking goes through.
    page("U1", "I1");
    EXPECT_TRUE(bookout());
    EXPECT_EQ(count(init::dbNames.logbase, "log"), 1);
    EXPECT_EQ(count(init::dbNames.logbase, "curlist"), 1);
}

namespace {

// The lines the program logs (its warnings) while a test step runs.
QStringList *g_logged = nullptr;
void keepLogged(QtMsgType, const QMessageLogContext &, const QString &text)
{
    if (g_logged)
        *g_logged << text;
}

struct ThrowingTill : datastore::PointOfSale {
    std::optional<datastore::PosLine> posline(int) override { throw std::runtime_error("the till is gone"); }
    QString poscustomer() override { return {}; }
    QString posduedate() override { return {}; }
    void posCustomerAddress(const QString &) override {}
    void setposcustomer(const QString &) override {}
    QString posproductcode() override { return {}; }
    void setposproductcode(const QString &) override {}
    void setposquantity(const QString &) override {}
    void focusposproductcode() override {}
    bool poslookupitem(int, const QString &) override { return false; }
    void booktolist() override {}
};

// A till whose line and customer read, and which is gone by the time the
// booking, inside its unit, asks it for the loan's due date.
struct TillGoneInsideTheBooking : ThrowingTill {
    std::optional<datastore::PosLine> posline(int) override
    {
        return datastore::PosLine{"I1", "1", "2.50", "0", "0"};
    }
    QString poscustomer() override { return "U1"; }
    QString posduedate() override { throw std::runtime_error("the till is gone"); }
};

} // namespace

// A book-out that cannot go on says so on screen or in the log (both where
// the page's operator waits for it), never only by answering False.
TEST_F(Booking, ABookOutThatFailsIsShownOrLogged)
{
    addUser("U1");
    addItem("I1", "IN", "1");
    const QString before = snapshot();
    ThrowingTill till;
    TillGoneInsideTheBooking goneInside;
    struct Case {
        const char *name;
        std::function<void()> arrange;
        int where;
        QStringList shown;
        QString logged;
    };
    const std::vector<Case> cases{
        {"the till throws", [&] { setPref("bookingmode", 8); req.till = &till; }, 3,
         {"dbbookout exception"}, "dbbookout: the till is gone"},
        {"no such till line", [&] { setPref("bookingmode", 8); }, 3, {},
         "dbbookout: the point-of-sale list has no line 3"},
        {"the till throws inside the booking", [&] { setPref("bookingmode", 8); req.till = &goneInside; },
         3, {"booking: the till is gone"}, "booking: the till is gone"},
        {"a batch cannot read its users", [&] { testutil::sqlite3(support.file(init::dbNames.userbase + ".hdb"), "DROP TABLE users;"); },
         -1, {}, "dbbookout: the user U1 could not be looked up: no such table: users"},
    };
    for (const Case &c : cases) {
        c.arrange();
        page("U1", "I1");
        rec.ui.clear();
        QStringList logged;
        g_logged = &logged;
        const QtMessageHandler previous = qInstallMessageHandler(keepLogged);
        const bool booked = bookout(c.where);
        qInstallMessageHandler(previous);
        g_logged = nullptr;
        EXPECT_FALSE(booked) << c.name;
        EXPECT_EQ(messages(), c.shown) << c.name;
        EXPECT_TRUE(logged.contains(c.logged)) << c.name << ": " << logged.join('\n').toStdString();
        EXPECT_EQ(snapshot(), before) << c.name;
        setPref("bookingmode", 0);
        req.till = nullptr;
    }
}

// A return lowers the loan or closes it; more units than the loan holds are
// refused, loan and shelf as they were (they once closed the loan and went
// on the shelf, which then counted units no one had lent).
TEST_F(Booking, ReturnsLowerTheLoanOrCloseItButTakeBackNoMoreThanLent)
{
    addUser("U1");
    req.quantityPanel = true;
    struct Case {
        int held;
        QString returned;
        QString refusal;  // empty: booked
        QString loanAfter;
        QString stockAfter;
    };
    const QString onlyTwo = "This " + init::data2title + " has only 2 of this " + init::data1title + " booked out";
    // Part of a unit is no quantity: it once took back the whole part.
    const QString notWhole = "The quantity must be a whole number of at least 1";
    const std::vector<Case> cases{{3, "1", "", "2", "1"},
                                  {3, "3", "", "<none>", "3"},
                                  {2, "5", onlyTwo, "2", "0"},
                                  {4, "-2", "", "2", "2"},
                                  {4, "-2.7", notWhole, "4", "0"},
                                  {4, "0", notWhole, "4", "0"}};
    int n = 0;
    for (const Case &c : cases) {
        const QString item = QStringLiteral("M%1").arg(++n);
        addItem(item, "OUT", "0", "U1");
        addLoan(item, "U1", c.held);
        page("U1", item);
        req.quantity = c.returned;
        rec.ui.clear();
        EXPECT_EQ(bookin(), c.refusal.isEmpty()) << item.toStdString();
        EXPECT_EQ(messages(), c.refusal.isEmpty() ? QStringList{} : QStringList{c.refusal}) << item.toStdString();
        EXPECT_EQ(value(init::dbNames.logbase, "SELECT units FROM curlist WHERE itemid = ?", {item}), c.loanAfter)
            << item.toStdString();
        EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield29 FROM items WHERE itemfield0 = ?", {item}),
                  c.stockAfter)
            << item.toStdString();
    }
}

// The engine answers with an outcome and asks only the questions object it
// is given: a policy that says No refuses the extension without a question
// on screen; the confirmation is handed back as text.
TEST_F(Booking, TheOutcomeCarriesWhatThePageShowsAndThePolicyAnswers)
{
    addUser("U1");
    addItem("I1", "IN", "1");
    setPref("confirmbooking", true);
    page("U1", "I1");
    datastore::AnswerEvery no(false);
    const datastore::BookingOutcome first = datastore::bookout(req, no);
    EXPECT_TRUE(first.done);
    EXPECT_TRUE(first.messages.isEmpty()) << first.messages.join("\n").toStdString();
    EXPECT_EQ(first.notices, QStringList{"Booking I1 OUT to Ms\bAnn\bLee, Dept   Room"});
    EXPECT_EQ(first.written, (QStringList{"log", "curlist", "items"}));

    const QString before = snapshot();
    const datastore::BookingOutcome again = datastore::bookout(req, no);
    EXPECT_FALSE(again.done);
    EXPECT_TRUE(again.messages.isEmpty());
    EXPECT_TRUE(again.notices.isEmpty());
    EXPECT_EQ(again.focus, datastore::BookingOutcome::Focus::Item);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(rec.ui.questions().isEmpty());
    EXPECT_TRUE(rec.ui.messages().isEmpty());

    // Asked through the operator, the same booking extends the loan.
    EXPECT_TRUE(bookout());
    EXPECT_EQ(rec.ui.questions().size(), 1);
    EXPECT_EQ(outcome.notices, QStringList{"Booking I1 OUT to Ms\bAnn\bLee, Dept   Room"});
}

// Reservations and location moves take the same request and hand back an
// outcome, without a main window: the queue's question goes to the
// caller's policy, a refusal names its field, a move carries the copied
// location name.
TEST_F(Booking, ReservationsAndMovesTakeARequestAndHandBackAnOutcome)
{
    using Focus = datastore::BookingOutcome::Focus;
    addUser("U1");
    addUser("U2", "Bob", "Day");
    addItem("I1", "IN", "1");
    ASSERT_TRUE(exec(init::dbNames.locbase, "INSERT INTO locations (locfield0, locfield1, locfield2) VALUES ('L3', 'Store', '3')"));
    datastore::AnswerEvery no(false);
    setPref("loanperiod", "14");

    page("U1", "I1");
    datastore::BookingOutcome o = datastore::reserve(req, "2026-03-20", no);
    EXPECT_TRUE(o.done);
    EXPECT_TRUE(o.resetPage);
    EXPECT_EQ(o.written, QStringList{"reservelist"});
    // Another user waits behind U1: the policy says No, nothing is added.
    page("U2", "I1");
    o = datastore::reserve(req, "2026-03-21", no);
    EXPECT_TRUE(o.done);
    EXPECT_TRUE(o.written.isEmpty());
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT userid, seconds FROM reservelist"), QStringList{"U1|2026-03-20"});

    struct Refusal {
        QString user, item, message;
        Focus focus;
    };
    for (const Refusal &c : {Refusal{"NOBODY", "I1", "No such User", Focus::User},
                             Refusal{"U1", "X", "No such item", Focus::Item}}) {
        page(c.user, c.item);
        o = datastore::cancelreservation(req);
        EXPECT_FALSE(o.done) << c.message.toStdString();
        EXPECT_EQ(o.messages, QStringList{c.message});
        EXPECT_EQ(o.focus, c.focus) << c.message.toStdString();
        EXPECT_FALSE(o.resetPage);
    }
    page("U1", "I1");
    EXPECT_TRUE(datastore::cancelreservation(req).done);
    EXPECT_EQ(count(init::dbNames.logbase, "reservelist"), 0);

    setPref("copyloc", true);
    page("L3", "I1");
    o = datastore::changelocation(req);
    EXPECT_TRUE(o.done);
    EXPECT_EQ(o.locationName, std::optional<QString>("Store,3"));
    EXPECT_EQ(o.written, (QStringList{"items", "loclist"}));
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield35, itemfield2 FROM items"), "L3|Store,3");
    page("L9", "I1");
    o = datastore::changelocation(req);
    EXPECT_FALSE(o.done);
    EXPECT_EQ(o.messages, QStringList{"No such Location"});
    EXPECT_TRUE(rec.ui.messages().isEmpty());
    EXPECT_TRUE(rec.ui.questions().isEmpty());
}

TEST_F(Booking, AReturnWritesItsAmountsWithOneMinusSign)
{
    addUser("U1");
    addItem("I1", "OUT", "0", "U1");
    const std::vector<std::pair<QString, QString>> cases{{"2.50", "-2.50"}, {"-2.50", "-2.50"}, {"", "-0.00"}};
    for (const auto &[price, written] : cases) {
        ASSERT_TRUE(datastore::bookinout("IN", "I1", "U1", "", "", "", "T1", "", "0", 1, 0, "", price, price, price,
                                         "U1"));
        EXPECT_EQ(value(init::dbNames.logbase, "SELECT price, discount, tax FROM log ORDER BY rowid DESC"),
                  written + "|" + written + "|" + written);
    }
}

TEST_F(Booking, TheBookingUsersOwnReservationGoesWithTheBookOut)
{
    addUser("U1");
    addItem("I1", "IN", "1");
    addReservation("I1", "u1");  // ids compare without regard to case
    addReservation("I1", "U1");
    addReservation("I1", "U2");
    page("U1", "I1");
    ASSERT_TRUE(bookout());
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT userid FROM reservelist"), QStringList{"U2"});
}

// An item out to another user is first booked in from its holder; when the
// book-out that follows is refused, that book-in is undone as well.
TEST_F(Booking, AHandOverIsOneUnitWithTheBookOutThatFollows)
{
    addUser("U1");
    addUser("U2", "Bob", "Day");
    addItem("I1", "OUT", "0", "U2");
    addLoan("I1", "U2", 1);

    const QString before = snapshot();
    page("U1", "I1");
    req.extendUnasked = true;  // no question: the answer is Yes
    req.quantityPanel = true;
    req.quantity = "2";
    EXPECT_FALSE(bookout());
    EXPECT_EQ(messages(), QStringList{"You cannot book this out as there are not enough available"});
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(req.userid, "U1");

    req.quantity = "1";
    ASSERT_TRUE(bookout());
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT userid, status, units FROM log ORDER BY rowid"),
              (QStringList{"U2|IN|1", "U1|OUT|1"}));
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT userid, units FROM curlist"), QStringList{"U1|1"});
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield7, itemfield12, itemfield29 FROM items"), "OUT|U1|0");

    // A stock item with none on the shelf, its last holder holding three:
    // the holder hands over the one unit the new user takes and keeps two.
    addItem("S1", "OUT", "0", "U2");
    addLoan("S1", "U2", 3);
    exec(init::dbNames.logbase, "DELETE FROM log");
    page("U1", "S1");
    req.extendUnasked = true;
    req.quantityPanel = true;
    req.quantity = "1";
    ASSERT_TRUE(bookout());
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT userid, status, units FROM log ORDER BY rowid"),
              (QStringList{"U2|IN|1", "U1|OUT|1"}));
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT userid, units FROM curlist WHERE itemid = 'S1' ORDER BY userid"),
              (QStringList{"U1|1", "U2|2"}));
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield29 FROM items WHERE itemfield0 = 'S1'"), "0");
}

TEST_F(Booking, BookAllInBooksEveryLoanWithItsUnits)
{
    addUser("U1");
    addItem("A", "OUT", "0", "U1");
    addItem("B", "OUT", "0", "U1");
    addItem("C", "OUT", "0", "U1");
    addLoan("A", "U1", 1);
    addLoan("B", "U1", 4);
    addLoan("C", "U1", 2);
    page("U1", "");
    EXPECT_TRUE(bookallin("U1"));
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, units, dispnum FROM log ORDER BY rowid"),
              (QStringList{"A|1|T7", "B|4|T7", "C|2|T7"}));
    EXPECT_EQ(count(init::dbNames.logbase, "curlist"), 0);
    EXPECT_EQ(req.itemid, "");
    EXPECT_EQ(req.quantity, "++++|");

    rec.ui.clear();
    EXPECT_FALSE(bookallin("U1"));
    EXPECT_EQ(messages(), QStringList{"No items allocated to this user"});
}

TEST_F(Booking, AQuoteLineWritesOnlyItsQuoteRow)
{
    addUser("U1");
    addItem("I1", "IN", "3");
    const QString before = snapshot();
    datastore::BookingFlags quote;
    quote.quote = true;
    EXPECT_TRUE(datastore::bookinout("OUT", "I1", "U1", "Ms\bAnn\bLee", "", "", "Q1", "", "3", 2, 0, "", "9.99",
                                     "0", "1.00", "", nullptr, quote));
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, userid, status, dispnum, units, price, tax FROM quotes"),
              QStringList{"I1|U1|OUT|Q1|2|9.99|1.00"});
    QStringList after = snapshot().split('\n');
    after[3] = "0";  // the quote row itself
    EXPECT_EQ(after.join('\n'), before);
}

TEST_F(Booking, ExtendingALoanAddsItsUnitsAndMovesItsDates)
{
    addUser("U1");
    addItem("I1", "IN", "5");
    page("U1", "I1");
    req.dueback = "2026-03-12";
    ASSERT_TRUE(bookout());
    testutil::setClock([] { return kNow.addDays(1); });
    req.dueback = "2026-03-20";
    ASSERT_TRUE(bookout());
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT date, seconds, units FROM curlist"), QStringList{"2026-03-11|2026-03-20|2"});
    EXPECT_EQ(count(init::dbNames.logbase, "log"), 2);
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield29 FROM items"), "3");
}

// The holder of a single item books it out again to move its due date (the
// question answered Yes, or the extend-all command, which asks nothing): the
// loan keeps its one unit and the item its stock, only the dates move.
// (The booking page's extend all does the same through the page's fields:
// tests/mainwindow/test_bookingpages.cpp.)
TEST_F(Booking, TheHolderExtendingASingleItemMovesItsDatesAndKeepsTheLoan)
{
    addUser("U1");
    struct Case {
        const char *name;
        std::function<bool()> extend;
        int questions;
    };
    const std::vector<Case> cases{
        {"question answered Yes",
         [&] {
             page("U1", "I1");
             req.dueback = "2026-03-31";
             return bookout();
         },
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testutil::sqlite3(logFile(), "DELETE FROM log; DELETE FROM curlist;");
        testutil::sqlite3(itemsFile(), "DELETE FROM items;");
        addItem("I1", "IN", "1");
        testutil::setClock([] { return kNow; });
        page("U1", "I1");
        req.dueback = "2026-03-17";
        ASSERT_TRUE(bookout());

        testutil::setClock([] { return kNow.addDays(5); });
        rec.ui.clear();
        EXPECT_TRUE(c.extend());
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
        EXPECT_EQ(rec.ui.questions().size(), c.questions);
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT date, seconds, units FROM curlist"),
                  QStringList{"2026-03-15|2026-03-31|1"});
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT date, status, units FROM log ORDER BY seconds"),
                  (QStringList{"2026-03-10|OUT|1", "2026-03-15|OUT|0"}));
        EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield7, itemfield9, itemfield12, itemfield29 FROM items"),
                  "OUT|2026-03-31|U1|0");
    }
}

// Bookings keep their local connection between them; a database file
// restored or replaced in between (a new file at the same path) is the one
// the next booking writes, not the file it replaced.
TEST_F(Booking, ABookingAfterADatabaseFileWasReplacedWritesTheNewFile)
{
    addUser("U1");
    for (const QString &base : {init::dbNames.logbase, init::dbNames.itemsbase}) {
        SCOPED_TRACE(base.toStdString());
        const QString file = support.file(base + ".hdb");
        testutil::sqlite3(logFile(), "DELETE FROM log; DELETE FROM curlist;");
        testutil::sqlite3(itemsFile(), "DELETE FROM items;");
        addItem("I1", "IN", "1");
        page("U1", "I1");
        ASSERT_TRUE(bookout());

        // The copy taken now comes back in place of the file, as a restore does.
        const QString copy = file + ".copy";
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(file, copy));
        ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(file).constData()), 0);

        testutil::setClock([] { return kNow.addDays(1); });
        page("U1", "I1");
        ASSERT_TRUE(bookin());
        testutil::setClock([] { return kNow; });
        EXPECT_EQ(testutil::sqlite3(logFile(), "SELECT status FROM log ORDER BY seconds"), "OUT\nIN");
        EXPECT_EQ(testutil::sqlite3(logFile(), "SELECT count(*) FROM curlist"), "0");
        EXPECT_EQ(testutil::sqlite3(itemsFile(), "SELECT itemfield7, itemfield29 FROM items"), "IN|1");
    }
}

} // namespace

namespace {

// Answers every question Yes, after running what another station does
// while the operator reads the question.
class MeanwhileUi : public ui::RecordingUi {
public:
    std::function<void(int asked)> meanwhile;
    ui::Answer question(const QString &text, const QString &title, bool withCancel, QWidget *parent) override
    {
        const ui::Answer a = RecordingUi::question(text, title, withCancel, parent);
        if (meanwhile)
            meanwhile(questions().size());
        return a;
    }
};

// A stock item lent to several users: a return lowers only the returning
// user's own loan. A single item returned by someone else still ends its
// holder's loan.
TEST_F(Booking, AStockItemsReturnLowersOnlyTheReturningUsersLoan)
{
    addUser("U1");
    addUser("U2", "Bob", "Day");
    addItem("K1", "IN", "6");
    req.quantityPanel = true;
    for (const char *u : {"U1", "U2"}) {
        page(u, "K1");
        req.quantity = "1";
        ASSERT_TRUE(bookout());
    }
    page("U1", "K1");
    req.quantity = "1";
    ASSERT_TRUE(bookin());
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT userid, units FROM curlist"), QStringList{"U2|1"});
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield29 FROM items"), "5");

    addItem("I1", "OUT", "0", "U2");
    addLoan("I1", "U2", 1);
    req.quantityPanel = false;
    page("U1", "I1");
    ASSERT_TRUE(bookin());
    EXPECT_EQ(count(init::dbNames.logbase, "curlist WHERE itemid = 'I1'"), 0);
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield7, itemfield12, itemfield29 FROM items WHERE itemfield0 = "
                                     "'I1'"),
              "IN||1");
}

// The operator answers about the item as it was read; when another station
// changed it before the booking's unit locked it, the booking decides on
// the new state and asks again where the question still arises.
TEST_F(Booking, AQuestionIsAskedAgainWhenTheItemChangedMeanwhile)
{
    struct Case {
        const char *name;
        bool bookOut;                                // else a book-in by U1
        std::function<void()> meanwhile;            // run after the first question
        int questions;
        QStringList history;                         // userid|status|units in order
        QStringList loans;
        QString item;                                // status|holder|stock
    };
    auto returned = [this] {
        exec(init::dbNames.logbase, "DELETE FROM curlist");
        exec(init::dbNames.itemsbase, "UPDATE items SET itemfield7 = 'IN', itemfield12 = '', itemfield29 = '1'");
    };
    auto handedToU3 = [this] {
        exec(init::dbNames.logbase, "UPDATE curlist SET userid = 'U3'");
        exec(init::dbNames.itemsbase, "UPDATE items SET itemfield12 = 'U3'");
    };
    const std::vector<Case> cases{
        {"came back meanwhile: booked out without a hand-over", true, returned, 1, {"U1|OUT|1"}, {"U1|1"},
         "OUT|U1|0"},
        {"passed to U3 meanwhile: asked again, handed over from U3", true, handedToU3, 2, {"U3|IN|1", "U1|OUT|1"},
         {"U1|1"}, "OUT|U1|0"},
        {"came back meanwhile: the book-in is refused", false, returned, 1, {}, {}, "IN||1"},
        {"passed to U3 meanwhile: asked again, booked in from U3", false, handedToU3, 2, {"U1|IN|1"}, {},
         "IN||1"},
    };
    for (const Case &c : cases) {
        exec(init::dbNames.logbase, "DELETE FROM log");
        exec(init::dbNames.logbase, "DELETE FROM curlist");
        exec(init::dbNames.itemsbase, "DELETE FROM items");
        addUser("U1");
        addUser("U2", "Bob", "Day");
        addUser("U3", "Cy", "Fox");
        addItem("I1", "OUT", "0", "U2");
        addLoan("I1", "U2", 1);
        MeanwhileUi ui;
        ui.meanwhile = [&](int asked) {
            if (asked == 1)
                c.meanwhile();
        };
        ui::install(&ui);
        page("U1", "I1");
        const bool ok = c.bookOut ? bookout() : bookin();
        ui::install(&rec.ui);
        exec(init::dbNames.userbase, "DELETE FROM users");
        EXPECT_EQ(ok, !c.history.isEmpty()) << c.name;
        EXPECT_EQ(ui.questions().size(), c.questions) << c.name;
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT userid, status, units FROM log ORDER BY rowid"), c.history) << c.name;
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT userid, units FROM curlist"), c.loans) << c.name;
        EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield7, itemfield12, itemfield29 FROM items"), c.item) << c.name;
    }
}

} // namespace
