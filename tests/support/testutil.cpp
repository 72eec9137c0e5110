#include "support/testutil.h"

#include "app/App.h"
#include "state/enginestate.h"
#include "state/runstate.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <sched.h>
#include <unistd.h>

namespace testutil {

namespace {
class EditorPerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override { m_editor = parselabels::makeLabelEditor(); }
    // After the case's fixture is gone, so nothing of the case still reads
    // the editor.
    void OnTestEnd(const ::testing::TestInfo &) override { m_editor.reset(); }
    std::unique_ptr<parselabels::LabelSession> m_editor;
};
} // namespace

void editorPerTest() { ::testing::UnitTest::GetInstance()->listeners().Append(new EditorPerTest); }

namespace {
std::atomic<bool> g_testsRunning{false};
pid_t g_testProcess = 0;

// Run by exit() and quick_exit() while the cases still run: names the case
// that ended the program and ends it with a failure code at once, before
// the static objects go (a case's windows and services still hold them).
// A child forked by a case, and a death test's child, are left to end as
// their work ends them: their parent judges that exit.
void failEarlyExit()
{
    if (!g_testsRunning.load() || getpid() != g_testProcess || ::testing::internal::InDeathTestChild())
        return;
    const ::testing::TestInfo *const info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::fprintf(stderr,
                 "\nThe test program ended before its cases had all run%s%s%s%s: a failure, whatever its exit code.\n",
                 info ? ", in " : "", info ? info->test_suite_name() : "", info ? "." : "", info ? info->name() : "");
    std::fflush(nullptr);
    std::_Exit(1);
}
} // namespace

