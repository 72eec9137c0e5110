// The receiver's table over the one element writer: what each name writes
// into which kind, what it refuses (a kind the field is not for, a text
// that would split the line, a failed translation) and what it leaves.
#include "sidebarfixture.h"

#include "sidebar/editmodecontainer.h"
#include "sidebar/panels.h"
#include "sidebar/barcodepanel.h"
#include "records/openlayout.h"

#include <QTemporaryDir>
#include "support/editorlayout.h"

namespace {

using namespace sidebar;

// The "=" belongs to the prefix, so asking for "W" passes over "WW=3". A line without the key
// gives a null string, which matches no expected field.
QString fieldOf(const QString &line, const QString &key)
{
    for (const QString &f : line.split(QLatin1Char('|')))
        if (f.startsWith(key + QLatin1Char('=')))
            return f;
    return {};
}

class Writer : public SidebarTest {};

TEST_F(Writer, EachNameWritesItsFieldOfItsKindsOnly)
{
    struct Case {
        int line;
        const char *name;
        QVariant value;
        // Read only when expected is set; in a row with nullptr it has no effect, as the whole
        // line is compared.
        const char *key;
        const char *expected; // nullptr: the line stays as it was
    };
    QTemporaryDir dir;
    // The picture has to exist on disk: the row with a path to no file expects its line unchanged.
    // The directory object lives to the end of the test, so the file is there for every row.
    const QString picture = dir.filePath(QStringLiteral("logo.png"));
    testutil::writeFile(picture, QByteArray("\x89PNG\r\n\x1a\n", 8));
    // Names and barcode types match in any case: "fontname" writes Font, and "gs1 128" becomes
    // "EAN 128". Several shown types can share one stored type, as "GS1 14" and "ITF 14" both give
    // ITF. Alignment is an index: 2 writes Right, while 3 and -1 lie outside the range and leave
    // the line alone.
    const Case cases[] = {
        {TextLine, "fontname", QStringLiteral("Helvetica"), "Font", "Font=Helvetica"},
        {TextLine, "FontSize", 18, "Size", "Size=18"},
        {TextLine, "FontUnderline", true, "Style", "Style=Underline"},
        {TextLine, "FontAlign", 2, "Align", "Align=Right"},
        {TextLine, "FontAlign", 3, "Align", nullptr},
        {TextLine, "FontAlign", -1, "Align", nullptr},
        {PictureLine, "ImageData", QStringLiteral("current item"), "Data", "Data="},
        {PictureLine, "ImageData", QStringLiteral("No Image"), "Data", "Data="},
        {PictureLine, "ImageData", QStringLiteral("Company Logo"), "Data", "Data=%CompanyInfo20%"},
        {PictureLine, "ImageData", picture, "Data", nullptr}, // checked below: the absolute path
        {PictureLine, "ImageData", QStringLiteral("/no/such/picture.png"), "Data", nullptr},
        {PictureLine, "ScalingMode", 4, "Scaling", "Scaling=4"},
        {BarcodeLine, "BarcodeType", QStringLiteral("gs1 128"), "Type", "Type=EAN 128"},
        {BarcodeLine, "BarcodeType", QStringLiteral("JAN 13"), "Type", "Type=EAN 13"},
        {BarcodeLine, "BarcodeType", QStringLiteral("GS1 12"), "Type", "Type=UPC A"},
        {BarcodeLine, "BarcodeType", QStringLiteral("GS1 14"), "Type", "Type=ITF"},
        {BarcodeLine, "BarcodeType", QStringLiteral("ITF 14"), "Type", "Type=ITF"},
        {BarcodeLine, "BarcodeType", QStringLiteral("Belgium Pharmacode"), "Type", "Type=Belgium Pharmaceutical"},
        {BarcodeLine, "BarcodeType", QStringLiteral("Code 128"), "Type", "Type=Code 128"},
        {BarcodeLine, "BarcodeSize", QStringLiteral("10x10"), "Humans", "Humans=10x10"},
        {BarcodeLine, "BarcodeShowText", false, "Humans", "Humans=0"},
        {BarcodeLine, "BarcodeScale", QStringLiteral("3 dots"), "W", "W=3 dots"},
        {BarcodeLine, "Width", 50.0, "W", nullptr}, // a barcode's width is its scale
        {BarcodeLine, "BarcodeHeight", 12.5, "H", "H=12.5"},
        {RectangleLine, "LineSize", 3.0, "WW", "WW=3"},
        {CircleLine, "LineSize", 2.5, "WW", "WW=2.5"},
        {LineLine, "LineSize", 0.25, "WW", "WW=0.25"},
        // The kind check: a panel left from another element writes nothing.
        {BarcodeLine, "LineSize", 3.0, "Data", nullptr},
        {TextLine, "LineSize", 3.0, "Data", nullptr},
        {TextLine, "BarcodeTextAlign", 2, "Style", nullptr},
        {RectangleLine, "FontSize", 12, "WW", nullptr},
        {BarcodeLine, "FontBold", true, "Align", nullptr},
        {PictureLine, "BarcodeType", QStringLiteral("GS1 13"), "Scaling", nullptr},
        {TextLine, "NoSuchName", 1, "Data", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value.toString().toStdString());
        // The layout is opened anew for each row, so a field written by one row cannot satisfy or
        // spoil the next.
        open(QByteArray(kSixKinds));
        // The baseline is itself a save, so anything that saving alone rewrites is on both sides
        // of the comparison.
        const QStringList before = saved(QStringLiteral("Before"));
        // Without a selection applyChange writes nothing, and the rows that expect no change would
        // pass for the wrong reason; hence ASSERT.
        ASSERT_TRUE(parselabels::selectitem(testutil::editorState(), testutil::editorDocument(), c.line));
        applyChange(testutil::editorLayout(), QString::fromLatin1(c.name), c.value);
        const QStringList after = saved();
        for (int i = 0; i < after.size(); ++i) {
            // c.line counts within the document's items, while the saved text has HeaderLines
            // lines ahead of them. With the offset, exactly one saved line may differ; the last
            // branch holds every other line to its earlier text.
            if (i == c.line + HeaderLines && c.expected)
                EXPECT_EQ(fieldOf(after[i], QString::fromLatin1(c.key)), QString::fromLatin1(c.expected));
            else if (i == c.line + HeaderLines && c.value.toString() == picture)
                EXPECT_EQ(fieldOf(after[i], QStringLiteral("Data")), QStringLiteral("Data=") + picture);
            else
                EXPECT_EQ(after[i], before[i]) << "line " << i;
        }
        // This holds for the refused rows too: a wrong kind, an index out of range or a missing
        // picture is passed over without a message.
        EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
    }
}

TEST_F(Writer, TheStyleIsASetOfWords)
{
    // The result is rebuilt in the fixed order Bold, Italic, Underline, whatever order the field
    // had: "Italic^Bold" plus Underline gives "Bold^Italic^Underline". Words match in any case and
    // come out capitalised, and unknown or empty ones are dropped, so "Plain^^Bold" plus Italic
    // gives "Bold^Italic". Removing the last word leaves "Style=", and an empty field gains the
    // prefix.
    struct Case {
        const char *field, *word;
        bool on;
        const char *expected;
    } cases[] = {
        {"Style=", "Bold", true, "Style=Bold"},
        {"Style=Bold", "Italic", true, "Style=Bold^Italic"},
        {"Style=Bold^Italic", "Bold", false, "Style=Italic"},
        {"Style=Italic^Bold", "Underline", true, "Style=Bold^Italic^Underline"},
        {"Style=bold^italic", "ITALIC", false, "Style=Bold"},
        {"Style=Bold", "Bold", false, "Style="},
        {"Style=Bold", "Bold", true, "Style=Bold"},
        {"", "Underline", true, "Style=Underline"},
        {"Style=Plain^^Bold", "Italic", true, "Style=Bold^Italic"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(styleWith(QString::fromLatin1(c.field), QString::fromLatin1(c.word), c.on),
                  QString::fromLatin1(c.expected))
            << c.field << " " << c.word;
}

TEST_F(Writer, AValueThatWouldSplitTheLineIsRefusedAndNamed)
{
    struct Case {
        int line;
        const char *name;
        const char *value;
        // A fragment the message must contain. Carriage return and line feed are both reported as
        // a line break.
        const char *named;
    } cases[] = {
        {BarcodeLine, "Data", "12|34", "\"|\""},
        {PictureLine, "ImageData", "/tmp/a\nb.png", "line break"},
        {PictureLine, "ImageData", "/tmp/a|b.png", "\"|\""},
        {BarcodeLine, "BarcodeScale", "1|2", "\"|\""},
        {TextLine, "FontName", "Arial\rX", "line break"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        open(QByteArray(kSixKinds));
        // The comma operator runs the save first and then reads savedBytes, which that save has
        // filled; the second save below overwrites it, so a copy is kept.
        const QByteArray before = (saved(QStringLiteral("Before")), savedBytes);
        // Cleared after the open and the first save, so the count of one below covers only the
        // change and the save that follows it.
        rec.ui.clear();
        ASSERT_TRUE(parselabels::selectitem(testutil::editorState(), testutil::editorDocument(), c.line));
        applyChange(testutil::editorLayout(), QString::fromLatin1(c.name), QString::fromLatin1(c.value));
        saved();
        EXPECT_EQ(savedBytes, before);
        // ASSERT, because first() on an empty list is not allowed.
        ASSERT_EQ(messages().size(), 1);
        EXPECT_TRUE(messages().first().contains(QString::fromLatin1(c.named))) << messages().first().toStdString();
    }
}

TEST_F(Writer, NothingSelectedWritesNothing)
{
    open(QByteArray(kSixKinds));
    const QByteArray before = (saved(QStringLiteral("Before")), savedBytes);
    // No selectitem call follows the open, so no item is current. The value "3" holds neither a
    // bar nor a line break, so it cannot set off the message for text that splits a line.
    for (const char *name : {"FontName", "Data", "Left", "Rotation", "LineSize", "ImageData", "BarcodeType"})
        applyChange(testutil::editorLayout(), QString::fromLatin1(name), QStringLiteral("3"));
    saved();
    EXPECT_EQ(savedBytes, before);
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(Writer, BadLinesAndValuesLoadWithoutAChange)
{
    // Lines short of their fields, numbers that are none, unknown kinds.
    const QByteArray layout =
        "<Label|T=0|L=0|A=1|D=1|W=100|H=60|||PW=100|PH=60|>\r<Title=Bad>\r<Header>\r</Header>\r"
        "#Layout items come after this line\r"
        "<Text|X=nan|Y=5|W=40|H=8|Data=Hi|Font=Arial|Size=abc|>\r#Next Item\r"
        "<Barcode|X=1|Y=2|W=3|H=4|Data=1|Type=Code 128|Width=1|Align=Up|Item=100|Humans=|>\r#Next Item\r"
        "<Picture|X=1|Y=1|W=5|H=5|Data=|Scaling=99|>\r#Next Item\r"
        "<Int|X=1|Y=1|W=5|H=5|>\r#Next Item\r<Foo|X=1|>\r#Next Item\r";
    open(layout);
    const QByteArray before = (saved(QStringLiteral("Before")), savedBytes);
    // The items sit on every second line because a "#Next Item" line lies between them: 2 is the
    // Text, 4 the Barcode, 6 the Picture, 8 the Int and 10 the Foo.
    for (int line : {2, 4, 6, 8, 10}) {
        // The result is not checked here, unlike in the tests above: the panels must cope with
        // each line whether or not it could be selected.
        parselabels::selectitem(testutil::editorState(), testutil::editorDocument(), line);
        shell.LoadItem(testutil::editorDocument().item(line));
    }
    EditModeSidebarContainer *p = shell.EditModeSidebarContainer1();
    // The last line loaded was of an unknown kind, and the position field must still hold some
    // text.
    EXPECT_EQ(p->TransformSidebarContainer1()->posXFld()->text().isEmpty(), false);
    // "Size=abc" on a short line: the size box shows 0 and a change of it
    // cannot reach a field the line lacks.
    parselabels::selectitem(testutil::editorState(), testutil::editorDocument(), 2);
    shell.LoadItem(testutil::editorDocument().item(2));
    FontSidebarContainer *font = p->ItemSpecificSidebarContainer1()->TextSidebar1()->FontSidebarContainer1();
    EXPECT_EQ(font->FontSize(), 0);
    // 1 is a valid alignment, so only the missing field can stop this write.
    applyChange(testutil::editorLayout(), QStringLiteral("FontAlign"), 1); // field 10 is missing
    saved();
    // One comparison covers both the loading of all five lines and the attempted alignment change.
    EXPECT_EQ(savedBytes, before);
    // Filling the panels from a line must not be reported as an edit by the user.
    EXPECT_TRUE(changes.isEmpty()) << changes.join(',').toStdString();
}

} // namespace
