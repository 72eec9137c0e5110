// The settings window's e-mail page against the test mail server: the test
// mail and what it tells, the logon fields, and "Send Now".
#include <gtest/gtest.h>

#include "state/dictionary.h"
#include "state/runstate.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/services.h"
#include "prefs/prefs.h"
#include "records/bookingforms.h"
#include "records/emailreminder.h"
#include "settings/settingswindow.h"
#include "support/mailserver.h"
#include "support/testutil.h"
#include "uicommon/askwin.h"
#include "uicommon/commondialogs.h"
#include "uicommon/ButtonBox.h"
#include "uitable/kinds.h"
#include "ui/uiservice.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QTest>
#include <QUuid>

#include <functional>
#include <vector>

using settingsui::settings;

namespace {

class EmailPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = mailtest::useTestMailServer();
        ASSERT_FALSE(host.isEmpty()) << "no test mail server (HX_SMTP_HOST)";
        init::prefsdictionary.Clear();
        init::firsttime = 0;
        mainwin::destroyInstance();
        mainwin::application().install(nullptr);
        datastore::recordscreen().install(&mainwin::recordScreen());
        mainwin::instance(); // its mail connection tells how a message went
        w = settings::showStep(0, nullptr);
        QTest::mousePress(w->sectionBtn(8), Qt::LeftButton);
        QTest::mouseRelease(w->sectionBtn(8), Qt::LeftButton);
    }
    void TearDown() override
    {
        if (settings::isOpen())
            delete settings::instance();
        mainwin::destroyInstance();
        mainwin::application().install(nullptr);
        datastore::mail::setExtraCaFile(QString());
        init::prefsdictionary.Clear();
        commondialogs::uninstall();
    }
    kinds::TextField *field(int i) const { return w->mainprefs(i); }
    kinds::CheckBox *check(const char *name) const
    {
        return qobject_cast<kinds::CheckBox *>(w->control(QString::fromLatin1(name)));
    }
    void press(const char *name) const
    {
        auto *b = qobject_cast<ButtonBox *>(w->control(QString::fromLatin1(name)));
        ASSERT_NE(b, nullptr) << name;
        QTest::mousePress(b, Qt::LeftButton);
        QTest::mouseRelease(b, Qt::LeftButton);
    }
    void fillServer(const QString &port, const QString &password)
    {
        field(201)->setText(host + ":" + port);
        check("CheckBox27")->click();
        field(202)->setText(testutil::env("HX_SMTP_USER"));
        field(203)->setText(password);
        field(208)->setText(QStringLiteral("desk@halvex.test"));
        field(209)->setText(QStringLiteral("office@halvex.test"));
    }

    QString host;
    testutil::SupportFolder support;
    ui::ScopedRecordingUi rec;
    settings *w = nullptr;
};

