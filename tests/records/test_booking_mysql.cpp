// The booking transaction on the live MariaDB server (strict about declared
// column widths): the rows of a first book-out and book-in, a history status
// longer than its column, a refusal and an interrupted booking.
#include "records/booking_fixture.h"

using namespace bookingtest;

namespace {

class BookingMySql : public Databases {
protected:
    void SetUp() override { setUpDatabases(1); }
    mainwin::main &w() { return mainwin::instance(); }
};

TEST_F(BookingMySql, FirstBookOutAndBookIn)
{
    addUser("U1");
    addItem("I1", "IN", "1");
    page("U1", "I1");
    w().dueback()->setText("2026-03-17");
    init::gprice = "2.50";
    init::gdiscount = "0";
    init::gtax = "0";
    ASSERT_TRUE(datastore::dbbookout(0, ""));
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(rows(init::logbase, "SELECT date, time, itemid, userid, username, status, dispnum, units, price, "
                                  "week, usernamef FROM log"),
              QStringList{"2026-03-10|15:00|I1|U1|Ann|OUT|T7|1|2.50|11|Lee, Dept   Room"});
    EXPECT_EQ(rows(init::logbase, "SELECT date, seconds, itemid, userid, status, units FROM curlist"),
              QStringList{"2026-03-10|2026-03-17|I1|U1|OUT|1"});
    EXPECT_EQ(value(init::itemsbase, "SELECT itemfield7, itemfield9, itemfield12, itemfield29 FROM items"),
              "OUT|2026-03-17|U1|0");

    page("U1", "I1");
    ASSERT_TRUE(datastore::dbbookin(0, ""));
    EXPECT_EQ(rows(init::logbase, "SELECT status, price FROM log ORDER BY status DESC"),
              (QStringList{"OUT|2.50", "IN|-0"}));
    EXPECT_EQ(count(init::logbase, "curlist"), 0);
    EXPECT_EQ(value(init::itemsbase, "SELECT itemfield7, itemfield12, itemfield29 FROM items"), "IN||1");
}

// The server refuses "Done" in the three-character status column; the
// history row is written with what fits, the item keeps the whole status.
TEST_F(BookingMySql, AStatusLongerThanItsColumnStillWritesTheHistoryRow)
{
    bool ok = true;
    mysql(QStringLiteral("SET SESSION sql_mode = 'STRICT_TRANS_TABLES'; INSERT INTO `%1`.log (status) VALUES "
                         "('Done')")
              .arg(init::logbase),
          &ok);
    EXPECT_FALSE(ok) << "the server does not enforce the column width";
    const QString mode = mysql("SELECT @@GLOBAL.sql_mode");
    EXPECT_TRUE(mode.contains("STRICT_TRANS_TABLES")) << mode.toStdString();

    addUser("U1");
    addItem("I1", "IN", "1");
    addItem("I2", "IN", "1");
    setPref("bookingmode", 9);  // operation manager: the process name is the status
    page("U1", "I1");
    ASSERT_TRUE(datastore::dbbookout(0, ""));
    setPref("bookingmode", 14);  // ticket match: "SCANNED"
    page("U1", "I2");
    ASSERT_TRUE(datastore::dbbookout(0, ""));
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(rows(init::logbase, "SELECT itemid, status FROM log ORDER BY itemid"), (QStringList{"I1|Don", "I2|SCA"}));
    EXPECT_EQ(rows(init::itemsbase, "SELECT itemfield7 FROM items ORDER BY itemfield0"),
              (QStringList{"Done", "SCANNED"}));
}

TEST_F(BookingMySql, RefusedAndInterruptedBookingsWriteNothing)
{
    addUser("U1");
    addItem("I1", "IN", "1");
    addReservation("I1", "U2");
    const QString before = snapshot();
    page("U1", "I1");
    EXPECT_FALSE(datastore::dbbookout(0, ""));
    EXPECT_EQ(messages(), QStringList{"This Item is reserved by another User, Unable to book out"});
    EXPECT_EQ(snapshot(), before);

    exec(init::logbase, "DELETE FROM reservelist");
    const QString free = snapshot();
    bool ok = false;
    mysql(QStringLiteral("CREATE TRIGGER `%1`.fail BEFORE UPDATE ON `%1`.items FOR EACH ROW "
                         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'injected'")
              .arg(init::itemsbase),
          &ok);
    ASSERT_TRUE(ok);
    rec.ui.clear();
    page("U1", "I1");
    EXPECT_FALSE(datastore::dbbookout(0, ""));
    EXPECT_TRUE(messages().join("\n").contains("injected")) << messages().join("\n").toStdString();
    EXPECT_EQ(snapshot(), free);
}

} // namespace
