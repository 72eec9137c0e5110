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
