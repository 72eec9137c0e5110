// Overdue fines, hire quantities and the overdue reminder run, on real
// SQLite files with a fixed clock (Tuesday 2026-03-10 15:00).
#include "records/booking_fixture.h"
#include "pages/booking/bookingrun.h"

#include "settings/settingswindow.h"
#include "support/mailserver.h"
#include "uicommon/ButtonBox.h"
#include "uitable/kinds.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QTest>
#include <QUuid>

using namespace bookingtest;

namespace {

class Fines : public Databases {
protected:
    void SetUp() override { setUpDatabases(server()); }
    virtual int server() const { return 0; }

    double fineFor(const QString &due)
    {
        exec(init::dbNames.itemsbase, "DELETE FROM items");
        addItem("F", "OUT", "0");
        exec(init::dbNames.itemsbase, "UPDATE items SET itemfield9 = ?", {due});
        du::DbHandle db = du::dbopen(init::dbNames.itemsbase);
        du::RecordSetPtr rs = du::datasqlselect(db, "SELECT * FROM items");
        const double fine = datastore::calcfineforline(rs);
        rs->Close();
        du::dbclose(db);
        return fine;
    }
    static QString daysAgo(int n) { return kNow.date().addDays(-n).toString("yyyy-MM-dd"); }
};

TEST_F(Fines, WholePeriodsSinceTheDueDateTimesTheAmount)
{
    struct Case {
        QString amount, period;
        int overdue;
        double fine;
    };
    const std::vector<Case> cases{
        {"0.50", "7", 6, 0},    {"0.50", "7", 7, 0.5},  {"0.50", "7", 13, 0.5}, {"0.50", "7", 14, 1.0},
        {"0.50", "7.9", 14, 1.0}, {"1.25", "1", 1, 1.25}, {"1.25", "1", 0, 0},    {"1.25", "1", -3, 0},
        {"0.10", "1", 3, 0.3},  {"0.50", "0", 30, 0},   {"0.50", "0.5", 30, 0},
    };
    for (const Case &c : cases) {
        setPref("fineamount", c.amount);
        setPref("fineperiod", c.period);
        EXPECT_NEAR(fineFor(daysAgo(c.overdue)), c.fine, 1e-9)
            << c.amount.toStdString() << " every " << c.period.toStdString() << ", " << c.overdue << " days";
    }
    setPref("fineperiod", "1");
    EXPECT_EQ(fineFor(""), 0);
    EXPECT_EQ(fineFor("31/12/2025"), 0);
}

TEST_F(Fines, HireQuantitiesCountStartedUnitsToTheDueDate)
{
    struct Case {
        const char *unit;
        QString due;
        int quantity;
    };
    const std::vector<Case> cases{
        {"Daily", "2026-03-13", 3},   {"Daily", "2026-03-10", 1}, {"Daily", "2026-03-01", 1},
        {"Hourly", "2026-03-11", 9},  {"hourly", "2026-03-11", 9}, {"Weekly", "2026-03-20", 2},
        {"Monthly", "2026-06-01", 3}, {"Monthly", "2026-03-31", 1}, {"Monthly", "2027-02-01", 11},
        {"Daily", "", 1},             {"Daily", "soon", 1},        {"Yearly", "2026-06-01", 1},
    };
    for (const Case &c : cases) {
        setPref("duedatequantity", c.unit);
        EXPECT_EQ(datastore::calcquantityfromdate(c.due), c.quantity) << c.unit << " " << c.due.toStdString();
    }
}

// The book-out takes its quantity from the due date when the unit asks for
// it: the item goes out for that many days, and one that is not in store is
// refused.
TEST_F(Fines, ADailyHireBooksItsDaysAndIsRefusedWhenNoneIsInStore)
{
    addUser("U1");
    addItem("I1", "IN", "0");
    addItem("I2", "IN", "1");
    setPref("duedatequantity", "Daily");
    page("U1", "I1");
    mainwin::instance().dueback()->setText("2026-03-13");
    EXPECT_FALSE(mainwin::dbbookout(0, ""));
    EXPECT_EQ(messages(), QStringList{"You cannot book this out as there are not enough available"});
    EXPECT_EQ(count(init::dbNames.logbase, "log"), 0);
    page("U1", "I2");
    mainwin::instance().dueback()->setText("2026-03-13");
    EXPECT_TRUE(mainwin::dbbookout(0, ""));
    EXPECT_EQ(value(init::dbNames.logbase, "SELECT units FROM log"), "3");
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield29 FROM items WHERE itemfield0 = 'I2'"), "0");
}

class Reminders : public Fines {
protected:
    void SetUp() override
    {
        Fines::SetUp();
        addUser("U1", "Ann", "Lee", "ann@example.org");
        addUser("U2", "Bob", "Day", "bob@example.org");
        for (const char *i : {"A", "B", "C"}) {
            addItem(i, "OUT", "0", "");
            exec(init::dbNames.itemsbase, "UPDATE items SET itemfield9 = '2026-03-01' WHERE itemfield0 = ?", {i});
        }
        addItem("D", "IN", "1");
        addLoan("A", "U1", 1, "2026-03-01", "Ann", "Lee");
        addLoan("B", "U1", 1, "2026-03-01", "Ann", "Lee");
        addLoan("D", "U1", 1, "2026-03-01", "Ann", "Lee");  // back in already: not listed
        addLoan("C", "U2", 1, "2026-03-01", "Bob", "Day");
        addLoan("C", "U2", 1, "2026-03-10", "Bob", "Day");  // due today: not overdue
        setPref("fineamount", "0.75");
        setPref("fineperiod", "7");
        setPref("emailRemDays", 3);
        setPref("emailNotifCCAddr", "");
        setPref("emailNotifMessage", "Dear <Title> <FirstName> <SurName>\r<ItemList>\rTotal <FineTotal>, "
                                     "<FineAmount> every <FineDays>");
        setPref("emailNotifSubj", "<ItemCount> items, fine <FineTotal>");
        stored = datastore::bookingforms::totalsecondsof(kNow) - 86400.0;
        setPref("emailSendDate", stored);
        datastore::remindermail().install(&mail);
    }
    double sendDate() const { return init::prefsdictionary.Double("emailSendDate"); }
    // The next run after a run today: the start of the day that many days on.
    static double dayStart(int days)
    {
        return datastore::bookingforms::totalsecondsof(QDateTime(kNow.date().addDays(days), QTime(0, 0)));
    }

