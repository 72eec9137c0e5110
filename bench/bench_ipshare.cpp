// The IP share's answer to one query line over loopback (connect, send the
// line, read the rows to the end of the stream), against its floor: a bare
// line server in the same event loop that takes each accepted descriptor
// bare as ours does (Qt's accept; ours calls accept4 itself), reads the line, answers it with the same rows through SQLite's
// own interface on a connection it keeps open, its statements prepared once
// and kept by their text with the quoted texts bound, as the share keeps
// its own, and closes (keptLineServer). They answer the same lines with the
// same bytes (checked before anything is timed), and the client is a bare
// non-blocking socket, so that what is timed is the servers' work and not a
// client's. The floor does less than ours by design: no peer list, no parse
// of the fields, no statement check, no authorizer, no time limit, no
// bounds. On a local items file of 1,000 rows, 10,000 lines each;
// bench/bench_ipshare.sh runs the pair pinned and interleaved and prints
// the ratio docs/benchmarks.md keeps. Beside them, for where the time goes:
// the same server preparing each line through Qt's driver
// (bareLineServer), the same SELECT through the database layer (open,
// select, read the rows, close), the server's reply to the same lines
// without a connection, a connection whose line is answered without the
// database, and the bare server on Qt's own sockets (a QTcpSocket per
// connection).
#include "benchutil.h"

#include "db/databaseutils.h"
#include "net/ipshare.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>

#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString kBase = QStringLiteral("benchshare");

void prepare()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    bench::useLocalFolder(bench::tempDir().path());
    init::dbNames.itemsbase = kBase;
    QStringList rows;
    for (int i = 0; i < 1000; ++i)
        rows << QStringLiteral("('A%1', 'Tool %1', 'Shelf %2')").arg(i, 4, 10, QLatin1Char('0')).arg(i % 17);
    const auto h = bench::makeItemsFile(
        kBase, {QStringLiteral("CREATE TABLE items (itemfield0 TEXT PRIMARY KEY, itemfield1 TEXT, itemfield2 TEXT)"),
                QStringLiteral("INSERT INTO items VALUES ") + rows.join(QLatin1Char(','))});
    databaseutils::dbclose(h);
}

QString query(int i)
{
    return QStringLiteral("select itemfield0, itemfield1, itemfield2 from items where itemfield0 = 'A%1'")
        .arg(i % 1000, 4, 10, QLatin1Char('0'));
}

void databaseLayer(benchmark::State &state)
{
    prepare();
    int i = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        const auto db = databaseutils::dbopen(kBase);
        const auto rs = databaseutils::datasqlselect(db, query(i++));
        QString text;
        for (; rs && !rs->atEOF(); rs->MoveNext())
            for (int c = 1; c <= rs->FieldCount(); ++c)
                text += rs->IdxField(c)->StringValue() + QLatin1Char('|');
        if (rs)
            rs->Close();
        databaseutils::dbclose(db);
        bytes += text.size();
    }
    benchmark::DoNotOptimize(bytes);
}

// The server's reply to the same lines without the connection.
void shareReply(benchmark::State &state)
{
    prepare();
    int i = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray line = (kBase + QLatin1Char('|') + query(i++) + QStringLiteral("\r\n")).toUtf8();
        const QByteArray reply = net::sqlselect(net::parseShareLine(line));
        bytes += reply.size();
    }
    benchmark::DoNotOptimize(bytes);
}

// One line asked as a peer asks it: a connection, the line, the reply to
// the end of the stream. A bare socket, polled while the event loop serves
// the server, so that the client's own cost is as small as it can be.
QByteArray askLine(quint16 port, const QByteArray &line)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // On loopback the handshake ends in the kernel; the server accepts later.
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0 ||
        ::send(fd, line.constData(), size_t(line.size()), MSG_NOSIGNAL) != line.size())
        qFatal("cannot ask line of port %d", port);
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    QByteArray reply;
    char chunk[16384];
    for (;;) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            reply.append(chunk, n);
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    ::close(fd);
    return reply;
}

// The rows of a statement on an open connection, as both floors write them.
QByteArray bareRows(QSqlDatabase &db, const QByteArray &buffer)
{
    const QString line = QString::fromUtf8(buffer.chopped(2));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.exec(line.mid(line.indexOf(QLatin1Char('|')) + 1));
    QByteArray reply;
    const int columns = q.record().count();
    while (q.next()) {
        QString row;
        for (int c = 0; c < columns; ++c)
            row += q.value(c).toString() + QLatin1Char('|');
        row += QLatin1Char('\r');
        reply += row.toUtf8();
    }
    return reply;
}

