#include "db/databaseutils.h"
#include "db/peerguard.h"
#include "state/yield.h"
#include "db/quiet.h"

#include "state/appstate.h"
#include "state/runstate.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QTimer>

#include <limits>
#include <optional>
#include <vector>

#include <sql.h>
#include <sqlext.h>

namespace databaseutils {

bool dontbackup = false;
int serverAnswerSeconds = 60;

// The shared ODBC connection opened (again); a failure is said, or logged
// under Quiet when underQuiet.
void openSharedOdbc(bool underQuiet);

namespace {

// Lets the event loop run once (a no-op without an application object).
void yieldToEvents()
{
    if (QCoreApplication::instance())
        yielding::yield();
}

int quietDepth = 0;

// True while the messages of a failed open are to be held back.
bool openMessagesSuppressed() { return datastore::startingup || init::initialsetup == -1 || quietDepth > 0; }

// The failures to open a local file said since the event loop was last at rest.
QStringList openFailuresSaid;

// A local file that cannot be opened (its folder away, the file damaged or
// held by another program), said once for what the user asked: one command
// opens its files many times (each look-up, each database of a list), and
// each said the same again. The texts said are let go once the event loop
// is at rest again, after the box, whose own loop would let them go at once.
// Off the main thread, or under Quiet, a line in the log.
void tellOpenFailure(const QString &text)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (quietDepth > 0 || !app || QThread::currentThread() != app->thread()) {
        qWarning().noquote() << text;
        return;
    }
    if (openFailuresSaid.contains(text)) {
        qWarning().noquote() << text;
        return;
    }
    openFailuresSaid << text;
    // Kept, it is said by the caller's message: the command's later opens
    // of the file log it, as after a box.
    if (!OpenFailuresKept::keep(text))
        ui::msgbox(text);
    // Not a zero timer: the opens' retries yield, and a yield lets those through.
    yielding::atRest(app, [] { openFailuresSaid.clear(); });
}

// A message box, or under Quiet a line in the log.
void tell(const QString &text)
{
    if (quietDepth > 0) {
        qWarning().noquote() << text;
        return;
    }
    ui::msgbox(text);
}

std::shared_ptr<QtDatabase> makeSqlite(const QString &file)
{
    auto db = std::make_shared<QtDatabase>(0, QStringLiteral("QSQLITE"));
    db->db().setDatabaseName(file);
    return db;
}

// The wait for another program's lock while a file is tried, and the wait
// of the statements on it after (the SQLite driver's own).
constexpr int kProbeBusyWaitMs = 100;
constexpr int kWorkBusyWaitMs = kLocalBusyWaitMs;

// SQLite's answers for a file another connection holds locked (SQLITE_BUSY,
// SQLITE_LOCKED): the file is sound, only in use.
bool sqliteInUse(int code) { return code == 5 || code == 6; }

// A SQLite open succeeds on any file; the first read tells whether it is a
// database. *inUse says whether the read failed on another's lock.
bool sqliteUsable(QtDatabase &db, bool *inUse = nullptr, int waitMs = kProbeBusyWaitMs)
{
    if (inUse)
        *inUse = false;
    if (!db.Connect())
        return false;
    // The open is tried eleven times with short pauses between: each try
    // waits only briefly for a file another program holds locked. With the
    // driver's own wait of 5 s a try, the window stood frozen for nearly a
    // minute before it could say the file was in use.
    setBusyWait(db, waitMs);
    // A try that finds the file held is no news yet: the open says it once,
    // when its last try has failed too.
    RecordSetPtr rs;
    {
        const HeldNotLogged once;
        rs = db.SQLSelect(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    }
    if (!rs) {
        if (inUse)
            *inUse = sqliteInUse(db.ErrorCode());
        db.Close();
        return false;
    }
    rs->Close();
    // The program's own statements wait as long as the driver lets them.
    setBusyWait(db, kWorkBusyWaitMs);
    boundOnOpen(db);
    return true;
}

// An ODBC connection on the data source of that name. The bare name, not a
// "DSN=" text: Qt sends a "DSN=" text through the wide-character
// driver-connect call, which the Debian driver manager fails to resolve; the
// bare name goes through the plain connect call and reaches the same source.
std::shared_ptr<QtDatabase> makeOdbc(const QString &dsn)
{
    auto db = std::make_shared<QtDatabase>(2, QStringLiteral("QODBC"));
    db->db().setDatabaseName(dsn);
    return db;
}

// True when the driver says the server has dropped the connection (the
// server restarted, the network went away meanwhile). A driver that cannot
// tell is taken at its word that the connection is good.
bool odbcConnectionDead(QtDatabase &db)
{
    const QVariant handle = db.db().driver() ? db.db().driver()->handle() : QVariant();
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return false;
    SQLHANDLE hdbc = *static_cast<const SQLHANDLE *>(handle.data());
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (!hdbc || !SQL_SUCCEEDED(SQLGetConnectAttr(hdbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)))
        return false;
    return dead == SQL_CD_TRUE;
}

// The shared ODBC connection, opened again when its server has dropped it
// (or opened late, when the start could not): it is opened once at start-up,
// and without this every command after a server restart failed until the
// program was restarted too. One inside a
// transaction is left as it is, so that its caller's work fails whole: a
// fresh connection there would store part of that work outside it.
DbHandle sharedOdbcConnection()
{
    // A start while the server was away left none: it is opened by the
    // first command after the start, so the program works once the server
    // answers, as it does on a server's own connections.
    if (!dbg1) {
        if (!datastore::startingup && init::initialsetup != -1)
            openSharedOdbc(true);
        return dbg1;
    }
    auto *qt = dynamic_cast<QtDatabase *>(dbg1.get());
    if (!qt || qt->inTransaction() || !odbcConnectionDead(*qt))
        return dbg1;
    qWarning().noquote() << QStringLiteral("The ODBC connection was dropped by its server; opening it again.");
    // A server request's or a second open's failure is logged (Quiet).
    openSharedOdbc(true);
    auto *now = dynamic_cast<QtDatabase *>(dbg1.get());
    // Still unreachable: the caller says it could not reach the database.
    return now && now != qt ? dbg1 : nullptr;
}

} // namespace

// ---- Handles and SQL execution ----

Quiet::Quiet() { ++quietDepth; }
Quiet::~Quiet() { --quietDepth; }
bool Quiet::active() { return quietDepth > 0; }

namespace {
thread_local int heldNotWaitedDepth = 0;
thread_local bool heldFileMet = false;
} // namespace

HeldFilesNotWaited::HeldFilesNotWaited() : m_outerMet(heldFileMet)
{
    ++heldNotWaitedDepth;
    heldFileMet = false;
}
HeldFilesNotWaited::~HeldFilesNotWaited()
{
    --heldNotWaitedDepth;
    heldFileMet = heldFileMet || m_outerMet;
}
bool HeldFilesNotWaited::active() { return heldNotWaitedDepth > 0; }
void HeldFilesNotWaited::note()
{
    if (heldNotWaitedDepth > 0)
        heldFileMet = true;
}
bool HeldFilesNotWaited::met() const { return heldFileMet; }

namespace {
thread_local OpenFailuresKept *openFailuresKept = nullptr;
} // namespace

OpenFailuresKept::OpenFailuresKept() : m_outer(openFailuresKept) { openFailuresKept = this; }
OpenFailuresKept::~OpenFailuresKept() { openFailuresKept = m_outer; }
bool OpenFailuresKept::keep(const QString &text)
{
    if (!openFailuresKept)
        return false;
    openFailuresKept->m_texts << text;
    return true;
}

OneCommand::OneCommand(const datastore::RunSettings &settings) : m_settings(settings)
{
    if (m_settings.command.depth++ == 0)
        m_settings.command.unreachableSaid = false;
}
OneCommand::~OneCommand() { --m_settings.command.depth; }

DbHandle dbopen(const QString &name) { return dbopen(name, datastore::runSettings()); }

DbHandle dbopen(const QString &name, const datastore::RunSettings &settings)
{
    const datastore::Connection &conn = settings.connection;
    if (conn.server == 0)
        return openrealdb(name, settings);
    // A server out of reach is said once for the user's command: each of
    // its look-ups opening its databases showed two boxes of its own, nine
    // for one booking typed in.
    datastore::RunSettings::Command &command = settings.command;
    std::optional<Quiet> again;
    if (command.depth > 0 && command.unreachableSaid)
        again.emplace();
    DbHandle h;
    switch (conn.server) {
    case 1:
        h = openMYSQLDatabase(conn.host, name, conn.dbusername, conn.dbpassword);
        break;
    case 2:
        h = sharedOdbcConnection();
        break;
    case 3:
        h = openHXServDatabase(conn.host, name, conn.dbusername, conn.dbpassword);
        if (!h && !datastore::startingup &&
            !OpenFailuresKept::keep(QStringLiteral("Cannot access database(s). Please check database connection settings")))
            ui::msgbox(QStringLiteral("Cannot access database(s). Please check database connection settings"));
        return h;
    case 5:
        h = OpenSQLServerDatabase(conn.host, name, conn.dbusername, conn.dbpassword);
        break;
    default:
        return nullptr;
    }
    if (!h && !openMessagesSuppressed() &&
        !OpenFailuresKept::keep(QStringLiteral("Cannot access database(s). Please check access privileges")))
        ui::msgbox(QStringLiteral("Cannot access database(s). Please check access privileges"));
    if (!h && command.depth > 0)
        command.unreachableSaid = true;
    return h;
}

void dbclose(const DbHandle &db)
{
    if (!db)
        return;
    // The shared ODBC connection and the server carrier stay open.
    const int type = db->serverType();
    if (type == 2 || type == 3)
        return;
    db->Close();
}

RecordSetPtr datasqlselect(const DbHandle &db, const QString &sql, const QVariantList &values)
{
    if (!db) {
        // The open that gave no handle has just said why, in words the user
        // can act on.
        if (!openFailuresSaid.isEmpty()) {
            qWarning().noquote() << QStringLiteral("sqlselect exception");
            return nullptr;
        }
        tell(QStringLiteral("sqlselect exception"));
        return nullptr;
    }
    return db->SQLSelect(sql, values);
}

namespace {
// A statement of a request that is tried again later met a held file or
// held rows: its caller says the hold once, when it gives up, where saying
// it here logged a line at every try (a hundred for one hold).
bool heldForLater(const DbHandle &db) { return db->HeldRows() && HeldFilesNotWaited::active(); }
} // namespace

bool datasqlexecute(const DbHandle &db, const QString &sql, const QVariantList &values, QString *refusal)
{
    if (!db)
        return false;
    if (db->serverType() == 3) {
        // The server's reply carries the outcome; the handle reports it.
        const bool ok = db->SQLExecute(sql, values);
        if (!ok && refusal)
            *refusal = db->ErrorMessage();
        return ok;
    }
    const bool own = !db->inTransaction();
    const bool createDatabase = sql.contains(QLatin1String("CREATE DATABASE"), Qt::CaseInsensitive);
    // Every statement is committed or rolled back on every server type, so a
    // left-over ODBC flavour flag can never leave work uncommitted.
    bool began = false;
    if (own && !createDatabase) {
        began = db->BeginTransaction();
        if (!began)
            db->clearError();
    }
    const bool ok = db->SQLExecute(sql, values);
    const QString error = db->ErrorMessage();
    const bool held = !ok && heldForLater(db);
    // The event loop runs only once the statement's transaction has ended
    // (never inside one the caller keeps open): whatever it runs meanwhile
    // would wait on this transaction's lock while the transaction waits on
    // it. The error box comes after the rollback for the same reason.
    if (!ok) {
        if (began)
            db->Rollback();
        if (own)
            yieldToEvents();
        if (refusal)
            *refusal = error;
        if (!held)
            tell(error);
        return false;
    }
    // The commit is where SQLite meets a reader's lock (another station on
    // a shared folder, a backup reading the file) or a disk with no room
    // for the file to grow: a commit refused is a statement refused, rolled
    // back by the handle and said as the statement's own error is.
    const bool done = began ? db->Commit() : true;
    if (own)
        yieldToEvents();
    if (!done) {
        if (refusal)
            *refusal = db->ErrorMessage();
        if (!heldForLater(db))
            tell(db->ErrorMessage());
    }
    return done;
}

namespace {

// The name of the database system behind an ODBC connection, as its driver
// gives it ("MariaDB", "SQLite" ...); empty when it does not say.
QString odbcDbmsName(QtDatabase &db)
{
    const QVariant handle = db.db().driver() ? db.db().driver()->handle() : QVariant();
    if (!handle.isValid() || handle.metaType() != QMetaType::fromType<SQLHANDLE>())
        return {};
    SQLHANDLE hdbc = *static_cast<const SQLHANDLE *>(handle.data());
    SQLCHAR name[128] = {};
    SQLSMALLINT length = 0;
    if (!hdbc || !SQL_SUCCEEDED(SQLGetInfo(hdbc, SQL_DBMS_NAME, name, sizeof name, &length)))
        return {};
    return QString::fromUtf8(reinterpret_cast<const char *>(name), qBound<int>(0, length, int(sizeof name) - 1));
}

} // namespace

QString odbcproductname(const DbHandle &db)
{
    auto *qt = db && db->serverType() == 2 ? dynamic_cast<QtDatabase *>(db.get()) : nullptr;
    return qt ? odbcDbmsName(*qt) : QString();
}

std::optional<QList<QStringList>> catalogueRows(const DbHandle &db, const QString &sql, const QStringList &values)
{
    auto *qt = db && db->serverType() == 1 ? dynamic_cast<QtDatabase *>(db.get()) : nullptr;
    if (!qt || !qt->db().isOpen() || !qt->db().driver())
        return std::nullopt;
    db->clearError();
    QString text;
    qsizetype next = 0;
    for (const QChar c : sql) {
        if (c != QLatin1Char('?')) {
            text += c;
            continue;
        }
        QSqlField value(QString(), QMetaType::fromType<QString>());
        value.setValue(values.value(next++));
        text += qt->db().driver()->formatValue(value);
    }
    if (next != values.size()) {
        qt->keepError(QSqlError(QString(),
                                QStringLiteral("The catalogue read was given %1 values for %2 places")
                                    .arg(values.size())
                                    .arg(next),
                                QSqlError::StatementError));
        return std::nullopt;
    }
    // exec() of a text is the driver's plain query, not a prepared statement.
    QSqlQuery query(qt->db());
    query.setForwardOnly(true);
    if (!query.exec(text)) {
        qt->keepError(query.lastError());
        return std::nullopt;
    }
    QList<QStringList> rows;
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < query.record().count(); ++i)
            row << (query.isNull(i) ? QString() : query.value(i).toString());
        rows << row;
    }
    return rows;
}