    double stored = 0;
    QStringList sent;
    QStringList failFor;
    // The mail connection, recorded; a recipient in failFor is refused.
    struct Mail : datastore::ReminderMail {
        explicit Mail(Reminders &t) : test(t) {}
        datastore::mail::Delivery emailreminder(const QString &to, const QString &body,
                                                const QString &subject) override
        {
            test.sent << to + "\n" + subject + "\n" + body;
            return test.failFor.contains(to) ? datastore::mail::Delivery::Refused : datastore::mail::Delivery::Sent;
        }
        Reminders &test;
    } mail{*this};
};

TEST_F(Reminders, EachUserGetsOneReminderWithTheSumOfTheFinesAndTheDateMovesOn)
{
    datastore::checkforreminders();
    EXPECT_EQ(rec.ui.questions(), QStringList{"Do you want to send reminders for overdue items."});
    const QString due = QLocale::system().toString(QDate(2026, 3, 1), "d MMM yyyy");
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0], "bob@example.org\n1 items, fine 0.75\nDear Ms Bob Day\rName of C\t | Due Back: " + due +
                           "\rTotal 0.75, 0.75 every 7 days");
    EXPECT_EQ(sent[1], "ann@example.org\n2 items, fine 1.50\nDear Ms Ann Lee\rName of A\t | Due Back: " + due +
                           "\rName of B\t | Due Back: " + due + "\rTotal 1.50, 0.75 every 7 days");
    EXPECT_DOUBLE_EQ(sendDate(), dayStart(3));
}

