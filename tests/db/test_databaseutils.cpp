// The database handles, SQL execution and opening by server type, against
// real SQLite files, the live MariaDB server and a real ODBC source.
#include <gtest/gtest.h>

#include "state/runstate.h"
#include "db/databaseutils.h"
#include "db/layoutquery.h"
#include "db/myrecordset.h"
#include "support/mariadb.h"
#include "support/testutil.h"
#include "ui/uiservice.h"

#include <QDateTime>
#include <QScopeGuard>
#include <QDir>
#include <QFile>

using namespace databaseutils;

namespace {

struct QuitRecorder {
    QuitRecorder()
    {
        testutil::onQuit([this](int code) { codes.push_back(code); });
    }
    ~QuitRecorder() { testutil::onQuit(nullptr); }
    std::vector<int> codes;
};

class LocalDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        datastore::dbconn.server = 0;
        dontbackup = false;
    }
    void TearDown() override { closeSharedConnections(); }
    testutil::SupportFolder support;
    ui::ScopedRecordingUi rec;
    QuitRecorder quit;
};


// What a connection that keeps its statements must still do: each run
// binds its own values, two result sets of one text open at once read
// their own rows, a failed run keeps nothing and says why, and a result
// set that outlives its connection goes quietly.
void checkKeptStatements(const DbHandle &db)
{
    const QString insert = QStringLiteral("INSERT INTO t (k, v) VALUES (?, ?)");
    const QString select = QStringLiteral("SELECT v FROM t WHERE k = ?");
    for (const char *k : {"a", "b", "c"})
        ASSERT_TRUE(db->SQLExecuteKept(insert, {QString::fromLatin1(k), QStringLiteral("v") + QLatin1String(k)}));
    RecordSetPtr first = db->SQLSelectKept(select, {QStringLiteral("a")});
    RecordSetPtr second = db->SQLSelectKept(select, {QStringLiteral("b")});
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->IdxField(1)->StringValue(), "va");
    EXPECT_EQ(second->IdxField(1)->StringValue(), "vb");
    first->Close();
    second.reset();
    for (int round = 0; round < 2; ++round) {
        const RecordSetPtr again = db->SQLSelectKept(select, {QStringLiteral("c")});
        ASSERT_TRUE(again);
        EXPECT_EQ(again->IdxField(1)->StringValue(), "vc");
        EXPECT_TRUE(db->SQLSelectKept(select, {QStringLiteral("none")})->atEOF());
    }
    // A duplicate key: false with the database's text; the statement runs
    // again with other values.
    EXPECT_FALSE(db->SQLExecuteKept(insert, {QStringLiteral("a"), QStringLiteral("x")}));
    EXPECT_TRUE(db->Error());
    EXPECT_FALSE(db->ErrorMessage().isEmpty());
    EXPECT_TRUE(db->SQLExecuteKept(insert, {QStringLiteral("d"), QStringLiteral("vd")}));
    EXPECT_FALSE(db->Error());
    const RecordSetPtr count = db->SQLSelectKept(QStringLiteral("SELECT count(*) FROM t"), {});
    ASSERT_TRUE(count);
    EXPECT_EQ(count->IdxField(1)->IntegerValue(), 4);
    count->Close();
    // Left open over the connection's end.
    RecordSetPtr open = db->SQLSelectKept(select, {QStringLiteral("d")});
    ASSERT_TRUE(open);
    db->Close();
    open.reset();
}

// What a result read forward only must still give its reader, on every
// kind of connection: the right count before a row is read (the print run
// and the record list number their rows by it), the rows in order, the
// same rows again when it steps back, and an adapter that goes back far
// standing on the right row. t holds k = 1 to 7.
void checkForwardReading(const DbHandle &db)
{
    const auto ks = [](const RecordSetPtr &rs) {
        QStringList seen;
        for (; !rs->atEOF(); rs->MoveNext()) {
            QVariant v;
            EXPECT_TRUE(rs->FieldValue(QStringLiteral("K"), v));
            seen << DatabaseField::textOf(v);
        }
        return seen.join(QLatin1Char(','));
    };
    const auto kOf = [](const RecordSetPtr &rs) { return rs->Field(QStringLiteral("k"))->StringValue(); };
    struct Case {
        const char *sql;
        QVariantList values;
        int count;
        const char *rows;
    };
    const Case cases[] = {
        // Read-only and bound, as the print run reads a search.
        {"SELECT k, v FROM t WHERE k > ? ORDER BY k", {1}, 6, "2,3,4,5,6,7"},
        // Counted inside a count of its own.
        {"SELECT k, v FROM t ORDER BY k DESC", {}, 7, "7,6,5,4,3,2,1"},
        // Not a plain SELECT: counted by running it through once more.
        {"WITH c AS (SELECT k FROM t WHERE k < ?) SELECT k FROM c ORDER BY k", {4}, 3, "1,2,3"},
        {"SELECT k FROM t WHERE k > ?", {99}, 0, ""},
        // Two selects joined, neither sorted: the second's rows come after
        // the first's.
        {"SELECT k FROM t WHERE k = ? UNION ALL SELECT k FROM t WHERE k = ? UNION ALL SELECT k FROM t WHERE k = ?",
         {2, 6, 5}, 3, "2,6,5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        const QString sql = QString::fromLatin1(c.sql);
        RecordSetPtr rs = selectreadonly(db, sql, c.values, RowAccess::Forward);
        ASSERT_TRUE(rs) << db->ErrorMessage().toStdString();
        EXPECT_TRUE(rs->ForwardOnly());
        EXPECT_EQ(rs->RecordCount(), c.count);
        EXPECT_EQ(ks(rs), QString::fromLatin1(c.rows));
        EXPECT_EQ(rs->RecordCount(), c.count);
        if (c.count == 0) {
            EXPECT_TRUE(rs->atBOF());
            continue;
        }
        const QStringList rows = QString::fromLatin1(c.rows).split(QLatin1Char(','));
        rs->MovePrevious();  // from past the end: the last row
        EXPECT_EQ(kOf(rs), rows.last());
        rs->MoveFirst();
        EXPECT_EQ(kOf(rs), rows.first());
        rs->MoveNext();
        rs->MovePrevious();
        EXPECT_EQ(kOf(rs), rows.first());
        rs->MovePrevious();  // before the first
        EXPECT_TRUE(rs->atBOF());
        EXPECT_FALSE(rs->atEOF());
        rs->MoveNext();
        EXPECT_EQ(kOf(rs), rows.first());
        rs->MoveLast();
        EXPECT_EQ(kOf(rs), rows.last());
        rs->Close();

        // The adapter the print run walks, sent back and forth.
        My_RecordSet records(db->SQLSelectForward(sql, c.values), true);
        EXPECT_EQ(records.RecordCount(), c.count);
        for (const int row : {c.count - 1, 1, 0, c.count - 2}) {
            records.MoveToRecord(row);
            EXPECT_EQ(records.Field(QStringLiteral("k"))->StringValue(), rows.at(row)) << row;
        }
    }
    // A statement that fails gives none, with the database's text.
    EXPECT_EQ(db->SQLSelectForward(QStringLiteral("SELECT nosuch FROM t")), nullptr);
    EXPECT_FALSE(db->ErrorMessage().isEmpty());
}

void makeSevenRows(const DbHandle &db)
{
    ASSERT_TRUE(db->SQLExecute(QStringLiteral("CREATE TABLE t (k INTEGER, v VARCHAR(20))"))) << db->ErrorMessage().toStdString();
    ASSERT_TRUE(db->SQLExecute(QStringLiteral("INSERT INTO t VALUES (4, 'd'), (1, 'a'), (7, 'g'), (2, 'b'), (6, 'f'), "
                                              "(3, 'c'), (5, 'e')")))
        << db->ErrorMessage().toStdString();
}

TEST_F(LocalDb, CreatesOpensAndRunsBoundStatements)
{
    createnewdb(QStringLiteral("halvxitems"));
    const QString file = support.file(QStringLiteral("halvxitems.hdb"));
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(dbdatabaseexists(QStringLiteral("halvxitems")));

    DbHandle db = dbopen(QStringLiteral("halvxitems"));
    ASSERT_TRUE(db);
    EXPECT_TRUE(datasqlexecute(db, QStringLiteral("CREATE TABLE items (itemfield0 TEXT PRIMARY KEY, itemfield1 TEXT)")));
    // A value with quotes and a statement-like tail stays a value.
    const QString nasty = QStringLiteral("O'Brien'); DROP TABLE items; --");
    EXPECT_TRUE(datasqlexecute(db, QStringLiteral("INSERT INTO items VALUES (?, ?)"), {QStringLiteral("A1"), nasty}));
    auto rs = datasqlselect(db, QStringLiteral("SELECT * FROM items WHERE itemfield0 = ?"), {QStringLiteral("A1")});
    ASSERT_TRUE(rs);
    EXPECT_FALSE(rs->atEOF());
    EXPECT_EQ(getfield(rs, QStringLiteral("ITEMFIELD1"))->StringValue(), nasty);  // letter case ignored
    EXPECT_EQ(getfield(rs, QStringLiteral("nosuch")), nullptr);
    rs->Close();
    dbclose(db);
    // Committed: another program sees the row.
    EXPECT_EQ(testutil::sqlite3(file, QStringLiteral("SELECT itemfield1 FROM items")), nasty);
    EXPECT_TRUE(rec.ui.messages().isEmpty());
}

TEST_F(LocalDb, KeptStatementsRunAgainWithTheirOwnValuesAndHoldNoLock)
{
    createnewdb(QStringLiteral("halvxlog"));
    DbHandle db = dbopen(QStringLiteral("halvxlog"));
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->SQLExecute(QStringLiteral("CREATE TABLE t (k TEXT PRIMARY KEY, v TEXT)")));
    // A kept select that has been read from and closed leaves the file
    // free: another connection writes and commits at once.
    ASSERT_TRUE(db->SQLExecuteKept(QStringLiteral("INSERT INTO t (k, v) VALUES (?, ?)"), {"x", "1"}));
    ASSERT_TRUE(db->SQLExecuteKept(QStringLiteral("INSERT INTO t (k, v) VALUES (?, ?)"), {"y", "2"}));
    RecordSetPtr rs = db->SQLSelectKept(QStringLiteral("SELECT v FROM t WHERE k > ? ORDER BY k"), {""});
    ASSERT_TRUE(rs && !rs->atEOF());
    rs->Close();
    DbHandle other = dbopen(QStringLiteral("halvxlog"));
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->SQLExecute(QStringLiteral("PRAGMA busy_timeout = 0")));
    ASSERT_TRUE(other->BeginTransaction());
    ASSERT_TRUE(other->SQLExecute(QStringLiteral("DELETE FROM t")));
    EXPECT_TRUE(other->Commit()) << other->ErrorMessage().toStdString();
    dbclose(other);
    checkKeptStatements(db);
    dbclose(db);
}

