// The window's commands: Print and Close, "Print Labels" of the barcode
// page, the test label, the raw command, factory reset and calibration, and
// the hidden save and layer buttons.
#include "thermalwin/thermalwin.h"
#include "state/yield.h"

#include "state/dictionary.h"
#include "state/enginestate.h"
#include "state/runstate.h"
#include "thermal/thermalprinter.h"
#include "thermalwin/thermallinks.h"
#include "uicommon/ButtonBox.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"
#include "layout/render.h"
#include "layout/loader.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QScopedValueRollback>
#include <optional>
#include <stdexcept>
#include <utility>

namespace thermalwin {

namespace {

// One spool job at a time: a command asked for while one is open returns.
bool g_jobOpen = false;

bool sameText(const QString &a, const char *b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// Lets the printer take the previous command without taking user input.
void pause(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        yielding::pump(10);
}

// A field of the print log line: quoted when it holds a comma, a quote or a
// line end, its quotes doubled, so each field stays one field.
QString logField(const QString &f)
{
    if (!f.contains(QLatin1Char(',')) && !f.contains(QLatin1Char('"')) && !f.contains(QLatin1Char('\r')) &&
        !f.contains(QLatin1Char('\n')))
        return f;
    QString q = f;
    q.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

} // namespace

void ThermalWin::appendPrintLog()
{
    if (init::prefolder.isEmpty() || !QDir().mkpath(init::prefolder))
        return;
    QFile f(QDir(init::prefolder).filePath(QStringLiteral("printlog.txt")));
    // No log, the print goes on; but the user who asked for the log is told
    // (once while the window is open) that these prints are not in it.
    const auto refused = [this, &f] {
        if (!std::exchange(m_printLogFailureSaid, true))
            ui::msgbox(QStringLiteral("The print log \"%1\" could not be written (%2); the labels print without it.")
                           .arg(QDir::toNativeSeparators(f.fileName()), f.errorString()));
    };
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        refused();
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    QStringList fields = {QLocale::system().toString(now.date(), QLocale::ShortFormat),
                          QLocale::system().toString(now.time(), QLocale::ShortFormat)};
    for (const QString &t : m_side.visibleLabstarts())
        fields << logField(t);
    const QByteArray line = (fields.join(QLatin1Char(',')) + QLatin1Char('\n')).toUtf8();
    if (f.write(line) != line.size() || !f.flush())
        refused();
}

void ThermalWin::PushButton10_Action()
{
    using namespace ThermalPrinter;
    if (whole(val(labelnum(1)->text())) == 0 && val(labelnum(1)->text()) == 0) {
        ui::msgbox(QStringLiteral("You need to enter the number of labels to print"));
        return;
    }
    // Copies of each label: a box without a number is refused here, as the
    // count is, rather than sent as one copy the user did not ask for.
    if (duplicates() == 0) {
        ui::msgbox(QStringLiteral("You need to enter the number of duplicates to print"));
        return;
    }
    // The darkness, the cutter and the speed go to the printer as numbers: a
    // box that holds none would send a label set as the user did not choose.
    if (setting("density").isEmpty()) {
        ui::msgbox(QStringLiteral("The darkness must be a number: choose one from its list or type it, then print "
                                  "again."));
        return;
    }
    // The window's list runs to 20 for every make, but EPL2 and TSPL
    // printers take no more than 15: a higher one is refused here, before
    // the printer drops the line and prints at a darkness of its own.
    bool darknessRead = false;
    const int darkness = setting("density").toInt(&darknessRead);
    if (const Family language = familyOf(bitmapChain, setting("make"));
        mostDarkness(language) >= 0 && (!darknessRead || darkness > mostDarkness(language))) {
        ui::msgbox(QStringLiteral("%1 printers take a darkness from 0 to %2: choose one of those, then print again.")
                       .arg(familyName(language))
                       .arg(mostDarkness(language)));
        return;
    }
    if (setting("cutter").isEmpty()) {
        ui::msgbox(QStringLiteral("The cutter setting must be a number of labels (0 for no cut): choose one from its "
                                  "list or type it, then print again."));
        return;
    }
    if (setting("prspeed").isEmpty()) {
        ui::msgbox(QStringLiteral("The print speed must be a number or \"Ignore\": choose one from its list or type "
                                  "it, then print again."));
        return;
    }
    if (illegal == 1) {
        ui::msgbox(QStringLiteral("You cannot print to this printer with this software"));
        return;
    }
    // No printer chosen yet, or the one chosen before is no longer
    // installed: the labels would be made and then refused by the print
    // system as a printer that does not exist, and the window closed. The
    // window stays open so that one can be chosen.
    if (!queueChosen(gport)) {
        ui::msgbox(noQueueChosen());
        return;
    }
    if (g_jobOpen)
        return;
    // The print-time answers can change while this window is up (the label
    // editor's list), and a record's own label comes here unasked: a date
    // field answered with no date is said here, before the print log takes
    // a line, rather than printed as 1 January 1904 on every label.
    if (m_layout && parselabels::refusesdateanswer(*m_layout))
        return;
    const QString logKey = QStringLiteral("savelabelprints");
    if (init::prefsdictionary.HasKey(logKey) && init::prefsdictionary.Bool(logKey))
        appendPrintLog();
    savethermsettings();
    // Nothing handed to print (no opener said which layout): nothing to
    // run, the window stays as it is.
    if (!m_layout)
        return;
    // A front's own layout prints in its document; the editor's stays as
    // it is, and its canvas holds its picture while the front's prints.
    parselabels::OpenLayout &layout = *m_layout;
    std::optional<parselabels::LayoutScope> own;
    if (!m_editors)
        own.emplace(layout);
    layout.doc.lmarg = lengths::Dots(val(field(QStringLiteral("leftoff"))->text()));
    layout.doc.tmarg = lengths::Dots(val(field(QStringLiteral("topoff"))->text()));
    takeQueueGone();
    {
        QScopedValueRollback<bool> busy(g_jobOpen, true);
        // A run from this window: the bitmap output takes the window's own
        // scale and copy count.
        parselabels::RunScope run(layout.run);
        run.state().gthermal = 2;
        printRun().thermalprintlabel(layout, run.state(), 0, m_rows);
    }
    // The queue was deleted while the window was up (its hand-off said
    // which): the window stays open with the queues the print system has
    // now, none of them taken for chosen, so that another can be picked.
    if (takeQueueGone()) {
        port_Open();
        {
            const QSignalBlocker quiet(combo(QStringLiteral("port")));
            combo(QStringLiteral("port"))->setCurrentIndex(-1);
        }
        gport = QStringLiteral("No Printer Selected");
        StaticText35()->setText(gport);
        return;
    }
    // The editor's canvas kept its picture while the job ran: it draws the
    // layout again with the serial numbers the print moved on.
    if (m_editors)
        if (parselabels::CanvasRedraw *canvas = parselabels::canvasRedraw())
            canvas->redraw();
    savethermsettings();
    // The record picker's batch waits for the label editor's print: a
    // front's own layout (the shown record's label) did not print it, and
    // emptied here it was gone before the editor's print.
    if (m_editors)
        m_side.batchPrinted();
    close();
}

void ThermalWin::PushButton11_Action()
{
    savethermsettings();
    close();
}

void ThermalWin::PushButton8_Action()
{
    using namespace ThermalPrinter;
    if (g_jobOpen || openport() != 1)
        return;
    QScopedValueRollback<bool> busy(g_jobOpen, true);
    const QString t = text(QStringLiteral("type"));
    const QStringList commands = {
        // The lengths as the label print reads them (a decimal comma is the
        // decimal point, never the command's next parameter).
        QStringLiteral("^Q") + setting("FeedLength") + QLatin1Char(',') + setting("Gap"),
        QStringLiteral("^W") + setting("width1"),
        QStringLiteral("^H") + setting("density"),
        QStringLiteral("^S") + setting("prspeed"),
        sameText(t, "Direct Thermal") ? QStringLiteral("^AD") : QStringLiteral("^AT"),
        QStringLiteral("^P") + field(QStringLiteral("EditField7"))->text(),
        QStringLiteral("^O0"), QStringLiteral("^D0"), QStringLiteral("^R0"), QStringLiteral("^L"),
        QStringLiteral("BQ,36,24,2,4,60,0,1,") + field(QStringLiteral("EditField5"))->text(),
        QStringLiteral("BQ,180,132,2,4,60,0,1,") + field(QStringLiteral("EditField6"))->text(),
        QStringLiteral("E"),
    };
    for (const QString &c : commands)
        writetocurrentport(c + QChar(13));
    closeport();
    sendfileprinter(spoolPath(), gport);
}

void ThermalWin::writeTestLabel()
{
    using namespace ThermalPrinter;
    const QString make = text(QStringLiteral("make"));
    const QString width = setting("width1");
    const QString cr = QString(QChar(13)), lf = QString(QChar(10));
    auto lines = [](const QStringList &ls, const QString &end) {
        for (const QString &l : ls)
            writetocurrentport(l + end);
    };
    if (sameText(make, "C.ITOH EZ Series") || sameText(make, "GODEX EZ Series") || sameText(make, "Korvane")) {
        lines({QStringLiteral("^W%1").arg(whole(std::floor(val(width)))), "^O0", "^D0", "^S2", "^H12", "^R12", "^L",
               "AC,10,50,1,1,10,0,CONNECTION WITH", "AC,10,100,1,1,10,0,PRINTER ESTABLISHED", "E"},
              cr);
    } else if (sameText(make, "DataMax")) {
        writetocurrentport(QString(QChar(2)) + "L" + cr + "H07" + cr + "D11" + cr +
                           "191100801000025CONNECTION ESTABLISHED" + cr + "E" + cr);
    } else if (sameText(make, "Eltron") || sameText(make, "Intermec C4") || sameText(make, "Zebra EPL") ||
               sameText(make, "Brady")) {
        writetocurrentport(QStringLiteral("xa") + lf);
        pause(100);
        const int w = whole(convertFromMeas(val(width), 2));
        lines({QStringLiteral("q%1").arg(w), "N", "A10,50,0,4,1,1,N,\"CONNECTION WITH\"",
               "A10,100,0,4,1,1,N,\"PRINTER ESTABLISHED\"", "B10,150,0,1,3,7,200,B,\"123456\"", "P1"},
              lf);
    } else if (sameText(make, "Zebra ZPL")) {
        writetocurrentport(QStringLiteral("~JC") + lf);
        pause(100);
        const int w = whole(convertFromMeas(val(width), 2));
        lines({"^XA^CFD", QStringLiteral("^PW%1").arg(w), "^FO10,50^FDCONNECTION WITH^FS",
               "^FO10,100^FDPRINTER ESTABLISHED^FS", "^XZ"},
              lf);
    }
}

void ThermalWin::testconnect_Action()
{
    using namespace ThermalPrinter;
    if (g_jobOpen)
        return;
    try {
        if (sameText(text(QStringLiteral("logit")), "Log ('Printlog')"))
            ui::msgbox(QStringLiteral("Korvane Thermal Spooler is set to print to log  ('Printlog')"));
        if (openport() != 1)
            return;
        QScopedValueRollback<bool> busy(g_jobOpen, true);
        writeTestLabel();
        closeport();
        sendfileprinter(spoolPath(), gport);
    } catch (const std::exception &) {
        closeport();
        ui::msgbox(QStringLiteral("Error in test connect action"));
    }
}

void ThermalWin::testconnect1_Action()
{
    using namespace ThermalPrinter;
    if (g_jobOpen)
        return;
    if (sameText(text(QStringLiteral("logit")), "Log ('Printlog')"))
        ui::msgbox(QStringLiteral("Korvane Thermal Spooler is set to print to log  ('Printlog')"));
    if (openport() != 1)
        return;
    QScopedValueRollback<bool> busy(g_jobOpen, true);
    writetocurrentport(labelnum(2)->text() + QChar(10));
    closeport();
    sendfileprinter(spoolPath(), gport);
}

void ThermalWin::factory_Action()
{
    if (g_jobOpen)
        return;
    QScopedValueRollback<bool> busy(g_jobOpen, true);
    ThermalPrinter::glang = text(QStringLiteral("make"));
    ThermalPrinter::printerdefaults();
}

void ThermalWin::calibrate_Action()
{
    if (g_jobOpen || sameText(text(QStringLiteral("sensing")), "Plain Paper"))
        return;
    QScopedValueRollback<bool> busy(g_jobOpen, true);
    ThermalPrinter::glang = text(QStringLiteral("make"));
    ThermalPrinter::calibrate();
}

void ThermalWin::PushButton9_Action()
{
    savethermsettings();
    setHeight(165);
}

void ThermalWin::PushButton2_Action()
{
    ButtonBox *b = button(QStringLiteral("PushButton2"));
    if (TabPanel1()->value() == init::mainscreen) {
        TabPanel1()->setValue(2);
        b->setCaption(QStringLiteral("Setup Layer"));
    } else {
        TabPanel1()->setValue(init::mainscreen);
        b->setCaption(QStringLiteral("Label Layer"));
    }
}

} // namespace thermalwin
