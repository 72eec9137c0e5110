#pragma once
// The layout page's print, list and export commands (the layout commands'
// "Print", "Print to Falconet 4", "Print To Thermal Printer", "Page SetUp",
// "View As List" and "Export As CSV File"): the layout check, the print
// record selection window before a print of a layout fed from data, the
// thermal printer window filled with the label count and size, the page
// set-up dialog, the list run into the record list, and the export run
// followed by the list run.
#include <QString>

namespace app {

// Runs the command the caption names (letter case aside) and answers true;
// false for a caption these commands do not run.
bool runLayoutCommand(const QString &command);

} // namespace app
