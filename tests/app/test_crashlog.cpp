// The crash log: written by an error that escapes an event handler, offered
// at the next start and removed; errors the program cannot recover from end
// it after the log is written.
#include "appfixture.h"

#include "app/crashlog.h"
#include "app/partlinks.h"
#include "state/exceptions.h"
#include "platform/hardware.h"
#include "uicommon/BugReporter.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

#include <QEvent>
#include <any>
#include <regex>
#include <variant>

using namespace apptest;

// Named functions that throw, so that the log's call stack can be checked.
[[gnu::noinline]] void hxTestThrowOutOfRange() { throw std::out_of_range("index 7 of 3"); }
// The noinline attribute keeps each of these functions a stack frame of its own; folded into its
// caller, its name could not appear in the log. An int has no exception base class, so it tests
// the path where only the type's name is known.
[[gnu::noinline]] void hxTestThrowInt() { throw 42; }
[[gnu::noinline]] void hxTestThrowBadAlloc() { throw std::bad_alloc(); }
[[gnu::noinline]] void hxTestThrowNil() { throw NilObjectException("no window"); }

namespace {

// An object whose event handler throws.
class Thrower : public QObject {
public:
    // Must be set before a User event arrives: calling an empty std::function throws
    // std::bad_function_call, which would be logged in place of the intended error.
    std::function<void()> thrower;
    bool event(QEvent *e) override
    {
        // Only User events throw, so other events Qt sends to the object are handled as usual.
        if (e->type() == QEvent::User)
            thrower();
        return QObject::event(e);
    }
};

} // namespace

class CrashLog : public SupportFolderTest {
protected:
    void SetUp() override
    {
        SupportFolderTest::SetUp();
        // Gives the log a fixed machine description, so its last lines can be compared exactly on
        // any computer.
        crashlog::profilesource().install(&m_profile);
    }
    void TearDown() override
    {
        // m_profile is a member of the fixture and is destroyed with it, so its pointer has to be
        // taken out before then.
        crashlog::profilesource().install(nullptr);
        SupportFolderTest::TearDown();
    }

    // The blank line inside the text is deliberate: it checks that the log keeps the description's
    // own line breaks.
    struct TestMachine : crashlog::ProfileSource {
        QString profile() override { return QStringLiteral("Hardware Overview:\n\n  Model: Test Machine"); }
    } m_profile;

    // Raises an error from inside an event handler, as the running program would.
    void raiseInEvent(std::function<void()> thrower)
    {
        // sendEvent() delivers at once, without an event loop, so the Thrower can live on the
        // stack and the log is already written when this returns. The error has to be caught
        // between sendEvent() and the handler; otherwise it would end the calling test.
        Thrower t;
        t.thrower = std::move(thrower);
        QEvent e(QEvent::User);
        QCoreApplication::sendEvent(&t, &e);
    }

    QString logFile() const { return support(QStringLiteral("crashlog.txt")); }
    // Splitting on the newline gives a final empty string when the file ends in one, which is why
    // expected lists close with QString().
    QStringList logLines() const { return QString::fromUtf8(testutil::readFile(logFile())).split(QLatin1Char('\n')); }
};

TEST_F(CrashLog, AnErrorEscapingAnEventHandlerIsWrittenAndTheProgramGoesOn)
{
    raiseInEvent(hxTestThrowOutOfRange);

    ASSERT_TRUE(QFileInfo::exists(logFile()));
    const QStringList lines = logLines();
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines[0], QStringLiteral("RuntimeException: OutOfBoundsException"));
    EXPECT_EQ(lines[1], QStringLiteral("std::out_of_range"));
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(lines[3], QString());
    // The stack of the throw, innermost first.
    EXPECT_TRUE(lines[4].contains(QStringLiteral("hxTestThrowOutOfRange"))) << lines[4].toStdString();
    const int blank = int(lines.indexOf(QString(), 4));
    ASSERT_GT(blank, 4);
    EXPECT_EQ(lines.mid(blank + 1), (QStringList{QStringLiteral("Hardware Overview:"), QString(),
                                                 QStringLiteral("  Model: Test Machine"), QString()}));
    EXPECT_TRUE(quitCodes.isEmpty()) << "a recoverable error does not end the program";
}

