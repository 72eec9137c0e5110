#pragma once
// What the thermal printer window needs from above it: the main window's
// side (the window it is shown within, its therwinopen, the on-screen entry
// fields of the print log), which whoever opens the window hands it
// (ThermalWin::open), and the thermal print run, which the start-up installs
// (app::linkParts; tests install their own). The label printer installation
// prompt lies below the window and is called directly.
#include <QString>
#include <QStringList>

class QWidget;
namespace parselabels {
class CommandOutput;
struct OpenLayout;
struct RunState;
}

namespace thermalwin {

class MainSide {
public:
    virtual ~MainSide() = default;
    // The window the thermal printer window is shown within (nullptr: none).
    virtual QWidget *mainWindow() = 0;
    virtual void setTherwinopen(int value) = 0;
    // The texts of the main window's labstart 2, 3, 4, 8, 9 and 10 that are
    // visible, in that order.
    virtual QStringList visibleLabstarts() = 0;
    // The window's print took the layout page's batch: the page's next
    // print starts without one.
    virtual void batchPrinted() = 0;
};
// The side of a window opened with no main window (a window a test opens
// alone): nothing to show within, nothing visible, nothing told.
MainSide &noMainWindow();

// The thermal print run: prints the layout it is given on the chosen
// thermal printer, reading the window's live settings (mode 0: one bitmap
// per label). Its run starts from the state given (the window's own run,
// with its thermal mode); rows are the records chosen for it before the
// window opened (none: every record).
class PrintRun {
public:
    virtual ~PrintRun() = default;
    virtual void thermalprintlabel(parselabels::OpenLayout &layout, parselabels::RunState &run, int mode,
                                   const QList<int> &rows = {}) = 0;
};

// The window's print run while none is installed (start-up installs the
// layout's own; tests that drive the window alone keep this one): each
// label of the count goes out as a blank label in the printer's own
// commands (header, print command with the duplicates), one job, and its
// blank label picture is what the preview shows while Alt is held.
class NotBuiltThermalPrintRun : public PrintRun {
public:
    using PrintRun::thermalprintlabel;
    void thermalprintlabel(parselabels::OpenLayout &layout, parselabels::RunState &run, int mode,
                           const QList<int> &rows = {}) override;
};

// The thermal print run of the layout given: a label picture sized from
// the window's resolution, width and length, the layout's labels drawn into
// it one at a time by the print run (each record or data row once, or the
// window's label range "From Label" to "Number of Labels To Print" for a
// layout without data, or a pass a line of a list of chosen records) and
// each sent through the bitmap output with the window's duplicates, one job
// to the chosen queue. Mode 1 writes the labels in the printer's own
// commands instead (label header, the walk's texts and barcodes, print
// command). The label serial number moves on once the run can start; a
// serial number that moved on in the layout is written back into its file
// (not after a list). The run's own faults show once as "Error in print
// function T ".
class LayoutThermalPrintRun : public PrintRun {
public:
    using PrintRun::thermalprintlabel;
    void thermalprintlabel(parselabels::OpenLayout &layout, parselabels::RunState &run, int mode,
                           const QList<int> &rows = {}) override;
};

// The chosen make's own command language, as a run in that mode hands it
// to the label walk (RunState::commandOutput): the labels' texts and
// barcodes become the printer's text and barcode commands.
parselabels::CommandOutput &printerCommands();

// nullptr restores the stand-in.
void setPrintRun(PrintRun *run);
PrintRun &printRun();

} // namespace thermalwin
