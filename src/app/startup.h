#pragma once
// The start-up stages of the init module and the program's close-down.
namespace init {

// The database step of the open event, run after the preferences have been
// loaded: names the logical databases and either hands over to init::startup
// (database settings present) or opens the settings window at its first-run
// database page.
// A failure ends the program with a failure code.
void dbstartup();

// The second start-up stage: logs on to a database server when needed,
// initialises and counts the databases, saves the preferences, asks the
// start-up password and sets the user level, then opens the settings window
// (flag not 0, or an unreachable server) or the opening page. A start that
// cannot go on shows its message and ends the program with a failure code.
void startup(int flag);

// The close-down of the quit command: commits the record on screen, saves
// the preferences, closes the kept-open database connection, runs a backup
// that has fallen due, then asks the program to end with exit code 0. A
// second call while the program is ending does nothing.
void closeapp();

} // namespace init
