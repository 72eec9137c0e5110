// The record list's rows on SQLite files and the live MariaDB server: the
// numbering record left out and counted out, rows read in windows in the
// order sqlite3 gives, and the numeric sort clause accepted by both.
#include "records/booking_fixture.h"

#include "db/layoutquery.h"
#include "db/myrecordset.h"
#include "records/recordrows.h"

using namespace bookingtest;

namespace {

class RecordRowsTest : public DatabasesOnServers {
protected:
    // Items id0001.. with itemfield16 from the list (empty: none given).
    void items(const QStringList &numbers)
    {
        for (int i = 0; i < numbers.size(); ++i) {
            const QString id = QStringLiteral("id%1").arg(i + 1, 4, 10, QLatin1Char('0'));
            addItem(id);
            ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield16 = ? WHERE itemfield0 = ?",
                             {numbers.at(i), id}));
        }
    }
    // The server whose statement text the items' connection reads, as the
    // record list writes its sort for it (MariaDB also behind ODBC).
    static int sortServer() { return du::sqlServerOf(du::dbopen(init::dbNames.itemsbase)); }
    QStringList ids(listrun::RecordRows &rows)
    {
        QStringList out;
        for (int r = 0; r < rows.count(); ++r)
            out << rows.id(r);
        return out;
    }
};

TEST_P(RecordRowsTest, TheNumberingRecordIsNeitherListedNorCounted)
{
    addItem("*****");
    items({"1", "2", "3", "4", "5"});
    du::DbHandle db = du::dbopen(init::dbNames.itemsbase);
    for (const QString &select : {QStringLiteral("SELECT * FROM items"),
                                  QStringLiteral("select * from items where itemfield7 = 'IN'")}) {
        listrun::RecordRows rows(db, select, listrun::sortClause("itemfield0", false, false, sortServer()));
        EXPECT_EQ(rows.count(), 5) << select.toStdString();
        EXPECT_EQ(ids(rows), (QStringList{"id0001", "id0002", "id0003", "id0004", "id0005"}));
        EXPECT_TRUE(rows.row(5).isEmpty());
        EXPECT_TRUE(rows.row(-1).isEmpty());
    }
}

TEST_P(RecordRowsTest, ANumericSortOrdersByTheWholeNumber)
{
    items({"10", "9", "100", "-3", "abc", "25"});
    du::DbHandle db = du::dbopen(init::dbNames.itemsbase);
    const struct {
        bool numeric, descending;
        QStringList order;
    } cases[] = {
        {true, false, {"id0004", "id0005", "id0002", "id0001", "id0006", "id0003"}},
        {true, true, {"id0003", "id0006", "id0001", "id0002", "id0005", "id0004"}},
        {false, false, {"id0004", "id0001", "id0003", "id0006", "id0002", "id0005"}},
    };
    for (const auto &c : cases) {
        const QString order = listrun::sortClause("itemfield16", c.numeric, c.descending, sortServer());
        listrun::RecordRows rows(db, "SELECT * FROM items", order);
        EXPECT_EQ(ids(rows), c.order) << order.toStdString();
        if (GetParam() == 0) {
            // sqlite3's own order for the same cast.
            const QString reference = testutil::sqlite3(
                du::localdbpath(init::dbNames.itemsbase),
                QStringLiteral("SELECT itemfield0 FROM items ORDER BY %1 itemfield16 %2 %3;")
                    .arg(c.numeric ? "CAST(" : "", c.numeric ? " AS INTEGER)" : "", c.descending ? "DESC" : ""));
            EXPECT_EQ(reference.trimmed().split('\n'), c.order);
        }
    }
}

TEST_P(RecordRowsTest, RowsAreReadInWindowsInTheSelectionsOrder)
{
    const int n = 2 * listrun::RecordRows::kWindow + 17;
    QStringList numbers;
    for (int i = 0; i < n; ++i)
        numbers << QString::number((i * 37) % n);
    items(numbers);
    du::DbHandle db = du::dbopen(init::dbNames.itemsbase);
    listrun::RecordRows rows(db, "SELECT * FROM items", listrun::sortClause("itemfield16", true, false, sortServer()));
    ASSERT_EQ(rows.count(), n);
    // Far jumps and steps back give the row of that place in the order.
    for (int r : {n - 1, 0, 150, 149, 3, n - 2}) {
        const QStringList cells = rows.row(r);
        ASSERT_FALSE(cells.isEmpty()) << r;
        EXPECT_EQ(cells.value(16), QString::number(r)) << "row " << r;
    }
}

