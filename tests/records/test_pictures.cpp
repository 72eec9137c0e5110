// Record pictures kept in memory on their way to and from the database, and
// "Resize Database Images" run from the settings window's button as the
// program wires it: the copy "halvxitems2" made on SQLite files and on the
// live MariaDB server, its pictures measured with ImageMagick's identify.
#include "records/booking_fixture.h"
#include "support/mariadb.h"

#include "records/picturestore.h"
#include "records/pictureresize.h"
#include "settings/settingswindow.h"
#include "uicommon/ButtonBox.h"
#include "uitable/kinds.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace {

QImage filled(int width, int height, Qt::GlobalColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QByteArray jpeg(int width, int height)
{
    return datastore::jpegBytes(filled(width, height, Qt::darkCyan));
}

class Pictures : public bookingtest::Databases {
protected:
    virtual int server() const { return 0; }
    void SetUp() override
    {
        mainwin::destroyInstance();
        setUpDatabases(server());
        if (HasFatalFailure() || IsSkipped())
            return;
        rec.ui.clear();
    }
    void TearDown() override
    {
        if (settingsui::settings::isOpen())
            delete settingsui::settings::instance();
        bookingtest::Databases::TearDown();
        mainwin::destroyInstance();
    }

    QImage stored(const QString &id)
    {
        QImage image;
        auto db = databaseutils::dbopen(init::dbNames.itemsbase);
        EXPECT_TRUE(datastore::readStoredPicture(db, 0, id, image));
        databaseutils::dbclose(db);
        return image;
    }
    // The width x height of a stored picture's bytes, as identify reads them.
    QString measured(const QString &base, const QString &id)
    {
        auto db = databaseutils::dbopen(base);
        auto rs = databaseutils::datasqlselect(db, "SELECT Picture FROM Pictures WHERE ID = ?", {id});
        const QByteArray bytes = rs && !rs->atEOF() ? rs->IdxField(1)->BytesValue() : QByteArray();
        if (rs)
            rs->Close();
        databaseutils::dbclose(db);
        const QString path = dir.filePath(id + ".jpg");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(bytes);
        f.close();
        QByteArray out;
        if (testutil::run("identify", {"-format", "%wx%h", path}, &out) != 0)
            return "unreadable";
        return QString::fromLatin1(out).trimmed();
    }

    QTemporaryDir dir;
};

// On SQLite files and on the live MariaDB server.
class Resize : public Pictures, public ::testing::WithParamInterface<int> {
protected:
    int server() const override { return GetParam(); }
    void SetUp() override
    {
        Pictures::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        dropCopy();
    }
    void TearDown() override
    {
        dropCopy();
        Pictures::TearDown();
    }
    void dropCopy()
    {
        if (GetParam() == 1)
            mysql("DROP DATABASE IF EXISTS halvxitems2");
    }
    bool copyExists()
    {
        if (GetParam() == 0)
            return QFile::exists(databaseutils::localdbpath(datastore::kResizedItemsBase));
        return mysql("SHOW DATABASES LIKE 'halvxitems2'").contains("halvxitems2");
    }
};

TEST_F(Pictures, TwoStoresAcrossAYieldKeepEachPictureWithItsId)
{
    // The second store runs while the first one yields to the window.
    bool nested = false;
    QTimer::singleShot(0, [&] {
        auto db = databaseutils::dbopen(init::dbNames.itemsbase);
        nested = datastore::AddPictureToDatabase(db, "B", filled(20, 10, Qt::blue), 0);
        databaseutils::dbclose(db);
    });
    auto db = databaseutils::dbopen(init::dbNames.itemsbase);
    ASSERT_TRUE(datastore::AddPictureToDatabase(db, "A", filled(40, 30, Qt::red), 0));
    databaseutils::dbclose(db);
    ASSERT_TRUE(nested);
    const QImage a = stored("A"), b = stored("B");
    EXPECT_EQ(a.size(), QSize(40, 30));
    EXPECT_GT(qRed(a.pixel(20, 15)), 200);
    EXPECT_EQ(b.size(), QSize(20, 10));
    EXPECT_GT(qBlue(b.pixel(10, 5)), 200);
    EXPECT_FALSE(QFile::exists(QDir(init::prefolder).filePath("temp.jpg")));

    // Stored again: the one row replaced; a null picture removes it.
    db = databaseutils::dbopen(init::dbNames.itemsbase);
    ASSERT_TRUE(datastore::AddPictureToDatabase(db, "A", filled(8, 6, Qt::green), 0));
    ASSERT_TRUE(datastore::AddPictureToDatabase(db, "B", QImage(), 0));
    databaseutils::dbclose(db);
    EXPECT_EQ(rows(init::dbNames.itemsbase, "SELECT ID FROM Pictures"), QStringList{"A"});
    EXPECT_EQ(stored("A").size(), QSize(8, 6));
}

TEST_P(Resize, ResizeDatabaseImagesMakesTheCopyAndCountsWhatItCouldNotRead)
{
    QByteArray probe;
    if (testutil::run("identify", {"-version"}, &probe) != 0)
        HX_MISSING("ImageMagick's identify is not installed");
    const QByteArray truncated = jpeg(200, 100).left(400);
    const QList<std::pair<QString, QByteArray>> pictures{{"I1", jpeg(300, 600)},
                                                         {"I2", jpeg(151, 100)},
                                                         {"I3", jpeg(100, 80)},
                                                         {"I4", QByteArray(300, 'x')},
                                                         {"I5", truncated}};
    for (const auto &[id, bytes] : pictures) {
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "INSERT INTO items (itemfield0, itemfield1, itemfield36) VALUES (?, ?, '')",
                         {id, "title " + id}));
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "INSERT INTO Pictures (ID, Picture) VALUES (?, ?)", {id, bytes}));
    }
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "INSERT INTO items (itemfield0, itemfield36) VALUES ('I6', '')"));
    const QString items = "SELECT itemfield0, itemfield1 FROM items ORDER BY itemfield0";
    const QStringList source = rows(init::dbNames.itemsbase, items);
    const QString sourcePictures = "SELECT ID, hex(Picture) FROM Pictures ORDER BY ID";
    const QStringList sourceRows = rows(init::dbNames.itemsbase, sourcePictures);

    mainwin::instance();
    settingsui::settings *w = settingsui::settings::showStep(0, nullptr);
    ASSERT_NE(w, nullptr);
    auto run = [&](const QString &from) {
        rec.ui.clear();
        w->mainprefs(28)->setText(from);
        w->Box2(5)->push();
        EXPECT_FALSE(rec.ui.progressOpen);
    };

    // Nothing made it beforehand: the database and its tables are made.
    ASSERT_FALSE(copyExists());
    run("");
    // Every row is copied, the numbering row too.
    EXPECT_EQ(rec.ui.messages(), QStringList{QString("%1 items copied and 3 pictures resized into the database "
                                                     "halvxitems2. 2 pictures could not be read and were left out.")
                                                 .arg(source.size())});
    EXPECT_EQ(rows(datastore::kResizedItemsBase, items), source);
    const std::pair<const char *, const char *> sizes[] = {{"I1", "150x300"}, {"I2", "150x99"}, {"I3", "100x80"}};
    for (const auto &[id, size] : sizes)
        EXPECT_EQ(measured(datastore::kResizedItemsBase, id), size) << id;
    EXPECT_EQ(rows(datastore::kResizedItemsBase, "SELECT ID FROM Pictures ORDER BY ID"),
              (QStringList{"I1", "I2", "I3"}));
    // The items database is only read.
    EXPECT_EQ(rows(init::dbNames.itemsbase, sourcePictures), sourceRows);

    // Again over the copy: its rows refreshed, no row doubled, no error.
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield1 = 'renamed' WHERE itemfield0 = 'I1'"));
    run("0");
    EXPECT_EQ(rec.ui.messages().size(), 1);
    EXPECT_EQ(rows(datastore::kResizedItemsBase, items), rows(init::dbNames.itemsbase, items));
    EXPECT_EQ(value(datastore::kResizedItemsBase, "SELECT count(*) FROM Pictures"), "3");

    // From Record 2: the first two pictures (by id) are left, the third is
    // the first done; no item is copied.
    ASSERT_TRUE(exec(datastore::kResizedItemsBase, "DELETE FROM Pictures"));
    ASSERT_TRUE(exec(datastore::kResizedItemsBase, "DELETE FROM items"));
    run("2");
    EXPECT_EQ(rec.ui.messages(), QStringList{"1 pictures resized into the database halvxitems2, after the first 2. "
                                             "2 pictures could not be read and were left out."});
    EXPECT_EQ(rows(datastore::kResizedItemsBase, "SELECT ID FROM Pictures"), QStringList{"I3"});
    EXPECT_EQ(count(datastore::kResizedItemsBase, "items"), 0);
}

