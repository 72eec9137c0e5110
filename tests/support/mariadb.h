#pragma once
// The live MariaDB server the test script starts (HX_MYSQL_HOST as
// "host:port", HX_MYSQL_USER, HX_MYSQL_PASSWORD): pointing the program's
// connection values at it, and reaching it with the server's own client.
#include "state/runstate.h"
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

// The name of a case run on local SQLite files (server type 0) or on the
// test server (1), for a test parameterised by the server type.
inline std::string serverName(const ::testing::TestParamInfo<int> &info)
{
    return info.param == 1 ? "MariaDB" : "SQLite";
}

} // namespace testutil
