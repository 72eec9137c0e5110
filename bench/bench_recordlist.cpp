// The record list against a QTableView over a QSqlQueryModel, on SQLite item
// tables of 10,000, 100,000 and 1,000,000 rows, both 967 x 424 pixels and
// painted offscreen: (a) a listing to its first screen painted, (b) a jump
// to the last page, (c) a scroll by one row, (d) a header sort.
//
// The record list is the data-on-demand list box with an owner that reads
// its rows as the record list page does: listrun::RecordRows (windows of
// rows, the numbering row left out by the statement; the first window shown
// before the rows are counted, the count taken after the first paint) and a
// sort as one ORDER BY run in the database, keeping the count. The peer runs
// the same statement. RecordList_ListingCounted times the listing with its
// count, which the page takes after the first screen is painted.
//
// The items table is made as the program makes it: the id column is its
// key.
//
// FindListLayout_* run the program's own find (the find field's Return on
// the start page, "containing" mode) through the main window as start-up
// wires it, with the personality's "Item List" list layout (data-text
// columns): to the first screen painted, and its growth of peak memory with
// the found rows counted and the last page shown; set against
// the same find's rows listed through the same page with no list layout
// (FindNoLayout_Listing: the selection's first six columns, as the page
// shows a listing without a list layout; the program's find itself refuses
// to run without its list layout, so this case runs the find's own steps on
// the statement the find built, from the same start page, leaving out only
// the layout), against
// RecordList_Listing (no layout, no main window) and the same find on a
// layout with no columns.
//
// Run with QT_QPA_PLATFORM=offscreen. HX_BENCH_DIR keeps the generated
// files between runs; HX_BENCH_SHOT=<folder> saves the find cases' list as
// last painted there (itemlist.png, nocolumns.png, nolayout.png);
// HX_BENCH_FINDS=<n> adds the three find cases at 1M rows for exactly n
// first screens (FindListLayout_Fixed, ...), for callgrind and strace.
// Between first screens the events the window posted are delivered, as the
// program's event loop does, outside the time. "rss_growth_mb" is the growth of the process's peak
// resident memory during the benchmark: run one benchmark per process
// (--benchmark_filter) to compare it.
#include "benchutil.h"
#include "app/App.h"
#include "state/appstate.h"
#include "state/filetypes.h"
#include "pages/recordlist/findfield.h"
#include "app/menucommands.h"
#include "app/partlinks.h"
#include "mainwindow/lb_dataondemand.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/services.h"
#include "db/schema.h"
#include "layout/labelmodel.h"
#include "records/datastore.h"
#include "records/listrun.h"
#include "records/recordrows.h"
#include "records/recordscreen.h"
#include "records/openlayout.h"
#include "state/labelrun.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QTableView>
#include <QHeaderView>
#include <QSqlQuery>

#include <map>
#include <memory>
#include "support/editorlayout.h"

