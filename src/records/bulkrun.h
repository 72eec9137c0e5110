#pragma once
// What the bulk runs share (the HotSync exchange, the component audits and
// the stock counts beside the record import): where a scan or exchange file
// is found, the repair of its last line end, the Control-key cancel, the
// turns given to the event loop, and the unit of work on the items
// database.
//
// A run that changes rows does it as one unit: every statement inside one
// transaction, committed when the run reaches its end (or a cancel after
// whole rows), rolled back whole when a statement is refused or anything
// else stops it, so a run stopped half way never leaves half its rows. The
// own server (type 3) has no transactions: there each statement stands on
// its own, and a stop says how many rows were kept.
#include "db/csvrecordset.h"
#include "db/database.h"

#include <QElapsedTimer>
#include <QString>

namespace datastore::bulk {

// A failure that ends a run; why is told to the user (after the database's
// own message, for a refused statement).
struct Stop {
    QString why;
    // Rows another station kept held stopped the run; `why` is the database
    // layer's sentence, which says already that nothing was stored.
    bool held = false;
};

// A scan or exchange file named by the run's caller: a bare name
// ("autoimport.txt", "importcomponents.txt") is the file of that name in
// the support folder (the program's own folder is not writable); a path is
// taken as it is.
QString supportFile(const QString &name);

// The scan file a run reads: in mode 1 the named file in the support folder,
// else the file the caller's dialog chose. When there is no such file the
// run is over before it starts: "Update cancelled no file chosen" is shown
// and the result is empty.
QString chosenScanFile(const QString &file, int mode);

// What one record of a scan or exchange file may hold in memory: scans and
// handheld records are short, so a file without line ends, or one
// enormous field, is refused once it passes this instead of read whole.
constexpr qint64 kRecordLimit = 1 << 20;

// Throws the stop for the current record when it ran past kRecordLimit
// (a record set opened with that limit), or when the file could not be
// read to its end (refuseUnread).
void refuseOverlong(const CSVRecordSet &rs);
// Throws the stop when the file could not be read to its end (a disk that
// fails, a file cut short while it is read): met as the end of the file,
// the scans after the failure would be left out of a run that says it is
// done. Called for each record and once more when the file has ended.
void refuseUnread(const CSVRecordSet &rs);

// An id read from a scan or exchange file as it will be stored: a leading
// U+FEFF is a byte order mark, no text (a reader that joins files leaves one
// at the start of a line; SQLite drops it from bound text), so an id is
// checked for emptiness and matched without it.
QString storedId(QString id);

// Makes sure the file's last record ends with a line end, so its last scan
// is read like the others: one CR is appended after a last byte that is
// neither CR nor LF. An empty file, or one that cannot be written, is left
// as it is. A file marked as UTF-16 is read and extended in its own byte
// order, a character at a time.
void repairLastLine(const QString &path);

// True when the file opens and is no text: a zero byte among its first
// 64 KB, or a zero character in a file marked as UTF-16 (as Windows' editors
// and many scanner programs save "Unicode" text, a zero byte in nearly every
// character). A file that does not open is left to its reader to report.
bool binaryFile(const QString &path);

// Marks a run as under way for as long as it lives: the run's own flag,
// which a second call finds set and so returns at once, and with
// importMark the record layer's import mark; both are given back on every
// way out of the run, a thrown stop included.
class Running {
public:
    explicit Running(bool &flag, bool importMark = false) : m_flag(flag), m_importMark(importMark) { m_flag = true; }
    ~Running();
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;

private:
    bool &m_flag;
    bool m_importMark;
};

// True while the Control key is held down (read from the keyboard now).
bool controlHeld();

// Lets the window redraw about every 15 ms of work.
class Yield {
public:
    Yield() { m_clock.start(); }
    void operator()();

private:
    QElapsedTimer m_clock;
};

// The items (or another logical) database for one run.
class Unit {
public:
    explicit Unit(const QString &base);
    ~Unit();
    Unit(const Unit &) = delete;
    Unit &operator=(const Unit &) = delete;

    // Opens the database and begins the transaction; throws Stop when the
    // database cannot be opened.
    void open();
    const databaseutils::DbHandle &db() const { return m_db; }
    // False on the own server: statements stand one by one.
    bool transactional() const { return m_transaction; }
    // Runs one statement; throws Stop (why given) when it is refused.
    void exec(const QString &sql, const QVariantList &values, const QString &why);
    // The first row of a select, or none.
    databaseutils::RecordSetPtr select(const QString &sql, const QVariantList &values);
    // Commits the run's work; throws Stop when the commit is refused.
    void commit();
    // Rolls back what was not committed and closes the database.
    void close();

private:
    QString m_base;
    databaseutils::DbHandle m_db;
    bool m_transaction = false;
    bool m_open = false;
};

// A whole number read from a text as the runs read counts and quantities:
// a plain decimal number (a fraction made whole toward zero); ok is false
// for anything else, the empty text included.
double numberOf(const QString &text, bool *ok = nullptr);

// The units in stock an item holds, read as the booking page reads them:
// the program's own number form first, then the user's ("2,5" under a
// decimal comma, as the item page stores what was typed), then the number
// that leads the text ("12 boxes" holds 12). Nothing readable, or a number
// past any count, is 0.
double storedQuantity(const QString &text);

} // namespace datastore::bulk
