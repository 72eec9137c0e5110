// The settings window's frame: its size and refusals to close, its section
// column and bottom buttons, and the walk through its pages.
#include <gtest/gtest.h>

#include "state/dictionary.h"
#include "state/runstate.h"
#include "prefs/prefslinks.h"
#include "settings/settingswindow.h"
#include "uicommon/ButtonBox.h"
#include "uitable/kinds.h"
#include "ui/uiservice.h"
#include "uicommon/dialogsupport.h"

#include <stdexcept>

#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

using settingsui::settings;

namespace {

class SettingsWindow : public ::testing::Test {
protected:
    // The window's messages (a save without databases reports its numbering
    // rows) are recorded, so nothing waits on a modal box.
    ui::ScopedRecordingUi recorded;
    void SetUp() override
    {
        init::firsttime = 0;
        datastore::dbconn.server = 0;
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
    // The database page, the first, is left past its question: No moves on.
    recorded.ui.answers = {ui::Answer::No};
    for (int i = 0; i < 9; ++i) {
        release(w->sectionBtn(i));
        EXPECT_EQ(w->prefpanel()->value(), pages[i]) << i;
    }
    EXPECT_EQ(recorded.ui.questions().size(), 1);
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

// The first window a new user meets: the welcome page on its frame, with
// the product picture right of a narrow text column, and the two ways to
// begin one under the other below the text; the set-up-done page likewise.
TEST_F(SettingsWindow, FirstRunPagesShowTheirPictureAndTexts)
{
    init::firsttime = 1;
    settings *w = settings::showStep(8, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 3000));
    QCoreApplication::processEvents();
    const auto paragraphs = [](const QString &t) {
        return t.split(QRegularExpression(QStringLiteral("(\r\n|\r|\n){2}")));
    };
    const QStringList welcome = {
        QStringLiteral("Thankyou for choosing Halvex. In order to get started Halvex needs some information about how "
                       "you want to use it."),
        QStringLiteral("There are many options to use in Halvex, which are explained in the accompanying PDF format "
                       "manual."),
        QStringLiteral("You can also navigate using the < Back and Next > buttons."),
        QStringLiteral("Click \"Setup Halvex\" to get started,."),
        QStringLiteral("Or click \"Use Default Settings\" to use Halvex with its defaults, no other buttons will work "
                       "at this stage.")};
    EXPECT_EQ(paragraphs(w->screentext(35)->text()), welcome);
    const QRect text = w->screentext(35)->geometry(), useDefault = w->Box2(33)->geometry(),
                setup = w->Box2(27)->geometry();
    EXPECT_LE(text.right(), 476);
    EXPECT_GT(useDefault.top(), text.bottom());
    EXPECT_GE(setup.top(), useDefault.bottom());
    EXPECT_EQ(setup.left(), useDefault.left());
    EXPECT_EQ(w->Box2(33)->text(), QStringLiteral("Use Default Settings"));
    EXPECT_EQ(w->Box2(27)->text(), QStringLiteral("Setup Halvex"));

    const QPixmap logo = commondialogs::picture(QStringLiteral("halvexbl.gif"));
    ASSERT_FALSE(logo.isNull());
    // The share of the picture's coloured points found in its place on the
    // grabbed window, in per cent.
    const QImage own = logo.toImage();
    const auto pictureShows = [&](const QImage &img) {
        const qreal r = img.devicePixelRatio();
        int coloured = 0, found = 0;
        for (int y = 0; y < own.height(); ++y)
            for (int x = 0; x < own.width(); ++x) {
                const QColor c = own.pixelColor(x, y);
                if (c == QColor(Qt::white))
                    continue;
                ++coloured;
                if (img.pixelColor((476 + x) * r, (132 + y) * r) == c)
                    ++found;
            }
        return coloured ? 100 * found / coloured : 0;
    };
    for (int page : {7, 8}) {
        w->prefpanel()->setValue(page);
        QCoreApplication::processEvents();
        const QImage img = w->grab().toImage();
        const qreal r = img.devicePixelRatio();
        EXPECT_GE(pictureShows(img), 95) << page;
        // Nothing stands over it.
        for (int y = 132; y < 132 + logo.height(); ++y)
            for (int x = 476; x < 476 + logo.width(); ++x)
                ASSERT_NE(img.pixelColor(x * r, y * r), QColor(Qt::black)) << page << " " << x << "," << y;
        EXPECT_EQ(img.pixelColor(80 * r, 250 * r), QColor(240, 240, 240)) << page;
        EXPECT_EQ(img.pixelColor(600 * r, 25 * r), QColor(0, 103, 186)) << page;
        // The line above the action buttons, a soft black on white.
        const QColor line = img.pixelColor(300 * r, (501 - 78) * r);
        EXPECT_LT(line.red(), 255) << page;
        EXPECT_EQ(line.red(), line.blue()) << page;
    }
    // Other pages keep the place for their own controls.
    w->prefpanel()->setValue(6);
    QCoreApplication::processEvents();
    EXPECT_LT(pictureShows(w->grab().toImage()), 50);

    const QRect setUpText = w->screentext(1)->geometry();
    EXPECT_LE(setUpText.right(), 476);
    EXPECT_LT(setUpText.bottom(), 501 - 78);
    const QStringList setUp = paragraphs(w->screentext(1)->text());
    ASSERT_EQ(setUp.size(), 7);
    EXPECT_EQ(setUp.first(), QStringLiteral("Now you have setup Halvex you can start to use it."));
    EXPECT_EQ(setUp[5], QStringLiteral("From here you can control all of Halvexs' functions."));
    EXPECT_EQ(setUp.last(), QStringLiteral("if you need to change any preferences in the future click the Preferences "
                                           "Popup at the top of the window and choose General Preferences to be taken "
                                           "to this section again."));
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
    datastore::dbconn.server = 1;
    datastore::dbconn.host = QStringLiteral("db.example:3307");
    datastore::dbconn.host4 = QStringLiteral("older-dsn");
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

TEST_F(SettingsWindow, AFailingActionIsShownAndTheWindowStays)
{
    struct Throwing : settingsui::SetupAction {
        int setupdatabases(int) override { throw std::runtime_error("the disk is full"); }
    } throwing;
    struct NoCommands : settingsui::PreferenceCommands {
        void dopreferences(const QString &) override {}
    } commands;
    settingsui::Windows opener(commands, throwing);
    ui::ScopedRecordingUi rec;
    settings *w = settings::showStep(7, nullptr, &opener);
    QTest::mousePress(w->Box2(26), Qt::LeftButton);
    QTest::mouseRelease(w->Box2(26), Qt::LeftButton);
    EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("Setup Database: the disk is full")});
    EXPECT_TRUE(settings::isOpen());
    EXPECT_TRUE(w->isVisible());
    w->Box2_MouseUp(24); // still answers
    EXPECT_EQ(w->prefpanel()->value(), 1);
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
        // The band behind the page title and the section column.
        const qreal r = img.devicePixelRatio();
        EXPECT_EQ(img.pixelColor(300 * r, 4 * r), QColor(0, 103, 186)) << page;
        EXPECT_EQ(img.pixelColor(10 * r, 480 * r), QColor(240, 240, 240)) << page;
    }
    // Outside the first run: the section column, Cancel and OK.
    delete w;
    init::firsttime = 0;
    w = settings::showStep(3, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 3000));
    EXPECT_TRUE(w->grab().save(QDir(dir).filePath(QStringLiteral("settings-sections.png")), "PNG"));
}

} // namespace

