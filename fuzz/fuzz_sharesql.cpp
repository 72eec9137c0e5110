// The IP share's statement and reply on SQLite: any line read as the share
// reads it, checked as it checks a statement, prepared under the
// authorizer of SQL from outside on a small items table and its rows made
// into the reply with the share's bounds. Traps when the line got past the
// guard: a virtual table, trigger or view in the catalogue, another
// database attached, a row past the window asked for, a value holding a
// separator, a reply past its bound. (A crash in the library, the FTS3
// tokenizer's pointer followed, is the sanitizer's own find.)
#include "db/peerauth.h"
#include "net/parsers.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>

namespace {

sqlite3 *database()
{
    static sqlite3 *db = [] {
        sqlite3 *h = nullptr;
        if (sqlite3_open(":memory:", &h) != SQLITE_OK)
            std::abort();
        sqlite3_exec(h,
                     "create table items (itemfield0 varchar(50), itemfield1 text, itemfield7 text);"
                     "insert into items values ('A001', 'Drill', 'IN'), ('A002', 'Saw', 'OUT'), ('A003', 'a|b', 'IN');",
                     nullptr, nullptr, nullptr);
        databaseutils::peerRestrict(h);
        return h;
    }();
    return db;
}

int count(sqlite3 *h, const char *sql)
{
    sqlite3_stmt *s = nullptr;
    int n = -1;
    if (sqlite3_prepare_v2(h, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        n = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    return n;
}

// At most this many virtual machine steps a line, in thousands.
int g_steps = 0;
int progress(void *)
{
    return ++g_steps > 2000 ? 1 : 0;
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
    databaseutils::PeerAccess access = query ? databaseutils::PeerAccess::Read : databaseutils::PeerAccess::Write;
    // Every line's writes are undone, so each input meets the same table.
    sqlite3_exec(h, "begin", nullptr, nullptr, nullptr);
    sqlite3_set_authorizer(h, &databaseutils::peerAuthorize, &access);
    sqlite3_limit(h, SQLITE_LIMIT_LENGTH, 1024 * 1024);
    g_steps = 0;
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
    sqlite3_progress_handler(h, 0, nullptr, nullptr);
    sqlite3_set_authorizer(h, nullptr, nullptr);
    sqlite3_exec(h, "rollback", nullptr, nullptr, nullptr);
    if (reply.size() > 4 * 1024 * 1024 + 2 * 1024 * 1024)
        __builtin_trap();
    // Whatever the line was, the connection is still only this database,
    // with nothing the guard refuses in its catalogue.
    if (sqlite3_get_autocommit(h) == 0)
        sqlite3_exec(h, "rollback", nullptr, nullptr, nullptr);
    if (count(h, "select count(*) from pragma_database_list where name not in ('main', 'temp')") != 0)
        __builtin_trap();
    if (count(h, "select count(*) from sqlite_master where type in ('trigger', 'view') or "
                 "sql like 'create virtual%'") != 0)
        __builtin_trap();
    if (count(h, "select count(*) from items") != 3)
        __builtin_trap();
    return 0;
}
