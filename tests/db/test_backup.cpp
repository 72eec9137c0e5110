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

} // namespace
