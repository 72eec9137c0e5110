// Numbers far outside what a layout means, as a file someone sends may hold
// them: the header's counts and page size, a CSV column number, an older
// text element's size, a serial counter and its length, a print-time field
// number, a running total and a quick report's field number. Each is read
// held to its range (huge ones to the largest, NaN and infinity to 0), as the
// layout object model reads its counts, and nothing overflows on the way: a
// run under UBSan (float-cast-overflow included) reports nothing.
#include "state/enginestate.h"
#include "layout/datatext.h"
#include "layout/labelmodel.h"
#include "layout/loader.h"
#include "layout/quickreport.h"
#include "layout/rtf.h"
#include "layoutfixture.h"
#include "support/datatitles.h"
#include "support/qtprint.h"
#include "records/openlayout.h"

#include <QRegularExpression>
#include <limits>
#include "support/editorlayout.h"

using namespace parselabels;

namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();
const QString k400Nines(400, QLatin1Char('9'));

// A number as a layout writes it and the whole number it is read as.
struct NumberCase {
    QString text;
    int want;
};

const QList<NumberCase> &numberCases()
{
    static const QList<NumberCase> cases = {
        {QStringLiteral("3"), 3},
        {QStringLiteral("-7.9"), -7},
        {QStringLiteral("2147483647"), kMax},
        {QStringLiteral("2147483648"), kMax},
        {QStringLiteral("99999999999"), kMax},
        {QStringLiteral("99999999999999999999"), kMax},
        {QStringLiteral("-2147483648"), kMin},
        {QStringLiteral("-99999999999"), kMin},
        {k400Nines, 0},                                     // infinity
        {QStringLiteral("-") + k400Nines, 0},               // minus infinity
        {QStringLiteral("1.") + k400Nines, 0},              // NaN
        {QStringLiteral("x"), 0},
    };
    return cases;
}

QString dataOf(const QString &element) { return element.section(QLatin1Char('|'), 5, 5).section(QLatin1Char('='), 1); }

} // namespace

class HugeNumbers : public LayoutTest {};

TEST_F(HugeNumbers, ALayoutFileReadsItsNumbersHeldToTheirRange)
{
    windows.installControls();
    windows.page = [] { return 2; };
    for (const NumberCase &c : numberCases()) {
        SCOPED_TRACE(c.text.left(30).toStdString());
        const QString v = c.text;
        const QString text = QStringLiteral("<Label|T=0|L=0|A=%1|D=%1|W=50|H=25|SELECT * FROM csv|~|PW=%1|PH=%1|>\r"
                                            "<Header>\r</Header>\r"
                                            "<Barcode|X=1|Y=1|W=40|H=10|Data=~CSV Column Item %1~|Type=Code 128|>\r"
                                            "<Text|X=1|Y=1|W=9|H=9|Data=a|Font=Arial|Size=%1|Style=|Align=Left>\r")
                                 .arg(v);
        const QString path = put(QStringLiteral("Huge"), text.toUtf8());
        // Opened in the layout editor, which reads the header line too.
        SetLabelLayoutName(testutil::editorDocument(), nullptr, path);
        loadtemplate(testutil::editorLayout(), testutil::editorLayout().run, path, false);

        EXPECT_EQ(testutil::editorDocument().lacross, c.want);
        EXPECT_EQ(testutil::editorDocument().ldown, c.want);
        EXPECT_EQ(testutil::editorDocument().pagewidth.mm.value, c.want);
        EXPECT_EQ(testutil::editorDocument().pageheight.mm.value, c.want);
        EXPECT_EQ(testutil::editorDocument().gfieldnums, QList<int>{c.want});
        // The object model reads the same counts the same way.
        ASSERT_TRUE(LabelManager::CurrentLabelLayout(testutil::editorDocument()));
        EXPECT_EQ(LabelManager::CurrentLabelLayout(testutil::editorDocument())->itemsAcross, c.want);
        EXPECT_EQ(LabelManager::CurrentLabelLayout(testutil::editorDocument())->itemsDown, c.want);

        // The older text element's size, no larger than styled text holds.
        ASSERT_TRUE(testutil::editorDocument().items().value(2).startsWith(QLatin1String("<Text"))) << testutil::editorDocument().items().join('\n').toStdString();
        const rtf::Document d = rtf::read(dataOf(testutil::editorDocument().items()[2]));
        ASSERT_FALSE(d.paragraphs.isEmpty());
        EXPECT_EQ(d.paragraphs[0].runs.value(0).halfPoints, qBound(0, c.want, 1638) * 2);
    }
}

