#include "startpages/extendall.h"

#include "state/runstate.h"
#include "db/databaseutils.h"
#include "uitable/kinds.h"
#include "mainwindow/mainwindow.h"
#include "records/booking.h"
#include "records/commit.h"
#include "records/datastore.h"
#include "records/lookuputil.h"
#include "uicommon/LimitedField.h"
#include "ui/uiservice.h"

#include <QtDebug>

namespace startpages {

using namespace datastore;

using namespace databaseutils;
namespace lu = lookuputil;

void dbresetitemlog()
{
    // The reset deletes loans and rewrites the item: a read-only database
    // refuses it as it refuses every other write.
    if (datastore::refuseReadOnly())
        return;
    if (!yesnobox(QStringLiteral("Do you want to reset the current units of this to 1."),
                  QStringLiteral("Reset Record?"), nullptr))
        return;
    // The item is shown again from the database at the end: what was typed
    // into its page is stored first, as Update would, so that the reset
    // does not throw the edit away. A page the database refused keeps its
    // record and edits, and nothing is reset.
    if (!datastore::updateornot())
        return;
    DbHandle db;
    RecordSetPtr rs;
    try {
        const lu::ClosesOnExit closing(rs, db);
        auto &m = mainwin::instance();
        db = dbopen(init::dbNames.logbase);
        if (!db)
            return;
        rs = datasqlselect(db, QStringLiteral("select itemid from curlist where itemid = ?"), {m.Itemfield(0)->text()});
        bool deleted = false;
        if (!rs) {
            // Loans that cannot be read are no item lent to nobody: the
            // item and its loans stay as they are.
            const QString why = db->ErrorMessage().isEmpty() ? QStringLiteral("the database refused the look-up.")
                                                             : db->ErrorMessage();
            qWarning().noquote() << "Reset: the loans of" << m.Itemfield(0)->text() << "could not be read:" << why;
            ui::msgbox(QStringLiteral("The loans of the %1 \"%2\" could not be read, so nothing was reset: %3")
                           .arg(init::data1title, m.Itemfield(0)->text(), why));
            return;
        }
        if (!lu::hasRow(rs)) {
            ui::msgbox(QStringLiteral("No ") + init::data2title + QStringLiteral("s allocated to this ") +
                       init::data1title);
            lu::close(rs);
        } else {
            lu::close(rs);
            deleted = datasqlexecute(db, QStringLiteral("delete from curlist where itemid = ?"), {m.Itemfield(0)->text()});
        }
        lu::close(db);
        if (deleted) {
            db = dbopen(init::dbNames.itemsbase);
            if (db)
                datasqlexecute(db,
                               QStringLiteral("update items set itemfield29 = ?, itemfield7 = ?, itemfield12 = ?, "
                                              "itemfield9 = ?, itemfield30 = ? where itemfield0 = ?"),
                               {QStringLiteral("1"), QStringLiteral("IN"), textvalue(), textvalue(), textvalue(),
                                m.Itemfield(0)->text()});
            lu::close(db);
        }
        dbitemgoto(m.Itemfield(0)->text(), QStringLiteral("items"), 0);
    } catch (...) {
        // The handles are closed.
        ui::tellCaught("dbresetitemlog");
    }
}

} // namespace startpages
