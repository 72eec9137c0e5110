// The item page's boxes of the shipped personality as a new user meets them
// after a normal start: a pick-only box ("Popup Only", Category) shows its
// list button, lets Return move on and opens its list from the keyboard; a
// date box (Warranty Expires) takes a typed date and offers the calendar.
// What was typed and picked is read back from the saved item.
#include "appfixture.h"
#include "records/bookingforms.h"
#include "records/bookingtables.h"

#include "app/menucommands.h"
#include "mainwindow/kinds.h"
#include "personality/applypersonality.h"
#include "personality/personalityfiles.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/CalBlock.h"
#include "uicommon/ChoiceWindow.h"
#include "uicommon/LimitedField.h"
#include "uicommon/uicommon.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

using namespace apptest;

namespace {

class ItemFieldTypes : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(startWithTheMenus());
        mainwin::main &m = mainwin::instance();
        QApplication::setActiveWindow(&m);
        // Items > New Item, as the toolbar's menu is chosen.
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("New Item")));
        QTest::mousePress(m.Box2(2), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(m.Box2(2), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_EQ(m.TabPanel1()->value(), 4);
        rec.ui.clear();
    }
    static mainwin::main &w() { return mainwin::instance(); }
    static QToolButton *buttonOf(LimitedField *box, const char *name)
    {
        for (QAction *a : box->actions())
            if (a->objectName() == QLatin1String(name))
                for (QToolButton *b : box->findChildren<QToolButton *>())
                    if (b->defaultAction() == a)
                        return b;
        return nullptr;
    }
};

TEST_F(ItemFieldTypes, APickOnlyBoxShowsItsListAndReturnMovesOn)
{
    LimitedField *description = w().Itemfield(1), *category = w().Itemfield(2);
    ASSERT_EQ(category->fieldType(), "Popup Only");
    ASSERT_FALSE(category->PopupValues.isEmpty());
    // It shows what it is: a list button, and a hint saying so.
    QToolButton *list = buttonOf(category, "pickButton");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->isVisible());
    EXPECT_FALSE(category->toolTip().isEmpty());

    description->setFocus();
    QTest::keyClicks(description, "Drill");
    QTest::keyClick(description, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), category);
    // Typing is not taken; Return moves on to the next box.
    QTest::keyClicks(category, "xyz");
    EXPECT_EQ(category->text(), "");
    QTest::keyClick(category, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w().Itemfield(3));

    // Back in it, Space opens the list; the row chosen is the box's text.
    category->setFocus();
    QStringList offered;
    {
        uicommon::ScopedMenuChooser chooser([&](QMenu *menu, const QPoint &p) {
            offered = uicommon::menuTexts(menu);
            return uicommon::chooseRow(1)(menu, p);
        });
        QTest::keyClick(category, Qt::Key_Space);
    }
    EXPECT_EQ(offered, category->PopupValues);
    ASSERT_GE(offered.size(), 2);
    EXPECT_EQ(category->text(), offered.at(1));
    // The list button offers the same list.
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseRow(0));
        QTest::mouseClick(list, Qt::LeftButton);
    }
    EXPECT_EQ(category->text(), offered.at(0));

    App::menuCommand("NavigationGotoMainMenu");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_EQ(bookingdb::rows(init::dbNames.itemsbase, "SELECT itemfield2 FROM items WHERE itemfield1 = 'Drill'"),
              QStringList{offered.at(0)});
}

// A value picked from the list that is longer than the box is shown from
// its beginning, not from its end.
TEST_F(ItemFieldTypes, ALongPickedValueIsShownFromItsBeginning)
{
    LimitedField *category = w().Itemfield(2);
    ASSERT_EQ(category->fieldType(), "Popup Only");
    const QString value = QStringLiteral("A category whose name is much longer than the box can ever show at once");
    category->PopupValues << value;
    QToolButton *list = buttonOf(category, "pickButton");
    ASSERT_NE(list, nullptr);
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(value));
        QTest::mouseClick(list, Qt::LeftButton);
    }
    ASSERT_EQ(category->text(), value);
    EXPECT_EQ(category->cursorPosition(), 0) << "the box shows the end of the value picked";
}

