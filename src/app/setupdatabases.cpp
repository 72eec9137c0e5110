#include "app/setupdatabases.h"
#include "app/partlinks.h"

#include "app/neighbours.h"
#include "app/startup.h"
#include "state/exceptions.h"
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "prefs/prefs.h"
#include "records/listrun.h"
#include "records/recordscreen.h"
#include "ui/uiservice.h"

#include <QFileInfo>

namespace MainMod {

namespace {

// Each text field of the page beside the connection value in use it shows.
template <class Page, class Visit>
void eachText(Page &page, Visit visit)
{
    visit(page.host, datastore::dbconn.host);
    visit(page.host2, datastore::dbconn.host2);
    visit(page.host3, datastore::dbconn.host3);
    visit(page.host5, datastore::dbconn.host5);
    visit(page.user, datastore::dbconn.dbusername);
    visit(page.password, datastore::dbconn.dbpassword);
    visit(page.items, init::dbNames.itemsbase);
    visit(page.users, init::dbNames.userbase);
    visit(page.log, init::dbNames.logbase);
    visit(page.locations, init::dbNames.locbase);
    visit(page.dispatch, init::dbNames.dispbase);
}

void takeInUse(QString &field, const QString &inUse) { field = inUse; }

// The connection values a set-up works on; they take effect only when the
// set-up has succeeded. The server kind in force is server (with
// servertype), not the page's kind.
struct Settings : DatabasePage {
    int server = 0;
    int servertype = 0;
};

Settings held()
{
    Settings s;
    s.server = datastore::dbconn.server;
    s.servertype = datastore::dbconn.servertype;
    eachText(s, takeInUse);
    return s;
}

void putInForce(const Settings &s)
{
    datastore::dbconn.server = s.server;
    datastore::dbconn.servertype = s.servertype;
    datastore::dbconn.databasename.clear();
    eachText(s, [](const QString &field, QString &inUse) { inUse = field; });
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
    // The ODBC kinds keep every table in the one database named first.
    const bool odbc = s.server == 2 || s.server == 4;
    const auto enter = [](const QString &what) {
        return QStringLiteral("Please enter ") + what + QStringLiteral(" database name");
    };
    const struct {
        QString DatabasePage::*name;
        QString missing; // empty: the name may be left empty
    } names[] = {
        {&DatabasePage::items, enter(QStringLiteral("an ") + init::data1title)},
        {&DatabasePage::users, enter(QStringLiteral("a ") + init::data2title)},
        {&DatabasePage::log, enter(QStringLiteral("a log"))},
        {&DatabasePage::locations, enter(QStringLiteral("a ") + init::data3title)},
        {&DatabasePage::dispatch, QString()},
    };
    for (const auto &n : names) {
        QString &name = s.*n.name;
        name = odbc && n.name != &DatabasePage::items ? s.items : (page.*n.name).trimmed();
        if (name.isEmpty() && !n.missing.isEmpty()) {
            ui::msgbox(n.missing);
            return false;
        }
    }
    return true;
}

// Tells that the connection to what is made and the tables come next.
void established(const QString &what)
{
    ui::service().progressSetCaption(QStringLiteral("Connection to ") + what +
                                     QStringLiteral(" established now creating tables"));
}

using Opener = databaseutils::DbHandle (*)(const QString &host, const QString &dbname, const QString &user,
                                           const QString &password);

// A test connection to the server of s, closed again when it opened; then
// the progress tells of server (unless empty). When it did not open,
// refused is said (unless empty: the opening said why itself).
bool testServer(Opener open, const Settings &s, const QString &refused, const QString &server)
{
    const databaseutils::DbHandle db = open(s.host, QString(), s.user, s.password);
    if (!db) {
        if (!refused.isEmpty())
            ui::msgbox(refused);
        return false;
    }
    databaseutils::dbclose(db);
    if (!server.isEmpty())
        established(server);
    return true;
}

// Step 3: the connection test for the kind; false (after its message) when
// it failed.
bool connect(int mode, const DatabasePage &page, Settings &s)
{
    const bool logonOnly = mode == 100;
    switch (s.server) {
    case 0:
        established(MainMod::productname + QStringLiteral(" Databases"));
        return true;
    case 1:
        s.user = page.user;
        s.password = page.password;
        return testServer(databaseutils::openMYSQLDatabase, s, QStringLiteral("No connection to MySQL server established"),
                          logonOnly ? QString() : QStringLiteral("MySQL server"));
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
        // A data source that does not open (its name typed wrong, its
        // driver missing) is said here, on the page where it is put right.
        // Taken as it stands, it would be stored, and the start-up that
        // follows could make no database in it and would end the program.
        if (!databaseutils::odbcsourceopens(s.host))
            return false;
        if (!logonOnly)
            established(QStringLiteral("ODBC server"));
        return true;
    case 3: {
        if (page.host.trimmed().isEmpty()) {
            ui::msgbox(QStringLiteral("A host address must be entered."));
            return false;
        }
        return testServer(databaseutils::openHXServDatabase, s, QString(), QStringLiteral("Halvex server"));
    }
    case 5:
        s.servertype = 0;
        return testServer(databaseutils::OpenSQLServerDatabase, s,
                          QStringLiteral("No connection to SQL Server established"),
                          logonOnly ? QString() : QStringLiteral("SQL Server"));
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
    // Local files cannot be made in a folder that has gone: the start-up
    // that follows would end the program. Refused as a name is, it leaves
    // the page free to be left for the database location.
    if (const QString &folder = datastore::dbconn.datalocation;
        s.server == 0 && !folder.isEmpty() && !QFileInfo::exists(folder)) {
        ui::msgbox(databaseutils::missingDataFolderText(folder));
        return 0;
    }

    ui::service().progressShow(QStringLiteral("Trying to connect to database"));
    if (!connect(mode, page, s)) {
        init::initialsetup = 1;
        ui::service().progressClose();
        return 0;
    }

    // The ODBC kinds open the data source named in host; the fourth
    // connection value follows it.
    if (s.server == 2)
        datastore::dbconn.host4 = s.host;
    putInForce(s);
    init::initialsetup = -1;
    // A settings file that could not be written brings the databases before
    // back at the next start, away from all that is stored in these.
    if (!init::writedbaseprefs())
        ui::msgbox(init::dbaseprefsUnsavedText());
    // The logon of a server kind is kept in the credential store only.
    if ((s.server == 1 || s.server == 3 || s.server == 5) && !(s.user.isEmpty() && s.password.isEmpty()))
        init::savedblogon(s.user, s.password);
    if (mode != 100) {
        if (datastore::startingup) {
            init::startup(1);
            if (init::editionFlags.proversion == 1 && init::tagora == 0)
                init::showprefs(0, app::settingsOpener());
            init::initialsetup = 1;
        } else {
            init::startup(1);
        }
    }
    // The record list still shows what the databases before held; the
    // ones now in use give it anew.
    if (datastore::recordscreen().installed())
        listrun::relistFromDatabasesInUse();
    ui::service().progressClose();
    return 1;
}

} // namespace

DatabasePage currentDatabaseSettings()
{
    DatabasePage p;
    p.kind = datastore::dbconn.server == 2 && datastore::dbconn.servertype == 0 ? 4 : datastore::dbconn.server;
    eachText(p, takeInUse);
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
