// The item, user, location and booking pages as their own libraries add
// them to the window: laid out from their tables (no bare stand-in
// controls), a record shown by the record layer lands in the page's visible
// fields, and under an X server each page with its record is grabbed to PNG
// to look at. Leaving an edit by quitting or closing the window is the whole
// program's (its menu command and its closing routine), on its wiring.
#include "wiredpages.h"
#include "pages/pagelinks.h"
#include "support/painted.h"
#include "x11driver.h"
#include "support/testclock.h"

#include "pages/booking/bookingpage.h"
#include "pages/details/detailpages.h"
#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "records/bookingforms.h"
#include "records/datastore.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"
#include "uicommon/LimitedField.h"

#include <QApplication>
#include <QDir>
#include <QList>
#include <QFontMetrics>
#include <QPixmap>
#include <QStyle>
#include <QTest>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// A user with a loan of the item A7, and a location, over either wiring.
template <class Wiring>
class ShownRecords : public Wiring {
protected:
    void addRecords()
    {
        this->addUser("U1", "Ann", "Lee");
        this->addItem("A7", "OUT", "3", "U1", "Kettle");
        this->addLoan("A7", "U1", 1);
        ASSERT_TRUE(this->exec(init::dbNames.locbase,
                               "INSERT INTO locations (locfield0, locfield1, locfield17) VALUES (?, ?, ?)",
                               {"L1", "Store", "Top shelf"}));
    }
    static mainwin::main &w() { return mainwin::instance(); }
    // Shows the page and says whether the control is visible on it, inside
    // the window.
    static bool shownOn(int value, QWidget *c)
    {
        w().TabPanel1()->setValue(value);
        const QRect r(c->mapTo(w().content(), QPoint(0, 0)), c->size());
        return c->isVisibleTo(w().content()) && QRect(QPoint(0, 0), w().content()->size()).contains(r);
    }
};

// The details pages and the booking page, added by their libraries, over
// the window's sides for the layers below.
class DetailPages : public ShownRecords<bookingtest::Databases> {
protected:
    void SetUp() override
    {
        pagetest::unlink();
        bookingpage::link();
        details::link();
        pagetest::linkWindow();
        setUpDatabases(0);
        if (HasFatalFailure() || IsSkipped())
            return;
        pagetest::loadPreferences();
        init::data1title = "item";
        init::data2title = "user";
        init::data3title = "location";
        addRecords();
    }
    void TearDown() override
    {
        bookingtest::Databases::TearDown();
        pagetest::unlink();
    }
};

// The same pages in the whole program, for what the program around them
// does: its Quit command and its closing routine.
class DetailPagesInProgram : public ShownRecords<apptest::WiredPages> {
protected:
    void prepare() override { addRecords(); }
};

TEST_F(DetailPages, EveryControlOfTheFourPagesIsLaidOut)
{
    mainwin::main &m = w();
    EXPECT_TRUE(m.buildIssues().isEmpty()) << m.buildIssues().join("\n").toStdString();
    const std::initializer_list<QObject *> controls = {
        m.Itemfield(0),    m.Itemfield(36), m.Fieldlabel(125), m.PopupArrow1(14), m.DetailPanel(), m.ListBox2(),
        m.Box5(0),         m.Userfield(20), m.Userfield(26),   m.usrPopupData(16), m.ListBox4(),   m.Box4(31),
        m.Userfield(92),   m.locPopupData(0), m.ListBox3(),    m.Box4(8),          m.locDetNext(), m.itemid(),
        m.userid(),        m.ListBox9(),    m.Canvas18(),      m.BookingBox(),     m.transactionid()};
    for (QObject *c : controls) {
        ASSERT_NE(c, nullptr);
        EXPECT_FALSE(mainwin::main::isPlaceholder(c)) << c->objectName().toStdString();
    }
    // The personality the preference load applied names the rows of the
    // three pages (their design captions are field numbers and "11").
    EXPECT_EQ(m.Fieldlabel(0)->text(), "Asset Number");
    EXPECT_EQ(m.Fieldlabel(1)->text(), "Description");
    for (int i : {9, 10, 75, 76})
        EXPECT_NE(m.Fieldlabel(i)->text(), "11") << i;
    // The value-list arrow of the detail panel's fifth page is never shown.
    m.TabPanel1()->setValue(4);
    for (int page = 0; page < 3; ++page) {
        m.DetailPanel()->setValue(page);
        m.PopupArrow1(15)->setVisible(true);
        EXPECT_FALSE(m.PopupArrow1(15)->isVisibleTo(m.content())) << page;
    }
}

