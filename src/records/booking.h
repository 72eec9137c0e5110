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
#include "state/functionref.h"
#include "state/runstate.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace datastore {

// One unit of work over the log database and the items database (or over
// another pair of logical databases). Both are reached through one
// connection and one transaction: local files share one connection with the
// second file attached; on MySQL/MariaDB, where every logical database is a
// database of one server, the statements name both databases; under ODBC
// the one shared connection holds every table. The work is kept only when
// commit() is called after every statement went through; a unit that goes
// out of scope uncommitted is rolled back. Messages said during the unit are
// kept for the caller, who shows them once the unit has ended, so no lock
// is held while a box waits for the operator.
class BookingUnit {
public:
    BookingUnit();
    // A unit over the log and items databases of the settings it is handed,
    // on their connection.
    explicit BookingUnit(const RunSettings &settings);
    // A unit over two other logical databases: mainBase is opened, otherBase
    // is reached through the same connection.
    BookingUnit(const QString &mainBase, const QString &otherBase);
    BookingUnit(const QString &mainBase, const QString &otherBase, const RunSettings &settings);
    ~BookingUnit();
    BookingUnit(const BookingUnit &) = delete;
    BookingUnit &operator=(const BookingUnit &) = delete;

    // Opens both databases and begins the transaction; false when either
    // cannot be opened (nothing is then written).
    bool open();
    bool isOpen() const { return m_log && m_items; }
    // Commits; false (and everything rolled back) when a statement of the
    // unit failed or the commit was refused.
    bool commit();
    // Rolls back; the messages stay for the caller.
    void rollback();
    // Rolls back and forgets the messages: the work is about to run again.
    void discard();
    // Marks the unit as failed: commit() then rolls back.
    void fail() { m_failed = true; }
    bool failed() const { return m_failed; }
    // The unit failed because the server reported a deadlock or a lock wait
    // that ran out: its work may be run again from the start.
    bool conflicted() const { return m_conflict; }
    // The server's message of the last conflict.
    QString lastConflict() const { return m_lastConflict; }

    // What the unit reads: the connection, the databases' names, the
    // preferences and the record words.
    const RunSettings &settings() const { return *m_settings; }
    const databaseutils::DbHandle &log() const { return m_log; }
    const databaseutils::DbHandle &items() const { return m_items; }
    // A table of the log (main) database, and the items (other) table, as the
    // unit's connection names them.
    QString table(const QString &name) const;
    QString otherTable(const QString &name) const;
    QString itemsTable() const { return otherTable(QStringLiteral("items")); }

    // Runs one statement in the unit. A failure marks the unit failed and
    // throws; its message is shown when the unit ends (none for a conflict,
    // which is run again).
    // onItems: the statement is about the items (other) database, which
    // only the own server reaches through a handle of its own.
    void run(const QString &sql, const QVariantList &values = {}, bool onItems = false);
    databaseutils::RecordSetPtr query(const QString &sql, const QVariantList &values = {}, bool onItems = false);
    // A message for the operator once the unit has ended.
    void tell(const QString &text) { m_messages << text; }
    // The messages told so far, handed to the caller to show (a unit that
    // ends with messages nobody took writes them to the program's log).
    QStringList takeMessages();

    // The item's row, locked for the rest of the unit (on a server the row,
    // on local files the files themselves); read again after the unit
    // changed it.
    struct ItemRow {
        bool found = false;
        QString status;  // itemfield7
        QString holder;  // itemfield12
        QString stock;   // itemfield29
    };
    ItemRow lockItem(const QString &itemid);
    // Holds the user's loans for the rest of the unit, so that a count of
    // them stays true until the unit ends: two units of one user (booking
    // different items, whose rows lock nothing of each other) decide one
    // after the other. On MySQL/MariaDB a lock of the server named after
    // the log database and the user, given back when the unit ends; through
    // ODBC the user's row (every table is on the one connection); the local
    // files are held whole from the unit's first write on anyway.
    void lockUser(const QString &userid);
    // Whether the user the booking is for is still on file, the user's row
    // held for the rest of the unit, so a delete of the user at another
    // station either is through before this unit reads it or waits until
    // this unit is done (and then finds its loan). On MySQL/MariaDB a
    // shared lock of the row, through ODBC the row itself, on local files
    // the users' file read under the unit's hold of the log file; the own
    // server (no transactions) says true.
    bool holdUserOnFile(const QString &userid);

