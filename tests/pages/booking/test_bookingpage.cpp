// The booking page as the program wires it: keys typed into the real
// fields of the main window, the bookings they make on real SQLite files
// (and once on the live MariaDB server), the transaction number, the
// documents of a multi-item transaction, the pictures, and one run under an
// X server typed by xdotool and read back from a screenshot.
#include "records/booking_fixture.h"
#include "support/painted.h"
#include "support/heldfile.h"
#include "support/cupsjobs.h"
#include "state/clock.h"
#include "records/datastore.h"
#include "state/yield.h"
#include "support/testclock.h"
#include "support/unwritable.h"
#include "x11driver.h"

#include "app/menucommands.h"
#include "app/App.h"
#include "app/partlinks.h"
#include "db/schema.h"
#include "mainwindow/services.h"
#include "pages/details/detailpages.h"
#include "personality/personalitylinks.h"
#include "prefs/prefs.h"
#include "state/appstate.h"
#include "state/enginestate.h"
#include "pages/booking/bookingpage.h"
#include "pages/booking/fieldframes.h"
#include "personality/applypersonality.h"
#include "personality/personalityfiles.h"
#include "print/printrun.h"
#include "pickers/listwindow.h"
#include "records/listrun.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/CalBlock.h"
#include "uicommon/progresswindows.h"
#include "uicommon/smallcontrols.h"
#include "records/openlayout.h"
#include "support/connectcount.h"
#include "support/fakebundle.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QShortcut>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QKeyEvent>
#include <QTest>
#include <QTimeZone>
#include <QWindow>
#include <QScopeGuard>
#include <QTimer>

#include <ctime>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using bookingtest::Databases;

// Counts the window's paints made inside the program's yield: each yield
// asks the window to paint again, as an expose from the window system would.
class PaintsSeenWhileWaiting : public QObject {
public:
    explicit PaintsSeenWhileWaiting(QWidget *w) : m_w(w)
    {
        qApp->installEventFilter(this);
        yielding::setObserver([](quint64, void *self) { static_cast<PaintsSeenWhileWaiting *>(self)->m_w->update(); },
                              this);
    }
    ~PaintsSeenWhileWaiting() override
    {
        yielding::setObserver(nullptr, nullptr);
        qApp->removeEventFilter(this);
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint && yielding::inYield() && o->isWidgetType() &&
            (o == m_w || m_w->isAncestorOf(static_cast<QWidget *>(o))))
            ++seen;
        return false;
    }
    int seen = 0;

private:
    QWidget *m_w;
};

class BookingPage : public Databases {
protected:
    // The program's bundled copy, as its start-up finds it.
    testutil::ProgramsBundle programsBundle;
    void SetUp() override { start(0); }

    void start(int server)
    {
        mainwin::destroyInstance();
        AppState::supportLoc() = support.path();
        app::installMenuCommands();
        // The page as its own library adds it to the window, with the
        // details pages, whose look-ups colour its list's rows, and the
        // window's sides for the record procedures and the personalities.
        bookingpage::link();
        details::link();
        mainwin::linkWindow();
        setUpDatabases(server);
        if (HasFatalFailure() || IsSkipped())
            return;
        // The preferences as the program's window loads them as it opens.
        init::loadprefsWithPersonality();
        mainwin::main &w = mainwin::instance();
        init::data1title = "item";
        init::data2title = "user";
        init::data3title = "location";
        init::numusers = 1;
        init::numitems = 1;
        w.TabPanel1()->setPanelCount(13);
        // Entering the page empties its fields and the item block's design
        // texts.
        w.TabPanel1()->setValue(1);
        w.Toplabel()->setText("Book In/Out");
        w.due()->show();
        w.show();
        QApplication::setActiveWindow(&w);
        rec.ui.clear();
    }
    void TearDown() override
    {
        Databases::TearDown();
        mainwin::destroyInstance();
        QLocale::setDefault(QLocale::c());
    }

    mainwin::main &w() { return mainwin::instance(); }
    static void key(QWidget *field, Qt::Key k) { QTest::keyClick(field, k); }
    void type(QWidget *field, const QString &text, Qt::Key k = Qt::Key_Return)
    {
        static_cast<QLineEdit *>(field)->setText(text);
        key(field, k);
    }
    QString loans() { return rows(init::dbNames.logbase, "SELECT itemid, userid, units FROM curlist ORDER BY itemid").join(' '); }
    QString status(const QString &item)
    {
        return value(init::dbNames.itemsbase, "SELECT itemfield7 FROM items WHERE itemfield0 = ?", {item});
    }
    QStringList messages() { return rec.ui.messages(); }
    // U1 and a new item on the shelf typed in as a scanner types them: the
    // page then proposes the due date.
    void typeUserAndNewItem(const QString &item)
    {
        addItem(item, "IN");
        mainwin::main &m = w();
        m.userid()->setFocus();
        m.userid()->selectAll();
        QTest::keyClicks(m.userid(), "U1");
        key(m.userid(), Qt::Key_Return);
        QTest::keyClicks(m.itemid(), item);
        key(m.itemid(), Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), m.dueback());
    }
    // The same, then the due date typed over the one proposed, and Return.
    void bookOutTypingTheDueDate(const QString &item, const QString &typed)
    {
        ASSERT_NO_FATAL_FAILURE(typeUserAndNewItem(item));
        mainwin::main &m = w();
        m.dueback()->selectAll();
        QTest::keyClicks(m.dueback(), typed);
        key(m.dueback(), Qt::Key_Return);
    }
    static QString prefs(const char *key) { return init::prefsdictionary.Lookup(QLatin1String(key), QString()).toString(); }
    void bookingsOfOneSecondNewestFirst();
    void aStockItemHiredByTimeKeepsTheUnitsOnTheShelfCounted();
};

TEST(TransactionCounter, FollowsTheLeadingWholeNumber)
{
    const QList<QPair<QString, QString>> cases{{"1", "2"},         {"000009", "10"}, {"12abc", "13"},
                                               {"abc", "1"},       {"", "1"},        {"-5", "1"},
                                               {"9223372036854775806", "9223372036854775807"}};
    for (const auto &c : cases)
        EXPECT_EQ(mainwin::nextTransactionCounter(c.first).value_or("<none>"), c.second) << c.first.toStdString();
    for (const QString &tooBig : {QString(20, '9'), QStringLiteral("9223372036854775807")})
        EXPECT_FALSE(mainwin::nextTransactionCounter(tooBig)) << tooBig.toStdString();
}

TEST_F(BookingPage, ResetAdvancesTheNumberOutsideAMultiItemTransaction)
{
    setPref("dispnumpre", "");
    setPref("dispnumbody", "1");
    mainwin::resetbookingscreen();
    EXPECT_EQ(w().transactionid()->text(), "Transaction ID: 2");
    setPref("dispnumbody", "000009");
    mainwin::resetbookingscreen();
    EXPECT_EQ(w().transactionid()->text(), "Transaction ID: 10");

    setPref("multiitem", true);
    w().userid()->setText("U1");
    w().copycat(12)->setText("Ann Lee");
    w().userpic = QPixmap(10, 10);
    w().itemid()->setText("A1");
    mainwin::resetbookingscreen();
    EXPECT_EQ(w().userid()->text(), "U1");
    EXPECT_EQ(w().copycat(12)->text(), "Ann Lee");
    EXPECT_FALSE(w().userpic.isNull());
    EXPECT_EQ(w().itemid()->text(), "");
    EXPECT_EQ(prefs("dispnumbody"), "10");

    // A counter that cannot be advanced is said, and kept.
    setPref("multiitem", false);
    setPref("dispnumbody", QString(20, '9'));
    mainwin::resetbookingscreen();
    EXPECT_EQ(prefs("dispnumbody"), QString(20, '9'));
    EXPECT_EQ(messages().size(), 1);
}

TEST_F(BookingPage, SetUpArrangesThePageForTheMode)
{
    struct Case {
        int mode;
        QString user, due, caption2;
        bool userShown, dueShown, quantityShown;
        bool focusItem;
    };
    const QList<Case> cases{
        {0, "", "", "Quantity", true, true, false, false},
        {2, "**TIME", "", "Quantity", false, false, false, true},
        {6, "", "**LOC", "Quantity", true, false, false, false},
        {7, "", "", "Serial Number", true, false, true, false},
        {10, "", "", "Stage", true, false, true, false},
        {11, "000001", "", "", false, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        w().userid()->clear();
        w().dueback()->clear();
        w().bookquancan()->hide();
        setPref("bookingmode", c.mode);
        mainwin::bookingsetup();
        EXPECT_EQ(w().TabPanel1()->value(), 1);
        EXPECT_EQ(w().userid()->text(), c.user);
        EXPECT_EQ(w().dueback()->text(), c.due);
        EXPECT_EQ(w().ScreenText(2)->text(), c.caption2);
        EXPECT_EQ(!w().userid()->isHidden(), c.userShown);
        EXPECT_EQ(!w().due()->isHidden(), c.dueShown);
        EXPECT_EQ(!w().bookquancan()->isHidden(), c.quantityShown);
        EXPECT_EQ(QApplication::focusWidget(), c.focusItem ? static_cast<QWidget *>(w().itemid()) : w().userid());
        EXPECT_EQ(w().ScreenText(1)->text(), "Item ID");
    }
    // From a location mode to one that asks a due date, as the settings
    // saved over the page change it: the due box does not show the
    // location marker as its date.
    for (const int mode : {0, 1, 4, 5, 12}) {
        SCOPED_TRACE(mode);
        setPref("bookingmode", 6);
        mainwin::bookingsetup();
        ASSERT_EQ(w().dueback()->text(), "**LOC");
        setPref("bookingmode", mode);
        mainwin::bookingsetup();
        EXPECT_FALSE(w().due()->isHidden());
        EXPECT_EQ(w().dueback()->text(), "");
    }
}

TEST_F(BookingPage, SetUpWithoutUsersOpensANewUser)
{
    init::numusers = 0;
    mainwin::bookingsetup();
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_EQ(messages().first(), "You don't have any Users to track, I am creating you a user");
    EXPECT_EQ(w().TabPanel1()->value(), 5);
    EXPECT_EQ(w().Toplabel()->text(), "User Register");
}

TEST_F(BookingPage, OverrideBooksTheNextItemAtOnceOnly)
{
    addUser("U1");
    addItem("A1", "IN");
    addItem("A2", "IN");
    type(w().userid(), "U1");
    EXPECT_EQ(QApplication::focusWidget(), w().itemid());
    type(w().itemid(), "----");
    EXPECT_EQ(w().extramode, "----");
    type(w().itemid(), "A1");
    EXPECT_EQ(loans(), "A1|U1|1");
    EXPECT_EQ(w().extramode, "");
    // The next item stops at its due date.
    w().userid()->setText("U1");
    type(w().itemid(), "A2");
    EXPECT_EQ(QApplication::focusWidget(), w().dueback());
    EXPECT_EQ(loans(), "A1|U1|1");
    // Return in the date books it.
    key(w().dueback(), Qt::Key_Return);
    EXPECT_EQ(loans(), "A1|U1|1 A2|U1|1");
}

// The folder of the databases cannot take a write (a share or stick
// mounted read-only, a full disk) as an item is booked out: the booking is
// refused in words that name the file and say what to do, once; nothing is
// booked, and with the folder writable again the same keys book it.
TEST_F(BookingPage, ABookingIntoAReadOnlyOrFullFolderIsRefusedInPlainWords)
{
    addUser("U1");
    addItem("A1", "IN");
    const QFileInfo log(databaseutils::localdbpath(init::dbNames.logbase));
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    using Kind = testutil::UnwritableFolder::Kind;
    const struct {
        const char *name;
        Kind kind;
        QString tail;
    } cases[] = {
        {"read-only folder", Kind::ReadOnly,
         QStringLiteral("the file or its folder \"%1\" is read-only. Check the rights on that folder and the file, "
                        "then try again.")
             .arg(log.absolutePath())},
        {"full disk", Kind::Full,
         QStringLiteral("the disk it is on is full. Free some space on that disk, then try again.")},
    };
    mainwin::main &m = w();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testutil::UnwritableFolder unwritable(c.kind, log.absolutePath(), scratch.filePath(c.name));
        ASSERT_TRUE(unwritable.ready());
        rec.ui.clear();
        type(m.userid(), "U1");
        type(m.itemid(), "A1");
        ASSERT_EQ(QApplication::focusWidget(), m.dueback());
        key(m.dueback(), Qt::Key_Return);
        ASSERT_EQ(messages().size(), 1) << messages().join("\n---\n").toStdString();
        EXPECT_TRUE(messages().first().startsWith(QStringLiteral("The database file \"")))
            << messages().first().toStdString();
        EXPECT_TRUE(messages().first().endsWith(QStringLiteral("\" could not be written: ") + c.tail))
            << messages().first().toStdString();
        ASSERT_TRUE(unwritable.release());
        EXPECT_EQ(status("A1"), "IN");
        EXPECT_EQ(loans(), "");
    }
    rec.ui.clear();
    type(m.userid(), "U1");
    type(m.itemid(), "A1");
    key(m.dueback(), Qt::Key_Return);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n---\n").toStdString();
    EXPECT_EQ(loans(), "A1|U1|1");
}

// Another station on the same data folder (the sqlite3 shell, a program of
// its own) holds the loans file in a write transaction while a booking is
// typed on the page. A hold of a couple of seconds is waited out, the
// window repainting meanwhile, and the booking is stored once the station
// lets go; a hold past the program's wait is refused in the program's words
// with nothing stored, and the same booking goes through once it ends.
TEST_F(BookingPage, AHoldOfTheLoansFileAtAnotherStationIsWaitedOutWhileBrief)
{
    addUser("U1");
    addItem("A1", "IN");
    addItem("A2", "IN");
    const QString log = databaseutils::localdbpath(init::dbNames.logbase);
    const struct {
        const char *item;
        int letGoAfterSeconds;  // 0: only once the booking has answered
        bool stored;
    } cases[] = {{"A2", 0, false}, {"A1", 2, true}};
    mainwin::main &m = w();
    PaintsSeenWhileWaiting paints(&m);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        rec.ui.clear();
        testutil::HeldFile station(log, c.letGoAfterSeconds);
        ASSERT_TRUE(station.held);
        const quint64 yieldsBefore = yielding::yieldCount();
        paints.seen = 0;
        QElapsedTimer took;
        took.start();
        m.userid()->setFocus();
        m.userid()->selectAll();
        QTest::keyClicks(m.userid(), "U1");
        key(m.userid(), Qt::Key_Return);
        m.itemid()->selectAll();
        QTest::keyClicks(m.itemid(), c.item);
        key(m.itemid(), Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), m.dueback());
        key(m.dueback(), Qt::Key_Return);
        const qint64 waited = took.elapsed();
        EXPECT_LT(waited, 15000);
        // The wait yielded as it went, and the window painted inside it.
        EXPECT_GT(yielding::yieldCount() - yieldsBefore, 10u);
        EXPECT_GT(paints.seen, 0);
        if (c.stored) {
            EXPECT_GE(waited, 1000);
            EXPECT_TRUE(messages().isEmpty()) << messages().join("\n---\n").toStdString();
            EXPECT_EQ(status(c.item), "OUT");
            EXPECT_EQ(value(init::dbNames.logbase, "SELECT userid FROM curlist WHERE itemid = ?", {c.item}), "U1");
        } else {
            EXPECT_EQ(messages(), QStringList{"Another station was changing the same records and did not let go of "
                                              "them in time: nothing was stored. Try again in a moment."});
            EXPECT_EQ(status(c.item), "IN");
            EXPECT_EQ(value(init::dbNames.logbase, "SELECT count(*) FROM log WHERE itemid = ?", {c.item}), "0");
            ASSERT_TRUE(station.release());
            rec.ui.clear();
            type(m.userid(), "U1");
            type(m.itemid(), c.item);
            key(m.dueback(), Qt::Key_Return);
            EXPECT_TRUE(messages().isEmpty()) << messages().join("\n---\n").toStdString();
            EXPECT_EQ(status(c.item), "OUT");
        }
    }
    EXPECT_EQ(loans(), "A1|U1|1 A2|U1|1");
}

TEST_F(BookingPage, AllItemsCodes)
{
    addUser("U1");
    for (const char *id : {"A1", "A2", "A3"}) {
        addItem(id, "OUT", "1", "U1");
        addLoan(id, "U1", 1);
    }
    setPref("dispnumbody", "7");
    const QString before = snapshot();
    type(w().userid(), "U1");
    type(w().itemid(), "+++2");
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(w().userid()->text(), "");
    EXPECT_EQ(prefs("dispnumbody"), "8");

    type(w().userid(), "U1");
    type(w().itemid(), "++++");
    EXPECT_EQ(loans(), "");
    EXPECT_EQ(count(init::dbNames.logbase, "log"), 3);
    for (const char *id : {"A1", "A2", "A3"})
        EXPECT_EQ(status(id), "IN");
    EXPECT_EQ(QApplication::focusWidget(), w().userid());
}

TEST_F(BookingPage, SubModesAskForBothFields)
{
    struct Case {
        QString action, user, item, message;
    };
    const QList<Case> cases{
        {"Set An Items Location", "", "", "Location ID field must be filled in"},
        {"Withdraw Deposit", "U1", "", "Amount field must be filled in"},
        {"Set Item Component", "   ", "A1", "Master Item ID field must be filled in"},
    };
    addUser("U1");
    addItem("A1");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action.toStdString());
        rec.ui.clear();
        w().Toplabel()->setText(c.action);
        w().userid()->setText(c.user);
        type(w().itemid(), c.item);
        EXPECT_EQ(messages(), QStringList{c.message});
    }
}

TEST_F(BookingPage, ReservationDateReadsInTheUsersFormat)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    addUser("U1");
    addItem("A1", "OUT", "1", "U2");
    w().Toplabel()->setText("Reserve Item");
    w().userid()->setText("U1");
    w().dueback()->setText("25/12/2024");
    type(w().itemid(), "A1");
    EXPECT_EQ(value(init::dbNames.logbase, "SELECT seconds FROM reservelist WHERE itemid = 'A1'"), "2024-12-25");

    // An unreadable date is refused.
    rec.ui.clear();
    w().userid()->setText("U1");
    w().dueback()->setText("next week");
    type(w().itemid(), "A1");
    EXPECT_EQ(count(init::dbNames.logbase, "reservelist"), 1);
    const QString example = datastore::stampdate(label::now());
    EXPECT_EQ(messages(), QStringList{QStringLiteral("The reservation date \"next week\" cannot be read as a date. "
                                                     "Type a date such as %1.")
                                          .arg(example)});

    // An emptied box is said with what to type into it.
    rec.ui.clear();
    w().userid()->setText("U1");
    w().dueback()->clear();
    type(w().itemid(), "A1");
    EXPECT_EQ(count(init::dbNames.logbase, "reservelist"), 1);
    EXPECT_EQ(messages(),
              QStringList{QStringLiteral("Type the reservation date into the Reserve Date box, such as %1.").arg(example)});
}

// The reserve mode from the booking menu, the reserve date typed over the
// one proposed, the user and the item typed and Return: the item's look-up
// proposes its own due date, but the reservation keeps the date the user gave.
TEST_F(BookingPage, AReservationMadeByReturnInTheItemBoxKeepsTheReserveDateTyped)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    addUser("U1");
    addItem("A1", "IN", "1", "");
    app::menuparts()->dobuttons(17);
    EXPECT_EQ(w().ScreenText(3)->text(), "Reserve Date");
    QTest::keyClicks(w().userid(), "U1");
    w().dueback()->setFocus();
    w().dueback()->selectAll();
    QTest::keyClicks(w().dueback(), "25/12/2030");
    w().itemid()->setFocus();
    QTest::keyClicks(w().itemid(), "A1");
    key(w().itemid(), Qt::Key_Return);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT userid, seconds, status FROM reservelist WHERE itemid = 'A1'"),
              QStringList{"U1|2030-12-25|Res"});
}

// Reserve Items for Users from the booking menu: the user typed and Return,
// the item typed, the reserve date typed over the one proposed and Return
// in its box. The page takes the dates the Book In/Out page takes as a due
// date, in the same forms, and refuses the same unreadable ones.
TEST_F(BookingPage, TheReserveDateIsReadInTheFormsOfADueDate)
{
    struct Case {
        QLocale locale;
        const char *typed;
        const char *stored; // reservelist's day; nullptr: refused
    };
    const QLocale c = QLocale::c();
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale gb(QLocale::English, QLocale::UnitedKingdom);
    const std::vector<Case> cases{
        {c, "15/03/2027", "2027-03-15"},
        {c, "15.03.2027", "2027-03-15"},
        {c, "15-3-27", "2027-03-15"},
        {c, "15 March 2027", "2027-03-15"},
        {c, "15 Mar 2027", "2027-03-15"},
        {c, "2027-03-15", "2027-03-15"},
        {us, "3/15/27", "2027-03-15"},
        {us, "Mar 15, 2027", "2027-03-15"},
        {de, "15.03.27", "2027-03-15"},
        {c, "31/02/2027", nullptr},
        {c, "next week", nullptr},
        // Only in the user's order: a month 15 is no date there.
        {gb, "15/03/2027", "2027-03-15"},
        {gb, "3/15/2027", nullptr},
        {us, "15/3/2027", nullptr},
    };
    addUser("U1");
    int n = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.locale.name().toStdString() + " \"" + k.typed + "\"");
        QLocale::setDefault(k.locale);
        const QString item = QStringLiteral("R%1").arg(++n);
        addItem(item, "IN", "1", "");
        rec.ui.clear();
        app::menuparts()->dobuttons(17);
        mainwin::main &m = w();
        ASSERT_EQ(QApplication::focusWidget(), m.userid());
        // A refused reservation leaves its ids in their boxes: each is
        // typed over.
        m.userid()->selectAll();
        QTest::keyClicks(m.userid(), "U1");
        key(m.userid(), Qt::Key_Return);
        m.itemid()->setFocus();
        m.itemid()->selectAll();
        QTest::keyClicks(m.itemid(), item);
        m.dueback()->setFocus();
        m.dueback()->selectAll();
        QTest::keyClicks(m.dueback(), QString::fromUtf8(k.typed));
        key(m.dueback(), Qt::Key_Return);
        const QStringList stored =
            rows(init::dbNames.logbase, "SELECT userid, seconds FROM reservelist WHERE itemid = ?", {item});
        if (k.stored) {
            EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
            EXPECT_EQ(stored, QStringList{QStringLiteral("U1|") + QString::fromLatin1(k.stored)});
        } else {
            EXPECT_EQ(messages(),
                      QStringList{QStringLiteral("The reservation date \"%1\" cannot be read as a date. Type a date such as %2.")
                                      .arg(QString::fromUtf8(k.typed).trimmed(), datastore::stampdate(label::now()))});
            EXPECT_TRUE(stored.isEmpty()) << stored.join(' ').toStdString();
        }
    }
}

TEST_F(BookingPage, UserField)
{
    w().dispctrl = mainwin::main::TillQuickQuote;
    QTest::keyClicks(w().userid(), "x");
    EXPECT_EQ(w().userid()->text(), "");
    EXPECT_EQ(messages(), QStringList{"Cannot alter user in Dispatch Mode"});
    w().dispctrl = mainwin::main::PlainBooking;

    // Mode 14: focusing the user field ends an open batch once.
    setPref("bookingmode", 14);
    setPref("dispnumbody", "5");
    bookingpage::Page::of(w())->batchOpen = true;
    w().itemid()->setFocus();
    w().userid()->setFocus();
    EXPECT_EQ(prefs("dispnumbody"), "6");
    w().itemid()->setFocus();
    w().userid()->setFocus();
    EXPECT_EQ(prefs("dispnumbody"), "6");
}

TEST_F(BookingPage, BookingRun)
{
    addUser("U1");
    addItem("A1", "IN");
    addItem("A2", "OUT", "1", "U1");
    addLoan("A2", "U1", 1);
    addItem("A3", "IN");
    addItem("S1", "IN", "10");

    // Empty fields.
    w().userid()->setText("  ");
    w().itemid()->setText("A1");
    mainwin::processbookinout();
    EXPECT_EQ(messages(), QStringList{"User and Item fields must be filled in"});
    EXPECT_EQ(QApplication::focusWidget(), w().userid());

    // A list, each by its own status, in order.
    w().userid()->setText("U1");
    w().itemid()->setText("A1,A2,A3");
    w().BookingBox()->push();
    EXPECT_EQ(loans(), "A1|U1|1 A3|U1|1");
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, status FROM log ORDER BY rowid").join(' '), "A1|OUT A2|IN A3|OUT");

    // "Book In" on an item that is in is refused, even with the panel hidden.
    rec.ui.clear();
    const QString before = snapshot();
    w().Toplabel()->setText("Book In");
    w().userid()->setText("U1");
    w().itemid()->setText("A2");
    w().BookingBox()->push();
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(messages(), QStringList{"Item already booked in"});

    // Quantities: -3 out, 3 in, "abc" refused and kept.
    w().Toplabel()->setText("Book In/Out");
    w().bookquancan()->show();
    w().due()->hide();
    const QList<QPair<QString, QString>> steps{{"-3", "S1|U1|3"}, {"3", ""}};
    for (const auto &s : steps) {
        w().bookquancan()->show();
        w().userid()->setText("U1");
        w().itemid()->setText("S1");
        type(w().BookQuantity(), s.first);
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, userid, units FROM curlist WHERE itemid = 'S1'").join(' '), s.second)
            << s.first.toStdString();
    }
    rec.ui.clear();
    const QString kept = snapshot();
    w().bookquancan()->show();
    w().userid()->setText("U1");
    w().itemid()->setText("S1");
    type(w().BookQuantity(), "abc");
    EXPECT_EQ(snapshot(), kept);
    EXPECT_EQ(w().BookQuantity()->text(), "abc");
    EXPECT_EQ(messages(), QStringList{"The quantity must be a number"});
}

