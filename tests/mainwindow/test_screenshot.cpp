// Renders the window as it opens into a PNG (HX_SCREENSHOT, or
// mainwindow.png in the build folder), to look at. Under Xvfb
// (QT_QPA_PLATFORM=xcb xvfb-run ...) the real window is grabbed.
#include "mwtest.h"
#include "support/painted.h"

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include "uicommon/ButtonBox.h"

class Screenshot : public MainWindowTest {};

TEST_F(Screenshot, WindowAsItOpens)
{
    writeWords(QStringLiteral("Default"), "<User>\rPerson\r<Item>\rbox\r<Location>\rRoom\r<End>");
    mainwin::main &w = mainwin::instance();
    w.setdatanames();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 3000));
    ASSERT_TRUE(testutil::waitForPaint(&w));
    const QPixmap shot = w.grab();
    QString path = qEnvironmentVariable("HX_SCREENSHOT");
    if (path.isEmpty())
        path = QDir(qEnvironmentVariable("HX_BINARY_DIR", QDir::tempPath())).filePath(QStringLiteral("mainwindow.png"));
    ASSERT_TRUE(shot.save(path, "PNG")) << path;
    const QImage img = shot.toImage();
    const int top = w.content()->mapTo(&w, QPoint(0, 0)).y();
    // The band's fill below the strip, and the backdrop below the band.
    EXPECT_EQ(img.pixelColor(500, top + 63), QColor(0xFE, 0xFF, 0xCC));
    const QColor paper = img.pixelColor(300, top + 300);
    EXPECT_GT(paper.red(), 225);
    EXPECT_LT(paper.blue(), paper.red());
    EXPECT_EQ(w.Box2(2)->text(), QStringLiteral("Boxes"));
}
