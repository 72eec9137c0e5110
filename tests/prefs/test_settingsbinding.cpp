// The settings binding on a window of real Qt controls: preferences read from
// real files into the controls and back, the rules, the refusals and the
// failures the save reports.
#include "fakesettings.h"
#include "prefsfixture.h"

#include "platform/credentialstore.h"
#include "prefs/prefsio.h"
#include "support/datatitles.h"

#include <QFile>
#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <optional>

using namespace bindtest;
using prefstest::PrefsTest;

namespace {

class Binding : public PrefsTest {
protected:
    void SetUp() override
    {
        PrefsTest::SetUp();
        // Only the tests of the passwords use the keyring; the others leave
        // it alone (each save writes every secret key).
        hiddenBus.emplace();
        prefstest::ordinaryStartValues();
        testutil::defaultDataTitles();
        init::preffolder();
    }
    void TearDown() override
    {
        windows.current.reset();
        init::tagora = 0;
        init::mainscreen = 0;
        App::tickets = 0;
        useKeyring();
        PrefsTest::TearDown();
    }
    void useKeyring() { hiddenBus.reset(); }

    // Every key as text (a flag read from the file as "true" and one stored
    // as a flag read alike).
    QHash<QString, std::string> allPrefs() const
    {
        QHash<QString, std::string> out;
        for (const QString &k : init::prefsdictionary.Keys()) {
            QString v = init::prefsdictionary.Text(k);
            if (v.compare("true", Qt::CaseInsensitive) == 0 || v.compare("false", Qt::CaseInsensitive) == 0)
                v = v.toLower();
            out.insert(k, v.toStdString());
        }
        return out;
    }
    FakeWindow &open(bool label = false)
    {
        init::tagora = label ? 1 : 0;
        return windows.open(label);
    }
    bool save() { return init::screensaveprefs(windows, around); }
    // What the test hands the opening of the window: its windows, itself
    // around them.
    init::SettingsOpener opener(init::SettingsWindows *on) { return {on, around, around}; }
    init::SettingsOpener opener() { return opener(&windows); }
    void setPref(const char *key, const QVariant &v) { init::prefsdictionary.setValue(QString::fromLatin1(key), v); }

    std::optional<prefstest::HiddenSessionBus> hiddenBus;
    QStringList numbering;
    bool refuseNumbering = false;