bool columnwidths(const DbHandle &db, const QString &table, QHash<QString, int> &widths)
{
    widths.clear();
    if (!db)
        return false;
    switch (db->serverType()) {
    case 1: {
        const std::optional<QList<QStringList>> rows =
            catalogueRows(db,
                          QStringLiteral("SELECT column_name, character_maximum_length FROM information_schema.columns "
                                         "WHERE table_schema = DATABASE() AND table_name = ?"),
                          {table});
        if (!rows)
            return false;
        for (const QStringList &row : *rows) {
            // Numbers and pictures have no width in characters.
            const qlonglong width = row.value(1).toLongLong();
            if (row.size() == 2 && width > 0)
                widths.insert(row.value(0).toLower(), int(qMin<qlonglong>(width, std::numeric_limits<int>::max())));
        }
        return true;
    }
    case 2: {
        auto *qt = dynamic_cast<QtDatabase *>(db.get());
        if (!qt)
            return false;
        // A source over a SQLite file declares widths it does not hold to.
        if (odbcDbmsName(*qt).startsWith(QLatin1String("SQLite"), Qt::CaseInsensitive))
            return true;
        // The columns of an empty result, as the driver describes them: the
        // catalogue of a source is not always the database the connection
        // uses. Only the program's own table names come here.
        QSqlQuery probe(qt->db());
        probe.setForwardOnly(true);
        if (!probe.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(table)))
            return false;
        const QSqlRecord record = probe.record();
        if (record.isEmpty())
            return false;
        for (int i = 0; i < record.count(); ++i) {
            const QSqlField f = record.field(i);
            if (f.metaType().id() == QMetaType::QString && f.length() > 0)
                widths.insert(f.name().toLower(), f.length());
        }
        return true;
    }
    default:
        return true;
    }
}

