// Label stock sizes and print queues (templates.h).
#include "layout/layoutlinks.h"
#include "state/yield.h"
#include "layout/loader.h"
#include "layout/templates.h"
#include "ui/uiservice.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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
    const QString path = QDir(folder).filePath(QStringLiteral("Labels.tmp"));
    const QFileInfo info(path);
    if (!info.exists())
        return out;
    QFile file(path);
    QByteArray bytes;
    if (info.isFile() && file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (!info.isFile() || !file.isOpen() || file.error() != QFileDevice::NoError) {
        // The list is there but gives nothing: without a word the wizard
        // would look as if no stock sizes had ever been set up.
        ui::msgbox(QStringLiteral("The list of label sizes could not be read from \"%1\" (%2), so no stock sizes are "
                                  "offered. Type the size of your labels instead, or put the file right.")
                       .arg(QDir::toNativeSeparators(path),
                            info.isFile() ? file.errorString() : QStringLiteral("a folder of that name is in its place")));
        return out;
    }
    const QString text = QString::fromUtf8(bytes);
    const bool comma = QLocale().decimalPoint() == QLatin1String(",");
    auto shown = [comma](QStringView v) {
        QString s = v.toString();
        return comma ? s.replace(QLatin1Char('.'), QLatin1Char(',')) : s;
    };
    // Lines end in CR, LF or CR LF; the first is the list's heading. Only
    // the five fields shown are taken apart; the line is the tag whole.
    const QStringView all(text);
    qsizetype at = 0, line = 0;
    while (at < all.size()) {
        qsizetype end = at;
        while (end < all.size() && all[end] != QLatin1Char('\r') && all[end] != QLatin1Char('\n'))
            ++end;
        const QStringView l = all.mid(at, end - at);
        at = end;
        if (at < all.size() && all[at] == QLatin1Char('\r'))
            ++at;
        if (at < all.size() && all[at] == QLatin1Char('\n') && (at == end || all[at - 1] == QLatin1Char('\r')))
            ++at;
        if (line++ == 0)
            continue;
        QStringView f[5];
        qsizetype from = 0;
        for (int n = 0; n < 5 && from <= l.size(); ++n) {
            qsizetype c = l.indexOf(QLatin1Char(','), from);
            if (c < 0)
                c = l.size();
            f[n] = l.mid(from, c - from);
            from = c + 1;
        }
        StockSize s;
        s.cells.reserve(3);
        s.cells << shown(f[0]) << shown(f[3]) + QStringLiteral(" x ") + shown(f[4])
                << f[1].toString() + QStringLiteral(" across x ") + f[2].toString() + QStringLiteral(" down");
        s.tag = l.toString();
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
    // A sheet whose labels stand apart gives the step from one label to the
    // next (7 down, 9 across). A layout places its labels one label's size
    // apart, so that step is the size the layout takes: with the label's
    // own size each column or row after the first would land short of its
    // label by the gaps before it.
    e.width = std::max(e.width, mm(9));
    e.height = std::max(e.height, mm(7));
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
    p.closeWriteChannel();
    // A print scheduler that takes the connection and never answers keeps
    // the tool waiting: the wait goes through the one yield, so the windows
    // repaint meanwhile instead of standing frozen until the time limit;
    // the tool's own pipes and its end are let through.
    const yielding::Allow own(&p);
    const bool ended = QCoreApplication::instance()
                           ? yielding::waitUntil([&p] { return p.state() == QProcess::NotRunning; }, 30000)
                           : p.waitForFinished(30000);
    if (!ended) {
        p.kill();
        p.waitForFinished(1000);
        qWarning().noquote() << QStringLiteral("%1 %2 did not finish within 30 seconds: the print scheduler did not answer")
                                    .arg(program, args.join(QLatin1Char(' ')));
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
        yielding::pump(10);
}

} // namespace init
