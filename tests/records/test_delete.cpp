// Deleting one record or every record of a kind, with pictures and linked
// history rows, the record counters and the page on show, on real SQLite
// files.
#include "records/booking_fixture.h"
#include "startpages/delete.h"

using namespace bookingtest;

namespace {

class Deleting : public Databases {
protected:
    void SetUp() override
    {
        setUpDatabases(0);
        init::mainscreen = 0;
        // The pages themselves are not needed here, only the panel's value.
        if (mainwin::instance().TabPanel1()->panelCount() < 8)
            mainwin::instance().TabPanel1()->setPanelCount(8);
        mainwin::instance().TabPanel1()->setValue(3);
    }
    void picture(const QString &base, const QString &id)
    {
        ASSERT_TRUE(exec(base, "INSERT INTO Pictures (ID, Picture) VALUES (?, ?)", {id, QByteArray("jpg")}));
    }
    QStringList pictures(const QString &base) { return rows(base, "SELECT ID FROM Pictures ORDER BY ID"); }
    void history(const QString &item, const QString &user)
    {
        exec(init::dbNames.logbase, "INSERT INTO log (itemid, userid, units) VALUES (?, ?, 1)", {item, user});
        exec(init::dbNames.logbase, "INSERT INTO complist (masteritemid, itemid) VALUES (?, 'part')", {item});
        addLoan(item, user, 1);
    }
    QString historyRows()
    {
        return QStringList{rows(init::dbNames.logbase, "SELECT itemid || '/' || userid FROM log ORDER BY 1").join(","),
                           rows(init::dbNames.logbase, "SELECT itemid FROM curlist ORDER BY 1").join(","),
                           rows(init::dbNames.logbase, "SELECT masteritemid FROM complist ORDER BY 1").join(",")}
            .join(" ; ");
    }
};

TEST_F(Deleting, OneItemGoesWithItsPictureAndOnRequestItsHistory)
{
    exec(init::dbNames.itemsbase, "INSERT INTO items (itemfield0, itemfield36) VALUES ('*****', '')");
    for (const char *i : {"A", "B", "C"}) {
        addItem(i);
        picture(init::dbNames.itemsbase, i);
        history(i, "U1");
    }
    init::numitems = 3;
    w().currentitem = 2;

    // An item out on loan stays, whatever the flag.
    EXPECT_EQ(startpages::dbdelete("B", "items", 1).result, startpages::Deletion::NotDeleted);
    EXPECT_EQ(historyRows(), "A/U1,B/U1,C/U1 ; A,B,C ; A,B,C");
    EXPECT_EQ(init::numitems, 3);
    // Booked in, it goes.
    exec(init::dbNames.logbase, "DELETE FROM curlist WHERE itemid IN ('B', 'C')");
    startpages::dbdelete("B", "items", 2);  // only 1 asks for the linked rows
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield0 FROM items ORDER BY 1"), (QStringList{"*****", "A", "C"}));
    EXPECT_EQ(pictures(init::dbNames.itemsbase), (QStringList{"A", "C"}));
    EXPECT_EQ(historyRows(), "A/U1,B/U1,C/U1 ; A ; A,B,C");
    EXPECT_EQ(init::numitems, 2);
    EXPECT_EQ(w().currentitem, 1);
    EXPECT_EQ(w().TabPanel1()->value(), 3);  // the record list stays

    startpages::dbdelete("C", "items", 1);
    EXPECT_EQ(historyRows(), "A/U1,B/U1 ; A ; A,B");
    EXPECT_EQ(init::numitems, 1);
}

// The counter and the position go down only for a record that was deleted.
TEST_F(Deleting, TheCounterStaysWhenNothingWasDeleted)
{
    addItem("A");
    picture(init::dbNames.itemsbase, "A");
    init::numitems = 1;
    w().currentitem = 1;
    startpages::dbdelete("NOPE", "items", 1);
    EXPECT_EQ(init::numitems, 1);
    EXPECT_EQ(w().currentitem, 1);

    testutil::sqlite3(support.file(init::dbNames.itemsbase + ".hdb"),
                      "CREATE TRIGGER fail BEFORE DELETE ON Pictures BEGIN SELECT RAISE(ABORT, 'locked'); END;");
    startpages::dbdelete("A", "items", 1);
    EXPECT_EQ(messages(), QStringList{"locked"});
    EXPECT_EQ(init::numitems, 1);
    EXPECT_EQ(w().currentitem, 1);
    // The record and its picture go together or not at all.
    EXPECT_EQ(count(init::dbNames.itemsbase, "items"), 1);
    EXPECT_EQ(pictures(init::dbNames.itemsbase), QStringList{"A"});
}

TEST_F(Deleting, TheLastUserOnItsPageLeavesForTheMainScreen)
{
    addUser("U1");
    init::numusers = 1;
    init::mainscreen = 1;
    w().TabPanel1()->setValue(5);
    startpages::dbdelete("U1", "users", 0);
    EXPECT_EQ(init::numusers, 0);
    EXPECT_EQ(w().TabPanel1()->value(), 1);
}

TEST_F(Deleting, EmptyingAKindKeepsOnlyTheNumberingRowAndItsPicture)
{
    exec(init::dbNames.itemsbase, "INSERT INTO items (itemfield0, itemfield1, itemfield2, itemfield36) "
                          "VALUES ('*****', '6', '000042', '')");
    for (const char *i : {"A", "B", "*****"}) {
        if (QString(i) != "*****")
            addItem(i);
        picture(init::dbNames.itemsbase, i);
    }
    history("A", "U1");
    init::numitems = 2;
    w().currentitem = 1;
    w().TabPanel1()->setValue(4);

    startpages::dbdeleteall("*****", "items", 1);
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield0, itemfield2 FROM items"), QStringList{"*****|000042"});
    EXPECT_EQ(pictures(init::dbNames.itemsbase), QStringList{"*****"});
    EXPECT_EQ(historyRows(), " ;  ; ");
    EXPECT_EQ(init::numitems, 0);
    EXPECT_EQ(w().currentitem, 0);
    EXPECT_EQ(w().TabPanel1()->value(), init::mainscreen);
}

// With one database for every kind the kinds share one picture table:
// emptying the users leaves the items' pictures, also one whose id a user
// had too.
TEST_F(Deleting, EmptyingOneKindLeavesTheOtherKindsPicturesInASharedTable)
{
    init::dbNames.itemsbase = init::dbNames.userbase = init::dbNames.locbase = "halvxall";
    du::createnewdb("halvxall");
    for (const char *t : {"items", "users", "locations"})
        du::dbcreatetablesB("halvxall", t);
    for (const char *i : {"I1", "SAME"})
        addItem(i);
    for (const char *u : {"U1", "SAME"})
        addUser(u);
    for (const char *p : {"I1", "U1", "SAME"})
        picture("halvxall", p);

    startpages::dbdeleteall("*****", "users", 1);
    EXPECT_EQ(count("halvxall", "users"), 0);
    EXPECT_EQ(pictures("halvxall"), (QStringList{"I1", "SAME"}));

    addUser("U2");
    picture("halvxall", "U2");
    startpages::dbdelete("U2", "users", 0);
    startpages::dbdelete("I1", "items", 0);
    EXPECT_EQ(pictures("halvxall"), QStringList{"SAME"});
}

TEST_F(Deleting, LinkedRowsOfUsersAndLocations)
{
    addUser("U1");
    addUser("U2");
    history("A", "U1");
    history("B", "U2");
    exec(init::dbNames.logbase, "INSERT INTO loclist (itemid, locid) VALUES ('A', 'L1'), ('B', 'L2')");
    exec(init::dbNames.locbase, "INSERT INTO locations (locfield0) VALUES ('L1'), ('L2')");

    // A user who holds items stays; booked in, the user goes with the log rows.
    EXPECT_EQ(startpages::dbdelete("U1", "users", 1).loans, 1);
    exec(init::dbNames.logbase, "DELETE FROM curlist WHERE userid = 'U1'");
    startpages::dbdelete("U1", "users", 1);
    EXPECT_EQ(historyRows(), "B/U2 ; B ; A,B");
    startpages::dbdelete("L1", "locations", 1);
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT locid FROM loclist"), QStringList{"L2"});
    // Emptied, the users keep the one who holds items, with that user's log rows.
    EXPECT_EQ(startpages::dbdeleteall("*****", "users", 1).kept, QStringList{"U2"});
    EXPECT_EQ(rows(init::dbNames.userbase, "SELECT userfield0 FROM users"), QStringList{"U2"});
    EXPECT_EQ(count(init::dbNames.logbase, "log"), 1);
    EXPECT_EQ(count(init::dbNames.logbase, "curlist"), 1);
}

} // namespace
