// Deposit accounts on real SQLite files. The engine is driven with a
// request and no main window; the money box page, the booking page's codes
// and the deposit window are tested with the main window
// (tests/mainwindow/test_depositpages.cpp).
#include "lookupfixture.h"

#include "booking_fixture.h"
#include "records/deposit.h"

#include <QProcess>

namespace {

class Deposits : public DepositTest {
protected:
    // The engine alone: a request, an outcome, no window built.
    datastore::DepositOutcome move(bool deposit, const QString &user, const QString &amount)
    {
        datastore::DepositOutcome out = datastore::dbwithdraw({.userid = user, .amount = amount, .deposit = deposit});
        EXPECT_FALSE(mainwin::exists());
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << "the engine shows no box";
        return out;
    }
    QString balance() { return sql(init::dbNames.userbase, "select userfield24 from users where userfield0 = 'U1'"); }
    QString rows() { return sql(init::dbNames.logbase, "select date, time, userid, printf('%.2f', units) from depositlist"); }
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
    struct Step {
        bool deposit;
        const char *amount;
        bool done;
        const char *message, *balance;
    } steps[] = {
        {true, "5", true, "This User now has 5.00 on deposit. Deposit accepted.", "5.00"},
        {false, "5.01", false, "This User has only 5.00 on deposit. Withdrawal cancelled.", "5.00"},
        {false, "5", true, "This User now has .00 on deposit. Withdrawal accepted.", ".00"},
    };
    for (const Step &s : steps) {
        const auto out = move(s.deposit, "U1", QString::fromLatin1(s.amount));
        EXPECT_EQ(out.done, s.done) << s.amount;
        EXPECT_EQ(out.messages, QStringList{s.message}) << s.amount;
        EXPECT_EQ(balance(), s.balance) << s.amount;
        if (s.done) {
            EXPECT_EQ(out.balance, s.balance);
            EXPECT_EQ(out.written, (QStringList{"depositlist", "users"}));
        } else {
            EXPECT_EQ(out.refusal, datastore::DepositOutcome::Refusal::TooLittle);
            EXPECT_TRUE(out.written.isEmpty());
        }
    }
    EXPECT_EQ(rows(), "2026-03-04|10:30|U1|5.00\n2026-03-04|10:30|U1|-5.00");
}

TEST_F(Deposits, AnAmountThatIsNotAPositiveNumberIsRefused)
{
    sql(init::dbNames.userbase, "update users set userfield24 = '10.00'");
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
    EXPECT_EQ(sql(init::dbNames.logbase, "select count(*) from depositlist"), "0");
}

TEST_F(Deposits, AnUnknownUserIsRefused)
{
    const auto out = move(true, " U1", "1");
    EXPECT_FALSE(out.done);
    EXPECT_EQ(out.refusal, datastore::DepositOutcome::Refusal::NoUser);
    EXPECT_EQ(out.messages, QStringList{"No such User"});
    EXPECT_EQ(balance(), "");
}

TEST_F(Deposits, BalanceAndRecordChangeTogetherOrNotAtAll)
{
    sql(init::dbNames.userbase, "update users set userfield24 = '7.00'");
    sql(init::dbNames.logbase, "drop table depositlist");
    const auto out = move(true, "U1", "3");
    // The movement could not be recorded: the balance keeps its value.
    EXPECT_EQ(balance(), "7.00");
    EXPECT_FALSE(out.done);
    EXPECT_EQ(out.refusal, datastore::DepositOutcome::Refusal::NotRecorded);
    EXPECT_EQ(out.messages.last(), "The deposit of this User was not changed: the movement could not be recorded.");
}

} // namespace

namespace {

// The movement row and the balance are one unit: a balance update the
// database refuses leaves no movement row either.
TEST_F(Deposits, AFailedBalanceUpdateLeavesNoMovementRow)
{
    sql(init::dbNames.userbase, "update users set userfield24 = '7.00'");
    sql(init::dbNames.userbase, "create trigger fail before update of userfield24 on users "
                        "begin select raise(abort, 'balance refused'); end;");
    for (const bool isDeposit : {true, false}) {
        const auto out = move(isDeposit, "U1", "3");
        EXPECT_FALSE(out.done);
        EXPECT_EQ(balance(), "7.00");
        EXPECT_EQ(sql(init::dbNames.logbase, "select count(*) from depositlist"), "0");
        EXPECT_EQ(out.messages,
                  (QStringList{"balance refused",
                               "The deposit of this User was not changed: the movement could not be recorded."}));
    }
}

// On a server behind ODBC another station's withdrawal holds the account's
// row until it commits: a withdrawal here waits for it and starts from the
// balance it left, rather than from the one before it, which would give
// back the money the other station paid out.
class DepositsThroughOdbc : public bookingtest::Databases {
protected:
    void SetUp() override
    {
        setUpDatabases(2, false);
        if (!IsSkipped() && !HasFatalFailure())
            ASSERT_TRUE(exec(init::dbNames.logbase, "CREATE TABLE depositlist (date varchar(10), time varchar(10), "
                                                    "userid varchar(30), units double)"));
    }
};

TEST_F(DepositsThroughOdbc, AWithdrawalWaitsForAnotherStationsAndStartsFromWhatItLeft)
{
    addUser(QStringLiteral("U1"));
    ASSERT_TRUE(exec(init::dbNames.userbase, "UPDATE users SET userfield24 = '10.00' WHERE userfield0 = 'U1'"));
    // The other station: its withdrawal of 6.00 written, not yet committed.
    QProcess other;
    const testutil::MariaDbClient client = testutil::MariaDbClient::fromEnv();
    other.start(QStringLiteral("mariadb"),
                client.arguments(QStringLiteral("BEGIN; UPDATE users SET userfield24 = '4.00' WHERE userfield0 = 'U1'; "
                                                "SELECT 'held'; SELECT SLEEP(2); COMMIT;"),
                                 {QStringLiteral("--unbuffered"), odbcBase}));
    ASSERT_TRUE(other.waitForStarted());
    QByteArray said;
    while (!said.contains("held") && other.waitForReadyRead(10000))
        said += other.readAllStandardOutput();
    ASSERT_TRUE(said.contains("held")) << other.readAllStandardError().toStdString();

    const datastore::DepositOutcome out =
        datastore::dbwithdraw({.userid = QStringLiteral("U1"), .amount = QStringLiteral("5"), .deposit = false});
    ASSERT_TRUE(other.waitForFinished(10000));
    EXPECT_EQ(other.exitCode(), 0);
    EXPECT_FALSE(out.done);
    EXPECT_EQ(out.messages, QStringList{"This User has only 4.00 on deposit. Withdrawal cancelled."});
    EXPECT_EQ(value(init::dbNames.userbase, "SELECT userfield24 FROM users WHERE userfield0 = 'U1'"), "4.00");
    EXPECT_EQ(value(init::dbNames.logbase, "SELECT count(*) FROM depositlist"), "0");
}

} // namespace