TEST_F(DetailPages, ARecordShownFillsThePageItIsShownOn)
{
    mainwin::main &m = w();
    auto item = [&m](int i) { return std::function<QString()>([&m, i] { return m.Itemfield(i)->text(); }); };
    auto user = [&m](int i) { return std::function<QString()>([&m, i] { return m.Userfield(i)->text(); }); };
    // Each kind's record: what its page then reads, a field shown on the
    // page and one that is not on it.
    const struct {
        const char *id, *table;
        QList<std::pair<std::function<QString()>, QString>> reads;
        int page;
        QWidget *onPage, *offPage;
    } records[] = {
        {"A7", "items", {{item(0), "A7"}, {item(1), "Kettle"}, {item(29), "3"}}, 4, m.Itemfield(1), m.Itemfield(8)},
        {"U1",
         "users",
         {{user(0), "U1"}, {user(2), "Ann"}, {user(3), "Lee"}, {[&m] { return m.ListBox4()->Cell(0, 2); }, "A7"}},
         5,
         m.Userfield(3),
         nullptr},
        {"L1", "locations", {{user(75), "L1"}, {user(76), "Store"}, {user(92), "Top shelf"}}, 7, m.Userfield(76),
         m.Userfield(1)},
    };
    for (const auto &r : records) {
        SCOPED_TRACE(r.table);
        datastore::dbitemgoto(QLatin1String(r.id), QLatin1String(r.table), 0);
        for (const auto &[read, expected] : r.reads)
            EXPECT_EQ(read(), expected);
        EXPECT_TRUE(shownOn(r.page, r.onPage));
        if (r.offPage)
            EXPECT_FALSE(shownOn(r.page, r.offPage));
    }
}

TEST_F(DetailPages, TheCommandBarsStayAtTheFootAndApartWhenTheWindowGrows)
{
    mainwin::main &m = w();
    struct Bar {
        int value;
        QList<ButtonBox *> buttons; // left to right at design
    };
    const QList<Bar> bars = {{4, {m.Box4(15), m.Box4(16), m.Box4(17), m.Box4(30), m.Box4(14)}},
                             {5, {m.Box4(12), m.Box4(13), m.Box4(31), m.Box4(11)}},
                             {7, {m.Box4(32), m.Box4(10), m.Box4(8), m.Box4(9)}}};
    for (const Bar &b : bars) {
        // A page change sizes the window to its page; the user then widens it.
        m.TabPanel1()->setValue(b.value);
        m.setContentSize(1500, 900);
        int right = 0;
        for (ButtonBox *button : b.buttons) {
            const QRect r(button->mapTo(m.content(), QPoint(0, 0)), button->size());
            EXPECT_EQ(r.top(), 868) << b.value << " " << button->text().toStdString();
            EXPECT_GT(r.left(), right) << b.value << " " << button->text().toStdString();
            right = r.right();
        }
    }
    m.setContentSize(1023, 600);
}