    // What the binding reaches above it: the numbering recorded, the rest
    // as each test sets it.
    struct Around : init::Numbering, init::SettingsStartup, init::SettingsApplication {
        explicit Around(Binding &t) : test(t) {}
        void getserialnumber(const QString &kind) override { test.numbering << "get " + kind; }
        bool setserialnum(const QString &kind) override
        {
            test.numbering << "set " + kind;
            return !test.refuseNumbering;
        }
        QString storedCounter(const QString &) override { return {}; }
        void standIn(int page) override
        {
            if (onStandIn)
                onStandIn(page);
        }
        void closeSplash() override {}
        bool allowed() override { return true; }
        void importWizard(int page) override
        {
            if (onImportWizard)
                onImportWizard(page);
        }
        int setupdatabases(int mode) override { return onSetup ? onSetup(mode) : 0; }
        void mainToStartPage() override
        {
            if (onStartPage)
                onStartPage();
        }
        void setdatanames() override
        {
            if (onDatanames)
                onDatanames();
        }
        void redrawMain() override {}
        Binding &test;
        std::function<void(int)> onStandIn, onImportWizard;
        std::function<int(int)> onSetup;
        std::function<void()> onStartPage, onDatanames;
    } around{*this};
    FakeWindows windows{around};
};

// A full preferences file, loaded into either window and saved without
// edits, comes back key for key.
TEST_F(Binding, AnUneditedWindowSavesEveryKeyBackUnchanged)
{
    useKeyring();
    const QString logo = support.file("logo.png");
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(logo));
    loadFile({{"userprefix", "U-"}, {"userserialstart", "000017"}, {"itemprefix", "INV-"}, {"itemserialstart", "000042"},
          {"itemsuffix", "/A"}, {"locserialstart", "000003"}, {"serialdigits", "6"}, {"dispnumpre", "T"},
          {"dispnumbody", "77"}, {"labelprefix", "L"}, {"labserialstart", "0000000007"}, {"labdigits", "10"},
          {"loanperiod", "14 days"}, {"companyinfo(0)", "Acme  "}, {"companyinfo(20)", logo},
          {"bookingmode", "4"}, {"multiitem", "False"}, {"loanoptions", "2"}, {"openingscreen", "7"},
          {"itemdefault", "3"}, {"ilookupfield", "36"}, {"defaultprinter", "LaserTwo"}, {"posprinter", "LaserOne"},
          {"duedatequantity", "Weekly"}, {"initialbooking", "OUT"}, {"mobilereader", "Pellory I"},
          {"pellory", "ttyUSB1"}, {"operators", "Ann\rBob"}, {"emailreminder", "1"}, {"webpass", "w3b"},
          {"emailOutPass", "m4il"}, {"emailNotifMessage", "<p>Dear <UserName>,</p>\r\n<ItemList>"},
          {"emailRemMessage", "Remember"}, {"emailNotifIteFormat", "<ItemID>"}, {"backupEveryPeriod", "2"},
          {"backupKeepPeriod", "9"}, {"backupLastDate", "1/2/26"}, {"timeout", "x9"}, {"vatrate", "20 "}});
    init::setlevelpassword(0, "Admin1");
    init::setsupervisor("1234");
    for (bool label : {false, true}) {
        SCOPED_TRACE(label ? "label window" : "asset window");
        const QHash<QString, std::string> before = allPrefs();
        FakeWindow &w = open(label);
        EXPECT_FALSE(w.widget()->property("logopicture").value<QImage>().isNull());
        ASSERT_TRUE(save()) << rec.ui.messages().join('\n').toStdString();
        EXPECT_TRUE(rec.ui.messages().isEmpty());
        const QHash<QString, std::string> after = allPrefs();
        // Nothing changes; the day of the last backup belongs to the
        // backups, not to the save.
        for (auto it = before.begin(); it != before.end(); ++it)
            if (it.key() != "backupLastDate")
                EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
        EXPECT_EQ(after.size(), before.size());
        windows.current.reset();
    }
    // The passwords went to the keyring, not the file.
    const QString file = QString::fromUtf8(read("HXEPrefs.prf"));
    EXPECT_TRUE(file.contains(prefsio::record("webpass", QString())));
    EXPECT_TRUE(file.contains(prefsio::record("emailOutPass", QString())));
    EXPECT_FALSE(file.contains("w3b"));
    EXPECT_EQ(prefstest::secretTool(init::prefssecretservice, "webpass"), QStringLiteral("w3b"));
    EXPECT_EQ(prefstest::secretTool(init::prefssecretservice, "emailOutPass"), QStringLiteral("m4il"));
    EXPECT_TRUE(init::checklevelpassword(0, "admin1"));
    EXPECT_TRUE(init::checksupervisor("1234"));
}

TEST_F(Binding, TheLookupFieldMapsToItsRowAndBack)
{
    loadFile({});
    const QList<QPair<int, int>> cases = {{7, 9}, {16, 7}, {36, 8}, {19, 10}, {25, 16}, {0, 0}, {6, 6}, {-1, -1}};
    for (const auto &[field, row] : cases) {
        setPref("ilookupfield", field);
        FakeWindow &w = open();
        EXPECT_EQ(w.pop("prefpop", 6)->currentIndex(), row) << field;
        ASSERT_TRUE(save());
        EXPECT_EQ(init::prefsdictionary.Int("ilookupfield"), field);
        windows.current.reset();
    }
}