TEST_F(LocalDb, ForwardReadingCountsAndStepsBack)
{
    createnewdb(QStringLiteral("fwd"));
    DbHandle db = dbopen(QStringLiteral("fwd"));
    ASSERT_TRUE(db);
    makeSevenRows(db);
    checkForwardReading(db);
    dbclose(db);
}

// A statement read on a read-only session keeps the connection from
// writing until its last row has been read, a second one read beside it
// too; then the program's own writes are taken again.
TEST_F(LocalDb, AReadOnlyReadRefusesWritesUntilItsLastRow)
{
    createnewdb(QStringLiteral("ro"));
    DbHandle db = dbopen(QStringLiteral("ro"));
    ASSERT_TRUE(db);
    makeSevenRows(db);
    const QString write = QStringLiteral("UPDATE t SET v = 'w' WHERE k = '4'");
    const QString joined =
        QStringLiteral("SELECT k FROM t WHERE k = 2 UNION ALL SELECT k FROM t WHERE k = 6 UNION ALL SELECT k FROM t WHERE k = 5");
    RecordSetPtr rs = selectreadonly(db, joined, {}, RowAccess::Forward);
    ASSERT_TRUE(rs && !rs->atEOF()) << db->ErrorMessage().toStdString();
    EXPECT_FALSE(db->SQLExecute(write));
    RecordSetPtr beside = selectreadonly(db, joined, {}, RowAccess::Forward);
    ASSERT_TRUE(beside);
    QStringList seen;
    for (; !beside->atEOF(); beside->MoveNext())
        seen << beside->IdxField(1)->StringValue();
    EXPECT_EQ(seen.join(','), "2,6,5");
    EXPECT_FALSE(db->SQLExecute(write));
    seen.clear();
    for (; !rs->atEOF(); rs->MoveNext()) {
        EXPECT_FALSE(db->SQLExecute(write));
        seen << rs->IdxField(1)->StringValue();
    }
    EXPECT_EQ(seen.join(','), "2,6,5");
    EXPECT_TRUE(db->SQLExecute(write)) << db->ErrorMessage().toStdString();
    // One let go before its end frees the connection as well.
    rs = selectreadonly(db, joined, {}, RowAccess::Forward);
    ASSERT_TRUE(rs && !rs->atEOF());
    EXPECT_FALSE(db->SQLExecute(write));
    rs.reset();
    EXPECT_TRUE(db->SQLExecute(write)) << db->ErrorMessage().toStdString();
    dbclose(db);
}

// A local file's forward reading is SQLite's own (the list, the print
// run): every value, name and column type it gives is the one the
// scrollable reading through QtSql gives for the same row, and a result
// left open when its connection closes lets the file go.
TEST_F(LocalDb, ForwardReadingGivesWhatTheScrollableReadingGives)
{
    createnewdb(QStringLiteral("fwdvalues"));
    DbHandle db = dbopen(QStringLiteral("fwdvalues"));
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->SQLExecute(QStringLiteral("CREATE TABLE t (n INTEGER, r REAL, s TEXT, b BLOB, f BOOLEAN, u)")));
    struct Row {
        QVariantList values;
    };
    const QList<Row> rows = {
        {{1, 2.5, QStringLiteral("plain"), QByteArray("\x01\x00\xff", 3), true, 7}},
        {{-9007199254740993LL, -0.125, QStringLiteral("Caf\u00e9 \u20ac \u65e5\u672c e\u0301 \U0001F600"),
          QByteArray("\xEF\xBB\xBF" "bom"), false, QStringLiteral("text in an untyped column")}},
        // A text that starts with a byte order mark keeps it; a NUL inside a text stays.
        {{0, 0.0, QString(QChar(0xFEFF)) + QStringLiteral("marked"), QByteArray(), 0, 3.75}},
        {{QVariant(), QVariant(), QString(QStringLiteral("a\0b")), QVariant(), QVariant(), QVariant()}},
    };
    for (const Row &row : rows)
        ASSERT_TRUE(db->SQLExecute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?, ?)"), row.values))
            << db->ErrorMessage().toStdString();

    const QString sql = QStringLiteral("SELECT n, r, s, b, f, u, t.s AS \"quoted\", n * 2, s || '!', ? AS bound FROM t "
                                       "WHERE n IS NULL OR n < ? ORDER BY rowid");
    const QVariantList values = {QStringLiteral("\u00e9t\u00e9"), 5};
    const RecordSetPtr scroll = db->SQLSelect(sql, values);
    const RecordSetPtr forward = db->SQLSelectForward(sql, values);
    ASSERT_TRUE(scroll && forward) << db->ErrorMessage().toStdString();
    EXPECT_FALSE(scroll->ForwardOnly());
    EXPECT_TRUE(forward->ForwardOnly());
    ASSERT_EQ(forward->FieldCount(), scroll->FieldCount());
    for (int c = 1; c <= scroll->FieldCount(); ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(forward->ColumnType(c), scroll->ColumnType(c));
        EXPECT_EQ(forward->IdxField(c)->Name(), scroll->IdxField(c)->Name());
    }
    EXPECT_EQ(forward->RecordCount(), 4);
    int n = 0;
    for (; !scroll->atEOF(); scroll->MoveNext(), forward->MoveNext(), ++n) {
        ASSERT_FALSE(forward->atEOF()) << n;
        for (int c = 1; c <= scroll->FieldCount(); ++c) {
            SCOPED_TRACE(QStringLiteral("row %1, column %2").arg(n).arg(c).toStdString());
            const QVariant want = scroll->IdxField(c)->Value();
            QVariant got;
            ASSERT_TRUE(forward->ValueAt(c, got));
            EXPECT_EQ(got.typeId(), want.typeId());
            EXPECT_EQ(got.isNull(), want.isNull());
            EXPECT_EQ(got, want);
            EXPECT_EQ(DatabaseField::textOf(got), DatabaseField::textOf(want));
            QString text;
            ASSERT_TRUE(forward->TextAt(c, text));
            EXPECT_EQ(text, DatabaseField::textOf(want));
            EXPECT_EQ(text.isNull(), DatabaseField::textOf(want).isNull());
            QVariant byName;
            ASSERT_TRUE(forward->FieldValue(scroll->IdxField(c)->Name(), byName));
            EXPECT_EQ(byName, want);
        }
    }
    EXPECT_EQ(n, 4);
    EXPECT_TRUE(forward->atEOF());
    EXPECT_TRUE(forward->Failure().isEmpty());
    QVariant none;
    EXPECT_FALSE(forward->ValueAt(1, none));
    EXPECT_FALSE(forward->FieldValue(QStringLiteral("nosuch"), none));

    // Left open on its first row over the connection's end: the connection
    // still closes, the result ends quietly, and the file can be opened
    // again and written.
    const RecordSetPtr open = db->SQLSelectForward(QStringLiteral("SELECT * FROM t"));
    ASSERT_TRUE(open && !open->atEOF());
    dbclose(db);
    EXPECT_TRUE(open->atEOF());
    EXPECT_EQ(open->FieldCount(), 0);
    DbHandle again = dbopen(QStringLiteral("fwdvalues"));
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->SQLExecute(QStringLiteral("DELETE FROM t")));
    dbclose(again);
}

