// EZPL: the set-up as "^" commands, then one "G" line per dot row (the row
// length as one byte, then the row), then "E". Lines end with CR alone.
#include "thermalbitmap/bitmap.h"

#include <cmath>
#include <cstring>

namespace ThermalPrinter {

void ezplJob(const CanvasInput &in, LabelJob &job)
{
    const LabelBitmap &bits = *in.blue;
    const int b = bits.rowBytes();
    // The row length travels in one byte.
    if (b > 255)
        throw TooBig();

    QByteArray setup;
    setup.reserve(256);
    auto line = [&setup](const QString &text) { setup.append(latin1(text)).append('\r'); };
    const QString length = num(std::floor(val(setting("FeedLength"))));
    // The gap as a number: a box left empty gives 0 mm, not "^Q18," with
    // its gap missing.
    const QString gap = num(val(setting("Gap")));
    const QString sensing = setting("sensing");
    if (same(sensing, "Plain Paper")) {
        line("^Q" + length + ",0," + length);
    } else if (same(sensing, "Gap")) {
        line("^Q" + length + "," + gap);
    } else if (same(sensing, "Mark")) {
        const int a = whole(val(setting("adjust")));
        line("^Q" + length + "," + gap + "," + num(std::fabs(double(a))) + (a < 0 ? "-" : "+"));
    }
    line("^H" + convertlength(setting("density"), 2));
    line("^S" + num(std::floor(val(setting("prspeed")))));
    line("^W" + num(std::floor(val(setting("width1")))));
    const bool peel = same(setting("peeler"), "Peeler On");
    line(peel ? QStringLiteral("^O1") : QStringLiteral("^O0"));
    if (peel)
        line(QStringLiteral("^E1"));
    const QString cutter = setting("cutter").trimmed();
    if (val(cutter) > 0)
        line("^D" + cutter);
    line(QStringLiteral("^R20"));
    line(same(setting("type"), "Direct Thermal") ? QStringLiteral("^AD") : QStringLiteral("^AT"));
    line("^P" + in.copies);
    line(QStringLiteral("^L"));
    line(QStringLiteral("~G"));
    job.port(setup);

    // Each row packed straight into its place between "G", its length and CR.
    QByteArray image(qsizetype(bits.height()) * (b + 3) + 2, Qt::Uninitialized);
    char *o = image.data();
    for (int y = 0; y < bits.height(); y += kBandRows) {
        const int rows = std::min(kBandRows, bits.height() - y);
        bits.packRows(y, rows, reinterpret_cast<uchar *>(o + 2), b + 3);
        for (int r = 0; r < rows; ++r, o += b + 3) {
            o[0] = 'G';
            o[1] = char(b);
            o[b + 2] = '\r';
        }
        (*in.yield)(rows);
    }
    std::memcpy(o, "E\r", 2);
    job.port(image);
}

} // namespace ThermalPrinter
