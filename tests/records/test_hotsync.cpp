// The HotSync exchange on SQLite files, the live MariaDB server and that
// server through its ODBC driver: the three files written for the handheld
// (read back with Python's csv module), the returned file applied in one
// transaction, the exchange folder the preference names, and the files that
// cannot be written.
#include "records/booking_fixture.h"

#include "personality/personalityfiles.h"
#include "records/hotsync.h"
#include "support/testutil.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

class HotSync : public bookingtest::DatabasesOnServers {
protected:
    bool withWindow() const override { return false; }
    void setUpOnServer() override { setPref("sptdata", dir.path()); }
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }
    void write(const QString &file, const QByteArray &bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList items()
    {
        return rows(init::dbNames.itemsbase, "SELECT itemfield0, itemfield1, itemfield2, itemfield6, itemfield16, itemfield36, "
                                     "itemfield7 FROM items WHERE itemfield0 <> '*****' ORDER BY itemfield0");
    }
    QTemporaryDir dir;
};

TEST_P(HotSync, TheExportWritesTheThreeFilesForTheHandheld)
{
    addItem("A1", "out", "1", "", "Kettle, steel");
    const QString notes = "First line\r\nsecond" + QString(100, QLatin1Char('x'));
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "UPDATE items SET itemfield36 = ?, itemfield2 = ? WHERE itemfield0 = 'A1'",
                     {notes, "5\"\" pan"}));
    addItem("B2");
    // The personality's value lists: an empty user list, a list of two.
    const QDir lists(personality::GetDataListFolder());
    ASSERT_TRUE(QDir().mkpath(lists.path()));
    for (const QString &f : lists.entryList(QDir::Files))
        QFile::remove(lists.filePath(f));
    write(lists.filePath("userlist"), "");
    write(lists.filePath("datalist1"), "Red\rBlue\r");

    const QStringList captions{"Id", "Name", "Make", "Model", "Serial", "Colour", "Size", "Notes", "Cost"};
    const datastore::SyncOutcome out = datastore::syncronisemobile(1, captions);
    EXPECT_TRUE(out.done);
    EXPECT_EQ(out.records, 2);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(testutil::readFile(path("HalvexC.txt")), "OOU");
    EXPECT_EQ(testutil::readFile(path("HalvexFormMTP.txt")),
              "Id|Name|Make|Model|Serial|Colour|Size|Notes|Cost|\r7:Users:||\r7:datalist1:|Red|Blue|\r\r\r\r\r\r\r\r");
    // Each item a line of twelve fields: the comma and the quote quoted,
    // the note cut to 48 characters with its line end as "-".
    QByteArray read;
    ASSERT_EQ(testutil::run("python3",
                            {"-c", "import csv,sys\nfor r in csv.reader(open(sys.argv[1], newline='', "
                                   "encoding='utf-8'), lineterminator='\\r'):\n print(len(r), '|'.join(r))",
                             path("HalvexMTP.txt")},
                            &read),
              0);
    const QString expected = "12 |A1|Kettle, steel|5\" pan||||||" + ("First line-second" + QString(100, 'x')).left(47) +
                             "|out|\n12 |B2|Name of B2||||||||IN|";
    EXPECT_EQ(QString::fromUtf8(read).trimmed(), expected);
    EXPECT_TRUE(testutil::readFile(path("HalvexMTP.txt")).endsWith("|IN,\r") ||
                testutil::readFile(path("HalvexMTP.txt")).endsWith(",IN,\r"));
}

