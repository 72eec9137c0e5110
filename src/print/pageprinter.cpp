// The page-printer driver (see printrun.h): a QPrinter job on a CUPS queue
// or a PDF file, and the tools' jobs to PDF, PNG pages or a queue.
#include "print/printrun.h"
#include "state/yield.h"
#include "platform/plugins.h"
#include "platform/savefile.h"

#include "state/dictionary.h"
#include "state/enginestate.h"
#include "state/runstate.h"
#include "layout/labelmodel.h"
#include "layout/recordsource.h"
#include "layout/loader.h"
#include "layout/parselabel.h"
#include "prefs/prefs.h"
#include "records/listrun.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScopedValueRollback>
#include <QScopeGuard>

#include <cups/cups.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

namespace printrun {

namespace pl = parselabels;

namespace {

// The print system's calls that read a queue's answer to a job, from libcups
// loaded with the first job handed to a queue: a start prints nothing, and
// the library brings GnuTLS and Avahi with it. Qt's own print support has
// loaded the same library by then, so its last answer is the one read here.
struct Cups {
    decltype(&cupsGetNamedDest) namedDest = nullptr;
    decltype(&cupsFreeDests) freeDests = nullptr;
    decltype(&cupsLastError) lastError = nullptr;
    decltype(&cupsLastErrorString) lastErrorString = nullptr;
    decltype(&cupsGetOption) getOption = nullptr;
    // Why the calls are missing, when they are.
    QString error;
};

const Cups &cups()
{
    static const Cups c = [] {
        Cups found;
        auto get = [&found](auto &f, const char *name) {
            platform::librarySymbolInto(f, HX_LIBCUPS, name, found.error);
        };
        get(found.namedDest, "cupsGetNamedDest");
        get(found.freeDests, "cupsFreeDests");
        get(found.lastError, "cupsLastError");
        get(found.lastErrorString, "cupsLastErrorString");
        get(found.getOption, "cupsGetOption");
        return found;
    }();
    return c;
}

// What goes wrong with a page printer's job is told after the message's
// opening words as a sentence of its own: it starts with a capital and ends
// with a full stop, which the print system's own answer (quoted at its end)
// may already carry.
std::runtime_error jobFault(const QString &text)
{
    const bool ended = text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('!')) ||
                       text.endsWith(QLatin1Char('?'));
    return std::runtime_error((ended ? text : text + QLatin1Char('.')).toStdString());
}

} // namespace

QString printsettings;

