// The field-name list and the field-caption pop-up.
#include "personalityfixture.h"

#include "personality/pickers.h"
#include "uicommon/popmenu.h"

#include <QTreeWidget>

using namespace perstest;

namespace {

// Runs the two fill functions against a made-up personality called "Shop" and compares the rows
// they produce. The list takes its names from that personality's fieldnames.fil and adds fixed
// rows for items, while the pop-up takes its captions from numbered slots of the main window
// preferences. Both sources are global state, so SetUp fills them before a test body changes
// single captions, the edition flag or the names file. The column and rows helpers turn a filled
// widget or menu into plain lists for comparison.
class PickersTest : public PersonalityTest {
protected:
    void SetUp() override
    {
        // The item section holds an empty line and a line of one space on purpose: the list drops
        // the first and keeps the second as a row.
        makePersonality(QStringLiteral("Shop"),
                        {{QStringLiteral("fieldnames.fil"),
                          cr("<User>\nMember\n\nPhone\n<Item>\nCode\nTitle\nKind\n\nMaker\n \n<Location>\nRoom\n<End>")}});
        init::prefsdictionary.setValue(QStringLiteral("personality"), QStringLiteral("Shop"));
        for (int slot : {29, 30, 31, 32, 35})
            init::prefsmainwindow().setFieldLabel(slot, QStringLiteral("C%1").arg(slot));
        init::prefsmainwindow().setFieldLabel(32, QString()); // an empty fixed caption keeps its row
    }

    // A cell without an item reads as an empty string, so these lists cannot tell a missing cell
    // from an empty one.
    static QStringList column(const QTableWidget &t, int c)
    {
        QStringList out;
        for (int r = 0; r < t.rowCount(); ++r)
            out << (t.item(r, c) ? t.item(r, c)->text() : QString());
        return out;
    }

    // Caption and tag are two parallel lists, joined here by index up to Count.
    static QList<std::pair<QString, QString>> rows(const popmenu &m)
    {
        QList<std::pair<QString, QString>> out;
        for (int i = 0; i < m.Count; ++i)
            out.append({m.items.at(i), m.RowTag.at(i)});
        return out;
    }

