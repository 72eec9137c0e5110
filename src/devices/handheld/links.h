#pragma once
// What the handheld readers answer for the areas below them, installed at
// start-up (app::linkParts): the import window's batch moment for the
// booking engine, the portable reader's port for the preferences, the key
// table for the main window's opening.
namespace handheld {

// Installs the handheld readers behind datastore::readerbatch(),
// init::readerport() and mainwin::keycodes().
void installReaderLinks();

} // namespace handheld