namespace {

class SerialNumbers : public ::testing::Test {
protected:
    void SetUp() override
    {
        init::firsttime = 0;
        init::prefsdictionary.setValue(QStringLiteral("serialdigits"), QStringLiteral("6"));
        init::prefsdictionary.setValue(QStringLiteral("labdigits"), QStringLiteral("10"));
        init::prefsdictionary.setValue(QStringLiteral("itemserialstart"), QStringLiteral("000042"));
        init::prefsdictionary.setValue(QStringLiteral("userserialstart"), QStringLiteral("000007"));
        datastore::nextIds.item.body = QStringLiteral("000042");
        datastore::nextIds.item.prefix = QStringLiteral("IT");
        datastore::nextIds.user.body = QStringLiteral("000007");
        datastore::nextIds.loc.body = QStringLiteral("000001");
    }
    void TearDown() override
    {
        if (settings::isOpen())
            delete settings::instance();
        init::prefsdictionary = Dictionary();
    }
    static kinds::TextField *field(settings *w, const char *name)
    {
        return qobject_cast<kinds::TextField *>(w->control(QString::fromLatin1(name)));
    }
    static void leave(kinds::TextField *f)
    {
        f->setFocus();
        QCoreApplication::processEvents();
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(f, &out);
    }
};

TEST_F(SerialNumbers, CountFieldsTakeDigitsOnly)
{
    settings *w = settings::showStep(3, nullptr);
    EXPECT_EQ(w->prefpanel()->value(), 0);
    EXPECT_TRUE(w->buildIssues().isEmpty()) << w->buildIssues().join(QLatin1Char('\n')).toStdString();
    for (const char *name : {"serialdigits", "labdigits1"}) {
        kinds::TextField *f = field(w, name);
        ASSERT_NE(f, nullptr) << name;
        f->setText(QString());
        QTest::keyClicks(f, QStringLiteral("7a -.8"));
        EXPECT_EQ(f->text(), QStringLiteral("78")) << name;
        // Pasted letters are filtered too.
        f->clear();
        f->insert(QStringLiteral("1x2"));
        EXPECT_NE(f->text(), QStringLiteral("1x2")) << name;
    }
    const struct {
        QString key;
        bool taken;
    } keys[] = {{"7", true},      {"a", false},     {" ", false},     {"-", false},     {".", false},
                {QChar(8), true}, {QChar(127), true}, {QChar(9), true}, {QChar(13), true}, {QChar(28), true},
                {QChar(31), true}, {QChar(3), false}, {QChar(27), false}};
    for (const auto &k : keys)
        EXPECT_EQ(settings::countKey(k.key), k.taken) << int(k.key.at(0).unicode());
}

TEST_F(SerialNumbers, LeavingAStartFieldPadsOnlyAndChangesNothingElse)
{
    settings *w = settings::showStep(3, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 3000));
    const struct {
        const char *field;
        QString typed, shown;
    } cases[] = {
        {"itemserialstart", "42", "000042"},
        {"userserialstart", "1000000", "1000000"}, // never cut
        {"locserialstart", "", "000000"},
        {"labserialstart1", "123", "0000000123"},
    };
    for (const auto &c : cases) {
        kinds::TextField *f = field(w, c.field);
        ASSERT_NE(f, nullptr) << c.field;
        f->setText(c.typed);
        leave(f);
        EXPECT_EQ(f->text(), c.shown) << c.field;
    }
    // A stored width of 0 leaves the field as typed.
    init::prefsdictionary.setValue(QStringLiteral("serialdigits"), QStringLiteral("0"));
    field(w, "itemserialstart")->setText(QStringLiteral("42"));
    leave(field(w, "itemserialstart"));
    EXPECT_EQ(field(w, "itemserialstart")->text(), QStringLiteral("42"));
    // Edited prefixes and a changed count reach nothing before OK.
    QTest::keyClicks(field(w, "itemprefix"), QStringLiteral("AB"));
    leave(field(w, "itemprefix"));
    field(w, "serialdigits")->setText(QStringLiteral("8"));
    leave(field(w, "serialdigits"));
    EXPECT_EQ(datastore::nextIds.item.prefix, QStringLiteral("IT"));
    EXPECT_EQ(datastore::nextIds.item.body, QStringLiteral("000042"));
    EXPECT_EQ(datastore::nextIds.user.body, QStringLiteral("000007"));
    EXPECT_EQ(datastore::nextIds.loc.body, QStringLiteral("000001"));
    EXPECT_EQ(init::prefsdictionary.Lookup(QStringLiteral("itemserialstart"), QString()).toString(),
              QStringLiteral("000042"));
    EXPECT_EQ(init::prefsdictionary.Lookup(QStringLiteral("userserialstart"), QString()).toString(),
              QStringLiteral("000007"));
}

} // namespace

