// The new layout's text as the wizard composes it: the header line for every
// data source and print-time field list, the nine lines after the mark, the
// lengths read in the user's number format and written with ".", and the
// read-back of layouts with any number of print-time fields.
#include "layout/labelmodel.h"
#include "layout/newlayout.h"
#include "layout/templates.h"
#include "records/openlayout.h"
#include "state/labelrun.h"
#include "support/testutil.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "support/editorlayout.h"

using namespace newlayout;

namespace {

const QString kDont = QStringLiteral("Don't Select");

// The worked example: "Asset Tag", one label of 50.8 by 25.4 on the items.
Entries assetTag()
{
    Entries e;
    e.name = QStringLiteral("Asset Tag");
    e.top = e.left = QStringLiteral("0");
    e.across = e.down = QStringLiteral("1");
    e.width = e.pageWidth = QStringLiteral("50.8");
    e.height = e.pageHeight = QStringLiteral("25.4");
    e.sourceCell = 3;
    e.tableCell = 0;
    e.rows = {{QStringLiteral("Batch Number"), kDont, QStringLiteral("No Fields"), QStringLiteral("100")}};
    e.locale = QLocale::c();
    return e;
}

// What follows "|PH=25.4|" in the header line.
QString tail(const Entries &e)
{
    const QString line = headerLine(e);
    const qsizetype at = line.indexOf(QLatin1String("|PH=25.4|"));
    return at < 0 ? line : line.mid(at + 9);
}

} // namespace

TEST(NewLayoutText, AssetTagIsTheMarkAndItsNineLinesByteForByte)
{
    const QByteArray expected =
        "\xEF\xBB\xBF"
        "<Label|T=0|L=0|A=1|D=1|W=50.8|H=25.4|SELECT * FROM items|halvxitems|PW=50.8|PH=25.4|Batch Number^^^100|||>\r"
        "<Title=Asset Tag>\r<Header>\r<Headings=||||||||||>\r</Header>\r#Layout descriptions start\r"
        "#Layout items come after this line\r<Footer=>\r</Footer>\r";
    const QByteArray bytes = layoutBytes(assetTag());
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes.size(), 251); // the example's 248 bytes and the mark
    EXPECT_FALSE(bytes.contains('\n'));

    // The same file as cmp sees it against one written from the example.
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("ours")), theirs = dir.filePath(QStringLiteral("theirs"));
    ASSERT_TRUE(testutil::writeFile(ours, bytes));
    ASSERT_TRUE(testutil::writeFile(theirs, expected));
    EXPECT_EQ(testutil::run(QStringLiteral("cmp"), {ours, theirs}), 0);
}

TEST(NewLayoutText, PrintTimeFieldsEndTheHeaderWithAtLeastThreeFields)
{
    const PrintTimeRow batch{QStringLiteral("Batch"), kDont, QStringLiteral("No Fields"), QStringLiteral("7")};
    const PrintTimeRow size{QStringLiteral("Size"), QStringLiteral("Popup Menu"), QStringLiteral("S~M~L"),
                            QStringLiteral("M")};
    const PrintTimeRow untouched{QStringLiteral("Print Time Field 1"), kDont, QStringLiteral("No Fields"), QString()};
    const struct {
        QList<PrintTimeRow> rows;
        const char *tail;
    } cases[] = {
        {{}, "||||>"},
        {{untouched}, "Print Time Field 1^^^|||>"},
        {{batch, size}, "Batch^^^7|Size^P^S~M~L^M|>"},
        {{batch, size, untouched}, "Batch^^^7|Size^P^S~M~L^M|Print Time Field 1^^^|>"},
        // A pop-up without values writes its placeholder; a blank start is kept.
        {{{QStringLiteral("P"), QStringLiteral("popup menu"), QStringLiteral("No Items"), QStringLiteral(" 1 ")}},
         "P^P^No Items^ 1 |||>"},
        // The record kinds, the users' table read as its key and query.
        {{{QStringLiteral("Who"), QStringLiteral("USERS"), QStringLiteral("Name"), QStringLiteral("x")}},
         "Who^halvxuser~select * from users^Name^x|||>"},
        {{{QStringLiteral("It"), QStringLiteral("items"), QStringLiteral("Serial"), QString()}},
         "It^halvxitem~select * from items^Serial^|||>"},
        {{{QStringLiteral("At"), QStringLiteral("locations"), QStringLiteral("Room"), QString()}},
         "At^halvxloc~select * from locations^Room^|||>"},
        // A source no title matches: the name alone.
        {{{QStringLiteral("  Odd  "), QStringLiteral("books"), QStringLiteral("x"), QStringLiteral("y")}}, "Odd|||>"},
    };
    for (const auto &c : cases) {
        Entries e = assetTag();
        e.rows = c.rows;
        EXPECT_EQ(tail(e), QString::fromLatin1(c.tail));
    }
}

TEST(NewLayoutText, DataSourcesWriteTheirQueryAndSource)
{
    const struct {
        int source, table;
        const char *fields;
    } cases[] = {
        {0, 0, "|Excel|"},     {1, 0, "|ODBC|"},         {2, 0, "|Filemaker|"},
        {3, 1, "SELECT * FROM users|halvxusers|"},   {3, 2, "SELECT * FROM locations|halvxloc|"},
        {3, 7, "||"},          {4, 0, ",||"},           {5, 0, "|~|"},
        {6, 0, ",||"},         {7, 0, ",||"},           {-1, 0, "||"},
    };
    for (const auto &c : cases) {
        Entries e = assetTag();
        e.sourceCell = c.source;
        e.tableCell = c.table;
        EXPECT_TRUE(headerLine(e).contains(QStringLiteral("|H=25.4|") + QString::fromLatin1(c.fields) +
                                           QStringLiteral("PW=50.8")))
            << c.source << " " << c.table << ": " << headerLine(e).toStdString();
    }
}

