// The layout object model without data: lengths and their conversions, the
// element, section and layout readers, the writer's byte-for-byte round
// trip, and the older form's three sections.
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "layout/labelmodel.h"
#include "records/openlayout.h"
#include "layoutfixture.h"

#include <QFile>
#include <functional>
#include <limits>
#include "support/editorlayout.h"

using namespace LabelManager;
using lengths::Millimetres;
using lengths::Pixels;

namespace {

// Builds layouts, sections and elements from text held in the tests and checks what they read,
// then what they write back. Unit cases cover lengths, elements and sections by themselves; the
// fixture's cases construct whole layouts, save them to files in the support folder and load those
// again. Malformed input is judged by stability: the first save may change the text, but a second
// load and save must give the same bytes. The constant below is the line end the writer uses, so
// expected texts are put together with it, while the reading cases also try LF and CR LF.
const QChar CR(13);

// Ends every line with CR, the last one too, because the writer closes its final line the same
// way; a plain join would lack that last CR and fail the byte comparisons. An empty list gives an
// empty string.
QString crLines(const QStringList &lines)
{
    QString s;
    for (const QString &l : lines)
        s += l + CR;
    return s;
}

// The writer's worked layout: nine lines, each ended by CR. Its source
// names no database, so building it loads nothing.
const QStringList kNineLines = {
    "<Label|T=10|L=5|A=2|D=7|W=99.1|H=38.1|SELECT * FROM items|halvxitems|PW=210|PH=297|False|>",
    "<Vers=0>",
    "<Title=Shelf label>",
    "<OSF|>",
    "<Headings=|>",
    "<Body=38.1>",
    "<Text|X=2|Y=3|W=50|H=8|Data=Hello|>",
    "<Line|X=0|Y=20|W=99.1|H=0|>",
    "</Body>",
};

} // namespace

// Gives the whole-layout tests an items database to open, since constructing a layout whose source
// is halvxitems also runs its query. Tests that build only elements or sections need none of this
// and use plain TEST.
class LabelModelTest : public LayoutTest {
protected:
    // The base runs first, because the database made here is placed in the support folder it
    // prepares. The itemsbase name must be set before the database is created and opened, and the
    // layouts built later find their table through that same name.
    void SetUp() override
    {
        LayoutTest::SetUp();
        // The built-in tables live in the test's support folder; an empty
        // items table answers the layouts that name it.
        datastore::dbconn.server = 0;
        init::dbNames.itemsbase = QStringLiteral("hxmodel");
        databaseutils::createnewdb(init::dbNames.itemsbase);
        const databaseutils::DbHandle h = databaseutils::dbopen(init::dbNames.itemsbase);
        // A fatal failure in SetUp keeps the test body from running, so no layout is built against
        // a database that did not open.
        ASSERT_TRUE(h);
        // One column is enough: the layouts' queries select everything or filter on itemfield0,
        // and with no rows they succeed without giving data.
        databaseutils::datasqlexecute(h, QStringLiteral("CREATE TABLE items (itemfield0 TEXT)"));
        databaseutils::dbclose(h);
    }
    // Takes the current layout away before the base fixture is torn down, so that no layout stays
    // current past the test that made it.
    void TearDown() override
    {
        setCurrentLabelLayout(testutil::editorDocument(), nullptr);
        LayoutTest::TearDown();
    }
};

