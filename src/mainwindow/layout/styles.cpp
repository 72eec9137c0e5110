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

PropList entryField(const QString &font, double size)
{
    return {{"Border", true},          {"TextFont", font},   {"TextSize", size},  {"Bold", false},
            {"TextColor", rgb(0)},     {"BackColor", rgb(0xFFFFFF)},              {"Alignment", 0},
            {"LimitText", 0},          {"Mask", ""},         {"CueText", ""},     {"Password", false},
            {"ReadOnly", false},       {"SpellCheck", false}, {"UseFocusRing", true}, {"AcceptTabs", false},
            {"Text", ""}};
}

LayoutTable pick(const QStringList &order)
{
    static const QHash<QString, ControlRecord> all = [] {
        QHash<QString, ControlRecord> h;
        for (const LayoutTable &t : {mainMenuPage(), moneyBoxPage(), recordListPage(), labelEditorPage(),
                                      reportWizardPage()})
            for (const ControlRecord &r : t) {
                const QString key = r.index >= 0 ? QStringLiteral("%1:%2").arg(r.name).arg(r.index) : r.name;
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
