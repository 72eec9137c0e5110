// The settings window's default settings, organisation, passwords, internet
// and parked controls: every control the preference binding moves is there,
// the tab strips and pop-up rules, and a round trip through the window
// itself: open, change, OK, reload from the preference files, open again.
#include "prefs/prefsfixture.h"
#include "state/wiring.h"

#include "state/appstate.h"
#include "support/cleanstate.h"
#include "support/testutil.h"
#include "support/mariadb.h"
#include "db/databaseutils.h"
#include "db/interchange.h"
#include "db/schema.h"
#include "state/runstate.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/services.h"
#include "net/ipshare.h"
#include "net/sharing.h"
#include "net/webshare.h"
#include "platform/credentialstore.h"
#include "prefs/prefsio.h"
#include "prefsui/settingsbinding.h"
#include "settings/settingswindow.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/Tabbar.h"
#include "uitable/kinds.h"

#include <QFileInfo>
#include <QImage>
#include <QTcpServer>
#include <QScopeGuard>
#include <QTest>

using settingsui::settings;

namespace {

class Pages : public prefstest::PrefsTest {
protected:
    void SetUp() override
    {
        PrefsTest::SetUp();
        platform::credentials::resetAvailability();
        wiring::uninstallAll();
        prefstest::ordinaryStartValues();
        datastore::dbconn.server = 0;
        init::preffolder();
    }
    void TearDown() override
    {
        closeWindow();
        wiring::uninstallAll();
        PrefsTest::TearDown();
    }
    void closeWindow()
    {
        if (settings::isOpen())
            delete settings::instance();
    }
    // The four local databases the upgrade's export and import read, made
    // afresh with their record tables and the log's, as the database set-up
    // makes them (the backup before an import takes a file with none of its
    // tables for a damaged one), and taken away again as a new installation
    // would not have them.
    static QStringList upgradeDatabases()
    {
        return {init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.logbase, init::dbNames.locbase};
    }
    static void makeUpgradeDatabases()
    {
        for (const QString &db : upgradeDatabases())
            databaseutils::createnewdb(db);
        databaseutils::dbcreatetablesB(init::dbNames.itemsbase, QStringLiteral("items"));
        databaseutils::dbcreatetablesB(init::dbNames.userbase, QStringLiteral("users"));
        databaseutils::dbcreatetablesB(init::dbNames.locbase, QStringLiteral("locations"));
        for (const char *t : {"log", "curlist", "loclist", "complist", "reservelist", "depositlist"})
            databaseutils::dbcreatetablesB(init::dbNames.logbase, QString::fromLatin1(t));
    }
    void removeUpgradeDatabases()
    {
        for (const QString &db : upgradeDatabases())
            ASSERT_TRUE(QFile::remove(QDir(support.path()).filePath(db + ".hdb")));
    }
    // The settings window at its database page, where the export and the
    // import are.
    void openDatabasePage()
    {
        w = settings::showStep(0, nullptr);
        w->prefpanel()->setValue(1);
        get<Tabbar>("defaultTabs")->setSelectedTab(0);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 3000));
        rec.ui.clear();
    }
    template <class T> T *get(const char *name, int index = -1) const
    {
        return qobject_cast<T *>(w->control(QString::fromLatin1(name), index));
    }
    kinds::TextField *field(const char *name, int index = -1) const { return get<kinds::TextField>(name, index); }
    kinds::CheckBox *check(const char *name, int index = -1) const { return get<kinds::CheckBox>(name, index); }
    // What the user does in a field: the text, marked as typed.
    static void type(kinds::TextField *f, const QString &text)
    {
        f->setText(text);
        f->setModified(true);
    }
    settings *w = nullptr;
};

TEST_F(Pages, EveryControlTheBindingMovesIsBuilt)
{
    loadFile({});
    w = settings::showStep(0, nullptr);
    EXPECT_TRUE(w->buildIssues().isEmpty()) << w->buildIssues().join(QLatin1Char('\n')).toStdString();
    for (const init::BoundControl &b : init::boundcontrols(false))
        EXPECT_NE(w->control(b.control, b.index), nullptr) << b.control.toStdString() << "(" << b.index << ") for \""
                                                          << b.key.toStdString() << "\"";
    // The parked controls lie wholly outside the window.
    const QRect visible(0, 0, settings::DesignWidth, settings::DesignHeight);
    for (const char *name : {"CheckBox2", "CheckBox4", "CheckBox13", "CheckBox8", "operators"}) {
        auto *c = qobject_cast<QWidget *>(w->control(QString::fromLatin1(name), -1));
        ASSERT_NE(c, nullptr) << name;
        EXPECT_FALSE(c->geometry().intersects(visible)) << name;
    }
    for (int i : {2, 9})
        EXPECT_FALSE(w->prefpop(i)->geometry().intersects(visible)) << i;
    // The till's receipt printer is chosen on the Receipts tab.
    EXPECT_TRUE(get<kinds::PagePanel>("bookingsettings")->widget(2)->isAncestorOf(w->prefpop(11)));
    // The sharing switches are never shown.
    w->prefpanel()->setValue(9);
    EXPECT_TRUE(check("CheckBox10")->isHidden());
    EXPECT_TRUE(check("CheckBox11")->isHidden());
    EXPECT_TRUE(field("mainprefs", 26)->echoMode() == QLineEdit::Password);
    for (int i = 3; i <= 8; ++i) {
        EXPECT_EQ(w->mainprefs(i)->echoMode(), QLineEdit::Password) << i;
        EXPECT_EQ(w->mainprefs(i)->maxLength(), 30) << i;
    }
}

// The serial number captions name the record kinds of the personality;
// without kind words they keep their own.
TEST_F(Pages, SerialCaptionsNameTheKinds)
{
    loadFile({});
    const QString kinds[3] = {init::data1title, init::data2title, init::data3title};
    init::data1title = "book";
    init::data2title = "borrower";
    init::data3title = "";
    w = settings::showStep(3, nullptr);
    EXPECT_EQ(w->screentext(28)->text(), "Next Book Serial Number");
    EXPECT_EQ(w->screentext(27)->text(), "Next Borrower Serial Number");
    EXPECT_EQ(w->screentext(32)->text(), "Next Location Serial Number");
    EXPECT_EQ(w->screentext(48)->text(), "Next Label/Report Serial Number");
    init::data1title = kinds[0];
    init::data2title = kinds[1];
    init::data3title = kinds[2];
}

