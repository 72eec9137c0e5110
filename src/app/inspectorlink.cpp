#include "app/inspectorlink.h"

#include "layout/inspector.h"
#include "mainwindow/mainwindow.h"
#include "sidebar/sidebarcontainer.h"
#include "state/wiring.h"
#include "uicommon/Canvas.h"

namespace app {

namespace {

sidebar::SidebarContainer *shell()
{
    if (!mainwin::exists())
        return nullptr;
    return qobject_cast<sidebar::SidebarContainer *>(mainwin::instance().LabelEditorSidebar());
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
        if (auto *s = shell())
            s->TemplateLoaded();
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

} // namespace

void installInspector()
{
    sidebar::registerKinds();
    wiring::installStatic<MainInspector>(parselabels::inspector());
}

void installInspectorHandlers(mainwin::main &w)
{
    w.setHandler(QStringLiteral("LabelEditorSidebar_Changed"), [](tablewin::ControlEvent &) {
        if (mainwin::exists())
            if (QWidget *c = mainwin::instance().canvas6())
                c->update();
    });
}

} // namespace app
