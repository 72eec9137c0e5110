// The print hot keys: registered by the open event, released by the close
// event; application shortcuts that act while a window of the program is
// active and take no key from another program on the desktop.
#include "appfixture.h"
#include "x11driver.h"

#include "app/partlinks.h"
#include "state/enginestate.h"
#include "mainwindow/kinds.h"
#include "records/datastore.h"
#include "thermal/thermalprinter.h"
#include "thermalwin/thermalwin.h"
#include "uicommon/LimitedField.h"
#include "records/openlayout.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibrary>
#include <QTest>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>
#include "support/editorlayout.h"
#include "support/hungscheduler.h"
#include "state/yield.h"

#include <QScopeGuard>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

using namespace apptest;

class HotKeys : public AppTest {
protected:
    // Notes each hot key's index in hotKeys.
    struct Recorder : HotKeyMethods::HotKeyAction {
        explicit Recorder(QList<int> &keys) : keys(keys) {}
        void hotKey(int index) override { keys << index; }
        QList<int> &keys;
    } recorder{hotKeys};
    void SetUp() override
    {
        AppTest::SetUp();
        HotKeyMethods::setHandler(&recorder);
        widget.resize(200, 100);
        widget.show();
        widget.activateWindow();
        widget.setFocus();
    }
    void TearDown() override
    {
        for (int ref : refs)
            HotKeyMethods::UnregisterHotKey(ref);
        HotKeyMethods::setHandler(nullptr);
        AppTest::TearDown();
    }
    int reg(int code, bool command = false, bool option = false, bool control = false, bool shift = false, int index = 0)
    {
        const int ref = HotKeyMethods::RegisterHotKey(code, command, option, control, shift, index);
        if (ref)
            refs << ref;
        return ref;
    }
    QWidget widget;
    QList<int> refs;
};

TEST_F(HotKeys, TheKeysWorkInEveryWindowOfTheProgram)
{
    const int f5 = reg(96, false, false, false, false, 0);
    const int f6 = reg(97, false, false, false, false, 1);
    ASSERT_NE(f5, 0);
    ASSERT_NE(f6, 0);
    EXPECT_NE(f5, f6);

    QTest::keyClick(&widget, Qt::Key_F6);
    QTest::keyClick(&widget, Qt::Key_F5);
    QTest::keyClick(&widget, Qt::Key_F7);
    EXPECT_EQ(hotKeys, (QList<int>{1, 0}));

    HotKeyMethods::UnregisterHotKey(f5);
    QTest::keyClick(&widget, Qt::Key_F5);
    EXPECT_EQ(hotKeys, (QList<int>{1, 0}));
}

