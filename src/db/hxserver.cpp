#include "db/databaseutils.h"

namespace databaseutils {

// The Halvex Server client is not connected yet: an open gives none, as it
// does for a server that cannot be reached.
DbHandle openHXServDatabase(const QString &, const QString &, const QString &, const QString &) { return nullptr; }

} // namespace databaseutils
