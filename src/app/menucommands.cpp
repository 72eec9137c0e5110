// The menu commands of the application object, and the defaults of what
// they reach in parts of the program that are built elsewhere.
#include "app/menucommands.h"
#include "app/partlinks.h"
#include "app/editorlinks.h"
#include "pages/editor/editorpage.h"

#include "app/App.h"
#include "app/captions.h"
#include "app/controlsteps.h"
#include "pages/details/detailpages.h"
#include "uicommon/drawutils.h"
#include "app/navigation.h"
#include "app/neighbours.h"
#include "state/dictionary.h"
#include "state/wiring.h"
#include "state/enginestate.h"
#include "state/runstate.h"
#include "state/wordforms.h"
#include "app/userlevels.h"
#include "db/backup.h"
#include "layoutwin/librarywindows.h"
#include "personality/personalitylinks.h"
#include "prefsui/settingsbinding.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/menubar.h"
#include "prefs/prefs.h"
#include "records/commit.h"
#include "records/datastore.h"
#include "records/onlinelookup.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"
#include "uicommon/LimitedField.h"
#include "uicommon/commondialogs.h"
#include "uicommon/splashscreen.h"
#include "uicommon/started.h"
#include "uicommon/wellcome.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"
#include "platform/savefile.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenuBar>