namespace {

namespace du = databaseutils;

constexpr int kWidth = 967;
constexpr int kHeight = 424;
const QString kSelect = QStringLiteral("SELECT * FROM items");
// The statement the record list runs for its rows, and so the peer's.
const QString kRowsSql = QStringLiteral("SELECT * FROM (SELECT * FROM items) hx_list WHERE itemfield0 <> '*****'");

// The items file of that many rows (one of them the numbering row), made
// once and kept.
QString itemsBase(int rows)
{
    const QString base = QStringLiteral("benchlistkey%1").arg(rows);
    static std::map<int, bool> made;
    if (made[rows])
        return base;
    made[rows] = true;
    bench::useLocalFolder(bench::keptFolder());
    if (QFile::exists(datastore::dbconn.datalocation + base + QStringLiteral(".hdb")))
        return base;
    bench::makeItemsFile(
        base, {QStringLiteral("CREATE TABLE items (itemfield0 varchar(50) NOT NULL, itemfield1 TEXT, itemfield2 TEXT, "
                              "itemfield3 TEXT, itemfield4 TEXT, itemfield5 TEXT, itemfield16 TEXT, "
                              "primary key (itemfield0))"),
               QStringLiteral("INSERT INTO items VALUES ('*****', '', '', '', '', '', '')"),
               QStringLiteral("INSERT INTO items WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE "
                              "i < %1) SELECT 'ASSET-' || (1000000 + i), 'Widget ' || ((i * 7919) % 99991), 'Tools', "
                              "'Acme', 'M-' || (i % 50), 'SN' || i, (i * 31) % 1000 FROM c")
                   .arg(rows - 1)});
    return base;
}

// The items file of that many rows in the program's own items table (every
// column the find searches), for the find cases; made once and kept.
QString findItemsBase(int rows)
{
    const QString base = QStringLiteral("benchfind%1").arg(rows);
    static std::map<int, bool> made;
    if (made[rows])
        return base;
    made[rows] = true;
    bench::useLocalFolder(bench::keptFolder());
    if (QFile::exists(datastore::dbconn.datalocation + base + QStringLiteral(".hdb")))
        return base;
    databaseutils::createnewdb(base);
    const du::DbHandle h = du::dbopen(base);
    if (!h)
        qFatal("cannot open the items file");
    du::dbcreatetablesOn(h, QStringLiteral("items"));
    for (const QString &sql :
         {QStringLiteral("INSERT INTO items (itemfield0, itemfield1) VALUES ('*****', '')"),
          QStringLiteral("INSERT INTO items (itemfield0, itemfield1, itemfield2, itemfield3, itemfield4, itemfield5, "
                         "itemfield7, itemfield16) WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c "
                         "WHERE i < %1) SELECT 'ASSET-' || (1000000 + i), 'Widget ' || ((i * 7919) % 99991), "
                         "'Tools', 'Acme', 'M-' || (i % 50), 'SN' || i, 'IN', (i * 31) % 1000 FROM c")
              .arg(rows - 1)})
        if (!du::datasqlexecute(h, sql))
            qFatal("cannot fill the items file");
    du::dbclose(h);
    return base;
}

long peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// The record list page's part: rows on request from the windows of rows.
struct PageOwner : mainwin::LB_DataOnDemand::Owner {
    mainwin::LB_DataOnDemand *list = nullptr;
    QScrollBar *bar = nullptr;
    std::shared_ptr<listrun::RecordRows> rows;
    void Open(QScrollBar *&scrollBar) override { scrollBar = bar; }
    void RequestRowData(int dataRow) override
    {
        const QStringList cells = rows->row(dataRow);
        for (int c = 0; c < 6; ++c)
            list->setCell(dataRow, c, cells.value(c));
    }
};

struct OurList {
    QWidget window;
    mainwin::LB_DataOnDemand *list = new mainwin::LB_DataOnDemand(&window);
    QScrollBar *bar = new QScrollBar(&window);
    PageOwner owner;
    du::DbHandle db;
    explicit OurList(const QString &base) : db(du::dbopen(base))
    {
        window.resize(kWidth + 20, kHeight);
        list->setGeometry(0, 0, kWidth, kHeight);
        bar->setGeometry(kWidth, 0, 16, kHeight);
        list->ForwardRequestsOnly = true;
        list->VisibleRowRoundingPref = 1;
        list->setHasHeading(true);
        list->setDefaultRowHeight(22);
        owner.list = list;
        owner.bar = bar;
        list->setOwner(&owner);
        QObject::connect(bar, &QScrollBar::valueChanged, list, [this](int v) { list->setScrollPosition(v); });
    }
    // As the page shows a listing: the rows of the first window at once,
    // the count later (counted()); a sort reads the same rows in its order,
    // keeping the count.
    void listing(const QString &order)
    {
        owner.rows = order.isEmpty() || !owner.rows ? std::make_shared<listrun::RecordRows>(db, kSelect, order)
                                                    : std::make_shared<listrun::RecordRows>(*owner.rows, order);
        list->setColumnCount(6);
        list->Reset(owner.rows->rowsKnown(), 0, true);
    }
    // What the page does once the first screen is painted: the rows counted,
    // the list given their number where it stands.
    void counted() { list->Reset(owner.rows->count(), list->ScrollPosition(), true, list->SelectedRows()); }
    void paint() { benchmark::DoNotOptimize(list->grab()); }
};

struct PeerList {
    QTableView view;
    QSqlQueryModel model;
    QSqlDatabase db;
    explicit PeerList(const QString &base)
    {
        const QString name = QStringLiteral("peer") + base;
        db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name)
                                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(datastore::dbconn.datalocation + base + QStringLiteral(".hdb"));
        db.open();
        view.resize(kWidth, kHeight);
        view.verticalHeader()->setDefaultSectionSize(22);
        view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        view.verticalHeader()->hide();
        view.setModel(&model);
    }
    void listing(const QString &order) { model.setQuery(QSqlQuery(kRowsSql + order, db)); }
    void counted() {}
    void paint() { benchmark::DoNotOptimize(view.grab()); }
};

