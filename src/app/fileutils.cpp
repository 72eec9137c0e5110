/*
 * Copies and deletes folder trees, handles file-name extensions, and creates folders with shared
 * permissions. The tree functions recurse and yield to the event loop between entries, so other
 * program code can run while they are at work. The permission functions try as the current user
 * first and turn to the privileged helper only when that fails.
 */
#include "app/fileutils.h"

#include "state/runstate.h"
#include "platform/privileged.h"
#include "platform/sharedperms.h"
#include "ui/uiservice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace MainMod {

namespace {

// Hidden and System matter for deletion: an entry left out of the listing, such as a dangling
// link, would stay behind and make the final rmdir fail.
QDir::Filters allEntries() { return QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System; }

// seen holds the canonical paths of the folders being copied, which stops a link to an enclosing
// folder from recursing forever.
void copyTree(const QString &source, const QString &destination, const QString &name, QSet<QString> &seen)
{
    const QFileInfo src(source);
    if (src.isDir()) {
        const QString canonical = src.canonicalFilePath();
        if (canonical.isEmpty() || seen.contains(canonical))
            return;
        seen.insert(canonical);
        // name applies to the top folder only, since the recursion passes an empty one; a single
        // file ignores it and keeps its own name.
        const QString targetName = name.trimmed().isEmpty() ? src.fileName() : name;
        const QString target = QDir(destination).filePath(targetName);
        if (!QFileInfo(target).isDir() && !QDir().mkdir(target))
            return;
        const QFileInfoList entries = QDir(source).entryInfoList(allEntries(), QDir::Name);
        for (const QFileInfo &e : entries) {
            copyTree(e.filePath(), target, QString(), seen);
            yieldEvents();
        }
        // Taken out again once the folder is done, so two sibling links to the same folder are
        // each copied in full.
        seen.remove(canonical);
    } else if (src.exists()) {
        const QString target = QDir(destination).filePath(src.fileName());
        if (!QFileInfo::exists(target))
            QFile::copy(source, target);
    }
}

// Uses lstat, which looks at the link itself; a path that cannot be examined counts as no link.
bool isLink(const QString &path)
{
    struct stat st {};
    return lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// True for a dangling link too, which QFileInfo::exists would report as missing.
bool existsNoFollow(const QString &path)
{
    struct stat st {};
    return lstat(QFile::encodeName(path).constData(), &st) == 0;
}

int removeOne(const QString &path, bool folder)
{
    const QByteArray native = QFile::encodeName(path);
    const int rc = folder ? ::rmdir(native.constData()) : ::unlink(native.constData());
    // errno has a meaning only after a failed call, and is read before another call can change it.
    return rc == 0 ? 0 : errno;
}

bool sharedGroup(gid_t &gid)
{
    std::string name;
    return platform::sharedperms::localUsersGroup(gid, name);
}

// Shows message before the helper starts. A failure goes to the log only, with the exit code when
// there is no error text.
void runPrivileged(const QString &verb, const QString &folder, const QString &message)
{
    if (!message.isEmpty())
        ui::msgbox(message);
    const platform::privileged::Result r = platform::privileged::run(verb, folder);
    if (!r.ok())
        qWarning("HalvexPro: the privileged %s of %s did not complete: %s", qPrintable(verb), qPrintable(folder),
                 qPrintable(r.error.isEmpty() ? QString::number(r.exitCode) : r.error));
}

} // namespace

void CopyFileorFolder(const QString &source, const QString &destination, const QString &name)
{
    QSet<QString> seen;
    copyTree(source, destination, name, seen);
}

int DeleteEntireFolder(const QString &folder, bool goOn)
{
    if (folder.isEmpty() || !existsNoFollow(folder))
        return 0;
    // A link to a folder is unlinked here and never entered, so what it points to stays untouched.
    if (isLink(folder) || !QFileInfo(folder).isDir())
        return removeOne(folder, false);

    QStringList folders;
    QStringList files;
    const QStringList names = QDir(folder).entryList(allEntries(), QDir::Name);
    for (const QString &n : names) {
        const QString path = QDir(folder).filePath(n);
        // The link test comes first because isDir follows links; a linked folder must land among
        // the files.
        if (!isLink(path) && QFileInfo(path).isDir())
            folders << path;
        else
            files << path;
        yieldEvents();
    }
    int firstError = 0;
    // Keeps the first error; true when the deletion stops at this one.
    const auto stopsAt = [&firstError, goOn](int rc) {
        // With goOn true, errors 13 and then 1 give a result of 13, and the deletion carries on
        // past both.
        if (rc != 0 && firstError == 0)
            firstError = rc;
        return rc != 0 && !goOn;
    };
    for (const QString &f : std::as_const(files)) {
        if (stopsAt(removeOne(f, false)))
            return firstError;
        yieldEvents();
    }
    for (const QString &sub : std::as_const(folders)) {
        if (stopsAt(DeleteEntireFolder(sub, goOn)))
            return firstError;
        yieldEvents();
    }
    // Something inside is still there, so rmdir could not succeed; the error that caused it is
    // returned instead.
    if (firstError != 0)
        return firstError;
    return removeOne(folder, true);
}

QString extension(const QString &file)
{
    const QString name = QFileInfo(file).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // "a.tar.gz" gives "gz", ".profile" gives "profile", "notes" gives "notes" and "notes." gives
    // an empty string.
    return dot < 0 ? name : name.mid(dot + 1);
}

bool extension(const QString &file, const QString &newExtension)
{
    const QFileInfo info(file);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    // newExtension comes without its dot: "a.tar.gz" with "zip" becomes "a.tar.zip". QFile::rename
    // does not overwrite an existing file, and its result is not passed on.
    const QString renamed = newExtension.isEmpty() ? base : base + QLatin1Char('.') + newExtension;
    QFile::rename(file, info.dir().filePath(renamed));
    return true;
}

bool hasSharedPermissions(const QString &folder)
{
    gid_t gid = 0;
    // Also false when no shared group is found, as gid would then mean nothing.
    return sharedGroup(gid) && platform::sharedperms::folderHasSharedPermissions(QFile::encodeName(folder).toStdString(), gid);
}

void ShellMakeFolder2(const QString &folder, const QString &message)
{
    const QFileInfo info(folder);
    if (!info.isDir()) {
        // Looks again with a fresh QFileInfo, because info may hold cached data and someone else
        // may have made the folder in the meantime.
        if (!QDir().mkdir(folder) && !QFileInfo(folder).isDir()) {
            // Not ours to make: the privileged helper makes it and gives it
            // the shared permissions in one run.
            runPrivileged(QStringLiteral("mkdir"), folder, message);
            return;
        }
    }
    // Reached for folders that already existed as well. The empty message means that a fallback to
    // the helper at this point shows no explanation first.
    ShellSetPerms(folder, QString());
}

void ShellSetPerms(const QString &folder, const QString &message)
{
    gid_t gid = 0;
    // Either a missing group or a nonzero result leads to the helper.
    if (sharedGroup(gid) &&
        platform::sharedperms::applySharedPermissions(QFile::encodeName(folder).toStdString(), gid) == 0)
        return;
    runPrivileged(QStringLiteral("setperms"), folder, message);
}

} // namespace MainMod