TEST_F(ItemFieldTypes, ADateBoxTakesATypedDateAndOffersTheCalendar)
{
    LimitedField *description = w().Itemfield(1), *warranty = w().Itemfield(20);
    ASSERT_EQ(warranty->fieldType(), "Date");
    EXPECT_FALSE(warranty->isReadOnly());
    QToolButton *calendar = buttonOf(warranty, "calendarButton");
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(calendar->isVisible());

    description->setFocus();
    QTest::keyClicks(description, "Ladder");
    const QString typed = QLocale::system().toString(QDate(2027, 12, 31), QLocale::ShortFormat);
    warranty->setFocus();
    QTest::keyClicks(warranty, typed);
    EXPECT_EQ(warranty->text(), typed);

    // The calendar opens on the typed date's month; the 15th clicked is the
    // box's date.
    QTest::mouseClick(calendar, Qt::LeftButton);
    CalBlock *month = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("dateCalendar") && top->isVisible())
            month = top->findChild<CalBlock *>();
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->iddate(), QDate(2027, 12, 1));
    QPoint day15;
    for (int y = 0; y < 140 && day15.isNull(); ++y)
        for (int x = 0; x < 170 && day15.isNull(); ++x) {
            const CalBlock::Hit h = CalBlock::hitTest(x, y);
            if (h.kind == CalBlock::Hit::Day && month->DatesMtx()[h.column][h.row] == 15)
                day15 = QPoint(x + 3, y + 3);
        }
    ASSERT_FALSE(day15.isNull());
    QTest::mouseClick(month, Qt::LeftButton, {}, day15);
    const QString picked = QLocale::system().toString(QDate(2027, 12, 15), QLocale::ShortFormat);
    EXPECT_EQ(warranty->text(), picked);

    App::menuCommand("NavigationGotoMainMenu");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_EQ(bookingdb::rows(init::dbNames.itemsbase, "SELECT itemfield20 FROM items WHERE itemfield1 = 'Ladder'"),
              QStringList{picked});
}

// The calendar opens on the month of the date the program reads from the
// box (the page's reading of a typed date, which the depreciation and the
// fines read as the same day): under a month-first form "5.3.2027" is
// the 3rd of May there, so the calendar opens on May, not on March; a text
// that reads only with day and month swapped is no date there.
TEST_F(ItemFieldTypes, TheCalendarOpensOnTheMonthTheProgramReads)
{
    LimitedField *warranty = w().Itemfield(20);
    QToolButton *calendar = buttonOf(warranty, "calendarButton");
    ASSERT_NE(calendar, nullptr);
    const QDate today = QDate::currentDate();
    const QDate thisMonth(today.year(), today.month(), 1);
    const struct {
        const char *locale, *typed;
        QDate month;
    } cases[] = {
        {"en_US", "5.3.2027", QDate(2027, 5, 1)},   {"en_US", "5/3/2027", QDate(2027, 5, 1)},
        {"en_US", "31/12/2027", thisMonth},          // a month 31: the page refuses it
        {"en_US", "12/31/2027", QDate(2027, 12, 1)},
        {"en_US", "5-3-27", QDate(2027, 5, 1)},     {"de_DE", "5.3.2027", QDate(2027, 3, 1)},
        {"de_DE", "5/3/2027", QDate(2027, 3, 1)},   {"de_DE", "31.12.2027", QDate(2027, 12, 1)},
        {"de_DE", "12/31/2027", thisMonth},          // no date there: the page refuses it
        // A year-first form still reads three numbers ending in the year
        // day first.
        {"sv_SE", "5/3/2027", QDate(2027, 3, 1)},   {"sv_SE", "5.3.27", QDate(2027, 3, 1)},
        {"sv_SE", "2027-05-03", QDate(2027, 5, 1)},
        // What spreadsheets write besides, and a time after the date.
        {"en_GB", "2025/03/15", QDate(2025, 3, 1)}, {"de_DE", "20250315", QDate(2025, 3, 1)},
        {"en_GB", "15-Mar-2025", QDate(2025, 3, 1)}, {"de_DE", "15 Mar 2025", QDate(2025, 3, 1)},
        {"en_US", "2025-03-15 14:30", QDate(2025, 3, 1)}, {"en_US", "3/15/2025 2:30 PM", QDate(2025, 3, 1)},
    };
    struct Restore {
        QLocale was;
        ~Restore() { QLocale::setDefault(was); }
    } restore{QLocale()};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.typed);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        const QString typed = QString::fromLatin1(c.typed);
        warranty->setFocus();
        warranty->selectAll();
        QTest::keyClick(warranty, Qt::Key_Backspace);
        QTest::keyClicks(warranty, typed);
        ASSERT_EQ(warranty->text(), typed);
        const auto read = datastore::bookingforms::parsetypeddate(typed);
        EXPECT_EQ(read ? QDate(read->date().year(), read->date().month(), 1) : thisMonth, c.month);
        QTest::mouseClick(calendar, Qt::LeftButton);
        // The pop-up deletes itself once closed.
        QPointer<QWidget> popup;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("dateCalendar") && top->isVisible())
                popup = top;
        ASSERT_NE(popup, nullptr);
        CalBlock *month = popup->findChild<CalBlock *>();
        ASSERT_NE(month, nullptr);
        EXPECT_EQ(month->iddate(), c.month);
        QTest::keyClick(popup, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !popup || !popup->isVisible(); }, 2000));
    }
}

