// A till transaction as one booking unit, on SQLite files and on the live
// MariaDB server: a sale, a refund, a quote and goods in record what their
// mode asks; the trial before the tender books nothing; a refusal of any
// line, of the customer or of the payment row leaves every table as it was.
#include "records/booking_fixture.h"

#include "pos/cycle.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QThread>

using namespace bookingtest;

namespace {

// Builds sales in memory, hands them to pos::checkSale and pos::recordSale, and judges each call
// by reading the tables back as text joined with bars. The cases share a stock of five of each
// item and one customer, and change a copy of the same valid sale, so an expected figure can be
// worked out from those. A refusal is proved by comparing the tables' text from before and after
// the call. Two further tests stand apart: one kills a separate till process in the middle of its
// unit, the other checks how the transaction number advances.
class TillSale : public DatabasesOnServers {
protected:
    bool withWindow() const override { return false; }
    void setUpOnServer() override
    {
        addUser("U1");
        addItem("I1", "IN", "5");
        addItem("I2", "IN", "5");
        addItem("I3", "IN", "5");
    }
    // The charged quantity equals the quantity, so no line here carries a multi-buy offer.
    static pos::Line line(const QString &code, const QString &quantity, const QString &price = "2.50")
    {
        pos::Line l;
        l.code = code;
        l.quantity = quantity;
        l.price = price;
        l.discount = "0.00";
        l.vat = "0.50";
        l.charged = quantity;
        return l;
    }
    // The lines come to 3 x 3.00 = 9.00 while the tender is 12.50: the cases expect the amounts
    // recorded as given, not checked against the lines. The apostrophe in the buyer must survive
    // into the payment row.
    pos::Sale sale(pos::Mode mode)
    {
        pos::Sale s;
        s.mode = mode;
        s.lines = {line("I1", "2"), line("I2", "1")};
        s.customer = "U1";
        s.due = "2026-03-17";
        s.buyer = "O'Brien";
        s.contact = "555";
        s.jobRef = "R1";
        s.jobNum = "J1";
        s.operatorName = "Sam";
        s.card = "7.50";
        s.cash = "5.00";
        s.moment = kNow;
        return s;
    }
    // The payment table enters this text only as a row count, so that part shows a row added or
    // removed, not one altered.
    QString all() { return snapshot() + "\n" + QString::number(count(init::dbNames.logbase, "transdata")); }
    QStringList payments()
    {
        // Eleven columns give twelve parts in the expected text, because the data column itself
        // holds a bar: "Due|O'Brien".
        return rows(init::dbNames.logbase, "SELECT dispnum, data1, data2, data3, data4, data, card, cash, date, time, week FROM transdata");
    }
};

TEST_P(TillSale, ASaleIsTriedThenRecordedInOneUnit)
{
    const pos::Sale s = sale(pos::Mode::Sales);
    const QString before = all();
    const pos::SaleOutcome tried = pos::checkSale(s);
    EXPECT_TRUE(tried.done) << tried.messages.join("\n").toStdString();
    EXPECT_EQ(all(), before);

    const pos::SaleOutcome done = pos::recordSale(s);
    ASSERT_TRUE(done.done) << done.messages.join("\n").toStdString();
    EXPECT_EQ(done.dispnum, "T7");
    EXPECT_EQ(payments(), QStringList{"T7|Sam|555|R1|J1|Due|O'Brien|7.50|5.00|2026-03-10|15:00|11"});
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, userid, status, dispnum, units FROM log ORDER BY itemid"),
              (QStringList{"I1|U1|OUT|T7|2", "I2|U1|OUT|T7|1"}));
    // Five of each less the units sold: 5 - 2, 5 - 1, and I3 untouched.
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield29 FROM items ORDER BY itemfield0"),
              (QStringList{"3", "4", "5"}));
}

