// The handheld import window as start-up wires it: opened by the import
// command, its design state, the stored reader type, port and time stamps
// restored without storing or sending anything, the due-back panel, the
// processing-mode menu, the hand-off file, and the batches its menu runs,
// read back from the tables and from what the window says. On screen (X11)
// it is grabbed to a picture.
#include "devices/handheld/mobilewindow.h"
#include "app/App.h"
#include "app/menucommands.h"
#include "mainwindow/mainwindow.h"
#include "records/wireddatabases.h"
#include "support/mariadb.h"
#include "support/heldfile.h"
#include "db/databaseutils.h"
#include "support/cancelpresser.h"
#include "serialfixture.h"
#include "windowopen.h"
#include "state/appstate.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/CalBlock.h"
#include "uitable/kinds.h"
#include "uicommon/uicommon.h"
#include "pickers/listwindow.h"
#include "state/clock.h"
#include "support/testclock.h"
#include <QScopeGuard>
#include "records/bookingforms.h"
#include "records/datastore.h"
#include "ui/uiservice.h"
#include "uicommon/progresswindows.h"
#include "state/yield.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

using handheld::mobilewindow;

namespace {

class MobileWindow : public bookingtest::WiredDatabases {
protected:
    void SetUp() override
    {
        if (!setUpWired())
            return;
        ports.names = {QStringLiteral("ttyS0"), QStringLiteral("ttyS1")};
        kinds::serialPorts().install(&ports);
    }
    void TearDown() override
    {
        if (mobilewindow *w = mobilewindow::current())
            w->Box2_MouseUp(0);
        kinds::serialPorts().install(nullptr);
        bookingtest::WiredDatabases::TearDown();
    }
    // Opened as the menus open it; the test works in it first.
    void whileOpen(int mode, const std::function<void(mobilewindow &)> &work)
    {
        handheldtest::whileWindowOpen(mode, work);
    }
    handheldtest::PtyPorts ports;
};

TEST_F(MobileWindow, OpensFromTheImportCommandInItsDesignState)
{
    setPref("loanperiod", "30");
    setPref("loanoptions", 1);
    whileOpen(1, [&](mobilewindow &w) {
        EXPECT_EQ(w.size(), QSize(626, 600));
        EXPECT_EQ(mainwin::instance().imposcre, 1);
        EXPECT_TRUE(w.buildIssues().isEmpty()) << w.buildIssues().join("\n").toStdString();
        // Booking out: the panel shows today + 30 days (10 March 2026 is a
        // Tuesday: 9 April, a Thursday, moves nowhere).
        EXPECT_FALSE(w.due()->isHidden());
        EXPECT_EQ(w.dueback()->text(), QStringLiteral("09/04/2026"));
        QStringList discounts;
        for (int i = 0; i < w.discount()->count(); ++i)
            discounts << w.discount()->itemText(i);
        EXPECT_EQ(discounts, (QStringList{"0", "5%", "10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%"}));
        EXPECT_EQ(w.discount()->currentText(), QStringLiteral("0"));
        // The default reader type ("Pellory III", the settings window's row)
        // is no row here: the keystroke page of "Choose A Reader" stays, and
        // "Process Barcodes" shows.
        EXPECT_EQ(w.PopupMenu1()->listIndex(),
                  handheld::readerTypes().indexOf(
                      init::prefsdictionary.Lookup(QStringLiteral("mobilereader"), QString()).toString()));
        EXPECT_EQ(w.PagePanel1()->value(), 2);
        EXPECT_EQ(w.Canvas1()->value(), 0);
        EXPECT_TRUE(w.scanList().isEmpty());
        EXPECT_EQ(w.PopupMenu10()->ListCount(), 2);
        for (int hidden : {1, 3, 4, 5, 6, 7, 31, 32})
            EXPECT_TRUE(w.Box2(hidden)->isHidden()) << hidden;
    });
    EXPECT_EQ(mainwin::instance().imposcre, 0);
    EXPECT_FALSE(mobilewindow::current());
    // Booking in: no panel, no date.
    whileOpen(0, [&](mobilewindow &w) {
        EXPECT_TRUE(w.due()->isHidden());
        EXPECT_TRUE(w.dueback()->text().isEmpty());
    });
}

TEST_F(MobileWindow, TheStoredChoicesAreShownWithoutBeingStoredOrSent)
{
    setPref("mobilereader", "Pellory I");
    setPref("pellory", "ttyS1");
    setPref("pellorytime", true);
    const QString terminalPort = init::prefsdictionary.Text(QStringLiteral("dunmere"));
    whileOpen(0, [&](mobilewindow &w) {
        EXPECT_EQ(w.PagePanel1()->value(), 0);
        EXPECT_EQ(w.PopupMenu10()->Text(), QStringLiteral("ttyS1"));
        EXPECT_TRUE(w.CheckBox1()->isChecked());
        EXPECT_FALSE(mainwin::instance().Serial1()->isOpen());
        EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("dunmere")), terminalPort);
        // Another reader type stores its port under "dunmere", opening
        // nothing.
        w.PopupMenu1()->setListIndex(1);
        EXPECT_EQ(w.PagePanel1()->value(), 1);
        w.PopupMenu10()->setListIndex(0);
        EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("dunmere")), QStringLiteral("ttyS0"));
        EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("pellory")), QStringLiteral("ttyS1"));
        // The terminal's set-up: its two buttons and its port.
        w.PopupMenu1()->setListIndex(4);
        EXPECT_EQ(w.PagePanel1()->value(), 0);
        EXPECT_FALSE(w.Box2(31)->isHidden());
        EXPECT_FALSE(w.Box2(32)->isHidden());
        EXPECT_EQ(w.PopupMenu10()->Text(), QStringLiteral("ttyS0"));
    });
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("mobilereader")), QStringLiteral("Dunmere II"));
}

