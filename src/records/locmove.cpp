#include "records/locmove.h"

#include "state/exceptions.h"
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "records/booking.h"
#include "records/lookuputil.h"

#include <QDateTime>

namespace datastore {

using namespace databaseutils;
namespace lu = lookuputil;

BookingOutcome changelocation(const BookingRequest &r)
{
    using Focus = BookingOutcome::Focus;
    const RunSettings &settings = settingsOf(r);
    const init::DatabaseNames &names = settings.names;
    BookingOutcome out;
    DbHandle db;
    RecordSetPtr rs;
    try {
        const lu::ClosesOnExit closing(rs, db);
        const QString locId = r.userid;
        const QString itemId = r.itemid;
        // The row of an id, or the message and the focus to its field.
        // A select that failed is no answer about the id: the database's
        // words are said, not that there is no such record.
        auto find = [&](const QString &base, const QString &sql, const QString &id, const QString &missing,
                        const QString &noun, Focus field) {
            db = dbopen(base, settings);
            rs = db ? datasqlselect(db, sql, {id}) : nullptr;
            if (lu::hasRow(rs))
                return true;
            if (rs)
                out.messages << missing;
            else if (const QString failed = lu::lookupFailure(db, noun, id); !failed.isEmpty())
                out.messages << failed;
            lu::close(rs);
            lu::close(db);
            out.focus = field;
            return false;
        };

        QString name;
        if (!locId.trimmed().isEmpty()) {
            if (!find(names.locbase, QStringLiteral("select locfield1, locfield2 from locations where locfield0 = ?"),
                      locId, QStringLiteral("No such Location"), QStringLiteral("location"), Focus::User))
                return out;
            name = lu::text(rs, QStringLiteral("locfield1")) + QLatin1Char(',') + lu::text(rs, QStringLiteral("locfield2"));
            lu::close(rs);
            lu::close(db);
        }

        if (!find(names.itemsbase, QStringLiteral("select itemfield35 from items where itemfield0 = ?"), itemId,
                  QStringLiteral("No such item"), QStringLiteral("item"), Focus::Item))
            return out;
        const QString oldLoc = lu::text(rs, QStringLiteral("itemfield35"));
        lu::close(rs);
        const bool moves = !lu::same(oldLoc, locId);
        if (moves) {
            // The location and its copied name change together or not at all.
            const bool copy = lu::prefBool(settings.prefs, QStringLiteral("copyloc"));
            // The item's field takes as much of the name as it holds on a
            // server that refuses a longer text (two full location fields
            // and the comma are one more than it holds): refused, the item
            // did not move at all.
            QString copied = name;
            QHash<QString, int> widths;
            if (copy && columnwidths(db, QStringLiteral("items"), widths)) {
                const int width = widths.value(QStringLiteral("itemfield2"));
                if (width > 0 && copied.size() > width)
                    copied.truncate(width);
            }
            db->BeginTransaction();
            bool ok = datasqlexecute(db, QStringLiteral("update items set itemfield35 = ? where itemfield0 = ?"),
                                     {locId, itemId});
            if (ok && copy)
                ok = datasqlexecute(db, QStringLiteral("update items set itemfield2 = ? where itemfield0 = ?"),
                                    {textvalue(copied), itemId});
            if (!endtransaction(db, ok)) {
                if (ok)
                    out.messages << QStringLiteral("The ") + settings.titles.item + QStringLiteral(" could not be moved.");
                return out;
            }
            out.written << QStringLiteral("items");
            if (copy)
                out.locationName = copied;
        }
        lu::close(db);

        bool ok = true;
        if (moves) {
            // A server holds the history at its columns' widths (a name of
            // two 50-character location fields, an id the records take
            // longer): each value is stored by the part that fits, as the
            // booking stores its rows, so the move always has its row.
            auto inHistory = [&settings](const QString &column, const QString &value) {
                return fittedcolumn(QStringLiteral("loclist"), column, value, settings);
            };
            const QDateTime now = lu::now();
            db = dbopen(names.logbase, settings);
            ok = db && datasqlexecute(db,
                                      QStringLiteral("insert into loclist (date, time, seconds, itemid, locid, username) "
                                                     "values (?, ?, ?, ?, ?, ?)"),
                                      {lu::sqlDate(now.date()), lu::shortTime(now.time()), lu::secondsText(now),
                                       inHistory(QStringLiteral("itemid"), itemId), inHistory(QStringLiteral("locid"), locId),
                                       inHistory(QStringLiteral("username"), name)});
            if (ok)
                out.written << QStringLiteral("loclist");
        }
        lu::close(db);
        out.done = ok;
        out.resetPage = ok;
        return out;
    } catch (...) {
        errors::logCaught("dbchange location");
        out.messages << QStringLiteral("dbchange location exception");
        out.done = false;
        return out;
    }
}

} // namespace datastore
