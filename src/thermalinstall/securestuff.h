#pragma once
// Module securestuff: the printer operations that need administrator rights
// run the one fixed printer helper "hx-printer-helper" through pkexec, with
// an argument vector. No name or password is asked for or kept here: pkexec
// and the desktop's authentication agent ask, and only they see it.
#include <QString>
#include <QStringList>

namespace securestuff {

struct Outcome {
    bool ok = false;  // the helper ran and ended with exit status 0
    QString error;    // what to tell the user otherwise
    QString output;   // the helper's standard output ("listusb": lpinfo's listing)
};

// Runs the helper with the arguments ("addqueue NAME URI DESCRIPTION PPD",
// "listusb"). pkexec's 126 and 127 (refused, cancelled) read "not
// authorised"; the helper's 65 "refused".
Outcome doSecureShell(const QStringList &arguments);

} // namespace securestuff
