// Reservations and location moves on real SQLite files, asked of the record
// layer as a request and an outcome; no main window is built.
#include "lookupfixture.h"

#include "records/booking.h"
#include "records/locmove.h"
#include "records/reserve.h"

namespace {

// The booking page's part without the page: the request carries the user
// (or location) id and the item id, the questions go to the operator
// through the UI service, and the outcome is shown as the page shows it
// (its messages one box each, in order; a page reset counted).
class WithoutWindow : public LookupTest {
protected:
    class Operator : public datastore::BookingQuestions {
    public:
        bool ask(const QString &question, const QString &title) override
        {
            return datastore::yesnobox(question, title);
        }
    };
    static datastore::BookingRequest request(const QString &user, const QString &item)
    {
        datastore::BookingRequest r;
        r.userid = user;
        r.itemid = item;
        return r;
    }
    bool shown(const datastore::BookingOutcome &o)
    {
        EXPECT_FALSE(mainwin::exists()) << "the record layer built the main window";
        outcome = o;
        for (const QString &m : o.messages)
            ui::msgbox(m);
        if (o.resetPage)
            ++resets;
        return o.done;
    }
    bool cancel(const QString &user, const QString &item)
    {
        return shown(datastore::cancelreservation(request(user, item)));
    }
    datastore::BookingOutcome outcome;
};

class Reservations : public WithoutWindow {
protected:
    void SetUp() override
    {
        WithoutWindow::SetUp();
        addUser(QStringLiteral("U1"), {{2, QStringLiteral("Ann")}, {3, QStringLiteral("Smith")}});
        addUser(QStringLiteral("U2"), {{2, QStringLiteral("Bob")}, {3, QStringLiteral("Jones")}});
        addUser(QStringLiteral("U3"), {{2, QStringLiteral("Cy")}, {3, QStringLiteral("Young")}});
        addItem(QStringLiteral("I1"), {{7, QStringLiteral("OUT")}});
    }
    bool reserve(const QString &user, const QString &item)
    {
        Operator op;
        return shown(datastore::reserve(request(user, item), QStringLiteral("2026-03-20"), op));
    }
    QString queue() const
    {
        return testutil::sqlite3(file(init::dbNames.logbase), "select userid from reservelist where itemid = 'I1'" +
                                                          datastore::reservequeueorder());
    }
};

TEST_F(Reservations, FirstReservationAddsOneRowWithoutAQuestion)
{
    ASSERT_TRUE(reserve(QStringLiteral("U1"), QStringLiteral("I1")));
    EXPECT_TRUE(rec.ui.questions().isEmpty());
    EXPECT_TRUE(rec.ui.messages().isEmpty());
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(sql(init::dbNames.logbase, "select date, time, seconds, itemid, userid, username, status, dispnum, units, "
                                 "usernamef, rextras, rstart is null from reservelist"),
              "2026-03-04|10:30|2026-03-20|I1|U1|Smith|Res|0|1|Ann||1");
}

TEST_F(Reservations, QueuedReservationsAskWithHolderOthersAndWaitingTime)
{
    ASSERT_TRUE(reserve(QStringLiteral("U1"), QStringLiteral("I1")));
    ASSERT_TRUE(reserve(QStringLiteral("U2"), QStringLiteral("I1")));
    ASSERT_EQ(rec.ui.questions().size(), 1);
    EXPECT_EQ(rec.ui.questions().at(0),
              "This Item is reserved by another Smith,Ann and 0 others\rWaiting is approx 30 days. Do you want to "
              "reserve?");
    EXPECT_EQ(rec.ui.events.last().title, "Reserve?");
    ASSERT_TRUE(reserve(QStringLiteral("U3"), QStringLiteral("I1")));
    ASSERT_TRUE(reserve(QStringLiteral("U1"), QStringLiteral("I1")));
    EXPECT_EQ(rec.ui.questions().last(),
              "This Item is reserved by another Smith,Ann and 2 others\rWaiting is approx 90 days. Do you want to "
              "reserve?");
    // First come, first served: the queue reads in the order of the calls.
    EXPECT_EQ(queue(), "U1\nU2\nU3\nU1");

    // No adds nothing, yet the page is cleared and the call succeeds.
    rec.ui.answers.push_back(ui::Answer::No);
    const int before = resets;
    ASSERT_TRUE(reserve(QStringLiteral("U2"), QStringLiteral("I1")));
    EXPECT_EQ(resets, before + 1);
    EXPECT_EQ(sql(init::dbNames.logbase, "select count(*) from reservelist"), "4");
}

TEST_F(Reservations, QueueOrderDoesNotFollowTheRowsPhysicalOrder)
{
    // Rows stamped out of their physical order still read by their stamps.
    exec(init::dbNames.logbase, "insert into reservelist (itemid, userid, username, usernamef, gen) values (?, ?, ?, ?, ?)",
         {"I1", "U2", "Jones", "Bob", "0000000000000200"});
    exec(init::dbNames.logbase, "insert into reservelist (itemid, userid, username, usernamef, gen) values (?, ?, ?, ?, ?)",
         {"I1", "U3", "Young", "Cy", "0000000000000100"});
    ASSERT_TRUE(reserve(QStringLiteral("U1"), QStringLiteral("I1")));
    EXPECT_TRUE(rec.ui.questions().at(0).contains("another Young,Cy and 1 others"));
    EXPECT_EQ(queue(), "U3\nU2\nU1");
}

TEST_F(Reservations, UnknownIdsAreRefusedUserFirst)
{
    struct Case {
        const char *user, *item, *message;
    } cases[] = {{"NOPE", "NOPE", "No such User"}, {"U1", "NOPE", "No such item"}, {" U1", "I1", "No such User"}};
    for (const Case &c : cases) {
        rec.ui.clear();
        EXPECT_FALSE(reserve(QString::fromLatin1(c.user), QString::fromLatin1(c.item))) << c.user;
        EXPECT_EQ(rec.ui.messages(), QStringList{c.message});
        EXPECT_FALSE(cancel(QString::fromLatin1(c.user), QString::fromLatin1(c.item)));
    }
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(sql(init::dbNames.logbase, "select count(*) from reservelist"), "0");
}

TEST_F(Reservations, AFailedInsertOrDeleteIsReportedAndAnswersFalse)
{
    // The table is gone: the database's own message, then False, page kept.
    sql(init::dbNames.logbase, "drop table reservelist");
    EXPECT_FALSE(reserve(QStringLiteral("U1"), QStringLiteral("I1")));
    EXPECT_FALSE(rec.ui.messages().isEmpty());
    EXPECT_FALSE(cancel(QStringLiteral("U1"), QStringLiteral("I1")));
    EXPECT_EQ(resets, 0);
}

TEST_F(Reservations, CancelRemovesEveryRowOfThatUserForTheItem)
{
    reserve(QStringLiteral("U1"), QStringLiteral("I1"));
    reserve(QStringLiteral("U2"), QStringLiteral("I1"));
    reserve(QStringLiteral("U1"), QStringLiteral("I1"));
    rec.ui.clear();
    ASSERT_TRUE(cancel(QStringLiteral("U1"), QStringLiteral("I1")));
    EXPECT_EQ(queue(), "U2");
    // Nothing of the user's left: still True, no message.
    ASSERT_TRUE(cancel(QStringLiteral("U1"), QStringLiteral("I1")));
    EXPECT_TRUE(rec.ui.messages().isEmpty());
}

// ---- Location moves ----

class LocationMoves : public WithoutWindow {
protected:
    void SetUp() override
    {
        WithoutWindow::SetUp();
        addLocation(QStringLiteral("L3"), QStringLiteral("Store"), QStringLiteral("3"));
        addLocation(QStringLiteral("L4"), QStringLiteral("O'Neil's"), QString());
        addItem(QStringLiteral("I1"), {{2, QStringLiteral("Shelf")}, {35, QStringLiteral("L1")}});
    }
    bool move(const QString &loc, const QString &item)
    {
        // The location id goes where the page's user id goes.
        return shown(datastore::changelocation(request(loc, item)));
    }
};

TEST_F(LocationMoves, AMoveSetsTheLocationCopiesTheNameAndWritesOneHistoryRow)
{
    init::prefsdictionary.setValue("copyloc", true);
    ASSERT_TRUE(move(QStringLiteral("L3"), QStringLiteral("I1")));
    EXPECT_EQ(sql(init::dbNames.itemsbase, "select itemfield35, itemfield2 from items"), "L3|Store,3");
    // The page's item name field takes the copied name.
    EXPECT_EQ(outcome.locationName, std::optional<QString>("Store,3"));
    const QString seconds = datastore::bookingforms::secondstext(now);
    EXPECT_EQ(sql(init::dbNames.logbase, "select date, time, seconds, itemid, locid, username from loclist"),
              "2026-03-04|10:30|" + seconds + "|I1|L3|Store,3");
    EXPECT_EQ(resets, 1);

    // The same location again: nothing written, still True.
    ASSERT_TRUE(move(QStringLiteral("L3"), QStringLiteral("I1")));
    EXPECT_EQ(sql(init::dbNames.logbase, "select count(*) from loclist"), "1");
    EXPECT_EQ(sql(init::dbNames.itemsbase, "select itemfield35 from items"), "L3");
    EXPECT_EQ(resets, 2);
}

TEST_F(LocationMoves, WithoutCopyTheItemFieldStaysAndNamesAreStoredExactly)
{
    ASSERT_TRUE(move(QStringLiteral("L4"), QStringLiteral("I1")));
    EXPECT_EQ(sql(init::dbNames.itemsbase, "select itemfield35, itemfield2 from items"), "L4|Shelf");
    EXPECT_EQ(sql(init::dbNames.logbase, "select username from loclist"), "O'Neil's,");
}

TEST_F(LocationMoves, UnknownIdsAreRefusedLocationFirst)
{
    EXPECT_FALSE(move(QStringLiteral("NOPE"), QStringLiteral("NOPE")));
    EXPECT_FALSE(move(QStringLiteral("L3"), QStringLiteral("NOPE")));
    EXPECT_EQ(rec.ui.messages(), (QStringList{"No such Location", "No such item"}));
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(sql(init::dbNames.logbase, "select count(*) from loclist"), "0");
}

} // namespace