// The calendar opens on the month of the date in the box, however the user
// typed it: the system's own form, day/month/year as most users write it, or
// year first; a box without a date opens on this month.
TEST_F(ItemFieldTypes, TheCalendarOpensOnTheBoxsDate)
{
    LimitedField *warranty = w().Itemfield(20);
    QToolButton *calendar = buttonOf(warranty, "calendarButton");
    ASSERT_NE(calendar, nullptr);
    const QDate today = QDate::currentDate();
    const struct {
        QString typed;
        QDate month;
    } cases[] = {
        {QLocale::system().toString(QDate(2027, 12, 31), QLocale::ShortFormat), QDate(2027, 12, 1)},
        {QStringLiteral("31/12/2027"), QDate(2027, 12, 1)},
        {QStringLiteral("3.8.2029"), QDate(2029, 8, 1)},
        {QStringLiteral("2026-04-09"), QDate(2026, 4, 1)},
        {QString(), QDate(today.year(), today.month(), 1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        warranty->setFocus();
        warranty->selectAll();
        QTest::keyClick(warranty, Qt::Key_Backspace);
        QTest::keyClicks(warranty, c.typed);
        ASSERT_EQ(warranty->text(), c.typed);
        QTest::mouseClick(calendar, Qt::LeftButton);
        // The pop-up deletes itself once closed.
        QPointer<QWidget> popup;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("dateCalendar") && top->isVisible())
                popup = top;
        ASSERT_NE(popup, nullptr);
        CalBlock *month = popup->findChild<CalBlock *>();
        ASSERT_NE(month, nullptr);
        EXPECT_EQ(month->iddate(), c.month);
        QTest::keyClick(popup, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !popup || !popup->isVisible(); }, 2000));
    }
}

// A click on the calendar's month title puts the calendar away: the pop-up
// goes with it (no empty frame left over the page holding the mouse and the
// keyboard), the box keeps its date, the calendar opens again from its
// button, and the item is stored with the date as typed.
TEST_F(ItemFieldTypes, TheCalendarsTitleClosesItsPopUp)
{
    LimitedField *description = w().Itemfield(1), *warranty = w().Itemfield(20);
    QToolButton *calendar = buttonOf(warranty, "calendarButton");
    ASSERT_NE(calendar, nullptr);
    description->setFocus();
    QTest::keyClicks(description, "Trestle");
    warranty->setFocus();
    QTest::keyClicks(warranty, "31/12/2027");
    const auto openPopup = [&]() -> QWidget * {
        QTest::mouseClick(calendar, Qt::LeftButton);
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("dateCalendar") && top->isVisible())
                return top;
        return nullptr;
    };
    QPoint arrow, title;
    for (int x = 0; x < 170; ++x) {
        const CalBlock::Hit h = CalBlock::hitTest(x, 10);
        if (h.kind == CalBlock::Hit::NextMonth && arrow.isNull())
            arrow = QPoint(x, 10);
        if (h.kind == CalBlock::Hit::Title && title.isNull())
            title = QPoint(x + 20, 10);
    }
    ASSERT_FALSE(arrow.isNull());
    ASSERT_FALSE(title.isNull());

    // The pop-up deletes itself once closed.
    const QPointer<QWidget> popup = openPopup();
    ASSERT_NE(popup, nullptr);
    CalBlock *month = popup->findChild<CalBlock *>();
    ASSERT_NE(month, nullptr);
    QTest::mouseClick(month, Qt::LeftButton, {}, arrow);
    EXPECT_EQ(month->iddate(), QDate(2028, 1, 1));
    QTest::mouseClick(month, Qt::LeftButton, {}, title);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup || !popup->isVisible(); }, 2000));
    EXPECT_EQ(warranty->text(), "31/12/2027");

    const QPointer<QWidget> again = openPopup();
    ASSERT_NE(again, nullptr);
    CalBlock *monthAgain = again->findChild<CalBlock *>();
    ASSERT_NE(monthAgain, nullptr);
    EXPECT_TRUE(monthAgain->isVisible());
    EXPECT_EQ(monthAgain->iddate(), QDate(2027, 12, 1));
    QTest::keyClick(again, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !again || !again->isVisible(); }, 2000));

    App::menuCommand("NavigationGotoMainMenu");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_EQ(bookingdb::rows(init::dbNames.itemsbase, "SELECT itemfield20 FROM items WHERE itemfield1 = 'Trestle'"),
              QStringList{"31/12/2027"});
}