TEST_F(MobileWindow, TheMenuByBookingModeAndTheHandOff)
{
    init::data1title = "box";
    mainwin::instance().ending = "es";
    const QList<QPair<int, QStringList>> modes = {
        {0, {"Book Boxs In/Out", "-"}},
        {1, {"Book Boxs Out to Users", "Book Boxs In from Users", "-"}},
        {12, {"Record Attendance For Boxes", "-"}},
        {2, {"-"}},
    };
    whileOpen(0, [&](mobilewindow &w) {
        for (const auto &m : modes) {
            setPref("bookingmode", m.first);
            EXPECT_EQ(w.menuRows().mid(0, m.second.size()), m.second) << m.first;
            EXPECT_EQ(w.menuRows().size(), m.second.size() + (m.first == 0 || m.first == 1 ? 6 : 0)) << m.first;
        }
        // An empty list run says nothing; a stock hand-off writes its file
        // and closes the window.
        setPref("bookingmode", 12);
        w.navmenu_Action(QStringLiteral("Record Attendance For Boxes"));
    });
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("|").toStdString();
    whileOpen(0, [&](mobilewindow &w) {
        w.setScanList(QStringLiteral("  A1\rA2  "));
        w.navmenu_Action(QStringLiteral("Add Items To Stock (Inventory)"));
        EXPECT_FALSE(mobilewindow::current());
    });
    QFile f(QDir(AppState::supportLoc()).filePath(QStringLiteral("autoimport3.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("A1\rA2\r"));
}

// The scan list typed into the window's text area, the processing-mode
// button's menu row chosen: the codes that are not yet items become bare
// "NEW" items, each once, read back from the items table. Every message is
// recorded with what the status label showed at that moment.
class StatusAtMessages : public ui::RecordingUi {
public:
    QStringList seen;   // "status | message"
    void message(const QString &text, const QString &title) override
    {
        mobilewindow *w = mobilewindow::current();
        seen << (w ? w->ScreenText(5)->text() : QStringLiteral("(closed)")) + QStringLiteral(" | ") + text;
        ui::RecordingUi::message(text, title);
    }
};

void typeScans(mobilewindow &w, const QStringList &lines)
{
    QTextEdit *box = w.EditField1();
    box->setFocus();
    for (int i = 0; i < lines.size(); ++i) {
        if (i)
            QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClicks(box, lines.at(i));
    }
}

void chooseMode(mobilewindow &w, const QString &row)
{
    uicommon::ScopedMenuChooser chooser(uicommon::chooseText(row));
    QTest::mousePress(w.Box2(8), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(w.Box2(8), Qt::LeftButton, {}, QPoint(5, 5));
}

TEST_F(MobileWindow, NewItemsFromScansWithoutLookup)
{
    const QString made = QStringLiteral("The items have been imported and set as NEW items");
    const QString row = QStringLiteral("Import New Item Data Without Internet Lookup");
    ASSERT_TRUE(exec(init::dbNames.itemsbase, QStringLiteral("insert into items (itemfield0, itemfield7) values ('OLD', 'IN')")));
    // A code the database refuses: the server's own error, the run goes on.
    ASSERT_TRUE(exec(init::dbNames.itemsbase, QStringLiteral("create trigger refusebad before insert on items when "
                                                     "new.itemfield0 = 'BAD' begin select raise(abort, "
                                                     "'no BAD items'); end")));
    const QDateTime clock = label::now();
    const QString date = datastore::bookingforms::shortdate(clock.date());
    const QString time = datastore::bookingforms::shorttime(clock.time());
    const struct {
        const char *name;
        QStringList lines;
        QStringList seen;     // status | message, in order
        QStringList items;    // the items table afterwards, OLD and BAD left out
    } cases[] = {
        {"repeats, blanks, stamps and an item already there",
         {"B1", "  B1 ", "", "15/03/2012,09:30:02,T7", "A,B,C", "OLD"},
         {"Processing 6 of 6 | " + made, "Finished | Items have been imported"},
         {"A,B,C|NEW|" + date + "|" + time + "|1|1|", "B1|NEW|" + date + "|" + time + "|1|1|",
          "T7|NEW|" + date + "|" + time + "|1|1|"}},
        {"a refused insert: its error, the rest made, no claim of success",
         {"N1", "BAD", "N2"},
         {"Processing 2 of 3 | no BAD items"},
         {"N1|NEW|" + date + "|" + time + "|1|1|", "N2|NEW|" + date + "|" + time + "|1|1|"}},
        // The dump's lines carry the system's short date: day.month.year
        // in Germany, year first in Sweden.
        {"stamps whose dates are written without a slash",
         {"15.03.12,09:30:02,T8", "2012-03-15,09:30:03,T9"},
         {"Processing 2 of 2 | " + made, "Finished | Items have been imported"},
         {"T8|NEW|" + date + "|" + time + "|1|1|", "T9|NEW|" + date + "|" + time + "|1|1|"}},
        // No line processed: the label still holds its empty design text.
        {"blank lines only", {"", "   ", ""}, {" | " + made}, {}},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(exec(init::dbNames.itemsbase, QStringLiteral("delete from items where itemfield0 <> 'OLD'")));
        StatusAtMessages probe;
        whileOpen(0, [&](mobilewindow &w) {
            typeScans(w, c.lines);
            ui::install(&probe);
            chooseMode(w, row);
            ui::install(&rec.ui);
            ASSERT_TRUE(mobilewindow::current());
            EXPECT_EQ(w.ScreenText(5)->text(), QStringLiteral("Finished")) << c.name;
        });
        EXPECT_EQ(probe.seen, c.seen) << c.name;
        EXPECT_EQ(rows(init::dbNames.itemsbase, QStringLiteral("select itemfield0, itemfield7, itemfield13, itemfield14, "
                                                       "itemfield15, itemfield29, itemfield36 from items where "
                                                       "itemfield0 not in ('OLD') order by itemfield0")),
                  c.items)
            << c.name;
    }
    EXPECT_EQ(rows(init::dbNames.itemsbase, QStringLiteral("select itemfield7 from items where itemfield0 = 'OLD'")),
              QStringList{"IN"});
}

// The scans looked up on the internet with no connection to be had: each
// code says so, nothing is made, the window keeps its list, and no closing
// message claims that the items were imported.
TEST_F(MobileWindow, NewItemsFromScansWithLookupWithoutAConnection)
{
    const QString noConnection = QStringLiteral("Invalid Internet Connection, please check your connection");
    setPref("lookupbase", "");
    whileOpen(0, [&](mobilewindow &w) {
        typeScans(w, {"B1", "B2"});
        chooseMode(w, QStringLiteral("Import New Item Data With Internet Lookup"));
        ASSERT_TRUE(mobilewindow::current());
        EXPECT_EQ(w.scanList(), QStringLiteral("B1\rB2"));
        EXPECT_EQ(w.ScreenText(5)->text(), QStringLiteral("Finished"));
    });
    EXPECT_EQ(messages(), (QStringList{noConnection, noConnection}));
    EXPECT_EQ(rows(init::dbNames.itemsbase, QStringLiteral("select count(*) from items where itemfield0 in ('B1', 'B2')")),
              QStringList{"0"});
}

// A stand-in of the product service (the records tests' lookupservice.py)
// for the time of a test, answering from its folder of replies.
struct StandInService {
    QTemporaryDir dir;
    QProcess process;
    int port = 0;
    void start()
    {
        ASSERT_TRUE(QDir().mkpath(dir.filePath("replies")));
        process.setProgram("python3");
        process.setArguments({testutil::env("HX_SOURCE_DIR") + "/tests/records/lookupservice.py",
                              dir.filePath("replies"), dir.filePath("requests.log")});
        process.start();
        ASSERT_TRUE(process.waitForStarted(5000) && process.waitForReadyRead(10000))
            << "python3 cannot run the stand-in lookup service";
        port = process.readLine().trimmed().toInt();
        ASSERT_GT(port, 0);
    }
    ~StandInService()
    {
        process.kill();
        process.waitForFinished(5000);
    }
    void reply(const QString &name, const QByteArray &body)
    {
        QFile f(dir.filePath("replies/" + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
    }
    QStringList requests()
    {
        QFile f(dir.filePath("requests.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                           : QStringList();
    }
};

const QByteArray kMakingMoney = "<html><head></head><body>K1<BR>Title: Making Money<BR>Author: Oscar De La Hoya<BR>"
                                "Publisher: Noir<BR>Media: Paperback<BR>Group: Book<BR>Publish Date: 2008-09-01<BR>"
                                "RRP: 7.99<BR>Image:<BR>End Image:<BR></body></html>";

// The scans looked up on a stand-in of the product service, which knows K1,
// does not know U1, has no page for N1 (no answer), and answers E1 with an
// error page and P1 with a product that lacks its author line (neither gives
// anything to write): K1 is made from its reply; the others are left in the
// box, and nothing claims that the items were imported. The lookups'
// progress window is closed after the run, not left over the window.
TEST_F(MobileWindow, NewItemsFromScansWithLookupLeaveWhatWasNotFoundInTheBox)
{
    StandInService service;
    ASSERT_NO_FATAL_FAILURE(service.start());
    setPref("lookupbase", QStringLiteral("http://127.0.0.1:%1").arg(service.port));
    setPref("timeout", 5);
    setPref("usdollars", false);
    setPref("webproxy", "");
    setPref("ilookupfield", 0);
    service.reply("K1", kMakingMoney);
    service.reply("U1", "<html><body><ErrorMsg>Invalid Asin</ErrorMsg></body></html>");
    service.reply("E1", "<html><body>Service temporarily unavailable</body></html>");
    service.reply("P1", "<html><body>P1<BR>Title: No Author<BR>Image:<BR>End Image:<BR></body></html>");
    whileOpen(0, [&](mobilewindow &w) {
        typeScans(w, {"K1", "U1", "E1", "N1", "P1"});
        chooseMode(w, QStringLiteral("Import New Item Data With Internet Lookup"));
        ASSERT_TRUE(mobilewindow::current());
        EXPECT_EQ(w.scanList(), QStringLiteral("U1\rE1\rP1\rN1\r"));
        EXPECT_FALSE(rec.ui.progressOpen) << "the lookups' progress window was left open";
    });
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("Invalid Internet Connection, please check your connection"),
                                       QStringLiteral("The items left in the box to the left were not found automatically")}));
    EXPECT_EQ(rows(init::dbNames.itemsbase, QStringLiteral("select itemfield0, itemfield1 from items where itemfield0 "
                                                           "in ('K1', 'U1', 'E1', 'N1', 'P1') order by itemfield0")),
              QStringList{"K1|Making Money"});
}

// With no time-out and a service that never answers the first scan, the
// progress window's Cancel ends the wait and the run: no scan after it is
// looked up, every scan stays in the box, nothing is made or said to fail.
TEST_F(MobileWindow, CancelEndsALookupImportWaitingForAServiceThatNeverAnswers)
{
    StandInService service;
    ASSERT_NO_FATAL_FAILURE(service.start());
    setPref("lookupbase", QStringLiteral("http://127.0.0.1:%1").arg(service.port));
    setPref("timeout", 0);
    service.reply("K1", kMakingMoney);
    service.reply("K1.mode", "silence");
    service.reply("K2", kMakingMoney);
    rec.ui.realProgress = true;
    testutil::CancelPresser presser("the reader's import", [&] { return !service.requests().isEmpty(); });
    whileOpen(0, [&](mobilewindow &w) {
        typeScans(w, {"K1", "K2"});
        presser.start();
        chooseMode(w, QStringLiteral("Import New Item Data With Internet Lookup"));
        presser.stop();
        ASSERT_TRUE(mobilewindow::current());
        EXPECT_EQ(w.scanList(), QStringLiteral("K1\rK2"));
    });
    EXPECT_EQ(presser.pressed(), 1);
    EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    EXPECT_EQ(service.requests(), QStringList{"GET /ama.php?it=K1&la=co.uk HTTP/1.1"});
    EXPECT_FALSE(rec.ui.progressOpen);
    EXPECT_EQ(booking::openWindow(), nullptr);
    EXPECT_EQ(rows(init::dbNames.itemsbase, QStringLiteral("select count(*) from items where itemfield0 in ('K1', 'K2')")),
              QStringList{"0"});
}

// A plain list booked out from "Process Barcodes" asks for its user in the
// record picker, opened over the import window. The picker is worked as the
// user works it, through the window system (which turns away the input of a
// window that a modal window blocks): a user picked with the mouse and OK
// gets the scans; Escape cancels the run and leaves the window and its list.
TEST_F(MobileWindow, TheUserPickerOfAPlainListTakesTheUsersInput)
{
    for (const char *u : {"U1", "U2"})
        ASSERT_TRUE(exec(init::dbNames.userbase, QStringLiteral("insert into users (userfield0) values (?)"),
                         {QString::fromLatin1(u)}));
    for (const char *i : {"101", "102"})
        ASSERT_TRUE(exec(init::dbNames.itemsbase,
                         QStringLiteral("insert into items (itemfield0, itemfield7) values (?, 'IN')"),
                         {QString::fromLatin1(i)}));
    setPref("bookingmode", 4);
    mainwin::instance().ending = QStringLiteral("s");
    const QString items = QStringLiteral("select itemfield0, itemfield7, itemfield12 from items where itemfield0 in "
                                         "('101','102') order by itemfield0");
    struct Case {
        const char *name;
        bool pick;              // U2 picked and OK, or Escape
        QStringList items;      // the items afterwards
        bool windowStays;
    };
    const Case cases[] = {
        {"U2 picked with the mouse, then OK", true, {"101|OUT|U2", "102|OUT|U2"}, false},
        {"Escape", false, {"101|IN|", "102|IN|"}, true},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(exec(init::dbNames.itemsbase, QStringLiteral("update items set itemfield7 = 'IN', itemfield12 = ''")));
        bool acted = false, blocked = false, stayed = false;
        QString listAfter;
        int ticks = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            pickers::ListWindow *p = pickers::ListWindow::current();
            if (!p || !p->isVisible())
                return;
            QWindow *win = p->windowHandle();
            if (!acted) {
                acted = true;
                if (c.pick) {
                    kinds::Listbox *l = p->ListBox1O();
                    int row = -1;
                    for (int r = 0; r < l->rowCount(); ++r)
                        if (l->Cell(r, 0) == QLatin1String("U2"))
                            row = r;
                    ASSERT_GE(row, 0);
                    const QPoint cell = l->viewport()->mapTo(p, l->visualRect(l->model()->index(row, 0)).center());
                    QTest::mouseClick(win, Qt::LeftButton, {}, cell);
                    QTest::mouseClick(win, Qt::LeftButton, {}, p->PushButton1()->mapTo(p, QPoint(10, 10)));
                } else {
                    QTest::keyClick(win, Qt::Key_Escape);
                }
            } else if (++ticks >= 25) {
                // Still there: the input never reached it.
                blocked = true;
                p->reject();
            }
        });
        poll.start(20);
        whileOpen(1, [&](mobilewindow &w) {
            typeScans(w, {"101", "102"});
            chooseMode(w, QStringLiteral("Book Items Out to Users"));
            stayed = mobilewindow::current() != nullptr;
            if (stayed)
                listAfter = mobilewindow::current()->scanList();
        });
        poll.stop();
        EXPECT_TRUE(acted) << c.name;
        EXPECT_FALSE(blocked) << c.name << ": the picker took none of the user's input";
        EXPECT_EQ(rows(init::dbNames.itemsbase, items), c.items) << c.name;
        EXPECT_EQ(stayed, c.windowStays) << c.name;
        if (c.windowStays)
            EXPECT_EQ(listAfter, QStringLiteral("101\r102")) << c.name;
    }
}

// The due-back panel's calendar: its button shows the calendar, the next
// month's arrow and a day put that day into the due-back date and hide it.
TEST_F(MobileWindow, TheCalendarSetsTheDueBackDate)
{
    setPref("loanperiod", "30");
    whileOpen(1, [&](mobilewindow &w) {
        ASSERT_FALSE(w.due()->isHidden());
        QWidget *button = w.findChild<QWidget *>(QStringLiteral("Canvas3"));
        ASSERT_NE(button, nullptr);
        CalBlock *cal = w.CalBlock1();
        ASSERT_NE(cal, nullptr);
        EXPECT_TRUE(cal->isHidden());
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_FALSE(cal->isHidden());
        QTest::mouseClick(cal, Qt::LeftButton, {}, QPoint(165, 10));
        const QDate month = cal->iddate();
        const CalBlock::DayMatrix grid = CalBlock::monthGrid(month.month(), month.year());
        QPoint at;
        for (int col = 0; col < 7; ++col)
            for (int row = 0; row < 6; ++row)
                if (grid[col][row] == 15)
                    at = QPoint(20 * (col + 1) + 5, 20 + 20 * row + 10);
        QTest::mouseClick(cal, Qt::LeftButton, {}, at);
        EXPECT_TRUE(cal->isHidden());
        EXPECT_EQ(w.dueback()->text(),
                  datastore::bookingforms::shortdate(QDate(month.year(), month.month(), 15)));
        EXPECT_EQ(month, label::now().date().addMonths(1).addDays(1 - label::now().date().addMonths(1).day()));
    });
}

// "Book Items In/Out" books each scan the way it is not: a returned item
// in, an item on the shelf out. The main window may stand on a screen whose
// own look-ups keep their status line (an item's location, setting a
// location): the batch still books by each scanned item's own status.
TEST_F(MobileWindow, InOutScansFollowEachItemsStatusOnAnyScreen)
{
    setPref("bookingmode", 0);
    mainwin::instance().ending = QStringLiteral("s");
    for (const char *u : {"U1", "U2"})
        addUser(QString::fromLatin1(u));
    ASSERT_TRUE(exec(init::dbNames.locbase, QStringLiteral("insert into locations (locfield0, locfield1) values ('L1', 'Store')")));
    struct Case {
        const char *name;
        std::function<void()> go;  // the user's way onto the screen
        const char *title;         // the screen's title then
    };
    const QList<Case> cases = {
        {"the main menu", [] { App::menuCommand(QStringLiteral("NavigationGotoMainMenu")); }, "Menu"},
        {"Set Location", [] { App::menuCommand(QStringLiteral("NavigationSetLocation")); }, "Set An Items Location"},
        {"an item's location",
         [] {
             // The item's details, as opening it from the list shows them,
             // then the button that opens its location.
             mainwin::instance().TabPanel1()->setValue(4);
             datastore::dbitemgoto(QStringLiteral("103"), QStringLiteral("items"), 0);
             QTest::mouseClick(mainwin::instance().Box2(7), Qt::LeftButton, {}, QPoint(5, 5));
         },
         "Location Details"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(exec(init::dbNames.itemsbase, QStringLiteral("delete from items")));
        ASSERT_TRUE(exec(init::dbNames.logbase, QStringLiteral("delete from log")));
        ASSERT_TRUE(exec(init::dbNames.logbase, QStringLiteral("delete from curlist")));
        addItem("101", "OUT", "1", "U1");
        addLoan("101", "U1", 1);
        addItem("102");
        addItem("103");
        ASSERT_TRUE(exec(init::dbNames.itemsbase, QStringLiteral("update items set itemfield35 = 'L1' where itemfield0 = '103'")));
        init::numitems = 3;
        init::numusers = 2;
        init::numlocations = 1;
        c.go();
        ASSERT_EQ(mainwin::instance().Toplabel()->text(), QString::fromLatin1(c.title)) << c.name;
        rec.ui.clear();
        whileOpen(0, [&](mobilewindow &w) {
            typeScans(w, {"U1,101", "U2,102"});
            chooseMode(w, QStringLiteral("Book Items In/Out"));
        });
        EXPECT_EQ(rows(init::dbNames.itemsbase, QStringLiteral("select itemfield0, itemfield7, itemfield12 from items "
                                                               "where itemfield0 in ('101', '102') order by itemfield0")),
                  (QStringList{"101|IN|", "102|OUT|U2"}))
            << c.name;
        EXPECT_EQ(rows(init::dbNames.logbase, QStringLiteral("select itemid, userid, status from log order by rowid")),
                  (QStringList{"101|U1|IN", "102|U2|OUT"}))
            << c.name;
        EXPECT_EQ(rows(init::dbNames.logbase, QStringLiteral("select itemid, userid from curlist")), QStringList{"102|U2"})
            << c.name;
        EXPECT_EQ(messages(), QStringList{"Items have been processed"}) << c.name;
    }
}

// A due-back date typed into the window that is no date: the run books
// nothing (it would have lent every item as due back today), asks for no
// user, says why and keeps the window and its list; the date corrected, the
// same list books with it.
TEST_F(MobileWindow, AnUnreadableDueDateBooksNothingUntilCorrected)
{
    setPref("bookingmode", 4);
    mainwin::instance().ending = QStringLiteral("s");
    addUser("U1");
    addItem("101");
    addItem("102");
    const QString items = QStringLiteral("select itemfield0, itemfield7, itemfield12, itemfield9 from items order by itemfield0");
    const auto typeDue = [](mobilewindow &w, const QString &text) {
        w.dueback()->setFocus();
        w.dueback()->selectAll();
        QTest::keyClick(w.dueback(), Qt::Key_Delete);
        QTest::keyClicks(w.dueback(), text);
    };
    struct Case {
        const char *due;
        QStringList lines;
    };
    const Case cases[] = {
        {"31/02/2026", {"U1,101", "U1,102"}},
        {"next week", {"U1,101", "U1,102"}},
        {"next week", {"101", "102"}},  // a plain list: not even the user is asked for
    };
    int pickers = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&pickers] {
        if (pickers::ListWindow *p = pickers::ListWindow::current(); p && p->isVisible()) {
            ++pickers;
            p->reject();
        }
    });
    watch.start(20);
    for (const Case &c : cases) {
        rec.ui.clear();
        bool stayed = false;
        QString listAfter;
        whileOpen(1, [&](mobilewindow &w) {
            typeDue(w, QString::fromLatin1(c.due));
            typeScans(w, c.lines);
            chooseMode(w, QStringLiteral("Book Items Out to Users"));
            stayed = mobilewindow::current() == &w;
            listAfter = w.scanList();
        });
        EXPECT_EQ(messages(), QStringList{QStringLiteral("The due date \"%1\" cannot be read as a date").arg(c.due)})
            << c.due;
        EXPECT_TRUE(stayed) << c.due;
        EXPECT_EQ(listAfter, c.lines.join(QChar(13))) << c.due;
        EXPECT_EQ(rows(init::dbNames.itemsbase, items), (QStringList{"101|IN||NULL", "102|IN||NULL"})) << c.due;
        EXPECT_EQ(count(init::dbNames.logbase, "log") + count(init::dbNames.logbase, "curlist"), 0) << c.due;
    }
    watch.stop();
    EXPECT_EQ(pickers, 0);

    rec.ui.clear();
    whileOpen(1, [&](mobilewindow &w) {
        typeDue(w, QStringLiteral("next week"));
        typeScans(w, {"U1,101", "U1,102"});
        chooseMode(w, QStringLiteral("Book Items Out to Users"));
        ASSERT_EQ(mobilewindow::current(), &w);
        typeDue(w, QStringLiteral("25/12/2026"));
        chooseMode(w, QStringLiteral("Book Items Out to Users"));
        EXPECT_FALSE(mobilewindow::current());
    });
    EXPECT_EQ(rows(init::dbNames.itemsbase, items), (QStringList{"101|OUT|U1|2026-12-25", "102|OUT|U1|2026-12-25"}));
    EXPECT_EQ(rows(init::dbNames.logbase, QStringLiteral("select itemid, seconds from curlist order by itemid")),
              (QStringList{"101|2026-12-25", "102|2026-12-25"}));
    EXPECT_EQ(messages(), (QStringList{"The due date \"next week\" cannot be read as a date", "Items have been processed"}));

    // A due date cleared to a blank is no date given: the loan period's.
    ASSERT_TRUE(exec(init::dbNames.itemsbase,
                     QStringLiteral("update items set itemfield7 = 'IN', itemfield12 = '', itemfield29 = '1'")));
    ASSERT_TRUE(exec(init::dbNames.logbase, QStringLiteral("delete from curlist")));
    rec.ui.clear();
    whileOpen(1, [&](mobilewindow &w) {
        typeDue(w, QStringLiteral(" "));
        typeScans(w, {"U1,101"});
        chooseMode(w, QStringLiteral("Book Items Out to Users"));
    });
    EXPECT_EQ(rows(init::dbNames.logbase, QStringLiteral("select itemid, seconds from curlist")),
              QStringList{"101|" + datastore::bookingforms::sqldate(label::now().date().addDays(30))});
    EXPECT_EQ(messages(), QStringList{"Items have been processed"});
}

// A paired list (user, comma, item) holding a code alone on its line, as
// when the user's scan before it was missed: the lines around it book, and
// the code is named among the scans not booked, instead of the run saying
// its items were processed with that scan let go without a word.
TEST_F(MobileWindow, APairedScanWithoutItsUserIsNamedAsNotBooked)
{
    setPref("bookingmode", 4);
    mainwin::instance().ending = QStringLiteral("s");
    addUser("U1");
    for (const char *i : {"101", "102", "103"})
        addItem(i);
    whileOpen(1, [&](mobilewindow &w) {
        typeScans(w, {"U1,101", "102", "U1,", " ", "U1,103"});
        chooseMode(w, QStringLiteral("Book Items Out to Users"));
    });
    EXPECT_EQ(rows(init::dbNames.itemsbase,
                   QStringLiteral("select itemfield0, itemfield7, itemfield12 from items order by itemfield0")),
              (QStringList{"101|OUT|U1", "102|IN|", "103|OUT|U1"}));
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("These scans were not booked:\r102"), "Items have been processed"}));
}

