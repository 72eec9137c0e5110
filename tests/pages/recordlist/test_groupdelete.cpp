// The record list's group delete: the records of the selected rows go
// after two questions, from the bottom row up, with a progress window while
// it works; a listing of no record table, the numbering row and empty ids
// delete nothing (SQLite files and the live MariaDB server).
#include "records/booking_fixture.h"
#include "pages/pagelinks.h"
#include "pages/details/listselection.h"

#include "pages/details/detailpages.h"
#include "pages/recordlist/groupdelete.h"
#include "pages/recordlist/recordlistpage.h"
#include "records/datastore.h"

#include <QDateTime>

namespace {

// The record list page as its library adds it to the window, over the
// window's sides for the record procedures, and the databases of the
// test's server: a user with a loan of the item A7 (its curlist and log
// rows), the item B2 and one location.
class GroupDelete : public bookingtest::Databases, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        pagetest::unlink();
        recordlist::link(pagetest::frameLeftOut());
        details::link();
        pagetest::linkWindow();
        setUpDatabases(GetParam());
        if (IsSkipped() || HasFatalFailure())
            return;
        pagetest::loadPreferences();
        init::data3title = "location";
        init::userlevel = 0;
        addUser("U1", "Ann", "Lee");
        addItem("A7", "OUT", "1", "U1", "Kettle");
        addLoan("A7", "U1", 1, "2026-03-01");
        addItem("B2", "IN", "1", "", "Lamp");
        ASSERT_TRUE(exec(init::dbNames.locbase, "INSERT INTO locations (locfield0, locfield1) VALUES (?, ?)", {"L1", "Store"}));
        ASSERT_TRUE(exec(init::dbNames.logbase,
                         "INSERT INTO log (date, time, seconds, itemid, userid, username, status, units, dispnum) "
                         "VALUES ('2026-03-01', '10:00', ?, 'A7', 'U1', 'Ann', 'OUT', 1, 'T1')",
                         {QString::number(QDateTime(QDate(2026, 3, 1), QTime(10, 0)).toSecsSinceEpoch())}));
        w();
    }
    void TearDown() override
    {
        details::setRecordListSelection(nullptr);
        init::userlevel = 0;
        bookingtest::Databases::TearDown();
        pagetest::unlink();
    }
};

TEST_P(GroupDelete, DeletesTheSelectedRowsFromTheBottomUpAndKeepsLinkedRowsOnNo)
{
    for (int i = 0; i < 8; ++i)
        addItem(QStringLiteral("G%1").arg(i));
    detailstest::TenRows list;
    for (int i = 0; i < 8; ++i)
        list.ids << QStringLiteral("G%1").arg(i);
    list.ids[2] = "A7"; // has a log row
    // Booked in, as the group delete keeps an item out on loan.
    ASSERT_TRUE(exec(init::dbNames.logbase, "DELETE FROM curlist WHERE itemid = 'A7'"));
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield7 = 'IN', itemfield12 = '' WHERE itemfield0 = 'A7'"));
    details::setRecordListSelection(&list);

    // Nothing selected.
    recordlist::groupdelete(pagetest::frameLeftOut());
    EXPECT_EQ(rec.ui.messages(), QStringList{"Nothing Selected\rPlease select one or more items from the list"});

    // No to the first question: nothing.
    list.selected = {2, 7};
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::No};
    recordlist::groupdelete(pagetest::frameLeftOut());
    EXPECT_EQ(rec.ui.questions().size(), 1);
    EXPECT_EQ(count(init::dbNames.itemsbase, "items"), 10);

    // Yes, then No to the linked rows: the records go, the log stays.
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes, ui::Answer::No};
    recordlist::groupdelete(pagetest::frameLeftOut());
    EXPECT_EQ(rec.ui.questions(), (QStringList{"Are you sure you wish to delete these records?\rYou cannot undo deleted items",
                                               "Delete Linked Items List and Log List As Well?"}));
    QStringList captions;
    for (const auto &e : rec.ui.events)
        if (e.kind == "progress-caption")
            captions << e.text;
    ASSERT_EQ(captions.size(), 2);
    EXPECT_EQ(captions[0], "Deleting In Progress...\rDeleting item 7");
    EXPECT_EQ(captions[1], "Deleting In Progress...\rDeleting item 2");
    EXPECT_FALSE(rec.ui.progressOpen);
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield0 FROM items WHERE itemfield0 IN ('A7', 'G7')"), QStringList{});
    EXPECT_EQ(count(init::dbNames.itemsbase, "items"), 8);
    EXPECT_EQ(init::numitems, 8);
    EXPECT_EQ(count(init::dbNames.logbase, "log"), 1);

    // A listing of no record table deletes nothing and says so; the
    // numbering row or an empty id is never deleted.
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "INSERT INTO items (itemfield0, itemfield36) VALUES ('*****', '')"));
    list.ids = {"*****", "", "G0"};
    list.selected = {0, 1, 2};
    list.kind.clear();
    rec.ui.clear();
    recordlist::groupdelete(pagetest::frameLeftOut());
    EXPECT_EQ(count(init::dbNames.itemsbase, "items"), 9);
    EXPECT_EQ(rec.ui.lastMessage(), "These records cannot be deleted from this list");
    list.kind = "items";
    rec.ui.clear();
    rec.ui.answers = {ui::Answer::Yes, ui::Answer::Yes};
    recordlist::groupdelete(pagetest::frameLeftOut());
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield0 FROM items WHERE itemfield0 IN ('*****', 'G0')"),
              QStringList{"*****"});
}

INSTANTIATE_TEST_SUITE_P(Servers, GroupDelete, ::testing::Values(0, 1),
                         [](const auto &info) { return info.param == 0 ? "SQLite" : "MariaDB"; });

} // namespace