// The fine amount typed into the settings window as its user writes money
// ("0,75" under a decimal comma) or with a point, and OK: every overdue
// week costs 0.75, not 0 nor 75; so does "0,75" under a decimal point.
TEST_F(Reminders, AFineAmountTypedWithADecimalCommaIsChargedAsTyped)
{
    struct Case {
        QLocale locale;
        const char *typed;
    };
    const std::vector<Case> cases{
        {QLocale(QLocale::German, QLocale::Germany), "0,75"},
        {QLocale(QLocale::German, QLocale::Germany), "0.75"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "0.75"},
        // A decimal comma where the point is the user's own: no grouping
        // reads it, so it is the money the user wrote.
        {QLocale(QLocale::English, QLocale::UnitedStates), "0,75"},
    };
    // The C locale again however the case ends.
    const struct Restore {
        ~Restore() { QLocale::setDefault(QLocale::c()); }
    } restore;
    mainwin::instance();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " " + c.typed);
        QLocale::setDefault(c.locale);
        settingsui::settings *w = settingsui::settings::showStep(0, nullptr);
        ASSERT_NE(w, nullptr);
        kinds::TextField *amount = w->mainprefs(23);
        amount->setFocus();
        amount->selectAll();
        QTest::keyClick(amount, Qt::Key_Delete);
        QTest::keyClicks(amount, QString::fromLatin1(c.typed));
        w->Box2(1)->push();  // OK
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(settingsui::settings::isOpen());
        EXPECT_EQ(init::prefsdictionary.Text("fineamount"), c.typed);
        setPref("fineperiod", "7");
        setPref("emailSendDate", stored);
        sent.clear();
        datastore::checkforreminders();
        // The fine total as the user writes numbers.
        const QString point = c.locale.decimalPoint();
        ASSERT_EQ(sent.size(), 2);
        EXPECT_TRUE(sent[0].startsWith("bob@example.org\n1 items, fine 0" + point + "75\n")) << sent[0].toStdString();
        EXPECT_TRUE(sent[1].startsWith("ann@example.org\n2 items, fine 1" + point + "50\n")) << sent[1].toStdString();
        EXPECT_TRUE(sent[1].contains("Total 1" + point + "50")) << sent[1].toStdString();
    }
}

// "Send Overdue notices every N days" typed on the e-mail page, and OK:
// the reminder run waits those days before its next reminders, not the
// interval the page does not show. A text that is no number of days is
// refused at OK, saying so; Cancel then leaves the interval as it was.
TEST_F(Reminders, TheNoticeDaysTypedInTheSettingsAreTheRunsInterval)
{
    const struct {
        const char *typed;
        int days;
        bool refused;
    } cases[] = {{"5", 5, false}, {"a week", 3, true}};
    mainwin::instance();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const QString storedNotice = init::prefsdictionary.Text("emailOverNotice");
        settingsui::settings *w = settingsui::settings::showStep(0, nullptr);
        ASSERT_NE(w, nullptr);
        kinds::TextField *every = w->mainprefs(205);
        every->setFocus();
        every->selectAll();
        QTest::keyClick(every, Qt::Key_Delete);
        QTest::keyClicks(every, QString::fromLatin1(c.typed));
        rec.ui.clear();
        w->Box2(1)->push();  // OK
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (c.refused) {
            ASSERT_TRUE(settingsui::settings::isOpen());
            ASSERT_EQ(rec.ui.messages().size(), 1);
            EXPECT_TRUE(rec.ui.messages()[0].contains("\"Send Overdue notices every\" must be a whole number of days"))
                << rec.ui.messages()[0].toStdString();
            w->Box2(0)->push();  // Cancel
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        ASSERT_FALSE(settingsui::settings::isOpen());
        EXPECT_EQ(init::prefsdictionary.Text("emailOverNotice"), c.refused ? storedNotice : QString::fromLatin1(c.typed));
        setPref("emailSendDate", stored);
        sent.clear();
        datastore::checkforreminders();
        EXPECT_EQ(sent.size(), 2);
        EXPECT_DOUBLE_EQ(sendDate(), dayStart(c.days));
        // Within those days the next start sends nothing more.
        testutil::setClock([&c] { return kNow.addDays(c.days - 2); });
        sent.clear();
        datastore::checkforreminders();
        EXPECT_TRUE(sent.isEmpty());
        testutil::setClock([] { return kNow; });
        setPref("emailRemDays", 3);
    }
}

