#pragma once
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
