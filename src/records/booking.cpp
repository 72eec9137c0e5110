// The booking transaction: one booking of one item by one user, written as
// one unit of work over the log database and the items database.
#include "records/booking.h"
#include "records/bookingmode.h"

#include "state/dictionary.h"
#include "state/wordforms.h"
#include "state/exceptions.h"
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "db/layoutquery.h"
#include "db/quiet.h"
#include "uitable/kinds.h"
#include "records/bookingforms.h"
#include "records/datastore.h"
#include "records/displaykinds.h"
#include "records/lookuputil.h"
#include "records/reserve.h"
#include "records/userlookup.h"
#include "state/clock.h"
#include "state/yield.h"

#include <QCryptographicHash>
#include <QtDebug>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <limits>
#include <utility>

#include <sys/stat.h>

namespace datastore {

namespace du = databaseutils;

namespace {

// A statement of the unit failed (its message has been shown).
struct StatementFailed {};

using lookuputil::same;

// The wait cursor for the length of a booking.
class WaitCursor {
public:
    WaitCursor()
    {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            m_set = true;
        }
    }
    ~WaitCursor()
    {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    bool m_set = false;
};

QString nthField(const QString &text, QChar sep, int n)
{
    const QStringList parts = text.split(sep);
    return n < parts.size() ? parts.at(n) : QString();
}

// The amount of a return: the text with one "-" in front; an amount that is
// already negative keeps its one minus sign.
QString negated(const QString &amount)
{
    const QString t = amount.trimmed();
    return t.startsWith(QLatin1Char('-')) ? t : QLatin1Char('-') + t;
}

bool unevaluatedQuantity(const QString &unit)
{
    return unit.isEmpty() || same(unit, QStringLiteral("Do not evaluate"));
}

// Lowers the loan of an item held by a user by the returned units: the row
// keeps the rest, or goes when nothing is left (also when more units come
// back than the loan holds).
void lowerLoan(BookingUnit &unit, const QString &itemid, const QString &userid, int units)
{
    const QString curlist = unit.table(QStringLiteral("curlist"));
    const QString item = fittedcolumn(QStringLiteral("curlist"), QStringLiteral("itemid"), itemid, unit.settings());
    const QString user = fittedcolumn(QStringLiteral("curlist"), QStringLiteral("userid"), userid, unit.settings());
    du::RecordSetPtr rs =
        unit.query(QStringLiteral("SELECT units FROM %1 WHERE itemid = ? AND userid = ?").arg(curlist), {item, user});
    const du::FieldPtr f = du::firstcolumn(rs);
    if (!f)
        return;
    const int held = f->IntegerValue();
    if (held - units > 0)
        unit.run(QStringLiteral("UPDATE %1 SET units = ? WHERE itemid = ? AND userid = ?").arg(curlist),
                 {held - units, item, user});
    else
        unit.run(QStringLiteral("DELETE FROM %1 WHERE itemid = ? AND userid = ?").arg(curlist), {item, user});
}

// A loan of an item that is still on loan after a return: its user and its
// due date, and whether it is the loan of the user the item named before.
struct LoanLeft {
    QString userid;
    QString due;
    bool sameHolder = false;
};

// The loan the item names once a return is written, while any user still
// holds units of it: the holder's own while the holder keeps some, else the
// one booked last. None when every unit is back.
std::optional<LoanLeft> loanLeft(BookingUnit &unit, const QString &itemid, const QString &holder)
{
    const QString curlist = unit.table(QStringLiteral("curlist"));
    const QString item = fittedcolumn(QStringLiteral("curlist"), QStringLiteral("itemid"), itemid, unit.settings());
    if (!holder.isEmpty()) {
        const du::FieldPtr due = du::firstcolumn(unit.query(
            QStringLiteral("SELECT seconds FROM %1 WHERE itemid = ? AND userid = ? AND units > 0").arg(curlist),
            {item, fittedcolumn(QStringLiteral("curlist"), QStringLiteral("userid"), holder, unit.settings())}));
        if (due)
            return LoanLeft{holder, due->StringValue(), true};
    }
    du::RecordSetPtr rs = unit.query(
        QStringLiteral("SELECT userid, seconds FROM %1 WHERE itemid = ? AND units > 0 ORDER BY date DESC, time DESC")
            .arg(curlist),
        {item});
    if (!rs || rs->atEOF())
        return std::nullopt;
    const du::FieldPtr user = rs->IdxField(1);
    const du::FieldPtr due = rs->IdxField(2);
    LoanLeft left{user ? user->StringValue() : QString(), due ? due->StringValue() : QString(), false};
    rs->Close();
    return left;
}

} // namespace

double unitsThereAre(BookingUnit &unit, const QString &itemid, const QString &stock, bool countedUnits)
{
    double total = std::max(0.0, bookingforms::numberof(stock));
    // Hired by time, a loan's units are the hours, days, weeks or months it
    // was hired for, of the one item lent: each loan is one unit out. Units
    // counted in the quantity panel are items, whatever the hire.
    const bool hired =
        !countedUnits && !unevaluatedQuantity(unit.settings().prefs.Text(QStringLiteral("duedatequantity")));
    du::RecordSetPtr rs = unit.query(
        (hired ? QStringLiteral("SELECT count(*) FROM %1 WHERE itemid = ? AND units > 0")
               : QStringLiteral("SELECT sum(units) FROM %1 WHERE itemid = ?"))
            .arg(unit.table(QStringLiteral("curlist"))),
        {fittedcolumn(QStringLiteral("curlist"), QStringLiteral("itemid"), itemid, unit.settings())});
    if (const du::FieldPtr f = du::firstcolumn(rs))
        total += f->DoubleValue();
    return total;
}

// ---- Column widths ----

QString fittedcolumn(const QString &table, const QString &column, const QString &value)
{
    return fittedcolumn(table, column, value, runSettings());
}

QString fittedcolumn(const QString &table, const QString &column, const QString &value, const RunSettings &settings)
{
    // A text the booking leaves empty is stored as the empty text, never NULL.
    if (value.isNull())
        return databaseutils::textvalue().toString();
    if (settings.connection.server == 0)
        return value;
    // The id columns are as wide as the records' key columns (the start-up
    // check widens those an earlier version made narrower), so an id is
    // stored and looked for whole.
    static const QHash<QString, int> common{{"date", 10},   {"time", 10},    {"seconds", 15}, {"itemid", 50},
                                            {"userid", 50}, {"username", 90}, {"status", 100}, {"dispnum", 30},
                                            {"serial", 50}, {"usernamef", 50}, {"locid", 50}};
    static const QHash<QString, int> amounts{{"price", 10}, {"discount", 10}, {"tax", 6}, {"week", 10}};
    const QString c = column.toLower();
    int width = common.value(c, 0);
    if (!width && (same(table, QStringLiteral("log")) || same(table, QStringLiteral("quotes"))))
        width = amounts.value(c, 0);
    return width && value.size() > width ? value.left(width) : value;
}

// ---- The unit of work ----

namespace {

// The local files' connection of the last unit, kept open between bookings:
// opening a SQLite file, reading its schema and attaching the items file
// cost more than the booking's own statements. It is handed to the next
// unit only while both files are still the very files it was opened on
// (same paths, same device and inode), so a database restored, replaced or
// deleted meanwhile is opened afresh, never written through a stale handle.
using FileIdentity = BookingUnit::FileIdentity;

std::optional<FileIdentity> identityOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileIdentity{quint64(st.st_dev), quint64(st.st_ino)};
}

struct HeldConnection {
    du::DbHandle db;
    QString logPath;
    QString itemsPath;
    FileIdentity logId;
    FileIdentity itemsId;