// The dates of a batch read in the user's own order of day and month, as
// a date typed at the desk does: the due-back date typed into the window,
// and the date of a scan the reader wrote in the user's short form. Under a
// month-first setting "15/04/2026" (a month 15) is no date: the book-out
// says so and lends nothing, and the scan is named among those not booked,
// instead of either being taken as the 15th; under a day-first one
// "4/15/2026" is no date.
TEST_F(MobileWindow, BatchDatesReadInTheUsersOrder)
{
    mainwin::instance().ending = QStringLiteral("s");
    addUser("U1");
    struct Restore {
        QLocale was;
        ~Restore() { QLocale::setDefault(was); }
    } restore{QLocale()};
    const struct {
        const char *locale;
        const char *due;   // typed into the due-back box; none: a scan's own date
        const char *scan;  // the time-stamped scan of an attendance run
        const char *day;   // the day booked; none: nothing booked
    } cases[] = {
        {"en_US", "4/15/2026", nullptr, "2026-04-15"},
        {"en_US", "15/04/2026", nullptr, nullptr},
        {"en_US", "31/12/2026", nullptr, nullptr},
        {"en_GB", "15/04/2026", nullptr, "2026-04-15"},
        {"en_GB", "4/15/2026", nullptr, nullptr},
        {"de_DE", "15.04.2026", nullptr, "2026-04-15"},
        {"de_DE", "4/15/2026", nullptr, nullptr},
        {"en_US", nullptr, "3/15/2012,09:30:02,%1", "2012-03-15"},
        {"en_US", nullptr, "15/03/2012,09:30:02,%1", nullptr},
        {"en_GB", nullptr, "15/03/2012,09:30:02,%1", "2012-03-15"},
        {"en_GB", nullptr, "3/15/2012,09:30:02,%1", nullptr},
        {"de_DE", nullptr, "15.03.2012,09:30:02,%1", "2012-03-15"},
        {"sv_SE", nullptr, "2012-03-15,09:30:02,%1", "2012-03-15"},
        // A date keyed on the reader a digit a line: one that is no date in
        // the user's order leaves the scan after it at the run's own day.
        {"en_US", nullptr, "0|3|1|5|2|4|%1", "2024-03-15"},
        {"en_US", nullptr, "1|5|0|3|2|4|%1", "today"},
        {"en_GB", nullptr, "1|5|0|3|2|4|%1", "2024-03-15"},
    };
    const QString today = datastore::bookingforms::sqldate(label::now().date());
    int n = 0;
    for (const auto &c : cases) {
        const QString item = QStringLiteral("D%1").arg(++n);
        SCOPED_TRACE(std::string(c.locale) + " " + (c.due ? c.due : c.scan));
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        addItem(item);
        rec.ui.clear();
        if (c.due) {
            setPref("bookingmode", 4);
            whileOpen(1, [&](mobilewindow &w) {
                w.dueback()->setFocus();
                w.dueback()->selectAll();
                QTest::keyClick(w.dueback(), Qt::Key_Delete);
                QTest::keyClicks(w.dueback(), QString::fromLatin1(c.due));
                typeScans(w, {"U1," + item});
                chooseMode(w, QStringLiteral("Book Items Out to Users"));
            });
            EXPECT_EQ(rows(init::dbNames.logbase,
                           QStringLiteral("select seconds from curlist where itemid = '%1'").arg(item)),
                      c.day ? QStringList{QString::fromLatin1(c.day)} : QStringList{});
            EXPECT_EQ(messages(), c.day ? QStringList{"Items have been processed"}
                                        : QStringList{QStringLiteral("The due date \"%1\" cannot be read as a date")
                                                          .arg(QLatin1String(c.due))});
        } else {
            setPref("bookingmode", 12);
            const QString scan = QString::fromLatin1(c.scan).arg(item);
            whileOpen(0, [&](mobilewindow &w) {
                typeScans(w, scan.split(QLatin1Char('|')));
                chooseMode(w, QStringLiteral("Record Attendance For Items"));
            });
            const QString day = qstrcmp(c.day, "today") == 0 ? today : QString::fromLatin1(c.day);
            EXPECT_EQ(rows(init::dbNames.logbase, QStringLiteral("select date from log where itemid = '%1'").arg(item)),
                      c.day ? QStringList{day} : QStringList{});
            if (!c.day)
                EXPECT_TRUE(messages().contains(
                    QStringLiteral("These scans were not booked: their date or time cannot be read\r") + scan))
                    << messages().join("|").toStdString();
        }
    }
}