    // A file as the connection sees it: the device and inode it was opened on.
    struct FileIdentity {
        quint64 device = 0;
        quint64 inode = 0;
        bool operator==(const FileIdentity &) const = default;
    };

    // On local files, the loans and items files held for the rest of the
    // unit before its work reads either (see inbookingunit); nothing for a
    // server, or for a unit over other databases.
    void holdFilesFirst();

private:
    void release(bool clean = false);
    [[noreturn]] void failed(const databaseutils::DbHandle &db);
    void holdLocalFiles();
    bool userOnLocalFile(const QString &userid);
    const RunSettings *m_settings;
    QString m_mainBase;
    QString m_otherBase;
    databaseutils::DbHandle m_log;
    databaseutils::DbHandle m_items;
    QString m_mainPrefix;   // what goes before a main table's name
    QString m_otherPrefix;  // what goes before an other table's name
    bool m_failed = false;
    bool m_conflict = false;
    QString m_lastConflict;
    bool m_locked = false;
    QString m_userLock;  // the server lock lockUser holds
    bool m_userRow = false;  // lockUser holds the user's row (ODBC)
    // The item row lockItem read last, until the unit writes: the front end
    // checks the item under its lock and the booking then reads the same
    // row again, which the lock keeps as it was.
    std::optional<std::pair<QString, ItemRow>> m_lockedRow;
    // The session's isolation level was set on this unit's connection.
    bool m_isolated = false;
    QStringList m_messages;
    // A local files' connection another unit may take over, with the files
    // it was opened on.
    bool m_reusable = false;
    QString m_logPath;
    QString m_itemsPath;
    FileIdentity m_logId;
    FileIdentity m_itemsId;
};

// Runs work as one booking unit. The work answers whether the unit is to be
// committed; when the server reports a deadlock or a lock wait that ran out
// the unit is rolled back and the work run again, a few times, before the
// database's message is told to the unit. True when the work was committed.
bool inbookingunit(BookingUnit &unit, FunctionRef<bool(BookingUnit &)> work);

// The units of an item there are: those in store and those on loan. More
// than one makes it a stock item, whose units several users hold at once.
// Hired by time each loan counts as one unit, unless the booking's units
// are counted items (BookingFlags::countedUnits).
double unitsThereAre(BookingUnit &unit, const QString &itemid, const QString &stock, bool countedUnits = false);

// Closes the local files' connection kept between bookings (also done when
// the application object ends). Whoever replaces or deletes the database
// files need not call it: a kept connection is only reused on the same files.
void releaseheldbooking();

// The MySQL connection kept from the last booking unit, when it serves the
// current server settings and log database (none otherwise); the taker
// gives it back with keepserverconnection, which closes it when it cannot
// be kept. The booking front ends read through it before their unit.
databaseutils::DbHandle takeserverconnection();
void keepserverconnection(const databaseutils::DbHandle &db);
// The same for the server and log database of the settings a caller was
// handed.
databaseutils::DbHandle takeserverconnection(const RunSettings &settings);
void keepserverconnection(const databaseutils::DbHandle &db, const RunSettings &settings);

// On local files, a reading connection of one database kept between the
// booking look-ups, when it is still open on the very file the database's
// name leads to (none otherwise); the taker gives it back with
// keeplocalreader, which closes it when it holds a transaction or the file
// moved.
databaseutils::DbHandle takelocalreader(const QString &base);
void keeplocalreader(const QString &base, const databaseutils::DbHandle &db);
databaseutils::DbHandle takelocalreader(const QString &base, const RunSettings &settings);
void keeplocalreader(const QString &base, const databaseutils::DbHandle &db, const RunSettings &settings);

