// The page-printer driver (see printrun.h): a QPrinter job on a CUPS queue
// or a PDF file, and the tools' jobs to PDF, PNG pages or a queue.
#include "print/printrun.h"

#include "app/state/dictionary.h"
#include "app/state/enginestate.h"
#include "layout/labelmodel.h"
#include "layout/layoutlinks.h"
#include "layout/loader.h"
#include "layout/parselabel.h"
#include "prefs/prefs.h"
#include "records/datastore.h"
#include "records/listrun.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>

namespace printrun {

namespace pl = parselabels;

namespace {

constexpr double kThermalScale = 203.0 / 72.0;

class PrinterJob final : public PageJob {
public:
    explicit PrinterJob(QPrinter &printer) : m_printer(printer) { m_ok = m_painter.begin(&printer); }
    bool ok() const { return m_ok; }
    bool finish() { return m_painter.end() && m_printer.printerState() != QPrinter::Error; }
    QPainter *painter() override { return &m_painter; }
    bool newPage() override { return m_printer.newPage(); }
    int fromPage() const override { return m_printer.fromPage(); }
    int toPage() const override { return m_printer.toPage(); }

private:
    QPrinter &m_printer;
    QPainter m_painter;
    bool m_ok = false;
};

// A4 pages as images: the PNG form of the tools' output.
class ImageJob final : public PageJob {
public:
    ImageJob(const QString &target, int dpi) : m_target(target), m_dpi(dpi) { start(); }
    QPainter *painter() override { return &m_painter; }
    bool newPage() override
    {
        if (!save())
            return false;
        start();
        return true;
    }
    int fromPage() const override { return 0; }
    int toPage() const override { return 0; }
    bool finish() { return save(); }
    QString error;

private:
    void start()
    {
        const int w = int(210 / 25.4 * m_dpi), h = int(297 / 25.4 * m_dpi);
        m_image = QImage(w, h, QImage::Format_RGB32);
        m_image.fill(Qt::white);
        m_image.setDotsPerMeterX(int(m_dpi / 0.0254));
        m_image.setDotsPerMeterY(int(m_dpi / 0.0254));
        m_painter.begin(&m_image);
        ++m_page;
    }
    bool save()
    {
        m_painter.end();
        QString path = m_target;
        if (m_page > 1)
            path.insert(path.size() - 4, QStringLiteral("-%1").arg(m_page));
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || !m_image.save(&f, "PNG") || !f.commit()) {
            error = QStringLiteral("The page image \"%1\" could not be written").arg(QFileInfo(path).fileName());
            return false;
        }
        return true;
    }
    QString m_target;
    int m_dpi;
    QImage m_image;
    QPainter m_painter;
    int m_page = 0;
};

// The runs of one job: once, or once per line of the quantity list, each
// line on a new page.
void runJob(PageJob &job)
{
    pl::lmarg = 0;
    pl::tmarg = 0;
    const QStringList lines = pl::globquant.split(QLatin1Char('\r'));
    QString query;
    if (lines.size() < 2) {
        run(job.painter(), query, 2, 0, 0, &job);
        return;
    }
    const auto layout = LabelManager::CurrentLabelLayout();
    for (int i = 0; i + 1 < lines.size(); ++i) {
        if (i > 0)
            job.newPage();
        const QString value = lines[i].section(QLatin1Char(','), 0, 0);
        const QString quantity = lines[i].section(QLatin1Char(','), 1, 1);
        pl::setFirstPrintTimeValue(layout && layout->invoice ? datastore::gdisp : value);
        if (quantity != QLatin1String("*"))
            pl::windowcontrols()->setControlText(QStringLiteral("repeatlabel"), -1,
                                                 quantity.isEmpty() ? QStringLiteral("1") : quantity);
        run(job.painter(), query, 2, 0, 0, &job);
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
    }
}

void setScale(double dpi) { pl::scaler = pl::gthermal == 2 ? kThermalScale : dpi / 72.0; }

} // namespace

QString printsettings;

void writeBackLayout()
{
    if (pl::hasupdated != 1 || pl::onscreen || pl::labellayoutname.isEmpty())
        return;
    if (pl::windowcontrols()->currentPage() == 3)
        return;
    QSaveFile file(pl::labellayoutname);
    const QByteArray bytes = pl::layoutFileBytes();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        ui::msgbox(QStringLiteral("The layout \"%1\" could not be saved with its next serial number: %2")
                       .arg(QFileInfo(pl::labellayoutname).fileName(), file.errorString()));
}

QString pageSetupText(const QPrinter &printer)
{
    const QPageLayout layout = printer.pageLayout();
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    return QStringLiteral("size=%1;orientation=%2;margins=%3,%4,%5,%6")
        .arg(layout.pageSize().key())
        .arg(layout.orientation() == QPageLayout::Landscape ? 1 : 0)
        .arg(m.left())
        .arg(m.top())
        .arg(m.right())
        .arg(m.bottom());
}

