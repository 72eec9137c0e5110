#include "startpages/itemtabs.h"
#include "ui/uiservice.h"

#include "state/runstate.h"
#include "db/databaseutils.h"
#include "db/schema.h"
#include "uitable/kinds.h"
#include "mainwindow/mainwindow.h"
#include "records/booking.h"
#include "records/bookingforms.h"
#include "records/datastore.h"
#include "records/lookuputil.h"
#include "records/reserve.h"
#include "uicommon/LimitedField.h"

#include <QVariantList>

#include <algorithm>
#include <utility>

namespace databaseentry {

using namespace databaseutils;
namespace lu = lookuputil;

namespace {

// The item page's holder label: the name of the user in userId, or empty.
void holdername(const QString &userId)
{
    auto &m = mainwin::instance();
    DbHandle db = dbopen(init::dbNames.userbase);
    RecordSetPtr rs;
    QString name;
    try {
        rs = db ? datasqlselect(db, QStringLiteral("select userfield1, userfield2, userfield3 from users where "
                                                   "userfield0 = ?"),
                                {userId})
                : nullptr;
        if (lu::hasRow(rs))
            name = datastore::sqlunescape(lu::text(rs, QStringLiteral("userfield1")) + QLatin1Char(' ') +
                                          lu::text(rs, QStringLiteral("userfield2")) + QLatin1Char(' ') +
                                          lu::text(rs, QStringLiteral("userfield3")));
    } catch (...) {
        name.clear();
        ui::tellCaught("holder name");
    }
    lu::close(rs);
    lu::close(db);
    m.superuser()->setText(name);
}

// The date range of the history page: both fields filled gives the
// condition on seconds from the earlier day's first second to the later
// day's last. The two days are the range whichever box holds which: a
// range typed latest date first lists the same days, not nothing. A date
// that cannot be read counts as the present day.
QString range(QVariantList &values)
{
    auto &m = mainwin::instance();
    const QString start = m.datesearchstart()->text().trimmed();
    const QString end = m.datesearchend()->text().trimmed();
    if (start.isEmpty() || end.isEmpty())
        return QString();
    const QDate today = lu::now().date();
    const auto s = datastore::bookingforms::parsedate(start);
    const auto e = datastore::bookingforms::parsedate(end);
    QDate from = s ? s->date() : today;
    QDate last = e ? e->date() : today;
    if (last < from)
        std::swap(from, last);
    const QDate to = last.addDays(1);
    values << QString::number(totalseconds(from, 0, 0, 0)) << QString::number(totalseconds(to, 0, 0, 0));
    return QStringLiteral(" and seconds >= ? and seconds < ?");
}

// Newest first: the seconds texts are compared by length, then by text, so
// that a count with fewer digits sorts as the smaller number. Rows of one
// second (a scanner's book-out and return, an extend-all run) keep the order
// they were written in, newest first too, by the local file's row number:
// without it the sort leaves them oldest first, and an item just returned
// would show its book-out as the latest row.
QString newestFirst()
{
    if (datastore::dbconn.server == 0)
        return QStringLiteral(" order by length(seconds) desc, seconds desc, rowid desc");
    // A server's tables have no row number to order by, and its sort leaves
    // rows of one second in no promised order (MariaDB gave them oldest
    // first). Its rows come in the order they were written, so they are
    // read so and put newest first here (sortedNewestFirst).
    return QString();
}

// Whether the rows of a history come unordered, for sortedNewestFirst.
bool sortedHere() { return datastore::dbconn.server != 0; }

// A history's seconds texts newest first, as newestFirst orders them on the
// local file: by length, then by text; rows of one second latest written
// first. rows come in the order they were written, each with its seconds.
void sortedNewestFirst(QList<std::pair<QString, QStringList>> &rows)
{
    std::reverse(rows.begin(), rows.end());
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) {
        if (a.first.size() != b.first.size())
            return a.first.size() > b.first.size();
        return a.first > b.first;
    });
}

// A cell's text as the list shows it. The names a row carries (the user's
// of a booking or a reservation, the location's of a move, the
// component's of a kit) were written in the stored form, each double
// quote doubled, as the record's own fields are, and are shown as the
// record pages show those fields; ids, dates and counts are shown exactly
// as stored.
QString cellText(const QString &column, const QString &stored)
{
    if (column == QLatin1String("username") || column == QLatin1String("itename"))
        return datastore::sqlunescape(stored);
    return stored;
}