TEST_F(EmailPage, TestNowDeliversAndSaysSo)
{
    ASSERT_EQ(w->prefpanel()->value(), 10);
    EXPECT_TRUE(w->buildIssues().isEmpty()) << w->buildIssues().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(field(202)->isEnabled());
    fillServer(testutil::env("HX_SMTP_PORT"), testutil::env("HX_SMTP_PASSWORD"));
    EXPECT_TRUE(field(202)->isEnabled());
    EXPECT_TRUE(field(203)->isEnabled());
    const QString to = QUuid::createUuid().toString(QUuid::Id128) + "@reader.test";
    rec.ui.promptAnswers.push_back(to);
    press("testbtn1");
    ASSERT_TRUE(mailtest::waitIdle());
    EXPECT_EQ(rec.ui.messages(), QStringList{"Test e-mail sent to " + to});
    const QJsonObject msg = mailtest::storedMessage(to);
    ASSERT_FALSE(msg.isEmpty());
    EXPECT_EQ(msg["rcpt_tos"].toArray().size(), 1); // the CC address is not copied on a test
    EXPECT_EQ(mailtest::header(msg, "Subject"), QStringLiteral("Email Test"));
    EXPECT_EQ(mailtest::header(msg, "X-Mailer"), QStringLiteral("Halvex SMTP"));
    EXPECT_EQ(msg["plain"].toString().trimmed(), QStringLiteral("Hi this is a test email"));

    // The test kept nothing: Cancel leaves the mail settings unset.
    QTest::mouseClick(w->Box2(0), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(settings::isOpen());
    for (const char *key : {"emailOutSrv", "emailOutUsr", "emailOutPass", "emailUseAuth", "emailFromAddr"})
        EXPECT_FALSE(init::prefsdictionary.HasKey(QString::fromLatin1(key))) << key;
}

// The program's own prompt window, once it shows: what it says, then the
// address typed into it and the key that leaves it. The texts it showed are
// handed back through shown.
void answerPrompt(const QString &typed, Qt::Key leave, QStringList *shown)
{
    auto *timer = new QTimer;
    auto *tries = new int(0);
    QObject::connect(timer, &QTimer::timeout, [=] {
        askwin *w = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("askwin") && top->isVisible())
                w = qobject_cast<askwin *>(top);
        if (!w && ++*tries < 250)
            return;
        timer->stop();
        timer->deleteLater();
        delete tries;
        if (!w) {
            // Nothing to answer in the program's window: whatever asked
            // instead is closed, so that the test goes on to fail.
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->isModal())
                    top->hide();
            return;
        }
        *shown = QStringList{w->StaticText1(3)->text(), w->StaticText1(0)->text()};
        QWidget *into = QApplication::focusWidget() ? QApplication::focusWidget() : w->passFld();
        QTest::keyClicks(into, typed);
        QTest::keyClick(into, leave);
    });
    timer->start(20);
}

// Test Now asks for the address in the program's one-line prompt, as the
// keyboard meets it: the address typed and Return sends the test mail to
// it; Escape sends nothing and says so.
TEST_F(EmailPage, TestNowAsksForTheAddressInTheProgramsPrompt)
{
    commondialogs::install();
    rec.ui.realPrompts = true;
    fillServer(testutil::env("HX_SMTP_PORT"), testutil::env("HX_SMTP_PASSWORD"));
    const QString to = QUuid::createUuid().toString(QUuid::Id128) + "@reader.test";
    QStringList shown;
    answerPrompt(to, Qt::Key_Return, &shown);
    press("testbtn1");
    EXPECT_EQ(shown, (QStringList{"Enter an email address to send to", "Email"}));
    ASSERT_TRUE(mailtest::waitIdle());
    EXPECT_EQ(rec.ui.messages(), QStringList{"Test e-mail sent to " + to});
    EXPECT_FALSE(mailtest::storedMessage(to).isEmpty());

    rec.ui.clear();
    shown.clear();
    answerPrompt(QStringLiteral("left@reader.test"), Qt::Key_Escape, &shown);
    press("testbtn1");
    EXPECT_EQ(shown, (QStringList{"Enter an email address to send to", "Email"}));
    EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("No email entered")});
    EXPECT_EQ(datastore::mail::pending(), 0);
}

TEST_F(EmailPage, ARefusedTestSaysWhyAndNoAddressSendsNothing)
{
    fillServer(testutil::env("HX_SMTP_PORT"), QStringLiteral("not the password"));
    rec.ui.promptAnswers.push_back(QStringLiteral("someone@reader.test"));
    press("testbtn1");
    ASSERT_TRUE(mailtest::waitIdle());
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(rec.ui.messages().first().startsWith(QStringLiteral("Error: "))) << rec.ui.messages().first().toStdString();

    for (const std::optional<QString> &answer : {std::optional<QString>(QString()), std::optional<QString>()}) {
        rec.ui.clear();
        rec.ui.promptAnswers.push_back(answer);
        press("testbtn1");
        EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("No email entered")});
        EXPECT_EQ(datastore::mail::pending(), 0);
    }
}

