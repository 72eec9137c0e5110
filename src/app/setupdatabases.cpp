#include "app/setupdatabases.h"

#include "app/neighbours.h"
#include "app/startup.h"
#include "app/state/exceptions.h"
#include "app/state/runstate.h"
#include "db/databaseutils.h"
#include "prefs/prefs.h"
#include "ui/uiservice.h"

namespace MainMod {

namespace {

// The connection values a set-up works on; they take effect only when the
// set-up has succeeded.
struct Settings {
    int server = 0;
    int servertype = 0;
    QString host, host2, host3, host5;
    QString user, password;
    QString items, users, log, locations, dispatch;
};

Settings held()
{
    Settings s;
    s.server = datastore::server;
    s.servertype = databaseutils::servertype;
    s.host = datastore::host;
    s.host2 = datastore::host2;
    s.host3 = datastore::host3;
    s.host5 = datastore::host5;
    s.user = datastore::dbusername;
    s.password = datastore::dbpassword;
    s.items = init::itemsbase;
    s.users = init::userbase;
    s.log = init::logbase;
    s.locations = init::locbase;
    s.dispatch = init::dispbase;
    return s;
}

void putInForce(const Settings &s)
{
    datastore::server = s.server;
    databaseutils::servertype = s.servertype;
    datastore::host = s.host;
    datastore::host2 = s.host2;
    datastore::host3 = s.host3;
    datastore::host5 = s.host5;
    datastore::databasename.clear();
    datastore::dbusername = s.user;
    datastore::dbpassword = s.password;
    init::itemsbase = s.items;
    init::userbase = s.users;
    init::logbase = s.log;
    init::locbase = s.locations;
    init::dispbase = s.dispatch;
}

// Step 1: the page's kind, server fields and names, checked in the order
// items, users, log, locations; false (after the message) at the first
// empty one.
bool readPage(const DatabasePage &page, Settings &s)
{
    s.server = page.kind;
    s.host = page.host;
    s.host2 = page.host2;
    s.host3 = page.host3;
    s.host5 = page.host5;
    const bool odbc = s.server == 2 || s.server == 4;
    s.items = page.items.trimmed();
    if (s.items.isEmpty()) {
        ui::msgbox(QStringLiteral("Please enter an ") + init::data1title + QStringLiteral(" database name"));
        return false;
    }
    s.users = odbc ? s.items : page.users.trimmed();
    if (s.users.isEmpty()) {
        ui::msgbox(QStringLiteral("Please enter a ") + init::data2title + QStringLiteral(" database name"));
        return false;
    }
    s.log = odbc ? s.items : page.log.trimmed();
    if (s.log.isEmpty()) {
        ui::msgbox(QStringLiteral("Please enter a log database name"));
        return false;
    }
    s.locations = odbc ? s.items : page.locations.trimmed();
    if (s.locations.isEmpty()) {
        ui::msgbox(QStringLiteral("Please enter a ") + init::data3title + QStringLiteral(" database name"));
        return false;
    }
    s.dispatch = odbc ? s.items : page.dispatch.trimmed();
    return true;
}

// Step 3: the connection test for the kind; false (after its message) when
// it failed.
bool connect(int mode, const DatabasePage &page, Settings &s)
{
    const bool logonOnly = mode == 100;
    auto progress = [](const QString &text) { ui::service().progressSetCaption(text); };
    switch (s.server) {
    case 0:
        progress(QStringLiteral("Connection to ") + MainMod::productname +
                 QStringLiteral(" Databases established now creating tables"));
        return true;
    case 1: {
        s.user = page.user;
        s.password = page.password;
        const databaseutils::DbHandle db = databaseutils::openMYSQLDatabase(s.host, QString(), s.user, s.password);
        if (!db) {
            ui::msgbox(QStringLiteral("No connection to MySQL server established"));
            return false;
        }
        databaseutils::dbclose(db);
        if (!logonOnly)
            progress(QStringLiteral("Connection to MySQL server established now creating tables"));
        return true;
    }
    case 2:
    case 4:
        if (page.kind == 2) {
            s.servertype = 1;
        } else {
            s.server = 2;
            s.servertype = 0;
        }
        s.user.clear();
        s.password.clear();
        if (!logonOnly)
            progress(QStringLiteral("Connection to ODBC server established now creating tables"));
        return true;
    case 3: {
        if (page.host.trimmed().isEmpty()) {
            ui::msgbox(QStringLiteral("A host address must be entered."));
            return false;
        }
        const databaseutils::DbHandle db = databaseutils::openHXServDatabase(s.host, QString(), s.user, s.password);
        if (!db)
            return false;
        databaseutils::dbclose(db);
        progress(QStringLiteral("Connection to Halvex server established now creating tables"));
        return true;
    }
    case 5: {
        s.servertype = 0;
        const databaseutils::DbHandle db = databaseutils::OpenSQLServerDatabase(s.host, QString(), s.user, s.password);
        if (!db) {
            ui::msgbox(QStringLiteral("No connection to SQL Server established"));
            return false;
        }
        databaseutils::dbclose(db);
        if (!logonOnly)
            progress(QStringLiteral("Connection to SQL Server established now creating tables"));
        return true;
    }
    default:
        return false;
    }
}

int steps(int mode, const DatabasePage *shown)
{
    const DatabasePage page = shown ? *shown : currentDatabaseSettings();
    Settings s = held();
    // A refused name leaves everything as it was, the kind included.
    if ((mode == 0 || mode == 100) && !readPage(page, s))
        return 0;
    if (mode == 0 || mode == 100)
        s.servertype = 0;

    ui::service().progressShow(QStringLiteral("Trying to connect to database"));
    if (!connect(mode, page, s)) {
        init::initialsetup = 1;
        ui::service().progressClose();
        return 0;
    }

    // The ODBC kinds open the data source named in host; the fourth
    // connection value follows it.
    if (s.server == 2)
        datastore::host4 = s.host;
    putInForce(s);
    init::initialsetup = -1;
    init::savedbaseprefs();
    // The logon of a server kind is kept in the credential store only.
    if ((s.server == 1 || s.server == 3 || s.server == 5) && !(s.user.isEmpty() && s.password.isEmpty()))
        init::savedblogon(s.user, s.password);
    if (mode != 100) {
        if (datastore::startingup) {
            init::startup(1);
            if (init::proversion == 1 && init::tagora == 0)
                init::showprefs(0);
            init::initialsetup = 1;
        } else {
            init::startup(1);
        }
    }
    ui::service().progressClose();
    return 1;
}

} // namespace

DatabasePage currentDatabaseSettings()
{
    DatabasePage p;
    p.kind = datastore::server == 2 && databaseutils::servertype == 0 ? 4 : datastore::server;
    p.host = datastore::host;
    p.host2 = datastore::host2;
    p.host3 = datastore::host3;
    p.host5 = datastore::host5;
    p.user = datastore::dbusername;
    p.password = datastore::dbpassword;
    p.items = init::itemsbase;
    p.users = init::userbase;
    p.locations = init::locbase;
    p.log = init::logbase;
    p.dispatch = init::dispbase;
    return p;
}

namespace {
int guardedSteps(int mode, const DatabasePage *page)
{
    try {
        return steps(mode, page);
    } catch (...) {
        errors::logCaught("setupdatabases");
        ui::msgbox(QStringLiteral("Database settings error"));
        ui::service().progressClose();
        return 0;
    }
}
} // namespace

int setupdatabases(int mode) { return guardedSteps(mode, nullptr); }

int setupdatabases(int mode, const DatabasePage &page) { return guardedSteps(mode, &page); }

} // namespace MainMod
