#pragma once
// Run-wide values for tests: a guard that puts them back to their start
// values when a test begins and again when it ends, and the database names
// the start-up gives.
#include "app/state/runstate.h"

#include <QString>

namespace testutil {

// Holds for a test's life: every value of app/state/runstate.h is at its
// start value when the guard is made and again when it goes, whatever the
// test changed.
class CleanState {
public:
    CleanState() { init::resetRunState(); }
    ~CleanState() { init::resetRunState(); }
    CleanState(const CleanState &) = delete;
    CleanState &operator=(const CleanState &) = delete;
};

// The local server type and the names the start-up gives the logical
// databases.
inline void defaultDatabaseNames()
{
    datastore::server = 0;
    init::itemsbase = QStringLiteral("halvxitems");
    init::userbase = QStringLiteral("halvxusers");
    init::locbase = QStringLiteral("halvxloc");
    init::logbase = QStringLiteral("halvxlog");
    init::dispbase = QStringLiteral("halvxdisp");
}

} // namespace testutil
