// The crash log: an error that no handler catches is written to
// "crashlog.txt" in the support folder, with its kind, its class, the call
// stack where it was thrown and the hardware summary; the next start offers
// the log to the bug reporter and deletes it.
#include "app/App.h"
#include "state/yield.h"
#include "platform/savefile.h"

#include "app/crashlog.h"
#include "app/startupparts.h"
#include "state/dictionary.h"
#include "state/exceptions.h"
#include "state/runstate.h"
#include "platform/hardware.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <any>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <functional>
#include <memory>
#include <regex>
#include <typeinfo>
#include <variant>

// ---- The call stack where an error was thrown ----
//
// Every throw in the program passes through __cxa_throw. The program's own
// definition below notes the stack of the throw, then hands over to the
// run-time library's. By the time the error reaches the application object
// the stack has been unwound; the noted one still says where it came from.
namespace {
constexpr int kMaxFrames = 64;
thread_local void *t_frames[kMaxFrames];
thread_local int t_frameCount = 0;
thread_local const std::type_info *t_thrownType = nullptr;

using CxaThrow = void (*)(void *, std::type_info *, void (*)(void *));
CxaThrow realThrow()
{
    static CxaThrow real = reinterpret_cast<CxaThrow>(dlsym(RTLD_NEXT, "__cxa_throw"));
    return real;
}

// backtrace() loads its unwinder on first use; doing that at start means a
// throw under memory pressure does not have to.
[[maybe_unused]] const bool g_warm = [] {
    void *frame[1];
    ::backtrace(frame, 1);
    realThrow();
    return true;
}();
} // namespace

namespace __cxxabiv1 {
extern "C" void __cxa_throw(void *object, std::type_info *type, void (*destroy)(void *))
{
    t_frameCount = ::backtrace(t_frames, kMaxFrames);
    t_thrownType = type;
    realThrow()(object, type, destroy);
    __builtin_unreachable();
}
} // namespace __cxxabiv1

namespace crashlog {

namespace {

QString demangle(const char *name)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && out ? QString::fromUtf8(out.get()) : QString::fromUtf8(name);
}

// "binary(mangled+0x1f) [0x...]" with the name demangled.
QString frameText(const char *symbol)
{
    const QString s = QString::fromUtf8(symbol);
    const int open = s.indexOf(QLatin1Char('('));
    const int plus = s.indexOf(QLatin1Char('+'), open);
    if (open < 0 || plus <= open + 1)
        return s;
    const QString mangled = s.mid(open + 1, plus - open - 1);
    return s.left(open + 1) + demangle(mangled.toUtf8().constData()) + s.mid(plus);
}

QStringList framesOf(void *const *frames, int count, int skip)
{
    QStringList lines;
    if (count <= skip)
        return lines;
    char **symbols = ::backtrace_symbols(frames + skip, count - skip);
    if (!symbols)
        return lines;
    for (int i = 0; i < count - skip; ++i)
        lines << frameText(symbols[i]);
    std::free(symbols);
    return lines;
}

const std::type_info *typeOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (...) {
        return abi::__cxa_current_exception_type();
    }
}

} // namespace

QStringList stackOf(std::exception_ptr error)
{
    // The noted stack belongs to this error when the last throw was of its type.
    const std::type_info *type = error ? typeOf(error) : nullptr;
    if (type && t_thrownType && t_frameCount > 0 && *type == *t_thrownType)
        return framesOf(t_frames, t_frameCount, 1);
    // Otherwise the stack of the place that caught it.
    void *frames[kMaxFrames];
    const int n = ::backtrace(frames, kMaxFrames);
    return framesOf(frames, n, 1);
}

QString compose(const QString &kind, const QString &className, const QStringList &stack, const QString &profile)
{
    const QString eol = QStringLiteral("\n");
    return QStringLiteral("RuntimeException: ") + kind + eol + className + eol + eol + eol + stack.join(eol) + eol +
           eol + profile + eol;
}

QString logPath()
{
    const QString support = App::supportLoc();
    return support.isEmpty() ? QString() : QDir(support).filePath(QStringLiteral("crashlog.txt"));
}

bool recoverable(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc &) {
        return false;
    } catch (const std::exception &) {
        return true;
    } catch (...) {
        // Not one of the program's error kinds: nothing says what state it left.
        return false;
    }
}

