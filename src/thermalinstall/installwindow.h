#pragma once
// The printer installation window installPrinterWindow ("Install Printer"):
// page 1 a USB printer CUPS can reach, page 2 a network printer's connection
// type and address (checked with a TCP connection), page 3 make, model,
// ribbon, media, resolution and the queue's name. "Install" writes the PPD,
// makes the queue with lpadmin and only then makes it the current thermal
// printer port and sends the calibration. Built from its table by the one
// builder; messages go through the UI service.
//
// PrinterInstall is the prompt that offers the installation when no queue of
// the maker's driver exists.
#include <QDialog>

#include "thermalinstall/ppd.h"
#include "uitable/tablewindow.h"

class ButtonBox;
class GridDisplayListbox;
class QPainter;
namespace kinds {
class Label;
class PagePanel;
class PopupMenu;
class SegmentedControl;
class TextField;
} // namespace kinds

namespace printerinstall {

// Where the installation finds its files (the PPDs go into the support
// folder, AppState::supportLoc()): the printer-model database in the
// edition's default-files folder, the bundled copy
// (AppState::bundleresources()); the editions without a folder of their own
// in the resources share the one of "support". Empty without a bundled copy.
QString printersDBFile();
// The template "default.ppd" in the program's resources, beside the
// edition's default-files folder. Empty without a bundled copy.
QString templatePPDFile();

// The frame the installation's windows share: a fixed-size white dialog
// with a title bar, close and minimise buttons, named name, its tables
// built into itself.
class InstallDialog : public QDialog, public tablewin::TableWindow {
public:
    InstallDialog(QWidget *parent, const QString &name, const QSize &size, const QString &title = QString());
    QWidget *content() const override { return const_cast<InstallDialog *>(this); }
    QObject *windowObject() override { return this; }
};

class installPrinterWindow : public InstallDialog {
    Q_OBJECT
public:
    explicit installPrinterWindow(QWidget *parent = nullptr);

    // ---- Controls ----
    kinds::PagePanel *PagePanel1() const;
    ButtonBox *RefrBtn() const;
    kinds::PopupMenu *PrintersPop() const;
    kinds::TextField *ipFld() const;
    kinds::PopupMenu *networkTypePop() const;
    kinds::PopupMenu *makePop() const;
    kinds::PopupMenu *modelPop() const;
    kinds::Label *ribbonLbl() const;
    kinds::SegmentedControl *ribbonSeg() const;
    kinds::PopupMenu *resPop() const;
    kinds::TextField *nameFld() const;
    kinds::PopupMenu *mediaPop() const;
    ButtonBox *installBtn() const;
    ButtonBox *closeBtn() const;
    GridDisplayListbox *TypeTab() const;

    // ---- Handlers ----
    void RefrBtn_Action();
    void makePop_Change();
    void modelPop_Change();
    void resPop_Change();
    void mediaPop_Change() {}
    void installBtn_Action();
    void closeBtn_Action();
    void TypeTab_Open();
    void TypeTab_CellPaint(QPainter *g, int index);
    void TypeTab_SelectionChanged(int index);
    void Event_Open();

    // ---- Methods ----
    bool CheckPrinterConnection();
    void loadPrinterModels(const QString &make);
    // Makes the PPD and the queue; true once the queue exists (gport and
    // glang then name it). Every failure has been shown.
    bool installPrinter();
    PPDResult makePPD();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void showPage3();
    // Selects a row from code; the pop-up's Change runs as for a choice.
    static void selectRow(kinds::PopupMenu *pop, int row);
};

// Fills ThermalDriver::availablePrinters from lpinfo's USB devices; when
// CUPS refuses the user (refusedToUser), once through the printer helper's "listusb".
// Returns why the devices could not be listed (the map is then empty), or
// nothing when the listing ran.
QString listUsbPrinters();

// Shows the installation window modally and scans the USB printers first.
void showInstallPrinterWindow(QWidget *parent);

class PrinterInstall : public InstallDialog {
    Q_OBJECT
public:
    explicit PrinterInstall(QWidget *parent = nullptr);
    ButtonBox *installBtn() const;
    ButtonBox *closeBtn() const;
    void installBtn_Action();
    void closeBtn_Action() { reject(); }
};

// Shows the label-printer prompt modally.
void showPrinterInstall(QWidget *parent);

// The driver prompt: offers the maker's thermal printer driver. Its
// download page is the preference "driverdownloadurl", empty unless set;
// nothing in the program shows the prompt yet.
class driverDl : public InstallDialog {
    Q_OBJECT
public:
    explicit driverDl(QWidget *parent = nullptr);
    ButtonBox *installBtn() const;
    // Download Now: in the label edition the download page opens (when one
    // is set); the prompt closes in every edition. Returns the address opened.
    QString installBtn_Action();
};
// The download page's address: the preference "driverdownloadurl".
QString driverDownloadAddress();

} // namespace printerinstall