// On the live MariaDB server, which restarts while the run's question waits
// for the user: the look-ups of the overdue items and their users fail.
// That is said, nothing is sent and the run stays due; the next run, the
// server back, sends every reminder.
class ServerReminders : public Reminders {
protected:
    int server() const override { return 1; }
};

TEST_F(ServerReminders, ARunTheServerCutsOffIsSaidAndStaysDue)
{
    struct RestartingUi : ui::RecordingUi {
        std::function<void()> restart;
        ui::Answer question(const QString &text, const QString &title, bool withCancel, QWidget *parent) override
        {
            std::exchange(restart, nullptr)();
            return RecordingUi::question(text, title, withCancel, parent);
        }
    } asking;
    asking.restart = [this] {
        const QString ids = mysql(
            "SELECT GROUP_CONCAT(id) FROM information_schema.processlist WHERE id <> CONNECTION_ID() AND db IN ('" +
            QStringList{init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.logbase}.join("','") + "')");
        ASSERT_FALSE(ids.isEmpty());
        for (const QString &id : ids.split(','))
            mysql("KILL CONNECTION " + id);
    };
    ui::install(&asking);
    datastore::checkforreminders();
    ui::install(&rec.ui);
    EXPECT_EQ(asking.questions(), QStringList{"Do you want to send reminders for overdue items."});
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_DOUBLE_EQ(sendDate(), stored);
    ASSERT_EQ(asking.messages().size(), 1) << asking.messages().join("\n").toStdString();
    const QString said = asking.messages().at(0);
    EXPECT_TRUE(said.startsWith("The overdue items could not be read, so no reminder was sent: ")) << said.toStdString();
    EXPECT_TRUE(said.contains("connection", Qt::CaseInsensitive) || said.contains("gone away")) << said.toStdString();

    datastore::checkforreminders();
    EXPECT_EQ(sent.size(), 2);
    EXPECT_DOUBLE_EQ(sendDate(), dayStart(3));
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

TEST_F(Reminders, TheDateStaysWhenAMessageDidNotGoOut)
{
    setPref("emailNotifCCAddr", " cc@example.org ");
    failFor << " cc@example.org ";
    datastore::checkforreminders();
    // Both reminders, and the first copy: refused, the copy address is not
    // tried again in that run.
    EXPECT_EQ(sent.size(), 3);
    EXPECT_DOUBLE_EQ(sendDate(), stored);

    // The next run offers them again and sends only the copies that did
    // not go out: the users have their reminders already. This time all
    // go out, so the run is done.
    failFor.clear();
    sent.clear();
    datastore::checkforreminders();
    ASSERT_EQ(sent.size(), 2);
    for (const QString &m : sent)
        EXPECT_TRUE(m.startsWith(" cc@example.org \n")) << m.toStdString();
    EXPECT_DOUBLE_EQ(sendDate(), dayStart(3));

    // The next period's run sends every reminder again.
    setPref("emailSendDate", stored);
    sent.clear();
    datastore::checkforreminders();
    EXPECT_EQ(sent.size(), 4);
}

// A copy address that keeps failing keeps the run from being done, but not
// the users from their next reminder: what went out holds for the run's
// interval (3 days) from its sending, then goes again.
TEST_F(Reminders, WhatWentOutIsNotSentAgainWithinTheInterval)
{
    setPref("emailNotifCCAddr", "cc@example.org");
    failFor << "cc@example.org";
    struct Run {
        int daysLater;
        int sent;  // each run tries a copy once; the users' reminders when due
    };
    for (const Run &r : {Run{0, 3}, Run{1, 1}, Run{2, 1}, Run{3, 3}, Run{4, 1}}) {
        SCOPED_TRACE(r.daysLater);
        testutil::setClock([r] { return kNow.addDays(r.daysLater); });
        sent.clear();
        datastore::checkforreminders();
        EXPECT_EQ(sent.size(), r.sent) << sent.join("\n---\n").toStdString();
        EXPECT_EQ(sent.filter("cc@example.org\n").size(), 1);
        EXPECT_DOUBLE_EQ(sendDate(), stored);
    }
}

// A user without an e-mail address among the overdue: the mail connection
// refuses an empty recipient, as the real one does ("is not an e-mail
// address"). Nothing is sent to nobody, the others' reminders and the copies
// go, and the run is done: the next start does not offer it again and send
// everybody's reminders a second time.
TEST_F(Reminders, AUserWithoutAnAddressDoesNotHoldTheRunBack)
{
    struct Case {
        const char *address;
        const char *cc;
        int messages;
    };
    const std::vector<Case> cases{
        {"", "", 2},
        {"  ", "", 2},
        {"", "cc@example.org", 5},  // the address-less user's copy still goes
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("address '") + c.address + "' cc '" + c.cc + "'");
        addUser("U3", "Cy", "Noe", c.address);
        addItem("E", "OUT", "0", "");
        exec(init::dbNames.itemsbase, "UPDATE items SET itemfield9 = '2026-03-01' WHERE itemfield0 = 'E'");
        addLoan("E", "U3", 1, "2026-03-01", "Cy", "Noe");
        setPref("emailNotifCCAddr", c.cc);
        setPref("emailSendDate", stored);
        failFor = QStringList{"", "  "};
        sent.clear();
        datastore::checkforreminders();
        EXPECT_EQ(sent.size(), c.messages) << sent.join("\n---\n").toStdString();
        for (const QString &m : sent)
            EXPECT_FALSE(m.section('\n', 0, 0).trimmed().isEmpty()) << m.toStdString();
        EXPECT_DOUBLE_EQ(sendDate(), dayStart(3));
        exec(init::dbNames.logbase, "DELETE FROM curlist WHERE itemid = 'E'");
        exec(init::dbNames.itemsbase, "DELETE FROM items WHERE itemfield0 = 'E'");
        exec(init::dbNames.userbase, "DELETE FROM users WHERE userfield0 = 'U3'");
    }
}