// The shipped personality's user fields as its captions name them on the
// user page: a user whose Name, Surname and Address are typed in those
// boxes, booked out on this page, is named by the item's booking history
// (its "Name" column) with the name, not the address.
// The attendance and operation managers' one row of the booking menu opens
// the page as "Book In"; every scan there is recorded, also of an item that
// is in (each of those was refused as already booked in), and the item
// keeps the status the mode gives it. "Seperate Book In/Out" beside them:
// its "Book In" page still refuses an item that is in.
TEST_F(BookingPage, TheManagersBookInRowRecordsEveryScan)
{
    struct Case {
        int mode;
        QString log, status;
        QStringList messages;
    };
    const QList<Case> cases{
        {12, "A1|U1|IN A1|U1|IN", "IN", {}},
        {9, "A1|U1|Done A1|U1|Done", "Done", {}},
        {4, "", "IN", {"Item already booked in", "Item already booked in"}},
    };
    addUser("U1");
    for (const Case &c : cases) {
        exec(init::dbNames.logbase, "DELETE FROM log");
        exec(init::dbNames.itemsbase, "DELETE FROM items WHERE itemfield0 = 'A1'");
        addItem("A1", "IN");
        setPref("bookingmode", c.mode);
        setPref("processname", "Done");
        rec.ui.clear();
        app::menuparts()->dobuttons(60);
        ASSERT_EQ(w().Toplabel()->text(), "Book In") << c.mode;
        for (int scan = 0; scan < 2; ++scan) {
            w().userid()->setFocus();
            w().userid()->selectAll();
            QTest::keyClicks(w().userid(), "U1");
            key(w().userid(), Qt::Key_Return);
            w().itemid()->setFocus();
            w().itemid()->selectAll();
            QTest::keyClicks(w().itemid(), "A1");
            key(w().itemid(), Qt::Key_Return);
        }
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, userid, status FROM log ORDER BY rowid").join(' '), c.log)
            << c.mode;
        EXPECT_EQ(status("A1"), c.status) << c.mode;
        EXPECT_EQ(loans(), "") << c.mode;
        EXPECT_EQ(messages(), c.messages) << c.mode;
    }
}

TEST_F(BookingPage, TheItemHistoryNamesTheUserTheShippedCaptionsName)
{
    // The personality as the bundled support folder brings it.
    const QString shipped = testutil::env("HX_SOURCE_DIR") + "/share/HalvexPro/support/Personalities/Default";
    const QString target = QDir(personality::GetPersonalitiesFolder()).filePath("Default");
    QDirIterator files(shipped, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString from = files.next();
        const QString to = QDir(target).filePath(QDir(shipped).relativeFilePath(from));
        QDir().mkpath(QFileInfo(to).path());
        QFile::remove(to);
        ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
    }
    init::loadPersonality(QStringLiteral("Default"));
    // The user page's box beside the caption of that text, by its column.
    auto columnCaptioned = [this](const QString &caption) {
        for (int c = 9; c <= 26; ++c) {
            kinds::Label *label = w().Fieldlabel(c);
            if (!label || label->text() != caption)
                continue;
            for (int column = 0; column <= 20; ++column)
                if (QLineEdit *box = w().Userfield(column);
                    box && box->parentWidget() == label->parentWidget() && box->geometry().top() == label->geometry().top())
                    return column;
        }
        return -1;
    };
    const int name = columnCaptioned("Name"), address = columnCaptioned("Address");
    ASSERT_GE(name, 1);
    ASSERT_GE(address, 1);
    ASSERT_TRUE(exec(init::dbNames.userbase,
                     QStringLiteral("INSERT INTO users (userfield0, userfield%1, userfield%2) VALUES ('U7', 'Ann', "
                                    "'1 High Street')")
                         .arg(name)
                         .arg(address)));
    addItem("I7", "IN");
    type(w().userid(), "U7");
    type(w().itemid(), "I7");
    key(w().dueback(), Qt::Key_Return);
    ASSERT_EQ(status("I7"), "OUT") << messages().join("\n").toStdString();

    // The item page, its booking history shown with the item.
    setPref("itemdefault", 1);
    w().TabPanel1()->setValue(4);
    datastore::dbitemgoto("I7", "items", 0);
    ASSERT_EQ(w().ListBox2()->Cell(0, 2), "U7");
    EXPECT_EQ(w().ListBox2()->Cell(0, 3), "Ann");
}

// Bookings and moves typed on this page within one second, as a scanner
// types a book-out and its return: the item page's lists, newest first,
// show the last of them on top.
void BookingPage::bookingsOfOneSecondNewestFirst()
{
    // Every booking of the run in the one second.
    const QDateTime second(QDate(2026, 3, 4), QTime(10, 20, 30));
    testutil::setClock([second] { return second; });
    const auto restore = qScopeGuard([] { testutil::setClock({}); });
    struct Step {
        QString action, first, item;
    };
    struct Case {
        QString list;
        int layer; // "itemdefault": 3 "Item Booking History", 4 "Item Location History"
        int column;
        QList<Step> steps;
        QString shown; // the column's cells, top to bottom
    };
    const QList<Case> cases{
        {"Booking History", 3, 4,
         {{"Book In/Out", "U1", "I8"}, {"Book In/Out", "U1", "I8"}, {"Book In/Out", "U1", "I8"}, {"Book In/Out", "U1", "I8"}},
         "IN OUT IN OUT"},
        {"Location History", 4, 2,
         {{"Set An Items Location", "L1", "I9"}, {"Set An Items Location", "L2", "I9"}, {"Set An Items Location", "L3", "I9"}},
         "L3 L2 L1"},
    };
    addUser("U1");
    for (const char *id : {"L1", "L2", "L3"})
        ASSERT_TRUE(exec(init::dbNames.locbase, "INSERT INTO locations (locfield0, locfield1) VALUES (?, 'Store')", {id}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.list.toStdString());
        addItem(c.steps.first().item, "IN");
        for (const Step &s : c.steps) {
            w().TabPanel1()->setValue(1);
            w().Toplabel()->setText(s.action);
            w().userid()->setFocus();
            w().userid()->selectAll();
            QTest::keyClicks(w().userid(), s.first);
            key(w().userid(), Qt::Key_Return);
            QTest::keyClicks(w().itemid(), s.item);
            key(w().itemid(), Qt::Key_Return);
            // A book-out waits on its due date; Return takes the one proposed.
            if (QApplication::focusWidget() == w().dueback())
                key(w().dueback(), Qt::Key_Return);
        }
        setPref("itemdefault", c.layer);
        w().TabPanel1()->setValue(4);
        datastore::dbitemgoto(c.steps.first().item, "items", 0);
        ASSERT_EQ(w().historytag()->text(), c.list);
        QStringList shown;
        for (int row = 0; row < w().ListBox2()->ListCount(); ++row)
            shown << w().ListBox2()->Cell(row, c.column);
        EXPECT_EQ(shown.join(' '), c.shown) << messages().join("\n").toStdString();
    }
}

TEST_F(BookingPage, TheItemsListsShowBookingsOfOneSecondNewestFirst) { bookingsOfOneSecondNewestFirst(); }

// The run's own settings and another page's trade places while the test
// makes or reads that page's databases through the run-wide names.
class Traded {
public:
    explicit Traded(datastore::RunSettings &other) : m_other(other) { trade(); }
    ~Traded() { trade(); }
    Traded(const Traded &) = delete;
    Traded &operator=(const Traded &) = delete;

private:
    void trade()
    {
        std::swap(datastore::runSettings().connection, m_other.connection);
        std::swap(datastore::runSettings().names, m_other.names);
    }
    datastore::RunSettings &m_other;
};

// A page handed settings other than the run's (databases of other names in
// another folder, preferences and record words of its own), typed into:
// its user look-up, hand-over, hire, reservations, location move, kit and
// return refusal read and write those databases and words, and the run's
// own databases stay as they were.
TEST_F(BookingPage, APageHandedOtherSettingsBooksInItsOwnDatabases)
{
    datastore::RunSettings other = datastore::runSettings();
    other.connection.datalocation = support.path() + "/shop";
    ASSERT_TRUE(QDir().mkpath(other.connection.datalocation));
    other.names.itemsbase = "shopitems";
    other.names.userbase = "shopusers";
    other.names.locbase = "shoploc";
    other.names.logbase = "shoplog";
    other.titles = {"gadget", "member", "shelf"};
    {
        const Traded shop(other);
        bookingdb::createTables();
        addUser("U1", "Ann", "Lee");
        addUser("U2", "Bob", "Ray");
        addItem("H1", "OUT", "0", "U1");
        addLoan("H1", "U1", 1, "2026-03-20");
        // K1 is overdue with U2.
        addItem("K1", "OUT", "0", "U2");
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield9 = '2026-03-01' WHERE itemfield0 = 'K1'"));
        addLoan("K1", "U2", 1, "2026-03-01", "Bob", "Ray");
        addItem("R1", "IN", "5");
        ASSERT_TRUE(exec(init::dbNames.locbase, "INSERT INTO locations (locfield0, locfield1, locfield2) VALUES ('L9', 'Store', '3')"));
    }
    const QString runOwn = snapshot();
    // The page the start wired gives way to one handed the other settings.
    delete bookingpage::Page::of(w());
    const auto page = std::make_unique<bookingpage::Page>(w(), true, other);
    auto typeInto = [](QWidget *field, const QString &text) {
        field->setFocus();
        static_cast<QLineEdit *>(field)->selectAll();
        QTest::keyClicks(field, text);
        key(field, Qt::Key_Return);
    };

    // The user look-up: the user, the current items and the overdue warning.
    w().Toplabel()->setText("Book Out");
    typeInto(w().userid(), "U2");
    EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
    EXPECT_EQ(QApplication::focusWidget(), w().itemid());
    EXPECT_EQ(w().ListBox9()->ListCount() > 0 ? w().ListBox9()->Cell(0, 2) : QString(), "K1");
    EXPECT_EQ(w().comment()->text(), "This user has overdue items");

    struct Step {
        QString action, user, item;
        QString due;      // typed over the proposed due date, or the reserve date
        QString quantity; // typed into the quantity panel
        QString hire;     // the page's "duedatequantity" from this step on
        QString sql;      // read in the page's log database after the step
        QStringList stored, messages;
        QString question; // how the last question asked begins
    };
    const QList<Step> steps{
        // H1 goes from U1 to U2: both names are read for the hand-over.
        {"Book Out", "U2", "H1", "", "", "", "SELECT itemid, userid, username FROM curlist ORDER BY itemid",
         {"H1|U2|Bob", "K1|U2|Bob"}, {}, "This gadget is already booked out"},
        {"Book Out", "U2", "R1", "2026-03-13", "", "Daily", "SELECT units FROM curlist WHERE itemid = 'R1'", {"3"}, {}, ""},
        {"Reserve Item", "U1", "R1", "2030-12-25", "", "", "SELECT userid, seconds FROM reservelist", {"U1|2030-12-25"}, {}, ""},
        {"Reserve Item", "U2", "R1", "2030-12-26", "", "", "SELECT userid FROM reservelist ORDER BY gen", {"U1", "U2"}, {},
         "This Gadget is reserved by another Lee,Ann"},
        {"Cancel Reservation", "U1", "R1", "", "", "", "SELECT userid FROM reservelist", {"U2"}, {}, ""},
        {"Set An Gadgets Location", "L9", "H1", "", "", "", "SELECT itemid, locid FROM loclist", {"H1|L9"}, {}, ""},
        {"Set Gadget Component", "H1", "R1", "", "", "", "SELECT masteritemid, itemid FROM complist", {"H1|R1"}, {}, ""},
        // A return of more units than the loan holds is refused in the page's words.
        {"Book In/Out", "U2", "K1", "", "3", "", "SELECT units FROM curlist WHERE itemid = 'K1'", {"1"},
         {"This member has only 1 of this gadget booked out"}, ""},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE((s.action + " " + s.item).toStdString());
        rec.ui.clear();
        if (!s.hire.isEmpty())
            other.prefs.setValue("duedatequantity", s.hire);
        w().Toplabel()->setText(s.action);
        w().bookquancan()->setVisible(!s.quantity.isEmpty());
        typeInto(w().userid(), s.user);
        const bool reserving = s.action.startsWith("Reserve");
        if (reserving) {
            // Return in the due date box would book: the date is typed and
            // the item's Return reserves.
            w().dueback()->setFocus();
            w().dueback()->selectAll();
            QTest::keyClicks(w().dueback(), s.due);
        }
        if (!s.quantity.isEmpty()) {
            w().itemid()->setText(s.item);
            typeInto(w().BookQuantity(), s.quantity);
        } else {
            typeInto(w().itemid(), s.item);
        }
        if (QApplication::focusWidget() == w().dueback()) {
            if (!reserving && !s.due.isEmpty())
                typeInto(w().dueback(), s.due);
            else
                key(w().dueback(), Qt::Key_Return);
        }
        EXPECT_EQ(messages(), s.messages);
        if (!s.question.isEmpty()) {
            const QString asked = rec.ui.questions().value(rec.ui.questions().size() - 1);
            EXPECT_TRUE(asked.startsWith(s.question)) << asked.toStdString();
        }
        const Traded shop(other);
        EXPECT_EQ(rows("shoplog", s.sql), s.stored);
    }
    EXPECT_EQ(snapshot(), runOwn);
    for (const char *table : {"loclist", "complist"})
        EXPECT_EQ(count(init::dbNames.logbase, table), 0) << table;
}

// A page handed settings other than the run's asks them whether the
// database is read only: their preference "readonly" or their user level 5
// refuses the item typed in, while the run's own settings would book it;
// settings that are neither book it.
TEST_F(BookingPage, APageHandedOtherSettingsIsReadOnlyByThem)
{
    struct Case {
        const char *name;
        bool readonlyPref;
        int userLevel;
        QString loans;
        QStringList messages;
    };
    const QList<Case> cases{
        {"the preference", true, 0, "", {"This database is read only"}},
        {"user level 5", false, 5, "", {"This database is read only"}},
        {"neither", false, 3, "A1|U1|1", {}},
    };
    addUser("U1");
    addItem("A1");
    setPref("skipdueback", true);
    setPref("readonly", false);
    init::userlevel = 0;
    const QString before = snapshot();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        datastore::RunSettings other = datastore::runSettings();
        other.prefs.setValue("readonly", c.readonlyPref);
        other.userLevel = c.userLevel;
        delete bookingpage::Page::of(w());
        const auto page = std::make_unique<bookingpage::Page>(w(), true, other);
        rec.ui.clear();
        w().Toplabel()->setText("Book In/Out");
        type(w().userid(), "U1");
        w().itemid()->setFocus();
        QTest::keyClicks(w().itemid(), "A1");
        key(w().itemid(), Qt::Key_Return);
        EXPECT_EQ(messages(), c.messages);
        EXPECT_EQ(loans(), c.loans);
        if (c.loans.isEmpty())
            EXPECT_EQ(snapshot(), before);
    }
}

TEST_F(BookingPage, BadIdsReachTheEngineOnlyBound)
{
    addUser("U1");
    addItem("A1");
    const QString before = snapshot();
    for (const QString &id : {QStringLiteral("x' OR '1'='1"), QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("a\x01b"),
                              QString(200, 'Z')}) {
        w().userid()->setText(id);
        w().itemid()->setText(id);
        mainwin::processbookinout();
        EXPECT_EQ(snapshot(), before) << id.toStdString();
    }
}

// Items picked for a booking through the page's look-up button wait as the
// layout page's batch; a print that is for one record or one transaction
// prints once, not once per item picked: the item page's File > Print and
// the documents the end of the transaction prints.
TEST_F(BookingPage, TheItemPagesPrintIsTheShownItemsLabelAfterAPickForABooking)
{
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_FALSE(templates.isEmpty());
    ASSERT_TRUE(QDir().mkpath(templates));
    QFile::remove(QDir(templates).filePath("Item List"));
    ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") +
                                "/share/HalvexPro/support/Personalities/Default/English/DefaultLists/Item List",
                            QDir(templates).filePath("Item List")));
    testutil::CupsQueue queue;
    if (!queue.open("hxraw"))
        HX_MISSING("the private cupsd with its raw queue hxraw");
    setPref("defaultprinter", "hxraw");
    setPref("hideprintdialog", true);
    addUser("U1");
    addItem("B1");
    addItem("B2");
    const QByteArray oneLabel = "<Label|T=0|L=0|A=1|D=1|W=50|H=25||,|PW=50|PH=25|False|>\r<Vers=0>\r"
                                "<Title=ItemLabel>\r<Header=0>\r</Header>\r<Text|X=1|Y=1|W=40|H=6|Data=Hi|"
                                "Font=Arial|Size=9|Style=|Align=Left|>\r<Footer=0>\r</Footer>\r";
    ASSERT_TRUE(QDir().mkpath(QDir(templates).filePath("CurrentItem")));
    ASSERT_TRUE(testutil::writeFile(QDir(templates).filePath("CurrentItem/ItemLabel"), oneLabel));
    ASSERT_TRUE(testutil::writeFile(QDir(templates).filePath("Shipping Receipt"), oneLabel));
    app::linkParts();
    // Both items picked in the picker, as the user clicks them.
    const auto pickBoth = [&] {
        w().TabPanel1()->setValue(0);
        mainwin::dobuttons(0);
        ASSERT_EQ(w().TabPanel1()->value(), 1);
        QTimer pick;
        QObject::connect(&pick, &QTimer::timeout, [&] {
            pickers::ListWindow *p = pickers::ListWindow::current();
            if (!p || !p->isVisible() || p->ListBox1()->ListCountDOD() < 2)
                return;
            pick.stop();
            QWidget *rows = p->ListBox1()->viewport();
            QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(30, 5));
            QTest::mouseClick(rows, Qt::LeftButton, Qt::ControlModifier, QPoint(30, 22 + 5));
            QTest::mouseClick(p->PushButton1(), Qt::LeftButton, {}, QPoint(5, 5));
        });
        pick.start(10);
        QTest::mouseClick(w().Canvas14(), Qt::LeftButton, {}, QPoint(5, 5));
        pick.stop();
        ASSERT_EQ(w().itemid()->text(), "B1,B2");
        ASSERT_EQ(w().globquant, "B1,*\rB2,*\r");
    };
    const auto showB1 = [&] {
        w().TabPanel1()->setValue(4);
        w().Toplabel()->setText(init::data1title + " Details");
        datastore::dbitemgoto("B1", "items", 0);
    };
    const struct {
        const char *route;
        std::function<void()> print;
    } cases[] = {
        {"the item page's File > Print",
         [&] {
             showB1();
             App::menuCommand(QStringLiteral("FilePrint"));
         }},
        {"the end of the transaction",
         [&] {
             setPref("receipt", true);
             setPref("dispnumpre", "D-");
             setPref("dispnumbody", "41");
             w().transactionid()->setText("Transaction ID: D-41");
             w().userid()->setText("U1");
             QTest::mouseClick(w().BookingBox1(), Qt::LeftButton, {}, QPoint(5, 5));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.route);
        rec.ui.clear();
        pickBoth();
        if (HasFatalFailure())
            return;
        c.print();
        const QByteArray label = queue.nextJob();
        ASSERT_TRUE(label.startsWith("%PDF")) << label.left(40).toStdString() << messages().join("\n").toStdString();
        const QString pdf = QDir(support.path()).filePath("label.pdf");
        ASSERT_TRUE(testutil::writeFile(pdf, label));
        QProcess info;
        info.start("pdfinfo", {pdf});
        ASSERT_TRUE(info.waitForFinished(10000));
        const QString labelInfo = QString::fromUtf8(info.readAllStandardOutput());
        EXPECT_TRUE(labelInfo.contains(QRegularExpression("Pages:\\s+1\\n"))) << labelInfo.toStdString();
    }
}

