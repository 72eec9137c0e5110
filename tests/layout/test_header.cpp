// The header line into the engine's geometry, query and source: the worked
// header, refused lines and queries, and a criteria entry holding a quote
// and a backslash that finds its item on SQLite and MariaDB.
#include "support/mariadb.h"
#include "support/testutil.h"
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "layout/loader.h"
#include "layoutfixture.h"
#include "records/openlayout.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <memory>
#include "support/editorlayout.h"

using namespace parselabels;
namespace du = databaseutils;

namespace {

// One criterion with the caption "Barcode" and the preset "Default". The quoted %<f2> in the query
// stands for what its entry holds.
const QString kF1Header = QStringLiteral(
    "<Label|T=0|L=0|A=1|D=1|W=50|H=25|SELECT * FROM items WHERE itemfield0 = '%<f2>'|halvxitems|PW=50|PH=25|"
    "Barcode^halvxitem~SELECT * FROM items^^Default|||>");

// The record list page's criteria captions and entries.
struct Criteria {
    // Keyed by control name and index. The map owns the widgets, which have no parent, so pointers
    // from get() last only as long as this struct.
    std::map<std::pair<QString, int>, std::unique_ptr<QWidget>> controls;
    Criteria()
    {
        // Everything starts hidden, so a control seen as shown later was shown by the parse. The
        // first criterion uses caption 10 and entry 5.
        for (int i : {9, 10, 11, 12, 13, 14}) {
            auto l = std::make_unique<QLabel>();
            l->setVisible(false);
            controls[{QStringLiteral("startlabel"), i}] = std::move(l);
        }
        for (int i = 5; i <= 10; ++i) {
            auto e = std::make_unique<QLineEdit>();
            e->setVisible(false);
            controls[{QStringLiteral("labstart"), i}] = std::move(e);
        }
    }
    // Gives null for a control that is not in the map; the callbacks below check for it and then
    // do nothing or return an empty or false value.
    QWidget *get(const QString &name, int index)
    {
        auto it = controls.find({name, index});
        return it == controls.end() ? nullptr : it->second.get();
    }
};

class HeaderTest : public LayoutTest {
protected:
    // Connects the parser's window callbacks to the criteria widgets, so a test can type into an
    // entry and read back what the parser shows.
    void SetUp() override
    {
        LayoutTest::SetUp();
        // Differs from the "halvxitems" written in the header, so a test can tell the header's
        // name from the database really used.
        init::dbNames.itemsbase = QStringLiteral("hxitems");
        // "Search" is answered from findText whatever its index. The others go through the "text"
        // property, which QLabel and QLineEdit share.
        windows.text = [this](const QString &n, int i) {
            if (n == QLatin1String("Search"))
                return findText;
            QWidget *w = criteria.get(n, i);
            return w ? w->property("text").toString() : QString();
        };
        windows.setText = [this](const QString &n, int i, const QString &t) {
            if (QWidget *w = criteria.get(n, i))
                w->setProperty("text", t);
        };
        windows.shown = [this](const QString &n, int i) {
            QWidget *w = criteria.get(n, i);
            return w && !w->isHidden();
        };
        windows.show = [this](const QString &n, int i, bool v) {
            if (QWidget *w = criteria.get(n, i))
                w->setVisible(v);
        };
        // Only keeps the last position asked for, so a test can compare it.
        windows.place = [this](int top, int height) { listPlace = {top, height}; };
        windows.installControls();
    }
    Criteria criteria;
    QPair<int, int> listPlace;

public:
    // Public because findsTheItem is a free function; the protected criteria reach it as an
    // argument instead.
    QString findText;
};

TEST_F(HeaderTest, WorkedHeader)
{
    // A value other than the expected 10, so the check below proves that the parse set the mode.
    testutil::editorDocument().source.serialnumbermode = 3;
    parselabellayout(testutil::editorLayout(), testutil::editorLayout().run, kF1Header);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(testutil::editorDocument().ltop.mm.value, 0);
    EXPECT_EQ(testutil::editorDocument().lleft.mm.value, 0);
    EXPECT_EQ(testutil::editorDocument().lacross, 1);
    EXPECT_EQ(testutil::editorDocument().ldown, 1);
    EXPECT_EQ(testutil::editorDocument().lwidth.mm.value, 50);
    EXPECT_EQ(testutil::editorDocument().lheight.mm.value, 25);
    EXPECT_EQ(testutil::editorDocument().pagewidth.mm.value, 50);
    EXPECT_EQ(testutil::editorDocument().pageheight.mm.value, 25);
    EXPECT_EQ(testutil::editorDocument().source.label_type[0], 2);
    // cdbstr keeps the name as the header writes it, while currentdbstr holds the name from
    // init::dbNames.
    EXPECT_EQ(testutil::editorDocument().source.cdbstr, QStringLiteral("halvxitems"));
    EXPECT_EQ(testutil::editorDocument().source.currentdbstr, QStringLiteral("hxitems"));
    EXPECT_EQ(testutil::editorDocument().source.serialnumbermode, 10);
    // The code becomes a placeholder and the quotes around it go too, since a quoted '?' would be
    // plain text to the database. The value travels apart, in lsqlvalues.
    EXPECT_EQ(testutil::editorDocument().source.lsqlstr, QStringLiteral("SELECT * FROM items WHERE itemfield0 = ?"));
    EXPECT_FALSE(testutil::editorDocument().file.passExists);

    struct Case {
        const char *line;
        double ltop;
        int lacross, pagewidth;
        bool pass;
        const char *filePass;
    } cases[] = {
        {"<Label=   |T=10,5|L=0|A=2.9|D=1|W=1|H=1||x|PW=215.9|PH=1|>", 10, 2, 215, false, "   "},
        {"<LABEL=secret=x|T=10.05|L=|A=|D=|W=|H=||x|PW=|PH=|>", 10.05, 0, 0, true, "secret"},
        {"<Label", 0, 0, 0, false, ""},
    };
    // In the first row "10,5" is read up to the comma as 10, and 2.9 and 215.9 are cut to 2 and
    // 215. Its blanks are kept in filePass but do not count as a password. In the second row the
    // password ends at the next "=", giving "secret", and empty numbers read as 0.
    for (const Case &c : cases) {
        parselabellayout(testutil::editorLayout(), testutil::editorLayout().run, QString::fromLatin1(c.line));
        EXPECT_DOUBLE_EQ(testutil::editorDocument().ltop.mm.value, c.ltop) << c.line;
        EXPECT_EQ(testutil::editorDocument().lacross, c.lacross) << c.line;
        EXPECT_EQ(testutil::editorDocument().pagewidth.mm.value, c.pagewidth) << c.line;
        EXPECT_EQ(testutil::editorDocument().file.passExists, c.pass) << c.line;
        EXPECT_EQ(testutil::editorDocument().file.filePass, QString::fromLatin1(c.filePass)) << c.line;
    }
    // An empty query keeps the mode of the layout before.
    EXPECT_EQ(testutil::editorDocument().source.serialnumbermode, 10);
    // With a leading "*" the query is kept as written, code and quotes included, and the mode
    // becomes 1.
    parselabellayout(testutil::editorLayout(), testutil::editorLayout().run, QStringLiteral("<Label|T=0|L=0|A=1|D=1|W=1|H=1|*SELECT '%<f2>'|x|PW=1|PH=1|>"));
    EXPECT_EQ(testutil::editorDocument().source.serialnumbermode, 1);
    EXPECT_EQ(testutil::editorDocument().source.lsqlstr, QStringLiteral("*SELECT '%<f2>'"));
}

TEST_F(HeaderTest, RefusedLinesAndQueries)
{
    // The last line has a blank before "<Label": the header must start at the first character.
    for (const char *line : {"", "hello|T=1", " <Label|T=1"}) {
        rec.ui.clear();
        // A marker value: a refused line must leave the geometry as it was, so 7 is still there
        // afterwards.
        testutil::editorDocument().ltop.set(lengths::Millimetres(7));
        parselabellayout(testutil::editorLayout(), testutil::editorLayout().run, QString::fromLatin1(line));
        EXPECT_EQ(messages(), QStringList{QStringLiteral(
                                  "Invalid Report Format Format Please Check That The Layout Has Not Been Deleted")})
            << line;
        EXPECT_EQ(testutil::editorDocument().ltop.mm.value, 7);
    }
    rec.ui.clear();
    // The refusal names the layout, and the check looks for the last part of this path in it.
    testutil::editorDocument().file.labellayoutname = QStringLiteral("/x/Bad Query");
    parselabellayout(testutil::editorLayout(), testutil::editorLayout().run, QStringLiteral("<Label|T=0|L=0|A=1|D=1|W=1|H=1|UPDATE items SET itemfield1 = '%<f2>'|halvxitems|>"));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages()[0].contains(QLatin1String("Bad Query")));
    // Only the query is dropped: a statement that is not a SELECT leaves lsqlstr empty, so nothing
    // of it can be run later.
    EXPECT_TRUE(testutil::editorDocument().source.lsqlstr.isEmpty());

