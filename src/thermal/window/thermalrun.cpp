// The thermal print run of the current layout (see thermallinks.h): the
// print run places the labels, one page a label, and every finished page
// goes to the printer through the bitmap output.
#include "thermal/window/thermallinks.h"

#include "app/state/enginestate.h"
#include "prefs/prefs.h"
#include "prefs/prefslinks.h"
#include "layout/loader.h"
#include "print/printrun.h"
#include "thermal/bitmap/bitmap.h"
#include "thermal/thermalprinter.h"
#include "thermal/window/printpreview.h"
#include "ui/uiservice.h"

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

// The print run's pages, each one label in picout: a finished page is sent
// through the bitmap output and the picture cleared for the next.
class LabelPages final : public printrun::PageJob {
public:
    LabelPages(QPainter &painter, int count) : m_painter(painter), m_count(count) {}
    QPainter *painter() override { return &m_painter; }
    bool newPage() override
    {
        send();
        return true;
    }
    // A layout without data makes the label count's pages; a layout fed
    // from data makes one a record, whatever this says.
    int fromPage() const override { return 1; }
    int toPage() const override { return m_count; }

    // Sends the label drawn since the last one.
    void send()
    {
        using namespace ThermalPrinter;
        m_painter.end();
        if (init::keyboardandscreens()->altDown()) {
            PrintPreview &preview = PrintPreview::instance();
            preview.show();
            preview.drawLabel(picout);
        }
        // Native command output has written the label's own commands.
        if (pl::thermalout == 1)
            sendcanvas(picout);
        ++sent;
        picout.fill(Qt::white);
        startPainting(m_painter);
    }

    int sent = 0;

private:
    QPainter &m_painter;
    int m_count;
};

} // namespace

void LayoutThermalPrintRun::thermalprintlabel(int mode)
{
    using namespace ThermalPrinter;
    const double keptScaler = pl::scaler;
    const QString queue = gport;
    bool portOpen = false;
    auto reset = qScopeGuard([&] {
        if (portOpen)
            closeport(); // a run that failed hands nothing to the queue
        pl::thermalout = 0;
        pl::scaler = keptScaler;
        pl::lmarg = 0;
        pl::tmarg = 0;
    });
    pl::thermalout = mode == 1 ? 2 : 1;
    try {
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
        if (pl::labellayoutname.isEmpty())
            throw std::runtime_error("no layout is open");
        const int count = qBound(1, whole(val(setting("labelnum(1)"))), 65535);

        if (openport() != 1)
            return; // the port has said why
        portOpen = true;
        // The run can start: the label serial number moves on, once a run.
        printrun::advanceLabelSerial();
        init::saveprefs();

        pl::scaler = dpi / 72.0;
        QPainter painter;
        startPainting(painter);
        LabelPages pages(painter, count);
        // One pass of the print run; its last page is not followed by a
        // next one, so it is sent here.
        auto pass = [&] {
            const int before = pages.sent;
            QString query;
            printrun::run(&painter, query, 2, 0, 0, &pages);
            if (printrun::lastRunPages() > pages.sent - before)
                pages.send();
        };
        // A list of chosen records (the picker's or the quantity window's
        // "key,quantity" lines, each ended by CR): one pass a line, its key
        // in the first print-time entry and its quantity as the duplicates
        // ("*" keeps them, empty is 1). A list of one line is a list too.
        const QStringList lines = pl::globquant.split(QLatin1Char('\r'));
        if (lines.size() >= 2) {
            for (int i = 0; i + 1 < lines.size(); ++i) {
                const QString key = lines[i].section(QLatin1Char(','), 0, 0);
                const QString quantity = lines[i].section(QLatin1Char(','), 1, 1);
                if (pl::customFldLst.isEmpty())
                    pl::customFldLst.append(QStringList{QString(), QString()});
                QStringList &cell = pl::customFldLst[0];
                while (cell.size() < 2)
                    cell << QString();
                cell[1] = key;
                if (quantity != QLatin1String("*"))
                    thermalWin().setText(QStringLiteral("copies"),
                                         quantity.isEmpty() ? QStringLiteral("1") : quantity);
                pass();
            }
        } else {
            pass();
        }
        painter.end();
        closeport();
        portOpen = false;
        if (pages.sent > 0)
            sendfileprinter(spoolPath(), queue);
    } catch (const std::exception &e) {
        ui::msgbox(QStringLiteral("Error in print function T ") + QString::fromUtf8(e.what()));
    }
}

} // namespace thermalwin
