// The record layer's way to the main window: nothing until its host is
// installed, then the one main window, built on first use, whose controls
// and shared properties the record procedures read and write.
#include "recordlayerfixture.h"

#include "mainwindow/kinds.h"
#include "mainwindow/mainwindow.h"
#include "records/mainscreen.h"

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
        datastore::mainscreenhost().install(nullptr);
    }
    void TearDown() override
    {
        RecordLayerTest::TearDown();
        datastore::mainscreenhost().install(nullptr);
    }
};

TEST_F(MainScreenTest, WithoutItsHostTheRecordLayerReachesNoWindow)
{
    EXPECT_EQ(datastore::mainScreenIfBuilt(), nullptr);
    EXPECT_THROW(datastore::mainScreen(), std::logic_error);
    EXPECT_FALSE(mainwin::exists());
}

TEST_F(MainScreenTest, TheHostAnswersTheOneMainWindowBuiltOnFirstUse)
{
    datastore::mainscreenhost().install(&mainwin::screenHost());
    EXPECT_EQ(datastore::mainScreenIfBuilt(), nullptr);

    datastore::MainScreen &screen = datastore::mainScreen();
    ASSERT_TRUE(mainwin::exists());
    mainwin::main &w = mainwin::instance();
    EXPECT_EQ(&screen, static_cast<datastore::MainScreen *>(&w));
    EXPECT_EQ(datastore::mainScreenIfBuilt(), &screen);
    EXPECT_EQ(screen.screenWidget(), static_cast<QWidget *>(&w));

    // The same controls and the same properties as the window's own.
    EXPECT_EQ(screen.itemid(), w.itemid());
    EXPECT_EQ(screen.Itemfield(3), w.Itemfield(3));
    EXPECT_EQ(screen.TabPanel1(), w.TabPanel1());
    w.newrec = 1;
    w.update = 1;
    EXPECT_EQ(screen.newrec, 1);
    EXPECT_EQ(screen.update, 1);
    screen.gloc = QStringLiteral("Store");
    EXPECT_EQ(w.gloc, QStringLiteral("Store"));

    // A closed window is built again on the next request.
    mainwin::destroyInstance();
    EXPECT_EQ(datastore::mainScreenIfBuilt(), nullptr);
    EXPECT_NE(datastore::mainScreen().itemid(), nullptr);
}

} // namespace
