// The naming stage of the start-up: captions and menu texts from the
// record-kind words, the edition and the booking mode; the paging captions;
// the opening page.
#include "menufixture.h"

#include "app/captions.h"
#include "uicommon/ButtonBox.h"

using namespace apptest;

// Reads the captions back from the window's own menus and controls after the naming stage has run.
// Controls are looked up by set name and index, as in "Box2" and 10.
class Captions : public MenuTest {
protected:
    QString text(const char *name) const { return mainwin::main::itemText(item(QLatin1String(name))); }
    QString button(const char *set, int index) const
    {
        auto *b = qobject_cast<ButtonBox *>(w->ControlByNameIndex(QLatin1String(set), index));
        return b ? b->text() : QStringLiteral("<none>");
    }
    QString label(const char *set, int index) const
    {
        auto *l = qobject_cast<QLabel *>(w->ControlByNameIndex(QLatin1String(set), index));
        return l ? l->text() : QStringLiteral("<none>");
    }
    // The texts in menu order, which lets a test check which entries stand next to each other and
    // not only that they exist.
    QStringList navigation() const
    {
        QStringList texts;
        for (QAction *a : item(QStringLiteral("UntitledMenu0"))->menu()->actions())
            texts << mainwin::main::itemText(a);
        return texts;
    }
    // Stores the booking mode and names everything once more on the same window. Words, edition
    // and home page are read from init, so a test must set them before this call; texts an earlier
    // run left behind stay unless this one overwrites them.
    void run(int bookingmode)
    {
        init::prefsdictionary.setValue(QStringLiteral("bookingmode"), bookingmode);
        init::setstartupcaptions();
    }
};

TEST_F(Captions, DefaultWordsAndOrdinaryBooking)
{
    run(0);
    EXPECT_EQ(w->ending, QStringLiteral("s"));
    EXPECT_EQ(button("Box2", 2), QStringLiteral("Items"));
    EXPECT_EQ(button("Box2", 1), QStringLiteral("Users"));
    EXPECT_EQ(button("Box2", 10), QStringLiteral("Locations"));
    EXPECT_EQ(button("Box3", 13), QStringLiteral("New User"));
    EXPECT_EQ(button("Box3", 9), QStringLiteral("User Reports"));
    EXPECT_EQ(label("ScreenText", 28),
              QStringLiteral("Click here to book items in and out, or change the items location"));
    EXPECT_EQ(label("ScreenText", 31),
              QStringLiteral("Click here to view user details, what is where, or add a new user"));
    EXPECT_EQ(label("ScreenText", 9), QStringLiteral("Items Currently With This User"));
    EXPECT_EQ(label("ScreenText", 14), QStringLiteral("Items Currently At This Location"));
    EXPECT_EQ(label("ScreenText", 15), QStringLiteral("Current Users For This Item"));
    EXPECT_EQ(label("Fieldlabel", 29), QStringLiteral("Location"));
    const QList<std::pair<const char *, const char *>> menu{
        {"FileNew", "New Item"},
        {"FileUser", "New User"},
        {"SearchFindinItems", "Find in Items"},
        {"SearchFindinUsers", "Find in Users"},
        {"SearchSearchforitemoninternet", "Search The Internet For Item Details"},
        {"NavigationItemDetails", "Item Register"},
        {"NavigationUserDetails", "User Register"},
        {"NavigationLocation", "Location Register"},
        {"NavigationListOverdueItems", "List Overdue Items"},
        {"NavigationSetLocation", "Set Location"},
        {"NavigationBookInOut", "Book Items In/Out to Users"},
        {"NavBookout", "-"},
    };
    for (const auto &[name, expected] : menu)
        EXPECT_EQ(text(name), QLatin1String(expected)) << name;
}

