// The till's end-of-day report (its six totals statements on the log
// database and the job built from them) against the same six statements
// run bare through Qt on one connection, on SQLite log files of 100,000
// and 1,000,000 transdata rows, about 137 a day (two and twenty years).
// Both sides read the table through its index on the date, as the schema
// makes it: the floor is the cheapest way to the same six totals, so the
// ratio shows what the report adds, and the two sizes show whether one
// day's report stays flat as the history grows. The files are generated
// into a kept folder (HX_BENCH_DIR, else a temporary one) on first use.
//
//   bench_posreport [pairs, default 5] [reports a side in a pair, default 200]
//
// runs the two in one process, pair after pair for each size (which of
// them goes first alternates), and prints each pair's wall and CPU time a
// report, the median and range of the pairs' ratios (report / floor) and
// the load before and after. After every pair the report's ten figures
// must equal the floor's six totals, else it fails. Pin it to two cores
// (taskset -c A,B) so both sides run where the other ran. With
// --benchmark_... arguments the same two run as Google Benchmark's
// BM_BareStatements and BM_EndOfDayReport, one after the other.
#include "benchutil.h"
#include "db/databaseutils.h"
#include "db/schema.h"
#include "pos/cycle.h"
#include "pos/receipts.h"
#include "state/dictionary.h"
#include "state/runstate.h"

#include <QApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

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

// The six totals as the floor reads them: cash and card of the day's
// refunds, sales and rows, then the same of the week's.
struct Totals {
    double cash[6] = {};
    double card[6] = {};
};

Totals bareStatements()
{
    const pos::Stamp s = pos::stampOf(kAt);
    const QStringList days = pos::weekDates(kAt.date());
    const QString select = QStringLiteral("SELECT total(cash), total(card) FROM transdata WHERE ");
    const QString day = QStringLiteral("date = ?");
    const QString week = QStringLiteral("week = ? AND date IN (?, ?, ?, ?, ?, ?, ?)");
    const QString refunds = QStringLiteral(" AND (card < '0' OR cash < '0')");
    const QString sales = QStringLiteral(" AND (card > '0' OR cash > '0')");
    Totals t;
    int n = 0;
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
            t.cash[n] = q.value(0).toDouble();
            t.card[n] = q.value(1).toDouble();
            ++n;
        }
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
    return t;
}

void BM_BareStatements(benchmark::State &state)
{
    prepare(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(bareStatements());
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

// ---- Interleaved pairs ----

double threadCpuMicros()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

struct Times {
    double wall = 0;  // microseconds a report
    double cpu = 0;   // this thread's CPU microseconds a report
};

template <class Pass> Times timed(int passes, Pass pass)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpu = threadCpuMicros();
    for (int i = 0; i < passes; ++i)
        pass();
    const double wall = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    return {wall / passes, (threadCpuMicros() - cpu) / passes};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

QByteArray loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("?");
}

qint64 cents(double v) { return qint64(std::llround(v * 100.0)); }

// Whether the report's figures are the floor's totals: refunds and sales
// as cash and card together, then the cash and the card of every row, for
// the day and for the week. Says the first that differs.
bool sameFigures(const pos::DayReport &r, const Totals &t, int rows)
{
    const pos::PeriodTakings *periods[2] = {&r.day, &r.week};
    const char *names[2] = {"day", "week"};
    for (int p = 0; p < 2; ++p) {
        const pos::PeriodTakings &got = *periods[p];
        const int at = p * 3;
        const std::optional<pos::Money> figures[4] = {got.refunds, got.sales, got.cash, got.card};
        const qint64 floor[4] = {cents(t.cash[at]) + cents(t.card[at]), cents(t.cash[at + 1]) + cents(t.card[at + 1]),
                                 cents(t.cash[at + 2]), cents(t.card[at + 2])};
        const char *what[4] = {"refunds", "sales", "cash", "card"};
        for (int f = 0; f < 4; ++f) {
            if (!figures[f] || figures[f]->cents != floor[f]) {
                std::fprintf(stderr, "%d rows: the report's %s %s is %lld cents, the floor's %lld\n", rows,
                             names[p], what[f], figures[f] ? static_cast<long long>(figures[f]->cents) : -1LL,
                             static_cast<long long>(floor[f]));
                return false;
            }
        }
    }
    return true;
}

int interleaved(int pairs, int passes)
{
    const QByteArray loadBefore = loadAverage();
    std::printf("%d pairs of %d reports a side for each size; load average %s before\n", pairs, passes,
                loadBefore.constData());
    for (const int rows : {100000, 1000000}) {
        prepare(rows);
        std::optional<pos::DayReport> report;
        QByteArray job;
        Totals totals;
        auto ours = [&] {
            report = pos::readDayReport(kAt);
            if (report)
                job = pos::endOfDayJob(*report, pos::escpos::Tail{});
        };
        auto floor = [&] { totals = bareStatements(); };
        // Warm both: the file's pages read, the connections' code loaded.
        timed(passes, ours);
        timed(passes, floor);
        std::vector<double> wall, cpu, ratioWall, ratioCpu, floorWall, floorCpu;
        for (int p = 0; p < pairs; ++p) {
            Times a, b;
            // Which side goes first turns pair by pair.
            if (p % 2 == 0) {
                a = timed(passes, ours);
                b = timed(passes, floor);
            } else {
                b = timed(passes, floor);
                a = timed(passes, ours);
            }
            if (!report) {
                std::fprintf(stderr, "%d rows: the log database did not open\n", rows);
                return 1;
            }
            if (!sameFigures(*report, totals, rows) || job.isEmpty())
                return 1;
            wall.push_back(a.wall);
            cpu.push_back(a.cpu);
            floorWall.push_back(b.wall);
            floorCpu.push_back(b.cpu);
            ratioWall.push_back(a.wall / b.wall);
            ratioCpu.push_back(a.cpu / b.cpu);
            std::printf("%d rows, pair %d: report %.3f ms (CPU %.3f), floor %.3f ms (CPU %.3f); ratio wall %.2f, "
                        "CPU %.2f\n",
                        rows, p + 1, a.wall / 1000, a.cpu / 1000, b.wall / 1000, b.cpu / 1000, a.wall / b.wall,
                        a.cpu / b.cpu);
        }
        auto range = [](const std::vector<double> &v) {
            return QString::asprintf("%.2f (%.2f to %.2f)", median(v), *std::min_element(v.begin(), v.end()),
                                     *std::max_element(v.begin(), v.end()))
                .toStdString();
        };
        std::printf("%d rows: report %.3f ms (CPU %.3f), floor %.3f ms (CPU %.3f), medians; ratio (report / floor) "
                    "wall %s, CPU %s; the same figures in every pair (day's sales %.2f, week's %.2f)\n",
                    rows, median(wall) / 1000, median(cpu) / 1000, median(floorWall) / 1000, median(floorCpu) / 1000,
                    range(ratioWall).c_str(), range(ratioCpu).c_str(), double(report->day.sales->cents) / 100,
                    double(report->week.sales->cents) / 100);
    }
    std::printf("load average %s after\n", loadAverage().constData());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    bool google = false;
    std::vector<int> numbers;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark", 11) == 0)
            google = true;
        else if (const int n = std::atoi(argv[i]); n > 0)
            numbers.push_back(n);
    }
    if (google)
        return bench::runAll(argc, argv);
    return interleaved(numbers.size() > 0 ? numbers[0] : 5, numbers.size() > 1 ? numbers[1] : 200);
}
