// The quick find: the statement built from the find field and the find
// mode, checked word for word with its bound values (the typed text is never
// statement text) and run by the database's own client, binding the same
// values, with the same hits as the program finds; the find run's hit list,
// its "no hits" message and the state it leaves behind. On a SQLite file and
// on MariaDB.
#include "recordlayerfixture.h"

#include "mainwindow/kinds.h"
#include "records/listrun.h"
#include "uicommon/LimitedField.h"
#include "records/openlayout.h"
#include "support/testutil.h"

#include <QDir>

#include <ostream>

using namespace recordtest;

namespace databaseutils {
// Readable failures: the statement and its values.
inline void PrintTo(const BoundQuery &q, std::ostream *os)
{
    *os << '"' << q.sql.toStdString() << '"';
    for (const QVariant &v : q.values)
        *os << " [" << v.toString().toStdString() << ']';
}
} // namespace databaseutils

namespace {

using databaseutils::BoundQuery;

const QStringList kItemColumns{"itemfield0",  "itemfield1",  "itemfield2",  "itemfield3",
                               "itemfield4",  "itemfield5",  "itemfield6",  "itemfield16",
                               "itemfield19", "itemfield20", "itemfield21", "itemfield22",
                               "itemfield23", "itemfield24", "itemfield25", "itemfield36"};
const QStringList kUserColumns{"userfield0",  "userfield1",  "userfield2",  "userfield3",  "userfield4",
                               "userfield5",  "userfield8",  "userfield9",  "userfield11", "userfield12",
                               "userfield13", "userfield14", "userfield15", "userfield16", "userfield17",
                               "userfield18", "userfield19", "userfield20"};

// The statement a find should be, written out independently of the program:
// each column's comparison, and the value bound once per column.
BoundQuery expected(const QString &table, const QStringList &columns, const QString &comparison, const QString &value)
{
    QStringList parts;
    QVariantList values;
    for (const QString &c : columns) {
        parts << c + comparison;
        values << value;
    }
    return {QStringLiteral("SELECT * FROM %1 WHERE (%2) and %3<>'*****'")
                .arg(table, parts.join(QStringLiteral(" or ")), columns.first()),
            values};
}

QString hex(const QString &text) { return QString::fromLatin1(text.toUtf8().toHex()); }

class Find : public RecordLayerOnBackends {
protected:
    void setUpOnBackend() override
    {
        putRow("items", {{"itemfield0", "*****"}, {"itemfield1", "6"}, {"itemfield2", "000001"}});
        // Field text is stored with double quotes doubled, single quotes single.
        putRow("items", {{"itemfield0", "A1"}, {"itemfield1", "O'Hara drill"}});
        putRow("items", {{"itemfield0", "A2"}, {"itemfield2", "Say \"\"hi\"\""}});
        putRow("items", {{"itemfield0", "A3"}, {"itemfield3", "abc"}});
        putRow("items", {{"itemfield0", "A4"}, {"itemfield36", "xabcx"}});
        putRow("items", {{"itemfield0", "A5"}, {"itemfield25", "C:\\tools"}});
        putRow("items", {{"itemfield0", "A6"}, {"itemfield7", "abc"}});  // status: not searched
        putRow("users", {{"userfield0", "*****"}});
        putRow("users", {{"userfield0", "U1"}, {"userfield20", "abcdef"}});
        init::numitems = 6;
        init::numusers = 1;
        // The kinds' list layouts, which a find lists its hits through.
        const QDir templates(datastore::GetLabelTemplatesFolder());
        ASSERT_TRUE(QDir().mkpath(templates.path()));
        for (const char *name : {"Item List", "User List", "Location List"})
            ASSERT_TRUE(testutil::writeFile(templates.filePath(QLatin1String(name)),
                                            QByteArray("<Label|T=10|L=10|A=1|D=40|W=190|H=6|select * from items|"
                                                       "halvxitems|PW=210|PH=297|>\r<Title=List>\r")));
    }


    BoundQuery build(int kind, const QString &text, int mode)
    {
        w().Search()->setText(text);
        w().findctrl = mode;
        return datastore::buildquery(kind);
    }

