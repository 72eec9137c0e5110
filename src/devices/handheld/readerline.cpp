#include "devices/handheld/readerline.h"
#include "state/yield.h"

#include "devices/handheld/keyreplay.h"
#include "devices/handheld/parsers.h"
#include "records/bookingforms.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "ui/uiservice.h"
#include "uitable/kinds.h"
#include "state/clock.h"
#include "mainwindow/mainwindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace handheld {

namespace {

constexpr int kTick = 1000 / 60;
int ticks(int n) { return n * 1000 / 60; }

QString pref(const char *key)
{
    return init::prefsdictionary.Lookup(QString::fromLatin1(key), QString()).toString();
}

// Whatever way an exchange ends, the window gets its controls back and the
// busy code says the line is free.
class ExchangeGuard {
public:
    ExchangeGuard(ReaderLine &line, int *busyCode, int busy) : m_line(line), m_busy(busyCode)
    {
        if (m_busy)
            *m_busy = busy;
        Q_EMIT m_line.exchangeControls(false);
    }
    ~ExchangeGuard()
    {
        if (m_busy)
            *m_busy = Idle;
        Q_EMIT m_line.exchangeControls(true);
    }
    void busy(int code)
    {
        if (m_busy)
            *m_busy = code;
    }

private:
    ReaderLine &m_line;
    int *m_busy;
};

} // namespace

ReaderLine::ReaderLine(kinds::Serial *port, int *busy) : m_port(port), m_busy(busy) {}

ReaderLine::ReaderLine(int *busy) : m_mainLine(true), m_busy(busy) {}

kinds::Serial *ReaderLine::port() const
{
    if (!m_mainLine)
        return m_port;
    return mainwin::exists() ? mainwin::instance().Serial1() : nullptr;
}

void ReaderLine::pump(int ms)
{
    if (port() && port()->isOpen()) {
        if (!port()->waitForReadyRead(ms))
            yielding::pump(ms);
        else
            yielding::yield();
    } else {
        QThread::msleep(ms);
        yielding::yield();
    }
}

void ReaderLine::write(const QByteArray &bytes)
{
    if (!port() || !port()->isOpen())
        return;
    port()->write(bytes);
    port()->waitForBytesWritten(1000);
}

void ReaderLine::drain(int n)
{
    if (!port() || !port()->isOpen())
        return;
    port()->readAll();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ticks(n)) {
        pump(kTick);
        port()->readAll();
    }
}

bool ReaderLine::downloadpellory()
{
    m_portRefused = false;
    const QString name = pref("pellory");
    const QStringList ports = kinds::serialPorts()->portNames();
    if (ports.isEmpty() || name.isEmpty() || name == QLatin1String("Not Connected") ||
        name == QLatin1String("Bluetooth-Modem") || !port())
        return port() && port()->isOpen();
    port()->close();
    yielding::yield();
    // The port lists show the first ten ports; only those are searched.
    for (int i = 0; i < qMin<qsizetype>(ports.size(), 10); ++i) {
        if (ports.at(i) != name)
            continue;
        if (m_busy)
            *m_busy = Idle;
        port()->setBaudCode(6);
        port()->setBitsCode(3);
        port()->setStopCode(2);
        port()->setParityCode(0);
        port()->setPortName(ports.at(i));
        if (!port()->open(QIODevice::ReadWrite)) {
            ui::msgbox(QStringLiteral("Cannot open port"));
            m_portRefused = true;
        }
        break;
    }
    yielding::yield();
    return port()->isOpen();
}

bool ReaderLine::ensureOpen()
{
    if (!port())
        return false;
    if (port()->isOpen())
        return true;
    // A port chosen but closed (a terminal exchange closed it, or it would
    // not open before) is opened first.
    if (downloadpellory())
        return true;
    const QString name = pref("pellory");
    if (!m_portRefused && !name.isEmpty() && name != QLatin1String("Not Connected"))
        ui::msgbox(QStringLiteral("Cannot open port"));
    return false;
}

