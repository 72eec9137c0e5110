// The update checker against feeds served by a local HTTPS server, its
// settings in the preferences domain (read back by plistlib), its dates
// and versions, and the window updateWin.
#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "feedfixture.h"
#include "support/painted.h"
#include "state/exceptions.h"
#include "uicommon/ButtonBox.h"
#include "uitable/kinds.h"
#include "update/updatewin.h"

using update::AppcastUpdater;
using update::CheckResult;

namespace {

// Runs update checks end to end: a test writes a feed with serve(), check() points the updater at
// its address and waits for the one result, and the expectations compare that result and the
// stored settings. feed() and item() build the XML, and startServer() has to succeed before a feed
// can be fetched. The updater is driven through static calls and keeps settings in the preferences
// domain, so what one step sets carries over to the next until the fixture resets it around each
// test. The date, version and window tests call their functions directly and need no server, and
// one test runs the command line tool as a separate process.
class Appcast : public feedtest::FeedTest {};

// Wraps the items in a complete channel. The channel link defaults to a non-empty address, which
// the tests expect back as feedLink from every successful check. Cases that need a broken document
// pass raw text or add to what this returns.
QByteArray feed(const QByteArray &items, const QByteArray &link = "<link>https://example.com/hx</link>")
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">\n"
           "<channel>\n" +
           link + "\n" + items + "\n</channel>\n</rss>\n";
}

QByteArray item(const char *title, const char *version, const QByteArray &more = {}, const char *os = nullptr)
{
    QByteArray enclosure = "<enclosure url=\"https://example.com/" + QByteArray(title) + ".dmg\" sparkle:version=\"" +
                           version + "\" length=\"2460000\"";
    // With a null os the attribute is left out altogether, and the tests expect such an item to be
    // offered like one marked for OSX.
    if (os)
        enclosure += " sparkle:os=\"" + QByteArray(os) + "\"";
    return "<item><title>" + QByteArray(title) + "</title>" + more + enclosure + "/></item>\n";
}

// Converts to UTC first, so dates with different offsets compare as one text: 14:03 at -0530
// becomes 19:33:00Z.
QString iso(const QDateTime &d) { return d.toUTC().toString(Qt::ISODate); }

