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
// tokenizer's pointer form and extension loading for good, runs with an
// untrusted schema, and gets bounded versions of the functions whose cost
// grows faster than their input and refusals in place of the built-in
// functions off the list (peerBound). While the guard lives a single value
// (text or blob) and the columns of a result are bounded, and temporary
// storage (a sort, a recursive query's rows) is kept in memory, where
// PeerMemory bounds it, instead of in a file that could fill the disk.
//
// On other servers the guard does nothing: MariaDB runs with the account's
// own privileges and the dialect checks of the statement text.
#include "db/database.h"
#include "db/peerauth.h"

#include <QLocale>

namespace databaseutils {

// Puts peerBound's bounded functions on a SQLite connection the program has
// just opened (nothing of it running yet, as registering them needs), so
// that a guard met later while the program's own statements on it are
// running finds them there. The same results for the program's own SQL.
// It also gives the connection the collation kWordsCollation, texts in the
// order of the user's language.
void boundOnOpen(QtDatabase &db);
inline constexpr char kWordsCollation[] = "hx_words";
// The locale whose order of words kWordsCollation follows: the user's, or
// English under the C locale.
QLocale wordsLocale();

// How long a statement of a SQLite connection waits for another program's
// lock on its file before it fails as busy; nothing for another server.
void setBusyWait(QtDatabase &db, int milliseconds);

class PeerGuard {
public:
    PeerGuard(const DbHandle &db, PeerAccess access);
    ~PeerGuard();
    PeerGuard(const PeerGuard &) = delete;
    PeerGuard &operator=(const PeerGuard &) = delete;

    // The largest text or blob a guarded statement may make (bytes).
    static constexpr int kValueLimit = 4 * 1024 * 1024;
    // The most columns a guarded statement's result or table may have.
    static constexpr int kColumnLimit = 200;

    // True when the authorizer is on (a SQLite connection).
    bool active() const { return m_sqlite != nullptr; }
    // The connection's own handle; none when the guard is not active.
    sqlite3 *handle() const { return static_cast<sqlite3 *>(m_sqlite); }

private:
    DbHandle m_db;
    void *m_sqlite = nullptr;
    int m_oldLength = -1;
    int m_oldColumns = -1;
    int m_oldTempStore = -1;
    PeerRules m_rules;
};

} // namespace databaseutils
