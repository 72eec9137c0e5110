// What the details pages store of what the user typed, after a normal
// start: a record made from the toolbar's menu, text typed into a box, and
// the page left with a button while the box still holds the keyboard (the
// pages' buttons take no focus). The automatic capitals a box gives its
// text as the user leaves it must be in the stored row, not only on the
// screen. Read back from the database the program wrote.
#include "appfixture.h"
#include "records/bookingtables.h"

#include "app/menucommands.h"
#include "mainwindow/kinds.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/uicommon.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace apptest;

namespace {

class TypedText : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(startWithTheMenus());
        QApplication::setActiveWindow(&w());
        rec.ui.clear();
    }
    static mainwin::main &w() { return mainwin::instance(); }
    static void press(QWidget *button)
    {
        ASSERT_NE(button, nullptr);
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(5, 5));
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

} // namespace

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
