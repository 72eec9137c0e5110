// The menu bar: its menus and items by name, the enabling, and the commands
// of the application object reached by choosing the items.
#include "menufixture.h"

#include "app/captions.h"
#include "app/neighbours.h"
#include "state/enginestate.h"
#include "records/openlayout.h"

#include <QFile>
#include <QLineEdit>
#include "support/editorlayout.h"

using namespace apptest;

// Compares the menu bar's actions with a table of names, captions and shortcuts, then checks what
// the commands do. The command tests set shared state such as the page, editmode, focus, the
// clipboard or the preferences, run a command, and compare the recorded calls, in order, with a
// list. A command runs either by name through App::menuCommand, directly as an App function, or
// through its action by choose or trigger. State set by one step stays for the next, so the order
// of lines within a test matters. The last test starts the program first and works on the main
// window's own menu items.
class Menus : public MenuTest {};

TEST_F(Menus, EveryMenuAndItemByName)
{
    // One expected menu entry. A text of "-" is a separator, and an empty shortcut must equal the
    // empty key sequence of an action without one.
    struct Row {
        const char *name, *text, *shortcut;
        // False for three rows only: thermal printing, bringtofront and sendtoback, whose enabling
        // the next test checks case by case.
        bool autoEnable;
    };
    struct MenuRows {
        const char *name, *title;
        QList<Row> rows;
    };
    const QList<MenuRows> menus{
        {"FileMenu", "File",
         {{"FileNew", "New Item", "Ctrl+N", true},
          {"FileUser", "New User", "Ctrl+Alt+N", true},
          {"FileAddLabelPrinter", "Add Label Printer", "", true},
          {"FilePrint", "Print", "Ctrl+P", true},
          {"FilePrintToThermalPrinter", "Print Thermal", "Ctrl+T", false},
          {"FileBackup", "Backup Databases Now", "", true},
          {"f", "-", "", true},
          {"FileQuit", "Quit", "Ctrl+Q", true}}},
        {"UntitledMenu1", "Edit",
         {{"EditCut", "Cut", "Ctrl+X", true},
          {"EditCopy", "Copy", "Ctrl+C", true},
          {"EditPaste", "Paste", "Ctrl+V", true},
          {"EditClear", "Clear", "", true},
          {"UntitledSeparator", "-", "", true},
          {"bringtofront", "Bring To Front", "Ctrl+Shift+Alt+F", false},
          {"sendtoback", "Send To Back", "Ctrl+Shift+Alt+B", false},
          {"EditDuplicate", "Duplicate", "Ctrl+D", true},
          {"edititem", "Edit Layout", "Ctrl+E", true},
          {"saveitem", "Save Layout", "Ctrl+S", true}}},
        {"UntitledMenu0", "Navigation",
         {{"NavigationGotoMainMenu", "Go to Main Menu", "Ctrl+M", true},
          {"NavigationBookInOut", "Book In-Out", "Ctrl+B", true},
          {"NavBookout", "-", "", true},
          {"NavigationListOverdueItems", "List Overdue Items", "Ctrl+O", true},
          {"NavigationItemDetails", "Item Details", "Ctrl+I", true},
          {"NavigationUserDetails", "User Details", "Ctrl+U", true},
          {"NavigationPreferences", "Preferences", "Ctrl+.", true},
          {"NavigationReports", "Reports", "Ctrl+R", true},
          {"NavigationLocation", "Location Details", "Ctrl+L", true},
          {"NavigationSetLocation", "Set Location", "Ctrl+2", true}}},
        {"FindMenu", "Search",
         {{"SearchFindinUsers", "Find in Users", "Ctrl+F", true},
          {"SearchFindinItems", "Find in Items", "Ctrl+G", true},
          {"SearchSearchforitemoninternet", "Search for item details on internet", "Ctrl+1", true}}},
        {"HelpMenu", "Help",
         {{"HelpPDFmanual", "View Online Manual", "", true},
          {"ViewQuickStart", "View QuickStart Window", "", true},
          {"deactivatequickstart", "Turn Off Quickstart Window", "", true},
          {"UntitledMenu6", "-", "", true},
          {"about", "About", "", true}}},
    };
    const QList<QAction *> headers = w->Menu()->actions();
    // Fatal on purpose: the loop indexes headers by the position in the table, so a missing menu
    // would be read past the end of the list.
    ASSERT_EQ(headers.size(), menus.size());
    for (int m = 0; m < menus.size(); ++m) {
        const MenuRows &expected = menus[m];
        QAction *header = headers[m];
        EXPECT_EQ(header->objectName(), QLatin1String(expected.name));
        EXPECT_EQ(header->text(), QLatin1String(expected.title));
        // The lookup by name must return the very object found at this position, so a second
        // action answering to the same name would show up here.
        EXPECT_EQ(item(QLatin1String(expected.name)), header);
        const QList<QAction *> entries = header->menu()->actions();
        // Stops before the inner loop, which uses one index for both lists. Separators count as
        // entries, so the File menu must have 8.
        ASSERT_EQ(entries.size(), expected.rows.size()) << expected.name;
        for (int i = 0; i < entries.size(); ++i) {
            const Row &r = expected.rows[i];
            QAction *a = entries[i];
            SCOPED_TRACE(r.name);
            EXPECT_EQ(a->objectName(), QLatin1String(r.name));
            EXPECT_EQ(item(QLatin1String(r.name)), a);
            EXPECT_EQ(mainwin::main::itemText(a), QLatin1String(r.text));
            EXPECT_EQ(a->shortcut(), QKeySequence(QLatin1String(r.shortcut)));
            EXPECT_EQ(mainwin::autoEnable(a), r.autoEnable);
            EXPECT_TRUE(a->isVisible());
        }
    }
    // About's one child: no caption, hidden, never enabled.
    QAction *child = item(QStringLiteral("UntitledMenu5"));
    ASSERT_NE(child, nullptr);
    // The child hangs on the about action itself and not on the Help menu, whose five entries were
    // counted above, so the walk over the menus does not meet it.
    EXPECT_EQ(child->parent(), item(QStringLiteral("about")));
    EXPECT_TRUE(child->text().isEmpty());
    EXPECT_FALSE(child->isVisible());
    EXPECT_FALSE(child->isEnabled());
    EXPECT_EQ(w->UntitledMenu5(), child);

    // Every bound command has a handler; the bar binds the items by name.
    EXPECT_EQ(mainwin::commandNameOf(QStringLiteral("NavBookout")), QStringLiteral("navBookout"));
    // An empty command name means that nothing is bound. That holds for ordinary items such as
    // FileQuit and EditClear as well as for a separator, the hidden child and a menu header.
    for (const char *none : {"FileQuit", "EditClear", "f", "UntitledMenu5", "HelpMenu"})
        EXPECT_TRUE(mainwin::commandNameOf(QLatin1String(none)).isEmpty()) << none;
    // This is not the number of menu entries: the table has 36 rows (8 + 10 + 10 + 3 + 5), some
    // without a command, while NavigationImport is a command without a row. Binding or unbinding a
    // command changes this number.
    EXPECT_EQ(mainwin::boundCommandNames().size(), 34);
}

