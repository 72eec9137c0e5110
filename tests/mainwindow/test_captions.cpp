// The personality's words and the captions built from them.
#include "mwtest.h"

#include <QAction>

#include "state/wordforms.h"
#include "mainwindow/kinds.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/popmenu.h"

// Turns the three words of a personality file into captions and checks the result, first through
// the plain helpers for plural endings and title case, then on the main window. The window tests
// write a words file, call setdatanames and read the texts back from buttons, screen texts and
// menu items. They share the one window instance, the words in init, the preferences and the
// edition flags, so each test sets what it depends on before it calls setdatanames. The last two
// tests cover the menu of personality folders and the choice of a popup row by its text.
TEST(WordForms, PluralEnding)
{
    struct Case {
        const char *word, *ending;
    };
    // The ending depends on the last letters, whatever their case: "x" and "ch" take "es", a final
    // "s" takes nothing, and other words take a plain "s". That last group includes "sh" and "y",
    // so "dish" and "lorry" get "s" with no change to the stem. For two words the end of the
    // second decides, as in "match box".
    const Case cases[] = {
        {"box", "es"},  {"watch", "es"}, {"BENCH", "es"}, {"match box", "es"}, {"Church", "es"},
        {"Tool Box", "es"}, {"item", "s"}, {"dish", "s"},   {"lorry", "s"},     {"", "s"},
        {"bus", ""},    {"class", ""},   {"GLASS", ""},   {"Person", "s"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(wordforms::pluralEnding(QString::fromUtf8(c.word)), QString::fromUtf8(c.ending)) << c.word;
}

TEST(WordForms, TitleCase)
{
    EXPECT_EQ(wordforms::titleCase("fire extinguisher"), QStringLiteral("Fire Extinguisher"));
    // The letters after the first are lowered, so a word in capitals does not keep them.
    EXPECT_EQ(wordforms::titleCase("LCD"), QStringLiteral("Lcd"));
    // Leading and doubled spaces must survive, so an implementation that splits on blanks and
    // joins with one space would fail here.
    EXPECT_EQ(wordforms::titleCase("  two  spaces"), QStringLiteral("  Two  Spaces"));
    EXPECT_EQ(wordforms::titleCase(""), QString());
    // The first letter lies outside ASCII and takes two bytes in UTF-8, so capitalising has to
    // work on characters and not on bytes.
    EXPECT_EQ(wordforms::titleCase("élan vital"), QStringLiteral("Élan Vital"));
}

class Captions : public MainWindowTest {
protected:
    // A snapshot of captions that between them use all three words: Box2(2) takes the item,
    // Box2(1) the user and Box2(10) the location.
    struct Shown {
        QString box2_2, box2_1, box2_10, box3_1, findtext, bookInOut;
    };
    Shown shown()
    {
        mainwin::main &w = mainwin::instance();
        // The values fill Shown by position, so their order has to match the order of its members.
        // All are strings, and the compiler would not notice a swap.
        return {w.Box2(2)->text(), w.Box2(1)->text(), w.Box2(10)->text(), w.Box3(1)->text(), w.findtext()->text(),
                mainwin::main::itemText(w.NavigationBookInOut())};
    }
    // The buttons' texts, in the order given.
    static QStringList texts(std::initializer_list<ButtonBox *> buttons)
    {
        QStringList out;
        for (ButtonBox *b : buttons)
            out << b->text();
        return out;
    }
};

// The same words are written with each of three line ends and must give the same captions. The
// first round replaces "\r" by itself and so tests the plain form.
TEST_F(Captions, WordsFileWithAnyLineEnds)
{
    for (const char *eol : {"\r", "\n", "\r\n"}) {
        QByteArray file = QByteArray("<User>\rPerson\r<Item>\rbox\r<Location>\rRoom\r<End>").replace("\r", eol);
        writeWords(QStringLiteral("Default"), file);
        // The word is put back before each load. Without this the second and third rounds could
        // pass on the "box" left by the first.
        init::data1title = QStringLiteral("item");
        mainwin::main &w = mainwin::instance();
        w.setdatanames();
        const Shown s = shown();
        EXPECT_EQ(init::data1title, QStringLiteral("box")) << eol;
        EXPECT_EQ(init::data2title, QStringLiteral("Person")) << eol;
        EXPECT_EQ(init::data3title, QStringLiteral("Room")) << eol;
        EXPECT_EQ(s.box2_2, QStringLiteral("Boxes")) << eol;
        EXPECT_EQ(s.box2_1, QStringLiteral("Persons")) << eol;
        EXPECT_EQ(s.box2_10, QStringLiteral("Rooms")) << eol;
        EXPECT_EQ(s.findtext, QStringLiteral("Find Boxes' Containing")) << eol;
        EXPECT_EQ(s.bookInOut, QStringLiteral("Book Boxes In/Out to Persons")) << eol;
        // In this booking mode one menu item covers both directions, and the entry for booking out
        // is turned into a separator.
        EXPECT_TRUE(w.NavBookout()->isSeparator());
        // A failed load would leave a message in the recorder, as WithoutTheFileNothingChanges
        // shows.
        EXPECT_TRUE(rec.ui.messages().isEmpty());
    }
}

TEST_F(Captions, EveryCaptionOfTheDefaultWords)
{
    writeWords(QStringLiteral("Default"), "<User>\ruser\r<Item>\ritem\r<Location>\rlocation\r<End>");
    mainwin::main &w = mainwin::instance();
    w.setdatanames();
    // Buttons use title case, and most of these take the plural. "New User" keeps the singular,
    // while the booking buttons contain none of the three words.
    EXPECT_EQ(texts({w.Box2(2), w.Box3(2), w.Box3(1), w.Box3(10), w.Box3(7), w.Box3(13), w.Box3(9), w.Box2(0),
                     w.Box3(0)}),
              (QStringList{"Items", "Items", "Users", "Locations", "Users", "New User", "User Reports", "Book In/Out",
                           "Book In/Out"}));
    // In running sentences the words keep the lower case of the file, in contrast to the buttons
    // above.
    EXPECT_EQ(w.ScreenText(28)->text(),
              QStringLiteral("Click here to book items in and out, or change the items location"));
    EXPECT_EQ(w.ScreenText(30)->text(), QStringLiteral("Click here to view item details, what is where, or add a new item"));
    EXPECT_EQ(w.ScreenText(31)->text(), QStringLiteral("Click here to view user details, what is where, or add a new user"));
    EXPECT_EQ(w.ScreenText(32)->text(),
              QStringLiteral("Click here to view location details, what is where, or add a new location"));
    EXPECT_EQ(w.ScreenText(9)->text(), QStringLiteral("Items Currently With This User"));
    EXPECT_EQ(w.ScreenText(14)->text(), QStringLiteral("Items Currently With This Location"));
    // Two words meet in one caption here: the plural of the user word and the singular of the item
    // word.
    EXPECT_EQ(w.ScreenText(15)->text(), QStringLiteral("Current Users For This Item"));
    // Each action is paired with its expected text. Register and "New" entries take the singular,
    // while the find, list and booking entries take the plural.
    const QList<QPair<QAction *, QString>> menu = {
        {w.FileNew(), "New Item"},
        {w.FileUser(), "New User"},
        {w.SearchFindinItems(), "Find in Items"},
        {w.SearchFindinUsers(), "Find in Users"},
        {w.SearchSearchforitemoninternet(), "Search The Internet For Item Details"},
        {w.NavigationItemDetails(), "Item Register"},
        {w.NavigationUserDetails(), "User Register"},
        {w.NavigationLocation(), "Location Register"},
        {w.NavigationListOverdueItems(), "List Overdue Items"},
        {w.NavigationSetLocation(), "Set Location"},
        {w.NavigationBookInOut(), "Book Items In/Out to Users"},
    };
    for (const auto &m : menu)
        EXPECT_EQ(mainwin::main::itemText(m.first), m.second);
}

TEST_F(Captions, PluralsFollowOneRuleEverywhere)
{
    // A word ending in "s" takes no further ending, and the main-menu and
    // money-box buttons follow the same rule as the toolbar.
    writeWords(QStringLiteral("Default"), "<User>\rclass\r<Item>\rbus\r<Location>\rbox\r<End>");
    mainwin::main &w = mainwin::instance();
    w.setdatanames();
    // "bus" and "class" get an empty ending and stay as they are, while "box" gets "es". The
    // toolbar and the main menu must agree, so Box3(10) and Box2(10) both read "Boxes".
    EXPECT_EQ(texts({w.Box2(2), w.Box2(1), w.Box3(1), w.Box3(7), w.Box3(10), w.Box2(10)}),
              (QStringList{"Bus", "Class", "Class", "Class", "Boxes", "Boxes"}));
    EXPECT_EQ(w.ScreenText(15)->text(), QStringLiteral("Current Classs For This Bus"));
}

TEST_F(Captions, TwoWordsAndSpacesAndShortFiles)
{
    // The file stops right after the location tag, with no word and no end tag, and the user word
    // is padded with blanks. Loading has to cope with both.
    writeWords(QStringLiteral("Default"), "<User>\r  member  \r<Item>\rfire extinguisher\r<Location>");
    mainwin::main &w = mainwin::instance();
    w.setdatanames();
    // Blanks around a word are trimmed, or they would show up inside each caption built from it.
    EXPECT_EQ(init::data2title, QStringLiteral("member"));
    // A tag with no line after it gives an empty word and does not make the load fail.
    EXPECT_EQ(init::data3title, QString());
    EXPECT_EQ(w.Box2(2)->text(), QStringLiteral("Fire Extinguishers"));
    EXPECT_EQ(w.ScreenText(30)->text(),
              QStringLiteral("Click here to view fire extinguisher details, what is where, or add a new fire extinguisher"));
    // The ending is added after title casing. The missing location word contributes nothing, and
    // the "s" that follows stays in lower case.
    EXPECT_EQ(w.Box2(10)->text(), QStringLiteral("s"));
    // Fixed text is joined to the word as it is, so the blank between them remains when the word
    // is missing.
    EXPECT_EQ(mainwin::main::itemText(w.NavigationLocation()), QStringLiteral(" Register"));
}

TEST_F(Captions, WithoutTheFileNothingChanges)
{
    mainwin::main &w = mainwin::instance();
    // Gives the word a known value, so that the check after the failed load can tell "unchanged"
    // from "emptied".
    init::data1title = QStringLiteral("item");
    w.setdatanames();
    EXPECT_EQ(rec.ui.messages(), QStringList({"Unable to load personality"}));
    EXPECT_EQ(init::data1title, QStringLiteral("item"));
    EXPECT_EQ(w.Box2(2)->text(), QStringLiteral("Items"));
    // A successful load rewrites this text to the form "Find Boxes' Containing", so the wording
    // here shows that the captions were not rebuilt.
    EXPECT_EQ(w.findtext()->text(), QStringLiteral("Find In Items"));
    // A personality folder without the file: the same, no falling back.
    writeWords(QStringLiteral("Default"), "<User>\rPerson\r<Item>\rbox\r<Location>\rRoom\r<End>");
    // This folder exists but holds no words file. The Default words written above are readable,
    // yet they must not be used: the fallback is for a missing folder, not for an incomplete one.
    QDir().mkpath(QDir(support.path()).filePath(QStringLiteral("Personalities/Tools/English")));
    init::prefsdictionary.setValue(QStringLiteral("personality"), QStringLiteral("Tools"));
    // Clears the first message, so that the list compared below holds just what the second call
    // reports.
    rec.ui.clear();
    w.setdatanames();
    EXPECT_EQ(rec.ui.messages(), QStringList({"Unable to load personality"}));
    EXPECT_EQ(w.Box2(2)->text(), QStringLiteral("Items"));
}

TEST_F(Captions, PersonalityByPreferenceWithFallbackToDefault)
{
    writeWords(QStringLiteral("Default"), "<User>\rPerson\r<Item>\rbox\r<Location>\rRoom\r<End>");
    writeWords(QStringLiteral("Library"), "<User>\rreader\r<Item>\rbook\r<Location>\rshelf\r<End>");
    mainwin::main &w = mainwin::instance();
    struct Case {
        const char *pref;
        const char *item;
    };
    // "LIBRARY" finds the folder "Library" because case is ignored; if it did not, the item would
    // come out as "box". "Missing" has no folder and therefore ends at the Default words.
    for (const Case &c : {Case{"Library", "book"}, Case{"LIBRARY", "book"}, Case{"", "box"}, Case{"Missing", "box"}}) {
        init::prefsdictionary.setValue(QStringLiteral("personality"), QString::fromLatin1(c.pref));
        w.setdatanames();
        EXPECT_EQ(init::data1title, QString::fromLatin1(c.item)) << c.pref;
        // The fallback affects the words loaded and leaves the stored preference as the user set
        // it.
        EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("personality")), QString::fromLatin1(c.pref));
    }
}

