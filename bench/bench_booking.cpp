// One item booked out and back in by the booking engine against the same
// SQL statements run bare through Qt, one transaction per booking, on
// SQLite files holding 100,000 items, 10,000 users and 1,000,000 history
// rows. Both keep their connection between bookings (the engine its local
// files' connection, checked before each reuse) and write a booking in one
// transaction over the log file with the items file attached.
// The databases are generated into a temporary folder on first use.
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
#include <QSqlQuery>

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

QSqlDatabase connection(const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_") + name);
    db.setDatabaseName(du::localdbpath(name));
    if (!db.open())
        qFatal("cannot open %s", qPrintable(name));
    return db;
}

void generate()
{
    for (const QString &db : {init::itemsbase, init::userbase, init::logbase})
        du::createnewdb(db);
    du::dbcreatetablesB(init::itemsbase, QStringLiteral("items"));
    du::dbcreatetablesB(init::userbase, QStringLiteral("users"));
    for (const char *t : {"log", "curlist", "reservelist", "complist"})
        du::dbcreatetablesB(init::logbase, QLatin1String(t));

    QSqlDatabase items = connection(init::itemsbase);
    batch(items,
          QStringLiteral("INSERT INTO items (itemfield0, itemfield1, itemfield7, itemfield29, itemfield36) "
                         "VALUES (?, ?, 'IN', '1', '')"),
          kItems, [](int i) { return QVariantList{QStringLiteral("I%1").arg(i), QStringLiteral("Item %1").arg(i)}; });
    QSqlDatabase users = connection(init::userbase);
    batch(users, QStringLiteral("INSERT INTO users (userfield0, userfield1, userfield2, userfield3) VALUES (?, 'Ms', ?, ?)"),
          kUsers, [](int i) {
              return QVariantList{QStringLiteral("U%1").arg(i), QStringLiteral("First%1").arg(i),
                                  QStringLiteral("Sur%1").arg(i)};
          });
    QSqlDatabase log = connection(init::logbase);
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
    datastore::server = 0;
    // HX_BENCH_DIR keeps the generated databases between runs.
    const QString kept = qEnvironmentVariable("HX_BENCH_DIR");
    datastore::datalocation = kept.isEmpty() ? bench::tempDir().path() : kept;
    init::itemsbase = QStringLiteral("halvxitems");
    init::userbase = QStringLiteral("halvxusers");
    init::locbase = QStringLiteral("halvxloc");
    init::logbase = QStringLiteral("halvxlog");
    const bool generated = !kept.isEmpty() && QFileInfo::exists(du::localdbpath(init::logbase));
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

void BM_BookingEngine(benchmark::State &state)
{
    prepare();
    const QString name = QStringLiteral("\bFirst42\bSur42");
    for (auto _ : state) {
        if (!datastore::bookinout("OUT", "I4242", "U42", name, "", "", "T9", "2026-03-17", "1", 1, 0, "", "1.00",
                                  "0", "0.20", ""))
            state.SkipWithError("book-out failed");
        if (!datastore::bookinout("IN", "I4242", "U42", name, "", "", "T9", "", "0", 1, 0, "", "0", "0", "0", "U42"))
            state.SkipWithError("book-in failed");
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

// The statements of the same two bookings with the values worked out
// beforehand, each booking one transaction.
void BM_BareStatements(benchmark::State &state)
{
    prepare();
    // One connection with the items file attached: one transaction per
    // booking covers both files.
    QSqlDatabase log = connection(init::logbase);
    {
        QSqlQuery attach(log);
        attach.prepare(QStringLiteral("ATTACH DATABASE ? AS bookingitems"));
        attach.addBindValue(du::localdbpath(init::itemsbase));
        if (!attach.exec())
            qFatal("%s", qPrintable(attach.lastError().text()));
    }
    QSqlDatabase &items = log;
    const QDateTime now = QDateTime::currentDateTime();
    const QString date = datastore::bookingforms::sqldate(now.date());
    const QString time = datastore::bookingforms::timeofday(now.time());
    const QString secs = datastore::bookingforms::secondstext(now);
    auto run = [](QSqlDatabase &db, const QString &sql, const QVariantList &v) {
        QSqlQuery q(db);
        q.prepare(sql);
        for (int i = 0; i < v.size(); ++i)
            q.bindValue(i, v.at(i));
        if (!q.exec())
            qFatal("%s", qPrintable(q.lastError().text()));
        while (q.next()) {
        }
    };
    const QString insertLog = QStringLiteral(
        "INSERT INTO log (date, time, seconds, itemid, userid, username, status, dispnum, units, serial, price, "
        "discount, tax, week, usernamef) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (auto _ : state) {
        log.transaction();
        run(log, QStringLiteral("SELECT * FROM reservelist WHERE itemid = ?"), {"I4242"});
        run(log, insertLog,
            {date, time, secs, "I4242", "U42", "First42", "OUT", "T9", 1, "", "1.00", "0", "0.20", "11", "Sur42"});
        run(log, QStringLiteral("SELECT * FROM curlist WHERE itemid = ? AND userid = ?"), {"I4242", "U42"});
        run(log,
            QStringLiteral("INSERT INTO curlist (date, time, seconds, itemid, userid, username, status, units, "
                           "dispnum, serial, usernamef) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {date, time, "2026-03-17", "I4242", "U42", "First42", "OUT", 1, "T9", "", "Sur42"});
        run(items,
            QStringLiteral("UPDATE bookingitems.items SET itemfield7 = ?, itemfield9 = ?, itemfield10 = ?, itemfield11 = ?, "
                           "itemfield18 = ?, itemfield12 = ?, itemfield29 = ?, itemfield13 = ?, itemfield14 = ?, "
                           "itemfield17 = ? WHERE itemfield0 = ?"),
            {"OUT", "2026-03-17", date, time, secs, "U42", "0", date, time, secs, "I4242"});
        log.commit();

        log.transaction();
        run(log, insertLog,
            {date, time, secs, "I4242", "U42", "First42", "IN", "T9", 1, "", "-0", "-0", "-0", "11", "Sur42"});
        run(log, QStringLiteral("SELECT * FROM reservelist WHERE itemid = ?"), {"I4242"});
        run(log, QStringLiteral("SELECT * FROM curlist WHERE itemid = ? AND userid = ?"), {"I4242", "U42"});
        run(log, QStringLiteral("DELETE FROM curlist WHERE itemid = ? AND userid = ?"), {"I4242", "U42"});
        run(items,
            QStringLiteral("UPDATE bookingitems.items SET itemfield7 = ?, itemfield9 = ?, itemfield10 = ?, itemfield11 = ?, "
                           "itemfield18 = ?, itemfield12 = ?, itemfield29 = ?, itemfield13 = ?, itemfield14 = ?, "
                           "itemfield17 = ? WHERE itemfield0 = ?"),
            {"IN", date, date, time, secs, "", "1", date, time, secs, "I4242"});
        log.commit();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}

BENCHMARK(BM_BareStatements)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BookingEngine)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::RecordingUi recording;
    ui::install(&recording);
    const int rc = bench::runAll(argc, argv);
    ui::install(nullptr);
    return rc;
}
