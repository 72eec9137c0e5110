// The label editor's tool strip: the six element buttons (with the section
// menu when the layout has a header, or a footer outside the label-design
// editions), the turn, centring, stacking, duplicate and delete buttons, and
// the two ruler buttons, which the editor's view owns.
#include "pages/editor/labelcanvas.h"

#include "layout/editing.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "records/openlayout.h"
#include "state/lengths.h"
#include "state/runstate.h"
#include "uicommon/popmenu.h"

namespace app {

namespace pl = parselabels;
using tablewin::ControlEvent;

namespace {

const char *const kHeaderRow = "New Item In Header";
const char *const kBodyRow = "New Item In Body";
const char *const kFooterRow = "New Item In Footer";

// The editor's scroll as millimetres on the page: the bars count canvas
// pixels, which are points at the editor's scale.
pl::PagePoint scrollOnPage()
{
    mainwin::main &w = mainwin::instance();
    const double scale = editorScale() > 0 ? editorScale() : kStartScale;
    auto mm = [scale](const kinds::ScrollBar *bar) {
        return lengths::Millimetres(bar ? bar->value() / scale * 25.4 / 72.0 : 0.0);
    };
    return {mm(w.ScrollBar3()), mm(w.ScrollBar2())};
}

} // namespace

void addElement(label::Document &doc, int kind, int section)
{
    pl::Section where;
    switch (section) {
    case 0:
        where = pl::HeaderSection;
        break;
    case 1:
        where = pl::BodySection;
        break;
    case 2:
        where = pl::FooterSection;
        break;
    default:
        return;
    }
    pl::addanitem(doc, kind, where, scrollOnPage());
}

void createElementAction(label::Document &doc, int kind)
{
    mainwin::main &w = mainwin::instance();
    w.ite = kind;
    const double headhei = doc.headhei, foothei = doc.foothei;
    const bool ask = headhei > 0 || (foothei > 0 && init::tagora == 0);
    if (!ask) {
        addElement(doc, kind, 1);
    } else if (popmenu *menu = w.ContextualMenu2()) {
        menu->DeleteAllRows();
        if (headhei > 0)
            menu->Addrow(QString::fromLatin1(kHeaderRow));
        menu->Addrow(QString::fromLatin1(kBodyRow));
        if (foothei > 0)
            menu->Addrow(QString::fromLatin1(kFooterRow));
        // The choice comes back through ContextualMenu2_Action.
        menu->open(&w);
    }
    static_cast<QWidget &>(w).update();
}

void sectionMenuAction(label::Document &doc, const QString &row)
{
    const int kind = mainwin::instance().ite;
    if (row == QLatin1String(kHeaderRow))
        addElement(doc, kind, 0);
    else if (row == QLatin1String(kBodyRow))
        addElement(doc, kind, 1);
    else if (row == QLatin1String(kFooterRow))
        addElement(doc, kind, 2);
}

void installEditorToolStrip(mainwin::main &w)
{
    static const std::pair<const char *, int> creators[] = {{"barcBtn_Action", 0}, {"textBtn_Action", 1},
                                                            {"imgBtn_Action", 3},  {"rectBtn_Action", 2},
                                                            {"circBtn_Action", 4}, {"lineBtn_Action", 5}};
    for (const auto &[handler, kind] : creators)
        w.setHandler(QString::fromLatin1(handler), [kind](ControlEvent &) { createElementAction(pl::editorDocument(), kind); });
    w.setHandler(QStringLiteral("ContextualMenu2_Action"), [](ControlEvent &e) { sectionMenuAction(pl::editorDocument(), e.text); });
    w.setHandler(QStringLiteral("rotBtn_Action"), [](ControlEvent &) { pl::rotateSelection(pl::editorDocument()); });
    w.setHandler(QStringLiteral("alignBtn_Action"), [](ControlEvent &) { pl::itemcentre(pl::editorDocument(), 0); });
    w.setHandler(QStringLiteral("alignVBtn_Action"), [](ControlEvent &) { pl::itemcentre(pl::editorDocument(), 1); });
    w.setHandler(QStringLiteral("frontBtn_Action"), [](ControlEvent &) { pl::movetofront(pl::editorDocument()); });
    w.setHandler(QStringLiteral("backBtn_Action"), [](ControlEvent &) { pl::movetoback(pl::editorDocument()); });
    w.setHandler(QStringLiteral("dupeBtn_Action"), [](ControlEvent &) {
        pl::itemcopy(pl::editorDocument());
        pl::itempaste(pl::editorDocument());
    });
    w.setHandler(QStringLiteral("delBtn_Action"), [](ControlEvent &) { pl::deleteitem(pl::editorDocument()); });
}

} // namespace app