TEST_F(Menus, EnablingOffersStackingAlwaysAndPrintThermalWhereALayoutCanBePrinted)
{
    // Emits the signal that Qt sends just before a menu opens, so the enabling is worked out
    // without a popup on screen. It has to be called again after each change of state, before
    // isEnabled is read.
    auto openMenus = [this] {
        for (QAction *header : w->Menu()->actions())
            Q_EMIT header->menu()->aboutToShow();
    };
    openMenus();
    EXPECT_TRUE(item(QStringLiteral("bringtofront"))->isEnabled());
    EXPECT_TRUE(item(QStringLiteral("sendtoback"))->isEnabled());
    EXPECT_TRUE(item(QStringLiteral("EditPaste"))->isEnabled());
    // No layout has been opened yet, so this is the one item of the five that stays disabled.
    EXPECT_FALSE(item(QStringLiteral("FilePrintToThermalPrinter"))->isEnabled());
    EXPECT_TRUE(item(QStringLiteral("FileNew"))->isEnabled());

    // The label editor page with a layout open: offered; without one, or
    // on another page: not.
    const struct {
        int page;
        const char *layout;
        bool offered;
    } cases[] = {{2, "", false}, {2, "/labels/Shelf", true}, {4, "/labels/Shelf", false}, {0, "/labels/Shelf", false}};
    // Both conditions are needed: page 2 with an empty layout name gives false, page 2 with
    // "/labels/Shelf" gives true, and the same name on page 4 or 0 gives false again.
    for (const auto &c : cases) {
        showPage(c.page);
        testutil::editorDocument().file.labellayoutname = QLatin1String(c.layout);
        openMenus();
        EXPECT_EQ(item(QStringLiteral("FilePrintToThermalPrinter"))->isEnabled(), c.offered)
            << c.page << " " << c.layout;
    }
    // The name was written into the editor document that testutil hands out, so it is emptied
    // again rather than left as an open layout.
    testutil::editorDocument().file.labellayoutname.clear();
}

