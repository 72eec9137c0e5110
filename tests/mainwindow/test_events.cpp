// The window's open event, painting, backdrop, resizing and timers.
#include "mwtest.h"
#include "state/clock.h"
#include "support/testclock.h"

#include <QAction>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QScreen>

#include "db/backup.h"
#include "db/databaseutils.h"
#include "mainwindow/controlfactory.h"
#include "uicommon/wellcome.h"

#include <QDateTime>
#include <stdexcept>
#include "mainwindow/kinds.h"
#include "mainwindow/pictures.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/LimitedField.h"

#include <QTest>

namespace databaseutils {
extern int timeout;
}

class Events : public MainWindowTest {};

TEST_F(Events, OpeningLoadsThePreferencesThenEndsStartUp)
{
    datastore::startingup = true;
    mainwin::instance();
    EXPECT_EQ(calls.mid(0, 1), QStringList({"loadprefs"}));
    EXPECT_TRUE(startingUpAtLoad);
    EXPECT_FALSE(datastore::startingup);
}

// Centred on a screen wider than the window; on a narrower one (the
// headless screen is 800 wide) its left edge is the screen's.
TEST_F(Events, OpeningCentresTheWindowHorizontally)
{
    mainwin::main &w = mainwin::instance();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(w.x(), screen.x() + qMax(0, (screen.width() - 1023) / 2));
}

TEST_F(Events, QuickStartItemOffersTheOppositeOfTheSetting)
{
    struct Case {
        const char *name;
        QVariant value; // invalid: no key
        QString text;
    };
    const Case cases[] = {
        {"missing", QVariant(), "Turn Off Quickstart Window"},
        {"false", QVariant(false), "Turn On Quickstart Window"},
        {"true", QVariant(true), "Turn Off Quickstart Window"},
        {"text False", QVariant(QStringLiteral("False")), "Turn On Quickstart Window"},
    };
    for (const Case &c : cases) {
        mainwin::destroyInstance();
        init::prefsdictionary.Clear();
        if (c.value.isValid())
            init::prefsdictionary.setValue(QStringLiteral("startedg"), c.value);
        mainwin::main &w = mainwin::instance();
        EXPECT_EQ(mainwin::main::itemText(w.deactivatequickstart()), c.text) << c.name;
    }
}

TEST_F(Events, AssetEditionKeepsArrowsMenuItemsAndAsksNothing)
{
    mainwin::main &w = mainwin::instance();
    EXPECT_TRUE(w.Box2(5)->popupMenu);
    EXPECT_NE(w.FilePrint(), nullptr);
    EXPECT_EQ(w.FileMenu()->menu()->actions().size(), 8);
    EXPECT_FALSE(calls.contains(QStringLiteral("printerinstall")));
}

TEST_F(Events, LabelEditionDropsArrowsAndPrintAndOffersAPrinter)
{
    init::tagora = 1;
    mainwin::main &w = mainwin::instance();
    EXPECT_FALSE(w.Box2(5)->popupMenu);
    EXPECT_FALSE(w.Box3(5)->popupMenu);
    EXPECT_FALSE(w.Box3(5)->Popup);
    EXPECT_EQ(w.FilePrint(), nullptr);
    EXPECT_EQ(w.FileMenu()->menu()->actions().size(), 7);
    // No print system in this test: no thermal queue, so the prompt shows once.
    EXPECT_EQ(calls.count(QStringLiteral("printerinstall")), 1);
}

TEST_F(Events, BackdropIsTheStockPaperUnlessAPictureWasChosen)
{
    {
        mainwin::main &w = mainwin::instance();
        EXPECT_EQ(w.backdrop().cacheKey(), mainwin::pictures::get(QStringLiteral("paperBackdrop")).cacheKey());
    }
    mainwin::destroyInstance();
    QImage chosen(40, 30, QImage::Format_RGB32);
    chosen.fill(QColor(10, 200, 30));
    ASSERT_TRUE(chosen.save(QDir(init::prefolder).filePath(QStringLiteral("bgt.jpg")), "JPG"));
    mainwin::main &w = mainwin::instance();
    ASSERT_EQ(w.backdrop().size(), QSize(40, 30));
    const QColor c = w.backdrop().toImage().pixelColor(20, 15);
    EXPECT_NEAR(c.green(), 200, 8);
    EXPECT_NEAR(c.red(), 10, 8);
}

