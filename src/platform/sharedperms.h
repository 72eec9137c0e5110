#pragma once
// The permissions of a folder that every local user of the machine shares:
// owner and group read and write, folders also entered by both, nobody else
// anything, and the group of every item the local users' group. Folders carry
// the set-group-ID bit so that items created inside later take that group.
//
// Plain POSIX, no Qt: the privileged helper (run as root through pkexec)
// compiles this same file, so the program and the helper apply exactly the
// same rule. The walk never follows a symbolic link: links are left alone,
// and each item is opened without following links before it is changed, so a
// link swapped in during the walk cannot redirect a change elsewhere.
#include <string>
#include <sys/types.h>

namespace platform::sharedperms {

constexpr mode_t kFolderMode = 02770;
constexpr mode_t kFileMode = 0660;

// The group that stands for the machine's local users: "users" when the
// running user belongs to it (root always may use it), otherwise the running
// user's own primary group. Returns false when neither can be found.
bool localUsersGroup(gid_t &gid, std::string &name);

// True when the folder itself (not its contents) has the shared permissions
// and the given group. A missing folder or a link does not.
bool folderHasSharedPermissions(const std::string &folder, gid_t gid);

// Gives the folder and everything below it the shared permissions and group.
// Returns 0 when every item was changed, otherwise the first errno met (the
// walk goes on after an error). A folder that is a link is refused (ELOOP).
int applySharedPermissions(const std::string &folder, gid_t gid);

// Creates the folder (its parent must exist; no intermediate folders), then
// applies the shared permissions. An existing folder is kept. When owner is
// not (uid_t)-1 a folder created here is given to that user. Returns 0 or
// the first errno met.
int makeSharedFolder(const std::string &folder, gid_t gid, uid_t owner);

} // namespace platform::sharedperms