// A large stored photo made 150 wide in the copy is averaged, as the wells
// make their pictures small, not sampled: a one-dot black and white chequer
// (1537 x 1229, a JPEG made by ImageMagick) comes out as the grey it
// averages to, not as bands of black, white and greys.
TEST_P(Resize, ALargePictureIsAveragedDownInTheCopy)
{
    const QString path = dir.filePath("chequer.jpg");
    ASSERT_EQ(testutil::run("convert", {"-size", "1537x1229", "pattern:gray50", "-quality", "95", path}), 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "INSERT INTO items (itemfield0, itemfield36) VALUES ('C1', '')"));
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "INSERT INTO Pictures (ID, Picture) VALUES ('C1', ?)", {file.readAll()}));

    mainwin::instance();
    settingsui::settings *w = settingsui::settings::showStep(0, nullptr);
    ASSERT_NE(w, nullptr);
    w->mainprefs(28)->setText("");
    w->Box2(5)->push();
    ASSERT_EQ(measured(datastore::kResizedItemsBase, "C1"), "150x120");

    auto db = databaseutils::dbopen(datastore::kResizedItemsBase);
    auto rs = databaseutils::datasqlselect(db, "SELECT Picture FROM Pictures WHERE ID = 'C1'");
    ASSERT_TRUE(rs && !rs->atEOF());
    const QImage copy = QImage::fromData(rs->IdxField(1)->BytesValue());
    rs->Close();
    databaseutils::dbclose(db);
    ASSERT_EQ(copy.size(), QSize(150, 120));
    int darkest = 255, lightest = 0;
    for (int y = 2; y < 118; ++y)
        for (int x = 2; x < 148; ++x) {
            darkest = std::min(darkest, qGray(copy.pixel(x, y)));
            lightest = std::max(lightest, qGray(copy.pixel(x, y)));
        }
    EXPECT_GE(darkest, 100);
    EXPECT_LE(lightest, 156);
}

