/*
 * Gives callers a do-nothing MainSide to call through a reference, its one instance shared by all
 * of them.
 */
#include "sidebar/mainside.h"

#include "sidebar/editorhost.h"

namespace sidebar {

namespace {

// No main window: the look-up sources are kept here, nothing is drawn.
class NoMainWindow final : public MainSide {
public:
    void redrawCanvas() override {}
    bool recordListShown() override { return false; }
    void refillRecordList() override {}
    QStringList rowDatasets() override { return m_sets; }
    // Replaces the whole list, for every holder of the shared instance.
    void setRowDatasets(const QStringList &sets) override { m_sets = sets; }
    bool lookUp(parselabels::OpenLayout &, int, const QString &, const QString &) override { return false; }
    // Null, so callers must check before using it.
    QWidget *window() override { return nullptr; }
    LabelEditorHost &editorPage() override { return noLabelEditorPage(); }

private:
    QStringList m_sets;
};

} // namespace

MainSide &noMainWindow()
{
    // Built on the first call and kept until exit.
    static NoMainWindow none;
    return none;
}

} // namespace sidebar