TEST_F(Menus, CommandsForwardByPage)
{
    struct Case {
        const char *item;
        int page;
        int editing;
        QStringList expected;
        // What menuCommand returns, which does not tell whether anything was called: FileNew
        // returns false after "dobuttons 4", and EditDuplicate on page 3 returns true with no
        // call.
        bool result;
    };
    // The same item leads to different calls by page and edit mode. For example, saveitem on page
    // 2 does nothing with editing 0 and calls doeditlayouts with 1, while on page 4 it calls
    // "buttonitems 12". Some rows, such as NavigationImport, name commands that have no entry in
    // the menu table, which is possible because they are run by name.
    const QList<Case> cases{
        {"FileNew", 0, 0, {"dobuttons 4"}, false},
        {"FileUser", 0, 0, {"dobuttons 6"}, false},
        {"FileAddLabelPrinter", 0, 0, {"installPrinterWindow"}, true},
        {"FilePrint", 0, 0, {}, false},
        {"FilePrint", 2, 0, {"doeditlayouts 32 Print"}, false},
        {"FilePrint", 4, 0, {"printcurrentitem"}, false},
        {"EditDuplicate", 3, 0, {}, true},
        {"EditDuplicate", 4, 0, {"dobuttons 44"}, true},
        {"EditDuplicate", 5, 0, {"dobuttons 66"}, true},
        {"EditDuplicate", 2, 1, {"itemcopy", "itempaste"}, true},
        {"EditDuplicate", 2, 0, {}, true},
        {"edititem", 2, 0, {"doeditlayouts 30 Edit Layout"}, true},
        {"edititem", 2, 1, {"doeditlayouts 30 Save Layout"}, true},
        {"edititem", 4, 0, {}, true},
        {"saveitem", 2, 0, {}, true},
        {"saveitem", 2, 1, {"doeditlayouts 30 Save Layout"}, true},
        {"saveitem", 4, 0, {"buttonitems 12"}, true},
        {"saveitem", 5, 0, {"buttonlayers 6"}, true},
        {"saveitem", 7, 0, {"buttonlayers 26"}, true},
        {"NavigationListOverdueItems", 0, 0, {"dobuttons 1"}, false},
        {"NavigationItemDetails", 0, 0, {"dobuttons 3"}, false},
        {"NavigationUserDetails", 0, 0, {"dobuttons 5"}, false},
        {"NavigationPreferences", 0, 0, {"dopreferences General Preferences"}, false},
        {"NavigationReports", 0, 0, {"dobuttons 8"}, false},
        {"NavigationLocation", 0, 0, {"dobuttons 12"}, false},
        {"NavigationSetLocation", 0, 0, {"dobuttons 14"}, false},
        {"NavigationImport", 0, 0, {"dobuttons 9"}, false},
        {"SearchShowNextSetOfRecords", 3, 0, {"buttonitems 8"}, false},
        {"SearchShowPreviousSetOfRecords", 3, 0, {"buttonitems 9"}, false},
        {"SearchShowNextSetOfRecords", 4, 0, {"buttonitems 1"}, false},
        {"SearchShowPreviousSetOfRecords", 5, 0, {"buttonlayers 0"}, false},
        {"SearchShowNextSetOfRecords", 0, 0, {}, false},
        {"FilePrintToThermalPrinter", 2, 1,
         {"doeditlayouts 30 Save Layout", "doeditlayouts 32 Print To Thermal Printer"}, false},
        {"FilePrintToThermalPrinter", 4, 0, {}, false},
        {"about", 0, 0, {"about"}, false},
    };
    // Set before the loop because some rows save from edit mode. The thermal printing row expects
    // two calls from one command, the save first and the print after it.
    saveEndsEditMode = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.item) + " on page " + std::to_string(c.page));
        showPage(c.page);
        editmode = c.editing;
        // Cleared after the page change, so that only calls made by the command itself are
        // compared.
        calls.clear();
        EXPECT_EQ(App::menuCommand(QLatin1String(c.item)), c.result);
        EXPECT_EQ(calls, c.expected);
    }
    // Choosing the item runs the same command.
    showPage(4);
    // Goes through the action instead of the command name. Page 4 is set again first because the
    // last row left page 0 showing.
    EXPECT_EQ(choose(QStringLiteral("EditDuplicate")), QStringList{"dobuttons 44"});
}