    // Still the current local files by name.
    bool servesCurrentNames(const RunSettings &settings) const
    {
        return settings.connection.server == 0 && logPath == du::localdbpath(settings.names.logbase, settings) &&
               itemsPath == du::localdbpath(settings.names.itemsbase, settings);
    }
    // Still the current local files, and the very files it was opened on.
    bool servesCurrentFiles(const RunSettings &settings) const
    {
        return servesCurrentNames(settings) && identityOf(logPath) == logId && identityOf(itemsPath) == itemsId;
    }
};

std::optional<HeldConnection> &held()
{
    static std::optional<HeldConnection> connection;
    return connection;
}

void dropHeld()
{
    if (held()) {
        du::dbclose(held()->db);
        held().reset();
    }
}

// The held connection when it still serves the current local files; a
// connection that does not is closed.
std::optional<HeldConnection> takeHeld(const RunSettings &settings)
{
    std::optional<HeldConnection> h = std::move(held());
    held().reset();
    if (!h)
        return std::nullopt;
    if (h->db && h->db->isOpen() && !h->db->inTransaction() && h->servesCurrentFiles(settings))
        return h;
    du::dbclose(h->db);
    return std::nullopt;
}

// Keeps a connection whose unit ended cleanly for the next unit, unless the
// program moved to other files while the unit ran. Whether the files are
// still the very ones is asked when the connection is taken again (a file
// can be replaced in between anyway), not here as well.
void keep(HeldConnection h, const RunSettings &settings)
{
    dropHeld();
    if (!h.servesCurrentNames(settings)) {
        du::dbclose(h.db);
        return;
    }
    static bool routineAdded = false;
    if (!routineAdded) {
        // Closed before the application object goes, with the other
        // connections still registered.
        qAddPostRoutine(releaseheldbooking);
        routineAdded = true;
    }
    held() = std::move(h);
}

} // namespace

namespace {

// The MySQL connection of the last unit that committed, kept for the next
// unit and for the front ends' look-ups before it: opening a server
// connection costs several round trips, more than a booking's statements.
// It is handed out only while it was opened for the current server, user
// and log database, and only one user at a time holds it.
du::DbHandle &heldServer()
{
    static du::DbHandle connection;
    return connection;
}

bool servesCurrentServer(const du::DbHandle &db, const RunSettings &settings)
{
    const Connection &conn = settings.connection;
    auto *qt = dynamic_cast<du::QtDatabase *>(db.get());
    if (!qt || conn.server != 1 || !qt->isOpen() || qt->inTransaction())
        return false;
    QString host;
    int port = 0;
    du::splitHostPort(conn.host, host, port);
    const QSqlDatabase &d = qt->db();
    return d.hostName() == host && d.port() == port && d.userName() == conn.dbusername &&
           d.password() == conn.dbpassword && d.databaseName() == settings.names.logbase;
}

} // namespace

du::DbHandle takeserverconnection() { return takeserverconnection(runSettings()); }

du::DbHandle takeserverconnection(const RunSettings &settings)
{
    du::DbHandle db = std::exchange(heldServer(), nullptr);
    if (db && servesCurrentServer(db, settings))
        return db;
    du::dbclose(db);
    return nullptr;
}

void keepserverconnection(const du::DbHandle &db) { keepserverconnection(db, runSettings()); }

void keepserverconnection(const du::DbHandle &db, const RunSettings &settings)
{
    if (!db)
        return;
    if (!servesCurrentServer(db, settings) || heldServer()) {
        du::dbclose(db);
        return;
    }
    static bool routineAdded = false;
    if (!routineAdded) {
        qAddPostRoutine(releaseheldbooking);
        routineAdded = true;
    }
    heldServer() = db;
}

namespace {

// The look-ups of a booking on local files (the user, the item, the user's
// loans, the overdue check) read four files, and opening one (a connection,
// the schema read) costs more than the reads themselves: a few times over
// on each booking. Each file's reading connection is kept between them,
// reused only while it is open on the very file its name leads to.
struct KeptReader {
    du::DbHandle db;
    QString path;
    FileIdentity id;
};

QHash<QString, KeptReader> &keptReaders()
{
    static QHash<QString, KeptReader> readers;
    return readers;
}

void dropReaders()
{
    for (const KeptReader &r : std::as_const(keptReaders()))
        du::dbclose(r.db);
    keptReaders().clear();
}

} // namespace

du::DbHandle takelocalreader(const QString &base) { return takelocalreader(base, runSettings()); }

du::DbHandle takelocalreader(const QString &base, const RunSettings &settings)
{
    if (settings.connection.server != 0)
        return nullptr;
    const auto it = keptReaders().find(base);
    if (it == keptReaders().end())
        return nullptr;
    KeptReader r = std::move(*it);
    keptReaders().erase(it);
    const QString path = du::localdbpath(base, settings);
    if (r.db && r.db->isOpen() && !r.db->inTransaction() && r.path == path && identityOf(path) == r.id)
        return r.db;
    du::dbclose(r.db);
    return nullptr;
}

void keeplocalreader(const QString &base, const du::DbHandle &db) { keeplocalreader(base, db, runSettings()); }

void keeplocalreader(const QString &base, const du::DbHandle &db, const RunSettings &settings)
{
    if (!db)
        return;
    const QString path = du::localdbpath(base, settings);
    const std::optional<FileIdentity> id = identityOf(path);
    if (settings.connection.server != 0 || db->serverType() != 0 || !db->isOpen() || db->inTransaction() || !id ||
        keptReaders().contains(base)) {
        du::dbclose(db);
        return;
    }
    static bool routineAdded = false;
    if (!routineAdded) {
        qAddPostRoutine(releaseheldbooking);
        routineAdded = true;
    }
    db->clearError();
    keptReaders().insert(base, KeptReader{db, path, *id});
}

