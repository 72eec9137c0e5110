#include "net/statementtime.h"

#include <QSqlDatabase>
#include <QSqlDriver>

#include <sqlite3.h>

namespace net {

StatementTime::StatementTime(const databaseutils::DbHandle &db, int seconds) : m_db(db), m_limitMs(qint64(seconds) * 1000)
{
    auto *qt = dynamic_cast<databaseutils::QtDatabase *>(db.get());
    if (!qt)
        return;
    m_clock.start();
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
        qt->SQLExecute(QStringLiteral("SET SESSION max_statement_time = %1").arg(seconds));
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
    return t->m_clock.elapsed() > t->m_limitMs ? 1 : 0;
}

} // namespace net
