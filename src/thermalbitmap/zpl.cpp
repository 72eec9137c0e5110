// ZPL: a set-up format, the label downloaded as the stored graphic
// "R:GFX1.GRF" in compressed hexadecimal, a format that prints it with the
// copy count, and one that deletes it. Only the graphic data follows the
// "Send to" setting; the formats go straight into the spool job.
#include "thermalbitmap/bitmap.h"

#include <cmath>

namespace ThermalPrinter {

void zplJob(const CanvasInput &in, LabelJob &job)
{
    const int widthDots = mmToDots(setting("width1"));
    const int lengthDots = mmToDots(setting("FeedLength"));
    const QString darkness = convertlength(setting("density"), 2);
    const int w = in.picture->width();
    const int h = in.picture->height();
    const int b = (w + 7) / 8;
    const bool own = !same(setting("printersettings"), "Yes");

    // Each line appended in place (built as a string of its own, a line
    // cost more than a hundred rows of the image).
    QByteArray head;
    head.reserve(512);
    auto line = [&head](QByteArrayView text) { head.append(text).append("\r\n"); };
    line(QByteArrayLiteral("^XA"));
    if (own) {
        head += same(setting("type"), "Direct Thermal") ? "^MTD\r" : "^MTT\r";
        const QString speed = setting("prspeed");
        if (speed != QLatin1String("0") && !same(speed, "Ignore")) {
            const QByteArray s = latin1(speed);
            head.append("^PR").append(s).append(',').append(s).append(',').append(s).append("\r\n");
        }
        head.append("^SZ2\r\n~SD").append(latin1(darkness)).append("\r\n");
    }
    head.append("^JMA\r\n^MCY\r\n^PMN\r\n^PW").append(QByteArray::number(widthDots)).append("\r\n");
    if (own) {
        const QString sensing = setting("sensing");
        if (same(sensing, "Plain Paper")) {
            head.append("^LL").append(QByteArray::number(lengthDots)).append("\r\n^MNN\r\n");
            const double tear = val(setting("barbell"));
            if (tear != 0) {
                const int dots = std::min(120, whole(convertFromMeas(tear, 2)));
                line(latin1("~TA" + QStringLiteral("%1").arg(dots, 3, 10, QLatin1Char('0'))));
            }
        } else if (same(sensing, "Gap")) {
            line(QByteArrayLiteral("^MNY"));
        } else if (same(sensing, "Mark")) {
            line(QByteArrayLiteral("^MNM"));
        }
        const QString reverse = setting("reverse");
        if (!same(reverse, "Ignore Reverse")) {
            if (same(reverse, "No Reverse"))
                line(QByteArrayLiteral("~JSO"));
            else if (same(reverse, "Reverse Default 90 Percent"))
                line(QByteArrayLiteral("~JSN"));
            else if (same(reverse, "0 percent after print"))
                line(QByteArrayLiteral("~JS0"));
            else
                line(latin1("~JS" + num(whole(val(reverse.left(3))))));
        }
        const QString peeler = setting("peeler");
        if (same(peeler, "Peeler On"))
            line(QByteArrayLiteral("^MMP,Y"));
        else if (same(peeler, "Enable Rewinder"))
            line(QByteArrayLiteral("^MMR"));
        else
            line(val(setting("cutter")) > 0 ? QByteArrayLiteral("^MMC") : QByteArrayLiteral("^MMT"));
    }
    head.append("^JZY\r\n^LH0,0\r\n^LRN\r\n^XZ\r\n~DGR:GFX1.GRF,").append(QByteArray::number(qint64(h) * b));
    head.append(',').append(QByteArray::number(b)).append(',');
    job.spool(head);

    // Each label starts afresh: its first row is never a repeat of the last
    // label's last row.
    lastscanline.clear();
    job.port(zebraencodeBytes(*in.picture, 8 * b, *in.picture));

    QByteArray tail;
    tail.reserve(256);
    tail.append("\r\n^XA\r\n^FO4,6\r\n^XGR:GFX1.GRF,1,1\r\n^FS\r\n^PQ").append(latin1(in.copies));
    const double cut = val(setting("cutter"));
    if (same(setting("peeler"), "Enable Rewinder"))
        tail.append(",0,1,Y");
    else if (cut > 0)
        tail.append(',').append(latin1(num(cut))).append(",1,Y");
    tail.append("\r\n^XZ\r\n^XA\r\n^IDR:GFX1.GRF^FS\r\n^XZ\r\n");
    job.spool(tail);
}

} // namespace ThermalPrinter
