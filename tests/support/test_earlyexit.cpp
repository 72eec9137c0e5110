// A test program that ends part way, with exit code 0, fails: ctest judges a
// program by its exit code alone, and the cases after the one that ended it
// would otherwise never run while the entry passed. So does one that runs
// no case at all. The cases below run this
// program again on planted cases (left out of the ordinary run) and read its
// exit code and what it printed.
#include <gtest/gtest.h>

#include "state/runstate.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

// The planted cases: each ends the program its own way, or does not.
TEST(EarlyExitPlanted, DISABLED_StdExit) { std::exit(0); }
TEST(EarlyExitPlanted, DISABLED_QuickExit) { std::quick_exit(0); }
// The program's own quit with no quit handler installed: a start-up or
// database failure path, which ends the process with the code given.
TEST(EarlyExitPlanted, DISABLED_ProgramQuitWithoutHandler) { init::quitApplication(0); }
TEST(EarlyExitPlanted, DISABLED_Passes) { SUCCEED(); }
// A death test's child ends as its statement says; its parent judges that.
TEST(EarlyExitPlanted, DISABLED_DeathTestExits) { EXPECT_EXIT(std::exit(0), ::testing::ExitedWithCode(0), ""); }
// A child forked by a case ends with its own code.
TEST(EarlyExitPlanted, DISABLED_ForkedChildExits)
{
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
        std::exit(3);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
}
// Runs after any of the above in the same program.
TEST(EarlyExitPlanted, DISABLED_ZLater) { SUCCEED(); }

namespace {
struct PlantedRun {
    int code = -1;
    QString out;
};

PlantedRun runFiltered(const QString &filter)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child runs the planted cases alone, in their order, once; its
    // report would take this program's report's place.
    for (const QString &name : env.keys())
        if (name.startsWith(QLatin1String("GTEST_")))
            env.remove(name);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_also_run_disabled_tests"),
             QStringLiteral("--gtest_filter=") + filter});
    PlantedRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.out = QString::fromLocal8Bit(p.readAll());
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

PlantedRun runPlanted(const char *planted)
{
    return runFiltered(QStringLiteral("EarlyExitPlanted.DISABLED_%1:EarlyExitPlanted.DISABLED_ZLater")
                           .arg(QLatin1String(planted)));
}
} // namespace

TEST(EarlyExit, AProgramThatEndsPartWayFailsAndOneThatRunsToTheEndPasses)
{
    const struct {
        const char *planted;
        bool endsEarly;
    } cases[] = {
        {"StdExit", true},       {"QuickExit", true},        {"ProgramQuitWithoutHandler", true},
        {"Passes", false},       {"DeathTestExits", false}, {"ForkedChildExits", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.planted);
        const PlantedRun r = runPlanted(c.planted);
        const QString later = QStringLiteral("[       OK ] EarlyExitPlanted.DISABLED_ZLater");
        if (c.endsEarly) {
            EXPECT_EQ(r.code, 1) << r.out.toStdString();
            EXPECT_TRUE(r.out.contains(QStringLiteral("ended before its cases had all run, in "
                                                      "EarlyExitPlanted.DISABLED_%1")
                                           .arg(QLatin1String(c.planted))))
                << r.out.toStdString();
            EXPECT_FALSE(r.out.contains(later)) << r.out.toStdString();
        } else {
            EXPECT_EQ(r.code, 0) << r.out.toStdString();
            EXPECT_TRUE(r.out.contains(later)) << r.out.toStdString();
        }
    }
}

// A filter that names no case (a suite renamed since it was written) runs
// nothing, and that fails too.
TEST(EarlyExit, AFilterThatMatchesNoCaseFails)
{
    const PlantedRun r = runFiltered(QStringLiteral("NoSuchSuite.*"));
    EXPECT_EQ(r.code, 1) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("No test case matched the filter \"NoSuchSuite.*\"")))
        << r.out.toStdString();
}
