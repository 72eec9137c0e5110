// The print run's numbers: sheet origins, the footer's top, start fields,
// serial numbers and the export lines.
#include "state/dictionary.h"
#include "state/enginestate.h"
#include "layout/reportcalc.h"
#include "print/printrun.h"
#include "support/testutil.h"
#include "records/openlayout.h"

#include <QBuffer>

#include <gtest/gtest.h>
#include "support/editorlayout.h"

using namespace printrun;
namespace pl = parselabels;

namespace {

// GoogleTest builds a new fixture object for every test, so each one gets its own support folder
// before its body runs.
class Numbers : public ::testing::Test {
protected:
    testutil::SupportFolder support;
};

TEST_F(Numbers, LabelOriginsStandEdgeToEdgeInWholeUnits)
{
    testutil::editorLayout().run.scaler = 1;
    using lengths::Millimetres;
    testutil::editorDocument().lleft.set(Millimetres(7.2)), testutil::editorDocument().ltop.set(Millimetres(15.1));
    testutil::editorDocument().lwidth.set(Millimetres(63.5)), testutil::editorDocument().lheight.set(Millimetres(38.1));
    testutil::editorDocument().lmarg = lengths::Dots(0), testutil::editorDocument().tmarg = lengths::Dots(0);
    // Column and row count from 1, in units of 1/72 inch, with fractions cut off: 7.2 mm is 20.4
    // and gives 20, 15.1 mm is 42.8 and gives 42. A label is exactly 180 by 108 units, so column
    // 2, row 3 starts at 20 + 180 = 200 and 42 + 2 * 108 = 258.
    EXPECT_EQ(labelOrigin(testutil::editorDocument(), testutil::editorLayout().run, 1, 1), QPoint(20, 42));
    EXPECT_EQ(labelOrigin(testutil::editorDocument(), testutil::editorLayout().run, 2, 3), QPoint(200, 258));
    // The editor's scroll offsets move every origin.
    testutil::editorDocument().lmarg = lengths::Dots(-100), testutil::editorDocument().tmarg = lengths::Dots(-50);
    // The offsets apply to the origin as already cut: 20 - 100 = -80 and 42 - 50 = -8. Cutting
    // 42.8 - 50 = -7.2 towards zero afterwards would give -7.
    EXPECT_EQ(labelOrigin(testutil::editorDocument(), testutil::editorLayout().run, 1, 1), QPoint(-80, -8));
}

TEST_F(Numbers, TheFooterSitsAtTheBottomOfThePrintersPaper)
{
    testutil::editorDocument().foothei = 20;
    testutil::editorDocument().pageheight.set(lengths::Millimetres(250));
    // 842 points are 297.04 mm, less the 20 mm footer. With -1 as the second argument the points
    // are ignored and the layout's own page height counts: 250 - 20 = 230.
    EXPECT_NEAR(footerTopMm(testutil::editorDocument(), 2, 842), 277.04, 0.005);
    EXPECT_DOUBLE_EQ(footerTopMm(testutil::editorDocument(), -1, 842), 230.0);
}

TEST_F(Numbers, StartFieldsBelowOneOrNotNumbersReadAsOne)
{
    const struct {
        const char *text;
        // Blanks around a number are ignored and a fraction is cut, not rounded: "2.7" gives 2.
        int start;
    } cases[] = {{"", 1}, {"0", 1}, {"-3", 1}, {"ab", 1}, {"2", 2}, {" 3 ", 3}, {"2.7", 2}};
    for (const auto &c : cases)
        EXPECT_EQ(startPosition(QString::fromLatin1(c.text)), c.start) << c.text;
}

TEST_F(Numbers, SerialsCountInExactDecimalsWithoutCuttingDigits)
{
    EXPECT_EQ(padSerial(QStringLiteral("1"), 6), QStringLiteral("000001"));
    EXPECT_EQ(nextSerial(QStringLiteral("000001"), 6), QStringLiteral("000002"));
    // The digit count is a minimum width: a result that outgrows it keeps all its digits.
    EXPECT_EQ(nextSerial(QStringLiteral("999"), 3), QStringLiteral("1000"));
    EXPECT_EQ(padSerial(QStringLiteral("12345"), 3), QStringLiteral("12345"));
    // This value exceeds a 64-bit integer and the exact range of a double, so the carry has to run
    // through the decimal digits themselves.
    EXPECT_EQ(nextSerial(QStringLiteral("99999999999999999999999"), 10), QStringLiteral("100000000000000000000000"));
    // Text that is no number counts as zero, so the next serial is 1, padded to three digits.
    EXPECT_EQ(nextSerial(QStringLiteral("abc"), 3), QStringLiteral("001"));
    // Compared by value: as plain text "0010" would sort before "9", and "007" would differ from
    // "7".
    EXPECT_EQ(compareNumbers(QStringLiteral("0010"), QStringLiteral("9")), 1);
    EXPECT_EQ(compareNumbers(QStringLiteral("007"), QStringLiteral("7")), 0);

    init::prefsdictionary.setValue(QStringLiteral("labdigits"), QStringLiteral("10"));
    init::prefsdictionary.setValue(QStringLiteral("labserialstart"), QStringLiteral("0001"));
    // Reads both preferences and stores the next serial back under labserialstart, padded to
    // labdigits: 0001 becomes 2 in ten digits.
    advanceLabelSerial();
    EXPECT_EQ(init::prefsdictionary.Value(QStringLiteral("labserialstart")).toString(), QStringLiteral("0000000002"));
}

TEST_F(Numbers, ExportLinesQuoteWhatWouldSplitThem)
{
    // An empty list means no choice was made, so every column is written; a short but filled list
    // drops the columns beyond its end.
    const QList<bool> all;
    EXPECT_EQ(csvtext::line({"A", "B,C", "D"}, 3, all, ExportKind::Comma), QStringLiteral("A,\"B,C\",D"));
    EXPECT_EQ(csvtext::line({"x\"y, z"}, 1, all, ExportKind::Comma), QStringLiteral("\"x\"\"y, z\""));
    // A lone carriage return, a lone line feed or a quote is enough to have a field quoted, and
    // inner quotes are doubled.
    EXPECT_EQ(csvtext::line({"a\rb", "c\nd", "e\"f"}, 3, all, ExportKind::Comma),
              QStringLiteral("\"a\rb\",\"c\nd\",\"e\"\"f\""));
    // Tab text is not quoted; each tab, carriage return or line feed becomes one blank, so "\r\n"
    // leaves two.
    EXPECT_EQ(csvtext::line({"A\tB", "C\r\nD"}, 2, all, ExportKind::Tab), QStringLiteral("A B\tC  D"));
    // Only the chosen columns; a column past the choice is not chosen.
    EXPECT_EQ(csvtext::line({"A", "B", "D"}, 3, {true, false, true}, ExportKind::Comma), QStringLiteral("A,D"));
    EXPECT_EQ(csvtext::line({"A", "B", "D"}, 3, {true, true}, ExportKind::Comma), QStringLiteral("A,B"));
    // Headings stand over their columns, written by the same writer.
    const auto heading = [](const QString &header, const QList<bool> &chosen) {
        parselabels::exportChoices().exportHeadings = true;
        parselabels::exportChoices().exportColumns = chosen;
        QBuffer b;
        b.open(QIODevice::WriteOnly);
        parselabels::setheadings(testutil::editorDocument(), testutil::editorLayout().run, header, -2, &b);
        // The choices are shared state, so the column list is emptied again before the next call.
        parselabels::exportChoices().exportColumns.clear();
        return b.data();
    };
    // "Items" opens the Headings line but is no column: the flags start at Id, and the false one
    // drops Place.
    EXPECT_EQ(heading(QStringLiteral("<Header=10>\r<Headings=Items|Id|Name, full|Place|>\r</Header>"), {true, true, false}),
              QByteArray("Id,\"Name, full\"\r"));
    // Before the field chooser was ever used, every heading.
    EXPECT_EQ(heading(QStringLiteral("<Header=10>\r<Headings=Items|Id|Name, full|Place|>\r</Header>"), all),
              QByteArray("Id,\"Name, full\",Place\r"));
    // Without a Headings line nothing is written, not even the closing carriage return.
    EXPECT_EQ(heading(QStringLiteral("<Header=10>\r</Header>"), all), QByteArray());
}

} // namespace
