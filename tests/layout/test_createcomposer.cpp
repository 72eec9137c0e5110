// The step-by-step creator's layout text: the header line by data source,
// page sizes and print-time fields, the relationship lines of lookups on
// other tables, the fixed lines and the footer, and the texts it refuses.
#include "layout/createcomposer.h"

#include <QLocale>
#include <gtest/gtest.h>

using createcomposer::Answers;

namespace {

// One 50 by 25 mm label of the items table, "Barcode" looked up in items:
// what the window holds after its built-in database path.
Answers itemsLabel()
{
    // Members not set here keep their defaults. The tests below change one or a few answers of a
    // fresh copy, so a new value here shifts the expected texts in all of them.
    Answers a;
    a.name = QStringLiteral("Tag");
    a.top = a.left = QStringLiteral("0");
    a.across = a.down = QStringLiteral("1");
    a.width = a.pageWidth = QStringLiteral("50");
    a.height = a.pageHeight = QStringLiteral("25");
    // With 2 the header carries a SELECT and its table key; the cases further down show 1 giving
    // an empty field and "~", and 0 giving "," or an empty field in the SELECT's place.
    a.setcsv = 2;
    a.kindTitles = {QStringLiteral("Item"), QStringLiteral("User"), QStringLiteral("Location")};
    a.recordKind = QStringLiteral("Item");
    // Index 0 in these four arrays is the first on-screen field. Name, key and search string are
    // joined as "Barcode^halvxitem~SELECT * FROM items", while a non-empty lookups[0] is what
    // brings the WHERE condition into the header.
    a.fieldNames[0] = QStringLiteral("Barcode");
    a.lookups[0] = QStringLiteral("item");
    a.tableKeys[0] = QStringLiteral("halvxitem");
    a.searchStrings[0] = QStringLiteral("SELECT * FROM items");
    return a;
}

// The header is the first layout line. value(0) gives an empty string for an empty layout, so a
// case then fails its comparison instead of reading out of range.
QString header(const Answers &a) { return createcomposer::compose(a, {QString()}).layout.value(0); }

} // namespace

TEST(CreateComposer, TheBuiltInDatabaseLayoutIsWrittenLineByLine)
{
    const createcomposer::Composed c = createcomposer::compose(itemsLabel(), {QString()});
    EXPECT_EQ(c.layout, (QStringList{
                            "<Label=|T=0|L=0|A=1|D=1|W=50|H=25|SELECT * FROM items WHERE itemfield0 = '%<f2>'|halvxitems|"
                            "PW=50|PH=25|Barcode^halvxitem~SELECT * FROM items|||>",
                            "<Title=Tag>", "<Header>", "<Headings=||||||||||>", "</Header>", "#Layout descriptions start",
                            "#Layout items come after this line", "<Footer=>", "</Footer>"}));
    // The condition is also handed back by itself, with its leading space, exactly as it follows
    // the SELECT in the header.
    EXPECT_EQ(c.condition, QStringLiteral(" WHERE itemfield0 = '%<f2>'"));
    // The single empty element line comes back unchanged; in this case the footer band is written
    // at the end of the layout instead.
    EXPECT_EQ(c.items, QStringList{QString()});
}

