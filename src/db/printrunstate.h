#pragma once
// Values of the current print run that the database layer reads: the run's
// database and query (re-run by the cached record set on a database server
// when it has to step backwards), the adapter the record lists read from, and
// the result set behind the current record list.
//
// The print run's database, query and records (globd, globsql, dataSet) are
// the open layout's (parselabels::document().records, state/layoutdocument.h,
// which enginestate.h includes); that header declares the database and
// record-set classes they hold.
#include "state/enginestate.h"

namespace databaseutils {
// The result set behind the current record list.
extern std::shared_ptr<RecordSet> mainRecordSet;
} // namespace databaseutils
