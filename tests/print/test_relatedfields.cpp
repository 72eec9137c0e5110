// Related fields on paper: a layout whose relationship lines reach the users
// of the items, one through a query code on the item's own field and one by
// a fixed id, printed by bench/printrun from the support folder's databases;
// pdftotext reads each item's owner back from the PDF; and a job of several
// records opens the relationship's database once.
#include "printfixture.h"

#include "db/databaseutils.h"
#include "db/schema.h"
#include "records/openlayout.h"
#include "support/connectcount.h"
#include "support/printrunfolder.h"
#include "support/testutil.h"

#include <QFileInfo>
#include <QSqlDatabase>

#include <gtest/gtest.h>
#include "support/editorlayout.h"

TEST(RelatedFields, EachLabelPrintsItsOwnersAndTheFixedUsersFields)
{
    if (testutil::run(QStringLiteral("pdftotext"), {QStringLiteral("-v")}) < 0)
        HX_MISSING("pdftotext (poppler-utils)");
    testutil::PrintRunFolder printing;
    ASSERT_EQ(printing.create({}), QString());
    // Each item names its owner's id in itemfield12; the third names nobody.
    ASSERT_EQ(printing.store(QStringLiteral("halvxitems"), QStringLiteral("items"),
                             {QStringLiteral("itemfield0"), QStringLiteral("itemfield1"), QStringLiteral("itemfield12")},
                             {{"I1", "Drill", "U1"}, {"I2", "Saw", "U2"}, {"I3", "Ladder", ""}}),
              QString());
    ASSERT_EQ(printing.store(QStringLiteral("halvxusers"), QStringLiteral("users"),
                             {QStringLiteral("userfield0"), QStringLiteral("userfield1")},
                             {{"U1", "Ada Lovelace"}, {"U2", "Fergus O'Brien"}, {"U3", "Mary Somerville"}}),
              QString());

    // Three labels down an A4 sheet, one an item; the relationships follow
    // the title line as the layout set-up writes them.
    const QStringList lines{
        "<Label|T=10|L=10|A=1|D=3|W=120|H=30|select * from items order by itemfield0|halvxitems|PW=210|PH=297|False|>",
        "<Title=Owners>",
        "<Relationship|owner|select * from users where userfield0 = '%<<main.itemfield12>'|halvxusers|B|>",
        "<Relationship|fixed|SELECT * FROM users WHERE userfield0 = 'U3'|halvxusers|B|>",
        "<Header>",
        "</Header>",
        "<Text|X=2|Y=2|W=110|H=7|Data=[itemfield1]|Font=Arial|Size=11|Style=|Align=Left|>",
        "<Text|X=2|Y=10|W=110|H=7|Data=\"Owner: \"^<owner.userfield1>|Font=Arial|Size=11|Style=|Align=Left|>",
        "<Text|X=2|Y=18|W=110|H=7|Data=\"Fixed: \"^<fixed.userfield1>|Font=Arial|Size=11|Style=|Align=Left|>",
        "<Footer=>",
        "</Footer>",
    };
    const QString layout = printing.layout(QStringLiteral("Owners"));
    ASSERT_TRUE(testutil::writeFile(layout, "\xEF\xBB\xBF" + (lines.join(QLatin1Char('\r')) + QLatin1Char('\r')).toUtf8()));

    const QString pdf = printing.file(QStringLiteral("owners.pdf"));
    QByteArray err;
    ASSERT_EQ(printing.print(layout, pdf, &err), 0) << err.toStdString();
    QByteArray text;
    ASSERT_EQ(testutil::run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}, &text), 0);
    QStringList printed;
    for (const QByteArray &line : text.split('\n'))
        if (!line.trimmed().isEmpty())
            printed << QString::fromUtf8(line.trimmed());
    EXPECT_EQ(printed, (QStringList{"Drill", "Owner: Ada Lovelace", "Fixed: Mary Somerville",   //
                                    "Saw", "Owner: Fergus O'Brien", "Fixed: Mary Somerville", //
                                    "Ladder", "Owner:", "Fixed: Mary Somerville"}))
        << text.toStdString();
}

