// Leaving a page reached through a menu command by every other route: the
// Go to Main Menu command, the toolbar's Menu button and the back arrow,
// with the handlers the program's own start-up sets.
#include "appfixture.h"

#include "app/menucommands.h"
#include "mainwindow/kinds.h"
#include "uicommon/ButtonBox.h"

using namespace apptest;

class Navigation : public AppTest {};

TEST_F(Navigation, EveryRouteLeavesThePageAMenuCommandOpened)
{
    prepareDatabaseSettings();
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    mainwin::main &w = mainwin::instance();
    kinds::PagePanel *panel = w.TabPanel1();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(w.Box2(4), nullptr);
    ASSERT_NE(w.Box2(8), nullptr);

    struct Route {
        const char *name;
        std::function<void()> go;
    };
    const QList<Route> leave = {
        {"Go to Main Menu", [] { App::menuCommand(QStringLiteral("NavigationGotoMainMenu")); }},
        {"Menu button", [&w] { w.Box2(4)->push(); }},
        {"back arrow", [&w] { w.Box2(8)->push(); }},
    };
    struct Command {
        const char *name;
        int page;
    };
    const QList<Command> commands = {{"NavigationReports", 2}, {"NavigationImport", 6}, {"NavigationReports", 2},
                                     {"NavigationItemDetails", 3}, {"NavigationReports", 2}};
    // As the window is built today (the pages not laid out, only their
    // titles tell them apart) and with the page panel's pages.
    for (int pages : {panel->panelCount(), 9}) {
        panel->setPanelCount(pages);
        for (const Command &c : commands)
            for (const Route &r : leave) {
                SCOPED_TRACE(QStringLiteral("%1 pages: %2 then %3").arg(pages).arg(c.name, r.name).toStdString());
                App::menuCommand(QLatin1String(c.name));
                if (pages == 9)
                    EXPECT_EQ(panel->value(), c.page);
                r.go();
                EXPECT_EQ(w.Toplabel()->text(), QStringLiteral("Main Menu"));
                if (pages == 9)
                    EXPECT_EQ(panel->value(), init::mainscreen);
            }
    }

    // The back arrow returns to the page before, and a second press to the
    // page the first one left.
    App::menuCommand(QStringLiteral("NavigationReports"));
    App::menuCommand(QStringLiteral("NavigationImport"));
    w.Box2(8)->push();
    EXPECT_EQ(panel->value(), 2);
    EXPECT_EQ(w.Toplabel()->text(), QStringLiteral("Reports"));
    w.Box2(8)->push();
    EXPECT_EQ(panel->value(), 6);
}
