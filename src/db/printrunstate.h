#pragma once
// The result set behind the current record list, which the database layer
// reads. (A record set re-run on a server carries its own query: see
// My_RecordSet::setRerun.)
#include <memory>

namespace databaseutils {
class RecordSet;
// The result set behind the current record list.
extern std::shared_ptr<RecordSet> mainRecordSet;
} // namespace databaseutils
