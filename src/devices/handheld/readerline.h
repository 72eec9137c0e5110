#pragma once
// The one serial line of the handheld readers (the main window's Serial1)
// and every exchange on it: the portable reader (Pellory, 4800 baud, 8 data
// bits, no parity, 2 stop bits; the port stays open between exchanges) and
// the handheld terminal (Dunmere, 9600 8N1; each exchange opens the line
// and closes it again).
//
// Nothing reacts to arriving data: every exchange reads the line itself,
// and its waits are deadlines that keep the event loop running (60 ticks
// are one second). While an exchange runs the busy code (main.dataav) says
// which, and the window's time-stamp box and "Set Time" button are
// disabled; a guard gives both back, and the busy code 0, on every way out.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace kinds {
class Serial;
}

namespace handheld {

// Busy codes.
enum Busy { Idle = 0, Receiving = 1, SendingStamps = 2, Clearing = 3, SettingTime = 4 };

// How a command was answered.
enum class Answer { Ack, Nak, Silent };

// How a portable reader download ended.
struct Download {
    enum Kind {
        NoPort,      // no port chosen, or it would not open (said)
        NoData,      // the reader answered ACK, or sent nothing (said)
        IntoList,    // the dump is the new scan list
        Refused,     // the dump could not be read (said); the list stays
        Typed,       // the data went to the focused field as keystrokes
        NotHere,     // time stamps on, the window not opened for import (said)
    };
    Kind kind = NoPort;
    QString scanList;
};

// How a terminal download ended.
struct TerminalDownload {
    enum Kind { NoPort, NoAnswer, NoBarcodes, Stalled, Done };
    Kind kind = NoPort;
    QString scanList;
    int items = 0;
};

// What an exchange reports back to the window it runs for goes out as the
// signals below, which that window connects to; the busy code is the main
// window's own variable, written in place.
class ReaderLine : public QObject {
    Q_OBJECT
public:
    // Every exchange on port. busy: the main window's busy code (dataav),
    // or none.
    ReaderLine(kinds::Serial *port, int *busy);
    // Every exchange on the main window's line (Serial1) as it is at that
    // exchange: the main window makes its port as it opens, which may be
    // after this object.
    explicit ReaderLine(int *busy);

    // ---- The portable reader ----
    // Opens the port named by the preference "pellory" (among the first ten
    // ports the system lists) with the reader's line settings; "Cannot open
    // port" when it is there but does not open. Nothing for an empty name,
    // "Not Connected" or "Bluetooth-Modem". True when the port is open.
    bool downloadpellory();
    // The download: the opening byte (unless request is false: the reader
    // sends of its own), an ACK is an empty reader, else the data goes into
    // the scan list (intoList: the window was opened for import) or, without
    // time stamps, is typed into the focused field.
    Download download(bool intoList, bool request = true);
    // Waits up to a second for an ACK or a NAK, reading away what arrives.
    Answer awaitreturn();

    // The clock and time-stamp family: the opening byte, "W", its answer,
    // then the commands, each awaited, then the closing drain. True when
    // the reader acknowledged every command. portOpen (when given) tells a
    // port that could not be opened (said once, "Cannot open port") from a
    // reader that did not confirm: nothing was sent then.
    enum class Clock { SetTime, DoTime, DoTime2 };
    bool clockExchange(Clock kind, bool stamps, bool *portOpen = nullptr);
    // The commands after "W" of one routine, in wire order (the clock
    // command built at the moment given).
    static QList<QByteArray> clockCommands(Clock kind, bool stamps, const QDateTime &now);

    // The main window's own exchange by busy code (the preference "pellory"
    // naming the open port): 0 the download of what the reader sends of its
    // own (into the scan list when intoList, else as for download), 2 the
    // set-up by "pellorytime" (the clock, "S085B", "S0901"; or "S0851",
    // "S0900"), 3 the memory clear ("C"), 4 the clock; each ended by "T",
    // each command awaited. Before 2 and 4 the reader's pending output is
    // read away; after 0, 2 and 4 the line is drained. Any other code:
    // nothing. An error ends the exchange with "data exception". Nothing
    // calls it on arriving data: the window's exchanges hold the line.
    Download serialport(bool intoList);
    // The memory clear of the portable reader on its open line: busy code
    // 3, the opening byte, 54 ticks, then the exchange of code 3.
    void clearUnit();

    // ---- The handheld terminal ----
    // The download on the named port: the frame 02 C0 03 C1, the reply's
    // header within a second, then records, each within 2 s of the last.
    TerminalDownload terminalDownload(const QString &portName);
    // The clear frame 02 C4 03 C5 and two seconds; false when the line did
    // not open ("Cannot open port").
    bool terminalClear(const QString &portName);

    kinds::Serial *port() const;

Q_SIGNALS:
    // Disables (false) or enables (true) the time-stamp box and "Set Time".
    void exchangeControls(bool enabled);
    // The terminal download's status label and progress bar (ScreenText(0),
    // ProgressBar1).
    void status(const QString &text);
    void progress(int value, int maximum);

private:
    bool ensureOpen();
    bool openTerminal(const QString &portName);
    // Lets the event loop run and the line take in what arrived, for up to
    // ms milliseconds.
    void pump(int ms);
    void drain(int ticks);
    QByteArray collectDump(bool *overflow);
    // After the request: the reader's data into the list, as keystrokes, or
    // refused; the busy code set while it runs, the line drained after.
    Download receive(bool intoList);
    // Reads away what the reader still sends (a line ended by LF, or NAK),
    // two attempts of up to a second each.
    void readPending();
    void typeStream();
    void write(const QByteArray &bytes);

    kinds::Serial *m_port = nullptr;
    bool m_mainLine = false;
    int *m_busy = nullptr;
    // The last downloadpellory said "Cannot open port": its caller does not
    // say it again.
    bool m_portRefused = false;
};

// The number of serial ports the system lists, walked once with a yield
// on each (main.portload).
int portload();

// The portable reader's bytes.
inline constexpr char kSOH = 0x01, kACK = 0x06, kNAK = 0x15;

// Limits of a dump being collected: what no reader's memory holds.
inline constexpr int kDumpLimit = 4 * 1024 * 1024;
inline constexpr int kDumpTimeLimitMs = 120 * 1000;

} // namespace handheld
