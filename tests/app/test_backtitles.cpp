// The toolbar's back arrow after the pages a new user goes through, on the
// window a normal start opens, driven by presses on the toolbar and its
// menus: each page the arrow returns to shows the title it had when the
// user left it. The booking page's title is its mode, so the booking page
// returned to must go on doing what its buttons say, read back from the
// database the program wrote; the import page reads the kind it imports
// from its title.
#include "appfixture.h"
#include "netfixture.h"
#include "records/bookingtables.h"

#include "app/menucommands.h"
#include "mainwindow/kinds.h"
#include "personality/fieldlists.h"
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
    // The rows a statement reads from the log database.
    static QStringList logRows(const char *sql) { return bookingdb::rows(init::dbNames.logbase, QString::fromLatin1(sql), {}); }
};

constexpr int kItems = 2, kUsers = 1, kBooking = 0, kImport = 6;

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

// The booking page put into its reservation mode while it was shown, left
// for a list or for the main menu, and returned to by the back arrow: it
// comes back titled with its mode, and reserves as its button says and
// books nothing out.
TEST_F(BackTitles, TheBookingPageComesBackInTheModeItWasLeftIn)
{
    QStringList items;
    for (const char *description : {"Drill", "Saw"}) {
        choose(kItems, "New Item");
        ASSERT_NO_FATAL_FAILURE(typeInto(w().Itemfield(1), description));
        items << w().Itemfield(0)->text();
    }
    choose(kUsers, "New User");
    ASSERT_NO_FATAL_FAILURE(typeInto(w().Userfield(2), "Ann"));
    const QString user = w().Userfield(0)->text();
    ASSERT_FALSE(user.isEmpty());

    const struct {
        const char *to;
        void (*leave)();
        int page;
    } leaves[] = {
        {"the item list", [] { choose(kItems, "Item List"); }, 3},
        {"the main menu", [] { press(w().Box2(4)); }, 0},
    };
    QStringList reserved;
    for (size_t i = 0; i < std::size(leaves); ++i) {
        SCOPED_TRACE(leaves[i].to);
        choose(kBooking, "Book Items In/Out to Users");
        choose(kBooking, "Reserve Items for Users");
        ASSERT_EQ(shown(), 1);
        ASSERT_EQ(title(), "Reserve Item");
        const QString today = w().dueback()->text();
        ASSERT_FALSE(today.isEmpty());
        leaves[i].leave();
        ASSERT_EQ(shown(), leaves[i].page);
        back();
        ASSERT_EQ(shown(), 1);
        EXPECT_EQ(title(), "Reserve Item");

        // Each visit of the page empties its boxes: the reservation's date
        // is typed again, as the page gave it, then the user and the item.
        ASSERT_NO_FATAL_FAILURE(typeInto(w().dueback(), ""));
        QTest::keyClicks(w().dueback(), today);
        ASSERT_NO_FATAL_FAILURE(typeInto(w().userid(), ""));
        QTest::keyClicks(w().userid(), user);
        QTest::keyClick(w().userid(), Qt::Key_Return);
        ASSERT_EQ(w().focusWidget(), w().itemid());
        QTest::keyClicks(w().itemid(), items[i]);
        QTest::keyClick(w().itemid(), Qt::Key_Return);
        if (w().focusWidget() == w().dueback())
            QTest::keyClick(w().dueback(), Qt::Key_Return);
        reserved << user + " " + items[i];
        EXPECT_EQ(logRows("SELECT userid || ' ' || itemid FROM reservelist ORDER BY itemid"), reserved);
        EXPECT_EQ(logRows("SELECT itemid FROM curlist"), QStringList{}) << "reserved on the page, booked out instead";
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// The import page, titled with the kind it imports after it is shown, left
// for a list or for the main menu: back returns it under that title, which
// its Import button reads the kind from.
TEST_F(BackTitles, TheImportPageComesBackTitledForItsKind)
{
    choose(kUsers, "New User");
    ASSERT_NO_FATAL_FAILURE(typeInto(w().Userfield(2), "Ann"));
    choose(kImport, "Import Items");
    ASSERT_EQ(shown(), 6);
    ASSERT_EQ(title(), "Item Data Import Instructions");
    choose(kUsers, "User List");
    ASSERT_EQ(shown(), 3);
    back();
    ASSERT_EQ(shown(), 6);
    EXPECT_EQ(title(), "Item Data Import Instructions");
    press(w().Box2(4)); // "Menu"
    ASSERT_EQ(shown(), 0);
    back();
    ASSERT_EQ(shown(), 6);
    EXPECT_EQ(title(), "Item Data Import Instructions");
}

// A code scanned from the network into a box of an item already stored is
// an edit of that item, as the same code typed is: it is stored when the
// user moves on, not dropped.
TEST_F(BackTitles, AScanIntoAStoredItemIsStoredWhenTheUserMovesOn)
{
    choose(kItems, "New Item");
    ASSERT_NO_FATAL_FAILURE(typeInto(w().Itemfield(1), "Drill"));
    const QString id = w().Itemfield(0)->text();
    press(w().Box2(4)); // "Menu" stores the new item
    back();
    ASSERT_EQ(shown(), 4);
    ASSERT_EQ(w().Itemfield(0)->text(), id);
    // The fourth line's box, which takes any text.
    const int n = personality::itemBoxIndex(3);
    LimitedField *box = w().Itemfield(n);
    ASSERT_NE(box, nullptr);
    box->setFocus();
    ASSERT_EQ(w().focusWidget(), box);
    EXPECT_EQ(nettest::exchange(6789, {"GET /?scan=SN-77 HTTP/1.1\r\n"}, 0, {}, "127.0.0.1", true).bytes, "OK\\n");
    ASSERT_EQ(box->text(), "SN-77");
    press(w().Box2(4));
    ASSERT_EQ(shown(), 0);
    EXPECT_EQ(bookingdb::rows(init::dbNames.itemsbase, QString("SELECT itemfield1 || '|' || itemfield%1 FROM items WHERE itemfield0 = ?").arg(n),
                              {id}),
              QStringList{"Drill|SN-77"});
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

} // namespace