bool applyPageSetup(QPrinter &printer, const QString &text)
{
    QString size, orientation;
    QStringList margins;
    for (const QString &part : text.split(QLatin1Char(';'))) {
        const QString key = part.section(QLatin1Char('='), 0, 0), value = part.section(QLatin1Char('='), 1);
        if (key == QLatin1String("size"))
            size = value;
        else if (key == QLatin1String("orientation"))
            orientation = value;
        else if (key == QLatin1String("margins"))
            margins = value.split(QLatin1Char(','));
    }
    QPageSize page;
    for (int id = 0; id <= int(QPageSize::LastPageSize) && !page.isValid(); ++id)
        if (QPageSize::key(QPageSize::PageSizeId(id)) == size)
            page = QPageSize(QPageSize::PageSizeId(id));
    if (!page.isValid() || margins.size() != 4)
        return false;
    QMarginsF m;
    bool ok[4];
    m.setLeft(margins[0].toDouble(&ok[0]));
    m.setTop(margins[1].toDouble(&ok[1]));
    m.setRight(margins[2].toDouble(&ok[2]));
    m.setBottom(margins[3].toDouble(&ok[3]));
    if (!(ok[0] && ok[1] && ok[2] && ok[3]))
        return false;
    const QPageLayout layout(page, orientation == QLatin1String("1") ? QPageLayout::Landscape : QPageLayout::Portrait,
                             m, QPageLayout::Millimeter);
    return printer.setPageLayout(layout);
}

void doprintersetup()
{
    // A dialog that fails or is cancelled leaves the set-up in use.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    if (!printsettings.isEmpty())
        applyPageSetup(printer, printsettings);
    if (dialogs() && dialogs()->pageSetup(printer))
        printsettings = pageSetupText(printer);
}

void printerprintlabel()
{
    try {
        QPrinter printer(QPrinter::HighResolution);
        printer.setFullPage(true);
        printer.setPageSize(QPageSize(QPageSize::A4));
        // The label printer installed as a page printer prints at its own
        // 203 dots per inch.
        if (pl::gthermal == 1)
            printer.setResolution(203);
        // The job goes to the queue the preferences name; the system's own
        // default is left alone.
        const QString queue = init::prefsdictionary.Lookup(QStringLiteral("defaultprinter"), QString()).toString();
        if (!queue.isEmpty()) {
            printer.setPrinterName(queue);
            // An unknown name would quietly print on some other printer.
            if (printer.printerName() != queue)
                throw std::runtime_error(QStringLiteral("there is no print queue \"%1\"").arg(queue).toStdString());
        }
        // The page set-up chosen in the session (choosing the queue above
        // puts the queue's own defaults in place).
        if (!printsettings.isEmpty())
            applyPageSetup(printer, printsettings);
        const bool hide = init::prefsdictionary.Lookup(QStringLiteral("hideprintdialog"), false).toBool();
        const bool alt = QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
        bool open = true;
        if ((!hide || alt) && dialogs())
            open = dialogs()->printDialog(printer);
        if (open) {
            // The label serial start moves on once per job, when the job
            // opens: a cancelled dialog leaves it alone.
            advanceLabelSerial();
            init::saveprefs();
            PrinterJob job(printer);
            if (!job.ok())
                throw std::runtime_error(QStringLiteral("the printer \"%1\" cannot be opened")
                                             .arg(printer.printerName())
                                             .toStdString());
            setScale(printer.resolution());
            printheight = int(printer.paperRect(QPrinter::Point).height());
            runJob(job);
            if (!job.finish())
                throw std::runtime_error(QStringLiteral("the job did not reach the printer \"%1\"")
                                             .arg(printer.printerName())
                                             .toStdString());
            pl::scaler = kThermalScale;
        }
        writeBackLayout();
    } catch (const std::exception &e) {
        ui::msgbox(QStringLiteral("Error in print function P ") + QString::fromUtf8(e.what()));
    }
}

bool printCurrentLayout(const QString &target, const QString &queue, int dpi, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        pl::scaler = kThermalScale;
        return false;
    };
    if (target.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
        const int d = dpi > 0 ? dpi : 300;
        ImageJob job(target, d);
        setScale(d);
        printheight = int(297 / 25.4 * 72);
        runJob(job);
        if (!job.finish() || !job.error.isEmpty())
            return fail(job.error);
        pl::scaler = kThermalScale;
        writeBackLayout();
        return true;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageSize(QPageSize(QPageSize::A4));
    if (!queue.isEmpty()) {
        printer.setPrinterName(queue);
        if (!printer.isValid() || printer.printerName() != queue)
            return fail(QStringLiteral("There is no print queue \"%1\"").arg(queue));
    } else {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target);
    }
    if (dpi > 0)
        printer.setResolution(dpi);
    PrinterJob job(printer);
    if (!job.ok())
        return fail(QStringLiteral("The output \"%1\" cannot be opened").arg(queue.isEmpty() ? target : queue));
    setScale(printer.resolution());
    printheight = int(printer.paperRect(QPrinter::Point).height());
    runJob(job);
    if (!job.finish())
        return fail(QStringLiteral("The job did not reach \"%1\"").arg(queue.isEmpty() ? target : queue));
    pl::scaler = kThermalScale;
    writeBackLayout();
    return true;
}

} // namespace printrun
