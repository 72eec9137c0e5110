/*
 * Puts up three fixed-size dialogs that lead the user to a working label-printer queue: the
 * installer itself, a prompt that opens it, and a prompt that opens a download page. Each is
 * described as a table of control records, built first and wired to handlers afterwards. In the
 * installer a tab picks USB or network, and one button moves from there to the make and model page
 * and then installs. On that page the choices cascade: make fills models, model fills resolutions,
 * resolution settles whether the ribbon choice shows. The USB list is the shared
 * ThermalDriver::availablePrinters map, whose keys the popup rows carry, so map and rows must be
 * rebuilt together.
 */
#include "thermalinstall/installwindow.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QUrl>
#include <QPainter>
#include <QSignalBlocker>

#include "state/appstate.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "thermaldriver/thermaldriver.h"
#include "thermalinstall/queue.h"
#include "thermalinstall/securestuff.h"
#include "thermal/thermalprinter.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/GridDisplayListbox.h"
#include "uitable/kinds.h"
#include "ui/uiservice.h"

namespace printerinstall {

namespace {

// Model rows for the make "Other", put in by makePop_Change in place of a database lookup, in this
// order and with the first one preselected. The chosen text goes to makePPD as the model, so
// rewording a row changes what the driver file is made from.
const QStringList kGenericModels = {
    QStringLiteral("ZPL Printer"),          QStringLiteral("EPL Printer"),
    QStringLiteral("TSC Printer"),          QStringLiteral("TEC Printer"),
    QStringLiteral("Datamax Printer"),      QStringLiteral("Brady Printer"),
    QStringLiteral("Korvane Printer"),      QStringLiteral("Godex EZ Series Printer"),
    QStringLiteral("C.ITOH EZ Series Printer"), QStringLiteral("Intermec DP Printer"),
    QStringLiteral("Argox PPLZ Printer"),   QStringLiteral("Argox PPLA Printer"),
    QStringLiteral("Argox PPLB Printer"),   QStringLiteral("Citizen Printer"),
    QStringLiteral("Citizen Z Series Printer")};

// Decides whether the printer database is left out: for "Other" the models and resolutions come
// from fixed lists in the Change handlers.
bool isOther(const QString &make) { return make.compare(QLatin1String("Other"), Qt::CaseInsensitive) == 0; }
// Compares the whole type text, not its parts: "dt,tt" passes, while "TT,DT" or "DT, TT" with a
// blank counts as a single-method printer.
bool bothMethods(const QString &type) { return type.compare(QLatin1String("DT,TT"), Qt::CaseInsensitive) == 0; }

using tablewin::control;
using tablewin::ControlRecord;
using tablewin::LayoutTable;
using tablewin::rgb;

const QString kChange = QStringLiteral("Change");

// Pages are counted from 1 here, while the panel's value counts from 0: a label given page 3 shows
// when PagePanel1 has the value 2.
ControlRecord label(const char *name, int page, int x, int y, int w, int h, const char *text, int align)
{
    ControlRecord r = control(QStringLiteral("Label"), QString::fromLatin1(name))
                          .in(QStringLiteral("PagePanel1"), page)
                          .at(x, y, w, h)
                          .lock(tablewin::LockLeft | tablewin::LockTop)
                          .set(QStringLiteral("Text"), QString::fromUtf8(text))
                          .set(QStringLiteral("TextAlign"), align);
    // Splits the 40-high headings, which may wrap, from the 20-high captions beside the fields,
    // which stay on one line.
    if (h > 30)
        r.set(QStringLiteral("Multiline"), true);
    return r;
}

// With no rows the popup starts empty and is filled by code later, as for PrintersPop, modelPop
// and resPop. The change flag is for popups whose choice alters others or has a handler; the USB
// printer and connection type popups pass false, since their choice is read only when the main
// button is pressed.
ControlRecord popup(const char *name, int page, int x, int y, int w, const QStringList &rows, bool change)
{
    ControlRecord r = control(QStringLiteral("PopupMenu"), QString::fromLatin1(name))
                          .in(QStringLiteral("PagePanel1"), page)
                          .at(x, y, w, 20)
                          .lock(tablewin::LockLeft | tablewin::LockTop);
    // The rows travel as one text split at line feeds, so a row must not hold one itself. The
    // first row is preselected by the layout, before any handler is connected.
    if (!rows.isEmpty())
        r.set(QStringLiteral("InitialValue"), rows.join(QLatin1Char('\n'))).set(QStringLiteral("ListIndex"), 0);
    if (change)
        r.on({kChange});
    return r;
}

// A push button of the installation windows, 120 × 28 at (x, y).
ControlRecord pushButton(const char *name, int x, int y, int lock, const char *text, bool isDefault)
{
    // Returned by value, so a caller can chain further settings onto the record, as bottomButton
    // does.
    return control(QStringLiteral("ButtonBox"), QString::fromLatin1(name))
        .at(x, y, 120, 28)
        .lock(lock)
        .set(QStringLiteral("text"), QString::fromLatin1(text))
        .set(QStringLiteral("isDefault"), isDefault)
        .set(QStringLiteral("UseDefaultColors"), true)
        .set(QStringLiteral("UseDefaultFont"), true)
        .set(QStringLiteral("cornerWidth"), 5)
        .set(QStringLiteral("cornerHeight"), 5)
        .set(QStringLiteral("borderWidth"), 1)
        .set(QStringLiteral("textAlign"), 1)
        .set(QStringLiteral("textPlacement"), 1)
        .on({QStringLiteral("Action"), QStringLiteral("MouseDown")});
}

// The lower row of the install window. At y 355 a 28-high button ends at 383, leaving 20 of the
// 403 points below it; Next, at x 288, ends at 408, leaving 20 of 428 at the right and 12 between
// it and Cancel.
ControlRecord bottomButton(const char *name, int x, const char *text, bool isDefault)
{
    return pushButton(name, x, 355, tablewin::LockRight | tablewin::LockBottom, text, isDefault)
        .set(QStringLiteral("showsMouseOver"), true)
        .set(QStringLiteral("showsMouseDown"), true)
        .set(QStringLiteral("mIndex"), -1);
}

// Builds the description only; no widget exists until the constructor hands the table to build().
// The names are the keys the accessors further down look up, so a control must be renamed in both
// places.
LayoutTable installTable()
{
    const int L = tablewin::LockLeft, T = tablewin::LockTop, R = tablewin::LockRight;
    LayoutTable t;
    // TypeTab and the two bottom buttons name no page, so they stay in view on all three. The tab
    // strip ends at 7 + 40 = 47, where the panel begins, and its two 214-wide cells fill the 428
    // points. The row order of networkTypePop matters: installPrinter passes the row number, not
    // the text, to networkUri.
    t << control(QStringLiteral("PagePanel"), QStringLiteral("PagePanel1"))
             .at(0, 47, 428, 296)
             .lock(tablewin::LockAll)
             .set(QStringLiteral("PanelCount"), 3)
             .set(QStringLiteral("Value"), 0)
      // Page 1: a USB printer.
      << label("printerLbl", 1, 20, 105, 388, 40, "Choose your printer from the popup menu below.", 2).lock(L | T | R)
      << control(QStringLiteral("ButtonBox"), QStringLiteral("RefrBtn"))
             .in(QStringLiteral("PagePanel1"), 1)
             .at(343, 145, 65, 20)
             .lock(T | R)
             .set(QStringLiteral("text"), QStringLiteral("Refresh"))
             .on({QStringLiteral("Action")})
      << popup("PrintersPop", 1, 20, 145, 311, {}, false).lock(L | T | R)
      // Page 2: a network printer.
      << label("netLbl", 2, 20, 67, 388, 40, "Enter your printer details below.", 2).lock(L | T | R)
      << label("ipAddrLbl", 2, 20, 144, 116, 20, "IP Address:", 3)
      << control(QStringLiteral("TextField"), QStringLiteral("ipFld"))
             .in(QStringLiteral("PagePanel1"), 2)
             .at(148, 143, 260, 22)
             .lock(L | T)
      << label("connTypLbl", 2, 20, 112, 116, 20, "Connection Type:", 3)
      << popup("networkTypePop", 2, 148, 111, 260,
               {QStringLiteral("TCP-IP LPR/LPD"), QStringLiteral("Zebra Print Server"),
                QStringLiteral("IPP - Internet Printing Protocol")},
               false)
      // Page 3: make and model.
      << label("typeLbl", 3, 20, 67, 388, 40, "Choose your printer make and model below.", 2).lock(L | T | R)
      << label("makeLbl", 3, 20, 112, 116, 20, "Printer Make:", 3)
      << popup("makePop", 3, 148, 111, 260,
               {QStringLiteral("Zebra"), QStringLiteral("Korvane"), QStringLiteral("TSC"), QStringLiteral("TEC"),
                QStringLiteral("Datamax"), QStringLiteral("Brady"), QStringLiteral("Godex"), QStringLiteral("Citizen"),
                QStringLiteral("Argox"), QStringLiteral("Intermec"), QStringLiteral("Dymo"), QStringLiteral("Other")},
               true)
      << label("modelLbl", 3, 20, 145, 116, 20, "Printer Model:", 3)
      << popup("modelPop", 3, 148, 145, 260, {}, true)
      << label("ribbonLbl", 3, 20, 176, 116, 20, "Using Ribbon:", 3)
      << control(QStringLiteral("SegmentedControl"), QStringLiteral("ribbonSeg"))
             .in(QStringLiteral("PagePanel1"), 3)
             .at(148, 176, 104, 24)
             .lock(L | T)
             .disabled()
             .set(QStringLiteral("Items"), QStringLiteral("No\nYes"))
             .set(QStringLiteral("Selected"), 0)
      << label("resLbl", 3, 20, 251, 116, 20, "Resolution:", 3)
      << popup("resPop", 3, 148, 250, 260, {}, true).disabled()
      << control(QStringLiteral("TextField"), QStringLiteral("nameFld"))
             .in(QStringLiteral("PagePanel1"), 3)
             .at(148, 283, 260, 22)
             .lock(L | T)
      << label("nameLbl1", 3, 20, 283, 116, 20, "Name For Printer:", 3)
      << label("makeLbl1", 3, 20, 216, 116, 20, "Media Type:", 3)
      << popup("mediaPop", 3, 148, 215, 260, {QStringLiteral("Die Cut Labels"), QStringLiteral("Continuous")}, true)
      << bottomButton("installBtn", 288, "Next", true)
      << bottomButton("closeBtn", 156, "Cancel", false)
      << control(QStringLiteral("GridDisplayListbox"), QStringLiteral("TypeTab"))
             .at(0, 7, 428, 40)
             .lock(L | T | R)
             .set(QStringLiteral("CellWidth"), 214)
             .set(QStringLiteral("CellHeight"), 40)
             .set(QStringLiteral("BackgroundColour"), rgb(0xFEFFFE))
             .set(QStringLiteral("RequiresSelection"), true)
             .set(QStringLiteral("selectedCell"), 0)
             .on({QStringLiteral("Open"), QStringLiteral("CellPaint"), QStringLiteral("SelectionChanged")});
    return t;
}

} // namespace

// Chooses between the edition's own folder and the shared "support" folder beside it. With a
// bundle path "/opt/app/ed" that does not exist, the result is "/opt/app/support/printersDB". An
// unset bundle path gives an empty result.
QString printersDBFile()
{
    const QString bundle = AppState::bundleresources();
    if (bundle.isEmpty())
        return {};
    const QString own = QDir(bundle).filePath(QStringLiteral("printersDB"));
    // A folder that exists without the database still yields its own path, so the shared copy
    // serves only where the folder itself is absent.
    if (QFileInfo::exists(own) || QFileInfo(bundle).isDir())
        return own;
    // Lexically: the edition's folder need not exist.
    return QDir::cleanPath(bundle + QStringLiteral("/../support/printersDB"));
}

// The template lies one level above the bundle: "/opt/app/ed" gives "/opt/app/default.ppd". The
// path is worked out from the text and not checked on disk. An unset bundle is caught first, since
// the bare suffix would point at the root of the file system.
QString templatePPDFile()
{
    const QString bundle = AppState::bundleresources();
    return bundle.isEmpty() ? QString() : QDir::cleanPath(bundle + QStringLiteral("/../default.ppd"));
}

// Shared start of the three dialogs: frame, fixed size and white ground. It adds no controls; each
// derived constructor builds its own table after this has run.
InstallDialog::InstallDialog(QWidget *parent, const QString &name, const QSize &size, const QString &title)
    : QDialog(parent), TableWindow(name, size)
{
    setObjectName(name);
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    setFixedSize(size);
    // The palette is changed as a copy and set back, because palette() gives only a read-only
    // view.
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
}

installPrinterWindow::installPrinterWindow(QWidget *parent)
    : InstallDialog(parent, QStringLiteral("installPrinterWindow"), QSize(428, 403), QStringLiteral("Install Printer"))
{
    // Has to come before the connects, since the accessors find only controls that build() has
    // made.
    build(installTable());

    // Handlers only now, so the layout's own selections reach none.
    connect(RefrBtn(), &ButtonBox::Action, this, [this] { RefrBtn_Action(); });
    connect(makePop(), &kinds::PopupMenu::Change, this, [this] { makePop_Change(); });
    connect(modelPop(), &kinds::PopupMenu::Change, this, [this] { modelPop_Change(); });
    connect(resPop(), &kinds::PopupMenu::Change, this, [this] { resPop_Change(); });
    connect(mediaPop(), &kinds::PopupMenu::Change, this, [this] { mediaPop_Change(); });
    connect(installBtn(), &ButtonBox::Action, this, [this] { installBtn_Action(); });
    connect(closeBtn(), &ButtonBox::Action, this, [this] { closeBtn_Action(); });
    connect(TypeTab(), &GridDisplayListbox::CellPaint, this, [this](QPainter *g, int i) { TypeTab_CellPaint(g, i); });
    connect(TypeTab(), &GridDisplayListbox::SelectionChanged, this, [this](int i) { TypeTab_SelectionChanged(i); });
    // Called by hand, as no connect above serves the tab's Open event. It comes last so that the
    // paint and selection handlers are in place before the tab has any cells.
    TypeTab_Open();
}

// This and the accessors after it look a control up by its table name at each call, so the window
// keeps no pointers of its own. The template type must fit the kind named in installTable.
kinds::PagePanel *installPrinterWindow::PagePanel1() const { return single<kinds::PagePanel>(QStringLiteral("PagePanel1")); }
ButtonBox *installPrinterWindow::RefrBtn() const { return single<ButtonBox>(QStringLiteral("RefrBtn")); }
kinds::PopupMenu *installPrinterWindow::PrintersPop() const { return single<kinds::PopupMenu>(QStringLiteral("PrintersPop")); }
kinds::TextField *installPrinterWindow::ipFld() const { return single<kinds::TextField>(QStringLiteral("ipFld")); }
kinds::PopupMenu *installPrinterWindow::networkTypePop() const
{
    return single<kinds::PopupMenu>(QStringLiteral("networkTypePop"));
}
kinds::PopupMenu *installPrinterWindow::makePop() const { return single<kinds::PopupMenu>(QStringLiteral("makePop")); }
kinds::PopupMenu *installPrinterWindow::modelPop() const { return single<kinds::PopupMenu>(QStringLiteral("modelPop")); }
kinds::Label *installPrinterWindow::ribbonLbl() const { return single<kinds::Label>(QStringLiteral("ribbonLbl")); }
kinds::SegmentedControl *installPrinterWindow::ribbonSeg() const
{
    return single<kinds::SegmentedControl>(QStringLiteral("ribbonSeg"));
}
kinds::PopupMenu *installPrinterWindow::resPop() const { return single<kinds::PopupMenu>(QStringLiteral("resPop")); }
kinds::TextField *installPrinterWindow::nameFld() const { return single<kinds::TextField>(QStringLiteral("nameFld")); }
kinds::PopupMenu *installPrinterWindow::mediaPop() const { return single<kinds::PopupMenu>(QStringLiteral("mediaPop")); }
ButtonBox *installPrinterWindow::installBtn() const { return single<ButtonBox>(QStringLiteral("installBtn")); }
ButtonBox *installPrinterWindow::closeBtn() const { return single<ButtonBox>(QStringLiteral("closeBtn")); }
GridDisplayListbox *installPrinterWindow::TypeTab() const { return single<GridDisplayListbox>(QStringLiteral("TypeTab")); }

// Callers fill the popup under a QSignalBlocker and call this once the blocker has gone out of
// scope: the Change handler then runs once, with the full list to read. Inside the blocker the
// emit would reach nobody.
void installPrinterWindow::selectRow(kinds::PopupMenu *pop, int row)
{
    // A row chosen from code runs the Change handler as a choice does, also
    // when the row was already the selected one.
    if (pop->listIndex() == row)
        Q_EMIT pop->Change();
    else
        pop->setListIndex(row);
}

// Fills the USB list for the first time by way of the Refresh button, so opening and refreshing
// share one path. It is separate from the constructor, and showInstallPrinterWindow has to call
// it.
void installPrinterWindow::Event_Open() { RefrBtn()->push(); }

// Asks for the devices, then rebuilds the popup from the shared map.
void installPrinterWindow::RefrBtn_Action()
{
    // Asked before the rows are cleared: the tool run lets the windows repaint while it waits, and
    // the old rows stay in view until then. Afterwards the map is new, so the old row tags must
    // not be kept.
    const QString failed = listUsbPrinters();
    kinds::PopupMenu *pop = PrintersPop();
    pop->DeleteAllRows();
    if (ThermalDriver::availablePrinters.isEmpty()) {
        pop->AddRow(QStringLiteral("No Printers Found"));
        pop->setListIndex(0);
        // The disabled popup is also the mark installBtn_Action tests: its one row is a notice,
        // not a printer.
        pop->setEnabled(false);
        // A print system that could not be asked found nothing either, but
        // the user is told so rather than left looking for a cable.
        if (!failed.isEmpty())
            ui::msgbox(QStringLiteral("The USB printers could not be listed: ") + failed);
        return;
    }
    // Undoes the disabling left by an earlier search that found nothing.
    pop->setEnabled(true);
    // The map is sorted by key, so the rows come in the order of the lower-cased device URIs, not
    // of the names shown.
    for (auto it = ThermalDriver::availablePrinters.cbegin(); it != ThermalDriver::availablePrinters.cend(); ++it) {
        pop->AddRow(it->name);
        // The tag is the map key, by which installPrinter finds the device again. Two printers of
        // one model show the same name and differ only here.
        pop->setRowTag(pop->ListCount() - 1, it.key());
    }
    pop->setListIndex(0);
}

// Gives an empty text when the listing worked, even if it found no printer, and otherwise the
// reason. The map is replaced on each path, so a failure leaves it empty rather than holding
// devices from an earlier search.
QString listUsbPrinters()
{
    // The same request as GetAvailablePrinters makes, run here directly because the error text is
    // needed to tell a refusal from other failures.
    const ThermalDriver::ToolRun r = ThermalDriver::runTool(
        QStringLiteral("lpinfo"), {QStringLiteral("-l"), QStringLiteral("--include-schemes"), QStringLiteral("usb"),
                                   QStringLiteral("-v")});
    // Only a refusal goes on to the helper. A missing tool or one that ran out of time is reported
    // at once, since asking with more rights would not be the answer to it.
    if (r.ok || !refusedToUser(r.error)) {
        ThermalDriver::availablePrinters = r.ok ? ThermalDriver::parseLpinfo(r.out)
                                                : QMap<QString, ThermalDriver::AvailablePrinter>();
        return r.ok ? QString() : r.error;
    }
    // Only root and the print administrators may list devices: once through
    // the printer helper.
    const securestuff::Outcome o = securestuff::doSecureShell({QStringLiteral("listusb")});
    // The helper's output is read as lpinfo text by the same parser, so both ways give the same
    // keys.
    ThermalDriver::availablePrinters =
        o.ok ? ThermalDriver::parseLpinfo(o.output) : QMap<QString, ThermalDriver::AvailablePrinter>();
    return o.ok ? QString() : o.error;
}

// Two cells, USB and Network; their numbers 0 and 1 are also the values of the first two pages.
void installPrinterWindow::TypeTab_Open() { TypeTab()->setItemCount(2); }

void installPrinterWindow::TypeTab_CellPaint(QPainter *g, int index)
{
    // Taken for the size alone: the cells are alike, and the painting below uses coordinates
    // starting at 0 within the cell being drawn.
    const QRect cell = TypeTab()->cellRect(0, 0);
    const int w = cell.width(), h = cell.height();
    QColor pen(0, 0, 0);
    if (index == TypeTab()->selectedCell()) {
        g->fillRect(0, 0, w, h, QColor(145, 100, 202));
        pen = QColor(255, 255, 255);
    }
    const QString text = index == 0 ? QStringLiteral("USB") : index == 1 ? QStringLiteral("Network") : QString();
    const QFontMetrics fm(g->font());
    g->setPen(pen);
    // drawText wants the baseline, not the top of the text, hence the ascent. In a 40-high cell
    // with a font 16 high and an ascent of 12, the text box starts at 12 and the baseline lies at
    // 24.
    g->drawText((w - fm.horizontalAdvance(text)) / 2, (h - fm.height()) / 2 + fm.ascent(), text);
    // The top and bottom edges at 80 % transparency.
    g->setPen(QColor(0, 0, 0, 51));
    // Drawn after the fill, so the edges also show on the selected cell.
    g->drawLine(0, 0, w, 0);
    g->drawLine(0, h - 1, w, h - 1);
}

// Needs no translation, as cell number and page value agree for USB and Network; the make and
// model page has no cell and is reached by the button alone.
void installPrinterWindow::TypeTab_SelectionChanged(int index) { PagePanel1()->setValue(index); }

// Success is read from the wording of checkconnection's report. If that phrase changes there, it
// must change here too, or each network printer would be turned away as unreachable.
bool installPrinterWindow::CheckPrinterConnection()
{
    QString host, port;
    connectionTarget(ipFld()->text(), networkTypePop()->Text(), &host, &port);
    return checkconnection(host, port).contains(QLatin1String("Open TCP Port"));
}

// Moves to the make and model page from either kind of printer. loadPrinterModels appends, so the
// rows of an earlier visit are removed first, with signals blocked to keep modelPop_Change from
// running on an empty list.
void installPrinterWindow::showPage3()
{
    {
        const QSignalBlocker quiet(modelPop());
        modelPop()->DeleteAllRows();
    }
    // The empty text stands for the make now chosen in makePop.
    loadPrinterModels(QString());
    // The captions tell the user what the buttons do on this page; the handlers themselves go by
    // the page value, not by the caption.
    installBtn()->setText(QStringLiteral("Install"));
    closeBtn()->setText(QStringLiteral("Back"));
    PagePanel1()->setValue(2);
}

// One button with three duties, told apart by the page value: check the USB choice, check the
// network address, or install. A failed check leaves the page as it is.
void installPrinterWindow::installBtn_Action()
{
    const int page = PagePanel1()->value();
    if (page == 0) {
        if (!PrintersPop()->isEnabled()) {
            ui::msgbox(QStringLiteral("No Printer selected"));
            return;
        }
        showPage3();
    } else if (page == 1) {
        const QString address = ipFld()->text().trimmed();
        if (address.isEmpty()) {
            ui::msgbox(QStringLiteral("No IP Address entered"));
            return;
        }
        // Tried before page 3 opens, so a wrong address shows up while its field is still in view.
        // An address edited after going back is tried again on the way forward.
        if (!CheckPrinterConnection()) {
            ui::msgbox(QStringLiteral("Could not connect to printer at ") + address);
            return;
        }
        showPage3();
    } else {
        // The calibration and the closing only once the queue exists: a
        // failed step leaves page 3 as typed and the current port as it was.
        if (!installPrinter())
            return;
        // Continuous stock has no gaps between labels to measure, so it goes without calibration.
        if (mediaPop()->Text().compare(QLatin1String("Continuous"), Qt::CaseInsensitive) != 0)
            ThermalPrinter::calibrate();
        accept();
    }
}

// On page 3 this goes back to the page of the selected tab, cell 0 to USB and cell 1 to Network,
// and restores the first captions; on the other pages it closes the window as cancelled.
void installPrinterWindow::closeBtn_Action()
{
    if (PagePanel1()->value() == 2) {
        PagePanel1()->setValue(TypeTab()->selectedCell());
        closeBtn()->setText(QStringLiteral("Cancel"));
        installBtn()->setText(QStringLiteral("Next"));
        return;
    }
    reject();
}

// Return and the keypad's Enter act as the main button on whichever page is showing. They stop
// here, so QDialog does not act on them as well; other keys, such as Escape, go on to it.
void installPrinterWindow::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        installBtn()->push();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Appends the models of a make to modelPop and preselects the one that fits the USB printer.
// Clearing is left to the caller, which is what lets makePop_Change put two makes in one list. A
// failed lookup is shown and leaves popup and name field as they were.
void installPrinterWindow::loadPrinterModels(const QString &makeGiven)
{
    const QString make = makeGiven.isEmpty() ? makePop()->Text() : makeGiven;
    const Lookup l = modelList(printersDBFile(), make);
    if (!l.ok) {
        ui::msgbox(l.message());
        return;
    }
    // Both sides are compared in lower case without blanks, so "Falconet 5" becomes "falconet5"
    // and spacing in the reported name does not matter.
    const QString key = PrintersPop()->Text().toLower().remove(QLatin1Char(' '));
    int chosen = 0;
    kinds::PopupMenu *pop = modelPop();
    {
        const QSignalBlocker quiet(pop);
        for (const PrinterRow &r : l.rows) {
            pop->AddRow(r.model);
            // The model must occur within the printer's name, and the last fitting row wins: for
            // "falconet50" both "Falconet 5" and "Falconet 50" fit, and the later row is taken. An
            // empty model is passed over because each text contains it. Without a match row 0
            // stays chosen.
            const QString m = r.model.toLower().remove(QLatin1Char(' '));
            if (!m.isEmpty() && key.contains(m))
                chosen = pop->ListCount() - 1;
        }
    }
    // Outside the blocker, so modelPop_Change runs and fills the resolutions. An empty list has no
    // row to choose.
    if (pop->ListCount() > 0)
        selectRow(pop, chosen);
    // The USB printer's name is offered as the queue name, set afresh by each load that succeeds.
    nameFld()->setText(PrintersPop()->Text());
}

// First link of the chain: refills the models, and selecting one sets off modelPop_Change and
// through it resPop_Change.
void installPrinterWindow::makePop_Change()
{
    kinds::PopupMenu *pop = modelPop();
    {
        const QSignalBlocker quiet(pop);
        pop->DeleteAllRows();
    }
    if (isOther(makePop()->Text())) {
        {
            const QSignalBlocker quiet(pop);
            for (const QString &m : kGenericModels)
                pop->AddRow(m);
        }
        selectRow(pop, 0);
        return;
    }
    loadPrinterModels(QString());
    // A second load adds the "Falconet 5" rows behind those already listed, so both appear under
    // this make.
    if (makePop()->Text().compare(QLatin1String("Korvane"), Qt::CaseInsensitive) == 0)
        loadPrinterModels(QStringLiteral("Falconet 5"));
}

// Sets the ribbon choice and the resolutions to what the chosen model offers.
void installPrinterWindow::modelPop_Change()
{
    kinds::PopupMenu *res = resPop();
    // A generic model has no record to consult, so the user gets both ribbon answers and the three
    // fixed resolutions.
    if (isOther(makePop()->Text())) {
        ribbonSeg()->setEnabled(true);
        {
            const QSignalBlocker quiet(res);
            res->DeleteAllRows();
            for (const char *r : {"203", "300", "600"})
                res->AddRow(QString::fromLatin1(r));
        }
        res->setEnabled(true);
        selectRow(res, 0);
        return;
    }
    const Lookup l = modelLookup(printersDBFile(), modelPop()->Text());
    if (!l.ok) {
        ui::msgbox(l.message());
        return;
    }
    if (l.rows.isEmpty())
        return; // the model list comes from the same table; nothing to show
    const PrinterRow &row = l.rows.first();
    if (bothMethods(row.type)) {
        ribbonSeg()->setEnabled(true);
    } else {
        // Put back to "No" before it is disabled, because makePPD reads the segment even then; a
        // "Yes" left from an earlier model would go into the driver file.
        ribbonSeg()->setSelected(0);
        ribbonSeg()->setEnabled(false);
    }
    {
        const QSignalBlocker quiet(res);
        res->DeleteAllRows();
        // "203,300" gives two rows, "203" just one.
        for (const QString &r : row.resolution.split(QLatin1Char(',')))
            res->AddRow(r);
    }
    // With a single resolution there is nothing to choose; the disabled popup still holds the row
    // that makePPD reads.
    res->setEnabled(row.resolution.contains(QLatin1Char(',')));
    // Also when row 0 was selected before, this runs resPop_Change, which shows or hides the
    // ribbon choice for the new model.
    selectRow(res, 0);
}

// Last link of the chain. modelPop_Change enables or disables the ribbon choice; this one shows or
// hides it, going by make and model together.
void installPrinterWindow::resPop_Change()
{
    const Lookup l = makeModelLookup(printersDBFile(), makePop()->Text(), modelPop()->Text());
    if (!l.ok) {
        ui::msgbox(l.message());
        return;
    }
    // Each row sets the state anew, so with several rows the last one decides; with none the
    // controls stay as they were.
    for (const PrinterRow &row : l.rows) {
        if (bothMethods(row.type)) {
            ribbonLbl()->setVisible(true);
            ribbonSeg()->setVisible(true);
        } else {
            ribbonSeg()->setSelected(0);
            ribbonLbl()->setVisible(false);
            ribbonSeg()->setVisible(false);
        }
    }
}

// Gathers the choices of page 3 for the function that writes the driver file. That function needs
// its namespace in the call, because this method has the same name and would hide it.
PPDResult installPrinterWindow::makePPD()
{
    PPDChoices c;
    c.make = makePop()->Text();
    c.model = modelPop()->Text();
    c.resolution = resPop()->Text();
    // Segment 0 is "No" and 1 is "Yes"; with no segment selected this counts as no ribbon.
    c.ribbon = ribbonSeg()->selected() == 1;
    return printerinstall::makePPD(c, printersDBFile(), templatePPDFile(), AppState::supportLoc());
}

// The steps run from harmless to lasting: name, device, clash with an existing queue, driver file,
// and only then the queue. A false result therefore means that no new queue was set up, and
// installBtn_Action keeps the window open.
bool installPrinterWindow::installPrinter()
{
    const QString typed = nameFld()->text();
    // The cleaned text names the queue, while the typed one is kept for its description and for
    // the USB record.
    const QString queue = cleanQueueName(typed);
    if (const QString problem = queueNameProblem(queue); !problem.isEmpty()) {
        ui::msgbox(problem);
        return false;
    }
    QString url;
    ThermalDriver::AvailablePrinter *usb = nullptr;
    // The tab is asked, not the panel: on this page the panel's value is 2 and no longer tells USB
    // from network.
    if (TypeTab()->selectedCell() == 1) {
        url = networkUri(networkTypePop()->listIndex(), ipFld()->text());
    } else {
        // Found by tag, since names may repeat. A row without a tag gives an empty key, which ends
        // in the message below.
        const QString key = PrintersPop()->RowTag(PrintersPop()->listIndex()).toString();
        auto it = ThermalDriver::availablePrinters.find(key);
        if (it == ThermalDriver::availablePrinters.end()) {
            ui::msgbox(QStringLiteral("No Printer selected"));
            return false;
        }
        // Points at the record inside the shared map, so writing through it changes the map
        // itself. It holds only as long as the map is not rebuilt.
        usb = &*it;
        url = it->url;
    }
    // The form the queue will carry. The comparison with an existing queue's device uses it too,
    // as the raw address could differ in spelling from the one stored.
    const QString device = deviceUriFor(url);
    // lpadmin -p changes a queue that already has the name: another printer
    // of the computer would lose its device and driver to the label printer.
    // A label printer of this driver may be set up again under its own name;
    // one that prints to another device is another printer (the name field
    // starts with the USB printer's name, also for a network printer), so
    // the user says whether it is to be replaced.
    if (const ExistingQueue taken = existingQueue(queue); !taken.name.isEmpty()) {
        // A printer that does not use this driver is not offered for replacement; only another
        // name gets past this point.
        if (!taken.labelPrinter) {
            ui::msgbox(
                QStringLiteral("There is already a printer named \"%1\". Please give the label printer another name.")
                    .arg(taken.name));
            return false;
        }
        // The same name on the same device is a repeated set-up and goes through without a
        // question.
        if (taken.uri != device &&
            !ui::askYesNo(QStringLiteral("There is already a label printer named \"%1\", printing to %2. Do you "
                                         "want to replace it with this printer?")
                              .arg(taken.name, taken.uri),
                          QString(), this))
            return false;
    }
    const PPDResult ppd = makePPD();
    // An empty path is the sign that no driver file was made; stopping here leaves the queues
    // untouched.
    if (ppd.path.isEmpty())
        return false;
    // Null for a network printer, which has no record in the map.
    if (usb) {
        // The record the listing holds is the one installed.
        usb->name = typed;
        usb->internalname = queue;
    }
    const QueueResult made = addQueue(queue, device, queueDescription(typed), ppd.path);
    if (!made.ok) {
        ui::msgbox(QStringLiteral("The printer could not be installed: ") + made.error);
        return false;
    }
    // Set only once the queue exists, and before installBtn_Action starts the calibration. The
    // language is the one the driver file was made for, not the make shown in the popup.
    ThermalPrinter::gport = queue;
    ThermalPrinter::glang = ppd.language;
    return true;
}

// The window lives on the stack: exec() holds the caller until it is closed, and it is gone on
// return. The outcome is not passed on.
void showInstallPrinterWindow(QWidget *parent)
{
    installPrinterWindow w(parent);
    w.Event_Open();
    w.exec();
}

// ---- The label-printer prompt ---------------------------------------------------

namespace {

// The thermal printer picture, drawn into its 512-point square.
void paintPrinter(QPainter *g)
{
    // Leaves the painter shifted and with its last pen and brush, so a caller wanting to draw more
    // has to save and restore it.
    g->setRenderHint(QPainter::Antialiasing);
    // Matches the canvas in PrinterInstall, which lies at (-237, -36): the two cancel out, so a
    // shape given at x 40 appears 40 points from the left edge of that window.
    g->translate(237, 36);
    g->setPen(Qt::NoPen);
    g->setBrush(QColor(0x3A, 0x3F, 0x4B));
    g->drawRoundedRect(QRectF(40, 150, 190, 120), 16, 16);
    g->setBrush(QColor(0x58, 0x5F, 0x6E));
    g->drawRoundedRect(QRectF(40, 130, 190, 50), 14, 14);
    g->setBrush(Qt::white);
    g->setPen(QPen(QColor(0xC8, 0xCC, 0xD4), 2));
    g->drawRect(QRectF(80, 230, 110, 110));
    g->setPen(QPen(QColor(0x20, 0x23, 0x2C), 3));
    // Bars every 7 points from 92 to 176, thirteen in all, which keeps them within the paper from
    // 80 to 190.
    for (int x = 92; x < 178; x += 7)
        g->drawLine(x, 250, x, 290);
    // The pen is switched off again, or the status lamp would get the dark outline of the bars.
    g->setPen(Qt::NoPen);
    g->setBrush(QColor(0x4C, 0xC2, 0x5F));
    g->drawEllipse(QPointF(205, 200), 6, 6);
}

} // namespace

// The canvas starts outside the window and ends at -237 + 512 = 275, 12 points before the texts at
// 287. The two buttons are likewise 12 apart, 316 + 120 = 436 against 448.
PrinterInstall::PrinterInstall(QWidget *parent) : InstallDialog(parent, QStringLiteral("PrinterInstall"), QSize(600, 400))
{
    const int LT = tablewin::LockLeft | tablewin::LockTop;
    auto button = [&](const char *name, int x, const char *text, bool isDefault) {
        return pushButton(name, x, 246, LT, text, isDefault);
    };
    LayoutTable t;
    t << control(QStringLiteral("Canvas"), QStringLiteral("Canvas1")).at(-237, -36, 512, 500).lock(LT).on({QStringLiteral("Paint")})
      << control(QStringLiteral("Label"), QStringLiteral("Label1"))
             .at(287, 89, 293, 42)
             .lock(LT)
             .set(QStringLiteral("Text"), QStringLiteral("No Thermal Printers Found"))
             .set(QStringLiteral("TextSize"), 24)
             .set(QStringLiteral("TextColor"), rgb(0x20232C))
      << control(QStringLiteral("Label"), QStringLiteral("Label2"))
             .at(287, 143, 293, 91)
             .lock(LT)
             .set(QStringLiteral("Text"),
                  QStringLiteral("No thermal printers using the Korvane Thermal Print System were found.\r\rWould "
                                 "you like to install one now?"))
             .set(QStringLiteral("Multiline"), true)
             .set(QStringLiteral("TextSize"), 16)
             .set(QStringLiteral("TextColor"), rgb(0x20232C))
      << button("installBtn", 448, "Install", true) << button("closeBtn", 316, "Not Now", false);
    build(t);
    // The picture is drawn on each Paint with the painter handed in, so nothing needs to be kept
    // between calls.
    if (auto *canvas = single<Canvas>(QStringLiteral("Canvas1")))
        connect(canvas, &Canvas::Paint, this, [](QPainter *g) { paintPrinter(g); });
    connect(installBtn(), &ButtonBox::Action, this, [this] { installBtn_Action(); });
    connect(closeBtn(), &ButtonBox::Action, this, [this] { closeBtn_Action(); });
}

ButtonBox *PrinterInstall::installBtn() const { return single<ButtonBox>(QStringLiteral("installBtn")); }
ButtonBox *PrinterInstall::closeBtn() const { return single<ButtonBox>(QStringLiteral("closeBtn")); }

// Hidden first, so the prompt does not stand behind the install window, which for the same reason
// gets the prompt's parent as its own. The prompt then ends as accepted, whether or not a printer
// was installed.
void PrinterInstall::installBtn_Action()
{
    hide();
    showInstallPrinterWindow(parentWidget());
    accept();
}

void showPrinterInstall(QWidget *parent)
{
    PrinterInstall p(parent);
    p.exec();
}

// ---- The driver prompt ------------------------------------------------------------

QString driverDownloadAddress()
{
    // A preference that is not set gives an empty text, which installBtn_Action takes as nothing
    // to open. Blanks at the ends are cut off because the strict URL check there would not accept
    // them.
    const QString key = QStringLiteral("driverdownloadurl");
    return init::prefsdictionary.HasKey(key) ? init::prefsdictionary.Text(key).trimmed() : QString();
}

driverDl::driverDl(QWidget *parent) : InstallDialog(parent, QStringLiteral("driverDl"), QSize(635, 266))
{
    const int LT = tablewin::LockLeft | tablewin::LockTop;
    // Leaves the lock to each use, since Label3 is tied to the bottom edge and the other two to
    // the top.
    auto text = [](const char *name, int y, int h, const QString &t, int size, unsigned colour) {
        return control(QStringLiteral("Label"), QString::fromLatin1(name))
            .at(217, y, 383, h)
            .set(QStringLiteral("Text"), t)
            .set(QStringLiteral("TextAlign"), 2)
            .set(QStringLiteral("TextFont"), QStringLiteral("Helvetica Neue"))
            .set(QStringLiteral("TextSize"), size)
            .set(QStringLiteral("TextColor"), rgb(colour));
    };
    LayoutTable t;
    t << text("Label2", 52, 81,
              QStringLiteral("This software comes with a free Korvane Thermal Printer Driver for Mac. \r\rClick the "
                             "button below to download one for your printer."),
              14, 0x626262)
               .lock(LT)
               .set(QStringLiteral("Multiline"), true)
      << text("Label1", 8, 32, QStringLiteral("Install Korvane Thermal Printer Driver"), 18, 0x000000).lock(LT)
      << text("Label3", 202, 29, QStringLiteral("The download page opens in your web browser."), 14, 0x626262)
             .lock(tablewin::LockLeft | tablewin::LockRight | tablewin::LockBottom)
             .set(QStringLiteral("Multiline"), true)
      << control(QStringLiteral("ButtonBox"), QStringLiteral("installBtn"))
             .at(253, 145, 314, 37)
             .lock(LT)
             .set(QStringLiteral("text"), QStringLiteral("Download Now"))
             .set(QStringLiteral("UseDefaultColors"), false)
             .set(QStringLiteral("UseDefaultFont"), false)
             .set(QStringLiteral("textFont"), QStringLiteral("Helvetica"))
             .set(QStringLiteral("textSize"), 18)
             .set(QStringLiteral("textAlign"), 1)
             .set(QStringLiteral("textPlacement"), 1)
             .set(QStringLiteral("textInset"), false)
             .set(QStringLiteral("textColour"), rgb(0xF6FBFF))
             .set(QStringLiteral("textRolloverColour"), rgb(0xF6FBFF))
             .set(QStringLiteral("textDownColor"), rgb(0xF2F6F9))
             .set(QStringLiteral("hasBackColour"), true)
             .set(QStringLiteral("hasGradient"), false)
             .set(QStringLiteral("fillColour"), rgb(0xFF9028))
             .set(QStringLiteral("highlightColour"), rgb(0xFF9028))
             .set(QStringLiteral("mouseDownColour"), rgb(0xC36F1E))
             .set(QStringLiteral("endColour"), rgb(0x224C80))
             .set(QStringLiteral("overEndColour"), rgb(0x2F68B3))
             .set(QStringLiteral("downEndColour"), rgb(0x64A9E8))
             .set(QStringLiteral("borderColour"), rgb(0x9A5718))
             .set(QStringLiteral("borderWidth"), 1)
             .set(QStringLiteral("cornerWidth"), 5)
             .set(QStringLiteral("cornerHeight"), 5)
             .on({QStringLiteral("Action")})
      << control(QStringLiteral("Canvas"), QStringLiteral("iconCanv")).at(-37, 13, 223, 223).lock(LT).on({QStringLiteral("Paint")});
    build(t);
    if (auto *canvas = single<Canvas>(QStringLiteral("iconCanv")))
        connect(canvas, &Canvas::Paint, this, [](QPainter *g) {
            // The prompt's printer, scaled from its 512-point square.
            g->scale(223.0 / 512.0, 223.0 / 512.0);
            // Because the scaling comes first, it also covers the shift inside paintPrinter: 237
            // points become about 103, and the picture keeps its place within the smaller canvas.
            paintPrinter(g);
        });
    connect(installBtn(), &ButtonBox::Action, this, [this] { installBtn_Action(); });
}

ButtonBox *driverDl::installBtn() const { return single<ButtonBox>(QStringLiteral("installBtn")); }

// Returns the address handed to the browser, or an empty text when none was. The dialog closes in
// either case.
QString driverDl::installBtn_Action()
{
    QString opened;
    if (init::tagora == 1) {
        const QString address = driverDownloadAddress();
        // Parsed strictly, so a malformed address is dropped instead of being repaired by
        // guesswork. Only web schemes go further; QUrl keeps the scheme in lower case, so "HTTPS"
        // passes as well.
        const QUrl url(address, QUrl::StrictMode);
        if (!address.isEmpty() && url.isValid() &&
            (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))) {
            // The result of the call is not looked at: the returned address means that the page
            // was asked for, not that it opened.
            QDesktopServices::openUrl(url);
            opened = address;
        }
    }
    accept();
    return opened;
}

} // namespace printerinstall
