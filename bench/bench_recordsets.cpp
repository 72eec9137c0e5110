// Throughput of the two record-set adapters against the plain reads they sit on:
//  - CSVRecordSet over a 100 MiB CSV file against a plain buffered read of the same file;
//  - My_RecordSet over a 100,000-row SQLite query against iterating the QSqlQuery directly.
// The data is generated into a temporary folder on first use.
#include <benchmark/benchmark.h>

#include "db/csvrecordset.h"
#include "db/database.h"
#include "db/myrecordset.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>

namespace {

constexpr qint64 kCsvBytes = 100LL * 1024 * 1024;
constexpr int kRows = 100000;
constexpr int kBlock = 64 * 1024;

QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Asset-list-like records: numbers, plain text, quoted text with commas and
// doubled quotes, CR LF line ends.
const QString &csvFile()
{
    static const QString path = [] {
        const QString p = tempDir().filePath(QStringLiteral("bench.csv"));
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(p));
        QByteArray chunk;
        qint64 written = 0;
        for (qint64 i = 0; written < kCsvBytes; ++i) {
            chunk += QByteArray::number(i) + ",ASSET-" + QByteArray::number(100000000 + i) + ",\"Widget " +
                     QByteArray::number(i % 977) + ", large\",Room " + QByteArray::number(i % 50) +
                     ",2024-01-05,\"said \"\"ok\"\"\"," + QByteArray::number(i % 1000) + ".50\r\n";
            if (chunk.size() >= (1 << 20)) {
                written += f.write(chunk);
                chunk.clear();
            }
        }
        f.write(chunk);
        return p;
    }();
    return path;
}

qint64 fileSize(const QString &path) { return QFileInfo(path).size(); }

void BM_PlainBufferedRead(benchmark::State &state)
{
    const QString path = csvFile();
    std::unique_ptr<char[]> buf(new char[kBlock]);
    for (auto _ : state) {
        QFile f(path);
        f.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        qint64 lines = 0;
        for (qint64 n; (n = f.read(buf.get(), kBlock)) > 0;)
            lines += std::count(buf.get(), buf.get() + n, '\n');
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * fileSize(path));
}

void BM_PlainLineRead(benchmark::State &state)
{
    const QString path = csvFile();
    for (auto _ : state) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        qint64 total = 0;
        while (!f.atEnd())
            total += f.readLine().size();
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * fileSize(path));
}

// Opening alone: one pass over the file that counts the records.
void BM_CSVRecordSet_Open(benchmark::State &state)
{
    const QString path = csvFile();
    for (auto _ : state) {
        CSVRecordSet rs(path);
        benchmark::DoNotOptimize(rs.RecordCount());
    }
    state.SetBytesProcessed(state.iterations() * fileSize(path));
}

// Opening (which counts the records) and reading every record, without
// touching the fields.
void BM_CSVRecordSet_Records(benchmark::State &state)
{
    const QString path = csvFile();
    for (auto _ : state) {
        CSVRecordSet rs(path);
        qint64 fields = 0;
        for (; !rs.atEOF(); rs.MoveNext())
            fields += rs.FieldCount();
        benchmark::DoNotOptimize(fields);
    }
    state.SetBytesProcessed(state.iterations() * fileSize(path));
}

// What a caller does: open, then read every field of every record as text.
void BM_CSVRecordSet_AllFields(benchmark::State &state)
{
    const QString path = csvFile();
    for (auto _ : state) {
        CSVRecordSet rs(path);
        qint64 chars = 0;
        for (; !rs.atEOF(); rs.MoveNext())
            for (int i = 1; i <= rs.FieldCount(); ++i)
                chars += rs.IdxField(i)->StringValue().size();
        benchmark::DoNotOptimize(chars);
    }
    state.SetBytesProcessed(state.iterations() * fileSize(path));
}

// ---- Query results ----

const QString kSelect = QStringLiteral("SELECT id, code, name, room, qty FROM t");
constexpr int kColumns = 5;

const QString &sqliteFile()
{
    static const QString path = [] {
        const QString p = tempDir().filePath(QStringLiteral("bench.hdb"));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-make"));
            db.setDatabaseName(p);
            if (!db.open())
                qFatal("cannot create %s", qPrintable(p));
            QSqlQuery q(db);
            q.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, code TEXT, name TEXT, room TEXT, qty REAL)"));
            db.transaction();
            q.prepare(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?)"));
            for (int i = 0; i < kRows; ++i) {
                q.addBindValue(i);
                q.addBindValue(QStringLiteral("ASSET-%1").arg(100000000 + i));
                q.addBindValue(QStringLiteral("Widget %1, large").arg(i % 977));
                q.addBindValue(QStringLiteral("Room %1").arg(i % 50));
                q.addBindValue(i % 1000 + 0.5);
                q.exec();
            }
            db.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench-make"));
        return p;
    }();
    return path;
}

std::shared_ptr<databaseutils::QtDatabase> openBenchDb()
{
    auto db = std::make_shared<databaseutils::QtDatabase>(0, QStringLiteral("QSQLITE"));
    db->db().setDatabaseName(sqliteFile());
    if (!db->Connect())
        qFatal("cannot open the bench database");
    return db;
}

void BM_QSqlQueryDirect(benchmark::State &state)
{
    auto db = openBenchDb();
    for (auto _ : state) {
        QSqlQuery q(db->db());
        q.exec(kSelect);
        qint64 chars = 0;
        while (q.next())
            for (int i = 0; i < kColumns; ++i)
                chars += q.value(i).toString().size();
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void myRecordSetLoop(benchmark::State &state, bool passThrough)
{
    auto db = openBenchDb();
    for (auto _ : state) {
        My_RecordSet rs(db->SQLSelect(kSelect), passThrough);
        qint64 chars = 0;
        for (; !rs.atEOF(); rs.MoveNext())
            for (int i = 1; i <= kColumns; ++i)
                chars += rs.IdxField(i)->StringValue().size();
        benchmark::DoNotOptimize(chars);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_MyRecordSet_PassThrough(benchmark::State &state) { myRecordSetLoop(state, true); }
void BM_MyRecordSet_Cached(benchmark::State &state) { myRecordSetLoop(state, false); }

} // namespace

BENCHMARK(BM_PlainBufferedRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLineRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CSVRecordSet_Open)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CSVRecordSet_Records)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CSVRecordSet_AllFields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QSqlQueryDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MyRecordSet_PassThrough)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MyRecordSet_Cached)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);  // the SQL drivers are plugins
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
