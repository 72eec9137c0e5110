/*
 * Builds the bar from literal tables of items and routes every choice by the action's object name,
 * which is the one key that lookup, dispatch and enabling share. A triggered action goes to
 * chooseMenuItem, which handles Quit and Clear itself and sends the rest through commandNameOf and
 * runMenuCommand to the installed MenuCommands. A false result lets Cut, Copy and Paste fall back
 * to the focused text control. Enabling is recomputed for the whole bar when it is built and
 * whenever one of its menus is about to show: first from each action's stored flag, then by the
 * installed MenuCommands, whose decisions therefore win.
 */
#include "mainwindow/menubar.h"

#include "uicommon/LimitedField.h"
#include "uicommon/menukeys.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace mainwin {

namespace {

// One table row, filled by position. The shortcut is indexed without a null check, so a row
// without one must hold "" rather than nullptr. Leaving out the fourth value gives autoEnable =
// true.
struct Item {
    const char *name;
    const char *text; // "-" a separator
    const char *shortcut;
    bool autoEnable = true;
};

constexpr const char *kAutoEnable = "AutoEnable";

// Separators take the same path as ordinary items after creation, so they too have a name that
// findIn can match and a flag that the enabling pass reads.
QAction *addItem(QMenu *menu, const Item &it)
{
    QAction *a = nullptr;
    if (QLatin1String(it.text) == QLatin1String("-")) {
        a = menu->addSeparator();
    } else {
        // Qt reads a single & in an action's text as a mnemonic mark, so it is doubled to appear
        // literally: "A&B" is stored as "A&&B" and shown as "A&B".
        a = menu->addAction(QString::fromUtf8(it.text).replace(QLatin1Char('&'), QLatin1String("&&")));
        if (it.shortcut[0])
            a->setShortcut(QKeySequence(QString::fromLatin1(it.shortcut)));
    }
    a->setObjectName(QString::fromLatin1(it.name));
    a->setProperty(kAutoEnable, it.autoEnable);
    a->setVisible(true);
    // The action is also the connection's context object, so the connection goes away with it and
    // the captured pointer is not used after its deletion.
    QObject::connect(a, &QAction::triggered, a, [a] { chooseMenuItem(a); });
    return a;
}

// The title is passed to Qt as it stands, without the doubling of & that addItem does for item
// texts.
QMenu *addMenu(QMenuBar *bar, const char *name, const char *title, std::initializer_list<Item> items)
{
    QMenu *m = bar->addMenu(QString::fromLatin1(title));
    m->setObjectName(QString::fromLatin1(name));
    // findIn compares the names of actions, not of menus, so a title can be found only because its
    // menuAction carries the name as well.
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setProperty(kAutoEnable, false);
    for (const Item &it : items)
        addItem(m, it);
    // The enabling runs before the menu shows, as it does for a shortcut.
    QObject::connect(m, &QMenu::aboutToShow, bar, [bar] { refreshMenuEnabling(bar); });
    return m;
}

// Depth-first search that returns the first match, with a title tested before the items under it.
// Names are compared with case, and a duplicate name later in the tree would never be reached.
QAction *findIn(const QList<QAction *> &actions, const QString &name)
{
    for (QAction *a : actions) {
        if (a->objectName() == name)
            return a;
        if (a->menu())
            if (QAction *found = findIn(a->menu()->actions(), name))
                return found;
        // Children that hang from an item without being in a menu.
        for (QAction *child : a->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
            if (child->objectName() == name)
                return child;
    }
    return nullptr;
}

// Visits titles, items and separators, then the actions parented directly to each of them. Such
// children are visited but not searched for menus or children of their own.
void forEachItem(const QList<QAction *> &actions, const std::function<void(QAction *)> &f)
{
    for (QAction *a : actions) {
        f(a);
        if (a->menu())
            forEachItem(a->menu()->actions(), f);
        for (QAction *child : a->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
            f(child);
    }
}

// The focused text control's own editing command; false when the focus is
// not in a text control.
bool editFocusedText(const QString &command)
{
    // With no focused widget this is null, each cast below yields null, and the function returns
    // false.
    QWidget *w = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(w)) {
        if (command == QLatin1String("EditCut"))
            line->cut();
        else if (command == QLatin1String("EditCopy"))
            line->copy();
        else if (command == QLatin1String("EditPaste")) {
            // A box that lets in only some characters keeps only those of
            // what is pasted, as it does for Control+V and its own menu.
            if (auto *limited = qobject_cast<LimitedField *>(line)) {
                // A read-only box is left unchanged here, since the filtered paste is a separate
                // route from QLineEdit's own paste.
                if (!limited->isReadOnly())
                    limited->pasteFiltered();
            } else {
                line->paste();
            }
        } else if (command == QLatin1String("EditClear") && line->hasSelectedText())
            line->del();
        // True means that a line edit had the focus, not that its text changed: Clear with nothing
        // selected also ends here. The selection test matters because del() without a selection
        // would delete the character after the caret.
        return true;
    }
    // A generic lambda, because QTextEdit and QPlainTextEdit offer the same calls but have no
    // common base class that declares them. For Clear, textCursor() returns a copy, yet removing
    // its selection edits the control's document.
    auto edit = [&command](auto *e) {
        if (command == QLatin1String("EditCut"))
            e->cut();
        else if (command == QLatin1String("EditCopy"))
            e->copy();
        else if (command == QLatin1String("EditPaste"))
            e->paste();
        else if (command == QLatin1String("EditClear"))
            e->textCursor().removeSelectedText();
        return true;
    };
    if (auto *text = qobject_cast<QTextEdit *>(w))
        return edit(text);
    if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        return edit(plain);
    return false;
}

} // namespace

QMenuBar *createMenuBar(QWidget *parent)
{
    auto *bar = new QMenuBar(parent);
    bar->setObjectName(QStringLiteral("Menu"));
    // A menu bar inside the window on every desktop, so that the main window
    // always shows its menus.
    bar->setNativeMenuBar(false);
    addMenu(bar, "FileMenu", "File",
            {{"FileNew", "New Item", "Ctrl+N"},
             {"FileUser", "New User", "Ctrl+Alt+N"},
             {"FileAddLabelPrinter", "Add Label Printer", ""},
             {"FilePrint", "Print", "Ctrl+P"},
             {"FilePrintToThermalPrinter", "Print Thermal", "Ctrl+T", false},
             {"FileBackup", "Backup Databases Now", ""},
             {"f", "-", ""},
             {"FileQuit", "Quit", "Ctrl+Q"}});
    // Rows ending in false are disabled by each enabling pass and stay so unless the installed
    // enableMenuItems, or later code, enables them.
    addMenu(bar, "UntitledMenu1", "Edit",
            {{"EditCut", "Cut", "Ctrl+X"},
             {"EditCopy", "Copy", "Ctrl+C"},
             {"EditPaste", "Paste", "Ctrl+V"},
             {"EditClear", "Clear", ""},
             {"UntitledSeparator", "-", ""},
             {"bringtofront", "Bring To Front", "Ctrl+Shift+Alt+F", false},
             {"sendtoback", "Send To Back", "Ctrl+Shift+Alt+B", false},
             {"EditDuplicate", "Duplicate", "Ctrl+D"},
             {"edititem", "Edit Layout", "Ctrl+E"},
             {"saveitem", "Save Layout", "Ctrl+S"}});
    addMenu(bar, "UntitledMenu0", "Navigation",
            {{"NavigationGotoMainMenu", "Go to Main Menu", "Ctrl+M"},
             {"NavigationBookInOut", "Book In-Out", "Ctrl+B"},
             {"NavBookout", "-", ""},
             {"NavigationListOverdueItems", "List Overdue Items", "Ctrl+O"},
             {"NavigationItemDetails", "Item Details", "Ctrl+I"},
             {"NavigationUserDetails", "User Details", "Ctrl+U"},
             {"NavigationPreferences", "Preferences", "Ctrl+."},
             {"NavigationReports", "Reports", "Ctrl+R"},
             {"NavigationLocation", "Location Details", "Ctrl+L"},
             {"NavigationSetLocation", "Set Location", "Ctrl+2"}});
    addMenu(bar, "FindMenu", "Search",
            {{"SearchFindinUsers", "Find in Users", "Ctrl+F"},
             {"SearchFindinItems", "Find in Items", "Ctrl+G"},
             {"SearchSearchforitemoninternet", "Search for item details on internet", "Ctrl+1"}});
    QMenu *help = addMenu(bar, "HelpMenu", "Help",
                          {{"HelpPDFmanual", "View Online Manual", ""},
                           {"ViewQuickStart", "View QuickStart Window", ""},
                           {"deactivatequickstart", "Turn On-Off QuickStart Window", ""},
                           {"UntitledMenu6", "-", ""},
                           {"about", "About", ""}});

    // Quit and About keep their roles (a desktop that has an application
    // menu moves them there). A desktop without one shows About at the foot
    // of the Help menu, where it can be reached.
    if (QAction *quit = findMenuItem(bar, QStringLiteral("FileQuit")))
        quit->setMenuRole(QAction::QuitRole);
    // The lookup works only after the Help menu has been added, as findMenuItem walks the live
    // menus.
    if (QAction *about = findMenuItem(bar, QStringLiteral("about"))) {
        about->setMenuRole(QAction::AboutRole);
        // Its one child: no caption, hidden, never enabled.
        auto *child = new QAction(about);
        // Parented to the About action and placed in no menu, this child is reached through the
        // direct-children loops of findIn and forEachItem.
        child->setObjectName(QStringLiteral("UntitledMenu5"));
        // The enabling pass visits this child too, so the false flag is what keeps it disabled
        // after each refresh.
        child->setProperty(kAutoEnable, false);
        child->setVisible(false);
        child->setEnabled(false);
    }
    Q_UNUSED(help);
    // A text box's own binding of a menu item's key (Control+U under X)
    // would otherwise take the key and erase the box; the box keeps its own
    // Cut, Copy and Paste.
    uicommon::giveMenuKeysFirst(bar, {QStringLiteral("EditCut"), QStringLiteral("EditCopy"), QStringLiteral("EditPaste")});
    // Comes last so that every item exists when the flags are applied. Without it, items flagged
    // false would stay enabled until a menu was first opened.
    refreshMenuEnabling(bar);
    return bar;
}

QAction *findMenuItem(const QMenuBar *bar, const QString &name)
{
    if (!bar || name.isEmpty())
        return nullptr;
    // Walk the menus as they stand, so an item taken out of a menu is gone.
    return findIn(bar->actions(), name);
}

// Names pass through unchanged unless listed: "FileNew" gives "FileNew", "f" gives "", and
// "NavBookout" gives "navBookout" although its row is a separator. A new separator or menu title
// must be added to the list, or its name would be returned as a command.
QString commandNameOf(const QString &itemName)
{
    static const QStringList unbound{QStringLiteral("EditClear"), QStringLiteral("FileQuit"),
                                     QStringLiteral("UntitledMenu5"), QStringLiteral("f"),
                                     QStringLiteral("UntitledSeparator"), QStringLiteral("UntitledMenu6"),
                                     QStringLiteral("FileMenu"), QStringLiteral("UntitledMenu1"),
                                     QStringLiteral("UntitledMenu0"), QStringLiteral("FindMenu"),
                                     QStringLiteral("HelpMenu"), QStringLiteral("Menu")};
    if (itemName.isEmpty() || unbound.contains(itemName))
        return {};
    if (itemName == QLatin1String("NavBookout"))
        return QStringLiteral("navBookout");
    return itemName;
}

// Kept by hand, not derived from the menu tables, so a new bound item needs an entry here too.
// NavigationImport, SearchShowNextSetOfRecords and SearchShowPreviousSetOfRecords are the entries
// without a menu item.
QStringList boundCommandNames()
{
    return {QStringLiteral("about"),
            QStringLiteral("bringtofront"),
            QStringLiteral("deactivatequickstart"),
            QStringLiteral("EditCopy"),
            QStringLiteral("EditCut"),
            QStringLiteral("EditDuplicate"),
            QStringLiteral("edititem"),
            QStringLiteral("EditPaste"),
            QStringLiteral("FileAddLabelPrinter"),
            QStringLiteral("FileBackup"),
            QStringLiteral("FileNew"),
            QStringLiteral("FilePrint"),
            QStringLiteral("FilePrintToThermalPrinter"),
            QStringLiteral("FileUser"),
            QStringLiteral("HelpPDFmanual"),
            QStringLiteral("navBookout"),
            QStringLiteral("NavigationBookInOut"),
            QStringLiteral("NavigationGotoMainMenu"),
            QStringLiteral("NavigationImport"),
            QStringLiteral("NavigationItemDetails"),
            QStringLiteral("NavigationListOverdueItems"),
            QStringLiteral("NavigationLocation"),
            QStringLiteral("NavigationPreferences"),
            QStringLiteral("NavigationReports"),
            QStringLiteral("NavigationSetLocation"),
            QStringLiteral("NavigationUserDetails"),
            QStringLiteral("saveitem"),
            QStringLiteral("SearchFindinItems"),
            QStringLiteral("SearchFindinUsers"),
            QStringLiteral("SearchSearchforitemoninternet"),
            QStringLiteral("SearchShowNextSetOfRecords"),
            QStringLiteral("SearchShowPreviousSetOfRecords"),
            QStringLiteral("sendtoback"),
            QStringLiteral("ViewQuickStart")};
}

namespace {
// Before the application installs its side: no command, no enabling event.
class NoMenuCommands : public MenuCommands {
public:
    bool runCommand(const QString &) override { return false; }
    void enableMenuItems(QMenuBar *) override {}
};
} // namespace

wiring::Slot<MenuCommands> &menucommands()
{
    return wiring::slotOf<MenuCommands, NoMenuCommands, "mainwin::MenuCommands">();
}

bool runMenuCommand(const QString &command)
{
    // Unbound items arrive here as an empty name and stop before the dispatcher.
    if (command.isEmpty())
        return false;
    return menucommands()->runCommand(command);
}

void chooseMenuItem(QAction *item)
{
    if (!item)
        return;
    const QString name = item->objectName();
    if (name == QLatin1String("FileQuit")) {
        // The platform's quit: the window closes and its close event ends
        // the program.
        QWidget *window = nullptr;
        // Climbs from the item to its menu and on to the menu bar, then takes the top-level window
        // holding that bar. An item with no menu bar among its ancestors closes nothing.
        for (QObject *o = item->parent(); o && !window; o = o->parent())
            if (auto *bar = qobject_cast<QMenuBar *>(o))
                window = bar->window();
        if (window)
            window->close();
        return;
    }
    // Has to be caught before the dispatch below, where commandNameOf would turn this name into an
    // empty command and nothing would be cleared.
    if (name == QLatin1String("EditClear")) {
        editFocusedText(name);
        return;
    }
    // The dispatcher gets the first chance at Cut, Copy and Paste. If it returns false for
    // "EditCopy", the focused control copies its own selection; for other commands a false result
    // is dropped.
    const bool handled = runMenuCommand(commandNameOf(name));
    if (!handled && (name == QLatin1String("EditCut") || name == QLatin1String("EditCopy") ||
                     name == QLatin1String("EditPaste")))
        editFocusedText(name);
}

// A null item or an action without the property counts as false, so an action added to the bar by
// other means is disabled at the next refresh unless it sets the flag.
bool autoEnable(const QAction *item) { return item && item->property(kAutoEnable).toBool(); }

void refreshMenuEnabling(QMenuBar *bar)
{
    if (!bar)
        return;
    forEachItem(bar->actions(), [](QAction *a) {
        // Titles carry a false flag, so without this return they would be disabled and their menus
        // could not be opened. Their items are still visited, as forEachItem does the descending.
        if (a->menu())
            return; // the menus themselves stay available
        a->setEnabled(autoEnable(a));
    });
    // Must follow the flag pass, which overwrites every item's enabled state. A state set
    // elsewhere lasts only until the next refresh, so lasting conditions belong in
    // enableMenuItems.
    menucommands()->enableMenuItems(bar);
}

} // namespace mainwin