// Which rows a list that stops at its limit keeps: the histories come
// newest first and keep the latest; the component and reservation lists
// come in the order they were written (or queued) and keep the first.
enum class Kept { Latest, First };

// Fills the list from the result: one row per result row with the named
// columns, at most limit rows (0: all), the blank row when there is none,
// and a note row, saying which rows it kept, when rows were left out. extra
// fills further cells of a row (the reservation list by user).
template <typename Extra>
void fillRows(kinds::Listbox *list, RecordSetPtr &rs, const QStringList &columns, int blankCells, int limit,
              Kept kept, Extra extra)
{
    list->DeleteAllRows();
    if (!lu::hasRow(rs)) {
        lu::addBlankRow(list, blankCells);
        return;
    }
    auto cellsOf = [&rs, &columns] {
        QStringList cells;
        for (const QString &c : columns)
            cells << (c.isEmpty() ? QString() : cellText(c, lu::text(rs, c)));
        return cells;
    };
    int added = 0;
    int total = 0;
    if (kept == Kept::Latest && sortedHere()) {
        // Every row read before any is shown: the latest may come last.
        QList<std::pair<QString, QStringList>> rows;
        for (; !rs->atEOF(); rs->MoveNext()) {
            rows.append({lu::text(rs, QStringLiteral("seconds")), cellsOf()});
            lu::yield();
        }
        sortedNewestFirst(rows);
        total = int(rows.size());
        for (const auto &row : std::as_const(rows)) {
            if (limit > 0 && added >= limit)
                break;
            list->AddRow(row.second);
            extra(list->ListCount() - 1);
            ++added;
        }
    }
    for (; !rs->atEOF(); rs->MoveNext()) {
        ++total;
        if (limit > 0 && added >= limit)
            continue;
        list->AddRow(cellsOf());
        extra(list->ListCount() - 1);
        ++added;
        lu::yield();
    }
    if (total > added) {
        QStringList note(blankCells, QStringLiteral(" "));
        note[3] = (kept == Kept::Latest ? QStringLiteral("Only the latest %1 of %2 rows are listed")
                                        : QStringLiteral("Only the first %1 of %2 rows are listed"))
                      .arg(added)
                      .arg(total);
        list->AddRow(note);
        list->setRowTag(list->ListCount() - 1, kinds::Listbox::footTag());
    }
}

// Fills the list from one selection of the log file; a log file that cannot
// be opened leaves the blank row. A failed read keeps the rows added so far.
template <typename Extra>
void fillFromLog(kinds::Listbox *list, const QString &sql, const QVariantList &values, const QStringList &columns,
                 int blankCells, int limit, Kept kept, Extra extra)
{
    DbHandle db;
    RecordSetPtr rs;
    try {
        db = dbopen(init::dbNames.logbase);
        rs = db ? datasqlselect(db, sql, values) : nullptr;
        fillRows(list, rs, columns, blankCells, limit, kept, extra);
    } catch (...) {
        ui::tellCaught("history list");
    }
    lu::close(rs);
    lu::close(db);
}

void fillFromLog(kinds::Listbox *list, const QString &sql, const QVariantList &values, const QStringList &columns,
                 int blankCells, int limit, Kept kept)
{
    fillFromLog(list, sql, values, columns, blankCells, limit, kept, [](int) {});
}

} // namespace

void getitemhistory(const QString &itemId, const QString &ordering)
{
    Q_UNUSED(ordering);
    auto &m = mainwin::instance();
    kinds::Listbox *list = m.ListBox2();
    lu::setHeadings(list, {QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("UserID"),
                           QStringLiteral("Name"), QStringLiteral("Status"), QStringLiteral("Units"),
                           QStringLiteral("Ref")});
    holdername(m.Itemfield(12)->text());
    // The id as the booking stored it, at its column's width on a server:
    // an id longer than the history's column is kept by the part that fits.
    QVariantList values{datastore::fittedcolumn(QStringLiteral("log"), QStringLiteral("itemid"), itemId)};
    const QString cond = range(values);
    fillFromLog(list, QStringLiteral("select * from log where itemid = ?") + cond + newestFirst(), values,
                {QStringLiteral("date"), QStringLiteral("time"), QStringLiteral("userid"), QStringLiteral("username"),
                 QStringLiteral("status"), QStringLiteral("units"), QStringLiteral("dispnum")},
                7, kListLimit, Kept::Latest);
}

