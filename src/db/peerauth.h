#pragma once
// The authorizer of SQL from outside on a bare SQLite handle, with nothing
// of Qt: the database layer's PeerGuard puts it on a connection, and the
// IP share's fuzz target on its own (fuzz/fuzz_sharesql.cpp).
struct sqlite3;

namespace databaseutils {

enum class PeerAccess { Read, Write };

// What the authorizer allows: its user data.
struct PeerRules {
    PeerAccess access = PeerAccess::Read;
    // True when the connection has the bounded versions of the functions
    // whose cost grows faster than their input (peerBound): without them
    // those functions are refused.
    bool bounded = false;
};

// The sqlite3_set_authorizer callback; its user data is a PeerRules.
int peerAuthorize(void *rules, int action, const char *a, const char *b, const char *database, const char *trigger);

// True when a function of that name (letter case ignored) may be called by
// SQL from outside.
bool peerFunctionAllowed(const char *name);

// What the connection keeps for good: no FTS3 tokenizer pointers, no
// extension loading, the defensive setting (no writes to the catalogue),
// and an untrusted schema (a function that is not known to be harmless
// does not run from a column's default, a check or an index).
void peerRestrict(sqlite3 *h);

// Puts on the connection, for its whole life, bounded versions of instr,
// replace, trim, ltrim, rtrim, like and glob (the same results; a call
// whose work would grow past kWorkLimit is an error instead of a freeze,
// since the time limit is only looked at between the library's steps and
// one call is one step), and in place of every built-in function off the
// list a function that refuses to run: a column's DEFAULT runs without the
// authorizer seeing it. Done once per connection; false when it could not
// be done now (statements of the connection are running).
bool peerBound(sqlite3 *h);

// Has peerBound put on every SQLite connection the process opens from now
// on, its own and those a driver opens with this process's copy of the
// library (an ODBC source on a SQLite file), where the program cannot put
// them itself. Done once; later calls do nothing.
void peerBoundOnEveryOpen();

// The most work one call of a bounded function may do (byte comparisons).
constexpr long long kWorkLimit = 20'000'000;

// While one lives, the library's memory may grow by at most kBudget over
// what it held when the first began (sqlite3_hard_heap_limit64; past it a
// statement fails as out of memory): the values of a result row, a sort,
// a peer's temporary storage (held in memory on its connection) all count.
class PeerMemory {
public:
    static constexpr long long kBudget = 64 * 1024 * 1024;
    PeerMemory();
    ~PeerMemory();
    PeerMemory(const PeerMemory &) = delete;
    PeerMemory &operator=(const PeerMemory &) = delete;
};

} // namespace databaseutils