namespace app {

namespace {

// The label editions' online manual lives on the maker's web site.
const char *const kLabelManualAddress = "https://www.korvane.com/manuals/Tagora-Manual.pdf";

// Pages of the main window's page panel.
enum Page { MainMenuPage = 0, BookingPage = 1, LayoutPage = 2, ListPage = 3, ItemPage = 4, UserPage = 5,
            ImportPage = 6, LocationPage = 7 };

void showPage(int page)
{
    if (kinds::PagePanel *panel = mainwin::instance().TabPanel1())
        panel->setValue(page);
}

// Stand-ins for the parts the menus reach that are not built yet: they do
// nothing, as the menus did before those parts existed. The label editor's
// element commands answer once start-up installs them
// (app::installLayoutEditing); before that they do nothing.
class NotBuiltLayoutEditing : public LayoutEditing, public wiring::StandIn {
public:
    const char *part() const override { return "the layouts"; }
    int editmode() override { return editorpage::pageEditor().editmode ? 1 : 0; }
    void layoutOperation(const QString &) override {}
};
// Until start-up installs the handheld import window: nothing opens.
class NoReaderBatchImport : public ReaderBatchImport {
public:
    void mobileimport(int) override {}
};
// The lookup itself lies below, in the record layer; this slot is the
// menus' one way to it, so their tests can watch what a command asks for.
// Both lookups write what they find (into the item page, or straight into
// the items table): the read-only level and preference refuse them.
class RecordLayerInternetLookup : public InternetLookup {
public:
    void ilookup(const QString &, const QString &code, int batch) override
    {
        if (datastore::refuseReadOnly())
            return;
        datastore::onscreen = 1;
        datastore::ilookup(code, batch);
    }
    void ilookupallnew() override
    {
        if (datastore::refuseReadOnly())
            return;
        datastore::ilookupallnew();
    }
};

MenuParts &links() { return menuparts().get(); }

int page()
{
    kinds::PagePanel *panel = mainwin::instance().TabPanel1();
    return panel ? panel->value() : -1;
}

bool dobuttons(int code) { return gotoPage(code); }

namespace {
// The common windows' and the pages' page commands: the menus' dispatcher
// and the user level's say over the page.
class MenuNavigation : public commondialogs::Navigation {
public:
    bool dobuttons(int code) override { return app::dobuttons(code); }
    bool pageAllowed(int code) override { return userlevels::pageAllowed(code); }
};
} // namespace

void doeditlayouts(int code, const QString &command)
{
    links().doeditlayouts(code, command);
}

bool editing() { return layoutediting()->editmode() != 0; }

bool focusIs(QWidget *control)
{
    QWidget *focus = links().focusedControl();
    return control && focus == control;
}

void layoutOperation(const char *operation)
{
    layoutediting()->layoutOperation(QString::fromLatin1(operation));
}

// Cut, Copy, Bring To Front and Send To Back belong to the label editor's
// canvas; with the focus elsewhere the focused control keeps the command.
// Preview edits nothing: a text clicked there stays selected only for its
// print-time wording, and a cut or paste would change the layout being
// printed, and the file at the next save, unseen.
bool canvasCommand(const char *operation)
{
    if (!focusIs(mainwin::instance().canvas6()))
        return false;
    if (editing())
        layoutOperation(operation);
    return true;
}

bool refused(const char *command) { return !userlevels::commandAllowed(QString::fromLatin1(command)); }

bool pref(const char *key, bool fallback)
{
    return Dictionary::boolOf(init::prefsdictionary.Lookup(QString::fromLatin1(key), fallback));
}

void setItemText(QAction *item, const QString &text) { mainwin::main::setItemText(item, text); }

} // namespace

bool gotoPage(int code)
{
    return userlevels::pageAllowed(code) && menuparts()->dobuttons(code);
}

bool OwnMenuParts::dobuttons(int code) { return mainwin::dobuttons(code); }
void OwnMenuParts::buttonitems(int code) { mainwin::buttonitems(code); }
void OwnMenuParts::buttonlayers(int code) { mainwin::buttonlayers(code); }
namespace {

// Rows 8 to 10: the record list page waits for the layout that becomes the
// kind's list ("Set List"); the item row also readies the layout library
// for the choice and names the item lists after the current words.
void startDefaultList(DefaultList kind, const QString &word)
{
    using namespace app::controls;
    mainwin::main &w = mainwin::instance();
    const QString item = wordforms::titleCase(init::data1title);
    const QString user = wordforms::titleCase(init::data2title);
    const QString location = wordforms::titleCase(init::data3title);
    // The record list first: the page change stores the record of a details
    // page left, and one the database refused keeps its page, edits and
    // title. The mode does not start over it, so no banner, list button or
    // library readied for the choice is left behind for a later visit.
    if (kinds::PagePanel *pages = w.TabPanel1()) {
        pages->setValue(3);
        if (pages->value() != 3)
            return;
    }
    if (kind == DefaultList::Items) {
        // Made now and kept hidden: the next opening of the library shows
        // it, for picking a layout with the group and layout management
        // controls (those it has) out of the way.
        openLabel *library = openLabel::instance(editorpage::pageLayout(), editorpage::pageOpens());
        library->hide();
        library->setWindowTitle(QStringLiteral("Select new default item list"));
        for (const char *name : {"groupNameTxt", "cancelAddGroup", "addGroup", "newLayoutBtn", "dupeLayoutBtn",
                                 "delLayoutBtn", "newGroupBtn"})
            if (auto *c = library->findChild<QWidget *>(QLatin1String(name)))
                c->hide();
    }
    defaultListKind() = kind;
    setShown(w.listlabels(), true);
    setShown(w.Box4(7), true);
    setText(w.Box4(7), QStringLiteral("Set ") + word + QStringLiteral(" List"));
    if (kind == DefaultList::Items) {
        setText(w.ScreenText(9), item + QStringLiteral("s Currently With This ") + user);
        setText(w.ScreenText(14), item + QStringLiteral("s Currently With This ") + location);
        setText(w.ScreenText(15), QStringLiteral("Current ") + user + QStringLiteral("s For This ") + item);
    }
    if (QWidget *focused = w.focusWidget())
        focused->clearFocus();
}

} // namespace

DefaultList &defaultListKind()
{
    static DefaultList kind = DefaultList::None;
    return kind;
}

bool setDefaultList()
{
    const char *name = nullptr;
    switch (defaultListKind()) {
    case DefaultList::Items:
        name = "Item List";
        break;
    case DefaultList::Locations:
        name = "Location List";
        break;
    case DefaultList::Users:
        name = "User List";
        break;
    case DefaultList::None:
        return false;
    }
    const QFileInfo chosen(editorpage::pageDocument().file.labellayoutname);
    const QString folder = datastore::GetLabelTemplatesFolder();
    if (!chosen.isFile() || folder.isEmpty())
        return false;
    const QString target = QDir(folder).filePath(QLatin1String(name));
    if (QFileInfo(target).canonicalFilePath() == chosen.canonicalFilePath())
        return true; // the list is that layout already
    // The list layout is replaced whole or not at all: a find reads it next.
    // The data still held back when the copy is committed (a full disk)
    // must reach the file too, or a cut list layout would take its place.
    QFile in(chosen.absoluteFilePath());
    const QByteArray bytes = in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    if (!in.isOpen() || in.error() != QFileDevice::NoError || !platform::writeWhole(target, bytes)) {
        ui::msgbox(QStringLiteral("The file could not be created: ") + QDir::toNativeSeparators(target));
        return false;
    }
    return true;
}

// main.dopreferences: one table of seventeen rows, tried in order (letter
// case ignored, the kind words read afresh), the first match runs.
void OwnMenuParts::dopreferences(const QString &command)
{
    // Rows 1 to 4: the caption modes of the details pages.
    if (details::startCaptionEditing(command))
        return;
    auto is = [&command](const QString &text) { return command.compare(text, Qt::CaseInsensitive) == 0; };
    // Row 5: the database step, which knows it was reached from here.
    if (is(QStringLiteral("Database Settings"))) {
        datastore::dbsctrl = 2;
        init::showprefs(7, app::settingsOpener());
        return;
    }
    // Rows 6 and 7: the first step.
    if (is(QStringLiteral("Settings")) || is(QStringLiteral("General Preferences"))) {
        init::showprefs(0, app::settingsOpener());
        return;
    }
    // Rows 8 to 10: the default-list mode.
    const QList<QPair<DefaultList, QString>> lists{{DefaultList::Items, wordforms::titleCase(init::data1title)},
                                                   {DefaultList::Locations, wordforms::titleCase(init::data3title)},
                                                   {DefaultList::Users, wordforms::titleCase(init::data2title)}};
    for (const auto &l : lists) {
        if (is(QStringLiteral("Set Default ") + l.second + QStringLiteral(" List"))) {
            startDefaultList(l.first, l.second);
            return;
        }
    }
    // Rows 11 to 17: default lists and captions restored from the personality.
    personality::runResetCommand(command);
}
void OwnMenuParts::getoverduenew(const QString &) { showPage(ListPage); }
void OwnMenuParts::dbbackup(const QString &name) { databaseutils::dbbackup(name); }
bool OwnMenuParts::openUrl(const QUrl &url) { return QDesktopServices::openUrl(url); }
void OwnMenuParts::started() { started::showWindow(); }
void OwnMenuParts::wellcome()
{
    ::wellcome *w = ::wellcome::showWithinMain(&app::layoutBeginnings());
    if (w && w->CheckBox1())
        w->CheckBox1()->setChecked(true);
}
void OwnMenuParts::about() { splashscreen::showAbout(); }
// A picture file copied in a file manager is pasted as its picture, as the
// well's own Paste Image takes it.
QImage OwnMenuParts::clipboardImage() { return details::pastedPicture(); }
QWidget *OwnMenuParts::focusedControl() { return mainwin::instance().focusWidget(); }
void OwnMenuParts::redrawPicture()
{
    if (Canvas *well = mainwin::instance().Canvas8())
        well->update();
}

wiring::Slot<MenuParts> &menuparts() { return wiring::slotOf<MenuParts, OwnMenuParts, "app::MenuParts">(); }
wiring::Slot<LayoutEditing> &layoutediting()
{
    return wiring::slotOf<LayoutEditing, NotBuiltLayoutEditing, "app::LayoutEditing">();
}
wiring::Slot<ReaderBatchImport> &readerbatchimport()
{
    return wiring::slotOf<ReaderBatchImport, NoReaderBatchImport, "app::ReaderBatchImport">();
}
wiring::Slot<InternetLookup> &internetlookup()
{
    return wiring::slotOf<InternetLookup, RecordLayerInternetLookup, "app::InternetLookup">();
}

namespace {
// The menus run the application's menu handlers and its enabling event.
class ApplicationMenuCommands : public mainwin::MenuCommands {
public:
    bool runCommand(const QString &command) override { return App::menuCommand(command); }
    void enableMenuItems(QMenuBar *bar) override { App::Event_EnableMenuItems(bar); }
    bool commandAllowed(const QString &command) override { return userlevels::commandAllowed(command); }
};
} // namespace

commondialogs::Navigation &pageNavigation()
{
    static MenuNavigation navigation;
    return navigation;
}

void installMenuCommands()
{
    wiring::installStatic<ApplicationMenuCommands>(mainwin::menucommands());
    if (mainwin::exists())
        mainwin::refreshMenuEnabling(mainwin::instance().Menu());
}

} // namespace app

