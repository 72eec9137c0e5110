#include "layout/layoutlinks.h"

#include "records/datastore.h"

namespace parselabels {

namespace {

// No dialogs: every choice is cancelled.
class NoFileDialogs : public LayoutFileDialogs {
public:
    QString chooseLayoutFile() override { return {}; }
    QString chooseLayoutFolder() override { return {}; }
};

// No library windows open: nothing to refresh.
class NoLibraryWindows : public LayoutListWindows {
public:
    void layoutListChanged(bool) override {}
    void importGroupsChanged() override {}
};

class NotBuiltLayoutEditor : public LayoutEditor, public wiring::StandIn {
public:
    void resizeCanvas() override {}
    void enableLayoutMenus() override {}
    const char *part() const override { return "the layouts"; }
};

} // namespace

wiring::Slot<LayoutFileDialogs> &layoutfiledialogs()
{
    return wiring::slotOf<LayoutFileDialogs, NoFileDialogs, "parselabels::LayoutFileDialogs">();
}

wiring::Slot<LayoutListWindows> &layoutlistwindows()
{
    return wiring::slotOf<LayoutListWindows, NoLibraryWindows, "parselabels::LayoutListWindows">();
}

wiring::Slot<LayoutEditor> &layouteditor()
{
    return wiring::slotOf<LayoutEditor, NotBuiltLayoutEditor, "parselabels::LayoutEditor">();
}

QString templatesFolder() { return datastore::GetLabelTemplatesFolder(); }

} // namespace parselabels
