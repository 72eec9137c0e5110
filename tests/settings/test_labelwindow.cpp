// The label editions' settings window `settingsVendrix`: the asset window's
// class on the label tables. Its layout as designed, its opening through
// init::showprefsvendrix, and one table of the behaviours both windows share,
// run on each.
#include <gtest/gtest.h>

#include "state/appstate.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "prefs/prefs.h"
#include "prefs/prefsfixture.h"
#include "prefs/prefslinks.h"
#include "prefsui/settingsbinding.h"
#include "settings/settingswindow.h"
#include "uicommon/ButtonBox.h"
#include "uitable/kinds.h"
#include "ui/uiservice.h"

#include <algorithm>
#include <functional>

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

using settingsui::settings;

namespace {

// Selects an edition's window in-process: the label editions' flag is what
// the edition constants write at start.
class EditionWindow : public prefstest::PrefsTest {
protected:
    // As a member it is in place before SetUp and outlasts TearDown, so what the windows say from
    // opening to deletion lands in recorded.ui.messages(), where the tests read it back.
    ui::ScopedRecordingUi recorded;
    QTemporaryDir data;
    // The base fixture goes first, then the temporary folder, and XDG_DATA_HOME has to point there
    // before init::preffolder() is called. If the folder cannot be made, the ASSERT skips the test
    // body, but TearDown still runs.
    void SetUp() override
    {
        PrefsTest::SetUp();
        ASSERT_TRUE(data.isValid());
        qputenv("XDG_DATA_HOME", data.path().toUtf8());
        init::preffolder();
        init::mainscreen = 0;
        init::firsttime = 0;
        init::initialsetup = 0;
        datastore::dbconn.server = 0;
    }
    void TearDown() override
    {
        // The two editions' windows are tracked separately, so both are looked for. A test that
        // stops at a failed ASSERT leaves its window open, and it must go before the run state is
        // put back and the next test starts.
        for (bool label : {false, true})
            if (settings::isOpen(label))
                delete settings::instance(label);
        init::tagora = 0;
        init::mainscreen = 0;
        init::firsttime = 0;
        init::initialsetup = 0;
        PrefsTest::TearDown();
        qunsetenv("XDG_DATA_HOME");
    }
    // Call this before settings::showStep: that call takes no edition, and the flag decides which
    // of the two windows it opens.
    static void useEdition(bool label) { init::tagora = label ? 1 : 0; }
    // Presses and lets go of a button with real mouse events, unlike the direct Box2_MouseUp calls
    // further down. The ASSERT leaves only this helper: with a null button the failure is recorded
    // and the calling test carries on.
    static void release(ButtonBox *b)
    {
        ASSERT_NE(b, nullptr);
        QTest::mousePress(b, Qt::LeftButton);
        QTest::mouseRelease(b, Qt::LeftButton);
    }
    // The default index -1 is for a control known by its name alone; a member of a set is asked
    // for with its index. The result is null when the control is not a widget, and the callers
    // here use it unchecked.
    static QWidget *widget(settings *w, const char *name, int index = -1)
    {
        return qobject_cast<QWidget *>(w->control(QString::fromLatin1(name), index));
    }
    static QString text(QObject *c) { return c ? c->property("Text").toString() : QStringLiteral("<none>"); }
};

TEST_F(EditionWindow, LabelLayoutAsDesigned)
{
    useEdition(true);
    settings *w = settings::showStep(0, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 3000));
    EXPECT_EQ(w->objectName(), QStringLiteral("settingsVendrix"));
    EXPECT_TRUE(w->buildIssues().isEmpty()) << w->buildIssues().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(w->size(), QSize(813, 493));
    // The window opens 813 wide, so a smaller minimum width means that it can still be narrowed.
    EXPECT_LT(w->minimumSize().width(), 813) << "resizable";
    EXPECT_EQ(w->windowTitle(), QString());
    // Exact totals for the whole window: adding, removing or renaming a control in the layout
    // means changing these and the set sizes below.
    EXPECT_EQ(w->controlCount(), 266);
    EXPECT_EQ(w->nameCount(), 62);
    const struct {
        const char *set;
        int members;
    } sets[] = {{"Box2", 36},    {"ScreenText", 68}, {"Fieldlabel1", 39}, {"mainprefs", 34},
                {"CompanyInfo", 21}, {"prefpop", 12},  {"PrefsCheckBox", 1}};
    for (const auto &s : sets)
        EXPECT_EQ(w->memberIndexes(QString::fromLatin1(s.set)).size(), s.members) << s.set;
    // Indexes have gaps, so a set's size is not its highest index: Box2 has 36 members, lacks 14
    // and 34, and still reaches 37, which the booking test presses.
    EXPECT_EQ(w->Box2(14), nullptr);
    EXPECT_EQ(w->Box2(34), nullptr);
    EXPECT_EQ(w->control(QStringLiteral("ScreenText"), 60), nullptr);
    // The eight lower-case "screentext" members are the same set.
    for (int i : {0, 1, 34, 35, 50, 51, 52, 54})
        EXPECT_NE(w->screentext(i), nullptr) << i;
    EXPECT_EQ(w->prefpanel()->panelCount(), 10);
    // The strip: exactly the four sections of the label editions.
    QStringList shown;
    // A strip button is recognised by being visible with its left edge at x 20. Four found, and
    // each of the four different names among them, leaves no room for a fifth; their order is not
    // checked.
    for (int i : w->memberIndexes(QStringLiteral("Box2"))) {
        ButtonBox *b = w->Box2(i);
        if (b->isVisible() && b->geometry().left() == 20)
            shown << b->text();
    }
    EXPECT_EQ(shown.size(), 4) << shown.join(QLatin1Char(',')).toStdString();
    for (const char *s : {"Organisation", "Serial Numbers", "Other Settings", "Personalities"})
        EXPECT_TRUE(shown.contains(QString::fromLatin1(s))) << s;
    // The painted frame: the separator 68 above the bottom, the blue band
    // from x 167 to the right edge.
    QCoreApplication::processEvents();
    // On a screen with a pixel ratio of 2 the grab would be 1626 x 986. Scaling it to the window's
    // own 813 x 493 keeps the coordinates below valid at any ratio.
    const QImage img = w->grab().toImage().scaled(w->size());
    EXPECT_EQ(img.pixelColor(700, 25), QColor(0, 103, 186));
    // The first and last columns of the band: 167 is where it starts, 812 is the last column of a
    // window 813 wide.
    EXPECT_EQ(img.pixelColor(167, 25), QColor(0, 103, 186));
    EXPECT_EQ(img.pixelColor(812, 25), QColor(0, 103, 186));
    EXPECT_NE(img.pixelColor(166, 300), QColor(Qt::white)) << "the strip's edge";
    // The height of 493 less 68 gives row 425 for the separator; row 424, just above it, must
    // still be white.
    EXPECT_NE(img.pixelColor(400, 425), QColor(Qt::white)) << "the separator of the button row";
    EXPECT_EQ(img.pixelColor(400, 424), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(80, 10), QColor(240, 240, 240)) << "the section strip";
}

