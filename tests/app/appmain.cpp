// The tests of the application object run under the application object
// itself, headless. The credential store is kept out of reach, so the tests
// never touch a real keyring.
#include <gtest/gtest.h>
#include "platform/heap.h"

#include "app/App.h"
#include "state/filetypes.h"
#include "mainwindow/mainwindow.h"
#include "support/testutil.h"

namespace {
// The main window a case made goes with the case, before the case's label
// editor does: the window's editor page edits that editor's layout, and a
// window kept into the next case would draw a layout no longer there.
class WindowPerTest : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        if (mainwin::exists())
            mainwin::destroyInstance();
    }
};
} // namespace

int main(int argc, char **argv)
{
    platform::useOneHeap();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The cases run without the session bus; the few that use the keyring
    // the run started put it back from here.
    qputenv("HX_TEST_SESSION_BUS", qgetenv("DBUS_SESSION_BUS_ADDRESS"));
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    FileTypes::Initialize();
    App app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    testutil::editorPerTest();
    // Appended after the editor's, so its end runs first.
    ::testing::UnitTest::GetInstance()->listeners().Append(new WindowPerTest);
    const int rc = testutil::runAllTests();
    FileTypes::Release();
    return rc;
}
