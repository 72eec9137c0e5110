#include "support/testutil.h"

#include "app/App.h"
#include "state/enginestate.h"
#include "state/runstate.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <atomic>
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

int runAllTests()
{
    std::atexit(failEarlyExit);
    std::at_quick_exit(failEarlyExit);
    g_testProcess = getpid();
    g_testsRunning = true;
    const int rc = RUN_ALL_TESTS();
    g_testsRunning = false;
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
