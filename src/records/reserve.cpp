#include "records/reserve.h"

#include "state/exceptions.h"
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "records/booking.h"
#include "records/lookuputil.h"

#include <QDateTime>

namespace datastore {

using namespace databaseutils;
namespace lu = lookuputil;

namespace {

struct UserNames {
    QString first;   // userfield2
    QString surname; // userfield3
};

using Focus = BookingOutcome::Focus;

// Opens the base and selects the row of the id (bound once). Without one:
// the message, the focus to that field, and false with both closed.
bool findRow(DbHandle &db, RecordSetPtr &rs, const RunSettings &settings, const QString &base, const QString &sql,
             const QString &id, const QString &missing, const QString &noun, Focus field, BookingOutcome &out)
{
    db = dbopen(base, settings);
    rs = db ? datasqlselect(db, sql, {id}) : nullptr;
    if (lu::hasRow(rs))
        return true;
    if (rs)
        out.messages << missing;
    else if (const QString failed = lu::lookupFailure(db, noun, id); !failed.isEmpty())
        out.messages << failed;
    lu::close(rs);
    out.focus = field;
    lu::close(db);
    return false;
}

// The checks both operations start with: the user (when the id is not
// blank), then the item, in the request's databases. False after the
// message and the focus move.
bool checkIds(const BookingRequest &r, UserNames &names, DbHandle &db, RecordSetPtr &rs, BookingOutcome &out)
{
    const RunSettings &settings = settingsOf(r);
    if (!r.userid.trimmed().isEmpty()) {
        if (!findRow(db, rs, settings, settings.names.userbase,
                     QStringLiteral("select userfield2, userfield3 from users where userfield0 = ?"), r.userid,
                     QStringLiteral("No such User"), QStringLiteral("user"), Focus::User, out))
            return false;
        names.first = lu::text(rs, QStringLiteral("userfield2"));
        names.surname = lu::text(rs, QStringLiteral("userfield3"));
        lu::close(rs);
        lu::close(db);
    }
    if (!findRow(db, rs, settings, settings.names.itemsbase,
                 QStringLiteral("select itemfield0 from items where itemfield0 = ?"), r.itemid,
                 QStringLiteral("No such item"), QStringLiteral("item"), Focus::Item, out))
        return false;
    lu::close(rs);
    lu::close(db);
    return true;
}

// Runs one operation on a handle and a result closed however it ends; an
// exception is logged and said as "<operation> exception". When it went
// through the page is cleared for the next one.
template <class Body>
BookingOutcome operation(const char *name, Body &&body)
{
    BookingOutcome out;
    DbHandle db;
    RecordSetPtr rs;
    try {
        const lu::ClosesOnExit closing(rs, db);
        out.done = body(db, rs, out);
    } catch (...) {
        errors::logCaught(name);
        out.messages << QLatin1String(name) + QStringLiteral(" exception");
        out.done = false;
    }
    out.resetPage = out.done;
    return out;
}

} // namespace

QString reservequeueorder() { return reservequeueorder(runSettings()); }

QString reservequeueorder(const RunSettings &settings)
{
    // SQLite files also keep the insertion order in rowid, which orders the
    // rows written before the stamps.
    return settings.connection.server == 0 ? QStringLiteral(" order by gen, rowid") : QStringLiteral(" order by gen");
}

bool samereserver(const QString &reserver, const QString &userid, const RunSettings &settings)
{
    auto asCompared = [&settings](QString id) {
        if (settings.connection.server != 0)
            while (id.endsWith(QLatin1Char(' ')))
                id.chop(1);
        return id;
    };
    return asCompared(reserver).compare(asCompared(userid), Qt::CaseInsensitive) == 0;
}

QString reservequeuestamp()
{
    static qint64 last = 0;
    qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now <= last)
        now = last + 1;
    last = now;
    return QStringLiteral("%1").arg(now, 16, 10, QLatin1Char('0'));
}

