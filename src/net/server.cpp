#include "net/server.h"

#include "net/requestchecks.h"

#include "state/dictionary.h"
#include "state/runstate.h"
#include "state/yield.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QElapsedTimer>
#include <QTimer>

#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace net {

QList<QPair<QHostAddress, int>> parsePeers(const QString &text, QStringList *bad)
{
    QList<QPair<QHostAddress, int>> peers;
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    for (const QString &entry : text.split(separators, Qt::SkipEmptyParts)) {
        const QPair<QHostAddress, int> subnet = QHostAddress::parseSubnet(entry);
        if (subnet.first.isNull()) {
            if (bad)
                *bad << entry;
            continue;
        }
        // An IPv4 address written in its IPv6 form ("::ffff:10.0.0.7") is
        // the IPv4 peer: peers are compared in their IPv4 form.
        bool v4 = false;
        const quint32 plain = subnet.first.toIPv4Address(&v4);
        if (v4 && subnet.first.protocol() == QAbstractSocket::IPv6Protocol) {
            peers << qMakePair(QHostAddress(plain), qMax(0, subnet.second - 96));
            continue;
        }
        peers << subnet;
    }
    return peers;
}

namespace {

// A server takes up to a thousand connections, each a descriptor: the
// usual soft limit of 1024 for the whole program would run out first.
void raiseDescriptorLimit()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    rlimit r{};
    if (getrlimit(RLIMIT_NOFILE, &r) != 0)
        return;
    const rlim_t want = r.rlim_max == RLIM_INFINITY ? rlim_t(8192) : qMin<rlim_t>(r.rlim_max, 8192);
    if (r.rlim_cur < want) {
        r.rlim_cur = want;
        setrlimit(RLIMIT_NOFILE, &r);
    }
}

// One request of any server in take() at a time. The requests that come
// meanwhile wait in their own server's queue (Server::m_waiting), so that
// one server's peers never wait behind another server's: the queues take
// turns, the scanner's first. Whether the next one is already on its way.
bool g_handling = false;
bool g_drainPosted = false;
QList<Server *> g_servers;  // every server, for the turns
int g_turn = 0;             // whose queue goes next
// What all connections hold in their buffers together.
qint64 g_buffered = 0;
// The request in take(): its descriptor, whether its peer had already ended
// its side when it was taken, whether it has left since, and its address.
int g_currentFd = -1;
bool g_currentEndedBefore = false;
bool g_currentLeft = false;
QString g_currentPeer;
quint64 g_currentTicket = 0;
quint64 g_tickets = 0;

// A steady clock for the connections' last arrivals (ms).
qint64 nowMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// True when the peer on that descriptor has ended its side (a FIN came) or
// the connection is gone.
bool peerEnded(int fd, bool *gone)
{
    pollfd p{fd, POLLRDHUP, 0};
    *gone = false;
    if (::poll(&p, 1, 0) <= 0)
        return false;
    *gone = (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    return *gone || (p.revents & POLLRDHUP) != 0;
}

// The v4 form of a v4-mapped peer, so that one machine counts once.
// The text of the last peer's address is kept: a peer's lines come one
// connection each, and writing an address out costs more than comparing it.
QString addressKey(const QHostAddress &peer)
{
    static QHostAddress last;
    static QString lastKey;
    if (!lastKey.isEmpty() && peer == last && peer.scopeId() == last.scopeId())
        return lastKey;
    bool v4 = false;
    const quint32 plain = peer.toIPv4Address(&v4);
    lastKey = v4 ? QHostAddress(plain).toString() : peer.toString();
    last = peer;
    return lastKey;
}

} // namespace

bool Server::handling() { return g_handling; }

QString Server::currentPeer() { return g_currentPeer; }

qint64 Server::bufferedBytes() { return g_buffered; }

quint64 Server::currentTicket() { return g_currentTicket; }
int Server::currentDescriptor() { return g_currentFd; }
bool Server::currentEndedBefore() { return g_currentEndedBefore; }

bool Server::peerLeftOn(int fd, bool endedBefore)
{
    bool gone = false;
    return fd >= 0 && peerEnded(fd, &gone) && (gone || !endedBefore);
}

