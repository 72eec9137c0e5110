// Applying a personality to the main window's details pages.
#include "personalityfixture.h"

#include "personality/applypersonality.h"
#include "prefs/prefs.h"
#include "personality/fieldlists.h"

using namespace perstest;
using namespace personality;

namespace {

// Item lines: 0..8 named, 3 blank, then 9..10 named.
const char *kShopNames = "<User>\nMember No\nName\n\nTown\nPost Code\nPhone\nMail\nDept\nMobile\n"
                         "<Item>\nCode\nTitle\nKind\n \nMaker\nModel\nSerial\nState\nSupplier\nOrder\nWarranty\n"
                         "<Location>\nRoom ID\nRoom Name\n\nFloor\n<End>";
const char *kShopTypes = "<Item>\nAny\nAny\nPopup Only\nNumeric\nAny\nAny\nAny\nPopup Only\nAny\nNumeric\nDate\n"
                         "<User>\n<Location>\n<End>";

class ApplyTest : public PersonalityTest {
protected:
    void SetUp() override
    {
        makePersonality(QStringLiteral("Shop"),
                        {{QStringLiteral("fieldnames.fil"), cr(kShopNames)},
                         {QStringLiteral("fieldtypes.fil"), cr(kShopTypes)},
                         {QStringLiteral("datanames.fil"), cr("<User>\nmember\n<Item>\n tool \n<Location>\nroom\n<End>")},
                         {QStringLiteral("DataList/datalist2"), QByteArray("Drill\n  Saw \n\nLathe\n")},
                         {QStringLiteral("DefaultLists/Item List"), QByteArray("shop items layout")},
                         {QStringLiteral("DefaultLists/User List"), QByteArray("shop users layout")}});
    }

    FakeMain main;
};

TEST_F(ApplyTest, CaptionsBoxesTypesAndListsFollowThePersonality)
{
    init::loadPersonality(QStringLiteral("Shop"));
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("personality")), QStringLiteral("Shop"));

    // Words (trimmed), sent in title case.
    EXPECT_EQ(init::data1title, QStringLiteral("tool"));
    EXPECT_EQ(init::data2title, QStringLiteral("member"));
    EXPECT_EQ(init::data3title, QStringLiteral("room"));
    EXPECT_EQ(resetCommands(true),
              QStringList({"Reset Default Tool List", "Reset Default Member List", "Reset Default Room List",
                           "Reset Tool Field Names", "Reset Member Field Names", "Reset Room Field Names",
                           "Reset Default Overdue List"}));

    // Items: line 7 to caption 7 and box 16; line 9 to caption 119 and box 19.
    EXPECT_EQ(labels({0, 1, 2, 3, 7, 8, 119, 120}),
              QStringList({"Code", "Title", "Kind", " ", "State", "Supplier", "Order", "Warranty"}));
    EXPECT_TRUE(main.item(3)->isHidden()); // a blank name hides its box
    for (int box : {0, 1, 2, 4, 16, 36, 19, 20})
        EXPECT_FALSE(main.item(box)->isHidden()) << box;
    EXPECT_EQ(main.item(2)->fieldType(), QStringLiteral("Popup Only"));
    EXPECT_EQ(main.item(3)->fieldType(), QStringLiteral("Numeric")); // applied though hidden
    EXPECT_EQ(main.item(16)->fieldType(), QStringLiteral("Popup Only"));
    EXPECT_EQ(main.item(20)->fieldType(), QStringLiteral("Date"));
    // LF line ends, a padded value, a blank line and a final line end: the
    // three values, trimmed.
    EXPECT_EQ(main.item(2)->PopupValues, QStringList({"Drill", "Saw", "Lathe"}));

    // Users: line 8 to caption 17 and box 11; blank line 2 hides box 2.
    EXPECT_EQ(labels({9, 10, 11, 17}), QStringList({"Member No", "Name", "", "Mobile"}));
    EXPECT_TRUE(main.user(2)->isHidden());
    EXPECT_FALSE(main.user(11)->isHidden());
    EXPECT_FALSE(main.user(8)->isHidden());
    // Locations: line 0 to caption 75 and box 75.
    EXPECT_EQ(labels({75, 76, 77, 78}), QStringList({"Room ID", "Room Name", "", "Floor"}));
    EXPECT_FALSE(main.user(75)->isHidden());
    EXPECT_TRUE(main.user(77)->isHidden());

    // The default list layouts of the personality replaced those in use.
    const QString templates = support.file(QStringLiteral("LabelTemplates"));
    EXPECT_EQ(read(templates + QStringLiteral("/Item List")), QByteArray("shop items layout"));
    EXPECT_EQ(read(templates + QStringLiteral("/User List")), QByteArray("shop users layout"));
    EXPECT_FALSE(QFileInfo::exists(templates + QStringLiteral("/Location List")));
}