TEST_F(BookingPage, EndOfATransactionPrintsItsDocuments)
{
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_FALSE(templates.isEmpty());
    for (const char *name : {"Shipping Receipt", "Address Label"}) {
        QFile f(QDir(templates).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<Label|T=0|L=0|A=1|D=1|W=50|H=25|||PW=50|PH=25|>\r<Header>\r</Header>\r");
    }
    QStringList printed, custom;
    // The page printer's job as the page starts it: the layout loaded and
    // the page's fields as they are when the job's print dialog opens over
    // the main window (cancelled here, so nothing reaches a printer).
    QTimer printDialog;
    QObject::connect(&printDialog, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        mainwin::main &m = mainwin::instance();
        printed << QFileInfo(mainwin::transactionDocument().doc.file.labellayoutname).fileName();
        custom << m.labstart(2)->text() + "|" + m.labstart(3)->text();
        QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    printDialog.start(50);
    setPref("dispnumpre", "D-");
    setPref("dispnumbody", "41");
    setPref("receipt", true);
    setPref("PrintAddressNote", true);
    w().transactionid()->setText("Transaction ID: D-41");
    w().userid()->setText("  U1 ");
    mainwin::multiitemmodeendbatch();
    EXPECT_EQ(printed, (QStringList{"Shipping Receipt", "Address Label"}));
    EXPECT_EQ(custom, (QStringList{"D-41|U1", "D-41|U1"}));
    EXPECT_EQ(w().transactionid()->text(), "Transaction ID: D-42");
    EXPECT_EQ(w().userid()->text(), "");

    // A missing, an empty and a binary layout: one message each, the page
    // still cleared.
    printDialog.stop();
    QFile::remove(QDir(templates).filePath("Shipping Receipt"));
    QFile(QDir(templates).filePath("Address Label")).open(QIODevice::WriteOnly);
    {
        QFile bin(QDir(templates).filePath("Invoice"));
        ASSERT_TRUE(bin.open(QIODevice::WriteOnly));
        bin.write(QByteArray("\x00\x01\x02", 3));
    }
    setPref("PrintInvoice", true);
    rec.ui.clear();
    w().userid()->setText("U1");
    mainwin::multiitemmodeendbatch();
    EXPECT_EQ(messages().size(), 3) << messages().join("\n").toStdString();
    for (const QString &m : messages())
        EXPECT_TRUE(m.contains("was not printed")) << m.toStdString();
    EXPECT_EQ(w().userid()->text(), "");
    EXPECT_EQ(w().transactionid()->text(), "Transaction ID: D-43");
}

TEST_F(BookingPage, BrowsingAMultiPick)
{
    for (const char *id : {"A1", "A2", "A3"})
        addItem(id);
    w().itemid()->setText("A1,A2,A3");
    w().bookingViewingItem = 0;
    w().recordBrowseLbl()->setText("1");
    w().recordBrowsePrev()->setEnabled(false);
    auto click = [](QWidget *arrow) { QTest::mouseClick(arrow, Qt::LeftButton, {}, QPoint(5, 5)); };
    for (QWidget *a : {static_cast<QWidget *>(w().recordBrowseNext()), static_cast<QWidget *>(w().recordBrowsePrev())}) {
        a->setParent(w().content());
        a->setGeometry(10, 10, 18, 18);
        a->show();
    }
    struct Step {
        QWidget *arrow;
        QString label;
        bool prev, next;
    };
    const QList<Step> steps{{w().recordBrowseNext(), "2", true, true},
                            {w().recordBrowseNext(), "3", true, false},
                            {w().recordBrowseNext(), "3", true, false},
                            {w().recordBrowsePrev(), "2", true, true}};
    for (const Step &s : steps) {
        if (s.arrow->isEnabled())
            click(s.arrow);
        EXPECT_EQ(w().recordBrowseLbl()->text(), s.label);
        EXPECT_EQ(w().recordBrowsePrev()->isEnabled(), s.prev);
        EXPECT_EQ(w().recordBrowseNext()->isEnabled(), s.next);
    }
    EXPECT_EQ(w().itemid()->text(), "A1,A2,A3");
    // A list shortened under the arrows: the previous arrow stays within it.
    w().itemid()->setText("A1");
    w().bookingViewingItem = 2;
    w().recordBrowsePrev()->setEnabled(true);
    click(w().recordBrowsePrev());
    EXPECT_EQ(w().bookingViewingItem, 0);
    EXPECT_EQ(w().recordBrowseLbl()->text(), "1");
}

TEST(BookingPanel, InstructionLines)
{
    init::data1title = "item";
    init::data2title = "user";
    init::data3title = "location";
    struct Case {
        QString action;
        bool due;
        int mode;
        QString title, pairing;
        int firstBaseline;
    };
    const QList<Case> cases{
        {"Book In/Out", true, 0, "To Book Items In Or Out", "From The Item And User", 20},
        {"Book In/Out", false, 6, "To Change An Items Location", "From The User And Item", 60},
        {"Reserve Item", false, 0, "To Reserve A Item", "From The User And Item", 60},
        {"Book In/Out", false, 14, "To Check A Item", "From The User And Item", 60},
        {"Set Item Component", true, 0, "To Allocate A Component", "From The Item And The Other Item", 20},
    };
    for (const Case &c : cases) {
        const QList<mainwin::PanelLine> lines = mainwin::instructionLines(datastore::runSettings().titles, c.action, c.due, datastore::BookingMode(c.mode));
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[0].text, c.title);
        EXPECT_EQ(lines[0].baseline, c.firstBaseline);
        EXPECT_EQ(lines[2].text, c.pairing);
        EXPECT_EQ(lines.size(), c.due ? 8 : 4);
    }
}

TEST_F(BookingPage, CalendarOpensAboveItsButtonAndClearScreenKeepsABatchUser)
{
    mainwin::main &m = w();
    ButtonBox *button = m.Canvas15();
    button->setParent(m.content());
    button->setGeometry(300, 400, 21, 20);
    button->show();
    button->push();
    CalBlock *cal = m.CalBlock1(0);
    EXPECT_TRUE(cal->isVisible());
    // Today by the program's one clock (the fixture's fixed day).
    const QDate today = label::now().date();
    EXPECT_EQ(cal->iddate2.date(), today);
    EXPECT_EQ(cal->iddate(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(cal->mapTo(m.content(), QPoint(0, cal->height())), QPoint(300, 400));

    setPref("multiitem", true);
    setPref("dispnumbody", "3");
    m.userid()->setText("U1");
    m.itemid()->setText("A1");
    m.BookingBox2()->push();
    EXPECT_EQ(m.userid()->text(), "U1");
    EXPECT_EQ(m.itemid()->text(), "");
    EXPECT_EQ(prefs("dispnumbody"), "3");
    EXPECT_EQ(QApplication::focusWidget(), m.userid());
}

// The batch modes keep one user for a run of scans without the "multiitem"
// preference: in "Batch Location Manager" (and the ticket match) each item
// scanned after the user is booked to that user under one transaction
// number, book-outs and book-ins alike, until "Change User" ends the run.
// The booking itself used to put the focus back into the user field, whose
// focus ends an open run: from the second scan on the user was gone and the
// item refused with "No such User".
TEST_F(BookingPage, ABatchModeBooksEveryScanToTheUserKept)
{
    addUser("U1");
    addItem("A1", "IN");
    addItem("A2", "NEW");
    addItem("A3", "OUT", "1", "U1");
    addLoan("A3", "U1", 1);
    mainwin::main &m = w();
    // The ticket match records a book-out as "SCANNED".
    const struct {
        int mode;
        const char *log;
    } cases[] = {
        {13, "A1|U1|OUT|7 A2|U1|OUT|7 A3|U1|IN|7"},
        {14, "A1|U1|SCANNED|7 A2|U1|SCANNED|7 A3|U1|IN|7"},
    };
    for (const auto &c : cases) {
        const int mode = c.mode;
        SCOPED_TRACE(mode);
        ASSERT_TRUE(exec(init::dbNames.logbase, "DELETE FROM log"));
        setPref("bookingmode", mode);
        setPref("multiitem", false);
        setPref("dispnumbody", "7");
        mainwin::bookingsetup();
        ASSERT_EQ(QApplication::focusWidget(), m.userid());
        QTest::keyClicks(m.userid(), "U1");
        key(m.userid(), Qt::Key_Return);
        // Two book-outs, then a book-in, each typed as a scanner types it.
        for (const char *item : {"A1", "A2", "A3"}) {
            ASSERT_EQ(QApplication::focusWidget(), m.itemid()) << item;
            QTest::keyClicks(m.itemid(), item);
            key(m.itemid(), Qt::Key_Return);
            EXPECT_EQ(m.userid()->text(), "U1") << item;
        }
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, userid, status, dispnum FROM log ORDER BY rowid").join(' '),
                  c.log);
        EXPECT_EQ(prefs("dispnumbody"), "7");
        // "Change User" ends the run: the next user gets the next number.
        QTest::mouseClick(m.BookingBox1(), Qt::LeftButton);
        EXPECT_EQ(m.userid()->text(), "");
        EXPECT_EQ(prefs("dispnumbody"), "8");
        EXPECT_EQ(m.transactionid()->text(), "Transaction ID: 8");
        // Back as it was for the next mode.
        ASSERT_TRUE(exec(init::dbNames.logbase, "DELETE FROM curlist WHERE itemid <> 'A3'"));
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield7 = 'IN', itemfield12 = '', itemfield29 = '1' WHERE itemfield0 IN ('A1', 'A2')"));
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield7 = 'OUT', itemfield12 = 'U1' WHERE itemfield0 = 'A3'"));
        addLoan("A3", "U1", 1);
        rec.ui.clear();
    }
}

// The same run of stock items counted with "Book Multiples Of The Same
// Item": the quantity box books each scan, and a quantity refused leaves
// the focus with the item for the next scan of the same user.
TEST_F(BookingPage, ABatchModeBooksEveryCountedScanToTheUserKept)
{
    addUser("U1");
    addItem("S1", "IN", "10");
    addItem("S2", "IN", "10");
    addItem("S3", "IN", "10");
    mainwin::main &m = w();
    setPref("bookingmode", 13);
    setPref("multiitem", false);
    setPref("batchmode", true);
    setPref("dispnumbody", "7");
    mainwin::bookingsetup();
    QTest::keyClicks(m.userid(), "U1");
    key(m.userid(), Qt::Key_Return);
    const QList<QPair<QString, QString>> scans{{"S1", "2"}, {"S2", "30"}, {"S3", "3"}};
    for (const auto &scan : scans) {
        SCOPED_TRACE(scan.first.toStdString());
        ASSERT_EQ(QApplication::focusWidget(), m.itemid());
        m.itemid()->selectAll();
        QTest::keyClicks(m.itemid(), scan.first);
        key(m.itemid(), Qt::Key_Return);
        // The count typed replaces the "1" proposed, with no selecting first.
        ASSERT_EQ(QApplication::focusWidget(), m.BookQuantity());
        QTest::keyClicks(m.BookQuantity(), scan.second);
        key(m.BookQuantity(), Qt::Key_Return);
        EXPECT_EQ(m.userid()->text(), "U1");
    }
    EXPECT_EQ(messages(), QStringList{"You cannot book this out as there are not enough available"});
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, userid, status, dispnum, units FROM log ORDER BY rowid").join(' '),
              "S1|U1|OUT|7|2 S3|U1|OUT|7|3");
    EXPECT_EQ(prefs("dispnumbody"), "7");
}

// "Change User" clicked after a user's look-up, with one booking at a time
// and after a booking of a multi-item transaction (where the user stays on
// the page), and "++++" (all back in) or "+++1" (all extended) typed as the
// item with one booking at a time: the page waits for the next user with
// nothing of the last one shown, neither the id, the name and department,
// the overdue warning nor the current items, and the bookings stay as made.
TEST_F(BookingPage, ChangeUserLeavesNothingOfTheUserShown)
{
    addUser("U1");
    // A1 is overdue with U1.
    addItem("A1", "OUT", "1", "U1");
    addLoan("A1", "U1", 1);
    addItem("A2", "IN");
    mainwin::main &m = w();
    ButtonBox *changeUser = m.BookingBox1();
    ASSERT_TRUE(changeUser->isVisible());
    const struct {
        const char *name;
        bool multiitem, bookFirst;
        const char *typed; // into the item box instead of the click
        const char *loansAfter;
    } cases[] = {
        {"one booking at a time", false, false, nullptr, "A1|U1|1"},
        {"a multi-item transaction", true, true, nullptr, "A1|U1|1 A2|U1|1"},
        {"every loan extended", false, false, "+++1", "A1|U1|1 A2|U1|1"},
        {"every loan back in", false, false, "++++", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setPref("multiitem", c.multiitem);
        // Overdue again, after the extension of the case before.
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield9 = '2026-03-01' WHERE itemfield0 = 'A1'"));
        m.userid()->setFocus();
        QTest::keyClick(m.userid(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(m.userid(), "U1");
        key(m.userid(), Qt::Key_Return);
        ASSERT_EQ(m.comment()->text(), "This user has overdue items");
        if (c.bookFirst) {
            QTest::keyClicks(m.itemid(), "A2");
            key(m.itemid(), Qt::Key_Return);
            key(m.dueback(), Qt::Key_Return);
        }
        ASSERT_EQ(m.userid()->text(), "U1");
        ASSERT_TRUE(m.copycat(12)->text().contains("Ann Lee")) << m.copycat(12)->text().toStdString();
        ASSERT_GE(m.ListBox9()->ListCount(), 1);
        if (c.typed) {
            QTest::keyClicks(m.itemid(), c.typed);
            key(m.itemid(), Qt::Key_Return);
        } else {
            QTest::mouseClick(changeUser, Qt::LeftButton);
        }
        EXPECT_EQ(m.userid()->text(), "");
        EXPECT_EQ(m.copycat(12)->text(), "");
        EXPECT_EQ(m.comment()->text(), "");
        EXPECT_EQ(m.ListBox9()->ListCount(), 0);
        EXPECT_TRUE(m.userpic.isNull());
        EXPECT_EQ(QApplication::focusWidget(), m.userid());
        EXPECT_EQ(loans(), c.loansAfter);
    }
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

// "+++1" typed as the item extends every loan of the user: an overdue
// single item and the two units of a stock item another user also holds
// from, each due a loan period from now, with the units and the stock as
// they were.
TEST_F(BookingPage, ExtendAllMovesEveryLoanOnAndKeepsItsUnits)
{
    addUser("U1");
    addUser("U2", "Bob", "Jones");
    addItem("A1", "OUT", "0", "U1");
    addLoan("A1", "U1", 1, "2026-03-01");
    addItem("S1", "OUT", "2", "U1");
    addLoan("S1", "U1", 2, "2026-03-05");
    addLoan("S1", "U2", 1, "2026-03-20", "Bob", "Jones");
    setPref("loanperiod", "7");
    setPref("multiitem", false);
    mainwin::main &m = w();
    QTest::keyClicks(m.userid(), "U1");
    key(m.userid(), Qt::Key_Return);
    ASSERT_EQ(m.userid()->text(), "U1");
    QTest::keyClicks(m.itemid(), "+++1");
    key(m.itemid(), Qt::Key_Return);
    EXPECT_TRUE(rec.ui.questions().isEmpty()) << rec.ui.questions().join("\n").toStdString();
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, userid, units, seconds FROM curlist ORDER BY itemid, userid").join(' '),
              "A1|U1|1|2026-03-17 S1|U1|2|2026-03-17 S1|U2|1|2026-03-20")
        << messages().join("\n").toStdString();
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield0, itemfield7, itemfield9, itemfield12, itemfield29 FROM items "
                                            "ORDER BY itemfield0").join(' '),
              "A1|OUT|2026-03-17|U1|0 S1|OUT|2026-03-17|U1|2");
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, userid, status FROM log ORDER BY itemid").join(' '),
              "A1|U1|OUT S1|U1|OUT");
}

// A stock item handed in at the desk by a user who holds none of it, with
// Yes to the hand-over question: of a stock item's loans no one can say
// whose came back, so nothing is booked and the shelf count stays; a user
// who holds some gives back from that loan.
TEST_F(BookingPage, AStockItemIsBookedInOnlyFromAUserWhoHoldsSome)
{
    addUser("U1");
    addUser("U2", "Bob", "Jones");
    addUser("U3", "Cy", "Moss");
    addItem("S1", "OUT", "3", "U1");
    addLoan("S1", "U1", 1, "2026-03-20");
    addLoan("S1", "U2", 1, "2026-03-20", "Bob", "Jones");
    setPref("multiitem", false);
    mainwin::main &m = w();
    const auto bookIn = [&](const char *user) {
        rec.ui.clear();
        rec.ui.answers = {ui::Answer::Yes};
        m.Toplabel()->setText("Book In");
        m.userid()->setFocus();
        m.userid()->selectAll();
        QTest::keyClicks(m.userid(), user);
        key(m.userid(), Qt::Key_Return);
        QTest::keyClicks(m.itemid(), "S1");
        key(m.itemid(), Qt::Key_Return);
    };
    const QString loans = "SELECT userid, units FROM curlist ORDER BY userid";
    const QString shelf = "SELECT itemfield29 FROM items WHERE itemfield0 = 'S1'";

    bookIn("U3");
    EXPECT_EQ(rec.ui.questions().size(), 1) << rec.ui.questions().join("\n").toStdString();
    EXPECT_EQ(messages(), QStringList{"This user has none of this item booked out"});
    EXPECT_EQ(rows(init::dbNames.logbase, loans).join(' '), "U1|1 U2|1");
    EXPECT_EQ(rows(init::dbNames.itemsbase, shelf).join(' '), "3");
    EXPECT_EQ(count(init::dbNames.logbase, "log"), 0);

    bookIn("U2");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(rows(init::dbNames.logbase, loans).join(' '), "U1|1");
    EXPECT_EQ(rows(init::dbNames.itemsbase, shelf).join(' '), "4");
}

TEST_F(BookingPage, ADayPickedInTheCalendarIsTheLoansDueDate)
{
    addUser("U1");
    addItem("A1", "IN");
    mainwin::main &m = w();
    ButtonBox *button = m.Canvas15();
    button->setParent(m.content());
    button->setGeometry(300, 400, 21, 20);
    button->show();
    QTest::keyClicks(m.userid(), "U1");
    key(m.userid(), Qt::Key_Return);
    QTest::keyClicks(m.itemid(), "A1");
    key(m.itemid(), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), m.dueback());

    QTest::mouseClick(button, Qt::LeftButton);
    CalBlock *cal = m.CalBlock1(0);
    ASSERT_TRUE(cal->isVisible());
    // Two months on (the arrow right of the title), then the 15th.
    QTest::mouseClick(cal, Qt::LeftButton, {}, QPoint(165, 10));
    QTest::mouseClick(cal, Qt::LeftButton, {}, QPoint(165, 10));
    const QDate month = cal->iddate();
    const QDate picked(month.year(), month.month(), 15);
    const CalBlock::DayMatrix grid = CalBlock::monthGrid(month.month(), month.year());
    QPoint at;
    for (int col = 0; col < 7; ++col)
        for (int row = 0; row < 6; ++row)
            if (grid[col][row] == 15)
                at = QPoint(20 * (col + 1) + 5, 20 + 20 * row + 10);
    QTest::mouseClick(cal, Qt::LeftButton, {}, at);
    EXPECT_FALSE(cal->isVisible());
    EXPECT_EQ(m.dueback()->text(), datastore::bookingforms::shortdate(picked));

    key(m.dueback(), Qt::Key_Return);
    EXPECT_EQ(loans(), "A1|U1|1") << messages().join("\n").toStdString();
    EXPECT_EQ(value(init::dbNames.logbase, "SELECT seconds FROM curlist WHERE itemid = 'A1'"),
              picked.toString(Qt::ISODate));
}

// A due date chosen before the item is entered, from the calendar or typed
// into the field, is the loan's due date: the item's look-up used to put
// the date it proposes over it, and the item went out until that day.
TEST_F(BookingPage, ADueDateChosenBeforeTheItemStands)
{
    addUser("U1");
    addItem("A1", "IN");
    addItem("A2", "IN");
    mainwin::main &m = w();
    ButtonBox *button = m.Canvas15();
    button->setParent(m.content());
    button->setGeometry(300, 400, 21, 20);
    button->show();
    const QDate typedDay = label::now().date().addDays(40);
    const struct {
        const char *item;
        bool fromCalendar;
    } cases[] = {{"A1", true}, {"A2", false}};
    for (const auto &c : cases) {
        QTest::keyClicks(m.userid(), "U1");
        key(m.userid(), Qt::Key_Return);
        QDate chosen = typedDay;
        if (c.fromCalendar) {
            QTest::mouseClick(button, Qt::LeftButton);
            CalBlock *cal = m.CalBlock1(0);
            ASSERT_TRUE(cal->isVisible());
            // A month on (the arrow right of the title), then the 15th.
            QTest::mouseClick(cal, Qt::LeftButton, {}, QPoint(165, 10));
            const QDate month = cal->iddate();
            chosen = QDate(month.year(), month.month(), 15);
            const CalBlock::DayMatrix grid = CalBlock::monthGrid(month.month(), month.year());
            QPoint at;
            for (int col = 0; col < 7; ++col)
                for (int row = 0; row < 6; ++row)
                    if (grid[col][row] == 15)
                        at = QPoint(20 * (col + 1) + 5, 20 + 20 * row + 10);
            QTest::mouseClick(cal, Qt::LeftButton, {}, at);
            ASSERT_FALSE(cal->isVisible());
        } else {
            m.dueback()->setFocus();
            QTest::keyClicks(m.dueback(), datastore::bookingforms::shortdate(typedDay));
        }
        QTest::keyClicks(m.itemid(), c.item);
        key(m.itemid(), Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), m.dueback()) << c.item;
        EXPECT_EQ(m.dueback()->text(), datastore::bookingforms::shortdate(chosen)) << c.item;
        key(m.dueback(), Qt::Key_Return);
        EXPECT_EQ(value(init::dbNames.logbase, "SELECT seconds FROM curlist WHERE itemid = ?", {QString::fromLatin1(c.item)}),
                  chosen.toString(Qt::ISODate))
            << c.item << messages().join("\n").toStdString();
    }
    // The next item after a booking gets its proposed date again.
    addItem("A3", "IN");
    QTest::keyClicks(m.userid(), "U1");
    key(m.userid(), Qt::Key_Return);
    QTest::keyClicks(m.itemid(), "A3");
    key(m.itemid(), Qt::Key_Return);
    EXPECT_NE(m.dueback()->text(), datastore::bookingforms::shortdate(typedDay));
    EXPECT_FALSE(m.dueback()->text().isEmpty());
}

// "Confirm When Booking" on: the notice each booking shows, out and back in
// (late), names the user as the user details above the item do, title,
// first name and surname apart; the separators the booking tables split the
// name at were drawn as boxes that ran the three words together.
TEST_F(BookingPage, TheBookingNoticeNamesTheUserAsThePageDoes)
{
    addUser("U1", "Émile", "Prêt");
    setPref("confirmbooking", true);
    mainwin::main &m = w();
    auto shown = [] {
        booking *notice = booking::openWindow();
        const QLabel *caption = notice ? notice->findChild<QLabel *>(QStringLiteral("Canvas1")) : nullptr;
        return caption ? caption->text() : QStringLiteral("(no notice)");
    };
    auto closeNotice = [] {
        if (booking *notice = booking::openWindow())
            notice->closeWindow();
    };

    ASSERT_NO_FATAL_FAILURE(typeUserAndNewItem("A1"));
    const QString name = m.copycat(12)->text();
    EXPECT_EQ(name, "Ms Émile Prêt, Dept   Room");
    m.dueback()->selectAll();
    QTest::keyClicks(m.dueback(), "20/12/2026");
    key(m.dueback(), Qt::Key_Return);
    EXPECT_EQ(loans(), "A1|U1|1") << messages().join("\n").toStdString();
    EXPECT_EQ(shown(), "Booking A1 OUT to " + name);
    closeNotice();

    // Back, days late: the same user in the notice of the book-in.
    m.userid()->setFocus();
    m.userid()->selectAll();
    QTest::keyClicks(m.userid(), "U1");
    key(m.userid(), Qt::Key_Return);
    QTest::keyClicks(m.itemid(), "A1");
    key(m.itemid(), Qt::Key_Return);
    EXPECT_EQ(loans(), "") << messages().join("\n").toStdString();
    EXPECT_EQ(shown(), "Booking A1 IN from " + name);
    closeNotice();
}

// A due date typed over the one proposed, in the user's order and in full
// (four-digit years), and Return: the loan is due on that day, never on a
// day with day and month swapped, nor today because a full year went
// unread.
TEST_F(BookingPage, ADueDateTypedInTheUsersOrderIsTheLoansDueDate)
{
    struct Case {
        QLocale locale;
        const char *typed;
        QString due;
    };
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale gb(QLocale::English, QLocale::UnitedKingdom);
    const std::vector<Case> cases{
        {us, "12/31/2026", "2026-12-31"}, {us, "01/02/2027", "2027-01-02"}, {us, "1/2/27", "2027-01-02"},
        {us, "2026-12-31", "2026-12-31"}, {de, "31.12.2026", "2026-12-31"}, {gb, "15/03/2027", "2027-03-15"},
        {gb, "15.3.27", "2027-03-15"},   {gb, "01/01/2040", "2040-01-01"}, {gb, "31/12/1969", "1969-12-31"},
        {de, "01.02.2027", "2027-02-01"}, {de, "1.2.27", "2027-02-01"},     {de, "2026-12-31", "2026-12-31"},
    };
    addUser("U1");
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " " + c.typed);
        QLocale::setDefault(c.locale);
        const QString item = QStringLiteral("A%1").arg(++n);
        ASSERT_NO_FATAL_FAILURE(bookOutTypingTheDueDate(item, c.typed));
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
        rec.ui.clear();
        EXPECT_EQ(value(init::dbNames.logbase, "SELECT seconds FROM curlist WHERE itemid = ?", {item}), c.due);
        EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield9 FROM items WHERE itemfield0 = ?", {item}), c.due);
    }
}

// A due date typed that is no date (a day the month lacks, a word, a date
// that reads only with day and month swapped, as a month 31 or 15 in the
// user's order): the book-out is refused with the text the user typed,
// nothing is stored, the user and item stay and the due date takes the
// focus; the date typed again books.
TEST_F(BookingPage, AnUnreadableDueDateIsRefusedNotBookedAsDueAtOnce)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale gb(QLocale::English, QLocale::UnitedKingdom);
    const std::vector<std::pair<QLocale, const char *>> cases{
        {us, "02/29/2027"}, {de, "29.02.2027"}, {de, "31.02.2027"}, {us, "soon"},
        {us, "31/12/2026"}, {us, "15/3/2027 14:30"}, {gb, "3/15/2027"}, {gb, "31/04/2027"}};
    addUser("U1");
    int n = 0;
    mainwin::main &m = w();
    for (const auto &[locale, typed] : cases) {
        SCOPED_TRACE(locale.name().toStdString() + " " + typed);
        QLocale::setDefault(locale);
        const QString item = QStringLiteral("A%1").arg(++n);
        ASSERT_NO_FATAL_FAILURE(bookOutTypingTheDueDate(item, typed));
        EXPECT_EQ(messages(), QStringList{QStringLiteral("The due date \"%1\" cannot be read as a date").arg(typed)});
        rec.ui.clear();
        EXPECT_EQ(value(init::dbNames.logbase, "SELECT count(*) FROM log WHERE itemid = ?", {item}), "0");
        EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield7 FROM items WHERE itemfield0 = ?", {item}), "IN");
        EXPECT_EQ(m.userid()->text(), "U1");
        EXPECT_EQ(m.itemid()->text(), item);
        EXPECT_EQ(QApplication::focusWidget(), m.dueback());
        m.dueback()->selectAll();
        QTest::keyClicks(m.dueback(), "2027-01-15");
        key(m.dueback(), Qt::Key_Return);
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
        EXPECT_EQ(value(init::dbNames.logbase, "SELECT seconds FROM curlist WHERE itemid = ?", {item}), "2027-01-15");
    }

}

// Every form of due date the page reads, and the near misses it refuses, in
// one run that switches the user's form between cases, and the same text
// typed again under another form: it reads as that form says (01/02/2027 is
// the second of January month first, the first of February day first), not
// as it read before. An empty box books with the date left unread.
TEST_F(BookingPage, TheDueDateFormsThePageReadsAndTheOnesItRefuses)
{
    struct Case {
        QLocale locale;
        const char *typed;
        const char *due;  // curlist's day; nullptr: refused
        const char *time; // the time of day stored with it, "" for none
        // The zone the day and time are written in, in seconds ahead of
        // UTC; the loan is due at the local moment of that instant.
        std::optional<int> zone = std::nullopt;
    };
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    const QLocale c = QLocale::c();
    const std::vector<Case> cases{
        {us, "2026-12-31", "2026-12-31", ""},
        {us, " 2026-1-5 ", "2026-01-05", ""},
        {us, "12/31/26", "2026-12-31", ""},
        {us, "01/02/2027", "2027-01-02", ""},
        {de, "01/02/2027", "2027-02-01", ""},
        {us, "01/02/2027", "2027-01-02", ""},
        {us, "1-2-2027", "2027-01-02", ""},
        {us, "Thursday, December 31, 2026", "2026-12-31", ""},
        {de, "31.12.26", "2026-12-31", ""},
        {de, "Donnerstag, 31. Dezember 2026", "2026-12-31", ""},
        {c, "31 Dec 2026", "2026-12-31", ""},
        {us, "Dec 31, 2026", "2026-12-31", ""},
        {us, "31 December 2026", "2026-12-31", ""},
        {us, "2026-12-31 14:05", "2026-12-31", "14:05"},
        {us, "12/31/26 4:30 PM", "2026-12-31", "16:30"},
        {us, "12/31/26-4:30 PM", "2026-12-31", "16:30"},
        {de, "31.12.26 16:30", "2026-12-31", "16:30"},
        {us, "2026-12-31 9:07:30", "2026-12-31", "09:07:30"},
        // Moments as databases and spreadsheets export them: a fraction of
        // a second (let go, the loan is counted in whole seconds) and a
        // zone, which puts the loan at the local moment of that instant.
        {us, "2026-12-31T14:30:00.000", "2026-12-31", "14:30"},
        {de, "31.12.26 14:30:59,75", "2026-12-31", "14:30:59"},
        {us, "2026-12-31T14:30:00Z", "2026-12-31", "14:30", 0},
        {us, "2026-12-31 14:30:00.000Z", "2026-12-31", "14:30", 0},
        {de, "31.12.2026 14:30+01:00", "2026-12-31", "14:30", 3600},
        {us, "2026-12-31T23:30:00-05:00", "2026-12-31", "23:30", -5 * 3600},
        {us, "12/31/26 4:30 PM +0530", "2026-12-31", "16:30", 5 * 3600 + 1800},
        {us, "2026-12-31 14:30 UTC", "2026-12-31", "14:30", 0},
        {us, "2026-12-31 14:30+15:00", nullptr, ""},
        {us, "2026-12-31 14:30:00.", nullptr, ""},
        {us, "2026-12-31 14:30+1", nullptr, ""},
        {us, "2026-02-30", nullptr, ""},
        {us, "13/13/2026", nullptr, ""},
        {de, "12/31/2026 25:00", nullptr, ""},
        {us, "12/31/2026 4:61", nullptr, ""},
        // Year first with "/" is read as spreadsheets write it; a day that
        // is not in the calendar is still refused.
        {us, "2026/12/31", "2026-12-31", ""},
        {us, "20261231", "2026-12-31", ""},
        {us, "2026/02/30", nullptr, ""},
        {us, "31-12", nullptr, ""},
        {c, "Tomorrow", nullptr, ""},
    };
    addUser("U1");
    int n = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.locale.name().toStdString() + " \"" + k.typed + "\"");
        QLocale::setDefault(k.locale);
        const QString item = QStringLiteral("F%1").arg(++n);
        ASSERT_NO_FATAL_FAILURE(bookOutTypingTheDueDate(item, k.typed));
        const QString loan = value(init::dbNames.logbase, "SELECT seconds FROM curlist WHERE itemid = ?", {item});
        if (!k.due) {
            EXPECT_EQ(messages(),
                      QStringList{QStringLiteral("The due date \"%1\" cannot be read as a date")
                                      .arg(QString::fromUtf8(k.typed).trimmed())});
            EXPECT_EQ(loan, "<none>");
        } else {
            EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
            const QDate day = QDate::fromString(QString::fromLatin1(k.due), Qt::ISODate);
            const QTime at = *k.time ? QTime::fromString(QString::fromLatin1(k.time), Qt::ISODate) : QTime(0, 0);
            const QDateTime due =
                k.zone ? QDateTime(day, at, QTimeZone(*k.zone)).toLocalTime() : QDateTime(day, at);
            EXPECT_EQ(loan, due.date().toString(Qt::ISODate));
            EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield17 FROM items WHERE itemfield0 = ?", {item}),
                      datastore::bookingforms::secondstext(due));
        }
        rec.ui.clear();
        // A refused booking leaves the page on its due date: cleared for
        // the next case.
        w().userid()->clear();
        w().itemid()->clear();
    }
}