TEST_F(EditionWindow, LabelOpenEventArrangesTheSerialRows)
{
    useEdition(true);
    settings *w = settings::showStep(1, nullptr);
    for (const char *name : {"userprefix", "userserialstart", "usersuffix", "dispnumpre", "dispnumbody", "locprefix",
                             "locserialstart", "locsuffix"})
        EXPECT_FALSE(widget(w, name)->isVisible()) << name;
    for (int i : {27, 23, 32})
        EXPECT_FALSE(w->screentext(i)->isVisible()) << i;
    // A widget counts as visible only when its parents are visible too, so this also shows that
    // its page is up.
    EXPECT_TRUE(widget(w, "labserialstart1")->isVisible());
    // Hidden widgets keep their geometry, so the hidden user rows still tell where the label rows
    // should have moved. Each y is relative to the widget's own parent.
    EXPECT_EQ(w->screentext(48)->y(), w->screentext(27)->y());
    EXPECT_EQ(widget(w, "labprefix1")->y(), widget(w, "userprefix")->y());
    EXPECT_EQ(widget(w, "labserialstart1")->y(), widget(w, "userserialstart")->y());
    EXPECT_EQ(widget(w, "labdigits1")->y(), widget(w, "usersuffix")->y());
}

TEST_F(EditionWindow, ShowprefsvendrixOpensTheSectionAndOkStores)
{
    useEdition(true);
    // Stored before the window opens, because the field is expected to show it from the start.
    init::prefsdictionary.setValue(QStringLiteral("companyinfo(0)"), QStringLiteral("Old Name"));
    init::showprefs(0, settingsui::settingsWindows().opener()); // the label editions' opener answers for showprefs
    ASSERT_TRUE(settings::isOpen(true));
    EXPECT_FALSE(settings::isOpen(false));
    settings *w = settings::instance(true);
    // Steps and panel values are numbered differently: step 0 of the label window is page 2.
    EXPECT_EQ(w->prefpanel()->value(), 2);
    EXPECT_EQ(w->Fieldlabel1(22)->text(), QStringLiteral("Your Organisation Information"));
    EXPECT_TRUE(w->Fieldlabel1(22)->isVisible());
    auto *name = qobject_cast<kinds::TextField *>(w->control(QStringLiteral("CompanyInfo"), 0));
    EXPECT_EQ(name->text(), QStringLiteral("Old Name"));
    name->setText(QStringLiteral("Vale Labels"));
    // In Qt, setText on a line edit leaves the modified flag off. Setting it by hand makes the new
    // text count as typed by the user.
    name->setModified(true);
    // The strip's sections, each through the opener.
    const QPair<int, int> sections[] = {{16, 0}, {18, 1}, {20, 4}, {17, 2}};
    // Each pair is a Box2 index and the panel value it must bring up. The last one leads back to
    // page 2, where the window opened.
    for (const auto &s : sections) {
        release(w->Box2(s.first));
        EXPECT_EQ(w->prefpanel()->value(), s.second) << s.first;
    }
    QPointer<settings> p = w;
    release(w->Box2(1));
    // A deleteLater waits for the event loop, which this test does not enter. This call carries it
    // out now, so that the QPointer can tell whether the window is gone; w must not be used after
    // it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p.isNull()) << recorded.ui.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("companyinfo(0)")), QStringLiteral("Vale Labels"));
}

