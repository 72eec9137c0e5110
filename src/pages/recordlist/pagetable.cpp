// The record list: the current list's records as rows of ListBox1 under an
// orange title bar with the record count, an external scroll bar at the
// list's right edge, command buttons along the foot, and three hidden
// selection rows over the list's top-left corner.
#include "pages/recordlist/pagetable.h"

#include "mainwindow/layout/pages.h"

namespace recordlist {

using namespace mainwin::layout;
using namespace tablewin;

namespace {

// The page number handed to in() with "TabPanel1". The labels on the orange bar name
// "RoundRectangle17" as their parent instead, so they reach this page only through the bar.
constexpr int kRecordList = 4; // Value 3

// One command button, without the traits shared by the whole set: the height of 20 and the
// outlined look are added in the loop of recordListTable. An index of -1 marks a control that
// stands alone under its name; 0 or more is its place among the controls sharing that name, as
// with Box4.
struct Button {
    const char *name;
    int index;
    int left, top, width;
    int locks;
    bool visible;
    const char *text;
    int mIndex;
    bool arrow;
};

// The foot row stands at top 568 with gaps of 8 on its left side: Delete ends at 20 + 74 = 94 and
// Export File starts at 185, which leaves room for listNewBtn, made further down at 102 with width
// 75 (102 + 75 + 8 = 185). Widening one of them means moving its neighbours. The left group is
// locked left and the paging group right, so the space between them takes up a change of the
// window's width.
const Button kButtons[] = {
    {"listDelete", -1, 20, 568, 74, LockLeft | LockBottom, true, "Delete", 23, false},
    {"listExportBtn", -1, 185, 568, 80, LockLeft | LockBottom, true, "Export File", 22, true},
    {"listPrintBtn", -1, 273, 568, 74, LockLeft | LockBottom, false, "Print", -1, false},
    {"Box4", 24, 720, 568, 74, LockRight | LockBottom, false, "First 200", 24, false},
    {"Box4", 25, 806, 568, 85, LockRight | LockBottom, false, "Previous 200", 25, false},
    {"Box4", 26, 901, 568, 74, LockRight | LockBottom, false, "Next 200", 26, false},
    {"Box4", 5, 20, 101, 100, 0, false, "Layout Groups", 5, true},
    {"Box4", 6, 134, 101, 100, 0, false, "Choose Layout", 6, true},
};

} // namespace

// Builds the table from kButtons first, then the single controls, and returns it by value. The
// names and indexes are the keys by which the page's code finds its controls (whenMade, Box4(24),
// labstart(5)), so a change here has to be made there too.
LayoutTable recordListTable()
{
    LayoutTable t;
    for (const Button &b : kButtons) {
        ControlRecord c = control("ButtonBox", b.name, b.index)
                              .in("TabPanel1", kRecordList)
                              .at(b.left, b.top, b.width, 20)
                              .lock(b.locks)
                              .with(outlinedButton())
                              .set("text", b.text)
                              .set("mIndex", b.mIndex)
                              .set("Popup", b.arrow);
        // The paging buttons Box4 24 to 26 start hidden, and updatePaging only enables or disables
        // them; it does not show them.
        if (!b.visible)
            c.hidden();
        // The list's own print button is kept, hidden and disabled.
        if (QLatin1String(b.name) == QLatin1String("listPrintBtn"))
            c.disabled();
        // Only the buttons that stand alone ask for "Action" here. Page connects to that signal on
        // listDelete and listExportBtn; the Box4 buttons carry their number in mIndex instead.
        if (b.index < 0)
            c.on({"Action"});
        t << c;
    }

    // Selection rows: captions and values of the criteria Custom1 to Custom3.
    const char *const captions[] = {"Custom1:", "Custom2:", "Custom3:"};
    // Row i joins caption startlabel 10 + i to field labstart 5 + i, the pairs {10, 5}, {11, 6}
    // and {12, 7} of kPairs in recordlistpage.cpp. Both numberings must move together, or a click
    // on a caption would edit another row's value.
    for (int i = 0; i < 3; ++i) {
        t << control("Label", "startlabel", 10 + i)
                 .in("TabPanel1", kRecordList)
                 .at(20, 129 + (i == 0 ? 0 : i == 1 ? 26 : 51), 123, 20)
                 .hidden()
                 .with(plainLabel("Arial", 10, true, AlignRightEdge))
                 .set("Text", captions[i]);
        // The tops are 127, 153 and 179, against 129, 155 and 180 for the captions, so the last
        // step is 26 here and 25 there.
        t << control("TextField", "labstart", 5 + i)
                 .in("TabPanel1", kRecordList)
                 .at(153, 127 + (i == 0 ? 0 : i == 1 ? 26 : 52), 156, 20)
                 .hidden()
                 .with(entryField("Arial", 10))
                 .set("TabStop", true)
                 .set("Text", "1");
    }

    // Controls inside the bar are placed in the page's coordinates, not the bar's: the bar covers
    // tops 66 to 88, and its labels stand at 68.
    t << control("navInfoBar", "RoundRectangle17")
             .in("TabPanel1", kRecordList)
             .at(0, 66, 1023, 22)
             .lock(LockLeft | LockTop | LockRight)
             .with({{"title", "Current Records"}, {"colour", rgb(0xFF6600)}, {"textColor", rgb(0xFFFFFF)},
                    {"textSize", 12}, {"Font", "System"}, {"Transparent", true}});
    // Centred on the bar: 411 + 201 / 2 is 511.5, half of 1023. dofind empties this text before a
    // search and puts the old one back when the count fails or a find without hits leaves rows
    // listed.
    t << control("Label", "countfiel")
             .in("RoundRectangle17")
             .at(411, 68, 201, 20)
             .lock(LockLeft | LockTop | LockRight)
             .with(labelOver("Helvetica", 12, false, AlignCentre, rgb(0xFFFFFF)))
             .set("Text", "0 Items Listed");
    t << control("Label", "ScreenText", 4)
             .in("RoundRectangle17")
             .at(841, 68, 170, 17)
             .lock(LockTop | LockRight)
             .with(labelOver("Helvetica", 12, false, AlignRightEdge, rgb(0xFFFFFF)))
             .set("Text", "Double-click to view record");
    t << control("Label", "layoutname")
             .in("TabPanel1", kRecordList)
             .at(244, 102, 212, 18)
             .with(labelOver("Helvetica", 10, true, AlignDefault, rgb(0x666666)))
             .set("Text", "");

    // The list draws no scroll bar of its own: ScrollBar4 serves it, and
    // its row painter draws the separator lines.
    t << control("LB_DataOnDemand", "ListBox1")
             .in("TabPanel1", kRecordList)
             .at(20, 129, 967, 424)
             .lock(LockAll)
             .with({{"ColumnCount", 30},
                    {"ColumnWidths", "100,340,90,100,195,100%"},
                    {"ColumnsResizable", true},
                    {"HasHeading", true},
                    {"InitialValue", QString(" \t \t \t \t \t \t \t \t \t \t \t")},
                    {"HeadingIndex", -1},
                    {"DefaultRowHeight", 22},
                    {"TextFont", "Helvetica"},
                    {"TextSize", 11},
                    {"SelectionType", 1},
                    {"RequiresSelection", false},
                    {"Hierarchical", false},
                    {"EnableDrag", false},
                    {"EnableDragReorder", false},
                    {"Border", true},
                    {"UseFocusRing", false},
                    {"GridLinesHorizontal", 1},
                    {"GridLinesVertical", 1},
                    {"ScrollbarHorizontal", false},
                    {"ScrollBarVertical", false},
                    {"AutoHideScrollbars", true},
                    {"_ScrollWidth", -1},
                    {"_ScrollOffset", 0},
                    {"ForwardRequestsOnly", false},
                    {"UseBlankCellBkgdPaint", true},
                    {"VisibleRowRoundingPref", 1},
                    {"UseAltCaseInsensitiveSort", false}})
             .on({"Open", "RequestRowData", "CellBackgroundPaint", "KeyDown", "DoubleClick", "CellTextPaint",
                  "SortColumn", "BeforeRefresh"});
    // The backing stands one pixel above and below the scroll bar (131 to 555 around 132 to 554)
    // and overlaps the list's right edge, 20 + 967 = 987, by one pixel.
    t << control("Rectangle", "ScrollBack")
             .in("TabPanel1", kRecordList)
             .at(986, 131, 17, 424)
             .lock(LockTop | LockRight | LockBottom)
             .with(filledRect(rgb(0xFFFFFF), 1, rgb(0xBFBFBF)));
    // ListRows::Open hands this bar to the list: a change of its value scrolls the rows and
    // refreshes the paging buttons. Its locks make it grow in height with the list and follow the
    // right edge.
    t << scrollBar("ScrollBar4", 100, false)
             .in("TabPanel1", kRecordList)
             .at(986, 132, 16, 422)
             .lock(LockTop | LockRight | LockBottom);
    // "New" starts a record of the listed kind; the banner covers the
    // foot's buttons while the default lists are being chosen.
    t << control("ButtonBox", "listNewBtn")
             .in("TabPanel1", kRecordList)
             .at(102, 568, 75, 20)
             .lock(LockLeft | LockBottom)
             .with(outlinedButton())
             .set("textFont", "System")
             .set("textSize", 0)
             .set("text", "New")
             .on({"Action"});
    // Spans 12 to 993 and 564 to 592, four pixels above and below the buttons at 568 to 588.
    t << control("Canvas", "listlabels")
             .in("TabPanel1", kRecordList)
             .at(12, 564, 981, 28)
             .lock(LockLeft | LockBottom)
             .hidden()
             .with({{"Transparent", true}, {"DoubleBuffer", true}, {"EraseBackground", true}, {"AcceptFocus", false}})
             .on({"MouseDown", "Paint"});
    t << control("ButtonBox", "Box4", 7)
             .in("TabPanel1", kRecordList)
             .at(910, 98, 93, 20)
             .hidden()
             .with(outlinedButton())
             .set("text", "Set List")
             .set("mIndex", 7);
    // More than a heading: showRows writes the list layout's title here, and newFromList looks in
    // this text for the words of the record kinds to decide what "New" starts. A title that holds
    // none of them makes "New" do nothing.
    t << control("Label", "repTitleLbl")
             .in("TabPanel1", kRecordList)
             .at(242, 96, 539, 26)
             .lock(LockLeft | LockTop | LockRight)
             .with(plainLabel("System", 16, false, AlignCentre))
             .set("Transparent", true)
             .set("Text", "Untitled");
    return t;
}

} // namespace recordlist
