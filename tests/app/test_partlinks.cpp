// The start-up ties the parts of the program together: the main window's
// services reach the application's own procedures, the personalities are
// applied by the preference load and read the main window's controls, the
// field-name lists of the database layer and of the personalities agree,
// and the folders come from the bundled copy.
#include "appfixture.h"

#include "app/fileutils.h"
#include "mainwindow/kinds.h"
#include "app/partlinks.h"
#include "db/dbaseconnect.h"
#include "mainwindow/kinds.h"
#include "db/fieldnamesfill.h"
#include "app/state/enginestate.h"
#include "mainwindow/kinds.h"
#include "layout/layoutlinks.h"
#include "personality/personalityfiles.h"
#include "personality/personalitylinks.h"
#include "personality/pickers.h"
#include "prefsui/settingsbinding.h"
#include "ui/common/commondialogs.h"
#include "ui/common/splashscreen.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace apptest;

class PartLinks : public AppTest {
protected:
    void TearDown() override
    {
        wiring::uninstallAll();
        commondialogs::uninstall();
        parselabels::resetLinks();
        AppTest::TearDown();
    }
};

TEST_F(PartLinks, AfterTheStartThePartsReachEachOther)
{
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    ASSERT_TRUE(mainwin::exists());
    mainwin::main &w = mainwin::instance();

    // The personality applied by the preference load, from the bundled copy.
    ASSERT_NE(init::personalityloader().installed(), nullptr);
    EXPECT_EQ(init::bundledcopy()->folder(), App::bundleresources());
    EXPECT_TRUE(QFileInfo(support(QStringLiteral("Personalities/Default/English/fieldnames.fil"))).isFile());

    // The personality reads the main window's controls.
    QObject *box = w.ControlByNameIndex(QStringLiteral("Itemfield"), 0);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(personality::mainControl(QStringLiteral("Itemfield"), 0), box);

    // The common windows: the main window, the value lists, the name.
    EXPECT_EQ(commondialogs::mainWindow(), static_cast<QWidget *>(&w));
    EXPECT_EQ(commondialogs::datalists()->folder(QString()), datastore::GetDataListFolder());
    EXPECT_EQ(AppState::Name, QStringLiteral("Halvex Pro"));

    // One list of field names, whichever area fills it.
    const QStringList rows = importstuff::fieldNameListRows(QStringLiteral("items"));
    EXPECT_GT(rows.size(), 12);
    EXPECT_EQ(importstuff::fieldnamerows(QStringLiteral("items")), rows);
    EXPECT_EQ(importstuff::fieldnamerows(QStringLiteral("users")),
              importstuff::fieldNameListRows(QStringLiteral("users")));

    // The record layer's handlers are registered on the new window: the
    // item boxes' menu with the clone.
    EXPECT_TRUE(w.hasHandler(QStringLiteral("Itemfield_ConstructContextualMenu")));
    EXPECT_TRUE(w.hasHandler(QStringLiteral("Itemfield_ContextualMenuAction")));
    // The money box's fields book through the deposit engine.
    for (const char *h : {"EditField1_KeyDown", "EditField2_KeyDown", "EditField5_KeyDown", "EditField6_KeyDown",
                          "EditField7_GotFocus"})
        EXPECT_TRUE(w.hasHandler(QString::fromLatin1(h))) << h;
    // The report wizard's menus filled themselves as the window opened;
    // before a record kind the barcode menu offers only "No Barcode".
    auto menuRows = [](kinds::PopupMenu *m) {
        QStringList r;
        for (int i = 0; i < m->ListCount(); ++i)
            r << m->List(i);
        return r;
    };
    EXPECT_EQ(menuRows(w.PopupMenu5()), QStringList{"No Barcode"});
    EXPECT_EQ(w.PopupMenu5()->listIndex(), -1);
    EXPECT_EQ(menuRows(w.PopupMenu9()), QStringList({"Across", "Down"}));
    EXPECT_EQ(w.PopupMenu9()->currentText(), "Across");
    EXPECT_EQ(menuRows(w.PopupMenu7()), QStringList({"=", "like", "<", ">"}));
    EXPECT_EQ(w.PopupMenu8()->currentText(), "No Selection");
    EXPECT_EQ(w.PopupMenu8()->ListCount(), 8);

    // The database connection window within the main window, and its
    // start-up stage is the real one.
    EXPECT_EQ(dbaseconnecthost()->mainWindow(), static_cast<QWidget *>(&w));

    // The settings binding reaches the numbering and the main window; with no
    // settings window installed it opens the start-up's stand-in at the page.
    EXPECT_FALSE(init::numbering().atDefault());
    EXPECT_FALSE(init::settingsstartup().atDefault());
    ASSERT_FALSE(init::settingsapplication().atDefault());
    init::SettingsApplication &b = init::settingsapplication().get();
    events.clear();
    init::showprefs(0);
    EXPECT_EQ(events, QStringList{QStringLiteral("settings 0")});
    EXPECT_EQ(init::preflayer, 0);
    b.importWizard(98);
    EXPECT_EQ(w.ControlByName(QStringLiteral("Toplabel"))->property("Text").toString(),
              QStringLiteral("User Data Import Instructions"));
    auto *reverse = qobject_cast<QWidget *>(w.ControlByName(QStringLiteral("PopupMenu10")));
    EXPECT_TRUE(reverse->isHidden());
    b.importWizard(88);
    EXPECT_EQ(w.ControlByName(QStringLiteral("Toplabel"))->property("Text").toString(),
              QStringLiteral("Item Data Import Instructions"));
    EXPECT_FALSE(reverse->isHidden());
    EXPECT_FALSE(qobject_cast<QWidget *>(w.ControlByNameIndex(QStringLiteral("ScreenText"), 16))->isHidden());

    // The main window's close runs the close-down: preferences saved, exit 0.
    QFile::remove(support(QStringLiteral("Preferences/HXEPrefs.prf")));
    mainwin::application()->closeapp();
    EXPECT_EQ(quitCodes, QList<int>{0});
    EXPECT_TRUE(QFileInfo::exists(support(QStringLiteral("Preferences/HXEPrefs.prf"))));
}

