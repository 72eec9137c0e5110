// The second start-up stage, init::startup.
#include "app/startup.h"
#include "app/App.h"
#include "app/partlinks.h"

#include "app/captions.h"
#include "app/neighbours.h"
#include "app/startupparts.h"
#include "app/printcurrentlayout.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "db/quiet.h"
#include "db/startupcheck.h"
#include "platform/credentialstore.h"
#include "prefs/prefs.h"
#include "records/count.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"

#include <QScopeGuard>

#include <optional>

namespace init {

namespace {

bool quitting() { return quitcode >= 0; }

void quitWith(int code, const QString &message = QString())
{
    if (!message.isEmpty())
        ui::msgbox(message);
    quitApplication(code);
}

// Asks for the missing logon. The connection window's Cancel ends the
// program itself during start-up, as an ordinary quit with code 0; that is
// taken as the user's refusal here, so that the start-up says why it ends
// and ends with a failure code.
bool askForLogon()
{
    QuitHandler *const saved = quitHandler();
    // The first code asked for is held until the window has closed.
    struct Hold : QuitHandler {
        int held = -1;
        void quit(int code) override
        {
            if (held < 0)
                held = code;
        }
    } hold;
    const int &held = hold.held;
    setQuitHandler(&hold);
    bool connected = false;
    try {
        connected = app::startupparts()->askForLogon();
    } catch (...) {
        setQuitHandler(saved);
        throw;
    }
    setQuitHandler(saved);
    quitcode = -1;
    if (held > 0) {
        quitApplication(held);
        return false;
    }
    return connected && held < 0;
}

// Whether one of the four local database files is missing.
bool aLocalDatabaseIsMissing()
{
    for (const QString &name : {init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.logbase, init::dbNames.locbase})
        if (!databaseutils::dbdatabaseexists(name))
            return true;
    return false;
}

void steps(int flag)
{
    // Naming; the edition without the Pro flag keeps to local database files.
    app::startupparts()->setstartupcaptions();
    if (init::editionFlags.proversion == 0)
        datastore::dbconn.server = 0;

    if (datastore::startingup)
        app::startupparts()->closeSplash();

    // A server logon that is missing.
    if (((datastore::startingup && datastore::dbconn.server == 1) || datastore::dbconn.server == 5) &&
        (datastore::dbconn.dbusername.isEmpty() || datastore::dbconn.dbpassword.isEmpty())) {
        const bool connected = askForLogon();
        if (quitting())
            return;
        if (!connected) {
            quitWith(ExitDatabase, QStringLiteral("You chose not to log onto a database, Halvex is now quitting, "
                                                  "please try again."));
            return;
        }
        // Local database files chosen in the window: the start looked for
        // missing files under the server's settings, so it looks again for
        // these, and the check below creates those that are missing (as it
        // does at any start on local files) rather than failing to open them.
        if (datastore::startingup && datastore::dbconn.server == 0 && aLocalDatabaseIsMissing())
            initialsetup = -1;
    }

    const bool ok = databaseutils::initialisedatabasesA();
    if (quitting())
        return;
    // Local files in a folder that has gone (a disk taken out, a share not
    // mounted): the check said which, and the start goes on, as on a server
    // it cannot reach, to the settings, where the database location is. No
    // database is opened or made on the way.
    const bool folderGone = datastore::dbconn.server == 0 && !ok && !databaseutils::missingDataFolder().isEmpty();
    if (datastore::dbconn.server == 0 && !ok && !folderGone) {
        quitWith(ExitDatabase,
                 QStringLiteral("Halvex failed to intialise correctly, and is now quitting, please try again."));
        return;
    }

    datastore::startingup = false;
    {
        // A server start that found a database missing has said so, and
        // the settings open at the database page below: the counts of the
        // databases it cannot reach would each say it again.
        std::optional<databaseutils::Quiet> saidOnce;
        if (datastore::dbconn.server != 0 && !ok)
            saidOnce.emplace();
        const auto count = [folderGone](const QString &table) {
            return folderGone ? 0 : datastore::dbcount(table);
        };
        numusers = count(QStringLiteral("users"));
        numitems = count(QStringLiteral("items"));
        numlocations = count(QStringLiteral("locations"));
    }
    if (quitting())
        return;

    {
        // The start's own save of what it set up is quiet: a file that takes
        // no write is told at the first save a user's action makes. A
        // database chosen in the settings or the connection window is such
        // an action.
        std::optional<QuietPrefsSaves> quiet;
        if (flag == 0)
            quiet.emplace();
        saveprefs();
    }
    setpagingcaptions();

    if (Dictionary::boolOf(prefsdictionary.Lookup(QStringLiteral("enablepass"), false))) {
        // The level passwords live in the credential store alone: without
        // it none could be read (only those set in this run are known), and
        // a blank password would open the first level. The start ends
        // instead, saying why.
        bool known = false;
        for (int level = 0; level < levelkeys().size(); ++level)
            known = known || haslevelpassword(level);
        if (!known && !platform::credentials::available()) {
            quitWith(ExitStartupPassword,
                     QStringLiteral("The passwords cannot be checked because the credential store (the "
                                    "desktop's keyring) is not available, Unable To Start"));
            return;
        }
        // The store answers, but holds none of them for this account: no
        // entry could be checked, and a blank one must not open a level.
        if (levelpasswordsallunread()) {
            quitWith(ExitStartupPassword,
                     QStringLiteral("The passwords cannot be checked because the credential store (the "
                                    "desktop's keyring) of this account does not hold them, Unable To Start"));
            return;
        }
        const std::optional<LoginAnswer> given =
            answer(QStringLiteral("Type in your Password.\nTo login."), QStringLiteral("PassWord"), QString());
        if (!given) {
            // Cancelled: the user chose not to start.
            quitWith(ExitStartupPassword);
            return;
        }
        const int level = levelforpassword(given->password);
        if (level < 0) {
            quitWith(ExitStartupPassword, QStringLiteral("Incorrect Password, Unable To Start"));
            return;
        }
        userlevel = level;
        setuserlevel();
    }

    datastore::startingup = false;

    if (datastore::dbconn.server != 0 && !ok) {
        showprefs(7, app::settingsOpener());
    } else if (folderGone) {
        showprefs(0, app::settingsOpener());
    } else if (flag != 0) {
        showprefs(0, app::settingsOpener());
    } else {
        if (Dictionary::boolOf(prefsdictionary.Lookup(QStringLiteral("reorderwarning"), false)) &&
            app::checkreorders())
            return;
        app::startupparts()->openingPage();
    }
}

} // namespace

void startup(int flag)
{
    // A layout handed over by a later start while the start-up password is
    // asked (its window's own event loop runs) would come in at the level
    // of before the login, or with no login at all: it waits for the level.
    // (A start that ends leaves the program before it would come in.)
    App *const app = App::instance();
    const bool held = app && app->documentsHeld();
    if (app)
        app->holdDocuments(true);
    const auto release = qScopeGuard([app, held] {
        if (app)
            app->holdDocuments(held);
    });
    try {
        steps(flag);
    } catch (const std::exception &e) {
        if (!quitting())
            quitWith(ExitStartupFailed,
                     QStringLiteral("Halvex could not start: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        if (!quitting())
            quitWith(ExitStartupFailed, QStringLiteral("Halvex could not start."));
    }
}

} // namespace init
