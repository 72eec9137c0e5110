// Personality folders, the personality in use, section files and the field
// lists read from them.
#include "personalityfixture.h"

#include "personality/fieldlists.h"

using namespace perstest;
using namespace personality;

namespace {

const char *kNames = "<User>\nUser ID\nName\n<Item>\nCode\nTitle\n\nShelf\n<Location>\nRoom ID\n<End>";

// Adds nothing to the base fixture: each test makes the personalities it needs and sets the
// preference itself.
class FilesTest : public PersonalityTest {};

TEST_F(FilesTest, BundledDefaultIsCopiedIntoTheSupportFolder)
{
    const QString folder = personality::GetPersonalitiesFolder();
    EXPECT_EQ(folder, P());
    const auto copied = snapshot(P() + QStringLiteral("/Default"));
    const auto bundled = snapshot(bundleDir() + QStringLiteral("/Personalities/Default"));
    // Two empty snapshots would compare equal, so this makes sure that there was something to
    // copy.
    EXPECT_FALSE(bundled.empty());
    EXPECT_EQ(copied, bundled);
    // The bundled Default follows the format: CR line ends, "<End>" last.
    const QByteArray names = read(english(QStringLiteral("Default")) + QStringLiteral("/fieldnames.fil"));
    EXPECT_FALSE(names.contains('\n'));
    EXPECT_TRUE(names.startsWith("<User>\r"));
    EXPECT_TRUE(names.endsWith("\r<End>"));
    EXPECT_EQ(read(english(QStringLiteral("Default")) + QStringLiteral("/datanames.fil")),
              QByteArray("<User>\rUser\r<Item>\rItem\r<Location>\rLocation\r<End>"));
    // The layouts that come with "Default" are looked up by name and must each have a headings
    // entry, so a renamed or empty file fails here.
    for (const char *layout : {"Item List", "Item List Locations", "Show Overdue Items", "Location List", "User List"})
        EXPECT_TRUE(read(english(QStringLiteral("Default")) + QStringLiteral("/DefaultLists/") + QString::fromLatin1(layout))
                        .contains("<Headings="))
            << layout;
}

TEST_F(FilesTest, MissingDefaultIsPutBackFromTheBundledCopy)
{
    personality::GetPersonalitiesFolder();
    makePersonality(QStringLiteral("Shop"), {{QStringLiteral("fieldnames.fil"), cr(kNames)}});
    // Only "Default" is removed. The next call has to put it back even though the personalities
    // folder exists, and leave "Shop" beside it alone.
    ASSERT_TRUE(QDir(P() + QStringLiteral("/Default")).removeRecursively());
    personality::GetPersonalitiesFolder();
    EXPECT_TRUE(QFileInfo(english(QStringLiteral("Default")) + QStringLiteral("/fieldnames.fil")).isFile());
    EXPECT_TRUE(QFileInfo(english(QStringLiteral("Shop")) + QStringLiteral("/fieldnames.fil")).isFile());
}

TEST_F(FilesTest, WithoutABundledCopyTheFolderStartsEmpty)
{
    bundle.set(QString());
    // The folder is made even with nothing to copy, so callers can list it or write to it.
    EXPECT_TRUE(QFileInfo(personality::GetPersonalitiesFolder()).isDir());
    EXPECT_TRUE(entries(P()).isEmpty());
}

// A stored name that cannot be used is replaced by "Default" in the preferences as well, while a
// missing key is answered with "Default" and stays missing. "../Personalities/Shop" leads to a
// folder that exists and is still turned down, so being found on disk is not enough. "shop" comes
// back as stored, not in the spelling of the folder.
TEST_F(FilesTest, PersonalityInUseFallsBackToDefault)
{
    makePersonality(QStringLiteral("Shop"), {{QStringLiteral("fieldnames.fil"), cr(kNames)}});
    struct Case {
        const char *stored;   // nullptr: no key
        const char *resolved;
        const char *storedAfter; // nullptr: still no key
    } cases[] = {
        {nullptr, "Default", nullptr},
        {"", "Default", "Default"},
        {"Gone", "Default", "Default"},
        {"../Personalities/Shop", "Default", "Default"},
        {"Shop", "Shop", "Shop"},
        {"shop", "shop", "shop"}, // folders are matched ignoring letter case
    };
    for (const Case &c : cases) {
        // Looking up the name can write to the preferences, so each case starts without the value
        // left by the one before.
        init::prefsdictionary.Clear();
        if (c.stored)
            init::prefsdictionary.setValue(QStringLiteral("personality"), QString::fromLatin1(c.stored));
        EXPECT_EQ(currentPersonality(), QString::fromLatin1(c.resolved)) << (c.stored ? c.stored : "(none)");
        if (c.storedAfter)
            EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("personality")), QString::fromLatin1(c.storedAfter));
        else
            EXPECT_FALSE(init::prefsdictionary.HasKey(QStringLiteral("personality")));
    }
    // The data-list folder follows the same rule.
    init::prefsdictionary.setValue(QStringLiteral("personality"), QStringLiteral("Gone"));
    EXPECT_EQ(personality::GetDataListFolder(), english(QStringLiteral("Default")) + QStringLiteral("/DataList"));
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("personality")), QStringLiteral("Default"));
    // A name passed in is used as it is; the preference, which is "Default" by now, has no say.
    EXPECT_EQ(personality::GetDataListFolder(QStringLiteral("Shop")), english(QStringLiteral("Shop")) + QStringLiteral("/DataList"));
}