bool Server::peerLeft()
{
    if (g_currentFd < 0)
        return false;
    if (g_currentLeft)
        return true;
    bool gone = false;
    if (peerEnded(g_currentFd, &gone) && (gone || !g_currentEndedBefore))
        g_currentLeft = true;
    return g_currentLeft;
}

namespace {

// Errors of accept() that belong to the one connection it was taking (it
// was reset or aborted before it was taken, or the network on its way
// failed): the next waiting one is taken all the same.
bool connectionsOwnError(int error)
{
    switch (error) {
    case EINTR:
    case ECONNABORTED:
    case EPROTO:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETDOWN:
    case ENETUNREACH:
    case EPERM:
        return true;
    default:
        return false;
    }
}

} // namespace

// The QTcpServer only binds and listens (its errors are the ones the user
// is told); the server takes its connections itself, as bare descriptors:
// a request and its reply are a few hundred bytes, and a QTcpSocket round
// each (socket engine, buffers, two notifiers, their signals) cost more
// than the exchange itself. accept4() gives the peer's address and makes
// the descriptor non-blocking in the one call, where Qt's own accept needs
// a getpeername() and an fcntl() after it for each connection.
void Server::acceptWaiting(QSocketNotifier *notifier)
{
    const int listening = int(notifier->socket());
    for (;;) {
        sockaddr_storage address{};
        socklen_t size = sizeof address;
        const int fd = ::accept4(listening, reinterpret_cast<sockaddr *>(&address), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            m_acceptHeld = false;
            accept(fd, QHostAddress(reinterpret_cast<const sockaddr *>(&address)));
            // Taking it may have stopped the server.
            if (!notifier->isEnabled())
                return;
            continue;
        }
        if (connectionsOwnError(errno))
            continue;
        const int error = errno;
        if (error == EAGAIN || error == EWOULDBLOCK)
            return;
        notifier->setEnabled(false);
        // Out of descriptors or memory: the connections stay in the listen
        // queue and are taken a little later, when some may have closed,
        // instead of the event loop waking for them without end.
        const bool passing = error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM;
        // Said once while it lasts, not at every try.
        if (!m_acceptHeld)
            qWarning().noquote() << QStringLiteral("The %1 cannot take a connection%2: %3.")
                                        .arg(Title, passing ? QStringLiteral(" now") : QString(),
                                             QString::fromLocal8Bit(::strerror(error)));
        m_acceptHeld = true;
        if (passing)
            QTimer::singleShot(100, notifier, [this, notifier] {
                if (m_acceptors.contains(notifier))
                    notifier->setEnabled(true);
            });
        return;
    }
}

Server::Server(const QString &title, const QString &peersKey, QObject *parent)
    : QObject(parent), Title(title), PeersKey(peersKey), m_deadlines(new QTimer(this))
{
    g_servers << this;
    m_deadlines->setSingleShot(true);
    m_deadlines->setTimerType(Qt::PreciseTimer);
    connect(m_deadlines, &QTimer::timeout, this, [this] { closeOverdue(); });
}

Server::~Server() { g_servers.removeAll(this); }

bool Server::isListening() const
{
    for (const QTcpServer *s : m_listeners)
        if (s->isListening())
            return true;
    return false;
}

QList<QHostAddress> Server::addresses() const
{
    QList<QHostAddress> out;
    for (const QTcpServer *s : m_listeners)
        if (s->isListening())
            out << s->serverAddress();
    return out;
}

bool Server::admits(const QHostAddress &peer) const
{
    // A peer on this machine may always use it; an IPv4 peer may come in
    // through the IPv6 socket as ::ffff:a.b.c.d.
    bool v4 = false;
    const QHostAddress plain(peer.toIPv4Address(&v4));
    const QHostAddress address = v4 ? plain : peer;
    if (address.isLoopback())
        return true;
    for (const auto &range : m_peers)
        if (address.isInSubnet(range))
            return true;
    return false;
}

bool Server::namesThisMachine(const QByteArray &buffer) const { return namesThisMachine(hostHeaders(buffer)); }

bool Server::namesThisMachine(const QList<QByteArray> &hosts) const
{
    // A scanner's bare line has no Host; a browser always sends one.
    if (hosts.isEmpty())
        return true;
    return hosts.size() == 1 && hostNamesThisMachine(hosts.first(), Port, m_peers);
}

