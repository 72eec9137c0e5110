#include "db/schema.h"

#include "db/databaseutils.h"
#include "db/layoutquery.h"
#include "state/runstate.h"
#include "ui/uiservice.h"

#include <QDate>
#include <QDebug>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <utility>

namespace databaseutils {

namespace {

// ---- Dialects ----
// The server type is read afresh before every statement: the connection
// window may change it between two runs of the start-up check.

// SQL Server, or SQL Server reached through ODBC.
bool sqlServerForm() { return datastore::dbconn.server == 5 || (datastore::dbconn.server == 2 && datastore::dbconn.servertype == 0); }
bool plainOdbc() { return datastore::dbconn.server == 2 && datastore::dbconn.servertype != 0; }
bool localFile() { return datastore::dbconn.server == 0; }
bool mysql() { return datastore::dbconn.server == 1; }

// What a probe ("SELECT * FROM t") found, taken before this call changes
// anything. A table without a result or without columns counts as missing.
struct Probe {
    int fields = 0;
    bool hasRows = false;
    bool missing() const { return fields == 0; }
    // True when a group of columns whose threshold is n is still to be added.
    bool below(int n) const { return fields < n; }
};

Probe probeTable(const DbHandle &db, const QString &table)
{
    Probe p;
    RecordSetPtr rs = datasqlselect(db, QStringLiteral("SELECT * FROM ") + table);
    if (rs) {
        p.fields = rs->FieldCount();
        p.hasRows = p.fields > 0 && !rs->atEOF();
        // Closed at once: SQLite refuses some schema changes while a query
        // on the same connection is still running.
        rs->Close();
    }
    return p;
}

// A table made on MariaDB or MySQL through an ODBC source takes the
// character set of a database this program did not create (often latin1):
// a name or note outside it would be refused as the user saves it. The
// tables are made for Unicode text, as the databases made on the server
// directly are.
QString withUnicodeTables(const DbHandle &db, const QString &sql)
{
    if (db && db->serverType() == 2 && sql.startsWith(QLatin1String("create table"), Qt::CaseInsensitive) &&
        sqlServerOf(db) == 1)
        return sql + QStringLiteral(" CHARACTER SET utf8mb4");
    return sql;
}

void exec(const DbHandle &db, const QString &sql, const QVariantList &values = {})
{
    datasqlexecute(db, withUnicodeTables(db, sql), values);
}

// Shows the database's error when the last operation left one. The Halvex
// Server handle carries no error of its own, so nothing is shown there.
void report(const DbHandle &db)
{
    if (db->Error() && datastore::dbconn.server != 3)
        ui::msgbox(db->ErrorMessage());
}

// One added column in the form that applies now:
// "alter table t add c type" or "alter table t add column c type NULL".
QString addColumnSql(const QString &table, const QString &column, const QString &type)
{
    if (sqlServerForm())
        return QStringLiteral("alter table %1 add %2 %3").arg(table, column, type);
    return QStringLiteral("alter table %1 add column %2 %3 NULL").arg(table, column, type);
}

// Columns by name and type, in their order.
using Columns = QList<QPair<const char *, const char *>>;

void addColumns(const DbHandle &db, const QString &table, const Columns &columns)
{
    for (const auto &c : columns)
        exec(db, addColumnSql(table, QLatin1String(c.first), QLatin1String(c.second)));
}

// The price columns the log and the quotes gained together.
const Columns kPriceColumns{{"price", "varchar(10)"}, {"discount", "varchar(10)"}, {"tax", "varchar(6)"}};
// The user's surname and the reservation queue stamp, which the log and the
// loan tables gained together.
const Columns kSurnameColumns{{"usernamef", "varchar(50)"}, {"gen", "varchar(50)"}};
// The moment a history row stands for, the first columns of the history
// tables.
const Columns kMomentColumns{{"date", "varchar(10)"}, {"time", "varchar(10)"}, {"seconds", "varchar(15)"}};

// Creates a table the probe found missing, and shows the database's error.
void createIfMissing(const DbHandle &db, const Probe &p, const QString &createStatement)
{
    if (p.missing()) {
        exec(db, createStatement);
        report(db);
    }
}

QString createSql(const QString &table, const QStringList &columns, const QString &separator = QStringLiteral(", "))
{
    return QStringLiteral("create table %1 (%2)").arg(table, columns.join(separator));
}

// ---- Record tables ----

struct RecordTable {
    const char *table;
    const char *column;  // column name stem: itemfield, userfield, locfield
    int kind;            // picture kind: 0 items, 1 users, 2 locations
};

// The type of column n (1..35) of a record table; column 36 of items has
// statements of its own.
QString recordColumnType(int kind, int n)
{
    if (kind == 0) {
        if (n <= 7)
            return QStringLiteral("varchar(100)");
        if (n == 8)
            return QStringLiteral("varchar(150)");
        if (n >= 19 && n <= 25)
            return QStringLiteral("varchar(150)");
        return QStringLiteral("varchar(50)");
    }
    if (n == 9)
        return QStringLiteral("varchar(90)");
    if (n == 20)
        return QStringLiteral("varchar(150)");
    return QStringLiteral("varchar(50)");
}

QString addRecordColumnSql(const RecordTable &t, int n, const QString &type)
{
    return addColumnSql(QLatin1String(t.table), QLatin1String(t.column) + QString::number(n), type);
}

// items.itemfield36, the long notes column.
QString itemfield36Sql()
{
    if (mysql())
        return QStringLiteral("alter table items add column itemfield36 text NULL");
    if (sqlServerForm())
        // SQL Server adds a NOT NULL column to a table that holds rows only
        // with a default; without one the upgrade of an existing table fails.
        return QStringLiteral("alter table items add itemfield36 text NOT NULL DEFAULT ''");
    return QStringLiteral("alter table items add column itemfield36 varchar(1024) NULL");
}

QString pictureColumnDefinition()
{
    switch (datastore::dbconn.server) {
    case 0:
        return QStringLiteral("Picture Blob,");
    case 1:
        return QStringLiteral("Picture LONGBLOB,");
    case 2:
        return datastore::dbconn.servertype == 0 ? QStringLiteral("Picture text,") : QStringLiteral("Picture Long VarBinary,");
    case 5:
        // A VARBINARY without a length holds a single byte on SQL Server.
        return QStringLiteral("Picture VARBINARY(MAX),");
    default:
        return {};
    }
}

void pictureStep(const DbHandle &db, int kind)
{
    // The probe names the table as it is created: MySQL on Linux and other
    // case-sensitive servers would not find "pictures" for "Pictures".
    if (probeTable(db, picturetablename(kind)).missing())
        createpicturetable(db, kind);
}

void ensureIndex(const DbHandle &db, const QString &table, const QString &name, const QString &columns,
                 bool created);

void recordBranch(const DbHandle &db, const RecordTable &t)
{
    const QString table = QLatin1String(t.table);
    const Probe p = probeTable(db, table);
    if (p.missing()) {
        const QString key = QLatin1String(t.column) + QLatin1Char('0');
        // The items statement has a blank after the comma; the others none.
        exec(db, QStringLiteral("create table %1 (%2 varchar(50) NOT NULL,%3primary key (%2))")
                     .arg(table, key, t.kind == 0 ? QStringLiteral(" ") : QString()));
        for (int n = 1; n <= 25; ++n)
            exec(db, addRecordColumnSql(t, n, recordColumnType(t.kind, n)));
    }
    if (t.kind == 0) {
        if (p.below(36))
            for (int n = 26; n <= 35; ++n)
                exec(db, addRecordColumnSql(t, n, recordColumnType(0, n)));
        if (p.below(37))
            exec(db, itemfield36Sql());
        report(db);
        // A user's look-up on the booking page asks whether any item the
        // user holds is overdue: by the holder, not a read of every item.
        ensureIndex(db, table, QStringLiteral("items_holder"), QStringLiteral("itemfield12"), p.missing());
        pictureStep(db, 0);
    } else {
        if (p.below(37))
            for (int n = 26; n <= 36; ++n)
                exec(db, addRecordColumnSql(t, n, recordColumnType(t.kind, n)));
        pictureStep(db, t.kind);
        report(db);
    }
}

// ---- Transaction tables ----

const char *const kLoanNames[] = {"date", "time", "seconds", "itemid", "userid", "username", "status", "dispnum"};
// The id columns take an id as whole as the record's own key column
// (varchar(50)) holds it.
// The status takes what the item's status field takes: besides "OUT" and
// "IN", the process name or stage the managers record and "SCANNED".
const char *const kLoanWidths[] = {"varchar(10)", "varchar(10)", "varchar(15)", "varchar(50)",
                                   "varchar(50)", "varchar(90)", "varchar(100)", "varchar(30)"};
constexpr int kIdWidth = 50;
constexpr int kStatusWidth = 100;

// The statement that widens a text column in place, its rows kept, in the
// form the server takes: MariaDB and MySQL (also behind an ODBC driver)
// MODIFY the column, SQL Server ALTERs it. Empty for an ODBC source of
// another kind, whose form is not known here.
QString widenColumnSql(const DbHandle &db, const QString &table, const QString &column, int width)
{
    const QString type = QStringLiteral("varchar(%1)").arg(width);
    QString product = mysql() ? QStringLiteral("MySQL") : QString();
    if (datastore::dbconn.server == 2)
        product = odbcproductname(db);
    if (product.startsWith(QLatin1String("MySQL"), Qt::CaseInsensitive) ||
        product.startsWith(QLatin1String("MariaDB"), Qt::CaseInsensitive))
        return QStringLiteral("alter table %1 modify column %2 %3 NULL").arg(table, column, type);
    if (product.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive))
        return QStringLiteral("alter table %1 alter column %2 %3 NULL").arg(table, column, type);
    return {};
}

// The record table whose key an id column of the booking tables holds.
struct RecordKey {
    QString base;
    const char *table;
    const char *key;
};

std::optional<RecordKey> recordKeyOf(const QString &column)
{
    if (column == QLatin1String("itemid") || column == QLatin1String("masteritemid"))
        return RecordKey{init::dbNames.itemsbase, "items", "itemfield0"};
    if (column == QLatin1String("userid"))
        return RecordKey{init::dbNames.userbase, "users", "userfield0"};
    if (column == QLatin1String("locid"))
        return RecordKey{init::dbNames.locbase, "locations", "locfield0"};
    return std::nullopt;
}

// The rows a narrow column kept with an id cut to its width get the whole
// id back where exactly one record's id starts with the cut text; a cut
// text that several records' ids start with is left as it is (and logged),
// since it cannot be told whose row it is.
void restoreCutIds(const DbHandle &db, const QString &table, const QString &column, int oldWidth)
{
    const std::optional<RecordKey> key = recordKeyOf(column);
    if (!key)
        return;
    QStringList cut;
    if (RecordSetPtr rs = datasqlselect(db, QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(column, table))) {
        for (; !rs->atEOF(); rs->MoveNext())
            if (const FieldPtr f = rs->IdxField(1); f && !f->IsNull() && f->StringValue().size() == oldWidth)
                cut << f->StringValue();
        rs->Close();
    }
    if (cut.isEmpty())
        return;
    // On an ODBC source every table is in the one database of the handle.
    DbHandle records = datastore::dbconn.server == 2 ? db : dbopen(key->base);
    if (!records)
        return;
    // The longer ids by the text the narrow column kept of them; read once
    // and matched here, exactly, whatever the server's collation makes of
    // letter case and trailing blanks.
    QHash<QString, QStringList> whole;
    if (RecordSetPtr rs = datasqlselect(records, QStringLiteral("SELECT %1 FROM %2")
                                                     .arg(QLatin1String(key->key), QLatin1String(key->table)))) {
        for (; !rs->atEOF(); rs->MoveNext())
            if (const FieldPtr f = rs->IdxField(1); f && f->StringValue().size() > oldWidth)
                whole[f->StringValue().left(oldWidth)] << f->StringValue();
        rs->Close();
    }
    for (const QString &text : cut) {
        const QStringList ids = whole.value(text);
        if (ids.size() == 1)
            exec(db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?").arg(table, column), {ids.first(), text});
        else if (ids.size() > 1)
            qWarning().noquote() << "The rows of" << table << "whose" << column << "is" << text
                                 << "are left as they are: the ids of" << ids.size() << "records start with it";
    }
    if (records != db)
        dbclose(records);
}

// An earlier version made the id columns of the booking tables 30
// characters wide, while a record's id may be 50: on a server that holds a
// text to its column, a longer id's loans, reservations, moves, deposits
// and kit parts were refused or kept cut, and no list found them by the
// whole id. Such a column is widened where it stands; a local file keeps
// any text whole and is left as it is.
// The status columns of an earlier version held 3 characters: on a server
// the managers' process names and stages, and "SCANNED", were kept cut in
// the history ("Don" for "Done"). They are widened the same way.
void widenIdColumns(const DbHandle &db, const QString &table, std::initializer_list<const char *> columns,
                    int toWidth = kIdWidth)
{
    if (localFile() || datastore::dbconn.server == 3)
        return;
    QHash<QString, int> widths;
    if (!columnwidths(db, table, widths)) {
        qWarning().noquote() << "The widths of the columns of" << table
                             << "could not be read; its id columns are left as they are:" << db->ErrorMessage();
        db->clearError();
        return;
    }
    for (const char *c : columns) {
        const QString column = QLatin1String(c);
        const int width = widths.value(column, 0);
        if (width > 0 && width < toWidth) {
            const QString sql = widenColumnSql(db, table, column, toWidth);
            if (sql.isEmpty()) {
                qWarning().noquote() << "The column" << column << "of" << table << "holds" << width
                                     << "characters; this source's way of widening it is not known";
                continue;
            }
            if (datasqlexecute(db, sql))
                restoreCutIds(db, table, column, width);
            else
                report(db);
        }
    }
}

// log and quotes: the eight booking columns with their widths on every server.
QString bookingCreateSql(const QString &table)
{
    QStringList cols;
    for (int i = 0; i < 8; ++i)
        cols << QLatin1String(kLoanNames[i]) + QLatin1Char(' ') + QLatin1String(kLoanWidths[i]);
    return createSql(table, cols);
}

// curlist and reservelist: the local file takes varchar without widths, and
// units is integer for the local file and MySQL, int for the others.
QString loanCreateSql(const QString &table)
{
    QStringList cols;
    for (int i = 0; i < 8; ++i)
        cols << QLatin1String(kLoanNames[i]) + QLatin1Char(' ') +
                    (localFile() ? QStringLiteral("varchar") : QLatin1String(kLoanWidths[i]));
    cols << ((localFile() || mysql()) ? QStringLiteral("units integer") : QStringLiteral("units int"));
    return createSql(table, cols);
}

QString unitsSql(const QString &table)
{
    if (sqlServerForm())
        return QStringLiteral("alter table %1 add units int").arg(table);
    if (plainOdbc())
        return QStringLiteral("alter table %1 add column units int NULL").arg(table);
    return QStringLiteral("alter table %1 add column units integer NULL").arg(table);
}

// A table of text columns whose local-file variant drops the widths.
QString plainCreateSql(const QString &table, const Columns &cols)
{
    QStringList parts;
    for (const auto &c : cols)
        parts << QLatin1String(c.first) + QLatin1Char(' ') +
                     (localFile() ? QStringLiteral("varchar") : QLatin1String(c.second));
    return createSql(table, parts);
}

// "YYYY-MM-DD", optionally followed by a time of day, as a date with the
// seconds it carries; anything else is not a date.
std::optional<std::pair<QDate, int>> parseSqlDate(const QString &text)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?\\s*$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!d.isValid())
        return std::nullopt;
    int secs = 0;
    if (m.capturedLength(4) > 0) {
        if (m.captured(4).toInt() > 23 || m.captured(5).toInt() > 59 || m.captured(6).toInt() > 59)
            return std::nullopt;
        secs = m.captured(6).toInt();
    }
    return std::make_pair(d, secs);
}

