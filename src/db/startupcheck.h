#pragma once
// The database step of the start-up stage: opens the shared ODBC connection,
// creates missing databases during the database set-up, brings the tables up
// to date (during the set-up, or when Control is held down at start), repairs
// the current-loans list on request and tells whether the server databases
// can be reached.
#include "state/wiring.h"

#include <QStringList>

namespace databaseutils {

// True when the check passed; false when a server database cannot be reached
// or the check failed. A fatal failure ends the program with a non-zero code.
bool initialisedatabasesA();
// Whether the last check of this run found the databases out of reach (a
// server down, the folder of the local files gone); false once one passes.
// What only reads or writes beside the user's work (the settings window's
// numbering rows) leaves them alone meanwhile, rather than say again, at
// each database, what the start said once.
bool databasesOutOfReach();

// The tables the database set-up makes in a logical database's file; none
// for a database it does not check (the disp database).
QStringList tablesOfDatabase(const QString &name);

// Whether the key that asks for the table upgrade and the current-loans
// repair (Control) is held down at this moment. The default reads the
// keyboard (no window system: not held); tests install their own answer.
class CommandKey {
public:
    virtual ~CommandKey() = default;
    virtual bool down() = 0;
};
wiring::Slot<CommandKey> &commandkey();
bool commandKeyDown();

} // namespace databaseutils
