#pragma once
// What the handheld readers answer for the areas below them, installed at
// start-up (app::linkParts): the import window's batch moment for the
// booking engine, the portable reader's port for the preferences.
namespace handheld {

// Installs the handheld readers behind datastore::readerbatch() and
// init::readerport().
void installReaderLinks();

} // namespace handheld