TEST_F(EditionWindow, AssetPreferencesSurviveTheLabelWindow)
{
    // Written by the asset edition: a fine period of 7 days and the ticket
    // booking mode, which the label window's pop-ups do not list as such.
    init::prefsdictionary.setValue(QStringLiteral("fineperiod"), QStringLiteral("7"));
    init::prefsdictionary.setValue(QStringLiteral("bookingmode"), 14);
    init::prefsdictionary.setValue(QStringLiteral("companyinfo(3)"), QStringLiteral("High Street"));
    useEdition(true);
    settings *w = settings::showStep(0, nullptr);
    EXPECT_EQ(w->prefpop(2)->currentText(), QStringLiteral("7"));
    EXPECT_EQ(w->prefpop(2)->count(), 32);
    // OK with nothing edited has to write back what was read, including values that the pop-ups
    // have no entry for.
    release(w->Box2(1));
    // No deferred deletes are run here: the window must already count as closed when OK returns,
    // since the next showStep has to open a new one that reads the changed preference.
    ASSERT_FALSE(settings::isOpen(true)) << recorded.ui.messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("fineperiod")), QStringLiteral("7"));
    EXPECT_EQ(init::prefsdictionary.Lookup(QStringLiteral("bookingmode"), QVariant()).toInt(), 14);
    // A whole number beyond the pop-up's days is offered, and kept.
    init::prefsdictionary.setValue(QStringLiteral("fineperiod"), QStringLiteral("45"));
    w = settings::showStep(0, nullptr);
    EXPECT_EQ(w->prefpop(2)->currentText(), QStringLiteral("45"));
    release(w->Box2(1));
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("fineperiod")), QStringLiteral("45"));
    // And back in the asset window: nothing lost.
    useEdition(false);
    // The asset window now opens on what the label window stored, and its OK must keep the 45 days
    // and the mode 14 as well.
    w = settings::showStep(0, nullptr);
    release(w->Box2(1));
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("fineperiod")), QStringLiteral("45"));
    EXPECT_EQ(init::prefsdictionary.Lookup(QStringLiteral("bookingmode"), QVariant()).toInt(), 14);
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("companyinfo(3)")), QStringLiteral("High Street"));
}

// ---- Behaviours both windows share, run on each ----