// An item hired by time ("Use Due Date Quantities"): the due date typed
// gives the days or weeks it is hired for, and the single item goes out for
// that time.
TEST_F(BookingPage, AnItemHiredByTimeGoesOutForTheTimeTyped)
{
    struct Case {
        const char *unit;
        int days;  // to the due date typed
        const char *units;
    };
    const Case cases[] = {{"Daily", 3, "3"}, {"Weekly", 10, "2"}, {"Daily", 1, "1"}};
    addUser("U1");
    mainwin::main &m = w();
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.unit) + " " + std::to_string(c.days));
        setPref("duedatequantity", c.unit);
        const QString item = QStringLiteral("H%1").arg(++n);
        ASSERT_NO_FATAL_FAILURE(
            bookOutTypingTheDueDate(item, label::now().date().addDays(c.days).toString("yyyy-MM-dd")));
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
        rec.ui.clear();
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT userid, units FROM curlist WHERE itemid = ?", {item}),
                  QStringList{QStringLiteral("U1|") + c.units});
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT status, units FROM log WHERE itemid = ?", {item}),
                  QStringList{QStringLiteral("OUT|") + c.units});
        EXPECT_EQ(value(init::dbNames.itemsbase,
                        "SELECT itemfield7 || '|' || itemfield12 || '|' || itemfield29 FROM items WHERE itemfield0 = ?",
                        {item}),
                  "OUT|U1|0");
    }
}

// The hired item brought back ends its hire, by its own user and by
// another who hands it in: the loan of its days goes whole, the item is in
// and on the shelf, and it goes out again to the next user.
TEST_F(BookingPage, AnItemHiredByTimeComesBackWhole)
{
    addUser("U1");
    addUser("U2", "Bob", "Jones");
    setPref("duedatequantity", "Daily");
    addItem("H1", "IN", "1");
    mainwin::main &m = w();
    const auto scan = [&](const char *user) {
        m.userid()->setFocus();
        m.userid()->selectAll();
        QTest::keyClicks(m.userid(), user);
        key(m.userid(), Qt::Key_Return);
        m.itemid()->selectAll();
        QTest::keyClicks(m.itemid(), "H1");
        key(m.itemid(), Qt::Key_Return);
    };
    const auto hire = [&](const char *user, int days) {
        scan(user);
        ASSERT_EQ(QApplication::focusWidget(), m.dueback());
        m.dueback()->selectAll();
        QTest::keyClicks(m.dueback(), label::now().date().addDays(days).toString("yyyy-MM-dd"));
        key(m.dueback(), Qt::Key_Return);
    };
    const QString item = "SELECT itemfield7 || '|' || itemfield12 || '|' || itemfield29 FROM items WHERE itemfield0 = 'H1'";
    const QString loans = "SELECT userid, units FROM curlist";
    ASSERT_NO_FATAL_FAILURE(hire("U1", 3));
    EXPECT_EQ(rows(init::dbNames.logbase, loans), QStringList{"U1|3"});
    // Its user brings it back: booked in at once.
    scan("U1");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(rows(init::dbNames.logbase, loans), QStringList{});
    EXPECT_EQ(value(init::dbNames.itemsbase, item), "IN||1");
    ASSERT_NO_FATAL_FAILURE(hire("U2", 5));
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(rows(init::dbNames.logbase, loans), QStringList{"U2|5"});
    // Another user hands it in for its hirer, as asked.
    rec.ui.answers = {ui::Answer::Yes};
    scan("U1");
    EXPECT_EQ(rec.ui.questions().size(), 1) << rec.ui.questions().join("\n").toStdString();
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(rows(init::dbNames.logbase, loans), QStringList{});
    EXPECT_EQ(value(init::dbNames.itemsbase, item), "IN||1");
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT userid, status, units FROM log ORDER BY rowid").join(' '),
              "U1|OUT|3 U1|IN|1 U2|OUT|5 U1|IN|1");
}

// A loan period in hours or minutes: the page proposes the due day and
// time in the user's forms, and Return books the loan due at that time,
// under a 12-hour clock as under a 24-hour one.
TEST_F(BookingPage, AnHourlyLoanIsDueAtTheTimeThePageProposes)
{
    const struct {
        QLocale locale;
        const char *period;
        int minutes;
    } cases[] = {{QLocale(QLocale::English, QLocale::UnitedStates), "4h", 240},
                 {QLocale(QLocale::German, QLocale::Germany), "90m", 90},
                 {QLocale::system(), "2h", 120}};
    addUser("U1");
    mainwin::main &m = w();
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString() + " " + c.period);
        QLocale::setDefault(c.locale);
        setPref("loanperiod", c.period);
        const QString item = QStringLiteral("H%1").arg(++n);
        ASSERT_NO_FATAL_FAILURE(typeUserAndNewItem(item));
        const QString proposed = m.dueback()->text();
        key(m.dueback(), Qt::Key_Return);
        EXPECT_TRUE(messages().isEmpty()) << proposed.toStdString() << ": " << messages().join("\n").toStdString();
        rec.ui.clear();
        const QDateTime due = label::now().addSecs(c.minutes * 60);
        const auto stored = value(init::dbNames.itemsbase, "SELECT itemfield17 FROM items WHERE itemfield0 = ?", {item});
        // The proposed text carries minutes, not seconds.
        const QDateTime dueToTheMinute(due.date(), QTime(due.time().hour(), due.time().minute()));
        EXPECT_EQ(stored, datastore::bookingforms::secondstext(dueToTheMinute)) << proposed.toStdString();
        EXPECT_EQ(value(init::dbNames.logbase, "SELECT seconds FROM curlist WHERE itemid = ?", {item}),
                  datastore::bookingforms::sqldate(due.date()));
    }
}

TEST_F(BookingPage, CreatedItemsAndTheBatchList)
{
    addUser("U1");
    addItem("A1", "IN");
    setPref("createitems", true);
    // Not on file: created as new, once.
    w().userid()->setText("U1");
    type(w().itemid(), "N1");
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT count(*), itemfield7 FROM items WHERE itemfield0 = 'N1'"), "1|NEW");
    // A look-up turned away while another runs never makes a second A1.
    w().lookingUp = true;
    w().userid()->setText("U1");
    type(w().itemid(), "A1");
    w().lookingUp = false;
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT count(*) FROM items WHERE itemfield0 = 'A1'"), "1");

    // In a multi-item transaction the user's list is filled again after each
    // booking.
    setPref("multiitem", true);
    w().due()->hide();
    w().userid()->setText("U1");
    w().itemid()->setText("A1");
    w().BookingBox()->push();
    EXPECT_EQ(loans(), "A1|U1|1") << messages().join("\n").toStdString();
    EXPECT_EQ(w().ListBox9()->ListCount(), 1);
}

