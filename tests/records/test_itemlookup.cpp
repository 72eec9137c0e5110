// The booking page's item lookup: price arithmetic, the booking decision,
// the proposed due date and the overdue note, on real SQLite files.
#include "lookupfixture.h"

#include "records/itemlookup.h"
#include "pages/booking/bookingpage.h"
#include "pages/booking/bookingrun.h"
#include "uicommon/ButtonBox.h"

#include <QBuffer>
#include <QDir>
#include <QImage>

namespace {

using itemlookup::pricing;

// Field 31 carries price and discount in one text split at the dash, and tax is charged on what is
// left after the discount: "12.50-10%" gives 1.25 off, then 20% of 11.25 is 2.25. With "x-5" in
// field 32 the 5 replaces the general rate of 20, so 5% of 12.50 is 0.625, shown as 0.63.
TEST(ItemPricing, PriceDiscountAndTaxOfTheWorkedValues)
{
    struct Case {
        const char *field31, *field32, *vat;
        // When set, the discount comes from incoming and the item's own is ignored. The last row
        // shows that an empty incoming then means no discount, not a return to the 2.00 in field
        // 31.
        bool handheld;
        const char *incoming, *price, *discount, *tax;
    } cases[] = {
        {"12.50-10%", "", "20", false, "", "12.50", "1.25", "2.25"},
        {"12.50-2", "", "20", false, "", "12.50", "2.00", "2.10"},
        {"12.50", "", "20", false, "", "12.50", "0.00", "2.50"},
        {"", "", "20", false, "", "", "0.00", "0.00"},
        {"12.50", "x-5", "20", false, "", "12.50", "0.00", "0.63"},
        {"12.50-2", "", "20", true, "10%", "12.50", "1.25", "2.25"},
        {"12.50-2", "", "20", true, "", "12.50", "0.00", "2.50"},
    };
    for (const Case &c : cases) {
        const auto p = pricing(c.field31, c.field32, c.vat, c.handheld, c.incoming);
        EXPECT_EQ(p.price, c.price) << c.field31;
        EXPECT_EQ(p.discount, c.discount) << c.field31;
        EXPECT_EQ(p.tax, c.tax) << c.field31 << " " << c.field32;
    }
    // Nothing before the dash counts as a price of zero, so the taxable amount is -5 and the tax
    // falls below zero. The lookup of item NEG further down relies on this sign.
    EXPECT_LT(pricing("-5", "", "20", false, "").taxAmount, 0);
}

TEST(ItemDueDate, LoanPeriodsAndTheWeekendRule)
{
    const QDateTime wed(QDate(2026, 3, 4), QTime(10, 30));
    // Starts as true so that the first expectation proves a period in days writes false, rather
    // than leaving the variable untouched.
    bool timed = true;
    EXPECT_EQ(itemlookup::proposeddue(wed, "14", 1, true, &timed), QDateTime(QDate(2026, 3, 18), QTime(10, 30)));
    EXPECT_FALSE(timed);
    EXPECT_EQ(itemlookup::proposeddue(wed, "4h", 1, true, &timed), QDateTime(QDate(2026, 3, 4), QTime(14, 30)));
    EXPECT_TRUE(timed);
    EXPECT_EQ(itemlookup::proposeddue(wed, "90m", 1, true, &timed), QDateTime(QDate(2026, 3, 4), QTime(12, 0)));
    EXPECT_TRUE(timed);

    // Wednesday + 3 days is a Saturday, + 4 a Sunday.
    struct Case {
        const char *period;
        // As the rows show, 0 leaves weekend dates alone, 1 moves Saturday and Sunday to Monday, 2
        // moves Saturday to Sunday, and 3 moves only Sunday to Monday. The "2" row lands on Friday
        // the 6th and stays there.
        int option;
        QDate want;
    } cases[] = {
        {"3", 0, QDate(2026, 3, 7)}, {"3", 1, QDate(2026, 3, 9)}, {"4", 1, QDate(2026, 3, 9)},
        {"3", 2, QDate(2026, 3, 8)}, {"4", 2, QDate(2026, 3, 8)}, {"3", 3, QDate(2026, 3, 7)},
        {"4", 3, QDate(2026, 3, 9)}, {"2", 1, QDate(2026, 3, 6)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(itemlookup::proposeddue(wed, c.period, c.option, true).date(), c.want)
            << c.period << " option " << c.option;
    // Hours crossing into the weekend move as well, keeping the time.
    const QDateTime fri(QDate(2026, 3, 6), QTime(22, 0));
    // Friday 22:00 plus four hours is Saturday 02:00, so the weekend rule has to look at the
    // computed moment and not at the starting day.
    EXPECT_EQ(itemlookup::proposeddue(fri, "4h", 1, true), QDateTime(QDate(2026, 3, 9), QTime(2, 0)));
}

class ItemLookup : public LookupTest {
protected:
    void SetUp() override
    {
        LookupTest::SetUp();
        // These defaults are in place before each test, and tests override single keys afterwards.
        // The expected tax and due dates below depend on the rate of 20 and the 14 days.
        setPrefs({{"vatrate", "20"},
                  {"loanperiod", "14"},
                  {"loanoptions", 1},
                  {"bookingmode", 0},
                  {"batchmode", false},
                  {"initialbooking", "OUT"}});
        addItem("P1", {{1, "Hall"}, {2, "Rack"}, {3, "Spare"}, {4, "Projector"}, {5, "SN9"}, {7, "IN"},
                       {31, "12.50-10%"}, {36, "Handle with care"}});
        // P2 carries its own note in field 36, so a test can tell whether the overdue text takes
        // its place.
        addItem("P2", {{7, "OUT"}, {9, "2026-03-03"}, {31, "12.50-2"}, {36, "note"}});
        addItem("P3", {{7, "OUT"}, {9, "2026-03-04"}});
        addItem("NEG", {{7, "IN"}, {31, "-5"}});
    }
};

TEST_F(ItemLookup, AnItemThatIsInShowsItsDescriptionPriceAndProposedDueDate)
{
    w().Toplabel()->setText("Book In/Out");
    w().itemid()->setText("P1");
    // With an empty id argument the lookup takes the id from the itemid box filled above; the
    // later calls pass the id directly.
    ASSERT_TRUE(MainMod::lookupitem(0, QString()));
    EXPECT_FALSE(w().lookingUp);
    // The description does not follow field order: field 4 comes first, then 1, 2, 3 and 5.
    EXPECT_EQ(w().copycat(3)->text(), "Projector Hall, Rack Spare, SN9");
    EXPECT_EQ(w().comment1()->text(), "Handle with care");
    EXPECT_EQ(bookingpage::current().pricing.price, "12.50");
    EXPECT_EQ(bookingpage::current().pricing.discount, "1.25");
    EXPECT_EQ(bookingpage::current().pricing.tax, "2.25");
    EXPECT_EQ(w().ItemStatus()->text(), "This item is IN");
    EXPECT_EQ(w().BookingBox()->Caption(), "Book Out");
    EXPECT_EQ(w().dueback()->text(), datastore::bookingforms::shortdate(QDate(2026, 3, 18)));

    // A period in hours makes the proposed text carry a time after a dash: 10:30 plus four hours
    // is 14:30 on the same day.
    init::prefsdictionary.setValue("loanperiod", "4h");
    ASSERT_TRUE(MainMod::lookupitem(0, "P1"));
    EXPECT_EQ(w().dueback()->text(), datastore::bookingforms::shortdate(QDate(2026, 3, 4)) + "-" +
                                         datastore::bookingforms::shorttime(QTime(14, 30)));
}

TEST_F(ItemLookup, ALoanPastItsDueDayIsMarkedOverdueAndOneDueTodayIsNot)
{
    ASSERT_TRUE(MainMod::lookupitem(0, "P2"));
    EXPECT_EQ(w().comment1()->text(), "This item is overdue");
    EXPECT_EQ(w().dueback()->text(), datastore::bookingforms::shortdate(QDate(2026, 3, 3)));
    EXPECT_EQ(w().BookingBox()->Caption(), "Book In");
    EXPECT_EQ(bookingpage::current().pricing.discount, "2.00");
    EXPECT_EQ(bookingpage::current().pricing.tax, "2.10");

    ASSERT_TRUE(MainMod::lookupitem(0, "P3"));
    EXPECT_EQ(w().comment1()->text(), "");
}

// At 10:30 on 4 March: a loan hired by the hour and due back today is
// overdue once its hour has passed, one due back today by the day is not;
// a loan imported on a system that writes its dates with dots shows its
// due day and is overdue by its due moment; one imported with no moment
// shows the day its text names. (Only the due day was compared, and a
// dotted date was no date at all: no due day, no note.)
TEST_F(ItemLookup, ALoanDueAtATimeOfDayOrImportedIsOverdueByItsDueMoment)
{
    auto seconds = [](const QDate &d, const QTime &t) {
        return datastore::bookingforms::secondstext(QDateTime(d, t));
    };
    const QDate today(2026, 3, 4);
    const struct {
        const char *id, *due;
        QDate day;
        QTime at;
        const char *comment;
        // Rows that omit this store their due moment in field 17. False leaves that field null, so
        // only the date text in field 9 can decide.
        bool moment = true;
    } cases[] = {
        {"H9", "2026-03-04", today, QTime(9, 0), "This item is overdue"},
        {"H11", "2026-03-04", today, QTime(11, 0), ""},
        {"DAY", "2026-03-04", today, QTime(0, 0), ""},
        {"IM3", "03.03.26", QDate(2026, 3, 3), QTime(0, 0), "This item is overdue"},
        {"IM5", "05.03.26", QDate(2026, 3, 5), QTime(0, 0), ""},
        {"IMW", "9 March 2026", QDate(2026, 3, 9), QTime(0, 0), "", false},
        {"IMD", "2 Mar 2026", QDate(2026, 3, 2), QTime(0, 0), "This item is overdue", false},
    };
    w().Toplabel()->setText("Book In/Out");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        addItem(c.id, {{7, "OUT"}, {9, c.due}, {17, c.moment ? seconds(c.day, c.at) : QString()}});
        w().itemid()->setText(c.id);
        ASSERT_TRUE(MainMod::lookupitem(0, QString()));
        EXPECT_EQ(w().comment1()->text(), QString(c.comment));
        // A loan already out shows its day alone, even for H9 and H11, which are due at an hour.
        EXPECT_EQ(w().dueback()->text(), datastore::bookingforms::shortdate(c.day));
    }
}

TEST_F(ItemLookup, UnknownIdsRunningLookupsAndANegativeTax)
{
    // A marker value: any lookup that gets as far as storing its pricing would overwrite it, so
    // finding it again proves the lookup stopped earlier.
    bookingpage::current().pricing.price = "kept";
    EXPECT_FALSE(MainMod::lookupitem(0, "NOPE"));
    EXPECT_EQ(rec.ui.messages(), QStringList{"No such item"});
    EXPECT_EQ(bookingpage::current().pricing.price, "kept");

    // With this preference an unknown id still fails, but without the message.
    init::prefsdictionary.setValue("createitems", true);
    rec.ui.clear();
    EXPECT_FALSE(MainMod::lookupitem(0, "NOPE"));
    EXPECT_TRUE(rec.ui.messages().isEmpty());

    // A lookup that finds the flag already set reports success, does no work and clears the flag.
    // Had it run, P1 would have put 12.50 in place of the marker.
    w().lookingUp = true;
    EXPECT_TRUE(MainMod::lookupitem(0, "P1"));
    EXPECT_FALSE(w().lookingUp);
    EXPECT_EQ(bookingpage::current().pricing.price, "kept");

    // A discount larger than the price would record a negative tax.
    EXPECT_FALSE(MainMod::lookupitem(0, "NEG"));
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(rec.ui.messages().at(0).startsWith("The discount of this item is larger than its price"));
    EXPECT_EQ(bookingpage::current().pricing.price, "kept");
    EXPECT_FALSE(w().lookingUp);
}

TEST_F(ItemLookup, BookingDecisionByScreenAndStockControl)
{
    init::prefsdictionary.setValue("batchmode", true);
    // P1 still has the status IN, so the refusal below comes from the count in field 29 and not
    // from the status.
    sql(init::dbNames.itemsbase, "update items set itemfield29 = '0' where itemfield0 = 'P1'");
    w().Toplabel()->setText("Book Out");
    ASSERT_TRUE(MainMod::lookupitem(0, "P1"));
    EXPECT_EQ(w().ItemStatus()->text(), "None of this item available ");
    EXPECT_EQ(rec.ui.lastMessage(), "You cannot book this out as there are none available");
    EXPECT_FALSE(w().BookingBox()->isEnabled());
    EXPECT_EQ(w().StaticText18()->text(), "0 available");

    // The heading text selects the booking decision. P2 is OUT, yet it can be reserved, and the
    // button disabled by the previous lookup has to come back enabled.
    w().Toplabel()->setText("Reserve Item");
    ASSERT_TRUE(MainMod::lookupitem(0, "P2"));
    EXPECT_TRUE(w().BookingBox()->isEnabled());
    EXPECT_EQ(w().BookingBox()->Caption(), "Reserve item");
    EXPECT_EQ(w().StaticText18()->text(), "1 available");

    init::prefsdictionary.setValue("bookingmode", 14);
    // Two inputs differ from the calls above, the bookingmode preference and the first argument,
    // while the heading is still "Reserve Item".
    ASSERT_TRUE(MainMod::lookupitem(1, "P2"));
    EXPECT_EQ(w().ItemStatus()->text(), "This item is ALREADY SCANNED");
    EXPECT_EQ(w().comment1()->text(), "CHECK TICKET");
}

TEST_F(ItemLookup, ThePictureIsReadFromItsBytesAndTinyOnesCountAsNone)
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buf(&jpeg);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(img.save(&buf, "JPG"));
    // The real picture must be longer than the 100 filler bytes stored for P2, otherwise its size
    // alone could make it count as none.
    ASSERT_GT(jpeg.size(), 100);
    exec(init::dbNames.itemsbase, "insert into Pictures (ID, Picture) values (?, ?)", {"P1", jpeg});
    exec(init::dbNames.itemsbase, "insert into Pictures (ID, Picture) values (?, ?)", {"P2", QByteArray(100, 'x')});

    ASSERT_TRUE(MainMod::lookupitem(0, "P1"));
    EXPECT_EQ(w().itempic.size(), QSize(40, 30));
    EXPECT_FALSE(QFile::exists(QDir(init::prefolder).filePath("temp.jpg")));
    ASSERT_TRUE(MainMod::lookupitem(0, "P2"));
    EXPECT_TRUE(w().itempic.isNull());
    // Loads a picture again first. After P2 the picture is already null, so without this step the
    // last check would pass even if P3 cleared nothing.
    ASSERT_TRUE(MainMod::lookupitem(0, "P1"));
    ASSERT_TRUE(MainMod::lookupitem(0, "P3")); // no picture row: the last one is cleared
    EXPECT_TRUE(w().itempic.isNull());
}

} // namespace