void releaseheldbooking()
{
    dropHeld();
    dropReaders();
    du::dbclose(std::exchange(heldServer(), nullptr));
}

BookingReads::BookingReads() : BookingReads(runSettings()) {}

BookingReads::BookingReads(const RunSettings &settings) : m_settings(&settings) {}

BookingReads::~BookingReads()
{
    // Given back for the booking that follows the look-up; closed when it
    // cannot be kept.
    if (m_server)
        keepserverconnection(m_server, *m_settings);
    for (auto it = m_own.cbegin(); it != m_own.cend(); ++it)
        keeplocalreader(it.key(), it.value(), *m_settings);
}

du::DbHandle BookingReads::connection(const QString &base, QString &prefix)
{
    const RunSettings &settings = *m_settings;
    prefix.clear();
    if (settings.connection.server == 1 && !m_serverTried) {
        m_serverTried = true;
        m_server = takeserverconnection(settings);
        if (!m_server) {
            // Opened as the booking unit opens its own, so that the unit
            // takes it over afterwards.
            du::DbHandle db = du::dbopen(settings.names.logbase, settings);
            if (db && servesCurrentServer(db, settings))
                m_server = db;
            else
                m_own.insert(settings.names.logbase, db);
        }
    }
    if (m_server) {
        prefix = du::quoteIdentifier(base, 1) + QLatin1Char('.');
        return m_server;
    }
    auto it = m_own.find(base);
    if (it == m_own.end()) {
        du::DbHandle db = takelocalreader(base, settings);
        it = m_own.insert(base, db ? db : du::dbopen(base, settings));
    }
    return *it;
}

du::RecordSetPtr BookingReads::select(const QString &base, const QString &sql, const QVariantList &values)
{
    QString prefix;
    const du::DbHandle db = connection(base, prefix);
    if (!db)
        return nullptr;
    const QString text = QString(sql).replace(QLatin1String("{db}"), prefix);
    // The local file's reader keeps the look-ups' statements prepared: the
    // page asks the same few for every scan, and preparing them again was a
    // good part of a booking's own time.
    du::RecordSetPtr rs = m_settings->connection.server == 0 ? db->SQLSelectKept(text, values)
                                                             : du::datasqlselect(db, text, values);
    if (!rs && db == m_server && db->Error()) {
        // The server dropped the kept connection: each database's own
        // connection reads from here on.
        du::dbclose(m_server);
        m_server.reset();
        return select(base, sql, values);
    }
    return rs;
}

void BookingReads::refused(const QString &base, const char *what)
{
    if (!opened(base))
        throw AlreadySaidException(std::string(what) + ": the database could not be opened");
    throw RuntimeException(what);
}

bool BookingReads::opened(const QString &base)
{
    QString prefix;
    return bool(connection(base, prefix));
}

du::RecordSetPtr BookingReads::lookup(const QString &base, const QString &sql, const QVariantList &values,
                                      const char *what)
{
    du::RecordSetPtr rs = select(base, sql, values);
    if (!rs) {
        QString prefix;
        const du::DbHandle db = connection(base, prefix);
        if (!db)
            throw AlreadySaidException(std::string("the ") + what + " database could not be opened");
        throw RuntimeException(std::string("the ") + what + " database refused the look-up: " +
                               (db ? db->ErrorMessage() : QString()).toStdString());
    }
    return rs;
}

BookingUnit::BookingUnit() : BookingUnit(runSettings()) {}

BookingUnit::BookingUnit(const RunSettings &settings)
    : BookingUnit(settings.names.logbase, settings.names.itemsbase, settings)
{
}

BookingUnit::BookingUnit(const QString &mainBase, const QString &otherBase)
    : BookingUnit(mainBase, otherBase, runSettings())
{
}

BookingUnit::BookingUnit(const QString &mainBase, const QString &otherBase, const RunSettings &settings)
    : m_settings(&settings), m_mainBase(mainBase), m_otherBase(otherBase)
{
}

BookingUnit::~BookingUnit()
{
    rollback();
    // Whoever ran the unit takes its messages; none is lost unseen.
    for (const QString &m : takeMessages())
        qWarning().noquote() << "booking:" << m;
}

namespace {

// The server says the transaction lost a deadlock or waited out its lock:
// the work can run again. MySQL/MariaDB: 1213 deadlock, 1205 lock wait
// timeout; SQL Server: 1205 deadlock, 1222 lock request timed out; SQLite:
// busy or locked (also as extended codes). Behind ODBC the driver hands on
// the server's own code, read as the server it names reads it; a source
// naming none of these has no code known to mean a conflict.
bool isConflict(const du::DbHandle &db)
{
    const int code = db->ErrorCode();
    switch (db->serverType()) {
    case 0:
        return (code & 0xff) == 5 || (code & 0xff) == 6;
    case 1:
        return code == 1213 || code == 1205;
    case 2:
        switch (du::dialectOf(db)) {
        case du::SqlDialect::MySql:
            return code == 1213 || code == 1205;
        case du::SqlDialect::SqlServer:
            return code == 1205 || code == 1222;
        default:
            return false;
        }
    default:
        return false;
    }
}

struct UnitConflict {};

} // namespace

QString BookingUnit::table(const QString &name) const { return m_mainPrefix + name; }

QString BookingUnit::otherTable(const QString &name) const { return m_otherPrefix + name; }

void BookingUnit::failed(const du::DbHandle &db)
{
    m_failed = true;
    if (isConflict(db)) {
        m_conflict = true;
        m_lastConflict = db->ErrorMessage();
        throw UnitConflict();
    }
    tell(db->ErrorMessage());
    throw StatementFailed();
}

void BookingUnit::run(const QString &sql, const QVariantList &values, bool onItems)
{
    const du::DbHandle &db = onItems ? m_items : m_log;
    QVariantList bound = values;
    // Texts are written as texts: an empty value is stored as the empty
    // text, never as NULL.
    for (QVariant &v : bound) {
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            v = QStringLiteral("");
    }
    // Whatever the statement changed, the item row read under the lock is
    // read again.
    m_lockedRow.reset();
    // A unit runs the same few statements booking after booking on a kept
    // connection: each is prepared once per connection.
    if (!db->SQLExecuteKept(sql, bound))
        failed(db);
}

du::RecordSetPtr BookingUnit::query(const QString &sql, const QVariantList &values, bool onItems)
{
    const du::DbHandle &db = onItems ? m_items : m_log;
    du::RecordSetPtr rs = db->SQLSelectKept(sql, values);
    if (!rs && db->Error())
        failed(db);
    return rs;
}

