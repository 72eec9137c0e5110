// The timed batch over 5,000 time-stamped scans (each line read, the ids
// written into the booking page, the page's book-out in its handheld form
// dated from the scan) against 5,000 bare booking transactions
// (datastore::bookinout) of the same items, on SQLite files of 5,000 items.
// Between passes every item is put back in.
//
//   bench_handheld [--benchmark_...]
#include "benchutil.h"
#include "db/databaseutils.h"
#include "db/schema.h"
#include "app/menucommands.h"
#include "app/partlinks.h"
#include "devices/handheld/batches.h"
#include "devices/handheld/mobilewindow.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "pages/booking/bookingpage.h"
#include "uicommon/Canvas.h"
#include "prefs/prefs.h"
#include "records/booking.h"
#include "records/recordscreen.h"
#include "state/appstate.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "ui/uiservice.h"

#include <QApplication>
#include <QDir>

#include <cstdio>

namespace {

namespace du = databaseutils;

// Both the number of item rows and the number of scans: each scan must find an item of its own,
// and the batch's check expects this many new log rows.
constexpr int kScans = 5000;

// The item table, the scan list and the bare bookings all take their ids from here, I0 to I4999,
// so they cannot drift apart.
QString itemOf(int i) { return QStringLiteral("I%1").arg(i); }

// The handheld import window the batch runs in, as the program opens it:
// the booking page stamps each booking with the scan's moment it holds.
handheld::mobilewindow *batchWindow = nullptr;

// Built on the first call and kept until the program ends. The messages it records are read back
// when a batch books too few scans.
ui::ScopedRecordingUi &quiet()
{
    static ui::ScopedRecordingUi rec;
    return rec;
}

// Resets the item fields and empties curlist but leaves the log table alone. The log therefore
// grows from pass to pass, and a pass can be judged only by the difference between two counts.
void putBack()
{
    du::DbHandle items = du::dbopen(init::dbNames.itemsbase);
    du::datasqlexecute(items, QStringLiteral("UPDATE items SET itemfield7 = 'IN', itemfield12 = '', itemfield29 = '1'"));
    du::dbclose(items);
    du::DbHandle log = du::dbopen(init::dbNames.logbase);
    du::datasqlexecute(log, QStringLiteral("DELETE FROM curlist"));
    du::dbclose(log);
}

void prepare()
{
    static bool done = false;
    if (done)
        return;
    // Set before the work starts, so set-up is tried once per process. If the import window fails
    // to open, later calls return at once and batchWindow stays null, which the timed batch has to
    // check for.
    done = true;
    // The folders and database names come first, since the databases created below are made under
    // them.
    bench::useLocalFolder(bench::tempDir().path());
    AppState::setSupportLoc(bench::tempDir().path());
    init::prefolder = bench::tempDir().filePath(QStringLiteral("Preferences"));
    QDir().mkpath(init::prefolder);
    datastore::dbconn.server = 0;
    init::dbNames.itemsbase = QStringLiteral("halvxitems");
    init::dbNames.userbase = QStringLiteral("halvxusers");
    init::dbNames.locbase = QStringLiteral("halvxloc");
    init::dbNames.logbase = QStringLiteral("halvxlog");
    for (const QString &db : {init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.locbase, init::dbNames.logbase})
        du::createnewdb(db);
    du::dbcreatetablesB(init::dbNames.itemsbase, QStringLiteral("items"));
    du::dbcreatetablesB(init::dbNames.userbase, QStringLiteral("users"));
    for (const char *t : {"log", "curlist", "reservelist", "complist"})
        du::dbcreatetablesB(init::dbNames.logbase, QLatin1String(t));
    du::DbHandle items = du::dbopen(init::dbNames.itemsbase);
    for (int i = 0; i < kScans; ++i)
        du::datasqlexecute(items,
                           QStringLiteral("INSERT INTO items (itemfield0, itemfield7, itemfield29, itemfield36) "
                                          "VALUES (?, 'IN', '1', '')"),
                           {itemOf(i)});
    du::dbclose(items);
    // The defaults go in before the bench's own settings, so that the values set below are the
    // ones that stand.
    init::setDefaultPrefs();
    auto &p = init::prefsdictionary;
    p.setValue(QStringLiteral("bookingmode"), 12);
    p.setValue(QStringLiteral("initialbooking"), QStringLiteral("OUT"));
    p.setValue(QStringLiteral("confirmbooking"), false);
    p.setValue(QStringLiteral("multiitem"), false);
    p.setValue(QStringLiteral("processname"), QStringLiteral("Done"));
    p.setValue(QStringLiteral("duedatequantity"), QStringLiteral("Do not evaluate"));
    p.setValue(QStringLiteral("limititems"), 0);
    p.setValue(QStringLiteral("createitems"), false);
    // The booking page as start-up wires it.
    app::installMenuCommands();
    // The commands and parts are wired before the import window is opened on the batch page.
    app::linkParts();
    mainwin::main &w = mainwin::instance();
    batchWindow = handheld::mobilewindow::openFor(0, mainwin::batchPage());
    if (!batchWindow)
        std::fprintf(stderr, "the handheld import window did not open\n");
    // The booking page as a booking leaves it: no quantity panel.
    w.BookQuantity()->clear();
    w.bookquancan()->hide();
}

// The list a text dump of 5,000 scans becomes, one second apart.
QString stampedList()
{
    // Each line is date, time and id, ended by a carriage return: scan 61 gives
    // 15/03/2012,09:01:01,I61. The last scan falls at 10:23:19, so the list never crosses
    // midnight.
    QString list;
    const QDateTime base(QDate(2012, 3, 15), QTime(9, 0, 0));
    for (int i = 0; i < kScans; ++i) {
        const QDateTime t = base.addSecs(i);
        list += t.date().toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(',') +
                t.time().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(',') + itemOf(i) + QChar(13);
    }
    return list;
}

// The rows the log holds: each pass must have booked every scan.
int logRows()
{
    // A count that cannot be read comes back as -1. If both counts around a pass fail, their
    // difference is 0 and not 5,000, so the pass is still reported as failed.
    du::DbHandle log = du::dbopen(init::dbNames.logbase);
    const du::FieldPtr n = du::firstcolumn(du::datasqlselect(log, QStringLiteral("SELECT count(*) FROM log")));
    du::dbclose(log);
    return n ? n->IntegerValue() : -1;
}

void BM_BareBookings(benchmark::State &state)
{
    prepare();
    for (auto _ : state) {
        // Putting the items back is kept off the clock, so a pass measures bookings alone.
        state.PauseTiming();
        putBack();
        state.ResumeTiming();
        for (int i = 0; i < kScans; ++i)
            benchmark::DoNotOptimize(datastore::bookinout(QStringLiteral("OUT"), itemOf(i), QStringLiteral("0000"),
                                                          {}, {}, {}, QStringLiteral("T1"), {}, QStringLiteral("1"), 1,
                                                          0, {}, QStringLiteral("0"), QStringLiteral("0"),
                                                          QStringLiteral("0"), {}));
    }
    // Gives a rate per booking: three passes make 15,000 items. The timed batch reports the same
    // figure, so the two rates compare directly.
    state.SetItemsProcessed(state.iterations() * kScans);
}

void BM_TimedBatch(benchmark::State &state)
{
    prepare();
    if (!batchWindow) {
        // Returning before the loop leaves this benchmark marked as failed while the bare
        // bookings, which need no window, can still run.
        state.SkipWithError("the handheld import window did not open");
        return;
    }
    // Built once outside the loop, as every pass reads the same text.
    const QString list = stampedList();
    for (auto _ : state) {
        state.PauseTiming();
        putBack();
        state.ResumeTiming();
        handheld::BatchInput in;
        in.scanList = list;
        // The batch gets pointers to the window's own date and time members, not copies, so that
        // the moment of a scan and the moment the booking page reads are one and the same.
        in.gbdate = &batchWindow->gbdate;
        in.gbtime = &batchWindow->gbtime;
        const int before = logRows();
        benchmark::DoNotOptimize(handheld::timedbatchprocess(mainwin::batchPage(), 0, in).processed);
        state.PauseTiming();
        // Checked with the clock stopped. A batch that skipped scans would look faster than it is,
        // so a shortfall ends the run with an error, after printing the first three recorded
        // messages.
        if (logRows() - before != kScans) {
            std::fprintf(stderr, "booked %d of %d: %s\n", logRows() - before, kScans,
                         qPrintable(quiet().ui.messages().mid(0, 3).join(QStringLiteral(" | "))));
            state.SkipWithError("the batch did not book every scan");
            break;
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kScans);
}

BENCHMARK(BM_BareBookings)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TimedBatch)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // The platform is read when QApplication is constructed, so it must be set before that line.
    // Offscreen lets the windows exist without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A support folder of the run's own.
    qputenv("XDG_DATA_HOME", bench::tempDir().path().toLocal8Bit());
    QApplication app(argc, argv);
    // Called before any benchmark, so that messages raised during set-up are recorded too.
    quiet();
    return bench::runAll(argc, argv);
}
