// The reader of the interchange file.
#include "db/interchange.h"

#include "state/runstate.h"
#include "db/backup.h"
#include "db/csvrecordset.h"
#include "db/databaseutils.h"
#include "db/layoutquery.h"
#include "db/interchange_p.h"
#include "db/schema.h"
#include "prefs/prefslinks.h"
#include "ui/uiservice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <exception>
#include <functional>
#include <optional>

namespace databaseutils {

namespace {

using namespace interchange;

// A line's text. The writer gives UTF-8; a file opened and saved again in an
// editor that keeps the Windows code page holds accents as single bytes,
// which read as UTF-8 would each become a replacement character and be
// stored so. A line that is not valid UTF-8 is read as Windows-1252.
QString lineText(const QByteArray &raw)
{
    if (QUtf8StringView(raw).isValidUtf8())
        return QString::fromUtf8(raw);
    QString text(raw.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < raw.size(); ++i)
        text[i] = windows1252(static_cast<unsigned char>(raw.at(i)));
    return text;
}

// Splits the file into lines without holding it whole. Lines end at CR (the
// form the writer uses), at LF, or at the pair CR LF. The first line end met
// decides which: in a CR file a lone LF is part of a value (files of earlier
// versions hold such values), in an LF file a CR before the LF is dropped.
class LineReader {
public:
    explicit LineReader(QFileDevice &dev) : m_dev(dev) {}

    bool next(QString &line)
    {
        if (m_pushedBack) {
            line = *m_pushedBack;
            m_pushedBack.reset();
            ++m_line;
            return true;
        }
        for (;;) {
            const qsizetype end = findEnd();
            if (end >= 0) {
                // A CR at the very end of the buffer may be the first half of CR LF.
                if (m_mode == '\r' && end + 1 == m_buf.size() && !m_eof) {
                    fill();
                    continue;
                }
                QByteArray raw = m_buf.mid(m_pos, end - m_pos);
                m_pos = end + 1;
                if (m_mode == '\r' && m_pos < m_buf.size() && m_buf.at(m_pos) == '\n')
                    ++m_pos;
                if (m_mode == '\n' && raw.endsWith('\r'))
                    raw.chop(1);
                line = lineText(raw);
                ++m_line;
                return true;
            }
            if (!m_eof) {
                fill();
                continue;
            }
            if (m_pos < m_buf.size()) {
                // The last line has no line end.
                m_unterminated = true;
                line = lineText(m_buf.mid(m_pos));
                m_pos = m_buf.size();
                ++m_line;
                return true;
            }
            return false;
        }
    }

    // Hands a line back to be read again by the next call.
    void pushBack(const QString &line)
    {
        m_pushedBack = line;
        --m_line;
    }

    qint64 lineNumber() const { return m_line; }
    // True once the last line has been read and it had no line end.
    bool cutShort() const { return m_unterminated && !m_pushedBack; }
    bool readError() const { return m_readError; }

private:
    qsizetype findEnd()
    {
        if (m_mode == 0) {
            for (qsizetype i = m_pos; i < m_buf.size(); ++i) {
                const char c = m_buf.at(i);
                if (c == '\r' || c == '\n') {
                    m_mode = c;
                    return i;
                }
            }
            return -1;
        }
        return m_buf.indexOf(m_mode, m_pos);
    }

    void fill()
    {
        m_buf.remove(0, m_pos);
        m_pos = 0;
        const QByteArray more = m_dev.read(1 << 16);
        if (more.isEmpty()) {
            m_eof = true;
            if (m_dev.error() != QFileDevice::NoError)
                m_readError = true;
            return;
        }
        m_buf += more;
    }