TEST(NewLayoutText, MarginsAsTypedAndLengthsWithThePoint)
{
    Entries e = assetTag();
    e.name = QStringLiteral("  Shelf Labels  ");
    e.top = QStringLiteral(" 03.50 ");
    e.width = QStringLiteral("50.80");
    const QStringList lines = layoutLines(e);
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("<Label|T=03.50|L=0|A=1|D=1|W=50.8|H=25.4|")));
    EXPECT_EQ(lines[1], QStringLiteral("<Title=Shelf Labels>"));

    // A German keyboard's comma: margins and lengths go out with ".".
    Entries de = assetTag();
    de.locale = QLocale(QLocale::German, QLocale::Germany);
    de.top = QStringLiteral("15,15");
    de.left = QStringLiteral("7,2");
    de.width = QStringLiteral("63,5");
    de.height = QStringLiteral("38.1"); // the point form is read too
    EXPECT_TRUE(headerLine(de).startsWith(QLatin1String("<Label|T=15.15|L=7.2|A=1|D=1|W=63.5|H=38.1|")))
        << headerLine(de).toStdString();
}

TEST(NewLayoutText, TypedLengthsTakeTheUsersSeparatorOrThePoint)
{
    const QLocale de(QLocale::German, QLocale::Germany), c = QLocale::c();
    const struct {
        const char *text;
        const QLocale *locale;
        std::optional<double> value;
    } cases[] = {
        {"63.5", &c, 63.5},  {" 63.5 ", &de, 63.5}, {"63,5", &de, 63.5}, {"1.5", &de, 1.5},
        {"-3", &c, -3.0},    {"abc", &c, {}},       {"", &c, {}},        {"nan", &c, {}},
        {"inf", &c, {}},     {"1e999", &c, {}},     {"1e308", &c, 1e308},
    };
    for (const auto &t : cases)
        EXPECT_EQ(typedLength(QString::fromLatin1(t.text), *t.locale), t.value) << t.text;
}

TEST(NewLayoutText, FieldBreakersAreNamed)
{
    for (const char *bad : {"a|b", "a^b", "a~b", "a\rb", "a\nb"})
        EXPECT_TRUE(breaksField(QString::fromLatin1(bad))) << bad;
    for (const char *good : {"Batch Number", "", "50%", "<x>"})
        EXPECT_FALSE(breaksField(QString::fromLatin1(good))) << good;
}

// A layout read back lists exactly the print-time fields it was made with,
// whatever their number: the closing ">" is no field of its own.
TEST(NewLayoutText, ReadBackListsJustTheRowsWritten)
{
    for (int n : {0, 1, 2, 3, 4, 5, 6, 7}) {
        Entries e = assetTag();
        e.rows.clear();
        for (int i = 0; i < n; ++i)
            e.rows << PrintTimeRow{QStringLiteral("F%1").arg(i), kDont, QStringLiteral("No Fields"), QString()};
        const LabelManager::KorvaneLabelLayout layout(testutil::editorLayout(), testutil::editorLayout().run, LabelManager::LayoutFile{}, layoutLines(e).join(QLatin1Char('\r')) + QLatin1Char('\r'), false);
        QStringList names;
        for (const auto &f : layout.fieldNames)
            names << f.name;
        QStringList expected;
        for (int i = 0; i < n; ++i)
            expected << QStringLiteral("F%1").arg(i);
        EXPECT_EQ(names, expected) << n << " rows";
    }
}

TEST(StockEntries, FieldsNineteenAndTwentyAreThePageWidthAndHeight)
{
    QStringList f(20);
    f[0] = QStringLiteral("A4 3 x 7");
    f[1] = QStringLiteral("3");
    f[2] = QStringLiteral("7");
    f[3] = QStringLiteral("63.50");
    f[4] = QStringLiteral("38.1");
    f[5] = QStringLiteral("15.15");
    f[7] = QStringLiteral("7.2");
    f[18] = QStringLiteral("200");
    f[19] = QStringLiteral("280");
    const init::StockEntry a4 = init::stockEntry(f.join(QLatin1Char(',')));
    EXPECT_EQ(a4.name, QStringLiteral("A4 3 x 7"));
    EXPECT_EQ(a4.across, QStringLiteral("3"));
    EXPECT_EQ(a4.down, QStringLiteral("7"));
    EXPECT_DOUBLE_EQ(a4.width, 63.5);
    EXPECT_DOUBLE_EQ(a4.height, 38.1);
    EXPECT_DOUBLE_EQ(a4.top, 15.15);
    EXPECT_DOUBLE_EQ(a4.left, 7.2);
    EXPECT_DOUBLE_EQ(a4.pageWidth, 200);
    EXPECT_DOUBLE_EQ(a4.pageHeight, 280);
    EXPECT_FALSE(a4.pageOfOneLabel);

    // Short lines: a page of one label; one field, and forty.
    const init::StockEntry roll = init::stockEntry(QStringLiteral("Roll,1,1,50.8,25.4,0,,0"));
    EXPECT_TRUE(roll.pageOfOneLabel);
    EXPECT_DOUBLE_EQ(roll.pageWidth, 50.8);
    EXPECT_DOUBLE_EQ(roll.pageHeight, 25.4);
    const init::StockEntry one = init::stockEntry(QStringLiteral("Only a name"));
    EXPECT_EQ(one.across, QString());
    EXPECT_DOUBLE_EQ(one.width, 0);
    QStringList forty(40, QStringLiteral("9"));
    EXPECT_DOUBLE_EQ(init::stockEntry(forty.join(QLatin1Char(','))).pageHeight, 9);
}
