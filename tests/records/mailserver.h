#pragma once
// The test mail server the test script starts (scripts/services.sh
// hx_smtp_start), with the program's mail sending pointed at it.
#include "records/emailreminder.h"
#include "support/testutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QThread>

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

// Runs the event loop until the mail queue is idle; false when it is not
// within `ms`.
inline bool waitIdle(int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (datastore::mail::pending() > 0 && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    return datastore::mail::pending() == 0;
}

// The message the server stored for the recipient `to` (it keeps each as
// JSON in HX_SMTP_MAILDIR); empty when there is none.
inline QJsonObject storedMessage(const QString &to)
{
    const QDir maildir(testutil::env("HX_SMTP_MAILDIR"));
    for (const QString &name : maildir.entryList({"*.json"}, QDir::Files)) {
        const QJsonObject o = QJsonDocument::fromJson(testutil::readFile(maildir.filePath(name))).object();
        if (o["rcpt_tos"].toArray().contains(to))
            return o;
    }
    return {};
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