TEST_F(Pages, TabStripsTurnTheirPanels)
{
    loadFile({});
    w = settings::showStep(0, nullptr);
    auto *tabs = get<Tabbar>("defaultTabs");
    auto *panel = get<kinds::PagePanel>("bookingsettings");
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(tabs->tabNames(), (QStringList{"Screens", "Booking", "Receipts", "Extras"}));
    // Opens on "Booking".
    EXPECT_EQ(tabs->selectedTab(), 1);
    EXPECT_EQ(panel->value(), 0);
    const int pages[] = {3, 0, 2, 1};
    for (int tab : {3, 0, 2, 1, 1}) {
        tabs->setSelectedTab(tab);
        EXPECT_EQ(panel->value(), pages[tab]) << tab;
    }
    // The organisation section always opens on its first tab.
    auto *org = get<Tabbar>("organisationTabs");
    auto *org1 = get<kinds::PagePanel>("PagePanel1");
    ASSERT_NE(org, nullptr);
    EXPECT_EQ(org->tabNames(), (QStringList{"Organisation", "Extras"}));
    org->setSelectedTab(1);
    EXPECT_EQ(org1->value(), 1);
    field("CompanyInfo", 15)->setText("REG-1");
    settings::showStep(3, nullptr);
    settings::showStep(4, nullptr);
    EXPECT_EQ(w->prefpanel()->value(), 2);
    EXPECT_EQ(org->selectedTab(), 0);
    EXPECT_EQ(org1->value(), 0);
    EXPECT_EQ(field("CompanyInfo", 15)->text(), "REG-1");
    // So does the section button.
    org->setSelectedTab(1);
    QTest::mouseClick(w->sectionBtn(4), Qt::LeftButton);
    QTest::mouseClick(w->sectionBtn(5), Qt::LeftButton);
    EXPECT_EQ(w->prefpanel()->value(), 2);
    EXPECT_EQ(org->selectedTab(), 0);
    EXPECT_EQ(org1->value(), 0);
}

// The organisation section, opened by its button: each of its thirteen
// fields stands whole above the line of the button row, as painted; the
// last one, "Website Address", sat on that line, which took its lower edge.
TEST_F(Pages, TheOrganisationFieldsStandAboveTheButtonRow)
{
    loadFile({});
    w = settings::showStep(0, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 3000));
    QTest::mouseClick(w->sectionBtn(5), Qt::LeftButton);
    ASSERT_EQ(w->prefpanel()->value(), 2);
    QCoreApplication::processEvents();
    const QImage img = w->grab().toImage().scaled(w->size());
    // The line, found where it is drawn: right of the fields and the logo.
    int line = -1;
    for (int y = 380; y < img.height() && line < 0; ++y)
        if (img.pixelColor(800, y) != QColor(Qt::white))
            line = y;
    ASSERT_GT(line, 380) << "no line of the button row";
    for (int i = 0; i <= 12; ++i) {
        kinds::TextField *f = field("CompanyInfo", i);
        ASSERT_NE(f, nullptr) << i;
        EXPECT_TRUE(f->isVisible()) << i;
        const QRect r(f->mapTo(w, QPoint(0, 0)), f->size());
        EXPECT_LT(r.bottom(), line - 1) << "CompanyInfo(" << i << ") ends at " << r.bottom() << ", the line at " << line;
    }
}

TEST_F(Pages, BookingModeAndOpeningScreenRules)
{
    loadFile({});
    w = settings::showStep(0, nullptr);
    kinds::PopupMenu *mode = w->prefpop(4);
    ASSERT_EQ(mode->count(), 14);
    EXPECT_EQ(w->prefpop(0)->count(), 8);
    EXPECT_EQ(w->prefpop(1)->count(), 4);
    EXPECT_EQ(w->prefpop(7)->count(), 7);
    EXPECT_EQ(w->prefpop(10)->count(), 2);
    EXPECT_EQ(w->prefpop(9)->count(), 5);
    EXPECT_EQ(w->prefpop(6)->count(), 17);
    EXPECT_EQ(w->prefpop(6)->itemText(9), "Status");
    EXPECT_EQ(w->prefpop(8)->itemText(0), "No Default Printer");
    EXPECT_EQ(w->prefpop(11)->itemText(0), "Not Connected");
    kinds::CheckBox *multi = check("CheckBox2"), *batch = check("CheckBox5");
    // The sales manager ticks the quantities' box; leaving it gives back
    // what it changed, and only that: a box the user ticked stays ticked.
    struct Case {
        const char *mode;
        int batchBefore;  // -1: the box as the row before left it
        bool multiAfter, batchAfter;
    };
    const Case cases[] = {
        {"Despatch Sales Manager", 0, true, true},
        {"Book In/Out", -1, false, false},
        {"Despatch Sales Manager", -1, true, true},
        {"Despatch Book In/Out", -1, true, false},
        {"Despatch Sales Manager", 1, true, true},
        {"Book In/Out", -1, false, true},
        {"Despatch Sales Manager", 0, true, true},
        {"Book In/Out", 1, false, true},
        {"Despatch Book In/Out", 0, true, false},
        {"Time Keeper (No Book In)", 0, false, false},
    };
    for (const Case &c : cases) {
        // The user's own clicks, leaving the box as the row says.
        if (c.batchBefore >= 0) {
            batch->click();
            if (batch->isChecked() != (c.batchBefore == 1))
                batch->click();
        }
        mode->setCurrentIndex(mode->findText(c.mode));
        EXPECT_EQ(multi->isChecked(), c.multiAfter) << c.mode;
        EXPECT_EQ(batch->isChecked(), c.batchAfter) << c.mode;
    }
    w->prefpop(10)->setCurrentIndex(0);
    w->prefpop(0)->setCurrentIndex(w->prefpop(0)->findText("Booking Out Screen"));
    EXPECT_EQ(w->prefpop(10)->currentText(), "OUT");
    // Opening: the stored direction decides, and the stored despatch mode
    // ticks both boxes.
    closeWindow();
    loadFile({{"openingscreen", "2"}, {"initialbooking", "IN"}, {"bookingmode", "8"}, {"batchmode", "false"}});
    w = settings::showStep(0, nullptr);
    EXPECT_EQ(w->prefpop(10)->currentText(), "IN");
    EXPECT_TRUE(check("CheckBox5")->isChecked());
    EXPECT_TRUE(check("CheckBox2")->isChecked());
    // Switching back to another mode gives back the stored "batchmode".
    w->prefpop(4)->setCurrentIndex(0);
    EXPECT_FALSE(check("CheckBox5")->isChecked());
    EXPECT_FALSE(check("CheckBox2")->isChecked());
}