    // Sets every caption the item pop-up reads.
    static void setItemCaptions()
    {
        for (int slot = 0; slot <= 8; ++slot)
            init::prefsmainwindow().setFieldLabel(slot, QStringLiteral("I%1").arg(slot));
        for (int slot = 119; slot <= 125; ++slot)
            init::prefsmainwindow().setFieldLabel(slot, QStringLiteral("I%1").arg(slot));
    }
};

// Four names and the one-space line from the file plus twelve fixed rows make 17. The row after
// C31 is the caption of slot 32, which SetUp emptied.
TEST_F(PickersTest, ItemListHoldsNamedFieldsThenTwelveFixedRows)
{
    const QStringList expected = {"Code", "Title", "Kind", "Maker", " ", "Status", "C29", "C30", "C31", "", "C35",
                                  "Loaned To", "Due Back", "Booking Date", "Booking Time", "Updated Date", "Updated Time"};
    QTableWidget table;
    // The table starts with one column, yet column 1 is compared below, so the fill has to provide
    // the second column itself.
    table.setColumnCount(1);
    importstuff::fillfieldnamelist(&table, QStringLiteral("items"));
    importstuff::fillfieldnamelist(&table, QStringLiteral("ITEMS")); // twice: one set of rows
    EXPECT_EQ(column(table, 0), expected);
    EXPECT_EQ(column(table, 1), expected);

    QTreeWidget tree;
    // The tree overload must give the same rows, with the name in both columns as in the table.
    importstuff::fillfieldnamelist(&tree, QStringLiteral("items"));
    ASSERT_EQ(tree.topLevelItemCount(), expected.size());
    for (int r = 0; r < tree.topLevelItemCount(); ++r) {
        EXPECT_EQ(tree.topLevelItem(r)->text(0), expected.at(r));
        EXPECT_EQ(tree.topLevelItem(r)->text(1), expected.at(r));
    }
}

// Users get the names of their own section and no fixed rows. The names file is read at each fill,
// which is why deleting it halfway changes the next result.
TEST_F(PickersTest, UserAndOtherTablesListOnlyNames)
{
    QTableWidget table;
    importstuff::fillfieldnamelist(&table, QStringLiteral("users"));
    EXPECT_EQ(column(table, 1), QStringList({"Member", "Phone"}));
    // A table name that is neither items nor users falls through to the location section, hence
    // "Room".
    importstuff::fillfieldnamelist(&table, QStringLiteral("something"));
    EXPECT_EQ(column(table, 0), QStringList({"Room"}));
    // Without a names file only the fixed item rows remain.
    QFile::remove(english(QStringLiteral("Shop")) + QStringLiteral("/fieldnames.fil"));
    importstuff::fillfieldnamelist(&table, QStringLiteral("items"));
    EXPECT_EQ(table.rowCount(), 12);
    importstuff::fillfieldnamelist(&table, QStringLiteral("users"));
    EXPECT_EQ(table.rowCount(), 0);
}

// The tag, not the row position, identifies the field, and the two drift apart: slot 8 comes
// before slot 7 and carries tag 36, slot 7 carries tag 16.
TEST_F(PickersTest, ItemPopupRowsAndTags)
{
    setItemCaptions();
    popmenu menu;
    importstuff::fillfieldnamepopup(&menu, QStringLiteral("items"));
    // Filling a second time must replace the rows; appending would give 50.
    importstuff::fillfieldnamepopup(&menu, QStringLiteral("items"));
    const auto r = rows(menu);
    ASSERT_EQ(r.size(), 25);
    EXPECT_EQ(r.at(0), std::make_pair(QStringLiteral("I0"), QStringLiteral("0")));
    EXPECT_EQ(r.at(7), std::make_pair(QStringLiteral("I8"), QStringLiteral("36")));
    EXPECT_EQ(r.at(8), std::make_pair(QStringLiteral("I7"), QStringLiteral("16")));
    EXPECT_EQ(r.at(9), std::make_pair(QStringLiteral("Status"), QStringLiteral("9")));
    // Slots 119 to 125 are tagged with the slot less 100, so 119 gives 19 and 125 gives 25.
    EXPECT_EQ(r.at(10), std::make_pair(QStringLiteral("I119"), QStringLiteral("19")));
    EXPECT_EQ(r.at(16), std::make_pair(QStringLiteral("I125"), QStringLiteral("25")));
    EXPECT_EQ(r.at(17), std::make_pair(QStringLiteral("C29"), QStringLiteral("29")));
    EXPECT_EQ(r.at(19), std::make_pair(QString(), QStringLiteral("32"))); // kept though empty
    // The last four rows have fixed captions, and their tags do not rise with the position: 43,
    // 40, 41, 42.
    EXPECT_EQ(r.at(21), std::make_pair(QStringLiteral("Loaned To"), QStringLiteral("43")));
    EXPECT_EQ(r.at(22), std::make_pair(QStringLiteral("Due Back"), QStringLiteral("40")));
    EXPECT_EQ(r.at(23), std::make_pair(QStringLiteral("Booking Date"), QStringLiteral("41")));
    EXPECT_EQ(r.at(24), std::make_pair(QStringLiteral("Booking Time"), QStringLiteral("42")));
    EXPECT_EQ(menu.popster()->actions().size(), 25);
}

// An empty main caption removes its row, giving 24 instead of 25, but later rows keep their own
// tags: row 4 now holds slot 5. A caption of one space is not empty and stays.
TEST_F(PickersTest, EmptyItemCaptionDropsItsRowAndKeepsLaterTags)
{
    setItemCaptions();
    init::prefsmainwindow().setFieldLabel(3, QString());
    init::prefsmainwindow().setFieldLabel(4, QStringLiteral(" "));
    popmenu menu;
    importstuff::fillfieldnamepopup(&menu, QStringLiteral("items"));
    const auto r = rows(menu);
    ASSERT_EQ(r.size(), 24);
    EXPECT_EQ(r.at(3), std::make_pair(QStringLiteral(" "), QStringLiteral("4")));
    EXPECT_EQ(r.at(4), std::make_pair(QStringLiteral("I5"), QStringLiteral("5")));
}

// With tagora set, nine main captions and seven later ones remain, 16 rows. The Status row and
// those after I125 are left out.
TEST_F(PickersTest, LabelEditionItemPopupEndsAfterTheLaterLines)
{
    setItemCaptions();
    init::tagora = 1;
    popmenu menu;
    importstuff::fillfieldnamepopup(&menu, QStringLiteral("items"));
    const auto r = rows(menu);
    ASSERT_EQ(r.size(), 16);
    EXPECT_EQ(r.last(), std::make_pair(QStringLiteral("I125"), QStringLiteral("25")));
    for (const auto &row : r)
        EXPECT_NE(row.first, QStringLiteral("Status"));
    // The list does not depend on the edition.
    QTableWidget table;
    importstuff::fillfieldnamelist(&table, QStringLiteral("items"));
    EXPECT_EQ(table.rowCount(), 17);
}

// Slot 21 is placed last, after 26, and is kept when empty, whereas the empty slot 12 is dropped:
// 18 slots less one give 17 rows.
TEST_F(PickersTest, UserPopupEndsWithLabel21EvenWhenEmpty)
{
    for (int slot = 9; slot <= 26; ++slot)
        init::prefsmainwindow().setFieldLabel(slot, slot == 21 || slot == 12 ? QString() : QStringLiteral("U%1").arg(slot));
    popmenu menu;
    importstuff::fillfieldnamepopup(&menu, QStringLiteral("users"));
    const auto r = rows(menu);
    ASSERT_EQ(r.size(), 17);
    EXPECT_EQ(r.first(), std::make_pair(QStringLiteral("U9"), QStringLiteral("9")));
    // Slots 9, 10, 11 and 13 to 20 fill rows 0 to 10, so 22 lands in row 11.
    EXPECT_EQ(r.at(11), std::make_pair(QStringLiteral("U22"), QStringLiteral("22")));
    EXPECT_EQ(r.last(), std::make_pair(QString(), QStringLiteral("21")));

    for (int slot = 75; slot <= 92; ++slot)
        init::prefsmainwindow().setFieldLabel(slot, QStringLiteral("L%1").arg(slot));
    // Reusing the filled menu also checks that the user rows are gone: slots 75 to 92 are exactly
    // 18 rows, tagged with their slot numbers.
    importstuff::fillfieldnamepopup(&menu, QStringLiteral("locations"));
    const auto l = rows(menu);
    ASSERT_EQ(l.size(), 18);
    EXPECT_EQ(l.last(), std::make_pair(QStringLiteral("L92"), QStringLiteral("92")));
}

} // namespace
