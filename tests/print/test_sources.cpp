// The print run reads worksheets and ODBC tables as it reads CSV rows: a
// workbook made by openpyxl printed through bench/printrun to a PDF
// (pdftotext reads its cells back), and the chosen rows and copies column of
// a worksheet and of a table of the SQLite ODBC source in export runs.
#include "printfixture.h"

#include "db/databaseutils.h"
#include "db/schema.h"
#include "layout/excelimport.h"
#include "layout/odbcsource.h"
#include "records/openlayout.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include "support/editorlayout.h"

using namespace printtest;
namespace pl = parselabels;
namespace xi = excelimport;
namespace of = odbcfilemaker;
namespace du = databaseutils;

namespace {

// Debian's own Python, which has openpyxl.
const QString kPython = QStringLiteral("/usr/bin/python3");

// A first sheet that must not be printed, then "Stock": three rows with a
// copies column in AB (past Z).
const char *kBook = R"(
import sys, openpyxl
wb = openpyxl.Workbook()
wb.active.title = "Notes"
wb.active["A1"] = "not this sheet"
ws = wb.create_sheet("Stock")
for r, (id, name, n) in enumerate([("BK-001", "Drill", 2), ("BK-002", "Saw", 0), ("BK-003", "Ladder", 1)], 1):
    ws.cell(r, 1, id); ws.cell(r, 2, name); ws["AB%d" % r] = n
wb.save(sys.argv[1])
)";

class Sources : public PrintTest {
protected:
    QString book()
    {
        const QString path = support.file(QStringLiteral("stock.xlsx"));
        QByteArray err;
        EXPECT_EQ(testutil::run(kPython, {QStringLiteral("-c"), QString::fromLatin1(kBook), path}, nullptr, &err), 0)
            << err.toStdString() << " (python3-openpyxl)";
        return path;
    }
};

TEST_F(Sources, AWorkbookPrintsItsCellsThroughTheTool)
{
    if (testutil::run(QStringLiteral("pdftotext"), {QStringLiteral("-v")}) < 0)
        HX_MISSING("pdftotext (poppler-utils)");
    const QString path = layout(QStringLiteral("Book Labels"), QStringLiteral("Excel"), QString(),
                                {QStringLiteral("ExcelCell(A)"), QStringLiteral("ExcelCell(B)")}, 1, 2);
    const QString pdf = support.file(QStringLiteral("book.pdf"));
    QByteArray err;
    ASSERT_EQ(testutil::run(QStringLiteral(HX_PRINTRUN),
                            {QStringLiteral("--layout"), path, QStringLiteral("--data"), book(), QStringLiteral("--sheet"),
                             QStringLiteral("Stock"), QStringLiteral("--output"), pdf},
                            nullptr, &err),
              0)
        << err.toStdString();
    QByteArray text;
    ASSERT_EQ(testutil::run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, &text), 0);
    const QStringList words = QString::fromUtf8(text).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // Two labels a page: rows 1 and 2 on the first, row 3 alone on the second.
    EXPECT_EQ(words, QStringList({"BK-001", "Drill", "BK-002", "Saw", "BK-003", "Ladder"}));
    EXPECT_TRUE(err.contains("2 page(s)")) << err.toStdString();
}

TEST_F(Sources, AWorksheetsChosenRowsAndCopiesColumn)
{
    xi::excelfile() = book();
    ASSERT_EQ(xi::selectworksheet(2), QString());
    open(layout(QStringLiteral("Sheet Export"), QStringLiteral("Excel"), QString(), {QStringLiteral("ExcelCell(A)")}));
    EXPECT_EQ(exportRun(), QByteArray("BK-001\rBK-002\rBK-003\r"));
    // Rows 1 and 2 chosen (tags are sheet rows), copies in AB: 2, and 0 read as 1.
    testutil::editorDocument().source.csvrepeat = 28;
    EXPECT_EQ(exportRun(-2, {1, 2}), QByteArray("BK-001\rBK-001\rBK-002\r"));
    testutil::editorDocument().source.csvrepeat = -1;

    // Without a loaded worksheet nothing is printed, and the user is told
    // (as when a CSV file was chosen after the workbook).
    xi::celldata().reset();
    rec.ui.events.clear();
    EXPECT_EQ(exportRun(), QByteArray());
    EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("You need to choose an excel file")});
    EXPECT_EQ(pl::indraw(), 0);
}

