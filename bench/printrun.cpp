// Development tool: prints a layout through the print run and the page
// printer driver without a window, as "Print All" would.
//
//   printrun --layout LAYOUT --output OUT.pdf|OUT.png [--data FILE.csv|FILE.xlsx [--sheet NAME]] [--dpi N]
//   printrun --layout LAYOUT --queue QUEUE [--data FILE.csv|FILE.xlsx [--sheet NAME]] [--dpi N]
//   printrun --layout LAYOUT --thermal QUEUE [--dpi N] [--make MAKE] [--native] [--data ...]
//
// --thermal runs the thermal print run on the thermal printer window, filled
// as the print hot keys fill it (the layout's label width and length), one
// label or a label a row, one duplicate, at --dpi (203, 300 or 600; default
// 203) for the printer make --make (default "Zebra ZPL"), in label pictures
// or, with --native, in the printer's own commands (default make "Zebra"). Its settings and spool
// file live in a temporary preferences folder.
//
// A workbook stands for the one chosen in the worksheet chooser: its first
// sheet, or the sheet named by --sheet, is loaded for an "Excel" layout.
//
// The program's support folder ($XDG_DATA_HOME/HalvexPro) and its database
// settings are used as the program uses them, so a layout on the built-in
// database prints its records.
//
// A PDF goes through a PdfFormat QPrinter, a queue through the CUPS queue of
// that name, PNG pages are drawn as images (the second page OUT-2.png ...).
// Messages the run would show go to standard error; the exit status is 1
// when any was shown or the job failed.
#include "state/enginestate.h"
#include "state/runstate.h"
#include "state/appstate.h"
#include "prefs/prefs.h"
#include "state/filetypes.h"
#include "layout/excelimport.h"
#include "layout/loader.h"
#include "layout/render.h"
#include "print/printrun.h"
#include "thermal/thermalprinter.h"
#include "thermalwin/thermallinks.h"
#include "thermalwin/thermalwin.h"
#include "consoleui.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"
#include "state/labelrun.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include "support/editorlayout.h"

