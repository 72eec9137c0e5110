// Workbooks as label data: real .xlsx files made by openpyxl and xlsxwriter
// (several sheets, rich text, numbers, booleans, dates, columns past Z),
// their strings checked against xlsx2csv; the walks over hand-written parts
// (prefixed names, 3.50, counts, shared strings); bad workbooks (not ZIP,
// encrypted, parts missing or malformed, a part inflating past the bound)
// each with a message and the sheet before kept; and the workbook question
// with the worksheet chooser through the engine's data-source windows.
#include "state/enginestate.h"
#include "layout/datasources.h"
#include "layout/datatext.h"
#include "layout/excelimport.h"
#include "layoutfixture.h"
#include "records/openlayout.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include "support/editorlayout.h"

namespace xi = excelimport;

namespace {

// Debian's own Python, which has the openpyxl and xlsxwriter packages (a
// python3 earlier on the PATH may not).
const QString kPython = QStringLiteral("/usr/bin/python3");

// Runs a Python script with the workbook's path as its argument.
bool python(const QString &script, const QString &path, QString *why)
{
    QByteArray out, err;
    const int rc = testutil::run(kPython, {QStringLiteral("-c"), script, path}, &out, &err);
    if (rc != 0 && why)
        *why = QString::fromUtf8(err);
    return rc == 0;
}

// Three sheets by openpyxl: text, numbers, a boolean, a date, a cell in AB.
const char *kOpenpyxl = R"(
import sys, datetime, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Items"
ws["A1"] = "Id"; ws["B1"] = "Name, first"; ws["C1"] = "Qty"
ws["A2"] = "P0001"; ws["B2"] = "Grüße \"quoted\""; ws["C2"] = 3.5
ws["A3"] = "P0002"; ws["B3"] = " leading blank"; ws["C3"] = True
ws["A4"] = 12; ws["B4"] = datetime.datetime(2024, 3, 1)
ws["AB7"] = "far"
s2 = wb.create_sheet("Sheet 1")
s2["A2"] = "two"; s2["C10"] = "ten"
s3 = wb.create_sheet("Third")
s3["A1"] = "third sheet"
wb.save(sys.argv[1])
)";

// xlsxwriter: rich text runs and numbers only on the second sheet.
const char *kXlsxwriter = R"(
import sys, xlsxwriter
wb = xlsxwriter.Workbook(sys.argv[1])
ws = wb.add_worksheet("Rich")
bold = wb.add_format({"bold": True})
ws.write_rich_string("A1", bold, "Hello", " World")
ws.write("B1", "plain")
ws.write_boolean("C1", False)
ws.write_number("D1", 2.25)
wb.add_worksheet("Numbers").write_number("A1", 7)
wb.close()
)";

const QByteArray kWorkbookPart =
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheets>"
    "<sheet name=\"Only\" sheetId=\"1\"/></sheets></workbook>";

QByteArray sheetPart(const QByteArray &rows)
{
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" + rows +
           "</sheetData></worksheet>";
}

class ExcelTest : public LayoutTest {
protected:
    // A workbook made by a script; the test ends when Python cannot make it.
    QString workbook(const char *script, const QString &name)
    {
        const QString path = dir.filePath(name);
        QString why;
        if (!python(QString::fromUtf8(script), path, &why))
            ADD_FAILURE() << "python3 could not make the workbook: " << why.toStdString();
        return path;
    }
    // A ZIP archive of the given parts (name, text) made by Python's zipfile.
    QString archive(const QString &name, const QList<QPair<QString, QByteArray>> &parts)
    {
        QString script = QStringLiteral("import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n");
        for (const auto &p : parts)
            script += QStringLiteral("z.writestr(%1, bytes.fromhex('%2'))\n")
                          .arg(QStringLiteral("'") + p.first + QStringLiteral("'"), QString::fromLatin1(p.second.toHex()));
        script += QStringLiteral("z.close()\n");
        const QString path = dir.filePath(name);
        QString why;
        EXPECT_TRUE(python(script, path, &why)) << why.toStdString();
        return path;
    }
    // A workbook of one sheet holding `rows`, with shared strings when given.
    QString oneSheet(const QString &name, const QByteArray &rows, const QByteArray &strings = {})
    {
        QList<QPair<QString, QByteArray>> parts{{QStringLiteral("xl/workbook.xml"), kWorkbookPart}};
        if (!strings.isEmpty())
            parts.append({QStringLiteral("xl/sharedStrings.xml"), strings});
        parts.append({QStringLiteral("xl/worksheets/sheet1.xml"), sheetPart(rows)});
        return archive(name, parts);
    }
    void loadFirstSheet(const QString &path)
    {
        xi::excelfile() = path;
        QStringList names;
        ASSERT_EQ(xi::readxlsx(names), QString());
        ASSERT_EQ(xi::selectworksheet(1), QString());
    }

