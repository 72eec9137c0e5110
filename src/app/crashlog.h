#pragma once
// Pieces of the crash log (App::Event_UnhandledException, App::checkCrashLog).
#include "state/wiring.h"

#include <QString>
#include <QStringList>
#include <exception>

namespace crashlog {

// How much of a crash log the next start reads: the summary line and the
// details after it.
constexpr qint64 kMaxSummaryBytes = 4096;
constexpr qint64 kMaxDetailBytes = 1024 * 1024;

// The log's text: "RuntimeException: " kind, the class name, two empty
// lines, the stack one frame a line, an empty line, the hardware profile.
QString compose(const QString &kind, const QString &className, const QStringList &stack, const QString &profile);

// The call stack where the error was thrown (where it was caught when that
// is not known), one frame a line.
QStringList stackOf(std::exception_ptr error);

// False for errors after which the program cannot be trusted to go on: an
// exhausted memory, or an error that is not one of the program's kinds.
bool recoverable(std::exception_ptr error);

// "crashlog.txt" in the support folder; empty without a support folder.
QString logPath();

// The hardware profile written into the log: the platform's summary of the
// computer unless a test installs a source of its own.
class ProfileSource {
public:
    virtual ~ProfileSource() = default;
    virtual QString profile() = 0;
};
wiring::Slot<ProfileSource> &profilesource();
QString profile();

} // namespace crashlog
