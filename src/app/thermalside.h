#pragma once
// The thermal printer window's ties to the program: the main window's side
// of it (thermalwin::MainSide) and the print hot keys. The layout commands'
// "Print To Thermal Printer" is app/layoutcommands.*.
class QString;
class QWidget;

namespace app {

// Installs the window as the live thermal settings and the main window's
// side; run by linkParts.
void linkThermalWindow();

// The label-printer installation: its files (the printer-model database of
// the edition's default-files folder, the template "default.ppd" of the
// program's resources, the support folder), the main window's and the
// thermal printer window's prompt, and File → "Add Label Printer".
void linkPrinterInstall();

// The print hot keys F5 and F6 (index 0 and 1, the same action): on the
// label editor page, the shown record's "ItemLabel" layout of its group is
// loaded and drawn on the editor canvas, the record's id put into the first
// print-time cell, and the thermal printer window opened with the label's
// width and length, to print from there.
void printHotKey(int index);

// Opens the thermal printer window within a window for the layout just
// loaded, with the label's width and length, to print the record id: the id
// goes into the first print-time cell's value, where the print reads it.
void showThermalWindowFor(QWidget &within, const QString &id);

} // namespace app
