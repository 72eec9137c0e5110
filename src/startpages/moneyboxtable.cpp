// The money box: a user's deposit account is credited or debited from two
// groups that each take a user ID and an amount; a search group and two
// small button columns stand on the left. Nothing here is locked, so the
// page keeps its design geometry when the window grows.
#include "startpages/tables.h"

#include "mainwindow/layout/pages.h"
#include "mainwindow/services.h"

namespace startpages {

using namespace mainwin::layout;
using namespace tablewin;

namespace {

constexpr int kMoneyBox = 9; // Value 8

struct Group {
    const char *name;
    int left, top, width, height;
    unsigned border;
};

const Group kGroups[] = {
    {"RoundRectangle5", 51, 103, 300, 35, 0xFF66FF},  // search
    {"RoundRectangle1", 50, 175, 112, 135, 0x33CCCC}, // user commands
    {"RoundRectangle6", 49, 403, 112, 90, 0xFFCC99},  // general commands
    {"RoundRectangle3", 522, 121, 289, 157, 0xFBEC05}, // credit
    {"RoundRectangle4", 528, 346, 289, 157, 0xFF6600}, // withdrawal
};

struct Button {
    const char *group;
    int index, left, top;
    const char *text;
    bool arrow;
};

const Button kButtons[] = {
    {"RoundRectangle1", 7, 58, 184, "User", true},
    {"RoundRectangle1", 13, 58, 207, "New User", false},
    {"RoundRectangle1", 9, 59, 262, "User Reports", false},
    {"RoundRectangle1", 15, 59, 285, "Admin Reports", false},
    {"RoundRectangle6", 8, 57, 413, "Preferences", false},
    {"RoundRectangle6", 14, 57, 438, "Import", false},
    {"RoundRectangle6", 11, 56, 465, "Quit", false},
};

struct Caption {
    const char *group;
    int index, left, top, width, height;
    const char *text;
    double size;
    int align;
};

const Caption kCaptions[] = {
    {"RoundRectangle3", 19, 542, 144, 80, 30, "Credit", 14, AlignDefault},
    {"RoundRectangle3", 17, 543, 190, 80, 15, "User ID:", 12, AlignCentre},
    {"RoundRectangle3", 18, 543, 238, 80, 15, "Amount:", 12, AlignCentre},
    {"RoundRectangle4", 20, 548, 366, 80, 20, "Withdrawal", 14, AlignDefault},
    {"RoundRectangle4", 22, 549, 409, 80, 15, "User ID:", 12, AlignCentre},
    {"RoundRectangle4", 21, 549, 457, 80, 15, "Amount:", 12, AlignCentre},
    {"RoundRectangle5", 23, 62, 113, 80, 15, "Search", 12, AlignCentre},
};

struct Field {
    const char *group;
    const char *name;
    int left, top, width, height;
    double size;
    bool scanHint; // the user-ID fields tell how to fill them
    QStringList events;
};

const char *const kScanHint = "Scan or type the ID here then press return";

} // namespace

LayoutTable moneyBoxTable()
{
    // In the withdrawal group the amount is EditField5 and the user ID
    // EditField6, the reverse of the credit group's numbering.
    const Field fields[] = {
        {"RoundRectangle3", "EditField1", 635, 188, 150, 20, 10, true, {"KeyDown"}},
        {"RoundRectangle3", "EditField2", 634, 234, 150, 20, 10, false, {"KeyDown"}},
        {"RoundRectangle4", "EditField6", 641, 407, 150, 20, 10, true, {"TextChange", "KeyDown"}},
        {"RoundRectangle4", "EditField5", 640, 453, 150, 20, 10, false, {"TextChange", "KeyDown"}},
        {"RoundRectangle5", "EditField7", 149, 111, 190, 20, 12, false, {"GotFocus", "KeyDown"}},
    };
    LayoutTable t;
    for (const Group &g : kGroups)
        t << control("RoundRectangle", g.name)
                 .in("TabPanel1", kMoneyBox)
                 .at(g.left, g.top, g.width, g.height)
                 .with({{"FillColor", rgb(0xFFFFFF)}, {"BorderColor", rgb(g.border)}, {"BorderWidth", 5},
                        {"OvalWidth", 14}, {"OvalHeight", 14}});
    for (const Button &b : kButtons)
        t << control("ButtonBox", "Box3", b.index)
                 .in(b.group)
                 .at(b.left, b.top, 95, 20)
                 .with(outlinedButton())
                 .set("text", b.text)
                 .set("Popup", b.arrow);
    for (const Caption &c : kCaptions)
        t << control("Label", "ScreenText", c.index)
                 .in(c.group)
                 .at(c.left, c.top, c.width, c.height)
                 .with(plainLabel("Arial", c.size, true, c.align))
                 .set("Text", c.text);
    for (const Field &f : fields)
        t << control("TextField", f.name)
                 .in(f.group)
                 .at(f.left, f.top, f.width, f.height)
                 .with(entryField("Arial", f.size))
                 .set("HelpTag", f.scanHint ? kScanHint : "")
                 .on(f.events);
    return t;
}

} // namespace startpages
