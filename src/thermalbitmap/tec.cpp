// TEC: size, offset and darkness commands, one graphic command carrying the
// label as a PCX image, and the issue command with the copy count. Every
// command starts with ESC and ends with LF NUL.
#include "thermalbitmap/bitmap.h"

namespace ThermalPrinter {

namespace {

const QByteArray kEnd("\n\0", 2);

} // namespace

void tecJob(const CanvasInput &in, LabelJob &job)
{
    const LabelBitmap &bits = *in.blue;
    const double width = convertFromMeas(val(setting("width1")), 9);
    const double length = convertFromMeas(val(setting("FeedLength")), 9);
    const double pitch = convertFromMeas(val(setting("FeedLength")) + val(setting("Gap")), 9);
    const QString darkness = setting("density");
    const QByteArray esc("\x1b");

    // Each write's parts appended in place to one buffer with room for
    // them: joined as strings of their own they cost a tenth of a label.
    QByteArray size;
    size.reserve(128);
    size.append(esc).append('D').append(fixedField(pitch, 4)).append(',').append(fixedField(width, 4)).append(',');
    size.append(fixedField(length, 4)).append(kEnd);
    size.append(esc).append("AX;+000,+000,+00").append(kEnd);
    size.append(esc).append("AY;+").append(latin1(convertlength(darkness, 2))).append(",0").append(kEnd);
    size.append(esc).append('C').append(kEnd);
    job.spool(size);
    QByteArray graphic;
    graphic.reserve(32);
    graphic.append(esc).append("SG;0000,0000,").append(fixedField(bits.width(), 4)).append(',');
    graphic.append(fixedField(mmToDots(setting("FeedLength")), 4));
    job.spool(graphic);
    QByteArray header;
    header.reserve(136);
    header.append(",6,").append(pcxHeader(bits.width(), bits.height(), whole(val(setting("resolution"))), bits.rowBytes()));
    job.spool(header);
    job.spool(pcxRows(in, 0));

    const QString sensing = setting("sensing");
    const QString speed = setting("prspeed");
    const QString type = setting("type");
    QByteArray issue;
    issue.reserve(64);
    issue.append(kEnd).append(esc).append("XS;I,").append(fixedField(copyCount(in.copies), 4)).append(',');
    issue.append(latin1(convertlength(setting("cutter").trimmed(), 3)));
    issue += same(sensing, "Plain Paper") ? "0" : same(sensing, "Mark") ? "1" : "2";
    issue += same(setting("peeler"), "Peeler On") ? "D" : "C";
    issue += (speed == QLatin1String("0") || speed == QLatin1String("10")) ? QByteArray("A") : latin1(speed);
    issue += same(type, "Direct Thermal") ? "0" : same(type, "Thermal Transfer") ? "1" : "";
    issue += same(setting("orientation"), "Rotated") ? "1" : "0";
    issue += "0" + kEnd;
    if (val(setting("cutter")) > 0)
        issue += esc + "IB" + kEnd;
    job.spool(issue);
}

} // namespace ThermalPrinter
