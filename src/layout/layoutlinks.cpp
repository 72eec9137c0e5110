#include "layout/layoutlinks.h"

#include "records/datastore.h"

namespace parselabels {

namespace {

// No editor: nothing to resize or enable.
class NoLayoutEditor : public LayoutEditor {
public:
    void resizeCanvas() override {}
    void enableLayoutMenus() override {}
};

} // namespace

wiring::Slot<LayoutEditor> &layouteditor()
{
    return wiring::slotOf<LayoutEditor, NoLayoutEditor, "parselabels::LayoutEditor">();
}

QString templatesFolder() { return datastore::GetLabelTemplatesFolder(); }

} // namespace parselabels
