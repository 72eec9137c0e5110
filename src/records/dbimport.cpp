#include "records/dbimport.h"

#include "state/numbertext.h"
#include "state/runstate.h"
#include "db/csvrecordset.h"
#include "db/databaseutils.h"
#include "db/quiet.h"
#include "prefs/prefslinks.h"
#include "personality/importmapping.h"
#include "records/bookingforms.h"
#include "records/bulkrun.h"
#include "records/count.h"
#include "records/datastore.h"
#include "records/numbering.h"
#include "records/onlinelookup.h"
#include "records/openlayout.h"
#include "records/savekinds.h"
#include "state/yield.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <climits>
#include <optional>
#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace datastore {

namespace du = databaseutils;

namespace {

// A cell of eight digits that reads as a day (20250315, as many programs
// export a date): as a count of seconds it would be a day of 1904, which no
// loan is due on, so it is the day it spells.
std::optional<QDate> digitsdate(const QString &cell)
{
    static const QRegularExpression eight(QStringLiteral("^\\d{8}$"));
    if (!eight.match(cell.trimmed()).hasMatch())
        return std::nullopt;
    const std::optional<QDateTime> d = bookingforms::parsedate(cell);
    if (!d || d->date().year() < 1905)
        return std::nullopt;
    return d->date();
}

// A date written out with its day and month swapped when that was asked
// for: only a date of three "/" parts has them to swap.
QString swapped(const QString &text, bool swap)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (swap && parts.size() == 3)
        return parts.at(1) + QLatin1Char('/') + parts.at(0) + QLatin1Char('/') + parts.at(2);
    return text;
}

// A date cell written out that reads as no date, in the user's order or
// the other way round (3/15/2025 where the day comes first, 31/04/2025):
// stored as it stands it would show on the item as a date that is none,
// count for no overdue list and give no due day. An empty cell, "0" and a
// count of seconds are not such a text.
bool unreadabledate(const QString &cell, bool swap)
{
    const QString t = cell.trimmed();
    if (t.isEmpty() || t == QLatin1String("0"))
        return false;
    bool isNumber = false;
    t.toDouble(&isNumber);
    return !isNumber && !bookingforms::parsedate(swapped(t, swap));
}

// The moment a cell's count of seconds names; none for an empty cell, "0",
// text that is no number, or a count no calendar reaches.
std::optional<QDateTime> importmoment(const QString &seconds)
{
    if (seconds == QLatin1String("0") || seconds.trimmed().isEmpty())
        return std::nullopt;
    if (const std::optional<QDate> day = digitsdate(seconds))
        return QDateTime(*day, QTime(0, 0));
    bool isNumber = false;
    double n = seconds.trimmed().toDouble(&isNumber);
    if (!isNumber)
        return std::nullopt;
    if (n < 0)
        n = 2147483647.0 - n - 95385600.0;
    constexpr double kLastSecond = 9999.0 * 366 * 86400;
    if (!std::isfinite(n) || n > kLastSecond)
        return std::nullopt;
    const QDateTime moment =
        QDateTime(QDate(1904, 1, 1), QTime(0, 0)).addSecs(numbertext::wholeNumber<qint64>(n));
    if (!moment.isValid() || moment.date().year() > 9999)
        return std::nullopt;
    return moment;
}

// A failure part-way through the run: everything is rolled back and the
// reason shown.
struct Stop {
    QString why;
    // Rows another station kept held stopped the run: the whole run is
    // undone, which the one sentence of the database layer says.
    bool held = false;
};

const QString kNothing = QStringLiteral("Nothing was imported.");

// A local file SQLite could not read or write, said for what it is rather
// than as the record's refusal: SQLite's own words ("database disk image is
// malformed", "disk I/O error", "unable to open database file") name neither
// the file nor what to do, and go to the log. The primary result codes are
// SQLite's: SQLITE_IOERR 10, SQLITE_CORRUPT 11, SQLITE_CANTOPEN 14,
// SQLITE_NOTADB 26. Empty for any other failure.
QString fileFailure(const du::Database &db, const QString &base)
{
    if (db.serverType() != 0)
        return {};
    const QString file = du::localdbpath(base);
    const QString name = QFileInfo(file).fileName();
    QString said;
    switch (db.ErrorCode() & 0xff) {
    case 11:
    case 26:
        said = QStringLiteral("The database file \"%1\" is damaged. Restore it from a backup, then try again.").arg(name);
        break;
    case 10:
    case 14:
        said = QStringLiteral("The database file \"%1\" could not be read or written: the disk or the folder it is "
                              "on failed. Check that disk and folder, then try again.")
                   .arg(name);
        break;
    default:
        return {};
    }
    qWarning().noquote() << "import:" << file << "could not be read or written:" << db.ErrorMessage();
    return said;
}

// Why the database stopped the run, in the program's words where the file
// itself failed; else the database's message (the held rows' sentence, a
// server's refusal).
QString failureOf(const du::Database &db, const QString &base)
{
    const QString file = fileFailure(db, base);
    return file.isEmpty() ? db.ErrorMessage() : file;
}

// The most one record of the file may hold in memory: far more than the
// tables' columns take (none holds over 1,024 characters). A record of more
// is refused, and the run with it, so a file without line ends or with an
// enormous field costs no more than this to read.
constexpr qint64 kRecordLimit = 1 << 20;

