// The record import against sqlite3's own ".import": N rows of 37 columns
// in the items table's column order, imported into a fresh local items file
// with the id and 19 fields mapped (datastore::dbimport2, one transaction,
// a look-up and one INSERT with its values per new id), against
// `sqlite3 FILE ".import --csv CSV items"` on a copy of the same fresh
// file. The two sides take turns, the side that goes first changing each
// round; each round prints both rates and their ratio, the end the load,
// the median and range of the ratios and the process's peak memory. Both
// files are counted afterwards: each side must hold every row. Pin it to
// two cores (taskset -c A,B) so both sides run where the other ran.
//
//   HX_BENCH_DIR=/dev/shm/hxbench ./build/bench/bench_import [rows, default 100000] [rounds, default 3]
#include "benchutil.h"
#include "consoleui.h"

#include "db/schema.h"
#include "records/dbimport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

namespace du = databaseutils;

// Row i: its id and a value for each of the other 36 columns.
QByteArray csvRow(qint64 i)
{
    QByteArray row = "ID" + QByteArray::number(i);
    for (int c = 1; c <= 36; ++c)
        row += ",v" + QByteArray::number(c) + '-' + QByteArray::number(i % 997);
    return row + '\n';
}

// A fresh items file of that base name in the bench folder.
QString freshItems(const QString &base)
{
    const QString path = QDir(bench::keptFolder()).filePath(base + QStringLiteral(".hdb"));
    QFile::remove(path);
    du::createnewdb(base);
    const du::DbHandle db = du::dbopen(base);
    if (!db)
        qFatal("cannot make %s", qPrintable(path));
    du::dbcreatetablesOn(db, QStringLiteral("items"));
    du::dbclose(db);
    return path;
}

// The import wizard's item map: row r's field number, and the file column
// facing it (the item field n is file column n + 1); the booking rows blank.
datastore::ImportRun itemRun(const QString &csv)
{
    datastore::ImportRun run;
    run.chosenFile = run.readFile = csv;
    const int fields[] = {0, 1, 2, 3, 4, 5, 6, 16, 36, 19, 20, 21, 22, 23, 24, 25, 29, 31, 32, 35, 43, 40, 41, 42};
    for (int r = 0; r < 24; ++r) {
        run.fieldNumbers << QString::number(fields[r]);
        run.fileColumns << (r < 20 ? QString::number(fields[r] + 1) : QStringLiteral("B"));
    }
    return run;
}

double ours(const QString &csv, qint64 rows)
{
    init::dbNames.itemsbase = QStringLiteral("benchimport");
    freshItems(init::dbNames.itemsbase);
    QElapsedTimer t;
    t.start();
    const datastore::ImportResult r = datastore::dbimport2(QStringLiteral("items"), itemRun(csv));
    const double s = t.nsecsElapsed() / 1e9;
    if (!r.committed || r.written != rows)
        qFatal("the import wrote %d of %lld rows", r.written, rows);
    return rows / s;
}

double peer(const QString &csv, qint64 rows)
{
    const QString path = freshItems(QStringLiteral("benchpeer"));
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {path, QStringLiteral(".import --csv %1 items").arg(csv)});
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        qFatal("sqlite3 failed: %s", p.readAllStandardError().constData());
    const double rate = rows / (t.nsecsElapsed() / 1e9);
    QProcess count;
    count.start(QStringLiteral("sqlite3"), {path, QStringLiteral("SELECT count(*) FROM items")});
    if (!count.waitForFinished(60000) || count.readAllStandardOutput().trimmed().toLongLong() != rows)
        qFatal("sqlite3 .import did not write %lld rows", rows);
    return rate;
}

// The rows the items file of base holds.
qint64 rowsIn(const QString &base)
{
    const du::DbHandle db = du::dbopen(base);
    const du::FieldPtr n = du::firstcolumn(du::datasqlselect(db, QStringLiteral("SELECT count(*) FROM items")));
    du::dbclose(db);
    return n ? n->IntegerValue() : -1;
}

QByteArray loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("?");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qint64 rows = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100000;
    const int rounds = argc > 2 ? QByteArray(argv[2]).toInt() : 3;
    bench::ConsoleUi console("bench_import");
    ui::install(&console);
    bench::useLocalFolder(bench::keptFolder());
    const QString csv =
        bench::writeTempFile(QStringLiteral("items.csv"), [rows](qint64 i, qint64) { return i < rows ? csvRow(i) : QByteArray(); });
    std::vector<double> ratios;
    std::printf("%lld rows, %d rounds; load average %s before\n", rows, rounds, loadAverage().constData());
    for (int round = 0; round < rounds; ++round) {
        double a = 0, b = 0;
        if (round % 2 == 0) {
            a = ours(csv, rows);
            b = peer(csv, rows);
        } else {
            b = peer(csv, rows);
            a = ours(csv, rows);
        }
        if (rowsIn(QStringLiteral("benchimport")) != rows)
            qFatal("the import's file does not hold %lld rows", rows);
        ratios.push_back(a / b);
        std::printf("round %d: import %.0f rows/s, sqlite3 .import %.0f rows/s, ratio %.2f\n", round + 1, a, b, a / b);
    }
    std::sort(ratios.begin(), ratios.end());
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    std::printf("median ratio (import / sqlite3): %.2f (%.2f to %.2f); load average %s after; peak memory %ld MB\n",
                ratios[ratios.size() / 2], ratios.front(), ratios.back(), loadAverage().constData(),
                use.ru_maxrss / 1024);
    ui::install(nullptr);
    return console.messages == 0 ? 0 : 1;
}
