// The report's count, totals and line calculations as the printed texts
// show them.
#include "printfixture.h"

#include "db/databaseutils.h"
#include "db/schema.h"
#include "layout/recordsource.h"
#include "records/datastore.h"
#include <QScopedValueRollback>
#include "support/editorlayout.h"

using namespace printtest;
namespace pl = parselabels;
namespace du = databaseutils;

namespace {

class Report : public PrintTest {
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        datastore::dbconn.server = 0;
        du::createnewdb(init::dbNames.itemsbase);
        du::dbcreatetablesB(init::dbNames.itemsbase, QStringLiteral("items"));
        const du::DbHandle db = du::dbopen(init::dbNames.itemsbase);
        for (const auto &[id, value] : {std::pair{"*****", "100"}, {"A1", "2"}, {"A2", "3"}})
            ASSERT_TRUE(du::datasqlexecute(db, QStringLiteral("INSERT INTO items (itemfield0, itemfield7) VALUES (?, ?)"),
                                           {QString::fromLatin1(id), QString::fromLatin1(value)}));
        du::dbclose(db);
        rec.ui.clear();
    }
    // A layout of the items with report lines after its title.
    QString report(const QStringList &keys, const QStringList &dataTexts)
    {
        const QString path = layout(QStringLiteral("Report"), QStringLiteral("halvxitems"),
                                    QStringLiteral("SELECT * FROM items ORDER BY itemfield0"), dataTexts);
        QString text = QString::fromUtf8(testutil::readFile(path));
        text.replace(QStringLiteral("<Title=Report>\r"), QStringLiteral("<Title=Report>\r") + keys.join('\r') + '\r');
        EXPECT_TRUE(testutil::writeFile(path, text.toUtf8()));
        return path;
    }
};

TEST_F(Report, TheCountAndTheFirstTotalFillTheirSlots)
{
    EXPECT_EQ(printrun::formatTwoDecimals(1234.567), QStringLiteral("1234.57"));
    EXPECT_EQ(printrun::formatTwoDecimals(0.5), QStringLiteral(".50"));
    EXPECT_EQ(printrun::formatTwoDecimals(-3), QStringLiteral("-3.00"));

    open(report({QStringLiteral("<Count|SELECT COUNT(*) FROM items WHERE itemfield0 <> '*****'|halvxitems|>"),
                 QStringLiteral("<Total|SELECT 1234.5|halvxitems|>"), QStringLiteral("<Total|SELECT 7|halvxitems|>")},
                {QStringLiteral("\"/c\""), QStringLiteral("\"/v0\""), QStringLiteral("\"/v10\""),
                 QStringLiteral("\"/v15\""), QStringLiteral("\"/v1\"")}));
    // One line per item; the numbering row is never placed.
    EXPECT_EQ(exportRun(), QByteArray("2,1234.50,1234.50,1234.50,7.00\r2,1234.50,1234.50,1234.50,7.00\r"));
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

TEST_F(Report, ASumAddsEachRecordOnceWhateverItsCopies)
{
    open(report({QStringLiteral("<Calculations|||sum(itemfield7)|itemfield7*2|>")},
                {QStringLiteral("[itemfield0]"), QStringLiteral("\"/v1\""), QStringLiteral("\"/v2\"")}));
    windows.installControls();
    windows.text = [](const QString &name, int) {
        return name == QLatin1String("repeatlabel") ? QStringLiteral("2") : QString();
    };
    EXPECT_EQ(exportRun(), QByteArray("A1,2.00,4.00\rA1,2.00,4.00\rA2,5.00,6.00\rA2,5.00,6.00\r"));
}

// A run answers its copies and the shown record's codes from the record the
// front handed it, without asking the page; without one it reads the page.
TEST_F(Report, TheRunAnswersFromTheRecordHandedToIt)
{
    open(report({}, {QStringLiteral("[itemfield0]"), QStringLiteral("%itemfield3%")}));
    windows.installControls();
    int pageAsked = 0;
    windows.text = [&](const QString &name, int) {
        ++pageAsked;
        return name == QLatin1String("Itemfield") ? QStringLiteral("Page shelf") : QString();
    };
    pl::RecordSource handed(1);
    handed.set(QStringLiteral("copies"), QStringLiteral("2"));
    handed.set(QStringLiteral("itemfield3"), QStringLiteral("Shelf 4"));
    {
        const QScopedValueRollback<const pl::RecordSource *> scope(testutil::editorLayout().run.record, &handed);
        EXPECT_EQ(exportRun(), QByteArray("A1,Shelf 4\rA1,Shelf 4\rA2,Shelf 4\rA2,Shelf 4\r"));
    }
    EXPECT_EQ(pageAsked, 0);
    EXPECT_EQ(exportRun(), QByteArray("A1,Page shelf\rA2,Page shelf\r"));
    EXPECT_GT(pageAsked, 0);
}

// "%<…>" codes in count and total queries are bound as values: a typed
// criterion holding quotes counts what it says, never widens the query.
TEST_F(Report, CountAndTotalQueriesBindTheirCodesAsValues)
{
    QString typed;
    windows.installControls();
    windows.page = [] { return 3; };
    windows.text = [&](const QString &name, int index) {
        return name == QLatin1String("labstart") && index == 5 ? typed : QString();
    };
    open(report({QStringLiteral("<Count|SELECT COUNT(*) FROM items WHERE itemfield0 = '%<f2>'|halvxitems|>"),
                 QStringLiteral("<Total|SELECT SUM(itemfield7) FROM items WHERE itemfield0 = '%<f2>'|halvxitems|>")},
                {QStringLiteral("\"/c\""), QStringLiteral("\"/v0\"")}));
    const struct {
        const char *typed;
        QByteArray line;
    } cases[] = {
        {"A1", "1,2.00\r"},
        // Nothing matches: no record counted, a total of nothing (never 99).
        {"A1' OR 'x'='x", "0,.00\r"},
        {"x' UNION SELECT 99 --", "0,.00\r"},
    };
    for (const auto &c : cases) {
        typed = QString::fromLatin1(c.typed);
        const QByteArray out = exportRun();
        // One line per item (two items), each showing the count and total.
        EXPECT_EQ(out, c.line + c.line) << c.typed;
    }
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

} // namespace