// How many ids already taken one automatic id may pass over before the run
// gives up: far more than a file's own ids in the counter's way.
constexpr int kAutomaticIdTries = 100000;

// A cell of the column map read as a whole number ("B", empty or text: 0).
int mapNumber(const QStringList &list, int row)
{
    if (row < 0 || row >= list.size())
        return 0;
    bool ok = false;
    const double n = list.at(row).trimmed().toDouble(&ok);
    return ok ? numbertext::wholeNumber<int>(n) : 0;
}

// A cell's value as it is stored: its whole text. A spreadsheet writes a
// cell of two lines as one quoted field holding its line break (CR LF from
// Windows, LF from others); the break is kept as the file has it, so the
// second line is neither lost nor taken for another record.
QString cellValue(const CSVRecordSet &rs, int column)
{
    const CSVFieldPtr f = rs.IdxField(column);
    return f ? f->StringValue() : QString();
}

bool controlHeld() { return init::keyboardandscreens()->controlDown(); }

// The window's turn, about every 15 ms of work, through the program's one
// yield (it keeps the budget on the kernel's coarse clock, cheap enough to
// ask once a record). Whether a turn came is told by the yields counted:
// then the keys are looked at again (asking the display for them costs a
// round trip, more than a record's write) and the caption and the new
// rows' stamp are brought up to date.
class Turns {
public:
    // True when this call was the window's turn.
    bool take()
    {
        yielding::yield();
        const quint64 now = yielding::yieldCount();
        if (now == m_seen)
            return false;
        m_seen = now;
        return true;
    }

private:
    quint64 m_seen = yielding::yieldCount();
};

// The progress window's caption, kept as its parts and made into text only
// when the window is about to show it: one record's write takes a few
// microseconds, and most captions would never be seen.
class Caption {
public:
    void retrieving(int record, int total)
    {
        m_kind = Retrieving;
        m_a = record;
        m_b = total;
    }
    void importing(const QString &title, int read)
    {
        m_kind = Importing;
        m_title = title;
        m_a = read;
    }
    void show()
    {
        if (m_kind == Retrieving)
            ui::service().progressSetCaption(QStringLiteral("Retrieving Item %1 of %2").arg(m_a).arg(m_b));
        else if (m_kind == Importing)
            ui::service().progressSetCaption(
                QStringLiteral("Importing In Progress...\rNow importing %1 %2").arg(m_title).arg(m_a));
        m_kind = None;
    }

private:
    enum Kind { None, Retrieving, Importing } m_kind = None;
    QString m_title;
    int m_a = 0, m_b = 0;
};

bool binaryFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(64 * 1024).contains('\0');
}

// A line with nothing on it, or only empty fields (",,,"), is no record:
// it would otherwise take an automatic id and make an empty one.
bool blankLine(const CSVRecordSet &rs)
{
    for (int f = 1; f <= rs.FieldCount(); ++f)
        if (!rs.FieldEmpty(f))
            return false;
    return true;
}

// A row of one field holding only byte order marks (what joined files
// leave) is as blank as an empty one: its id would be stored empty.
bool onlyMarks(const CSVRecordSet &rs)
{
    if (rs.FieldCount() != 1)
        return false;
    const CSVFieldPtr f = rs.IdxField(1);
    return f && f->StringValue().startsWith(QChar(0xFEFF)) && bulk::storedId(f->StringValue()).isEmpty();
}

class Importer {
public:
    Importer(const savekinds::Kind &k, const ImportRun &run, CSVRecordSet &rs) : m_k(k), m_run(run), m_rs(rs)
    {
        // The column map is read once for the run, not for every record.
        for (int r = 0; r < run.fieldNumbers.size(); ++r)
            m_fieldNo << mapNumber(run.fieldNumbers, r);
        for (int r = 0; r < run.fileColumns.size(); ++r)
            m_fileCol << mapNumber(run.fileColumns, r);
        const QString idColumn = run.fileColumns.value(0).trimmed();
        m_automaticIds = idColumn.isEmpty() || idColumn == QLatin1String("B");
        m_idColumnText = idColumn;
        for (int n = 0; n <= 36; ++n)
            m_columnName << k.column(n);
    }

    // Looking ids up online: each lookup writes its own item (and cover)
    // as it is answered, so no handle is held and no transaction wraps it.
    bool lookingUp() const { return m_run.lookup && m_k.number == 0; }
    // The service gave no reply: the rows after it would fare the same.
    bool offline() const { return m_offline; }

