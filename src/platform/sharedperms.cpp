#include "platform/sharedperms.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::sharedperms {

namespace {

void keepFirst(int &first, int err)
{
    if (first == 0 && err != 0)
        first = err;
}

bool inGroup(gid_t gid)
{
    if (geteuid() == 0 || getegid() == gid)
        return true;
    const int n = getgroups(0, nullptr);
    if (n <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(n));
    const int got = getgroups(n, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[static_cast<size_t>(i)] == gid)
            return true;
    return false;
}

// Changes an opened item. fchown before fchmod: a change of group may clear
// the set-group-ID bit, which the mode then puts back.
int changeOpened(int fd, gid_t gid, mode_t mode)
{
    int first = 0;
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return errno;
    if (st.st_gid != gid && fchown(fd, static_cast<uid_t>(-1), gid) != 0)
        keepFirst(first, errno);
    if (fchmod(fd, mode) != 0)
        keepFirst(first, errno);
    return first;
}

// Opens a child without following a link. Without root, an item of ours
// whose mode shuts us out is opened after giving it the shared mode by name
// (the caller has checked that it is not a link).
int openChild(int dirfd, const char *name, bool folder, mode_t mode)
{
    const int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | (folder ? O_DIRECTORY : O_NONBLOCK);
    int fd = openat(dirfd, name, flags);
    if (fd < 0 && errno == EACCES && geteuid() != 0) {
        if (fchmodat(dirfd, name, mode, 0) == 0)
            fd = openat(dirfd, name, flags);
        else
            errno = EACCES;
    }
    return fd;
}

int walk(int dirfd, gid_t gid, int depth)
{
    int first = changeOpened(dirfd, gid, kFolderMode);
    if (depth > 256)
        return first ? first : ELOOP;
    const int listfd = dup(dirfd);
    if (listfd < 0)
        return first ? first : errno;
    DIR *dir = fdopendir(listfd);
    if (!dir) {
        keepFirst(first, errno);
        close(listfd);
        return first;
    }
    std::vector<std::string> folders;
    std::vector<std::string> files;
    while (dirent *e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        if (fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            keepFirst(first, errno);
            continue;
        }
        if (S_ISDIR(st.st_mode))
            folders.push_back(name);
        else if (S_ISREG(st.st_mode))
            files.push_back(name);
        // Links, sockets, pipes and devices are left alone.
    }
    closedir(dir);

    // Opens each child without following a link and hands it to change.
    auto eachOpened = [&](const std::vector<std::string> &names, bool folder, mode_t mode, auto change) {
        for (const std::string &name : names) {
            const int fd = openChild(dirfd, name.c_str(), folder, mode);
            if (fd < 0) {
                keepFirst(first, errno);
                continue;
            }
            keepFirst(first, change(fd));
            close(fd);
        }
    };
    eachOpened(files, false, kFileMode, [gid](int fd) {
        struct stat st {};
        return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? changeOpened(fd, gid, kFileMode) : 0;
    });
    eachOpened(folders, true, kFolderMode, [gid, depth](int fd) { return walk(fd, gid, depth + 1); });
    return first;
}

int openTop(const std::string &folder)
{
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = open(folder.c_str(), flags);
    if (fd < 0 && errno == EACCES && geteuid() != 0) {
        struct stat st {};
        if (lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && chmod(folder.c_str(), kFolderMode) == 0)
            fd = open(folder.c_str(), flags);
        else
            errno = EACCES;
    }
    return fd;
}

} // namespace

bool localUsersGroup(gid_t &gid, std::string &name)
{
    if (const group *g = getgrnam("users"); g && inGroup(g->gr_gid)) {
        gid = g->gr_gid;
        name = g->gr_name;
        return true;
    }
    const gid_t own = getegid();
    if (const group *g = getgrgid(own)) {
        gid = own;
        name = g->gr_name;
        return true;
    }
    return false;
}

bool folderHasSharedPermissions(const std::string &folder, gid_t gid)
{
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    return (st.st_mode & 07777) == kFolderMode && st.st_gid == gid;
}

int applySharedPermissions(const std::string &folder, gid_t gid)
{
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0)
        return errno;
    if (S_ISLNK(st.st_mode))
        return ELOOP;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    const int fd = openTop(folder);
    if (fd < 0)
        return errno;
    const int result = walk(fd, gid, 0);
    close(fd);
    return result;
}

int makeSharedFolder(const std::string &folder, gid_t gid, uid_t owner)
{
    if (folder.empty() || folder.back() == '/')
        return EINVAL;
    bool created = false;
    if (mkdir(folder.c_str(), kFolderMode & 0777) == 0) {
        created = true;
    } else if (errno != EEXIST) {
        return errno;
    }
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0)
        return errno;
    if (!S_ISDIR(st.st_mode))
        return S_ISLNK(st.st_mode) ? ELOOP : ENOTDIR;
    if (created && owner != static_cast<uid_t>(-1)) {
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return errno;
        const int rc = fchown(fd, owner, gid) == 0 ? 0 : errno;
        close(fd);
        if (rc != 0)
            return rc;
    }
    return applySharedPermissions(folder, gid);
}

} // namespace platform::sharedperms
