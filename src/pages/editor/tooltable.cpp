// The label editor's tool strip and the controls made with it: the strip
// with its "Tools:" caption and fifteen picture buttons, parked above the
// window until edit mode moves it in; the three text-style boxes; the
// repeat-label fields; and further parked holders (two summary labels, the
// layout's name, "Choose File" and "Edit Layout", a date picker, the styled
// text area the engine draws styled text in).
#include "pages/editor/tables.h"

#include "mainwindow/layout/pages.h"

namespace editorpage {

using namespace mainwin::layout;
using namespace tablewin;

namespace {

// One strip button. The name is also the key by which toolStripTable finds the row, so it must
// match the creation list there letter for letter; a name without a row makes no button and gives
// no error.
struct Tool {
    const char *name;
    // Measured from the same origin as the strip's own left, not from the strip: 966 for the last
    // button would lie beyond a strip 662 wide. Steps of 29 between buttons 30 wide make
    // neighbours overlap by one pixel; a gap between groups is a larger step, such as 562 to 639.
    int left;
    const char *help, *picture;
};

// Left to right; the gaps after "Line", "Move To Back" and "Delete" split
// the strip into its four groups.
const Tool kTools[] = {
    {"barcBtn", 417, "Barcode", "icbarcode"},
    {"textBtn", 446, "Text", "icletter"},
    {"imgBtn", 475, "Image", "icpict"},
    {"rectBtn", 504, "Rectangle", "icfrect"},
    {"circBtn", 533, "Circle", "icfcirc"},
    {"lineBtn", 562, "Line", "icline"},
    {"rotBtn", 639, "Rotate 90\u00b0 CW", "icRot"},
    {"alignBtn", 668, "Center Horizontally", "align"},
    {"alignVBtn", 697, "Center Vertically", "alignv"},
    {"frontBtn", 726, "Move To Front", "toFront"},
    {"backBtn", 755, "Move To Back", "toBack"},
    {"dupeBtn", 835, "Duplicate", "duplicate"},
    {"delBtn", 864, "Delete", "delete"},
    {"showRulers", 937, "Show/Hide Rulers", "ruler1"},
    {"showOverRuler", 966, "Show/Hide Overlay Ruler", "rulerWin"},
};

// Turns a row into a record. Top and size are the same for the whole strip, so a row holds just
// the left edge. The record isn't marked hidden itself; the strip it sits in is.
ControlRecord tool(const Tool &t)
{
    PropList p = outlinedButton();
    // The caption stays empty because the button shows a picture. The help text is read as UTF-8
    // for the degree sign in the rotate button's row.
    p += PropList{{"cornerWidth", 0}, {"cornerHeight", 0}, {"hasImage", true}, {"text", ""},
                  {"DoubleBuffer", true}, {"EraseBackground", false}, {"HelpTag", QString::fromUtf8(t.help)}};
    return control("ButtonBox", t.name)
        .in("toolbarCanv")
        .at(t.left, -61, 30, 30)
        .lock(LockLeft | LockTop)
        .image(t.picture)
        .with(p)
        .on({"Action", "Open"});
}

ControlRecord styleBox(const char *name, int left, int width, const char *caption)
{
    return control("CheckBox", name)
        .at(left, 169, width, 20)
        .lock(LockTop | LockRight)
        .hidden()
        .with({{"TextFont", "Arial"}, {"TextSize", 11}, {"Bold", true}, {"Caption", caption}, {"Value", false}})
        .on({"Action"});
}

// Right-aligned, so the words end at the caption's right edge whatever their length.
ControlRecord repeatCaption(int index, int left, int width, const char *text)
{
    return control("Label", "startlabel", index)
        .at(left, -134, width, 22)
        .hidden()
        .with(plainLabel("Helvetica", 10, true, AlignRightEdge))
        .set("Transparent", true)
        .set("Text", text);
}

// The index is given twice, as the control's place among the Box4 buttons and as the mIndex
// property; both come from the one argument, so they agree. Left -121 plus width 100 ends at -21,
// outside the window's left edge.
ControlRecord commandButton(int index, int top, const char *text)
{
    return control("ButtonBox", "Box4", index)
        .at(-121, top, 100, 20)
        .hidden()
        .with(outlinedButton())
        .set("text", text)
        .set("mIndex", index);
}

// Not marked hidden: the negative top alone keeps it out of sight. The taller one runs from -121
// to -80.
ControlRecord summary(int index, int left, int top, int height, const char *text, bool multiline)
{
    return control("Label", "copycat", index)
        .at(left, top, 145, height)
        .with(plainLabel("Arial", 10, true, AlignDefault))
        .set("Multiline", multiline)
        .set("Text", text);
}

} // namespace

// The order of the appends is the creation order, so moving a line changes it. The button loop
// compares names by content through QLatin1String, since comparing the bare pointers would compare
// addresses.
LayoutTable toolStripTable()
{
    LayoutTable t;
    t << styleBox("CheckBox13", 1185, 82, "Underline");
    t << styleBox("CheckBox12", 1135, 52, "Italic");
    t << styleBox("CheckBox1", 1076, 50, "Bold");
    t << summary(0, 1338, -121, 41, "", true);
    t << summary(2, 1076, -148, 15, "copycat2", false);
    t << control("Label", "StaticText22")
             .at(-250, -61, 300, 13)
             .with(plainLabel("Arial", 10, true, AlignDefault))
             .set("Multiline", true)
             .set("TextColor", rgb(0x6D6D6D));
    t << commandButton(29, 148, "Choose File");
    // Added before the buttons and the caption that name it as their parent.
    t << control("Canvas", "toolbarCanv")
             .at(361, -60, 662, 29)
             .lock(LockLeft | LockTop | LockRight)
             .hidden()
             .with({{"DoubleBuffer", true}, {"EraseBackground", false}})
             .on({"Paint"});
    // Created in the keyboard order of the strip, not its order on screen.
    for (const char *name : {"imgBtn", "rectBtn", "textBtn", "barcBtn", "circBtn", "lineBtn", "alignBtn", "alignVBtn",
                             "dupeBtn", "delBtn", "frontBtn", "backBtn", "showRulers", "showOverRuler"})
        for (const Tool &tl : kTools)
            if (QLatin1String(tl.name) == QLatin1String(name))
                t << tool(tl);
    t << control("Label", "Label24")
             .in("toolbarCanv")
             .at(368, -57, 38, 20)
             .lock(LockLeft | LockTop)
             .with(plainLabel("Arial", 12, false, AlignDefault))
             .set("Transparent", true)
             .set("Text", "Tools:");
    // Left out of the name list above and taken by position, so a row inserted before it in kTools
    // would put another button here and leave the rotate button out.
    t << tool(kTools[6]); // rotBtn
    PropList calendar = {{"cornerRadius", 8}, {"UseCustomColors", true}};
    // Naming std::pair on the first entry fixes the element type, which lets the others be bare
    // braces.
    for (const auto &[name, colour] : {std::pair{"axarrows", 0xFFFFFF}, {"borderlines", 0x007600},
                                       {"bottomback", 0xFFFFFF}, {"breaklines", 0x939393}, {"titlecolor", 0xFFFFFF},
                                       {"topbar", 0x009900}, {"wendcolor", 0xD5D5D5}, {"mainTextColor", 0x363636}})
        calendar.append({name, rgb(colour)});
    t << control("CalBlock", "CalBlock1", 0).at(-191, 348, 170, 154).hidden().with(calendar);
    t << control("TextArea", "rtfDrawFld")
             .at(-142, -147, 100, 100)
             .lock(LockLeft | LockTop)
             .hidden()
             .with({{"Styled", true}, {"Border", false}, {"ScrollbarVertical", false}, {"Text", ""}});
    t << commandButton(35, 180, "Edit Layout").disabled();
    // With the two records below it forms one row at top -134, appended from right to left: the
    // caption ends at 90, the field spans 104 to 163, and this word starts at 172.
    t << repeatCaption(15, 172, 29, "Times");
    t << control("TextField", "repeatlabel")
             .at(104, -134, 59, 20)
             .hidden()
             .with(entryField("Arial", 11))
             .set("Bold", true)
             .set("Alignment", AlignCentre)
             .set("UseFocusRing", false)
             .set("Mask", "############")
             .set("Text", "1")
             .on({"TextChange"});
    t << repeatCaption(5, 18, 72, "Repeat Label:");
    return t;
}

} // namespace editorpage
