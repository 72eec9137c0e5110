#include "mainwindow/thermalcheck.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QtGlobal>

namespace ThermalDriver {

QList<KorvanePrinter> korvanePrinters;

QStringList backendFolders()
{
    // Debian keeps CUPS backends in /usr/lib/cups/backend; other systems in
    // /usr/libexec/cups/backend.
    return {QStringLiteral("/usr/lib/cups/backend"), QStringLiteral("/usr/libexec/cups/backend")};
}

QString missingBackendNote(const QStringList &folders)
{
    return QStringLiteral("The thermal printer backend \"pusb\" is not installed (looked in %1); "
                          "thermal printers need it: install it from the printer set-up.")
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

namespace {

// Runs a print-system tool with an argument vector in the C locale (so its
// output is not translated); returns false when it cannot run or fails.
bool runTool(const QString &program, const QStringList &args, QString *out)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted(5000)) {
        qWarning().noquote() << QStringLiteral("%1 could not be run: %2").arg(program, p.errorString());
        return false;
    }
    p.closeWriteChannel();
    if (!p.waitForFinished(15000)) {
        p.kill();
        p.waitForFinished(1000);
        qWarning().noquote() << QStringLiteral("%1 did not finish").arg(program);
        return false;
    }
    *out = QString::fromLocal8Bit(p.readAllStandardOutput());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        qWarning().noquote() << QStringLiteral("%1 %2 failed (exit %3): %4")
                                    .arg(program, args.join(QLatin1Char(' ')))
                                    .arg(p.exitCode())
                                    .arg(QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
        return false;
    }
    return true;
}

} // namespace

QList<QPair<QString, QString>> parseLpstatDevices(const QString &output)
{
    static const QRegularExpression line(QStringLiteral("^device for (.+?):\\s*(.*)$"));
    QList<QPair<QString, QString>> out;
    for (const QString &l : output.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")), Qt::SkipEmptyParts)) {
        const auto m = line.match(l.trimmed());
        if (m.hasMatch())
            out.append({m.captured(1), m.captured(2).trimmed()});
    }
    return out;
}

void GetInstalledPrinters()
{
    korvanePrinters.clear();
    QString listing;
    if (!runTool(QStringLiteral("lpstat"), {QStringLiteral("-v")}, &listing))
        return;
    for (const auto &q : parseLpstatDevices(listing)) {
        QString info, options;
        runTool(QStringLiteral("lpoptions"), {QStringLiteral("-p"), q.first}, &info);
        runTool(QStringLiteral("lpoptions"), {QStringLiteral("-p"), q.first, QStringLiteral("-l")}, &options);
        if (info.contains(QLatin1String("Talk/Talk")) || options.contains(QLatin1String("Talk/Talk")))
            korvanePrinters.append(KorvanePrinter{q.first, q.second, options});
    }
}

} // namespace ThermalDriver
