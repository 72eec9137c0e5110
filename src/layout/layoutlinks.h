#pragma once
// What the layout engine's file side reaches in windows built above it, each
// through an interface (state/wiring.h) that start-up installs: the main
// window's page and controls, the layout file and folder dialogs, the
// layout library windows' lists, and the label editor. Until then each
// answers as no window does ("none", nothing shown), so the engine runs
// headless in tests.
#include "state/wiring.h"

#include <QString>

namespace parselabels {

// The main window's page and controls.
class WindowControls {
public:
    virtual ~WindowControls() = default;
    // The main window's page (main.TabPanel1's value: 2 the label editor,
    // 3 the record list); 0 when there is no window.
    virtual int currentPage() = 0;
    // The controls by name and index (index -1: a single control): their
    // text, whether they are set visible, showing or hiding them.
    virtual QString controlText(const QString &name, int index) = 0;
    virtual void setControlText(const QString &name, int index, const QString &text) = 0;
    virtual bool controlShown(const QString &name, int index) = 0;
    virtual void showControl(const QString &name, int index, bool shown) = 0;
    // The record list's place (top and height, with its scroll bar and the
    // strip behind it following the top).
    virtual void placeRecordList(int top, int height) = 0;
};
// Until start-up installs the main window's: no window (page 0, no text,
// nothing shown); the data texts then fail a code that names a control.
wiring::Slot<WindowControls> &windowcontrols();

// The open-file dialog for one layout file and the folder chooser of the
// import; empty when the user cancels.
class LayoutFileDialogs {
public:
    virtual ~LayoutFileDialogs() = default;
    virtual QString chooseLayoutFile() = 0;
    virtual QString chooseLayoutFolder() = 0;
};
wiring::Slot<LayoutFileDialogs> &layoutfiledialogs();

// The layout library window's layout list was changed (group insert,
// layout insert or delete; hide asks to hide the window afterwards), and
// the import/export window's group list is to be filled again.
class LayoutListWindows {
public:
    virtual ~LayoutListWindows() = default;
    virtual void layoutListChanged(bool hide) = 0;
    virtual void importGroupsChanged() = 0;
};
wiring::Slot<LayoutListWindows> &layoutlistwindows();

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