TEST_F(Events, BackdropWithoutPreferencesFolderSaysSo)
{
    mainwin::main &w = mainwin::instance();
    init::prefolder.clear();
    rec.ui.clear();
    w.tilepic(nullptr, QStringLiteral("bgt"));
    EXPECT_EQ(rec.ui.messages(), QStringList({"Cannot create Preferences folder"}));
}

TEST_F(Events, TilingAlongASurface)
{
    EXPECT_EQ(mainwin::main::tilePositions(1023, 400), (QList<int>{0, 400, 800}));
    EXPECT_EQ(mainwin::main::tilePositions(800, 400), (QList<int>{0, 400, 800})); // a copy at the edge still drawn
    EXPECT_EQ(mainwin::main::tilePositions(100, 0), QList<int>{0});
    // With a picture 400 wide the surface gets copies at 0, 400 and 800.
    QImage tile(400, 10, QImage::Format_RGB32);
    tile.fill(QColor(255, 0, 0));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 16; ++x)
            tile.setPixelColor(x, y, QColor(0, 0, 255)); // the left edge marks each copy
    ASSERT_TRUE(tile.save(QDir(init::prefolder).filePath(QStringLiteral("strip.jpg")), "JPG", 100));
    mainwin::main &w = mainwin::instance();
    QImage surface(1023, 20, QImage::Format_RGB32);
    surface.fill(Qt::white);
    {
        QPainter g(&surface);
        w.tilepic(&g, QStringLiteral("strip"));
    }
    for (int x : {0, 400, 800})
        EXPECT_GT(surface.pixelColor(x + 4, 5).blue(), 150) << x;
    EXPECT_GT(surface.pixelColor(1010, 5).red(), 150);
    EXPECT_EQ(surface.pixelColor(500, 15), QColor(Qt::white)); // only the top row
}

TEST_F(Events, TheBandIsPaintedAcrossTheWholeWidth)
{
    for (int width : {1023, 3000}) {
        mainwin::destroyInstance();
        mainwin::main &w = mainwin::instance();
        w.setContentSize(width, 600);
        ASSERT_EQ(w.Width(), width);
        QImage img(w.Width(), w.Height(), QImage::Format_RGB32);
        img.fill(Qt::black);
        {
            QPainter g(&img);
            w.Event_Paint(g);
        }
        // The fill shows below the 60-pixel strip, up to the right edge.
        EXPECT_EQ(img.pixelColor(width / 2, 63), QColor(0xFE, 0xFF, 0xCC)) << width;
        EXPECT_EQ(img.pixelColor(width - 1, 63), QColor(0xFE, 0xFF, 0xCC)) << width;
        // The strip covers the top 60 rows.
        EXPECT_NE(img.pixelColor(width - 2, 30), QColor(Qt::black)) << width;
        // The lines at 0 and 66, drawn at 70% transparency over the fill.
        const QColor line = img.pixelColor(width / 2, 66);
        EXPECT_LT(line.red(), 200) << width;
        EXPECT_EQ(img.pixelColor(width / 2, 67), QColor(Qt::black)); // nothing below the band
        // The logo sits 10 pixels in from the right edge, 10 down.
        const QPixmap logo = mainwin::pictures::get(QStringLiteral("korvaLogo"));
        const QImage logoImg = logo.toImage();
        const int lx = width - logo.width() - 10;
        EXPECT_EQ(img.pixelColor(lx + logo.width() / 2, 10 + logo.height() / 2).rgb(),
                  logoImg.pixelColor(logo.width() / 2, logo.height() / 2).rgb());
    }
}