// The running numbers: padded to the width typed beside them; one longer
// than its width, or a width that is empty or 0, is refused by name and
// nothing is stored.
TEST_F(Binding, RunningNumbersArePaddedOrRefused)
{
    struct Case {
        const char *field;
        const char *number;
        const char *widthField;
        const char *width;
        const char *stored;   // nullptr: refused
        const char *message;  // part of the refusal
    };
    const Case cases[] = {
        {"itemserialstart", "42", "serialdigits", "6", "000042", nullptr},
        {"userserialstart", "7", "serialdigits", "3", "007", nullptr},
        {"locserialstart", "123", "serialdigits", "3", "123", nullptr},
        {"labserialstart1", "7", "labdigits1", "10", "0000000007", nullptr},
        {"itemserialstart", "98765", "serialdigits", "3", nullptr, "Next Item Serial Number \"98765\""},
        {"itemserialstart", "42", "serialdigits", "0", nullptr, "\"Pad with 0 to\" must be"},
        {"userserialstart", "42", "serialdigits", "", nullptr, "\"Pad with 0 to\" must be"},
        {"labserialstart1", "42", "labdigits1", "0", nullptr, "\"Length\" must be"},
        {"labserialstart1", "42", "labdigits1", "1001", nullptr, "\"Length\" must be"},
    };
    loadFile({{"userserialstart", "1"}, {"itemserialstart", "1"}, {"locserialstart", "1"}, {"labserialstart", "1"}});
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.number + " at " + c.width);
        rec.ui.clear();
        for (const char *k : {"userserialstart", "itemserialstart", "locserialstart", "labserialstart"})
            setPref(k, "1");
        FakeWindow &w = open();
        numbering.clear();
        w.type(w.edit(c.field), c.number);
        w.type(w.edit(c.widthField), c.width);
        const QHash<QString, std::string> before = allPrefs();
        const QString key = QString::fromLatin1(c.field) == "labserialstart1" ? "labserialstart" : c.field;
        if (c.stored) {
            ASSERT_TRUE(save()) << rec.ui.messages().join('\n').toStdString();
            EXPECT_EQ(init::prefsdictionary.Text(key), c.stored);
            EXPECT_EQ(w.edit(c.field)->text(), c.stored);
            if (key == "itemserialstart")
                EXPECT_EQ(datastore::nextIds.item.body, c.stored);
            EXPECT_EQ(numbering, (QStringList{"set item", "set user", "set loc"}));
        } else {
            EXPECT_FALSE(save());
            ASSERT_EQ(rec.ui.messages().size(), 1);
            EXPECT_TRUE(rec.ui.messages().first().contains(c.message)) << rec.ui.messages().first().toStdString();
            EXPECT_EQ(allPrefs(), before);
            EXPECT_TRUE(numbering.isEmpty());
        }
        windows.current.reset();
    }
}

TEST_F(Binding, BookingPrinterBackupAndEditionRules)
{
    loadFile({{"bookingmode", "8"}, {"batchmode", "False"}, {"multiitem", "False"}, {"defaultprinter", ""},
          {"createitems", "True"}, {"savelabelprints", "True"}, {"bookcomponents", "False"}});
    init::prefsdictionary.Remove("backupLastDate");
    init::prefsdictionary.Remove("backupEveryPeriod");
    init::prefsdictionary.Remove("backupKeepPeriod");
    FakeWindow &w = open();
    EXPECT_EQ(w.box("BackupLastDate")->text(), "Latest Backup: Never");
    EXPECT_EQ(w.box("screentext", 28)->text(), "Next Item Serial Number");
    EXPECT_EQ(w.pop("prefpop", 8)->currentText(), "No Default Printer");
    EXPECT_EQ(numbering, (QStringList{"get item", "get user", "get loc"}));
    ASSERT_TRUE(save());
    EXPECT_TRUE(init::prefsdictionary.Bool("multiitem"));
    EXPECT_TRUE(init::prefsdictionary.Bool("batchmode"));
    EXPECT_EQ(text("defaultprinter"), "");
    // The save stores nothing for the label, and the copies of the settings
    // files it makes back no database up: no day of a last backup.
    EXPECT_FALSE(init::prefsdictionary.HasKey("backupLastDate"));
    // Backup periods never stored are stored as the window shows them.
    EXPECT_EQ(text("backupEveryPeriod"), "1");
    EXPECT_EQ(text("backupKeepPeriod"), "30");
    windows.current.reset();

    // The label window binds "savelabelprints" to its CheckBox24 and leaves
    // "createitems" alone.
    FakeWindow &l = open(true);
    EXPECT_TRUE(l.check("CheckBox24")->isChecked());
    EXPECT_EQ(l.check("CheckBox25"), nullptr);
    l.check("CheckBox24")->setChecked(false);
    ASSERT_TRUE(save());
    EXPECT_FALSE(init::prefsdictionary.Bool("savelabelprints"));
    EXPECT_FALSE(init::prefsdictionary.Bool("bookcomponents"));
    EXPECT_TRUE(init::prefsdictionary.Bool("createitems"));
    windows.current.reset();

    // The ticketing edition keeps one booking mode, 14.
    App::tickets = 1;
    FakeWindow &t = open();
    EXPECT_EQ(init::prefsdictionary.Int("bookingmode"), 14);
    EXPECT_EQ(t.pop("prefpop", 4)->currentText(), "Ticket Match");
    ASSERT_TRUE(save());
    EXPECT_EQ(init::prefsdictionary.Int("bookingmode"), 14);
    windows.current.reset();
    App::tickets = 0;

    // The money-box edition hides thirteen controls in either window.
    init::mainscreen = 8;
    for (bool label : {false, true}) {
        FakeWindow &m = open(label);
        const QList<QPair<QString, int>> hidden = {
            {"Box2", 28}, {"Box2", 30}, {label ? "Box2" : "sectionBtn", label ? 21 : 7},
            {label ? "Box2" : "sectionBtn", 2}, {"bookingsettings", -1}, {"screentext", 28}, {"screentext", 32},
            {"itemprefix", -1}, {"itemserialstart", -1}, {"itemsuffix", -1}, {"locprefix", -1},
            {"locserialstart", -1}, {"locsuffix", -1}};
        for (const auto &[name, index] : hidden) {
            auto *c = qobject_cast<QWidget *>(m.control(name, index));
            ASSERT_NE(c, nullptr) << name.toStdString();
            EXPECT_TRUE(c->isHidden()) << name.toStdString() << index;
        }
        EXPECT_FALSE(m.edit("userprefix")->isHidden());
        EXPECT_EQ(m.edit("mainprefs", 29)->text(), text("processname"));  // later rows still ran
        windows.current.reset();
    }
}