    QTemporaryDir dir;
    // Last, so the workbook's values are cleared before its folder goes.
};

TEST_F(ExcelTest, OpenpyxlWorkbookSheetsValuesAndCounts)
{
    const QString path = workbook(kOpenpyxl, QStringLiteral("it's a workbook.xlsx"));
    xi::excelfile() = path;
    QStringList names;
    ASSERT_EQ(xi::readxlsx(names), QString());
    EXPECT_EQ(names, QStringList({QStringLiteral("Items"), QStringLiteral("Sheet 1"), QStringLiteral("Third")}));
    EXPECT_EQ(xi::excelColCount(), -1);

    ASSERT_EQ(xi::selectworksheet(1), QString());
    EXPECT_EQ(xi::getcell(QStringLiteral("b"), QStringLiteral("1")), QStringLiteral("Name, first"));
    EXPECT_EQ(xi::getcell(QStringLiteral("B"), QStringLiteral("2")), QStringLiteral("Grüße \"quoted\""));
    EXPECT_EQ(xi::getcell(QStringLiteral("B"), QStringLiteral("3")), QStringLiteral(" leading blank"));
    EXPECT_EQ(xi::getcell(QStringLiteral("C"), QStringLiteral("2")), QStringLiteral("3.5"));
    EXPECT_EQ(xi::getcell(QStringLiteral("C"), QStringLiteral("3")), QStringLiteral("1")); // TRUE
    EXPECT_EQ(xi::getcell(QStringLiteral("A"), QStringLiteral("4")), QStringLiteral("12"));
    // The date in openpyxl's own format for it, not its serial 45352.
    EXPECT_EQ(xi::getcell(QStringLiteral("B"), QStringLiteral("4")), QStringLiteral("2024-03-01 0:00:00"));
    EXPECT_EQ(xi::getcell(QStringLiteral("AB"), QStringLiteral("7")), QStringLiteral("far"));
    EXPECT_EQ(xi::getcell(QStringLiteral("D"), QStringLiteral("2")), QString());
    EXPECT_EQ(xi::excelColCount(), 28); // AB counts by both letters
    EXPECT_EQ(xi::excelmaxlines(), 7);

    // The second sheet by its position: empty rows and columns inside count.
    ASSERT_EQ(xi::selectworksheet(2), QString());
    EXPECT_EQ(xi::excelColCount(), 3);
    EXPECT_EQ(xi::excelmaxlines(), 10);
    EXPECT_EQ(xi::getcell(QStringLiteral("C"), QStringLiteral("10")), QStringLiteral("ten"));
    EXPECT_EQ(xi::getcell(QStringLiteral("A"), QStringLiteral("1")), QString());
    ASSERT_EQ(xi::selectworksheet(3), QString());
    EXPECT_EQ(xi::getcell(QStringLiteral("A"), QStringLiteral("1")), QStringLiteral("third sheet"));
}

