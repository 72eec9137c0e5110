// The ties between the parts that other areas build: the main window's
// services, the common windows' links and their question and progress
// windows, the personality hooks, the database connection window, the
// field-name lists, the record layer's history lists and record commit, the
// reminder e-mail, the ready-made reports and the current item's label. Set once at start, before the
// first step that may use them; setting them again changes nothing.
//
// A link whose part is built is pointed at it here, in the same change that
// builds the part (tests/app/test_wiring.cpp walks every link after this and
// keeps the list of those that still stand in for parts not built yet).
#include "app/partlinks.h"

#include "app/App.h"
#include "app/menucommands.h"
#include "app/findfield.h"
#include "app/printcurrent.h"
#include "app/recordlistpage.h"
#include "app/startup.h"
#include "app/startuplinks.h"
#include "app/state/runstate.h"
#include "db/backup.h"
#include "db/dbaseconnect.h"
#include "db/fieldnamesfill.h"
#include "mainwindow/lb_dataondemand.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/services.h"
#include "personality/fieldlists.h"
#include "personality/personalityfiles.h"
#include "personality/personalitylinks.h"
#include "prefs/prefs.h"
#include "prefs/prefslinks.h"
#include "records/datastore.h"
#include "records/datastorelinks.h"
#include "records/emailreminder.h"
#include "records/fines.h"
#include "records/userlist.h"
#include "records/useritems.h"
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

} // namespace

void linkMainWindowServices()
{
    mainwin::Services &s = mainwin::services();
    s.loadprefs = [] { init::loadprefs(); };
    s.closeapp = [] { init::closeapp(); };
    s.dbbackupprep = [](bool force) { databaseutils::dbbackupprep(force); };
    s.personalitiesFolder = [] { return datastore::GetPersonalitiesFolder(); };
    s.showWellcome = [](mainwin::main &) { wellcome::showWithinMain(); };
    s.installHandlers = [](mainwin::main &w) {
        datastore::installCloneMenu(w);
        app::installNavigationHandlers(w);
        app::installRecordListHandlers(w);
        app::installFindField(w);
    };
}

void linkParts()
{
    linkMainWindowServices();
    // The record list is made as the data-on-demand list box.
    mainwin::installDataOnDemandList();
    app::installRecordListPage();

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

    // The field-name lists of the database layer take the same rows as the
    // personality's pickers.
    importstuff::FieldNameLinks &f = importstuff::fieldnamelinks();
    f.fieldNamesFromPersonality = [](const QString &kind) { return importstuff::fieldNamesFromPersonality(kind); };
    f.fieldLabel = [](int index) { return personality::caption(index); };

    // The record layer: the history lists of the user, booking and location
    // pages, and the commit of the shown record when a page is left.
    datastore::RecordLayerLinks &r = datastore::recordlinks();
    r.getuseritems = MainMod::getuseritems;
    r.getuseritemscurrent = MainMod::getuseritemscurrent;
    r.getlocitems = MainMod::getlocitems;
    startuplinks().commitShownRecord = [] {
        if (datastore::recordlinks().updateornot)
            datastore::recordlinks().updateornot();
    };
    init::prefshooks().labelTemplatesFolder = [] { return datastore::GetLabelTemplatesFolder(); };

    // The reminder run waits for each message's outcome, so that a run whose
    // reminders did not all go out is offered again.
    datastore::reminderlinks().emailreminder = datastore::mail::send;

    // The menu commands: the ready-made report and the pasted item picture.
    CommandLinks &m = commandlinks();
    m.getoverduenew = MainMod::getoverduenew;
    m.printcurrentitem = app::printcurrentitem;
    m.setCurrentPicture = [](const QImage &picture) { datastore::CurrentPicture = picture; };
}

} // namespace app
