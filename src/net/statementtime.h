#pragma once
// A time limit on the statements run through one database handle while the
// object lives: a statement still running after it is stopped by the
// server and fails with the server's error. SQLite through its progress
// handler, MariaDB through max_statement_time; other servers run without.
//
// Yielding, a SQLite statement goes through the program's one yield about
// every 15 ms while it runs, so the window keeps repainting; only for a
// statement that runs outside any transaction the program holds (a read).
// Other peers' lines wait for its end. Either way a SQLite statement whose
// peer has left (Server::peerLeft) is stopped at the next check.
#include "db/database.h"

#include <QElapsedTimer>

namespace net {

class StatementTime {
public:
    enum Yield { Blocking, Yielding };
    explicit StatementTime(const databaseutils::DbHandle &db, int seconds = 10);
    StatementTime(const databaseutils::DbHandle &db, qint64 ms, Yield yield);
    ~StatementTime();
    StatementTime(const StatementTime &) = delete;
    StatementTime &operator=(const StatementTime &) = delete;

    // How long it has run so far (ms).
    qint64 elapsed() const { return m_clock.isValid() ? m_clock.elapsed() : 0; }

private:
    databaseutils::DbHandle m_db;
    void *m_sqlite = nullptr;
    QElapsedTimer m_clock;
    qint64 m_limitMs = 0;
    qint64 m_lastYield = 0;
    bool m_yield = false;
    static int progress(void *self);
};

} // namespace net
