// The location details page. Its left half is the "Main Data" group of
// eighteen rows: row r shows locations column r - 1 in Userfield(74 + r),
// captioned by Fieldlabel(74 + r), with a value-list arrow on every row but
// the first. Its right half holds the creation line, the picture well and
// the list of the items at the location; the command bar, the record step
// buttons and the caption-editing strip run along the foot.
#include "pages/details/tables.h"

#include "mainwindow/layout/pages.h"

namespace details {

using namespace mainwin::layout;
using namespace tablewin;

namespace {

constexpr int kLocations = 8; // Value 7

int rowTop(int r) { return 124 + 20 * (r - 1); }

ControlRecord locField(int index)
{
    const int r = index - 74;
    return control("TextField", "Userfield", index)
        .in("RoundRectangle25")
        .at(119, rowTop(r), 280, r == 18 ? 37 : 18)
        .lock(LockLeft | LockTop | LockRight)
        .with(entryField("Arial", 10))
        .set("LimitText", r == 18 ? 150 : 50)
        .set("UseFocusRing", r != 1)
        .set("SpellCheck", r != 1);
}

ControlRecord locCaption(int index)
{
    return control("Label", "Fieldlabel", index)
        .in("RoundRectangle25")
        .at(36, rowTop(index - 74), 75, 18)
        .with(plainLabel("Arial", 10, true, AlignRightEdge))
        .set("Text", "11");
}

void mainData(LayoutTable &t)
{
    t << mainDataGroup("RoundRectangle25", kLocations);
    for (int i : {76, 90, 89, 88, 87, 92, 86, 85, 84, 83, 82, 81, 80, 79, 78, 77, 91, 75})
        t << locCaption(i);
    for (int i : {90, 89, 88, 87, 92, 86, 85, 84, 83, 82, 81, 80, 79, 78, 77, 76, 91, 75})
        t << locField(i);
    valueListArrows(t, "locPopupData", "RoundRectangle25", rowTop);
}

ControlRecord sideText(int index, int l, int top, int w, int h, const QString &text, int align = AlignDefault)
{
    return control("Label", "ScreenText", index)
        .in("RoundRectangle24")
        .at(l, top, w, h)
        .with(plainLabel("System", 10, true, align))
        .set("Text", text);
}

void sidePanel(LayoutTable &t)
{
    t << sideGroup("RoundRectangle24", kLocations).set("DoubleBuffer", true);
    t << sideText(25, 466, 118, 236, 16, "Created:");
    t << pictureButton("RoundRectangle24", 14, 189, "Remove");
    t << sideText(45, 782, 146, 80, 14, "Image", AlignCentre).set("Multiline", true);
    t << pictureWell("Canvas12", "RoundRectangle24").on({"MouseDown", "MouseUp", "Paint"});
    t << sideText(14, 469, 258, 221, 16, "Items currently allocated to this location");
    t << historyList("ListBox3", "RoundRectangle24",
                     recordList(6, "54,53,54,120,54", "Booked\tTime \tItem ID\tDesc\tDue Back\tDispatch Note",
                                "Arial", 10, 15))
             .on({"CellBackgroundPaint", "CellTextPaint", "DoubleClick"});
    t << pictureButton("RoundRectangle24", 15, 163, "Photograph").hidden();
    t << imageSplitter("imagesplitter111", "RoundRectangle24");
}

void commandBar(LayoutTable &t)
{
    // Kept at the foot, as on the other details pages: left unlocked they
    // would stay at their design top and stand inside the "Main Data" group
    // once the window grows taller.
    addCommandBar(t, kLocations,
                  {{9, 264, "Print", 32, true},
                   {32, 20, "Delete", 9, false},
                   {10, 102, "Update", 10, false},
                   {8, 183, "New", 8, false}});
}

// The record step buttons and the caption-editing strip, made later with
// the booking page's user block.
void footer(LayoutTable &t)
{
    t << recordStepButton("locDetNext", kLocations, 928, "Next")
             .hidden()
             .set("textFont", "System")
             .set("textSize", 0)
             .set("mIndex", 21);
    t << recordStepButton("locDetPrev", kLocations, 848, "Previous")
             .hidden()
             .set("textFont", "System")
             .set("textSize", 0)
             .set("mIndex", 20);
    t << captionEditingStrip("locationlabels", kLocations);
}

} // namespace

LayoutTable locationTable() { return tableOf({mainData, sidePanel, commandBar, footer}); }

} // namespace details
