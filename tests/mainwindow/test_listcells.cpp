// A list box's cells look exactly as the style draws an item view's cells:
// the list draws a plain cell itself (one text layout instead of the style's
// four), so each kind of cell is compared, pixel for pixel, with the same
// list drawn by the style's own item painter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QStyledItemDelegate>
#include <QTableWidgetItem>
#include <QWidget>
#include <memory>

#include "mainwindow/controlfactory.h"
#include "mainwindow/kinds.h"

namespace {

struct Case {
    const char *name;
    QList<QStringList> rows;
    int selected = -1;
    bool alternate = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    int textSize = 0; // the design's TextSize; 0 leaves the list's font
    bool focus = false;
};

QImage drawn(kinds::Listbox *list) { return list->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

TEST(ListCells, PlainCellsAreDrawnAsTheStyleDrawsThem)
{
    const QStringList loan = {"2026-03-17", "10:04:11", "I10001", "Item 10001 Ms First7 Sur7 ", "2026-03-24", "T1",
                              "1"};
    const QList<Case> cases = {
        {"plain rows", {loan, loan, loan}},
        {"a selected row", {loan, loan, loan}, 1},
        {"alternating rows", {loan, loan, loan, loan}, 2, true},
        {"right-aligned cells", {loan, loan}, 0, false, Qt::AlignRight | Qt::AlignVCenter},
        {"centred cells", {loan}, -1, false, Qt::AlignHCenter | Qt::AlignTop},
        {"blank rows of single spaces", {QStringList(7, " "), QStringList(7, "")}},
        {"texts wider than their cells", {{QString(60, 'W'), "a long description of the item lent out today", "x"}}, 0},
        {"accents, CJK and right-to-left text",
         {{"Müller Ærø", "借りた品物", "שלום עולם", "€ 12,50", "tab\there", "e\u0301"}}, 0},
        {"a larger bold font", {loan, loan}, 1, false, Qt::AlignLeft | Qt::AlignVCenter, 17},
        {"the list with the focus", {loan, loan}, 1, false, Qt::AlignLeft | Qt::AlignVCenter, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each list in a window of its own, drawn while that window is the
        // active one (and has the focus in the list, or nowhere).
        QImage images[2];
        for (int k = 0; k < 2; ++k) {
            QWidget window;
            auto *box = new QHBoxLayout(&window);
            auto *list =
                static_cast<kinds::Listbox *>(mainwin::makeControl(QStringLiteral("Listbox"), &window, nullptr));
            ASSERT_TRUE(list);
            list->setFixedSize(560, 140);
            list->setColumnWidths(QStringLiteral("80, 70, 60, 150, 80, 40"));
            list->setAlternatingRowColors(c.alternate);
            if (c.textSize) {
                mainwin::applyDesignProperty(list, QStringLiteral("TextSize"), double(c.textSize));
                mainwin::applyDesignProperty(list, QStringLiteral("Bold"), true);
            }
            for (const QStringList &row : c.rows)
                list->AddRow(row);
            for (int r = 0; r < list->rowCount(); ++r)
                for (int col = 0; col < list->columnCount(); ++col)
                    if (QTableWidgetItem *it = list->item(r, col))
                        it->setTextAlignment(c.align);
            box->addWidget(list);
            // The second list is drawn by the style's item painter alone.
            if (k == 1)
                list->setItemDelegate(new QStyledItemDelegate(list));
            if (!c.focus)
                list->setFocusPolicy(Qt::NoFocus);
            window.show();
            QApplication::setActiveWindow(&window);
            list->setListIndex(c.selected);
            if (c.focus)
                list->setFocus();
            images[k] = drawn(list);
        }
        const QImage &ours = images[0];
        const QImage &style = images[1];
        ASSERT_EQ(ours.size(), style.size());
        EXPECT_TRUE(ours == style);
        // Something was drawn: the comparison is not of two blank lists.
        if (!c.rows.first().first().trimmed().isEmpty())
            EXPECT_NE(ours.pixel(8, 8), ours.pixel(1, ours.height() - 2));
    }
}

} // namespace
