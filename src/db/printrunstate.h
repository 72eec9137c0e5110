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

namespace parselabels {
// The database of the current print run; none until a print run sets it.
extern std::shared_ptr<databaseutils::Database> globd;
// The query of the current print run, set together with globd.
extern QString globsql;
// The pass-through adapter over the current print run's result.
extern std::shared_ptr<My_RecordSet> dataSet;
} // namespace parselabels

namespace datastore {
// The result set behind the current record list.
extern std::shared_ptr<databaseutils::RecordSet> mainRecordSet;
} // namespace datastore
