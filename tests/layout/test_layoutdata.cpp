// A layout object's own records: its query through the query-code binder on
// SQLite, the live MariaDB and MariaDB through its ODBC driver (codes twice,
// a quote and a backslash, a sub-select, a statement that is no SELECT), the
// in-memory record set, and the CSV file question with real .csv, .txt and
// empty files.
#include "state/enginestate.h"
#include "state/runstate.h"
#include "db/csvrecordset.h"
#include "db/databaseutils.h"
#include "layout/excelimport.h"
#include "layout/labelmodel.h"
#include "layoutfixture.h"
#include "support/mariadb.h"
#include "records/openlayout.h"

#include <QCoreApplication>
#include <QDir>
#include <deque>
#include "support/editorlayout.h"

using namespace LabelManager;
namespace du = databaseutils;

namespace {

QString layoutText(const QString &query, const QString &source = QStringLiteral("halvxitems"))
{
    return QStringLiteral("<Label|T=0|L=0|A=1|D=1|W=50|H=25|%1|%2|PW=50|PH=25|False|>\r<Vers=0>\r<Headings=|>\r")
        .arg(query, source);
}

// The program's boxes and its open dialog for the CSV file, answered in
// turn (fileAnswers); the layout shows its question while it is asked.
class QueuedChooser : public ui::RecordingUi {
public:
    int asked = 0;
    QString chooseFile(const QString &caption, const QString &filter, const QString &lookIn) override
    {
        ++asked;
        EXPECT_EQ(caption, QStringLiteral("CSV file"));
        EXPECT_EQ(filter, QStringLiteral("text/csv (*.csv *.txt *.tab)"));
        EXPECT_TRUE(testutil::editorDocument().source.showingOpenCSV);
        return RecordingUi::chooseFile(caption, filter, lookIn);
    }
};

} // namespace

class LayoutDataTest : public LayoutTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        LayoutTest::SetUp();
        datastore::dbconn.server = GetParam();
        init::dbNames.itemsbase = QStringLiteral("hxdata_%1").arg(testutil::runTag());
        if (GetParam() == 1 && !testutil::useMariaDb())
            HX_MISSING("MariaDB not running");
        if (GetParam() == 2) {
            // One database of the server holds every table, as an ODBC
            // source does.
            odbcBase = init::dbNames.itemsbase + QStringLiteral("_odbc");
            bool made = false;
            testutil::MariaDbClient::fromEnv().run(QStringLiteral("CREATE DATABASE `%1`").arg(odbcBase), &made);
            if (!made || !testutil::useMariaDbThroughOdbc(odbcBase))
                HX_MISSING("no MariaDB server reached through its ODBC driver");
        }
        if (GetParam() != 2)
            du::createnewdb(init::dbNames.itemsbase);
        db = du::dbopen(init::dbNames.itemsbase);
        ASSERT_TRUE(db);
        du::datasqlexecute(db, QStringLiteral("DROP TABLE IF EXISTS items"));
        ASSERT_TRUE(du::datasqlexecute(
            db, QStringLiteral("CREATE TABLE items (itemfield0 VARCHAR(40), itemfield1 VARCHAR(40), itemfield2 INT)")));
        const QStringList names = {"O'Brien\\", "O'Brien", "shelf", "other"};
        for (int i = 0; i < names.size(); ++i)
            ASSERT_TRUE(du::datasqlexecute(db, QStringLiteral("INSERT INTO items VALUES (?, ?, ?)"),
                                           {names[i], QStringLiteral("b%1").arg(i), i}));
        // The criteria entry of print-time field 2 on the record list page.
        windows.page = [] { return 3; };
        windows.text = [this](const QString &name, int index) {
            return name == QLatin1String("labstart") && index == 5 ? typed : QString();
        };
        windows.installControls();
    }
    void TearDown() override
    {
        setCurrentLabelLayout(testutil::editorDocument(), nullptr);
        if (db && GetParam() == 1)
            du::datasqlexecute(db, QStringLiteral("DROP DATABASE IF EXISTS ") + du::quoteIdentifier(init::dbNames.itemsbase, 1));
        du::dbclose(db);
        if (!odbcBase.isEmpty()) {
            du::closeSharedConnections();
            testutil::MariaDbClient::fromEnv().run(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(odbcBase));
        }
        datastore::dbconn.server = 0;
        LayoutTest::TearDown();
    }
    int itemCount() const
    {
        const du::DbHandle h = du::dbopen(init::dbNames.itemsbase);
        const du::RecordSetPtr rs = du::datasqlselect(h, QStringLiteral("SELECT COUNT(*) FROM items"));
        return rs && !rs->atEOF() ? rs->IdxField(1)->IntegerValue() : -1;
    }
    du::DbHandle db;
    QString typed;
    QString odbcBase; // server 2: the server's database the source names
};