TEST_F(FilesTest, SectionsReadAlikeWithCrLfAndCrLfLineEnds)
{
    const QByteArray lf = QByteArray(kNames);
    const QByteArray crOnly = cr(kNames);
    QByteArray crlf = lf;
    crlf.replace('\n', "\r\n");
    // The blank item line tells the line ends apart: if CR and LF each ended a line, the CRLF file
    // would give extra empty names. Each form has to give exactly one empty name between "Title"
    // and "Shelf".
    for (const QByteArray &file : {lf, crOnly, crlf}) {
        const QString text = QString::fromUtf8(file);
        EXPECT_EQ(readSection(text, UserKind), QStringList({"User ID", "Name"}));
        EXPECT_EQ(readSection(text, ItemKind), QStringList({"Code", "Title", "", "Shelf"}));
        EXPECT_EQ(readSection(text, LocationKind), QStringList({"Room ID"}));
    }
}

TEST_F(FilesTest, SectionEdgeCases)
{
    // Without "<End>" a final CR leaves one empty name.
    EXPECT_EQ(readSection(QStringLiteral("<Item>\rA\rB\r"), ItemKind), QStringList({"A", "B", ""}));
    // A marker right after a marker: no lines; a kind without a section: none.
    EXPECT_TRUE(readSection(QStringLiteral("<User>\r<Item>\rA\r<End>"), UserKind).isEmpty());
    // A section that is missing and one that is empty read the same, so the result cannot tell
    // them apart.
    EXPECT_TRUE(readSection(QStringLiteral("<User>\rA\r<End>"), LocationKind).isEmpty());
    // A marker only counts as a line of its own.
    EXPECT_EQ(readSection(QStringLiteral("<User>\rsee <Item>\r<Item>\rX\r<End>"), ItemKind), QStringList({"X"}));
}

TEST_F(FilesTest, SectionFileTextHasCrLinesAndEndLast)
{
    // Each line ends in one CR, so the empty name shows as two in a row, and a section without
    // names is only its marker. Sections keep the order given, and nothing follows "<End>", which
    // is what keeps a last empty name from appearing on reading.
    EXPECT_EQ(sectionFileText({{QStringLiteral("<Item>"), {"a", ""}}, {QStringLiteral("<User>"), {}}}),
              QStringLiteral("<Item>\ra\r\r<User>\r<End>"));
}

TEST_F(FilesTest, FieldNamesComeFromThePersonalityInUse)
{
    // Written with line feeds, and replaced below by a file with carriage returns; both are read
    // through the same call.
    makePersonality(QStringLiteral("Shop"), {{QStringLiteral("fieldnames.fil"), QByteArray(kNames)}});
    init::prefsdictionary.setValue(QStringLiteral("personality"), QStringLiteral("Shop"));
    EXPECT_EQ(importstuff::fieldNamesFromPersonality(QStringLiteral("Item")), QStringList({"Code", "Title", "", "Shelf"}));
    EXPECT_EQ(importstuff::fieldNamesFromPersonality(QStringLiteral("User")), QStringList({"User ID", "Name"}));
    // Nothing is cached: a changed file is read afresh.
    write(english(QStringLiteral("Shop")) + QStringLiteral("/fieldnames.fil"), cr("<User>\n<Item>\nOnly\n<Location>\n<End>"));
    EXPECT_EQ(importstuff::fieldNamesFromPersonality(QStringLiteral("Item")), QStringList({"Only"}));
    EXPECT_TRUE(importstuff::fieldNamesFromPersonality(QStringLiteral("User")).isEmpty());
    // No names file: no names.
    QFile::remove(english(QStringLiteral("Shop")) + QStringLiteral("/fieldnames.fil"));
    EXPECT_TRUE(importstuff::fieldNamesFromPersonality(QStringLiteral("Item")).isEmpty());
}