bool Server::Listen()
{
    if (isListening())
        return true;
    StopListening();
    raiseDescriptorLimit();
    QStringList bad;
    m_peers = parsePeers(init::prefsdictionary.Lookup(PeersKey, QString()).toString(), &bad);
    if (!bad.isEmpty())
        qWarning().noquote() << QStringLiteral("The %1 leaves out the peers \"%2\" of \"%3\": they are not addresses.")
                                    .arg(Title, bad.join(QStringLiteral("\", \"")), PeersKey);
    // Peers on this machine alone need no other interface.
    bool elsewhere = false;
    for (const auto &range : std::as_const(m_peers))
        if (!range.first.isLoopback())
            elsewhere = true;
    const QList<QHostAddress> where =
        !elsewhere ? QList<QHostAddress>{QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)}
                   : QList<QHostAddress>{QHostAddress(QHostAddress::Any)};
    for (const QHostAddress &address : where) {
        auto *s = new QTcpServer(this);
        // A burst of as many clients as the server takes waits in the
        // queue instead of being dropped and sent again a second later
        // (the system caps it at its own somaxconn).
        s->setListenBacklogSize(MaximumSocketsConnected);
        if (s->listen(address, quint16(Port))) {
            // Qt's own notifier, which would accept, is off; the server's
            // takes the connections (acceptWaiting).
            s->pauseAccepting();
            auto *n = new QSocketNotifier(s->socketDescriptor(), QSocketNotifier::Read, s);
            connect(n, &QSocketNotifier::activated, this, [this, n] { acceptWaiting(n); });
            m_listeners << s;
            m_acceptors << n;
            continue;
        }
        const QAbstractSocket::SocketError e = s->serverError();
        delete s;
        // A machine without IPv6 still has the IPv4 loopback.
        if (address == QHostAddress(QHostAddress::LocalHostIPv6) &&
            (e == QAbstractSocket::UnsupportedSocketOperationError || e == QAbstractSocket::SocketAddressNotAvailableError))
            continue;
        StopListening();
        Error(int(e));
        return false;
    }
    m_told = false;
    return true;
}

QString Server::errorMessage(int code) const
{
    QString cause;
    switch (QAbstractSocket::SocketError(code)) {
    case QAbstractSocket::AddressInUseError:
        cause = QStringLiteral("another program is using that port");
        break;
    case QAbstractSocket::SocketAccessError:
        cause = QStringLiteral("the system does not let this program use that port");
        break;
    case QAbstractSocket::SocketResourceError:
        cause = QStringLiteral("the system has no resources left for it");
        break;
    default:
        cause = QStringLiteral("network error %1").arg(code);
        break;
    }
    const QString what = isListening() ? QStringLiteral("The %1 on port %2 stopped: %3.")
                                       : QStringLiteral("The %1 could not start on port %2: %3.");
    return what.arg(Title).arg(Port).arg(cause) +
           QStringLiteral(" Everything else in the program works; only what reaches it through this server "
                          "waits until the server runs again.");
}

void Server::Error(int code)
{
    const QString message = errorMessage(code);
    qWarning().noquote() << message;
    if (!m_told) {
        m_told = true;
        ui::msgbox(message);
    }
    StopListening();
}

// One accepted connection: reads into its buffer, asks the server's take()
// after each arrival (and after a quiet spell when the server waits for
// one), writes the reply as the peer takes it and closes. The deadline
// closes it whatever it is doing (the server's one deadline timer, see
// Server::watchDeadline).
class Connection : public QObject {
    friend class Server;

public:
    explicit Connection(Server *server) : QObject(server), m_server(server)
    {
        m_read = new QSocketNotifier(QSocketNotifier::Read, this);
        connect(m_read, &QSocketNotifier::activated, this, [this] { readable(); });
        m_quiet.setSingleShot(true);
        connect(&m_quiet, &QTimer::timeout, this, [this] { run(true); });
        m_linger.setSingleShot(true);
        connect(&m_linger, &QTimer::timeout, this, [this] { closeNow(); });
    }
    ~Connection() override { shut(); }