// The window's own OK stores what was changed; the preference files hold it
// (the passwords as hashes or in the keyring, never in the clear) and a new
// window shows it.
TEST_F(Pages, RoundTripThroughTheWindow)
{
    if (!prefstest::keyringPresent()) {
        HX_MISSING("no Secret Service session");
    }
    loadFile({{"loanperiod", "14"},
              {"companyinfo(7)", "Wales"},
              {"vatrate", "17.5"},
              {"bookingmode", "8"},
              {"batchmode", "false"},
              {"itemdefault", "1"},
              {"autocap", "false"}});
    init::setlevelpassword(2, "Edit0r");
    w = settings::showStep(0, nullptr);
    EXPECT_EQ(w->mainprefs(0)->text(), "14");
    EXPECT_EQ(field("CompanyInfo", 7)->text(), "Wales");
    EXPECT_EQ(w->mainprefs(27)->text(), "17.5");
    EXPECT_EQ(w->prefpop(4)->currentIndex(), 8);
    EXPECT_EQ(w->prefpop(7)->currentText(), "Status");
    EXPECT_EQ(field("backupEveryFld")->text(), "1");
    EXPECT_EQ(field("backupKeepFld")->text(), "30");
    EXPECT_EQ(get<kinds::Label>("BackupLastDate")->text(), "Latest Backup: Never");
    EXPECT_EQ(w->mainprefs(5)->text(), "");
    EXPECT_EQ(w->mainprefs(5)->placeholderText(), "unchanged");
    EXPECT_EQ(w->mainprefs(3)->placeholderText(), "");

    type(field("CompanyInfo", 0), "Acme Ltd");
    get<kinds::TextArea>("CompanyInfo", 14)->setPlainText("Pay in 30 days");
    type(w->mainprefs(27), "21");
    type(w->mainprefs(0), "4h");
    check("PrefsCheckBox", 0)->setChecked(true);
    type(w->mainprefs(3), "Adm1n");
    w->prefpop(1)->setCurrentIndex(2);
    w->prefpop(4)->setCurrentIndex(1);
    w->prefpop(7)->setCurrentIndex(3);
    check("CheckBox17")->setChecked(true);
    check("despatchnote1")->setChecked(true);
    type(field("backupKeepFld"), "45");
    type(w->mainprefs(24), "192.168.2.1:8080");
    type(w->mainprefs(26), "Pr0xyPass");
    w->prefpop(6)->setCurrentIndex(7);
    w->Box2_MouseUp(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(settings::isOpen()) << rec.ui.messages().join('\n').toStdString();

    const QByteArray file = read("HXEPrefs.prf");
    EXPECT_FALSE(file.contains("Adm1n"));
    EXPECT_FALSE(file.contains("Pr0xyPass"));
    init::prefsdictionary.Clear();
    init::loadprefs();
    EXPECT_EQ(text("companyinfo(0)"), "Acme Ltd");
    EXPECT_EQ(text("companyinfo(7)"), "Wales");
    EXPECT_EQ(text("companyinfo(14)"), "Pay in 30 days");
    EXPECT_EQ(text("vatrate"), "21");
    EXPECT_EQ(text("loanperiod"), "4h");
    EXPECT_TRUE(value("enablepass").toBool());
    EXPECT_TRUE(init::checklevelpassword(0, "Adm1n"));
    EXPECT_TRUE(init::checklevelpassword(2, "Edit0r"));
    EXPECT_FALSE(init::haslevelpassword(1));
    EXPECT_EQ(text("loanoptions"), "2");
    EXPECT_EQ(text("bookingmode"), "1");
    EXPECT_TRUE(value("multiitem").toBool());
    // The stored sales manager ticked the quantities' box on opening; the
    // switch to another mode gave it back, so the stored "false" stays.
    EXPECT_FALSE(value("batchmode").toBool());
    EXPECT_EQ(text("itemdefault"), "3");
    EXPECT_TRUE(value("autocap").toBool());
    EXPECT_TRUE(value("PrintInvoice").toBool());
    EXPECT_EQ(text("backupKeepPeriod"), "45");
    EXPECT_EQ(text("backupEveryPeriod"), "1");
    EXPECT_EQ(text("webproxy"), "192.168.2.1:8080");
    EXPECT_EQ(text("webpass"), "Pr0xyPass");
    EXPECT_EQ(text("ilookupfield"), "16");
    EXPECT_EQ(text("defaultprinter"), "");

    // A new window shows what was stored.
    w = settings::showStep(4, nullptr);
    EXPECT_EQ(field("CompanyInfo", 0)->text(), "Acme Ltd");
    EXPECT_EQ(get<kinds::TextArea>("CompanyInfo", 14)->toPlainText(), "Pay in 30 days");
    EXPECT_TRUE(check("PrefsCheckBox", 0)->isChecked());
    EXPECT_EQ(w->mainprefs(3)->text(), "");
    EXPECT_EQ(w->mainprefs(3)->placeholderText(), "unchanged");
    EXPECT_EQ(w->prefpop(1)->currentIndex(), 2);
    EXPECT_EQ(w->prefpop(6)->currentIndex(), 7);
    EXPECT_EQ(w->mainprefs(26)->text(), "Pr0xyPass");
    EXPECT_EQ(field("backupKeepFld")->text(), "45");
}

// The level passwords' fields load empty ("unchanged"): Backspace or Delete
// in such a field is how the user takes a level's password away, a field
// left alone keeps its password, and one typed into sets the new one.
TEST_F(Pages, ErasingAnUnchangedLevelPasswordRemovesIt)
{
    if (!prefstest::keyringPresent()) {
        HX_MISSING("no Secret Service session");
    }
    struct Case {
        int level;
        QList<int> keys; // pressed in the field, in order
        const char *typed;
        const char *after; // the password that opens the level afterwards, null: none
    };
    const Case cases[] = {
        {0, {}, "", "Adm1n"},                                // left alone
        {2, {Qt::Key_Backspace}, "", nullptr},               // erased
        {3, {Qt::Key_Delete}, "", nullptr},                  // erased the other way
        {4, {Qt::Key_Backspace}, "N3wOne", "N3wOne"},        // erased, then a new one typed
        {5, {}, "V1ew", "V1ew"},                             // typed over
    };
    loadFile({});
    for (const Case &c : cases)
        init::setlevelpassword(c.level, QStringLiteral("Old%1").arg(c.level));
    init::setlevelpassword(0, QStringLiteral("Adm1n"));
    w = settings::showStep(5, nullptr);
    w->show();
    for (const Case &c : cases) {
        kinds::TextField *f = w->mainprefs(3 + c.level);
        ASSERT_EQ(f->placeholderText(), "unchanged") << c.level;
        QTest::mouseClick(f, Qt::LeftButton);
        for (int key : c.keys)
            QTest::keyClick(f, Qt::Key(key));
        QTest::keyClicks(f, QString::fromLatin1(c.typed));
        if (!c.keys.isEmpty() || *c.typed)
            EXPECT_EQ(f->placeholderText(), "") << c.level;
    }
    w->Box2_MouseUp(1); // OK
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(settings::isOpen()) << rec.ui.messages().join('\n').toStdString();

    // As the next start finds them.
    init::prefsdictionary.Clear();
    init::loadprefs();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(init::haslevelpassword(c.level), c.after != nullptr);
        EXPECT_FALSE(init::checklevelpassword(c.level, QStringLiteral("Old%1").arg(c.level)));
        if (c.after)
            EXPECT_TRUE(init::checklevelpassword(c.level, QString::fromLatin1(c.after)));
    }
    w = settings::showStep(5, nullptr);
    EXPECT_EQ(w->mainprefs(3 + 2)->placeholderText(), "");
    EXPECT_EQ(w->mainprefs(3 + 0)->placeholderText(), "unchanged");
}