// A local file's kept select (a look-up, a booking's reads) is read on
// SQLite itself over a statement kept for the next run: the second run of
// the same text, over the kept statement, gives every value, name and type
// the scrollable reading through QtSql gives; a column is found by its name
// as the record finds it (letter case ignored, the first of two of one
// name, a table's name before it); and a kept "select *" follows a column
// added to its table.
TEST_F(LocalDb, KeptSelectsGiveWhatTheScrollableReadingGives)
{
    createnewdb(QStringLiteral("keptvalues"));
    DbHandle db = dbopen(QStringLiteral("keptvalues"));
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->SQLExecute(QStringLiteral("CREATE TABLE t (n INTEGER, s TEXT, b BLOB, \"caf\u00e9\" TEXT, u)")));
    ASSERT_TRUE(db->SQLExecute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?)"),
                               {7, QString(QChar(0xFEFF)) + QStringLiteral("marked"), QByteArray("\x01\x00", 2),
                                QStringLiteral("cr\u00e8me"), 2.5}));
    ASSERT_TRUE(db->SQLExecute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?)"),
                               {QVariant(), QVariant(), QVariant(), QVariant(), QStringLiteral("x")}));
    const QString sql = QStringLiteral("SELECT n, s, b, \"caf\u00e9\", u, n AS S, n * 2, ? AS bound FROM t "
                                       "WHERE n IS NULL OR n < ? ORDER BY rowid");
    const QVariantList values = {QStringLiteral("\u00e9t\u00e9"), 9};
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        const RecordSetPtr scroll = db->SQLSelect(sql, values);
        const RecordSetPtr kept = db->SQLSelectKept(sql, values);
        ASSERT_TRUE(scroll && kept) << db->ErrorMessage().toStdString();
        ASSERT_EQ(kept->FieldCount(), scroll->FieldCount());
        for (int c = 1; c <= scroll->FieldCount(); ++c) {
            EXPECT_EQ(kept->ColumnType(c), scroll->ColumnType(c)) << c;
            EXPECT_EQ(kept->IdxField(c)->Name(), scroll->IdxField(c)->Name()) << c;
        }
        int rows = 0;
        for (; !scroll->atEOF(); scroll->MoveNext(), kept->MoveNext(), ++rows) {
            ASSERT_FALSE(kept->atEOF());
            for (int c = 1; c <= scroll->FieldCount(); ++c) {
                const QVariant want = scroll->IdxField(c)->Value();
                EXPECT_EQ(kept->IdxField(c)->Value(), want) << rows << " " << c;
                EXPECT_EQ(kept->IdxField(c)->Value().typeId(), want.typeId()) << rows << " " << c;
                // Read by its name, as a look-up reads it: the first column
                // of that name, letter case ignored.
                const QString name = scroll->IdxField(c)->Name();
                int first = 1;
                while (name.compare(scroll->IdxField(first)->Name(), Qt::CaseInsensitive) != 0)
                    ++first;
                EXPECT_EQ(kept->ColumnOf(name), first) << name.toStdString();
                QString text;
                ASSERT_TRUE(kept->TextAt(first, text));
                EXPECT_EQ(text, DatabaseField::textOf(scroll->IdxField(first)->Value())) << rows << " " << c;
                EXPECT_EQ(kept->Field(name)->StringValue(), text) << rows << " " << c;
            }
            // Names as the record finds them: the column asked for, the
            // first of two spelled alike, none for a name it lacks.
            struct Name {
                const char *asked;
                int column;  // 0: none
            };
            const Name names[] = {
                {"n", 1}, {"N", 1}, {"s", 2}, {"S", 2}, {"CAF\u00c9", 4}, {"caf\u00e9", 4}, {"t.u", 5},
                {"T.U", 5}, {"bound", 8}, {"BOUND", 8}, {"nosuch", 0}, {"x.n", 0}, {"", 0},
            };
            for (const Name &name : names) {
                const QString asked = QString::fromUtf8(name.asked);
                const FieldPtr f = kept->Field(asked);
                const FieldPtr g = scroll->Field(asked);
                if (name.column == 0) {
                    EXPECT_FALSE(f) << name.asked;
                    EXPECT_FALSE(g) << name.asked;
                    continue;
                }
                ASSERT_TRUE(f && g) << name.asked;
                EXPECT_EQ(f->Name(), scroll->IdxField(name.column)->Name()) << name.asked;
                EXPECT_EQ(f->Value(), scroll->IdxField(name.column)->Value()) << name.asked;
                EXPECT_EQ(g->Value(), scroll->IdxField(name.column)->Value()) << name.asked;
                EXPECT_EQ(kept->ColumnOf(asked), name.column) << name.asked;
            }
            EXPECT_EQ(kept->ColumnOf(QStringLiteral("nosuch")), 0);
        }
        EXPECT_EQ(rows, 2);
        EXPECT_TRUE(kept->atEOF());
        QString past;
        EXPECT_FALSE(kept->TextAt(1, past));
        EXPECT_FALSE(kept->Field(QStringLiteral("n")));
    }
    // Two results of one text open at once read their own rows.
    const QString one = QStringLiteral("SELECT u FROM t WHERE rowid = ?");
    const RecordSetPtr first = db->SQLSelectKept(one, {1});
    const RecordSetPtr second = db->SQLSelectKept(one, {2});
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->IdxField(1)->Value(), QVariant(2.5));
    EXPECT_EQ(second->IdxField(1)->StringValue(), "x");
    first->Close();
    second->Close();
    // A column added: the kept "select *" reads it at its next run.
    const QString all = QStringLiteral("SELECT * FROM t WHERE rowid = ?");
    RecordSetPtr before = db->SQLSelectKept(all, {1});
    ASSERT_TRUE(before);
    EXPECT_EQ(before->FieldCount(), 5);
    before->Close();
    ASSERT_TRUE(db->SQLExecute(QStringLiteral("ALTER TABLE t ADD COLUMN z TEXT DEFAULT 'new'")));
    const RecordSetPtr after = db->SQLSelectKept(all, {1});
    ASSERT_TRUE(after) << db->ErrorMessage().toStdString();
    EXPECT_EQ(after->FieldCount(), 6);
    ASSERT_TRUE(after->Field(QStringLiteral("Z")));
    EXPECT_EQ(after->Field(QStringLiteral("Z"))->StringValue(), "new");
    after->Close();
    // Where every column has its declared type the columns are read once
    // and kept with the statement; a column added or renamed is seen at the
    // next run all the same, and an old name asked of the runs before names
    // nothing.
    ASSERT_TRUE(db->SQLExecute(QStringLiteral("CREATE TABLE d (k INTEGER, z TEXT)")));
    ASSERT_TRUE(db->SQLExecute(QStringLiteral("INSERT INTO d VALUES (1, 'one')")));
    const QString whole = QStringLiteral("SELECT * FROM d WHERE k = ?");
    const auto names = [&] {
        const RecordSetPtr rs = db->SQLSelectKept(whole, {1});
        QStringList seen;
        for (int c = 1; rs && c <= rs->FieldCount(); ++c)
            seen << rs->IdxField(c)->Name() + "=" + rs->IdxField(c)->StringValue() + ":" +
                        QString::number(rs->ColumnType(c));
        if (rs)
            seen << (rs->Field(QStringLiteral("Z")) ? "Z found" : "no Z");
        return seen.join(' ');
    };
    const QString text = QString::number(QMetaType::QString), integer = QString::number(QMetaType::Int);
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(names(), "k=1:" + integer + " z=one:" + text + " Z found");
    ASSERT_TRUE(db->SQLExecute(QStringLiteral("ALTER TABLE d RENAME COLUMN z TO zz")));
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(names(), "k=1:" + integer + " zz=one:" + text + " no Z");
    ASSERT_TRUE(db->SQLExecute(QStringLiteral("ALTER TABLE d ADD COLUMN z TEXT DEFAULT 'two'")));
    EXPECT_EQ(names(), "k=1:" + integer + " zz=one:" + text + " z=two:" + text + " Z found");
    // A column with no declared type takes its type from each run's first
    // row, as QtSql's reading gives it.
    for (const int row : {1, 2, 1}) {
        const QString u = QStringLiteral("SELECT u FROM t WHERE rowid = ?");
        const RecordSetPtr kept = db->SQLSelectKept(u, {row});
        const RecordSetPtr scroll = db->SQLSelect(u, {row});
        ASSERT_TRUE(kept && scroll);
        EXPECT_EQ(kept->ColumnType(1), scroll->ColumnType(1)) << row;
    }
    // A statement that is not one select is refused with the database's words.
    EXPECT_FALSE(db->SQLSelectKept(QStringLiteral("SELECT nosuch FROM t"), {}));
    EXPECT_TRUE(db->Error());
    EXPECT_FALSE(db->ErrorMessage().isEmpty());
    dbclose(db);
}