TEST_F(ExcelTest, StringsMatchXlsx2csv)
{
    for (const auto &[script, name] : {std::pair{kOpenpyxl, "a.xlsx"}, std::pair{kXlsxwriter, "b.xlsx"}}) {
        SCOPED_TRACE(name);
        const QString path = workbook(script, QString::fromLatin1(name));
        loadFirstSheet(path);
        QByteArray csv, err;
        if (testutil::run(QStringLiteral("xlsx2csv"), {QStringLiteral("-s"), QStringLiteral("1"), path}, &csv, &err) != 0)
            HX_MISSING("xlsx2csv cannot run: " + err.toStdString());
        // Python's csv module splits xlsx2csv's output; every text cell it
        // gives must be the cell we read (numbers and dates it formats).
        const QString split = QStringLiteral(
            "import sys, csv, io, json\n"
            "rows = csv.reader(io.StringIO(sys.stdin.read(), newline=''))\n"
            "print(json.dumps([[r + 1, c + 1, v] for r, row in enumerate(rows) for c, v in enumerate(row)]))\n");
        QByteArray cells;
        ASSERT_EQ(testutil::run(kPython, {QStringLiteral("-c"), split}, &cells, nullptr, csv), 0);
        int checked = 0;
        for (const QJsonValue &cell : QJsonDocument::fromJson(cells).array()) {
            const QJsonArray a = cell.toArray();
            const int row = a.at(0).toInt(), column = a.at(1).toInt();
            const QString text = a.at(2).toString();
            bool number = false;
            text.toDouble(&number);
            if (text.isEmpty() || number || text.contains(QLatin1Char('-')) || text == QLatin1String("TRUE") ||
                text == QLatin1String("FALSE"))
                continue;
            EXPECT_EQ(xi::getcell(parselabels::colNumToString(column), QString::number(row)), text)
                << "row " << row << " column " << column;
            ++checked;
        }
        EXPECT_GE(checked, 2);
    }
    // The rich text's runs joined, the blank at the start of the second kept.
    EXPECT_EQ(xi::getcell(QStringLiteral("A"), QStringLiteral("1")), QStringLiteral("Hello World"));
    EXPECT_EQ(xi::getcell(QStringLiteral("C"), QStringLiteral("1")), QStringLiteral("0"));
    EXPECT_EQ(xi::getcell(QStringLiteral("D"), QStringLiteral("1")), QStringLiteral("2.25"));
    // A sheet of numbers only: xlsxwriter writes no shared strings then.
    ASSERT_EQ(xi::selectworksheet(2), QString());
    EXPECT_EQ(xi::getcell(QStringLiteral("A"), QStringLiteral("1")), QStringLiteral("7"));
}

