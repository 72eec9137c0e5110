#pragma once
// The readers of what the handheld readers send, bytes in, result out, with
// no port and no window: the portable reader's dump (getkeys2), the
// handheld terminal's download reply (getcometdata), and the scan-list
// forms the batches read. The line module (readerline.*) feeds them what
// it collected; the fuzz targets feed them anything.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace handheld {

// The carriage return that ends every line of a scan list.
inline constexpr QChar kCR = QChar(13);

// The system's long time form without its time-zone mark ("09:30:02" in
// en_GB), the form the dump lines carry and the timed batch reads back.
QString longtime(const QTime &time);

// ---- The portable reader's dump ----

struct DumpResult {
    enum Form { Text, Xml, Unrecognised };
    Form form = Unrecognised;
    // False: the dump is refused (a stamp that is no date or time, no end
    // line, nothing received); the scan list keeps its text and message is
    // shown.
    bool ok = false;
    // The new text of the scan list when ok.
    QString scanList;
    QString message;
};

// The message of a dump that cannot be read.
extern const char *const kDumpError;
// The message of a download that received nothing.
extern const char *const kNoData;

// Reads a whole dump as received (one character per byte).
DumpResult parseDump(const QByteArray &received);

// The base time of a reader stamp YYMMDDhhmmss; invalid when the pairs give
// no calendar date or no time of day.
QDateTime stampTime(const QString &stamp);

// A run of hexadecimal digits at the start of a text as a signed 32-bit
// number; 0 without one.
qint32 hexOffset(const QString &text);

// Field n (from 1) of a text split at a separator; empty past the last.
QString field(const QString &text, QChar separator, int n);

// True once a dump being collected holds one of its end signs.
bool dumpEnded(const QByteArray &received);

// ---- The handheld terminal's download reply ----

struct TerminalReply {
    enum State {
        NeedMore,    // the reply so far holds no whole answer yet
        NoHeader,    // no ACK/STX header: nothing was downloaded
        NoBarcodes,  // status 100 or a length past 32767
        Complete,    // every record up to the expected length
    };
    State state = NeedMore;
    // H x 256 + L + 6: the header's 5 bytes, the records, the check byte.
    int datalen = 0;
    // Bytes of the reply read so far (the header taken, whole records).
    int position = 0;
    // The codes of the whole records read, as received.
    QStringList codes;
    // Whole records read, blank codes included.
    int records = 0;
};

// Reads the reply as far as it goes. headerDue: the first second has
// passed, so a reply without a header is no reply (before, a short reply
// may still be arriving).
TerminalReply parseTerminalReply(const QByteArray &reply, bool headerDue);

// The download and clear frames: STX, the command, ETX, their XOR.
QByteArray terminalFrame(quint8 command);
inline constexpr quint8 kTerminalDownload = 0xC0;
inline constexpr quint8 kTerminalClear = 0xC4;

// ---- The reader clock ----

// "I" and YYMMDDhhmmss of the moment, then CR.
QByteArray clockCommand(const QDateTime &moment);

// ---- Scan lists ----

// The lines of a scan list: its text split at CR alone (a text ending in CR
// has an empty last line).
QStringList scanLines(const QString &text);
// Blank: empty once white space is trimmed from both ends.
bool blank(const QString &line);

} // namespace handheld