    void open()
    {
        if (lookingUp())
            return;
        // Why the open failed (a file another program holds, a server out
        // of reach) is said in the import's one message, not in a box before it.
        QString why;
        {
            du::OpenFailuresKept kept;
            m_db = du::dbopen(m_k.base());
            why = kept.text();
        }
        if (!m_db)
            throw Stop{why.isEmpty() ? QStringLiteral("The %1 database could not be opened.").arg(QLatin1String(m_k.noun))
                                     : why};
        // The own server answers each statement on its own: no transaction.
        if (m_db->serverType() != 3 && !m_db->BeginTransaction())
            throw Stop{failureOf(*m_db, m_k.base()), m_db->HeldRows()};
        // A local file is taken for writing before the run reads anything
        // of it: SQLite answers a transaction that has read a file and goes
        // on to write it busy at once, without waiting for another
        // program's hold, and an import pushed while another station stored
        // an edit was refused as if it had waited. Taken first, the write
        // waits out a hold of a moment as every other store on the file
        // does. A delete that matches nothing takes the file's write lock
        // without touching a row.
        if (m_db->serverType() == 0 &&
            !m_db->SQLExecute(QStringLiteral("DELETE FROM %1 WHERE 1 = 0").arg(m_k.tableName())))
            throw Stop{failureOf(*m_db, m_k.base()), m_db->HeldRows()};
        m_upsert = idIsKey();
    }

    // Walks the records; false when the user cancelled.
    ImportResult walk()
    {
        ImportResult result;
        stampNow();
        const QString title = m_k.number == 0 ? init::data1title : m_k.number == 1 ? init::data2title : init::data3title;
        const int total = m_rs.RecordCount();
        if (!m_rs.atEOF() && m_run.skipFirstLine) {
            refuseOpenQuote();
            m_rs.MoveNext();
        }
        int interval = 0;
        bool first = true;
        Caption caption;
        while (!m_rs.atEOF()) {
            refuseUnread();
            if (m_rs.Overlong()) {
                m_record = m_rs.RecordIndex + 1;
                throw Stop{stopAt(QStringLiteral("it is longer than 1 MB, more than any record can hold."))};
            }
            refuseOpenQuote();
            if (!blankLine(m_rs) && !onlyMarks(m_rs)) {
                ++result.read;
                m_record = m_rs.RecordIndex + 1;
                if (m_k.number == 0)
                    caption.retrieving(m_record, total);
                if (record())
                    m_written = ++result.written;
                ++interval;
            }
            // The progress window's Cancel, pressed while a lookup waited
            // (a service that never answers, with no time-out): the items
            // answered before it stay.
            if (lookingUp() && ui::service().progressCancelled()) {
                result.cancelled = true;
                break;
            }
            if (m_offline)
                break;
            // The keys at the first record and at each of the window's turns.
            const bool turn = m_turns.take();
            if (turn)
                stampNow();
            if ((first || turn) && controlHeld()) {
                caption.show();
                result.cancelled = true;
                break;
            }
            first = false;
            m_rs.MoveNext();
            if (interval >= 50 || m_rs.atEOF()) {
                interval = 0;
                caption.importing(title, result.read);
            }
            // Shown at the next turn.
            if (turn)
                caption.show();
        }
        // A file that could not be read to its end ends as if at its last
        // record: the records after the failure would be missing from an
        // import that says it finished.
        if (!result.cancelled && !m_offline)
            refuseUnread();
        caption.show();
        return result;
    }

    du::DbHandle db() const { return m_db; }
    // Records written so far (kept on the own server when the run stops).
    int written() const { return m_written; }
    // Records passed over for an empty id cell, and the id column's text.
    int withoutId() const { return m_withoutId; }
    // The date cells left out as no date, each with its record's id.
    const QStringList &unreadDates() const { return m_unreadDates; }
    const QString &idColumn() const { return m_idColumnText; }
    bool numbered() const { return m_numbered; }

private:
    QString stopAt(const QString &why) const { return QStringLiteral("Line %1 of the file: %2").arg(m_record).arg(why); }

    void refuseUnread()
    {
        if (m_rs.ReadFailure().isEmpty())
            return;
        m_record = m_rs.RecordIndex + 1;
        throw Stop{stopAt(QStringLiteral("the file could not be read from there on (%1).").arg(m_rs.ReadFailure()))};
    }

    // A value in quotes that is not closed where it ends runs on up to the
    // next quote of the file: read on, it would take the records after it
    // into itself, and they would be lost without a word.
    void refuseOpenQuote()
    {
        if (!m_rs.OpenQuote())
            return;
        m_record = m_rs.RecordIndex + 1;
        throw Stop{stopAt(QStringLiteral("a value in quotes is not closed where it ends (a quote inside a "
                                         "value in quotes is written twice: \"\")."))};
    }

    void exec(const QString &sql, const QVariantList &values)
    {
        // Inside the run's transaction the statement is kept prepared for
        // the next record, and the window's turn comes with the run's own
        // yield; the own server answers each statement by itself.
        bool ok = false;
        if (m_db->inTransaction()) {
            ok = m_db->SQLExecuteKept(sql, values);
            if (!ok && m_db->HeldRows())
                throw Stop{m_db->ErrorMessage(), true};
            if (!ok)
                refused();
        } else {
            // The database's own error text is shown by datasqlexecute.
            ok = du::datasqlexecute(m_db, sql, values);
        }
        if (!ok)
            throw Stop{stopAt(QStringLiteral("the database refused the record."))};
    }

    // The database refused a record because a row holds its id: MariaDB's
    // (and MySQL's) duplicate entry, SQL Server's primary-key and
    // unique-index codes, SQLite's constraint codes.
    bool idTaken() const
    {
        switch (m_db->ErrorCode()) {
        case 1062:
        case 2627:
        case 2601:
        case 19:
        case 1555:
        case 2067:
            return true;
        default:
            return false;
        }
    }

