#include "records/reserve.h"

#include "state/runstate.h"
#include "db/databaseutils.h"
#include "uitable/kinds.h"
#include "records/mainscreen.h"
#include "records/lookuputil.h"
#include "ui/uiservice.h"

#include <QDateTime>

namespace datastore {

using namespace databaseutils;
namespace lu = lookuputil;

namespace {

struct UserNames {
    QString first;   // userfield2
    QString surname; // userfield3
};

// The checks both operations start with: the user (when the field is not
// blank), then the item. False after the message and the focus move.
bool checkIds(datastore::MainScreen &m, UserNames &names, DbHandle &db, RecordSetPtr &rs)
{
    if (!m.userid()->text().trimmed().isEmpty()) {
        if (!lu::findRow(db, rs, init::userbase,
                         QStringLiteral("select userfield2, userfield3 from users where userfield0 = ?"), m.userid(),
                         QStringLiteral("No such User")))
            return false;
        names.first = lu::text(rs, QStringLiteral("userfield2"));
        names.surname = lu::text(rs, QStringLiteral("userfield3"));
        lu::close(rs);
        lu::close(db);
    }
    if (!lu::findRow(db, rs, init::itemsbase, QStringLiteral("select itemfield0 from items where itemfield0 = ?"),
                     m.itemid(), QStringLiteral("No such item")))
        return false;
    lu::close(rs);
    lu::close(db);
    return true;
}

} // namespace

QString reservequeueorder()
{
    // SQLite files also keep the insertion order in rowid, which orders the
    // rows written before the stamps.
    return datastore::server == 0 ? QStringLiteral(" order by gen, rowid") : QStringLiteral(" order by gen");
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

bool dbreserve(const QString &datetext)
{
    return lu::runOperation("dbreserve", [&datetext](DbHandle &db, RecordSetPtr &rs) {
        auto &m = datastore::mainScreen();
        UserNames names;
        if (!checkIds(m, names, db, rs))
            return false;

        // The row's date and time are the moment before any question.
        const QDateTime now = lu::now();
        const QString itemId = m.itemid()->text();
        const QString userId = m.userid()->text();

        db = dbopen(init::logbase);
        rs = db ? datasqlselect(db,
                                QStringLiteral("select username, usernamef from reservelist where itemid = ?") +
                                    reservequeueorder(),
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
            const double wait = lu::leadingNumber(lu::pref(QStringLiteral("loanperiod"))) * n;
            const QString question = QStringLiteral("This ") + lu::title(init::data1title) +
                                     QStringLiteral(" is reserved by another ") + holder + QStringLiteral(" and ") +
                                     QString::number(n - 1) + QStringLiteral(" others") + QLatin1Char('\r') +
                                     QStringLiteral("Waiting is approx ") + lu::plainNumber(wait) +
                                     QStringLiteral(" days. Do you want to reserve?");
            add = lu::yesno(question, QStringLiteral("Reserve?"), m.screenWidget());
        }
        lu::close(rs);
        // When the insert fails the database layer has shown the server's
        // message (or the failed open); the page keeps the ids for another
        // try.
        const bool ok = !add || (db && datasqlexecute(
                                           db,
                                           QStringLiteral("insert into reservelist (date, time, seconds, itemid, userid, "
                                                          "username, status, dispnum, units, usernamef, rextras, gen) "
                                                          "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                           {lu::sqlDate(now.date()), lu::shortTime(now.time()), datetext, itemId,
                                            userId, textvalue(names.surname), QStringLiteral("Res"),
                                            QStringLiteral("0"), 1, textvalue(names.first), textvalue(),
                                            reservequeuestamp()}));
        return lu::finish(db, ok);
    });
}

bool dbcancelreserveitem()
{
    return lu::runOperation("dbdereserve", [](DbHandle &db, RecordSetPtr &rs) {
        auto &m = datastore::mainScreen();
        UserNames names;
        if (!checkIds(m, names, db, rs))
            return false;
        db = dbopen(init::logbase);
        const bool ok = db && datasqlexecute(db, QStringLiteral("delete from reservelist where itemid = ? and userid = ?"),
                                             {m.itemid()->text(), m.userid()->text()});
        return lu::finish(db, ok);
    });
}

} // namespace datastore
