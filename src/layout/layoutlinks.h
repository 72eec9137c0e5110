#pragma once
// What the layout engine's file side reaches in windows built above it: the
// layout library windows' lists, handed to each change of the templates
// index by its caller, and the label editor, through an interface
// (state/wiring.h) that start-up installs (the page a command starts from
// is layout/recordsource.h). Until then the editor answers as no window
// does (nothing shown), so the engine runs headless in tests.
#include "state/wiring.h"

#include <QString>

namespace parselabels {

// The layout library window's layout list was changed (group insert,
// layout insert or delete; hide asks to hide the window afterwards), and
// the import/export window's group list is to be filled again. The library
// windows' own lists (layoutwin/librarywindows.h) are handed down by the
// windows themselves and the parts above that change the index.
class LayoutListWindows {
public:
    virtual ~LayoutListWindows() = default;
    virtual void layoutListChanged(bool hide) = 0;
    virtual void importGroupsChanged() = 0;
    // The templates index changed under the windows (a layout written or
    // the folders read again by another part): each window that exists,
    // shown or kept hidden, lists the index again for the group it lists;
    // no window is made and the engine's current group is not touched.
    virtual void indexChanged() = 0;
};

// The label editor: its canvas takes the new sheet geometry, and "Edit
// Layout" and "Save Layout" are enabled, after a layout is read.
class LayoutEditor {
public:
    virtual ~LayoutEditor() = default;
    virtual void resizeCanvas() = 0;
    virtual void enableLayoutMenus() = 0;
};
wiring::Slot<LayoutEditor> &layouteditor();

// The label templates folder (datastore::GetLabelTemplatesFolder: the
// support folder's "LabelTemplates"; empty when there is no support folder).
QString templatesFolder();

} // namespace parselabels