TEST_F(Captions, BookingModesAndEditions)
{
    writeWords(QStringLiteral("Default"), "<User>\ruser\r<Item>\ritem\r<Location>\rlocation\r<End>");
    mainwin::main &w = mainwin::instance();

    // Mode 9 replaces the booking wording with "Process" on both buttons and in the menu, still
    // with one menu item for both directions.
    init::prefsdictionary.setValue(QStringLiteral("bookingmode"), 9);
    w.setdatanames();
    EXPECT_EQ(w.Box2(0)->text(), QStringLiteral("Process"));
    EXPECT_EQ(w.Box3(0)->text(), QStringLiteral("Process"));
    EXPECT_EQ(mainwin::main::itemText(w.NavigationBookInOut()), QStringLiteral("Process Items"));
    EXPECT_TRUE(w.NavBookout()->isSeparator());

    // Mode 4 splits the booking entry in two: the first item books in, and the former separator
    // becomes a real item for booking out.
    init::prefsdictionary.setValue(QStringLiteral("bookingmode"), 4);
    w.setdatanames();
    EXPECT_EQ(mainwin::main::itemText(w.NavigationBookInOut()), QStringLiteral("Book Items In from Users"));
    EXPECT_EQ(mainwin::main::itemText(w.NavBookout()), QStringLiteral("Book Items Out to Users"));
    EXPECT_FALSE(w.NavBookout()->shortcut().isEmpty());
    // The split concerns the menu. The button goes back from "Process" to its combined text.
    EXPECT_EQ(w.Box2(0)->text(), QStringLiteral("Book In/Out"));

    // The shortcut given in the separate modes stays.
    init::prefsdictionary.setValue(QStringLiteral("bookingmode"), 0);
    w.setdatanames();
    EXPECT_TRUE(w.NavBookout()->isSeparator());
    EXPECT_FALSE(w.NavBookout()->shortcut().isEmpty());

    // Point of sale.
    writeWords(QStringLiteral("Default"), "<User>\ruser\r<Item>\rbox\r<Location>\rlocation\r<End>");
    init::editionFlags.possoftware = 1;
    w.setdatanames();
    EXPECT_EQ(mainwin::main::itemText(w.NavBookout()), QStringLiteral("Sell Boxs to Users"));
    EXPECT_EQ(w.Box2(2)->text(), QStringLiteral("Boxes"));
    EXPECT_EQ(w.Box2(0)->text(), QStringLiteral("Sell / Buy"));
    EXPECT_EQ(w.ScreenText(28)->text(),
              QStringLiteral("Click here to sell boxes, add boxes, or change the boxes location"));
    // The flag is global and would change the captions of the steps and tests that follow. The
    // checks above use EXPECT, so a failed one still lets the test reach this reset.
    init::editionFlags.possoftware = 0;

    // Label edition: the user and booking menu items keep their texts.
    const QString userItem = mainwin::main::itemText(w.FileUser());
    // Both texts are taken before the words change to "guest" and "tag". If setdatanames rebuilt
    // these two items, the new words would make them differ.
    const QString bookItem = mainwin::main::itemText(w.NavigationBookInOut());
    writeWords(QStringLiteral("Default"), "<User>\rguest\r<Item>\rtag\r<Location>\rroom\r<End>");
    init::tagora = 1;
    w.setdatanames();
    EXPECT_EQ(mainwin::main::itemText(w.FileUser()), userItem);
    EXPECT_EQ(mainwin::main::itemText(w.NavigationBookInOut()), bookItem);
    EXPECT_EQ(mainwin::main::itemText(w.FileNew()), QStringLiteral("New Tag"));
    EXPECT_EQ(w.Box2(1)->text(), QStringLiteral("Guests"));
    init::tagora = 0;
}

