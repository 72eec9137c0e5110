#include "net/server.h"

#include "state/dictionary.h"
#include "state/runstate.h"
#include "ui/uiservice.h"

#include <QDebug>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/resource.h>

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
    const QList<QHostAddress> where =
        m_peers.isEmpty() ? QList<QHostAddress>{QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)}
                          : QList<QHostAddress>{QHostAddress(QHostAddress::Any)};
    for (const QHostAddress &address : where) {
        auto *s = new QTcpServer(this);
        s->setMaxPendingConnections(64);
        connect(s, &QTcpServer::newConnection, this, [this, s] { accept(s); });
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

void Server::accept(QTcpServer *from)
{
    while (QTcpSocket *socket = from->nextPendingConnection()) {
        if (m_connections >= MaximumSocketsConnected || !admits(socket->peerAddress())) {
            // Closed unread: nothing the peer sent is looked at.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

void Server::serve(QTcpSocket *socket)
{
    ++m_connections;
    socket->setParent(this);
    // A reply is one short write followed by the close: nothing to gain by
    // holding it back for coalescing.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    connect(socket, &QObject::destroyed, this, [this] { --m_connections; });

    struct State {
        QByteArray buffer;
        bool done = false;
        bool busy = false;
    };
    auto state = std::make_shared<State>();
    auto *deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    // Only a server that waits for quiet needs the second timer.
    QTimer *quiet = QuietTime > 0 ? new QTimer(socket) : nullptr;
    if (quiet)
        quiet->setSingleShot(true);

    auto finish = [socket, state, quiet](const Outcome &o) {
        if (o.kind == Outcome::NeedMore)
            return;
        state->done = true;
        if (quiet)
            quiet->stop();
        if (o.kind == Outcome::Close) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        // Written now rather than on a later turn of the event loop, so
        // the close that follows goes out at once too.
        socket->write(o.reply);
        socket->flush();
        socket->disconnectFromHost();
    };
    auto run = [this, socket, state, quiet, finish](bool quietNow) {
        if (state->done || state->busy)
            return;
        state->busy = true;
        const QPointer<QTcpSocket> alive(socket);
        Outcome o;
        try {
            o = take(state->buffer, quietNow);
        } catch (...) {
            qWarning().noquote() << QStringLiteral("The %1 could not handle a request.").arg(Title);
            o = Outcome::close();
        }
        if (!alive)
            return;
        state->busy = false;
        if (socket->state() != QAbstractSocket::ConnectedState) {
            state->done = true;
            return;
        }
        if (o.kind == Outcome::NeedMore && quiet)
            quiet->start(QuietTime);
        finish(o);
    };
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, state, run] {
        const QByteArray bytes = socket->readAll();
        if (state->done)
            return;
        state->buffer += bytes;
        if (state->buffer.size() > BufferLimit) {
            state->done = true;
            socket->abort();
            socket->deleteLater();
            return;
        }
        run(false);
    });
    if (quiet)
        connect(quiet, &QTimer::timeout, this, [run] { run(true); });
    connect(deadline, &QTimer::timeout, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::errorOccurred, socket, [socket](QAbstractSocket::SocketError) {
        if (socket->state() == QAbstractSocket::UnconnectedState)
            socket->deleteLater();
    });
    deadline->start(RequestTime);
}

} // namespace net