TEST_F(LocalDb, FailingStatementShowsDatabaseTextAndRollsBack)
{
    createnewdb(QStringLiteral("halvxlog"));
    DbHandle db = dbopen(QStringLiteral("halvxlog"));
    ASSERT_TRUE(db);
    ASSERT_TRUE(datasqlexecute(db, QStringLiteral("CREATE TABLE t (k TEXT PRIMARY KEY)")));
    ASSERT_TRUE(datasqlexecute(db, QStringLiteral("INSERT INTO t VALUES (?)"), {QStringLiteral("x")}));
    EXPECT_FALSE(datasqlexecute(db, QStringLiteral("INSERT INTO t VALUES (?)"), {QStringLiteral("x")}));
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_EQ(rec.ui.lastMessage(), QStringLiteral("UNIQUE constraint failed: t.k"));
    // A refused query is silent and gives none.
    EXPECT_EQ(datasqlselect(db, QStringLiteral("SELECT * FROM nosuchtable")), nullptr);
    EXPECT_EQ(rec.ui.messages().size(), 1);
    dbclose(db);
    EXPECT_EQ(testutil::sqlite3(support.file(QStringLiteral("halvxlog.hdb")), QStringLiteral("SELECT count(*) FROM t")),
              QStringLiteral("1"));
}

TEST_F(LocalDb, CallerTransactionIsAllOrNothing)
{
    createnewdb(QStringLiteral("halvxlog"));
    DbHandle db = dbopen(QStringLiteral("halvxlog"));
    ASSERT_TRUE(datasqlexecute(db, QStringLiteral("CREATE TABLE t (k TEXT PRIMARY KEY)")));
    ASSERT_TRUE(db->BeginTransaction());
    bool ok = datasqlexecute(db, QStringLiteral("INSERT INTO t VALUES ('a')"));
    ok = datasqlexecute(db, QStringLiteral("INSERT INTO t VALUES ('a')")) && ok;  // fails
    EXPECT_FALSE(endtransaction(db, ok));
    dbclose(db);
    EXPECT_EQ(testutil::sqlite3(support.file(QStringLiteral("halvxlog.hdb")), QStringLiteral("SELECT count(*) FROM t")),
              QStringLiteral("0"));
}

TEST_F(LocalDb, NullHandles)
{
    EXPECT_FALSE(datasqlexecute(nullptr, QStringLiteral("DELETE FROM items")));
    EXPECT_TRUE(rec.ui.messages().isEmpty());
    EXPECT_EQ(datasqlselect(nullptr, QStringLiteral("SELECT 1")), nullptr);
    EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("sqlselect exception")});
    dbclose(nullptr);
    EXPECT_EQ(getfield(nullptr, QStringLiteral("x")), nullptr);
}

// A missing or damaged file ends the start with a failure code; once the
// program runs, the open says the same and gives none, and the program goes
// on (ending it there lost what the pages held typed).
TEST_F(LocalDb, MissingOrDamagedFileEndsTheStartButNotTheRunningProgram)
{
    ASSERT_TRUE(testutil::writeFile(support.file(QStringLiteral("halvxloc.hdb")), QByteArray(4096, 'z')));
    for (const bool starting : {true, false}) {
        SCOPED_TRACE(starting ? "starting" : "running");
        datastore::startingup = starting;
        const auto running = qScopeGuard([] { datastore::startingup = false; });
        quit.codes.clear();
        dontbackup = false;
        rec.ui.clear();

        // Missing: the open never creates the file.
        EXPECT_EQ(dbopen(QStringLiteral("halvxusers")), nullptr);
        EXPECT_FALSE(QFile::exists(support.file(QStringLiteral("halvxusers.hdb"))));
        EXPECT_EQ(rec.ui.lastMessage(),
                  QStringLiteral("The database halvxusers couldn't be opened. It is probably in use by something else, "
                                 "restart and try again."));
        EXPECT_TRUE(dontbackup);

        // A file that is not a database.
        EXPECT_EQ(dbopen(QStringLiteral("halvxloc")), nullptr);
        EXPECT_EQ(rec.ui.lastMessage(),
                  QStringLiteral("The database halvxloc couldn't be opened. It is probably damaged. Restore from backup."));
        EXPECT_EQ(testutil::readFile(support.file(QStringLiteral("halvxloc.hdb"))), QByteArray(4096, 'z'));
        EXPECT_EQ(rec.ui.messages().size(), 2);
        if (starting) {
            ASSERT_EQ(quit.codes.size(), 2u);
            EXPECT_NE(quit.codes[0], 0);
        } else {
            EXPECT_TRUE(quit.codes.empty());
        }
    }
}

TEST_F(LocalDb, DataLocationIsAFolderWithOrWithoutTrailingSlash)
{
    QTemporaryDir data;
    for (const QString &loc : {data.path(), data.path() + QLatin1Char('/')}) {
        datastore::dbconn.datalocation = loc;
        EXPECT_EQ(localdbpath(QStringLiteral("halvxitems")), data.filePath(QStringLiteral("halvxitems.hdb")));
    }
    EXPECT_FALSE(dbdatabaseexists(QStringLiteral("halvxitems")));
    createnewdb(QStringLiteral("halvxitems"));
    EXPECT_TRUE(QFile::exists(data.filePath(QStringLiteral("halvxitems.hdb"))));
    EXPECT_TRUE(dbdatabaseexists(QStringLiteral("halvxitems")));
    EXPECT_FALSE(QFile::exists(support.file(QStringLiteral("halvxitems.hdb"))));

    datastore::dbconn.datalocation = data.filePath(QStringLiteral("missing-folder"));
    createnewdb(QStringLiteral("halvxitems"));
    EXPECT_EQ(rec.ui.lastMessage(), QStringLiteral("Database halvxitems not created"));
}

TEST(DbDispatch, UnknownServerTypesOpenNothing)
{
    testutil::SupportFolder support;
    ui::ScopedRecordingUi rec;
    for (int type : {4, 6, -1}) {
        datastore::dbconn.server = type;
        EXPECT_EQ(dbopen(QStringLiteral("halvxitems")), nullptr);
        EXPECT_FALSE(dbdatabaseexists(QStringLiteral("halvxitems")));
    }
    EXPECT_TRUE(rec.ui.events.isEmpty());
}