// The whole number at the start of a text (after blanks), 0 when none.
int leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    int n = 0;
    while (n < t.size() && n < 9 && t.at(n).unicode() >= '0' && t.at(n).unicode() <= '9')
        ++n;
    return n ? t.left(n).toInt() : 0;
}

// The due moment of a loan: the date of its "seconds" text at the hour and
// minute of its "time" text. Times may be written on the 12-hour clock
// ("2:05 PM"), as the short time of some locales is.
std::optional<qint64> dueSeconds(const QString &secondsText, const QString &timeText)
{
    const auto date = parseSqlDate(secondsText);
    if (!date)
        return std::nullopt;
    const QStringList parts = timeText.split(QLatin1Char(':'));
    int hour = leadingNumber(parts.value(0));
    const int minute = leadingNumber(parts.value(1));
    static const QRegularExpression marker(QStringLiteral("([AaPp])\\.?\\s*[Mm]\\.?\\s*$"));
    const QRegularExpressionMatch m = marker.match(timeText.trimmed());
    if (m.hasMatch() && hour >= 1 && hour <= 12) {
        const bool pm = m.captured(1).compare(QLatin1String("p"), Qt::CaseInsensitive) == 0;
        if (pm && hour < 12)
            hour += 12;
        else if (!pm && hour == 12)
            hour = 0;
    }
    return totalseconds(date->first, hour, minute, date->second);
}