    // Serves the connection on that descriptor, as new.
    void start(int fd, const QString &peer)
    {
        m_fd = fd;
        m_peer = peer;
        m_queued = false;
        m_ended = false;
        ++m_round;
        m_buffer.clear();
        m_reply.clear();
        m_sent = 0;
        m_interimSent = false;
        m_lingering = false;
        m_received = 0;
        m_lastArrival = nowMs();
        m_deadlineAt = m_lastArrival + m_server->RequestTime;
        m_done = m_busy = false;
        m_read->setEnabled(false);
        m_read->setSocket(fd);
        if (m_write)
            m_write->setSocket(fd);
        m_server->watchDeadline(m_deadlineAt);
        // On loopback a short request has mostly come with the connection:
        // read at once, and watch the socket only for what has not. Watched
        // first, each connection had the event loop add and remove its
        // socket and wake for it, a good part of a one-line answer.
        const QPointer<Connection> alive(this);
        const quint64 round = m_round;
        readable();
        if (alive && round == m_round && m_fd >= 0 && !m_done && !m_queued && !m_ended)
            m_read->setEnabled(true);
    }

    // Reads what has come; the request may already be whole.
    void readable()
    {
        char chunk[16384];
        if (m_lingering) {
            // After the answer: what the peer still sends is read and let
            // go until it ends its side.
            for (;;) {
                const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
                if (n > 0) {
                    m_lingered += n;
                    if (m_lingered > m_server->LingerLimit) {
                        closeNow();
                        return;
                    }
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                    return;
                closeNow();
                return;
            }
        }
        bool got = false, ended = false;
        for (;;) {
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n > 0) {
                if (!m_done) {
                    m_buffer.append(chunk, n);
                    g_buffered += n;
                    m_received += n;
                    m_lastArrival = nowMs();
                    got = true;
                    if (m_buffer.size() > m_server->BufferLimit && !m_server->AnswersTooLarge) {
                        closeNow();
                        return;
                    }
                    if (m_buffer.size() > m_server->BufferLimit) {
                        // A request whose start already tells it is too
                        // large to be read (a form's length past the
                        // bound) is answered so, as it would have been had
                        // the peer sent more slowly; the rest it sends is
                        // let go once the answer is sent (linger). Only one
                        // that cannot be answered closes.
                        const QPointer<Connection> alive(this);
                        const quint64 round = m_round;
                        run(false);
                        if (!alive || round != m_round || m_fd < 0)
                            return;
                        if (!m_done)
                            closeNow();
                        return;
                    }
                    // All buffers together are bounded too: the one
                    // holding most gives way (this one, maybe).
                    if (g_buffered > Server::kBuffersLimit) {
                        const QPointer<Connection> alive(this);
                        const quint64 round = m_round;
                        Server::shedBuffers(this);
                        if (!alive || round != m_round || m_fd < 0)
                            return;
                    }
                }
                // A short read took all there was; more (or the end) is
                // told by the next notification.
                if (size_t(n) < sizeof chunk)
                    break;
                continue;
            }
            if (n == 0) {
                ended = true;
                break;
            }
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                closeNow();
                return;
            }
            break;
        }
        if (got && !m_done) {
            const QPointer<Connection> alive(this);
            const quint64 round = m_round;
            run(false);
            if (!alive || round != m_round || m_fd < 0)
                return;
        }
        // A peer that has stopped sending gets the reply under way; one
        // whose request was not whole is closed.
        if (ended) {
            m_ended = true;
            if (m_read)
                m_read->setEnabled(false);
            // A server that takes a request once its peer has been quiet (a
            // scanner's bare line) takes it now: nothing more can come, and a
            // script that sends its line and ends its side (nc -N, a shell
            // pipe) is that quiet at once, not a request cut short.
            if ((m_server->QuietTime > 0 || m_server->AnswersCutShort) && !m_done && !m_buffer.isEmpty()) {
                if (m_queued) {
                    m_queuedQuiet = true;
                } else if (!m_busy) {
                    m_quiet.stop();
                    const QPointer<Connection> alive(this);
                    const quint64 round = m_round;
                    run(true);
                    if (!alive || round != m_round || m_fd < 0)
                        return;
                }
            }
            // One waiting for its turn is answered (or closed) then, and so
            // is one whose side had already ended when its request was
            // taken (nc -N); one that ends it while its request runs has
            // left.
            if (!m_done && !m_queued && !(m_busy && m_endedBefore))
                closeNow();
        }
    }