TEST_F(ExcelTest, PartWalks)
{
    QStringList strings;
    QString error;
    ASSERT_TRUE(xi::readstringtable(
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<si><t>first</t></si>"
        "<si><r><rPr><b/></rPr><t>Two</t></r><r><t xml:space=\"preserve\"> runs</t></r><rPh><t>ignored</t></rPh></si>"
        "<si><t/></si><si/></sst>",
        strings, &error))
        << error.toStdString();
    EXPECT_EQ(strings, QStringList({QStringLiteral("first"), QStringLiteral("Two runs"), QString(), QString()}));

    QStringList names;
    ASSERT_TRUE(xi::readworksheetnames("<workbook><sheets/></workbook>", names, &error));
    EXPECT_EQ(names, QStringList{QStringLiteral("Sheet 1")});

    // A part whose elements carry a prefix is read by their local names.
    xi::Sheet s;
    ASSERT_TRUE(xi::readworksheet(
        "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><x:sheetData>"
        "<x:row r=\"3\"><x:c r=\"B3\" t=\"s\"><x:v>0</x:v></x:c><x:c r=\"C3\"><x:v>3.50</x:v></x:c>"
        "<x:c r=\"D3\" t=\"b\"><x:v>1</x:v></x:c><x:c r=\"E3\" t=\"e\"><x:v>#N/A</x:v></x:c>"
        "<x:c r=\"F3\" t=\"inlineStr\"><x:is><x:t>inline</x:t></x:is></x:c><x:c r=\"G3\" s=\"1\"/>"
        "<x:c r=\"AA9\" t=\"str\"><x:f>A1</x:f><x:v>formula</x:v></x:c></x:row>"
        "</x:sheetData></x:worksheet>",
        strings, s, &error))
        << error.toStdString();
    EXPECT_EQ(s.cells.value(QStringLiteral("B3")), QStringLiteral("first"));
    EXPECT_EQ(s.cells.value(QStringLiteral("C3")), QStringLiteral("3.50"));
    EXPECT_EQ(s.cells.value(QStringLiteral("D3")), QStringLiteral("1"));
    EXPECT_EQ(s.cells.value(QStringLiteral("E3")), QStringLiteral("#N/A"));
    EXPECT_EQ(s.cells.value(QStringLiteral("AA9")), QStringLiteral("formula"));
    EXPECT_EQ(s.cells.value(QStringLiteral("F3")), QStringLiteral("inline"));
    EXPECT_FALSE(s.cells.contains(QStringLiteral("G3")));
    EXPECT_EQ(s.columns, 27);
    EXPECT_EQ(s.rows, 9);

    // Rows and cells without references (as programs on the Open XML SDK
    // write them) stand after the ones before: in their row, or the row
    // after the last.
    const QList<QPair<QString, QByteArray>> unreferenced = {
        {QStringLiteral("xl/workbook.xml"), kWorkbookPart},
        {QStringLiteral("xl/sharedStrings.xml"), "<sst><si><t>Id</t></si><si><t>Name</t></si></sst>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"),
         sheetPart("<row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v></c></row>"
                   "<row><c><v>7</v></c><c t=\"str\"><v>Drill</v></c></row>"
                   "<row r=\"5\"><c r=\"B5\"><v>2</v></c><c><v>3</v></c></row>"
                   "<row><c><v>4</v></c></row>")}};
    loadFirstSheet(archive(QStringLiteral("sdk.xlsx"), unreferenced));
    EXPECT_EQ(xi::getcell(QStringLiteral("A"), QStringLiteral("1")), QStringLiteral("Id"));
    EXPECT_EQ(xi::getcell(QStringLiteral("B"), QStringLiteral("1")), QStringLiteral("Name"));
    EXPECT_EQ(xi::getcell(QStringLiteral("A"), QStringLiteral("2")), QStringLiteral("7"));
    EXPECT_EQ(xi::getcell(QStringLiteral("B"), QStringLiteral("2")), QStringLiteral("Drill"));
    EXPECT_EQ(xi::getcell(QStringLiteral("B"), QStringLiteral("5")), QStringLiteral("2"));
    EXPECT_EQ(xi::getcell(QStringLiteral("C"), QStringLiteral("5")), QStringLiteral("3"));
    EXPECT_EQ(xi::getcell(QStringLiteral("A"), QStringLiteral("6")), QStringLiteral("4"));
    EXPECT_EQ(xi::excelColCount(), 3);
    EXPECT_EQ(xi::excelmaxlines(), 6);

    ASSERT_TRUE(xi::readworksheet(sheetPart(""), strings, s, &error));
    EXPECT_TRUE(s.cells.isEmpty());
    EXPECT_EQ(s.columns, 0);
    EXPECT_EQ(s.rows, 0);

    // A part that declares its own entities could expand without bound.
    EXPECT_FALSE(xi::readworksheet("<!DOCTYPE w [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
                                   "<worksheet><sheetData><row><c r=\"A1\" t=\"str\"><v>&b;</v></c></row>"
                                   "</sheetData></worksheet>",
                                   strings, s, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("document type"))) << error.toStdString();

    EXPECT_EQ(xi::columnNumber(u"A"), 1);
    EXPECT_EQ(xi::columnNumber(u"Z"), 26);
    EXPECT_EQ(xi::columnNumber(u"AB"), 28);
    EXPECT_EQ(xi::columnNumber(u"XFD"), 16384);
    EXPECT_EQ(xi::columnNumber(u"XFE"), -1);
}