// ---- File ----

bool App::_FileNew_Action()
{
    if (!app::refused("FileNew"))
        app::dobuttons(4);
    return false;
}

bool App::_FileUser_Action()
{
    if (!app::refused("FileUser"))
        app::dobuttons(6);
    return false;
}

bool App::_FileAddLabelPrinter_Action()
{
    app::links().installPrinterWindow();
    return true;
}

bool App::_FilePrint_Action()
{
    const int p = app::page();
    if (p == app::LayoutPage) {
        app::doeditlayouts(32, init::tagora != 0 && init::editionFlags.thermal != 0 ? QStringLiteral("Print To Thermal Printer")
                                                                       : QStringLiteral("Print"));
    } else if (p == app::ItemPage) {
        app::links().printcurrentitem(0);
    }
    return false;
}

bool App::_FilePrintToThermalPrinter_Action()
{
    if (app::page() == app::LayoutPage) {
        if (app::editing()) {
            app::doeditlayouts(30, QStringLiteral("Save Layout"));
            if (app::editing())
                return false; // the layout could not be written
        }
        app::doeditlayouts(32, QStringLiteral("Print To Thermal Printer"));
    }
    return false;
}

bool App::_FileBackup_Action()
{
    // Before the database start-up has named the databases there is nothing
    // to back up.
    if (init::dbNames.numdbs != 3)
        return false;
    // A server's databases are not files this station can copy: each copy
    // would pass over them without a word, and the user would take the
    // silence for a backup made. Say where backing up is done, as the main
    // menu's backup does.
    if (datastore::dbconn.server != 0) {
        ui::msgbox(QStringLiteral("Backing up must be done in your source database"));
        return false;
    }
    // A backup folder that cannot be had is said once for the command.
    const databaseutils::BackupRun run;
    {
        // The databases' run ends before the settings files are copied, so
        // that their copies hold the day it recorded.
        const databaseutils::BackupRun databases;
        for (const QString &name : {init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.logbase, init::dbNames.dispbase, init::dbNames.locbase})
            app::links().dbbackup(name);
    }
    // The settings files with them: the older positional file where one is
    // kept, the key/value file every setting is written to now, and the
    // database settings. A file that is not there is passed over.
    for (const char *file : {"HXPrefs.prf", "HXEPrefs.prf", "HXdbase.prf"})
        app::links().dbbackup(QDir(init::prefolder).filePath(QString::fromLatin1(file)));
    return false;
}

