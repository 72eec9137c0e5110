// The booking transaction on the live MariaDB server (strict about declared
// column widths): the rows of a first book-out and book-in, a history status
// longer than its column, a refusal and an interrupted booking, the
// connection kept across refused bookings, and the limit of loans per user
// with a second station booking beside this one.
#include "records/booking_fixture.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QThread>

using namespace bookingtest;

namespace {

class BookingMySql : public Databases {
protected:
    void SetUp() override { setUpDatabases(1, false); }
    // The client on a connection of its own, running while the test goes on.
    std::unique_ptr<QProcess> mysqlAside(const QString &sql)
    {
        auto p = std::make_unique<QProcess>();
        p->start("mariadb", testutil::MariaDbClient::fromEnv().arguments(sql));
        EXPECT_TRUE(p->waitForStarted());
        return p;
    }
    static QStringList outputOf(QProcess &p)
    {
        EXPECT_TRUE(p.waitForFinished(60000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('\n');
    }
};

TEST_F(BookingMySql, FirstBookOutAndBookIn)
{
    ASSERT_NO_FATAL_FAILURE(firstBookOut("0", "0"));
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT date, time, itemid, userid, username, status, dispnum, units, price, "
                                  "week, usernamef FROM log"),
              QStringList{"2026-03-10|15:00|I1|U1|Ann|OUT|T7|1|2.50|11|Lee, Dept   Room"});
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT date, seconds, itemid, userid, status, units FROM curlist"),
              QStringList{"2026-03-10|2026-03-17|I1|U1|OUT|1"});
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield7, itemfield9, itemfield12, itemfield29 FROM items"),
              "OUT|2026-03-17|U1|0");

    page("U1", "I1");
    ASSERT_TRUE(bookin());
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT status, price FROM log ORDER BY status DESC"),
              (QStringList{"OUT|2.50", "IN|-0"}));
    EXPECT_EQ(count(init::dbNames.logbase, "curlist"), 0);
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield7, itemfield12, itemfield29 FROM items"), "IN||1");
}

// The server refuses a status longer than its column; the history keeps
// the whole of the operation manager's process name and of "SCANNED", as the
// item does.
TEST_F(BookingMySql, TheHistoryKeepsAProcessNameAndScannedWhole)
{
    const QString tooLong(101, QLatin1Char('x'));
    bool ok = true;
    mysql(QStringLiteral("SET SESSION sql_mode = 'STRICT_TRANS_TABLES'; INSERT INTO `%1`.log (status) VALUES "
                         "('%2')")
              .arg(init::dbNames.logbase, tooLong),
          &ok);
    EXPECT_FALSE(ok) << "the server does not enforce the column width";
    const QString mode = mysql("SELECT @@GLOBAL.sql_mode");
    EXPECT_TRUE(mode.contains("STRICT_TRANS_TABLES")) << mode.toStdString();

    addUser("U1");
    addItem("I1", "IN", "1");
    addItem("I2", "IN", "1");
    setPref("bookingmode", 9);  // operation manager: the process name is the status
    page("U1", "I1");
    ASSERT_TRUE(bookout());
    setPref("bookingmode", 14);  // ticket match: "SCANNED"
    page("U1", "I2");
    ASSERT_TRUE(bookout());
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, status FROM log ORDER BY itemid"),
              (QStringList{"I1|Done", "I2|SCANNED"}));
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield7 FROM items ORDER BY itemfield0"),
              (QStringList{"Done", "SCANNED"}));
}

