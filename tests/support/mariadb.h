#pragma once
// The live MariaDB server the test script starts (HX_MYSQL_HOST as
// "host:port", HX_MYSQL_USER, HX_MYSQL_PASSWORD): pointing the program's
// connection values at it, and reaching it with the server's own client.
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "support/testutil.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QString>
#include <QThread>
#include <QStringList>
#include <gtest/gtest.h>

#include <string>

namespace testutil {

// Points the run-wide connection values at the test server (server type
// 1); false, with nothing changed, when no server is configured. A test
// that needs the server ends with HX_MISSING on false.
inline bool useMariaDb()
{
    const QString host = env("HX_MYSQL_HOST");
    if (host.isEmpty())
        return false;
    datastore::dbconn.server = 1;
    datastore::dbconn.host = host;
    datastore::dbconn.dbusername = env("HX_MYSQL_USER");
    datastore::dbconn.dbpassword = env("HX_MYSQL_PASSWORD");
    return true;
}

// Points the run-wide connection values at a database of the test server
// reached through the server's ODBC driver (server type 2, plain ODBC), as
// a connection string that names the driver the test script configured
// ("MariaDB"), and opens the program's shared ODBC connection; false when
// no server is configured or the connection did not open.
inline bool useMariaDbThroughOdbc(const QString &database)
{
    const QString host = env("HX_MYSQL_HOST");
    if (host.isEmpty())
        return false;
    datastore::dbconn.server = 2;
    datastore::dbconn.servertype = 1;
    datastore::dbconn.host = QStringLiteral("DRIVER={MariaDB};SERVER=%1;PORT=%2;DATABASE=%3;UID=%4;PWD=%5")
                                 .arg(host.section(':', 0, 0), host.section(':', 1, 1), database, env("HX_MYSQL_USER"),
                                      env("HX_MYSQL_PASSWORD"));
    databaseutils::openODBCdb();
    return bool(databaseutils::dbg1);
}

// The mariadb command-line client against the test server, so tests read
// back what the program wrote through a connection not its own.
struct MariaDbClient {
    QString host;
    QString port;
    QString user;
    QString password;