// Booking in and out (booking modes 0 and 3 with the reader window): the
// items the scans lend go out with the due-back date typed in the window,
// as its items booked out to users do; the items that come back are booked
// in; an unreadable date books nothing.
TEST_F(MobileWindow, InOutScansLendWithTheWindowsDueBackDate)
{
    setPref("bookingmode", 0);
    mainwin::instance().ending = QStringLiteral("s");
    addUser("U1");
    addUser("U2");
    addItem("101");
    addItem("102", "OUT", "1", "U2");
    addLoan("102", "U2", 1);
    const auto typeDue = [](mobilewindow &w, const QString &text) {
        w.dueback()->setFocus();
        w.dueback()->selectAll();
        QTest::keyClick(w.dueback(), Qt::Key_Delete);
        QTest::keyClicks(w.dueback(), text);
    };
    whileOpen(1, [&](mobilewindow &w) {
        typeDue(w, QStringLiteral("next week"));
        typeScans(w, {"U1,101", "U2,102"});
        chooseMode(w, QStringLiteral("Book Items In/Out"));
        ASSERT_EQ(mobilewindow::current(), &w);
        typeDue(w, QStringLiteral("25/12/2026"));
        chooseMode(w, QStringLiteral("Book Items In/Out"));
    });
    EXPECT_EQ(rows(init::dbNames.itemsbase, QStringLiteral("select itemfield0, itemfield7, itemfield12 from items "
                                                           "order by itemfield0")),
              (QStringList{"101|OUT|U1", "102|IN|"}));
    EXPECT_EQ(rows(init::dbNames.itemsbase, QStringLiteral("select itemfield9 from items where itemfield0 = '101'")),
              QStringList{"2026-12-25"});
    EXPECT_EQ(rows(init::dbNames.logbase, QStringLiteral("select itemid, userid, seconds from curlist")),
              QStringList{"101|U1|2026-12-25"});
    EXPECT_EQ(messages(), (QStringList{"The due date \"next week\" cannot be read as a date",
                                       "Items have been processed"}));
}

