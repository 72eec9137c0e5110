#include "db/backup.h"
#include "state/yield.h"

#include "state/appstate.h"
#include "state/dictionary.h"
#include "state/runstate.h"
#include "db/databaseutils.h"
#include "db/startupcheck.h"
#include "prefs/prefs.h"
#include "uicommon/commondialogs.h"
#include "ui/uiservice.h"
#include "state/clock.h"

#include <algorithm>
#include <optional>
#include <cstdio>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtDebug>

#include <sqlite3.h>


namespace databaseutils {

namespace {

QString dateText(const QDate &d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }
QString datePart(const QDate &d) { return d.toString(QStringLiteral("ddMMyyyy")); }

bool isDefaultLocation(const QString &loc)
{
    return loc.isEmpty() || loc.compare(QLatin1String("Backups"), Qt::CaseInsensitive) == 0;
}

// The number a text starts with, as the preferences read whole numbers.
int wholeNumber(const QString &text) { return static_cast<int>(Dictionary::leadingNumber(text)); }

// The day a "dd/MM/yyyy" text names; invalid when it names none.
QDate parseDayText(const QString &text)
{
    const QStringList f = text.split(QLatin1Char('/'));
    const int day = f.size() > 0 ? wholeNumber(f[0]) : 0;
    const int month = f.size() > 1 ? wholeNumber(f[1]) : 0;
    const int year = f.size() > 2 ? wholeNumber(f[2]) : 0;
    return QDate(year, month, day);
}

// How long a backup waits for another station's write to end before it
// says the copy cannot be made. A commit takes a moment; a station that
// holds its transaction longer than this would leave the window frozen.
constexpr int kBusyWaitMs = 3000;

enum class DbCopy { Copied, NotADatabase, Failed, Damaged, Busy, Full };

// Copies a local database file through SQLite under its read lock, so that
// the copy holds only committed data: a plain copy of the file while another
// station's transaction has written part of its pages into it (a large
// change spills to the file before its commit) is a damaged database, and
// the journal that would repair it is not copied with it. Reading through
// SQLite also keeps the program's own connections' locks: closing a second
// descriptor of the file in this process would drop them.
DbCopy copyDatabase(const QString &source, const QString &temp, const QStringList &tables)
{
    sqlite3 *from = nullptr;
    sqlite3 *to = nullptr;
    const auto closeBoth = [&] {
        sqlite3_close(to);
        sqlite3_close(from);
    };
    // Read-write so that a journal left by a station that stopped half-way
    // is rolled back first, as any opening of the file would.
    if (sqlite3_open_v2(QFile::encodeName(source).constData(), &from, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        qWarning().noquote() << QStringLiteral("Backup of %1: %2").arg(source, QString::fromUtf8(sqlite3_errmsg(from)));
        closeBoth();
        return DbCopy::Failed;
    }
    sqlite3_busy_timeout(from, kBusyWaitMs);
    // A file SQLite does not read as a database holds no lock to respect;
    // it is copied as it is.
    const int probe = sqlite3_exec(from, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if ((probe & 0xff) == SQLITE_NOTADB) {
        closeBoth();
        return DbCopy::NotADatabase;
    }
    if ((probe & 0xff) == SQLITE_CORRUPT) {
        qWarning().noquote() << QStringLiteral("Backup of %1: the database is damaged").arg(source);
        closeBoth();
        return DbCopy::Damaged;
    }
    // A file emptied, or holding none of the tables the set-up made in it
    // (a sync or a database tool at work beside the program), reads as a
    // sound, empty database: copied, it would replace the day's good copy
    // with nothing. The start says such a file is damaged; so does this.
    if (probe == SQLITE_OK && !tables.isEmpty()) {
        QStringList marks;
        for (const QString &t : tables)
            marks << QStringLiteral("'%1'").arg(t.toLower());
        const QByteArray count = QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                                "lower(name) IN (%1)")
                                     .arg(marks.join(QLatin1Char(',')))
                                     .toUtf8();
        sqlite3_stmt *st = nullptr;
        int found = -1;
        if (sqlite3_prepare_v2(from, count.constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            found = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        if (found == 0) {
            qWarning().noquote() << QStringLiteral("Backup of %1: the database holds none of its tables").arg(source);
            closeBoth();
            return DbCopy::Damaged;
        }
    }
    int rc = probe;
    if (rc == SQLITE_OK)
        rc = sqlite3_open_v2(QFile::encodeName(temp).constData(), &to, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup *run = sqlite3_backup_init(to, "main", from, "main");
        if (!run) {
            rc = sqlite3_errcode(to);
        } else {
            // All pages in one step: the source stays locked from the first
            // page to the last, so no commit lands half-way through.
            rc = sqlite3_backup_step(run, -1);
            const int finished = sqlite3_backup_finish(run);
            rc = rc == SQLITE_DONE ? finished : (rc == SQLITE_OK ? SQLITE_ERROR : rc);
        }
    }
    if (rc != SQLITE_OK) {
        const char *why = sqlite3_errstr(rc);
        qWarning().noquote() << QStringLiteral("Backup of %1: %2").arg(source, QString::fromUtf8(why));
        closeBoth();
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
        // Another station kept the file locked for longer than the wait.
        const int primary = rc & 0xff;
        if (primary == SQLITE_FULL)
            return DbCopy::Full;
        return primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? DbCopy::Busy : DbCopy::Failed;
    }
    // The pages are copied as they are, damaged ones too. A damaged file
    // (a crash of the disk, a backup restored that was cut short) would
    // otherwise replace the day's good copy and be the one a restore is
    // made from: the copy is checked before it takes any place.
    QByteArray verdict;
    sqlite3_stmt *check = nullptr;
    int checked = sqlite3_prepare_v2(to, "PRAGMA quick_check(1)", -1, &check, nullptr);
    if (checked == SQLITE_OK)
        checked = sqlite3_step(check);
    if (checked == SQLITE_ROW)
        verdict = reinterpret_cast<const char *>(sqlite3_column_text(check, 0));
    sqlite3_finalize(check);
    const bool damaged =
        checked == SQLITE_ROW ? verdict != "ok" : ((checked & 0xff) == SQLITE_CORRUPT || (checked & 0xff) == SQLITE_NOTADB);
    const bool closed = sqlite3_close(to) == SQLITE_OK;
    to = nullptr;
    closeBoth();
    if (damaged || checked != SQLITE_ROW || !closed) {
        qWarning().noquote() << QStringLiteral("Backup of %1: %2")
                                    .arg(source, damaged ? QStringLiteral("the database is damaged: ") +
                                                               QString::fromUtf8(verdict)
                                                         : QString::fromUtf8(sqlite3_errstr(checked)));
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
        return damaged ? DbCopy::Damaged : DbCopy::Failed;
    }
    return DbCopy::Copied;
}

// Copies source over target so that the earlier target stays whole until the
// new copy is complete: copy beside it, then swap it in.
bool replaceCopy(const QString &source, const QString &target, const QStringList *tables, DbCopy &why)
{
    const bool database = tables != nullptr;
    why = DbCopy::Failed;
    // A name of this copy's own: another station backing up into the same
    // folder at the same moment (two started together, a quit at closing
    // time) makes the same backup file. With one name for both, each would
    // delete the other's copy half-made and swap the other's in while it was
    // still being written, and one of them would say the backup failed.
    // A settings file is copied beside itself, in its user's own folder.
    const QString temp = database ? QStringLiteral("%1.%2-%3.part")
                                        .arg(target)
                                        .arg(QCoreApplication::applicationPid())
                                        .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))
                                  : target + QStringLiteral(".part");
    QFile::remove(temp);
    QFile::remove(temp + QStringLiteral("-journal"));
    const DbCopy viaSqlite = database ? copyDatabase(source, temp, *tables) : DbCopy::NotADatabase;
    if (viaSqlite != DbCopy::Copied && viaSqlite != DbCopy::NotADatabase) {
        why = viaSqlite;
        return false;
    }
    if (viaSqlite == DbCopy::NotADatabase) {
        if (!QFile::copy(source, temp)) {
            QFile::remove(temp);
            return false;
        }
        if (QFileInfo(temp).size() != QFileInfo(source).size()) {
            QFile::remove(temp);
            return false;
        }
    }
    // rename() puts the new copy in the old one's place in one step: a
    // removal first, then a rename that failed, would lose both copies.
    if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

QStringList logicalDatabases()
{
    return {init::dbNames.itemsbase, init::dbNames.userbase, init::dbNames.logbase, init::dbNames.dispbase, init::dbNames.locbase};
}

} // namespace

namespace {
// The backup location as the window asking for the backup shows it, or as
// "backuplocation" holds it; none when the key is absent.
std::optional<QString> locationText(const BackupAsShown &shown)
{
    if (shown.location)
        return shown.location;
    if (!init::prefsdictionary.HasKey(QStringLiteral("backuplocation")))
        return std::nullopt;
    return init::prefsdictionary.Text(QStringLiteral("backuplocation"));
}

QString folderOf(const std::optional<QString> &text)
{
    if (!text)
        return {};
    if (isDefaultLocation(*text))
        return GetBackupsFolder();
    return QDir::cleanPath(*text);
}
} // namespace

QString backupfolder() { return folderOf(locationText({})); }

namespace {
// The failure report and the failure mark of the BackupRun in scope, if any.
bool *runReported = nullptr;
bool *runFailed = nullptr;

const QString kCannotCopy = QStringLiteral("Cannot create backup file your system does not allow you to copy files");

// What became of one file's backup.
enum class Outcome { Copied, Skipped, Failed };

// Whether the backup folder can take the copies.
enum class Folder { Ready, Away, Refused };

// Makes a custom backup folder when it is missing, but not the folders above
// it. A folder above it that is missing is a disk or share not connected (a
// stick's folder under /media goes with the stick): made anew, it would take
// the backups onto the computer's own disk while the user counts on them
// being on the other one, with no word said, and would stand in the way of
// the disk's own folder once it is back.
Folder makeBackupFolder(const QString &folder)
{
    if (folder.isEmpty())
        return Folder::Refused;
    const QFileInfo info(folder);
    if (info.isDir())
        return Folder::Ready;
    if (info.exists())
        return Folder::Refused;
    if (!QDir::isAbsolutePath(folder))
        return QDir().mkpath(folder) ? Folder::Ready : Folder::Refused;
    // The nearest folder above that is there: a file in the way is a path
    // that cannot be made, as before.
    QString above = info.absolutePath();
    while (!QFileInfo::exists(above) && QFileInfo(above).absolutePath() != above)
        above = QFileInfo(above).absolutePath();
    if (!QFileInfo(above).isDir())
        return Folder::Refused;
    if (QDir::cleanPath(above) != QDir::cleanPath(info.absolutePath()))
        return Folder::Away;
    return QDir().mkdir(folder) ? Folder::Ready : Folder::Refused;
}

QString backupFolderAwayText(const QString &folder)
{
    return QStringLiteral("The databases were not backed up: the backup folder \"%1\" cannot be found. Connect the "
                          "disk or network share it is on, or choose another \"Backup location\" (Default Settings, "
                          "Extras), then back up again.")
        .arg(QDir::toNativeSeparators(folder));
}

// One file's backup; a failure is shown once per run of the caller. The day
// of the last backup is the caller's to record: it stands for every
// database copied, so it is written only once all of them are.
Outcome backupOne(const QString &name, bool &reported, const BackupAsShown &shown)
{
    const std::optional<QString> location = locationText(shown);
    if (!location)
        return Outcome::Skipped;
    const QString folder = folderOf(location);
    const Folder made = makeBackupFolder(folder);
    if (datastore::dbconn.server != 0)
        return Outcome::Skipped;

    const bool prefsFile = name.endsWith(QLatin1String(".prf"), Qt::CaseInsensitive);
    // The folder of the local files gone (a disk or share not connected):
    // every file would be passed over as one never made, and the silence
    // taken for a backup made.
    if (const QString gone = prefsFile ? QString() : missingDataFolder(); !gone.isEmpty()) {
        if (runFailed)
            *runFailed = true;
        if (!reported)
            ui::msgbox(QStringLiteral("The databases were not backed up. ") + missingDataFolderText(gone));
        reported = true;
        return Outcome::Failed;
    }
    const QString source = prefsFile ? name : localdbpath(name);
    if (source.isEmpty() || !QFileInfo(source).isFile())
        return Outcome::Skipped;

    const QDate today = label::now().date();
    QString target;
    if (prefsFile) {
        target = source + datePart(today) + QStringLiteral(".bak");
    } else {
        if (made != Folder::Ready) {
            if (runFailed)
                *runFailed = true;
            if (!reported)
                ui::msgbox(made == Folder::Away ? backupFolderAwayText(folder) : kCannotCopy);
            reported = true;
            return Outcome::Failed;
        }
        target = QDir(folder).filePath(name + datePart(today) + QStringLiteral(".bak"));
    }
    DbCopy why = DbCopy::Failed;
    const QStringList tables = prefsFile ? QStringList() : tablesOfDatabase(name);
    if (!replaceCopy(source, target, prefsFile ? nullptr : &tables, why)) {
        if (runFailed)
            *runFailed = true;
        // A damaged database is said by name: the user has a file to
        // restore. So is one another station held: nothing is wrong with
        // the system's copying, and the backup can simply be made again.
        if (why == DbCopy::Damaged)
            ui::msgbox(QStringLiteral("The database ") + name +
                       QStringLiteral(" is damaged and was not backed up: its earlier backups are kept. Restore from backup."));
        else if (why == DbCopy::Busy)
            ui::msgbox(QStringLiteral("The database ") + name +
                       QStringLiteral(" was not backed up because another station was writing to it: its earlier "
                                      "backups are kept. Back up again once that station has finished."));
        else if (!reported && why == DbCopy::Full)
            ui::msgbox(QStringLiteral("The backup folder \"%1\" has no room left for the backups: their earlier "
                                      "copies are kept. Make room on its disk or choose another backup folder, then "
                                      "back up again.")
                           .arg(QDir::toNativeSeparators(folder)));
        else if (!reported)
            ui::msgbox(kCannotCopy);
        reported = reported || why == DbCopy::Failed || why == DbCopy::Full;
        // A settings file that could not be copied leaves the databases'
        // backup as whole as it was.
        return prefsFile ? Outcome::Skipped : Outcome::Failed;
    }
    // A settings file copied beside itself (every OK in the settings window
    // makes one) backs no database up: it says nothing of their last backup.
    return prefsFile ? Outcome::Skipped : Outcome::Copied;
}

// The day the databases were last backed up: the schedule counts from it
// and the settings window shows it. The caller saves the preferences.
void recordBackupDay() { init::prefsdictionary.setValue(QStringLiteral("backupLastDate"), dateText(label::now().date())); }

// The databases copied and those that could not be, by the BackupRun in scope.
bool *runCopied = nullptr;
bool *runDbFailed = nullptr;
} // namespace

BackupRun::BackupRun()
    : m_outer(runReported), m_outerFailed(runFailed), m_outerCopied(runCopied), m_outerDbFailed(runDbFailed)
{
    runReported = m_outer ? m_outer : &m_reported;
    runFailed = &m_failed;
    runCopied = &m_copied;
    runDbFailed = &m_dbFailed;
}

BackupRun::~BackupRun()
{
    if (m_outerFailed && m_failed)
        *m_outerFailed = true;
    runReported = m_outer;
    runFailed = m_outerFailed;
    runCopied = m_outerCopied;
    runDbFailed = m_outerDbFailed;
    // Only a whole backup is dated: with one database left out the next
    // backup must still be due, or that database would go without a copy
    // for a whole period.
    if (m_copied && !m_dbFailed) {
        recordBackupDay();
        init::saveprefs();
    }
}

void dbbackup(const QString &name)
{
    bool local = false;
    bool &reported = runReported ? *runReported : local;
    const Outcome done = backupOne(name, reported, {});
    if (runCopied) {
        // The run records the day once all its databases are copied.
        *runCopied = *runCopied || done == Outcome::Copied;
        *runDbFailed = *runDbFailed || done == Outcome::Failed;
        return;
    }
    if (done == Outcome::Copied) {
        recordBackupDay();
        init::saveprefs();
    }
}

void dbbackupprep(bool force) { dbbackupprep(force, {}); }

void dbbackupprep(bool force, const BackupAsShown &shown)
{
    // Databases the start found out of reach (a server down, the folder of
    // the local files gone) have nothing to copy: the scheduled backup waits
    // for them, and keeps the copies it has.
    if (datastore::outOfReach && !force)
        return;
    dbbackuppurge(shown);
    const QDateTime current = label::now();
    bool due = false;
    Dictionary &prefs = init::prefsdictionary;
    if (prefs.HasKey(QStringLiteral("backupLastDate"))) {
        const QDate last = parseDayText(prefs.Text(QStringLiteral("backupLastDate")));
        if (last.isValid()) {
            if (last == current.date())
                force = true;  // a second check on the day of a backup replaces that day's copies
            if (!prefs.HasKey(QStringLiteral("backupEveryPeriod")) && !force)
                return;
            const int period = prefs.HasKey(QStringLiteral("backupEveryPeriod"))
                                   ? prefs.Int(QStringLiteral("backupEveryPeriod"))
                                   : 0;
            const double days = QDateTime(last, QTime(0, 0)).secsTo(current) / 86400.0;
            // A last backup after today was dated by a clock set wrong since
            // put right: waiting for that day would stop the backups for as
            // long without a word.
            due = days > period || last > current.date();
        } else {
            due = true;  // an unreadable day: back up rather than never
        }
    } else {
        // No backup yet: one is made at once, and the schedule goes daily
        // unless a period is already chosen. A period typed on the Extras
        // tab before the first backup (the quit makes it) is the user's, and
        // a server database, which never dates a backup, would lose it at
        // every check.
        if (!prefs.HasKey(QStringLiteral("backupEveryPeriod")))
            prefs.setValue(QStringLiteral("backupEveryPeriod"), 1);
        force = true;
    }
    if (!(due || force) || dontbackup)
        return;
    init::saveprefs();
    if (init::dbNames.numdbs != 3)
        return;
    // The preferences are written once, after the last copy, and the day
    // recorded only when no database was left out: a backup cut short (a
    // full disk, a database another station was writing) stays due.
    bool reported = false;
    bool copied = false;
    bool failed = false;
    for (const QString &name : logicalDatabases()) {
        const Outcome done = backupOne(name, reported, shown);
        copied = copied || done == Outcome::Copied;
        failed = failed || done == Outcome::Failed;
    }
    if (copied && !failed) {
        recordBackupDay();
        init::saveprefs();
    }
}

void dbbackuppurge(const BackupAsShown &shown)
{
    Dictionary &prefs = init::prefsdictionary;
    // A blank location purges nothing.
    const std::optional<QString> location = locationText(shown);
    if (!location || location->trimmed().isEmpty())
        return;
    const QString folder = folderOf(location);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    int keep = prefs.HasKey(QStringLiteral("backupKeepPeriod")) ? prefs.Int(QStringLiteral("backupKeepPeriod")) : 30;
    if (keep < 1)
        keep = 30;
    keep = std::max(keep, shown.keepAtLeast);

    // Only the copies this program makes: a logical database name followed by
    // the eight date digits and ".bak". Other files, ".bak" or not, stay.
    QStringList names;
    for (const QString &n : logicalDatabases())
        if (!n.isEmpty())
            names << QRegularExpression::escape(n);
    if (names.isEmpty())
        return;
    static const QString pattern = QStringLiteral("^(%1)(\\d{2})(\\d{2})(\\d{4})\\.bak$");
    const QRegularExpression re(pattern.arg(names.join(QLatin1Char('|'))), QRegularExpression::CaseInsensitiveOption);
    const auto dayOf = [](const QRegularExpressionMatch &m) {
        return QDate(m.captured(4).toInt(), m.captured(3).toInt(), m.captured(2).toInt());
    };

    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // The newest copy of each database stays whatever its age: after weeks
    // without a backup (a long holiday, a backup that kept failing) the
    // purge would otherwise take every copy, just before a backup that may
    // fail or find the database damaged.
    // A copy dated after today was made while the clock was set ahead: it
    // is not the newest copy, and kept in that place it would let the last
    // good one go. It counts only when a database has no other.
    const QDate today = label::now().date();
    QHash<QString, QDate> newest;
    for (const QString &entry : entries) {
        const auto m = re.match(entry);
        const QDate day = m.hasMatch() ? dayOf(m) : QDate();
        if (!day.isValid())
            continue;
        QDate &kept = newest[m.captured(1).toLower()];
        const bool ahead = day > today;
        const bool keptAhead = kept.isValid() && kept > today;
        if (!kept.isValid() || (keptAhead && !ahead) || (ahead == keptAhead && day > kept))
            kept = day;
    }

    // A copy cut short by a crash or a power cut is left beside the copies
    // as ".bak.<its own mark>.part" (earlier versions: ".bak.part"), with
    // its "-journal"; it would take its room on the disk for good. Today's
    // may be another station's copy in progress, and stays until tomorrow.
    static const QString partPattern =
        QStringLiteral("^(%1)(\\d{2})(\\d{2})(\\d{4})\\.bak(\\.\\d+-[0-9a-f]+)?\\.part(-journal)?$");
    const QRegularExpression partRe(partPattern.arg(names.join(QLatin1Char('|'))),
                                    QRegularExpression::CaseInsensitiveOption);

    const QDateTime current = label::now();
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        if (const auto part = partRe.match(*it); part.hasMatch() && dayOf(part) != current.date())
            QFile::remove(QDir(folder).filePath(*it));
        const auto m = re.match(*it);
        if (m.hasMatch()) {
            const QDate day = dayOf(m);
            if (day.isValid() && day != newest.value(m.captured(1).toLower())) {
                const qint64 age = QDateTime(day, QTime(0, 0)).secsTo(current) / 86400;
                if (age > keep)
                    QFile::remove(QDir(folder).filePath(*it));
            }
        }
        if (QCoreApplication::instance())
            yielding::yield();
    }
}

QString GetBackupsFolder()
{
    const QString support = AppState::supportLoc();
    if (support.isEmpty())
        return {};
    const QString folder = QDir(support).filePath(QStringLiteral("Backups"));
    if (QFileInfo(folder).isDir())
        return folder;
    if (QFileInfo::exists(folder))
        return {};
    // A missing folder is put back from the bundled copy when it has one.
    const QString bundle = AppState::bundleresources();
    const QString stock = bundle.isEmpty() ? QString() : QDir(bundle).filePath(QStringLiteral("Backups"));
    if (!stock.isEmpty() && QFileInfo(stock).isDir())
        commondialogs::copyFolder(stock, folder);
    if (!QDir().mkpath(folder))
        return {};
    return folder;
}

} // namespace databaseutils