namespace {

// The thermal print run from the thermal printer window; false when the
// window could not be set up.
bool printThermal(const QString &queue, const QString &dpi, const QString &make, bool native)
{
    QTemporaryDir prefs;
    if (!prefs.isValid())
        return false;
    init::prefolder = prefs.path();
    thermalwin::install(thermalwin::noMainWindow());
    static thermalwin::LayoutThermalPrintRun run;
    thermalwin::setPrintRun(&run);
    thermalwin::ThermalWin &w = thermalwin::ThermalWin::instance();
    ThermalPrinter::gport = queue;
    w.setText(QStringLiteral("make"), make);
    w.setText(QStringLiteral("resolution"), dpi);
    // The label's size from the layout's header line (labels across times
    // the label width, and the label height, in mm), as the hot keys give it
    // from the loaded layout.
    const QStringList header = testutil::editorDocument().headerLine().split(QLatin1Char('|'));
    auto mm = [&](int i) { return parselabels::cdblg(header.value(i).section(QLatin1Char('='), -1)); };
    w.setText(QStringLiteral("width1"), QString::number(qMax(1, int(mm(3))) * mm(5)));
    w.setText(QStringLiteral("FeedLength"), QString::number(mm(6)));
    w.setText(QStringLiteral("labelnum(0)"), QStringLiteral("1"));
    w.setText(QStringLiteral("labelnum(1)"), QStringLiteral("1"));
    w.setText(QStringLiteral("copies"), QStringLiteral("1"));
    {
        parselabels::RunScope run(testutil::editorLayout().run);
        run.state().gthermal = 2;
        thermalwin::printRun().thermalprintlabel(testutil::editorLayout(), run.state(), native ? 1 : 0);
    }
    w.close();
    init::prefolder.clear();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The open dialogs' file types, as the program's main() makes them (a
    // CSV layout with no file asks for one; the console answers cancelled).
    FileTypes::Initialize();
    QCommandLineParser p;
    p.addHelpOption();
    const QCommandLineOption layout(QStringLiteral("layout"), QStringLiteral("The layout file."), QStringLiteral("LAYOUT"));
    const QCommandLineOption output(QStringLiteral("output"), QStringLiteral("OUT.pdf or OUT.png."), QStringLiteral("OUT"));
    const QCommandLineOption queue(QStringLiteral("queue"), QStringLiteral("A print queue instead of --output."),
                                   QStringLiteral("QUEUE"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("The layout's CSV file or workbook."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption sheet(QStringLiteral("sheet"), QStringLiteral("The workbook's sheet (default: the first)."),
                                   QStringLiteral("NAME"));
    const QCommandLineOption dpi(QStringLiteral("dpi"), QStringLiteral("Output resolution."), QStringLiteral("N"));
    const QCommandLineOption thermal(QStringLiteral("thermal"), QStringLiteral("A thermal printer's raw queue."),
                                     QStringLiteral("QUEUE"));
    const QCommandLineOption make(QStringLiteral("make"), QStringLiteral("The thermal printer make (Zebra ZPL; Zebra with --native)."),
                                  QStringLiteral("MAKE"));
    const QCommandLineOption native(QStringLiteral("native"), QStringLiteral("The printer's own commands."));
    p.addOptions({layout, output, queue, data, sheet, dpi, thermal, make, native});
    p.process(app);
    if (!p.isSet(layout) || int(p.isSet(output)) + int(p.isSet(queue)) + int(p.isSet(thermal)) != 1) {
        std::fprintf(stderr, "usage: printrun --layout LAYOUT (--output OUT.pdf|OUT.png | --queue QUEUE | "
                             "--thermal QUEUE [--make MAKE] [--native]) "
                             "[--data FILE.csv|FILE.xlsx [--sheet NAME]] [--dpi N]\n");
        return 2;
    }
    bench::ConsoleUi console("printrun");
    ui::install(&console);

    // The support folder and its databases as the program finds them.
    const QString support =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("HalvexPro"));
    if (QFileInfo(support).isDir()) {
        AppState::setSupportLoc(support);
        init::getdbaseprefs();
    }

    const QString path = QFileInfo(p.value(layout)).absoluteFilePath();
    if (p.isSet(data))
        testutil::editorDocument().source.gdbstr = QFileInfo(p.value(data)).absoluteFilePath();
    parselabels::SetLabelLayoutName(testutil::editorDocument(), nullptr, path);
    parselabels::loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, path, false);
    // The data file named on the command line stands for the one chosen in
    // the layout's data-file dialog.
    if (p.isSet(data))
        testutil::editorDocument().source.gdbstr = QFileInfo(p.value(data)).absoluteFilePath();
    if (p.isSet(data) && testutil::editorDocument().source.gdbstr.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) {
        excelimport::excelfile() = testutil::editorDocument().source.gdbstr;
        QStringList names;
        QString problem = excelimport::readxlsx(names);
        int n = 1;
        if (problem.isEmpty() && p.isSet(sheet)) {
            n = int(names.indexOf(p.value(sheet))) + 1;
            if (n < 1)
                problem = QStringLiteral("no sheet \"%1\"").arg(p.value(sheet));
        }
        if (problem.isEmpty())
            problem = excelimport::selectworksheet(n);
        if (!problem.isEmpty()) {
            std::fprintf(stderr, "printrun: %s\n", qPrintable(problem));
            return 1;
        }
    }

    if (p.isSet(thermal)) {
        const bool ok = printThermal(p.value(thermal), p.isSet(dpi) ? p.value(dpi) : QStringLiteral("203"),
                                     p.isSet(make) ? p.value(make) : p.isSet(native) ? QStringLiteral("Zebra") : QStringLiteral("Zebra ZPL"), p.isSet(native));
        ui::install(nullptr);
        if (!ok) {
            std::fprintf(stderr, "printrun: no temporary preferences folder\n");
            return 1;
        }
        return console.messages > 0 ? 1 : 0;
    }

    QString error;
    const bool ok = printrun::printCurrentLayout(testutil::editorLayout(), p.isSet(queue) ? QString() : QFileInfo(p.value(output)).absoluteFilePath(),
                                                 p.value(queue), p.value(dpi).toInt(), &error);
    ui::install(nullptr);
    if (!ok) {
        std::fprintf(stderr, "printrun: %s\n", qPrintable(error));
        return 1;
    }
    std::fprintf(stderr, "printrun: %d page(s)\n", printrun::lastRunPages());
    return console.messages > 0 ? 1 : 0;
}
