// The row-number adapter over real query results: both forms over a SQLite
// file, and the server path (re-running the print query) over SQLite with a
// server type set and over the live MariaDB server.
#include <gtest/gtest.h>

#include "state/runstate.h"
#include "db/databaseutils.h"
#include "db/myrecordset.h"
#include "db/printrunstate.h"
#include "support/mariadb.h"
#include "support/testutil.h"
#include "ui/uiservice.h"

#include <QCoreApplication>

using namespace databaseutils;

namespace {

const QStringList kNames = {"one", "two", "three", "four", "five"};

QString name(const My_RecordSet &rs) { return rs.Field(QStringLiteral("name"))->StringValue(); }
QString wrappedName(const My_RecordSet &rs) { return rs.RecSet()->Field(QStringLiteral("name"))->StringValue(); }

class MyRecordSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        datastore::dbconn.server = 0;
        file = support.file(QStringLiteral("halvxtest.hdb"));
        testutil::sqlite3(file, QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, qty REAL);"
                                               "INSERT INTO t VALUES (1,'one',1.5),(2,'two',2.5),(3,'three',3.5),"
                                               "(4,'four',4.5),(5,'five',5.5);"));
        db = dbopen(QStringLiteral("halvxtest"));
        ASSERT_TRUE(db);
    }
    void TearDown() override
    {
        databaseutils::mainRecordSet.reset();
        datastore::dbconn.server = 0;
        dbclose(db);
    }
    RecordSetPtr select(const QString &sql) { return datasqlselect(db, sql); }

    testutil::SupportFolder support;
    ui::ScopedRecordingUi rec;
    QString file;
    DbHandle db;
};

TEST_F(MyRecordSetTest, PassThroughOnLocalFile)
{
    RecordSetPtr src = select(QStringLiteral("SELECT id, name, qty FROM t ORDER BY id"));
    My_RecordSet rs(src, true);
    EXPECT_EQ(rs.RecordCount(), 5);
    EXPECT_EQ(rs.FieldCount(), 3);
    EXPECT_EQ(rs.CurrentIndex(), 0);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(name(rs), kNames[i]);
        EXPECT_EQ(wrappedName(rs), kNames[i]);  // the wrapped result stands on the current row
        EXPECT_EQ(rs.IdxField(1)->StringValue(), QString::number(i + 1));
        EXPECT_DOUBLE_EQ(rs.Field(QStringLiteral("QTY"))->DoubleValue(), i + 1.5);
        EXPECT_FALSE(rs.atEOF());
        rs.MoveNext();
    }
    EXPECT_TRUE(rs.atEOF());
    EXPECT_EQ(rs.CurrentIndex(), 5);
    rs.MoveNext();
    EXPECT_EQ(rs.CurrentIndex(), 5);
    EXPECT_EQ(name(rs), QString());

    rs.MoveToRecord(2);  // backwards on the local file: no new run
    EXPECT_EQ(rs.CurrentIndex(), 2);
    EXPECT_EQ(name(rs), QStringLiteral("three"));
    EXPECT_EQ(wrappedName(rs), QStringLiteral("three"));
    EXPECT_EQ(rs.RecSet(), src);
    rs.MoveToRecord(4);
    EXPECT_EQ(name(rs), QStringLiteral("five"));
    for (int row : {4, -1, 5}) {
        rs.MoveToRecord(row);
        EXPECT_EQ(rs.CurrentIndex(), 4);
        EXPECT_EQ(wrappedName(rs), QStringLiteral("five"));
    }
    rs.MoveFirst();
    EXPECT_EQ(name(rs), QStringLiteral("one"));
    rs.MovePrevious();
    EXPECT_EQ(rs.CurrentIndex(), -1);
    EXPECT_TRUE(rs.atBOF());
    EXPECT_EQ(name(rs), QString());
    rs.MoveNext();
    EXPECT_EQ(name(rs), QStringLiteral("one"));
    rs.MoveLast();
    EXPECT_EQ(rs.CurrentIndex(), 4);
    EXPECT_EQ(name(rs), QStringLiteral("five"));
    EXPECT_EQ(rs.Field(QStringLiteral("nosuch"))->Name(), QString());
    EXPECT_EQ(rs.IdxField(4)->StringValue(), QString());

    rs.Close();
    EXPECT_EQ(rs.RecSet(), nullptr);
    EXPECT_TRUE(rs.atEOF());
    EXPECT_TRUE(rs.atBOF());
    rs.MoveFirst();
    rs.MoveToRecord(1);
    EXPECT_EQ(name(rs), QString());
    EXPECT_EQ(rec.ui.messages(), QStringList());
}

