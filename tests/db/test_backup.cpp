// Dated backups of the local database files under a fixed clock.
#include <gtest/gtest.h>

#include "state/dictionary.h"
#include "state/clock.h"
#include "support/testclock.h"
#include "state/runstate.h"
#include "db/backup.h"
#include "db/databaseutils.h"
#include "support/cleanstate.h"
#include "support/testutil.h"
#include "ui/uiservice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

using namespace databaseutils;

namespace {

class Backup : public ::testing::Test {
protected:
    void SetUp() override
    {
        init::prefsdictionary.Clear();
        init::prefsdictionary.setValue(QStringLiteral("backuplocation"), QStringLiteral("Backups"));
        testutil::defaultDatabaseNames();
        init::dbNames.numdbs = 3;
        dontbackup = false;
        setClock(QDate(2024, 3, 5), QTime(9, 30));
        // Four of the five databases exist; disp was never created.
        for (const char *n : {"halvxitems", "halvxusers", "halvxlog", "halvxloc"})
            testutil::writeFile(support.file(QString::fromLatin1(n) + QStringLiteral(".hdb")), QByteArray(n));
    }
    void TearDown() override
    {
        testutil::setClock(nullptr);
        init::prefsdictionary.Clear();
    }
    void setClock(QDate d, QTime t)
    {
        clock = QDateTime(d, t);
        testutil::setClock([this] { return clock; });
    }
    QString backups() const { return support.file(QStringLiteral("Backups")); }
    QStringList backupFiles() const { return QDir(backups()).entryList(QDir::Files, QDir::Name); }
    QString pref(const char *key) const { return init::prefsdictionary.Lookup(QString::fromLatin1(key), {}).toString(); }

    testutil::SupportFolder support;
    ui::ScopedRecordingUi rec;
    QDateTime clock;
};

TEST_F(Backup, FirstCheckBacksUpAtOnceWithDatedNames)
{
    dbbackupprep(false);
    EXPECT_EQ(backupFiles(), (QStringList{"halvxitems05032024.bak", "halvxloc05032024.bak", "halvxlog05032024.bak",
                                          "halvxusers05032024.bak"}));
    EXPECT_EQ(testutil::readFile(QDir(backups()).filePath("halvxitems05032024.bak")), QByteArray("halvxitems"));
    EXPECT_EQ(pref("backupLastDate"), QStringLiteral("05/03/2024"));
    EXPECT_EQ(pref("backupEveryPeriod"), QStringLiteral("1"));
    EXPECT_TRUE(rec.ui.messages().isEmpty());
}

TEST_F(Backup, ScheduleByPeriod)
{
    struct Case {
        const char *last;
        const char *period;
        bool force;
        bool expectBackup;
    } cases[] = {
        {"04/03/2024", "1", false, true},   // yesterday, period 1
        {"02/03/2024", "7", false, false},  // three days ago, period 7
        {"02/03/2024", "7", true, true},    // "Backup Now"
        {"05/03/2024", "7", false, true},   // same day: replaced
        {"01/03/2024", "0", false, true},   // period 0: every check
        {"01/03/2024", "abc", false, true}, // not a number reads 0
    };
    for (const auto &c : cases) {
        QDir(backups()).removeRecursively();
        init::prefsdictionary.setValue(QStringLiteral("backupLastDate"), QString::fromLatin1(c.last));
        init::prefsdictionary.setValue(QStringLiteral("backupEveryPeriod"), QString::fromLatin1(c.period));
        dbbackupprep(c.force);
        EXPECT_EQ(!backupFiles().isEmpty(), c.expectBackup) << c.last << " " << c.period;
    }
}

TEST_F(Backup, SameDayBackupReplacesTheEarlierCopy)
{
    dbbackupprep(false);
    testutil::writeFile(support.file("halvxitems.hdb"), QByteArray("changed"));
    setClock(QDate(2024, 3, 5), QTime(17, 0));
    dbbackupprep(false);
    EXPECT_EQ(testutil::readFile(QDir(backups()).filePath("halvxitems05032024.bak")), QByteArray("changed"));
    EXPECT_EQ(backupFiles().size(), 4);  // no stray partial copies
}

TEST_F(Backup, PurgeDeletesOnlyOldCopiesThisProgramMade)
{
    QDir().mkpath(backups());
    const QStringList files = {
        "halvxitems03022024.bak",  // 31 days before 5 March 2024: deleted
        "halvxitems04022024.bak",  // 30 days: kept
        "notes.bak",               // someone else's file: kept
        "photo01012020.bak",       // someone else's dated file: kept
        "halvxitems01012020.txt",  // other extension: kept
    };
    for (const QString &f : files)
        testutil::writeFile(QDir(backups()).filePath(f), "x");
    dbbackuppurge();
    EXPECT_EQ(backupFiles(), (QStringList{"halvxitems01012020.txt", "halvxitems04022024.bak", "notes.bak",
                                          "photo01012020.bak"}));

    // A database name with digits: the date is the eight digits before ".bak".
    init::dbNames.itemsbase = QStringLiteral("stock2024");
    testutil::writeFile(QDir(backups()).filePath("stock202404032024.bak"), "x");  // yesterday
    testutil::writeFile(QDir(backups()).filePath("stock202401012023.bak"), "x");  // old
    dbbackuppurge();
    EXPECT_TRUE(backupFiles().contains("stock202404032024.bak"));
    EXPECT_FALSE(backupFiles().contains("stock202401012023.bak"));

    // Keep period 0 or negative means 30.
    init::prefsdictionary.setValue(QStringLiteral("backupKeepPeriod"), -4);
    init::dbNames.itemsbase = QStringLiteral("halvxitems");
    dbbackuppurge();
    EXPECT_TRUE(backupFiles().contains("halvxitems04022024.bak"));
}

TEST_F(Backup, CustomFolderAndFailures)
{
    QTemporaryDir custom;
    const QString folder = custom.filePath("backups");  // made when missing
    init::prefsdictionary.setValue(QStringLiteral("backuplocation"), folder);
    dbbackup(QStringLiteral("halvxitems"));
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath("halvxitems05032024.bak")));
    // Not the folders above it: one of them missing is a disk not connected.
    init::prefsdictionary.setValue(QStringLiteral("backuplocation"), custom.filePath("away/backups"));
    dbbackup(QStringLiteral("halvxitems"));
    EXPECT_EQ(rec.ui.messages().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(custom.filePath("away")));
    rec.ui.clear();

    // A folder that cannot be made: the message, no copy, the date not recorded.
    init::prefsdictionary.Remove(QStringLiteral("backupLastDate"));
    testutil::writeFile(custom.filePath("afile"), "x");
    init::prefsdictionary.setValue(QStringLiteral("backuplocation"), custom.filePath("afile/sub"));
    dbbackup(QStringLiteral("halvxitems"));
    EXPECT_EQ(rec.ui.messages(),
              QStringList{QStringLiteral("Cannot create backup file your system does not allow you to copy files")});
    EXPECT_FALSE(init::prefsdictionary.HasKey(QStringLiteral("backupLastDate")));

    // A server database: nothing copied, nothing recorded.
    rec.ui.clear();
    init::prefsdictionary.setValue(QStringLiteral("backuplocation"), QStringLiteral("Backups"));
    datastore::dbconn.server = 1;
    dbbackupprep(true);
    EXPECT_TRUE(QFileInfo(backups()).isDir());
    EXPECT_TRUE(backupFiles().isEmpty());
    EXPECT_FALSE(init::prefsdictionary.HasKey(QStringLiteral("backupLastDate")));
    datastore::dbconn.server = 0;

    // No backups once a database file could not be opened.
    dontbackup = true;
    dbbackupprep(true);
    EXPECT_TRUE(backupFiles().isEmpty());
}