// Number cells read as the sheet shows them: a date or time in its cell's
// format (the workbook's own codes, the built-in ones, the 1904 date system
// of a Mac workbook), any other number as General shows it.
TEST_F(ExcelTest, NumberCellsReadAsTheirFormatsShowThem)
{
    const QString shortDate = QLocale().toString(QDate(2024, 3, 1), QLocale::ShortFormat);
    const QString shortMoment = QLocale().toString(QDate(2024, 12, 24), QLocale::ShortFormat) + QLatin1Char(' ') +
                                QLocale().toString(QTime(18, 30, 5), QLocale::ShortFormat);
    const struct {
        const char *value, *format; // Python expressions
        QString shows;
    } cases[] = {
        {"datetime.date(2024, 3, 1)", "'dd/mm/yyyy'", QStringLiteral("01/03/2024")},
        {"datetime.date(2024, 3, 1)", "'yyyy-mm-dd'", QStringLiteral("2024-03-01")},
        {"datetime.date(2024, 3, 1)", "'d mmmm yyyy'", QStringLiteral("1 March 2024")},
        {"datetime.date(2024, 3, 1)", "'dddd d mmm yy'", QStringLiteral("Friday 1 Mar 24")},
        {"datetime.date(2024, 3, 1)", "'[$-409]d-mmm-yy;@'", QStringLiteral("1-Mar-24")},
        {"datetime.date(2024, 3, 1)", "'yyyy\"年\"m\"月\"d\"日\"'", QStringLiteral("2024年3月1日")},
        {"datetime.date(2024, 3, 1)", "14", shortDate}, // the system's short date
        {"datetime.datetime(2024, 12, 24, 18, 30, 5)", "'hh:mm:ss'", QStringLiteral("18:30:05")},
        {"datetime.datetime(2024, 12, 24, 18, 30, 5)", "'h:mm AM/PM'", QStringLiteral("6:30 PM")},
        {"datetime.datetime(2024, 12, 24, 18, 30, 5)", "'mm:ss'", QStringLiteral("30:05")},
        {"datetime.datetime(2024, 12, 24, 18, 30, 5)", "'m/d/yy h:mm'", QStringLiteral("12/24/24 18:30")},
        {"datetime.datetime(2024, 12, 24, 18, 30, 5)", "22", shortMoment}, // the system's date and time
        {"datetime.date(1900, 1, 1)", "'yyyy-mm-dd'", QStringLiteral("1900-01-01")},
        {"1.5", "'[h]:mm'", QStringLiteral("36:00")},
        {"0.30000000000000004", "None", QStringLiteral("0.3")},
        {"1.1 * 3", "None", QStringLiteral("3.3")},
        {"3.3000000000000003", "'0.00'", QStringLiteral("3.3")},
        {"-2.25", "'#,##0.00 \"kg\"'", QStringLiteral("-2.25")},
        {"42", "'0000'", QStringLiteral("42")},
        {"0.001", "None", QStringLiteral("0.001")},
        // Percentages as the sheet shows them, not the fraction stored.
        {"0.1", "9", QStringLiteral("10%")},
        {"0.125", "9", QStringLiteral("13%")}, // half rounds away from zero
        {"-0.0525", "10", QStringLiteral("-5.25%")},
        {"0.07", "'0.0%'", QStringLiteral("7.0%")},
        {"0.123456", "'0.0#%'", QStringLiteral("12.35%")},
        {"0.12", "'0.0#%'", QStringLiteral("12.0%")},
        {"-0.001", "9", QStringLiteral("0%")},
        {"1.5", "'[Red]0%'", QStringLiteral("150%")},
    };
    QString rows;
    for (const auto &c : cases)
        rows += QStringLiteral("(%1, %2),\n").arg(QString::fromUtf8(c.value), QString::fromUtf8(c.format));
    // Each value written as Excel saves it (xlsxwriter keeps a float's 17
    // digits, as Excel does); the 1904 workbook holds the first date again.
    const QString script = QStringLiteral(R"(
import sys, datetime, xlsxwriter
cases = [%1]
for path, opts in ((sys.argv[1], {}), (sys.argv[1] + "1904.xlsx", {"date_1904": True})):
    wb = xlsxwriter.Workbook(path, opts)
    ws = wb.add_worksheet("Values")
    for row, (value, fmt) in enumerate(cases):
        style = wb.add_format({"num_format": fmt}) if fmt is not None else None
        if isinstance(value, (datetime.date, datetime.datetime)):
            ws.write_datetime(row, 0, value, style)
        else:
            ws.write_formula(row, 0, "=" + repr(value), style, value)
    wb.close()
)")
                               .arg(rows);
    const QString path = dir.filePath(QStringLiteral("values.xlsx"));
    QString why;
    ASSERT_TRUE(python(script, path, &why)) << why.toStdString();
    for (const QString &book : {path, path + QStringLiteral("1904.xlsx")}) {
        SCOPED_TRACE(book.toStdString());
        loadFirstSheet(book);
        int row = 0;
        for (const auto &c : cases) {
            ++row;
            if (book != path && row > 1)
                break;
            EXPECT_EQ(xi::getcell(QStringLiteral("A"), QString::number(row)), c.shows) << c.value << " as " << c.format;
        }
    }

    // Numbers as other writers store them: the text kept when General
    // shows it so, else its 15 digits.
    const struct {
        const char *stored, *shows;
    } numbers[] = {
        {"3.50", "3.50"},   {"0.1", "0.1"},       {"1E-3", "0.001"},   {"2.5E+2", "250"}, {"-0.30000000000000004", "-0.3"},
        {"1234567890123456", "1234567890123456"}, {"1.234567890123457e+16", "12345678901234600"},
        {"12345678901234567890", "12345678901234567890"}, {"0", "0"},
    };
    QByteArray cells;
    for (const auto &n : numbers)
        cells += QByteArray("<c r=\"A") + QByteArray::number(int(&n - numbers) + 1) + "\"><v>" + n.stored + "</v></c>";
    xi::Sheet s;
    QString error;
    ASSERT_TRUE(xi::readworksheet(sheetPart("<row>" + cells + "</row>"), {}, s, &error)) << error.toStdString();
    for (const auto &n : numbers)
        EXPECT_EQ(s.cells.value(QStringLiteral("A%1").arg(int(&n - numbers) + 1)), QString::fromLatin1(n.shows)) << n.stored;
}

