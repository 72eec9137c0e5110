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

    job.spool(esc + "D" + fixedField(pitch, 4) + "," + fixedField(width, 4) + "," + fixedField(length, 4) + kEnd + esc +
              "AX;+000,+000,+00" + kEnd + esc + "AY;+" + latin1(convertlength(darkness, 2)) + ",0" + kEnd + esc + "C" +
              kEnd);
    job.spool(esc + "SG;0000,0000," + fixedField(bits.width(), 4) + "," + fixedField(mmToDots(setting("FeedLength")), 4));
    job.spool(",6," + pcxHeader(bits.width(), bits.height(), whole(val(setting("resolution"))), bits.rowBytes()));
    job.spool(pcxRows(in, 0));

    const QString sensing = setting("sensing");
    const QString speed = setting("prspeed");
    const QString type = setting("type");
    QByteArray issue = kEnd + esc + "XS;I," + fixedField(copyCount(in.copies), 4) + "," +
                       latin1(convertlength(setting("cutter").trimmed(), 3));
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
