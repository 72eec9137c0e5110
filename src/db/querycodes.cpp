#include "db/querycodes.h"

#include "state/runstate.h"
#include "db/databaseutils.h"
#include "db/layoutquery.h"

#include <QList>
#include <QRegularExpression>

namespace databaseutils {

namespace {

// Where a code starts at i: 3 for "d%<", 2 for "%<", 0 for none.
int codeStart(const QString &s, qsizetype i)
{
    if (i + 2 < s.size() && (s[i] == QLatin1Char('d') || s[i] == QLatin1Char('D')) && s[i + 1] == QLatin1Char('%') &&
        s[i + 2] == QLatin1Char('<'))
        return 3;
    if (i + 1 < s.size() && s[i] == QLatin1Char('%') && s[i + 1] == QLatin1Char('<'))
        return 2;
    return 0;
}

QVariant bindable(const QString &v)
{
    // No value (a date code whose entry gives no day): NULL, which
    // compares with nothing.
    if (v.isNull())
        return QVariant(QMetaType::fromType<QString>());
    static const QRegularExpression number(QStringLiteral("^-?[0-9]{1,18}$"));
    if (number.match(v).hasMatch())
        return v.toLongLong();
    return v;
}

// A quoted literal's text is a text even when a code in it came to nothing:
// the database reads a null string as NULL, and `field = NULL` matches no
// record, where the quotes the layout wrote ask for the records whose field
// is empty.
QString literalText(const QString &v) { return v.isNull() ? QString(QLatin1String("")) : v; }

QStringList partsOf(const CodeValue &v) { return v.parts.isEmpty() ? QStringList{QString()} : v.parts; }

} // namespace

bool hasQueryCodes(const QString &sql) { return sql.contains(QLatin1String("%<")); }

BoundQuery bindQueryCodes(const QString &sql, const CodeValueFn &valueOf)
{
    BoundQuery out;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto value = [&](const QString &name) { return valueOf ? partsOf(valueOf(name)) : QStringList{QString()}; };
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A literal: its text up to the closing quote, doubled quotes undone.
            const QChar q = c;
            qsizetype j = i + 1;
            QString before;          // literal text before the first many-part code
            QString after;           // literal text after it
            QStringList manyParts;   // that code's parts
            bool anyCode = false;
            bool closed = false;
            QString *text = &before;
            while (j < n) {
                if (sql[j] == q) {
                    if (j + 1 < n && sql[j + 1] == q) {
                        text->append(q);
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                const int k = codeStart(sql, j);
                if (k > 0) {
                    const qsizetype end = sql.indexOf(QLatin1Char('>'), j + k);
                    const qsizetype quoteAt = sql.indexOf(q, j + k);
                    if (end >= 0 && (quoteAt < 0 || end < quoteAt)) {
                        const QString name = (k == 3 ? QStringLiteral("d") : QString()) + sql.mid(j + k, end - j - k);
                        const QStringList parts = value(name);
                        anyCode = true;
                        if (parts.size() > 1 && manyParts.isEmpty()) {
                            manyParts = parts;
                            text = &after;
                        } else {
                            text->append(parts.join(QLatin1Char(',')));
                        }
                        j = end + 1;
                        continue;
                    }
                }
                text->append(sql[j]);
                ++j;
            }
            if (!anyCode || !closed) {
                // No code in it (or no end to it): the literal stays SQL text.
                const qsizetype stop = closed ? j + 1 : n;
                out.sql += sql.mid(i, stop - i);
                i = stop;
                continue;
            }
            if (manyParts.isEmpty()) {
                out.sql += QLatin1Char('?');
                out.values << literalText(before);
            } else {
                for (int p = 0; p < manyParts.size(); ++p) {
                    if (p > 0)
                        out.sql += QLatin1String(" or itemfield0 = ");
                    out.sql += QLatin1Char('?');
                    QString v = manyParts[p];
                    if (p == 0)
                        v.prepend(before);
                    if (p == manyParts.size() - 1)
                        v.append(after);
                    out.values << literalText(v);
                }
            }
            i = j + 1;
            continue;
        }
        const int k = codeStart(sql, i);
        if (k > 0) {
            const qsizetype end = sql.indexOf(QLatin1Char('>'), i + k);
            if (end < 0) {
                out.sql += sql.mid(i);
                break;
            }
            const QString name = (k == 3 ? QStringLiteral("d") : QString()) + sql.mid(i + k, end - i - k);
            const QStringList parts = value(name);
            for (int p = 0; p < parts.size(); ++p) {
                if (p > 0)
                    out.sql += QLatin1String(" or itemfield0 = ");
                out.sql += QLatin1Char('?');
                out.values << bindable(parts[p]);
            }
            i = end + 1;
            continue;
        }
        out.sql += c;
        ++i;
    }
    return out;
}

namespace {

// One way a server can read a statement's text. A dialect is one or more
// readings: the MySQL family reads a backslash in a literal as an escape or
// not depending on the session's sql_mode, and an ODBC source may be any
// server, so every reading that may apply has to find one read-only SELECT.
struct Reading {
    bool backslashInSingle;  // '\'' does not end a '...' literal
    bool backslashInDouble;  // nor '\"' a "..." one
    bool backquotes;         // `name` is a quoted name
    bool brackets;           // [name] is a quoted name
    bool bracketDoubling;    // "]]" stands for "]" inside one
    bool dashNeedsBlank;     // "--" starts a comment only before a blank or a control character
    bool batches;            // a new statement may begin without ";" (Transact-SQL)
};

constexpr Reading kSqlite{false, false, true, true, false, false, false};
constexpr Reading kMySql{true, true, true, false, false, true, false};
constexpr Reading kMySqlNoBackslash{false, false, true, false, false, true, false};
constexpr Reading kMySqlAnsiQuotes{true, false, true, false, false, true, false};
constexpr Reading kSqlServer{false, false, false, true, true, false, true};

QList<Reading> readingsOf(SqlDialect d)
{
    switch (d) {
    case SqlDialect::SQLite:
        return {kSqlite};
    case SqlDialect::MySql:
        return {kMySql, kMySqlNoBackslash, kMySqlAnsiQuotes};
    case SqlDialect::SqlServer:
        return {kSqlServer};
    case SqlDialect::Any:
        break;
    }
    return {kSqlite, kMySql, kMySqlNoBackslash, kMySqlAnsiQuotes, kSqlServer};
}

// Words that change data or run something else wherever they stand: no
// server lets them into a SELECT except as a second statement or a side
// effect. INTO also covers SELECT ... INTO a table, a variable or a file.
const QRegularExpression &bannedEverywhere()
{
    static const QRegularExpression re(
        QStringLiteral("\\b(into|delete|update|drop|create|alter|grant|revoke|insert(?!\\s*\\()|"
                       "lock\\s+in\\s+share\\s+mode|load_file|sleep|benchmark)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Transact-SQL runs a batch whose statements need no ";" between them: a
// word that begins a statement other than a SELECT (and is not a function
// inside one) starts a second statement there.
const QRegularExpression &batchStarters()
{
    static const QRegularExpression re(
        QStringLiteral("\\b(insert|merge|truncate|exec|execute|declare|set|use|deny|begin|commit|rollback|save|"
                       "backup|restore|dbcc|kill|shutdown|reconfigure|waitfor|bulk|openrowset|opendatasource|"
                       "openquery|writetext|updatetext|readtext|checkpoint|goto|if|while|return|print|raiserror|"
                       "throw|setuser|revert|enable|disable)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The statement's own words as this reading splits it, literals and quoted
// names each standing as " ? ", line comments left out; or why it cannot
// be read.
QString wordsOf(const QString &sql, const Reading &r, QString *words)
{
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        QChar close;
        bool backslash = false;
        bool doubling = true;
        if (c == QLatin1Char('\'')) {
            close = c, backslash = r.backslashInSingle;
        } else if (c == QLatin1Char('"')) {
            close = c, backslash = r.backslashInDouble;
        } else if (c == QLatin1Char('`') && r.backquotes) {
            close = c;
        } else if (c == QLatin1Char('[') && r.brackets) {
            close = QLatin1Char(']'), doubling = r.bracketDoubling;
        }
        if (!close.isNull()) {
            qsizetype j = i + 1;
            for (; j < n; ++j) {
                if (sql[j] == close) {
                    if (doubling && j + 1 < n && sql[j + 1] == close) {
                        ++j;
                        continue;
                    }
                    break;
                }
                if (backslash && sql[j] == QLatin1Char('\\'))
                    ++j;
            }
            if (j >= n)
                return QStringLiteral("a quoted text is not closed");
            *words += QLatin1String(" ? ");
            i = j;
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-') &&
            (!r.dashNeedsBlank || i + 2 >= n || sql[i + 2].unicode() <= 0x20)) {
            const qsizetype eol = sql.indexOf(QLatin1Char('\n'), i);
            if (eol < 0)
                break;
            *words += QLatin1Char(' ');
            i = eol;
            continue;
        }
        // "#" starts a comment on MySQL; a block comment may be run there
        // ("/*! ... */"); neither has a place in a layout's query.
        if (c == QLatin1Char('#') || (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')))
            return QStringLiteral("comments are not allowed");
        *words += c;
    }
    return {};
}

QString readingProblem(const QString &sql, const Reading &r)
{
    QString words;
    const QString unreadable = wordsOf(sql, r, &words);
    if (!unreadable.isEmpty())
        return unreadable;
    QString w = words.trimmed();
    while (w.endsWith(QLatin1Char(';')))
        w.chop(1), w = w.trimmed();
    if (w.contains(QLatin1Char(';')))
        return QStringLiteral("only one statement may run");
    static const QRegularExpression first(QStringLiteral("^\\(*\\s*select\\b"), QRegularExpression::CaseInsensitiveOption);
    if (!first.match(w).hasMatch())
        return QStringLiteral("only a SELECT may run");
    QRegularExpressionMatch m = bannedEverywhere().match(w);
    if (!m.hasMatch() && r.batches)
        m = batchStarters().match(w);
    if (m.hasMatch())
        return QStringLiteral("\"%1\" is not allowed in a query").arg(m.captured(1).simplified());
    return {};
}

// What MySQL/MariaDB would reach beyond the database a query is sent to:
// its server variables ("@@datadir"), the server's own databases by name
// (mysql.user, information_schema.processlist) and any name of three parts
// (database, table, column). Literals are skipped (either quote, a
// backslash escaping), quoted names read as names; with ansiQuotes "..."
// is a quoted name too, as a session whose sql_mode holds ANSI_QUOTES
// reads it.
QString mysqlReachProblem(const QString &sql, bool ansiQuotes)
{
    static const QStringList serverDatabases{QStringLiteral("mysql"), QStringLiteral("information_schema"),
                                             QStringLiteral("performance_schema"), QStringLiteral("sys")};
    QStringList tokens;  // names, "." and "" for anything else
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('"') && ansiQuotes) {
            QString name;
            qsizetype j = i + 1;
            for (; j < n; ++j) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        name += c;
                        ++j;
                        continue;
                    }
                    break;
                }
                name += sql[j];
            }
            tokens << name;
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n && sql[j] != c)
                j += sql[j] == QLatin1Char('\\') ? 2 : 1;
            tokens << QString();
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('`')) {
            const qsizetype j = sql.indexOf(QLatin1Char('`'), i + 1);
            tokens << (j < 0 ? sql.mid(i + 1) : sql.mid(i + 1, j - i - 1));
            i = j < 0 ? n : j + 1;
            continue;
        }
        if (c == QLatin1Char('@') && i + 1 < n && sql[i + 1] == QLatin1Char('@'))
            return QStringLiteral("server variables are not allowed");
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')) {
            qsizetype j = i;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') || sql[j] == QLatin1Char('$')))
                ++j;
            tokens << sql.mid(i, j - i);
            i = j;
            continue;
        }
        if (!c.isSpace())
            tokens << (c == QLatin1Char('.') ? QStringLiteral(".") : QString());
        ++i;
    }
    for (qsizetype k = 0; k + 1 < tokens.size(); ++k) {
        const QString &t = tokens.at(k);
        if (t.isEmpty() || t == QLatin1String(".") || tokens.at(k + 1) != QLatin1String("."))
            continue;
        if (serverDatabases.contains(t, Qt::CaseInsensitive))
            return QStringLiteral("the server's own databases are not allowed");
        if (k + 3 < tokens.size() && !tokens.at(k + 2).isEmpty() && tokens.at(k + 2) != QLatin1String(".") &&
            tokens.at(k + 3) == QLatin1String("."))
            return QStringLiteral("names of other databases are not allowed");
    }
    return {};
}

} // namespace

SqlDialect dialectOfServer(int serverType)
{
    switch (serverType) {
    case 0:
        return SqlDialect::SQLite;
    case 1:
        return SqlDialect::MySql;
    case 5:
        return SqlDialect::SqlServer;
    default:
        // An ODBC source or the own server: the server behind is not known here.
        return SqlDialect::Any;
    }
}

QString readOnlySelectProblem(const QString &sql, SqlDialect dialect)
{
    for (const Reading &r : readingsOf(dialect)) {
        const QString problem = readingProblem(sql, r);
        if (!problem.isEmpty())
            return problem;
    }
    // The session's sql_mode decides whether "..." is a literal or a name:
    // read both ways, whichever the connection's session has.
    if (dialect == SqlDialect::MySql || dialect == SqlDialect::Any) {
        const QString problem = mysqlReachProblem(sql, false);
        return problem.isEmpty() ? mysqlReachProblem(sql, true) : problem;
    }
    return {};
}

QString readOnlySelectProblem(const QString &sql)
{
    // Every logical database of an ODBC set-up is its one shared source:
    // read as the server its driver names.
    if (datastore::dbconn.server == 2 && databaseutils::dbg1)
        return readOnlySelectProblem(sql, dialectOf(databaseutils::dbg1));
    return readOnlySelectProblem(sql, dialectOfServer(datastore::dbconn.server));
}

} // namespace databaseutils