BookingOutcome reserve(const BookingRequest &r, const QString &datetext, BookingQuestions &questions)
{
    return operation("dbreserve", [&](DbHandle &db, RecordSetPtr &rs, BookingOutcome &out) {
        const RunSettings &settings = settingsOf(r);
        UserNames names;
        if (!checkIds(r, names, db, rs, out))
            return false;

        // The row's date and time are the moment before any question.
        const QDateTime now = lu::now();
        // A server holds the ids and names at the widths of the
        // reservation table, as the booking writes and reads them: a name
        // longer than its column is stored by the part that fits; the id
        // columns take an id whole.
        const QString itemId = fittedcolumn(QStringLiteral("reservelist"), QStringLiteral("itemid"), r.itemid, settings);
        const QString userId = fittedcolumn(QStringLiteral("reservelist"), QStringLiteral("userid"), r.userid, settings);
        auto fitName = [&settings](const char *column, const QString &name) {
            return fittedcolumn(QStringLiteral("reservelist"), QLatin1String(column), name, settings);
        };

        db = dbopen(settings.names.logbase, settings);
        rs = db ? datasqlselect(db,
                                QStringLiteral("select username, usernamef from reservelist where itemid = ?") +
                                    reservequeueorder(settings),
                                {itemId})
                : nullptr;
        bool add = true;
        if (lu::hasRow(rs)) {
            const QString holder = lu::text(rs, QStringLiteral("username")) + QLatin1Char(',') +
                                   lu::text(rs, QStringLiteral("usernamef"));
            lu::close(rs);
            rs = datasqlselect(db, QStringLiteral("select count(*) from reservelist where itemid = ?"), {itemId});
            if (!lu::hasRow(rs))
                throw std::runtime_error("queue count failed");
            const int n = std::max(1, rs->IdxField(1) ? rs->IdxField(1)->IntegerValue() : 1);
            lu::close(rs);
            const double wait = lu::leadingNumber(lu::pref(settings.prefs, QStringLiteral("loanperiod"))) * n;
            const QString question = QStringLiteral("This ") + lu::title(settings.titles.item) +
                                     QStringLiteral(" is reserved by another ") + holder + QStringLiteral(" and ") +
                                     QString::number(n - 1) + QStringLiteral(" others") + QLatin1Char('\r') +
                                     QStringLiteral("Waiting is approx ") + lu::plainNumber(wait) +
                                     QStringLiteral(" days. Do you want to reserve?");
            add = questions.ask(question, QStringLiteral("Reserve?"));
        }
        lu::close(rs);
        // The new row goes to the end of the queue the user was told of,
        // also after a row another station stamped by a clock that runs
        // ahead of this one's: stamped by this clock alone, it sorted
        // before that row and took the reservation from its user.
        QString stamp = reservequeuestamp();
        if (add && db) {
            rs = datasqlselect(db, QStringLiteral("select max(gen) from reservelist where itemid = ?"), {itemId});
            const FieldPtr last = lu::hasRow(rs) ? rs->IdxField(1) : nullptr;
            bool number = false;
            const qint64 lastStamp = last && !last->IsNull() ? last->StringValue().toLongLong(&number) : 0;
            if (number && lastStamp >= stamp.toLongLong())
                stamp = QStringLiteral("%1").arg(lastStamp + 1, 16, 10, QLatin1Char('0'));
            lu::close(rs);
        }
        // When the insert fails the database layer has shown the server's
        // message (or the failed open); the page keeps the ids for another
        // try.
        const bool ok = !add || (db && datasqlexecute(
                                           db,
                                           QStringLiteral("insert into reservelist (date, time, seconds, itemid, userid, "
                                                          "username, status, dispnum, units, usernamef, rextras, gen) "
                                                          "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                           {lu::sqlDate(now.date()), lu::shortTime(now.time()), datetext, itemId,
                                            userId, fitName("username", names.surname), QStringLiteral("Res"),
                                            QStringLiteral("0"), 1, fitName("usernamef", names.first), textvalue(),
                                            stamp}));
        if (ok && add)
            out.written << QStringLiteral("reservelist");
        lu::close(db);
        return ok;
    });
}

BookingOutcome cancelreservation(const BookingRequest &r)
{
    return operation("dbdereserve", [&](DbHandle &db, RecordSetPtr &rs, BookingOutcome &out) {
        UserNames names;
        if (!checkIds(r, names, db, rs, out))
            return false;
        const RunSettings &settings = settingsOf(r);
        db = dbopen(settings.names.logbase, settings);
        // The ids as the reservation stored them (see reserve()).
        const bool ok =
            db && datasqlexecute(db, QStringLiteral("delete from reservelist where itemid = ? and userid = ?"),
                                 {fittedcolumn(QStringLiteral("reservelist"), QStringLiteral("itemid"), r.itemid, settings),
                                  fittedcolumn(QStringLiteral("reservelist"), QStringLiteral("userid"), r.userid, settings)});
        if (ok)
            out.written << QStringLiteral("reservelist");
        lu::close(db);
        return ok;
    });
}

} // namespace datastore
