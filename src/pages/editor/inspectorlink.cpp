#include "pages/editor/inspectorlink.h"
#include "pages/editor/editorpage.h"
#include "sidebar/container.h"
#include "uicommon/Canvas.h"

#include "layout/inspector.h"
#include "layout/labelmodel.h"
#include "mainwindow/mainwindow.h"
#include "pickers/listwindow.h"
#include "records/listrun.h"
#include "sidebar/elementwriter.h"
#include "sidebar/listbuilder.h"
#include "sidebar/mainside.h"
#include "sidebar/sidebarcontainer.h"
#include "state/wiring.h"
#include "uicommon/Canvas.h"
#include "uitable/kinds.h"

#include <QPointer>

namespace app {

namespace {

sidebar::SidebarContainer *shell()
{
    if (!mainwin::exists())
        return nullptr;
    auto *s = qobject_cast<sidebar::SidebarContainer *>(mainwin::instance().LabelEditorSidebar());
    // The shell inspects the label editor's own layout. It is handed over
    // where the engine first reaches the shell, not as the window is wired,
    // so the editor's page is still made only when it is first needed.
    if (s)
        s->setEditor(editorpage::pageLayout());
    return s;
}

// The engine's feeds go to the main window's shell, when it has one.
class MainInspector final : public parselabels::Inspector {
public:
    void Deselect() override
    {
        if (auto *s = shell())
            s->Deselect();
    }
    void LoadItem(const QString &line) override
    {
        if (auto *s = shell())
            s->LoadItem(line);
    }
    void LoadPosition(const QString &x, const QString &y) override
    {
        if (auto *s = shell())
            s->LoadPosition(x, y);
    }
    void LoadSize(const QString &width, const QString &height) override
    {
        if (auto *s = shell())
            s->LoadSize(width, height);
    }
    void LoadRotation(int value) override
    {
        if (auto *s = shell())
            s->LoadRotation(value);
    }
    void TemplateLoaded() override
    {
        // One look-up source a print-time field, filled by the list.
        if (mainwin::exists()) {
            // The layout loaded is the editor's: only its load reaches the inspector.
            const LabelManager::LayoutPtr layout = LabelManager::CurrentLabelLayout(editorpage::pageLayout().doc);
            mainwin::instance().rowDatasets = QStringList(layout ? qsizetype(layout->fieldNames.size()) : 0);
        }
        if (auto *s = shell())
            s->TemplateLoaded();
    }
    void CommitPending() override
    {
        if (auto *s = shell())
            s->CommitPending();
    }
    void setEditMode(bool on) override
    {
        if (auto *s = shell())
            s->setEditMode(on);
    }
    bool editMode() const override
    {
        auto *s = shell();
        return s && s->editMode();
    }
};

// What the panels reach of the main window.
class MainWindowSide final : public sidebar::MainSide {
public:
    void redrawCanvas() override
    {
        if (mainwin::exists())
            if (QWidget *c = mainwin::instance().canvas6())
                c->update();
    }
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
        parselabels::printlabel(listrun::listedLayout(), nullptr, query, -3, 0, 0);
    }
    QStringList rowDatasets() override { return mainwin::exists() ? mainwin::instance().rowDatasets : QStringList(); }
    void setRowDatasets(const QStringList &sets) override
    {
        if (mainwin::exists())
            mainwin::instance().rowDatasets = sets;
    }
    bool lookUp(int row, const QString &kind, const QString &returnField) override
    {
        static const QStringList kinds = {QStringLiteral("halvxuser"), QStringLiteral("halvxitem"),
                                          QStringLiteral("halvxloc"), QStringLiteral("halvxlog")};
        if (!mainwin::exists() || !kinds.contains(kind))
            return false;
        mainwin::main &w = mainwin::instance();
        w.imposcre = 2;
        w.impoind = row;
        QPointer<pickers::ListWindow> picker = pickers::ListWindow::instance();
        picker->returnField = returnField;
        picker->datalist = kind;
        picker->fill(databaseutils::BoundQuery());
        picker->exec();
        if (mainwin::exists())
            mainwin::instance().imposcre = 0;
        return true;
    }
    QWidget *window() override { return mainwin::exists() ? &mainwin::instance() : nullptr; }
};

} // namespace

void installInspector()
{
    sidebar::registerKinds();
    wiring::installStatic<MainInspector>(parselabels::inspector());
    wiring::installStatic<MainWindowSide>(sidebar::mainside());
    // The wizard's pop-up values are edited in the list window.
    sidebar::installListBuilder();
}

void installInspectorHandlers(mainwin::main &w)
{
    if (editorpage::Page *page = editorpage::Page::of(w))
        connectInspector(*page);
}

void connectInspector(editorpage::Page &page)
{
    // The inspector's change written into the selected element, then the
    // canvas drawn again for every name.
    auto *shell = qobject_cast<sidebar::Container *>(page.LabelEditorSidebar);
    if (!shell)
        return;
    QObject::connect(shell, &sidebar::Container::Changed, &page,
                     [&page](const QString &name, const QVariant &value) {
                         sidebar::applyChange(page.layout, name, value);
                         if (QWidget *c = page.canvas6)
                             c->update();
                     });
}

} // namespace app