// A loan counted in hours: the window proposes the hour it is due back, as
// the booking page does, and the batch's loans are due then, not at the
// start of today (overdue as they were lent).
TEST_F(MobileWindow, AnHourlyLoansBatchIsDueBackAtItsHour)
{
    testutil::setClock([] { return QDateTime(QDate(2027, 1, 6), QTime(10, 0, 0)); });
    const auto clockBack = qScopeGuard([] { testutil::setClock({}); });
    setPref("bookingmode", 4);
    setPref("loanperiod", "4h");
    mainwin::instance().ending = QStringLiteral("s");
    addUser("U1");
    addItem("101");
    QString proposed;
    whileOpen(1, [&](mobilewindow &w) {
        proposed = w.dueback()->text();
        typeScans(w, {"U1,101"});
        chooseMode(w, QStringLiteral("Book Items Out to Users"));
    });
    EXPECT_EQ(proposed, QStringLiteral("06/01/2027-14:00"));
    EXPECT_EQ(rows(init::dbNames.itemsbase, QStringLiteral("select itemfield7, itemfield12, itemfield17 from items")),
              QStringList{"OUT|U1|" + datastore::bookingforms::secondstext(QDateTime(QDate(2027, 1, 6), QTime(14, 0)))});
    EXPECT_EQ(messages(), QStringList{"Items have been processed"});
}

// A scan list with no scan in it, processed: nothing is booked, no user is
// asked for, and no transaction is closed (its number stays, no documents
// print); the window closes as after any run.
TEST_F(MobileWindow, AnEmptyListBooksNothingAndClosesNoTransaction)
{
    mainwin::instance().ending = QStringLiteral("s");
    addUser("U1");
    addItem("101");
    struct Case {
        const char *name;
        int bookingmode;
        const char *row;
        QStringList typed;
    };
    const Case cases[] = {
        {"out to a user, nothing typed", 4, "Book Items Out to Users", {}},
        {"out to a user, blank lines", 4, "Book Items Out to Users", {" ", "", "  "}},
        {"time keeper", 3, "Book Items In/Out", {}},
    };
    int pickers = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&pickers] {
        if (pickers::ListWindow *p = pickers::ListWindow::current(); p && p->isVisible()) {
            ++pickers;
            p->reject();
        }
    });
    watch.start(20);
    for (const Case &c : cases) {
        setPref("bookingmode", c.bookingmode);
        setPref("dispnumbody", "7");
        rec.ui.clear();
        pickers = 0;
        bool closed = false;
        const QString shownNumber = mainwin::instance().transactionid()->text();
        whileOpen(1, [&](mobilewindow &w) {
            typeScans(w, c.typed);
            chooseMode(w, QString::fromLatin1(c.row));
            closed = !mobilewindow::current();
        });
        EXPECT_EQ(pickers, 0) << c.name;
        EXPECT_TRUE(closed) << c.name;
        EXPECT_EQ(init::prefsdictionary.Lookup("dispnumbody", "").toString(), QStringLiteral("7")) << c.name;
        EXPECT_EQ(mainwin::instance().transactionid()->text(), shownNumber) << c.name;
        EXPECT_TRUE(messages().isEmpty()) << c.name << ": " << messages().join("|").toStdString();
        EXPECT_EQ(count(init::dbNames.logbase, "log"), 0) << c.name;
    }
    watch.stop();
}

