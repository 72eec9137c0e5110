/*
 * Checks the question window and the service that asks through it. A button or key stores an
 * Answer, emits the answered signal and closes the window; deletion follows later, when flush()
 * runs. ui::service().question() does not return before its window has gone, so those tests
 * arrange the reply with answerLater() first. The service only uses these windows after
 * commondialogs::install(), which the fixture undoes after each test.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>

#include "dialogtest.h"
#include "uicommon/commondialogs.h"
#include "uicommon/yesno.h"
#include "ui/uiservice.h"

using dialogtest::child;
using ui::Answer;

namespace {
class YesNo : public ::testing::Test {
protected:
    dialogtest::Fresh fresh;
    void TearDown() override { commondialogs::uninstall(); }
};

TEST_F(YesNo, EachButtonStoresItsAnswerAndClosesTheWindow)
{
    struct Case {
        const char *button;
        Answer answer;
    };
    const Case cases[] = {{"yesBtn", Answer::Yes}, {"noBtn", Answer::No}, {"cancelBtn", Answer::Cancel}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        yesno *w = yesno::instance();
        // The last argument asks for the Cancel button, so that all three buttons can be clicked.
        w->setQuestion(QStringLiteral("Delete Item?"), QStringLiteral("Delete"), true);
        w->showWithin(nullptr);
        // Becomes null when the window is deleted, so the release can be checked without touching
        // a dangling pointer.
        QPointer<yesno> guard(w);
        Answer got = Answer::Yes;
        // The count is needed besides the answer: got starts as Yes, which the first case would
        // accept even if no signal came.
        int signals_ = 0;
        QObject::connect(w, &yesno::answered, [&](Answer a) {
            got = a;
            ++signals_;
        });
        ASSERT_TRUE(dialogtest::clickButton(w, c.button));
        EXPECT_EQ(signals_, 1);
        EXPECT_EQ(got, c.answer);
        // Closed but not yet deleted, so w can still be read here; after flush() it must not be
        // used.
        EXPECT_TRUE(w->hasAnswer());
        EXPECT_EQ(w->answer(), c.answer);
        EXPECT_EQ(yesno::openWindow(), nullptr);
        dialogtest::flush();
        EXPECT_TRUE(guard.isNull()) << "the answered window is released";
    }
}

TEST_F(YesNo, EveryQuestionStartsFromTheDesignTexts)
{
    yesno *first = yesno::instance();
    EXPECT_EQ(first->notifLbl()->text(), QStringLiteral("Untitled"));
    EXPECT_EQ(first->notifLbl2()->text(), QStringLiteral("Save?"));
    // The window has not been shown, so isVisible() would be false for every child. isVisibleTo()
    // tells whether the button itself is hidden.
    EXPECT_FALSE(first->cancelBtn()->isVisibleTo(first));
    // Changes both texts and the Cancel button, the three things the next question must not
    // inherit.
    first->setQuestion(QStringLiteral("Overwrite Existing Label/Layout?"), QStringLiteral("Overwrite"), true);
    first->showWithin(nullptr);
    EXPECT_EQ(yesno::instance(), first) << "an open question is the shared instance";
    first->noBtn_Action();
    dialogtest::flush();

    yesno *second = yesno::instance();
    EXPECT_EQ(second->notifLbl()->text(), QStringLiteral("Untitled"));
    EXPECT_EQ(second->notifLbl2()->text(), QStringLiteral("Save?"));
    EXPECT_FALSE(second->cancelBtn()->isVisibleTo(second));
    second->closeWindow();
}

TEST_F(YesNo, ReturnAndLineFeedAnswerYesOtherKeysDoNothing)
{
    struct Case {
        const char *name;
        int key;
        QString text;
        Qt::KeyboardModifiers mods;
        bool withCancel;
        bool closes;
        Answer answer;
    };
    // Line feed arrives as Ctrl+J and counts like Return. Escape works only where there is a
    // Cancel button, and the letters y and n are no shortcuts. In the rows that do not close the
    // window the answer is just a filler, as the loop never compares it.
    const Case cases[] = {
        {"return", Qt::Key_Return, "\r", Qt::NoModifier, false, true, Answer::Yes},
        {"line feed", Qt::Key_J, "\n", Qt::ControlModifier, false, true, Answer::Yes},
        {"escape without cancel", Qt::Key_Escape, "\x1b", Qt::NoModifier, false, false, Answer::No},
        {"y", Qt::Key_Y, "y", Qt::NoModifier, false, false, Answer::No},
        {"n", Qt::Key_N, "n", Qt::NoModifier, false, false, Answer::No},
        {"escape with cancel", Qt::Key_Escape, "\x1b", Qt::NoModifier, true, true, Answer::Cancel},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        yesno *w = yesno::instance();
        w->setQuestion(QStringLiteral("Save Changes?"), QStringLiteral("Save?"), c.withCancel);
        w->showWithin(nullptr);
        dialogtest::key(w, c.key, c.text, c.mods);
        EXPECT_EQ(yesno::openWindow() == nullptr, c.closes);
        EXPECT_EQ(w->hasAnswer(), c.closes);
        // A question that stayed open has to be closed by hand, or instance() would hand the same
        // window to the next case.
        if (c.closes)
            EXPECT_EQ(w->answer(), c.answer);
        else
            w->closeWindow();
        dialogtest::flush();
    }
}

TEST_F(YesNo, TheWindowManagersCloseOnlyCancelsAQuestionThatHasCancel)
{
    yesno *w = yesno::instance();
    w->setQuestion(QStringLiteral("Reserve?"), QString(), false);
    w->showWithin(nullptr);
    // Without a Cancel button there is no answer this could stand for, so the close is refused and
    // the window stays.
    w->close();
    EXPECT_TRUE(w->isVisible()) << "only Yes and No close the question";
    EXPECT_FALSE(w->hasAnswer());

    // The same window, still open, is asked again with Cancel; now the identical close() is
    // accepted and counts as Cancel.
    w->setQuestion(QStringLiteral("Reserve?"), QString(), true);
    w->close();
    EXPECT_TRUE(w->hasAnswer());
    EXPECT_EQ(w->answer(), Answer::Cancel);
    dialogtest::flush();
}

TEST_F(YesNo, TheServiceAsksThroughTheWindowOverTheMainWindow)
{
    QWidget main;
    main.setGeometry(100, 80, 900, 600);
    main.show();
    // Declared after main, so it is destroyed before the widget it points to.
    dialogtest::MainWindowAt host(&main);
    commondialogs::install();

    struct Case {
        const char *button;
        bool withCancel;
        Answer answer;
    };
    const Case cases[] = {{"yesBtn", false, Answer::Yes}, {"noBtn", false, Answer::No}, {"cancelBtn", true, Answer::Cancel}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        // Filled in while the window is up and compared after the call, when the window has closed
        // and should no longer be read. The references stay valid because question() returns
        // before these go out of scope.
        QString question, title;
        QWidget *parent = nullptr;
        bool cancelShown = false;
        dialogtest::answerLater<yesno>([] { return yesno::openWindow(); },
                                       [&](yesno *w) {
                                           question = w->notifLbl()->text();
                                           title = w->notifLbl2()->text();
                                           parent = w->parentWidget();
                                           cancelShown = w->cancelBtn()->isVisible();
                                           dialogtest::clickButton(w, c.button);
                                       });
        // Blocks until the reply arranged above has clicked a button.
        const Answer a = ui::service().question(QStringLiteral("Extend Due Back Date?"), QStringLiteral("Extend?"),
                                                c.withCancel, nullptr);
        EXPECT_EQ(a, c.answer);
        EXPECT_EQ(question, QStringLiteral("Extend Due Back Date?"));
        EXPECT_EQ(title, QStringLiteral("Extend?"));
        EXPECT_EQ(parent, &main) << "a question without a parent is shown on the main window";
        EXPECT_EQ(cancelShown, c.withCancel);
        dialogtest::flush();
    }
}

// A question longer than the label's four lines grows the window, the
// buttons below every line of it; a short question after it has the window
// at its own size again. The window kept its size, and the lines past the
// fourth were cut off, the part saying what to do among them.
TEST_F(YesNo, ALongQuestionGrowsTheWindowSoNoLineIsCutOff)
{
    QWidget main;
    main.setGeometry(100, 80, 900, 600);
    main.show();
    dialogtest::MainWindowAt host(&main);
    commondialogs::install();
    const QString longQuestion =
        QStringLiteral("The settings could not be saved: the preferences file \"/home/someone/.local/share/HalvexPro/"
                       "Preferences/HXEPrefs.prf\" could not be written, so the settings changed since Halvex "
                       "started are lost if it quits now. Quit anyway? Choose No to stay, make room on the disk or "
                       "make the file and its folder writable, then quit again.");
    // The long question comes first, so the short one also proves that the grown height is not
    // kept.
    const struct {
        QString question;
        bool grows;
    } cases[] = {{longQuestion, true}, {QStringLiteral("Extend Due Back Date?"), false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.question.toStdString());
        int windowHeight = 0, labelHeight = 0, needed = 0, labelBottom = 0, buttonsTop = 0;
        dialogtest::answerLater<yesno>([] { return yesno::openWindow(); },
                                       [&](yesno *w) {
                                           QLabel *label = w->notifLbl();
                                           windowHeight = w->height();
                                           labelHeight = label->height();
                                           // The height the wrapped text needs at the label's
                                           // present width; a label lower than this would cut
                                           // lines off.
                                           needed = label->heightForWidth(label->width());
                                           labelBottom = label->geometry().bottom();
                                           buttonsTop = w->yesBtn()->geometry().top();
                                           dialogtest::clickButton(w, "yesBtn");
                                       });
        EXPECT_EQ(ui::service().question(c.question, QStringLiteral("Quit?"), false, nullptr), Answer::Yes);
        EXPECT_GE(labelHeight, needed);
        // bottom() is the label's last row of pixels, so a label at 40 with height 60 ends at 99
        // and the buttons may start at 100.
        EXPECT_LT(labelBottom, buttonsTop);
        // 153 is the window's own height, which the short question must give exactly.
        if (c.grows)
            EXPECT_GT(windowHeight, 153);
        else
            EXPECT_EQ(windowHeight, 153);
        dialogtest::flush();
    }
}

// A question whose window goes without an answer (deleted under it, as its
// parent's end takes it along) answers as the last answered question did,
// a Cancel counting as No; before any answer, No.
TEST_F(YesNo, AQuestionLeftUnansweredTakesTheLastAnswer)
{
    QWidget main;
    main.show();
    dialogtest::MainWindowAt host(&main);
    commondialogs::install();
    struct Step {
        const char *button;  // nullptr: the window is deleted unanswered
        bool withCancel;
        Answer answer;
    };
    // The steps form one sequence and cannot be reordered. Steps 3 and 4 repeat the Yes of step 2,
    // which shows that an unanswered question does not alter what is remembered. Step 8 returns
    // Cancel to its own caller, but step 9 gets No from it.
    const Step steps[] = {{nullptr, false, Answer::No},     {"yesBtn", false, Answer::Yes},
                          {nullptr, false, Answer::Yes},    {nullptr, false, Answer::Yes},
                          {"noBtn", false, Answer::No},     {nullptr, false, Answer::No},
                          {"yesBtn", true, Answer::Yes},    {"cancelBtn", true, Answer::Cancel},
                          {nullptr, true, Answer::No}};
    int n = 0;
    for (const Step &s : steps) {
        SCOPED_TRACE(testing::Message() << "step " << ++n << " " << (s.button ? s.button : "unanswered"));
        dialogtest::answerLater<yesno>([] { return yesno::openWindow(); },
                                       [&](yesno *w) {
                                           // Deleting the window must end the wait as a click
                                           // does, or question() would never return.
                                           if (s.button)
                                               dialogtest::clickButton(w, s.button);
                                           else
                                               delete w;
                                       });
        EXPECT_EQ(ui::service().question(QStringLiteral("Extend?"), QString(), s.withCancel, nullptr), s.answer);
        dialogtest::flush();
    }
}

TEST_F(YesNo, TheTestRecorderStillAnswersWhenTheWindowsAreInstalled)
{
    commondialogs::install();
    // Created after install(), so it takes over from the windows that were just put in place.
    ui::ScopedRecordingUi rec;
    // The prepared No makes askYesNo() return false, without a window being opened.
    rec.ui.answers = {Answer::No};
    EXPECT_FALSE(ui::askYesNo(QStringLiteral("Delete Item?"), QStringLiteral("Delete")));
    EXPECT_EQ(rec.ui.questions(), QStringList{QStringLiteral("Delete Item?")});
    EXPECT_EQ(yesno::openWindow(), nullptr);
}

TEST_F(YesNo, HeadingBarIsBlueWithAWhiteTitle)
{
    yesno *w = yesno::instance();
    w->setQuestion(QStringLiteral("Delete Item?"), QStringLiteral("Delete"));
    const QImage withTitle = uitest::render(w);
    EXPECT_EQ(uitest::rgb(withTitle, 440, 20), QColor(0, 103, 186));
    // The edge lines: black and white at 75 percent transparency.
    EXPECT_EQ(uitest::rgb(withTitle, 440, 0), QColor(0, 77, 139));
    // White at a quarter strength over the bar's 0, 103, 186: 0.75 * 103 + 0.25 * 255 = 141, and
    // likewise 64 and 203. The black line above keeps three quarters of the bar's colour, 77 and
    // 139.
    EXPECT_EQ(uitest::rgb(withTitle, 440, 1), QColor(64, 141, 203));
    EXPECT_TRUE(uitest::anyPixel(withTitle, QRect(22, 9, 120, 20), Qt::white, 40));

    // The same window gets an empty title, so this also shows that the earlier one is painted
    // over.
    w->setQuestion(QStringLiteral("Delete Item?"), QString());
    const QImage empty = uitest::render(w);
    // The search starts at row 4, below the light edge line in row 1, which is there with or
    // without a title.
    EXPECT_FALSE(uitest::anyPixel(empty, QRect(2, 4, 440, 30), Qt::white, 60)) << "no title: an empty bar";
    // The icon fills its 80 by 80 canvas.
    EXPECT_NE(uitest::rgb(empty, 60, 91), QColor(255, 255, 255));
    // Never shown, but still the shared instance, so it is closed rather than left to the next
    // test.
    w->closeWindow();
}

} // namespace
