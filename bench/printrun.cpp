// Development tool: prints a layout through the print run and the page
// printer driver without a window, as "Print All" would.
//
//   printrun --layout LAYOUT --output OUT.pdf|OUT.png [--data FILE.csv|FILE.xlsx [--sheet NAME]] [--dpi N]
//   printrun --layout LAYOUT --queue QUEUE [--data FILE.csv|FILE.xlsx [--sheet NAME]] [--dpi N]
//
// A workbook stands for the one chosen in the worksheet chooser: its first
// sheet, or the sheet named by --sheet, is loaded for an "Excel" layout.
//
// A PDF goes through a PdfFormat QPrinter, a queue through the CUPS queue of
// that name, PNG pages are drawn as images (the second page OUT-2.png ...).
// Messages the run would show go to standard error; the exit status is 1
// when any was shown or the job failed.
#include "app/state/enginestate.h"
#include "layout/excelimport.h"
#include "layout/loader.h"
#include "print/printrun.h"
#include "ui/uiservice.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

namespace {

class ConsoleUi final : public ui::UiService {
public:
    int messages = 0;
    void message(const QString &text, const QString &) override
    {
        ++messages;
        std::fprintf(stderr, "printrun: %s\n", qPrintable(text));
    }
    ui::Answer question(const QString &text, const QString &, bool, QWidget *) override
    {
        message(text, {});
        return ui::Answer::No;
    }
    bool prompt(const QString &text, const QString &, QString &, bool) override
    {
        message(text, {});
        return false;
    }
    void progressShow(const QString &) override {}
    void progressSetCaption(const QString &) override {}
    void progressClose() override {}
    bool progressVisible() const override { return false; }
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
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
    p.addOptions({layout, output, queue, data, sheet, dpi});
    p.process(app);
    if (!p.isSet(layout) || p.isSet(output) == p.isSet(queue)) {
        std::fprintf(stderr, "usage: printrun --layout LAYOUT (--output OUT.pdf|OUT.png | --queue QUEUE) "
                             "[--data FILE.csv|FILE.xlsx [--sheet NAME]] [--dpi N]\n");
        return 2;
    }
    ConsoleUi console;
    ui::install(&console);

    const QString path = QFileInfo(p.value(layout)).absoluteFilePath();
    if (p.isSet(data))
        parselabels::gdbstr = QFileInfo(p.value(data)).absoluteFilePath();
    parselabels::SetLabelLayoutName(nullptr, path);
    parselabels::loadtemplate(path, false);
    // The data file named on the command line stands for the one chosen in
    // the layout's data-file dialog.
    if (p.isSet(data))
        parselabels::gdbstr = QFileInfo(p.value(data)).absoluteFilePath();
    if (p.isSet(data) && parselabels::gdbstr.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) {
        excelimport::excelfile = parselabels::gdbstr;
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

    QString error;
    const bool ok = printrun::printCurrentLayout(p.isSet(queue) ? QString() : QFileInfo(p.value(output)).absoluteFilePath(),
                                                 p.value(queue), p.value(dpi).toInt(), &error);
    ui::install(nullptr);
    if (!ok) {
        std::fprintf(stderr, "printrun: %s\n", qPrintable(error));
        return 1;
    }
    std::fprintf(stderr, "printrun: %d page(s)\n", printrun::lastRunPages());
    return console.messages > 0 ? 1 : 0;
}