    QFileDevice &m_dev;
    QByteArray m_buf;
    qsizetype m_pos = 0;
    bool m_eof = false;
    bool m_readError = false;
    bool m_unterminated = false;
    char m_mode = 0;
    qint64 m_line = 0;
    std::optional<QString> m_pushedBack;
};

// The values of a plain row: each between single quotes, two quotes in a
// row standing for one, each followed by a comma. False when the line is
// not of that form.
bool parsePlainRow(const QString &line, QStringList &values)
{
    values.clear();
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        if (line.at(i) != QLatin1Char('\''))
            return false;
        ++i;
        QString value = QStringLiteral("");
        bool closed = false;
        while (i < n) {
            const QChar c = line.at(i);
            if (c == QLatin1Char('\'')) {
                if (i + 1 < n && line.at(i + 1) == QLatin1Char('\'')) {
                    value += c;
                    i += 2;
                    continue;
                }
                closed = true;
                ++i;
                break;
            }
            value += c;
            ++i;
        }
        if (!closed || i >= n || line.at(i) != QLatin1Char(','))
            return false;
        ++i;
        values << unescape(value);
    }
    return true;
}

// One value of a picture row for each field; the picture as base64 text.
// Empty `error` when the line has that form.
QStringList parsePictureRow(const QString &line, const QStringList &fields, QString &error)
{
    QStringList values;
    qsizetype i = 0;
    const qsizetype n = line.size();
    for (const QString &field : fields) {
        if (isPictureColumn(field)) {
            static const QString open = QStringLiteral("Image:");
            static const QString close = QStringLiteral(":EndImage,");
            if (!line.mid(i, open.size()).startsWith(open)) {
                error = QStringLiteral("the picture does not begin with \"Image:\"");
                return {};
            }
            const qsizetype end = line.indexOf(close, i + open.size());
            if (end < 0) {
                error = QStringLiteral("the picture does not end with \":EndImage,\"");
                return {};
            }
            values << line.mid(i + open.size(), end - i - open.size());
            i = end + close.size();
            continue;
        }
        // Up to the first comma that is not escaped.
        qsizetype j = i;
        while (j < n && line.at(j) != QLatin1Char(',')) {
            if (line.at(j) == QLatin1Char('\\') && j + 1 < n) {
                const QChar next = line.at(j + 1);
                if (next == QLatin1Char('\\') || next == QLatin1Char(',') || next == QLatin1Char('r') ||
                    next == QLatin1Char('n')) {
                    j += 2;
                    continue;
                }
            }
            ++j;
        }
        if (j >= n) {
            error = QStringLiteral("the row has fewer values than the %1 fields").arg(fields.size());
            return {};
        }
        values << unescape(line.mid(i, j - i));
        i = j + 1;
    }
    if (i != n) {
        error = QStringLiteral("the row has more values than the %1 fields").arg(fields.size());
        return {};
    }
    return values;
}

// A value as it is bound: an empty value of a number column is NULL (an
// empty text is no number, and a strict server refuses it); every other value
// is text, an empty one as an empty text rather than NULL.
QVariant bindable(const QString &text, bool numeric)
{
    if (text.isEmpty())
        return numeric ? QVariant() : QVariant(QString(QLatin1String("")));
    return QVariant(text);
}

// Whether a failed insert was refused for a key (or another constraint of
// the table) rather than failing for another reason.
bool refusedByKey(const DbHandle &db)
{
    const int code = db->ErrorCode();
    switch (db->serverType()) {
    case 0:
        return (code & 0xff) == 19;  // SQLITE_CONSTRAINT and its extended codes
    case 1:
        return code == 1062 || code == 1586;  // duplicate entry
    case 5:
        return code == 2627 || code == 2601;
    default:
        // ODBC and the server pass the code of whatever stands behind them.
        return true;
    }
}

// Whether a failed statement failed because the connection to the server is
// gone (the server stopped, the link dropped, the session killed) rather
// than because the database refused the row: the MySQL client's own errors.
// Every row after it fails the same way, and the server has undone the
// table's open transaction.
bool connectionLost(const DbHandle &db)
{
    if (db->serverType() != 1)
        return false;
    const int code = db->ErrorCode();
    return code >= 2000 && code < 3000;
}

// Where the rows of a table of the file go: the logical database and its
// table; none when no database of this installation keeps such a table.
struct Route {
    QString dbname;
    QString table;
};
using Router = std::function<std::optional<Route>(const QString &table)>;

class FileImport {
public:
    // `db` is the open database `dbname`; the router may send tables to
    // other logical databases, opened when their first table comes.
    FileImport(const DbHandle &db, const QString &dbname, Router router, QSet<QString> *done)
        : m_router(std::move(router)), m_done(done)
    {
        if (db)
            m_handles.insert(dbname, db);
    }
    // The databases the file's tables were read into, the first one's
    // included, for the caller to close.
    QList<DbHandle> handles() const { return m_handles.values(); }