// ---- Edit ----

bool App::_EditCut_Action() { return app::canvasCommand("itemcut"); }
bool App::_EditCopy_Action() { return app::canvasCommand("itemcopy"); }
bool App::_bringtofront_Action() { return app::canvasCommand("movetofront"); }
bool App::_sendtoback_Action() { return app::canvasCommand("movetoback"); }

bool App::_EditPaste_Action()
{
    if (app::canvasCommand("itempaste"))
        return true;
    mainwin::main &w = mainwin::instance();
    if (!app::focusIs(w.Canvas8()))
        return false;
    const QImage pasted = app::links().clipboardImage();
    if (pasted.isNull())
        return false;
    // The read-only levels keep the record's picture as it is, and the
    // read-only pages (level 5 or the "readonly" preference) keep the record
    // unmarked: nothing was changed that a save should write.
    const bool readOnlyPages = datastore::readonlymode();
    if (userlevels::allows(userlevels::Group::PictureRemoval, init::userlevel) && !readOnlyPages) {
        const QImage fitted = MainMod::ResizeToFit(pasted, 150, 150);
        app::links().setCurrentPicture(fitted);
        if (fitted.isNull())
            ui::msgbox(QStringLiteral("This format is not supported"));
    }
    if (!readOnlyPages)
        w.update = 1;
    app::links().redrawPicture();
    return false;
}