TEST(LengthTest, ConversionsFloorAndStayInRange)
{
    const struct {
        double mm;
        int px;
    } cases[] = {{50, 141},   {25.4, 72}, {-0.1, -1}, {-1, -3}, {10, 28}, {8.46667, 24},
                 {1e308, std::numeric_limits<int>::max()}, {-1e308, std::numeric_limits<int>::min()},
                 {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto &c : cases)
        EXPECT_EQ(DrawingManager::mmToPx(Millimetres(c.mm)).value, c.px) << c.mm;
    EXPECT_DOUBLE_EQ(DrawingManager::pxToMm(Pixels(72)).value, 25.4);
    EXPECT_DOUBLE_EQ(DrawingManager::pxToMm(Pixels(1)).value, 25.4 / 72);

    // A length is kept in both units, and setting one derives the other. Setting 50 mm gives 141
    // px; setting 100 px gives 100 * 25.4 / 72 = 35.278 mm, and the pixel value stays exactly 100.
    KorvaneLabelLayout l;
    l.setWidth(Millimetres(50));
    EXPECT_EQ(l.widthPx().value, 141);
    l.setWidthPx(Pixels(100));
    EXPECT_EQ(l.widthPx().value, 100);
    EXPECT_NEAR(l.width().value, 35.278, 0.001);

    KorvaneLabelSection s;
    s.Title = QStringLiteral("Body");
    s.setHeight(Millimetres(25));
    EXPECT_EQ(s.HeightPx().value, 70);
    s.setHeightPx(Pixels(108));
    // The exact double shows that the height is not rounded when it is stored: 108 px comes out
    // just under 38.1. Rounding happens in the written text, where the next check finds 38.1.
    EXPECT_EQ(s.Height().value, 38.099999999999994);
    EXPECT_EQ(s.StringValue(), crLines({"<Body=38.1>", "</Body>"}));

    // Written numbers carry seven significant digits, no exponent and no trailing zeros. So
    // 35.2777777 becomes 35.27778, 12345678 becomes 12345680 with a zero filling the last place,
    // and negative zero loses its sign.
    const struct {
        double v;
        const char *text;
    } numbers[] = {{297, "297"}, {38.1, "38.1"}, {1.0 / 3, "0.3333333"}, {35.2777777, "35.27778"},
                   {-2.5, "-2.5"}, {1e-5, "0.00001"}, {12345678, "12345680"}, {-0.0, "0"}};
    for (const auto &n : numbers)
        EXPECT_EQ(plainDecimal(n.v), QLatin1String(n.text)) << n.v;
}

TEST(ElementTest, LinesReadAsTheirKindGeometryDataAndPairs)
{
    // The cases fix the reader's finer rules. A rotation counts only with its period, so "=90."
    // turns the element and "=90" does not. A value ends at a second "=", so "Data=a=b" reads as
    // "a". A barcode's W is not taken as its width, and its Item is stored as Scale. A repeated
    // key keeps its first spelling and its last value. Where the written form is null, only the
    // reading is checked.
    const struct {
        const char *line;
        const char *type;
        int rotation;
        double width;
        const char *data;
        QStringList pairs; // key=value as stored, in order
        const char *written;
    } cases[] = {
        {"<Text=90.|X=10|Y=8|W=50|H=8|>", "Text", 90, 50, "", {}, "<Text|X=10|Y=8|W=50|H=8|>"},
        {"<Text=90|X=10|>", "Text", 0, 0, "", {}, nullptr},
        {"<Barcode=270.", "Barcode", 270, 0, "", {}, nullptr},
        {"<Barcode|X=5|Y=5|W=100|H=10|Item=100|>", "Barcode", 0, 0, "", {"Scale=100"},
         "<Barcode|X=5|Y=5|W=0|H=10|Scale=100|>"},
        {"<Barcode|W=100|Scale=80|>", "Barcode", 0, 0, "", {"Scale=80"}, nullptr},
        {"W=7|<Barcode|X=1|>", "Barcode", 0, 7, "", {}, nullptr},
        {"<Text|Data=a=b|>", "Text", 0, 0, "a", {}, nullptr},
        {"<Text|Data==b|>", "Text", 0, 0, "", {}, nullptr},
        {"<Text|X=1|Align=>", "Text", 0, 0, "", {"Align="}, nullptr},
        {"<Text|X=1|Align=Left>", "Text", 0, 0, "", {"Align=Left"}, nullptr},
        {"<Text|Data=\"a|b\"|Font=X|>", "Text", 0, 0, "\"a|b\"", {"Font=X"}, "<Text|X=0|Y=0|W=0|H=0|Data=\"a|b\"|Font=X|>"},
        {"<Text|Data=\"ab\"|>", "Text", 0, 0, "\"ab\"", {}, nullptr},
        // An inch mark is no quoting: the data stands and the pairs after it are read.
        {"<Text|X=1|Data=5\" tall|Font=Arial|Size=9|>", "Text", 0, 0, "5\" tall", {"Font=Arial", "Size=9"},
         "<Text|X=1|Y=0|W=0|H=0|Data=5\" tall|Font=Arial|Size=9|>"},
        {"<Text|x=5|data=abc|Font=A|font=B|>", "Text", 0, 0, "abc", {"Font=B"}, nullptr},
        {"<Text|X=10|Y=8.5|W=50|H=8|Data=abc|Font=Helvetica|Size=14|image=p.png|Style=|>", "Text", 0, 50, "abc",
         {"Font=Helvetica", "Size=14", "image=p.png", "Style="},
         "<Text|X=10|Y=8.5|W=50|H=8|Data=abc|Font=Helvetica|Size=14|>"},
        {"", "", 0, 0, "", {}, nullptr},
        // Numbers that are none, or out of every range, read as numbers the model can hold.
        {"<Text|X=nan|Y=1e999|W=99999999999999999999999999999999999999999999999999999999999999999999999999999999999"
         "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
         "99999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
         "999999999999999999999999999999999999999999999999999999999999999999999|>",
         "Text", 0, 0, "", {}, "<Text|X=0|Y=0|W=0|H=0|>"},
        {"<OSF|W=3", "OSF", 0, 3, "", {}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const KorvaneLabelItem e{QString::fromUtf8(c.line)};
        EXPECT_EQ(e.type(), QLatin1String(c.type));
        EXPECT_EQ(e.rotation(), c.rotation);
        EXPECT_EQ(e.width().value, c.width);
        EXPECT_EQ(e.data(), QString::fromUtf8(c.data));
        // Keys come back in stored order, so comparing whole lists checks the order of the pairs
        // as well as their values.
        QStringList pairs;
        for (const QString &k : e.properties().Keys())
            pairs << k + '=' + e.GetProperty(k);
        EXPECT_EQ(pairs, c.pairs);
        EXPECT_FALSE(e.properties().HasKey(QStringLiteral("Item")));
        // The written form is not the line read: the four geometry fields are filled in, and the
        // rotation, the image pair and an empty Style are left out.
        if (c.written)
            EXPECT_EQ(e.StringValue(), QString::fromUtf8(c.written));
    }
    // Keys are found without regard to case, although the spelling read from the line is the one
    // kept.
    EXPECT_EQ(KorvaneLabelItem(QStringLiteral("<Text|Font=Helvetica|>")).GetProperty(QStringLiteral("font")),
              QStringLiteral("Helvetica"));
}

// An element that views a document line: each setter changes the field it
// stands for in place (the key as the line spells it, a quoted value's
// pieces as one) or adds the pair before the line's close; the rest of the
// line stays as it was, and the element keeps the value as set.
TEST(ElementTest, SettersWriteTheirFieldOfTheViewedLine)
{
    using Edit = std::function<void(KorvaneLabelItem &)>;
    // For a barcode the line's W holds the scale: setting "scale" to 80 turns W=100 into W=80,
    // while setWidth leaves the line alone. A pair added to a line closed by its last value takes
    // over the ">", as in "Align=Left|Colour=Red>". SetRect takes pixels, so 141 is written as 141
    // * 25.4 / 72 = 49.74167.
    const struct {
        const char *line;
        Edit edit;
        const char *want;
    } cases[] = {
        {"<Text|X=1|Y=2|W=3|H=4|Data=a|Font=F|>", [](auto &e) { e.setX(Millimetres(5.25)); },
         "<Text|X=5.25|Y=2|W=3|H=4|Data=a|Font=F|>"},
        {"<Text|x=1|Data=\"a|b\"|Font=F|>", [](auto &e) { e.setData("c"); }, "<Text|x=1|Data=c|Font=F|>"},
        {"<Barcode|X=5|W=100|H=10|>", [](auto &e) { e.setProperty("scale", "80"); }, "<Barcode|X=5|W=80|H=10|>"},
        {"<Barcode|X=5|W=100|H=10|>", [](auto &e) { e.setWidth(Millimetres(50)); }, "<Barcode|X=5|W=100|H=10|>"},
        {"<Text|X=1|Data=a|Size=9|Style=|Align=Left>", [](auto &e) { e.setProperty("Align", "Right"); },
         "<Text|X=1|Data=a|Size=9|Style=|Align=Right>"},
        {"<Text|X=1|Data=a|Size=9|Style=|Align=Left>", [](auto &e) { e.setProperty("Colour", "Red"); },
         "<Text|X=1|Data=a|Size=9|Style=|Align=Left|Colour=Red>"},
        {"<Line|X=1|>", [](auto &e) { e.setY(Millimetres(4.5)); }, "<Line|X=1|Y=4.5|>"},
        {"<Text=90.|X=1|>", [](auto &e) { e.setRotation(0); }, "<Text|X=1|>"},
        {"<Line|X=1|Y=1|W=1|H=1|>", [](auto &e) { e.SetRect(QRectF(141, 0, 283, 0)); },
         "<Line|X=49.74167|Y=0|W=99.83611|H=0|>"},
        // A pair taken out leaves the rest of the line; one that closed the
        // line hands its ">" on; an absent one changes nothing.
        {"<Picture|X=1|Data=a.png|Image=ffd8|Fill=1|>", [](auto &e) { EXPECT_TRUE(e.removeProperty("image")); },
         "<Picture|X=1|Data=a.png|Fill=1|>"},
        {"<Picture|X=1|Data=a.png|Image=ffd8>", [](auto &e) { EXPECT_TRUE(e.removeProperty("Image")); },
         "<Picture|X=1|Data=a.png>"},
        {"<Picture|X=1|Data=a.png|>", [](auto &e) { EXPECT_FALSE(e.removeProperty("Image")); },
         "<Picture|X=1|Data=a.png|>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // The document is declared before the element that views it, so it is destroyed after it
        // and the element's pointer stays valid throughout.
        label::Document doc;
        doc.parse(QStringLiteral("<Label|>\r<Header>\r</Header>\r") + QString::fromUtf8(c.line) + QStringLiteral("\r"));
        // Makes sure index 1 is the line under test before anything is edited. The header's
        // closing line takes up an index here; in the document further down, which has no such
        // line, the element is item 0.
        ASSERT_EQ(doc.item(1), QString::fromUtf8(c.line));
        KorvaneLabelItem e{doc.item(1)};
        // From here on the setters write through to the document. Until this call the element is
        // only a reading of the line's text, so an edit made earlier would not reach the document.
        e.viewLine(&doc, doc.itemId(1));
        ASSERT_EQ(e.viewedDocument(), &doc);
        c.edit(e);
        EXPECT_EQ(doc.item(1), QString::fromUtf8(c.want));
        // Comparing the whole text as well as the one item catches an edit that disturbs the
        // neighbouring lines or their CR ends.
        EXPECT_EQ(doc.writtenText().toStdString(),
                  "<Label|>\r<Header>\r</Header>\r" + std::string(c.want) + "\r");
    }
    // The pixel twins stay as set, not as the written millimetres read again.
    label::Document doc;
    doc.parse(QStringLiteral("<Label|>\r<Header>\r<Line|X=1|>\r"));
    KorvaneLabelItem e{doc.item(0)};
    e.viewLine(&doc, doc.itemId(0));
    e.setXPx(Pixels(141));
    EXPECT_EQ(e.xPx().value, 141);
    EXPECT_EQ(doc.item(0), QStringLiteral("<Line|X=49.74167|>"));
}

// Right and bottom edges are sums made separately in each unit, so the two can disagree by a pixel
// after rounding.
TEST(ElementTest, GeometryFollowsItsSettersAndRotation)
{
    KorvaneLabelItem e;
    e.setX(Millimetres(10));
    e.setWidth(Millimetres(50));
    e.setY(Millimetres(8));
    e.setHeight(Millimetres(8));
    EXPECT_EQ(e.right().value, 60);
    EXPECT_EQ(e.rightPx().value, 169); // the sum of the twins, not 60 mm converted (170)
    EXPECT_EQ(e.bottom().value, 16);
    // 8 mm is 22.68 px and is held as 22, so the sum is 44; converting the 16 mm bottom instead
    // would give 45.
    EXPECT_EQ(e.bottomPx().value, 44);

    // At 90 degrees the rectangle on the page has width and height exchanged: an element 141 wide
    // and 22 high covers 22 by 141.
    KorvaneLabelItem t(QStringLiteral("<Text=90.|>"));
    t.setWidthPx(Pixels(141));
    t.setHeightPx(Pixels(22));
    EXPECT_EQ(t.Rect(), QRect(0, 0, 22, 141));
    // SetRect has to undo the exchange that Rect makes. If just one of them swapped, handing an
    // element its own rectangle would turn 141 by 22 into 22 by 141.
    t.SetRect(t.Rect());
    EXPECT_EQ(t.widthPx().value, 141);
    EXPECT_EQ(t.heightPx().value, 22);

    // This constructor takes pixels and derives the millimetres, so y must equal the conversion of
    // 51 px exactly, with no rounding to written digits.
    const KorvaneLabelItem made(QStringLiteral("Line"), Pixels(0), Pixels(51), Pixels(283), Pixels(0), QString());
    EXPECT_EQ(made.y().value, DrawingManager::pxToMm(Pixels(51)).value);
    EXPECT_EQ(made.rightPx().value, 283);
}

// The section reader skips comment and blank lines and matches the closing line without regard to
// case. The writer puts the closing line last, spelled like the title, and uses CR whatever line
// ends were read.
TEST(SectionTest, BlocksReadAndWrite)
{
    for (const char *eol : {"\r", "\r\n"}) {
        const KorvaneLabelSection s(QStringList{"<Body=38.1>", "<Text|X=1|>", "#comment", "", "</BODY>",
                                                "<Line|X=2|>"}
                                        .join(QLatin1String(eol)));
        EXPECT_EQ(s.Title, QStringLiteral("Body"));
        EXPECT_EQ(s.Height().value, 38.1);
        EXPECT_EQ(s.HeightPx().value, 108);
        ASSERT_EQ(s.items.size(), 2u); // a line after the closing line is an element
        EXPECT_EQ(s.StringValue(), crLines({"<Body=38.1>", "<Text|X=1|Y=0|W=0|H=0|>", "<Line|X=2|Y=0|W=0|H=0|>", "</Body>"}));
    }
    // Older footers carry a second "=" after the height; it ends the number and is not part of it.
    const KorvaneLabelSection footer(QStringLiteral("<Footer=25=>"));
    EXPECT_EQ(footer.Title, QStringLiteral("Footer"));
    EXPECT_EQ(footer.Height().value, 25);

    // In the "^" form the second part is either a table with its query or the letter P. With P the
    // third part is the list of choices, divided by "~", and the fourth is the default, so
    // database, query and field stay empty.
    const KorvaneOnScreenField list(QStringLiteral("Batch"), QStringLiteral("Batch^P^A~B~C^B"));
    EXPECT_TRUE(list.popup);
    EXPECT_EQ(list.popupItems, QStringLiteral("A~B~C"));
    EXPECT_EQ(list.defaultValue, QStringLiteral("B"));
    EXPECT_TRUE(list.database.isEmpty() && list.sql.isEmpty() && list.field.isEmpty());
}

// Exact equality is possible because the sample is already in the writer's own form: all four
// geometry fields are present, the numbers are short and the line ends are CR.
TEST_F(LabelModelTest, WriterRoundTripIsByteIdentical)
{
    const QString text = crLines(kNineLines);
    // The empty LayoutFile means that the layout comes from the text passed after it and not from
    // a file on disk.
    const auto l = std::make_shared<KorvaneLabelLayout>(testutil::editorLayout(), testutil::editorLayout().run, LayoutFile{}, text, false);
    EXPECT_EQ(l->title, QStringLiteral("Shelf label"));
    // 99.1 mm is 280.9 px, rounded down.
    EXPECT_EQ(l->widthPx().value, 280);
    ASSERT_EQ(l->sections.size(), 1u);
    EXPECT_EQ(l->sections[0]->items.size(), 2u);
    EXPECT_TRUE(l->dbLabel);
    EXPECT_EQ(l->versionedText(), text);

    const QString first = support.file(QStringLiteral("first.lbl"));
    const QString second = support.file(QStringLiteral("second.lbl"));
    ASSERT_TRUE(l->Save(first));
    EXPECT_EQ(testutil::readFile(first), text.toUtf8());
    // A layout read from a file remembers its path, unlike the one built from text above.
    const KorvaneLabelLayout again = readLayoutFile(first);
    EXPECT_EQ(again.filepath, first);
    ASSERT_TRUE(again.Save(second));
    EXPECT_EQ(testutil::readFile(second), testutil::readFile(first));

    // Pairs keep their line's order through a read and a write, print-time
    // fields come back with name, table and query, and a failed write says so.
    QStringList lines = kNineLines;
    // Within the line "|" separates the fields, and the plus-minus sign separates a field's name,
    // table and query. This gives two fields, the second with a name alone.
    lines[3] = QStringLiteral("<OSF|Item\u00B1halvxitem\u00B1select * from items|Batch|>");
    // The first part is the list's title and the parts after it are the column headings.
    lines[4] = QStringLiteral("<Headings=Report|Name|Id|>");
    // The pairs are deliberately not in alphabetical order, so a store that sorted its keys would
    // fail the comparison below.
    lines[6] = QStringLiteral("<Text|X=2|Y=3|W=50|H=8|Data=Hello|Size=14|Font=Helvetica|Style=Bold|Align=Left|>");
    const KorvaneLabelLayout rich(testutil::editorLayout(), testutil::editorLayout().run, LayoutFile{}, crLines(lines), false);
    ASSERT_EQ(rich.fieldNames.size(), 2u);
    EXPECT_EQ(rich.fieldNames[0].database, QStringLiteral("halvxitem"));
    EXPECT_EQ(rich.listTitle, QStringLiteral("Report"));
    EXPECT_EQ(rich.headings, (QStringList{"Name", "Id"}));
    EXPECT_EQ(rich.versionedText(), crLines(lines));
    QString why;
    // The parent folder does not exist, so the file cannot be created. Save reports that through
    // its result and the text in why, and the last check shows that no message box is raised for
    // it.
    EXPECT_FALSE(rich.Save(support.file(QStringLiteral("missing/folder.lbl")), &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

// Malformed print-time field and barcode lines: a loaded layout saved, loaded
// again and saved gives the same bytes, and keeps its sections.
TEST_F(LabelModelTest, MalformedLinesSaveTheSameTheSecondTime)
{
    // The number is an index into the nine lines: 3 is the print-time field line and 6 the first
    // element of the body.
    const struct {
        int line;
        const char *text;
    } cases[] = {
        // A print-time field line without its closing ">", or with text
        // after it, ends at its line end.
        {3, "<OSF|Item\u00B1halvxitem\u00B1select|Batch|t"},
        {3, "t<OSF|Item\u00B1halvxitem\u00B1select|Batch|>e"},
        {3, "<OSF|Item\u00B1halvxitem\u00B1select"},
        // A field whose query ends with ">", a field named ">".
        {3, "<OSF|Item\u00B1halvxitem\u00B1select>\u00B1DBatch|>"},
        {3, "<OSF|IteT|halvxitem\u00B1select|Btch|>\u00B1"},
        // A barcode's pair before its "W", a barcode without a "W", with an
        // empty one, with its "W" on a line of its own.
        {6, "<Barcode|1=2|Y=3|W=50|H=8|Data=Hello|Type=Code 128|Width=2|>"},
        {6, "<Barcode|X=2|Y=3W=50H=8|Data=Hello|Type=Code 128|Widh=2|>"},
        {6, "<Barcode|X=2|Y=3|W==0|H=8|Data=Hello|Type=Code 128|Width=2|>"},
        {6, "<Barcode|X=2|Y=3|W=|0|H=~|Data=Hello|Type=Code 128|Width=2|>"},
        {6, "<Barcode|\r=2|Y=3|W=50|H=8|Data=ello|Type=Code 128|Width=2|>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QStringList lines = kNineLines;
        // Both lines get a well-formed text first and then one of them is replaced, so each case
        // has a single malformed line beside a sound one.
        lines[3] = QStringLiteral("<OSF|Item\u00B1halvxitem\u00B1select|Batch|>");
        lines[6] = QStringLiteral("<Barcode|X=2|Y=3|W=50|H=8|Data=Hello|Type=Code 128|Width=2|>");
        lines[c.line] = QString::fromUtf8(c.text);
        const QString source = support.file(QStringLiteral("source.lbl"));
        ASSERT_TRUE(testutil::writeFile(source, crLines(lines).toUtf8()));
        const QString first = support.file(QStringLiteral("first.lbl"));
        const QString second = support.file(QStringLiteral("second.lbl"));
        // Reading may drop or rearrange what it cannot place, so the source is not compared with
        // anything. The first save is the reference that the second has to match.
        const KorvaneLabelLayout loaded = readLayoutFile(source);
        ASSERT_TRUE(loaded.Save(first));
        const KorvaneLabelLayout again = readLayoutFile(first);
        ASSERT_TRUE(again.Save(second));
        EXPECT_EQ(testutil::readFile(second).toStdString(), testutil::readFile(first).toStdString());
        ASSERT_EQ(again.sections.size(), 1u);
        // The CR inside one barcode case splits it into two lines, and each half is read as an
        // element. With the Line element that makes three instead of two.
        EXPECT_EQ(again.sections[0]->items.size(), c.line == 6 && QByteArray(c.text).contains('\r') ? 3u : 2u);
    }
}

// Element lines whose data holds what section lines hold stay elements of
// their section: the text reads back the same, line for line.
TEST_F(LabelModelTest, ElementsHoldingSectionMarksReadBackTheSame)
{
    // The inserted lines place closing and opening marks inside Data and Font values. A reader
    // that searched for "</Body>" anywhere in the text would end the section at the first of them;
    // it has to be recognised as a line of its own.
    QStringList lines = kNineLines;
    lines.insert(6, QStringLiteral("<Text|X=1|Y=1|W=9|H=9|Data=</Body>|>"));
    lines.insert(7, QStringLiteral("<Text|X=1|Y=2|W=9|H=9|Data=a</x>b <Footer> #c|>"));
    lines.insert(8, QStringLiteral("<Text|X=1|Y=3|W=9|H=9|Data=</Body>|Font=</Footer>|>"));
    lines << QStringLiteral("<Footer=5>") << QStringLiteral("<Text|X=1|Y=4|W=9|H=9|Data=</Footer>|>")
          << QStringLiteral("</Footer>");
    const QString text = crLines(lines);
    const KorvaneLabelLayout l(testutil::editorLayout(), testutil::editorLayout().run, LayoutFile{}, text, false);
    ASSERT_EQ(l.sections.size(), 2u);
    // Three inserted elements and the sample's own two.
    EXPECT_EQ(l.sections[0]->items.size(), 5u);
    ASSERT_EQ(l.sections[1]->items.size(), 1u);
    EXPECT_EQ(l.sections[1]->items[0]->data(), QStringLiteral("</Footer>"));
    EXPECT_EQ(l.versionedText().toStdString(), text.toStdString());
    // Reads the written text once more, so a mark that was changed on writing cannot pass
    // unnoticed.
    const KorvaneLabelLayout again(testutil::editorLayout(), testutil::editorLayout().run, LayoutFile{}, l.versionedText(), false);
    EXPECT_EQ(again.versionedText().toStdString(), text.toStdString());
}

TEST_F(LabelModelTest, VersionedFormReadsHeaderListsAndSections)
{
    // Each case pairs a text with a check of the layout read from it. The "<Vers=" line makes
    // these the newer form, in which sections are whatever the text opens and may have any title.
    const struct {
        QStringList lines;
        std::function<void(const KorvaneLabelLayout &)> check;
    } cases[] = {
        {{"<Label=pw=x|T=1.5|L=x|A=3.9|D=2|W=50|H=25|,|Excel|PW=210|PH=297|False|True|>", "<Vers=0>"},
         [](const KorvaneLabelLayout &l) {
             // As with an element's values, the password ends at the second "=".
             EXPECT_EQ(l.password, QStringLiteral("pw"));
             EXPECT_EQ(l.topMargin().value, 1.5);
             // A margin that is no number reads as 0 and does not stop the fields after it from
             // being read.
             EXPECT_EQ(l.leftMargin().value, 0);
             // Counts drop their fraction: 3.9 gives 3, not 4.
             EXPECT_EQ(l.itemsAcross, 3);
             EXPECT_TRUE(l.serialNumbersLabel && l.excelLabel && l.invoice);
             EXPECT_TRUE(l.sections.empty()); // no headings line: no sections
         }},
        // A seven-field header: no source, page or flags.
        {{"<Label|T=1|L=2|A=1|D=1|W=3|H=4|*", "<Vers=1>", "<Headings=|>", "<A=1>", "</A>"},
         [](const KorvaneLabelLayout &l) {
             EXPECT_TRUE(l.database.isEmpty());
             EXPECT_EQ(l.pageWidth().value, 0);
             // A "*" query with no source makes a layout of print-time fields alone. In the next
             // case the same "*" has a source, and the layout counts as a database one.
             EXPECT_TRUE(l.OSFLabel);
             EXPECT_FALSE(l.dbLabel || l.csvLabel || l.excelLabel);
             ASSERT_EQ(l.sections.size(), 1u);
         }},
        {{"<Label|T=0|L=0|A=1|D=1|W=1|H=1|*|~/data/x.csv|", "<Vers=0>", "<Title=a > b>",
          "<OSF|Batch\u00B1\u00B1|Size|\u00B1x|Last>|>", "<Headings=Stock|Name||Place|>", "", "<Body=10>",
          "<Text|X=1|>", "</Body>", "stray line", "<Footer=5>", "</Footer>", "<body=1>", "</body>"},
         [](const KorvaneLabelLayout &l) {
             EXPECT_TRUE(l.dbLabel);
             // A source that merely begins with "~" is not a CSV layout.
             EXPECT_FALSE(l.csvLabel);
             EXPECT_EQ(l.title, QStringLiteral("a > b"));
             // The line has four parts but gives two fields: the part without a name and the one
             // ending in ">" are dropped.
             ASSERT_EQ(l.fieldNames.size(), 2u);
             EXPECT_EQ(l.fieldNames[1].name, QStringLiteral("Size"));
             EXPECT_EQ(l.listTitle, QStringLiteral("Stock"));
             // The empty heading between Name and Place is left out in this form; the older form
             // keeps it as an empty string.
             EXPECT_EQ(l.headings, (QStringList{"Name", "Place"}));
             ASSERT_EQ(l.sections.size(), 3u);
             // Text between sections stands first in the next one.
             EXPECT_EQ(l.sections[1]->Title, QStringLiteral("stray line"));
             // The lookup ignores case and returns the first match. The third section is titled
             // exactly "body", yet the result is the first one, "Body".
             EXPECT_EQ(l.Section(QStringLiteral("body")), l.sections[0]);
             EXPECT_TRUE(l.HasSection(QStringLiteral("BODY")));
             EXPECT_FALSE(l.HasSection(QStringLiteral("Header")));
         }},
        // Markers that never close, "</" inside data and an "<OSF|" ending the text.
        {{"<Label|T=0|L=0|A=1|D=1|W=1|H=1|*||", "<Vers=0>", "<Headings=T|a|>", "<Body=1>", "<Text|Data=a</b|>",
          "</Body>", "<OSF|x\r"},
         [](const KorvaneLabelLayout &l) {
             EXPECT_EQ(l.headings, QStringList{"a"});
             // With markers left open, the number of sections is not fixed here; what matters is
             // that reading ends and keeps at least one.
             EXPECT_FALSE(l.sections.empty());
         }},
        {{"<Label|T=0|L=0|A=1|D=1|W=1|H=1|*||", "<Vers=0>", "<Headings=T>", "<Body=1>", "</Body>"},
         [](const KorvaneLabelLayout &l) {
             // Without a "|" the headings line yields neither title nor headings, but it still
             // opens the way for the sections after it.
             EXPECT_TRUE(l.listTitle.isEmpty());
             EXPECT_TRUE(l.headings.isEmpty());
             EXPECT_EQ(l.sections.size(), 1u);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lines.join(" / ").toStdString());
        // LF, CR LF and CR line ends read the same.
        for (const char *eol : {"\r", "\n", "\r\n"}) {
            const KorvaneLabelLayout l(testutil::editorLayout(), testutil::editorLayout().run, LayoutFile{}, c.lines.join(QLatin1String(eol)) + QLatin1String(eol), false);
            c.check(l);
        }
    }
    KorvaneLabelLayout l(testutil::editorLayout(), testutil::editorLayout().run, LayoutFile{}, crLines(kNineLines), false);
    // The sample has one section, so index 1 is just past the end. That call and the one with -1
    // must change nothing; the third adds to the body's two elements, giving three.
    l.AddItem(1, std::make_shared<KorvaneLabelItem>());
    l.AddItem(-1, std::make_shared<KorvaneLabelItem>());
    l.AddItem(0, std::make_shared<KorvaneLabelItem>());
    EXPECT_EQ(l.sections[0]->items.size(), 3u);
}

// A text without a "<Vers=" line is read as the older form. It gives header, body and footer in
// that order even when the text has no body line, and elements standing between the header and
// footer blocks become the body's.
TEST_F(LabelModelTest, OlderFormGivesHeaderBodyAndFooter)
{
    // The engine loader's seven-line layout.
    const QStringList seven = {
        "<Label|T=0|L=0|A=1|D=1|W=50|H=25|SELECT * FROM items WHERE itemfield0 = '%<f2>'|halvxitems|PW=50|PH=25|"
        "Barcode^halvxitem~SELECT * FROM items|||>",
        "<Title=Item label>",
        "<Header>",
        "</Header>",
        "<Text|X=10|Y=8.5611|W=50.05|H=8.46667|Data=%CompanyInfo0|Font=Helvetica|Size=14|Style=Bold|Align=>",
        "<Footer=25=>",
        "</Footer>",
    };
    const KorvaneLabelLayout l(testutil::editorLayout(), testutil::editorLayout().run, LayoutFile{}, crLines(seven), false);
    ASSERT_EQ(l.sections.size(), 3u);
    const char *names[] = {"Header", "Body", "Footer"};
    // The body's height is not in the text but is what the page leaves: page height 25, less a
    // header of 0 and a footer of 25, is 0.
    const double heights[] = {0, 0, 25};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(l.sections[size_t(i)]->Title, QLatin1String(names[i]));
        EXPECT_EQ(l.sections[size_t(i)]->Height().value, heights[i]);
    }
    ASSERT_EQ(l.sections[1]->items.size(), 1u);
    EXPECT_EQ(l.sections[1]->items[0]->GetProperty(QStringLiteral("Style")), QStringLiteral("Bold"));
    // An empty value still leaves its key in place, so "Align=" is distinct from having no Align
    // at all.
    EXPECT_TRUE(l.sections[1]->items[0]->properties().HasKey(QStringLiteral("Align")));
    ASSERT_EQ(l.fieldNames.size(), 1u);
    EXPECT_EQ(l.fieldNames[0].name, QStringLiteral("Barcode"));
    EXPECT_EQ(l.fieldNames[0].database, QStringLiteral("halvxitem"));
    EXPECT_EQ(l.fieldNames[0].sql, QStringLiteral("SELECT * FROM items"));
    EXPECT_EQ(l.title, QStringLiteral("Item label"));

    // The header section's height comes from the top margin without its fraction, and the body
    // gets the rest of the page: 297 - 20 - 25 = 252, and for T=12.7 with an empty footer height
    // 297 - 12 - 0 = 285.
    const struct {
        const char *header;
        const char *footer;
        const char *headings;
        double body;
        double headerHeight;
    } pages[] = {
        {"<Label|T=20|L=0|A=3.9|D=1|W=1|H=1|*||PW=210|PH=297|I|Room^halvxloc~select * from locations^locfield1^Store|Note^^^n|Pick^P^a~b^a|>",
         "<Footer=25=>", "<Headings=||||||||||>", 252, 20},
        {"<Label|T=12.7|L=0|A=1|D=1|W=1|H=1|*||PW=210|PH=297|x^^^y>", "<Footer=>", "<Headings=Stock|Name||Place|>",
         285, 12},
    };
    for (const auto &p : pages) {
        const KorvaneLabelLayout o(testutil::editorLayout(), testutil::editorLayout().run, LayoutFile{}, crLines({p.header, "<Header>", p.headings, "<Text|X=1|>", "</Header>", "#Layout items come after this line",
                                            "<Line|X=1|>", "", p.footer, "<Text|X=2|>", "</Footer>"}), false);
        ASSERT_EQ(o.sections.size(), 3u);
        EXPECT_EQ(o.sections[0]->Height().value, p.headerHeight);
        EXPECT_EQ(o.sections[1]->Height().value, p.body);
        // The margin has become the header section's height, so it must read 0 afterwards; keeping
        // both would count the same space twice.
        EXPECT_EQ(o.topMargin().value, 0);
        // The headings line stands inside the header block but is not one of its elements, and the
        // comment and blank lines add none to the body.
        EXPECT_EQ(o.sections[0]->items.size(), 1u);
        EXPECT_EQ(o.sections[1]->items.size(), 1u);
        EXPECT_EQ(o.sections[2]->items.size(), 1u);
    }
    const KorvaneLabelLayout first(testutil::editorLayout(), testutil::editorLayout().run, LayoutFile{}, crLines({pages[0].header, "<Header>", pages[0].headings, "</Header>", pages[0].footer, "</Footer>"}), false);
    EXPECT_EQ(first.sections[1]->Height().value, 252);
    EXPECT_TRUE(first.listTitle.isEmpty());
    // Each empty cell after the title counts as a heading, so columns keep their positions even
    // when none has a name.
    EXPECT_EQ(first.headings, QStringList(9, QString()));
    EXPECT_TRUE(first.invoice);
    EXPECT_EQ(first.itemsAcross, 3);
    // The "I" before the definitions is the invoice flag and not a field, which leaves Room, Note
    // and Pick.
    ASSERT_EQ(first.fieldNames.size(), 3u);
    EXPECT_EQ(first.fieldNames[0].field, QStringLiteral("locfield1"));
    EXPECT_EQ(first.fieldNames[0].defaultValue, QStringLiteral("Store"));
    EXPECT_TRUE(first.fieldNames[2].popup);
    const KorvaneLabelLayout second(testutil::editorLayout(), testutil::editorLayout().run, LayoutFile{}, crLines({pages[1].header, "<Header>", pages[1].headings, "</Header>"}), false);
    EXPECT_EQ(second.listTitle, QStringLiteral("Stock"));
    EXPECT_EQ(second.headings, (QStringList{"Name", "", "Place"}));
    EXPECT_TRUE(second.fieldNames.empty()); // a definition against the ">" is dropped
    EXPECT_EQ(second.sections[1]->Height().value, 285);
    // This text has no footer line at all. The third section is still made, with height 0, so code
    // that indexes the three sections holds for such layouts too.
    EXPECT_EQ(second.sections[2]->Height().value, 0);
}

// Whole texts whose header or sections are malformed: a layout read and
// written again gives the same text, and keeps what it read.
TEST_F(LabelModelTest, MalformedTextsSaveTheSameTheSecondTime)
{
    // The two counts are checked at different points. Sections must agree both after the first
    // load and after the save, while fields are counted only in the reloaded layout, because
    // saving can change how a malformed field line divides.
    const struct {
        const char *text;
        size_t fields; // as saved
        size_t sections;
    } cases[] = {
        // A password or query ending with "<OSF", which the header's "|"
        // after it would make a print-time field line.
        {"<Label=<OSF\r<Vers=0>\r", 0, 0},
        {"<Vers=<OSF\r", 0, 0},
        {"<Label|T=1|L=1|A=1|D=1|W=9|H=9|select <OSF|x<OSF|PW=9|PH=9|False|>\r<Vers=0>\r<OSF|Batch|>\r", 1, 0},
        // A print-time field line holding the headings line's marker: its
        // fields stay fields, and the headings are the line's own.
        {"<Vers=0>\r<OSF|a|b<Headings=R|N|x>\r<Title=t<OSF|c|>\r", 4, 0},
        // A section opening line holding "|": its closing line would not
        // close it.
        {"<Vers=<Headings=\r|\r</>", 0, 0},
        {"<Vers=0>\r<Headings=|>\r<Body=9>\r<a|b=1>\r<Text|X=1|Y=1|W=9|H=9|>\r</a|b>\r</Body>\r", 0, 1},
        // An older layout's print-time fields whose name or table holds the
        // "±" that separates a field's parts.
        {"<Label|T=0|L=0|A=1|D=1|W=9|H=9|||PW=9|PH=9|a\u00B1b^x~y|c\u00B1d|>\r", 2, 3},
        {"<Label|T=0|L=0|A=1|D=1|W=9|H=9|||PW=9|PH=9|\u00B1^x\u00B1~y|e^\u00B1~z|>\r", 1, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString source = support.file(QStringLiteral("source.lbl"));
        // The text goes to disk as it stands, without crLines, since several cases depend on where
        // their CRs fall or on a marker that is never closed.
        ASSERT_TRUE(testutil::writeFile(source, QByteArray(c.text)));
        const QString first = support.file(QStringLiteral("first.lbl"));
        const QString second = support.file(QStringLiteral("second.lbl"));
        const KorvaneLabelLayout loaded = readLayoutFile(source);
        EXPECT_EQ(loaded.sections.size(), c.sections);
        ASSERT_TRUE(loaded.Save(first));
        const KorvaneLabelLayout again = readLayoutFile(first);
        ASSERT_TRUE(again.Save(second));
        // Compared before the counts, because a layout can keep its number of fields and sections
        // while their text still changes with every save.
        EXPECT_EQ(testutil::readFile(second).toStdString(), testutil::readFile(first).toStdString());
        EXPECT_EQ(again.fieldNames.size(), c.fields);
        EXPECT_EQ(again.sections.size(), c.sections);
    }
}
