// Intermec Direct Protocol: the media and quality settings written into a
// set-up file on the printer and applied, the printer options, the label
// loaded as the PCX image "PCXTMP.PCX", printed with the copy count and
// removed. Lines end with CR LF.
#include "thermalbitmap/bitmap.h"

namespace ThermalPrinter {

namespace {

QByteArray quoted(const QString &text) { return '"' + latin1(text) + '"'; }

} // namespace

void intermecJob(const CanvasInput &in, LabelJob &job)
{
    const LabelBitmap &bits = *in.blue;
    QByteArray w;
    auto line = [&w](const QByteArray &text) { w += text + "\r\n"; };
    auto file = [&line](const QString &text) { line("PRINT#1," + quoted(text)); };

    line("'Vozazev:2.1:DP");
    line("INPUT OFF");
    line("VERBOFF");
    line("INPUT ON");
    line("SYSVAR(48) = 0");
    line("ERROR 15," + quoted(QStringLiteral("FONT NOT FOUND")));
    line("ERROR 18," + quoted(QStringLiteral("DISK FULL")));
    line("ERROR 26," + quoted(QStringLiteral("PARAMETER TOO LARGE")));
    line("ERROR 27," + quoted(QStringLiteral("PARAMETER TOO SMALL")));
    line("ERROR 37," + quoted(QStringLiteral("CUTTER DEVICE NOT FOUND")));
    line("ERROR 1003," + quoted(QStringLiteral("FIELD OUT OF LABEL")));
    line("SYSVAR(35)=0");
    line("OPEN" + quoted(QStringLiteral("tmp:setup.sys")) + "FOR OUTPUT AS #1");
    line("PRINT #1," + quoted(QStringLiteral("Printing,Media,Print Area,Media Margin (X),0")));
    job.spool(w);

    w.clear();
    const QString type = setting("type");
    if (same(type, "Direct Thermal")) {
        file(QStringLiteral("Printing,Media,Print Method,No Ribbon (DT)"));
    } else if (same(type, "Thermal Transfer")) {
        file(QStringLiteral("MEDIA,PAPER TYPE,TRANSFER"));
        file(QStringLiteral("MEDIA,PAPER TYPE,TRANSFER,RIBBON CONSTANT,95"));
        file(QStringLiteral("MEDIA,PAPER TYPE,TRANSFER,RIBBON FACTOR,15"));
    }
    file(QStringLiteral("Printing,Print Quality,Media Sensitivity,Medium"));
    file(QStringLiteral("Printing,Media,LTS Sensitivity Level,0"));
    job.spool(w);

    w.clear();
    const QString sensing = setting("sensing");
    if (same(sensing, "Plain Paper"))
        file(QStringLiteral("MEDIA,MEDIA TYPE,FIX LENGTH STRIP"));
    else if (same(sensing, "Mark"))
        file(QStringLiteral("MEDIA,MEDIA TYPE,TICKET (w MARK)"));
    else
        file(QStringLiteral("Printing,Media,Media Type,Media With Gaps"));
    file(QStringLiteral("Printing,Media,Start Adjust,-124"));
    file(QStringLiteral("Printing,Media,Stop Adjust,0"));
    job.spool(w);

    w.clear();
    file("Printing,Media,Print Area,Media Width," + num(mmToDots(setting("width1"))));
    file("Printing,Media,Print Area,Media Length," + num(mmToDots(setting("FeedLength"))));
    file("Printing,Print Quality,Darkness," + setting("density"));
    file(QStringLiteral("Printing,Print Quality,Contrast,+0%"));
    file("Printing,Print Quality,Print Speed," + num(double(whole(val(setting("prspeed")))) * 25));
    file(QStringLiteral("Printing,Media,Media Calibration Mode,Fast"));
    file(QStringLiteral("Printing,Media,Length (Slow Mode),0"));
    file(QStringLiteral("Printing,Media,Clip Default,On"));
    line("CLOSE #1");
    line("SETUP " + quoted(QStringLiteral("tmp:setup.sys")));
    line("KILL " + quoted(QStringLiteral("tmp:setup.sys")));
    // The peeler switches the label-taken sensor off.
    line(same(setting("peeler"), "Peeler On") ? "LTS& OFF" : "LTS& ON");
    line(val(setting("cutter")) > 0 ? "CUT 294 ON" : "CUT OFF");
    line("CLL");
    line("OPTIMISE " + quoted(QStringLiteral("BATCH")) + " ON");
    line("KILL " + quoted(QStringLiteral("PCXTMP.PCX")));
    job.spool(w);

    const QByteArray image = pcxImage(in, bits.width(), bits.height(), bits.rowBytes(), 0);
    job.spool("IMAGE LOAD" + quoted(QStringLiteral("PCXTMP.PCX")) + "," + QByteArray::number(image.size()) + "," +
              "\"\"" + "\r\n");
    job.spool(image);

    w.clear();
    line(QByteArray());
    line("PRPOS 0,0");
    line("DIR 1");
    line("ALIGN 1");
    line("PRIMAGE " + quoted(QStringLiteral("PCXTMP.PCX")));
    const int c = whole(val(in.copies));
    line(c > 1 ? "PRINTFEED " + QByteArray::number(c) : QByteArray("PRINTFEED"));
    line("PRINT KEY OFF");
    line("REMOVE IMAGE " + quoted(QStringLiteral("PCXTMP.PCX")));
    job.spool(w);
}

} // namespace ThermalPrinter
