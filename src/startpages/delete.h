#pragma once
// Deleting one record, or every record of a kind, with its pictures and, on
// request, the history rows that refer to it. Kinds are "items", "users",
// "locations" (letter case ignored); another kind does nothing. The callers
// ask their own questions first; these operations ask nothing.
#include <QString>
#include <QStringList>
#include <optional>

namespace startpages {

// Deletes the record with that id and its picture in one unit of work.
// Only when the record was there and the delete went through: with linked 1
// the rows that refer to it in the history database go too (items: log,
// curlist and complist rows; users: log rows; locations: loclist rows; an
// item's places in the reservation queues and in the kits' component lists
// go whatever the flag), the
// kind's record counter and shown position go down by one (not below 0), and
// the details page on show moves to the neighbouring record (or to the main
// screen when none is left). The preferences are saved in every case that
// reached the kind's database.
//
// On a database server, rows another station keeps held past the wait for
// them stop the deletion whole, and the database layer's sentence says so;
// with sayHeld false the caller says it instead (a group delete names every
// record it could not delete once, at its end) and only the outcome tells.
//
// An item out on loan, or a user who holds items, is looked for again
// inside the same unit of work, under the locks a booking takes, so a
// booking another station makes while this station's questions are open
// keeps its record: nothing is deleted then, and the outcome says how many
// loans were found. A user's money on deposit is read again there too,
// under the lock a deposit takes: a user with money on deposit stays, and
// the outcome says how much. So are the items standing in a location,
// under the lock a move of an item takes: a location items stand in stays,
// and the outcome says how many. Nothing is said of those here; the caller
// names the record.
enum class Deletion { Deleted, NotDeleted, Held };
struct DeleteOutcome {
    Deletion result = Deletion::NotDeleted;
    int loans = 0;      // above 0: the record stayed because of its open loans
    double deposit = 0; // above 0: the user stayed because of the money on deposit
    int standing = 0;   // above 0: the location stayed because of the items standing in it
};
DeleteOutcome dbdelete(const QString &id, const QString &kind, int linked, bool sayHeld = true);

// Deletes every record of the kind but the one with the keep id (normally
// the numbering row "*****") and their pictures, in one unit of work. Where
// the kinds share one picture table, only pictures of the records removed
// go, and none that another kind's record of the same id still uses. Once
// that went through: with linked 1 the kind's history tables are emptied,
// the counter and shown position become 0 and the main window shows its main
// screen. The preferences are saved in every case that reached the kind's
// database. Users who hold items (rows of curlist, read in the same unit
// of work, under the locks a booking takes) stay, with their pictures, log
// rows, loans and reservations; their ids are returned, for the caller to
// name. Users with money on deposit (read there too, under the lock a
// deposit takes) stay as well. When those loans cannot be read no user
// goes, and the outcome says so for the caller to tell. Locations are
// emptied only when no item stands in any of them (read there too, under
// the lock a move of an item takes); else none goes, and the outcome names
// those items stand in.
struct DeleteAllOutcome {
    bool deleted = false;     // the records went, but for the kept ones
    bool loansUnread = false; // the users' loans could not be read: none went
    QStringList kept;         // the users still on file who hold items
    QStringList onDeposit;    // the other users still on file for their money on deposit, "id (sum)"
    QStringList standing;     // the locations items stand in, found where they go: none went
};
DeleteAllOutcome dbdeleteall(const QString &keep, const QString &kind, int linked);

// How many items the user holds now (rows of curlist); -1 when the log
// database cannot be read.
int currentloans(const QString &userId);

// How many loans of the item are open now (rows of curlist: one for a
// single item, one per booking of a stock item's units); -1 when the log
// database cannot be read.
int itemloans(const QString &itemId);

// How many items stand in the location now (items whose location,
// itemfield35, is its id); -1 when the items database cannot be read.
int itemsat(const QString &locationId);

// The locations on file that items stand in now, each id once; nothing
// when either database cannot be read.
std::optional<QStringList> locationsinuse();

// The money the user has on deposit (the balance the money box keeps in
// the user's record; 0 for no user of that id); nothing when the users
// database cannot be read.
std::optional<double> depositheld(const QString &userId);

} // namespace startpages