// Existing loans gain their due moment. Rows are written back by their
// seconds and time texts (curlist has no key); rows with the same texts get
// the same value, and a duesecs that already holds something is kept.
void migrateDueSeconds(const DbHandle &db)
{
    RecordSetPtr rs = datasqlselect(db, QStringLiteral("SELECT * FROM curlist"));
    if (!rs)
        return;
    struct Update {
        QVariant seconds;
        QVariant time;
        qint64 value;
    };
    QList<Update> updates;
    QSet<QPair<QString, QString>> seen;
    while (!rs->atEOF()) {
        const FieldPtr s = getfield(rs, QStringLiteral("seconds"));
        const FieldPtr t = getfield(rs, QStringLiteral("time"));
        if (s && !s->IsNull()) {
            const QVariant timeValue = t ? t->Value() : QVariant();
            const QString timeText = t ? t->StringValue() : QString();
            if (const auto v = dueSeconds(s->StringValue(), timeText)) {
                const auto key = qMakePair(s->StringValue(), (t && !t->IsNull()) ? timeText : QStringLiteral("\x01"));
                if (!seen.contains(key)) {
                    seen.insert(key);
                    updates.append({s->Value(), timeValue, *v});
                }
            }
        }
        rs->MoveNext();
    }
    rs->Close();
    if (updates.isEmpty())
        return;

    // One unit of work, committed after the last row.
    const bool own = db->BeginTransaction();
    bool ok = true;
    for (const Update &u : updates) {
        const bool nullTime = u.time.isNull();
        QString sql = QStringLiteral("UPDATE curlist SET duesecs = ? WHERE seconds = ? AND ");
        sql += nullTime ? QStringLiteral("time IS NULL") : QStringLiteral("time = ?");
        sql += QStringLiteral(" AND (duesecs IS NULL OR duesecs = '')");
        QVariantList values{QString::number(u.value), u.seconds};
        if (!nullTime)
            values << u.time;
        if (!datasqlexecute(db, sql, values)) {
            // The same statement would fail for every further row.
            ok = false;
            break;
        }
    }
    if (own)
        endtransaction(db, ok);
    else if (ok)
        db->Commit();
}

