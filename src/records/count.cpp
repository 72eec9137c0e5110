#include "records/count.h"
#include "ui/uiservice.h"

#include "state/runstate.h"
#include "db/databaseutils.h"
#include "records/savekinds.h"

#include <QtDebug>

#include <algorithm>

namespace datastore {

namespace du = databaseutils;

namespace {

// The count, or none when it could not be made; why in words the user can
// act on (empty when the open itself said it).
std::optional<int> counted(const QString &kind, QString &why)
{
    const savekinds::Kind *k = savekinds::bytable(kind);
    if (!k)
        return 0;
    du::DbHandle db;
    du::RecordSetPtr rs;
    std::optional<int> n;
    try {
        db = du::dbopen(k->base());
        if (!db)
            return std::nullopt;
        // The numbering row is left out by its id, so a table that lacks it
        // still counts every record. It is taken off a plain count rather
        // than filtered row by row: a plain count reads only the table's
        // pages (SQLite counts a million rows in a tenth of the time the
        // filtered count takes), and the id is the key, so never null.
        const QString sql = QStringLiteral("select (select count(*) from %1) - "
                                           "(select count(*) from %1 where %2 = '*****')")
                                .arg(k->tableName(), k->idColumn());
        rs = du::datasqlselect(db, sql);
        if (!rs) {
            why = db->ErrorMessage().isEmpty() ? QStringLiteral("the database refused the count.") : db->ErrorMessage();
        } else {
            n = 0;
            if (!rs->atEOF()) {
                if (const du::FieldPtr f = rs->IdxField(1))
                    n = std::max(0, f->IntegerValue());
            }
        }
    } catch (...) {
        ui::tellCaught("dbcount");
        n.reset();
    }
    if (rs)
        rs->Close();
    du::dbclose(db);
    return n;
}

QString titleOf(const QString &kind)
{
    const QString table = kind.toLower();
    const QString word = table == QLatin1String("items")   ? init::data1title
                         : table == QLatin1String("users") ? init::data2title
                                                           : init::data3title;
    return word.isEmpty() ? word : word.at(0).toUpper() + word.mid(1);
}

} // namespace

int dbcount(const QString &kind)
{
    QString why;
    const std::optional<int> n = counted(kind, why);
    if (!n && !why.isEmpty())
        qWarning().noquote() << "The" << kind << "could not be counted:" << why;
    return n.value_or(0);
}

std::optional<int> dbcountOrSay(const QString &kind)
{
    QString why;
    const std::optional<int> n = counted(kind, why);
    if (!n && !why.isEmpty()) {
        qWarning().noquote() << "The" << kind << "could not be counted:" << why;
        ui::msgbox(QStringLiteral("The %1s could not be counted, so nothing was done: %2").arg(titleOf(kind), why));
    }
    return n;
}

} // namespace datastore