QSqlDatabase bareConnection(const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(databaseutils::localdbpath(kBase));
    if (!db.open())
        qFatal("cannot open the items file");
    return db;
}

// The floor: takes the accepted descriptor, reads the line (at once when it
// has come with the connection, else when its socket says so), runs its
// statement on a connection kept open, writes each row as
// "value|value|…|" and CR, and closes. No checks, no limits, no peer list:
// the least any line server does for the same reply.
class BareLineServer : public QTcpServer {
public:
    BareLineServer() : m_db(bareConnection(QStringLiteral("bareline"))) {}

protected:
    void incomingConnection(qintptr descriptor) override
    {
        const int fd = int(descriptor);
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
        if (readable(fd))
            return;
        auto *n = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(n, &QSocketNotifier::activated, n, [this, n, fd] {
            if (readable(fd)) {
                n->setEnabled(false);
                n->deleteLater();
            }
        });
    }

private:
    // True once the connection is answered (or gone) and closed.
    bool readable(int fd)
    {
        QByteArray &buffer = m_buffer[fd];
        char chunk[16384];
        for (;;) {
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n > 0) {
                buffer.append(chunk, n);
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !buffer.endsWith("\r\n"))
                return false;
            break;
        }
        if (buffer.endsWith("\r\n")) {
            const QByteArray reply = bareRows(m_db, buffer);
            for (qsizetype sent = 0; sent < reply.size();) {
                const ssize_t n = ::send(fd, reply.constData() + sent, size_t(reply.size() - sent), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += n;
            }
        }
        m_buffer.remove(fd);
        ::close(fd);
        return true;
    }
    QSqlDatabase m_db;
    QHash<int, QByteArray> m_buffer;
};

// The fair floor: the same bare server answering through SQLite's own
// interface on a connection kept open, each query's quoted texts taken out
// and bound, its statement prepared once and kept by the text left (as the
// share keeps its statements); no checks, no limits, no peer list.
class KeptLineServer : public QTcpServer {
public:
    KeptLineServer()
    {
        if (sqlite3_open_v2(databaseutils::localdbpath(kBase).toUtf8().constData(), &m_db, SQLITE_OPEN_READONLY,
                            nullptr) != SQLITE_OK)
            qFatal("cannot open the items file");
    }
    ~KeptLineServer() override
    {
        for (sqlite3_stmt *st : std::as_const(m_kept))
            sqlite3_finalize(st);
        sqlite3_close(m_db);
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        const int fd = int(descriptor);
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
        if (readable(fd))
            return;
        auto *n = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(n, &QSocketNotifier::activated, n, [this, n, fd] {
            if (readable(fd)) {
                n->setEnabled(false);
                n->deleteLater();
            }
        });
    }

private:
    // The rows of the line's query: "value|value|…|" and CR each.
    QByteArray rows(const QByteArray &buffer)
    {
        const QByteArray sql = buffer.chopped(2).mid(buffer.indexOf('|') + 1);
        QByteArray key;
        QList<QByteArray> texts;
        key.reserve(sql.size());
        for (qsizetype i = 0; i < sql.size(); ++i) {
            if (sql[i] != '\'') {
                key += sql[i];
                continue;
            }
            QByteArray text;
            qsizetype j = i + 1;
            for (; j < sql.size(); ++j) {
                if (sql[j] == '\'') {
                    if (j + 1 < sql.size() && sql[j + 1] == '\'') {
                        text += '\'';
                        ++j;
                        continue;
                    }
                    break;
                }
                text += sql[j];
            }
            texts << text;
            key += '?';
            i = j;
        }
        sqlite3_stmt *&st = m_kept[key];
        if (!st && sqlite3_prepare_v3(m_db, key.constData(), int(key.size()), SQLITE_PREPARE_PERSISTENT, &st,
                                      nullptr) != SQLITE_OK)
            qFatal("the kept floor cannot prepare %s", key.constData());
        for (int t = 0; t < texts.size(); ++t)
            sqlite3_bind_text(st, t + 1, texts.at(t).constData(), int(texts.at(t).size()), SQLITE_STATIC);
        QByteArray reply;
        const int columns = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c) {
                reply.append(reinterpret_cast<const char *>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
                reply += '|';
            }
            reply += '\r';
        }
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        return reply;
    }

    // True once the connection is answered (or gone) and closed.
    bool readable(int fd)
    {
        QByteArray &buffer = m_buffer[fd];
        char chunk[16384];
        for (;;) {
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n > 0) {
                buffer.append(chunk, n);
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !buffer.endsWith("\r\n"))
                return false;
            break;
        }
        if (buffer.endsWith("\r\n")) {
            const QByteArray reply = rows(buffer);
            for (qsizetype sent = 0; sent < reply.size();) {
                const ssize_t n = ::send(fd, reply.constData() + sent, size_t(reply.size() - sent), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += n;
            }
        }
        m_buffer.remove(fd);
        ::close(fd);
        return true;
    }
    sqlite3 *m_db = nullptr;
    QHash<QByteArray, sqlite3_stmt *> m_kept;
    QHash<int, QByteArray> m_buffer;
};

