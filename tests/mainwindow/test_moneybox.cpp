// The money box's fields typed into as a user would (keys through the
// window's wiring), booking into real SQLite files.
#include "lookupfixture.h"
#include "records/booking_fixture.h"

#include <QTest>

#include "app/partlinks.h"
#include "mainwindow/services.h"
#include "startpages/depositpage.h"

namespace {

class MoneyBox : public DepositTest {
protected:
    void SetUp() override
    {
        // The window is built from the pages' tables, as start-up hands
        // them to it, the money box's among them.
        app::linkPageTables();
        DepositTest::SetUp();
        startpages::installDepositPage(w());
        w().TabPanel1()->setValue(8);
        w().activateWindow();
        (void)QTest::qWaitForWindowActive(&w(), 2000);
    }
    void TearDown() override
    {
        DepositTest::TearDown();
        mainwin::removePages();
    }
    void type(QWidget *field, const QString &text, Qt::Key end = Qt::Key_Return)
    {
        field->setFocus();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, end);
    }
    QString balance() { return sql(init::dbNames.userbase, "select userfield24 from users where userfield0 = 'U1'"); }
    QString rows() { return sql(init::dbNames.logbase, "select count(*) from depositlist"); }
};

TEST_F(MoneyBox, ReturnInTheUserIdOnlyMovesOnAndTheAmountBooks)
{
    type(w().EditField1(), QStringLiteral("U=1"));
    EXPECT_EQ(w().EditField1()->text(), QStringLiteral("U1")); // "=" never goes into an id
    EXPECT_TRUE(rec.ui.messages().isEmpty());
    EXPECT_EQ(rows(), "0");
    EXPECT_EQ(QApplication::focusWidget(), w().EditField2());

    type(w().EditField2(), QStringLiteral("5.00"));
    EXPECT_EQ(rec.ui.lastMessage(), "This User now has 5.00 on deposit. Deposit accepted.");
    EXPECT_EQ(balance(), "5.00");
    EXPECT_TRUE(w().EditField1()->text().isEmpty());
    EXPECT_TRUE(w().EditField2()->text().isEmpty());

    // Withdrawal: Tab in the id moves to the amount, Tab in the amount books.
    type(w().EditField6(), QStringLiteral("U1"), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w().EditField5());
    type(w().EditField5(), QStringLiteral("2"), Qt::Key_Tab);
    EXPECT_EQ(rec.ui.lastMessage(), "This User now has 3.00 on deposit. Withdrawal accepted.");
}

TEST_F(MoneyBox, BadInputBooksNothingAndKeepsTheFields)
{
    struct Case {
        const char *id, *amount, *message;
    } cases[] = {
        {"", "", "User ID field must be filled in"},      // the id is checked first
        {"   ", "5", "User ID field must be filled in"},  // spaces only count as empty
        {"U1", "  ", "Amount field must be filled in"},
        {"U1", "abc", "The amount must be a number greater than 0."},
        {"U1", "-5", "The amount must be a number greater than 0."},
        {"U1", "1e1", "The amount must be a number greater than 0."}, // not ten
        {"U1", "=", "The amount must be a number greater than 0."}, // "=" goes into an amount
        {"NOPE", "5", "No such User"},
    };
    for (const Case &c : cases) {
        rec.ui.clear();
        w().EditField1()->setText(QString::fromLatin1(c.id));
        w().EditField2()->clear();
        type(w().EditField2(), QString::fromLatin1(c.amount));
        EXPECT_EQ(rec.ui.messages(), QStringList{QString::fromLatin1(c.message)}) << c.id << "/" << c.amount;
        EXPECT_EQ(w().EditField1()->text(), QString::fromLatin1(c.id));
        EXPECT_EQ(w().EditField2()->text(), QString::fromLatin1(c.amount));
    }
    EXPECT_EQ(rows(), "0");
    EXPECT_TRUE(balance().isEmpty() || balance() == ".00") << balance().toStdString();
}

