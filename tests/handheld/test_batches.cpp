// The batches over a scan list: what each line asks of the booking page
// (a recording page, tables of lists), and the same runs through the real
// booking page and engine on SQLite files, read back from the tables.
#include "devices/handheld/batches.h"
#include "state/clock.h"
#include "support/testclock.h"
#include "devices/handheld/keyreplay.h"
#include "devices/handheld/mobilewindow.h"
#include "pages/booking/bookingpage.h"
#include "devices/handheld/parsers.h"
#include "records/wireddatabases.h"
#include "state/runstate.h"
#include "state/yield.h"
#include "ui/uiservice.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/uicommon.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextEdit>
#include <QTest>
#include <QScopeGuard>
#include <QTimer>

#include "pickers/listwindow.h"

using handheld::BatchInput;
using handheld::BatchPage;

namespace {

// Records what a run does on the page, as "out U1 101", "in 0000 102",
// "end U1"; the look-up finds what `known` holds and shows its status.
class RecordingPage : public BatchPage {
public:
    QStringList calls;
    QStringList known = {QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")};
    QString status = QStringLiteral("IN");
    QString top = QStringLiteral("Book In/Out");
    bool option = false;
    bool pick = true;
    QStringList missingUsers, missingItems;

    void setUser(const QString &id) override { m_user = id; }
    QString user() override { return m_user; }
    void setItem(const QString &id) override { m_item = id; }
    void setDueback(const QString &text) override { calls << QStringLiteral("due ") + text; }
    void setTransaction(const QString &) override {}
    QString toplabel() override { return top; }
    QString itemstatus() override { return status; }
    void setItemstatus(const QString &text) override { status = text; }
    bool lookupitem() override { return known.contains(m_item); }
    void clearPricing() override {}
    void setDiscount(const QString &) override {}
    // The book-outs, and those made without the extension question.
    int outs = 0, unaskedOuts = 0;
    NotFound bookout(bool extendUnasked) override
    {
        ++outs;
        unaskedOuts += extendUnasked ? 1 : 0;
        calls << QStringLiteral("out ") + m_user + QLatin1Char(' ') + m_item;
        // The engine's handheld form: an unknown user is booked to "0000".
        NotFound missing;
        if (m_user.startsWith(QLatin1String("X")))
            missing.user = m_user;
        if (!known.contains(m_item))
            missing.item = m_item;
        missing.booked = known.contains(m_item);
        return missing;
    }
    bool bookin() override
    {
        calls << QStringLiteral("in ") + m_user + QLatin1Char(' ') + m_item;
        return true;
    }
    void endbatch() override { calls << QStringLiteral("end ") + m_user; }
    bool pickUser() override
    {
        if (pick)
            m_user = QStringLiteral("P1");
        return pick;
    }
    bool optionKey() override { return option; }
    void reportMissing(const QStringList &users, const QStringList &items) override
    {
        missingUsers = users;
        missingItems = items;
    }

private:
    QString m_user, m_item;
};

QString list(const QStringList &lines) { return lines.join(QChar(13)); }

class Batches : public ::testing::Test {
protected:
    void SetUp() override
    {
        init::prefsdictionary.Clear();
        init::prefsdictionary.setValue(QStringLiteral("bookingmode"), 0);
        init::prefsdictionary.setValue(QStringLiteral("initialbooking"), QStringLiteral("OUT"));
        init::prefsdictionary.setValue(QStringLiteral("dispnumpre"), QStringLiteral("T"));
        init::prefsdictionary.setValue(QStringLiteral("dispnumbody"), QStringLiteral("7"));
    }
    ui::ScopedRecordingUi rec;
};

struct BookingCase {
    const char *name;
    int bookingmode;
    int mode;
    bool option;
    QStringList lines;
    QStringList calls;
};

TEST_F(Batches, BatchBookingLineByLine)
{
    const QList<BookingCase> cases = {
        {"plain, mode 0, booking mode 4: in for 0000 without look-ups", 4, 0, false, {"101", "102"},
         {"in 0000 101", "in 0000 102"}},
        {"option key: the first line is the user, closed once", 4, 1, true, {"U1", "101", "102"},
         {"out U1 101", "out U1 102", "end U1"}},
        {"option key, blank first line: 0000", 4, 1, true, {" ", "101"}, {"out 0000 101", "end 0000"}},
        {"the picker's user", 4, 1, false, {"101"}, {"out P1 101", "end P1"}},
        {"del withdraws the line before it, in any case", 4, 0, false, {"101", "DEL", "102"}, {"in 0000 102"}},
        {"a del after a blank line is a code", 4, 0, false, {"101", "", "del"}, {"in 0000 101", "in 0000 del"}},
        {"a del with a blank before it is a code", 4, 0, false, {"101", " del"}, {"in 0000 101", "in 0000  del"}},
        {"ret books in what would go out", 4, 1, true, {"U1", "101", "ret", "102"},
         {"in U1 101", "out U1 102", "end U1"}},
        {"booking mode 0 takes no ret", 0, 1, true, {"U1", "101", "ret"}, {"out U1 101", "end U1"}},
        {"****: the next line is the next user", 4, 1, true, {"U1", "101", "****", "U2", "102"},
         {"out U1 101", "end U1", "out U2 102", "end U2"}},
        {"**** last: no second closing", 4, 1, true, {"U1", "101", "****"}, {"out U1 101", "end U1"}},
        {"booking mode 3: the time keeper", 3, 1, false, {"101"}, {"out **TIME 101", "end **TIME"}},
        {"paired: each line its user, blank is 0000, no closing", 4, 1, false, {"U1,101", "U2,102", ",103"},
         {"out U1 101", "out U2 102", "out 0000 103"}},
        {"paired ****: U2,102 is booked, not taken as a user", 4, 1, false, {"U1,101", "U1,****", "U2,102"},
         {"out U1 101", "end U1", "out U2 102"}},
        {"a list ending in CR: the empty last line is skipped", 4, 0, false, {"101", ""}, {"in 0000 101"}},
    };
    for (const BookingCase &c : cases) {
        RecordingPage page;
        page.option = c.option;
        init::prefsdictionary.setValue(QStringLiteral("bookingmode"), c.bookingmode);
        BatchInput in;
        in.scanList = list(c.lines);
        const handheld::BatchRun run = handheld::batchbooking(page, c.mode, in);
        EXPECT_EQ(page.calls, c.calls) << c.name;
        EXPECT_TRUE(run.closeWindow) << c.name;
        // A paired list (its first line one user and one item) books out
        // without the extension question; any other list asks.
        const bool paired = c.lines.value(0).count(QLatin1Char(',')) == 1;
        EXPECT_EQ(page.unaskedOuts, paired ? page.outs : 0) << c.name;
    }
}

TEST_F(Batches, TheDirectionRuleOfTheInOutModes)
{
    struct Case {
        const char *top, *status, *initial, *call;
    };
    const QList<Case> cases = {
        {"Book In/Out", "IN", "OUT", "out"},   {"Book In/Out", "OUT", "OUT", "in"},
        {"Book In/Out", "NEW", "OUT", "out"},  {"Book In/Out", "NEW", "IN", "in"},
        {"Book Out", "OUT", "OUT", "out"},     {"Book In/Out", "", "OUT", "out"},
    };
    for (const Case &c : cases) {
        RecordingPage page;
        page.option = true;
        page.top = QString::fromLatin1(c.top);
        page.status = QString::fromLatin1(c.status);
        init::prefsdictionary.setValue(QStringLiteral("initialbooking"), QString::fromLatin1(c.initial));
        BatchInput in;
        in.scanList = list({"U1", "101"});
        handheld::batchbooking(page, 1, in);
        EXPECT_EQ(page.calls.value(0), QString::fromLatin1(c.call) + QStringLiteral(" U1 101"))
            << c.top << " " << c.status << " " << c.initial;
    }
}

TEST_F(Batches, WhatARunRefusesOrReports)
{
    // A cancelled pick: nothing at all, the window stays.
    RecordingPage page;
    page.pick = false;
    init::prefsdictionary.setValue(QStringLiteral("bookingmode"), 4);
    BatchInput in;
    in.scanList = list({"101"});
    handheld::BatchRun run = handheld::batchbooking(page, 1, in);
    EXPECT_TRUE(page.calls.isEmpty());
    EXPECT_FALSE(run.closeWindow);
    EXPECT_EQ(run.processed, 0);

    // Time-stamped lines are the timed batches': refused, naming them.
    RecordingPage stamped;
    in.scanList = list({"15/03/2012,09:30:02,C1"});
    run = handheld::batchbooking(stamped, 1, in);
    EXPECT_TRUE(stamped.calls.isEmpty());
    EXPECT_EQ(run.processed, 0);
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(rec.ui.messages().first().contains(QLatin1String("Record Attendance For")));

    // Every unknown user (not only the last, never 0000) and every unknown
    // item, once each.
    RecordingPage unknown;
    unknown.option = true;
    in.scanList = list({"X1,101", "X2,102", "X1,103", "U1,999", "U1,999", "0000,101"});
    handheld::batchbooking(unknown, 1, in);
    EXPECT_EQ(unknown.missingUsers, (QStringList{"X1", "X2"}));
}

struct TimedCase {
    const char *name;
    int mode;
    QStringList lines;
    QStringList calls;
};

TEST_F(Batches, TimedBatchLineByLine)
{
    const QList<TimedCase> cases = {
        {"mode 1: the first line is the user", 1, {"U100", "B1", "B2"}, {"out U100 B1", "out U100 B2"}},
        {"mode 0: 0000 until a user change", 0, {"B1", "****", "U7", "B2"}, {"out 0000 B1", "out U7 B2"}},
        {"a del withdraws the scan before it", 0, {"B1", "del", "B2"}, {"out 0000 B2"}},
        {"a code holding del is a code", 0, {"B1", "MODEL7"}, {"out 0000 B1", "out 0000 MODEL7"}},
        {"a stamped line gives its code", 0, {"15/03/2012,09:30:02,C1"}, {"out 0000 C1"}},
        {"**** last: nothing follows", 0, {"B1", "****"}, {"out 0000 B1"}},
        {"an empty list books nothing", 0, {""}, {}},
    };
    for (const TimedCase &c : cases) {
        RecordingPage page;
        QString gbdate, gbtime;
        BatchInput in;
        in.scanList = list(c.lines);
        in.gbdate = &gbdate;
        in.gbtime = &gbtime;
        const handheld::BatchRun run = handheld::timedbatchprocess(page, c.mode, in);
        EXPECT_EQ(page.calls, c.calls) << c.name;
        EXPECT_TRUE(run.closeWindow) << c.name;
        EXPECT_TRUE(gbdate.isEmpty() && gbtime.isEmpty()) << c.name;
    }
}

// The page that remembers the batch moment of each book-out.
class MomentPage : public RecordingPage {
public:
    QString *gbdate = nullptr, *gbtime = nullptr;
    NotFound bookout(bool extendUnasked) override
    {
        const NotFound missing = RecordingPage::bookout(extendUnasked);
        calls.last() += QLatin1Char(' ') + *gbdate + QLatin1Char(' ') + *gbtime;
        return missing;
    }
};

TEST_F(Batches, TimedBatchMoments)
{
    testutil::setClock([] { return QDateTime(QDate(2026, 5, 4), QTime(14, 7, 0)); });
    MomentPage page;
    QString gbdate, gbtime;
    page.gbdate = &gbdate;
    page.gbtime = &gbtime;
    BatchInput in;
    in.gbdate = &gbdate;
    in.gbtime = &gbtime;
    // A stamped line dates the code-only line after it; keyed digits make a
    // date with the run's time; "99/99/99" is no date and changes nothing.
    in.scanList = list({"15/03/2012,09:30:02,C1", "B2", "1", "2", "0", "3", "2", "4", "B3", "9", "9", "9", "9", "9",
                        "9", "B4"});
    handheld::timedbatchprocess(page, 0, in);
    testutil::setClock({});
    EXPECT_EQ(page.calls, (QStringList{"out 0000 C1 15/03/2012 09:30:02", "out 0000 B2 15/03/2012 09:30:02",
                                       "out 0000 B3 12/03/2024 14:07", "out 0000 B4 12/03/2024 14:07"}));
}

// ---- Through the booking page and the engine ----

class WiredBatches : public bookingtest::WiredDatabases {
protected:
    void SetUp() override
    {
        if (!setUpWired())
            return;
        for (const char *u : {"U1", "U2"})
            ASSERT_TRUE(exec(init::dbNames.userbase, QStringLiteral("insert into users (userfield0) values (?)"),
                             {QString::fromLatin1(u)}));
        for (const char *i : {"101", "102", "C1", "C2"})
            ASSERT_TRUE(exec(init::dbNames.itemsbase,
                             QStringLiteral("insert into items (itemfield0, itemfield7) values (?, 'IN')"),
                             {QString::fromLatin1(i)}));
        setPref("bookingmode", 4);
        w().ending = QStringLiteral("s");
    }
};

TEST_F(WiredBatches, APairedListBooksThroughThePage)
{
    handheld::mobilewindow *win = handheld::mobilewindow::openFor(1, mainwin::batchPage());
    ASSERT_TRUE(win);
    win->setScanList(list({"U1,101", "U1,****", "U2,102"}));
    win->navmenu_Action(QStringLiteral("Book Items Out to Users"));
    EXPECT_FALSE(handheld::mobilewindow::current());
    EXPECT_EQ(rows(init::dbNames.itemsbase, QStringLiteral("select itemfield0, itemfield7, itemfield12 from items where "
                                                   "itemfield0 in ('101','102') order by itemfield0")),
              (QStringList{"101|OUT|U1", "102|OUT|U2"}));
    EXPECT_TRUE(rec.ui.messages().contains(QStringLiteral("Items have been processed")))
        << rec.ui.messages().join("|").toStdString();
}

// The main window's import window in the "Book In/Out" booking mode: the
// scans typed into its box with Return between them and "Book Items
// In/Out" chosen from "Process Barcodes" book each item the way it is not
// (out to its user when in, in when out), through the booking page.
TEST_F(WiredBatches, TypedScansBookInAndOutFromTheProcessMenu)
{
    setPref("bookingmode", 0);
    setPref("initialbooking", "OUT");
    const auto run = [&](const QString &typed) {
        handheld::mobilewindow *win = handheld::mobilewindow::openFor(0, mainwin::batchPage());
        ASSERT_TRUE(win);
        QTextEdit *box = win->EditField1();
        box->setFocus();
        const QStringList lines = typed.split(QLatin1Char('\r'));
        for (int i = 0; i < lines.size(); ++i) {
            if (i)
                QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClicks(box, lines.at(i));
        }
        ASSERT_EQ(win->scanList(), typed);
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Book Items In/Out")));
        QTest::mousePress(win->Box2(8), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(win->Box2(8), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_FALSE(handheld::mobilewindow::current());
    };
    const QString items = QStringLiteral("select itemfield0, itemfield7, itemfield12 from items where itemfield0 in "
                                         "('101','102') order by itemfield0");
    run(QStringLiteral("U1,101\rU2,102"));
    EXPECT_EQ(rows(init::dbNames.itemsbase, items), (QStringList{"101|OUT|U1", "102|OUT|U2"}));
    run(QStringLiteral("U1,101"));
    EXPECT_EQ(rows(init::dbNames.itemsbase, items), (QStringList{"101|IN|", "102|OUT|U2"}));
    EXPECT_EQ(rows(init::dbNames.logbase, QStringLiteral("select itemid from log order by itemid")),
              (QStringList{"101", "101", "102"}));
}

// The user picker of a plain list's book-out, closed with Escape: the run
// stops, nothing is booked to the id the page's user field held.
TEST_F(WiredBatches, EscapeInTheUserPickerCancelsTheRun)
{
    w().userid()->setText("U2");
    handheld::mobilewindow *win = handheld::mobilewindow::openFor(1, mainwin::batchPage());
    ASSERT_TRUE(win);
    win->setScanList(list({"101", "102"}));
    bool escaped = false;
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        pickers::ListWindow *p = pickers::ListWindow::current();
        if (escaped || !p || !p->isVisible())
            return;
        escaped = true;
        QWidget *target = p->focusWidget() ? p->focusWidget() : p;
        QTest::keyClick(target, Qt::Key_Escape);
    });
    press.start(20);
    win->navmenu_Action(QStringLiteral("Book Items Out to Users"));
    press.stop();
    ASSERT_TRUE(escaped);
    EXPECT_EQ(init::cancelled, 1);
    EXPECT_EQ(rows(init::dbNames.itemsbase, QStringLiteral("select itemfield0, itemfield7 from items where "
                                                   "itemfield0 in ('101','102') order by itemfield0")),
              (QStringList{"101|IN", "102|IN"}));
    EXPECT_EQ(rows(init::dbNames.logbase, QStringLiteral("select count(*) from curlist")), QStringList{"0"});
}

// The same Escape given at ten moments of the user picker's opening, from
// its first yield while it fills (it is on screen by then) to its last: each time the run stops and
// nothing is booked. The key is posted as the window system hands a key on;
// it must wait until the picker shows and then cancel it, not be taken by
// the fill and undone when the picker shows.
TEST_F(WiredBatches, EscapeAtEachMomentOfThePickersOpeningCancelsTheRun)
{
    // Enough users that the fill yields many times, on a quick machine too
    // (twenty thousand filled within nine yields on one).
    addManyUsers(50000);

    struct Moments {
        int fillYields = 0; // the yields seen while the picker filled
        int escapeAt = -1;  // the fill's yield at which Escape is posted
        bool posted = false;
        int runningTicks = 0;
        bool lost = false;
    } m;
    const auto observe = [](quint64, void *c) {
        auto *m = static_cast<Moments *>(c);
        // The picker shows as it is made, then fills, then runs.
        pickers::ListWindow *p = pickers::ListWindow::current();
        if (!p || !p->isVisible())
            return;
        ++m->fillYields;
        if (!m->posted && m->fillYields >= m->escapeAt) {
            m->posted = true;
            QCoreApplication::postEvent(p, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            QCoreApplication::postEvent(p, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
        }
    };
    // A fill that yields fewer times than the first one gets its Escape as
    // the picker starts to run, the latest moment of its opening (a timer
    // never fires inside the fill). A picker still running well after its
    // Escape has lost it: it is closed, and the loss counted.
    QTimer late;
    QObject::connect(&late, &QTimer::timeout, [&m] {
        pickers::ListWindow *p = pickers::ListWindow::current();
        if (!p || !p->isVisible())
            return;
        if (!m.posted) {
            m.posted = true;
            QTest::keyClick(p, Qt::Key_Escape);
        } else if (++m.runningTicks >= 5) {
            m.lost = true;
            p->reject();
        }
    });
    const auto run = [&](int at) {
        m = Moments{0, at, false, 0, false};
        w().userid()->setText("U2");
        handheld::mobilewindow *win = handheld::mobilewindow::openFor(1, mainwin::batchPage());
        ASSERT_TRUE(win);
        win->setScanList(list({"101", "102"}));
        yielding::setObserver(observe, &m);
        win->navmenu_Action(QStringLiteral("Book Items Out to Users"));
        yielding::setObserver(nullptr, nullptr);
        if (handheld::mobilewindow *left = handheld::mobilewindow::current())
            left->close();
    };
    // How many times the fill yields: the picker is closed once it shows.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (pickers::ListWindow *p = pickers::ListWindow::current(); p && p->isVisible())
            p->reject();
    });
    closer.start(20);
    run(1 << 30);
    closer.stop();
    const int yields = m.fillYields;
    ASSERT_GE(yields, 10) << "the fill should yield many times";
    ASSERT_TRUE(exec(init::dbNames.itemsbase, QStringLiteral("update items set itemfield7 = 'IN', itemfield12 = ''")));
    ASSERT_TRUE(exec(init::dbNames.logbase, QStringLiteral("delete from curlist")));
    ASSERT_TRUE(exec(init::dbNames.logbase, QStringLiteral("delete from log")));

    late.start(20);
    for (int k = 0; k < 10; ++k) {
        const int at = 1 + (yields - 2) * k / 9;
        run(at);
        EXPECT_TRUE(m.posted) << "moment " << at;
        EXPECT_FALSE(m.lost) << "the Escape given at the fill's yield " << at << " was undone when the picker showed";
        EXPECT_EQ(init::cancelled, 1) << "Escape at the fill's yield " << at << " of " << yields;
        EXPECT_EQ(rows(init::dbNames.itemsbase, QStringLiteral("select itemfield0, itemfield7 from items where "
                                                       "itemfield0 in ('101','102') order by itemfield0")),
                  (QStringList{"101|IN", "102|IN"}))
            << "Escape at the fill's yield " << at;
        EXPECT_EQ(rows(init::dbNames.logbase, QStringLiteral("select count(*) from log")), QStringList{"0"}) << at;
    }
}

TEST_F(WiredBatches, TimedAttendanceBooksAtTheScansMoments)
{
    setPref("bookingmode", 12);
    handheld::mobilewindow *win = handheld::mobilewindow::openFor(0, mainwin::batchPage());
    ASSERT_TRUE(win);
    // What the text dump of the reader becomes.
    win->setScanList(QStringLiteral("15/03/2012,09:30:02,C1\r15/03/2012,09:30:03,C2\r"));
    ASSERT_EQ(win->menuRows().value(0), QStringLiteral("Record Attendance For Items"));
    win->navmenu_Action(QStringLiteral("Record Attendance For Items"));
    const qint64 base = datastore::bookingforms::totalsecondsof(QDateTime(QDate(2012, 3, 15), QTime(9, 30, 2)));
    EXPECT_EQ(rows(init::dbNames.logbase, QStringLiteral("select itemid, userid, date, seconds from log order by seconds")),
              (QStringList{QStringLiteral("C1|0000|2012-03-15|%1").arg(base),
                           QStringLiteral("C2|0000|2012-03-15|%1").arg(base + 1)}));
}

// A date keyed on the reader a digit a line with a two-digit year: the
// year is the one a date typed anywhere else gets, within 80 years before
// today or 20 after.
TEST_F(WiredBatches, AKeyedTwoDigitYearIsReadAsEveryTypedDateIs)
{
    setPref("bookingmode", 12);
    testutil::setClock([] { return QDateTime(QDate(2027, 1, 2), QTime(10, 0, 0)); });
    const auto clockBack = qScopeGuard([] { testutil::setClock({}); });
    handheld::mobilewindow *win = handheld::mobilewindow::openFor(0, mainwin::batchPage());
    ASSERT_TRUE(win);
    win->setScanList(QStringLiteral("1\r2\r0\r3\r8\r7\rC1\r1\r2\r0\r3\r4\r6\rC2\r"));
    win->navmenu_Action(QStringLiteral("Record Attendance For Items"));
    EXPECT_EQ(rows(init::dbNames.logbase, QStringLiteral("select itemid, date from log order by itemid")),
              (QStringList{"C1|1987-03-12", "C2|2046-03-12"}));
}

// A paired book-out of an item already out to a user the users do not
// hold: the item is handed over from its holder to "0000", and the page's
// look-up of "0000" says once that there is no such user (not once more for
// the hand-over's own reading of the same id); the run's end names the id.
TEST_F(WiredBatches, AnItemHandedOverToAnUnknownUserSaysSoOnce)
{
    handheld::mobilewindow *win = handheld::mobilewindow::openFor(1, mainwin::batchPage());
    ASSERT_TRUE(win);
    QTextEdit *box = win->EditField1();
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("U1,101"));
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, QStringLiteral("X9,101"));
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Book Items Out to Users")));
        QTest::mousePress(win->Box2(8), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(win->Box2(8), Qt::LeftButton, {}, QPoint(5, 5));
    }
    EXPECT_FALSE(handheld::mobilewindow::current());
    EXPECT_EQ(rows(init::dbNames.itemsbase,
                   QStringLiteral("select itemfield0, itemfield7, itemfield12 from items where itemfield0 = '101'")),
              QStringList{"101|OUT|0000"});
    EXPECT_EQ(rows(init::dbNames.logbase, QStringLiteral("select userid, status from log order by rowid")),
              (QStringList{"U1|OUT", "U1|IN", "0000|OUT"}));
    EXPECT_EQ(messages().count(QStringLiteral("No such User")), 1) << messages().join("|").toStdString();
    EXPECT_EQ(messages().count(QStringLiteral("No Such User - X9 -Imported anyway")), 1)
        << messages().join("|").toStdString();
}