// The reads of one booking look-up (the user, the item, the user's current
// items, the overdue check). On MySQL they go through the connection the
// booking engine keeps (opened for the log database when none is kept, and
// kept afterwards for the booking), each statement naming its database:
// "{db}" in a statement stands before every table name. Elsewhere, or when
// the server drops that connection, each database's own connection reads.
class BookingReads {
public:
    // The reads of the run's own settings, or of those the caller was
    // handed (the connection, the databases' names).
    BookingReads();
    explicit BookingReads(const RunSettings &settings);
    ~BookingReads();
    BookingReads(const BookingReads &) = delete;
    BookingReads &operator=(const BookingReads &) = delete;

    // The connection that reads base's tables and the text that names base
    // before a table on it (empty on base's own connection); none when it
    // cannot be opened (the database layer has said why).
    databaseutils::DbHandle connection(const QString &base, QString &prefix);
    // A SELECT on base's tables; no result when it failed.
    databaseutils::RecordSetPtr select(const QString &base, const QString &sql, const QVariantList &values = {});
    // Whether base's connection could be opened (a failed read of an open
    // connection is no failure to open).
    bool opened(const QString &base);
    // The same SELECT for a look-up whose failure is no "not found": a
    // refusal throws, naming what was looked up and the database's reason.
    databaseutils::RecordSetPtr lookup(const QString &base, const QString &sql, const QVariantList &values,
                                       const char *what);
    // Throws for a read of base that gave no result: an AlreadySaidException
    // when base could not be opened (its open has told the user), else a
    // RuntimeException of what.
    [[noreturn]] void refused(const QString &base, const char *what);
    const RunSettings &settings() const { return *m_settings; }

private:
    const RunSettings *m_settings;
    databaseutils::DbHandle m_server;
    bool m_serverTried = false;
    QHash<QString, databaseutils::DbHandle> m_own;
};

// What a booking hands back to whoever asked for it: whether it was made,
// what to tell the operator (in the order it arose), the confirmations, and
// what the page that asked shows afterwards. The engine shows none of it.
struct BookingOutcome {
    bool done = false;
    // Refusals, database messages and the reservation notes, in order.
    QStringList messages;
    // The short confirmations the preferences ask for ("Booking I1 OUT to
    // ..."), shown after the messages.
    QStringList notices;
    // Where the operator goes on: the user id or the item id field.
    enum class Focus { None, User, Item };
    Focus focus = Focus::None;
    // The page is cleared for the next booking (a user at the limit).
    bool resetPage = false;
    // A book-out reached its stock check: the page's multi-item transaction
    // is open until the page ends it.
    bool batchOpened = false;
    // The handheld form: the unknown user booked to "0000" instead, and the
    // unknown item left out.
    QString unknownUser;
    QString unknownItem;
    // What the asking page shows afterwards, where the booking changed it:
    // the user id ("0000" for a batch's unknown user) and its name text,
    // the item id and the quantity field.
    std::optional<QString> userid;
    std::optional<QString> username;
    std::optional<QString> itemid;
    std::optional<QString> quantity;
    // A location move with "copyloc": the location name copied into the
    // item (the item details page's field 2 shows it).
    std::optional<QString> locationName;
    // The user whose current items and record the page reads again (a
    // hand-over or a batch line looked the user up); empty when none.
    QString refreshUser;
    // The tables written: "log", "curlist", "quotes", "items", "reservelist",
    // "loclist".
    QStringList written;
    // The transaction number a book-out was made under (the request's, else
    // the one the preferences give), which the transaction's invoice prints.
    QString transaction;

    // Adds what a further booking of the same run said and wrote.
    void merge(const BookingOutcome &other);
};

// The questions a booking asks part-way ("extend the due back date?", "book
// in with this user?"). The booking page asks the operator; batches and the
// booking stations answer by policy.
class BookingQuestions {
public:
    virtual ~BookingQuestions() = default;
    // True for Yes.
    virtual bool ask(const QString &question, const QString &title) = 0;
};

