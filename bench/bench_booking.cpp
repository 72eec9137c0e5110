// One item booked out and back in by the booking engine against the same
// SQL statements run bare through Qt, one transaction per booking, on
// SQLite files holding 100,000 items, 10,000 users and 1,000,000 history
// rows. Both keep their connection between bookings (the engine its local
// files' connection, checked before each reuse) and write a booking in one
// transaction over the log file with the items file attached.
// The databases are generated into a temporary folder on first use.
//
//   bench_booking [rounds] [pairs per round]
//
// runs the two in one process, round after round (which of them goes first
// alternates), each round a few dozen book-out and book-in pairs of each,
// and prints per pair the median wall and CPU time of each and the median
// and spread of the per-round ratio engine / bare: a machine whose load
// changes moves both sides of a round alike. After each side's turn the
// item's history must have grown by two rows a pair, its loan be gone and
// the item be in again, else the run fails: each side did the same work. With --benchmark_... arguments
// the same two run as Google Benchmark's BM_BareStatements and
// BM_BookingEngine.
#include "state/dictionary.h"
#include "state/runstate.h"
#include "benchutil.h"
#include "db/databaseutils.h"
#include "db/schema.h"
#include "prefs/prefs.h"
#include "records/booking.h"
#include "records/bookingforms.h"
#include "ui/uiservice.h"

#include <QApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QHash>
#include <QSqlQuery>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <vector>

namespace {

namespace du = databaseutils;

constexpr int kItems = 100000;
constexpr int kUsers = 10000;
constexpr int kHistory = 1000000;

void batch(QSqlDatabase &db, const QString &sql, int rows, const std::function<QVariantList(int)> &row)
{
    db.transaction();
    QSqlQuery q(db);
    q.prepare(sql);
    for (int i = 0; i < rows; ++i) {
        const QVariantList v = row(i);
        for (int c = 0; c < v.size(); ++c)
            q.bindValue(c, v.at(c));
        if (!q.exec())
            qFatal("%s", qPrintable(q.lastError().text()));
    }
    db.commit();
}

// A connection of its own (named tag) on the file of base.
QSqlDatabase connection(const QString &base, const QString &tag = {})
{
    QSqlDatabase db =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_") + (tag.isEmpty() ? base : tag));
    db.setDatabaseName(du::localdbpath(base));
    if (!db.open())
        qFatal("cannot open %s", qPrintable(base));
    return db;
}

void generate()
{
    for (const QString &db : {init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.logbase})
        du::createnewdb(db);
    du::dbcreatetablesB(init::dbNames.itemsbase, QStringLiteral("items"));
    du::dbcreatetablesB(init::dbNames.userbase, QStringLiteral("users"));
    for (const char *t : {"log", "curlist", "reservelist", "complist"})
        du::dbcreatetablesB(init::dbNames.logbase, QLatin1String(t));

    QSqlDatabase items = connection(init::dbNames.itemsbase);
    batch(items,
          QStringLiteral("INSERT INTO items (itemfield0, itemfield1, itemfield7, itemfield29, itemfield36) "
                         "VALUES (?, ?, 'IN', '1', '')"),
          kItems, [](int i) { return QVariantList{QStringLiteral("I%1").arg(i), QStringLiteral("Item %1").arg(i)}; });
    QSqlDatabase users = connection(init::dbNames.userbase);
    batch(users, QStringLiteral("INSERT INTO users (userfield0, userfield1, userfield2, userfield3) VALUES (?, 'Ms', ?, ?)"),
          kUsers, [](int i) {
              return QVariantList{QStringLiteral("U%1").arg(i), QStringLiteral("First%1").arg(i),
                                  QStringLiteral("Sur%1").arg(i)};
          });
    QSqlDatabase log = connection(init::dbNames.logbase);
    batch(log,
          QStringLiteral("INSERT INTO log (date, time, seconds, itemid, userid, username, status, dispnum, units, "
                         "serial, price, discount, tax, week, usernamef) "
                         "VALUES ('2025-01-01', '10:00', ?, ?, ?, 'First', ?, 'T1', 1, '', '0', '0', '0', '1', 'Sur')"),
          kHistory, [](int i) {
              return QVariantList{QString::number(3800000000LL + i), QStringLiteral("I%1").arg(i % kItems),
                                  QStringLiteral("U%1").arg(i % kUsers),
                                  i % 2 ? QStringLiteral("IN") : QStringLiteral("OUT")};
          });
    items.close();
    users.close();
    log.close();
}

// The databases with the program's schema, filled once.
void prepare()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    datastore::dbconn.server = 0;
    // HX_BENCH_DIR keeps the generated databases between runs.
    const QString kept = qEnvironmentVariable("HX_BENCH_DIR");
    datastore::dbconn.datalocation = kept.isEmpty() ? bench::tempDir().path() : kept;
    init::dbNames.itemsbase = QStringLiteral("halvxitems");
    init::dbNames.userbase = QStringLiteral("halvxusers");
    init::dbNames.locbase = QStringLiteral("halvxloc");
    init::dbNames.logbase = QStringLiteral("halvxlog");
    const bool generated = !kept.isEmpty() && QFileInfo::exists(du::localdbpath(init::dbNames.logbase));
    if (!generated)
        generate();
    init::setDefaultPrefs();
    auto &p = init::prefsdictionary;
    p.setValue(QStringLiteral("bookingmode"), 0);
    p.setValue(QStringLiteral("initialbooking"), QStringLiteral("OUT"));
    p.setValue(QStringLiteral("processname"), QStringLiteral("Done"));
    p.setValue(QStringLiteral("duedatequantity"), QStringLiteral("Do not evaluate"));
    p.setValue(QStringLiteral("multiitem"), false);
    p.setValue(QStringLiteral("confirmbooking"), false);
}

