/*
 * Checks the Getting Started window: where its start page comes from, how its tick box is stored
 * and when it is offered at start-up. The pages are read from a help folder in the support folder,
 * which is filled from the edition's bundle or the compiled pages when it does not exist yet. The
 * tick box and the start-up offer share the startedg preference. Alerts and questions go to the
 * recording ui, which also supplies the answers.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QTextBrowser>
#include <QTemporaryDir>
#include <QTextCursor>

#include "state/dictionary.h"
#include "dialogtest.h"
#include "support/fakebundle.h"
#include "support/testutil.h"
#include "uicommon/commondialogs.h"
#include "uicommon/started.h"
#include "ui/uiservice.h"

namespace {
class GettingStarted : public ::testing::Test {
protected:
    dialogtest::Fresh fresh;
    testutil::SupportFolder support;
    ui::ScopedRecordingUi rec;

    void TearDown() override
    {
        // showWindow() brings an open window forward without loading its page again, so one left
        // over would spoil the next test.
        if (started *w = started::openWindow())
            w->closeWindow();
    }
    // Plain text lets the tests look for words without depending on the markup around them.
    static QString viewerText(started *w) { return w->HTMLViewer1()->toPlainText(); }
};

TEST_F(GettingStarted, ShowsTheBuiltInStartPageCopiedIntoTheSupportFolder)
{
    started *w = started::showWindow();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Getting Started"));
    EXPECT_EQ(w->size(), QSize(906, 599));
    EXPECT_EQ(w->windowModality(), Qt::NonModal);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" | ").toStdString();
    EXPECT_TRUE(viewerText(w).contains(QStringLiteral("Welcome to Halvex Pro"))) << viewerText(w).toStdString();
    const QString help = support.file("help");
    EXPECT_TRUE(QFileInfo(help + "/index.html").isFile());
    EXPECT_TRUE(QFileInfo(help + "/logo.png").isFile());
    // Files compiled into the program are read-only and a plain copy keeps that permission, so the
    // copying has to make them writable.
    EXPECT_TRUE(QFileInfo(help + "/index.html").isWritable()) << "the copy is the user's, not read-only";
    EXPECT_EQ(ButtonBox::labelFor(w->BevelButton1()->text(), w->BevelButton1()->Caption()), QStringLiteral("Close"));
    EXPECT_EQ(w->CheckBox1()->text(), QStringLiteral("Show At Startup"));
}

TEST_F(GettingStarted, TheTickFollowsStartedgAndOnlyCloseStoresIt)
{
    // The flag named untick flips the box whatever its state: in the third case it goes from off
    // to on. The last two cases differ in how the window is closed. With the button the missing
    // key is written as true; with the close box it stays missing.
    const struct {
        const char *name;
        QVariant startedg;
        bool ticked;
        bool untick;
        bool useCloseButton;
        QVariant after; // invalid: key absent
    } cases[] = {
        {"true, Close unchanged", true, true, false, true, true},
        {"true, unticked then Close", true, true, true, true, false},
        {"false, ticked then Close", false, false, true, true, true},
        {"true, unticked then close box", true, true, true, false, true},
        {"absent counts as true", QVariant(), true, false, true, true},
        {"absent, close box", QVariant(), true, true, false, QVariant()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the value stored by the round before; without it the cases with an absent key
        // would not start that way.
        init::prefsdictionary.Clear();
        if (c.startedg.isValid())
            init::prefsdictionary.setValue(QStringLiteral("startedg"), c.startedg);
        started *w = started::showWindow();
        // Read before the box is flipped, so this checks the state taken from the preference.
        EXPECT_EQ(w->CheckBox1()->isChecked(), c.ticked);
        if (c.untick)
            w->CheckBox1()->setChecked(!w->CheckBox1()->isChecked());
        if (c.useCloseButton)
            ASSERT_TRUE(dialogtest::clickButton(w, "BevelButton1"));
        else
            w->close();
        EXPECT_EQ(started::openWindow(), nullptr);
        if (c.after.isValid())
            EXPECT_EQ(init::prefsdictionary.Bool(QStringLiteral("startedg")), c.after.toBool());
        else
            EXPECT_FALSE(init::prefsdictionary.HasKey(QStringLiteral("startedg")));
        dialogtest::flush();
    }
}

TEST_F(GettingStarted, AHelpFolderWithoutTheStartPageGivesOneAlert)
{
    // An existing help folder is left as it is, even without a start page, so nothing is copied in
    // and the lookup fails. The window still opens, with an empty viewer.
    QDir().mkpath(support.file("help"));
    testutil::writeFile(support.file("help/other.html"), "<p>other</p>");
    started *w = started::showWindow();
    EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("file not found")});
    EXPECT_TRUE(viewerText(w).trimmed().isEmpty());
    EXPECT_TRUE(w->isVisible());
}

TEST_F(GettingStarted, TheEditionsBundledHelpComesBeforeTheCompiledPages)
{
    QTemporaryDir bundle;
    QDir().mkpath(bundle.filePath("help"));
    testutil::writeFile(bundle.filePath("help/index.html"), "<html><body><p>Edition start</p></body></html>");
    struct Case {
        const char *name;
        QString bundle;
        QString shown;
    } cases[] = {
        {"the edition's own help", bundle.path(), QStringLiteral("Edition start")},
        {"no bundled copy: the compiled pages", QString(), QStringLiteral("Welcome to Halvex Pro")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The folder filled in the first round would otherwise be kept, and the second would show
        // "Edition start" again.
        QDir(support.file("help")).removeRecursively();
        testutil::BundleAt bundled(c.bundle);
        started *w = started::showWindow();
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" | ").toStdString();
        EXPECT_TRUE(viewerText(w).contains(c.shown)) << viewerText(w).toStdString();
        EXPECT_TRUE(QFileInfo(support.file("help/index.html")).isFile());
        // The window must be closed for the next showWindow() to load the page afresh.
        w->closeWindow();
        dialogtest::flush();
    }
}

TEST_F(GettingStarted, TheStartPageIsFoundIgnoringCaseAndItsLinksOpenInTheViewer)
{
    // The support folder's help folder, its start page in capitals.
    const QString help = support.file("help");
    QDir().mkpath(help);
    // The byte e9 is an accented e in the character set that the page declares, but not valid by
    // itself in UTF-8. The text checked below therefore comes out right only if the declaration is
    // followed.
    testutil::writeFile(help + "/INDEX.HTML",
                        "<html><head><meta charset=\"iso-8859-1\"></head><body><p>Caf\xe9 start</p>"
                        "<p><a href=\"second.html\">Next page</a></p></body></html>");
    testutil::writeFile(help + "/second.html", "<html><body><p>The second page</p></body></html>");
    started *w = started::showWindow();
    EXPECT_TRUE(rec.ui.messages().isEmpty());
    EXPECT_TRUE(viewerText(w).contains(QStringLiteral("Caf\u00e9 start"))) << "the page's own character set";

    // Click the link.
    QTextBrowser *viewer = w->HTMLViewer1();
    // find() returns a cursor that selects the match, or a null one if the text is missing, which
    // the next line rules out before the position is used.
    QTextCursor found = viewer->document()->find(QStringLiteral("Next page"));
    ASSERT_FALSE(found.isNull());
    QTextCursor inside(viewer->document());
    // Two characters into the link text, so that the point clicked is well inside the link and not
    // on its edge.
    inside.setPosition(found.selectionStart() + 2);
    const QPoint at = viewer->cursorRect(inside).center();
    // cursorRect() gives viewport coordinates, so the click goes to the viewport and not to the
    // browser widget.
    uitest::press(viewer->viewport(), at);
    uitest::release(viewer->viewport(), at);
    EXPECT_TRUE(dialogtest::waitFor([&] { return viewerText(w).contains(QStringLiteral("The second page")); }, 2000))
        << viewerText(w).toStdString();

    // Opening it again only brings it forward: the page is not loaded again.
    EXPECT_EQ(started::showWindow(), w);
    // The second page still being there is the proof: loading again would have gone back to the
    // start page.
    EXPECT_TRUE(viewerText(w).contains(QStringLiteral("The second page")));
}

TEST_F(GettingStarted, StartUpOffersTheWindowAsked)
{
    const QString marker = support.file("firsttime");
    // The preference is looked at first: when it is off, neither the question nor the window
    // appears, even with the marker present. When it is on, the marker decides whether to ask.
    // Without it the window opens unasked, and answering No also switches the preference off for
    // later starts.
    const struct {
        const char *name;
        QVariant startedg;
        bool markerExists;
        ui::Answer answer;
        bool asked;
        bool shown;
        bool startedgAfter;
    } cases[] = {
        {"marker, Yes", true, true, ui::Answer::Yes, true, true, true},
        {"marker, No", true, true, ui::Answer::No, true, false, false},
        {"no marker", true, false, ui::Answer::Yes, false, true, true},
        {"switched off", false, true, ui::Answer::Yes, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round counts its own events, so the exact count of one below needs an empty record.
        rec.ui.clear();
        init::prefsdictionary.setValue(QStringLiteral("startedg"), c.startedg);
        if (c.markerExists)
            testutil::writeFile(marker, "");
        else
            QFile::remove(marker);
        // The answer has to be in place before the offer, which asks and goes on within the one
        // call.
        rec.ui.answers = {c.answer};
        started::offerAtStartup(marker);
        if (c.asked) {
            ASSERT_EQ(rec.ui.events.size(), 1);
            EXPECT_EQ(rec.ui.events[0].text, QStringLiteral("Do you want Halvex to open an introduction window."));
            EXPECT_EQ(rec.ui.events[0].title, QStringLiteral("Open Introduction Window?"));
            EXPECT_FALSE(QFileInfo::exists(marker)) << "the marker is used once";
        } else {
            EXPECT_TRUE(rec.ui.questions().isEmpty());
        }
        // The null test comes first, so isVisible() is not called when no window was opened.
        EXPECT_EQ(started::openWindow() != nullptr && started::openWindow()->isVisible(), c.shown);
        EXPECT_EQ(init::prefsdictionary.Bool(QStringLiteral("startedg")), c.startedgAfter);
        if (started *w = started::openWindow())
            w->closeWindow();
        dialogtest::flush();
    }
}

TEST_F(GettingStarted, FaintRulesAtTheTopAndAboveTheBottomBar)
{
    started *w = started::showWindow();
    const QImage img = w->grab().toImage();
    const QColor rule(178, 178, 178);
    // Allows two steps per channel, so a slightly different rounding of the rule's colour still
    // passes.
    auto near = [](const QColor &a, const QColor &b) {
        return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2;
    };
    EXPECT_TRUE(near(uitest::rgb(img, 5, 0), rule)) << uitest::rgb(img, 5, 0);
    // The window is 599 rows high, so the rule at row 549 begins the lowest 50. The row above it
    // must be plain white, which fixes the rule's upper edge to the pixel.
    EXPECT_TRUE(near(uitest::rgb(img, 5, 549), rule)) << uitest::rgb(img, 5, 549);
    EXPECT_EQ(uitest::rgb(img, 5, 548), QColor(255, 255, 255));
}

} // namespace
