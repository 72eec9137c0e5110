// What the details pages store of what the user typed, after a normal
// start: a record made from the toolbar's menu, text typed into a box, and
// the page left with a button while the box still holds the keyboard (the
// pages' buttons take no focus). The automatic capitals a box gives its
// text as the user leaves it must be in the stored row, not only on the
// screen, and an address typed keeps the letters the user typed. Read back
// from the database the program wrote.
#include "appfixture.h"
#include "records/bookingtables.h"

#include "app/menucommands.h"
#include "mainwindow/kinds.h"
#include "settings/settingswindow.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Tabbar.h"
#include "uicommon/uicommon.h"
#include "uitable/kinds.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace apptest;
using settingsui::settings;

namespace {

class TypedText : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(startAsMainWires());
        QApplication::setActiveWindow(&w());
        rec.ui.clear();
    }
    void TearDown() override
    {
        if (settings::isOpen(false))
            delete settings::instance(false);
        AppTest::TearDown();
    }
    static mainwin::main &w() { return mainwin::instance(); }
    static void press(QWidget *button)
    {
        ASSERT_NE(button, nullptr);
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
    }
    // Navigation > Preferences, Default Settings, the Screens tab: the
    // automatic capitals switch clicked to the state asked for, then OK.
    void setAutomaticCapitals(bool on)
    {
        auto *item = w().findChild<QAction *>(QStringLiteral("NavigationPreferences"));
        ASSERT_NE(item, nullptr);
        item->trigger();
        ASSERT_TRUE(settings::isOpen(false));
        settings *s = settings::instance(false);
        s->activateWindow();
        QApplication::setActiveWindow(s);
        ASSERT_TRUE(QTest::qWaitForWindowActive(s));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(s));
        press(s->sectionBtn(1)); // "Default Settings"
        auto *tabs = qobject_cast<Tabbar *>(s->control(QStringLiteral("defaultTabs")));
        ASSERT_NE(tabs, nullptr);
        // The strip measures its tabs as it paints, as it has on the
        // screen before the user clicks one.
        tabs->repaint();
        QList<int> widths;
        for (const QString &n : tabs->tabNames())
            widths << Tabbar::nameWidth(n);
        const Tabbar::Geometry g = Tabbar::geometryFor(widths, tabs->width());
        const int screens = int(tabs->tabNames().indexOf(QStringLiteral("Screens")));
        QTest::mouseClick(tabs, Qt::LeftButton, {}, QPoint(g.tabMinX + screens * g.tabWidth + g.tabWidth / 2, tabs->height() / 2));
        auto *capitals = qobject_cast<kinds::CheckBox *>(s->control(QStringLiteral("CheckBox17")));
        ASSERT_NE(capitals, nullptr);
        ASSERT_TRUE(capitals->isVisible());
        if (capitals->isChecked() != on)
            QTest::mouseClick(capitals, Qt::LeftButton, {}, QPoint(6, capitals->height() / 2));
        ASSERT_EQ(capitals->isChecked(), on);
        press(s->Box2(1)); // "OK"
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(settings::isOpen(false)) << rec.ui.messages().join('\n').toStdString();
        ASSERT_EQ(Dictionary::boolOf(init::prefsdictionary.Lookup(QStringLiteral("autocap"), !on)), on);
    }
};

struct Page {
    const char *name;
    int toolbar;      // the toolbar button whose menu makes the record
    const char *row;  // its row
    int detailsPage;  // TabPanel1's value
    QLineEdit *(*box)();
    QLineEdit *(*idBox)();
    int update;       // the page's Update button (Box4)
    QString (*base)();
    const char *select; // the typed column by id
};

const Page kPages[] = {
    {"item", 2, "New Item", 4, [] { return static_cast<QLineEdit *>(mainwin::instance().Itemfield(1)); },
     [] { return static_cast<QLineEdit *>(mainwin::instance().Itemfield(0)); }, 17,
     [] { return init::dbNames.itemsbase; }, "SELECT itemfield1 FROM items WHERE itemfield0 = ?"},
    {"user", 1, "New User", 5, [] { return static_cast<QLineEdit *>(mainwin::instance().Userfield(3)); },
     [] { return static_cast<QLineEdit *>(mainwin::instance().Userfield(0)); }, 13,
     [] { return init::dbNames.userbase; }, "SELECT userfield3 FROM users WHERE userfield0 = ?"},
    {"location", 10, "New Location", 7, [] { return static_cast<QLineEdit *>(mainwin::instance().Userfield(76)); },
     [] { return static_cast<QLineEdit *>(mainwin::instance().Userfield(75)); }, 10,
     [] { return init::dbNames.locbase; }, "SELECT locfield1 FROM locations WHERE locfield0 = ?"},
};

