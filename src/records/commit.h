#pragma once
// The record commit: the one place where the record shown on the item, user
// or location details page is written back to the database, and the
// read-only test every writing command asks first.
namespace datastore {

struct RunSettings;

// True when the database is read only: the preference "readonly" (which the
// start-up level sets) or user level 5, either one.
bool readonlymode();
// The same for the settings a caller was handed (the booking page's): their
// preference "readonly" or their user level 5. The run's own settings are
// those the routes without settings ask about.
bool readonlymode(const RunSettings &settings);
// Shows "This database is read only" and answers true in read-only mode;
// false (nothing shown) otherwise. The refusal of every route that creates,
// deletes or stores records.
bool refuseReadOnly();
bool refuseReadOnly(const RunSettings &settings);

// main.updateornot: stores the record of the details page shown when the
// window's flags say it is new (newrec, an insert) or edited (update, an
// update), unless that page is in its caption-editing mode (its banner
// shown); then clears the flag it acted on. In read-only mode nothing is
// written: a pending change is refused with the read-only message and its
// flag cleared. False when the page refused a box's value
// (RecordScreen::refusesTyped: nothing was written) or the database refused
// the update: the flags stay set, the edits stay on the page and the caller
// leaves the page as it is, so the user can put it right.
bool updateornot();

// The same commit for a given details page (4 item, 5 user, 7 location)
// instead of the one shown: the page change commits the page it leaves, so a
// direct change of the page panel never drops an edit. False as above: the
// page change then goes back to the page.
bool commitpage(int page);

// The commit of a command that leaves the details page or replaces its
// record. When the store is refused (said as above), the person at the page
// is asked "The record on the page could not be stored. Leave the page and
// lose its changes?": Yes empties the page, clears the flags and answers
// true, so the command goes on without the record; No answers false and the
// page keeps everything typed. A batch run is never asked.
bool updateorleave();
// The same for a given details page, for the page change.
bool leavepage(int page);

} // namespace datastore
