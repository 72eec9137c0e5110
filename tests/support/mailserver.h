#pragma once
// The test run's mail server (./test.sh starts it), as the mail tests reach
// it.
#include "records/emailreminder.h"
#include "support/testutil.h"

#include <QString>

namespace testutil {

// Where the server listens and whom it lets send; maildir is the folder it
// stores each received message in. The host is empty when there is no
// server.
struct TestMailServer {
    QString host, port, user, password, maildir;
};

inline TestMailServer testMailServer()
{
    return {env("HX_SMTP_HOST"), env("HX_SMTP_PORT"), env("HX_SMTP_USER"), env("HX_SMTP_PASSWORD"),
            env("HX_SMTP_MAILDIR")};
}

// The mail client trusts the server's own certificate and gives it the
// tests' time: 10 seconds to connect, 30 for each reply.
inline void trustTestMailServer()
{
    datastore::mail::setExtraCaFile(env("HX_SMTP_CAFILE"));
    datastore::mail::setTimeouts(10, 30);
}

} // namespace testutil
