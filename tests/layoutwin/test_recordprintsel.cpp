// The print record selection window over a real CSV file (a heading line,
// a blank line, a Windows-1252 byte, UTF-8 text, a row wider than the
// first) and a workbook sheet with a column past Z: tags, headings, the
// search, what "Print Selected" hands back (a deselected row is not
// printed, a heading line's tag is not handed back) and the copies column.
#include "state/dictionary.h"
#include "state/enginestate.h"
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "layout/excelimport.h"
#include "layout/odbcsource.h"
#include "layout/labelmodel.h"
#include "layoutwin/recordprintsel.h"
#include "support/sqltables.h"
#include "support/fakebundle.h"
#include "support/testutil.h"
#include "uicommon/ButtonBox.h"
#include "uitable/kinds.h"
#include "ui/uiservice.h"
#include "records/openlayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "support/editorlayout.h"

namespace {

class PrintSelection : public ::testing::Test {
protected:
    void SetUp() override
    {
        init::prefsdictionary.setValue(QStringLiteral("ignorecsvline"), false);
        init::prefolder = support.path();
        csv = dir.filePath(QStringLiteral("rows.csv"));
        ASSERT_TRUE(testutil::writeFile(csv, "Id,Name\r\nA1,Caf\xe9\r\n,\r\nB2,\"Gr\xc3\xbc\xc3\x9f" "e, x\"\r\n"
                                             "C3,wide,extra\r\n"));
        testutil::editorDocument().source.iscsv = 1;
        testutil::editorDocument().source.gdbstr = csv;
    }
    static QList<qint32> shownTags(recordPrintSel &w)
    {
        QList<qint32> tags;
        for (int r = 0; r < w.model()->rowCount(); ++r)
            tags << w.model()->tagAt(r);
        return tags;
    }
    static void selectTag(recordPrintSel &w, qint32 tag, bool on)
    {
        const int row = w.model()->shownRow(tag);
        ASSERT_GE(row, 0) << tag;
        w.recordsTbl()->selectionModel()->select(
            w.model()->index(row, 0),
            (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
    }
    QStringList messages() const { return rec.ui.messages(); }
    // A data base `base` holding the numbering row and two items, and the
    // current layout `name` reading it in item order, with `header` after
    // the label line.
    void useItemsLayout(const QString &base, const QString &name, const QString &header)
    {
        datastore::dbconn.server = 0;
        init::dbNames.itemsbase = base;
        ASSERT_NO_FATAL_FAILURE(testutil::makeTable(
            init::dbNames.itemsbase, QStringLiteral("CREATE TABLE items (itemfield0 TEXT, itemfield1 TEXT)"),
            QStringLiteral("INSERT INTO items VALUES (?, ?)"),
            {{QStringLiteral("*****"), QStringLiteral("numbers")},
             {QStringLiteral("P1"), QStringLiteral("Drill")},
             {QStringLiteral("P2"), QStringLiteral("Saw")}}));
        testutil::editorDocument().source.iscsv = 0;
        testutil::editorDocument().file.labellayoutname = dir.filePath(name);
        LabelManager::setCurrentLabelLayout(
            testutil::editorDocument(),
            std::make_shared<LabelManager::KorvaneLabelLayout>(
                testutil::editorLayout(), testutil::editorLayout().run, LabelManager::LayoutFile{},
                QStringLiteral("<Label|T=0|L=0|A=1|D=1|W=50|H=25|SELECT * FROM items ORDER BY itemfield0|halvxitems|PW=50|PH=25|>\r")
                    + header,
                false));
    }
    // Opens `w` on that layout: the two items, not the numbering row, tagged
    // by their place in the data set, with `heading` over column `column`.
    void openItems(recordPrintSel &w, int column, const QString &heading)
    {
        w.Event_Open();
        EXPECT_FALSE(w.ended());
        EXPECT_EQ(shownTags(w), QList<qint32>({1, 2}));
        ASSERT_EQ(w.model()->columnCount(), 2);
        EXPECT_EQ(w.model()->headerData(column, Qt::Horizontal).toString(), heading);
        EXPECT_EQ(w.model()->index(1, 1).data().toString(), QStringLiteral("Saw"));
    }

    // The "First Row Headings" choice is saved with the preferences: into
    // a support folder of the test's own.
    testutil::SupportFolder support;
    // No bundled copy: no personality names the columns.
    testutil::BundleAt noBundle;
    ui::ScopedRecordingUi rec;
    QTemporaryDir dir;
    QString csv;
};

TEST_F(PrintSelection, CsvRowsTagsHeadingsAndText)
{
    recordPrintSel w(testutil::editorLayout());
    EXPECT_TRUE(w.buildIssues().isEmpty()) << w.buildIssues().join('\n').toStdString();
    w.Event_Open();
    EXPECT_TRUE(w.infoLbl()->text().contains(QStringLiteral("Hold the Control key")));
    // The blank third line is not listed; the tags keep their line numbers.
    EXPECT_EQ(shownTags(w), QList<qint32>({0, 1, 3, 4}));
    ASSERT_EQ(w.model()->columnCount(), 3); // the widest row's
    EXPECT_EQ(w.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("1"));
    EXPECT_EQ(w.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("3"));
    // A Windows-1252 byte and UTF-8 text both read as the letters they are.
    EXPECT_EQ(w.model()->index(1, 1).data().toString(), QStringLiteral("Café"));
    EXPECT_EQ(w.model()->index(2, 1).data().toString(), QStringLiteral("Grüße, x"));
    EXPECT_EQ(w.model()->index(3, 2).data().toString(), QStringLiteral("extra"));

    // The heading line: the first row is the file's second line, tagged 1.
    w.firstRowChk()->setChecked(true);
    EXPECT_EQ(shownTags(w), QList<qint32>({1, 3, 4}));
    EXPECT_EQ(w.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_TRUE(init::prefsdictionary.Lookup(QStringLiteral("ignorecsvline"), false).toBool());
    EXPECT_FALSE(QDir(support.path()).entryList(QDir::Files).isEmpty()); // saved
    w.firstRowChk()->setChecked(false);
}

// A file a spreadsheet saved as "CSV UTF-8" starts with a byte order mark
// and may quote its first cell: the window lists that cell as it reads, in
// the rows and as the heading, without the mark or the quotes.
TEST_F(PrintSelection, ASpreadsheetsCsvUtf8FileListsItsFirstCellWhole)
{
    ASSERT_TRUE(testutil::writeFile(csv, "\xEF\xBB\xBF\"Id\",Name\r\n\"A1\",Drill\r\n"));
    recordPrintSel w(testutil::editorLayout());
    w.Event_Open();
    ASSERT_EQ(w.model()->rowCount(), 2);
    EXPECT_EQ(w.model()->index(0, 0).data().toString(), QStringLiteral("Id"));
    EXPECT_EQ(w.model()->index(1, 0).data().toString(), QStringLiteral("A1"));
    w.firstRowChk()->setChecked(true);
    EXPECT_EQ(w.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Id"));
    w.firstRowChk()->setChecked(false);
}

TEST_F(PrintSelection, WhatPrintSelectedHandsBack)
{
    recordPrintSel w(testutil::editorLayout());
    w.Event_Open();

    // Nothing chosen: the message, the window stays.
    Q_EMIT w.printBtn()->Action();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Please select at least one row")});
    EXPECT_EQ(w.retVal, -1);

    // A row hidden by a search stays chosen; the search is over all cells.
    selectTag(w, 1, true);
    selectTag(w, 3, true);
    w.searchFld()->setText(QStringLiteral("GRÜ"));
    Q_EMIT w.searchBtn()->Action();
    EXPECT_EQ(shownTags(w), QList<qint32>{3});
    EXPECT_TRUE(w.recordsTbl()->selectionModel()->isRowSelected(0, {}));
    // Deselected where it is seen: not printed.
    selectTag(w, 3, false);
    w.searchFld()->setText(QString());
    Q_EMIT w.searchBtn()->Action();
    EXPECT_EQ(shownTags(w).size(), 4);

    // The first line saved, then made the heading line: not handed back.
    selectTag(w, 0, true);
    w.firstRowChk()->setChecked(true);
    w.firstRowChk()->setChecked(true);
    rec.ui.events.clear();

    // A copies column past the data's columns is refused.
    w.colRepFld()->setText(QStringLiteral("4"));
    Q_EMIT w.printBtn()->Action();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().contains(QStringLiteral("not one of the 3 columns"))) << messages().first().toStdString();
    EXPECT_EQ(w.retVal, -1);
    w.colRepFld()->setText(QStringLiteral("2.9"));
    Q_EMIT w.printBtn()->Action();
    EXPECT_EQ(w.retVal, 1);
    EXPECT_EQ(w.retRows, QList<qint32>{1});
    EXPECT_EQ(testutil::editorDocument().source.csvrepeat, 2);
    init::prefsdictionary.setValue(QStringLiteral("ignorecsvline"), false);
}

TEST_F(PrintSelection, WorkbookColumnsPastZAndPrintAll)
{
    testutil::editorDocument().source.iscsv = 2;
    excelimport::celldata() = std::make_shared<excelimport::CellMap>(
        excelimport::CellMap{{"A1", "x"}, {"AA1", "3"}, {"A4", "y"}, {"AA4", "1"}});
    excelimport::excelColCount() = 27;
    excelimport::excelmaxlines() = 4;
    recordPrintSel w(testutil::editorLayout());
    w.Event_Open();
    EXPECT_EQ(shownTags(w), QList<qint32>({1, 4}));
    ASSERT_EQ(w.model()->columnCount(), 27);
    EXPECT_EQ(w.model()->headerData(26, Qt::Horizontal).toString(), QStringLiteral("AA"));
    EXPECT_EQ(w.model()->index(0, 26).data().toString(), QStringLiteral("3"));

    selectTag(w, 4, true);
    w.colRepFld()->setText(QStringLiteral("aa"));
    Q_EMIT w.printBtn()->Action();
    EXPECT_EQ(w.retVal, 1);
    EXPECT_EQ(testutil::editorDocument().source.csvrepeat, 27);

    recordPrintSel all(testutil::editorLayout());
    all.Event_Open();
    Q_EMIT all.printAllBtn()->Action();
    EXPECT_EQ(all.retVal, 2);
    EXPECT_EQ(all.retRows, QList<qint32>({1, 4}));
}

TEST_F(PrintSelection, LayoutWithoutRecordsEndsTheChoice)
{
    testutil::editorDocument().source.iscsv = 0;
    testutil::editorDocument().file.labellayoutname = dir.filePath(QStringLiteral("Stock"));
    LabelManager::setCurrentLabelLayout(
        testutil::editorDocument(),
        std::make_shared<LabelManager::KorvaneLabelLayout>(
            testutil::editorLayout(), testutil::editorLayout().run, LabelManager::LayoutFile{},
            QStringLiteral("<Label|T=0|L=0|A=1|D=1|W=50|H=25||nosuchdb|PW=50|PH=25|>\r<Headings=S|Id|>\r"), false));
    QList<int> chosen{7};
    EXPECT_EQ(parselabels::chooseRecordsToPrint(testutil::editorLayout(), chosen), -1);
    EXPECT_EQ(chosen, QList<int>{7}); // a choice that ended hands nothing back
    EXPECT_EQ(messages(), QStringList{QStringLiteral("There is no data for your query")});
    LabelManager::setCurrentLabelLayout(testutil::editorDocument(), nullptr);
}

// The layout's own records: every record but the numbering row, tagged by
// its place in the data set, under the layout's headings or, for a layout
// without column headings, the data's own column names; no heading choice,
// and a row can be chosen and printed.
TEST_F(PrintSelection, LayoutRecordsSkipTheNumberingRow)
{
    const struct {
        const char *base, *layout, *header;
        int column;
        const char *heading;
    } cases[] = {
        {"rpsitems", "Stock", "<Header>\r<Headings=Stock|Asset|Name|>\r</Header>\r", 1, "Name"},
        {"rpsplain", "Plain", "<Header>\r</Header>\r", 0, "itemfield0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.layout);
        rec.ui.events.clear();
        ASSERT_NO_FATAL_FAILURE(useItemsLayout(QLatin1String(c.base), QLatin1String(c.layout), QLatin1String(c.header)));
        recordPrintSel w(testutil::editorLayout());
        ASSERT_NO_FATAL_FAILURE(openItems(w, c.column, QLatin1String(c.heading)));
        EXPECT_FALSE(w.firstRowChk()->isVisible());
        selectTag(w, 2, true);
        Q_EMIT w.printBtn()->Action();
        EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(w.retVal, 1);
        EXPECT_EQ(w.retRows, QList<qint32>{2});
        LabelManager::setCurrentLabelLayout(testutil::editorDocument(), nullptr);
    }
}

// An ODBC table (the SQLite source of the test run): queried again at the
// load, headed by its column names, tagged from 0, no heading choice.
TEST_F(PrintSelection, OdbcTableRows)
{
    const QString dsn = testutil::env("HX_ODBC_DSN"), file = testutil::env("HX_ODBC_FILE");
    if (dsn.isEmpty() || file.isEmpty())
        HX_MISSING("the SQLite ODBC source is not configured");
    const QString table = QStringLiteral("sel%1").arg(testutil::runTag());
    testutil::sqlite3(file, QStringLiteral("CREATE TABLE %1(code TEXT, qty INTEGER); "
                                           "INSERT INTO %1 VALUES ('A', 1), ('', NULL), ('C', 3);").arg(table));
    odbcfilemaker::gmsource() = dsn;
    ASSERT_TRUE(odbcfilemaker::openodbcconnection(QStringLiteral("Admin"), QString()));
    odbcfilemaker::choosetable(table);
    testutil::editorDocument().source.iscsv = 3;
    recordPrintSel w(testutil::editorLayout());
    w.Event_Open();
    EXPECT_FALSE(w.firstRowChk()->isVisible());
    EXPECT_EQ(w.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("code"));
    EXPECT_EQ(shownTags(w), QList<qint32>({0, 2})); // the blank record is not listed
    EXPECT_EQ(w.model()->index(1, 1).data().toString(), QStringLiteral("3"));
    // Emptied: no rows, but still headed by its column names.
    testutil::sqlite3(file, QStringLiteral("DELETE FROM %1;").arg(table));
    recordPrintSel empty(testutil::editorLayout());
    empty.Event_Open();
    EXPECT_TRUE(shownTags(empty).isEmpty());
    EXPECT_EQ(empty.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("code"));
    EXPECT_EQ(empty.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("qty"));
    EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('\n')).toStdString();
    // The connection lets go of the table before it goes.
    odbcfilemaker::gmcc().reset();
    odbcfilemaker::gmDB().reset();
    testutil::sqlite3(file, QStringLiteral("DROP TABLE %1;").arg(table));
}

} // namespace