TEST_F(BookingMySql, RefusedAndInterruptedBookingsWriteNothing)
{
    addUser("U1");
    addItem("I1", "IN", "1");
    addReservation("I1", "U2");
    const QString before = snapshot();
    page("U1", "I1");
    EXPECT_FALSE(bookout());
    EXPECT_EQ(messages(), QStringList{"This Item is reserved by another User, Unable to book out"});
    EXPECT_EQ(snapshot(), before);

    exec(init::dbNames.logbase, "DELETE FROM reservelist");
    const QString free = snapshot();
    bool ok = false;
    mysql(QStringLiteral("CREATE TRIGGER `%1`.fail BEFORE UPDATE ON `%1`.items FOR EACH ROW "
                         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'injected'")
              .arg(init::dbNames.itemsbase),
          &ok);
    ASSERT_TRUE(ok);
    rec.ui.clear();
    page("U1", "I1");
    EXPECT_FALSE(bookout());
    EXPECT_TRUE(messages().join("\n").contains("injected")) << messages().join("\n").toStdString();
    EXPECT_EQ(snapshot(), free);
}

// A refused booking (an item reserved by another user, the user's limit of
// loans reached) rolls back on the connection the bookings keep and leaves
// it kept: every booking of the session, before and after the refusals,
// writes its history row on one server connection, and nothing of a
// refused one is written.
TEST_F(BookingMySql, RefusedBookingsKeepTheConnection)
{
    addUser("U1");
    for (const char *id : {"A1", "A2", "R1", "L1"})
        addItem(id, "IN", "1");
    addReservation("R1", "U2");
    bool ok = false;
    mysql(QStringLiteral("CREATE TABLE `%1`.seen (n INT AUTO_INCREMENT PRIMARY KEY, connection BIGINT, "
                         "itemid VARCHAR(20)); "
                         "CREATE TRIGGER `%1`.seen AFTER INSERT ON `%1`.log FOR EACH ROW "
                         "INSERT INTO `%1`.seen (connection, itemid) VALUES (CONNECTION_ID(), NEW.itemid)")
              .arg(init::dbNames.logbase),
          &ok);
    ASSERT_TRUE(ok);
    const struct {
        const char *before;  // booked out first
        const char *refused;
        int limit;
        const char *message;
    } cases[] = {
        {"A1", "R1", 0, "This Item is reserved by another User, Unable to book out"},
        {"A2", "L1", 1, "User already has items booked, cannot allocate more."},
    };
    QStringList booked;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.refused);
        setPref("limititems", 0);
        rec.ui.clear();
        page("U1", c.before);
        ASSERT_TRUE(bookout());
        setPref("limititems", c.limit);
        const QString before = snapshot();
        page("U1", c.refused);
        EXPECT_FALSE(bookout());
        EXPECT_EQ(messages(), QStringList{c.message});
        EXPECT_EQ(snapshot(), before);
        rec.ui.clear();
        page("U1", c.before);
        ASSERT_TRUE(bookin());
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
        booked << c.before << c.before;
    }
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid FROM seen ORDER BY n"), booked);
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT count(DISTINCT connection) FROM seen"), QStringList{"1"});
}

// The history row, the loan and the item's change are one transaction on
// one connection: another connection sees none of them while the booking
// is under way and all of them once it is committed.
TEST_F(BookingMySql, ASecondConnectionSeesTheBookingWholeOrNotAtAll)
{
    addUser("U1");
    addItem("I1", "IN", "1");
    bool ok = false;
    // Holds the booking between its history row and its item update.
    mysql(QStringLiteral("CREATE TRIGGER `%1`.slow BEFORE UPDATE ON `%1`.items FOR EACH ROW DO SLEEP(3)")
              .arg(init::dbNames.itemsbase),
          &ok);
    ASSERT_TRUE(ok);
    const QString look = QStringLiteral("SELECT count(*) FROM `%1`.log; SELECT count(*) FROM `%1`.curlist; "
                                        "SELECT itemfield7 FROM `%2`.items;")
                             .arg(init::dbNames.logbase, init::dbNames.itemsbase);
    auto during = mysqlAside("SELECT SLEEP(1.5); " + look);
    page("U1", "I1");
    ASSERT_TRUE(bookout());
    EXPECT_EQ(outputOf(*during), (QStringList{"0", "0", "0", "IN"}));
    auto after = mysqlAside(look);
    EXPECT_EQ(outputOf(*after), (QStringList{"1", "1", "OUT"}));
}

// Another connection holds the item's row: the booking waits, the server
// ends the wait, the booking is rolled back and run again; when the row
// stays held past the last attempt, that is said in the program's words and
// nothing is written. The same on the server's own connection and on one
// through its ODBC driver, whose errors carry the server's codes.
class LockWaits : public BookingMySql, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override { setUpDatabases(GetParam(), false); }
    QString itemsTable() const
    {
        return QStringLiteral("`%1`.items").arg(GetParam() == 2 ? odbcBase : init::dbNames.itemsbase);
    }
};

INSTANTIATE_TEST_SUITE_P(Servers, LockWaits, ::testing::Values(1, 2),
                         [](const auto &info) { return info.param == 1 ? "MariaDb" : "MariaDbThroughOdbc"; });

