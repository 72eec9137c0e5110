// Labels of an ODBC table printed as the layout page's Print prints them:
// the test run's unixODBC sources (SQLite and MariaDB drivers), a table of
// rows chosen in the ODBC chooser's way, the run to a PDF (pdftotext reads
// the labels back) and to page images, each record once and in bounded time.
#include "printfixture.h"

#include "db/databaseutils.h"
#include "db/schema.h"
#include "layout/odbcsource.h"
#include "support/cleanstate.h"
#include "records/datastore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include "support/editorlayout.h"

using namespace printtest;
namespace of = odbcfilemaker;
namespace du = databaseutils;

namespace {

class OdbcPrint : public PrintTest {
protected:

    // The open layout printed to a PDF and to page images at 72 dpi: what
    // pdftotext reads of the PDF, and the pages of each.
    QStringList printBoth(int pages)
    {
        QElapsedTimer clock;
        clock.start();
        const QString pdf = support.file(QStringLiteral("labels.pdf"));
        QString error;
        EXPECT_TRUE(printrun::printCurrentLayout(testutil::editorLayout(), pdf, QString(), 0, &error))
            << error.toStdString();
        EXPECT_EQ(printrun::lastRunPages(), pages);
        QByteArray text;
        EXPECT_EQ(testutil::run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}, &text), 0);
        const QString png = support.file(QStringLiteral("labels.png"));
        EXPECT_TRUE(printrun::printCurrentLayout(testutil::editorLayout(), png, QString(), 72, &error))
            << error.toStdString();
        EXPECT_EQ(printrun::lastRunPages(), pages);
        EXPECT_TRUE(QFileInfo::exists(support.file(QStringLiteral("labels-%1.png").arg(pages))));
        EXPECT_FALSE(QFileInfo::exists(support.file(QStringLiteral("labels-%1.png").arg(pages + 1))));
        // Five records: well within seconds, however loaded the machine.
        EXPECT_LT(clock.elapsed(), 30000);
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
        return QString::fromUtf8(text).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    }
};

TEST_F(OdbcPrint, EveryRowOfTheTablePrintsOnceToPdfAndPng)
{
    if (testutil::run(QStringLiteral("pdftotext"), {QStringLiteral("-v")}) < 0)
        HX_MISSING("pdftotext (poppler-utils)");
    const QString dsn = testutil::env("HX_ODBC_DSN");
    const QString file = testutil::env("HX_ODBC_FILE");
    if (dsn.isEmpty() || file.isEmpty())
        HX_MISSING("the SQLite ODBC source is not configured");
    const QString table = QStringLiteral("odbcprint%1").arg(testutil::runTag());
    testutil::sqlite3(file, QStringLiteral("DROP TABLE IF EXISTS %1; CREATE TABLE %1(id TEXT, name TEXT);"
                                           "INSERT INTO %1 VALUES ('R1', 'Drill'), ('R2', 'Saw'), ('R3', 'Ladder'),"
                                           "('R4', 'Hammer'), ('R5', 'Level');")
                                .arg(table));
    // Two labels a page.
    open(layout(QStringLiteral("Odbc Labels"), QStringLiteral("ODBC"), QString(),
                {QStringLiteral("DBField(id)"), QStringLiteral("DBField(name)")}, 1, 2));
    of::gmsource() = dsn;
    ASSERT_TRUE(of::openodbcconnection(QStringLiteral("Admin"), QString())) << rec.ui.messages().join('\n').toStdString();
    of::choosetable(table);

    EXPECT_EQ(printBoth(3), QStringList({"R1", "Drill", "R2", "Saw", "R3", "Ladder", "R4", "Hammer", "R5", "Level"}));
    testutil::sqlite3(file, QStringLiteral("DROP TABLE %1;").arg(table));
}

// The built-in tables on an ODBC database server: the driver's result reads
// forward only and cannot count its rows ahead, yet the run prints each
// item once and ends with the last.
TEST_F(OdbcPrint, ItemsOfTheBuiltInTablesOnAnOdbcServerPrintOnce)
{
    if (testutil::run(QStringLiteral("pdftotext"), {QStringLiteral("-v")}) < 0)
        HX_MISSING("pdftotext (poppler-utils)");
    if (testutil::env("HX_ODBC_DSN").isEmpty())
        HX_MISSING("ODBC source not configured (HX_ODBC_DSN)");
    testutil::defaultDatabaseNames();
    datastore::dbconn.server = 2;
    datastore::dbconn.host = testutil::env("HX_ODBC_DSN");
    QFile::remove(testutil::env("HX_ODBC_FILE"));
    du::openODBCdb();
    ASSERT_TRUE(du::dbg1) << rec.ui.messages().join('\n').toStdString();
    du::dbcreatetablesB(init::dbNames.itemsbase, QStringLiteral("items"));
    const du::DbHandle db = du::dbopen(init::dbNames.itemsbase);
    ASSERT_TRUE(db);
    for (const char *row : {"('I3', 'Ladder')", "('I1', 'Drill')", "('*****', '')", "('I5', 'Level')", "('I2', 'Saw')",
                            "('I4', 'Hammer')"})
        ASSERT_TRUE(du::datasqlexecute(db, QStringLiteral("INSERT INTO items (itemfield0, itemfield1) VALUES %1")
                                               .arg(QLatin1String(row))));
    du::dbclose(db);
    // Two labels a page; the numbering row is no label.
    open(layout(QStringLiteral("Items On Odbc"), QStringLiteral("halvxitems"),
                QStringLiteral("select * from items order by itemfield0"),
                {QStringLiteral("[itemfield0]"), QStringLiteral("[itemfield1]")}, 1, 2));
    EXPECT_EQ(printBoth(3), QStringList({"I1", "Drill", "I2", "Saw", "I3", "Ladder", "I4", "Hammer", "I5", "Level"}));
    du::closeSharedConnections();
    datastore::dbconn.server = 0;
}

} // namespace
