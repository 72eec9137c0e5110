// The reminder e-mail against the live test mail server (scripts/services.sh
// hx_smtp_start): messages are read back from the server's store.
#include <gtest/gtest.h>

#include "state/dictionary.h"
#include "state/runstate.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "records/emailreminder.h"
#include "platform/plugins.h"
#include "support/mailserver.h"
#include "support/testutil.h"
#include "ui/uiservice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTemporaryDir>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <thread>

using namespace mailtest;

namespace {

class EmailReminder : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = useTestMailServer();
        if (host.isEmpty())
            HX_MISSING("no test mail server (HX_SMTP_HOST)");
        datastore::recordscreen().install(&mainwin::recordScreen());
        init::prefsdictionary.Clear();
        configure(testutil::env("HX_SMTP_PORT"), false, true, testutil::env("HX_SMTP_USER"));
        init::prefsdictionary.setValue("emailOutPass", testutil::env("HX_SMTP_PASSWORD"));
        init::prefsdictionary.setValue("emailFromAddr", "desk@halvex.test");
    }
    void TearDown() override
    {
        datastore::mail::setExtraCaFile(QString());
        init::prefsdictionary.Clear();
    }

    void configure(const QString &port, bool ssl, bool auth, const QString &user)
    {
        init::prefsdictionary.setValue("emailOutSrv", host + ":" + port);
        init::prefsdictionary.setValue("emailUseSSL", ssl);
        init::prefsdictionary.setValue("emailUseAuth", auth);
        init::prefsdictionary.setValue("emailOutUsr", user);
    }

    // A recipient nobody else uses, so its stored message is found again.
    static QString recipient() { return QUuid::createUuid().toString(QUuid::Id128) + "@reader.test"; }

    QString host;
    testutil::SupportFolder support;
    ui::ScopedRecordingUi rec;
};

TEST_F(EmailReminder, TestMailGoesOverStartTlsWithLoginOneRecipientAndTheMailerHeader)
{
    const QString to = recipient();
    datastore::emailreminder(to, "Hi this is a test email", "Email Test");
    EXPECT_EQ(datastore::mail::pending(), 1); // the call does not wait
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    const QJsonObject msg = storedMessage(to);
    ASSERT_FALSE(msg.isEmpty());
    EXPECT_EQ(msg["rcpt_tos"].toArray().size(), 1);
    EXPECT_EQ(msg["mail_from"].toString(), "desk@halvex.test");
    EXPECT_EQ(msg["listener"].toString(), "starttls");
    EXPECT_TRUE(msg["tls"].toBool());
    EXPECT_EQ(msg["login"].toString(), testutil::env("HX_SMTP_USER"));
    EXPECT_EQ(header(msg, "X-Mailer"), "Halvex SMTP");
    EXPECT_EQ(header(msg, "Subject"), "Email Test");
    EXPECT_EQ(header(msg, "From"), "desk@halvex.test");
    EXPECT_EQ(header(msg, "To"), to);
    EXPECT_EQ(msg["content_type"].toString(), "text/plain");
    EXPECT_EQ(msg["plain"].toString().trimmed(), "Hi this is a test email");
}

TEST_F(EmailReminder, HtmlBodiesAndImplicitTlsOnItsOwnPort)
{
    configure(testutil::env("HX_SMTP_TLS_PORT"), true, true, testutil::env("HX_SMTP_USER"));
    const QString to = recipient();
    const QString body = "Dear reader,\n<HTML><body><p>Your items are overdue</p></body></HTML>";
    datastore::emailreminder(to, body, "Overdue – Übersicht");
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    const QJsonObject msg = storedMessage(to);
    ASSERT_FALSE(msg.isEmpty());
    EXPECT_EQ(msg["listener"].toString(), "tls");
    EXPECT_EQ(msg["content_type"].toString(), "text/html");
    EXPECT_TRUE(msg["plain"].isNull());
    EXPECT_EQ(msg["html"].toString().trimmed(), QString(body).replace("\n", "\r\n"));
    EXPECT_EQ(header(msg, "Subject"), "Overdue – Übersicht");
    EXPECT_EQ(header(msg, "X-Mailer"), "Halvex SMTP");
}

