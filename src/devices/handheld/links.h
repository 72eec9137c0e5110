#pragma once
// What the handheld readers answer for the areas below them, installed at
// start-up (app::linkParts): the import window's batch moment for the
// booking engine. And the portable reader's port, which the preference load
// and the settings window open through their callers.
namespace handheld {

// Installs the handheld readers behind datastore::readerbatch().
void installReaderLinks();

// Opens the portable reader's port that the preference "pellory" names: on
// the import window's line while that window is open, else on the main
// window's (nothing before the main window is built).
void openReaderPort();

} // namespace handheld
