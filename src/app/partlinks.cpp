// The ties between the parts that other areas build: the main window's
// services, the common windows' links and their question and progress
// windows, the personality hooks, the database connection window and the
// field-name lists. Set once at start, before the first step that may use
// them; setting them again changes nothing.
#include "app/partlinks.h"

#include "app/App.h"
#include "app/setupdatabases.h"
#include "app/startup.h"
#include "app/startuplinks.h"
#include "app/state/runstate.h"
#include "app/state/wordforms.h"
#include "db/backup.h"
#include "db/dbaseconnect.h"
#include "db/fieldnamesfill.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/services.h"
#include "personality/fieldlists.h"
#include "personality/importmapping.h"
#include "personality/personalityfiles.h"
#include "personality/personalitylinks.h"
#include "prefs/prefs.h"
#include "prefs/prefslinks.h"
#include "prefs/settingsbinding.h"
#include "records/datastore.h"
#include "records/numbering.h"
#include "ui/common/commondialogs.h"
#include "ui/common/textEntry.h"
#include "ui/common/wellcome.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTableWidget>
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

// The main window's import wizard for items (88), users (98) or locations
// (108).
void showImportWizard(int page)
{
    mainwin::main &w = mainwin::instance();
    const bool items = page == 88;
    const QString title = page == 88 ? init::data1title : page == 98 ? init::data2title : init::data3title;
    const QString table = page == 88 ? QStringLiteral("items") : page == 98 ? QStringLiteral("users")
                                                                             : QStringLiteral("locations");
    w.TabPanel1()->setValue(6);
    if (QObject *top = w.ControlByName(QStringLiteral("Toplabel")))
        top->setProperty("Text", wordforms::titleCase(title) + QStringLiteral(" Data Import Instructions"));
    if (auto *list = qobject_cast<QTableWidget *>(w.ControlByName(QStringLiteral("ListBox8"))))
        importstuff::fillimportlist(list, table);
    for (QObject *c : {w.ControlByNameIndex(QStringLiteral("ScreenText"), 16), w.ControlByName(QStringLiteral("PopupMenu10"))})
        if (auto *widget = qobject_cast<QWidget *>(c))
            widget->setVisible(items);
}

// The settings binding's neighbours: numbering and the main window.
void linkSettingsBinding()
{
    init::SettingsLinks &s = init::settingslinks();
    s.getserialnumber = [](const QString &kind) { datastore::getserialnumber(kind); };
    s.setserialnum = [](const QString &kind) { return datastore::setserialnum(kind); };
    // The stand-in and the splash are tied to the start-up links by
    // app::startuplinks() itself.
    startuplinks();
    s.importWizard = showImportWizard;
    s.setupdatabases = [](int mode) { return MainMod::setupdatabases(mode); };
    s.mainToStartPage = [] { mainwin::instance().TabPanel1()->setValue(init::mainscreen); };
    s.setdatanames = [] { mainwin::instance().setdatanames(); };
    s.redrawMain = [] {
        if (mainwin::exists())
            static_cast<QWidget &>(mainwin::instance()).update();
    };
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
    s.installHandlers = [](mainwin::main &w) { datastore::installCloneMenu(w); };
}

void linkParts()
{
    linkMainWindowServices();
    linkSettingsBinding();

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
}

} // namespace app
