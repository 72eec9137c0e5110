// Intermec Direct Protocol: the media and quality settings written into a
// set-up file on the printer and applied, the printer options, the label
// loaded as the PCX image "PCXTMP.PCX", printed with the copy count and
// removed. Lines end with CR LF.
#include "thermalbitmap/bitmap.h"

namespace ThermalPrinter {

namespace {

QByteArray quoted(const QByteArray &text) { return '"' + text + '"'; }

} // namespace

void intermecJob(const CanvasInput &in, LabelJob &job)
{
    const LabelBitmap &bits = *in.blue;
    QByteArray w;
    auto line = [&w](const QByteArray &text) { w += text + "\r\n"; };
    auto file = [&line](const QByteArray &text) { line("PRINT#1," + quoted(text)); };

    line("'Vozazev:2.1:DP");
    line("INPUT OFF");
    line("VERBOFF");
    line("INPUT ON");
    line("SYSVAR(48) = 0");
    line("ERROR 15," + quoted(QByteArrayLiteral("FONT NOT FOUND")));
    line("ERROR 18," + quoted(QByteArrayLiteral("DISK FULL")));
    line("ERROR 26," + quoted(QByteArrayLiteral("PARAMETER TOO LARGE")));
    line("ERROR 27," + quoted(QByteArrayLiteral("PARAMETER TOO SMALL")));
    line("ERROR 37," + quoted(QByteArrayLiteral("CUTTER DEVICE NOT FOUND")));
    line("ERROR 1003," + quoted(QByteArrayLiteral("FIELD OUT OF LABEL")));
    line("SYSVAR(35)=0");
    line("OPEN" + quoted(QByteArrayLiteral("tmp:setup.sys")) + "FOR OUTPUT AS #1");
    line("PRINT #1," + quoted(QByteArrayLiteral("Printing,Media,Print Area,Media Margin (X),0")));
    job.spool(w);

    w.clear();
    const QString type = setting("type");
    if (same(type, "Direct Thermal")) {
        file(QByteArrayLiteral("Printing,Media,Print Method,No Ribbon (DT)"));
    } else if (same(type, "Thermal Transfer")) {
        file(QByteArrayLiteral("MEDIA,PAPER TYPE,TRANSFER"));
        file(QByteArrayLiteral("MEDIA,PAPER TYPE,TRANSFER,RIBBON CONSTANT,95"));
        file(QByteArrayLiteral("MEDIA,PAPER TYPE,TRANSFER,RIBBON FACTOR,15"));
    }
    file(QByteArrayLiteral("Printing,Print Quality,Media Sensitivity,Medium"));
    file(QByteArrayLiteral("Printing,Media,LTS Sensitivity Level,0"));
    job.spool(w);

    w.clear();
    const QString sensing = setting("sensing");
    if (same(sensing, "Plain Paper"))
        file(QByteArrayLiteral("MEDIA,MEDIA TYPE,FIX LENGTH STRIP"));
    else if (same(sensing, "Mark"))
        file(QByteArrayLiteral("MEDIA,MEDIA TYPE,TICKET (w MARK)"));
    else
        file(QByteArrayLiteral("Printing,Media,Media Type,Media With Gaps"));
    file(QByteArrayLiteral("Printing,Media,Start Adjust,-124"));
    file(QByteArrayLiteral("Printing,Media,Stop Adjust,0"));
    job.spool(w);

    w.clear();
    file("Printing,Media,Print Area,Media Width," + latin1(num(mmToDots(setting("width1")))));
    file("Printing,Media,Print Area,Media Length," + latin1(num(mmToDots(setting("FeedLength")))));
    file("Printing,Print Quality,Darkness," + latin1(setting("density")));
    file(QByteArrayLiteral("Printing,Print Quality,Contrast,+0%"));
    file("Printing,Print Quality,Print Speed," + latin1(num(double(whole(val(setting("prspeed")))) * 25)));
    file(QByteArrayLiteral("Printing,Media,Media Calibration Mode,Fast"));
    file(QByteArrayLiteral("Printing,Media,Length (Slow Mode),0"));
    file(QByteArrayLiteral("Printing,Media,Clip Default,On"));
    line("CLOSE #1");
    line("SETUP " + quoted(QByteArrayLiteral("tmp:setup.sys")));
    line("KILL " + quoted(QByteArrayLiteral("tmp:setup.sys")));
    // The peeler switches the label-taken sensor off.
    line(same(setting("peeler"), "Peeler On") ? "LTS& OFF" : "LTS& ON");
    line(val(setting("cutter")) > 0 ? "CUT 294 ON" : "CUT OFF");
    line("CLL");
    line("OPTIMISE " + quoted(QByteArrayLiteral("BATCH")) + " ON");
    line("KILL " + quoted(QByteArrayLiteral("PCXTMP.PCX")));
    job.spool(w);

    // The image as its header and rows, two writes: one after the other in
    // the spool job, they are the file the printer loads.
    const QByteArray header = pcxHeader(bits.width(), bits.height(), whole(val(setting("resolution"))), bits.rowBytes());
    const QByteArray rows = pcxRows(in, 0);
    job.spool("IMAGE LOAD" + quoted(QByteArrayLiteral("PCXTMP.PCX")) + "," +
              QByteArray::number(header.size() + rows.size()) + "," + "\"\"" + "\r\n");
    job.spool(header);
    job.spool(rows);

    w.clear();
    line(QByteArray());
    line("PRPOS 0,0");
    line("DIR 1");
    line("ALIGN 1");
    line("PRIMAGE " + quoted(QByteArrayLiteral("PCXTMP.PCX")));
    const int c = whole(val(in.copies));
    line(c > 1 ? "PRINTFEED " + QByteArray::number(c) : QByteArray("PRINTFEED"));
    line("PRINT KEY OFF");
    line("REMOVE IMAGE " + quoted(QByteArrayLiteral("PCXTMP.PCX")));
    job.spool(w);
}

} // namespace ThermalPrinter
