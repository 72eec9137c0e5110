// Kit audits from files of scanned ids, on SQLite files and the live
// MariaDB server: the result lines of each section, whole-id matching, the
// audit with counts lowering the quantities, the result file read back with
// Python's csv module, and one unit of work for the quantities and the file.
#include "records/booking_fixture.h"

#include "records/componentaudit.h"
#include "state/appstate.h"
#include "support/testutil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class Audit : public bookingtest::DatabasesOnServers {
protected:
    bool withWindow() const override { return false; }
    void setUpOnServer() override
    {
        for (const char *id : {"A", "a1", "a2", "a3", "B", "12", "112"})
            addItem(id, "IN", "5");
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield1 = 'Drill', itemfield2 = 'Blue' WHERE "
                                          "itemfield0 = 'a1'"));
        component("A", "a1", "Drill,Blue");
        component("A", "a3", "Saw, hand,Red");
        component("B", "12", "Twelve,");
    }
    void component(const QString &master, const QString &id, const QString &name)
    {
        ASSERT_TRUE(exec(init::dbNames.logbase, "INSERT INTO complist (masteritemid, itemid, itename) VALUES (?, ?, ?)",
                         {master, id, name}));
    }
    QString file(const QByteArray &bytes)
    {
        const QString path = dir.filePath("scans.txt");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QString result() const { return QDir(AppState::supportLoc()).filePath("importcomponents.txt"); }
    QTemporaryDir dir;
};

TEST_P(Audit, EachSectionGivesItsLines)
{
    const struct {
        const char *scans;
        const char *lines;
    } cases[] = {
        {"A\ra1\ra2\rA\r", "A,a3,Missing\rA,a2,Extra\r"},
        {"A\ra1\ra3\rA\r", "A,,Complete\r"},
        {"X\rb\rc\rX\r", "X,,Master Missing\rX,b,Extra\rX,c,Extra\r"},
        // Only whole ids match, in any letter case; the section ends at
        // its id in any case, or at the end of the file.
        {"B\r112\rb\r", "B,12,Missing\rB,112,Extra\r"},
        {"A\rA1\rA3\r\r\ra\r\r\nB\r12\r", "A,,Complete\rB,,Complete\r"},
        {"A\r\nA\r\n", "A,a1,Missing\rA,a3,Missing\r"},
        // A field holding a comma is quoted.
        {"X\r\"b,c\"\rX\r", "X,,Master Missing\rX,\"b,c\",Extra\r"},
        // The numbering row is no id: it opens no section.
        {"*****\rA\ra1\ra3\rA\r", "A,,Complete\r"},
        // A byte order mark at the start of a line is no text of the id.
        {"\xEF\xBB\xBF\xEF\xBB\xBF\rA\r\xEF\xBB\xBF" "a1\ra3\r\xEF\xBB\xBF" "A\r", "A,,Complete\r"},
        {"*****\rX\rb\r*****\rX\r*****\r", "X,,Master Missing\rX,b,Extra\r"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.scans);
        rec.ui.clear();
        const datastore::AuditOutcome out = datastore::checkcomponents(file(c.scans), 0);
        EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
        EXPECT_EQ(out.lines, QString::fromUtf8(c.lines));
        EXPECT_EQ(out.layout, "MissingList");
        EXPECT_EQ(QString::fromUtf8(testutil::readFile(result())), QString::fromUtf8(c.lines));
        EXPECT_EQ(datastore::import, 0);
    }
    // No id at all: no result file is written, the last one stays.
    const datastore::AuditOutcome none = datastore::checkcomponents(file("\r\n\r\n"), 0);
    EXPECT_TRUE(none.lines.isEmpty());
    EXPECT_TRUE(none.layout.isEmpty());
    EXPECT_EQ(QString::fromUtf8(testutil::readFile(result())), "X,,Master Missing\rX,b,Extra\r");
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield29 FROM items WHERE itemfield0 = 'a1'"), "5");
}