// Stands in for the label editor's canvas: records what it is told.
class ProbeCanvas : public Canvas {
    Q_OBJECT
public:
    using Canvas::Canvas;
    Q_INVOKABLE void Resizeit(int width, int height) { told << QSize(width, height); }
    QList<QSize> told;
};

TEST_F(Events, ResizingOnTheLabelEditorPageTellsTheCanvas)
{
    mainwin::registerKind(QStringLiteral("labelcanvas"),
                          [](QWidget *container, QObject *) -> QObject * { return new ProbeCanvas(container); });
    mainwin::main &w = mainwin::instance();
    auto *canvas = qobject_cast<ProbeCanvas *>(w.canvas6());
    ASSERT_NE(canvas, nullptr);
    kinds::PagePanel *panel = w.TabPanel1();
    ASSERT_NE(panel, nullptr);
    panel->setPanelCount(13);
    panel->setValue(0);
    w.setContentSize(1100, 650);
    QCoreApplication::processEvents();
    EXPECT_TRUE(canvas->told.isEmpty()); // another page: nothing more happens
    panel->setValue(2);
    w.setContentSize(1200, 700);
    QCoreApplication::processEvents();
    ASSERT_FALSE(canvas->told.isEmpty());
    EXPECT_EQ(canvas->told.last(), canvas->size());
}

TEST_F(Events, TimersDoWhatTheyCarry)
{
    mainwin::main &w = mainwin::instance();
    databaseutils::timeout = 0;
    w.Timer1()->setPeriod(1);
    w.Timer1()->setMode(1);
    for (int i = 0; i < 50 && databaseutils::timeout == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(databaseutils::timeout, 1);
    EXPECT_EQ(w.Timer1()->mode(), 0);

    // The daily check runs the backup scheduler: a first check sets the
    // period (no copies made here).
    const bool dontbackup = databaseutils::dontbackup;
    databaseutils::dontbackup = true;
    init::prefsdictionary.Remove(QStringLiteral("backupLastDate"));
    init::prefsdictionary.Remove(QStringLiteral("backupEveryPeriod"));
    w.checkDailyTimer_Action();
    EXPECT_EQ(init::prefsdictionary.Int(QStringLiteral("backupEveryPeriod")), 1);
    testutil::setClock([]() -> QDateTime { throw std::runtime_error("disk full"); });
    w.checkDailyTimer_Action();
    testutil::setClock(nullptr);
    databaseutils::dontbackup = dontbackup;
    EXPECT_EQ(rec.ui.messages(), QStringList({"thread exception"}));

    // Timer3 shows the start-up choices in the label edition only.
    w.Timer3_Action();
    EXPECT_EQ(wellcome::openWindow(), nullptr);
    init::tagora = 1;
    w.Timer3_Action();
    ASSERT_NE(wellcome::openWindow(), nullptr);
    wellcome::openWindow()->closeWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    init::prefsdictionary.setValue(QStringLiteral("startedg"), false);
    w.Timer3_Action();
    EXPECT_EQ(wellcome::openWindow(), nullptr);
    init::tagora = 0;
}

#include "test_events.moc"

// Closing the window while a field has the focus: the focus leaves the
// field as the widget is torn down, after the window's own part is gone, and
// no handler may run then (it would reach a window that no longer exists).
TEST_F(Events, TearingDownTheWindowWithAFocusedFieldRunsNoHandler)
{
    mainwin::main &w = mainwin::instance();
    int calls = 0;
    w.setHandler(QStringLiteral("Userfield_LostFocus"), [&calls](mainwin::ControlEvent &) { ++calls; });
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.Userfield(1)->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(w.Userfield(1)->hasFocus());
    w.Itemfield(1)->setFocus(); // the handler is wired: it runs while the window lives
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    w.Userfield(1)->setFocus();
    QCoreApplication::processEvents();
    mainwin::destroyInstance();
    EXPECT_EQ(calls, 1);
}
