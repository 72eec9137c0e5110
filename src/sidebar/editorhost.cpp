/*
 * Gives editor windows without a page one shared host that does nothing; its CSV column count, -1
 * until counted, is therefore common to them all.
 */
#include "sidebar/editorhost.h"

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

LabelEditorHost &noLabelEditorPage()
{
    static EngineOnly none;
    return none;
}

} // namespace sidebar
