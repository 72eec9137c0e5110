#include "net/statementtime.h"

#include "net/server.h"
#include "state/yield.h"

#include <QSqlDatabase>
#include <QSqlDriver>

#include <sqlite3.h>

namespace net {

StatementTime::StatementTime(const databaseutils::DbHandle &db, int seconds)
    : StatementTime(db, qint64(seconds) * 1000, Blocking)
{
}

StatementTime::StatementTime(const databaseutils::DbHandle &db, qint64 ms, Yield yield)
    : m_db(db), m_limitMs(ms), m_yield(yield == Yielding)
{
    m_clock.start();
    auto *qt = dynamic_cast<databaseutils::QtDatabase *>(db.get());
    if (!qt)
        return;
    if (qt->serverType() == 0 && qt->db().driver()) {
        const QVariant handle = qt->db().driver()->handle();
        if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0) {
            sqlite3 *h = *static_cast<sqlite3 *const *>(handle.constData());
            if (h) {
                m_sqlite = h;
                // Asked every thousand virtual machine steps.
                sqlite3_progress_handler(h, 1000, &StatementTime::progress, this);
            }
        }
    } else if (qt->serverType() == 1) {
        qt->SQLExecute(QStringLiteral("SET SESSION max_statement_time = %1").arg(double(qMax<qint64>(ms, 1)) / 1000.0));
        qt->clearError();
    }
}

StatementTime::~StatementTime()
{
    if (m_sqlite)
        sqlite3_progress_handler(static_cast<sqlite3 *>(m_sqlite), 0, nullptr, nullptr);
}

int StatementTime::progress(void *self)
{
    auto *t = static_cast<StatementTime *>(self);
    const qint64 now = t->m_clock.elapsed();
    if (now > t->m_limitMs)
        return 1;
    if (now - t->m_lastYield < 15)
        return 0;
    // A statement whose peer has gone is not worth its time: it stops, and
    // its time stops counting against the peer's budget.
    if (Server::peerLeft())
        return 1;
    // The window repaints; no other peer's socket or timer is served
    // inside the statement: they wait for its end. (A peer's query on a
    // local file runs on the servers' worker and does not come here.)
    t->m_lastYield = now;
    if (t->m_yield)
        yielding::yield();
    return 0;
}

} // namespace net