TEST(SettingsSurface, TheBindingReachesTheControlsByName)
{
    init::firsttime = 0;
    init::SettingsWindows &windows = settingsui::settingsWindows();
    EXPECT_EQ(windows.openWindow(false), nullptr);
    init::SettingsSurface *s = windows.window(false);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(windows.openWindow(false), s);
    // The label editions' window is the other one, with its own controls.
    EXPECT_EQ(windows.openWindow(true), nullptr);
    init::SettingsSurface *label = windows.window(true);
    ASSERT_NE(label, nullptr);
    EXPECT_NE(label, s);
    EXPECT_EQ(label->widget()->objectName(), QStringLiteral("settingsVendrix"));
    EXPECT_EQ(windows.openWindow(true), label);
    EXPECT_NE(label->control(QStringLiteral("Box2"), 2), nullptr);
    delete label->widget();
    EXPECT_EQ(windows.openWindow(true), nullptr);
    EXPECT_NE(s->control(QStringLiteral("ScreenText"), 34), nullptr);
    EXPECT_EQ(s->control(QStringLiteral("screentext"), 34), s->control(QStringLiteral("ScreenText"), 34));
    EXPECT_NE(s->control(QStringLiteral("ITEMPREFIX")), nullptr);
    EXPECT_EQ(s->control(QStringLiteral("Box2"), 2), nullptr);
    s->showWithin();
    EXPECT_TRUE(s->widget()->isVisible());
    delete s->widget();
}

