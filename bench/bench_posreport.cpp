// The till's end-of-day report (its six totals statements on the log
// database and the job built from them) against the same six statements
// run bare through Qt on one connection, on SQLite log files of 100,000
// and 1,000,000 transdata rows, about 137 a day (two and twenty years).
// Both sides read the table through its index on the date, as the schema
// makes it: the peer is the cheapest way to the same six totals, so the
// ratio shows what the report adds, and the two sizes show whether one
// day's report stays flat as the history grows. The files are generated
// into a kept folder (HX_BENCH_DIR, else a temporary one) on first use.
//
//   bench_posreport [--benchmark_...]
#include "benchutil.h"
#include "db/databaseutils.h"
#include "db/schema.h"
#include "pos/cycle.h"
#include "pos/receipts.h"
#include "state/dictionary.h"
#include "state/runstate.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

namespace du = databaseutils;

const QDateTime kAt(QDate(2026, 3, 10), QTime(18, 0));

// Files made by an earlier build of the benchmark lack the index; the
// schema's upgrade adds it as the program's own start would.
void ensureIndexed()
{
    du::dbcreatetablesB(init::dbNames.logbase, QStringLiteral("log"));
}

void prepare(int rows)
{
    static int done = 0;
    if (done == rows)
        return;
    done = rows;
    bench::useLocalFolder(bench::keptFolder());
    init::dbNames.logbase = rows == 1000000 ? QStringLiteral("benchposreport") : QStringLiteral("benchposreport%1").arg(rows);
    datastore::dbconn.server = 0;
    if (QFile::exists(du::localdbpath(init::dbNames.logbase))) {
        ensureIndexed();
        return;
    }
    du::createnewdb(init::dbNames.logbase);
    du::dbcreatetablesB(init::dbNames.logbase, QStringLiteral("log"));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
    db.setDatabaseName(du::localdbpath(init::dbNames.logbase));
    if (!db.open())
        qFatal("cannot open the log file");
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO transdata (dispnum, data1, data2, data3, data4, data, card, cash, date, time, "
                             "week) VALUES (?, 'Sam', '', '', '', 'Due|', ?, ?, ?, '12:00', ?)"));
    // About 137 sales a day, whatever the size: a till's history grows by
    // days, so one day's report should cost the same at any size.
    const int days = std::max(1, rows / 137);
    const QDate first = kAt.date().addDays(-(days - 1));
    for (int i = 0; i < rows; ++i) {
        const QDate day = first.addDays(i % days);
        const pos::Stamp s = pos::stampOf(QDateTime(day, QTime(12, 0)));
        const bool refund = i % 10 == 0;
        q.bindValue(0, QStringLiteral("T%1").arg(i));
        q.bindValue(1, refund ? QStringLiteral("-0.00") : QStringLiteral("%1.50").arg(i % 40));
        q.bindValue(2, refund ? QStringLiteral("-%1.00").arg(i % 20) : QStringLiteral("0.00"));
        q.bindValue(3, s.date);
        q.bindValue(4, s.week);
        if (!q.exec())
            qFatal("cannot fill the log file");
    }
    db.commit();
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

void BM_BareStatements(benchmark::State &state)
{
    prepare(static_cast<int>(state.range(0)));
    const pos::Stamp s = pos::stampOf(kAt);
    const QStringList days = pos::weekDates(kAt.date());
    const QString select = QStringLiteral("SELECT total(cash), total(card) FROM transdata WHERE ");
    const QString day = QStringLiteral("date = ?");
    const QString week = QStringLiteral("week = ? AND date IN (?, ?, ?, ?, ?, ?, ?)");
    const QString refunds = QStringLiteral(" AND (card < '0' OR cash < '0')");
    const QString sales = QStringLiteral(" AND (card > '0' OR cash > '0')");
    for (auto _ : state) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        db.setDatabaseName(du::localdbpath(init::dbNames.logbase));
        db.open();
        for (const QString &period : {day, week}) {
            for (const QString &rows : {refunds, sales, QString()}) {
                QSqlQuery q(db);
                q.prepare(select + period + rows);
                if (period == day) {
                    q.addBindValue(s.date);
                } else {
                    q.addBindValue(s.week);
                    for (const QString &d : days)
                        q.addBindValue(d);
                }
                q.exec();
                q.next();
                benchmark::DoNotOptimize(q.value(0).toDouble() + q.value(1).toDouble());
            }
        }
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("bare"));
    }
}

void BM_EndOfDayReport(benchmark::State &state)
{
    prepare(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const std::optional<pos::DayReport> r = pos::readDayReport(kAt);
        if (!r)
            state.SkipWithError("the log database did not open");
        else
            benchmark::DoNotOptimize(pos::endOfDayJob(*r, pos::escpos::Tail{}));
    }
}

BENCHMARK(BM_BareStatements)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EndOfDayReport)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return bench::runAll(argc, argv);
}
