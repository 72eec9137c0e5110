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

namespace kinds {
class Listbox;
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
// What to say when the look-up of a record by id gave no result at all (the
// select failed: no answer about the record, so not "No such ..."): the
// database's own words. Empty when there is no handle, whose opening the
// database layer has already reported.
QString lookupFailure(const databaseutils::DbHandle &db, const QString &noun, const QString &id);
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

// Marks a scan look-up as running for its scope (the booking page's flag
// it is given): the changes it makes to the page do not start another.
class InLookup {
public:
    explicit InLookup(bool &running) : m_running(running) { m_running = true; }
    ~InLookup() { m_running = false; }
    InLookup(const InLookup &) = delete;
    InLookup &operator=(const InLookup &) = delete;

private:
    bool &m_running;
};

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
// The same of the preferences a page was handed.
inline QString pref(const Dictionary &prefs, const QString &key) { return prefs.Text(key); }
inline bool prefBool(const Dictionary &prefs, const QString &key) { return prefs.Bool(key); }
inline int prefInt(const Dictionary &prefs, const QString &key) { return prefs.Int(key); }

// Writes a list box's headings: heading n goes to column n (the list gets
// at least as many columns as headings).
void setHeadings(kinds::Listbox *list, const QStringList &headings);
// The list's own headings back, where setHeadings replaced them.
void restoreHeadings(kinds::Listbox *list);
// Adds the blank row: that many cells of one space each.
void addBlankRow(kinds::Listbox *list, int cells);

// Lets the window's events run once (the long loops do this once per row).
void yield();


} // namespace lookuputil
