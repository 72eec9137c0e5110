// Deposit accounts and the deposit window, on real SQLite files. The engine
// is driven with a request and no main window; the money box page, the
// booking page's codes and the deposit window through the real page.
#include "lookupfixture.h"

#include "records/creditdebit.h"
#include "records/deposit.h"
#include "startpages/depositpage.h"

namespace {

class Deposits : public DepositTest {
protected:
    // Through the money box page: its field pair, its front.
    void moneybox(bool deposit, const QString &user, const QString &amount)
    {
        (deposit ? w().EditField1() : w().EditField6())->setText(user);
        (deposit ? w().EditField2() : w().EditField5())->setText(amount);
        startpages::bookDeposit(deposit ? 11 : 10);
    }
    // The engine alone: a request, an outcome, no window built.
    datastore::DepositOutcome move(bool deposit, const QString &user, const QString &amount)
    {
        datastore::DepositOutcome out = datastore::dbwithdraw({.userid = user, .amount = amount, .deposit = deposit});
        EXPECT_FALSE(mainwin::exists());
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << "the engine shows no box";
        return out;
    }
    QString balance() { return sql(init::userbase, "select userfield24 from users where userfield0 = 'U1'"); }
    QString rows() { return sql(init::logbase, "select date, time, userid, printf('%.2f', units) from depositlist"); }
};

TEST_F(Deposits, BalanceFormIsHashDotZeroZero)
{
    using datastore::deposit::format;
    EXPECT_EQ(format(12.5), "12.50");
    EXPECT_EQ(format(0.5), ".50");
    EXPECT_EQ(format(0), ".00");
    EXPECT_EQ(format(-3.256), "-3.26");
}

TEST_F(Deposits, DepositThenWithdrawalsWithRefusalAndExactBalance)
{
    moneybox(true, "U1", "5");
    EXPECT_EQ(balance(), "5.00");
    EXPECT_EQ(rec.ui.lastMessage(), "This User now has 5.00 on deposit. Deposit accepted.");
    EXPECT_TRUE(w().EditField1()->text().isEmpty());
    EXPECT_TRUE(w().EditField2()->text().isEmpty());

    moneybox(false, "U1", "5.01");
    EXPECT_EQ(rec.ui.lastMessage(), "This User has only 5.00 on deposit. Withdrawal cancelled.");
    EXPECT_EQ(balance(), "5.00");
    EXPECT_EQ(w().EditField5()->text(), "5.01"); // the fields keep their texts

    moneybox(false, "U1", "5");
    EXPECT_EQ(rec.ui.lastMessage(), "This User now has .00 on deposit. Withdrawal accepted.");
    EXPECT_EQ(balance(), ".00");
    EXPECT_EQ(rows(), "2026-03-04|10:30|U1|5.00\n2026-03-04|10:30|U1|-5.00");
    // The page shows each outcome's messages, one box each, in order.
    EXPECT_EQ(rec.ui.messages(), (QStringList{"This User now has 5.00 on deposit. Deposit accepted.",
                                              "This User has only 5.00 on deposit. Withdrawal cancelled.",
                                              "This User now has .00 on deposit. Withdrawal accepted."}));
}

TEST_F(Deposits, AnAmountThatIsNotAPositiveNumberIsRefused)
{
    sql(init::userbase, "update users set userfield24 = '10.00'");
    for (const char *amount : {"abc", "0", "-5", "0.001", " "}) {
        for (const bool isDeposit : {true, false}) {
            const auto out = move(isDeposit, "U1", QString::fromLatin1(amount));
            EXPECT_FALSE(out.done) << amount;
            EXPECT_EQ(out.refusal, datastore::DepositOutcome::Refusal::BadAmount) << amount;
            EXPECT_EQ(out.messages, QStringList{"The amount must be a number greater than 0."}) << amount;
            EXPECT_TRUE(out.written.isEmpty()) << amount;
        }
    }
    EXPECT_EQ(balance(), "10.00");
    EXPECT_EQ(sql(init::logbase, "select count(*) from depositlist"), "0");
}

TEST_F(Deposits, BookingPageCodesAndUnknownUser)
{
    w().userid()->setText(QStringLiteral("U1"));
    w().itemid()->setText(QStringLiteral("2.5"));
    startpages::bookDeposit(1);
    EXPECT_EQ(balance(), "2.50");
    EXPECT_EQ(resets, 1);

    w().userid()->setText(QStringLiteral(" U1"));
    w().itemid()->setText(QStringLiteral("1"));
    startpages::bookDeposit(0);
    EXPECT_EQ(rec.ui.lastMessage(), "No such User");
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(balance(), "2.50");
}

TEST_F(Deposits, BalanceAndRecordChangeTogetherOrNotAtAll)
{
    sql(init::userbase, "update users set userfield24 = '7.00'");
    sql(init::logbase, "drop table depositlist");
    const auto out = move(true, "U1", "3");
    // The movement could not be recorded: the balance keeps its value.
    EXPECT_EQ(balance(), "7.00");
    EXPECT_FALSE(out.done);
    EXPECT_EQ(out.refusal, datastore::DepositOutcome::Refusal::NotRecorded);
    EXPECT_EQ(out.messages.last(), "The deposit of this User was not changed: the movement could not be recorded.");
}

TEST_F(Deposits, DepositWindowCreditsTheShownUserAndUpdatesTheBalanceBox)
{
    Creditdebit &win = Creditdebit::openFor(QStringLiteral("U1"));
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
    Creditdebit &w2 = Creditdebit::openFor(QStringLiteral("U1"));
    w2.EditField5()->setText(QStringLiteral("9"));
    w2.EditField5_KeyDown(QString(QChar(3)));
    EXPECT_EQ(rec.ui.lastMessage(), "This User has only 5.00 on deposit. Withdrawal cancelled.");
    EXPECT_EQ(w().EditField5()->text(), "9");
    EXPECT_EQ(w().EditField6()->text(), "U1");
}

} // namespace

namespace {

// The movement row and the balance are one unit: a balance update the
// database refuses leaves no movement row either.
TEST_F(Deposits, AFailedBalanceUpdateLeavesNoMovementRow)
{
    sql(init::userbase, "update users set userfield24 = '7.00'");
    sql(init::userbase, "create trigger fail before update of userfield24 on users "
                        "begin select raise(abort, 'balance refused'); end;");
    for (const bool isDeposit : {true, false}) {
        const auto out = move(isDeposit, "U1", "3");
        EXPECT_FALSE(out.done);
        EXPECT_EQ(balance(), "7.00");
        EXPECT_EQ(sql(init::logbase, "select count(*) from depositlist"), "0");
        EXPECT_EQ(out.messages,
                  (QStringList{"balance refused",
                               "The deposit of this User was not changed: the movement could not be recorded."}));
    }
}

} // namespace