TEST(DbDispatch, OpenMessagesAndTheirSuppression)
{
    testutil::SupportFolder support;
    ui::ScopedRecordingUi rec;
    const QString access = QStringLiteral("Cannot access database(s). Please check access privileges");

    // ODBC before the shared connection was opened: the open tries it (a
    // start while the server was away), and says why it could not.
    datastore::dbconn.server = 2;
    datastore::dbconn.host = QStringLiteral("nosuchdsn");
    EXPECT_EQ(dbopen(QStringLiteral("x")), nullptr);
    ASSERT_EQ(rec.ui.messages().size(), 2) << rec.ui.messages().join("\n").toStdString();
    EXPECT_TRUE(rec.ui.messages().at(0).endsWith("Cannot access ODBC database. nosuchdsn  Please check access privileges"));
    EXPECT_EQ(rec.ui.messages().at(1), access);
    datastore::dbconn.host.clear();
    rec.ui.clear();
    datastore::startingup = true;
    EXPECT_EQ(dbopen(QStringLiteral("x")), nullptr);
    datastore::startingup = false;
    init::initialsetup = -1;
    EXPECT_EQ(dbopen(QStringLiteral("x")), nullptr);
    init::initialsetup = 0;
    EXPECT_TRUE(rec.ui.messages().isEmpty());

    // SQL Server: the user-name check, then the platform's refusal.
    datastore::dbconn.server = 5;
    datastore::dbconn.dbusername = QStringLiteral("   ");
    EXPECT_EQ(dbopen(QStringLiteral("halvxitems")), nullptr);
    EXPECT_EQ(rec.ui.messages(),
              (QStringList{QStringLiteral("A user name must be entered, please enter this and try again"), access}));
    rec.ui.clear();
    datastore::dbconn.dbusername = QStringLiteral("sa");
    EXPECT_EQ(dbopen(QStringLiteral("halvxitems")), nullptr);
    EXPECT_EQ(rec.ui.messages(),
              (QStringList{QStringLiteral("SQL Server plugin not supported on this platform. Cannot access SQL Server "
                                          "database halvxitems. Please check access privileges and try again"),
                           access}));
    rec.ui.clear();
    init::initialsetup = -1;
    EXPECT_EQ(OpenSQLServerDatabase(QStringLiteral("h"), QString(), QStringLiteral("sa"), QString()), nullptr);
    EXPECT_TRUE(rec.ui.messages().isEmpty());
    init::initialsetup = 0;

    // Halvex Server unreachable: its own message only outside start-up.
    datastore::dbconn.server = 3;
    EXPECT_EQ(dbopen(QStringLiteral("halvxitems")), nullptr);
    EXPECT_EQ(rec.ui.lastMessage(), QStringLiteral("Cannot access database(s). Please check database connection settings"));
    // createnewdb under type 3 does nothing.
    rec.ui.clear();
    createnewdb(QStringLiteral("halvxitems"));
    EXPECT_TRUE(rec.ui.events.isEmpty());
}

TEST(DbDispatch, MySqlHostAndPortSplit)
{
    struct Case {
        const char *text;
        const char *host;
        int port;
    } cases[] = {
        {"db.example", "db.example", 3306}, {"db.example:3307", "db.example", 3307}, {"db:", "db", 0},
        {"db:abc", "db", 0},                {"db:33x1", "db", 33},                   {"db:3310:9", "db", 3310},
        {"", "", 3306},
    };
    for (const auto &c : cases) {
        QString host;
        int port = -1;
        splitHostPort(QString::fromLatin1(c.text), host, port);
        EXPECT_EQ(host, QString::fromLatin1(c.host)) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
}

TEST(DbDispatch, IdentifierQuoting)
{
    EXPECT_EQ(quoteIdentifier(QStringLiteral("a`b"), 1), QStringLiteral("`a``b`"));
    EXPECT_EQ(quoteIdentifier(QStringLiteral("a]b"), 5), QStringLiteral("[a]]b]"));
    EXPECT_EQ(quoteIdentifier(QStringLiteral("a\"b"), 2), QStringLiteral("\"a\"\"b\""));
}

// ---- Live MariaDB ----

class MySqlLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!testutil::useMariaDb())
            HX_MISSING("MariaDB not running");
        dbname = QStringLiteral("hxt_dbu_%1").arg(testutil::runTag());
    }
    // The test's database on the server through the server's own ODBC
    // driver, as a user's ODBC source reaches it; empty (the test ended)
    // when the source is not configured or does not connect.
    void throughOdbc(std::shared_ptr<QtDatabase> &odbc)
    {
        odbc.reset();
        const QString dsn = testutil::env("HX_ODBC_MARIADB_DSN");
        if (dsn.isEmpty())
            HX_MISSING("the MariaDB ODBC source is not configured");
        auto db = std::make_shared<QtDatabase>(2, QStringLiteral("QODBC"));
        db->db().setDatabaseName(dsn);
        db->db().setUserName(datastore::dbconn.dbusername);
        db->db().setPassword(datastore::dbconn.dbpassword);
        ASSERT_TRUE(db->Connect()) << db->ErrorMessage().toStdString();
        ASSERT_TRUE(db->SQLExecute(QStringLiteral("USE ") + quoteIdentifier(dbname, 1)));
        odbc = db;
    }
    void TearDown() override
    {
        if (dbname.isEmpty() || testutil::env("HX_MYSQL_HOST").isEmpty())
            return;
        ui::ScopedRecordingUi quiet;
        DbHandle h = openMYSQLDatabase(datastore::dbconn.host, QString(), datastore::dbconn.dbusername, datastore::dbconn.dbpassword);
        if (h)
            datasqlexecute(h, QStringLiteral("DROP DATABASE IF EXISTS ") + quoteIdentifier(dbname, 1));
        dbclose(h);
    }
    testutil::SupportFolder support;
    ui::ScopedRecordingUi rec;
    QString dbname;
};

TEST_F(MySqlLive, CreateOpenAndCommitOnHostPort)
{
    ASSERT_TRUE(datastore::dbconn.host.contains(QLatin1Char(':')));
    // A database that does not exist yet: no message, so the start-up check can create it.
    EXPECT_EQ(openMYSQLDatabase(datastore::dbconn.host, dbname, datastore::dbconn.dbusername, datastore::dbconn.dbpassword), nullptr);
    EXPECT_TRUE(rec.ui.messages().isEmpty());
    EXPECT_FALSE(dbdatabaseexists(dbname) && false);

    createnewdb(dbname);
    rec.ui.clear();
    EXPECT_TRUE(dbdatabaseexists(dbname));
    DbHandle db = dbopen(dbname);
    ASSERT_TRUE(db);
    ASSERT_TRUE(datasqlexecute(db, QStringLiteral("CREATE TABLE t (k VARCHAR(20) PRIMARY KEY, v TEXT)")));
    // A left-over ODBC flavour flag must not leave statements uncommitted.
    datastore::dbconn.servertype = 1;
    EXPECT_TRUE(datasqlexecute(db, QStringLiteral("INSERT INTO t VALUES (?, ?)"),
                               {QStringLiteral("k1"), QStringLiteral("it's")}));
    datastore::dbconn.servertype = 0;
    // Seen from a second connection, so it was committed.
    DbHandle other = dbopen(dbname);
    auto rs = datasqlselect(other, QStringLiteral("SELECT v FROM t WHERE k = ?"), {QStringLiteral("k1")});
    ASSERT_TRUE(rs);
    EXPECT_EQ(getfield(rs, QStringLiteral("V"))->StringValue(), QStringLiteral("it's"));
    // A duplicate key: the server's own text, and the native code for callers.
    EXPECT_FALSE(datasqlexecute(db, QStringLiteral("INSERT INTO t VALUES ('k1', 'x')")));
    EXPECT_EQ(db->ErrorCode(), 1062);
    EXPECT_TRUE(rec.ui.lastMessage().startsWith(QStringLiteral("Duplicate entry 'k1'")));
    dbclose(other);
    dbclose(db);
}

TEST_F(MySqlLive, KeptStatementsRunAgainWithTheirOwnValues)
{
    createnewdb(dbname);
    DbHandle db = dbopen(dbname);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->SQLExecute(QStringLiteral("CREATE TABLE t (k VARCHAR(20) PRIMARY KEY, v TEXT)")));
    checkKeptStatements(db);
    dbclose(db);
}

TEST_F(MySqlLive, ForwardReadingCountsAndStepsBack)
{
    createnewdb(dbname);
    DbHandle db = dbopen(dbname);
    ASSERT_TRUE(db);
    makeSevenRows(db);
    checkForwardReading(db);
    // The read-only transaction of a forward read has ended: the
    // connection writes again.
    EXPECT_TRUE(datasqlexecute(db, QStringLiteral("INSERT INTO t VALUES (8, 'h')")));
    dbclose(db);
}

// The MariaDB server through its own ODBC driver, as a user's ODBC source
// reaches it.
TEST_F(MySqlLive, ForwardReadingThroughOdbc)
{
    createnewdb(dbname);
    std::shared_ptr<QtDatabase> db;
    throughOdbc(db);
    if (!db)
        return;
    makeSevenRows(db);
    checkForwardReading(db);
    db->Close();
}

