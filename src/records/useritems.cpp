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

// The shared filler of the current items (history false) and the history.
void fill(const QString &userId, kinds::Listbox *list, bool history)
{
    if (!list)
        return;
    const QDate today = lu::now().date();
    // Declared first: the results below are closed before the connections.
    datastore::BookingReads reads;
    RecordSetPtr rs;
    RecordSetPtr irs;
    try {
        const bool items = reads.opened(init::itemsbase);
        if (!reads.opened(init::logbase))
            return;
        const QString table = history ? QStringLiteral("log") : QStringLiteral("curlist");
        // An empty id is no user: it must not list everybody's loans.
        // Only the columns the list shows, read by their place: a user with
        // many loans would otherwise have every column of every loan made
        // into a value and found by its name.
        if (!userId.isEmpty())
            rs = reads.select(init::logbase,
                              QStringLiteral("select date, time, itemid, seconds, dispnum, units from {db}") + table +
                                  QStringLiteral(" where userid = ?"),
                              {userId});
        list->DeleteAllRows();
        if (!lu::hasRow(rs)) {
            lu::addBlankRow(list, history ? 6 : 7);
        } else {
            struct Loan {
                QString date, time, itemId, due, dispnum, units;
            };
            QList<Loan> loans;
            auto column = [&rs](int n) {
                const databaseutils::FieldPtr f = rs->IdxField(n);
                return f ? f->StringValue() : QString();
            };
            for (; !rs->atEOF(); rs->MoveNext())
                loans.append({column(1), column(2), column(3), column(4), column(5), column(6)});
            lu::close(rs);
            // The items' descriptions in a few statements, not one a row: a
            // user with many loans would otherwise cost a round trip each.
            QHash<QString, QString> descriptions;
            bool described = items;
            constexpr int kChunk = 200;
            for (int from = 0; described && from < loans.size(); from += kChunk) {
                QVariantList ids;
                for (int i = from; i < loans.size() && i < from + kChunk; ++i)
                    ids << loans.at(i).itemId;
                QStringList places(ids.size(), QStringLiteral("?"));
                irs = reads.select(init::itemsbase,
                                   QStringLiteral("select itemfield0, itemfield1, itemfield2, itemfield3, itemfield4, "
                                                  "itemfield5 from {db}items where itemfield0 in (") +
                                       places.join(QStringLiteral(", ")) + QLatin1Char(')'),
                                   ids);
                if (!irs) {
                    described = false;
                    break;
                }
                for (; !irs->atEOF(); irs->MoveNext()) {
                    const QString id = lu::text(irs, QStringLiteral("itemfield0"));
                    const QString text = useritems::description(
                        lu::text(irs, QStringLiteral("itemfield4")), lu::text(irs, QStringLiteral("itemfield1")),
                        lu::text(irs, QStringLiteral("itemfield2")), lu::text(irs, QStringLiteral("itemfield3")),
                        lu::text(irs, QStringLiteral("itemfield5")));
                    descriptions.insert(id, text);
                    // A server that compares ids without letter case finds
                    // the loan's id in another case.
                    descriptions.insert(QStringLiteral("\x01") + id.toCaseFolded(), text);
                }
                lu::close(irs);
            }
            const int bookingmode = history ? 0 : lu::prefInt(QStringLiteral("bookingmode"));
            const bool dues = !history && bookingmode != 6 && bookingmode != 13;
            // Each row's cells worked out first, then the list filled whole:
            // a row added at a time told the view of every cell and
            // repainted the list as it grew, the most of a booking's time
            // for a user holding many loans.
            constexpr int kColumns = 7;
            QList<QStringList> cells;
            QList<bool> late;
            cells.reserve(loans.size());
            late.reserve(loans.size());
            for (const Loan &loan : std::as_const(loans)) {
                QStringList row(kColumns);
                row[0] = loan.date;
                row[1] = loan.time;
                row[2] = loan.itemId;
                if (dues)
                    row[4] = loan.due;
                late.append(dues && overdue(loan.due, today));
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
                cells.append(row);
            }
            list->SetRows(
                int(cells.size()), std::max(kColumns, list->columnCount()),
                [&cells](int row, int column) { return cells.at(row).value(column); },
                [&late](int row) { return late.at(row) ? QVariant(QStringLiteral("O")) : QVariant(); });
            // No yield here: the booking that asked for the list goes on,
            // and the window is painted once when it is through.
        }
    } catch (...) {
        // The rows added so far stay.
        ui::tellCaughtLater("current items list");
    }
    lu::close(irs);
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
