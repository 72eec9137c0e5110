// The booking fixture's SQLite databases under a main window wired as
// start-up wires it (menu commands and the links between the parts), for
// tests that reach the record layer through the program's own controls.
#pragma once

#include "records/booking_fixture.h"

#include "app/menucommands.h"
#include "app/partlinks.h"
#include "support/fakebundle.h"

namespace bookingtest {

class WiredDatabases : public Databases {
protected:
    // The program's bundled copy, as its start-up finds it.
    testutil::ProgramsBundle programsBundle;
    // False when the databases could not be made (the test has failed).
    // server as setUpDatabases takes it.
    bool setUpWired(int server = 0)
    {
        mainwin::destroyInstance();
        app::installMenuCommands();
        app::linkParts();
        setUpDatabases(server);
        return !HasFatalFailure() && !IsSkipped();
    }
};

} // namespace bookingtest
