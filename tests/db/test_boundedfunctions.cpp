// The bounded versions of instr, replace, trim, ltrim, rtrim, LIKE and GLOB
// that every connection of the program carries give the library's own
// results: each is asked beside the built-in on a connection without them,
// over many texts and blobs made of the characters where they differ most
// (wildcards, escapes, broken and whole UTF-8, NUL), and a long call past
// the work bound is an error at once instead of a freeze.
#include "db/peerauth.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>
#include <string>

namespace {

std::string eval(sqlite3 *h, const char *sql, const std::string &a, const std::string &b, const std::string &c,
                 bool blobA, bool blobB)
{
    sqlite3_stmt *s = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &s, nullptr) != SQLITE_OK)
        return "prepare failed";
    const auto bind = [&](int i, const std::string &v, bool blob) {
        if (blob)
            sqlite3_bind_blob(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
    };
    bind(1, a, blobA);
    bind(2, b, blobB);
    bind(3, c, false);
    std::string out;
    if (sqlite3_step(s) == SQLITE_ROW) {
        const auto *p = static_cast<const char *>(sqlite3_column_blob(s, 0));
        out = std::to_string(sqlite3_column_type(s, 0)) + ":" + std::string(p ? p : "", size_t(sqlite3_column_bytes(s, 0)));
    } else {
        out = std::string("error: ") + sqlite3_errmsg(h);
    }
    sqlite3_finalize(s);
    return out;
}

struct Connections {
    sqlite3 *builtin = nullptr;
    sqlite3 *bounded = nullptr;
    Connections()
    {
        sqlite3_open(":memory:", &builtin);
        sqlite3_open(":memory:", &bounded);
    }
    ~Connections()
    {
        sqlite3_close(builtin);
        sqlite3_close(bounded);
    }
};

} // namespace

TEST(BoundedFunctions, GiveTheLibrarysOwnResults)
{
    Connections c;
    ASSERT_TRUE(databaseutils::peerBound(c.bounded));
    // Once per connection: asked again, it is already there.
    ASSERT_TRUE(databaseutils::peerBound(c.bounded));
    const char *pieces[] = {"a", "b", "A", "%", "_", "*", "?", "[", "]", "^", "-", "\xc3\xa9", "\xc3", "\xa9",
                            "\x80", " ", "x", "\\", "\xe2\x82\xac", ""};
    constexpr int kPieces = int(sizeof pieces / sizeof *pieces);
    std::mt19937 rng(7);
    const auto text = [&](int most) {
        std::string s;
        for (int i = 0, n = int(rng() % most); i < n; ++i) {
            const char *p = pieces[rng() % kPieces];
            s += *p ? std::string(p) : std::string(1, '\0');
        }
        return s;
    };
    const char *sqls[] = {"select instr(?1, ?2)",   "select replace(?1, ?2, ?3)", "select trim(?1, ?2)",
                          "select ltrim(?1, ?2)",   "select rtrim(?1)",           "select ?1 like ?2",
                          "select ?1 glob ?2",      "select ?1 like ?2 escape 'x'", "select trim(?1)"};
    int differences = 0;
    for (int i = 0; i < 100000 && differences < 10; ++i) {
        const char *sql = sqls[rng() % (sizeof sqls / sizeof *sqls)];
        const std::string x = text(12), y = text(5), z = text(4);
        const bool blobX = rng() % 4 == 0, blobY = rng() % 4 == 0;
        const std::string expected = eval(c.builtin, sql, x, y, z, blobX, blobY);
        const std::string got = eval(c.bounded, sql, x, y, z, blobX, blobY);
        if (expected != got) {
            ++differences;
            ADD_FAILURE() << sql << " on [" << x << "] [" << y << "] [" << z << "]: " << expected << " became " << got;
        }
    }
}

TEST(BoundedFunctions, ALongCallIsBoundedWithinItself)
{
    Connections c;
    ASSERT_TRUE(databaseutils::peerBound(c.bounded));
    const std::string a4m = "replace(hex(zeroblob(2000000)), '0', 'a')";
    const std::string long_ = "printf('%sb', replace(hex(zeroblob(20000)), '0', 'a'))";
    struct Case {
        std::string sql;
        std::string result;  // empty: an error
    } cases[] = {
        {"select instr(" + a4m + ", " + long_ + ")", "1:0"},
        {"select length(replace(" + a4m + ", " + long_ + ", 'x'))", "1:4000000"},
        {"select " + a4m + " like '%' || " + long_, {}},
        {"select " + a4m + " glob '*' || " + long_, {}},
        {"select length(trim(hex(zeroblob(1000000)), replace(hex(zeroblob(20000)), '0', 'b') || '0'))", {}},
    };
    for (const Case &k : cases) {
        QElapsedTimer t;
        t.start();
        const std::string got = eval(c.bounded, k.sql.c_str(), {}, {}, {}, false, false);
        EXPECT_LT(t.elapsed(), 500) << k.sql;
        if (k.result.empty())
            EXPECT_EQ(got.rfind("error: ", 0), 0u) << k.sql << ": " << got;
        else
            EXPECT_EQ(got, k.result) << k.sql;
    }
}

// Whether a connection has them already is told apart while one of its
// statements runs (when they could not be put on it): a connection that has
// them says so, one that has not says it could not have them now, and the
// program's own SQL on it, the marker's name included, finds nothing else.
TEST(BoundedFunctions, AConnectionThatHasThemIsToldFromOneThatHasNot)
{
    Connections c;
    ASSERT_TRUE(databaseutils::peerBound(c.bounded));
    for (sqlite3 *h : {c.bounded, c.builtin}) {
        sqlite3_stmt *running = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(h, "select 1 union all select 2", -1, &running, nullptr), SQLITE_OK);
        ASSERT_EQ(sqlite3_step(running), SQLITE_ROW);
        EXPECT_EQ(databaseutils::peerBound(h), h == c.bounded);
        sqlite3_finalize(running);
    }
    EXPECT_EQ(eval(c.builtin, "select hx_peer_bounded()", "", "", "", false, false), "prepare failed");
    // Put on afterwards, with nothing running.
    ASSERT_TRUE(databaseutils::peerBound(c.builtin));
    EXPECT_EQ(eval(c.builtin, "select trim(?1)", " a ", "", "", false, false), "3:a");
}
