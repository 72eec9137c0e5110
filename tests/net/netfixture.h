#pragma once
// A real peer for the servers: tests/net/netclient.py run beside the test
// while the test's event loop serves it, so the server answers through its
// own sockets as it does in the running program.
#include "support/testutil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <iostream>
#include <malloc.h>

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

// Sends the parts (gap seconds apart) and reads the answer to the end, or
// for `leave` seconds (10 unless given).
inline Reply exchange(int port, const QList<QByteArray> &parts, double gap = 0, const QString &source = {},
                      const QString &host = QStringLiteral("127.0.0.1"), bool halfClose = false,
                      double leave = 0)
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
    if (halfClose)
        args << QStringLiteral("--half-close") << QStringLiteral("1");
    if (leave > 0)
        args << QStringLiteral("--leave") << QString::number(leave);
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

// A peer's query on a local file that runs a second or two on a quiet
// machine (120 items three times over, by 40 of them: some 69 million
// rows), well inside the share's ten seconds even on two cores shared with
// other work, and long enough for another line to come while it runs.
inline const QString kLongQuery =
    QStringLiteral("|select count(*) from items a, items b, items c, (select * from items limit 40) d");
inline const QByteArray kLongQueryCount = QByteArrayLiteral("69120000|\r");

// The resident memory of what this process still holds: what the
// allocator keeps free for later goes back to the system first. An earlier
// case's large blocks raise the allocator's own thresholds for the rest of
// the process, and the program's first lines pay once for what later ones
// reuse, so a case that compares this before and after its lines sees its
// own growth, in any order of the cases.
inline qint64 heldKb()
{
    malloc_trim(0);
    return rssKb();
}

// Holds n idle connections, then asks once more; the answer, its time and
// how many idle connections the server closed.
struct Held {
    QByteArray reply;
    double answerSeconds = 99;
    int closed = 0;
    qint64 rssGrowthKb = 0;
};
inline Held hold(int port, int n, const QByteArray &request, const QString &asker = {})
{
    const qint64 before = rssKb();
    qint64 peak = before;
    QProcess p;
    QStringList args{script(), QStringLiteral("hold"), QString::number(port), QString::number(n),
                     QString::fromLatin1(request.toHex())};
    if (!asker.isEmpty())
        args << asker;
    p.start(python(), args);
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

// A loopback address no earlier case of this program sent from
// (127.0.1.1, 127.0.1.2 ...). The IP share keeps a peer's statement time
// for a minute, so a case that spends its peer's budget, run again in the
// same program (--gtest_repeat), would start from what its last run spent.
inline QString freshPeer()
{
    static int n = 0;
    const int k = n++;
    return QStringLiteral("127.0.%1.%2").arg(1 + k / 250).arg(1 + k % 250);
}

// Many peers at once (tests/net/flood.py lines): the replies by their
// bytes, how many connections opened and how many got no end of stream.
struct Flood {
    int opened = 0;
    int unanswered = 0;
    QMap<QByteArray, int> replies;
    int count(const QByteArray &reply) const { return replies.value(reply); }
};
inline Flood flood(int port, int n, const QByteArray &line, const QStringList &more = {}, int ms = 90000)
{
    QStringList args{testutil::env("HX_SOURCE_DIR") + QStringLiteral("/tests/net/flood.py"), QStringLiteral("lines"),
                     QString::number(port), QString::number(n), QString::fromLatin1(line.toHex())};
    args << more;
    const QJsonObject o = QJsonDocument::fromJson(runServed(python(), args, ms)).object();
    Flood f;
    f.opened = o.value(QStringLiteral("opened")).toInt();
    f.unanswered = o.value(QStringLiteral("unanswered")).toInt(-1);
    const QJsonObject r = o.value(QStringLiteral("replies")).toObject();
    for (auto it = r.begin(); it != r.end(); ++it)
        f.replies.insert(QByteArray::fromHex(it.key().toLatin1()), it.value().toInt());
    return f;
}

// A button in a window of its own, clicked (a real press and release
// through the event queue) every 25 ms while the test's peers work: the
// longest a click waited for its handler is how long the window did not
// answer. Also the peak resident memory seen at each click.
class ClickProbe {
public:
    ClickProbe()
    {
        m_button.setText(QStringLiteral("Probe"));
        m_button.resize(80, 30);
        m_button.show();
        QObject::connect(&m_button, &QPushButton::clicked, [this] {
            if (m_pending.isValid()) {
                m_worst = qMax(m_worst, m_pending.elapsed());
                m_pending.invalidate();
            }
            m_peakKb = qMax(m_peakKb, rssKb());
        });
        m_timer.setInterval(25);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { click(); });
        m_timer.start();
    }
    // The longest wait so far (ms), a click still unanswered counting too.
    qint64 worstMs() const { return qMax(m_worst, m_pending.isValid() ? m_pending.elapsed() : 0); }
    qint64 peakKb() const { return m_peakKb; }
    int clicks() const { return m_clicks; }
    // What the process holds (heldKb) once the probe's window has answered
    // its first click: the window's first paint is not the case's.
    qint64 settledKb()
    {
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_clicks > 1; }, 5000));
        return heldKb();
    }

private:
    void click()
    {
        if (m_pending.isValid())
            return;  // the last one is still waiting
        m_pending.start();
        ++m_clicks;
        const QPointF at(10, 10);
        QCoreApplication::postEvent(&m_button, new QMouseEvent(QEvent::MouseButtonPress, at, m_button.mapToGlobal(at),
                                                               Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(&m_button, new QMouseEvent(QEvent::MouseButtonRelease, at, m_button.mapToGlobal(at),
                                                               Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    }
    QPushButton m_button;
    QTimer m_timer;
    QElapsedTimer m_pending;
    qint64 m_worst = 0;
    qint64 m_peakKb = 0;
    int m_clicks = 0;
};

// Lets the event loop run for a while.
inline void serveFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace nettest
