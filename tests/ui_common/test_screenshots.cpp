// Pictures of the common windows as they appear on screen, each compared
// with the picture kept in tests/ui_common/reference/ (the same size, and at
// most kMaxChangedShare of the pixels changed by more than kChannelTolerance
// in a colour channel: enough to pass the rounding of another build of the
// same fonts, not a moved, missing or recoloured control). The pictures are
// written to $HX_SCREENSHOT_DIR (default: "screenshots" in the build
// folder), with a "-diff" picture of the changed pixels when one differs.
// A window whose look is changed on purpose gets its new picture copied
// over the kept one. Run under a real X server to see the desktop's own look:
//   HX_SCREENSHOT_DIR=/tmp/shots QT_QPA_PLATFORM=xcb xvfb-run -a tests/ui_common/test_ui_common_screenshots
#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <cstdlib>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>

#include "state/runstate.h"
#include "dialogtest.h"
#include "support/testutil.h"
#include "uicommon/BugReporter.h"
#include "uicommon/ChoiceWindow.h"
#include "uicommon/Choose.h"
#include "uicommon/Options.h"
#include "uicommon/Quantity.h"
#include "uicommon/printchoices.h"
#include "uicommon/progresswindows.h"
#include "uicommon/splashscreen.h"
#include "uicommon/started.h"
#include "uicommon/tagswin.h"
#include "uicommon/textEntry.h"
#include "uicommon/wellcome.h"
#include "uicommon/yesno.h"

namespace {

QString shotDir()
{
    QString dir = qEnvironmentVariable("HX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = QDir(qEnvironmentVariable("HX_BINARY_DIR", QDir::currentPath())).filePath("screenshots");
    QDir().mkpath(dir);
    return dir;
}

constexpr int kChannelTolerance = 40;
constexpr double kMaxChangedShare = 0.005;

// The picture compared with the kept one: a failure names the share of
// changed pixels and leaves <name>-diff.png (changed pixels red) beside it.
void compareWithReference(const QImage &shot, const QString &name)
{
    const QString kept =
        QDir(testutil::env("HX_SOURCE_DIR")).filePath(QStringLiteral("tests/ui_common/reference/") + name + ".png");
    QImage reference;
    ASSERT_TRUE(reference.load(kept)) << "no kept picture " << kept.toStdString() << "; the new one is in "
                                      << shotDir().toStdString();
    const QImage a = shot.convertToFormat(QImage::Format_RGB32), b = reference.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(a.size(), b.size()) << name.toStdString();
    QImage diff(a.size(), QImage::Format_RGB32);
    diff.fill(Qt::white);
    qint64 changed = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            if (d > kChannelTolerance) {
                ++changed;
                diff.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    const double share = double(changed) / double(a.width() * a.height());
    if (share > kMaxChangedShare)
        diff.save(QDir(shotDir()).filePath(name + "-diff.png"));
    EXPECT_LE(share, kMaxChangedShare) << name.toStdString() << ": " << changed << " pixels changed";
}

// Shows the window, lets it draw, writes it as <name>.png, checks that it
// is the window's size and not blank, and compares it with the kept picture.
void shoot(QWidget *w, const QString &name)
{
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 2000));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QImage img = w->grab().toImage();
    const QString path = QDir(shotDir()).filePath(name + ".png");
    ASSERT_TRUE(img.save(path)) << path.toStdString();
    EXPECT_EQ(img.size(), w->size() * img.devicePixelRatio());
    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 7)
            colours.insert(img.pixel(x, y));
    EXPECT_GT(colours.size(), 8) << name.toStdString() << " looks blank";
    compareWithReference(img, name);
}

class Screenshots : public ::testing::Test {
protected:
    dialogtest::Fresh fresh;
    testutil::SupportFolder support;
    void SetUp() override
    {
        init::editionFlags.proversion = 1;
        init::prefsdictionary.setValue(QStringLiteral("startedg"), true);
    }
};

TEST_F(Screenshots, Splash)
{
    splashscreen *w = splashscreen::instance();
    w->Timer1()->stop();
    shoot(w, "splash");
    w->closeWindow();
}

TEST_F(Screenshots, Welcome)
{
    wellcome *w = wellcome::instance();
    shoot(w, "welcome");
    uitest::enter(w->creaBtn());
    shoot(w, "welcome-hover");
    w->closeWindow();
}

TEST_F(Screenshots, GettingStarted)
{
    started *w = started::instance();
    shoot(w, "started");
    w->closeWindow();
}

TEST_F(Screenshots, TheOtherWindows)
{
    yesno *q = yesno::instance();
    q->setQuestion(QStringLiteral("Do you want Halvex to open an introduction window."),
                   QStringLiteral("Open Introduction Window?"));
    shoot(q, "yesno");
    q->closeWindow();

    booking *b = booking::instance();
    b->Timer1()->stop();
    b->setCaption(QStringLiteral("Export In Progress...\rNow Exporting Data in items 10 of 250"));
    shoot(b, "booking");
    b->closeWindow();

    Waiting *wt = Waiting::instance();
    shoot(wt, "waiting");
    wt->closeWindow();

    tagswin *t = tagswin::instance();
    shoot(t, "tagswin");
    t->closeWindow();

    Options o;
    o.setLoadType(0, QStringLiteral("<Headings=Stock|Item Id|Description|Location|Due Back|>"));
    shoot(&o, "options");
    o.closeWindow();

    Quantity *n = Quantity::instance();
    n->TextField1()->setText(QStringLiteral("5"));
    shoot(n, "quantity");
    n->closeWindow();

    ChoiceWindow *c = ChoiceWindow::instance();
    c->EditField1()->setPlainText(QStringLiteral("Laptop\nProjector\nCamera"));
    shoot(c, "choicewindow");
    c->closeWindow();

    init::prefsdictionary.setValue(QStringLiteral("operators"), QStringLiteral("Ada\rKen"));
    Choose *ch = Choose::instance();
    shoot(ch, "choose");
    ch->closeWindow();

    textEntry te;
    te.mainTxt()->setPlainText(QStringLiteral("Red\nGreen\nBlue"));
    shoot(&te, "textentry");
    te.closeWindow();

    BugReporter br;
    shoot(&br, "bugreporter");
    br.hide();

    helpPop *hp = helpPop::instance();
    hp->helpTxt()->setText(QStringLiteral("Show this window when Tagora launches"));
    shoot(hp, "helppop");
    hp->closeWindow();
}

} // namespace