TEST_F(CrashLog, ErrorsThatCannotBeRecoveredFromEndTheProgramAfterTheLog)
{
    struct Case {
        const char *name;
        void (*thrower)();
        QString kind;
        QString className;
    };
    const QList<Case> cases = {
        {"not an error object", hxTestThrowInt, QString(), QStringLiteral("int")},
        {"memory exhausted", hxTestThrowBadAlloc, QStringLiteral("OutOfMemoryException"), QStringLiteral("std::bad_alloc")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The recorded codes and the log are both cleared, so the second case cannot pass on what
        // the first one left.
        quitCodes.clear();
        QFile::remove(logFile());
        raiseInEvent(c.thrower);
        // The code is collected in quitCodes while the test runs on; comparing whole lists also
        // rejects a second request to quit.
        EXPECT_EQ(quitCodes, QList<int>{init::ExitUnrecoverable});
        const QStringList lines = logLines();
        ASSERT_GE(lines.size(), 5);
        // For the int the kind is empty, so the first line is "RuntimeException: " with its
        // trailing space, and the second line alone tells what was thrown.
        EXPECT_EQ(lines[0], QStringLiteral("RuntimeException: ") + c.kind);
        EXPECT_EQ(lines[1], c.className);
    }
}

TEST_F(CrashLog, ASecondErrorReplacesTheFirstLog)
{
    raiseInEvent(hxTestThrowOutOfRange);
    raiseInEvent(hxTestThrowNil);
    const QStringList lines = logLines();
    // The new error must stand at the top and the old one be gone entirely, so the file is
    // rewritten and not added to.
    EXPECT_EQ(lines[0], QStringLiteral("RuntimeException: NilObjectException"));
    EXPECT_EQ(lines[1], QStringLiteral("NilObjectException"));
    EXPECT_TRUE(lines[4].contains(QStringLiteral("hxTestThrowNil")));
    EXPECT_FALSE(testutil::readFile(logFile()).contains("hxTestThrowOutOfRange"));
}

TEST_F(CrashLog, KindsOfErrors)
{
    struct Case {
        const char *name;
        std::exception_ptr error;
        QString kind;
    };
    // Standard errors are translated to the program's kinds: a bad variant access becomes
    // TypeMismatchException and an empty function call NilObjectException. Order matters where
    // classes derive from one another: std::regex_error is a std::runtime_error, yet it has a kind
    // while a plain runtime_error has none. An empty kind also covers the base RuntimeException
    // and values that are not error objects.
    const QList<Case> cases = {
        {"bad cast", std::make_exception_ptr(std::bad_cast()), QStringLiteral("IllegalCastException")},
        {"bad any cast", std::make_exception_ptr(std::bad_any_cast()), QStringLiteral("IllegalCastException")},
        {"missing key", std::make_exception_ptr(KeyNotFoundException(QStringLiteral("startedg"))),
         QStringLiteral("KeyNotFoundException")},
        {"out of range", std::make_exception_ptr(std::out_of_range("x")), QStringLiteral("OutOfBoundsException")},
        {"own out of bounds", std::make_exception_ptr(OutOfBoundsException()), QStringLiteral("OutOfBoundsException")},
        {"memory", std::make_exception_ptr(std::bad_alloc()), QStringLiteral("OutOfMemoryException")},
        {"script running", std::make_exception_ptr(ScriptAlreadyRunningException()),
         QStringLiteral("ScriptAlreadyRunningException")},
        {"script", std::make_exception_ptr(ScriptException()), QStringLiteral("ScriptException")},
        {"regex", std::make_exception_ptr(std::regex_error(std::regex_constants::error_paren)),
         QStringLiteral("RegExException")},
        {"shell", std::make_exception_ptr(ShellNotAvailableException()), QStringLiteral("ShellNotAvailableException")},
        {"shell running", std::make_exception_ptr(ShellNotRunningException()), QStringLiteral("ShellNotRunningException")},
        {"stack", std::make_exception_ptr(StackOverflowException()), QStringLiteral("StackOverflowException")},
        {"variant", std::make_exception_ptr(std::bad_variant_access()), QStringLiteral("TypeMismatchException")},
        {"format", std::make_exception_ptr(UnsupportedFormatException()), QStringLiteral("UnsupportedFormatException")},
        {"transport", std::make_exception_ptr(NoOpenTransportException()), QStringLiteral("NoOpenTransportException")},
        {"parent", std::make_exception_ptr(InvalidParentException()), QStringLiteral("InvalidParentException")},
        {"end", std::make_exception_ptr(EndException()), QStringLiteral("EndException")},
        {"nil", std::make_exception_ptr(NilObjectException()), QStringLiteral("NilObjectException")},
        {"empty function", std::make_exception_ptr(std::bad_function_call()), QStringLiteral("NilObjectException")},
        {"other runtime error", std::make_exception_ptr(std::runtime_error("x")), QString()},
        {"own base kind", std::make_exception_ptr(RuntimeException()), QString()},
        {"not an error object", std::make_exception_ptr(7), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(App::typeOfException(c.error), c.kind);
    }
    // The class name is that of the object thrown, so it tells apart two errors that share the
    // kind IllegalCastException.
    EXPECT_EQ(App::exceptionClassName(std::make_exception_ptr(std::bad_any_cast())), QStringLiteral("std::bad_any_cast"));
}

TEST_F(CrashLog, NoErrorObjectWritesAnEmptyLog)
{
    // A null error is still reported as handled and still leaves a file, one of zero bytes.
    EXPECT_TRUE(App::Event_UnhandledException(nullptr));
    EXPECT_TRUE(QFileInfo::exists(logFile()));
    EXPECT_TRUE(testutil::readFile(logFile()).isEmpty());
}

TEST_F(CrashLog, TheNextStartOffersTheLogToTheBugReporterThenRemovesIt)
{
    resetStartup();  // the program's own bug reporter
    app::linkParts();
    raiseInEvent(hxTestThrowOutOfRange);
    ASSERT_TRUE(QFileInfo::exists(logFile()));

    // The reporter is modal: look at it while it waits, then decline.
    QString intro, details;
    bool shown = false, logPresent = false;
    // Set up before checkCrashLog(), because that call does not return while the reporter is open;
    // the timer fires inside the reporter's own event loop. Without cancel_Action() there, the
    // test would wait for ever.
    QTimer::singleShot(200, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *b = qobject_cast<BugReporter *>(w);
            if (!b || !b->isVisible())
                continue;
            shown = true;
            intro = b->Label1()->text();
            details = b->devInfo()->text();
            logPresent = QFileInfo::exists(logFile());
            b->cancel_Action();
        }
    });
    App::checkCrashLog();
    // Stops here if the timer met no reporter, since the strings compared below would then merely
    // be unset.
    ASSERT_TRUE(shown);
    // simplified() turns line breaks and runs of spaces into single spaces, so the label's
    // wrapping does not matter.
    EXPECT_TRUE(intro.simplified().startsWith(
        QStringLiteral("Halvex Pro appears to have encountered a problem the last time it was run.")))
        << intro.toStdString();
    EXPECT_TRUE(details.contains(QStringLiteral("std::out_of_range")));
    EXPECT_TRUE(details.contains(QStringLiteral("Model: Test Machine")));
    EXPECT_TRUE(logPresent) << "offered before it is removed";
    EXPECT_FALSE(QFileInfo::exists(logFile())) << "declined, the log is removed all the same";

    // Nothing left to offer: no window. The offer is modal, so the check
    // returns only once a window it showed has gone; a watcher notes any
    // reporter shown meanwhile (and declines it, so the check returns).
    struct ShowWatcher : QObject {
        bool shown = false;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Show)
                if (auto *b = qobject_cast<BugReporter *>(o)) {
                    shown = true;
                    // Declines once the Show event has been dealt with, not in the middle of it.
                    // With b as the timer's context, the call is dropped if the reporter is
                    // destroyed first.
                    QTimer::singleShot(0, b, [b] { b->cancel_Action(); });
                }
            // Returning false lets every event continue to its receiver, so the filter watches
            // without changing what happens.
            return false;
        }
    } watcher;
    // Installed on the application object, the filter sees the events of windows that do not exist
    // yet.
    qApp->installEventFilter(&watcher);
    App::checkCrashLog();
    qApp->removeEventFilter(&watcher);
    EXPECT_FALSE(watcher.shown);
}

