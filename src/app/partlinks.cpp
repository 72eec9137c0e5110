// The ties between the parts that other areas build: the main window's
// services, the common windows' links and their question and progress
// windows, the database connection window, the field-name lists, the
// record layer's history lists and record commit, the reminder e-mail, the
// ready-made reports and the current item's label. Set once at start, before
// the first step that may use them; setting them again changes nothing.
//
// A link whose part is built is pointed at it here, in the same change that
// builds the part (tests/app/test_wiring.cpp walks every link after this and
// keeps the list of those that still stand in for parts not built yet).
#include "app/partlinks.h"
#include "devices/camwindow.h"
#include "pages/editor/editorpage.h"
#include "app/editorlinks.h"
#include "pages/editor/dataeditors.h"
#include "devices/handheld/links.h"
#include "devices/handheld/mobilewindow.h"
#include "app/stockcommands.h"
#include "records/componentaudit.h"
#include "records/stockcount.h"
#include "app/controlsteps.h"

#include "app/App.h"
#include "pages/details/detailpages.h"
#include "pages/editor/editmode.h"
#include "pages/editor/layoutcommands.h"
#include "app/menucommands.h"
#include "app/navigation.h"
#include "state/filetypes.h"
#include "app/setupdatabases.h"
#include "pages/editor/labelcanvas.h"
#include "app/printcurrent.h"
#include "app/startup.h"
#include "app/startupparts.h"
#include "app/thermalside.h"
#include "app/userlevels.h"
#include "state/runstate.h"
#include "state/wiring.h"
#include "state/wordforms.h"
#include "db/backup.h"
#include "db/dbaseconnect.h"
#include "layout/labelmodel.h"
#include "layout/datatext.h"
#include "layout/editing.h"
#include "state/enginestate.h"
#include "layout/layoutlinks.h"
#include "layout/recordsource.h"
#include "layout/loader.h"
#include "layout/printtimerows.h"
#include "layout/render.h"
#include "layoutwin/datasourcewindows.h"
#include "layoutwin/librarywindows.h"
#include "pages/booking/bookingpage.h"
#include "pages/booking/pagetable.h"
#include "pages/details/tables.h"
#include "pages/editor/tables.h"
#include "pages/recordlist/pagetable.h"
#include "startpages/tables.h"
#include "pages/recordlist/recordlistpage.h"
#include "mainwindow/kinds.h"
#include "mainwindow/lb_dataondemand.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/services.h"
#include "startpages/clone.h"
#include "startpages/depositpage.h"
#include "startpages/importwizard.h"
#include "startpages/reportwizard.h"
#include "personality/applypersonality.h"
#include "personality/fieldlists.h"
#include "pickers/listwindow.h"
#include "personality/importmapping.h"
#include "personality/personalityfiles.h"
#include "personality/personalitylinks.h"
#include "prefs/prefs.h"
#include "prefs/prefslinks.h"
#include "prefsui/settingsbinding.h"
#include "records/commit.h"
#include "records/datastore.h"
#include "records/datastorelinks.h"
#include "records/deposit.h"
#include "records/emailreminder.h"
#include "records/fines.h"
#include "records/lookuputil.h"
#include "records/listrun.h"
#include "records/userlist.h"
#include "records/useritems.h"
#include "settings/settingswindow.h"
#include "thermalinstall/installwindow.h"
#include "thermal/thermalprinter.h"
#include "records/numbering.h"
#include "uicommon/commondialogs.h"
#include "uicommon/wellcome.h"
#include "records/openlayout.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTableWidget>
#include <QTextEdit>

