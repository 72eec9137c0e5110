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

    // Each line's parts appended in place, the control characters written
    // into the literals (joined as strings of their own, STX + "n" and the
    // like, every line cost an allocation).
    QByteArray head;
    head.reserve(256);
    head.append("\x02" "n\r\x02" "M9999\r");
    head.append("\x02" "O0220\r");
    head.append(cutterUsed ? QByteArrayView("\x02" "V1\r\x02" "f295\r") : QByteArrayView("\x02" "V0\r"));
    head.append("\x02" "SG\r\x01" "D\r");
    const QString sensing = setting("sensing");
    if (same(sensing, "Plain Paper"))
        head.append("\x02" "c").append(fixedField(hundredths, 4)).append('\r');
    else if (same(sensing, "Mark"))
        head.append("\x02" "c0000\r\x02" "r\r");
    else
        head.append("\x02" "c0000\r\x02" "e\r");
    head.append("\x02" "ICPgfx1\r");
    job.spool(head);

    const int padded = pcxPaddedWidth(bits.width());
    job.spool(pcxHeader(padded - 2, std::max(0, bits.height() - 2), whole(val(setting("resolution"))), padded / 8));
    job.spool(pcxRows(in, (padded - bits.width()) / 8));

    QByteArray format;
    format.reserve(256);
    const QByteArray speed = latin1(convertspeed(setting("prspeed")));
    format.append("\r\x02" "L\rH").append(latin1(convertlength(setting("density").trimmed(), 2))).append('\r');
    format.append("D11\rP").append(speed).append("\rpE\rS").append(speed).append('\r');
    if (cutterUsed)
        format.append(':').append(latin1(convertlength(setting("cutter").trimmed(), 4))).append('\r');
    format.append("A2\r");
    format.append(same(setting("make"), "Argox PPLA") ? "1Y1100000010000gfx1\r" : "1Y1100000000000gfx1\r");
    // A count above 9999 goes out as 9999, not as its last four digits.
    format.append('Q').append(fixedField(copyCount(in.copies), 4)).append('\r');
    format.append("E\r\x02" "xCGgfx1\r\x02" "zC\r");
    job.spool(format);
}

} // namespace ThermalPrinter