namespace {

constexpr double kThermalScale = 203.0 / 72.0;

// Whether the file holds a whole PDF: the trailer at its end, and the
// cross-reference table where the trailer says it starts. A write that was
// lost anywhere (a full disk) moves or cuts what follows it.
bool wholePdf(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = f.size();
    if (size < 64 || !f.seek(size - 64))
        return false;
    static const QRegularExpression trailer(QStringLiteral("startxref\\s+(\\d+)\\s+%%EOF\\s*$"));
    const QRegularExpressionMatch m = trailer.match(QString::fromLatin1(f.read(64)));
    if (!m.hasMatch())
        return false;
    const qint64 xref = m.captured(1).toLongLong();
    return xref > 0 && xref < size && f.seek(xref) && f.read(4) == "xref";
}

// The job opens on the printer with the first page the run prints, and a
// page is ended only when the next one begins. Qt sends a page for a job
// opened and ended with nothing drawn, and the run finds out that it has
// nothing to place (its data file gone, its records unreadable, no record
// in the page range) only once it has started: a job opened up front would
// hand a blank page to the queue, or write an empty PDF, for a print that
// says nothing was printed.
class PrinterJob final : public PageJob {
public:
    explicit PrinterJob(QPrinter &printer) : m_printer(printer) {}
    void pageBegins(bool printed) override
    {
        ++m_laidOut;
        // One page of the range at a time: a run's next page, printed or
        // past the range, is left out.
        if (m_onePage > 0 && m_pagesBegun > m_pagesBefore) {
            m_full = true;
            return;
        }
        if (!printed)
            return;
        ++m_pagesBegun;
        if (!m_opened) {
            m_opened = true;
            m_ok = m_painter.begin(&m_printer);
        } else if (m_ok && std::exchange(m_breakAsked, false)) {
            m_printer.newPage();
        }
    }
    // The printer (a queue or a PDF file) would not open for the first page.
    bool failed() const override { return m_opened && !m_ok; }
    // Whether a page was begun: a job that placed nothing opens nothing.
    bool opened() const { return m_opened; }
    // Pages the runs laid out so far, printed or outside the range.
    int pagesLaidOut() const { return m_laidOut; }
    // Ends the job; false with the reason when it did not reach its target.
    // Qt hands a queue's job to the print system at the painter's end and
    // drops the answer: a queue that refuses it (not accepting jobs, deleted
    // meanwhile, the scheduler gone) would pass for a job printed. The print
    // system keeps its last answer for the thread, so it is read after the
    // hand-off, once the queue's own look-up just before has set it afresh
    // (an earlier call's failure would otherwise stand in for the job's).
    // A queue the look-up no longer finds is told in words of its own: the
    // print system's answer then names no queue ("No such file or
    // directory").
    bool finish(QString *why = nullptr)
    {
        // Nothing printed: nothing handed to the queue or written.
        if (!m_opened)
            return true;
        if (!m_ok)
            return false;
        const bool toQueue = m_printer.outputFormat() == QPrinter::NativeFormat && !m_printer.printerName().isEmpty();
        bool known = true;
        ipp_status_t lookup = IPP_STATUS_OK;
        QString lookupFault;
        // Loaded for a queue's job only: a PDF file needs no print system.
        static const Cups none;
        const Cups &c = toQueue ? cups() : none;
        if (toQueue && c.error.isEmpty()) {
            cups_dest_t *dest =
                c.namedDest(CUPS_HTTP_DEFAULT, m_printer.printerName().toLocal8Bit().constData(), nullptr);
            known = dest != nullptr;
            // A stopped queue takes the job and holds it: nothing prints
            // until the printer is started again (CUPS stops a queue whose
            // printer could not be reached, a label printer unplugged).
            const char *state = dest ? c.getOption("printer-state", dest->num_options, dest->options) : nullptr;
            m_queueStopped = state && qstrcmp(state, "5") == 0;
            c.freeDests(1, dest);
            lookup = c.lastError();
            lookupFault = QString::fromLocal8Bit(c.lastErrorString());
        }
        if (!m_painter.end() || m_printer.printerState() == QPrinter::Error)
            return false;
        if (!toQueue) {
            // Qt's PDF writer drops its file's write errors and ends the job
            // as done: a disk that fills up leaves a PDF cut short that
            // would pass for the print saved.
            const QString path = m_printer.outputFileName();
            if (m_printer.outputFormat() != QPrinter::PdfFormat || path.isEmpty() || wholePdf(path))
                return true;
            if (QFileInfo(path).isFile())
                QFile::remove(path);
            if (why)
                *why = QStringLiteral("The file \"%1\" could not be written whole (is the disk full?)").arg(path);
            return false;
        }
        QString fault;
        // Handed over, but whether the queue took it cannot be read.
        if (!c.error.isEmpty())
            fault = QStringLiteral("the print system's answer to the job cannot be read: ") + c.error;
        else if (!known)
            fault = lookup == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE ? lookupFault
                                                                   : QStringLiteral("the print queue is no longer there");
        else if (c.lastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
            fault = QString::fromLocal8Bit(c.lastErrorString());
        if (fault.isEmpty())
            return true;
        if (why)
            *why = fault;
        return false;
    }
    QPainter *painter() override { return &m_painter; }
    // The page break is made when the next printed page begins: a run
    // that places nothing after it leaves no blank page at the end.
    bool newPage() override
    {
        m_breakAsked = m_opened;
        return true;
    }
    int fromPage() const override { return m_onePage > 0 ? m_onePage : m_printer.fromPage(); }
    int toPage() const override { return m_onePage > 0 ? m_onePage : m_printer.toPage(); }
    int paperHeight() const override { return int(m_printer.paperRect(QPrinter::Point).height()); }
    QSizeF paperMm() const override { return m_printer.pageLayout().fullRect(QPageLayout::Millimeter).size(); }
    // The runs that follow print this page of the job alone (0: the range
    // the dialog left).
    void printOnly(int page)
    {
        m_onePage = page;
        m_pagesBefore = m_pagesBegun;
        m_full = false;
    }
    bool full() const override { return m_full; }
    // The queue that took the job is stopped: the job waits in it.
    bool queueStopped() const { return m_queueStopped; }

private:
    QPrinter &m_printer;
    QPainter m_painter;
    bool m_opened = false, m_ok = false, m_breakAsked = false;
    int m_onePage = 0, m_pagesBegun = 0, m_pagesBefore = 0, m_laidOut = 0;
    bool m_full = false;
    bool m_queueStopped = false;
};

// Pages as images of the layout's page size: the PNG form of the tools' output.
class ImageJob final : public PageJob {
public:
    ImageJob(const QString &target, int dpi, QSizeF mm) : m_target(target), m_dpi(dpi), m_mm(mm) { start(); }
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
    int paperHeight() const override { return int(m_mm.height() / 25.4 * 72); }
    QSizeF paperMm() const override { return m_mm; }
    bool finish() { return save(); }
    QString error;

private:
    void start()
    {
        const int w = qMax(1, int(m_mm.width() / 25.4 * m_dpi)), h = qMax(1, int(m_mm.height() / 25.4 * m_dpi));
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
        if (!f.open(QIODevice::WriteOnly) || !m_image.save(&f, "PNG") || !platform::commitWhole(f)) {
            error = QStringLiteral("The page image \"%1\" could not be written").arg(QFileInfo(path).fileName());
            return false;
        }
        return true;
    }
    QString m_target;
    int m_dpi;
    QSizeF m_mm;
    QImage m_image;
    QPainter m_painter;
    int m_page = 0;
};

// The runs of one job: once, or once per line of its quantity list, each
// line on a new page.
void runJob(pl::OpenLayout &layout, pl::RunState &run, PageJob &job, const label::PrintJob &spec,
            label::JobOutcome &outcome)
{
    label::Document &doc = layout.doc;
    doc.lmarg = lengths::Dots(0);
    doc.tmarg = lengths::Dots(0);
    QString query;
    // The labels a numbering layout prints are counted over the whole job.
    int serialLeft = spec.serialCount;
    const auto model = LabelManager::CurrentLabelLayout(doc);
    if (spec.quantities.isEmpty()) {
        // A transaction's invoice printed once reads its transaction's
        // number where a quantity line's invoice would.
        if (!spec.transaction.isEmpty() && model && model->invoice)
            pl::setFirstPrintTimeValue(doc, spec.transaction);
        runAsJob(layout, run, job.painter(), query, 2, 0, 0, &job, spec, outcome, &serialLeft);
        return;
    }
    // Each quantity line is a run of its own with that line's copies, its
    // record in the first print-time value, which the layout's data texts
    // (and a serial range's first number) read.
    pl::RecordSource source = pl::shownRecord(run);
    label::PrintJob each = spec;
    for (int i = 0; i < spec.quantities.size(); ++i) {
        const label::QuantityLine &line = spec.quantities.at(i);
        if (i > 0)
            job.newPage();
        const QString transaction = spec.transaction.isEmpty() ? datastore::runSettings().lastBookOut : spec.transaction;
        pl::setFirstPrintTimeValue(doc, model && model->invoice ? transaction : line.record);
        each.serialStart = doc.printFields.customFldLst.value(0).value(1);
        if (line.copies > 0) {
            const QString copies = QString::number(line.copies);
            each.copies = line.copies;
            source.set(QStringLiteral("copies"), copies);
            pl::recordpage()->keepCopies(copies);
        }
        const QScopedValueRollback<const pl::RecordSource *> handed(run.record, &source);
        runAsJob(layout, run, job.painter(), query, 2, 0, 0, &job, each, outcome, &serialLeft);
        // Cancelled in its progress window: the lines after it are not printed.
        if (outcome.stoppedByUser)
            break;
        if (QCoreApplication::instance())
            yielding::yield();
    }
}

void setScale(pl::RunState &run, double dpi) { run.scaler = run.gthermal == 2 ? kThermalScale : dpi / 72.0; }

// The sheet the layout's header line describes, in millimetres: labels
// across and down, label width and height, page width and height (PW, PH),
// top and left margins. The job is opened before the run reads the header,
// so its paper is read here.
struct Sheet {
    double across = 0, down = 0, width = 0, height = 0, pageWidth = 0, pageHeight = 0, top = 0, left = 0;
};

Sheet layoutSheet(const label::Document &doc)
{
    const QStringList f = doc.headerLine().split(QLatin1Char('|'));
    auto num = [&](int n) {
        const double v = pl::cdblg(f.value(n - 1).section(QLatin1Char('='), 1, 1));
        return std::isfinite(v) && v > 0 && v < 100000 ? v : 0.0;
    };
    return {num(4), num(5), num(6), num(7), num(10), num(11), num(2), num(3)};
}

// The layout's own page, PW by PH (a standard paper when it is one within a
// fraction of a millimetre); invalid when the layout gives none.
QPageSize layoutPage(const Sheet &s)
{
    if (s.pageWidth < 1 || s.pageHeight < 1)
        return {};
    const QSizeF page(s.pageWidth, s.pageHeight);
    const QPageSize near(page, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    // The nearest standard paper may be up to a millimetre smaller than the
    // page: a sheet measured to fill 210 x 298 mm would print on A4 and lose
    // its last row on every page. A standard paper stands for the page only
    // where every place of the sheet still lies on it, as the print counts
    // them (half a millimetre past an edge is rounding); else the page is
    // its own size.
    constexpr double kEdgeMm = 0.5;
    QSizeF paper = near.size(QPageSize::Millimeter);
    if ((paper.width() > paper.height()) != (page.width() > page.height()))
        paper.transpose();
    const bool holds = paper.width() + kEdgeMm >= s.left + std::max(1.0, s.across) * s.width &&
                       paper.height() + kEdgeMm >= s.top + std::max(1.0, s.down) * s.height;
    return holds ? near : QPageSize(page, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

// The layout's page the way round the layout has it (a page PW wider than
// PH high that matched a standard paper is that paper turned).
QPageLayout layoutPaper(const Sheet &s)
{
    const QPageSize page = layoutPage(s);
    const QSizeF mm = page.size(QPageSize::Millimeter);
    const bool turned = (mm.width() > mm.height()) != (s.pageWidth > s.pageHeight);
    return QPageLayout(page, turned ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

void setPage(QPrinter &printer, const Sheet &s) { printer.setPageLayout(layoutPaper(s)); }

// The paper of a page printer's job: the layout's own page wherever it
// gives one (a sheet measured for A4 loses its last row on Letter), else
// the page set-up chosen in the session, else the queue's own default
// paper (which choosing the queue has put in place, or which its
// description names).
void choosePaper(const label::Document &doc, QPrinter &printer, bool withPageSetup)
{
    const Sheet sheet = layoutSheet(doc);
    if (layoutPage(sheet).isValid()) {
        setPage(printer, sheet);
        // The margins chosen in the page set-up for this same paper, the
        // same way round, are kept: the dialog shows them again. The job
        // draws on the whole paper, so they move no label.
        if (withPageSetup && !printsettings.isEmpty()) {
            QPrinter chosen(QPrinter::HighResolution);
            chosen.setOutputFormat(QPrinter::PdfFormat);
            const QPageLayout now = printer.pageLayout();
            if (applyPageSetup(chosen, printsettings) && chosen.pageLayout().pageSize().isEquivalentTo(now.pageSize()) &&
                chosen.pageLayout().orientation() == now.orientation())
                printer.setPageMargins(chosen.pageLayout().margins(QPageLayout::Millimeter), QPageLayout::Millimeter);
        }
        return;
    }
    if (withPageSetup && !printsettings.isEmpty() && applyPageSetup(printer, printsettings))
        return;
    const QPageSize paper = QPrinterInfo(printer).defaultPageSize();
    if (paper.isValid())
        printer.setPageSize(paper);
}

// The whole paper of the printer's job, in millimetres, the way round the
// job prints it.
QSizeF paperOf(const QPrinter &printer) { return printer.pageLayout().fullRect(QPageLayout::Millimeter).size(); }

} // namespace

QSizeF layoutPaperMm(const label::Document &doc)
{
    const Sheet sheet = layoutSheet(doc);
    if (!layoutPage(sheet).isValid())
        return {};
    return layoutPaper(sheet).fullRect(QPageLayout::Millimeter).size();
}

void writeBackLayout(const label::Document &doc, pl::RunState &run, label::JobOutcome &outcome)
{
    if (run.hasupdated != 1 || run.onscreen || doc.file.labellayoutname.isEmpty())
        return;
    if (pl::shownPage(run) == 3)
        return;
    QSaveFile file(doc.file.labellayoutname);
    const QByteArray bytes = pl::layoutFileBytes(doc);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !platform::commitWhole(file))
        outcome.faults << QStringLiteral("The layout \"%1\" could not be saved with its next serial number: %2")
                              .arg(QFileInfo(doc.file.labellayoutname).fileName(), platform::failureText(file));
}

void writeBackLayout(const label::Document &doc, pl::RunState &run)
{
    label::JobOutcome outcome;
    writeBackLayout(doc, run, outcome);
    showFaults(outcome);
}

QString pageSetupText(const QPrinter &printer)
{
    const QPageLayout layout = printer.pageLayout();
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    QString text = QStringLiteral("size=%1;orientation=%2;margins=%3,%4,%5,%6")
                       .arg(layout.pageSize().key())
                       .arg(layout.orientation() == QPageLayout::Landscape ? 1 : 0)
                       .arg(m.left())
                       .arg(m.top())
                       .arg(m.right())
                       .arg(m.bottom());
    // A paper no standard size names (the dialog's "Custom") keeps its own
    // width and height: its key holds whole points only, which no size
    // reads back.
    if (layout.pageSize().id() == QPageSize::Custom) {
        const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
        text += QStringLiteral(";custom=%1,%2").arg(mm.width()).arg(mm.height());
    }
    return text;
}

bool applyPageSetup(QPrinter &printer, const QString &text)
{
    QString size, orientation;
    QStringList margins, custom;
    for (const QString &part : text.split(QLatin1Char(';'))) {
        const QString key = part.section(QLatin1Char('='), 0, 0), value = part.section(QLatin1Char('='), 1);
        if (key == QLatin1String("size"))
            size = value;
        else if (key == QLatin1String("orientation"))
            orientation = value;
        else if (key == QLatin1String("margins"))
            margins = value.split(QLatin1Char(','));
        else if (key == QLatin1String("custom"))
            custom = value.split(QLatin1Char(','));
    }
    QPageSize page;
    for (int id = 0; id <= int(QPageSize::LastPageSize) && !page.isValid(); ++id)
        if (QPageSize::key(QPageSize::PageSizeId(id)) == size)
            page = QPageSize(QPageSize::PageSizeId(id));
    if (!page.isValid() && custom.size() == 2) {
        bool wide = false, high = false;
        const QSizeF mm(custom[0].toDouble(&wide), custom[1].toDouble(&high));
        if (wide && high && mm.width() > 0 && mm.height() > 0)
            page = QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    }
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

void doprintersetup(const label::Document &doc, Dialogs &dialogs)
{
    // A dialog that fails or is cancelled leaves the set-up in use.
    // It starts from the queue's own paper, or the set-up chosen before.
    QPrinter printer(QPrinter::HighResolution);
    const QString queue = init::prefsdictionary.Lookup(QStringLiteral("defaultprinter"), QString()).toString();
    if (!queue.isEmpty())
        printer.setPrinterName(queue);
    choosePaper(doc, printer, true);
    if (dialogs.pageSetup(printer))
        printsettings = pageSetupText(printer);
}

void printerprintlabel(pl::OpenLayout &layout, pl::RunState &run, Dialogs &dialogs)
{
    const pl::RecordSource record = pl::shownRecord(run);
    printerprintlabel(layout, run, jobFromEntries(layout.doc, record), record, dialogs);
}

namespace {

// The page-printer job once the front has its answers: the label serial
// start moved on, the job opened on the printer as the dialog left it, the
// runs made, the layout written back. Shows nothing.
void printOnPrinter(pl::OpenLayout &layout, pl::RunState &run, QPrinter &printer, const label::PrintJob &spec,
                    label::JobOutcome &outcome)
{
    const label::Document &doc = layout.doc;
    const QString before = doc.text();
    const auto serial = qScopeGuard([&] { outcome.serialMovedOn = doc.text() != before; });
    try {
        // The paper is the dialog's answer: a first label off it places
        // nothing, and the job is not opened (it would send a blank page or
        // write an empty PDF).
        const QString noPlace = noLabelPlace(doc, run.thermalout != 0, paperOf(printer));
        if (!noPlace.isEmpty()) {
            outcome.faults << noPlace;
            return;
        }
        // The start position typed on the page, on the paper the dialog
        // left: past the sheet's last place it is refused, not printed as a
        // blank first page.
        if (const QString past = startPastSheet(doc, paperOf(printer), spec.startAcross, spec.startDown);
            run.thermalout == 0 && !past.isEmpty()) {
            outcome.faults << past;
            return;
        }
        // The label serial start moves on once per job, when the job
        // opens: a cancelled dialog leaves it alone. A job that sends
        // nothing (no label to place, the printer not opened, the queue
        // refusing it) takes its numbers back, the label serial start's and
        // those its labels moved on in the layout, so the next print does
        // not skip numbers that no label carries.
        const QVariant serialBefore = init::prefsdictionary.Lookup(QStringLiteral("labserialstart"), QVariant());
        const QStringList itemsBefore = doc.items();
        advanceLabelSerial();
        init::saveprefs();
        // The layout's numbers as they were before the job's first run.
        const auto numbersBack = [&] {
            if (layout.doc.text() == before || layout.doc.itemCount() != itemsBefore.size())
                return;
            for (int i = 0; i < itemsBefore.size(); ++i)
                if (layout.doc.item(i) != itemsBefore.at(i))
                    layout.doc.setItem(i, itemsBefore.at(i));
            layout.doc.setText(before);
        };
        bool delivered = false;
        const auto takeBack = qScopeGuard([&] {
            if (delivered)
                return;
            numbersBack();
            if (serialBefore.isValid())
                init::prefsdictionary.setValue(QStringLiteral("labserialstart"), serialBefore);
            else
                init::prefsdictionary.Remove(QStringLiteral("labserialstart"));
            init::saveprefs();
        });
        // The copies asked for in the print dialog are the job's own pages:
        // Qt hands the count to the print system as a job option, which a
        // raw queue answers by sending the whole file again (collated
        // whatever was asked) and Print to File drops (one copy written).
        // The print system is asked for one copy of pages that hold them
        // all, in the order asked for. Each copy is the same run again, so
        // its labels and numbers are the first copy's.
        const int copies = std::max(1, printer.copyCount());
        const bool collate = printer.collateCopies();
        printer.setCopyCount(1);
        PrinterJob job(printer);
        setScale(run, printer.resolution());
        int pagesOfRun = 0; // the pages the first run laid out
        const auto again = [&](int copy) {
            if (copy == 0) {
                runJob(layout, run, job, spec, outcome);
                pagesOfRun = job.pagesLaidOut();
                return;
            }
            // A fault of the layout or its data is told once, not per copy.
            const QStringList told = outcome.faults;
            job.newPage();
            // The run starts from the job's first numbers, so a copy carries
            // the numbers of the first and a page printed on its own those
            // the whole run gives it; the last run leaves the layout's next
            // numbers.
            numbersBack();
            runJob(layout, run, job, spec, outcome);
            QStringList faults = told;
            for (const QString &fault : outcome.faults.mid(told.size()))
                if (!faults.contains(fault))
                    faults << fault;
            outcome.faults = faults;
        };
        const auto stopped = [&] { return job.failed() || outcome.stoppedByUser; };
        // A quantity list's lines each number their pages from 1: its copies
        // are whole sets, so that no line's page is lost.
        if (copies == 1 || collate || !spec.quantities.isEmpty()) {
            for (int copy = 0; copy < copies && !stopped(); ++copy)
                again(copy);
        } else {
            // Each page of the range with its copies before the next page;
            // the job ends with the page after which the run had no other.
            const int first = std::max(1, printer.fromPage());
            const int last = printer.toPage() < 1 ? std::numeric_limits<int>::max() : printer.toPage();
            for (int page = first; page <= last && !stopped(); ++page) {
                bool more = false;
                for (int copy = 0; copy < copies && !stopped(); ++copy) {
                    job.printOnly(page);
                    again(page == first && copy == 0 ? 0 : 1);
                    more = job.full();
                }
                if (!more)
                    break;
            }
        }
        if (job.failed())
            throw jobFault(QStringLiteral("The printer \"%1\" cannot be opened").arg(printer.printerName()));
        QString why;
        if (!job.finish(&why))
            throw jobFault(printer.outputFormat() == QPrinter::PdfFormat && !why.isEmpty()
                               ? why
                               : QStringLiteral("The job did not reach the printer \"%1\"%2")
                                     .arg(printer.printerName(), why.isEmpty() ? QString() : ": " + why));
        delivered = job.opened();
        // Taken, but held: the user waiting at the printer is told why
        // nothing comes out, and that the job is not lost.
        if (delivered && job.queueStopped())
            outcome.faults << QStringLiteral("The printer \"%1\" is stopped: the job waits in its queue and prints "
                                             "once the printer is started again in the system's printer settings.")
                                  .arg(printer.printerName());
        // Pages asked for past the run's last page: nothing was placed on
        // them, and the job handed nothing on. Said, not left as a print
        // that came to nothing without a word.
        if (!delivered && outcome.faults.isEmpty() && !outcome.stoppedByUser && spec.quantities.isEmpty() &&
            pagesOfRun >= 1 && printer.fromPage() > pagesOfRun) {
            const QString asked = printer.toPage() > printer.fromPage()
                                      ? QStringLiteral("The pages %1 to %2 asked for hold no label")
                                            .arg(printer.fromPage())
                                            .arg(printer.toPage())
                                      : QStringLiteral("The page %1 asked for holds no label").arg(printer.fromPage());
            outcome.faults << asked + QStringLiteral(": the layout \"%1\" fills %2; nothing was printed.")
                                          .arg(QFileInfo(doc.file.labellayoutname).fileName(),
                                               pagesOfRun == 1 ? QStringLiteral("1 page")
                                                               : QStringLiteral("%1 pages").arg(pagesOfRun));
        }
        writeBackLayout(doc, run, outcome);
    } catch (const std::exception &e) {
        outcome.faults << QStringLiteral("Error in print function P ") + QString::fromUtf8(e.what());
    }
}

} // namespace

void printerprintlabel(pl::OpenLayout &layout, pl::RunState &run, const label::PrintJob &spec,
                       const pl::RecordSource &record, Dialogs &dialogs)
{
    const label::Document &doc = layout.doc;
    // The job's runs answer from the record handed to it.
    const QScopedValueRollback<const pl::RecordSource *> handed(run.record, &record);
    // The editor comes back from a page print at its start scale, whatever
    // zoom it was at (after the job's run has ended, so the editor's own).
    const auto startScale = qScopeGuard([&run] { run.scaler = 203.0 / 72.0; });
    // The job is one run: its scale, and a serial number moved on by any of
    // its passes, which decides the write-back.
    pl::RunScope jobRun(run);
    pl::RunState &jobState = jobRun.state();
    // A date print-time field answered with no date would print (or select)
    // 1 January 1904: whichever front sent the layout here (the layout
    // page, a record's label, a booking's documents, the label printer
    // installed as a page printer), the field is named and nothing is asked
    // or sent.
    if (pl::refusesdateanswer(layout, jobState))
        return;
    label::JobOutcome outcome;
    try {
        // A sheet with no label across or down asks nothing and opens no
        // job.
        const QString noPlace = noLabelPlace(doc, jobState.thermalout != 0);
        if (!noPlace.isEmpty()) {
            outcome.faults << noPlace;
            showFaults(doc, outcome);
            return;
        }
        QPrinter printer(QPrinter::HighResolution);
        printer.setFullPage(true);
        // The label printer installed as a page printer prints at its own
        // 203 dots per inch.
        if (jobState.gthermal == 1)
            printer.setResolution(203);
        // The print dialog is asked unless the preferences hide it; Alt held
        // as the print starts brings it back for this job.
        const bool hide = init::prefsdictionary.Lookup(QStringLiteral("hideprintdialog"), false).toBool();
        const bool alt = QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier;
        const bool asks = !hide || alt;
        // The job goes to the queue the preferences name; the system's own
        // default is left alone.
        const QString queue = init::prefsdictionary.Lookup(QStringLiteral("defaultprinter"), QString()).toString();
        if (!queue.isEmpty()) {
            printer.setPrinterName(queue);
            // An unknown name would quietly print on some other printer.
            if (printer.printerName() != queue)
                throw jobFault(QStringLiteral("There is no print queue \"%1\", the Default Printer chosen in the "
                                              "Preferences. Choose another Default Printer in the Preferences, then "
                                              "print again")
                                   .arg(queue));
        } else if (!asks && QPrinterInfo::defaultPrinterName().isEmpty()) {
            // Without a default of the system's, Qt opens the job on the
            // first queue it lists: a print with the dialog hidden would go
            // to a printer nobody chose.
            throw jobFault(QStringLiteral("There is no default printer to print to, and the print dialog is hidden. "
                                          "Choose a Default Printer in the Preferences, or hold Alt as you print "
                                          "to choose a printer in the print dialog"));
        }
        choosePaper(doc, printer, true);
        // A start position past the sheet's last place asks nothing more.
        if (const QString past = startPastSheet(doc, paperOf(printer), spec.startAcross, spec.startDown);
            jobState.thermalout == 0 && !past.isEmpty()) {
            outcome.faults << past;
            showFaults(doc, outcome);
            return;
        }
        // The questions come first; the job itself asks nothing.
        bool open = true;
        if (asks)
            open = dialogs.printDialog(printer);
        if (open) {
            printOnPrinter(layout, jobState, printer, spec, outcome);
        } else {
            outcome.cancelled = true;
            writeBackLayout(doc, jobState, outcome);
        }
    } catch (const std::exception &e) {
        outcome.faults << QStringLiteral("Error in print function P ") + QString::fromUtf8(e.what());
    }
    showFaults(doc, outcome);
}

namespace {

// The job to its target. A target that cannot be opened or written ends the
// job with targetFault set; the runs' own messages are the outcome's.
label::JobOutcome printTo(pl::OpenLayout &layout, const label::PrintJob &spec, QString &targetFault)
{
    label::Document &doc = layout.doc;
    pl::RunScope jobRun(layout.run);
    pl::RunState &run = jobRun.state();
    label::JobOutcome outcome;
    const label::PrintTarget &target = spec.target;
    const int dpi = target.dpi;
    auto fail = [&](const QString &why) {
        targetFault = why.isEmpty() ? QStringLiteral("The job could not be written") : why;
        return outcome;
    };
    // The one check every print makes: a date print-time field answered
    // with no date would print (or select) 1 January 1904. Nothing is
    // opened or written, and the job's fault names the field as a front's
    // box would.
    if (const QString noDate = pl::dateanswerfault(layout, run); !noDate.isEmpty())
        return fail(noDate);
    // Nothing is opened for a sheet that places no label: no blank page on
    // a queue, no empty PDF or picture written as if it were the print.
    if (!target.exporting()) {
        const QString noPlace = noLabelPlace(doc, run.thermalout != 0);
        if (!noPlace.isEmpty())
            return fail(noPlace);
    }
    if (target.exporting()) {
        QString query = spec.query;
        runAsJob(layout, run, nullptr, query, target.kind == label::PrintTarget::Kind::TabExport ? -4 : -2, 0, 0, nullptr,
                 spec, outcome);
        return outcome;
    }
    if (target.kind == label::PrintTarget::Kind::PngFiles) {
        const int d = dpi > 0 ? dpi : 300;
        // A layout without a page size gives a page of its sheet of labels.
        const Sheet sheet = layoutSheet(doc);
        QSizeF mm = layoutPage(sheet).isValid() ? QSizeF(sheet.pageWidth, sheet.pageHeight)
                                                : QSizeF(sheet.left + qMax(1.0, sheet.across) * sheet.width,
                                                         sheet.top + qMax(1.0, sheet.down) * sheet.height);
        if (!(mm.width() > 0 && mm.height() > 0 && mm.width() < 10000 && mm.height() < 10000))
            return fail(QStringLiteral("The layout gives no page size to draw"));
        const QString noPlace = noLabelPlace(doc, run.thermalout != 0, mm);
        if (!noPlace.isEmpty())
            return fail(noPlace);
        ImageJob job(target.path, d, mm);
        setScale(run, d);
        runJob(layout, run, job, spec, outcome);
        if (!job.finish() || !job.error.isEmpty())
            return fail(job.error);
        writeBackLayout(doc, run, outcome);
        return outcome;
    }
    const bool toQueue = target.kind != label::PrintTarget::Kind::PdfFile;
    const QString queue = toQueue ? target.queue : QString();
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    if (toQueue) {
        printer.setPrinterName(queue);
        if (!printer.isValid() || printer.printerName() != queue)
            return fail(QStringLiteral("There is no print queue \"%1\"").arg(queue));
        choosePaper(doc, printer, false);
    } else {
        // A PDF is the layout's own page.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(target.path);
        const Sheet sheet = layoutSheet(doc);
        if (layoutPage(sheet).isValid())
            setPage(printer, sheet);
    }
    if (dpi > 0)
        printer.setResolution(dpi);
    const QString noPlace = noLabelPlace(doc, run.thermalout != 0, paperOf(printer));
    if (!noPlace.isEmpty())
        return fail(noPlace);
    PrinterJob job(printer);
    setScale(run, printer.resolution());
    runJob(layout, run, job, spec, outcome);
    if (job.failed())
        return fail(QStringLiteral("The output \"%1\" cannot be opened").arg(toQueue ? queue : target.path));
    QString why;
    if (!job.finish(&why))
        return fail(!toQueue && !why.isEmpty() ? why
                                               : QStringLiteral("The job did not reach \"%1\"%2")
                                                     .arg(toQueue ? queue : target.path, why.isEmpty() ? QString() : ": " + why));
    writeBackLayout(doc, run, outcome);
    return outcome;
}

} // namespace

label::JobOutcome printJob(pl::OpenLayout &layout, const label::PrintJob &spec)
{
    const label::Document &doc = layout.doc;
    QString targetFault;
    // A serial number that moves on is written into the layout's text.
    const QString before = doc.text();
    label::JobOutcome outcome = printTo(layout, spec, targetFault);
    outcome.serialMovedOn = doc.text() != before;
    if (!targetFault.isEmpty())
        outcome.faults << targetFault;
    return outcome;
}

bool printCurrentLayout(pl::OpenLayout &layout, const QString &target, const QString &queue, int dpi, QString *error)
{
    const label::Document &doc = layout.doc;
    // The tools print the layout as its page's entries leave it.
    label::PrintJob spec = jobFromEntries(doc, pl::shownRecord(layout.run));
    spec.target.dpi = dpi;
    spec.target.queue = queue;
    spec.target.path = target;
    spec.target.kind = target.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ? label::PrintTarget::Kind::PngFiles
                       : !queue.isEmpty()                                            ? label::PrintTarget::Kind::PrinterQueue
                                                                                     : label::PrintTarget::Kind::PdfFile;
    QString targetFault;
    const label::JobOutcome outcome = printTo(layout, spec, targetFault);
    // A tool tells what the runs had to say, as a front does; a target that
    // could not be opened or written is its answer.
    showFaults(outcome);
    if (!targetFault.isEmpty()) {
        if (error)
            *error = targetFault;
        return false;
    }
    return true;
}

} // namespace printrun