TEST_F(CrashLog, EmptyAndHugeLogs)
{
    // A log of zero bytes is still offered, with an empty summary and empty details, and then
    // removed.
    ASSERT_TRUE(testutil::writeFile(logFile(), QByteArray()));
    App::checkCrashLog();
    EXPECT_TRUE(events.contains(QStringLiteral("bugReport")));
    EXPECT_EQ(bugSummary, QString());
    EXPECT_EQ(bugDetails, QString());
    EXPECT_TRUE(bugLogPresent) << "offered before it is removed";
    EXPECT_FALSE(QFileInfo::exists(logFile()));

    // Ten megabytes, with an overlong first line: the report gets a bounded part.
    QByteArray huge = "RuntimeException: NilObjectException" + QByteArray(100000, 'x') + "\n";
    // The first line comes to 36 + 100000 + 1 = 100037 bytes and this part adds 10485760, so the
    // summary limit and the detail limit are both put to the test.
    huge += QByteArray(10 * 1024 * 1024, 'y');
    ASSERT_TRUE(testutil::writeFile(logFile(), huge));
    events.clear();
    App::checkCrashLog();
    ASSERT_TRUE(events.contains(QStringLiteral("bugReport")));
    EXPECT_LE(bugSummary.size(), crashlog::kMaxSummaryBytes);
    EXPECT_TRUE(bugSummary.startsWith(QStringLiteral("RuntimeException: NilObjectException")));
    // The 200 leaves room for the added sentence saying how many bytes were left out.
    EXPECT_LE(bugDetails.size(), crashlog::kMaxDetailBytes + 200);
    EXPECT_TRUE(bugDetails.contains(QStringLiteral("more bytes of the crash log are not shown")));
    EXPECT_FALSE(QFileInfo::exists(logFile()));
}

