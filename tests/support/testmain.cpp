#include <gtest/gtest.h>
#include "platform/heap.h"

#include <QApplication>

#include "support/testutil.h"

int main(int argc, char **argv)
{
    platform::useOneHeap();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    testutil::editorPerTest();
    return RUN_ALL_TESTS();
}