// The user's current items as each look-up of the typed user finds them:
// loans changed, given back or lent elsewhere since (another station, an
// edited item) show at the next look-up, and an item whose texts hold a
// control character is listed with the rest.
TEST_F(BookingPage, TheCurrentItemsListShowsTheLoansAsEachLookUpFindsThem)
{
    addUser("U1");
    addItem("A1", "OUT", "1", "U1", "Drill");
    addItem("A2", "OUT", "1", "U1", QStringLiteral("Saw") + QChar(31) + QChar(30) + "blade");
    addItem("A3", "OUT", "1", "U1", "Plane");
    addLoan("A1", "U1", 1);
    addLoan("A2", "U1", 2);
    auto lookUp = [this] {
        QTest::keyClick(w().userid(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w().userid(), "U1");
        key(w().userid(), Qt::Key_Return);
        QStringList shown;
        for (int r = 0; r < w().ListBox9()->ListCount(); ++r)
            shown << w().ListBox9()->Cell(r, 2) + '|' + w().ListBox9()->Cell(r, 3).simplified() + '|' +
                         w().ListBox9()->Cell(r, 6);
        return shown.join(' ');
    };
    const QString saw = QStringLiteral("A2|Saw") + QChar(31) + QChar(30) + "blade|2";
    EXPECT_EQ(lookUp(), "A1|Drill|1 " + saw) << messages().join("\n").toStdString();
    // The loan's date and time show whole, not cut to "2026-0…".
    {
        kinds::Listbox *list = w().ListBox9();
        const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
        for (int c : {0, 1}) {
            const QString text = list->Cell(0, c);
            EXPECT_LE(QFontMetrics(list->font()).horizontalAdvance(text) + 2 * margin, list->columnWidth(c))
                << "column " << c << ": " << text.toStdString();
        }
        EXPECT_EQ(list->Cell(0, 0), "2026-03-01");
    }
    EXPECT_EQ(lookUp(), "A1|Drill|1 " + saw);

    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield1 = 'Hammer' WHERE itemfield0 = 'A1'"));
    EXPECT_EQ(lookUp(), "A1|Hammer|1 " + saw);
    ASSERT_TRUE(exec(init::dbNames.logbase, "UPDATE curlist SET units = 4 WHERE itemid = 'A1'"));
    ASSERT_TRUE(exec(init::dbNames.logbase, "DELETE FROM curlist WHERE itemid = 'A2'"));
    addLoan("A3", "U1", 1);
    EXPECT_EQ(lookUp(), "A1|Hammer|4 A3|Plane|1");
    ASSERT_TRUE(exec(init::dbNames.logbase, "DELETE FROM curlist"));
    EXPECT_EQ(lookUp(), " || ") << "one row of single spaces";
    EXPECT_EQ(messages(), QStringList());
}

// Another user's id typed over the one looked up, and the operator moves on
// to the item box with the mouse: the list beside the box no longer shows
// the loans of the user before, whose name went with the first key; the
// next look-up lists the new user's own, as a booking to that user in a
// multi-item run does.
TEST_F(BookingPage, TheCurrentItemsListFollowsTheUserTypedOverTheOneLookedUp)
{
    addUser("U1");
    addUser("U2", "Bo", "Ray");
    addItem("A1", "OUT", "1", "U1", "Drill");
    addItem("A3", "OUT", "1", "U2", "Plane");
    addItem("A2", "IN", "1", "", "Saw");
    addLoan("A1", "U1", 1);
    addLoan("A3", "U2", 1);
    setPref("multiitem", true);
    setPref("skipdueback", true);
    mainwin::main &m = w();
    kinds::Listbox *list = m.ListBox9();
    const auto listed = [list] {
        QStringList ids;
        for (int r = 0; r < list->ListCount(); ++r)
            ids << list->Cell(r, 2).trimmed();
        return ids.join(',');
    };
    m.userid()->setFocus();
    QTest::keyClicks(m.userid(), "U1");
    key(m.userid(), Qt::Key_Return);
    ASSERT_EQ(listed(), "A1");
    m.userid()->setFocus();
    QTest::keyClick(m.userid(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(m.userid(), "U2");
    QTest::mouseClick(m.itemid(), Qt::LeftButton);
    EXPECT_EQ(listed(), "") << "U1's loans under U2's id";
    QTest::keyClicks(m.itemid(), "A2");
    key(m.itemid(), Qt::Key_Return);
    EXPECT_EQ(loans(), "A1|U1|1 A2|U2|1 A3|U2|1") << messages().join("\n").toStdString();
    EXPECT_EQ(listed(), "A3,A2");
    EXPECT_EQ(messages(), QStringList());
}

// The current items list scrolled along to its last columns (blank ones,
// past "Quant") and then emptied, by Clear Screen, a booking or the page
// opened again: the next user's look-up shows the list from its first
// column, the loan's date and item in view, not a row of blank cells.
TEST_F(BookingPage, TheCurrentItemsListShowsItsFirstColumnsAgainOnceEmptied)
{
    addUser("U1");
    addItem("A1", "OUT", "1", "U1", "Drill");
    addLoan("A1", "U1", 1);
    addItem("A2", "IN", "1", "", "Saw");
    kinds::Listbox *list = w().ListBox9();
    QScrollBar *across = list->horizontalScrollBar();
    auto lookUpU1 = [this] {
        w().userid()->setFocus();
        QTest::keyClick(w().userid(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w().userid(), "U1");
        key(w().userid(), Qt::Key_Return);
    };
    const QList<std::pair<const char *, std::function<void()>>> emptied{
        {"Clear Screen", [this] { w().BookingBox2()->push(); }},
        {"a booking", [this] {
             QTest::keyClicks(w().itemid(), "A2");
             key(w().itemid(), Qt::Key_Return);
             key(w().dueback(), Qt::Key_Return);
         }},
        {"the page opened again", [] { mainwin::bookingsetup(); }},
    };
    for (const auto &[what, empty] : emptied) {
        SCOPED_TRACE(what);
        lookUpU1();
        ASSERT_GE(list->ListCount(), 1);
        ASSERT_EQ(list->Cell(0, 2), "A1");
        across->triggerAction(QAbstractSlider::SliderToMaximum);
        ASSERT_GT(across->value(), 0) << "the list is wider than its frame";
        empty();
        lookUpU1();
        EXPECT_EQ(across->value(), 0);
        EXPECT_EQ(list->columnAt(0), 0) << "the date column at the list's left edge";
    }
    EXPECT_EQ(loans(), "A1|U1|1 A2|U1|1") << messages().join("\n").toStdString();
}

// The current items list's heading keeps its size from one look-up to the
// next, and takes a new one when its texts or its font change: a heading
// of two lines, a larger font, and back.
TEST_F(BookingPage, TheCurrentItemsHeadingFollowsItsTextsAndFont)
{
    addUser("U1");
    addItem("A1", "OUT", "1", "U1", "Drill");
    addLoan("A1", "U1", 1);
    mainwin::main &m = w();
    kinds::Listbox *list = m.ListBox9();
    ASSERT_TRUE(list && list->hasHeading());
    list->setGeometry(QRect(0, 0, 400, 300));
    list->show();
    const auto lookUp = [&] {
        QTest::keyClick(m.userid(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(m.userid(), "U1");
        key(m.userid(), Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    const QString desc = list->horizontalHeaderItem(3)->text();
    const QFont font = list->font();
    QFont larger = font;
    if (font.pixelSize() > 0)
        larger.setPixelSize(font.pixelSize() * 2);
    else
        larger.setPointSizeF(font.pointSizeF() * 2);
    lookUp();
    const int plain = list->horizontalHeader()->height();
    ASSERT_GT(plain, 0);
    enum Height { Plain, Taller };
    struct Step {
        const char *what;
        std::function<void()> act;
        Height height;
    };
    int taller = 0;
    const QList<Step> steps{
        {"looked up again", [] {}, Plain},
        {"a heading of two lines", [&] { list->horizontalHeaderItem(3)->setText(desc + "\nof the item"); }, Taller},
        {"looked up once more", [] {}, Taller},
        {"back to one line", [&] { list->horizontalHeaderItem(3)->setText(desc); }, Plain},
        // A section hidden is not measured, and measured again once shown.
        {"two lines again", [&] { list->horizontalHeaderItem(3)->setText(desc + "\nof the item"); }, Taller},
        {"its column hidden", [&] { list->horizontalHeader()->setSectionHidden(3, true); }, Plain},
        {"its column shown", [&] { list->horizontalHeader()->setSectionHidden(3, false); }, Taller},
        {"one line once more", [&] { list->horizontalHeaderItem(3)->setText(desc); }, Plain},
        {"a larger font", [&] { list->setFont(larger); }, Taller},
        {"the font as it was", [&] { list->setFont(font); }, Plain},
    };
    for (const Step &step : steps) {
        step.act();
        lookUp();
        const int height = list->horizontalHeader()->height();
        // The rows start under the heading.
        EXPECT_EQ(list->viewport()->geometry().top(), list->horizontalHeader()->geometry().bottom() + 1) << step.what;
        if (step.height == Plain) {
            EXPECT_EQ(height, plain) << step.what;
        } else {
            EXPECT_GT(height, plain) << step.what;
            if (taller == 0)
                taller = height;
        }
        EXPECT_EQ(list->ListCount(), 1) << step.what;
    }
    EXPECT_GT(taller, plain);
    EXPECT_EQ(messages(), QStringList());
}

// A style whose scroll bars are wider than the application's.
class WideBars final : public QProxyStyle {
public:
    explicit WideBars(int extent) : QProxyStyle(QStyleFactory::create(QApplication::style()->name())), m_extent(extent) {}
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        return metric == PM_ScrollBarExtent ? m_extent : QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    int m_extent;
};

// The current items list makes room for its scroll bars at their sizes as
// they are now: laid out again (the window made wider) after the bars took
// a style with wider bars, and after they went back, the rows lie beside
// and above bars of that width.
TEST_F(BookingPage, TheCurrentItemsListMakesRoomForItsBarsAsWideAsTheyAre)
{
    addUser("U1");
    for (int i = 0; i < 30; ++i) {
        const QString id = QStringLiteral("L%1").arg(i);
        addItem(id, "OUT", "1", "U1", QStringLiteral("A rather long description of item %1").arg(i));
        addLoan(id, "U1", 1);
    }
    mainwin::main &m = w();
    kinds::Listbox *list = m.ListBox9();
    list->setGeometry(QRect(0, 0, 300, 200));
    list->show();
    QScrollBar *down = list->verticalScrollBar();
    QScrollBar *across = list->horizontalScrollBar();
    const auto lookUp = [&] {
        QTest::keyClick(m.userid(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(m.userid(), "U1");
        key(m.userid(), Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    lookUp();
    ASSERT_TRUE(down->isVisibleTo(list) && across->isVisibleTo(list));
    QStyle *const kept = down->style();
    WideBars wide(31);
    int width = 300;
    const auto room = [&](const char *what, int extent) {
        width += 10;
        list->resize(width, 200);
        lookUp();
        const QRect view = list->viewport()->geometry();
        const QRect inside = list->contentsRect();
        EXPECT_EQ(inside.right() - view.right(), extent) << what;
        EXPECT_EQ(inside.bottom() - view.bottom(), extent) << what;
        EXPECT_EQ(down->width(), extent) << what;
        EXPECT_EQ(across->height(), extent) << what;
    };
    const int plain = down->sizeHint().width();
    room("as the page made them", plain);
    down->setStyle(&wide);
    across->setStyle(&wide);
    room("wider bars", 31);
    down->setStyle(kept);
    across->setStyle(kept);
    room("back as they were", plain);
    EXPECT_EQ(messages(), QStringList());
}

// The largest difference of one colour channel between two pictures of the
// same size; -1 when the sizes differ.
int largestDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int most = 0;
    for (int r = 0; r < x.height(); ++r)
        for (int c = 0; c < x.width(); ++c) {
            const QRgb p = x.pixel(c, r), q = y.pixel(c, r);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return most;
}

// The list as the operator sees it through a morning's bookings typed by
// keys: the loans with the overdue one in its colour, unchanged and not
// repainted when the same user is looked up again, and after a booking the
// new loan among them.
TEST_F(BookingPage, TheCurrentItemsListRepaintsOnlyWhatTheBookingsChanged)
{
    addUser("U1");
    addItem("A1", "OUT", "1", "U1", "Drill");
    addItem("A2", "OUT", "1", "U1", "Saw");
    addItem("A3", "IN", "1", "", "Plane");
    addLoan("A1", "U1", 1, "2001-01-01");
    addLoan("A2", "U1", 1, "2099-01-01");
    mainwin::main &m = w();
    // The row colours come with the details pages, made when one is first
    // looked up.
    ASSERT_TRUE(m.itemlabels());
    kinds::Listbox *list = m.ListBox9();
    list->setGeometry(QRect(0, 0, 400, 300));
    list->show();
    auto lookUp = [&] {
        QTest::keyClick(m.userid(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(m.userid(), "U1");
        key(m.userid(), Qt::Key_Return);
    };
    auto shown = [&] {
        QStringList rows;
        for (int r = 0; r < list->ListCount(); ++r)
            rows << list->Cell(r, 2) + '|' + list->Cell(r, 3).simplified() + '|' + list->RowTag(r).toString();
        return rows.join(' ');
    };
    // The colour of a row's first cell as the list paints it.
    auto colourOf = [&](int row) {
        const QRect cell = list->visualItemRect(list->item(row, 0));
        return list->viewport()->grab().toImage().pixelColor(cell.left() + 2, cell.center().y());
    };
    struct Step {
        const char *what;
        std::function<void()> act;
        QString rows;
        bool repainted;
    };
    const QList<Step> steps{
        {"the user looked up", lookUp, "A1|Drill|O A2|Saw|", true},
        {"looked up again", lookUp, "A1|Drill|O A2|Saw|", false},
        {"looked up once more", lookUp, "A1|Drill|O A2|Saw|", false},
        {"an item booked out",
         [&] {
             QTest::keyClicks(m.itemid(), "A3");
             key(m.itemid(), Qt::Key_Return);
             key(m.dueback(), Qt::Key_Return);
         },
         "", true},
        {"the user looked up after the booking", lookUp, "A1|Drill|O A2|Saw| A3|Plane|", true},
        {"and again", lookUp, "A1|Drill|O A2|Saw| A3|Plane|", false},
        {"the saw overdue since",
         [&] {
             ASSERT_TRUE(exec(init::dbNames.logbase, "UPDATE curlist SET seconds = '2001-02-01' WHERE itemid = 'A2'"));
             lookUp();
         },
         "A1|Drill|O A2|Saw|O A3|Plane|", true},
        {"the screen cleared and the drill renamed before the next look-up",
         [&] {
             m.BookingBox2()->push();
             ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield1 = 'Hammer' WHERE itemfield0 = 'A1'"));
             lookUp();
         },
         "A1|Hammer|O A2|Saw|O A3|Plane|", true},
        {"cleared again", [&] { m.BookingBox2()->push(); }, "", true},
        {"and the user looked up once more", lookUp, "A1|Hammer|O A2|Saw|O A3|Plane|", true},
    };
    ASSERT_TRUE(testutil::waitForPaint(list));
    for (const Step &s : steps) {
        testutil::PaintsSeen paints(list->viewport());
        s.act();
        // Two turns of the event loop: the paint and a layout timer's
        // second paint, if one came.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(shown(), s.rows) << s.what << ": " << messages().join("\n").toStdString();
        EXPECT_EQ(paints.count > 0, s.repainted) << s.what << " (" << paints.count << " paints)";
    }
    // The overdue loans in the overdue colour, the other in its stripe.
    ASSERT_EQ(list->ListCount(), 3);
    const QColor late(255, 203, 211);
    EXPECT_EQ(colourOf(0), late);
    EXPECT_EQ(colourOf(1), late);
    EXPECT_NE(colourOf(2), late);
    EXPECT_EQ(loans(), "A1|U1|1 A2|U1|1 A3|U1|1");

    // The cells copied from their pictures look as the cells drawn, as
    // filled and with a row chosen by a click or a key.
    ASSERT_TRUE(list->cellPicturesKept()) << "the page's list keeps its cells' pictures";
    struct Choice {
        const char *what;
        std::function<void()> act;
    };
    const QList<Choice> choices{
        {"as filled", [] {}},
        {"the second row clicked",
         [&] { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1, 1)).center()); }},
        {"the next row by the Down key", [&] { QTest::keyClick(list, Qt::Key_Down); }},
        {"the overdue row clicked",
         [&] { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0, 1)).center()); }},
    };
    for (const Choice &c : choices) {
        c.act();
        QCoreApplication::processEvents();
        const QImage kept = list->viewport()->grab().toImage();
        list->setCellPicturesKept(false);
        const QImage drawn = list->viewport()->grab().toImage();
        list->setCellPicturesKept(true);
        EXPECT_EQ(largestDifference(kept, drawn), 0) << c.what;
    }
    EXPECT_EQ(list->listIndex(), 0);
}

// Each look-up names the booking it would make in the book button's
// caption, which its text "Book In/Out" hides: the button, and the page
// beneath it, are not drawn again for it, and its text stays.
TEST_F(BookingPage, TheBookButtonIsNotRepaintedForACaptionItsTextHides)
{
    addUser("U1");
    addItem("A1", "IN", "1", "", "Drill");
    mainwin::main &m = w();
    ButtonBox *book = m.BookingBox();
    ASSERT_TRUE(book);
    ASSERT_EQ(book->text(), "Book In/Out");
    ASSERT_TRUE(testutil::waitForPaint(book));
    struct Step {
        const char *what;
        QWidget *field;
        const char *typed;
        const char *caption;
    };
    const QList<Step> steps{
        {"the user looked up", m.userid(), "U1", ""},
        {"the item looked up, on the shelf", m.itemid(), "A1", "Book Out"},
        {"the item booked out", m.dueback(), "", "Book Out"},
        {"the user looked up again", m.userid(), "U1", "Book Out"},
        {"the item looked up, out on loan", m.itemid(), "A1", "Book In"},
    };
    for (const Step &s : steps) {
        testutil::PaintsSeen paints(book);
        QTest::keyClicks(s.field, s.typed);
        key(s.field, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(book->Caption(), s.caption) << s.what;
        EXPECT_EQ(paints.count, 0) << s.what;
    }
    EXPECT_EQ(book->text(), "Book In/Out");
    EXPECT_EQ(loans(), "") << messages().join("\n").toStdString();
}

// An item out on loan looked up is booked in at once: the look-up shows
// its status and details and the booking clears them again within the same
// turn, so the screen never shows them and neither label is repainted.
TEST_F(BookingPage, TheItemsLabelsAreNotRepaintedForABookInThatClearsThem)
{
    addUser("U1");
    addItem("A1", "IN", "1", "", "Drill");
    mainwin::main &m = w();
    // Booked out, then the user looked up again.
    QTest::keyClicks(m.userid(), "U1");
    key(m.userid(), Qt::Key_Return);
    QTest::keyClicks(m.itemid(), "A1");
    key(m.itemid(), Qt::Key_Return);
    key(m.dueback(), Qt::Key_Return);
    ASSERT_EQ(loans(), "A1|U1|1") << messages().join("\n").toStdString();
    QTest::keyClicks(m.userid(), "U1");
    key(m.userid(), Qt::Key_Return);
    kinds::Label *status = m.ItemStatus();
    kinds::Label *details = m.copycat(3);
    ASSERT_TRUE(status && details);
    ASSERT_TRUE(testutil::waitForPaint(status));
    ASSERT_EQ(status->text(), "");
    ASSERT_EQ(details->text(), "");
    testutil::PaintsSeen statusPaints(status);
    testutil::PaintsSeen detailPaints(details);
    QTest::keyClicks(m.itemid(), "A1");
    key(m.itemid(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(loans(), "") << messages().join("\n").toStdString();
    EXPECT_EQ(status->text(), "");
    EXPECT_EQ(details->text(), "");
    EXPECT_EQ(statusPaints.count, 0);
    EXPECT_EQ(detailPaints.count, 0);
}

// The look-up of an item out on loan puts the loan's due date into the
// due date field, and the book-in that follows at once clears it within the
// same turn: the field never shows the date and is not repainted. An item
// on the shelf looked up shows the date it would be due and is repainted.
TEST_F(BookingPage, TheDueDateFieldIsRepaintedOnlyForADateItShows)
{
    addUser("U1");
    addItem("A1", "IN", "1", "", "Drill");
    mainwin::main &m = w();
    kinds::TextField *due = m.dueback();
    ASSERT_TRUE(due && due->isVisible());
    struct Step {
        const char *what;
        QWidget *field;
        const char *typed;
        bool dateShown;
        int repainted; // -1: either (the window just opened may still be
                       // taking its activation and repaint anything)
        const char *loans;
    };
    const QList<Step> steps{
        {"the user looked up", m.userid(), "U1", false, -1, ""},
        {"the item on the shelf looked up", m.itemid(), "A1", true, 1, ""},
        {"the item booked out", m.dueback(), "", false, 1, "A1|U1|1"},
        {"the user looked up again", m.userid(), "U1", false, 0, "A1|U1|1"},
        {"the item out on loan booked in", m.itemid(), "A1", false, 0, ""},
    };
    for (const Step &s : steps) {
        ASSERT_TRUE(testutil::waitForPaint(due)) << s.what;
        testutil::PaintsSeen paints(due);
        QTest::keyClicks(s.field, s.typed);
        key(s.field, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(loans(), s.loans) << s.what << ": " << messages().join("\n").toStdString();
        EXPECT_EQ(!due->text().isEmpty(), s.dateShown) << s.what;
        if (s.repainted >= 0)
            EXPECT_EQ(paints.count > 0, s.repainted == 1) << s.what;
    }
}

// A database that refuses to read the item: the look-up is said once, never
// taken as "not on file", so the page creates no second item under the id
// and the id typed stays for another try.
TEST_F(BookingPage, AnItemThatCannotBeReadIsNeverCreatedAgain)
{
    addUser("U1");
    addItem("A1", "IN");
    setPref("createitems", true);
    // Reading A1's row fails (an integer overflow in a computed column);
    // counting and adding rows still work.
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "ALTER TABLE items ADD COLUMN unreadable AS "
                                      "(abs(CASE WHEN itemfield7 = 'IN' THEN -9223372036854775807 - 1 ELSE 0 END)) "
                                      "VIRTUAL"));
    QTest::keyClicks(w().userid(), "U1");
    key(w().userid(), Qt::Key_Return);
    QTest::keyClicks(w().itemid(), "A1");
    key(w().itemid(), Qt::Key_Return);
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT count(*) FROM items WHERE itemfield0 = 'A1'"), "1");
    EXPECT_EQ(loans(), "");
    const QString said = messages().join("\n");
    EXPECT_EQ(messages().size(), 1) << said.toStdString();
    EXPECT_TRUE(said.contains("integer overflow")) << said.toStdString();
    EXPECT_EQ(w().itemid()->text(), "A1");
    EXPECT_FALSE(said.contains("No such")) << said.toStdString();
}

// ---- One run on the live MariaDB server ----

class BookingPageMysql : public BookingPage {
protected:
    void SetUp() override { start(1); }
};

TEST_F(BookingPageMysql, TheItemsListsShowBookingsOfOneSecondNewestFirst) { bookingsOfOneSecondNewestFirst(); }

TEST_F(BookingPageMysql, OutThenIn)
{
    addUser("U1");
    addItem("A1", "IN");
    type(w().userid(), "U1");
    type(w().itemid(), "A1");
    ASSERT_EQ(QApplication::focusWidget(), w().dueback());
    key(w().dueback(), Qt::Key_Return);
    EXPECT_EQ(loans(), "A1|U1|1");
    EXPECT_EQ(status("A1"), "OUT");
    type(w().userid(), "U1");
    type(w().itemid(), "A1");
    EXPECT_EQ(loans(), "");
    EXPECT_EQ(status("A1"), "IN");
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, status FROM log ORDER BY status DESC").join(' '), "A1|OUT A1|IN");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

// Another station holds the item's row (its transaction open, the server's
// own lock wait left as it is): the booking page gives up within a few
// seconds, says so in the program's words, not in the server's ("Lock wait
// timeout exceeded; try restarting transaction"), and writes nothing; once
// the other station lets go, the same booking typed again goes through.
TEST_F(BookingPageMysql, AnItemHeldAtAnotherStationIsGivenUpOnWithinSecondsAndBookedOnceLetGo)
{
    addUser("U1");
    addItem("A1", "IN");
    QProcess station;
    station.start("mariadb", testutil::MariaDbClient::fromEnv().arguments(
                                 QStringLiteral("BEGIN; SELECT itemfield0 FROM `%1`.items WHERE itemfield0 = 'A1' "
                                                "FOR UPDATE; SELECT SLEEP(120); ROLLBACK;")
                                     .arg(init::dbNames.itemsbase)));
    ASSERT_TRUE(station.waitForStarted());
    const auto stop = qScopeGuard([&] {
        station.kill();
        station.waitForFinished();
    });
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return mysql("SELECT count(*) FROM information_schema.PROCESSLIST WHERE STATE = 'User sleep' "
                         "AND INFO LIKE '%SLEEP(120)%'")
                       .trimmed() == "1";
        },
        20000));
    auto book = [this] {
        mainwin::main &m = w();
        m.userid()->setFocus();
        m.userid()->selectAll();
        QTest::keyClicks(m.userid(), "U1");
        key(m.userid(), Qt::Key_Return);
        m.itemid()->selectAll();
        QTest::keyClicks(m.itemid(), "A1");
        key(m.itemid(), Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), m.dueback());
        key(m.dueback(), Qt::Key_Return);
    };
    QElapsedTimer took;
    took.start();
    book();
    EXPECT_LT(took.elapsed(), 8000);
    EXPECT_EQ(messages(), QStringList{"Another station was changing the same records and did not let go of them in "
                                      "time: nothing was stored. Try again in a moment."});
    EXPECT_EQ(loans(), "");
    EXPECT_EQ(status("A1"), "IN");
    EXPECT_EQ(value(init::dbNames.logbase, "SELECT count(*) FROM log"), "0");

    station.kill();
    station.waitForFinished();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return mysql("SELECT count(*) FROM information_schema.PROCESSLIST WHERE INFO LIKE '%SLEEP(120)%' "
                         "AND ID <> CONNECTION_ID()")
                       .trimmed() == "0";
        },
        20000));
    rec.ui.clear();
    book();
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(loans(), "A1|U1|1");
    EXPECT_EQ(status("A1"), "OUT");
}

// The server goes away in the middle of a booking (its connection dropped
// while the item's status is written, the loan already sent) and after one
// (a restart between two bookings): the booking cut off is stored not at
// all and said, and the next booking typed in is stored whole, without a
// restart; with nothing answering at the server's address, each key says
// so once; on the server's own connection and through its ODBC driver.
class BookingPageServers : public BookingPage, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override { start(GetParam()); }
    // The program's connections to the test's databases, as the server
    // lists them.
    QString connections(const QString &where = {})
    {
        const QStringList bases = odbcBase.isEmpty() ? QStringList{init::dbNames.itemsbase, init::dbNames.userbase,
                                                                   init::dbNames.locbase, init::dbNames.logbase}
                                                     : QStringList{odbcBase};
        return "SELECT GROUP_CONCAT(id) FROM information_schema.processlist WHERE id <> CONNECTION_ID() AND db IN ('" +
               bases.join("','") + "')" + where;
    }
    void book(const QString &item)
    {
        type(w().userid(), "U1");
        type(w().itemid(), item);
        if (QApplication::focusWidget() == w().dueback())
            key(w().dueback(), Qt::Key_Return);
    }
};

TEST_P(BookingPageServers, ABookingCutOffByTheServerIsStoredNotAtAllAndTheNextIsStored)
{
    addUser("U1");
    addItem("A1", "IN");
    const QString items = odbcBase.isEmpty() ? init::dbNames.itemsbase : odbcBase;
    // The status written last waits on the server, which meanwhile drops
    // the connection.
    mysql("CREATE TRIGGER `" + items + "`.slowstatus BEFORE UPDATE ON `" + items +
          "`.items FOR EACH ROW SET @slept = IF(NEW.itemfield7 <=> OLD.itemfield7, 0, SLEEP(5))");
    QStringList client = testutil::MariaDbClient::fromEnv().arguments({});
    client.resize(client.size() - 2); // without its "-e" statement
    QProcess dropper;
    dropper.start("bash", QStringList{"-c", "for i in $(seq 100); do sleep 0.05; ids=$(mariadb \"$@\" -e \"$0\"); "
                                            "[ -n \"$ids\" ] && [ \"$ids\" != NULL ] && break; done; "
                                            "for id in ${ids//,/ }; do mariadb \"$@\" -e \"KILL CONNECTION $id\"; done",
                                      connections(" AND state = 'User sleep'")} +
                              client);
    ASSERT_TRUE(dropper.waitForStarted());
    book("A1");
    dropper.waitForFinished(10000);
    EXPECT_EQ(loans(), "");
    EXPECT_EQ(status("A1"), "IN");
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid FROM log"), QStringList());
    EXPECT_FALSE(messages().isEmpty());
    mysql("DROP TRIGGER `" + items + "`.slowstatus");

    rec.ui.clear();
    book("A1");
    EXPECT_EQ(loans(), "A1|U1|1");
    EXPECT_EQ(status("A1"), "OUT");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    // The server restarts: every connection of the program is dropped.
    for (const QString &id : mysql(connections()).split(',', Qt::SkipEmptyParts))
        mysql("KILL CONNECTION " + id);
    book("A1");
    EXPECT_EQ(loans(), "");
    EXPECT_EQ(status("A1"), "IN");
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, status FROM log ORDER BY status DESC").join(' '), "A1|OUT A1|IN");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();

    // Nothing answers at the server's address: each key typed says so once,
    // not once for each database its look-ups open.
    const QString host = datastore::dbconn.host;
    const QString port = testutil::env("HX_MYSQL_HOST").section(':', 1, 1);
    datastore::dbconn.host = odbcBase.isEmpty() ? "127.0.0.1:1" : QString(host).replace("PORT=" + port + ";", "PORT=1;");
    ASSERT_NE(datastore::dbconn.host, host);
    for (const QString &id : mysql(connections()).split(',', Qt::SkipEmptyParts))
        mysql("KILL CONNECTION " + id);
    for (const char *typed : {"U1", "A1"}) {
        SCOPED_TRACE(typed);
        rec.ui.clear();
        QLineEdit *field = *typed == 'U' ? w().userid() : w().itemid();
        type(field, typed);
        const QStringList said = messages();
        EXPECT_EQ(said.filter("Cannot access database(s)").size(), 1) << said.join("\n").toStdString();
        EXPECT_LE(said.size(), 3) << said.join("\n").toStdString();
        EXPECT_TRUE(said.join('\n').contains("Can't connect")) << said.join("\n").toStdString();
    }
    datastore::dbconn.host = host;
    rec.ui.clear();
    book("A1");
    EXPECT_EQ(loans(), "A1|U1|1");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backend, BookingPageServers, ::testing::Values(1, 2), testutil::serverName);

// Bookings typed into the page, one after another as an operator books: the
// page's user look-up, its current-items list, the overdue check and the
// item's look-up read through the connection the booking engine keeps, so
// a booking opens no connection of its own; the rate goes to the report.
// The operation and process managers record each scan under the process's
// name or the stage typed; on the server the history keeps the whole of it,
// as the item's status does, also in a history an earlier version made with
// a status of three characters.
TEST_F(BookingPageMysql, TheManagersHistoryKeepsTheWholeProcessName)
{
    ASSERT_TRUE(exec(init::dbNames.logbase, "ALTER TABLE log MODIFY COLUMN status varchar(3) NULL"));
    // The history's check of the program's start.
    datastore::startingup = true;
    databaseutils::dbcreatetablesB(init::dbNames.logbase, "log");
    datastore::startingup = false;
    ASSERT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    addUser("U1");
    addItem("A1", "IN");
    addItem("A2", "IN");
    mainwin::main &m = w();
    const auto scan = [&](const char *item) {
        m.userid()->setFocus();
        m.userid()->selectAll();
        QTest::keyClicks(m.userid(), "U1");
        key(m.userid(), Qt::Key_Return);
        m.itemid()->selectAll();
        QTest::keyClicks(m.itemid(), item);
        key(m.itemid(), Qt::Key_Return);
    };
    setPref("bookingmode", 9);
    setPref("processname", "Cleaned and checked");
    app::menuparts()->dobuttons(0);
    scan("A1");
    setPref("bookingmode", 10);
    app::menuparts()->dobuttons(0);
    scan("A2");
    ASSERT_EQ(QApplication::focusWidget(), m.BookQuantity());
    QTest::keyClicks(m.BookQuantity(), "Painting");
    key(m.BookQuantity(), Qt::Key_Return);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, status FROM log ORDER BY itemid").join(' '),
              "A1|Cleaned and checked A2|Painting");
    EXPECT_EQ(status("A1"), "Cleaned and checked");
    EXPECT_EQ(status("A2"), "Painting");
}

TEST_F(BookingPageMysql, BookingsThroughThePageOpenNoConnectionOfTheirOwn)
{
    addUser("U1");
    constexpr int kItems = 20;
    for (int i = 0; i < kItems; ++i)
        addItem(QStringLiteral("B%1").arg(i), "IN");
    auto book = [this](const QString &item, bool out) {
        QTest::keyClicks(w().userid(), "U1");
        key(w().userid(), Qt::Key_Return);
        QTest::keyClicks(w().itemid(), item);
        key(w().itemid(), Qt::Key_Return);
        if (out) {
            ASSERT_EQ(QApplication::focusWidget(), w().dueback()) << item.toStdString();
            key(w().dueback(), Qt::Key_Return);
        }
    };
    // The first booking opens the connection that is kept from then on (and
    // shows that the count sees the drivers' connections).
    book("B0", true);
    const int before = testutil::g_mysqlConnects;
    ASSERT_GT(before, 0);
    QElapsedTimer timer;
    timer.start();
    for (int i = 1; i < kItems; ++i)
        book(QStringLiteral("B%1").arg(i), true);
    for (int i = 0; i < kItems; ++i)
        book(QStringLiteral("B%1").arg(i), false);
    const qint64 ms = std::max<qint64>(timer.elapsed(), 1);
    const int opened = testutil::g_mysqlConnects - before;
    EXPECT_EQ(opened, 0) << "connections opened by " << 2 * kItems - 1 << " bookings";
    EXPECT_EQ(loans(), "");
    EXPECT_EQ(count(init::dbNames.logbase, "log"), 2 * kItems);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    RecordProperty("bookings_per_second", int((2 * kItems - 1) * 1000 / ms));
    std::printf("page bookings: %d in %lld ms, %d connections opened\n", 2 * kItems - 1, (long long)ms, opened);
}

// A booking the engine refuses under the item's lock (not enough of the
// item in stock) rolls back on the connection it took and gives it back:
// the bookings after it open none of their own.
TEST_F(BookingPageMysql, ARefusedBookingKeepsItsConnection)
{
    addUser("U1");
    addItem("A1", "IN");
    addItem("Z1", "IN", "0");
    addItem("A2", "IN");
    auto book = [this](const QString &item) {
        QTest::keyClicks(w().userid(), "U1");
        key(w().userid(), Qt::Key_Return);
        QTest::keyClicks(w().itemid(), item);
        key(w().itemid(), Qt::Key_Return);
        if (QApplication::focusWidget() == w().dueback())
            key(w().dueback(), Qt::Key_Return);
    };
    book("A1");
    const int before = testutil::g_mysqlConnects;
    book("Z1");
    EXPECT_EQ(messages().join("\n"), "You cannot book this out as there are not enough available");
    rec.ui.clear();
    book("A2");
    EXPECT_EQ(testutil::g_mysqlConnects - before, 0);
    EXPECT_EQ(loans(), "A1|U1|1 A2|U1|1");
    EXPECT_EQ(status("Z1"), "IN");
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

// Ids at the full length the records take (50), with accents, "€", CJK and
// an emoji, typed into the page: the loan is stored with the whole ids,
// the user's current items list shows it, a second user whose id starts
// with the same 30 characters does not see it, and the book-in closes it.
TEST_F(BookingPageMysql, FullLengthIdsAreBookedListedAndReturnedWhole)
{
    const QString stem = QStringLiteral("\u00DCml\u20AC-") + QString(23, 'x') + QStringLiteral("\u6F22\u5B57");
    ASSERT_EQ(stem.size(), 30);
    const QString userA = stem + QString(18, 'a') + QStringLiteral("\U0001F600");
    const QString userB = stem + QString(20, 'b');
    const QString item = QStringLiteral("\u00C5") + QString(48, 'i') + QStringLiteral("\u00E9");
    ASSERT_EQ(userA.toUcs4().size(), 49);
    ASSERT_EQ(userB.size(), 50);
    ASSERT_EQ(item.size(), 50);
    addUser(userA, "Ann");
    addUser(userB, "Bob");
    addItem(item, "IN", "1", "", "Drill");
    // QTest spells out only ASCII keys: any other character arrives as a
    // key event carrying its text, as an input method sends it.
    auto typeText = [](QWidget *field, const QString &text) {
        for (const char32_t c : text.toUcs4()) {
            if (c < 128)
                QTest::keyClick(field, char(c));
            else
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString::fromUcs4(&c, 1), Qt::NoModifier);
        }
    };
    auto lookUp = [this, typeText](const QString &user) {
        w().userid()->setFocus();
        QTest::keyClick(w().userid(), Qt::Key_A, Qt::ControlModifier);
        typeText(w().userid(), user);
        key(w().userid(), Qt::Key_Return);
        QStringList shown;
        for (int r = 0; r < w().ListBox9()->ListCount(); ++r)
            shown << w().ListBox9()->Cell(r, 2).trimmed();
        return shown.join(' ').trimmed();
    };
    EXPECT_EQ(lookUp(userA), "");
    typeText(w().itemid(), item);
    key(w().itemid(), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), w().dueback()) << messages().join("\n").toStdString();
    key(w().dueback(), Qt::Key_Return);
    EXPECT_EQ(loans(), item + "|" + userA + "|1");
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, userid FROM log"), QStringList{item + "|" + userA});
    EXPECT_EQ(lookUp(userA), item);
    EXPECT_EQ(lookUp(userB), "");
    EXPECT_EQ(lookUp(userA), item);
    typeText(w().itemid(), item);
    key(w().itemid(), Qt::Key_Return);
    EXPECT_EQ(loans(), "");
    EXPECT_EQ(status(item), "IN");
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT userid, status FROM log ORDER BY status DESC"),
              (QStringList{userA + "|OUT", userA + "|IN"}));
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

// Kit parts typed into the page on the server: a part and a kit with ids
// at the full length the records take are stored whole; a part the server
// refuses is said with the server's words and leaves both ids on the page
// for another try, as a refused booking does.
TEST_F(BookingPageMysql, AKitPartIsStoredWholeOrItsRefusalKeepsTheIdsTyped)
{
    const QString kit = QStringLiteral("Kit-") + QString(46, 'k');
    const QString part = QStringLiteral("Part-") + QString(45, 'p');
    addItem(kit, "IN", "1", "", "Case");
    addItem(part, "IN", "1", "", "Lens");
    addItem("P2", "IN", "1", "", "Strap");
    auto attach = [this](const QString &master, const QString &component) {
        rec.ui.clear();
        w().Toplabel()->setText("Set Item Component");
        w().userid()->setFocus();
        QTest::keyClick(w().userid(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w().userid(), master);
        w().itemid()->setFocus();
        QTest::keyClick(w().itemid(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w().itemid(), component);
        key(w().itemid(), Qt::Key_Return);
    };
    attach(kit, part);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT masteritemid, itemid, itename FROM complist"),
              QStringList{kit + "|" + part + "|Lens,"});
    EXPECT_EQ(w().itemid()->text(), "");

    bool ok = false;
    mysql(QStringLiteral("CREATE TRIGGER `%1`.refuse BEFORE INSERT ON `%1`.complist FOR EACH ROW "
                         "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'injected'")
              .arg(init::dbNames.logbase),
          &ok);
    ASSERT_TRUE(ok);
    attach(kit, "P2");
    EXPECT_TRUE(messages().join("\n").contains("injected")) << messages().join("\n").toStdString();
    EXPECT_EQ(count(init::dbNames.logbase, "complist"), 1);
    EXPECT_EQ(w().userid()->text(), kit);
    EXPECT_EQ(w().itemid()->text(), "P2");

    // The items cannot be read at all: the page's button, pressed with both
    // ids typed, says so with the server's words, not as an item that is
    // not on file, and the ids stay.
    mysql(QStringLiteral("RENAME TABLE `%1`.items TO `%1`.items_away").arg(init::dbNames.itemsbase), &ok);
    ASSERT_TRUE(ok);
    const auto back = qScopeGuard([&] {
        mysql(QStringLiteral("RENAME TABLE `%1`.items_away TO `%1`.items").arg(init::dbNames.itemsbase), &ok);
    });
    rec.ui.clear();
    w().itemid()->setFocus();
    QTest::mouseClick(w().BookingBox(), Qt::LeftButton);
    const QString said = messages().join("\n");
    EXPECT_EQ(messages().size(), 1) << said.toStdString();
    EXPECT_FALSE(said.contains("No such", Qt::CaseInsensitive)) << said.toStdString();
    EXPECT_TRUE(said.contains("items") && said.contains("could not be looked up")) << said.toStdString();
    EXPECT_EQ(w().userid()->text(), kit);
    EXPECT_EQ(w().itemid()->text(), "P2");
    EXPECT_EQ(count(init::dbNames.logbase, "complist"), 1);

    // The same with Return in the component's field, whose look-up comes
    // first: the server's words, once, and both ids stay.
    attach(kit, "P2");
    const QString onReturn = messages().join("\n");
    EXPECT_EQ(messages().size(), 1) << onReturn.toStdString();
    EXPECT_FALSE(onReturn.contains("No such", Qt::CaseInsensitive)) << onReturn.toStdString();
    EXPECT_TRUE(onReturn.contains("items_away") || onReturn.contains("items' doesn't exist")) << onReturn.toStdString();
    EXPECT_EQ(w().userid()->text(), kit);
    EXPECT_EQ(w().itemid()->text(), "P2");
    EXPECT_EQ(count(init::dbNames.logbase, "complist"), 1);
}

// The items table cannot be read: the reservation and location pages'
// button, pressed with the ids typed, says so in the server's words and
// keeps the ids, rather than telling the operator there is no such item.
TEST_F(BookingPageMysql, AnItemLookUpTheServerRefusesIsNotTakenForAMissingItem)
{
    addUser("U1");
    addItem("R1", "IN");
    ASSERT_TRUE(exec(init::dbNames.locbase, "INSERT INTO locations (locfield0, locfield1) VALUES ('L9', 'Store')"));
    bool ok = false;
    mysql(QStringLiteral("RENAME TABLE `%1`.items TO `%1`.items_away").arg(init::dbNames.itemsbase), &ok);
    ASSERT_TRUE(ok);
    const auto back = qScopeGuard([&] {
        mysql(QStringLiteral("RENAME TABLE `%1`.items_away TO `%1`.items").arg(init::dbNames.itemsbase), &ok);
    });
    const auto typeInto = [](QLineEdit *field, const QString &text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
    };
    const struct {
        const char *action, *first, *due;
    } cases[] = {{"Reserve Item", "U1", "2030-12-25"}, {"Set An Items Location", "L9", ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        rec.ui.clear();
        w().Toplabel()->setText(QString::fromLatin1(c.action));
        typeInto(w().userid(), QString::fromLatin1(c.first));
        if (*c.due)
            typeInto(w().dueback(), QString::fromLatin1(c.due));
        typeInto(w().itemid(), QStringLiteral("R1"));
        QTest::mouseClick(w().BookingBox(), Qt::LeftButton);
        const QString said = messages().join("\n");
        EXPECT_EQ(messages().size(), 1) << said.toStdString();
        EXPECT_FALSE(said.contains("No such", Qt::CaseInsensitive)) << said.toStdString();
        EXPECT_TRUE(said.contains("items_away") || said.contains("items' doesn't exist")) << said.toStdString();
        EXPECT_TRUE(said.contains("could not be looked up")) << said.toStdString();
        EXPECT_EQ(w().userid()->text(), QString::fromLatin1(c.first));
        EXPECT_EQ(w().itemid()->text(), QStringLiteral("R1"));
        // Return in the item field looks the item up first: the id stays.
        rec.ui.clear();
        w().itemid()->setFocus();
        key(w().itemid(), Qt::Key_Return);
        const QString onReturn = messages().join("\n");
        EXPECT_EQ(messages().size(), 1) << onReturn.toStdString();
        EXPECT_FALSE(onReturn.contains("No such", Qt::CaseInsensitive)) << onReturn.toStdString();
        EXPECT_EQ(w().userid()->text(), QString::fromLatin1(c.first));
        EXPECT_EQ(w().itemid()->text(), QStringLiteral("R1"));
    }
    for (const char *table : {"reservelist", "loclist"})
        EXPECT_EQ(count(init::dbNames.logbase, table), 0) << table;
}

// "++++" books in every loan the user holds, one after the other, while
// the other station on the server books some of them in at the desk: a
// loan that station has just ended is not booked in again (its count went
// up a second time), and one it lowered comes in with what is left of it.
TEST_F(BookingPageMysql, BookAllInBesideAStationBookingTheSameLoansIn)
{
    addUser("U1");
    addItem("A1", "OUT", "0", "U1");
    addItem("S2", "OUT", "1", "U1");
    addItem("A3", "OUT", "0", "U1");
    addLoan("A1", "U1", 1);
    addLoan("S2", "U1", 3);
    addLoan("A3", "U1", 1);
    const QString items = QStringLiteral("`%1`.items").arg(init::dbNames.itemsbase);
    const QString curlist = QStringLiteral("`%1`.curlist").arg(init::dbNames.logbase);
    // The other station's book-in of A1 and of one unit of S2, held a
    // moment before its commit with both items' rows locked.
    QProcess station;
    station.start("mariadb",
                  testutil::MariaDbClient::fromEnv().arguments(
                      QStringLiteral("BEGIN; SELECT itemfield0 FROM %1 WHERE itemfield0 IN ('A1', 'S2') FOR UPDATE; "
                                     "UPDATE %1 SET itemfield7 = 'IN', itemfield12 = '', itemfield29 = '1' "
                                     "WHERE itemfield0 = 'A1'; DELETE FROM %2 WHERE itemid = 'A1'; "
                                     "UPDATE %1 SET itemfield29 = '2' WHERE itemfield0 = 'S2'; "
                                     "UPDATE %2 SET units = 2 WHERE itemid = 'S2'; SELECT SLEEP(2.5); COMMIT;")
                          .arg(items, curlist)));
    ASSERT_TRUE(station.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return mysql("SELECT count(*) FROM information_schema.PROCESSLIST WHERE STATE = 'User sleep' "
                         "AND INFO LIKE '%SLEEP(2.5)%'")
                       .trimmed() == "1";
        },
        20000));
    type(w().userid(), "U1");
    type(w().itemid(), "++++");
    station.waitForFinished(30000);  // false when it ended already
    ASSERT_EQ(station.state(), QProcess::NotRunning);
    EXPECT_EQ(loans(), "");
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield0, itemfield7, itemfield29 FROM items ORDER BY itemfield0")
                  .join(' '),
              "A1|IN|1 A3|IN|1 S2|IN|4");
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, units FROM log ORDER BY itemid").join(' '), "A3|1 S2|2");
    EXPECT_EQ(messages(), QStringList{"Item already booked in"});
}

