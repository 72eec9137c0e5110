// Opening the booking page through the program's commands: what the page
// shows when it is entered, a quick quote typed through its fields, a
// booking scanned into its fields through the scanner-input server, and the
// point-of-sale mode opening the till.
#include "records/booking_fixture.h"
#include "netfixture.h"

#include "pages/booking/bookingpage.h"
#include "app/App.h"
#include "app/menucommands.h"
#include "app/navigation.h"
#include "app/partlinks.h"
#include "pos/window/poswindow.h"
#include "pickers/listwindow.h"
#include "uicommon/Choose.h"
#include "state/appstate.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/LimitedField.h"
#include "net/ipshare.h"
#include "net/sharing.h"
#include "net/webshare.h"
#include "settings/settingswindow.h"
#include "support/fakebundle.h"
#include "support/heldfile.h"
#include "support/loglines.h"
#include "support/mariadb.h"
#include "support/painted.h"
#include "support/testutil.h"
#include "state/yield.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QWindow>
#include <QLocale>
#include <QProcess>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace {

// A key handed to the focused box through the event queue, as the window
// system hands it over, with the window asked to paint again: how long it
// took to land in the box (10 s at most).
qint64 keyLandsMs(QLineEdit *box, QWidget &window)
{
    const qsizetype before = box->text().size();
    QElapsedTimer landed;
    landed.start();
    QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
    QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, "x"));
    window.update();
    while (box->text().size() == before && landed.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return landed.elapsed();
}

class BookingEntry : public bookingtest::Databases {
protected:
    // The program's bundled copy, as its start-up finds it.
    testutil::ProgramsBundle programsBundle;
    void SetUp() override { start(0); }
    void start(int server)
    {
        mainwin::destroyInstance();
        AppState::supportLoc() = support.path();
        app::installMenuCommands();
        app::linkParts();
        setUpDatabases(server);
        if (HasFatalFailure() || IsSkipped())
            return;
        init::data1title = "item";
        init::data2title = "user";
        init::data3title = "location";
        addUser("U1");
        addItem("A1");
        init::numusers = 1;
        init::numitems = 1;
        mainwin::main &w = mainwin::instance();
        setPref("dispnumpre", "T");
        setPref("dispnumbody", "7");
        w.TabPanel1()->setValue(0);
        w.show();
        QApplication::setActiveWindow(&w);
        rec.ui.clear();
    }
    void TearDown() override
    {
        if (App::serv == 1)
            App::startstopserver();
        bookingtest::Databases::TearDown();
        mainwin::destroyInstance();
    }
    mainwin::main &w() { return mainwin::instance(); }
    void aWebBookingOfTheItemOnTheScreenShowsThere();
    void aWebFormThatFindsWhatItStoresHeld();
    void type(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->setText(text);
        QTest::keyClick(field, Qt::Key_Return);
    }
};

TEST_F(BookingEntry, EnteringThePageShowsNoDesignTexts)
{
    for (int code : {0, 62, 61}) {
        w().MenuButton()->push();
        // What a booking left on the page, and the texts of the page's design.
        w().ItemStatus()->setText("Item Status");
        w().copycat(12)->setText("User Details\rtest");
        w().comment()->setText("User Comment");
        mainwin::dobuttons(code);
        EXPECT_EQ(w().TabPanel1()->value(), 1) << code;
        EXPECT_EQ(w().ItemStatus()->text(), "") << code;
        EXPECT_EQ(w().copycat(12)->text(), "") << code;
        EXPECT_EQ(w().comment()->text(), "") << code;
        EXPECT_EQ(w().transactionid()->text(), "Transaction ID: T7") << code;
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

TEST_F(BookingEntry, AQuickQuoteRecordsAQuoteAndLendsNothing)
{
    mainwin::dobuttons(62);
    ASSERT_EQ(w().Toplabel()->text(), "Quick Quote");
    setPref("skipdueback", true);
    type(w().userid(), "U1");
    type(w().itemid(), "A1");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, userid FROM quotes"), QStringList{"A1|U1"});
    EXPECT_EQ(count(init::dbNames.logbase, "curlist"), 0);
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield7 FROM items WHERE itemfield0 = 'A1'"), "IN");
}

// A read-only database, by the preference or by the read-only user level:
// the booking page's booking, quick quote and book-all-in ("++++") are
// refused with the read-only message, an id on no item is not made an item
// (though new items are to be created from the page), and the item stays in
// with nothing logged.
TEST_F(BookingEntry, ReadOnlyRefusesTheBookingTypedOnThePage)
{
    setPref("skipdueback", true);
    setPref("createitems", true);
    for (int level : {0, 5}) {
        for (auto [code, typed] : {std::pair{0, "A1"}, {61, "A1"}, {62, "A1"}, {0, "++++"}, {61, "Z9"}}) {
            init::userlevel = level;
            setPref("readonly", level == 0);
            rec.ui.clear();
            mainwin::dobuttons(code);
            type(w().userid(), "U1");
            type(w().itemid(), typed);
            EXPECT_EQ(rec.ui.messages(), QStringList{"This database is read only"})
                << level << " " << code << " " << typed << ": " << rec.ui.messages().join("\n").toStdString();
            EXPECT_EQ(count(init::dbNames.logbase, "curlist"), 0) << level << " " << code;
            EXPECT_EQ(count(init::dbNames.logbase, "log"), 0) << level << " " << code;
            EXPECT_EQ(count(init::dbNames.logbase, "quotes"), 0) << level << " " << code;
            EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield7 FROM items WHERE itemfield0 = 'A1'"), "IN")
                << level << " " << code;
            EXPECT_EQ(count(init::dbNames.itemsbase, "items"), 1) << level << " " << typed;
        }
    }
    init::userlevel = 0;
}

// A peer books an item out through the web share while the clerk has the
// page on Quick Quote: the peer's booking lends the item, as its page says,
// and writes no quote; the page's quote stays the clerk's.
TEST_F(BookingEntry, AWebBookingWhileThePageQuotesLendsTheItem)
{
    mainwin::dobuttons(62);
    ASSERT_EQ(w().Toplabel()->text(), "Quick Quote");
    setPref("enablewebshare", true);
    // The build tree's pages (the program finds them beside itself).
    net::WebShareServer::setPagesFolder(qEnvironmentVariable("HX_BINARY_DIR") + "/share/HalvexPro/webshare");
    settingsui::settings::applySharing();
    ASSERT_TRUE(net::webShare().isListening()) << "port 2080 is taken";
    QProcess peer;
    peer.start("curl", {"-s", "-L", "--max-time", "20", "-H", "Origin: http://127.0.0.1:2080", "-H",
                        "Referer: http://127.0.0.1:2080/Bookout.html", "--data",
                        "action=bookout&userid=U1&itemid=A1&dueback=01%2f02%2f2030&send=Book",
                        "http://127.0.0.1:2080/Bookout.html"});
    QSignalSpy done(&peer, &QProcess::finished);
    EXPECT_TRUE(done.wait(25000));
    const QByteArray page = peer.readAllStandardOutput();
    net::webShare().StopListening();
    net::WebShareServer::setPagesFolder(QString());
    EXPECT_TRUE(page.contains("<p>Last Item Booked Out<BR><BR></p>")) << page.toStdString();
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield7 || '|' || itemfield12 FROM items WHERE itemfield0 = 'A1'"),
              "OUT|U1");
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, userid FROM curlist"), QStringList{"A1|U1"});
    EXPECT_EQ(count(init::dbNames.logbase, "quotes"), 0);
    // The clerk's quote is still a quote.
    setPref("skipdueback", true);
    addItem("A2");
    type(w().userid(), "U1");
    type(w().itemid(), "A2");
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid FROM quotes"), QStringList{"A2"});
}

// A peer books items out and in through the web share while the clerk has
// a user on the booking page: the page's list of that user's current items
// shows each loan and its end as the peer makes them. An id typed but not
// looked up is not the user the page shows: its loans are not listed under
// the user the page shows.
// The row "*****" of the users and items tables holds the numbering of new
// ids: typed or scanned at the desk it is no user and no item, and nothing
// is booked to or from it.
TEST_F(BookingEntry, TheNumberingRowIsNeitherAUserNorAnItemAtTheDesk)
{
    addItem("*****", "");
    addUser("*****", "", "");
    mainwin::dobuttons(0);
    ASSERT_EQ(w().TabPanel1()->value(), 1);
    const struct {
        const char *user, *item, *said;
    } cases[] = {
        {"*****", nullptr, "No such user"},
        {"U1", "*****", "No such item"},
        {"U1", " *****", "No such item"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.user) + " / " + (c.item ? c.item : "-"));
        rec.ui.clear();
        for (auto [field, text] : {std::pair{w().userid(), c.user}, std::pair{w().itemid(), c.item}}) {
            if (!text)
                continue;
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, QString::fromLatin1(text));
            QTest::keyClick(field, Qt::Key_Return);
        }
        EXPECT_EQ(rec.ui.messages(), QStringList{c.said});
        EXPECT_EQ(count(init::dbNames.logbase, "curlist"), 0);
        EXPECT_EQ(count(init::dbNames.logbase, "log"), 0);
        EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield7 || '|' || itemfield12 FROM items WHERE itemfield0 = '*****'"), "|");
    }
}

