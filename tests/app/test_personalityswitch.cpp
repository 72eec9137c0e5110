// A personality put in use from the settings window after a normal start:
// chosen from the Personalities page's list, confirmed with OK, and then
// met on the item page without a restart. Its words, captions, field types
// and value lists are the ones the item boxes take at once.
#include "appfixture.h"
#include "netfixture.h"

#include "app/menucommands.h"
#include "mainwindow/kinds.h"
#include "personality/fieldlists.h"
#include "personality/newpers.h"
#include "personality/personalityfiles.h"
#include "prefs/supportfolders.h"
#include "records/datastore.h"
#include "settings/settingswindow.h"
#include "uicommon/ButtonBox.h"
#include "uicommon/LimitedField.h"
#include "uicommon/uicommon.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTest>
#include <QToolTip>
#include <vector>

#include <functional>
#include <optional>

using namespace apptest;
using settingsui::settings;

namespace {

QByteArray cr(const char *text) { return QByteArray(text).replace('\n', '\r'); }

class PersonalitySwitch : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(startAsMainWires());
        QApplication::setActiveWindow(&mainwin::instance());
        // A personality of the user's own beside the shipped one: its fourth
        // item field a pick-only list, its fifth numbers only.
        ASSERT_NO_FATAL_FAILURE(
            writePersonality(QStringLiteral("Library"), {{"DataList/datalist3", QByteArray("Penguin\nGallimard")}}));
    }
    // The Library's names, words and types, with the value lists given
    // (paths below "English").
    static void writePersonality(const QString &name, const std::vector<std::pair<const char *, QByteArray>> &lists)
    {
        const QString english = personality::GetPersonalitiesFolder() + QLatin1Char('/') + name + QStringLiteral("/English");
        ASSERT_TRUE(QDir().mkpath(english));
        std::vector<std::pair<const char *, QByteArray>> files = {
            {"datanames.fil", cr("<User>\nborrower\n<Item>\nbook\n<Location>\nshelf\n<End>")},
            {"fieldnames.fil", cr("<User>\nBorrower ID\nName\n<Item>\nBook Number\nTitle as printed on the spine and the cover page\nCategory\nPublisher\n"
                                  "Pages\n<Location>\nShelf ID\n<End>")},
            {"fieldtypes.fil", cr("<Item>\nAny\nAny\nAny\nPopup Only\nNumeric\n<User>\nAny\nAny\n<Location>\nAny\n<End>")},
        };
        files.insert(files.end(), lists.begin(), lists.end());
        for (const auto &[file, bytes] : files) {
            const QString path = english + QLatin1Char('/') + QLatin1String(file);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
    }
    void TearDown() override
    {
        if (settings::isOpen(false))
            delete settings::instance(false);
        AppTest::TearDown();
    }
    static mainwin::main &w() { return mainwin::instance(); }
    static void click(ButtonBox *b)
    {
        ASSERT_NE(b, nullptr);
        QTest::mousePress(b, Qt::LeftButton);
        QTest::mouseRelease(b, Qt::LeftButton);
    }
    // Navigation > Preferences, the Personalities section, the personality
    // picked from the "Personality" button's list, then OK (or the button
    // given: 0 is Cancel).
    void switchTo(const QString &name, int closeWith = 1)
    {
        auto *item = w().findChild<QAction *>(QStringLiteral("NavigationPreferences"));
        ASSERT_NE(item, nullptr);
        item->trigger();
        ASSERT_TRUE(settings::isOpen(false));
        settings *s = settings::instance(false);
        click(s->sectionBtn(3)); // "Personalities"
        ASSERT_TRUE(s->Box2(12)->isVisible());
        {
            uicommon::ScopedMenuChooser chooser(uicommon::chooseText(name));
            QTest::mousePress(s->Box2(12), Qt::LeftButton);
            QTest::mouseRelease(s->Box2(12), Qt::LeftButton);
        }
        ASSERT_EQ(s->mainprefs(2)->text(), name);
        click(s->Box2(closeWith));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(settings::isOpen(false)) << rec.ui.messages().join('\n').toStdString();
    }
    // Items > New, under the item word in use.
    void newItem(const QString &row)
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(row));
        QTest::mousePress(w().Box2(2), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(w().Box2(2), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_EQ(w().TabPanel1()->value(), 4);
    }
    // A box's text replaced by what is typed.
    static void typeOver(QLineEdit *box, const QString &typed)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        if (typed.isEmpty())
            QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, typed);
    }
    // Navigation > Preferences, the Personalities section, "Create New":
    // the personality editor shown, the name typed.
    void openNewPersonality(const QString &name, newPers *&editor)
    {
        auto *item = w().findChild<QAction *>(QStringLiteral("NavigationPreferences"));
        ASSERT_NE(item, nullptr);
        item->trigger();
        ASSERT_TRUE(settings::isOpen(false));
        click(settings::instance(false)->sectionBtn(3));
        QTest::mouseClick(settings::instance(false)->Box2(38), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_TRUE(newPers::isOpen());
        editor = newPers::instance();
        editor->show();
        typeOver(editor->nameFld(), name);
    }
    // The personality editor's Create or Cancel, then the settings window's
    // OK: both closed.
    void closeEditorAndSettings(newPers *e, int createOrCancel)
    {
        QTest::mouseClick(e->creCanBtn(createOrCancel), Qt::LeftButton, {}, QPoint(5, 5));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(newPers::isOpen()) << rec.ui.messages().join('\n').toStdString();
        click(settings::instance(false)->Box2(1));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(settings::isOpen(false)) << rec.ui.messages().join('\n').toStdString();
    }
};

