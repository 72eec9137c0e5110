#include "records/count.h"
#include "ui/uiservice.h"

#include "state/runstate.h"
#include "db/databaseutils.h"
#include "records/savekinds.h"

namespace datastore {

namespace du = databaseutils;

int dbcount(const QString &kind)
{
    const savekinds::Kind *k = savekinds::bytable(kind);
    if (!k)
        return 0;
    du::DbHandle db;
    du::RecordSetPtr rs;
    int n = 0;
    try {
        db = du::dbopen(k->base());
        if (!db)
            return 0;
        // The numbering row is left out by its id, so a table that lacks it
        // still counts every record. It is taken off a plain count rather
        // than filtered row by row: a plain count reads only the table's
        // pages (SQLite counts a million rows in a tenth of the time the
        // filtered count takes), and the id is the key, so never null.
        const QString sql = QStringLiteral("select (select count(*) from %1) - "
                                           "(select count(*) from %1 where %2 = '*****')")
                                .arg(k->tableName(), k->idColumn());
        rs = du::datasqlselect(db, sql);
        if (rs && !rs->atEOF()) {
            if (const du::FieldPtr f = rs->IdxField(1))
                n = f->IntegerValue();
        }
    } catch (...) {
        ui::tellCaught("dbcount");
        n = 0;
    }
    if (rs)
        rs->Close();
    du::dbclose(db);
    return n < 0 ? 0 : n;
}

} // namespace datastore