// The file and folder choosers the buttons ask, answering from a queue
// (empty: cancelled).
class Chooser : public settingsui::FileChooser {
public:
    QStringList answers;
    QString openFile(QWidget *) override { return answers.isEmpty() ? QString() : answers.takeFirst(); }
    QString openFolder(QWidget *) override { return answers.isEmpty() ? QString() : answers.takeFirst(); }
};

// The folder "Set" buttons fill their fields and nothing else; OK stores
// them, and only then does the database folder change.
TEST_F(Pages, SetButtonsFillTheirFieldsUntilOk)
{
    loadFile({{"datalocation", ""}});
    datastore::dbconn.datalocation = QString();
    Chooser chooser;
    settingsui::setFileChooser(&chooser);
    const QString backups = QDir(support.path()).filePath("bk");
    const QString data = QDir(support.path()).filePath("data");
    QDir().mkpath(backups);
    QDir().mkpath(data);
    w = settings::showStep(0, nullptr);
    chooser.answers = {backups, data, QString(), QString()};
    w->Box2_MouseUp(9);
    w->Box2_MouseUp(22);
    EXPECT_EQ(w->mainprefs(1)->text(), backups);
    EXPECT_EQ(w->mainprefs(22)->text(), data);
    // Cancelled: unchanged.
    w->Box2_MouseUp(9);
    w->Box2_MouseUp(22);
    EXPECT_EQ(w->mainprefs(1)->text(), backups);
    EXPECT_EQ(w->mainprefs(22)->text(), data);
    EXPECT_EQ(datastore::dbconn.datalocation, QString());
    EXPECT_FALSE(QFileInfo::exists(pref("HXdbase.prf")));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    w->Box2_MouseUp(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(settings::isOpen());
    EXPECT_EQ(text("backuplocation"), backups);
    EXPECT_EQ(text("datalocation"), data);
    EXPECT_EQ(datastore::dbconn.datalocation, data);
    settingsui::setFileChooser(nullptr);
    datastore::dbconn.datalocation = QString();
}

// A database location typed by hand must be a folder: the next start opens
// the databases there, and where no folder is it can neither open nor make
// them and ends. OK refuses such a location, saves nothing and leaves the
// window open to correct it; a folder, or the empty field (the support
// folder), is saved. A stored location the user did not touch goes back as
// it stands, whatever it is.
TEST_F(Pages, ATypedDatabaseLocationMustBeAFolder)
{
    const QString folder = QDir(support.path()).filePath("shared data");
    const QString plainFile = QDir(support.path()).filePath("notes.txt");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(testutil::writeFile(plainFile, "x"));
    const QString missing = QDir(support.path()).filePath("no such folder/data");
    struct Case {
        const char *name;
        QString typed;
        bool saved;
    };
    const QList<Case> cases = {
        {"a folder that does not exist", missing, false},
        {"a file", plainFile, false},
        {"a folder", folder, true},
        {"the empty field", QString(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = QDir(support.path()).filePath("before");
        ASSERT_TRUE(QDir().mkpath(before));
        loadFile({{"datalocation", before}});
        datastore::dbconn.datalocation = before;
        write("HXdbase.prf", "");
        const QByteArray prefsBefore = read("HXEPrefs.prf");
        rec.ui.clear();
        w = settings::showStep(0, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 3000));
        get<Tabbar>("defaultTabs")->setSelectedTab(3);
        kinds::TextField *location = w->mainprefs(22);
        ASSERT_TRUE(location->isVisible());
        location->setFocus();
        location->selectAll();
        QTest::keyClick(location, Qt::Key_Backspace);
        QTest::keyClicks(location, c.typed);
        QTest::mouseClick(w->Box2(1), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (c.saved) {
            EXPECT_FALSE(settings::isOpen());
            EXPECT_EQ(text("datalocation"), c.typed);
            EXPECT_EQ(datastore::dbconn.datalocation, c.typed);
            EXPECT_TRUE(rec.ui.messages().contains("You need to restart for this to take effect"))
                << rec.ui.messages().join('\n').toStdString();
        } else {
            ASSERT_TRUE(settings::isOpen());
            EXPECT_TRUE(location->isVisible());
            EXPECT_EQ(location->text(), c.typed);
            ASSERT_EQ(rec.ui.messages().size(), 1);
            EXPECT_TRUE(rec.ui.messages().first().contains(c.typed)) << rec.ui.messages().first().toStdString();
            EXPECT_TRUE(rec.ui.messages().first().contains("Nothing was saved"));
            EXPECT_EQ(text("datalocation"), before);
            EXPECT_EQ(datastore::dbconn.datalocation, before);
            EXPECT_EQ(read("HXEPrefs.prf"), prefsBefore);
            EXPECT_EQ(read("HXdbase.prf"), QByteArray());
        }
        closeWindow();
    }

    // Stored, not typed: OK keeps it without a word.
    loadFile({{"datalocation", missing}});
    datastore::dbconn.datalocation = missing;
    rec.ui.clear();
    w = settings::showStep(0, nullptr);
    QTest::mouseClick(w->Box2(1), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(settings::isOpen());
    EXPECT_EQ(text("datalocation"), missing);
    EXPECT_TRUE(rec.ui.messages().filter("not a folder").isEmpty()) << rec.ui.messages().join('\n').toStdString();
    datastore::dbconn.datalocation = QString();
}

// "Customise Header" puts a picture in place as the backdrop in one step; a
// file that is no picture changes nothing.
// The logo the preferences name is drawn in the organisation page's well
// when the window opens.
TEST_F(Pages, AStoredLogoShowsWhenTheWindowOpens)
{
    const QString logo = support.file(QStringLiteral("logo.png"));
    ASSERT_EQ(testutil::run(QStringLiteral("convert"), {"-size", "235x221", "xc:#ff0000", logo}), 0);
    loadFile({{"companyinfo(20)", logo}});
    w = settings::showStep(4, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 3000));
    auto *well = qobject_cast<QWidget *>(w->control(QStringLiteral("Canvas1")));
    ASSERT_NE(well, nullptr);
    EXPECT_EQ(well->grab().toImage().pixelColor(117, 110), QColor(255, 0, 0));
}

// "Remove" under the logo empties the well only: Cancel leaves the stored
// logo as it was (the window opens with it again), OK stores no logo.
TEST_F(Pages, RemoveLogoWaitsForOk)
{
    const QString logo = support.file(QStringLiteral("logo.png"));
    ASSERT_EQ(testutil::run(QStringLiteral("convert"), {"-size", "40x30", "xc:#ff0000", logo}), 0);
    loadFile({{"companyinfo(20)", logo}});
    const struct {
        const char *leave;
        int button;
        QString stored;
    } cases[] = {{"Cancel", 0, logo}, {"OK", 1, QString()}};
    for (const auto &c : cases) {
        w = settings::showStep(4, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 3000));
        ASSERT_FALSE(w->logopicture.isNull()) << c.leave;
        QTest::mouseClick(w->Box2(11), Qt::LeftButton); // Remove
        EXPECT_TRUE(w->logopicture.isNull()) << c.leave;
        QTest::mouseClick(w->Box2(c.button), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(settings::isOpen()) << c.leave << ": " << rec.ui.messages().join('\n').toStdString();
        EXPECT_EQ(text("companyinfo(20)"), c.stored) << c.leave;
        init::prefsdictionary.Clear();
        init::loadprefs();
        EXPECT_EQ(text("companyinfo(20)"), c.stored) << c.leave;
    }
}

TEST_F(Pages, HeaderPictureReplacesTheBackdropWhole)
{
    loadFile({});
    Chooser chooser;
    settingsui::setFileChooser(&chooser);
    const QString png = QDir(support.path()).filePath("head.png");
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(png));
    const QString bad = QDir(support.path()).filePath("notes.txt");
    ASSERT_TRUE(testutil::writeFile(bad, "not a picture"));
    w = settings::showStep(0, nullptr);
    chooser.answers = {png};
    w->Box2_MouseUp(15);
    EXPECT_EQ(read("bgt.jpg"), testutil::readFile(png));
    EXPECT_EQ(QImage(pref("bgt.jpg")).size(), QSize(40, 20));
    chooser.answers = {bad};
    w->Box2_MouseUp(15);
    EXPECT_EQ(rec.ui.messages(), QStringList{"This format is not supported"});
    EXPECT_EQ(read("bgt.jpg"), testutil::readFile(png));
    settingsui::setFileChooser(nullptr);
}

// "Backup Now" runs the backup schedule (a first backup sets the period it
// keeps); the label tells the day only at the next opening.
TEST_F(Pages, BackupNowRunsTheBackup)
{
    loadFile({});
    init::prefsdictionary.Remove("backupLastDate");
    init::prefsdictionary.Remove("backupEveryPeriod");
    w = settings::showStep(0, nullptr);
    w->prefpanel()->setValue(1);
    get<Tabbar>("defaultTabs")->setSelectedTab(3);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 3000));
    QTest::mouseClick(get<QWidget>("BackupNowBtn"), Qt::LeftButton);
    EXPECT_EQ(text("backupEveryPeriod"), "1");
    EXPECT_EQ(get<kinds::Label>("BackupLastDate")->text(), "Latest Backup: Never");
    closeWindow();
    init::prefsdictionary.setValue("backupLastDate", "17/12/2026");
    w = settings::showStep(0, nullptr);
    EXPECT_EQ(get<kinds::Label>("BackupLastDate")->text(), "Latest Backup: 17/12/2026");
    // On a database server the button copies nothing, and says so rather
    // than leave the user to think a backup was made.
    {
        datastore::dbconn.server = 1;
        const auto local = qScopeGuard([] { datastore::dbconn.server = 0; });
        w->prefpanel()->setValue(1);
        get<Tabbar>("defaultTabs")->setSelectedTab(3);
        rec.ui.clear();
        QTest::mouseClick(get<QWidget>("BackupNowBtn"), Qt::LeftButton);
        EXPECT_EQ(rec.ui.messages(), QStringList{"Backing up must be done in your source database"});
        EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("backupLastDate")), QStringLiteral("17/12/2026"));
    }
    // The upgrade export reads the ISBN box of the window (without databases
    // it says so and the program goes on: a quit is recorded here).
    QList<int> quits;
    testutil::onQuit([&quits](int code) { quits << code; });
    check("CheckBox20")->setChecked(true);
    w->Box2_MouseUp(6);
    EXPECT_TRUE(databaseutils::convertoldisbns);
    check("CheckBox20")->setChecked(false);
    w->Box2_MouseUp(6);
    EXPECT_FALSE(databaseutils::convertoldisbns);
    testutil::onQuit(nullptr);
    EXPECT_TRUE(quits.isEmpty());
}