TEST_F(PartLinks, MissingBackupsFolderComesFromTheBundledCopy)
{
    // A bundled copy of our own with a file in its "Backups".
    QTemporaryDir bundle;
    const QString stock = bundle.filePath(QStringLiteral("Backups"));
    QDir().mkpath(stock);
    ASSERT_TRUE(testutil::writeFile(stock + QStringLiteral("/README.txt"), "backups land here\n"));
    App::setBundleresources(bundle.path());
    App::setSupportLocator(&App::locateSupportFolder);
    ASSERT_FALSE(App::supportLoc().isEmpty());
    app::linkParts();

    const QString backups = support(QStringLiteral("Backups"));
    datastore::GetBackupsFolder();  // filled in with the support folder already
    ASSERT_TRUE(QFileInfo(backups + QStringLiteral("/README.txt")).isFile());

    // Deleted during the run: put back from the bundled copy.
    ASSERT_EQ(MainMod::DeleteEntireFolder(backups, false), 0);
    EXPECT_EQ(datastore::GetBackupsFolder(), backups);
    EXPECT_EQ(testutil::readFile(backups + QStringLiteral("/README.txt")), QByteArray("backups land here\n"));

    // Without one in the bundled copy it is made empty.
    ASSERT_EQ(MainMod::DeleteEntireFolder(backups, false), 0);
    ASSERT_EQ(MainMod::DeleteEntireFolder(stock, false), 0);
    EXPECT_EQ(datastore::GetBackupsFolder(), backups);
    EXPECT_TRUE(QDir(backups).isEmpty());
}

TEST_F(PartLinks, TheStartUsesTheRealSplashWhichClosesItselfAfterASecond)
{
    app::resetStartupLinks();
    app::linkParts();
    QElapsedTimer t;
    t.start();
    bool seen = false;
    QTimer::singleShot(300, [&] { seen = splashscreen::openWindow() && splashscreen::openWindow()->isVisible(); });
    app::startuplinks().splash();
    const qint64 ms = t.elapsed();
    EXPECT_TRUE(seen);
    EXPECT_GE(ms, 900);
    EXPECT_LT(ms, 5000);
    EXPECT_TRUE(!splashscreen::openWindow() || !splashscreen::openWindow()->isVisible());
}

TEST_F(PartLinks, ThePreferenceLoadOpensTheDefaultLayout)
{
    const QString folder = support(QStringLiteral("LabelTemplates"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/Default Layout");
    ASSERT_TRUE(testutil::writeFile(path, "<Label|T=0|L=0|A=2|D=3|W=50|H=25||halvxitems|PW=50|PH=25|>\r<Header>\r"
                                          "</Header>\r<Text|X=1|Y=1|W=9|H=9|Data=Hi|Font=Arial|Size=9|Style=|Align=>\r"));
    runOpenEvent();
    ASSERT_TRUE(quitCodes.isEmpty());
    EXPECT_EQ(parselabels::savename, path);
    EXPECT_EQ(parselabels::labellayoutname, path);
    ASSERT_EQ(parselabels::labelitems.size(), 2);
    EXPECT_TRUE(parselabels::labelitems[1].contains(QLatin1String("{\\rtf1")));
    // The engine reads the running window's page.
    ASSERT_TRUE(parselabels::links().currentPage);
    EXPECT_EQ(parselabels::links().currentPage(), mainwin::instance().TabPanel1()->value());
}