// The program's find on the record list, through the main window as
// start-up wires it, over the items file; the personality's "Item List"
// (or, withColumns false, a list layout without columns) in the label
// templates folder.
struct FoundList {
    // Messages are kept, not shown (a shown box would wait for a click).
    ui::ScopedRecordingUi rec;
    mainwin::LB_DataOnDemand *list = nullptr;
    QString shotName;
    explicit FoundList(const QString &itemsFile, bool withColumns = true)
        : shotName(withColumns ? QStringLiteral("itemlist.png") : QStringLiteral("nocolumns.png"))
    {
        // The find's own items file of the same size (the program's table).
        const QString base = findItemsBase(itemsFile.mid(QStringLiteral("benchlistkey").size()).toInt());
        static bool wired = false;
        if (!wired) {
            wired = true;
            app::installMenuCommands();
            app::linkParts();
        }
        // Made as the program makes it; its opening installs its handlers
        // (once: a second install would run each page change's handlers
        // twice).
        mainwin::destroyInstance();
        mainwin::instance();
        list = dynamic_cast<mainwin::LB_DataOnDemand *>(mainwin::instance().ListBox1());
        if (!list)
            qFatal("the record list is not the data-on-demand list box");
        list->resize(kWidth, kHeight);
        init::dbNames.itemsbase = base;
        init::numitems = 1;
        init::data1title = QStringLiteral("item");
        const QString layout = QDir(datastore::GetLabelTemplatesFolder()).filePath(QStringLiteral("Item List"));
        QDir().mkpath(QFileInfo(layout).path());
        QFile::remove(layout);
        if (withColumns) {
            if (!QFile::copy(QStringLiteral(HX_SOURCE_DIR "/share/HalvexPro/support/Personalities/Default/English/"
                                            "DefaultLists/Item List"),
                             layout))
                qFatal("cannot copy the Item List layout");
        } else {
            QFile f(layout);
            if (!f.open(QIODevice::WriteOnly) ||
                f.write("<Label|T=10|L=10|A=1|D=40|W=190|H=6|select * from items|halvxitems|PW=210|PH=297|False|>\r"
                        "<Vers=0>\r<Title=Item List>\r<Header=0>\r</Header>\r<Body=6>\r</Body>\r") < 0)
                qFatal("cannot write the list layout");
        }
    }
    ~FoundList() { LabelManager::setCurrentLabelLayout(testutil::editorDocument(), nullptr); }
    // The find as typed on the start page: "Widget" in every item's name.
    void listing(const QString &)
    {
        mainwin::main &w = mainwin::instance();
        w.TabPanel1()->setValue(0);
        w.findctrl = 10;
        w.Search()->setText(QStringLiteral("Widget"));
        recordlist::dofind();
        if (w.TabPanel1()->value() != 3 || list->ListCountDOD() <= 0)
            qFatal("the find listed nothing: %s", qPrintable(rec.ui.messages().join(QLatin1Char(' '))));
    }
    // The count the page takes once the first screen is painted.
    void counted() { QCoreApplication::processEvents(); }
    void paint() { benchmark::DoNotOptimize(list->grab()); }
};

