// The looks shared by the pages, and the picker that lays a step out of the
// window's and the pages' tables.
#include <QHash>
#include <stdexcept>
#include <tuple>

#include "mainwindow/layout/pages.h"

namespace mainwin::layout {

// The names must be spelled just like the ButtonBox members, mixed "Colour" and "Color" included,
// because buttonBoxApplier matches them exactly.
PropList blackButtonColours()
{
    PropList p;
    for (const char *c : {"borderColour", "fillColour", "endColour", "overEndColour", "downEndColour",
                          "highlightColour", "mouseDownColour", "textColour", "textDownColor", "textRolloverColour"})
        p.append({c, rgb(0x000000)});
    return p;
}

namespace {
// filled decides three settings, textInset, hasBackColour and hasGradient; everything else is the
// same for both looks. The button's text and Popup are not in the list and are left to the caller.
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

// Holds no Text entry, so the caller adds it. align takes the codes of the Align enum.
PropList plainLabel(const QString &font, double size, bool bold, int align)
{
    return {{"TextFont", font}, {"TextSize", size},        {"Bold", bold},          {"Italic", false},
            {"Underline", false}, {"TextColor", rgb(0)},   {"TextAlign", align},    {"Multiline", false},
            {"Selectable", false}, {"Transparent", false}, {"HelpTag", ""}};
}

// Overwrites two entries of plainLabel in place, so each key still occurs once. If plainLabel
// stopped listing TextColor or Transparent, the loop would find nothing to change and the override
// would be lost silently.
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

// A LimitText of 0 means no limit of its own: lineEditApplier turns it into 32767 characters.
PropList entryField(const QString &font, double size)
{
    return {{"Border", true},          {"TextFont", font},   {"TextSize", size},  {"Bold", false},
            {"TextColor", rgb(0)},     {"BackColor", rgb(0xFFFFFF)},              {"Alignment", 0},
            {"LimitText", 0},          {"Mask", ""},         {"CueText", ""},     {"Password", false},
            {"ReadOnly", false},       {"SpellCheck", false}, {"UseFocusRing", true}, {"AcceptTabs", false},
            {"Text", ""}};
}

ControlRecord scrollBar(const QString &name, int maximum, bool live)
{
    return control("ScrollBar", name)
        .with({{"Minimum", 0}, {"Maximum", maximum}, {"Value", 0}, {"LineStep", 1}, {"PageStep", 20},
               {"LiveScroll", live}, {"AcceptFocus", true}})
        .on({"ValueChanged"});
}

// The parts are plain function pointers, so a lambda passed here cannot capture anything. They run
// in the order listed and all append to the same table.
LayoutTable tableOf(std::initializer_list<void (*)(LayoutTable &)> parts)
{
    LayoutTable t;
    for (const auto part : parts)
        part(t);
    return t;
}

// columns, widths and headings are passed on as given and not checked against each other, so the
// caller must keep them in step. The headings go in as the list's InitialValue.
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
// Index 0 counts as an index: Box3 with 0 gives "Box3:0", while a negative index gives the bare
// name.
QString keyOf(const ControlRecord &r)
{
    return r.index >= 0 ? r.name + QLatin1Char(':') + QString::number(r.index) : r.name;
}
} // namespace

QStringList keysOf(const LayoutTable &table)
{
    QStringList out;
    for (const ControlRecord &r : table)
        out << keyOf(r);
    return out;
}

namespace {
// The pages' tables as installed, asked for once per installation, and every
// record a step may pick by its key.
struct Tables {
    bool made = false;
    // The pagesChanged() value these tables were built for. made is kept beside it so that a first
    // call cannot pass for up to date, whatever number comes back.
    int from = -1;
    QHash<int, LayoutTable> pages;
    QHash<QString, ControlRecord> all;
};

// Rebuilds when pagesChanged() gives another number than last time. The work is done in fresh and
// moved over at the end, so an exception leaves the earlier tables in place. The returned
// reference stays valid, but a rebuild replaces what it refers to.
const Tables &tables()
{
    static Tables t;
    const int now = pagesChanged();
    if (t.made && t.from == now)
        return t;
    Tables fresh;
    fresh.made = true;
    fresh.from = now;
    // Runs over the numeric range of the enum, so a new page must lie between these two values to
    // be asked for.
    for (int w = int(PageTable::MoneyBox); w <= int(PageTable::PropertyPanels24); ++w)
        fresh.pages.insert(w, pagesTable(PageTable(w)));
    const auto page = [&fresh](PageTable w) { return fresh.pages.value(int(w)); };
    // Only the tables listed here can be picked by key. The others fetched above, such as
    // PropertyPanels24, are reachable through pageTable alone.
    for (const LayoutTable &table :
         {mainMenuPage(), page(PageTable::MoneyBox), page(PageTable::RecordList), page(PageTable::LabelEditor),
          page(PageTable::ReportWizard), page(PageTable::ImportWizard), page(PageTable::ItemDetails),
          page(PageTable::UserDetails), page(PageTable::LocationDetails), page(PageTable::Booking)})
        for (const ControlRecord &r : table) {
            const QString key = keyOf(r);
            // Without this test insert would quietly replace the first record by the second.
            if (fresh.all.contains(key))
                throw std::logic_error(("two page records for " + key).toStdString());
            fresh.all.insert(key, r);
        }
    t = std::move(fresh);
    return t;
}
} // namespace

// A page that was not fetched gives an empty table.
LayoutTable pageTable(PageTable which) { return tables().pages.value(int(which)); }

// Records come out in the order of the keys, and a key listed twice gives its record twice.
LayoutTable pick(const QStringList &order)
{
    const QHash<QString, ControlRecord> &all = tables().all;
    // A name no table holds is a fault once every page's table is in; while
    // some are missing (a test of one page) their controls are made bare.
    bool everyPage = true;
    // Looks at every page fetched, including those whose records cannot be picked, so a single
    // empty table is enough to make unknown keys be skipped and not thrown.
    for (const LayoutTable &t : tables().pages)
        everyPage = everyPage && !t.isEmpty();
    LayoutTable out;
    for (const QString &key : order) {
        const auto it = all.constFind(key);
        if (it != all.cend())
            out << *it;
        else if (everyPage)
            throw std::logic_error(("no page record for " + key).toStdString());
    }
    return out;
}

} // namespace mainwin::layout
