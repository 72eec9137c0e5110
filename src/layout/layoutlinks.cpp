#include "layout/layoutlinks.h"

#include "records/datastore.h"

namespace parselabels {

namespace {

// No library windows open: nothing to refresh.
class NoLibraryWindows : public LayoutListWindows {
public:
    void layoutListChanged(bool) override {}
    void importGroupsChanged() override {}
    void indexChanged() override {}
};

// No editor: nothing to resize or enable.
class NoLayoutEditor : public LayoutEditor {
public:
    void resizeCanvas() override {}
    void enableLayoutMenus() override {}
};

} // namespace

wiring::Slot<LayoutListWindows> &layoutlistwindows()
{
    return wiring::slotOf<LayoutListWindows, NoLibraryWindows, "parselabels::LayoutListWindows">();
}

wiring::Slot<LayoutEditor> &layouteditor()
{
    return wiring::slotOf<LayoutEditor, NoLayoutEditor, "parselabels::LayoutEditor">();
}

QString templatesFolder() { return datastore::GetLabelTemplatesFolder(); }

} // namespace parselabels