    // An unclosed code ends at once and stays text.
    QElapsedTimer t;
    t.start();
    // The only ">" in this line stands in the last field, outside the query, so the search for the
    // code's end finds none.
    parselabellayout(testutil::editorLayout(), testutil::editorLayout().run, QStringLiteral("<Label|T=0|L=0|A=1|D=1|W=1|H=1|SELECT * FROM items WHERE a = %<f2|halvxitems|>"));
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(testutil::editorDocument().source.lsqlstr, QStringLiteral("SELECT * FROM items WHERE a = %<f2"));
}

TEST_F(HeaderTest, CriteriaRowsOnTheRecordListPage)
{
    // The criteria rows belong to page 3 and an on-screen run; both are set before the parse that
    // fills them.
    windows.page = [] { return 3; };
    testutil::editorLayout().run.onscreen = true;
    parselabellayout(testutil::editorLayout(), testutil::editorLayout().run, kF1Header);
    auto *caption = qobject_cast<QLabel *>(criteria.get(QStringLiteral("startlabel"), 10));
    auto *entry = qobject_cast<QLineEdit *>(criteria.get(QStringLiteral("labstart"), 5));
    EXPECT_EQ(caption->text(), QStringLiteral("Barcode"));
    EXPECT_EQ(entry->text(), QStringLiteral("Default"));
    EXPECT_FALSE(caption->isHidden());
    // The header describes one criterion, so the second caption stays hidden.
    EXPECT_TRUE(criteria.get(QStringLiteral("startlabel"), 11)->isHidden());
    EXPECT_EQ(listPlace, qMakePair(158, 366)); // below the first entry
    // The user's typing stays on the next parse, and the query takes it.
    entry->setText(QStringLiteral("O'Brien\\"));
    parselabellayout(testutil::editorLayout(), testutil::editorLayout().run, kF1Header);
    EXPECT_EQ(entry->text(), QStringLiteral("O'Brien\\"));
    // The value is passed on exactly as typed, with no escaping of the quote or the backslash,
    // because it is bound and not written into the SQL.
    EXPECT_EQ(testutil::editorDocument().source.lsqlvalues, QVariantList{QStringLiteral("O'Brien\\")});
}

} // namespace

