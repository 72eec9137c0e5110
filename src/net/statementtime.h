#pragma once
// A time limit on the statements run through one database handle while the
// object lives: a statement still running after it is stopped by the
// server and fails with the server's error. SQLite through its progress
// handler, MariaDB through max_statement_time; other servers run without.
#include "db/database.h"

#include <QElapsedTimer>

namespace net {

class StatementTime {
public:
    explicit StatementTime(const databaseutils::DbHandle &db, int seconds = 10);
    ~StatementTime();
    StatementTime(const StatementTime &) = delete;
    StatementTime &operator=(const StatementTime &) = delete;

private:
    databaseutils::DbHandle m_db;
    void *m_sqlite = nullptr;
    QElapsedTimer m_clock;
    qint64 m_limitMs = 0;
    static int progress(void *self);
};

} // namespace net
