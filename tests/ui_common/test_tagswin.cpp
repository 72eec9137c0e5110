/*
 * Checks the window that lists the merge tags: its fixed table, its window settings, the tinting
 * of alternate rows and the single instance it shares while open. The first test reads the table's
 * items, the second grabs pixels from the table's viewport. Both get the window from instance()
 * and close it at the end, so neither leaves it open for the next.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTableWidget>

#include "dialogtest.h"
#include "uicommon/tagswin.h"

namespace {
class MergeTags : public ::testing::Test {
protected:
    dialogtest::Fresh fresh;
};

TEST_F(MergeTags, ListsExactlyTheEightTagsWithTheirDescriptions)
{
    tagswin *w = tagswin::instance();
    QTableWidget *list = dialogtest::child<QTableWidget>(w, "Listbox1");
    ASSERT_NE(list, nullptr);
    const QStringList expected[] = {
        {"<Title>", "The users title eg. Mr, Mrs etc.."},
        {"<FirstName>", "The users first name."},
        {"<SurName>", "The users surname."},
        {"<ItemList>", "The list of overdue items line seperated."},
        {"<FineTotal>", "The total fine amount of all overdue items for this user."},
        {"<ItemCount>", "The total number of overdue items for this user."},
        {"<FineAmount>", "The fine amount set in preferences."},
        {"<FineDays>", "The amount of days between fining set in preferences. e.g. 3 days"},
    };
    // ASSERT stops the test on a wrong count; the loop below would otherwise dereference the null
    // that item() returns for a missing cell.
    ASSERT_EQ(list->rowCount(), 8);
    ASSERT_EQ(list->columnCount(), 2);
    for (int r = 0; r < 8; ++r) {
        EXPECT_EQ(list->item(r, 0)->text(), expected[r][0]) << r;
        EXPECT_EQ(list->item(r, 1)->text(), expected[r][1]) << r;
        EXPECT_FALSE(list->item(r, 0)->flags() & Qt::ItemIsEditable);
    }
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), QStringLiteral("Tag"));
    EXPECT_EQ(list->horizontalHeaderItem(1)->text(), QStringLiteral("Description"));
    EXPECT_EQ(list->columnWidth(0), 120);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Available Tags"));
    EXPECT_EQ(w->windowModality(), Qt::NonModal);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    w->closeWindow();
}

TEST_F(MergeTags, EvenRowsAreTintedAlsoBelowTheLastTag)
{
    tagswin *w = tagswin::instance();
    w->show();
    QTableWidget *list = w->Listbox1();
    // The viewport excludes the header, so y = 0 is the top of the first row.
    const QImage img = list->viewport()->grab().toImage();
    const QColor tint(232, 235, 255);
    // Column 0 is 120 wide, so 300 falls in the description column.
    const int x = 300;
    // Rows are 30 high, which puts the middle of row r at r * 30 + 15: 15, 45, 75.
    EXPECT_EQ(uitest::rgb(img, x, 15), tint) << "row 0";
    EXPECT_NE(uitest::rgb(img, x, 45), tint) << "row 1";
    EXPECT_EQ(uitest::rgb(img, x, 75), tint) << "row 2";
    // Rows 8, 10 ... below the tags.
    EXPECT_EQ(uitest::rgb(img, x, 8 * 30 + 15), tint);
    // The eight tags end with row 7, so rows 8 to 10 have no items and their colour has to come
    // from the painting of the empty area.
    EXPECT_NE(uitest::rgb(img, x, 9 * 30 + 15), tint);
    EXPECT_EQ(uitest::rgb(img, x, 10 * 30 + 15), tint);

    // Showing it again brings the same window forward; a click changes nothing.
    EXPECT_EQ(tagswin::instance(), w);
    list->selectRow(3);
    EXPECT_EQ(list->item(3, 0)->text(), QStringLiteral("<ItemList>"));
    w->resize(500, 300);
    // The table follows the window's size and fills it without a margin.
    EXPECT_EQ(list->geometry(), QRect(0, 0, 500, 300));
    w->close();
    EXPECT_EQ(tagswin::openWindow(), nullptr);
}

} // namespace