    // A new record's row; false, nothing said, when the database refused it
    // because a row under its id was stored after the look-up found none
    // (another station importing or adding the same id at the same time).
    // Inside the run's transaction only the refused statement is undone.
    bool insertRow(const QString &sql, const QVariantList &values)
    {
        if (!m_db->inTransaction()) {
            exec(sql, values);
            return true;
        }
        if (m_db->SQLExecuteKept(sql, values))
            return true;
        if (idTaken())
            return false;
        if (m_db->HeldRows())
            throw Stop{m_db->ErrorMessage(), true};
        refused();
    }

    // The database's refusal of a record in the run's transaction, said
    // once with the line it stopped at: a box of its own before the stop's
    // gave the user two for the one failure (a full disk, a read-only
    // folder).
    [[noreturn]] void refused() const
    {
        // A damaged or failing file is no fault of the record in hand.
        if (const QString file = fileFailure(*m_db, m_k.base()); !file.isEmpty())
            throw Stop{file};
        const QString why = m_db->ErrorMessage().trimmed();
        throw Stop{stopAt(why.isEmpty() ? QStringLiteral("the database refused the record.")
                                        : QStringLiteral("the database refused the record. ") + why)};
    }

    // A statement of the run failed on what the database holds rather than
    // on the record: rows another station held, the file itself, or else
    // the database's refusal after what the run could not do.
    [[noreturn]] void failed(const QString &what) const
    {
        if (m_db->HeldRows())
            throw Stop{m_db->ErrorMessage(), true};
        if (const QString file = fileFailure(*m_db, m_k.base()); !file.isEmpty())
            throw Stop{file};
        throw Stop{stopAt(what + QLatin1Char(' ') + m_db->ErrorMessage().trimmed())};
    }

    QString automaticId()
    {
        m_numbered = true;
        const QString counter = QLatin1String(m_k.counter);
        // An automatic id is a new record's. One a record already has (an
        // id the file gave an earlier row, or one stored before) is passed
        // over: taken, this row would be written over that record.
        QString taken;
        for (int tries = 0; tries < kAutomaticIdTries; ++tries) {
            // On a local file the numbering lives in the run's own file,
            // which the run holds for writing: a file that fails its
            // statements is said once, for the run, below, not in SQLite's
            // words by each of them. (On a server the numbering row another
            // station holds a moment is passed over, as at the desk.)
            const bool ownFile = m_db && m_db->serverType() == 0;
            QString id;
            {
                std::optional<du::Quiet> quiet;
                if (ownFile) {
                    quiet.emplace();
                    m_db->clearError();
                }
                id = getserialnumber(counter, m_db);
                serialinc(counter, m_db);
            }
            if (ownFile && m_db->Error())
                failed(QStringLiteral("no automatic id could be given."));
            if (id.isEmpty() || id == taken)
                break;
            if (!m_db || !exists(id))
                return id;
            taken = id;
        }
        throw Stop{stopAt(QStringLiteral("no automatic id could be given."))};
    }

    // The record's id; empty when it has none and is not written.
    QString recordId()
    {
        const QString id = fileId();
        // That row holds the kind's numbering, not a record.
        if (id == savekinds::numberingRowId())
            throw Stop{stopAt(QStringLiteral("the id \"%1\" is kept for the numbering.").arg(id))};
        return id;
    }

    QString fileId()
    {
        if (m_automaticIds)
            return automaticId();
        const int column = m_fileCol.value(0);
        const CSVFieldPtr f = m_rs.IdxField(column);
        if (!f)
            throw Stop{stopAt(QStringLiteral("it has no column %1 for the id.").arg(m_idColumnText))};
        // The id as it will be stored: a leading byte order mark is no text.
        const QString text = bulk::storedId(f->StringValue());
        // A blank id is not padded: as zeros every blank id would be one
        // record, each row overwriting the one before.
        // The digits are padded, not the blanks a spreadsheet or a report
        // set around them (" 42" would become "000 42", an id no item has).
        // An id longer than the width loses only leading zeros down to it
        // ("000123" to four digits is "0123"), never a character that tells
        // it from another: cut to its last ones, "10001" and "20001" would
        // both be "0001", each row written over the one before.
        if (m_run.padding > 0 && !text.trimmed().isEmpty()) {
            QString digits = text.trimmed();
            qsizetype zeros = 0;
            while (digits.size() - zeros > m_run.padding && digits.at(zeros) == QLatin1Char('0'))
                ++zeros;
            digits.remove(0, zeros);
            return digits.size() >= m_run.padding ? digits : padrunningnumber(digits, m_run.padding);
        }
        // Items only: a blank first column gets an automatic id.
        if (m_k.number == 0 && column == 1 && text.trimmed().isEmpty())
            return automaticId();
        return text;
    }