TEST_F(Binding, PasswordsLoadEmptyAndChangeOnlyWhenTyped)
{
    useKeyring();
    loadFile({});
    init::setlevelpassword(0, "Zero");
    init::setlevelpassword(1, "One");
    init::setsupervisor("4321");
    const QString hash2 = text("fullaccess");
    FakeWindow &w = open();
    EXPECT_EQ(w.edit("mainprefs", 3)->text(), "");
    EXPECT_EQ(w.edit("mainprefs", 3)->placeholderText(), "unchanged");
    EXPECT_EQ(w.edit("mainprefs", 5)->placeholderText(), "");
    EXPECT_EQ(w.edit("mainprefs", 33)->text(), "");
    EXPECT_EQ(w.edit("mainprefs", 3)->echoMode(), QLineEdit::Password);
    w.type(w.edit("mainprefs", 4), "");       // emptied: removed
    w.type(w.edit("mainprefs", 5), "Two");    // typed: set
    w.type(w.edit("mainprefs", 33), "  ");    // only blanks: kept
    ASSERT_TRUE(save());
    EXPECT_EQ(text("fullaccess"), hash2);
    EXPECT_FALSE(init::haslevelpassword(1));
    EXPECT_TRUE(init::checklevelpassword(2, "two"));
    EXPECT_TRUE(init::checksupervisor("4321"));
    w.type(w.edit("mainprefs", 33), " 99 ");
    ASSERT_TRUE(save());
    EXPECT_TRUE(init::checksupervisor("99"));
    EXPECT_FALSE(read("HXEPrefs.prf").contains("Two"));
    // Kept across a new load of the preferences.
    windows.current.reset();
    init::loadprefs();
    EXPECT_EQ(text("fullaccess"), hash2);
    EXPECT_FALSE(init::haslevelpassword(1));
    EXPECT_TRUE(init::checklevelpassword(2, "TWO"));
    EXPECT_TRUE(init::checksupervisor("99"));
}