TEST_P(HotSync, TheReturnedFileIsAppliedAsOneUnit)
{
    addItem("A1", "IN", "1", "", "Old name");
    write(path("HalvexPTM.txt"), ",A1,New name,b,c,d,e,f,sixteen,notes,out\r\n"
                                 ",N1,\"Drill, big\",b,c,d,e,f\r\n"
                                 ",N2,x,,,,,,9,\r\n"
                                 "\r\n");
    const datastore::SyncOutcome out = datastore::syncronisemobile(0);
    EXPECT_TRUE(out.done);
    EXPECT_EQ(out.records, 3);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    EXPECT_EQ(items(), QStringList({"A1|New name|b|f|sixteen|notes|OUT", "N1|Drill, big|b|f|NULL||IN",
                                    "N2|x|||9||IN"}));
    EXPECT_FALSE(value(init::dbNames.itemsbase, "SELECT itemfield13 FROM items WHERE itemfield0 = 'N1'").isEmpty());
    EXPECT_EQ(init::numitems, 3);
    EXPECT_EQ(datastore::import, 0);
    // The file stays, its last line end as it was.
    EXPECT_TRUE(testutil::readFile(path("HalvexPTM.txt")).endsWith("\r\n\r\n"));

    // A short record, or a value the server refuses, applies nothing.
    const QString before = snapshot() + items().join('\n');
    const QString tooLong(200, QLatin1Char('y'));
    const QByteArray bad[] = {",A1,Changed,b,c,d,e,f\r,N3,short\r", ",A1,Changed,b,c,d,e,f\r,N4," + tooLong.toLatin1() + ",b,c,d,e,f\r"};
    for (const QByteArray &bytes : bad) {
        if (GetParam() == 0 && bytes.contains("yyyy"))
            continue; // SQLite keeps any length
        rec.ui.clear();
        write(path("HalvexPTM.txt"), bytes);
        EXPECT_FALSE(datastore::syncronisemobile(0).done);
        EXPECT_EQ(rec.ui.lastMessage(), "Error in syncronised data at line 2. Nothing was imported.");
        EXPECT_EQ(snapshot() + items().join('\n'), before);
        EXPECT_FALSE(rec.ui.progressOpen);
    }
    // A record past what any record holds (a file without line ends) is
    // not read whole.
    const QByteArray huge((1 << 20) + 10, 'z');
    const struct {
        QByteArray bytes;
        const char *message;
    } refused[] = {
        // An id of a byte order mark alone is an empty id.
        {",\xEF\xBB\xBF,x,b,c,d,e,f\r", "Error in syncronised data at line 1. Nothing was imported."},
        {",A1,Changed,b,c,d,e,f\r,N5," + huge + ",b,c,d,e,f\r",
         "Line 2 of the file is longer than 1 MB, more than any record can hold. Nothing was imported."},
        {huge, "Line 1 of the file is longer than 1 MB, more than any record can hold. Nothing was imported."},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.message);
        rec.ui.clear();
        write(path("HalvexPTM.txt"), c.bytes);
        EXPECT_FALSE(datastore::syncronisemobile(0).done);
        EXPECT_EQ(rec.ui.lastMessage(), c.message);
        EXPECT_EQ(snapshot() + items().join('\n'), before);
    }
}

TEST_P(HotSync, EveryIdAndValueComesBackFromTheHandheldAsItLeft)
{
    // The handheld's first file makes the items; each line an id or value
    // with quote pairs of either kind.
    const char *const lines[] = {
        ",it'',Name,b,c,d,e,f\r",
        ",\"q\"\"\"\"\",\"5\"\"\"\" pan\",it's,b'',c,d,e\r",
        ",'',\"\"\"\"\"\",b,c,d,e,f\r",
        ",plain,\"a, b\",\"\"\"\",b,c,d,e\r",
    };
    QByteArray first;
    for (const char *l : lines)
        first += l;
    write(path("HalvexPTM.txt"), first);
    ASSERT_TRUE(datastore::syncronisemobile(0).done);
    const QStringList stored = items();
    EXPECT_EQ(stored, QStringList({"''|\"\"\"\"|b|f|NULL||IN", "it''|Name|b|f|NULL||IN", "plain|a, b|\"\"|e|NULL||IN",
                                   "q\"\"|5\"\"\"\" pan|it's|e|NULL||IN"}));
    // A value another writer left with a NUL in it.
    ASSERT_TRUE(exec(init::dbNames.itemsbase, "INSERT INTO items (itemfield0, itemfield1, itemfield7, itemfield36) VALUES "
                                      "('N1', ?, 'IN', '')",
                     {QString("Name") + QChar(0) + "cut"}));
    rec.ui.clear();

    const datastore::SyncOutcome out = datastore::syncronisemobile(1, {});
    EXPECT_TRUE(out.done);
    EXPECT_EQ(out.records, 4);
    EXPECT_EQ(rec.ui.messages(), QStringList{"The item \"N1\" holds a NUL character, which the handheld cannot send "
                                             "back: it was left out of the files for the handheld."});
    EXPECT_FALSE(testutil::readFile(path("HalvexMTP.txt")).contains('\0'));
    // The handheld sends the same records back: no new item, no value
    // changed.
    ASSERT_TRUE(QFile::remove(path("HalvexPTM.txt")));
    ASSERT_TRUE(QFile::copy(path("HalvexMTP.txt"), path("HalvexPTM.txt")));
    rec.ui.clear();
    EXPECT_TRUE(datastore::syncronisemobile(0).done);
    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join("\n").toStdString();
    QStringList after = items();
    after.removeAll(after.filter(QRegularExpression("^N1\\|")).value(0));
    // Field 16 went out empty and came back empty.
    EXPECT_EQ(after, QStringList(stored).replaceInStrings("|NULL|", "||"));
    EXPECT_EQ(value(init::dbNames.itemsbase, "SELECT count(*) FROM items WHERE itemfield0 <> '*****'"), "5");
}

