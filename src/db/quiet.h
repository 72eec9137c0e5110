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

namespace databaseutils {

// One command of the user's (a key a page takes): while one lives, a
// database server that cannot be reached is said by its first open only;
// the command's further opens that fail are logged, as under Quiet.
class OneCommand {
public:
    OneCommand();
    ~OneCommand();
    OneCommand(const OneCommand &) = delete;
    OneCommand &operator=(const OneCommand &) = delete;
};

} // namespace databaseutils