bool App::_EditDuplicate_Action()
{
    if (app::refused("EditDuplicate"))
        return false;
    switch (app::page()) {
    case app::LayoutPage:
        if (app::editing()) {
            app::layoutOperation("itemcopy");
            app::layoutOperation("itempaste");
        }
        break;
    case app::ItemPage:
        app::dobuttons(44);
        break;
    case app::UserPage:
        app::dobuttons(66);
        break;
    default:
        break;
    }
    return true;
}

bool App::_edititem_Action()
{
    if (app::refused("edititem"))
        return false;
    if (app::page() == app::LayoutPage)
        app::doeditlayouts(30, app::editing() ? QStringLiteral("Save Layout") : QStringLiteral("Edit Layout"));
    return true;
}

bool App::_saveitem_Action()
{
    app::MenuParts &l = app::links();
    switch (app::page()) {
    case app::LayoutPage:
        if (app::editing())
            app::doeditlayouts(30, QStringLiteral("Save Layout"));
        break;
    case app::ItemPage:
        l.buttonitems(12);
        break;
    case app::UserPage:
        l.buttonlayers(6);
        break;
    case app::LocationPage:
        l.buttonlayers(26);
        break;
    default:
        break;
    }
    return true;
}

// ---- Navigation ----

bool App::_NavigationGotoMainMenu_Action()
{
    // The home button is pressed as the other routes press it; a window
    // whose handlers are not in yet runs its action directly.
    mainwin::main &w = mainwin::instance();
    ButtonBox *button = w.MenuButton();
    const bool wired = w.hasHandler(QStringLiteral("MenuButton_Action")) ||
                       w.hasHandler(QStringLiteral("MenuButton_MouseUp"));
    if (button && wired)
        button->push();
    else
        mainwin::MenuButton_Action();
    return false;
}

bool App::_NavigationBookInOut_Action()
{
    QAction *item = mainwin::instance().NavigationBookInOut();
    const QString caption = mainwin::main::itemText(item);
    const bool mobile = app::pref("mobilereaderscreen", false);
    auto batch = [](int mode) {
        app::readerbatchimport()->mobileimport(mode);
    };
    if (caption == app::bookInCaption()) {
        if (mobile)
            batch(0);
        else
            app::dobuttons(60);
    } else if (mobile) {
        // A process caption has no "Book" in it: booking in; otherwise the
        // batch window books out with its due date filled in.
        batch(caption.section(QLatin1Char(' '), 0, 0) == QLatin1String("Book") ? 1 : 0);
    } else {
        app::dobuttons(0);
    }
    return false;
}

bool App::_navBookout_Action()
{
    const QString caption = mainwin::main::itemText(mainwin::instance().NavBookout());
    if (caption == app::bookOutCaption()) {
        if (app::pref("mobilereaderscreen", false)) {
            app::readerbatchimport()->mobileimport(1);
        } else {
            app::dobuttons(61);
        }
    }
    return true;
}

bool App::_NavigationPreferences_Action()
{
    if (!app::refused("NavigationPreferences"))
        app::links().dopreferences(QStringLiteral("General Preferences"));
    return false;
}

// ---- Search ----

namespace {
void findIn(const QString &word, int scope)
{
    mainwin::main &w = mainwin::instance();
    if (kinds::Label *caption = w.findtext())
        caption->setText(QStringLiteral("Find ") + wordforms::titleCase(word) + QStringLiteral("'s Containing"));
    w.findctrl = scope;
    if (kinds::TextField *field = w.Search()) {
        field->setText(QString());
        field->setFocus();
    }
}
} // namespace

bool App::_SearchFindinUsers_Action()
{
    findIn(init::data2title, 20);
    return false;
}

bool App::_SearchFindinItems_Action()
{
    findIn(init::data1title, 10);
    return false;
}

bool App::_SearchSearchforitemoninternet_Action()
{
    if (app::page() != app::ItemPage)
        return false;
    const int index = Dictionary::intOf(init::prefsdictionary.Lookup(QStringLiteral("ilookupfield"), 0));
    LimitedField *field = mainwin::instance().Itemfield(index);
    const QString code = field ? field->text() : QString();
    app::internetlookup()->ilookup(QString(), code, 0);
    return false;
}

