// The settings window's frame: its size and refusals to close, its section
// column and bottom buttons, and the walk through its pages.
#include <gtest/gtest.h>

#include "app/state/runstate.h"
#include "settings/settingswindow.h"
#include "ui/common/ButtonBox.h"
#include "ui/table/kinds.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QTest>

using settingsui::settings;

namespace {

class SettingsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        init::firsttime = 0;
        datastore::server = 0;
    }
    void TearDown() override
    {
        if (settings::isOpen())
            delete settings::instance();
        init::firsttime = 0;
    }
    static int step(settings *w) { return settings::stepOfPage(w->prefpanel()->value()); }
    static void release(ButtonBox *b)
    {
        QTest::mousePress(b, Qt::LeftButton);
        QTest::mouseRelease(b, Qt::LeftButton);
    }
};

TEST_F(SettingsWindow, FrameAsDesigned)
{
    settings *w = settings::showStep(0, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 3000));
    EXPECT_TRUE(w->buildIssues().isEmpty()) << w->buildIssues().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(w->size(), QSize(813, 501));
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    EXPECT_EQ(w->windowTitle(), QString());
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(w->prefpanel()->panelCount(), 11);
    EXPECT_EQ(w->prefpanel()->geometry(), QRect(158, 12, 655, 420));
    const QStringList captions = {"Databases",     "Default Settings", "Internet Settings", "Personalities",
                                  "Serial Numbers", "Organisation",    "Passwords",         "Mobile Settings",
                                  "Email Settings", "Other Options"};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(w->sectionBtn(i)->text(), captions[i]) << i;
        EXPECT_EQ(w->sectionBtn(i)->isVisible(), i != 9) << i;
        EXPECT_EQ(w->sectionBtn(i)->geometry().left(), 20);
        EXPECT_EQ(w->sectionBtn(i)->width(), 126);
    }
    // A set asked for an index it lacks yields nothing; set names ignore case.
    EXPECT_EQ(w->Box2(2), nullptr);
    EXPECT_EQ(w->control(QStringLiteral("ScreenText"), 34), w->screentext(34));
    EXPECT_EQ(w->screentext(34)->text(), QStringLiteral("Welcome To Halvex"));
    // Escape and the close box do nothing.
    QTest::keyClick(w, Qt::Key_Escape);
    w->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(settings::isOpen());
    EXPECT_TRUE(w->isVisible());
    // Cancel closes it, on the button's release.
    QPointer<settings> p = w;
    QTest::mousePress(w->Box2(0), Qt::LeftButton);
    EXPECT_TRUE(w->isVisible());
    QTest::mouseRelease(w->Box2(0), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p.isNull());
}

TEST_F(SettingsWindow, SectionButtonsShowTheirPages)
{
    settings *w = settings::showStep(0, nullptr);
    const int pages[9] = {6, 1, 9, 4, 0, 2, 3, 5, 10};
    for (int i = 0; i < 9; ++i) {
        release(w->sectionBtn(i));
        EXPECT_EQ(w->prefpanel()->value(), pages[i]) << i;
    }
}

TEST_F(SettingsWindow, FirstRunWalksThePagesInOrder)
{
    init::firsttime = 1;
    settings *w = settings::showStep(8, nullptr);
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(w->sectionBtn(i)->isVisible()) << i;
    EXPECT_FALSE(w->Box2(0)->isVisible());
    EXPECT_FALSE(w->Box2(1)->isVisible());
    EXPECT_EQ(w->screentext(34)->isVisible(), true);
    QList<int> walked = {step(w)};
    for (int i = 0; i < 9; ++i) {
        w->Box2_MouseUp(24);
        if (walked.last() != step(w))
            walked << step(w);
    }
    EXPECT_EQ(walked, (QList<int>{8, 7, 0, 1, 2, 3, 4, 5, 6, 9}));
    // The last page: OK shown, Next hidden.
    EXPECT_TRUE(w->Box2(1)->isVisible());
    EXPECT_FALSE(w->Box2(24)->isVisible());
    // Back from step 0 shows step 7 and stops there.
    settings::showStep(0, nullptr);
    w->Box2_MouseUp(25);
    EXPECT_EQ(step(w), 7);
    EXPECT_FALSE(w->Box2(25)->isVisible());
    w->Box2_MouseUp(25);
    EXPECT_EQ(step(w), 7);
    // OK ends the first run.
    settings::showStep(9, nullptr);
    release(w->Box2(1));
    EXPECT_EQ(init::firsttime, 0);
}

TEST_F(SettingsWindow, NextAndBackByPage)
{
    // Outside the first run: which of the two show on each page.
    const struct {
        int page;
        bool next, back;
    } cases[] = {{8, false, true}, {7, true, false}, {6, true, false}, {5, false, true}, {0, true, true}, {10, true, true}};
    settings *w = settings::showStep(0, nullptr);
    for (const auto &c : cases) {
        w->prefpanel()->setValue(c.page);
        w->prefpanel_Change();
        EXPECT_EQ(w->Box2(24)->isVisible(), c.next) << c.page;
        EXPECT_EQ(w->Box2(25)->isVisible(), c.back) << c.page;
        EXPECT_TRUE(w->Box2(0)->isVisible()) << c.page;
    }
}

