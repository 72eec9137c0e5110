// The one-line prompt: OK and Return confirm with the typed text; Cancel
// and the other ways of closing give no answer, so a caller never acts on
// a stand-in text.
#include "appfixture.h"

#include "app/askwin.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace apptest;

class AskWin : public AppTest {
protected:
    // Fetches the prompt from askwin::instance() on every call, so a test takes the returned
    // pointer anew for each round. The text goes in after showWithin(), so nothing that showing
    // does to the field can replace it.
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
    // The typed text is masked on screen even when an address is asked for; answerText still holds
    // it in plain form.
    EXPECT_EQ(w->passFld()->echoMode(), QLineEdit::Password);
    QTest::mouseClick(w->okBtn(), Qt::LeftButton);
    EXPECT_EQ(w->result(), askwin::Result::Confirmed);
    EXPECT_EQ(w->answerText, QStringLiteral("a@example.org"));
    EXPECT_TRUE(w->isClosed());

    w = open(QStringLiteral("typed then cancelled"));
    QTest::mouseClick(w->cancelBtn(), Qt::LeftButton);
    EXPECT_TRUE(w->cancelled());
    // The field held text when Cancel was pressed, so an empty answer shows that cancelling does
    // not pass it on.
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
    // Key_Enter is the keypad's key and Key_Return the main one. The keypad key goes first, to the
    // same prompt, which has to stay open for the second press to confirm it.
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

TEST_F(AskWin, AskTellsTheCallerItWasCancelled)
{
    // Scripted replies, used in order: nullopt plays a cancelled prompt, the string a confirmed
    // one.
    rec.ui.promptAnswers = {std::nullopt, QStringLiteral("b@example.org")};
    EXPECT_EQ(askwin::ask(QStringLiteral("Enter an email address to send to"), QStringLiteral("Email"), false),
              std::nullopt);
    EXPECT_EQ(askwin::ask(QStringLiteral("Enter an email address to send to"), QStringLiteral("Email"), false),
              std::optional<QString>(QStringLiteral("b@example.org")));
    ASSERT_EQ(rec.ui.events.size(), 2);
    EXPECT_EQ(rec.ui.events[0].text, QStringLiteral("Enter an email address to send to"));
    EXPECT_EQ(rec.ui.events[0].title, QStringLiteral("Email"));
}
