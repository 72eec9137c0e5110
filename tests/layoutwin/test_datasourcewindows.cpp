// The worksheet chooser over a real workbook (openpyxl: two sheets; a
// damaged one) and the ODBC chooser over the test run's SQLite source: their
// tables build cleanly, opening lists and takes the first row, a change
// loads that sheet or table, and OK refuses to close without a connection.
#include "state/enginestate.h"
#include "layout/excelimport.h"
#include "layout/odbcsource.h"
#include "layoutwin/datasourcewindows.h"
#include "support/testutil.h"
#include "uicommon/ButtonBox.h"
#include "uitable/kinds.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Choosers : public ::testing::Test {
protected:
    QStringList messages() const { return rec.ui.messages(); }
    ui::ScopedRecordingUi rec;
    QTemporaryDir dir;
    // Last, so the sources are cleared before the folder goes.
};

TEST_F(Choosers, WorksheetChooserListsAndLoadsSheets)
{
    const QString path = dir.filePath(QStringLiteral("two sheets.xlsx"));
    QByteArray err;
    ASSERT_EQ(testutil::run(QStringLiteral("/usr/bin/python3"),
                            {QStringLiteral("-c"),
                             QStringLiteral("import sys, openpyxl\nwb = openpyxl.Workbook()\nwb.active.title = 'One'\n"
                                            "wb.active['A1'] = 'first'\ns = wb.create_sheet('Two')\n"
                                            "s['B3'] = 'second'\nwb.save(sys.argv[1])\n"),
                             path},
                            nullptr, &err),
              0)
        << err.toStdString();
    excelimport::excelfile() = path;
    ExcelSelect w;
    EXPECT_TRUE(w.buildIssues().isEmpty()) << w.buildIssues().join('\n').toStdString();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Excel Select"));
    EXPECT_EQ(w.size(), QSize(600, 170));
    w.Event_Open();
    ASSERT_EQ(w.PopupMenu1()->ListCount(), 2);
    EXPECT_EQ(w.PopupMenu1()->List(1), QStringLiteral("Two"));
    EXPECT_EQ(w.PopupMenu1()->RowTag(1).toString(), QStringLiteral("2"));
    EXPECT_EQ(excelimport::getcell(QStringLiteral("A"), QStringLiteral("1")), QStringLiteral("first"));

    w.PopupMenu1()->setListIndex(1);
    EXPECT_EQ(excelimport::getcell(QStringLiteral("B"), QStringLiteral("3")), QStringLiteral("second"));
    EXPECT_EQ(excelimport::excelmaxlines(), 3);

    // The workbook damaged on disk: the message, the sheet before kept.
    ASSERT_TRUE(testutil::writeFile(path, "not a workbook"));
    w.PopupMenu1()->setListIndex(0);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().contains(QStringLiteral("it is not a ZIP archive"))) << messages().first().toStdString();
    EXPECT_EQ(excelimport::getcell(QStringLiteral("B"), QStringLiteral("3")), QStringLiteral("second"));

    // Cancel closes as OK does.
    w.show();
    Q_EMIT w.prevBtn()->Action();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(Choosers, OdbcChooserConnectsAndTakesTheFirstTable)
{
    const QString dsn = testutil::env("HX_ODBC_DSN"), file = testutil::env("HX_ODBC_FILE");
    if (dsn.isEmpty() || file.isEmpty())
        HX_MISSING("the SQLite ODBC source is not configured");
    const QString table = QStringLiteral("aaa%1").arg(testutil::runTag());
    testutil::sqlite3(file, QStringLiteral("CREATE TABLE %1(id TEXT); INSERT INTO %1 VALUES ('x');").arg(table));

    ODBCSelect w;
    EXPECT_TRUE(w.buildIssues().isEmpty()) << w.buildIssues().join('\n').toStdString();
    EXPECT_EQ(w.TextField1()->text(), QStringLiteral("Admin"));
    EXPECT_EQ(w.TextField2()->echoMode(), QLineEdit::Password);
    w.Event_Open();
    ASSERT_GE(w.PopupMenu1()->ListCount(), 1);
    EXPECT_EQ(odbcfilemaker::gmsource(), w.PopupMenu1()->List(0));
    const int row = w.PopupMenu1()->findText(dsn);
    ASSERT_GE(row, 0);
    w.PopupMenu1()->setListIndex(row);
    EXPECT_EQ(odbcfilemaker::gmsource(), dsn);

    w.show();
    Q_EMIT w.nextBtn1()->Action();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("You have not opened a connection to a database")});
    EXPECT_TRUE(w.isVisible());

    Q_EMIT w.nextBtn()->Action();
    ASSERT_TRUE(odbcfilemaker::connected()) << messages().join('\n').toStdString();
    ASSERT_GE(w.PopupMenu2()->ListCount(), 1);
    EXPECT_EQ(w.PopupMenu2()->listIndex(), 0);
    EXPECT_TRUE(odbcfilemaker::gmcc());
    const int t = w.PopupMenu2()->findText(table);
    ASSERT_GE(t, 0);
    w.PopupMenu2()->setListIndex(t);
    EXPECT_EQ(odbcfilemaker::gmTable(), QLatin1Char('"') + table + QLatin1Char('"'));
    EXPECT_EQ(odbcfilemaker::gmrecordcount(), 1);
    Q_EMIT w.nextBtn1()->Action();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), int(QDialog::Accepted));
    // The connection lets go of the table before it goes.
    odbcfilemaker::gmcc().reset();
    odbcfilemaker::gmDB().reset();
    testutil::sqlite3(file, QStringLiteral("DROP TABLE %1;").arg(table));
}

} // namespace