// The next personality's value list for a line: a missing folder, a missing
// file or a blank file leaves the box with the list it had; a list with
// values replaces it.
TEST_F(ApplyTest, SwitchingPersonalityReplacesABoxsListOnlyWithAListOfValues)
{
    const struct {
        const char *name;
        std::map<QString, QByteArray> lists; // below the personality's "English"
        QStringList want;
    } cases[] = {
        {"NoFolder", {}, {"Drill", "Saw", "Lathe"}},
        {"NoFile", {{QStringLiteral("DataList/datalist5"), QByteArray("Red\nBlue")}}, {"Drill", "Saw", "Lathe"}},
        {"Blank", {{QStringLiteral("DataList/datalist2"), QByteArray(" \n \r\n")}}, {"Drill", "Saw", "Lathe"}},
        {"Other", {{QStringLiteral("DataList/datalist2"), QByteArray("Press\r\nJig")}}, {"Press", "Jig"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::map<QString, QByteArray> files = c.lists;
        files[QStringLiteral("fieldnames.fil")] = cr(kShopNames);
        files[QStringLiteral("fieldtypes.fil")] = cr(kShopTypes);
        files[QStringLiteral("datanames.fil")] = cr("<User>\nU\n<Item>\nI\n<Location>\nL\n<End>");
        makePersonality(QLatin1String(c.name), files);
        init::loadPersonality(QStringLiteral("Shop"));
        ASSERT_EQ(main.item(2)->PopupValues, QStringList({"Drill", "Saw", "Lathe"}));
        init::loadPersonality(QLatin1String(c.name));
        EXPECT_EQ(main.item(2)->PopupValues, c.want);
        EXPECT_EQ(main.item(2)->fieldType(), QStringLiteral("Popup Only"));
    }
}

TEST_F(ApplyTest, EmptyNameKeepsThePersonalityInUse)
{
    init::prefsdictionary.setValue(QStringLiteral("personality"), QStringLiteral("Shop"));
    init::loadPersonality(QString());
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("personality")), QStringLiteral("Shop"));
    EXPECT_EQ(init::prefsmainwindow().fieldLabel(0), QStringLiteral("Code"));

    init::prefsdictionary.setValue(QStringLiteral("personality"), QStringLiteral("Removed"));
    init::loadPersonality(QString());
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("personality")), QStringLiteral("Default"));
    EXPECT_EQ(init::prefsmainwindow().fieldLabel(0), QStringLiteral("Asset Number"));
    EXPECT_EQ(init::data1title, QStringLiteral("Item"));
}

TEST_F(ApplyTest, MissingTypesFileIsWrittenBeforeItIsApplied)
{
    QFile::remove(english(QStringLiteral("Shop")) + QStringLiteral("/fieldtypes.fil"));
    main.item(2)->setFieldType(QStringLiteral("Date"));
    init::loadPersonality(QStringLiteral("Shop"));
    EXPECT_EQ(main.item(2)->fieldType(), QStringLiteral("Any"));
    EXPECT_TRUE(read(english(QStringLiteral("Shop")) + QStringLiteral("/fieldtypes.fil")).startsWith("<Item>\rAny\r"));
}

TEST_F(ApplyTest, MissingWordsFileIsReportedAndWordsStay)
{
    QFile::remove(english(QStringLiteral("Shop")) + QStringLiteral("/datanames.fil"));
    init::data1title = QStringLiteral("Widget");
    init::loadPersonality(QStringLiteral("Shop"));
    EXPECT_EQ(rec.ui.messages(), QStringList({"Unable to load personality"}));
    EXPECT_EQ(init::data1title, QStringLiteral("Widget"));
    // The captions are still written.
    EXPECT_EQ(init::prefsmainwindow().fieldLabel(1), QStringLiteral("Title"));
}

TEST_F(ApplyTest, WordsFileWithCrLfLineEndsReadsTheWords)
{
    write(english(QStringLiteral("Shop")) + QStringLiteral("/datanames.fil"),
          "<User>\r\nPatron\r\n<Item>\r\nBook\r\n<Location>\r\nShelf\r\n<End>");
    init::prefsdictionary.setValue(QStringLiteral("personality"), QStringLiteral("Shop"));
    ASSERT_TRUE(loadDataNames());
    EXPECT_EQ(init::data1title, QStringLiteral("Book"));
    EXPECT_EQ(init::data2title, QStringLiteral("Patron"));
    EXPECT_EQ(init::data3title, QStringLiteral("Shelf"));
}

