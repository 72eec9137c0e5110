#pragma once
// The test mail server the test script starts (scripts/services.sh
// hx_smtp_start), with the program's mail sending pointed at it.
#include "records/emailreminder.h"
#include "support/testutil.h"

#include <QString>

namespace mailtest {

// The server's host, empty when the test script started none. With a
// server, the mail sending trusts the server's certificate and gives up on
// it within a test's patience.
inline QString useTestMailServer()
{
    const QString host = testutil::env("HX_SMTP_HOST");
    if (!host.isEmpty()) {
        datastore::mail::setExtraCaFile(testutil::env("HX_SMTP_CAFILE"));
        datastore::mail::setTimeouts(10, 30);
    }
    return host;
}

} // namespace mailtest
