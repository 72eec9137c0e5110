// The label editor's tool strip: the six element buttons (with the section
// menu when the layout has a header, or a footer outside the label-design
// editions), the turn, centring, stacking, duplicate and delete buttons, and
// the two ruler buttons, which the editor's view owns.
#include "pages/editor/labelcanvas.h"
#include "pages/editor/editorpage.h"

#include "layout/editing.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "records/openlayout.h"
#include "state/lengths.h"
#include "state/runstate.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/popmenu.h"

namespace app {

namespace pl = parselabels;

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

void connectToolStrip(editorpage::Page &page)
{
    auto pressed = [&page](ButtonBox *b, auto run) {
        if (b)
            QObject::connect(b, &ButtonBox::Action, &page, run);
    };
    label::Document &doc = page.layout.doc;
    const std::pair<ButtonBox *, int> creators[] = {{page.barcBtn, 0}, {page.textBtn, 1}, {page.imgBtn, 3},
                                                    {page.rectBtn, 2}, {page.circBtn, 4}, {page.lineBtn, 5}};
    for (const auto &[button, kind] : creators)
        pressed(button, [&doc, kind = kind] { createElementAction(doc, kind); });
    if (page.ContextualMenu2)
        QObject::connect(page.ContextualMenu2, &popmenu::Action, &page,
                         [&doc](const QString &row) { sectionMenuAction(doc, row); });
    pressed(page.rotBtn, [&doc] { pl::rotateSelection(doc); });
    pressed(page.alignBtn, [&doc] { pl::itemcentre(doc, 0); });
    pressed(page.alignVBtn, [&doc] { pl::itemcentre(doc, 1); });
    pressed(page.frontBtn, [&doc] { pl::movetofront(doc); });
    pressed(page.backBtn, [&doc] { pl::movetoback(doc); });
    pressed(page.dupeBtn, [&doc] {
        pl::itemcopy(doc);
        pl::itempaste(doc);
    });
    pressed(page.delBtn, [&doc] { pl::deleteitem(doc); });
}

} // namespace app
