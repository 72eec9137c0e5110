// DPL: system commands that set up the media and open the download of the
// PCX image "gfx1", the image row by row, then a label format that prints
// it with the copy count and the commands that delete it. Lines end with CR.
#include "thermalbitmap/bitmap.h"

namespace ThermalPrinter {

void dplJob(const CanvasInput &in, LabelJob &job)
{
    const LabelBitmap &bits = *in.blue;
    const double hundredths = convertFromMeas(val(setting("FeedLength")), 4);
    const bool cutterUsed = val(setting("cutter")) > 0;
    const QByteArray stx("\x02"), soh("\x01");

    QByteArray head;
    head.reserve(256);
    auto line = [&head](QByteArrayView text) { head.append(text).append('\r'); };
    line(stx + "n");
    line(stx + "M" + latin1(convertlength(QStringLiteral("9999"), 4)));
    line(stx + "O0220");
    if (cutterUsed) {
        line(stx + "V1");
        line(stx + "f295");
    } else {
        line(stx + "V0");
    }
    line(stx + "SG");
    line(soh + "D");
    const QString sensing = setting("sensing");
    if (same(sensing, "Plain Paper")) {
        line(stx + "c" + fixedField(hundredths, 4));
    } else if (same(sensing, "Mark")) {
        line(stx + "c0000");
        line(stx + "r");
    } else {
        line(stx + "c0000");
        line(stx + "e");
    }
    line(stx + "ICPgfx1");
    job.spool(head);

    const int padded = pcxPaddedWidth(bits.width());
    job.spool(pcxHeader(padded - 2, std::max(0, bits.height() - 2), whole(val(setting("resolution"))), padded / 8));
    job.spool(pcxRows(in, (padded - bits.width()) / 8));

    QByteArray format;
    format.reserve(256);
    auto fline = [&format](QByteArrayView text) { format.append(text).append('\r'); };
    fline(QByteArray());
    fline(stx + "L");
    fline("H" + latin1(convertlength(setting("density").trimmed(), 2)));
    fline("D11");
    fline("P" + latin1(convertspeed(setting("prspeed"))));
    fline("pE");
    fline("S" + latin1(convertspeed(setting("prspeed"))));
    if (cutterUsed)
        fline(":" + latin1(convertlength(setting("cutter").trimmed(), 4)));
    fline("A2");
    fline(same(setting("make"), "Argox PPLA") ? "1Y1100000010000gfx1" : "1Y1100000000000gfx1");
    // A count above 9999 goes out as 9999, not as its last four digits.
    fline("Q" + fixedField(copyCount(in.copies), 4));
    fline("E");
    fline(stx + "xCGgfx1");
    fline(stx + "zC");
    job.spool(format);
}

} // namespace ThermalPrinter