TEST_F(HotKeys, ModifiersMustMatch)
{
    // Command is Control, option is Alt, shift is Shift.
    ASSERT_NE(reg(98, true, false, false, true, 7), 0);  // Control+Shift+F7
    QTest::keyClick(&widget, Qt::Key_F7);
    QTest::keyClick(&widget, Qt::Key_F7, Qt::ControlModifier);
    EXPECT_TRUE(hotKeys.isEmpty());
    QTest::keyClick(&widget, Qt::Key_F7, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(hotKeys, QList<int>{7});
}

TEST_F(HotKeys, UnknownKeyCodesAreNotRegistered)
{
    EXPECT_EQ(reg(5000), 0);
    HotKeyMethods::UnregisterHotKey(0);
    HotKeyMethods::UnregisterHotKey(123456);
}

// The action both keys run, as start-up wires it: on the label editor page
// the shown record's "ItemLabel" of its group is loaded, the record's id goes
// into the first print-time cell after the load, and the thermal printer
// window opens with the label's width (labels across times width) and length.
TEST_F(HotKeys, ThePrintKeyLoadsTheShownRecordsItemLabelAndOpensTheThermalWindow)
{
    App::setSupportLocator(App::supportFolderLocator());
    ASSERT_FALSE(App::supportLoc().isEmpty());
    init::preffolder();
    resetStartup();
    app::linkParts();
    const QString group = QDir(datastore::GetLabelTemplatesFolder()).filePath(QStringLiteral("CurrentItem"));
    ASSERT_TRUE(QDir().mkpath(group));
    const QString layout = group + QStringLiteral("/ItemLabel");
    ASSERT_TRUE(testutil::writeFile(layout, "<Label|T=0|L=0|A=2|D=1|W=50|H=25||,|PW=100|PH=25|False|>\r<Vers=0>\r"
                                            "<Title=ItemLabel>\r<Header=0>\r</Header>\r"
                                            "<Text|X=1|Y=1|W=40|H=6|Data=Hi|Font=Arial|Size=9|Style=|Align=Left|>\r"
                                            "<Footer=0>\r</Footer>\r"));
    init::data1title = QStringLiteral("item");
    init::data2title = QStringLiteral("user");
    mainwin::main &w = mainwin::instance();
    w.Toplabel()->setText(QStringLiteral("Item Details"));
    w.Itemfield(0)->setText(QStringLiteral(" IT-42 "));
    w.labstart(3)->setText(QStringLiteral("old"));
    testutil::editorDocument().printFields.customFldLst = {{QStringLiteral("Id"), QStringLiteral("before")}};

    // Elsewhere than the label editor page: nothing happens.
    w.TabPanel1()->setValue(1);
    app::startupparts()->printHotKey(0);
    EXPECT_TRUE(testutil::editorDocument().file.labellayoutname.isEmpty());
    EXPECT_FALSE(thermalwin::ThermalWin::exists());

    w.TabPanel1()->setValue(2);
    app::startupparts()->printHotKey(1);
    EXPECT_EQ(parselabels::labelfolder(), "CurrentItem");
    EXPECT_EQ(w.labstart(3)->text(), "");
    ASSERT_TRUE(thermalwin::ThermalWin::exists());
    // The window prints the keys' own layout; the editor's is left as it was.
    const parselabels::OpenLayout *keys = thermalwin::ThermalWin::instance().printedLayout();
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys->doc.file.labellayoutname, layout);
    EXPECT_EQ(keys->doc.printFields.customFldLst.value(0).value(1), "IT-42");
    EXPECT_TRUE(testutil::editorDocument().file.labellayoutname.isEmpty());
    EXPECT_EQ(testutil::editorDocument().printFields.customFldLst.value(0).value(1), "before");
    EXPECT_EQ(ThermalPrinter::setting("width1"), "100");
    EXPECT_EQ(ThermalPrinter::setting("FeedLength"), "25");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    thermalwin::ThermalWin::instance().close();
    ThermalPrinter::setThermalWin(nullptr);
}

// On a record's details page the keys print that record's label: the
// "ItemLabel" of the page's group, the record's id in the first print-time
// cell, the thermal printer window open with the label's size.
TEST_F(HotKeys, OnEachDetailsPageThePrintKeyPrintsTheShownRecordsLabel)
{
    App::setSupportLocator(App::supportFolderLocator());
    ASSERT_FALSE(App::supportLoc().isEmpty());
    init::preffolder();
    resetStartup();
    app::linkParts();
    const QString templates = datastore::GetLabelTemplatesFolder();
    mainwin::main &w = mainwin::instance();
    const struct {
        int page;
        QLineEdit *idBox;
        const char *group, *id;
    } cases[] = {{4, w.Itemfield(0), "CurrentItem", "IT-7"},
                 {5, w.Userfield(0), "CurrentUser", "US-8"},
                 {7, w.Userfield(75), "CurrentLocation", "LO-9"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.group);
        const parselabels::LabelEditor editor; // each page's print from a fresh start
        const QString group = templates + "/" + c.group;
        ASSERT_TRUE(QDir().mkpath(group));
        // Each group's label its own size: 60 by 30, 62 by 31, 64 by 32 mm.
        const int wide = 60 + 2 * int(&c - cases), high = wide / 2;
        ASSERT_TRUE(testutil::writeFile(group + "/ItemLabel",
                                        QStringLiteral("<Label|T=0|L=0|A=1|D=1|W=%1|H=%2||,|PW=%1|PH=%2|False|>\r"
                                                       "<Vers=0>\r<Title=ItemLabel>\r<Header=0>\r</Header>\r"
                                                       "<Text|X=1|Y=1|W=40|H=6|Data=Hi|Font=Arial|Size=9|Style=|"
                                                       "Align=Left|>\r<Footer=0>\r</Footer>\r")
                                            .arg(wide)
                                            .arg(high)
                                            .toUtf8()));
        w.TabPanel1()->setValue(c.page);
        w.Toplabel()->setText(QStringLiteral("Reports"));  // the page, not its heading, decides
        c.idBox->setText(QString::fromLatin1(c.id) + " ");
        app::startupparts()->printHotKey(0);
        EXPECT_EQ(parselabels::labelfolder(), c.group);
        EXPECT_EQ(w.TabPanel1()->value(), c.page);
        ASSERT_TRUE(thermalwin::ThermalWin::exists());
        const parselabels::OpenLayout *keys = thermalwin::ThermalWin::instance().printedLayout();
        ASSERT_NE(keys, nullptr);
        EXPECT_EQ(QFileInfo(keys->doc.file.labellayoutname).canonicalFilePath(),
                  QFileInfo(group + "/ItemLabel").canonicalFilePath());
        EXPECT_EQ(keys->doc.printFields.customFldLst.value(0).value(1), c.id);
        EXPECT_TRUE(testutil::editorDocument().file.labellayoutname.isEmpty());
        EXPECT_EQ(ThermalPrinter::setting("width1"), QString::number(wide));
        EXPECT_EQ(ThermalPrinter::setting("FeedLength"), QString::number(high));
    }
    thermalwin::ThermalWin::instance().close();
    ThermalPrinter::setThermalWin(nullptr);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
}

