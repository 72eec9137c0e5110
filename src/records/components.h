#pragma once
// Kits: a master item's component list, the rows of the log database's
// table complist, one row per attachment of a component item to a master
// (no key: the same pair may stand more than once).
#include <QString>

namespace datastore {

struct RunSettings;

enum class ComponentOutcome {
    Done,        // attached or detached
    NoMaster,    // "No such Item": the master id field takes the focus
    NoComponent, // "No such item": the component id field takes the focus
    Itself,      // "You cannot insert an item into itself"
    NotListed,   // a detach of a part the kit does not list: said, nothing changed,
                 // the component id field takes the focus
    Failed,      // the list was not changed ("dbchange component exception", or the
                 // database's own message): the page is left as it is
};

// Mode 0 attaches the component to the master (the ids as typed, letter
// case kept); any other mode removes every row of that pair. Both items
// must exist; the component's name (itemfield1 "," itemfield2) is stored
// with the row, in the databases of the settings the caller was handed. The
// messages go through the UI service; the booking page places the focus and
// clears itself by the outcome.
ComponentOutcome dbattachcomponent(const QString &master, const QString &component, int mode,
                                   const RunSettings &settings);

} // namespace datastore
