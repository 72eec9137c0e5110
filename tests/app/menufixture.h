#pragma once
// The application fixture with the menu commands bound, the main window
// made, the default record-kind words, and the menu commands' links set to
// record what the commands ask of the parts built elsewhere.
#include "appfixture.h"
#include "menurecorder.h"

#include "app/menucommands.h"
#include "app/userlevels.h"
#include "mainwindow/kinds.h"
#include "mainwindow/menubar.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Canvas.h"
#include "uicommon/LimitedField.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <memory>

namespace apptest {

class MenuTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        App::setSupportLocator(App::supportFolderLocator());
        ASSERT_FALSE(App::supportLoc().isEmpty());
        init::preffolder();
        // The delivered edition's flags, as the open event sets them.
        init::editionFlags.proversion = 1;
        init::editionFlags.networkable = true;
        init::editionFlags.nomobile = 1;
        init::editionFlags.noshared = true;
        init::data1title = QStringLiteral("item");
        init::data2title = QStringLiteral("user");
        init::data3title = QStringLiteral("location");
        app::installMenuCommands();
        recorder = std::make_unique<MenuRecorder>();
        MenuHooks &l = recorder->on;
        l.dobuttons = [this](int code) { calls << QStringLiteral("dobuttons %1").arg(code); };
        l.buttonitems = [this](int code) { calls << QStringLiteral("buttonitems %1").arg(code); };
        l.buttonlayers = [this](int code) { calls << QStringLiteral("buttonlayers %1").arg(code); };
        l.doeditlayouts = [this](int code, const QString &c) {
            calls << QStringLiteral("doeditlayouts %1 ").arg(code) + c;
            if (saveEndsEditMode && code == 30 && c == QLatin1String("Save Layout"))
                editmode = 0;
        };
        l.dopreferences = [this](const QString &c) { calls << QStringLiteral("dopreferences ") + c; };
        l.printcurrentitem = [this](int) { calls << QStringLiteral("printcurrentitem"); };
        l.editmode = [this] { return editmode; };
        l.layoutOperation = [this](const QString &op) { calls << op; };
        l.installPrinterWindow = [this] { calls << QStringLiteral("installPrinterWindow"); };
        l.mobileimport = [this](int mode) { calls << QStringLiteral("mobileimport %1").arg(mode); };
        l.ilookup = [this](const QString &, const QString &code, int) { calls << QStringLiteral("ilookup ") + code; };
        l.getoverduenew = [this](const QString &layout) { calls << QStringLiteral("getoverduenew ") + layout; };
        l.dbbackup = [this](const QString &name) { calls << QStringLiteral("dbbackup ") + name; };
        l.openUrl = [this](const QUrl &url) {
            calls << QStringLiteral("openUrl ") + url.toString();
            return true;
        };
        l.started = [this] { calls << QStringLiteral("started"); };
        l.wellcome = [this] { calls << QStringLiteral("wellcome"); };
        l.about = [this] { calls << QStringLiteral("about"); };
        l.clipboardImage = [this] { return clipboard; };
        l.focusedControl = [this]() -> QWidget * { return focus; };
        l.setCurrentPicture = [this](const QImage &p) {
            calls << QStringLiteral("setCurrentPicture");
            picture = p;
        };
        l.redrawPicture = [this] { calls << QStringLiteral("redrawPicture"); };
        w = &mainwin::instance();
        // The page panel's pages (main menu to money box), whether or not
        // their layout steps are built yet.
        if (w->TabPanel1() && w->TabPanel1()->panelCount() < 9)
            w->TabPanel1()->setPanelCount(9);
    }

    void TearDown() override
    {
        recorder.reset();
        mainwin::menucommands().install(nullptr);
        AppTest::TearDown();
    }

    QAction *item(const QString &name) const { return w->menuItem(name); }
    // Chooses an item as the user would; the commands' requests are in calls.
    QStringList choose(const QString &name)
    {
        calls.clear();
        QAction *a = item(name);
        EXPECT_NE(a, nullptr) << name.toStdString();
        if (a) {
            mainwin::refreshMenuEnabling(w->Menu());
            // A disabled item cannot be chosen.
            if (a->isEnabled())
                a->trigger();
        }
        return calls;
    }
    void showPage(int page)
    {
        ASSERT_NE(w->TabPanel1(), nullptr);
        w->TabPanel1()->setValue(page);
        ASSERT_EQ(w->TabPanel1()->value(), page);
    }

    std::unique_ptr<MenuRecorder> recorder;
    mainwin::main *w = nullptr;
    QStringList calls;
    int editmode = 0;
    // "Save Layout" ends edit mode, as the layout command does when the
    // layout was written.
    bool saveEndsEditMode = false;
    QImage clipboard;
    QWidget *focus = nullptr;
    QImage picture;
};

} // namespace apptest
