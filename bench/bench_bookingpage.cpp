// One item booked out and back in through the booking page, keys typed
// into the page's fields of the main window as start-up wires it, against
// the same two bookings made by the booking engine, for a user who holds
// 0, 20 and 500 loans already (the page lists them after every booking).
// Local SQLite files: 20,000 items, 1,000 users.
//
//   bench_bookingpage [rounds] [pairs per round]
//   bench_bookingpage page|engine [pairs] [loans]
//   bench_bookingpage paints [pairs] [loans]
//   bench_bookingpage shots DIR [pairs]
//
// The second form runs one side alone, for a profiler. The third counts the
// paint events of the page's pairs, widget by widget, and the area they
// painted. The fourth drives the page's pairs at 0 and 20 loans and saves
// the main window after each Return and after each focus move of a walk
// through the page's fields, twice: as grab() draws it afresh
// (NAME-grab.png) and as the event loop left it painted (NAME-screen.png,
// the window's backing store: a part that was not painted again though it
// changed shows there). Two runs' folders compare file by file.
//
// Each round runs both sides in turn (which goes first alternates), a few
// book-out and book-in pairs of each, and the ratio page / engine is taken
// round by round, so a change in the machine's load moves both sides of a
// round alike. Prints the load, the median wall and CPU time per pair of
// each side and the median and range of both ratios (TMPDIR=/dev/shm keeps
// the disk's syncs out of the wall time); checks that both sides wrote the
// same history rows and left the loans as they found them.
#include "benchutil.h"

#include "app/menucommands.h"
#include "app/partlinks.h"
#include "db/databaseutils.h"
#include "db/schema.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "prefs/prefs.h"
#include "records/booking.h"
#include "records/recordscreen.h"
#include "state/appstate.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "ui/uiservice.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <vector>

