// The one-line prompt: OK and Return confirm with the typed text; Cancel
// and the other ways of closing give no answer, so a caller never acts on
// a stand-in text.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "dialogtest.h"
#include "uicommon/askwin.h"
#include "uicommon/commondialogs.h"
#include "ui/uiservice.h"

namespace {
class AskWin : public ::testing::Test {
protected:
    dialogtest::Fresh fresh;
    void TearDown() override { commondialogs::uninstall(); }
    askwin *open(const QString &typed)
    {
        askwin *w = askwin::instance();
        w->StaticText1(3)->setText(QStringLiteral("Enter an email address to send to"));
        w->StaticText1(0)->setText(QStringLiteral("Email"));
        w->showWithin(nullptr);
        w->passFld()->setText(typed);
        return w;
    }
};

TEST_F(AskWin, ConfirmAndCancel)
{
    askwin *w = open(QStringLiteral("a@example.org"));
    EXPECT_EQ(w->size(), QSize(410, 135));
    EXPECT_EQ(w->passFld()->echoMode(), QLineEdit::Password);
    QTest::mouseClick(w->okBtn(), Qt::LeftButton);
    EXPECT_EQ(w->result(), askwin::Result::Confirmed);
    EXPECT_EQ(w->answerText, QStringLiteral("a@example.org"));
    EXPECT_TRUE(w->isClosed());

    w = open(QStringLiteral("typed then cancelled"));
    QTest::mouseClick(w->cancelBtn(), Qt::LeftButton);
    EXPECT_TRUE(w->cancelled());
    EXPECT_TRUE(w->answerText.isEmpty());

    // An empty field confirmed is an empty answer, not a cancel.
    w = open(QString());
    QTest::mouseClick(w->okBtn(), Qt::LeftButton);
    EXPECT_FALSE(w->cancelled());
    EXPECT_TRUE(w->answerText.isEmpty());
}

TEST_F(AskWin, ReturnConfirmsEnterAndEscapeDoNot)
{
    askwin *w = open(QStringLiteral("x@example.org"));
    QTest::keyClick(w->passFld(), Qt::Key_Enter);
    EXPECT_EQ(w->result(), askwin::Result::Open);
    QTest::keyClick(w->passFld(), Qt::Key_Return);
    EXPECT_EQ(w->result(), askwin::Result::Confirmed);
    EXPECT_EQ(w->answerText, QStringLiteral("x@example.org"));

    w = open(QStringLiteral("y@example.org"));
    QTest::keyClick(w->passFld(), Qt::Key_Escape);
    EXPECT_TRUE(w->cancelled());
    EXPECT_TRUE(w->answerText.isEmpty());
}

// The program's prompt service, as start-up routes it, asks with this
// window: the message over the field, the caption beside it, the field
// masked only for a password; the typed text comes back as typed, and
// Cancel or Escape tell the caller that nothing was answered.
TEST_F(AskWin, TheProgramsPromptIsThisWindow)
{
    commondialogs::install();
    struct Case {
        const char *name;
        bool password;
        std::function<void(askwin *)> leave;
        bool answered;
        QString value;
    };
    const QString odd = QStringLiteral(" a/b\\c \"q\" 50% ");
    const Case cases[] = {
        {"typed, then Return", false,
         [&](askwin *w) {
             QTest::keyClicks(w->passFld(), odd);
             QTest::keyClick(w->passFld(), Qt::Key_Return);
         },
         true, odd},
        {"nothing typed, OK", false, [](askwin *w) { QTest::mouseClick(w->okBtn(), Qt::LeftButton); }, true, QString()},
        {"typed, then Escape", false,
         [](askwin *w) {
             QTest::keyClicks(w->passFld(), QStringLiteral("x@example.org"));
             QTest::keyClick(w->passFld(), Qt::Key_Escape);
         },
         false, QStringLiteral("before")},
        {"a password, then Cancel", true,
         [](askwin *w) {
             QTest::keyClicks(w->passFld(), QStringLiteral("s3cret"));
             QTest::mouseClick(w->cancelBtn(), Qt::LeftButton);
         },
         false, QStringLiteral("before")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList texts;
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        bool focused = false;
        dialogtest::answerLater<askwin>([] { return askwin::instance(); },
                                        [&](askwin *w) {
                                            texts = QStringList{w->StaticText1(3)->text(), w->StaticText1(0)->text(),
                                                                w->passFld()->text()};
                                            echo = w->passFld()->echoMode();
                                            focused = w->passFld()->hasFocus() ||
                                                      w->focusWidget() == w->passFld();
                                            c.leave(w);
                                        });
        QString value = QStringLiteral("before");
        EXPECT_EQ(ui::service().prompt(QStringLiteral("Enter an email address to send to"), QStringLiteral("Email"),
                                       value, c.password),
                  c.answered);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(texts, (QStringList{"Enter an email address to send to", "Email", ""}));
        EXPECT_EQ(echo, c.password ? QLineEdit::Password : QLineEdit::Normal);
        EXPECT_TRUE(focused) << "the field takes the typing at once";
        dialogtest::flush();
    }
}

} // namespace