// A value list written with blanks round a value, blank lines and a final
// line end (as the personality editor keeps what was typed): the box's own
// list and the arrow beside it offer the same rows, the values trimmed and
// no blank row, and the value picked from the box is stored as the arrow
// would store it.
TEST_F(ItemFieldTypes, ABoxsListAndItsArrowOfferTheSameValues)
{
    const QString lists = personality::GetDataListFolder(QString());
    ASSERT_FALSE(lists.isEmpty());
    {
        QFile f(QDir(lists).filePath(QStringLiteral("datalist2")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("  Desk  \r\n\r\nChair\n \nDesk lamp\n");
    }
    // The settings load the personality again after its lists are edited.
    init::loadPersonality(QString());
    const QStringList want{"Desk", "Chair", "Desk lamp"};

    LimitedField *description = w().Itemfield(1), *category = w().Itemfield(2);
    description->setFocus();
    QTest::keyClicks(description, "Bench");
    QStringList fromBox, fromArrow;
    {
        uicommon::ScopedMenuChooser chooser([&](QMenu *menu, const QPoint &p) {
            fromBox = uicommon::menuTexts(menu);
            return uicommon::chooseRow(0)(menu, p);
        });
        QTest::mouseClick(category, Qt::LeftButton, {}, QPoint(5, 5));
    }
    EXPECT_EQ(fromBox, want);
    EXPECT_EQ(category->text(), "Desk");
    kinds::PopupArrow *arrow = w().PopupArrow1(1);
    ASSERT_NE(arrow, nullptr);
    ASSERT_FALSE(arrow->isHidden());
    {
        uicommon::ScopedMenuChooser chooser([&](QMenu *menu, const QPoint &) -> QAction * {
            fromArrow = uicommon::menuTexts(menu);
            return nullptr;
        });
        QTest::mousePress(arrow, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseRelease(arrow, Qt::LeftButton, {}, QPoint(3, 3));
    }
    EXPECT_EQ(fromArrow, want);

    App::menuCommand("NavigationGotoMainMenu");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_EQ(bookingdb::rows(init::dbNames.itemsbase, "SELECT itemfield2 FROM items WHERE itemfield1 = 'Bench'"),
              QStringList{"Desk"});
}


// A value list that is there but cannot be read (not text, or larger than
// any list): its arrow says so, naming the file, and offers no menu. It
// used to open nothing and say nothing. (A list in an older 8-bit encoding
// is text, and offers its words: DetailHandlersInProgram.)
TEST_F(ItemFieldTypes, AValueListThatCannotBeReadIsSaidAtItsArrow)
{
    const QString path = QDir(personality::GetDataListFolder(QString())).filePath(QStringLiteral("datalist2"));
    ASSERT_TRUE(QFileInfo(path).isFile());
    kinds::PopupArrow *arrow = w().PopupArrow1(1);
    ASSERT_NE(arrow, nullptr);
    ASSERT_FALSE(arrow->isHidden());
    const struct {
        const char *name;
        QByteArray bytes;
        const char *why;
    } cases[] = {
        {"a NUL byte", QByteArray("Desk\0Chair", 10), "it is not a text file"},
        {"too large", QByteArray((1 << 20) + 1, 'x'), "it is larger than the 1 MB a list may hold"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testutil::writeFile(path, c.bytes));
        rec.ui.clear();
        bool offered = false;
        {
            uicommon::ScopedMenuChooser chooser([&](QMenu *, const QPoint &) -> QAction * {
                offered = true;
                return nullptr;
            });
            QTest::mousePress(arrow, Qt::LeftButton, {}, QPoint(3, 3));
            QTest::mouseRelease(arrow, Qt::LeftButton, {}, QPoint(3, 3));
        }
        EXPECT_FALSE(offered);
        EXPECT_EQ(rec.ui.messages(),
                  QStringList{QStringLiteral("The list of values for this field could not be read from \"%1\": %2. "
                                             "Make it a plain text file with one value a line.")
                                  .arg(QDir::toNativeSeparators(path), QLatin1String(c.why))});
    }
}

// The same list met in the popup-list mode, whose arrow opens the list's
// editor: the editor is not opened over it (its Save would have put the
// text it showed, the bytes it could not read dropped or replaced, in
// place of the file), and the file stays as it was.
TEST_F(ItemFieldTypes, AValueListThatCannotBeReadIsNotOpenedInItsEditor)
{
    const QString path = QDir(personality::GetDataListFolder(QString())).filePath(QStringLiteral("datalist2"));
    app::menuparts()->dopreferences(QStringLiteral("Set Item Popup Lists"));
    ASSERT_FALSE(w().itemlabels()->isHidden());
    kinds::PopupArrow *arrow = w().PopupArrow1(1);
    ASSERT_NE(arrow, nullptr);
    const struct {
        const char *name;
        QByteArray bytes;
        const char *why;
    } cases[] = {
        {"a NUL byte", QByteArray("Desk\0Chair", 10), "it is not a text file"},
        {"a folder", QByteArray(), "a folder of that name is in its place"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path);
        if (c.bytes.isEmpty())
            ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/in the way")));
        else
            ASSERT_TRUE(testutil::writeFile(path, c.bytes));
        rec.ui.clear();
        QTest::mousePress(arrow, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseRelease(arrow, Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_TRUE(!ChoiceWindow::openWindow() || !ChoiceWindow::openWindow()->isVisible());
        EXPECT_EQ(rec.ui.messages(),
                  QStringList{QStringLiteral("The list \"%1\" could not be read (%2), so it cannot be edited here. "
                                             "Make it a plain text file with one value a line.")
                                  .arg(QDir::toNativeSeparators(path), QLatin1String(c.why))});
        if (c.bytes.isEmpty())
            EXPECT_TRUE(QDir(path).removeRecursively());
        else
            EXPECT_EQ(testutil::readFile(path), c.bytes);
    }
}

// A list an older program wrote in an 8-bit encoding, whose arrow offers
// its words, opens in its editor with the same words (it used to be refused
// as not text); a line added and saved leaves the list as UTF-8 with its
// accents and its own line ends.
TEST_F(ItemFieldTypes, AValueListInAnOlderEncodingIsEditedWithItsAccents)
{
    const QString path = QDir(personality::GetDataListFolder(QString())).filePath(QStringLiteral("datalist2"));
    app::menuparts()->dopreferences(QStringLiteral("Set Item Popup Lists"));
    ASSERT_FALSE(w().itemlabels()->isHidden());
    kinds::PopupArrow *arrow = w().PopupArrow1(1);
    ASSERT_NE(arrow, nullptr);
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"Windows-1252", QByteArray("Caf\xe9\r\nD\xfcsseldorf")},
        {"Mac Roman", QByteArray("Caf\x8e\r\nD\x9fsseldorf")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(testutil::writeFile(path, c.bytes));
        rec.ui.clear();
        QTest::mousePress(arrow, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseRelease(arrow, Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        QPointer<ChoiceWindow> editor = ChoiceWindow::openWindow();
        ASSERT_TRUE(editor && editor->isVisible());
        QPlainTextEdit *text = editor->EditField1();
        EXPECT_EQ(text->toPlainText(), QStringLiteral("Caf\u00e9\nD\u00fcsseldorf"));
        text->setFocus();
        QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(text, Qt::Key_Return);
        QTest::keyClicks(text, "Lamp");
        QTest::mouseClick(editor->PushButton1(), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(!editor || !editor->isVisible());
        EXPECT_EQ(testutil::readFile(path), QByteArray("Caf\xc3\xa9\r\nD\xc3\xbcsseldorf\r\nLamp"));
    }
}

// The list a pick-only box offers is the one its list editor stored: the
// user edits the Category list in the popup-list mode, goes back to entry
// and clicks the box.
TEST_F(ItemFieldTypes, APickOnlyBoxOffersTheListItsEditorSaved)
{
    LimitedField *description = w().Itemfield(1), *category = w().Itemfield(2);
    ASSERT_EQ(category->fieldType(), "Popup Only");
    // The mode the preferences command "Set Item Popup Lists" starts.
    app::menuparts()->dopreferences(QStringLiteral("Set Item Popup Lists"));
    ASSERT_FALSE(w().itemlabels()->isHidden());
    kinds::PopupArrow *arrow = w().PopupArrow1(1);
    ASSERT_NE(arrow, nullptr);
    QTest::mousePress(arrow, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseRelease(arrow, Qt::LeftButton, {}, QPoint(3, 3));
    QPointer<ChoiceWindow> editor = ChoiceWindow::instance();
    ASSERT_TRUE(editor && editor->isVisible());
    editor->EditField1()->setFocus();
    QTest::keyClick(editor->EditField1(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor->EditField1(), "Hammer");
    QTest::keyClick(editor->EditField1(), Qt::Key_Return);
    QTest::keyClicks(editor->EditField1(), "Saw");
    QTest::mouseClick(editor->PushButton1(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(!editor || !editor->isVisible());

    // Back to entry mode on a new item, as the toolbar's menu is chosen.
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("New Item")));
        QTest::mousePress(w().Box2(2), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(w().Box2(2), Qt::LeftButton, {}, QPoint(5, 5));
    }
    ASSERT_TRUE(w().itemlabels()->isHidden());
    description->setFocus();
    QTest::keyClicks(description, "Toolbox");
    QStringList offered;
    {
        uicommon::ScopedMenuChooser chooser([&](QMenu *menu, const QPoint &p) {
            offered = uicommon::menuTexts(menu);
            return uicommon::chooseRow(1)(menu, p);
        });
        QTest::mouseClick(category, Qt::LeftButton, {}, QPoint(5, 5));
    }
    EXPECT_EQ(offered, (QStringList{"Hammer", "Saw"}));
    App::menuCommand("NavigationGotoMainMenu");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_EQ(bookingdb::rows(init::dbNames.itemsbase, "SELECT itemfield2 FROM items WHERE itemfield1 = 'Toolbox'"),
              QStringList{"Saw"});
}


// The lists edited in the popup-list mode: one emptied there loses its
// arrow, one made there gains one, as soon as a page command ends the mode
// (New Item, which stays on the page); a list emptied from its box (Escape)
// loses its arrow at once.
TEST_F(ItemFieldTypes, AListEmptiedOrMadeInItsEditorSetsItsArrowAtOnce)
{
    const QString folder = personality::GetDataListFolder(QString());
    kinds::PopupArrow *kind = w().PopupArrow1(6), *maker = w().PopupArrow1(2), *category = w().PopupArrow1(1);
    ASSERT_FALSE(kind->isHidden());
    ASSERT_TRUE(maker->isHidden());
    const auto edit = [](const QString &typed) {
        QPointer<ChoiceWindow> editor = ChoiceWindow::instance();
        ASSERT_TRUE(editor && editor->isVisible());
        QPlainTextEdit *text = editor->EditField1();
        text->setFocus();
        QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(text, Qt::Key_Delete);
        QTest::keyClicks(text, typed);
        QTest::mouseClick(editor->PushButton1(), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(!editor || !editor->isVisible());
    };
    const auto press = [](QWidget *arrow) {
        QTest::mousePress(arrow, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseRelease(arrow, Qt::LeftButton, {}, QPoint(3, 3));
    };
    app::menuparts()->dopreferences(QStringLiteral("Set Item Popup Lists"));
    ASSERT_FALSE(w().itemlabels()->isHidden());
    // Started over the page itself: the mode offers the arrows of the rows
    // without a list too.
    press(maker);
    ASSERT_NO_FATAL_FAILURE(edit(QStringLiteral("Bosch")));
    press(kind);
    ASSERT_NO_FATAL_FAILURE(edit(QString()));
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("datalist7"))));
    {
        // Items > New Item, as the toolbar's menu is chosen.
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("New Item")));
        QTest::mousePress(w().Box2(2), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(w().Box2(2), Qt::LeftButton, {}, QPoint(5, 5));
    }
    ASSERT_TRUE(w().itemlabels()->isHidden());
    ASSERT_EQ(w().TabPanel1()->value(), 4);
    EXPECT_TRUE(kind->isHidden());
    EXPECT_FALSE(maker->isHidden());
    EXPECT_FALSE(category->isHidden());

    LimitedField *manufacturer = w().Itemfield(3);
    manufacturer->setFocus();
    QTest::keyClick(manufacturer, Qt::Key_Escape);
    ASSERT_NO_FATAL_FAILURE(edit(QString()));
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("datalist3"))));
    EXPECT_TRUE(maker->isHidden());
    EXPECT_FALSE(category->isHidden());
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// A click on a blank cell of the calendar (before the 1st, after the last
// day) picks no date: the box keeps the one typed, and a day clicked after
// it is still taken.
TEST_F(ItemFieldTypes, ABlankCellOfTheCalendarKeepsTheBoxsDate)
{
    LimitedField *description = w().Itemfield(1), *warranty = w().Itemfield(20);
    QToolButton *calendar = buttonOf(warranty, "calendarButton");
    ASSERT_NE(calendar, nullptr);
    description->setFocus();
    QTest::keyClicks(description, "Vice");
    warranty->setFocus();
    QTest::keyClicks(warranty, "31/12/2027");
    QTest::mouseClick(calendar, Qt::LeftButton);
    QPointer<QWidget> popup;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("dateCalendar") && top->isVisible())
            popup = top;
    ASSERT_NE(popup, nullptr);
    CalBlock *month = popup->findChild<CalBlock *>();
    ASSERT_NE(month, nullptr);
    ASSERT_EQ(month->iddate(), QDate(2027, 12, 1));
    // December 2027 begins on a Wednesday and its last week is the fifth:
    // the Sunday of the first row and the whole sixth row are blank.
    for (const QPoint blank : {QPoint(25, 30), QPoint(65, 130)}) {
        SCOPED_TRACE(blank.y());
        QTest::mouseClick(month, Qt::LeftButton, {}, blank);
        EXPECT_EQ(warranty->text(), "31/12/2027");
        ASSERT_TRUE(popup && popup->isVisible());
    }
    // The Friday of the second row is the 10th.
    QTest::mouseClick(month, Qt::LeftButton, {}, QPoint(125, 50));
    const QString picked = QLocale::system().toString(QDate(2027, 12, 10), QLocale::ShortFormat);
    EXPECT_EQ(warranty->text(), picked);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup || !popup->isVisible(); }, 2000));

    App::menuCommand("NavigationGotoMainMenu");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_EQ(bookingdb::rows(init::dbNames.itemsbase, "SELECT itemfield20 FROM items WHERE itemfield1 = 'Vice'"),
              QStringList{picked});
}


// The list editor stores its text as typed: a no-break space in a value
// (one already in the file, one typed) stays one, so the box offers the
// value the records hold.
TEST_F(ItemFieldTypes, TheListEditorKeepsANoBreakSpace)
{
    const QString file = QDir(personality::GetDataListFolder(QString())).filePath(QStringLiteral("datalist2"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("Hammer\nSaw\xc2\xa0horse");
    }
    app::menuparts()->dopreferences(QStringLiteral("Set Item Popup Lists"));
    kinds::PopupArrow *arrow = w().PopupArrow1(1);
    ASSERT_NE(arrow, nullptr);
    QTest::mousePress(arrow, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseRelease(arrow, Qt::LeftButton, {}, QPoint(3, 3));
    QPointer<ChoiceWindow> editor = ChoiceWindow::instance();
    ASSERT_TRUE(editor && editor->isVisible());
    QPlainTextEdit *text = editor->EditField1();
    text->setFocus();
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClicks(text, QString::fromUtf8("Tin\xc2\xa0snips"));
    QTest::mouseClick(editor->PushButton1(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(!editor || !editor->isVisible());
    EXPECT_EQ(testutil::readFile(file), QByteArray("Hammer\nSaw\xc2\xa0horse\nTin\xc2\xa0snips"));
}

} // namespace
