// hx-support-helper: the one program HalvexPro runs with administrator rights
// (through pkexec), for the support folder that the machine's users share.
//
//   hx-support-helper mkdir    <folder>   create the folder, then as setperms
//   hx-support-helper setperms <folder>   shared permissions on the whole tree
//
// It takes an argument vector, never a command text, and reads no password.
// It only touches a folder whose own name is one of the program's support
// folder names, given as a plain absolute path. The group is decided here,
// not by the caller: the machine's "users" group when the user who asked
// (PKEXEC_UID, or the running user) belongs to it, else that user's own group.
#include "helpercommon.h"
#include "platform/sharedperms.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using hxhelper::kFailed;
using hxhelper::kRefused;
using hxhelper::kUsage;
using hxhelper::requester;

const char *const kFolderNames[] = {"HalvexPro", "Tagora", "Stubwise"};

bool plainAbsolutePath(const std::string &path)
{
    if (path.size() < 2 || path.front() != '/' || path.back() == '/' || path.size() > 4096)
        return false;
    size_t start = 1;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        for (unsigned char c : part)
            if (c < 0x20 || c == 0x7f)
                return false;
        start = end + 1;
    }
    return true;
}

bool supportFolderName(const std::string &path)
{
    const std::string name = path.substr(path.rfind('/') + 1);
    for (const char *allowed : kFolderNames)
        if (name == allowed)
            return true;
    return false;
}

bool groupFor(uid_t uid, gid_t &gid)
{
    const passwd *pw = getpwuid(uid);
    if (!pw)
        return false;
    const gid_t primary = pw->pw_gid;
    const std::string user = pw->pw_name;
    if (const group *users = getgrnam("users")) {
        const gid_t usersGid = users->gr_gid;
        if (uid == 0 || primary == usersGid) {
            gid = usersGid;
            return true;
        }
        int n = 64;
        std::vector<gid_t> groups(static_cast<size_t>(n));
        if (getgrouplist(user.c_str(), primary, groups.data(), &n) < 0) {
            groups.resize(static_cast<size_t>(n));
            getgrouplist(user.c_str(), primary, groups.data(), &n);
        }
        for (int i = 0; i < n; ++i)
            if (groups[static_cast<size_t>(i)] == usersGid) {
                gid = usersGid;
                return true;
            }
    }
    gid = primary;
    return true;
}

int usage()
{
    std::fprintf(stderr, "usage: hx-support-helper mkdir|setperms <absolute support folder path>\n");
    return kUsage;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return usage();
    const std::string verb = argv[1];
    const std::string folder = argv[2];
    if (verb != "mkdir" && verb != "setperms")
        return usage();
    if (!plainAbsolutePath(folder) || !supportFolderName(folder)) {
        std::fprintf(stderr, "hx-support-helper: refused path\n");
        return kRefused;
    }
    const uid_t uid = requester();
    gid_t gid = 0;
    if (!groupFor(uid, gid)) {
        std::fprintf(stderr, "hx-support-helper: unknown user %u\n", static_cast<unsigned>(uid));
        return kFailed;
    }
    const bool viaPkexec = std::getenv("PKEXEC_UID") != nullptr;
    const int rc = verb == "mkdir"
                       ? platform::sharedperms::makeSharedFolder(folder, gid, viaPkexec ? uid : static_cast<uid_t>(-1))
                       : platform::sharedperms::applySharedPermissions(folder, gid);
    if (rc != 0) {
        std::fprintf(stderr, "hx-support-helper: %s\n", std::strerror(rc));
        return kFailed;
    }
    return 0;
}