Answer ReaderLine::awaitreturn()
{
    if (!port() || !port()->isOpen())
        return Answer::Silent;
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ticks(60)) {
        pump(1);
        got += port()->readAll();
        if (got.contains(kACK))
            return Answer::Ack;
        if (got.contains(kNAK))
            return Answer::Nak;
    }
    return Answer::Silent;
}

QByteArray ReaderLine::collectDump(bool *overflow)
{
    *overflow = false;
    QByteArray received;
    QElapsedTimer total;
    total.start();
    QElapsedTimer quiet;
    quiet.start();
    // The first byte has five seconds to come; then the dump ends at its
    // end sign or after four seconds without a byte.
    qint64 allowed = ticks(300);
    pump(1);
    for (;;) {
        if (port()->bytesAvailable() > 0) {
            received += port()->readAll();
            quiet.restart();
            allowed = ticks(240);
        }
        if (received.size() > kDumpLimit || total.elapsed() > kDumpTimeLimitMs) {
            *overflow = true;
            break;
        }
        if (dumpEnded(received))
            break;
        pump(1);
        if (quiet.elapsed() > allowed && port()->bytesAvailable() == 0)
            break;
    }
    pump(1);
    return received;
}

void ReaderLine::typeStream()
{
    // A chunk at a time, as large as what came while the last was typed; a
    // pause longer than one poll ends the stream.
    do {
        sendkeys(replayWords(QString::fromLatin1(port()->readAll())));
        pump(1);
    } while (port()->bytesAvailable() > 0);
}

Download ReaderLine::download(bool intoList, bool request)
{
    Download d;
    if (pref("pellory").isEmpty() || !ensureOpen())
        return d;
    if (request) {
        // What lay on the line from before (an earlier reader's answer) is
        // not this download's.
        port()->readAll();
        write(QByteArray(1, kSOH));
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ticks(60)) {
            pump(10);
            if (port()->bytesAvailable() > 0 && port()->peek(1) == QByteArray(1, kACK))
                break;
        }
        if (port()->peek(1) == QByteArray(1, kACK)) {
            // An empty reader: its ACK is read away so that the next download
            // does not stop at it.
            port()->read(1);
            d.kind = Download::NoData;
            ui::msgbox(QString::fromLatin1(kNoData));
            return d;
        }
    }
    return receive(intoList);
}

Download ReaderLine::receive(bool intoList)
{
    Download d;
    {
        ExchangeGuard guard(*this, m_busy, Receiving);
        const bool stamps = init::prefsdictionary.Lookup(QStringLiteral("pellorytime"), false).toBool();
        if (intoList) {
            bool overflow = false;
            const QByteArray dump = collectDump(&overflow);
            DumpResult r = overflow ? DumpResult{} : parseDump(dump);
            if (overflow)
                r.message = QString::fromLatin1(kDumpError);
            port()->readAll();
            port()->clear();
            if (r.ok) {
                d.kind = Download::IntoList;
                d.scanList = r.scanList;
            } else {
                d.kind = r.message == QLatin1String(kNoData) ? Download::NoData : Download::Refused;
                ui::msgbox(r.message);
            }
        } else if (stamps) {
            d.kind = Download::NotHere;
            ui::msgbox(QStringLiteral("You need to open the import from Mobile Reader window in the Import popup"));
        } else {
            d.kind = Download::Typed;
            typeStream();
        }
        guard.busy(Idle);
        drain(119);
        port()->clear();
    }
    return d;
}

QList<QByteArray> ReaderLine::clockCommands(Clock kind, bool stamps, const QDateTime &now)
{
    QList<QByteArray> c;
    switch (kind) {
    case Clock::SetTime:
        c << clockCommand(now);
        break;
    case Clock::DoTime:
        if (stamps)
            c << clockCommand(now);
        c << (stamps ? QByteArrayLiteral("S085B\r") : QByteArrayLiteral("S0851\r")) << QByteArrayLiteral("S0901\r");
        break;
    case Clock::DoTime2:
        c << (stamps ? QByteArrayLiteral("S085B\r") : QByteArrayLiteral("S0851\r")) << QByteArrayLiteral("S0905\r");
        break;
    }
    c << QByteArrayLiteral("T\r");
    return c;
}