bool endtransaction(const DbHandle &db, bool ok)
{
    if (!db)
        return false;
    if (!db->inTransaction())
        return false;
    if (ok)
        return db->Commit();
    db->Rollback();
    return false;
}

FieldPtr getfield(const RecordSetPtr &rs, const QString &name)
{
    if (!rs)
        return nullptr;
    return rs->Field(name);
}

FieldPtr firstcolumn(const RecordSetPtr &rs)
{
    if (!rs)
        return nullptr;
    FieldPtr f = rs->atEOF() ? nullptr : rs->IdxField(1);
    rs->Close();
    return f;
}

bool dbdatabaseexists(const QString &name)
{
    switch (datastore::dbconn.server) {
    case 0: {
        QFile f(localdbpath(name));
        if (name.isEmpty() || !f.exists())
            return false;
        if (!f.open(QIODevice::ReadOnly))
            return false;
        f.close();
        return true;
    }
    case 1:
    case 2:
    case 3:
    case 5: {
        DbHandle h = dbopen(name);
        if (!h)
            return false;
        dbclose(h);
        return true;
    }
    default:
        return false;
    }
}

// ---- Opening by server type ----

QString localdbpath(const QString &name) { return localdbpath(name, datastore::runSettings()); }

QString localdbpath(const QString &name, const datastore::RunSettings &settings)
{
    const QString &location = settings.connection.datalocation;
    const QString folder = location.isEmpty() ? AppState::supportLoc() : location;
    // The answers so far, by folder and name: the IP share and the look-ups
    // ask at every line and scan, a booking for each of the four files in
    // turn, and making the QDir was the most of its cost. A run's files are
    // few; a folder moved to gives new answers, and the kept ones are let go
    // when there are more than a run has files.
    struct Path {
        QString folder, name, path;
    };
    thread_local std::vector<Path> kept;
    for (const Path &p : kept)
        if (p.name == name && p.folder == folder)
            return p.path;
    if (kept.size() >= 16)
        kept.clear();
    kept.push_back({folder, name, QDir(folder).filePath(name + QStringLiteral(".hdb"))});
    return kept.back().path;
}