TEST_F(Captions, PersonalitiesListedByFolder)
{
    const QString root = QDir(support.path()).filePath(QStringLiteral("Personalities"));
    QDir().mkpath(root + QStringLiteral("/Alpha"));
    QDir().mkpath(root + QStringLiteral("/Beta"));
    // A plain file beside the folders must not be listed. ASSERT is used because without the file
    // the check would prove nothing.
    ASSERT_TRUE(testutil::writeFile(root + QStringLiteral("/notes.txt"), "x"));
    mainwin::main &w = mainwin::instance();
    // A row from an earlier fill, which readpersonalities has to remove before it adds the
    // folders.
    w.NavMenu()->Addrow(QStringLiteral("stale"));
    w.readpersonalities();
    QStringList rows = w.NavMenu()->items;
    // Sorting makes the comparison independent of the order in which the folders are listed.
    rows.sort();
    EXPECT_EQ(rows, QStringList({"Alpha", "Beta"}));
    EXPECT_EQ(w.NavMenu()->Count, 2);
    // A second call rebuilds the menu. If it appended, the count would be 4.
    w.readpersonalities();
    EXPECT_EQ(w.NavMenu()->Count, 2);
}

TEST_F(Captions, SelectingARowByText)
{
    mainwin::main &w = mainwin::instance();
    kinds::PopupMenu menu;
    menu.AddRow(QStringLiteral("Alpha"));
    menu.AddRow(QStringLiteral("Default"));
    QList<bool> flagAtChange;
    // Records the startup flag at the moment of each change, which is how a handler can tell a
    // programmed selection from a real one.
    QObject::connect(&menu, &kinds::PopupMenu::Change, [&] { flagAtChange << datastore::startingup; });
    // The match ignores case, so "DEFAULT" selects row 1, "Default".
    w.setpopup(&menu, QStringLiteral("DEFAULT"));
    EXPECT_EQ(menu.listIndex(), 1);
    EXPECT_FALSE(datastore::startingup);
    // Walked with the flag up, then the match once more with it down.
    EXPECT_EQ(flagAtChange, (QList<bool>{true, true, false}));

    flagAtChange.clear();
    datastore::startingup = true;
    // With no text to look for, the call returns without walking the rows and without touching the
    // flag, which was raised just before to show this.
    w.setpopup(&menu, QString());
    EXPECT_TRUE(flagAtChange.isEmpty());
    EXPECT_TRUE(datastore::startingup);

    kinds::PopupMenu empty;
    w.setpopup(&empty, QStringLiteral("x"));
    EXPECT_EQ(empty.listIndex(), -1);
    // The flag was still up from the step above. Even with no rows to walk, setpopup lowers it and
    // does not restore its earlier value.
    EXPECT_FALSE(datastore::startingup);
}