// "Import Upgrade Databases" with a file in the Exports folder that no
// export wrote (another program's list under the database's name, an empty
// file): the user is told that nothing came of it, and the database keeps
// what it held. A true export of a database without tables says nothing.
TEST_F(Pages, ImportUpgradeSaysWhenAFileIsNoExport)
{
    struct Case {
        const char *name;
        QByteArray items;
    } cases[] = {
        {"a list of items", "Asset Number,Description\r\n000201,Drill\r\n000202,Ladder\r\n"},
        {"an empty file", ""},
    };
    loadFile({});
    testutil::defaultDatabaseNames();
    makeUpgradeDatabases();
    const QString itemsDb = QDir(support.path()).filePath(init::dbNames.itemsbase + ".hdb");
    testutil::sqlite3(itemsDb, QStringLiteral("INSERT INTO items (itemfield0) VALUES ('OLD')"));
    const QString exports = QDir(support.path()).filePath(QStringLiteral("Exports"));
    ASSERT_TRUE(QDir().mkpath(exports));
    ASSERT_TRUE(testutil::writeFile(QDir(exports).filePath(init::dbNames.userbase + ".TXT"),
                                    "\rDatabase:" + init::dbNames.userbase.toUtf8() + "\r"));

    w = settings::showStep(0, nullptr);
    w->prefpanel()->setValue(1);
    get<Tabbar>("defaultTabs")->setSelectedTab(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 3000));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QDir(exports).filePath(init::dbNames.itemsbase + ".TXT");
        ASSERT_TRUE(testutil::writeFile(file, c.items));
        rec.ui.clear();
        QTest::mouseClick(w->Box2(7), Qt::LeftButton);
        ASSERT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join(" | ").toStdString();
        EXPECT_TRUE(rec.ui.lastMessage().startsWith(QStringLiteral("The file %1 was not written by").arg(file)))
            << rec.ui.lastMessage().toStdString();
        EXPECT_TRUE(rec.ui.lastMessage().endsWith(QStringLiteral("Nothing was imported from it.")));
        EXPECT_FALSE(rec.ui.progressOpen);
        EXPECT_EQ(testutil::sqlite3(itemsDb, QStringLiteral("SELECT group_concat(itemfield0) FROM items")),
                  QStringLiteral("OLD"));
    }
}

