// The printer helper, run directly as root as pkexec would run it: every
// argument it must not take exits 65 with nothing run; good ones make the
// queue in the test print scheduler.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/privileged.h"
#include "support/testutil.h"
#include "thermalinstall/ppd.h"
#include "thermalinstall/securestuff.h"

namespace {

QString helper()
{
    return QDir(testutil::env("HX_BINARY_DIR")).filePath(QStringLiteral("libexec/HalvexPro/hx-printer-helper"));
}

// Gives the helper's own exit code, or -1 when it did not start, ran longer than 60 seconds or
// crashed, so no such case passes for a 64 or 65. The merged channels put its error text into out
// as well, and the tests show that text on a failure. When it does not start or finish, out keeps
// its old content.
int runHelper(const QStringList &args, QString *out = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(helper(), args);
    if (!p.waitForStarted(5000) || !p.waitForFinished(60000))
        return -1;
    if (out)
        *out = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The exit code alone is not enough: the name must also stand in what lpstat printed. lpstat asks
// the scheduler named by CUPS_SERVER, so SetUp must have set that first.
bool queueExists(const QString &q)
{
    QProcess p;
    p.start(QStringLiteral("lpstat"), {QStringLiteral("-v"), q});
    p.waitForFinished(20000);
    return p.exitCode() == 0 && QString::fromUtf8(p.readAllStandardOutput()).contains(q);
}

// Each test gets a new fixture object, and so a PPDs folder of its own with one good PPD in it.
// The refusal cases are made from that file, or put in its place, by changing one thing.
class PrinterHelperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Root is needed by the tests themselves too: giving a file to another owner with chown
        // fails without it.
        if (geteuid() != 0) {
            HX_MISSING("the helper is run as root, as pkexec runs it");
        }
        if (!QFileInfo(helper()).isExecutable()) {
            FAIL() << "the printer helper is not built: " << helper().toStdString();
        }
        const QString server = testutil::env("HX_CUPS_SERVER");
        if (server.isEmpty()) {
            HX_MISSING("the test print scheduler is not running (HX_CUPS_SERVER)");
        }
        // Set in this process because the child processes (helper, lpstat, lpadmin) inherit it.
        // Both variables stay set after the test.
        qputenv("CUPS_SERVER", server.toUtf8());
        qputenv("HOME", testutil::env("HX_CUPS_HOME").toUtf8());
        ppds = QDir(tmp.path()).filePath(QStringLiteral("PPDs"));
        QDir().mkpath(ppds);
        QFile t(QDir(testutil::env("HX_SOURCE_DIR")).filePath(QStringLiteral("share/HalvexPro/default.ppd")));
        ASSERT_TRUE(t.open(QIODevice::ReadOnly));
        const QString text = printerinstall::fillTemplate(
            QString::fromLatin1(t.readAll()),
            {QStringLiteral("Other"), QStringLiteral("ZPL Printer"), QStringLiteral("203"), false}, nullptr,
            QStringLiteral("1.0.0"));
        // The blank in this file name is intended: a blank is refused in a queue name but has to
        // pass in the PPD's path.
        good = QDir(ppds).filePath(QStringLiteral("KorvaneOtherZPL Printer.ppd"));
        ASSERT_TRUE(testutil::writeFile(good, text.toLatin1()));
    }
    // The results of lpadmin are ignored, since after a test that made no queue there is nothing
    // to remove.
    void TearDown() override
    {
        for (const char *q : {"HelperQ", "HelperNet"}) {
            QProcess p;
            p.start(QStringLiteral("lpadmin"), {QStringLiteral("-x"), QString::fromLatin1(q)});
            p.waitForFinished(20000);
        }
    }
    // Uses EXPECT_TRUE because the ASSERT macros return without a value and do not compile in a
    // function that returns a QString.
    QString ppd(const QString &name, const QByteArray &content)
    {
        const QString path = QDir(ppds).filePath(name);
        EXPECT_TRUE(testutil::writeFile(path, content));
        return path;
    }
    QTemporaryDir tmp;
    QString ppds, good;
};