// Time-stamped scans typed into the box, one of them of no item, and
// "Record Attendance For Items" chosen from "Process Barcodes": the known
// code is booked, and the unknown one comes back in the record picker's
// plain list, whose button saves that list and says so.
TEST_F(WiredBatches, TheMissingIdsComeBackInAListWithASaveButton)
{
    setPref("bookingmode", 12);
    handheld::mobilewindow *win = handheld::mobilewindow::openFor(0, mainwin::batchPage());
    ASSERT_TRUE(win);
    QTextEdit *box = win->EditField1();
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("15/03/2012,09:30:02,C1"));
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, QStringLiteral("15/03/2012,09:31:00,NOPE9"));
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Record Attendance For Items")));
        QTest::mousePress(win->Box2(8), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(win->Box2(8), Qt::LeftButton, {}, QPoint(5, 5));
    }
    EXPECT_FALSE(handheld::mobilewindow::current());
    EXPECT_EQ(rows(init::dbNames.logbase, QStringLiteral("select itemid, userid from log")), QStringList{"C1|0000"});
    EXPECT_EQ(messages().filter(QStringLiteral("s Are Missing From The Database - Now providing a list")).size(), 1)
        << messages().join("|").toStdString();
    pickers::ListWindow *picker = pickers::ListWindow::current();
    ASSERT_TRUE(picker && picker->isVisible());
    ASSERT_TRUE(picker->ListBox1O());
    ASSERT_EQ(picker->ListBox1O()->ListCount(), 1);
    EXPECT_EQ(picker->ListBox1O()->Cell(0, 0), QStringLiteral("NOPE9"));
    EXPECT_EQ(picker->StaticText1()->text(), QStringLiteral("Missing ID's from database"));
    EXPECT_EQ(picker->PushButton1()->text(), QStringLiteral("Save List"));
    // The list shows its heading row, and no heading was given for the ids:
    // every heading reads blank, none as a column number.
    kinds::Listbox *missing = picker->ListBox1O();
    EXPECT_TRUE(missing->hasHeading());
    ASSERT_GT(missing->columnCount(), 1);
    for (int c = 0; c < missing->columnCount(); ++c)
        EXPECT_EQ(missing->model()->headerData(c, Qt::Horizontal).toString(), QString()) << "column " << c;
    picker->close();
}

// ---- Keys ----

TEST(KeyReplay, EachCharacterArrivesAsItself)
{
    QWidget w;
    auto *field = new QLineEdit(&w);
    w.show();
    QApplication::setActiveWindow(&w);
    field->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), field);
    handheld::sendkeys(QStringLiteral("ABC!{1\n\x01"));
    EXPECT_EQ(field->text(), QStringLiteral("ABC!{1"));
    // Every printable character, a Return at CR.
    field->clear();
    QString all;
    for (int c = 32; c <= 126; ++c)
        all += QChar(c);
    int returns = 0;
    QObject::connect(field, &QLineEdit::returnPressed, [&] { ++returns; });
    handheld::sendkeys(all + QStringLiteral("\r"));
    EXPECT_EQ(field->text(), all);
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(handheld::keycodes2()['a'], int(Qt::Key_A));
    EXPECT_EQ(handheld::keycodes2()['{'], int(Qt::Key_BraceLeft));
}

} // namespace