TEST_F(Backup, PreferenceFilesAreCopiedBesideThemselves)
{
    const QString prefs = QDir(init::prefolder).filePath("HXEPrefs.prf");
    testutil::writeFile(prefs, "<!!!a!!!>b");
    dbbackup(prefs);
    EXPECT_EQ(testutil::readFile(prefs + "05032024.bak"), QByteArray("<!!!a!!!>b"));
}

TEST_F(Backup, DataFolderWithoutTrailingSlash)
{
    QTemporaryDir data;
    datastore::dbconn.datalocation = data.path();  // no trailing "/"
    testutil::writeFile(data.filePath("halvxitems.hdb"), "items");
    dbbackup(QStringLiteral("halvxitems"));
    EXPECT_EQ(testutil::readFile(QDir(backups()).filePath("halvxitems05032024.bak")), QByteArray("items"));
}

// Two stations backing up the same database into the same backup folder at
// the same moment (started together in the morning, or quitting together at
// closing time): both make the same day's backup file. Each station is a
// process of its own here, the other one forked from this one, and both
// back the file up again and again side by side. Neither may say the backup
// failed, and the day's copy is a whole database whichever came last.
TEST_F(Backup, TwoStationsBackingUpTogetherBothMakeWholeCopies)
{
    const QString items = support.file(QStringLiteral("halvxitems.hdb"));
    ASSERT_TRUE(QFile::remove(items));
    testutil::sqlite3(items, QStringLiteral("CREATE TABLE items(itemfield0 TEXT); CREATE TABLE filler(v TEXT); "
                                            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
                                            "SELECT x + 1 FROM c WHERE x < 20000) INSERT INTO filler(v) SELECT "
                                            "'committed-' || x FROM c"));
    QTemporaryDir shared;
    init::prefsdictionary.setValue(QStringLiteral("backuplocation"), shared.path());
    constexpr int kRounds = 40;
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        // The other station: what it was told is its exit status.
        char start;
        ::close(go[1]);
        const bool started = ::read(go[0], &start, 1) == 1;
        rec.ui.clear();
        for (int i = 0; started && i < kRounds; ++i)
            dbbackup(QStringLiteral("halvxitems"));
        ::_exit(started && rec.ui.messages().isEmpty() ? 0 : 1);
    }
    ::close(go[0]);
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    ::close(go[1]);
    for (int i = 0; i < kRounds; ++i)
        dbbackup(QStringLiteral("halvxitems"));
    int status = -1;
    ASSERT_EQ(::waitpid(other, &status, 0), other);

    EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.messages().join('|').toStdString();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other station was told the backup failed";
    const QString copy = QDir(shared.path()).filePath(QStringLiteral("halvxitems05032024.bak"));
    EXPECT_EQ(testutil::sqlite3(copy, QStringLiteral("PRAGMA integrity_check")).trimmed(), QStringLiteral("ok"));
    EXPECT_EQ(testutil::sqlite3(copy, QStringLiteral("SELECT count(*) FROM filler")).trimmed(), QStringLiteral("20000"));
    const QStringList left = QDir(shared.path()).entryList(QDir::Files);
    EXPECT_EQ(left, QStringList{QStringLiteral("halvxitems05032024.bak")}) << left.join(' ').toStdString();
}

} // namespace
