// The names a test program gives what it makes on the run's MariaDB server
// carry its tag (testutil::runTag). A database of a program that was killed
// before it could drop it is dropped by the next program that takes its
// tag; one that a program's cases left is dropped at that program's end;
// and two programs never take the same tag. The cases run this program
// again on a planted case (left out of the ordinary run), which makes a
// database under its tag and prints the name.
#include <gtest/gtest.h>

#include "support/mariadb.h"
#include "support/testutil.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>

#include <unistd.h>

// The planted case: a database under the program's tag, its name printed;
// the program then ends as HX_RUNTAG_END says ("kill": killed, as a crash
// ends it, before it can drop anything; else as a program ends).
TEST(RunTagPlanted, DISABLED_MakesADatabase)
{
    const QString name = QStringLiteral("hxruntag_%1").arg(testutil::runTag());
    bool ok = false;
    testutil::MariaDbClient::fromEnv().run(QStringLiteral("CREATE DATABASE `%1`").arg(name), &ok);
    ASSERT_TRUE(ok);
    std::printf("made: %s\n", qPrintable(name));
    std::fflush(stdout);
    if (qEnvironmentVariable("HX_RUNTAG_END") == QLatin1String("kill"))
        ::kill(::getpid(), SIGKILL);
}

namespace {
// Runs the planted case in a program of its own; the database it made.
QString plantedDatabase(const char *end)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : env.keys())
        if (name.startsWith(QLatin1String("GTEST_")))
            env.remove(name);
    env.insert(QStringLiteral("HX_RUNTAG_END"), QString::fromLatin1(end));
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_also_run_disabled_tests"),
             QStringLiteral("--gtest_filter=RunTagPlanted.DISABLED_MakesADatabase")});
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith("made: "))
            return QString::fromUtf8(line.mid(6)).trimmed();
    return {};
}

bool onServer(const QString &name)
{
    return testutil::MariaDbClient::fromEnv().run(
               QStringLiteral("SELECT count(*) FROM information_schema.schemata WHERE schema_name = '%1'").arg(name))
           == QLatin1String("1");
}
} // namespace

TEST(RunTag, ADatabaseOutlivesNoProgramButOneStillRunning)
{
    if (testutil::env("HX_MYSQL_HOST").isEmpty())
        HX_MISSING("no MariaDB server (HX_MYSQL_HOST)");
    // Killed: its database is left behind.
    const QString killed = plantedDatabase("kill");
    ASSERT_FALSE(killed.isEmpty());
    EXPECT_TRUE(onServer(killed));
    // A program that ends as programs do drops what its cases left; being
    // the next program to take a tag, it drops the killed one's too.
    const QString ended = plantedDatabase("end");
    ASSERT_FALSE(ended.isEmpty());
    EXPECT_NE(ended, killed);
    EXPECT_FALSE(onServer(ended));
    EXPECT_FALSE(onServer(killed));
    // This program still runs: the next program leaves its database be.
    const QString mine = QStringLiteral("hxruntag_%1").arg(testutil::runTag());
    bool ok = false;
    testutil::MariaDbClient::fromEnv().run(QStringLiteral("CREATE DATABASE `%1`").arg(mine), &ok);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(plantedDatabase("end").isEmpty());
    EXPECT_TRUE(onServer(mine));
    testutil::MariaDbClient::fromEnv().run(QStringLiteral("DROP DATABASE `%1`").arg(mine));
}
