#pragma once
// Run-wide values for tests: a guard that puts them back to their start
// values when a test begins and again when it ends, and the database names
// the start-up gives.
#include "state/runstate.h"

#include <QString>

namespace testutil {

// Holds for a test's life (or a fixture's, as a member): the run-wide values
// that the given resets clear are at their start values when the guard is
// made and again when it goes, whatever the test changed. Each area's tests
// name one guard over its resets rather than listing the resets in SetUp and
// TearDown.
template <void (*...Resets)()>
class Clean {
public:
    Clean() { (Resets(), ...); }
    ~Clean() { (Resets(), ...); }
    Clean(const Clean &) = delete;
    Clean &operator=(const Clean &) = delete;
};

// Every value of state/runstate.h.
using CleanState = Clean<&init::resetRunState>;

// The local server type and the names the start-up gives the logical
// databases.
inline void defaultDatabaseNames()
{
    datastore::dbconn.server = 0;
    init::dbNames.itemsbase = QStringLiteral("halvxitems");
    init::dbNames.userbase = QStringLiteral("halvxusers");
    init::dbNames.locbase = QStringLiteral("halvxloc");
    init::dbNames.logbase = QStringLiteral("halvxlog");
    init::dbNames.dispbase = QStringLiteral("halvxdisp");
}

} // namespace testutil