TEST_F(SettingsWindow, DatabaseKindArrangesThePage)
{
    datastore::server = 1;
    datastore::host = QStringLiteral("db.example:3307");
    datastore::host4 = QStringLiteral("older-dsn");
    settings *w = settings::showStep(7, nullptr);
    EXPECT_EQ(w->PopupMenu11()->listIndex(), 1);
    QStringList rows;
    for (int i = 0; i < w->PopupMenu11()->ListCount(); ++i)
        rows << w->PopupMenu11()->List(i);
    EXPECT_EQ(rows, (QStringList{"Halvex", "mySQL", "ODBC", "Halvex Pro Server", "ODBC SQL Server"}));
    const struct {
        int row;
        QString host, hostCaption;
        bool logon, names;
    } cases[] = {
        {0, QString(), QString(), false, true},
        {1, "db.example:3307", "Host", true, true},
        {2, "db.example:3307", "Data DSN", false, false},
        {3, "db.example:3307", "Host", true, true},
        {4, "db.example:3307", "Data DSN", false, false},
        {1, "db.example:3307", "Host", true, true},
    };
    for (const auto &c : cases) {
        // What was typed goes with every change.
        w->mainprefs(11)->setText(QStringLiteral("typed"));
        w->mainprefs(15)->setText(QStringLiteral("bob"));
        w->mainprefs(16)->setText(QStringLiteral("secret"));
        w->PopupMenu11()->setListIndex(c.row == 1 ? 0 : c.row); // a real change each time
        w->PopupMenu11()->setListIndex(c.row);
        SCOPED_TRACE(c.row);
        EXPECT_EQ(w->mainprefs(11)->isVisible(), !c.host.isEmpty());
        EXPECT_EQ(w->mainprefs(11)->text(), c.host);
        EXPECT_EQ(w->screentext(68)->text(), c.hostCaption);
        EXPECT_EQ(w->mainprefs(15)->isVisible(), c.logon);
        EXPECT_EQ(w->mainprefs(16)->isVisible(), c.logon);
        EXPECT_EQ(w->mainprefs(15)->text(), QString());
        EXPECT_EQ(w->mainprefs(16)->text(), QString());
        EXPECT_TRUE(w->mainprefs(16)->password());
        EXPECT_EQ(w->screentext(72)->text(), c.logon ? QStringLiteral("User Name") : QString());
        EXPECT_EQ(w->screentext(73)->text(), c.logon ? QStringLiteral("Password") : QString());
        for (int i = 12; i <= 14; ++i)
            EXPECT_FALSE(w->mainprefs(i)->isVisible()) << i;
        for (int i = 18; i <= 21; ++i)
            EXPECT_EQ(w->mainprefs(i)->isVisible(), c.names) << i;
        EXPECT_TRUE(w->mainprefs(17)->isVisible());
    }
    // The page as the set-up reads it: the logon from the logon fields, the
    // ODBC kinds give every database the items name.
    w->PopupMenu11()->setListIndex(1);
    w->mainprefs(15)->setText(QStringLiteral("bob"));
    w->mainprefs(16)->setText(QStringLiteral("secret"));
    w->mainprefs(17)->setText(QStringLiteral(" items "));
    w->mainprefs(18)->setText(QStringLiteral("users"));
    settingsui::DatabasePageValues v = w->databasePage();
    EXPECT_EQ(v.kind, 1);
    EXPECT_EQ(v.user, QStringLiteral("bob"));
    EXPECT_EQ(v.password, QStringLiteral("secret"));
    EXPECT_EQ(v.host2, QString());
    EXPECT_EQ(v.host5, QString());
    EXPECT_EQ(v.items, QStringLiteral("items"));
    EXPECT_EQ(v.users, QStringLiteral("users"));
    w->PopupMenu11()->setListIndex(2);
    v = w->databasePage();
    EXPECT_EQ(v.users, QStringLiteral("items"));
    EXPECT_EQ(v.dispatch, QStringLiteral("items"));
}

TEST_F(SettingsWindow, Pictures)
{
    // Pictures of the pages to look at (HX_SCREENSHOT_DIR or the build folder).
    QString dir = qEnvironmentVariable("HX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = qEnvironmentVariable("HX_BINARY_DIR", QDir::tempPath());
    init::firsttime = 1;
    settings *w = settings::showStep(8, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 3000));
    for (int page = 0; page < 11; ++page) {
        w->prefpanel()->setValue(page);
        QCoreApplication::processEvents();
        const QImage img = w->grab().toImage();
        EXPECT_TRUE(img.save(QDir(dir).filePath(QStringLiteral("settings-%1.png").arg(page)), "PNG"));
        // The band behind the page title.
        EXPECT_EQ(img.pixelColor(160 * img.devicePixelRatio(), 14 * img.devicePixelRatio()), QColor(58, 110, 165));
    }
}

} // namespace
