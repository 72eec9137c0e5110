// The IP share's statement and reply on SQLite: any line read as the share
// reads it, checked as it checks a statement, prepared under the
// authorizer of SQL from outside on a small items table and its rows made
// into the reply with the share's bounds. Traps when the line got past the
// guard: a virtual table, trigger or view in the catalogue, another
// database attached, a row past the window asked for, a value holding a
// separator, a reply past its bound; a statement that ran past its time
// limit (a single call of a function included); a line that changed a
// table or the catalogue when run as a query is (read-only); a function
// off the list that ran, by any route (a column's DEFAULT included: the
// sentinel function traps when it runs, and a default of a built-in off
// the list must never be filled in). (A crash in the library, the FTS3
// tokenizer's pointer followed, is the sanitizer's own find.)
#include "db/peerauth.h"
#include "net/parsers.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>

namespace {

// Off the list and not known to be harmless: it must never run.
void sentinel(sqlite3_context *, int, sqlite3_value **) { __builtin_trap(); }

sqlite3 *database()
{
    static sqlite3 *db = [] {
        sqlite3 *h = nullptr;
        if (sqlite3_open(":memory:", &h) != SQLITE_OK)
            std::abort();
        sqlite3_create_function_v2(h, "hx_fuzz_sentinel", -1, SQLITE_UTF8, nullptr, &sentinel, nullptr, nullptr,
                                   nullptr);
        sqlite3_exec(h,
                     "create table items (itemfield0 varchar(50), itemfield1 text, itemfield7 text);"
                     "insert into items values ('A001', 'Drill', 'IN'), ('A002', 'Saw', 'OUT'), ('A003', 'a|b', 'IN');"
                     "create table d (a, b default (hx_fuzz_sentinel()));"
                     "create table v (a, b default (sqlite_version()));"
                     "create table s (id integer primary key autoincrement, x);"
                     "insert into s (x) values (1);",
                     nullptr, nullptr, nullptr);
        // As a guarded connection of the program is.
        databaseutils::peerRestrict(h);
        if (!databaseutils::peerBound(h))
            std::abort();
        sqlite3_exec(h, "pragma temp_store = 2", nullptr, nullptr, nullptr);
        sqlite3_limit(h, SQLITE_LIMIT_COLUMN, 200);
        return h;
    }();
    return db;
}

// What a read-only line must leave as it was: the rows changed so far,
// the catalogue's version and the counters.
struct State {
    long long changes = 0;
    int schema = 0;
    int sequence = 0;
    bool operator==(const State &o) const { return changes == o.changes && schema == o.schema && sequence == o.sequence; }
};

int value(sqlite3 *h, const char *sql)
{
    sqlite3_stmt *s = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(h, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        n = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    return n;
}

// A line's time limit, looked at between the library's steps as the
// program's is: a statement that ends much past it was held inside one
// step (one call of a function). The slack is that of this build, whose
// instrumented code runs many times slower than the program's: a bounded
// call takes a few milliseconds there, one without a bound (a quadratic
// instr() on a megabyte) many seconds even uninstrumented.
constexpr qint64 kLimitMs = 500;
constexpr qint64 kSlackMs = 5000;
QElapsedTimer g_clock;
int progress(void *)
{
    return g_clock.elapsed() > kLimitMs ? 1 : 0;
}

int value(sqlite3 *h, const char *sql);

State stateOf(sqlite3 *h)
{
    return {sqlite3_total_changes64(h), value(h, "pragma schema_version"),
            value(h, "select coalesce(max(seq), -1) from sqlite_sequence")};
}

// Runs the line's statement under the authorizer with the given access;
// the reply as the share makes it.
QByteArray run(sqlite3 *h, const net::ShareLine &line, databaseutils::PeerAccess access)
{
    databaseutils::PeerRules rules{access, true};
    sqlite3_set_authorizer(h, &databaseutils::peerAuthorize, &rules);
    sqlite3_limit(h, SQLITE_LIMIT_LENGTH, 1024 * 1024);
    const databaseutils::PeerMemory memory;
    g_clock.start();
    sqlite3_progress_handler(h, 1000, &progress, nullptr);
    const QByteArray sql = line.statement.toUtf8();
    sqlite3_stmt *s = nullptr;
    const char *tail = nullptr;
    QByteArray reply;
    if (sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &s, &tail) == SQLITE_OK && s) {
        int row = 0;
        while (sqlite3_step(s) == SQLITE_ROW && row <= line.last && row < 10000) {
            if (row >= line.first) {
                QString text;
                for (int c = 0; c < sqlite3_column_count(s); ++c) {
                    const QString value = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c)));
                    const QString shared = net::shareValue(value);
                    if (shared.contains(QLatin1Char('|')) || shared.contains(QLatin1Char('\r')))
                        __builtin_trap();
                    text += shared + QLatin1Char('|');
                }
                reply += (text + QLatin1Char('\r')).toUtf8();
                if (reply.size() > 4 * 1024 * 1024)
                    break;
            }
            ++row;
        }
        if (row > line.last + 1)
            __builtin_trap();
    }
    sqlite3_finalize(s);
    if (g_clock.elapsed() > kLimitMs + kSlackMs)
        __builtin_trap();
    sqlite3_progress_handler(h, 0, nullptr, nullptr);
    sqlite3_set_authorizer(h, nullptr, nullptr);
    if (reply.size() > 4 * 1024 * 1024 + 2 * 1024 * 1024)
        __builtin_trap();
    return reply;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    net::ShareLine line = net::parseShareLine(bytes);
    if (line.state == net::ShareLine::NeedMore)
        line = net::parseShareLine(bytes + "\r\n");
    if (line.state != net::ShareLine::Complete)
        return 0;
    if (!net::statementProblem(line.statement, net::Dialect::SQLite).isEmpty())
        return 0;
    sqlite3 *h = database();
    const bool query = line.statement.left(6).compare(QLatin1String("select"), Qt::CaseInsensitive) == 0;
    // Every line's writes are undone, so each input meets the same table.
    sqlite3_exec(h, "begin", nullptr, nullptr, nullptr);
    // As a query, whatever it is, nothing changes.
    const State before = stateOf(h);
    run(h, line, databaseutils::PeerAccess::Read);
    if (!(stateOf(h) == before))
        __builtin_trap();
    if (!query) {
        run(h, line, databaseutils::PeerAccess::Write);
        // A default of a function off the list was never filled in, and
        // the AUTOINCREMENT counters are the library's alone.
        if (value(h, "select count(*) from v where b is not null") > 0)
            __builtin_trap();
        if (value(h, "select count(*) from sqlite_sequence where seq > 1000000") > 0)
            __builtin_trap();
    }
    sqlite3_exec(h, "rollback", nullptr, nullptr, nullptr);
    // Whatever the line was, the connection is still only this database,
    // with nothing the guard refuses in its catalogue.
    if (sqlite3_get_autocommit(h) == 0)
        sqlite3_exec(h, "rollback", nullptr, nullptr, nullptr);
    if (value(h, "select count(*) from pragma_database_list where name not in ('main', 'temp')") != 0)
        __builtin_trap();
    if (value(h, "select count(*) from sqlite_master where type in ('trigger', 'view') or "
                 "sql like 'create virtual%'") != 0)
        __builtin_trap();
    if (value(h, "select count(*) from items") != 3)
        __builtin_trap();
    return 0;
}
