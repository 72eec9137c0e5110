#include "net/ipshare.h"

#include "state/runstate.h"
#include "db/databaseutils.h"
#include "db/layoutquery.h"
#include "db/quiet.h"
#include "records/commit.h"
#include "records/save.h"
#include "net/statementtime.h"

#include <QDebug>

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

QByteArray query(const QString &database, const ShareLine &line)
{
    const QString problem =
        databaseutils::readOnlySelectProblem(line.statement, databaseutils::dialectOfServer(datastore::server));
    if (!problem.isEmpty())
        return problem.toUtf8();
    const DbHandle db = databaseutils::dbopen(database);
    if (!db)
        return {};
    StatementTime limit(db);
    const RecordSetPtr rs = databaseutils::selectreadonly(db, line.statement);
    QByteArray reply;
    if (!rs || rs->FieldCount() == 0) {
        reply = db->Error() ? db->ErrorMessage().toUtf8() : kNoRecords;
    } else {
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
    StatementTime limit(db);
    const bool ok = databaseutils::datasqlexecute(db, line.statement);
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