TEST_F(Sources, AnOdbcTablesRowsAndCopiesColumn)
{
    const QString dsn = testutil::env("HX_ODBC_DSN");
    const QString file = testutil::env("HX_ODBC_FILE");
    if (dsn.isEmpty() || file.isEmpty())
        HX_MISSING("the SQLite ODBC source is not configured");
    const QString table = QStringLiteral("printrows%1").arg(testutil::runTag());
    testutil::sqlite3(file, QStringLiteral("DROP TABLE IF EXISTS %1; CREATE TABLE %1(id TEXT, qty INTEGER);"
                                           "INSERT INTO %1 VALUES ('A', 1), ('B', 2), ('C', 3);")
                                .arg(table));
    open(layout(QStringLiteral("Table Export"), QStringLiteral("ODBC"), QString(), {QStringLiteral("DBField(id)")}));

    // Before a connection: told, nothing written.
    EXPECT_EQ(exportRun(), QByteArray());
    EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("You have not opened a connection to a database")});
    rec.ui.events.clear();

    of::gmsource() = dsn;
    ASSERT_TRUE(of::openodbcconnection(QStringLiteral("Admin"), QString())) << rec.ui.messages().join('\n').toStdString();
    of::choosetable(table);
    EXPECT_EQ(exportRun(), QByteArray("A\rB\rC\r"));
    // Rows 0 and 2 chosen (tags count from 0), copies in column 2.
    testutil::editorDocument().source.csvrepeat = 2;
    EXPECT_EQ(exportRun(-2, {0, 2}), QByteArray("A\rC\rC\rC\r"));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    testutil::sqlite3(file, QStringLiteral("DROP TABLE %1;").arg(table));
}

// Each label's cell codes read the row the worksheet source stands on: the
// column letters in either case, and a cell reference naming the column of
// that cell in the row printed (never another row). The run keeps its row
// to itself: what the worksheet chooser set for the editor stays.
TEST_F(Sources, EachLabelsCellCodesReadItsOwnRow)
{
    xi::excelfile() = book();
    ASSERT_EQ(xi::selectworksheet(2), QString());
    const int chosenRow = xi::excelline();
    open(layout(QStringLiteral("Sheet Cells"), QStringLiteral("Excel"), QString(),
                {QStringLiteral("ExcelCell(A)"), QStringLiteral("ExcelCell(b)"), QStringLiteral("ExcelCell(B1)"),
                 QStringLiteral("\"#\"^ExcelCell(AB)"), QStringLiteral("ExcelCell(C)")}));
    EXPECT_EQ(exportRun(), QByteArray("BK-001,Drill,Drill,#2,\rBK-002,Saw,Saw,#0,\rBK-003,Ladder,Ladder,#1,\r"));
    // Chosen rows read their own cells, the copies column counted per row.
    testutil::editorDocument().source.csvrepeat = 28;
    EXPECT_EQ(exportRun(-2, {1, 3}), QByteArray("BK-001,Drill,Drill,#2,\rBK-001,Drill,Drill,#2,\rBK-003,Ladder,Ladder,#1,\r"));
    testutil::editorDocument().source.csvrepeat = -1;
    EXPECT_EQ(xi::excelline(), chosenRow);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_TRUE(testutil::editorLayout().run.datafaults.isEmpty());
}

// A CSV file's column codes read the row the source handed, whole: a short
// row prints nothing for the columns it lacks (never a longer row's), and a
// chosen row prints its own columns. A layout of the items whose text names
// a CSV column has no CSV row to read: the code prints nothing, and no
// fault, while the item fields beside it print.
TEST_F(Sources, CsvColumnCodesReadTheRowPrinted)
{
    const QString data = csv(QStringLiteral("rows.csv"), "R1,a,x\r\nR2\r\nR3,c\r\n");
    open(layout(QStringLiteral("Csv Rows"), data, QString(),
                {QStringLiteral("~CSV Column Item 1~"), QStringLiteral("~CSV Column Item 2~"),
                 QStringLiteral("\"#\"^~CSV Column Item 3~")}));
    EXPECT_EQ(exportRun(), QByteArray("R1,a,#x\rR2,,#\rR3,c,#\r"));
    EXPECT_EQ(exportRun(-2, {1, 2}), QByteArray("R2,,#\rR3,c,#\r"));
    // Saved by a spreadsheet as "CSV UTF-8": the byte order mark before the
    // first cell is no text of it, so the first label prints "R1" (a
    // barcode of it scans as R1), not the mark and "R1".
    open(layout(QStringLiteral("Csv Utf8 Rows"), csv(QStringLiteral("utf8.csv"), "\xEF\xBB\xBF\"R1\",a\r\nR2,b\r\n"),
                QString(), {QStringLiteral("~CSV Column Item 1~"), QStringLiteral("~CSV Column Item 2~")}));
    EXPECT_EQ(exportRun(), QByteArray("R1,a\rR2,b\r"));

    datastore::dbconn.server = 0;
    du::createnewdb(init::dbNames.itemsbase);
    du::dbcreatetablesB(init::dbNames.itemsbase, QStringLiteral("items"));
    const du::DbHandle db = du::dbopen(init::dbNames.itemsbase);
    for (const char *id : {"I1", "I2"})
        ASSERT_TRUE(du::datasqlexecute(db, QStringLiteral("INSERT INTO items (itemfield0) VALUES (?)"), {QString::fromLatin1(id)}));
    du::dbclose(db);
    open(layout(QStringLiteral("Items And Csv"), QStringLiteral("halvxitems"),
                QStringLiteral("SELECT * FROM items ORDER BY itemfield0"),
                {QStringLiteral("[itemfield0]"), QStringLiteral("\"#\"^~CSV Column Item 1~")}));
    EXPECT_EQ(exportRun(), QByteArray("I1,#\rI2,#\r"));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
    EXPECT_TRUE(testutil::editorLayout().run.datafaults.isEmpty()) << testutil::editorLayout().run.datafaults.join('\n').toStdString();
}

} // namespace