private:
public:
    // The next waiting request, if any, once the event loop is back.
    static void drainLater()
    {
        bool waiting = false;
        // A server with as many answers still to come as it may hold takes
        // none of its waiting requests before one comes (finish() drains
        // then).
        for (const Server *s : std::as_const(g_servers))
            waiting = waiting || (!s->m_waiting.isEmpty() && !s->laterFull());
        if (g_drainPosted || !waiting || !QCoreApplication::instance())
            return;
        g_drainPosted = true;
        yielding::atRest(QCoreApplication::instance(), [] {
            g_drainPosted = false;
            if (!g_handling) {
                Connection *next = nullptr;
                // A prompt server's requests cost next to nothing: they
                // never wait behind a statement of another server.
                for (Server *s : std::as_const(g_servers))
                    if (s->Prompt && (next = s->nextWaiting()))
                        break;
                for (int i = 0; !next && i < g_servers.size(); ++i) {
                    const int at = (g_turn + i) % int(g_servers.size());
                    if ((next = g_servers.at(at)->nextWaiting()))
                        g_turn = (at + 1) % int(g_servers.size());
                }
                if (next) {
                    next->m_queued = false;
                    if (!next->m_ended)
                        next->m_read->setEnabled(true);
                    next->run(next->m_queuedQuiet);
                }
            }
            drainLater();
        });
    }

