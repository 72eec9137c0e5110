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
// Run with QT_QPA_PLATFORM=offscreen. HX_BENCH_DIR keeps the generated
// files between runs. "rss_growth_mb" is the growth of the process's peak
// resident memory during the benchmark: run one benchmark per process
// (--benchmark_filter) to compare it.
#include "benchutil.h"
#include "mainwindow/lb_dataondemand.h"
#include "records/recordrows.h"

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
    if (QFile::exists(datastore::datalocation + base + QStringLiteral(".hdb")))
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
        db.setDatabaseName(datastore::datalocation + base + QStringLiteral(".hdb"));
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
            const QString order = listrun::sortClause(QStringLiteral("itemfield1"), false, sortDirection++ % 2 == 1, 0);
            l.listing(order);
            l.paint();
            break;
        }
        }
    }
    state.counters["rss_growth_mb"] = double(peakRssKb() - before) / 1024.0;
}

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
    QApplication app(argc, argv);
    return bench::runAll(argc, argv);
}