namespace {

namespace du = databaseutils;

constexpr int kItems = 20000;
constexpr int kUsers = 1000;
const QString kUser = QStringLiteral("U7");

int count(const QString &base, const QString &sql)
{
    du::DbHandle db = du::dbopen(base);
    const du::FieldPtr n = du::firstcolumn(du::datasqlselect(db, sql));
    du::dbclose(db);
    return n ? int(n->IntegerValue()) : -1;
}

void exec(const QString &base, const QString &sql, const QVariantList &values = {})
{
    du::DbHandle db = du::dbopen(base);
    if (!du::datasqlexecute(db, sql, values))
        qFatal("%s", qPrintable(db->ErrorMessage()));
    du::dbclose(db);
}

void prepare()
{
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
    {
        du::DbHandle items = du::dbopen(init::dbNames.itemsbase);
        items->BeginTransaction();
        for (int i = 0; i < kItems; ++i)
            du::datasqlexecute(items,
                               QStringLiteral("INSERT INTO items (itemfield0, itemfield1, itemfield7, itemfield29, "
                                              "itemfield36) VALUES (?, ?, 'IN', '1', '')"),
                               {QStringLiteral("I%1").arg(i), QStringLiteral("Item %1").arg(i)});
        du::endtransaction(items, true);
        du::dbclose(items);
        du::DbHandle users = du::dbopen(init::dbNames.userbase);
        users->BeginTransaction();
        for (int i = 0; i < kUsers; ++i)
            du::datasqlexecute(users,
                               QStringLiteral("INSERT INTO users (userfield0, userfield1, userfield2, userfield3) "
                                              "VALUES (?, 'Ms', ?, ?)"),
                               {QStringLiteral("U%1").arg(i), QStringLiteral("First%1").arg(i),
                                QStringLiteral("Sur%1").arg(i)});
        du::endtransaction(users, true);
        du::dbclose(users);
    }
    init::setDefaultPrefs();
    auto &p = init::prefsdictionary;
    p.setValue(QStringLiteral("bookingmode"), 0);
    p.setValue(QStringLiteral("initialbooking"), QStringLiteral("OUT"));
    p.setValue(QStringLiteral("processname"), QStringLiteral("Done"));
    p.setValue(QStringLiteral("duedatequantity"), QStringLiteral("Do not evaluate"));
    p.setValue(QStringLiteral("multiitem"), false);
    p.setValue(QStringLiteral("confirmbooking"), false);
    p.setValue(QStringLiteral("limititems"), 0);
    p.setValue(QStringLiteral("createitems"), false);
    init::data1title = QStringLiteral("item");
    init::data2title = QStringLiteral("user");
    init::data3title = QStringLiteral("location");
    init::numusers = kUsers;
    init::numitems = kItems;

    // The booking page as start-up wires it.
    app::installMenuCommands();
    app::linkParts();
    datastore::recordscreen().install(&mainwin::recordScreen());
    mainwin::main &w = mainwin::instance();
    w.imposcre = 0;
    w.dispctrl = mainwin::main::PlainBooking;
    w.TabPanel1()->setPanelCount(13);
    w.TabPanel1()->setValue(1);
    w.Toplabel()->setText(QStringLiteral("Book In/Out"));
    w.due()->show();
    w.BookQuantity()->clear();
    w.bookquancan()->hide();
    w.show();
    QApplication::setActiveWindow(&w);
}

// The user holds loans items I10000 and on (booked by the engine, as the
// page would have booked them).
void holdLoans(int loans)
{
    exec(init::dbNames.logbase, QStringLiteral("DELETE FROM curlist"));
    exec(init::dbNames.itemsbase, QStringLiteral("UPDATE items SET itemfield7 = 'IN', itemfield12 = '', itemfield29 = '1'"));
    for (int i = 0; i < loans; ++i)
        if (!datastore::bookinout("OUT", QStringLiteral("I%1").arg(10000 + i), kUser, "\bFirst7\bSur7", "", "", "T1",
                                  "2026-03-17", "1", 1, 0, "", "0", "0", "0", ""))
            qFatal("could not lend the user's loans");
}

// Called after each Return of a pair once the event loop painted the
// window (the shots mode saves the window there).
std::function<void(const char *)> g_afterReturn;

void afterReturn(const char *what)
{
    if (g_afterReturn)
        g_afterReturn(what);
}

// The keys as a user types them, and the window painted afterwards as the
// event loop paints it once the page's work is through: the page's time
// includes what the operator waits to see.
void typeInto(QWidget *field, const QString &text, const char *what)
{
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    afterReturn(what);
}

// Item n out to the user and back in, typed into the page.
void pagePair(int n)
{
    mainwin::main &w = mainwin::instance();
    const QString item = QStringLiteral("I%1").arg(n);
    typeInto(w.userid(), kUser, "out-user");
    typeInto(w.itemid(), item, "out-item");
    if (QApplication::focusWidget() != w.dueback())
        qFatal("the page did not ask for the due date of %s", qPrintable(item));
    QTest::keyClick(w.dueback(), Qt::Key_Return);
    QCoreApplication::processEvents();
    afterReturn("out-due");
    typeInto(w.userid(), kUser, "in-user");
    typeInto(w.itemid(), item, "in-item");
}

// The same two bookings made by the engine.
void enginePair(int n)
{
    const QString item = QStringLiteral("I%1").arg(n);
    if (!datastore::bookinout("OUT", item, kUser, "\bFirst7\bSur7", "", "", "T9", "2026-03-17", "1", 1, 0, "", "0",
                              "0", "0", "") ||
        !datastore::bookinout("IN", item, kUser, "\bFirst7\bSur7", "", "", "T9", "", "0", 1, 0, "", "0", "0", "0",
                              kUser))
        qFatal("the engine refused a booking of %s", qPrintable(item));
}

double seconds(const std::function<void()> &f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The process's CPU seconds so far: a booking's wall time on a loaded
// machine is mostly its wait for the disk (each commit syncs the files),
// the same on both sides; the CPU time is the work itself.
double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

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

// Counts the paint events each widget receives and the area they ask for.
class PaintCounter : public QObject {
public:
    struct Count {
        int paints = 0;
        qint64 area = 0;
    };
    QMap<QString, Count> counts;
    bool verbose = false;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && o->isWidgetType()) {
            auto *w = static_cast<QWidget *>(o);
            QString name = QString::fromLatin1(w->metaObject()->className());
            if (!w->objectName().isEmpty())
                name += QLatin1Char(' ') + w->objectName();
            Count &c = counts[name];
            ++c.paints;
            const QRegion &region = static_cast<QPaintEvent *>(e)->region();
            for (const QRect &r : region)
                c.area += qint64(r.width()) * r.height();
            if (verbose) {
                const QRect b = region.boundingRect().translated(w->mapTo(w->window(), QPoint(0, 0)));
                QString text;
                if (auto *l = qobject_cast<QLabel *>(w))
                    text = QStringLiteral(" [") + l->text() + QStringLiteral("]");
                else if (auto *l = qobject_cast<QLineEdit *>(w))
                    text = QStringLiteral(" {") + l->text() + QStringLiteral("}");
                std::printf("  %-40s %4d,%-4d %4dx%-4d in %d rects%s%s\n", qPrintable(name), b.x(), b.y(), b.width(),
                            b.height(), int(region.rectCount()), w->testAttribute(Qt::WA_OpaquePaintEvent) ? " opaque" : "", qPrintable(text.left(60)));
            }
        }
        return false;
    }
};