// A test that could not even be sent (no server typed yet, an address that
// is none) says why, and is over: the next test, once that is put right,
// says "sent" once, for its own address only.
TEST_F(EmailPage, ATestThatCouldNotGoIsNotToldSentByTheNextOne)
{
    struct Case {
        const char *what;
        bool server;
        QString typed;
    };
    const std::vector<Case> cases{
        {"no server typed", false, QUuid::createUuid().toString(QUuid::Id128) + "@reader.test"},
        {"no address", true, QStringLiteral("a@reader.test>")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        rec.ui.clear();
        fillServer(testutil::env("HX_SMTP_PORT"), testutil::env("HX_SMTP_PASSWORD"));
        if (!c.server)
            field(201)->clear();
        rec.ui.promptAnswers.push_back(c.typed);
        press("testbtn1");
        ASSERT_TRUE(mailtest::waitIdle());
        ASSERT_EQ(rec.ui.messages().size(), 1);
        EXPECT_TRUE(rec.ui.messages().first().startsWith(QStringLiteral("Error: "))) << rec.ui.messages().first().toStdString();

        rec.ui.clear();
        field(201)->setText(host + ":" + testutil::env("HX_SMTP_PORT"));
        const QString to = QUuid::createUuid().toString(QUuid::Id128) + "@reader.test";
        rec.ui.promptAnswers.push_back(to);
        press("testbtn1");
        ASSERT_TRUE(mailtest::waitIdle());
        EXPECT_EQ(rec.ui.messages(), QStringList{"Test e-mail sent to " + to})
            << rec.ui.messages().join('\n').toStdString();
        EXPECT_TRUE(mailtest::storedMessage(c.typed).isEmpty());
        check("CheckBox27")->click();  // fillServer ticks it again
    }
}

// A message the server refuses says what the server said, not only the
// command and the code: the user learns whether the password or the
// address was wrong.
TEST_F(EmailPage, ARefusalGivesTheServersWords)
{
    struct Case {
        const char *password;
        QString to;
        const char *words;
    };
    const std::vector<Case> cases{
        {"not the password", QStringLiteral("someone@reader.test"), "535 5.7.8 Authentication credentials invalid"},
        {nullptr, QStringLiteral("zo\u00eb@reader.test"), "500 Error: strict ASCII mode"},
    };
    fillServer(testutil::env("HX_SMTP_PORT"), testutil::env("HX_SMTP_PASSWORD"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.words);
        field(203)->setText(c.password ? QString::fromLatin1(c.password) : testutil::env("HX_SMTP_PASSWORD"));
        rec.ui.clear();
        rec.ui.promptAnswers.push_back(c.to);
        press("testbtn1");
        ASSERT_TRUE(mailtest::waitIdle());
        ASSERT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join("\n").toStdString();
        const QString said = rec.ui.messages().first();
        EXPECT_TRUE(said.startsWith(QStringLiteral("Error: "))) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromLatin1(c.words))) << said.toStdString();
    }
}

