#include "db/peerauth.h"

#include <sqlite3.h>

#include <cstring>
#include <strings.h>

namespace databaseutils {

namespace {

// The functions SQL from outside may call: the core scalar, aggregate,
// window, date and mathematical functions and JSON. Not here, and so
// refused: fts3_tokenizer (gives and takes the library's own pointers),
// load_extension, the FTS and R-tree helpers, and the functions that
// describe the library itself.
constexpr const char *kFunctions[] = {
    "abs", "acos", "acosh", "asin", "asinh", "atan", "atan2", "atanh", "avg", "ceil", "ceiling", "char",
    "changes", "coalesce", "concat", "concat_ws", "cos", "cosh", "count", "cume_dist", "current_date",
    "current_time", "current_timestamp", "date", "datetime", "degrees", "dense_rank", "exp", "first_value",
    "floor", "format", "glob", "group_concat", "hex", "ifnull", "iif", "instr", "json", "json_array",
    "json_array_length", "json_extract", "json_group_array", "json_group_object", "json_object", "json_quote",
    "json_type", "json_valid", "julianday", "lag", "last_insert_rowid", "last_value", "lead", "length", "like",
    "likelihood", "likely", "ln", "log", "log10", "log2", "lower", "ltrim", "max", "min", "mod", "nth_value",
    "ntile", "nullif", "octet_length", "percent_rank", "pi", "pow", "power", "printf", "quote", "radians",
    "random", "randomblob", "rank", "replace", "round", "row_number", "rtrim", "sign", "sin", "sinh",
    "soundex", "sqrt", "strftime", "string_agg", "substr", "substring", "sum", "tan", "tanh", "time",
    "timediff", "total", "total_changes", "trim", "trunc", "typeof", "unhex", "unicode", "unixepoch",
    "unlikely", "upper", "zeroblob",
};

bool ownTable(const char *table)
{
    return table && strncasecmp(table, "sqlite_", 7) != 0;
}

bool ownDatabase(const char *database)
{
    // "main" is the file; "temp" holds what a statement makes for itself
    // (a recursive query's rows). Nothing else can be attached.
    return !database || std::strcmp(database, "main") == 0 || std::strcmp(database, "temp") == 0;
}

} // namespace

int peerAuthorize(void *mode, int action, const char *a, const char *b, const char *database, const char *)
{
    const bool write = *static_cast<const PeerAccess *>(mode) == PeerAccess::Write;
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_READ:
        // The catalogue is readable (a peer may list the tables).
        return ownDatabase(database) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_FUNCTION:
        return peerFunctionAllowed(b) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        // Making or dropping a table writes the catalogue (sqlite_master)
        // and AUTOINCREMENT its counter (sqlite_sequence): the defensive
        // setting keeps a statement of its own from writing either.
        return write && ownDatabase(database) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_CREATE_TABLE:
    case SQLITE_DROP_TABLE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_DROP_INDEX:
    case SQLITE_ALTER_TABLE:
        return write && ownTable(action == SQLITE_CREATE_INDEX || action == SQLITE_DROP_INDEX ? b : a) &&
                       ownDatabase(database)
                   ? SQLITE_OK
                   : SQLITE_DENY;
    case SQLITE_REINDEX:
        // A new index is built through it.
        return write && ownDatabase(database) ? SQLITE_OK : SQLITE_DENY;
    default:
        // PRAGMA, ATTACH, DETACH, virtual tables, triggers, views, temporary
        // objects, transactions and savepoints, ANALYZE.
        return SQLITE_DENY;
    }
}

bool peerFunctionAllowed(const char *name)
{
    if (!name)
        return false;
    for (const char *f : kFunctions)
        if (strcasecmp(f, name) == 0)
            return true;
    return false;
}

void peerRestrict(sqlite3 *h)
{
    // Off for the connection's whole life: the program itself never uses them.
    sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
}

} // namespace databaseutils