// The texts, the rows and the records are read from one window: a row's
// text is its record's field as the data texts read it (not trimmed, not
// unescaped), its row cell that text unescaped (not trimmed), across windows
// read in any order.
TEST_P(RecordRowsTest, TextsRowsAndRecordsGiveTheSameFields)
{
    const int n = listrun::RecordRows::kWindow + 40;
    QStringList numbers;
    for (int i = 0; i < n; ++i)
        numbers << QString::number(i);
    items(numbers);
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield1 = ?, itemfield2 = ? WHERE itemfield0 = ?",
                     {QStringLiteral(" O''Brien \"x\" "), QStringLiteral("Caf\u00e9 "), QStringLiteral("id0002")}));
    du::DbHandle db = du::dbopen(init::dbNames.itemsbase);
    listrun::RecordRows rows(db, "SELECT itemfield0, itemfield1, itemfield2 AS b, itemfield16 FROM items",
                             listrun::sortClause("itemfield0", false, false, sortServer()));
    EXPECT_EQ(rows.columnOf("ITEMFIELD1"), 1);
    EXPECT_EQ(rows.columnOf("B"), 2);
    EXPECT_EQ(rows.columnOf("itemfield2"), -1);
    EXPECT_EQ(rows.text(1, 1), " O''Brien \"x\" ");
    EXPECT_EQ(rows.row(1).value(1), " O'Brien \"x\" ");
    EXPECT_EQ(rows.text(1, 2), "Caf\u00e9 ");
    for (int r : {1, n - 1, 0, 120, 2, n}) {
        const QStringList cells = rows.row(r);
        My_RecordSet *record = rows.record(r);
        ASSERT_EQ(record != nullptr, r < n) << r;
        if (!record) {
            EXPECT_TRUE(cells.isEmpty());
            EXPECT_TRUE(rows.text(r, 0).isEmpty());
            continue;
        }
        // A row read after the record leaves the record as it was.
        rows.row(r < 50 ? n - 1 : 0);
        const struct {
            const char *name;
            int column;
        } fields[] = {{"itemfield0", 0}, {"itemfield1", 1}, {"b", 2}, {"itemfield16", 3}};
        for (const auto &f : fields) {
            const QString field = record->Field(f.name)->StringValue();
            EXPECT_EQ(rows.text(r, f.column), field) << r << f.name;
            EXPECT_EQ(cells.value(f.column), datastore::sqlunescape(field)) << r << f.name;
        }
        EXPECT_EQ(rows.text(r, 3), QString::number(r)) << r;
    }
    EXPECT_TRUE(rows.text(0, 4).isEmpty());
    EXPECT_TRUE(rows.text(0, -1).isEmpty());
}

