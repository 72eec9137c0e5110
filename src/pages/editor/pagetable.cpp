// The label editor's frame: the layout drawing area with its backdrop,
// scroll bars, zoom buttons and rulers on the right, the "Layout" and
// "Options" groups on the left, and the page's title bar. The canvas, the
// sidebar and their handlers belong to the editor itself.
#include "pages/editor/tables.h"

#include "mainwindow/layout/pages.h"
#include "mainwindow/services.h"
#include "pages/editor/inspectorlink.h"
#include "pages/editor/labelcanvas.h"

namespace editorpage {

using namespace mainwin::layout;
using namespace tablewin;

namespace {

// Pages given to in() count from 1, while a panel's Value counts from 0, so page 3 is the one
// shown at Value 2. PagePanel3 follows the same shift: loadproperties sets 2 to show the canvas
// placed on page 3.
constexpr int kEditor = 3; // Value 2

PropList groupButton()
{
    // Builds on the shared filled look, so a change to filledButton also reaches the three buttons
    // of the Layout group.
    PropList p = filledButton();
    p += PropList{{"textFont", "Helvetica"}};
    p.append({"DoubleBuffer", true});
    return p;
}

ControlRecord zoomButton(int index, int left, const QString &picture)
{
    // The button shows a picture and no words, hence the empty text. Its lock to the left and
    // bottom keeps it level with ScrollBar3 when the window grows.
    PropList p = outlinedButton();
    p.append({"cornerWidth", 0});
    p.append({"cornerHeight", 0});
    p.append({"hasImage", true});
    p.append({"hasGradient", true});
    p += PropList{{"text", ""}};
    return control("ButtonBox", "scaleg", index)
        .in("TabPanel1", kEditor)
        .at(left, 583, 15, 17)
        .lock(LockLeft | LockBottom)
        .image(picture)
        .with(p);
}

ControlRecord ruler(const QString &name, int width, int height, int locks)
{
    // Both rulers start at the same corner, hidden, and differ in size and locks. They refuse the
    // focus, so a click on a ruler leaves it where it was.
    return control("Canvas", name)
        .in("TabPanel1", kEditor)
        .at(361, 116, width, height)
        .lock(locks)
        .hidden()
        .with({{"DoubleBuffer", true}, {"Transparent", true}, {"EraseBackground", false}, {"AcceptFocus", false}})
        .on({"Paint", "MouseDown", "MouseUp"});
}

} // namespace

LayoutTable editorTable()
{
    LayoutTable t;
    // The backdrop spans 361 to 1023 and 88 to 600. The canvas ends at 1007 and 584, which leaves
    // a 16-pixel strip on the right and at the bottom for the scroll bars.
    t << control("Rectangle", "Rectangle16")
             .in("TabPanel1", kEditor)
             .at(361, 88, 662, 512)
             .lock(LockAll)
             .with({{"FillColor", rgb(0xDDDDDD)}, {"BorderWidth", 0}});
    // Locked on all sides like the backdrop, so the two grow together and the strip for the scroll
    // bars keeps its width. It accepts the focus, unlike the rulers.
    t << control("labelcanvas", "canvas6")
             .in("TabPanel1", kEditor)
             .at(361, 88, 646, 496)
             .lock(LockAll)
             .with({{"offsetX", 0}, {"offsetY", 0}, {"showRulers", false}, {"ax", 0}, {"ax1", 0}, {"ay", 0},
                    {"ay1", 0}, {"AcceptFocus", true}, {"TabStop", true}, {"UseFocusRing", false},
                    {"DoubleBuffer", true}, {"Transparent", true}, {"EraseBackground", false}})
             .on({"MouseWheel"});
    PropList calendar = {{"cornerRadius", 5}, {"UseCustomColors", false}, {"Transparent", true}};
    // These colours all start out black, with UseCustomColors off.
    for (const char *c : {"axarrows", "borderlines", "bottomback", "breaklines", "mainTextColor", "titlecolor",
                          "topbar", "wendcolor"})
        calendar.append({c, rgb(0)});
    // Its right edge is 752 + 271 = 1023, flush with the backdrop, and the right lock holds it
    // there.
    t << control("CalBlock", "CalBlock1", 1)
             .in("TabPanel1", kEditor)
             .at(752, 209, 271, 154)
             .lock(LockTop | LockRight)
             .hidden()
             .with(calendar);
    // Starts at 1006, one pixel inside the canvas's right edge at 1007, so no gap shows between
    // them.
    t << scrollBar("ScrollBar2", 300, true)
             .in("TabPanel1", kEditor)
             .at(1006, 86, 16, 499)
             .lock(LockTop | LockRight | LockBottom);
    t << scrollBar("ScrollBar3", 100, true)
             .in("TabPanel1", kEditor)
             .at(391, 583, 617, 16)
             .lock(LockLeft | LockRight | LockBottom);
    // The second button starts at 375, one pixel before the first ends at 376, so their borders
    // overlap. The pair ends at 390, and ScrollBar3 begins at 391; a change of width has to move
    // all three.
    t << zoomButton(0, 361, "minus");
    t << zoomButton(1, 375, "plus");
    // The lengths follow the canvas: 361 + 646 = 1007 is its right edge, and 116 + 468 = 584 its
    // bottom. Each ruler is locked at both ends of its long side, so it stretches with the canvas.
    t << ruler("hRuler", 646, 25, LockLeft | LockTop | LockRight);
    t << ruler("vRuler", 25, 468, LockLeft | LockTop | LockBottom);

    const PropList frame = {{"colour", rgb(0x939393)}, {"linesize", 3}, {"Transparent", true},
                            {"DoubleBuffer", true}};
    // Locked to top and bottom, this group takes up the extra height of a taller window, while the
    // Layout group above it stays 120 high.
    t << control("RectBox", "RoundRectangle15")
             .in("TabPanel1", kEditor)
             .at(11, 231, 332, 356)
             .lock(LockLeft | LockTop | LockBottom)
             .with(frame)
             .set("title", "Options");
    // Places are in window coordinates even for a child: 14, 251 lies 3 pixels right of and 20
    // below the box's corner at 11, 231, which leaves room for the title.
    t << control("SidebarContainer", "LabelEditorSidebar")
             .in("RoundRectangle15")
             .at(14, 251, 326, 330)
             .lock(LockAll)
             .with({{"EditMode", false}, {"BackColor", rgb(0xFFFFFF)}, {"HasBackColor", false},
                    {"AcceptTabs", true}, {"Transparent", true}, {"EraseBackground", true},
                    {"UseFocusRing", false}})
             .on({"Changed"});
    t << control("RectBox", "RoundRectangle14")
             .in("TabPanel1", kEditor)
             .at(12, 100, 332, 120)
             .lock(LockLeft | LockTop)
             .with(frame)
             .set("title", "Layout");
    struct Btn {
        int index, left, top;
        const char *text;
        bool arrow;
    };
    // The index is both the place in the Box4 control array and the button's mIndex. The property
    // panels add members 2 and 37 to the same array, so a new button needs a number that is free
    // in both files.
    for (const Btn &b : {Btn{0, 185, 125, "Layout Options", true}, Btn{34, 25, 125, "Choose Layout", false},
                         Btn{36, 184, 154, "Print", false}})
        t << control("ButtonBox", "Box4", b.index)
                 .in("RoundRectangle14")
                 .at(b.left, b.top, 145, 22)
                 .with(groupButton())
                 .set("text", b.text)
                 .set("mIndex", b.index)
                 .set("Popup", b.arrow);
    // The width of 304 takes two cells of 152 in one row. The list starts with an itemCount of 0.
    t << control("GridDisplayListbox", "editPrevTabs")
             .in("RoundRectangle14")
             .at(26, 182, 304, 28)
             .lock(LockLeft | LockTop)
             .with({{"CellWidth", 152}, {"CellHeight", 28}, {"itemCount", 0}, {"selectedCell", 1}, {"hovering", -1},
                    {"scrollbarVisible", false}, {"setting", false}, {"BackgroundColour", rgb(0xFFFFFF)},
                    {"RequiresSelection", true}, {"ScrollBarHorizontal", false}, {"ScrollBarVertical", false},
                    {"TabStop", false}, {"UseFocusRing", false}})
             .on({"Open", "SelectionChanged", "CellPaint"});
    // The bar ends at 66 + 22 = 88, exactly where the backdrop and the canvas begin.
    t << control("navInfoBar", "RoundRectangle13")
             .in("TabPanel1", kEditor)
             .at(0, 66, 1023, 22)
             .lock(LockLeft | LockTop | LockRight)
             .with({{"title", "Reporting - Labels - Cards - Data Export"}, {"colour", rgb(0x1774D6)},
                    {"textColor", rgb(0xFFFFFF)}, {"textSize", 12}, {"Font", "System"}, {"Transparent", true},
                    {"DoubleBuffer", true}});
    // The divider between the option groups and the layout area.
    t << control("Rectangle", "seperatorRect")
             .in("TabPanel1", kEditor)
             .at(361, 87, 1, 513)
             .lock(LockLeft | LockTop | LockBottom)
             .with(filledRect(rgb(0x817F7F), 0, rgb(0)));
    return t;
}

void link()
{
    class Part : public mainwin::PagePart {
    public:
        tablewin::LayoutTable table(mainwin::PageTable which) override
        {
            using T = mainwin::PageTable;
            // A new table for this page needs its own case here, or the default answers for it
            // with an empty table.
            switch (which) {
            case T::LabelEditor:
                return editorTable();
            case T::RecordSelectionHolders:
                return recordSelectionHolders();
            case T::EditorParkedHolders:
                return parkedHolders();
            case T::EditorToolStrip:
                return toolStripTable();
            case T::PropertyPanels21:
                return propertyPanelsStep21();
            case T::PropertyPanels22:
                return propertyPanelsStep22();
            case T::PropertyPanels23:
                return propertyPanelsStep23();
            case T::PropertyPanels24:
                return propertyPanelsStep24();
            default:
                return {};
            }
        }
        void installHandlers(mainwin::main &w) override
        {
            app::installLabelEditorView(w);
            app::installInspectorHandlers(w);
        }
    };
    // Static, so that the object outlives this call and stays valid for the window, which asks it
    // for tables and handlers later.
    static Part part;
    mainwin::addPage(part);
}

} // namespace editorpage