TEST_F(Reminders, NothingIsAskedBeforeTheNextRunTimeOrWithoutOverdueLoans)
{
    setPref("emailSendDate", stored + 2 * 86400.0);
    datastore::checkforreminders();
    EXPECT_TRUE(rec.ui.questions().isEmpty());

    setPref("emailSendDate", stored);
    exec(init::dbNames.logbase, "DELETE FROM curlist WHERE seconds < '2026-03-10'");
    datastore::checkforreminders();
    EXPECT_TRUE(rec.ui.questions().isEmpty());
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_DOUBLE_EQ(sendDate(), stored);
}

TEST_F(Reminders, NoLeavesTheDateAndSendsNothing)
{
    rec.ui.answers.push_back(ui::Answer::No);
    datastore::checkforreminders();
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_DOUBLE_EQ(sendDate(), stored);
}

// Two users of one name (two Ann Lees) whose loans were made in turns: each
// gets one reminder that lists all of their overdue items and the sum of
// their fines, whatever order the loans came in. Sent as the settings
// window's Send Now sends them.
TEST_F(Reminders, TwoUsersOfOneNameEachGetTheirWholeReminder)
{
    const QDateTime today = QDateTime::currentDateTime();
    testutil::setClock([today] { return today; });
    const QString due = datastore::bookingforms::sqldate(today.date().addDays(-8));
    addUser("U3", "Ann", "Lee", "ann.two@example.org");
    for (const char *i : {"E", "F"})
        addItem(i, "OUT", "0", "");
    exec(init::dbNames.itemsbase, "UPDATE items SET itemfield9 = ?", {due});
    exec(init::dbNames.logbase, "UPDATE curlist SET seconds = ? WHERE userid = 'U1'", {due});
    exec(init::dbNames.logbase, "DELETE FROM curlist WHERE userid = 'U2'");
    addLoan("E", "U3", 1, due, "Ann", "Lee");
    addLoan("F", "U1", 1, due, "Ann", "Lee");
    setPref("emailNotifMessage", "<ItemList>\rTotal <FineTotal>");

    mainwin::instance();
    settingsui::settings *w = settingsui::settings::showStep(0, nullptr);
    ASSERT_NE(w, nullptr);
    auto *sendNow = qobject_cast<ButtonBox *>(w->control(QStringLiteral("sendNowbtn")));
    ASSERT_NE(sendNow, nullptr);
    sendNow->push();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(rec.ui.questions(), QStringList{"Do you want to send reminders for overdue items."});
    const QString line = "\t | Due Back: " + QLocale::system().toString(today.date().addDays(-8), "d MMM yyyy");
    EXPECT_EQ(sent, (QStringList{"ann@example.org\n3 items, fine 2.25\nName of A" + line + "\rName of B" + line +
                                     "\rName of F" + line + "\rTotal 2.25",
                                 "ann.two@example.org\n1 items, fine 0.75\nName of E" + line + "\rTotal 0.75"}));
}

