// The booking user lookup, the user item lists and the location items list,
// on real SQLite files.
#include "lookupfixture.h"

#include "records/useritems.h"
#include "records/userlookup.h"
#include "pages/booking/bookingrun.h"

#include <QFile>

namespace {

// Checks how a booking user is looked up by id and how loan, history and location lists are
// filled. SetUp seeds the users, items and open loans, then each test drives MainMod through the
// window's widgets and reads the result back from labels and list rows. Overdue state comes from
// two places, the loan rows in the log database and the item rows in the items database, so tests
// shift one while holding the other still. Today is 2026-03-04 throughout, which makes I2's loan
// one day late and I1's due today.
class UserLookup : public LookupTest {
protected:
    void SetUp() override
    {
        LookupTest::SetUp();
        addUser("12", {{1, "Dr"}, {2, "Ann"}, {3, "Smith"}, {4, "Dept"}, {5, "Room 5"}, {20, "Pays late"},
                       {25, "a"}, {26, "10%"}});
        // The ids 123 and A12 both contain "12", so a prefix or substring match for user 12 would
        // pull in their loans of I9 as well.
        addUser("123", {{2, "Bob"}});
        addUser("A12", {{2, "Cy"}});
        addUser("E");
        addItem("I1", {{1, "Hall"}, {3, "Spare"}, {4, "Projector"}, {7, "OUT"}, {12, "12"}, {9, "2026-03-04"}});
        addItem("I2", {{4, "Lamp"}, {5, "  "}, {7, "OUT"}, {12, "12"}, {9, "2026-03-04"}});
        // The loan's seconds column holds the due day as text here, and the lists show it as their
        // fifth column.
        const QString loan = "insert into curlist (date, time, seconds, itemid, userid, username, status, units, "
                             "dispnum) values (?, ?, ?, ?, ?, ?, ?, ?, ?)";
        exec(init::dbNames.logbase, loan, {"2026-03-01", "09:00", "2026-03-04", "I1", "12", "Ann", "OUT", 1, "T1"});
        exec(init::dbNames.logbase, loan, {"2026-03-01", "09:05", "2026-03-03", "I2", "12", "Ann", "OUT", 2, "T2"});
        exec(init::dbNames.logbase, loan, {"2026-03-01", "09:10", "2026-03-03", "I9", "123", "Bob", "OUT", 1, "T3"});
        exec(init::dbNames.logbase, loan, {"2026-03-01", "09:15", "2026-03-03", "I9", "A12", "Cy", "OUT", 1, "T4"});
    }
};

TEST_F(UserLookup, NameTextSettingsListAndTheWarningOfTheUsersOwnLoans)
{
    w().userid()->setText("12");
    ASSERT_TRUE(MainMod::lookupuser(0));
    const QChar bs(8);
    // The first label keeps the parts divided by character 8, while label 12 shows the same text
    // with plain blanks. Code that splits the name needs the first one.
    EXPECT_EQ(w().copycat(0)->text(), QString("Dr") + bs + "Ann" + bs + "Smith, Dept   Room 5");
    EXPECT_EQ(w().copycat(12)->text(), "Dr Ann Smith, Dept   Room 5");
    EXPECT_FALSE(w().lookingUp);
    // The lamp's loan was due yesterday: the user is warned, as the list
    // paints that loan red, though the item's own row says today.
    EXPECT_EQ(w().comment()->text(), "This user has overdue items");

    kinds::Listbox *list = w().ListBox9();
    ASSERT_EQ(list->ListCount(), 2);
    // The description joins fields 4, 1, 2 and 3, each followed by one blank. I1 has no field 2,
    // hence the two blanks between "Hall" and "Spare".
    EXPECT_EQ(row(list, 0), (QStringList{"2026-03-01", "09:00", "I1", "Projector Hall  Spare ", "2026-03-04", "T1", "1"}));
    EXPECT_FALSE(list->RowTag(0).isValid());
    EXPECT_EQ(row(list, 1), (QStringList{"2026-03-01", "09:05", "I2", "Lamp    ", "2026-03-03", "T2", "2"}));
    // Only the late loan carries the tag "O"; a row that is not overdue has no valid tag at all,
    // as row 0 shows.
    EXPECT_EQ(list->RowTag(1).toString(), "O");

    // Due today is not overdue: with both loans due today the user's
    // comment shows.
    sql(init::dbNames.logbase, "update curlist set seconds = '2026-03-04' where itemid = 'I2'");
    ASSERT_TRUE(MainMod::lookupuser(0));
    EXPECT_EQ(w().comment()->text(), "Pays late");
}

TEST_F(UserLookup, AnItemPastItsDueDayWarns)
{
    // The loans are due today: the items' rows decide.
    sql(init::dbNames.logbase, "update curlist set seconds = '2026-03-04' where itemid = 'I2'");
    // Only the item's row is late now, so the warning can't come from the loan. Either source
    // alone is enough to warn.
    sql(init::dbNames.itemsbase, "update items set itemfield9 = '2026-03-03' where itemfield0 = 'I2'");
    w().userid()->setText("12");
    ASSERT_TRUE(MainMod::lookupuser(0));
    EXPECT_EQ(w().comment()->text(), "This user has overdue items");

    // A due date with "/" counts by its seconds count.
    sql(init::dbNames.itemsbase, "update items set itemfield9 = '03/03/2026', itemfield17 = '" +
                             QString::number(datastore::bookingforms::totalsecondsof(now) + 60) +
                             "' where itemfield0 = 'I2'");
    // Read as a date, 03/03/2026 would be yesterday, but field 17 lies 60 seconds ahead of now, so
    // the item is not late and the user's own comment returns.
    ASSERT_TRUE(MainMod::lookupuser(0));
    EXPECT_EQ(w().comment()->text(), "Pays late");
}

TEST_F(UserLookup, UnknownUsersEmptyFieldsAndAMissingDatabase)
{
    // A successful lookup comes first so that label 12 has a text that can outlive the failed one.
    w().userid()->setText("12");
    ASSERT_TRUE(MainMod::lookupuser(0));
    w().userid()->setText("NOPE");
    EXPECT_FALSE(MainMod::lookupuser(0));
    EXPECT_EQ(rec.ui.messages(), QStringList{"No such user"});
    EXPECT_TRUE(w().copycat(0)->text().isEmpty());
    EXPECT_EQ(w().copycat(12)->text(), "Dr Ann Smith, Dept   Room 5"); // the previous user stays shown

    w().userid()->clear();
    // An empty id counts as success, unlike an unknown one, so a true result does not prove that a
    // user was found.
    EXPECT_TRUE(MainMod::lookupuser(0));

    // The users database cannot be opened: no booking may go on.
    QFile::remove(file(init::dbNames.userbase));
    w().userid()->setText("12");
    EXPECT_FALSE(MainMod::lookupuser(0));
    // The flag has to drop on the failure path too, not just after a completed lookup.
    EXPECT_FALSE(w().lookingUp);
}

TEST_F(UserLookup, UserListsMatchTheIdExactly)
{
    const QString hist = "insert into log (date, time, itemid, userid, dispnum, units) values (?, ?, ?, ?, ?, ?)";
    exec(init::dbNames.logbase, hist, {"2026-02-01", "08:00", "I1", "12", "T0", 1});
    exec(init::dbNames.logbase, hist, {"2026-02-02", "08:00", "I1", "123", "T5", 1});
    exec(init::dbNames.logbase, hist, {"2026-02-03", "08:00", "I1", "A12", "T6", 1});

    kinds::Listbox *list = w().ListBox4();
    MainMod::getuseritemscurrent("12", list);
    // Loans I1 and I2 only; matching "12" anywhere in the id would give four rows.
    EXPECT_EQ(list->ListCount(), 2);
    MainMod::getuseritems("12");
    // The same list box held two rows a moment ago, so one row also shows that the list is
    // refilled, not appended to. The due column is empty because the history rows were given no
    // due day.
    ASSERT_EQ(list->ListCount(), 1);
    EXPECT_EQ(row(list, 0), (QStringList{"2026-02-01", "08:00", "I1", "Projector Hall  Spare ", "", "T0", "1"}));

    // An empty id matches nothing: the blank row.
    MainMod::getuseritemscurrent("", list);
    // No match leaves one row of single blanks, not an empty list, so a row count of 1 does not
    // mean that there is a loan.
    ASSERT_EQ(list->ListCount(), 1);
    EXPECT_EQ(row(list, 0), QStringList(7, " "));
    MainMod::getuseritems("");
    ASSERT_EQ(list->ListCount(), 1);
    EXPECT_EQ(row(list, 0, 6), QStringList(6, " "));
    // As a LIKE pattern "%" would match every user; here it is an ordinary id that nobody has.
    MainMod::getuseritemscurrent("%", list);
    EXPECT_EQ(row(list, 0), QStringList(7, " "));
}

TEST_F(UserLookup, ItemIdsWithQuotesBackslashesAndControlsAreDescribed)
{
    // The ids travel to the items' read as one JSON text; a field left NULL
    // reads as empty.
    const QStringList ids = {"Q\"1", "B\\2", "T\t3", "Ü€4"};
    // The times run from 10:00 to 10:03 in the order of ids. Sorting by item id would put B\2
    // ahead of Q"1 and fail the row checks below.
    const QString loan = "insert into curlist (date, time, seconds, itemid, userid, dispnum, units) "
                         "values ('2026-03-02', ?, '2026-03-09', ?, 'Q', 'T9', 1)";
    for (int i = 0; i < ids.size(); ++i) {
        addItem(ids.at(i), {{1, "Name " + QString::number(i)}, {4, "Kind"}});
        exec(init::dbNames.logbase, loan, {QString("10:0%1").arg(i), ids.at(i)});
    }
    // In SQL, joining text with NULL gives NULL, which would lose the whole description. The first
    // item must still read "Kind Name 0" and three blanks, like those whose fields are not NULL.
    exec(init::dbNames.itemsbase, "update items set itemfield2 = NULL, itemfield3 = NULL where itemfield0 = ?", {ids.at(0)});
    kinds::Listbox *list = w().ListBox9();
    MainMod::getuseritemscurrent("Q", list);
    ASSERT_EQ(list->ListCount(), 4);
    for (int i = 0; i < ids.size(); ++i)
        EXPECT_EQ(row(list, i), (QStringList{"2026-03-02", QString("10:0%1").arg(i), ids.at(i),
                                             "Kind Name " + QString::number(i) + "   ", "2026-03-09", "T9", "1"}));
}

TEST_F(UserLookup, BookingModesWithoutDueDates)
{
    init::prefsdictionary.setValue("bookingmode", 6);
    MainMod::getuseritemscurrent("12", w().ListBox9());
    // Row 1 is I2, the loan tagged "O" in the default mode. In mode 6 its due day is hidden and
    // the tag goes with it.
    EXPECT_EQ(w().ListBox9()->Cell(1, 4), "");
    EXPECT_FALSE(w().ListBox9()->RowTag(1).isValid());
}

TEST_F(UserLookup, DescriptionsAndTheLocationItemsList)
{
    EXPECT_EQ(useritems::description("Projector", "Hall", "", "Spare", " "), "Projector Hall  Spare ");
    EXPECT_EQ(useritems::description("Projector", "Hall", "", "Spare", "A1"), "Projector Hall  Spare S/N: A1");
    // The serial part appears only when the fifth text is more than blanks, yet it is then added
    // untrimmed: " x " keeps both its blanks.
    EXPECT_EQ(useritems::description("", "", "", "", " x "), "    S/N:  x ");

    addItem("I7", {{0 + 4, "Desk"}, {9, "2026-04-01"}, {10, "2026-03-01"}, {11, "09:00"}, {17, "123"},
                   {35, "L'1"}});
    // The quote in the location would end an SQL text early if it were pasted into the query as it
    // stands.
    MainMod::getlocitems("L'1");
    kinds::Listbox *list = w().ListBox3();
    ASSERT_EQ(list->ListCount(), 1);
    EXPECT_EQ(row(list, 0, 6), (QStringList{"2026-03-01", "09:00", "I7", "Desk    ", "2026-04-01", "123"}));
    MainMod::getlocitems("L2");
    ASSERT_EQ(list->ListCount(), 1);
    EXPECT_EQ(row(list, 0, 6), QStringList(6, " "));
}

} // namespace
