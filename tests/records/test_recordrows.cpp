// The record list's rows on SQLite files and the live MariaDB server: the
// numbering record left out and counted out, rows read in windows in the
// order sqlite3 gives, and the numeric sort clause accepted by both.
#include "records/booking_fixture.h"

#include "records/recordrows.h"

using namespace bookingtest;

namespace {

class RecordRowsTest : public Databases, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override { setUpDatabases(GetParam()); }
    // Items id0001.. with itemfield16 from the list (empty: none given).
    void items(const QStringList &numbers)
    {
        for (int i = 0; i < numbers.size(); ++i) {
            const QString id = QStringLiteral("id%1").arg(i + 1, 4, 10, QLatin1Char('0'));
            addItem(id);
            ASSERT_TRUE(exec(init::itemsbase, "UPDATE items SET itemfield16 = ? WHERE itemfield0 = ?",
                             {numbers.at(i), id}));
        }
    }
    QStringList ids(listrun::RecordRows &rows)
    {
        QStringList out;
        for (int r = 0; r < rows.count(); ++r)
            out << rows.id(r);
        return out;
    }
};

} // namespace

TEST_P(RecordRowsTest, TheNumberingRecordIsNeitherListedNorCounted)
{
    addItem("*****");
    items({"1", "2", "3", "4", "5"});
    du::DbHandle db = du::dbopen(init::itemsbase);
    for (const QString &select : {QStringLiteral("SELECT * FROM items"),
                                  QStringLiteral("select * from items where itemfield7 = 'IN'")}) {
        listrun::RecordRows rows(db, select, listrun::sortClause("itemfield0", false, false, GetParam()));
        EXPECT_EQ(rows.count(), 5) << select.toStdString();
        EXPECT_EQ(ids(rows), (QStringList{"id0001", "id0002", "id0003", "id0004", "id0005"}));
        EXPECT_TRUE(rows.row(5).isEmpty());
        EXPECT_TRUE(rows.row(-1).isEmpty());
    }
}

TEST_P(RecordRowsTest, ANumericSortOrdersByTheWholeNumber)
{
    items({"10", "9", "100", "-3", "abc", "25"});
    du::DbHandle db = du::dbopen(init::itemsbase);
    const struct {
        bool numeric, descending;
        QStringList order;
    } cases[] = {
        {true, false, {"id0004", "id0005", "id0002", "id0001", "id0006", "id0003"}},
        {true, true, {"id0003", "id0006", "id0001", "id0002", "id0005", "id0004"}},
        {false, false, {"id0004", "id0001", "id0003", "id0006", "id0002", "id0005"}},
    };
    for (const auto &c : cases) {
        const QString order = listrun::sortClause("itemfield16", c.numeric, c.descending, GetParam());
        listrun::RecordRows rows(db, "SELECT * FROM items", order);
        EXPECT_EQ(ids(rows), c.order) << order.toStdString();
        if (GetParam() == 0) {
            // sqlite3's own order for the same cast.
            const QString reference = testutil::sqlite3(
                du::localdbpath(init::itemsbase),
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
    du::DbHandle db = du::dbopen(init::itemsbase);
    listrun::RecordRows rows(db, "SELECT * FROM items", listrun::sortClause("itemfield16", true, false, GetParam()));
    ASSERT_EQ(rows.count(), n);
    // Far jumps and steps back give the row of that place in the order.
    for (int r : {n - 1, 0, 150, 149, 3, n - 2}) {
        const QStringList cells = rows.row(r);
        ASSERT_FALSE(cells.isEmpty()) << r;
        EXPECT_EQ(cells.value(16), QString::number(r)) << "row " << r;
    }
}

INSTANTIATE_TEST_SUITE_P(Servers, RecordRowsTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &i) {
                             return i.param == 0 ? std::string("SQLite") : std::string("MariaDB");
                         });
