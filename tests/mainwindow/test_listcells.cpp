// A list box's cells look exactly as the style draws an item view's cells:
// the list draws a plain cell itself (its text laid out and elided once and
// kept, instead of the style's three layouts at each paint), so each kind of
// cell is compared, pixel for pixel, with the same list drawn by the style's
// own item painter.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QSet>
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
    const char *widths = "80, 70, 60, 150, 80, 40";
    int rowHeight = 0; // the design's DefaultRowHeight; 0 leaves the list's
    Qt::TextElideMode elide = Qt::ElideRight;
    bool wrap = true;
};

QImage drawn(kinds::Listbox *list) { return list->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// Whether some text was drawn: its smoothed edges give many shades, more
// than the frame, the background and a selected row have between them.
bool inked(const QImage &image)
{
    QSet<QRgb> shades;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            shades.insert(image.pixel(x, y));
    return shades.size() > 8;
}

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
        // The booking page's current items: dates and times in columns too
        // narrow for them, rows of 18 pixels, so the style wraps the text and
        // elides what the height leaves.
        {"the booking page's narrow columns", {loan, loan, loan}, 1, false, Qt::AlignLeft | Qt::AlignVCenter, 0,
         false, "60,53,100,200,100,100,100,100", 18},
        {"words wrapped onto lines the row cannot show",
         {{"one two three four five six", "a-b-c-d-e-f-g-h", "Wide Wide Wide", "x y", "1234567890 1234567890"}},
         -1, false, Qt::AlignLeft | Qt::AlignVCenter, 0, false, "40, 30, 50, 20, 60", 18},
        {"rows tall enough for two lines of wrapped words",
         {{"one two three four five six", "2026-03-17", "Wide Wide Wide Wide", "x y z"}, loan}, 0, false,
         Qt::AlignLeft | Qt::AlignVCenter, 0, false, "40, 45, 50, 20", 40},
        {"wrapped words at the top of tall rows",
         {{"one two three four five six", "2026-03-17", "Wide Wide Wide Wide", "x y z"}}, -1, false,
         Qt::AlignLeft | Qt::AlignTop, 0, false, "40, 45, 50, 20", 40},
        {"wrapped words at the bottom of short rows",
         {{"one two three four five six", "2026-03-17", "Wide Wide Wide Wide", "x y z"}}, -1, false,
         Qt::AlignRight | Qt::AlignBottom, 0, false, "40, 45, 50, 20", 14},
        {"elided in the middle", {loan, {QString(40, 'M'), "2026-03-17 10:04"}}, -1, false,
         Qt::AlignLeft | Qt::AlignVCenter, 0, false, "60, 53, 40", 18, Qt::ElideMiddle},
        {"elided on the left, no wrapping", {loan, {QString(40, 'M'), "2026-03-17 10:04"}}, -1, false,
         Qt::AlignLeft | Qt::AlignVCenter, 0, false, "60, 53, 40", 18, Qt::ElideLeft, false},
        {"neither wrapped nor elided", {loan}, -1, false, Qt::AlignLeft | Qt::AlignVCenter, 0, false, "60, 53, 40",
         18, Qt::ElideNone, false},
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
            list->setDefaultRowHeight(c.rowHeight);
            list->setTextElideMode(c.elide);
            list->setWordWrap(c.wrap);
            list->setAlternatingRowColors(c.alternate);
            if (c.textSize) {
                mainwin::applyDesignProperty(list, QStringLiteral("TextSize"), double(c.textSize));
                mainwin::applyDesignProperty(list, QStringLiteral("Bold"), true);
            }
            for (const QStringList &row : c.rows)
                list->AddRow(row);
            // The widths once the columns are there (before, only the first
            // column takes its width).
            list->setColumnWidths(QString::fromLatin1(c.widths));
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
            // Painted again, from the texts laid out at the first paint.
            if (k == 0)
                EXPECT_TRUE(drawn(list) == images[0]);
        }
        const QImage &ours = images[0];
        const QImage &style = images[1];
        ASSERT_EQ(ours.size(), style.size());
        EXPECT_TRUE(ours == style);
        // Something was drawn: the comparison is not of two blank lists.
        if (!c.rows.first().first().trimmed().isEmpty())
            EXPECT_TRUE(inked(ours));
    }
}

// The heading's smallest section size, which the list keeps rather than
// have the heading work it out at each layout, is the one a heading of the
// list's font and style works out, before and after the list's font
// changes; one the list set for a column given fewer pixels stays.
TEST(ListCells, TheHeadingsSmallestSectionFollowsTheListsFont)
{
    const auto worked = [](const QHeaderView *heading) {
        QHeaderView plain(Qt::Horizontal);
        plain.setFont(heading->font());
        plain.setStyle(heading->style());
        return plain.minimumSectionSize();
    };
    struct Step {
        const char *name;
        int textSize; // the design's TextSize; 0 leaves the font
        const char *widths; // nullptr leaves them
        bool followsFont;
    };
    const QList<Step> steps = {
        {"shown", 0, nullptr, true},
        {"a larger font", 26, nullptr, true},
        {"a smaller font", 8, nullptr, true},
        {"a column given no pixels", 0, "0, 40, 60", false},
        {"a larger font after", 30, nullptr, false},
    };
    QWidget window;
    auto *box = new QHBoxLayout(&window);
    auto *list = static_cast<kinds::Listbox *>(mainwin::makeControl(QStringLiteral("Listbox"), &window, nullptr));
    ASSERT_TRUE(list);
    list->setHasHeading(true);
    list->setInitialValue(QStringLiteral("Date\tTime\tItem\n2026-03-17\t10:04\tI1"));
    box->addWidget(list);
    window.show();
    QApplication::processEvents();
    QHeaderView *heading = list->horizontalHeader();
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        if (step.textSize)
            mainwin::applyDesignProperty(list, QStringLiteral("TextSize"), double(step.textSize));
        if (step.widths)
            list->setColumnWidths(QString::fromLatin1(step.widths));
        QApplication::processEvents();
        if (step.followsFont)
            EXPECT_EQ(heading->minimumSectionSize(), worked(heading));
        else
            EXPECT_EQ(heading->minimumSectionSize(), 0);
    }
}

} // namespace
