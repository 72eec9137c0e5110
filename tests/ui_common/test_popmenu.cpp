/*
 * Tests popmenu, which keeps a QMenu next to its own lists of row texts and tags and reports a
 * choice through listIndex and the Action signal. Addrow extends the menu and the lists together,
 * whereas Append, Insert, Remove and DeleteAll leave the lists alone, so menu positions and list
 * indexes can drift apart. Menu builds the usual three rows and records the Action texts, and a
 * ScopedMenuChooser answers open() in place of a user.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <stdexcept>

#include "uicommon/popmenu.h"
#include "uicommon/uicommon.h"
#include "uitest.h"

namespace {

// "Print", "-", "Page SetUp" as the owners build their menus.
struct Menu {
    popmenu m;
    QStringList actions;
    Menu()
    {
        m.Addrow("Print");
        m.Addrow("-");
        m.Addrow("Page SetUp");
        QObject::connect(&m, &popmenu::Action, [this](const QString &t) { actions << t; });
    }
};

} // namespace

TEST(popmenu, RowsKeepTextsTagsAndCount)
{
    Menu menu;
    EXPECT_EQ(menu.m.Count, 3);
    EXPECT_EQ(menu.m.items, QStringList({"Print", "-", "Page SetUp"}));
    EXPECT_EQ(menu.m.RowTag, QStringList({"", "", ""}));
    // Tags run parallel to the texts, so right after an Addrow the new row's tag is at Count - 1.
    menu.m.RowTag[menu.m.Count - 1] = "setup";

    // The "-" row is a separator line between two items.
    const QList<QAction *> rows = menu.m.popster()->actions();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_FALSE(rows[0]->isSeparator());
    EXPECT_TRUE(rows[1]->isSeparator());
    EXPECT_FALSE(rows[2]->isSeparator());
    EXPECT_EQ(uicommon::menuTexts(menu.m.popster()), QStringList({"Print", "-", "Page SetUp"}));
}

TEST(popmenu, AChoiceSetsListIndexAndRaisesAction)
{
    struct Case {
        const char *name;
        uicommon::MenuChooser chooser;
        int listIndex;
        QStringList actions;
    };
    // listIndex is found by looking up the chosen text in items, ignoring case, and taking the
    // first match; it is not the menu row. The menu holds Print, -, Page SetUp, About, Copies,
    // Copies, PRINT, but items lacks About. Menu row 5, the second Copies, therefore gives 3,
    // PRINT gives 0 and About gives -1.
    const std::vector<Case> cases = {
        {"Page SetUp", uicommon::chooseText("Page SetUp"), 2, {"Page SetUp"}},
        {"Print", uicommon::chooseRow(0), 0, {"Print"}},
        // A separator cannot be chosen: the menu counts as dismissed.
        {"the separator row", uicommon::chooseRow(1), 7, {}},
        {"dismissed", uicommon::chooseRow(-1), 7, {}},
        {"added with Append only", uicommon::chooseText("About"), -1, {"About"}},
        {"same text twice: the second gives the first", uicommon::chooseRow(5), 3, {"Copies"}},
        {"letter case ignored", uicommon::chooseText("PRINT"), 0, {"PRINT"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Menu menu;
        menu.m.Append("About");
        menu.m.Addrow("Copies");
        menu.m.Addrow("Copies");
        menu.m.Addrow("PRINT");
        // A value that no choice here produces, so a 7 afterwards shows that a dismissed menu
        // leaves listIndex untouched.
        menu.m.listIndex = 7;
        uicommon::ScopedMenuChooser chooser(c.chooser);
        menu.m.open(nullptr, QPoint(100, 100));
        EXPECT_EQ(menu.m.listIndex, c.listIndex);
        EXPECT_EQ(menu.actions, c.actions);
    }
}

TEST(popmenu, InsertRemoveAndDelete)
{
    Menu menu;
    menu.m.Insert(0, "Preview");
    EXPECT_EQ(menu.m.Count, 4);
    EXPECT_EQ(menu.m.items.size(), 3); // the lists stay
    EXPECT_EQ(uicommon::menuTexts(menu.m.popster()), QStringList({"Preview", "Print", "-", "Page SetUp"}));
    // A position equal to Count is allowed and adds at the end; Remove needs an existing row, 0 to
    // Count - 1. Calls outside the range throw and leave Count as it was.
    menu.m.Insert(4, "Last");
    menu.m.Remove(1);
    EXPECT_EQ(uicommon::menuTexts(menu.m.popster()), QStringList({"Preview", "-", "Page SetUp", "Last"}));
    EXPECT_EQ(menu.m.Count, 4);
    EXPECT_THROW(menu.m.Insert(6, "X"), std::out_of_range);
    EXPECT_THROW(menu.m.Remove(4), std::out_of_range);
    EXPECT_EQ(menu.m.Count, 4);

    QMenu *before = menu.m.popster();
    // The QMenu is replaced rather than emptied, so a pointer from popster() must be fetched again
    // after this call. The texts in items survive; DeleteAllRows below clears them and the tags
    // too.
    menu.m.DeleteAll(99);
    EXPECT_NE(menu.m.popster(), before);
    EXPECT_TRUE(menu.m.popster()->actions().isEmpty());
    EXPECT_EQ(menu.m.Count, 0);
    EXPECT_EQ(menu.m.items.size(), 3);

    menu.m.DeleteAllRows();
    EXPECT_EQ(menu.m.Count, 0);
    EXPECT_TRUE(menu.m.items.isEmpty());
    EXPECT_TRUE(menu.m.RowTag.isEmpty());
    popmenu empty;
    empty.DeleteAllRows();
    EXPECT_EQ(empty.Count, 0);
}

TEST(popmenu, AmpersandsAreShownAndReturnedAsTyped)
{
    popmenu m;
    m.Addrow("Tom & Jerry");
    QString chosen;
    QObject::connect(&m, &popmenu::Action, [&](const QString &t) { chosen = t; });
    uicommon::ScopedMenuChooser chooser(uicommon::chooseRow(0));
    m.open();
    EXPECT_EQ(chosen, QString("Tom & Jerry"));
    EXPECT_EQ(m.listIndex, 0);
    // QMenu takes a single ampersand as the mark of a shortcut letter, so the action holds it
    // doubled, and the doubling is undone before Action is raised.
    EXPECT_EQ(m.popster()->actions().at(0)->text(), QString("Tom && Jerry"));
}

TEST(popmenu, WithoutAChooserAndWithoutADisplayTheMenuIsDismissed)
{
    Menu menu;
    menu.m.open();
    EXPECT_TRUE(menu.actions.isEmpty());
    // 0 is also the index of "Print", so listIndex alone does not show a dismissal; the empty
    // actions list does.
    EXPECT_EQ(menu.m.listIndex, 0);
}

TEST(popmenu, PaintsAOnePixelFrame)
{
    popmenu m;
    const QImage img = uitest::render(&m, Qt::white);
    EXPECT_EQ(m.size(), QSize(32, 32));
    EXPECT_EQ(uitest::rgb(img, 0, 0), QColor(0, 0, 0));
    // Column 31 is the last of the 32, so the right side of the frame has to be drawn at width - 1
    // to be seen.
    EXPECT_EQ(uitest::rgb(img, 31, 16), QColor(0, 0, 0));
    EXPECT_EQ(uitest::rgb(img, 16, 16), QColor(255, 255, 255));
}
