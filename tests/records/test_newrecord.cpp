// A new record on a details page, the clone of the shown item and the item
// made on the fly for a scanned id: defaults, focus by the preferences,
// multi-item entry, a taken proposed id, and that nothing is counted or made
// current unless its row was stored. On a SQLite file and on MariaDB.
#include "recordlayerfixture.h"

#include "mainwindow/kinds.h"
#include "startpages/clone.h"
#include "uicommon/LimitedField.h"

#include <QAction>
#include <QDate>
#include <QLocale>
#include <QMenu>

using namespace recordtest;

namespace {

// Each test starts from items and users tables that hold only their "*****" numbering row, so the
// next ids are T0007 and U0003. A test fills page boxes and shared globals, calls start() or one
// of the startpages functions, then compares the boxes, the stored rows, the counts and the
// messages. newrec tells the outcome of start() on a details page: it stays 1 while a record is
// only proposed and is 0 once the record was stored or refused. The instantiation at the end runs
// every test on both backends.
class NewRecord : public RecordLayerOnBackends {
protected:
    void setUpOnBackend() override
    {
        // Fields 1 to 4 are digit count, counter, prefix and suffix: 4, "0007", "T" and nothing
        // give T0007.
        putRow("items", {{"itemfield0", "*****"}, {"itemfield1", "4"}, {"itemfield2", "0007"},
                         {"itemfield3", "T"}, {"itemfield4", ""}, {"itemfield36", ""}});
        putRow("users", {{"userfield0", "*****"}, {"userfield1", "4"}, {"userfield2", "0003"},
                         {"userfield3", "U"}, {"userfield4", ""}});
        // The settings get the same digits, counters, prefixes and suffixes as the rows, so the
        // expected ids hold whichever of the two the numbering reads.
        init::prefsdictionary.setValue("serialdigits", "4");
        idSettings("item", "T", "0007", "");
        idSettings("user", "U", "0003", "");
    }
    // The page picks the kind of record: 4 is items, 5 users, 7 locations. The page and newrec
    // have to be set before addnewrecord(), which takes no arguments and works from this state.
    void start(int page)
    {
        w().TabPanel1()->setValue(page);
        w().newrec = 1;
        datastore::addnewrecord();
    }
};

TEST_P(NewRecord, AnItemStartsWithTheNextIdAndItsDefaults)
{
    // Leftovers of an item shown before. The checks below fail if any of them, or the picture,
    // survives into the new record.
    w().Itemfield(35)->setText("LOC9");
    w().Itemfield(15)->setText("12");
    w().Itemfield(3)->setText("old");
    datastore::CurrentPicture = QImage(2, 2, QImage::Format_RGB32);
    start(4);
    EXPECT_EQ(w().Itemfield(0)->text(), QStringLiteral("T0007"));
    EXPECT_EQ(w().Itemfield(3)->text(), QString());
    EXPECT_EQ(w().Itemfield(29)->text(), QStringLiteral("1"));
    EXPECT_EQ(w().Itemfield(15)->text(), QStringLiteral("0"));
    EXPECT_EQ(w().Itemfield(35)->text(), QString());
    EXPECT_EQ(w().Itemfield(7)->text(), QStringLiteral("NEW"));
    EXPECT_EQ(w().Itemfield(13)->text(), today());
    EXPECT_FALSE(w().Itemfield(14)->text().isEmpty());
    EXPECT_EQ(w().ScreenText(26)->text(), QStringLiteral("Created: ") + today());
    EXPECT_TRUE(datastore::CurrentPicture.isNull());
    EXPECT_EQ(w().Itemfield(1)->focusWidget(), w().Itemfield(1));  // focus asked for (the page is not on screen)
    EXPECT_EQ(w().newrec, 1);
    // The one row is the numbering row.
    EXPECT_EQ(rows("items"), 1);  // proposed only
    EXPECT_TRUE(messages().isEmpty()) << messages();
}

TEST_P(NewRecord, FocusFollowsSelectIdAndCopyLoc)
{
    // For items, selectid wins and puts the focus on the id box; without it copyloc chooses box 2,
    // and with both off it is box 1. For users selectid chooses the id box too, but copyloc alone
    // leaves the focus on Userfield 1.
    const struct {
        int page;
        bool selectid, copyloc;
        int box;  // Itemfield box, or Userfield box + 100
        bool selected;
    } cases[] = {
        {4, true, true, 0, true}, {4, false, true, 2, true},    {4, false, false, 1, false},
        {5, false, true, 101, false}, {5, true, false, 100, true}, {7, false, true, 176, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + " " + std::to_string(c.box));
        init::prefsdictionary.setValue("selectid", c.selectid);
        init::prefsdictionary.setValue("copyloc", c.copyloc);
        // An empty box would pass the selection check below with nothing selected, since both
        // texts would be empty.
        w().Itemfield(2)->setText("x");
        start(c.page);
        // Box 176 means Userfield(76), box 2 means Itemfield(2). The casts give both arms of the
        // conditional one type.
        QLineEdit *want = c.box >= 100 ? static_cast<QLineEdit *>(w().Userfield(c.box - 100))
                                       : static_cast<QLineEdit *>(w().Itemfield(c.box));
        EXPECT_EQ(want->focusWidget(), want);
        // A false entry leaves the selection unchecked; it does not demand that nothing is
        // selected.
        if (c.selected)
            EXPECT_EQ(want->selectedText(), want->text());
        // Drops the proposal, so the next case's page change does not meet a pending new record.
        w().newrec = 0;
    }
}

TEST_P(NewRecord, ADuplicateKeepsTheShownFieldsButResetsOneItemsValues)
{
    w().Itemfield(1)->setText("Drill");
    w().Itemfield(29)->setText("5");
    w().Itemfield(35)->setText("LOC1");
    w().Itemfield(7)->setText("OUT");
    w().copycat(9)->setText("Status - This Item is OUT");
    // dupl is a global that makes addnewrecord() keep the shown boxes. It is put back right after
    // the call so that later records start empty again.
    datastore::dupl = 1;
    start(4);
    datastore::dupl = 0;
    EXPECT_EQ(w().Itemfield(0)->text(), QStringLiteral("T0007"));
    EXPECT_EQ(w().Itemfield(1)->text(), QStringLiteral("Drill"));
    // The source's stock of 5 is not copied: a duplicate stands for one item, so stock, location
    // and status start as on a new item while the title "Drill" stays.
    EXPECT_EQ(w().Itemfield(29)->text(), QStringLiteral("1"));
    EXPECT_EQ(w().Itemfield(35)->text(), QString());
    EXPECT_EQ(w().Itemfield(7)->text(), QStringLiteral("NEW"));
}

TEST_P(NewRecord, ATakenProposedIdIsPassedOverOrGivesOneMessageAndTheStartPage)
{
    // A record holding the next number: the number after it is offered.
    putRow("users", {{"userfield0", "U0003"}});
    // The page a refused proposal is expected to return to, checked below as page 0.
    init::mainscreen = 0;
    start(5);
    EXPECT_TRUE(messages().isEmpty()) << messages();
    // U0003 is held, so the counter goes one further, to 4, padded to four digits.
    EXPECT_EQ(w().Userfield(0)->text(), QStringLiteral("U0004"));
    EXPECT_EQ(w().newrec, 1);
    EXPECT_EQ(w().TabPanel1()->value(), 5);

    // A digit count of 0 gives the one id the prefix makes, which a record
    // holds: nothing to pass on to.
    sqlOn("users", "UPDATE users SET userfield1 = '0', userfield3 = 'U0003' WHERE userfield0 = '*****'");
    start(5);
    EXPECT_EQ(messages(), QStringList{"Duplicated number for user. Could not update record.  Please check "
                                      "serial number settings."});
    EXPECT_EQ(w().newrec, 0);
    EXPECT_EQ(w().TabPanel1()->value(), 0);
    // The numbering row and the U0003 put in above; the refused proposal added nothing.
    EXPECT_EQ(rows("users"), 2);

    // During an import: silent, no focus or caption, noted in the flag.
    rec.ui.clear();
    datastore::import = 1;
    w().ScreenText(24)->setText("Created: before");
    start(5);
    EXPECT_TRUE(messages().isEmpty());
    // 1 is a running import; 2 tells the import that this record's id was taken, in place of the
    // message.
    EXPECT_EQ(datastore::import, 2);
    EXPECT_EQ(w().ScreenText(24)->text(), QStringLiteral("Created: before"));
}

TEST_P(NewRecord, MultiItemEntryStoresAtOnceAndOtherPagesDoNothing)
{
    // A text in gloc turns on multi-item entry, and that text becomes the stored item's location,
    // itemfield35.
    w().gloc = "mode";
    start(4);
    EXPECT_EQ(w().newrec, 0);
    EXPECT_EQ(column("items", "itemfield35", "T0007"), QStringLiteral("mode"));
    // Storing moves the counter on from 0007 to 0008, which a mere proposal does not do.
    EXPECT_EQ(column("items", "itemfield2", "*****"), QStringLiteral("0008"));

    w().gloc = "LOC4";
    start(5);
    EXPECT_EQ(w().newrec, 0);
    EXPECT_EQ(column("users", "userfield0", "U0003"), QStringLiteral("U0003"));
    // One item and one user were stored, and each was counted once.
    EXPECT_EQ(init::numitems + init::numusers, 2);

    // With gloc empty again, the untouched box below is due to page 3 alone. newrec keeps the 1
    // that start() gave it.
    w().gloc.clear();
    w().Itemfield(0)->setText("keep");
    start(3);
    EXPECT_EQ(w().Itemfield(0)->text(), QStringLiteral("keep"));
    EXPECT_EQ(w().newrec, 1);
    EXPECT_TRUE(messages().isEmpty()) << messages();
}

TEST_P(NewRecord, TheCloneStoresTheSourceFirstThenItsCopyUnderTheNextId)
{
    // T0007 is only proposed at this point, so the clone has to store the source before it can
    // make the copy.
    start(4);
    w().Itemfield(1)->setText("Ladder");
    w().Itemfield(29)->setText("3");
    w().Itemfield(35)->setText("LOC2");
    // The status, the holder id in box 12 and the holder's name belong to the source alone. The
    // copy is expected with NEW and with the other two empty.
    w().Itemfield(7)->setText("OUT");
    w().Itemfield(9)->setText("01/02/30");
    w().Itemfield(12)->setText("U1");
    w().copycat(5)->setText("Holder Name");
    startpages::cloneitemonscreen();
    // The source, stored by the commit step under the proposed id...
    EXPECT_EQ(column("items", "itemfield1", "T0007"), QStringLiteral("Ladder"));
    EXPECT_EQ(column("items", "itemfield12", "T0007"), QStringLiteral("U1"));
    // ...and its copy under the following number.
    EXPECT_EQ(w().Itemfield(0)->text(), QStringLiteral("T0008"));
    EXPECT_EQ(column("items", "itemfield1", "T0008"), QStringLiteral("Ladder"));
    EXPECT_EQ(column("items", "itemfield29", "T0008"), QStringLiteral("1"));
    EXPECT_EQ(column("items", "itemfield35", "T0008"), QString());
    EXPECT_EQ(column("items", "itemfield12", "T0008"), QString());
    EXPECT_EQ(column("items", "itemfield7", "T0008"), QStringLiteral("NEW"));
    EXPECT_EQ(w().Itemfield(7)->text(), QStringLiteral("NEW"));
    EXPECT_EQ(w().copycat(5)->text(), QString());
    // Two numbers were used, 0007 for the source and 0008 for the copy.
    EXPECT_EQ(column("items", "itemfield2", "*****"), QStringLiteral("0009"));
    EXPECT_EQ(datastore::currentitemdbindex, QStringLiteral("T0008"));
    EXPECT_EQ(init::numitems, 2);
    EXPECT_TRUE(messages().isEmpty()) << messages();
}

// An item typed by hand earlier holds the number after the source's: the
// copy takes the next number no item holds.
TEST_P(NewRecord, TheClonePassesOverANumberAnItemHolds)
{
    start(4);
    ASSERT_EQ(w().Itemfield(0)->text(), QStringLiteral("T0007"));
    // Put in after the proposal of T0007, so the source itself stores normally and only the copy's
    // number is taken.
    putRow("items", {{"itemfield0", "T0008"}, {"itemfield1", "Typed"}, {"itemfield36", ""}});
    w().Itemfield(1)->setText("Ladder");
    startpages::cloneitemonscreen();
    EXPECT_TRUE(messages().isEmpty()) << messages();
    EXPECT_EQ(column("items", "itemfield1", "T0007"), QStringLiteral("Ladder"));
    EXPECT_EQ(column("items", "itemfield1", "T0008"), QStringLiteral("Typed"));
    EXPECT_EQ(w().Itemfield(0)->text(), QStringLiteral("T0009"));
    EXPECT_EQ(column("items", "itemfield1", "T0009"), QStringLiteral("Ladder"));
    // The counter passes the typed item's number too: 7 went to the source, 8 was held, 9 went to
    // the copy, so 10 is next.
    EXPECT_EQ(column("items", "itemfield2", "*****"), QStringLiteral("0010"));
}

TEST_P(NewRecord, TheIdBoxMenuOffersTheClone)
{
    startpages::installCloneMenu(w());
    QMenu menu;
    mainwin::ControlEvent e;
    e.name = "Itemfield";
    e.event = "ConstructContextualMenu";
    e.index = 0;
    e.control = w().Itemfield(0);
    e.menu = &menu;
    // Set before the event, because the menu entry is worded when the menu is built; each word of
    // the title gets a capital there.
    init::data1title = "power tool";
    w().raiseEvent(e);
    QStringList texts;
    for (QAction *a : menu.actions())
        texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(texts, QStringList({"Copy", "Paste", "-", "Clone Power Tool With Next Serial Number"}));

    // Any box but the id box gets just Copy and Paste; box 3 stands for them.
    QMenu other;
    e.index = 3;
    e.menu = &other;
    w().raiseEvent(e);
    EXPECT_EQ(other.actions().size(), 2);

    w().Itemfield(0)->setText("SRC");
    w().Itemfield(1)->setText("Saw");
    mainwin::ControlEvent pick;
    pick.name = "Itemfield";
    pick.event = "ContextualMenuAction";
    pick.index = 0;
    pick.control = w().Itemfield(0);
    // The choice is passed as the action itself, so the first menu has to be alive still. The
    // clone entry is its last action.
    pick.item = menu.actions().last();
    w().raiseEvent(pick);
    // No new record was started here, so T0007 is the copy's id and not the source's.
    EXPECT_EQ(column("items", "itemfield1", "T0007"), QStringLiteral("Saw"));
}

TEST_P(NewRecord, AnItemMadeOnTheFlyKeepsItsIdExactly)
{
    // A count other than the number of rows shows that creation adds to it: the blank id leaves 4,
    // the two stored items make it 6.
    init::numitems = 4;
    EXPECT_FALSE(startpages::createnewitem("   "));
    EXPECT_EQ(init::numitems, 4);
    EXPECT_EQ(rows("items"), 1);

    // One id has blanks around and inside it, the other a quote that would end an SQL text early.
    // The length query below expects 5 for " S 1 ", because MariaDB's usual comparison ignores
    // trailing blanks and would not notice a lost one.
    for (const QString id : {QStringLiteral(" S 1 "), QStringLiteral("O'Kelly")}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_TRUE(startpages::createnewitem(id));
        EXPECT_EQ(datastore::currentitemdbindex, id);
        EXPECT_EQ(column("items", "itemfield7", id), QStringLiteral("NEW"));
        EXPECT_EQ(column("items", "itemfield29", id), QStringLiteral("1"));
        EXPECT_EQ(column("items", "itemfield13", id), today());
        EXPECT_TRUE(column("items", "itemfield28", id).startsWith(today() + "|"));
    }
    // The blanks are part of the stored id.
    EXPECT_EQ(sqlOn("items", "SELECT LENGTH(itemfield0) FROM items WHERE itemfield0 = ' S 1 '"), QStringLiteral("5"));
    EXPECT_EQ(init::numitems, 6);
    EXPECT_TRUE(messages().isEmpty()) << messages();

    // A row that cannot be stored is neither counted nor made current, and
    // the booking is told so.
    EXPECT_FALSE(startpages::createnewitem("O'Kelly"));
    // The id is already held by the row stored in the loop, so the second insertion fails and the
    // count stays at 4 + 2.
    EXPECT_EQ(init::numitems, 6);
    // A marker: were the failed item made current, "Z9" would replace it.
    datastore::currentitemdbindex = "before";
    init::dbNames.itemsbase = "hxrec_missing_db";
    if (backend == Backend::MariaDB)
        datastore::startingup = true;  // no connection message: the database is simply not there
    EXPECT_FALSE(startpages::createnewitem("Z9"));
    EXPECT_EQ(init::numitems, 6);
    EXPECT_EQ(datastore::currentitemdbindex, QStringLiteral("before"));
}

INSTANTIATE_TEST_SUITE_P(Backends, NewRecord, ::testing::Values(Backend::Local, Backend::MariaDB), backendName);

} // namespace