TEST_P(TillSale, RefundQuoteAndGoodsInRecordWhatTheirModeAsks)
{
    pos::Sale refund = sale(pos::Mode::Refund);
    refund.lines = {line("I3", "1")};
    refund.card = "0.00";
    refund.cash = "12.50";
    ASSERT_TRUE(pos::recordSale(refund).done);
    // The sign shows even on a zero amount, so the comparison is of text and "-0.00" is expected.
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT card, cash FROM transdata"), QStringList{"-0.00|-12.50"});
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, status FROM log"), QStringList{"I3|IN"});

    // Only the payment row is cleared, so the next read finds the quote's alone; the refund's log
    // row and its returned unit stay and count in the figures below.
    exec(init::dbNames.logbase, "DELETE FROM transdata");
    const pos::Sale quote = sale(pos::Mode::QuickQuote);
    ASSERT_TRUE(pos::recordSale(quote).done);
    // Two empty amounts: a quote takes no money, although this sale carries 7.50 and 5.00.
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT card, cash FROM transdata"), QStringList{"|"});
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, status, units FROM quotes ORDER BY itemid"),
              (QStringList{"I1|OUT|2", "I2|OUT|1"}));
    // Still the refund's single row: the quote's lines went to the quotes table instead.
    EXPECT_EQ(count(init::dbNames.logbase, "log"), 1);

    exec(init::dbNames.logbase, "DELETE FROM transdata");
    pos::Sale goodsIn = sale(pos::Mode::GoodsIn);
    goodsIn.customer.clear();
    ASSERT_TRUE(pos::recordSale(goodsIn).done);
    EXPECT_EQ(count(init::dbNames.logbase, "transdata"), 0);
    // I1 is 5 + 2 and I2 is 5 + 1 from the goods in; I3 is 5 + 1 from the refund. The quote moved
    // no stock.
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield29 FROM items ORDER BY itemfield0"),
              (QStringList{"7", "6", "6"}));
}

// Whatever is refused, before the tender or at the record, leaves every
// table as it was and says why.
TEST_P(TillSale, RefusalsChangeNoTable)
{
    // Each case spoils one thing in a valid sale, so its message can have no other cause. The bad
    // lines come third, after two good ones, so a partial booking would show. Quotes, "%" and "_"
    // in the codes must be taken as plain characters.
    const struct {
        const char *what;
        std::function<void(pos::Sale &)> change;
        const char *message;
    } cases[] = {
        {"unknown customer", [](pos::Sale &s) { s.customer = "U9'%_"; }, "No such user U9'%_"},
        {"no customer", [](pos::Sale &s) { s.customer = ""; }, "Please enter the user first"},
        {"due date", [](pos::Sale &s) { s.due = "31/31/2026"; }, "The due date \"31/31/2026\" is not a date"},
        {"third line unknown", [](pos::Sale &s) { s.lines << line("X'1%_", "1"); }, "No such item X'1%_"},
        {"too few", [](pos::Sale &s) { s.lines << line("I3", "6"); }, "You cannot book I3 out as there are not enough available"},
        {"amount", [](pos::Sale &s) { s.cash = "12345678901"; }, "The amount is too large to be recorded"},
    };
    const QString before = all();
    for (const auto &c : cases) {
        pos::Sale s = sale(pos::Mode::Sales);
        c.change(s);
        // Both calls run, trial first, before the loop body starts, so a changed table reported in
        // the first pass may be the work of either.
        for (const pos::SaleOutcome &o : {pos::checkSale(s), pos::recordSale(s)}) {
            EXPECT_FALSE(o.done) << c.what;
            EXPECT_TRUE(o.messages.contains(c.message)) << c.what << ": " << o.messages.join("|").toStdString();
            EXPECT_EQ(all(), before) << c.what;
        }
    }
}

// The payment row refused by the database: the lines booked before it in
// the same unit go back too.
TEST_P(TillSale, AFailedPaymentRowTakesTheBookingsBack)
{
    if (GetParam() == 0) {
        ASSERT_TRUE(exec(init::dbNames.logbase, "CREATE TRIGGER refuse BEFORE INSERT ON transdata BEGIN "
                                        "SELECT RAISE(ABORT, 'no payments today'); END"));
    } else {
        bool ok = false;
        // A trigger has to live in the database of its table, so the one name fills both places.
        mysql(QStringLiteral("CREATE TRIGGER `%1`.refuse BEFORE INSERT ON `%1`.transdata FOR EACH ROW "
                             "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'no payments today'")
                  // Through ODBC one database holds every table.
                  .arg(GetParam() == 2 ? odbcBase : init::dbNames.logbase),
              &ok);
        ASSERT_TRUE(ok);
    }
    const QString before = all();
    const pos::Sale s = sale(pos::Mode::Sales);
    // The trial passes with the trigger in place: this refusal is met only when the sale is
    // recorded.
    EXPECT_TRUE(pos::checkSale(s).done);
    const pos::SaleOutcome o = pos::recordSale(s);
    EXPECT_FALSE(o.done);
    EXPECT_FALSE(o.messages.isEmpty());
    EXPECT_EQ(all(), before);
}

