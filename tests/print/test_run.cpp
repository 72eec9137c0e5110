// The print run over layouts: what it places, exports and numbers, and how
// it ends on bad input.
#include "printfixture.h"

#include "layout/parselabel.h"
#include "records/openlayout.h"

#include <QFileInfo>
#include "support/editorlayout.h"

using namespace printtest;
namespace pl = parselabels;

namespace {

// The cases write a layout, load it with open() and drive a print run, mostly through exportRun()
// and otherwise by calling printrun directly. They then compare the exact bytes written, the
// messages recorded in rec.ui and the state left behind. What they share is the editor's document
// and layout: row source settings such as csvrepeat and the serial range are set there after
// open() and before the run that reads them. The counter indraw() has to be back at 0 when a run
// ends, because a run that finds it raised does nothing.
class Run : public PrintTest {};

TEST_F(Run, ExportLinesAreQuotedOneWriterForEveryLine)
{
    // The middle column needs quotes in both rows: "B,C" holds the separator, and x"y, z holds a
    // quote as well, which is doubled inside the field. Rows come in ending with CR LF and go out
    // ending with CR alone.
    const QString data = csv(QStringLiteral("items.csv"), "A,\"B,C\",D\r\nE,\"x\"\"y, z\",F\r\n");
    open(layout(QStringLiteral("Export"), data, QString(),
                {QStringLiteral("~CSV Column Item 1~"), QStringLiteral("~CSV Column Item 2~"),
                 QStringLiteral("~CSV Column Item 3~")}));
    EXPECT_EQ(exportRun(), QByteArray("A,\"B,C\",D\rE,\"x\"\"y, z\",F\r"));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_EQ(pl::indraw(), 0);
    EXPECT_FALSE(rec.ui.progressOpen);
    // Mode -4 separates with tabs and writes the values raw: the same cell that went out above as
    // "x""y, z" is now x"y, z, with its comma and single quote untouched.
    EXPECT_EQ(exportRun(-4), QByteArray("A\tB,C\tD\rE\tx\"y, z\tF\r"));
}

TEST_F(Run, ASerialRangeNumbersEachLabelOnce)
{
    open(layout(QStringLiteral("Serials"), QString(), QStringLiteral("*"), {QStringLiteral("%*i%")}, 1, 2));
    // First and Last are both included, so 1 to 3 gives three lines, padded to six digits. The
    // layout holds two labels a page, so the third serial also proves that counting goes on over
    // the page break.
    testutil::editorDocument().printFields.customFldLst = {{QStringLiteral("First"), QStringLiteral("1")}, {QStringLiteral("Last"), QStringLiteral("3")}};
    EXPECT_EQ(exportRun(), QByteArray("000001\r000002\r000003\r"));
}

TEST_F(Run, ARunsCountersSerialAndFaultsEndWithItWhatItLearnsOfTheLayoutStays)
{
    // The layout's own values between runs (what the canvas and the record
    // list read).
    pl::RunState &idle = testutil::editorLayout().run;
    // These values are ones the run below would not arrive at by itself, so a counter or fault
    // list leaking out of it shows as a changed value.
    idle.ipage = idle.pagenumber = 7;
    idle.globcount = QStringLiteral("idle");
    idle.datafaults = QStringList{QStringLiteral("earlier")};
    idle.scaler = 2.5;
    open(layout(QStringLiteral("Serials"), QString(), QStringLiteral("*"), {QStringLiteral("%*i%")}, 1, 2));
    testutil::editorDocument().printFields.customFldLst = {{QStringLiteral("First"), QStringLiteral("1")}, {QStringLiteral("Last"), QStringLiteral("3")}};
    EXPECT_EQ(exportRun(), QByteArray("000001\r000002\r000003\r"));
    EXPECT_FALSE(pl::runUnderWay());
    EXPECT_EQ(idle.ipage, 7);
    EXPECT_EQ(idle.pagenumber, 7);
    EXPECT_EQ(idle.globcount, QStringLiteral("idle"));
    EXPECT_EQ(idle.datafaults, QStringList{QStringLiteral("earlier")});
    EXPECT_TRUE(idle.serialstring.isEmpty()) << idle.serialstring.toStdString();
    EXPECT_EQ(idle.scaler, 2.5);
    // A run starts from the state it is started from; a field reference
    // evaluated and a serial number moved on in the layout outlive it.
    idle.hasupdated = 0;
    // Both fields start at the opposite of what the scope sets, so the checks after the block can
    // only pass if the scope wrote them back.
    idle.databaseOn = false;
    {
        // The scope works on a state of its own that starts with the idle values (scaler 2.5) and
        // marks only that one as under way. Its end at the closing brace does the handing back, so
        // the checks on idle must stay after the block: ipage 3 is dropped and idle keeps 7, while
        // hasupdated and databaseOn come through.
        pl::RunScope run(idle);
        EXPECT_TRUE(pl::runUnderWay());
        EXPECT_TRUE(run.state().underWay);
        EXPECT_FALSE(idle.underWay);
        EXPECT_EQ(run.state().scaler, 2.5);
        run.state().ipage = 3;
        run.state().hasupdated = 1;
        run.state().databaseOn = true;
    }
    EXPECT_FALSE(pl::runUnderWay());
    EXPECT_EQ(idle.ipage, 7);
    EXPECT_EQ(idle.hasupdated, 1);
    EXPECT_TRUE(idle.databaseOn);
}

TEST_F(Run, ALayoutWithoutDataExportsItsOnePageAfterAQueryLayoutToo)
{
    open(layout(QStringLiteral("Plain"), QString(), QString(), {QStringLiteral("\"Hello\"")}, 1, 2));
    // With neither data nor query the run fills one page, and at two labels a page that makes two
    // lines.
    EXPECT_EQ(exportRun(), QByteArray("Hello\rHello\r"));
    // A serial-number layout (a query) leaves its mode behind; the next
    // layout without a query does not take it over.
    open(layout(QStringLiteral("Numbers"), QString(), QStringLiteral(","), {QStringLiteral("\"N\"")}));
    EXPECT_EQ(exportRun(), QByteArray("N\r"));
    open(layout(QStringLiteral("Plain"), QString(), QString(), {QStringLiteral("\"Hello\"")}, 1, 2));
    EXPECT_EQ(exportRun(), QByteArray("Hello\rHello\r"));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

TEST_F(Run, TheChosenRowsPrintWithTheirCopiesColumn)
{
    const QString data = csv(QStringLiteral("rows.csv"), "R0,1\r\nR1,2\r\nR2,5\r\nR3,0\r\nR4\r\n");
    open(layout(QStringLiteral("Rows"), data, QString(), {QStringLiteral("~CSV Column Item 1~")}));
    // Rows 1, 3 and 4 chosen, the copies in column 2: 0 and a missing
    // value count as one copy.
    testutil::editorDocument().source.csvrepeat = 2;
    // Row tags count from 0 while csvrepeat counts columns from 1. Row 1 has a 2 and comes twice,
    // row 3 has a 0 and row 4 no second column, so each comes once. Row 2 asks for five copies but
    // is not chosen.
    EXPECT_EQ(exportRun(-2, {1, 3, 4}), QByteArray("R1\rR1\rR3\rR4\r"));
    // Without a choice every row, each once.
    testutil::editorDocument().source.csvrepeat = -1;
    EXPECT_EQ(exportRun(), QByteArray("R0\rR1\rR2\rR3\rR4\r"));
}

TEST_F(Run, BadInputIsToldAndLeavesNoRunStateOrFile)
{
    const QString missing = support.file(QStringLiteral("missing.csv"));
    const QString txt = csv(QStringLiteral("rows.txt"), "a,b\r\n");
    const struct {
        QString source;
        QString message;
    } cases[] = {
        {missing, QStringLiteral("The data file \"missing.csv\" cannot be found; nothing was printed.")},
        {txt, QStringLiteral("The data file \"rows.txt\" is not a .csv file; nothing was printed.")},
    };
    for (const auto &c : cases) {
        // Cleared for each case, so the comparison below proves that exactly one message was given
        // for this source.
        rec.ui.clear();
        open(layout(QStringLiteral("Bad"), c.source, QString(), {QStringLiteral("~CSV Column Item 1~")}));
        EXPECT_EQ(exportRun(), QByteArray());
        // Empty bytes from exportRun() could also come from an empty file, so the absence of the
        // file is checked separately.
        EXPECT_FALSE(QFileInfo::exists(answers.file)) << c.source.toStdString();
        EXPECT_EQ(rec.ui.messages(), QStringList{c.message});
        EXPECT_EQ(pl::indraw(), 0);
        EXPECT_FALSE(rec.ui.progressOpen);
    }

    // A file that is no layout.
    rec.ui.clear();
    const QString notLayout = csv(QStringLiteral("NotALayout"), "<Title=x>\r<Text|X=1|Y=1|W=1|H=1|Data=a|>\r");
    // Path and text are set by hand instead of through open(), so it is the run itself that has to
    // refuse the layout.
    testutil::editorDocument().file.labellayoutname = notLayout;
    testutil::editorDocument().setText(QStringLiteral("<Title=x>\r"));
    EXPECT_EQ(exportRun(), QByteArray());
    EXPECT_EQ(rec.ui.lastMessage(), QString::fromLatin1(pl::kInvalidLayout));
    EXPECT_EQ(pl::indraw(), 0);
}

TEST_F(Run, AnExportThatCannotBeWrittenIsReported)
{
    const QString data = csv(QStringLiteral("items.csv"), "A,B\r\n");
    open(layout(QStringLiteral("Export"), data, QString(), {QStringLiteral("~CSV Column Item 1~")}));
    // A folder that cannot be made: its parent is a file.
    const QString blocker = csv(QStringLiteral("blocker"), "x");
    answers.file = blocker + QStringLiteral("/out.csv");
    QString query;
    printrun::run(testutil::editorLayout(), testutil::editorLayout().run, nullptr, query, -2, 0, 0, nullptr,
                  answers);
    // An assertion, so that the case stops here when no message was recorded, before the last one
    // is read.
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(rec.ui.lastMessage().startsWith(QStringLiteral("The export file \"out.csv\" could not be written")))
        << rec.ui.lastMessage().toStdString();
    EXPECT_EQ(pl::indraw(), 0);
    EXPECT_FALSE(rec.ui.progressOpen);
}

TEST_F(Run, ACancelledSaveDialogWritesNothingAndARunUnderWayIsNotEntered)
{
    const QString data = csv(QStringLiteral("items.csv"), "A,B\r\n");
    open(layout(QStringLiteral("Export"), data, QString(), {QStringLiteral("~CSV Column Item 1~")}));
    // An empty file name stands for the cancelled dialog.
    answers.file.clear();
    QString query;
    printrun::run(testutil::editorLayout(), testutil::editorLayout().run, nullptr, query, -2, 0, 0, nullptr,
                  answers);
    // The whole event list is checked, not just the messages.
    EXPECT_TRUE(rec.ui.events.isEmpty());
    EXPECT_EQ(pl::indraw(), 0);

    // A repaint asked for during a run's yield returns at once.
    pl::indraw() = 1;
    answers.file = support.file(QStringLiteral("again.csv"));
    printrun::run(testutil::editorLayout(), testutil::editorLayout().run, nullptr, query, -2, 0, 0, nullptr,
                  answers);
    EXPECT_FALSE(QFileInfo::exists(answers.file));
    // The refused call must leave the counter alone, since it belongs to the run already going.
    EXPECT_EQ(pl::indraw(), 1);
    // The counter outlives the call, so a 1 left here would make later runs return without
    // printing.
    pl::indraw() = 0;
}

TEST_F(Run, ACancelledPrintDialogLeavesTheLabelSerialAlone)
{
    open(layout(QStringLiteral("Plain"), QString(), QString(), {QStringLiteral("\"Hello\"")}));
    answers.print = false;
    printrun::printerprintlabel(testutil::editorLayout(), testutil::editorLayout().run, answers);
    // One dialog shown proves that the run got as far as asking, so the unchanged serial below is
    // due to the cancel and not to an earlier stop.
    EXPECT_EQ(answers.printDialogs, 1);
    EXPECT_EQ(init::prefsdictionary.Value(QStringLiteral("labserialstart")).toString(), QStringLiteral("0001"));
    EXPECT_TRUE(rec.ui.events.isEmpty());
}

TEST_F(Run, AMovedSerialIsWrittenBackIntoTheLayoutWithItsMark)
{
    const QString path = layout(QStringLiteral("Counter"), QString(), QString(), {QStringLiteral("\"Hello\"")});
    open(path);
    // Set by hand in place of a run that moved a serial on; the layout's own text has no serial
    // code. This flag is what makes the print write the layout file again.
    testutil::editorLayout().run.hasupdated = 1;
    const QString pdf = support.file(QStringLiteral("out.pdf"));
    QString error;
    ASSERT_TRUE(printrun::printCurrentLayout(testutil::editorLayout(), pdf, QString(), 0, &error)) << error.toStdString();
    EXPECT_TRUE(testutil::readFile(path).startsWith("\xEF\xBB\xBF<Label|"));
    EXPECT_TRUE(testutil::readFile(pdf).startsWith("%PDF"));

    // A layout that cannot be written again is told, and kept whole.
    const QString blocker = csv(QStringLiteral("blocker"), "x");
    testutil::editorDocument().file.labellayoutname = blocker + QStringLiteral("/Counter");
    // The print still succeeds: a failed save is told as a message and does not turn the result to
    // false.
    ASSERT_TRUE(printrun::printCurrentLayout(testutil::editorLayout(), pdf, QString(), 0, &error));
    EXPECT_TRUE(rec.ui.lastMessage().startsWith(QStringLiteral("The layout \"Counter\" could not be saved")))
        << rec.ui.lastMessage().toStdString();
}

} // namespace