template <class List>
void run(benchmark::State &state, int step)
{
    const int rows = static_cast<int>(state.range(0));
    const QString base = itemsBase(rows);
    const long before = peakRssKb();
    List l(base);
    l.listing(QString());
    l.paint();
    l.counted();
    int sortDirection = 0;
    for (auto _ : state) {
        switch (step) {
        case 0: // the listing to its first screen painted
            l.listing(QString());
            l.paint();
            // What the program's event loop does once the find has
            // returned (the page's posted updates and layouts), left out of
            // the time: undelivered, they would pile up from one find to
            // the next and each new one is merged into them by a scan of
            // the whole queue. The count posted behind the first screen is
            // dropped (a scan of the whole selection, not timed here).
            if constexpr (std::is_base_of_v<FoundList, List>) {
                state.PauseTiming();
                QCoreApplication::removePostedEvents(nullptr, QEvent::MetaCall);
                QCoreApplication::sendPostedEvents();
                state.ResumeTiming();
            }
            break;
        case 4: // the listing to its first screen painted and its rows counted
            l.listing(QString());
            l.paint();
            l.counted();
            break;
        case 1: // to the last page and back to the top
            if constexpr (std::is_same_v<List, PeerList>) {
                // The model knows the last row only once it has fetched
                // every row before it.
                while (l.model.canFetchMore())
                    l.model.fetchMore();
                l.view.scrollToBottom();
                l.paint();
                state.PauseTiming();
                l.listing(QString());
                l.paint();
                state.ResumeTiming();
            } else {
                // The list knows its length: the rows were counted after the
                // first screen (as the page's event loop does).
                l.list->setScrollPosition(l.list->ListCountDOD());
                l.paint();
                state.PauseTiming();
                l.list->setScrollPosition(0);
                l.paint();
                state.ResumeTiming();
            }
            break;
        case 2: // one row down (back to the top after 1,000)
            if constexpr (std::is_same_v<List, PeerList>) {
                QScrollBar *bar = l.view.verticalScrollBar();
                bar->setValue(bar->value() >= 1000 ? 0 : bar->value() + 1);
            } else {
                l.list->setScrollPosition(l.list->ScrollPosition() >= 1000 ? 0 : l.list->ScrollPosition() + 1);
            }
            l.paint();
            break;
        case 3: { // a header sort, ascending and descending in turn
            // Ours sorts as the record list page does, in the words order
            // its local connection gives; the peer's model in the bytes order
            // of the library's own.
            du::DbHandle on;
            if constexpr (std::is_same_v<List, OurList>)
                on = l.db;
            const QString order = listrun::sortClause(QStringLiteral("itemfield1"), false, sortDirection++ % 2 == 1, 0, on);
            l.listing(order);
            l.paint();
            break;
        }
        }
    }
    state.counters["rss_growth_mb"] = double(peakRssKb() - before) / 1024.0;
    // HX_BENCH_SHOT names a folder: the find's list as last painted is saved
    // there, to compare the pictures of two builds.
    if constexpr (std::is_base_of_v<FoundList, List>)
        if (const QString shots = qEnvironmentVariable("HX_BENCH_SHOT"); !shots.isEmpty())
            l.list->grab().save(QDir(shots).filePath(l.shotName));
}