void getitemusers(const QString &itemId)
{
    kinds::Listbox *list = mainwin::instance().ListBox2();
    lu::setHeadings(list, {QStringLiteral("Booked"), QStringLiteral("Due"), QStringLiteral("UserID"),
                           QStringLiteral("Name"), QStringLiteral("Quantity"), QStringLiteral("Ref"),
                           QStringLiteral(" ")});
    // The id as the loan stored it, at its column's width on a server.
    fillFromLog(list, QStringLiteral("select * from curlist where itemid = ?"),
                {datastore::fittedcolumn(QStringLiteral("curlist"), QStringLiteral("itemid"), itemId)},
                {QStringLiteral("date"), QStringLiteral("seconds"), QStringLiteral("userid"),
                 QStringLiteral("username"), QStringLiteral("units"), QStringLiteral("dispnum")},
                6, 0, Kept::First);
}

void getlocationhistory(const QString &itemId)
{
    auto &m = mainwin::instance();
    kinds::Listbox *list = m.ListBox2();
    lu::setHeadings(list, {QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("LocationID"),
                           QStringLiteral("Name"), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "),
                           QString()});
    // The holder's name stands over this list too: left, it named the
    // holder of the item shown before.
    holdername(m.Itemfield(12)->text());
    // The id as the move stored it, at its column's width on a server.
    QVariantList values{datastore::fittedcolumn(QStringLiteral("loclist"), QStringLiteral("itemid"), itemId)};
    const QString cond = range(values);
    fillFromLog(list, QStringLiteral("select * from loclist where itemid = ?") + cond + newestFirst(), values,
                {QStringLiteral("date"), QStringLiteral("time"), QStringLiteral("locid"), QStringLiteral("username")},
                7, kListLimit, Kept::Latest);
}

void getcomponentlist(const QString &masterItemId)
{
    auto &m = mainwin::instance();
    kinds::Listbox *list = m.ListBox2();
    lu::setHeadings(list, {QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("ItemID"),
                           QStringLiteral("Item Name"), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "),
                           QString()});
    // As over the location history.
    holdername(m.Itemfield(12)->text());
    fillFromLog(list, QStringLiteral("select * from complist where masteritemid = ?"), {masterItemId},
                {QStringLiteral("date"), QStringLiteral("time"), QStringLiteral("itemid"), QStringLiteral("itename"),
                 QStringLiteral("username")},
                7, kListLimit, Kept::First);
}

void getreservationlist(const QString &id, int mode)
{
    if (mode != 0 && mode != 1)
        return;
    auto &m = mainwin::instance();
    kinds::Listbox *list = mode == 0 ? m.ListBox2() : m.ListBox4();
    // The user's list names each item from the items file.
    DbHandle items = mode == 1 ? dbopen(init::dbNames.itemsbase) : nullptr;
    RecordSetPtr irs;
    lu::setHeadings(list, {QStringLiteral("Date"), QStringLiteral("Time"),
                           mode == 0 ? QStringLiteral("UserID") : QStringLiteral("ItemID"), QStringLiteral("Name"),
                           QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" ")});
    holdername(mode == 0 ? m.Itemfield(12)->text() : id);
    const QString column = mode == 0 ? QStringLiteral("itemid") : QStringLiteral("userid");
    const QString sql = QStringLiteral("select * from reservelist where ") + column + QStringLiteral(" = ?") +
                        datastore::reservequeueorder();
    // The id as the reservation stored it, at its column's width on a server.
    const QString stored = datastore::fittedcolumn(QStringLiteral("reservelist"), column, id);
    if (mode == 0) {
        fillFromLog(list, sql, {stored},
                    {QStringLiteral("date"), QStringLiteral("time"), QStringLiteral("userid"),
                     QStringLiteral("username")},
                    7, kListLimit, Kept::First);
    } else {
        fillFromLog(list, sql, {stored}, {QStringLiteral("date"), QStringLiteral("time"), QStringLiteral("itemid"), QString()},
                    7, kListLimit, Kept::First, [&](int row) {
                        QString name;
                        irs = items ? datasqlselect(items,
                                                    QStringLiteral("select itemfield1 from items where itemfield0 = ?"),
                                                    {list->Cell(row, 2)})
                                    : nullptr;
                        if (lu::hasRow(irs))
                            name = datastore::sqlunescape(lu::text(irs, QStringLiteral("itemfield1")));
                        lu::close(irs);
                        list->setCell(row, 3, name);
                    });
    }
    lu::close(irs);
    lu::close(items);
}

} // namespace databaseentry