// The From Address typed the way mail programs show it, a name and the
// address in angle brackets: the server is given the address, the letter
// shows the name. A sender that is no address is said to be the From
// Address, and nothing goes.
TEST_F(EmailPage, ASenderWithItsNameGoesOutUnderThatName)
{
    struct Case {
        QString typed;
        QString envelope; // empty: refused before sending
        QString shown;    // the From header as the reader's mail program reads it
    };
    const std::vector<Case> cases{
        {QStringLiteral("Biblioth\u00e8que Desk <desk@halvex.test>"), QStringLiteral("desk@halvex.test"),
         QStringLiteral("Biblioth\u00e8que Desk <desk@halvex.test>")},
        {QStringLiteral("\"Loans, Main Site\" <loans@halvex.test>"), QStringLiteral("loans@halvex.test"),
         QStringLiteral("\"Loans, Main Site\" <loans@halvex.test>")},
        {QStringLiteral("  desk@halvex.test "), QStringLiteral("desk@halvex.test"), QStringLiteral("desk@halvex.test")},
        {QStringLiteral("Desk <desk@halvex.test"), QString(), QString()},
        {QStringLiteral("Desk <>"), QString(), QString()},
    };
    fillServer(testutil::env("HX_SMTP_PORT"), testutil::env("HX_SMTP_PASSWORD"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        field(208)->setFocus();
        QTest::keyClick(field(208), Qt::Key_A, Qt::ControlModifier);
        for (const QChar ch : c.typed) { // QTest spells out only ASCII keys
            if (ch.unicode() < 128)
                QTest::keyClick(field(208), ch.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, field(208), Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
        ASSERT_EQ(field(208)->text(), c.typed);
        rec.ui.clear();
        const QString to = QUuid::createUuid().toString(QUuid::Id128) + "@reader.test";
        rec.ui.promptAnswers.push_back(to);
        press("testbtn1");
        ASSERT_TRUE(mailtest::waitIdle());
        const QJsonObject msg = mailtest::storedMessage(to);
        if (c.envelope.isEmpty()) {
            EXPECT_TRUE(msg.isEmpty());
            EXPECT_EQ(rec.ui.messages().join('\n').toStdString(),
                      ("Error: The From Address \"" + c.typed.trimmed() + "\" is not an e-mail address.").toStdString());
            continue;
        }
        EXPECT_EQ(rec.ui.messages().join('\n').toStdString(), ("Test e-mail sent to " + to).toStdString());
        ASSERT_FALSE(msg.isEmpty());
        EXPECT_EQ(msg["mail_from"].toString().toStdString(), c.envelope.toStdString());
        EXPECT_EQ(mailtest::header(msg, "From").toStdString(), c.shown.toStdString());
    }
}

// Send Now keeps what was typed before it, on its page and on another one,
// in the preferences file, and makes the run due at once.
TEST_F(EmailPage, SendNowKeepsTheEditsAndMakesTheRunDue)
{
    const auto typeInto = [](QWidget *f, const QString &text) {
        f->setFocus();
        QTest::keyClick(f, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(f, text);
    };
    typeInto(field(201), QStringLiteral("edited.example"));
    QTest::mouseClick(w->sectionBtn(1), Qt::LeftButton); // Default Settings
    ASSERT_TRUE(field(0)->isVisible());
    typeInto(field(0), QStringLiteral("21"));
    QTest::mouseClick(w->sectionBtn(8), Qt::LeftButton);
    QPointer<settings> p = w;
    const qint64 before = datastore::bookingforms::totalsecondsof(QDateTime::currentDateTime());
    press("sendNowbtn");
    const qint64 after = datastore::bookingforms::totalsecondsof(QDateTime::currentDateTime());
    const double stored = init::prefsdictionary.Lookup(QStringLiteral("emailSendDate"), 0.0).toDouble();
    EXPECT_GE(stored, double(before - 86400));
    EXPECT_LE(stored, double(after - 86400));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p.isNull());

    init::prefsdictionary.Clear();
    init::loadprefs();
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("emailOutSrv")), QStringLiteral("edited.example"));
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("loanperiod")), QStringLiteral("21"));
}

