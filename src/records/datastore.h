#pragma once
// The data layer's run-wide state (module `datastore`) and the record-layer
// procedures built on it.
//
// The state is plain global variables, read and written directly by whoever
// needs them, created before the application opens and released when it
// ends. Some of the module's values live lower down, because areas below the
// data layer read them:
//   state/runstate.h     server, startingup, host..host5, databasename,
//                            dbusername, dbpassword, datalocation, dbsctrl
//   prefs/prefslinks.h       the next-id parts nextitemprefix ... nextlocsuffix
//   db/databaseutils.h       databaseutils::dbg1, the shared ODBC connection
//   db/printrunstate.h       databaseutils::mainRecordSet
// This header includes the first three so that one include gives the whole
// module state.
//
// Record kinds are named by the table word "items", "users", "locations" in
// the display, find and insertion operations (letter case ignored).
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "db/querycodes.h"
#include "prefs/prefslinks.h"
#include "prefs/supportfolders.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>

class QDateTime;
class QWidget;
namespace datastore {

// ---- The records on screen ----

// Ids (column 0) of the item, user and location last shown on or stored from
// their details pages; empty before any.
extern QString currentitemdbindex;
extern QString currentuserdbindex;
extern QString currentlocdbindex;
// The pictures of the records on the item, user and location pages; a null
// image when the record has none.
extern QImage CurrentPicture;
extern QImage currentpicture2;
extern QImage currentpicture3;

// ---- Find and list state ----

// The statement of the last find that had hits, with its bound values;
// empty after a find without. The display by position runs it again.
extern databaseutils::BoundQuery searchquery;
// The selection behind the list last filled on screen (a find, a picker
// search) with its bound values; the record list runs it again when it is
// paged, sorted or counted, and the print run when it is printed or
// exported. Empty when no search is in force.
extern databaseutils::BoundQuery gsearch;

// ---- Run modes ----

// 1 while a duplicate command starts a new record as a copy of the shown one.
extern int dupl;
// 0 interactive; 1 while an import, exchange, stock count or component
// audit creates records; 2 once such a run met an id that is taken.
extern int import;

// ---- Online product lookup ----

extern QString ifield;
extern QString oifield;
extern int onscreen;
extern QString unfounditems;

// Puts every value of this header back to its value at start (tests, and
// the release at the end of the run).
void resetDatastoreState();

// ---- SQL text quoting (sqlescape.cpp) ----

// The text with each replacement (from, to) made in turn, every occurrence
// from left to right without looking again at what it made.
QString replacedInTurn(QString text, std::initializer_list<std::pair<const char *, const char *>> replacements);
// Doubles every single quote and every double quote.
QString sqlescape(const QString &text);
// Turns each pair of single quotes into one, then each pair of double quotes
// into one, scanning left to right without looking again at what it made.
QString sqlunescape(const QString &text);

// The stored text form of a value typed on a page: each double quote
// doubled, single quotes as typed (what a literal made by sqlescape leaves
// in the database). Values are bound in this form.
QString storedform(const QString &text);
// The value storedform was given: each pair of double quotes made one,
// single quotes left as they are.
QString shownform(const QString &text);

// ---- Record stamps ----
// The system's short date and time forms and the moment in total seconds
// (since 1904-01-01 local time), as the record stamps store them.
QString stampdate(const QDateTime &moment);
QString stamptime(const QDateTime &moment);
QString stampseconds(const QDateTime &moment);

// ---- Question and status line (yesno.cpp) ----

// Asks a Yes/No question; true when answered Yes.
bool yesnobox(const QString &question, const QString &title, QWidget *parent = nullptr);
// One status line in the progress window over the main window; returns at once.
void showmessage(const QString &message);

// ---- Record display (display.cpp) ----

// Shows the record of that id on its kind's details page; a position of 0 or
// more also records the browsing position and refreshes the page's lists.
// False when the record could not be read, which has been said: the page
// keeps the record it showed.
bool dbitemgoto(const QString &id, const QString &kind, int position);
// True when the kind's table ("items", "users", "locations") holds the record
// of that id. Otherwise says so (or what kept the look-up from being made)
// and answers false: a command that would open the record's page stays where
// it is, since the page would go on showing the record shown before.
bool recordOnFile(const QString &id, const QString &kind);
// Shows the record at a position of its table (flag 1: of the last find).
void dbgoto(int position, const QString &kind, int flag);
// The record of that id was changed by another hand (a browser's booking
// through the web share): when its kind's details page shows it, the boxes
// the user has not typed into since show what is stored now, and count as
// loaded so, so the page is not acted on as the record was. Boxes typed into
// keep the typing for the next Update.
void rereadShownRecord(const QString &id, const QString &kind);

// Holds each box of the kind's page (0 items, 1 users, 2 locations) to the
// width of the column it is stored in, where the database refuses a longer
// text (a local file keeps it whole: the page's own limits stand), so that
// what is typed is what can be stored. db: the kind's database if open,
// else it is opened here. The widths are read once per database and table;
// where they cannot be read the page's own limits stand and the reason is
// logged.
void limitfields(int kind, const databaseutils::DbHandle &db = {});

// ---- Find (find.cpp) ----

// The statement of a find over kind 0 items, 1 users, 2 locations, from the
// find field's text and the find mode; empty for another kind. The find
// text is only a bound value (one per searched column), never statement
// text; on MySQL a LIKE value escapes its backslashes.
databaseutils::BoundQuery buildquery(int kind);
// Runs the quick find over "items", "users" or "locations" and lists its hits.
void dbsearch(const QString &kind);

// ---- Details page clearing (clearscreen.cpp) ----

// Empties a details page: 4 item, 6 user, 5 location; other codes nothing.
void clearscreen(int pageCode);

// The stored picture of a record (kind 0 item, 1 user, 2 location) into
// image, read as the picture store writes it (picturestore.h); a null image
// when the record has none. pause lets the event loop run once the bytes
// are read. False without a database.
bool readStoredPicture(const databaseutils::DbHandle &db, int kind, const QString &id, QImage &image, bool pause = false,
                       QByteArray *digest = nullptr);

// ---- Record creation (insert.cpp, newrecord.cpp, clone.cpp) ----

// Stores the record shown on the kind's details page as a new row.
// The id's row and its values are stored as one: NotStored when no row was
// added (the id is taken or blank, the insert was refused, or the database
// refused the values, a text longer than its column): that was said, the
// table holds nothing of the record, and the page keeps it as a new one, so
// it can be put right and stored after all, or given up. ValuesRefused only
// on a connection without transactions whose row could not be taken back
// either: the row holds the id alone, and the page keeps what was typed for
// an update to store; and when the record was stored but its picture was
// refused (that was said): the page keeps the picture for an update to store.
enum class AddOutcome { Stored, ValuesRefused, NotStored };
AddOutcome dbaddrecord(const QString &kind);
// Starts a new record on the details page the main window shows.
void addnewrecord();

} // namespace datastore
