#include "net/server.h"

#include "net/requestchecks.h"

#include "state/dictionary.h"
#include "state/runstate.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTimer>

#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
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

// One request of any server in take() at a time; the connections whose
// requests came meanwhile, in their order, and whether one of them is
// already on its way.
bool g_handling = false;
QList<QPair<QPointer<QObject>, quint64>> g_waiting;  // Connection objects
bool g_drainPosted = false;

// The v4 form of a v4-mapped peer, so that one machine counts once.
QString addressKey(const QHostAddress &peer)
{
    bool v4 = false;
    const quint32 plain = peer.toIPv4Address(&v4);
    return v4 ? QHostAddress(plain).toString() : peer.toString();
}

} // namespace

bool Server::handling() { return g_handling; }

namespace {

// Accepted connections come to the server as bare descriptors: a request
// and its reply are a few hundred bytes, and a QTcpSocket round each
// (socket engine, buffers, two notifiers, their signals) cost more than the
// exchange itself.
class Listener : public QTcpServer {
public:
    Listener(QObject *parent, std::function<void(qintptr)> take) : QTcpServer(parent), m_take(std::move(take)) {}

protected:
    void incomingConnection(qintptr descriptor) override { m_take(descriptor); }

private:
    std::function<void(qintptr)> m_take;
};

QHostAddress peerOf(int fd)
{
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        return {};
    return QHostAddress(reinterpret_cast<const sockaddr *>(&address));
}

} // namespace

Server::Server(const QString &title, const QString &peersKey, QObject *parent)
    : QObject(parent), Title(title), PeersKey(peersKey)
{
}