    // A local file whose id column is its key (as every table this
    // program makes): a record is written by one statement that inserts a
    // new id and updates a known one, instead of a look-up and a write.
    bool idIsKey()
    {
        if (m_db->serverType() != 0)
            return false;
        du::RecordSetPtr rs = m_db->SQLSelect(
            QStringLiteral("SELECT count(*) FROM pragma_index_list(?) AS l WHERE l.\"unique\" AND "
                           "(SELECT count(*) FROM pragma_index_info(l.name)) = 1 AND "
                           "(SELECT name FROM pragma_index_info(l.name)) = ? COLLATE NOCASE"),
            {m_k.tableName(), m_k.idColumn()});
        const bool key = rs && !rs->atEOF() && rs->IdxField(1)->IntegerValue() > 0;
        if (rs)
            rs->Close();
        else
            m_db->clearError();
        return key;
    }

    bool exists(const QString &id)
    {
        // The id is the table's key: an indexed look-up, its statement kept
        // prepared for the next record.
        du::RecordSetPtr rs =
            m_db->SQLSelectKept(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(m_k.idColumn(), m_k.tableName()), {id});
        // A look-up that failed says nothing of the id: taken for a new
        // one, the record was written as a second row or into the failure.
        if (!rs)
            failed(QStringLiteral("the database could not look the id up."));
        const bool found = !rs->atEOF();
        rs->Close();
        return found;
    }

    // One SET item: field n of the kind gets the value in its stored form.
    void set(int field, const QString &value, bool asStored = false)
    {
        m_fields.push_back(static_cast<char>(field));
        m_values << du::textvalue(asStored ? value : storedform(value));
    }

    bool mapped(int field) const { return m_fields.find(static_cast<char>(field)) != std::string::npos; }

    // What a new item row gets beside the file's fields, as an item made
    // on the page gets it: the status "NEW", the last-update stamp and the
    // creation stamp, and empty notes; a field the file maps keeps the
    // file's value. Which fields these are depends only on the mapped ones,
    // so a kept statement text fits every record with the same fields.
    // Worked out again only when a record maps other fields than the one
    // before (a file's records nearly always map the same ones).
    const std::vector<int> &newRowDefaults()
    {
        if (m_defaultsMade && m_defaultsFor == m_fields)
            return m_defaults;
        m_defaults.clear();
        if (m_k.number == 0)
            for (const int f : {7, 13, 14, 28, 36})
                if (!mapped(f))
                    m_defaults.push_back(f);
        m_defaultsFor = m_fields;
        m_defaultsMade = true;
        return m_defaults;
    }

    // The value a new row's field f of newRowDefaults gets.
    QString defaultValue(int f) const
    {
        switch (f) {
        case 7:
            return QStringLiteral("NEW");
        case 13:
            return m_stampDate;
        case 14:
            return m_stampTime;
        case 28:
            return m_stampBoth;
        default:
            return QString();
        }
    }

    // The statement text for this record's fields, made once for each set
    // of fields the file's records have (records short of some columns
    // leave those fields out). kind: 'i' insert, 'u' update, 'a' either.
    const QString &statement(char kind)
    {
        // Most records take the text the one before took.
        if (m_lastStatement && m_lastKind == kind && m_lastFields == m_fields)
            return *m_lastStatement;
        std::string key = m_fields;
        key.push_back(kind);
        auto it = m_statements.find(key);
        if (it == m_statements.end())
            it = m_statements.emplace(std::move(key), statementText(kind)).first;
        m_lastStatement = &it->second;
        m_lastKind = kind;
        m_lastFields = m_fields;
        return it->second;
    }

    QString statementText(char kind)
    {
        QStringList columns;
        for (const char f : m_fields)
            columns << m_columnName.at(f);
        QString sql;
        if (kind == 'u') {
            QStringList sets;
            for (const QString &c : std::as_const(columns))
                sets << c + QStringLiteral(" = ?");
            sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                      .arg(m_k.tableName(), sets.join(QStringLiteral(", ")), m_k.idColumn());
        } else {
            QStringList inserted = columns;
            for (const int d : newRowDefaults())
                inserted << m_columnName.at(d);
            inserted.prepend(m_k.idColumn());
            // Numbered places (SQLite's) where the update part names them again.
            QStringList places;
            for (int i = 1; i <= inserted.size(); ++i)
                places << (kind == 'a' ? QLatin1Char('?') + QString::number(i) : QStringLiteral("?"));
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(m_k.tableName(), inserted.join(QStringLiteral(", ")), places.join(QStringLiteral(", ")));
            if (kind == 'a') {
                // A known id takes the mapped fields as an update would:
                // a field named twice gets its last value.
                QStringList sets;
                for (int i = 0; i < columns.size(); ++i)
                    if (columns.lastIndexOf(columns.at(i)) == i)
                        sets << columns.at(i) + QStringLiteral(" = ?") + QString::number(i + 2);
                sql += QStringLiteral(" ON CONFLICT(%1) DO ").arg(m_k.idColumn());
                sql += sets.isEmpty() ? QStringLiteral("NOTHING") : QStringLiteral("UPDATE SET ") + sets.join(QStringLiteral(", "));
            }
        }
        return sql;
    }

    // The file column facing map row r, when it holds a value for this record.
    bool column(int row, int maxColumn, int &column)
    {
        column = m_fileCol.value(row);
        return column >= 1 && column <= maxColumn && column <= m_rs.FieldCount();
    }