namespace {

namespace du = databaseutils;
namespace pl = parselabels;

// The open connections to the database file of that name.
int openConnections(const QString &name)
{
    int live = 0;
    for (const QString &c : QSqlDatabase::connectionNames()) {
        const QSqlDatabase db = QSqlDatabase::database(c, false);
        if (db.isOpen() && QFileInfo(db.databaseName()).completeBaseName() == name)
            ++live;
    }
    return live;
}

class RelatedOpens : public printtest::PrintTest {};

// A relationship on another local database is opened once for the job,
// whatever the number of records, and let go when the job ends; each label
// still prints its own record's related field.
TEST_F(RelatedOpens, AnotherDatabaseIsOpenedOncePerJob)
{
    datastore::dbconn.server = 0;
    for (const QString &base : {init::dbNames.itemsbase, init::dbNames.userbase})
        du::createnewdb(base);
    du::dbcreatetablesB(init::dbNames.itemsbase, QStringLiteral("items"));
    du::dbcreatetablesB(init::dbNames.userbase, QStringLiteral("users"));
    const du::DbHandle users = du::dbopen(init::dbNames.userbase);
    for (const auto &[id, name] : {std::pair{"U1", "Ada"}, {"U2", "Fergus"}})
        ASSERT_TRUE(du::datasqlexecute(users, QStringLiteral("INSERT INTO users (userfield0, userfield1) VALUES (?, ?)"),
                                       {QString::fromLatin1(id), QString::fromLatin1(name)}));
    du::dbclose(users);

    const QString path = layout(QStringLiteral("Owners"), QStringLiteral("halvxitems"),
                                QStringLiteral("SELECT * FROM items WHERE itemfield0 LIKE 'I%' ORDER BY itemfield0"),
                                {QStringLiteral("[itemfield0]"), QStringLiteral("\"by \"^<owner.userfield1>")});
    QString text = QString::fromUtf8(testutil::readFile(path));
    text.replace(QStringLiteral("<Title=Owners>\r"),
                 QStringLiteral("<Title=Owners>\r<Relationship|owner|SELECT * FROM users WHERE userfield0 = "
                                "'%<<main.itemfield12>'|halvxusers|B|>\r"));
    ASSERT_TRUE(testutil::writeFile(path, text.toUtf8()));

    // The opens of a job of one record, then of three.
    const du::DbHandle items = du::dbopen(init::dbNames.itemsbase);
    ASSERT_TRUE(du::datasqlexecute(items, QStringLiteral("INSERT INTO items (itemfield0, itemfield12) VALUES ('I1', 'U1')")));
    open(path);
    int before = testutil::g_sqliteOpens;
    EXPECT_EQ(exportRun(), QByteArray("I1,by Ada\r"));
    const int oneRecord = testutil::g_sqliteOpens - before;
    ASSERT_TRUE(du::datasqlexecute(items, QStringLiteral("INSERT INTO items (itemfield0, itemfield12) VALUES "
                                                         "('I2', 'U2'), ('I3', 'nobody')")));
    du::dbclose(items);
    open(path);
    before = testutil::g_sqliteOpens;
    EXPECT_EQ(exportRun(), QByteArray("I1,by Ada\rI2,by Fergus\rI3,by \r"));
    const int threeRecords = testutil::g_sqliteOpens - before;
    EXPECT_GE(oneRecord, 2); // the items and the users
    EXPECT_EQ(threeRecords, oneRecord);
    EXPECT_EQ(openConnections(init::dbNames.userbase), 0);
    EXPECT_TRUE(testutil::editorLayout().run.datafaults.isEmpty()) << testutil::editorLayout().run.datafaults.join('\n').toStdString();
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('\n').toStdString();
}

} // namespace