TEST_F(PersonalitySwitch, TheItemBoxesTakeTheNewTypesAndListsWithoutARestart)
{
    ASSERT_NO_FATAL_FAILURE(switchTo(QStringLiteral("Library")));
    ASSERT_NO_FATAL_FAILURE(newItem(QStringLiteral("New Book")));
    EXPECT_EQ(w().Fieldlabel(3)->text(), QStringLiteral("Publisher"));
    EXPECT_EQ(w().Fieldlabel(4)->text(), QStringLiteral("Pages"));

    // The numbers-only box takes the digits and the point of what is typed.
    LimitedField *pages = w().Itemfield(4);
    pages->setFocus();
    QTest::keyClicks(pages, "ab12.5c");
    EXPECT_EQ(pages->text(), QStringLiteral("12.5"));
    // So does a paste, from the keys or from the Edit menu.
    QApplication::clipboard()->setText(QStringLiteral("x3 y"));
    QTest::keyClick(pages, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(pages->text(), QStringLiteral("12.53"));
    auto *paste = w().findChild<QAction *>(QStringLiteral("EditPaste"));
    ASSERT_NE(paste, nullptr);
    QApplication::setActiveWindow(&w());
    pages->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), pages);
    paste->trigger();
    EXPECT_EQ(pages->text(), QStringLiteral("12.533"));
    // A scanner on the network types into it what the keys could: a code
    // with letters in it is refused whole and the box keeps its number.
    const struct {
        QByteArray line, reply;
        const char *text;
    } scans[] = {
        {"GET /?scan=9AB7 HTTP/1.1\r\n", "NOK\\n", "12.533"},
        {"GET /?scan=42.5 HTTP/1.1\r\n", "OK\\n", "42.5"},
        {"GET /?scan=-3 HTTP/1.1\r\n", "NOK\\n", "42.5"},
    };
    for (const auto &s : scans) {
        SCOPED_TRACE(s.line.toStdString());
        pages->setFocus();
        ASSERT_EQ(w().focusWidget(), pages);
        EXPECT_EQ(nettest::exchange(6789, {s.line}, 0, {}, QStringLiteral("127.0.0.1"), true).bytes, s.reply);
        EXPECT_EQ(pages->text(), QString::fromLatin1(s.text));
    }

    // The pick-only box takes no typing and offers the personality's list.
    LimitedField *publisher = w().Itemfield(3);
    publisher->setFocus();
    QTest::keyClicks(publisher, "xyz");
    EXPECT_EQ(publisher->text(), QString());
    QStringList offered;
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Gallimard"), &offered));
        QTest::mouseClick(publisher, Qt::LeftButton, {}, QPoint(10, 5));
    }
    EXPECT_EQ(offered, QStringList({"Penguin", "Gallimard"}));
    EXPECT_EQ(publisher->text(), QStringLiteral("Gallimard"));
}

// The personality picked is in use at once, whether the settings window is
// then left with OK or with Cancel: after Cancel the item page shows its
// captions and its boxes take its types and value lists too, not those of
// the personality the program no longer uses.
TEST_F(PersonalitySwitch, CancelAfterThePickLeavesTheBoxesOfThePersonalityInUse)
{
    ASSERT_NO_FATAL_FAILURE(switchTo(QStringLiteral("Library"), 0));
    ASSERT_EQ(init::prefsdictionary.Text(QStringLiteral("personality")), QStringLiteral("Library"));
    ASSERT_NO_FATAL_FAILURE(newItem(QStringLiteral("New Book")));
    EXPECT_EQ(w().Fieldlabel(3)->text(), QStringLiteral("Publisher"));
    LimitedField *pages = w().Itemfield(4);
    pages->setFocus();
    QTest::keyClicks(pages, "ab12");
    EXPECT_EQ(pages->text(), QStringLiteral("12"));
    QStringList offered;
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Penguin"), &offered));
        QTest::mouseClick(w().Itemfield(3), Qt::LeftButton, {}, QPoint(10, 5));
    }
    EXPECT_EQ(offered, QStringList({"Penguin", "Gallimard"}));
    EXPECT_EQ(w().Itemfield(3)->text(), QStringLiteral("Penguin"));
}