int paints(int pairs, int loans)
{
    prepare();
    holdLoans(loans);
    pagePair(0); // warm
    PaintCounter counter;
    counter.verbose = qEnvironmentVariableIsSet("HX_PAINTS_VERBOSE");
    if (counter.verbose)
        g_afterReturn = [](const char *what) { std::printf("-- after %s\n", what); };
    qApp->installEventFilter(&counter);
    // Verbose, each text the page puts into its fields is said as well: a
    // text set and taken back within one key repaints what did not change.
    if (counter.verbose) {
        mainwin::main &w = mainwin::instance();
        for (QLineEdit *f : {static_cast<QLineEdit *>(w.userid()), static_cast<QLineEdit *>(w.itemid()), static_cast<QLineEdit *>(w.dueback())})
            QObject::connect(f, &QLineEdit::textChanged, [f](const QString &t) { std::printf("    text %s {%s}\n", qPrintable(f->objectName()), qPrintable(t)); });
    }
    for (int i = 1; i <= pairs; ++i)
        pagePair(i);
    qApp->removeEventFilter(&counter);
    g_afterReturn = nullptr;
    std::vector<std::pair<QString, PaintCounter::Count>> rows(counter.counts.keyValueBegin(),
                                                              counter.counts.keyValueEnd());
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.second.area > b.second.area; });
    std::printf("%d pairs at %d loans: paints, pixels asked for, widget\n", pairs, loans);
    int all = 0;
    qint64 area = 0;
    for (const auto &[name, c] : rows) {
        std::printf("%6d %10lld  %s\n", c.paints, (long long)c.area, qPrintable(name));
        all += c.paints;
        area += c.area;
    }
    std::printf("%6d %10lld  in all\n", all, (long long)area);
    return 0;
}

// The window as grab() draws it and as the event loop painted it.
void saveShots(const QDir &dir, const QString &name)
{
    mainwin::main &w = mainwin::instance();
    if (!w.grab().save(dir.filePath(name + QStringLiteral("-grab.png"))))
        qFatal("could not save %s", qPrintable(name));
    const QPixmap screen = w.windowHandle()->screen()->grabWindow(w.winId());
    if (screen.isNull() || !screen.save(dir.filePath(name + QStringLiteral("-screen.png"))))
        qFatal("could not save the painted window at %s", qPrintable(name));
}

