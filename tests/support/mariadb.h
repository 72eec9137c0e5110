#pragma once
// The live MariaDB server the test script starts (HX_MYSQL_HOST as
// "host:port", HX_MYSQL_USER, HX_MYSQL_PASSWORD): pointing the program's
// connection values at it, and reaching it with the server's own client.
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "support/testutil.h"

#include <QString>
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

// The name of a case run on local SQLite files (server type 0), on the
// test server (1) or on the test server through its ODBC driver (2), for a
// test parameterised by the server type.
inline std::string serverName(const ::testing::TestParamInfo<int> &info)
{
    return info.param == 2 ? "MariaDbThroughOdbc" : info.param == 1 ? "MariaDB" : "SQLite";
}

} // namespace testutil