namespace {
class HardwareSummary : public ProfileSource {
public:
    QString profile() override { return platform::hardwareSummary(); }
};
} // namespace

wiring::Slot<ProfileSource> &profilesource()
{
    return wiring::slotOf<ProfileSource, HardwareSummary, "crashlog::ProfileSource">();
}

QString profile() { return profilesource()->profile(); }

} // namespace crashlog

namespace {

template <class E>
bool is(const std::exception &e)
{
    return dynamic_cast<const E *>(&e) != nullptr;
}

// The standard errors (and the dictionary's) by the program's kind they are
// reported as.
const struct {
    bool (*matches)(const std::exception &);
    const char *kind;
} kStandardKinds[] = {
    {is<KeyNotFoundException>, "KeyNotFoundException"},
    {is<std::bad_cast>, "IllegalCastException"},
    {is<std::out_of_range>, "OutOfBoundsException"},
    {is<std::bad_alloc>, "OutOfMemoryException"},
    {is<std::regex_error>, "RegExException"},
    {is<std::bad_variant_access>, "TypeMismatchException"},
    {is<std::bad_function_call>, "NilObjectException"},
    {is<std::bad_weak_ptr>, "NilObjectException"},
};

} // namespace

QString App::typeOfException(std::exception_ptr error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const RuntimeException &e) {
        // The program's own kinds are named by their class; their base names
        // no kind.
        return typeid(e) == typeid(RuntimeException) ? QString() : crashlog::demangle(typeid(e).name());
    } catch (const std::exception &e) {
        for (const auto &k : kStandardKinds)
            if (k.matches(e))
                return QString::fromLatin1(k.kind);
        return {};
    } catch (...) {
        return {};
    }
}

QString App::exceptionClassName(std::exception_ptr error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return crashlog::demangle(typeid(e).name());
    } catch (...) {
        const std::type_info *type = abi::__cxa_current_exception_type();
        return type ? crashlog::demangle(type->name()) : QString();
    }
}

bool App::Event_UnhandledException(std::exception_ptr error)
{
    // The noted stack first, before anything else can throw.
    const QStringList stack = error ? crashlog::stackOf(error) : QStringList();
    const QString profile = crashlog::profile();
    QString text;
    if (error)
        text = crashlog::compose(typeOfException(error), exceptionClassName(error), stack, profile);

    const bool goOn = !error || crashlog::recoverable(error);
    if (error)
        qWarning("HalvexPro: unhandled error %s (%s)", qPrintable(exceptionClassName(error)),
                 qPrintable(typeOfException(error)));

    const QString path = crashlog::logPath();
    if (path.isEmpty())
        return goOn;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !platform::commitWhole(file)) {
        // The log cannot be kept; at least the terminal gets it.
        qWarning("HalvexPro: the crash log could not be written to %s:\n%s", qPrintable(path), qPrintable(text));
    }
    return goOn;
}

void App::checkCrashLog()
{
    const QString path = crashlog::logPath();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // A log that cannot be read cannot be offered; keeping it would only
        // fail again at every start.
        qWarning("HalvexPro: the crash log %s cannot be read and is removed", qPrintable(path));
        QFile::remove(path);
        return;
    }
    // A damaged or runaway log must not flood the report: the summary is one
    // line, the details are bounded.
    QByteArray first = file.readLine(crashlog::kMaxSummaryBytes);
    if (!first.endsWith('\n') && !file.atEnd())
        file.readLine();  // the rest of an overlong first line
    QByteArray rest = file.read(crashlog::kMaxDetailBytes);
    const qint64 remaining = file.size() - file.pos();
    file.close();

    const QString summary = QString::fromUtf8(first).trimmed();
    QString details = QString::fromUtf8(rest);
    if (remaining > 0)
        details += QStringLiteral("\n[%1 more bytes of the crash log are not shown]\n").arg(remaining);

    app::startupparts()->bugReport(summary, QStringLiteral("Unknown (caught at app level)"), details);
    if (QCoreApplication::instance())
        yielding::yield();
    if (!QFile::remove(path))
        qWarning("HalvexPro: the crash log %s could not be deleted; it is offered again at the next start",
                 qPrintable(path));
}