TEST_F(MyRecordSetTest, CachedFormAnswersFromItsCopy)
{
    // Two columns of one name (letter case ignored) keep one entry with the later value.
    My_RecordSet rs(select(QStringLiteral("SELECT id, name, qty AS NAME FROM t ORDER BY id")), false);
    EXPECT_EQ(rs.RecordCount(), 5);
    EXPECT_EQ(rs.FieldCount(), 3);
    EXPECT_EQ(rs.IdxField(2)->StringValue(), QStringLiteral("1.5"));
    EXPECT_EQ(rs.Field(QStringLiteral("name"))->StringValue(), QStringLiteral("1.5"));
    EXPECT_EQ(rs.IdxField(3)->Name(), QString());

    rs.MoveLast();
    EXPECT_EQ(rs.CurrentIndex(), 4);
    EXPECT_EQ(rs.IdxField(1)->StringValue(), QStringLiteral("5"));
    rs.MoveNext();
    EXPECT_TRUE(rs.atEOF());
    EXPECT_EQ(rs.CurrentIndex(), 5);
    rs.MoveNext();
    EXPECT_EQ(rs.CurrentIndex(), 5);
    EXPECT_EQ(rs.IdxField(1)->StringValue(), QString());

    // Going back reads the copy; the wrapped result stays on the last row it read.
    rs.MoveToRecord(1);
    EXPECT_EQ(rs.IdxField(1)->StringValue(), QStringLiteral("2"));
    rs.MovePrevious();
    EXPECT_EQ(rs.IdxField(1)->StringValue(), QStringLiteral("1"));
    EXPECT_EQ(rs.RecSet()->Field(QStringLiteral("id"))->StringValue(), QStringLiteral("5"));
    rs.MovePrevious();
    EXPECT_TRUE(rs.atBOF());
    EXPECT_EQ(rs.IdxField(1)->StringValue(), QString());
    rs.MoveFirst();
    EXPECT_EQ(rs.IdxField(1)->StringValue(), QStringLiteral("1"));

    // Read forward by number only as far as needed.
    My_RecordSet lazy(select(QStringLiteral("SELECT id FROM t ORDER BY id")), false);
    lazy.MoveToRecord(2);
    EXPECT_EQ(lazy.IdxField(1)->StringValue(), QStringLiteral("3"));
    EXPECT_EQ(lazy.RecSet()->IdxField(1)->StringValue(), QStringLiteral("3"));
}

TEST_F(MyRecordSetTest, EmptyResultUntilACountIsGiven)
{
    for (bool passThrough : {true, false}) {
        SCOPED_TRACE(passThrough);
        My_RecordSet rs(select(QStringLiteral("SELECT id, name FROM t WHERE id > 100")), passThrough);
        EXPECT_EQ(rs.RecordCount(), 0);
        EXPECT_EQ(rs.CurrentIndex(), -1);
        EXPECT_TRUE(rs.atEOF());
        rs.MoveFirst();
        rs.MoveLast();
        EXPECT_EQ(rs.CurrentIndex(), -1);
        EXPECT_TRUE(rs.atEOF());
        rs.setRecordCount(2);
        EXPECT_EQ(rs.CurrentIndex(), -1);
        rs.MoveFirst();
        EXPECT_EQ(rs.CurrentIndex(), 0);
        EXPECT_EQ(name(rs), QString());  // the result has no row to show
    }
    My_RecordSet none(nullptr, true);
    EXPECT_EQ(none.RecordCount(), 0);
    EXPECT_TRUE(none.atEOF());
    none.MoveNext();
    EXPECT_EQ(none.IdxField(1)->StringValue(), QString());
}

TEST_F(MyRecordSetTest, WritingOneValueBack)
{
    auto value = [&](int id) {
        return testutil::sqlite3(file, QStringLiteral("SELECT name FROM t WHERE id = %1").arg(id));
    };
    My_RecordSet rs(select(QStringLiteral("SELECT id, name FROM t ORDER BY id")), true);
    rs.MoveNext();
    // Names lose quotes, semicolons and spaces; the value is bound and kept whole.
    const QString nasty = QStringLiteral("O'Brien'; DROP TABLE t; --");
    rs.Update(db, QStringLiteral("t;"), QStringLiteral("na me"), QStringLiteral("'id'"), nasty, QMetaType::QString);
    EXPECT_EQ(value(2), nasty);
    EXPECT_EQ(value(1), QStringLiteral("one"));

    rs.MoveFirst();
    rs.MovePrevious();  // before the first row: nothing is written
    rs.Update(db, QStringLiteral("t"), QStringLiteral("name"), QStringLiteral("id"), QStringLiteral("x"), 0);
    EXPECT_EQ(testutil::sqlite3(file, QStringLiteral("SELECT count(*) FROM t WHERE name = 'x'")), QStringLiteral("0"));

    // The cached form writes the row it stands on, not the one its result last read.
    My_RecordSet cached(select(QStringLiteral("SELECT id, name FROM t ORDER BY id")), false);
    cached.MoveLast();
    cached.MoveFirst();
    cached.Update(db, QStringLiteral("t"), QStringLiteral("name"), QStringLiteral("id"), QStringLiteral("first"), 0);
    EXPECT_EQ(value(1), QStringLiteral("first"));
    EXPECT_EQ(value(5), QStringLiteral("five"));
}

} // namespace