namespace app {

namespace {

QWidget *mainWindowIfBuilt() { return mainwin::exists() ? &mainwin::instance() : nullptr; }

// The common windows' parent: the main window once it is built.
class MainWindowIfBuilt : public commondialogs::MainWindowHost {
public:
    QWidget *mainWindow() override { return mainWindowIfBuilt(); }
};

// The settings window's database set-up: the start-up's set-up action,
// reading the window's database page while it runs.
class SettingsSetup : public settingsui::SetupAction {
public:
    int setupdatabases(int mode) override
    {
        if (!settingsui::settings::isOpen())
            return MainMod::setupdatabases(mode);
        return MainMod::setupdatabases(mode, settingsui::settings::instance()->databasePage());
    }
};
// The settings windows' list menu hands its row to the main window's
// preferences commands.
class SettingsListMenu : public settingsui::PreferenceCommands {
public:
    void dopreferences(const QString &command) override { menuparts()->dopreferences(command); }
};

// The main window's import wizard for items (88), users (98) or locations
// (108).
void showImportWizard(int page)
{
    // Importing writes records: a read-only database refuses it on every route.
    if (datastore::refuseReadOnly())
        return;
    startpages::openImportWizard(page == 88   ? QStringLiteral("items")
                                 : page == 98 ? QStringLiteral("users")
                                              : QStringLiteral("locations"));
}

// The settings binding's neighbours: numbering and the main window.
class RecordNumbering : public init::Numbering {
public:
    void getserialnumber(const QString &kind) override { datastore::getserialnumber(kind); }
    bool setserialnum(const QString &kind) override { return datastore::setserialnum(kind); }
    QString storedCounter(const QString &kind) override { return datastore::storedcounter(kind); }
};

class SettingsMainWindow : public init::SettingsApplication {
public:
    void importWizard(int page) override { showImportWizard(page); }
    int setupdatabases(int mode) override { return MainMod::setupdatabases(mode); }
    void mainToStartPage() override { mainwin::instance().TabPanel1()->setValue(init::mainscreen); }
    void setdatanames() override { mainwin::instance().setdatanames(); }
    void showValueListArrows() override
    {
        if (mainwin::exists())
            details::showValueListArrows();
    }
    void redrawMain() override
    {
        if (mainwin::exists())
            static_cast<QWidget &>(mainwin::instance()).update();
    }
};

SettingsMainWindow &settingsMainWindow()
{
    static SettingsMainWindow application;
    return application;
}

} // namespace

init::SettingsOpener settingsOpener()
{
    // The program's own start-up opens the settings windows directly; a
    // start-up put in its place (tests record its steps) is asked at its
    // settings step, the stand-in, whose own part opens them the same way.
    init::SettingsWindows *windows = startupparts().atDefault() ? &settingsWindows() : nullptr;
    return {windows, settingsStartup(), settingsMainWindow()};
}

namespace {
// The application around the main window: its close-down, and the parts
// that own handlers of its controls.
class MainWindowApplication : public mainwin::Application {
public:
    void loadprefs() override
    {
        init::loadprefsWithPersonality([] { handheld::openReaderPort(); },
                                       [](const QString &path) { editorpage::openDefaultLayout(path); });
    }
    void closeapp() override { init::closeapp(); }
    // The record on show is stored before the window goes; one the page or
    // the database refuses asks before it is dropped. So do the settings,
    // when their file cannot be written.
    bool mayClose() override
    {
        return devices::mayCloseWithCameraStill() && mainwin::mayCloseWithLayoutEdits() && mainwin::mayCloseWithRecord() &&
               init::saveprefsAtQuit();
    }
    wellcome::Beginnings *layoutBeginnings() override { return &app::layoutBeginnings(); }
    void installHandlers(mainwin::main &w) override
    {
        startpages::installCloneMenu(w);
        app::installNavigation(w);
        startpages::installDepositPage(w);
        startpages::installReportWizard(w, app::pageNavigation());
        startpages::installImportWizard(w);
    }
};
} // namespace

// The pages' tables and handlers, each added by the library that holds the
// page. The order of the adds is the order their handlers go in.
void linkPageTables()
{
    startpages::link();
    bookingpage::link();
    recordlist::link(app::pageNavigation());
    details::link();
    editorpage::link();
}

void linkMainWindowServices()
{
    linkPageTables();
    wiring::installStatic<MainWindowApplication>(mainwin::application());
}

namespace {
// The menu commands' parts as the program has them: the area's own answers,
// with the ready-made report, the item's label, the pasted picture, the
// label-printer installation and the layout commands.
class ProgramMenuParts : public OwnMenuParts {
public:
    void getoverduenew(const QString &layout) override { MainMod::getoverduenew(layout); }
    void printcurrentitem(int mode) override { app::printcurrentitem(mode); }
    // A pasted picture goes into the item well as any other picture does.
    void setCurrentPicture(const QImage &picture) override
    {
        if (!picture.isNull())
            details::takeItemPicture(picture);
    }
    void installPrinterWindow() override
    {
        printerinstall::showInstallPrinterWindow(mainwin::exists() ? &mainwin::instance() : nullptr);
    }
    // The layout options (code 30); "Print", "Print to Falconet 4", "Print
    // To Thermal Printer", "Page SetUp", "View As List", "Export As CSV File".
    void doeditlayouts(int code, const QString &command) override { runEditLayouts(code, command); }
};
} // namespace

namespace {
// The import commands open the handheld import window.
class HandheldImport : public ReaderBatchImport {
public:
    // Their batches book through the booking page; a stock hand-off's
    // audit is listed on the record list page as the menus' audit is.
    void mobileimport(int mode) override
    {
        handheld::mobilewindow::mobileimport(mode, mainwin::batchPage(), listAudit);
    }
};
// The menus' clipboard and stacking commands run the engine's on the
// editor's layout.
class EngineLayoutEditing : public LayoutEditing {
public:
    int editmode() override { return editorpage::pageEditor().editmode ? 1 : 0; }
    void layoutOperation(const QString &operation) override
    {
        static const struct {
            const char *name;
            void (*run)(parselabels::EditorState &, label::Document &);
        } operations[] = {{"itemcut", parselabels::itemcut},
                          {"itemcopy", [](parselabels::EditorState &ed, label::Document &doc) { parselabels::itemcopy(ed, doc); }},
                          {"itempaste", parselabels::itempaste},
                          {"movetofront", parselabels::movetofront},
                          {"movetoback", parselabels::movetoback}};
        // The page's layout, with the state of the editor whose it is.
        parselabels::OpenLayout &layout = editorpage::pageLayout();
        for (const auto &o : operations)
            if (operation == QLatin1String(o.name))
                o.run(*layout.editor, layout.doc);
    }
};

} // namespace

settingsui::Windows &settingsWindows()
{
    // The settings windows' set-up buttons run the start-up's set-up, their
    // list menu the main window's preferences commands; their load and save
    // reach the record layer's numbering rows.
    static SettingsSetup setup;
    static SettingsListMenu listMenu;
    static RecordNumbering numbering;
    static settingsui::Windows windows(listMenu, setup, numbering, settingsStartup(), settingsMainWindow());
    return windows;
}

void linkParts()
{
    linkMainWindowServices();
    // The label editor's canvas draws the current layout through the walk.
    app::installLabelCanvas();
    // Its element commands: the Edit menu's clipboard and stacking.
    app::installLayoutEditing();
    wiring::installStatic<EngineLayoutEditing>(layoutediting());
    // Its inspector: the shell's kinds and the engine's feeds into it.
    app::installInspector();

    // The common windows: the main window as the parent of sheets and
    // questions; the question and progress windows of the UI service.
    wiring::installStatic<MainWindowIfBuilt>(commondialogs::mainwindowhost());
    commondialogs::install();

    // The record procedures, the personalities and the preference load
    // reach the window's controls through its sides.
    mainwin::linkWindow();
    // The deposit window hands its pair to the money box page, which books
    // it and shows the outcome.

    // The menu commands: the ready-made report, the item's label, the pasted
    // item picture, the printer installation and the layout commands.
    wiring::installStatic<ProgramMenuParts>(menuparts());

    // The thermal printer window: the live thermal settings, and the layout
    // commands' thermal print, which shows it within the main window; the
    // page print (after the print record selection window), the list and
    // the CSV export are pages/editor/layoutcommands.*.
    linkThermalWindow();

    // The handheld readers: the import window behind the import commands.
    wiring::installStatic<HandheldImport>(readerbatchimport());

    linkLayoutEngine();
}

namespace {
// A workbook or ODBC layout's data: the .xlsx open dialog and the two
// chooser windows.
class DataSourceDialogs : public parselabels::DataSourceDialogs {
public:
    QString chooseWorkbook() override
    {
        return ui::service().chooseFile(QStringLiteral("Excel file"), FileTypes::xlsx().filter(),
                                        QStringLiteral("Select an Excel file"));
    }
};
} // namespace

void linkLayoutEngine()
{
    // The layout engine's file side (the window's page and controls, and
    // the list run's layout reading, are the window's: mainwin::linkWindow).
    // Opening a layout builds its object from the same file, with its
    // records, and makes it the current layout; a CSV layout asks for its
    // data file, a workbook or ODBC layout for its source.
    static DataSourceDialogs dataSourceDialogs;
    parselabels::setDataSourceWindows(&dataSourceDialogs);
    // The current layout holds a database handle: it goes while the
    // toolkit's database drivers are still there.
    static QMetaObject::Connection releaseAtQuit;
    if (!releaseAtQuit)
        releaseAtQuit = QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp,
                                         [] { LabelManager::setCurrentLabelLayout(editorpage::pageDocument(), nullptr); });
    // A library the layout list brings up acts for the label editor.
    parselabels::linkLibraryWindows(editorpage::libraryEditor());
}

} // namespace app