TEST_F(Menus, BackupSavesFiveDatabasesThenTheSettingsFiles)
{
    // With no databases the command makes no calls at all, so the settings files are not backed up
    // either.
    init::dbNames.numdbs = 0;
    EXPECT_TRUE(choose(QStringLiteral("FileBackup")).isEmpty());
    init::dbNames.numdbs = 3;
    testutil::defaultDatabaseNames();
    const QString p = init::prefolder;
    // The list is compared in order: the five databases by bare name, then three settings files by
    // their full path in the preferences folder.
    EXPECT_EQ(choose(QStringLiteral("FileBackup")),
              (QStringList{"dbbackup halvxitems", "dbbackup halvxusers", "dbbackup halvxlog", "dbbackup halvxdisp",
                           "dbbackup halvxloc", "dbbackup " + p + "/HXPrefs.prf", "dbbackup " + p + "/HXEPrefs.prf",
                           "dbbackup " + p + "/HXdbase.prf"}));
}

TEST_F(Menus, ClipboardCommandsBelongToTheLayoutCanvas)
{
    // Focus in a text field: the field keeps the command.
    auto *field = w->Search();
    ASSERT_NE(field, nullptr);
    // Sets the fixture's focus variable, not the keyboard focus, so the window need not be shown
    // in this test.
    focus = field;
    for (const char *cmd : {"EditCut", "EditCopy", "EditPaste", "bringtofront", "sendtoback"}) {
        calls.clear();
        // False leaves the command to the focused widget.
        // UnhandledClipboardCommandsGoToTheFocusedField follows that path through to the text
        // field.
        EXPECT_FALSE(App::menuCommand(QLatin1String(cmd))) << cmd;
        EXPECT_TRUE(calls.isEmpty()) << cmd;
    }
    // Focus on the layout canvas: the layout engine does it.
    focus = w->canvas6();
    ASSERT_NE(focus, nullptr);
    // Pairs each command with the one layout operation it must cause. The same pairs serve both
    // edit modes below.
    const QList<std::pair<const char *, const char *>> ops{{"EditCut", "itemcut"},
                                                         {"EditCopy", "itemcopy"},
                                                         {"EditPaste", "itempaste"},
                                                         {"bringtofront", "movetofront"},
                                                         {"sendtoback", "movetoback"}};
    editmode = 1;
    for (const auto &[cmd, op] : ops) {
        calls.clear();
        EXPECT_TRUE(App::menuCommand(QLatin1String(cmd))) << cmd;
        EXPECT_EQ(calls, QStringList{QLatin1String(op)});
    }
    // In Preview the canvas keeps the command and the layout is not edited.
    editmode = 0;
    for (const auto &[cmd, op] : ops) {
        calls.clear();
        // Still true although nothing is called: the canvas has taken the command, so it is not
        // passed on as it is for a text field.
        EXPECT_TRUE(App::menuCommand(QLatin1String(cmd))) << cmd;
        EXPECT_TRUE(calls.isEmpty()) << cmd;
    }
}

