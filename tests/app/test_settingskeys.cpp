// The settings window as a user meets it after a normal start, opened from
// the Navigation menu's "Preferences": typing through the organisation
// details with Return, and the database page reached by its section button.
#include "appfixture.h"

#include "settings/settingswindow.h"
#include "app/menucommands.h"
#include "uicommon/ButtonBox.h"
#include "uitable/kinds.h"

#include <QAction>
#include <QTest>

using namespace apptest;
using settingsui::settings;

namespace {

class SettingsKeys : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The program's own settings window, not the recorder.
        startupParts.on.settingsWindow = nullptr;
        // The menus reach the application's handlers as main() wires them.
        app::installMenuCommands();
        prepareDatabaseSettings();
        runOpenEvent();
        ASSERT_TRUE(quitCodes.isEmpty());
    }
    void TearDown() override
    {
        if (settings::isOpen(false))
            delete settings::instance(false);
        AppTest::TearDown();
    }
    // Navigation > Preferences, as the menu item is chosen.
    settings *openPreferences()
    {
        auto *item = mainwin::instance().findChild<QAction *>(QStringLiteral("NavigationPreferences"));
        EXPECT_NE(item, nullptr);
        if (!item)
            return nullptr;
        item->trigger();
        EXPECT_TRUE(settings::isOpen(false));
        return settings::isOpen(false) ? settings::instance(false) : nullptr;
    }
    static void click(ButtonBox *b)
    {
        ASSERT_NE(b, nullptr);
        QTest::mousePress(b, Qt::LeftButton);
        QTest::mouseRelease(b, Qt::LeftButton);
    }
};

} // namespace

TEST_F(SettingsKeys, ReturnInABoxMovesOnToTheNextBox)
{
    settings *w = openPreferences();
    ASSERT_NE(w, nullptr);
    click(w->sectionBtn(5)); // "Organisation"
    kinds::TextField *name = w->member<kinds::TextField>(QStringLiteral("CompanyInfo"), 0);
    kinds::TextField *building = w->member<kinds::TextField>(QStringLiteral("CompanyInfo"), 1);
    ASSERT_TRUE(name && building);
    ASSERT_TRUE(name->isVisible());
    // The sheet's own focus: under the headless platform no window is
    // active, so the keys go to the box the sheet gives its focus to.
    QTest::mouseClick(name, Qt::LeftButton);
    name->setFocus();
    QTest::keyClicks(name, "Northfield Tool Library");
    QTest::keyClick(name, Qt::Key_Return);
    QTest::keyClicks(w->focusWidget(), "Unit 4");
    QTest::keyClick(w->focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClicks(w->focusWidget(), "Stores");
    EXPECT_EQ(name->text(), "Northfield Tool Library");
    EXPECT_EQ(building->text(), "Unit 4");
    EXPECT_EQ(w->member<kinds::TextField>(QStringLiteral("CompanyInfo"), 2)->text(), "Stores");
}

TEST_F(SettingsKeys, TheDatabasesSectionShowsTheNamesInUseWhateverPageOpenedTheWindow)
{
    ASSERT_FALSE(init::itemsbase.isEmpty());
    const QString names[] = {init::itemsbase, init::userbase, init::locbase, init::logbase, init::dispbase};
    settings *w = openPreferences();
    ASSERT_NE(w, nullptr);
    click(w->sectionBtn(0)); // "Databases"
    EXPECT_EQ(w->prefpanel()->value(), 6);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(w->mainprefs(17 + i)->text(), names[i]) << i;
}
