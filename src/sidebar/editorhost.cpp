#include "sidebar/editorhost.h"

#include "layout/render.h"
#include "records/openlayout.h"
#include "state/labelrun.h"

namespace sidebar {
namespace {
class EngineOnly : public LabelEditorHost {
public:
    QTextEdit *dataArea() override { return nullptr; }
    void loadproperties(int) override {}
    bool pictureOptionsVisible() override { return false; }
    QWidget *mainWindow() override { return nullptr; }
    int &csvCount() override { return m_count; }
    void setprops(QTextEdit *) override {}

private:
    int m_count = -1;
};
} // namespace

wiring::Slot<LabelEditorHost> &labelEditorHost()
{
    return wiring::slotOf<LabelEditorHost, EngineOnly, "sidebar::LabelEditorHost">();
}

} // namespace sidebar
