// The quick report generator: the example byte for byte and its
// "Down" body; the column line, the selection values and custom captions;
// titles, captions and values that would break the layout text refused; the
// overwrite question; a failed write keeping the old report; and the written
// report read back by the layout loader.
#include "state/enginestate.h"
#include "state/runstate.h"
#include "layout/labelmodel.h"
#include "layout/quickreport.h"
#include "layoutfixture.h"
#include "support/datatitles.h"

#include <QDir>
#include <QFile>

using namespace parselabels;

namespace {

// The base report that the tests below copy and then change one part of. Its barcode field is
// named by caption, so "Code" turns field 0 into the Barcode element while the other two stay
// Text. The selection 7 with "Out" ends up as itemfield7 = 'OUT', the chosen value in capitals.
QuickReport example()
{
    QuickReport r;
    r.kind = QStringLiteral("Items");
    r.fields = {{"0", "Code"}, {"1", "Name"}, {"2", "Serial"}};
    r.barcodeField = QStringLiteral("Code");
    r.title = QStringLiteral("Stock List");
    r.selectionField = QStringLiteral("Status");
    r.selectionNumber = QStringLiteral("7");
    r.selectionValue = QStringLiteral("Out");
    return r;
}

// The expected file, with each line ended by a bare \r. The width of 210 less 10 at either side
// leaves 190, so three columns get 63.33333 each: captions start at 10, 73.33333 and 136.6667,
// while the record's elements start at 0, 63.33333 and 126.6667. Column percentages are cut to
// whole numbers (33%), and the Headings line holds the title, the captions and then blanks up to
// nine entries.
const char *kExample =
    "<Label|T=27|L=10|A=1|D=20|W=210|H=10|SELECT * FROM items WHERE itemfield7 = 'OUT'|halvxitems|PW=210|PL=297||||>\r"
    "<Title=Stock List>\r"
    "<Colwidths|33%|33%|33%|100%|>\r"
    "<Header>\r"
    "<Headings=Stock List|Code|Name|Serial| | | | | |>\r"
    "<Text|X=10|Y=8.5611|W=50.05|H=8.46667|Data=%CompanyInfo0|Font=Helvetica|Size=14|Style=Bold|Align=>\r"
    "<Text|X=60|Y=8.5611|W=140.05|H=8.46667|Data=\"Stock List at //DATE\"|Font=Helvetica|Size=14|Style=Bold|Align=Right>\r"
    "<Line|X=0|Y=18.5611|W=210|H=1|WW=2||||>\r"
    "<Line|X=0|Y=17.5611|W=210|H=1|WW=1||||>\r"
    "<Text|X=10|Y=19.5611|W=63.33333|H=6|Data=\"Code\"|Font=Helvetica|Size=10|Style=Bold|Align=Left>\r"
    "<Text|X=73.33333|Y=19.5611|W=63.33333|H=6|Data=\"Name\"|Font=Helvetica|Size=10|Style=Bold|Align=Left>\r"
    "<Text|X=136.6667|Y=19.5611|W=63.33333|H=6|Data=\"Serial\"|Font=Helvetica|Size=10|Style=Bold|Align=Left>\r"
    "</Header>\r"
    "<Barcode|X=0|Y=0|W=80|H=10|Data=[itemfield0]|Type=Code 128|Width=63.33333|Align=Centre|Item=0>\r"
    "<Text|X=63.33333|Y=0|W=63.33333|H=10|Data=[itemfield1]|Font=Helvetica|Size=10|Style=|Align=Left|Item=1>\r"
    "<Text|X=126.6667|Y=0|W=63.33333|H=10|Data=[itemfield2]|Font=Helvetica|Size=10|Style=|Align=Left|Item=2>\r"
    "<Footer=25=>\r"
    "<Line|X=0|Y=1.5611|W=210|H=1|WW=1||||>\r"
    "<Text|X=10|Y=2.5611|W=49.05|H=10.46667|Data=\"Page ##\"|Font=Helvetica|Size=14|Style=Bold|Align=>\r"
    "</Footer>\r";

class QuickReportTest : public LayoutTest {
protected:
    void SetUp() override
    {
        LayoutTest::SetUp();
        testutil::defaultDataTitles();
        // These names are written into the label line right after the SELECT, so the expected
        // texts hold only while they are set to these values.
        init::dbNames.itemsbase = QStringLiteral("halvxitems");
        init::dbNames.locbase = QStringLiteral("halvxlocations");
    }
};

TEST_F(QuickReportTest, ExampleByteForByteAndItsDownBody)
{
    ASSERT_TRUE(createquickreport(example(), windows)) << messages().join('\n').toStdString();
    // A successful write also leaves the layout path on the templates folder, in absolute form and
    // with a closing slash.
    EXPECT_EQ(lpath2(), QDir(templates).absolutePath() + QLatin1Char('/'));
    const QByteArray written = testutil::readFile(QDir(templates).filePath(QStringLiteral("Stock List")));
    EXPECT_EQ(written, QByteArray(kExample));

    // The layout reads back as a list report of three columns.
    LabelManager::KorvaneLabelLayout read = readLayoutFile(QDir(templates).filePath("Stock List"));
    EXPECT_EQ(read.title, QStringLiteral("Stock List"));
    // The stored Headings line begins with the title, but the loaded headings begin at the first
    // caption.
    EXPECT_EQ(read.headings.mid(0, 3), QStringList({"Code", "Name", "Serial"}));

    // In the "Down" arrangement the fields are stacked in one cell. A row of 40 less 2 at the top
    // leaves 38, or 12.66667 for each of three fields, which gives the tops 2, 14.66667 and
    // 27.33333. The barcode keeps its height of 10 inside its share, and elements take the full
    // column width of 70.
    QuickReport down = example();
    down.arrangement = QStringLiteral("Down");
    down.rowHeight = QStringLiteral("40");
    down.columnWidth = QStringLiteral("70");
    QString problem;
    const QStringList lines = quickReportLines(down, &problem);
    ASSERT_EQ(lines.size(), 9) << problem.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("<Label|T=10|L=10|A=1|D=20|W=70|H=40|")));
    EXPECT_EQ(lines[4], QStringLiteral("<Headings=Stock List|Code|Name|Serial| | | | | |>"));
    EXPECT_EQ(lines[5], QStringLiteral("</Header>"));
    EXPECT_EQ(lines.mid(6), QStringList({
        "<Barcode|X=0|Y=2|W=80|H=10|Data=[itemfield0]|Type=Code 128|Width=70|Align=Centre|Item=0>",
        "<Text|X=0|Y=14.66667|W=70|H=12.66667|Data=[itemfield1]|Font=Helvetica|Size=10|Style=|Align=Centre|Item=1>",
        "<Text|X=0|Y=27.33333|W=70|H=12.66667|Data=[itemfield2]|Font=Helvetica|Size=10|Style=|Align=Centre|Item=2>"}));
}