namespace {
void pageThrough(bool next)
{
    app::MenuParts &l = app::links();
    switch (app::page()) {
    case app::ListPage:
        l.buttonitems(next ? 8 : 9);
        break;
    case app::ItemPage:
        l.buttonitems(next ? 1 : 0);
        break;
    case app::UserPage:
        l.buttonlayers(next ? 1 : 0);
        break;
    default:
        break;
    }
}
} // namespace

bool App::_SearchShowNextSetOfRecords_Action()
{
    pageThrough(true);
    return false;
}

bool App::_SearchShowPreviousSetOfRecords_Action()
{
    pageThrough(false);
    return false;
}

// ---- Help ----

bool App::_HelpPDFmanual_Action()
{
    app::MenuParts &l = app::links();
    if (init::tagora != 0) {
        l.openUrl(QUrl(QString::fromLatin1(app::kLabelManualAddress)));
        return false;
    }
    const QString bundle = App::bundleresources();
    const QString manual = bundle.isEmpty() ? QString() : QDir(bundle).filePath(QStringLiteral("HalvexManual.pdf"));
    if (manual.isEmpty() || !QFileInfo::exists(manual)) {
        ui::msgbox(QStringLiteral("The pdf file is missing"));
        return false;
    }
    QString path = QFileInfo(manual).absoluteFilePath();
    l.openUrl(QUrl(QStringLiteral("file://") + path.replace(QLatin1Char(' '), QLatin1String("%20"))));
    return false;
}

namespace {
// The quick-start choice lasts only when the preferences file takes it; one
// that cannot be written would bring the window back at the next start
// while the menu read the other way, so the user is told.
void saveQuickStartChoice()
{
    if (!init::writeprefs())
        ui::msgbox(QStringLiteral("The QuickStart choice was not saved: the preferences file \"HXEPrefs.prf\" "
                                  "could not be written."));
}
} // namespace

bool App::_ViewQuickStart_Action()
{
    app::MenuParts &l = app::links();
    if (init::tagora != 0) {
        l.wellcome();
    } else {
        l.started();
    }
    init::prefsdictionary.setValue(QStringLiteral("startedg"), true);
    saveQuickStartChoice();
    app::setItemText(mainwin::instance().deactivatequickstart(), QStringLiteral("Turn Off Quickstart Window"));
    return true;
}

bool App::_deactivatequickstart_Action()
{
    const bool on = init::prefsdictionary.HasKey(QStringLiteral("startedg")) &&
                    Dictionary::boolOf(init::prefsdictionary.Value(QStringLiteral("startedg")));
    init::prefsdictionary.setValue(QStringLiteral("startedg"), !on);
    app::setItemText(mainwin::instance().deactivatequickstart(),
                     on ? QStringLiteral("Turn On Quickstart Window") : QStringLiteral("Turn Off Quickstart Window"));
    saveQuickStartChoice();
    return true;
}

bool App::_about_Action()
{
    app::links().about();
    return false;
}

// ---- Binding and enabling ----