// An export opened and saved again in an editor that keeps the Windows code
// page (accents as single bytes) reads back with its accents, not with a
// replacement character in their place.
TEST_F(Pages, ImportUpgradeReadsAnExportSavedInTheWindowsCodePage)
{
    loadFile({});
    testutil::defaultDatabaseNames();
    makeUpgradeDatabases();
    const QString itemsDb = QDir(support.path()).filePath(init::dbNames.itemsbase + ".hdb");
    const QString described = QStringLiteral("Crème brûlée « spéciale » – O'Hara’s €5 | tab\there");
    testutil::sqlite3(itemsDb, QStringLiteral("INSERT INTO items (itemfield0, itemfield1) VALUES ('Müller-1', '%1')")
                                   .arg(QString(described).replace(QLatin1String("'"), QLatin1String("''"))));

    ASSERT_NO_FATAL_FAILURE(openDatabasePage());
    QTest::mouseClick(w->Box2(6), Qt::LeftButton); // "Export Databases For Upgrade"
    ASSERT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" | ").toStdString();
    const QString file = QDir(support.path()).filePath(QStringLiteral("Exports/") + init::dbNames.itemsbase + ".TXT");
    QByteArray cp1252;
    ASSERT_EQ(testutil::run(QStringLiteral("iconv"), {"-f", "UTF-8", "-t", "WINDOWS-1252", file}, &cp1252), 0);
    ASSERT_NE(cp1252, testutil::readFile(file));
    ASSERT_TRUE(testutil::writeFile(file, cp1252));

    ASSERT_NO_FATAL_FAILURE(removeUpgradeDatabases());
    makeUpgradeDatabases();
    rec.ui.clear();
    QTest::mouseClick(w->Box2(7), Qt::LeftButton); // "Import Upgrade Databases"
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" | ").toStdString();
    EXPECT_EQ(testutil::sqlite3(itemsDb, QStringLiteral("SELECT itemfield0 || '=' || itemfield1 FROM items "
                                                        "WHERE itemfield0 <> '*****'")),
              QStringLiteral("Müller-1=") + described);
}

// "Import Upgrade Databases" pressed a second time (nothing says the first
// has ended) leaves the loans and deposits as the earlier installation held
// them: none is doubled, and two loans alike in every column stay two.
TEST_F(Pages, ImportUpgradePressedAgainDoublesNoLoanOrDeposit)
{
    loadFile({});
    testutil::defaultDatabaseNames();
    makeUpgradeDatabases();
    const QString logDb = QDir(support.path()).filePath(init::dbNames.logbase + ".hdb");
    testutil::sqlite3(logDb, QStringLiteral(
                                 "INSERT INTO curlist (date, time, seconds, itemid, userid, username, status, units) VALUES"
                                 " ('2026-12-01','10:22','2026-12-08','A1','U1','Ann','OUT',1),"
                                 " ('2026-12-01','10:22','2026-12-08','A1','U1','Ann','OUT',1),"
                                 " ('2026-12-02','09:00','2026-12-09','B7','U2','Bob','OUT',NULL);"
                                 "INSERT INTO depositlist VALUES ('2026-12-01','10:22','U1',2.5);"));
    const auto rows = [&] {
        return testutil::sqlite3(logDb, QStringLiteral("SELECT itemid, userid, units FROM curlist ORDER BY 1, 2;"
                                                       "SELECT userid, units FROM depositlist"));
    };
    const QString before = rows();

    ASSERT_NO_FATAL_FAILURE(openDatabasePage());
    QTest::mouseClick(w->Box2(6), Qt::LeftButton); // "Export Databases For Upgrade"
    ASSERT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" | ").toStdString();

    ASSERT_NO_FATAL_FAILURE(removeUpgradeDatabases());
    makeUpgradeDatabases();
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        QTest::mouseClick(w->Box2(7), Qt::LeftButton); // "Import Upgrade Databases"
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" | ").toStdString();
        EXPECT_EQ(rows(), before);
    }
}

// "Import Upgrade Databases" backs the databases up before it reads the
// exports into them. When that backup cannot be made (a backup folder that
// cannot be made) the import would change the databases with no copy to go
// back to: it imports nothing, and says so.
TEST_F(Pages, ImportUpgradeWithoutItsBackupImportsNothing)
{
    loadFile({});
    testutil::defaultDatabaseNames();
    makeUpgradeDatabases();
    const QString itemsDb = QDir(support.path()).filePath(init::dbNames.itemsbase + ".hdb");
    const auto items = [&] {
        return testutil::sqlite3(itemsDb, QStringLiteral("SELECT group_concat(itemfield0) FROM items"));
    };
    testutil::sqlite3(itemsDb, QStringLiteral("INSERT INTO items (itemfield0) VALUES ('OLD')"));
    ASSERT_NO_FATAL_FAILURE(openDatabasePage());
    QTest::mouseClick(w->Box2(6), Qt::LeftButton); // "Export Databases For Upgrade"
    ASSERT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" | ").toStdString();
    testutil::sqlite3(itemsDb, QStringLiteral("DELETE FROM items; INSERT INTO items (itemfield0) VALUES ('NEW')"));

    ASSERT_TRUE(testutil::writeFile(QDir(support.path()).filePath("afile"), "x"));
    init::prefsdictionary.setValue("backuplocation", QDir(support.path()).filePath("afile/backups"));
    rec.ui.clear();
    QTest::mouseClick(w->Box2(7), Qt::LeftButton); // "Import Upgrade Databases"
    EXPECT_EQ(rec.ui.messages(),
              (QStringList{"Cannot create backup file your system does not allow you to copy files",
                           "The databases could not be backed up, so nothing was imported."}));
    EXPECT_EQ(items(), QStringLiteral("NEW"));

    // With the backup folder back the import goes ahead.
    init::prefsdictionary.setValue("backuplocation", "Backups");
    rec.ui.clear();
    QTest::mouseClick(w->Box2(7), Qt::LeftButton);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" | ").toStdString();
    EXPECT_TRUE(items().contains(QStringLiteral("OLD"))) << items().toStdString();
}