struct EditionCase {
    bool label;
    // The controls that differ only in index between the two windows.
    int editPersonality, deletePersonality;
    // Steps, as init::preflayer counts them, in the order of a first run from 8 to 9. The two
    // members after it hold panel values instead.
    QList<int> sequence;
    // Pages (panel values) that hide "< Back", and the page that hides
    // "Next >" outside a first run.
    QList<int> noBack;
    // Page 8 hides "Next >" in both windows, so the check names it itself and it is not repeated
    // here.
    int noNextOutside;
    QString welcome;
    int serialStep, personalitiesStep;
};

// The initialisers go by position, so a new member of EditionCase has to be added at the same
// place in both constants. Delete is button 14 here, an index the label window does not have.
const EditionCase kAsset{false, 39, 14, {8, 7, 0, 1, 2, 3, 4, 5, 6, 9}, {7, 6}, 5, QStringLiteral("Welcome To Halvex"),
                      3, 2};
// The label window has no steps 4, 5 and 6. Its page 2, which hides "< Back", is the one that step
// 0 shows.
const EditionCase kLabel{true, 10, 13, {8, 7, 0, 1, 2, 3, 9}, {7, 2}, 4, QStringLiteral("Welcome To Tagora"),
                      1, 3};

// EditionWindow already derives from the test base class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second one.
class SharedBehaviour : public EditionWindow, public ::testing::WithParamInterface<EditionCase> {};