bool ReaderLine::clockExchange(Clock kind, bool stamps, bool *portOpen)
{
    const bool open = ensureOpen();
    if (portOpen)
        *portOpen = open;
    if (!open)
        return false;
    bool confirmed = true;
    {
        ExchangeGuard guard(*this, m_busy, kind == Clock::SetTime ? SettingTime : SendingStamps);
        write(QByteArray(1, kSOH));
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ticks(60))
            pump(10);
        write(QByteArrayLiteral("W"));
        guard.busy(Receiving);
        // The reader's answer to "W": a line ended by LF, or a NAK; two
        // passes of up to a second.
        QByteArray answer;
        for (int pass = 0; pass < 2; ++pass) {
            t.restart();
            do {
                answer += port()->readAll();
                if (answer.endsWith('\n') || answer.endsWith(kNAK))
                    break;
                pump(1);
            } while (t.elapsed() < ticks(60));
        }
        // The clock command, always the first, is built as it goes out.
        for (const QByteArray &command : clockCommands(kind, stamps, label::now())) {
            write(command);
            if (awaitreturn() != Answer::Ack)
                confirmed = false;
        }
        port()->clear();
        port()->readAll();
        drain(119);
        if (kind == Clock::DoTime2)
            port()->clear();
    }
    return confirmed;
}

void ReaderLine::readPending()
{
    // Two attempts over one buffer: a reader still answering its wake-up
    // ends its line with LF (or refuses with NAK), and that answer must not
    // be taken for the acknowledgement of the first command.
    QByteArray pending;
    for (int attempt = 0; attempt < 2; ++attempt) {
        QElapsedTimer t;
        t.start();
        for (;;) {
            pending += port()->readAll();
            if (pending.endsWith('\n') || pending.endsWith(kNAK))
                break;
            if (t.elapsed() >= ticks(60))
                break;
            pump(1);
        }
    }
}

Download ReaderLine::serialport(bool intoList)
{
    Download d;
    if (!m_busy || pref("pellory").isEmpty() || !port() || !port()->isOpen())
        return d;
    const int mode = *m_busy;
    if (mode != Idle && mode != SendingStamps && mode != Clearing && mode != SettingTime)
        return d;
    const bool stamps = init::prefsdictionary.Lookup(QStringLiteral("pellorytime"), false).toBool();
    try {
        if (mode == Idle)
            return receive(intoList);
        ExchangeGuard guard(*this, m_busy, Receiving);
        if (mode != Clearing)
            readPending();
        QList<QByteArray> commands;
        if (mode == SendingStamps && stamps)
            commands << clockCommand(label::now()) << QByteArrayLiteral("S085B\r") << QByteArrayLiteral("S0901\r");
        else if (mode == SendingStamps)
            commands << QByteArrayLiteral("S0851\r") << QByteArrayLiteral("S0900\r");
        else if (mode == Clearing)
            commands << QByteArrayLiteral("C\r");
        else
            commands << clockCommand(label::now());
        commands << QByteArrayLiteral("T\r");
        // Neither an answer nor its absence changes what goes out next.
        for (const QByteArray &c : commands) {
            write(c);
            awaitreturn();
        }
        port()->flush();
        port()->waitForBytesWritten(1000);
        if (mode != Clearing)
            drain(119);
    } catch (const std::exception &e) {
        qWarning("reader exchange %d failed: %s", mode, e.what());
        *m_busy = Idle;
        ui::msgbox(QStringLiteral("data exception"));
    }
    return d;
}