// Attendance scans whose own date or time cannot be read (an hour past 23,
// the 31st of February) are not booked at a moment made up for them (today,
// midnight): they are named once at the end, and a code-only scan after them
// keeps the last moment that could be read.
TEST_F(MobileWindow, AScanWhoseMomentCannotBeReadIsNotBookedAtAnother)
{
    setPref("bookingmode", 12);
    mainwin::instance().ending = QStringLiteral("s");
    for (const char *i : {"101", "102", "103", "104", "105"})
        addItem(QString::fromLatin1(i));
    whileOpen(0, [&](mobilewindow &w) {
        typeScans(w, {"15/03/2012,09:30:02,101", "15/03/2012,25:61:00,102", "31/02/2012,09:30:00,103", "104",
                      "xx,yy,105", "del"});
        chooseMode(w, QStringLiteral("Record Attendance For Items"));
        EXPECT_FALSE(mobilewindow::current());
    });
    const qint64 at = datastore::bookingforms::totalsecondsof(QDateTime(QDate(2012, 3, 15), QTime(9, 30, 2)));
    EXPECT_EQ(rows(init::dbNames.logbase, QStringLiteral("select itemid, date, seconds from log order by itemid")),
              (QStringList{QStringLiteral("101|2012-03-15|%1").arg(at), QStringLiteral("104|2012-03-15|%1").arg(at)}));
    EXPECT_EQ(messages(), (QStringList{QStringLiteral("These scans were not booked: their date or time cannot be read\r"
                                                      "15/03/2012,25:61:00,102\r31/02/2012,09:30:00,103"),
                                       QStringLiteral("Items have been processed")}));
}

// A code may hold commas (a two-dimensional code often does): a
// time-stamped scan's code is all that follows its date and time, so the
// scan is booked to its own item, not to the one its first part names; the
// same for the badge that names the user of a process run, and for the new
// items made from such scans.
TEST_F(MobileWindow, AScannedCodeWithCommasIsBookedWhole)
{
    mainwin::instance().ending = QStringLiteral("s");
    addUser("U,1");
    for (const char *i : {"R", "R,7", "S", "S,8,9"})
        addItem(QString::fromLatin1(i));
    setPref("bookingmode", 9);
    whileOpen(0, [&](mobilewindow &w) {
        typeScans(w, {"15/03/2012,09:30:00,U,1", "15/03/2012,09:30:02,R,7", "15/03/2012,09:30:03,S,8,9"});
        chooseMode(w, QStringLiteral("Process Items"));
    });
    EXPECT_EQ(rows(init::dbNames.logbase, QStringLiteral("select itemid, userid from log order by rowid")),
              (QStringList{"R,7|U,1", "S,8,9|U,1"}));
    EXPECT_EQ(messages(), QStringList{"Items have been processed"});

    setPref("bookingmode", 4);
    whileOpen(0, [&](mobilewindow &w) {
        typeScans(w, {"15/03/2012,09:30:02,T,1", "R,7"});
        chooseMode(w, QStringLiteral("Import New Item Data Without Internet Lookup"));
    });
    EXPECT_EQ(rows(init::dbNames.itemsbase, QStringLiteral("select itemfield0 from items where itemfield7 = 'NEW' "
                                                           "order by itemfield0")),
              QStringList{"T,1"});
}

// The despatch sales manager's booking mode books the till's lines at the
// booking page; a reader's batch has no till line, and its book-outs book the
// scanned item to the scanned user as in every other mode (they were dropped
// without a word, and the run said the items had been processed).
TEST_F(MobileWindow, TheDespatchSalesManagersBatchBooksItsScansOut)
{
    setPref("bookingmode", 8);
    mainwin::instance().ending = QStringLiteral("s");
    addUser("U1");
    addUser("U2");
    addItem("101");
    addItem("102");
    whileOpen(1, [&](mobilewindow &w) {
        typeScans(w, {"U1,101", "U2,102"});
        chooseMode(w, QStringLiteral("Book Items Out to Users"));
        EXPECT_FALSE(mobilewindow::current());
    });
    EXPECT_EQ(rows(init::dbNames.itemsbase, QStringLiteral("select itemfield0, itemfield7, itemfield12 from items order by 1")),
              (QStringList{"101|OUT|U1", "102|OUT|U2"}));
    EXPECT_EQ(rows(init::dbNames.logbase, QStringLiteral("select itemid, userid, status from log order by rowid")),
              (QStringList{"101|U1|OUT", "102|U2|OUT"}));
    EXPECT_EQ(rows(init::dbNames.logbase, QStringLiteral("select itemid, userid from curlist order by itemid")),
              (QStringList{"101|U1", "102|U2"}));
    EXPECT_EQ(messages(), QStringList{"Items have been processed"});
}

// The stock counts read the scans from a file in the support folder. When
// that file cannot be written (here a folder stands in its place) no count
// runs, the window says so and keeps its list; nothing changes in stock.
TEST_F(MobileWindow, AStockHandOffThatCannotBeWrittenSaysSoAndCountsNothing)
{
    addItem("101", "IN", "5");
    const QList<QPair<QString, QString>> handOffs = {
        {QStringLiteral("Add Items To Stock (Inventory)"), QStringLiteral("autoimport3.txt")},
        {QStringLiteral("Remove Items From Stock (Inventory)"), QStringLiteral("autoimport2.txt")},
    };
    for (const auto &[row, file] : handOffs) {
        const QString path = QDir(AppState::supportLoc()).filePath(file);
        QFile::remove(path);
        ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/held")));
        rec.ui.clear();
        bool stayed = false;
        QString listAfter;
        whileOpen(0, [&](mobilewindow &w) {
            typeScans(w, {"101", "101"});
            chooseMode(w, row);
            stayed = mobilewindow::current() == &w;
            listAfter = w.scanList();
        });
        EXPECT_TRUE(stayed) << row.toStdString();
        EXPECT_EQ(listAfter, QStringLiteral("101\r101")) << row.toStdString();
        ASSERT_EQ(messages().size(), 1) << row.toStdString();
        EXPECT_TRUE(messages().first().startsWith(QStringLiteral("The scans could not be written to ") + path))
            << messages().first().toStdString();
        EXPECT_TRUE(messages().first().endsWith(QStringLiteral("; nothing was changed")))
            << messages().first().toStdString();
        EXPECT_EQ(rows(init::dbNames.itemsbase, QStringLiteral("select itemfield0, itemfield29 from items")),
                  QStringList{"101|5"})
            << row.toStdString();
        EXPECT_TRUE(QFileInfo(path + QStringLiteral("/held")).isDir());
        QDir(path).removeRecursively();
    }
}

// Read only, the rows that would make items of the scans or change the
// items' stock say so and keep the window with its list; nothing changes
// in the items.
TEST_F(MobileWindow, ReadOnlyTheImportAndStockRowsChangeNoItem)
{
    addItem("101", "IN", "5");
    setPref("readonly", true);
    for (const char *row : {"Import New Item Data With Internet Lookup", "Import New Item Data Without Internet Lookup",
                            "Add Items To Stock (Inventory)", "Remove Items From Stock (Inventory)"}) {
        SCOPED_TRACE(row);
        rec.ui.clear();
        bool stayed = false;
        QString listAfter;
        whileOpen(0, [&](mobilewindow &w) {
            typeScans(w, {"101", "N7"});
            chooseMode(w, QLatin1String(row));
            stayed = mobilewindow::current() == &w;
            listAfter = w.scanList();
        });
        EXPECT_TRUE(stayed);
        EXPECT_EQ(listAfter, QStringLiteral("101\rN7"));
        EXPECT_EQ(messages(), QStringList{"This database is read only"});
        EXPECT_EQ(rows(init::dbNames.itemsbase, QStringLiteral("select itemfield0, itemfield29 from items")),
                  QStringList{"101|5"});
    }
}

