// The IP share's answer to one query line over loopback (connect, send the
// line, read the rows to the end of the stream), against the same SELECT
// run through the database layer (open, select, read the rows, close), on a
// local items file of 1,000 rows. 10,000 of each; README keeps the ratio.
// Beside them, for where the time goes: the server's reply to the same
// lines without a connection, and a connection whose line is answered
// without the database.
#include "benchutil.h"

#include "net/ipshare.h"

#include <QCoreApplication>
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
        QTcpSocket socket;
        QByteArray reply;
        bool ended = false;
        QObject::connect(&socket, &QTcpSocket::readyRead, [&] { reply += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, [&] { ended = true; });
        socket.connectToHost(QHostAddress::LocalHost, quint16(server->Port));
        // Range 1: a line of one field, answered with the syntax reply
        // without a database: the connection alone.
        socket.write(state.range(0) ? QByteArray("x\r\n")
                                    : (kBase + QLatin1Char('|') + query(i++) + QStringLiteral("\r\n")).toUtf8());
        while (!ended)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        reply += socket.readAll();
        bytes += reply.size();
    }
    benchmark::DoNotOptimize(bytes);
}

} // namespace

BENCHMARK(databaseLayer)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(shareReply)->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ipShareLine)->Arg(0)->Arg(1)->Iterations(10000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return bench::runAll(argc, argv, bench::OtherArguments::Refused);
}