void ReaderLine::clearUnit()
{
    if (m_busy)
        *m_busy = Clearing;
    // The opening byte wakes the reader; its answer is left on the line for
    // the exchange, which reads only the acknowledgements of its commands.
    write(QByteArray(1, kSOH));
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ticks(54))
        pump(10);
    serialport(false);
}

int portload()
{
    // Walks the system's serial ports; the port lists are filled by the
    // windows that show them.
    const int count = int(kinds::serialPorts()->portNames().size());
    for (int i = 0; i < count; ++i)
        yielding::yield();
    return count;
}

bool ReaderLine::openTerminal(const QString &portName)
{
    if (!port())
        return false;
    port()->close();
    port()->setPortName(portName);
    port()->setBaudCode(8);
    port()->setBitsCode(3);
    port()->setStopCode(0);
    port()->setParityCode(0);
    if (portName.isEmpty() || !port()->open(QIODevice::ReadWrite)) {
        ui::msgbox(QStringLiteral("Cannot open port"));
        return false;
    }
    return true;
}

TerminalDownload ReaderLine::terminalDownload(const QString &portName)
{
    TerminalDownload d;
    if (!openTerminal(portName))
        return d;
    port()->clear();
    write(terminalFrame(kTerminalDownload));
    const QString stage = QStringLiteral("Downloading (Stage 1)");
    Q_EMIT status(stage);
    Q_EMIT progress(0, -1);

    QByteArray reply;
    TerminalReply r;
    QElapsedTimer t;
    t.start();
    QElapsedTimer sinceRecord;
    sinceRecord.start();
    int records = -1;
    for (;;) {
        pump(10);
        // No reply runs past its 32767 bytes: more is not read.
        if (reply.size() < 32768 + 8)
            reply += port()->readAll();
        else
            port()->readAll();
        r = parseTerminalReply(reply, t.elapsed() >= ticks(60));
        if (r.state != TerminalReply::NeedMore)
            break;
        if (r.datalen > 0) {
            if (r.records != records) {
                records = r.records;
                sinceRecord.restart();
                if (r.records > 0)
                    Q_EMIT status(stage + QStringLiteral(" Item ") + QString::number(r.codes.size()));
                Q_EMIT progress(r.position, r.datalen);
            } else if (sinceRecord.elapsed() > 2000) {
                // A record's time is two seconds: a terminal that stops
                // mid-download gives nothing by halves.
                d.kind = TerminalDownload::Stalled;
                d.items = int(r.codes.size());
                break;
            }
        }
    }
    port()->clear();
    port()->close();
    switch (r.state) {
    case TerminalReply::NoHeader:
        d.kind = TerminalDownload::NoAnswer;
        Q_EMIT status(QStringLiteral("Data"));
        Q_EMIT progress(0, 100);
        ui::msgbox(QStringLiteral("The Korvane Handheld Is Not Connected, not in download mode, or Is Powered Down"));
        break;
    case TerminalReply::NoBarcodes:
        d.kind = TerminalDownload::NoBarcodes;
        ui::msgbox(
            QStringLiteral("There are no barcodes in the device. Scan some barcodes and try downloading again."));
        break;
    case TerminalReply::Complete:
        d.kind = TerminalDownload::Done;
        d.items = int(r.codes.size());
        for (const QString &code : r.codes)
            d.scanList += code + kCR;
        Q_EMIT progress(r.datalen, r.datalen);
        Q_EMIT status(QString::number(d.items) + QStringLiteral(" Items"));
        break;
    case TerminalReply::NeedMore:
        ui::msgbox(QStringLiteral("The Dunmere stopped sending after ") + QString::number(d.items) +
                   QStringLiteral(" Items. Nothing was taken: put it into download mode and try again."));
        break;
    }
    return d;
}

bool ReaderLine::terminalClear(const QString &portName)
{
    if (!openTerminal(portName))
        return false;
    Q_EMIT progress(0, -1);
    write(terminalFrame(kTerminalClear));
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ticks(120))
        pump(10);
    Q_EMIT progress(0, 100);
    port()->close();
    return true;
}

} // namespace handheld