TEST_F(Menus, PastingAPictureFitsItIntoTheWell)
{
    focus = w->Canvas8();
    ASSERT_NE(focus, nullptr);
    // Text on the clipboard: nothing changes.
    clipboard = QImage();
    // Reset so that the 1 expected after the real paste can only come from that paste.
    w->update = 0;
    calls.clear();
    EXPECT_FALSE(App::_EditPaste_Action());
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(w->update, 0);

    QImage large(600, 300, QImage::Format_RGB32);
    large.fill(Qt::red);
    clipboard = large;
    // The result is false here too, as it was without a picture, so the calls and w->update are
    // what tell the two cases apart.
    EXPECT_FALSE(App::_EditPaste_Action());
    EXPECT_EQ(calls, (QStringList{"setCurrentPicture", "redrawPicture"}));
    // 600 by 300 scaled by a quarter is 150 by 75, placed in the middle of a 150 by 150 image.
    // That leaves about 37 transparent rows above and below, so the pixel at row 75 is red and the
    // one at row 10 has alpha 0.
    EXPECT_EQ(picture.size(), QSize(150, 150));
    EXPECT_EQ(picture.pixelColor(75, 75), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(75, 10).alpha(), 0) << "scaled to 150 by 75 and centred";
    EXPECT_EQ(w->update, 1);

    // The read-only levels keep the picture, though the record is marked.
    for (int level : {3, 5}) {
        init::userlevel = level;
        calls.clear();
        EXPECT_FALSE(App::_EditPaste_Action());
        EXPECT_EQ(calls, QStringList{"redrawPicture"}) << level;
    }
}

