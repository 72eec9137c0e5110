/*
 * Gives the thermal window its print run, its command output and a main window side for when there
 * is none. The run is fetched from a slot on each printRun() call, so setPrintRun takes effect
 * from the next fetch. The run defined here opens the port, writes the labels, closes the port and
 * only then hands the spool file to the chosen queue.
 */
#include "thermalwin/thermallinks.h"

#include "state/enginestate.h"
#include "state/wiring.h"
#include "prefs/prefslinks.h"
#include "layout/render.h"
#include "thermal/commandrenderer.h"
#include "thermal/thermalprinter.h"
#include "thermalwin/printpreview.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"

#include <QtMath>
#include <stdexcept>

namespace thermalwin {

namespace {
// No main window: nothing to show within, nothing visible.
class NoMainSide : public MainSide {
public:
    QWidget *mainWindow() override { return nullptr; }
    void setTherwinopen(int) override {}
    QStringList visibleLabstarts() override { return {}; }
    void batchPrinted() override {}
};
wiring::Slot<PrintRun> &printRunSlot()
{
    return wiring::slotOf<PrintRun, NotBuiltThermalPrintRun, "thermalwin::PrintRun">();
}
// The walk's texts and barcodes as the chosen make's commands (its command
// tables are the live settings' make).
class MakeCommands : public parselabels::CommandOutput {
public:
    std::unique_ptr<label::CommandRenderer> over(label::Renderer &surface, bool send) override
    {
        return std::make_unique<ThermalPrinter::CommandRenderer>(surface, send);
    }
};
} // namespace

parselabels::CommandOutput &printerCommands()
{
    // One object for the whole program, so the pointer a run state holds to it stays valid between
    // jobs.
    static MakeCommands commands;
    return commands;
}

MainSide &noMainWindow()
{
    static NoMainSide none;
    return none;
}

void setPrintRun(PrintRun *run) { printRunSlot().install(run); }

PrintRun &printRun() { return printRunSlot().get(); }

void NotBuiltThermalPrintRun::thermalprintlabel(parselabels::OpenLayout &layout, parselabels::RunState &from, int mode,
                                                const QList<int> &)
{
    using namespace ThermalPrinter;
    parselabels::RunScope run(from);
    run.state().thermalout = mode == 0 ? 1 : 2;
    run.state().commandOutput = &printerCommands();
    try {
        const int res = whole(val(setting("resolution")));
        const int dotsPerMm = res >= 600 ? 24 : res >= 300 ? 12 : 8;
        // The label picture: one pixel a dot, its width a whole number of
        // bytes; a size no label has is held to 4000 dots.
        const double wmm = qBound(0.0, val(setting("width1")), 4000.0 / dotsPerMm);
        const double hmm = qBound(0.0, val(setting("FeedLength")), 4000.0 / dotsPerMm);
        const int w = (int(qCeil(wmm * dotsPerMm)) + 7) / 8 * 8;
        const int h = int(qCeil(hmm * dotsPerMm));
        const int count = qBound(0, whole(val(setting("labelnum(1)"))), 100000);
        // The port is tried last: a count of 0 or an empty size opens no job and sends nothing.
        if (count > 0 && w > 0 && h > 0 && openport() == 1) {
            for (int i = 0; i < count; ++i) {
                picout = QImage(w, h, QImage::Format_RGB32);
                picout.fill(Qt::white);
                // Asked again for each label, so pressing Alt partway through a job brings the
                // preview up from the next label on.
                if (init::keyboardandscreens()->altDown()) {
                    PrintPreview &preview = PrintPreview::instance();
                    preview.show();
                    preview.drawLabel(picout);
                }
                dostart(QStringLiteral("%1|%2|0").arg(setting("width1"), setting("FeedLength")));
                doprin(duplicatesText());
            }
            closeport();
            sendfileprinter(spoolPath(), gport);
        }
    } catch (const std::exception &e) {
        ui::msgbox(QStringLiteral("Error in print function T ") + QString::fromUtf8(e.what()));
    }
    // Placed after the try block, so the margins PushButton10_Action set for this job are also
    // cleared when an exception was reported.
    layout.doc.lmarg = lengths::Dots(0);
    layout.doc.tmarg = lengths::Dots(0);
}

} // namespace thermalwin
