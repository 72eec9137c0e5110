// The tests of the application object run under the application object
// itself, headless. The credential store is kept out of reach, so the tests
// never touch a real keyring.
#include <gtest/gtest.h>
#include "platform/heap.h"

#include "app/App.h"
#include "app/filetypes.h"
#include "support/testutil.h"

int main(int argc, char **argv)
{
    platform::useOneHeap();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    FileTypes::Initialize();
    App app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    testutil::editorPerTest();
    const int rc = RUN_ALL_TESTS();
    FileTypes::Release();
    return rc;
}
