#pragma once
// A real peer for the servers: tests/net/netclient.py run beside the test
// while the test's event loop serves it, so the server answers through its
// own sockets as it does in the running program.
#include "support/testutil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <iostream>

namespace nettest {

// Runs a program to its end while the event loop runs; its standard output.
inline QByteArray runServed(const QString &program, const QStringList &args, int ms = 60000,
                            const QByteArray &input = {})
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return {};
    if (!input.isEmpty()) {
        p.write(input);
        p.closeWriteChannel();
    }
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
    }
    return p.readAllStandardOutput();
}

// The system's Python: a wrapper found first on the PATH (pyenv's shims)
// would cost more than the exchange itself.
inline QString python()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                  : QStringLiteral("python3");
}

inline QString script() { return testutil::env("HX_SOURCE_DIR") + QStringLiteral("/tests/net/netclient.py"); }

struct Reply {
    QByteArray bytes;
    bool eof = false;
    bool reset = false;
};

// Sends the parts (gap seconds apart) and reads the answer to the end.
inline Reply exchange(int port, const QList<QByteArray> &parts, double gap = 0, const QString &source = {},
                      const QString &host = QStringLiteral("127.0.0.1"))
{
    QStringList hex;
    for (const QByteArray &p : parts)
        hex << QString::fromLatin1(p.toHex());
    QStringList args{script(), QStringLiteral("exchange"), QString::number(port), QStringLiteral("-")};
    if (gap > 0)
        args << QStringLiteral("--gap") << QString::number(gap);
    if (!source.isEmpty())
        args << QStringLiteral("--source") << source;
    args << QStringLiteral("--host") << host;
    const QJsonObject o =
        QJsonDocument::fromJson(runServed(python(), args, 60000, hex.join(QLatin1Char(',')).toLatin1()))
            .object();
    if (!o.value(QStringLiteral("error")).toString().isEmpty())
        std::cerr << "peer: " << o.value(QStringLiteral("error")).toString().toStdString() << "\n";
    return {QByteArray::fromHex(o.value(QStringLiteral("reply")).toString().toLatin1()),
            o.value(QStringLiteral("eof")).toBool(), o.value(QStringLiteral("reset")).toBool()};
}

inline Reply exchange(int port, const QByteArray &request) { return exchange(port, QList<QByteArray>{request}); }

// The resident memory of this process in kB.
inline qint64 rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Holds n idle connections, then asks once more; the answer, its time and
// how many idle connections the server closed.
struct Held {
    QByteArray reply;
    double answerSeconds = 99;
    int closed = 0;
    qint64 rssGrowthKb = 0;
};
inline Held hold(int port, int n, const QByteArray &request)
{
    const qint64 before = rssKb();
    qint64 peak = before;
    QProcess p;
    p.start(python(), {script(), QStringLiteral("hold"), QString::number(port), QString::number(n),
                                        QString::fromLatin1(request.toHex())});
    p.waitForStarted(5000);
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 90000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        peak = qMax(peak, rssKb());
    }
    const QJsonObject o = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    return {QByteArray::fromHex(o.value(QStringLiteral("reply")).toString().toLatin1()),
            o.value(QStringLiteral("answer_s")).toDouble(99), o.value(QStringLiteral("closed")).toInt(),
            peak - before};
}

// Two addresses of this machine that are not loopback, put on lo for the
// peers tests (the test run's own network namespace); false when they
// cannot be added.
inline bool addPeerAddresses()
{
    for (const char *a : {"10.77.0.1/32", "10.77.0.2/32"})
        if (testutil::run(QStringLiteral("ip"), {QStringLiteral("addr"), QStringLiteral("replace"),
                                                 QString::fromLatin1(a), QStringLiteral("dev"), QStringLiteral("lo")}) != 0)
            return false;
    return true;
}

} // namespace nettest