TEST_F(PrinterHelperTest, BadArgumentsAreRefusedWithNothingRun)
{
    const QString uri = QStringLiteral("socket://127.0.0.1:9/");
    const QString symlink = QDir(ppds).filePath(QStringLiteral("KorvaneLink.ppd"));
    ASSERT_TRUE(QFile::link(good, symlink));
    const QString fifo = QDir(ppds).filePath(QStringLiteral("KorvaneFifo.ppd"));
    // Opening a FIFO for reading blocks until a writer comes. A helper that simply opened it would
    // hang until runHelper gives up and returns -1, which fails the case.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString foreign = ppd(QStringLiteral("KorvaneForeign.ppd"), testutil::readFile(good));
    // Same content, folder and kind of name as an accepted file, so only the owner can be the
    // reason for refusal.
    ASSERT_EQ(::chown(foreign.toLocal8Bit().constData(), 65534, 65534), 0);
    const QString outside = QDir(tmp.path()).filePath(QStringLiteral("KorvaneOutside.ppd"));
    ASSERT_TRUE(QFile::copy(good, outside));
    QByteArray big = testutil::readFile(good);
    // The padding alone is 1 MiB, so the file is larger than that by the size of the good PPD, and
    // it still begins as a valid one.
    big.append(QByteArray(1024 * 1024, '%'));

    struct Case {
        const char *what;
        QStringList args;
    };
    // Each row spoils one argument and keeps the others good, so a 65 points at that argument. The
    // long name, for example, is 128 plain letters. In "D\x1bx" the escape ends at the x; a
    // hexadecimal digit there would be read as part of it.
    const QList<Case> cases = {
        {"empty name", {"addqueue", "", uri, "D", good}},
        {"slash", {"addqueue", "Helper/Q", uri, "D", good}},
        {"hash", {"addqueue", "Helper#Q", uri, "D", good}},
        {"backslash", {"addqueue", "Helper\\Q", uri, "D", good}},
        {"blank", {"addqueue", "Helper Q", uri, "D", good}},
        {"long", {"addqueue", QString(128, QLatin1Char('H')), uri, "D", good}},
        {"file scheme", {"addqueue", "HelperQ", "file:///etc/passwd", "D", good}},
        {"http scheme", {"addqueue", "HelperQ", "http://host/", "D", good}},
        {"bare scheme", {"addqueue", "HelperQ", "usb://", "D", good}},
        {"control in URI", {"addqueue", "HelperQ", "socket://host\n/", "D", good}},
        {"control in description", {"addqueue", "HelperQ", uri, "D\x1bx", good}},
        {"symlink", {"addqueue", "HelperQ", uri, "D", symlink}},
        {"fifo", {"addqueue", "HelperQ", uri, "D", fifo}},
        {"other owner", {"addqueue", "HelperQ", uri, "D", foreign}},
        {"not in PPDs", {"addqueue", "HelperQ", uri, "D", outside}},
        {"wrong name", {"addqueue", "HelperQ", uri, "D", ppd(QStringLiteral("Other.ppd"), testutil::readFile(good))}},
        {"relative", {"addqueue", "HelperQ", uri, "D", QStringLiteral("PPDs/KorvaneOtherZPL Printer.ppd")}},
        {"too big", {"addqueue", "HelperQ", uri, "D", ppd(QStringLiteral("KorvaneBig.ppd"), big)}},
        {"not a PPD", {"addqueue", "HelperQ", uri, "D", ppd(QStringLiteral("KorvaneText.ppd"), "hello\n")}},
    };
    for (const Case &c : cases) {
        QString out;
        EXPECT_EQ(runHelper(c.args, &out), 65) << c.what << ": " << out.toStdString();
    }
    // Asked once after the loop, as the rows from "file scheme" on all use this name: if one of
    // them had made the queue, it would show here.
    EXPECT_FALSE(queueExists(QStringLiteral("HelperQ")));
    // 64 stands for a command line of the wrong shape, with arguments left out or an unknown
    // command; 65 is for a value that is refused.
    EXPECT_EQ(runHelper({QStringLiteral("addqueue"), QStringLiteral("HelperQ")}), 64);
    EXPECT_EQ(runHelper({QStringLiteral("rm"), QStringLiteral("-rf")}), 64);
}

TEST_F(PrinterHelperTest, GoodArgumentsMakeTheQueueAndListusbListsThePrinter)
{
    QString out;
    // The escaped blank and query in the URI and the character outside ASCII in the description
    // must pass, so the checks for control characters may not be widened to refuse them.
    ASSERT_EQ(runHelper({QStringLiteral("addqueue"), QStringLiteral("HelperQ"),
                         QStringLiteral("usb://Korvane/METAPACE%20L-42DT?serial=A1"),
                         QStringLiteral("Helper \U0001F6AB - Tagora"), good},
                        &out),
              0)
        << out.toStdString();
    EXPECT_TRUE(queueExists(QStringLiteral("HelperQ")));
    // runHelper replaces the content of out, so the URI found below comes from this listing and
    // not from the addqueue run.
    ASSERT_EQ(runHelper({QStringLiteral("listusb")}, &out), 0);
    EXPECT_TRUE(out.contains(QLatin1String("usb://Korvane/METAPACE%20L-42DT?serial=A1"))) << out.toStdString();

}

// Needs neither root nor a scheduler: the runner set here stands in for starting a process and
// only records the command.
TEST(SecureShell, TrueOnlyOnExitZeroAndPkexecRefusalsReadNotAuthorised)
{
    QStringList seen;
    int code = 0;
    // The lambda holds references to seen and code. Setting code in the loop therefore changes the
    // next result, and the runner has to be taken out again before these locals go.
    platform::privileged::setRunner([&](const QStringList &command) {
        seen = command;
        platform::privileged::Result r;
        r.started = true;
        r.exitCode = code;
        return r;
    });
    struct Case {
        int code;
        bool ok;
        const char *error;
    };
    // 126 and 127 are pkexec's own codes for a dismissed dialog and a missing authorisation, while
    // 65 comes from the helper, hence the different message.
    for (const Case &c : {Case{0, true, ""}, Case{126, false, "not authorised"}, Case{127, false, "not authorised"},
                          Case{65, false, "the printer helper refused the request"}}) {
        code = c.code;
        const securestuff::Outcome o = securestuff::doSecureShell({QStringLiteral("listusb")});
        EXPECT_EQ(o.ok, c.ok) << c.code;
        EXPECT_EQ(o.error, QString::fromLatin1(c.error)) << c.code;
    }
    ASSERT_FALSE(seen.isEmpty());
    // The helper may be the first word of the command, or the second behind a launcher such as
    // pkexec.
    EXPECT_TRUE(seen.first().endsWith(QLatin1String("hx-printer-helper")) ||
                seen.at(1).endsWith(QLatin1String("hx-printer-helper")))
        << seen.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(seen.last(), QStringLiteral("listusb"));
    platform::privileged::setRunner({});
    platform::privileged::setHelperPath({});
}

} // namespace