// Answers every question the same, without asking anyone.
class AnswerEvery : public BookingQuestions {
public:
    explicit AnswerEvery(bool answer) : m_answer(answer) {}
    bool ask(const QString &, const QString &) override { return m_answer; }

private:
    bool m_answer;
};

class PointOfSale;

// One booking as the booking page, a batch or a booking station asks for
// it.
struct BookingRequest {
    // -1 a handheld batch, 0 the booking page; in booking mode 8 the row of
    // the point-of-sale list.
    int where = 0;
    QString userid;
    QString itemid;
    // The user look-up's name text (title, first name and surname joined by
    // character 8), and the user's and item's comments.
    QString username;
    QString usercomment;
    QString itemcomment;
    // The quantity field's text, and whether the quantity panel is shown
    // (only then does a typed quantity count). A book-all-in line carries
    // "++++|units".
    QString quantity;
    bool quantityPanel = false;
    QString dueback;
    // The price, discount and tax of the item look-up (the page keeps them
    // for the item shown).
    QString price;
    QString discount;
    QString tax;
    // The transaction number; empty: the preferences' current one.
    QString transaction;
    // The open till, whose lines a booking in booking mode 8 books (the line
    // at where, to the till's customer); none: no till is open, so there is
    // no such line.
    PointOfSale *till = nullptr;
    // A time-stamped handheld batch: the date and the time of day of the
    // scan being booked (as the reader batch window holds them), which the
    // booking is stamped with; empty: the booking's own moment.
    QString batchDate;
    QString batchTime;
    // A quote line: only the quote row is written.
    bool quote = false;
    // The page's extra mode ("----": a book-in does not check whether the
    // item is already in).
    QString extramode;
    // No question stops a book-out of an item already out: its due date is
    // extended (a paired handheld list, extend all, a scan in the batch
    // location manager or the ticket match).
    bool extendUnasked = false;
    // Extend all: the book-out only moves the due date of the loan the user
    // already holds. It lends no further unit of an item with stock left on
    // the shelf, hands nothing over from whoever booked the item last, and
    // is no new loan for the user's limit.
    bool extendLoan = false;
    // The settings the booking reads (the connection, the databases' names,
    // the preferences): those the page that built the request was handed.
    // A request that names none reads the run's own.
    const RunSettings *settings = nullptr;
};
// The settings a request's booking reads.
inline const RunSettings &settingsOf(const BookingRequest &request)
{
    return request.settings ? *request.settings : runSettings();
}

// Books one item out. False (done) when it was refused (user, limit, item,
// the already-out question, stock, a reservation) or failed. A hand-over's
// book-in from the previous holder is part of the same unit of work: it is
// undone when the book-out is refused.
BookingOutcome bookout(const BookingRequest &request, BookingQuestions &questions);
// The units of a user's loan of an item, read in the unit; 0 with no loan.
int loanUnits(BookingUnit &unit, const QString &itemid, const QString &userid);
// The refusal of a return of more units than the user's loan of held units,
// in the record words of the settings the booking reads.
QString onlyHeldMessage(int held, const RunSettings &settings);
// The refusal of a typed quantity that books no whole number of units
// (bookingforms::typedunits), empty for one that does: the page says it
// before it books, the front ends again for any other way a quantity
// reaches them, so no quantity of nothing or of part of a unit books one.
QString quantityRefusal(const QString &typed);

// Books one item in.
BookingOutcome bookin(const BookingRequest &request, BookingQuestions &questions);
// Books in everything the user holds (each current loan with its units),
// each line as the request otherwise asks. Done when the last book-in was.
BookingOutcome bookallin(const BookingRequest &request, BookingQuestions &questions);