TEST_F(ApplyTest, FieldNameResetCommandWritesOneKindsCaptions)
{
    init::prefsdictionary.setValue(QStringLiteral("personality"), QStringLiteral("Shop"));
    init::data1title = QStringLiteral("tool");
    init::data2title = QStringLiteral("member");
    init::data3title = QStringLiteral("room");
    init::prefsmainwindow().setFieldLabel(9, QStringLiteral("old"));
    EXPECT_TRUE(runResetCommand(QStringLiteral("Reset Tool Field Names")));
    EXPECT_EQ(labels({0, 8, 119}), QStringList({"Code", "Supplier", "Order"}));
    EXPECT_EQ(init::prefsmainwindow().fieldLabel(9), QStringLiteral("old"));
    EXPECT_TRUE(runResetCommand(QStringLiteral("Reset Member Field Names")));
    EXPECT_EQ(init::prefsmainwindow().fieldLabel(9), QStringLiteral("Member No"));
    EXPECT_FALSE(runResetCommand(QStringLiteral("Settings")));
}

// A personality that names fewer lines than a page has: the captions of
// the lines it leaves out are emptied, for every kind, rather than keep
// the names of the personality before.
TEST_F(ApplyTest, FieldNameResetEmptiesTheCaptionsThePersonalityLacks)
{
    init::prefsdictionary.setValue(QStringLiteral("personality"), QStringLiteral("Shop"));
    init::data1title = QStringLiteral("tool");
    init::data2title = QStringLiteral("member");
    init::data3title = QStringLiteral("room");
    const struct {
        const char *command;
        int first, last;   // the caption slots of the page's lines
        QStringList named; // the personality's names of the first lines
    } cases[] = {
        {"Reset Member Field Names", 9, 26,
         {"Member No", "Name", "", "Town", "Post Code", "Phone", "Mail", "Dept", "Mobile"}},
        {"Reset Room Field Names", 75, 92, {"Room ID", "Room Name", "", "Floor"}},
    };
    for (const auto &c : cases) {
        for (int slot = c.first; slot <= c.last; ++slot)
            init::prefsmainwindow().setFieldLabel(slot, QStringLiteral("stale"));
        EXPECT_TRUE(runResetCommand(QLatin1String(c.command)));
        QStringList want = c.named;
        while (want.size() < c.last - c.first + 1)
            want << QString();
        QList<int> captionSlots;
        for (int slot = c.first; slot <= c.last; ++slot)
            captionSlots << slot;
        EXPECT_EQ(labels(captionSlots), want) << c.command;
    }
}

TEST_F(ApplyTest, UsingAPersonalitySendsTheResetCommandsOfTheEdition)
{
    const int edition = init::tagora;
    init::tagora = 0;
    const QString lists = support.file(QStringLiteral("LabelTemplates"));
    init::prefsmainwindow().setFieldLabel(9, QStringLiteral("old"));
    usePersonality(QStringLiteral("Shop"));
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("personality")), QStringLiteral("Shop"));
    EXPECT_EQ(resetCommands(true),
              QStringList({"Reset Default Tool List", "Reset Default Member List", "Reset Default Room List",
                           "Reset Tool Field Names", "Reset Member Field Names", "Reset Room Field Names",
                           "Reset Default Overdue List"}));
    // Every kind's list and captions were reset.
    EXPECT_EQ(read(lists + QStringLiteral("/User List")), QByteArray("shop users layout"));
    EXPECT_EQ(init::prefsmainwindow().fieldLabel(9), QStringLiteral("Member No"));
    // The label editions reset the item kind only.
    ASSERT_TRUE(QFile::remove(lists + QStringLiteral("/User List")));
    ASSERT_TRUE(QFile::remove(lists + QStringLiteral("/Item List")));
    init::prefsmainwindow().setFieldLabel(9, QStringLiteral("old"));
    init::tagora = 1;
    usePersonality(QStringLiteral("Shop"));
    EXPECT_EQ(resetCommands(false),
              QStringList({"Reset Default Tool List", "Reset Tool Field Names", "Reset Default Overdue List"}));
    EXPECT_EQ(read(lists + QStringLiteral("/Item List")), QByteArray("shop items layout"));
    EXPECT_FALSE(QFileInfo::exists(lists + QStringLiteral("/User List")));
    EXPECT_EQ(init::prefsmainwindow().fieldLabel(9), QStringLiteral("old"));
    init::tagora = edition;
}

// The program's preference load ends by applying the personality its file
// names.
TEST_F(ApplyTest, ThePreferenceLoadAppliesThePersonalityItNames)
{
    init::preffolder();
    init::prefsdictionary.setValue(QStringLiteral("personality"), QStringLiteral("Shop"));
    ASSERT_TRUE(init::writeprefs());
    init::prefsdictionary.Clear();
    init::loadprefsWithPersonality();
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("personality")), QStringLiteral("Shop"));
    EXPECT_EQ(init::prefsmainwindow().fieldLabel(0), QStringLiteral("Code"));
    EXPECT_EQ(init::prefsmainwindow().fieldLabel(9), QStringLiteral("Member No"));
}

} // namespace