void BookingUnit::holdLocalFiles()
{
    if (m_locked)
        return;
    // SQLite locks whole files: the first write takes the items file,
    // then the log file, in the same order in every unit, before
    // anything is read, so no unit decides on a read another is about
    // to change. A delete that matches nothing takes a file's write
    // lock without touching a row or an index.
    run(QStringLiteral("DELETE FROM %1 WHERE 1 = 0").arg(itemsTable()), {}, true);
    run(QStringLiteral("DELETE FROM %1 WHERE 1 = 0").arg(table(QStringLiteral("curlist"))));
    m_locked = true;
}

void BookingUnit::holdFilesFirst()
{
    if (!m_log || m_log->serverType() != 0 || m_mainBase != m_settings->names.logbase ||
        m_otherBase != m_settings->names.itemsbase || m_otherBase == m_mainBase)
        return;
    holdLocalFiles();
}

BookingUnit::ItemRow BookingUnit::lockItem(const QString &itemid)
{
    const int type = m_log->serverType();
    QString lock;
    if (type == 1) {
        lock = QStringLiteral(" FOR UPDATE");
    } else if (type == 0) {
        holdLocalFiles();
    }
    m_locked = true;
    if (m_lockedRow && m_lockedRow->first == itemid)
        return m_lockedRow->second;
    if (type == 2) {
        // An ODBC source may be any server: an update that changes nothing
        // takes the row's write lock on every one of them (where a
        // locking read is written differently by each), so a second
        // station waits here until this unit has committed and then reads
        // what it wrote.
        run(QStringLiteral("UPDATE %1 SET itemfield0 = itemfield0 WHERE itemfield0 = ?").arg(itemsTable()), {itemid},
            true);
    }
    du::RecordSetPtr rs =
        query(QStringLiteral("SELECT itemfield7, itemfield12, itemfield29 FROM %1 WHERE itemfield0 = ?").arg(itemsTable()) +
                  lock,
              {itemid}, true);
    ItemRow row;
    if (rs && !rs->atEOF()) {
        row.found = true;
        auto col = [&](int i) {
            const du::FieldPtr f = rs->IdxField(i);
            return f ? f->StringValue() : QString();
        };
        row.status = col(1);
        row.holder = col(2);
        row.stock = col(3);
    }
    if (rs)
        rs->Close();
    m_lockedRow.emplace(itemid, row);
    return row;
}

void BookingUnit::lockUser(const QString &userid)
{
    if (!m_userLock.isEmpty() || m_userRow)
        return;
    if (m_log->serverType() == 2) {
        // Through ODBC every table is on the unit's one connection: an
        // update that changes nothing takes the user's row, as lockItem
        // takes the item's.
        run(QStringLiteral("UPDATE %1 SET userfield0 = userfield0 WHERE userfield0 = ?").arg(table(QStringLiteral("users"))),
            {userid});
        m_userRow = true;
        return;
    }
    if (m_log->serverType() != 1)
        return;
    // A lock name holds at most 64 characters: the log database and the
    // user (ids compare ignoring case) as a digest.
    const QByteArray key = (m_mainBase + QChar(0x1f) + userid.toLower()).toUtf8();
    const QString name = QStringLiteral("halvex.loans.") +
                         QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex());
    // As long as the server waits for a row lock, then a conflict: the work
    // runs again from the start.
    const du::RecordSetPtr rs =
        query(QStringLiteral("SELECT GET_LOCK(?, @@innodb_lock_wait_timeout)"), {name});
    const du::FieldPtr got = du::firstcolumn(rs);
    if (!got || got->IsNull())
        failed(m_log);
    if (got->IntegerValue() != 1) {
        m_failed = m_conflict = true;
        m_lastConflict = QStringLiteral("Lock wait timeout exceeded; try restarting transaction");
        throw UnitConflict();
    }
    m_userLock = name;
}

bool BookingUnit::holdUserOnFile(const QString &userid)
{
    const int type = m_log->serverType();
    QString users, lock;
    if (type == 1) {
        // The users' database on the unit's one connection, named as the
        // other two are.
        users = du::quoteIdentifier(m_settings->names.userbase, 1) + QStringLiteral(".users");
        lock = QStringLiteral(" LOCK IN SHARE MODE");
    } else if (type == 2) {
        users = table(QStringLiteral("users"));
        if (!m_userRow) {
            // A deleting station takes the row with an update as well.
            run(QStringLiteral("UPDATE %1 SET userfield0 = userfield0 WHERE userfield0 = ?").arg(users), {userid});
            m_userRow = true;
        }
    } else if (type == 0) {
        return userOnLocalFile(userid);
    } else {
        return true;
    }
    const du::RecordSetPtr rs =
        query(QStringLiteral("SELECT userfield0 FROM %1 WHERE userfield0 = ?").arg(users) + lock, {userid});
    const bool found = rs && !rs->atEOF();
    if (rs)
        rs->Close();
    return found;
}

// Local files: a deleting station takes the users' file and then the log's
// (as this unit takes the items' and then the log's) and keeps the users'
// file first. Read once this unit holds the log's lock, the users' file
// tells the whole story: a delete that had the log first has kept its
// users' file by the time this unit got the log, so the user is seen gone;
// one that comes later finds this unit's loan when it counts them, and
// keeps the user. The users' file is read as it stands (a connection of its
// own), which waits, as every statement does, while a delete is keeping it.
bool BookingUnit::userOnLocalFile(const QString &userid)
{
    holdLocalFiles();
    const QString &userbase = m_settings->names.userbase;
    if (userbase == m_mainBase || (userbase == m_otherBase && m_items == m_log)) {
        const QString users = userbase == m_mainBase ? table(QStringLiteral("users")) : otherTable(QStringLiteral("users"));
        const du::RecordSetPtr rs = query(QStringLiteral("SELECT userfield0 FROM %1 WHERE userfield0 = ?").arg(users), {userid});
        const bool found = rs && !rs->atEOF();
        if (rs)
            rs->Close();
        return found;
    }
    du::DbHandle db = takelocalreader(userbase, *m_settings);
    if (!db)
        db = du::dbopen(userbase, *m_settings);
    if (!db) {
        // The opening said why; nothing is booked to a user who cannot be read.
        m_failed = true;
        throw StatementFailed();
    }
    du::RecordSetPtr rs = db->SQLSelectKept(QStringLiteral("SELECT userfield0 FROM users WHERE userfield0 = ?"), {userid});
    if (!rs && db->Error()) {
        const bool conflict = isConflict(db);
        const QString why = db->ErrorMessage();
        du::dbclose(db);
        m_failed = true;
        if (conflict) {
            m_conflict = true;
            m_lastConflict = why;
            throw UnitConflict();
        }
        tell(why);
        throw StatementFailed();
    }
    const bool found = rs && !rs->atEOF();
    if (rs)
        rs->Close();
    rs.reset();
    keeplocalreader(userbase, db, *m_settings);
    return found;
}

