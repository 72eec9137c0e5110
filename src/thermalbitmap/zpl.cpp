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
        if (speed != QLatin1String("0") && !same(speed, "Ignore"))
            line(latin1("^PR" + speed + "," + speed + "," + speed));
        line(QByteArrayLiteral("^SZ2"));
        line(latin1("~SD" + darkness));
    }
    line(QByteArrayLiteral("^JMA"));
    line(QByteArrayLiteral("^MCY"));
    line(QByteArrayLiteral("^PMN"));
    line("^PW" + QByteArray::number(widthDots));
    if (own) {
        const QString sensing = setting("sensing");
        if (same(sensing, "Plain Paper")) {
            line("^LL" + QByteArray::number(lengthDots));
            line(QByteArrayLiteral("^MNN"));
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
    line(QByteArrayLiteral("^JZY"));
    line(QByteArrayLiteral("^LH0,0"));
    line(QByteArrayLiteral("^LRN"));
    line(QByteArrayLiteral("^XZ"));
    head += "~DGR:GFX1.GRF," + QByteArray::number(qint64(h) * b) + "," + QByteArray::number(b) + ",";
    job.spool(head);

    // Each label starts afresh: its first row is never a repeat of the last
    // label's last row.
    lastscanline.clear();
    job.port(zebraencodeBytes(*in.picture, 8 * b, *in.picture));

    QByteArray tail;
    tail.reserve(256);
    auto tline = [&tail](QByteArrayView text) { tail.append(text).append("\r\n"); };
    tline(QByteArray());
    tline(QByteArrayLiteral("^XA"));
    tline(QByteArrayLiteral("^FO4,6"));
    tline(QByteArrayLiteral("^XGR:GFX1.GRF,1,1"));
    tline(QByteArrayLiteral("^FS"));
    const QString q = in.copies;
    const double cut = val(setting("cutter"));
    if (same(setting("peeler"), "Enable Rewinder"))
        tline(latin1("^PQ" + q + ",0,1,Y"));
    else if (cut > 0)
        tline(latin1("^PQ" + q + "," + num(cut) + ",1,Y"));
    else
        tline(latin1("^PQ" + q));
    tline(QByteArrayLiteral("^XZ"));
    tline(QByteArrayLiteral("^XA"));
    tline(QByteArrayLiteral("^IDR:GFX1.GRF^FS"));
    tline(QByteArrayLiteral("^XZ"));
    job.spool(tail);
}

} // namespace ThermalPrinter