    void itemFields()
    {
        const int rows = m_run.fieldNumbers.size();
        for (int r = 1; r < rows; ++r) {
            // The booking rows carry numbers of their own (40 to 43), the
            // columns they fill less 31 and Loaned To's 12.
            int field = m_fieldNo.value(r);
            const bool booking = field >= 40 && field <= 43;
            if (booking)
                field = field == 43 ? 12 : field - 31;
            int col = 0;
            if (!column(r, INT_MAX, col) || field < 1 || field >= 37)
                continue;
            QString value = cellValue(m_rs, col);
            // A date the program cannot read is left out, and said at the
            // end, rather than stored as a date that is none.
            if ((field == 34 || (booking && (field == 9 || field == 10))) &&
                unreadabledate(value, m_run.swapDates)) {
                m_unreadDates << QStringLiteral("\"%1\" (%2)").arg(value.trimmed(), m_values.value(0).toString());
                continue;
            }
            if (r <= 10 && m_run.reverseField > 0 && field == m_run.reverseField)
                value = reversename(value);
            // The purchase date is read as the due dates are: a count of
            // seconds or a date written out, its day and month swapped
            // when that was asked for.
            if (!booking && field == 34)
                value = importdate(value, m_run.swapDates);
            if (booking) {
                if (field == 12) {
                    // Who holds it decides its status; the change is stamped
                    // with the run's moment, as a new row is (stampNow).
                    set(7, value.isEmpty() ? QStringLiteral("NEW") : QStringLiteral("OUT"), true);
                    set(13, m_stampDate, true);
                    set(14, m_stampTime, true);
                } else if (field == 9 || field == 10) {
                    const QString seconds = value;
                    value = importdate(value, m_run.swapDates);
                    // The due date is stored in the system's short form,
                    // which the overdue checks cannot compare as text: the
                    // due moment goes beside it as its seconds count, as a
                    // booking stores it, so an imported loan that is past
                    // its date is listed as overdue.
                    // A date written out is read as the program reads a
                    // typed date, after its day and month were swapped
                    // when that was asked for.
                    std::optional<QDateTime> due = importmoment(seconds);
                    if (!due && !value.isEmpty())
                        due = bookingforms::parsedate(swapped(seconds, m_run.swapDates));
                    if (field == 9 && !mapped(17) && due)
                        set(17, QString::number(databaseutils::totalseconds(due->date(), due->time().hour(),
                                                                           due->time().minute(),
                                                                           due->time().second())),
                            true);
                }
            }
            set(field, value);
        }
    }

    void personFields()
    {
        // Users: the field each row of the wizard's field list is captioned
        // for, in the list's order (the caption of userfield15 comes last
        // there), so that the column matched to "Email" lands in the
        // address the user page shows and the reminders mail, and the one
        // matched to "Notes" in the notes; locations: locfield1 to 17.
        static const int userFields[] = {1, 2, 3, 4, 5, 8, 9, 11, 12, 13, 14, 16, 17, 18, 19, 20, 15};
        const int rows = m_k.number == 1 ? int(std::size(userFields)) : 17;
        for (int r = 1; r < m_run.fieldNumbers.size() && r <= rows; ++r) {
            const int field = m_k.number == 1 ? userFields[r - 1] : r;
            int col = 0;
            if (column(r, 36, col))
                set(field, cellValue(m_rs, col));
        }
    }

    // One record: made when its id is new, then its mapped fields written.
    bool record()
    {
        const QString id = recordId();
        if (id.isEmpty()) {
            ++m_withoutId;
            return false;
        }
        if (lookingUp())
            return lookup(id);
        m_fields.clear();
        m_values.clear();
        // The id comes first in an insert's values: its place is taken now
        // rather than the fields' values moved along for it afterwards.
        m_values << id;
        if (m_k.number == 0)
            itemFields();
        else
            personFields();
        if (m_upsert || !exists(id)) {
            // A new id: one row with its values.
            const QVariantList fieldValues = m_values.mid(1, qsizetype(m_fields.size()));
            for (const int d : newRowDefaults())
                m_values << du::textvalue(defaultValue(d));
            if (insertRow(statement(m_upsert ? 'a' : 'i'), m_values))
                return true;
            // Stored meanwhile by another station: the file's fields go to
            // that record, as to an id that was on file before the run.
            if (!m_fields.empty())
                exec(statement('u'), fieldValues + QVariantList{id});
        } else if (!m_fields.empty()) {
            // An update names the id last.
            m_values.removeFirst();
            m_values << id;
            exec(statement('u'), m_values);
        }
        return true;
    }

    // The id goes to the online lookup, which makes the item when it is
    // missing, fills it from the reply and stores the cover under the id;
    // the file's other columns are not read.
    bool lookup(const QString &id)
    {
        onscreen = 0;
        ifield = id;
        const bool answered = ilookup(id, 0);
        onscreen = 1;
        yielding::yield();
        m_offline = !answered;
        return answered;
    }