INSTANTIATE_TEST_SUITE_P(Servers, Resize, ::testing::Values(0, 1),
                         [](const auto &info) { return info.param == 0 ? "SQLite" : "MariaDB"; });

// On the server, the copy's row of an item kept held by another station
// (one running the same resize, say): the run stops at that item within a
// few seconds and says so once, with what it did before, where each held
// row got a box saying nothing was stored; once let go, it goes through.
class ResizeOnServer : public Resize {};

TEST_P(ResizeOnServer, ARowOfTheCopyAnotherStationHoldsStopsTheRunThereOnce)
{
    for (const char *id : {"I1", "I2", "I3"}) {
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "INSERT INTO items (itemfield0, itemfield1, itemfield36) VALUES (?, ?, '')",
                         {QString::fromLatin1(id), QStringLiteral("title ") + id}));
        ASSERT_TRUE(exec(init::dbNames.itemsbase, "INSERT INTO Pictures (ID, Picture) VALUES (?, ?)",
                         {QString::fromLatin1(id), jpeg(300, 200)}));
    }
    mainwin::instance();
    settingsui::settings *w = settingsui::settings::showStep(0, nullptr);
    ASSERT_NE(w, nullptr);
    auto run = [&](const QString &from) {
        rec.ui.clear();
        w->mainprefs(28)->setText(from);
        w->Box2(5)->push();
        EXPECT_FALSE(rec.ui.progressOpen);
    };
    run("");
    ASSERT_EQ(rec.ui.messages().size(), 1);
    ASSERT_TRUE(rec.ui.messages().first().contains(" 3 pictures resized")) << rec.ui.messages().first().toStdString();
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield1 = 'renamed'"));
    const QString said = "Another station was changing the item \"I2\" in the database halvxitems2 and did not let "
                         "go of it in time, so the resize stopped there. Run it again in a moment.\r";
    const struct {
        const char *table, *column, *from;
        const char *after;
    } cases[] = {
        {"items", "itemfield0", "0", "items copied and 0 pictures resized into the database halvxitems2."},
        {"Pictures", "ID", "1", "0 pictures resized into the database halvxitems2, after the first 1."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        testutil::HeldRows station(QStringLiteral("SELECT %2 FROM halvxitems2.%1 WHERE %2 = 'I2' FOR UPDATE")
                                       .arg(QLatin1String(c.table), QLatin1String(c.column)));
        ASSERT_TRUE(station.held);
        QElapsedTimer took;
        took.start();
        run(c.from);
        EXPECT_LT(took.elapsed(), 8000);
        ASSERT_EQ(rec.ui.messages().size(), 1) << rec.ui.messages().join("\n").toStdString();
        EXPECT_TRUE(rec.ui.messages().first().startsWith(said)) << rec.ui.messages().first().toStdString();
        EXPECT_TRUE(rec.ui.messages().first().endsWith(QLatin1String(c.after))) << rec.ui.messages().first().toStdString();
        ASSERT_TRUE(station.release());
    }
    // The item held and those after it are as the first run left them.
    EXPECT_EQ(rows(datastore::kResizedItemsBase, "SELECT itemfield1 FROM items WHERE itemfield0 IN ('I2', 'I3') "
                                                 "ORDER BY itemfield0"),
              (QStringList{"title I2", "title I3"}));
    run("0");
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_FALSE(rec.ui.messages().first().startsWith("Another station")) << rec.ui.messages().first().toStdString();
    EXPECT_EQ(rows(datastore::kResizedItemsBase, "SELECT itemfield1 FROM items WHERE itemfield0 LIKE 'I%' ORDER BY itemfield0"),
              (QStringList{"renamed", "renamed", "renamed"}));
}

INSTANTIATE_TEST_SUITE_P(Server, ResizeOnServer, ::testing::Values(1), testutil::serverName);

TEST(PictureResize, TheSizeInTheCopy)
{
    const std::pair<QSize, QSize> cases[] = {
        {{300, 600}, {150, 300}}, {{151, 151}, {150, 150}}, {{150, 900}, {150, 900}},
        {{90, 40}, {90, 40}},     {{3000, 1}, {150, 1}},    {{451, 300}, {150, 100}},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(datastore::resizedPictureSize(in), out) << in.width() << "x" << in.height();
}

} // namespace
