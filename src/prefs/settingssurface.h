#pragma once
// The settings window of the running edition as the preference binding and
// init::showprefs see it. The asset window (`settings`) and the label window
// (`settingsVendrix`) live above this library, so the binding reaches them
// only through this interface: controls by the names and indexes of the
// window's tables, read and written through their design properties
// ("Text", "Value", "ListIndex", "Caption", "Visible", "Enabled") and, for
// pop-ups, as QComboBox rows. Tests implement it with a fake window.
//
// The window's own values that no control shows are Qt properties of
// widget(): "logopicture" (a QImage, null for none) and the notice texts
// "remMessage", "notifMessage" and "iteFormat" of the asset window.
#include <QString>

class QObject;
class QWidget;

namespace init {

class SettingsSurface {
public:
    virtual ~SettingsSurface() = default;
    // The control of that name and index (-1 for a single control), or
    // nullptr when the window has none. Set names match ignoring case
    // ("screentext" and "ScreenText" are one set).
    virtual QObject *control(const QString &name, int index = -1) = 0;
    // Shows the window within the main window (a window-modal sheet),
    // whether or not it is showing already.
    virtual void showWithin() = 0;
    // Redraws the whole window.
    virtual void redraw() = 0;
    // The window itself (parent for messages, closing).
    virtual QWidget *widget() = 0;
};

// Reaches the settings windows; the one who opens a window, or the window
// itself when it loads and stores the preferences, hands its own down.
class SettingsWindows {
public:
    virtual ~SettingsWindows() = default;
    // The open settings window of the edition, or nullptr when none is open.
    // A window answers here already while its open event runs, since that
    // event fills it through init::screenloadprefs.
    virtual SettingsSurface *openWindow(bool labelEdition) = 0;
    // The window of the edition, created and opened when none is open (its
    // open event runs the load of the preferences).
    virtual SettingsSurface *window(bool labelEdition) = 0;
};

} // namespace init