TEST_F(Appcast, FeedsAndTheirAnswers)
{
    startServer();
    // An assertion or a skip inside start() returns only from start() itself, so the test has to
    // stop here on its own or it would go on without a server.
    if (HasFatalFailure() || IsSkipped())
        return;
    serve(QStringLiteral("feed.xml"),
          feed(item("HX722", "7.2.2",
                    "<pubDate>Tue, 07 May 13 14:03 -0530</pubDate>"
                    "<sparkle:releaseNotesLink>https://example.com/notes</sparkle:releaseNotesLink>") +
               item("HX73", "7.3")));
    struct Case {
        const char *name;
        QByteArray content;
        const char *version;  // the running version
        bool succeeded;
        // This is the text reported to the user, not always the compared number: the beta case
        // compares 7.3b1 but expects "7.3 (beta)".
        const char *offered;  // empty: no newer release
        const char *download;
    };
    // Three outcomes are covered: a release is offered, the check succeeds with nothing newer
    // (succeeded is true and offered is empty), or the check fails. In the first case 9.0 is the
    // highest version but is for Windows, so the 8.0 item wins through its second enclosure. In
    // the third, 7.2.1b5 ranks below 7.2.1 and 7.2.01 equals it. An unreadable date or a missing
    // version fails the whole check instead of passing over the item.
    const QList<Case> cases = {
        {"windows-only skipped, osx after windows chosen",
         feed(item("Win", "9.0", {}, "windows") +
              "<item><title>Both</title><enclosure url=\"https://example.com/win.exe\" sparkle:version=\"8.0\" "
              "sparkle:os=\"windows\"/><enclosure url=\"https://example.com/mac.dmg\" sparkle:version=\"8.0\" "
              "sparkle:os=\"OSX\"/></item>"),
         "7.2.1", true, "8.0", "https://example.com/mac.dmg"},
        {"beta display version",
         feed("<item><title>Beta</title><sparkle:enclosure url=\"https://example.com/b.dmg\" sparkle:version=\"7.3b1\" "
              "sparkle:shortVersionString=\"7.3 (beta)\"/></item>"),
         "7.2.1", true, "7.3 (beta)", "https://example.com/b.dmg"},
        {"a beta is below the release", feed(item("Old", "7.2.1b5") + item("Same", "7.2.01")), "7.2.1", true, "", ""},
        // A fourth part stands against the other's release stage (3 for a
        // final release): 7.2.1.4 is newer than 7.2.1, 7.2.1.1 is not.
        {"four parts", feed(item("Four1", "7.2.1.1") + item("Four", "7.2.1.4")), "7.2.1", true, "7.2.1.4",
         "https://example.com/Four.dmg"},
        {"no items", feed(""), "7.2.1", false, "", ""},
        {"not XML", "<rss><channel><item>", "7.2.1", false, "", ""},
        {"no channel", "<rss/>", "7.2.1", false, "", ""},
        {"entities", "<!DOCTYPE rss [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" + feed(item("E", "9.0", "<title>&x;</title>")),
         "7.2.1", false, "", ""},
        {"100,000 items without enclosures", feed(QByteArray("<item/>").repeated(100000)), "7.2.1", false, "", ""},
        {"10 MB", feed(item("Big", "9.0") + QByteArray(10 * 1024 * 1024, ' ')), "7.2.1", false, "", ""},
        {"empty date", feed(item("D", "9.0", "<pubDate></pubDate>")), "7.2.1", false, "", ""},
        {"date of two fields", feed(item("D", "9.0", "<pubDate>Tue, 07</pubDate>")), "7.2.1", false, "", ""},
        {"impossible zone", feed(item("D", "9.0", "<pubDate>Tue, 07 May 2013 14:03:09 +9999</pubDate>")), "7.2.1", false,
         "", ""},
        {"no version", feed("<item><enclosure url=\"https://example.com/x\"/></item>"), "7.2.1", false, "", ""},
    };
    for (const Case &c : cases) {
        // Every case overwrites the same file name, so the check must fetch the content anew; a
        // reply kept from the previous case would show up here as a wrong result.
        serve(QStringLiteral("case.xml"), c.content);
        const CheckResult r = check(url(QStringLiteral("case.xml")), QString::fromLatin1(c.version));
        EXPECT_EQ(r.checkSucceeded, c.succeeded) << c.name;
        EXPECT_EQ(r.version, QString::fromLatin1(c.offered)) << c.name;
        EXPECT_EQ(r.downloadURL, QString::fromLatin1(c.download)) << c.name;
        // The channel link comes with every successful check, even when no newer release is
        // offered, and is empty after a failure.
        EXPECT_EQ(r.feedLink.isEmpty(), !c.succeeded) << c.name;
    }

    // 7.2.2 stands before 7.3: the first newer item is offered, in full.
    const CheckResult r = check(url(QStringLiteral("feed.xml")), QStringLiteral("7.2.1"));
    EXPECT_TRUE(r.checkSucceeded);
    // check() calls CheckNow(false), and that argument comes back in the result.
    EXPECT_FALSE(r.userInitiated);
    EXPECT_EQ(r.version, QStringLiteral("7.2.2"));
    EXPECT_EQ(r.title, QStringLiteral("HX722"));
    EXPECT_EQ(iso(r.releaseDate), QStringLiteral("2013-05-07T19:33:00Z"));
    EXPECT_EQ(r.releaseNotesURL, QStringLiteral("https://example.com/notes"));
    EXPECT_EQ(r.sizeInBytes, 2460000);
    EXPECT_EQ(r.feedLink, QStringLiteral("https://example.com/hx"));
    EXPECT_TRUE(AppcastUpdater::HasUpdateWaiting());
    ASSERT_TRUE(AppcastUpdater::LastCheckTime().has_value());
    // Five seconds of slack cover the time between the end of the check and this comparison.
    EXPECT_LE(std::abs(AppcastUpdater::LastCheckTime()->secsTo(QDateTime::currentDateTime())), 5);

    // A failure leaves the last check time and the waiting update alone.
    AppcastUpdater::setLastCheckTime(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC));
    // None of these names is ever passed to serve(), so no feed of this test stands behind them.
    // The time set above is years in the past, so a failed check that stored its own time would be
    // noticed below.
    for (const char *failing : {"missing.xml", "cut.xml", "huge.xml", "redirect.xml"}) {
        const CheckResult f = check(url(QString::fromLatin1(failing)), QStringLiteral("7.2.1"));
        EXPECT_FALSE(f.checkSucceeded) << failing;
        EXPECT_TRUE(f.version.isEmpty()) << failing;
    }
    // The same port and feed addressed by plain http must fail as well.
    EXPECT_FALSE(check(QStringLiteral("http://127.0.0.1:%1/feed.xml").arg(server.port()), QStringLiteral("7.2.1")).checkSucceeded);
    EXPECT_EQ(iso(*AppcastUpdater::LastCheckTime()), QStringLiteral("2020-01-02T03:04:05Z"));
    // Still set by the successful check of feed.xml, since every check after it failed.
    EXPECT_TRUE(AppcastUpdater::HasUpdateWaiting());
    // A certificate no one vouches for, met by a new launch's first check.
    AppcastUpdater::resetRun();
    // Puts back the TLS configuration captured when the FeedServer was built, without the test's
    // certificate. The feed is the one accepted earlier, so the failure comes from the certificate
    // alone.
    trust(false);
    EXPECT_FALSE(check(url(QStringLiteral("feed.xml")), QStringLiteral("7.2.1")).checkSucceeded);
    // The stored time also survives resetRun(), which clears the run's state but leaves the
    // preferences.
    EXPECT_EQ(iso(*AppcastUpdater::LastCheckTime()), QStringLiteral("2020-01-02T03:04:05Z"));
}