    const savekinds::Kind &m_k;
    const ImportRun &m_run;
    CSVRecordSet &m_rs;
    du::DbHandle m_db;
    bool m_offline = false;
    int m_record = 0;
    bool m_numbered = false;
    int m_written = 0;
    int m_withoutId = 0;
    QStringList m_unreadDates;
    QList<int> m_fieldNo, m_fileCol;
    bool m_automaticIds = false;
    QString m_idColumnText;
    QStringList m_columnName;  // the kind's column of field n
    bool m_upsert = false;
    // This record's fields (their numbers, one byte each) and values.
    std::string m_fields;
    QVariantList m_values;
    std::unordered_map<std::string, QString> m_statements;
    // newRowDefaults' fields, and the mapped fields they were made for.
    std::vector<int> m_defaults;
    std::string m_defaultsFor;
    bool m_defaultsMade = false;
    // The statement text the last record took (the map's entries stay
    // where they are), its kind and its fields.
    const QString *m_lastStatement = nullptr;
    char m_lastKind = 0;
    std::string m_lastFields;
    Turns m_turns;
    // The moment new rows are stamped with: read when the run starts and
    // again at each of the window's turns, not once a record (reading the
    // local time and writing it out cost more than a record's write).
    void stampNow()
    {
        const QDateTime now = QDateTime::currentDateTime();
        m_stampDate = stampdate(now);
        m_stampTime = stamptime(now);
        m_stampBoth = m_stampDate + QLatin1Char('|') + m_stampTime;
    }
    QString m_stampDate, m_stampTime, m_stampBoth;
};

// The file checks before anything is opened; false after a message.
bool readable(const ImportRun &run)
{
    const QFileInfo chosen(run.chosenFile);
    if (run.chosenFile.trimmed().isEmpty() || !chosen.isFile() || !QFileInfo(run.readFile).isFile()) {
        ui::msgbox(QStringLiteral("Import cancelled no file chosen"));
        return false;
    }
    if (!chosen.isReadable() || !QFileInfo(run.readFile).isReadable()) {
        ui::msgbox(QStringLiteral("The file \"%1\" could not be read. %2").arg(chosen.fileName(), kNothing));
        return false;
    }
    // A file in UTF-16 (tab separated, or comma separated as an office
    // program saves it in "Unicode") is read as UTF-8: its zero bytes are
    // its text's.
    const auto binary = [](const QString &path) { return !importstuff::utf16Text(path) && binaryFile(path); };
    if (binary(run.chosenFile) || binary(run.readFile)) {
        ui::msgbox(QStringLiteral("\"%1\" is not a text file. %2").arg(chosen.fileName(), kNothing));
        return false;
    }
    if (QFileInfo(run.readFile).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) != 0) {
        ui::msgbox(QStringLiteral("Only files ending in \".csv\" are read as comma separated, and \"%1\" does not "
                                  "(choose \"Tab Seperated\" for a tab separated file). %2")
                       .arg(chosen.fileName(), kNothing));
        return false;
    }
    return true;
}

} // namespace

