#pragma once
#include <QStringList>

// While a Quiet lives, what a failed open or statement of the database layer
// would show is logged instead, and a local database file that cannot be
// opened does not end the program. The network servers answer peers
// through it: nobody at this screen asked for their statements.
namespace databaseutils {

class Quiet {
public:
    Quiet();
    ~Quiet();
    Quiet(const Quiet &) = delete;
    Quiet &operator=(const Quiet &) = delete;
    static bool active();
};

// While a HeldFilesNotWaited lives on the main thread, a statement that finds
// its local file held by another connection fails as busy at once instead of
// waiting out the file's wait (about 5 s), a statement on a MariaDB or MySQL
// server (directly or through ODBC) that meets rows another station holds
// fails at once instead of waiting out the session's lock wait, and a
// booking unit that meets either gives up rather than run again: a peer's
// request is served whole on the window's thread, and a wait inside it held
// the window still. The request is tried again later from the event loop
// instead. So is one whose open finds the file held against reading too (an
// exclusive transaction): the open fails at once without a word, and a
// caller that remembers the databases it could not open leaves such a one
// out. met() says whether anything met a held file or held rows while it
// lived.
class HeldFilesNotWaited {
public:
    HeldFilesNotWaited();
    ~HeldFilesNotWaited();
    HeldFilesNotWaited(const HeldFilesNotWaited &) = delete;
    HeldFilesNotWaited &operator=(const HeldFilesNotWaited &) = delete;
    static bool active();
    // A statement (or a unit) of this thread met a held file or held rows.
    static void note();
    bool met() const;

private:
    bool m_outerMet;
};

} // namespace databaseutils

namespace databaseutils {

// While one lives on the main thread, what a failed open would show in its
// own box is kept for the caller instead, which says it in its message: a
// command that stops for the open (an import) showed the open's box and
// then its own, two boxes for one failure. Under Quiet the open logs as
// ever and nothing is kept.
class OpenFailuresKept {
public:
    OpenFailuresKept();
    ~OpenFailuresKept();
    OpenFailuresKept(const OpenFailuresKept &) = delete;
    OpenFailuresKept &operator=(const OpenFailuresKept &) = delete;
    // What the opens would have shown, in turn; empty when nothing.
    QString text() const { return m_texts.join(QLatin1Char(' ')); }
    // Keeps text when one lives on this thread; false when none does.
    static bool keep(const QString &text);

private:
    QStringList m_texts;
    OpenFailuresKept *m_outer;
};

} // namespace databaseutils

namespace datastore {
struct RunSettings;
}

namespace databaseutils {

// One command of the user's (a key a page takes): while one lives, a
// database server that cannot be reached is said by the first open made
// with these settings only; the command's further opens that fail are
// logged, as under Quiet. The command's state lives in the settings the
// page was handed (RunSettings::command), which its opens carry.
class OneCommand {
public:
    explicit OneCommand(const datastore::RunSettings &settings);
    ~OneCommand();
    OneCommand(const OneCommand &) = delete;
    OneCommand &operator=(const OneCommand &) = delete;

private:
    const datastore::RunSettings &m_settings;
};

} // namespace databaseutils