// Here the key exists but is empty, so "Default" is stored, unlike for a missing key.
TEST_F(FilesTest, EmptyPreferenceReadsDefaultAndStoresIt)
{
    personality::GetPersonalitiesFolder();
    init::prefsdictionary.setValue(QStringLiteral("personality"), QString());
    const QStringList names = importstuff::fieldNamesFromPersonality(QStringLiteral("Item"));
    // value() gives an empty string for an empty list, so a failed read shows up as a failed check
    // and not as a crash.
    EXPECT_EQ(names.value(0), QStringLiteral("Asset Number"));
    EXPECT_EQ(names.size(), 16);
    EXPECT_EQ(init::prefsdictionary.Text(QStringLiteral("personality")), QStringLiteral("Default"));
}

TEST_F(FilesTest, MissingTypesFileIsWrittenWithAnyForEveryNamedLine)
{
    // Sixteen item lines (some empty), two user lines, no location lines.
    QByteArray names = "<User>\rA\rB\r<Item>\r";
    for (int i = 0; i < 16; ++i)
        names += (i % 5 == 3 ? QByteArray() : "F" + QByteArray::number(i)) + "\r";
    names += "<Location>\r<End>";
    makePersonality(QStringLiteral("Shop"), {{QStringLiteral("fieldnames.fil"), names}});
    init::prefsdictionary.setValue(QStringLiteral("personality"), QStringLiteral("Shop"));

    // Asking for the types is what writes the missing file. The three empty lines get "Any" as
    // well, which gives sixteen entries and keeps types and names on the same line numbers.
    const QStringList types = importstuff::fieldTypesFromPersonality(QStringLiteral("Item"));
    EXPECT_EQ(types, QStringList(16, QStringLiteral("Any")));
    QByteArray expected = "<Item>\r";
    for (int i = 0; i < 16; ++i)
        expected += "Any\r";
    // The types file starts with the item section although the names file starts with the user
    // section, and the empty location section keeps its marker.
    expected += "<User>\rAny\rAny\r<Location>\r<End>";
    EXPECT_EQ(read(english(QStringLiteral("Shop")) + QStringLiteral("/fieldtypes.fil")), expected);
    EXPECT_EQ(importstuff::fieldTypesFromPersonality(QStringLiteral("User")), QStringList({"Any", "Any"}));
    EXPECT_TRUE(importstuff::fieldTypesFromPersonality(QStringLiteral("Location")).isEmpty());
}