TEST_F(BookingEntry, AWebBookingShowsInTheListOfTheUserOnThePage)
{
    addItem("A2");
    addUser("U2");
    mainwin::dobuttons(0);
    ASSERT_EQ(w().TabPanel1()->value(), 1);
    type(w().userid(), "U1");
    kinds::Listbox *list = w().ListBox9();
    setPref("enablewebshare", true);
    net::WebShareServer::setPagesFolder(qEnvironmentVariable("HX_BINARY_DIR") + "/share/HalvexPro/webshare");
    settingsui::settings::applySharing();
    ASSERT_TRUE(net::webShare().isListening()) << "port 2080 is taken";
    const auto peer = [](const QString &page, const QString &body) {
        QProcess curl;
        curl.start("curl", {"-s", "-L", "--max-time", "20", "-H", "Origin: http://127.0.0.1:2080", "-H",
                            "Referer: http://127.0.0.1:2080/" + page, "--data", body, "http://127.0.0.1:2080/" + page});
        QSignalSpy done(&curl, &QProcess::finished);
        EXPECT_TRUE(done.wait(25000));
        return curl.readAllStandardOutput();
    };
    // The ids listed (a list of no loans holds one blank row).
    const auto listed = [list] {
        QStringList ids;
        for (int r = 0; r < list->ListCount(); ++r)
            if (!list->Cell(r, 2).trimmed().isEmpty())
                ids << list->Cell(r, 2);
        return ids.join(',');
    };
    ASSERT_EQ(listed(), "");
    const struct {
        const char *page, *body, *says, *lists;
    } steps[] = {
        {"Bookout.html", "action=bookout&userid=U1&itemid=A1&dueback=01%2f02%2f2030&send=Book", "Booked Out", "A1"},
        {"Bookout.html", "action=bookout&userid=U1&itemid=A2&dueback=01%2f02%2f2030&send=Book", "Booked Out", "A1,A2"},
        {"Bookin.html", "action=bookin&userid=U1&itemid=A1&send=Book", "Booked In", "A2"},
        // Another user's loan leaves the list as it is.
        {"Bookout.html", "action=bookout&userid=U2&itemid=A1&dueback=01%2f02%2f2030&send=Book", "Booked Out", "A2"},
        // Refused: nothing changes.
        {"Bookout.html", "action=bookout&userid=U1&itemid=NOSUCH&dueback=01%2f02%2f2030&send=Book", "No such item", "A2"},
    };
    for (const auto &s : steps) {
        const QByteArray page = peer(s.page, s.body);
        EXPECT_TRUE(page.contains(s.says)) << s.body << "\n" << page.toStdString();
        EXPECT_EQ(listed(), QString(s.lists)) << s.body;
    }
    // U2 typed, not looked up: the page still shows U1, and lists U1's.
    w().userid()->setText("U2");
    peer("Bookin.html", "action=bookin&userid=U1&itemid=A2&send=Book");
    EXPECT_EQ(listed(), "A2");
    type(w().userid(), "U2");
    EXPECT_EQ(listed(), "A1");
    net::webShare().StopListening();
    net::WebShareServer::setPagesFolder(QString());
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, userid FROM curlist"), QStringList{"A1|U2"});
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

// A browser books an item the desk has on its screen: the booking page's
// status line and button for the item looked up there, and the item page's
// status, holder and due date, follow the booking, so the clerk does not
// act on what the item was; a box the clerk typed into keeps the typing.
class BookingEntryMysql : public BookingEntry {
protected:
    void SetUp() override { start(1); }
};

TEST_F(BookingEntry, AWebBookingOfTheItemOnTheScreenShowsThere) { aWebBookingOfTheItemOnTheScreenShowsThere(); }
TEST_F(BookingEntryMysql, AWebBookingOfTheItemOnTheScreenShowsThere) { aWebBookingOfTheItemOnTheScreenShowsThere(); }

void BookingEntry::aWebBookingOfTheItemOnTheScreenShowsThere()
{
    addItem("A2");
    addUser("U2");
    setPref("enablewebshare", true);
    net::WebShareServer::setPagesFolder(qEnvironmentVariable("HX_BINARY_DIR") + "/share/HalvexPro/webshare");
    settingsui::settings::applySharing();
    ASSERT_TRUE(net::webShare().isListening()) << "port 2080 is taken";
    const auto peer = [](const QString &page, const QString &body) {
        QProcess curl;
        curl.start("curl", {"-s", "-L", "--max-time", "20", "-H", "Origin: http://127.0.0.1:2080", "-H",
                            "Referer: http://127.0.0.1:2080/" + page, "--data", body, "http://127.0.0.1:2080/" + page});
        QSignalSpy done(&curl, &QProcess::finished);
        EXPECT_TRUE(done.wait(25000));
        return curl.readAllStandardOutput();
    };
    const auto out = [](const QString &item, const QString &user) {
        return "action=bookout&itemid=" + item + "&userid=" + user + "&dueback=01%2f02%2f2030&send=Book";
    };
    mainwin::dobuttons(0);
    ASSERT_EQ(w().TabPanel1()->value(), 1);
    ASSERT_TRUE(peer("Bookout.html", out("A1", "U1")).contains("Booked Out"));
    type(w().userid(), "U1");
    type(w().itemid(), "A2");
    ASSERT_EQ(w().ItemStatus()->text(), "This item is IN");
    ASSERT_TRUE(peer("Bookout.html", out("A2", "U2")).contains("Booked Out"));
    EXPECT_EQ(w().ItemStatus()->text(), "This item is OUT");
    EXPECT_EQ(w().BookingBox()->Caption(), "Book In");

    // A1 opened from the list of what U1 holds.
    kinds::Listbox *list = w().ListBox9();
    ASSERT_EQ(list->Cell(0, 2), "A1");
    const QPoint at = list->visualItemRect(list->item(0, 2)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(w().TabPanel1()->value(), 4);
    ASSERT_EQ(w().Itemfield(0)->text(), "A1");
    ASSERT_EQ(w().Itemfield(7)->text() + "|" + w().Itemfield(12)->text(), "OUT|U1");
    // The item's booking history beside it, newest first.
    const auto history = [this] {
        QStringList users;
        for (int r = 0; r < w().ListBox2()->ListCount(); ++r)
            users << w().ListBox2()->Cell(r, 2) + ":" + w().ListBox2()->Cell(r, 4);
        return users.join(' ');
    };
    ASSERT_EQ(history(), "U1:OUT");
    w().Itemfield(1)->setFocus();
    w().Itemfield(1)->selectAll();
    QTest::keyClicks(w().Itemfield(1), "Drill");
    ASSERT_TRUE(peer("Bookin.html", "action=bookin&itemid=A1&userid=U1&send=Book").contains("Booked In"));
    EXPECT_EQ(w().Itemfield(7)->text() + "|" + w().Itemfield(12)->text(), "IN|");
    EXPECT_EQ(w().Itemfield(1)->text(), "Drill");
    EXPECT_EQ(history(), "U1:IN U1:OUT");
    ASSERT_TRUE(peer("Bookout.html", out("A1", "U2")).contains("Booked Out"));
    EXPECT_EQ(w().Itemfield(7)->text() + "|" + w().Itemfield(12)->text() + "|" + w().Itemfield(9)->text(),
              "OUT|U2|2030-02-01");
    EXPECT_EQ(history(), "U2:OUT U1:IN U1:OUT");

    // U2 opened from that history: the items U2 holds follow the browser's
    // return of one of them.
    kinds::Listbox *rows = w().ListBox2();
    const QPoint u2 = rows->visualItemRect(rows->item(0, 2)).center();
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, u2);
    QTest::mouseDClick(rows->viewport(), Qt::LeftButton, {}, u2);
    ASSERT_EQ(w().TabPanel1()->value(), 5);
    ASSERT_EQ(w().Userfield(0)->text(), "U2");
    const auto held = [this] {
        QStringList ids;
        for (int r = 0; r < w().ListBox4()->ListCount(); ++r)
            ids << w().ListBox4()->Cell(r, 2).trimmed();
        ids.sort();
        return ids.join(' ');
    };
    ASSERT_EQ(held(), "A1 A2");
    ASSERT_TRUE(peer("Bookin.html", "action=bookin&itemid=A1&userid=U2&send=Book").contains("Booked In"));
    EXPECT_EQ(held(), "A2");
    net::webShare().StopListening();
    net::WebShareServer::setPagesFolder(QString());
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

// The note "This user has overdue items" beside the user on the page says
// what the user holds now: a browser's return of the overdue loan puts the
// user's own comment back, and a browser's loan already past its date
// brings the note, as the list beside it shows each.
TEST_F(BookingEntry, AWebBookingKeepsTheOverdueNoteOfTheUserOnThePageTrue)
{
    addItem("A2", "OUT", "0", "U1");
    exec(init::dbNames.itemsbase, "UPDATE items SET itemfield9 = '2026-01-02' WHERE itemfield0 = 'A2'");
    exec(init::dbNames.logbase, "INSERT INTO curlist (itemid, userid, units, seconds) VALUES ('A2', 'U1', 1, '2026-01-02')");
    exec(init::dbNames.userbase, "UPDATE users SET userfield20 = 'Calls ahead' WHERE userfield0 = 'U1'");
    mainwin::dobuttons(0);
    ASSERT_EQ(w().TabPanel1()->value(), 1);
    type(w().userid(), "U1");
    kinds::Label *note = bookingpage::current().comment;
    ASSERT_EQ(note->text(), "This user has overdue items");
    setPref("enablewebshare", true);
    net::WebShareServer::setPagesFolder(qEnvironmentVariable("HX_BINARY_DIR") + "/share/HalvexPro/webshare");
    settingsui::settings::applySharing();
    ASSERT_TRUE(net::webShare().isListening()) << "port 2080 is taken";
    const struct {
        const char *page, *body, *says, *note;
    } steps[] = {
        {"Bookin.html", "action=bookin&userid=U1&itemid=A2&send=Book", "Booked In", "Calls ahead"},
        {"Bookout.html", "action=bookout&userid=U1&itemid=A1&dueback=01%2f02%2f2030&send=Book", "Booked Out", "Calls ahead"},
        {"Bookout.html", "action=bookout&userid=U1&itemid=A2&dueback=01%2f02%2f2026&send=Book", "Booked Out",
         "This user has overdue items"},
    };
    for (const auto &s : steps) {
        QProcess curl;
        curl.start("curl", {"-s", "-L", "--max-time", "20", "-H", "Origin: http://127.0.0.1:2080", "-H",
                            QString("Referer: http://127.0.0.1:2080/") + s.page, "--data", s.body,
                            QString("http://127.0.0.1:2080/") + s.page});
        QSignalSpy done(&curl, &QProcess::finished);
        EXPECT_TRUE(done.wait(25000));
        const QByteArray page = curl.readAllStandardOutput();
        EXPECT_TRUE(page.contains(s.says)) << s.body << "\n" << page.toStdString();
        EXPECT_EQ(note->text(), QString(s.note)) << s.body;
    }
    net::webShare().StopListening();
    net::WebShareServer::setPagesFolder(QString());
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

// A scanner's line into the page's focused field, as the open event starts
// the scanner-input server: a script that sends the line and ends its
// sending side (nc -N, a shell pipe) types as a scanner that sends it and
// waits does, and the codes typed and Return book the item out.
TEST_F(BookingEntry, AScannerLineWhoseSenderEndedItsSideTypesIntoTheField)
{
    const QByteArray kOk = QByteArrayLiteral("OK\\n"), kNok = QByteArrayLiteral("NOK\\n");
    mainwin::dobuttons(0);
    ASSERT_EQ(w().TabPanel1()->value(), 1);
    App::startstopserver();
    if (App::serv != 1)
        HX_MISSING("the scanner port 6789 is taken on this machine");
    struct Case {
        QByteArray line;
        QByteArray reply;
        QString field;
    } cases[] = {
        {"GET /?scan=U1 HTTP/1.1\r\n", kOk, "U1"},
        {"GET /?scan=U1", kOk, "U1"},
        {"GET /?scan=U1\n", kOk, "U1"},
        {"GET /?scan=U1 HTTP/1.1\r\nHost: 127.0.0.1:6789\r\n", kOk, "U1"},
        {"GET /?scan=U1 HTTP/1.1\r\nHost: 127.0.0.1:6789\r\n\r\n", kOk, "U1"},
        // What the headers that came say still holds.
        {"GET /?scan=U1 HTTP/1.1\r\nOrigin: http://evil.example\r\n", kNok, "before"},
        {"GET /?scan=U1 HTTP/1.1\r\nHost: evil.example:6789\r\n", kNok, "before"},
        {"GET /index.html HTTP/1.1\r\n", kNok, "before"},
    };
    for (const Case &c : cases) {
        w().userid()->setText("before");
        w().userid()->setFocus();
        const nettest::Reply r = nettest::exchange(6789, {c.line}, 0, {}, QStringLiteral("127.0.0.1"), true);
        EXPECT_EQ(r.bytes.toHex(), c.reply.toHex()) << c.line.toStdString();
        EXPECT_TRUE(r.eof || r.reset) << c.line.toStdString();
        EXPECT_EQ(w().userid()->text(), c.field) << c.line.toStdString();
    }
    // The user and the item scanned, each followed by Return (the due date
    // not asked for).
    setPref("skipdueback", true);
    w().userid()->clear();
    w().userid()->setFocus();
    EXPECT_EQ(nettest::exchange(6789, {"GET /?scan=U1 HTTP/1.1\r\n"}, 0, {}, "127.0.0.1", true).bytes, kOk);
    QTest::keyClick(w().userid(), Qt::Key_Return);
    w().itemid()->setFocus();
    EXPECT_EQ(nettest::exchange(6789, {"GET /?scan=A1 HTTP/1.1\r\n"}, 0, {}, "127.0.0.1", true).bytes, kOk);
    EXPECT_EQ(w().itemid()->text(), "A1");
    QTest::keyClick(w().itemid(), Qt::Key_Return);
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, userid FROM curlist"), QStringList{"A1|U1"});
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield7 FROM items WHERE itemfield0 = 'A1'"), "OUT");
}

// A scan that comes while a window of the program is open over the page
// (here the record picker the look-up button opens) is refused, as the
// user's own typing is: it would land unseen in the box behind the window,
// and the page would clear or book over it when the window closes. Once the
// window is closed the next scan types again.
TEST_F(BookingEntry, AScanWhileAWindowIsOpenOverThePageIsRefused)
{
    const QByteArray kOk = QByteArrayLiteral("OK\\n"), kNok = QByteArrayLiteral("NOK\\n");
    mainwin::dobuttons(0);
    ASSERT_EQ(w().TabPanel1()->value(), 1);
    App::startstopserver();
    if (App::serv != 1)
        HX_MISSING("the scanner port 6789 is taken on this machine");
    w().userid()->setText("before");
    w().userid()->setFocus();
    QByteArray during;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QPointer<pickers::ListWindow> p = pickers::ListWindow::current();
        if (!p || !p->isVisible())
            return;
        driver.stop();
        during = nettest::exchange(6789, QByteArray("GET /?scan=U1 HTTP/1.1\r\n")).bytes;
        if (p)
            QTest::keyClick(p->focusWidget() ? p->focusWidget() : p.data(), Qt::Key_Escape);
        if (p && p->isVisible())
            p->PushButton2()->push();
    });
    driver.start(20);
    QTest::mouseClick(w().Canvas3(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(during.toHex(), kNok.toHex());
    EXPECT_EQ(w().userid()->text(), "before");
    w().userid()->setFocus();
    EXPECT_EQ(nettest::exchange(6789, QByteArray("GET /?scan=U1 HTTP/1.1\r\n")).bytes, kOk);
    EXPECT_EQ(w().userid()->text(), "U1");
}

// A scanned code longer than the focused box takes (an item box takes as
// many characters as its column holds) is refused whole, not cut to what
// fits and answered as typed.
TEST_F(BookingEntry, AScanLongerThanTheFocusedBoxTakesIsRefused)
{
    const QByteArray kOk = QByteArrayLiteral("OK\\n"), kNok = QByteArrayLiteral("NOK\\n");
    App::startstopserver();
    if (App::serv != 1)
        HX_MISSING("the scanner port 6789 is taken on this machine");
    w().TabPanel1()->setValue(4);
    QLineEdit *box = w().Itemfield(1);
    ASSERT_NE(box, nullptr);
    const int limit = box->maxLength();
    ASSERT_LT(limit, 1000);
    box->setText("before");
    box->setFocus();
    const QByteArray fits(limit, 'F'), longer(limit + 1, 'L');
    EXPECT_EQ(nettest::exchange(6789, "GET /?scan=" + longer + " HTTP/1.1\r\n").bytes, kNok);
    EXPECT_EQ(box->text(), "before");
    EXPECT_EQ(nettest::exchange(6789, "GET /?scan=" + fits + " HTTP/1.1\r\n").bytes, kOk);
    EXPECT_EQ(box->text(), QString::fromLatin1(fits));
}

// The look-up button beside the user field opens the record picker over
// the page; the user then works it with keys alone: a search typed and
// Return, Tab on to the list, the arrows and Return choose; Escape, from the
// search field or the list, closes it with nothing chosen.
TEST_F(BookingEntry, ThePickerChoosesAUserByKeysAndEscapeChoosesNothing)
{
    addUser("U2", "Pat", "Klein");
    addUser("U3", "Sam", "Klee");
    init::numusers = 3;
    const struct {
        const char *how, *search;
        QList<Qt::Key> keys;
        const char *userid;
    } cases[] = {
        {"search, Tab, Return", "klein", {Qt::Key_Tab, Qt::Key_Return}, "U2"},
        {"search, Tab, Down, Return", "kl", {Qt::Key_Tab, Qt::Key_Down, Qt::Key_Return}, "U3"},
        {"Tab, Down, Down, Up, Return", "", {Qt::Key_Tab, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return}, "U2"},
        {"search, Escape", "kl", {Qt::Key_Escape}, ""},
        {"search, Tab, Escape", "kl", {Qt::Key_Tab, Qt::Key_Escape}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        mainwin::dobuttons(0);
        ASSERT_EQ(w().TabPanel1()->value(), 1);
        w().userid()->clear();
        bool leftOpen = false;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            QPointer<pickers::ListWindow> p = pickers::ListWindow::current();
            if (!p || !p->isVisible())
                return;
            driver.stop();
            auto key = [&p](Qt::Key k) {
                if (p)
                    QTest::keyClick(p->focusWidget() ? p->focusWidget() : p.data(), k);
            };
            if (*c.search) {
                QTest::keyClicks(p->focusWidget(), QString::fromLatin1(c.search));
                key(Qt::Key_Return);
            }
            for (Qt::Key k : c.keys)
                key(k);
            // A picker the keys could not close would hold the test.
            if (p && p->isVisible()) {
                leftOpen = true;
                p->PushButton2()->push();
            }
        });
        driver.start(20);
        QTest::mouseClick(w().Canvas3(), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(leftOpen);
        EXPECT_EQ(pickers::ListWindow::current(), nullptr);
        EXPECT_EQ(w().userid()->text(), QString::fromLatin1(c.userid));
        EXPECT_EQ(init::cancelled, *c.userid ? 0 : 1);
    }
}

// The window manager's close while the look-up button's list of users
// fills, even twice (the picker is in front of the window, modal from its
// first showing): the fill is not cut short by a quit from inside it, and
// the program quits once, by its usual path, once the list is there and
// the picker left.
TEST_F(BookingEntry, TheWindowClosedWhileTheUsersListFillsQuitsOnceItHasEnded)
{
    addManyUsers(20000);
    init::numusers = 20001;
    mainwin::dobuttons(0);
    ASSERT_EQ(w().TabPanel1()->value(), 1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    QList<int> quits;
    testutil::onQuit([&quits](int code) { quits << code; });
    const auto noQuitHandler = qScopeGuard([] { testutil::onQuit(nullptr); });
    struct Close {
        QList<int> *quits;
        quint64 at = 0;
        bool sent = false, quitInside = false, blocked = false;
    } close{&quits};
    yielding::setObserver(
        [](quint64 count, void *context) {
            auto *c = static_cast<Close *>(context);
            c->quitInside = c->quitInside || !c->quits->isEmpty();
            if (c->sent || pickers::ListWindow::current() == nullptr)
                return;
            if (c->at == 0)
                c->at = count + 3;
            if (count < c->at)
                return;
            c->sent = true;
            // As the window manager's close reaches the program: an event
            // for the main window's native window, which Qt drops only
            // while a modal window blocks it.
            c->blocked = QGuiApplication::modalWindow() != nullptr;
            // Clicked twice, as an impatient user does.
            for (int i = 0; i < 2; ++i)
                QCoreApplication::postEvent(mainwin::instance().windowHandle(), new QCloseEvent);
        },
        &close);
    int listed = -1;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QPointer<pickers::ListWindow> p = pickers::ListWindow::current();
        if (!p || !p->isVisible())
            return;
        driver.stop();
        yielding::setObserver(nullptr, nullptr);
        listed = p->ListBox1O() ? p->ListBox1O()->rowCount() : -2;
        QTest::keyClick(p->focusWidget() ? p->focusWidget() : p.data(), Qt::Key_Escape);
    });
    driver.start(20);
    QPointer<mainwin::main> window(&w());
    QTest::mouseClick(w().Canvas3(), Qt::LeftButton);
    yielding::setObserver(nullptr, nullptr);
    ASSERT_TRUE(close.sent) << "the list's fill should yield";
    EXPECT_TRUE(close.blocked);
    EXPECT_FALSE(close.quitInside);
    EXPECT_GE(listed, 20000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !quits.isEmpty(); }, 3000));
    QTest::qWait(50);
    EXPECT_EQ(quits, QList<int>{0});
}