QString missingDataFolder() { return missingDataFolder(datastore::runSettings()); }

QString missingDataFolder(const datastore::RunSettings &settings)
{
    const QString &location = settings.connection.datalocation;
    if (settings.connection.server != 0 || location.isEmpty() || QFileInfo::exists(location))
        return {};
    return location;
}

QString missingDataFolderText(const QString &folder)
{
    return QStringLiteral("The folder that holds the databases, \"%1\", cannot be found. Connect the disk or network "
                          "share it is on and start Halvex again, or choose the folder where the databases are now "
                          "as the \"Database location\" (Default Settings, Extras) and restart.")
        .arg(QDir::toNativeSeparators(folder));
}

DbHandle openrealdb(const QString &name) { return openrealdb(name, datastore::runSettings()); }

DbHandle openrealdb(const QString &name, const datastore::RunSettings &settings)
{
    // The disk or share that holds the files is away: nothing is damaged,
    // so the program stays running (the settings are where the location is
    // changed), and there is nothing to wait for. Each command that reaches
    // for the data says so once, however many files it opens.
    if (const QString gone = missingDataFolder(settings); !gone.isEmpty()) {
        tellOpenFailure(missingDataFolderText(gone));
        return nullptr;
    }
    const QString file = localdbpath(name, settings);
    // A peer's request finding the file held, even against reading (another
    // program's exclusive transaction), is tried again later from the event
    // loop, as one whose statement finds it held: the eleven tries here held
    // the window for more than a second each time, and the request was then
    // answered as if the database could not be opened at all.
    const bool notWaited = HeldFilesNotWaited::active();
    bool inUse = false;
    for (int attempt = 0; attempt <= 10; ++attempt) {
        inUse = false;
        // Opening never creates a file: a missing file is a failed attempt.
        if (QFileInfo::exists(file)) {
            auto db = makeSqlite(file);
            if (sqliteUsable(*db, &inUse, notWaited ? 0 : kProbeBusyWaitMs))
                return db;
            if (inUse && notWaited) {
                HeldFilesNotWaited::note();
                return nullptr;
            }
        }
        if (attempt < 10) {
            for (int turn = 0; turn < 11; ++turn) {
                yieldToEvents();
                QThread::msleep(2);
            }
        }
    }
    QFile f(file);
    if (quietDepth > 0) {
        qWarning().noquote() << QStringLiteral("The database %1 could not be opened.").arg(name);
        return nullptr;
    }
    // A file held locked by another program (a second copy of this one, a
    // database tool, a backup or sync) stays readable, but it is not
    // damaged: restoring a backup over it would lose what it holds.
    QString said;
    if (!inUse && f.open(QIODevice::ReadOnly)) {
        f.close();
        said = QStringLiteral("The database ") + name +
               QStringLiteral(" couldn't be opened. It is probably damaged. Restore from backup.");
    } else {
        said = QStringLiteral("The database ") + name +
               QStringLiteral(" couldn't be opened. It is probably in use by something else, restart and try again.");
    }
    dontbackup = true;
    if (datastore::startingup) {
        // The start cannot go on without its database: end with a failure code.
        ui::msgbox(said);
        init::quitApplication(1);
        return nullptr;
    }
    // Once the program runs, the command that reached for the file is
    // refused and the program goes on: ending it lost whatever the pages
    // held typed and not yet stored, and the other files (and this one,
    // once the other program lets go or a backup is restored) still serve.
    tellOpenFailure(said);
    return nullptr;
}