namespace {
// The tag's form, as runTag() writes it: the process id, "t", eight random
// hex digits, "x", and four hex digits that mark the process id namespace
// the id belongs to.
const char *const kTagPattern = "([0-9]+)t[0-9a-f]{8}x([0-9a-f]{4})";

// The mark of this process's id namespace: a program in another namespace
// (a container on the same server) has ids of its own, and whether its
// process still runs cannot be asked from here.
QString namespaceMark()
{
    char link[64] = {};
    const ssize_t n = ::readlink("/proc/self/ns/pid", link, sizeof link - 1);
    const QByteArray name = n > 0 ? QByteArray(link, int(n)) : QByteArrayLiteral("none");
    return QStringLiteral("%1").arg(qHash(name, 0) & 0xffff, 4, 16, QLatin1Char('0'));
}

// Runs `sql` with the mariadb client on the run's server, logged on as the
// test account the script made; the rows come back one a line.
QStringList serverRows(const QString &sql, bool *ok)
{
    const QString h = env("HX_MYSQL_HOST");
    QByteArray out;
    const int rc = run(QStringLiteral("mariadb"),
                       {QStringLiteral("--no-defaults"), QStringLiteral("--protocol=TCP"), QStringLiteral("-h"),
                        h.section(':', 0, 0), QStringLiteral("-P"),
                        h.contains(':') ? h.section(':', 1, 1) : QStringLiteral("3306"), QStringLiteral("-u"),
                        env("HX_MYSQL_USER"), QStringLiteral("--password=") + env("HX_MYSQL_PASSWORD"),
                        QStringLiteral("-N"), QStringLiteral("-B"), QStringLiteral("-e"), sql},
                       &out);
    if (ok)
        *ok = rc == 0;
    return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Drops the server's tagged databases that `drop` picks by their name and
// the process id in their tag. The client waits at most a few seconds for a
// database still in use, so that a connection left open cannot hold the
// program up at its end.
void dropTaggedDatabases(const std::function<bool(const QString &, pid_t)> &drop)
{
    if (env("HX_MYSQL_HOST").isEmpty())
        return;
    bool ok = false;
    const QStringList names = serverRows(QStringLiteral("SELECT schema_name FROM information_schema.schemata "
                                                        "WHERE schema_name REGEXP '%1'")
                                             .arg(QString::fromLatin1(kTagPattern)),
                                         &ok);
    if (!ok)
        return;
    static const QRegularExpression tag(QStringLiteral("(?<![0-9])") + QString::fromLatin1(kTagPattern));
    QString sql;
    for (const QString &name : names) {
        const QRegularExpressionMatch m = tag.match(name);
        if (!m.hasMatch() || m.captured(2) != namespaceMark() || !drop(name, pid_t(m.captured(1).toLongLong())))
            continue;
        QString quoted = name;
        quoted.replace(QLatin1Char('`'), QStringLiteral("``"));
        sql += QStringLiteral("DROP DATABASE IF EXISTS `%1`;").arg(quoted);
    }
    if (!sql.isEmpty())
        serverRows(QStringLiteral("SET SESSION lock_wait_timeout = 5;") + sql, nullptr);
}

// The tag, once made.
QString &madeTag()
{
    static QString tag;
    return tag;
}
} // namespace

QString runTag()
{
    if (madeTag().isEmpty()) {
        madeTag() = QStringLiteral("%1t%2x%3")
                        .arg(qint64(getpid()))
                        .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'))
                        .arg(namespaceMark());
        // A database of a program still running (its id alive) is left: it
        // may be that program's. One left under an id used again since is
        // dropped by a later program. Only ids of this namespace are asked
        // about (dropTaggedDatabases passes over the others).
        dropTaggedDatabases([](const QString &, pid_t pid) {
            return pid > 0 && pid != getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
        });
    }
    return madeTag();
}

int runAllTests()
{
    std::atexit(failEarlyExit);
    std::at_quick_exit(failEarlyExit);
    g_testProcess = getpid();
    g_testsRunning = true;
    const int rc = RUN_ALL_TESTS();
    g_testsRunning = false;
    // What a case made on the test server under this program's tag and did
    // not drop (a case that failed half way, one that leaves it to the
    // program's end) goes with the program.
    if (!madeTag().isEmpty()) {
        const QString mine = madeTag();
        dropTaggedDatabases([&mine](const QString &name, pid_t) { return name.contains(mine); });
    }
    // A run whose filter matched no case tested nothing (a suite renamed, a
    // filter that no longer names it): a failure, not a pass. Listing the
    // cases runs none.
    if (rc == 0 && !GTEST_FLAG_GET(list_tests) && ::testing::UnitTest::GetInstance()->test_to_run_count() == 0) {
        std::fprintf(stderr, "\nNo test case matched the filter \"%s\": the run tested nothing.\n",
                     GTEST_FLAG_GET(filter).c_str());
        return 1;
    }
    return rc;
}

parselabels::EditorState &editorState() { return parselabels::labelSession().editor; }

void onQuit(std::function<void(int)> f)
{
    static QuitTo shared;
    shared.f = std::move(f);
    init::setQuitHandler(shared.f ? &shared : nullptr);
}

int run(const QString &program, const QStringList &args, QByteArray *out, QByteArray *err, const QByteArray &input,
        int timeoutMs)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return -1;
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (out)
        *out = p.readAllStandardOutput();
    if (err)
        *err = p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QString sqlite3(const QString &file, const QString &sql)
{
    QByteArray out;
    run(QStringLiteral("sqlite3"), {file, sql}, &out);
    return QString::fromUtf8(out).trimmed();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(data) == data.size();
}

SupportFolder::SupportFolder()
{
    init::resetRunState();
    App::setSupportLoc(dir.path());
    init::prefolder = dir.filePath(QStringLiteral("Preferences"));
    QDir().mkpath(init::prefolder);
}

SupportFolder::~SupportFolder()
{
    init::resetRunState();
    App::setSupportLoc(QString());
}

QString env(const char *name) { return qEnvironmentVariable(name); }


OneCore::OneCore() : saved(sizeof(cpu_set_t), 0)
{
    auto *mask = reinterpret_cast<cpu_set_t *>(saved.data());
    const int cpu = sched_getcpu();
    if (sched_getaffinity(0, sizeof(cpu_set_t), mask) != 0 || cpu < 0) {
        saved.clear();
        return;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    sched_setaffinity(0, sizeof(one), &one);
}

OneCore::~OneCore()
{
    if (!saved.isEmpty())
        sched_setaffinity(0, sizeof(cpu_set_t), reinterpret_cast<const cpu_set_t *>(saved.constData()));
}

bool servicesRequired() { return qEnvironmentVariable("HX_REQUIRE_SERVICES") == QLatin1String("1"); }

QString sqliteOdbcDriver()
{
    const QString configured = env("HX_ODBC_DRIVER");
    if (!configured.isEmpty())
        return configured;
    // Debian keeps it in the multiarch folder (/usr/lib/<triplet>/odbc).
    for (const QString &root : {QStringLiteral("/usr/lib"), QStringLiteral("/usr/lib64")}) {
        QDirIterator it(root, {QStringLiteral("libsqlite3odbc.so")}, QDir::Files, QDirIterator::Subdirectories);
        if (it.hasNext())
            return it.next();
    }
    return {};
}

} // namespace testutil
