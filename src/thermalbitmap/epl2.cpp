// EPL2: set-up lines, the label as direct graphic writes ("GW") of at most
// 56 dot rows each (luminance test, dark dots 0 bits), then "P" and the
// copy count, straight into the spool job.
#include "thermalbitmap/bitmap.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace ThermalPrinter {

namespace {

constexpr int kStripRows = 56;

// "GW10,<first>,<b>,<rows>," written at o; returns the end. Digits by hand:
// a label has a strip every 56 rows, and building each head as a string
// cost a sixth of the job.
char *stripHead(char *o, int first, int b, int h)
{
    auto number = [&o](int v) { o = std::to_chars(o, o + 12, v).ptr; };
    std::memcpy(o, "GW10,", 5);
    o += 5;
    number(first);
    *o++ = ',';
    number(b);
    *o++ = ',';
    number(std::min(kStripRows, h - first));
    *o++ = ',';
    return o;
}

// The longest head: "GW10," and three numbers of up to eleven characters.
constexpr int kLongestHead = 5 + 3 * 12;

} // namespace

void epl2Job(const CanvasInput &in, LabelJob &job)
{
    const LabelBitmap bits(*in.picture, Darkness::Luminance);
    const int b = bits.rowBytes();
    const int h = bits.height();

    QByteArray head;
    head.reserve(256);
    auto line = [&head](const QString &text) { head.append(latin1(text)).append("\r\n"); };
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
    char first[kLongestHead];
    head.append(first, stripHead(first, 0, b, h) - first);
    job.spool(head);

    // Each strip's head, then its rows packed straight into their places;
    // the buffer has room for the longest heads and is cut to what was
    // written.
    QByteArray image;
    const int strips = (h + kStripRows - 1) / kStripRows;
    image.resize(qsizetype(b) * h + qsizetype(strips) * (2 + kLongestHead));
    char *o = image.data();
    for (int y = 0; y < h; y += kStripRows) {
        if (y > 0) {
            *o++ = '\r';
            *o++ = '\n';
            o = stripHead(o, y, b, h);
        }
        const int rows = std::min(kStripRows, h - y);
        bits.packRows(y, rows, reinterpret_cast<uchar *>(o), b, true);
        o += qsizetype(rows) * b;
        (*in.yield)(rows);
    }
    image.truncate(o - image.constData());
    job.spool(image);
    job.spool("\r\nP" + latin1(in.copies) + "\r\n");
}

} // namespace ThermalPrinter
