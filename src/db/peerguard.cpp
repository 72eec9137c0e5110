#include "db/peerguard.h"
#include "db/peerauth.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>


namespace databaseutils {

namespace {

sqlite3 *sqliteOf(const DbHandle &db)
{
    auto *qt = dynamic_cast<QtDatabase *>(db.get());
    if (!qt || !qt->isOpen() || qt->db().driverName() != QLatin1String("QSQLITE") || !qt->db().driver())
        return nullptr;
    const QVariant handle = qt->db().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

} // namespace

PeerGuard::PeerGuard(const DbHandle &db, PeerAccess access) : m_db(db), m_access(access)
{
    sqlite3 *h = sqliteOf(db);
    if (!h)
        return;
    m_sqlite = h;
    // Off for the connection's whole life: the program itself never uses them.
    peerRestrict(h);
    sqlite3_set_authorizer(h, &peerAuthorize, &m_access);
    m_oldLength = sqlite3_limit(h, SQLITE_LIMIT_LENGTH, kValueLimit);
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
}

} // namespace databaseutils