// The sheet chosen is the one its relationship names, whatever its file is
// called: a workbook that begins with a chart sheet (whose worksheet is
// then sheet1.xml at the second place), and one whose sheets were
// reordered by a program that keeps their files.
TEST_F(ExcelTest, TheChosenSheetIsTheOneItsRelationshipNames)
{
    const QString chart = dir.filePath(QStringLiteral("chart first.xlsx"));
    const QString reordered = dir.filePath(QStringLiteral("reordered.xlsx"));
    QString why;
    ASSERT_TRUE(python(QStringLiteral(R"(
import sys, zipfile, xlsxwriter
wb = xlsxwriter.Workbook(sys.argv[1])
cs = wb.add_chartsheet("Chart")
ws = wb.add_worksheet("Data")
ws.write("A1", "data sheet"); ws.write("A2", 5)
c = wb.add_chart({"type": "column"}); c.add_series({"values": "=Data!$A$2:$A$2"}); cs.set_chart(c)
wb.close()
wb = xlsxwriter.Workbook(sys.argv[1] + ".2")
for name in ("One", "Two", "Three"):
    wb.add_worksheet(name).write("A1", "sheet " + name)
wb.close()
z = zipfile.ZipFile(sys.argv[1] + ".2")
parts = {n: z.read(n) for n in z.namelist()}
z.close()
text = parts["xl/workbook.xml"].decode()
start, end = text.index("<sheet "), text.index("</sheets>")
items = text[start:end].replace("/><", "/>\n<").split("\n")
parts["xl/workbook.xml"] = (text[:start] + "".join(reversed(items)) + text[end:]).encode()
z = zipfile.ZipFile(sys.argv[1] + ".2", "w", zipfile.ZIP_DEFLATED)
for n, data in parts.items():
    z.writestr(n, data)
z.close()
)"),
                       chart, &why))
        << why.toStdString();
    ASSERT_TRUE(QFile::rename(chart + QStringLiteral(".2"), reordered));

    xi::excelfile() = chart;
    QStringList names;
    ASSERT_EQ(xi::readxlsx(names), QString());
    EXPECT_EQ(names, QStringList({QStringLiteral("Chart"), QStringLiteral("Data")}));
    ASSERT_EQ(xi::selectworksheet(2), QString());
    EXPECT_EQ(xi::getcell(QStringLiteral("A"), QStringLiteral("1")), QStringLiteral("data sheet"));
    // The chart sheet has no cells.
    ASSERT_EQ(xi::selectworksheet(1), QString());
    EXPECT_TRUE(xi::celldata()->isEmpty());

    xi::excelfile() = reordered;
    ASSERT_EQ(xi::readxlsx(names), QString());
    EXPECT_EQ(names, QStringList({QStringLiteral("Three"), QStringLiteral("Two"), QStringLiteral("One")}));
    for (int n = 1; n <= 3; ++n) {
        ASSERT_EQ(xi::selectworksheet(n), QString());
        EXPECT_EQ(xi::getcell(QStringLiteral("A"), QStringLiteral("1")), QStringLiteral("sheet ") + names.at(n - 1));
    }
}

