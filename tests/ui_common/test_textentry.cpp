/*
 * Checks the window that asks for a text of several lines. A caller puts its text in myText and in
 * the editable mainTxt, shows the window, and afterwards reads didCancel and myText. Of the ways
 * out tried here, only Ok copies the edited text to myText and clears didCancel. showWithin()
 * returns at once, while showModalWithin() holds the caller until the window closes.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QClipboard>
#include <QMimeData>
#include <QTextEdit>

#include "dialogtest.h"
#include "uicommon/textEntry.h"

using dialogtest::child;

namespace {
class TextEntry : public ::testing::Test {
protected:
    dialogtest::Fresh fresh;
};

TEST_F(TextEntry, StartsInTheDesignState)
{
    textEntry w;
    EXPECT_TRUE(w.myText.isEmpty());
    // Starting as cancelled means that a window which goes without Ok already reads correctly.
    EXPECT_TRUE(w.didCancel);
    EXPECT_EQ(w.mainLbl()->text(), QStringLiteral("Enter Value Below"));
    EXPECT_EQ(w.size(), QSize(436, 260));
    EXPECT_EQ(child<ButtonBox>(&w, "okBtn")->text(), QStringLiteral("Ok"));
    EXPECT_EQ(child<ButtonBox>(&w, "cancelBtn")->text(), QStringLiteral("Cancel"));
}

TEST_F(TextEntry, OkHandsBackTheTextEveryOtherWayKeepsTheCallersText)
{
    struct Case {
        const char *name;
        std::function<void(textEntry &)> leave;
        bool cancelled;
    };
    const Case cases[] = {
        {"Ok", [](textEntry &w) { dialogtest::clickButton(&w, "okBtn"); }, false},
        {"Cancel", [](textEntry &w) { dialogtest::clickButton(&w, "cancelBtn"); }, true},
        {"Escape", [](textEntry &w) { dialogtest::key(&w, Qt::Key_Escape, "\x1b"); }, true},
        {"window manager's close", [](textEntry &w) { w.close(); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        textEntry w;
        // The two are set separately: myText is what a cancel must leave alone, mainTxt what the
        // user edits.
        w.myText = QStringLiteral("Custom1 = 'Red'");
        w.mainTxt()->setPlainText(QStringLiteral("Custom1 = 'Red'"));
        w.showWithin(nullptr);
        // A no-break space is handed back as one.
        const QString typed = QStringLiteral("first\u00a0line\nsecond line");
        w.mainTxt()->setPlainText(typed);
        // The window is a local variable, so its fields can still be read after it has closed.
        c.leave(w);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(w.didCancel, c.cancelled);
        // QTextEdit::toPlainText() turns a no-break space into an ordinary one, so this comparison
        // fails if Ok takes the text from there unchanged.
        EXPECT_EQ(w.myText, c.cancelled ? QStringLiteral("Custom1 = 'Red'") : typed);
    }
}

TEST_F(TextEntry, ReturnStartsANewLineAndOkWithNothingGivesAnEmptyText)
{
    textEntry w;
    w.myText = QStringLiteral("Blue");
    w.mainTxt()->setPlainText(QStringLiteral("Blue"));
    w.showWithin(nullptr);
    // setPlainText() leaves the cursor at the start; without this move the new line and the G
    // would land before "Blue".
    w.mainTxt()->moveCursor(QTextCursor::End);
    dialogtest::key(w.mainTxt(), Qt::Key_Return, "\r");
    dialogtest::key(w.mainTxt(), Qt::Key_G, "G");
    EXPECT_TRUE(w.isVisible()) << "the window has no default button";
    EXPECT_EQ(w.mainTxt()->toPlainText(), QStringLiteral("Blue\nG"));

    w.mainTxt()->clear();
    // An empty text is a valid answer; didCancel is what tells it from a cancel.
    w.okBtn_Action();
    EXPECT_FALSE(w.didCancel);
    EXPECT_TRUE(w.myText.isEmpty());
}

TEST_F(TextEntry, StylingOfPastedTextIsNotHandedBack)
{
    textEntry w;
    w.showWithin(nullptr);
    // A paste of styled text keeps its styling in the text area.
    auto *styled = new QMimeData;
    styled->setHtml(QStringLiteral("<b>Bold</b> and <i>italic</i>"));
    // The clipboard takes ownership of the mime data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(styled);
    w.mainTxt()->paste();
    // Makes sure the styling did arrive, since the last check would prove nothing if the paste had
    // been plain.
    ASSERT_TRUE(w.mainTxt()->toHtml().contains(QStringLiteral("font-weight")));
    w.okBtn_Action();
    EXPECT_EQ(w.myText, QStringLiteral("Bold and italic"));
}

TEST_F(TextEntry, ResizingKeepsTheButtonsInTheCornerAndGrowsTheText)
{
    textEntry w;
    w.show();
    w.resize(600, 400);
    auto *ok = child<ButtonBox>(&w, "okBtn");
    auto *cancel = child<ButtonBox>(&w, "cancelBtn");
    // The window grew from 436 x 260 to 600 x 400, by 164 and 140. The buttons move by both
    // amounts, the text area grows by both, and the label only gets wider.
    EXPECT_EQ(ok->geometry(), QRect(350 + 164, 229 + 140, 75, 20));
    EXPECT_EQ(cancel->geometry(), QRect(263 + 164, 229 + 140, 75, 20));
    EXPECT_EQ(w.mainTxt()->geometry(), QRect(11, 40, 414 + 164, 180 + 140));
    EXPECT_EQ(w.mainLbl()->geometry(), QRect(20, 11, 396 + 164, 20));
    w.closeWindow();
}

TEST_F(TextEntry, AWaitingCallerResumesWhenTheWindowCloses)
{
    QWidget parent;
    parent.resize(800, 500);
    parent.show();
    textEntry w;
    w.mainTxt()->setPlainText(QStringLiteral("old"));
    // Arranged beforehand, because showModalWithin() does not return until the window has been
    // closed. The first function supplies the window to answer, here the local one.
    dialogtest::answerLater<textEntry>([&w] { return &w; },
                                       [](textEntry *t) {
                                           t->mainTxt()->setPlainText(QStringLiteral("new"));
                                           dialogtest::clickButton(t, "okBtn");
                                       });
    w.showModalWithin(&parent);
    EXPECT_EQ(w.parentWidget(), &parent);
    EXPECT_FALSE(w.didCancel);
    EXPECT_EQ(w.myText, QStringLiteral("new"));
}

} // namespace