DbHandle openrealdbHere(const QString &file)
{
    // As many tries as openrealdb makes, about as far apart.
    for (int attempt = 0; attempt <= 10; ++attempt) {
        if (QFileInfo::exists(file)) {
            auto db = makeSqlite(file);
            if (sqliteUsable(*db))
                return db;
        }
        if (attempt < 10)
            QThread::msleep(22);
    }
    qWarning().noquote() << QStringLiteral("The database file %1 could not be opened.").arg(file);
    return nullptr;
}

DbHandle newrealdb(const QString &name)
{
    const QString file = localdbpath(name);
    auto db = makeSqlite(file);
    // Opening creates the file; reading the catalogue proves it is a database.
    if (QFileInfo(file).absoluteDir().exists() && sqliteUsable(*db))
        return db;
    ui::msgbox(QStringLiteral("Database ") + name + QStringLiteral(" not created"));
    return nullptr;
}

void createnewdb(const QString &name)
{
    DbHandle h;
    switch (datastore::dbconn.server) {
    case 0:
        h = newrealdb(name);
        dbclose(h);
        return;
    case 1:
        h = openMYSQLDatabase(datastore::dbconn.host, QString(), datastore::dbconn.dbusername, datastore::dbconn.dbpassword);
        if (h)
            // Unicode text, whatever the server's default character set.
            datasqlexecute(h, QStringLiteral("create database ") + quoteIdentifier(name, 1) +
                                  QStringLiteral(" CHARACTER SET utf8mb4"));
        dbclose(h);
        return;
    case 2:
        h = openodbcdatabaseI(datastore::dbconn.host, QString(), QString(), QString());
        if (h) {
            datasqlexecute(h, QStringLiteral("create database ") + quoteIdentifier(name, 2));
            // A fresh connection of this call, not the shared one: close it here.
            h->Close();
        }
        return;
    case 5:
        h = OpenSQLServerDatabase(datastore::dbconn.host, QString(), datastore::dbconn.dbusername, datastore::dbconn.dbpassword);
        if (h)
            datasqlexecute(h, QStringLiteral("CREATE DATABASE ") + quoteIdentifier(name, 5));
        dbclose(h);
        return;
    default:
        return;
    }
}

