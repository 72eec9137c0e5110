// The pieces the details pages' tables share: their caption-editing strip,
// record step buttons, the "Main Data" group and the framed right half, the
// picture corner, the history list, the value-list arrows and the command
// bar.
#include "pages/details/tables.h"

#include "mainwindow/layout/pages.h"

namespace details {

using namespace mainwin::layout;
using namespace tablewin;

// Its span of 564 to 592 takes in the foot's buttons, which stand at 568 to 588, and its right
// edge at 1003 is that of "Next" (928 + 75). It starts hidden, so the buttons show until something
// shows the strip. A change to the foot's height has to be made here and in both button helpers.
ControlRecord captionEditingStrip(const QString &name, int page)
{
    return control("Canvas", name)
        .in("TabPanel1", page)
        .at(20, 564, 983, 28)
        .lock(LockLeft | LockRight | LockBottom)
        .hidden()
        .with({{"Transparent", true}, {"DoubleBuffer", true}, {"AcceptFocus", false}})
        .on({"MouseDown", "Paint"});
}

ControlRecord recordStepButton(const QString &name, int page, int left, const QString &text)
{
    return control("ButtonBox", name)
        .in("TabPanel1", page)
        .at(left, 568, 75, 20)
        .lock(LockRight | LockBottom)
        .with(outlinedButton())
        .set("text", text)
        .on({"Action"});
}

// Locked on all sides, the group takes up the window's growth, while the right half keeps its
// width and moves with the right edge. At the design size it ends at 433, thirteen points short of
// the right half at 446.
ControlRecord mainDataGroup(const QString &name, int page)
{
    return control("RectBox", name)
        .in("TabPanel1", page)
        .at(20, 98, 413, 458)
        .lock(LockAll)
        .with({{"title", "Main Data"}, {"colour", rgb(0x939393)}, {"linesize", 3}, {"Transparent", true}});
}

ControlRecord sideGroup(const QString &name, int page)
{
    return control("RectBox", name)
        .in("TabPanel1", page)
        .at(446, 98, 557, 458)
        .lock(LockTop | LockRight | LockBottom)
        .with({{"title", ""}, {"colour", rgb(0x939393)}, {"linesize", 3}, {"Transparent", true}});
}

// No events are set here: each page chains its own `.on` to the record.
ControlRecord pictureWell(const QString &name, const QString &container, int page)
{
    return control("Canvas", name)
        .in(container, page)
        .at(869, 141, 108, 123)
        .with({{"Transparent", true}, {"DoubleBuffer", true}, {"AcceptFocus", true}});
}

// The buttons are members of Box2, told apart by index, so a new one needs an index no page uses
// yet. They end at 862, seven points before the well at 869.
ControlRecord pictureButton(const QString &container, int index, int top, const QString &text)
{
    return control("ButtonBox", "Box2", index)
        .in(container)
        .at(782, top, 80, 20)
        .with(outlinedButton())
        .set("text", text);
}

ControlRecord imageSplitter(const QString &name, const QString &container, int page)
{
    return control("Rectangle", name)
        .in(container, page)
        .at(772, 141, 1, 125)
        .lock(LockTop | LockRight | LockBottom)
        .with({{"FillColor", rgb(0xDADADA)}, {"BorderWidth", 0}});
}

ControlRecord historyList(const QString &name, const QString &group, const PropList &design)
{
    return control("Listbox", name).in(group).at(466, 276, 518, 262).lock(LockAll).with(design);
}

// Member i belongs to row i + 2, as the first row has no arrow: member 0 stands on row 2, member
// 16 on row 18. Code going from an arrow to its row has to add the two back. The left of 405
// clears the fields, which end at 399 (119 + 280).
void valueListArrows(LayoutTable &t, const QString &name, const QString &group, int (*rowTop)(int))
{
    // The fields widen with the window: anchored left, the arrows would end
    // up over the fields' text.
    for (int i = 0; i <= 16; ++i)
        t << control("PopupArrow", name, i)
                 .in(group)
                 .at(405, rowTop(i + 2), 10, 18)
                 .lock(LockTop | LockRight)
                 .set("Facing", 3);
}

// The pages' buttons share the name Box4 with the label editor's (members 35 and 37), so an index
// must be unique across the window and not just within its page.
void addCommandBar(LayoutTable &t, int page, std::initializer_list<CommandButton> buttons)
{
    for (const CommandButton &b : buttons)
        t << control("ButtonBox", "Box4", b.index)
                 .in("TabPanel1", page)
                 .at(b.left, 568, 74, 20)
                 .lock(LockLeft | LockBottom)
                 .with(outlinedButton())
                 .set("text", QString::fromLatin1(b.text))
                 .set("mIndex", b.mIndex)
                 .set("Popup", b.arrow);
}

} // namespace details
