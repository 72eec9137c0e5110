// Intermec Direct Protocol: the media and quality settings written into a
// set-up file on the printer and applied, the printer options, the label
// loaded as the PCX image "PCXTMP.PCX", printed with the copy count and
// removed. Lines end with CR LF.
#include "thermalbitmap/bitmap.h"

namespace ThermalPrinter {

namespace {

// One write's lines, each appended in place to one buffer: built as
// strings of their own (a line, a quoted part, the line end) the set-up's
// forty lines cost more than the rest of a small label.
class Lines {
public:
    Lines() { m_w.reserve(1024); }
    void line(QByteArrayView text) { m_w.append(text).append("\r\n"); }
    // A line written into the printer's set-up file: PRINT#1,"text".
    void file(QByteArrayView text) { m_w.append("PRINT#1,\"").append(text).append("\"\r\n"); }
    // The lines so far, as one write; the next write starts empty.
    QByteArray take()
    {
        QByteArray out = std::move(m_w);
        m_w = QByteArray();
        m_w.reserve(1024);
        return out;
    }

private:
    QByteArray m_w;
};

// The writes that no setting changes, or that one setting picks whole, as
// text kept in the program: a label's job takes them without forming them
// line by line (that was most of a label's fixed cost).
#define HX_FILE_LINE(text) "PRINT#1,\"" text "\"\r\n"

// The set-up file opened.
const QByteArray kOpening = QByteArrayLiteral("'Vozazev:2.1:DP\r\n"
                                              "INPUT OFF\r\n"
                                              "VERBOFF\r\n"
                                              "INPUT ON\r\n"
                                              "SYSVAR(48) = 0\r\n"
                                              "ERROR 15,\"FONT NOT FOUND\"\r\n"
                                              "ERROR 18,\"DISK FULL\"\r\n"
                                              "ERROR 26,\"PARAMETER TOO LARGE\"\r\n"
                                              "ERROR 27,\"PARAMETER TOO SMALL\"\r\n"
                                              "ERROR 37,\"CUTTER DEVICE NOT FOUND\"\r\n"
                                              "ERROR 1003,\"FIELD OUT OF LABEL\"\r\n"
                                              "SYSVAR(35)=0\r\n"
                                              "OPEN\"tmp:setup.sys\"FOR OUTPUT AS #1\r\n"
                                              "PRINT #1,\"Printing,Media,Print Area,Media Margin (X),0\"\r\n");

// The print method for the "type" setting, then the quality lines.
#define HX_QUALITY                                                                                                 \
    HX_FILE_LINE("Printing,Print Quality,Media Sensitivity,Medium")                                                \
    HX_FILE_LINE("Printing,Media,LTS Sensitivity Level,0")
const QByteArray kDirectThermal =
    QByteArrayLiteral(HX_FILE_LINE("Printing,Media,Print Method,No Ribbon (DT)") HX_QUALITY);
const QByteArray kThermalTransfer = QByteArrayLiteral(HX_FILE_LINE("MEDIA,PAPER TYPE,TRANSFER") HX_FILE_LINE(
    "MEDIA,PAPER TYPE,TRANSFER,RIBBON CONSTANT,95") HX_FILE_LINE("MEDIA,PAPER TYPE,TRANSFER,RIBBON FACTOR,15") HX_QUALITY);
const QByteArray kOtherType = QByteArrayLiteral(HX_QUALITY);

// The media type for the "sensing" setting, then the start and stop.
#define HX_ADJUST HX_FILE_LINE("Printing,Media,Start Adjust,-124") HX_FILE_LINE("Printing,Media,Stop Adjust,0")
const QByteArray kPlainPaper = QByteArrayLiteral(HX_FILE_LINE("MEDIA,MEDIA TYPE,FIX LENGTH STRIP") HX_ADJUST);
const QByteArray kMark = QByteArrayLiteral(HX_FILE_LINE("MEDIA,MEDIA TYPE,TICKET (w MARK)") HX_ADJUST);
const QByteArray kGaps = QByteArrayLiteral(HX_FILE_LINE("Printing,Media,Media Type,Media With Gaps") HX_ADJUST);

} // namespace

void intermecJob(const CanvasInput &in, LabelJob &job)
{
    const LabelBitmap &bits = *in.blue;
    Lines w;
    auto line = [&w](QByteArrayView text) { w.line(text); };
    auto file = [&w](QByteArrayView text) { w.file(text); };

    job.spool(kOpening);

    const QString type = setting("type");
    job.spool(same(type, "Direct Thermal")     ? kDirectThermal
              : same(type, "Thermal Transfer") ? kThermalTransfer
                                               : kOtherType);

    const QString sensing = setting("sensing");
    job.spool(same(sensing, "Plain Paper") ? kPlainPaper : same(sensing, "Mark") ? kMark : kGaps);

    file("Printing,Media,Print Area,Media Width," + latin1(num(mmToDots(setting("width1")))));
    file("Printing,Media,Print Area,Media Length," + latin1(num(mmToDots(setting("FeedLength")))));
    file("Printing,Print Quality,Darkness," + latin1(setting("density")));
    file("Printing,Print Quality,Contrast,+0%");
    file("Printing,Print Quality,Print Speed," + latin1(num(double(whole(val(setting("prspeed")))) * 25)));
    file("Printing,Media,Media Calibration Mode,Fast");
    file("Printing,Media,Length (Slow Mode),0");
    file("Printing,Media,Clip Default,On");
    line("CLOSE #1");
    line("SETUP \"tmp:setup.sys\"");
    line("KILL \"tmp:setup.sys\"");
    // The peeler switches the label-taken sensor off.
    line(same(setting("peeler"), "Peeler On") ? "LTS& OFF" : "LTS& ON");
    line(val(setting("cutter")) > 0 ? "CUT 294 ON" : "CUT OFF");
    line("CLL");
    line("OPTIMISE \"BATCH\" ON");
    line("KILL \"PCXTMP.PCX\"");
    job.spool(w.take());

    // The image as its header and rows, two writes: one after the other in
    // the spool job, they are the file the printer loads.
    const QByteArray header = pcxHeader(bits.width(), bits.height(), whole(val(setting("resolution"))), bits.rowBytes());
    const QByteArray rows = pcxRows(in, 0);
    job.spool("IMAGE LOAD\"PCXTMP.PCX\"," + QByteArray::number(header.size() + rows.size()) + ",\"\"\r\n");
    job.spool(header);
    job.spool(rows);

    line({});
    line("PRPOS 0,0");
    line("DIR 1");
    line("ALIGN 1");
    line("PRIMAGE \"PCXTMP.PCX\"");
    const int c = whole(val(in.copies));
    line(c > 1 ? "PRINTFEED " + QByteArray::number(c) : QByteArray("PRINTFEED"));
    line("PRINT KEY OFF");
    line("REMOVE IMAGE \"PCXTMP.PCX\"");
    job.spool(w.take());
}

} // namespace ThermalPrinter