void splitHostPort(const QString &hostText, QString &host, int &port)
{
    const int colon = hostText.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        host = hostText;
        port = 3306;
        return;
    }
    host = hostText.left(colon);
    QString rest = hostText.mid(colon + 1);
    const int next = rest.indexOf(QLatin1Char(':'));
    if (next >= 0)
        rest = rest.left(next);
    int digits = 0;
    while (digits < rest.size() && rest.at(digits).isDigit() && rest.at(digits).unicode() < 128)
        ++digits;
    port = digits ? rest.left(digits).toInt() : 0;
}

QString quoteIdentifier(const QString &name, int serverType)
{
    QString n = name;
    switch (serverType) {
    case 1:
        return QLatin1Char('`') + n.replace(QLatin1Char('`'), QStringLiteral("``")) + QLatin1Char('`');
    case 5:
        return QLatin1Char('[') + n.replace(QLatin1Char(']'), QStringLiteral("]]")) + QLatin1Char(']');
    default:
        return QLatin1Char('"') + n.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    }
}

QString hostPortRefusal(const QString &hostText)
{
    const int colon = hostText.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {};
    const QString port = hostText.mid(colon + 1).section(QLatin1Char(':'), 0, 0);
    bool number = !port.isEmpty();
    for (const QChar ch : port)
        number = number && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    const int value = number && port.size() <= 5 ? port.toInt() : 0;
    if (value >= 1 && value <= 65535)
        return {};
    return QStringLiteral("The port in the database host \"%1\" must be a number from 1 to 65535 "
                          "(or leave out the \":\" and the port for 3306). Please check the host and try again")
        .arg(hostText);
}

