/*
 * Checks which picture the splash window shows and how it goes away: by its own one-second timer,
 * by a click, or by a call to close it. At start-up the caller is held until it has closed, while
 * the About form stays until clicked. The tests follow the single window through openWindow(),
 * which is null as soon as it is closed, although the object itself is deleted a little later.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include "state/runstate.h"
#include "dialogtest.h"
#include "support/cleanstate.h"
#include "uicommon/Canvas.h"
#include "uicommon/splashscreen.h"

namespace {
class Splash : public ::testing::Test {
protected:
    testutil::CleanState clean;
    dialogtest::Fresh fresh;
    // A test that fails half way may leave the window open, and the next one would then get it
    // instead of a new one.
    void TearDown() override { splashscreen::closeIfOpen(); }
};

TEST_F(Splash, ThePictureFollowsTheEdition)
{
    // tagora decides first, whatever proversion is; otherwise proversion chooses between HX1.png
    // and HX.png. In the last row schools adds the label and leaves the picture as it is.
    const struct {
        int tagora, proversion, schools;
        const char *picture;
        const char *label;
    } cases[] = {
        {1, 1, 0, "Wz.gif", ""},   {1, 0, 0, "Wz.gif", ""},  {0, 1, 0, "HX1.png", ""},
        {0, 0, 0, "HX.png", ""},   {0, 1, 1, "HX1.png", "Schools Version"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.picture);
        // The edition must be set before instance() builds the window. Closing it at the end of
        // the round lets the next edition get its own.
        init::tagora = c.tagora;
        init::editionFlags.proversion = c.proversion;
        init::editionFlags.schools = c.schools;
        EXPECT_EQ(splashscreen::pictureFile(), QLatin1String(c.picture));
        splashscreen *w = splashscreen::instance();
        EXPECT_EQ(w->backdrop().size(), QSize(435, 285)) << "the picture is among the resources";
        EXPECT_EQ(w->StaticText2()->text(), QLatin1String(c.label));
        EXPECT_EQ(w->StaticText1()->text(), QStringLiteral("Loading Template Data ..."));
        EXPECT_EQ(w->size(), QSize(435, 331));
        // The canvas shows the picture at its natural size from the corner.
        const QImage shown = w->Canvas1()->grab().toImage();
        const QImage pic = w->backdrop().toImage();
        EXPECT_EQ(uitest::rgb(shown, 200, 250), uitest::rgb(pic, 200, 250));
        EXPECT_EQ(uitest::rgb(shown, 20, 20), uitest::rgb(pic, 20, 20));
        w->closeWindow();
        dialogtest::flush();
    }
}

TEST_F(Splash, ClosesItselfAfterOneSecond)
{
    // Started before the window is made, so the measured time cannot come out shorter than the
    // timer's own run.
    QElapsedTimer shown;
    shown.start();
    splashscreen *w = splashscreen::instance();
    EXPECT_TRUE(w->isVisible()) << "visible from its creation";
    EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
    // With a minimum and maximum of 0, a QProgressBar shows a busy indicator instead of a
    // percentage.
    EXPECT_EQ(w->ProgressBar1()->maximum(), 0);
    EXPECT_TRUE(w->Timer1()->isActive());
    EXPECT_TRUE(dialogtest::waitFor([] { return splashscreen::openWindow() == nullptr; }, 5000));
    // Not before its second (a coarse timer may fire up to a twentieth early).
    EXPECT_GE(shown.elapsed(), 900);
}

TEST_F(Splash, TheStartUpWaitsUntilTheSplashHasClosed)
{
    QElapsedTimer t;
    t.start();
    // The call has to keep events running while it waits, or the timer that closes the window
    // could not fire.
    splashscreen::showAtStartup();
    EXPECT_GE(t.elapsed(), 900);
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(splashscreen::openWindow(), nullptr);
}

TEST_F(Splash, AClickOnThePictureClosesItWhereverTheButtonIsReleased)
{
    // The second point lies outside the 435 by 331 window, so the release must count without a
    // test of its position.
    const QPoint releases[] = {{100, 100}, {600, 700}};
    for (const QPoint &at : releases) {
        splashscreen *w = splashscreen::instance();
        QPointer<splashscreen> guard(w);
        uitest::press(w->Canvas1(), {50, 60});
        EXPECT_EQ(splashscreen::openWindow(), w) << "the press alone does not close it";
        uitest::release(w->Canvas1(), at);
        EXPECT_EQ(splashscreen::openWindow(), nullptr);
        // The window is still used here after closing, so its deletion has to wait for the flush
        // below; only then does the guard turn null.
        EXPECT_FALSE(w->Timer1()->isActive()) << "the closed window's timer never fires";
        dialogtest::flush();
        EXPECT_TRUE(guard.isNull());
    }
}

TEST_F(Splash, AboutShowsThePictureOnlyUntilClicked)
{
    splashscreen::showAbout();
    splashscreen *w = splashscreen::openWindow();
    ASSERT_NE(w, nullptr);
    // Lower than the picture's 285 rows, so no room is left for the loading text and the bar.
    EXPECT_EQ(w->height(), 280);
    EXPECT_FALSE(w->StaticText1()->isVisible());
    EXPECT_FALSE(w->ProgressBar1()->isVisible());
    EXPECT_TRUE(w->isVisible());
    // A period in which nothing may happen: just past the second after which
    // the splash closes itself.
    QTest::qWait(1100);
    EXPECT_EQ(splashscreen::openWindow(), w) << "About does not close by itself";
    splashscreen::showAbout();
    EXPECT_EQ(splashscreen::openWindow(), w) << "About again uses the same window";
    uitest::click(w->Canvas1(), {10, 10});
    EXPECT_EQ(splashscreen::openWindow(), nullptr);
}

TEST_F(Splash, ClosingWhenNoneIsOpenLeavesNothingOnScreen)
{
    splashscreen::closeIfOpen();
    EXPECT_EQ(splashscreen::openWindow(), nullptr);
    // openWindow() knows only the registered window; this search would also find a visible one
    // that was made by the closing call and not registered.
    for (QWidget *top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible() && top->objectName() == QLatin1String("splashscreen"));
}

} // namespace