TEST_F(Menus, BookingEntriesFollowTheirCaptions)
{
    struct Case {
        int mode;
        bool mobile;
        const char *word;
        // Calls expected from NavigationBookInOut and from the separate booking-out command. An
        // empty list means that the command does nothing in that mode.
        QStringList inOut, out;
    };
    // In mode 8 the two commands form a pair, 60 and 61, or mobileimport 0 and 1 with the mobile
    // reader. In modes 9 and 0 only the first one acts. The "box" rows repeat the "item" rows to
    // show that the word in the caption does not change the call.
    const QList<Case> cases{
        {8, false, "item", {"dobuttons 60"}, {"dobuttons 61"}},
        {8, true, "item", {"mobileimport 0"}, {"mobileimport 1"}},
        {8, false, "box", {"dobuttons 60"}, {"dobuttons 61"}},
        {8, true, "box", {"mobileimport 0"}, {"mobileimport 1"}},
        {9, true, "item", {"mobileimport 0"}, {}},
        {0, true, "item", {"mobileimport 1"}, {}},
        {0, false, "item", {"dobuttons 0"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("mode %1 mobile %2 %3").arg(c.mode).arg(c.mobile).arg(c.word).toStdString());
        init::prefsdictionary.setValue(QStringLiteral("bookingmode"), c.mode);
        init::prefsdictionary.setValue(QStringLiteral("mobilereaderscreen"), c.mobile);
        init::data1title = QLatin1String(c.word);
        // Has to follow the preferences and the title word, since the captions are built from them
        // and the booking commands go by the captions.
        init::setstartupcaptions();
        EXPECT_EQ(choose(QStringLiteral("NavigationBookInOut")), c.inOut);
        // Drops the calls of the first command, so that the second list holds only what booking
        // out does.
        calls.clear();
        // Called directly because its menu entry is a separator. It returns true even in the modes
        // where it makes no call.
        EXPECT_TRUE(App::_navBookout_Action());
        EXPECT_EQ(calls, c.out);
    }
}

TEST_F(Menus, FindScopeAndOnlineLookup)
{
    init::data2title = QStringLiteral("student");
    EXPECT_FALSE(App::_SearchFindinUsers_Action());
    // The stored word is in lower case and the caption capitalises it: "student" becomes
    // "Student's".
    EXPECT_EQ(w->findtext()->text(), QStringLiteral("Find Student's Containing"));
    // findctrl keeps the chosen scope, 20 for users and 10 for items, so the second command
    // replaces the first one's choice.
    EXPECT_EQ(w->findctrl, 20);
    EXPECT_TRUE(w->Search()->text().isEmpty());
    EXPECT_FALSE(App::_SearchFindinItems_Action());
    EXPECT_EQ(w->findtext()->text(), QStringLiteral("Find Item's Containing"));
    EXPECT_EQ(w->findctrl, 10);

    // The preference picks which item field supplies the search text: with 2, the text of
    // Itemfield(2) is handed to the lookup.
    init::prefsdictionary.setValue(QStringLiteral("ilookupfield"), 2);
    ASSERT_NE(w->Itemfield(2), nullptr);
    w->Itemfield(2)->setText(QStringLiteral("9780141036144"));
    showPage(3);
    // The field is already filled, so it is the page that decides: page 3 gives no lookup, page 4
    // does.
    EXPECT_TRUE(choose(QStringLiteral("SearchSearchforitemoninternet")).isEmpty());
    showPage(4);
    EXPECT_EQ(choose(QStringLiteral("SearchSearchforitemoninternet")), QStringList{"ilookup 9780141036144"});
}

TEST_F(Menus, QuickStartToggleWritesThePreferenceEachTime)
{
    // Starts with the preference absent. The toggle treats that as off, so the first choice turns
    // it on.
    init::prefsdictionary.Remove(QStringLiteral("startedg"));
    const QString file = QDir(init::prefolder).filePath(QStringLiteral("HXEPrefs.prf"));
    // Removed here and again before the second toggle, so that finding the file afterwards proves
    // that this toggle wrote it.
    QFile::remove(file);
    QAction *toggle = item(QStringLiteral("deactivatequickstart"));
    EXPECT_TRUE(App::_deactivatequickstart_Action());
    EXPECT_TRUE(init::prefsdictionary.Bool(QStringLiteral("startedg")));
    // The caption offers the next choice, not the present state: while the preference is true it
    // reads "Turn Off".
    EXPECT_EQ(mainwin::main::itemText(toggle), QStringLiteral("Turn Off Quickstart Window"));
    ASSERT_TRUE(QFile::exists(file));
    QFile::remove(file);
    EXPECT_TRUE(App::_deactivatequickstart_Action());
    EXPECT_FALSE(init::prefsdictionary.Bool(QStringLiteral("startedg")));
    EXPECT_EQ(mainwin::main::itemText(toggle), QStringLiteral("Turn On Quickstart Window"));
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_TRUE(testutil::readFile(file).contains("<!!!startedg!!!>"));

    // The preference is false at this point, so the checks below show that viewing the window also
    // turns it back on and restores the caption.
    EXPECT_EQ(choose(QStringLiteral("ViewQuickStart")), QStringList{"started"});
    EXPECT_TRUE(init::prefsdictionary.Bool(QStringLiteral("startedg")));
    EXPECT_EQ(mainwin::main::itemText(toggle), QStringLiteral("Turn Off Quickstart Window"));
}

TEST_F(Menus, ManualOpensFromTheBundleOrSaysItIsMissing)
{
    QTemporaryDir bundle;
    // The space in the folder name tests that the path survives being turned into a URL.
    App::setBundleresources(bundle.path() + QStringLiteral("/with space"));
    // The folder exists but is empty, so the message that follows is about the missing file and
    // not a missing folder.
    QDir().mkpath(App::bundleresources());
    EXPECT_TRUE(choose(QStringLiteral("HelpPDFmanual")).isEmpty());
    EXPECT_EQ(rec.ui.messages(), QStringList{"The pdf file is missing"});
    testutil::writeFile(App::bundleresources() + QStringLiteral("/HalvexManual.pdf"), "%PDF-1.4\n");
    const QStringList opened = choose(QStringLiteral("HelpPDFmanual"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith(QStringLiteral("openUrl file://"))) << opened[0].toStdString();
    // A URL may be written with the space as it is or as %20, and either form names the same file.
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("/with space/HalvexManual.pdf")) ||
                opened[0].endsWith(QStringLiteral("/with%20space/HalvexManual.pdf")))
        << opened[0].toStdString();
}