    static MariaDbClient fromEnv()
    {
        MariaDbClient m;
        const QString h = env("HX_MYSQL_HOST");
        m.host = h.section(':', 0, 0);
        m.port = h.contains(':') ? h.section(':', 1, 1) : QStringLiteral("3306");
        m.user = env("HX_MYSQL_USER");
        m.password = env("HX_MYSQL_PASSWORD");
        return m;
    }
    // The client's arguments to run `sql` in batch form, without column
    // names; `options` go before the statement (a database, raw output).
    QStringList arguments(const QString &sql, const QStringList &options = {}) const
    {
        return QStringList{"--no-defaults", "--protocol=TCP", "-h", host, "-P", port, "-u", user,
                           "--password=" + password, "-N", "-B"}
               + options + QStringList{"-e", sql};
    }
    // Runs `sql`; the rows come back tab-separated, one a line. ok is false
    // on an error.
    QString run(const QString &sql, bool *ok = nullptr, const QStringList &options = {}) const
    {
        QByteArray out, err;
        const int rc = testutil::run(QStringLiteral("mariadb"), arguments(sql, options), &out, &err);
        if (ok)
            *ok = rc == 0;
        return QString::fromUtf8(out).trimmed();
    }
};

// What the program says when rows another station kept held stopped a
// store, a booking or a peer's line.
inline QString heldRowsSaid()
{
    return QStringLiteral("Another station was changing the same records and did not let go of them in time: "
                          "nothing was stored. Try again in a moment.");
}

// A sleep of `seconds` (and a few microseconds) whose text no other
// program's statement holds, for a statement that a case then waits for in
// the server's process list: other programs, and another run of the tests,
// may sleep on the same server at the same moment.
inline QString ownSleep(double seconds)
{
    static const quint32 mine = QRandomGenerator::system()->bounded(100000u, 1000000u);
    return QStringLiteral("SLEEP(%1%2)").arg(QString::number(seconds, 'f', 3)).arg(mine);
}

// Another station's client on the test server that holds rows: `lock`
// (a locking read or a write) runs in a transaction left open until
// release() or the object goes, the server's own lock wait left as it is.
// Given a number of milliseconds it lets go by itself after them (while the
// program under test is busy). The constructor returns once the server
// shows the transaction holding.
class HeldRows {
public:
    explicit HeldRows(const QString &lock, int letGoAfterMs = 0)
    {
        // The statement is found again by its sleep's length, which no
        // other program's station shares: a count of this program's and a
        // fraction drawn once for the program (other programs may hold
        // rows on the same server at the same time).
        static int count = 0;
        static const quint32 mine = QRandomGenerator::system()->bounded(100000u, 1000000u);
        ++count;
        m_marker = letGoAfterMs > 0 ? QStringLiteral("SLEEP(%1.%2%3%4)")
                                          .arg(letGoAfterMs / 1000)
                                          .arg(letGoAfterMs % 1000, 3, 10, QLatin1Char('0'))
                                          .arg(count, 4, 10, QLatin1Char('0'))
                                          .arg(mine)
                                    : QStringLiteral("SLEEP(%1.%2)").arg(600 + count).arg(mine);
        m_station.start(QStringLiteral("mariadb"),
                        MariaDbClient::fromEnv().arguments(
                            QStringLiteral("BEGIN; %1; SELECT %2; ROLLBACK;").arg(lock, m_marker)));
        held = m_station.waitForStarted() && waitFor(QStringLiteral("STATE = 'User sleep'"), "1");
    }
    ~HeldRows() { release(); }
    HeldRows(const HeldRows &) = delete;
    HeldRows &operator=(const HeldRows &) = delete;
    // Ends the other station's connection, its transaction rolled back;
    // returns once the server has let the rows go.
    bool release()
    {
        if (m_station.state() != QProcess::NotRunning) {
            m_station.kill();
            m_station.waitForFinished(10000);
        }
        return waitFor(QStringLiteral("ID <> CONNECTION_ID()"), "0");
    }
    bool held = false;

private:
    bool waitFor(const QString &where, const char *count) const
    {
        const QString sql = QStringLiteral("SELECT count(*) FROM information_schema.PROCESSLIST WHERE %1 "
                                           "AND INFO LIKE '%%2%'")
                                .arg(where, m_marker);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000) {
            if (MariaDbClient::fromEnv().run(sql) == QLatin1String(count))
                return true;
            QThread::msleep(50);
        }
        return false;
    }
    QString m_marker;
    QProcess m_station;
};

// A table of the test server renamed away while a case runs (as a grant
// taken away or a restore half done leaves it), so that the program's
// statements on it fail; put back when back() is called or the object goes.
class TableAway {
public:
    TableAway(const QString &base, const QString &table) : m_name(QStringLiteral("`%1`.%2").arg(base, table))
    {
        bool ok = false;
        MariaDbClient::fromEnv().run(QStringLiteral("RENAME TABLE %1 TO %1_away").arg(m_name), &ok);
        away = ok;
    }
    ~TableAway() { back(); }
    TableAway(const TableAway &) = delete;
    TableAway &operator=(const TableAway &) = delete;
    bool back()
    {
        bool ok = !away;
        if (away)
            MariaDbClient::fromEnv().run(QStringLiteral("RENAME TABLE %1_away TO %1").arg(m_name), &ok);
        away = !ok;
        return ok;
    }
    bool away = false;

private:
    QString m_name;
};

// The name of a case run on local SQLite files (server type 0), on the
// test server (1) or on the test server through its ODBC driver (2), for a
// test parameterised by the server type.
inline std::string serverName(const ::testing::TestParamInfo<int> &info)
{
    return info.param == 2 ? "MariaDbThroughOdbc" : info.param == 1 ? "MariaDB" : "SQLite";
}

} // namespace testutil
