// The thermal print run of the current layout (see thermallinks.h): the
// print run places the labels, one page a label, and every finished page
// goes to the printer through the bitmap output.
#include "thermalwin/thermallinks.h"

#include "state/dictionary.h"
#include "state/enginestate.h"
#include "prefs/prefs.h"
#include "prefs/prefslinks.h"
#include "layout/loader.h"
#include "print/printrun.h"
#include "thermalbitmap/bitmap.h"
#include "thermal/thermalprinter.h"
#include "thermalwin/printpreview.h"
#include "ui/uiservice.h"
#include "layout/recordsource.h"
#include "records/openlayout.h"

#include <QLocale>
#include <QPainter>
#include <QScopeGuard>
#include <stdexcept>

namespace thermalwin {

namespace {

namespace pl = parselabels;

// A side of the label picture longer than this is no label a thermal
// printer takes (over 80 cm at 600 dpi); refusing it keeps a mistyped
// length from asking for gigabytes.
constexpr int kMaxDots = 20000;

void startPainting(QPainter &painter)
{
    painter.begin(&ThermalPrinter::picout);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

// The print run's pages, each one label: in bitmap output drawn into picout
// and sent through the bitmap output when the page ends; in the printer's
// own commands opened with the label header (the walk writes its texts and
// barcodes) and ended with the print command. The label range is the
// window's "From Label" to "Number of Labels To Print".
class LabelPages final : public printrun::PageJob {
public:
    // The run's state: its output kind, and the copy count a record hands
    // its label.
    LabelPages(QPainter &painter, pl::RunState &run) : m_painter(painter), m_run(run) {}
    QPainter *painter() override { return &m_painter; }
    void pageBegins(bool printed) override
    {
        using namespace ThermalPrinter;
        open = printed;
        if (printed && m_run.thermalout == 2)
            dostart(QStringLiteral("%1|%2|0").arg(setting("width1"), setting("FeedLength")));
    }
    bool newPage() override
    {
        if (open)
            send();
        return true;
    }
    // A layout without data makes the range's pages; a layout fed from data
    // makes one a record from the first label of the range on.
    int fromPage() const override { return qMax(1, rangeEnd(0)); }
    int toPage() const override { return qBound(1, rangeEnd(1), 65535); }

    // Ends the label begun last.
    void send()
    {
        using namespace ThermalPrinter;
        open = false;
        m_painter.end();
        if (init::keyboardandscreens()->altDown()) {
            PrintPreview &preview = PrintPreview::instance();
            preview.show();
            preview.drawLabel(picout);
        }
        if (m_run.thermalout == 1) {
            sendcanvas(picout, m_run.grepeats);
        } else {
            // A record's own copy count (its copies column) before the
            // window's duplicates, as the bitmap output takes it.
            QString copies = duplicatesText();
            if (m_run.grepeats >= 0) {
                copies = QString::number(m_run.grepeats);
                m_run.grepeats = -1;
            }
            doprin(copies);
        }
        ++sent;
        picout.fill(Qt::white);
        startPainting(m_painter);
    }

    int sent = 0;
    bool open = false; // a label of the range is begun and not yet sent

private:
    static int rangeEnd(int index)
    {
        return ThermalPrinter::whole(
            ThermalPrinter::val(ThermalPrinter::setting(index == 0 ? "labelnum(0)" : "labelnum(1)")));
    }
    QPainter &m_painter;
    pl::RunState &m_run;
};

} // namespace

void LayoutThermalPrintRun::thermalprintlabel(pl::OpenLayout &layout, pl::RunState &from, int mode,
                                              const QList<int> &rows)
{
    using namespace ThermalPrinter;
    // The run: its output kind and scale, and the copy counts its labels
    // hand to the output, end with it.
    pl::RunScope run(from);
    run.state().thermalout = mode == 1 ? 2 : 1;
    run.state().commandOutput = &printerCommands();
    const QString queue = gport;
    bool portOpen = false;
    auto reset = qScopeGuard([&] {
        if (portOpen)
            closeport(); // a run that failed hands nothing to the queue
        layout.doc.lmarg = lengths::Dots(0);
        layout.doc.tmarg = lengths::Dots(0);
    });
    // As on a page printer: a date print-time field answered with no date
    // is named, and no label is made or sent, whoever opened the window.
    if (pl::refusesdateanswer(layout, run.state()))
        return;
    try {
        // A label row with no label across places nothing, whatever the
        // window's sizes: the port is not opened and the label serial start
        // stays where it is.
        const QString noPlace = printrun::noLabelPlace(layout.doc, true);
        if (!noPlace.isEmpty()) {
            ui::msgbox(noPlace);
            return;
        }
        // A layout wider than the label set in this window: its right part
        // lay past the label picture and never printed, with nothing said
        // (a 60 mm layout on the 38 mm a window kept from an earlier print).
        // The printer's own commands place each element where the layout
        // has it and are left as they are.
        if (mode != 1) {
            label::Document sheet;
            pl::parseSheet(sheet, layout.doc.headerLine());
            const double layoutMm = sheet.lacross * sheet.lwidth.mm.value;
            const double labelMm = pl::cdblg(setting("width1"));
            if (labelMm > 0 && layoutMm > labelMm + 0.5) {
                ui::msgbox(QStringLiteral("The layout is %1 mm wide, wider than the %2 mm label set in this window, "
                                          "so its right part would not print; nothing was printed. Set the label "
                                          "width to %1 mm, or choose a layout that fits the label.")
                               .arg(QLocale::c().toString(layoutMm, 'g', 6), QLocale::c().toString(labelMm, 'g', 6)));
                return;
            }
        }
        // A make the label pictures have no printer language for would form
        // no label: a job of nothing went to no queue and the window closed
        // as if it had printed. It is said before the label serial moves on.
        if (mode != 1 && !dispatchRow(setting("make"))) {
            ui::msgbox(QStringLiteral("You cannot print to this printer with this software"));
            return;
        }
        // The resolution picks the dots a millimetre and the drawing scale
        // from points to printer dots; "200" is the 203 dpi printers' other
        // name.
        const QString res = setting("resolution").trimmed();
        int dpi = 0, dotsPerMm = 0;
        if (res == QLatin1String("300"))
            dpi = 300, dotsPerMm = 12;
        else if (res == QLatin1String("203") || res == QLatin1String("200"))
            dpi = 203, dotsPerMm = 8;
        else if (res == QLatin1String("600"))
            dpi = 600, dotsPerMm = 24;
        if (dotsPerMm == 0)
            throw std::runtime_error(
                QStringLiteral("the resolution \"%1\" is not 203, 300 or 600").arg(res).toStdString());
        const double widthDots = pl::cdblg(setting("width1")) * dotsPerMm;
        const double lengthDots = pl::cdblg(setting("FeedLength")) * dotsPerMm;
        if (!(widthDots > 0 && lengthDots >= 1 && widthDots <= kMaxDots && lengthDots <= kMaxDots))
            throw std::runtime_error("the label width and length give no label picture");
        const int w = int(widthDots + 7) / 8 * 8;
        const int h = int(lengthDots);
        picout = QImage(w, h, QImage::Format_RGB32);
        if (picout.isNull())
            throw std::runtime_error("the label picture could not be made");
        picout.fill(Qt::white);
        if (layout.doc.file.labellayoutname.isEmpty())
            throw std::runtime_error("no layout is open");

        if (openport() != 1)
            return; // the port has said why
        portOpen = true;
        // The run can start: the label serial number moves on, once a run.
        // A run that hands the queue nothing (no label made, the job
        // refused) gives back that number and the ones its labels moved on
        // in the layout, so the next print does not skip them.
        const QVariant serialBefore = init::prefsdictionary.Lookup(QStringLiteral("labserialstart"), QVariant());
        const QString textBefore = layout.doc.text();
        const QStringList itemsBefore = layout.doc.items();
        printrun::advanceLabelSerial();
        init::saveprefs();
        bool delivered = false;
        const auto takeBack = qScopeGuard([&] {
            if (delivered)
                return;
            if (layout.doc.text() != textBefore && layout.doc.itemCount() == itemsBefore.size()) {
                for (int i = 0; i < itemsBefore.size(); ++i)
                    if (layout.doc.item(i) != itemsBefore.at(i))
                        layout.doc.setItem(i, itemsBefore.at(i));
                layout.doc.setText(textBefore);
            }
            if (serialBefore.isValid())
                init::prefsdictionary.setValue(QStringLiteral("labserialstart"), serialBefore);
            else
                init::prefsdictionary.Remove(QStringLiteral("labserialstart"));
            init::saveprefs();
        });

        run.state().scaler = dpi / 72.0;
        QPainter painter;
        startPainting(painter);
        LabelPages pages(painter, run.state());
        // The rows chosen before the window opened, and the record picker's
        // quantity list: the job's answers, taken as the print starts.
        label::PrintJob job = printrun::jobFromEntries(layout.doc, pl::shownRecord(run.state()));
        job.selection = rows;
        // The labels of the passes so far, and whether the user cancelled
        // one in its progress window, which ends the job there.
        qint64 labels = 0;
        bool stoppedByUser = false;
        bool told = false; // a pass had something to say (a fault of its own)
        // One pass of the print run; its last label is not followed by a
        // next page, so it is ended here.
        auto pass = [&](const label::PrintJob &each) {
            QString query;
            label::JobOutcome outcome;
            outcome.labels = labels;
            printrun::runAsJob(layout, run.state(), &painter, query, 2, 0, 0, &pages, each, outcome);
            labels = outcome.labels;
            stoppedByUser = outcome.stoppedByUser;
            if (pages.open)
                pages.send();
            // What the pass had to say, told as it ends.
            told = told || !outcome.faults.isEmpty();
            printrun::showFaults(outcome);
        };
        // A list of chosen records (the picker's or the quantity window's
        // "key,quantity" lines, each ended by CR): one pass a line, its key
        // in the first print-time entry and its quantity as the duplicates
        // ("*" keeps them, empty is 1). A list of one line is a list too.
        if (!job.quantities.isEmpty()) {
            label::PrintJob each = job;
            for (const label::QuantityLine &line : job.quantities) {
                pl::setFirstPrintTimeValue(layout.doc, line.record);
                // The key is the first print-time value, which a serial
                // range starts from.
                each.serialStart = line.record;
                if (line.copies > 0)
                    thermalWin().setText(QStringLiteral("copies"), QString::number(line.copies));
                pass(each);
                if (stoppedByUser)
                    break;
            }
        } else {
            pass(job);
        }
        painter.end();
        closeport();
        portOpen = false;
        delivered = pages.sent > 0 && sendfileprinter(spoolPath(), queue);
        // No label of the range asked for was made (it starts past the last
        // label the layout makes, or past its own end): the window would
        // close as if it had printed.
        if (pages.sent == 0 && !stoppedByUser && !told)
            ui::msgbox(QStringLiteral("No label lies in the range asked for, from label %1 to label %2; nothing was "
                                      "printed.")
                           .arg(pages.fromPage())
                           .arg(pages.toPage()));
        // A serial number that moved on in the layout's text is kept once
        // the queue has the job (after a list of chosen records the layout
        // is left as it is).
        if (delivered && job.quantities.isEmpty())
            printrun::writeBackLayout(layout.doc, run.state());
    } catch (const std::exception &e) {
        ui::msgbox(QStringLiteral("Error in print function T ") + QString::fromUtf8(e.what()));
    }
}

} // namespace thermalwin