// A row that cannot be filled is skipped and the others still run; its key
// is stored only if the user changed the control.
TEST_F(Binding, UnfilledRowsKeepTheirStoredValues)
{
    struct Case {
        const char *key;
        QVariant stored;
        const char *control;
        int index;
    };
    const Case cases[] = {
        {"ilookupfield", 99, "prefpop", 6},     {"bookingmode", "40", "prefpop", 4},
        {"openingscreen", "-5", "prefpop", 0},  {"loanoptions", "abc", "prefpop", 1},
        {"pellory", "ttyACM7", "prefpop", 5},   {"defaultprinter", "GoneQueue", "prefpop", 8},
        {"mobilereader", "Pellory IX", "PopupMenu12", -1},
    };
    loadFile({{"pellory", "ttyACM7"}});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        setPref(c.key, c.stored);
        FakeWindow &w = open();
        EXPECT_EQ(w.pop(c.control, c.index)->currentIndex(), -1);
        EXPECT_EQ(w.edit("mainprefs", 29)->text(), text("processname"));
        ASSERT_TRUE(save());
        EXPECT_EQ(text(c.key), Dictionary::textOf(c.stored));
        // Changed by the user, it is stored.
        w.pop(c.control, c.index)->setCurrentIndex(1);
        ASSERT_TRUE(save());
        EXPECT_NE(text(c.key), Dictionary::textOf(c.stored));
        windows.current.reset();
    }
    EXPECT_EQ(windows.current, nullptr);

    // A password the field cannot hold: logged by its key only, kept.
    const QString secret = QStringLiteral("S3cret-") + QString(40000, QLatin1Char('x'));
    setPref("webpass", secret);
    {
        prefstest::WarningLog log;
        open();
        EXPECT_TRUE(log.contains("\"webpass\""));
        EXPECT_FALSE(log.contains("S3cret"));
        ASSERT_TRUE(save());
        EXPECT_EQ(text("webpass"), secret);
        EXPECT_FALSE(log.contains("S3cret"));
        windows.current.reset();
    }

    // A key the dictionary lacks: the design value does not overwrite anything.
    init::prefsdictionary.Remove("loanperiod");
    windows.current = std::make_unique<FakeWindow>(false);
    FakeWindow &w = *windows.current;
    w.edit("mainprefs", 0)->setText("30");  // its design text
    init::screenloadprefs(windows, around);
    EXPECT_EQ(w.edit("mainprefs", 32)->text(), text("limititems"));
    ASSERT_TRUE(save());
    EXPECT_FALSE(init::prefsdictionary.HasKey("loanperiod"));
}

