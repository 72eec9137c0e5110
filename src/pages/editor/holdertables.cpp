// The controls that hold the label editor's and the print's choices outside
// the window's visible area (layout step 19): the record-selection bar
// ("Find" [field] = [picker][value]), the six custom criteria rows right of
// the window, and the text size, line width, text style and field list
// holders. All of them stay where they are designed; other parts show,
// hide, fill and read them in place.
#include "pages/editor/tables.h"

#include "mainwindow/layout/pages.h"

namespace editorpage {

using namespace mainwin::layout;
using namespace tablewin;

namespace {

// Row by row: caption, picker button and value field (their indexes differ
// from row 4 on), and the tops of caption and of button and field.
struct Row {
    int caption, picker, field, captionTop, top;
};
const Row kRows[] = {{2, 0, 2, 78, 77},   {3, 1, 3, 101, 101}, {4, 2, 4, 124, 124},
                     {9, 3, 8, 148, 148}, {13, 4, 9, 172, 172}, {14, 5, 10, 197, 197}};

PropList valueField()
{
    PropList p = entryField("Helvetica", 10);
    p += PropList{{"UseFocusRing", false}};
    return p;
}

PropList valueLabel(bool bold)
{
    PropList p = plainLabel("Arial", 11, bold, AlignLeftEdge);
    p += PropList{{"Text", "Items"}};
    return p;
}

ControlRecord picker(const QString &name, int index)
{
    return control("findbox", name, index).with({{"Transparent", true}, {"AcceptFocus", false}});
}

} // namespace

LayoutTable recordSelectionHolders()
{
    LayoutTable t;
    t << control("TextField", "pointsize")
             .at(-142, 212, 66, 16)
             .with(entryField("Helvetica", 11))
             .set("Bold", true)
             .on({"MouseDown", "MouseUp"});
    t << control("Label", "rollovers", 4).at(853, -101, 46, 14).disabled().with(valueLabel(true));
    t << control("Label", "rollovers", 8).at(814, -100, 46, 14).disabled().with(valueLabel(true));
    for (const int field : {2, 3, 4, 8, 9, 10})
        for (const Row &r : kRows)
            if (r.field == field)
                t << control("TextField", "labstart", field)
                         .at(1448, r.top, 156, 20)
                         .lock(LockTop | LockRight)
                         .hidden()
                         .disabled()
                         .with(valueField());
    for (const int button : {5, 4, 3, 2, 1, 0})
        t << picker("reportfind", button)
                 .at(1427, kRows[button].top, 21, 20)
                 .lock(LockTop | LockRight)
                 .hidden()
                 .disabled();
    for (const int caption : {14, 13, 9, 4, 3, 2})
        for (int row = 0; row < 6; ++row)
            if (kRows[row].caption == caption)
                t << control("Label", "startlabel", caption)
                         .at(1316, kRows[row].captionTop, 107, 20)
                         .lock(LockTop | LockRight)
                         .hidden()
                         .disabled()
                         .with(plainLabel("Arial", 10, false, AlignRightEdge))
                         .set("Text", QStringLiteral("Custom%1:").arg(row + 1));
    t << control("Listbox", "fieldLst")
             .at(1076, 271, 106, 246)
             .lock(LockTop | LockRight)
             .with({{"ColumnCount", 2}, {"ColumnWidths", "0"}, {"HasHeading", false}, {"ScrollbarHorizontal", false},
                    {"SelectionType", 0}, {"TextFont", "System"}, {"TextSize", 0}});
    t << control("TextField", "labstart", 11).at(504, -142, 86, 20).hidden().disabled().with(valueField());
    t << control("findbox", "selRecord")
             .at(483, -142, 21, 20)
             .hidden()
             .disabled()
             .with({{"Transparent", true}, {"AcceptFocus", false}})
             .on({"Paint", "MouseDown", "MouseUp"});
    t << control("Label", "equLbl")
             .at(471, -143, 7, 20)
             .lock(LockLeft | LockTop)
             .hidden()
             .disabled()
             .with(plainLabel("Arial", 0, false, AlignLeftEdge))
             .set("Transparent", true)
             .set("Text", "=");
    t << control("Canvas", "popuphere", 9)
             .at(349, -142, 117, 20)
             .hidden()
             .disabled()
             .with({{"Transparent", true}, {"AcceptFocus", false}});
    t << control("Label", "rollovers", 9)
             .in("popuphere", 0, 9)
             .at(751, -100, 85, 14)
             .hidden()
             .disabled()
             .with(valueLabel(false));
    t << control("Label", "findLbl")
             .at(302, -142, 40, 20)
             .lock(LockLeft | LockTop)
             .hidden()
             .disabled()
             .with(plainLabel("Arial", 11, false, AlignRightEdge))
             .set("Transparent", true)
             .set("Text", "Find");
    t << control("Canvas", "popuphere", 5).at(1049, -68, 190, 20).with({{"Transparent", true}, {"AcceptFocus", false}});
    t << control("Label", "rollovers", 5).in("popuphere", 0, 5).at(1053, -67, 125, 14).with(valueLabel(true));
    return t;
}

// The label editor's holders made at the end of step 18, on no page: the
// table chooser the data-text translations drive (hidden), the size box
// with its captions and OK buttons, the two element-property menus and the
// line width field, all left of the window except the chooser.
LayoutTable parkedHolders()
{
    LayoutTable t;
    t << control("PopupMenu", "tablPop")
             .at(1049, 72, 106, 20)
             .lock(LockTop | LockRight)
             .hidden()
             .with({{"TextFont", "System"}, {"TextSize", 0}, {"ListIndex", 0}})
             .on({"Open", "Change"});
    auto caption = [](const char *name, int top) {
        return control("Label", QString::fromLatin1(name))
            .at(-414, top, 147, 20)
            .lock(LockLeft | LockTop)
            .with(plainLabel("Arial", 12, true, AlignCentre))
            .set("Transparent", true)
            .set("Text", "Enter A Size");
    };
    auto ok = [](const char *name, int left, int top) {
        return control("ButtonBox", QString::fromLatin1(name))
            .at(left, top, 49, 18)
            .with({{"Caption", "OK"}, {"text", ""}, {"textFont", "Arial"}, {"textSize", 10}})
            .on({"Action"});
    };
    auto menu = [](const char *name, int left) {
        return control("popmenu", QString::fromLatin1(name))
            .at(left, 148, 32, 32)
            .with({{"Count", 0}, {"listIndex", 0}, {"hMenu", 0}, {"Transparent", true}})
            .on({"Action"});
    };
    t << caption("Label23", 147);
    t << ok("BevelButton211", -262, 211);
    t << control("Canvas", "Textpop")
             .at(-223, 242, 202, 94)
             .lock(LockLeft | LockTop)
             .with({{"Transparent", true}, {"AcceptFocus", false}})
             .on({"Paint"});
    t << caption("Label2", 169);
    t << ok("BevelButton21", -70, 212);
    t << menu("ContextualMenu21", -211);
    t << menu("ContextualMenu1", -167);
    t << control("TextField", "TextField5").at(-201, 211, 47, 18).with(entryField("Arial", 11)).on({"KeyDown"});
    return t;
}

} // namespace editorpage
