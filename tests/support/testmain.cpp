#include <gtest/gtest.h>
#include "platform/heap.h"
#include "state/appstate.h"
#include "state/filetypes.h"

#include <QApplication>

#include "support/testutil.h"

int main(int argc, char **argv)
{
    platform::useOneHeap();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The open dialogs' file types, made before anything asks, as the
    // program's main() makes them.
    FileTypes::Initialize();
    // An area's tests run without the program's bundled copy of the support
    // folder (the build tree's share/HalvexPro lies two folders above them
    // as above the program) unless they hand one in (testutil::BundleAt) or
    // wire the program as start-up does (testutil::ProgramsBundle).
    AppState::setBundleresources(QStringLiteral(""));
    ::testing::InitGoogleTest(&argc, argv);
    testutil::editorPerTest();
    return testutil::runAllTests();
}