// Each row gets a new window on empty preferences, opened at its step, and then runs its check on
// it. The checks capture by reference, which holds because they run before this function returns.
// A failed ASSERT inside a check ends that row only.
TEST_P(SharedBehaviour, Table)
{
    const EditionCase &e = GetParam();
    useEdition(e.label);
    using Check = std::function<void(settings *)>;
    const struct {
        const char *name;
        int step;      // the step the window opens at
        bool firstRun; // a first run is on
        Check check;
    } cases[] = {
        {"first run walks the sequence with Next", 8, true,
         [&](settings *w) {
             EXPECT_EQ(w->screentext(34)->text(), e.welcome);
             EXPECT_FALSE(w->Box2(0)->isVisible());
             EXPECT_FALSE(w->Box2(1)->isVisible());
             QList<int> walked = {init::preflayer};
             // The limit of 12 ends the loop if step 9 is never reached; the asset window needs
             // nine presses and the label window six.
             for (int i = 0; i < 12 && walked.last() != 9; ++i) {
                 // The handler is called directly, so it runs whether or not the button is
                 // showing.
                 w->Box2_MouseUp(24);
                 walked << init::preflayer;
             }
             EXPECT_EQ(walked, e.sequence);
             EXPECT_TRUE(w->Box2(1)->isVisible());
             EXPECT_FALSE(w->Box2(24)->isVisible());
         }},
        {"Back walks the sequence down to the database step and stops", 9, true,
         [&](settings *w) {
             QList<int> walked = {init::preflayer};
             // All twelve presses are made, more than there are steps, and only changes are noted.
             // The surplus ones show that Back stays put once it has reached step 7.
             for (int i = 0; i < 12; ++i) {
                 w->Box2_MouseUp(25);
                 if (init::preflayer != walked.last())
                     walked << init::preflayer;
             }
             // Leaves out the opening step 8 and turns the rest round: for the label window 9, 3,
             // 2, 1, 0, 7.
             QList<int> expected = e.sequence.mid(1);
             std::reverse(expected.begin(), expected.end());
             EXPECT_EQ(walked, expected);
             EXPECT_EQ(w->prefpanel()->value(), settings::pageOfStep(7));
         }},
        {"Next after an import step ends the set-up and stores", 0, false,
         [&](settings *w) {
             QPointer<settings> p = w;
             // Put together after opening, because the loop at the end clears initialsetup before
             // each row's window is made.
             init::preflayer = 88;
             init::initialsetup = -1;
             w->Box2_MouseUp(24);
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             EXPECT_TRUE(p.isNull());
             EXPECT_EQ(init::initialsetup, 0);
         }},
        {"page rules for Back and Next", 0, false,
         [&](settings *w) {
             for (int page = 0; page < w->prefpanel()->panelCount(); ++page) {
                 w->prefpanel()->setValue(page);
                 // Called by hand so that the rules run for every page, even one that was already
                 // the current value.
                 w->prefpanel_Change();
                 EXPECT_EQ(w->Box2(25)->isVisible(), !e.noBack.contains(page)) << page;
                 EXPECT_EQ(w->Box2(24)->isVisible(), page != e.noNextOutside && page != 8) << page;
                 EXPECT_TRUE(w->Box2(0)->isVisible()) << page;
             }
         }},
        {"Cancel closes without storing", 0, false,
         [&](settings *w) {
             auto *name = qobject_cast<kinds::TextField *>(w->control(QStringLiteral("CompanyInfo"), 0));
             name->setText(QStringLiteral("Typed"));
             name->setModified(true);
             QPointer<settings> p = w;
             release(w->Box2(0));
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
             EXPECT_TRUE(p.isNull());
             // The row began with an empty dictionary, so the key could only have come from this
             // window.
             EXPECT_FALSE(init::prefsdictionary.HasKey(QStringLiteral("companyinfo(0)")));
         }},
        {"Escape closes nothing", 0, false,
         [&](settings *w) {
             QTest::keyClick(w, Qt::Key_Escape);
             QCoreApplication::processEvents();
             EXPECT_TRUE(settings::isOpen());
         }},
        {"the personality box refuses typing", e.personalitiesStep, false,
         [&](settings *w) {
             QTest::keyClick(w->mainprefs(2), Qt::Key_A);
             // A disabled field ignores keys anyway. Enabling it and typing again shows that the
             // box itself refuses them.
             w->mainprefs(2)->setEnabled(true);
             QTest::keyClick(w->mainprefs(2), Qt::Key_A);
             EXPECT_TRUE(w->mainprefs(2)->text().isEmpty());
         }},
        {"Edit and Delete refuse the Default personality", e.personalitiesStep, false,
         [&](settings *w) {
             // In lower case on purpose: the name is refused however its capitals are written.
             // Setting it from code gets past the block on typing.
             w->mainprefs(2)->setText(QStringLiteral("default"));
             recorded.ui.clear();
             w->Box2_MouseUp(e.deletePersonality);
             EXPECT_EQ(recorded.ui.messages(), QStringList{QStringLiteral("You cannot delete the Default Personality")});
             recorded.ui.clear();
             w->Box2_MouseUp(e.editPersonality);
             ASSERT_EQ(recorded.ui.messages().size(), 1);
             EXPECT_TRUE(recorded.ui.messages().first().startsWith(
                 QStringLiteral("Editing the default personality is not allowed")));
         }},
        {"Remove empties the well and leaves the stored logo to OK", 0, false,
         [&](settings *w) {
             // The stored path and the picture in the well are set separately; the path is only
             // text here, and no such file is needed.
             init::prefsdictionary.setValue(QStringLiteral("companyinfo(20)"), QStringLiteral("/tmp/logo.png"));
             w->logopicture = QImage(10, 10, QImage::Format_RGB32);
             w->Box2_MouseUp(11);
             EXPECT_TRUE(w->logopicture.isNull());
             EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("companyinfo(20)")), QStringLiteral("/tmp/logo.png"));
         }},
        {"the count fields take digits only", e.serialStep, false,
         [&](settings *w) {
             auto *digits = qobject_cast<kinds::TextField *>(w->control(QStringLiteral("serialdigits")));
             digits->setText(QStringLiteral("6"));
             digits->setFocus();
             QTest::keyClick(digits, Qt::Key_X);
             QTest::keyClick(digits, Qt::Key_4);
             // setText leaves the cursor at the end, so the refused X adds nothing and the 4
             // follows the 6.
             EXPECT_EQ(digits->text(), QStringLiteral("64"));
         }},
        {"the database kind arranges the page", 7, false,
         [&](settings *w) {
             w->PopupMenu11()->setListIndex(1);
             // isHidden reports the control's own state whether or not its page is showing. Going
             // to 1 and then back to 0 makes the page change at least once, whichever kind it
             // opened with.
             EXPECT_FALSE(w->mainprefs(11)->isHidden());
             EXPECT_FALSE(w->mainprefs(16)->isHidden());
             EXPECT_EQ(w->screentext(68)->text(), QStringLiteral("Host"));
             w->PopupMenu11()->setListIndex(0);
             EXPECT_TRUE(w->mainprefs(11)->isHidden());
             EXPECT_TRUE(w->screentext(82)->isHidden());
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The run state and the preferences must be set before showStep, because the window is
        // arranged from them as it opens.
        init::firsttime = c.firstRun ? 1 : 0;
        init::initialsetup = 0;
        init::prefsdictionary = Dictionary();
        settings *w = settings::showStep(c.step, nullptr);
        ASSERT_EQ(w->objectName(), e.label ? QStringLiteral("settingsVendrix") : QStringLiteral("settings"));
        c.check(w);
        // Some checks close the window themselves. One still open is deleted, so that the next row
        // does not get it back.
        if (settings::isOpen())
            delete settings::instance();
    }
}