TEST_F(Appcast, LengthsAndHandlerFaults)
{
    startServer();
    if (HasFatalFailure() || IsSkipped())
        return;
    // A length that is not a number reads as size 0.
    serve(QStringLiteral("abc.xml"), feed("<item><enclosure url=\"https://e.example/a\" sparkle:version=\"9\" length=\"abc\"/></item>"));
    EXPECT_EQ(check(url(QStringLiteral("abc.xml")), QStringLiteral("1.0")).sizeInBytes, 0);
    // 3000000000 is above 2147483647, the largest signed 32-bit value, so the size has to be
    // carried in 64 bits.
    serve(QStringLiteral("3g.xml"), feed("<item><enclosure url=\"https://e.example/a\" sparkle:version=\"9\" length=\"3000000000\"/></item>"));
    EXPECT_EQ(check(url(QStringLiteral("3g.xml")), QStringLiteral("1.0")).sizeInBytes, 3000000000LL);
    // Numbers past the 64-bit range: a version part of twenty digits is
    // still the higher version, a length no file has reads as no size.
    const struct {
        const char *version, *length;
        // Compared with the running version 1.0. In the last row the first part decides, 0 against
        // 1, so the twenty digits after it do not matter, and with no offer the size stays 0
        // although the feed says 1.
        bool offered;
        qint64 size;
    } huge[] = {
        {"99999999999999999999", "2460000", true, 2460000},
        {"1.99999999999999999999", "1e300", true, 0},
        {"9", "-1e300", true, 0},
        {"9", "99999999999999999999", true, 0},
        {"0.99999999999999999999", "1", false, 0},
    };
    for (const auto &c : huge) {
        SCOPED_TRACE(c.version);
        serve(QStringLiteral("bignumbers.xml"), feed("<item><enclosure url=\"https://e.example/a\" sparkle:version=\"" +
                                               QByteArray(c.version) + "\" length=\"" + c.length + "\"/></item>"));
        const CheckResult r = check(url(QStringLiteral("bignumbers.xml")), QStringLiteral("1.0"));
        // A success with an empty version means there is nothing newer, so an offer needs both
        // conditions.
        EXPECT_EQ(r.checkSucceeded && !r.version.isEmpty(), c.offered);
        EXPECT_EQ(r.sizeInBytes, c.size);
    }

    // A handler that fails on the offered update is noted once in the log
    // and not called a second time with a failure.
    struct Failing : update::UpdateCheckHandler {
        int calls = 0;
        void updateCheckResult(const CheckResult &) override
        {
            // Counted before the throw, so the failing call itself is included.
            ++calls;
            throw RuntimeException("handler fault");
        }
    } failing;
    QStringList logged;
    // Qt takes a plain function pointer as message handler, so the lambda cannot capture anything
    // and reaches the local list through this static pointer.
    static QStringList *sink;
    sink = &logged;
    const QtMessageHandler old = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) { *sink << m; });
    // check() would install the recorder as handler, so the steps are written out here. The
    // running version is still the 1.0 that check() set last, and 3g.xml offers 9, so the handler
    // gets an update.
    AppcastUpdater::setAppcastURL(url(QStringLiteral("3g.xml")));
    AppcastUpdater::setUpdateCheckDelegate(&failing);
    AppcastUpdater::CheckNow(false);
    // After a reset the engine is null until a check starts, so the spy is attached after
    // CheckNow(); the signal is then caught while wait() runs the event loop.
    QSignalSpy ended(AppcastUpdater::engine(), &AppcastUpdater::checkEnded);
    EXPECT_TRUE(ended.wait(30000));
    // The previous handler must be back before the list goes out of scope, or later messages would
    // be written through a dangling pointer.
    qInstallMessageHandler(old);
    EXPECT_EQ(failing.calls, 1);
    EXPECT_EQ(logged.filter(QStringLiteral("handler fault")).size(), 1) << qPrintable(logged.join('\n'));
}

