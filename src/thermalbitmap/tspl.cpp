// TSPL: set-up lines, one BITMAP command carrying the whole label (dark
// dots 0 bits) and PRINT with the copy count, straight into the spool job.
#include "state/numbertext.h"
#include "thermalbitmap/bitmap.h"

namespace ThermalPrinter {

using numbertext::twoDecimals;

void tsplJob(const CanvasInput &in, LabelJob &job)
{
    const LabelBitmap &bits = *in.blue;
    QByteArray head;
    head.reserve(256);
    auto line = [&head](const QString &text) { head.append(latin1(text)).append("\r\n"); };
    line("SIZE " + twoDecimals(val(setting("width1"))) + " mm, " + twoDecimals(val(setting("FeedLength"))) + " mm");
    const QString sensing = setting("sensing");
    if (same(sensing, "Plain Paper"))
        line(QStringLiteral("GAP 0 mm, 0 mm"));
    // The media lengths go out as numbers: a box left empty or holding a
    // word made "GAP  mm, 0 mm", which the printer cannot read; it is 0 mm,
    // as every other language reads it.
    else if (same(sensing, "Gap"))
        line("GAP " + num(val(setting("Gap"))) + " mm, " + num(val(setting("barbell"))) + " mm");
    else if (same(sensing, "Mark"))
        line("BLINE " + num(val(setting("FeedLength"))) + " mm," + num(val(setting("Gap"))) + " mm");
    // "Ignore" keeps the speed set on the printer, as in ZPL: "SPEED Ignore"
    // is no command.
    const QString speed = setting("prspeed");
    if (val(speed) > 0)
        line("SPEED " + speed.trimmed());
    line("DENSITY " + setting("density"));
    const bool peel = same(setting("peeler"), "Peeler On");
    if (!peel)
        line(QStringLiteral("SET TEAR ON"));
    line(same(setting("orientation"), "Rotated") ? QStringLiteral("DIRECTION 1,0") : QStringLiteral("DIRECTION 0,0"));
    if (peel)
        line(QStringLiteral("SET PEEL ON"));
    const QString cutter = setting("cutter").trimmed();
    if (val(cutter) > 0) {
        line(QStringLiteral("SET PEEL OFF"));
        line("SET CUTTER " + cutter);
    } else {
        head += "SET CUTTER OFF\r";
    }
    line(QStringLiteral("CLS"));
    head += "BITMAP 0,0," + QByteArray::number(bits.rowBytes()) + "," + QByteArray::number(bits.height()) + ",1,";
    job.spool(head);

    const int b = bits.rowBytes();
    QByteArray tail(qsizetype(b) * bits.height(), Qt::Uninitialized);
    for (int y = 0; y < bits.height(); y += kBandRows) {
        const int rows = std::min(kBandRows, bits.height() - y);
        bits.packRows(y, rows, reinterpret_cast<uchar *>(tail.data()) + qsizetype(y) * b, b, true);
        (*in.yield)(rows);
    }
    tail += "\r\nPRINT " + latin1(in.copies) + ",1\r\n";
    job.spool(tail);
}

} // namespace ThermalPrinter