Server::~Server() = default;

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
        auto *s = new Listener(this, [this](qintptr descriptor) { accept(descriptor); });
        // A burst of as many clients as the server takes waits in the
        // queue instead of being dropped and sent again a second later
        // (the system caps it at its own somaxconn).
        s->setListenBacklogSize(MaximumSocketsConnected);
        if (s->listen(address, quint16(Port))) {
            m_listeners << s;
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

void Server::StopListening()
{
    for (QTcpServer *s : std::as_const(m_listeners)) {
        s->close();
        s->deleteLater();
    }
    m_listeners.clear();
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
// closes it whatever it is doing.
class Connection : public QObject {
public:
    explicit Connection(Server *server) : QObject(server), m_server(server)
    {
        m_read = new QSocketNotifier(QSocketNotifier::Read, this);
        connect(m_read, &QSocketNotifier::activated, this, [this] { readable(); });
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { closeNow(); });
        m_quiet.setSingleShot(true);
        connect(&m_quiet, &QTimer::timeout, this, [this] { run(true); });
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
        m_done = m_busy = false;
        m_read->setSocket(fd);
        m_read->setEnabled(true);
        if (m_write)
            m_write->setSocket(fd);
        m_deadline.start(m_server->RequestTime);
    }

    // Reads what has come; the request may already be whole.
    void readable()
    {
        bool got = false, ended = false;
        char chunk[16384];
        for (;;) {
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n > 0) {
                if (!m_done) {
                    m_buffer.append(chunk, n);
                    got = true;
                    if (m_buffer.size() > m_server->BufferLimit) {
                        closeNow();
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
            // One waiting for its turn is answered (or closed) then.
            if (!m_done && !m_queued)
                closeNow();
        }
    }

private:
public:
    // The next waiting request, if any, once the event loop is back.
    static void drainLater()
    {
        if (g_drainPosted || g_waiting.isEmpty() || !QCoreApplication::instance())
            return;
        g_drainPosted = true;
        QTimer::singleShot(0, QCoreApplication::instance(), [] {
            g_drainPosted = false;
            while (!g_handling && !g_waiting.isEmpty()) {
                const auto next = g_waiting.takeFirst();
                auto *c = static_cast<Connection *>(next.first.data());
                if (!c || c->m_round != next.second || !c->m_queued)
                    continue;
                c->m_queued = false;
                c->run(c->m_queuedQuiet);
                break;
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
        // loop: this one waits its turn rather than running inside it.
        if (g_handling) {
            m_queuedQuiet = m_queuedQuiet || quiet;
            if (!m_queued) {
                m_queued = true;
                m_queuedQuiet = quiet;
                g_waiting << qMakePair(QPointer<QObject>(this), m_round);
            }
            return;
        }
        m_busy = true;
        g_handling = true;
        const QPointer<Connection> alive(this);
        const quint64 round = m_round;
        Outcome o;
        try {
            o = m_server->take(m_buffer, quiet);
        } catch (...) {
            qWarning().noquote() << QStringLiteral("The %1 could not handle a request.").arg(m_server->Title);
            o = Outcome::close();
        }
        g_handling = false;
        drainLater();
        // take() may run the event loop: the deadline may have closed the
        // connection meanwhile, and this object may serve another since.
        if (!alive || round != m_round)
            return;
        m_busy = false;
        if (m_fd < 0)
            return;
        switch (o.kind) {
        case Outcome::NeedMore:
            // Nothing more can come from a peer that has ended its side.
            if (m_ended) {
                closeNow();
                return;
            }
            if (m_server->QuietTime > 0)
                m_quiet.start(m_server->QuietTime);
            return;
        case Outcome::Close:
            closeNow();
            return;
        case Outcome::Reply:
            break;
        }
        m_done = true;
        m_quiet.stop();
        m_read->setEnabled(false);
        // The replies on their way to slow readers are bounded together.
        if (m_server->m_replyBytes + o.reply.size() > m_server->ReplyBytesLimit) {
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
        closeNow();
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
        m_deadline.stop();
        m_quiet.stop();
        const bool open = m_fd >= 0;
        shut();
        // An object kept for the next connection keeps no bytes of this one.
        m_server->m_replyBytes -= m_reply.size();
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
    QTimer m_deadline;
    QTimer m_quiet;
    QByteArray m_buffer;
    QByteArray m_reply;
    qsizetype m_sent = 0;
    bool m_done = false;
    bool m_busy = false;
    bool m_queued = false;       // waiting for its turn (g_waiting)
    bool m_ended = false;        // the peer has ended its side
    bool m_queuedQuiet = false;  // and asked quiet meanwhile
public:
    QString m_peer;              // its peer address (the per-peer count)
};

void Server::accept(qintptr descriptor)
{
    const int fd = int(descriptor);
    const QHostAddress peer = peerOf(fd);
    const QString key = addressKey(peer);
    // Listening on this machine's loopback addresses only, every peer is
    // this machine.
    if (m_connections >= MaximumSocketsConnected || m_perPeer.value(key) >= MaximumSocketsPerPeer ||
        (!m_peers.isEmpty() && !admits(peer))) {
        // Closed unread: nothing the peer sent is looked at.
        ::close(fd);
        return;
    }
    serve(fd, key);
}

void Server::serve(int fd, const QString &peer)
{
    // An accepted socket has no status flags of its own to keep. No
    // TCP_NODELAY: a reply is handed to the socket whole and the close
    // follows at once, which sends what Nagle would hold back.
    if (::fcntl(fd, F_SETFL, O_NONBLOCK) != 0) {
        ::close(fd);
        return;
    }
    ++m_connections;
    ++m_perPeer[peer];
    // A closed connection's object serves the next one.
    Connection *c = m_idle.isEmpty() ? new Connection(this) : m_idle.takeLast();
    c->start(fd, peer);
}

void Server::release(Connection *c)
{
    --m_connections;
    if (auto it = m_perPeer.find(c->m_peer); it != m_perPeer.end() && --it.value() <= 0)
        m_perPeer.erase(it);
    // Enough are kept for a burst; the rest go.
    if (m_idle.size() < 64)
        m_idle << c;
    else
        c->deleteLater();
}

} // namespace net
