#include "app/editorlinks.h"

#include "app/menucommands.h"
#include "app/navigation.h"
#include "pages/editor/editmode.h"
#include "pages/editor/editorpage.h"
#include "pages/editor/inspectorlink.h"
#include "pages/editor/labelcanvas.h"
#include "pages/editor/layoutcommands.h"

#include "layout/inspector.h"
#include "layout/labelmodel.h"
#include "layoutwin/librarywindows.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "pickers/listwindow.h"
#include "records/listrun.h"
#include "records/openlayout.h"
#include "sidebar/elementwriter.h"
#include "sidebar/mainside.h"
#include "sidebar/sidebarcontainer.h"
#include "state/enginestate.h"
#include "state/wiring.h"
#include "uicommon/commondialogs.h"
#include "uicommon/wellcome.h"
#include "uitable/kinds.h"

#include <QPointer>

namespace app {

namespace pl = parselabels;

namespace {

mainwin::main *window() { return mainwin::exists() ? &mainwin::instance() : nullptr; }

// ---- The inspector ----


sidebar::SidebarContainer *shell()
{
    if (!mainwin::exists())
        return nullptr;
    auto *s = qobject_cast<sidebar::SidebarContainer *>(mainwin::instance().LabelEditorSidebar());
    // The shell inspects the label editor's own layout. It is handed over
    // where the engine first reaches the shell, not as the window is wired,
    // so the editor's page is still made only when it is first needed.
    if (s) {
        s->setEditor(editorpage::pageLayout());
        s->setMainSide(editorpage::windowSide());
    }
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

// What the welcome window's layout buttons begin for the label editor: the
// menus' page commands, its new-layout wizard, and the library over the
// layouts page.
class EditorBeginnings final : public wellcome::Beginnings {
public:
    commondialogs::Navigation &navigation() override { return pageNavigation(); }
    void showNewLayoutWizard() override { editorpage::showNewLayoutWizard(); }
    void showLayoutLibrary() override
    {
        mainwin::main *w = window();
        // A page kept for its refused record gets no library over it.
        if (w && !mainwin::dobuttons(8))
            return;
        openLabel::instance(editorpage::pageLayout(), editorpage::pageOpens())->showWithin(w);
    }
};

} // namespace

void installInspector()
{
    sidebar::registerKinds();
    wiring::installStatic<MainInspector>(parselabels::inspector());
}

wellcome::Beginnings &layoutBeginnings()
{
    static EditorBeginnings begin;
    return begin;
}

} // namespace app
