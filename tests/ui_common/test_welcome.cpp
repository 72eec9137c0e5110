/*
 * Checks the welcome window: its design, the hover texts, what its buttons set off, the help
 * pop-up and the rule for showing it at start-up. The fixture's Rest takes the place of the main
 * window's host, the navigation and the layout openers, and writes the requests it gets to a log
 * instead of opening anything. Each navigation entry also says whether the welcome window was open
 * at that moment, so the log proves the order of closing and opening.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>

#include "state/dictionary.h"
#include "state/runstate.h"
#include "dialogtest.h"
#include "uicommon/Canvas.h"
#include "uicommon/commondialogs.h"
#include "uicommon/started.h"
#include "uicommon/wellcome.h"
#include "support/testutil.h"

using dialogtest::child;

namespace {
class Welcome : public ::testing::Test {
protected:
    dialogtest::Fresh fresh;
    QWidget main;
    QStringList log; // what the window asked of the rest of the program, in order
    // The rest of the program, logged.
    struct Rest : commondialogs::MainWindowHost, commondialogs::Navigation, wellcome::Beginnings {
        explicit Rest(Welcome &t) : test(t) {}
        QWidget *mainWindow() override { return &test.main; }
        bool dobuttons(int code) override
        {
            // The state is read during the call itself; looking after the click could not tell
            // whether the window closed before or after this request.
            test.log << QStringLiteral("dobuttons %1 (welcome %2)")
                            .arg(code)
                            .arg(wellcome::openWindow() ? "open" : "closed");
            return true;
        }
        bool pageAllowed(int) override { return true; }
        // One object plays all three roles, so the host hands itself out as the navigation.
        commondialogs::Navigation &navigation() override { return *this; }
        void showNewLayoutWizard() override { test.log << "wizard"; }
        void showLayoutLibrary() override { test.log << "library"; }
        Welcome &test;
    } rest{*this};
    void SetUp() override
    {
        main.setGeometry(50, 40, 1000, 700);
        main.show();
        // Installed before the test body runs, since the window finds its parent through this
        // host.
        commondialogs::mainwindowhost().install(&rest);
    }
    // One test sets a quit handler that refers to a local variable of its own; it must be gone
    // before another test could trigger it.
    void TearDown() override { testutil::onQuit(nullptr); }
};

TEST_F(Welcome, ShowsItsDesignAsASheetOfTheMainWindow)
{
    wellcome *w = wellcome::showWithinMain(&rest);
    EXPECT_EQ(w->parentWidget(), &main);
    EXPECT_EQ(w->windowModality(), Qt::WindowModal);
    EXPECT_EQ(w->size(), QSize(564, 396));
    EXPECT_EQ(w->StaticText1()->text(), QStringLiteral("Welcome To Tagora"));
    EXPECT_EQ(w->Label1()->text(),
              QStringLiteral("Tagora is a complete labelling solution for the creation and printing of Labels.\n\n"
                             "Tagora works with thermal label printers.\n\n"
                             "Please choose an option below to get started."));
    // What a button reads is worked out from two properties, text() and Caption(), so neither is
    // compared on its own.
    auto label = [](const ButtonBox *b) { return ButtonBox::labelFor(b->text(), b->Caption()); };
    EXPECT_EQ(label(w->creaBtn()), QStringLiteral("Create Label Layout"));
    EXPECT_EQ(label(w->openBtn()), QStringLiteral("Open Label Layout"));
    EXPECT_EQ(label(w->mainBtn()), QStringLiteral("Main Menu"));
    // Label2 holds the hover texts and stays empty until the pointer enters a button.
    EXPECT_TRUE(w->Label2()->text().isEmpty());
    EXPECT_FALSE(w->CheckBox1()->isVisible());
    // The tick is on although it is hidden, so the state has to be checked apart from the
    // visibility.
    EXPECT_TRUE(w->CheckBox1()->isChecked());
    EXPECT_FALSE(w->btnQuit()->isVisible());
    w->closeWindow();
}

TEST_F(Welcome, OneHoverTextAtATime)
{
    wellcome *w = wellcome::showWithinMain(&rest);
    const struct {
        const char *button;
        QString text;
    } cases[] = {
        {"creaBtn", "Create a new label layout to print or edit.\n\nTo add items to the built in database and use on "
                    "your label click the Main button."},
        {"openBtn", "Open an existing label layout to print or edit.\n\nTo add items to the built in database and use "
                    "on your label click the Main button."},
        {"mainBtn", "Go to the main menu.\nCreate items, manage labels, etc.\n\nYou can also set preferences.\nimport "
                    "data and print Labels."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        auto *b = child<ButtonBox>(w, c.button);
        uitest::enter(b);
        EXPECT_EQ(w->Label2()->text(), c.text);
        uitest::leave(b);
        // The three buttons share one label, so leaving has to empty it or the old text would stay
        // beside no button.
        EXPECT_TRUE(w->Label2()->text().isEmpty());
    }
    // Straight from one button to another: the exit clears, the enter fills.
    uitest::enter(w->creaBtn());
    // The leave comes before the enter, as when the pointer crosses over. If leaving cleared the
    // label late, it would wipe out the text of the second button.
    uitest::leave(w->creaBtn());
    uitest::enter(w->openBtn());
    EXPECT_TRUE(w->Label2()->text().startsWith(QStringLiteral("Open an existing")));
    w->closeWindow();
}

TEST_F(Welcome, TheButtonsCloseTheWindowBeforeWhatTheyOpen)
{
    const struct {
        const char *button;
        QStringList log;
    } cases[] = {
        {"creaBtn", {"dobuttons 8 (welcome closed)", "wizard"}},
        {"openBtn", {"dobuttons 8 (welcome closed)", "library"}},
        {"mainBtn", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        // The log belongs to the fixture and would otherwise carry the entries of the previous
        // button into this pass.
        log.clear();
        wellcome *w = wellcome::showWithinMain(&rest);
        // The help pop-up goes too.
        helpPop::instance();
        ASSERT_TRUE(dialogtest::clickButton(w, c.button));
        // "welcome closed" in the first entry shows that the window had gone before the navigation
        // was asked, and the layout opener comes only after that. The main menu button asks for
        // nothing, so its log stays empty.
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(wellcome::openWindow(), nullptr);
        EXPECT_EQ(helpPop::openWindow(), nullptr);
        // Lets the closed window be released before the next pass asks for a new one.
        dialogtest::flush();
    }
}

TEST_F(Welcome, TheHelpPopUpFloatsBesideTheWindowCentredOnTheTick)
{
    wellcome *w = wellcome::instance();
    // A known corner makes the expected position of the pop-up countable: 100 + 564 + 30 = 694
    // from the left, 50 + 395 = 445 from the top.
    w->move(100, 50);
    // Called directly, because a hidden tick box gets no pointer events.
    w->CheckBox1_MouseEnter();
    helpPop *pop = helpPop::openWindow();
    ASSERT_NE(pop, nullptr);
    EXPECT_TRUE(pop->isVisible());
    // Half of the height 152 is the 76 taken off below to centre the pop-up on the tick.
    EXPECT_EQ(pop->size(), QSize(233, 152));
    // Left: 30 right of the window; top: window top + 461 + 10 - 76.
    EXPECT_EQ(pop->pos(), QPoint(100 + 564 + 30, 50 + 395));
    EXPECT_EQ(pop->helpTxt()->text(), QStringLiteral("Show this window when Tagora launches"));
    w->CheckBox1_MouseExit();
    EXPECT_EQ(helpPop::openWindow(), nullptr);
    w->closeWindow();
}

TEST_F(Welcome, TheHiddenControlsWorkWhenShown)
{
    wellcome *w = wellcome::instance();
    // The tick starts on, so it is cleared first; setting it to the state it already has would
    // change nothing and store nothing.
    w->CheckBox1()->setChecked(false);
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("choicesscreen")), QStringLiteral("false"));
    w->CheckBox1()->setChecked(true);
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("choicesscreen")), QStringLiteral("true"));

    // -1 cannot be confused with the expected code 0, so an uncalled handler is noticed.
    int quitCode = -1;
    testutil::onQuit([&](int code) { quitCode = code; });
    w->btnQuit_Action();
    EXPECT_EQ(quitCode, 0);
    EXPECT_EQ(wellcome::openWindow(), nullptr);
}

TEST_F(Welcome, StartUpShowsItWhenStartedgIsAbsentOrTrue)
{
    // Only startedg decides. In the "true" and "false" rows choicesscreen holds the opposite
    // value, so the test fails if the start-up follows that setting instead.
    const struct {
        const char *name;
        QVariant startedg;
        QString choicesscreen;
        bool shown;
    } cases[] = {
        {"absent", QVariant(), "true", true},
        {"true", true, "false", true},
        {"false", false, "true", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        init::prefsdictionary.Clear();
        // An invalid QVariant means that the key is left out altogether, which is not the same as
        // storing false.
        if (c.startedg.isValid())
            init::prefsdictionary.setValue(QStringLiteral("startedg"), c.startedg);
        init::prefsdictionary.setValue(QStringLiteral("choicesscreen"), c.choicesscreen);
        wellcome::offerAtStartup(&rest);
        EXPECT_EQ(wellcome::openWindow() != nullptr, c.shown);
        if (wellcome *w = wellcome::openWindow())
            w->closeWindow();
        dialogtest::flush();
    }
}

} // namespace
