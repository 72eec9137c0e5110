#pragma once
// Run-wide module values of the start-up modules (`init`, `MainMod`) and of the
// data layer (`datastore`). Plain variables that live for the whole run; any
// part of the program reads and writes them by name. Kept in this small
// library so that every area can link them without linking the application.
#include "state/dictionary.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace init {
// The edition and its feature switches: what this build offers. The
// application object fills them from the edition constants at start
// (app/edition.cpp, applyFlags); the rest of the program only reads them.
struct EditionFlags {
    int proversion = 0;
    int schools = 0;
    int thermal = 0;
    int possoftware = 0;
    bool networkable = false;
    int nousers = 0;
    int nolocations = 0;
    int nobooking = 0;
    int nomobile = 0;
    bool noshared = false;
};
extern EditionFlags editionFlags;
// 1 in the label editions, set with the flags above.
extern int tagora;

// The words the user gave the record kinds ("Item", "User" and
// "Location" as made).
struct RecordTitles {
    QString item;
    QString user;
    QString location;
};
// The same three words by name: data1title the items', data2title the
// users', data3title the locations'.
extern QString &data1title;
extern QString &data2title;
extern QString &data3title;

// The logical database names, set by the database preferences when they are
// read (or by the database set-up), and how many of them the run uses.
struct DatabaseNames {
    QString itemsbase;
    QString userbase;
    QString locbase;
    QString logbase;
    QString dispbase;
    int numdbs = 0;
};
extern DatabaseNames &dbNames;

// Record counts.
extern int numitems;
extern int numusers;
extern int numlocations;

// The support folder's "Preferences" folder (absolute path).
extern QString prefolder;

// -1 while the database set-up creates the databases, 0 after an ordinary
// start, 1 while the database settings must still be completed.
extern int initialsetup;

// User level: 0 full access to 5 read only; the run's settings hold it
// (datastore::RunSettings::userLevel), which a booking page reads.
extern int &userlevel;

// The page of the main window that serves as its home page (0 the main menu
// page, 8 the money-box page).
extern int mainscreen;
// 1 from a start without database settings until the first set-up is done.
extern int firsttime;
// 1 while the label editions' settings opener runs the database set-up.
extern int first;
// The page code the settings window was last opened with.
extern int preflayer;
// The layout library: one row per group, the group's name first, then the
// names of its layouts.
extern QList<QStringList> labelTemplatesArray;
extern int layoutindex;
// 1 after the record picker or the payment window was cancelled.
extern int cancelled;
extern int overlaylist;
// Point-of-sale state.
extern int superv;

// Exit codes of the program. A start that cannot go on ends with one of the
// failure codes, never with 0.
enum ExitCode : int {
    ExitNormal = 0,
    ExitDatabase = 1,        // no usable database, or the user chose not to log on
    ExitStartupPassword = 2, // start-up password cancelled or refused
    ExitSupportFolder = 3,   // the support folder cannot be made or used
    ExitStartupFailed = 4,   // any other failure of the start-up stages
    ExitUnrecoverable = 70,  // an error the program cannot recover from
};

// The code passed to quitApplication, -1 while the program has not been
// asked to end. Long sequences test it to stop after a step that quit.
extern int quitcode;

// Ends the application with an exit code. The program's handler quits the
// event loop and the process; tests install one that records the code.
// Without a handler the process ends at once with the code.
void quitApplication(int code);
class QuitHandler {
public:
    virtual ~QuitHandler() = default;
    virtual void quit(int code) = 0;
};
// Installs the handler (not owned); nullptr: none.
void setQuitHandler(QuitHandler *handler);
// The handler in use (nullptr when none is installed).
QuitHandler *quitHandler();

// Restores every value above to its value at start (tests). The label
// editor's values are its session's (state/enginestate.h), made anew for
// each test case rather than reset.
void resetRunState();
} // namespace init

namespace MainMod {
extern QString productname;
extern bool addingGroup;
// The one yield (state/yield.h), on its time budget: repaints and lets
// through only what the running work waits on. Nothing
// without an application object (tools, tests).
void yieldEvents();
} // namespace MainMod

namespace importstuff {
// Rows per page of the record list.
extern int grecordlimit;
} // namespace importstuff

// parselabels::isWhere is the open layout's (document().source.isWhere,
// records/openlayout.h); the run's scale: state/labelrun.h.
#include "state/enginestate.h"

namespace barcodes {
// The Data Matrix symbol sizes offered by the label editor.
extern QStringList codeDataSizes;
} // namespace barcodes

namespace datastore {
// Where the records live and how to reach them. The database preferences
// fill it when they are read, the database connection window when the user
// changes it; the data layer reads it for every connection it opens.
struct Connection {
    // Server type: 0 local database file, 1 MySQL, 2 ODBC, 3 Halvex Server, 5 SQL Server.
    int server = 0;
    // ODBC flavour: 1 plain ODBC, 0 SQL Server through ODBC.
    int servertype = 0;
    // The server's address; host2 to host5 the names on it of the users,
    // log, items and locations databases ("halvxusers" … by default).
    QString host;
    QString host2;
    QString host3;
    QString host4;
    QString host5;
    QString databasename;
    QString dbusername;
    // Read from the credential store; never logged or shown.
    QString dbpassword;
    // Folder of the local database files: a path used as a prefix; empty means the support folder.
    QString datalocation;
};
extern Connection &dbconn;
extern bool startingup;
// Whether the start-up's last database check found the databases out of
// reach (a server down, the folder of the local files gone).
extern bool outOfReach;
extern int dbsctrl;
} // namespace datastore

namespace datastore {
// The settings a booking reads: where the records live, the databases'
// names, the preferences, the record words and the user's level. The program keeps one for
// the run. The booking page is handed it when it is made, and the requests
// it builds carry it down, so that the booking engine reads what it was
// given. The run-wide names (dbconn, init::dbNames, init::prefsdictionary,
// init::data1title, init::userlevel …) reach the same object for the code
// that reads them by name.
struct RunSettings {
    Connection connection;
    init::DatabaseNames names;
    Dictionary prefs;
    init::RecordTitles titles;
    // The level of the user logged on (init::userlevel by name): 5 is read
    // only, as the preference "readonly" is.
    int userLevel = 0;
    // The user's command under way (a key a page takes), which the database
    // layer keeps while it runs (databaseutils::OneCommand): its depth, and
    // whether a server out of reach has been said for it. Not a setting: it
    // changes as the command runs, also where the settings are read only.
    struct Command {
        int depth = 0;
        bool unreachableSaid = false;
    };
    mutable Command command;
    // The transaction number the run's last book-out was made under, which
    // the booking page keeps here from each book-out's outcome: an invoice
    // layout printed outside a transaction's documents (the layout page with
    // a picker's batch) prints it.
    QString lastBookOut;
};
// The run's own. Made when the program loads and never destroyed, so that
// the names above stay valid for whatever runs while the program exits.
RunSettings &runSettings();
} // namespace datastore
