#pragma once
// Values of the current print run that the database layer reads: the run's
// database and query (re-run by the cached record set on a database server
// when it has to step backwards), the adapter the record lists read from, and
// the result set behind the current record list.
#include <QString>
#include <memory>

namespace databaseutils {
class Database;
class RecordSet;
} // namespace databaseutils

class My_RecordSet;

// The print run's database, query and records (parselabels::globd, globsql,
// dataSet) are the layout engine's run-wide values.
#include "app/state/enginestate.h"

namespace datastore {
// The result set behind the current record list.
extern std::shared_ptr<databaseutils::RecordSet> mainRecordSet;
} // namespace datastore