TEST_F(Binding, TheReaderPortIsSelectedOnlyWhenListed)
{
    loadFile({});
    struct Case {
        const char *stored;
        int row;
        const char *after;  // "pellory" after the load
    };
    const Case cases[] = {{"ttyUSB1", 2, "ttyUSB1"}, {"TTYs0", 1, "TTYs0"}, {"Bluetooth-Modem", 0, ""},
                          {"Not Connected", 0, "Not Connected"}, {"", 0, ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        setPref("pellory", c.stored);
        FakeWindow &w = open();
        EXPECT_EQ(w.pop("prefpop", 5)->currentIndex(), c.row);
        EXPECT_EQ(text("pellory"), c.after);
        EXPECT_EQ(w.downloads, 0);
        ASSERT_TRUE(save());
        EXPECT_EQ(text("pellory"), QString(c.after).isEmpty() ? "" : w.pop("prefpop", 5)->currentText());
        windows.current.reset();
    }
    // A row the user picks is stored, "Not Connected" included.
    setPref("pellory", "ttyS0");
    FakeWindow &w = open();
    w.pop("prefpop", 5)->setCurrentIndex(0);
    ASSERT_TRUE(save());
    EXPECT_EQ(text("pellory"), "Not Connected");
}

// A save that fails says so once, naming what failed, and returns false so
// the window stays open.
TEST_F(Binding, FailuresAreReportedOnceByName)
{
    loadFile({});
    FakeWindow &w = open();
    refuseNumbering = true;
    EXPECT_FALSE(save());
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(rec.ui.messages().first().contains("numbering row of the items"));
    refuseNumbering = false;
    rec.ui.clear();

    w.drop("CheckBox9");
    EXPECT_FALSE(save());
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(rec.ui.messages().first().contains("CheckBox9"));
    windows.current.reset();
    rec.ui.clear();

    // The preferences file cannot be written: a folder stands in its place.
    open();
    QFile::remove(PrefsTest::pref("HXEPrefs.prf"));
    ASSERT_TRUE(QDir().mkpath(PrefsTest::pref("HXEPrefs.prf")));
    EXPECT_FALSE(save());
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(rec.ui.messages().first().contains("HXEPrefs.prf"));
}

TEST_F(Binding, ANewDatabaseFolderRewritesTheDatabaseSettings)
{
    loadFile({});
    datastore::dbconn.datalocation = text("datalocation");
    write("HXdbase.prf", "");
    ASSERT_TRUE(QDir().mkpath(support.file("data")));
    FakeWindow &w = open();
    w.type(w.edit("mainprefs", 22), support.file("data"));
    ASSERT_TRUE(save());
    EXPECT_EQ(datastore::dbconn.datalocation, support.file("data"));
    EXPECT_EQ(rec.ui.messages(), QStringList{"You need to restart for this to take effect"});
    EXPECT_TRUE(read("HXdbase.prf").contains(support.file("data").toUtf8()));
    rec.ui.clear();
    ASSERT_TRUE(save());
    EXPECT_TRUE(rec.ui.messages().isEmpty());
    windows.current.reset();

    // Preferences without the key: the folder in use stays.
    init::prefsdictionary.Remove("datalocation");
    open();
    ASSERT_TRUE(save());
    EXPECT_EQ(datastore::dbconn.datalocation, support.file("data"));
    EXPECT_TRUE(rec.ui.messages().isEmpty());
}

// The logo kept as a camera's photo, stored on its side with a tag saying
// how it is to be turned: the window opened shows it turned, as the labels
// print it (taller than wide, its red corner at the top right).
TEST_F(Binding, ALogoTaggedToBeTurnedIsOpenedUpright)
{
    const QString photo = support.file("sideways.jpg");
    {
        QImage sideways(300, 150, QImage::Format_RGB32);
        sideways.fill(Qt::white);
        QPainter(&sideways).fillRect(0, 0, 150, 75, Qt::red);
        QByteArray jpeg;
        QBuffer out(&jpeg);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_TRUE(sideways.save(&out, "JPEG", 95));
        // An Exif block with the orientation 6 (a quarter turn clockwise)
        // after the start marker.
        const QByteArray app1 =
            QByteArray("Exif\0\0", 6) + QByteArray::fromHex("4d4d002a000000080001011200030000000100060000" "00000000");
        QByteArray segment = QByteArray::fromHex("ffe1");
        segment.append(char((app1.size() + 2) >> 8)).append(char((app1.size() + 2) & 0xff)).append(app1);
        jpeg.insert(2, segment);
        QFile f(photo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(jpeg);
    }
    loadFile({{"companyinfo(20)", photo}});
    FakeWindow &w = open();
    const QImage logo = w.widget()->property("logopicture").value<QImage>();
    ASSERT_EQ(logo.size(), QSize(150, 300));
    const QColor corner = logo.pixelColor(110, 40);
    EXPECT_TRUE(corner.red() > 200 && corner.green() < 80) << corner.name().toStdString();
    const QColor left = logo.pixelColor(30, 40);
    EXPECT_GT(std::min({left.red(), left.green(), left.blue()}), 220) << left.name().toStdString();
}

// Preference files with odd values: no crash or stall, and OK without edits
// stores them back unchanged.
TEST_F(Binding, BadStoredValuesGoBackUnchanged)
{
    const QString big = support.file("big.bin");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(1024LL * 1024 * 1024));  // sparse
    }
    const QString notice = QString(200 * 1024, QLatin1Char('n'));
    const QList<QPair<QString, QString>> odd = {
        {"serialdigits", "abc"},       {"labdigits", "99999"},     {"ilookupfield", "99"},
        {"bookingmode", "40"},         {"openingscreen", "-5"},    {"companyinfo(20)", support.path()},
        {"companyinfo(19)", big},      {"emailNotifMessage", notice}, {"itemserialstart", "98765"},
        {"loanperiod", QString(40000, QLatin1Char('9'))}};
    for (const QString &logo : {support.path(), big}) {
        QList<QPair<QString, QString>> values = odd;
        values << qMakePair(QStringLiteral("companyinfo(20)"), logo);
        loadFile(values);
        const QHash<QString, std::string> before = allPrefs();
        FakeWindow &w = open();
        EXPECT_TRUE(w.widget()->property("logopicture").value<QImage>().isNull());
        ASSERT_TRUE(save()) << rec.ui.messages().join('\n').toStdString();
        const QHash<QString, std::string> after = allPrefs();
        for (auto it = before.begin(); it != before.end(); ++it)
            if (it.key() != "backupLastDate")
                EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString();
        windows.current.reset();
    }
}