TEST_F(FilesTest, TypesWithoutAnEnglishFolderStillAnswer)
{
    personality::GetPersonalitiesFolder();
    QDir().mkpath(P() + QStringLiteral("/Bare"));
    init::prefsdictionary.setValue(QStringLiteral("personality"), QStringLiteral("Bare"));
    // With no English folder there are no names to make types for. The answer is an empty list,
    // and the question must not create the folder as a side effect.
    EXPECT_TRUE(importstuff::fieldTypesFromPersonality(QStringLiteral("Item")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(P() + QStringLiteral("/Bare/English")));
}

TEST_F(FilesTest, GetFieldNamesReadsTheCaptions)
{
    // Each caption carries its slot number, so the order of the result shows which slot each place
    // was read from.
    for (int slot : {0, 1, 2, 3, 4, 5, 6, 7, 8, 119, 120, 121, 122, 123, 124, 125, 29, 31, 32, 35})
        init::prefsmainwindow().setFieldLabel(slot, QStringLiteral("L%1").arg(slot));
    const QStringList items = importstuff::getFieldNames(QStringLiteral("items"));
    // Nine captions from slots 0 to 8, the fixed word "Status", seven from 119 to 125, four more
    // slots and four fixed words: 9 + 1 + 7 + 4 + 4 = 25. Slots 7 and 8 change places, so the list
    // cannot be indexed by slot.
    ASSERT_EQ(items.size(), 25);
    EXPECT_EQ(items.at(7), QStringLiteral("L8"));
    EXPECT_EQ(items.at(8), QStringLiteral("L7"));
    EXPECT_EQ(items.at(9), QStringLiteral("Status"));
    EXPECT_EQ(items.at(10), QStringLiteral("L119"));
    EXPECT_EQ(items.mid(17, 4), QStringList({"L29", "L31", "L32", "L35"}));
    EXPECT_EQ(items.mid(21), QStringList({"Loaned To", "Due Back", "Booking Date", "Booking Time"}));

    for (int slot = 9; slot <= 26; ++slot)
        init::prefsmainwindow().setFieldLabel(slot, QStringLiteral("U%1").arg(slot));
    const QStringList users = importstuff::getFieldNames(QStringLiteral("users"));
    // Slots 9 to 26 make eighteen places, again not in slot order: place 12 is slot 22 and the
    // last is slot 21.
    ASSERT_EQ(users.size(), 18);
    EXPECT_EQ(users.at(12), QStringLiteral("U22"));
    EXPECT_EQ(users.last(), QStringLiteral("U21"));
    EXPECT_EQ(importstuff::getFieldNames(QStringLiteral("locations")).size(), 18);
}

TEST_F(FilesTest, PersonalityListSkipsFilesAndHiddenFolders)
{
    makePersonality(QStringLiteral("Shop"), {});
    // A folder whose name starts with a dot is not a personality, so this one must stay out of the
    // list.
    QDir().mkpath(P() + QStringLiteral("/.writing-abc"));
    write(P() + QStringLiteral("/notes.txt"), "x");
    EXPECT_EQ(listPersonalities(), QStringList({"Default", "Shop"}));
}

TEST_F(FilesTest, NamesThatCannotBeFolderNamesAreRefused)
{
    // Two dots are refused anywhere in a name, not just when they are the whole of it, and so are
    // a leading dot, either slash and control characters such as a tab.
    for (const char *bad : {"a/b", "a\\b", "..", "x..y", ".hidden", "tab\tname", "line\nname", "", "   "})
        EXPECT_FALSE(validPersonalityName(QString::fromLatin1(bad))) << bad;
    // Read as UTF-8 because of the accented letter; spaces, brackets and an ampersand are allowed.
    for (const char *good : {"Shop", "Tools & Parts", "Ward 3 (north)", "Bibliothèque"})
        EXPECT_TRUE(validPersonalityName(QString::fromUtf8(good))) << good;
    EXPECT_TRUE(nameRefusal(QStringLiteral("a/b")).contains(QStringLiteral("may not contain")));
}

// Blank lines are dropped here, whereas in section files they hold a place. A file with nothing
// but white space gives no value at all, the same answer as a missing file, so a caller never gets
// an empty list from these.
TEST_F(FilesTest, ValueListsReadTrimmedWithoutBlankLines)
{
    const QString dir = support.file(QStringLiteral("lists"));
    struct Case {
        QByteArray bytes;
        std::optional<QStringList> values;
    } cases[] = {
        {"Red\r\nGreen\r\nBlue", QStringList({"Red", "Green", "Blue"})},
        {"Red\rGreen\rBlue", QStringList({"Red", "Green", "Blue"})},
        {"Red\nGreen\nBlue\n", QStringList({"Red", "Green", "Blue"})},
        {" Red \rGreen", QStringList({"Red", "Green"})},
        {"Red\n\n \t \nBlue\r\n\r\n", QStringList({"Red", "Blue"})},
        {" \r\n\t", std::nullopt},
        {"", std::nullopt},
    };
    int n = 0;
    for (const Case &c : cases) {
        // The counter gives each case a file of its own.
        const QString path = dir + QStringLiteral("/datalist%1").arg(n++);
        write(path, c.bytes);
        EXPECT_EQ(readValueList(path), c.values) << c.bytes.toStdString();
    }
    EXPECT_FALSE(readValueList(dir + QStringLiteral("/missing")).has_value());
    EXPECT_EQ(valueListName(ItemKind, 7), QStringLiteral("datalist7"));
    EXPECT_EQ(valueListName(UserKind, 5), QStringLiteral("userlist5"));
    EXPECT_EQ(valueListName(LocationKind, 17), QStringLiteral("loclist17"));
}

TEST_F(FilesTest, LinePlacesOnTheDetailsPages)
{
    EXPECT_EQ(itemCaptionSlot(7), 7);
    EXPECT_EQ(itemBoxIndex(7), 16);
    EXPECT_EQ(itemBoxIndex(8), 36);
    EXPECT_EQ(itemCaptionSlot(9), 119);
    EXPECT_EQ(itemBoxIndex(9), 19);
    // Past the last of the sixteen item lines, 0 to 15, the answer is -1, which a caller must
    // check before using it as a slot.
    EXPECT_EQ(itemCaptionSlot(16), -1);
    EXPECT_EQ(userCaptionSlot(8), 17);
    EXPECT_EQ(userBoxIndex(6), 8);
    EXPECT_EQ(userBoxIndex(8), 11);
    EXPECT_EQ(userBoxIndex(17), 20);
    EXPECT_EQ(locationCaptionSlot(0), 75);
    EXPECT_EQ(locationBoxIndex(17), 92);
}

} // namespace