namespace {

class FakePorts : public settingsui::SerialPorts {
public:
    QStringList names;
    QStringList portNames() override { return names; }
};

TEST(MobilePage, PortListsAndReaderKinds)
{
    init::firsttime = 0;
    FakePorts ports;
    settingsui::setSerialPorts(&ports);
    const auto rows = [](kinds::PopupMenu *m) {
        QStringList out;
        for (int i = 0; i < m->ListCount(); ++i)
            out << m->List(i);
        return out;
    };
    // No port: both lists stay empty.
    settings *w = settings::showStep(6, nullptr);
    auto *terminal = qobject_cast<kinds::PopupMenu *>(w->control(QStringLiteral("PopupMenu10")));
    ASSERT_NE(terminal, nullptr);
    EXPECT_TRUE(rows(terminal).isEmpty());
    EXPECT_TRUE(rows(w->prefpop(5)).isEmpty());
    delete w;
    // Twelve ports: "Not Connected" and the first ten.
    for (int i = 0; i < 12; ++i)
        ports.names << QStringLiteral("ttyS%1").arg(i);
    w = settings::showStep(6, nullptr);
    terminal = qobject_cast<kinds::PopupMenu *>(w->control(QStringLiteral("PopupMenu10")));
    QStringList expected = {QStringLiteral("Not Connected")};
    expected << ports.names.mid(0, 10);
    EXPECT_EQ(rows(terminal), expected);
    EXPECT_EQ(rows(w->prefpop(5)), expected);
    EXPECT_EQ(terminal->listIndex(), -1);
    // The reader kind shows the Pellory's port only for "Pellory I".
    auto *kind = qobject_cast<kinds::PopupMenu *>(w->control(QStringLiteral("PopupMenu12")));
    auto *panel = qobject_cast<kinds::PagePanel *>(w->control(QStringLiteral("PagePanel2")));
    EXPECT_EQ(rows(kind), (QStringList{"Pellory III", "Other Barcode Reader", "Pellory I"}));
    // The page says what it is for, above the reader kind.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 3000));
    kinds::Label *about = w->Fieldlabel1(2);
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_TRUE(about->text().startsWith("Halvex can be connected to mobile handheld devices"));
    EXPECT_TRUE(about->text().endsWith("Choose a default mobile device here."));
    const QRect aboutAt(about->mapTo(w, QPoint()), about->size());
    const QRect kindAt(kind->mapTo(w, QPoint()), kind->size());
    EXPECT_LT(aboutAt.bottom(), kindAt.top());
    EXPECT_GE(aboutAt.height(), about->heightForWidth(about->width()) > 0 ? about->heightForWidth(about->width())
                                                                          : about->sizeHint().height());
    for (const auto &[row, page] : {std::pair{2, 1}, std::pair{0, 0}, std::pair{1, 0}}) {
        kind->setListIndex(row);
        EXPECT_EQ(panel->value(), page) << row;
    }
    // The terminal's port is stored as it reads.
    terminal->setListIndex(0);
    EXPECT_EQ(init::prefsdictionary.Lookup(QStringLiteral("dunmere"), QString()).toString(),
              QStringLiteral("Not Connected"));
    EXPECT_EQ(w->mainprefs(10)->text(), QStringLiteral("Not Connected"));
    EXPECT_TRUE(w->buildIssues().isEmpty()) << w->buildIssues().join(QLatin1Char('\n')).toStdString();
    delete w;
    settingsui::setSerialPorts(nullptr);
    init::prefsdictionary = Dictionary();
}

} // namespace
