// The import wizard: three steps on the page panel PagePanel2 take a comma-
// or tab-separated file into the items, users or locations. Step 1 chooses
// the file and its type, step 2 lines the file's values up against the
// fields (two lists moved together by one scroll bar), step 3 sets the
// options and imports. Each step has a grey title bar, a separator line over
// its buttons and its own Cancel, Back and Next (or Import) buttons. Unlike
// the report wizard the frame, title bars, separators and buttons follow
// the window's edges; the step controls keep their design places.
#include "startpages/tables.h"

#include "mainwindow/layout/pages.h"

namespace startpages {

using namespace mainwin::layout;
using namespace tablewin;

namespace {

// Panel pages are numbered from 1 here while a panel's Value counts from 0, so page 7 is the one
// openImportWizard reaches with setValue(6). The step numbers 1 to 3 below follow the same rule
// against PagePanel2's Value 0 to 2.
constexpr int kImport = 7; // Value 6

ControlRecord text(int index, int step, int l, int t, int w, int h, const QString &value, bool multiline = true)
{
    return stepCaption("PagePanel2", index, step, l, t, w, h, value, AlignDefault).set("Multiline", multiline);
}

// The table holds no rows for a menu. PopupMenu1, PopupMenu2 and PopupMenu3 get theirs from the
// Open handlers in installImportWizard, so dropping "Open" from their events would leave them
// empty.
ControlRecord menu(const QString &name, int step, int l, int t, int w, int h, const QStringList &events)
{
    return stepMenu("PagePanel2", name, step, l, t, w, h, "System", events);
}

ControlRecord check(const QString &name, int top, int w, const QString &caption)
{
    return control("CheckBox", name)
        .in("PagePanel2", 3)
        .at(42, top, w, 18)
        .with({{"TextFont", "Helvetica"}, {"TextSize", 12}, {"Bold", true}, {"Caption", caption}, {"Value", false}});
}

// The index decides what a click does: the Box4 handlers in installImportWizard take codes 19 to
// 21, where 19 chooses a file, 20 steps one record back and 21 one forward. Other pages share the
// Box4 set, so a new button here needs a code that handler accepts.
ControlRecord small(int index, int step, int l, int t, int w, const QString &caption)
{
    return control("ButtonBox", "Box4", index)
        .in("PagePanel2", step)
        .at(l, t, w, 20)
        .with(outlinedButton())
        .set("text", caption)
        .set("mIndex", index);
}

// The first column is at least as wide as the list (163 in 162, 135 in 130), which pushes the
// second out of view. That hidden column carries the number numbersOf reads for the import, so it
// must stay. Both lists share top and height so that their rows face each other, and have no bars
// of their own because ScrollBar1 moves them together.
ControlRecord valueList(const QString &name, int l, int w, const QString &widths, bool reorder)
{
    return control("Listbox", name)
        .in("PagePanel2", 2)
        .at(l, 182, w, 322)
        .with({{"ColumnCount", 2}, {"ColumnWidths", widths}, {"HasHeading", false}, {"Border", true},
               {"ScrollbarHorizontal", false}, {"ScrollBarVertical", false}, {"GridLinesHorizontal", 0},
               {"GridLinesVertical", 0}, {"TextFont", "Helvetica"}, {"TextSize", 12}, {"SelectionType", 0},
               {"EnableDragReorder", reorder}});
}

// The two flags only pick the button's place: forward on the right, back to its left, neither at
// the left edge. What a click does comes from the index.
struct StepButton {
    int index, step;
    const char *caption;
    bool forward, back;
};

// Indexes 11 to 18 must agree with kSteps in installImportWizard, which is read from 11 upwards:
// 16 is its sixth entry, Back, and 17 its seventh, Finish. Renumbering a button here changes its
// action unless that array changes too.
const StepButton kButtons[] = {
    {11, 1, "Cancel", false, false}, {12, 2, "Cancel", false, false}, {13, 3, "Cancel", false, false},
    {14, 1, "Next >", true, false},  {15, 2, "Next >", true, false},  {16, 2, "< Back", false, true},
    {17, 3, "Import", true, false},  {18, 3, "< Back", false, true},
};

// The bar's own title stays empty; the visible heading is a separate label made by title().
ControlRecord titleBar(const QString &name, int step)
{
    return control("navInfoBar", name)
        .in("PagePanel2", step)
        .at(0, 87, 1023, 44)
        .lock(LockLeft | LockTop | LockRight)
        .with({{"title", ""}, {"colour", rgb(0x939393)}, {"textColor", rgb(0xFFFFFF)}, {"Font", "System"},
               {"textSize", 14}, {"Transparent", true}});
}

// The label is a child of the bar, yet its position is in the same coordinates as the bar's: top
// 91 against the bar's 87 puts it 4 below the bar's upper edge.
ControlRecord title(int index, const QString &bar, const QString &value)
{
    return control("Label", "ScreenText", index)
        .in(bar)
        .at(28, 91, 497, 37)
        .lock(LockLeft | LockTop | LockRight)
        .with(labelOver("Helvetica", 18, true, AlignDefault, rgb(0xFFFFFF)))
        .set("Text", value);
}

// The name must have a matching Paint handler in installImportWizard, spelled the same way
// ("Seperator_Paint"), or nothing is drawn.
ControlRecord separator(const QString &name, int step)
{
    return control("Canvas", name)
        .in("PagePanel2", step)
        .at(0, 546, 1023, 4)
        .lock(LockLeft | LockRight | LockBottom)
        .with({{"Transparent", true}})
        .on({"Paint"});
}

} // namespace

LayoutTable importWizardTable()
{
    LayoutTable t;
    t << control("Canvas", "OldRoundRectangle31")
             .in("TabPanel1", kImport)
             .at(0, 87, 1023, 511)
             .lock(LockAll)
             .with({{"Transparent", true}, {"DoubleBuffer", true}, {"AcceptFocus", false}});
    t << control("PagePanel", "PagePanel2")
             .in("OldRoundRectangle31")
             .at(0, 88, 1023, 502)
             .lock(LockAll)
             .with({{"PanelCount", 3}, {"Value", 0}});

    t << text(41, 1, 42, 158, 788, 146,
              "You can import any csv (comma seperated) file into the database.\r\rMost applications such as "
              "Excel and Filemaker can export files in this format.\r\rMake sure the file is not open in any other "
              "applications.\r\rTo import follow the steps below:\r\r1. Export the file as a csv from your current "
              "application, this will either show as CSV or Comma Separated.")
             .set("Transparent", true);
    t << small(19, 1, 194, 318, 177, "Choose");
    // This label is also where the chosen path is kept: chosenFile reads its text back, and an
    // empty text means no file has been chosen.
    t << control("Label", "impofilename")
             .in("PagePanel2", 1)
             .at(384, 320, 450, 17)
             .with(plainLabel("Arial", 12, false, AlignDefault))
             .set("Multiline", true)
             .set("Transparent", true)
             .set("Text", "");
    t << small(21, 2, 389, 155, 27, ">>");
    t << small(20, 2, 281, 155, 27, "<<");
    // Three captions are wider than their design in the mapped face: they
    // take the room up to the control beside them, whose right edge stays.
    t << text(10, 2, 42, 158, 235, 13, "4. Choose The Line In The File To View");
    t << text(12, 2, 710, 158, 144, 16, "Data in Your CSV File", false);
    t << text(13, 2, 517, 158, 125, 16, "Fields On Screen", false);
    // runImport passes the chosen row's index on as the field to reverse, for items only;
    // openImportWizard hides this menu and caption 16 for the other kinds.
    t << menu("PopupMenu10", 3, 327, 300, 152, 17, {});
    t << text(16, 3, 42, 300, 289, 13, "9a. Auto Reverse Names In Field i.e. Last, First");
    t << check("CheckBox8", 265, 598,
               "9. Select To Lookup imported data from the internet and fill fields (ISBN, EAN, UPC)")
             .on({"Action"});
    t << check("CheckBox5", 230, 595,
               "8. Select To Ignore First Line Of Imported File (this sometimes contains field names)");
    t << text(43, 3, 42, 195, 150, 13, "7. Convert Imported Dates");
    // runImport recognises "no conversion" by the first row's wording, so that text must change in
    // both places together.
    t << menu("PopupMenu2", 3, 195, 192, 284, 20, {"Open"});
    // The digit count is parsed from the row's text: "To 10 Digits" loses its first three
    // characters and the "10" before the next space becomes the padding.
    t << menu("PopupMenu3", 3, 355, 158, 124, 17, {"Open"});
    t << text(47, 3, 42, 158, 311, 13, "6. Pad First Imported Field In Each Record With Zeros ");
    t << text(11, 2, 42, 190, 427, 204,
              "5. You must now map your file to the fields in the database.\r\rThe first line (record) in your "
              "file will be shown in the list to the left.\r\rTo change which line in the file you are viewing "
              "click the \"<<\" and \">>\"  buttons.\r\rDrag the rows up and down to map the items to the field "
              "names shown         on the right.\r\rIf you want an empty field in the database drag -Blank Line- "
              "to line up with your field names.")
             .set("Transparent", true);
    t << valueList("ListBox8", 517, 162, "163", false);
    // Only the file's values can be dragged. Row order is the mapping: dragging the file's third
    // value to the top lines it up with the first field.
    t << valueList("ListBox5", 710, 130, "135", true);
    t << scrollBar("ScrollBar1", 100, false).in("PagePanel2", 2).at(838, 182, 16, 322);
    for (const StepButton &b : kButtons) {
        // Back ends at 725 + 124 = 849, 12 short of the forward button at 861.
        ControlRecord c = control("ButtonBox", "BevelButton1", b.index)
                              .in("PagePanel2", b.step)
                              .at(b.forward ? 861 : b.back ? 725 : 42, 562, 124, 22)
                              .lock((b.forward || b.back ? LockRight : LockLeft) | LockBottom)
                              .with(outlinedButton())
                              .set("textFont", "System")
                              .set("textSize", 0)
                              .set("text", "Untitled")
                              .set("Caption", b.caption);
        // Next stays off until a file is chosen.
        if (b.index == 14)
            c.disabled();
        t << c;
    }
    t << titleBar("Rectangle25", 2);
    t << title(92, "Rectangle25", "Step 2 - Align The Fields");
    t << titleBar("Rectangle26", 3);
    t << title(93, "Rectangle26", "Step 3 - Set Options And Import");
    // Holds the number of the record shown, which step() reads back before adding or taking one;
    // an empty or zero text is raised to 1.
    t << control("Label", "irecnum")
             .in("PagePanel2", 2)
             .at(316, 159, 65, 13)
             .with(plainLabel("Arial", 10, false, AlignCentre))
             .set("Transparent", true)
             .set("Text", "");
    t << check("CheckBox9", 335, 598, "10. Select To Overwrite Existing Records").hidden().on({"Action"});
    t << titleBar("Rectangle24", 1);
    t << title(89, "Rectangle24", "Step 1 - Choose A File To Import");
    t << separator("Seperator", 1);
    t << separator("Seperator1", 2);
    t << separator("Seperator2", 3);
    t << text(94, 1, 45, 321, 137, 24, "2. Select File To Import");
    // Change is needed as well as Open: it makes typeChanged read the chosen file again under the
    // new type.
    t << menu("PopupMenu1", 1, 195, 357, 177, 20, {"Open", "Change"});
    t << text(42, 1, 46, 361, 114, 23, "3. Select File Type");
    return t;
}

} // namespace startpages
