#pragma once
// Run-wide module values of the start-up modules (`init`, `MainMod`) and of the
// data layer (`datastore`). Plain variables that live for the whole run; any
// part of the program reads and writes them by name. Kept in this small
// library so that every area can link them without linking the application.
#include <QString>
#include <functional>

namespace init {
// Edition flags and feature switches, set once by the application object.
extern int proversion;
extern int schools;
extern int tagora;
extern int thermal;
extern int possoftware;
extern bool networkable;
extern int nousers;
extern int nolocations;
extern int nobooking;
extern int nomobile;
extern bool noshared;

// Record-kind titles.
extern QString data1title;
extern QString data2title;
extern QString data3title;

// Logical database names and record counts.
extern QString itemsbase;
extern QString userbase;
extern QString locbase;
extern QString logbase;
extern QString dispbase;
extern int numdbs;
extern int numitems;
extern int numusers;
extern int numlocations;

// The support folder's "Preferences" folder (absolute path).
extern QString prefolder;

// -1 while the database set-up creates the databases, 0 after an ordinary
// start, 1 while the database settings must still be completed.
extern int initialsetup;

// User level: 0 full access to 5 read only.
extern int userlevel;

// Ends the application with an exit code. The program's handler quits the
// event loop and the process; tests install one that records the code.
void quitApplication(int code);
void setQuitHandler(std::function<void(int)> handler);

// Restores every value above to its value at start (tests).
void resetRunState();
} // namespace init

namespace MainMod {
extern QString productname;
} // namespace MainMod

namespace datastore {
// Server type: 0 local database file, 1 MySQL, 2 ODBC, 3 Halvex Server, 5 SQL Server.
extern int server;
extern bool startingup;
extern QString host;
extern QString host2;
extern QString host3;
extern QString host4;
extern QString host5;
extern QString databasename;
extern QString dbusername;
extern QString dbpassword;
// Folder of the local database files: a path used as a prefix; empty means the support folder.
extern QString datalocation;
extern bool yes;
extern int dbsctrl;
} // namespace datastore

