#include "db/printrunstate.h"

#include "db/database.h"
#include "db/myrecordset.h"

namespace parselabels {
std::shared_ptr<databaseutils::Database> globd;
QString globsql;
std::shared_ptr<My_RecordSet> dataSet;
} // namespace parselabels

namespace datastore {
std::shared_ptr<databaseutils::RecordSet> mainRecordSet;
} // namespace datastore