// One book-out and book-in pair through the booking engine.
bool enginePair()
{
    static const QString name = QStringLiteral("\bFirst42\bSur42");
    return datastore::bookinout("OUT", "I4242", "U42", name, "", "", "T9", "2026-03-17", "1", 1, 0, "", "1.00", "0",
                                "0.20", "") &&
           datastore::bookinout("IN", "I4242", "U42", name, "", "", "T9", "", "0", 1, 0, "", "0", "0", "0", "U42");
}

// The statements of the same two bookings with the values worked out
// beforehand, each booking one transaction, on one connection with the
// items file attached (one transaction per booking covers both files).
// Each statement is prepared where it runs, as Qt code plainly written
// does, or (kept) prepared once and run again with new values.
class Bare {
public:
    explicit Bare(bool kept = false)
        : log(connection(init::dbNames.logbase, kept ? QStringLiteral("bare_kept") : QStringLiteral("bare"))), kept(kept)
    {
        QSqlQuery attach(log);
        attach.prepare(QStringLiteral("ATTACH DATABASE ? AS bookingitems"));
        attach.addBindValue(du::localdbpath(init::dbNames.itemsbase));
        if (!attach.exec())
            qFatal("%s", qPrintable(attach.lastError().text()));
        const QDateTime now = QDateTime::currentDateTime();
        date = datastore::bookingforms::sqldate(now.date());
        time = datastore::bookingforms::timeofday(now.time());
        secs = datastore::bookingforms::secondstext(now);
    }
    void pair()
    {
        const QString insertLog = QStringLiteral(
            "INSERT INTO log (date, time, seconds, itemid, userid, username, status, dispnum, units, serial, price, "
            "discount, tax, week, usernamef) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        const QString updateItem = QStringLiteral(
            "UPDATE bookingitems.items SET itemfield7 = ?, itemfield9 = ?, itemfield10 = ?, itemfield11 = ?, "
            "itemfield18 = ?, itemfield12 = ?, itemfield29 = ?, itemfield13 = ?, itemfield14 = ?, "
            "itemfield17 = ? WHERE itemfield0 = ?");
        log.transaction();
        run(QStringLiteral("SELECT * FROM reservelist WHERE itemid = ?"), {"I4242"});
        run(insertLog,
            {date, time, secs, "I4242", "U42", "First42", "OUT", "T9", 1, "", "1.00", "0", "0.20", "11", "Sur42"});
        run(QStringLiteral("SELECT * FROM curlist WHERE itemid = ? AND userid = ?"), {"I4242", "U42"});
        run(QStringLiteral("INSERT INTO curlist (date, time, seconds, itemid, userid, username, status, units, "
                           "dispnum, serial, usernamef) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {date, time, "2026-03-17", "I4242", "U42", "First42", "OUT", 1, "T9", "", "Sur42"});
        run(updateItem, {"OUT", "2026-03-17", date, time, secs, "U42", "0", date, time, secs, "I4242"});
        log.commit();

        log.transaction();
        run(insertLog,
            {date, time, secs, "I4242", "U42", "First42", "IN", "T9", 1, "", "-0", "-0", "-0", "11", "Sur42"});
        run(QStringLiteral("SELECT * FROM reservelist WHERE itemid = ?"), {"I4242"});
        run(QStringLiteral("SELECT * FROM curlist WHERE itemid = ? AND userid = ?"), {"I4242", "U42"});
        run(QStringLiteral("DELETE FROM curlist WHERE itemid = ? AND userid = ?"), {"I4242", "U42"});
        // A return looks for units of the item still on loan, the holder's
        // first, so that an item another user still holds stays out.
        run(QStringLiteral("SELECT seconds FROM curlist WHERE itemid = ? AND userid = ? AND units > 0"),
            {"I4242", "U42"});
        run(QStringLiteral("SELECT userid, seconds FROM curlist WHERE itemid = ? AND units > 0 "
                           "ORDER BY date DESC, time DESC"),
            {"I4242"});
        run(updateItem, {"IN", date, date, time, secs, "", "1", date, time, secs, "I4242"});
        log.commit();
    }

private:
    void run(const QString &sql, const QVariantList &v)
    {
        QSqlQuery fresh(log);
        QSqlQuery *q = &fresh;
        if (!kept) {
            fresh.prepare(sql);
        } else if (const auto it = statements.find(sql); it != statements.end()) {
            q = &*it;
        } else {
            fresh.prepare(sql);
            q = &*statements.emplace(sql, std::move(fresh));
        }
        for (int i = 0; i < v.size(); ++i)
            q->bindValue(i, v.at(i));
        if (!q->exec())
            qFatal("%s", qPrintable(q->lastError().text()));
        while (q->next()) {
        }
        q->finish();
    }
    QSqlDatabase log;
    bool kept;
    QHash<QString, QSqlQuery> statements;
    QString date, time, secs;
};

void BM_BookingEngine(benchmark::State &state)
{
    prepare();
    for (auto _ : state) {
        if (!enginePair())
            state.SkipWithError("booking failed");
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

void BM_BareStatements(benchmark::State &state)
{
    prepare();
    Bare bare;
    for (auto _ : state)
        bare.pair();
    state.SetItemsProcessed(state.iterations() * 2);
}

BENCHMARK(BM_BareStatements)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BookingEngine)->Unit(benchmark::kMicrosecond);

// ---- Interleaved rounds ----

struct Times {
    double wall = 0;  // microseconds per pair
    double cpu = 0;   // this thread's CPU microseconds per pair
};

double threadCpuMicros()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

template <class Pair> Times timed(int pairs, Pair pair)
{
    const auto start = std::chrono::steady_clock::now();
    const double cpu = threadCpuMicros();
    for (int i = 0; i < pairs; ++i)
        pair();
    const double wall = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    return {wall / pairs, (threadCpuMicros() - cpu) / pairs};
}

// The value at fraction q (0 to 1) of the sorted values.
double quantile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    const double at = q * double(v.size() - 1);
    const auto lo = std::size_t(at);
    const std::size_t hi = std::min(lo + 1, v.size() - 1);
    return v[lo] + (v[hi] - v[lo]) * (at - double(lo));
}

QByteArray loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().split(' ').mid(0, 3).join(' ') : QByteArray("?");
}

// What a side's turn leaves: the item's history rows, its loans and its
// status, read on a connection of their own.
struct Left {
    qint64 history = -1, loans = -1;
    QString status;
};

Left left()
{
    QSqlDatabase log = connection(init::dbNames.logbase, QStringLiteral("check"));
    auto count = [&log](const QString &sql) {
        QSqlQuery q(log);
        q.prepare(sql);
        q.addBindValue(QStringLiteral("I4242"));
        return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
    };
    Left l{count(QStringLiteral("SELECT count(*) FROM log WHERE itemid = ?")),
           count(QStringLiteral("SELECT count(*) FROM curlist WHERE itemid = ?")), {}};
    {
        QSqlDatabase items = connection(init::dbNames.itemsbase, QStringLiteral("checkitems"));
        QSqlQuery q(items);
        q.prepare(QStringLiteral("SELECT itemfield7 FROM items WHERE itemfield0 = ?"));
        q.addBindValue(QStringLiteral("I4242"));
        if (q.exec() && q.next())
            l.status = q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_checkitems"));
    log = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench_check"));
    return l;
}

int interleaved(int rounds, int pairs)
{
    prepare();
    Bare bare;
    Bare kept(true);
    bool failed = false;
    // The three sides of a round: the bare statements, the same prepared
    // once, the engine.
    const std::function<void()> sides[3] = {[&] { bare.pair(); }, [&] { kept.pair(); },
                                            [&failed] { failed = !enginePair() || failed; }};
    // Warm all three: the connections kept, the pages read, the statements made.
    for (const auto &side : sides)
        timed(pairs, side);
    const QByteArray loadBefore = loadAverage();
    std::vector<double> wall[3], cpu[3], ratioWall[2], ratioCpu[2];
    const char *names[3] = {"the bare statements", "the bare statements prepared once", "the engine"};
    for (int r = 0; r < rounds; ++r) {
        Times t[3];
        // Which side goes first turns round by round.
        for (int k = 0; k < 3; ++k) {
            const int side = (r + k) % 3;
            const Left before = left();
            t[side] = timed(pairs, sides[side]);
            const Left after = left();
            if (after.history != before.history + 2 * pairs || after.loans != 0 || after.status != QLatin1String("IN")) {
                std::fprintf(stderr, "%s left %lld history rows of %lld, %lld loans, the item %s\n", names[side],
                             static_cast<long long>(after.history - before.history), 2LL * pairs,
                             static_cast<long long>(after.loans), qPrintable(after.status));
                return 1;
            }
        }
        for (int side = 0; side < 3; ++side) {
            wall[side].push_back(t[side].wall);
            cpu[side].push_back(t[side].cpu);
        }
        for (int base = 0; base < 2; ++base) {
            ratioWall[base].push_back(t[2].wall / t[base].wall);
            ratioCpu[base].push_back(t[2].cpu / t[base].cpu);
        }
    }
    if (failed) {
        std::fprintf(stderr, "a booking failed\n");
        return 1;
    }
    std::printf("%d rounds of %d book-out and book-in pairs each; load average %s before, %s after; each side's "
                "turn wrote its %d history rows and left the item in, its loan gone\n\n",
                rounds, pairs, loadBefore.constData(), loadAverage().constData(), 2 * pairs);
    std::printf("| Per pair | Bare | Bare, prepared once | Engine | Engine / bare: median (quartiles; lowest to "
                "highest) | Engine / bare prepared once |\n|---|---|---|---|---|---|\n");
    auto spread = [](const std::vector<double> &ratio) {
        return QString::asprintf("%.2f (%.2f to %.2f; %.2f to %.2f)", quantile(ratio, 0.5), quantile(ratio, 0.25),
                                 quantile(ratio, 0.75), quantile(ratio, 0), quantile(ratio, 1))
            .toStdString();
    };
    auto line = [&](const char *what, const std::vector<double> *t, const std::vector<double> *ratio) {
        std::printf("| %s | %.0f us | %.0f us | %.0f us | %s | %s |\n", what, quantile(t[0], 0.5),
                    quantile(t[1], 0.5), quantile(t[2], 0.5), spread(ratio[0]).c_str(), spread(ratio[1]).c_str());
    };
    line("wall time", wall, ratioWall);
    line("CPU time", cpu, ratioCpu);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::RecordingUi recording;
    ui::install(&recording);
    bool google = false;
    std::vector<int> numbers;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark", 11) == 0)
            google = true;
        else if (const int n = std::atoi(argv[i]); n > 0)
            numbers.push_back(n);
    }
    const int rc = google ? bench::runAll(argc, argv)
                          : interleaved(numbers.size() > 0 ? numbers[0] : 41, numbers.size() > 1 ? numbers[1] : 40);
    ui::install(nullptr);
    return rc;
}