// The loans table cannot be read: "++++" says so in the server's words and
// books nothing in, rather than telling the operator the user holds no
// items while the loans stand on file.
TEST_F(BookingPageMysql, BookAllInOverLoansTheServerCannotReadIsNotTakenForNoLoans)
{
    addUser("U1");
    addItem("A1", "OUT", "0", "U1");
    addLoan("A1", "U1", 1);
    testutil::TableAway curlist(init::dbNames.logbase, "curlist");
    ASSERT_TRUE(curlist.away);
    // The user's own look-up says already that the loans could not be read.
    type(w().userid(), "U1");
    rec.ui.clear();
    type(w().itemid(), "++++");
    const QString said = messages().join("\n");
    EXPECT_EQ(messages().size(), 1) << said.toStdString();
    EXPECT_FALSE(said.contains("allocated", Qt::CaseInsensitive)) << said.toStdString();
    EXPECT_TRUE(said.contains("could not be read") && said.contains("curlist")) << said.toStdString();
    EXPECT_TRUE(said.contains("nothing was booked in")) << said.toStdString();
    ASSERT_TRUE(curlist.back());
    EXPECT_EQ(loans(), "A1|U1|1");
    EXPECT_EQ(status("A1"), "OUT");
}

// ---- Pictures ----

// A picture made by ImageMagick, filled with one colour.
QPixmap magickPicture(const QString &dir, int width, int height, const char *colour)
{
    const QString file = QDir(dir).filePath(QStringLiteral("%1x%2.png").arg(width).arg(height));
    QByteArray err;
    if (testutil::run("convert", {"-size", QStringLiteral("%1x%2").arg(width).arg(height), QStringLiteral("xc:") + colour, file},
                      nullptr, &err) != 0)
        return {};
    return QPixmap(file);
}

TEST_F(BookingPage, PicturesAreFittedAndCentred)
{
    const QPixmap wide = magickPicture(support.path(), 300, 100, "rgb(255,0,0)");
    const QPixmap small = magickPicture(support.path(), 20, 20, "rgb(0,0,255)");
    if (wide.isNull() || small.isNull())
        HX_MISSING("ImageMagick's convert");
    struct Case {
        Canvas *canvas;
        QPixmap *slot;
        QPixmap picture;
        QSize size;
        QRect expected; // where the picture lands
    };
    const QList<Case> cases{{w().Canvas17(), &w().itempic, wide, {100, 148}, {0, 57, 100, 33}},
                            {w().Canvas13(), &w().userpic, small, {100, 63}, {40, 21, 20, 20}}};
    for (const Case &c : cases) {
        c.canvas->setParent(w().content());
        c.canvas->setGeometry(QRect(QPoint(300, 300), c.size));
        c.canvas->show();
        *c.slot = c.picture;
        const QImage shot = c.canvas->grab().toImage();
        const QColor inside = c.picture.toImage().pixelColor(0, 0);
        EXPECT_EQ(shot.pixelColor(c.expected.center()), inside);
        EXPECT_NE(shot.pixelColor(c.expected.left() + 1, c.expected.top() - 3 < 0 ? 0 : c.expected.top() - 3), inside);
        EXPECT_NE(shot.pixelColor(c.expected.left() - 1 < 0 ? 0 : c.expected.left() - 1, c.size.height() - 1), inside);
        // An empty slot leaves the canvas blank.
        *c.slot = QPixmap();
        EXPECT_NE(c.canvas->grab().toImage().pixelColor(c.expected.center()), inside);
    }
}

// The fields keep the pictures of their frames from one paint to the next:
// after each step typed by keys each field looks as the application's style
// draws it, in the focus, the text, the colours and the size it has then
// (a picture kept for another state would show the old frame).
TEST_F(BookingPage, TheFieldsLookAsTheStyleDrawsThemAfterEachKey)
{
    addUser("U1");
    addItem("A1", "IN");
    mainwin::main &m = w();
    const QList<QLineEdit *> fields{m.userid(), m.itemid(), m.dueback(), m.BookQuantity()};
    for (QLineEdit *f : fields)
        ASSERT_NE(f->style(), QApplication::style()) << "the page's fields draw their frames from pictures";
    m.BookQuantity()->show();
    m.userid()->setFocus();
    struct Step {
        const char *what;
        std::function<void()> act;
        QWidget *focused;
    };
    const QList<Step> steps{
        {"the user field focused", [] {}, m.userid()},
        {"a user typed", [&] { QTest::keyClicks(m.userid(), "U1"); }, m.userid()},
        {"the user looked up", [&] { key(m.userid(), Qt::Key_Return); }, m.itemid()},
        {"an item typed", [&] { QTest::keyClicks(m.itemid(), "A1"); }, m.itemid()},
        {"the item looked up", [&] { key(m.itemid(), Qt::Key_Return); }, m.dueback()},
        {"the item field in another colour",
         [&] { static_cast<kinds::TextField *>(m.itemid())->setBackColor(QColor(255, 255, 180)); }, m.dueback()},
        {"the user field wider", [&] { m.userid()->resize(m.userid()->width() + 30, m.userid()->height()); },
         m.dueback()},
        {"booked out", [&] { key(m.dueback(), Qt::Key_Return); }, m.userid()},
    };
    for (const Step &s : steps) {
        s.act();
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), s.focused) << s.what;
        for (QLineEdit *f : fields) {
            const QImage kept = f->grab().toImage();
            QStyle *own = f->style();
            f->setStyle(QApplication::style());
            const QImage drawn = f->grab().toImage();
            f->setStyle(own);
            const int most = largestDifference(kept, drawn);
            EXPECT_GE(most, 0) << s.what << ", " << f->objectName().toStdString();
            // Copied from a picture, an edge's blend may round one step off.
            EXPECT_LE(most, 2) << s.what << ", " << f->objectName().toStdString();
        }
    }
    EXPECT_EQ(loans(), "A1|U1|1") << messages().join("\n").toStdString();
}

// The item field waits empty with its cue after each booking, copied from a
// kept picture of it: the window as the event loop painted it is the window
// with the field drawn by the line edit itself, as the booking left it, and
// in another width, colour and state.
TEST_F(BookingPage, TheItemFieldWaitingWithItsCueLooksAsTheLineEditDrawsIt)
{
    addUser("U1");
    addItem("A1", "IN");
    mainwin::main &m = w();
    QLineEdit *item = m.itemid();
    ASSERT_FALSE(item->placeholderText().isEmpty());
    const auto screen = [&] { return m.screen()->grabWindow(m.winId()).toImage(); };
    struct Step {
        const char *what;
        std::function<void()> act;
    };
    const QList<Step> steps{
        {"booked out",
         [&] {
             QTest::keyClicks(m.userid(), "U1");
             key(m.userid(), Qt::Key_Return);
             QTest::keyClicks(m.itemid(), "A1");
             key(m.itemid(), Qt::Key_Return);
             key(m.dueback(), Qt::Key_Return);
         }},
        {"the item field narrower", [&] { item->resize(item->width() - 40, item->height()); }},
        {"the item field in another colour",
         [&] { static_cast<kinds::TextField *>(item)->setBackColor(QColor(255, 255, 180)); }},
        {"the item field disabled", [&] { item->setEnabled(false); }},
        {"and enabled again", [&] { item->setEnabled(true); }},
    };
    for (const Step &s : steps) {
        s.act();
        ASSERT_TRUE(testutil::waitForPaint(item)) << s.what;
        ASSERT_EQ(item->text(), "") << s.what << ": " << messages().join("\n").toStdString();
        ASSERT_NE(QApplication::focusWidget(), item) << s.what;
        // Its picture is made after the first paint in a look; the paint
        // after copies it.
        const int copies = bookingpage::lookCopies(item);
        ASSERT_TRUE(testutil::waitForPaint(item)) << s.what;
        EXPECT_EQ(bookingpage::lookCopies(item), copies + 1) << s.what << ": the field was not copied";
        const QImage kept = screen();
        bookingpage::setLooksKept(item, false);
        ASSERT_TRUE(testutil::waitForPaint(item)) << s.what;
        const QImage drawn = screen();
        bookingpage::setLooksKept(item, true);
        EXPECT_EQ(bookingpage::lookCopies(item), copies + 1) << s.what;
        EXPECT_EQ(largestDifference(kept, drawn), 0) << s.what;
    }
    EXPECT_EQ(loans(), "A1|U1|1") << messages().join("\n").toStdString();
}

// The user field shows the user's id while the item is typed, drawn again
// at each booking with the id it had: without the focus it is copied from a
// kept picture once that look has been drawn twice, and the window as the
// event loop painted it is the window with the field drawn by the line
// edit, in another colour and width too.
TEST_F(BookingPage, AFieldShowingItsTextWithoutTheFocusLooksAsTheLineEditDrawsIt)
{
    addUser("U1");
    mainwin::main &m = w();
    QLineEdit *user = m.userid();
    const auto screen = [&] { return m.screen()->grabWindow(m.winId()).toImage(); };
    struct Step {
        const char *what;
        std::function<void()> act;
    };
    const QList<Step> steps{
        {"the user looked up",
         [&] {
             QTest::keyClicks(user, "U1");
             key(user, Qt::Key_Return);
         }},
        {"the user field in another colour",
         [&] { static_cast<kinds::TextField *>(user)->setBackColor(QColor(255, 255, 180)); }},
        {"the user field narrower", [&] { user->resize(user->width() - 40, user->height()); }},
    };
    for (const Step &s : steps) {
        s.act();
        ASSERT_TRUE(testutil::waitForPaint(user)) << s.what;
        ASSERT_EQ(QApplication::focusWidget(), m.itemid()) << s.what << ": " << messages().join("\n").toStdString();
        ASSERT_EQ(user->text(), "U1") << s.what;
        // The second paint in a look makes its picture; the third copies it.
        // On a loaded machine the first paint may come while the user field
        // still has the focus, a look of its own: a few more paints are
        // allowed for the look to settle.
        const int copies = bookingpage::lookCopies(user);
        for (int i = 0; i < 4 && bookingpage::lookCopies(user) == copies; ++i)
            ASSERT_TRUE(testutil::waitForPaint(user)) << s.what;
        EXPECT_EQ(bookingpage::lookCopies(user), copies + 1) << s.what << ": the field was not copied";
        const QImage kept = screen();
        bookingpage::setLooksKept(user, false);
        ASSERT_TRUE(testutil::waitForPaint(user)) << s.what;
        const QImage drawn = screen();
        bookingpage::setLooksKept(user, true);
        EXPECT_EQ(largestDifference(kept, drawn), 0) << s.what;
    }
}

// A field that waits empty with the focus shows its cue behind its cursor:
// after a user is looked up the item field, after a booking the user field.
// Its cue is copied with its frame from a kept picture, the line edit
// drawing the rest; the window as the event loop painted it is the window
// with the field drawn by the line edit alone, in another colour and width
// too.
TEST_F(BookingPage, AFocusedFieldWaitingWithItsCueLooksAsTheLineEditDrawsIt)
{
    addUser("U1");
    addItem("A1", "IN");
    mainwin::main &m = w();
    QLineEdit *user = m.userid();
    QLineEdit *item = m.itemid();
    ASSERT_FALSE(user->placeholderText().isEmpty());
    ASSERT_FALSE(item->placeholderText().isEmpty());
    // A steady text cursor: a blinking one shows or not by the clock.
    const int flash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    const auto screen = [&] { return m.screen()->grabWindow(m.winId()).toImage(); };
    struct Step {
        const char *what;
        std::function<void()> act;
        QLineEdit *field;
    };
    const QList<Step> steps{
        {"the user looked up",
         [&] {
             QTest::keyClicks(user, "U1");
             key(user, Qt::Key_Return);
         },
         item},
        {"booked out",
         [&] {
             QTest::keyClicks(item, "A1");
             key(item, Qt::Key_Return);
             key(m.dueback(), Qt::Key_Return);
         },
         user},
        {"the user field in another colour",
         [&] { static_cast<kinds::TextField *>(user)->setBackColor(QColor(255, 255, 180)); }, user},
        {"the user field narrower", [&] { user->resize(user->width() - 40, user->height()); }, user},
    };
    for (const Step &s : steps) {
        s.act();
        ASSERT_TRUE(testutil::waitForPaint(s.field)) << s.what;
        ASSERT_EQ(QApplication::focusWidget(), s.field) << s.what << ": " << messages().join("\n").toStdString();
        ASSERT_EQ(s.field->text(), "") << s.what;
        // Its look is checked after the first paint in it; the paint after
        // copies its cue.
        QCoreApplication::processEvents();
        const int copies = bookingpage::lookCopies(s.field);
        ASSERT_TRUE(testutil::waitForPaint(s.field)) << s.what;
        EXPECT_EQ(bookingpage::lookCopies(s.field), copies + 1) << s.what << ": the cue was not copied";
        const QImage kept = screen();
        bookingpage::setLooksKept(s.field, false);
        ASSERT_TRUE(testutil::waitForPaint(s.field)) << s.what;
        const QImage drawn = screen();
        bookingpage::setLooksKept(s.field, true);
        EXPECT_EQ(largestDifference(kept, drawn), 0) << s.what;
        EXPECT_EQ(s.field->placeholderText().isEmpty(), false) << s.what;
    }
    QApplication::setCursorFlashTime(flash);
    EXPECT_EQ(loans(), "A1|U1|1") << messages().join("\n").toStdString();
}

// The labels beside and under the fields are drawn again at each booking,
// most of them with the texts they had: a label drawn again as it was is
// copied from a kept picture of it, and the window as the event loop
// painted it is the window with every label drawn by itself, at each step
// of two bookings typed by keys.
TEST_F(BookingPage, TheLabelsDrawnAgainAsTheyWereLookAsTheyDrawThemselves)
{
    addUser("U1");
    addItem("A1", "IN", "1", "", "Drill");
    mainwin::main &m = w();
    QList<QLabel *> labels{m.ItemStatus(), m.StaticText18(), m.comment(), m.transactionid()};
    for (int i = 0; i < 13; ++i)
        labels << m.copycat(i);
    const auto screen = [&] { return m.screen()->grabWindow(m.winId()).toImage(); };
    // A label in the window and not wholly beneath another widget paints.
    const auto painted = [](QLabel *l) { return l && l->isVisible() && !l->visibleRegion().isEmpty(); };
    const auto typed = [&](QWidget *field, const char *text) {
        return [this, field, text] {
            QTest::keyClicks(field, text);
            key(field, Qt::Key_Return);
        };
    };
    struct Step {
        const char *what;
        std::function<void()> act;
    };
    const QList<Step> steps{
        {"the user looked up", typed(m.userid(), "U1")},
        {"the item looked up", typed(m.itemid(), "A1")},
        {"booked out", typed(m.dueback(), "")},
        {"the user looked up again", typed(m.userid(), "U1")},
        {"the item booked in", typed(m.itemid(), "A1")},
        {"the user looked up once more", typed(m.userid(), "U1")},
    };
    const auto copies = [&] {
        int n = 0;
        for (QLabel *l : labels)
            n += bookingpage::lookCopies(l);
        return n;
    };
    for (const Step &s : steps) {
        s.act();
        QCoreApplication::processEvents();
        // Each label drawn again twice as it is: the second paint finds the
        // look seen before and makes its picture, the third copies it.
        for (int round = 0; round < 2; ++round)
            for (QLabel *l : labels)
                if (painted(l))
                    ASSERT_TRUE(testutil::waitForPaint(l)) << s.what;
        const int before = copies();
        for (QLabel *l : labels)
            if (painted(l))
                ASSERT_TRUE(testutil::waitForPaint(l)) << s.what;
        const QImage kept = screen();
        EXPECT_GT(copies(), before) << s.what << ": no label was copied";
        for (QLabel *l : labels)
            bookingpage::setLooksKept(l, false);
        for (QLabel *l : labels)
            if (painted(l))
                ASSERT_TRUE(testutil::waitForPaint(l)) << s.what;
        const QImage drawn = screen();
        for (QLabel *l : labels)
            bookingpage::setLooksKept(l, true);
        EXPECT_EQ(largestDifference(kept, drawn), 0) << s.what;
    }
    EXPECT_EQ(loans(), "") << messages().join("\n").toStdString();
    EXPECT_EQ(m.transactionid()->text().isEmpty(), false);
}

// The user's name and the item's details stand on a background of their
// own: shown again as they were, they are copied from a kept picture too,
// and the window as the event loop painted it is the window with each drawn
// by itself. One on a see-through background, which a copy would lay twice,
// is drawn by itself every time.
TEST_F(BookingPage, TheNameAndDetailsOnTheirOwnBackgroundLookAsTheyDrawThemselves)
{
    addUser("U1");
    addItem("A1", "IN", "1", "", "Drill");
    mainwin::main &m = w();
    const auto screen = [&] { return m.screen()->grabWindow(m.winId()).toImage(); };
    const auto showing = [&](const QString &text) -> QLabel * {
        for (int i = 0; i < 13; ++i)
            if (QLabel *l = m.copycat(i); l && l->isVisible() && !l->visibleRegion().isEmpty() && l->text().contains(text))
                return l;
        return nullptr;
    };
    struct Case {
        const char *what;
        QWidget *field;
        const char *typed;
        QString shown;
        int alpha;
        bool copied;
    };
    const QList<Case> cases{
        {"the user's name", m.userid(), "U1", "Lee", 255, true},
        {"the item's details", m.itemid(), "A1", "Drill", 255, true},
        {"the user's name on a see-through background", m.userid(), "U1", "Lee", 128, false},
    };
    for (const Case &c : cases) {
        // The id typed over the one the field holds.
        QTest::keyClick(c.field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(c.field, c.typed);
        key(c.field, Qt::Key_Return);
        QCoreApplication::processEvents();
        QLabel *label = showing(c.shown);
        ASSERT_TRUE(label) << c.what << ": " << messages().join("\n").toStdString();
        ASSERT_TRUE(label->autoFillBackground()) << c.what;
        if (c.alpha < 255) {
            QPalette p = label->palette();
            QColor fill = p.color(label->backgroundRole());
            fill.setAlpha(c.alpha);
            p.setColor(label->backgroundRole(), fill);
            label->setPalette(p);
        }
        // The second paint in a look makes its picture; the third copies it.
        for (int round = 0; round < 2; ++round)
            ASSERT_TRUE(testutil::waitForPaint(label)) << c.what;
        const int copies = bookingpage::lookCopies(label);
        ASSERT_TRUE(testutil::waitForPaint(label)) << c.what;
        EXPECT_EQ(bookingpage::lookCopies(label), copies + (c.copied ? 1 : 0)) << c.what;
        const QImage kept = screen();
        bookingpage::setLooksKept(label, false);
        ASSERT_TRUE(testutil::waitForPaint(label)) << c.what;
        const QImage drawn = screen();
        bookingpage::setLooksKept(label, true);
        EXPECT_EQ(largestDifference(kept, drawn), 0) << c.what;
    }
    EXPECT_EQ(loans(), "") << messages().join("\n").toStdString();
}

// The panel behind the fields, its frame, band and heading, is drawn only
// where a part repainted reaches them: the window as the event loop painted
// it through two bookings typed by keys, a field or label at a time, is the
// window with the whole panel drawn again, and so it is with the panel
// narrower.
TEST_F(BookingPage, ThePanelBehindTheFieldsRepaintedInPartsLooksAsDrawnWhole)
{
    addUser("U1");
    addItem("A1", "IN", "1", "", "Drill");
    mainwin::main &m = w();
    QWidget *panel = m.Canvas18();
    ASSERT_TRUE(panel && panel->isVisible());
    // A steady text cursor: a blinking one shows or not by the clock.
    const int flash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    const auto screen = [&] { return m.screen()->grabWindow(m.winId()).toImage(); };
    const auto typed = [&](QWidget *field, const char *text) {
        return [this, field, text] {
            QTest::keyClicks(field, text);
            key(field, Qt::Key_Return);
        };
    };
    struct Step {
        const char *what;
        std::function<void()> act;
    };
    const QList<Step> steps{
        {"the user looked up", typed(m.userid(), "U1")},
        {"the item looked up", typed(m.itemid(), "A1")},
        {"booked out", typed(m.dueback(), "")},
        {"the panel narrower", [&] { panel->resize(panel->width() - 30, panel->height()); }},
        {"the user looked up again", typed(m.userid(), "U1")},
        {"the item booked in", typed(m.itemid(), "A1")},
        // Parts of it shown again, as when a window over them goes: the
        // heading's middle on the band, the heading's start, a corner of
        // the frame, and a part inside it that shows nothing of either.
        {"the heading's middle", [&] { panel->update(QRect(panel->width() / 2 - 10, 122, 20, 10)); }},
        {"the heading's start", [&] { panel->update(QRect(0, 100, panel->width() / 3, 14)); }},
        {"the frame's corner", [&] { panel->update(QRect(0, 0, 12, 12)); }},
        {"inside the frame", [&] { panel->update(QRect(20, 40, 30, 10)); }},
    };
    for (const Step &s : steps) {
        s.act();
        QCoreApplication::processEvents();
        ASSERT_TRUE(testutil::waitForPaint(m.userid())) << s.what;
        const QImage parts = screen();
        ASSERT_TRUE(testutil::waitForPaint(panel)) << s.what;
        const QImage whole = screen();
        EXPECT_EQ(largestDifference(parts, whole), 0) << s.what;
    }
    QApplication::setCursorFlashTime(flash);
    EXPECT_EQ(loans(), "") << messages().join("\n").toStdString();
}

// The panels of the page (behind the fields, the instructions and the
// transaction's number) are repainted beneath every field and label on them
// that changes; the window's backdrop shows through them. Each draws that
// backdrop itself: the keys typed repaint nothing of the window, the page
// holder or the page beneath them, and the window looks as it does when
// those paint beneath the panels and each draws only its own look.
TEST_F(BookingPage, ThePanelsDrawTheBackdropBeneathThemWithoutThePageRepainted)
{
    addUser("U1");
    addItem("A1", "IN", "1", "", "Drill");
    mainwin::main &m = w();
    const QList<QWidget *> panels{m.Canvas18(), m.Canvas10(0), m.Canvas10(1)};
    QRegion panelsAt;
    for (QWidget *panel : panels) {
        ASSERT_TRUE(panel && panel->isVisible());
        panelsAt += QRect(panel->mapTo(&m, QPoint(0, 0)), panel->size());
    }
    QWidget *page = m.Canvas18()->parentWidget();
    // What the window, the holder and the page paint, in the window's
    // coordinates.
    class Beneath : public QObject {
    public:
        QList<QWidget *> watched;
        QRegion painted;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Paint && watched.contains(o)) {
                auto *w = static_cast<QWidget *>(o);
                painted += static_cast<QPaintEvent *>(e)->region().translated(w->mapTo(w->window(), QPoint(0, 0)));
            }
            return false;
        }
    } beneath;
    beneath.watched = {m.centralWidget(), m.TabPanel1(), page};
    const int flash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    const auto screen = [&] { return m.screen()->grabWindow(m.winId()).toImage(); };
    const auto typed = [&](QWidget *field, const char *text) {
        return [this, field, text] {
            QTest::keyClicks(field, text);
            key(field, Qt::Key_Return);
        };
    };
    struct Step {
        const char *what;
        std::function<void()> act;
        bool keys;
    };
    const QList<Step> steps{
        // The window's backdrop picture chosen anew, "bgt.jpg" as the
        // settings store it: noise, so that one drawn a pixel out of place
        // shows.
        {"a new backdrop",
         [&] {
             QImage noise(97, 61, QImage::Format_RGB32);
             quint32 seed = 7;
             for (int y = 0; y < noise.height(); ++y)
                 for (int x = 0; x < noise.width(); ++x) {
                     seed = seed * 1103515245u + 12345u;
                     noise.setPixel(x, y, 0xFF000000u | (seed >> 8));
                 }
             ASSERT_TRUE(noise.save(QDir(init::prefolder).filePath("bgt.jpg"), "JPG", 100));
             m.tilepic(nullptr, "bgt");
         },
         false},
        {"the user looked up", typed(m.userid(), "U1"), true},
        {"the item looked up", typed(m.itemid(), "A1"), true},
        {"booked out", typed(m.dueback(), ""), true},
        {"the user looked up again", typed(m.userid(), "U1"), true},
        {"the item booked in", typed(m.itemid(), "A1"), true},
    };
    ASSERT_TRUE(testutil::waitForPaint(m.centralWidget()));
    for (const Step &s : steps) {
        beneath.painted = QRegion();
        qApp->installEventFilter(&beneath);
        s.act();
        QCoreApplication::processEvents();
        ASSERT_TRUE(testutil::waitForPaint(m.userid())) << s.what;
        qApp->removeEventFilter(&beneath);
        if (s.keys)
            EXPECT_TRUE(beneath.painted.intersected(panelsAt).isEmpty()) << s.what;
        const QImage shown = screen();
        // The window, the holder and the page painted beneath the panels.
        QList<bool> opaque;
        for (QWidget *panel : panels) {
            opaque << panel->testAttribute(Qt::WA_OpaquePaintEvent);
            panel->setAttribute(Qt::WA_OpaquePaintEvent, false);
        }
        ASSERT_TRUE(testutil::waitForPaint(m.centralWidget())) << s.what;
        const QImage drawn = screen();
        for (int i = 0; i < panels.size(); ++i)
            panels[i]->setAttribute(Qt::WA_OpaquePaintEvent, opaque[i]);
        EXPECT_EQ(largestDifference(shown, drawn), 0) << s.what;
    }
    QApplication::setCursorFlashTime(flash);
    EXPECT_EQ(loans(), "") << messages().join("\n").toStdString();
}

