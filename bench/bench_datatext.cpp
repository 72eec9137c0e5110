// The record list's cost per cell: the six column data texts of the "Item
// List" list layout evaluated for 100,000 records of a My_RecordSet over the
// records selected as the print run selects them, against
// the floor, a bare read of the same six fields through sqlite3's C
// interface into QStrings (BareSqlite3), a bare forward-only read through
// Qt's SQLite driver on an open connection (BareForwardOnly), and against
// reading them by name with databaseutils::getfield. The items file is made
// before any pass is timed, so no side pays for it. Each side reports the
// characters its last pass read ("chars"), so that a run can check that
// both read the same texts.
#include "benchutil.h"
#include "db/databaseutils.h"
#include "db/layoutquery.h"
#include "db/myrecordset.h"
#include "layout/datatext.h"
#include "records/openlayout.h"
#include "state/labelrun.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <sqlite3.h>
#include "support/editorlayout.h"

namespace {

constexpr int kRows = 100000;
const QStringList kNames = {"itemfield0", "itemfield1", "itemfield2", "itemfield3", "itemfield4", "itemfield5"};
const QStringList kDataTexts = {"[itemfield0]", "[itemfield1]", "[itemfield2]",
                                "[itemfield3]", "[itemfield4]", "[itemfield5]"};

// A local items file of kRows rows, opened as the program opens it; one
// statement makes the rows.
const QStringList kItemsSql = {
    QStringLiteral("CREATE TABLE items (itemfield0 TEXT, itemfield1 TEXT, itemfield2 TEXT, itemfield3 TEXT, "
                   "itemfield4 TEXT, itemfield5 TEXT, itemfield6 TEXT)"),
    QStringLiteral("INSERT INTO items WITH RECURSIVE c(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM c WHERE i < %1) "
                   "SELECT 'ASSET-' || (100000 + i), 'Widget ' || (i % 977) || ', large', 'Tools', 'Acme', "
                   "'M-' || (i % 50), 'SN' || i, 'x' FROM c")
        .arg(kRows - 1)};
databaseutils::DbHandle items() { return bench::benchItems(kItemsSql); }

const QString kQuery = QStringLiteral("SELECT * FROM items");

// Times the passes; the characters of the last one are the run's "chars".
template <class Pass> void timeCounted(benchmark::State &state, Pass pass)
{
    qint64 chars = 0;
    for (auto _ : state) {
        chars = pass();
        benchmark::DoNotOptimize(chars);
    }
    state.counters["chars"] = double(chars);
    state.SetItemsProcessed(state.iterations() * kRows);
}

// The floor: the statement prepared and stepped on a connection of its own,
// each of the six texts made a QString from SQLite's own UTF-8 bytes.
void BareSqlite3(benchmark::State &state)
{
    items();
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(databaseutils::localdbpath(init::dbNames.itemsbase).toUtf8().constData(), &db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        state.SkipWithError("the items file did not open");
        return;
    }
    const QByteArray sql = kQuery.toUtf8();
    timeCounted(state, [db, &sql, &state] {
        sqlite3_stmt *s = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &s, nullptr) != SQLITE_OK) {
            state.SkipWithError("the statement did not prepare");
            return qint64(0);
        }
        qint64 chars = 0;
        while (sqlite3_step(s) == SQLITE_ROW)
            for (int c = 0; c < kNames.size(); ++c) {
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(s, c));
                chars += QString::fromUtf8(text, sqlite3_column_bytes(s, c)).size();
            }
        sqlite3_finalize(s);
        return chars;
    });
    sqlite3_close(db);
}

void BareForwardOnly(benchmark::State &state)
{
    items();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
    db.setDatabaseName(databaseutils::localdbpath(init::dbNames.itemsbase));
    if (!db.open()) {
        state.SkipWithError("the items file did not open");
        return;
    }
    timeCounted(state, [&db] {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(kQuery);
        qint64 chars = 0;
        while (q.next())
            for (int c = 0; c < kNames.size(); ++c)
                chars += q.value(c).toString().size();
        return chars;
    });
}

void GetfieldByName(benchmark::State &state)
{
    items();
    timeCounted(state, [] {
        const databaseutils::RecordSetPtr rs = databaseutils::datasqlselect(items(), kQuery);
        qint64 chars = 0;
        for (; !rs->atEOF(); rs->MoveNext())
            for (const QString &name : kNames)
                chars += databaseutils::getfield(rs, name)->StringValue().size();
        return chars;
    });
}

void DataTextsEvaluated(benchmark::State &state)
{
    items();
    timeCounted(state, [] {
        // Selected as the print run selects its records: read-only, forward.
        My_RecordSet record(databaseutils::selectreadonly(items(), kQuery, {}, databaseutils::RowAccess::Forward),
                            true);
        // The layout is taken once for the pass, as the list run holds the
        // one it lists for all its records.
        parselabels::OpenLayout &layout = testutil::editorLayout();
        qint64 chars = 0;
        for (; !record.atEOF(); record.MoveNext())
            for (int c = 0; c < kDataTexts.size(); ++c)
                chars += parselabels::builddata(layout, layout.run, &record, kDataTexts[c], nullptr, c + 1,
                                                kDataTexts[c], 0)
                             .size();
        return chars;
    });
}

BENCHMARK(BareSqlite3)->Unit(benchmark::kMillisecond);
BENCHMARK(BareForwardOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(GetfieldByName)->Unit(benchmark::kMillisecond);
BENCHMARK(DataTextsEvaluated)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    return bench::runAll(argc, argv);
}
