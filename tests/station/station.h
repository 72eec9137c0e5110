#pragma once
// The stock of the booking station: the items and users every station
// shares, the items of each station's own, and where a station's databases
// are. Shared by the station program and the test that runs it.
#include "state/runstate.h"
#include "db/databaseutils.h"

#include <QString>
#include <QStringList>

namespace station {

// Shared single items, shared stock items and their starting stock, and
// each station's own single items.
inline QStringList sharedSingles() { return {"S1", "S2", "S3", "S4"}; }
inline QStringList sharedStock() { return {"K1", "K2", "K3"}; }
constexpr int kStockUnits = 6;
inline QStringList ownItems(int station)
{
    return {QStringLiteral("O%1a").arg(station), QStringLiteral("O%1b").arg(station)};
}
inline QString userOf(int station) { return QStringLiteral("U%1").arg(station); }
inline bool isStock(const QString &item) { return item.startsWith(QLatin1Char('K')); }

// Points the run-wide database values at a station set: server 0 keeps the
// files in the folder `where`, server 1 names its databases with the prefix
// `where` on the server of HX_MYSQL_HOST, server 2 reaches the ODBC source
// that `where` names or spells out (plain ODBC).
inline void useDatabases(int server, const QString &where)
{
    datastore::dbconn.server = server;
    QString prefix;
    if (server == 2) {
        datastore::dbconn.host = where;
        datastore::dbconn.servertype = 1;
        databaseutils::openODBCdb();
    } else if (server == 1) {
        datastore::dbconn.host = qEnvironmentVariable("HX_MYSQL_HOST");
        datastore::dbconn.dbusername = qEnvironmentVariable("HX_MYSQL_USER");
        datastore::dbconn.dbpassword = qEnvironmentVariable("HX_MYSQL_PASSWORD");
        prefix = where;
    } else {
        datastore::dbconn.datalocation = where;
    }
    init::dbNames.itemsbase = prefix + "halvxitems";
    init::dbNames.userbase = prefix + "halvxusers";
    init::dbNames.locbase = prefix + "halvxloc";
    init::dbNames.logbase = prefix + "halvxlog";
}

} // namespace station
