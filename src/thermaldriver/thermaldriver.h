#pragma once
// Module ThermalDriver: what the print system knows of the thermal label
// printers. The maker's USB backend "pusb" is only looked for (installing it
// needs administrator rights and belongs to the printer set-up); the USB
// printers come from CUPS's own usb backend through the scheduler
// (lpinfo); the installed queues of the maker's driver are those whose
// driver options hold "Talk/Talk".
//
// Every CUPS tool runs through runTool: an argument vector (queue names are
// one argument each, never shell text), LC_ALL=C.UTF-8 so the tools' output
// is not translated, a time limit and the exit status read.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace ThermalDriver {

// ---- Running the CUPS tools ------------------------------------------------

struct ToolRun {
    bool ok = false;   // started, finished in time, exit status 0
    QString out;       // standard output (UTF-8)
    QString error;     // the first line of the error output, or why it failed
};
// lpoptions gets 10 s, the other tools 30 s.
int timeLimitMs(const QString &program);
ToolRun runTool(const QString &program, const QStringList &args);
ToolRun runTool(const QString &program, const QStringList &args, int timeoutMs);

// The lines of a tool's output: CR LF, CR and LF each end a line; a last line
// without a line end counts, the empty piece after a final line end does not.
QStringList outputLines(const QString &text);

// "device for QUEUE: URI" → (queue, uri). The queue is the text between
// "device for " and the ": " before the URI, so "Dock:3" stays whole. Lines
// of another form are passed over.
QList<QPair<QString, QString>> parseLpstatDevices(const QString &output);

// ---- The maker's USB backend ------------------------------------------------

// The folders CUPS looks for backends in (Debian's first).
QStringList backendFolders();
// True when "pusb" is in one of the folders; its absence is logged. Nothing
// is copied and no owner or mode is changed.
bool checkpusb();
bool checkpusbIn(const QStringList &folders);
QString missingBackendNote(const QStringList &folders);

// ---- USB printers ------------------------------------------------------------

struct AvailablePrinter {
    QString internalname; // proposed queue name: name without spaces
    QString name;         // the cleaned model name
    QString url;          // the device URI
};
// Device URI (letter case ignored as key: stored lower-cased) → printer.
extern QMap<QString, AvailablePrinter> availablePrinters;

// The model text of a device cleaned for showing: the language and
// resolution words, brackets, apostrophes and " Technologies" removed,
// trimmed, and the outside maker's model names shown as "Falconet 5".
QString cleanModel(const QString &makeAndModel);
// Reads "lpinfo -l -v" output: usb: devices only, keyed by URI.
QMap<QString, AvailablePrinter> parseLpinfo(const QString &output);
// Rebuilds availablePrinters from `lpinfo -l --include-schemes usb -v` (the
// schemes before -v, which sends the request). A
// tool that fails ("Forbidden" outside the print administrators, for one)
// leaves it empty; the failure is logged.
void GetAvailablePrinters();

// ---- Installed queues of the maker's driver ------------------------------------

struct KorvanePrinter {
    int barOffset = 0;
    int cutter = -1;
    int darkness = 12;
    int gap = 3;
    QString internalName; // the queue
    QString language;     // a make name, or "Not Correct"
    QString location;
    QString name;         // the queue's description
    QString orientation = QStringLiteral("0");
    QString peelRew;
    QString printMode;
    int resolution = 0;
    int reverse = -1;
    int speed = 4;
    QString stockType;
    QString url;

    // The option fields from `lpoptions -p QUEUE -l`.
    static KorvanePrinter fromOptions(const QString &options);
    // The make named by the default of a "Talk" option line.
    static QString langFromString(const QString &line);
};

// The installed queues of the maker's driver, in lpstat's order.
extern QList<KorvanePrinter> korvanePrinters;

// The description from `lpoptions -p QUEUE` (printer-info, the installer's
// suffix removed, not trimmed).
QString descriptionFrom(const QString &lpoptionsOutput);
// Rebuilds korvanePrinters: lpstat -v, then lpoptions -p for each queue.
void GetInstalledPrinters();
// The same without waiting for lpstat: it runs while the caller goes on, and
// the list is rebuilt from the event loop once it has ended (its queues'
// lpoptions then run in turn). The main window's opening lists the queues
// this way, so that it shows without waiting for the print system. Until
// then korvanePrinters holds the list from before.
void GetInstalledPrintersLater();
// korvanePrinters, a listing still on its way finished first.
const QList<KorvanePrinter> &installedPrinters();

} // namespace ThermalDriver
