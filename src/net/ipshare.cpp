#include "net/ipshare.h"

#include "state/runstate.h"
#include "db/databaseutils.h"
#include "db/layoutquery.h"
#include "db/quiet.h"
#include "records/commit.h"
#include "records/save.h"
#include "net/statementtime.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QSqlQuery>
#include <QTimer>

#include <sqlite3.h>
#include <sys/stat.h>

namespace net {

using namespace databaseutils;

namespace {

const QByteArray kInvalid = QByteArrayLiteral("Invalid Command");
const QByteArray kBrowser = QByteArrayLiteral(", if you are using a web browser to access this interface it will not work.");
const QByteArray kNoRecords = QByteArrayLiteral("No Records Returned");

// The configured name of the logical database a request names (letter case
// ignored); empty when it names none.
QString logicalDatabase(const QString &name)
{
    for (const QString *base : {&init::itemsbase, &init::userbase, &init::locbase, &init::logbase, &init::dispbase})
        if (!base->isEmpty() && base->compare(name, Qt::CaseInsensitive) == 0)
            return *base;
    return {};
}

Dialect dialectNow() { return datastore::server == 1 ? Dialect::MySql : Dialect::SQLite; }

// The reply of a query's result: the rows of the window asked for, each
// value followed by "|" and each row by CR.
QByteArray rowsReply(Database &db, const RecordSetPtr &rs, const ShareLine &line)
{
    if (!rs || rs->FieldCount() == 0)
        return db.Error() ? db.ErrorMessage().toUtf8() : kNoRecords;
    QByteArray reply;
    const int columns = rs->FieldCount();
    for (int row = 0; !rs->atEOF() && row <= line.last; ++row, rs->MoveNext()) {
        if (row < line.first)
            continue;
        QString text;
        for (int c = 1; c <= columns; ++c) {
            const FieldPtr f = rs->IdxField(c);
            text += shareValue(f ? f->StringValue() : QString());
            text += QLatin1Char('|');
        }
        text += QLatin1Char('\r');
        reply += text.toUtf8();
    }
    rs->Close();
    if (reply.trimmed().isEmpty())
        reply = kNoRecords;
    return reply;
}

// Queries on a local database file share one open connection while lines
// keep coming: opening one (the file, its catalogue read and checked) costs
// more than a typical query, and a peer's lines come one connection each.
// The connection serves queries alone and is read-only (query_only) for its
// whole life; statements open their own as before. It is let go after two
// seconds without a query, when the file at its path is no longer the file
// it opened (a restore or a new database put another in its place), when
// the local file is no longer the database in use, and when a query finds
// the file unusable.
class KeptQueryConnection {
public:
    static KeptQueryConnection &instance()
    {
        static KeptQueryConnection kept;
        return kept;
    }
    // The connection for a query on that logical database; none when the
    // database cannot be opened (the caller replies as for a failed open),
    // and *none set when there is no connection to keep (the caller opens
    // one of its own).
    DbHandle open(const QString &database, bool *none)
    {
        *none = false;
        const QString path = databaseutils::localdbpath(database);
        const QByteArray file = QFile::encodeName(path);
        struct stat now {};
        if (m_db && m_db->isOpen() && path == m_path && ::stat(file.constData(), &now) == 0 &&
            now.st_dev == m_dev && now.st_ino == m_ino) {
            idle()->start();
            return m_db;
        }
        drop();
        struct stat before {}, after {};
        const bool known = ::stat(file.constData(), &before) == 0;
        DbHandle db = databaseutils::dbopen(database);
        if (!db)
            return nullptr;
        auto *qt = dynamic_cast<QtDatabase *>(db.get());
        // Kept only when it is surely the file now at that path (not one
        // swapped in while it opened) and it takes the read-only setting.
        if (!known || ::stat(file.constData(), &after) != 0 || after.st_dev != before.st_dev ||
            after.st_ino != before.st_ino || !qt || qt->serverType() != 0 ||
            !QSqlQuery(qt->db()).exec(QStringLiteral("PRAGMA query_only = 1"))) {
            databaseutils::dbclose(db);
            *none = true;
            return nullptr;
        }
        m_db = db;
        m_path = path;
        m_dev = after.st_dev;
        m_ino = after.st_ino;
        idle()->start();
        return m_db;
    }
    void drop()
    {
        if (m_idle)
            m_idle->stop();
        if (m_db)
            databaseutils::dbclose(m_db);
        m_db.reset();
        m_path.clear();
    }

private:
    QTimer *idle()
    {
        if (!m_idle) {
            // Owned by the application: it goes before the database driver
            // does, and lets the connection go as it goes.
            m_idle = new QTimer(QCoreApplication::instance());
            m_idle->setSingleShot(true);
            m_idle->setInterval(2000);
            QObject::connect(m_idle, &QTimer::timeout, [this] { drop(); });
            QObject::connect(m_idle, &QObject::destroyed, [this] {
                m_idle = nullptr;
                drop();
            });
        }
        return m_idle;
    }
    DbHandle m_db;
    QString m_path;
    dev_t m_dev = 0;
    ino_t m_ino = 0;
    QTimer *m_idle = nullptr;
};

// True when a query's failure says the file itself is unusable (not a
// database, damaged, unreadable): a connection kept on it is not asked again.
bool fileUnusable(int code)
{
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
        return true;
    default:
        return false;
    }
}

QByteArray query(const QString &database, const ShareLine &line)
{
    const QString problem =
        databaseutils::readOnlySelectProblem(line.statement, databaseutils::dialectOfServer(datastore::server));
    if (!problem.isEmpty())
        return problem.toUtf8();
    if (datastore::server == 0) {
        KeptQueryConnection &kept = KeptQueryConnection::instance();
        bool none = false;
        const DbHandle db = kept.open(database, &none);
        if (!db && !none)
            return {};
        if (db) {
            StatementTime limit(db);
            const RecordSetPtr rs = db->SQLSelect(line.statement);
            if (rs || !fileUnusable(db->ErrorCode()))
                return rowsReply(*db, rs, line);
            // Asked again below on a connection of its own, which says
            // what is wrong with the file as a first open does.
            kept.drop();
        }
    }
    const DbHandle db = databaseutils::dbopen(database);
    if (!db)
        return {};
    QByteArray reply;
    {
        StatementTime limit(db);
        reply = rowsReply(*db, databaseutils::selectreadonly(db, line.statement), line);
    }
    databaseutils::dbclose(db);
    return reply;
}

QByteArray statement(const QString &database, const ShareLine &line)
{
    if (datastore::readonlymode())
        return QByteArrayLiteral("This database is read only");
    const QString problem = statementProblem(line.statement, dialectNow());
    if (!problem.isEmpty())
        return problem.toUtf8();
    // An insert into a record table: a stored id is refused before the
    // statement runs, and the record count moves once the row is in.
    int *counter = nullptr;
    if (line.statement.contains(QLatin1String("insert"), Qt::CaseInsensitive)) {
        const QString table = line.statement.split(QLatin1Char(' ')).value(2).toLower();
        static const QList<QPair<QString, int *>> tables{{QStringLiteral("items"), &init::numitems},
                                                         {QStringLiteral("users"), &init::numusers},
                                                         {QStringLiteral("locations"), &init::numlocations}};
        for (const auto &t : tables) {
            if (table != t.first)
                continue;
            const QString id = line.statement.split(QLatin1Char('\'')).value(1);
            if (datastore::recordalreadyexists(t.first, id, 2))
                return QByteArrayLiteral("Record already exists");
            counter = t.second;
        }
    }
    const DbHandle db = databaseutils::dbopen(database);
    if (!db)
        return {};
    bool ok = false;
    {
        // Its handler leaves the connection before the connection closes.
        StatementTime limit(db);
        ok = databaseutils::datasqlexecute(db, line.statement);
    }
    const QString error = db->ErrorMessage();
    databaseutils::dbclose(db);
    if (!ok)
        return error.isEmpty() ? QByteArrayLiteral("The statement failed") : error.toUtf8();
    if (counter)
        ++*counter;
    return QByteArrayLiteral("OK");
}

} // namespace