// Send Now on the settings window, the reminders going out through the test
// run's mail server: the subject names the user as the letter does, the
// fine total in it reads as money, as the letter's does ("1.50", not "1.5"),
// and a record with two addresses sends the reminder to both, also to one
// written behind its name.
TEST_F(Reminders, TheSubjectNamesTheUserAndShowsTheFineAsMoney)
{
    const mailtest::TestMailServer server = mailtest::testMailServer();
    if (mailtest::useTestMailServer().isEmpty())
        HX_MISSING("no test mail server (HX_SMTP_HOST)");
    datastore::remindermail().install(nullptr);
    const QDateTime today = QDateTime::currentDateTime();
    testutil::setClock([today] { return today; });
    exec(init::dbNames.logbase, "UPDATE curlist SET seconds = ? WHERE seconds = '2026-03-10'",
         {datastore::bookingforms::sqldate(today.date())});
    exec(init::dbNames.logbase, "UPDATE curlist SET seconds = ? WHERE seconds = '2026-03-01'",
         {datastore::bookingforms::sqldate(today.date().addDays(-8))});
    const QString tag = QUuid::createUuid().toString(QUuid::Id128);
    const QString ann = "ann." + tag + "@reader.test", bob = "bob." + tag + "@reader.test",
                  office = "office." + tag + "@reader.test";
    exec(init::dbNames.userbase, "UPDATE users SET userfield19 = ? WHERE userfield0 = 'U1'", {ann});
    // Two addresses in the user's record, as a mail program lists them,
    // one behind a name: each gets the reminder.
    exec(init::dbNames.userbase, "UPDATE users SET userfield19 = ? WHERE userfield0 = 'U2'",
         {"\"Day, Bob\" <" + bob + ">, " + office});
    setPref("emailOutSrv", server.host + ":" + testutil::env("HX_SMTP_PLAIN_PORT"));
    setPref("emailUseAuth", false);
    setPref("emailUseSSL", false);
    setPref("emailFromAddr", "desk@halvex.test");
    setPref("emailNotifSubj", "<Title> <FirstName> <SurName>: <ItemCount> items, fine <FineTotal>");
    setPref("emailNotifMessage", "Dear <FirstName>, total <FineTotal>");

    mainwin::instance();
    settingsui::settings *w = settingsui::settings::showStep(0, nullptr);
    ASSERT_NE(w, nullptr);
    auto *sendNow = qobject_cast<ButtonBox *>(w->control(QStringLiteral("sendNowbtn")));
    ASSERT_NE(sendNow, nullptr);
    QTest::mousePress(sendNow, Qt::LeftButton);
    QTest::mouseRelease(sendNow, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(mailtest::waitIdle());

    EXPECT_EQ(rec.ui.questions(), QStringList{"Do you want to send reminders for overdue items."});
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    const struct {
        QString to, subject, body;
    } cases[] = {{ann, "Ms Ann Lee: 2 items, fine 1.50", "Dear Ann, total 1.50"},
                 {bob, "Ms Bob Day: 1 items, fine 0.75", "Dear Bob, total 0.75"},
                 {office, "Ms Bob Day: 1 items, fine 0.75", "Dear Bob, total 0.75"}};
    for (const auto &c : cases) {
        const QJsonObject msg = mailtest::storedMessage(c.to);
        ASSERT_FALSE(msg.isEmpty()) << c.to.toStdString();
        EXPECT_EQ(mailtest::header(msg, "Subject"), c.subject);
        EXPECT_EQ(msg["plain"].toString().trimmed(), c.body);
        EXPECT_EQ(msg["rcpt_tos"].toArray().size(), 1);
    }
    // The run is done: every message went out.
    EXPECT_DOUBLE_EQ(sendDate(), datastore::bookingforms::totalsecondsof(QDateTime(today.date().addDays(3), QTime(0, 0))));
}

// Send Now, the reminders going out through the test run's mail server, for
// users and items whose names read like the letter's own tags: each name
// reaches the mail as it was typed, in the letter and in the subject, and
// the letter's own tags are filled once.
TEST_F(Reminders, NamesThatReadLikeTagsReachTheMailAsTyped)
{
    const mailtest::TestMailServer server = mailtest::testMailServer();
    if (mailtest::useTestMailServer().isEmpty())
        HX_MISSING("no test mail server (HX_SMTP_HOST)");
    datastore::remindermail().install(nullptr);
    const QDateTime today = QDateTime::currentDateTime();
    testutil::setClock([today] { return today; });
    exec(init::dbNames.logbase, "DELETE FROM curlist");
    const QString due = datastore::bookingforms::sqldate(today.date().addDays(-8));
    const QString date = QLocale::system().toString(today.date().addDays(-8), "d MMM yyyy");
    const QString tag = QUuid::createUuid().toString(QUuid::Id128);
    const struct {
        const char *user, *title, *first, *sur, *item;
    } cases[] = {
        {"T1", "<SurName>", "<FineTotal>", "<ItemCount>", "<FineDays> & <Title>"},
        {"T2", "Dr", "<ItemList>", "<FirstName>", "Cable <FineAmount>"},
    };
    for (const auto &c : cases) {
        exec(init::dbNames.userbase,
             "INSERT INTO users (userfield0, userfield1, userfield2, userfield3, userfield19) VALUES (?, ?, ?, ?, ?)",
             {c.user, c.title, c.first, c.sur, QString::fromLatin1(c.user) + "." + tag + "@reader.test"});
        addItem(QString::fromLatin1(c.user) + "I", "OUT", "0", "", c.item);
        addLoan(QString::fromLatin1(c.user) + "I", c.user, 1, due, c.first, c.sur);
    }
    setPref("emailOutSrv", server.host + ":" + testutil::env("HX_SMTP_PLAIN_PORT"));
    setPref("emailUseAuth", false);
    setPref("emailUseSSL", false);
    setPref("emailFromAddr", "desk@halvex.test");
    setPref("emailNotifSubj", "<Title> <FirstName> <SurName>: <ItemCount> items, fine <FineTotal>");
    setPref("emailNotifMessage", "Dear <Title> <FirstName> <SurName>\r<ItemList>\r<ItemCount> items, total "
                                 "<FineTotal>, <FineAmount> every <FineDays>");

    mainwin::instance();
    settingsui::settings *w = settingsui::settings::showStep(0, nullptr);
    ASSERT_NE(w, nullptr);
    auto *sendNow = qobject_cast<ButtonBox *>(w->control(QStringLiteral("sendNowbtn")));
    ASSERT_NE(sendNow, nullptr);
    QTest::mousePress(sendNow, Qt::LeftButton);
    QTest::mouseRelease(sendNow, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(mailtest::waitIdle());
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();

    for (const auto &c : cases) {
        SCOPED_TRACE(c.user);
        const QJsonObject msg = mailtest::storedMessage(QString::fromLatin1(c.user) + "." + tag + "@reader.test");
        ASSERT_FALSE(msg.isEmpty());
        const QString names = QStringList{c.title, c.first, c.sur}.join(' ');
        EXPECT_EQ(mailtest::header(msg, "Subject"), names + ": 1 items, fine 0.75");
        EXPECT_EQ(msg["plain"].toString().trimmed(),
                  QString("Dear " + names + "\r\n" + c.item + "\t | Due Back: " + date +
                          "\r\n1 items, total 0.75, 0.75 every 7 days"));
    }
}

// Units of a stock item lent to two users: the item carries the due date of
// its latest loan, and the earlier loan, overdue, is fined and listed by its
// own date.
TEST_F(Reminders, EachLoanOfAStockItemIsFinedByItsOwnDueDate)
{
    const QDateTime today = QDateTime::currentDateTime();
    testutil::setClock([today] { return today; });
    const QString overdue = datastore::bookingforms::sqldate(today.date().addDays(-8));
    const QString later = datastore::bookingforms::sqldate(today.date().addDays(10));
    exec(init::dbNames.logbase, "DELETE FROM curlist");
    addItem("S", "OUT", "3", "U2", "Tent");
    exec(init::dbNames.itemsbase, "UPDATE items SET itemfield9 = ?, itemfield30 = 'M' WHERE itemfield0 = 'S'", {later});
    addLoan("S", "U1", 1, overdue, "Ann", "Lee");
    addLoan("S", "U2", 1, later, "Bob", "Day");
    setPref("emailNotifMessage", "<ItemList>\rTotal <FineTotal>");

    mainwin::instance();
    settingsui::settings *w = settingsui::settings::showStep(0, nullptr);
    ASSERT_NE(w, nullptr);
    auto *sendNow = qobject_cast<ButtonBox *>(w->control(QStringLiteral("sendNowbtn")));
    ASSERT_NE(sendNow, nullptr);
    sendNow->push();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const QString date = QLocale::system().toString(today.date().addDays(-8), "d MMM yyyy");
    EXPECT_EQ(sent, QStringList{"ann@example.org\n1 items, fine 0.75\nTent\t | Due Back: " + date + "\rTotal 0.75"});
}

// A loan of three units of a stock item, eight days late, from Send Now:
// each unit is an item fined and counted; under hire by time the units are
// the days hired, and the loan is one item.
TEST_F(Reminders, EachUnitOfALoanIsFinedUnlessTheUnitsAreTheTimeHired)
{
    const QDateTime today = QDateTime::currentDateTime();
    testutil::setClock([today] { return today; });
    const QString overdue = datastore::bookingforms::sqldate(today.date().addDays(-8));
    addItem("S", "OUT", "3", "U1", "Tent");
    exec(init::dbNames.itemsbase, "UPDATE items SET itemfield9 = ?, itemfield30 = 'M' WHERE itemfield0 = 'S'", {overdue});
    setPref("emailNotifMessage", "<ItemList>\rTotal <FineTotal>");
    const QString date = QLocale::system().toString(today.date().addDays(-8), "d MMM yyyy");
    const struct {
        const char *hire, *subject, *total;
    } cases[] = {{"", "3 items, fine 2.25", "2.25"},
                 {"Do not evaluate", "3 items, fine 2.25", "2.25"},
                 {"Daily", "1 items, fine 0.75", "0.75"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.hire);
        exec(init::dbNames.logbase, "DELETE FROM curlist");
        addLoan("S", "U1", 3, overdue, "Ann", "Lee");
        setPref("duedatequantity", c.hire);
        sent.clear();
        mainwin::instance();
        settingsui::settings *w = settingsui::settings::showStep(0, nullptr);
        ASSERT_NE(w, nullptr);
        auto *sendNow = qobject_cast<ButtonBox *>(w->control(QStringLiteral("sendNowbtn")));
        ASSERT_NE(sendNow, nullptr);
        sendNow->push();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(sent, QStringList{"ann@example.org\n" + QString(c.subject) + "\nTent\t | Due Back: " + date +
                                    "\rTotal " + c.total});
    }
}

} // namespace
