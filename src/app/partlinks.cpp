// The ties between the parts that other areas build: the main window's
// services, the common windows' links and their question and progress
// windows, the personality hooks, the database connection window and the
// field-name lists. Set once at start, before the first step that may use
// them; setting them again changes nothing.
#include "app/partlinks.h"

#include "app/App.h"
#include "app/setupdatabases.h"
#include "app/startup.h"
#include "app/state/runstate.h"
#include "db/backup.h"
#include "db/dbaseconnect.h"
#include "db/fieldnamesfill.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/services.h"
#include "personality/fieldlists.h"
#include "personality/personalityfiles.h"
#include "personality/personalitylinks.h"
#include "prefs/prefs.h"
#include "prefs/prefslinks.h"
#include "records/datastore.h"
#include "settings/settingswindow.h"
#include "ui/common/commondialogs.h"
#include "ui/common/textEntry.h"
#include "ui/common/wellcome.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTextEdit>

namespace app {

namespace {

QWidget *mainWindowIfBuilt() { return mainwin::exists() ? &mainwin::instance() : nullptr; }

QObject *mainControl(const QString &name, int index)
{
    mainwin::main &w = mainwin::instance();
    return index < 0 ? w.ControlByName(name) : w.ControlByNameIndex(name, index);
}

std::optional<QString> editText(const QString &label, const QString &text, QWidget *parent)
{
    textEntry w;
    if (w.mainLbl())
        w.mainLbl()->setText(label);
    w.mainTxt()->setPlainText(text);
    w.myText = text;
    w.showModalWithin(parent ? parent : mainWindowIfBuilt());
    if (w.didCancel)
        return std::nullopt;
    return w.myText;
}

// The settings window's database set-up: the start-up's set-up action,
// reading the window's database page while it runs.
class SettingsSetup : public settingsui::SetupAction {
public:
    int setupdatabases(int mode) override
    {
        auto &hook = MainMod::databasePage();
        const auto before = hook;
        hook = [] {
            MainMod::DatabasePage p;
            if (!settingsui::settings::isOpen())
                return MainMod::currentDatabaseSettings();
            const settingsui::DatabasePageValues v = settingsui::settings::instance()->databasePage();
            p.kind = v.kind;
            p.host = v.host;
            p.host2 = v.host2;
            p.host3 = v.host3;
            p.host5 = v.host5;
            p.user = v.user;
            p.password = v.password;
            p.items = v.items;
            p.users = v.users;
            p.locations = v.locations;
            p.log = v.log;
            p.dispatch = v.dispatch;
            return p;
        };
        struct Restore {
            std::function<MainMod::DatabasePage()> &hook;
            std::function<MainMod::DatabasePage()> before;
            ~Restore() { hook = before; }
        } restore{hook, before};
        return MainMod::setupdatabases(mode);
    }
};

} // namespace

void linkMainWindowServices()
{
    mainwin::Services &s = mainwin::services();
    s.loadprefs = [] { init::loadprefs(); };
    s.closeapp = [] { init::closeapp(); };
    s.dbbackupprep = [](bool force) { databaseutils::dbbackupprep(force); };
    s.personalitiesFolder = [] { return datastore::GetPersonalitiesFolder(); };
    s.showWellcome = [](mainwin::main &) { wellcome::showWithinMain(); };
    s.installHandlers = [](mainwin::main &w) { datastore::installCloneMenu(w); };
}

void linkParts()
{
    linkMainWindowServices();

    // The common windows: the main window as the parent of sheets and
    // questions, the personality's value lists, the product name; the
    // question and progress windows of the UI service.
    commondialogs::Links &c = commondialogs::links();
    c.mainWindow = mainWindowIfBuilt;
    c.dataListFolder = [](const QString &name) { return datastore::GetDataListFolder(name); };
    c.appName = [] { return App::Name; };
    c.builtInHelpFolder = [] {
        const QString bundle = App::bundleresources();
        const QString help = bundle.isEmpty() ? QString() : QDir(bundle).filePath(QStringLiteral("help"));
        return QFileInfo(help).isDir() ? help : commondialogs::defaultBuiltInHelpFolder();
    };
    commondialogs::install();

    // Personalities: applied by every preference load; the bundled copy the
    // preferences and personalities are taken from; the main window's
    // controls and the text entry window.
    personality::installHooks();
    init::prefshooks().bundleResources = &App::bundleresources;
    personality::links().control = mainControl;
    personality::links().textEntry = editText;

    // The database connection window: within the main window, and the second
    // start-up stage after a connection made during start-up.
    DbaseConnectLinks &d = dbaseconnectlinks();
    d.mainWindow = [] { return static_cast<QWidget *>(&mainwin::instance()); };
    d.showMainWindow = [] { mainwin::showMainWindow(); };
    d.startup = [](int flag) { init::startup(flag); };

    // The settings window's set-up buttons run the start-up's set-up.
    static SettingsSetup settingsSetup;
    settingsui::setSetupAction(&settingsSetup);

    // The field-name lists of the database layer take the same rows as the
    // personality's pickers.
    importstuff::FieldNameLinks &f = importstuff::fieldnamelinks();
    f.fieldNamesFromPersonality = [](const QString &kind) { return importstuff::fieldNamesFromPersonality(kind); };
    f.fieldLabel = [](int index) { return personality::caption(index); };
}

} // namespace app