// The first window is read before the rows are counted: a selection that
// fits in it is counted by it, a longer one is counted on request, and the
// same selection in another order keeps the count. A refused selection
// shows as -1 at once.
TEST_P(RecordRowsTest, TheFirstWindowComesBeforeTheCount)
{
    const int n = listrun::RecordRows::kWindow + 3;
    addItem("*****");
    QStringList numbers;
    for (int i = 0; i < n; ++i)
        numbers << QString::number(n - i);
    items(numbers);
    du::DbHandle db = du::dbopen(init::dbNames.itemsbase);
    const QString byNumber = listrun::sortClause("itemfield16", true, false, sortServer());

    listrun::RecordRows few(db, {"SELECT * FROM items WHERE itemfield0 <= ?", {QStringLiteral("id0003")}}, QString());
    EXPECT_EQ(few.rowsKnown(), 3);
    EXPECT_TRUE(few.counted());

    for (const QString &select : {QStringLiteral("SELECT * FROM items"),
                                  QStringLiteral("SELECT * FROM items WHERE itemfield7 = 'IN'")}) {
        listrun::RecordRows rows(db, select, QString());
        EXPECT_EQ(rows.rowsKnown(), listrun::RecordRows::kWindow) << select.toStdString();
        EXPECT_FALSE(rows.counted());
        listrun::RecordRows sortedBefore(rows, byNumber);
        EXPECT_FALSE(sortedBefore.counted());
        // Rows past the first window read before the count.
        EXPECT_EQ(rows.row(n - 1).value(0), "id" + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')));
        EXPECT_TRUE(rows.row(n).isEmpty());
        EXPECT_EQ(rows.count(), n) << select.toStdString();
        listrun::RecordRows sorted(rows, byNumber);
        EXPECT_TRUE(sorted.counted());
        EXPECT_EQ(sorted.rowsKnown(), n);
        EXPECT_EQ(sorted.id(0), "id" + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')));
        sortedBefore.adoptCount(rows.count());
        EXPECT_EQ(sortedBefore.rowsKnown(), n);
    }

    listrun::RecordRows refused(db, "SELECT * FROM items WHERE nosuchcolumn = 1", QString());
    EXPECT_EQ(refused.rowsKnown(), -1);
    EXPECT_TRUE(refused.row(0).isEmpty());
    EXPECT_TRUE(refused.columnNames().isEmpty());
    rec.ui.clear();
}

INSTANTIATE_TEST_SUITE_P(Servers, RecordRowsTest, ::testing::Values(0, 1, 2), testutil::serverName);

// ---- Export -------------------------------------------------------------------

} // namespace

namespace {

class ExportTest : public RecordRowsTest {
protected:
    void setUpOnServer() override
    {
        addItem("*****");
        addItem("0001", "OUT", "1", "", "Drill");
        addItem("0002", "IN", "1", "", "He said \"hi\", then left\\");
    }
    listrun::RecordRows rows()
    {
        return listrun::RecordRows(du::dbopen(init::dbNames.itemsbase), "SELECT itemfield0, itemfield1, itemfield7 FROM items",
                                   listrun::sortClause("itemfield0", false, false, sortServer()));
    }
    // The file as Python's csv module reads it.
    QString pythonRows(const QString &path, const char *delimiter)
    {
        QByteArray out, err;
        const int rc = testutil::run(
            "python3",
            {"-c", "import csv,sys\nwith open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                   "    for r in csv.reader(f, delimiter=sys.argv[2]): print('|'.join(r))",
             path, delimiter},
            &out, &err);
        EXPECT_EQ(rc, 0) << err.toStdString();
        return QString::fromUtf8(out);
    }
};

TEST_P(ExportTest, LinesAreQuotedFieldsEndedByTheSeparatorAndACarriageReturn)
{
    exec(init::dbNames.itemsbase, "UPDATE items SET itemfield1 = 'Saw' WHERE itemfield0 = '0002'");
    auto r = rows();
    EXPECT_EQ(listrun::exportText(r, {"Id", "Name", "Status"}, 3, ',', {}, false),
              "\"0001\",\"Drill\",\"OUT\",\r\"0002\",\"Saw\",\"IN\",\r");
    EXPECT_EQ(listrun::exportText(r, {"Id", "Name", "Status"}, 3, '\t', {false, true}, false),
              "\"Drill\"\t\"OUT\"\t\r\"Saw\"\t\"IN\"\t\r");
    // A column the selection does not have is written empty.
    EXPECT_EQ(listrun::exportText(r, {"Id"}, 4, ',', {true, false, false}, false), "\"0001\",\"\",\r\"0002\",\"\",\r");
}

TEST_P(ExportTest, ACsvReaderGetsEveryValueAndTheChosenColumnsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Halvex Pro export.csv");
    auto r = rows();
    ASSERT_TRUE(listrun::writeExport(path, listrun::exportText(r, {"Id", "Name", "Status"}, 3, ',',
                                                               {true, true, false}, true)));
    // Each line ends with the separator: the reader sees an empty last field.
    EXPECT_EQ(pythonRows(path, ","), "Id|Name|\n0001|Drill|\n0002|He said \"hi\", then left\\|\n");
    EXPECT_FALSE(testutil::readFile(path).contains('\n'));
}

TEST_P(ExportTest, AFileThatCannotBeWrittenIsReportedByName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("missing folder/list.tsv");
    EXPECT_FALSE(listrun::writeExport(path, "\"x\"\t\r"));
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(rec.ui.messages().first().contains("\"list.tsv\"")) << rec.ui.messages().first().toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
}

INSTANTIATE_TEST_SUITE_P(Servers, ExportTest, ::testing::Values(0, 1, 2), testutil::serverName);

} // namespace
