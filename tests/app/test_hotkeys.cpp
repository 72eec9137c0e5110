// The print hot keys: registered by the open event, released by the close
// event; application shortcuts without X11, system-wide key grabs under X11.
#include "appfixture.h"

#include "app/partlinks.h"
#include "app/state/enginestate.h"
#include "mainwindow/kinds.h"
#include "records/datastore.h"
#include "thermal/thermalprinter.h"
#include "thermal/window/thermalwin.h"
#include "ui/common/LimitedField.h"

#include <QGuiApplication>
#include <QLibrary>
#include <QTest>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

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

TEST_F(HotKeys, WithoutX11TheKeysWorkInEveryWindowOfTheProgram)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        HX_MISSING("under X11 the keys are grabbed system-wide");
    const int f5 = reg(96, false, false, false, false, 0);
    const int f6 = reg(97, false, false, false, false, 1);
    ASSERT_NE(f5, 0);
    ASSERT_NE(f6, 0);
    EXPECT_NE(f5, f6);
    EXPECT_FALSE(HotKeyMethods::isSystemWide(f5));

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
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        HX_MISSING("under X11 the keys are grabbed system-wide");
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
    parselabels::resetEngineState();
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
    parselabels::customFldLst = {{QStringLiteral("Id"), QStringLiteral("before")}};

    // Elsewhere than the label editor page: nothing happens.
    w.TabPanel1()->setValue(1);
    app::startupparts()->printHotKey(0);
    EXPECT_TRUE(parselabels::labellayoutname.isEmpty());
    EXPECT_FALSE(thermalwin::ThermalWin::exists());

    w.TabPanel1()->setValue(2);
    app::startupparts()->printHotKey(1);
    EXPECT_EQ(parselabels::labelfolder, "CurrentItem");
    EXPECT_EQ(parselabels::labellayoutname, layout);
    EXPECT_EQ(parselabels::customFldLst.value(0).value(1), "IT-42");
    EXPECT_EQ(w.labstart(3)->text(), "");
    EXPECT_EQ(parselabels::selection, -1);
    ASSERT_TRUE(thermalwin::ThermalWin::exists());
    EXPECT_EQ(ThermalPrinter::setting("width1"), "100");
    EXPECT_EQ(ThermalPrinter::setting("FeedLength"), "25");
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    thermalwin::ThermalWin::instance().close();
    ThermalPrinter::setThermalWin(nullptr);
    parselabels::resetEngineState();
}

TEST_F(HotKeys, TheOpenEventRegistersF5AndF6AndTheCloseEventReleasesThem)
{
    const int before = HotKeyMethods::registeredCount();
    runOpenEvent();
    EXPECT_NE(App::hotkeyref[0], 0);
    EXPECT_NE(App::hotkeyref[1], 0);
    EXPECT_EQ(HotKeyMethods::registeredCount(), before + 2);
    // They reach the print action (index 0 F5, 1 F6).
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        QTest::keyClick(&widget, Qt::Key_F5);
        QTest::keyClick(&widget, Qt::Key_F6);
        EXPECT_EQ(hotKeys, (QList<int>{0, 1}));
    }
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
        return OpenDisplay && CloseDisplay && KeysymToKeycode && GrabKey && DefaultRootWindow && Sync && FakeKeyEvent;
    }
};

} // namespace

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
        for (int i = 0; i < 40 && hotKeys.size() < n; ++i)
            QTest::qWait(50);
    }
    XTest x;
    XTest::Display *other = nullptr;
};

TEST_F(HotKeysX11, KeysAreGrabbedSystemWide)
{
    const int f5 = reg(96, false, false, false, false, 0);
    const int f6 = reg(97, false, false, false, false, 1);
    ASSERT_NE(f5, 0);
    ASSERT_NE(f6, 0);
    EXPECT_TRUE(HotKeyMethods::isSystemWide(f5));
    widget.hide();  // no window of the program has the keyboard
    press(0xFFC3);  // F6
    press(0xFFC2);  // F5
    settle(2);
    EXPECT_EQ(hotKeys, (QList<int>{1, 0}));

    HotKeyMethods::UnregisterHotKey(f5);
    refs.removeAll(f5);
    press(0xFFC2);
    QTest::qWait(300);
    EXPECT_EQ(hotKeys, (QList<int>{1, 0}));
}

TEST_F(HotKeysX11, AKeyHeldByAnotherProgramIsNotRegistered)
{
    // The other client takes F8 first.
    const int code = x.KeysymToKeycode(other, 0xFFC5);
    x.GrabKey(other, code, 0, x.DefaultRootWindow(other), 0, 1, 1);
    x.Sync(other, 0);
    EXPECT_EQ(reg(100), 0);
    // Other keys are still free.
    EXPECT_NE(reg(101), 0);
}
