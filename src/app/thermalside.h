#pragma once
// The thermal printer window's ties to the program: its installation with
// the main window's side (mainwin::thermalSide) and the print hot keys. The layout commands'
// "Print To Thermal Printer" is app/layoutcommands.*.
class QString;
class QWidget;
namespace parselabels {
struct OpenLayout;
}

namespace app {

// Installs the window as the live thermal settings and the main window's
// side; run by linkParts.
void linkThermalWindow();

// The print hot keys F5 and F6 (index 0 and 1, the same action): on the
// label editor page or a record's details page, the shown record's
// "ItemLabel" layout of its group is opened in a layout of the keys' own
// (the one the editor edits stays as it was), the record's id put into its
// first print-time cell, and the thermal printer window opened with the
// label's width and length, to print that layout from there.
void printHotKey(int index);

// Opens the thermal printer window within a window to print the given
// layout, which its front has just loaded and keeps, with the label's width
// and length, for the record id: the id goes into the layout's first
// print-time cell's value, where the print reads it.
void showThermalWindowFor(parselabels::OpenLayout &layout, QWidget &within, const QString &id);

} // namespace app
