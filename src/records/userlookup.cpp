#include "records/userlookup.h"

#include "state/runstate.h"
#include "db/databaseutils.h"
#include "uitable/kinds.h"
#include "records/mainscreen.h"
#include "records/datastore.h"
#include "records/booking.h"
#include "records/lookuputil.h"
#include "records/useritems.h"
#include "uicommon/Canvas.h"
#include "ui/uiservice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace userlookup {

QString nametext(const QString &f1, const QString &f2, const QString &f3, const QString &f4, const QString &f5)
{
    const QChar bs(8);
    return f1 + bs + f2 + bs + f3 + QStringLiteral(", ") + f4 + QStringLiteral("   ") + f5;
}

UserRecord find(const QString &id)
{
    namespace lu = lookuputil;
    UserRecord user;
    user.id = id;
    databaseutils::DbHandle db = databaseutils::dbopen(init::userbase);
    databaseutils::RecordSetPtr rs;
    const lu::ClosesOnExit closing(rs, db);
    if (!db)
        return user;
    user.opened = true;
    rs = databaseutils::datasqlselect(db, QStringLiteral("select * from users where userfield0 = ?"), {id});
    if (!lu::hasRow(rs))
        return user;
    user.found = true;
    user.fields = QStringList(14);
    for (int n = 1; n <= 13; ++n)
        user.fields[n] = lu::text(rs, QStringLiteral("userfield%1").arg(n));
    user.comment = lu::text(rs, QStringLiteral("userfield20"));
    user.settings = lu::text(rs, QStringLiteral("userfield26")) + QLatin1Char('|') +
                    lu::text(rs, QStringLiteral("userfield25"));
    user.name = nametext(user.fields[1], user.fields[2], user.fields[3], user.fields[4], user.fields[5]);
    return user;
}

} // namespace userlookup

namespace MainMod {

using namespace databaseutils;
namespace lu = lookuputil;

bool lookupuser(int mode)
{
    auto &m = datastore::mainScreen();
    m.copycat(0)->clear();
    if (mode == 1)
        m.userid()->setText(datastore::pointofsale()->poscustomer());
    if (!((mode == 1 || !m.userid()->text().isEmpty()) && MainMod::inlookup == 0)) {
        MainMod::inlookup = 0;
        return true;
    }
    const lu::InLookup busy;
    const QString userId = m.userid()->text();
    return lu::runOperation(nullptr, [&](DbHandle &db, RecordSetPtr &rs) {
        db = dbopen(init::userbase);
        if (!db) {
            // The database layer has reported it; without the user's record
            // no booking may go on.
            return false;
        }
        rs = datasqlselect(db, QStringLiteral("select * from users where userfield0 = ?"), {userId});
        if (!lu::hasRow(rs)) {
            lu::close(rs);
            ui::msgbox(QStringLiteral("No such ") + init::data2title);
            lu::close(db);
            return false;
        }
        QStringList f(27);
        for (int n = 1; n <= 13; ++n) {
            f[n] = lu::text(rs, QStringLiteral("userfield%1").arg(n));
            lu::yield();
        }
        const QString comment = lu::text(rs, QStringLiteral("userfield20"));
        f[25] = lu::text(rs, QStringLiteral("userfield25"));
        f[26] = lu::text(rs, QStringLiteral("userfield26"));

        const QString name = userlookup::nametext(f[1], f[2], f[3], f[4], f[5]);
        m.copycat(0)->setText(name);
        QString visible = name;
        visible.replace(QChar(8), QLatin1Char(' '));
        m.copycat(12)->setText(visible);
        MainMod::gusersettings = f[26] + QLatin1Char('|') + f[25];
        if (mode == 1) {
            const QChar cr(13);
            datastore::pointofsale()->posCustomerAddress(f[1] + QLatin1Char(' ') + f[2] + QLatin1Char(' ') + f[3] + cr + f[5] +
                                                 cr + f[8] + cr + f[9] + cr + f[11] + QLatin1Char(',') + f[12] + cr +
                                                 f[13]);
        }
        lu::close(rs);
        if (mode == 0)
            lu::showPicture(db, 1, userId, m.userpic, m.Canvas13());
        lu::close(db);

        getuseritemscurrent(userId, m.ListBox9());

        // The user's comment shows unless the overdue warning takes its place.
        m.comment()->setText(comment);
        const QDateTime now = lu::now();
        db = dbopen(init::itemsbase);
        if (db) {
            rs = datasqlselect(db,
                               QStringLiteral("select itemfield12 from items where itemfield12 = ? and itemfield7 = ? "
                                              "and itemfield9 <> '' and ((itemfield9 like '%-%' and itemfield9 < ?) "
                                              "or (itemfield9 like '%/%' and itemfield17 < ?))"),
                               {userId, QStringLiteral("OUT"), lu::sqlDate(now.date()), lu::secondsText(now)});
            if (lu::hasRow(rs) && !rs->Field(QStringLiteral("itemfield12"))->IsNull())
                m.comment()->setText(QStringLiteral("This user has overdue items"));
            lu::close(rs);
            lu::close(db);
        }
        return true;
    });
}

} // namespace MainMod