TEST_P(Audit, WithCountsEachEntryNeedsAScanAndAMissingOneLowersTheStock)
{
    component("A", "a1", "Drill,Blue");  // a1 twice in A's list
    const datastore::AuditOutcome out = datastore::checkcomponents2(file("A\ra1\ra1\ra2\rA\rX\rb\rX\r"), 0);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(out.layout, "MissingList2");
    // a3's description "Saw, hand" holds a comma: the name is split at the
    // comma that joined it to the category "Red".
    EXPECT_EQ(out.lines, "A,a3,1,\"Saw, hand\",Red,Missing\rX,,0,Master Missing\rX,b,-1,Extra\r");
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield29 FROM items WHERE itemfield0 = 'a3'"), "4");
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield29 FROM items WHERE itemfield0 = 'a1'"), "5");

    // One scan of a component listed twice: one Missing line, one less in
    // stock; the name's two parts are fields 4 and 5 of six.
    datastore::checkcomponents2(file("A\ra1\ra3\rA\r"), 0);
    EXPECT_EQ(QString::fromUtf8(testutil::readFile(result())), "A,a1,1,Drill,Blue,Missing\r");
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT itemfield29 FROM items WHERE itemfield0 = 'a1'"), "4");
    QByteArray fields;
    ASSERT_EQ(testutil::run("python3",
                            {"-c", "import csv,sys\nfor r in csv.reader(open(sys.argv[1], newline='')): "
                                   "print(len(r), '|'.join(r))",
                             result()},
                            &fields),
              0);
    EXPECT_EQ(fields.trimmed(), "6 A|a1|1|Drill|Blue|Missing");
}

TEST_P(Audit, ARefusedQuantityChangesNothingAndWritesNoResult)
{
    if (GetParam() == 0)
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "CREATE TRIGGER refuse BEFORE UPDATE ON items WHEN NEW.itemfield0 = 'a3' "
                                          "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    else
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "CREATE TRIGGER refuse BEFORE UPDATE ON items FOR EACH ROW BEGIN IF "
                                          "NEW.itemfield0 = 'a3' THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = "
                                          "'refused'; END IF; END"));
    QFile old(result());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier\r");
    old.close();
    const QString before = snapshot();
    const datastore::AuditOutcome out = datastore::checkcomponents2(file("B\r12\rB\rA\rA\r"), 0);
    EXPECT_TRUE(out.layout.isEmpty());
    EXPECT_EQ(rec.ui.lastMessage(), "The component check stopped. Line 4 of the file: the database refused the item "
                                    "\"a3\". Nothing was changed.");
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(QString::fromUtf8(testutil::readFile(result())), "earlier\r");
    EXPECT_FALSE(rec.ui.progressOpen);
}

TEST_P(Audit, ARecordPastTheLimitChecksNothing)
{
    // A file without line ends, or one enormous field, is not read whole.
    const QByteArray huge((1 << 20) + 10, 'x');
    const struct {
        QByteArray scans;
        bool counts;
        const char *message;
    } cases[] = {
        {huge, false, "The component check stopped. Line 1 of the file is longer than 1 MB, more than any record can "
                      "hold. Nothing was checked."},
        {"A\ra1\r" + huge + "\rA\r", true, "The component check stopped. Line 3 of the file is longer than 1 MB, more "
                                             "than any record can hold. Nothing was changed."},
    };
    QFile old(result());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier\r");
    old.close();
    const QString before = snapshot();
    for (const auto &c : cases) {
        rec.ui.clear();
        const datastore::AuditOutcome out =
            c.counts ? datastore::checkcomponents2(file(c.scans), 0) : datastore::checkcomponents(file(c.scans), 0);
        EXPECT_TRUE(out.layout.isEmpty());
        EXPECT_EQ(rec.ui.messages(), QStringList{c.message});
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(testutil::readFile(result()), "earlier\r");
    }
}

TEST_P(Audit, TheFileIsNamedOrChosen)
{
    QFile scans(QDir(AppState::supportLoc()).filePath("autoimport.txt"));
    ASSERT_TRUE(scans.open(QIODevice::WriteOnly));
    scans.write("A\ra1\ra3\rA");
    scans.close();
    EXPECT_EQ(datastore::checkcomponents("autoimport.txt", 1).lines, "A,,Complete\r");
    // The last line end was added once, and a second run adds none.
    EXPECT_EQ(testutil::readFile(scans.fileName()), "A\ra1\ra3\rA\r");
    datastore::checkcomponents("autoimport.txt", 1);
    EXPECT_EQ(testutil::readFile(scans.fileName()), "A\ra1\ra3\rA\r");
    rec.ui.clear();
    EXPECT_FALSE(datastore::checkcomponents("", 0).started);
    EXPECT_FALSE(datastore::checkcomponents2("missing.txt", 1).started);
    EXPECT_EQ(rec.ui.messages(), QStringList({"Update cancelled no file chosen", "Update cancelled no file chosen"}));
}

INSTANTIATE_TEST_SUITE_P(Servers, Audit, ::testing::Values(0, 1, 2), testutil::serverName);

} // namespace
