// Stock counts from files of scanned ids, on SQLite files and the live
// MariaDB server: the counts a file gives, the new items, one unit of work
// per run (a refused statement or an impossible count changes nothing), the
// Control-key cancel and the files the run is handed.
#include "records/booking_fixture.h"

#include "records/stockcount.h"
#include "state/appstate.h"
#include "support/heldkeys.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

class StockCount : public bookingtest::DatabasesOnServers {
protected:
    bool withWindow() const override { return false; }
    QString file(const QByteArray &bytes, const QString &name = "scans.txt")
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Each item's quantity and marker, "id=quantity/marker".
    QStringList stock()
    {
        return rows(init::dbNames.itemsbase, "SELECT itemfield0, itemfield29, itemfield30, itemfield7 FROM items WHERE "
                                     "itemfield0 <> '*****' ORDER BY itemfield0");
    }
    QString quantity(const QString &id)
    {
        return value(init::dbNames.itemsbase, "SELECT itemfield29 FROM items WHERE itemfield0 = ?", {id});
    }
    QTemporaryDir dir;
};

TEST_P(StockCount, EachFileGivesItsCounts)
{
    const struct {
        const char *bytes;
        std::vector<std::pair<const char *, const char *>> quantities; // after adding to a stock of 10
    } cases[] = {
        // Digits after a one-field id: 1, 2 → 12; 5, 12 → 62; a "del"
        // among them starts again.
        {"A\r1\r2\rB\r", {{"A", "22"}, {"B", "11"}}},
        {"A\r5\r12\rB\r", {{"A", "72"}, {"B", "11"}}},
        {"A\r5\rdel\r3\rB\r", {{"A", "13"}, {"B", "11"}}},
        // The second field: 0 or not a number counts 1.
        {"A,5\rB,0\rC,x\rD,-2\r", {{"A", "15"}, {"B", "11"}, {"C", "11"}, {"D", "8"}}},
        // A "del" count row counts 0; a "del" where an id stands drops the
        // scan after it.
        {"A\rdel\rB\r", {{"A", "10"}, {"B", "11"}}},
        {"A,2\rdel\rB\rC\r", {{"A", "12"}, {"B", "10"}, {"C", "11"}}},
        // Only number texts count: a short id after an id is an id.
        {"A\rBOX\r", {{"A", "11"}, {"BOX", "1"}}},
        // The first count row is below 100; later ones need only be short.
        {"A\r150\r", {{"A", "11"}, {"150", "1"}}},
        {"A\r5\r150\r", {{"A", "210"}}},
        // CR LF, LF, no last line end, blank lines: no empty scan.
        {"A\r\nB\r\n", {{"A", "11"}, {"B", "11"}}},
        {"A\n\nB", {{"A", "11"}, {"B", "11"}}},
        {"\xEF\xBB\xBF" "A\r\r\r", {{"A", "11"}}},
        // The numbering row is never counted.
        {"*****\rA\r", {{"A", "11"}}},
        // A "del" where an id stands takes back the scan after it, whatever
        // that scan is, and is never an id itself.
        {"del\n5\nB\n", {{"B", "11"}, {"5", "<none>"}, {"del", "<none>"}}},
        {"A,2\nDEL", {{"A", "12"}, {"DEL", "<none>"}}},
        {"del,3\nB\nC\n", {{"B", "10"}, {"C", "11"}, {"del", "<none>"}}},
        {"A,2\rdel\r", {{"A", "12"}, {"del", "<none>"}}},
        {"del\r2\r3\rB\r", {{"2", "<none>"}, {"3", "1"}, {"B", "11"}}},
        // A byte order mark at the start of a line is no text of the id.
        {"A\r\xEF\xBB\xBF\r\xEF\xBB\xBF" "B\r", {{"A", "11"}, {"B", "11"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "DELETE FROM items WHERE itemfield0 <> '*****'"));
        for (const char *id : {"A", "B", "C", "D"})
            addItem(id, "IN", "10");
        rec.ui.clear();
        const datastore::StockCountOutcome out = datastore::updatecounts(file(c.bytes), 0);
        EXPECT_TRUE(out.committed);
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
        for (const auto &[id, q] : c.quantities)
            EXPECT_EQ(quantity(id), q) << id;
        EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT count(*) FROM items WHERE itemfield0 = ''"), "0");
    }
    // Taking out: the same rules, lowered.
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "DELETE FROM items WHERE itemfield0 <> '*****'"));
    addItem("A", "IN", "");
    rec.ui.clear();
    datastore::removecounts(file("A,2\rNEWONE,3\r"), 0);
    EXPECT_EQ(quantity("A"), "-2");
    EXPECT_EQ(stock(), QStringList({"A|-2|M|IN", "NEWONE|0|NULL|NEW"}));
    EXPECT_EQ(datastore::import, 0);
    EXPECT_FALSE(rec.ui.progressOpen);
}

