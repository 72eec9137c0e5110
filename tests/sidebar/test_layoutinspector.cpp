// The older layout inspector: the column of rows each page builds for the
// selected elements (heights, merged fields, keys shared across kinds), the
// scroll range, the divider of the data page, the data tabs, the colour row's
// value text both ways (short and out-of-range texts included), and each
// committed edit written into every selected element. Last, the inspector on
// a real X server, grabbed from the screen.
#include "sidebar/datapanels.h"
#include "sidebar/inspectorrows.h"
#include "sidebar/layoutinspector.h"
#include "sidebar/panels.h"
#include "sidebar/segments.h"
#include "records/openlayout.h"
#include "uicommon/uicommon.h"
#include "ui/uiservice.h"
#include "state/exceptions.h"
#include "support/testutil.h"
#include "support/painted.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/GridDisplayListbox.h"
#include "uitable/kinds.h"
#include "ui/colourdialog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include "support/editorlayout.h"

using sidebar::KorvaneLabelEditorSidebar;
using LabelManager::ItemPtr;
using LabelManager::KorvaneLabelItem;
using lengths::Pixels;

namespace {

ItemPtr element(const QString &kind, int x, int y, int w, int h, const QString &data = {},
                const QList<QPair<QString, QString>> &props = {})
{
    auto item = std::make_shared<KorvaneLabelItem>(kind, Pixels(x), Pixels(y), Pixels(w), Pixels(h), data);
    for (const auto &[k, v] : props)
        item->setProperty(k, v);
    return item;
}

// A press and release at a point of a widget, as the pointer gives them.
void click(QWidget *w, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// A click on a cell of a tab strip.
void clickTab(GridDisplayListbox *strip, int cell) { click(strip->viewport(), QPoint(cell * 28 + 14, 14)); }

void typeReturn(QWidget *field)
{
    QTest::keyClick(field, Qt::Key_Return);
}

class Inspector : public ::testing::Test {
protected:
    void SetUp() override
    {
        w.setEditor(testutil::editorLayout());
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    }
    // The page strip clicked (0 "Position & Size", 1 "Formatting") for a
    // selection.
    void show(int page, const QList<ItemPtr> &items)
    {
        w.selectedItems = items;
        clickTab(w.editingSidebarTabs(), page);
    }
    int topOfRow(const QString &key) const { return w.row(key)->y() + w.mainScroller()->value(); }
    template <class Row> Row *rowAs(const QString &key) const { return dynamic_cast<Row *>(w.row(key)); }

    KorvaneLabelEditorSidebar w;
};

TEST_F(Inspector, OpensWithItsStripsPagesAndDataTabs)
{
    EXPECT_TRUE(w.buildIssues().isEmpty()) << w.buildIssues().join('\n').toStdString();
    EXPECT_EQ(w.size(), QSize(229, 472));
    EXPECT_EQ(w.editingPanel()->value(), 0);
    EXPECT_EQ(w.editingSidebarTabs()->itemCount(), 3);
    EXPECT_EQ(w.editingDataTabs()->itemCount(), 5);
    EXPECT_EQ(w.editingSidebarTabs()->selectedCell(), 0);
    EXPECT_EQ(w.editingDataTabs()->selectedCell(), 0);
    EXPECT_EQ(w.editingSidebarTabs()->cellHelpTag(1), QStringLiteral("Formatting"));
    EXPECT_EQ(w.editingDataTabs()->cellHelpTag(3), QStringLiteral("CSV Fields"));
    EXPECT_EQ(w.mainScroller()->maximum(), 100);
    EXPECT_EQ(w.dataSourceLst()->ListCount(), 0);
    for (QWidget *row : std::initializer_list<QWidget *>{
             new sidebar::ValueSidebarContainer(&w), new sidebar::SliderSidebarContainer(&w),
             new sidebar::ColorSidebarContainer(&w), new sidebar::GroupSidebarContainer(&w),
             new sidebar::TransformSidebarContainer(&w), new sidebar::AlignmentSidebarContainer(&w),
             new sidebar::FontSidebarContainer(&w), new sidebar::ImageSidebarContainer(&w)}) {
        const auto *t = dynamic_cast<tablewin::TableWindow *>(row);
        EXPECT_TRUE(t->buildIssues().isEmpty()) << t->windowName().toStdString() << ": "
                                                << t->buildIssues().join('\n').toStdString();
    }

    // "Contacts" lists its eleven names, once however often it is clicked;
    // "CSV Fields" lists nothing.
    clickTab(w.editingSidebarTabs(), 2);
    EXPECT_EQ(w.editingPanel()->value(), 1);
    clickTab(w.editingDataTabs(), 2);
    clickTab(w.editingDataTabs(), 2);
    ASSERT_EQ(w.dataSourceLst()->ListCount(), 11);
    EXPECT_EQ(w.dataSourceLst()->Cell(0, 0), QStringLiteral("First Name"));
    EXPECT_EQ(w.dataSourceLst()->Cell(10, 0), QStringLiteral("Notes"));
    clickTab(w.editingDataTabs(), 3);
    EXPECT_EQ(w.dataSourceLst()->ListCount(), 0);

    // The data text from RTF, replacing what was there.
    w.setData(QStringLiteral("{\\rtf1 {\\b Bold} plain}"));
    w.setData(QStringLiteral("{\\rtf1\\qc {\\b Box} 12}"));
    EXPECT_EQ(w.dataField()->toPlainText(), QStringLiteral("Box 12"));
    EXPECT_EQ(w.dataField()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
}

// Every page and kind: the rows' keys, the column's height and the scroll
// range that follows from it.
TEST_F(Inspector, TheColumnByPageAndKind)
{
    const auto rect = [] { return element("Rectangle", 10, 20, 100, 50); };
    struct Case {
        const char *what;
        int page;
        QList<ItemPtr> items;
        QStringList keys;
        QList<int> tops;
        int lastY;
    };
    const QList<Case> cases = {
        {"rectangle, formatting", 1, {rect()}, {"Radius", "Fill", "Border"}, {0, 42, 102}, 162},
        {"rectangle, geometry", 0, {rect()}, {"Rect", "Align", "Group"}, {0, 177, 328}, 444},
        {"line before rectangle", 0, {element("Line", 5, 6, 70, 0), rect()}, {"Line", "Align", "Group", "Rect"},
         {0, 177, 328, 444}, 621},
        {"star", 1, {element("Star", 0, 0, 50, 50)}, {"InnerRad", "Points", "Fill", "Border"}, {0, 42, 84, 144}, 204},
        {"star in small letters", 1, {element("star", 0, 0, 50, 50)}, {"InnerRad", "Points", "Fill", "Border"},
         {0, 42, 84, 144}, 204},
        {"text", 1, {element("Text", 0, 0, 50, 20)}, {"Font"}, {0}, 183},
        {"picture with a file", 1, {element("Picture", 0, 0, 50, 50, "/pics/logo.png")}, {"Image"}, {0}, 213},
        {"picture of the item", 1, {element("Picture", 0, 0, 50, 50)}, {"Image"}, {0}, 115},
        {"barcode", 1, {element("Barcode", 0, 0, 50, 50)}, {}, {}, 0},
        {"rectangle and star", 1, {rect(), element("Star", 0, 0, 50, 50)},
         {"Radius", "Fill", "Border", "InnerRad", "Points"}, {0, 42, 102, 162, 204}, 246},
        {"nothing selected", 1, {}, {}, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        show(c.page, c.items);
        EXPECT_EQ(w.rowKeys(), c.keys);
        QList<int> tops;
        for (const QString &k : w.rowKeys())
            tops << topOfRow(k);
        EXPECT_EQ(tops, c.tops);
        EXPECT_EQ(w.lastY(), c.lastY);
        EXPECT_EQ(w.mainScroller()->maximum(), std::max(0, c.lastY - 443));
    }

    // The line's row: its ends, not its size.
    show(0, {element("Line", 5, 6, 70, 0), rect()});
    auto *line = rowAs<sidebar::TransformSidebarContainer>(QStringLiteral("Line"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(QStringList({line->posLbl()->text(), line->posXLbl()->text(), line->posYLbl()->text(),
                           line->sizLbl()->text(), line->sizWLbl()->text(), line->sizHLbl()->text()}),
              QStringList({"From", "X1", "Y1", "To", "X2", "Y2"}));
    EXPECT_EQ(QStringList({line->posXFld()->text(), line->posYFld()->text(), line->sizWFld()->text(),
                           line->sizHFld()->text()}),
              QStringList({"5", "6", "75", "6"}));
    EXPECT_EQ(w.mainScroller()->maximum(), 178);

    // The picture row shows the file chosen.
    show(1, {element("Picture", 0, 0, 50, 50, "/pics/logo.png")});
    auto *image = rowAs<sidebar::ImageSidebarContainer>(QStringLiteral("Image"));
    EXPECT_TRUE(image->imgTypBtn(2)->isChecked());
    EXPECT_EQ(image->pathLbl()->text(), QStringLiteral("/pics/logo.png"));

    // Without a selection the column stays empty; a missing element ends
    // the filling there, the rows before it kept.
    w.selectedItems.reset();
    clickTab(w.editingSidebarTabs(), 1);
    EXPECT_TRUE(w.rowKeys().isEmpty());
    EXPECT_EQ(w.lastY(), 0);
    EXPECT_THROW(w.loadItems(), NilObjectException);
    w.selectedItems = QList<ItemPtr>{element("Text", 0, 0, 9, 9), nullptr, element("Circle", 0, 0, 9, 9)};
    EXPECT_THROW(w.loadItems(), NilObjectException);
    EXPECT_EQ(w.rowKeys(), QStringList({"Font"}));
    EXPECT_EQ(w.lastY(), 183);
}

// Several elements share one row per key: the first one's values, a field
// that differs turns to the empty "Multiple" and stays so; the group button
// comes on with the second element; a polygon's "Points" range holds for a
// star after it.
TEST_F(Inspector, SeveralElementsShareTheirRows)
{
    show(0, {element("Rectangle", 10, 20, 100, 50), element("Circle", 10, 30, 80, 50),
             element("Text", 10, 40, 60, 70), element("Picture", 10, 50, 60, 50)});
    auto *r = rowAs<sidebar::TransformSidebarContainer>(QStringLiteral("Rect"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->posXFld()->text(), QStringLiteral("10"));
    EXPECT_EQ(r->posYFld()->text(), QString());
    EXPECT_EQ(r->posYFld()->placeholderText(), QStringLiteral("Multiple"));
    EXPECT_EQ(r->sizWFld()->text(), QString());
    EXPECT_EQ(r->sizWFld()->placeholderText(), QStringLiteral("Multiple"));
    // Heights 50, 50, 70, then 50 again: still "Multiple".
    EXPECT_EQ(r->sizHFld()->text(), QString());
    EXPECT_EQ(r->sizHFld()->placeholderText(), QStringLiteral("Multiple"));
    auto *group = rowAs<sidebar::GroupSidebarContainer>(QStringLiteral("Group"));
    EXPECT_TRUE(group->LockBtn()->isEnabled());
    EXPECT_TRUE(group->groupButton()->isEnabled());
    EXPECT_FALSE(group->unlockBtn()->isEnabled());
    EXPECT_FALSE(group->ungroupBtn()->isEnabled());

    show(0, {element("Rectangle", 10, 20, 100, 50)});
    EXPECT_FALSE(rowAs<sidebar::GroupSidebarContainer>(QStringLiteral("Group"))->groupButton()->isEnabled());

    show(1, {element("Polygon", 0, 0, 9, 9, {}, {{"Points", "6"}}), element("Star", 0, 0, 9, 9, {}, {{"Points", "40"}})});
    auto *points = rowAs<sidebar::SliderSidebarContainer>(QStringLiteral("Points"));
    EXPECT_EQ(points->valueSlider()->maximum(), 20);
    EXPECT_EQ(points->valueSlider()->value(), 6);
    EXPECT_EQ(points->valueFld()->text(), QStringLiteral("6"));
    auto *inner = rowAs<sidebar::SliderSidebarContainer>(QStringLiteral("InnerRad"));
    EXPECT_EQ(inner->titleLbl()->text(), QStringLiteral("Radius"));
    EXPECT_EQ(inner->postfix, QStringLiteral("%"));
}

// The colour value text read into a row: ticked or not, the colour, the
// amount; a text too short keeps the row as it is, parts are held to 0-255.
TEST_F(Inspector, ColourTextsIntoTheRow)
{
    struct Case {
        const char *fill;
        bool ticked;
        QColor colour;
        const char *amount;
    };
    const Case cases[] = {
        {"True;255\\128\\0;50", true, QColor(255, 128, 0), "50"},
        {"false;1\\2\\3;", false, QColor(1, 2, 3), ""},
        {"", true, QColor(0, 0, 0), ""},                     // no value: the row's own state
        {"True", true, QColor(0, 0, 0), ""},                 // one field
        {"False;9\\9;5", true, QColor(0, 0, 0), ""},         // two colour parts
        {"Yes;300\\-5\\12px;7;8", false, QColor(255, 0, 12), "7;8"},
        {"True;abc\\1e9\\\\;x", true, QColor(0, 255, 0), "x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fill);
        show(1, {element("Circle", 0, 0, 9, 9, {}, {{"Fill", QString::fromLatin1(c.fill)}})});
        auto *fill = rowAs<sidebar::ColorSidebarContainer>(QStringLiteral("Fill"));
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(fill->fillChk()->isChecked(), c.ticked);
        EXPECT_EQ(fill->colourSel()->colour(), c.colour);
        EXPECT_EQ(fill->opacityFld()->text(), QString::fromLatin1(c.amount));
        EXPECT_EQ(fill->fillChk()->text(), QStringLiteral("Fill"));
        EXPECT_EQ(fill->opacityLbl()->text(), QStringLiteral("Opacity"));
        EXPECT_EQ(rowAs<sidebar::ColorSidebarContainer>(QStringLiteral("Border"))->opacityLbl()->text(),
                  QStringLiteral("Thickness"));
    }
}

// Edits from the rows reach every selected element: the colour well through
// the colour dialog, the border with the emptied "WW" after it, Return in
// the amount, the slider, and the value row's unit.
TEST_F(Inspector, RowEditsReachEverySelectedElement)
{
    ui::ScopedRecordingColours dialogs;
    const ItemPtr a = element("Rectangle", 0, 0, 9, 9, {}, {{"Fill", "True;0\\0\\0;50"}, {"WW", "3"}});
    const ItemPtr b = element("Circle", 0, 0, 9, 9);
    QSignalSpy changed(&w, &KorvaneLabelEditorSidebar::PropertyChanged);
    show(1, {a, b});
    // Loading the rows sends nothing back.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(b->properties().Count(), 0);

    auto *fill = rowAs<sidebar::ColorSidebarContainer>(QStringLiteral("Fill"));
    dialogs.colours.answers.push_back(QColor(0xFF, 0x80, 0x00));
    click(fill->colourSel(), QPoint(10, 10));
    EXPECT_EQ(dialogs.colours.prompts, QStringList({"Select a Color"}));
    EXPECT_EQ(a->GetProperty("Fill"), QStringLiteral("True;255\\128\\0;50"));
    EXPECT_EQ(b->GetProperty("Fill"), QStringLiteral("True;255\\128\\0;50"));
    EXPECT_EQ(changed.count(), 1);

    // A cancelled dialog sends the unchanged value once more.
    click(fill->colourSel(), QPoint(10, 10));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(fill->colourSel()->colour(), QColor(0xFF, 0x80, 0x00));

    // The border: its value, then "WW" emptied, in every element.
    auto *border = rowAs<sidebar::ColorSidebarContainer>(QStringLiteral("Border"));
    border->fillChk()->setChecked(false);
    EXPECT_EQ(a->GetProperty("Border"), QStringLiteral("False;0\\0\\0;"));
    EXPECT_EQ(a->GetProperty("WW"), QString());
    EXPECT_TRUE(b->properties().HasKey("WW"));
    EXPECT_EQ(changed.count(), 4);

    // Typing in the amount sends nothing until Return.
    border->opacityFld()->setFocus();
    QTest::keyClicks(border->opacityFld(), QStringLiteral("abc"));
    EXPECT_EQ(changed.count(), 4);
    typeReturn(border->opacityFld());
    EXPECT_EQ(b->GetProperty("Border"), QStringLiteral("False;0\\0\\0;abc"));

    // The slider: Return in its field moves it and sends the whole number.
    auto *radius = rowAs<sidebar::SliderSidebarContainer>(QStringLiteral("Radius"));
    radius->valueFld()->setText(QStringLiteral("40.7"));
    typeReturn(radius->valueFld());
    EXPECT_EQ(radius->valueSlider()->value(), 40);
    EXPECT_EQ(radius->valueFld()->text(), QStringLiteral("40"));
    EXPECT_EQ(a->GetProperty("Radius"), QStringLiteral("40"));
    EXPECT_EQ(b->GetProperty("Radius"), QStringLiteral("40"));

    // A value row appends its unit once.
    w.addValue(QStringLiteral("W"), QStringLiteral("Width"), QStringLiteral("12"), QStringLiteral("mm"));
    auto *width = rowAs<sidebar::ValueSidebarContainer>(QStringLiteral("W"));
    EXPECT_EQ(width->valueFld()->text(), QStringLiteral("12mm"));
    width->valueFld()->setText(QStringLiteral("36"));
    typeReturn(width->valueFld());
    EXPECT_EQ(width->valueFld()->text(), QStringLiteral("36mm"));
    EXPECT_EQ(a->widthPx(), Pixels(36));
}

TEST_F(Inspector, EditsWrittenIntoTheElements)
{
    QSignalSpy changed(&w, &KorvaneLabelEditorSidebar::PropertyChanged);
    // No selection: nothing, not even the event. An empty one: the event.
    w.PropertyChangedPush(QStringLiteral("X"), 5);
    EXPECT_EQ(changed.count(), 0);
    w.selectedItems = QList<ItemPtr>{};
    w.PropertyChangedPush(QStringLiteral("X"), 5);
    EXPECT_EQ(changed.count(), 1);

    const ItemPtr rect = element("Rectangle", 0, 0, 144, 36);
    const ItemPtr text = element("Text", 0, 0, 144, 36);
    const ItemPtr picture = element("Picture", 0, 0, 10, 10, "old.png");
    w.selectedItems = QList<ItemPtr>{rect, text, picture};
    w.PropertyChangedPush(QStringLiteral("x"), 72);
    EXPECT_EQ(rect->xPx(), Pixels(72));
    EXPECT_EQ(rect->rightPx(), Pixels(216));
    EXPECT_DOUBLE_EQ(rect->x().value, 25.4);
    // Turned, the right edge follows the height; the turn itself moves nothing.
    w.PropertyChangedPush(QStringLiteral("Rotation"), 90);
    EXPECT_EQ(rect->rightPx(), Pixels(216));
    w.PropertyChangedPush(QStringLiteral("X"), QStringLiteral("72px"));
    EXPECT_EQ(rect->rightPx(), Pixels(108));
    picture->setProperty(QStringLiteral("Image"), QStringLiteral("ffd8ffe0"));
    text->setProperty(QStringLiteral("Image"), QStringLiteral("kept"));
    w.PropertyChangedPush(QStringLiteral("Data"), QStringLiteral("new.png"));
    EXPECT_EQ(picture->data(), QStringLiteral("new.png"));
    EXPECT_EQ(text->data(), QStringLiteral("new.png"));
    // A picture's new source drops its kept picture; other kinds keep theirs.
    EXPECT_FALSE(picture->properties().HasKey(QStringLiteral("Image")));
    EXPECT_EQ(text->GetProperty("Image"), QStringLiteral("kept"));
    // Any other name is stored in every element, whatever its kind.
    w.PropertyChangedPush(QStringLiteral("Opacity"), 25);
    EXPECT_EQ(text->GetProperty("Opacity"), QStringLiteral("25"));
    EXPECT_EQ(picture->GetProperty("Opacity"), QStringLiteral("25"));

    // Text styles with no text area attached change nothing and fail
    // nothing; attached, they style its selected text.
    const int before = changed.count();
    EXPECT_NO_THROW(w.PropertyChangedPush(QStringLiteral("TextBold"), true));
    EXPECT_EQ(changed.count(), before + 1);
    kinds::TextArea area;
    area.setPlainText(QStringLiteral("Box"));
    area.selectAll();
    w.fontField = &area;
    w.PropertyChangedPush(QStringLiteral("TextBold"), QStringLiteral("True"));
    w.PropertyChangedPush(QStringLiteral("TextAlign"), 3);
    QTextCursor c(area.document());
    c.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(area.alignment() & Qt::AlignRight, Qt::AlignRight);

    // A missing element ends the edit with a failure, before the event.
    w.selectedItems = QList<ItemPtr>{rect, nullptr};
    const int now = changed.count();
    EXPECT_THROW(w.PropertyChangedPush(QStringLiteral("Y"), 7), NilObjectException);
    EXPECT_EQ(rect->yPx(), Pixels(7));
    EXPECT_EQ(changed.count(), now);
}

// The row view scrolls by the scroller and the wheel; a new filling starts
// at the top again.
TEST_F(Inspector, ScrollingTheColumn)
{
    show(0, {element("Line", 5, 6, 70, 0), element("Rectangle", 10, 20, 100, 50)});
    ASSERT_EQ(w.mainScroller()->maximum(), 178);
    w.mainScroller()->setValue(10);
    EXPECT_EQ(w.row(QStringLiteral("Align"))->y(), 167);
    QWheelEvent wheel(QPointF(50, 50), w.scrollView()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.scrollView(), &wheel);
    EXPECT_EQ(w.mainScroller()->value(), 10 + QApplication::wheelScrollLines());
    EXPECT_EQ(w.row(QStringLiteral("Align"))->y(), 177 - w.mainScroller()->value());
    w.mainScroller()->setValue(1000);
    EXPECT_EQ(w.row(QStringLiteral("Rect"))->y(), 444 - 178);

    w.removeAll();
    EXPECT_EQ(w.lastY(), 0);
    EXPECT_EQ(w.mainScroller()->maximum(), 0);
    show(1, {element("Rectangle", 0, 0, 9, 9)});
    EXPECT_EQ(w.row(QStringLiteral("Radius"))->y(), 0);
}

// The divider shares the data page between the text and the list; it moves
// with the pointer from where it was grabbed.
TEST_F(Inspector, TheDividerFollowsThePointer)
{
    clickTab(w.editingSidebarTabs(), 2);
    Canvas *divider = w.dataResizeHandle();
    auto topOf = [&](QWidget *c) { return c->mapTo(&w, QPoint(0, 0)).y(); };
    ASSERT_EQ(topOf(divider), 279);
    auto drag = [&](int pressY, int pointerY) {
        const QPoint press(5, pressY);
        QMouseEvent down(QEvent::MouseButtonPress, press, divider->mapToGlobal(press), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(divider, &down);
        const QPoint to(5, pointerY - topOf(divider));
        QMouseEvent move(QEvent::MouseMove, to, divider->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(divider, &move);
        QMouseEvent up(QEvent::MouseButtonRelease, to, divider->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(divider, &up);
    };
    drag(10, 200);
    EXPECT_EQ(topOf(divider), 190);
    EXPECT_EQ(topOf(w.editingDataTabs()), 190);
    EXPECT_EQ(w.dataField()->height(), 161);
    EXPECT_EQ(topOf(w.dataSourceLst()), 218);
    EXPECT_EQ(w.dataSourceLst()->height(), 254);
    // Up to a top of 30 nothing moves; 31 leaves the text 2 pixels.
    drag(10, 40);
    EXPECT_EQ(topOf(divider), 190);
    drag(10, 41);
    EXPECT_EQ(topOf(divider), 31);
    EXPECT_EQ(w.dataField()->height(), 2);
    // Far below the inspector the list is empty, not negative.
    drag(0, 900);
    EXPECT_EQ(topOf(divider), 900);
    EXPECT_EQ(w.dataSourceLst()->height(), 0);
}

class InspectorX11 : public ::testing::Test {};

// The inspector on a real X server, grabbed from the screen as a user sees
// it (kept as Testing/layoutinspector.png in the build tree).
TEST_F(InspectorX11, OnTheScreen)
{
    if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
        HX_MISSING("ImageMagick's import is needed");
    QWidget host;
    QPalette white = host.palette();
    white.setColor(QPalette::Window, Qt::white);
    host.setPalette(white);
    host.setAutoFillBackground(true);
    host.resize(229, 472);
    KorvaneLabelEditorSidebar w(&host);
    w.setEditor(testutil::editorLayout());
    w.selectedItems = QList<ItemPtr>{element("Rectangle", 0, 0, 9, 9, {}, {{"Fill", "True;255\\128\\0;50"}})};
    host.move(0, 0);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    clickTab(w.editingSidebarTabs(), 1);
    ASSERT_TRUE(testutil::waitForPaint(&host));
    const QString shot = testutil::env("HX_BINARY_DIR") + QStringLiteral("/Testing/layoutinspector.png");
    QDir().mkpath(QFileInfo(shot).absolutePath());
    QByteArray out, err;
    ASSERT_EQ(testutil::run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot}, &out,
                            &err),
              0)
        << err.constData();
    const QImage screen(shot);
    ASSERT_FALSE(screen.isNull());
    const QPoint origin = w.mapToGlobal(QPoint(0, 0));
    auto at = [&](int x, int y) { return QColor(screen.pixel(origin + QPoint(x, y))); };
    // The header's line under the page strip, beside it; the selected tab
    // open below; the fill row's orange swatch; the rows' dividing lines.
    EXPECT_EQ(at(20, 28), QColor(200, 200, 200));
    EXPECT_EQ(at(73 + 42 + 14, 28), QColor(200, 200, 200));   // "Formatting" selected: "Data" has its line
    EXPECT_EQ(at(73 + 28 + 14, 28), QColor(247, 247, 247));   // the selected cell: no bottom line
    EXPECT_EQ(at(78 + 24, 29 + 42 + 21), QColor(255, 128, 0)); // the swatch, inside its white frame
    EXPECT_EQ(at(100, 29 + 41), QColor(200, 200, 200));        // under the slider row
    int dark = 0;
    for (int y = 29 + 42; y < 29 + 162; ++y)
        for (int x = 0; x < 214; ++x)
            dark += qGray(screen.pixel(origin + QPoint(x, y))) < 100;
    EXPECT_GT(dark, 100); // captions and fields drawn
}

} // namespace

namespace {

// The selection as a host gives it: elements viewing the open layout's
// lines, so that an edit changes the line itself.
class InspectorOnLines : public Inspector {
protected:
    void TearDown() override { testutil::editorDocument().clear(); }
    QList<ItemPtr> lines(const QStringList &texts)
    {
        label::Document &doc = testutil::editorDocument();
        doc.clear();
        QList<ItemPtr> items;
        for (const QString &t : texts) {
            doc.appendItem(t);
            auto item = std::make_shared<KorvaneLabelItem>(t);
            item->viewLine(&doc, doc.itemId(doc.itemCount() - 1));
            items << item;
        }
        return items;
    }
    static QString line(int i) { return testutil::editorDocument().item(i); }
    static QString field(int i, const char *key)
    {
        for (const QString &f : line(i).split('|'))
            if (f.startsWith(QLatin1String(key) + QLatin1Char('=')))
                return f;
        return {};
    }
    ui::ScopedRecordingUi rec;
};

// Each panel row sends its edit, and the edit reaches the element's line:
// place, size, turn, a line's far end, alignment, font and picture source.
TEST_F(InspectorOnLines, EveryPanelRowEditsTheLines)
{
    // 72 pixels are an inch: 25.4 mm.
    const QList<ItemPtr> items = lines({"<Rectangle|X=0|Y=0|W=50.8|H=12.7|WW=1|Fill=0,0,0|4||>",
                                        "<Text|X=25.4|Y=0|W=25.4|H=10|Data=\"Hi\"|Font=Arial|Size=12|Style=|Align=Left|>"});
    show(0, {items[0]});
    auto *rect = rowAs<sidebar::TransformSidebarContainer>(QStringLiteral("Rect"));
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(line(0), "<Rectangle|X=0|Y=0|W=50.8|H=12.7|WW=1|Fill=0,0,0|4||>") << "showing writes nothing";
    rect->posXFld()->setText(QStringLiteral("72"));
    EXPECT_EQ(field(0, "X"), "X=25.4");
    rect->sizHFld()->setText(QStringLiteral("144"));
    EXPECT_EQ(field(0, "H"), "H=50.8");
    rect->RotationSeg()->click(1);
    EXPECT_EQ(items[0]->rotation(), 90);
    EXPECT_TRUE(line(0).startsWith(QLatin1String("<Rectangle=90"))) << line(0).toStdString();

    // A line's far end sets its extent from its first end.
    const QList<ItemPtr> ends = lines({"<Line|X=25.4|Y=0|W=25.4|H=1|WW=2||||>"});
    show(0, ends);
    auto *lineRow = rowAs<sidebar::TransformSidebarContainer>(QStringLiteral("Line"));
    ASSERT_NE(lineRow, nullptr);
    EXPECT_EQ(lineRow->posXFld()->text(), "72");
    lineRow->sizWFld()->setText(QStringLiteral("216")); // X2 at 3 inches
    EXPECT_EQ(field(0, "W"), "W=50.8");

    // Alignment: the commands are offered by the selection counted at each
    // press and named when chosen; no element moves and nothing changes.
    const QList<ItemPtr> two = lines({"<Rectangle|X=25.4|Y=0|W=25.4|H=10|WW=1|Fill=0,0,0|4||>",
                                      "<Rectangle|X=50.8|Y=0|W=12.7|H=10|WW=1|Fill=0,0,0|4||>"});
    testutil::editorDocument().lwidth.set(lengths::Millimetres(101.6));
    show(0, two);
    auto *align = rowAs<sidebar::AlignmentSidebarContainer>(QStringLiteral("Align"));
    ASSERT_NE(align, nullptr);
    // The arrangement buttons show pictures, no text: one for backwards
    // and to back, one for forwards and to front.
    for (const char *b : {"BackwardsBtn", "ForwardsBtn", "BackBtn", "FrontBtn"}) {
        ASSERT_NE(align->button(b), nullptr) << b;
        EXPECT_TRUE(align->button(b)->hasImage) << b;
        EXPECT_FALSE(align->button(b)->buttonImage.isNull()) << b;
        EXPECT_TRUE(align->button(b)->text().isEmpty()) << b;
    }
    EXPECT_EQ(align->button("BackwardsBtn")->buttonImage.cacheKey(), align->button("BackBtn")->buttonImage.cacheKey());
    EXPECT_EQ(align->button("ForwardsBtn")->buttonImage.cacheKey(), align->button("FrontBtn")->buttonImage.cacheKey());
    EXPECT_NE(align->button("BackwardsBtn")->buttonImage.cacheKey(),
              align->button("ForwardsBtn")->buttonImage.cacheKey());
    QSignalSpy changed(&w, &KorvaneLabelEditorSidebar::PropertyChanged);
    auto pressAlign = [&](const uicommon::MenuChooser &chooser) {
        uicommon::ScopedMenuChooser pick(chooser);
        QTest::mousePress(align->AlignButton(), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(align->AlignButton(), Qt::LeftButton, {}, QPoint(5, 5));
    };
    const QStringList canvasRows = {"Left", "Right", "Top", "Bottom", "Horizontal Centre", "Vertical Centre"};
    QList<QAction *> iconed;
    pressAlign([&](QMenu *menu, const QPoint &) -> QAction * {
        const QStringList rows = uicommon::menuTexts(menu);
        EXPECT_EQ(rows, (QStringList{"Left Edges", "Horizontal Centres", "Right Edges", "Top Edges",
                                     "Vertical Centres", "Bottom Edges", "To Canvas"}));
        for (QAction *a : menu->actions())
            if (!a->menu()) {
                EXPECT_FALSE(a->icon().isNull()) << uicommon::menuRowText(a).toStdString();
                EXPECT_EQ(a->icon().availableSizes().value(0), QSize(16, 16));
            } else {
                EXPECT_EQ(uicommon::menuTexts(a->menu()), canvasRows);
            }
        return menu->actions().at(2);
    });
    EXPECT_EQ(rec.ui.messages(), QStringList{"Right Edges"});
    // One element now: only "To Canvas", read at this press.
    rec.ui.clear();
    w.selectedItems = QList<ItemPtr>{two[1]};
    QStringList offered;
    pressAlign([&](QMenu *menu, const QPoint &) -> QAction * {
        offered = uicommon::menuTexts(menu);
        return menu->actions().last()->menu()->actions().at(0);
    });
    EXPECT_EQ(offered, QStringList{"To Canvas"});
    EXPECT_EQ(rec.ui.messages(), QStringList{"Left"});
    // Dismissed: nothing said.
    rec.ui.clear();
    pressAlign([](QMenu *, const QPoint &) -> QAction * { return nullptr; });
    EXPECT_TRUE(rec.ui.messages().isEmpty());
    EXPECT_EQ(field(0, "X"), "X=25.4");
    EXPECT_EQ(field(1, "X"), "X=50.8");
    EXPECT_EQ(changed.count(), 0);

    // Font: the text's own fields, its style a set of words; a rectangle
    // selected with it keeps its line.
    const QList<ItemPtr> mixed = lines({"<Text|X=0|Y=0|W=25.4|H=10|Data=\"Hi\"|Font=Arial|Size=12|Style=|Align=Left|>",
                                        "<Rectangle|X=0|Y=0|W=25.4|H=10|WW=1|Fill=0,0,0|4||>"});
    show(1, mixed);
    auto *font = rowAs<sidebar::FontSidebarContainer>(QStringLiteral("Font"));
    ASSERT_NE(font, nullptr);
    const QString shape = line(1);
    font->fontStyle()->click(0);
    EXPECT_EQ(field(0, "Style"), "Style=Bold");
    font->fontStyle()->click(1);
    EXPECT_EQ(field(0, "Style"), "Style=Bold^Italic");
    font->fontAlign()->click(2);
    EXPECT_EQ(field(0, "Align"), "Align=Right");
    EXPECT_EQ(line(1), shape);

    // Picture source: the company logo, then a file by its absolute path;
    // a path with "|" is refused and said.
    const QList<ItemPtr> pictures = lines({"<Picture|X=0|Y=0|W=10|H=10|Data=old.png|Scaling=0|||||>"});
    show(1, pictures);
    auto *image = rowAs<sidebar::ImageSidebarContainer>(QStringLiteral("Image"));
    ASSERT_NE(image, nullptr);
    image->imgTypBtn(1)->click();
    EXPECT_EQ(field(0, "Data"), "Data=%CompanyInfo20%");
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("logo.png")), bad = dir.filePath(QStringLiteral("a|b.png"));
    ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(good, "PNG"));
    ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(bad, "PNG"));
    struct Chooser : sidebar::ImageFileChooser {
        QString path;
        QString choosePicture(QWidget *) override { return path; }
    } chooser;
    sidebar::imagefilechooser().install(&chooser);
    image->imgTypBtn(2)->click();
    chooser.path = good;
    image->chooseImgBtn()->push();
    EXPECT_EQ(field(0, "Data"), "Data=" + QFileInfo(good).absoluteFilePath());
    chooser.path = bad;
    image->chooseImgBtn()->push();
    EXPECT_EQ(field(0, "Data"), "Data=" + QFileInfo(good).absoluteFilePath());
    EXPECT_EQ(rec.ui.messages().size(), 1);
    sidebar::imagefilechooser().uninstall();
}

// The geometry row shows an element as it is drawn and keeps what it shows:
// a turned element's width and height typed as the user sees them, its turn
// marked and turned back to 0, a line's far end staying put while its first
// end is typed.
TEST_F(InspectorOnLines, TheGeometryRowKeepsWhatItShows)
{
    auto type = [](QLineEdit *field, const QString &text) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    };
    // Turned by 90: drawn 36 pixels wide (its H) and 144 high (its W).
    const QList<ItemPtr> turned = lines({"<Rectangle=90.|X=0|Y=0|W=50.8|H=12.7|WW=1|Fill=0,0,0|4||>"});
    show(0, turned);
    auto *rect = rowAs<sidebar::TransformSidebarContainer>(QStringLiteral("Rect"));
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->sizWFld()->text(), "36");
    EXPECT_EQ(rect->sizHFld()->text(), "144");
    EXPECT_EQ(rect->ItemRotation(), 1);
    type(rect->sizWFld(), QStringLiteral("72")); // drawn an inch wide
    EXPECT_EQ(field(0, "H"), "H=25.4");
    EXPECT_EQ(field(0, "W"), "W=50.8");
    EXPECT_EQ(turned[0]->Rect(), QRect(0, 0, 72, 144));
    type(rect->sizHFld(), QStringLiteral("216")); // drawn three inches high
    EXPECT_EQ(field(0, "W"), "W=76.2");
    EXPECT_EQ(turned[0]->Rect(), QRect(0, 0, 72, 216));
    QTest::mouseClick(rect->RotationSeg(), Qt::LeftButton, {}, QPoint(16, 12)); // the "0" segment
    EXPECT_EQ(turned[0]->rotation(), 0);
    EXPECT_TRUE(line(0).startsWith(QLatin1String("<Rectangle|"))) << line(0).toStdString();
    // Turned back, it is drawn 216 wide and 72 high, and the row says so.
    EXPECT_EQ(rect->sizWFld()->text(), "216");
    EXPECT_EQ(rect->sizHFld()->text(), "72");

    // A line from 72 to 144: its first end typed at 36 leaves the far end.
    const QList<ItemPtr> ends = lines({"<Line|X=25.4|Y=0|W=25.4|H=1|WW=2||||>"});
    show(0, ends);
    auto *lineRow = rowAs<sidebar::TransformSidebarContainer>(QStringLiteral("Line"));
    ASSERT_NE(lineRow, nullptr);
    EXPECT_EQ(lineRow->sizWFld()->text(), "144");
    type(lineRow->posXFld(), QStringLiteral("36"));
    EXPECT_EQ(field(0, "X"), "X=12.7");
    EXPECT_EQ(field(0, "W"), "W=38.1");
    EXPECT_EQ(ends[0]->xPx().value + ends[0]->widthPx().value, 144);
}

// The font row shows the first text's font, size, style and alignment, so
// a size typed there or a style clicked changes the text as the user reads
// the row.
TEST_F(InspectorOnLines, TheFontRowShowsTheTextItEdits)
{
    const QList<ItemPtr> texts =
        lines({"<Text|X=0|Y=0|W=25.4|H=10|Data=\"Hi\"|Font=Liberation Serif|Size=24|Style=Bold^Italic|Align=Right|>",
               "<Text|X=0|Y=20|W=25.4|H=10|Data=\"Lo\"|Font=Arial|Size=9|Style=|Align=Left|>"});
    show(1, texts);
    auto *font = rowAs<sidebar::FontSidebarContainer>(QStringLiteral("Font"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->fontButton()->text(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(font->fontSizePop()->currentText(), QStringLiteral("24"));
    EXPECT_TRUE(font->fontStyle()->isOn(0));
    EXPECT_TRUE(font->fontStyle()->isOn(1));
    EXPECT_FALSE(font->fontStyle()->isOn(2));
    EXPECT_EQ(font->Alignment(), 2);
    EXPECT_EQ(field(0, "Size"), "Size=24") << "showing writes nothing";

    // 12, the row's own first size, typed over the 24 shown.
    QLineEdit *size = font->fontSizePop()->lineEdit();
    size->setFocus();
    QTest::keyClick(size, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(size, QStringLiteral("12"));
    QTest::keyClick(size, Qt::Key_Return);
    EXPECT_EQ(field(0, "Size"), "Size=12");
    EXPECT_EQ(field(1, "Size"), "Size=12");
    // One click on the bold segment, shown on: bold off.
    QTest::mouseClick(font->fontStyle(), Qt::LeftButton, {}, QPoint(30, 12));
    EXPECT_EQ(field(0, "Style"), "Style=Italic");
    EXPECT_EQ(field(1, "Style"), "Style=");
}

// On the open layout's lines the colour rows and the radius slider read and
// write the fields the print reads, at their places: the pen width, the
// fill as red, green and blue, a rectangle's corner.
TEST_F(InspectorOnLines, ShapeRowsWriteTheFieldsThePrintReads)
{
    ui::ScopedRecordingColours dialogs;
    const QList<ItemPtr> shapes = lines({"<Rectangle|X=0|Y=0|W=25.4|H=10|WW=1||||>",
                                         "<Circle|X=0|Y=20|W=10|H=10|WW=2|Fill=0,0,255||>"});
    show(1, shapes);
    auto *fill = rowAs<sidebar::ColorSidebarContainer>(QStringLiteral("Fill"));
    auto *border = rowAs<sidebar::ColorSidebarContainer>(QStringLiteral("Border"));
    auto *radius = rowAs<sidebar::SliderSidebarContainer>(QStringLiteral("Radius"));
    ASSERT_TRUE(fill && border && radius);
    // The rectangle, first, has no fill and a pen of 1.
    EXPECT_FALSE(fill->fillChk()->isChecked());
    EXPECT_TRUE(border->fillChk()->isChecked());
    EXPECT_EQ(border->opacityFld()->text(), "1");
    EXPECT_EQ(line(0), "<Rectangle|X=0|Y=0|W=25.4|H=10|WW=1||||>") << "showing writes nothing";

    QTest::mouseClick(fill->fillChk(), Qt::LeftButton, {}, QPoint(8, 10));
    dialogs.colours.answers.push_back(QColor(0xFF, 0x80, 0x00));
    click(fill->colourSel(), QPoint(10, 10));
    EXPECT_EQ(line(0), "<Rectangle|X=0|Y=0|W=25.4|H=10|WW=1|Fill=255,128,0|||>");
    EXPECT_EQ(line(1), "<Circle|X=0|Y=20|W=10|H=10|WW=2|Fill=255,128,0||>");

    border->opacityFld()->setFocus();
    QTest::keyClick(border->opacityFld(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(border->opacityFld(), QStringLiteral("3"));
    typeReturn(border->opacityFld());
    EXPECT_EQ(field(0, "WW"), "WW=3");
    EXPECT_EQ(field(1, "WW"), "WW=3");
    QTest::mouseClick(border->fillChk(), Qt::LeftButton, {}, QPoint(8, 10)); // no border
    EXPECT_EQ(field(0, "WW"), "WW=0");
    EXPECT_EQ(field(1, "WW"), "WW=0");

    radius->valueFld()->setFocus();
    QTest::keyClicks(radius->valueFld(), QStringLiteral("4"));
    typeReturn(radius->valueFld());
    EXPECT_EQ(line(0), "<Rectangle|X=0|Y=0|W=25.4|H=10|WW=0|Fill=255,128,0|Radius=4||>");
    EXPECT_TRUE(line(1).startsWith(QLatin1String("<Circle|X=0|Y=20|W=10|H=10|WW=0|Fill=255,128,0|"))) << line(1).toStdString();

    // Shown again, the rows read what was written.
    show(1, shapes);
    fill = rowAs<sidebar::ColorSidebarContainer>(QStringLiteral("Fill"));
    EXPECT_TRUE(fill->fillChk()->isChecked());
    EXPECT_EQ(fill->colourSel()->colour(), QColor(0xFF, 0x80, 0x00));
    EXPECT_FALSE(rowAs<sidebar::ColorSidebarContainer>(QStringLiteral("Border"))->fillChk()->isChecked());
    EXPECT_EQ(rowAs<sidebar::SliderSidebarContainer>(QStringLiteral("Radius"))->valueSlider()->value(), 4);
}

// The panel rows on the screen, each page grabbed to a picture
// (Testing/layoutinspector-*.png in the build tree): the geometry,
// alignment and group rows, a line's ends, the font row and the picture
// source row.
TEST_F(InspectorX11, PanelRowsOnTheScreen)
{
    KorvaneLabelEditorSidebar w;
    w.setEditor(testutil::editorLayout());
    w.move(0, 0);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const struct {
        const char *name;
        int page;
        QList<ItemPtr> items;
        QStringList keys;
    } pages[] = {
        {"position", 0, {element("Rectangle", 10, 20, 100, 50)}, {"Rect", "Align", "Group"}},
        {"line", 0, {element("Line", 5, 6, 70, 1)}, {"Line", "Align", "Group"}},
        {"font", 1, {element("Text", 0, 0, 50, 20)}, {"Font"}},
        {"image", 1, {element("Picture", 0, 0, 50, 50, "/pics/logo.png")}, {"Image"}},
    };
    const QString dir = testutil::env("HX_BINARY_DIR") + QStringLiteral("/Testing");
    QDir().mkpath(dir);
    for (const auto &p : pages) {
        SCOPED_TRACE(p.name);
        w.selectedItems = p.items;
        clickTab(w.editingSidebarTabs(), p.page);
        ASSERT_TRUE(testutil::waitForPaint(&w));
        EXPECT_EQ(w.rowKeys(), p.keys);
        const QImage shot = w.grab().toImage();
        ASSERT_TRUE(shot.save(dir + QStringLiteral("/layoutinspector-%1.png").arg(QLatin1String(p.name))));
        int dark = 0;
        for (int y = 40; y < shot.height(); ++y)
            for (int x = 0; x < 214; ++x)
                dark += qGray(shot.pixel(x, y)) < 100;
        EXPECT_GT(dark, 100) << "captions and fields drawn";
    }
}

} // namespace
