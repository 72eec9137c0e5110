#ifndef TESTS_SUPPORT_HUNGSCHEDULER_H
#define TESTS_SUPPORT_HUNGSCHEDULER_H

// A print scheduler that takes connections (the kernel completes them) and
// reads nothing, put in CUPS_SERVER's place for the object's life. While it
// lives, a yield of the one yield that comes while a CUPS tool holds a
// connection to it is noted (yieldedWhileHeld); the scheduler then goes
// away and the tools still waiting on it are ended, as their time limit
// would end them, so the test goes on at once. A wait that does not yield
// runs into the tool's own time limit instead, which the test sees as the
// time taken.

#include "state/yield.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace testutil {

class HungScheduler {
public:
    HungScheduler() : m_server(qgetenv("CUPS_SERVER"))
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&a), len) != 0 || ::listen(m_fd, 8) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        qputenv("CUPS_SERVER", "127.0.0.1:" + QByteArray::number(ntohs(a.sin_port)));
        m_listening = true;
        yielding::setObserver(&HungScheduler::observe, this);
        m_since.start();
    }
    ~HungScheduler()
    {
        yielding::setObserver(nullptr, nullptr);
        qputenv("CUPS_SERVER", m_server);
        if (m_fd >= 0)
            ::close(m_fd);
    }
    HungScheduler(const HungScheduler &) = delete;
    HungScheduler &operator=(const HungScheduler &) = delete;

    // False when the listener could not be set up (the test cannot go on).
    bool listening() const { return m_listening; }
    bool yieldedWhileHeld() const { return m_yielded; }
    // Milliseconds since the scheduler was put in place.
    qint64 elapsed() const { return m_since.elapsed(); }

private:
    static void observe(quint64, void *context)
    {
        auto *h = static_cast<HungScheduler *>(context);
        pollfd p{h->m_fd, POLLIN, 0};
        if (h->m_fd < 0 || h->m_since.elapsed() > 10000 || ::poll(&p, 1, 0) <= 0)
            return;
        h->m_yielded = true;
        ::close(std::exchange(h->m_fd, -1));
        // lpstat keeps trying a scheduler that went away: it is ended.
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QList<QByteArray> f = stat.readAll().split(' ');
            if (f.size() > 3 && f[1] == "(lpstat)" && f[3].toInt() == ::getpid())
                ::kill(pid.toInt(), SIGKILL);
        }
    }

    QByteArray m_server;
    int m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
    bool m_listening = false;
    bool m_yielded = false;
    QElapsedTimer m_since;
};

} // namespace testutil

#endif
