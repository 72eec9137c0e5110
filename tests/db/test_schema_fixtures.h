/*
 * Keeps the columns of a table as a list of "name|type|N|K" texts, so that a whole schema compares
 * as plain string lists. The expected lists come from one function that picks types by dialect;
 * cut short and given narrower id columns, the same lists also yield the CREATE TABLE text of an
 * older table. Columns read from a live database pass through the same formatter before they are
 * compared. The recording handle parses the CREATE and ALTER statements it is sent into that form
 * as well, and answers later probes from the result.
 */
#pragma once
// Shared by the schema and start-up check tests: the expected columns of every
// table in each dialect, readers of the columns a live database really has,
// and a recording database handle for the SQL Server form, which has no live
// server here.
#include "db/database.h"
#include "support/mariadb.h"
#include "support/qtprint.h"
#include "support/testutil.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringList>

#include <ostream>

namespace schematest {

enum class Dialect { Local, MySQL, PlainOdbc, SqlServer };

// One column as "name|type|N|K": type in lower case, N when NOT NULL, K when
// part of the primary key. Lists compare in column order.
inline QString col(const QString &name, const QString &type, bool notNull = false, bool key = false)
{
    // Lower-casing the type lets spellings such as "VARBINARY(MAX)" match whatever case a database
    // reports, while names keep theirs, so a wrongly cased column name fails. A key column reads
    // "itemfield0|varchar(50)|N|K" and a plain one "itemfield1|varchar(100)||": empty marks keep
    // their separators, which code that splits an entry relies on.
    return QStringLiteral("%1|%2|%3|%4").arg(name, type.toLower(), notNull ? "N" : "", key ? "K" : "");
}

using Table = QStringList;

// Both ends are included: 8 to 8 gives the single column itemfield8, and a from above to gives an
// empty list. The columns are nullable and outside the key.
inline Table range(const QString &stem, int from, int to, const QString &type)
{
    Table t;
    for (int i = from; i <= to; ++i)
        t << col(stem + QString::number(i), type);
    return t;
}

// The columns each table must end up with, per dialect. An earlier version
// made the id columns of the booking tables idWidth characters wide.
inline QMap<QString, Table> expectedSchema(Dialect d, int idWidth = 50)
{
    const bool local = d == Dialect::Local;
    // The SQL Server type is the default branch, so a dialect added to the enum would get its
    // types without any warning.
    auto pick = [d](const char *localT, const char *mysqlT, const char *odbcT, const char *ssT) {
        switch (d) {
        case Dialect::Local: return QString::fromLatin1(localT);
        case Dialect::MySQL: return QString::fromLatin1(mysqlT);
        case Dialect::PlainOdbc: return QString::fromLatin1(odbcT);
        default: return QString::fromLatin1(ssT);
        }
    };
    // Text columns of the loan tables: no width in the local file.
    auto lv = [local](const char *w) { return local ? QStringLiteral("varchar") : QString::fromLatin1(w); };
    const QString intType = pick("integer", "int(11)", "int", "int");
    // The helpers take const char *, so this array must stay a named variable: idType points into
    // its buffer and would dangle if the array were a temporary. With idWidth 30 the text is
    // "varchar(30)".
    const QByteArray idTypeText = QStringLiteral("varchar(%1)").arg(idWidth).toLatin1();
    const char *const idType = idTypeText.constData();

    QMap<QString, Table> s;
    // The ranges have to follow each other without a gap, because the position in the list is the
    // position in the table: 0, 1-7, 8, 9-18, 19-25, 26-35 and 36 make 37 columns. itemfield36 is
    // NOT NULL in the SQL Server form only.
    Table items{col("itemfield0", "varchar(50)", true, true)};
    items << range("itemfield", 1, 7, "varchar(100)") << range("itemfield", 8, 8, "varchar(150)")
          << range("itemfield", 9, 18, "varchar(50)") << range("itemfield", 19, 25, "varchar(150)")
          << range("itemfield", 26, 35, "varchar(50)")
          << col("itemfield36", pick("varchar(1024)", "text", "varchar(1024)", "text"), d == Dialect::SqlServer);
    s["items"] = items;
    // Users and locations share one layout apart from the stem: 37 columns of 50 characters,
    // except 9 with 90 and 20 with 150.
    for (const char *stem : {"userfield", "locfield"}) {
        const QString st = QLatin1String(stem);
        Table t{col(st + "0", "varchar(50)", true, true)};
        t << range(st, 1, 8, "varchar(50)") << range(st, 9, 9, "varchar(90)") << range(st, 10, 19, "varchar(50)")
          << range(st, 20, 20, "varchar(150)") << range(st, 21, 36, "varchar(50)");
        s[st == "userfield" ? "users" : "locations"] = t;
    }
    s["Pictures"] = Table{col("ID", "varchar(50)", true, true),
                          col("Picture", pick("Blob", "longblob", "Long VarBinary", "VARBINARY(MAX)"))};

    // Widths apply in the local file too, unlike in the loan tables, so idWidth changes itemid and
    // userid here in every dialect. There are 13 columns, so a log table cut at 12 ends with tax.
    const Table booking{col("date", "varchar(10)"),   col("time", "varchar(10)"),  col("seconds", "varchar(15)"),
                        col("itemid", idType),       col("userid", idType), col("username", "varchar(90)"),
                        col("status", "varchar(100)"), col("dispnum", "varchar(30)"), col("units", intType),
                        col("price", "varchar(10)"),  col("discount", "varchar(10)"), col("tax", "varchar(6)"),
                        col("serial", "varchar(50)")};
    s["quotes"] = booking;
    s["log"] = booking + Table{col("week", "varchar(10)"), col("usernamef", "varchar(50)"), col("gen", "varchar(50)")};
    s["transdata"] = Table{col("dispnum", "varchar(30)"), col("data1", "varchar(255)"), col("data2", "varchar(255)"),
                           col("data3", "varchar(255)"), col("data4", "varchar(255)"), col("data", "text", !local),
                           col("card", "varchar(10)"),  col("cash", "varchar(10)"),  col("date", "varchar(10)"),
                           col("time", "varchar(10)"),  col("week", "varchar(3)"),   col("paydate", "varchar(10)"),
                           col("terms", "varchar(10)")};
    // These nine columns open both curlist and reservelist, so an older table cut at nine ends
    // with units and lacks all that is appended below. In the local file lv drops the width, which
    // leaves idWidth without effect there.
    const Table loan{col("date", lv("varchar(10)")),   col("time", lv("varchar(10)")),
                     col("seconds", lv("varchar(15)")), col("itemid", lv(idType)),
                     col("userid", lv(idType)),         col("username", lv("varchar(90)")),
                     col("status", lv("varchar(100)")), col("dispnum", lv("varchar(30)")),
                     col("units", local ? QStringLiteral("integer") : intType)};
    s["curlist"] = loan + Table{col("serial", "varchar(50)"), col("duesecs", "varchar(15)"),
                                col("extras", "varchar(50)"), col("usernamef", "varchar(50)"),
                                col("gen", "varchar(50)")};
    s["reservelist"] = loan + Table{col("rstart", "varchar(200)"), col("rend", "varchar(200)"),
                                    col("rextras", "text", d == Dialect::SqlServer),
                                    col("usernamef", "varchar(50)"), col("gen", "varchar(50)")};
    s["loclist"] = Table{col("date", lv("varchar(10)")),   col("time", lv("varchar(10)")),
                         col("seconds", lv("varchar(15)")), col("itemid", lv(idType)),
                         col("locid", lv(idType)),          col("username", lv("varchar(90)"))};
    // units is a fractional or money type here, while the booking and loan tables hold it as an
    // integer.
    s["depositlist"] = Table{col("date", lv("varchar(10)")), col("time", lv("varchar(10)")),
                             col("userid", lv(idType)), col("units", pick("double", "double", "money", "money"))};
    s["complist"] = Table{col("date", lv("varchar(10)")),         col("time", lv("varchar(10)")),
                          col("seconds", lv("varchar(15)")),      col("masteritemid", lv(idType)),
                          col("itemid", lv(idType)),              col("username", lv("varchar(90)")),
                          col("itename", lv("varchar(90)"))};
    Table disp{col("num", "varchar(30)", true, true), col("dte", "varchar(10)"), col("tme", "varchar(10)"),
               col("sch", "varchar(30)")};
    // lb3 is the one wide column of lb0 to lb10. With four columns before these and six after,
    // disp has 21.
    for (int i = 0; i <= 10; ++i)
        disp << col(QStringLiteral("lb%1").arg(i), i == 3 ? "varchar(90)" : "varchar(30)");
    disp << col("e13", "varchar(150)") << col("e16", "varchar(30)") << col("e28", "varchar(30)")
         << col("e29", "varchar(30)") << col("e30", "varchar(30)") << col("box", "varchar(230)");
    s["disp"] = disp;
    return s;
}

// "CREATE TABLE" of an older table: the first n columns of a dialect, with
// the id columns the earlier version made.
inline QString oldTableSql(Dialect d, const QString &table, int n, int idWidth = 30)
{
    QStringList defs;
    // mid() returns a list of its own, so the loop does not depend on the temporary map, and an n
    // above the column count simply takes them all.
    for (const QString &c : expectedSchema(d, idWidth)[table].mid(0, n)) {
        const QStringList f = c.split('|');
        // An entry splits into four fields because split() keeps empty ones, so f[3] exists. The
        // key is tested first since a key column is marked N as well: "itemfield0|varchar(50)|N|K"
        // becomes "itemfield0 varchar(50) NOT NULL PRIMARY KEY".
        defs << f[0] + " " + f[1] + (f[3] == "K" ? " NOT NULL PRIMARY KEY" : (f[2] == "N" ? " NOT NULL" : ""));
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(table, defs.join(", "));
}

// The tables the start-up check makes in each logical database.
inline const QStringList &logTables()
{
    // One shared constant, not in sorted order: a caller that compares it with a sorted table list
    // has to copy and sort it first. disp is left out.
    static const QStringList t{"log", "transdata", "curlist", "loclist", "complist", "quotes", "reservelist",
                               "depositlist"};
    return t;
}

// ---- Reading what a live database holds ----

// The columns of a table of a SQLite file, from the sqlite3 tool.
inline Table sqliteColumns(const QString &file, const QString &table)
{
    Table t;
    const QString out = testutil::sqlite3(file, QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    for (const QString &line : out.split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split('|');  // cid|name|type|notnull|default|pk
        // An empty default still leaves its place between the separators, so such a row has six
        // fields too. pk is the position within the key, counted from 1, hence the test against
        // "0". A missing table prints no rows and gives an empty list.
        if (f.size() >= 6)
            t << col(f[1], f[2], f[3] == "1", f[5] != "0");
    }
    return t;
}

inline QStringList sqliteTables(const QString &file)
{
    QStringList t = testutil::sqlite3(file, QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"))
                        .split('\n', Qt::SkipEmptyParts);
    // This order puts capitals before small letters, so "Pictures" comes before "items", and an
    // expected list must be written or sorted the same way.
    t.sort();
    return t;
}

// The MariaDB client, run against the live test server, reading the
// schema back from information_schema.
struct MariaDb : testutil::MariaDbClient {
    static MariaDb fromEnv() { return MariaDb{MariaDbClient::fromEnv()}; }
    Table columns(const QString &db, const QString &table) const
    {
        Table t;
        // COLUMN_TYPE is read because it includes the width, as in "varchar(50)" or "int(11)",
        // which the expected lists hold too.
        const QString out = run(QStringLiteral("SELECT COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, COLUMN_KEY FROM "
                                               "information_schema.COLUMNS WHERE TABLE_SCHEMA='%1' AND "
                                               "TABLE_NAME='%2' ORDER BY ORDINAL_POSITION")
                                    .arg(db, table));
        for (const QString &line : out.split('\n', Qt::SkipEmptyParts)) {
            // Only "PRI" counts as a key. A column with an ordinary index shows "MUL" and gives
            // the same entry as one without, so the indexes on the booking tables do not disturb
            // the comparison.
            const QStringList f = line.split('\t');
            // The output is trimmed: the last row may lose an empty key field.
            if (f.size() >= 3)
                t << col(f[0], f[1], f[2] == "NO", f.value(3) == "PRI");
        }
        return t;
    }
    QStringList tables(const QString &db) const
    {
        QStringList t = run(QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                                           "TABLE_SCHEMA='%1' ORDER BY TABLE_NAME")
                                .arg(db))
                            .split('\n', Qt::SkipEmptyParts);
        // The server sorts by its own collation, which may ignore case; sorting again gives the
        // same order as sort() on the expected lists.
        t.sort();
        return t;
    }
};

// ---- A handle that records statements (SQL Server form) ----

class FakeRecordSet : public databaseutils::RecordSet {
public:
    // An empty result that knows just its column count: it is at both ends at once, has no rows
    // and returns null for any field.
    explicit FakeRecordSet(int fields) : m_fields(fields) {}
    bool atEOF() const override { return true; }
    bool atBOF() const override { return true; }
    void MoveNext() override {}
    void MovePrevious() override {}
    void MoveFirst() override {}
    void MoveLast() override {}
    databaseutils::FieldPtr Field(const QString &) const override { return nullptr; }
    databaseutils::FieldPtr IdxField(int) const override { return nullptr; }
    int FieldCount() const override { return m_fields; }
    int RecordCount() const override { return 0; }
    void Close() override {}

private:
    int m_fields;
};

// Keeps the tables its statements make (names compared ignoring case, as
// SQL Server does) and answers the probes from them.
class RecordingDb : public databaseutils::Database {
public:
    explicit RecordingDb(int type) : m_type(type) {}
    int serverType() const override { return m_type; }
    databaseutils::RecordSetPtr SQLSelect(const QString &sql, const QVariantList &) override
    {
        clearError();
        selects << sql;
        // Just the bare form "SELECT * FROM name" is answered, keywords in capitals. Another query
        // gets the missing-object error even when its table exists.
        static const QRegularExpression re(QStringLiteral("^SELECT \\* FROM (\\w+)$"));
        const auto m = re.match(sql);
        const QString t = m.captured(1).toLower();
        if (m.hasMatch() && tables.contains(t))
            return std::make_shared<FakeRecordSet>(tables[t].size());
        // 208 is the number SQL Server itself gives for an unknown object. The name in the message
        // is empty when the query had another form.
        setError(QStringLiteral("Invalid object name '%1'.").arg(m.captured(1)), 208);
        return nullptr;
    }
    bool SQLExecute(const QString &sql, const QVariantList &) override
    {
        clearError();
        // Recorded before it is applied, so the list also holds refused statements, in the order
        // sent.
        statements << sql;
        if (apply(sql))
            return true;
        setError(QStringLiteral("refused: ") + sql, 1);
        return false;
    }
    // Ending a transaction only clears the flag: the tables keep what was applied, after
    // Rollback() as well.
    bool Commit() override { m_inTransaction = false; return true; }
    bool Rollback() override { m_inTransaction = false; return true; }
    void Close() override {}
    bool isOpen() const override { return true; }
    bool BeginTransaction() override { m_inTransaction = true; return true; }

    QMap<QString, Table> tables;  // lower-case name -> columns
    QMap<QString, QString> tableNames;  // lower-case name -> name as created
    QStringList statements;
    QStringList selects;

private:
    // Column text "name type [NOT NULL] [DEFAULT x]" as a column entry.
    static QString parseColumn(const QString &text, const QStringList &keys)
    {
        QString rest = text.trimmed();
        const QString name = rest.section(' ', 0, 0);
        rest = rest.section(' ', 1);
        // Read before the text is cut down, since the steps below remove the words it looks for.
        const bool notNull = rest.contains(QLatin1String("NOT NULL"), Qt::CaseInsensitive);
        // DEFAULT goes first because the next pattern finds NOT NULL only at the end: "varchar(15)
        // NOT NULL DEFAULT ''" becomes "varchar(15) NOT NULL" and then "varchar(15)".
        rest.remove(QRegularExpression(QStringLiteral("\\s+DEFAULT\\s+.*$"), QRegularExpression::CaseInsensitiveOption));
        rest.remove(QRegularExpression(QStringLiteral("\\s+NOT NULL$"), QRegularExpression::CaseInsensitiveOption));
        return col(name, rest.trimmed(), notNull, keys.contains(name));
    }
    bool apply(const QString &sql)
    {
        static const QRegularExpression create(QStringLiteral("^create table (\\w+)\\s*\\((.*)\\)$"),
                                               QRegularExpression::CaseInsensitiveOption);
        // "ADD COLUMN" is refused on purpose by the lookahead, as SQL Server takes the column name
        // straight after ADD.
        static const QRegularExpression alter(QStringLiteral("^alter table (\\w+) add (?!column )(\\w+ .*)$"),
                                              QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression key(QStringLiteral("primary key\\s*\\((\\w+)\\)"),
                                            QRegularExpression::CaseInsensitiveOption);
        if (auto m = create.match(sql); m.hasMatch()) {
            const QString t = m.captured(1).toLower();
            if (tables.contains(t))
                return false;
            QString body = m.captured(2);
            QStringList keys;
            if (auto k = key.match(body); k.hasMatch()) {
                keys << k.captured(1);
                // The key clause must go before the split at commas, or it would be read as a
                // column. Removing it from "num varchar(30) NOT NULL, PRIMARY KEY (num)" leaves a
                // blank last piece, which SkipEmptyParts keeps and the trimmed test below drops.
                body.remove(k.capturedStart(0), k.capturedLength(0));
            }
            Table cols;
            for (const QString &c : body.split(',', Qt::SkipEmptyParts))
                if (!c.trimmed().isEmpty())
                    cols << parseColumn(c, keys);
            tables[t] = cols;
            tableNames[t] = m.captured(1);
            return true;
        }
        if (auto m = alter.match(sql); m.hasMatch()) {
            const QString t = m.captured(1).toLower();
            if (!tables.contains(t))
                return false;
            const QString c = parseColumn(m.captured(2), {});
            for (const QString &existing : tables[t])
                if (existing.section('|', 0, 0).compare(c.section('|', 0, 0), Qt::CaseInsensitive) == 0)
                    return false;
            // Appended at the end, where ADD puts a new column, so the order of the ALTER
            // statements shows in the comparison.
            tables[t] << c;
            return true;
        }
        // Statements of any other kind are refused, so SQLExecute() reports them as errors.
        return false;
    }
    int m_type;
};

} // namespace schematest
