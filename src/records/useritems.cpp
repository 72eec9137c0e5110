#include "records/useritems.h"
#include "ui/uiservice.h"

#include <QHash>
#include <QScopeGuard>
#include <QtDebug>

#include <memory>
#include <optional>

#include <algorithm>

#include "state/dictionary.h"
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "uitable/kinds.h"
#include "records/datastore.h"
#include "records/recordscreen.h"
#include "records/booking.h"
#include "records/bookingforms.h"
#include "records/bookingmode.h"
#include "records/lookuputil.h"

namespace useritems {

QString description(const QString &f4, const QString &f1, const QString &f2, const QString &f3, const QString &f5)
{
    // Its room made once, then filled: every row of a user's list has one.
    const bool serial = !QStringView(f5).trimmed().isEmpty();
    QString d;
    d.reserve(f4.size() + f1.size() + f2.size() + f3.size() + 4 + (serial ? 5 + f5.size() : 0));
    // The fields as the item's page shows them: a quote typed into a name
    // is stored doubled, and was listed so.
    auto shown = [](const QString &stored) {
        return stored.contains(QLatin1Char('"')) || stored.contains(QLatin1Char('\'')) ? datastore::sqlunescape(stored)
                                                                                      : stored;
    };
    for (const QString *part : {&f4, &f1, &f2, &f3}) {
        d += shown(*part);
        d += QLatin1Char(' ');
    }
    if (serial) {
        d += QLatin1String("S/N: ");
        d += shown(f5);
    }
    return d;
}

} // namespace useritems

