// One till scan (the item looked up, the pane filled, the line booked into
// the list, the totals) against the two SELECTs of a scan run bare through
// Qt (the item's row and its picture row), each on a connection opened and
// closed per scan, on an SQLite items file of 100,000 items with their
// pictures table. The file is generated into a temporary folder on first
// use.
//
//   bench_posscan [--benchmark_...]
#include "benchutil.h"
#include "db/databaseutils.h"
#include "db/schema.h"
#include "pos/lines.h"
#include "pos/lookup.h"
#include "state/dictionary.h"
#include "state/runstate.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

namespace du = databaseutils;

constexpr int kItems = 100000;
// Scans per timed iteration. The reported time is for a batch of 1,000, while the items rate set
// at the end of each benchmark is per single scan.
constexpr int kScans = 1000;

// Both benchmarks call this ahead of their timed loops, so the fill is never measured. The static
// flag matters because the benchmark library may call a benchmark function several times while it
// settles on an iteration count.
void prepare()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    bench::useLocalFolder(bench::keptFolder());
    // These settings live in the process, not in the items file, so they are made before the early
    // return for a file that already exists.
    init::dbNames.itemsbase = QStringLiteral("benchposscan");
    init::data1title = QStringLiteral("item");
    init::prefsdictionary.setValue(QStringLiteral("vatrate"), QStringLiteral("20"));
    init::prefsdictionary.setValue(QStringLiteral("batchmode"), false);
    // A file already there is used as it stands. After a change to kItems or to the rows below, it
    // must be deleted for the change to show.
    if (QFile::exists(du::localdbpath(init::dbNames.itemsbase)))
        return;
    du::createnewdb(init::dbNames.itemsbase);
    du::dbcreatetablesB(init::dbNames.itemsbase, QStringLiteral("items"));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
    db.setDatabaseName(du::localdbpath(init::dbNames.itemsbase));
    if (!db.open())
        qFatal("cannot open the items file");
    // One transaction around the whole fill, as SQLite would otherwise commit each of the 100,000
    // inserts by itself.
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO items (itemfield0, itemfield1, itemfield2, itemfield7, itemfield31, "
                             "itemfield32, itemfield36) VALUES (?, ?, 'Mug', 'IN', ?, '', '')"));
    for (int i = 0; i < kItems; ++i) {
        q.bindValue(0, QStringLiteral("I%1").arg(i));
        q.bindValue(1, QStringLiteral("Blue %1").arg(i));
        // Items 0, 3, 6 and so on get the "3 for 2" text, the other two thirds the "10%" one.
        q.bindValue(2, i % 3 == 0 ? QStringLiteral("5.00-3 for 2") : QStringLiteral("2.50-10%"));
        if (!q.exec())
            qFatal("cannot fill the items file");
    }
    db.commit();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

// 7919 shares no factor with 100,000, so the first 100,000 scans each ask for a different item,
// scattered over the file: scan 1 gives I7919, scan 13 gives I2947.
QString codeOf(int scan) { return QStringLiteral("I%1").arg((scan * 7919) % kItems); }

void BM_BareSelects(benchmark::State &state)
{
    prepare();
    // Counts on across iterations, so the next batch does not repeat the codes of the one before.
    int scan = 0;
    for (auto _ : state) {
        for (int i = 0; i < kScans; ++i, ++scan) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
            db.setDatabaseName(du::localdbpath(init::dbNames.itemsbase));
            db.open();
            {
                // The inner block ends both queries before their connection is closed and removed.
                QSqlQuery item(db);
                item.prepare(QStringLiteral("SELECT * FROM items WHERE itemfield0 = ?"));
                item.addBindValue(codeOf(scan));
                item.exec();
                benchmark::DoNotOptimize(item.next());
                QSqlQuery picture(db);
                picture.prepare(QStringLiteral("SELECT * FROM Pictures WHERE ID = ?"));
                picture.addBindValue(codeOf(scan));
                picture.exec();
                benchmark::DoNotOptimize(picture.next());
            }
            db.close();
            // Qt wants no QSqlDatabase copy left when a connection is removed, and the next scan
            // adds the same name again.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("bare"));
        }
    }
    state.SetItemsProcessed(state.iterations() * kScans);
}

void BM_TillScans(benchmark::State &state)
{
    prepare();
    int scan = 0;
    for (auto _ : state) {
        // A new list for each batch, so the cost of booking and totals does not grow with the
        // number of iterations.
        pos::Lines lines;
        for (int i = 0; i < kScans; ++i, ++scan) {
            pos::Pane pane;
            if (!pos::lookupItem(codeOf(scan), pane, QString()).found)
                state.SkipWithError("an item was not found");
            lines.book(pane);
            benchmark::DoNotOptimize(lines.totals());
        }
    }
    state.SetItemsProcessed(state.iterations() * kScans);
}

BENCHMARK(BM_BareSelects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TillScans)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must exist before the benchmarks run, since Qt loads its SQL drivers as plugins.
    QApplication app(argc, argv);
    return bench::runAll(argc, argv);
}