TEST_P(StockCount, NewItemsAreNewAndMarkedWhenCountedMoreThanOnce)
{
    addItem("OLD", "OUT", "4");
    const datastore::StockCountOutcome out = datastore::updatecounts(file("N1\rN3,3\rOLD\rQ'1\r"), 0);
    EXPECT_EQ(out.handled, 4);
    EXPECT_EQ(out.created, 3);
    EXPECT_EQ(stock(), QStringList({"N1|1|NULL|NEW", "N3|3|M|NEW", "OLD|5|M|OUT", "Q'1|1|NULL|NEW"}));
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield36 FROM items WHERE itemfield0 = 'N1'"), "");
    EXPECT_FALSE(value(init::dbNames.itemsbase, "SELECT itemfield13 FROM items WHERE itemfield0 = 'OLD'").isEmpty());
    EXPECT_EQ(init::numitems, 4);
}

TEST_P(StockCount, ARefusedRowOrAnImpossibleCountChangesNothing)
{
    addItem("A", "IN", "10");
    // The server refuses an id over the column's width (50); SQLite is
    // given a trigger that does the same.
    if (GetParam() == 0) {
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "CREATE TRIGGER refuse BEFORE INSERT ON items WHEN "
                                          "length(NEW.itemfield0) > 50 BEGIN SELECT RAISE(ABORT, 'too long'); END"));
    }
    const QString before = snapshot();
    const QString tooLong(60, QLatin1Char('X'));
    const struct {
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"A,5\rB\r" + tooLong.toLatin1() + "\rC\r",
         "The stock count stopped. Line 3 of the file: the database refused the item \"" + tooLong +
             "\". Nothing was changed."},
        {"A,5\rB,99999999999\r",
         "The stock count stopped. Line 2 of the file: the count of \"B\" is too large. Nothing was changed."},
        {"A,5\rB\r9\r" + QByteArray("999\r").repeated(12),
         "The stock count stopped. Line 2 of the file: the count of \"B\" is too large. Nothing was changed."},
        // Counts past any whole number a count could hold.
        {"A,5\rA1,1e19\r",
         "The stock count stopped. Line 2 of the file: the count of \"A1\" is too large. Nothing was changed."},
        {"A,5\rA1,-1e19\r",
         "The stock count stopped. Line 2 of the file: the count of \"A1\" is too large. Nothing was changed."},
        // A file without line ends is not held whole.
        {"A,5\rB\r" + QByteArray((1 << 20) + 10, '7'),
         "The stock count stopped. Line 3 of the file is longer than 1 MB, more than any record can hold. Nothing "
         "was changed."},
        {QByteArray((1 << 20) + 10, 'A') + "\r",
         "The stock count stopped. Line 1 of the file is longer than 1 MB, more than any record can hold. Nothing "
         "was changed."},
    };
    for (const auto &c : cases) {
        rec.ui.clear();
        const datastore::StockCountOutcome out = datastore::updatecounts(file(c.bytes), 0);
        EXPECT_FALSE(out.committed);
        EXPECT_EQ(rec.ui.lastMessage(), c.message);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(datastore::import, 0);
        EXPECT_FALSE(rec.ui.progressOpen);
    }
}

TEST_P(StockCount, HoldingControlKeepsTheRowsHandled)
{
    addItem("A", "IN", "1");
    addItem("B", "IN", "1");
    {
        testutil::HeldKeys control(false, false, true);
        datastore::updatecounts(file("A\rB\r"), 0);
    }
    EXPECT_EQ(rec.ui.messages(), QStringList{"Import cancelled. The " + init::data1title + " counted before it (1) were kept."});
    EXPECT_EQ(quantity("A"), "2");
    EXPECT_EQ(quantity("B"), "1");
}

TEST_P(StockCount, TheFileIsNamedOrChosen)
{
    addItem("A", "IN", "1");
    // The handheld window's bare name is a file of the support folder.
    QFile scans(QDir(AppState::supportLoc()).filePath("autoimport3.txt"));
    ASSERT_TRUE(scans.open(QIODevice::WriteOnly));
    scans.write("A\r");
    scans.close();
    EXPECT_TRUE(datastore::updatecounts("autoimport3.txt", 1).committed);
    EXPECT_EQ(quantity("A"), "2");

    const QString binary = file(QByteArray("A\0B", 3), "picture.txt");
    const struct {
        QString file;
        int mode;
        bool started;
        QString message;
    } cases[] = {
        {"", 0, false, "Update cancelled no file chosen"},
        {dir.filePath("gone.txt"), 0, false, "Update cancelled no file chosen"},
        {"missing.txt", 1, false, "Update cancelled no file chosen"},
        {binary, 0, true, "\"picture.txt\" is not a text file. Nothing was changed."},
    };
    for (const auto &c : cases) {
        rec.ui.clear();
        EXPECT_EQ(datastore::updatecounts(c.file, c.mode).started, c.started);
        EXPECT_EQ(rec.ui.messages(), QStringList{c.message});
    }
    EXPECT_EQ(quantity("A"), "2");
    // An empty file counts nothing and says nothing.
    rec.ui.clear();
    EXPECT_TRUE(datastore::updatecounts(file(""), 0).committed);
    EXPECT_TRUE(rec.ui.messages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Servers, StockCount, ::testing::Values(0, 1, 2), testutil::serverName);

} // namespace