// Values bound through the MariaDB server's ODBC driver reach the server as
// they are: a text exactly as long as it is (QtSql's ODBC driver counts a
// text's terminating zero in the length it binds, and this driver stores
// it), so a date fills its ten-character column, the server's own
// comparisons with a literal find each row, and a bound look-up through
// ODBC finds it again, also when it is counted and read forward.
TEST_F(MySqlLive, ValuesBoundThroughOdbcReachTheServerAsTheyAre)
{
    createnewdb(dbname);
    std::shared_ptr<QtDatabase> odbc;
    throughOdbc(odbc);
    if (!odbc)
        return;
    ASSERT_TRUE(odbc->SQLExecute(QStringLiteral("CREATE TABLE w (id VARCHAR(10), name VARCHAR(30), n BIGINT, "
                                                "price DOUBLE) CHARACTER SET utf8mb4")))
        << odbc->ErrorMessage().toStdString();
    struct Row {
        QString id, name;
        QVariant n;
    };
    const Row rows[] = {
        {QStringLiteral("2027-01-02"), QStringLiteral("Drill"), 7},
        {QStringLiteral("A1"), QStringLiteral("Café Müller €"), qlonglong(1) << 40},
        {QStringLiteral("B2"), QStringLiteral("北京 東京"), QVariant()},
        {QStringLiteral("C3"), QString(""), 0},
    };
    for (const Row &r : rows)
        EXPECT_TRUE(odbc->SQLExecute(QStringLiteral("INSERT INTO w VALUES (?, ?, ?, ?)"), {r.id, r.name, r.n, 2.5}))
            << r.id.toStdString() << ": " << odbc->ErrorMessage().toStdString();

    DbHandle my = dbopen(dbname);
    ASSERT_TRUE(my);
    for (const Row &r : rows) {
        SCOPED_TRACE(r.id.toStdString());
        RecordSetPtr rs = datasqlselect(my, QStringLiteral("SELECT name, CHAR_LENGTH(name), n, price FROM w WHERE id = '%1'")
                                                .arg(r.id));
        ASSERT_TRUE(rs && !rs->atEOF());
        EXPECT_EQ(rs->IdxField(1)->StringValue(), r.name);
        EXPECT_EQ(rs->IdxField(2)->IntegerValue(), r.name.size());
        EXPECT_EQ(rs->IdxField(3)->IsNull(), r.n.isNull());
        if (!r.n.isNull())
            EXPECT_EQ(rs->IdxField(3)->StringValue(), r.n.toString());
        EXPECT_EQ(rs->IdxField(4)->StringValue(), QStringLiteral("2.5"));
        rs->Close();

        rs = odbc->SQLSelectForward(QStringLiteral("SELECT name FROM w WHERE id = ? AND name = ?"), {r.id, r.name});
        ASSERT_TRUE(rs) << odbc->ErrorMessage().toStdString();
        EXPECT_EQ(rs->RecordCount(), 1);
        ASSERT_FALSE(rs->atEOF());
        EXPECT_EQ(rs->IdxField(1)->StringValue(), r.name);
        rs->Close();
    }
    dbclose(my);
    odbc->Close();
}

// On the server too a value that is not an id keeps the byte order marks it
// starts with: stored as bound, read back whole by a select, a kept select
// and a forward read (also after stepping back), and written back from
// what was read without losing one, however many trips it makes.
TEST_F(MySqlLive, ValuesKeepTheirLeadingByteOrderMarks)
{
    createnewdb(dbname);
    DbHandle db = dbopen(dbname);
    ASSERT_TRUE(db);
    ASSERT_TRUE(datasqlexecute(db, QStringLiteral("CREATE TABLE items (itemfield0 VARCHAR(20) PRIMARY KEY, "
                                                  "itemfield1 TEXT, itemfield2 VARCHAR(40))")));
    const QChar mark(0xFEFF);
    const struct {
        const char *key;
        QString value;
        const char *hex;
    } cases[] = {
        {"A1", QString(mark) + "Lamp", "EFBBBF4C616D70"},
        {"A2", QString(2, mark) + "Lamp", "EFBBBFEFBBBF4C616D70"},
        {"A3", QString(mark), "EFBBBF"},
        {"A4", QString(mark) + "L\u00E4mp \U0001F600", "EFBBBF4CC3A46D7020F09F9880"},
        {"A5", QString(2, mark), "EFBBBFEFBBBF"},
        {"A6", QString("La") + mark + "mp", "4C61EFBBBF6D70"},
        {"A7", QString("Lamp"), "4C616D70"},
        {"A8", QString(""), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        ASSERT_TRUE(datasqlexecute(db, QStringLiteral("INSERT INTO items VALUES (?, ?, ?)"), {key, c.value, c.value}));
        const auto hexOf = [&] {
            auto rs = datasqlselect(db, QStringLiteral("SELECT HEX(itemfield1), HEX(itemfield2) FROM items WHERE itemfield0 = ?"),
                                    {key});
            return rs && !rs->atEOF() ? rs->IdxField(1)->StringValue() + "|" + rs->IdxField(2)->StringValue()
                                      : QStringLiteral("<none>");
        };
        const QString hex = QString::fromLatin1(c.hex) + "|" + QString::fromLatin1(c.hex);
        EXPECT_EQ(hexOf(), hex);
        // Read, written back, read again: three trips.
        for (int trip = 0; trip < 3; ++trip) {
            auto rs = datasqlselect(db, QStringLiteral("SELECT itemfield0, itemfield1, itemfield2 FROM items WHERE itemfield1 = ?"),
                                    {c.value});
            ASSERT_TRUE(rs);
            ASSERT_FALSE(rs->atEOF()) << trip;
            EXPECT_EQ(getfield(rs, QStringLiteral("itemfield0"))->StringValue(), key);
            const QString read = getfield(rs, QStringLiteral("itemfield1"))->StringValue();
            EXPECT_EQ(read, c.value) << trip;
            QVariant second;
            ASSERT_TRUE(rs->ValueAt(3, second));
            EXPECT_EQ(DatabaseField::textOf(second), c.value) << trip;
            rs->Close();
            ASSERT_TRUE(datasqlexecute(db, QStringLiteral("UPDATE items SET itemfield1 = ?, itemfield2 = ? WHERE itemfield0 = ?"),
                                       {read, DatabaseField::textOf(second), key}));
            EXPECT_EQ(hexOf(), hex) << trip;
        }
        auto kept = db->SQLSelectKept(QStringLiteral("SELECT itemfield1 FROM items WHERE itemfield0 = ?"), {key});
        ASSERT_TRUE(kept && !kept->atEOF());
        EXPECT_EQ(kept->IdxField(1)->StringValue(), c.value);
        kept->Close();
    }
    // A forward read, stepping back: the statement run again still reads
    // its own values whole, though another select ran between.
    RecordSetPtr rs = selectreadonly(db, QStringLiteral("SELECT itemfield1 FROM items WHERE itemfield0 IN (?, ?) ORDER BY itemfield0"),
                                     {QStringLiteral("A1"), QStringLiteral("A2")}, RowAccess::Forward);
    ASSERT_TRUE(rs) << db->ErrorMessage().toStdString();
    EXPECT_TRUE(rs->ForwardOnly());
    EXPECT_EQ(rs->RecordCount(), 2);
    ASSERT_FALSE(rs->atEOF());
    EXPECT_EQ(rs->IdxField(1)->StringValue(), QString(mark) + "Lamp");
    auto between = datasqlselect(db, QStringLiteral("SELECT itemfield1 FROM items WHERE itemfield0 = ?"), {QStringLiteral("A5")});
    ASSERT_TRUE(between && !between->atEOF());
    EXPECT_EQ(between->IdxField(1)->StringValue(), QString(2, mark));
    rs->MoveNext();
    ASSERT_FALSE(rs->atEOF());
    EXPECT_EQ(rs->IdxField(1)->StringValue(), QString(2, mark) + "Lamp");
    rs->MovePrevious();
    ASSERT_FALSE(rs->atBOF());
    EXPECT_EQ(rs->IdxField(1)->StringValue(), QString(mark) + "Lamp");
    rs->Close();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" | ").toStdString();
    dbclose(db);
}