    void run(LineReader &reader)
    {
        QString line;
        while (reader.next(line)) {
            if (line.isEmpty())
                continue;
            const QString head = line.section(QLatin1Char(':'), 0, 0);
            if (head.compare(QLatin1String("Database"), Qt::CaseInsensitive) == 0)
                m_export = true;
            if (head.compare(QLatin1String("Table"), Qt::CaseInsensitive) == 0) {
                m_export = true;
                table(reader, line.mid(line.indexOf(QLatin1Char(':')) + 1));
            }
            // The database line and anything else outside a table is passed over.
        }
        if (reader.readError())
            m_faults << QStringLiteral("the file could not be read to its end");
    }

    QStringList faults() const { return m_faults; }
    QStringList refused() const { return m_refused; }
    // False when the file held neither a database line nor a table: not an
    // export at all (another program's file put in its place, an empty file).
    bool isExport() const { return m_export; }

private:
    struct Target {
        QString name;
        bool numeric = false;
    };

    void fault(const QString &table, qint64 line, const QString &what)
    {
        m_faults << QStringLiteral("table %1, line %2: %3").arg(table).arg(line).arg(what);
    }

    // Skips the rest of a block after a fault, up to its end line; a table
    // line met first is left for the caller.
    static void skipBlock(LineReader &reader, const QString &table)
    {
        QString line;
        while (reader.next(line)) {
            if (line.compare(QStringLiteral("EndTable:") + table, Qt::CaseInsensitive) == 0)
                return;
            if (line.startsWith(QLatin1String("Table:"), Qt::CaseInsensitive)) {
                reader.pushBack(line);
                return;
            }
        }
    }

