#pragma once
// The authorizer of SQL from outside on a bare SQLite handle, with nothing
// of Qt: the database layer's PeerGuard puts it on a connection, and the
// IP share's fuzz target on its own (fuzz/fuzz_sharesql.cpp).
struct sqlite3;

namespace databaseutils {

enum class PeerAccess { Read, Write };

// The sqlite3_set_authorizer callback; its user data is a PeerAccess.
int peerAuthorize(void *access, int action, const char *a, const char *b, const char *database, const char *trigger);

// True when a function of that name (letter case ignored) may be called by
// SQL from outside.
bool peerFunctionAllowed(const char *name);

// What the connection keeps for good: no FTS3 tokenizer pointers, no
// extension loading, the defensive setting (no writes to the catalogue).
void peerRestrict(sqlite3 *h);

} // namespace databaseutils