// The price, discount and tax a booking records are figured in whole cents
// and rounded half away from zero, as the till figures the same item: a
// half cent is a cent, whatever the binary value of 10.05 × 10 %.
TEST_F(BookingEntry, ABookingRecordsThePriceDiscountAndTaxToTheCent)
{
    struct Case {
        const char *id, *price, *tax, *want;
    } cases[] = {
        {"C1", "12.50-10%", "", "12.50|1.25|2.25"},
        {"C2", "10.05-10%", "", "10.05|1.01|1.81"},
        {"C3", "20.10", "x-5", "20.10|0.00|1.01"},
        {"C4", "10.05-10%", "x-17.5", "10.05|1.01|1.58"},
        {"C5", "4.35-0.005", "x-10", "4.35|0.01|0.43"},
    };
    setPref("vatrate", "20");
    setPref("skipdueback", true);
    for (const Case &c : cases) {
        addItem(c.id);
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield31 = ?, itemfield32 = ? WHERE itemfield0 = ?",
                         {c.price, c.tax, c.id}));
    }
    mainwin::dobuttons(0);
    ASSERT_EQ(w().TabPanel1()->value(), 1);
    auto book = [&](const char *id) {
        for (auto [field, text] : {std::pair{w().userid(), "U1"}, std::pair{w().itemid(), id}}) {
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, QString::fromLatin1(text));
            QTest::keyClick(field, Qt::Key_Return);
        }
    };
    for (const Case &c : cases) {
        book(c.id);
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT price, discount, tax FROM log WHERE itemid = ?", {c.id}),
                  QStringList{c.want})
            << c.price << " " << c.tax;
    }
    // Where the user writes decimals with a comma, the price typed so on the
    // item page is read as the till reads it, not as 12.
    addItem("C6");
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield31 = '12,50-10%' WHERE itemfield0 = 'C6'"));
    {
        struct LocaleBack {
            QLocale was;
            ~LocaleBack() { QLocale::setDefault(was); }
        } back;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        book("C6");
    }
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT price, discount, tax FROM log WHERE itemid = 'C6'"),
              QStringList{"12,50|1.25|2.25"});
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

