#pragma once
// The test run's mail server (./test.sh starts it through scripts/services.sh
// hx_smtp_start), as the mail tests reach it: where it listens, the program's
// mail sending pointed at it, and the messages it stored read back.
#include "records/emailreminder.h"
#include "support/testutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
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

// A mail server that misbehaves on purpose (tests/support/unruly_smtp.py):
// plain SMTP on a port of its own, told between two runs of the program
// how to misbehave ("defer ann-", "reject ann-", "drop 3", "slow 0.3",
// "ok"; see the script). It stores each message it takes as one JSON file
// in its folder, as the test run's server does.
class UnrulyMailServer {
public:
    // Empty when it did not start (the reason in why()).
    QString start()
    {
        if (!m_folder.isValid())
            return {};
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {testutil::env("HX_SOURCE_DIR") + QStringLiteral("/tests/support/unruly_smtp.py"),
                         m_folder.path()});
        if (!m_process.waitForReadyRead(10000))
            return {};
        m_port = QString::fromLatin1(m_process.readLine().trimmed());
        return m_port;
    }
    ~UnrulyMailServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    QString why() { return QString::fromUtf8(m_process.readAllStandardError()); }
    QString port() const { return m_port; }
    void misbehave(const QString &mode) const
    {
        QFile f(m_folder.filePath(QStringLiteral("mode")));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(mode.toUtf8());
    }
    // How many messages it took for the recipient `to`.
    int storedCount(const QString &to) const
    {
        const QDir dir(m_folder.path());
        int n = 0;
        for (const QString &name : dir.entryList({"*.json"}, QDir::Files)) {
            const QJsonObject o = QJsonDocument::fromJson(testutil::readFile(dir.filePath(name))).object();
            n += o["rcpt_tos"].toArray().contains(to) ? 1 : 0;
        }
        return n;
    }

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    QString m_port;
};

} // namespace mailtest
