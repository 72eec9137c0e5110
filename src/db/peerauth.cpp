#include "db/peerauth.h"

#include <QString>

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <strings.h>
#include <utility>
#include <vector>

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

// The catalogue: a table made, dropped or altered writes it through the
// library's own statements, which the authorizer is asked about too; the
// defensive setting keeps a statement of the peer's own from writing it.
bool catalogue(const char *table)
{
    return table && (strcasecmp(table, "sqlite_master") == 0 || strcasecmp(table, "sqlite_schema") == 0 ||
                     strcasecmp(table, "sqlite_temp_master") == 0 || strcasecmp(table, "sqlite_temp_schema") == 0);
}

bool ownDatabase(const char *database)
{
    // "main" is the file; "temp" holds what a statement makes for itself
    // (a recursive query's rows). Nothing else can be attached.
    return !database || std::strcmp(database, "main") == 0 || std::strcmp(database, "temp") == 0;
}

// The functions whose cost grows faster than their input: allowed only in
// their bounded versions.
bool costly(const char *name)
{
    for (const char *f : {"instr", "replace", "trim", "ltrim", "rtrim", "like", "glob"})
        if (strcasecmp(f, name) == 0)
            return true;
    return false;
}

} // namespace

int peerAuthorize(void *user, int action, const char *a, const char *b, const char *database, const char *)
{
    const PeerRules &rules = *static_cast<const PeerRules *>(user);
    const bool write = rules.access == PeerAccess::Write;
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_READ:
        // The catalogue is readable (a peer may list the tables).
        return ownDatabase(database) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_FUNCTION:
        return peerFunctionAllowed(b) && (rules.bounded || !costly(b)) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
        // The library's own tables are written only by the library: the
        // catalogue as a table is made or dropped (above), never the
        // AUTOINCREMENT counters of sqlite_sequence (a counter set to the
        // largest id would make every later insert fail) or the statistics.
        return write && ownDatabase(database) && (ownTable(a) || catalogue(a)) ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_DELETE:
        // Dropping a table with an AUTOINCREMENT key deletes its counter.
        return write && ownDatabase(database) &&
                       (ownTable(a) || catalogue(a) || (a && strcasecmp(a, "sqlite_sequence") == 0))
                   ? SQLITE_OK
                   : SQLITE_DENY;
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
    sqlite3_db_config(h, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

namespace {

// ---- The bounded functions ----------------------------------------------------

sqlite3_int64 lengthLimit(sqlite3_context *ctx)
{
    return sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1);
}

bool continuation(unsigned char b) { return (b & 0xc0) == 0x80; }

// instr(X, Y): as the library's, found with memmem (linear) instead of a
// comparison at every place. A text's match counts only where a character
// begins; the position is in characters (text) or bytes (two blobs).
void boundedInstr(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int typeHaystack = sqlite3_value_type(argv[0]);
    const int typeNeedle = sqlite3_value_type(argv[1]);
    if (typeHaystack == SQLITE_NULL || typeNeedle == SQLITE_NULL)
        return;
    sqlite3_value *c1 = nullptr, *c2 = nullptr;
    const unsigned char *hay = nullptr, *needle = nullptr;
    int nHay = 0, nNeedle = 0;
    bool text = true;
    if (typeHaystack == SQLITE_BLOB && typeNeedle == SQLITE_BLOB) {
        hay = static_cast<const unsigned char *>(sqlite3_value_blob(argv[0]));
        nHay = sqlite3_value_bytes(argv[0]);
        needle = static_cast<const unsigned char *>(sqlite3_value_blob(argv[1]));
        nNeedle = sqlite3_value_bytes(argv[1]);
        text = false;
    } else if (typeHaystack != SQLITE_BLOB && typeNeedle != SQLITE_BLOB) {
        hay = sqlite3_value_text(argv[0]);
        nHay = sqlite3_value_bytes(argv[0]);
        needle = sqlite3_value_text(argv[1]);
        nNeedle = sqlite3_value_bytes(argv[1]);
    } else {
        // A blob beside a text is read as text, on copies (the arguments
        // themselves keep their type).
        c1 = sqlite3_value_dup(argv[0]);
        c2 = sqlite3_value_dup(argv[1]);
        hay = sqlite3_value_text(c1);
        nHay = sqlite3_value_bytes(c1);
        needle = sqlite3_value_text(c2);
        nNeedle = sqlite3_value_bytes(c2);
    }
    long long position = 1;
    if (nNeedle > 0) {
        if (!needle || (nHay && !hay)) {
            sqlite3_value_free(c1);
            sqlite3_value_free(c2);
            if (sqlite3_errcode(sqlite3_context_db_handle(ctx)) == SQLITE_NOMEM)
                sqlite3_result_error_nomem(ctx);
            return;
        }
        position = 0;
        long long from = 0;
        while (from + nNeedle <= nHay) {
            const void *hit = memmem(hay + from, size_t(nHay - from), needle, size_t(nNeedle));
            if (!hit)
                break;
            const auto at = static_cast<const unsigned char *>(hit) - hay;
            if (!text || at == 0 || !continuation(hay[at])) {
                // The library counts one for the first place and one for
                // each later place it compared at (each character's start).
                position = 1;
                if (at > 0) {
                    position = 2;
                    for (long long i = 1; i < at; ++i)
                        if (!text || !continuation(hay[i]))
                            ++position;
                }
                break;
            }
            from = at + 1;
        }
    }
    sqlite3_value_free(c1);
    sqlite3_value_free(c2);
    sqlite3_result_int64(ctx, position);
}


// replace(X, Y, Z): as the library's (bytes compared, a Y that is empty or
// begins with a NUL gives X back), with memmem finding each Y.
void boundedReplace(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const unsigned char *str = sqlite3_value_text(argv[0]);
    if (!str)
        return;
    const long long nStr = sqlite3_value_bytes(argv[0]);
    const unsigned char *pattern = sqlite3_value_text(argv[1]);
    if (!pattern)
        return;
    if (pattern[0] == 0) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    const long long nPattern = sqlite3_value_bytes(argv[1]);
    const unsigned char *rep = sqlite3_value_text(argv[2]);
    if (!rep)
        return;
    const long long nRep = sqlite3_value_bytes(argv[2]);
    const long long limit = lengthLimit(ctx);
    std::string out;
    out.reserve(size_t(nStr));
    long long i = 0;
    while (i + nPattern <= nStr) {
        const void *hit = memmem(str + i, size_t(nStr - i), pattern, size_t(nPattern));
        if (!hit)
            break;
        const long long at = static_cast<const unsigned char *>(hit) - str;
        out.append(reinterpret_cast<const char *>(str + i), size_t(at - i));
        out.append(reinterpret_cast<const char *>(rep), size_t(nRep));
        if (static_cast<long long>(out.size()) > limit) {
            sqlite3_result_error_toobig(ctx);
            return;
        }
        i = at + nPattern;
    }
    out.append(reinterpret_cast<const char *>(str + i), size_t(nStr - i));
    if (static_cast<long long>(out.size()) > limit) {
        sqlite3_result_error_toobig(ctx);
        return;
    }
    sqlite3_result_text64(ctx, out.data(), out.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

const char kTooMuchWork[] = "the function would take too long on values this large";

// trim(X[, Y]), ltrim, rtrim: as the library's (Y's characters tried in
// order at each end), counting the comparisons: past kWorkLimit the call is
// an error (a long X against a long Y compares each of one with each of
// the other).
void boundedTrim(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    const unsigned char *in = sqlite3_value_text(argv[0]);
    if (!in)
        return;
    long long nIn = sqlite3_value_bytes(argv[0]);
    std::vector<std::pair<const unsigned char *, int>> set;
    if (argc == 1) {
        set.emplace_back(reinterpret_cast<const unsigned char *>(" "), 1);
    } else {
        const unsigned char *chars = sqlite3_value_text(argv[1]);
        if (!chars)
            return;
        for (const unsigned char *z = chars; *z;) {
            const unsigned char *start = z;
            if (*(z++) >= 0xc0)
                while (continuation(*z))
                    ++z;
            set.emplace_back(start, int(z - start));
        }
    }
    const auto flags = reinterpret_cast<std::uintptr_t>(sqlite3_user_data(ctx));
    long long work = 0;
    const auto tooMuch = [&] {
        if (work <= kWorkLimit)
            return false;
        sqlite3_result_error(ctx, kTooMuchWork, -1);
        return true;
    };
    if (!set.empty()) {
        if (flags & 1) {
            while (nIn > 0) {
                int len = 0;
                size_t k = 0;
                for (; k < set.size(); ++k) {
                    len = set[k].second;
                    work += len;
                    if (len <= nIn && std::memcmp(in, set[k].first, size_t(len)) == 0)
                        break;
                }
                if (tooMuch())
                    return;
                if (k >= set.size())
                    break;
                in += len;
                nIn -= len;
            }
        }
        if (flags & 2) {
            while (nIn > 0) {
                int len = 0;
                size_t k = 0;
                for (; k < set.size(); ++k) {
                    len = set[k].second;
                    work += len;
                    if (len <= nIn && std::memcmp(in + nIn - len, set[k].first, size_t(len)) == 0)
                        break;
                }
                if (tooMuch())
                    return;
                if (k >= set.size())
                    break;
                nIn -= len;
            }
        }
    }
    sqlite3_result_text64(ctx, reinterpret_cast<const char *>(in), sqlite3_uint64(nIn), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// The number of UTF-8 characters of a text as the library counts them.
int characters(const unsigned char *z)
{
    int n = 0;
    while (*z) {
        if (*(z++) >= 0xc0)
            while (continuation(*z))
                ++z;
        ++n;
    }
    return n;
}

// The first character of a text as the library reads it.
unsigned firstCharacter(const unsigned char *z)
{
    static const unsigned char trans1[] = {
        0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
        0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f,
        0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f,
        0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x00, 0x01, 0x02, 0x03, 0x00, 0x01, 0x00, 0x00,
    };
    unsigned c = *(z++);
    if (c >= 0xc0) {
        c = trans1[c - 0xc0];
        while (continuation(*z))
            c = (c << 6) + (0x3f & *(z++));
        if (c < 0x80 || (c & 0xFFFFF800) == 0xD800 || (c & 0xFFFFFFFE) == 0xFFFE)
            c = 0xFFFD;
    }
    return c;
}

bool ascii(const unsigned char *z)
{
    for (; *z; ++z)
        if (*z >= 0x80)
            return false;
    return true;
}

// A text as LIKE compares it beyond ASCII: composed, then case-folded;
// false when it is no well-formed UTF-8.
bool likeForm(const char *z, QByteArray &out)
{
    const QByteArray bytes(z);
    const QString text = QString::fromUtf8(bytes);
    if (text.toUtf8() != bytes)
        return false;
    out = text.normalized(QString::NormalizationForm_C).toCaseFolded().toUtf8();
    return true;
}

// like(P, X[, E]) and glob(P, X): the library's own matching
// (sqlite3_strlike, sqlite3_strglob), asked only when its work is bounded:
// a pattern with a "match anything" in it may compare each of its
// characters at each place of the text, so the two lengths together are
// bounded; a pattern without one is matched in one pass.
void boundedMatch(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const bool glob = sqlite3_user_data(ctx) != nullptr;
    sqlite3 *db = sqlite3_context_db_handle(ctx);
    // As the library is built here (LIKE_DOESNT_MATCH_BLOBS, see
    // sqlite3_compileoption_used): a blob matches no pattern.
    static const bool blobsNeverMatch = sqlite3_compileoption_used("LIKE_DOESNT_MATCH_BLOBS") != 0;
    if (blobsNeverMatch &&
        (sqlite3_value_type(argv[0]) == SQLITE_BLOB || sqlite3_value_type(argv[1]) == SQLITE_BLOB)) {
        sqlite3_result_int(ctx, 0);
        return;
    }
    const int nPattern = sqlite3_value_bytes(argv[0]);
    if (nPattern > sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
        sqlite3_result_error(ctx, "LIKE or GLOB pattern too complex", -1);
        return;
    }
    unsigned escape = 0;
    if (argc == 3) {
        const unsigned char *e = sqlite3_value_text(argv[2]);
        if (!e)
            return;
        if (characters(e) != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = firstCharacter(e);
        if (escape == '%' || escape == '_') {
            // The library then reads that wildcard as an ordinary character,
            // which its matching function offers no way to ask for.
            sqlite3_result_error(ctx, "ESCAPE '%' or '_' is not accepted here", -1);
            return;
        }
    }
    const unsigned char *pattern = sqlite3_value_text(argv[0]);
    const unsigned char *str = sqlite3_value_text(argv[1]);
    if (!pattern || !str)
        return;
    const char *wild = glob ? "*[" : "%";
    if (std::strpbrk(reinterpret_cast<const char *>(pattern), wild) &&
        static_cast<long long>(sqlite3_value_bytes(argv[1])) * nPattern > kWorkLimit) {
        sqlite3_result_error(ctx, kTooMuchWork, -1);
        return;
    }
    const char *p = reinterpret_cast<const char *>(pattern);
    const char *x = reinterpret_cast<const char *>(str);
    const auto library = [&] {
        sqlite3_result_int(ctx, (glob ? sqlite3_strglob(p, x) : sqlite3_strlike(p, x, escape)) == 0);
    };
    const bool asciiText = ascii(str);
    if (glob || (asciiText && ascii(pattern))) {
        library();
        return;
    }
    // The library's LIKE folds the case of ASCII letters only: "JOSÉ" missed
    // "José" and "ДМИТРИЙ" missed "Дмитрий", which the servers' LIKE finds.
    // Beyond ASCII both sides are matched case-folded and in composed form,
    // so that a name whose accents came as combining marks (pasted from
    // another system's file names) matches the same name typed here. Text
    // that is no well-formed UTF-8 is matched byte by byte, as the library
    // matches it. The pattern is folded once per statement (the library
    // keeps it beside a bound or literal pattern); an ASCII text needs no
    // folding of its own, as the library folds its ASCII letters.
    QByteArray foldedPattern;
    if (const auto *kept = static_cast<const QByteArray *>(sqlite3_get_auxdata(ctx, 0))) {
        foldedPattern = *kept;
    } else {
        if (!likeForm(p, foldedPattern)) {
            library();
            return;
        }
        sqlite3_set_auxdata(ctx, 0, new QByteArray(foldedPattern),
                            [](void *kept) { delete static_cast<QByteArray *>(kept); });
    }
    QByteArray foldedText(x);
    if (!asciiText && !likeForm(x, foldedText)) {
        library();
        return;
    }
    if (const char32_t e = escape; escape >= 0x80 || (escape >= 'A' && escape <= 'Z'))
        escape = QString::fromUcs4(&e, 1).toCaseFolded().toUcs4().value(0, escape);
    sqlite3_result_int(ctx, sqlite3_strlike(foldedPattern.constData(), foldedText.constData(), escape) == 0);
}

// In place of a built-in function off the list, where the authorizer
// cannot see its call (a column's DEFAULT).
void refused(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_error(ctx, "not authorized", -1);
}

void marker(sqlite3_context *ctx, int, sqlite3_value **) { sqlite3_result_int(ctx, 1); }

constexpr const char kMarker[] = "hx_peer_bounded";

// The library's built-in functions off the list, by name and number of
// arguments: the same for every connection, read once.
const std::vector<std::pair<std::string, int>> &refusedBuiltins(sqlite3 *h)
{
    static std::vector<std::pair<std::string, int>> list;
    static std::once_flag once;
    std::call_once(once, [h] {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT name, narg FROM pragma_function_list WHERE builtin = 1", -1, &st, nullptr) !=
            SQLITE_OK) {
            sqlite3_finalize(st);
            return;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            const char *name = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            if (name && !peerFunctionAllowed(name))
                list.emplace_back(name, sqlite3_column_int(st, 1));
        }
        sqlite3_finalize(st);
    });
    return list;
}

bool isBound(sqlite3 *h)
{
    sqlite3_stmt *st = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(h, "SELECT 1 FROM pragma_function_list WHERE name = 'hx_peer_bounded'", -1, &st, nullptr) ==
        SQLITE_OK)
        found = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return found;
}

} // namespace

bool peerBound(sqlite3 *h)
{
    if (!h)
        return false;
    if (isBound(h))
        return true;
    constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    struct Bounded {
        const char *name;
        int args;
        void (*f)(sqlite3_context *, int, sqlite3_value **);
        std::uintptr_t data;
    } const bounded[] = {
        {"instr", 2, &boundedInstr, 0},  {"replace", 3, &boundedReplace, 0}, {"trim", 1, &boundedTrim, 3},
        {"trim", 2, &boundedTrim, 3},    {"ltrim", 1, &boundedTrim, 1},      {"ltrim", 2, &boundedTrim, 1},
        {"rtrim", 1, &boundedTrim, 2},   {"rtrim", 2, &boundedTrim, 2},      {"like", 2, &boundedMatch, 0},
        {"like", 3, &boundedMatch, 0},   {"glob", 2, &boundedMatch, 1},
    };
    for (const Bounded &b : bounded)
        if (sqlite3_create_function_v2(h, b.name, b.args, kFlags, reinterpret_cast<void *>(b.data), b.f, nullptr,
                                       nullptr, nullptr) != SQLITE_OK)
            return false;
    for (const auto &[name, args] : refusedBuiltins(h))
        if (sqlite3_create_function_v2(h, name.c_str(), args, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, &refused,
                                       nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
    return sqlite3_create_function_v2(h, kMarker, 0, SQLITE_UTF8 | SQLITE_DIRECTONLY, nullptr, &marker, nullptr,
                                      nullptr, nullptr) == SQLITE_OK;
}

namespace {
int boundOnOpenEntry(sqlite3 *h, char **, const sqlite3_api_routines *)
{
    // A connection left without them still opens: the authorizer refuses
    // the unbounded functions on it.
    peerBound(h);
    return SQLITE_OK;
}
} // namespace

void peerBoundOnEveryOpen()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (sqlite3_auto_extension(reinterpret_cast<void (*)()>(&boundOnOpenEntry)) != SQLITE_OK)
            qWarning("new database connections get no bounded functions");
    });
}

namespace {
std::mutex g_memoryLock;
int g_memoryDepth = 0;
sqlite3_int64 g_hardBefore = 0;
sqlite3_int64 g_softBefore = 0;
} // namespace

PeerMemory::PeerMemory()
{
    const std::lock_guard<std::mutex> lock(g_memoryLock);
    if (g_memoryDepth++ > 0)
        return;
    g_hardBefore = sqlite3_hard_heap_limit64(-1);
    g_softBefore = sqlite3_soft_heap_limit64(-1);
    sqlite3_hard_heap_limit64(sqlite3_memory_used() + kBudget);
}

PeerMemory::~PeerMemory()
{
    const std::lock_guard<std::mutex> lock(g_memoryLock);
    if (--g_memoryDepth > 0)
        return;
    // Setting the hard limit lowers the soft one with it: both go back.
    sqlite3_hard_heap_limit64(g_hardBefore);
    sqlite3_soft_heap_limit64(g_softBefore);
}

} // namespace databaseutils