// How long one of the program's statements waits for rows (and tables)
// another station holds before the server gives up on it. The server's own
// default is the better part of a minute, and a booking runs its work again
// a few times after a conflict: with the server-wide value the window would
// stand still for minutes. Set on each of the program's own sessions, so the
// server and every other client keep their value. Long enough for another
// station's store or booking to commit, short enough that a row left held
// is said within seconds. (The values: database.h.)
bool boundLockWaits(QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1, SESSION lock_wait_timeout = %2")
                   .arg(kRowLockWaitSeconds)
                   .arg(kTableLockWaitSeconds)))
        return true;
    qWarning().noquote() << "database: the session's lock wait could not be set, the server's own holds:"
                         << q.lastError().text();
    return false;
}

DbHandle openMYSQLDatabase(const QString &hostText, const QString &dbname, const QString &user, const QString &password)
{
    if (user.trimmed().isEmpty()) {
        tell(QStringLiteral("A user name must be entered, please enter this and try again"));
        return nullptr;
    }
    // The client library takes the port as a 16-bit number: a larger one
    // would reach whatever server listens on what is left of it, and one
    // that is not a number would silently become the default port.
    if (const QString refusal = hostPortRefusal(hostText); !refusal.isEmpty()) {
        tell(refusal);
        return nullptr;
    }
    auto db = std::make_shared<QtDatabase>(1, QStringLiteral("QMYSQL"));
    QString host;
    int port = 3306;
    splitHostPort(hostText, host, port);
    db->db().setHostName(host);
    db->db().setPort(port);
    db->db().setDatabaseName(dbname);
    db->db().setUserName(user);
    db->db().setPassword(password);
    db->db().setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=30;MYSQL_OPT_READ_TIMEOUT=%1;"
                                              "MYSQL_OPT_WRITE_TIMEOUT=%1")
                                   .arg(qMax(1, serverAnswerSeconds)));
    if (db->Connect()) {
        boundLockWaits(db->db());
        return db;
    }
    const QString err = db->ErrorMessage();
    if (!err.startsWith(QLatin1String("Unknown"), Qt::CaseInsensitive))
        tell(err + QStringLiteral(" Cannot access MySQL database ") + dbname +
                   QStringLiteral(". Please check access privileges and try again"));
    return nullptr;
}