// Update pressed with the keyboard still in the box, then more typed into
// the same box and the page left through the toolbar's Menu button: each
// time the row holds the text as the page shows it.
TEST_F(TypedText, TheCapitalsOfTheBoxStillTypedInAreStored)
{
    for (const Page &p : kPages) {
        SCOPED_TRACE(p.name);
        {
            uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QString::fromLatin1(p.row)));
            press(w().Box2(p.toolbar));
        }
        ASSERT_EQ(w().TabPanel1()->value(), p.detailsPage);
        const QString id = p.idBox()->text();
        ASSERT_FALSE(id.isEmpty());
        QLineEdit *box = p.box();
        box->setFocus(Qt::MouseFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), box);
        QTest::keyClicks(box, "de la cruz");

        press(w().Box4(p.update));
        EXPECT_EQ(QApplication::focusWidget(), box) << "the button took the focus: the case shows nothing";
        EXPECT_EQ(box->text(), "De La Cruz");
        EXPECT_EQ(bookingdb::rows(p.base(), QString::fromLatin1(p.select), {id}), QStringList{"De La Cruz"});

        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClicks(box, " jr");
        press(w().Box2(4)); // "Menu"
        EXPECT_EQ(w().TabPanel1()->value(), 0);
        EXPECT_EQ(bookingdb::rows(p.base(), QString::fromLatin1(p.select), {id}), QStringList{"De La Cruz Jr"});
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// A new user typed box by box with the automatic capitals switched off and
// on in the settings window, then the page left through the toolbar's Menu
// button with the keyboard still in the e-mail box: with the switch on,
// names and streets come back capitalised, but an e-mail or web address
// keeps the letters typed, in any box, and the e-mail box keeps whatever
// was typed into it; with the switch off, every box keeps them.
TEST_F(TypedText, AddressesKeepTheLettersTypedWhateverTheirBox)
{
    struct Box {
        int field;
        const char *typed;
        const char *capitalised; // as stored with the switch on
    };
    const Box boxes[] = {
        {2, "ann marie", "Ann Marie"},
        {3, "de la cruz", "De La Cruz"},
        {4, "north street", "North Street"},
        {5, "ann.work@library.test", "ann.work@library.test"},
        {11, "www.reader.test/ann", "www.reader.test/ann"},
        {12, "https://reader.test/Ann", "https://reader.test/Ann"},
        {13, "http://reader.test", "http://reader.test"},
        {9, "meet @ the desk", "Meet @ The Desk"},
    };
    struct Round {
        bool capitals;
        const char *email; // typed last into the e-mail box, and stored so
    };
    const Round rounds[] = {{false, "ann@reader.test"}, {true, "ann@reader.test"}, {true, "ann reader <ann@reader.test>"}};
    constexpr int kEmail = 19;
    for (const Round &r : rounds) {
        SCOPED_TRACE(std::string(r.capitals ? "capitals on, " : "capitals off, ") + r.email);
        ASSERT_NO_FATAL_FAILURE(setAutomaticCapitals(r.capitals));
        QApplication::setActiveWindow(&w());
        {
            uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("New User")));
            press(w().Box2(1));
        }
        ASSERT_EQ(w().TabPanel1()->value(), 5);
        const QString id = w().Userfield(0)->text();
        ASSERT_FALSE(id.isEmpty());
        auto type = [](int field, const char *text) {
            QLineEdit *box = w().Userfield(field);
            ASSERT_NE(box, nullptr) << field;
            ASSERT_TRUE(box->isVisible()) << field;
            QTest::mouseClick(box, Qt::LeftButton);
            ASSERT_EQ(QApplication::focusWidget(), box) << field;
            QTest::keyClicks(box, QString::fromLatin1(text));
        };
        for (const Box &b : boxes)
            ASSERT_NO_FATAL_FAILURE(type(b.field, b.typed));
        ASSERT_NO_FATAL_FAILURE(type(kEmail, r.email));
        press(w().Box2(4)); // "Menu"
        ASSERT_EQ(w().TabPanel1()->value(), 0);
        auto stored = [&id](int field) {
            return bookingdb::rows(init::dbNames.userbase,
                                   QStringLiteral("SELECT userfield%1 FROM users WHERE userfield0 = ?").arg(field), {id});
        };
        for (const Box &b : boxes)
            EXPECT_EQ(stored(b.field), QStringList{QString::fromLatin1(r.capitals ? b.capitalised : b.typed)})
                << "box " << b.field;
        EXPECT_EQ(stored(kEmail), QStringList{QString::fromLatin1(r.email)});
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// The id of a stored record typed over with the id of another one, and
// the page left through the toolbar's Menu button: the database keeps both
// records as they were, and the page stays with what was typed when the user,
// asked, does not leave the record behind, so that the id can be put right;
// then leaving stores the edit on the record shown.
TEST_F(TypedText, AnIdTypedOverWithAnotherRecordsIdKeepsThePageAndItsEdits)
{
    for (const Page &p : kPages) {
        SCOPED_TRACE(p.name);
        QStringList ids;
        for (const char *typed : {"first", "second"}) {
            {
                uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QString::fromLatin1(p.row)));
                press(w().Box2(p.toolbar));
            }
            ASSERT_EQ(w().TabPanel1()->value(), p.detailsPage);
            ids << p.idBox()->text();
            QTest::mouseClick(p.box(), Qt::LeftButton);
            QTest::keyClicks(p.box(), QString::fromLatin1(typed));
            press(w().Box2(4)); // "Menu"
            ASSERT_EQ(w().TabPanel1()->value(), 0);
        }
        ASSERT_EQ(ids.size(), 2);
        ASSERT_NE(ids[0], ids[1]);
        // The second record is still the page's: back to it.
        w().TabPanel1()->setValue(p.detailsPage);
        ASSERT_EQ(p.idBox()->text(), ids[1]);

        rec.ui.clear();
        QTest::mouseClick(p.idBox(), Qt::LeftButton);
        QTest::keyClick(p.idBox(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(p.idBox(), ids[0]);
        QTest::mouseClick(p.box(), Qt::LeftButton);
        QTest::keyClick(p.box(), Qt::Key_End);
        QTest::keyClicks(p.box(), " edited");
        rec.ui.answers = {ui::Answer::No};
        press(w().Box2(4)); // "Menu"
        EXPECT_EQ(rec.ui.questions(),
                  QStringList{"The record on the page could not be stored. Leave the page and lose its changes?"});
        ASSERT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join('\n').toStdString();
        EXPECT_TRUE(rec.ui.messages()[0].startsWith(QStringLiteral("Duplicated number for ") + p.name))
            << rec.ui.messages()[0].toStdString();
        EXPECT_EQ(w().TabPanel1()->value(), p.detailsPage);
        EXPECT_EQ(p.idBox()->text(), ids[0]);
        EXPECT_EQ(p.box()->text(), "Second Edited");
        EXPECT_EQ(bookingdb::rows(p.base(), QString::fromLatin1(p.select), {ids[0]}), QStringList{"First"});
        EXPECT_EQ(bookingdb::rows(p.base(), QString::fromLatin1(p.select), {ids[1]}), QStringList{"Second"});

        // The id put back: the edit goes to the record shown.
        rec.ui.clear();
        QTest::mouseClick(p.idBox(), Qt::LeftButton);
        QTest::keyClick(p.idBox(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(p.idBox(), ids[1]);
        press(w().Box2(4)); // "Menu"
        EXPECT_EQ(w().TabPanel1()->value(), 0);
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        EXPECT_EQ(bookingdb::rows(p.base(), QString::fromLatin1(p.select), {ids[1]}), QStringList{"Second Edited"});
        EXPECT_EQ(bookingdb::rows(p.base(), QString::fromLatin1(p.select), {ids[0]}), QStringList{"First"});
    }
}

} // namespace