    // "Equal to" as the backend's find writes it: a server's "=" ignores
    // letter case by itself; on a local file the text is matched whole
    // with LIKE (escaped where it holds LIKE's escape), which does too.
    BoundQuery equalTo(const QString &table, const QStringList &columns, const QString &value,
                       const QString &escaped) const
    {
        if (backend == Backend::MariaDB)
            return expected(table, columns, QStringLiteral(" = ?"), value);
        return expected(table, columns, escaped == value ? QStringLiteral(" like ?") : likeEscaped(), escaped);
    }
    // The LIKE comparison of the backend for a value holding an escape: on
    // MariaDB the backslash is LIKE's own escape; SQLite is told.
    QString likeEscaped() const
    {
        return backend == Backend::MariaDB ? QStringLiteral(" like ?") : QStringLiteral(" like ? escape '\\'");
    }

    // The ids (column 0) that a statement gives, through the database's own
    // client binding the same values (each handed over in hex, so the
    // client's own command text never holds a value either) and through the
    // program's database layer.
    QStringList idsByClient(const QString &table, const BoundQuery &statement)
    {
        QString s = statement.sql;
        s.replace(QStringLiteral("SELECT *"), QStringLiteral("SELECT ") + table.left(table.size() - 1)
                                                  .replace(QStringLiteral("location"), QStringLiteral("loc")) +
                                                  QStringLiteral("field0"));
        QString out;
        if (backend == Backend::Local) {
            QStringList args;
            for (int i = 0; i < statement.values.size(); ++i)
                args << QStringLiteral("-cmd")
                     << QStringLiteral(".parameter set ?%1 \"CAST(x'%2' AS TEXT)\"")
                            .arg(i + 1)
                            .arg(hex(statement.values.at(i).toString()));
            args << support.file(baseOf(table) + QStringLiteral(".hdb")) << s;
            QByteArray bytes, err;
            EXPECT_EQ(testutil::run(QStringLiteral("sqlite3"), args, &bytes, &err), 0) << err.toStdString();
            EXPECT_TRUE(err.isEmpty()) << err.toStdString();
            out = QString::fromUtf8(bytes);
        } else {
            QString script = QStringLiteral("SET @q = _utf8mb4 X'%1';").arg(hex(s));
            QStringList names;
            for (int i = 0; i < statement.values.size(); ++i) {
                script += QStringLiteral(" SET @v%1 = _utf8mb4 X'%2';").arg(i).arg(hex(statement.values.at(i).toString()));
                names << QStringLiteral("@v%1").arg(i);
            }
            script += QStringLiteral(" PREPARE s FROM @q; EXECUTE s");
            if (!names.isEmpty())
                script += QStringLiteral(" USING ") + names.join(QLatin1Char(','));
            script += QLatin1Char(';');
            out = sqlOn(table, script);
        }
        QStringList ids = out.split('\n', Qt::SkipEmptyParts);
        ids.sort();
        return ids;
    }
    QStringList idsByProgram(const QString &table, const BoundQuery &statement)
    {
        QStringList ids;
        const auto db = databaseutils::dbopen(baseOf(table));
        auto rs = databaseutils::datasqlselect(db, statement.sql, statement.values);
        while (rs && !rs->atEOF()) {
            ids << rs->IdxField(1)->StringValue();
            rs->MoveNext();
        }
        if (rs)
            rs->Close();
        databaseutils::dbclose(db);
        ids.sort();
        return ids;
    }
};

TEST_P(Find, StatementsAreExactAndTheClientFindsTheSameRows)
{
    struct Case {
        int kind;
        QString text;
        int mode;
        BoundQuery statement;
        QStringList hits;
    };
    const BoundQuery star("SELECT * FROM items");
    const Case cases[] = {
        {0, "abc", 11, equalTo("items", kItemColumns, "abc", "abc"), {"A3"}},
        // In any letter case, on a local file as on a server.
        {0, "ABC", 11, equalTo("items", kItemColumns, "ABC", "ABC"), {"A3"}},
        {0, "abc", 10, expected("items", kItemColumns, " like ?", "%abc%"), {"A3", "A4"}},
        {0, "O'Hara", 12, expected("items", kItemColumns, " like ?", "O'Hara%"), {"A1"}},
        {0, "\"hi\"", 10, expected("items", kItemColumns, " like ?", "%\"\"hi\"\"%"), {"A2"}},
        {1, "abc", 22, expected("users", kUserColumns, " like ?", "abc%"), {"U1"}},
        // Two asterisks: an ordinary find, which never gives the numbering row.
        {0, "**", 10, expected("items", kItemColumns, " like ?", "%**%"), {}},
        // Find texts written to end a literal or an escape find nothing and
        // stay values.
        {0, "x' or '1'='1", 11, equalTo("items", kItemColumns, "x' or '1'='1", "x' or '1'='1"), {}},
        {0, "O'Brien\\", 10, expected("items", kItemColumns, likeEscaped(), "%O'Brien\\\\%"), {}},
        {0, "O'Brien\\", 11, equalTo("items", kItemColumns, "O'Brien\\", "O'Brien\\\\"), {}},
        {0, "zz\\' or 1=1 -- ", 11, equalTo("items", kItemColumns, "zz\\' or 1=1 -- ", "zz\\\\' or 1=1 -- "), {}},
        {0, "zz\\' or 1=1 -- ", 12, expected("items", kItemColumns, likeEscaped(), "zz\\\\' or 1=1 -- %"), {}},
        {0, "*", 11, star, {"*****", "A1", "A2", "A3", "A4", "A5", "A6"}},
        // A find mode of another kind: the whole table.
        {0, "abc", 21, star, {"*****", "A1", "A2", "A3", "A4", "A5", "A6"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " mode " + std::to_string(c.mode));
        const BoundQuery got = build(c.kind, c.text, c.mode);
        EXPECT_EQ(got, c.statement);
        if (!c.text.contains(QLatin1Char('*')))
            EXPECT_FALSE(got.sql.contains(c.text)) << got.sql.toStdString();
        const QString table = c.kind == 0 ? QStringLiteral("items") : QStringLiteral("users");
        EXPECT_EQ(idsByClient(table, got), c.hits);
        EXPECT_EQ(idsByProgram(table, got), c.hits);
    }
    EXPECT_EQ(build(1, "*", 20), BoundQuery("SELECT * FROM users"));
    EXPECT_EQ(build(2, "*", 30), BoundQuery("SELECT * FROM locations"));
    EXPECT_EQ(build(3, "abc", 10), BoundQuery());
    EXPECT_EQ(build(-1, "abc", 10), BoundQuery());
    EXPECT_TRUE(messages().isEmpty()) << messages();
}

TEST_P(Find, BackslashesStayPartOfTheValue)
{
    // A bound value is the text as typed; only a LIKE value escapes its
    // backslash, on every server (on a local file "equal to" is one).
    const BoundQuery got = build(0, "C:\\tools", 11);
    EXPECT_EQ(got, equalTo("items", kItemColumns, "C:\\tools", "C:\\\\tools"));
    EXPECT_EQ(idsByClient("items", got), QStringList{"A5"});
    EXPECT_EQ(idsByProgram("items", got), QStringList{"A5"});
    const BoundQuery like = build(0, "C:\\tools", 12);
    EXPECT_EQ(like, expected("items", kItemColumns, likeEscaped(), "C:\\\\tools%"));
    EXPECT_EQ(idsByClient("items", like), QStringList{"A5"});
    EXPECT_EQ(idsByProgram("items", like), QStringList{"A5"});
    // A trailing backslash escapes nothing after it.
    const BoundQuery tail = build(0, "tools\\", 10);
    EXPECT_EQ(idsByClient("items", tail), QStringList());
    EXPECT_EQ(idsByProgram("items", tail), QStringList());
    EXPECT_TRUE(messages().isEmpty()) << messages();
}

// Backslashes, quotes and the LIKE wildcards typed as data: every find mode
// finds exactly the rows holding them, next to rows that a wildcard or an
// escape read by the server would also match.
TEST_P(Find, EveryModeFindsSpecialCharactersAsData)
{
    // Stored form: double quotes doubled.
    putRow("items", {{"itemfield0", "B1"}, {"itemfield25", "C:\\tools"}});
    putRow("items", {{"itemfield0", "B2"}, {"itemfield25", "C:tools"}});
    putRow("items", {{"itemfield0", "B3"}, {"itemfield3", "50% off"}});
    putRow("items", {{"itemfield0", "B4"}, {"itemfield3", "500 off"}});
    putRow("items", {{"itemfield0", "B5"}, {"itemfield4", "a_b"}});
    putRow("items", {{"itemfield0", "B6"}, {"itemfield4", "axb"}});
    putRow("items", {{"itemfield0", "B7"}, {"itemfield5", "end\\"}});
    putRow("items", {{"itemfield0", "B8"}, {"itemfield6", "it's \"\"q\"\""}});
    putRow("items", {{"itemfield0", "B9"}, {"itemfield6", "\\%_'\"\""}});
    putRow("items", {{"itemfield0", "B10"}, {"itemfield1", "O'Brien\\"}});
    putRow("items", {{"itemfield0", "B11"}, {"itemfield2", "zz\\' or 1=1 -- end"}});
    struct Case {
        QString text;
        int mode;  // 10 containing, 11 equal to, 12 starting with
        QStringList hits;
    };
    const Case cases[] = {
        {"C:\\tools", 10, {"A5", "B1"}}, {"C:\\tools", 11, {"A5", "B1"}}, {"C:\\tools", 12, {"A5", "B1"}},
        {"\\t", 10, {"A5", "B1"}},      {"\\", 10, {"A5", "B1", "B7", "B9", "B10", "B11"}}, {"\\", 12, {"B9"}},
        {"end\\", 10, {"B7"}},          {"end\\", 11, {"B7"}},           {"end\\", 12, {"B7"}},
        {"50%", 10, {"B3"}},             {"50%", 12, {"B3"}},              {"50% off", 11, {"B3"}},
        {"a_b", 10, {"B5"}},             {"a_", 12, {"B5"}},               {"a_b", 11, {"B5"}},
        {"%", 10, {"B3", "B9"}},         {"_", 10, {"B5", "B9"}},          {"%", 11, {}},
        {"'s \"q\"", 10, {"B8"}},        {"it's \"q\"", 11, {"B8"}},       {"it'", 12, {"B8"}},
        {"\\%_'\"", 10, {"B9"}},        {"\\%_'\"", 11, {"B9"}},         {"\\%_'\"", 12, {"B9"}},
        {"O'Brien\\", 10, {"B10"}},      {"O'Brien\\", 11, {"B10"}},      {"O'Brien\\", 12, {"B10"}},
        {"zz\\' or 1=1 -- ", 10, {"B11"}}, {"zz\\' or 1=1 -- ", 12, {"B11"}}, {"zz\\' or 1=1 -- ", 11, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " mode " + std::to_string(c.mode));
        const BoundQuery got = build(0, c.text, c.mode);
        // Beyond the named LIKE escape, nothing typed is statement text.
        EXPECT_FALSE(QString(got.sql).remove(QStringLiteral(" escape '\\'")).contains(c.text)) << got.sql.toStdString();
        QStringList hits = c.hits;
        hits.sort();
        EXPECT_EQ(idsByClient("items", got), hits) << got.sql.toStdString();
        EXPECT_EQ(idsByProgram("items", got), hits) << got.sql.toStdString();
    }
    EXPECT_TRUE(messages().isEmpty()) << messages();
}

TEST_P(Find, HitsAreListedOnTheRecordListPage)
{
    w().TabPanel1()->setValue(4);
    w().Toplabel()->setText("Item Details");
    w().Search()->setText("abc");
    w().findctrl = 10;
    datastore::dbsearch("items");

    EXPECT_EQ(w().TabPanel1()->value(), 3);
    EXPECT_EQ(w().repTitleLbl()->text(), QStringLiteral("Items Found"));
    EXPECT_EQ(w().Toplabel()->text(), QString());
    EXPECT_EQ(w().Search()->text(), QString());
    EXPECT_EQ(datastore::searchquery, expected("items", kItemColumns, " like ?", "%abc%"));
    EXPECT_EQ(datastore::gsearch, datastore::searchquery);
    EXPECT_TRUE(listrun::recordListLayout().doc.source.isWhere);
    EXPECT_EQ(listrun::recordListLayout().doc.file.labellayoutname, QDir(support.path()).filePath("LabelTemplates/Item List"));
    EXPECT_EQ(parselabels::templist(), w().ListBox1());
    EXPECT_EQ(testutil::editorState().cfield, -1);
    ASSERT_EQ(w().ListBox1()->ListCount(), 2);
    EXPECT_EQ(w().ListBox1()->Cell(0, 0) + "," + w().ListBox1()->Cell(1, 0), QStringLiteral("A3,A4"));
    EXPECT_EQ(w().countfiel()->text(), QStringLiteral("2 Listed"));
    EXPECT_TRUE(messages().isEmpty()) << messages();

    // "*" lists the whole table without the numbering row and clears the
    // WHERE flag.
    w().Search()->setText("*");
    datastore::dbsearch("Items");
    EXPECT_EQ(datastore::searchquery, BoundQuery("SELECT * FROM items"));
    EXPECT_FALSE(listrun::recordListLayout().doc.source.isWhere);
    EXPECT_EQ(w().ListBox1()->ListCount(), 6);
    EXPECT_EQ(w().countfiel()->text(), QStringLiteral("6 Listed"));
    EXPECT_EQ(w().ListBox1()->Cell(0, 0), QStringLiteral("A1"));
}

TEST_P(Find, NoHitsSaysSoAndLeavesThePage)
{
    init::data2title = QStringLiteral("member of staff");
    // The hits listed before the find.
    w().Search()->setText("abc");
    w().findctrl = 10;
    datastore::dbsearch("items");
    const BoundQuery listed = datastore::gsearch;
    ASSERT_EQ(listed, expected("items", kItemColumns, " like ?", "%abc%"));
    const QString layout = listrun::recordListLayout().doc.file.labellayoutname;

    w().TabPanel1()->setValue(5);
    w().Search()->setText("nobody");
    w().findctrl = 20;
    datastore::dbsearch("users");
    EXPECT_EQ(messages(), QStringList{"Unable to find Member Of Staff"});
    EXPECT_EQ(w().TabPanel1()->value(), 5);
    EXPECT_EQ(w().Search()->text(), QString());
    EXPECT_EQ(datastore::searchquery, BoundQuery());
    // The list keeps its hits, their statement and their layout, so that
    // what it exports, prints or lists again is what it shows.
    EXPECT_EQ(datastore::gsearch, listed);
    EXPECT_EQ(listrun::recordListLayout().doc.file.labellayoutname, layout);
    ASSERT_EQ(w().ListBox1()->ListCount(), 2);
    EXPECT_EQ(w().ListBox1()->Cell(0, 0) + "," + w().ListBox1()->Cell(1, 0), QStringLiteral("A3,A4"));

    rec.ui.clear();
    init::data2title = QStringLiteral("user");
    w().Search()->setText("zzz");
    datastore::dbsearch("users");
    EXPECT_EQ(messages(), QStringList{"Unable to find User"});
}

TEST_P(Find, FlagOneWalksTheLastFind)
{
    w().Search()->setText("abc");
    w().findctrl = 10;
    datastore::dbsearch("items");
    ASSERT_FALSE(datastore::searchquery.isEmpty());
    datastore::dbgoto(1, "items", 1);
    EXPECT_EQ(w().Itemfield(0)->text(), QStringLiteral("A4"));
    EXPECT_EQ(w().Itemfield(36)->text(), QStringLiteral("xabcx"));
    EXPECT_EQ(datastore::currentitemdbindex, QStringLiteral("A4"));
    EXPECT_EQ(w().currentitem, 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, Find, ::testing::Values(Backend::Local, Backend::MariaDB), backendName);

// The find over an ODBC source: the SQLite file of the source's own driver,
// and the MariaDB server through its ODBC driver, where a backslash inside
// a literal escapes the quote after it. Wildcards and backslashes typed
// are found as data, as on the other servers, and no find is refused.
class FindOverOdbc : public RecordLayerTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        RecordLayerTest::SetUp();
        if (GetParam() && (!testutil::useMariaDb() || testutil::env("HX_ODBC_MARIADB_DSN").isEmpty()))
            HX_MISSING("no MariaDB ODBC source");
        // The program reaches either one through its ODBC source alone.
        datastore::dbconn.server = 2;
        datastore::dbconn.servertype = 1;
        if (GetParam()) {
            maria = testutil::MariaDbClient::fromEnv();
            const QString name = QStringLiteral("hxfindodbc_%1").arg(testutil::runTag());
            serverDatabases = QStringList{name};
            maria.run(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(name), nullptr, {"-r"});
            datastore::dbconn.host = QStringLiteral("DRIVER=MariaDB;SERVER=%1;PORT=%2;DATABASE=%3;UID=%4;PWD=%5")
                                         .arg(maria.host, maria.port, name, maria.user, maria.password);
        } else {
            if (testutil::env("HX_ODBC_DSN").isEmpty())
                HX_MISSING("no ODBC source");
            QFile::remove(testutil::env("HX_ODBC_FILE"));
            datastore::dbconn.host = testutil::env("HX_ODBC_DSN");
        }
        databaseutils::openODBCdb();
        ASSERT_TRUE(databaseutils::dbg1) << messages().join("\n").toStdString();
        databaseutils::dbcreatetablesB(QString(), QStringLiteral("items"));
        ASSERT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
    }
    void TearDown() override
    {
        databaseutils::closeSharedConnections();
        datastore::dbconn.servertype = 0;
        datastore::dbconn.host.clear();
        RecordLayerTest::TearDown();
    }
    QStringList messages() const { return rec.ui.messages(); }
};

TEST_P(FindOverOdbc, TypedWildcardsAndBackslashesAreFoundAsData)
{
    const std::pair<const char *, const char *> rows[] = {
        {"B1", "C:\\tools"}, {"B2", "C:tools"}, {"B3", "50% off"}, {"B4", "500 off"},
        {"B5", "a_b"},        {"B6", "axb"},     {"B7", "end\\"},  {"B8", "it's"},
        {"B9", "Go!%"},
    };
    for (const auto &[id, text] : rows)
        ASSERT_TRUE(databaseutils::datasqlexecute(databaseutils::dbg1,
                                                  QStringLiteral("INSERT INTO items (itemfield0, itemfield3) VALUES (?, ?)"),
                                                  {QString::fromLatin1(id), QString::fromLatin1(text)}));
    const struct {
        const char *typed;
        int mode;
        QStringList hits;
    } cases[] = {
        {"50%", 10, {"B3"}},  {"50%", 12, {"B3"}},        {"a_b", 10, {"B5"}}, {"a_", 12, {"B5"}},
        {"%", 10, {"B3", "B9"}}, {"_", 10, {"B5"}},          {"C:\\t", 10, {"B1"}}, {"end\\", 12, {"B7"}},
        {"it's", 12, {"B8"}}, {"C:\\tools", 11, {"B1"}}, {"!%", 10, {"B9"}}, {"o!", 10, {"B9"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " mode " + std::to_string(c.mode));
        w().Search()->setText(QString::fromLatin1(c.typed));
        w().findctrl = c.mode;
        const BoundQuery got = datastore::buildquery(0);
        QStringList ids;
        auto rs = databaseutils::datasqlselect(databaseutils::dbg1, got.sql, got.values);
        while (rs && !rs->atEOF()) {
            ids << rs->IdxField(1)->StringValue();
            rs->MoveNext();
        }
        if (rs)
            rs->Close();
        ids.sort();
        EXPECT_EQ(ids, c.hits) << got.sql.toStdString();
        EXPECT_TRUE(messages().isEmpty()) << messages().join("\n").toStdString();
        rec.ui.clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, FindOverOdbc, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) { return info.param ? "MariaDB" : "SQLite"; });

} // namespace