bool App::menuCommand(const QString &name)
{
    // The navigation commands that only run a page's command, the user
    // level's check first where the command is one it may refuse.
    struct PageCommand {
        int code;
        bool checked;
    };
    static const QHash<QString, PageCommand> pageCommands{
        {QStringLiteral("NavigationListOverdueItems"), {1, false}},
        {QStringLiteral("NavigationItemDetails"), {3, false}},
        {QStringLiteral("NavigationUserDetails"), {5, false}},
        {QStringLiteral("NavigationReports"), {8, true}},
        {QStringLiteral("NavigationLocation"), {12, false}},
        {QStringLiteral("NavigationSetLocation"), {14, false}},
        {QStringLiteral("NavigationImport"), {9, true}},
    };
    if (const auto page = pageCommands.constFind(name); page != pageCommands.cend()) {
        if (!page->checked || userlevels::commandAllowed(name))
            app::dobuttons(page->code);
        return false;
    }
    using Handler = bool (*)();
    static const QHash<QString, Handler> handlers{
        {QStringLiteral("FileNew"), &App::_FileNew_Action},
        {QStringLiteral("FileUser"), &App::_FileUser_Action},
        {QStringLiteral("FileAddLabelPrinter"), &App::_FileAddLabelPrinter_Action},
        {QStringLiteral("FilePrint"), &App::_FilePrint_Action},
        {QStringLiteral("FilePrintToThermalPrinter"), &App::_FilePrintToThermalPrinter_Action},
        {QStringLiteral("FileBackup"), &App::_FileBackup_Action},
        {QStringLiteral("EditCut"), &App::_EditCut_Action},
        {QStringLiteral("EditCopy"), &App::_EditCopy_Action},
        {QStringLiteral("EditPaste"), &App::_EditPaste_Action},
        {QStringLiteral("bringtofront"), &App::_bringtofront_Action},
        {QStringLiteral("sendtoback"), &App::_sendtoback_Action},
        {QStringLiteral("EditDuplicate"), &App::_EditDuplicate_Action},
        {QStringLiteral("edititem"), &App::_edititem_Action},
        {QStringLiteral("saveitem"), &App::_saveitem_Action},
        {QStringLiteral("NavigationGotoMainMenu"), &App::_NavigationGotoMainMenu_Action},
        {QStringLiteral("NavigationBookInOut"), &App::_NavigationBookInOut_Action},
        {QStringLiteral("navBookout"), &App::_navBookout_Action},
        {QStringLiteral("NavigationPreferences"), &App::_NavigationPreferences_Action},
        {QStringLiteral("SearchFindinUsers"), &App::_SearchFindinUsers_Action},
        {QStringLiteral("SearchFindinItems"), &App::_SearchFindinItems_Action},
        {QStringLiteral("SearchSearchforitemoninternet"), &App::_SearchSearchforitemoninternet_Action},
        {QStringLiteral("SearchShowNextSetOfRecords"), &App::_SearchShowNextSetOfRecords_Action},
        {QStringLiteral("SearchShowPreviousSetOfRecords"), &App::_SearchShowPreviousSetOfRecords_Action},
        {QStringLiteral("HelpPDFmanual"), &App::_HelpPDFmanual_Action},
        {QStringLiteral("ViewQuickStart"), &App::_ViewQuickStart_Action},
        {QStringLiteral("deactivatequickstart"), &App::_deactivatequickstart_Action},
        {QStringLiteral("about"), &App::_about_Action},
    };
    const Handler h = handlers.value(name);
    return h ? h() : false;
}

void App::Event_EnableMenuItems(QMenuBar *bar)
{
    for (const char *name : {"EditCut", "EditCopy", "EditPaste", "bringtofront", "sendtoback"})
        if (QAction *item = mainwin::findMenuItem(bar, QString::fromLatin1(name)))
            item->setEnabled(true);
    // "Print Thermal" prints the label editor's layout: offered while that
    // page shows one.
    if (QAction *item = mainwin::findMenuItem(bar, QStringLiteral("FilePrintToThermalPrinter")))
        item->setEnabled(mainwin::exists() && app::page() == app::LayoutPage &&
                        !editorpage::pageDocument().file.labellayoutname.isEmpty());
    // The quick-start toggle offers the opposite of "startedg" as it stands
    // when the menu opens: the getting-started window's Close and the
    // start-up's introduction question change the preference too, and a
    // caption left from before would offer to turn off what is already off.
    if (QAction *item = mainwin::findMenuItem(bar, QStringLiteral("deactivatequickstart"))) {
        const bool off = init::prefsdictionary.HasKey(QStringLiteral("startedg")) &&
                         !init::prefsdictionary.Bool(QStringLiteral("startedg"));
        app::setItemText(item, off ? QStringLiteral("Turn On Quickstart Window")
                                   : QStringLiteral("Turn Off Quickstart Window"));
    }
    // The commands the user level refuses are not offered.
    for (const QString &command : mainwin::boundCommandNames()) {
        if (userlevels::commandAllowed(command))
            continue;
        const QString itemName = command == QLatin1String("navBookout") ? QStringLiteral("NavBookout") : command;
        if (QAction *item = mainwin::findMenuItem(bar, itemName))
            item->setEnabled(false);
    }
}