// The indexes the booking statements find loans, history and reservations
// by: without them a server locks and reads the whole table for each loan
// it touches. A table created by an older version gets its index at the
// next start-up where the server's catalogue tells which indexes exist
// (local files, MySQL, SQL Server); a plain ODBC source and the own server
// get it when the table is created.
void ensureIndex(const DbHandle &db, const QString &table, const QString &name, const QString &columns,
                 bool created)
{
    const QString create = QStringLiteral("CREATE INDEX %1 ON %2 (%3)").arg(name, table, columns);
    RecordSetPtr rs;
    if (localFile()) {
        rs = datasqlselect(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name = ?"),
                           {name});
    } else if (mysql()) {
        // The server's catalogue is read as plain text (see catalogueRows).
        const std::optional<QList<QStringList>> rows =
            catalogueRows(db,
                          QStringLiteral("SELECT index_name FROM information_schema.statistics WHERE table_schema "
                                         "= DATABASE() AND table_name = ? AND index_name = ?"),
                          {table, name});
        if (!rows) {
            // The catalogue did not answer: leave the table as it is.
            db->clearError();
            return;
        }
        if (rows->isEmpty())
            exec(db, create);
        return;
    } else if (sqlServerForm()) {
        rs = datasqlselect(db, QStringLiteral("SELECT name FROM sys.indexes WHERE name = ? AND object_id = OBJECT_ID(?)"),
                           {name, table});
    } else {
        if (created)
            exec(db, create);
        return;
    }
    if (!rs) {
        // The catalogue did not answer: leave the table as it is.
        db->clearError();
        return;
    }
    const bool present = !rs->atEOF();
    rs->Close();
    if (!present)
        exec(db, create);
}