private:
    void run(bool quiet)
    {
        if (m_done || m_busy || m_fd < 0)
            return;
        // Another request is being handled and has yielded to the event
        // loop (or this server holds all the answers to come it may): this
        // one waits its turn rather than running inside it.
        if (g_handling || m_server->laterFull()) {
            m_queuedQuiet = m_queuedQuiet || quiet;
            if (!m_queued) {
                m_queued = true;
                m_queuedQuiet = quiet;
                m_server->m_waiting << qMakePair(QPointer<QObject>(this), m_round);
                // It reads nothing more until its turn: a waiting
                // connection's buffer does not grow meanwhile.
                m_read->setEnabled(false);
            }
            return;
        }
        m_busy = true;
        g_handling = true;
        // A peer whose side had ended before its request is taken (nc -N,
        // or a line that waited its turn) is still answered; one that ends
        // it while its statement runs has left.
        bool gone = false;
        g_currentEndedBefore = m_endedBefore = m_ended || peerEnded(m_fd, &gone);
        g_currentLeft = gone;
        g_currentFd = m_fd;
        g_currentPeer = m_peer;
        g_currentTicket = m_ticket = ++g_tickets;
        m_server->m_lastPeer = m_peer;
        const QPointer<Connection> alive(this);
        const quint64 round = m_round;
        Outcome o;
        try {
            o = m_server->take(m_buffer, quiet);
        } catch (...) {
            qWarning().noquote() << QStringLiteral("The %1 could not handle a request.").arg(m_server->Title);
            o = Outcome::close();
        }
        const bool left = g_currentLeft;
        g_handling = false;
        g_currentFd = -1;
        g_currentLeft = false;
        g_currentPeer.clear();
        g_currentTicket = 0;
        if (o.kind == Outcome::Later) {
            // Its answer comes through finish(); this server's other
            // requests wait while its answers to come are as many as it may
            // hold, the other servers' do not.
            m_server->m_later.insert(m_ticket);
            if (!alive || round != m_round || m_fd < 0) {
                m_server->m_later.remove(m_ticket);
                m_server->abandoned(m_ticket, false);
            }
            drainLater();
            return;
        }
        drainLater();
        // take() may run the event loop: the deadline may have closed the
        // connection meanwhile, and this object may serve another since.
        if (!alive || round != m_round)
            return;
        m_busy = false;
        if (m_fd < 0)
            return;
        // Nobody is there to read the answer.
        if (left) {
            closeNow();
            return;
        }
        conclude(o);
    }

    // What take() (or finish()) answered.
    void conclude(Outcome o)
    {
        switch (o.kind) {
        case Outcome::NeedMore:
            // Nothing more can come from a peer that has ended its side.
            if (m_ended) {
                closeNow();
                return;
            }
            // A few bytes into an empty socket go at once; should they not,
            // the peer sends the rest after a wait of its own all the same.
            if (!o.reply.isEmpty() && !m_interimSent) {
                m_interimSent = true;
                ssize_t n;
                do
                    n = ::send(m_fd, o.reply.constData(), size_t(o.reply.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
                while (n < 0 && errno == EINTR);
            }
            if (m_server->QuietTime > 0)
                m_quiet.start(m_server->QuietTime);
            return;
        case Outcome::Close:
        case Outcome::Later:
            closeNow();
            return;
        case Outcome::Reply:
            break;
        }
        m_done = true;
        m_quiet.stop();
        m_read->setEnabled(false);
        // The replies on their way to slow readers are bounded together. A
        // small reply goes all the same: it costs little more than the busy
        // answer that would take its place, and it may be the answer to work
        // already done (a form booked, a statement run), which "busy" would
        // tell the peer was not done, so that it does it again.
        constexpr qsizetype kSmallReply = 4096;
        if (o.reply.size() > kSmallReply && m_server->m_replyBytes + o.reply.size() > m_server->ReplyBytesLimit) {
            qWarning().noquote() << QStringLiteral("The %1 is sending too much at once; a reply of %2 bytes was "
                                                   "refused as busy.")
                                        .arg(m_server->Title)
                                        .arg(o.reply.size());
            o.reply = m_server->busyReply();
            if (o.reply.isEmpty()) {
                closeNow();
                return;
            }
        }
        m_reply = o.reply;
        m_server->m_replyBytes += m_reply.size();
        writable();
    }

    // Writes what the peer takes; closes once all is sent.
    void writable()
    {
        while (m_sent < m_reply.size()) {
            const ssize_t n = ::send(m_fd, m_reply.constData() + m_sent, size_t(m_reply.size() - m_sent), MSG_NOSIGNAL);
            if (n > 0) {
                m_sent += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!m_write) {
                    m_write = new QSocketNotifier(QSocketNotifier::Write, this);
                    m_write->setSocket(m_fd);
                    connect(m_write, &QSocketNotifier::activated, this, [this] { writable(); });
                }
                m_write->setEnabled(true);
                return;
            }
            break;
        }
        if (m_sent < m_reply.size()) {
            closeNow();
            return;
        }
        linger();
    }

    // The whole answer is with the system. A connection closed with bytes
    // of its peer's still unread (a body sent after a request that was
    // answered without it, a line sent on after the answer) is reset, and
    // the end of the answer not yet on its way is dropped: the sending side
    // is ended instead, so the answer goes out whole behind it, and what the
    // peer sends meanwhile is read and let go until it ends its side too,
    // for a moment at most.
    void linger()
    {
        if (m_write)
            m_write->setEnabled(false);
        if (::shutdown(m_fd, SHUT_WR) != 0) {
            closeNow();
            return;
        }
        m_lingering = true;
        m_lingered = 0;
        m_read->setEnabled(true);
        m_linger.start(kLingerMs);
    }

    // The notifiers stop before the descriptor goes.
    void shut()
    {
        for (QSocketNotifier *n : {m_read, m_write})
            if (n)
                n->setEnabled(false);
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    // Closed, and back to the server for its next connection: nothing is
    // deleted, so this may be called from any of its own handlers.
    void closeNow()
    {
        // A request whose answer was to come later has nobody to go to.
        if (m_busy && m_ticket && m_server->m_later.contains(m_ticket)) {
            m_server->m_later.remove(m_ticket);
            m_busy = false;
            m_server->abandoned(m_ticket, m_ended);
            drainLater();
        }
        m_quiet.stop();
        m_linger.stop();
        m_lingering = false;
        const bool open = m_fd >= 0;
        shut();
        // An object kept for the next connection keeps no bytes of this one.
        m_server->m_replyBytes -= m_reply.size();
        g_buffered -= m_buffer.size();
        m_reply = QByteArray();
        m_buffer = QByteArray();
        m_queued = false;
        if (open)
            m_server->release(this);
    }

    Server *m_server;
    int m_fd = -1;
    quint64 m_round = 0;  // which connection this object serves now
    QSocketNotifier *m_read = nullptr;
    QSocketNotifier *m_write = nullptr;
    qint64 m_deadlineAt = 0;  // when it is closed whatever it is doing (nowMs)
    QTimer m_quiet;
    QByteArray m_buffer;
    QByteArray m_reply;
    qsizetype m_sent = 0;
    bool m_interimSent = false;  // the interim answer has gone
    bool m_lingering = false;    // answered, reading what the peer still sends
    qint64 m_lingered = 0;       // bytes read and let go meanwhile
    QTimer m_linger;
    static constexpr int kLingerMs = 2000;
    bool m_done = false;
    bool m_busy = false;
    bool m_queued = false;       // waiting for its turn (g_waiting)
    bool m_ended = false;        // the peer has ended its side
    bool m_queuedQuiet = false;  // and asked quiet meanwhile
    quint64 m_ticket = 0;        // the request's ticket, for an answer given later
    bool m_endedBefore = false;  // the peer's side had ended when it was taken
    qint64 m_received = 0;       // bytes the peer has sent
    qint64 m_lastArrival = 0;    // when it last sent (nowMs)
public:
    QString m_peer;              // its peer address (the per-peer count)
};

// Defined after Connection, whose open ones it closes.
void Server::StopListening()
{
    // The notifiers are off before their sockets close.
    for (QSocketNotifier *n : std::as_const(m_acceptors))
        n->setEnabled(false);
    m_acceptors.clear();
    for (QTcpServer *s : std::as_const(m_listeners)) {
        s->close();
        s->deleteLater();
    }
    m_listeners.clear();
    // A server switched off takes no more requests, also from a peer whose
    // connection was open before: left open, it could finish its line or
    // form afterwards and have it run on a share the user has turned off.
    // A request already taken (being answered, or its answer on the way)
    // still ends as it would have; one still arriving or waiting its turn
    // is closed unanswered.
    const QList<Connection *> open = m_open;
    for (Connection *c : open)
        if (c->m_fd >= 0 && !c->m_busy && !c->m_done)
            c->closeNow();
}

void Server::accept(int fd, const QHostAddress &peer)
{
    const QString key = addressKey(peer);
    // Listening on this machine's loopback addresses only, every peer is
    // this machine.
    if (!m_peers.isEmpty() && !admits(peer)) {
        // Closed unread: nothing the peer sent is looked at.
        ::close(fd);
        return;
    }
    // Full: a connection that holds its place by sending little, slowly,
    // gives way to the new one, as servers built for many clients do; the
    // new one is closed only when every open one is being answered.
    const bool ownFull = m_perPeer.value(key) >= MaximumSocketsPerPeer;
    if ((ownFull || m_connections >= MaximumSocketsConnected) && !makeRoom(key, ownFull)) {
        ::close(fd);
        return;
    }
    serve(fd, key);
}

bool Server::makeRoom(const QString &peer, bool ownShareFull)
{
    Connection *quietest = nullptr;
    for (Connection *c : std::as_const(m_open)) {
        if (c->m_fd < 0 || c->m_busy || c->m_queued || c->m_done || (ownShareFull && c->m_peer != peer))
            continue;
        if (!quietest || c->m_received < quietest->m_received ||
            (c->m_received == quietest->m_received && c->m_lastArrival < quietest->m_lastArrival))
            quietest = c;
    }
    if (!quietest)
        return false;
    quietest->closeNow();
    return true;
}

bool Server::shedBuffers(Connection *reading)
{
    while (g_buffered > kBuffersLimit) {
        Connection *biggest = nullptr;
        for (Server *s : std::as_const(g_servers))
            for (Connection *c : std::as_const(s->m_open))
                if (c->m_fd >= 0 && !c->m_busy && (!biggest || c->m_buffer.size() > biggest->m_buffer.size()))
                    biggest = c;
        if (!biggest)
            biggest = reading;
        const bool self = biggest == reading;
        biggest->closeNow();
        if (self)
            return true;
    }
    return false;
}

void Server::watchDeadline(qint64 at)
{
    // Armed for the earliest deadline of the open connections: a
    // connection opened later has a later one (unless RequestTime was
    // shortened meanwhile), so while lines keep coming the timer is left
    // as it is. Armed and killed with each connection, a timer cost each
    // short line some 900 instructions and two reads of the clock.
    if (m_deadlines->isActive() && m_deadlineAt <= at)
        return;
    m_deadlineAt = at;
    m_deadlines->start(int(qMax<qint64>(0, at - nowMs())));
}

void Server::closeOverdue()
{
    const qint64 now = nowMs();
    qint64 next = -1;
    // Closing one gives it back to the server, which changes the list.
    const QList<Connection *> open = m_open;
    for (Connection *c : open) {
        if (c->m_fd < 0)
            continue;
        if (c->m_deadlineAt <= now) {
            c->closeNow();
            continue;
        }
        next = next < 0 ? c->m_deadlineAt : qMin(next, c->m_deadlineAt);
    }
    // The connection it was armed for may have closed long ago: the next
    // deadline is the earliest of those still open, if any are.
    if (next >= 0)
        watchDeadline(next);
}

bool Server::handleAgain(FunctionRef<void()> work)
{
    if (g_handling)
        return false;
    g_handling = true;
    const auto done = qScopeGuard([] { g_handling = false; });
    work();
    return true;
}

void Server::finish(quint64 ticket, const Outcome &outcome)
{
    // The work has ended, also for a request whose connection closed before
    // it did: the requests that waited for that work go on now.
    const bool known = ticket && m_later.remove(ticket);
    Connection::drainLater();
    if (!known)
        return;
    for (Connection *c : std::as_const(m_open)) {
        if (c->m_ticket != ticket || c->m_fd < 0 || !c->m_busy)
            continue;
        c->m_busy = false;
        if (outcome.kind == Outcome::Later || outcome.kind == Outcome::NeedMore) {
            c->closeNow();
            return;
        }
        c->conclude(outcome);
        return;
    }
}

Connection *Server::nextWaiting()
{
    if (laterFull())
        return nullptr;
    // Another peer's line before the next of the peer served last, so that
    // one peer's run of heavy lines lets the others' cheap ones through.
    qsizetype pick = -1;
    for (qsizetype i = 0; i < m_waiting.size();) {
        auto *c = static_cast<Connection *>(m_waiting.at(i).first.data());
        if (!c || c->m_round != m_waiting.at(i).second || !c->m_queued || c->m_fd < 0) {
            m_waiting.removeAt(i);
            continue;
        }
        if (pick < 0)
            pick = i;
        if (c->m_peer != m_lastPeer) {
            pick = i;
            break;
        }
        ++i;
    }
    if (pick < 0)
        return nullptr;
    auto *c = static_cast<Connection *>(m_waiting.takeAt(pick).first.data());
    return c;
}

void Server::serve(int fd, const QString &peer)
{
    // The descriptor came non-blocking from accept4(). No TCP_NODELAY: a
    // reply is handed to the socket whole and the close follows at once,
    // which sends what Nagle would hold back.
    ++m_connections;
    m_peakConnections = qMax(m_peakConnections, m_connections);
    ++m_perPeer[peer];
    // A closed connection's object serves the next one.
    Connection *c = m_idle.isEmpty() ? new Connection(this) : m_idle.takeLast();
    m_open << c;
    c->start(fd, peer);
}

void Server::release(Connection *c)
{
    --m_connections;
    m_open.removeOne(c);
    // Removed by its key: erase() by iterator walks on to the next entry
    // it returns, through every empty slot of the table, for each line.
    if (auto it = m_perPeer.find(c->m_peer); it != m_perPeer.end() && --it.value() <= 0)
        m_perPeer.remove(c->m_peer);
    // After a crowd the memory its buffers took goes back to the system,
    // not only to the allocator.
    if (m_connections == 0 && m_peakConnections > 64) {
        m_peakConnections = 0;
        ::malloc_trim(0);
    }
    // Enough are kept for a burst; the rest go.
    if (m_idle.size() < 64)
        m_idle << c;
    else
        c->deleteLater();
}

} // namespace net
