#pragma once
// The database connections this test process opens, counted where the SQL
// drivers open them: at the client libraries' own entry points. The test
// program defines these two (its target exports its symbols), so the
// drivers' calls reach them before the libraries', and each counts and
// passes the call on. Include it in one source file of a test program whose
// target sets ENABLE_EXPORTS.
#include <atomic>
#include <cstdlib>
#include <dlfcn.h>

namespace testutil {
// SQLite files opened (sqlite3_open_v2), connections made to a MariaDB
// server (mysql_real_connect), since the program started.
inline std::atomic<int> g_sqliteOpens{0};
inline std::atomic<int> g_mysqlConnects{0};
inline int connectionsOpened() { return g_sqliteOpens + g_mysqlConnects; }
} // namespace testutil

extern "C" {
int sqlite3_open_v2(const char *file, void **db, int flags, const char *vfs)
{
    using Open = int (*)(const char *, void **, int, const char *);
    static const auto next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "sqlite3_open_v2"));
    ++testutil::g_sqliteOpens;
    return next(file, db, flags, vfs);
}

void *mysql_real_connect(void *mysql, const char *host, const char *user, const char *password, const char *db,
                         unsigned int port, const char *socket, unsigned long flags)
{
    using Connect = void *(*)(void *, const char *, const char *, const char *, const char *, unsigned int,
                              const char *, unsigned long);
    // The client library came with the driver, loaded into the driver's
    // own scope, where RTLD_NEXT does not look; by the first connect it is
    // loaded. The driver asks for the library's own version of the call.
    static const auto next = [] {
        void *lib = dlopen("libmariadb.so.3", RTLD_LAZY | RTLD_NOLOAD);
        void *f = lib ? dlvsym(lib, "mysql_real_connect", "libmysqlclient_18") : nullptr;
        return reinterpret_cast<Connect>(f ? f : dlsym(lib ? lib : RTLD_NEXT, "mysql_real_connect"));
    }();
    if (!next)
        std::abort();
    ++testutil::g_mysqlConnects;
    return next(mysql, host, user, password, db, port, socket, flags);
}
}
