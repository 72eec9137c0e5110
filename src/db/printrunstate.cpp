#include "db/printrunstate.h"

#include "db/database.h"
#include "db/myrecordset.h"


namespace datastore {
std::shared_ptr<databaseutils::RecordSet> mainRecordSet;
} // namespace datastore
