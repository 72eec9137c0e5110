// The thermal-printer checks at opening: the backend is only looked for,
// and queue names from the print system travel as arguments, never through
// a shell.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "mainwindow/thermalcheck.h"
#include "support/testutil.h"

namespace {
// Global because a Qt message handler is a plain function pointer and cannot carry state; a test
// clears it before each capture.
QStringList g_warnings;
// While installed it replaces Qt's own output, so messages below or above warning level are
// dropped unseen.
void captureWarnings(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type == QtWarningMsg)
        g_warnings << msg;
}

// Adds the shebang itself, so the body holds only commands. A failed ASSERT here returns from this
// helper alone; the calling test carries on.
void writeScript(const QString &path, const QByteArray &body)
{
    ASSERT_TRUE(testutil::writeFile(path, "#!/bin/sh\n" + body));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
} // namespace

TEST(ThermalCheck, MissingBackendIsReportedAndNothingIsInstalled)
{
    QTemporaryDir a, b;
    g_warnings.clear();
    auto previous = qInstallMessageHandler(captureWarnings);
    const bool found = ThermalDriver::checkpusbIn({a.path(), b.path()});
    // Put back before any assertion, since a failing ASSERT returns early and would leave the
    // handler installed for later tests.
    qInstallMessageHandler(previous);
    EXPECT_FALSE(found);
    ASSERT_EQ(g_warnings.size(), 1);
    EXPECT_TRUE(g_warnings.first().contains(QStringLiteral("pusb")));
    EXPECT_TRUE(QDir(a.path()).isEmpty());
    EXPECT_TRUE(QDir(b.path()).isEmpty());

    // Only the second directory gets the file, so the search has to go on past an empty first one.
    ASSERT_TRUE(testutil::writeFile(QDir(b.path()).filePath(QStringLiteral("pusb")), "backend"));
    g_warnings.clear();
    previous = qInstallMessageHandler(captureWarnings);
    EXPECT_TRUE(ThermalDriver::checkpusbIn({a.path(), b.path()}));
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_warnings.isEmpty());
}

TEST(ThermalCheck, LpstatListingParses)
{
    // Covers a name with a space, a CRLF ending and a line that names no device, which must yield
    // no entry: three lines, two queues.
    const auto q = ThermalDriver::parseLpstatDevices(
        "device for Talker: usb://Korvane/Talk?serial=1\n"
        "device for office laser: ipp://printer.local/ipp\r\n"
        "no device line\n");
    ASSERT_EQ(q.size(), 2);
    EXPECT_EQ(q.at(0).first, QStringLiteral("Talker"));
    EXPECT_EQ(q.at(0).second, QStringLiteral("usb://Korvane/Talk?serial=1"));
    EXPECT_EQ(q.at(1).first, QStringLiteral("office laser"));
}

TEST(ThermalCheck, QueuesOfTheThermalDriverAreFoundAndNamesNeverReachAShell)
{
    QTemporaryDir tools;
    const QString mark = tools.filePath(QStringLiteral("MARK"));
    // Both %1 become the mark's path, so a shell that expanded either the $(...) or the part after
    // the semicolon would create that file.
    const QString evil = QStringLiteral("q$(touch %1);touch %1").arg(mark);
    const QString log = tools.filePath(QStringLiteral("args.log"));
    writeScript(tools.filePath(QStringLiteral("lpstat")),
                QStringLiteral("printf 'device for Talker: usb://Korvane/Talk\\n'\n"
                               "printf 'device for %s: socket://127.0.0.1\\n' '%1'\n"
                               "printf 'device for Plain: ipp://localhost/x\\n'\n")
                    .arg(evil)
                    .toUtf8());
    // Logs each argument on a line of its own, then a "--" line per call. The reply depends on the
    // second argument, so the queue name must stand there; only Talker is given Talk media.
    writeScript(tools.filePath(QStringLiteral("lpoptions")),
                QStringLiteral("for a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n"
                               "printf -- '--\\n' >> '%1'\n"
                               "case \"$2\" in Talker) echo 'PageSize/Media: *Talk/Talk w4h6';; "
                               "*) echo 'PageSize/Media: *A4';; esac\n")
                    .arg(log)
                    .toUtf8());
    const QByteArray saved = qgetenv("PATH");
    qputenv("PATH", (tools.path() + QStringLiteral(":/usr/bin:/bin")).toLocal8Bit());
    ThermalDriver::GetInstalledPrinters();
    qputenv("PATH", saved);

    ASSERT_EQ(ThermalDriver::korvanePrinters.size(), 1);
    EXPECT_EQ(ThermalDriver::korvanePrinters.first().name, QStringLiteral("Talker"));
    EXPECT_EQ(ThermalDriver::korvanePrinters.first().device, QStringLiteral("usb://Korvane/Talk"));
    EXPECT_FALSE(QFile::exists(mark)) << "a queue name was run as a command";
    const QStringList args = QString::fromUtf8(testutil::readFile(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Each queue was asked twice, its name one whole argument.
    EXPECT_EQ(args.count(evil), 2);
    EXPECT_EQ(args.count(QStringLiteral("Talker")), 2);
    // Three for three queues asked twice each: one call in two carries it.
    EXPECT_EQ(args.count(QStringLiteral("-l")), 3);
}

TEST(ThermalCheck, WithoutAPrintSystemTheListIsEmpty)
{
    const QByteArray saved = qgetenv("PATH");
    qputenv("PATH", "/nonexistent-hx-path");
    // A leftover entry, so that an empty list at the end proves the call clears old results even
    // when it finds no tools.
    ThermalDriver::korvanePrinters.append({QStringLiteral("old"), {}, {}});
    ThermalDriver::GetInstalledPrinters();
    qputenv("PATH", saved);
    EXPECT_TRUE(ThermalDriver::korvanePrinters.isEmpty());
}
