// The user details page. Its left half is the "Main Data" group of eighteen
// rows (caption, user field and, but on the first row, a value-list arrow);
// its right half the deposit, type and discount fields, the picture well,
// the creation line and the list of the user's bookings; the command bar
// runs along the foot. The record layer fills the fields by their column
// numbers (Userfield(n) holds users column n).
#include "pages/details/tables.h"

#include "mainwindow/layout/pages.h"

namespace details {

using namespace mainwin::layout;
using namespace tablewin;

namespace {

constexpr int kUsers = 6; // Value 5

// The column each row shows, rows 1 to 18 in order.
const int kRowColumns[] = {0, 1, 2, 3, 4, 5, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

int rowOfColumn(int column)
{
    for (int r = 0; r < 18; ++r)
        if (kRowColumns[r] == column)
            return r + 1;
    return 0;
}

// Row r's top; the last row's caption and arrow stand one point lower.
int rowTop(int r) { return r == 18 ? 465 : 124 + 20 * (r - 1); }

ControlRecord userField(int column)
{
    const int r = rowOfColumn(column);
    ControlRecord c = control("TextField", "Userfield", column)
                          .in("RoundRectangle28")
                          .at(119, r == 18 ? 464 : rowTop(r), 280, r == 18 ? 59 : 18)
                          .lock(r == 18 ? LockAll : LockLeft | LockTop | LockRight)
                          .with(entryField("Arial", 10))
                          .set("LimitText", r == 18 ? 1023 : 50)
                          .set("UseFocusRing", column != 0)
                          .set("SpellCheck", column != 0);
    return c;
}

ControlRecord rowCaption(int r)
{
    return control("Label", "Fieldlabel", r + 8)
        .in("RoundRectangle28")
        .at(36, rowTop(r), 75, 18)
        .lock(LockLeft | LockTop)
        .with(plainLabel("Arial", 10, true, AlignRightEdge))
        .set("Text", "11");
}

void mainData(LayoutTable &t)
{
    t << mainDataGroup("RoundRectangle28", kUsers).set("TabIndex", 2);
    t << userField(0);
    for (int caption : {10, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 26, 9})
        t << rowCaption(caption - 8);
    for (int column : {18, 17, 16, 15, 20, 14, 13, 12, 11, 9, 8, 5, 4, 3, 2, 1, 19})
        t << userField(column);
    valueListArrows(t, "usrPopupData", "RoundRectangle28", rowTop);
}

ControlRecord sideField(int column, int top)
{
    return control("TextField", "Userfield", column)
        .in("RoundRectangle27")
        .at(556, top, 78, 18)
        .lock(LockTop | LockRight)
        .with(entryField("Arial", 10))
        .set("LimitText", 50);
}

ControlRecord sideCaption(int index, int top, const QString &text)
{
    return control("Label", "Fieldlabel", index)
        .in("RoundRectangle27")
        .at(475, top, 75, 13)
        .lock(LockTop | LockRight)
        .with(plainLabel("Arial", 10, true, AlignRightEdge))
        .set("Text", text);
}

ControlRecord sideText(const QString &name, int index, int l, int top, int w, int h, const QString &text)
{
    return control("Label", name, index)
        .in("RoundRectangle27")
        .at(l, top, w, h)
        .with(plainLabel("Arial", 10, true, AlignDefault))
        .set("Text", text);
}

void sidePanel(LayoutTable &t)
{
    t << sideGroup("RoundRectangle27", kUsers);
    t << sideField(26, 185);
    t << sideField(25, 162);
    t << sideCaption(37, 187, "Discount");
    t << sideCaption(36, 165, "User Type");
    t << sideText("ScreenText", 9, 549, 255, 225, 16, "Items this person has processed").set("TextFont", "System");
    t << pictureWell("Canvas11", "RoundRectangle27")
             .with({{"AcceptTabs", false}, {"UseFocusRing", true}})
             .on({"MouseDown", "MouseUp", "Paint"});
    t << sideText("ScreenText", 44, 782, 146, 80, 14, "Image")
             .set("TextFont", "System")
             .set("TextAlign", AlignCentre)
             .set("Multiline", true);
    t << pictureButton("RoundRectangle27", 13, 189, "Remove");
    t << pictureButton("RoundRectangle27", 9, 163, "Photograph").hidden();
    t << sideField(24, 140);
    t << sideCaption(28, 143, "Deposit Held");
    t << sideText("ScreenText", 24, 466, 221, 168, 16, "Created:").lock(LockTop | LockRight);
    t << historyList("ListBox4", "RoundRectangle27",
                     recordList(10, "54,53,54,120,54,54,54,54",
                                "Date \tTime \tItem ID\tDesc\tDue Back\tTransaction\tQuant\t \t \t ", "Arial", 10, 15))
             .on({"CellBackgroundPaint", "CellTextPaint", "DoubleClick"});
    t << sideText("copycat9", -1, 466, 113, 324, 16, "").set("Transparent", true);
    t << control("ButtonBox", "Box5", 5)
             .in("RoundRectangle27")
             .at(466, 252, 74, 20)
             .with(outlinedButton())
             .set("text", "History")
             .set("Popup", true);
    t << imageSplitter("imagesplitter11", "RoundRectangle27");
}

void commandBar(LayoutTable &t)
{
    // All four keep their place at the left of the foot, as on the item
    // page; locked to the right, three of them would slide over "Print"
    // when the window widens.
    addCommandBar(t, kUsers,
                  {{31, 183, "New", 11, false},
                   {13, 102, "Update", 12, false},
                   {12, 20, "Delete", 13, false},
                   {11, 264, "Print", 31, true}});
    t << recordStepButton("userDetPrev", kUsers, 848, "Previous").set("textFont", "System").set("textSize", 0);
    t << recordStepButton("userDetNext", kUsers, 928, "Next").set("textFont", "System").set("textSize", 0);
    t << captionEditingStrip("userlabels", kUsers);
}

} // namespace

LayoutTable userTable() { return tableOf({mainData, sidePanel, commandBar}); }

} // namespace details