// A sender or copy address typed that no mail server takes is refused at
// OK, with the window left open on the page and nothing stored; a sender
// written with its name is taken.
TEST_F(EmailPage, AnAddressThatIsNoneIsRefusedAtOk)
{
    const struct {
        int field;
        const char *key, *typed;
        bool taken;
    } cases[] = {
        {208, "emailFromAddr", "office", false},
        {209, "emailNotifCCAddr", "office@", false},
        {208, "emailFromAddr", "Loans Desk <loans@halvex.test>", true},
        {209, "emailNotifCCAddr", "head@halvex.test", true},
    };
    for (const auto &c : cases) {
        if (settings::isOpen())
            delete settings::instance();
        w = settings::showStep(0, nullptr);
        QTest::mouseClick(w->sectionBtn(8), Qt::LeftButton);
        rec.ui.clear();
        field(c.field)->setFocus();
        QTest::keyClick(field(c.field), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field(c.field), QString::fromUtf8(c.typed));
        QTest::mouseClick(w->sectionBtn(1), Qt::LeftButton); // another page, then OK
        QTest::mouseClick(w->Box2(1), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        init::prefsdictionary.Clear();
        init::loadprefs();
        const QString stored = init::prefsdictionary.Lookup(QString::fromLatin1(c.key), QString()).toString();
        if (c.taken) {
            EXPECT_FALSE(settings::isOpen()) << c.typed << rec.ui.messages().join('\n').toStdString();
            EXPECT_EQ(stored, QString::fromUtf8(c.typed));
        } else {
            ASSERT_TRUE(settings::isOpen()) << c.typed;
            EXPECT_EQ(w->prefpanel()->value(), 10) << c.typed;
            ASSERT_EQ(rec.ui.messages().size(), 1) << c.typed;
            EXPECT_TRUE(rec.ui.messages().first().contains(QString::fromUtf8(c.typed))) << c.typed;
            EXPECT_NE(stored, QString::fromUtf8(c.typed));
        }
    }
}

// The overdue letter edited in the message area is the letter OK stores,
// with the CR line ends of the stored letter; a letter left alone goes back
// exactly as it was stored; a no-break space typed stays one.
TEST_F(EmailPage, TheLetterTypedIsTheLetterStored)
{
    const QString stored = QStringLiteral("Dear <FirstName>\r\n\r\nSincerely,");
    struct Case {
        const char *what;
        std::function<void(QWidget *)> edit;
        QString want;
    };
    const std::vector<Case> cases{
        {"a line added at the end",
         [](QWidget *a) {
             QTest::keyClick(a, Qt::Key_End, Qt::ControlModifier);
             QTest::keyClick(a, Qt::Key_Return);
             QTest::keyClicks(a, QStringLiteral("Fine so far: <FineTotal>"));
         },
         QStringLiteral("Dear <FirstName>\r\rSincerely,\rFine so far: <FineTotal>")},
        {"the whole letter typed over",
         [](QWidget *a) {
             QTest::keyClick(a, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(a, QStringLiteral("Total <FineTotal>"));
         },
         QStringLiteral("Total <FineTotal>")},
        {"a no-break space typed, holding the amount to its sign",
         [](QWidget *a) {
             QTest::keyClick(a, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(a, QStringLiteral("Due \u00a3\u00a0<FineTotal>"));
         },
         QStringLiteral("Due \u00a3\u00a0<FineTotal>")},
        {"nothing typed", [](QWidget *) {}, stored},
    };
    for (const Case &c : cases) {
        if (settings::isOpen())
            delete settings::instance();
        init::prefsdictionary.setValue(QStringLiteral("emailNotifMessage"), stored);
        w = settings::showStep(0, nullptr);
        QTest::mousePress(w->sectionBtn(8), Qt::LeftButton);
        QTest::mouseRelease(w->sectionBtn(8), Qt::LeftButton);
        auto *area = qobject_cast<QWidget *>(w->control(QStringLiteral("messageArea")));
        ASSERT_NE(area, nullptr);
        area->setFocus();
        c.edit(area);
        QTest::mousePress(w->Box2(1), Qt::LeftButton); // OK
        QTest::mouseRelease(w->Box2(1), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(settings::isOpen()) << c.what << ": " << rec.ui.messages().join('\n').toStdString();
        EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("emailNotifMessage")).toStdString(), c.want.toStdString())
            << c.what;
    }
}

} // namespace