// A peer's statement on the IP share that writes on a local file and runs
// for a second or more (its insert counts some millions of rows first)
// holds neither the window nor the clerk: while it runs, the window
// repaints and a key handed to the page's focused box lands at once, and a
// booking typed meanwhile waits for the file and is stored once the peer's
// write is in. The peer is answered "OK"; its row and the loan are both on
// file.
TEST_F(BookingEntry, APeersLongWriteHoldsNeitherTheWindowNorABookingTypedMeanwhile)
{
    setPref("skipdueback", true);
    setPref("enableipshare", true);
    settingsui::settings::applySharing();
    ASSERT_TRUE(net::ipShare().isListening()) << "port 2081 is taken";
    const auto stop = qScopeGuard([] { net::ipShare().StopListening(); });
    mainwin::dobuttons(0);
    ASSERT_EQ(w().TabPanel1()->value(), 1);
    // As many rows as this machine counts in about a second and a half now.
    const QString counted = QStringLiteral(
        "(with recursive c(x) as (select 1 union all select x + 1 from c where x < %1) select x from c)");
    QElapsedTimer timed;
    timed.start();
    ASSERT_EQ(value(init::dbNames.logbase, "select count(*) from " + counted.arg(1000000)), "1000000");
    const qint64 many = std::clamp<qint64>(1500000 / std::max<qint64>(1, timed.elapsed()) * 1000, 1000000, 100000000);
    const QByteArray line = (init::dbNames.logbase + "|insert into log (itemid, userid) select 'P1', count(*) from " +
                             counted.arg(many) + "\r\n")
                                .toUtf8();
    // Another connection to the loans file, which cannot begin a write
    // while the peer's is open (it does not wait).
    const QString name = QStringLiteral("hxwriteprobe");
    {
        QSqlDatabase probe = QSqlDatabase::addDatabase("QSQLITE", name);
        probe.setDatabaseName(databaseutils::localdbpath(init::dbNames.logbase));
        probe.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
        ASSERT_TRUE(probe.open());
    }
    const auto dropProbe = qScopeGuard([name] {
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    });
    const auto peerWriting = [name] {
        QSqlQuery q(QSqlDatabase::database(name, false));
        if (!q.exec("BEGIN IMMEDIATE"))
            return true;
        q.exec("ROLLBACK");
        return false;
    };
    QProcess peer;
    peer.start(nettest::python(), {nettest::script(), "exchange", "2081", QString::fromLatin1(line.toHex())});
    ASSERT_TRUE(peer.waitForStarted(5000));
    // While the peer writes: a key handed to the focused box through the
    // event queue, as the window system hands it over, every 25 ms, and the
    // window asked to paint again each time.
    testutil::PaintsSeen paints(&w());
    QLineEdit *box = w().userid();
    box->setFocus();
    box->clear();
    int keysDuring = 0;
    qint64 worstMs = 0;
    qint64 worstOfAll = 0;
    QElapsedTimer ran;
    ran.start();
    while (keysDuring < 12 && peer.state() != QProcess::NotRunning && ran.elapsed() < 8000) {
        const bool during = peerWriting();
        const qint64 took = keyLandsMs(box, w());
        worstOfAll = std::max(worstOfAll, took);
        if (during && peerWriting()) {
            ++keysDuring;
            worstMs = qMax(worstMs, took);
        }
        nettest::serveFor(25);
    }
    EXPECT_GE(keysDuring, 12) << "the peer's write was seen running for " << keysDuring
                              << " keys only; the slowest key of all waited " << worstOfAll << " ms";
    EXPECT_LT(worstMs, 100);
    EXPECT_GT(paints.count, keysDuring);
    // The booking, typed while the peer's write still runs.
    ASSERT_TRUE(peerWriting());
    rec.ui.clear();
    box->selectAll();
    QTest::keyClicks(box, "U1");
    QTest::keyClick(box, Qt::Key_Return);
    w().itemid()->setFocus();
    w().itemid()->selectAll();
    QTest::keyClicks(w().itemid(), "A1");
    QTest::keyClick(w().itemid(), Qt::Key_Return);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    QElapsedTimer answered;
    answered.start();
    while (peer.state() != QProcess::NotRunning && answered.elapsed() < 20000)
        nettest::serveFor(20);
    const QByteArray reply = QByteArray::fromHex(
        QJsonDocument::fromJson(peer.readAllStandardOutput()).object().value("reply").toString().toLatin1());
    EXPECT_EQ(reply, "OK");
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT userid FROM log WHERE itemid = 'P1'"),
              QStringList{QString::number(many)});
    EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, userid FROM curlist"), QStringList{"A1|U1"});
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield7 FROM items WHERE itemfield0 = 'A1'"), "OUT");
}

