#include "records/locmove.h"

#include "state/runstate.h"
#include "db/databaseutils.h"
#include "uitable/kinds.h"
#include "records/mainscreen.h"
#include "records/lookuputil.h"
#include "uicommon/LimitedField.h"
#include "ui/uiservice.h"

#include <QDateTime>

namespace datastore {

using namespace databaseutils;
namespace lu = lookuputil;

bool dbchangelocation()
{
    return lu::runOperation("dbchange location", [](DbHandle &db, RecordSetPtr &rs) {
        auto &m = datastore::mainScreen();
        const QString locId = m.userid()->text();
        const QString itemId = m.itemid()->text();

        QString name;
        if (!locId.trimmed().isEmpty()) {
            if (!lu::findRow(db, rs, init::locbase,
                             QStringLiteral("select locfield1, locfield2 from locations where locfield0 = ?"),
                             m.userid(), QStringLiteral("No such Location")))
                return false;
            name = lu::text(rs, QStringLiteral("locfield1")) + QLatin1Char(',') + lu::text(rs, QStringLiteral("locfield2"));
            lu::close(rs);
            lu::close(db);
        }

        if (!lu::findRow(db, rs, init::itemsbase, QStringLiteral("select itemfield35 from items where itemfield0 = ?"),
                         m.itemid(), QStringLiteral("No such item")))
            return false;
        const QString oldLoc = lu::text(rs, QStringLiteral("itemfield35"));
        lu::close(rs);
        const bool moves = !lu::same(oldLoc, locId);
        if (moves) {
            // The location and its copied name change together or not at all.
            const bool copy = lu::prefBool(QStringLiteral("copyloc"));
            db->BeginTransaction();
            bool ok = datasqlexecute(db, QStringLiteral("update items set itemfield35 = ? where itemfield0 = ?"),
                                     {locId, itemId});
            if (ok && copy)
                ok = datasqlexecute(db, QStringLiteral("update items set itemfield2 = ? where itemfield0 = ?"),
                                    {textvalue(name), itemId});
            if (!endtransaction(db, ok)) {
                if (ok)
                    ui::msgbox(QStringLiteral("The ") + init::data1title + QStringLiteral(" could not be moved."));
                return false;
            }
            if (copy)
                m.Itemfield(2)->setText(name);
        }
        lu::close(db);

        bool ok = true;
        if (moves) {
            const QDateTime now = lu::now();
            db = dbopen(init::logbase);
            ok = db && datasqlexecute(db,
                                      QStringLiteral("insert into loclist (date, time, seconds, itemid, locid, username) "
                                                     "values (?, ?, ?, ?, ?, ?)"),
                                      {lu::sqlDate(now.date()), lu::shortTime(now.time()), lu::secondsText(now), itemId,
                                       locId, textvalue(name)});
        }
        return lu::finish(db, ok);
    });
}

} // namespace datastore
