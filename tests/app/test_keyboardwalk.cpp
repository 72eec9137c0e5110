// The program from the keyboard alone, after a normal start. The details
// pages: a record made from the File menu's key, its boxes filled one after
// another with Tab or Return between them, the page left with the
// Navigation menu's key, and the stored row read back. The default
// personality leaves some rows of the user and item pages unnamed, so their
// boxes are hidden; the walk must carry on past them to the boxes below.
// The settings window and the main window's pages: Tab stops only where
// the user can see the focus.
#include "appfixture.h"
#include "records/bookingtables.h"

#include "mainwindow/kinds.h"
#include "settings/settingswindow.h"
#include "uicommon/LimitedField.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

using namespace apptest;

namespace {

class KeyboardWalk : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(startAsMainWires());
        QApplication::setActiveWindow(&w());
        rec.ui.clear();
    }
    static mainwin::main &w() { return mainwin::instance(); }
    // A menu command by its key, as the menu bar holds it.
    static void menuKey(const char *name)
    {
        auto *item = w().findChild<QAction *>(QLatin1String(name));
        ASSERT_NE(item, nullptr) << name;
        ASSERT_FALSE(item->shortcut().isEmpty()) << name;
        item->trigger();
    }
    static QWidget *focused() { return QApplication::focusWidget(); }
    // Text typed into the box that has the keyboard, then KEY.
    static void typeThen(const QString &text, Qt::Key key)
    {
        QWidget *box = focused();
        ASSERT_NE(box, nullptr);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, key);
    }
};

