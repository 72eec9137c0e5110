// The real program on an X display without a session bus: the credential
// store says once that it is missing, and no D-Bus daemon is started on the
// program's behalf (one would outlive it).
#include "appfixture.h"

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>

using namespace apptest;

namespace {

template <class Pred> bool waitFor(Pred pred, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return pred();
}

// The D-Bus daemons whose environment names this display: the ones started
// for a program on it.
QList<qint64> busDaemonsOn(const QByteArray &display)
{
    QList<qint64> pids;
    for (const QFileInfo &p : QDir(QStringLiteral("/proc")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = p.fileName().toLongLong(&numeric);
        if (!numeric || testutil::readFile(p.filePath() + QStringLiteral("/comm")).trimmed() != "dbus-daemon")
            continue;
        if (testutil::readFile(p.filePath() + QStringLiteral("/environ")).split('\0').contains("DISPLAY=" + display))
            pids << pid;
    }
    return pids;
}

} // namespace

class NoBus : public AppTest {};

TEST_F(NoBus, TheStoreWarnsOnceAndNoBusIsLeftBehind)
{
    const QString program = builtProgram();
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << "HalvexPro is not built";
    prepareDatabaseSettings();

    // An X server of our own, so that the toolkit loads its D-Bus parts as on
    // a desktop.
    QProcess xserver;
    xserver.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                           QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    ASSERT_TRUE(xserver.waitForStarted(10000)) << "Xvfb cannot start";
    ASSERT_TRUE(waitFor([&] { return xserver.canReadLine(); }, 10000)) << "Xvfb gives no display";
    const QByteArray display = ':' + xserver.readLine().trimmed();

    QProcessEnvironment env = programEnvironment(QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));

    QProcess run;
    run.setProcessEnvironment(env);
    run.start(program, {});
    ASSERT_TRUE(run.waitForStarted(10000));
    const QString name = App::instanceServerName();
    EXPECT_TRUE(waitFor(
        [&] {
            QLocalSocket probe;
            probe.connectToServer(name);
            return probe.waitForConnected(200);
        },
        20000));
    // The start-up saves the preferences more than once; let it run through.
    waitFor([] { return false; }, 4000);
    EXPECT_EQ(run.state(), QProcess::Running);
    run.terminate();
    if (!run.waitForFinished(5000)) {
        run.kill();
        run.waitForFinished(5000);
    }

    const QStringList lines = QString::fromLocal8Bit(run.readAllStandardError()).split(QLatin1Char('\n'));
    const QStringList warnings = lines.filter(QStringLiteral("credential store"));
    EXPECT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();

    const QList<qint64> left = busDaemonsOn(display);
    EXPECT_TRUE(left.isEmpty()) << left.size() << " dbus-daemon left running";
    for (qint64 pid : left)
        QProcess::execute(QStringLiteral("kill"), {QString::number(pid)});
    xserver.terminate();
    xserver.waitForFinished(5000);
}
