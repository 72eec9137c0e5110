#include "records/userlookup.h"

#include "state/runstate.h"
#include "db/databaseutils.h"
#include "records/booking.h"
#include "records/datastore.h"
#include "records/picturestore.h"
#include "records/lookuputil.h"
#include "records/useritems.h"

#include <QDir>
#include <stdexcept>
#include <QFile>
#include <QFileInfo>

namespace userlookup {

QString nametext(const QString &f1, const QString &f2, const QString &f3, const QString &f4, const QString &f5)
{
    const QChar bs(8);
    return f1 + bs + f2 + bs + f3 + QStringLiteral(", ") + f4 + QStringLiteral("   ") + f5;
}

UserRecord find(const QString &id, bool withPicture) { return find(id, withPicture, datastore::runSettings()); }

UserRecord find(const QString &id, bool withPicture, const datastore::RunSettings &settings)
{
    namespace lu = lookuputil;
    const QString &users = settings.names.userbase;
    UserRecord user;
    user.id = id;
    // Declared first, so the result below is closed before the connection
    // is given back.
    datastore::BookingReads reads(settings);
    databaseutils::RecordSetPtr rs;
    databaseutils::DbHandle none;
    const lu::ClosesOnExit closing(rs, none);
    if (!reads.opened(users))
        return user;
    user.opened = true;
    // The row "*****" holds the numbering of new ids and is no user.
    if (id.trimmed() == QLatin1String("*****"))
        return user;
    // A refused look-up is no "no such user".
    rs = reads.lookup(users, QStringLiteral("select * from {db}users where userfield0 = ?"), {id}, "users");
    if (!lu::hasRow(rs))
        return user;
    user.found = true;
    // The column names made once, not for each look-up.
    static const QStringList names = [] {
        QStringList l;
        for (int n = 0; n <= 13; ++n)
            l << QStringLiteral("userfield%1").arg(n);
        return l;
    }();
    user.fields = QStringList(14);
    for (int n = 1; n <= 13; ++n)
        user.fields[n] = lu::text(rs, names.at(n));
    user.comment = lu::text(rs, QStringLiteral("userfield20"));
    user.settings = lu::text(rs, QStringLiteral("userfield26")) + QLatin1Char('|') +
                    lu::text(rs, QStringLiteral("userfield25"));
    user.name = nametext(user.fields[1], user.fields[2], user.fields[3], user.fields[4], user.fields[5]);
    lu::close(rs);
    if (withPicture) {
        QString prefix;
        const databaseutils::DbHandle db = reads.connection(users, prefix);
        user.pictureFailed = !db;
        if (db)
            user.picture = datastore::readRecordPicture(*db, 1, id, prefix, settings).image;
    }
    return user;
}

bool holdsOverdue(const QString &id, const QDateTime &now)
{
    return holdsOverdue(id, now, datastore::runSettings());
}

bool holdsOverdue(const QString &id, const QDateTime &now, const datastore::RunSettings &settings)
{
    namespace lu = lookuputil;
    datastore::BookingReads reads(settings);
    databaseutils::RecordSetPtr rs;
    databaseutils::DbHandle none;
    const lu::ClosesOnExit closing(rs, none);
    // The rule of the overdue report, so that the warning and the report
    // name the same items: a day due date counts from the next day, except
    // a loan due today at a time of day (hired by the hour, its due moment
    // not at midnight), which counts once that moment has passed; a due
    // date in any other form (the short date an import or an older booking
    // stored, with "/", dots or words) counts by its due moment, and a row
    // without one never counts.
    const QString today = lu::sqlDate(now.date());
    const QString moment = lu::secondsText(now);
    rs = reads.select(settings.names.itemsbase,
                      QStringLiteral("select itemfield12 from {db}items where itemfield12 = ? and itemfield7 = ? "
                                     "and itemfield9 <> '' and ((itemfield9 like '%-%' and (itemfield9 < ? "
                                     "or (itemfield9 = ? and itemfield17 % 86400 <> 0 and itemfield17 < ?))) "
                                     "or (itemfield9 not like '%-%' and itemfield17 <> '' and itemfield17 < ?))"),
                      {id, QStringLiteral("OUT"), today, today, moment, moment});
    if (lu::hasRow(rs) && !rs->Field(QStringLiteral("itemfield12"))->IsNull())
        return true;
    lu::close(rs);
    // The item's row names only its latest holder: units of a stock item
    // lent to several users are each user's own loan, due on its own day,
    // so an earlier user's overdue units are told by that user's loan rows,
    // as the overdue list and the reminders tell them. A loan counts while
    // its item is out.
    rs = reads.select(settings.names.logbase,
                      QStringLiteral("select itemid, seconds from {db}curlist where userid = ? and status = ?"),
                      {id, QStringLiteral("OUT")});
    if (!rs)
        reads.refused(settings.names.logbase, "the user's current loans could not be read");
    QStringList late;
    for (; !rs->atEOF(); rs->MoveNext())
        if (MainMod::isoverdue(lu::text(rs, QStringLiteral("seconds")), now.date()))
            late << lu::text(rs, QStringLiteral("itemid"));
    lu::close(rs);
    for (const QString &item : std::as_const(late)) {
        rs = reads.select(settings.names.itemsbase,
                          QStringLiteral("select itemfield0 from {db}items where itemfield0 = ? and itemfield7 = ?"),
                          {item, QStringLiteral("OUT")});
        if (!rs)
            reads.refused(settings.names.itemsbase, "the items of the user's loans could not be read");
        const bool out = lu::hasRow(rs);
        lu::close(rs);
        if (out)
            return true;
    }
    return false;
}

} // namespace userlookup