TEST_P(LockWaits, ALockWaitIsRunAgainThenSaidInTheProgramsWords)
{
    addUser("U1");
    addItem("I1", "IN", "1");
    // The server's own lock wait is left as it is: the program's sessions
    // wait briefly of their own.
    struct Case {
        double heldSeconds;
        bool booked;
    };
    for (const Case c : {Case{2.5, true}, Case{12, false}}) {
        rec.ui.clear();
        const QString nap = testutil::ownSleep(c.heldSeconds);
        auto holder = mysqlAside(QStringLiteral("BEGIN; SELECT itemfield0 FROM %1 WHERE itemfield0 = 'I1' "
                                                "FOR UPDATE; SELECT %2; ROLLBACK;")
                                     .arg(itemsTable(), nap));
        // Until the other connection holds the row: it sleeps inside its
        // transaction, past its SELECT ... FOR UPDATE.
        const QString holding = QStringLiteral("SELECT count(*) FROM information_schema.PROCESSLIST "
                                               "WHERE STATE = 'User sleep' AND INFO LIKE '%%1%'")
                                    .arg(nap);
        ASSERT_TRUE(QTest::qWaitFor([&] { return mysql(holding) == "1"; }, 20000)) << c.heldSeconds;
        page("U1", "I1");
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(bookout(), c.booked) << c.heldSeconds;
        EXPECT_LT(t.elapsed(), 8000) << c.heldSeconds;
        if (c.booked) {
            EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
            EXPECT_EQ(rows(init::dbNames.logbase, "SELECT userid, status FROM log"), QStringList{"U1|OUT"});
        } else {
            // Said in the program's words, not the server's (which through
            // ODBC come with the driver's names in front).
            EXPECT_EQ(messages(), QStringList{"Another station was changing the same records and did not let go of "
                                              "them in time: nothing was stored. Try again in a moment."});
            EXPECT_EQ(count(init::dbNames.logbase, "log"), 1);  // the first case's
            EXPECT_EQ(count(init::dbNames.logbase, "curlist"), 0);
            EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield7 FROM items"), "IN");
        }
        holder->kill();
        holder->waitForFinished();
        exec(init::dbNames.itemsbase, "UPDATE items SET itemfield7 = 'IN', itemfield12 = '', itemfield29 = '1'");
        exec(init::dbNames.logbase, "DELETE FROM curlist");
    }
}

// One user books two different items at the same moment from two
// stations (two processes, two connections): the item rows lock nothing of
// each other, so the limit of loans per user is decided under a lock on
// the user as well. The other station's booking is held after its count by
// a slow item update (its status set; the lock's update that changes
// nothing passes at once); this one waits for it and counts its loan. On
// the server's own connection and on one through its ODBC driver.
class StationsOfOneUser : public LockWaits {};

INSTANTIATE_TEST_SUITE_P(Servers, StationsOfOneUser, ::testing::Values(1, 2),
                         [](const auto &info) { return info.param == 1 ? "MariaDb" : "MariaDbThroughOdbc"; });

TEST_P(StationsOfOneUser, TwoStationsBookingOneUserKeepTheLimitOfLoans)
{
    addUser("U1");
    bool ok = false;
    const QString nap = testutil::ownSleep(2);
    mysql(QStringLiteral("CREATE TRIGGER `%1`.slow BEFORE UPDATE ON `%1`.items FOR EACH ROW "
                         "DO IF(NEW.itemfield0 LIKE 'S%' AND NEW.itemfield7 <> OLD.itemfield7, %2, 0)")
              .arg(GetParam() == 2 ? odbcBase : init::dbNames.itemsbase, nap),
          &ok);
    ASSERT_TRUE(ok);
    struct Case {
        int limit;
        bool booked;  // this station's booking
        int loans;
    } cases[] = {{1, false, 1}, {2, true, 2}};
    for (const Case &c : cases) {
        const QString other = QStringLiteral("S%1").arg(c.limit);
        const QString mine = QStringLiteral("M%1").arg(c.limit);
        addItem(other, "IN", "1");
        addItem(mine, "IN", "1");
        exec(init::dbNames.logbase, "DELETE FROM curlist");
        rec.ui.clear();
        QProcess station;
        station.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        station.start(QStringLiteral(HX_STATION), {"book", QString::number(GetParam()),
                                                   GetParam() == 2 ? datastore::dbconn.host : prefix, "U1", other,
                                                   QString::number(c.limit)});
        ASSERT_TRUE(station.waitForStarted());
        // Until the other station's booking sleeps in the item update, past
        // its count of the user's loans.
        const QString sleeping = QStringLiteral("SELECT count(*) FROM information_schema.PROCESSLIST "
                                                "WHERE STATE = 'User sleep' AND INFO LIKE '%%1%'")
                                     .arg(nap);
        if (!QTest::qWaitFor([&] { return mysql(sleeping) == "1"; }, 20000)) {
            station.kill();
            station.waitForFinished();
            FAIL() << "the other station did not reach its item update: "
                   << station.readAllStandardOutput().toStdString();
        }
        setPref("limititems", c.limit);
        page("U1", mine);
        EXPECT_EQ(bookout(), c.booked) << c.limit;
        const QStringList shown =
            c.booked ? QStringList{} : QStringList{"User already has items booked, cannot allocate more."};
        EXPECT_EQ(messages(), shown) << c.limit;
        ASSERT_TRUE(station.waitForFinished(30000));
        EXPECT_EQ(QString::fromUtf8(station.readAllStandardOutput()).trimmed(), "booked") << c.limit;
        const QStringList loans = c.booked ? QStringList{mine, other} : QStringList{other};
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid FROM curlist WHERE userid = 'U1' ORDER BY itemid"), loans)
            << c.limit;
        EXPECT_EQ(count(init::dbNames.logbase, "curlist"), c.loans);
    }
}

} // namespace