// An edit typed into the item page and then left by the ways a user leaves
// a record: it is stored, never dropped. Quitting (Ctrl+Q) and closing the
// window end the program, whose closing routine commits the page; a find
// replaces the page and commits it first.
TEST_F(DetailPagesInProgram, AnEditLeftUnsavedIsStoredByQuitCloseOrAFind)
{
    QList<int> quits;
    testutil::onQuit([&quits](int code) { quits << code; });
    const struct {
        const char *how, *typed;
        std::function<void(mainwin::main &)> leave;
        bool quits;
    } ways[] = {
        {"Ctrl+Q", " Red", [](mainwin::main &m) { QTest::keyClick(&m, Qt::Key_Q, Qt::ControlModifier); }, true},
        {"window closed", " Blue", [](mainwin::main &m) { m.close(); }, true},
        {"find", " Green",
         [](mainwin::main &m) {
             m.Search()->setFocus();
             QTest::keyClicks(m.Search(), "Lee");
             QTest::keyClick(m.Search(), Qt::Key_Return);
         },
         false},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.how);
        quits.clear();
        init::quitcode = -1;
        mainwin::main &m = w();
        m.show();
        QApplication::setActiveWindow(&m);
        m.TabPanel1()->setValue(4);
        datastore::dbitemgoto("A7", "items", 0);
        const QString expected =
            value(init::dbNames.itemsbase, "SELECT itemfield1 FROM items WHERE itemfield0 = 'A7'") + way.typed;
        m.Itemfield(1)->setFocus();
        m.Itemfield(1)->end(false);
        QTest::keyClicks(m.Itemfield(1), QString::fromLatin1(way.typed));
        way.leave(m);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield1 FROM items WHERE itemfield0 = 'A7'"), expected);
        EXPECT_EQ(quits, way.quits ? QList<int>{0} : QList<int>{});
        EXPECT_EQ(mainwin::exists(), !way.quits);
    }
    init::quitcode = -1;
    testutil::onQuit(nullptr);
}

// The user page's current items and the location page's items show a
// loan's dates whole, not cut to "2026-0…": the booked and the due-back
// date, in the lists' own font with the margins their cells keep.
TEST_F(DetailPagesInProgram, TheUserAndLocationListsShowTheirDatesWhole)
{
    // A7, out to U1 since 2026-03-01, is kept at L1 and due back 2026-03-15.
    ASSERT_TRUE(exec(init::dbNames.itemsbase,
                     "UPDATE items SET itemfield35 = 'L1', itemfield10 = '2026-03-01', itemfield11 = '10:00', "
                     "itemfield9 = '2026-03-15' WHERE itemfield0 = 'A7'"));
    mainwin::main &m = w();
    m.show();
    const struct {
        const char *id, *table;
        int page;
        kinds::Listbox *list;
        const char *booked, *due;
    } records[] = {
        {"U1", "users", 5, m.ListBox4(), "2026-03-01", "2026-03-01"},
        {"L1", "locations", 7, m.ListBox3(), "2026-03-01", "2026-03-15"},
    };
    for (const auto &r : records) {
        SCOPED_TRACE(r.table);
        m.TabPanel1()->setValue(r.page);
        datastore::dbitemgoto(QLatin1String(r.id), QLatin1String(r.table), 0);
        kinds::Listbox *list = r.list;
        ASSERT_EQ(list->Cell(0, 2), "A7");
        EXPECT_EQ(list->Cell(0, 0), r.booked);
        EXPECT_EQ(list->Cell(0, 4), r.due);
        const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
        for (int c : {0, 4}) {
            const QString text = list->Cell(0, c);
            EXPECT_LE(QFontMetrics(list->font()).horizontalAdvance(text) + 2 * margin, list->columnWidth(c))
                << "column " << c << ": " << text.toStdString();
        }
    }
}

