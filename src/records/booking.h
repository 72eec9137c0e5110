#pragma once
// The booking engine: the one transaction that records a booking, the
// book-out and book-in front ends, book all in, and what the booking page,
// the point-of-sale window and the handheld batches hand it.
//
// A booking writes the history row (log), the current loan (curlist), in
// quote mode the quote row (quotes), removes the booking user's own
// reservation (reservelist) and sets the item's status and loan fields
// (items). All of it is one unit of work: every row is written or none is.
#include "db/database.h"

#include <QString>
#include <functional>
#include <optional>

namespace datastore {

// One unit of work over the log database and the items database. Both are
// opened and a transaction begun on each; the work is kept only when
// commit() is called after every statement went through. A unit that goes
// out of scope uncommitted is rolled back. When the two logical databases
// are one (one server database for all), one handle serves both; local
// files share one connection, the items file attached to the log's.
class BookingUnit {
public:
    BookingUnit();
    ~BookingUnit();
    BookingUnit(const BookingUnit &) = delete;
    BookingUnit &operator=(const BookingUnit &) = delete;

    // Opens both databases and begins the transactions; false when either
    // cannot be opened (nothing is then written).
    bool open();
    bool isOpen() const { return m_log && m_items; }
    // Commits both; false (and everything rolled back) when a statement of
    // the unit failed or the commit was refused.
    bool commit();
    void rollback();
    // Marks the unit as failed: commit() then rolls back.
    void fail() { m_failed = true; }
    bool failed() const { return m_failed; }

    const databaseutils::DbHandle &log() const { return m_log; }
    const databaseutils::DbHandle &items() const { return m_items; }
    // The items table as the items handle names it.
    QString itemsTable() const { return m_itemsTable; }

    // A file as the connection sees it: the device and inode it was opened on.
    struct FileIdentity {
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const FileIdentity &) const = default;
    };

private:
    void release(bool clean = false);
    databaseutils::DbHandle m_log;
    databaseutils::DbHandle m_items;
    QString m_itemsTable = QStringLiteral("items");
    bool m_failed = false;
    // A local files' connection another unit may take over, with the files
    // it was opened on.
    bool m_reusable = false;
    QString m_logPath;
    QString m_itemsPath;
    FileIdentity m_logId;
    FileIdentity m_itemsId;
};

// Closes the local files' connection kept between bookings (also done when
// the application object ends). Whoever replaces or deletes the database
// files need not call it: a kept connection is only reused on the same files.
void releaseheldbooking();

// Records one booking. The arguments are those of the booking page: status
// ("OUT", "IN", "SCANNED"), item id, user id, the name text of the user
// look-up (title, first name and surname joined by character 8), the user's
// and item's comments (not used), the transaction number, the due-back date
// text, the item's stock text before the booking, the units, the
// transaction mode (0 ordinary, 2 and 3 time keeping, 6 the managers), the
// serial text, price, discount, tax, and on a book-in the holder's id.
//
// True when the booking was written. False when another user's reservation
// refused it (after its message) or when a statement failed (after the
// database's message): then nothing of it is written. With a unit given the
// statements run inside it and the caller commits; without one the booking
// is its own unit.
bool bookinout(const QString &status, const QString &itemid, const QString &userid, const QString &username,
               const QString &usercomment, const QString &itemcomment, const QString &dispnum, const QString &dueback,
               const QString &stock, int units, int transmode, const QString &serial, const QString &price,
               const QString &discount, const QString &tax, const QString &holder, BookingUnit *unit = nullptr);

// Books one item out. where: -1 a handheld batch, 0 the booking page, in
// booking mode 8 the row of the point-of-sale list. An empty item id takes
// the booking page's item field. True when the booking was written; False
// when it was refused (user, limit, item, the already-out question, stock,
// a reservation) or failed. A hand-over's book-in from the previous holder
// is part of the same unit of work: it is undone when the book-out is
// refused.
bool dbbookout(int where, const QString &itemid);

// Books one item in; arguments as for dbbookout. True when the booking was
// written.
bool dbbookin(int where, const QString &itemid);

// Books in everything the user holds (each current loan with its units).
// The answer of the last book-in, False when none was made.
bool dbbookallin(const QString &userid);

// ---- What the engine reads from windows built elsewhere ----

// One line of the point-of-sale window's list.
struct PosLine {
    QString item;      // column 0
    QString quantity;  // column 2
    QString price;     // column 3
    QString discount;  // column 4
    QString vat;       // column 5
};

struct BookingLinks {
    // The line of the point-of-sale list at that row; none when the list
    // has no such row (the booking then fails). Default: no point-of-sale
    // window, no lines.
    std::function<std::optional<PosLine>(int row)> posline;
    // The point-of-sale customer id and the due date of its loans.
    // Default: empty.
    std::function<QString()> poscustomer;
    std::function<QString()> posduedate;
    // The date and the time of day of the scanned record a time-stamped
    // handheld batch is booking (read while the main window's imposcre is
    // 1). Default: empty.
    std::function<QString()> gbdate;
    std::function<QString()> gbtime;
    // The booking page's user look-up (mode 0): fills the user labels from
    // the user in the user field. Default: MainMod::lookupuser.
    std::function<bool(int mode)> lookupuser;
};
BookingLinks &bookinglinks();
void resetBookingLinks();

// The column widths of the booking tables; a server that enforces declared
// widths (every server type but the local database file) gets each text cut
// to its column's width, so a long status ("Done", "SCANNED") or name still
// lets the row be written.
QString fittedcolumn(const QString &table, const QString &column, const QString &value);

} // namespace datastore

// parselabels::endedbatch (app/state/enginestate.h): 1 once a book-out run
// reached its stock check; the end of a multi-item batch sets it back to 0.
#include "app/state/enginestate.h"
