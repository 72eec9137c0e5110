#pragma once
// Small helpers shared by the booking operations and the scan lookups and
// history lists: reading columns as text, the date and time texts of the log
// tables, numbers read from the start of a text, and the links to the parts
// of the booking page that are not built here.
#include "state/runstate.h"
#include "state/wiring.h"
#include "db/database.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

class QPixmap;
class QWidget;
namespace kinds {
class Listbox;
class TextField;
}

namespace lookuputil {

// A column a result lacks: the operations treat it as a failure of the
// whole step, as they do with any other exception.
class MissingColumn : public std::runtime_error {
public:
    explicit MissingColumn(const QString &name) : std::runtime_error("missing column " + name.toStdString()) {}
};

// The text of a column of the current row; null reads as the empty text.
// Throws MissingColumn when the result has no such column.
QString text(const databaseutils::RecordSetPtr &rs, const QString &column);
// True when the select gave a result with at least one row.
inline bool hasRow(const databaseutils::RecordSetPtr &rs) { return rs && !rs->atEOF(); }
// Closes a result when there is one.
void close(databaseutils::RecordSetPtr &rs);
// Closes a database handle when there is one, and forgets it.
void close(databaseutils::DbHandle &db);
// Closes a look-up's result and database handle however the block it lives
// in ends; a handle the block closed itself is already forgotten.
class ClosesOnExit {
public:
    ClosesOnExit(databaseutils::RecordSetPtr &rs, databaseutils::DbHandle &db) : m_rs(rs), m_db(db) {}
    ~ClosesOnExit()
    {
        close(m_rs);
        close(m_db);
    }
    ClosesOnExit(const ClosesOnExit &) = delete;
    ClosesOnExit &operator=(const ClosesOnExit &) = delete;

private:
    databaseutils::RecordSetPtr &m_rs;
    databaseutils::DbHandle &m_db;
};

// Ends an operation that failed with an exception: logs it under the
// operation's name and shows "<name> exception".
void reportFailure(const char *operation);

// Runs a booking-page operation, body(db, rs), on one database handle and
// result that are closed however it ends. An exception gives false: reported
// under the operation's name when it has one (reportFailure), silently when
// it is nullptr (the scan look-ups).
template <class Body>
bool runOperation(const char *operation, Body &&body)
{
    databaseutils::DbHandle db;
    databaseutils::RecordSetPtr rs;
    try {
        const ClosesOnExit closing(rs, db);
        return body(db, rs);
    } catch (...) {
        if (operation)
            reportFailure(operation);
        return false;
    }
}

// The end of a booking-page operation: the handle closed and, when the
// operation went through (ok), the page cleared for the next one. Returns ok.
bool finish(databaseutils::DbHandle &db, bool ok);

// Marks a scan look-up as running for its scope (MainMod::inlookup): the
// changes it makes to the booking page do not start another look-up.
class InLookup {
public:
    InLookup() { MainMod::inlookup = 1; }
    ~InLookup() { MainMod::inlookup = 0; }
    InLookup(const InLookup &) = delete;
    InLookup &operator=(const InLookup &) = delete;
};

// Shows a record's stored picture (kind 0 items, 1 users), read through
// "temp.jpg", in a picture of the booking page and repaints its canvas. A
// picture that cannot be read fails the look-up (throws).
void showPicture(const databaseutils::DbHandle &db, int kind, const QString &id, QPixmap &picture, QWidget *canvas);

// Opens the base and selects the row of the id a field of the booking page
// holds (the sql binds it once). Without one: the message, the focus to that
// field, and false with both closed.
bool findRow(databaseutils::DbHandle &db, databaseutils::RecordSetPtr &rs, const QString &base, const QString &sql,
             kinds::TextField *field, const QString &missing);

// The present moment, from the booking engine's clock (tests set it).
QDateTime now();
// "yyyy-MM-dd", the SQL date form of the log tables.
QString sqlDate(const QDate &date);
// The time of day of the log tables (hours and minutes).
QString shortTime(const QTime &time);
// A moment as the seconds count the log tables store (a number text).
qint64 totalSeconds(const QDateTime &moment);
QString secondsText(const QDateTime &moment);

// The number a text begins with ("10%" gives 10, "abc" gives 0).
double leadingNumber(const QString &text);
// An amount with two decimals, "0.00".
QString money(double amount);
// A number without a decimal part when it is whole (60, 7.5).
QString plainNumber(double value);
// A record-kind word with each word capitalised ("item" gives "Item").
QString title(const QString &word);
// Case-insensitive equality, the program's ordinary text comparison.
inline bool same(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A text preference; throws (KeyNotFoundException) when the key is missing,
// which ends the calling operation through its exception path.
QString pref(const QString &key);
bool prefBool(const QString &key);
int prefInt(const QString &key);

// Asks a Yes/No question through the UI service and leaves the answer in
// datastore::yes, as the record layer's question does.
bool yesno(const QString &question, const QString &title, QWidget *parent = nullptr);

// Writes a list box's headings: heading n goes to column n (the list gets
// at least as many columns as headings).
void setHeadings(kinds::Listbox *list, const QStringList &headings);
// Adds the blank row: that many cells of one space each.
void addBlankRow(kinds::Listbox *list, int cells);

// Lets the window's events run once (the long loops do this once per row).
void yield();

// The booking page, built above the record layer, as these operations
// reach it.
class BookingPage {
public:
    virtual ~BookingPage() = default;
    // Clears the booking page for the next transaction.
    virtual void resetbookingscreen() = 0;
};
// Until the page installs itself: the least that clears it (ids, due date,
// status and comment lines, the looked-up price values, the transaction
// number caption; focus to the user id).
wiring::Slot<BookingPage> &bookingpage();

} // namespace lookuputil
