// Writing a personality folder and renaming the headings of its layouts.
#include "personalityfixture.h"

#include "personality/personalitywriter.h"

using namespace perstest;
using namespace personality;

namespace {

const QString kQuestion = QStringLiteral(
    "There is already a personality with this name.\rWould you like to overwrite the existing personality?");

Pairs same(const QStringList &names)
{
    Pairs out;
    for (const QString &n : names)
        out.append({n, n});
    return out;
}

class WriterTest : public PersonalityTest {
protected:
    // Called for its effect on the folder tree, the result being dropped: several tests read
    // "Default" or take a snapshot before they write anything.
    void SetUp() override { personality::GetPersonalitiesFolder(); }

    // The example: a workshop's tools lent to members, kept in rooms.
    static Definition workshop(const QString &name = QStringLiteral("Workshop"))
    {
        Definition d;
        d.name = name;
        d.itemWord = QStringLiteral("tool");
        d.userWord = QStringLiteral("member");
        d.locationWord = QStringLiteral("room");
        // Left is the standard field name, right the new one. The empty name for Category is
        // deliberate: it becomes an empty line in fieldnames.fil, and the list layouts keep the
        // heading "Category".
        d.items = {{"Asset Number", "Tool No"}, {"Description", "Tool"}, {"Category", ""}, {"Manufacturer", "Brand"}};
        d.users = {{"User ID", "Member No"}, {"Name", "Name"}};
        d.locations = {};
        // Types go by position with the items above, so "Popup Only" belongs to Category and
        // "Numeric" to Manufacturer.
        d.itemTypes = {"Any", "Any", "Popup Only", "Numeric"};
        d.userTypes = {"Any", "Date"};
        d.locationTypes = {};
        return d;
    }

