// Label stock sizes and print queues (templates.h).
#include "layout/layoutlinks.h"
#include "layout/loader.h"
#include "layout/templates.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>

namespace init {

QList<StockSize> labelSizes()
{
    QList<StockSize> out;
    const QString templates = parselabels::templatesFolder();
    if (templates.isEmpty() || !QFileInfo(templates).isDir())
        return out;
    const QString folder = QDir(templates).filePath(QStringLiteral("Templates"));
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(QStringLiteral("Labels.tmp")));
    if (!file.open(QIODevice::ReadOnly))
        return out;
    QString text = QString::fromUtf8(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast(); // the end of the last line, not a line
    const bool comma = QLocale().decimalPoint() == QLatin1String(",");
    auto shown = [comma](QString v) { return comma ? v.replace(QLatin1Char('.'), QLatin1Char(',')) : v; };
    for (int i = 1; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const QStringList f = line.split(QLatin1Char(','));
        auto at = [&](int n) { return n >= 1 && n <= f.size() ? f[n - 1] : QString(); };
        StockSize s;
        s.cells << shown(at(1)) << shown(at(4)) + QStringLiteral(" x ") + shown(at(5))
                << at(2) + QStringLiteral(" across x ") + at(3) + QStringLiteral(" down");
        s.tag = line;
        out << s;
    }
    return out;
}

StockEntry stockEntry(const QString &line)
{
    const QStringList f = line.split(QLatin1Char(','));
    auto at = [&f](int n) { return n >= 1 && n <= f.size() ? f[n - 1] : QString(); };
    auto mm = [&at](int n) { return parselabels::cdblg(at(n).trimmed()); };
    StockEntry e;
    e.name = at(1);
    e.across = at(2);
    e.down = at(3);
    e.width = mm(4);
    e.height = mm(5);
    e.top = mm(6);
    e.left = mm(8);
    e.pageOfOneLabel = at(19).isEmpty();
    e.pageWidth = e.pageOfOneLabel ? e.width : mm(19);
    e.pageHeight = e.pageOfOneLabel ? e.height : mm(20);
    return e;
}

QStringList queuesFromListing(const QString &listing)
{
    QStringList out;
    const QStringList lines = listing.split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")));
    for (const QString &line : lines) {
        if (!line.startsWith(QLatin1String("device for ")))
            continue;
        const QString rest = line.mid(11);
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        const QString name = colon >= 0 ? rest.left(colon) : rest;
        if (!name.isEmpty())
            out << name;
    }
    return out;
}

namespace {

// Runs a printing tool with the C locale (its listing words are then the
// English ones); the exit status, or -1 when it could not run.
int runTool(const QString &program, const QStringList &args, QByteArray *out)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C"));
    env.remove(QStringLiteral("LANGUAGE"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return -1;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

QStringList printQueues()
{
    QByteArray out;
    if (runTool(QStringLiteral("lpstat"), {QStringLiteral("-v")}, &out) != 0)
        return {};
    return queuesFromListing(QString::fromUtf8(out));
}

void SetDefaultPrinter(const QString &queue)
{
    const int status = runTool(QStringLiteral("lpoptions"), {QStringLiteral("-d"), queue}, nullptr);
    if (status != 0)
        ui::msgbox(QStringLiteral("Error code: ") + QString::number(status));
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace init