namespace {

// Expects the server chosen, itemsbase set and the header already parsed on page 3, so that the
// entry is in use. A failed ASSERT here leaves only this function, not the calling test.
void findsTheItem(HeaderTest *t, QLineEdit *entry)
{
    du::createnewdb(init::dbNames.itemsbase);
    const du::DbHandle h = du::dbopen(init::dbNames.itemsbase);
    ASSERT_TRUE(h);
    ASSERT_TRUE(du::datasqlexecute(h, QStringLiteral("CREATE TABLE items (itemfield0 VARCHAR(40))")));
    // The second value differs from the first only by the backslash, so losing it on the way would
    // find the wrong item, and doubling it would find none.
    for (const char *v : {"O'Brien\\", "O'Brien", "other"})
        ASSERT_TRUE(du::datasqlexecute(h, QStringLiteral("INSERT INTO items VALUES (?)"), {QString::fromLatin1(v)}));
    entry->setText(QStringLiteral("O'Brien\\"));
    // Parsed again so that the typed text gets into lsqlvalues; the select below uses the query
    // and values of this parse.
    parselabellayout(testutil::editorLayout(), testutil::editorLayout().run, kF1Header);
    const du::RecordSetPtr rs = du::datasqlselect(h, testutil::editorDocument().source.lsqlstr, testutil::editorDocument().source.lsqlvalues);
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->RecordCount(), 1);
    // Fields count from 1, so this is itemfield0, the table's only column.
    EXPECT_EQ(rs->IdxField(1)->StringValue(), QStringLiteral("O'Brien\\"));

    // The find field's text in a LIKE pattern, backslash and all.
    t->findText = QStringLiteral("o'brien\\");
    // MariaDB takes a backslash in a LIKE pattern as an escape by default and SQLite does not, yet
    // both must find just the one item. The search text also differs from the stored one in case.
    parselabellayout(testutil::editorLayout(), testutil::editorLayout().run, QStringLiteral("<Label|T=0|L=0|A=1|D=1|W=1|H=1|SELECT * FROM items WHERE itemfield0 LIKE "
                                    "'%<search>'|halvxitems|PW=1|PH=1|>"));
    const du::RecordSetPtr like = du::datasqlselect(h, testutil::editorDocument().source.lsqlstr, testutil::editorDocument().source.lsqlvalues);
    ASSERT_TRUE(like);
    ASSERT_EQ(like->RecordCount(), 1);
    EXPECT_EQ(like->IdxField(1)->StringValue(), QStringLiteral("O'Brien\\"));
}

TEST_F(HeaderTest, QuotedEntryFindsItsItemOnSqlite)
{
    datastore::dbconn.server = 0;
    windows.page = [] { return 3; };
    testutil::editorLayout().run.onscreen = true;
    parselabellayout(testutil::editorLayout(), testutil::editorLayout().run, kF1Header); // sets the criteria row up
    findsTheItem(this, qobject_cast<QLineEdit *>(criteria.get(QStringLiteral("labstart"), 5)));
}

TEST_F(HeaderTest, QuotedEntryFindsItsItemOnMariaDB)
{
    if (!testutil::useMariaDb())
        HX_MISSING("no MariaDB server (HX_MYSQL_HOST)");
    // A database of its own each time the case runs, also when it runs
    // again in the same process (--gtest_repeat): the last run's table is
    // still there.
    static int runs = 0;
    // Set before the parse and before findsTheItem, which creates and opens the database under
    // this name.
    init::dbNames.itemsbase = QStringLiteral("hxhdr_%1_%2").arg(testutil::runTag()).arg(++runs);
    windows.page = [] { return 3; };
    testutil::editorLayout().run.onscreen = true;
    parselabellayout(testutil::editorLayout(), testutil::editorLayout().run, kF1Header);
    findsTheItem(this, qobject_cast<QLineEdit *>(criteria.get(QStringLiteral("labstart"), 5)));
    // The server choice is shared by the whole process, so it goes back to SQLite for the tests
    // that follow.
    datastore::dbconn.server = 0;
}

} // namespace
