#include "thermaldriver/thermaldriver.h"

#include "state/yield.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <utility>

namespace ThermalDriver {

QMap<QString, AvailablePrinter> availablePrinters;
QList<KorvanePrinter> korvanePrinters;

// ---- Running the CUPS tools ------------------------------------------------

int timeLimitMs(const QString &program) { return program == QLatin1String("lpoptions") ? 10000 : 30000; }

ToolRun runTool(const QString &program, const QStringList &args) { return runTool(program, args, timeLimitMs(program)); }

namespace {

void startTool(QProcess &p, const QString &program, const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Untranslated output: in a German session lpstat says "Gerät für".
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    p.setProcessEnvironment(env);
    p.start(program, args);
}

ToolRun notStarted(QProcess &p, const QString &program)
{
    ToolRun r;
    r.error = QStringLiteral("%1 could not be run: %2").arg(program, p.errorString());
    qWarning().noquote() << r.error;
    return r;
}

// The run of a tool that has ended.
ToolRun endedRun(QProcess &p, const QString &program, const QStringList &args);

} // namespace

ToolRun runTool(const QString &program, const QStringList &args, int timeoutMs)
{
    ToolRun r;
    QProcess p;
    startTool(p, program, args);
    if (!p.waitForStarted(5000))
        return notStarted(p, program);
    p.closeWriteChannel();
    // A print scheduler that takes the connection and never answers keeps
    // the tool waiting: the wait goes through the one yield, so the windows
    // repaint meanwhile instead of standing frozen until the time limit;
    // the tool's own pipes and its end are let through.
    const yielding::Allow own(&p);
    if (!yielding::waitUntil([&p] { return p.state() == QProcess::NotRunning; }, timeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
        r.error = QStringLiteral("%1 did not finish within %2 seconds").arg(program).arg(timeoutMs / 1000);
        qWarning().noquote() << r.error;
        return r;
    }
    return endedRun(p, program, args);
}

namespace {
ToolRun endedRun(QProcess &p, const QString &program, const QStringList &args)
{
    ToolRun r;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    // lpoptions names an unknown queue on its error output and still ends
    // with status 0: an error and no output is a failure too.
    const bool silentFailure = r.out.trimmed().isEmpty() && !err.isEmpty();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || silentFailure) {
        r.error = err.section(QLatin1Char('\n'), 0, 0).trimmed();
        if (r.error.isEmpty())
            r.error = QStringLiteral("%1 ended with exit status %2").arg(program).arg(p.exitCode());
        qWarning().noquote() << QStringLiteral("%1 %2 failed: %3").arg(program, args.join(QLatin1Char(' ')), r.error);
        return r;
    }
    r.ok = true;
    return r;
}
} // namespace

QStringList outputLines(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(breaks);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QList<QPair<QString, QString>> parseLpstatDevices(const QString &output)
{
    static const QLatin1String lead("device for ");
    QList<QPair<QString, QString>> out;
    for (const QString &l : outputLines(output)) {
        if (!l.startsWith(lead))
            continue;
        // The URI holds no blank; the last ": " of the line comes before it.
        const qsizetype sep = l.lastIndexOf(QLatin1String(": "));
        if (sep <= lead.size())
            continue;
        out.append({l.mid(lead.size(), sep - lead.size()), l.mid(sep + 2).trimmed()});
    }
    return out;
}

// ---- The maker's USB backend ------------------------------------------------

QStringList backendFolders()
{
    return {QStringLiteral("/usr/lib/cups/backend"), QStringLiteral("/usr/libexec/cups/backend")};
}

QString missingBackendNote(const QStringList &folders)
{
    return QStringLiteral("The thermal printer backend \"pusb\" is not installed (looked in %1); "
                          "thermal printers are reached through CUPS's own usb backend.")
        .arg(folders.join(QStringLiteral(", ")));
}

bool checkpusbIn(const QStringList &folders)
{
    for (const QString &f : folders) {
        const QFileInfo fi(QDir(f).filePath(QStringLiteral("pusb")));
        if (fi.exists() && fi.isFile())
            return true;
    }
    qWarning().noquote() << missingBackendNote(folders);
    return false;
}

bool checkpusb() { return checkpusbIn(backendFolders()); }

// ---- USB printers ------------------------------------------------------------

QString cleanModel(const QString &makeAndModel)
{
    QString m = makeAndModel;
    for (const char *w : {"ZPL", "EPL", "203dpi", "300dpi", "(", ")", "'", " Technologies"})
        m.remove(QString::fromLatin1(w), Qt::CaseInsensitive);
    m = m.trimmed();
    // A DT name before the D name it begins with, so no letter is left over.
    for (const char *w : {"METAPACE L-42DT", "METAPACE L-42T", "METAPACE L-42D", "METAPACE L-43DT", "METAPACE L-43T",
                          "METAPACE L-43D"})
        m.replace(QString::fromLatin1(w), QStringLiteral("Falconet 5"), Qt::CaseInsensitive);
    return m;
}

QMap<QString, AvailablePrinter> parseLpinfo(const QString &output)
{
    // "Device: uri = URI" opens a device; its attributes follow indented as
    // "key = value" lines.
    QMap<QString, AvailablePrinter> found;
    QString uri, model;
    auto keep = [&] {
        if (uri.startsWith(QLatin1String("usb:"), Qt::CaseInsensitive)) {
            AvailablePrinter p;
            p.name = cleanModel(model);
            p.internalname = QString(p.name).remove(QLatin1Char(' '));
            p.url = uri;
            found.insert(uri.toLower(), p);
        }
        uri.clear();
        model.clear();
    };
    for (const QString &raw : outputLines(output)) {
        const QString l = raw.trimmed();
        if (l.startsWith(QLatin1String("Device: uri = "))) {
            keep();
            uri = l.mid(14).trimmed();
        } else if (l.startsWith(QLatin1String("make-and-model = "))) {
            model = l.mid(17);
        }
    }
    keep();
    return found;
}

void GetAvailablePrinters()
{
    availablePrinters.clear();
    const ToolRun r = runTool(QStringLiteral("lpinfo"),
                              {QStringLiteral("-l"), QStringLiteral("--include-schemes"), QStringLiteral("usb"),
                               QStringLiteral("-v")});
    if (!r.ok)
        return; // logged by runTool ("Forbidden" outside lpadmin)
    availablePrinters = parseLpinfo(r.out);
}

// ---- Installed queues ------------------------------------------------------------

namespace {

// The default choice of an option line: the text after " *" up to the next
// blank.
QString defaultWord(const QString &line)
{
    const qsizetype at = line.indexOf(QLatin1String(" *"));
    if (at < 0)
        return {};
    const QString rest = line.mid(at + 2);
    const qsizetype sp = rest.indexOf(QLatin1Char(' '));
    return sp < 0 ? rest : rest.left(sp);
}

int leadingNumber(const QString &text)
{
    static const QRegularExpression num(QStringLiteral("^[+-]?\\d+"));
    const auto m = num.match(text);
    return m.hasMatch() ? m.captured(0).toInt() : 0;
}

} // namespace

QString KorvanePrinter::langFromString(const QString &line)
{
    // The whole text after the star, to the end of the line: the default is
    // read as the driver's option listing ends it, so "D *Z" names Z while
    // "*Z E" (a default followed by further choices) names no make.
    const qsizetype at = line.indexOf(QLatin1String(" *"));
    const QString v = at < 0 ? QString() : line.mid(at + 2);
    // "I" is the code the printer installation gives an Intermec Direct
    // Protocol printer, which the bitmap output drives.
    static const QList<QPair<const char *, const char *>> codes = {
        {"D", "Datamax"},  {"E", "Zebra EPL"}, {"E1", "Zebra EPL"}, {"Z", "Zebra ZPL"},
        {"I", "Intermec DP"}, {"S", "Not Correct"}, {"P", "Korvane"}, {"TPCL", "TEC"},
        {"TSPL", "TSC"},   {"EZ", "GODEX EZ Series"}, {"DY", "DYMO"},
    };
    for (const auto &c : codes)
        if (v.compare(QLatin1String(c.first), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(c.second);
    return QStringLiteral("Not Correct");
}

KorvanePrinter KorvanePrinter::fromOptions(const QString &options)
{
    KorvanePrinter p;
    for (const QString &line : outputLines(options)) {
        auto has = [&line](const char *key) { return line.contains(QLatin1String(key), Qt::CaseInsensitive); };
        const int n = leadingNumber(defaultWord(line));
        if (has("ppMeth"))
            p.printMode = n == 0 ? QStringLiteral("Direct Thermal") : QStringLiteral("Thermal Transfer");
        else if (has("ppOrient"))
            p.orientation = n == 0 ? QStringLiteral("Normal") : QStringLiteral("Rotated");
        else if (has("ppTemp"))
            p.darkness = n;
        else if (has("ppSpeed"))
            p.speed = n;
        else if (has("ppEdge"))
            p.stockType = n == 1 ? QStringLiteral("Plain Paper") : (n == 2 || n == 3) ? QStringLiteral("Mark")
                                                                                    : QStringLiteral("Gap");
        else if (has("ppGap"))
            p.gap = n;
        else if (has("ppBarOffset"))
            p.barOffset = n;
        else if (has("Resolution")) {
            const qsizetype at = line.indexOf(QLatin1String(" *"));
            p.resolution = at < 0 ? 0 : leadingNumber(line.mid(at + 2));
        } else if (has("ppCutEvery"))
            p.cutter = n;
        else if (has("ppPeelRew"))
            p.peelRew = n == 1 ? QStringLiteral("Peeler") : QStringLiteral("Ignore");
        else if (has("ppRev"))
            p.reverse = n;
        else if (has("Talk"))
            p.language = langFromString(line);
    }
    return p;
}

QString descriptionFrom(const QString &out)
{
    QString d;
    qsizetype at = out.indexOf(QLatin1String("printer-info='"));
    if (at >= 0)
        d = out.mid(at + 14);
    if (d.isEmpty()) {
        at = out.indexOf(QLatin1String("printer-info="));
        if (at >= 0)
            d = out.mid(at + 13);
    }
    const qsizetype end = d.indexOf(QLatin1String("printer-is-accepting-jobs"));
    if (end >= 0)
        d.truncate(end);
    d.remove(QLatin1Char('\''));
    d.remove(QStringLiteral(" \U0001F6AB - Tagora"));
    return d;
}

namespace {

// The listing started by GetInstalledPrintersLater, while it runs.
struct PendingListing {
    QProcess *process = nullptr;
};
PendingListing &pending()
{
    static PendingListing p;
    return p;
}

void readQueues(const ToolRun &listing);

// Ends the listing on its way: waits for lpstat when `wait` (the list is
// then rebuilt from what it gave), else drops it.
void endPending(bool wait)
{
    PendingListing &p = pending();
    if (!p.process)
        return;
    QProcess *process = std::exchange(p.process, nullptr);
    QObject::disconnect(process, nullptr, nullptr, nullptr);
    const QString lpstat = QStringLiteral("lpstat");
    const QStringList args{QStringLiteral("-v")};
    if (!wait) {
        process->kill();
        process->waitForFinished(1000);
        process->deleteLater();
        return;
    }
    ToolRun listing;
    const yielding::Allow own(process);
    if (process->state() == QProcess::NotRunning && process->error() == QProcess::FailedToStart) {
        listing = notStarted(*process, lpstat);
    } else if (process->state() != QProcess::NotRunning &&
               !yielding::waitUntil([process] { return process->state() == QProcess::NotRunning; },
                                    timeLimitMs(lpstat))) {
        process->kill();
        process->waitForFinished(1000);
        listing.error = QStringLiteral("%1 did not finish within %2 seconds").arg(lpstat).arg(timeLimitMs(lpstat) / 1000);
        qWarning().noquote() << listing.error;
    } else {
        listing = endedRun(*process, lpstat, args);
    }
    // Not deleted here: this may run inside its own finished signal.
    process->deleteLater();
    readQueues(listing);
}

void readQueues(const ToolRun &listing)
{
    korvanePrinters.clear();
    if (!listing.ok)
        return;
    for (const auto &[queue, uri] : parseLpstatDevices(listing.out)) {
        const ToolRun info = runTool(QStringLiteral("lpoptions"), {QStringLiteral("-p"), queue});
        const ToolRun options = runTool(QStringLiteral("lpoptions"), {QStringLiteral("-p"), queue, QStringLiteral("-l")});
        if (!options.ok || !options.out.contains(QLatin1String("Talk/Talk"), Qt::CaseInsensitive))
            continue;
        KorvanePrinter p = KorvanePrinter::fromOptions(options.out);
        p.url = uri.section(QLatin1Char(' '), 0, 0);
        p.name = info.ok ? descriptionFrom(info.out) : QString();
        p.internalName = queue;
        korvanePrinters.append(p);
    }
}

} // namespace

void GetInstalledPrinters()
{
    // A listing still on its way is superseded by this one.
    endPending(false);
    readQueues(runTool(QStringLiteral("lpstat"), {QStringLiteral("-v")}));
}

void GetInstalledPrintersLater()
{
    endPending(false);
    PendingListing &p = pending();
    p.process = new QProcess;
    // Ended or failed to start: finished there and then, from the event loop.
    QObject::connect(p.process, &QProcess::finished, p.process, [] { endPending(true); });
    QObject::connect(p.process, &QProcess::errorOccurred, p.process, [](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            endPending(true);
    });
    startTool(*p.process, QStringLiteral("lpstat"), {QStringLiteral("-v")});
    p.process->closeWriteChannel();
}

const QList<KorvanePrinter> &installedPrinters()
{
    endPending(true);
    return korvanePrinters;
}

} // namespace ThermalDriver