// What the program wrote to its log about files it found held or could not
// open.
QStringList heldLines(const testutil::LogLines &log)
{
    return log.lines("held") + log.lines("could not be opened") + log.lines("could not open");
}

// A form that stores posted to the web share while another station holds
// what it stores (on local files a booking: the loans file or the items
// file; a new item: the items file, held for writing or exclusive, so that
// the file cannot even be opened; on a server, directly or through its ODBC
// driver, the item's row, or for a new item the place its row goes): the
// request waits without holding the window (keys handed to the focused box
// meanwhile land at once, and the window repaints), and the form is stored
// once the other station lets go. Held past the share's wait, it is
// refused, nothing stored, and the log says so once.
TEST_F(BookingEntry, AWebFormThatFindsItsFileHeldHoldsNotTheWindow) { aWebFormThatFindsWhatItStoresHeld(); }

class BookingEntryOdbc : public BookingEntry {
protected:
    void SetUp() override { start(2); }
};

TEST_F(BookingEntryMysql, AWebFormThatFindsItsRowsHeldHoldsNotTheWindow) { aWebFormThatFindsWhatItStoresHeld(); }
TEST_F(BookingEntryOdbc, AWebFormThatFindsItsRowsHeldHoldsNotTheWindow) { aWebFormThatFindsWhatItStoresHeld(); }