// Scans a batch could not book (a user at the limit of what may be borrowed,
// an id no item has, an item already in, none left in stock) are named once
// at the end, as they stand in the list, before the run's closing words;
// each refusal has said why as it came, without naming its scan.
TEST_F(MobileWindow, TheScansABatchCouldNotBookAreNamedAtItsEnd)
{
    mainwin::instance().ending = QStringLiteral("s");
    addUser("U1");
    addUser("U2");
    setPref("limititems", 1);
    struct Case {
        const char *name;
        int bookingmode;
        int openMode;
        const char *row;
        QStringList lines;
        QStringList items;     // item|status|holder afterwards
        QStringList messages;
    };
    const QString limit = QStringLiteral("User already has items booked, cannot allocate more.");
    const QList<Case> cases = {
        {"out to users", 4, 1, "Book Items Out to Users", {"U1,101", "U1,102", "U2,NOPE", "U2,103"},
         {"101|OUT|U1", "102|IN|", "103|OUT|U2"},
         {limit, "No such Item", "These scans were not booked:\rU1,102\rU2,NOPE", "Items have been processed"}},
        {"in from users", 4, 0, "Book Items In from Users", {"U2,101", "U1,102"},
         {"101|IN|", "102|IN|", "103|IN|"},
         {"Item already booked in", "These scans were not booked:\rU1,102", "Items have been processed"}},
        {"process", 9, 0, "Process Items", {"U1", "101", "103"},
         {"101|Done|U1", "102|IN|", "103|IN|"},
         {"You cannot book this out as there are not enough available", "These scans were not booked:\r103",
          "Items have been processed"}},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(exec(init::dbNames.itemsbase, QStringLiteral("delete from items")));
        ASSERT_TRUE(exec(init::dbNames.logbase, QStringLiteral("delete from log")));
        ASSERT_TRUE(exec(init::dbNames.logbase, QStringLiteral("delete from curlist")));
        if (c.openMode == 0 && c.bookingmode == 4) {
            // 101 is out to U2, to be returned.
            addItem("101", "OUT", "0", "U2");
            addLoan("101", "U2", 1);
        } else {
            addItem("101");
        }
        addItem("102");
        // None of 103 on the shelf for the process run.
        addItem("103", "IN", c.bookingmode == 9 ? "0" : "1");
        setPref("bookingmode", c.bookingmode);
        rec.ui.clear();
        whileOpen(c.openMode, [&](mobilewindow &w) {
            typeScans(w, c.lines);
            chooseMode(w, QString::fromLatin1(c.row));
            EXPECT_FALSE(mobilewindow::current()) << c.name;
        });
        EXPECT_EQ(rows(init::dbNames.itemsbase, QStringLiteral("select itemfield0, itemfield7, itemfield12 from items "
                                                               "order by itemfield0")),
                  c.items)
            << c.name;
        EXPECT_EQ(messages(), c.messages) << c.name;
    }
}

