/*
 * Runs lscpu first and adds the memory and firmware lines only once it has ended cleanly, so the
 * result is either the bare word "Error" or a full summary. What the proc and sys files yield is
 * optional: a missing or unreadable file becomes an empty string, and a line with nothing to show
 * is left out.
 */
#include "platform/hardware.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace platform {

namespace {

QString readSmall(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.read(4096)).trimmed();
}

QString joinPresent(const QStringList &parts)
{
    QStringList kept;
    for (const QString &p : parts)
        if (!p.isEmpty())
            kept << p;
    // Dropping empty parts first avoids doubled spaces: "A", "" and "C" give "A C", and all empty
    // gives an empty string, which the callers take as "no line".
    return kept.join(QLatin1Char(' '));
}

QString memoryLine(const QString &root)
{
    // The path has no leading slash on purpose: QDir::filePath returns an absolute path unchanged,
    // which would bypass root.
    QFile f(QDir(root).filePath(QStringLiteral("proc/meminfo")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression re(QStringLiteral("^MemTotal:\\s*(\\d+)\\s*kB"),
                                       QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(f.read(65536)));
    if (!m.hasMatch())
        return {};
    // The file counts in units of 1024 bytes, so 16384000 kB / 1048576 = 15.625 is shown as "15.6
    // GB".
    const double gib = m.captured(1).toDouble() / (1024.0 * 1024.0);
    return QStringLiteral("Memory: %1 GB").arg(gib, 0, 'f', 1);
}

} // namespace

QString hardwareSummary(const HardwareSources &sources)
{
    QProcess p;
    // setProcessEnvironment replaces the whole environment, so this starts from a copy of the
    // current one and changes only the locale, which keeps lscpu's labels untranslated.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    p.start(sources.lscpu, {});
    if (!p.waitForStarted(10000))
        return QStringLiteral("Error");
    p.closeWriteChannel();
    if (!p.waitForFinished(20000)) {
        p.kill();
        // Waits again after the kill so that the child is reaped before p is destroyed.
        p.waitForFinished();
        return QStringLiteral("Error");
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("Error");

    QStringList lines;
    lines << QStringLiteral("Hardware Overview:") << QString();
    const QString cpu = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    lines << cpu.split(QLatin1Char('\n'));
    const QString memory = memoryLine(sources.root);
    if (!memory.isEmpty())
        lines << memory;

    const QDir dmi(QDir(sources.root).filePath(QStringLiteral("sys/class/dmi/id")));
    auto dmiValue = [&dmi](const char *name) { return readSmall(dmi.filePath(QString::fromLatin1(name))); };
    const QString model = joinPresent({dmiValue("sys_vendor"), dmiValue("product_name"), dmiValue("product_version")});
    if (!model.isEmpty())
        lines << QStringLiteral("Model: ") + model;
    const QString board = joinPresent({dmiValue("board_vendor"), dmiValue("board_name")});
    if (!board.isEmpty())
        lines << QStringLiteral("Board: ") + board;
    QString firmware = joinPresent({dmiValue("bios_vendor"), dmiValue("bios_version")});
    const QString date = dmiValue("bios_date");
    // The date goes in parentheses after vendor and version; if those are missing, it stands alone
    // without a leading space.
    if (!date.isEmpty())
        firmware = joinPresent({firmware, QStringLiteral("(") + date + QStringLiteral(")")});
    if (!firmware.isEmpty())
        lines << QStringLiteral("Firmware: ") + firmware;
    return lines.join(QLatin1Char('\n'));
}

} // namespace platform
