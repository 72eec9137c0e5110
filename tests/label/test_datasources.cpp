// The label data sources: each kind gives the records its file or table
// holds, in order, the numbering row left out; a record's related fields
// and stored picture are read once as the source moves onto it, however
// many elements read them, and a related database is connected to once for
// all the records (the statements and connections counted in MariaDB's own
// log).
#include "db/databaseutils.h"
#include "db/myrecordset.h"
#include "db/schema.h"
#include "layout/datatext.h"
#include "layout/labelsources.h"
#include "records/picturestore.h"
#include "state/enginestate.h"
#include "records/openlayout.h"
#include "state/runstate.h"
#include "support/cleanstate.h"
#include "support/mariadb.h"
#include "support/sqltables.h"
#include "support/testutil.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "support/editorlayout.h"

namespace du = databaseutils;
namespace pl = parselabels;

namespace {

// The first two fields of every record, read through the source.
QStringList walk(label::DataSource &source)
{
    QStringList seen;
    for (int guard = 0; !source.atEnd() && guard < 100; ++guard, source.next())
        seen << source.record().value(1).toString() + QLatin1Char('/') + source.record().value(2).toString();
    return seen;
}

class DataSources : public ::testing::Test {
protected:
    void TearDown() override { datastore::dbconn.server = 0; }
    QTemporaryDir dir;
};

TEST_F(DataSources, EachKindGivesItsRecordsInOrder)
{
    // A CSV file.
    const QString csv = dir.filePath(QStringLiteral("rows.csv"));
    ASSERT_TRUE(testutil::writeFile(csv, "A1,Drill\r\nA2,\"Saw, hand\"\r\nA3,Ladder\r\n"));
    pl::CsvSource file(csv, {});
    EXPECT_EQ(walk(file), QStringList({"A1/Drill", "A2/Saw, hand", "A3/Ladder"}));

    // The built-in items of a local database, the numbering row where the
    // sort puts it; a chosen row by its tag.
    testutil::defaultDatabaseNames();
    datastore::dbconn.datalocation = dir.path() + QLatin1Char('/');
    du::createnewdb(init::dbNames.itemsbase);
    const du::DbHandle db = du::dbopen(init::dbNames.itemsbase);
    ASSERT_TRUE(db);
    ASSERT_TRUE(du::datasqlexecute(db, QStringLiteral("CREATE TABLE items (itemfield0 TEXT, itemfield1 TEXT)")));
    ASSERT_TRUE(du::datasqlexecute(
        db, QStringLiteral("INSERT INTO items VALUES ('I2', 'Saw'), ('*****', ''), ('I1', 'Drill'), ('I3', 'Ladder')")));
    auto rows = [&] {
        return std::make_shared<My_RecordSet>(
            du::datasqlselect(db, QStringLiteral("SELECT * FROM items ORDER BY itemfield0")), true);
    };
    pl::TableSource table(rows(), db, QStringLiteral("itemfield0"), {});
    EXPECT_EQ(table.record().name(1), QStringLiteral("itemfield0"));
    EXPECT_EQ(table.record().value(QStringLiteral("ITEMFIELD1")).toString(), QStringLiteral("Drill"));
    EXPECT_EQ(walk(table), QStringList({"I1/Drill", "I2/Saw", "I3/Ladder"}));
    pl::TableSource chosen(rows(), db, QStringLiteral("itemfield0"), {});
    chosen.moveTo(3);
    EXPECT_EQ(walk(chosen), QStringList({"I3/Ladder"}));

    // No records: never used up, no fields.
    pl::NoRecords none;
    EXPECT_FALSE(none.atEnd());
    none.next();
    EXPECT_FALSE(none.atEnd());
    EXPECT_TRUE(none.record().isEmpty());
    du::dbclose(db);
}

TEST_F(DataSources, RelatedFieldsAndPicturesAreReadOncePerRecord)
{
    if (!testutil::useMariaDb())
        HX_MISSING("no MariaDB server (HX_MYSQL_HOST)");
    const QString pid = testutil::runTag();
    init::dbNames.itemsbase = QStringLiteral("hxdsi_%1").arg(pid);
    init::dbNames.userbase = QStringLiteral("hxdsu_%1").arg(pid);
    ASSERT_NO_FATAL_FAILURE(testutil::makeTable(
        init::dbNames.userbase, QStringLiteral("CREATE TABLE users (userfield0 VARCHAR(40), userfield1 VARCHAR(40), userfield2 VARCHAR(40))"),
        QStringLiteral("INSERT INTO users VALUES (?, ?, ?)"),
        {{QStringLiteral("U1"), QStringLiteral("Ada"), QStringLiteral("Lab")},
         {QStringLiteral("U2"), QStringLiteral("O'Brien"), QStringLiteral("Yard")}}));
    ASSERT_NO_FATAL_FAILURE(testutil::makeTable(
        init::dbNames.itemsbase, QStringLiteral("CREATE TABLE items (itemfield0 VARCHAR(40), itemfield12 VARCHAR(40))"),
        QStringLiteral("INSERT INTO items VALUES (?, ?)"),
        {{QStringLiteral("DS%1a").arg(pid), QStringLiteral("U1")},
         {QStringLiteral("DS%1b").arg(pid), QStringLiteral("U2")},
         {QStringLiteral("DS%1c").arg(pid), QStringLiteral("nobody")}}));
    const du::DbHandle db = du::dbopen(init::dbNames.itemsbase);
    ASSERT_TRUE(db);
    du::createpicturetable(db, 0);
    QImage green(8, 8, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(datastore::AddPictureToDatabase(db, QStringLiteral("DS%1a").arg(pid), green, 0));

    // The relationship names this run in its text, so its statements can be
    // told apart in the server's log.
    const QString mark = QStringLiteral("hxonce%1").arg(pid);
    QStringList relationships(28);
    relationships[0] = QStringLiteral("<Relationship|owner|SELECT userfield1, userfield2, '%1' AS mark FROM users "
                                      "WHERE userfield0 = '%<<main.itemfield12>'|halvxusers|B|>")
                           .arg(mark);
    testutil::editorDocument().source.relationships = relationships;
    // Three elements read the relationship and two draw the stored picture.
    const QStringList items{
        "<Text|X=0|Y=0|W=50|H=5|Data=<owner.userfield1>|Font=Arial|Size=10|Style=|Align=Left|>",
        "<Text|X=0|Y=5|W=50|H=5|Data=\"By \"^<owner.userfield1>|Font=Arial|Size=10|Style=|Align=Left|>",
        "<Text|X=0|Y=10|W=50|H=5|Data=<owner.userfield2>|Font=Arial|Size=10|Style=|Align=Left|>",
        "<Picture|X=0|Y=15|W=20|H=10|Data=|Scaling=4",
        "<Picture|X=20|Y=15|W=20|H=10|Data=|Scaling=4",
    };
    const pl::RecordNeeds needs = pl::recordNeeds(testutil::editorLayout(), testutil::editorLayout().run, items, relationships, QStringLiteral("halvxitems"), db.get());
    EXPECT_EQ(needs.relatedSlots, QList<int>{0});
    EXPECT_TRUE(needs.storedPicture);

    const testutil::MariaDbClient client = testutil::MariaDbClient::fromEnv();
    bool ok = false;
    client.run(QStringLiteral("SET GLOBAL log_output = 'TABLE'; SET GLOBAL general_log = 1"), &ok);
    ASSERT_TRUE(ok);
    const QString since = client.run(QStringLiteral("SELECT NOW(6)"), &ok).trimmed();
    pl::TableSource source(
        std::make_shared<My_RecordSet>(du::datasqlselect(db, QStringLiteral("SELECT * FROM items ORDER BY itemfield0")), true),
        db, QString(), needs);
    QStringList printed;
    QList<bool> pictured;
    for (; !source.atEnd(); source.next()) {
        // Each element evaluated twice, as a page and its preview would.
        for (int pass = 0; pass < 2; ++pass)
            for (int e = 0; e < 3; ++e)
                printed << pl::builddata(testutil::editorLayout(), testutil::editorLayout().run, source.recordSet(),
                                          items[e].section(QLatin1Char('|'), 5, 5).mid(5), nullptr, e, {}, 2,
                                         &source.record());
        pictured << !source.record().picture().image.isNull();
    }
    client.run(QStringLiteral("SET GLOBAL general_log = 0"), &ok);
    EXPECT_EQ(printed.join(QLatin1Char('|')), QStringList({"Ada", "By Ada", "Lab", "Ada", "By Ada", "Lab",                  //
                                                          "O'Brien", "By O'Brien", "Yard", "O'Brien", "By O'Brien", "Yard", //
                                                          "", "By ", "", "", "By ", ""})
                                                  .join(QLatin1Char('|')));
    EXPECT_EQ(pictured, QList<bool>({true, false, false}));
    EXPECT_TRUE(testutil::editorLayout().run.datafaults.isEmpty()) << testutil::editorLayout().run.datafaults.join('\n').toStdString();
    // A select on the server binds its text into a session variable before
    // it runs (the driver's text rows keep a value's leading U+FEFF): that
    // line names the statement without running it.
    auto logged = [&](const QString &like) {
        return client
            .run(QStringLiteral("SELECT count(*) FROM mysql.general_log WHERE event_time >= '%1' AND command_type IN "
                                "('Query', 'Execute') AND argument LIKE '%2' AND argument NOT LIKE 'SET @hx\\_sql = %%'")
                     .arg(since, like))
            .trimmed();
    };
    // One relationship query and one picture read a record.
    EXPECT_EQ(logged(QStringLiteral("%%1%").arg(mark)), QStringLiteral("3"));
    EXPECT_EQ(logged(QStringLiteral("%Pictures%DS%1%").arg(pid)), QStringLiteral("3"));
    // The users' database is connected to once for the three records.
    EXPECT_EQ(client
                  .run(QStringLiteral("SELECT count(*) FROM mysql.general_log WHERE event_time >= '%1' AND "
                                      "command_type = 'Connect' AND argument LIKE '%% on %2 %%'")
                           .arg(since, init::dbNames.userbase))
                  .trimmed(),
              QStringLiteral("1"));
    du::dbclose(db);
    client.run(QStringLiteral("DROP DATABASE IF EXISTS `%1`; DROP DATABASE IF EXISTS `%2`").arg(init::dbNames.itemsbase, init::dbNames.userbase));
}

} // namespace
