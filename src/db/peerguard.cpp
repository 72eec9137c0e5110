#include "db/peerguard.h"
#include "db/database.h"
#include "db/peerauth.h"
#include "db/databaseutils.h"
#include "db/quiet.h"
#include "state/yield.h"

#include <QCollator>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <QtDebug>

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace databaseutils {

namespace {

sqlite3 *sqliteOf(QtDatabase *qt)
{
    if (!qt || !qt->isOpen() || qt->db().driverName() != QLatin1String("QSQLITE") || !qt->db().driver())
        return nullptr;
    const QVariant handle = qt->db().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

sqlite3 *sqliteOf(const DbHandle &db) { return sqliteOf(dynamic_cast<QtDatabase *>(db.get())); }

// The connection's temp_store (0 default, 1 file, 2 memory); -1 when it
// cannot be read.
int tempStore(sqlite3 *h)
{
    sqlite3_stmt *st = nullptr;
    int value = -1;
    if (sqlite3_prepare_v2(h, "PRAGMA temp_store", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        value = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return value;
}

bool setTempStore(sqlite3 *h, int value)
{
    const QByteArray sql = "PRAGMA temp_store = " + QByteArray::number(value);
    return sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Texts in the order of the user's language, for the record lists' sort on
// a local file: the library's own order is that of the bytes, which put
// every lower-case name after "Zimmer" and "Émile" after "zebra". Texts the
// language holds equal (the same name composed or with combining marks)
// then go by their bytes, so the order stays total.
int wordsCompare(void *collator, int n1, const void *s1, int n2, const void *s2)
{
    const QString a = QString::fromUtf8(static_cast<const char *>(s1), n1);
    const QString b = QString::fromUtf8(static_cast<const char *>(s2), n2);
    if (const int order = static_cast<const QCollator *>(collator)->compare(a, b); order != 0)
        return order;
    if (const int bytes = std::memcmp(s1, s2, static_cast<size_t>(std::min(n1, n2))); bytes != 0)
        return bytes;
    return n1 - n2;
}

void dropCollator(void *collator) { delete static_cast<QCollator *>(collator); }

// A statement that meets another program's lock on its file waits here for
// as long as the connection's wait (its context) allows, as SQLite's own
// busy timeout does, but in short sleeps with the program's yield between
// them: a booking waiting out a station's write of a second or two left the
// window unpainted all that time. A wait met inside the yield (a paint that
// reads) sleeps without yielding again and is counted by its own sleeps,
// so it neither nests a yield nor restarts the outer wait's clock.
constexpr int kBusyStepMs = 5;
thread_local QElapsedTimer busyWaited;
thread_local bool busyYielding = false;

int busyWait(void *context, int calls)
{
    const qint64 bound = static_cast<qint64>(reinterpret_cast<std::intptr_t>(context));
    // A request that is tried again later does not wait here (a file's
    // open, with its short wait, still does).
    if (bound >= kLocalBusyWaitMs && HeldFilesNotWaited::active()) {
        HeldFilesNotWaited::note();
        return 0;
    }
    // A run of many stores that has waited its one wait already (a handheld
    // batch, a group delete) is refused at once for each later store: a
    // file held throughout stood the window still for 5 s a scan.
    if (OneLockWait::spent())
        return 0;
    if (busyYielding) {
        if (qint64(calls) * kBusyStepMs >= bound)
            return 0;
        QThread::msleep(kBusyStepMs);
        return 1;
    }
    if (calls == 0)
        busyWaited.start();
    if (busyWaited.elapsed() >= bound)
        return 0;
    // The servers' worker thread has no windows to paint: it only sleeps.
    // Nor does a peer's request served on this thread yield: it is served
    // whole, and its transaction may already be open.
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread() && !Quiet::active()) {
        busyYielding = true;
        yielding::yield();
        busyYielding = false;
    }
    QThread::msleep(static_cast<unsigned long>(qBound<qint64>(1, bound - busyWaited.elapsed(), qint64(kBusyStepMs))));
    return 1;
}

} // namespace

QLocale wordsLocale()
{
    // The C locale names no language, and its collator compares code points.
    const QLocale locale;
    return locale.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : locale;
}

void setBusyWait(QtDatabase &db, int milliseconds)
{
    if (sqlite3 *h = sqliteOf(&db))
        sqlite3_busy_handler(h, milliseconds > 0 ? &busyWait : nullptr,
                             reinterpret_cast<void *>(static_cast<std::intptr_t>(milliseconds)));
}

void boundOnOpen(QtDatabase &db)
{
    sqlite3 *h = sqliteOf(&db);
    if (h && !peerBound(h))
        qWarning().noquote() << "a database connection has no bounded functions yet:" << sqlite3_errmsg(h);
    // Each connection its own collator: a connection may be used on the
    // servers' worker thread, and one collator is not shared across threads.
    if (!h)
        return;
    auto *collator = new QCollator(wordsLocale());
    // A failed registration leaves the collator with the caller.
    if (sqlite3_create_collation_v2(h, kWordsCollation, SQLITE_UTF8, collator, &wordsCompare, &dropCollator) !=
        SQLITE_OK) {
        delete collator;
        qWarning().noquote() << "a database connection sorts its texts by their bytes:" << sqlite3_errmsg(h);
    }
}

PeerGuard::PeerGuard(const DbHandle &db, PeerAccess access) : m_db(db)
{
    m_rules.access = access;
    sqlite3 *h = sqliteOf(db);
    if (!h)
        return;
    m_sqlite = h;
    // Off for the connection's whole life: the program itself never uses them.
    peerRestrict(h);
    // Without the bounded versions (statements of the connection running
    // now) the authorizer refuses those functions instead.
    m_rules.bounded = peerBound(h);
    // Set before the authorizer, which refuses every PRAGMA.
    m_oldTempStore = tempStore(h);
    if (m_oldTempStore != 2 && !setTempStore(h, 2))
        qWarning().noquote() << "SQL from outside keeps its temporary storage in a file:" << sqlite3_errmsg(h);
    sqlite3_set_authorizer(h, &peerAuthorize, &m_rules);
    m_oldLength = sqlite3_limit(h, SQLITE_LIMIT_LENGTH, kValueLimit);
    m_oldColumns = sqlite3_limit(h, SQLITE_LIMIT_COLUMN, kColumnLimit);
}

PeerGuard::~PeerGuard()
{
    auto *h = static_cast<sqlite3 *>(m_sqlite);
    if (!h)
        return;
    // The connection may have been closed under it (a failed read closes
    // it): the handle is only touched while it is the open one.
    if (sqliteOf(m_db) != h)
        return;
    sqlite3_set_authorizer(h, nullptr, nullptr);
    if (m_oldLength >= 0)
        sqlite3_limit(h, SQLITE_LIMIT_LENGTH, m_oldLength);
    if (m_oldColumns >= 0)
        sqlite3_limit(h, SQLITE_LIMIT_COLUMN, m_oldColumns);
    // Inside the program's transaction temporary storage cannot change:
    // it stays in memory, which only costs memory, until the next guard.
    if (m_oldTempStore >= 0 && m_oldTempStore != 2)
        setTempStore(h, m_oldTempStore);
}

} // namespace databaseutils
