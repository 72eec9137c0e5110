#include "mainwindow/menubar.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace mainwin {

namespace {

struct Item {
    const char *name;
    const char *text; // "-" a separator
    const char *shortcut;
    bool hidden = false;
};

QAction *addItem(QMenu *menu, const Item &it)
{
    QAction *a = nullptr;
    if (QLatin1String(it.text) == QLatin1String("-")) {
        a = menu->addSeparator();
    } else {
        a = menu->addAction(QString::fromUtf8(it.text).replace(QLatin1Char('&'), QLatin1String("&&")));
        if (it.shortcut[0])
            a->setShortcut(QKeySequence(QString::fromLatin1(it.shortcut)));
    }
    a->setObjectName(QString::fromLatin1(it.name));
    a->setVisible(!it.hidden);
    return a;
}

QMenu *addMenu(QMenuBar *bar, const char *name, const char *title, std::initializer_list<Item> items)
{
    QMenu *m = bar->addMenu(QString::fromLatin1(title));
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    for (const Item &it : items)
        addItem(m, it);
    return m;
}

} // namespace

QMenuBar *createMenuBar(QWidget *parent)
{
    auto *bar = new QMenuBar(parent);
    bar->setObjectName(QStringLiteral("Menu"));
    addMenu(bar, "FileMenu", "File",
            {{"FileNew", "New Item", "Ctrl+N"},
             {"FileUser", "New User", "Ctrl+Alt+N"},
             {"FileAddLabelPrinter", "Add Label Printer", ""},
             {"FilePrint", "Print", "Ctrl+P"},
             {"FilePrintToThermalPrinter", "Print Thermal", "Ctrl+T"},
             {"FileBackup", "Backup Databases Now", ""},
             {"f", "-", ""},
             {"FileQuit", "Quit", "Ctrl+Q"}});
    addMenu(bar, "UntitledMenu1", "Edit",
            {{"EditCut", "Cut", "Ctrl+X"},
             {"EditCopy", "Copy", "Ctrl+C"},
             {"EditPaste", "Paste", "Ctrl+V"},
             {"EditClear", "Clear", ""},
             {"UntitledSeparator", "-", ""},
             {"bringtofront", "Bring To Front", "Ctrl+Shift+Alt+F"},
             {"sendtoback", "Send To Back", "Ctrl+Shift+Alt+B"},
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
    addMenu(bar, "HelpMenu", "Help",
            {{"HelpPDFmanual", "View Online Manual", ""},
             {"ViewQuickStart", "View QuickStart Window", ""},
             {"deactivatequickstart", "Turn On-Off QuickStart Window", ""},
             {"UntitledMenu6", "-", ""},
             {"UntitledMenu5", "", "", true},
             {"about", "About", ""}});
    return bar;
}

namespace {
QAction *findIn(const QList<QAction *> &actions, const QString &name)
{
    for (QAction *a : actions) {
        if (a->objectName() == name)
            return a;
        if (a->menu())
            if (QAction *found = findIn(a->menu()->actions(), name))
                return found;
    }
    return nullptr;
}
} // namespace

QAction *findMenuItem(const QMenuBar *bar, const QString &name)
{
    if (!bar || name.isEmpty())
        return nullptr;
    // Walk the menus as they stand, so an item taken out of a menu is gone.
    return findIn(bar->actions(), name);
}

} // namespace mainwin
