// User and location labels drawn from the test run's ODBC source: the
// picture element shows the picture the record store wrote for that record
// (users and locations keep theirs in tables of their own on ODBC), not an
// item's picture under the same id. The label's data source reads it as it
// moves onto the record; the walk that draws it is given no database.
#include "db/databaseutils.h"
#include "db/schema.h"
#include "db/myrecordset.h"
#include "layout/labelsources.h"
#include "layout/loader.h"
#include "layout/parselabel.h"
#include "layout/runcontext.h"
#include "state/labelrun.h"
#include "records/openlayout.h"
#include "records/picturestore.h"
#include "state/runstate.h"
#include "layoutfixture.h"
#include "support/cleanstate.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include "support/editorlayout.h"

namespace du = databaseutils;

namespace {

class OdbcLabelPictures : public LayoutTest {
protected:
    void SetUp() override
    {
        LayoutTest::SetUp();
        if (testutil::env("HX_ODBC_DSN").isEmpty())
            HX_MISSING("ODBC source not configured (HX_ODBC_DSN)");
        testutil::defaultDatabaseNames();
        datastore::dbconn.server = 2;
        datastore::dbconn.host = testutil::env("HX_ODBC_DSN");
        QFile::remove(testutil::env("HX_ODBC_FILE"));
        du::openODBCdb();
        ASSERT_TRUE(du::dbg1) << messages().join("\n").toStdString();
        for (const auto &[base, table] : {std::pair{&init::dbNames.itemsbase, "items"}, {&init::dbNames.userbase, "users"},
                                          {&init::dbNames.locbase, "locations"}})
            du::dbcreatetablesB(*base, QString::fromLatin1(table));
    }
    void TearDown() override
    {
        du::closeSharedConnections();
        datastore::dbconn.server = 0;
        LayoutTest::TearDown();
    }
    static QImage filled(QRgb colour)
    {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(colour);
        return image;
    }
};

TEST_F(OdbcLabelPictures, AUsersAndALocationsLabelShowTheirOwnPicture)
{
    const du::DbHandle db = du::dbopen(init::dbNames.userbase);
    ASSERT_TRUE(db);
    ASSERT_TRUE(du::datasqlexecute(db, "INSERT INTO users (userfield0) VALUES ('P1')"));
    ASSERT_TRUE(du::datasqlexecute(db, "INSERT INTO locations (locfield0) VALUES ('P1')"));
    // An item with the same id and a picture of its own.
    ASSERT_TRUE(du::datasqlexecute(db, "INSERT INTO items (itemfield0, itemfield36) VALUES ('P1', '')"));
    ASSERT_TRUE(datastore::AddPictureToDatabase(db, "P1", filled(qRgb(0, 160, 0)), 0));
    ASSERT_TRUE(datastore::AddPictureToDatabase(db, "P1", filled(qRgb(200, 0, 0)), 1));
    ASSERT_TRUE(datastore::AddPictureToDatabase(db, "P1", filled(qRgb(0, 0, 200)), 2));

    const struct {
        const char *source, *table;
        QRgb colour;
    } cases[] = {{"halvxusers", "users", qRgb(200, 0, 0)},
                 {"halvxloc", "locations", qRgb(0, 0, 200)},
                 {"halvxitems", "items", qRgb(0, 160, 0)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.source);
        const QString id = QString::fromLatin1(c.table).left(4) == "item" ? "itemfield0"
                           : QString::fromLatin1(c.table) == "users"     ? "userfield0"
                                                                          : "locfield0";
        const QString query = QStringLiteral("SELECT * FROM %1 WHERE %2 = 'P1'").arg(QLatin1String(c.table), id);
        // The layout's data source, as its header names it, and its picture
        // element.
        testutil::editorDocument().source.cdbstr = QLatin1String(c.source);
        testutil::editorDocument().setItems({QStringLiteral("<Picture|X=0|Y=0|W=40|H=20|Data=|Scaling=4")});
        // One label of the record, as the print run walks it: unscaled.
        testutil::editorLayout().run.itemtext = QStringList(101);
        testutil::editorLayout().run.scaler = 1.0;
        auto record = std::make_shared<My_RecordSet>(du::datasqlselect(db, query), true);
        // An ODBC result counts no rows ahead of reading them; the record
        // set is told its one row.
        record->setRecordCount(1);
        record->MoveFirst();
        ASSERT_FALSE(record->atEOF());
        // The label's data source reads the picture as it moves onto the
        // record; the walk is given no database at all.
        const QStringList lines = testutil::editorDocument().items();
        const parselabels::TableSource source(
            record, db, QString(), parselabels::recordNeeds(testutil::editorLayout(), testutil::editorLayout().run, lines, QStringList(28), QLatin1String(c.source), db.get()));
        QImage label(100, 50, QImage::Format_RGB32);
        label.fill(Qt::white);
        {
            QPainter g(&label);
            parselabels::RunContext run;
            run.painter = &g;
            run.records = source.recordSet();
            run.row = &source.record();
            run.mode = 2;
            const QStringList items = testutil::editorDocument().items();
            parselabels::parselabel(testutil::editorLayout(), testutil::editorLayout().run, run, items, {0, 0, 0, int(items.size()) - 1});
        }
        // Pictures are stored as JPEG: each channel within a few steps.
        const QRgb got = label.pixel(10, 5);
        const int off = std::max({std::abs(qRed(got) - qRed(c.colour)), std::abs(qGreen(got) - qGreen(c.colour)),
                                  std::abs(qBlue(got) - qBlue(c.colour))});
        EXPECT_LE(off, 12) << std::hex << got << " " << messages().join("\n").toStdString();
    }
    du::dbclose(db);
}

} // namespace
