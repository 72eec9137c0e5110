#include "records/useritems.h"
#include "ui/uiservice.h"

#include <QHash>

#include <algorithm>

#include "state/runstate.h"
#include "db/databaseutils.h"
#include "uitable/kinds.h"
#include "records/recordscreen.h"
#include "records/booking.h"
#include "records/bookingforms.h"
#include "records/lookuputil.h"

namespace useritems {

QString description(const QString &f4, const QString &f1, const QString &f2, const QString &f3, const QString &f5)
{
    QString d = f4 + QLatin1Char(' ') + f1 + QLatin1Char(' ') + f2 + QLatin1Char(' ') + f3 + QLatin1Char(' ');
    if (!f5.trimmed().isEmpty())
        d += QStringLiteral("S/N: ") + f5;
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

struct Loan {
    QString date, time, itemId, due, dispnum, units;
};

constexpr int kColumns = 7;

// The descriptions of the loans' items, found by item id (and by its case
// folding, for a server that compares ids without letter case), in a few
// statements rather than one a row; false when the items could not be read.
bool describe(datastore::BookingReads &reads, const QList<Loan> &loans, QHash<QString, QString> &descriptions)
{
    constexpr int kChunk = 200;
    for (qsizetype from = 0; from < loans.size(); from += kChunk) {
        QVariantList ids;
        for (qsizetype i = from; i < loans.size() && i < from + kChunk; ++i)
            ids << loans.at(i).itemId;
        QStringList places(ids.size(), QStringLiteral("?"));
        RecordSetPtr irs = reads.select(init::itemsbase,
                                        QStringLiteral("select itemfield0, itemfield1, itemfield2, itemfield3, "
                                                       "itemfield4, itemfield5 from {db}items where itemfield0 in (") +
                                            places.join(QStringLiteral(", ")) + QLatin1Char(')'),
                                        ids);
        if (!irs)
            return false;
        for (; !irs->atEOF(); irs->MoveNext()) {
            const QString id = lu::text(irs, QStringLiteral("itemfield0"));
            const QString text = useritems::description(
                lu::text(irs, QStringLiteral("itemfield4")), lu::text(irs, QStringLiteral("itemfield1")),
                lu::text(irs, QStringLiteral("itemfield2")), lu::text(irs, QStringLiteral("itemfield3")),
                lu::text(irs, QStringLiteral("itemfield5")));
            descriptions.insert(id, text);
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

Row rowOf(const Loan &loan, bool dues, bool described, const QHash<QString, QString> &descriptions,
          const QDate &today)
{
    Row r;
    r.cells = QStringList(kColumns);
    QStringList &row = r.cells;
    row[0] = loan.date;
    row[1] = loan.time;
    row[2] = loan.itemId;
    if (dues)
        row[4] = loan.due;
    r.late = dues && overdue(loan.due, today);
    row[5] = loan.dispnum;
    row[6] = loan.units;
    if (described) {
        auto it = descriptions.constFind(loan.itemId);
        if (it == descriptions.constEnd() && datastore::server == 1)
            it = descriptions.constFind(QStringLiteral("\x01") + loan.itemId.toCaseFolded());
        if (it != descriptions.constEnd())
            row[3] = *it;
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

// A JSON array of the texts, as SQLite's json_each reads it back.
QString jsonTexts(const QList<QStringView> &texts)
{
    QString out;
    out.reserve(texts.size() * 12 + 2);
    out += QLatin1Char('[');
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        out += QLatin1Char('"');
        for (const QChar c : texts.at(i)) {
            if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
                out += QLatin1Char('\\');
                out += c;
            } else if (c.unicode() < 0x20) {
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            } else {
                out += c;
            }
        }
        out += QLatin1Char('"');
    }
    out += QLatin1Char(']');
    return out;
}

// The item records of the loans' items from the local database, joined by
// SQLite into one text, the ids handed over as one JSON array: read a row
// at a time, a user holding many loans had each made into values by the
// driver at every look-up, and the driver binds a long list of placeholders
// in time growing with the square of their number. Each row's fields are
// joined by one printf (a NULL gives an empty text, as ifnull did): a chain
// of || copies the growing text at each step, most of the read's time.
// Each id is looked up by the items' key from the list of ids (a loan's item
// twice gives its record twice), so no temporary index of the ids is made.
// records maps an item id to its record's fields past the id (views into
// joined). False when a field holds one of the two separators (the
// row-by-row read then runs).
bool itemRecordsJoined(datastore::BookingReads &reads, const QList<QStringView> &itemIds, QString &joined,
                       QHash<QStringView, QStringView> &records)
{
    if (itemIds.isEmpty())
        return true;
    bool ok = false;
    joined = oneText(
        reads, init::itemsbase,
        QStringLiteral("select group_concat(printf('%s\x1f%s\x1f%s\x1f%s\x1f%s\x1f%s', itemfield0, itemfield1, "
                       "itemfield2, itemfield3, itemfield4, itemfield5), char(30)) "
                       "from json_each(?) ids cross join {db}items on itemfield0 = ids.value"),
        {jsonTexts(itemIds)}, ok);
    if (!ok)
        return false;
    if (joined.isEmpty())
        return true;
    records.reserve(itemIds.size());
    for (const QStringView record : QStringView(joined).tokenize(QChar(30))) {
        const qsizetype idEnd = record.indexOf(QChar(31));
        if (idEnd < 0 || record.count(QChar(31)) != 5)
            return false;
        records.insert(record.left(idEnd), record.mid(idEnd + 1));
    }
    return true;
}

// The description of an item record's fields past the id (1 to 5).
QString describedRecord(QStringView fields)
{
    QString f[5];
    int n = 0;
    for (const QStringView field : fields.tokenize(QChar(31), Qt::KeepEmptyParts))
        if (n < 5)
            f[n++] = field.toString();
    return useritems::description(f[3], f[0], f[1], f[2], f[4]);
}

// The rows last listed from the local database, by the loan's texts, so a
// loan that has not changed since the last look-up (the page looks the user
// up again for each booking) is not worked out again.
struct KeptList {
    int bookingmode = -1;
    QDate day;
    QHash<QString, Row> rows;
};

KeptList &kept()
{
    static KeptList k;
    return k;
}

// The user's current loans from the local database, in its order, in one
// text joined by SQLite; false when that could not be read or a loan's text
// holds a separator (the row-by-row read then runs).
bool joinedLoans(datastore::BookingReads &reads, const QString &userId, bool items, QList<Row> &out)
{
    KeptList &k = kept();
    const QDate today = lu::now().date();
    const int bookingmode = lu::prefInt(QStringLiteral("bookingmode"));
    const bool dues = bookingmode != 6 && bookingmode != 13;
    if (k.bookingmode != bookingmode || k.day != today)
        k.rows.clear();
    k.bookingmode = bookingmode;
    k.day = today;

    bool ok = false;
    const QString joined =
        oneText(reads, init::logbase,
                QStringLiteral("select group_concat(printf('%s\x1f%s\x1f%s\x1f%s\x1f%s\x1f%s', date, time, itemid, "
                               "seconds, dispnum, units), char(30)) from {db}curlist where userid = ?"),
                {userId}, ok);
    if (!ok)
        return false;
    // Each loan's text and its item id, as views into the one text: the
    // texts are made only for a loan not listed before.
    QList<QStringView> keys;
    QList<QStringView> itemIds;
    if (!joined.isEmpty()) {
        for (const QStringView key : QStringView(joined).tokenize(QChar(30), Qt::KeepEmptyParts)) {
            if (key.count(QChar(31)) != 5)
                return false;
            const qsizetype from = key.indexOf(QChar(31), key.indexOf(QChar(31)) + 1) + 1;
            keys.append(key);
            itemIds.append(key.mid(from, key.indexOf(QChar(31), from) - from));
        }
    }
    QString itemsJoined;
    QHash<QStringView, QStringView> records;
    const bool described = items && itemRecordsJoined(reads, itemIds, itemsJoined, records);
    if (items && !described)
        return false;
    QHash<QString, Row> now;
    now.reserve(keys.size());
    out.clear();
    out.reserve(keys.size());
    for (qsizetype i = 0; i < keys.size(); ++i) {
        // The row's item record is part of what is compared: an item edited
        // since is described anew.
        const QStringView record = records.value(itemIds.at(i));
        QString key;
        key.reserve(keys.at(i).size() + 1 + record.size());
        key.append(keys.at(i)).append(QChar(30)).append(record);
        auto it = k.rows.constFind(key);
        if (it == k.rows.constEnd()) {
            QString f[6];
            int n = 0;
            for (const QStringView field : keys.at(i).tokenize(QChar(31), Qt::KeepEmptyParts))
                if (n < 6)
                    f[n++] = field.toString();
            const Loan loan{f[0], f[1], f[2], f[3], f[4], f[5]};
            QHash<QString, QString> description;
            if (records.contains(itemIds.at(i)))
                description.insert(loan.itemId, describedRecord(record));
            it = now.insert(key, rowOf(loan, dues, described, description, today));
        } else {
            it = now.insert(key, *it);
        }
        out.append(*it);
    }
    k.rows = std::move(now);
    return true;
}

// The shared filler of the current items (history false) and the history.
void fill(const QString &userId, kinds::Listbox *list, bool history)
{
    if (!list)
        return;
    const QDate today = lu::now().date();
    // Declared first: the results below are closed before the connections.
    datastore::BookingReads reads;
    RecordSetPtr rs;
    try {
        const bool items = reads.opened(init::itemsbase);
        if (!reads.opened(init::logbase))
            return;
        QList<Row> rows;
        bool joined = false;
        // An empty id is no user: it must not list everybody's loans.
        if (!userId.isEmpty() && !history && datastore::server == 0) {
            joined = joinedLoans(reads, userId, items, rows);
        }
        if (!joined && !userId.isEmpty()) {
            const QString table = history ? QStringLiteral("log") : QStringLiteral("curlist");
            // Only the columns the list shows, read by their place: a user
            // with many loans would otherwise have every column of every
            // loan made into a value and found by its name.
            rs = reads.select(init::logbase,
                              QStringLiteral("select date, time, itemid, seconds, dispnum, units from {db}") + table +
                                  QStringLiteral(" where userid = ?"),
                              {userId});
            QList<Loan> loans;
            auto column = [&rs](int n) {
                const databaseutils::FieldPtr f = rs->IdxField(n);
                return f ? f->StringValue() : QString();
            };
            for (; lu::hasRow(rs); rs->MoveNext())
                loans.append({column(1), column(2), column(3), column(4), column(5), column(6)});
            lu::close(rs);
            QHash<QString, QString> descriptions;
            const bool described = items && describe(reads, loans, descriptions);
            const int bookingmode = history ? 0 : lu::prefInt(QStringLiteral("bookingmode"));
            const bool dues = !history && bookingmode != 6 && bookingmode != 13;
            rows.reserve(loans.size());
            for (const Loan &loan : std::as_const(loans))
                rows.append(rowOf(loan, dues, described, descriptions, today));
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
            list->SetRows(
                int(rows.size()), kColumns,
                [&rows](int row, int column) { return rows.at(row).cells.value(column); },
                [&rows](int row) { return rows.at(row).late ? QVariant(QStringLiteral("O")) : QVariant(); });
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
    const QStringList f = text.split(QLatin1Char('-'));
    const int year = int(lu::leadingNumber(f.value(0)));
    const int month = int(lu::leadingNumber(f.value(1)));
    const int day = int(lu::leadingNumber(f.value(2)));
    // A field out of range gives no date (it never counts as overdue).
    date = QDate(year, month, day);
    return true;
}

bool isoverdue(const QString &due) { return overdue(due, lu::now().date()); }

void getuseritemscurrent(const QString &userId, kinds::Listbox *list) { fill(userId, list, false); }

void getuseritems(const QString &userId) { fill(userId, datastore::recordscreen()->detailsList(1), true); }

void getlocitems(const QString &locationId)
{
    kinds::Listbox *list = datastore::recordscreen()->detailsList(2);
    DbHandle db;
    RecordSetPtr rs;
    try {
        db = dbopen(init::itemsbase);
        if (!db)
            return;
        rs = datasqlselect(db, QStringLiteral("select * from items where itemfield35 = ?"), {locationId});
        list->DeleteAllRows();
        if (!lu::hasRow(rs)) {
            lu::addBlankRow(list, 6);
        } else {
            for (; !rs->atEOF(); rs->MoveNext()) {
                auto f = [&rs](int n) { return lu::text(rs, QStringLiteral("itemfield%1").arg(n)); };
                if (!lu::same(f(35), locationId)) {
                    lu::addBlankRow(list, 6);
                } else {
                    list->AddRow(QStringList{f(10), f(11), f(0), useritems::description(f(4), f(1), f(2), f(3), f(5)),
                                             f(9), f(17)});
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