// A personality brings its own preferences file and layouts. Where either
// cannot be put in force (here an entry of the same name in the way, which
// holds even for root), the switch says so, naming the file, once; it
// used to go to the log only and the window carried on as if both were in use.
TEST_F(PersonalitySwitch, APreferencesFileOrLayoutThatCannotBeCopiedIsSaid)
{
    const QString english = personality::GetPersonalitiesFolder() + QStringLiteral("/Library/English");
    const auto put = [](const QString &path, const QByteArray &bytes) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    ASSERT_NO_FATAL_FAILURE(put(english + QStringLiteral("/Preferences/HXPrefs.prf"), "library prefs"));
    ASSERT_NO_FATAL_FAILURE(put(english + QStringLiteral("/LabelTemplates/Spine.lbl"), "spine layout"));
    const QString prefs = QDir(init::prefolder).filePath(QStringLiteral("HXPrefs.prf"));
    const QString spine = datastore::GetLabelTemplatesFolder() + QStringLiteral("/Spine.lbl");
    const struct {
        const char *name;
        QString blocked, says;
    } cases[] = {
        {"preferences", prefs, QStringLiteral("Its preferences could not be copied")},
        {"layouts", spine, QStringLiteral("Its layouts could not all be copied")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        rec.ui.clear();
        QFile::remove(c.blocked);
        ASSERT_NO_FATAL_FAILURE(put(c.blocked + QStringLiteral("/in the way"), "x"));
        ASSERT_NO_FATAL_FAILURE(switchTo(QStringLiteral("Library")));
        ASSERT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join('\n').toStdString();
        EXPECT_TRUE(rec.ui.lastMessage().contains(c.says)) << rec.ui.lastMessage().toStdString();
        EXPECT_TRUE(rec.ui.lastMessage().contains(QDir::toNativeSeparators(c.blocked)))
            << rec.ui.lastMessage().toStdString();
        EXPECT_TRUE(QFileInfo(c.blocked).isDir());
        ASSERT_TRUE(QDir(c.blocked).removeRecursively());
    }
    // With nothing in the way both arrive and nothing is said.
    rec.ui.clear();
    ASSERT_NO_FATAL_FAILURE(switchTo(QStringLiteral("Library")));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    for (const auto &[path, bytes] : {std::pair{prefs, QByteArray("library prefs")}, std::pair{spine, QByteArray("spine layout")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_EQ(f.readAll(), bytes);
    }
}

// A personality put in use while the preferences file cannot be written
// (made immutable here, which holds even for root): the pick says so once,
// naming the file, and says it again only after a save that worked. It used
// to go to the log only, and the personality chosen was gone at the next
// start.
TEST_F(PersonalitySwitch, APreferencesFileThatCannotBeWrittenIsSaidOnce)
{
    const QString file = QDir(init::prefolder).filePath(QStringLiteral("HXEPrefs.prf"));
    const QByteArray before = testutil::readFile(file);
    ASSERT_TRUE(before.contains("<!!!personality!!!>Default"));
    const QString said = QStringLiteral("The settings could not be saved: the preferences file \"%1\" could not be "
                                        "written. Make room on the disk and make sure the file and its folder can be "
                                        "written before you quit Halvex, or the settings changed since it started "
                                        "are lost.")
                             .arg(QDir::toNativeSeparators(file));
    std::optional<Immutable> locked(std::in_place, file);
    ASSERT_TRUE(locked->ok());
    // Each pick closed with Cancel: what is said is the pick's own save.
    const struct {
        const char *personality;
        bool locked, says;
    } steps[] = {{"Library", true, true}, {"Default", true, false}, {"Library", false, false}, {"Default", true, true}};
    for (const auto &s : steps) {
        SCOPED_TRACE(s.personality);
        if (!s.locked)
            locked.reset();
        else if (!locked)
            ASSERT_TRUE(locked.emplace(file).ok());
        const QByteArray held = testutil::readFile(file);
        rec.ui.clear();
        ASSERT_NO_FATAL_FAILURE(switchTo(QString::fromLatin1(s.personality), 0));
        EXPECT_EQ(rec.ui.messages(), s.says ? QStringList{said} : QStringList{});
        if (s.locked)
            EXPECT_EQ(testutil::readFile(file), held);
        else
            EXPECT_TRUE(testutil::readFile(file).contains("<!!!personality!!!>Library"));
    }
}

// A personality picked while the preferences file cannot be written, then
// OK: one box, OK's, says the settings were not saved, and the window stays
// open. The Cancel after it says nothing more, and the file is as it was.
TEST_F(PersonalitySwitch, APickThenOKOverAFileThatCannotBeWrittenIsSaidInOneBox)
{
    const QString file = QDir(init::prefolder).filePath(QStringLiteral("HXEPrefs.prf"));
    const QByteArray before = testutil::readFile(file);
    Immutable locked(file);
    ASSERT_TRUE(locked.ok());
    auto *item = w().findChild<QAction *>(QStringLiteral("NavigationPreferences"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_TRUE(settings::isOpen(false));
    settings *s = settings::instance(false);
    click(s->sectionBtn(3)); // "Personalities"
    rec.ui.clear();
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Library")));
        QTest::mousePress(s->Box2(12), Qt::LeftButton);
        QTest::mouseRelease(s->Box2(12), Qt::LeftButton);
    }
    ASSERT_EQ(s->mainprefs(2)->text(), QStringLiteral("Library"));
    click(s->Box2(1)); // "OK"
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(settings::isOpen(false));
    ASSERT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join('\n').toStdString();
    EXPECT_TRUE(rec.ui.messages()[0].startsWith(QStringLiteral("The settings were not saved:")))
        << rec.ui.messages()[0].toStdString();
    click(s->Box2(0)); // "Cancel"
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(settings::isOpen(false));
    EXPECT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join('\n').toStdString();
    EXPECT_EQ(testutil::readFile(file), before);
}

// The report wizard opened after the switch offers the kinds under the new
// words, and the kind chosen there lists that kind's fields: the rows kept
// from an opening before the switch matched none of the words, and the
// wizard listed no field to report on.
TEST_F(PersonalitySwitch, TheReportWizardOffersTheKindsUnderTheNewWords)
{
    const auto openWizard = [this] {
        {
            uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Show Report/Label Screen")));
            QTest::mouseClick(w().mainLayoutsBtn(), Qt::LeftButton, {}, QPoint(5, 5));
        }
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Create or Edit QuickReport/Label")));
        click(w().Box4(0));
    };
    const auto kindRows = [this] {
        QStringList out;
        for (int i = 0; i < w().PopupMenu4()->count(); ++i)
            out << w().PopupMenu4()->itemText(i);
        return out;
    };
    ASSERT_NO_FATAL_FAILURE(openWizard());
    ASSERT_EQ(w().TabPanel1()->value(), 12);
    ASSERT_EQ(kindRows(), QStringList({"Items", "Users", "Locations"}));
    ASSERT_NO_FATAL_FAILURE(switchTo(QStringLiteral("Library")));
    ASSERT_NO_FATAL_FAILURE(openWizard());
    ASSERT_EQ(w().TabPanel1()->value(), 12);
    EXPECT_EQ(kindRows(), QStringList({"Books", "Borrowers", "Shelfs"}));
    ASSERT_GT(w().ListBox6()->rowCount(), 1);
    EXPECT_EQ(w().ListBox6()->Cell(0, 0), QStringLiteral("Book Number"));
    // The borrowers chosen from the keys: their fields.
    w().PopupMenu4()->setFocus();
    QTest::keyClick(w().PopupMenu4(), Qt::Key_Down);
    EXPECT_EQ(w().PopupMenu4()->currentText(), QStringLiteral("Borrowers"));
    ASSERT_GT(w().ListBox6()->rowCount(), 1);
    EXPECT_EQ(w().ListBox6()->Cell(0, 0), QStringLiteral("Borrower ID"));
    EXPECT_EQ(w().ListBox6()->Cell(1, 0), QStringLiteral("Name"));
}

// The numbers-only box takes a decimal comma where the user's numbers are
// written so ("12,5" pages stay twelve and a half, not 125), and drops it
// as before where the point is the decimal mark; typed or pasted, and so
// stored.
TEST_F(PersonalitySwitch, TheNumbersOnlyBoxKeepsTheUsersDecimalComma)
{
    const struct Restore {
        ~Restore() { QLocale::setDefault(QLocale::c()); }
    } restore;
    const struct {
        QLocale locale;
        const char *title, *typed, *pasted, *want;
    } cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), "Atlas", "ab12", ",5c", "12,5"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "Bestiary", "ab1,2", "00c", "1200"},
    };
    const QString items = support(init::dbNames.itemsbase + QStringLiteral(".hdb"));
    ASSERT_NO_FATAL_FAILURE(switchTo(QStringLiteral("Library")));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        QLocale::setDefault(c.locale);
        ASSERT_NO_FATAL_FAILURE(newItem(QStringLiteral("New Book")));
        LimitedField *title = w().Itemfield(1), *pages = w().Itemfield(4);
        title->setFocus();
        QTest::keyClicks(title, QLatin1String(c.title));
        pages->setFocus();
        QTest::keyClicks(pages, QLatin1String(c.typed));
        QApplication::clipboard()->setText(QLatin1String(c.pasted));
        QTest::keyClick(pages, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(pages->text(), QLatin1String(c.want));
        App::menuCommand("NavigationGotoMainMenu");
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        EXPECT_EQ(testutil::sqlite3(items, QStringLiteral("SELECT itemfield4 FROM items WHERE itemfield1 = '%1'")
                                               .arg(QLatin1String(c.title)))
                      .trimmed(),
                  QLatin1String(c.want));
    }
}

// Switching from the Library to a personality of the same fields: the
// publisher box's list, opened from the keyboard on a new book, is the new
// personality's when it has one with values, and the Library's when it has
// no list folder, no list for that field or a blank one.
TEST_F(PersonalitySwitch, ABoxKeepsItsListWhenTheNextPersonalityHasNone)
{
    const QStringList library = {"Penguin", "Gallimard"};
    const struct {
        const char *name;
        std::vector<std::pair<const char *, QByteArray>> lists;
        QStringList offered;
    } cases[] = {
        {"Archive", {}, library},
        {"Annex", {{"DataList/datalist0", QByteArray("B-001\nB-002")}}, library},
        {"Stacks", {{"DataList/datalist3", QByteArray("  \n\r\n ")}}, library},
        {"Branch", {{"DataList/datalist3", QByteArray("Faber\r\nVirago")}}, {"Faber", "Virago"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(writePersonality(QLatin1String(c.name), c.lists));
        ASSERT_NO_FATAL_FAILURE(switchTo(QStringLiteral("Library")));
        ASSERT_NO_FATAL_FAILURE(switchTo(QLatin1String(c.name)));
        ASSERT_NO_FATAL_FAILURE(newItem(QStringLiteral("New Book")));
        LimitedField *publisher = w().Itemfield(3);
        ASSERT_TRUE(publisher->isVisible());
        publisher->setFocus();
        QStringList offered;
        {
            uicommon::ScopedMenuChooser chooser(uicommon::chooseRow(-1, &offered));
            QTest::keyClick(publisher, Qt::Key_Down);
        }
        EXPECT_EQ(offered, c.offered);
        App::menuCommand("NavigationGotoMainMenu");
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        rec.ui.clear();
    }
}

TEST_F(PersonalitySwitch, BackToTheShippedPersonalityFreesTheBoxesAgain)
{
    ASSERT_NO_FATAL_FAILURE(switchTo(QStringLiteral("Library")));
    ASSERT_NO_FATAL_FAILURE(switchTo(QStringLiteral("Default")));
    ASSERT_NO_FATAL_FAILURE(newItem(QStringLiteral("New Item")));
    // The shipped personality's fifth field is free text again.
    LimitedField *model = w().Itemfield(4);
    model->setFocus();
    QTest::keyClicks(model, "ab12");
    EXPECT_EQ(model->text(), QStringLiteral("ab12"));
    EXPECT_NE(w().Itemfield(3)->fieldType(), QStringLiteral("Popup Only"));
}

TEST_F(PersonalitySwitch, ACaptionLongerThanItsBoxStaysReadable)
{
    ASSERT_NO_FATAL_FAILURE(switchTo(QStringLiteral("Library")));
    ASSERT_NO_FATAL_FAILURE(newItem(QStringLiteral("New Book")));
    const QString whole = QStringLiteral("Title as printed on the spine and the cover page");
    struct {
        int caption;
        QString text;
        bool cut;
    } rows[] = {
        {3, QStringLiteral("Publisher"), false},
        {1, whole, true},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.caption);
        kinds::Label *label = w().Fieldlabel(r.caption);
        ASSERT_TRUE(label->isVisible());
        EXPECT_EQ(label->text(), r.text);
        // The pointer resting on the caption: a shortened caption tells the
        // whole of itself.
        const QPoint at(label->width() / 2, label->height() / 2);
        QTest::mouseMove(label, at);
        QHelpEvent tip(QEvent::ToolTip, at, label->mapToGlobal(at));
        QCoreApplication::sendEvent(label, &tip);
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), r.cut ? whole : QString());
    }
}