TEST_F(Binding, OpeningTheWindowAtAPage)
{
    loadFile({});
    QList<int> wizard;
    QList<int> standIn;
    around.onImportWizard = [&](int page) { wizard << page; };
    around.onStandIn = [&](int page) { standIn << page; };

    init::showprefs(3, opener());
    FakeWindow &w = *windows.current;
    EXPECT_EQ(w.plain("prefpanel")->property("Value").toInt(), 0);
    EXPECT_EQ(init::preflayer, 3);
    EXPECT_EQ(w.shown, 1);

    init::dbNames.itemsbase = "halvxitems";
    init::data1title = "item";
    init::showprefs(7, opener());
    EXPECT_EQ(w.plain("prefpanel")->property("Value").toInt(), 6);
    EXPECT_EQ(w.edit("mainprefs", 17)->text(), "halvxitems");
    EXPECT_EQ(w.box("screentext", 75)->text(), "Item Database");

    // The database page guard.
    struct Case {
        int initialsetup;
        std::optional<ui::Answer> answer;
        bool turns;
        QStringList messages;
        int questions;
    };
    const Case cases[] = {
        {1, std::nullopt, false, {"You must enter valid database details and click 'Setup Databases' to leave this screen"}, 0},
        {0, ui::Answer::Yes, false, {}, 1},
        {0, ui::Answer::No, true, {}, 1},
        {-1, std::nullopt, true, {}, 0},
    };
    for (const Case &c : cases) {
        init::initialsetup = -1;
        init::showprefs(7, opener());
        rec.ui.clear();
        init::initialsetup = c.initialsetup;
        if (c.answer)
            rec.ui.answers.push_back(*c.answer);
        init::showprefs(0, opener());
        EXPECT_EQ(w.plain("prefpanel")->property("Value").toInt(), c.turns ? 1 : 6) << c.initialsetup;
        EXPECT_EQ(init::preflayer, c.turns ? 0 : 7);
        EXPECT_EQ(rec.ui.messages(), c.messages);
        EXPECT_EQ(rec.ui.questions().size(), c.questions);
        if (c.questions) {
            EXPECT_TRUE(rec.ui.questions().first().startsWith("Do you want to save any changes"));
            EXPECT_EQ(rec.ui.events.last().title, "Save Changes?");
        }
    }
    init::initialsetup = 0;
    init::showprefs(1, opener());
    for (int page : {88, 98, 108})
        init::showprefs(page, opener());
    EXPECT_EQ(wizard, (QList<int>{88, 98, 108}));
    EXPECT_EQ(w.plain("prefpanel")->property("Value").toInt(), 9);
    EXPECT_EQ(init::preflayer, 108);

    // A window that fails to open ends the opening; the caller goes on.
    struct Broken : init::SettingsWindows {
        init::SettingsSurface *openWindow(bool) override { return nullptr; }
        init::SettingsSurface *window(bool) override { throw std::runtime_error("broken window"); }
    } broken;
    init::showprefs(2, opener(&broken));
    EXPECT_EQ(init::preflayer, 108);

    // Without settings windows the stand-in opens, as before.
    init::showprefs(8, opener(nullptr));
    EXPECT_EQ(standIn, QList<int>{8});
    EXPECT_EQ(init::preflayer, 8);
}

} // namespace

namespace {

// The label editions: while the database settings are unfinished the
// databases are set up instead of a window shown; otherwise the label window
// opens once and turns by its own page table.
TEST_F(Binding, TheLabelTwinSetsUpOrOpensItsWindow)
{
    loadFile({});
    QStringList calls;
    around.onSetup = [&](int mode) {
        calls << QStringLiteral("setup %1").arg(mode);
        init::showprefs(8, opener());  // a call made meanwhile does nothing
        return 1;
    };
    around.onStartPage = [&] { calls << "start page"; };
    around.onDatanames = [&] { calls << "datanames"; };
    init::tagora = 1;
    init::initialsetup = 1;
    init::firsttime = 1;
    init::preflayer = 42;
    init::showprefs(0, opener());
    EXPECT_EQ(calls, (QStringList{"setup 1", "start page", "datanames"}));
    EXPECT_EQ(init::firsttime, 0);
    EXPECT_EQ(init::first, 0);
    EXPECT_EQ(init::preflayer, 42);
    EXPECT_EQ(windows.created, 0);

    init::initialsetup = 0;
    init::showprefs(0, opener());
    init::showprefs(1, opener());
    EXPECT_EQ(windows.created, 1);
    ASSERT_NE(windows.current, nullptr);
    EXPECT_TRUE(windows.current->label());
    EXPECT_EQ(windows.current->shown, 1);
    EXPECT_EQ(windows.current->plain("prefpanel")->property("Value").toInt(), 0);
    EXPECT_EQ(init::preflayer, 1);
}

} // namespace