TEST_F(EmailReminder, NoPasswordOverAConnectionThatStaysPlain)
{
    // The plain listener offers no STARTTLS but would take a login in clear.
    configure(testutil::env("HX_SMTP_PLAIN_PORT"), false, true, testutil::env("HX_SMTP_USER"));
    const QString to = recipient();
    datastore::emailreminder(to, "secret stays home", "S");
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(storedMessage(to).isEmpty());
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(rec.ui.messages().at(0).startsWith("Error: ")) << rec.ui.messages().at(0).toStdString();
    EXPECT_TRUE(rec.ui.messages().at(0).contains("STARTTLS")) << rec.ui.messages().at(0).toStdString();

    // Without a user name it sends without logging in.
    rec.ui.clear();
    configure(testutil::env("HX_SMTP_PLAIN_PORT"), false, false, testutil::env("HX_SMTP_USER"));
    const QString to2 = recipient();
    datastore::emailreminder(to2, "plain", "S");
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    const QJsonObject msg = storedMessage(to2);
    ASSERT_FALSE(msg.isEmpty());
    EXPECT_EQ(msg["login"].toString(), "");
    EXPECT_FALSE(msg["tls"].toBool());
}

TEST_F(EmailReminder, FailuresAreReported)
{
    // A refused login, then no server listening: each reported once; the
    // queue goes on with the next message.
    init::prefsdictionary.setValue("emailOutPass", "wrong");
    datastore::emailreminder(recipient(), "x", "S");
    configure("1", false, false, QString());
    datastore::emailreminder(recipient(), "x", "S");
    EXPECT_EQ(datastore::mail::pending(), 2);
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(rec.ui.messages().size(), 2) << rec.ui.messages().join("\n").toStdString();
    for (const QString &m : rec.ui.messages())
        EXPECT_TRUE(m.startsWith("Error: ")) << m.toStdString();

    // No server, or no address to send to: reported at once.
    rec.ui.clear();
    init::prefsdictionary.setValue("emailOutSrv", "");
    datastore::emailreminder(recipient(), "x", "S");
    configure(testutil::env("HX_SMTP_PORT"), false, false, QString());
    datastore::emailreminder("", "x", "S");
    datastore::emailreminder("a@b.test>\r\nRCPT TO:<c@d.test", "x", "S");
    EXPECT_EQ(rec.ui.messages().size(), 3);
    EXPECT_EQ(datastore::mail::pending(), 0);
}

// The mail client is a plugin loaded with the first message, once for the
// run: the run without it is a fresh process of its own (a death test
// started anew, not forked from this one, which may have loaded it). Each
// message, the one waited for and the one queued, is reported, and none
// is sent.
void sendWithoutTheMailPlugin(const QString &to, ui::ScopedRecordingUi &rec)
{
    QTemporaryDir empty;
    platform::setPluginFolders({empty.path()});
    kinds::SMTPSocket *s = mainwin::instance().TCPSocket2();
    int sent = 0;
    QObject::connect(s, &kinds::SMTPSocket::MailSent, [&sent] { ++sent; });
    const bool first = datastore::mail::send(to, "x", "S");
    datastore::emailreminder(to, "y", "T");
    const bool idle = waitIdle();
    const QStringList said = rec.ui.messages();
    const bool told = said.size() == 2 &&
                      said.first().startsWith("Error: The program's file libhxmail.so is missing") &&
                      said.last() == said.first();
    std::fprintf(stderr, "%s\n", qPrintable(said.join(" | ")));
    std::fflush(nullptr);
    _exit(!first && idle && told && sent == 0 ? 0 : 1);
}

TEST_F(EmailReminder, WithoutTheMailPluginEachMessageIsReportedNotSent)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(sendWithoutTheMailPlugin(recipient(), rec), ::testing::ExitedWithCode(0),
                "Error: The program's file libhxmail.so is missing");
}

TEST_F(EmailReminder, TheSocketShowsTheSettingsOfTheLatestCall)
{
    kinds::SMTPSocket *s = mainwin::instance().TCPSocket2();
    configure(testutil::env("HX_SMTP_TLS_PORT"), true, true, "someone");
    datastore::emailreminder(recipient(), "x", "S");
    EXPECT_EQ(s->Address, host);
    EXPECT_EQ(s->Port, testutil::env("HX_SMTP_TLS_PORT").toInt());
    EXPECT_EQ(s->Username, "someone");
    configure(testutil::env("HX_SMTP_PORT"), false, false, "someone");
    datastore::emailreminder(recipient(), "x", "S");
    EXPECT_EQ(s->Username, "");
    waitIdle();
    mainwin::destroyInstance();
}