TEST_F(QuickReportTest, ColumnsSelectionsAndCaptions)
{
    QuickReport r = example();
    // 100 / 7 is 14.28, cut to 14%; the closing 100% entry stays as it is whatever the shares add
    // up to.
    r.fields = {{"0", "A"}, {"1", "B"}, {"2", "C"}, {"3", "D"}, {"4", "E"}, {"5", "F"}, {"6", "G"}};
    QString problem;
    EXPECT_EQ(quickReportLines(r, &problem).value(2), QStringLiteral("<Colwidths|14%|14%|14%|14%|14%|14%|14%|100%|>"));

    // With "No Selection" the typed text is the value, its case kept and its quote doubled for
    // SQL. In the "When Used" modes the typed text is instead the caption, with the field's own
    // name standing in when it is empty. Custom field 2 fills the second caption slot but is
    // written as %<f3>, one number higher.
    const struct {
        const char *mode, *typed, *condition, *captions;
    } cases[] = {
        {"No Selection", "O'Brien", " WHERE itemfield7 = 'O''Brien'", "||||>"},
        {"No Selection", "", " WHERE itemfield7 = ''", "||||>"},
        {"New", "", " WHERE itemfield7 = 'NEW'", "||||>"},
        {"Empty", "", " WHERE itemfield7 = ''", "||||>"},
        {"Custom Field 2 When Used", "", " WHERE itemfield7 = '%<f3>'", "||Custom Field 2||>"},
        {"Custom Field 3 When Used", "Batch", " WHERE itemfield7 = '%<f4>'", "|||Batch|>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        r = example();
        r.selectionValue = QString::fromLatin1(c.mode);
        r.typedValue = QString::fromLatin1(c.typed);
        const QString header = quickReportLines(r, &problem).value(0);
        // The closing "|" ends the SQL part, so extra text after the condition would fail the
        // check too.
        EXPECT_TRUE(header.contains(QStringLiteral("SELECT * FROM items") + QString::fromLatin1(c.condition) + "|"))
            << header.toStdString();
        EXPECT_TRUE(header.endsWith(QStringLiteral("PL=297") + QString::fromLatin1(c.captions))) << header.toStdString();
    }
    // No selection field: the whole table; locations count from 75.
    r = example();
    // The number 7 and the value "Out" are still set here; the empty field name alone drops the
    // WHERE.
    r.selectionField.clear();
    EXPECT_TRUE(quickReportLines(r, &problem).value(0).contains(QStringLiteral("|SELECT * FROM items|halvxitems|")));
    r = example();
    r.kind = QStringLiteral("Locations");
    // Location numbers have 75 taken off: 75 becomes locfield0 and 77 becomes locfield2. The
    // barcode field is still "Code", which matches no caption here, so "Room" is drawn as text,
    // one column over the whole 190.
    r.fields = {{"75", "Room"}};
    r.selectionNumber = QStringLiteral("77");
    const QStringList l = quickReportLines(r, &problem);
    EXPECT_TRUE(l.value(0).contains(QStringLiteral("FROM locations WHERE locfield2 = 'OUT'|halvxlocations|")));
    // Index 9 is the first caption, after five opening lines, two texts and two rules; index 10
    // closes the header, so 11 is the first record element.
    EXPECT_EQ(l.value(9), QStringLiteral("<Text|X=10|Y=19.5611|W=190|H=6|Data=\"Room\"|Font=Helvetica|Size=10|Style=Bold|Align=Left>"));
    EXPECT_TRUE(l.value(11).contains(QStringLiteral("|W=190|H=10|Data=[locfield0]|"))) << l.value(11).toStdString();
}

// A title as long as a file name can be (255 bytes) is written, and again
// over itself after the question, nothing left beside it.
TEST_F(QuickReportTest, AReportOfTheLongestTitleIsWrittenAgain)
{
    QuickReport r = example();
    r.title = QString(255, QLatin1Char('R'));
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again);
        // Cleared on each pass, so the count below covers this write alone: no question for a new
        // file, one for the existing file.
        rec.ui.events.clear();
        rec.ui.answers.push_back(ui::Answer::Yes);
        EXPECT_TRUE(createquickreport(r, windows)) << messages().join('\n').toStdString();
        EXPECT_EQ(rec.ui.questions().size(), again ? 1 : 0);
        EXPECT_TRUE(testutil::readFile(QDir(templates).filePath(r.title)).startsWith("<Label|T=27|"));
        // Hidden files are listed as well, so a leftover temporary file would show. At 255 bytes
        // the title leaves no room for a helper file named by adding a suffix to it.
        EXPECT_EQ(QDir(templates).entryList(QDir::Files | QDir::Hidden), QStringList{r.title});
    }
}

