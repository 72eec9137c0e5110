/*
 * Tests the shared drawing, key, menu, font and colour functions of uicommon. The gradient tests
 * paint into an image through paintOn and read single pixels back. The menu test answers
 * runPopupMenu with a ScopedMenuChooser, which stands in for the user until its block ends. The
 * font test depends on the fonts installed on the machine, since it compares the faces that Qt
 * really picks.
 */
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QAction>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>

#include "uicommon/uicommon.h"
#include "uitest.h"

namespace {
QImage paintOn(QSize size, const std::function<void(QPainter &)> &paint)
{
    QImage img(size, QImage::Format_ARGB32);
    // An odd colour that the tests do not paint with, so a pixel that still has it was not
    // touched.
    img.fill(QColor(1, 2, 3));
    QPainter g(&img);
    paint(g);
    return img;
}
} // namespace

TEST(Gradient, RowsMixTheTwoColours)
{
    // Row y is (top * (H - y) + bottom * y) / H. With H = 20, row 10 has red 200 * 10 / 20 = 100,
    // and row 19 has red 200 * 1 / 20 = 10 and blue 200 * 19 / 20 = 190. The pure bottom colour
    // would belong to row 20, which is outside the picture.
    const QColor top(200, 100, 0), bottom(0, 100, 200);
    const QImage img = paintOn({10, 20}, [&](QPainter &g) { uicommon::gradient(g, {10, 20}, top, bottom, 0, 0, 0, 0, 0); });
    EXPECT_EQ(uitest::rgb(img, 0, 0), top);
    EXPECT_EQ(uitest::rgb(img, 9, 0), top); // square corners with corner 0
    EXPECT_EQ(uitest::rgb(img, 5, 10), QColor(100, 100, 100));
    // The last visible row: (top + bottom * (H - 1)) / H, fraction dropped.
    EXPECT_EQ(uitest::rgb(img, 5, 19), QColor(10, 100, 190));
}

TEST(Gradient, AGivenWidthIsThePicturesOwn)
{
    // Width 20 drawn at 180 on an area 200 wide covers the last 20 columns.
    const QColor top(50, 50, 50), bottom(50, 50, 50);
    const QImage img =
        paintOn({200, 10}, [&](QPainter &g) { uicommon::gradient(g, {200, 10}, top, bottom, 0, 180, 0, 20, 0); });
    EXPECT_EQ(uitest::rgb(img, 179, 5), QColor(1, 2, 3));
    EXPECT_EQ(uitest::rgb(img, 180, 5), top);
    EXPECT_EQ(uitest::rgb(img, 199, 5), top);
}

TEST(Gradient, FillGradientLeavesTheInsetsUnpainted)
{
    const QColor c(90, 90, 90);
    // The 7 is the inset on the right: of 30 columns, 1 to 22 are painted and 23 to 29 are not.
    // The insets of 1 leave out column 0 and rows 0 and 19. Both colours are the same, so
    // comparing with c tells painted from unpainted.
    const QImage img = paintOn({30, 20}, [&](QPainter &g) { uicommon::fillGradient(g, {30, 20}, c, c, 0, 1, 1, 1, 7); });
    struct Point {
        int x, y;
        bool painted;
    } points[] = {{0, 10, false}, {1, 10, true},  {22, 10, true},  {23, 10, false},
                  {29, 10, false}, {10, 0, false}, {10, 1, true},  {10, 18, true}, {10, 19, false}};
    for (const Point &p : points)
        EXPECT_EQ(uitest::rgb(img, p.x, p.y) == c, p.painted) << p.x << "," << p.y;
}

TEST(Keys, KeyStringsUseTheControlCodes)
{
    // The key decides before the text does: Enter and Return both carry "\r" but give 3 and 13,
    // and Home, End and the arrows have a code although their text is empty. A key without a code
    // of its own gives its text, which is empty for Shift.
    struct Case {
        Qt::Key key;
        QString text;
        QString expected;
    } cases[] = {
        {Qt::Key_Home, "", QString(QChar(1))},      {Qt::Key_Enter, "\r", QString(QChar(3))},
        {Qt::Key_End, "", QString(QChar(4))},       {Qt::Key_Backspace, "\b", QString(QChar(8))},
        {Qt::Key_Tab, "\t", QString(QChar(9))},     {Qt::Key_Return, "\r", QString(QChar(13))},
        {Qt::Key_Escape, "\x1b", QString(QChar(27))}, {Qt::Key_Left, "", QString(QChar(28))},
        {Qt::Key_Right, "", QString(QChar(29))},    {Qt::Key_Up, "", QString(QChar(30))},
        {Qt::Key_Down, "", QString(QChar(31))},     {Qt::Key_Delete, "\x7f", QString(QChar(127))},
        {Qt::Key_A, "a", "a"},                      {Qt::Key_Shift, "", ""},
    };
    for (const Case &c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.key, Qt::NoModifier, c.text);
        EXPECT_EQ(uicommon::keyString(&e), c.expected) << c.key;
    }
}

