/*
 * Defines the program-wide result set pointer, which starts out null.
 */
#include "db/printrunstate.h"

#include "db/database.h"
#include "db/myrecordset.h"


namespace databaseutils {
std::shared_ptr<RecordSet> mainRecordSet;
} // namespace databaseutils
