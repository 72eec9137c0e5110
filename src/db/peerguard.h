#pragma once
// SQL that comes from outside the program (a peer's line on the IP share, a
// layout's or relationship's query) runs on SQLite under an authorizer for
// as long as a PeerGuard lives on its connection: reads of the database's
// own tables and a named list of functions; in Write mode also inserts,
// updates and deletes of its tables and the making and dropping of tables
// and indexes. Virtual tables, ATTACH and DETACH, PRAGMAs, triggers, views,
// transactions and every function off the list (fts3_tokenizer,
// load_extension, the library's own) are refused while the statement is
// prepared, before any of it runs. The connection also loses the FTS3
// tokenizer's pointer form and extension loading for good, and a single
// value (text or blob) is bounded while the guard lives.
//
// On other servers the guard does nothing: MariaDB runs with the account's
// own privileges and the dialect checks of the statement text.
#include "db/database.h"
#include "db/peerauth.h"

namespace databaseutils {

class PeerGuard {
public:
    PeerGuard(const DbHandle &db, PeerAccess access);
    ~PeerGuard();
    PeerGuard(const PeerGuard &) = delete;
    PeerGuard &operator=(const PeerGuard &) = delete;

    // The largest text or blob a guarded statement may make (bytes).
    static constexpr int kValueLimit = 4 * 1024 * 1024;

    // True when the authorizer is on (a SQLite connection).
    bool active() const { return m_sqlite != nullptr; }

private:
    DbHandle m_db;
    void *m_sqlite = nullptr;
    int m_oldLength = -1;
    PeerAccess m_access;
};

} // namespace databaseutils
