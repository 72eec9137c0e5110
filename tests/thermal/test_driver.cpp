// The thermal driver module: the backend is only looked for, queue names
// from the print system travel as arguments, never through a shell, and the
// tools' listings are read as CUPS prints them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "thermaldriver/thermaldriver.h"
#include "support/testutil.h"

namespace {
// A Qt message handler is a plain function pointer and cannot capture anything, so the warnings
// are gathered in a global. Each test that installs the handler clears the list first.
QStringList g_warnings;
void captureWarnings(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    // Messages of other kinds are swallowed while this handler is installed.
    if (type == QtWarningMsg)
        g_warnings << msg;
}

void writeScript(const QString &path, const QByteArray &body)
{
    ASSERT_TRUE(testutil::writeFile(path, "#!/bin/sh\n" + body));
    // Without the execute bit the script could not be started from PATH by name.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}
} // namespace

TEST(ThermalCheck, MissingBackendIsReportedAndNothingIsInstalled)
{
    QTemporaryDir a, b;
    g_warnings.clear();
    auto previous = qInstallMessageHandler(captureWarnings);
    // The result is stored and the old handler put back before anything is checked, so a failing
    // ASSERT cannot leave the capturing handler in place for later tests.
    const bool found = ThermalDriver::checkpusbIn({a.path(), b.path()});
    qInstallMessageHandler(previous);
    EXPECT_FALSE(found);
    ASSERT_EQ(g_warnings.size(), 1);
    EXPECT_TRUE(g_warnings.first().contains(QStringLiteral("pusb")));
    // Both directories were searched and must still be empty, which shows that the check put
    // nothing there.
    EXPECT_TRUE(QDir(a.path()).isEmpty());
    EXPECT_TRUE(QDir(b.path()).isEmpty());

    // The file goes into the second directory, so the search has to carry on past the first, and a
    // find must not warn.
    ASSERT_TRUE(testutil::writeFile(QDir(b.path()).filePath(QStringLiteral("pusb")), "backend"));
    g_warnings.clear();
    previous = qInstallMessageHandler(captureWarnings);
    EXPECT_TRUE(ThermalDriver::checkpusbIn({a.path(), b.path()}));
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_warnings.isEmpty());
}

