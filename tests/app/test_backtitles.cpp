// The toolbar's back arrow after the pages a new user goes through, on the
// window a normal start opens, driven by presses on the toolbar and its
// menus: each page the arrow returns to shows the title it had when the
// user left it.
#include "appfixture.h"

#include "app/menucommands.h"
#include "mainwindow/kinds.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/LimitedField.h"
#include "uicommon/uicommon.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace apptest;

namespace {

class BackTitles : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(startAsMainWires());
        QApplication::setActiveWindow(&w());
        rec.ui.clear();
    }
    static mainwin::main &w() { return mainwin::instance(); }
    static void press(QWidget *button)
    {
        ASSERT_NE(button, nullptr);
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    }
    // A row of a toolbar button's menu, chosen as the user chooses it.
    static void choose(int toolbar, const char *row)
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QString::fromLatin1(row)));
        press(w().Box2(toolbar));
    }
    static void back() { press(w().Box2(8)); }
    static int shown() { return w().TabPanel1()->value(); }
    static QString title() { return w().Toplabel()->text(); }
    static void typeInto(QLineEdit *box, const char *text)
    {
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClicks(box, QString::fromLatin1(text));
    }
};

constexpr int kItems = 2;

} // namespace

// From the first start's main menu to the first item's page and back, then
// back and back again: the main menu is titled as every visit titles it,
// the item page as its own.
TEST_F(BackTitles, TheMainMenuReturnedToIsTitledMainMenu)
{
    ASSERT_EQ(shown(), 0);
    choose(kItems, "Item List"); // no item yet: the first one is made
    ASSERT_EQ(shown(), 4);
    ASSERT_NO_FATAL_FAILURE(typeInto(w().Itemfield(1), "Drill"));
    const struct {
        int page;
        const char *title;
    } steps[] = {{0, "Main Menu"}, {4, "Item Details"}, {0, "Main Menu"}, {4, "Item Details"}};
    for (const auto &s : steps) {
        back();
        EXPECT_EQ(shown(), s.page);
        EXPECT_EQ(title(), s.title) << "back to page " << s.page;
    }
}