TEST_F(ExcelTest, BadWorkbooksKeepTheSheetBefore)
{
    const QString good = workbook(kOpenpyxl, QStringLiteral("good.xlsx"));
    loadFirstSheet(good);
    const auto before = xi::celldata();

    const QByteArray strings = "<sst><si><t>only</t></si></sst>";
    QByteArray zeros;
    struct Case {
        const char *what;
        QString path;
        const char *message; // a piece of the message
    };
    QString notZip = dir.filePath(QStringLiteral("plain.xlsx"));
    testutil::writeFile(notZip, "Id,Name\r1,a\r");
    QString encrypted = dir.filePath(QStringLiteral("locked.xlsx"));
    testutil::writeFile(encrypted, QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(504, '\0'));
    // A part that inflates far past the bound from a small archive.
    const QString bomb = dir.filePath(QStringLiteral("bomb.xlsx"));
    QString why;
    ASSERT_TRUE(python(QStringLiteral("import sys, zipfile\n"
                                      "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n"
                                      "z.writestr('xl/workbook.xml', '<workbook><sheets/></workbook>')\n"
                                      "with z.open('xl/worksheets/sheet1.xml', 'w', force_zip64=True) as f:\n"
                                      "    block = b' ' * (1 << 20)\n"
                                      "    for i in range(%1): f.write(block)\n"
                                      "z.close()\n")
                           .arg(xi::kPartLimit / (1 << 20) + 8),
                       bomb, &why))
        << why.toStdString();
    const QList<Case> cases = {
        {"not a ZIP archive", notZip, "it is not a ZIP archive"},
        {"encrypted", encrypted, "it is encrypted"},
        {"no worksheet", archive(QStringLiteral("nosheet.xlsx"), {{QStringLiteral("xl/workbook.xml"), kWorkbookPart}}),
         "no worksheet part xl/worksheets/sheet1.xml"},
        {"malformed XML", oneSheet(QStringLiteral("broken.xlsx"), "<row><c r=\"A1\"><v>1</v></row>"),
         "not well-formed XML"},
        {"shared string out of range",
         oneSheet(QStringLiteral("range.xlsx"), "<row><c r=\"A1\" t=\"s\"><v>1</v></c></row>", strings),
         "shared string 1, which does not exist"},
        {"row past 2^31", oneSheet(QStringLiteral("rows.xlsx"), "<row><c r=\"A2147483648\"><v>1</v></c></row>"),
         "row number of cell A2147483648 is out of range"},
        {"inflates past the bound", bomb, "is larger than 256 MB"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        xi::excelfile() = c.path;
        QStringList names{QStringLiteral("kept")};
        QString problem = xi::readxlsx(names);
        if (problem.isEmpty())
            problem = xi::selectworksheet(1);
        EXPECT_TRUE(problem.startsWith(QStringLiteral("The workbook \"") + QFileInfo(c.path).fileName()))
            << problem.toStdString();
        EXPECT_TRUE(problem.contains(QLatin1String(c.message))) << problem.toStdString();
        EXPECT_EQ(xi::celldata(), before);
        EXPECT_EQ(xi::excelColCount(), 28);
        EXPECT_EQ(xi::excelmaxlines(), 7);
    }
    xi::excelfile().clear();
    EXPECT_EQ(xi::selectworksheet(1), QStringLiteral("You need to choose an excel file"));
}

} // namespace

