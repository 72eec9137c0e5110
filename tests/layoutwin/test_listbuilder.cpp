// "Edit Popup Menu": rows added, edited, taken out and handed back.
#include "layoutwin/listbuilder.h"
#include "uicommon/ButtonBox.h"
#include "uitable/kinds.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using layoutwin::ListBuilderWindow;

QStringList rowsOf(ListBuilderWindow &w)
{
    QStringList r;
    for (int i = 0; i < w.mainLst()->ListCount(); ++i)
        r << w.mainLst()->Cell(i, 0);
    return r;
}

TEST(ListBuilder, PlusTwiceThenDoneGivesTwoUntitled)
{
    ListBuilderWindow w;
    w.addBtn()->push();
    w.addBtn()->push();
    EXPECT_EQ(w.LastIndex, 1);
    w.doneBtn()->push();
    EXPECT_EQ(w.Values, (QStringList{"Untitled", "Untitled"}));
    EXPECT_FALSE(w.isVisible());
}

TEST(ListBuilder, ARowBeingEditedComesBackAsTyped)
{
    ListBuilderWindow w;
    w.addRow(QStringLiteral("Red"));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.addBtn()->push();
    auto *editor = w.mainLst()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "Blue");
    w.doneBtn()->push();
    EXPECT_EQ(w.Values, (QStringList{"Red", "Blue"}));
}

TEST(ListBuilder, KeysAndRemoval)
{
    ListBuilderWindow w;
    for (const char *v : {"A", "", "A", "D"})
        w.addRow(QString::fromLatin1(v));
    // Nothing selected: Backspace and Delete take nothing and are taken.
    w.mainLst()->clearSelection();
    w.mainLst()->setCurrentCell(-1, -1);
    EXPECT_TRUE(w.mainLst_KeyDown(QString(QChar(8))));
    EXPECT_TRUE(w.mainLst_KeyDown(QString(QChar(127))));
    w.remBtn()->push();
    EXPECT_EQ(rowsOf(w).size(), 4);
    // Tab on the last row opens nothing; Escape goes to the list.
    w.mainLst()->setCurrentCell(3, 0);
    EXPECT_TRUE(w.mainLst_KeyDown(QString(QChar(9))));
    for (QLineEdit *editor : w.mainLst()->findChildren<QLineEdit *>())
        EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(w.mainLst_KeyDown(QString(QChar(27))));
    // Delete takes the selected row.
    w.mainLst()->selectRow(0);
    EXPECT_TRUE(w.mainLst_KeyDown(QString(QChar(127))));
    w.doneBtn()->push();
    // Empty texts and duplicates come back as shown, in order.
    EXPECT_EQ(w.Values, (QStringList{"", "A", "D"}));
}

TEST(ListBuilder, DoneOnNothingIsNothingAndEscapeKeepsTheOpenersRows)
{
    {
        ListBuilderWindow w;
        w.doneBtn()->push();
        EXPECT_TRUE(w.Values.isEmpty());
    }
    ListBuilderWindow w;
    w.addRow(QStringLiteral("Red"));
    w.addRow(QStringLiteral("Green"));
    w.addBtn()->push();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(w.Values, (QStringList{"Red", "Green"}));
    EXPECT_FALSE(w.isVisible());
}

} // namespace
