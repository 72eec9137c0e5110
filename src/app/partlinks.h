#pragma once
// Ties the parts built in other areas to the application's own procedures
// and to each other (see partlinks.cpp). The open event runs it first.
#include "prefsui/settingsbinding.h"

namespace settingsui {
class Windows;
}

namespace app {

// Sets the main window's services to the application's procedures
// (preference load, close-down, backup check, personalities folder, the
// label editions' welcome sheet).
void linkMainWindowServices();
// The pages' tables the main window is built from (part of
// linkMainWindowServices; alone for a window wanted without the rest).
void linkPageTables();
// Every tie: the main window's services, the common windows' links and
// their question and progress windows, the database connection window, the
// field-name lists.
void linkParts();
// The settings windows as the application opens them: with the start-up's
// database set-up, the main window's preferences commands, the record
// layer's numbering rows and settingsOpener's parts.
settingsui::Windows &settingsWindows();
// What the application's menu commands and start-up hand init::showprefs:
// the settings windows (none while a start-up other than the program's own
// is installed, whose settings step then stands in), the start-up's
// stand-in, splash and user level (settingsStartup), the main window's
// import wizard and the label editions' database set-up.
init::SettingsOpener settingsOpener();
// The layout engine's links and the default layout of the preference load.
void linkLayoutEngine();

} // namespace app
