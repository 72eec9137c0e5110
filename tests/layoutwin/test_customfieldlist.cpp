// The custom field list's rules on a list of its own: where a click edits
// the value, opens the row's choices or its record picker, what a double
// click, a typed change and leaving the list do, and how a cell is drawn.
#include "layoutwin/customfieldlist.h"

#include "uicommon/uicommon.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

struct RecordingHost : layoutwin::CustomFieldList::Host {
    QStringList sets;
    QStringList calls;
    std::optional<QString> answer;
    bool busy = false;
    QStringList rowDatasets() override { return sets; }
    void pickRecord(int row, const QString &kind, const QString &field) override
    {
        calls << QStringLiteral("pick %1 %2 %3").arg(row).arg(kind, field);
    }
    void redraw() override { calls << QStringLiteral("redraw"); }
    std::optional<QString> editText(const QString &text) override
    {
        calls << QStringLiteral("entry ") + text;
        return answer;
    }
    bool drawing() override { return busy; }
};

class FieldList : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.setColumnCount(3);
        list.resize(300, 200);
        list.setColumnWidth(0, 120);
        list.setColumnWidth(1, 170);
        list.setColumnWidth(2, 0);
        // Rows: a picked user field, a pop-up field with an empty choice,
        // a plain field, an empty row.
        const QStringList rows[] = {{"Borrower", "", "userfield2"},
                                    {"Colour", "Red", "Red~~Green~Blue"},
                                    {"Note", "old", ""},
                                    {"  ", "", ""}};
        for (const QStringList &r : rows) {
            const int row = list.rowCount();
            list.insertRow(row);
            for (int c = 0; c < 3; ++c)
                list.setItem(row, c, new QTableWidgetItem(r.value(c)));
        }
        host.sets = {QStringLiteral("halvxuser~users"), QString(), QString()};
        rules = new layoutwin::CustomFieldList(&list, host);
        host.calls.clear();
    }
    QTableWidget list;
    RecordingHost host;
    layoutwin::CustomFieldList *rules = nullptr;
};

TEST_F(FieldList, AClickEditsChoosesOrPicksByWhereItFalls)
{
    const int zone = 120 - rules->magnifierSize().width() - 10;
    // At the picker zone's edge the value is edited; one pixel further the
    // record picker opens, on the row's kind and hidden field.
    EXPECT_FALSE(rules->cellClick(0, 0, zone, 5));
    EXPECT_TRUE(host.calls.isEmpty());
    // The value cell's editor is open.
    EXPECT_NE(list.viewport()->findChild<QLineEdit *>(), nullptr);
    EXPECT_TRUE(rules->cellClick(0, 0, zone + 1, 5));
    EXPECT_EQ(host.calls, QStringList{"pick 0 halvxuser userfield2"});
    host.calls.clear();
    // A row without a data set edits its value from anywhere in the name.
    EXPECT_FALSE(rules->cellClick(2, 0, zone + 1, 5));
    EXPECT_TRUE(host.calls.isEmpty());

    // The choices, empty parts left out; the pick becomes the value.
    QStringList offered;
    {
        uicommon::ScopedMenuChooser pick(uicommon::chooseText("Blue", &offered));
        EXPECT_TRUE(rules->cellClick(1, 1, 10, 5));
    }
    EXPECT_EQ(offered, QStringList({"Red", "Green", "Blue"}));
    EXPECT_EQ(list.item(1, 1)->text(), "Blue");
    EXPECT_TRUE(host.calls.contains("redraw"));
    // Dismissed: the value stays; while a label is drawn, no redraw.
    host.calls.clear();
    host.busy = true;
    {
        uicommon::ScopedMenuChooser pick(uicommon::chooseText(""));
        EXPECT_TRUE(rules->cellClick(1, 1, 10, 5));
    }
    EXPECT_EQ(list.item(1, 1)->text(), "Blue");
    EXPECT_FALSE(host.calls.contains("redraw"));
    host.busy = false;

    // An empty row takes nothing; other columns nothing either.
    host.calls.clear();
    EXPECT_FALSE(rules->cellClick(3, 0, zone + 1, 5));
    EXPECT_FALSE(rules->cellClick(3, 1, 10, 5));
    EXPECT_FALSE(rules->cellClick(2, 2, 0, 0));
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(FieldList, ADoubleClickEditsTheValueInTheTextEntryAndLeavingClearsTheSelection)
{
    list.setCurrentCell(2, 0);
    host.answer.reset();
    rules->doubleClick();
    EXPECT_EQ(list.item(2, 1)->text(), "old");
    host.answer = QStringLiteral("new");
    rules->doubleClick();
    EXPECT_EQ(list.item(2, 1)->text(), "new");
    EXPECT_EQ(host.calls.count("entry old"), 2);
    EXPECT_TRUE(host.calls.contains("redraw"));

    // An empty row or none selected: nothing.
    host.calls.clear();
    list.setCurrentCell(3, 0);
    rules->doubleClick();
    EXPECT_FALSE(rules->dragOver());
    EXPECT_TRUE(host.calls.isEmpty());

    // A typed change draws the label again, unless one is being drawn.
    list.item(2, 1)->setText("typed");
    EXPECT_EQ(host.calls, QStringList{"redraw"});
    host.busy = true;
    list.item(2, 1)->setText("again");
    EXPECT_EQ(host.calls, QStringList{"redraw"});
    host.busy = false;

    list.setCurrentCell(1, 0);
    rules->lostFocus();
    EXPECT_EQ(list.currentRow(), -1);
    EXPECT_TRUE(list.selectedItems().isEmpty());
}

// The name column's light blue, the picker box's grey frame at the right of
// a row with a data set, the arrows of a row with choices.
TEST_F(FieldList, CellsShowTheirPickerBoxAndArrows)
{
    auto draw = [&](int row, int column) {
        QImage cell(column == 0 ? 120 : 170, 26, QImage::Format_RGB32);
        cell.fill(Qt::magenta);
        QPainter g(&cell);
        rules->paintCell(g, cell.size(), row, column);
        return cell;
    };
    const QImage named = draw(0, 0);
    EXPECT_EQ(QColor(named.pixel(10, 10)), QColor(243, 251, 255));
    const int x0 = int(120 - rules->magnifierSize().width() / 2.0 - 10);
    EXPECT_EQ(QColor(named.pixel(x0, 10)), QColor(125, 125, 125));
    const QImage plainName = draw(2, 0);
    EXPECT_EQ(QColor(plainName.pixel(x0, 10)), QColor(243, 251, 255));

    const QImage choices = draw(1, 1), plain = draw(2, 1);
    EXPECT_EQ(QColor(choices.pixel(170 - 10, 13 - 3)), QColor(Qt::black));
    EXPECT_EQ(QColor(choices.pixel(170 - 10, 13 + 3)), QColor(Qt::black));
    EXPECT_EQ(QColor(plain.pixel(170 - 10, 13 - 3)), QColor(Qt::white));
}

} // namespace
