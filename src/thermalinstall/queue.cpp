/*
 * Turns the user's typed name, address and connection type into the values lpadmin takes, runs it
 * and reduces its output to an error text. The text steers control as well: addQueue searches it
 * for CUPS's refusal words to decide whether the printer helper gets a turn. Both the lpadmin run
 * and the connection test wait through the yield, so other events can be handled before they
 * return. The name checks and URI builders are separate steps that addQueue does not repeat, so
 * callers apply them first.
 */
#include "thermalinstall/queue.h"
#include "state/yield.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpSocket>

#include <unistd.h>

#include "thermaldriver/thermaldriver.h"
#include "thermalinstall/securestuff.h"

namespace printerinstall {

// "Office's No. 2" becomes "OfficesNo2". Tabs stay in and are refused by queueNameProblem, and a
// name made only of the removed characters comes out empty, which it refuses too.
QString cleanQueueName(const QString &typed)
{
    QString n = typed;
    for (QChar c : {QLatin1Char(' '), QLatin1Char('\''), QLatin1Char('.'), QLatin1Char(',')})
        n.remove(c);
    return n;
}

QString queueNameProblem(const QString &name)
{
    static const QString rule = QStringLiteral(
        "Please give the printer a name of at most 127 bytes, without \"/\", \"#\", \"\\\", \"?\", the double quote "
        "or control characters.");
    // The limit counts UTF-8 bytes, not characters: 64 letters "é" make 128 bytes and are refused.
    if (name.isEmpty() || name.toUtf8().size() > 127)
        return rule;
    for (QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('#') || c == QLatin1Char('\\') || c == QLatin1Char('?') ||
            c == QLatin1Char('"') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return rule;
    return {};
}

QString queueDescription(const QString &typedName) { return typedName + QStringLiteral(" \U0001F6AB - Tagora"); }

// Each call appends the option again, so a URI must pass through here only once.
QString deviceUriFor(const QString &url)
{
    if (url.startsWith(QLatin1String("pusb:"), Qt::CaseInsensitive))
        return url + QStringLiteral("&Opt=BXVG");
    return url;
}

// Every value is an argument of its own and no shell reads it, so blanks and quotes in the
// description need no escaping. -E must stay after -p: there it enables the queue and lets it
// accept jobs, while ahead of -p lpadmin reads it as a request for encryption.
QStringList lpadminArguments(const QString &name, const QString &uri, const QString &description,
                             const QString &ppdPath)
{
    return {QStringLiteral("-p"), name,        QStringLiteral("-v"), uri,
            QStringLiteral("-L"), QStringLiteral("Location"), QStringLiteral("-D"), description,
            QStringLiteral("-P"), ppdPath,     QStringLiteral("-o"), QStringLiteral("printer-is-shared=false"),
            QStringLiteral("-E")};
}

QString networkUri(int row, const QString &address)
{
    const QString a = address.trimmed();
    switch (row) {
    case 1:
        return QStringLiteral("socket://") + a + QStringLiteral("/");
    case 2:
        return QStringLiteral("ipp://") + a + QStringLiteral("/queue1");
    default:
        return QStringLiteral("lpd://") + a + QStringLiteral("/queue1");
    }
}

// An output of nothing but blank lines and "deprecated" warnings gives an empty text, for which
// runLpadmin puts the exit status instead.
QString errorLines(const QString &output)
{
    QStringList kept;
    for (const QString &l : output.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")), Qt::SkipEmptyParts)) {
        const QString t = l.trimmed();
        if (!t.isEmpty() && !t.contains(QLatin1String("deprecated"), Qt::CaseInsensitive))
            kept << t;
    }
    return kept.join(QLatin1Char('\n'));
}

namespace {

QString g_lpadmin;

// timeoutMs covers only the wait after the start. With 60000 a call can take about 72 s: up to 10
// s to start, 60 s to run and 2 s to end after the kill.
QueueResult runLpadmin(const QStringList &args, int timeoutMs)
{
    QueueResult r;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Keeps the tool's messages in English, which errorLines and refusedToUser rely on when they
    // look for "deprecated", "Forbidden" and "Unauthorized".
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    // lpadmin reports errors on standard error; merging the channels lets the single readAll below
    // pick them up.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    // A session of its own: CUPS's password prompt finds no terminal and
    // fails instead of waiting for an answer nobody sees.
    p.setChildProcessModifier([] { ::setsid(); });
    const QString program = g_lpadmin.isEmpty() ? QStringLiteral("lpadmin") : g_lpadmin;
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        r.error = QStringLiteral("%1 could not be run: %2").arg(program, p.errorString());
        return r;
    }
    // A print scheduler that takes the connection and never answers keeps
    // lpadmin waiting: the wait goes through the one yield, so the windows
    // repaint meanwhile instead of standing frozen until the time limit;
    // the tool's own pipe and its end are let through.
    const yielding::Allow own(&p);
    // Without an application object there is no event loop to yield to, so the wait blocks
    // instead.
    const bool ended = QCoreApplication::instance()
                           ? yielding::waitUntil([&p] { return p.state() == QProcess::NotRunning; }, timeoutMs)
                           : p.waitForFinished(timeoutMs);
    if (!ended) {
        p.kill();
        p.waitForFinished(2000);
        r.error = QStringLiteral("%1 did not finish in time.").arg(program);
        return r;
    }
    const QString out = QString::fromUtf8(p.readAll());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        r.error = errorLines(out);
        if (r.error.isEmpty())
            r.error = QStringLiteral("%1 ended with exit status %2.").arg(program).arg(p.exitCode());
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace

void setLpadminProgram(const QString &program) { g_lpadmin = program; }

bool refusedToUser(const QString &error)
{
    return error.contains(QLatin1String("Forbidden"), Qt::CaseInsensitive) ||
           error.contains(QLatin1String("Unauthorized"), Qt::CaseInsensitive);
}

// lpstat lists the queues with their devices, and the first name equal but for case wins.
// lpoptions is then asked with the spelling CUPS holds, not the one passed in. If lpoptions fails,
// name and uri are still filled and labelPrinter stays false.
ExistingQueue existingQueue(const QString &name)
{
    ExistingQueue found;
    const ThermalDriver::ToolRun devices = ThermalDriver::runTool(QStringLiteral("lpstat"), {QStringLiteral("-v")});
    if (!devices.ok)
        return found;
    for (const auto &[queue, uri] : ThermalDriver::parseLpstatDevices(devices.out)) {
        if (queue.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        found.name = queue;
        found.uri = uri;
        const ThermalDriver::ToolRun options =
            ThermalDriver::runTool(QStringLiteral("lpoptions"), {QStringLiteral("-p"), queue, QStringLiteral("-l")});
        found.labelPrinter = options.ok && options.out.contains(QLatin1String("Talk/Talk"), Qt::CaseInsensitive);
        break;
    }
    return found;
}

// A time-out or any other error is returned without asking the helper. The helper gets the four
// values rather than the argument vector, so an option added to lpadminArguments does not reach it
// from here. Its own run is not bound by timeoutMs.
QueueResult addQueue(const QString &name, const QString &uri, const QString &description, const QString &ppdPath,
                     int timeoutMs)
{
    QueueResult r = runLpadmin(lpadminArguments(name, uri, description, ppdPath), timeoutMs);
    if (r.ok || !refusedToUser(r.error))
        return r;
    // Only root and the print administrators may add queues: the fixed
    // helper does it through pkexec, which asks for the rights itself.
    const securestuff::Outcome h =
        securestuff::doSecureShell({QStringLiteral("addqueue"), name, uri, description, ppdPath});
    r.ok = h.ok;
    r.error = h.ok ? QString() : h.error;
    return r;
}

QString checkconnection(const QString &address, const QString &port, int timeoutMs)
{
    // Only leading digits count: "9100/tcp" gives 9100, while an empty or non-numeric port gives
    // 0.
    static const QRegularExpression lead(QStringLiteral("^\\d+"));
    const auto m = lead.match(port);
    // A number past the last TCP port is no port (0, which never connects),
    // not the port it would wrap round to: "70000" is not port 4464.
    const uint typed = m.hasMatch() ? m.captured(0).toUInt() : 0;
    const quint16 number = typed <= 65535 ? quint16(typed) : 0;
    QTcpSocket socket;
    socket.connectToHost(address, number);
    QString result;
    QElapsedTimer clock;
    clock.start();
    while (true) {
        if (socket.state() == QAbstractSocket::ConnectedState)
            break;
        // A new socket reports UnknownSocketError until something fails, so any other value means
        // that the attempt has ended. The connected state is tested first and therefore wins over
        // both the error and the time limit.
        if (socket.error() != QAbstractSocket::UnknownSocketError) {
            result = QStringLiteral("Socket Error");
            break;
        }
        if (clock.elapsed() >= timeoutMs) {
            result = QStringLiteral("No connection ");
            break;
        }
        // Polls through the yield with only this socket let through
        // (waitForConnected would give up the attempt at its own time-out).
        const yielding::Allow own(&socket);
        // Short turns of 15 ms bring the loop back to check the clock; a state change ends a turn
        // early.
        yielding::waitUntil([&socket] { return socket.state() != QAbstractSocket::ConnectingState &&
                                               socket.state() != QAbstractSocket::HostLookupState; }, 15);
    }
    if (socket.state() == QAbstractSocket::ConnectedState)
        result = QStringLiteral("Open TCP Port");
    // Drops the connection, or an attempt still under way, at once without waiting for a clean
    // close.
    socket.abort();
    return result;
}

void connectionTarget(const QString &typedAddress, const QString &connectionType, QString *host, QString *port)
{
    const QString a = typedAddress.trimmed();
    *host = a.section(QLatin1Char(':'), 0, 0);
    *port = a.count(QLatin1Char(':')) >= 1 ? a.section(QLatin1Char(':'), 1, 1) : QString();
    const QString type = connectionType.trimmed();
    // The types are matched by their displayed names, so a renamed choice must be changed here
    // too. The first two override a typed port, LPR/LPD fills in 515 only when none was typed, and
    // any other type keeps the typed port, which may be empty.
    if (type.compare(QLatin1String("Zebra Print Server"), Qt::CaseInsensitive) == 0)
        *port = QStringLiteral("9100");
    else if (type.compare(QLatin1String("IPP - Internet Printing Protocol"), Qt::CaseInsensitive) == 0)
        *port = QStringLiteral("631");
    else if (type.compare(QLatin1String("TCP-IP LPR/LPD"), Qt::CaseInsensitive) == 0 && port->isEmpty())
        *port = QStringLiteral("515");
}

} // namespace printerinstall