// A print scheduler that takes the connection and never answers: the
// thermal printer window's opening waits for its queue listing through the
// one yield, so the windows repaint meanwhile instead of standing frozen
// until the tool's time limit (30 s).
TEST_F(HotKeys, ThePrintKeyOpensTheThermalWindowThroughTheYieldWhileTheSchedulerHangs)
{
    App::setSupportLocator(App::supportFolderLocator());
    ASSERT_FALSE(App::supportLoc().isEmpty());
    init::preffolder();
    resetStartup();
    app::linkParts();
    const QString group = datastore::GetLabelTemplatesFolder() + "/CurrentItem";
    ASSERT_TRUE(QDir().mkpath(group));
    ASSERT_TRUE(testutil::writeFile(group + "/ItemLabel",
                                    "<Label|T=0|L=0|A=1|D=1|W=50|H=25||,|PW=50|PH=25|False|>\r<Vers=0>\r"
                                    "<Title=ItemLabel>\r<Header=0>\r</Header>\r"
                                    "<Text|X=1|Y=1|W=40|H=6|Data=Hi|Font=Arial|Size=9|Style=|Align=Left|>\r"
                                    "<Footer=0>\r</Footer>\r"));
    mainwin::main &w = mainwin::instance();
    w.TabPanel1()->setValue(4);
    w.Itemfield(0)->setText(QStringLiteral("IT-7"));

    testutil::HungScheduler hung;
    ASSERT_TRUE(hung.listening());
    app::startupparts()->printHotKey(0);
    const qint64 took = hung.elapsed();
    ASSERT_TRUE(thermalwin::ThermalWin::exists());
    EXPECT_TRUE(hung.yieldedWhileHeld()) << "the opening held the window while the scheduler did not answer";
    EXPECT_LT(took, 10000);
    EXPECT_EQ(ThermalPrinter::setting("width1"), "50");
    thermalwin::ThermalWin::instance().close();
    ThermalPrinter::setThermalWin(nullptr);
}

TEST_F(HotKeys, TheOpenEventRegistersF5AndF6AndTheCloseEventReleasesThem)
{
    const int before = HotKeyMethods::registeredCount();
    runOpenEvent();
    EXPECT_NE(App::hotkeyref[0], 0);
    EXPECT_NE(App::hotkeyref[1], 0);
    EXPECT_EQ(HotKeyMethods::registeredCount(), before + 2);
    // They reach the print action (index 0 F5, 1 F6).
    QTest::keyClick(&widget, Qt::Key_F5);
    QTest::keyClick(&widget, Qt::Key_F6);
    EXPECT_EQ(hotKeys, (QList<int>{0, 1}));
    App::instance()->Event_Close();
    EXPECT_EQ(App::hotkeyref[0], 0);
    EXPECT_EQ(HotKeyMethods::registeredCount(), before);
}

// ---- Under an X server (run by ctest through xvfb-run) ----