TEST_P(HotSync, TheExchangeFolderAndItsFiles)
{
    EXPECT_EQ(datastore::exchangefolder(""), QDir::home().filePath("Korvane Hotsync"));
    EXPECT_EQ(datastore::exchangefolder("/srv/sync/"), "/srv/sync");
    EXPECT_EQ(datastore::exchangefolder("Disk:Users:ann:Sync"), "/Disk/Users/ann/Sync");
    EXPECT_EQ(datastore::exchangefolder("::"), "");
    EXPECT_EQ(datastore::exchangefolder("Disk::x"), "");

    // A folder not there yet is made in a folder that is there; no
    // returned file in it. One whose folder above is not there (a disk not
    // connected) is not made.
    setPref("sptdata", path("sync"));
    EXPECT_FALSE(datastore::syncronisemobile(0).started);
    EXPECT_TRUE(QFileInfo(path("sync")).isDir());
    setPref("sptdata", path("gone/sync"));
    EXPECT_FALSE(datastore::syncronisemobile(1).started);
    EXPECT_FALSE(QFileInfo::exists(path("gone")));
    setPref("sptdata", "::");
    EXPECT_FALSE(datastore::syncronisemobile(1).started);
    // An item file that cannot be written: none of the three is.
    setPref("sptdata", dir.path());
    ASSERT_TRUE(QDir(dir.path()).mkdir("HalvexMTP.txt"));
    EXPECT_FALSE(datastore::syncronisemobile(1).done);
    EXPECT_FALSE(QFileInfo::exists(path("HalvexC.txt")));
    EXPECT_FALSE(QFileInfo::exists(path("HalvexFormMTP.txt")));
    // An empty returned file, a binary one.
    write(path("HalvexPTM.txt"), "\r\n");
    EXPECT_TRUE(datastore::syncronisemobile(0).started);
    write(path("HalvexPTM.txt"), QByteArray("\x01\x00\x02", 3));
    datastore::syncronisemobile(0);
    EXPECT_EQ(rec.ui.messages(),
              QStringList({"Mobile Syncronisation cancelled no file chosen",
                           "The folder \"" + path("gone") + "\" that holds the exchange folder is not there. Connect "
                           "the disk or share it is on, or set another exchange folder in the preferences.",
                           "The exchange folder \"::\" is no folder. Set it in the preferences.",
                           "The files for the handheld could not be written in \"" + dir.path() + "\".",
                           "Mobile Syncronisation cancelled",
                           "\"HalvexPTM.txt\" is not a text file. Nothing was imported."}));
}

INSTANTIATE_TEST_SUITE_P(Servers, HotSync, ::testing::Values(0, 1, 2), testutil::serverName);

} // namespace
