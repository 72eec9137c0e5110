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

void addElement(pl::OpenLayout &layout, int kind, int section)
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
    pl::addanitem(*layout.editor, layout.doc, kind, where, scrollOnPage());
}

void createElementAction(pl::OpenLayout &layout, int kind)
{
    mainwin::main &w = mainwin::instance();
    w.ite = kind;
    const double headhei = layout.doc.headhei, foothei = layout.doc.foothei;
    const bool ask = headhei > 0 || (foothei > 0 && init::tagora == 0);
    if (!ask) {
        addElement(layout, kind, 1);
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

void sectionMenuAction(pl::OpenLayout &layout, const QString &row)
{
    const int kind = mainwin::instance().ite;
    if (row == QLatin1String(kHeaderRow))
        addElement(layout, kind, 0);
    else if (row == QLatin1String(kBodyRow))
        addElement(layout, kind, 1);
    else if (row == QLatin1String(kFooterRow))
        addElement(layout, kind, 2);
}

void connectToolStrip(editorpage::Page &page)
{
    auto pressed = [&page](ButtonBox *b, auto run) {
        if (b)
            QObject::connect(b, &ButtonBox::Action, &page, run);
    };
    // The page's layout and its editor's state, which every button edits.
    pl::OpenLayout &layout = page.layout;
    label::Document &doc = layout.doc;
    pl::EditorState &ed = *layout.editor;
    const std::pair<ButtonBox *, int> creators[] = {{page.barcBtn, 0}, {page.textBtn, 1}, {page.imgBtn, 3},
                                                    {page.rectBtn, 2}, {page.circBtn, 4}, {page.lineBtn, 5}};
    for (const auto &[button, kind] : creators)
        pressed(button, [&layout, kind = kind] { createElementAction(layout, kind); });
    if (page.ContextualMenu2)
        QObject::connect(page.ContextualMenu2, &popmenu::Action, &page,
                         [&layout](const QString &row) { sectionMenuAction(layout, row); });
    pressed(page.rotBtn, [&ed, &doc] { pl::rotateSelection(ed, doc); });
    pressed(page.alignBtn, [&ed, &doc] { pl::itemcentre(ed, doc, 0); });
    pressed(page.alignVBtn, [&ed, &doc] { pl::itemcentre(ed, doc, 1); });
    pressed(page.frontBtn, [&ed, &doc] { pl::movetofront(ed, doc); });
    pressed(page.backBtn, [&ed, &doc] { pl::movetoback(ed, doc); });
    pressed(page.dupeBtn, [&ed, &doc] {
        pl::itemcopy(ed, doc);
        pl::itempaste(ed, doc);
    });
    pressed(page.delBtn, [&ed, &doc] { pl::deleteitem(ed, doc); });
}

} // namespace app
