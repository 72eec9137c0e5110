#pragma once
// Privileged execution: the program's few operations that may need
// administrator rights run fixed helper programs through pkexec, with an
// argument vector: "hx-support-helper" makes the shared support folder and
// gives it the shared permissions, "hx-printer-helper" adds a label-printer
// queue and lists the USB printers for a user CUPS refuses. The program never asks for,
// holds or passes on an administrator name or password: pkexec and the
// desktop's authentication agent ask, and only they see the password.
//
// When the program already runs as root the helper is run directly.
#include <QString>
#include <QStringList>
#include <functional>

namespace platform::privileged {

// The helper program: "libexec/HalvexPro/hx-support-helper" of the build or
// install tree the program runs from (one or two folders above the
// executable's folder). Empty when it cannot be found.
QString helperPath();
// Points the layer at another helper (tests); empty restores the search.
void setHelperPath(const QString &path);

// The program and arguments that run one operation of the helper: pkexec
// with the helper's absolute path, or the helper alone when the program
// runs as root. The first element is the program.
QStringList commandLine(const QString &verb, const QString &folder);

struct Result {
    bool started = false;  // the program could be started
    int exitCode = -1;     // its exit code; 126/127 from pkexec: refused or cancelled
    QString error;         // what went wrong, for the log
    QString output;        // what the helper wrote to its standard output
    bool ok() const { return started && exitCode == 0; }
};

// Runs "mkdir" or "setperms" on a folder and waits for it to end, without a
// time limit (the authentication agent may wait for the user).
Result run(const QString &verb, const QString &folder);

// The same for another fixed helper beside it in libexec/HalvexPro (the
// printer helper "hx-printer-helper"): its operation and arguments, one
// element each, never shell text.
QString helperPath(const QString &helperName);
QStringList commandLineFor(const QString &helperName, const QStringList &arguments);
Result runHelper(const QString &helperName, const QStringList &arguments);

// Replaces how operations are run (tests); an empty function restores pkexec.
void setRunner(std::function<Result(const QStringList &command)> runner);

} // namespace platform::privileged
