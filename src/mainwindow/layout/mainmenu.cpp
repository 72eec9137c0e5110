// The page panel that holds every page, the main menu (the start page) with
// its five framed groups of buttons and explanations, the title bars of the
// detail and import pages, and the small window-level controls made with
// them.
#include "mainwindow/layout/pages.h"

namespace mainwin::layout {

namespace {

constexpr int kMainMenu = 1; // TabPanel1 pages count from 1; Value + 1

// One framed group, made as a RectBox. Left edge 32 and width 968 are the same for all groups and
// are given in mainMenuPage.
struct Group {
    const char *name;
    const char *title;
    unsigned colour;
    int top, height;
};

// Top to bottom. The groups stretch with the window; what stands in them
// keeps its place.
const Group kGroups[] = {
    {"RoundRectangle7", "Allocation - Circulation - Sales", 0x009900, 103, 59},
    {"RoundRectangle8", "Database Management", 0xFF6600, 170, 127},
    {"RoundRectangle9", "Reporting - Labels - Cards - Data Export", 0x1774D6, 301, 95},
    {"RoundRectangle10", "System Management", 0xFF0033, 402, 107},
    {"RoundRectangle11", "", 0x9933CC, 540, 43},
};

// A button or an explanation standing in a group. Its place uses the same coordinates as the
// group's own and is not measured from the group's corner: "Book In/Out" runs from 130 to 150,
// inside RoundRectangle7, which runs from 103 to 162.
struct Row {
    // Must be the name of an entry in kGroups, because it becomes the control's container.
    const char *group;
    bool button; // Box3 member, else a ScreenText explanation
    // Buttons and explanations are numbered separately, but an index may occur only once within
    // each, as it forms the record's key, such as Box3:0.
    int index;
    int left, top, width, height;
    const char *text;
    // Becomes the button's Popup setting; it is not read for explanations.
    bool arrow;
};

// Nothing derives these places from the groups, so moving a group in kGroups means moving its rows
// here by the same amount.
const Row kRows[] = {
    {"RoundRectangle7", true, 0, 46, 130, 95, 20, "Book In/Out", true},
    {"RoundRectangle7", false, 28, 223, 130, 550, 20, "Click here to book items in and out, or change an items location", false},
    {"RoundRectangle8", true, 2, 46, 195, 95, 22, "Items", true},
    {"RoundRectangle8", true, 37, 146, 195, 50, 22, "New", false},
    {"RoundRectangle8", false, 30, 223, 195, 735, 20, "Click here to view item details, what is where, or add an item for use on a label with lookup.", false},
    {"RoundRectangle8", true, 1, 46, 225, 95, 22, "Users", true},
    {"RoundRectangle8", true, 38, 146, 225, 50, 22, "New", false},
    {"RoundRectangle8", false, 31, 223, 225, 735, 20, "Click here to view people's details, who has what, or add a user for use on a label with lookup.", false},
    {"RoundRectangle8", true, 10, 46, 255, 95, 22, "Locations", true},
    {"RoundRectangle8", true, 39, 146, 255, 50, 22, "New", false},
    {"RoundRectangle8", false, 32, 223, 255, 736, 20, "Click here to view location details, what is where, or add a location for use on a label with lookup.", false},
    {"RoundRectangle9", true, 22, 46, 330, 95, 22, "Popular", true},
    {"RoundRectangle9", false, 29, 223, 330, 624, 20, "Click here to choose popular layouts to print or edit.", false},
    {"RoundRectangle9", true, 3, 46, 360, 95, 22, "Reports/Labels", true},
    {"RoundRectangle9", true, 40, 146, 360, 50, 22, "New", false},
    {"RoundRectangle9", false, 34, 223, 360, 550, 20, "Click here to view and print reports or print barcode and other labels and barcoded cards.", false},
    {"RoundRectangle10", true, 6, 46, 435, 95, 22, "Import", true},
    {"RoundRectangle10", false, 35, 223, 439, 550, 20, "Click here to import data from a csv file.", false},
    {"RoundRectangle10", true, 5, 46, 470, 95, 22, "Preferences", true},
    {"RoundRectangle10", false, 33, 223, 475, 700, 20, "Click here to set serial numbers, change network settings, choose field names and other preferences", false},
    {"RoundRectangle11", true, 21, 46, 549, 95, 22, "Quit", false},
};

struct TitleBar {
    const char *name;
    // The panel's Value for the page that carries the bar, counted from 0. mainMenuPage adds 1, so
    // 6 puts the import title on page 7.
    int value;
    const char *title;
    unsigned colour;
};

const TitleBar kTitleBars[] = {
    {"RoundRectangle31", 6, "Importing A File", 0xFF0033},
    {"RoundRectangle20", 4, "Current Record", 0x939393},
    {"RoundRectangle29", 5, "Current Record", 0x939393},
    {"RoundRectangle26", 7, "Current Record", 0x939393},
};

} // namespace

// Builds a new table on each call. tables() in styles.cpp files these records by key together with
// those of other pages and throws if a key comes twice, so a name and index used here must not be
// used there.
LayoutTable mainMenuPage()
{
    LayoutTable t;
    // Stands outside the page panel, which ends at 1023 across and 600 down, and starts hidden.
    t << control("Canvas", "handle")
             .at(1316, 904, 10, 10)
             .lock(LockLeft | LockTop)
             .hidden()
             .set("Transparent", true)
             .on({"MouseDown", "MouseDrag"});
    t << control("Label", "itemcover", 3)
             .at(-9, 306, 84, 15)
             .with(plainLabel("Helvetica", 10, false, AlignCentre))
             .set("Transparent", true)
             .set("Text", "");
    // The right edge lies at -255 + 32 = -223, left of the window, so the control is out of view
    // without being marked hidden.
    t << control("popmenu", "ContextualMenu2")
             .at(-255, 148, 32, 32)
             .with({{"Count", 0}, {"listIndex", 0}, {"hMenu", 0}, {"Transparent", true}})
             .on({"Action"});
    // Value 0 opens the panel on page 1, the main menu. Thirteen panels mean Values 0 to 12, the
    // range within which the title bars' values must stay.
    t << control("PagePanel", "TabPanel1")
             .at(0, 66, 1023, 534)
             .lock(LockAll)
             .with({{"PanelCount", 13}, {"Value", 0}})
             .on({"Change"});
    // The page number is written out directly here: 2 is the page shown at Value 1.
    t << control("Label", "copycat", 4)
             .in("TabPanel1", 2)
             .at(75, 410, 145, 15)
             .with(plainLabel("Arial", 10, true, AlignDefault))
             .set("Text", "");

    for (const Group &g : kGroups)
        t << control("RectBox", g.name)
                 .in("TabPanel1", kMainMenu)
                 .at(32, g.top, 968, g.height)
                 .lock(LockLeft | LockRight)
                 .with({{"title", g.title}, {"colour", rgb(g.colour)}, {"linesize", 3}, {"Transparent", true}});
    for (const Row &r : kRows) {
        if (r.button) {
            // filledButton leaves out text and Popup, so both are set for each button here.
            t << control("ButtonBox", "Box3", r.index)
                     .in(r.group)
                     .at(r.left, r.top, r.width, r.height)
                     .with(filledButton())
                     .set("text", r.text)
                     .set("Popup", r.arrow);
        } else {
            // Kept in a variable because two of the explanations get further settings before the
            // record joins the table. plainLabel lists Multiline and Transparent as false, so
            // those settings have to follow it.
            ControlRecord c = control("Label", "ScreenText", r.index)
                                  .in(r.group)
                                  .at(r.left, r.top, r.width, r.height)
                                  .with(plainLabel("Helvetica", 12, false, AlignDefault))
                                  .set("Text", r.text);
            // The two longer explanations of System Management may wrap;
            // the preferences one lets its group's frame show through.
            if (r.index == 33 || r.index == 35)
                c.set("Multiline", true);
            if (r.index == 33)
                c.set("Transparent", true);
            t << c;
        }
    }
    // The "Current Record" bars land on pages 5, 6 and 8 and the import bar on page 7. Top 66 and
    // width 1023 match the panel's own, so a bar spans the panel's upper edge.
    for (const TitleBar &b : kTitleBars)
        t << control("navInfoBar", b.name)
                 .in("TabPanel1", b.value + 1)
                 .at(0, 66, 1023, 22)
                 .lock(LockLeft | LockTop | LockRight)
                 .with({{"title", b.title}, {"colour", rgb(b.colour)}, {"Font", "System"}, {"textSize", 12},
                        {"textColor", rgb(0xFFFFFF)}, {"Transparent", true}});
    // A title bar the main menu keeps hidden.
    t << control("navInfoBar", "navInfoBar2")
             .in("TabPanel1", kMainMenu)
             .at(0, 67, 1023, 22)
             .lock(LockLeft | LockTop | LockRight)
             .hidden()
             .disabled()
             .with({{"title", ""}, {"colour", rgb(0x7E49C3)}, {"Font", "System"}, {"textSize", 12},
                    {"textColor", rgb(0xFFFFFF)}, {"Transparent", true}});
    return t;
}

} // namespace mainwin::layout