TEST_F(QuickReportTest, RefusalsAndTheOverwriteQuestion)
{
    // Each row spoils one input. "|" separates the parts of a layout line, ">" closes it and \r
    // ends it, so none of them may come from the user; titles are also file names, which rules out
    // path separators and a leading dot.
    const struct {
        const char *title, *caption, *typed, *message;
    } refused[] = {
        {"", "Code", "", "You have not entered a title for the report"},
        {"../up", "Code", "", "cannot be used"},
        {"a/b", "Code", "", "cannot be used"},
        {"a\\b", "Code", "", "cannot be used"},
        {".hidden", "Code", "", "cannot be used"},
        {"bell\a", "Code", "", "cannot be used"},
        {"a|b", "Code", "", "cannot be used"},
        {"a>b", "Code", "", "cannot be used"},
        {"Fine", "Co|de", "", "The field caption"},
        {"Fine", "Code", "x>y", "The value"},
        {"Fine", "Code", "two\rlines", "The value"},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.title);
        QuickReport r = example();
        r.title = QString::fromLatin1(c.title);
        r.fields[0].name = QString::fromLatin1(c.caption);
        // Keeps the barcode choice out of these cases, as the caption changes from row to row.
        r.barcodeField.clear();
        r.typedValue = QString::fromLatin1(c.typed);
        // This is the mode in which the typed value reaches the SELECT.
        r.selectionValue = QStringLiteral("No Selection");
        rec.ui.events.clear();
        EXPECT_FALSE(createquickreport(r, windows));
        ASSERT_EQ(messages().size(), 1);
        EXPECT_TRUE(messages().first().contains(QLatin1String(c.message))) << messages().first().toStdString();
    }
    // Checked before any report is planted below, so the folder must still be empty after every
    // refusal.
    EXPECT_EQ(QDir(templates).entryList(QDir::Files | QDir::Hidden), QStringList());
    QuickReport none = example();
    none.fields.clear();
    rec.ui.events.clear();
    EXPECT_FALSE(createquickreport(none, windows));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("You have not set any fields for the report")});

    // No keeps the old file byte for byte; Yes replaces it.
    const QString path = QDir(templates).filePath(QStringLiteral("Stock List"));
    ASSERT_TRUE(testutil::writeFile(path, "old report"));
    rec.ui.answers.push_back(ui::Answer::No);
    EXPECT_FALSE(createquickreport(example(), windows));
    EXPECT_EQ(testutil::readFile(path), QByteArray("old report"));
    // An ASSERT, since last() may not be called on an empty list.
    ASSERT_FALSE(rec.ui.questions().isEmpty());
    EXPECT_EQ(rec.ui.questions().last(),
              QStringLiteral("This report already exists\rAre you sure you wish to overwrite it"));
    rec.ui.answers.push_back(ui::Answer::Yes);
    EXPECT_TRUE(createquickreport(example(), windows));
    EXPECT_EQ(testutil::readFile(path), QByteArray(kExample));

    // A folder that cannot be written (immutable, so root cannot either):
    // the message, and the old report whole.
    ASSERT_TRUE(testutil::writeFile(path, "old report"));
    // On a folder this flag stops entries from being created, renamed or removed, but not writing
    // into a file already there. The refusal expected below therefore depends on the report being
    // written through a new entry rather than over the old file in place.
    if (testutil::run(QStringLiteral("chattr"), {QStringLiteral("+i"), templates}) != 0)
        HX_MISSING("chattr is not available here");
    rec.ui.events.clear();
    rec.ui.answers.push_back(ui::Answer::Yes);
    // The result is kept and the flag taken off before anything is checked: an ASSERT that
    // returned early would leave a folder that cannot be cleaned up.
    const bool written = createquickreport(example(), windows);
    testutil::run(QStringLiteral("chattr"), {QStringLiteral("-i"), templates});
    EXPECT_FALSE(written);
    EXPECT_EQ(testutil::readFile(path), QByteArray("old report"));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().startsWith(QStringLiteral("The report \"Stock List\" could not be written")));
}

} // namespace