TEST_P(LayoutDataTest, QueryCodesAreBoundAndCountsAreExact)
{
    typed = QStringLiteral("O'Brien\\");
    const struct {
        const char *query;
        int count;         // -1: not loaded
        const char *first; // itemfield0 of the first row
    } cases[] = {
        // The same code twice, its value holding a quote and a backslash.
        {"SELECT * FROM items WHERE itemfield0 = '%<f2>' OR itemfield1 = '%<f2>'", 1, "O'Brien\\"},
        // A date code is one value, not "d" before it; an entry that is no
        // date is no value (NULL), equal to no field, not its own text.
        {"SELECT * FROM items WHERE itemfield0 = d%<f2> OR itemfield0 = 'shelf' ORDER BY itemfield2", 1, "shelf"},
        // A code written with a stray Â in it, as older files may hold.
        {"SELECT * FROM items WHERE itemfield0 = '%<f\u00C22>'", 1, "O'Brien\\"},
        // A sub-select: "from" twice.
        {"SELECT * FROM items WHERE itemfield2 IN (SELECT itemfield2 FROM items WHERE itemfield2 >= 2) "
         "ORDER BY itemfield2",
         2, "shelf"},
        {"select itemfield0 FROM items where itemfield0 like '%el%'", 1, "shelf"},
        {"SELECT * FROM items WHERE itemfield0 = 'nobody'", 0, nullptr},
        // Never run: a statement that is no SELECT, two statements, a code never closed.
        {"DELETE FROM items", -1, nullptr},
        {"SELECT * FROM items; DELETE FROM items", -1, nullptr},
        {"SELECT * FROM items WHERE itemfield0 = '%<f2'", -1, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query);
        const KorvaneLabelLayout l(testutil::editorLayout(), testutil::editorLayout().run, LayoutFile{}, layoutText(QString::fromUtf8(c.query)), false);
        EXPECT_TRUE(l.db);
        EXPECT_EQ(l.recordCount, qMax(0, c.count));
        if (c.first) {
            ASSERT_TRUE(l.dataSet);
            EXPECT_EQ(l.dataSet->Count(), c.count);
            EXPECT_EQ(l.dataSet->idxField(0).toString(), QString::fromUtf8(c.first));
        } else {
            EXPECT_FALSE(l.dataSet);
        }
    }
    EXPECT_EQ(itemCount(), 4);

    // A data source that names no database file loads nothing and ends nothing.
    if (GetParam() == 0) {
        QList<int> quits;
        init::QuitHandler *const handler = init::quitHandler();
        testutil::QuitTo noting([&](int code) { quits << code; });
        init::setQuitHandler(&noting);
        const KorvaneLabelLayout unknown(testutil::editorLayout(), testutil::editorLayout().run, LayoutFile{}, layoutText(QStringLiteral("SELECT * FROM items"), QStringLiteral("nosuchdb")), false);
        init::setQuitHandler(handler);
        EXPECT_TRUE(quits.isEmpty());
        EXPECT_TRUE(unknown.dbLabel);
        EXPECT_FALSE(unknown.dataSet);
        EXPECT_FALSE(unknown.db);
    }
    if (GetParam() == 0)
        EXPECT_EQ(testutil::sqlite3(du::localdbpath(init::dbNames.itemsbase), QStringLiteral("SELECT COUNT(*) FROM items"))
                      .trimmed(),
                  QStringLiteral("4"));

    // A reload runs the codes again with the value now typed; a reload that
    // finds nothing keeps the rows it had.
    KorvaneLabelLayout l(testutil::editorLayout(), testutil::editorLayout().run, LayoutFile{}, layoutText(QStringLiteral("SELECT * FROM items WHERE itemfield0 = '%<f2>'")), false);
    typed = QStringLiteral("shelf");
    l.reloadDataSet(testutil::editorLayout(), testutil::editorLayout().run);
    ASSERT_TRUE(l.dataSet);
    EXPECT_EQ(l.dataSet->idxField(0).toString(), QStringLiteral("shelf"));
    typed = QStringLiteral("zz\\' or 1=1 -- ");
    l.reloadDataSet(testutil::editorLayout(), testutil::editorLayout().run);
    EXPECT_EQ(l.dataSet->idxField(0).toString(), QStringLiteral("shelf"));
    EXPECT_EQ(l.recordCount, 0);

    // Made current, then replaced: the handle is given back (an ODBC
    // source's one connection stays open for the program's next step).
    auto current = std::make_shared<KorvaneLabelLayout>(testutil::editorLayout(), testutil::editorLayout().run, LayoutFile{}, layoutText(QStringLiteral("SELECT * FROM items")), false);
    setCurrentLabelLayout(testutil::editorDocument(), current);
    EXPECT_EQ(CurrentLabelLayout(testutil::editorDocument()), current);
    setCurrentLabelLayout(testutil::editorDocument(), std::make_shared<KorvaneLabelLayout>());
    EXPECT_EQ(current->db->isOpen(), GetParam() == 2);
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

TEST_P(LayoutDataTest, RecordSetHoldsTheRowsWithItsCursor)
{
    const auto rows = [&](const char *sql) {
        const du::RecordSetPtr rs = du::datasqlselect(db, QString::fromUtf8(sql));
        EXPECT_TRUE(rs);
        return DataManager::KorvaneRecordSet(*rs);
    };
    DataManager::KorvaneRecordSet three = rows("SELECT itemfield0 AS a, itemfield1 AS b, itemfield2 AS c FROM items "
                                               "WHERE itemfield2 < 3 ORDER BY itemfield2");
    EXPECT_EQ(three.Count(), 3);
    EXPECT_EQ(three.FieldCount, 3);
    EXPECT_FALSE(three.atEOF());
    three.MoveNext();
    three.MoveNext();
    EXPECT_TRUE(three.atEOF());
    three.MoveNext();
    EXPECT_EQ(three.idxField(0).toString(), QStringLiteral("shelf"));
    EXPECT_EQ(three.idxField(2).toInt(), 2);
    EXPECT_EQ(three.Field(QStringLiteral("b")).toString(), QStringLiteral("b2"));
    EXPECT_TRUE(three.idxField(3).isNull());
    EXPECT_TRUE(three.Field(QStringLiteral("nothing")).isNull());
    three.MoveTo(0);
    three.MoveTo(4);
    EXPECT_EQ(three.idxField(0).toString(), QStringLiteral("shelf"));
    three.MoveTo(1);
    EXPECT_EQ(three.idxField(0).toString(), QStringLiteral("O'Brien\\"));
    three.MovePrevious();
    EXPECT_FALSE(three.atEOF());
    EXPECT_THROW(three.idxField(-1), std::out_of_range);
    three.Close();
    EXPECT_THROW(three.Count(), std::logic_error);

    DataManager::KorvaneRecordSet one = rows("SELECT * FROM items WHERE itemfield2 = 3");
    EXPECT_TRUE(one.atEOF());

    DataManager::KorvaneRecordSet none = rows("SELECT * FROM items WHERE itemfield2 = 9");
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(none.FieldCount, 3);
    EXPECT_FALSE(none.atEOF());
    EXPECT_THROW(none.idxField(0), std::out_of_range);
    none.MoveLast();
    EXPECT_TRUE(none.atEOF());

    // Two columns of one name: one entry, and the second position reads null.
    DataManager::KorvaneRecordSet twice = rows("SELECT itemfield0 AS a, itemfield1 AS a FROM items WHERE itemfield2 = 2");
    EXPECT_EQ(twice.FieldCount, 2);
    EXPECT_EQ(twice.idxField(0).toString(), QStringLiteral("b2"));
    EXPECT_TRUE(twice.idxField(1).isNull());

    // A source already on its second row gives the rows from there.
    const du::RecordSetPtr rs = du::datasqlselect(db, QStringLiteral("SELECT * FROM items ORDER BY itemfield2"));
    rs->MoveNext();
    DataManager::KorvaneRecordSet rest(*rs);
    EXPECT_EQ(rest.Count(), 3);
    EXPECT_TRUE(rs->atEOF());
}

INSTANTIATE_TEST_SUITE_P(Servers, LayoutDataTest, ::testing::Values(0, 1, 2), testutil::serverName);

TEST_F(LayoutTest, CsvLayoutAsksUntilAFileHoldsRecords)
{
    const QString good = support.file(QStringLiteral("stock.csv"));
    const QString text = support.file(QStringLiteral("stock.txt"));
    const QString empty = support.file(QStringLiteral("empty.csv"));
    ASSERT_TRUE(testutil::writeFile(good, "a,b\r\nc,d\r\n"));
    ASSERT_TRUE(testutil::writeFile(text, "a,b\r\n"));
    ASSERT_TRUE(testutil::writeFile(empty, ""));
    QueuedChooser chooser;
    ui::install(&chooser);
    // The fixture's own service again however the test ends.
    const struct Restore {
        ui::RecordingUi &to;
        ~Restore() { ui::install(&to); }
    } restore{rec.ui};
    chooser.fileAnswers = {text, empty, support.file(QStringLiteral("gone.csv")), good};
    excelimport::celldata() = std::make_shared<excelimport::CellMap>(excelimport::CellMap{{"A1", "sheet"}});
    KorvaneLabelLayout l(testutil::editorLayout(), testutil::editorLayout().run, LayoutFile{}, layoutText(QStringLiteral("SELECT"), QStringLiteral("~")), false);
    EXPECT_TRUE(l.csvLabel);
    EXPECT_FALSE(excelimport::celldata()); // a CSV file is the data now
    EXPECT_EQ(chooser.asked, 4);
    EXPECT_EQ(chooser.messages(), QStringList(3, QStringLiteral("Unable to load CSV file")));
    EXPECT_EQ(l.csvPath, QFileInfo(good).absoluteFilePath());
    ASSERT_TRUE(l.dataSetCSV);
    EXPECT_EQ(l.dataSetCSV->RecordCount(), 2);
    EXPECT_FALSE(testutil::editorDocument().source.showingOpenCSV);

    // Loading again opens the same file without asking.
    l.reloadDataSet(testutil::editorLayout(), testutil::editorLayout().run);
    EXPECT_EQ(chooser.asked, 4);

    // Cancelling ends the question without a message or data.
    const int shown = int(chooser.messages().size());
    KorvaneLabelLayout cancelled(testutil::editorLayout(), testutil::editorLayout().run, LayoutFile{}, layoutText(QStringLiteral("SELECT"), QStringLiteral("~")), false);
    EXPECT_EQ(chooser.asked, 5);
    EXPECT_EQ(chooser.messages().size(), shown);
    EXPECT_FALSE(cancelled.dataSetCSV);
    EXPECT_TRUE(cancelled.csvPath.isEmpty());
    EXPECT_FALSE(testutil::editorDocument().source.showingOpenCSV);

    // A stored file deleted since: the message, then the question again.
    QFile::remove(good);
    l.reloadDataSet(testutil::editorLayout(), testutil::editorLayout().run);
    EXPECT_EQ(chooser.asked, 6);
    EXPECT_EQ(chooser.messages().size(), shown + 1);
    EXPECT_EQ(l.csvPath, QFileInfo(good).absoluteFilePath()); // kept until a file loads
}

TEST_F(LayoutTest, FileLayoutsReadAsTheEngineDecodesAndReloadWithoutData)
{
    // A Mac Roman file: the title and heading come out as the engine reads them.
    QByteArray bytes("<Label|T=0|L=0|A=1|D=1|W=1|H=1|*||PW=1|PH=1|False|>\r<Vers=0>\r<Title=Caf\x8E>\r<OSF|>\r"
                     "<Headings=|Pr\x8A|>\r<Body=5>\r<Text|X=1|>\r</Body>\r");
    const QString path = put(QStringLiteral("Menu"), bytes);
    KorvaneLabelLayout l = readLayoutFile(path);
    EXPECT_EQ(l.title, QStringLiteral("Caf\u00E9"));
    EXPECT_EQ(l.headings, QStringList{QStringLiteral("Pr\u00E4")});
    EXPECT_EQ(l.filepath, path);
    // The same file with the byte-order mark and UTF-8.
    put(QStringLiteral("Menu"), QByteArray("\xEF\xBB\xBF") + QString::fromLatin1(bytes.replace('\x8E', "\xE9").replace('\x8A', "\xE4")).toUtf8().replace("PH=1", "PH=2").replace("<Body=5>\r<Text|X=1|>\r", "<Body=6>\r"));
    l.ReloadWithoutData();
    EXPECT_EQ(l.title, QStringLiteral("Caf\u00E9"));
    EXPECT_EQ(l.pageHeight().value, 2);
    ASSERT_EQ(l.sections.size(), 1u);
    EXPECT_EQ(l.sections[0]->items.size(), 0u);
    EXPECT_EQ(l.headings.size(), 1);

    QFile::remove(path);
    EXPECT_FALSE(l.ReloadWithoutData());
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Error: Layout Moved or Deleted")});
    KorvaneLabelLayout fromText(testutil::editorLayout(), testutil::editorLayout().run, LayoutFile{}, QStringLiteral("<Label|>"), false);
    EXPECT_FALSE(fromText.ReloadWithoutData());

    const KorvaneLabelLayout missing(testutil::editorLayout(), testutil::editorLayout().run, LayoutFile{path});
    EXPECT_TRUE(missing.filepath.isEmpty());
    EXPECT_TRUE(missing.sections.empty());
}
