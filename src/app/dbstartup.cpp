// The database step of the start-up and the close-down of the quit command.
#include "app/startup.h"
#include "app/partlinks.h"

#include "app/neighbours.h"
#include "app/mainwindowlink.h"
#include "app/startupparts.h"
#include "state/runstate.h"
#include "db/backup.h"
#include "db/databaseutils.h"
#include "prefs/prefs.h"
#include "ui/uiservice.h"

#include <QDir>
#include <QFileInfo>

namespace init {

namespace {

bool quitting() { return quitcode >= 0; }

// The database settings file "HXdbase.prf" of the preferences folder; its
// presence tells a normal start from a first run.
bool databaseSettingsPresent()
{
    preffolder();
    if (prefolder.isEmpty())
        return false;
    const QFileInfo file(QDir(prefolder).filePath(QStringLiteral("HXdbase.prf")));
    return file.isFile() && !file.fileName().isEmpty();
}

// A database settings file that lost what it held is not taken for the
// built-in settings, which would start on new, empty databases in the
// support folder: the user is told, and the set-up begins again as when
// there is no file.
bool databaseSettingsUsable()
{
    if (!dbaseprefsdamaged())
        return true;
    ui::msgbox(QStringLiteral("The database settings file \"%1\" is damaged, so Halvex cannot tell where its "
                              "databases are. Set them up again: \"Use Default Settings\" takes the database "
                              "location of your preferences, \"Setup Halvex\" lets you choose the database.")
                   .arg(QDir::toNativeSeparators(QDir(prefolder).filePath(QStringLiteral("HXdbase.prf")))));
    return false;
}

void normalStart(bool testEveryServerType)
{
    getdbaseprefs();
    datastore::startingup = true;
    // Local files whose folder has gone are not made anew there (nor
    // anywhere): the start-up stage says so and opens the settings.
    if ((datastore::dbconn.server == 0 || testEveryServerType) && databaseutils::missingDataFolder().isEmpty()) {
        for (const QString &name : {init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.logbase, init::dbNames.locbase}) {
            if (!databaseutils::dbdatabaseexists(name)) {
                initialsetup = -1;
                break;
            }
        }
    }
    startup(0);
    initialsetup = 0;
}

void firstRun(bool showWithinMain, bool settingsDamaged = false)
{
    firsttime = 1;
    initialsetup = -1;
    // A damaged file gives the built-in settings, with no database location:
    // the set-up takes the one the preferences keep (the settings window
    // stores it there too), not the support folder beside it.
    const QString kept = prefsdictionary.Text(QStringLiteral("datalocation"));
    getdbaseprefs();
    if (settingsDamaged) {
        initialsetup = 1;
        datastore::dbconn.datalocation = kept;
        prefsdictionary.setValue(QStringLiteral("datalocation"), kept);
    }
    datastore::startingup = true;
    if (showWithinMain)
        app::mainWindow();
    showprefs(8, app::settingsOpener());
}

void steps()
{
    init::dbNames.numdbs = 3;
    importstuff::grecordlimit = 150;
    init::dbNames.itemsbase = QStringLiteral("halvxitems");
    init::dbNames.userbase = QStringLiteral("halvxusers");
    init::dbNames.logbase = QStringLiteral("halvxlog");
    init::dbNames.dispbase = QStringLiteral("halvxdisp");
    init::dbNames.locbase = QStringLiteral("halvxloc");
    // The preferences were loaded by the open event's step before this one.

    if (!init::editionFlags.networkable)
        app::startupparts()->closeSplash();
    const bool present = databaseSettingsPresent();
    if (present && databaseSettingsUsable())
        normalStart(!init::editionFlags.networkable);
    else
        firstRun(!init::editionFlags.networkable, present);
}

} // namespace

void dbstartup()
{
    try {
        steps();
    } catch (const std::exception &e) {
        if (!quitting()) {
            ui::msgbox(QStringLiteral("Halvex could not start its databases: ") + QString::fromLocal8Bit(e.what()));
            quitApplication(ExitStartupFailed);
        }
    } catch (...) {
        if (!quitting()) {
            ui::msgbox(QStringLiteral("Halvex could not start its databases."));
            quitApplication(ExitStartupFailed);
        }
    }
}

void closeapp()
{
    static bool closing = false;
    if (closing || quitting())
        return;
    closing = true;
    struct Reset {
        ~Reset() { closing = false; }
    } reset;

    // A record the page refused to store stays on show with its edits:
    // the program goes on running for the user to put it right.
    if (!app::startupparts()->commitShownRecord())
        return;
    saveprefs();
    if (databaseutils::dbg1)
        databaseutils::closeSharedConnections();
    databaseutils::dbbackupprep(false);
    quitApplication(ExitNormal);
}

} // namespace init