// A character typed into a field is the field's, not a shortcut of the
// window with that key, as a scanner types a shortcut's letter in an id;
// a field that takes no typing leaves the key to the shortcut. The
// characters plain, with Shift and from the keypad; Return, which ends a
// scan, goes to a shortcut with its key as it always did.
TEST_F(BookingPage, ATypedCharacterIsTheFieldsNotAWindowShortcuts)
{
    addUser("U1");
    mainwin::main &m = w();
    QLineEdit *user = m.userid();
    struct Case {
        const char *what;
        Qt::Key key;
        char typed;
        Qt::KeyboardModifiers modifiers;
        bool readOnly;
        QString field;
        int runs;
    };
    const QList<Case> cases{
        {"a letter", Qt::Key_U, 'u', Qt::NoModifier, false, "u", 0},
        {"a capital", Qt::Key_U, 'U', Qt::ShiftModifier, false, "U", 0},
        {"a keypad digit", Qt::Key_7, '7', Qt::KeypadModifier, false, "7", 0},
        {"a letter in a field that takes no typing", Qt::Key_U, 'u', Qt::NoModifier, true, "", 1},
        {"Return, which the field leaves to the shortcut", Qt::Key_Return, '\r', Qt::NoModifier, false, "", 1},
    };
    for (const Case &c : cases) {
        user->clear();
        user->setReadOnly(c.readOnly);
        user->setFocus();
        QShortcut shortcut(QKeySequence(int(c.key) | int(c.modifiers & ~Qt::KeypadModifier)), &m);
        int runs = 0;
        QObject::connect(&shortcut, &QShortcut::activated, [&runs] { ++runs; });
        QTest::keyClick(user, c.typed, c.modifiers);
        QCoreApplication::processEvents();
        EXPECT_EQ(user->text(), c.field) << c.what;
        EXPECT_EQ(runs, c.runs) << c.what;
    }
    user->setReadOnly(false);
    user->clear();
    QTest::keyClicks(user, "U1");
    key(user, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), m.itemid()) << messages().join("\n").toStdString();
}

// A character typed into a field goes in as the line edit puts it, wherever
// the cursor is and whatever the field holds: over a selection, into a full
// field, a right-to-left letter, a letter after or over a text that runs
// right to left (the field keeps its own direction); the typing is one step
// that Undo takes back.
TEST_F(BookingPage, ACharacterTypedGoesInAsTheLineEditPutsIt)
{
    mainwin::main &m = w();
    QLineEdit *user = m.userid();
    const int limit = user->maxLength();
    const QString alef = QString(QChar(0x05D0));
    struct Case {
        const char *what;
        std::function<void()> before;
        QString typed;
        QString field;
        int cursor;
        Qt::LayoutDirection direction;
        int edits;
    };
    const QList<Case> cases{
        {"a letter after the cursor moved back", [&] { QTest::keyClicks(user, "U1"); key(user, Qt::Key_Left); }, "x",
         "Ux1", 2, Qt::LeftToRight, 1},
        {"a digit over a selection",
         [&] {
             QTest::keyClicks(user, "U12");
             QTest::keyClick(user, Qt::Key_Home, Qt::ShiftModifier);
         },
         "7", "7", 1, Qt::LeftToRight, 1},
        {"a digit into a full field",
         [&] {
             user->setMaxLength(3);
             QTest::keyClicks(user, "U12");
         },
         "3", "U12", 3, Qt::LeftToRight, 0},
        {"a Hebrew letter", [] {}, alef, alef, 1, Qt::LeftToRight, 1},
        {"a letter after a Hebrew text the page wrote", [&] { user->setText(alef); }, "a", alef + "a", 2,
         Qt::LeftToRight, 1},
        {"a digit over a selection before a Hebrew letter",
         [&] {
             user->setText("a" + alef);
             user->setSelection(0, 1);
         },
         "1", "1" + alef, 1, Qt::LeftToRight, 1},
    };
    for (const Case &c : cases) {
        user->setMaxLength(limit);
        user->setLayoutDirection(Qt::LeftToRight);
        user->clear();
        user->setFocus();
        c.before();
        int edits = 0;
        const QMetaObject::Connection counted =
            QObject::connect(user, &QLineEdit::textEdited, [&edits] { ++edits; });
        QTest::sendKeyEvent(QTest::Click, user, Qt::Key(c.typed.at(0).toUpper().unicode()), c.typed, Qt::NoModifier);
        QObject::disconnect(counted);
        EXPECT_EQ(user->text(), c.field) << c.what;
        EXPECT_EQ(user->cursorPosition(), c.cursor) << c.what;
        EXPECT_EQ(user->layoutDirection(), c.direction) << c.what;
        EXPECT_EQ(edits, c.edits) << c.what;
    }
    user->setMaxLength(limit);
    user->setLayoutDirection(Qt::LeftToRight);
    user->clear();
    QTest::keyClicks(user, "U1");
    QTest::keyClick(user, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(user->text(), "");
    QTest::keyClick(user, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(user->text(), "U1");
}

// ---- Under an X server, driven by xdotool ----

class BookingPageX11 : public BookingPage {
protected:
    void SetUp() override
    {
        if (!apptest::onX11())
            HX_MISSING("an X server");
        start(0);
    }
    // The grey level of a screen pixel read by ImageMagick from a
    // screenshot of the root window.
    QString pixel(const QString &shot, QPoint at)
    {
        QByteArray out;
        testutil::run("convert", {shot, "-format", QStringLiteral("%[pixel:p{%1,%2}]").arg(at.x()).arg(at.y()), "info:"}, &out);
        return QString::fromUtf8(out).trimmed();
    }
};

// The current items list's scroll bars and heading, copied from kept
// pictures, look as the style draws them: shown at a look-up, scrolled by
// keys, under the pointer and pressed, shown again after a booking emptied
// the list, with a row chosen and sorted by a click on its heading.
TEST_F(BookingPage, TheListsScrollBarsAndHeadingLookAsTheStyleDrawsThem)
{
    addUser("U1");
    for (int i = 0; i < 40; ++i) {
        const QString id = QStringLiteral("L%1").arg(i);
        addItem(id, "OUT", "1", "U1", QStringLiteral("A rather long description of item %1").arg(i));
        addLoan(id, "U1", 1);
    }
    addItem("A1", "IN");
    mainwin::main &m = w();
    kinds::Listbox *list = m.ListBox9();
    list->setGeometry(QRect(0, 0, 300, 200));
    list->show();
    QScrollBar *vertical = list->verticalScrollBar();
    QScrollBar *horizontal = list->horizontalScrollBar();
    ASSERT_NE(vertical->style(), QApplication::style()) << "the list's scroll bars draw from pictures";
    ASSERT_NE(horizontal->style(), QApplication::style());
    const auto lookUp = [&] {
        QTest::keyClick(m.userid(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(m.userid(), "U1");
        key(m.userid(), Qt::Key_Return);
    };
    const auto handle = [&] {
        QStyleOptionSlider opt;
        opt.initFrom(vertical);
        opt.orientation = Qt::Vertical;
        opt.minimum = vertical->minimum();
        opt.maximum = vertical->maximum();
        opt.sliderPosition = opt.sliderValue = vertical->value();
        opt.pageStep = vertical->pageStep();
        opt.singleStep = vertical->singleStep();
        return vertical->style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, vertical).center();
    };
    struct Step {
        const char *what;
        std::function<void()> act;
        bool shown;
    };
    const QList<Step> steps{
        {"the user looked up", lookUp, true},
        {"scrolled down by keys",
         [&] {
             list->setFocus();
             QTest::keyClick(list, Qt::Key_PageDown);
             QTest::keyClick(list, Qt::Key_Down);
         },
         true},
        {"the pointer over the handle", [&] { QTest::mouseMove(vertical, handle()); }, true},
        {"the handle pressed", [&] { QTest::mousePress(vertical, Qt::LeftButton, {}, handle()); }, true},
        {"and let go", [&] { QTest::mouseRelease(vertical, Qt::LeftButton, {}, handle()); }, true},
        {"the pointer gone", [&] { QTest::mouseMove(m.userid(), QPoint(2, 2)); }, true},
        {"the list narrower", [&] { list->resize(260, 200); }, true},
        {"an item booked out",
         [&] {
             QTest::keyClick(m.userid(), Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(m.userid(), "U1");
             key(m.userid(), Qt::Key_Return);
             QTest::keyClicks(m.itemid(), "A1");
             key(m.itemid(), Qt::Key_Return);
             key(m.dueback(), Qt::Key_Return);
         },
         false},
        {"the user looked up again", lookUp, true},
        {"a row chosen", [&] { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(20, 5)); }, true},
        {"sorted by a click on the item heading",
         [&] {
             QHeaderView *h = list->horizontalHeader();
             QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(2) + 5, 5));
         },
         true},
    };
    QHeaderView *heading = list->horizontalHeader();
    ASSERT_NE(heading->style(), QApplication::style()) << "the list's heading draws from pictures";
    for (const Step &s : steps) {
        s.act();
        QCoreApplication::processEvents();
        EXPECT_EQ(vertical->isVisible(), s.shown) << s.what;
        const QList<QWidget *> parts{vertical, horizontal, heading};
        for (QWidget *part : parts) {
            if (!part->isVisible())
                continue;
            const QImage kept = part->grab().toImage();
            QStyle *own = part->style();
            part->setStyle(QApplication::style());
            const QImage drawn = part->grab().toImage();
            part->setStyle(own);
            const int most = largestDifference(kept, drawn);
            EXPECT_GE(most, 0) << s.what;
            // Copied from a picture, an edge's blend may round one step off.
            EXPECT_LE(most, 2) << s.what << ", " << part->metaObject()->className()
                               << (part == horizontal ? " (horizontal)" : "");
        }
    }
    EXPECT_TRUE(heading->isSortIndicatorShown());
    EXPECT_EQ(list->ListCount(), 41) << messages().join("\n").toStdString();
}

TEST_F(BookingPageX11, TypedIdsBookAndThePanelsArePainted)
{
    addUser("U1");
    addItem("A1", "IN");
    mainwin::main &m = w();
    m.due()->hide();
    m.setGeometry(0, 0, 1023, 600);
    struct Place {
        QWidget *c;
        QRect r;
    };
    for (const Place &p : {Place{m.Canvas10(1), {27, 113, 201, 195}}, Place{m.Canvas18(), {251, 113, 421, 421}}}) {
        p.c->setParent(m.content());
        p.c->setGeometry(p.r);
        p.c->show();
        p.c->lower();
    }
    m.raise();
    m.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
    m.userid()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == m.userid(); }, 3000));
    ASSERT_TRUE(testutil::waitForPaint(&m));
    apptest::xdotool({"type", "--delay", "30", "U1"});
    apptest::xdotool({"key", "Return"});
    EXPECT_EQ(QApplication::focusWidget(), m.itemid());
    apptest::xdotool({"type", "--delay", "30", "A1"});
    apptest::xdotool({"key", "Return"});
    EXPECT_EQ(loans(), "A1|U1|1");
    EXPECT_EQ(QApplication::focusWidget(), m.userid());

    const QString shot = QDir(support.path()).filePath("screen.png");
    ASSERT_EQ(testutil::run("import", {"-window", "root", shot}), 0);
    const QPoint panel = m.content()->mapToGlobal(QPoint(27 + 10, 113 + 185));
    const QPoint band = m.content()->mapToGlobal(QPoint(251 + 4, 113 + 120));
    EXPECT_TRUE(QStringList({"srgb(200,200,200)", "gray(200)", "grey(200)"}).contains(pixel(shot, panel))) << pixel(shot, panel).toStdString();
    EXPECT_TRUE(QStringList({"srgb(220,220,220)", "gray(220)", "grey(220)"}).contains(pixel(shot, band))) << pixel(shot, band).toStdString();
}

// On the X server too a field waiting empty with the focus, its cue copied
// with its frame, shows as the line edit draws it: the item field after a
// user typed by xdotool is looked up, the user field after the item's
// booking, each read back from a screenshot.
TEST_F(BookingPageX11, AFocusedFieldWaitingWithItsCueShowsAsTheLineEditDrawsIt)
{
    addUser("U1");
    addItem("A1", "IN");
    mainwin::main &m = w();
    m.due()->hide();
    m.setGeometry(0, 0, 1023, 600);
    m.raise();
    m.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&m));
    // A steady text cursor: a blinking one shows or not by the clock.
    const int flash = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    m.userid()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == m.userid(); }, 3000));
    ASSERT_TRUE(testutil::waitForPaint(&m));
    int shots = 0;
    const auto onScreen = [&](QLineEdit *field) {
        QTest::qWait(100);
        const QString shot = QDir(support.path()).filePath(QStringLiteral("screen%1.png").arg(shots++));
        if (testutil::run("import", {"-window", "root", shot}) != 0)
            return QImage();
        return QImage(shot).copy(QRect(field->mapToGlobal(QPoint(0, 0)), field->size()));
    };
    struct Step {
        const char *what;
        const char *typed;
        QLineEdit *field;
    };
    const QList<Step> steps{{"the user looked up", "U1", m.itemid()}, {"booked out", "A1", m.userid()}};
    for (const Step &s : steps) {
        apptest::xdotool({"type", "--delay", "30", s.typed});
        apptest::xdotool({"key", "Return"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == s.field; }, 3000))
            << s.what << ": " << messages().join("\n").toStdString();
        ASSERT_TRUE(testutil::waitForPaint(s.field)) << s.what;
        QCoreApplication::processEvents();
        const int copies = bookingpage::lookCopies(s.field);
        ASSERT_TRUE(testutil::waitForPaint(s.field)) << s.what;
        EXPECT_EQ(bookingpage::lookCopies(s.field), copies + 1) << s.what << ": the cue was not copied";
        const QImage kept = onScreen(s.field);
        bookingpage::setLooksKept(s.field, false);
        ASSERT_TRUE(testutil::waitForPaint(s.field)) << s.what;
        const QImage drawn = onScreen(s.field);
        bookingpage::setLooksKept(s.field, true);
        ASSERT_FALSE(kept.isNull()) << s.what;
        EXPECT_EQ(largestDifference(kept, drawn), 0) << s.what;
    }
    QApplication::setCursorFlashTime(flash);
    EXPECT_EQ(loans(), "A1|U1|1");
}

// On the deposit pages the item box holds an amount: the "Book In/Out"
// button pays it in or takes it out as Return does, and books no item
// whose id reads like the amount.
TEST_F(BookingPage, TheButtonOfADepositPageMovesTheMoney)
{
    databaseutils::dbcreatetablesB(init::dbNames.logbase, QStringLiteral("depositlist"));
    addUser("U1");
    addItem("5", "IN");
    mainwin::main &m = w();
    const struct {
        int code;
        const char *title, *balance, *message;
    } cases[] = {
        {20, "Add Deposit", "5.00", "This User now has 5.00 on deposit. Deposit accepted."},
        {19, "Withdraw Deposit", ".00", "This User now has .00 on deposit. Withdrawal accepted."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        rec.ui.clear();
        app::menuparts()->dobuttons(c.code);
        ASSERT_EQ(m.Toplabel()->text(), c.title);
        m.userid()->setFocus();
        QTest::keyClicks(m.userid(), "U1");
        key(m.userid(), Qt::Key_Return);
        m.itemid()->setFocus();
        m.itemid()->selectAll();
        QTest::keyClicks(m.itemid(), "5");
        QTest::mouseClick(m.BookingBox(), Qt::LeftButton);
        EXPECT_EQ(value(init::dbNames.userbase, "SELECT userfield24 FROM users WHERE userfield0 = 'U1'"), c.balance);
        EXPECT_EQ(messages(), QStringList{c.message});
        EXPECT_EQ(status("5"), "IN");
        EXPECT_EQ(loans(), "");
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid FROM log"), QStringList());
    }
    // A read-only database moves no money: the deposit is refused with the
    // read-only message and the balance stays.
    setPref("readonly", true);
    rec.ui.clear();
    app::menuparts()->dobuttons(20);
    m.userid()->setFocus();
    QTest::keyClicks(m.userid(), "U1");
    key(m.userid(), Qt::Key_Return);
    m.itemid()->setFocus();
    m.itemid()->selectAll();
    QTest::keyClicks(m.itemid(), "5");
    QTest::mouseClick(m.BookingBox(), Qt::LeftButton);
    EXPECT_EQ(messages(), QStringList{"This database is read only"});
    EXPECT_EQ(value(init::dbNames.userbase, "SELECT userfield24 FROM users WHERE userfield0 = 'U1'"), ".00");
}

// With "Copy Location Name To Field 2" on, a move typed on the booking
// page shows the location's name on the item page only when that page
// shows the item moved: another item left on the page keeps its own field
// 2, and an edit of it saved afterwards stores that item's own value.
TEST_F(BookingPage, ACopiedLocationNameGoesOnlyToThePageOfTheItemMoved)
{
    addItem("A1", "IN");
    addItem("B1", "IN");
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield2 = 'Blue' WHERE itemfield0 = 'B1'"));
    ASSERT_TRUE(exec(init::dbNames.locbase, "INSERT INTO locations (locfield0, locfield1, locfield2) VALUES ('L9', 'Store', '3')"));
    setPref("copyloc", true);
    mainwin::main &m = w();
    m.TabPanel1()->setValue(4);
    datastore::dbitemgoto("B1", "items", 0);
    ASSERT_EQ(m.Itemfield(2)->text(), "Blue");
    m.TabPanel1()->setValue(1);
    m.Toplabel()->setText("Set An Items Location");
    QTest::keyClicks(m.userid(), "L9");
    key(m.userid(), Qt::Key_Return);
    QTest::keyClicks(m.itemid(), "A1");
    key(m.itemid(), Qt::Key_Return);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield0, itemfield2, coalesce(itemfield35, '') FROM items ORDER BY itemfield0").join(' '),
              "A1|Store,3|L9 B1|Blue|");
    m.TabPanel1()->setValue(4);
    EXPECT_EQ(m.Itemfield(0)->text(), "B1");
    EXPECT_EQ(m.Itemfield(2)->text(), "Blue");
    m.Itemfield(1)->setFocus();
    m.Itemfield(1)->selectAll();
    QTest::keyClicks(m.Itemfield(1), "Drill");
    // Save, as the item page's menu command does it.
    app::menuparts()->buttonitems(12);
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT itemfield0, itemfield1, itemfield2 FROM items ORDER BY itemfield0").join(' '),
              "A1|Name of A1|Store,3 B1|Drill|Blue");

    // The page showing the item moved shows its new field 2 at once.
    datastore::dbitemgoto("A1", "items", 0);
    ASSERT_EQ(m.Itemfield(0)->text(), "A1");
    ASSERT_TRUE(exec(init::dbNames.locbase, "INSERT INTO locations (locfield0, locfield1, locfield2) VALUES ('L8', 'Yard', '1')"));
    m.TabPanel1()->setValue(1);
    m.Toplabel()->setText("Set An Items Location");
    QTest::keyClicks(m.userid(), "L8");
    key(m.userid(), Qt::Key_Return);
    QTest::keyClicks(m.itemid(), "A1");
    key(m.itemid(), Qt::Key_Return);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(m.Itemfield(2)->text(), "Yard,1");
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield2 FROM items WHERE itemfield0 = 'A1'"), "Yard,1");
}

// A reservation made for a day far off, then Book In/Out from the menu
// (straight away, or by way of the cancel and location pages) and "+++1"
// for a user: the loans are due a loan period from now, not on the reserve
// date the Reserve page left in the due box.
TEST_F(BookingPage, ExtendAllAfterAReservationIgnoresTheReserveDate)
{
    const QList<QList<int>> routes{{}, {18}, {18, 14}};
    addUser("U1");
    addItem("R1", "IN", "1", "");
    addItem("A1", "OUT", "0", "U1");
    ASSERT_TRUE(exec(init::dbNames.locbase, "INSERT INTO locations (locfield0, locfield1) VALUES ('L9', 'Store')"));
    const auto restore = qScopeGuard([was = init::numlocations] { init::numlocations = was; });
    init::numlocations = 1;
    setPref("loanperiod", "7");
    for (const QList<int> &route : routes) {
        SCOPED_TRACE(route.size());
        rec.ui.clear();
        ASSERT_TRUE(exec(init::dbNames.logbase, "DELETE FROM curlist"));
        addLoan("A1", "U1", 1, "2026-03-01");
        app::menuparts()->dobuttons(17);
        QTest::keyClicks(w().userid(), "U1");
        key(w().userid(), Qt::Key_Return);
        w().dueback()->setFocus();
        w().dueback()->selectAll();
        QTest::keyClicks(w().dueback(), "25/12/2030");
        w().itemid()->setFocus();
        QTest::keyClicks(w().itemid(), "R1");
        key(w().itemid(), Qt::Key_Return);
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT userid, seconds FROM reservelist").value(0), "U1|2030-12-25");
        for (int code : route)
            app::menuparts()->dobuttons(code);
        app::menuparts()->dobuttons(0);
        EXPECT_EQ(w().Toplabel()->text(), "Book In/Out");
        EXPECT_EQ(w().dueback()->text(), "");
        w().userid()->setFocus();
        w().userid()->selectAll();
        QTest::keyClicks(w().userid(), "U1");
        key(w().userid(), Qt::Key_Return);
        QTest::keyClicks(w().itemid(), "+++1");
        key(w().itemid(), Qt::Key_Return);
        EXPECT_TRUE(messages().isEmpty()) << messages().join('|').toStdString();
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, seconds FROM curlist").join(' '), "A1|2026-03-17");
    }
}
} // namespace

namespace {

// Hire by the hour counts the hours the item is held: a loan over the
// night the clocks go forward holds it an hour less than the clock faces
// say, one over the night they go back an hour more. Days are counted on
// the calendar either way.
// The clocks of a place that changes them, for one test; the fixed clock
// and the zone as they were after it.
struct LondonClocks {
    LondonClocks() : before(qgetenv("TZ"))
    {
        qputenv("TZ", "Europe/London");
        tzset();
    }
    ~LondonClocks()
    {
        if (before.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", before);
        tzset();
        testutil::setClock([] { return bookingtest::kNow; });
    }
    const QByteArray before;
};

TEST_F(BookingPage, AHireByTheHourAcrossAClockChangeCountsTheHoursHeld)
{
    const LondonClocks london;
    setPref("skipdueback", false);
    addUser("U1");
    const struct Case {
        QDateTime now;
        const char *due, *unit, *units;
    } cases[] = {
        {QDateTime(QDate(2026, 3, 10), QTime(15, 0)), "2026-03-11", "Hourly", "9"},
        {QDateTime(QDate(2026, 3, 28), QTime(15, 0)), "2026-03-30", "Hourly", "32"},
        {QDateTime(QDate(2026, 10, 24), QTime(15, 0)), "2026-10-26", "Hourly", "34"},
        {QDateTime(QDate(2026, 3, 28), QTime(15, 0)), "2026-03-30", "Daily", "2"},
        {QDateTime(QDate(2026, 10, 24), QTime(15, 0)), "2026-10-26", "Daily", "2"},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString item = QStringLiteral("H%1").arg(++n);
        SCOPED_TRACE((item + " " + c.unit + " to " + c.due).toStdString());
        addItem(item, "IN", "100");
        const QDateTime now = c.now;
        testutil::setClock([now] { return now; });
        setPref("duedatequantity", c.unit);
        rec.ui.clear();
        w().Toplabel()->setText("Book Out");
        const auto typeInto = [](QWidget *field, const QString &text) {
            field->setFocus();
            static_cast<QLineEdit *>(field)->selectAll();
            QTest::keyClicks(field, text);
            key(field, Qt::Key_Return);
        };
        typeInto(w().userid(), QStringLiteral("U1"));
        typeInto(w().itemid(), item);
        // The page stops at the due date it proposes; it is typed over.
        ASSERT_EQ(QApplication::focusWidget(), w().dueback());
        typeInto(w().dueback(), QString::fromLatin1(c.due));
        EXPECT_EQ(messages(), QStringList());
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT units FROM curlist WHERE itemid = ?", {item}),
                  QStringList{QString::fromLatin1(c.units)});
    }
}

// A loan period of days is due that many calendar days on, also when a
// night the clocks change lies between: a week lent late on the Saturday
// before the clocks go forward is due back on the next Saturday, not the
// Sunday, and a day lent just after midnight of the night they go back is
// due the next day, not the same one.
TEST_F(BookingPage, ALoanOfDaysOverAClockChangeIsDueThatManyDaysOn)
{
    const LondonClocks london;
    setPref("skipdueback", false);
    setPref("loanoptions", 0);
    addUser("U1");
    const struct Case {
        QDateTime now;
        const char *period, *due;
    } cases[] = {
        {QDateTime(QDate(2026, 3, 10), QTime(15, 0)), "7", "2026-03-17"},
        {QDateTime(QDate(2026, 3, 28), QTime(23, 30)), "7", "2026-04-04"},
        {QDateTime(QDate(2026, 10, 25), QTime(0, 30)), "1", "2026-10-26"},
    };
    int n = 0;
    for (const Case &c : cases) {
        const QString item = QStringLiteral("D%1").arg(++n);
        SCOPED_TRACE((item + " " + c.period + " days from " + c.now.toString(Qt::ISODate)).toStdString());
        const QDateTime now = c.now;
        testutil::setClock([now] { return now; });
        setPref("loanperiod", c.period);
        rec.ui.clear();
        w().Toplabel()->setText("Book Out");
        ASSERT_NO_FATAL_FAILURE(typeUserAndNewItem(item));
        key(w().dueback(), Qt::Key_Return);
        EXPECT_EQ(messages(), QStringList());
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT seconds FROM curlist WHERE itemid = ?", {item}),
                  QStringList{QString::fromLatin1(c.due)});
    }
}

