#pragma once
// The four logical databases a booking touches (items, users, locations,
// log), made with the program's own schema, and plain reads and writes on
// them by logical name: shared by the booking tests and the booking station
// program.
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "db/schema.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace bookingdb {

// Creates the databases the run-wide names give, and in them every table a
// booking reads or writes.
inline void createTables()
{
    namespace du = databaseutils;
    // An ODBC source is one database, there already.
    if (datastore::dbconn.server != 2)
        for (const QString &db : {init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.locbase, init::dbNames.logbase})
            du::createnewdb(db);
    du::dbcreatetablesB(init::dbNames.itemsbase, "items");
    du::dbcreatetablesB(init::dbNames.userbase, "users");
    du::dbcreatetablesB(init::dbNames.locbase, "locations");
    for (const char *t : {"log", "curlist", "loclist", "reservelist", "complist"})
        du::dbcreatetablesB(init::dbNames.logbase, t);
}

// Runs a statement on a logical database; true when it went through.
inline bool exec(const QString &base, const QString &sql, const QVariantList &values = {})
{
    databaseutils::DbHandle db = databaseutils::dbopen(base);
    const bool ok = databaseutils::datasqlexecute(db, sql, values);
    databaseutils::dbclose(db);
    return ok;
}

// The rows of a select, each row's columns joined by "|", a NULL written as
// `null`.
inline QStringList rows(const QString &base, const QString &sql, const QVariantList &values = {},
                        const QString &null = QString())
{
    namespace du = databaseutils;
    QStringList out;
    du::DbHandle db = du::dbopen(base);
    du::RecordSetPtr rs = du::datasqlselect(db, sql, values);
    while (rs && !rs->atEOF()) {
        QStringList cols;
        for (int i = 1; i <= rs->FieldCount(); ++i)
            cols << (rs->IdxField(i)->IsNull() ? null : rs->IdxField(i)->StringValue());
        out << cols.join('|');
        rs->MoveNext();
    }
    if (rs)
        rs->Close();
    du::dbclose(db);
    return out;
}

} // namespace bookingdb