void logRequest(const DbHandle &db)
{
    const QString log = QStringLiteral("log");
    const Probe p = probeTable(db, log);
    createIfMissing(db, p, bookingCreateSql(log));
    if (p.below(9))
        exec(db, unitsSql(log));
    // The columns of each later version, each step reporting an error.
    const QPair<int, Columns> steps[] = {
        {10, kPriceColumns}, {13, {{"serial", "varchar(50)"}}}, {14, {{"week", "varchar(10)"}}}};
    for (const auto &step : steps) {
        if (p.below(step.first)) {
            addColumns(db, log, step.second);
            report(db);
        }
    }
    if (p.below(15))
        addColumns(db, log, kSurnameColumns);
    widenIdColumns(db, log, {"itemid", "userid"});
    widenIdColumns(db, log, {"status"}, kStatusWidth);
    ensureIndex(db, log, QStringLiteral("log_itemid"), QStringLiteral("itemid"), p.missing());
    // A till's sale looks for its transaction number among the booked lines
    // before it records them (another till on a shared database may have
    // taken it): without this index that look reads the whole log.
    ensureIndex(db, log, QStringLiteral("log_dispnum"), QStringLiteral("dispnum"), p.missing());

    const QString transdata = QStringLiteral("transdata");
    const Probe t = probeTable(db, transdata);
    if (t.missing()) {
        QStringList cols{QStringLiteral("dispnum varchar(30)")};
        for (int i = 1; i <= 4; ++i)
            cols << QStringLiteral("data%1 varchar(255)").arg(i);
        cols << (localFile() ? QStringLiteral("data Text") : QStringLiteral("data Text NOT NULL"));
        exec(db, createSql(transdata, cols));
    }
    if (t.below(13)) {
        addColumns(db, transdata,
                   {{"card", "varchar(10)"}, {"cash", "varchar(10)"}, {"date", "varchar(10)"}, {"time", "varchar(10)"},
                    {"week", "varchar(3)"}, {"paydate", "varchar(10)"}, {"terms", "varchar(10)"}});
        report(db);
    }
    // The till's day and week totals select by date; without the index every
    // end-of-day report reads the whole history.
    ensureIndex(db, transdata, QStringLiteral("transdata_date"), QStringLiteral("date"), t.missing());
}

