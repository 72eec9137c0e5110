// User and location pictures on an ODBC connection (unixODBC over the SQLite
// ODBC driver), in both dialects: what record insertion writes, the display
// reads back, from the same table and in the same form.
#include "recordlayerfixture.h"

#include "uicommon/LimitedField.h"

#include <QPainter>

using namespace recordtest;

namespace {

// Pictures are written and read through a real ODBC connection to a temporary SQLite file, once
// for each value of servertype. SetUp describes the driver and data source in two ini files,
// points the driver manager at them and opens the shared connection. The test then stores a record
// with dbaddrecord(), empties the global picture and has dbitemgoto() fill it again. The sqlite3
// tool looks at the file directly, so the stored form is checked independently of the code that
// reads it back.
class OdbcPictures : public RecordLayerTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        RecordLayerTest::SetUp();
        const QString driver = testutil::sqliteOdbcDriver();
        if (driver.isEmpty() || !QFileInfo::exists(driver))
            HX_MISSING("no SQLite ODBC driver");
        dbFile = odbc.filePath("records.db");
        // odbcinst.ini names the driver and odbc.ini the data source that uses it. Both must
        // exist, and the environment must point to them, before the connection is opened below.
        testutil::writeFile(odbc.filePath("odbcinst.ini"),
                            ("[SQLite3]\nDriver=" + driver + "\nSetup=" + driver + "\n").toUtf8());
        testutil::writeFile(odbc.filePath("odbc.ini"),
                            ("[hxrecpics]\nDriver=SQLite3\nDatabase=" + dbFile + "\n").toUtf8());
        savedSysIni = qgetenv("ODBCSYSINI");
        savedIni = qgetenv("ODBCINI");
        qputenv("ODBCSYSINI", odbc.path().toUtf8());
        qputenv("ODBCINI", odbc.filePath("odbc.ini").toUtf8());
        savedDialect = datastore::dbconn.servertype;
        datastore::dbconn.servertype = GetParam();
        // 2 selects ODBC, where host holds the data source name from odbc.ini instead of a
        // machine.
        datastore::dbconn.server = 2;
        datastore::dbconn.host = QStringLiteral("hxrecpics");
        testutil::sqlite3(dbFile, "CREATE TABLE items (itemfield0 varchar(50) PRIMARY KEY)");
        databaseutils::openODBCdb();
        ASSERT_TRUE(databaseutils::dbg1) << messages();
        // These tables come from the program's own creation code, so the test runs on the columns
        // it makes for the dialect.
        for (const char *t : {"users", "locations"})
            databaseutils::dbcreatetablesB(QString(), QString::fromLatin1(t));
        ASSERT_TRUE(messages().isEmpty()) << messages();
    }
    void TearDown() override
    {
        // Closed first, while the ini files and the database file still exist and the dialect is
        // still the test's own.
        databaseutils::closeSharedConnections();
        datastore::dbconn.servertype = savedDialect;
        qputenv("ODBCSYSINI", savedSysIni);
        qputenv("ODBCINI", savedIni);
        RecordLayerTest::TearDown();
    }
    QTemporaryDir odbc;
    QString dbFile;
    QByteArray savedSysIni, savedIni;
    int savedDialect = 1;
};

TEST_P(OdbcPictures, WhatIsWrittenIsReadBack)
{
    QImage picture(50, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    // The painter is a temporary that ends with this statement, so the image is no longer being
    // painted on when it is copied.
    QPainter(&picture).drawEllipse(5, 5, 30, 20);
    // idBox is the Userfield holding the id, 0 for users and 75 for locations. slot is the global
    // that the picture is stored from and read back into.
    const struct {
        QString kind, table;
        int idBox;
        QImage *slot;
    } kinds[] = {{"users", "Picturesu", 0, &datastore::currentpicture2},
                 {"locations", "Picturesl", 75, &datastore::currentpicture3}};
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.kind.toStdString());
        mainwin::instance().Userfield(k.idBox)->setText("P1");
        *k.slot = picture;
        datastore::dbaddrecord(k.kind);
        // Dialect 0 keeps the picture as text, dialect 1 as binary data.
        EXPECT_EQ(testutil::sqlite3(dbFile, "SELECT typeof(Picture) FROM " + k.table + " WHERE ID = 'P1'").trimmed(),
                  GetParam() == 0 ? QStringLiteral("text") : QStringLiteral("blob"));
        *k.slot = QImage();
        // The slot was emptied just before, so a picture in it now can only have come from the
        // database.
        datastore::dbitemgoto("P1", k.kind, 0);
        ASSERT_FALSE(k.slot->isNull());
        EXPECT_EQ(k.slot->size(), picture.size());
    }
    EXPECT_TRUE(messages().isEmpty()) << messages();
}

INSTANTIATE_TEST_SUITE_P(Dialects, OdbcPictures, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &i) { return "Dialect" + std::to_string(i.param); });

} // namespace
