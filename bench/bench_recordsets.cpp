// Throughput of the two record-set adapters against the plain reads they sit on:
//  - CSVRecordSet over a 100 MiB CSV file against a plain buffered read of the same file;
//  - My_RecordSet over a 100,000-row SQLite query against iterating the QSqlQuery directly.
// The data is generated into a temporary folder on first use.
#include "benchutil.h"
#include "db/csvrecordset.h"
#include "db/myrecordset.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>

namespace {

constexpr qint64 kCsvBytes = 100LL * 1024 * 1024;
constexpr int kRows = 100000;
constexpr int kBlock = 64 * 1024;

// Asset-list-like records: numbers, plain text, quoted text with commas and
// doubled quotes, CR LF line ends.
const QString &csvFile()
{
    static const QString path = bench::writeTempFile(QStringLiteral("bench.csv"), [](qint64 i, qint64 written) -> QByteArray {
        if (written >= kCsvBytes)
            return QByteArray();
        return QByteArray::number(i) + ",ASSET-" + QByteArray::number(100000000 + i) + ",\"Widget " +
               QByteArray::number(i % 977) + ", large\",Room " + QByteArray::number(i % 50) +
               ",2024-01-05,\"said \"\"ok\"\"\"," + QByteArray::number(i % 1000) + ".50\r\n";
    });
    return path;
}

// Times read over the CSV file, per byte of the file.
template <class Read> void overCsvFile(benchmark::State &state, Read read)
{
    const QString path = csvFile();
    bench::timePasses(state, [&] { return read(path); });
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

void BM_PlainBufferedRead(benchmark::State &state)
{
    std::unique_ptr<char[]> buf(new char[kBlock]);
    overCsvFile(state, [&buf](const QString &path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        qint64 lines = 0;
        for (qint64 n; (n = f.read(buf.get(), kBlock)) > 0;)
            lines += std::count(buf.get(), buf.get() + n, '\n');
        return lines;
    });
}

void BM_PlainLineRead(benchmark::State &state)
{
    overCsvFile(state, [](const QString &path) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        qint64 total = 0;
        while (!f.atEnd())
            total += f.readLine().size();
        return total;
    });
}

// Opening alone: one pass over the file that counts the records.
void BM_CSVRecordSet_Open(benchmark::State &state)
{
    overCsvFile(state, [](const QString &path) { return CSVRecordSet(path).RecordCount(); });
}

// Opening (which counts the records) and reading every record, without
// touching the fields.
void BM_CSVRecordSet_Records(benchmark::State &state)
{
    overCsvFile(state, [](const QString &path) {
        CSVRecordSet rs(path);
        qint64 fields = 0;
        for (; !rs.atEOF(); rs.MoveNext())
            fields += rs.FieldCount();
        return fields;
    });
}

// What a caller does: open, then read every field of every record as text.
void BM_CSVRecordSet_AllFields(benchmark::State &state)
{
    overCsvFile(state, [](const QString &path) {
        CSVRecordSet rs(path);
        qint64 chars = 0;
        for (; !rs.atEOF(); rs.MoveNext())
            for (int i = 1; i <= rs.FieldCount(); ++i)
                chars += rs.IdxField(i)->StringValue().size();
        return chars;
    });
}

// ---- Query results ----

const QString kSelect = QStringLiteral("SELECT id, code, name, room, qty FROM t");
constexpr int kColumns = 5;

const QString &sqliteFile()
{
    static const QString path = [] {
        const QString p = bench::tempDir().filePath(QStringLiteral("bench.hdb"));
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
    bench::timePasses(state, [&db] {
        QSqlQuery q(db->db());
        q.exec(kSelect);
        qint64 chars = 0;
        while (q.next())
            for (int i = 0; i < kColumns; ++i)
                chars += q.value(i).toString().size();
        return chars;
    });
    state.SetItemsProcessed(state.iterations() * kRows);
}

void myRecordSetLoop(benchmark::State &state, bool passThrough)
{
    auto db = openBenchDb();
    bench::timePasses(state, [&db, passThrough] {
        My_RecordSet rs(db->SQLSelect(kSelect), passThrough);
        qint64 chars = 0;
        for (; !rs.atEOF(); rs.MoveNext())
            for (int i = 1; i <= kColumns; ++i)
                chars += rs.IdxField(i)->StringValue().size();
        return chars;
    });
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
    return bench::runAll(argc, argv, bench::OtherArguments::Refused);
}