QByteArray sqlselect(const ShareLine &line)
{
    if (line.state == ShareLine::Syntax)
        return kShareSyntax;
    if (line.database.left(3).compare(QLatin1String("GET"), Qt::CaseInsensitive) == 0)
        return kInvalid + kBrowser;
    const QString database = logicalDatabase(line.database);
    if (database.isEmpty())
        return kInvalid;
    databaseutils::Quiet quiet;
    try {
        if (line.statement.left(6).compare(QLatin1String("select"), Qt::CaseInsensitive) == 0)
            return query(database, line);
        return statement(database, line);
    } catch (...) {
        qWarning().noquote() << QStringLiteral("The IP share could not handle a request on %1.").arg(database);
        return {};
    }
}

IpShareServer::IpShareServer(QObject *parent)
    : Server(QStringLiteral("IP-share server"), QStringLiteral("ipsharepeers"), parent)
{
    Port = 2081;
    // A statement may run ten seconds; the line itself has as long again.
    RequestTime = 20000;
}

void IpShareServer::StopListening()
{
    Server::StopListening();
    KeptQueryConnection::instance().drop();
}

Outcome IpShareServer::take(const QByteArray &buffer, bool)
{
    const ShareLine line = parseShareLine(buffer);
    switch (line.state) {
    case ShareLine::NeedMore:
        return Outcome::more();
    case ShareLine::TooLong:
        return Outcome::close();
    case ShareLine::Syntax:
    case ShareLine::Complete:
        break;
    }
    // An empty reply (the database could not be opened) is the end of the
    // stream at once.
    return Outcome::answer(sqlselect(line));
}

} // namespace net