// A new user typed box by box with Tab: every box the page shows takes its
// text, the e-mail and notes boxes below the unnamed rows too, and a Tab in
// the notes box goes round to the title box.
TEST_F(KeyboardWalk, TabReachesEveryUserBoxTheCommitStoresThemAll)
{
    ASSERT_NO_FATAL_FAILURE(menuKey("FileUser"));
    ASSERT_EQ(w().TabPanel1()->value(), 5);
    const QString id = w().Userfield(0)->text();
    ASSERT_FALSE(id.isEmpty());
    ASSERT_EQ(focused(), w().Userfield(0));

    // The column top to bottom as the page shows it.
    QList<int> shown;
    for (int n : {1, 2, 3, 4, 5, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20})
        if (w().Userfield(n)->isVisibleTo(&w()))
            shown << n;
    ASSERT_TRUE(shown.contains(19) && shown.contains(20));
    ASSERT_LT(shown.size(), 17) << "the default personality names every row: nothing hidden to step over";

    QTest::keyClick(focused(), Qt::Key_Tab);
    for (int n : shown) {
        ASSERT_EQ(focused(), w().Userfield(n)) << "the Tab before box " << n;
        ASSERT_NO_FATAL_FAILURE(typeThen(QStringLiteral("V%1").arg(n), Qt::Key_Tab));
    }
    EXPECT_EQ(focused(), w().Userfield(1)) << "a Tab in the notes box goes round to the first box";

    ASSERT_NO_FATAL_FAILURE(menuKey("NavigationGotoMainMenu"));
    ASSERT_EQ(w().TabPanel1()->value(), 0);
    QStringList columns, expected;
    for (int n : shown) {
        columns << QStringLiteral("userfield%1").arg(n);
        expected << QStringLiteral("V%1").arg(n);
    }
    EXPECT_EQ(bookingdb::rows(init::dbNames.userbase,
                              QStringLiteral("SELECT %1 FROM users WHERE userfield0 = ?").arg(columns.join(" || '|' || ")), {id}),
              QStringList{expected.join('|')});
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// Return in the last named box of the item column, above the unnamed rows,
// goes on round to the description box, as Return in the last box of the
// column does; both texts are stored.
TEST_F(KeyboardWalk, ReturnInTheLastNamedItemBoxGoesRoundToTheDescription)
{
    ASSERT_NO_FATAL_FAILURE(menuKey("FileNew"));
    ASSERT_EQ(w().TabPanel1()->value(), 4);
    const QString id = w().Itemfield(0)->text();
    ASSERT_FALSE(id.isEmpty());

    int last = 25;
    while (last > 19 && !w().Itemfield(last)->isVisibleTo(&w()))
        --last;
    ASSERT_LT(last, 25) << "the default personality names every row: nothing hidden to step over";
    w().Itemfield(last)->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(focused(), w().Itemfield(last));
    ASSERT_NO_FATAL_FAILURE(typeThen(QStringLiteral("LAST"), Qt::Key_Return));
    ASSERT_EQ(focused(), w().Itemfield(1));
    ASSERT_NO_FATAL_FAILURE(typeThen(QStringLiteral("DRILL"), Qt::Key_Return));
    EXPECT_EQ(focused(), w().Itemfield(2));

    ASSERT_NO_FATAL_FAILURE(menuKey("NavigationGotoMainMenu"));
    ASSERT_EQ(w().TabPanel1()->value(), 0);
    EXPECT_EQ(bookingdb::rows(init::dbNames.itemsbase,
                              QStringLiteral("SELECT itemfield1 || '|' || itemfield%1 FROM items WHERE itemfield0 = ?").arg(last),
                              {id}),
              QStringList{QStringLiteral("DRILL|LAST")});
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// The history's date range on the item page's status pane: the "and" box
// comes first in the Tab order, and a Tab in the "Records Between" box puts
// the keyboard in the "and" box, not back in the box it left.
TEST_F(KeyboardWalk, TabInTheRangesStartBoxGoesToItsEndBox)
{
    ASSERT_NO_FATAL_FAILURE(menuKey("FileNew"));
    ASSERT_EQ(w().TabPanel1()->value(), 4);
    QLineEdit *start = w().datesearchstart(), *end = w().datesearchend();
    ASSERT_TRUE(start->isVisibleTo(&w()) && end->isVisibleTo(&w()));
    end->setFocus(Qt::MouseFocusReason);
    ASSERT_NO_FATAL_FAILURE(typeThen(QStringLiteral("31 Dec 2026"), Qt::Key_Tab));
    ASSERT_EQ(focused(), start);
    ASSERT_NO_FATAL_FAILURE(typeThen(QStringLiteral("1 Dec 2026"), Qt::Key_Tab));
    EXPECT_EQ(focused(), end);
    EXPECT_EQ(start->text(), QStringLiteral("1 Dec 2026"));
    EXPECT_EQ(end->text(), QStringLiteral("31 Dec 2026"));
}

// The settings window opened from the Navigation menu's key, on the page it
// opens at: Tab from the last check box of the booking tab and on round the
// window never puts the keyboard in a control parked outside the window,
// and comes back round to where it started; Shift+Tab steps back the same
// way. A key typed at each stop lands in a control the user can see.
TEST_F(KeyboardWalk, TabInTheSettingsWindowStopsOnlyWhereTheWindowShows)
{
    ASSERT_NO_FATAL_FAILURE(menuKey("NavigationPreferences"));
    ASSERT_TRUE(settingsui::settings::isOpen(false));
    settingsui::settings *s = settingsui::settings::instance(false);
    auto closeIt = qScopeGuard([] {
        if (settingsui::settings::isOpen(false))
            delete settingsui::settings::instance(false);
    });
    s->activateWindow();
    QApplication::setActiveWindow(s);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(s));
    auto *last = qobject_cast<QWidget *>(s->control(QStringLiteral("CheckBox5")));
    ASSERT_NE(last, nullptr);
    ASSERT_TRUE(last->isVisible()) << "the window opens on the booking tab";
    const QRect shown = s->rect();
    auto onScreen = [&](QWidget *f) { return f && shown.intersects(QRect(f->mapTo(s, QPoint(0, 0)), f->size())); };

    for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        last->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(focused(), last);
        bool round = false;
        for (int i = 0; i < 80 && !round; ++i) {
            QTest::keyClick(focused(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            QWidget *f = focused();
            ASSERT_NE(f, nullptr);
            ASSERT_EQ(f->window(), s);
            ASSERT_TRUE(onScreen(f)) << (key == Qt::Key_Tab ? "Tab " : "Shift+Tab ") << i + 1 << " went to "
                                     << f->objectName().toStdString() << " at " << f->mapTo(s, QPoint(0, 0)).x() << ","
                                     << f->mapTo(s, QPoint(0, 0)).y() << ", outside the window";
            round = f == last;
        }
        EXPECT_TRUE(round) << "the Tab order never came back round to the check box";
    }
}

} // namespace

namespace {

// The part of a control the window shows: inside the window and inside
// every container on the way up (a page clips what is parked off it).
QRect shownPart(QWidget *window, QWidget *f)
{
    QRect seen = window->rect().intersected(QRect(f->mapTo(window, QPoint(0, 0)), f->size()));
    for (QWidget *p = f->parentWidget(); p && p != window; p = p->parentWidget())
        seen = seen.intersected(QRect(p->mapTo(window, QPoint(0, 0)), p->size()));
    return f->isVisibleTo(window) ? seen : QRect();
}

// The record list and the label editor's page, each opened by its menu
// key: Tab and Shift+Tab from where the page puts the
// keyboard never stop in a control the editor or the record list keeps
// parked off the window (the margin boxes, the point size, the text and
// field-list boxes of the editor's panels), where a key typed next changed
// a layout unseen. Both come back round to where they started.
TEST_F(KeyboardWalk, TabOnThePagesStopsOnlyWhereTheWindowShows)
{
    struct Case {
        const char *menu;
        int page;
    };
    const Case cases[] = {{"NavigationListOverdueItems", 3}, {"NavigationReports", 2}};
    for (const Case &c : cases) {
        ASSERT_NO_FATAL_FAILURE(menuKey(c.menu));
        ASSERT_EQ(w().TabPanel1()->value(), c.page) << c.menu;
        QWidget *start = focused();
        ASSERT_NE(start, nullptr) << c.menu;
        ASSERT_FALSE(shownPart(&w(), start).isEmpty()) << c.menu << " put the keyboard in " << start->objectName().toStdString();
        for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            start->setFocus(Qt::MouseFocusReason);
            bool round = false;
            QStringList stops;
            for (int i = 0; i < 40 && !round; ++i) {
                QTest::keyClick(focused(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                QWidget *f = focused();
                ASSERT_NE(f, nullptr);
                stops << f->objectName();
                ASSERT_FALSE(shownPart(&w(), f).isEmpty())
                    << c.menu << (key == Qt::Key_Tab ? ": Tab " : ": Shift+Tab ") << i + 1 << " went to "
                    << f->objectName().toStdString() << " at " << f->mapTo(&w(), QPoint(0, 0)).x() << ","
                    << f->mapTo(&w(), QPoint(0, 0)).y() << ", where the window does not show it, after "
                    << stops.join(' ').toStdString();
                round = f == start;
            }
            EXPECT_TRUE(round) << c.menu << ": the Tab order never came back round: " << stops.join(' ').toStdString();
        }
    }
}

} // namespace