TEST(CreateComposer, HeaderFieldsFollowTheAnswers)
{
    // Each expected piece includes its neighbouring separators, so a value that lands in the wrong
    // header field fails too.
    const struct {
        const char *what;
        void (*change)(Answers &);
        const char *contains;
    } cases[] = {
        {"no lookup shown: no condition", [](Answers &a) { a.lookups[0].clear(); },
         "|H=25|SELECT * FROM items|halvxitems|PW="},
        {"a CSV file", [](Answers &a) { a.setcsv = 1; }, "|H=25||~|PW=50|"},
        {"nothing named", [](Answers &a) {
             // The lookup text and search string stay set here, yet the on-screen fields come out
             // empty: without a name and a key nothing of them is written.
             a.setcsv = 0;
             a.fieldNames[0].clear();
             a.tableKeys[0].clear();
         }, "|H=25|,|,|PW=50|PH=25||||>"},
        {"names without a lookup choice", [](Answers &a) {
             a.setcsv = 0;
             a.lookups[0].clear();
         }, "|H=25|,|,|PW="},
        {"a name and a lookup choice", [](Answers &a) { a.setcsv = 0; }, "|H=25||,|PW="},
        {"two across need 105", [](Answers &a) {
             // Two labels of 50 and one left margin of 5 need 2 * 50 + 5 = 105, more than the 100
             // typed, so the page width is raised.
             a.across = QStringLiteral("2");
             a.left = QStringLiteral("5");
             a.pageWidth = QStringLiteral("100");
         }, "|PW=105|"},
        {"a wide enough page is kept as typed", [](Answers &a) {
             // The need is again 105, which the typed width just meets, so its text stays "105.0"
             // and is not rewritten as "105".
             a.across = QStringLiteral("2");
             a.left = QStringLiteral("5");
             a.pageWidth = QStringLiteral("105.0");
         }, "|PW=105.0|"},
        {"half millimetres", [](Answers &a) {
             // Down the page, 3 * 33.5 + 4 = 104.5 replaces the typed height of 25.
             a.down = QStringLiteral("3");
             a.height = QStringLiteral("33.5");
             a.top = QStringLiteral("4");
         }, "|PH=104.5|"},
        {"a kind matching no title", [](Answers &a) { a.recordKind = QStringLiteral("Asset"); },
         "|H=25|SELECT * FROM ||PW=50|"},
        {"a lookup without a name", [](Answers &a) { a.fieldNames[0] = QStringLiteral("  "); },
         "|PH=25|halvxitem~SELECT * FROM items|||>"},
        {"a name without a lookup, trimmed", [](Answers &a) {
             // Fields 2 and 3 keep their place between separators even when empty; a name alone is
             // written without "^" or "~".
             a.fieldNames[1] = QStringLiteral(" Lot ");
         }, "|Barcode^halvxitem~SELECT * FROM items|Lot||>"},
        {"fields 4 to 6 only when named, untrimmed", [](Answers &a) {
             // The blank field 4 takes no place at all: after the empty fields 2 and 3 comes "
             // Qty" directly, with its leading space kept.
             a.fieldNames[3] = QStringLiteral(" ");
             a.fieldNames[4] = QStringLiteral(" Qty");
         }, "SELECT * FROM items||| Qty|>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case keeps one change from leaking into the next.
        Answers a = itemsLabel();
        c.change(a);
        EXPECT_TRUE(header(a).contains(QString::fromLatin1(c.contains))) << header(a).toStdString();
        EXPECT_TRUE(header(a).startsWith(QLatin1String("<Label=|T="))) << header(a).toStdString();
    }
}

// A lookup on another table relates it to the label's record through its
// key; the own table, the log and an unchosen "Yes" give no line.
TEST(CreateComposer, LookupsOnOtherTablesGiveRelationships)
{
    // The lines end in "halvxusers" and "halvxitems" although the answers hold "halvxuser" and
    // "halvxitem"; "halvxloc" is the same in both.
    const QString users = QStringLiteral("<Relationship|users|SELECT * FROM users WHERE userfield0 = '%<f3>'|halvxusers|B|>");
    const QString locations =
        QStringLiteral("<Relationship|users|SELECT * FROM locations WHERE locfield0 = '%<f3>'|halvxloc|B|>");
    const QString items = QStringLiteral("<Relationship|users|SELECT * FROM items WHERE itemfield0 = '%<f3>'|halvxitems|B|>");
    const struct {
        const char *what;
        bool yes;
        const char *keys[3];
        const char *kind;
        QStringList lines;
    } cases[] = {
        {"users lookup", true, {"halvxitem", "halvxuser", ""}, "Item", {users}},
        {"own table only", true, {"halvxitem", "", ""}, "Item", {}},
        {"the log", true, {"halvxlog", "", ""}, "Item", {}},
        {"Yes not chosen", false, {"halvxuser", "halvxloc", ""}, "Item", {}},
        {"all three elsewhere, in field order", true, {"halvxloc", "halvxuser", "halvxitem"}, "User",
         {locations, items}},
        {"no own table", true, {"halvxloc", "halvxuser", "halvxitem"}, "Asset", {locations, users, items}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Answers a = itemsLabel();
        a.useDatabase = c.yes;
        // The kind decides which table is the label's own and so gets no line. "Asset" matches no
        // title, so all three lookups give one.
        a.recordKind = QString::fromLatin1(c.kind);
        for (int i = 0; i < 3; ++i) {
            a.fieldNames[i] = QStringLiteral("F%1").arg(i);
            // Only the keys vary between cases. lookups and searchStrings stay filled for the
            // first field alone, so the second and third fields get their lines from the key.
            a.tableKeys[i] = QString::fromLatin1(c.keys[i]);
        }
        const QStringList layout = createcomposer::compose(a, {QString()}).layout;
        // Relationship lines stand between the label and title lines (0 and 1) and "<Header>".
        // With none of them "<Header>" is at 2, the length is 0 and the list is empty.
        EXPECT_EQ(layout.mid(2, layout.indexOf(QStringLiteral("<Header>")) - 2), c.lines);
    }
}

TEST(CreateComposer, DecimalCommasAndFooterLines)
{
    // A default-constructed QLocale copies the current default. That default is shared by the
    // whole process, so it is put back before the checks to keep German number formats out of
    // other tests.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Answers a = itemsLabel();
    a.across = QStringLiteral("3");
    // Commas are read by the German locale but written as points. The page must hold 3 * 63.5 +
    // 7.5 = 198, so the typed 190 is raised.
    a.width = QStringLiteral("63,5");
    a.left = QStringLiteral("7,5");
    a.pageWidth = QStringLiteral("190");
    a.top = QStringLiteral("1,25");
    a.footer = QStringLiteral("12,5");
    const createcomposer::Composed c =
        createcomposer::compose(a, {QStringLiteral("<Text|X=1|>"), QStringLiteral("<Footer=3>"), QStringLiteral("</Footer>")});
    QLocale::setDefault(before);
    EXPECT_TRUE(c.layout[0].startsWith(QLatin1String("<Label=|T=1.25|L=7.5|A=3|D=1|W=63.5|H=25|"))) << c.layout[0].toStdString();
    EXPECT_TRUE(c.layout[0].contains(QLatin1String("|PW=198|"))) << c.layout[0].toStdString();
    // Element lines there: the footer height is set in them, no band added.
    EXPECT_EQ(c.items, (QStringList{"<Text|X=1|>", "<Footer=12.5>", "</Footer>"}));
    // With element lines that hold their own footer, the layout stops at this marker; the
    // "<Footer=>" pair seen in the first test is absent.
    EXPECT_EQ(c.layout.last(), QStringLiteral("#Layout items come after this line"));
}

TEST(CreateComposer, TextsThatWouldShiftAFieldAreRefusedByName)
{
    const struct {
        void (*change)(Answers &);
        // The breakers are the characters reported for the refused answer. On-screen names have
        // more of them because "^" and "~" join name, key and search string inside one header
        // field. A line break is refused as well, though the list reported for it is just "|".
        const char *caption, *breakers;
    } cases[] = {
        {[](Answers &a) { a.top = QStringLiteral("1|2"); }, "Top Margin:", "|"},
        {[](Answers &a) { a.pageHeight = QStringLiteral("2\n5"); }, "Page Height:", "|"},
        {[](Answers &a) { a.footer = QStringLiteral("|"); }, "Footer Height:", "|"},
        {[](Answers &a) { a.fieldNames[0] = QStringLiteral("Lot^No"); }, "On Screen Field 1:", "|^~>"},
        {[](Answers &a) { a.fieldNames[2] = QStringLiteral("a~b"); }, "On Screen Field 3:", "|^~>"},
        {[](Answers &a) { a.fieldNames[5] = QStringLiteral("a|b"); }, "On Screen Field 6", "|^~>"},
    };
    // The unchanged answers must pass, so that each refusal below can come only from the one
    // change made.
    EXPECT_FALSE(createcomposer::refusal(itemsLabel()).has_value());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        Answers a = itemsLabel();
        c.change(a);
        const auto r = createcomposer::refusal(a);
        // The value is dereferenced next, so a missing refusal has to end the test here.
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->caption, QString::fromLatin1(c.caption));
        EXPECT_EQ(r->breakers, QString::fromLatin1(c.breakers));
    }
}