// The tool: one check in the program's domain, the nine values on a line.
TEST_F(Appcast, AppcastcheckPrintsTheNineValues)
{
    startServer();
    if (HasFatalFailure() || IsSkipped())
        return;
    serve(QStringLiteral("feed.xml"),
          feed(item("HX722", "7.2.2", "<pubDate>Tue, 07 May 13 14:03 -0530</pubDate>")));
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child would otherwise inherit the config folder that SetUp() put in the environment;
    // with its own folder, the file found below can only come from the tool.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), file(QStringLiteral("toolconfig")));
    tool.setProcessEnvironment(env);
    const QString program = testutil::env("HX_BINARY_DIR") + QStringLiteral("/bench/appcastcheck");
    // The default TLS configuration changed by trust() belongs to this process only, so the tool
    // is handed the certificate on its command line.
    tool.start(program, {QStringLiteral("--feed"), url(QStringLiteral("feed.xml")), QStringLiteral("--version"),
                         QStringLiteral("7.2.1"), QStringLiteral("--ca"), server.certificate()});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
    // The values are separated by tabs, with the success flag second. This feed item has no
    // release notes link, so two tabs follow each other after the date.
    EXPECT_EQ(tool.readAllStandardOutput(),
              "false\ttrue\t7.2.2\tHX722\t2013-05-07T19:33:00Z\t\thttps://example.com/HX722.dmg\t2460000\t"
              "https://example.com/hx\n");
    EXPECT_TRUE(QFileInfo::exists(file(QStringLiteral("toolconfig/HalvexPro/HalvexPro.plist"))));
    // Without the certificate authority the same check fails.
    tool.start(program, {QStringLiteral("--feed"), url(QStringLiteral("feed.xml")), QStringLiteral("--version"),
                         QStringLiteral("7.2.1")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 1);
    // A failed check still prints nine values: two false flags, five empty texts, a size of 0 and
    // an empty link.
    EXPECT_EQ(tool.readAllStandardOutput(), "false\tfalse\t\t\t\t\t\t0\t\n");
}

TEST_F(Appcast, AStalledServerFailsAfterThirtySecondsWithoutData)
{
    startServer();
    if (HasFatalFailure() || IsSkipped())
        return;
    QElapsedTimer t;
    t.start();
    // The wait of 60 seconds is longer than the upper limit below, so the check has to end by
    // itself and not because the test stopped waiting.
    EXPECT_FALSE(check(url(QStringLiteral("stall.xml")), QStringLiteral("7.2.1"), 60000).checkSucceeded);
    EXPECT_GE(t.elapsed(), 29000);
    EXPECT_LT(t.elapsed(), 50000);
}

TEST_F(Appcast, SettingsLiveInTheDomainAndDecideWhenToCheck)
{
    // A negative or zero interval reads back as 172800 seconds, which is two days.
    AppcastUpdater::setCheckIntervalInSeconds(-5);
    EXPECT_EQ(AppcastUpdater::CheckIntervalInSeconds(), 172800);
    AppcastUpdater::setCheckIntervalInSeconds(0);
    EXPECT_EQ(AppcastUpdater::CheckIntervalInSeconds(), 172800);
    AppcastUpdater::setCheckIntervalInSeconds(600);

    // Checked exactly one interval ago: not yet; one second more: now.
    AppcastUpdater::setAppVersion(QStringLiteral("7.2.1"));
    AppcastUpdater::setAppcastURL(QStringLiteral("https://127.0.0.1:1/feed.xml"));
    AppcastUpdater::setUpdateCheckDelegate(&recorder);
    // With an interval of 600 seconds, 598 is not yet due and 602 is. The two seconds either way
    // keep the time that passes between these lines from changing the answer.
    AppcastUpdater::setLastCheckTime(QDateTime::currentDateTime().addSecs(-598));
    AppcastUpdater::Init();
    // Init() creates the engine only when it starts a check, so a null engine shows that none was
    // started.
    EXPECT_EQ(AppcastUpdater::engine(), nullptr);
    AppcastUpdater::setAutomaticChecksEnabled(false);
    // Even with no stored check time, disabled automatic checks start nothing.
    AppcastUpdater::setLastCheckTime(std::nullopt);
    AppcastUpdater::Init();
    EXPECT_EQ(AppcastUpdater::engine(), nullptr);
    AppcastUpdater::setAutomaticChecksEnabled(true);
    AppcastUpdater::setLastCheckTime(QDateTime::currentDateTime().addSecs(-602));
    AppcastUpdater::Init();
    ASSERT_NE(AppcastUpdater::engine(), nullptr);
    QSignalSpy ended(AppcastUpdater::engine(), &AppcastUpdater::checkEnded);
    // Only the end of the check matters here; the test starts no server and does not look at the
    // result.
    EXPECT_TRUE(ended.wait(20000));
    AppcastUpdater::resetRun();
    EXPECT_THROW(AppcastUpdater::CheckNow(false), RuntimeException);  // no version to compare

    // plistlib reads the last check time as text in UTC with a "Z".
    const QDateTime at(QDate(2013, 5, 7), QTime(14, 3, 9), Qt::OffsetFromUTC, 3600);
    AppcastUpdater::setLastCheckTime(at);
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        HX_MISSING("python3 is needed");
    QByteArray out, err;
    ASSERT_EQ(testutil::run(QStringLiteral("python3"),
                            {QStringLiteral("-c"),
                             QStringLiteral("import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                                            "print(d['SULastCheckTime'], d['SUScheduledCheckInterval'], d['SUEnableAutomaticChecks'])"),
                             file(QStringLiteral("config/HalvexPro/HalvexPro.plist"))},
                            &out, &err),
              0)
        << err.constData();
    // 14:03:09 at one hour ahead of UTC is stored as 13:03:09Z. The 600 and True were set before
    // resetRun(), so they come from the preferences file and not from the run's state.
    EXPECT_EQ(out.trimmed(), "2013-05-07T13:03:09Z 600 True");
    // QDateTime compares points in time, so the value read back equals the original although the
    // offset differs.
    EXPECT_EQ(*AppcastUpdater::LastCheckTime(), at);
}

TEST_F(Appcast, DatesAndVersions)
{
    // The weekday is optional and not checked against the date: 5 January 1999 was a Tuesday, yet
    // "Sun" is accepted. Two-digit years 13 and 99 become 2013 and 1999, missing seconds count as
    // 0, and month names ignore case. Taking 23:59 from 09:04:05 on 5 December gives 09:05:05 on
    // the 4th.
    const QList<QPair<const char *, const char *>> dates = {
        {"Tue, 07 May 13 14:03 -0530", "2013-05-07T19:33:00Z"},
        {"Tue, 07 May 2013 14:03:09 +0100", "2013-05-07T13:03:09Z"},
        {"Sun,  5  Jan 99 01:02:03 GMT", "1999-01-05T01:02:03Z"},
        {"05 dec 2013 09:04:05 -0330", "2013-12-05T12:34:05Z"},
        {"05 Dec 2013 09:04:05 +2359", "2013-12-04T09:05:05Z"},
    };
    for (const auto &[text, utc] : dates)
        EXPECT_EQ(iso(AppcastUpdater::ParseRFC2822Date(QString::fromLatin1(text))), QString::fromLatin1(utc)) << text;
    // Three spaces become two in the one pass, leaving an empty field.
    // A numeric zone is four digits within a day: +9999 is refused.
    for (const char *bad : {"", "Tue, 07", "07 May 2013 14", "07 Foo 2013 14:03", "5   Jan 99 01:02:03",
                            "07 May 2013 14:03 +9999", "07 May 2013 14:03 -0060", "07 May 2013 14:03 +2400",
                            "07 May 2013 14:03 +530"})
        EXPECT_THROW(AppcastUpdater::ParseRFC2822Date(QString::fromLatin1(bad)), RuntimeException) << bad;
    // The date keeps its own offset and is not converted to UTC: -12600 seconds is 3 hours 30
    // minutes behind, written -0330. No weekday is written.
    EXPECT_EQ(AppcastUpdater::DateToRFC2822(QDateTime(QDate(2013, 12, 5), QTime(9, 4, 5), Qt::OffsetFromUTC, -12600)),
              QStringLiteral("05 Dec 2013 09:04:05 -0330"));

    // The five parts are the three version numbers, the release stage and the number within that
    // stage. Missing numbers become "0"; "d" gives stage 0, "b" stage 2 and a plain release 3. So
    // 7.2.1b3 differs from 7.2.1 first in the fourth part, where 2 is below 3. A fourth number in
    // the text takes the place of the stage.
    const QList<QPair<const char *, QStringList>> forms = {
        {"7.2.1", {"7", "2", "1", "3", "0"}},   {"7.3", {"7", "3", "0", "3", "0"}},
        {"7.2.1b3", {"7", "2", "1", "2", "3"}}, {"1.0b9", {"1", "0", "0", "2", "9"}},
        {"1.2rc1", {"1", "2", "0", "3", "1"}},  {"1.2.3.4", {"1", "2", "3", "4", "0"}},
        {"2.0d", {"2", "0", "0", "0", ""}},
    };
    for (const auto &[text, parts] : forms) {
        QStringList p = QString::fromLatin1(text).split(QLatin1Char('.'));
        // Rewrites the list in place, whatever its length, into exactly five parts.
        AppcastUpdater::normalizeVersion(p);
        EXPECT_EQ(p, parts) << text;
    }
}

TEST_F(Appcast, UpdateWindowFromItsTable)
{
    // A megabyte is 1,000,000 bytes here, rounded to one decimal, and a zero before the point is
    // dropped: 2.46 gives 2.5 and 0.46 gives .5. Thousands are not grouped.
    EXPECT_EQ(update::updateWin::megabytes(2460000), QStringLiteral("2.5"));
    EXPECT_EQ(update::updateWin::megabytes(460000), QStringLiteral(".5"));
    EXPECT_EQ(update::updateWin::megabytes(0), QStringLiteral(".0"));
    EXPECT_EQ(update::updateWin::megabytes(3000000000LL), QStringLiteral("3000.0"));

    CheckResult r;
    r.checkSucceeded = true;
    r.version = QStringLiteral("7.3");
    r.title = QStringLiteral("HalvexPro 7.3");
    r.downloadURL = QStringLiteral("https://example.com/hx73.dmg");
    r.sizeInBytes = 460000;
    {
        update::updateWin w;
        EXPECT_TRUE(w.buildIssues().isEmpty()) << qPrintable(w.buildIssues().join('\n'));
        EXPECT_EQ(w.size(), QSize(638, 234));
        w.fill(r, QStringLiteral("7.2.1"), QStringLiteral("Halvex Pro"));
        EXPECT_EQ(w.titleLbl()->text(), QStringLiteral("There is a free update of Halvex Pro available."));
        // No date: the first paragraph ends at the offered version.
        EXPECT_EQ(w.descLbl()->text(),
                  QStringLiteral("You are using version 7.2.1, the most recent available version is 7.3.\r\r"
                                 "You can now download HalvexPro 7.3, which is about .5 MB in size.\r\r"
                                 "You need to install it yourself once it has been downloaded."));
        // The window is never shown, so isVisible() would be false for both buttons; isVisibleTo()
        // tells whether each would appear together with the window. With no notes address this one
        // stays hidden.
        EXPECT_FALSE(w.rnBtn()->isVisibleTo(&w));
        EXPECT_TRUE(w.dlBtn()->isVisibleTo(&w));
    }
    // Noon in UTC is still 7 May in time zones from twelve hours behind to eleven ahead, so the
    // expected day seldom depends on where the test runs.
    r.releaseDate = QDateTime(QDate(2013, 5, 7), QTime(12, 0), Qt::UTC);
    // Both addresses are filled in, so it is their scheme and not an empty text that has to hide
    // the buttons.
    r.releaseNotesURL = QStringLiteral("file:///etc/passwd");
    r.downloadURL = QStringLiteral("javascript:alert(1)");
    update::updateWin w;
    w.fill(r, QStringLiteral("7.2.1"), QStringLiteral("Halvex Pro"));
    EXPECT_TRUE(w.descLbl()->text().contains(QStringLiteral(", released on ") +
                                             QLocale::system().toString(QDate(2013, 5, 7), QLocale::ShortFormat) +
                                             QStringLiteral(".\r\r")));
    // Only web addresses are offered.
    EXPECT_FALSE(w.rnBtn()->isVisibleTo(&w));
    EXPECT_FALSE(w.dlBtn()->isVisibleTo(&w));
}

// Records the addresses the desktop is asked to open.
class Opened : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    // Must stay a slot taking a QUrl, because QDesktopServices finds it by its name "open" through
    // the meta-object.
    void open(const QUrl &u) { urls << u; }
};

TEST_F(Appcast, TheDefaultHandlerShowsTheWindowOnlyForANewerRelease)
{
    Opened opened;
    // From here https addresses go to the recorder and no browser is opened.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &opened, "open");
    CheckResult none;
    none.checkSucceeded = true;
    // No timer is running yet, so a window opened by mistake would stay modal with nothing to
    // close it.
    AppcastUpdater::DefaultUpdateHandler(none);  // returns at once: nothing to show

    CheckResult r;
    r.checkSucceeded = true;
    r.version = QStringLiteral("7.3");
    r.downloadURL = QStringLiteral("https://example.com/hx73.dmg");
    r.releaseNotesURL = QStringLiteral("https://example.com/notes");
    QString seen;
    // Must be set before the handler is called: that call blocks in the window's own event loop,
    // which is what delivers this timer.
    QTimer::singleShot(200, [&] {
        auto *w = qobject_cast<update::updateWin *>(QApplication::activeModalWidget());
        if (!w)
            return;
        seen = w->objectName();
        EXPECT_TRUE(w->rnBtn()->isVisibleTo(w));
        // Emits the button's signal directly instead of sending mouse events; this opens the
        // address and closes the window, so the blocked call returns.
        Q_EMIT w->dlBtn()->Action();
    });
    AppcastUpdater::DefaultUpdateHandler(r);  // modal until a button closes it
    // Unregistered while the recorder still exists, so no later https address is sent to a
    // destroyed object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    EXPECT_EQ(seen, QStringLiteral("updateWin"));
    // Exactly one address was opened, the download and not the release notes.
    EXPECT_EQ(opened.urls, QList<QUrl>({QUrl(QStringLiteral("https://example.com/hx73.dmg"))}));
}

// The same fixture under its own suite name, so a test filter can pick or leave out the test that
// needs a real display.
class UpdateWindowX11 : public feedtest::FeedTest {};

// The window on a real X server, grabbed from the screen as a user sees it
// (kept as Testing/updatewin.png in the build tree).
TEST_F(UpdateWindowX11, OnTheScreen)
{
    if (QStandardPaths::findExecutable(QStringLiteral("import")).isEmpty())
        HX_MISSING("ImageMagick's import is needed");
    CheckResult r;
    r.checkSucceeded = true;
    r.version = QStringLiteral("7.3");
    r.title = QStringLiteral("HalvexPro 7.3");
    r.releaseDate = QDateTime(QDate(2013, 5, 7), QTime(12, 0), Qt::UTC);
    r.releaseNotesURL = QStringLiteral("https://example.com/notes");
    r.downloadURL = QStringLiteral("https://example.com/hx73.dmg");
    r.sizeInBytes = 2460000;
    update::updateWin w;
    w.fill(r, QStringLiteral("7.2.1"), QStringLiteral("Halvex Pro"));
    w.move(0, 0);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // An exposed window is not necessarily painted yet, and a grab taken too early would miss its
    // content.
    ASSERT_TRUE(testutil::waitForPaint(&w));
    const QString shot = testutil::env("HX_BINARY_DIR") + QStringLiteral("/Testing/updatewin.png");
    QDir().mkpath(QFileInfo(shot).absolutePath());
    QByteArray out, err;
    // Grabs the whole screen, not just the window, so positions in the picture are screen
    // coordinates.
    ASSERT_EQ(testutil::run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), shot}, &out, &err), 0)
        << err.constData();
    const QImage screen(shot);
    ASSERT_FALSE(screen.isNull());
    // Added to every position read below, because a window manager may not leave the content at 0,
    // 0. One picture pixel is taken to be one widget unit, which holds at a scale factor of 1.
    const QPoint origin = w.mapToGlobal(QPoint(0, 0));
    // White behind the text, dark strokes in the heading's and the
    // description's first lines, and the button row drawn.
    auto darkIn = [&](const QRect &r, int below = 100) {
        int dark = 0;
        // QRect's bottom and right are the last row and column inside the rectangle, hence the
        // inclusive loops: a height of 26 from 0 covers rows 0 to 25.
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                dark += qGray(screen.pixel(origin + QPoint(x, y))) < below;
        return dark;
    };
    EXPECT_EQ(qGray(screen.pixel(origin + QPoint(630, 100))), 255);
    EXPECT_GT(darkIn(QRect(198, 0, 420, 26)), 100);
    EXPECT_GT(darkIn(QRect(198, 38, 420, 20)), 50);
    // The area has 92 x 20 = 1840 pixels and over 500 must be darker than 200. The limit is raised
    // from 100 so that a fill of medium brightness counts, not just dark text.
    EXPECT_GT(darkIn(QRect(526, 194, 92, 20), 200), 500);  // the default button is filled
}

#include "test_appcast.moc"

} // namespace