// Scans typed into the list and not yet booked, then the window closed by
// its Close button or its close box: it asks first. No keeps the window with
// the scans as typed; Yes closes it. An empty list closes unasked, and so
// does a list a run has processed (new items made from it), until a scan is
// added to it.
TEST_F(MobileWindow, ClosingWithScansInTheListAsksFirst)
{
    const QString question = QStringLiteral("Close the window and drop the scans in the list?");
    const struct {
        const char *how;
        std::function<void(mobilewindow &)> close;
    } ways[] = {
        {"Close button", [](mobilewindow &w) { QTest::mouseClick(w.Box2(0), Qt::LeftButton, {}, QPoint(5, 5)); }},
        {"close box", [](mobilewindow &w) { w.close(); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        rec.ui.clear();
        bool keptOnNo = false, closedOnYes = false, closedEmpty = false;
        QString keptList;
        whileOpen(1, [&](mobilewindow &w) {
            typeScans(w, {"C1", "C2"});
            rec.ui.answers = {ui::Answer::No};
            way.close(w);
            keptOnNo = mobilewindow::current() == &w && w.isVisible();
            keptList = w.scanList();
            rec.ui.answers = {ui::Answer::Yes};
            way.close(w);
            closedOnYes = !mobilewindow::current();
        });
        EXPECT_TRUE(keptOnNo);
        EXPECT_EQ(keptList, QStringLiteral("C1\rC2"));
        EXPECT_TRUE(closedOnYes);
        EXPECT_EQ(rec.ui.questions(), (QStringList{question, question}));

        rec.ui.clear();
        whileOpen(1, [&](mobilewindow &w) {
            way.close(w);
            closedEmpty = !mobilewindow::current();
        });
        EXPECT_TRUE(closedEmpty);
        EXPECT_TRUE(rec.ui.questions().isEmpty());
        EXPECT_EQ(count(init::dbNames.logbase, "log"), 0);

        ASSERT_TRUE(exec(init::dbNames.itemsbase, QStringLiteral("delete from items where itemfield0 like 'P%'")));
        rec.ui.clear();
        bool closedProcessed = false, keptAdded = false;
        whileOpen(0, [&](mobilewindow &w) {
            typeScans(w, {"P1", "P2"});
            chooseMode(w, QStringLiteral("Import New Item Data Without Internet Lookup"));
            ASSERT_EQ(w.scanList(), QStringLiteral("P1\rP2"));
            // A scan added after the run is not processed yet.
            QTest::keyClick(w.EditField1(), Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(w.EditField1(), Qt::Key_Return);
            QTest::keyClicks(w.EditField1(), "P3");
            rec.ui.answers = {ui::Answer::No};
            way.close(w);
            keptAdded = mobilewindow::current() == &w;
            QTest::keyClick(w.EditField1(), Qt::Key_Backspace);
            QTest::keyClick(w.EditField1(), Qt::Key_Backspace);
            QTest::keyClick(w.EditField1(), Qt::Key_Backspace);
            ASSERT_EQ(w.scanList(), QStringLiteral("P1\rP2"));
            way.close(w);
            closedProcessed = !mobilewindow::current();
        });
        EXPECT_EQ(rows(init::dbNames.itemsbase,
                       QStringLiteral("select itemfield0 from items where itemfield0 like 'P%' order by itemfield0")),
                  (QStringList{"P1", "P2"}));
        EXPECT_TRUE(keptAdded);
        EXPECT_TRUE(closedProcessed);
        EXPECT_EQ(rec.ui.questions(), QStringList{question}) << "asked for the added scan only";
    }
}

// The same window on the live MariaDB server.
// Another station keeps the items file held in a write transaction past
// the file's wait while a list of scans is booked out: the batch waits for
// the file once, not once for each scan, says so once in the program's
// words (not the file library's "database is locked"), books nothing and
// names the scans it could not book; once the station lets go, they book.
TEST_F(MobileWindow, ABatchOnALocalFileAnotherStationHoldsWaitsOnceAndNamesTheScans)
{
    mainwin::instance().ending = QStringLiteral("s");
    addUser("U1");
    QStringList scans;
    for (const QString &id : {"101", "102", "103", "104"}) {
        addItem(id);
        scans << "U1," + id;
    }
    setPref("bookingmode", 4);
    const auto items = [this] {
        return rows(init::dbNames.itemsbase, QStringLiteral("select itemfield0, itemfield7 from items order by itemfield0"));
    };
    const auto book = [this, &scans] {
        rec.ui.clear();
        whileOpen(1, [&](mobilewindow &w) {
            typeScans(w, scans);
            chooseMode(w, QStringLiteral("Book Items Out to Users"));
        });
    };
    {
        testutil::HeldFile station(databaseutils::localdbpath(init::dbNames.itemsbase));
        ASSERT_TRUE(station.held);
        QElapsedTimer took;
        took.start();
        book();
        EXPECT_LT(took.elapsed(), 9000);
        EXPECT_EQ(items(), (QStringList{"101|IN", "102|IN", "103|IN", "104|IN"}));
        EXPECT_EQ(messages(), (QStringList{testutil::heldRowsSaid(), "These scans were not booked:\r" + scans.join("\r"),
                                           "Items have been processed"}));
        ASSERT_TRUE(station.release());
    }
    book();
    EXPECT_EQ(items(), (QStringList{"101|OUT", "102|OUT", "103|OUT", "104|OUT"}));
    EXPECT_EQ(messages(), QStringList{"Items have been processed"});
}

class MobileWindowOnMariaDb : public MobileWindow {
protected:
    void SetUp() override
    {
        if (!setUpWired(1))
            return;
        ports.names = {QStringLiteral("ttyS0"), QStringLiteral("ttyS1")};
        kinds::serialPorts().install(&ports);
    }
};

// Another station keeps a scanned item's row held in an open transaction
// (the server's own lock wait left as it is): the batch gives that scan up
// within a few seconds, says why in the program's words, not the server's,
// books the scans after it and names the one it could not book at its end;
// once the other station lets go, the scan books.
TEST_F(MobileWindowOnMariaDb, AScanOfAnItemAnotherStationHoldsIsGivenUpOnWithinSecondsAndNamedAtTheEnd)
{
    mainwin::instance().ending = QStringLiteral("s");
    addUser("U1");
    addItem("101");
    addItem("102");
    setPref("bookingmode", 4);
    const auto items = [this] {
        return rows(init::dbNames.itemsbase,
                    QStringLiteral("select itemfield0, itemfield7, itemfield12 from items order by itemfield0"));
    };
    const auto book = [this](const QStringList &scans) {
        rec.ui.clear();
        whileOpen(1, [&](mobilewindow &w) {
            typeScans(w, scans);
            chooseMode(w, QStringLiteral("Book Items Out to Users"));
        });
    };
    testutil::HeldRows station(
        QStringLiteral("SELECT itemfield0 FROM `%1`.items WHERE itemfield0 = '101' FOR UPDATE").arg(init::dbNames.itemsbase));
    ASSERT_TRUE(station.held);
    QElapsedTimer took;
    took.start();
    book({"U1,101", "U1,102"});
    EXPECT_LT(took.elapsed(), 10000);
    EXPECT_EQ(items(), (QStringList{"101|IN|", "102|OUT|U1"}));
    EXPECT_EQ(messages(), (QStringList{testutil::heldRowsSaid(), "These scans were not booked:\rU1,101",
                                       "Items have been processed"}));

    ASSERT_TRUE(station.release());
    book({"U1,101"});
    EXPECT_EQ(items(), (QStringList{"101|OUT|U1", "102|OUT|U1"}));
    EXPECT_EQ(messages(), QStringList{"Items have been processed"});
}

// A list of scans of which another station keeps several items held: the
// batch waits for held rows once, not once for each such scan (a list of a
// hundred held scans stood the window still for minutes), says so once,
// books the free scan and names the held ones at its end; once the other
// station lets go, they book.
TEST_F(MobileWindowOnMariaDb, ABatchOfManyHeldScansWaitsOnceAndNamesThemAtTheEnd)
{
    mainwin::instance().ending = QStringLiteral("s");
    addUser("U1");
    const QStringList held{"101", "102", "103", "104"};
    for (const QString &id : held + QStringList{"105"})
        addItem(id);
    setPref("bookingmode", 4);
    const auto items = [this] {
        return rows(init::dbNames.itemsbase,
                    QStringLiteral("select itemfield0, itemfield7 from items order by itemfield0"));
    };
    const auto book = [this](const QStringList &scans) {
        rec.ui.clear();
        whileOpen(1, [&](mobilewindow &w) {
            typeScans(w, scans);
            chooseMode(w, QStringLiteral("Book Items Out to Users"));
        });
    };
    QStringList locks, scans;
    for (const QString &id : held) {
        locks << QStringLiteral("SELECT itemfield0 FROM `%1`.items WHERE itemfield0 = '%2' FOR UPDATE")
                     .arg(init::dbNames.itemsbase, id);
        scans << "U1," + id;
    }
    testutil::HeldRows station(locks.join("; "));
    ASSERT_TRUE(station.held);
    QElapsedTimer took;
    took.start();
    book(scans + QStringList{"U1,105"});
    EXPECT_LT(took.elapsed(), 8000);
    EXPECT_EQ(items(), (QStringList{"101|IN", "102|IN", "103|IN", "104|IN", "105|OUT"}));
    EXPECT_EQ(messages(), (QStringList{testutil::heldRowsSaid(), "These scans were not booked:\r" + scans.join("\r"),
                                       "Items have been processed"}));

    ASSERT_TRUE(station.release());
    book(scans);
    EXPECT_EQ(items(), (QStringList{"101|OUT", "102|OUT", "103|OUT", "104|OUT", "105|OUT"}));
    EXPECT_EQ(messages(), QStringList{"Items have been processed"});
}

// Another station keeps the items table held (importing the same codes at
// that moment) while a reader's many codes are imported, with the product
// service's lookup and without: the run waits for held rows once, says
// once, at its end, which codes it could not add, naming them, and claims no
// import; the looked-up codes stay in the box. Once the other station lets
// go, the same codes are added.
TEST_F(MobileWindowOnMariaDb, AnImportOfManyHeldCodesSaysSoOnceNamingThem)
{
    StandInService service;
    ASSERT_NO_FATAL_FAILURE(service.start());
    setPref("lookupbase", QStringLiteral("http://127.0.0.1:%1").arg(service.port));
    setPref("timeout", 5);
    setPref("usdollars", false);
    setPref("webproxy", "");
    setPref("ilookupfield", 0);
    QStringList codes;
    for (int i = 1; i <= 30; ++i) {
        codes << QStringLiteral("K%1").arg(i);
        service.reply(codes.last(), kMakingMoney);
    }
    const auto made = [this] {
        return rows(init::dbNames.itemsbase, QStringLiteral("select count(*) from items where itemfield0 like 'K%'"));
    };
    const struct {
        const char *row;
        QString heldSaid;
        QString boxAfter;  // the scan list once the run ends
    } cases[] = {
        {"Import New Item Data Without Internet Lookup",
         "Another station was changing these items and did not let go of them in time: they were not added. Try "
         "again in a moment.\n" + codes.join('\n'),
         codes.join('\r')},
        {"Import New Item Data With Internet Lookup",
         "Another station was changing these items and did not let go of them in time: they were not filled in. Try "
         "again in a moment.\n" + codes.join('\n'),
         codes.join('\r') + '\r'},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        ASSERT_TRUE(exec(init::dbNames.itemsbase, QStringLiteral("delete from items")));
        {
            testutil::HeldRows station(
                QStringLiteral("SELECT itemfield0 FROM `%1`.items FOR UPDATE").arg(init::dbNames.itemsbase));
            ASSERT_TRUE(station.held);
            rec.ui.clear();
            QElapsedTimer took;
            took.start();
            whileOpen(0, [&](mobilewindow &w) {
                typeScans(w, codes);
                chooseMode(w, c.row);
                ASSERT_TRUE(mobilewindow::current());
                EXPECT_EQ(w.scanList(), c.boxAfter);
            });
            EXPECT_LT(took.elapsed(), 20000);
            EXPECT_EQ(messages(), QStringList{c.heldSaid});
            EXPECT_EQ(made(), QStringList{"0"});
        }
        rec.ui.clear();
        whileOpen(0, [&](mobilewindow &w) {
            typeScans(w, codes);
            chooseMode(w, c.row);
        });
        EXPECT_EQ(made(), QStringList{"30"});
        EXPECT_FALSE(messages().join('\n').contains("Another station")) << messages().join('\n').toStdString();
    }
}

class MobileWindowX11 : public MobileWindow {};

TEST_F(MobileWindowX11, OnScreen)
{
    setPref("mobilereader", "Pellory I");
    whileOpen(1, [&](mobilewindow &w) {
        w.setScanList(QStringLiteral("15/03/2012,09:30:02,C1\r15/03/2012,09:30:03,C2\r"));
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const QString png = testutil::env("HX_BUILD_DIR").isEmpty()
                                ? QDir::temp().filePath(QStringLiteral("mobilewindow.png"))
                                : testutil::env("HX_BUILD_DIR") + QStringLiteral("/mobilewindow.png");
        EXPECT_TRUE(w.grab().save(png));
        EXPECT_TRUE(w.due()->isVisible());
        EXPECT_TRUE(w.dueback()->isVisible());
        EXPECT_EQ(w.dueback()->mapTo(&w, QPoint(0, 0)), QPoint(179, 439));
        // The title band is dark, the window white.
        const QImage shot = w.grab().toImage();
        EXPECT_LT(qGray(shot.pixel(300, 15)), 80);
        EXPECT_GT(qGray(shot.pixel(5, 300)), 240);
    });
}

} // namespace

