// hx-printer-helper: the one program HalvexPro runs with administrator rights
// (through pkexec) for the label printers, when CUPS refuses the user (only
// root and the print administrators may add queues and list devices).
//
//   hx-printer-helper addqueue NAME URI DESCRIPTION PPD
//   hx-printer-helper listusb
//
// It takes an argument vector, never a command text, reads no password and
// runs only /usr/sbin/lpadmin and /usr/sbin/lpinfo with fixed options.
// Anything it does not take exits 65 with nothing run: a queue name CUPS
// would refuse, a device URI of another scheme than usb, pusb, lpd, socket
// or ipp, control characters, and a PPD that is not a regular file (a
// symlink included) owned by the user who asked, named "Korvane*.ppd" in a
// folder "PPDs", at most 1 MiB, beginning "*PPD-Adobe:". lpadmin gets a
// root-owned copy of the PPD, so the file cannot change under it.
#include "helpercommon.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using hxhelper::kFailed;
using hxhelper::kRefused;
using hxhelper::kUsage;
using hxhelper::requester;
constexpr off_t kMaxPPD = 1024 * 1024;

int refuse(const char *why)
{
    std::fprintf(stderr, "hx-printer-helper: refused: %s\n", why);
    return kRefused;
}

bool hasControl(const std::string &s)
{
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f)
            return true;
    return false;
}

bool goodQueueName(const std::string &n)
{
    if (n.empty() || n.size() > 127)
        return false;
    for (unsigned char c : n)
        if (c <= 0x20 || c == 0x7f || c == '/' || c == '#' || c == '\\')
            return false;
    return true;
}

bool goodUri(const std::string &u)
{
    static const char *const schemes[] = {"usb://", "pusb://", "lpd://", "socket://", "ipp://"};
    if (u.size() > 1024)
        return false;
    for (const char *s : schemes)
        if (u.compare(0, std::strlen(s), s) == 0 && u.size() > std::strlen(s))
            return u.find(' ') == std::string::npos;
    return false;
}

// Opens the PPD without following a symlink and checks it; returns its
// contents in out, or a refusal text.
const char *readPPD(const std::string &path, std::string &out)
{
    if (path.empty() || path.front() != '/')
        return "the PPD is not an absolute path";
    const size_t slash = path.rfind('/');
    const std::string name = path.substr(slash + 1);
    const std::string folder = path.substr(0, slash);
    const std::string parent = folder.substr(folder.rfind('/') + 1);
    if (parent != "PPDs")
        return "the PPD is not in a folder \"PPDs\"";
    if (name.size() < 12 || name.compare(0, 7, "Korvane") != 0 || name.compare(name.size() - 4, 4, ".ppd") != 0)
        return "the PPD is not named Korvane*.ppd";
    if (path.find("/../") != std::string::npos || path.find("/./") != std::string::npos)
        return "the PPD path is not plain";
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ELOOP ? "the PPD is a symbolic link" : "the PPD cannot be opened";
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return "the PPD is not a regular file";
    }
    if (st.st_uid != requester()) {
        close(fd);
        return "the PPD does not belong to the user who asked";
    }
    if (st.st_size > kMaxPPD) {
        close(fd);
        return "the PPD is larger than 1 MiB";
    }
    out.clear();
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) {
        out.append(buf, static_cast<size_t>(n));
        if (out.size() > static_cast<size_t>(kMaxPPD)) {
            close(fd);
            return "the PPD is larger than 1 MiB";
        }
    }
    close(fd);
    if (out.compare(0, 11, "*PPD-Adobe:") != 0)
        return "the file is not a PPD";
    return nullptr;
}

int runProgram(const std::vector<std::string> &argv)
{
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return kFailed;
    if (pid == 0) {
        static char lang[] = "LC_ALL=C.UTF-8";
        static char path[] = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
        // pkexec gives the helper a clean environment; a root caller that
        // runs it directly may name the scheduler.
        std::string server;
        if (const char *s = std::getenv("CUPS_SERVER"); s && *s && !hasControl(s))
            server = std::string("CUPS_SERVER=") + s;
        char *env[] = {lang, path, server.empty() ? nullptr : server.data(), nullptr};
        const int devnull = open("/dev/null", O_RDONLY);
        if (devnull >= 0)
            dup2(devnull, 0);
        execve(args[0], args.data(), env);
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : kFailed;
}

int addQueue(const std::string &name, const std::string &uri, const std::string &description, const std::string &ppd)
{
    if (!goodQueueName(name))
        return refuse("a queue name CUPS does not take");
    if (hasControl(uri) || hasControl(description) || hasControl(ppd))
        return refuse("control characters");
    if (!goodUri(uri))
        return refuse("a device URI of another scheme than usb, pusb, lpd, socket or ipp");
    if (description.size() > 1024)
        return refuse("a description over 1024 bytes");
    std::string text;
    if (const char *why = readPPD(ppd, text))
        return refuse(why);
    char copy[] = "/tmp/hx-printer-helper-XXXXXX";
    const int fd = mkstemp(copy);
    if (fd < 0)
        return kFailed;
    fchmod(fd, 0644);
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    int rc = kFailed;
    if (written)
        rc = runProgram({"/usr/sbin/lpadmin", "-p", name, "-v", uri, "-L", "Location", "-D", description, "-P", copy,
                         "-o", "printer-is-shared=false", "-E"});
    unlink(copy);
    return rc;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return kUsage;
    const std::string verb = argv[1];
    if (verb == "listusb") {
        if (argc != 2)
            return kUsage;
        return runProgram({"/usr/sbin/lpinfo", "-l", "--include-schemes", "usb", "-v"});
    }
    if (verb == "addqueue") {
        if (argc != 6)
            return kUsage;
        return addQueue(argv[2], argv[3], argv[4], argv[5]);
    }
    std::fprintf(stderr, "usage: hx-printer-helper addqueue NAME URI DESCRIPTION PPD | listusb\n");
    return kUsage;
}
