#pragma once
// What the privileged helpers share: their exit statuses and the user they
// act for. Plain C++ without Qt, as the helpers are.
#include <cstdlib>
#include <sys/types.h>
#include <unistd.h>

namespace hxhelper {

constexpr int kUsage = 64;   // the arguments are not a command the helper knows
constexpr int kRefused = 65; // an argument the helper does not take; nothing was run
constexpr int kFailed = 1;   // the work itself failed

// The user on whose behalf the helper runs: pkexec's PKEXEC_UID, else the
// running user.
inline uid_t requester()
{
    if (const char *v = std::getenv("PKEXEC_UID"); v && *v) {
        char *end = nullptr;
        const unsigned long uid = std::strtoul(v, &end, 10);
        if (end && *end == '\0')
            return static_cast<uid_t>(uid);
    }
    return getuid();
}

} // namespace hxhelper