TEST(Menus, RowsSeparatorsAndChoosers)
{
    QMenu menu;
    uicommon::addMenuRow(&menu, "Cut & Paste");
    uicommon::addMenuRow(&menu, "-");
    // Inserting at 0 moves the other rows down, so "Cut & Paste" is now action 1 and the separator
    // row 2.
    uicommon::insertMenuRow(&menu, 0, "First");
    EXPECT_EQ(uicommon::menuTexts(&menu), QStringList({"First", "Cut & Paste", "-"}));
    {
        // Row 2 is the separator, which cannot be chosen, so the answer counts as no choice and
        // the result is null.
        uicommon::ScopedMenuChooser c(uicommon::chooseRow(2));
        EXPECT_EQ(uicommon::runPopupMenu(&menu, {}), nullptr);
    }
    {
        int triggered = 0;
        QObject::connect(menu.actions().at(1), &QAction::triggered, [&] { ++triggered; });
        uicommon::ScopedMenuChooser c(uicommon::chooseText("Cut & Paste"));
        QAction *a = uicommon::runPopupMenu(&menu, {});
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(uicommon::menuRowText(a), QString("Cut & Paste"));
        EXPECT_EQ(triggered, 1);
    }
    // Without a chooser on the offscreen platform nothing waits.
    EXPECT_EQ(uicommon::runPopupMenu(&menu, {}), nullptr);
    // A row of a submenu is chosen and triggered; a row of no part of the
    // menu, or the submenu's own entry, is not.
    QMenu *sub = menu.addMenu("Reports");
    QAction *inSub = uicommon::addMenuRow(sub, "Overdue");
    QMenu other;
    QAction *stranger = uicommon::addMenuRow(&other, "Elsewhere");
    int triggered = 0;
    QObject::connect(inSub, &QAction::triggered, [&] { ++triggered; });
    // runPopupMenu checks what the chooser returns against the menu and its submenus. Only inSub
    // passes and is triggered, which is why the count after three passes is 1.
    for (QAction *pick : {inSub, stranger, sub->menuAction()}) {
        uicommon::ScopedMenuChooser c([pick](QMenu *, const QPoint &) { return pick; });
        EXPECT_EQ(uicommon::runPopupMenu(&menu, {}), pick == inSub ? inSub : nullptr);
    }
    EXPECT_EQ(triggered, 1);
}

TEST(Fonts, LayoutNamesMapToInstalledFonts)
{
    // QFontInfo tells the face that was matched, whereas QFont::family would only repeat the name
    // asked for.
    EXPECT_EQ(QFontInfo(uicommon::font("Arial", 12)).family(), QString("Liberation Sans"));
    EXPECT_EQ(QFontInfo(uicommon::font("Helvetica", 12)).family(), QString("Liberation Sans"));
    // Geneva is the face an unknown family falls back to, named.
    EXPECT_EQ(QFontInfo(uicommon::font("Geneva", 9)).family(), QFontInfo(QFont("Geneva-not-installed")).family());
    EXPECT_EQ(QFontInfo(uicommon::font("Geneva", 9)).family(), QString("DejaVu Sans"));
    // The size is in pixels, not points, so it does not change with the screen's resolution.
    EXPECT_EQ(uicommon::font("Arial", 12).pixelSize(), 12);
    EXPECT_TRUE(uicommon::font("Arial", 12, true).bold());
    // "System" takes the narrow face: the design's captions fit it.
    EXPECT_EQ(QFontInfo(uicommon::font("System", 10)).family(), QString("Liberation Sans Narrow"));
    // The caption has 95 - 24 = 71 pixels; a wider face for "System" would break this limit.
    EXPECT_LE(QFontMetrics(uicommon::font("System", 12)).horizontalAdvance("Reports/Labels"), 95 - 24);
}

TEST(Colours, ThirtyTwoBitValues)
{
    // The bytes are red, green and blue from high to low: FF, 99 and 33 are 255, 153 and 51. The
    // top byte is transparency, the reverse of Qt's alpha: 00 is opaque and FF gives alpha 0.
    EXPECT_EQ(uicommon::colorFromInt(0x00FF9933), QColor(255, 153, 51));
    EXPECT_EQ(uicommon::colorToInt(QColor(45, 148, 250)), 0x002D94FAu);
    EXPECT_EQ(uicommon::colorFromInt(0xFFFFFFFF).alpha(), 0);
}