bool BookingUnit::open()
{
    if (isOpen())
        return true;
    m_failed = false;
    m_conflict = false;
    m_locked = false;
    m_reusable = false;
    m_lockedRow.reset();
    m_isolated = false;
    m_mainPrefix.clear();
    m_otherPrefix.clear();
    const RunSettings &settings = *m_settings;
    const int server = settings.connection.server;
    const bool bookingPair = m_mainBase == settings.names.logbase && m_otherBase == settings.names.itemsbase;
    const bool twoBases = m_otherBase.compare(m_mainBase, Qt::CaseSensitive) != 0;
    if (server == 0 && twoBases && bookingPair) {
        if (std::optional<HeldConnection> h = takeHeld(settings)) {
            m_log = m_items = h->db;
            m_otherPrefix = QStringLiteral("bookingother.");
            m_logPath = h->logPath;
            m_itemsPath = h->itemsPath;
            m_logId = h->logId;
            m_itemsId = h->itemsId;
            if (m_log->BeginTransaction()) {
                m_reusable = true;
                return true;
            }
            m_log->clearError();
            release();
        }
    }
    if (server == 1 && m_mainBase == settings.names.logbase) {
        // A kept connection is checked by its first statement; one the
        // server has dropped meanwhile is replaced by a fresh one.
        m_log = takeserverconnection(settings);
        if (m_log && !m_log->SQLExecute(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED"))) {
            du::dbclose(m_log);
            m_log.reset();
        }
        m_isolated = bool(m_log);
    }
    if (!m_log)
        m_log = du::dbopen(m_mainBase, settings);
    if (!m_log)
        return false;
    if (!twoBases) {
        m_items = m_log;  // one database: a second connection would wait on the first one's lock
    } else if (server == 0 && QFileInfo::exists(du::localdbpath(m_otherBase, settings)) &&
               m_log->SQLExecute(QStringLiteral("ATTACH DATABASE ? AS bookingother"),
                                 {du::localdbpath(m_otherBase, settings)})) {
        // Local files: the second file joins the first one's connection, so
        // one transaction covers both files and commits them together.
        m_items = m_log;
        m_otherPrefix = QStringLiteral("bookingother.");
        if (bookingPair) {
            m_logPath = du::localdbpath(m_mainBase, settings);
            m_itemsPath = du::localdbpath(m_otherBase, settings);
            const auto logId = identityOf(m_logPath);
            const auto itemsId = identityOf(m_itemsPath);
            m_reusable = logId && itemsId;
            if (m_reusable) {
                m_logId = *logId;
                m_itemsId = *itemsId;
            }
        }
    } else if (server == 1) {
        // One server holds both databases: one connection, both named in
        // every statement, one transaction. Read committed: a unit reads
        // what the units before it committed once it holds the item's row,
        // and the loan tables' indexes lock only the rows it touches.
        m_items = m_log;
        m_mainPrefix = du::quoteIdentifier(m_mainBase, 1) + QLatin1Char('.');
        m_otherPrefix = du::quoteIdentifier(m_otherBase, 1) + QLatin1Char('.');
        // A kept connection had it set as its check above.
        if (!m_isolated && !m_log->SQLExecute(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED")))
            m_log->clearError();
    } else {
        m_log->clearError();
        // ODBC hands back its one shared connection for every name, so the
        // two handles are one; the own server has no transactions.
        m_items = du::dbopen(m_otherBase, settings);
    }
    if (!m_items) {
        release();
        return false;
    }
    if (m_log->serverType() == 3) {
        // The own server applies each statement as it comes.
        return true;
    }
    if (!m_log->BeginTransaction() || (m_items != m_log && !m_items->BeginTransaction())) {
        tell(m_log->Error() ? m_log->ErrorMessage() : m_items->ErrorMessage());
        rollback();
        return false;
    }
    return true;
}

bool BookingUnit::commit()
{
    if (!isOpen())
        return false;
    if (m_failed) {
        rollback();
        return false;
    }
    bool ok = true;
    if (m_log->serverType() != 3) {
        ok = du::endtransaction(m_log, true);
        if (ok && m_items != m_log)
            ok = du::endtransaction(m_items, true);
    }
    if (!ok) {
        const du::DbHandle &db = m_items->Error() ? m_items : m_log;
        m_failed = true;
        if (isConflict(db)) {
            // The work runs again, or the caller shows the server's message.
            m_conflict = true;
            m_lastConflict = db->ErrorMessage();
            m_messages.clear();
        } else {
            tell(db->ErrorMessage());
        }
        rollback();
        return false;
    }
    release(true);
    return true;
}

void BookingUnit::rollback()
{
    bool clean = true;
    if (m_log && m_log->inTransaction())
        clean = m_log->Rollback();
    if (m_items && m_items != m_log && m_items->inTransaction())
        clean = m_items->Rollback() && clean;
    // On a server a refused booking (an item already out, a limit reached)
    // leaves the connection as good as a committed one once the rollback
    // went through: it is kept, not closed and opened again for the next
    // booking. Local files' connections are opened afresh, as before.
    release(clean && m_log && m_log->serverType() == 1 && !m_log->Error());
    m_lockedRow.reset();
}

void BookingUnit::discard()
{
    m_messages.clear();
    rollback();
}

QStringList BookingUnit::takeMessages() { return std::exchange(m_messages, {}); }

void BookingUnit::release(bool clean)
{
    // The user's lock goes once the unit's work is committed or rolled back
    // (the session keeps it otherwise, for as long as it is kept).
    if (!m_userLock.isEmpty() && m_log && m_log->isOpen()) {
        const du::RecordSetPtr rs = m_log->SQLSelect(QStringLiteral("SELECT RELEASE_LOCK(?)"), {m_userLock});
        if (rs)
            rs->Close();
        else
            clean = false;  // a connection that may still hold it is not kept
    }
    m_userLock.clear();
    m_userRow = false;
    // Only a connection whose work was committed whole is kept; one that
    // saw a failure is closed, so the next unit starts on a fresh one.
    if (clean && m_reusable && m_log && !m_log->inTransaction())
        keep(HeldConnection{m_log, m_logPath, m_itemsPath, m_logId, m_itemsId}, *m_settings);
    else if (clean && m_log && m_log->serverType() == 1)
        keepserverconnection(m_log, *m_settings);
    else
        du::dbclose(m_log);
    if (m_items != m_log)
        du::dbclose(m_items);
    m_reusable = false;
    m_log.reset();
    m_items.reset();
}

namespace {

// What ended a unit's work early. A failed statement has its message told
// to the unit and a conflict runs the work again; anything else is logged
// and its text shown when the unit ends, never dropped.
void unitFailure(BookingUnit &unit)
{
    try {
        throw;
    } catch (const StatementFailed &) {
    } catch (const UnitConflict &) {
    } catch (...) {
        errors::logCaught("booking");
        unit.tell(errors::caughtText("booking"));
    }
    unit.fail();
}

} // namespace

namespace {

// What the person at the screen is told when the unit's rows stayed held
// past its last attempt: the server's own words ("Lock wait timeout
// exceeded; try restarting transaction", behind ODBC with the driver's
// names in front) ask them to restart a transaction they never saw. The
// server's words go to the log.
QString conflictMessage(const BookingUnit &unit)
{
    qWarning().noquote() << "booking: the rows stayed held:" << unit.lastConflict();
    return du::heldRowsText();
}

} // namespace

bool inbookingunit(BookingUnit &unit, FunctionRef<bool(BookingUnit &)> work)
{
    // A conflict is the server breaking a wait between units: running the
    // work again succeeds once the other unit is through. A deadlock is
    // broken at once and is worth a few attempts; a row another station
    // keeps held past the session's lock wait (a few seconds) is not waited
    // on once more, so the window is not held for minutes.
    //
    // A local file is different: its statements wait for another
    // station's hold themselves, for as long as the connection's wait, the
    // window repainting meanwhile, as every other route's statements on the
    // file do. SQLite skips that wait and answers busy at once only where a
    // unit that has read a file goes on to write it while another station
    // holds it (a till's look for a free transaction number before its
    // lines): the unit therefore takes both files before its work reads
    // either, and none of its statements meets that answer. A file still
    // held once the wait has passed is refused, not waited for once more.
    //
    // A peer's request is not held here at all: it is tried again later
    // from the event loop, its statements do not wait for held rows on a
    // server either, so a conflict there ends the unit at once and is noted
    // for the request.
    const bool localFiles = unit.settings().connection.server == 0;
    const bool notWaited = du::HeldFilesNotWaited::active();
    const int attempts = localFiles || notWaited ? 1 : 5;
    const qint64 retryWithinMs = 3000;
    QElapsedTimer spent;
    spent.start();
    for (int attempt = 1;; ++attempt) {
        if (!unit.open())
            return false;
        bool keep = false;
        try {
            if (localFiles)
                unit.holdFilesFirst();
            keep = work(unit);
        } catch (...) {
            unitFailure(unit);
        }
        const bool again = attempt < attempts && spent.elapsed() < retryWithinMs;
        if (!keep) {
            if (unit.conflicted() && again) {
                unit.discard();
                QThread::msleep(attempt * 5);
                continue;
            }
            if (unit.conflicted()) {
                // Tried again shortly by its caller, which logs a hold it
                // gives up on.
                if (notWaited)
                    du::HeldFilesNotWaited::note();
                unit.tell(notWaited ? du::heldRowsText() : conflictMessage(unit));
            }
            unit.rollback();
            return false;
        }
        if (unit.commit())
            return true;
        if (!unit.conflicted() || attempt >= attempts || spent.elapsed() >= retryWithinMs) {
            if (unit.conflicted()) {
                // Tried again shortly by its caller, which logs a hold it
                // gives up on.
                if (notWaited)
                    du::HeldFilesNotWaited::note();
                unit.tell(notWaited ? du::heldRowsText() : conflictMessage(unit));
            }
            return false;
        }
        QThread::msleep(attempt * 5);
    }
}

// ---- Parts not built yet ----

namespace {


} // namespace


// ---- The transaction ----

namespace {

// What one booking writes, inside the unit it is given. False when a
// reservation refuses it (its message told to the unit); a failed statement
// throws.
bool bookinunit(BookingUnit &unit, const QString &status, const QString &itemid, const QString &userid,
                const QString &username, const QString &dispnum, const QString &dueback, int units, int transmode,
                const QString &serial, const QString &price, const QString &discount, const QString &tax,
                const QString &holder, const BookingFlags &flags)
{
    const QDateTime started = label::now();
    QDateTime moment = started;
    QDateTime due = started;
    if (const auto d = bookingforms::parsedate(dueback))
        due = *d;

    // A time-stamped handheld batch books at the moment of its scan.
    if (!flags.batchDate.isEmpty()) {
        if (const auto d = bookingforms::parsedate(flags.batchDate))
            moment = *d;
    }
    if (!flags.batchTime.isEmpty()) {
        // Read in the forms it was written in: under a twelve-hour clock
        // "3:04:02 PM" is in the afternoon, not at three in the morning.
        if (const auto t = bookingforms::parsetime(flags.batchTime)) {
            moment.setTime(*t);
        } else {
            const QStringList hms = flags.batchTime.split(QLatin1Char(':'));
            auto part = [&](int i) { return i < hms.size() ? int(Dictionary::leadingNumber(hms.at(i))) : 0; };
            moment.setTime(QTime(part(0), part(1), part(2)));
        }
    }
    const QString bookDate = bookingforms::sqldate(moment.date());
    const QString bookTime = bookingforms::timeofday(moment.time());
    const QString bookSeconds = bookingforms::secondstext(moment);
    const QString bookWeek = bookingforms::weektext(moment.date());
    const QString dueDate = bookingforms::sqldate(due.date());
    const QString dueSeconds = bookingforms::secondstext(due);

    const RunSettings &settings = unit.settings();
    const Dictionary &prefs = settings.prefs;
    const BookingMode bookingmode = BookingMode(prefs.Int(QStringLiteral("bookingmode")));
    const QString initial = same(prefs.Text(QStringLiteral("initialbooking")), QStringLiteral("IN"))
                                ? QStringLiteral("IN")
                                : QStringLiteral("OUT");
    auto fit = [&settings](const char *table, const char *column, const QString &v) {
        return fittedcolumn(QLatin1String(table), QLatin1String(column), v, settings);
    };
    const QString logTable = unit.table(QStringLiteral("log"));
    const QString curlist = unit.table(QStringLiteral("curlist"));
    const QString reservelist = unit.table(QStringLiteral("reservelist"));

    // A quote line records the quote and nothing else: it lends nothing.
    if (flags.quote) {
        unit.run(QStringLiteral("INSERT INTO %1 (date, time, seconds, itemid, userid, username, status, dispnum, "
                                "units, serial, price, discount, tax) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                     .arg(unit.table(QStringLiteral("quotes"))),
                 {bookDate, bookTime, bookSeconds, fit("quotes", "itemid", itemid), fit("quotes", "userid", userid),
                  fit("quotes", "username", username.left(90)), fit("quotes", "status", status),
                  fit("quotes", "dispnum", dispnum), units, fit("quotes", "serial", serial),
                  fit("quotes", "price", price), fit("quotes", "discount", discount), fit("quotes", "tax", tax)});
        return true;
    }

    // The item's row first: every unit that books this item waits here
    // until the one before it is through, and the stock below is the one
    // this unit sees under that lock.
    const BookingUnit::ItemRow row = unit.lockItem(itemid);

    QString effective = (transmode == 2 || transmode == 6) ? QStringLiteral("IN") : status;
    const QString nameText = storedform(username.left(90));
    const QString firstName = nthField(nameText, QChar(8), 1);
    const QString surname = nthField(nthField(nameText, QChar(8), 2), QChar(13), 0);
    const QString itemWord = wordforms::titleCase(settings.titles.item);
    const QString logItem = fit("log", "itemid", itemid);
    const QString logUser = fit("log", "userid", userid);

    auto insertHistory = [&](const QString &st, const QString &pr, const QString &di, const QString &tx) {
        unit.run(QStringLiteral("INSERT INTO %1 (date, time, seconds, itemid, userid, username, status, dispnum, "
                                "units, serial, price, discount, tax, week, usernamef) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                     .arg(logTable),
                 {bookDate, bookTime, bookSeconds, logItem, logUser, fit("log", "username", firstName),
                  fit("log", "status", st), fit("log", "dispnum", dispnum), units, fit("log", "serial", serial),
                  fit("log", "price", pr), fit("log", "discount", di), fit("log", "tax", tx),
                  fit("log", "week", bookWeek), fit("log", "usernamef", surname)});
    };
    // A column of the item's first reservation in the queue; none when the
    // item has none.
    auto firstReserver = [&](const QString &column) {
        return du::firstcolumn(unit.query(
            QStringLiteral("SELECT %1 FROM %2 WHERE itemid = ?").arg(column, reservelist) +
                datastore::reservequeueorder(settings),
            {logItem}));
    };

    // Set by a return that leaves units of the item on loan.
    std::optional<LoanLeft> stillOut;
    // Hired by time, the units are the hours, days, weeks or months of the
    // one item lent; units counted in the quantity panel are items, and a
    // stock item hired by time keeps the count of those still on the shelf
    // (three of five hired left none, and their return put back one).
    const bool hiredByTime =
        !unevaluatedQuantity(prefs.Text(QStringLiteral("duedatequantity"))) && !flags.countedUnits;

    if (same(effective, initial)) {
        // Another user's reservation refuses the booking.
        if (const du::FieldPtr first = firstReserver(QStringLiteral("userid"))) {
            if (!datastore::samereserver(first->StringValue(), logUser, settings)) {
                unit.tell(QStringLiteral("This ") + itemWord + QStringLiteral(" is reserved by another ") +
                          wordforms::titleCase(settings.titles.user) +
                          (initial == QLatin1String("OUT") ? QStringLiteral(", Unable to book out")
                                                           : QStringLiteral(", Unable to book in")));
                return false;
            }
            // Ids compare without regard to case, also the reservations'.
            unit.run(QStringLiteral("DELETE FROM %1 WHERE itemid = ? AND lower(userid) = lower(?)").arg(reservelist),
                     {logItem, logUser});
        }
        insertHistory(effective, price, discount, tax);

        const du::FieldPtr loan = du::firstcolumn(unit.query(
            QStringLiteral("SELECT units FROM %1 WHERE itemid = ? AND userid = ?").arg(curlist), {logItem, logUser}));
        if (!loan) {
            unit.run(QStringLiteral("INSERT INTO %1 (date, time, seconds, itemid, userid, username, status, "
                                    "units, dispnum, serial, usernamef) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                         .arg(curlist),
                     {bookDate, bookTime, dueDate, logItem, logUser, fit("curlist", "username", firstName),
                      fit("curlist", "status", status), units, fit("curlist", "dispnum", dispnum),
                      fit("curlist", "serial", serial), fit("curlist", "usernamef", surname)});
        } else {
            const int held = loan->IntegerValue();
            unit.run(QStringLiteral("UPDATE %1 SET units = ?, date = ?, time = ?, seconds = ? "
                                    "WHERE itemid = ? AND userid = ?")
                         .arg(curlist),
                     {held + units, bookDate, bookTime, dueDate, logItem, logUser});
        }
    } else {
        if (bookingmode == BookingMode::OperationManager)
            effective = prefs.Text(QStringLiteral("processname"));
        else if (bookingmode == BookingMode::ProcessManager)
            effective = flags.quantity;
        auto orZero = [](const QString &a) { return a.trimmed().isEmpty() ? QStringLiteral("0.00") : a; };
        insertHistory(effective, negated(orZero(price)), negated(orZero(discount)), negated(orZero(tax)));

        // The note that the item is wanted is for an item that comes back
        // to the desk; handed over, it goes on to the next user at once,
        // whose own book-out then answers for the reservation (the note
        // named the reserver as "another" to the reserver taking it).
        const du::FieldPtr first = flags.handover ? nullptr : firstReserver(QStringLiteral("username"));
        if (first) {
            const QString reserver = first->StringValue();
            const du::FieldPtr count = du::firstcolumn(
                unit.query(QStringLiteral("SELECT count(*) FROM %1 WHERE itemid = ?").arg(reservelist), {logItem}));
            const int n = count ? count->IntegerValue() : 0;
            if (bookingmode != BookingMode::OperationManager && bookingmode != BookingMode::ProcessManager)
                unit.tell(QStringLiteral("This ") + itemWord + QStringLiteral(" is reserved by another ") + reserver +
                          QStringLiteral(" and ") + QString::number(n - 1) + QStringLiteral(" others"));
        }
        // A single item that comes back from someone else ends its holder's
        // loan (the hand-over). The units of a stock item are held by
        // several users at once: a return lowers only the returning user's
        // own loan, never the units another user still has.
        // Hired by time, the loan's units are the time it was hired for: the
        // item brought back ends the whole loan (lowered by one unit, a loan
        // of three days stayed open with two and the item stayed out).
        const int returned = hiredByTime ? std::numeric_limits<int>::max() : units;
        if (!same(userid, holder) && unitsThereAre(unit, itemid, row.stock, flags.countedUnits) <= 1)
            lowerLoan(unit, itemid, holder, returned);
        lowerLoan(unit, itemid, userid, returned);
        // The item stays out while anyone still holds units of it (a stock
        // item's part returned, or one user's loan back while another's is
        // not): marked in, it dropped out of the out-items list and the
        // overdue reminders with units still lent.
        if (initial == QLatin1String("OUT") && same(status, QStringLiteral("IN")) && transmode != 2 && transmode != 6)
            stillOut = loanLeft(unit, itemid, row.found ? row.holder : QString());
    }

    // The item's status and loan fields, in one statement; the stock
    // changes from the count the locked row holds.
    const QString stock = row.found ? row.stock : QString();
    QStringList sets;
    QVariantList values;
    auto set = [&](const char *column, const QVariant &v) {
        sets << QLatin1String(column) + QStringLiteral(" = ?");
        values << v;
    };
    if (transmode == 2 || transmode == 6) {
        set("itemfield7",
            bookingmode == BookingMode::OperationManager     ? prefs.Text(QStringLiteral("processname"))
                : bookingmode == BookingMode::ProcessManager ? effective
                                                             : QStringLiteral("IN"));
    } else {
        set("itemfield7", stillOut ? QStringLiteral("OUT") : status);
    }
    // The item's due date is that of the loan it names: kept while the
    // holder keeps units, the remaining loan's when it names another user.
    std::optional<QString> itemDueSeconds = dueSeconds;
    if (!stillOut) {
        set("itemfield9", dueDate);
    } else if (!stillOut->sameHolder) {
        set("itemfield9", stillOut->due);
        const auto d = bookingforms::parsedate(stillOut->due);
        itemDueSeconds = d ? std::optional<QString>(bookingforms::secondstext(*d)) : std::nullopt;
    } else {
        itemDueSeconds.reset();
    }
    set("itemfield10", bookDate);
    set("itemfield11", bookTime);
    set("itemfield18", bookSeconds);
    if (same(status, QStringLiteral("OUT"))) {
        set("itemfield12", userid);
        const QString st = stock.isEmpty() ? QStringLiteral("1") : stock;
        if (transmode != 6) {
            // An extension lends nothing (no units): the shelf keeps its
            // count, also of an item hired by time.
            if (!hiredByTime || units == 0)
                set("itemfield29", bookingforms::numbertext(bookingforms::numberof(st) - units));
            else
                set("itemfield29", QStringLiteral("0"));
        }
    } else {
        set("itemfield12", stillOut ? QVariant(stillOut->userid) : databaseutils::textvalue());
        QString st = stock;
        if (st.isEmpty() || (bookingforms::numberof(st) < 0 && !prefs.Bool(QStringLiteral("multiitem"))))
            st = QStringLiteral("0");
        if (transmode != 6) {
            if (!hiredByTime) {
                const double sum = bookingforms::numberof(st) + units;
                set("itemfield29", bookingforms::numbertext(sum));
                if (sum > 1)
                    set("itemfield30", QStringLiteral("M"));
            } else {
                set("itemfield29", QStringLiteral("1"));
            }
        }
    }
    set("itemfield13", bookDate);
    set("itemfield14", bookTime);
    if (itemDueSeconds)
        set("itemfield17", *itemDueSeconds);
    values << itemid;
    unit.run(QStringLiteral("UPDATE %1 SET %2 WHERE itemfield0 = ?").arg(unit.itemsTable(), sets.join(QStringLiteral(", "))),
             values, true);
    return true;
}

} // namespace

bool bookinout(const QString &status, const QString &itemid, const QString &userid, const QString &username,
               const QString &usercomment, const QString &itemcomment, const QString &dispnum, const QString &dueback,
               const QString &stock, int units, int transmode, const QString &serial, const QString &price,
               const QString &discount, const QString &tax, const QString &holder, BookingUnit *given,
               const BookingFlags &flags, BookingOutcome *outcome)
{
    (void)usercomment;
    (void)itemcomment;
    // The unit reads the stock from the item's locked row: a count read
    // before the unit may be stale by the time it writes.
    (void)stock;
    WaitCursor cursor;
    auto work = [&](BookingUnit &unit) {
        return bookinunit(unit, status, itemid, userid, username, dispnum, dueback, units, transmode, serial, price,
                          discount, tax, holder, flags);
    };
    if (given) {
        if (!given->isOpen() && !given->open())
            return false;
        try {
            if (work(*given))
                return true;
        } catch (...) {
            unitFailure(*given);
        }
        given->fail();
        return false;
    }
    BookingUnit own;
    const bool ok = inbookingunit(own, work);
    QStringList said = own.takeMessages();
    if (ok) {
        const QString notice = bookingnotice(status, itemid, username, transmode, flags.quote, own.settings());
        if (!notice.isEmpty())
            (outcome ? outcome->notices : said) << notice;
    }
    if (outcome) {
        outcome->done = ok;
        outcome->messages << said;
        if (ok)
            outcome->written << (flags.quote ? QStringList{QStringLiteral("quotes")}
                                             : QStringList{QStringLiteral("log"), QStringLiteral("curlist"),
                                                           QStringLiteral("items")});
    } else {
        for (const QString &m : said)
            qWarning().noquote() << "booking:" << m;
    }
    return ok;
}

QString bookingnotice(const QString &status, const QString &itemid, const QString &username, int transmode,
                      bool quote)
{
    return bookingnotice(status, itemid, username, transmode, quote, runSettings());
}

QString bookingnotice(const QString &status, const QString &itemid, const QString &username, int transmode,
                      bool quote, const RunSettings &settings)
{
    if (transmode != 0 || quote || !settings.prefs.Bool(QStringLiteral("confirmbooking")))
        return {};
    return QStringLiteral("Booking ") + itemid + QLatin1Char(' ') + status +
           (same(status, QStringLiteral("OUT")) ? QStringLiteral(" to ") : QStringLiteral(" from ")) + username;
}

void BookingOutcome::merge(const BookingOutcome &other)
{
    done = other.done;
    messages << other.messages;
    notices << other.notices;
    if (other.focus != Focus::None)
        focus = other.focus;
    resetPage = resetPage || other.resetPage;
    batchOpened = batchOpened || other.batchOpened;
    if (!other.unknownUser.isEmpty())
        unknownUser = other.unknownUser;
    if (!other.unknownItem.isEmpty())
        unknownItem = other.unknownItem;
    for (auto [mine, theirs] : {std::pair{&userid, &other.userid}, std::pair{&username, &other.username},
                                std::pair{&itemid, &other.itemid}, std::pair{&quantity, &other.quantity},
                                std::pair{&locationName, &other.locationName}}) {
        if (*theirs)
            *mine = *theirs;
    }
    if (!other.refreshUser.isEmpty())
        refreshUser = other.refreshUser;
    if (!other.transaction.isEmpty())
        transaction = other.transaction;
    for (const QString &t : other.written) {
        if (!written.contains(t))
            written << t;
    }
}

} // namespace datastore
