#pragma once
// The database set-up action behind the settings window's database page:
// reads the page, checks the names, tests the server connection, saves the
// database settings and (unless it only logs on) runs the start-up sequence.
#include "settings/settingswindow.h"

#include <QString>

namespace MainMod {

// What the settings window's database page holds. The kind is the database
// kind list's row (5, SQL Server, comes only from the settings file).
using DatabasePage = settingsui::DatabasePageValues;

// The connection values in use, as the page would show them.
DatabasePage currentDatabaseSettings();

// Mode 0 sets up, 100 only logs on (no start-up sequence, no success
// messages of the MySQL, ODBC and SQL Server kinds), any other value sets up
// again with the values held (reading only the logon and kind from the page).
// Returns 1 when the set-up succeeded, 0 otherwise. A refused name or a
// failed connection changes none of the connection values in use and saves
// nothing. The first form reads the connection values in use as the page;
// the settings window's set-up buttons pass the page it shows.
int setupdatabases(int mode);
int setupdatabases(int mode, const DatabasePage &page);

} // namespace MainMod