// Loans hired by the day, and a stock item of five whose units are counted
// in the quantity panel: three go out to one user for two days and one to
// another, then one of the three comes back early and the other two late.
// The shelf holds what is not lent at each step, and each loan keeps the
// units still out.
void BookingPage::aStockItemHiredByTimeKeepsTheUnitsOnTheShelfCounted()
{
    addUser("U1");
    addUser("U2", "Bob", "Jones");
    addItem("H", "IN", "5");
    addItem("G", "IN", "2");
    setPref("duedatequantity", "Daily");
    setPref("batchmode", true);
    setPref("multiitem", false);
    mainwin::main &m = w();
    const auto book = [&](const char *user, const char *item, const char *quantity) {
        rec.ui.clear();
        m.userid()->setFocus();
        m.userid()->selectAll();
        QTest::keyClicks(m.userid(), user);
        key(m.userid(), Qt::Key_Return);
        m.itemid()->selectAll();
        QTest::keyClicks(m.itemid(), item);
        key(m.itemid(), Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), m.BookQuantity());
        m.BookQuantity()->selectAll();
        QTest::keyClicks(m.BookQuantity(), quantity);
        key(m.BookQuantity(), Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), m.dueback());
        m.dueback()->selectAll();
        QTest::keyClicks(m.dueback(), label::now().date().addDays(2).toString("yyyy-MM-dd"));
        key(m.dueback(), Qt::Key_Return);
        EXPECT_TRUE(rec.ui.questions().isEmpty()) << rec.ui.questions().join("\n").toStdString();
    };
    struct Step {
        const char *action, *user, *item, *quantity, *loans, *stored, *message;
    };
    const Step steps[] = {
        {"Book In/Out", "U1", "H", "-3", "U1|3", "OUT|U1|2", ""},
        {"Book In/Out", "U2", "H", "-1", "U1|3 U2|1", "OUT|U2|1", ""},
        {"Book In/Out", "U1", "H", "1", "U1|2 U2|1", "OUT|U2|2", ""},
        {"Book In/Out", "U1", "H", "2", "U2|1", "OUT|U2|4", ""},
        {"Book In/Out", "U2", "H", "1", "", "IN||5", ""},
        // Both units of G with one user: another user, who holds none of
        // them, hands none in.
        {"Book In/Out", "U1", "G", "-2", "U1|2", "OUT|U1|0", ""},
        {"Book In", "U2", "G", "1", "U1|2", "OUT|U1|0", "This user has none of this item booked out"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(std::string(s.action) + " " + s.user + " " + s.item + " " + s.quantity);
        m.Toplabel()->setText(s.action);
        ASSERT_NO_FATAL_FAILURE(book(s.user, s.item, s.quantity));
        EXPECT_EQ(messages(), *s.message ? QStringList{s.message} : QStringList{});
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT userid, units FROM curlist WHERE itemid = ? ORDER BY userid", {s.item})
                      .join(' '),
                  s.loans);
        EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield7, itemfield12, itemfield29 FROM items WHERE itemfield0 = ?",
                        {s.item}),
                  s.stored);
    }
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT userid, status, units FROM log WHERE itemid = 'H' ORDER BY userid, status, units")
                  .join(' '),
              "U1|IN|1 U1|IN|2 U1|OUT|3 U2|IN|1 U2|OUT|1");

    // Two units hired, then every loan of the user extended: the three on
    // the shelf stay there.
    m.Toplabel()->setText("Book In/Out");
    ASSERT_NO_FATAL_FAILURE(book("U1", "H", "-2"));
    m.userid()->setFocus();
    m.userid()->selectAll();
    QTest::keyClicks(m.userid(), "U1");
    key(m.userid(), Qt::Key_Return);
    QTest::keyClicks(m.itemid(), "+++1");
    key(m.itemid(), Qt::Key_Return);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT userid, units FROM curlist WHERE itemid = 'H'").join(' '), "U1|2");
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield7, itemfield12, itemfield29 FROM items WHERE itemfield0 = 'H'"),
              "OUT|U1|3");
    EXPECT_EQ(count(init::dbNames.logbase, "log"), 9);
}

TEST_F(BookingPage, AStockItemHiredByTimeKeepsTheUnitsOnTheShelfCounted)
{
    aStockItemHiredByTimeKeepsTheUnitsOnTheShelfCounted();
}
TEST_F(BookingPageMysql, AStockItemHiredByTimeKeepsTheUnitsOnTheShelfCounted)
{
    aStockItemHiredByTimeKeepsTheUnitsOnTheShelfCounted();
}

// "++++" typed into the quantity box of a stock item hired by the day, or
// into the item box (every loan of the user back in): the user's loan comes
// back whole, all the units hired go back on the shelf, and a user who
// holds none of it gives back nothing and takes none out, on the page that
// books in and out as on the one that books in; the page that only lends
// lends nothing for it.
TEST_F(BookingPage, PlusesTypedBringTheWholeHireBack)
{
    addUser("U1");
    addUser("U2", "Bob", "Jones");
    addItem("H", "IN", "5");
    setPref("duedatequantity", "Daily");
    setPref("batchmode", true);
    setPref("multiitem", false);
    mainwin::main &m = w();
    m.Toplabel()->setText("Book In/Out");
    // The item, then the quantity typed (empty: the item box's "++++").
    const auto book = [&](const char *user, const char *item, const char *quantity) {
        rec.ui.clear();
        m.userid()->setFocus();
        m.userid()->selectAll();
        QTest::keyClicks(m.userid(), user);
        key(m.userid(), Qt::Key_Return);
        m.itemid()->selectAll();
        QTest::keyClicks(m.itemid(), item);
        key(m.itemid(), Qt::Key_Return);
        if (!*quantity)
            return;
        ASSERT_EQ(QApplication::focusWidget(), m.BookQuantity());
        m.BookQuantity()->selectAll();
        QTest::keyClicks(m.BookQuantity(), quantity);
        key(m.BookQuantity(), Qt::Key_Return);
        if (QApplication::focusWidget() == m.dueback()) {
            m.dueback()->selectAll();
            QTest::keyClicks(m.dueback(), label::now().date().addDays(2).toString("yyyy-MM-dd"));
            key(m.dueback(), Qt::Key_Return);
        }
    };
    const QString loans = "SELECT userid, units FROM curlist WHERE itemid = 'H' ORDER BY userid";
    const QString shelf = "SELECT itemfield7, itemfield12, itemfield29 FROM items WHERE itemfield0 = 'H'";
    struct Step {
        const char *action, *user, *item, *quantity, *loans, *shelf, *message;
    };
    const char *none = "This user has none of this item booked out";
    const Step steps[] = {
        {"Book In/Out", "U1", "H", "-3", "U1|3", "OUT|U1|2", ""},
        {"Book In/Out", "U2", "H", "++++", "U1|3", "OUT|U1|2", none},
        {"Book In", "U2", "H", "++++", "U1|3", "OUT|U1|2", none},
        {"Book Out", "U2", "H", "++++", "U1|3", "OUT|U1|2",
         "\"++++\" books a loan back in. To book out, type the number of units."},
        {"Book In/Out", "U1", "H", "++++", "", "IN||5", ""},
        {"Book In/Out", "U1", "H", "-3", "U1|3", "OUT|U1|2", ""},
        {"Book In/Out", "U1", "++++", "", "", "IN||5", ""},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(std::string(s.action) + " " + s.user + " " + s.item + " " + s.quantity);
        m.Toplabel()->setText(s.action);
        ASSERT_NO_FATAL_FAILURE(book(s.user, s.item, s.quantity));
        EXPECT_EQ(messages(), *s.message ? QStringList{s.message} : QStringList{});
        EXPECT_EQ(rows(init::dbNames.logbase, loans).join(' '), s.loans);
        EXPECT_EQ(value(init::dbNames.itemsbase, shelf), s.shelf);
    }
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT userid, status, units FROM log ORDER BY rowid").join(' '),
              "U1|OUT|3 U1|IN|3 U1|OUT|3 U1|IN|3");
}

// A user looked up, then another id typed over it key by key: from the
// first key the page shows nothing of the user before (name, overdue
// warning, picture), also when the id typed is no user's.
TEST_F(BookingPage, TheUserShownGoesWithTheFirstKeyTypedOverTheirId)
{
    addUser("U1");
    addUser("U2", "Bob", "Jones");
    addItem("A1", "OUT", "1", "U1");
    addLoan("A1", "U1", 1, "2026-03-01");
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield9 = '2026-03-01' WHERE itemfield0 = 'A1'"));
    mainwin::main &m = w();
    const auto lookUp = [&](const char *id) {
        m.userid()->setFocus();
        m.userid()->selectAll();
        QTest::keyClicks(m.userid(), "U1");
        key(m.userid(), Qt::Key_Return);
        ASSERT_TRUE(m.copycat(12)->text().contains("Ann Lee")) << m.copycat(12)->text().toStdString();
        ASSERT_EQ(m.comment()->text(), "This user has overdue items");
        m.userid()->setFocus();
        m.userid()->selectAll();
        for (const QChar c : QString::fromLatin1(id)) {
            QTest::keyClicks(m.userid(), QString(c));
            EXPECT_EQ(m.copycat(12)->text(), "") << "after " << m.userid()->text().toStdString();
            EXPECT_EQ(m.comment()->text(), "") << "after " << m.userid()->text().toStdString();
        }
        key(m.userid(), Qt::Key_Return);
    };
    ASSERT_NO_FATAL_FAILURE(lookUp("U2"));
    EXPECT_TRUE(m.copycat(12)->text().contains("Bob Jones")) << m.copycat(12)->text().toStdString();
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    ASSERT_NO_FATAL_FAILURE(lookUp("U9"));
    EXPECT_EQ(messages(), QStringList{"No such user"});
    EXPECT_EQ(m.copycat(12)->text(), "");
    EXPECT_EQ(m.comment()->text(), "");
}

// An item looked up, then another id typed over it key by key: from the
// first key the page shows nothing of the item before (its description,
// status line and overdue note), and Return shows the item typed.
TEST_F(BookingPage, TheItemShownGoesWithTheFirstKeyTypedOverItsId)
{
    addUser("U1");
    addItem("A1", "OUT", "1", "U1", "Drill");
    addLoan("A1", "U1", 1, "2026-03-01");
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield9 = '2026-03-01' WHERE itemfield0 = 'A1'"));
    addItem("A2", "IN", "1", "", "Saw");
    setPref("multiitem", true);
    mainwin::main &m = w();
    m.Toplabel()->setText("Book Out");
    m.userid()->setFocus();
    QTest::keyClicks(m.userid(), "U1");
    key(m.userid(), Qt::Key_Return);
    rec.ui.answers = {ui::Answer::No};
    QTest::keyClicks(m.itemid(), "A1");
    key(m.itemid(), Qt::Key_Return);
    ASSERT_TRUE(m.copycat(3)->text().contains("Drill")) << m.copycat(3)->text().toStdString();
    ASSERT_EQ(m.ItemStatus()->text(), "This item is OUT");
    ASSERT_EQ(m.comment1()->text(), "This item is overdue");
    m.itemid()->setFocus();
    m.itemid()->selectAll();
    for (const QChar c : QStringLiteral("A2")) {
        QTest::keyClicks(m.itemid(), QString(c));
        const std::string after = m.itemid()->text().toStdString();
        EXPECT_EQ(m.copycat(3)->text(), "") << after;
        EXPECT_EQ(m.ItemStatus()->text(), "") << after;
        EXPECT_EQ(m.comment1()->text(), "") << after;
    }
    key(m.itemid(), Qt::Key_Return);
    EXPECT_TRUE(m.copycat(3)->text().contains("Saw")) << m.copycat(3)->text().toStdString();
    EXPECT_EQ(m.ItemStatus()->text(), "This item is IN");
}

// The Book Out page showed the due date of another item's loan (long past)
// or proposed a date for an item looked up before; the id typed over it, or
// a key in the user field, makes the date the proposal for a loan made now,
// and the button lends the item typed until then. A date the operator typed
// stays as typed.
TEST_F(BookingPage, TheDueDateShownFollowsTheUserAndItemTyped)
{
    addUser("U1");
    addUser("U2", "Bob", "Jones");
    addItem("A1", "IN");
    addItem("A3", "IN");
    addItem("A2", "OUT", "1", "U2");
    addLoan("A2", "U2", 1, "2026-03-20", "Bob", "Jones");
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield9 = '2026-03-20' WHERE itemfield0 = 'A2'"));
    setPref("multiitem", false);
    mainwin::main &m = w();
    m.Toplabel()->setText("Book Out");
    const auto typeInto = [&](QLineEdit *field, const char *text, bool enter) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        if (enter)
            key(field, Qt::Key_Return);
    };
    typeInto(m.userid(), "U1", true);
    typeInto(m.itemid(), "A1", true);
    const QString proposed = m.dueback()->text();
    ASSERT_FALSE(proposed.isEmpty());
    const QString stale = datastore::bookingforms::shortdate(QDate(2026, 3, 20));
    const QString dueOfProposal = datastore::bookingforms::parsedate(proposed)->date().toString("yyyy-MM-dd");
    const auto staleShown = [&] {
        rec.ui.answers = {ui::Answer::No};
        typeInto(m.itemid(), "A2", true);
        ASSERT_EQ(m.dueback()->text(), stale);
    };
    // The item typed over the other loan's item, and the button pressed.
    ASSERT_NO_FATAL_FAILURE(staleShown());
    typeInto(m.itemid(), "A1", false);
    EXPECT_EQ(m.dueback()->text(), proposed);
    QTest::mouseClick(m.BookingBox(), Qt::LeftButton);
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT userid, seconds FROM curlist WHERE itemid = 'A1'"),
              QStringList{"U1|" + dueOfProposal});
    // A key in the user field.
    typeInto(m.userid(), "U1", true);
    ASSERT_NO_FATAL_FAILURE(staleShown());
    typeInto(m.userid(), "U", false);
    EXPECT_EQ(m.dueback()->text(), proposed);
    // A date typed stays when the item is typed again.
    typeInto(m.userid(), "U1", true);
    typeInto(m.itemid(), "A3", true);
    typeInto(m.dueback(), "2026-05-01", false);
    const QString typed = m.dueback()->text();
    typeInto(m.itemid(), "A3", false);
    EXPECT_EQ(m.dueback()->text(), typed);
    QTest::mouseClick(m.BookingBox(), Qt::LeftButton);
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT userid, seconds FROM curlist WHERE itemid = 'A3'"),
              QStringList{"U1|2026-05-01"});
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
}

// A count with a fraction typed into the quantity box, with the decimal
// mark of the user's language or the other one: refused as no whole number
// of units (the comma under an English locale was said to be no number at
// all), and nothing booked.
TEST_F(BookingPage, AFractionTypedAsTheCountIsRefusedAsNoWholeNumber)
{
    addUser("U1");
    addItem("H", "IN", "5");
    setPref("batchmode", true);
    setPref("multiitem", false);
    mainwin::main &m = w();
    m.Toplabel()->setText("Book In/Out");
    const struct {
        const char *locale, *typed;
    } cases[] = {{"en_US", "2,5"}, {"en_US", "-2,5"}, {"en_US", "2.5"}, {"de_DE", "2.5"}, {"de_DE", "2,5"}};
    const QString kept = snapshot();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.typed);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        rec.ui.clear();
        m.userid()->setFocus();
        m.userid()->selectAll();
        QTest::keyClicks(m.userid(), "U1");
        key(m.userid(), Qt::Key_Return);
        m.itemid()->selectAll();
        QTest::keyClicks(m.itemid(), "H");
        key(m.itemid(), Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), m.BookQuantity());
        m.BookQuantity()->selectAll();
        QTest::keyClicks(m.BookQuantity(), c.typed);
        key(m.BookQuantity(), Qt::Key_Return);
        EXPECT_EQ(messages(), QStringList{"The quantity must be a whole number of at least 1"});
        EXPECT_EQ(QApplication::focusWidget(), m.BookQuantity());
        EXPECT_EQ(snapshot(), kept);
    }
}

// A scanner's keys as the window system queues them for the window: all at
// once, each delivered to whichever field has the focus when its turn comes.
void scanQueued(QWidget &window, const QString &text)
{
    for (const QChar c : text) {
        const bool ret = c == QLatin1Char('\r');
        const int k = ret ? Qt::Key_Return : c.toUpper().unicode();
        const QString t = ret ? QStringLiteral("\r") : QString(c);
        QCoreApplication::postEvent(window.windowHandle(), new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier, t));
        QCoreApplication::postEvent(window.windowHandle(), new QKeyEvent(QEvent::KeyRelease, k, Qt::NoModifier, t));
    }
}

// Two users' scans, each id and Return, queued before the first is handled:
// each item is booked to the user scanned before it, on a local file and on
// the server.
class BookingPageScans : public BookingPage, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override { start(GetParam()); }
};

TEST_P(BookingPageScans, ScansQueuedAtOnceBookEachItemToItsUser)
{
    addUser("U1");
    addUser("U2");
    const struct {
        const char *name;
        bool multiitem, dueStep;
        const char *scans;
    } cases[] = {
        {"one item a user", false, false, "U1\rA1\rU2\rA2\rU1\rA3\rU2\rA4\r"},
        {"the due date proposed", false, true, "U1\rA1\r\rU2\rA2\r\rU1\rA3\r\rU2\rA4\r\r"},
        {"a multi-item transaction each", true, false, "U1\rA1\rA3\r****\rU2\rA2\rA4\r****\r"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(exec(init::dbNames.logbase, "DELETE FROM curlist"));
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "DELETE FROM items WHERE itemfield0 <> '*****'"));
        for (const char *id : {"A1", "A2", "A3", "A4"})
            addItem(id, "IN");
        setPref("multiitem", c.multiitem);
        setPref("skipdueback", !c.dueStep);
        w().userid()->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
        scanQueued(w(), QString::fromLatin1(c.scans));
        const QString booked = "A1|U1|1 A2|U2|1 A3|U1|1 A4|U2|1";
        EXPECT_TRUE(QTest::qWaitFor([&] { return loans() == booked; }, 5000)) << loans().toStdString();
        QTest::qWait(100); // nothing more is booked
        EXPECT_EQ(loans(), booked);
        EXPECT_EQ(QApplication::focusWidget(), w().userid());
        EXPECT_EQ(w().userid()->text(), "");
        EXPECT_EQ(w().itemid()->text(), "");
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    }
}

// The user looked up, then another user's id typed over it without Return
// and the item scanned: the loan and the log are the typed user's, under
// that user's own name, never the name the page showed for the one before.
TEST_P(BookingPageScans, AUserIdRetypedWithoutReturnBooksUnderThatUsersName)
{
    addUser("U1");
    addUser("U2", "Pat", "Klein");
    addItem("A1", "IN");
    addItem("A2", "OUT", "1", "U2");
    addLoan("A2", "U2", 1, "2026-03-01", "Pat", "Klein");
    setPref("skipdueback", true);
    setPref("confirmbooking", true);
    mainwin::main &m = w();
    const struct {
        const char *item, *status;
        QString loans;
    } cases[] = {
        {"A1", "OUT", "A1|U2|Pat|Klein, Dept   Room A2|U2|Pat|Klein"},
        {"A2", "IN", "A1|U2|Pat|Klein, Dept   Room"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        m.userid()->setFocus();
        QTest::keyClicks(m.userid(), "U1\r");
        ASSERT_EQ(QApplication::focusWidget(), m.itemid());
        ASSERT_TRUE(m.copycat(12)->text().contains("Ann Lee"));
        QTest::mouseClick(m.userid(), Qt::LeftButton);
        QTest::keyClick(m.userid(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(m.userid(), "U2");
        QTest::mouseClick(m.itemid(), Qt::LeftButton);
        QTest::keyClicks(m.itemid(), QString::fromLatin1(c.item) + "\r");
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, userid, username, usernamef FROM curlist ORDER BY itemid")
                      .join(' '),
                  c.loans);
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT userid, username, usernamef FROM log WHERE itemid = ? AND status = ?",
                       {QString::fromLatin1(c.item), QString::fromLatin1(c.status)}),
                  QStringList{"U2|Pat|Klein, Dept   Room"});
        booking *notice = booking::openWindow();
        const QLabel *caption = notice ? notice->findChild<QLabel *>(QStringLiteral("Canvas1")) : nullptr;
        EXPECT_TRUE(caption && caption->text().contains("Pat Klein")) << (caption ? caption->text().toStdString() : "");
        if (notice)
            notice->closeWindow();
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Backend, BookingPageScans, ::testing::Values(0, 1), testutil::serverName);

// Items booked out and back on the page, then each one's label printed from
// the item page with the fine code: an item brought back (late or early)
// owes nothing from then on, though its due-back date now holds the day it
// came back; the item still out is fined by the days since its due date,
// and a stock item lent to two users by each loan's own due date (the
// item's own is the later loan's, not yet due).
class BookingPageFines : public BookingPage, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override { start(GetParam()); }
};

TEST_P(BookingPageFines, AnItemBackOnTheShelfOwesNoFineOnItsLabel)
{
    testutil::CupsQueue queue;
    if (!queue.open("hxraw"))
        HX_MISSING("the private cupsd with its raw queue hxraw");
    const QString templates = datastore::GetLabelTemplatesFolder();
    ASSERT_FALSE(templates.isEmpty());
    ASSERT_TRUE(QDir().mkpath(QDir(templates).filePath("CurrentItem")));
    ASSERT_TRUE(testutil::writeFile(QDir(templates).filePath("CurrentItem/ItemLabel"),
                                    "<Label|T=0|L=0|A=1|D=1|W=80|H=25|SELECT * FROM items WHERE itemfield0 = "
                                    "'%<itemfield0>'|halvxitems|PW=80|PH=25|False|>\r<Vers=0>\r<Title=ItemLabel>\r"
                                    "<Header=0>\r</Header>\r<Text|X=1|Y=1|W=75|H=8|Data=[itemfield0]^ fine ^%/F%|"
                                    "Font=Arial|Size=10|Style=|Align=Left|>\r<Footer=0>\r</Footer>\r"));
    setPref("defaultprinter", "hxraw");
    setPref("hideprintdialog", true);
    setPref("fineamount", "1.25");
    setPref("fineperiod", "1");
    app::linkParts();
    addUser("U1");
    addUser("U2", "Bob", "Jones");
    for (const char *item : {"A1", "A2", "A3"})
        addItem(item, "IN");
    addItem("S1", "IN", "3");
    mainwin::main &m = w();
    // The user and the item scanned in; a book-out takes the due date typed.
    const auto book = [&](const char *item, const char *due, const char *user = "U1") {
        m.userid()->setFocus();
        m.userid()->selectAll();
        QTest::keyClicks(m.userid(), QString::fromLatin1(user));
        key(m.userid(), Qt::Key_Return);
        QTest::keyClicks(m.itemid(), QString::fromLatin1(item));
        key(m.itemid(), Qt::Key_Return);
        if (due) {
            ASSERT_EQ(QApplication::focusWidget(), m.dueback()) << messages().join("\n").toStdString();
            m.dueback()->selectAll();
            QTest::keyClicks(m.dueback(), QString::fromLatin1(due));
            key(m.dueback(), Qt::Key_Return);
        }
        EXPECT_TRUE(messages().isEmpty()) << item << ": " << messages().join("\n").toStdString();
        rec.ui.clear();
    };
    for (const char *item : {"A1", "A2", "A3", "S1"})
        ASSERT_NO_FATAL_FAILURE(book(item, "2026-03-12"));
    // A second unit of the stock item, out already, lent on the Book Out page.
    m.Toplabel()->setText("Book Out");
    ASSERT_NO_FATAL_FAILURE(book("S1", "2026-03-20", "U2"));
    m.Toplabel()->setText("Book In/Out");
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT userid, seconds FROM curlist WHERE itemid = 'S1' ORDER BY userid")
                  .join(' '),
              "U1|2026-03-12 U2|2026-03-20");
    const auto on = [](int day) { testutil::setClock([day] { return QDateTime(QDate(2026, 3, day), QTime(15, 0)); }); };
    on(11);
    ASSERT_NO_FATAL_FAILURE(book("A3", nullptr)); // a day early
    on(15);
    ASSERT_NO_FATAL_FAILURE(book("A1", nullptr)); // three days late
    EXPECT_EQ(status("A1"), "IN");
    EXPECT_EQ(status("A2"), "OUT");
    EXPECT_EQ(status("A3"), "IN");
    on(18);
    const struct {
        const char *item, *printed;
    } cases[] = {{"A1", "A1 fine 0"}, {"A2", "A2 fine 7.5"}, {"A3", "A3 fine 0"}, {"S1", "S1 fine 7.5"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        rec.ui.clear();
        m.TabPanel1()->setValue(4);
        m.Toplabel()->setText(init::data1title + " Details");
        datastore::dbitemgoto(QString::fromLatin1(c.item), "items", 0);
        App::menuCommand(QStringLiteral("FilePrint"));
        const QByteArray label = queue.nextJob();
        ASSERT_TRUE(label.startsWith("%PDF")) << label.left(40).toStdString() << messages().join("\n").toStdString();
        const QString pdf = QDir(support.path()).filePath("fine.pdf");
        ASSERT_TRUE(testutil::writeFile(pdf, label));
        QByteArray text;
        ASSERT_EQ(testutil::run("pdftotext", {pdf, "-"}, &text), 0) << "pdftotext could not read the label";
        EXPECT_EQ(QString::fromUtf8(text).simplified(), QLatin1String(c.printed));
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    }
    // The loans out of reach (their table gone): the label prints no fine,
    // and the run says whose fine it could not work out.
    ASSERT_TRUE(exec(init::dbNames.logbase, "ALTER TABLE curlist RENAME TO curlist_away"));
    rec.ui.clear();
    datastore::dbitemgoto("A2", "items", 0);
    App::menuCommand(QStringLiteral("FilePrint"));
    const QByteArray label = queue.nextJob();
    const QString pdf = QDir(support.path()).filePath("nofine.pdf");
    ASSERT_TRUE(testutil::writeFile(pdf, label));
    QByteArray text;
    ASSERT_EQ(testutil::run("pdftotext", {pdf, "-"}, &text), 0) << "pdftotext could not read the label";
    EXPECT_EQ(QString::fromUtf8(text).simplified(), "A2 fine");
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_TRUE(messages().last().startsWith("Some fields could not be filled in:\nThe fine of A2 could not be "
                                             "worked out: "))
        << messages().join("\n").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backend, BookingPageFines, ::testing::Values(0, 1), testutil::serverName);

} // namespace