    // Names of working folders that must not outlast a write. The tests expect this list to be
    // empty after a written, a declined and a failed outcome alike.
    QStringList hiddenEntries() const
    {
        QStringList out;
        for (const QString &e : entries(P()))
            if (e.startsWith(QLatin1Char('.')) || e == QLatin1String("tmpDataLists"))
                out << e;
        return out;
    }
};

// Lines end in a bare CR and nothing follows the closing <End>. An empty location array leaves its
// section header directly before <End>.
TEST_F(WriterTest, DefinitionFilesHaveTheirExactBytes)
{
    ASSERT_EQ(writePersonality(workshop()), WriteOutcome::Written);
    const QString e = english(QStringLiteral("Workshop"));
    EXPECT_EQ(read(e + QStringLiteral("/datanames.fil")), QByteArray("<User>\rmember\r<Item>\rtool\r<Location>\rroom\r<End>"));
    // The two CRs after "Tool" are the empty new name of Category; without that line "Brand" would
    // move up to the third field.
    EXPECT_EQ(read(e + QStringLiteral("/fieldnames.fil")),
              QByteArray("<User>\rMember No\rName\r<Item>\rTool No\rTool\r\rBrand\r<Location>\r<End>"));
    // The section order differs from the other two files: here items come before users.
    EXPECT_EQ(read(e + QStringLiteral("/fieldtypes.fil")),
              QByteArray("<Item>\rAny\rAny\rPopup Only\rNumeric\r<User>\rAny\rDate\r<Location>\r<End>"));
    EXPECT_TRUE(rec.ui.events.isEmpty()); // a new name asks nothing
    EXPECT_TRUE(hiddenEntries().isEmpty());
    EXPECT_TRUE(listPersonalities().contains(QStringLiteral("Workshop")));
}

// An empty array adds no line to its section, while an empty word still takes up a line of its
// own, hence the double CR after <Item> and <Location> in datanames.fil.
TEST_F(WriterTest, EmptyArraysAndWordsGiveBareSectionsAndLines)
{
    Definition d;
    d.name = QStringLiteral("  Blank  ");
    // Only the personality's name is trimmed; the blanks around a kind word are written as given.
    d.userWord = QStringLiteral(" spaced ");
    ASSERT_EQ(writePersonality(d), WriteOutcome::Written);
    const QString e = english(QStringLiteral("Blank")); // the folder takes the trimmed name
    EXPECT_EQ(read(e + QStringLiteral("/fieldnames.fil")), QByteArray("<User>\r<Item>\r<Location>\r<End>"));
    EXPECT_EQ(read(e + QStringLiteral("/datanames.fil")), QByteArray("<User>\r spaced \r<Item>\r\r<Location>\r\r<End>"));
    // The plural "s" is added even to an empty word, which leaves "List of s".
    EXPECT_TRUE(read(e + QStringLiteral("/DefaultLists/Item List")).contains("<Headings=List of s|"));
}

// Each layout is rewritten in two ways: the kind words go into titles and list names, and the
// field names go into the headings. Headings without a pair, such as Model, stay as they are, and
// so does Category with its empty new name.
TEST_F(WriterTest, DefaultListsTakeTheKindWordsAndNewFieldNames)
{
    ASSERT_EQ(writePersonality(workshop()), WriteOutcome::Written);
    const QString lists = english(QStringLiteral("Workshop")) + QStringLiteral("/DefaultLists/");
    const QString item = QString::fromUtf8(read(lists + QStringLiteral("Item List")));
    EXPECT_TRUE(item.contains(QStringLiteral("<Title=Tools List>"))) << item.toStdString();
    EXPECT_TRUE(item.contains(QStringLiteral("<Headings=List of Tools|Tool No|Tool|Category|Brand|Model|Serial Number|>")))
        << item.toStdString();
    // Nothing outside the headings element is renamed.
    EXPECT_TRUE(item.contains(QStringLiteral("Data=[itemfield1]")));

    const QString locations = QString::fromUtf8(read(lists + QStringLiteral("Item List Locations")));
    // This title takes the singular, unlike "Tools List" above: each layout has its own rule for
    // the word's form.
    EXPECT_TRUE(locations.contains(QStringLiteral("<Title=Tool List Locations>")));
    const QString overdue = QString::fromUtf8(read(lists + QStringLiteral("Show Overdue Items")));
    EXPECT_TRUE(overdue.contains(QStringLiteral("<Headings=Overdue Tools|Tool No|Tool|")));
    // The kind word is also found outside title and headings here, in a Data element, whereas
    // field names change in the headings alone.
    EXPECT_TRUE(overdue.contains(QStringLiteral("Data=Tools as listed")));
    const QString users = QString::fromUtf8(read(lists + QStringLiteral("User List")));
    EXPECT_TRUE(users.contains(QStringLiteral("<Title=Member List>")));
    EXPECT_TRUE(users.contains(QStringLiteral("<Headings=List of Members|Member No|Name|")));
    const QString rooms = QString::fromUtf8(read(lists + QStringLiteral("Location List")));
    EXPECT_TRUE(rooms.contains(QStringLiteral("<Title=Room List>")));
    // "Location ID" stays because the workshop definition has no location pairs.
    EXPECT_TRUE(rooms.contains(QStringLiteral("<Headings=List of Rooms|Location ID|")));
    // The value lists are those of "Default".
    EXPECT_EQ(snapshot(english(QStringLiteral("Workshop")) + QStringLiteral("/DataList")),
              snapshot(english(QStringLiteral("Default")) + QStringLiteral("/DataList")));
}

// The old title is matched whatever its letter case and replaced by a fixed spelling. The new word
// gets a capital at the start of each of its words, lower case for the rest, and a plain "s":
// "BOX" becomes "Box", then "Boxs".
TEST_F(WriterTest, TitleRewritesFollowTheWordsLetterCase)
{
    const QString text = QStringLiteral("<Title=ITEM LIST>\r<Headings=List OF ITEMS|A|>\r");
    struct Case {
        const char *word;
        const char *expected;
    } cases[] = {
        {"item", "<Title=Items List>\r<Headings=List of Items|A|>\r"},
        {"BOX", "<Title=Boxs List>\r<Headings=List of Boxs|A|>\r"},
        {"fire extinguisher", "<Title=Fire Extinguishers List>\r<Headings=List of Fire Extinguishers|A|>\r"},
    };
    for (const Case &c : cases) {
        Definition d;
        // No field pairs are set, so heading A passes through and only the kind word can change
        // the text.
        d.itemWord = QString::fromLatin1(c.word);
        EXPECT_EQ(rewriteDefaultList(QStringLiteral("Item List"), text, d), QString::fromLatin1(c.expected)) << c.word;
    }
}

// Headings are looked up one by one in the pairs rather than replaced pair after pair. For T|A|B
// with A to B and B to A, replacing in turn would give T|B|B and then T|A|A; the lookup gives
// T|B|A.
TEST_F(WriterTest, HeadingRenamingTable)
{
    struct Case {
        const char *text;
        Pairs pairs;
        const char *expected;
    } cases[] = {
        // Swapped names swap.
        {"<Headings=T|A|B|>", {{"A", "B"}, {"B", "A"}}, "<Headings=T|B|A|>"},
        // Letter case: matched ignoring it, written as the new name has it.
        // Equal headings side by side both take it.
        {"<Headings=T|NAME|name|>", {{"Name", "Full Name"}}, "<Headings=T|Full Name|Full Name|>"},
        // A heading that reads as a field's number is no placeholder of it.
        {"<Headings=T|0|1|B|>", {{"A", "X"}, {"B", "Y"}}, "<Headings=T|0|1|Y|>"},
        // Each heading is renamed once: the first pair that names it.
        {"<Headings=T|A|>", {{"a", "First"}, {"A", "Second"}}, "<Headings=T|First|>"},
        {"<Headings=T|name|>", {{"Name", "Name"}}, "<Headings=T|Name|>"},
        // The list title is not a heading.
        {"<Headings=Name|Name|>", {{"Name", "Who"}}, "<Headings=Name|Who|>"},
        // An empty new name leaves the heading.
        {"<Headings=T|A|>", {{"A", ""}}, "<Headings=T|A|>"},
        // Only the headings element changes.
        {"<Title=A>\r<Headings=T|A|>\r<Text|Data=|A|>", {{"A", "Z"}}, "<Title=A>\r<Headings=T|Z|>\r<Text|Data=|A|>"},
        // No headings element: unchanged.
        {"<Title=A|A|>", {{"A", "Z"}}, "<Title=A|A|>"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Replacefieldnames(QString::fromLatin1(c.text), c.pairs), QString::fromLatin1(c.expected)) << c.text;
}

// "workshop" differs from the existing "Workshop" in letter case alone and still counts as the
// same personality, so the question is asked.
TEST_F(WriterTest, NoToTheOverwriteQuestionChangesNothing)
{
    ASSERT_EQ(writePersonality(workshop()), WriteOutcome::Written);
    // Gives the value list contents of its own, so that a rebuild from "Default" would show in the
    // snapshot.
    write(english(QStringLiteral("Workshop")) + QStringLiteral("/DataList/datalist3"), "Bosch\rMakita");
    const auto before = snapshot(P());

    Definition again = workshop(QStringLiteral("workshop"));
    // The new word and value list make any file written in spite of the answer differ from before.
    again.itemWord = QStringLiteral("gadget");
    again.valueLists.insert(QStringLiteral("datalist3"), QStringLiteral("Other"));
    rec.ui.answers.push_back(ui::Answer::No);
    EXPECT_EQ(writePersonality(again), WriteOutcome::Declined);
    // One event in all: declining brings up no further message after the question.
    ASSERT_EQ(rec.ui.events.size(), 1);
    EXPECT_EQ(rec.ui.events.first().kind, QStringLiteral("question"));
    EXPECT_EQ(rec.ui.events.first().text, kQuestion);
    EXPECT_EQ(rec.ui.events.first().title, QStringLiteral("Personality Exists"));
    EXPECT_EQ(snapshot(P()), before);
    EXPECT_TRUE(hiddenEntries().isEmpty());
}

// The folder is built anew, so a file that does not belong to it disappears, but the DataList
// folder is carried over whole, subfolders included.
TEST_F(WriterTest, YesRebuildsFromDefaultAndKeepsTheValueLists)
{
    ASSERT_EQ(writePersonality(workshop()), WriteOutcome::Written);
    const QString e = english(QStringLiteral("Workshop"));
    write(e + QStringLiteral("/DataList/datalist3"), "Bosch\rMakita");
    write(e + QStringLiteral("/DataList/sub/kept"), "k");
    write(e + QStringLiteral("/extra.txt"), "goes");
    // Taken after the edits above, so it holds the user's own entries and not those copied from
    // "Default".
    const auto lists = snapshot(e + QStringLiteral("/DataList"));

    Definition again = workshop();
    again.itemWord = QStringLiteral("gadget");
    rec.ui.answers.push_back(ui::Answer::Yes);
    EXPECT_EQ(writePersonality(again), WriteOutcome::Written);
    EXPECT_EQ(rec.ui.questions(), QStringList({kQuestion}));
    EXPECT_EQ(snapshot(e + QStringLiteral("/DataList")), lists);
    EXPECT_FALSE(QFileInfo::exists(e + QStringLiteral("/extra.txt")));
    // The kept value lists must not hold back the rest: definition files and layouts show the new
    // word.
    EXPECT_TRUE(read(e + QStringLiteral("/datanames.fil")).contains("\rgadget\r"));
    EXPECT_TRUE(read(e + QStringLiteral("/DefaultLists/Item List")).contains("<Title=Gadgets List>"));
    EXPECT_TRUE(hiddenEntries().isEmpty());
}

// Keys are file names inside DataList. A given text replaces the list copied from "Default", a
// text of nothing but white space means that the list has no file, and a list not mentioned, such
// as datalist7, is copied as it is.
TEST_F(WriterTest, EditedValueListsGoIntoTheNewPersonalityOnly)
{
    const auto defaultBefore = snapshot(P() + QStringLiteral("/Default"));
    Definition d = workshop();
    d.valueLists.insert(QStringLiteral("datalist3"), QStringLiteral("\nBosch\nMakita\n"));
    d.valueLists.insert(QStringLiteral("datalist2"), QStringLiteral("  \n\t"));
    ASSERT_EQ(writePersonality(d), WriteOutcome::Written);
    const QString lists = english(QStringLiteral("Workshop")) + QStringLiteral("/DataList/");
    EXPECT_EQ(read(lists + QStringLiteral("datalist3")), QByteArray("\nBosch\nMakita\n")); // written unchanged
    EXPECT_FALSE(QFileInfo::exists(lists + QStringLiteral("datalist2")));            // blank: no list
    EXPECT_TRUE(QFileInfo::exists(lists + QStringLiteral("datalist7")));
    // The edits go into the copy; "Default" is the source for later personalities and has to stay
    // unchanged.
    EXPECT_EQ(snapshot(P() + QStringLiteral("/Default")), defaultBefore);
}

// Refused are path separators of both kinds, a leading dot, control characters, and "Default" in
// any letter case, since that folder is the template for the others.
TEST_F(WriterTest, NamesThatCannotBeFoldersAreRefused)
{
    const QString outside = support.path();
    const QStringList outsideBefore = entries(outside);
    // Covers the whole support folder and not just the personalities, because "../Escape" would
    // land beside them.
    const auto before = snapshot(outside);
    for (const char *bad : {"../Escape", "a/b", "a\\b", "..", ".hidden", "tab\there", "new\nline", "Default", "DEFAULT"}) {
        // Cleared for each name, so that the count below stands for exactly one message per
        // refusal.
        rec.ui.clear();
        EXPECT_EQ(writePersonality(workshop(QString::fromLatin1(bad))), WriteOutcome::Refused) << bad;
        ASSERT_EQ(rec.ui.messages().size(), 1) << bad;
    }
    EXPECT_TRUE(rec.ui.questions().isEmpty());
    EXPECT_EQ(entries(outside), outsideBefore);
    EXPECT_EQ(snapshot(outside), before);
    rec.ui.clear();
    writePersonality(workshop(QStringLiteral("a/b")));
    EXPECT_TRUE(rec.ui.lastMessage().contains(QStringLiteral("may not contain")));
}

// Words and field names of every kind that the definition files or the list
// layouts cannot hold are refused, the text named in the message, and
// nothing is written.
TEST_F(WriterTest, WordsAndFieldNamesTheFilesCannotHoldAreRefused)
{
    // The cases follow from the file formats: "|" separates headings, "<" and ">" mark sections
    // and elements, and a CR ends a line.
    const auto before = snapshot(P());
    const struct {
        const char *bad;
        // Puts the bad text into one field of an otherwise valid definition, so a refusal can come
        // from that field alone. The lambdas capture nothing, which lets them convert to this
        // plain function pointer.
        void (*set)(Definition &, const QString &);
    } cases[] = {
        {"tool|kit", [](Definition &d, const QString &t) { d.itemWord = t; }},
        {"member>", [](Definition &d, const QString &t) { d.userWord = t; }},
        {"<room", [](Definition &d, const QString &t) { d.locationWord = t; }},
        {"<Member>", [](Definition &d, const QString &t) { d.users[1].Right = t; }},
        {"Room\rNo", [](Definition &d, const QString &t) { d.locations = {{"Location ID", t}}; }},
        {"Size|mm", [](Definition &d, const QString &t) { d.items[3].Right = t; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bad);
        rec.ui.clear();
        Definition d = workshop();
        c.set(d, QString::fromLatin1(c.bad));
        EXPECT_EQ(writePersonality(d), WriteOutcome::Refused);
        ASSERT_EQ(rec.ui.messages().size(), 1);
        // The message shows a CR as the replacement character U+FFFD, so "Room\rNo" is looked for
        // with that character in the middle.
        EXPECT_TRUE(rec.ui.lastMessage().contains(QString::fromLatin1(c.bad).replace(QLatin1Char('\r'), QChar(0xFFFD))))
            << rec.ui.lastMessage().toStdString();
        EXPECT_EQ(snapshot(P()), before);
    }
    // Blanks, accents and other punctuation are names like any other.
    Definition d = workshop();
    // Leading and trailing blanks are included on purpose: they do not lead to a refusal.
    d.items[3].Right = QStringLiteral("  Marque & modèle (n°) ");
    EXPECT_EQ(writePersonality(d), WriteOutcome::Written);
}

// The failure comes in the middle of the work, after the copying has begun, so it shows whether
// finished parts are taken back. It is tried both over an existing personality and for a new name.
TEST_F(WriterTest, WriteThatFailsPartWayLeavesNothingBehind)
{
    // An existing personality, and a "Default" whose second list layout
    // cannot be read.
    ASSERT_EQ(writePersonality(workshop()), WriteOutcome::Written);
    write(english(QStringLiteral("Workshop")) + QStringLiteral("/DataList/datalist3"), "Bosch");
    const QString broken = english(QStringLiteral("Default")) + QStringLiteral("/DefaultLists/Item List Locations");
    ASSERT_TRUE(QFile::remove(broken));
    // A folder takes the place of the layout file: the name still exists in "Default" but cannot
    // be read as a file.
    ASSERT_TRUE(QDir().mkpath(broken + QStringLiteral("/not a file")));
    const auto before = snapshot(P());
    const QStringList listed = listPersonalities();

    for (const char *name : {"Workshop", "Fresh"}) {
        rec.ui.clear();
        // Needed for "Workshop", which exists and is asked about; "Fresh" is new and raises no
        // question.
        rec.ui.answers.push_back(ui::Answer::Yes);
        Definition d = workshop(QString::fromLatin1(name));
        // If the old folder were not put back as it was, "Changed" would stand in datalist3
        // instead of "Bosch".
        d.valueLists.insert(QStringLiteral("datalist3"), QStringLiteral("Changed"));
        EXPECT_EQ(writePersonality(d), WriteOutcome::Failed) << name;
        ASSERT_EQ(rec.ui.messages().size(), 1);
        EXPECT_TRUE(rec.ui.lastMessage().contains(QStringLiteral("could not be written"))) << name;
        // The message names the layout that stopped the write, so the user can find it.
        EXPECT_TRUE(rec.ui.lastMessage().contains(QStringLiteral("Item List Locations")));
        EXPECT_EQ(snapshot(P()), before) << name;
        EXPECT_EQ(listPersonalities(), listed);
        EXPECT_TRUE(hiddenEntries().isEmpty()) << hiddenEntries().join(',').toStdString();
    }
}

// The key of a value list becomes part of a path. One that climbs out of DataList makes the whole
// write fail instead of being skipped, and no new personality remains.
TEST_F(WriterTest, ValueListNamesCannotReachOtherFiles)
{
    // Taken from the support folder, above the personalities, so that a file written outside them
    // would be noticed too.
    const auto before = snapshot(support.path());
    Definition d = workshop();
    d.valueLists.insert(QStringLiteral("../../escape"), QStringLiteral("x"));
    EXPECT_EQ(writePersonality(d), WriteOutcome::Failed);
    EXPECT_EQ(snapshot(support.path()), before);
    EXPECT_TRUE(hiddenEntries().isEmpty());
}

// Without "Default" there is nothing to build from: the write fails with a single message, and no
// "Workshop" folder is left that could be listed as a personality.
TEST_F(WriterTest, MissingDefaultIsReported)
{
    bundle.set(QString());
    ASSERT_TRUE(QDir(P() + QStringLiteral("/Default")).removeRecursively());
    EXPECT_EQ(writePersonality(workshop()), WriteOutcome::Failed);
    EXPECT_EQ(rec.ui.messages().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(P() + QStringLiteral("/Workshop")));
}

} // namespace