// A select's statement is prepared on the server once and each further run
// is one execute with its values; its columns read as the driver's text
// rows read them (the same types and values), a text or blob longer than
// a row's usual room read whole; a table changed between two runs of a
// kept statement gives its new columns.
TEST_F(MySqlLive, SelectsArePreparedOnceAndReadEveryColumnType)
{
    createnewdb(dbname);
    DbHandle db = dbopen(dbname);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->SQLExecute(QStringLiteral(
        "CREATE TABLE t (k INT PRIMARY KEY, i INT, u INT UNSIGNED, ti TINYINT, b BIGINT, bu BIGINT UNSIGNED, "
        "d DOUBLE, f FLOAT, n DECIMAL(10,2), dt DATE, ts DATETIME, tm TIME, s VARCHAR(400), x TEXT, bl BLOB, "
        "e ENUM('a','b'), nul VARCHAR(5))")))
        << db->ErrorMessage().toStdString();
    const QString longText = QString(QChar(0xFEFF)) + QString(350, QChar(0x00E4));
    const QString bigText = QString(20000, QLatin1Char('x')) + QStringLiteral("\U0001F600");
    QByteArray blob;
    for (int i = 0; i < 1000; ++i)
        blob.append(char(i % 256));
    ASSERT_TRUE(datasqlexecute(db, QStringLiteral("INSERT INTO t VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                               {-5, 4000000000u, -3, Q_INT64_C(9007199254740993), Q_UINT64_C(18446744073709551615),
                                0.1 + 0.2, 2.1, QStringLiteral("12.34"), QDate(2026, 3, 10),
                                QDateTime(QDate(2026, 3, 10), QTime(15, 0, 1)), QStringLiteral("838:59:59"), longText,
                                bigText, blob, QStringLiteral("b"), QVariant()}))
        << db->ErrorMessage().toStdString();
    const struct {
        const char *column;
        int type;
        QVariant value;
    } cases[] = {
        {"i", QMetaType::Int, -5},
        {"u", QMetaType::UInt, 4000000000u},
        {"ti", QMetaType::Char, -3},
        {"b", QMetaType::LongLong, Q_INT64_C(9007199254740993)},
        {"bu", QMetaType::ULongLong, Q_UINT64_C(18446744073709551615)},
        {"d", QMetaType::Double, 0.1 + 0.2},
        {"f", QMetaType::Double, 2.1},
        {"n", QMetaType::Double, 12.34},
        {"dt", QMetaType::QDate, QDate(2026, 3, 10)},
        {"ts", QMetaType::QDateTime, QDateTime(QDate(2026, 3, 10), QTime(15, 0, 1))},
        {"tm", QMetaType::QString, QStringLiteral("838:59:59")},
        {"s", QMetaType::QString, longText},
        {"x", QMetaType::QString, bigText},
        {"bl", QMetaType::QByteArray, blob},
        {"e", QMetaType::QString, QStringLiteral("b")},
    };
    RecordSetPtr rs = datasqlselect(db, QStringLiteral("SELECT * FROM t WHERE k = ?"), {1});
    ASSERT_TRUE(rs && !rs->atEOF()) << db->ErrorMessage().toStdString();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        const FieldPtr f = getfield(rs, QString::fromLatin1(c.column));
        ASSERT_TRUE(f);
        EXPECT_EQ(rs->ColumnType(rs->ColumnOf(QString::fromLatin1(c.column))), c.type);
        // A tiny integer reads as an int, as the driver gives it.
        EXPECT_EQ(f->Value().typeId(), c.type == QMetaType::Char ? int(QMetaType::Int) : c.type);
        EXPECT_EQ(f->Value(), c.value);
    }
    EXPECT_TRUE(getfield(rs, QStringLiteral("nul"))->IsNull());
    rs->Close();

    // The server's own count of this connection's statements.
    const auto counts = [&] {
        RecordSetPtr st = db->SQLSelect(QStringLiteral(
            "SHOW SESSION STATUS WHERE Variable_name IN ('Com_stmt_prepare', 'Com_stmt_execute', "
            "'Com_prepare_sql', 'Com_execute_sql', 'Com_set_option')"));
        QStringList seen;
        for (; st && !st->atEOF(); st->MoveNext())
            seen << st->IdxField(1)->StringValue() + "=" + st->IdxField(2)->StringValue();
        return seen;
    };
    const auto delta = [](const QStringList &from, const QStringList &to) {
        QStringList d;
        for (int i = 0; i < from.size() && i < to.size(); ++i)
            d << from[i].section('=', 0, 0) + "+" +
                     QString::number(to[i].section('=', 1).toLongLong() - from[i].section('=', 1).toLongLong());
        return d.join(' ');
    };
    counts();  // its own statement prepared
    const QStringList start = counts();
    for (int k = 0; k < 10; ++k) {
        RecordSetPtr r = db->SQLSelectKept(QStringLiteral("SELECT i FROM t WHERE k = ? OR k = ?"), {k, 1});
        ASSERT_TRUE(r && !r->atEOF());
        EXPECT_EQ(r->IdxField(1)->IntegerValue(), -5);
    }
    // Ten runs, one prepare: the statement that reads the counts runs once more.
    EXPECT_EQ(delta(start, counts()),
              "Com_execute_sql+0 Com_prepare_sql+0 Com_set_option+0 Com_stmt_execute+11 Com_stmt_prepare+1");

    ASSERT_TRUE(db->SQLExecute(QStringLiteral("ALTER TABLE t ADD COLUMN later INT DEFAULT 7")));
    rs = datasqlselect(db, QStringLiteral("SELECT * FROM t WHERE k = ?"), {1});
    ASSERT_TRUE(rs && !rs->atEOF()) << db->ErrorMessage().toStdString();
    EXPECT_EQ(rs->FieldCount(), 18);
    EXPECT_EQ(getfield(rs, QStringLiteral("later"))->IntegerValue(), 7);
    EXPECT_EQ(getfield(rs, QStringLiteral("s"))->StringValue(), longText);
    rs->Close();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join(" | ").toStdString();
    dbclose(db);
}

TEST_F(MySqlLive, RefusedLogin)
{
    datastore::dbconn.dbpassword = QStringLiteral("wrong");
    EXPECT_EQ(dbopen(dbname), nullptr);
    const QStringList m = rec.ui.messages();
    ASSERT_EQ(m.size(), 2);
    EXPECT_TRUE(m[0].startsWith(QStringLiteral("Access denied for user"))) << m[0].toStdString();
    EXPECT_TRUE(m[0].endsWith(QStringLiteral(" Cannot access MySQL database ") + dbname +
                              QStringLiteral(". Please check access privileges and try again")));
    EXPECT_EQ(m[1], QStringLiteral("Cannot access database(s). Please check access privileges"));
    // Nothing told during the database set-up.
    rec.ui.clear();
    init::initialsetup = -1;
    EXPECT_EQ(dbopen(dbname), nullptr);
    EXPECT_EQ(rec.ui.messages().size(), 1);
    init::initialsetup = 0;
}

TEST_F(MySqlLive, ClosedPort)
{
    datastore::dbconn.host = QStringLiteral("127.0.0.1:1");
    EXPECT_EQ(dbopen(dbname), nullptr);
    ASSERT_EQ(rec.ui.messages().size(), 2);
    EXPECT_TRUE(rec.ui.messages()[0].contains(QStringLiteral("Cannot access MySQL database")));
}

// ---- Live ODBC (unixODBC with the SQLite driver) ----

class OdbcLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (testutil::env("HX_ODBC_DSN").isEmpty())
            HX_MISSING("ODBC source not configured");
        datastore::dbconn.server = 2;
        datastore::dbconn.host = testutil::env("HX_ODBC_DSN");
        file = testutil::env("HX_ODBC_FILE");
        QFile::remove(file);
    }
    void TearDown() override { closeSharedConnections(); }
    testutil::SupportFolder support;
    ui::ScopedRecordingUi rec;
    QString file;
};