TEST_F(CrashLog, ALogThatCannotBeReadIsNotOffered)
{
    // The path exists but cannot be opened as a file, so a check for existence alone would not be
    // enough. The start has to go on with neither an offer nor a message.
    QDir().mkpath(logFile());  // a folder where the log should be
    App::checkCrashLog();
    EXPECT_FALSE(events.contains(QStringLiteral("bugReport")));
    EXPECT_TRUE(rec.ui.messages().isEmpty());
}

// ---- The hardware summary ----

TEST(HardwareSummary, ProcessorMemoryAndMachine)
{
    QTemporaryDir root;
    QDir().mkpath(root.filePath(QStringLiteral("proc")));
    QDir().mkpath(root.filePath(QStringLiteral("sys/class/dmi/id")));
    // 2097152 kB divided by 1024 twice is 2, shown as "2.0 GB".
    testutil::writeFile(root.filePath(QStringLiteral("proc/meminfo")), "MemTotal:        2097152 kB\nMemFree: 1 kB\n");
    testutil::writeFile(root.filePath(QStringLiteral("sys/class/dmi/id/sys_vendor")), "Maker Ltd\n");
    testutil::writeFile(root.filePath(QStringLiteral("sys/class/dmi/id/product_name")), "Desk 5\n");
    testutil::writeFile(root.filePath(QStringLiteral("sys/class/dmi/id/bios_version")), "1.2\n");

    platform::HardwareSources sources;
    // Only the files are read from the made-up root; lscpu still runs on the real machine, so the
    // processor part is compared with what the same command prints here.
    sources.root = root.path();
    const QString summary = platform::hardwareSummary(sources);

    QByteArray lscpu;
    ASSERT_EQ(testutil::run(QStringLiteral("lscpu"), {}, &lscpu), 0);
    const QString firstCpuLine = QString::fromLocal8Bit(lscpu).section(QLatin1Char('\n'), 0, 0).trimmed();
    const QStringList lines = summary.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.value(0), QStringLiteral("Hardware Overview:"));
    // Compares just the label before the first colon.
    EXPECT_TRUE(summary.contains(firstCpuLine.section(QLatin1Char(':'), 0, 0))) << summary.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("Memory: 2.0 GB")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Model: Maker Ltd Desk 5")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Firmware: 1.2")));
    // No board files were written under the root, and a missing source has to drop its line
    // instead of showing an empty one.
    EXPECT_FALSE(summary.contains(QStringLiteral("Board:")));
}

TEST(HardwareSummary, AFailingProcessorQueryGivesError)
{
    // "false" starts but exits with a failure, and the other path cannot be started at all. In
    // both cases the whole summary becomes "Error", not a partial one.
    for (const char *program : {"false", "/no/such/lscpu"}) {
        platform::HardwareSources sources;
        sources.lscpu = QString::fromLatin1(program);
        EXPECT_EQ(platform::hardwareSummary(sources), QStringLiteral("Error")) << program;
    }
}

TEST_F(CrashLog, TheRealHardwareSummaryGoesIntoTheLog)
{
    // Takes out the fixture's fixed description, so the log is written with the program's own
    // source.
    crashlog::profilesource().install(nullptr);
    raiseInEvent(hxTestThrowOutOfRange);
    const QString text = QString::fromUtf8(testutil::readFile(logFile()));
    EXPECT_TRUE(text.contains(QStringLiteral("\n\nHardware Overview:\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Architecture:")));
}
