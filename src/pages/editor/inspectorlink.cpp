/*
 * Ties the label editor's sidebar to the page and window around it, in both directions. Outward,
 * the panels call one shared object, which looks the main window up afresh for each request and
 * does nothing, or gives an empty answer, when there is none. Inward, a handler waits for the
 * canvas control, then subscribes to the sidebar's change signal, so that an edit lands in the
 * page's layout before the canvas repaints.
 */
#include "pages/editor/inspectorlink.h"
#include "pages/editor/editorpage.h"
#include "pages/editor/dataeditors.h"
#include "sidebar/container.h"
#include "uicommon/Canvas.h"

#include "layout/editing.h"
#include "layout/inspector.h"
#include "layout/labelmodel.h"
#include "mainwindow/mainwindow.h"
#include "pickers/listwindow.h"
#include "records/listrun.h"
#include "sidebar/elementwriter.h"
#include "sidebar/mainside.h"
#include "sidebar/sidebarcontainer.h"
#include "state/wiring.h"
#include "uicommon/Canvas.h"
#include "uitable/kinds.h"

#include <QPointer>

namespace editorpage {

namespace {

// What the panels reach of the main window.
class MainWindowSide final : public sidebar::MainSide {
public:
    void redrawCanvas() override
    {
        if (mainwin::exists())
            if (QWidget *c = mainwin::instance().canvas6())
                c->update();
    }
    // Page 3 of the tab panel counts as the record list; the canvas runs its preview on page 2, so
    // the two never hold at once.
    bool recordListShown() override
    {
        if (!mainwin::exists())
            return false;
        kinds::PagePanel *pages = mainwin::instance().TabPanel1();
        return pages && pages->value() == 3;
    }
    void refillRecordList() override
    {
        if (!mainwin::exists())
            return;
        if (kinds::Listbox *list = mainwin::instance().ListBox1())
            list->DeleteAllRows();
        // The listing's own layout runs again.
        QString query;
        // Runs even when there is no list box: only the clearing above is skipped.
        parselabels::printlabel(listrun::listedLayout(), nullptr, query, -3, 0, 0);
    }
    QStringList rowDatasets() override { return mainwin::exists() ? mainwin::instance().rowDatasets : QStringList(); }
    void setRowDatasets(const QStringList &sets) override
    {
        if (mainwin::exists())
            mainwin::instance().rowDatasets = sets;
    }
    // True means the picker was run, not that a record was chosen. An unknown kind, compared with
    // case, returns false before the window is touched.
    bool lookUp(parselabels::OpenLayout &layout, int row, const QString &kind, const QString &returnField) override
    {
        static const QStringList kinds = {QStringLiteral("halvxuser"), QStringLiteral("halvxitem"),
                                          QStringLiteral("halvxloc"), QStringLiteral("halvxlog")};
        if (!mainwin::exists() || !kinds.contains(kind))
            return false;
        mainwin::main &w = mainwin::instance();
        w.imposcre = 2;
        w.impoind = row;
        // For the list's layout: the pick goes into its print-time fields.
        QPointer<pickers::ListWindow> picker = pickers::ListWindow::instance(&layout);
        picker->returnField = returnField;
        picker->datalist = kind;
        picker->fill(databaseutils::BoundQuery());
        picker->exec();
        // The window may have gone while the picker was open, so it is asked for again instead of
        // being reached through w. Only imposcre is put back; impoind keeps the row.
        if (mainwin::exists())
            mainwin::instance().imposcre = 0;
        return true;
    }
    QWidget *window() override { return mainwin::exists() ? &mainwin::instance() : nullptr; }
    sidebar::LabelEditorHost &editorPage() override { return dataEditorPage(); }
};

} // namespace

sidebar::MainSide &windowSide()
{
    // Made at the first call and kept until the program ends, so callers may hold the reference.
    static MainWindowSide side;
    return side;
}

} // namespace editorpage

namespace app {

void installInspectorHandlers(mainwin::main &w)
{
    // With the page object, once the label editor's page is made.
    w.whenMade(QStringLiteral("canvas6"), -1, [&w] {
        if (editorpage::Page *page = editorpage::Page::of(w))
            connectInspector(*page);
    });
}

void connectInspector(editorpage::Page &page)
{
    // The inspector's change written into the selected element, then the
    // canvas drawn again for every name.
    auto *shell = qobject_cast<sidebar::Container *>(page.LabelEditorSidebar);
    if (!shell)
        return;
    // With the page as context, Qt drops the connection when the page is destroyed, so the
    // captured reference is not used after that.
    QObject::connect(shell, &sidebar::Container::Changed, &page,
                     [&page](const QString &name, const QVariant &value) {
                         // Must come first: the geometry fields are then refreshed from the
                         // document. "Width" matches one name and refreshes them once; a name
                         // outside the five only repaints.
                         sidebar::applyChange(page.layout, name, value);
                         // A place or size the inspector wrote is what the
                         // page's own fields show and the centring reads.
                         for (const char *geometry : {"Left", "Top", "Width", "Height", "BarcodeHeight"})
                             if (name == QLatin1String(geometry))
                                 parselabels::showSelectedGeometry(*page.layout.editor, page.layout.doc);
                         if (QWidget *c = page.canvas6)
                             c->update();
                     });
}

} // namespace app
