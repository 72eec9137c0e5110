// EPL2: set-up lines, the label as direct graphic writes ("GW") of at most
// 56 dot rows each (luminance test, dark dots 0 bits), then "P" and the
// copy count, straight into the spool job.
#include "thermalbitmap/bitmap.h"

#include <cmath>
#include <cstring>

namespace ThermalPrinter {

namespace {

constexpr int kStripRows = 56;

QByteArray stripHead(int first, int b, int h)
{
    return "GW10," + QByteArray::number(first) + "," + QByteArray::number(b) + "," +
           QByteArray::number(std::min(kStripRows, h - first)) + ",";
}

} // namespace

void epl2Job(const CanvasInput &in, LabelJob &job)
{
    const LabelBitmap bits(*in.picture, Darkness::Luminance);
    const int b = bits.rowBytes();
    const int h = bits.height();

    QByteArray head;
    auto line = [&head](const QString &text) { head += latin1(text) + "\r\n"; };
    const QString wd = num(mmToDots(setting("width1")));
    const QString ld = num(mmToDots(setting("FeedLength")));
    const QString gd = num(mmToDots(setting("Gap")));
    line(QStringLiteral("I8,0,001"));
    line(QStringLiteral("JF"));
    line(QStringLiteral("WN"));
    const QString sensing = setting("sensing");
    if (same(sensing, "Plain Paper")) {
        line("Q" + ld + ",0");
    } else if (same(sensing, "Gap")) {
        line(same(setting("make"), "Argox PPLB") ? "Q" + ld + "," + gd : "Q" + ld + ",0" + gd);
    } else if (same(sensing, "Mark")) {
        const int a = whole(val(setting("adjust")));
        line("Q" + ld + ",B" + gd + (a < 0 ? "-" + num(std::fabs(double(a))) : "+" + num(a)));
    }
    line("q" + wd);
    line("D" + setting("density"));
    line("S" + convertspeed(setting("prspeed")));
    const bool direct = same(setting("type"), "Direct Thermal");
    if (same(setting("peeler"), "Peeler On"))
        line(direct ? QStringLiteral("OD,P") : QStringLiteral("OP"));
    else
        line(direct ? QStringLiteral("OD") : QStringLiteral("O"));
    line(same(setting("orientation"), "Rotated") ? QStringLiteral("ZB") : QStringLiteral("ZT"));
    line(QStringLiteral("N"));
    head += stripHead(0, b, h);
    job.spool(head);

    // Each strip's head, then its rows packed straight into their places.
    QByteArray image;
    qsizetype size = qsizetype(b) * h;
    for (int y = kStripRows; y < h; y += kStripRows)
        size += 2 + stripHead(y, b, h).size();
    image.resize(size);
    char *o = image.data();
    for (int y = 0; y < h; ++y) {
        if (y > 0 && y % kStripRows == 0) {
            const QByteArray next = "\r\n" + stripHead(y, b, h);
            std::memcpy(o, next.constData(), size_t(next.size()));
            o += next.size();
        }
        bits.packRow(y, reinterpret_cast<uchar *>(o), true);
        o += b;
        (*in.yield)();
    }
    job.spool(image);
    job.spool("\r\nP" + latin1(in.copies) + "\r\n");
}

} // namespace ThermalPrinter