QString reversename(const QString &name)
{
    const QStringList words = name.split(QLatin1Char(' '));
    const int n = words.size();
    const QString last = words.last();
    const QString second = n >= 2 ? words.at(n - 2) : QString();
    const QString third = n >= 3 ? words.at(n - 3) : QString();
    const auto particle = [](const QString &w) {
        for (const char *p : {"Du", "Von", "Da", "Le", "La", "De", "Van"})
            if (w.compare(QLatin1String(p), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    QStringList surname;
    if (!second.isEmpty() && second.at(0).unicode() >= 'a' && second.at(0).unicode() <= 'z')
        surname = {second, last};
    else if (n >= 3 && particle(third))
        surname = {third, second, last};
    else if (particle(second))
        surname = {second, last};
    else
        surname = {last};
    const QString family = surname.join(QLatin1Char(' '));
    const int given = qMax(0, static_cast<int>(name.size() - family.size()));
    return family + QStringLiteral(", ") + name.left(given);
}

QString importdate(const QString &seconds, bool swap)
{
    // An empty cell is no date (not the scale's first day, 1 January 1904).
    if (seconds == QLatin1String("0") || seconds.trimmed().isEmpty())
        return {};
    bool isNumber = false;
    seconds.trimmed().toDouble(&isNumber);
    if (const std::optional<QDate> day = digitsdate(seconds))
        return stampdate(QDateTime(*day, QTime(0, 0)));
    if (!isNumber) {
        // A date already written out ("25/12/2026", as the item list's
        // export writes it) is no count of seconds: read as one it would
        // be 0, and every such date 1 January 1904. It is stored as it
        // stands, its day and month swapped when that was asked for.
        const QString text = swapped(seconds, swap);
        // A due date with a "-" is compared as the tables' day form
        // (yyyy-MM-dd) by the overdue rules: one written otherwise
        // ("9-Mar-2026", "2026-3-9", a time after the day, which the
        // rules would not take as today) would sort as another day, so it
        // is stored in that form; its time goes into the due moment.
        static const QRegularExpression dayForm(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        if (text.contains(QLatin1Char('-')) && !dayForm.match(text.trimmed()).hasMatch())
            if (const std::optional<QDateTime> d = bookingforms::parsedate(text))
                return bookingforms::sqldate(d->date());
        return text;
    }
    // A count no calendar reaches ("1e30", "inf", "nan") is no date either.
    const std::optional<QDateTime> moment = importmoment(seconds);
    if (!moment)
        return {};
    QString text = stampdate(*moment);
    // Only a date of three "/" parts has a day and month to swap: one the
    // system writes otherwise ("24.12.26", "24 Dec 2026") stays whole
    // rather than become "/24.12.26/".
    const QStringList parts = text.split(QLatin1Char('/'));
    if (swap && parts.size() == 3)
        text = parts.at(1) + QLatin1Char('/') + parts.at(0) + QLatin1Char('/') + parts.at(2);
    return text;
}

ImportResult dbimport2(const QString &kind, const ImportRun &run)
{
    ImportResult result;
    // The run lets the window redraw while it works: an Import pressed
    // meanwhile returns at once.
    static bool running = false;
    if (running)
        return result;
    const savekinds::Kind *k = savekinds::bytable(kind);
    if (!k || !readable(run))
        return result;
    const bulk::Running done(running);
    CSVRecordSet rs(run.readFile, CSVRecordSet::Counting::All, kRecordLimit, CSVRecordSet::Mark::Dropped);
    datastore::import = 1;
    // An import that looks its ids up online waits on the service for each:
    // its window has a Cancel, the way out of a wait that has no time-out.
    if (run.lookup && k->number == 0)
        ui::service().progressShowCancellable(QStringLiteral("Importing In Progress..."));
    else
        ui::service().progressShow(QStringLiteral("Importing In Progress..."));
    Importer importer(*k, run, rs);
    QString failure;
    bool held = false;
    try {
        importer.open();
        result = importer.walk();
        if (importer.db() && importer.db()->inTransaction() && !du::endtransaction(importer.db(), true))
            throw Stop{failureOf(*importer.db(), k->base()), importer.db()->HeldRows()};
        result.committed = true;
    } catch (const Stop &stop) {
        failure = stop.why;
        held = stop.held;
    } catch (...) {
        failure = QStringLiteral("an unexpected error stopped it.");
    }
    // The own server has kept each record as it went, and so has each
    // online lookup, which writes its item as it is answered.
    const bool kept = (importer.lookingUp() || (importer.db() && !importer.db()->inTransaction())) &&
                      importer.written() > 0;
    if (!result.committed) {
        if (importer.db())
            du::endtransaction(importer.db(), false);
        result = ImportResult{};
    }
    du::dbclose(importer.db());
    rs.Close();
    ui::service().progressClose();

    if (!result.committed) {
        if (held && !kept)
            ui::msgbox(failure);
        else if (kept)
            ui::msgbox(QStringLiteral("The import stopped. %1 The %2 records before it were kept.")
                           .arg(failure)
                           .arg(importer.written()));
        else
            ui::msgbox(QStringLiteral("The import stopped. %1 %2").arg(failure, kNothing));
        // The counter in the database went back with the records: read it
        // again so the next automatic id is not one past a number never used.
        if (importer.numbered()) {
            // Read again on a file that has just failed the run, it would
            // only say the same again in SQLite's words.
            const du::Quiet quiet;
            getserialnumber(QLatin1String(k->counter));
        }
    } else if (result.cancelled) {
        // The records imported before the cancel are kept: said with their
        // count once they are stored, so that a run stopped half-way is not
        // taken for one that imported nothing.
        if (result.written == 0)
            ui::msgbox(QStringLiteral("Import cancelled"));
        else
            ui::msgbox(result.written == 1
                           ? QStringLiteral("Import cancelled: 1 record was imported and kept.")
                           : QStringLiteral("Import cancelled: %1 records were imported and kept.")
                                 .arg(QLocale().toString(result.written)));
    } else if (importer.offline()) {
        // The lookup has said why; the items answered before it stay.
    } else if (result.read == 0) {
        ui::msgbox(QStringLiteral("No records could be read from \"%1\". %2")
                       .arg(QFileInfo(run.chosenFile).fileName(), kNothing));
    } else if (datastore::import == 2) {
        ui::msgbox(QStringLiteral("Duplicated id numbers were found. Could not update some records."));
    }
    // A record whose id cell is empty is not imported: said, so that a run
    // that left records out does not end as if it had taken them all.
    if (result.committed && importer.withoutId() > 0)
        ui::msgbox(QStringLiteral("%1 of the %2 records read had nothing in column %3, the id column, and were "
                                  "not imported.")
                       .arg(importer.withoutId())
                       .arg(result.read)
                       .arg(importer.idColumn()));
    if (result.committed && !importer.unreadDates().isEmpty()) {
        const QStringList &dates = importer.unreadDates();
        constexpr int kNamed = 5;
        QString named = dates.mid(0, kNamed).join(QStringLiteral(", "));
        if (dates.size() > kNamed)
            named += QStringLiteral(" and %1 more").arg(dates.size() - kNamed);
        ui::msgbox((dates.size() == 1 ? QStringLiteral("1 date in the file could not be read and was left out: %1.")
                                            .arg(named)
                                      : QStringLiteral("%1 dates in the file could not be read and were left out: %2.")
                                            .arg(dates.size())
                                            .arg(named)) +
                   QStringLiteral(" Dates are read in the order of your regional settings; \"Convert Imported "
                                  "Dates\" swaps the day and month of dates written the other way round."));
    }
    datastore::import = 0;
    // The count as the record list's filter flag on the editor's layout
    // says (an import runs from a menu or a window, never inside a listing
    // or a print, so that is the layout the engine works on meanwhile).
    k->count() = dbcount(kind);
    return result;
}

} // namespace datastore