namespace MainMod {

using namespace databaseutils;
namespace lu = lookuputil;

namespace {

// Whether a loan's due text lies before today.
bool overdue(const QString &due, const QDate &today)
{
    if (due.contains(QLatin1Char('-'))) {
        QDate d = today;
        parsesqldate(due, d);
        return d.isValid() && d < today;
    }
    const auto parsed = datastore::bookingforms::parsedate(due);
    return parsed && parsed->date() < today;
}

// Whether a loan due by its due text and its due moment (a seconds count, or
// none) is overdue at now: due today at a time of day, or due in a form
// other than year-month-day, by the moment; otherwise by the day.
bool overdueBy(const QString &due, const QString &dueMoment, const QDateTime &now)
{
    bool timed = false;
    const qint64 seconds = dueMoment.trimmed().toLongLong(&timed);
    if (!timed)
        return overdue(due, now.date());
    if (!due.contains(QLatin1Char('-')))
        return seconds < lu::totalSeconds(now);
    QDate day;
    parsesqldate(due, day);
    if (day == now.date() && seconds % 86400 != 0)
        return seconds < lu::totalSeconds(now);
    return overdue(due, now.date());
}

struct Loan {
    QString date, time, itemId, due, dispnum, units;
};

// The loans a read of date, time, itemid, seconds, dispnum and units gives;
// the record set is closed after.
QList<Loan> readLoans(RecordSetPtr &rs)
{
    QList<Loan> loans;
    // Each cell's text read where it lies, without a field made for it.
    auto column = [&rs](int n) {
        QString text;
        rs->TextAt(n, text);
        return text;
    };
    for (; lu::hasRow(rs); rs->MoveNext())
        loans.append({column(1), column(2), column(3), column(4), column(5), column(6)});
    lu::close(rs);
    return loans;
}

constexpr int kColumns = 7;

// What the list reads of a loan's item: its description, and the holder and
// the due moment (a seconds count) of the loan the item names.
struct ItemOfLoan {
    QString text, holder, dueSeconds;
};
using Descriptions = QHash<QString, ItemOfLoan>;

// The descriptions of the loans' items, found by item id (and by its case
// folding, for a server that compares ids without letter case: caseless), in
// a few statements rather than one a row; false when the items could not be
// read.
bool describe(datastore::BookingReads &reads, const QList<Loan> &loans, Descriptions &descriptions, bool caseless)
{
    constexpr int kChunk = 200;
    for (qsizetype from = 0; from < loans.size(); from += kChunk) {
        QVariantList ids;
        for (qsizetype i = from; i < loans.size() && i < from + kChunk; ++i)
            ids << loans.at(i).itemId;
        QStringList places(ids.size(), QStringLiteral("?"));
        RecordSetPtr irs = reads.select(reads.settings().names.itemsbase,
                                        QStringLiteral("select itemfield0, itemfield1, itemfield2, itemfield3, "
                                                       "itemfield4, itemfield5, itemfield12, itemfield17 "
                                                       "from {db}items where itemfield0 in (") +
                                            places.join(QStringLiteral(", ")) + QLatin1Char(')'),
                                        ids);
        if (!irs)
            return false;
        // The columns by their place in the select (itemfield0 to 5, then
        // 12 and 17), not found by name for each cell.
        auto column = [&irs](int place, int field) {
            QString text;
            if (!irs->TextAt(place, text))
                throw lu::MissingColumn(QStringLiteral("itemfield%1").arg(field));
            return text;
        };
        for (; !irs->atEOF(); irs->MoveNext()) {
            const QString id = column(1, 0);
            const ItemOfLoan text{
                useritems::description(column(5, 4), column(2, 1), column(3, 2), column(4, 3), column(6, 5)),
                column(7, 12), column(8, 17)};
            descriptions.insert(id, text);
            if (caseless)
                descriptions.insert(QStringLiteral("\x01") + id.toCaseFolded(), text);
        }
        lu::close(irs);
    }
    return true;
}

// One row of the list: its cells and whether it is overdue.
struct Row {
    QStringList cells;
    bool late = false;
};

// caseless: the server compares ids without letter case (MySQL).
Row rowOf(const Loan &loan, const QString &userId, bool dues, bool described, const Descriptions &descriptions,
          const QDateTime &now, bool caseless)
{
    Row r;
    r.cells = QStringList(kColumns);
    QStringList &row = r.cells;
    row[0] = loan.date;
    row[1] = loan.time;
    row[2] = loan.itemId;
    if (dues)
        row[4] = loan.due;
    r.late = dues && overdue(loan.due, now.date());
    row[5] = loan.dispnum;
    row[6] = loan.units;
    if (described) {
        auto it = descriptions.constFind(loan.itemId);
        if (it == descriptions.constEnd() && caseless)
            it = descriptions.constFind(QStringLiteral("\x01") + loan.itemId.toCaseFolded());
        if (it != descriptions.constEnd()) {
            row[3] = it->text;
            // A loan hired by the hour keeps only its due day here; the
            // item it is the loan of keeps the due moment. Due today at a
            // time of day that has passed, it is overdue, as the user's
            // warning and the overdue report have it (it stayed black until
            // the next day under "This user has overdue items"); so is one
            // imported with its due date in words the day rule cannot read,
            // once its moment has passed.
            if (dues && !r.late && lu::same(it->holder, userId))
                r.late = overdueBy(loan.due, it->dueSeconds, now);
        }
    } else {
        row[5].clear();
    }
    return r;
}

// The text of a SELECT's one column of one row; empty when there is none.
QString oneText(datastore::BookingReads &reads, const QString &base, const QString &sql, const QVariantList &values,
                bool &ok)
{
    RecordSetPtr rs = reads.select(base, sql, values);
    ok = bool(rs);
    const databaseutils::FieldPtr f = lu::hasRow(rs) ? rs->IdxField(1) : databaseutils::FieldPtr();
    const QString text = f ? f->StringValue() : QString();
    lu::close(rs);
    return text;
}

// The user's current loans from the local database into the list as it
// shows them: their count at the look-up, and the rows read a few at a time
// (by their place among the user's loans, in the table's order) when the
// list first shows or reads them, so a look-up of a user holding many loans
// reads and lays out the rows in view, not every loan. during is the look-up's
// reads while it runs (the first rows come through its connections); a later
// read opens its own. False when the count could not be read.
bool loansOnDemand(datastore::BookingReads &reads, const std::shared_ptr<datastore::BookingReads *> &during,
                   const QString &userId, bool items, kinds::Listbox *list)
{
    // The rows read later (when the list shows them) read the settings the
    // look-up was handed: the page's own or the run's, both of which outlive
    // the list.
    const datastore::RunSettings *settings = &reads.settings();
    bool ok = false;
    const int count = oneText(reads, settings->names.logbase,
                              QStringLiteral("select count(*) from {db}curlist where userid = ?"), {userId}, ok)
                          .toInt();
    if (!ok)
        return false;
    if (count <= 0) {
        list->DeleteAllRows();
        lu::addBlankRow(list, 7);
        return true;
    }
    const datastore::BookingMode bookingmode
        = datastore::BookingMode(lu::prefInt(settings->prefs, QStringLiteral("bookingmode")));
    const bool dues = bookingmode != datastore::BookingMode::LocationManager
        && bookingmode != datastore::BookingMode::BatchLocationManager;
    const QDateTime now = lu::now();
    list->SetRowsOnDemand(count, kColumns, [during, settings, userId, items, dues, now](int from, int to) {
        kinds::Listbox::RowBlock block;
        RecordSetPtr rs;
        try {
            std::optional<datastore::BookingReads> own;
            datastore::BookingReads &r = *during ? **during : own.emplace(*settings);
            if (!r.opened(settings->names.logbase))
                return block;
            rs = r.select(settings->names.logbase,
                          QStringLiteral("select date, time, itemid, seconds, dispnum, units from {db}curlist "
                                         "where userid = ? order by rowid limit ? offset ?"),
                          {userId, to - from, from});
            const QList<Loan> loans = readLoans(rs);
            Descriptions descriptions;
            const bool caseless = settings->connection.server == 1;
            const bool described
                = items && r.opened(settings->names.itemsbase) && describe(r, loans, descriptions, caseless);
            for (const Loan &loan : std::as_const(loans)) {
                Row row = rowOf(loan, userId, dues, described, descriptions, now, caseless);
                block.cells.append(std::move(row.cells));
                block.tags.append(row.late ? QVariant(QStringLiteral("O")) : QVariant());
            }
        } catch (...) {
            // The rows not read stay empty.
            ui::tellCaughtLater("current items list");
        }
        lu::close(rs);
        return block;
    });
    return true;
}

// The shared filler of the current items (history false) and the history.
void fill(const QString &userId, kinds::Listbox *list, bool history, const datastore::RunSettings &settings)
{
    if (!list)
        return;
    // The user page's list shows the reservations under headings of their
    // own: these rows go back under the list's.
    lu::restoreHeadings(list);
    const QDateTime now = lu::now();
    // Declared first: the results below are closed before the connections.
    datastore::BookingReads reads(settings);
    RecordSetPtr rs;
    try {
        const bool items = reads.opened(settings.names.itemsbase);
        if (!reads.opened(settings.names.logbase))
            return;
        QList<Row> rows;
        // An empty id is no user: it must not list everybody's loans.
        if (!userId.isEmpty() && !history && settings.connection.server == 0) {
            const auto during = std::make_shared<datastore::BookingReads *>(&reads);
            const auto done = qScopeGuard([&during] { *during = nullptr; });
            if (loansOnDemand(reads, during, userId, items, list))
                return;
        }
        if (!userId.isEmpty()) {
            const QString table = history ? QStringLiteral("log") : QStringLiteral("curlist");
            // Only the columns the list shows, read by their place: a user
            // with many loans would otherwise have every column of every
            // loan made into a value and found by its name.
            // The id as the booking stored it, at its column's width on a
            // server: an id longer than the column is kept by the part that
            // fits.
            rs = reads.select(settings.names.logbase,
                              QStringLiteral("select date, time, itemid, seconds, dispnum, units from {db}") + table +
                                  QStringLiteral(" where userid = ?"),
                              {datastore::fittedcolumn(table, QStringLiteral("userid"), userId, settings)});
            const QList<Loan> loans = readLoans(rs);
            Descriptions descriptions;
            const bool caseless = settings.connection.server == 1;
            const bool described = items && describe(reads, loans, descriptions, caseless);
            const datastore::BookingMode bookingmode
                = datastore::BookingMode(history ? 0 : lu::prefInt(settings.prefs, QStringLiteral("bookingmode")));
            const bool dues = !history && bookingmode != datastore::BookingMode::LocationManager
                && bookingmode != datastore::BookingMode::BatchLocationManager;
            rows.reserve(loans.size());
            for (const Loan &loan : std::as_const(loans))
                rows.append(rowOf(loan, userId, dues, described, descriptions, now, caseless));
        }
        list->DeleteAllRows();
        if (rows.isEmpty()) {
            lu::addBlankRow(list, history ? 6 : 7);
        } else {
            // Each row's cells worked out first, then the list filled whole:
            // a row added at a time told the view of every cell and
            // repainted the list as it grew, the most of a booking's time
            // for a user holding many loans.
            // The list's columns past the seven get no cells, as a row added
            // cell by cell had none (three of the ten cells a row not made).
            kinds::Listbox::RowBlock block;
            block.cells.reserve(rows.size());
            block.tags.reserve(rows.size());
            for (const auto &row : rows) {
                block.cells << row.cells;
                block.tags << (row.late ? QVariant(QStringLiteral("O")) : QVariant());
            }
            list->SetRows(kColumns, block);
            // No yield here: the booking that asked for the list goes on,
            // and the window is painted once when it is through.
        }
    } catch (...) {
        // The rows added so far stay.
        ui::tellCaughtLater("current items list");
    }
    lu::close(rs);
}

} // namespace

bool parsesqldate(const QString &text, QDate &date)
{
    // Read in place: the list asks this of every loan it shows.
    const QList<QStringView> f = QStringView(text).split(QLatin1Char('-'));
    const int year = int(Dictionary::leadingNumber(f.value(0)));
    const int month = int(Dictionary::leadingNumber(f.value(1)));
    const int day = int(Dictionary::leadingNumber(f.value(2)));
    // A field out of range gives no date (it never counts as overdue).
    date = QDate(year, month, day);
    return true;
}

bool isoverdue(const QString &due) { return overdue(due, lu::now().date()); }

bool isoverdue(const QString &due, const QDate &today) { return overdue(due, today); }

bool isoverdue(const QString &due, const QString &dueMoment) { return overdueBy(due, dueMoment, lu::now()); }

void getuseritemscurrent(const QString &userId, kinds::Listbox *list)
{
    getuseritemscurrent(userId, list, datastore::runSettings());
}

void getuseritemscurrent(const QString &userId, kinds::Listbox *list, const datastore::RunSettings &settings)
{
    fill(userId, list, false, settings);
}

void getuseritems(const QString &userId)
{
    fill(userId, datastore::recordscreen()->detailsList(1), true, datastore::runSettings());
}

void getlocitems(const QString &locationId) { getlocitems(locationId, datastore::runSettings()); }

void getlocitems(const QString &locationId, const datastore::RunSettings &settings)
{
    kinds::Listbox *list = datastore::recordscreen()->detailsList(2);
    DbHandle db;
    RecordSetPtr rs;
    try {
        db = dbopen(settings.names.itemsbase, settings);
        if (!db)
            return;
        rs = datasqlselect(db, QStringLiteral("select * from items where itemfield35 = ?"), {locationId});
        list->DeleteAllRows();
        if (!rs) {
            // Items that could not be read are no location with nothing in
            // it: the list stays empty, and the user is told why.
            lu::addBlankRow(list, 6);
            const QString why = db->ErrorMessage().isEmpty() ? QStringLiteral("the database refused the look-up.")
                                                             : db->ErrorMessage();
            qWarning().noquote() << "The items at location" << locationId << "could not be read:" << why;
            ui::msgbox(QStringLiteral("The %1s at the %2 \"%3\" could not be read: %4")
                           .arg(settings.titles.item, settings.titles.location, locationId, why));
        } else if (!lu::hasRow(rs)) {
            lu::addBlankRow(list, 6);
        } else {
            for (; !rs->atEOF(); rs->MoveNext()) {
                auto f = [&rs](int n) { return lu::text(rs, QStringLiteral("itemfield%1").arg(n)); };
                if (!lu::same(f(35), locationId)) {
                    lu::addBlankRow(list, 6);
                } else {
                    list->AddRow(QStringList{f(10), f(11), f(0), useritems::description(f(4), f(1), f(2), f(3), f(5)),
                                             f(9), f(17)});
                    // The due box of an item brought back holds the day of
                    // its return: only an item out on loan can be overdue,
                    // as the user look-up's overdue warning has it.
                    if (lu::same(f(7).trimmed(), QStringLiteral("OUT")))
                        list->setRowTag(list->ListCount() - 1, QStringLiteral("OUT"));
                }
                lu::yield();
            }
        }
    } catch (...) {
        // The rows added so far stay.
        ui::tellCaughtLater("location items list");
    }
    lu::close(rs);
    lu::close(db);
}

} // namespace MainMod
