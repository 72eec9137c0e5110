#pragma once
// A table of rows made through the program's own database layer, on any
// server type: for tests whose subject reads the rows back.
#include "db/databaseutils.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <gtest/gtest.h>

namespace testutil {

// Creates the logical database `base` when it is missing, runs `create` on
// it, then `insert` once for each row with the row's values bound. Use
// under ASSERT_NO_FATAL_FAILURE.
inline void makeTable(const QString &base, const QString &create, const QString &insert,
                      const QList<QVariantList> &rows)
{
    namespace du = databaseutils;
    du::createnewdb(base);
    const du::DbHandle db = du::dbopen(base);
    ASSERT_TRUE(db);
    ASSERT_TRUE(du::datasqlexecute(db, create)) << create.toStdString();
    for (const QVariantList &row : rows)
        ASSERT_TRUE(du::datasqlexecute(db, insert, row)) << insert.toStdString();
    du::dbclose(db);
}

} // namespace testutil
