// The looks shared by the pages, and the picker that lays a step out of the
// page tables.
#include <QHash>
#include <stdexcept>
#include <tuple>

#include "mainwindow/layout/pages.h"

namespace mainwin::layout {

PropList blackButtonColours()
{
    PropList p;
    for (const char *c : {"borderColour", "fillColour", "endColour", "overEndColour", "downEndColour",
                          "highlightColour", "mouseDownColour", "textColour", "textDownColor", "textRolloverColour"})
        p.append({c, rgb(0x000000)});
    return p;
}

namespace {
PropList buttonBase(bool filled)
{
    PropList p = blackButtonColours();
    p += PropList{
        {"textFont", "Arial"}, {"textSize", 12}, {"textAlign", 1}, {"textPlacement", 1}, {"textInset", filled},
        {"UseDefaultFont", true}, {"UseDefaultColors", true}, {"borderWidth", 1}, {"cornerWidth", 5},
        {"cornerHeight", 5}, {"hasBackColour", filled}, {"hasGradient", filled}, {"hasImage", false},
        {"transparency", 0}, {"isDefault", false}, {"isTab", false}, {"selected", 0}, {"appearsDisabled", false},
        {"popupMenu", false}, {"showsMouseOver", true}, {"showsMouseDown", true}, {"mouseOver", false},
        {"mouseIsDown", false}, {"mIndex", -1}, {"Caption", ""}, {"Transparent", true}, {"AcceptFocus", false},
        {"HelpTag", ""},
    };
    return p;
}
} // namespace

PropList filledButton() { return buttonBase(true); }
PropList outlinedButton() { return buttonBase(false); }

PropList plainLabel(const QString &font, double size, bool bold, int align)
{
    return {{"TextFont", font}, {"TextSize", size},        {"Bold", bold},          {"Italic", false},
            {"Underline", false}, {"TextColor", rgb(0)},   {"TextAlign", align},    {"Multiline", false},
            {"Selectable", false}, {"Transparent", false}, {"HelpTag", ""}};
}

PropList labelOver(const QString &font, double size, bool bold, int align, const QColor &colour)
{
    PropList p = plainLabel(font, size, bold, align);
    for (auto &[key, value] : p) {
        if (key == QLatin1String("TextColor"))
            value = colour;
        else if (key == QLatin1String("Transparent"))
            value = true;
    }
    return p;
}

PropList filledRect(const QColor &fill, int border, const QColor &edge)
{
    return {{"FillColor", fill}, {"BorderWidth", border}, {"TopLeftColor", edge}, {"BottomRightColor", edge}};
}

PropList entryField(const QString &font, double size)
{
    return {{"Border", true},          {"TextFont", font},   {"TextSize", size},  {"Bold", false},
            {"TextColor", rgb(0)},     {"BackColor", rgb(0xFFFFFF)},              {"Alignment", 0},
            {"LimitText", 0},          {"Mask", ""},         {"CueText", ""},     {"Password", false},
            {"ReadOnly", false},       {"SpellCheck", false}, {"UseFocusRing", true}, {"AcceptTabs", false},
            {"Text", ""}};
}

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

ControlRecord pictureWell(const QString &name, const QString &container, int page)
{
    return control("Canvas", name)
        .in(container, page)
        .at(869, 141, 108, 123)
        .with({{"Transparent", true}, {"DoubleBuffer", true}, {"AcceptFocus", true}});
}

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

ControlRecord scrollBar(const QString &name, int maximum, bool live)
{
    return control("ScrollBar", name)
        .with({{"Minimum", 0}, {"Maximum", maximum}, {"Value", 0}, {"LineStep", 1}, {"PageStep", 20},
               {"LiveScroll", live}, {"AcceptFocus", true}})
        .on({"ValueChanged"});
}

ControlRecord stepCaption(const QString &panel, int index, int step, int l, int t, int w, int h, const QString &text,
                          int align)
{
    return control("Label", "ScreenText", index)
        .in(panel, step)
        .at(l, t, w, h)
        .with(plainLabel("Helvetica", 12, true, align))
        .set("Text", text);
}

ControlRecord stepMenu(const QString &panel, const QString &name, int step, int l, int t, int w, int h,
                       const QString &font, const QStringList &events)
{
    return control("PopupMenu", name)
        .in(panel, step)
        .at(l, t, w, h)
        .with({{"TextFont", font}, {"TextSize", 12}, {"InitialValue", ""}, {"ListIndex", 0}})
        .on(events);
}

LayoutTable tableOf(std::initializer_list<void (*)(LayoutTable &)> parts)
{
    LayoutTable t;
    for (const auto part : parts)
        part(t);
    return t;
}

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

PropList recordList(int columns, const QString &widths, const QString &headings, const QString &font, int size,
                    int rowHeight)
{
    return {{"ColumnCount", columns},   {"ColumnWidths", widths},      {"HasHeading", true},
            {"InitialValue", headings}, {"TextFont", font},            {"TextSize", size},
            {"DefaultRowHeight", rowHeight}, {"GridLinesHorizontal", 1}, {"GridLinesVertical", 1},
            {"ScrollbarHorizontal", true}, {"ScrollBarVertical", true}, {"AutoHideScrollbars", true},
            {"ColumnsResizable", true}, {"HeadingIndex", -1},       {"SelectionType", 0},
            {"RequiresSelection", false}, {"EnableDrag", false},     {"EnableDragReorder", false},
            {"Hierarchical", false},    {"Border", true},              {"UseFocusRing", false}};
}

namespace {
QString keyOf(const ControlRecord &r)
{
    return r.index >= 0 ? QStringLiteral("%1:%2").arg(r.name).arg(r.index) : r.name;
}
} // namespace

QStringList keysOf(const LayoutTable &table)
{
    QStringList out;
    for (const ControlRecord &r : table)
        out << keyOf(r);
    return out;
}

LayoutTable pick(const QStringList &order)
{
    static const QHash<QString, ControlRecord> all = [] {
        QHash<QString, ControlRecord> h;
        for (const LayoutTable &t : {mainMenuPage(), moneyBoxPage(), recordListPage(), labelEditorPage(),
                                      reportWizardPage(), importWizardPage(), itemDetailsPage(), userDetailsPage(),
                                      locationDetailsPage(), bookingPage()})
            for (const ControlRecord &r : t) {
                const QString key = keyOf(r);
                if (h.contains(key))
                    throw std::logic_error(("two page records for " + key).toStdString());
                h.insert(key, r);
            }
        return h;
    }();
    LayoutTable out;
    for (const QString &key : order) {
        const auto it = all.constFind(key);
        if (it == all.cend())
            throw std::logic_error(("no page record for " + key).toStdString());
        out << *it;
    }
    return out;
}

} // namespace mainwin::layout
