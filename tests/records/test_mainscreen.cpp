// The record layer's way to the main window: nothing until its host is
// installed, then the one main window, built on first use, whose details
// pages, find field and record list the record procedures read and write
// through RecordScreen, and whose shared properties are the ScreenState.
#include "recordlayerfixture.h"

#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "records/recordscreen.h"
#include "uicommon/Canvas.h"
#include "uicommon/LimitedField.h"

#include <stdexcept>

namespace {

// The record layer's set-up (preferences, support folder, quit noted), with
// no window and no host to begin with.
class MainScreenTest : public recordtest::RecordLayerTest {
protected:
    void SetUp() override
    {
        RecordLayerTest::SetUp();
        mainwin::destroyInstance();
        datastore::recordscreen().install(nullptr);
    }
    void TearDown() override
    {
        RecordLayerTest::TearDown();
        datastore::recordscreen().install(nullptr);
    }
};

TEST_F(MainScreenTest, WithoutItsHostTheRecordLayerReachesNoWindow)
{
    EXPECT_THROW(datastore::recordscreen()->shownPage(), std::logic_error);
    EXPECT_THROW(datastore::recordscreen()->fieldText(0, 0), std::logic_error);
    EXPECT_EQ(datastore::recordscreen()->parentWindow(), nullptr);
    EXPECT_EQ(datastore::recordscreen()->mailSocket(), nullptr);
    EXPECT_FALSE(mainwin::exists());
}

TEST_F(MainScreenTest, TheWindowAndTheRecordLayerShareTheScreenState)
{
    mainwin::main &w = mainwin::instance();
    datastore::ScreenState &shared = datastore::screenState();
    w.newrec = 1;
    w.update = 1;
    EXPECT_EQ(shared.newrec, 1);
    EXPECT_EQ(shared.update, 1);
    shared.gloc = QStringLiteral("Store");
    EXPECT_EQ(w.gloc, QStringLiteral("Store"));
    EXPECT_EQ(w.screenWidget(), static_cast<QWidget *>(&w));
}

// The window's side of RecordScreen: the details pages' boxes by kind and
// index (locations from Userfield(75)), the page shown, the find field and
// the record list; the parent of the record layer's windows only while a
// window exists.
TEST_F(MainScreenTest, TheRecordScreenFillsAndReadsTheWindowBuiltOnFirstUse)
{
    datastore::recordscreen().install(&mainwin::recordScreen());
    datastore::RecordScreen &screen = datastore::recordscreen().get();
    EXPECT_EQ(screen.parentWindow(), nullptr);
    EXPECT_FALSE(mainwin::exists());

    screen.setFieldText(0, 3, QStringLiteral("Drill"));
    ASSERT_TRUE(mainwin::exists());
    mainwin::main &w = mainwin::instance();
    EXPECT_EQ(screen.parentWindow(), static_cast<QWidget *>(&w));
    EXPECT_EQ(w.Itemfield(3)->text(), QStringLiteral("Drill"));
    w.Userfield(4)->setText(QStringLiteral("Ada"));
    w.Userfield(75 + 2)->setText(QStringLiteral("Shelf"));
    EXPECT_EQ(screen.fieldText(1, 4), QStringLiteral("Ada"));
    EXPECT_EQ(screen.fieldText(2, 2), QStringLiteral("Shelf"));
    EXPECT_EQ(screen.fieldText(0, 999), std::nullopt);

    // A fill raises the box's change even with the text it shows.
    int changes = 0;
    QObject::connect(w.Itemfield(3), &QLineEdit::textChanged, [&changes] { ++changes; });
    screen.setFieldText(0, 3, QStringLiteral("Drill"));
    EXPECT_EQ(changes, 0);
    screen.setFieldText(0, 3, QStringLiteral("Drill"), true);
    EXPECT_EQ(changes, 1);

    screen.setPageLine(26, QStringLiteral("Created: today"));
    EXPECT_EQ(w.ScreenText(26)->text(), QStringLiteral("Created: today"));
    screen.showPage(5);
    EXPECT_EQ(w.TabPanel1()->value(), 5);
    EXPECT_EQ(screen.shownPage(), 5);
    EXPECT_EQ(screen.detailsList(1), w.ListBox4());
    EXPECT_EQ(screen.detailsList(2), w.ListBox3());
    EXPECT_EQ(screen.recordList(), w.ListBox1());
    EXPECT_EQ(screen.mailSocket(), w.TCPSocket2());

    w.Search()->setText(QStringLiteral("drill"));
    EXPECT_EQ(screen.findText(), QStringLiteral("drill"));
    screen.showFound(QStringLiteral("Assets Found"));
    EXPECT_EQ(w.TabPanel1()->value(), 3);
    EXPECT_EQ(w.repTitleLbl()->text(), QStringLiteral("Assets Found"));
    EXPECT_TRUE(w.Search()->text().isEmpty());

    screen.setCountLine(QStringLiteral("7 Listed"));
    EXPECT_EQ(w.countfiel()->text(), QStringLiteral("7 Listed"));

    // Emptying the user page keeps the user type (25); with keepFields the
    // boxes stay and only the list and lines are emptied.
    w.Userfield(1)->setText(QStringLiteral("Mr"));
    w.Userfield(25)->setText(QStringLiteral("Staff"));
    screen.clearDetailsPage(1, true);
    EXPECT_EQ(w.Userfield(1)->text(), QStringLiteral("Mr"));
    screen.clearDetailsPage(1, false);
    EXPECT_TRUE(w.Userfield(1)->text().isEmpty());
    EXPECT_EQ(w.Userfield(25)->text(), QStringLiteral("Staff"));

    // A new window starts the shared values afresh.
    w.currentitem = 4;
    mainwin::destroyInstance();
    EXPECT_EQ(screen.parentWindow(), nullptr);
    EXPECT_EQ(screen.mailSocket(), nullptr);
    mainwin::instance();
    EXPECT_EQ(datastore::screenState().currentitem, 0);
}

} // namespace