void curlistRequest(const DbHandle &db)
{
    const QString curlist = QStringLiteral("curlist");
    const Probe p = probeTable(db, curlist);
    createIfMissing(db, p, loanCreateSql(curlist));
    if (p.below(10)) {
        addColumns(db, curlist, {{"serial", "varchar(50)"}});
        report(db);
    }
    if (p.below(12)) {
        addColumns(db, curlist, {{"duesecs", "varchar(15)"}, {"extras", "varchar(50)"}});
        if (datastore::dbconn.server != 2 && p.hasRows)
            migrateDueSeconds(db);
    }
    if (p.below(14))
        addColumns(db, curlist, kSurnameColumns);
    report(db);
    widenIdColumns(db, curlist, {"itemid", "userid"});
    widenIdColumns(db, curlist, {"status"}, kStatusWidth);
    ensureIndex(db, curlist, QStringLiteral("curlist_itemid_userid"), QStringLiteral("itemid, userid"), p.missing());
    // The booking page lists a user's loans at each booking: by the user,
    // not a read of everybody's loans.
    ensureIndex(db, curlist, QStringLiteral("curlist_userid"), QStringLiteral("userid"), p.missing());
}

void reservelistRequest(const DbHandle &db)
{
    const QString table = QStringLiteral("reservelist");
    const Probe p = probeTable(db, table);
    createIfMissing(db, p, loanCreateSql(table));
    if (p.below(10)) {
        addColumns(db, table, {{"rstart", "varchar(200)"}, {"rend", "varchar(200)"}});
        // As with items.itemfield36, SQL Server needs a default to add a
        // NOT NULL column to a table that holds rows.
        exec(db, sqlServerForm() ? QStringLiteral("alter table reservelist add rextras Text NOT NULL DEFAULT ''")
                                 : QStringLiteral("alter table reservelist add column rextras Text"));
        report(db);
    }
    if (p.below(13))
        addColumns(db, table, kSurnameColumns);
    widenIdColumns(db, table, {"itemid", "userid"});
    widenIdColumns(db, table, {"status"}, kStatusWidth);
    ensureIndex(db, table, QStringLiteral("reservelist_itemid"), QStringLiteral("itemid"), p.missing());
}