TEST_F(Menus, UnhandledClipboardCommandsGoToTheFocusedField)
{
    w->show();
    QLineEdit *field = w->Search();
    field->setText(QStringLiteral("hello"));
    field->setFocus();
    field->selectAll();
    QApplication::setActiveWindow(w);
    // Both are needed: the fixture's variable tells the command where the focus is, and the real
    // keyboard focus set above decides which widget receives the edit.
    focus = field;
    if (QApplication::focusWidget() != field)
        HX_MISSING("no keyboard focus on this platform");
    // Cutting also puts "hello" on the clipboard, which the paste below relies on, so the two
    // cannot be swapped.
    item(QStringLiteral("EditCut"))->trigger();
    EXPECT_TRUE(field->text().isEmpty());
    item(QStringLiteral("EditPaste"))->trigger();
    EXPECT_EQ(field->text(), QStringLiteral("hello"));
    // Pasting leaves nothing selected, so the text is selected again before Clear is chosen.
    field->selectAll();
    item(QStringLiteral("EditClear"))->trigger();
    EXPECT_TRUE(field->text().isEmpty());
}

// The Help menu's quick-start choices after a normal start, chosen while
// the preferences file cannot be replaced: the user is told the choice did
// not last, and the file keeps what it held.
class QuickStartMenu : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // A fatal failure inside a helper only leaves the helper. The macro makes it end SetUp as
        // well, and the test body is then not run.
        ASSERT_NO_FATAL_FAILURE(startAsMainWires());
    }
};

TEST_F(QuickStartMenu, AChoiceThePreferencesFileCannotTakeIsSaid)
{
    mainwin::main &m = mainwin::instance();
    const QString file = QDir(init::prefolder).filePath(QStringLiteral("HXEPrefs.prf"));
    const QByteArray before = testutil::readFile(file);
    // The start has already stored the choice as True. This content is the reference for the
    // comparison at the end.
    ASSERT_TRUE(before.contains("<!!!startedg!!!>True"));
    Immutable locked(file);
    // If the file could still be replaced, the saves would succeed and no message would appear, so
    // the test stops here.
    ASSERT_TRUE(locked.ok());
    for (const char *name : {"deactivatequickstart", "ViewQuickStart"}) {
        SCOPED_TRACE(name);
        // Each choice must produce its own message, so those of the previous round are removed
        // first.
        rec.ui.clear();
        QAction *choice = m.menuItem(QString::fromLatin1(name));
        ASSERT_NE(choice, nullptr);
        // Triggering a disabled action does nothing in Qt, so the enabling is refreshed and
        // checked before the trigger.
        mainwin::refreshMenuEnabling(m.Menu());
        ASSERT_TRUE(choice->isEnabled());
        choice->trigger();
        EXPECT_EQ(rec.ui.messages(), QStringList{"The QuickStart choice was not saved: the preferences file "
                                                 "\"HXEPrefs.prf\" could not be written."});
    }
    // Compares every byte, so a partly written file would fail as well as a changed choice.
    EXPECT_EQ(testutil::readFile(file), before);
}
