// The least of the record list's print run (see listrun.h).
#include "records/listrun.h"
#include "state/yield.h"
#include "db/csvrecordset.h"

#include "state/runstate.h"
#include "state/wiring.h"
#include "db/databaseutils.h"
#include "db/layoutquery.h"
#include "db/myrecordset.h"
#include "db/printrunstate.h"
#include "uitable/kinds.h"
#include "records/recordscreen.h"
#include "records/datastore.h"
#include "records/displaykinds.h"
#include "records/recordrows.h"
#include "records/lookuputil.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QRegularExpression>

namespace listrun {
// The page's side the window was handed, or nullptr.
RecordListPage *recordListPage();
extern std::shared_ptr<RecordRows> &g_rows;
QString countLine(int listed, const QStringList &parts);
QStringList countLineParts();
// Keeps the count line's texts as the record list's listing has them.
void keepListedCountLine();
// The layout the record list's last listing was run from when it was not
// the page's own (see listedLayout): the editor's, as its opener handed it
// to the listing. Let go with that layout (forgetListed).
parselabels::OpenLayout *g_listed = nullptr;
} // namespace listrun

namespace parselabels {

namespace du = databaseutils;

void SetLabelListBox(kinds::Listbox *list) { templist() = list; }

namespace {

// The columns the list shows until the list layouts are read.
constexpr int kListColumns = 6;

// The logical database a list selection reads: the one of the record table
// it names.
QString databaseOf(const QString &sql)
{
    const QString s = sql.toLower();
    if (s.contains(QLatin1String(" from locations")))
        return init::dbNames.locbase;
    if (s.contains(QLatin1String(" from users")))
        return init::dbNames.userbase;
    return init::dbNames.itemsbase;
}

} // namespace

QStringList layoutColumns(const label::Document &doc)
{
    QStringList lines = doc.header().mid(1);
    const int from = doc.headlen > 0 ? doc.headlen + 1 : 0;
    const int to = doc.footlen >= 0 ? qMin(doc.footlen, doc.itemCount()) : doc.itemCount();
    for (int i = from; i < to; ++i)
        lines << doc.item(i);
    QStringList columns;
    for (QString line : std::as_const(lines)) {
        if (line.startsWith(QLatin1Char('\n')))
            line.remove(0, 1);
        if (columns.size() < 100 && (line.startsWith(QLatin1String("<Tex"), Qt::CaseInsensitive) ||
                                     line.startsWith(QLatin1String("<Bar"), Qt::CaseInsensitive)))
            columns << line.section(QLatin1Char('|'), 5, 5).section(QLatin1Char('='), 1);
    }
    return columns;
}

namespace {

// The column headings of the layout's "<Headings" line (its first field is
// the list's title), empty where it names none.
QStringList layoutHeadings(const label::Document &doc)
{
    for (const QString &line : doc.header())
        if (line.startsWith(QLatin1String("<Headings"), Qt::CaseInsensitive)) {
            QStringList h = line.split(QLatin1Char('|')).mid(1);
            if (!h.isEmpty() && h.last().trimmed() == QLatin1String(">"))
                h.removeLast();
            return h;
        }
    return {};
}

} // namespace

// The list through the engine: every record of the selection read and each
// cell evaluated, for a list layout whose columns are data texts or a layout
// query whose codes bound values.
void listEvaluated(OpenLayout &layout, QString &query, const QStringList &dataTexts)
{
    // The search's statement when there is one, else the layout's own query
    // with the current sort clause; each carries the values bound to its
    // "?" places.
    const bool found = !datastore::gsearch.isEmpty();
    const label::LayoutSource &source = layout.doc.source;
    const QString sql = found ? datastore::gsearch.sql : source.lsqlstr.isEmpty() ? QString() : source.lsqlstr + source.zOrderBy;
    const QVariantList values = found ? datastore::gsearch.values : source.lsqlvalues;
    query = sql;
    if (sql.isEmpty())
        return;
    const du::DbHandle db = du::dbopen(databaseOf(sql));
    if (!db)
        return;
    // Read on a read-only session: the layout's query was checked when its
    // header was read, and beneath that the server refuses any write.
    // Read forward once: the records keep the rows themselves.
    const du::RecordSetPtr rs = du::selectreadonly(db, sql, values, du::RowAccess::Forward);
    if (!rs)
        return;
    const int records = rs->RecordCount();
    // The print run keeps its database and query; the records stay readable.
    LayoutRecords &kept = layout.records;
    kept.globd = db;
    kept.globsql = sql;
    kept.globvalues = values;
    kept.dataSet = std::make_shared<My_RecordSet>(rs, false);

    // The hidden numbering row is neither listed nor counted, wherever the
    // selection and its sort put it (a search can match it too).
    const QString idColumn = listrun::idPrefixOf(sql) + QLatin1Char('0');
    kinds::Listbox *list = qobject_cast<kinds::Listbox *>(templist().data());
    // A list layout that was read gives the columns' data texts; without one
    // the list shows the selection's first columns.
    const int columns = dataTexts.isEmpty() ? qMin(kListColumns, rs->FieldCount()) : int(dataTexts.size());
    if (list) {
        list->DeleteAllRows();
        list->setColumnCount(columns);
        QStringList headings;
        const QStringList named = layoutHeadings(layout.doc);
        for (int c = 1; c <= columns; ++c)
            headings << (!dataTexts.isEmpty() ? named.value(c - 1)
                         : rs->IdxField(c)    ? rs->IdxField(c)->Name()
                                              : QString());
        list->setHorizontalHeaderLabels(headings);
    }
    int listed = 0;
    for (int row = 0; row < records; ++row) {
        kept.dataSet->MoveToRecord(row);
        const My_FieldPtr id = kept.dataSet->Field(idColumn);
        if (id && id->StringValue() == QLatin1String("*****"))
            continue;
        ++listed;
        if (list) {
            QStringList cells;
            for (int c = 1; c <= columns; ++c)
                cells << (!dataTexts.isEmpty()
                              ? listrun::layoutengine()->builddata(layout, kept.dataSet.get(), dataTexts[c - 1], c)
                              : datastore::sqlunescape(kept.dataSet->IdxField(c)
                                                           ? kept.dataSet->IdxField(c)->StringValue().trimmed()
                                                           : QString()));
            list->AddRow(cells);
        }
        if (QCoreApplication::instance() && row % 50 == 49)
            yielding::yield();
    }
    kept.dataSet->MoveFirst();
    // Nothing listed leaves the page's count as its caller set it; a list
    // run into another list (the record picker's) leaves it alone.
    if (listed > 0 && templist().data() == datastore::recordscreen()->recordList())
        datastore::recordscreen()->setCountLine(listrun::countLine(listed, listrun::countLineParts()));
}

namespace {

// The data texts of the layout's body section in line order (the list's
// columns, as the record list page reads them); the layout's columns when
// it has no body section.
QStringList bodyColumns(const label::Document &doc)
{
    QStringList columns;
    bool inBody = false, hadBody = false;
    for (int i = 0; i < doc.itemCount(); ++i) {
        QString line = doc.item(i);
        if (line.startsWith(QLatin1Char('\n')))
            line.remove(0, 1);
        if (line.startsWith(QLatin1String("<Body"), Qt::CaseInsensitive)) {
            inBody = hadBody = true;
        } else if (line.startsWith(QLatin1String("</Body"), Qt::CaseInsensitive)) {
            inBody = false;
        } else if (inBody && columns.size() < 100 &&
                   (line.startsWith(QLatin1String("<Tex"), Qt::CaseInsensitive) ||
                    line.startsWith(QLatin1String("<Bar"), Qt::CaseInsensitive))) {
            columns << line.section(QLatin1Char('|'), 5, 5).section(QLatin1Char('='), 1);
        }
    }
    return hadBody ? columns : layoutColumns(doc);
}

// A list layout whose data is a CSV file (a report of a result file): each
// record of the file that holds anything is one row, its cells the layout's
// columns evaluated on it (the file's own fields without the engine).
void listCsv(OpenLayout &layout, QString &query, const QStringList &dataTexts)
{
    const QString path = layout.doc.source.gdbstr;
    query = path;
    CSVRecordSet csv(path, CSVRecordSet::anyName);
    QList<QStringList> rows;
    int widest = 0;
    for (; !csv.atEOF(); csv.MoveNext()) {
        QStringList cells;
        bool any = false;
        for (int f = 1; f <= csv.FieldCount(); ++f)
            any = any || !csv.IdxField(f)->StringValue().isEmpty();
        if (!any)
            continue;
        if (dataTexts.isEmpty()) {
            for (int f = 1; f <= csv.FieldCount(); ++f)
                cells << csv.IdxField(f)->StringValue();
        } else {
            for (int c = 1; c <= dataTexts.size(); ++c)
                cells << listrun::layoutengine()->builddataCsv(layout, &csv, dataTexts[c - 1], c);
        }
        widest = qMax(widest, static_cast<int>(cells.size()));
        rows << cells;
    }
    csv.Close();
    QStringList names = layoutHeadings(layout.doc).mid(0, dataTexts.isEmpty() ? widest : dataTexts.size());
    const int columns = dataTexts.isEmpty() ? qMin(widest, kListColumns) : static_cast<int>(dataTexts.size());
    while (names.size() < columns)
        names << QString();
    auto made = std::make_shared<listrun::RecordRows>(names.mid(0, columns), rows);
    listrun::g_rows = made;
    listrun::keepListedCountLine();
    layout.records.globd.reset();
    layout.records.dataSet.reset();
    if (!(listrun::recordListPage() && listrun::recordListPage()->showRows(made))) {
        if (auto *list = qobject_cast<kinds::Listbox *>(templist().data())) {
            list->DeleteAllRows();
            list->setColumnCount(columns);
            list->setHorizontalHeaderLabels(names.mid(0, columns));
            for (const QStringList &row : std::as_const(rows))
                list->AddRow(row.mid(0, columns));
        }
    }
    if (!rows.isEmpty() && templist().data() == datastore::recordscreen()->recordList())
        datastore::recordscreen()->setCountLine(listrun::countLine(static_cast<int>(rows.size()), listrun::countLineParts()));
}

// A list of the items out (its query reads the items and asks for the
// status OUT: the out-items list, and the overdue list that also asks for a
// due date before a day) lists each current loan once: a stock item lent to
// several users is out to each of them, each until the due day of that
// user's loan, so each holder is listed with their own due day, and an
// earlier user's overdue units are listed though the latest loan is not due
// yet. The loans are in the log
// database, which the items' query cannot join, so they are read first and
// handed to the query as values: each loan is its item's row under the
// loan's holder and due day (the holder of the item's own row keeps its due
// moment, a time of day for a loan by the hour); the item's status stays its
// own, out while any user holds units of it. An item with no loan row,
// as an import leaves one, keeps its own row. The query's own conditions
// and order then apply to these rows as they did to the items.
// When the loans cannot be read (the log database not open, damaged, its
// table held by another station, the server gone) the items' own rows
// would be one for each item under its last holder, a wrong list that looks
// complete: the user is told why, and the query comes back empty so that
// nothing is listed or printed in its place.
du::BoundQuery withEachLoan(const du::BoundQuery &select)
{
    const auto unread = [](const du::DbHandle &db) {
        // A file or server that could not be opened: its open has said so.
        if (!db)
            return du::BoundQuery();
        // The database's own words for held rows say nothing was stored,
        // which is beside the point of a read.
        const QString why = !db->Error() ? QString()
                            : db->HeldRows()    ? QStringLiteral("Another station is holding the loans.")
                                                : db->ErrorMessage().trimmed();
        ui::msgbox(QStringLiteral("The loans could not be read from the log database, so the list of items out is "
                                  "not shown.") +
                   (why.isEmpty() ? QString() : QStringLiteral(" ") + why) +
                   QStringLiteral(" Try again in a moment; if this goes on, check the log database."));
        return du::BoundQuery();
    };
    static const QRegularExpression onLoan(
        QStringLiteral("\\bfrom\\s+items\\b(?=.*\\bitemfield7\\s*=\\s*'OUT')"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch from = onLoan.match(select.sql);
    // Values bound ahead of the table would be taken by the loans' places.
    if (!from.hasMatch() || select.sql.left(from.capturedStart()).contains(QLatin1Char('?')))
        return select;
    const du::DbHandle items = du::dbopen(init::dbNames.itemsbase);
    if (!items)
        return select;
    // On a local file the loans are one table of values, which takes
    // thousands of rows (within the file's limit of bound values); a server
    // is handed them as one arm a loan, of which a statement holds fewer.
    // Past this many the list reads the item rows as they are.
    const bool localFile = du::dialectOf(items) == du::SqlDialect::SQLite;
    const int mostLoans = localFile ? 8000 : 400;
    QString firstItem;
    QVariantList loans;
    {
        const du::DbHandle log = du::dbopen(init::dbNames.logbase);
        const du::RecordSetPtr rs =
            log ? du::selectreadonly(log, QStringLiteral("SELECT itemid, userid, seconds FROM curlist WHERE status = 'OUT'"))
                : nullptr;
        if (!rs)
            return unread(log);
        for (; !rs->atEOF() && loans.size() / 4 <= mostLoans; rs->MoveNext()) {
            const QString item = rs->IdxField(1) ? rs->IdxField(1)->StringValue() : QString();
            if (item.isEmpty())
                continue;
            if (firstItem.isEmpty())
                firstItem = item;
            const QString due = rs->IdxField(3) ? rs->IdxField(3)->StringValue() : QString();
            // The due moment of a day is its start, as a loan booked for a
            // day stores it, so that the list's order by due moment holds.
            const QDate day = QDate::fromString(due.trimmed(), Qt::ISODate);
            loans << item << (rs->IdxField(2) ? rs->IdxField(2)->StringValue() : QString()) << due
                  << (day.isValid() ? lookuputil::secondsText(day.startOfDay()) : QString());
        }
        rs->Close();
    }
    if (firstItem.isEmpty())
        return select;
    // Past this many the list shows each item once, under its last holder:
    // the other holders of a stock item are left out, so the user is told
    // the list is not one row a loan rather than taking it for one.
    if (loans.size() / 4 > mostLoans) {
        ui::msgbox(QStringLiteral("More than %1 loans are open, more than this list can show one a row: it lists each "
                                  "%2 out once, under its last holder. Each %2's page lists all of its holders.")
                       .arg(mostLoans)
                       .arg(init::data1title));
        return select;
    }
    // The items' columns, in their order, for the loans' arm to give in the
    // same places as the items' own.
    QStringList columns;
    {
        const du::RecordSetPtr rs =
            du::selectreadonly(items, QStringLiteral("SELECT * FROM items WHERE itemfield0 = ?"), {firstItem});
        if (!rs)
            return unread(items);
        if (!rs->atEOF())
            for (int c = 1; c <= rs->FieldCount(); ++c)
                columns << (rs->IdxField(c) ? rs->IdxField(c)->Name() : QString());
        rs->Close();
    }
    if (columns.isEmpty() || columns.contains(QString()))
        return select;
    // An item without a loan row keeps its own holder and due date.
    const auto own = [](const char *field, const char *loan) {
        return QStringLiteral("CASE WHEN hx_l.hx_user IS NULL OR lower(hx_i.itemfield12) = lower(hx_l.hx_user) "
                              "THEN hx_i.%1 ELSE %2 END AS %1")
            .arg(QLatin1String(field), QLatin1String(loan));
    };
    QStringList cells;
    for (const QString &c : std::as_const(columns)) {
        const QString name = c.toLower();
        if (name == QLatin1String("itemfield12"))
            cells << QStringLiteral("COALESCE(hx_l.hx_user, hx_i.itemfield12) AS itemfield12");
        else if (name == QLatin1String("itemfield9"))
            cells << own("itemfield9", "hx_l.hx_due");
        else if (name == QLatin1String("itemfield17"))
            cells << own("itemfield17", "hx_l.hx_moment");
        else
            cells << QStringLiteral("hx_i.") + c;
    }
    QString loanRows;
    if (localFile) {
        loanRows = QStringLiteral("SELECT column1 AS hx_item, column2 AS hx_user, column3 AS hx_due, column4 AS hx_moment "
                                  "FROM (VALUES ") +
                   QStringList(loans.size() / 4, QStringLiteral("(?, ?, ?, ?)")).join(QStringLiteral(", ")) +
                   QLatin1Char(')');
    } else {
        QStringList arms;
        for (qsizetype i = 0; i < loans.size(); i += 4)
            arms << (i == 0 ? QStringLiteral("SELECT ? AS hx_item, ? AS hx_user, ? AS hx_due, ? AS hx_moment")
                            : QStringLiteral("SELECT ?, ?, ?, ?"));
        loanRows = arms.join(QStringLiteral(" UNION ALL "));
    }
    // One join, each item with each of its loans, rather than the items
    // without loans and the loans' rows as two arms of a union: a local
    // file's read-only session ends as soon as the statement has its first
    // row, and SQLite then ends a statement at its next arm, so the loans'
    // arm of a list that streams its rows (no order of its own) was lost.
    // The loans themselves are gathered before the first row.
    const QString rows = QStringLiteral("(SELECT ") + cells.join(QStringLiteral(", ")) +
                         QStringLiteral(" FROM items hx_i LEFT JOIN (") + loanRows +
                         QStringLiteral(") hx_l ON hx_i.itemfield0 = hx_l.hx_item) items");
    du::BoundQuery merged = select;
    merged.sql =
        select.sql.left(from.capturedStart()) + QStringLiteral("from ") + rows + select.sql.mid(from.capturedEnd());
    merged.values = loans + select.values;
    return merged;
}

} // namespace

void printlabel(OpenLayout &layout, QPainter *g, QString &query, int mode, int a, int b)
{
    (void)g;
    (void)a;
    (void)b;
    if (mode != -3)
        return;
    // While this listing runs (and the list yields), the editor's canvas
    // keeps its picture unless the listed layout is the editor's own.
    const LayoutScope bound(layout);
    const label::Document &doc = layout.doc;
    // The layout this listing runs from is the one the page reads its
    // cells, sort and export from until the next listing.
    listrun::g_listed = &layout != &listrun::recordListLayout() ? &layout : nullptr;
    // A layout whose data is a CSV file lists the file.
    if (doc.source.label_type.value(0) == 1 && !doc.source.gdbstr.isEmpty()) {
        listCsv(layout, query, listrun::layoutengine().installed() ? bodyColumns(doc) : QStringList());
        return;
    }
    // A list layout that was read gives the columns' data texts, and a layout
    // query may carry bound values: into a plain list box those lists are
    // evaluated record by record. The data-on-demand record list reads its
    // rows in windows (with the query's bound values) and shows the
    // selection's columns.
    const QObject *listBox = templist().data();
    const bool onDemand = listBox && listBox->inherits("mainwin::LB_DataOnDemand");
    // Without the engine no list layout was read: the selection's columns.
    const QStringList dataTexts = listrun::layoutengine().installed() ? layoutColumns(doc) : QStringList();
    const bool boundValues = datastore::gsearch.isEmpty() && !doc.source.lsqlvalues.isEmpty();
    if (!onDemand && (boundValues || !dataTexts.isEmpty())) {
        listEvaluated(layout, query, dataTexts);
        return;
    }
    // Otherwise the selection's rows, counted and read in windows as the
    // list shows them: the search's statement when there is one, else the
    // layout's own query with the current sort clause, each with its values.
    const bool found = !datastore::gsearch.isEmpty();
    const du::BoundQuery select =
        found ? datastore::gsearch : withEachLoan(du::BoundQuery(doc.source.lsqlstr, doc.source.lsqlvalues));
    const QString order = found ? QString() : doc.source.zOrderBy;
    query = select.isEmpty() ? QString() : select.sql + order;
    if (select.isEmpty()) {
        // The loans of a list of items out could not be read (and the user
        // was told): the rows of a listing before do not stand in for it.
        if (!found && !doc.source.lsqlstr.isEmpty() && templist().data() == datastore::recordscreen()->recordList()) {
            listrun::emptyRecordList();
            datastore::recordscreen()->setCountLine(QString());
        }
        return;
    }
    const du::DbHandle db = du::dbopen(databaseOf(select.sql));
    if (!db)
        return;
    // Not walked: the list reads its rows in windows as it shows them, and
    // the numbering record is left out by the statement itself. The first
    // window is read before the rows are counted.
    auto rows = std::make_shared<listrun::RecordRows>(db, select, order);
    if (rows->rowsKnown() < 0) {
        // The database refused the rows or lost them on their way (a server
        // gone away part way through): the user is told why the list is
        // empty, rather than shown an empty page under the count before.
        if (db->Error() && !db->ErrorMessage().isEmpty())
            ui::msgbox(QStringLiteral("The list could not be read: ") + db->ErrorMessage());
        return;
    }
    layout.records.globd = db;
    layout.records.globsql = query;
    layout.records.globvalues = select.values;
    listrun::g_rows = rows;
    listrun::keepListedCountLine();

    if (!(listrun::recordListPage() && listrun::recordListPage()->showRows(rows))) {
        if (auto *list = qobject_cast<kinds::Listbox *>(templist().data())) {
            const QStringList names = rows->columnNames();
            const int columns = qMin(kListColumns, static_cast<int>(names.size()));
            list->DeleteAllRows();
            list->setColumnCount(columns);
            list->setHorizontalHeaderLabels(names.mid(0, columns));
            for (int row = 0, listed = rows->count(); row < listed; ++row) {
                list->AddRow(rows->row(row).mid(0, columns));
                if (QCoreApplication::instance() && row % 50 == 49)
                    yielding::yield();
            }
        }
    }
    // Nothing listed leaves the page's count as its caller set it.
    const auto showCount = [parts = listrun::countLineParts()](int listed) {
        if (listed > 0)
            datastore::recordscreen()->setCountLine(listrun::countLine(listed, parts));
    };
    if (rows->counted()) {
        showCount(rows->count());
        return;
    }
    // More rows than the first window: the page shows its first screen now
    // and the rows are counted once that screen is painted (a scan of the
    // whole selection), posted behind the screen's own paint request. A
    // listing made meanwhile, or the list gone, drops this count.
    QObject *list = templist().data() ? templist().data() : QCoreApplication::instance();
    yielding::atRest(list, [weak = std::weak_ptr(rows), showCount] {
        const std::shared_ptr<listrun::RecordRows> counted = weak.lock();
        if (!counted || counted != listrun::g_rows || counted->count() < 0)
            return;
        if (listrun::RecordListPage *page = listrun::recordListPage())
            page->rowsCounted(counted);
        showCount(counted->count());
    });
}

} // namespace parselabels

namespace listrun {

namespace du = databaseutils;

namespace {
// Before start-up installs the engine: no layout is read.
class NoLayoutEngine : public LayoutEngine {
public:
    void loadtemplate(parselabels::OpenLayout &, const QString &, bool) override {}
    QString builddata(parselabels::OpenLayout &, My_RecordSet *, const QString &, int) override { return {}; }
    QString builddataCsv(parselabels::OpenLayout &, CSVRecordSet *, const QString &, int) override { return {}; }
};
} // namespace

parselabels::OpenLayout &recordListLayout()
{
    // Never destroyed: its record set must not outlive the database layer.
    static parselabels::OpenLayout &own = *new parselabels::OpenLayout;
    return own;
}

parselabels::OpenLayout &freshRecordListLayout()
{
    parselabels::OpenLayout &own = recordListLayout();
    own.doc.clear();
    own.doc.model.reset();
    own.records = {};
    own.run = {};
    return own;
}

parselabels::OpenLayout &listedLayout()
{
    return g_listed ? *g_listed : recordListLayout();
}

void forgetListed(const parselabels::OpenLayout &layout)
{
    if (g_listed == &layout)
        g_listed = nullptr;
}

wiring::Slot<LayoutEngine> &layoutengine()
{
    return wiring::slotOf<LayoutEngine, NoLayoutEngine, "listrun::LayoutEngine">();
}

void openLayout(parselabels::OpenLayout &layout, const QString &path)
{
    layout.doc.file.labellayoutname = path;
    layoutengine()->loadtemplate(layout, path, false);
}
bool missingListLayout(const QString &path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly) && !file.readAll().trimmed().isEmpty())
        return false;
    ui::msgbox(QStringLiteral("The list layout \"") + QFileInfo(path).fileName() +
               QStringLiteral("\" is missing or empty, so nothing can be listed."));
    return true;
}

du::BoundQuery printSelection(const label::Document &doc)
{
    if (!datastore::gsearch.isEmpty())
        return datastore::gsearch;
    // Only a query of records: "*" and "," stand for the print-time entries
    // and the serial numbers.
    const QString &lsqlstr = doc.source.lsqlstr;
    if (lsqlstr.isEmpty() || lsqlstr.startsWith(QLatin1Char('*')) || lsqlstr.startsWith(QLatin1Char(',')))
        return {};
    // A sort clause of the older form names its field in square brackets.
    QString order = doc.source.zOrderBy;
    if (!order.trimmed().isEmpty())
        order.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    // The overdue list prints each overdue loan, as the list shows it.
    return parselabels::withEachLoan(du::BoundQuery(doc.source.lsqlstr + order, doc.source.lsqlvalues));
}

RecordListPage *recordListPage() { return datastore::recordscreen()->recordListPage(); }
// Kept for the whole run and never destroyed: its database handle must not
// be closed after the database driver is gone at exit.
std::shared_ptr<RecordRows> &g_rows = *new std::shared_ptr<RecordRows>;

namespace {
QStringList g_countLine{QString(), QStringLiteral(" Listed")};
// The count line's texts of the record list's last listing.
QStringList g_listedCountLine = g_countLine;
} // namespace

void keepListedCountLine() { g_listedCountLine = g_countLine; }

// The texts around the count that the count line has now.
QStringList countLineParts() { return g_countLine; }
QString countLine(int listed, const QStringList &parts)
{
    return parts.value(0) + QString::number(listed) + parts.value(1);
}

CountLine::CountLine(const QString &before, const QString &after) : m_before(g_countLine)
{
    g_countLine = {before, after};
}
CountLine::~CountLine() { g_countLine = m_before; }
std::shared_ptr<RecordRows> currentRows() { return g_rows; }
std::shared_ptr<RecordRows> shownRows()
{
    if (RecordListPage *page = recordListPage())
        if (std::shared_ptr<RecordRows> rows = page->shownRows())
            return rows;
    return g_rows;
}
void emptyRecordList()
{
    g_rows.reset();
    if (RecordListPage *page = recordListPage())
        page->showNoRows();
    else if (kinds::Listbox *list = datastore::recordscreen()->recordList())
        list->DeleteAllRows();
}

void readListedRowsAgain()
{
    // Never inside a list run.
    if (!g_rows || g_rows->evaluated() || parselabels::indraw())
        return;
    const std::shared_ptr<RecordRows> rows = g_rows;
    RecordListPage *page = recordListPage();
    if (page)
        page->rowsToBeReadAgain(rows);
    rows->readAgain();
    const int listed = rows->count();
    if (page)
        page->rowsReadAgain(rows);
    if (listed >= 0)
        datastore::recordscreen()->setCountLine(countLine(listed, g_listedCountLine));
}

void relistFromDatabasesInUse()
{
    if (!g_rows)
        return;
    // Opening, sorting or exporting a row of the old databases would read
    // those: the rows go first, whatever the listing gives now.
    const QStringList parts = g_listedCountLine;
    emptyRecordList();
    datastore::RecordScreen &screen = datastore::recordscreen().get();
    screen.setCountLine(QString());
    parselabels::OpenLayout &layout = listedLayout();
    // Never a list run inside another.
    if (parselabels::indraw() || layout.doc.file.labellayoutname.isEmpty())
        return;
    layout.records.dataSet.reset();
    layout.records.globd.reset();
    parselabels::templist() = screen.recordList();
    const CountLine line(parts.value(0), parts.value(1));
    QString query;
    parselabels::printlabel(layout, nullptr, query, -3, 0, 0);
}

void pResetListBox(label::Document &doc, int rows, int columns)
{
    (void)rows;
    (void)columns;
    doc.source.zOrderBy.clear();
    if (kinds::Listbox *list = datastore::recordscreen()->recordList())
        list->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // The rows themselves were filled by the list print.
}

} // namespace listrun
