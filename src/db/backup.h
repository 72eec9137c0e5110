#pragma once
// Dated ".bak" copies of the local database files and of the preference files,
// the backup schedule and the purge of old backups.
#include <QDateTime>
#include <QString>

#include <optional>

namespace databaseutils {

// Copies one file: the local database file of a logical database, or a
// preference file named by its absolute path (a name ending in ".prf").
void dbbackup(const QString &name);
// While one is in scope the backups made share one failure report: a backup
// folder that cannot be had, or copies the system refuses, are said once for
// the whole command rather than once for every file it backs up (a run
// inside another shares the outer one's report). The day of the last backup
// is recorded when a run ends, and only when every database it backed up
// was copied.
class BackupRun {
public:
    BackupRun();
    ~BackupRun();
    BackupRun(const BackupRun &) = delete;
    BackupRun &operator=(const BackupRun &) = delete;
    // True once a file of the run could not be copied (its message shown).
    bool failed() const { return m_failed; }

private:
    bool m_reported = false;
    bool m_failed = false;
    bool m_copied = false;
    bool m_dbFailed = false;
    bool *m_outer = nullptr;
    bool *m_outerFailed = nullptr;
    bool *m_outerCopied = nullptr;
    bool *m_outerDbFailed = nullptr;
};

// What a backup asked for in a settings window takes from the window rather
// than from the stored settings: the backup location it shows (a text as
// "backuplocation" holds it), saved or not, and a keep period typed there
// that is longer than the stored one (0: the stored period alone).
struct BackupAsShown {
    std::optional<QString> location;
    int keepAtLeast = 0;
};

// The schedule: purges, then backs up every logical database when due or forced.
void dbbackupprep(bool force);
// The same, with what the settings window shows.
void dbbackupprep(bool force, const BackupAsShown &shown);
// Deletes the backups of the backup folder older than the keep period, or
// older than the period shown when that is longer.
void dbbackuppurge(const BackupAsShown &shown = {});

// The backup folder as the preferences name it;
// empty when "backuplocation" is absent.
QString backupfolder();

// The support folder's "Backups" folder, made when missing (from the bundled
// copy of the support folder when it has one); empty when it cannot be made.
QString GetBackupsFolder();

} // namespace databaseutils
