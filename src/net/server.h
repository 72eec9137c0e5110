#pragma once
// The base of the program's three TCP servers (scanner input, web share,
// IP share): where a server listens, which peers it takes, and what every
// connection may cost.
//
// A server listens on 127.0.0.1 and ::1 only, unless its peers preference
// (a list of addresses or CIDR ranges) names machines; then it listens on
// every interface and closes a connection from anywhere else as soon as it
// is accepted, before reading a byte. Each connection has a bounded buffer
// and a bounded time; the server's take() reads the bytes so far and either
// waits for more, replies (the connection is closed once the reply is
// sent) or closes the connection unanswered.
#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

class QTcpServer;

namespace net {

class Connection;

struct Outcome {
    enum Kind { NeedMore, Reply, Close };
    Kind kind = NeedMore;
    QByteArray reply;
    static Outcome more() { return {}; }
    static Outcome answer(const QByteArray &bytes) { return {Reply, bytes}; }
    static Outcome close() { return {Close, {}}; }
};

// The peers a preference text names: addresses or ranges ("10.0.0.7",
// "192.168.1.0/24", "fd00::/8") separated by commas, semicolons or white
// space. Entries that are not addresses are left out and listed in *bad.
QList<QPair<QHostAddress, int>> parsePeers(const QString &text, QStringList *bad = nullptr);

class Server : public QObject {
    Q_OBJECT
public:
    Server(const QString &title, const QString &peersKey, QObject *parent = nullptr);
    ~Server() override;

    int Port = 0;
    // What the user knows the server as, in its messages.
    QString Title;
    // The preference that lists the peers let in from other machines.
    QString PeersKey;
    // At most this many connections at a time; more are closed at once.
    int MaximumSocketsConnected = 1000;
    // At most this many of them from one peer address, so that one client
    // holding slow connections cannot lock every other client out.
    int MaximumSocketsPerPeer = 250;
    // The most the replies still being sent may hold together; a reply that
    // would go past it is answered with busyReply() instead.
    qint64 ReplyBytesLimit = 64 * 1024 * 1024;
    // A connection's whole time, from accept to its reply (ms).
    int RequestTime = 10000;
    // Quiet after which take() is asked with quiet set (ms, 0: never).
    int QuietTime = 0;
    // The most a connection buffers before it is closed.
    int BufferLimit = 256 * 1024;

    // Starts listening on Port where the peers preference says; a failure
    // is raised as the server's error (told once, with the port and cause).
    bool Listen();
    virtual void StopListening();
    bool isListening() const;
    int ActiveConnections() const { return m_connections; }
    // Where it listens now (tests, the log).
    QList<QHostAddress> addresses() const;

    // The error event (a QAbstractSocket::SocketError): the server stops
    // listening. The user is told once, naming the server, its port and the
    // cause; the same fault again before the server listens is only logged.
    void Error(int code);
    QString errorMessage(int code) const;

    // True when a peer at that address may use the server.
    bool admits(const QHostAddress &peer) const;
    // True unless the request's headers (as far as they came) hold more
    // than one Host, or one that does not name this machine on this
    // server's port (its loopback, names and addresses, or a listed peer):
    // a page whose own name a rebinding server points at this machine is
    // not answered.
    bool namesThisMachine(const QByteArray &buffer) const;
    bool namesThisMachine(const QList<QByteArray> &hosts) const;

    // True while a request of any server is being handled: a handler that
    // yields to the event loop lets the window run, never another handler.
    static bool handling();

protected:
    // The bytes a connection sent so far; quiet when it has sent nothing
    // for QuietTime. Must not throw. Never called while another request of
    // any server is in its take(): requests that arrive meanwhile wait their
    // turn, in the order they came.
    virtual Outcome take(const QByteArray &buffer, bool quiet) = 0;
    // The short answer given instead of a reply that the replies still
    // being sent leave no room for.
    virtual QByteArray busyReply() const { return {}; }

private:
    friend class Connection;
    void accept(qintptr descriptor);
    void serve(int fd, const QString &peer);
    void release(Connection *c);

    QList<QTcpServer *> m_listeners;
    QList<QPair<QHostAddress, int>> m_peers;
    int m_connections = 0;
    QHash<QString, int> m_perPeer;  // open connections by peer address
    qint64 m_replyBytes = 0;        // the replies being sent, together
    QList<Connection *> m_idle;  // closed connections' objects, for the next ones
    bool m_told = false;
};

} // namespace net
