#include "records/locmove.h"

#include "app/state/exceptions.h"
#include "app/state/runstate.h"
#include "db/databaseutils.h"
#include "ui/table/kinds.h"
#include "records/mainscreen.h"
#include "records/lookuputil.h"
#include "ui/common/LimitedField.h"
#include "ui/uiservice.h"

#include <QDateTime>

namespace datastore {

using namespace databaseutils;
namespace lu = lookuputil;

bool dbchangelocation()
{
    DbHandle db;
    RecordSetPtr rs;
    try {
        const lu::ClosesOnExit closing(rs, db);
        auto &m = datastore::mainScreen();
        const QString locId = m.userid()->text();
        const QString itemId = m.itemid()->text();

        QString name;
        if (!locId.trimmed().isEmpty()) {
            db = dbopen(init::locbase);
            rs = db ? datasqlselect(db,
                                    QStringLiteral("select locfield1, locfield2 from locations where locfield0 = ?"),
                                    {locId})
                    : nullptr;
            if (!lu::hasRow(rs)) {
                lu::close(rs);
                ui::msgbox(QStringLiteral("No such Location"));
                m.userid()->setFocus();
                lu::close(db);
                return false;
            }
            name = lu::text(rs, QStringLiteral("locfield1")) + QLatin1Char(',') + lu::text(rs, QStringLiteral("locfield2"));
            lu::close(rs);
            lu::close(db);
        }

        db = dbopen(init::itemsbase);
        rs = db ? datasqlselect(db, QStringLiteral("select itemfield35 from items where itemfield0 = ?"), {itemId})
                : nullptr;
        if (!lu::hasRow(rs)) {
            lu::close(rs);
            ui::msgbox(QStringLiteral("No such item"));
            m.itemid()->setFocus();
            lu::close(db);
            return false;
        }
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
                lu::close(db);
                return false;
            }
            if (copy)
                m.Itemfield(2)->setText(name);
        }
        lu::close(db);

        if (moves) {
            const QDateTime now = lu::now();
            db = dbopen(init::logbase);
            const bool ok =
                db && datasqlexecute(db,
                                     QStringLiteral("insert into loclist (date, time, seconds, itemid, locid, username) "
                                                    "values (?, ?, ?, ?, ?, ?)"),
                                     {lu::sqlDate(now.date()), lu::shortTime(now.time()), lu::secondsText(now), itemId,
                                      locId, textvalue(name)});
            lu::close(db);
            if (!ok)
                return false;
        }
        lu::bookingpage()->resetbookingscreen();
        return true;
    } catch (...) {
        errors::logCaught("dbchange location");
        ui::msgbox(QStringLiteral("dbchange location exception"));
        return false;
    }
}

} // namespace datastore