// The reminder run waits on each message; a refusal is told in a box shown
// inside that wait, over the main window as the program shows it (not the
// tests' recording). The user's click on its OK closes it and the wait ends
// with the message not sent. The click comes as a user's does, from the
// window system, at a moment the test does not choose: a thread asks the
// program's thread, every 200 ms, to click the box in front; after ten
// tries the box is closed by hand so that the test ends, and the test fails.
TEST_F(EmailReminder, ARefusalToldWhileTheRunWaitsIsAnsweredWithAClick)
{
    ui::install(nullptr);  // the program's own boxes
    mainwin::instance();
    configure(testutil::env("HX_SMTP_PORT"), false, false, QString());
    std::atomic<int> clicks{0};
    std::atomic<bool> forced{false};
    std::atomic<bool> over{false};
    std::thread clicker([&] {
        while (!over) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                    if (!box || !box->isVisible())
                        return;
                    if (clicks++ >= 10) {
                        forced = true;
                        box->done(0);
                        return;
                    }
                    QAbstractButton *ok = box->button(QMessageBox::Ok);
                    if (ok)
                        QTest::mouseClick(ok, Qt::LeftButton);
                },
                Qt::QueuedConnection);
        }
    });
    // A recipient the test server refuses: it takes only plain ASCII.
    const bool sent = datastore::mail::send(QString::fromUtf8("zo\xc3\xab@reader.test"), "x", "S");
    over = true;
    clicker.join();
    QCoreApplication::processEvents();
    EXPECT_FALSE(sent);
    EXPECT_GE(clicks.load(), 1);
    EXPECT_FALSE(forced.load()) << "the box took no click";
    EXPECT_EQ(datastore::mail::pending(), 0);
    mainwin::destroyInstance();
}

// A server's reply with words in angle brackets, shown in the program's
// box: the words are on screen, not read as markup and dropped.
TEST_F(EmailReminder, ARefusalInBracketsIsShownAsWritten)
{
    ui::install(nullptr);
    mainwin::instance();
    configure(testutil::env("HX_SMTP_PORT"), false, false, QString());
    std::atomic<bool> over{false};
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    std::thread closer([&] {
        while (!over) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
                    if (!box || !box->isVisible())
                        return;
                    if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"))) {
                        shown = label->text();
                        format = label->textFormat();
                    }
                    box->done(0);
                },
                Qt::QueuedConnection);
        }
    });
    // Two addresses in one sender: the server's syntax reply names
    // "<address>".
    init::prefsdictionary.setValue("emailFromAddr", "a@reader.test, b@reader.test");
    EXPECT_FALSE(datastore::mail::send(recipient(), "x", "S"));
    over = true;
    closer.join();
    EXPECT_TRUE(shown.contains("<address>")) << shown.toStdString();
    EXPECT_EQ(format, Qt::PlainText) << shown.toStdString();
    mainwin::destroyInstance();
}

TEST(EmailCompose, DefaultPortsAndTheMessageText)
{
    const QByteArray text = datastore::mail::compose("a@b.test", "c@d.test", "Line\r\nBcc: x@y", "Hi");
    EXPECT_TRUE(text.contains("\r\nX-Mailer: Halvex SMTP\r\n"));
    EXPECT_TRUE(text.contains("\r\nSubject: Line  Bcc: x@y\r\n")); // no header of its own
    EXPECT_TRUE(text.contains("Content-Type: text/plain; charset=UTF-8"));
    EXPECT_TRUE(datastore::mail::compose("", "c@d.test", "s", "x<html>").contains("Content-Type: text/html"));
    // A long subject folds into encoded words of at most 75 characters.
    const QByteArray folded =
        datastore::mail::compose("a@b.test", "c@d.test", QStringLiteral("\u00dcberf\u00e4llig \U0001F4DA ").repeated(30), "x");
    for (const QByteArray &line : folded.split('\n'))
        for (const QByteArray &word : line.trimmed().split(' '))
            if (word.startsWith("=?"))
                EXPECT_LE(word.size(), 75) << word.constData();
}

} // namespace