INSTANTIATE_TEST_SUITE_P(BothWindows, SharedBehaviour, ::testing::Values(kAsset, kLabel),
                         [](const ::testing::TestParamInfo<EditionCase> &i) {
                             // Becomes the end of the test's name, as in Table/label, so it must
                             // differ between the cases and hold only letters, digits and
                             // underscores.
                             return std::string(i.param.label ? "label" : "asset");
                         });

TEST_F(EditionWindow, LabelBookingSelectorsAndTheMoneyBoxWalk)
{
    useEdition(true);
    AppState::tickets = 1;
    settings *w = settings::showStep(2, nullptr);
    // Needed only while the window opens. It is put back before the first ASSERT, since TearDown
    // does not reset it and an early exit would pass it on to later tests.
    AppState::tickets = 0;
    auto *booking = qobject_cast<kinds::PagePanel *>(w->control(QStringLiteral("bookingsettings")));
    ASSERT_NE(booking, nullptr);
    release(w->Box2(36));
    EXPECT_EQ(booking->value(), 1);
    release(w->Box2(37));
    EXPECT_EQ(booking->value(), 0);
    // The label window always lists the booking modes, the ticket edition too.
    EXPECT_EQ(w->prefpop(4)->count(), 14);
    // Deleted outright, so that the next showStep builds a window under the run state set below.
    delete w;
    // The money-box edition's first run leaves out the serial numbers.
    init::mainscreen = 8;
    init::firsttime = 1;
    w = settings::showStep(8, nullptr);
    QList<int> walked = {init::preflayer};
    for (int i = 0; i < 10 && walked.last() != 9; ++i) {
        w->Box2_MouseUp(24);
        walked << init::preflayer;
    }
    // The label sequence without step 1, the serial numbers.
    EXPECT_EQ(walked, (QList<int>{8, 7, 0, 2, 3, 9}));
    w->Box2_MouseUp(25);
    EXPECT_EQ(init::preflayer, 3);
    w->Box2_MouseUp(25);
    // Two presses from step 3 go to 2 and then 0. If Back did not leave out the serial numbers
    // too, the second would stop at 1.
    w->Box2_MouseUp(25);
    EXPECT_EQ(init::preflayer, 0);
}

TEST_F(EditionWindow, LabelCloseBoxClosesWithoutStoring)
{
    useEdition(true);
    settings *w = settings::showStep(0, nullptr);
    auto *name = qobject_cast<kinds::TextField *>(w->control(QStringLiteral("CompanyInfo"), 0));
    name->setText(QStringLiteral("Typed"));
    name->setModified(true);
    QPointer<settings> p = w;
    // Closes the window as its title bar would, without going through the Cancel button.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p.isNull());
    EXPECT_FALSE(init::prefsdictionary.HasKey(QStringLiteral("companyinfo(0)")));
}

TEST_F(EditionWindow, LabelPicture)
{
    // One picture of the label window to look at (HX_SCREENSHOT_DIR or the
    // build folder).
    QString dir = qEnvironmentVariable("HX_SCREENSHOT_DIR");
    // With neither variable set, the pictures go to the system's temporary folder, not to the
    // fixture's own, which is removed after the test.
    if (dir.isEmpty())
        dir = qEnvironmentVariable("HX_BINARY_DIR", QDir::tempPath());
    useEdition(true);
    settings *w = settings::showStep(0, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 3000));
    for (int step : {0, 1, 2, 3, 7, 8}) {
        // Called with the window open, showStep moves that same window to the step, so w stays
        // valid throughout.
        settings::showStep(step, nullptr);
        QCoreApplication::processEvents();
        // One file for each step, settingsVendrix-0.png to settingsVendrix-8.png. save returns
        // false when the folder is missing or cannot be written, and the test then fails.
        EXPECT_TRUE(w->grab().save(QDir(dir).filePath(QStringLiteral("settingsVendrix-%1.png").arg(step)), "PNG"));
    }
}

} // namespace