// An amount is read as its user wrote it, with either decimal separator;
// a comma that groups thousands stays a grouping.
TEST_F(MoneyBox, AnAmountIsPaidInAsItsUserWroteIt)
{
    const struct Case {
        const char *locale, *amount, *balance;
    } cases[] = {
        {"en_US", "12,50", "12.50"}, {"en_US", "0,75", "13.25"}, {"en_US", "1,000", "1013.25"},
        {"de_DE", "2,5", "1015,75"}, {"de_DE", "1.5", "1017,25"},
    };
    for (const Case &c : cases) {
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        rec.ui.clear();
        w().EditField1()->clear();
        w().EditField2()->clear();
        type(w().EditField1(), QStringLiteral("U1"));
        type(w().EditField2(), QString::fromLatin1(c.amount));
        EXPECT_EQ(rec.ui.messages(), QStringList{"This User now has " + QString::fromLatin1(c.balance) +
                                                 " on deposit. Deposit accepted."})
            << c.locale << " " << c.amount;
        EXPECT_EQ(balance(), c.balance) << c.locale << " " << c.amount;
    }
    QLocale::setDefault(QLocale::c());
}

// A balance held in a form the money box does not write ("1e3", kept by
// hand or by an older version) is the money held: a deposit adds to it,
// though a typed amount in that form is refused.
TEST_F(MoneyBox, ABalanceHeldWithAnExponentIsAddedTo)
{
    exec(init::dbNames.userbase, "update users set userfield24 = '1e3' where userfield0 = 'U1'");
    type(w().EditField1(), QStringLiteral("U1"));
    type(w().EditField2(), QStringLiteral("5"));
    EXPECT_EQ(rec.ui.messages(), QStringList{"This User now has 1005.00 on deposit. Deposit accepted."});
    EXPECT_EQ(balance(), "1005.00");
}

// The money box on the database server, whose log columns take only their
// declared widths: a user id as long as the users' id column allows (an
// e-mail address) pays in and takes out like any other.
class MoneyBoxOnServer : public bookingtest::Databases {
protected:
    void SetUp() override
    {
        app::linkPageTables();
        mainwin::destroyInstance();
        setUpDatabases(1);
        if (HasFatalFailure())
            return;
        databaseutils::dbcreatetablesB(init::dbNames.logbase, QStringLiteral("depositlist"));
        ASSERT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
        startpages::installDepositPage(w());
        w().TabPanel1()->setValue(8);
        w().show();
        w().activateWindow();
        (void)QTest::qWaitForWindowActive(&w(), 2000);
    }
    void TearDown() override
    {
        Databases::TearDown();
        mainwin::destroyInstance();
        mainwin::removePages();
    }
    static void type(QWidget *field, const QString &text)
    {
        field->setFocus();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
};

TEST_F(MoneyBoxOnServer, AUserWithALongIdPaysInAndTakesOut)
{
    const QString id = QStringLiteral("margaret.featherstonehaugh@example.ac.uk");
    ASSERT_EQ(id.size(), 40);
    addUser(id);
    auto balance = [&] {
        return value(init::dbNames.userbase, "SELECT userfield24 FROM users WHERE userfield0 = ?", {id});
    };

    type(w().EditField1(), id);
    type(w().EditField2(), QStringLiteral("5"));
    EXPECT_EQ(rec.ui.messages(), QStringList{"This User now has 5.00 on deposit. Deposit accepted."});
    EXPECT_EQ(balance(), "5.00");
    EXPECT_TRUE(w().EditField1()->text().isEmpty());

    rec.ui.clear();
    type(w().EditField6(), id);
    type(w().EditField5(), QStringLiteral("5"));
    EXPECT_EQ(rec.ui.messages(), QStringList{"This User now has .00 on deposit. Withdrawal accepted."});
    EXPECT_EQ(balance(), ".00");
    // The movements keep the whole id, as the bookings do.
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT userid, units FROM depositlist ORDER BY units DESC"),
              (QStringList{id + "|5", id + "|-5"}));
}

} // namespace