    void table(LineReader &reader, const QString &table)
    {
        const QString endLine = QStringLiteral("EndTable:") + table;
        QString line;

        if (!reader.next(line)) {
            fault(table, reader.lineNumber(), QStringLiteral("the file ends inside the table"));
            return;
        }
        if (!line.startsWith(QLatin1String("Fields:"), Qt::CaseInsensitive) || !line.endsWith(QLatin1Char(','))) {
            fault(table, reader.lineNumber(), QStringLiteral("the list of fields is missing"));
            return skipBlock(reader, table);
        }
        QString fieldText = line.mid(7);
        fieldText.chop(1);
        const QStringList fields = fieldText.split(QLatin1Char(','));

        if (!reader.next(line)) {
            fault(table, reader.lineNumber(), QStringLiteral("the file ends inside the table"));
            return;
        }
        bool numberOk = false;
        const qint64 count = line.section(QLatin1Char(':'), 1).trimmed().toLongLong(&numberOk);
        if (!line.startsWith(QLatin1String("Record Count:"), Qt::CaseInsensitive) || !numberOk || count < 0) {
            fault(table, reader.lineNumber(), QStringLiteral("the record count is missing"));
            return skipBlock(reader, table);
        }
        if (!reader.next(line)) {
            fault(table, reader.lineNumber(), QStringLiteral("the file ends inside the table"));
            return;
        }
        if (!line.isEmpty()) {
            fault(table, reader.lineNumber(), QStringLiteral("an empty line was expected before the rows"));
            return skipBlock(reader, table);
        }

        const std::optional<Route> to = m_router(table);
        if (!to) {
            fault(table, reader.lineNumber(), QStringLiteral("no database of this installation keeps such a table"));
            return skipBlock(reader, table);
        }
        if (!m_handles.contains(to->dbname)) {
            // The open has said what it says.
            DbHandle opened = dbopen(to->dbname);
            if (!opened) {
                fault(table, reader.lineNumber(), QStringLiteral("the database %1 cannot be opened").arg(to->dbname));
                return skipBlock(reader, table);
            }
            m_handles.insert(to->dbname, opened);
        }
        m_db = m_handles.value(to->dbname);
        const QString target = to->table;
        if (m_lost.contains(m_db.get())) {
            fault(table, reader.lineNumber(), QStringLiteral("the connection to the database was lost before it"));
            return skipBlock(reader, table);
        }

        // A table goes in once per run, also when several logical names
        // reach the same database (under ODBC every name does).
        const QString key = (m_db->serverType() == 2 ? QString() : to->dbname) + QLatin1Char('\n') + target.toLower();
        if (m_done && m_done->contains(key))
            return skipBlock(reader, table);

        // The columns of the file, matched to those of the table set-up made.
        QList<Column> columns;
        QList<Target> targets;
        if (tableColumns(m_db, target, columns)) {
            if (columns.isEmpty()) {
                fault(table, reader.lineNumber(), QStringLiteral("the database has no table of that name"));
                return skipBlock(reader, table);
            }
            for (const QString &f : fields) {
                const Column *match = nullptr;
                for (const Column &c : columns) {
                    if (c.name.compare(f, Qt::CaseInsensitive) == 0 ||
                        QString(c.name).replace(QLatin1Char(' '), QLatin1Char('_')).compare(f, Qt::CaseInsensitive) == 0) {
                        match = &c;
                        break;
                    }
                }
                if (!match) {
                    fault(table, reader.lineNumber(), QStringLiteral("the table has no column %1").arg(f));
                    return skipBlock(reader, table);
                }
                targets << Target{match->name, match->numeric};
            }
        } else {
            for (const QString &f : fields)
                targets << Target{f, false};
        }

        const int type = sqlServerOf(m_db);
        const bool picture = isPictureTable(table);
        QString sql = QStringLiteral("INSERT INTO ") + quoteIdentifier(target, type) + QStringLiteral(" (");
        for (int j = 0; j < targets.size(); ++j)
            sql += (j ? QStringLiteral(", ") : QString()) + quoteIdentifier(targets[j].name, type);
        sql += QStringLiteral(") VALUES (");
        for (int j = 0; j < targets.size(); ++j)
            sql += j ? QStringLiteral(", ?") : QStringLiteral("?");
        sql += QLatin1Char(')');

        // The rows a table without a key already holds: a file read again
        // (the button pressed a second time, the offer after set-up taken
        // and the button pressed too) would otherwise add every loan,
        // reservation, deposit and history row once more. Each row of the
        // file is matched with at most one held row that is the same in
        // every column, so the file's own repeated rows still go in.
        QHash<QString, qint64> held;
        if (!picture && !isRecordTable(target)) {
            QString error;
            if (!heldRows(target, targets, held, error)) {
                fault(table, reader.lineNumber(), error);
                return skipBlock(reader, table);
            }
        }

        // The whole table is one unit: a fault anywhere in it stores none of its rows.
        if (!m_db->BeginTransaction()) {
            fault(table, reader.lineNumber(), m_db->ErrorMessage());
            return skipBlock(reader, table);
        }
        auto failTable = [&](const QString &what) {
            fault(table, reader.lineNumber(), what);
            endtransaction(m_db, false);
        };

        qint64 inserted = 0;
        qint64 row = 0;
        for (;;) {
            if (!reader.next(line) || reader.cutShort()) {
                failTable(QStringLiteral("the file ends inside the table"));
                return;
            }
            if (line.isEmpty())
                break;
            if (line.compare(endLine, Qt::CaseInsensitive) == 0) {
                reader.pushBack(line);
                break;
            }
            ++row;
            QVariantList values;
            QString error;
            QStringList texts;
            if (picture) {
                texts = parsePictureRow(line, fields, error);
                if (error.isEmpty())
                    values = pictureValues(texts, fields, targets, error);
            } else {
                if (!parsePlainRow(line, texts))
                    error = QStringLiteral("the row is not a list of quoted values");
                else if (texts.size() != targets.size())
                    error = QStringLiteral("the row has %1 values for %2 fields").arg(texts.size()).arg(targets.size());
                else
                    for (int j = 0; j < texts.size(); ++j)
                        values << bindable(texts[j], targets[j].numeric);
            }
            if (!error.isEmpty()) {
                failTable(error);
                return skipBlock(reader, table);
            }
            bool alreadyHeld = false;
            if (!held.isEmpty()) {
                const auto it = held.find(rowKey(texts));
                if (it != held.end()) {
                    alreadyHeld = true;
                    if (--*it == 0)
                        held.erase(it);
                }
            }
            if (alreadyHeld) {
                // The database holds this row already.
            } else if (m_db->SQLExecute(sql, values)) {
                ++inserted;
                if (!picture)
                    followRunningNumber(target, targets, values);
            } else if (refusedByKey(m_db)) {
                if (!picture) {
                    carryNumbering(target, targets, values);
                    followRunningNumber(target, targets, values);
                }
            } else if (connectionLost(m_db)) {
                m_lost.insert(m_db.get());
                failTable(QStringLiteral("the connection to the database was lost: ") + m_db->ErrorMessage());
                return skipBlock(reader, table);
            } else {
                // A row the database will not take (a value longer than
                // its column, say) is that row's loss alone: the rows
                // around it go in, and the row is named at the end. The
                // failed statement is undone by itself; the table's
                // transaction goes on. The record's id (its first value)
                // tells the user which record to look for; the line alone
                // means nothing without the file open.
                m_refused << QStringLiteral("table %1, line %2, record %3: %4")
                                 .arg(table)
                                 .arg(reader.lineNumber())
                                 .arg(values.isEmpty() ? QString() : values.first().toString(), m_db->ErrorMessage());
            }
            if (row % 50 == 0) {
                letEventsRun();
                ui::service().progressSetCaption(QStringLiteral("Import In Progress...\rNow Importing data in ") +
                                                 table + QStringLiteral(" %1 of %2").arg(row).arg(count));
            }
        }

        // The block must close with its end line; a file cut short lacks it.
        while (reader.next(line)) {
            if (line.isEmpty())
                continue;
            if (line.compare(endLine, Qt::CaseInsensitive) == 0)
                break;
            failTable(QStringLiteral("\"%1\" was expected").arg(endLine));
            reader.pushBack(line);
            return skipBlock(reader, table);
        }
        if (line.compare(endLine, Qt::CaseInsensitive) != 0) {
            failTable(QStringLiteral("the file ends inside the table"));
            return;
        }
        if (!endtransaction(m_db, true)) {
            fault(table, reader.lineNumber(), QStringLiteral("the rows could not be stored: ") + m_db->ErrorMessage());
            return;
        }
        if (m_done)
            m_done->insert(key);
        if (target.compare(QLatin1String("items"), Qt::CaseInsensitive) == 0)
            init::numitems += int(inserted);
        else if (target.compare(QLatin1String("users"), Qt::CaseInsensitive) == 0)
            init::numusers += int(inserted);
        else if (target.compare(QLatin1String("locations"), Qt::CaseInsensitive) == 0)
            init::numlocations += int(inserted);
    }