namespace {

struct XTest {
    using Display = ::Display;
    QLibrary x11{QStringLiteral("X11"), 6};
    QLibrary xtst{QStringLiteral("Xtst"), 6};
    Display *(*OpenDisplay)(const char *) = nullptr;
    int (*CloseDisplay)(Display *) = nullptr;
    unsigned char (*KeysymToKeycode)(Display *, unsigned long) = nullptr;
    int (*GrabKey)(Display *, int, unsigned, unsigned long, int, int, int) = nullptr;
    unsigned long (*DefaultRootWindow)(Display *) = nullptr;
    int (*Sync)(Display *, int) = nullptr;
    int (*FakeKeyEvent)(Display *, unsigned, int, unsigned long) = nullptr;
    int (*UngrabKey)(Display *, int, unsigned, unsigned long) = nullptr;
    using ErrorHandler = int (*)(Display *, void *);
    ErrorHandler (*SetErrorHandler)(ErrorHandler) = nullptr;
    unsigned long (*CreateSimpleWindow)(Display *, unsigned long, int, int, unsigned, unsigned, unsigned,
                                        unsigned long, unsigned long) = nullptr;
    int (*DestroyWindow)(Display *, unsigned long) = nullptr;
    int (*MapRaised)(Display *, unsigned long) = nullptr;
    int (*SelectInput)(Display *, unsigned long, long) = nullptr;
    int (*SetInputFocus)(Display *, unsigned long, int, unsigned long) = nullptr;
    int (*CheckWindowEvent)(Display *, unsigned long, long, void *) = nullptr;
    bool load()
    {
        if (!x11.load() || !xtst.load())
            return false;
        OpenDisplay = reinterpret_cast<decltype(OpenDisplay)>(x11.resolve("XOpenDisplay"));
        CloseDisplay = reinterpret_cast<decltype(CloseDisplay)>(x11.resolve("XCloseDisplay"));
        KeysymToKeycode = reinterpret_cast<decltype(KeysymToKeycode)>(x11.resolve("XKeysymToKeycode"));
        GrabKey = reinterpret_cast<decltype(GrabKey)>(x11.resolve("XGrabKey"));
        DefaultRootWindow = reinterpret_cast<decltype(DefaultRootWindow)>(x11.resolve("XDefaultRootWindow"));
        Sync = reinterpret_cast<decltype(Sync)>(x11.resolve("XSync"));
        FakeKeyEvent = reinterpret_cast<decltype(FakeKeyEvent)>(xtst.resolve("XTestFakeKeyEvent"));
        UngrabKey = reinterpret_cast<decltype(UngrabKey)>(x11.resolve("XUngrabKey"));
        SetErrorHandler = reinterpret_cast<decltype(SetErrorHandler)>(x11.resolve("XSetErrorHandler"));
        CreateSimpleWindow = reinterpret_cast<decltype(CreateSimpleWindow)>(x11.resolve("XCreateSimpleWindow"));
        DestroyWindow = reinterpret_cast<decltype(DestroyWindow)>(x11.resolve("XDestroyWindow"));
        MapRaised = reinterpret_cast<decltype(MapRaised)>(x11.resolve("XMapRaised"));
        SelectInput = reinterpret_cast<decltype(SelectInput)>(x11.resolve("XSelectInput"));
        SetInputFocus = reinterpret_cast<decltype(SetInputFocus)>(x11.resolve("XSetInputFocus"));
        CheckWindowEvent = reinterpret_cast<decltype(CheckWindowEvent)>(x11.resolve("XCheckWindowEvent"));
        return OpenDisplay && CloseDisplay && KeysymToKeycode && GrabKey && DefaultRootWindow && Sync &&
               FakeKeyEvent && UngrabKey && SetErrorHandler && CreateSimpleWindow && DestroyWindow && MapRaised &&
               SelectInput && SetInputFocus && CheckWindowEvent;
    }
};

class HotKeysX11 : public HotKeys {
protected:
    void SetUp() override
    {
        HotKeys::SetUp();
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            HX_MISSING("no X server");
        if (!x.load())
            HX_MISSING("libX11 or libXtst is missing");
        other = x.OpenDisplay(nullptr);
        ASSERT_NE(other, nullptr);
    }
    void TearDown() override
    {
        if (other)
            x.CloseDisplay(other);
        HotKeys::TearDown();
    }
    // A key pressed and released as the user would, from another client.
    void press(unsigned long keysym)
    {
        const unsigned code = x.KeysymToKeycode(other, keysym);
        x.FakeKeyEvent(other, code, 1, 0);
        x.FakeKeyEvent(other, code, 0, 0);
        x.Sync(other, 0);
    }
    void settle(int n)
    {
        (void)QTest::qWaitFor([&] { return hotKeys.size() >= n; }, 2000);
    }
    XTest x;
    XTest::Display *other = nullptr;
};

int g_xErrors = 0;
int countXError(XTest::Display *, void *)
{
    ++g_xErrors;
    return 0;
}
// An X event, as large as Xlib's union; its first member is the type.
union XEventBuffer {
    int type;
    long pad[24];
};
constexpr long kKeyPressMask = 1L << 0, kExposureMask = 1L << 15;
constexpr int kKeyPress = 2, kExpose = 12;

// The keys as start-up registers them, pressed for real on the shared X
// display: another program can take F5 and F6 for itself and receives them
// while it has the keyboard; while the main window is active they print.
TEST_F(HotKeysX11, ThePrintKeysActInTheProgramAndAreNotTakenFromOthers)
{
    HotKeyMethods::setHandler(nullptr);
    startupParts.on.printHotKey = nullptr;  // the program's own print action
    prepareDatabaseSettings();
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    ASSERT_NE(App::hotkeyref[0], 0);
    ASSERT_NE(App::hotkeyref[1], 0);

    // Another program grabs F5 and F6 on the root window: the server grants
    // both, as no other client holds them.
    const unsigned long root = x.DefaultRootWindow(other);
    g_xErrors = 0;
    auto *previous = x.SetErrorHandler(countXError);
    for (unsigned long keysym : {0xFFC2UL, 0xFFC3UL})
        x.GrabKey(other, x.KeysymToKeycode(other, keysym), 0, root, 0, 1, 1);
    x.Sync(other, 0);
    EXPECT_EQ(g_xErrors, 0) << "F5 or F6 is held by the program";
    for (unsigned long keysym : {0xFFC2UL, 0xFFC3UL})
        x.UngrabKey(other, x.KeysymToKeycode(other, keysym), 0, root);
    x.Sync(other, 0);
    x.SetErrorHandler(previous);

    // The other program's window has the keyboard: F5 is its own.
    const unsigned long theirs = x.CreateSimpleWindow(other, root, 600, 400, 200, 100, 0, 0, 0xFFFFFF);
    x.SelectInput(other, theirs, kKeyPressMask | kExposureMask);
    x.MapRaised(other, theirs);
    x.Sync(other, 0);
    XEventBuffer ev{};
    (void)QTest::qWaitFor([&] { return x.CheckWindowEvent(other, theirs, kExposureMask, &ev); }, 2000);
    ASSERT_EQ(ev.type, kExpose);
    x.SetInputFocus(other, theirs, 2 /*RevertToParent*/, 0);
    x.Sync(other, 0);
    press(0xFFC2);
    ev = {};
    (void)QTest::qWaitFor([&] { return x.CheckWindowEvent(other, theirs, kKeyPressMask, &ev); }, 2000);
    EXPECT_EQ(ev.type, kKeyPress) << "the other program's window did not receive F5";
    QCoreApplication::processEvents();
    EXPECT_FALSE(thermalwin::ThermalWin::exists());
    x.DestroyWindow(other, theirs);
    x.Sync(other, 0);

    // The main window active on the item page: F5 prints the shown item's
    // label.
    const QString group = QDir(datastore::GetLabelTemplatesFolder()).filePath(QStringLiteral("CurrentItem"));
    ASSERT_TRUE(QDir().mkpath(group));
    QFile::remove(group + "/ItemLabel");
    ASSERT_TRUE(QFile::copy(testutil::env("HX_SOURCE_DIR") + "/share/HalvexPro/support/LabelTemplates/CurrentItem/ItemLabel",
                            group + "/ItemLabel"));
    mainwin::main &w = mainwin::instance();
    w.TabPanel1()->setValue(4);
    w.Itemfield(0)->setText(QStringLiteral("IT-42"));
    showActive(w);
    press(0xFFC2);
    (void)QTest::qWaitFor([] { return thermalwin::ThermalWin::exists(); }, 2000);
    ASSERT_TRUE(thermalwin::ThermalWin::exists());
    EXPECT_EQ(parselabels::labelfolder(), "CurrentItem");
    ASSERT_NE(thermalwin::ThermalWin::instance().printedLayout(), nullptr);
    EXPECT_EQ(thermalwin::ThermalWin::instance().printedLayout()->doc.printFields.customFldLst.value(0).value(1),
              "IT-42");
    thermalwin::ThermalWin::instance().close();
    ThermalPrinter::setThermalWin(nullptr);
}

} // namespace