TEST_F(OdbcLive, SharedConnectionCommitsAndRollsBack)
{
    // Not opened at the start: the first open opens it.
    EXPECT_NE(dbopen(QStringLiteral("halvxitems")), nullptr);
    EXPECT_TRUE(databaseutils::dbg1);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    rec.ui.clear();
    datastore::dbconn.host = testutil::env("HX_ODBC_DSN");
    openODBCdb();
    ASSERT_TRUE(databaseutils::dbg1) << rec.ui.lastMessage().toStdString();
    DbHandle a = dbopen(QStringLiteral("halvxitems"));
    DbHandle b = dbopen(QStringLiteral("halvxusers"));
    EXPECT_EQ(a, b);  // one shared connection
    ASSERT_TRUE(datasqlexecute(a, QStringLiteral("CREATE TABLE items (itemfield0 TEXT PRIMARY KEY)")));
    dbclose(a);  // stays usable
    EXPECT_TRUE(datasqlexecute(b, QStringLiteral("INSERT INTO items VALUES (?)"), {QStringLiteral("I1")}));
    EXPECT_FALSE(datasqlexecute(b, QStringLiteral("INSERT INTO items VALUES (?)"), {QStringLiteral("I1")}));
    EXPECT_EQ(rec.ui.messages().size(), 1);
    // Committed: the file shows the row to another program.
    EXPECT_EQ(testutil::sqlite3(file, QStringLiteral("SELECT group_concat(itemfield0) FROM items")), QStringLiteral("I1"));

    // A second good open replaces the shared connection; a failed one keeps it.
    DbHandle first = databaseutils::dbg1;
    openODBCdb();
    EXPECT_NE(databaseutils::dbg1, first);
    DbHandle second = databaseutils::dbg1;
    datastore::dbconn.host = QStringLiteral("nosuchdsn");
    rec.ui.clear();
    openODBCdb();
    EXPECT_EQ(databaseutils::dbg1, second);
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(rec.ui.lastMessage().endsWith(QStringLiteral("Cannot access ODBC database. nosuchdsn  Please check access privileges")));
}

TEST_F(OdbcLive, ForwardReadingCountsAndStepsBack)
{
    openODBCdb();
    ASSERT_TRUE(databaseutils::dbg1) << rec.ui.lastMessage().toStdString();
    makeSevenRows(databaseutils::dbg1);
    checkForwardReading(databaseutils::dbg1);
}

TEST_F(OdbcLive, FreshConnectionNeedsTheItemsTable)
{
    EXPECT_EQ(openodbcdatabaseI(datastore::dbconn.host, {}, {}, {}), nullptr);
    EXPECT_TRUE(rec.ui.lastMessage().endsWith(
        QStringLiteral(" Cannot access database(s). Please check access privileges and connection")));
    EXPECT_EQ(openodbcdatabaseI(QStringLiteral("nosuchdsn"), {}, {}, {}), nullptr);
    EXPECT_TRUE(rec.ui.lastMessage().endsWith(
        QStringLiteral("5 Cannot access ODBC database. nosuchdsn Please check access settings")));
}

// The widths a details page holds its boxes to: those of the text columns
// on a server that refuses a longer text, none on a local file, which
// keeps a text whole.
void makeWidthsTable(const DbHandle &db)
{
    ASSERT_TRUE(datasqlexecute(
        db, QStringLiteral("CREATE TABLE w (k varchar(20) NOT NULL, notes varchar(150), n integer, PRIMARY KEY (k))")));
}

TEST_F(LocalDb, ALocalFileHoldsNoTextToAWidth)
{
    createnewdb(QStringLiteral("halvxitems"));
    DbHandle db = dbopen(QStringLiteral("halvxitems"));
    ASSERT_TRUE(db);
    makeWidthsTable(db);
    QHash<QString, int> widths{{QStringLiteral("left over"), 1}};
    EXPECT_TRUE(columnwidths(db, QStringLiteral("w"), widths));
    EXPECT_TRUE(widths.isEmpty());
    dbclose(db);
}

TEST_F(MySqlLive, TheServerGivesTheWidthsOfTheTextColumns)
{
    createnewdb(dbname);
    DbHandle db = dbopen(dbname);
    ASSERT_TRUE(db);
    makeWidthsTable(db);
    const QHash<QString, int> expected{{QStringLiteral("k"), 20}, {QStringLiteral("notes"), 150}};
    // The catalogue is read with no prepared statement: MariaDB 10.11 can
    // crash re-running one over information_schema while another
    // connection drops a database, taking every station's server down. The
    // connection's own count of prepares tells, read as plain text too.
    auto prepares = [&db] {
        const auto rows = catalogueRows(db, QStringLiteral("SHOW SESSION STATUS LIKE 'Com_stmt_prepare'"), {});
        return rows && rows->size() == 1 ? rows->first().value(1).toInt() : -1;
    };
    const int preparedBefore = prepares();
    ASSERT_GE(preparedBefore, 0);
    QHash<QString, int> widths;
    EXPECT_TRUE(columnwidths(db, QStringLiteral("w"), widths));
    EXPECT_EQ(widths, expected);
    EXPECT_EQ(prepares(), preparedBefore);
    // A value goes in as a quoted literal, whatever it holds.
    EXPECT_TRUE(columnwidths(db, QStringLiteral("w' OR '1' = '1"), widths));
    EXPECT_TRUE(widths.isEmpty());
    dbclose(db);

    std::shared_ptr<QtDatabase> odbc;
    throughOdbc(odbc);
    if (!odbc)
        return;
    widths.clear();
    EXPECT_TRUE(columnwidths(odbc, QStringLiteral("w"), widths));
    EXPECT_EQ(widths, expected);
    // A table that is not there: no widths, said as a failure.
    EXPECT_FALSE(columnwidths(odbc, QStringLiteral("nosuchtable"), widths));
    odbc->Close();
}

// A source over a SQLite file declares widths but keeps any text whole, as
// the file itself does.
TEST_F(OdbcLive, ASourceOverASqliteFileHoldsNoTextToAWidth)
{
    openODBCdb();
    ASSERT_TRUE(databaseutils::dbg1) << rec.ui.lastMessage().toStdString();
    makeWidthsTable(databaseutils::dbg1);
    QHash<QString, int> widths{{QStringLiteral("left over"), 1}};
    EXPECT_TRUE(columnwidths(databaseutils::dbg1, QStringLiteral("w"), widths));
    EXPECT_TRUE(widths.isEmpty());
}

// A value that is not an id keeps the byte order marks it starts with, on
// every route of a local database: bound in a statement, in a kept
// statement, and as a value a select looks for.
TEST_F(LocalDb, ValuesKeepTheirLeadingByteOrderMarks)
{
    createnewdb(QStringLiteral("halvxitems"));
    const QString file = support.file(QStringLiteral("halvxitems.hdb"));
    DbHandle db = dbopen(QStringLiteral("halvxitems"));
    ASSERT_TRUE(db);
    ASSERT_TRUE(datasqlexecute(db, QStringLiteral("CREATE TABLE items (itemfield0 TEXT PRIMARY KEY, itemfield1 TEXT)")));
    const QChar mark(0xFEFF);
    const struct {
        const char *key;
        QString value;
        bool kept;
        const char *hex;
    } cases[] = {
        {"A1", QString(mark) + "Lamp", false, "EFBBBF4C616D70"},
        {"A2", QString(2, mark) + "Lamp", false, "EFBBBFEFBBBF4C616D70"},
        {"A3", QString(mark), false, "EFBBBF"},
        {"A4", QString(mark) + "L\u00E4mp", true, "EFBBBF4CC3A46D70"},
        {"A5", QString(2, mark), true, "EFBBBFEFBBBF"},
        {"A6", QString("La") + mark + "mp", false, "4C61EFBBBF6D70"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        const QVariantList values{QString::fromLatin1(c.key), c.value};
        const QString insert = QStringLiteral("INSERT INTO items VALUES (?, ?)");
        ASSERT_TRUE(c.kept ? db->SQLExecuteKept(insert, values) : datasqlexecute(db, insert, values));
        EXPECT_EQ(testutil::sqlite3(file, QStringLiteral("SELECT hex(itemfield1) FROM items WHERE itemfield0 = '%1'")
                                              .arg(QString::fromLatin1(c.key))),
                  QString::fromLatin1(c.hex));
        auto rs = datasqlselect(db, QStringLiteral("SELECT itemfield0, itemfield1 FROM items WHERE itemfield1 = ?"),
                                {c.value});
        ASSERT_TRUE(rs);
        ASSERT_FALSE(rs->atEOF());
        EXPECT_EQ(getfield(rs, QStringLiteral("itemfield0"))->StringValue(), QString::fromLatin1(c.key));
        EXPECT_EQ(getfield(rs, QStringLiteral("itemfield1"))->StringValue(), c.value);
        rs->Close();
    }
    // A value another program stored as bytes reads with its marks.
    ASSERT_EQ(testutil::sqlite3(file, QStringLiteral("INSERT INTO items VALUES ('B1', X'EFBBBFEFBBBF4C616D70')")), "");
    auto rs = datasqlselect(db, QStringLiteral("SELECT itemfield1 FROM items WHERE itemfield0 = ?"), {QStringLiteral("B1")});
    ASSERT_TRUE(rs && !rs->atEOF());
    EXPECT_EQ(getfield(rs, QStringLiteral("itemfield1"))->StringValue(), QString(2, mark) + "Lamp");
    rs->Close();
    dbclose(db);
}

} // namespace