// A till killed (SIGKILL) after booking its three lines, while its payment
// row waits for the table, leaves nothing: the server rolls the unit back.
class TillKilled : public Databases {
protected:
    void SetUp() override { setUpDatabases(1, false); }
};

TEST_F(TillKilled, BeforeItsCommitLeavesNothing)
{
    addUser("U1");
    for (const char *i : {"I1", "I2", "I3"})
        addItem(i, "IN", "2");
    const QString before = snapshot();
    QProcess locker;
    // The lock lasts as long as this client's session, and the sleep keeps the session open well
    // beyond the 30 seconds allowed for the till's insert to appear.
    locker.start("mariadb", testutil::MariaDbClient::fromEnv().arguments(
                                QStringLiteral("LOCK TABLES `%1`.transdata WRITE; DO SLEEP(60);").arg(init::dbNames.logbase)));
    ASSERT_TRUE(locker.waitForStarted());
    // The lock is held once the client sleeps.
    (void)QTest::qWaitFor(
        [&] { return mysql("SELECT count(*) FROM information_schema.processlist WHERE info LIKE 'DO SLEEP%'") == "1"; },
        20000);

    QProcess till;
    till.start(HX_TILLCHILD, {prefix});
    ASSERT_TRUE(till.waitForStarted());
    QString waiting;
    (void)QTest::qWaitFor(
        [&] {
            // QString::arg leaves "%%" as it is, and LIKE reads it as a single "%". The pattern is
            // anchored at INSERT, so this query does not count itself.
            waiting = mysql(QStringLiteral("SELECT count(*) FROM information_schema.processlist WHERE info LIKE "
                                           "'INSERT INTO %%%1%%transdata%%'")
                                .arg(init::dbNames.logbase));
            // A till that ended early can no longer wait for the lock, so the polling stops at
            // once.
            return waiting == "1" || till.state() != QProcess::Running;
        },
        30000);
    // Both processes are ended before FAIL, which returns from the test.
    if (waiting != "1") {
        till.kill();
        till.waitForFinished(10000);
        locker.kill();
        locker.waitForFinished(10000);
        FAIL() << "the till's payment row did not wait: " << QString::fromUtf8(till.readAllStandardOutput()).toStdString()
               << QString::fromUtf8(till.readAllStandardError()).toStdString();
    }
    // Its three lines are booked inside the unit it has not committed.
    till.kill();
    // The till must be dead before the lock goes; otherwise its insert could proceed and the unit
    // be committed.
    ASSERT_TRUE(till.waitForFinished(10000));
    locker.kill();
    locker.waitForFinished(10000);
    (void)QTest::qWaitFor(
        [&] {
            // This query's own text contains the database name, so it counts itself: 1 means that
            // the sessions of the till and the locker are gone and the rollback is over.
            return mysql(QStringLiteral("SELECT count(*) FROM information_schema.processlist WHERE db = '%1' OR info "
                                        "LIKE '%%%1%%'")
                             .arg(init::dbNames.logbase)) == "1";
        },
        20000);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(count(init::dbNames.logbase, "transdata"), 0);
}

// 0 is SQLite, 1 the MariaDB server and 2 the server through ODBC; the trigger case chooses its
// SQL by these numbers.
INSTANTIATE_TEST_SUITE_P(Servers, TillSale, ::testing::Values(0, 1, 2), testutil::serverName);

// The number is the prefix and the stored body as text, so "041" shows its zero. Advancing counts
// on from its value, 41 to 42, and drops the zero; a body that is no number counts as 0 and
// becomes 1.
TEST(TillNumber, CounterAdvances)
{
    testutil::SupportFolder support;
    init::prefsdictionary.setValue("dispnumpre", "A");
    init::prefsdictionary.setValue("dispnumbody", "041");
    EXPECT_EQ(pos::transactionNumber(), "A041");
    ASSERT_TRUE(pos::advanceTransactionCounter());
    EXPECT_EQ(pos::transactionNumber(), "A42");
    init::prefsdictionary.setValue("dispnumbody", "x");
    ASSERT_TRUE(pos::advanceTransactionCounter());
    EXPECT_EQ(pos::transactionNumber(), "A1");
}

} // namespace