// The record on the item page when the personality is switched: the switch
// only renames and retypes the boxes. It writes no record itself, keeps what
// was typed and the page's pending state, and the record is stored as it
// would have been without the switch once the page is left.
TEST_F(PersonalitySwitch, TheRecordOnTheItemPageOutlivesTheSwitch)
{
    const QString items = support(init::dbNames.itemsbase + QStringLiteral(".hdb"));
    const auto stored = [&] {
        return testutil::sqlite3(items, "SELECT itemfield0, itemfield1 FROM items WHERE itemfield0 <> '*****' "
                                        "ORDER BY itemfield0")
            .trimmed();
    };
    const auto press = [](ButtonBox *b) {
        ASSERT_NE(b, nullptr);
        QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(5, 5));
    };
    const auto type = [](const char *text) {
        LimitedField *description = w().Itemfield(1);
        description->setFocus();
        QTest::keyClick(description, Qt::Key_End);
        QTest::keyClicks(description, QLatin1String(text));
    };
    struct {
        const char *what;
        const char *personality;
        std::function<void()> prepare; // on the item page, New pressed
        QString description;           // on the page before and after the switch
        bool pending;                  // a new record still to be stored
        const char *edited;            // the record's row once the page is left
    } rows[] = {
        {"a new item typed into", "Library", [&] { type("Hammer"); }, "Hammer", true, "Hammer"},
        {"a stored item edited", "Default",
         [&] {
             type("Drill");
             press(w().Box4(17)); // "Update"
             type(" Press");
         },
         "Drill Press", false, "Drill Press"},
        {"an untouched new item", "Library", [] {}, "", true, nullptr},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_NO_FATAL_FAILURE(newItem(init::data1title.startsWith('b') ? QStringLiteral("New Book")
                                                                         : QStringLiteral("New Item")));
        const QString id = w().Itemfield(0)->text();
        r.prepare();
        const QString before = stored();
        const int newrec = w().newrec, update = w().update;
        ASSERT_NO_FATAL_FAILURE(switchTo(QLatin1String(r.personality)));
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(w().TabPanel1()->value(), 4);
        EXPECT_EQ(w().Itemfield(0)->text(), id);
        EXPECT_EQ(w().Itemfield(1)->text(), r.description);
        EXPECT_EQ(w().newrec, newrec);
        EXPECT_EQ(w().newrec, r.pending ? 1 : 0);
        EXPECT_EQ(w().update, update);
        press(w().Box2(4)); // "Menu"
        EXPECT_EQ(w().TabPanel1()->value(), 0);
        if (r.edited)
            EXPECT_EQ(testutil::sqlite3(items, "SELECT itemfield1 FROM items WHERE itemfield0 = '" + id + "'").trimmed(),
                      QLatin1String(r.edited));
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// A personality made in the editor and then edited again: its record list
// keeps every field name the personality gives, the one renamed at first as
// well as the one renamed in the second edit. The list layouts are remade
// from the shipped personality's at every write, and their headings carry
// that personality's names, not the ones the editor loaded.
TEST_F(PersonalitySwitch, TheRecordListKeepsEveryFieldNameAfterTheCurrentPersonalityIsEdited)
{
    // Navigation > Preferences, the Personalities section.
    auto openPage = [] {
        auto *item = w().findChild<QAction *>(QStringLiteral("NavigationPreferences"));
        ASSERT_NE(item, nullptr);
        item->trigger();
        ASSERT_TRUE(settings::isOpen(false));
        click(settings::instance(false)->sectionBtn(3));
    };
    // An item field renamed in the editor's table: a click on its name,
    // the new name typed over it, Return.
    auto rename = [](newPers *e, int row, const QString &name) {
        newPersTable *table = e->fldTbl();
        ASSERT_GT(table->rowCount(), row);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(row, 1)).center());
        QLineEdit *editor = table->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr) << "the click opened no edit of the name";
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, name);
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_EQ(table->item(row, 1)->text(), name);
    };
    auto create = [this](newPers *e) {
        QTest::mouseClick(e->creCanBtn(0), Qt::LeftButton, {}, QPoint(5, 5));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(newPers::isOpen()) << rec.ui.messages().join('\n').toStdString();
    };
    auto ok = [this] {
        click(settings::instance(false)->Box2(1));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(settings::isOpen(false)) << rec.ui.messages().join('\n').toStdString();
    };
    // Vehicles > Vehicle List: the headings of the record list.
    auto headings = [this] {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Vehicle List")));
        QTest::mousePress(w().Box2(2), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(w().Box2(2), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(w().TabPanel1()->value(), 3) << rec.ui.messages().join('\n').toStdString() << " / "
                                               << w().Toplabel()->text().toStdString();
        QStringList out;
        kinds::Listbox *list = w().ListBox1();
        for (int c = 0; c < list->columnCount(); ++c)
            out << (list->horizontalHeaderItem(c) ? list->horizontalHeaderItem(c)->text() : QString());
        return out.mid(0, 5);
    };

    // A vehicle to list, counted as the start counts the records.
    testutil::sqlite3(support(init::dbNames.itemsbase + QStringLiteral(".hdb")),
                      QStringLiteral("INSERT INTO items (itemfield0, itemfield1) VALUES ('V1', 'Van')"));
    init::numitems = 1;

    // Preferences > Personalities > Create New: "Fleet", with vehicles, and
    // the item field Description named Registration.
    ASSERT_NO_FATAL_FAILURE(openPage());
    QTest::mouseClick(settings::instance(false)->Box2(38), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(newPers::isOpen());
    newPers *e = newPers::instance();
    e->show();
    e->nameFld()->setFocus();
    QTest::keyClick(e->nameFld(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(e->nameFld(), "Fleet");
    e->DbField(0)->setFocus();
    QTest::keyClick(e->DbField(0), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(e->DbField(0), "vehicle");
    QTest::keyClick(e->DbField(0), Qt::Key_Tab);
    ASSERT_NO_FATAL_FAILURE(rename(e, 1, QStringLiteral("Registration")));
    ASSERT_NO_FATAL_FAILURE(create(e));
    ASSERT_NO_FATAL_FAILURE(ok());
    EXPECT_EQ(headings(), QStringList({"Asset Number", "Registration", "Category", "Manufacturer", "Model"}));

    // Edit Current: only the field Model renamed Year, written over the
    // personality (Yes to the question).
    ASSERT_NO_FATAL_FAILURE(openPage());
    QTest::mouseClick(settings::instance(false)->Box2(39), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(newPers::isOpen());
    e = newPers::instance();
    e->show();
    ASSERT_EQ(e->nameFld()->text(), QStringLiteral("Fleet"));
    ASSERT_NO_FATAL_FAILURE(rename(e, 4, QStringLiteral("Year")));
    rec.ui.answers.push_back(ui::Answer::Yes);
    ASSERT_NO_FATAL_FAILURE(create(e));
    EXPECT_EQ(rec.ui.questions().size(), 1);
    ASSERT_NO_FATAL_FAILURE(ok());
    EXPECT_EQ(headings(), QStringList({"Asset Number", "Registration", "Category", "Manufacturer", "Year"}));

    // What the list is read from: the personality's own list layout and the
    // copy in the label templates folder.
    for (const QString &path :
         {personality::GetPersonalitiesFolder() + QStringLiteral("/Fleet/English/DefaultLists/Item List"),
          QDir(datastore::GetLabelTemplatesFolder()).filePath(QStringLiteral("Item List"))}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        EXPECT_TRUE(f.readAll().contains("|Asset Number|Registration|Category|Manufacturer|Year|")) << path.toStdString();
    }
}

// The item page on show while another personality is put in use: its
// value-list arrows follow the new personality's lists at once (the
// Library's list 3, none for lists 2 and 7), not only after the page is
// entered again; the arrow's menu offers the new list.
TEST_F(PersonalitySwitch, TheItemPageOnShowTakesTheNewValueListArrows)
{
    ASSERT_NO_FATAL_FAILURE(newItem(QStringLiteral("New Item")));
    ASSERT_FALSE(w().PopupArrow1(1)->isHidden());
    ASSERT_TRUE(w().PopupArrow1(2)->isHidden());
    ASSERT_NO_FATAL_FAILURE(switchTo(QStringLiteral("Library")));
    ASSERT_EQ(w().TabPanel1()->value(), 4);
    for (int n = 0; n <= 14; ++n)
        EXPECT_EQ(w().PopupArrow1(n)->isHidden(), n != 2) << n;
    QStringList offered;
    {
        uicommon::ScopedMenuChooser chooser([&](QMenu *menu, const QPoint &) -> QAction * {
            offered = uicommon::menuTexts(menu);
            return nullptr;
        });
        QTest::mousePress(w().PopupArrow1(2), Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseRelease(w().PopupArrow1(2), Qt::LeftButton, {}, QPoint(3, 3));
    }
    EXPECT_EQ(offered, QStringList({"Penguin", "Gallimard"}));
}

// Preferences > Personalities > Create New with an item field renamed to a
// name its files or list layouts cannot hold: a "<" would end the item
// section there and lose the fields after it, a "|" or ">" would split or end
// the list's headings, and a name another item field has already (in any
// letter case), or one of the item fields the program keeps itself ("Due
// Back"), would give every heading, token and pick of that name the other
// field's values. Create says so and writes nothing; the editor stays
// open for the name to be corrected, and an accented name with spaces goes
// through to the record list's headings.
TEST_F(PersonalitySwitch, AFieldNameItsFilesCannotHoldIsRefusedAtCreate)
{
    auto openEditor = [this] {
        newPers *e = nullptr;
        ASSERT_NO_FATAL_FAILURE(openNewPersonality(QStringLiteral("Fleet"), e));
        typeOver(e->DbField(0), QStringLiteral("vehicle"));
        QTest::keyClick(e->DbField(0), Qt::Key_Tab);
    };
    auto rename = [](newPers *e, int row, const QString &name) {
        newPersTable *table = e->fldTbl();
        ASSERT_GT(table->rowCount(), row);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(row, 1)).center());
        QLineEdit *editor = table->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        // Accented letters come as the key events a keyboard layout sends:
        // a key press carrying the character.
        for (const QChar c : name) {
            if (c.unicode() < 0x80) {
                QTest::keyClick(editor, c.toLatin1());
            } else {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(editor, &press);
            }
        }
        QTest::keyClick(editor, Qt::Key_Return);
        ASSERT_EQ(table->item(row, 1)->text(), name);
    };
    const QString fleet = personality::GetPersonalitiesFolder() + QStringLiteral("/Fleet");

    for (const char *bad : {"<unused>", "Size > 10", "Cost|VAT", "category", "due back"}) {
        SCOPED_TRACE(bad);
        rec.ui.clear();
        ASSERT_NO_FATAL_FAILURE(openEditor());
        newPers *e = newPers::instance();
        ASSERT_NO_FATAL_FAILURE(rename(e, 1, QString::fromUtf8(bad)));
        QTest::mouseClick(e->creCanBtn(0), Qt::LeftButton, {}, QPoint(5, 5));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(newPers::isOpen());
        ASSERT_EQ(rec.ui.messages().size(), 1);
        EXPECT_TRUE(rec.ui.lastMessage().contains(QString::fromUtf8(bad), Qt::CaseInsensitive))
            << rec.ui.lastMessage().toStdString();
        EXPECT_FALSE(QFileInfo::exists(fleet));
        ASSERT_NO_FATAL_FAILURE(closeEditorAndSettings(e, 1)); // Cancel
    }

    rec.ui.clear();
    ASSERT_NO_FATAL_FAILURE(openEditor());
    ASSERT_NO_FATAL_FAILURE(rename(newPers::instance(), 1, QStringLiteral("Numéro de série")));
    ASSERT_NO_FATAL_FAILURE(closeEditorAndSettings(newPers::instance(), 0)); // Create
    EXPECT_EQ(importstuff::fieldNamesFromPersonality(QStringLiteral("Item")).mid(0, 3),
              QStringList({"Asset Number", "Numéro de série", "Category"}));
    QFile list(fleet + QStringLiteral("/English/DefaultLists/Item List"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_TRUE(list.readAll().contains(QStringLiteral("|Asset Number|Numéro de série|Category|").toUtf8()));
}

// Preferences > Personalities > Create New with one record word emptied
// (or left as spaces) while the location word is given: Create is on offer,
// but pressing it says what is missing and writes nothing, and the words in
// use stay on the toolbar. Every caption that names that kind would
// otherwise lose its word ("New ", "s List").
TEST_F(PersonalitySwitch, AnEmptyRecordWordIsRefusedAtCreate)
{
    const QString fleet = personality::GetPersonalitiesFolder() + QStringLiteral("/Fleet");
    const QString toolbar = w().Box2(1)->text();
    for (const auto &[word, typed] : {std::pair{0, ""}, std::pair{1, ""}, std::pair{1, "   "}}) {
        SCOPED_TRACE(std::to_string(word) + " '" + typed + "'");
        rec.ui.clear();
        newPers *e = nullptr;
        ASSERT_NO_FATAL_FAILURE(openNewPersonality(QStringLiteral("Fleet"), e));
        typeOver(e->DbField(word), QString());
        QTest::keyClicks(e->DbField(word), typed);
        QTest::keyClick(e->DbField(word), Qt::Key_Tab);
        ASSERT_TRUE(e->creCanBtn(0)->isEnabled());
        QTest::mouseClick(e->creCanBtn(0), Qt::LeftButton, {}, QPoint(5, 5));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(newPers::isOpen());
        ASSERT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join('\n').toStdString();
        EXPECT_TRUE(rec.ui.lastMessage().contains(QLatin1String("Database 1"))) << rec.ui.lastMessage().toStdString();
        EXPECT_FALSE(QFileInfo::exists(fleet));
        ASSERT_NO_FATAL_FAILURE(closeEditorAndSettings(e, 1)); // Cancel
        EXPECT_EQ(w().Box2(1)->text(), toolbar);
    }
}

// A record word typed with a space after it, as a word often is: the
// personality made keeps the word as typed, and its record list is titled
// with the word alone ("List of Vehicles", not "List of Vehicle s"), as
// the toolbar names the kind.
TEST_F(PersonalitySwitch, ARecordWordTypedWithSpacesTitlesTheListsWithoutThem)
{
    newPers *e = nullptr;
    ASSERT_NO_FATAL_FAILURE(openNewPersonality(QStringLiteral("Fleet"), e));
    typeOver(e->DbField(0), QStringLiteral("vehicle "));
    QTest::keyClick(e->DbField(0), Qt::Key_Tab);
    ASSERT_NO_FATAL_FAILURE(closeEditorAndSettings(e, 0)); // Create

    const QString lists = personality::GetPersonalitiesFolder() + QStringLiteral("/Fleet/English/DefaultLists/");
    const struct {
        const char *file, *wanted;
    } titles[] = {
        {"Item List", "<Title=Vehicles List>"},
        {"Item List", "<Headings=List of Vehicles|"},
        {"Item List Locations", "<Title=Vehicle List Locations>"},
        {"Show Overdue Items", "<Headings=Overdue Vehicles|"},
    };
    for (const auto &t : titles) {
        QFile f(lists + QLatin1String(t.file));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << t.file;
        const QByteArray text = f.readAll();
        EXPECT_TRUE(text.contains(t.wanted)) << t.file << ": " << text.left(300).toStdString();
    }
    EXPECT_EQ(w().Box2(2)->text(), QStringLiteral("Vehicles"));
}

// Escape in a field name being typed gives the cell back the name it had
// when the edit began, and Create writes that name, not the abandoned one.
TEST_F(PersonalitySwitch, EscapeInAFieldNameEditGivesTheNameBack)
{
    newPers *e = nullptr;
    ASSERT_NO_FATAL_FAILURE(openNewPersonality(QStringLiteral("Fleet"), e));
    QTest::keyClick(e->nameFld(), Qt::Key_Tab);
    newPersTable *table = e->fldTbl();
    ASSERT_GT(table->rowCount(), 2);
    // Category renamed Kind and kept with Return; then Model begun and
    // abandoned with Escape.
    const struct {
        int row;
        const char *typed;
        Qt::Key end;
        const char *after;
    } edits[] = {{2, "Kind", Qt::Key_Return, "Kind"}, {4, "Oops", Qt::Key_Escape, "Model"}, {2, "Type", Qt::Key_Escape, "Kind"}};
    for (const auto &edit : edits) {
        SCOPED_TRACE(edit.typed);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualItemRect(table->item(edit.row, 1)).center());
        // The edit just opened: an earlier one may wait to be deleted.
        QLineEdit *editor = nullptr;
        for (QLineEdit *line : table->viewport()->findChildren<QLineEdit *>())
            if (line->isVisible())
                editor = line;
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, edit.typed);
        QTest::keyClick(editor, edit.end);
        QCoreApplication::processEvents();
        ASSERT_TRUE(newPers::isOpen());
        EXPECT_EQ(table->item(edit.row, 1)->text(), QString::fromLatin1(edit.after));
    }
    QTest::mouseClick(e->creCanBtn(0), Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(newPers::isOpen()) << rec.ui.messages().join('\n').toStdString();
    QFile names(personality::GetPersonalitiesFolder() + QStringLiteral("/Fleet/English/fieldnames.fil"));
    ASSERT_TRUE(names.open(QIODevice::ReadOnly));
    EXPECT_TRUE(names.readAll().contains("<Item>\rAsset Number\rDescription\rKind\rManufacturer\rModel\rSerial Number\r"));
}

// A personality whose field names file is missing, cut short by a line
// that starts with "<" and is no section marker, or naming more fields than
// the item page has rows for: putting it in use says so
// once, naming the file or the line, and so does every start with it in use;
// the program starts all the same and its pages work with what the file
// names.
TEST_F(PersonalitySwitch, ANamesFileMissingOrCutShortIsSaidAtTheSwitchAndAtTheStart)
{
    const struct {
        const char *name;
        QByteArray names; // empty: no names file
        const char *said;
        const char *firstCaption; // the item page's, once started with it
    } cases[] = {
        {"Unnamed", QByteArray(), "(fieldnames.fil)", nullptr},
        {"Stray", cr("<User>\nBorrower ID\nName\n<Item>\nBook Number\n<Title>\nCategory\n<Location>\nShelf ID\n<End>"),
         "Line 6 of the field names file of the personality \"Stray\" reads \"<Title>\"", "Book Number"},
        {"Crowded",
         cr("<User>\nBorrower ID\n<Item>\nBook Number\nF1\nF2\nF3\nF4\nF5\nF6\nF7\nF8\nF9\nF10\nF11\nF12\nF13\nF14\n"
            "F15\nShelf Mark\n<Location>\nShelf ID\n<End>"),
         "names more item fields than the 16 there is room for: \"Shelf Mark\"", "Book Number"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(writePersonality(QLatin1String(c.name), {}));
        const QString names = personality::GetPersonalitiesFolder() + QLatin1Char('/') + QLatin1String(c.name) +
                              QStringLiteral("/English/fieldnames.fil");
        if (c.names.isEmpty()) {
            ASSERT_TRUE(QFile::remove(names));
        } else {
            QFile f(names);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.names);
        }
        rec.ui.clear();
        ASSERT_NO_FATAL_FAILURE(switchTo(QLatin1String(c.name)));
        ASSERT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join('\n').toStdString();
        EXPECT_TRUE(rec.ui.lastMessage().contains(QLatin1String(c.said))) << rec.ui.lastMessage().toStdString();

        // A start with it in use.
        init::closeapp();
        TearDown();
        rec.ui.clear();
        quitCodes.clear();
        SetUp();
        ASSERT_TRUE(mainwin::exists());
        ASSERT_EQ(init::prefsdictionary.Text(QStringLiteral("personality")), QLatin1String(c.name));
        ASSERT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join('\n').toStdString();
        EXPECT_TRUE(rec.ui.lastMessage().contains(QLatin1String(c.said))) << rec.ui.lastMessage().toStdString();
        ASSERT_NO_FATAL_FAILURE(newItem(QStringLiteral("New Book")));
        if (c.firstCaption)
            EXPECT_EQ(w().Fieldlabel(0)->text(), QLatin1String(c.firstCaption));
        App::menuCommand("NavigationGotoMainMenu");
        rec.ui.clear();
        ASSERT_NO_FATAL_FAILURE(switchTo(QStringLiteral("Default")));
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    }
}

// The settings window's pages that name the record kinds take the words of
// the personality picked in it at once, while the window stays open: the
// serial numbers page and the databases page, walked to from the section
// column after the pick.
TEST_F(PersonalitySwitch, TheOpenSettingsWindowTakesTheWordsOfThePersonalityPicked)
{
    auto *item = w().findChild<QAction *>(QStringLiteral("NavigationPreferences"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    ASSERT_TRUE(settings::isOpen(false));
    settings *s = settings::instance(false);
    click(s->sectionBtn(3)); // "Personalities"
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Library")));
        QTest::mousePress(s->Box2(12), Qt::LeftButton);
        QTest::mouseRelease(s->Box2(12), Qt::LeftButton);
    }
    ASSERT_EQ(s->mainprefs(2)->text(), QStringLiteral("Library"));
    const struct {
        int section;
        int caption;
        const char *text;
    } shown[] = {
        {4, 28, "Next Book Serial Number"},
        {4, 27, "Next Borrower Serial Number"},
        {4, 32, "Next Shelf Serial Number"},
        {0, 75, "Book Database"},
        {0, 76, "Borrower Database"},
        {0, 77, "Shelf Database"},
    };
    for (const auto &r : shown) {
        SCOPED_TRACE(r.text);
        click(s->sectionBtn(r.section));
        ASSERT_TRUE(s->screentext(r.caption)->isVisible());
        EXPECT_EQ(s->screentext(r.caption)->text(), QLatin1String(r.text));
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

// The find field's caption names what a find looks in: the mode picked
// from its menu before a switch (users here) is not left running under the
// caption the switch writes ("Find Books' Containing"), so the text typed
// and Return find the books the caption promises.
TEST_F(PersonalitySwitch, TheFindLooksWhereItsCaptionSaysAfterTheSwitch)
{
    testutil::sqlite3(support(init::dbNames.itemsbase + QStringLiteral(".hdb")),
                      QStringLiteral("INSERT INTO items (itemfield0, itemfield1) VALUES ('B1', 'Atlas of Smithfield')"));
    init::numitems = 1;
    {
        uicommon::ScopedMenuChooser chooser(uicommon::chooseText(QStringLiteral("Find User's Containing")));
        QTest::mousePress(w().Canvas2(), Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseRelease(w().Canvas2(), Qt::LeftButton, {}, QPoint(3, 3));
    }
    ASSERT_EQ(w().findtext()->text(), QStringLiteral("Find User's Containing"));
    ASSERT_NO_FATAL_FAILURE(switchTo(QStringLiteral("Library")));
    ASSERT_EQ(w().findtext()->text(), QStringLiteral("Find Books' Containing"));
    rec.ui.clear();
    QApplication::setActiveWindow(&w());
    w().Search()->setFocus();
    QTest::keyClicks(w().Search(), "Smith");
    QTest::keyClick(w().Search(), Qt::Key_Return);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_EQ(w().TabPanel1()->value(), 3);
    ASSERT_GE(w().ListBox1()->ListCount(), 1);
    EXPECT_EQ(w().ListBox1()->Cell(0, 0), QStringLiteral("B1"));
}

} // namespace