namespace {

// The print run's query re-run on a database server, on an open handle that
// holds table t with the five rows.
void checkServerPath(const DbHandle &db)
{
    const QString sql = QStringLiteral("SELECT id, name FROM t ORDER BY id");
    RecordSetPtr given = datasqlselect(db, sql);
    ASSERT_TRUE(given);
    My_RecordSet::Rerun rerun{db, sql, {}};
    My_RecordSet rs(given, true, rerun);
    // Attaching ran the print query again; the record list shares that run.
    EXPECT_NE(rs.RecSet(), given);
    EXPECT_EQ(databaseutils::mainRecordSet, rs.RecSet());
    EXPECT_EQ(rs.CurrentIndex(), 0);
    EXPECT_EQ(name(rs), QStringLiteral("one"));

    rs.MoveToRecord(3);
    EXPECT_EQ(name(rs), QStringLiteral("four"));
    RecordSetPtr before = rs.RecSet();
    rs.MoveToRecord(1);  // backwards: a new run read forward
    EXPECT_NE(rs.RecSet(), before);
    EXPECT_EQ(rs.CurrentIndex(), 1);
    EXPECT_EQ(name(rs), QStringLiteral("two"));
    EXPECT_EQ(wrappedName(rs), QStringLiteral("two"));

    before = rs.RecSet();
    rs.MovePrevious();  // a new run of its own; the record list keeps its result
    EXPECT_NE(rs.RecSet(), before);
    EXPECT_NE(databaseutils::mainRecordSet, rs.RecSet());
    EXPECT_EQ(name(rs), QStringLiteral("one"));

    rs.MovePrevious();
    EXPECT_EQ(rs.CurrentIndex(), -1);
    EXPECT_EQ(name(rs), QString());
    EXPECT_EQ(wrappedName(rs), QStringLiteral("one"));  // the new run stands on its first row
    rs.MoveNext();
    EXPECT_EQ(rs.CurrentIndex(), 0);
    EXPECT_EQ(name(rs), QStringLiteral("one"));

    rs.MoveLast();
    EXPECT_EQ(rs.CurrentIndex(), 4);
    EXPECT_EQ(name(rs), QStringLiteral("five"));
    before = rs.RecSet();
    rs.MoveLast();
    EXPECT_EQ(rs.RecSet(), before);
    EXPECT_EQ(name(rs), QStringLiteral("five"));
    rs.MoveNext();
    EXPECT_TRUE(rs.atEOF());
    EXPECT_EQ(rs.CurrentIndex(), 5);

    rs.Close();
    // Without the query it came from a step back cannot be made: the result stays.
    My_RecordSet plain(datasqlselect(db, sql), true);
    plain.MoveToRecord(2);
    before = plain.RecSet();
    plain.MovePrevious();
    EXPECT_EQ(plain.RecSet(), before);
    EXPECT_EQ(plain.CurrentIndex(), 1);
    plain.Close();
    databaseutils::mainRecordSet.reset();
}

TEST_F(MyRecordSetTest, ServerPathOverALocalHandle)
{
    datastore::dbconn.server = 1;  // what the adapter reads; the handle itself stays a SQLite one
    checkServerPath(db);
    EXPECT_EQ(rec.ui.messages(), QStringList());
}

TEST_F(MyRecordSetTest, ServerPathOnMariaDb)
{
    if (!testutil::useMariaDb())
        HX_MISSING("MariaDB not running");
    const QString dbname = QStringLiteral("hxt_myrs_%1").arg(testutil::runTag());
    createnewdb(dbname);
    DbHandle my = dbopen(dbname);
    ASSERT_TRUE(my);
    ASSERT_TRUE(datasqlexecute(my, QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(20))")));
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(datasqlexecute(my, QStringLiteral("INSERT INTO t VALUES (?, ?)"), {i + 1, kNames[i]}));
    checkServerPath(my);
    EXPECT_EQ(rec.ui.messages(), QStringList());
    datasqlexecute(my, QStringLiteral("DROP DATABASE ") + quoteIdentifier(dbname, 1));
    dbclose(my);
}

} // namespace
