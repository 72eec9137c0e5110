#pragma once
// The test run's mail server (./test.sh starts it through scripts/services.sh
// hx_smtp_start), as the mail tests reach it: where it listens, the program's
// mail sending pointed at it, and the messages it stored read back.
#include "records/emailreminder.h"
#include "support/testutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTest>

namespace mailtest {

// Where the server listens and whom it lets send; maildir is the folder it
// stores each received message in. The host is empty when there is no
// server.
struct TestMailServer {
    QString host, port, user, password, maildir;
};

inline TestMailServer testMailServer()
{
    using testutil::env;
    return {env("HX_SMTP_HOST"), env("HX_SMTP_PORT"), env("HX_SMTP_USER"), env("HX_SMTP_PASSWORD"),
            env("HX_SMTP_MAILDIR")};
}

// The mail client trusts the server's own certificate and gives it the
// tests' time: 10 seconds to connect, 30 for each reply.
inline void trustTestMailServer()
{
    datastore::mail::setExtraCaFile(testutil::env("HX_SMTP_CAFILE"));
    datastore::mail::setTimeouts(10, 30);
}

// The server's host, empty when the test script started none; with a
// server, the mail sending trusts it (trustTestMailServer).
inline QString useTestMailServer()
{
    const QString host = testMailServer().host;
    if (!host.isEmpty())
        trustTestMailServer();
    return host;
}

// Runs the event loop until the mail queue is idle, then hands out what the
// last delivery queued; false when the queue is not idle within `ms`.
inline bool waitIdle(int ms = 20000)
{
    (void)QTest::qWaitFor([] { return datastore::mail::pending() == 0; }, ms);
    QCoreApplication::processEvents();
    return datastore::mail::pending() == 0;
}

// The message the server stored for the recipient `to` (it keeps each as
// JSON in HX_SMTP_MAILDIR); empty when there is none.
inline QJsonObject storedMessage(const QString &to)
{
    const QDir maildir(testMailServer().maildir);
    for (const QString &name : maildir.entryList({"*.json"}, QDir::Files)) {
        const QJsonObject o = QJsonDocument::fromJson(testutil::readFile(maildir.filePath(name))).object();
        if (o["rcpt_tos"].toArray().contains(to))
            return o;
    }
    return {};
}

// How many messages the server stored for the recipient `to`.
inline int storedCount(const QString &to)
{
    const QDir maildir(testMailServer().maildir);
    int n = 0;
    for (const QString &name : maildir.entryList({"*.json"}, QDir::Files)) {
        const QJsonObject o = QJsonDocument::fromJson(testutil::readFile(maildir.filePath(name))).object();
        n += o["rcpt_tos"].toArray().contains(to) ? 1 : 0;
    }
    return n;
}

// A header of a stored message by its name, in any letter case.
inline QString header(const QJsonObject &msg, const QString &name)
{
    for (const auto &h : msg["headers"].toArray())
        if (h.toArray().at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
            return h.toArray().at(1).toString();
    return QString();
}

} // namespace mailtest