TEST_F(HugeNumbers, DataTextNumbersHeldToTheirRange)
{
    windows.installControls();
    testutil::editorDocument().printFields.customFldLst = {{"Batch", "77"}};
    testutil::editorLayout().run.globtotal = QStringList(101, QString());
    // The print-time fields: the sidebar's rows, or on the record list page
    // its criteria entries (here each entry's own index).
    windows.text = [](const QString &name, int index) {
        return name == QLatin1String("labstart") ? QStringLiteral("entry %1").arg(index) : QString();
    };
    const struct {
        QString text;
        QString want, wantOnList;
    } cases[] = {
        {QStringLiteral("%f2%"), QStringLiteral("77"), QStringLiteral("entry 5")},
        {QStringLiteral("%f99999999999%"), QString(), QString()},
        {QStringLiteral("%f-99999999999%"), QString(), QStringLiteral("entry -2147483645")},
        {QStringLiteral("%f2147483647%"), QString(), QString()},
        {QStringLiteral("%f2147483645%"), QString(), QString()},
        {QStringLiteral("%f-2147483648%"), QString(), QStringLiteral("entry -2147483645")},
        {QStringLiteral("%f") + k400Nines + QLatin1Char('%'), QString(), QStringLiteral("entry 3")},
        {QStringLiteral("%/VR99999999999%"), QString(), QString()},  // no such total
        {QStringLiteral("~CSV Column Item 99999999999~"), QString(), QString()},
    };
    for (int page : {0, 3}) {
        windows.page = [page] { return page; };
        for (const auto &c : cases)
            EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, nullptr, c.text, nullptr, 0, c.text, 0), page == 3 ? c.wantOnList : c.want)
                << c.text.left(30).toStdString() << " on page " << page;
    }
    windows.page = {};

    // A running total far past the 64-bit range.
    testutil::editorLayout().run.globtotal[1] = QStringLiteral("99999999999999999999");
    testutil::editorLayout().run.globtotal[2] = QStringLiteral("-99999999999999999999");
    testutil::editorLayout().run.globtotal[3] = k400Nines;
    EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, nullptr, QStringLiteral("%/VR1%"), nullptr, 0, {}, 0), QStringLiteral("9223372036854775807"));
    EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, nullptr, QStringLiteral("%/VR2%"), nullptr, 0, {}, 0), QStringLiteral("-9223372036854775808"));
    EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, nullptr, QStringLiteral("%/VR3%"), nullptr, 0, {}, 0), QStringLiteral("0"));
}