// "Import Upgrade Databases" on a MariaDB server: the backup it makes
// first copies local files only, and the import would change the server's
// databases with nothing to go back to. It says so and asks; No leaves the
// databases as they were, Yes imports.
TEST_F(Pages, ImportUpgradeOnADatabaseServerAsksFirstForItCannotBackUp)
{
    loadFile({});
    // Names of this run's own, for the server is shared.
    const QString prefix = QStringLiteral("hxupgradeask_%1_").arg(testutil::runTag());
    init::dbNames.itemsbase = prefix + QStringLiteral("items");
    init::dbNames.userbase = prefix + QStringLiteral("users");
    init::dbNames.logbase = prefix + QStringLiteral("log");
    init::dbNames.locbase = prefix + QStringLiteral("loc");
    makeUpgradeDatabases();
    const QString itemsDb = QDir(support.path()).filePath(init::dbNames.itemsbase + ".hdb");
    testutil::sqlite3(itemsDb, QStringLiteral("INSERT INTO items (itemfield0) VALUES ('OLD')"));
    ASSERT_NO_FATAL_FAILURE(openDatabasePage());
    QTest::mouseClick(w->Box2(6), Qt::LeftButton); // "Export Databases For Upgrade"
    ASSERT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" | ").toStdString();

    // The same installation moved onto the server, into fresh databases.
    if (!testutil::useMariaDb())
        HX_MISSING("no MySQL server (HX_MYSQL_HOST)");
    const auto dropAfter = qScopeGuard([names = upgradeDatabases()] {
        databaseutils::closeSharedConnections();
        databaseutils::DbHandle h = databaseutils::openMYSQLDatabase(
            testutil::env("HX_MYSQL_HOST"), QString(), testutil::env("HX_MYSQL_USER"), testutil::env("HX_MYSQL_PASSWORD"));
        for (const QString &n : names)
            databaseutils::datasqlexecute(h, QStringLiteral("DROP DATABASE IF EXISTS ") +
                                                 databaseutils::quoteIdentifier(n, 1));
        databaseutils::dbclose(h);
        datastore::dbconn.server = 0;
    });
    makeUpgradeDatabases();
    const auto items = [] {
        bool ok = false;
        const QString rows = testutil::MariaDbClient::fromEnv().run(
            QStringLiteral("SELECT itemfield0 FROM items WHERE itemfield0 = 'OLD'"), &ok, {init::dbNames.itemsbase});
        EXPECT_TRUE(ok);
        return rows;
    };
    ASSERT_EQ(items(), QString());
    const QString asked = QStringLiteral(
        "The databases are on a database server, which this program cannot back up. Back them up in your source "
        "database before you import into them.\r\rImport now?");

    rec.ui.answers.push_back(ui::Answer::No);
    QTest::mouseClick(w->Box2(7), Qt::LeftButton); // "Import Upgrade Databases"
    EXPECT_EQ(rec.ui.questions(), QStringList{asked});
    EXPECT_EQ(items(), QString()) << "nothing imported";

    rec.ui.clear();
    rec.ui.answers.push_back(ui::Answer::Yes);
    QTest::mouseClick(w->Box2(7), Qt::LeftButton);
    EXPECT_EQ(rec.ui.questions(), QStringList{asked});
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" | ").toStdString();
    EXPECT_EQ(items(), QStringLiteral("OLD"));
}

// The ports the platform reports.
class Ports : public settingsui::SerialPorts {
public:
    QStringList portNames() override { return {"ttyS0", "ttyUSB1"}; }
};

// A reader port the user picks is stored and opened at once on the main
// window's line; the window filling itself picks none.
TEST_F(Pages, APickedReaderPortIsOpenedAtOnce)
{
    Ports ports;
    settingsui::setSerialPorts(&ports);
    loadFile({{"pellory", "ttyUSB1"}, {"mobilereader", "Pellory I"}});
    mainwin::destroyInstance();
    mainwin::application().install(nullptr);
    kinds::Serial *line = mainwin::instance().Serial1();
    ASSERT_NE(line, nullptr);
    w = settings::showStep(6, nullptr);
    EXPECT_EQ(w->prefpop(5)->currentText(), "ttyUSB1");
    EXPECT_EQ(line->portName(), QString()) << "the filling opened a port";
    w->prefpop(5)->setCurrentIndex(w->prefpop(5)->findText("ttyS0"));
    EXPECT_EQ(text("pellory"), "ttyS0");
    // The line is set on that port at the reader's speed (whether the
    // machine lets it open is the machine's).
    EXPECT_EQ(line->portName(), "ttyS0");
    EXPECT_EQ(line->baudCode(), 6);
    line->close();
    line->setPortName(QString());
    w->prefpop(5)->setCurrentIndex(0); // "Not Connected": stored by OK only
    EXPECT_EQ(text("pellory"), "ttyS0");
    EXPECT_EQ(line->portName(), QString());
    closeWindow();
    mainwin::destroyInstance();
    mainwin::application().install(nullptr);
    settingsui::setSerialPorts(nullptr);
}

// "Field To Lookup" offers the item page's captions as they are when the
// window is made: field 16's caption as row 7, field 36's as row 8.
TEST_F(Pages, LookupRowsAreTheItemPageCaptions)
{
    loadFile({});
    mainwin::destroyInstance();
    mainwin::application().install(nullptr);
    mainwin::main &m = mainwin::instance();
    const auto caption = [&m](int slot) { return m.ControlByNameIndex("Fieldlabel", slot); };
    ASSERT_NE(caption(8), nullptr);
    caption(0)->setProperty("Text", "Title");
    caption(8)->setProperty("Text", "Publisher");
    caption(7)->setProperty("Text", "Edition");
    caption(125)->setProperty("Text", "Shelf");
    w = settings::showStep(1, nullptr);
    EXPECT_EQ(w->prefpop(6)->itemText(0), "Title");
    EXPECT_EQ(w->prefpop(6)->itemText(7), "Publisher");
    EXPECT_EQ(w->prefpop(6)->itemText(8), "Edition");
    EXPECT_EQ(w->prefpop(6)->itemText(9), "Status");
    EXPECT_EQ(w->prefpop(6)->itemText(16), "Shelf");
    closeWindow();
    mainwin::destroyInstance();
    mainwin::application().install(nullptr);
}

