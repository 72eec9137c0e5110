#pragma once
// The CUPS queue of a new label printer: its name cleaned from what the user
// typed, the lpadmin argument vector, the run of lpadmin (where CUPS refuses
// the user, once more through the printer helper), and the connection test
// of a network printer.
#include <QString>
#include <QStringList>

namespace printerinstall {

// The typed name without spaces, apostrophes, full stops and commas.
QString cleanQueueName(const QString &typed);
// Why CUPS would refuse a queue name (empty, over 127 bytes, "/", "#", "\",
// "?", a double quote or a control character); empty when it takes it.
QString queueNameProblem(const QString &name);

// The description: the typed name followed by " 🚫 - Tagora".
QString queueDescription(const QString &typedName);

// The device URI lpadmin gets: "&Opt=BXVG" is appended to a "pusb:" URI
// only. CUPS's usb backend compares whole URIs, so an option appended to a
// "usb:" URI would never match the printer and jobs would wait for ever.
QString deviceUriFor(const QString &url);

// lpadmin's arguments, one element each:
// -p NAME -v URI -L Location -D DESCRIPTION -P PPD -o printer-is-shared=false -E
// The queue stays raw for the program's jobs through `lpr -l`.
QStringList lpadminArguments(const QString &name, const QString &uri, const QString &description,
                             const QString &ppdPath);

// The device URI of a network printer by the connection type's row
// (0 LPD, 1 socket, 2 IPP) and the address (trimmed).
QString networkUri(int row, const QString &address);

struct QueueResult {
    bool ok = false;
    QString error; // the error lines for the user ("deprecated" warnings left out)
};
// The error lines of a tool's output worth showing.
QString errorLines(const QString &output);

// Runs lpadmin with the arguments (LC_ALL=C.UTF-8, no standard input, a
// session of its own so no password prompt reaches a terminal, 60 s). When
// CUPS refuses the user (refusedToUser) the printer helper is asked once to add the
// queue. ok only when the queue was made.
QueueResult addQueue(const QString &name, const QString &uri, const QString &description, const QString &ppdPath,
                     int timeoutMs = 60000);
// The installed queue that lpadmin would change for a new queue called
// `name`: CUPS takes queue names without regard to case, so "office_laser"
// is the queue "Office_Laser". labelPrinter tells whether that queue is one
// of the driver's label printers (its options hold "Talk/Talk"); installing
// over such a queue sets it up again, over any other it would replace some
// other printer. An empty name when no queue has that name, or when the
// print system could not be asked (lpadmin then says why). uri is the
// device the queue prints to now.
struct ExistingQueue {
    QString name;
    QString uri;
    bool labelPrinter = false;
};
ExistingQueue existingQueue(const QString &name);

// Whether a CUPS tool's error says the user may not do this: "Forbidden"
// over the local socket, "Unauthorized" where CUPS asks for a password
// that a tool run without a terminal cannot give (a scheduler reached over
// TCP). Either way the printer helper may do it.
bool refusedToUser(const QString &error);

// The program run, for tests ("lpadmin" unless set).
void setLpadminProgram(const QString &program);

// The TCP connection test: "Open TCP Port", "Socket Error" or
// "No connection " (trailing blank) after timeoutMs.
QString checkconnection(const QString &address, const QString &port, int timeoutMs = 5000);

// The host and port the connection check uses for the typed address and
// connection type ("Zebra Print Server" 9100, "IPP - Internet Printing
// Protocol" 631, "TCP-IP LPR/LPD" the typed port or 515).
void connectionTarget(const QString &typedAddress, const QString &connectionType, QString *host, QString *port);

} // namespace printerinstall
