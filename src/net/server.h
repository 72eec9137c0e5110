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
#include "state/functionref.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QSet>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

class QSocketNotifier;
class QTcpServer;
class QTimer;

namespace net {

class Connection;

struct Outcome {
    // Later: the answer comes through Server::finish() (a statement run on
    // one of the servers' worker threads); while as many answers as the
    // server may hold (laterSlots) are to come, its other requests wait,
    // other servers' requests do not.
    enum Kind { NeedMore, Reply, Close, Later };
    Kind kind = NeedMore;
    // With NeedMore: a short interim answer the peer waits for before it
    // sends the rest (HTTP's "100 Continue"), sent once per connection.
    QByteArray reply;
    static Outcome more() { return {}; }
    static Outcome moreAfter(const QByteArray &interim) { return {NeedMore, interim}; }
    static Outcome answer(const QByteArray &bytes) { return {Reply, bytes}; }
    static Outcome close() { return {Close, {}}; }
    static Outcome later() { return {Later, {}}; }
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
    // would go past it is answered with busyReply() instead, unless it is a
    // small one (a few KB), which goes as it is.
    qint64 ReplyBytesLimit = 64 * 1024 * 1024;
    // A connection's whole time, from accept to its reply (ms).
    int RequestTime = 10000;
    // Quiet after which take() is asked with quiet set (ms, 0: never).
    int QuietTime = 0;
    // take() is asked with quiet set, once, when a peer ends its sending
    // side before its request is whole: nothing more can come, and the peer
    // still reads, so it can be told what became of its request.
    bool AnswersCutShort = false;
    // The most a connection buffers before it is closed.
    int BufferLimit = 256 * 1024;
    // take() is asked once more when a connection's buffer passes
    // BufferLimit, and what it answers is sent (the rest the peer sends let
    // go) rather than the connection closed: the server tells a request too
    // large to be read from its start (HTTP's 413 and 431).
    bool AnswersTooLarge = false;
    // The most read and let go after the answer is sent (see linger).
    qint64 LingerLimit = 256 * 1024;
    // The most all connections of all servers buffer together: past it the
    // connection holding the most (and not being answered) is closed.
    static constexpr qint64 kBuffersLimit = 32 * 1024 * 1024;
    // A server whose requests are answered at once, without a database
    // (the scanner's one line): its waiting requests go before the others'.
    bool Prompt = false;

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
    // The peer address of the request being handled (its budget's key);
    // empty when none is.
    static QString currentPeer();
    // True when the peer of the request being handled has ended its side
    // or gone since its request was taken (a peer whose line waited its
    // turn with its side already ended is still answered): a statement
    // run for it is stopped, and the connection is closed unanswered.
    // Cheap (one poll of the socket); asked by the statement's time check.
    static bool peerLeft();
    // What the connections of all servers hold in their buffers now.
    static qint64 bufferedBytes();
    // The request being handled, for an answer given later; and a check
    // of whether its peer has left, which any thread may call while the
    // request is open (see peerLeft).
    static quint64 currentTicket();
    static bool peerLeftOn(int fd, bool endedBefore);
    static int currentDescriptor();
    static bool currentEndedBefore();
    // Gives the answer of a request that take() left for later. Nothing
    // happens when the connection has closed meanwhile.
    void finish(quint64 ticket, const Outcome &outcome);

protected:
    // Runs `work` for a request left for later, tried again from the event
    // loop, as a request being handled (handling() is true meanwhile), so
    // that it is served whole as its first try was. False, without running
    // it, while another request is being handled.
    bool handleAgain(FunctionRef<void()> work);
    // The bytes a connection sent so far; quiet when it has sent nothing
    // for QuietTime. Must not throw. Never called while another request of
    // any server is in its take(): requests that arrive meanwhile wait their
    // turn, in the order they came.
    virtual Outcome take(const QByteArray &buffer, bool quiet) = 0;
    // The short answer given instead of a reply that the replies still
    // being sent leave no room for.
    virtual QByteArray busyReply() const { return {}; }
    // A request left for later whose connection closed before its answer
    // (its time ran out, or its peer left): the work for it may stop.
    virtual void abandoned(quint64 ticket, bool peerLeft)
    {
        Q_UNUSED(ticket);
        Q_UNUSED(peerLeft);
    }
    // How many of its requests may wait for their answers at once (each on
    // a worker of its own); its next request waits while that many do.
    virtual int laterSlots() const { return 1; }

private:
    friend class Connection;
    void acceptWaiting(QSocketNotifier *notifier);
    void accept(int fd, const QHostAddress &peer);
    void serve(int fd, const QString &peer);
    void release(Connection *c);
    // Makes room for a connection from that address: the open one that has
    // sent least, and has been quiet longest, among that address's (when
    // its own share is full) or all of them gives way. False when none can
    // (every one is being answered).
    bool makeRoom(const QString &peer, bool ownShareFull);
    // Closes the connection buffering most that is not being answered, to
    // keep all buffers together within kBuffersLimit.
    static bool shedBuffers(Connection *reading);
    // The next waiting request of this server, if any (another peer's
    // before the last served peer's).
    Connection *nextWaiting();
    // One timer closes every connection at its deadline (nowMs): armed for
    // the earliest, it closes those past theirs and waits for the next.
    void watchDeadline(qint64 at);
    void closeOverdue();

    QList<QTcpServer *> m_listeners;
    QList<QSocketNotifier *> m_acceptors;  // the listeners' sockets, taken from here
    bool m_acceptHeld = false;             // accept() has failed since the last connection it took
    QList<QPair<QHostAddress, int>> m_peers;
    int m_connections = 0;
    QHash<QString, int> m_perPeer;  // open connections by peer address
    qint64 m_replyBytes = 0;        // the replies being sent, together
    QList<Connection *> m_idle;  // closed connections' objects, for the next ones
    QList<Connection *> m_open;  // the connections open now
    QList<QPair<QPointer<QObject>, quint64>> m_waiting;  // requests waiting their turn, in order
    QString m_lastPeer;          // whose request was served last
    int m_peakConnections = 0;   // since the server was last without any
    QSet<quint64> m_later;       // the requests whose answers come later
    // True when no more of its requests may be left for later now.
    bool laterFull() const { return m_later.size() >= laterSlots(); }
    bool m_told = false;
    QTimer *m_deadlines = nullptr;
    qint64 m_deadlineAt = 0;  // what it is armed for
};

} // namespace net
