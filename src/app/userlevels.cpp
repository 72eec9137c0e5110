#include "app/userlevels.h"

#include "state/runstate.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/menubar.h"

#include <QAction>
#include <QWidget>

namespace userlevels {

namespace {

const QList<Group> &allGroups()
{
    static const QList<Group> groups{Group::Preferences,    Group::Import,        Group::Reports,
                                     Group::LayoutOptions,  Group::PictureRemoval, Group::NewRecords};
    return groups;
}

// The groups a level gives up, on top of the full-access state.
bool refusedAt(Group group, int level)
{
    switch (level) {
    case 0:
        return false;
    case 1:
        return group == Group::Preferences;
    case 2:
        return group == Group::Preferences || group == Group::Import || group == Group::Reports ||
               group == Group::LayoutOptions;
    case 3:
        return group == Group::Preferences || group == Group::Import || group == Group::PictureRemoval ||
               group == Group::LayoutOptions;
    case 4:
        return group == Group::Preferences || group == Group::LayoutOptions;
    case 5:
        return true;
    default:
        // The full-access state, in which the layout options are hidden.
        return group == Group::LayoutOptions;
    }
}

QObject *controlOf(mainwin::main &w, const Control &c)
{
    return c.index < 0 ? w.ControlByName(c.name) : w.ControlByNameIndex(c.name, c.index);
}

} // namespace

bool allows(Group group, int level) { return !refusedAt(group, level); }

bool readonlyAt(int level) { return level == 3 || level == 5; }

QList<Control> controlsOf(Group group)
{
    switch (group) {
    // Each with the money-box page's own button for the same thing (Box3 8
    // and 14), which a refused level must not reach either.
    case Group::Preferences:
        return {{QStringLiteral("Box2"), 5}, {QStringLiteral("Box3"), 5}, {QStringLiteral("ScreenText"), 33},
                {QStringLiteral("Box3"), 8}};
    case Group::Import:
        return {{QStringLiteral("Box2"), 6}, {QStringLiteral("Box3"), 6}, {QStringLiteral("ScreenText"), 35},
                {QStringLiteral("Box3"), 14}};
    case Group::Reports:
        // The main menu's "Reports/Labels" with its explanation, and every
        // other button into the reports and labels page: the toolbar's
        // layouts button, the main menu's "New" layout and "Popular"
        // reports (with its explanation), and the money-box page's two
        // report buttons.
        return {{QStringLiteral("Box3"), 3},        {QStringLiteral("ScreenText"), 34}, {QStringLiteral("mainLayoutsBtn"), -1},
                {QStringLiteral("Box3"), 40},       {QStringLiteral("Box3"), 22},       {QStringLiteral("ScreenText"), 29},
                {QStringLiteral("Box3"), 9},        {QStringLiteral("Box3"), 15}};
    case Group::LayoutOptions:
        return {{QStringLiteral("Box4"), 0}};
    case Group::PictureRemoval:
        return {{QStringLiteral("Box2"), 13}, {QStringLiteral("Box2"), 14}};
    case Group::NewRecords:
        // The main menu's "New" button and the money-box page's "New User":
        // refused at the read-only level, never hidden.
        return {{QStringLiteral("Box3"), 39}, {QStringLiteral("Box3"), 13}};
    }
    return {};
}

bool groupOfControl(const QString &name, int index, Group *group)
{
    for (Group g : allGroups()) {
        for (const Control &c : controlsOf(g)) {
            if (c.name == name && c.index == index) {
                if (group)
                    *group = g;
                return true;
            }
        }
    }
    return false;
}

bool groupOfCommand(const QString &command, Group *group)
{
    static const QList<std::pair<QString, Group>> table{
        {QStringLiteral("NavigationPreferences"), Group::Preferences},
        {QStringLiteral("NavigationImport"), Group::Import},
        {QStringLiteral("NavigationReports"), Group::Reports},
        {QStringLiteral("edititem"), Group::LayoutOptions},
        {QStringLiteral("FileNew"), Group::NewRecords},
        {QStringLiteral("FileUser"), Group::NewRecords},
        {QStringLiteral("EditDuplicate"), Group::NewRecords},
    };
    for (const auto &[name, g] : table) {
        if (name == command) {
            if (group)
                *group = g;
            return true;
        }
    }
    return false;
}

bool commandAllowed(const QString &command)
{
    Group g;
    return !groupOfCommand(command, &g) || allows(g, init::userlevel);
}

bool controlAllowed(const QString &name, int index)
{
    Group g;
    return !groupOfControl(name, index, &g) || allows(g, init::userlevel);
}

bool pageAllowed(int code)
{
    switch (code) {
    case 8:
        return allows(Group::Reports, init::userlevel);
    case 9:
        return allows(Group::Import, init::userlevel);
    default:
        return true;
    }
}

bool settingsAllowed() { return allows(Group::Preferences, init::userlevel); }

void applyuserlevel(int level)
{
    if (!mainwin::exists())
        return;
    mainwin::main &w = mainwin::instance();
    for (Group g : allGroups()) {
        if (g == Group::NewRecords)
            continue;
        const bool shown = allows(g, level);
        for (const Control &c : controlsOf(g)) {
            auto *widget = qobject_cast<QWidget *>(controlOf(w, c));
            if (!widget)
                continue;
            // A control the window only keeps parked (its page is not laid
            // out yet) is never brought into view.
            if (shown && mainwin::main::isPlaceholder(widget))
                continue;
            widget->setVisible(shown);
            widget->setEnabled(shown);
        }
    }
    mainwin::refreshMenuEnabling(w.Menu());
}

} // namespace userlevels