TEST_F(HugeNumbers, SerialCountersHeldToTheirRange)
{
    const QString max64 = QStringLiteral("9223372036854775807");
    const struct {
        QString spec;
        int mode;
        bool screen;
        QString want;
        QString after;  // the spec on the line afterwards
    } cases[] = {
        // Past the 64-bit range: shown as written, never counted on.
        {QStringLiteral("A.99999999999999999999.B.999999999999999999999.1.23"), 2, false,
         QStringLiteral("A0099999999999999999999B"), QStringLiteral("A.99999999999999999999.B.999999999999999999999.1.23")},
        {QStringLiteral(".-99999999999999999999..9.1.25"), 2, false, QStringLiteral("00000-99999999999999999999"),
         QStringLiteral(".-99999999999999999999..9.1.25")},
        // On screen the label number is added and stops at the end of the range.
        {QStringLiteral("A.99999999999999999999.B.9.1.30"), 0, true, QStringLiteral("A0000000000") + max64 + "B",
         QStringLiteral("A.99999999999999999999.B.9.1.30")},
        {QStringLiteral(".9223372036854775806..") + k400Nines + QStringLiteral(".1.19"), 0, true, "0" + max64,
         QStringLiteral(".9223372036854775806..") + k400Nines + QStringLiteral(".1.19")},
        // The length: huge pads with every zero there is; negative, NaN or infinite shows nothing.
        {QStringLiteral(".5..9.1.99999999999"), 0, false, QString(29, QLatin1Char('0')) + "5",
         QStringLiteral(".5..9.1.99999999999")},
        {QStringLiteral(".5..9.1.-99999999999"), 0, false, QString(), QStringLiteral(".5..9.1.-99999999999")},
        {QStringLiteral(".5..9.1.") + k400Nines, 0, false, QString(), QStringLiteral(".5..9.1.") + k400Nines},
        // A counter near the end of the range counts on.
        {QStringLiteral(".-9000000000000000000..9.1.21"), 2, false, QStringLiteral("00-9000000000000000000"),
         QStringLiteral(".-8999999999999999999..9.1.21")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.spec.left(60).toStdString());
        const QString data = QStringLiteral("Serial ^\u00a7%1\u00a7").arg(c.spec);
        testutil::editorDocument().setItems({QStringLiteral("<Text|1|2|30|5|Data=%1|F=Arial").arg(data)});
        testutil::editorLayout().run.onscreen = c.screen;
        testutil::editorDocument().source.labelno = 3;
        EXPECT_EQ(builddata(testutil::editorLayout(), testutil::editorLayout().run, nullptr, data, nullptr, 0, data, c.mode), QStringLiteral("Serial ") + c.want);
        EXPECT_EQ(testutil::editorDocument().items()[0], QStringLiteral("<Text|1|2|30|5|Data=Serial ^\u00a7%1\u00a7|F=Arial").arg(c.after));
    }
}

TEST_F(HugeNumbers, QuickReportFieldNumbersHeldToTheirRange)
{
    testutil::defaultDataTitles();
    init::dbNames.itemsbase = QStringLiteral("halvxitems");
    init::dbNames.locbase = QStringLiteral("halvxlocations");
    const struct {
        const char *kind, *number, *column;
    } cases[] = {
        {"Items", "7", "itemfield7"},
        {"Items", "99999999999999999999", "itemfield2147483647"},
        {"Items", "-99999999999999999999", "itemfield-2147483648"},
        {"Locations", "77", "locfield2"},
        {"Locations", "-9223372036854775808", "locfield-2147483723"},
        {"Locations", "9223372036854775807", "locfield2147483572"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        QuickReport r;
        r.kind = QString::fromLatin1(c.kind);
        r.fields = {{QString::fromLatin1(c.number), QStringLiteral("Field")}};
        r.title = QStringLiteral("Huge");
        r.selectionField = QStringLiteral("Field");
        r.selectionNumber = QString::fromLatin1(c.number);
        r.selectionValue = QStringLiteral("Out");
        QString problem;
        const QStringList lines = quickReportLines(r, &problem);
        ASSERT_FALSE(lines.isEmpty()) << problem.toStdString();
        EXPECT_TRUE(lines[0].contains(QStringLiteral(" WHERE %1 = 'OUT'|").arg(QLatin1String(c.column))))
            << lines[0].toStdString();
        // The field's element names the same column.
        const QRegularExpression named(QRegularExpression::escape(QLatin1String(c.column)) + QStringLiteral("(?!\\d)"));
        EXPECT_TRUE(lines.mid(1).join(QLatin1Char('\n')).contains(named)) << lines.join(QLatin1Char('\n')).toStdString();
    }
}
