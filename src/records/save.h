#pragma once
// Saving the record shown on a details page, and the duplicate-id test.
// Kinds are named by their table: "items", "users", "locations" (letter case
// ignored).
#include "state/exceptions.h"

#include <QString>

namespace datastore {

// Writes the record shown on the kind's details page back to its row: the
// row of the record that was loaded (datastore::currentitemdbindex and its
// twins), each bound box of the page whose text changed since the record
// was shown or last stored from the page (every box of a page that holds
// no record as stored), the picture when it changed, and with them the
// save stamps. Another station's edits of the other boxes stand; a page
// that changed nothing writes nothing.
// An id on the page that is not stored yet asks whether to add a new record
// (and adds it through dbaddrecord on Yes). An id that belongs to another
// stored record is refused with the duplicated-number message; nothing is
// written, and the result is false so that the page keeps the edit. The item's status and loan columns (itemfield7, 9 to 12) are the
// booking engine's: a save never writes them, so a booking made meanwhile
// (here or at another station) is not undone by a page loaded before it.
// False when the database refused the row (a text longer than its column,
// a lost connection): nothing of it was stored, the refusal was shown, and
// the page still holds what was typed.
bool dbupdate(const QString &kind);

// The duplicate-id test could not be carried out: the database could not be
// opened or refused the look-up. It was logged and, outside a batch and the
// shares (mode 2), shown; the caller stops instead of taking it as "not
// there", which would store a second record under the id.
class RecordCheckFailed : public RuntimeException {
public:
    using RuntimeException::RuntimeException;
};
// The same when the database could not be opened: the open has told the
// user why, so the test shows nothing more of its own.
class RecordCheckUnopened : public RecordCheckFailed {
public:
    using RecordCheckFailed::RecordCheckFailed;
};

// True when the kind's table holds a row with that id (used exactly as
// given). Mode 0 reports a found id: the kind's "Duplicated number for ..."
// message outside a batch, or datastore::import set to 2 during one; any
// other mode is silent. False for an unknown kind. Throws RecordCheckFailed
// when the test cannot be carried out.
bool recordalreadyexists(const QString &kind, const QString &id, int mode);

} // namespace datastore