void createIfMissing(const DbHandle &db, const QString &table, const QString &createStatement)
{
    createIfMissing(db, probeTable(db, table), createStatement);
}

void loclistRequest(const DbHandle &db)
{
    const QString table = QStringLiteral("loclist");
    createIfMissing(db, table,
                    plainCreateSql(table, kMomentColumns + Columns{{"itemid", "varchar(50)"},
                                                                   {"locid", "varchar(50)"},
                                                                   {"username", "varchar(90)"}}));
    widenIdColumns(db, table, {"itemid", "locid"});
}

void depositlistRequest(const DbHandle &db)
{
    const bool local = localFile();
    const QStringList cols{local ? QStringLiteral("date varchar") : QStringLiteral("date varchar(10)"),
                           local ? QStringLiteral("time varchar") : QStringLiteral("time varchar(10)"),
                           local ? QStringLiteral("userid varchar") : QStringLiteral("userid varchar(50)"),
                           // MariaDB and MySQL know no money type, also
                           // where an ODBC source reaches them.
                           (local || mysql() || sqlServerOf(db) == 1) ? QStringLiteral("units double")
                                                                       : QStringLiteral("units money")};
    const QString table = QStringLiteral("depositlist");
    createIfMissing(db, table, createSql(table, cols));
    widenIdColumns(db, table, {"userid"});
}

void complistRequest(const DbHandle &db)
{
    const QString table = QStringLiteral("complist");
    createIfMissing(db, table,
                    plainCreateSql(table, kMomentColumns + Columns{{"masteritemid", "varchar(50)"},
                                                                   {"itemid", "varchar(50)"},
                                                                   {"username", "varchar(90)"},
                                                                   {"itename", "varchar(90)"}}));
    widenIdColumns(db, table, {"masteritemid", "itemid"});
    // Quotes are created complete once; an existing quotes table is left alone.
    const QString quotes = QStringLiteral("quotes");
    if (probeTable(db, quotes).missing()) {
        exec(db, bookingCreateSql(quotes));
        exec(db, unitsSql(quotes));
        addColumns(db, quotes, kPriceColumns);
        addColumns(db, quotes, {{"serial", "varchar(50)"}});
        report(db);
    }
    // Its columns are otherwise left alone; an id is taken whole here as in
    // the log.
    widenIdColumns(db, quotes, {"itemid", "userid"});
    widenIdColumns(db, quotes, {"status"}, kStatusWidth);
}

void dispRequest(const DbHandle &db)
{
    QStringList cols{QStringLiteral("num varchar(30) NOT NULL"), QStringLiteral("dte varchar(10)"),
                     QStringLiteral("tme varchar(10)"), QStringLiteral("sch varchar(30)")};
    for (int i = 0; i <= 10; ++i)
        cols << QStringLiteral("lb%1 %2").arg(i).arg(i == 3 ? QStringLiteral("varchar(90)") : QStringLiteral("varchar(30)"));
    cols << QStringLiteral("e13 varchar(150)");
    for (const char *c : {"e16", "e28", "e29", "e30"})
        cols << QLatin1String(c) + QStringLiteral(" varchar(30)");
    cols << QStringLiteral("box varchar(230)") << QStringLiteral("primary key (num)");
    createIfMissing(db, QStringLiteral("disp"), createSql(QStringLiteral("disp"), cols));
}

} // namespace

qint64 totalseconds(const QDate &date, int hour, int minute, int second)
{
    static const QDate epoch(1904, 1, 1);
    return epoch.daysTo(date) * qint64(86400) + qint64(hour) * 3600 + qint64(minute) * 60 + second;
}

QString picturetablename(int kind) { return picturetablename(kind, datastore::runSettings()); }

QString picturetablename(int kind, const datastore::RunSettings &settings)
{
    if (settings.connection.server == 2) {
        if (kind == 1)
            return QStringLiteral("Picturesu");
        if (kind == 2)
            return QStringLiteral("Picturesl");
    }
    return QStringLiteral("Pictures");
}