QString shownOdbcSource(const QString &source)
{
    // A value in braces may hold ";" and "}}" for a brace of its own.
    static const QRegularExpression secret(QStringLiteral(R"((\b(?:PWD|PASSWORD)\s*=\s*)(?:\{(?:[^}]|\}\})*\}?|[^;]*))"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString shown = source;
    return shown.replace(secret, QStringLiteral("\\1*****"));
}

DbHandle openodbcdatabaseI(const QString &dsn, const QString &, const QString &, const QString &)
{
    auto db = makeOdbc(dsn);
    if (!db->Connect()) {
        ui::msgbox(db->ErrorMessage() + QStringLiteral("5 Cannot access ODBC database. ") + shownOdbcSource(dsn) +
                   QStringLiteral(" Please check access settings"));
        return nullptr;
    }
    auto rs = db->SQLSelect(QStringLiteral("SELECT * FROM items"));
    if (rs) {
        rs->Close();
        return db;
    }
    if (db->ErrorCode() != 0)
        ui::msgbox(db->ErrorMessage() +
                   QStringLiteral(" Cannot access database(s). Please check access privileges and connection"));
    else
        ui::msgbox(QStringLiteral(" Cannot access database(s). Please check access privileges and connection"));
    db->Close();
    return nullptr;
}

void openODBCdb() { openSharedOdbc(false); }

void openSharedOdbc(bool underQuiet)
{
    auto db = makeOdbc(datastore::dbconn.host);
    if (!db->Connect()) {
        const QString text = db->ErrorMessage() + QStringLiteral("Cannot access ODBC database. ") +
                             shownOdbcSource(datastore::dbconn.host) + QStringLiteral("  Please check access privileges");
        if (underQuiet)
            tell(text);
        else
            ui::msgbox(text);
        return;
    }
    // Connection attribute 36 set to 1 on the driver manager's handle.
    const QVariant handle = db->db().driver()->handle();
    if (handle.isValid() && handle.metaType() == QMetaType::fromType<SQLHANDLE>()) {
        SQLHANDLE hdbc = *static_cast<const SQLHANDLE *>(handle.data());
        if (hdbc) {
            SQLSetConnectAttr(hdbc, 36, reinterpret_cast<SQLPOINTER>(static_cast<quintptr>(1)), SQL_IS_INTEGER);
            // Read committed, as on MariaDB: a booking reads what the
            // bookings before it committed once it holds the item's row,
            // and the loan tables lock only the rows it touches (a server
            // that reads repeatably also locks the gaps between them, and
            // two stations booking different items deadlock there). A
            // driver that has no such level keeps its own.
            SQLSetConnectAttr(hdbc, SQL_ATTR_TXN_ISOLATION,
                              reinterpret_cast<SQLPOINTER>(static_cast<quintptr>(SQL_TXN_READ_COMMITTED)), SQL_IS_UINTEGER);
        }
    }
    // A MariaDB or MySQL server behind the driver waits for held rows as
    // briefly as on its own connection.
    const QString dbms = odbcDbmsName(*db);
    if (dbms.contains(QLatin1String("MariaDB"), Qt::CaseInsensitive) ||
        dbms.contains(QLatin1String("MySQL"), Qt::CaseInsensitive)) {
        boundLockWaits(db->db());
        db->setMySqlErrors(true);
    }
    if (databaseutils::dbg1)
        databaseutils::dbg1->Close();
    databaseutils::dbg1 = db;
}

bool odbcsourceopens(const QString &dsn)
{
    auto db = makeOdbc(dsn);
    if (!db->Connect()) {
        ui::msgbox(db->ErrorMessage() + QStringLiteral("Cannot access ODBC database. ") + shownOdbcSource(dsn) +
                   QStringLiteral("  Please check access privileges"));
        return false;
    }
    db->Close();
    return true;
}

DbHandle OpenSQLServerDatabase(const QString &host, const QString &dbname, const QString &user, const QString &)
{
    (void)host;
    if (user.trimmed().isEmpty()) {
        ui::msgbox(QStringLiteral("A user name must be entered, please enter this and try again"));
        return nullptr;
    }
    // No SQL Server client is available on this platform: every connection fails.
    const QString err = QStringLiteral("SQL Server plugin not supported on this platform.");
    if (init::initialsetup != -1)
        ui::msgbox(err + QStringLiteral(" Cannot access SQL Server database ") + dbname +
                   QStringLiteral(". Please check access privileges and try again"));
    return nullptr;
}

void closeSharedConnections()
{
    if (databaseutils::dbg1) {
        databaseutils::dbg1->Close();
        databaseutils::dbg1.reset();
    }
}

DbHandle dbg1;

} // namespace databaseutils
