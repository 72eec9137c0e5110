/*
 * Runs the printer helper once and sorts its result into an Outcome, whose error text is set only
 * on failure.
 */
#include "thermalinstall/securestuff.h"

#include "platform/privileged.h"

namespace securestuff {

Outcome doSecureShell(const QStringList &arguments)
{
    Outcome o;
    const platform::privileged::Result r =
        platform::privileged::runHelper(QStringLiteral("hx-printer-helper"), arguments);
    // Copied before the success test, so a failed run also hands back what the helper printed.
    o.output = r.output;
    if (r.ok()) {
        o.ok = true;
        return o;
    }
    if (!r.started)
        o.error = r.error;
    else if (r.exitCode == 126 || r.exitCode == 127)
        o.error = QStringLiteral("not authorised");
    else if (r.exitCode == 65)
        o.error = QStringLiteral("the printer helper refused the request");
    else
        o.error = r.error.isEmpty() ? QStringLiteral("the printer helper ended with exit status %1").arg(r.exitCode)
                                    : r.error;
    return o;
}

} // namespace securestuff