int shots(const QString &folder, int pairs)
{
    QDir dir(folder);
    if (!dir.mkpath(QStringLiteral(".")))
        qFatal("no folder %s", qPrintable(folder));
    // A steady text cursor: a blinking one shows or not by the clock.
    QApplication::setCursorFlashTime(0);
    prepare();
    mainwin::main &w = mainwin::instance();
    QString prefix;
    int shot = 0;
    g_afterReturn = [&](const char *what) {
        saveShots(dir, QStringLiteral("%1-%2-%3").arg(prefix).arg(shot++, 3, 10, QLatin1Char('0')).arg(QLatin1String(what)));
    };
    for (const int loans : {0, 20}) {
        holdLoans(loans);
        prefix = QStringLiteral("loans%1").arg(loans, 2, 10, QLatin1Char('0'));
        shot = 0;
        for (int i = 0; i < pairs; ++i)
            pagePair(100 + i);
        // The focus walked through the page's fields by Tab and back, and
        // given to each of the three by a click.
        for (int k = 0; k < 4; ++k) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_Tab);
            QCoreApplication::processEvents();
            afterReturn("tab");
        }
        for (int k = 0; k < 4; ++k) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, Qt::Key_Tab,
                            Qt::ShiftModifier);
            QCoreApplication::processEvents();
            afterReturn("backtab");
        }
        for (QWidget *field : {static_cast<QWidget *>(w.itemid()), static_cast<QWidget *>(w.dueback()),
                               static_cast<QWidget *>(w.userid())}) {
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(4, field->height() / 2));
            QCoreApplication::processEvents();
            afterReturn("click");
        }
    }
    g_afterReturn = nullptr;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::ScopedRecordingUi quiet;
    if (argc > 1 && qstrcmp(argv[1], "paints") == 0)
        return paints(argc > 2 ? std::max(1, std::atoi(argv[2])) : 10, argc > 3 ? std::atoi(argv[3]) : 0);
    if (argc > 2 && qstrcmp(argv[1], "shots") == 0) {
        const int rc = shots(QString::fromLocal8Bit(argv[2]), argc > 3 ? std::max(1, std::atoi(argv[3])) : 3);
        const QStringList said = quiet.ui.messages();
        if (!said.isEmpty())
            std::printf("the program said: %s\n", qPrintable(said.join(QStringLiteral(" / "))));
        return said.isEmpty() ? rc : 1;
    }
    if (argc > 1 && (qstrcmp(argv[1], "page") == 0 || qstrcmp(argv[1], "engine") == 0)) {
        const bool onPage = qstrcmp(argv[1], "page") == 0;
        const int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
        prepare();
        holdLoans(argc > 3 ? std::atoi(argv[3]) : 0);
        const double t = seconds([&] {
            for (int i = 0; i < pairs; ++i)
                onPage ? pagePair(i) : enginePair(i);
        });
        std::printf("%s: %.2f ms a pair\n", argv[1], t * 1e3 / pairs);
        return quiet.ui.messages().isEmpty() ? 0 : 1;
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    prepare();
    std::printf("%d rounds of %d book-out and book-in pairs a side; load average %s before\n\n", rounds, pairs,
                loadAverage().constData());
    std::printf("| Loans held | Page, per pair (wall / CPU) | Engine, per pair (wall / CPU) | Page / engine, wall: "
                "median (lowest to highest) | Page / engine, CPU |\n|---|---|---|---|---|\n");
    int next = 0;
    for (const int loans : {0, 20, 500}) {
        holdLoans(loans);
        // Warm both: the connection kept, the statements made, the list shown.
        pagePair(next++);
        enginePair(next++);
        std::vector<double> page, engine, ratio, pageCpu, engineCpu, ratioCpu;
        for (int r = 0; r < rounds; ++r) {
            double t[2] = {0, 0};
            double c[2] = {0, 0};
            for (int k = 0; k < 2; ++k) {
                const int side = (r + k) % 2;
                const int logBefore = count(init::dbNames.logbase, QStringLiteral("SELECT count(*) FROM log"));
                const double cpu = cpuSeconds();
                t[side] = seconds([&] {
                    for (int i = 0; i < pairs; ++i)
                        side == 0 ? pagePair(next++) : enginePair(next++);
                }) / pairs;
                c[side] = (cpuSeconds() - cpu) / pairs;
                // The same work on both sides: two history rows a pair, and
                // the user's loans as they were.
                const int written = count(init::dbNames.logbase, QStringLiteral("SELECT count(*) FROM log")) - logBefore;
                const int held = count(init::dbNames.logbase, QStringLiteral("SELECT count(*) FROM curlist"));
                if (written != 2 * pairs || held != loans)
                    qFatal("%s wrote %d history rows for %d pairs and left %d loans of %d", side ? "engine" : "page",
                           written, pairs, held, loans);
            }
            page.push_back(t[0]);
            engine.push_back(t[1]);
            ratio.push_back(t[0] / t[1]);
            pageCpu.push_back(c[0]);
            engineCpu.push_back(c[1]);
            ratioCpu.push_back(c[0] / c[1]);
        }
        std::printf("| %d | %.2f / %.2f ms | %.2f / %.2f ms | %.2f (%.2f to %.2f) | %.2f (%.2f to %.2f) |\n", loans,
                    quantile(page, 0.5) * 1e3, quantile(pageCpu, 0.5) * 1e3, quantile(engine, 0.5) * 1e3,
                    quantile(engineCpu, 0.5) * 1e3, quantile(ratio, 0.5), quantile(ratio, 0), quantile(ratio, 1),
                    quantile(ratioCpu, 0.5), quantile(ratioCpu, 0), quantile(ratioCpu, 1));
        std::fflush(stdout);
    }
    const QStringList said = quiet.ui.messages();
    if (!said.isEmpty())
        std::printf("\nthe program said: %s\n", qPrintable(said.join(QStringLiteral(" / "))));
    std::printf("\nload average %s after\n", loadAverage().constData());
    return said.isEmpty() ? 0 : 1;
}
