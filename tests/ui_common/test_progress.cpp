#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include "dialogtest.h"
#include "uicommon/commondialogs.h"
#include "uicommon/progresswindows.h"
#include "ui/uiservice.h"

namespace {
class Progress : public ::testing::Test {
protected:
    dialogtest::Fresh fresh;
    QWidget main;
    dialogtest::MainWindowAt host{&main};
    void SetUp() override
    {
        main.setGeometry(100, 80, 900, 600);
        main.show();
        commondialogs::install();
    }
    void TearDown() override
    {
        commondialogs::uninstall();
        if (booking *b = booking::openWindow())
            b->closeWindow();
    }
};

TEST_F(Progress, TheServiceShowsUpdatesAndClosesTheBookingWindow)
{
    ui::service().progressShow(QStringLiteral("Exporting In Progress..."));
    booking *b = booking::openWindow();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(ui::service().progressVisible());
    EXPECT_EQ(b->Canvas1()->text(), QStringLiteral("Exporting In Progress..."));
    EXPECT_FALSE(b->Timer1()->isActive()) << "an operation that closes the window itself stops the timer";
    EXPECT_EQ(b->windowModality(), Qt::ApplicationModal);
    // At the main window's top edge, centred: 100 + (900 - 408) / 2.
    EXPECT_EQ(b->pos(), QPoint(346, 80));

    const QStringList captions = {
        QStringLiteral("Export In Progress...\rNow Exporting Data in items 1 of 3"),
        QStringLiteral("Export In Progress...\rNow Exporting Data in users 2 of 3"),
    };
    for (const QString &c : captions) {
        ui::service().progressSetCaption(c);
        EXPECT_EQ(booking::openWindow(), b);
        EXPECT_EQ(b->caption(), c);
        EXPECT_EQ(b->Canvas1()->text(), QString(c).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    }
    // The bar only shows activity, never a fraction.
    EXPECT_EQ(b->ProgressBar1()->minimum(), 0);
    EXPECT_EQ(b->ProgressBar1()->maximum(), 0);

    // A long operation outlives the timer's period: the window stays. (A
    // period in which nothing may happen: just past the second after which
    // a window left as created closes itself.)
    QTest::qWait(b->Timer1()->interval() + 100);
    EXPECT_EQ(booking::openWindow(), b);

    ui::service().progressClose();
    EXPECT_EQ(booking::openWindow(), nullptr);
    EXPECT_FALSE(ui::service().progressVisible());
    // A second close finds no window and shows none.
    ui::service().progressClose();
    EXPECT_EQ(booking::openWindow(), nullptr);
}

TEST_F(Progress, TwoMessagesInARowShareOneWindowPlacedAgain)
{
    ui::service().progressShow(QStringLiteral("Trying to connect to database"));
    booking *b = booking::openWindow();
    main.move(300, 120);
    ui::service().progressShow(QStringLiteral("Connection to MySQL server established now creating tables"));
    EXPECT_EQ(booking::openWindow(), b);
    EXPECT_EQ(b->caption(), QStringLiteral("Connection to MySQL server established now creating tables"));
    // Top and left are the main window's content edges.
    EXPECT_EQ(b->pos(), QPoint(main.geometry().x() + (900 - 408) / 2, main.geometry().y()));
    EXPECT_NE(main.geometry().y(), 80);
}

TEST_F(Progress, AWindowLeftAsCreatedClosesItselfAfterASecond)
{
    booking *b = booking::instance();
    QPointer<booking> guard(b);
    EXPECT_TRUE(b->isVisible()) << "visible from its creation";
    EXPECT_EQ(b->caption(), QStringLiteral("Initialising"));
    EXPECT_TRUE(b->Timer1()->isActive());
    EXPECT_TRUE(b->Timer1()->isSingleShot());
    EXPECT_EQ(b->Timer1()->interval(), 1000);
    // Part of the period gone, by the window's own timer.
    EXPECT_TRUE(dialogtest::waitFor([b] { return b->Timer1()->remainingTime() <= 700; }, 3000));
    EXPECT_EQ(booking::openWindow(), b);
    // A booking confirmation restarts the period: the window closes a whole
    // period after it, not when the first period ends (a coarse timer may
    // fire up to a twentieth early).
    b->setCaption(QStringLiteral("Booking 1001 OUT to Ada Lovelace"));
    b->Timer1()->start();
    QElapsedTimer restarted;
    restarted.start();
    EXPECT_TRUE(dialogtest::waitFor([] { return booking::openWindow() == nullptr; }, 5000));
    EXPECT_GE(restarted.elapsed(), 900);
    dialogtest::flush();
    EXPECT_TRUE(guard.isNull());
    // The next reference creates a fresh window in the design state.
    booking *next = booking::instance();
    EXPECT_EQ(next->caption(), QStringLiteral("Initialising"));
    next->closeWindow();
}

TEST_F(Progress, WaitingFloatsWithoutBlocking)
{
    Waiting *w = Waiting::instance();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Canvas1()->text(), QStringLiteral("Processing ... Please wait"));
    EXPECT_EQ(w->windowModality(), Qt::NonModal);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w->ProgressBar1()->maximum(), 0);
    EXPECT_EQ(Waiting::instance(), w);
    w->closeWindow();
    EXPECT_EQ(Waiting::openWindow(), nullptr);
}

TEST_F(Progress, TheTestRecorderTakesProgressWhenInstalled)
{
    ui::ScopedRecordingUi rec;
    ui::service().progressShow(QStringLiteral("Backing up..."));
    ui::service().progressSetCaption(QStringLiteral("Backing up...\ritems"));
    EXPECT_EQ(booking::openWindow(), nullptr);
    EXPECT_EQ(rec.ui.progressCaption, QStringLiteral("Backing up...\ritems"));
    ui::service().progressClose();
}

TEST_F(Progress, TheLogoShowsBehindTheCaption)
{
    booking *b = booking::instance();
    b->Timer1()->stop();
    const QImage img = b->grab().toImage();
    // The logo is drawn at (260, 10): some of its pale blue is there.
    EXPECT_TRUE(uitest::anyPixel(img, QRect(260, 10, 136, 44), QColor(170, 200, 238), 40));
    EXPECT_FALSE(uitest::anyPixel(img, QRect(20, 60, 200, 4), QColor(170, 200, 238), 10));
    b->closeWindow();
}

} // namespace