// The same bare server on Qt's own sockets: a QTcpSocket per connection
// (its socket engine, buffers, notifiers and signals), the usual way.
class QtSocketLineServer : public QTcpServer {
public:
    QtSocketLineServer() : m_db(bareConnection(QStringLiteral("qtsocketline")))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    m_buffer[s] += s->readAll();
                    const QByteArray buffer = m_buffer[s];
                    if (!buffer.endsWith("\r\n"))
                        return;
                    m_buffer.remove(s);
                    const QByteArray reply = bareRows(m_db, buffer);
                    s->write(reply);
                    s->disconnectFromHost();
                });
            }
        });
    }

private:
    QSqlDatabase m_db;
    QHash<QTcpSocket *, QByteArray> m_buffer;
};

QByteArray lineOf(int i) { return (kBase + QLatin1Char('|') + query(i) + QStringLiteral("\r\n")).toUtf8(); }

template <class S> quint16 portOf(const char *name)
{
    static S *server = [name] {
        auto *s = new S;
        if (!s->listen(QHostAddress::LocalHost, 0))
            qFatal("%s cannot listen", name);
        return s;
    }();
    return server->serverPort();
}

quint16 sharePort()
{
    static net::IpShareServer *server = [] {
        auto *s = new net::IpShareServer;
        // A port of its own, so that a running program's share is not asked.
        s->Port = 32081;
        if (!s->Listen())
            qFatal("the IP share cannot listen on %d", s->Port);
        return s;
    }();
    return quint16(server->Port);
}

// The peers are only a floor if they answer the same lines with the same
// bytes: checked on a sample of lines before anything is timed.
void sameReplies()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    prepare();
    for (int i : {0, 1, 499, 999, 1000}) {
        const QByteArray ours = askLine(sharePort(), lineOf(i));
        const QByteArray bare = askLine(portOf<BareLineServer>("bareline"), lineOf(i));
        const QByteArray qt = askLine(portOf<QtSocketLineServer>("qtsocketline"), lineOf(i));
        const QByteArray kept = askLine(portOf<KeptLineServer>("keptline"), lineOf(i));
        if (ours.isEmpty() || ours != bare || ours != qt || ours != kept)
            qFatal("the servers answer line %d differently: \"%s\", \"%s\", \"%s\", \"%s\"", i, ours.constData(),
                   bare.constData(), qt.constData(), kept.constData());
    }
}

void askLines(benchmark::State &state, quint16 port)
{
    int i = 0;
    qint64 bytes = 0;
    for (auto _ : state)
        bytes += askLine(port, lineOf(i++)).size();
    benchmark::DoNotOptimize(bytes);
}

void bareLineServer(benchmark::State &state)
{
    sameReplies();
    askLines(state, portOf<BareLineServer>("bareline"));
}

void keptLineServer(benchmark::State &state)
{
    sameReplies();
    askLines(state, portOf<KeptLineServer>("keptline"));
}

void qtSocketLineServer(benchmark::State &state)
{
    sameReplies();
    askLines(state, portOf<QtSocketLineServer>("qtsocketline"));
}

void ipShareLine(benchmark::State &state)
{
    sameReplies();
    if (!state.range(0)) {
        askLines(state, sharePort());
        return;
    }
    // Range 1: a line of one field, answered with the syntax reply without
    // a database: the connection alone.
    qint64 bytes = 0;
    for (auto _ : state)
        bytes += askLine(sharePort(), QByteArray("x\r\n")).size();
    benchmark::DoNotOptimize(bytes);
}

} // namespace

BENCHMARK(bareLineServer)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(keptLineServer)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(qtSocketLineServer)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(databaseLayer)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(shareReply)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ipShareLine)->Arg(0)->Arg(1)->Iterations(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return bench::runAll(argc, argv, bench::OtherArguments::Refused);
}
