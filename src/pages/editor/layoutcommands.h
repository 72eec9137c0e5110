#pragma once
// The layout page's print, list and export commands (the layout commands'
// "Print", "Print to Falconet 4", "Print To Thermal Printer", "Page SetUp",
// "View As List" and "Export As CSV File"): the layout check, the print
// record selection window before a print of a layout fed from data, the
// thermal printer window filled with the label count and size, the page
// set-up dialog, the list run into the record list, and the export run
// followed by the list run.
#include <QString>

namespace commondialogs {
class Navigation;
}

namespace label {
class Document;
}

namespace app {

// Runs the command the caption names (letter case aside) and answers true;
// false for a caption these commands do not run.
bool runLayoutCommand(const QString &command);

// The "Layout Options" commands (main.doeditlayouts with code 30), by
// caption, letter case aside: "Adjust Margins" and "Hide Margins" (the
// margin fields or the start position), "Create or Edit QuickReport/Label"
// (the report wizard), "Edit Layout Settings", "Create New Layout",
// "Encrypt Layout", "Edit Layout" and "Save Layout" (edit mode on and off)
// and "Set As Default Layout" (the current layout copied over "Default
// Layout", the one start-up opens). Another caption does nothing.
void runLayoutOption(const QString &command);

// main.doeditlayouts as the program runs it: code 30 the "Layout Options"
// commands, the layout choice's codes, and for any other code the command
// of that caption.
void runEditLayouts(int code, const QString &command);

// The layout choice of main.doeditlayouts: codes 33 and 35 make the text
// the current layout group (its folder where the next choice looks a name
// up, the caption group + ">", the drop-down menu refilled with the group's
// layouts; the open layout stays); 34 opens the layout of that name for
// the label page (its data source asked for, the criteria rows hidden, the
// caption group " > " name), 36 as the record list's list, filled from its
// first record. False for another code. A name holding a folder separator
// opens nothing.
bool runLayoutChoice(int code, const QString &text);
// The label editor page's "Choose Layout" button: edit mode left, the
// print settings back to one copy from the first position, the criteria
// rows hidden, the start-position fields shown, the page without a layout
// and the layout library over it, from which the user opens one (code 34).
// The page is left for the layouts page through the window's page commands,
// which the caller hands over.
void chooseLayoutButton(commondialogs::Navigation &navigation);

// The classic layout setup window ("Paper Setup", labelsetup):
// showLayoutSettings fills it from the current layout (loaddetails, after a
// protected layout's password) and shows it; showBlankLayoutSettings shows
// it with a new blank layout (clearnew). Both return at once.
void showLayoutSettings();
void showBlankLayoutSettings();
// The password prompt of a protected layout (enterPassword; passMode 0
// unlocks edit mode, 1 the layout settings), returning when it has closed,
// and the set-password window of the current layout (newPassword), over
// the main window.
void showLayoutPasswordPrompt(int passMode);
void showNewLayoutPassword(const label::Document &doc);

} // namespace app