    // The items, users and locations are keyed by their id: a row the
    // database holds already is refused by that key.
    static bool isRecordTable(const QString &table)
    {
        for (const char *t : {"items", "users", "locations"})
            if (table.compare(QLatin1String(t), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }

    // A row as one text, its values as the file spells them (a missing value
    // as an empty one, numbers as the export writes them).
    static QString rowKey(const QStringList &texts)
    {
        QString key;
        for (const QString &t : texts)
            key += QString::number(t.size()) + QLatin1Char(':') + t;
        return key;
    }

    // How often each row stands in the table now, read in the file's column
    // order; false with the reason when the table cannot be read.
    bool heldRows(const QString &table, const QList<Target> &targets, QHash<QString, qint64> &held, QString &error)
    {
        auto *qt = dynamic_cast<QtDatabase *>(m_db.get());
        if (!qt)
            return true;
        const int type = sqlServerOf(m_db);
        QString sql = QStringLiteral("SELECT ");
        for (int j = 0; j < targets.size(); ++j)
            sql += (j ? QStringLiteral(", ") : QString()) + quoteIdentifier(targets[j].name, type);
        sql += QStringLiteral(" FROM ") + quoteIdentifier(table, type);
        QSqlQuery q(qt->db());
        q.setForwardOnly(true);
        if (!q.exec(sql)) {
            error = QStringLiteral("the rows the table holds cannot be read: ") + q.lastError().text();
            return false;
        }
        QStringList texts;
        while (q.next()) {
            texts.clear();
            for (int j = 0; j < targets.size(); ++j)
                texts << DatabaseField(QString(), q.value(j)).StringValue();
            ++held[rowKey(texts)];
        }
        if (q.lastError().isValid()) {
            error = QStringLiteral("the rows the table holds cannot be read: ") + q.lastError().text();
            return false;
        }
        return true;
    }

    // The hidden numbering row ("*****") of the items, users or locations
    // holds the next automatic id (its second field after the id) with the
    // digits, prefix and suffix it is made of. A newly set-up database has
    // its own, still at the start, which refuses the file's by its key; the
    // file's row then takes its place when its number is further on, so
    // that a new record after the upgrade is not offered an id the carried
    // records already use. A database whose numbering is further on keeps it.
    // The column of field n of the items, users or locations table among
    // the file's columns; -1 for another table or a column the file lacks.
    static int numberingColumn(const QString &table, const QList<Target> &targets, int n)
    {
        QString prefix;
        if (table.compare(QLatin1String("items"), Qt::CaseInsensitive) == 0)
            prefix = QStringLiteral("itemfield");
        else if (table.compare(QLatin1String("users"), Qt::CaseInsensitive) == 0)
            prefix = QStringLiteral("userfield");
        else if (table.compare(QLatin1String("locations"), Qt::CaseInsensitive) == 0)
            prefix = QStringLiteral("locfield");
        else
            return -1;
        const QString name = prefix + QString::number(n);
        for (int j = 0; j < targets.size(); ++j)
            if (targets[j].name.compare(name, Qt::CaseInsensitive) == 0)
                return j;
        return -1;
    }
    static bool isNumberingRow(const QString &table, const QList<Target> &targets, const QVariantList &values)
    {
        const int id = numberingColumn(table, targets, 0);
        return id >= 0 && values.value(id).toString() == QLatin1String("*****");
    }
    // A running number: the digits the text begins with.
    static qint64 runningNumber(const QString &text)
    {
        const QString t = text.trimmed();
        qsizetype n = 0;
        while (n < t.size() && n < 18 && t.at(n).isDigit() && t.at(n).unicode() < 128)
            ++n;
        return t.left(n).toLongLong();
    }

    // Users and locations take their next id from the running number kept
    // in memory and in the preferences, not from their numbering row (items
    // read theirs from the row). The file's row moves that number on when it
    // is further on, so that a new user or location after the upgrade, now
    // or after a restart, is not offered an id a carried record already uses.
    void followRunningNumber(const QString &table, const QList<Target> &targets, const QVariantList &values)
    {
        const bool users = table.compare(QLatin1String("users"), Qt::CaseInsensitive) == 0;
        if (!users && table.compare(QLatin1String("locations"), Qt::CaseInsensitive) != 0)
            return;
        const int counter = numberingColumn(table, targets, 2);
        if (counter < 0 || !isNumberingRow(table, targets, values))
            return;
        const QString carried = values.value(counter).toString().trimmed();
        QString &body = users ? datastore::nextIds.user.body : datastore::nextIds.loc.body;
        if (runningNumber(carried) <= runningNumber(body))
            return;
        body = carried;
        init::prefsdictionary.setValue(users ? QStringLiteral("userserialstart") : QStringLiteral("locserialstart"),
                                       carried);
    }

    void carryNumbering(const QString &table, const QList<Target> &targets, const QVariantList &values)
    {
        const int id = numberingColumn(table, targets, 0);
        int parts[4];
        for (int n = 1; n <= 4; ++n)
            if ((parts[n - 1] = numberingColumn(table, targets, n)) < 0)
                return;
        if (!isNumberingRow(table, targets, values))
            return;
        auto number = runningNumber;
        const int type = sqlServerOf(m_db);
        const QString quotedTable = quoteIdentifier(table, type);
        auto column = [&](int n) { return quoteIdentifier(targets[parts[n - 1]].name, type); };
        const RecordSetPtr rs = m_db->SQLSelect(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                                     .arg(column(2), quotedTable, quoteIdentifier(targets[id].name, type)),
                                                 {QStringLiteral("*****")});
        if (!rs)
            return;
        const bool present = !rs->atEOF();
        const qint64 stored = present && rs->IdxField(1) ? number(rs->IdxField(1)->StringValue()) : 0;
        rs->Close();
        if (!present || number(values.value(parts[1]).toString()) <= stored)
            return;
        QVariantList update;
        for (int n = 1; n <= 4; ++n)
            update << values.value(parts[n - 1]);
        update << QStringLiteral("*****");
        m_db->SQLExecute(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ?, %5 = ? WHERE %6 = ?")
                             .arg(quotedTable, column(1), column(2), column(3), column(4),
                                  quoteIdentifier(targets[id].name, type)),
                         update);
    }

    // The bound values of a picture row: the picture decoded from base64 and
    // passed through the temporary picture file, the other columns as text.
    QVariantList pictureValues(const QStringList &texts, const QStringList &fields, const QList<Target> &targets,
                               QString &error)
    {
        QVariantList values;
        for (int j = 0; j < fields.size(); ++j) {
            if (!isPictureColumn(fields[j])) {
                values << bindable(texts[j], targets[j].numeric);
                continue;
            }
            auto decoded =
                QByteArray::fromBase64Encoding(texts[j].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            const bool ascii = std::all_of(texts[j].cbegin(), texts[j].cend(), [](QChar c) { return c.unicode() < 128; });
            if (!ascii || !decoded) {
                error = QStringLiteral("the picture is not valid base64");
                return {};
            }
            QByteArray bytes;
            if (!throughTempFile(*decoded, bytes, error))
                return {};
            if (bytes.isEmpty()) {
                values << QVariant(QMetaType::fromType<QByteArray>());
            } else if (m_db->serverType() == 2 && datastore::dbconn.servertype == 0) {
                values << QVariant(QString::fromLatin1(bytes.toBase64()));
            } else {
                values << QVariant(bytes);
            }
        }
        return values;
    }

    // The picture goes through "temp.jpg" in the Preferences folder, which is
    // left in place afterwards.
    static bool throughTempFile(const QByteArray &in, QByteArray &out, QString &error)
    {
        const QString path = QDir(init::prefolder).filePath(QStringLiteral("temp.jpg"));
        QFile f(path);
        if (init::prefolder.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            f.write(in) != in.size() || !f.flush()) {
            error = QStringLiteral("the picture file %1 cannot be written: %2")
                        .arg(QDir::toNativeSeparators(path), f.errorString());
            return false;
        }
        f.close();
        if (!f.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("the picture file %1 cannot be read: %2")
                        .arg(QDir::toNativeSeparators(path), f.errorString());
            return false;
        }
        out = f.readAll();
        f.close();
        if (out.size() != in.size()) {
            error = QStringLiteral("the picture file %1 cannot be read").arg(QDir::toNativeSeparators(path));
            return false;
        }
        return true;
    }

    Router m_router;
    QHash<QString, DbHandle> m_handles;
    DbHandle m_db;
    QSet<QString> *m_done;
    QStringList m_faults;
    QStringList m_refused;
    // The databases whose connection was lost while the file was read.
    QSet<const Database *> m_lost;
    bool m_export = false;
};

// The record kind whose logical database keeps a table of the schema: 0
// items, 1 users, 2 locations, 3 the log; -1 for any other table. A picture
// table named "Pictures" belongs to the kind of the file it stands in
// (`fileKind`), as every database but an ODBC source names its own so.
int kindOfTable(const QString &table, int fileKind)
{
    const QString t = table.toLower();
    if (t == QLatin1String("items"))
        return 0;
    if (t == QLatin1String("users") || t == QLatin1String("picturesu"))
        return 1;
    if (t == QLatin1String("locations") || t == QLatin1String("picturesl"))
        return 2;
    if (t == QLatin1String("pictures"))
        return fileKind >= 0 && fileKind <= 2 ? fileKind : -1;
    static const QStringList logTables{QStringLiteral("log"),         QStringLiteral("curlist"),
                                       QStringLiteral("loclist"),     QStringLiteral("complist"),
                                       QStringLiteral("reservelist"), QStringLiteral("depositlist"),
                                       QStringLiteral("quotes"),      QStringLiteral("transdata")};
    return logTables.contains(t) ? 3 : -1;
}

// The kind of the database a file was written from, by the record table it
// holds (an ODBC source's file holds them all: the items come first); -1
// when it holds no table of the schema.
int fileKindOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    LineReader reader(file);
    QString line;
    int kind = -1;
    while (reader.next(line)) {
        if (!line.startsWith(QLatin1String("Table:"), Qt::CaseInsensitive))
            continue;
        const int k = kindOfTable(line.mid(6), -1);
        if (k >= 0 && (kind < 0 || k < kind))
            kind = k;
    }
    return kind;
}

// The upgrade's routing: each table of the schema goes to the logical
// database of this installation that keeps its kind, under that database's
// own name for it (the picture tables are named by server type); any other
// table to the database the file is named after, when there is one.
Router upgradeRouter(const QString &own, int fileKind)
{
    return [own, fileKind](const QString &table) -> std::optional<Route> {
        const int kind = kindOfTable(table, fileKind);
        if (kind < 0) {
            if (own.isEmpty())
                return std::nullopt;
            return Route{own, table};
        }
        const QString names[4] = {init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.locbase,
                                  init::dbNames.logbase};
        return Route{names[kind], isPictureTable(table) ? picturetablename(kind) : table};
    };
}

// Reads the file at `path`; `own` is the logical database it is named after
// (opened first: without it nothing is read), empty for a file of a
// database this installation does not name.
bool importFile(const QString &path, const QString &own, const Router &router, QSet<QString> *done)
{
    DbHandle db;
    if (!own.isEmpty()) {
        db = dbopen(own);
        if (!db)
            return false;  // the open has said what it says
    }
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        if (db)
            dbclose(db);
        return false;
    }

    ui::service().progressShow(QStringLiteral("Importing In Progress..."));
    QStringList faults;
    QStringList refused;
    FileImport work(db, own, router, done);
    bool notAnExport = false;
    try {
        LineReader reader(file);
        work.run(reader);
        faults = work.faults();
        refused = work.refused();
        notAnExport = !work.isExport() && !reader.readError();
    } catch (const std::exception &e) {
        for (const DbHandle &h : work.handles())
            if (h->inTransaction())
                endtransaction(h, false);
        faults << QString::fromLocal8Bit(e.what());
    }
    file.close();
    ui::service().progressClose();
    for (const DbHandle &h : work.handles())
        dbclose(h);

    if (notAnExport) {
        // Read through without a fault, it would otherwise pass for an
        // import that found nothing to add.
        ui::msgbox(QStringLiteral("The file %1 was not written by \"Export Databases For Upgrade\": it holds no "
                                  "database or table. Nothing was imported from it.")
                       .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    if (!faults.isEmpty() || !refused.isEmpty()) {
        QString text = QStringLiteral("The file %1 could not be imported whole.").arg(QDir::toNativeSeparators(path));
        if (!faults.isEmpty())
            text += QStringLiteral("\rNothing was stored of these tables:\r") + faults.join(QLatin1Char('\r'));
        if (!refused.isEmpty())
            text += QStringLiteral("\rThe database refused these rows, which were not stored:\r") +
                    refused.join(QLatin1Char('\r'));
        text += QStringLiteral("\rEvery other row of the file was imported.");
        ui::msgbox(text);
        return false;
    }
    return true;
}

} // namespace

bool importdatabase(const QString &name)
{
    return importFile(exportFile(name), name, [name](const QString &table) { return Route{name, table}; }, nullptr);
}

namespace {
// The import after its backup; what the two ways in share.
void importAfterBackup()
{
    const QStringList names = upgradeDatabases();
    {
        // The import changes the databases: without their copies there
        // would be nothing to go back to if it went wrong.
        const BackupRun run;
        for (const QString &name : names)
            dbbackup(name);
        if (run.failed()) {
            ui::msgbox(QStringLiteral("The databases could not be backed up, so nothing was imported."));
            return;
        }
    }

    const QString folder = exportsFolder();
    if (folder.isEmpty()) {
        ui::msgbox(QStringLiteral("Cannot create Exports folder"));
        return;
    }
    if (!QFileInfo(folder).isDir()) {
        QDir().mkpath(folder);
        return;
    }
    QSet<QString> done;
    QSet<QString> read;
    for (const QString &name : names) {
        const QString path = exportFile(name);
        read.insert(QFileInfo(path).fileName());
        importFile(path, name, upgradeRouter(name, fileKindOf(path)), &done);
    }
    // The files of databases this installation does not name: an earlier
    // installation kept a database a kind where this one keeps them all in
    // one (an ODBC source), or named them otherwise. Their tables go where
    // this installation keeps such tables.
    const QStringList others =
        QDir(folder).entryList({QStringLiteral("*.TXT")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString &other : others) {
        if (read.contains(other))
            continue;
        const QString path = QDir(folder).filePath(other);
        const int kind = fileKindOf(path);
        if (kind >= 0)
            importFile(path, QString(), upgradeRouter(QString(), kind), &done);
    }
}

} // namespace

void importforimport()
{
    // A server's databases are not files this station can copy: the
    // backup passes over them, and the import would change them with
    // nothing to go back to. The user is told, and decides.
    if (datastore::dbconn.server != 0 &&
        !ui::askYesNo(QStringLiteral("The databases are on a database server, which this program cannot back up. "
                                     "Back them up in your source database before you import into them.\r\r"
                                     "Import now?"),
                      QStringLiteral("Import Upgrade Databases")))
        return;
    importAfterBackup();
}

void checkforupdate()
{
    const QString folder = exportsFolder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    if (ui::askYesNo(QStringLiteral("Some data exists from a previous version, do you want to import it?"),
                     QStringLiteral("Import Previous Data?")))
        // The databases a set-up has just made hold nothing to back up.
        importAfterBackup();
}

} // namespace databaseutils