namespace {
class Windows : public parselabels::DataSourceWindows {
public:
    QString answer;
    QStringList sheets;
    int excelShown = 0;
    QString chooseWorkbook() override
    {
        EXPECT_TRUE(testutil::editorDocument().source.showingOpenCSV);
        return answer;
    }
    // As the worksheet chooser does: list the sheets, load the first, then
    // the one the user picks (the second).
    void showExcelSelect() override
    {
        ++excelShown;
        EXPECT_EQ(xi::readxlsx(sheets), QString());
        EXPECT_EQ(xi::selectworksheet(1), QString());
        EXPECT_EQ(xi::selectworksheet(2), QString());
    }
    void showODBCSelect() override {}
};

TEST_F(ExcelTest, WorkbookQuestionAndCellTexts)
{
    Windows w;
    parselabels::setDataSourceWindows(&w);
    w.answer = workbook(kOpenpyxl, QStringLiteral("data.xlsx"));

    // A choice already made or showing asks nothing.
    testutil::editorDocument().source.csvopen = 1;
    parselabels::setexcelfile(testutil::editorDocument());
    testutil::editorDocument().source.csvopen = 0;
    testutil::editorDocument().source.showingOpenCSV = true;
    parselabels::setexcelfile(testutil::editorDocument());
    testutil::editorDocument().source.showingOpenCSV = false;
    EXPECT_EQ(w.excelShown, 0);

    parselabels::setexcelfile(testutil::editorDocument());
    EXPECT_EQ(w.excelShown, 1);
    EXPECT_EQ(w.sheets.size(), 3);
    EXPECT_EQ(testutil::editorDocument().source.gdbstr, w.answer);
    EXPECT_EQ(testutil::editorDocument().source.csvopen, 1);
    EXPECT_FALSE(testutil::editorDocument().source.showingOpenCSV);
    EXPECT_EQ(xi::excelline(), 1);
    EXPECT_FALSE(xi::exceleof());

    // The second sheet was the last chosen: cell texts read its rows.
    xi::excelline() = 10;
    EXPECT_EQ(parselabels::builddata(testutil::editorLayout(), testutil::editorLayout().run, nullptr, QStringLiteral("ExcelCell(C)"), nullptr, 0, QString(), 0),
              QStringLiteral("ten"));
    xi::excelline() = 2;
    EXPECT_EQ(parselabels::builddata(testutil::editorLayout(), testutil::editorLayout().run, nullptr, QStringLiteral("ExcelCell(A)"), nullptr, 0, QString(), 0),
              QStringLiteral("two"));

    // Cancelling the file question changes nothing.
    testutil::editorDocument().source.csvopen = 0;
    w.answer.clear();
    parselabels::setexcelfile(testutil::editorDocument());
    EXPECT_EQ(w.excelShown, 1);
    EXPECT_EQ(testutil::editorDocument().source.csvopen, 0);
    EXPECT_FALSE(testutil::editorDocument().source.showingOpenCSV);
    parselabels::setDataSourceWindows(nullptr);
}

} // namespace
