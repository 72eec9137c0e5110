#pragma once
// Module ThermalPrinter: thermal label printer output.
//
// A job is collected in the file "spool" of the preferences folder and handed
// whole to the printer's CUPS queue with `lpr -l -P queue path`:
//   openport() == 1 → writes → closeport() → sendfileprinter(spoolPath(), gport)
// Writes go through writetocurrentport (which follows the "Send to" setting
// and the per-write pause) or straight into spoolfiler. The job is kept in
// memory until closeport, so that a job goes whole to one place: to
// "Printlog" in the preferences folder when any write of it was logged,
// otherwise to the spool file; a job never reaches the printer in part.
//
// Every setting is read live through thermalWin() (livesettings.h).
#include "barcodes/labelcommands.h"
#include "state/runstate.h"
#include "thermal/livesettings.h"

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>

namespace ThermalPrinter {

// ---- The spool stream ---------------------------------------------------------

// The open job. Text goes out one byte per character: characters up to 255
// as that byte, any other as "?".
class SpoolStream {
public:
    bool isOpen() const { return m_open; }
    // Appends to the job; false (and nothing kept) when no job is open.
    bool write(const QByteArray &bytes);
    bool write(const QString &text);
    // The job so far.
    const QByteArray &bytes() const { return m_job; }
    // Shows "Send exception", once per job.
    void showFailure();
    // Counts the jobs opened, so a message can be shown once per job.
    quint64 serial() const { return m_serial; }

private:
    friend int openport();
    friend void closeport();
    friend void writebytestocurrentport(const QByteArray &);
    friend void marklabel();
    friend void droplabel();
    friend void resetState();
    QFile m_file;
    QByteArray m_job;
    bool m_open = false;
    bool m_logged = false;     // a write of this job went to the log
    bool m_failShown = false;  // the job's write failure has been shown
    qsizetype m_labelStart = 0;
    quint64 m_serial = 0;
};

// ---- Module state ----------------------------------------------------------------

// The printer languages' control characters. They never change, so they are
// constants: a job formed before the settings window opened gets the same
// bytes as one formed after.
inline const QString cr = QStringLiteral("\r");        // CR, 13
inline const QString lineend = QStringLiteral("\n");   // LF, 10
inline const QString stx = QStringLiteral("\x02");     // STX, 2
inline const QString etx = QStringLiteral("\x03");     // ETX, 3
inline const QString si = QStringLiteral("\x0f");      // SI, 15
inline const QString esc = QStringLiteral("\x1b");     // ESC, 27 (the IPL header's mode commands)

extern QString gport; // the CUPS queue that jobs are handed to
extern QString glang; // the language code of calibration and reset
extern SpoolStream spoolfiler;
extern QImage picout;        // the label picture of a bitmap run
extern int graphicsmode;     // the EZPL header's graphics mode
extern double glength;       // DPL label length, hundredths of an inch
extern int inmecfld;         // IPL field number of the current label
extern QString lastscanline; // last ZPL image row, uncompressed

// True while a bitmap label is being formed (its pixel loops let the event
// loop run): openport then refuses, so a job opened from an event handled
// meanwhile cannot end the print run's job and swallow the label.
extern bool formingLabel;

// How long sendfileprinter waits for lpr before it gives up (ms).
extern int lprTimeoutMs;

// Start values of everything above.
void resetState();

// ---- The output port ------------------------------------------------------------

// The spool file's path: the preferences folder's "spool".
QString spoolPath();
// The log file's path: the preferences folder's "Printlog".
QString logPath();

// Creates the spool file anew and opens a job; 1 when open, 0 otherwise
// (the message names the file). An open job is closed first. While a bitmap
// label is being formed it returns 0 and does nothing.
int openport();
// Writes data to the job (or, with "Send to" on the log, marks the job for
// "Printlog"), then pauses for the "Pauselength" setting. A failure shows
// "Send exception" once per job.
void writetocurrentport(const QString &data);
// The same for bytes that are already the job's (a bitmap's image data).
void writebytestocurrentport(const QByteArray &bytes);
// Appends data to "Printlog" unchanged.
void updatelog(const QByteArray &data);
// Ends the job: its bytes go whole to "Printlog" when one of its writes was
// logged, else to the spool file. Does nothing when no job is open.
void closeport();
// Hands the file to the queue: lpr -l -P queue path, one argument each. An
// empty or missing file is not handed over and nothing is shown. lpr's
// failure, or its not finishing in time, shows "Cannot send file to printer"
// with lpr's error line (a queue that is no longer there is said by its
// name instead); no queue chosen is said without running lpr, and a
// stopped queue that took the job is said to hold it. A job taken is then
// followed for a few seconds: one that its printer has not taken by then
// (the printer off or unreachable) is said to wait in the queue, where it
// stays. Returns whether the queue took the job.
bool sendfileprinter(const QString &path, const QString &queue);
// Whether a queue is chosen for the thermal jobs: gport holds "No Printer
// Selected" until one is (or once the one chosen is no longer installed).
bool queueChosen(const QString &queue);
// What the thermal printer window says when none is.
QString noQueueChosen();
// The same hand-off without a message: why the queue did not take the job
// (lpr's error line, its not starting or not finishing in time), empty once
// it did. For callers that ask their own question on a failure.
QString lprfile(const QString &path, const QString &queue);
// Whether the queue is stopped: it takes jobs and holds them until the
// printer is started again. A state lpstat cannot read counts as running.
bool queueStopped(const QString &queue);
// Whether a sendfileprinter since the last call found its queue deleted
// (said by name, nothing sent); the call forgets it.
bool takeQueueGone();
// Whether the print system has no queue of that name (deleted since it was
// chosen); false when lpstat cannot tell.
bool queueGone(const QString &queue);
// What is said of a job a stopped queue took and holds.
QString stoppedQueueText(const QString &queue);
// What is said of a job the queue took but its printer has not, a few
// seconds after the hand-off: it waits in the queue and prints once the
// printer answers.
QString notReachedText(const QString &queue);
// Progress hook called before writes; does nothing.
void progresson();
// Where the current label begins in the job; droplabel() takes the bytes
// written since then back out (a label that failed to draw).
void marklabel();
void droplabel();

// Waits tim milliseconds with the event loop turning. Returns 0.
int Delay_It(int tim);
// The GS1-128 data form for the EZPL barcode command: the data as given.
QString EAN128Encode(const QString &data);

// ---- Makes and languages ---------------------------------------------------------

enum class Family { None, EZPL, TSPL, EPL2, ZPL, DPL, TEC, IntermecDP, DYMO, BMP, IPL };

struct ChainEntry {
    const char *text;
    Family family;
};

// Each operation's chain, in test order; the first entry whose text equals
// the make (letter case ignored, no trimming) decides; no match is None.
extern const std::vector<ChainEntry> bitmapChain;
extern const std::vector<ChainEntry> nativeChain;
Family familyOf(const std::vector<ChainEntry> &chain, const QString &make);

// The highest darkness a language's printers take (EPL2's D, TSPL's
// DENSITY: 15), -1 where the window's own list (0 to 20) is within it.
int mostDarkness(Family family);
// The language's name as its printers' manuals give it.
QString familyName(Family family);

// Calibration and reset: one row per group of language codes.
struct ServiceCommands {
    QStringList codes;
    QByteArray calibrate; // empty: the group has no calibration command
    QByteArray reset;
};
extern const std::vector<ServiceCommands> serviceChain;
// The command of the language code (empty when it has none).
QByteArray calibrationCommand(const QString &code);
QByteArray resetCommand(const QString &code);

// Sends the calibration / factory reset command of glang to gport as a job of
// its own. A code without a command sends nothing.
void calibrate();
void printerdefaults();

// ---- Conversions ---------------------------------------------------------------

// The number at the start of a text ("." decimal point); 0 when none.
double val(const QString &text);
// A number as the commands write it: whole numbers without a point.
QString num(double v);
// A number as a whole Int32: cut toward zero, held to the Int32 range.
int whole(double v);

// Length conversion at a given resolution (pure), and at the resolution
// setting (300 when it reads below 1); the latter records globres.
double convertFromMeas(double value, int unit, double resolution);
double convertFromMeas(double value, int unit);
QString convertlength(const QString &text, int n);
QString convertspeed(const QString &speed, const QString &make);
QString convertspeed(const QString &speed);
QString convertrot(const QString &degrees, const QString &make);
QString convertrot(const QString &degrees);
QString convertbarwidth(int w);
double chlineheight(double points);
QString datafontsmooth(int points);
QString convertchfont(double points);
QString convertelfont(double points);
// The EPL2 line step of a point size (the size bounds of convertelfont).
double epl2lineheight(double points);
double convertdmfont(const QString &font);
QString convertzebfont(const QString &height);
QString convertbarcode(const QString &type, const QString &readable, const QString &make);
QString convertbarcode(const QString &type, const QString &readable);

// ---- Native label commands -------------------------------------------------------

// A text element: fields as the label renderer gives them.
struct TextFields {
    QString x, y;     // printer dots
    QString size;     // points
    QString reverse;  // "R": white on black
    QString text;     // lines separated by CR
    QString rotation; // degrees
    QString dplfont;  // "0" to "8": a DPL bitmap font
    QString spacing;  // extra line step, dots
    // The run's dots per point: EZPL places a text by its foot, so the text
    // is lifted by its size in dots.
    double scaler = 0;
    // Cuts a "|"-separated parameter string.
    static TextFields parse(const QString &params);
};

// A barcode element.
struct BarcodeFields {
    QString x, y;     // printer dots
    QString height;   // millimetres
    QString width;    // module width
    QString type;     // symbology name
    QString readable; // human-readable flag
    QString data;
    QString rotation; // degrees
    static BarcodeFields parse(const QString &params);
};

// Label header: "width mm|length mm|mode".
void dostart(const QString &params);
void dotext(const TextFields &f);
void dotext(const QString &params, double scaler = 0);
void dobarcode(const BarcodeFields &f);
void dobarcode(const QString &params);
// A layout's barcode element in the printer's own commands: the layout's
// symbology (whichever name or alias the layout uses for it) becomes the
// name the command tables know ("Code 128" → "COD128", "EAN 13" → "EAN_13"
// …), so the barcode is not lost on makes that know only those; other names
// are handed on as the layout writes them.
QString commandSymbology(const barcodes::Symbology &symbology, const QString &layoutName);
// The label walk's commands, read field by field: numbers are written as
// the commands write them, the record's text and data go whole into the
// writer, which makes them safe for its language.
void dotext(const labelcommands::Text &command);
// A barcode element keeps within its frame: its narrow bar is the widest
// whole number of dots, up to the element's own, at which the bars the
// printer draws for the data fit across the frame. One that does not fit
// at one dot a bar is not written, and the text says why ("" when it was
// written).
QString dolayoutbarcode(const labelcommands::Barcode &command);
// The dots across the bars a printer draws for the data in the symbology
// (the table's name: "Code 39", "ITF" …) at narrow bar n and wide bar w
// (the wide elements of Code 39 and ITF; the others' modules are n), with
// the check digit UPC-A sets beside its bars when the text is printed;
// 0 for a symbology not counted here.
qint64 barsAcross(const QString &symbology, const QString &data, bool readable, qint64 n, qint64 w);
// Print command with the copy count as typed.
void doprin(const QString &quantity);

// Record data made safe inside one field of each language.
QString zplField(const QString &data); // ^FH form, UTF-8: ^ ~ _, control bytes and bytes beyond ASCII as _hh
QString epl2Field(const QString &data); // " and \ escaped, control bytes dropped
QString plainField(const QString &data); // control bytes dropped (EZPL, DPL)
QString iplField(const QString &data);   // control bytes and ";" dropped

} // namespace ThermalPrinter
