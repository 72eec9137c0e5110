// The IP share's answer to one query line over loopback (connect, send the
// line, read the rows to the end of the stream), against its floor: a bare
// line server in the same event loop that answers the same line with the
// same rows from a query on a connection it keeps open (bareLineServer).
// On a local items file of 1,000 rows, 10,000 lines each; README keeps the
// ratio. Beside them, for where the time goes: the same SELECT through the
// database layer (open, select, read the rows, close), the server's reply
// to the same lines without a connection, and a connection whose line is
// answered without the database.
#include "benchutil.h"

#include "db/databaseutils.h"
#include "net/ipshare.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

const QString kBase = QStringLiteral("benchshare");

void prepare()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    bench::useLocalFolder(bench::tempDir().path());
    init::itemsbase = kBase;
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
// the end of the stream.
qint64 askLine(quint16 port, const QByteArray &line)
{
    QTcpSocket socket;
    QByteArray reply;
    bool ended = false;
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { reply += socket.readAll(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, [&] { ended = true; });
    socket.connectToHost(QHostAddress::LocalHost, port);
    socket.write(line);
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    reply += socket.readAll();
    return reply.size();
}

// The floor: reads a line, runs its statement on a connection kept open,
// writes each row as "value|value|…|" and CR, and closes. No checks, no
// limits, no peer list: the least any line server does for the same reply.
class BareLineServer : public QTcpServer {
public:
    BareLineServer()
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bareline"));
        m_db.setDatabaseName(databaseutils::localdbpath(kBase));
        m_db.open();
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    m_buffer[s] += s->readAll();
                    const QByteArray buffer = m_buffer[s];
                    if (!buffer.endsWith("\r\n"))
                        return;
                    m_buffer.remove(s);
                    const QString line = QString::fromUtf8(buffer.chopped(2));
                    QSqlQuery q(m_db);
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

void bareLineServer(benchmark::State &state)
{
    prepare();
    static BareLineServer *server = [] {
        auto *s = new BareLineServer;
        s->listen(QHostAddress::LocalHost, 0);
        return s;
    }();
    int i = 0;
    qint64 bytes = 0;
    for (auto _ : state)
        bytes += askLine(server->serverPort(),
                         (kBase + QLatin1Char('|') + query(i++) + QStringLiteral("\r\n")).toUtf8());
    benchmark::DoNotOptimize(bytes);
}

void ipShareLine(benchmark::State &state)
{
    prepare();
    static net::IpShareServer *server = [] {
        auto *s = new net::IpShareServer;
        s->Port = 0;
        return s;
    }();
    // A port of its own, so that a running program's share is not asked.
    if (!server->isListening()) {
        server->Port = 32081;
        if (!server->Listen())
            state.SkipWithError("cannot listen");
    }
    int i = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        // Range 1: a line of one field, answered with the syntax reply
        // without a database: the connection alone.
        bytes += askLine(quint16(server->Port),
                         state.range(0) ? QByteArray("x\r\n")
                                        : (kBase + QLatin1Char('|') + query(i++) + QStringLiteral("\r\n")).toUtf8());
    }
    benchmark::DoNotOptimize(bytes);
}

} // namespace

BENCHMARK(bareLineServer)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(databaseLayer)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(shareReply)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ipShareLine)->Arg(0)->Arg(1)->Iterations(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return bench::runAll(argc, argv, bench::OtherArguments::Refused);
}