// What the booking transaction is told besides the booking's own values.
struct BookingFlags {
    bool quote = false;         // a quote line: only the quote row
    QString batchDate;          // stamped with the scan's date
    QString batchTime;          // and time of day (empty: now)
    QString quantity;           // the quantity field (booking mode 10's status)
    bool handover = false;      // the book-in of a hand-over: the item goes on at once
    // The units are items the operator counted in the quantity panel, also
    // while loans are hired by time: the stock moves by them and a return
    // lowers the loan by them.
    bool countedUnits = false;
};

// Records one booking. The arguments: status ("OUT", "IN", "SCANNED"), item
// id, user id, the name text of the user look-up (title, first name and
// surname joined by character 8), the user's and item's comments (not
// used), the transaction number, the due-back date text, the item's stock
// text before the booking (not used: the unit counts from the stock of the
// item's row it has locked), the units, the transaction mode (0 ordinary, 2
// and 3 time keeping, 6 the managers), the serial text, price, discount,
// tax, and on a book-in the holder's id.
//
// True when the booking was written. False when another user's reservation
// refused it or when a statement failed: then nothing of it is written.
// With a unit given the statements run inside it and the caller commits
// and takes the unit's messages; without one the booking is its own unit
// and its messages and confirmation go into outcome (into the program's
// log when no outcome is given).
bool bookinout(const QString &status, const QString &itemid, const QString &userid, const QString &username,
               const QString &usercomment, const QString &itemcomment, const QString &dispnum, const QString &dueback,
               const QString &stock, int units, int transmode, const QString &serial, const QString &price,
               const QString &discount, const QString &tax, const QString &holder, BookingUnit *unit = nullptr,
               const BookingFlags &flags = {}, BookingOutcome *outcome = nullptr);

// The short confirmation of a booking the preferences ask for (transaction
// mode 0, outside a quote); empty when none is asked for.
QString bookingnotice(const QString &status, const QString &itemid, const QString &username, int transmode,
                      bool quote);
QString bookingnotice(const QString &status, const QString &itemid, const QString &username, int transmode,
                      bool quote, const RunSettings &settings);

// ---- What the engine reads from windows built elsewhere ----

// One line of the point-of-sale window's list.
struct PosLine {
    QString item;      // column 0
    QString quantity;  // column 2
    QString price;     // column 3
    QString discount;  // column 4
    QString vat;       // column 5
};

// The point-of-sale window as the booking engine, the user look-up, the
// record picker and the handheld import window reach it: handed to each by
// the till (or the booking page, above it) as it calls them.
class PointOfSale {
public:
    virtual ~PointOfSale() = default;
    // The line of the list at that row; none when the list has no such row
    // (the booking then fails).
    virtual std::optional<PosLine> posline(int row) = 0;
    // The customer id (POS.EditField1) and the due date of its loans.
    virtual QString poscustomer() = 0;
    virtual QString posduedate() = 0;
    // Writes the customer address into the till page (POS.StaticText1
    // member 33).
    virtual void posCustomerAddress(const QString &address) = 0;

    // What the record picker hands back to the till: the customer id
    // (POS.EditField1), the product code being entered (POS.EditField2) and
    // the quantity of the line being entered (POS.EditField4).
    virtual void setposcustomer(const QString &id) = 0;
    virtual QString posproductcode() = 0;
    virtual void setposproductcode(const QString &code) = 0;
    virtual void setposquantity(const QString &quantity) = 0;
    // Moves the keyboard focus to the product code field.
    virtual void focusposproductcode() = 0;
    // POS.poslookupitem: looks the code up among the till's items and shows
    // it; true when found.
    virtual bool poslookupitem(int mode, const QString &code) = 0;
    // POS.booktolist: adds the looked-up item as a line of the transaction.
    virtual void booktolist() = 0;
};

// The column widths of the booking tables; a server that enforces declared
// widths (every server type but the local database file) gets each text cut
// to its column's width, so a long status ("Done", "SCANNED") or name still
// lets the row be written.
QString fittedcolumn(const QString &table, const QString &column, const QString &value);
QString fittedcolumn(const QString &table, const QString &column, const QString &value, const RunSettings &settings);

} // namespace datastore