// The find with the "Item List" layout: the first screen (a), and the peak
// memory once its rows are counted and the last page painted.
void FindListLayout_Listing(benchmark::State &s) { run<FoundList>(s, 0); }
void FindListLayout_LastPage(benchmark::State &state)
{
    const QString base = itemsBase(static_cast<int>(state.range(0)));
    const long before = peakRssKb();
    FoundList l(base);
    for (auto _ : state) {
        l.listing(QString());
        l.paint();
        l.counted();
        l.list->setScrollPosition(l.list->ListCountDOD());
        l.paint();
    }
    state.counters["rss_growth_mb"] = double(peakRssKb() - before) / 1024.0;
}
// The same find on a list layout without columns.
struct FoundNoColumns : FoundList {
    explicit FoundNoColumns(const QString &base) : FoundList(base, false) {}
};
void FindNoColumns_Listing(benchmark::State &s) { run<FoundNoColumns>(s, 0); }
// The same find with no list layout: the find's statement (as the find
// with the "Item List" layout built it) run through the find's own steps
// (the check for hits, the list print into the record list page, the page
// shown and reset) with no list layout current, so the page shows the
// selection's first six columns: as many text cells as the "Item List".
struct FoundNoLayout : FoundList {
    explicit FoundNoLayout(const QString &base) : FoundList(base)
    {
        shotName = QStringLiteral("nolayout.png");
        // One find with the layout: the page, the find's statement and the
        // list print's target as the find leaves them.
        FoundList::listing(QString());
        found = datastore::gsearch;
    }
    void listing(const QString &)
    {
        mainwin::main &w = mainwin::instance();
        // From the start page, as the find is typed: the find's change to
        // the record list page is not the layout's cost.
        w.TabPanel1()->setValue(0);
        w.Search()->setText(QStringLiteral("Widget"));
        LabelManager::setCurrentLabelLayout(testutil::editorDocument(), nullptr);
        w.ScrollBar4()->setValue(0);
        w.countfiel()->setText(QString());
        const du::DbHandle db = du::dbopen(init::dbNames.itemsbase);
        datastore::gsearch = found;
        parselabels::templist() = datastore::recordscreen()->recordList();
        du::RecordSetPtr rs = du::datasqlselect(db, found.sql, found.values);
        const bool hits = rs && !rs->atEOF();
        if (rs)
            rs->Close();
        rs.reset();
        if (!hits)
            qFatal("the find's statement found nothing");
        QString ran;
        parselabels::printlabel(testutil::editorLayout(), nullptr, ran, -3, 0, 0);
        datastore::recordscreen()->showFound(QStringLiteral("Items Found"));
        if (const auto rows = listrun::currentRows(); rows && rows->rowsKnown() > 0) {
            listrun::pResetListBox(testutil::editorDocument(), rows->rowsKnown(), 0);
            datastore::recordscreen()->recordList()->viewport()->update();
        }
        datastore::recordscreen()->repaint();
        du::dbclose(db);
        if (w.TabPanel1()->value() != 3 || list->ListCountDOD() <= 0 || list->columnCount() != 6)
            qFatal("the listing without a layout listed nothing");
    }
    du::BoundQuery found;
};
void FindNoLayout_Listing(benchmark::State &s) { run<FoundNoLayout>(s, 0); }
void RecordList_Listing(benchmark::State &s) { run<OurList>(s, 0); }
void RecordList_ListingCounted(benchmark::State &s) { run<OurList>(s, 4); }
void Peer_Listing(benchmark::State &s) { run<PeerList>(s, 0); }
void RecordList_LastPage(benchmark::State &s) { run<OurList>(s, 1); }
void Peer_LastPage(benchmark::State &s) { run<PeerList>(s, 1); }
void RecordList_ScrollOneRow(benchmark::State &s) { run<OurList>(s, 2); }
void Peer_ScrollOneRow(benchmark::State &s) { run<PeerList>(s, 2); }
void RecordList_Sort(benchmark::State &s) { run<OurList>(s, 3); }
void Peer_Sort(benchmark::State &s) { run<PeerList>(s, 3); }

#define HX_SIZES ->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(RecordList_Listing) HX_SIZES;
BENCHMARK(FindListLayout_Listing) HX_SIZES;
BENCHMARK(FindNoColumns_Listing) HX_SIZES;
BENCHMARK(FindNoLayout_Listing) HX_SIZES;
// HX_BENCH_FINDS=<n>: the three find cases again, each at 1M rows for
// exactly n first screens, so that two runs of different n set apart the
// cost of one first screen (callgrind's instructions, strace's calls).
const bool kFixedFinds = [] {
    if (const int n = qEnvironmentVariableIntValue("HX_BENCH_FINDS"); n > 0) {
        benchmark::RegisterBenchmark("FindListLayout_Fixed", FindListLayout_Listing)->Arg(1000000)->Iterations(n);
        benchmark::RegisterBenchmark("FindNoColumns_Fixed", FindNoColumns_Listing)->Arg(1000000)->Iterations(n);
        benchmark::RegisterBenchmark("FindNoLayout_Fixed", FindNoLayout_Listing)->Arg(1000000)->Iterations(n);
    }
    return true;
}();
BENCHMARK(FindListLayout_LastPage)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(RecordList_ListingCounted) HX_SIZES;
BENCHMARK(Peer_Listing) HX_SIZES;
BENCHMARK(RecordList_LastPage) HX_SIZES;
BENCHMARK(Peer_LastPage) HX_SIZES;
BENCHMARK(RecordList_ScrollOneRow) HX_SIZES;
BENCHMARK(Peer_ScrollOneRow) HX_SIZES;
BENCHMARK(RecordList_Sort) HX_SIZES;
BENCHMARK(Peer_Sort) HX_SIZES;

} // namespace

int main(int argc, char **argv)
{
    // The program's support folder (its label templates) in the
    // benchmark's own folder.
    qputenv("XDG_DATA_HOME", bench::tempDir().path().toUtf8());
    FileTypes::Initialize();
    App app(argc, argv);
    AppState::supportLoc() = bench::tempDir().path();
    // Without a label templates folder the find names its list layout by
    // its bare name: it stays in the benchmark's folder too.
    QDir::setCurrent(bench::tempDir().path());
    const int rc = bench::runAll(argc, argv);
    FileTypes::Release();
    return rc;
}