// At 3 pm on 10 March the location page's items paint red the loans past
// due: by the day before today, by the hour once the hour has passed (the
// due box holds only the day; the hidden last column the moment), and a
// loan imported with its date in another system's words by its moment,
// which the day rule could not read (those two stayed black). An item brought back never turns red.
// The hirer's own page paints its current items by the same rule (the
// imported loan stayed black there).
TEST_F(DetailPagesInProgram, TheLocationsItemsAreRedOncePastTheirDueMoment)
{
    const QDate today(2026, 3, 10);
    testutil::setClock([today] { return QDateTime(today, QTime(15, 0)); });
    auto moment = [](QDate d, QTime t) {
        return QString::number(datastore::bookingforms::totalsecondsof(QDateTime(d, t)));
    };
    const struct {
        const char *id, *status;
        QString due, moment;
        bool red;
    } items[] = {
        {"H4", "OUT", "2026-03-10", moment(today, QTime(11, 0)), true},
        {"H12", "OUT", "2026-03-10", moment(today, QTime(19, 0)), false},
        {"DT", "OUT", "2026-03-10", moment(today, QTime(0, 0)), false},
        {"DY", "OUT", "2026-03-09", moment(today.addDays(-1), QTime(0, 0)), true},
        {"IM", "OUT", QString::fromUtf8("9. März 2026"), moment(today.addDays(-1), QTime(12, 0)), true},
        {"IF", "OUT", QString::fromUtf8("11. März 2026"), moment(today.addDays(1), QTime(12, 0)), false},
        {"BK", "IN", "2026-03-01", moment(QDate(2026, 3, 1), QTime(0, 0)), false},
    };
    for (const auto &i : items) {
        addItem(i.id, i.status, "1", "U1", QString("Drill %1").arg(i.id));
        ASSERT_TRUE(exec(init::dbNames.itemsbase,
                         "UPDATE items SET itemfield35 = 'L1', itemfield10 = '2026-03-01', itemfield9 = ?, "
                         "itemfield17 = ? WHERE itemfield0 = ?",
                         {i.due, i.moment, QString(i.id)}));
        if (QLatin1String(i.status) == QLatin1String("OUT"))
            addLoan(i.id, "U1", 1, i.due);
    }
    mainwin::main &m = w();
    m.show();
    // The ids a list lists, and those whose id cell holds a red pixel.
    auto painted = [](kinds::Listbox *list, QStringList &listed, QStringList &red) {
        ASSERT_TRUE(testutil::waitForPaint(list->viewport()));
        const QImage shown = list->viewport()->grab().toImage();
        for (int r = 0; r < list->ListCount(); ++r) {
            listed << list->Cell(r, 2);
            const QRect cell = list->visualItemRect(list->item(r, 2));
            bool found = false;
            for (int x = cell.left(); x <= cell.right() && !found; ++x)
                for (int y = cell.top(); y <= cell.bottom() && !found; ++y) {
                    const QColor c = shown.pixelColor(x, y);
                    found = c.red() > 180 && c.green() < 100 && c.blue() < 100;
                }
            if (found)
                red << list->Cell(r, 2);
        }
        listed.sort();
        red.sort();
    };
    QStringList all, out, late;
    for (const auto &i : items) {
        all << i.id;
        if (QLatin1String(i.status) == QLatin1String("OUT"))
            out << i.id;
        if (i.red)
            late << i.id;
    }
    // The fixture's loan of A7, due on 1 March, is U1's too.
    const struct {
        const char *id, *table;
        int page;
        kinds::Listbox *list;
        QStringList listed, red;
    } pages[] = {{"L1", "locations", 7, m.ListBox3(), all, late},
                 {"U1", "users", 5, m.ListBox4(), out + QStringList{"A7"}, late + QStringList{"A7"}}};
    for (const auto &p : pages) {
        SCOPED_TRACE(p.table);
        m.TabPanel1()->setValue(p.page);
        datastore::dbitemgoto(QLatin1String(p.id), QLatin1String(p.table), 0);
        QStringList listed, red, want = p.listed, wantRed = p.red;
        painted(p.list, listed, red);
        want.sort();
        wantRed.sort();
        EXPECT_EQ(listed, want);
        EXPECT_EQ(red, wantRed);
    }
    testutil::setClock({});
}

// Grabs the booking, item, user and location pages with a record shown to
// HX_BINARY_DIR/pages/app-value<N>.png, to look at.
TEST_F(DetailPages, ScreenshotsX11)
{
    if (!apptest::onX11())
        HX_MISSING("the page screenshots need an X server");
    mainwin::main &m = w();
    QDir dir;
    ASSERT_TRUE(apptest::showForPictures(m, &dir));
    const struct {
        int value;
        const char *kind, *id;
    } shots[] = {{4, "items", "A7"}, {5, "users", "U1"}, {7, "locations", "L1"}, {1, "", ""}};
    for (const auto &s : shots) {
        if (*s.kind)
            datastore::dbitemgoto(QLatin1String(s.id), QLatin1String(s.kind), 0);
        m.TabPanel1()->setValue(s.value);
        ASSERT_TRUE(testutil::waitForPaint(m.content()));
        const QString path = dir.filePath(QStringLiteral("app-value%1.png").arg(s.value));
        EXPECT_TRUE(m.content()->grab().save(path, "PNG")) << path.toStdString();
    }
}

} // namespace