// The terms and conditions take a Tab as a character; the bank details
// pass it on.
TEST_F(Pages, TermsTakeTheTabKey)
{
    loadFile({});
    w = settings::showStep(4, nullptr);
    get<Tabbar>("organisationTabs")->setSelectedTab(1);
    auto *terms = get<kinds::TextArea>("CompanyInfo", 14), *bank = get<kinds::TextArea>("CompanyInfo", 13);
    ASSERT_NE(terms, nullptr);
    ASSERT_NE(bank, nullptr);
    QTest::keyClicks(terms, "a");
    QTest::keyClick(terms, Qt::Key_Tab);
    QTest::keyClicks(terms, "b");
    EXPECT_EQ(terms->toPlainText(), "a\tb");
    QTest::keyClick(bank, Qt::Key_Tab);
    EXPECT_EQ(bank->toPlainText(), "");
}

TEST_F(Pages, BackupFieldsTakeThreeDigits)
{
    loadFile({});
    w = settings::showStep(0, nullptr);
    kinds::TextField *every = field("backupEveryFld");
    every->clear();
    every->setFocus();
    QTest::keyClicks(every, "12a34");
    EXPECT_EQ(every->text(), "123");
}

// The printer pop-ups list the scheduler's queues; a stored queue is
// selected, "No Default Printer" stores the empty text.
TEST_F(Pages, PrinterPopupsListTheQueues)
{
    const QString server = testutil::env("HX_CUPS_SERVER");
    if (server.isEmpty()) {
        HX_MISSING("no private cupsd (HX_CUPS_SERVER)");
    }
    qputenv("CUPS_SERVER", server.toUtf8());
    qputenv("HOME", testutil::env("HX_CUPS_HOME").toUtf8());
    QStringList queues = testutil::env("HX_CUPS_QUEUES").split('\n', Qt::SkipEmptyParts);
    ASSERT_GE(queues.size(), 2);
    loadFile({{"defaultprinter", queues.at(1)}, {"posprinter", queues.at(0)}});
    w = settings::showStep(0, nullptr);
    QStringList rows;
    for (int i = 1; i < w->prefpop(8)->count(); ++i)
        rows << w->prefpop(8)->itemText(i);
    rows.sort();
    queues.sort();
    EXPECT_EQ(rows, queues);
    EXPECT_EQ(w->prefpop(8)->currentText(), testutil::env("HX_CUPS_QUEUES").split('\n').at(1));
    EXPECT_EQ(w->prefpop(11)->currentText(), testutil::env("HX_CUPS_QUEUES").split('\n').at(0));
    w->prefpop(8)->setCurrentIndex(0);
    ASSERT_TRUE(init::screensaveprefs(settingsui::settingsWindows(), settingsui::settingsWindows().numbering()));
    EXPECT_EQ(text("defaultprinter"), "");
    EXPECT_EQ(text("posprinter"), testutil::env("HX_CUPS_QUEUES").split('\n').at(0));
}

// Opening and cancelling the window starts no sharing server; after OK the
// servers follow the stored switches, and one that cannot listen is told.
TEST_F(Pages, SharingServersFollowASuccessfulSave)
{
    loadFile({{"enablewebshare", "true"}, {"enableipshare", "false"}});
    mainwin::destroyInstance();
    mainwin::application().install(nullptr);
    mainwin::instance();
    net::Server *web = &net::webShare();
    net::Server *ip = &net::ipShare();
    // Ports of this test's own, so that tests running beside it see nothing
    // on 2080 and 2081.
    for (net::Server *s : {web, ip}) {
        s->StopListening();
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::Any, 0));
        s->Port = probe.serverPort();
        probe.close();
        // A server that could not listen tells it once, until it has
        // listened again: an earlier run of this case in the same program
        // left the IP share's fault told, so each listens once here.
        ASSERT_TRUE(s->Listen());
        s->StopListening();
    }
    w = settings::showStep(1, nullptr);
    EXPECT_TRUE(check("CheckBox10")->isChecked());
    EXPECT_FALSE(web->isListening());
    w->Box2_MouseUp(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(web->isListening());
    // OK: the web share listens; the IP share's port is taken, which is told.
    QTcpServer squatter;
    ASSERT_TRUE(squatter.listen(QHostAddress::Any, quint16(ip->Port)));
    w = settings::showStep(1, nullptr);
    check("CheckBox11")->setChecked(true);
    w->Box2_MouseUp(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(web->isListening());
    EXPECT_FALSE(ip->isListening());
    ASSERT_FALSE(rec.ui.messages().isEmpty());
    EXPECT_TRUE(rec.ui.messages().last().startsWith(
        QStringLiteral("The IP-share server could not start on port %1: ").arg(ip->Port)))
        << rec.ui.messages().last().toStdString();
    // Switched off and saved: it stops.
    w = settings::showStep(1, nullptr);
    check("CheckBox10")->setChecked(false);
    w->Box2_MouseUp(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(web->isListening());
    web->StopListening();
    ip->StopListening();
    web->Port = 2080;
    ip->Port = 2081;
    mainwin::destroyInstance();
    mainwin::application().install(nullptr);
}

} // namespace

namespace {

// Pictures of the new pages to look at (HX_SCREENSHOT_DIR or the build
// folder): the four default settings tabs, the two organisation tabs, the
// passwords and the internet page.
TEST_F(Pages, Pictures)
{
    QString dir = qEnvironmentVariable("HX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        dir = qEnvironmentVariable("HX_BINARY_DIR", QDir::tempPath());
    loadFile({{"companyinfo(0)", "Acme Ltd"}});
    init::setlevelpassword(0, "x");
    w = settings::showStep(0, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 3000));
    const auto shot = [&](const QString &name) {
        QCoreApplication::processEvents();
        const QImage img = w->grab().toImage();
        EXPECT_TRUE(img.save(QDir(dir).filePath(name + QStringLiteral(".png")), "PNG")) << name.toStdString();
    };
    auto *tabs = get<Tabbar>("defaultTabs");
    const char *names[] = {"screens", "booking", "receipts", "extras"};
    for (int t = 0; t < 4; ++t) {
        tabs->setSelectedTab(t);
        shot(QStringLiteral("settings-default-") + QLatin1String(names[t]));
    }
    settings::showStep(4, nullptr);
    shot(QStringLiteral("settings-organisation"));
    get<Tabbar>("organisationTabs")->setSelectedTab(1);
    shot(QStringLiteral("settings-organisation-extras"));
    settings::showStep(5, nullptr);
    shot(QStringLiteral("settings-passwords"));
    settings::showStep(1, nullptr);
    shot(QStringLiteral("settings-internet"));
}

} // namespace