void createpicturetable(const DbHandle &db, int kind)
{
    const QString column = pictureColumnDefinition();
    QString sql;
    // The Halvex Server has no picture column type of its own: no statement
    // text is formed for it.
    if (!column.isEmpty())
        sql = QStringLiteral("CREATE TABLE ") + picturetablename(kind) + QStringLiteral("(ID varchar(50) NOT NULL,") +
              column + QStringLiteral("PRIMARY KEY(ID))");
    datasqlexecute(db, withUnicodeTables(db, sql));
}

void dbcreatetablesOn(const DbHandle &db, const QString &table)
{
    if (!db)
        return;
    // Each table of the logical databases with its request.
    static const std::pair<const char *, void (*)(const DbHandle &)> requests[] = {
        {"items", [](const DbHandle &d) { recordBranch(d, {"items", "itemfield", 0}); }},
        {"users", [](const DbHandle &d) { recordBranch(d, {"users", "userfield", 1}); }},
        {"locations", [](const DbHandle &d) { recordBranch(d, {"locations", "locfield", 2}); }},
        {"log", logRequest}, {"curlist", curlistRequest}, {"loclist", loclistRequest},
        {"reservelist", reservelistRequest}, {"depositlist", depositlistRequest}, {"complist", complistRequest},
        {"disp", dispRequest}};
    const QString name = table.toLower();
    for (const auto &[tableName, request] : requests) {
        if (name == QLatin1String(tableName)) {
            request(db);
            return;
        }
    }
}

void dbcreatetablesB(const QString &dbname, const QString &table)
{
    DbHandle db;
    try {
        db = dbopen(dbname);
        if (!db)
            return;
        dbcreatetablesOn(db, table);
    } catch (...) {
        // A failure inside ends this table's check; the start-up goes on.
        ui::tellCaught("table check");
    }
    dbclose(db);
}

void fixcurlist()
{
    DbHandle items, log, users;
    try {
        items = dbopen(init::dbNames.itemsbase);
        log = dbopen(init::dbNames.logbase);
        users = dbopen(init::dbNames.userbase);
        if (items && log && users) {
            // Loans of items that are back in are stale.
            RecordSetPtr rs =
                datasqlselect(items, QStringLiteral("SELECT * FROM items WHERE itemfield7 = ?"), {QStringLiteral("IN")});
            if (rs) {
                QVariantList returned;
                for (; !rs->atEOF(); rs->MoveNext())
                    if (const FieldPtr id = getfield(rs, QStringLiteral("itemfield0")))
                        returned << id->Value();
                rs->Close();
                for (const QVariant &id : returned)
                    datasqlexecute(log, QStringLiteral("DELETE FROM curlist WHERE itemid = ?"), {id});

                // The borrower names of every loan, from the user records. The
                // ids are read first: the same table is written below.
                RecordSetPtr loans = datasqlselect(log, QStringLiteral("SELECT * FROM curlist"));
                if (loans) {
                    QVariantList userIds;
                    QSet<QString> seen;
                    for (; !loans->atEOF(); loans->MoveNext()) {
                        const FieldPtr uid = getfield(loans, QStringLiteral("userid"));
                        if (uid && !uid->IsNull() && !seen.contains(uid->StringValue())) {
                            seen.insert(uid->StringValue());
                            userIds << uid->Value();
                        }
                    }
                    loans->Close();
                    for (const QVariant &uid : userIds) {
                        RecordSetPtr user =
                            datasqlselect(users, QStringLiteral("SELECT * FROM users WHERE userfield0 = ?"), {uid});
                        if (!user)
                            continue;
                        if (user->atEOF()) {
                            user->Close();
                            continue;
                        }
                        const FieldPtr first = getfield(user, QStringLiteral("userfield3"));
                        const FieldPtr last = getfield(user, QStringLiteral("userfield2"));
                        const QVariant usernamef = first ? first->Value() : QVariant();
                        const QVariant username = last ? last->Value() : QVariant();
                        user->Close();
                        datasqlexecute(log,
                                       QStringLiteral("UPDATE curlist SET usernamef = ?, username = ? WHERE userid = ?"),
                                       {usernamef, username, uid});
                    }
                }
            }
        }
    } catch (...) {
        // What the repair already changed stays changed.
        ui::tellCaught("user name repair");
    }
    dbclose(users);
    dbclose(log);
    dbclose(items);
}

} // namespace databaseutils