void BookingEntry::aWebFormThatFindsWhatItStoresHeld()
{
    const int server = datastore::dbconn.server;
    setPref("enablewebshare", true);
    net::WebShareServer::setPagesFolder(qEnvironmentVariable("HX_BINARY_DIR") + "/share/HalvexPro/webshare");
    settingsui::settings::applySharing();
    ASSERT_TRUE(net::webShare().isListening()) << "port 2080 is taken";
    const auto stop = qScopeGuard([] {
        net::webShare().StopListening();
        net::WebShareServer::setPagesFolder(QString());
    });
    mainwin::dobuttons(0);
    ASSERT_EQ(w().TabPanel1()->value(), 1);
    addItem("A2");
    // How long a station that lets go holds: a local file is let go after
    // whole seconds of the sqlite3 shell's sleep.
    const auto letGoMs = [server](int seconds) { return seconds == 0 ? 0 : server == 0 ? seconds * 1000 : 1500; };
    const QString items = server == 2 ? QStringLiteral("`%1`.items").arg(odbcBase)
                                      : QStringLiteral("`%1`.items").arg(init::dbNames.itemsbase);
    using Hold = testutil::HeldFile::Hold;
    const QByteArray heldSaid = "<p>" + testutil::heldRowsSaid().toUtf8() + "<BR><BR></p>";
    const struct {
        QString held;           // on local files, the logical database whose file is held
        QString page;
        QString form;
        int letGoAfterSeconds;  // 0: held until the answer came
        QString item;
        QByteArray says;
        QStringList loans;
        QString status;
        Hold hold = Hold::Write; // on local files
    } cases[] = {
        {init::dbNames.logbase, "Bookout.html", "action=bookout&userid=U1&itemid=A1&dueback=01%2f02%2f2030&send=Book",
         2, "A1", "<p>Last Item Booked Out<BR><BR></p>", {"A1|U1"}, "OUT"},
        {init::dbNames.logbase, "Bookout.html", "action=bookout&userid=U1&itemid=A2&dueback=01%2f02%2f2030&send=Book",
         0, "A2", heldSaid, {"A1|U1"}, "IN"},
        {init::dbNames.logbase, "Bookin.html", "action=bookin&userid=U1&itemid=A1&send=Book", 2, "A1",
         "<p>Last Item Booked In<BR><BR></p>", {}, "IN"},
        {init::dbNames.logbase, "Bookout.html", "action=bookout&userid=U1&itemid=A1&dueback=01%2f02%2f2030&send=Book",
         2, "A1", "<p>Last Item Booked Out<BR><BR></p>", {"A1|U1"}, "OUT", Hold::Exclusive},
        {init::dbNames.logbase, "Bookout.html", "action=bookout&userid=U1&itemid=A2&dueback=01%2f02%2f2030&send=Book",
         0, "A2", heldSaid, {"A1|U1"}, "IN", Hold::Exclusive},
        {init::dbNames.itemsbase, "Bookin.html", "action=bookin&userid=U1&itemid=A1&send=Book", 2, "A1",
         "<p>Last Item Booked In<BR><BR></p>", {}, "IN", Hold::Exclusive},
        {init::dbNames.itemsbase, "Bookout.html", "action=bookout&userid=U1&itemid=A2&dueback=01%2f02%2f2030&send=Book",
         0, "A2", heldSaid, {}, "IN", Hold::Exclusive},
        {init::dbNames.itemsbase, "Newitem.html", "action=insert&itemid=N1&send=Add", 2, "N1",
         "<p>Last Item Added<BR><BR></p>", {}, "NEW"},
        {init::dbNames.itemsbase, "Newitem.html", "action=insert&itemid=N2&send=Add", 0, "N2",
         "<p>Error adding record<BR><BR></p>", {}, "<none>"},
        {init::dbNames.itemsbase, "Newitem.html", "action=insert&itemid=N3&send=Add", 2, "N3",
         "<p>Last Item Added<BR><BR></p>", {}, "NEW", Hold::Exclusive},
        {init::dbNames.itemsbase, "Newitem.html", "action=insert&itemid=N4&send=Add", 0, "N4",
         "<p>Error adding record<BR><BR></p>", {}, "<none>", Hold::Exclusive},
    };
    for (const auto &c : cases) {
        // A server has no hold of a whole file.
        if (server != 0 && c.hold == Hold::Exclusive)
            continue;
        SCOPED_TRACE(c.form.toStdString() + (c.hold == Hold::Exclusive ? " (exclusive)" : ""));
        std::optional<testutil::HeldFile> file;
        std::optional<testutil::HeldRows> heldRows;
        if (server == 0) {
            file.emplace(databaseutils::localdbpath(c.held), c.letGoAfterSeconds, c.hold);
            ASSERT_TRUE(file->held);
        } else {
            // A locking read of the item's row; for an item not stored yet,
            // of the place its row would go, which an insert waits for.
            heldRows.emplace(QStringLiteral("SELECT itemfield0 FROM %1 WHERE itemfield0 = '%2' FOR UPDATE")
                                 .arg(items, c.item),
                             letGoMs(c.letGoAfterSeconds));
            ASSERT_TRUE(heldRows->held);
        }
        const testutil::LogLines log;
        QProcess curl;
        curl.start("curl", {"-s", "-L", "--max-time", "20", "-H", "Origin: http://127.0.0.1:2080", "-H",
                            "Referer: http://127.0.0.1:2080/" + c.page, "--data", c.form,
                            "http://127.0.0.1:2080/" + c.page});
        ASSERT_TRUE(curl.waitForStarted(5000));
        QElapsedTimer answered;
        answered.start();
        // While the form waits: a key handed to the focused box through the
        // event queue, as the window system hands it over, every 25 ms, and
        // the window asked to paint again each time.
        testutil::PaintsSeen paints(&w());
        QLineEdit *box = w().userid();
        box->setFocus();
        box->clear();
        int keys = 0;
        qint64 worstMs = 0;
        // The longest the loop went round once: the window's thread held
        // inside the request stops it, wherever the request is served.
        qint64 worstRoundMs = 0;
        QElapsedTimer round;
        round.start();
        // A page asked for while the form waits is answered after it: the
        // share reads its requests in the order they came.
        QProcess next;
        qint64 nextAnsweredMs = -1;
        while ((curl.state() != QProcess::NotRunning || next.state() != QProcess::NotRunning) &&
               answered.elapsed() < 25000) {
            if (keys == 4)
                next.start("curl", {"-s", "-o", "/dev/null", "-w", "%{http_code}", "--max-time", "20",
                                    "http://127.0.0.1:2080/Bookout.html"});
            if (keys > 4 && nextAnsweredMs < 0 && next.state() == QProcess::NotRunning)
                nextAnsweredMs = answered.elapsed();
            worstRoundMs = std::max(worstRoundMs, round.restart());
            worstMs = std::max(worstMs, keyLandsMs(box, w()));
            ++keys;
            nettest::serveFor(25);
        }
        const qint64 tookMs = answered.elapsed();
        if (nextAnsweredMs < 0)
            nextAnsweredMs = tookMs;
        const QByteArray page = curl.readAllStandardOutput();
        if (c.letGoAfterSeconds == 0)
            ASSERT_TRUE(file ? file->release() : heldRows->release());
        // The answer came after the hold, not before it.
        const qint64 heldAtLeastMs = c.letGoAfterSeconds ? letGoMs(c.letGoAfterSeconds) - 500 : 4500;
        EXPECT_GE(tookMs, heldAtLeastMs) << c.letGoAfterSeconds;
        EXPECT_GE(nextAnsweredMs, heldAtLeastMs) << c.letGoAfterSeconds;
        EXPECT_EQ(next.readAllStandardOutput(), "200") << c.letGoAfterSeconds;
        EXPECT_GE(keys, 20) << c.letGoAfterSeconds;
        EXPECT_LT(worstMs, 100) << c.letGoAfterSeconds;
        EXPECT_LT(worstRoundMs, 250) << c.letGoAfterSeconds;
        EXPECT_GT(paints.count, keys) << c.letGoAfterSeconds;
        EXPECT_TRUE(page.contains(c.says)) << page.toStdString();
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, userid FROM curlist"), c.loans);
        EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield7 FROM items WHERE itemfield0 = '" + c.item + "'"),
                  c.status);
        // A hold the form outlasted is no news; one it gave up on is said
        // once, not once for every try.
        EXPECT_LE(heldLines(log).size(), c.letGoAfterSeconds ? 0 : 1) << heldLines(log).join("\n").toStdString();
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    // The desk's own booking, typed after the forms while another station
    // holds the item for a moment, still waits for it (on the same
    // connection the forms used, through ODBC) and is stored, not refused.
    {
        std::optional<testutil::HeldFile> file;
        std::optional<testutil::HeldRows> heldRows;
        if (server == 0)
            file.emplace(databaseutils::localdbpath(init::dbNames.logbase), 2);
        else
            heldRows.emplace(QStringLiteral("SELECT itemfield0 FROM %1 WHERE itemfield0 = 'A2' FOR UPDATE").arg(items),
                             letGoMs(2));
        ASSERT_TRUE(file ? file->held : heldRows->held);
        QElapsedTimer booked;
        booked.start();
        w().userid()->setFocus();
        w().userid()->selectAll();
        QTest::keyClicks(w().userid(), "U1");
        QTest::keyClick(w().userid(), Qt::Key_Return);
        w().itemid()->setFocus();
        w().itemid()->selectAll();
        QTest::keyClicks(w().itemid(), "A2");
        QTest::keyClick(w().itemid(), Qt::Key_Return);
        // The page asks for the date it is due back.
        ASSERT_EQ(QApplication::focusWidget(), w().dueback());
        w().dueback()->selectAll();
        QTest::keyClicks(w().dueback(), "01/02/2030");
        QTest::keyClick(w().dueback(), Qt::Key_Return);
        while (rows(init::dbNames.logbase, "SELECT itemid, userid FROM curlist").isEmpty() &&
               rec.ui.messages().isEmpty() && booked.elapsed() < 10000)
            nettest::serveFor(20);
        EXPECT_GE(booked.elapsed(), letGoMs(2) - 500);
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
        EXPECT_EQ(rows(init::dbNames.logbase, "SELECT itemid, userid FROM curlist"), QStringList{"A2|U1"});
    }
}

// Booking mode 8 books through the till: each booking command opens it in
// the command's mode, the page behind it is not changed and nothing is
// booked until a transaction is finished.
TEST_F(BookingEntry, PointOfSaleModeOpensTheTill)
{
    setPref("bookingmode", 8);
    const QString before = snapshot();
    for (int code : {0, 61, 62}) {
        rec.ui.clear();
        mainwin::dobuttons(code);
        poswin::POS *till = poswin::POS::current();
        ASSERT_TRUE(till) << code;
        EXPECT_TRUE(till->isVisible()) << code;
        EXPECT_TRUE(till->windowTitle().startsWith("Korvane Mercatto - ")) << code;
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
        EXPECT_EQ(w().TabPanel1()->value(), 0) << code;
        Choose::closeIfOpen();
        till->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(poswin::POS::current()) << code;
    }
    EXPECT_EQ(snapshot(), before);
}

} // namespace
