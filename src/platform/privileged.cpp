#include "platform/privileged.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

namespace platform::privileged {

namespace {
QString g_helper;
std::function<Result(const QStringList &)> g_runner;

const QString kHelperName = QStringLiteral("hx-support-helper");

Result runProcess(const QStringList &command)
{
    Result r;
    if (command.isEmpty()) {
        r.error = QStringLiteral("nothing to run");
        return r;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(command.first(), command.mid(1));
    if (!p.waitForStarted(30000)) {
        r.error = p.errorString();
        return r;
    }
    r.started = true;
    p.closeWriteChannel();
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit) {
        r.error = QStringLiteral("the helper ended abnormally");
        return r;
    }
    r.exitCode = p.exitCode();
    r.output = QString::fromLocal8Bit(p.readAllStandardOutput());
    if (r.exitCode != 0)
        r.error = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    return r;
}
} // namespace

QString helperPath()
{
    if (!g_helper.isEmpty())
        return g_helper;
    return helperPath(kHelperName);
}

QString helperPath(const QString &helperName)
{
    if (!QCoreApplication::instance())
        return {};
    const QString appDir = QCoreApplication::applicationDirPath();
    for (const QString &up : {QStringLiteral("/.."), QStringLiteral("/../..")}) {
        const QString candidate =
            QDir::cleanPath(appDir + up + QStringLiteral("/libexec/HalvexPro/") + helperName);
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return {};
}

void setHelperPath(const QString &path) { g_helper = path; }

QStringList commandLine(const QString &verb, const QString &folder)
{
    const QString helper = helperPath();
    if (helper.isEmpty())
        return {};
    if (geteuid() == 0)
        return {helper, verb, folder};
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    if (pkexec.isEmpty())
        return {};
    return {pkexec, helper, verb, folder};
}

Result run(const QString &verb, const QString &folder)
{
    const QStringList command = commandLine(verb, folder);
    if (command.isEmpty()) {
        Result r;
        r.error = helperPath().isEmpty() ? QStringLiteral("the privileged helper is not installed")
                                         : QStringLiteral("pkexec is not installed");
        return r;
    }
    return g_runner ? g_runner(command) : runProcess(command);
}

QStringList commandLineFor(const QString &helperName, const QStringList &arguments)
{
    const QString helper = helperPath(helperName);
    if (helper.isEmpty())
        return {};
    if (geteuid() == 0)
        return QStringList{helper} + arguments;
    const QString pkexec = QStandardPaths::findExecutable(QStringLiteral("pkexec"));
    if (pkexec.isEmpty())
        return {};
    return QStringList{pkexec, helper} + arguments;
}

Result runHelper(const QString &helperName, const QStringList &arguments)
{
    const QStringList command = commandLineFor(helperName, arguments);
    if (command.isEmpty()) {
        Result r;
        r.error = helperPath(helperName).isEmpty() ? QStringLiteral("the privileged helper is not installed")
                                                   : QStringLiteral("pkexec is not installed");
        return r;
    }
    return g_runner ? g_runner(command) : runProcess(command);
}

void setRunner(std::function<Result(const QStringList &command)> runner) { g_runner = std::move(runner); }

} // namespace platform::privileged