// Names may contain blanks, a carriage return before the line feed is not part of the address, and
// lines that describe no device are skipped without an entry.
TEST(ThermalCheck, LpstatListingParses)
{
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
    // Run by a shell, this name would create the MARK file in two ways, through $(...) and after
    // the semicolon. MARK missing at the end therefore shows that the name was passed as plain
    // data.
    const QString evil = QStringLiteral("q$(touch %1);touch %1").arg(mark);
    const QString log = tools.filePath(QStringLiteral("args.log"));
    // The scripts themselves must not run the name either, so it stands in single quotes and is
    // printed through %s.
    writeScript(tools.filePath(QStringLiteral("lpstat")),
                QStringLiteral("printf 'device for Talker: usb://Korvane/Talk\\n'\n"
                               "printf 'device for %s: socket://127.0.0.1\\n' '%1'\n"
                               "printf 'device for Plain: ipp://localhost/x\\n'\n")
                    .arg(evil)
                    .toUtf8());
    // Logs every argument on a line of its own and closes each call with "--". The answer hangs on
    // the second argument, which must be the queue name, and only Talker gets a Talk option, the
    // sign of the thermal driver.
    writeScript(tools.filePath(QStringLiteral("lpoptions")),
                QStringLiteral("for a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\n"
                               "printf -- '--\\n' >> '%1'\n"
                               "case \"$2\" in Talker) echo 'PageSize/Media: *Talk/Talk w4h6';; "
                               "*) echo 'PageSize/Media: *A4';; esac\n")
                    .arg(log)
                    .toUtf8());
    const QByteArray saved = qgetenv("PATH");
    // The scripts' directory comes first and hides any real lpstat and lpoptions; the system
    // directories stay for what the scripts need.
    qputenv("PATH", (tools.path() + QStringLiteral(":/usr/bin:/bin")).toLocal8Bit());
    ThermalDriver::GetInstalledPrinters();
    // PATH belongs to the whole process, so it is restored at once, before an ASSERT can end the
    // test early.
    qputenv("PATH", saved);

    // Three queues are listed, but the other two answer without a Talk option and are left out.
    ASSERT_EQ(ThermalDriver::korvanePrinters.size(), 1);
    EXPECT_EQ(ThermalDriver::korvanePrinters.first().internalName, QStringLiteral("Talker"));
    EXPECT_EQ(ThermalDriver::korvanePrinters.first().url, QStringLiteral("usb://Korvane/Talk"));
    EXPECT_FALSE(QFile::exists(mark)) << "a queue name was run as a command";
    const QStringList args = QString::fromUtf8(testutil::readFile(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Each queue was asked twice, its name one whole argument.
    EXPECT_EQ(args.count(evil), 2);
    EXPECT_EQ(args.count(QStringLiteral("Talker")), 2);
    // Six calls are made for three queues, and three of them carry -l.
    EXPECT_EQ(args.count(QStringLiteral("-l")), 3);
}

TEST(ThermalCheck, WithoutAPrintSystemTheListIsEmpty)
{
    const QByteArray saved = qgetenv("PATH");
    // With no such directory lpstat cannot be started at all, which is the case of a computer
    // without CUPS.
    qputenv("PATH", "/nonexistent-hx-path");
    ThermalDriver::KorvanePrinter old;
    old.internalName = QStringLiteral("old");
    // The printer list is static and outlives each test. The old entry shows that a failed lookup
    // empties the list instead of keeping earlier results.
    ThermalDriver::korvanePrinters.append(old);
    ThermalDriver::GetInstalledPrinters();
    qputenv("PATH", saved);
    EXPECT_TRUE(ThermalDriver::korvanePrinters.isEmpty());
}

TEST(ThermalDriverListings, ToolOutputIsReadAsCupsPrintsIt)
{
    // Queue names with ":" and non-ASCII letters; CR LF is one break; the
    // last line counts without a line end.
    const auto q = ThermalDriver::parseLpstatDevices(
        QStringLiteral("device for Dock:3: socket://127.0.0.1:9100\r\n"
                       "device for ÄÖ: usb://Korvane/X?serial=1\r\n"
                       "device for last: ipp://h/p"));
    ASSERT_EQ(q.size(), 3);
    // The name ends at a colon followed by a blank, not at the first colon, so "Dock:3" stays
    // whole and the port stays in the address.
    EXPECT_EQ(q[0].first, QStringLiteral("Dock:3"));
    EXPECT_EQ(q[0].second, QStringLiteral("socket://127.0.0.1:9100"));
    EXPECT_EQ(q[1].first, QStringLiteral("ÄÖ"));
    EXPECT_EQ(q[2].first, QStringLiteral("last"));

    // The description is cut at the symbol and keeps the blank before it. An unquoted value
    // likewise ends with its blank, "Shelf ", and options without printer-info give an empty text.
    EXPECT_EQ(ThermalDriver::descriptionFrom(
                  QStringLiteral("copies=1 printer-info='Falconet 5 \U0001F6AB - Tagora' printer-is-accepting-jobs=true")),
              QStringLiteral("Falconet 5 "));
    EXPECT_EQ(ThermalDriver::descriptionFrom(QStringLiteral("printer-info=Shelf printer-is-accepting-jobs=true")),
              QStringLiteral("Shelf "));
    EXPECT_EQ(ThermalDriver::descriptionFrom(QStringLiteral("copies=1")), QString());
}

// In each option line the starred choice is the one in force, and its number is turned into the
// text the settings use: method 1 into Thermal Transfer, stock 3 into Mark, peel 2 into Ignore.
TEST(ThermalDriverListings, DriverOptionsGiveTheQueueRecord)
{
    const auto p = ThermalDriver::KorvanePrinter::fromOptions(
        QStringLiteral("PageSize/Media Size: *w288h432\n"
                       "ppMeth/Method: 0 *1\n"
                       "ppEdge/Stock: 0 1 *3\n"
                       "ppPeelRew/Peel: 0 1 *2\n"
                       "ppGap/Gap Resolution: *7\n"
                       "Resolution/Resolution: 203dpi *300dpi\n"
                       "Talk/Talk: D E *Z"));
    EXPECT_EQ(p.printMode, QStringLiteral("Thermal Transfer"));
    EXPECT_EQ(p.stockType, QStringLiteral("Mark"));
    EXPECT_EQ(p.peelRew, QStringLiteral("Ignore"));
    EXPECT_EQ(p.gap, 7); // a line naming ppGap and Resolution sets the gap only
    EXPECT_EQ(p.resolution, 300);
    EXPECT_EQ(p.language, QStringLiteral("Zebra ZPL"));
    // No line above names darkness, speed or orientation, so these three are the record's own
    // defaults.
    EXPECT_EQ(p.darkness, 12);
    EXPECT_EQ(p.speed, 4);
    EXPECT_EQ(p.orientation, QStringLiteral("0"));
    struct {
        const char *line, *make;
    } talk[] = {{"Talk/Talk: *Z", "Zebra ZPL"},       {"talk/talk: *z", "Zebra ZPL"},
                {"Talk/Talk: D *e1", "Zebra EPL"},    {"Talk/Talk: D Z", "Not Correct"},
                {"Talk/Talk: *I", "Intermec DP"},     {"Talk/Talk: *S", "Not Correct"},
                {"Talk/Talk: *TSPL", "TSC"},
                // The value runs to the line's end: a default followed by
                // further choices, or by a blank, names no make.
                {"Talk/Talk: D *Z E", "Not Correct"}, {"Talk/Talk: *Z *E", "Not Correct"},
                {"Talk/Talk: D *Z ", "Not Correct"}};
    // Upper and lower case are alike, and a line without a star gives "Not Correct", as does a
    // starred letter that is not known.
    for (const auto &t : talk)
        EXPECT_EQ(ThermalDriver::KorvanePrinter::langFromString(QString::fromLatin1(t.line)), QString::fromLatin1(t.make))
            << t.line;
    // A stock number outside the known ones falls back to Gap.
    EXPECT_EQ(ThermalDriver::KorvanePrinter::fromOptions(QStringLiteral("ppEdge/Stock: *7")).stockType,
              QStringLiteral("Gap"));
}

TEST(ThermalDriverListings, UsbDevicesOfLpinfoBecomeAvailablePrinters)
{
    const auto found = ThermalDriver::parseLpinfo(QStringLiteral(
        "Device: uri = socket\n        class = network\n        make-and-model = Unknown\n"
        "Device: uri = usb://Korvane/METAPACE%20L-42DT?serial=A1\n        class = direct\n"
        "        info = METAPACE L-42DT (203dpi) ZPL\n        make-and-model = METAPACE L-42DT (203dpi) ZPL\n"
        "Device: uri = usb://Other/P?serial=2\n        make-and-model = 'Acme' EPL Technologies\n"
        "Device: uri = usb://Korvane/D\n        make-and-model = METAPACE L-42D"));
    ASSERT_EQ(found.size(), 3);
    // The map is keyed by the address in lower case, while url keeps the spelling the tool
    // printed, since that is what has to be handed back to the print system.
    const auto a = found.value(QStringLiteral("usb://korvane/metapace%20l-42dt?serial=a1"));
    EXPECT_EQ(a.name, QStringLiteral("Falconet 5"));
    EXPECT_EQ(a.internalname, QStringLiteral("Falconet5"));
    EXPECT_EQ(a.url, QStringLiteral("usb://Korvane/METAPACE%20L-42DT?serial=A1"));
    // The quotes and the words after the name are stripped from the model text. In the next check
    // a slightly different model text leads to the same display name as the first device.
    EXPECT_EQ(found.value(QStringLiteral("usb://other/p?serial=2")).name, QStringLiteral("Acme"));
    EXPECT_EQ(found.value(QStringLiteral("usb://korvane/d")).name, QStringLiteral("Falconet 5"));
}

TEST(ThermalDriverListings, AToolThatIsRefusedLeavesTheUsbListEmpty)
{
    QTemporaryDir tools;
    // Imitates lpinfo turning down the user: the reason goes to the error output, nothing to the
    // standard output, and the exit code is 1.
    writeScript(tools.filePath(QStringLiteral("lpinfo")), "echo 'lpinfo: Forbidden' >&2\nexit 1\n");
    const QByteArray saved = qgetenv("PATH");
    qputenv("PATH", (tools.path() + QStringLiteral(":/usr/bin:/bin")).toLocal8Bit());
    // An entry from an earlier search must not survive the refused one, or a printer would be
    // offered that nobody has just found.
    ThermalDriver::availablePrinters.insert(QStringLiteral("old"), {});
    g_warnings.clear();
    auto previous = qInstallMessageHandler(captureWarnings);
    ThermalDriver::GetAvailablePrinters();
    qInstallMessageHandler(previous);
    qputenv("PATH", saved);
    EXPECT_TRUE(ThermalDriver::availablePrinters.isEmpty());
    // The tool's own error text has to reach the warning, so that the log tells a refusal from a
    // search that found no printers.
    EXPECT_TRUE(g_warnings.join(QLatin1Char('\n')).contains(QStringLiteral("Forbidden")));
}