TEST_F(Captions, BookingModes)
{
    run(8);
    // Entries 1 to 3 of the menu, skipping the first. Mode 8 splits booking into an entry for in
    // and one for out, and the out entry takes the place of the separator seen in mode 0.
    EXPECT_EQ(navigation().mid(1, 3),
              (QStringList{"Book Items In from Users", "Book Items Out to Users", "List Overdue Items"}));
    EXPECT_EQ(item(QStringLiteral("NavBookout"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_AsciiCircum));
    run(4);
    EXPECT_EQ(text("NavigationBookInOut"), QStringLiteral("Book Items In from Users"));

    run(9);
    EXPECT_EQ(text("NavigationBookInOut"), QStringLiteral("Process Items"));
    // The same action carried a caption and a shortcut in mode 8, so a later run must be able to
    // turn it back into a separator.
    EXPECT_TRUE(item(QStringLiteral("NavBookout"))->isSeparator());
    EXPECT_EQ(button("Box2", 0), QStringLiteral("Process"));
    EXPECT_EQ(button("Box3", 0), QStringLiteral("Process"));
    // A later mode keeps "Process" on the buttons until the window is new.
    run(0);
    EXPECT_EQ(button("Box2", 0), QStringLiteral("Process"));
    EXPECT_EQ(text("NavigationBookInOut"), QStringLiteral("Book Items In/Out to Users"));
}

TEST_F(Captions, PluralEndingsAndPersonWords)
{
    struct Case {
        const char *itemWord, *userWord;
        const char *newItem, *findItems, *overdue, *userList, *ending;
    };
    // The ending follows the item word: "box" and "Church" take "es", "glass" takes none and keeps
    // one form for both numbers, and the empty word still takes "s", giving "Find in s". Each word
    // is capitalised and the rest lowered, so "tool box" gives "Tool Box" and "PUPIL" gives
    // "Pupil". The second word picks the preposition: items are "At" a customer but "With" a user,
    // student or pupil.
    const QList<Case> cases{
        {"box", "user", "New Box", "Find in Boxes", "List Overdue Boxes", "Boxes Currently With This User", "es"},
        {"glass", "student", "New Glass", "Find in Glass", "List Overdue Glass", "Glass Currently With This Student",
         ""},
        {"Church", "customer", "New Church", "Find in Churches", "List Overdue Churches",
         "Churches Currently At This Customer", "es"},
        {"tool box", "PUPIL", "New Tool Box", "Find in Tool Boxes", "List Overdue Tool Boxes",
         "Tool Boxes Currently With This Pupil", "es"},
        {"", "user", "New ", "Find in s", "List Overdue s", "s Currently With This User", "s"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.itemWord);
        // Both words are set before run(), which builds the captions from them. The window is
        // shared by all cases, so "glass" also checks that the "es" left by "box" is cleared.
        init::data1title = QLatin1String(c.itemWord);
        init::data2title = QLatin1String(c.userWord);
        run(0);
        EXPECT_EQ(text("FileNew"), QLatin1String(c.newItem));
        EXPECT_EQ(text("SearchFindinItems"), QLatin1String(c.findItems));
        EXPECT_EQ(text("NavigationListOverdueItems"), QLatin1String(c.overdue));
        EXPECT_EQ(label("ScreenText", 9), QLatin1String(c.userList));
        EXPECT_EQ(w->ending, QLatin1String(c.ending));
    }
}

TEST_F(Captions, LabelEditionKeepsTheDesignTexts)
{
    init::tagora = 1;
    // Mode 8 would split the booking entry in the ordinary edition; here "Book In-Out" and the
    // separator must survive it.
    run(8);
    for (const auto &[name, design] : QList<std::pair<const char *, const char *>>{
             {"FileUser", "New User"},
             {"SearchFindinUsers", "Find in Users"},
             {"NavigationUserDetails", "User Details"},
             {"NavigationLocation", "Location Details"},
             {"NavigationListOverdueItems", "List Overdue Items"},
             {"NavigationSetLocation", "Set Location"},
             {"NavigationBookInOut", "Book In-Out"},
             {"NavBookout", "-"}})
        EXPECT_EQ(text(name), QLatin1String(design)) << name;
    // The one menu text of this test that is still built from the item word and not left as
    // designed.
    EXPECT_EQ(text("NavigationItemDetails"), QStringLiteral("Item Register"));
    for (int i : {30, 31, 32})
        EXPECT_TRUE(label("ScreenText", i).endsWith(QStringLiteral(" for use on a label with lookup."))) << i;
}

TEST_F(Captions, EditionWithoutTheProFlagAndTheMoneyBoxHome)
{
    init::editionFlags.proversion = 0;
    // Set to 1 first, so that the 0 expected after run() can only come from the naming stage.
    datastore::dbconn.server = 1;
    run(0);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Korvane Halvex V7 Start"));
    EXPECT_EQ(datastore::dbconn.server, 0);
    // A control the window does not have is passed over; those that exist must be hidden.
    for (auto [set, index] : QList<std::pair<const char *, int>>{{"Box2", 10}, {"Box3", 10}, {"Box3", 39}, {"ScreenText", 32}})
        if (auto *c = qobject_cast<QWidget *>(w->ControlByNameIndex(QLatin1String(set), index)))
            EXPECT_TRUE(c->isHidden()) << set << index;

    // The flag goes back to 1, so the second half runs with the edition flag on and a different
    // home page. With page 8 as home the listed toolbar buttons go, while button 4 stays.
    init::editionFlags.proversion = 1;
    init::mainscreen = 8;
    run(0);
    for (int i : {0, 1, 2, 5, 6, 10})
        EXPECT_TRUE(w->Box2(i)->isHidden()) << i;
    EXPECT_FALSE(w->Box2(4)->isHidden());
    EXPECT_TRUE(w->Search()->isHidden());
    EXPECT_TRUE(w->Canvas2()->isHidden());
}

TEST_F(Captions, PagingCaptions)
{
    importstuff::grecordlimit = 150;
    // The paging captions have a function of their own, so no run() is needed before it.
    init::setpagingcaptions();
    EXPECT_EQ(button("Box4", 24), QStringLiteral("First 150"));
    EXPECT_EQ(button("Box4", 25), QStringLiteral("Prev 150"));
    EXPECT_EQ(button("Box4", 26), QStringLiteral("Next 150"));
}

TEST_F(Captions, OpeningPageByPreference)
{
    struct Case {
        int screen, mode;
        QStringList expected;
    };
    // Screens 2 and 3 also depend on the booking mode: screen 2 presses 0 in mode 0 but 61 in mode
    // 5, and screen 3 presses 60 in mode 7 but 0 in mode 9. Screens 0 and -1 press nothing and
    // leave the window on the home page.
    const QList<Case> cases{
        {1, 0, {"getoverduenew Show Overdue Items"}},
        {2, 0, {"dobuttons 0"}},  {2, 5, {"dobuttons 61"}}, {3, 7, {"dobuttons 60"}}, {3, 9, {"dobuttons 0"}},
        {4, 0, {"dobuttons 3"}},  {5, 0, {"dobuttons 5"}},  {6, 0, {"dobuttons 12"}}, {7, 0, {"dobuttons 8"}},
        {0, 0, {}},               {-1, 0, {}},
    };
    for (const Case &c : cases) {
        init::prefsdictionary.setValue(QStringLiteral("openingscreen"), c.screen);
        init::prefsdictionary.setValue(QStringLiteral("bookingmode"), c.mode);
        // Each case starts from page 4, so the home page found at the end is one openingscreen()
        // went to. The calls are cleared afterwards, so that nothing recorded while showing page 4
        // is counted.
        showPage(4);
        calls.clear();
        init::openingscreen();
        EXPECT_EQ(calls, c.expected) << c.screen << " " << c.mode;
        if (c.expected.isEmpty())
            EXPECT_EQ(w->TabPanel1()->value(), init::mainscreen);
    }
}
