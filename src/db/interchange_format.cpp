#include "db/interchange_p.h"
#include "db/databaseutils.h"
#include "db/layoutquery.h"
#include "state/yield.h"

#include "state/appstate.h"
#include "state/runstate.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace databaseutils::interchange {

QString exportsFolder()
{
    const QString support = AppState::supportLoc();
    if (support.isEmpty())
        return {};
    return QDir(support).filePath(QStringLiteral("Exports"));
}

QString exportFile(const QString &dbname)
{
    const QString folder = exportsFolder();
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(dbname + QStringLiteral(".TXT"));
}

QStringList upgradeDatabases()
{
    QStringList names;
    for (const QString &name : {init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.logbase, init::dbNames.locbase})
        if (!names.contains(name))
            names << name;
    return names;
}

bool isPictureTable(const QString &table) { return table.contains(QLatin1String("picture"), Qt::CaseInsensitive); }

bool isPictureColumn(const QString &column)
{
    return column.compare(QLatin1String("Picture"), Qt::CaseInsensitive) == 0;
}

namespace {

// A backslash is doubled when what follows it in the written text would
// otherwise read as an escape: the letters r and n, a comma, a backslash, or
// a CR or LF (which are written as escapes that begin with a backslash).
bool needsDoubling(QChar next)
{
    switch (next.unicode()) {
    case 'r':
    case 'n':
    case ',':
    case '\\':
    case '\r':
    case '\n':
        return true;
    default:
        return false;
    }
}

QString escape(const QString &value, bool quoted)
{
    QString out;
    out.reserve(value.size() + 8);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        switch (c.unicode()) {
        case '\'':
            out += quoted ? QStringLiteral("''") : QStringLiteral("'");
            break;
        case '\r':
            out += QStringLiteral("\\r");
            break;
        case '\n':
            out += QStringLiteral("\\n");
            break;
        case ',':
            out += quoted ? QStringLiteral(",") : QStringLiteral("\\,");
            break;
        case '\\':
            // Without quotes the value ends at a comma, so a last backslash
            // stands before one and is doubled too.
            if (i + 1 < value.size() ? needsDoubling(value.at(i + 1)) : !quoted)
                out += QStringLiteral("\\\\");
            else
                out += QLatin1Char('\\');
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

QString escapePlain(const QString &value) { return escape(value, true); }
QString escapeBare(const QString &value) { return escape(value, false); }

QString unescape(const QString &text)
{
    if (!text.contains(QLatin1Char('\\')))
        return text;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar n = text.at(i + 1);
            if (n == QLatin1Char('\\') || n == QLatin1Char(',')) {
                out += n;
                ++i;
                continue;
            }
            if (n == QLatin1Char('r')) {
                out += QLatin1Char('\r');
                ++i;
                continue;
            }
            if (n == QLatin1Char('n')) {
                out += QLatin1Char('\n');
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

bool tableNames(const DbHandle &db, QStringList &names)
{
    auto *q = dynamic_cast<QtDatabase *>(db.get());
    if (!q || !q->isOpen())
        return false;
    names.clear();
    QStringList all;
    if (db->serverType() == 2 && sqlServerOf(db) == 1) {
        // MariaDB's ODBC driver lists the tables of every database on the
        // server (the server's own "mysql" among them): only the source's.
        QSqlQuery list(q->db());
        if (!list.exec(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = DATABASE() "
                                      "AND table_type = 'BASE TABLE' ORDER BY table_name")))
            return false;
        while (list.next())
            all << list.value(0).toString();
    } else {
        all = q->db().tables(QSql::Tables);
    }
    for (const QString &t : all) {
        // SQLite's own bookkeeping tables are not data of this program.
        if (db->serverType() == 0 && t.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            continue;
        names << t;
    }
    return true;
}

bool tableColumns(const DbHandle &db, const QString &table, QList<Column> &columns)
{
    auto *q = dynamic_cast<QtDatabase *>(db.get());
    if (!q || !q->isOpen())
        return false;
    columns.clear();
    QSqlRecord rec = q->db().record(table);
    if (rec.isEmpty() && db->serverType() == 2) {
        // MariaDB's ODBC driver gives no columns for the catalogue call Qt
        // makes; a query of no rows describes them as well.
        QSqlQuery probe(q->db());
        if (probe.exec(QStringLiteral("SELECT * FROM ") + quoteIdentifier(table, sqlServerOf(db)) +
                       QStringLiteral(" WHERE 1 = 0")))
            rec = probe.record();
    }
    for (int i = 0; i < rec.count(); ++i) {
        const QSqlField f = rec.field(i);
        Column c;
        c.name = f.name();
        switch (f.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Bool:
            c.numeric = true;
            break;
        default:
            break;
        }
        columns << c;
    }
    return true;
}

void letEventsRun()
{
    if (QCoreApplication::instance())
        yielding::yield();
}

} // namespace databaseutils::interchange
