// The report wizard: four steps on the page panel PagePanel1 collect what a
// quick report needs (record kind; fields and their order; page size,
// margins, grid, arrangement and barcode; title and record selection).
// Each step has its own blue banner and its own Cancel, Back and Next (or
// Create) buttons. Nothing on the page is locked: it keeps its design
// geometry when the window grows.
#include "startpages/tables.h"

#include <tuple>

#include "mainwindow/layout/pages.h"

namespace startpages {

using namespace mainwin::layout;
using namespace tablewin;

namespace {

constexpr int kReportWizard = 13; // Value 12

// A caption of the steps, Helvetica 12 bold.
ControlRecord caption(int index, int step, int l, int t, int w, int h, const QString &text, int align = AlignDefault)
{
    return stepCaption("PagePanel1", index, step, l, t, w, h, text, align);
}

ControlRecord multiline(ControlRecord r)
{
    return r.set("Multiline", true);
}

// A number or text field of the steps, 35 x 22 unless told.
ControlRecord entry(int index, int step, int l, int t, const QString &text, int w = 35, int h = 22)
{
    return control("TextField", "reportedit", index)
        .in("PagePanel1", step)
        .at(l, t, w, h)
        .with(entryField("Helvetica", 12))
        .set("Text", text);
}

ControlRecord menu(const QString &name, int step, int l, int t, int w, int h, const QStringList &events)
{
    return stepMenu("PagePanel1", name, step, l, t, w, h, "Helvetica", events);
}

ControlRecord fieldList(const QString &name, int l, int t, const QString &widths, bool reorder)
{
    return control("Listbox", name)
        .in("PagePanel1", 2)
        .at(l, t, 128, 300)
        .with({{"ColumnCount", 2}, {"ColumnWidths", widths}, {"HasHeading", false}, {"Border", true},
               {"ScrollbarHorizontal", false}, {"ScrollBarVertical", true}, {"AutoHideScrollbars", true},
               {"GridLinesHorizontal", 0}, {"GridLinesVertical", 0}, {"TextFont", "System"}, {"TextSize", 12},
               {"SelectionType", 0}, {"EnableDragReorder", reorder}});
}

// The step's banner and its title on it.
void banner(LayoutTable &t, const QString &rect, int titleIndex, int step, int titleWidth, const QString &title)
{
    t << control("Rectangle", rect)
             .in("PagePanel1", step)
             .at(39, 118, 937, 44)
             .with({{"FillColor", rgb(0x000099)}, {"BorderWidth", 0}});
    t << control("Label", "ScreenText", titleIndex)
             .in(rect)
             .at(81, 122, titleWidth, 37)
             .with(labelOver("Arial", 18, true, AlignDefault, rgb(0xFFFFFF)))
             .set("Text", title);
}

struct StepButton {
    int index, step, left, top;
    const char *caption;
};

const StepButton kButtons[] = {
    {9, 1, 59, 518, "Cancel"}, {10, 1, 773, 518, "Next >"},
    {6, 2, 59, 520, "Cancel"}, {8, 2, 620, 520, "< Back"}, {7, 2, 773, 520, "Next >"},
    {3, 3, 61, 518, "Cancel"}, {5, 3, 620, 518, "< Back"}, {4, 3, 773, 518, "Next >"},
    {0, 4, 55, 518, "Cancel"}, {1, 4, 620, 518, "< Back"}, {2, 4, 773, 518, "Create"},
};

} // namespace

LayoutTable reportWizardTable()
{
    LayoutTable t;
    // One pixel wide: the page's visible heading is the frame's title.
    t << control("Label", "ScreenText", 78)
             .in("TabPanel1", kReportWizard)
             .at(90, 107, 1, 22)
             .with(plainLabel("Arial", 12, true, AlignDefault))
             .set("TextColor", rgb(0xFFFFFF))
             .set("Text", "Reporting - Labels - Cards - Data Export");
    t << control("RectBox", "RoundRectangle19")
             .in("TabPanel1", kReportWizard)
             .at(12, 80, 984, 498)
             .with({{"title", "Create Reports - Labels - Data For Export - With This Wizard"},
                    {"colour", rgb(0x000099)}, {"linesize", 3}, {"Transparent", true}, {"DoubleBuffer", true}});
    t << control("PagePanel", "PagePanel1")
             .in("RoundRectangle19")
             .at(18, 104, 973, 465)
             .with({{"PanelCount", 4}, {"Value", 0}});

    // Step 1: the record kind.
    t << multiline(caption(80, 1, 84, 196, 726, 114,
                           "Use this wizard to make reports, data sets for export and labels quickly by just "
                           "entering details. \r\rNo layout skills are required.\r\rSimply choose or fill in the "
                           "options and follow the stages.\r\rRemember a label is the same as a report except that "
                           "labels generally go across the page as well as down."));
    t << multiline(caption(51, 1, 84, 350, 307, 15, "1. Select the database to make report from"));
    t << menu("PopupMenu4", 1, 356, 350, 180, 20, {"Change"});

    // Step 2: fields and their order.
    t << multiline(caption(50, 2, 47, 198, 459, 202,
                           "2. You must now map your report to the fields in the database.\r\r    The fields "
                           "available will be shown in the list to the left.\r\r    To add or remove items from the "
                           "report click the \"<<\" and \">>\"  buttons.\r\r    Drag the rows up and down the right "
                           "column to change the order of the columns in the report."));
    t << caption(49, 2, 540, 170, 110, 16, "Halvex Fields");
    t << fieldList("ListBox6", 540, 189, "160", false);
    t << caption(48, 2, 727, 170, 100, 16, "Report Fields");
    t << fieldList("ListBox7", 727, 192, "0", true);
    for (const auto &[index, top, text] : {std::tuple{28, 198, ">>"}, std::tuple{27, 227, "<<"}})
        t << control("ButtonBox", "Box4", index)
                 .in("PagePanel1", 2)
                 .at(684, top, 27, 20)
                 .with(outlinedButton())
                 .set("text", text)
                 .set("mIndex", index);

    // Step 3: page size and layout, two columns of fields at x 490 and 657.
    t << caption(63, 3, 166, 234, 217, 13, "3. Set The Page Size (mm)");
    t << caption(64, 3, 407, 234, 64, 13, "Width", AlignRightEdge);
    t << entry(8, 3, 490, 228, "210");
    t << caption(65, 3, 560, 235, 56, 13, "Height", AlignRightEdge);
    t << entry(9, 3, 657, 230, "297");
    t << caption(57, 3, 164, 257, 204, 23, "4. Set The Page Margins (mm)");
    t << caption(58, 3, 407, 262, 56, 13, "Left", AlignRightEdge);
    t << entry(0, 3, 490, 256, "10");
    t << caption(59, 3, 560, 263, 56, 13, "Top", AlignRightEdge);
    t << entry(1, 3, 657, 258, "10");
    t << caption(53, 3, 164, 291, 245, 13, "5. Set the number of rows in the report");
    t << entry(2, 3, 490, 286, "20");
    t << caption(61, 3, 532, 293, 85, 13, "Row Height", AlignRightEdge);
    t << entry(6, 3, 657, 286, "10");
    t << caption(54, 3, 164, 320, 256, 13, "6. Set the number of columns in the report");
    t << entry(3, 3, 490, 316, "1");
    t << caption(62, 3, 527, 323, 91, 13, "Column Width", AlignRightEdge);
    t << entry(7, 3, 657, 316, "210");
    t << caption(52, 3, 164, 402, 264, 18, "7. Arrange Fields, (allows you to make labels)");
    t << menu("PopupMenu9", 3, 448, 401, 104, 18, {"Open"});
    t << caption(56, 3, 164, 447, 264, 13, "8. Choose a field to be a Barcode if needed");
    t << menu("PopupMenu5", 3, 448, 442, 104, 19, {"Open"});
    t << caption(66, 3, 568, 444, 77, 13, "Height (mm)", AlignRightEdge);
    t << entry(10, 3, 657, 439, "10");

    // Step 4: title and record selection.
    t << caption(55, 4, 71, 228, 213, 13, "9. Set the Title of the report");
    t << entry(4, 4, 309, 219, "", 182, 22);
    t << multiline(caption(60, 4, 71, 288, 344, 45,
                           "10. Set the Selection to make. \"Select Everything Where\r(Note to select everything "
                           "in the database leave this blank)"));
    t << menu("PopupMenu6", 4, 475, 288, 116, 20, {});
    t << menu("PopupMenu7", 4, 607, 288, 60, 20, {"Open"});
    t << menu("PopupMenu8", 4, 688, 274, 118, 20, {"Open"});
    t << entry(5, 4, 688, 303, "", 118, 22);

    banner(t, "Rectangle15", 87, 1, 607, "Step 1 - Create A New Report - Data Set - Label");
    banner(t, "Rectangle14", 86, 2, 497, "Step 2 - Allocate Field Information");
    banner(t, "Rectangle13", 85, 3, 497, "Step 3 - Set Size And Layout");
    banner(t, "Rectangle12", 84, 4, 695, "Step 4 - Set Title - What To Lookup And Create The Report");

    // The buttons show their Caption over the design text "Untitled".
    for (const StepButton &b : kButtons)
        t << control("ButtonBox", "BevelButton1", b.index)
                 .in("PagePanel1", b.step)
                 .at(b.left, b.top, 124, 22)
                 .with(outlinedButton())
                 .set("textFont", "System")
                 .set("textSize", 0)
                 .set("text", "Untitled")
                 .set("Caption", b.caption);
    return t;
}

} // namespace startpages
