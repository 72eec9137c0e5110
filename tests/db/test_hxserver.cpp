// The Halvex Server client against small peers on 127.0.0.1: one that speaks
// the exchange, and ones that stay silent, close early, answer slowly or
// send replies that cannot be read.
#include <gtest/gtest.h>

#include "state/runstate.h"
#include "db/databaseutils.h"
#include "db/hxserver.h"
#include "support/testutil.h"
#include "hxserverpeer.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

using namespace databaseutils;
using namespace hxservertest;

namespace {

// Runs the event loop until the condition holds or the time is up.
bool spinUntil(const std::function<bool()> &cond, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before any events run, so one that already holds returns at once.
    // Each pass handles events for about 10 ms, which keeps the time limit close.
    while (!cond() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Tested once more, so a condition met during the last pass still counts as success.
    return cond();
}

// Both texts are compared whole, including the leading space. The database name in this one
// matches the default name in open().
const QString kOpenFailed = QStringLiteral(
    " Cannot access Halvex Server database halvxitems. Please check connection settings and whether Halvex Server is running.");
const QString kSettingsMsg = QStringLiteral("Cannot access database(s). Please check database connection settings");

// The client's settings and its connection are shared by the whole process, so each test must
// start from a known state and leave none of its own behind.
class HxServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The reset has to come before the timeout is set, since it puts the timeout back to 30000
        // ms.
        hxserver::resetSettings();
        hxserver::dropConnection();
        // Short enough that a silent peer fails a test quickly; it is also the "0.4 seconds"
        // expected in the timeout message.
        hxserver::setReplyTimeoutMs(400);
        datastore::dbconn.server = 3;
        datastore::dbconn.host = QStringLiteral("127.0.0.1");
        datastore::dbconn.dbusername = QStringLiteral("hxuser");
    }
    void TearDown() override
    {
        // The peer was local to the test body and is gone by now. A connection kept here would be
        // reused by the next open, which would then talk to a dead socket.
        hxserver::dropConnection();
        hxserver::resetSettings();
    }
    // The port matters only when a connection has to be made: while one is alive, dbopen() reuses
    // it and returns another handle on it.
    DbHandle open(Peer &peer, const QString &name = QStringLiteral("halvxitems"))
    {
        hxserver::setPort(peer.port());
        return dbopen(name);
    }
    testutil::SupportFolder support;
    ui::ScopedRecordingUi rec;
};

TEST_F(HxServer, DefaultPortIs1919)
{
    // SetUp has already changed the timeout, so a second reset is needed to see the defaults.
    hxserver::resetSettings();
    EXPECT_EQ(hxserver::port(), 1919);
    EXPECT_EQ(hxserver::replyTimeoutMs(), 30000);
}

TEST_F(HxServer, SpeaksTheExchangeWithAGoodPeer)
{
    Peer peer;
    // The count is matched on a lower-cased copy because the query spells it COUNT(*). Anything
    // that is neither a count nor a select on halvxitems, such as the INSERT, gets a plain
    // success.
    peer.answer = [](const QByteArray &request, int) -> Answer {
        if (request.toLower().contains("count(*)"))
            return {{"count(*)\r2\rOK" + kEnd}};
        // The column line comes first, then the rows, each ended by \r, then OK and the
        // terminator. A quoted field may hold commas, line breaks and doubled quotes, so the
        // second field of row 1 decodes to O'Brien, "Jr" followed by \r\n.
        if (request.startsWith("halvxitems:SELECT"))
            return {{"itemfield0,itemfield1\rA1,\"O'Brien, \"\"Jr\"\"\r\n\"\rB2,\rOK" + kEnd}};
        return {{kOk}};
    };
    DbHandle db = open(peer);
    ASSERT_TRUE(db);
    EXPECT_EQ(db->serverType(), 3);
    // A second open reuses the socket: no new connection, nothing written.
    DbHandle db2 = open(peer, QStringLiteral("halvxusers"));
    ASSERT_TRUE(db2);
    // A condition that is never true turns this into a fixed wait of 100 ms, so a stray connection
    // or request has time to reach the peer before the counts are checked.
    spinUntil([] { return false; }, 100);
    EXPECT_EQ(peer.connections, 1);
    EXPECT_TRUE(peer.requests.isEmpty());

    auto rs = datasqlselect(db, QStringLiteral("SELECT * FROM items"));
    ASSERT_TRUE(rs);
    EXPECT_EQ(peer.requests.value(0), QByteArray("halvxitems:SELECT * FROM items"));
    // Column names are stored from index 1, and the entry after the last one is empty: two columns
    // fill 1 and 2 and leave 3 blank.
    EXPECT_EQ(fnames[1], QStringLiteral("itemfield0"));
    EXPECT_EQ(fnames[2], QStringLiteral("itemfield1"));
    EXPECT_TRUE(fnames[3].isEmpty());
    ASSERT_EQ(rs->RecordCount(), 2);
    // Lookup by name ignores case, while IdxField() below counts columns from 1.
    EXPECT_EQ(getfield(rs, QStringLiteral("ITEMFIELD1"))->StringValue(), QStringLiteral("O'Brien, \"Jr\"\r\n"));
    EXPECT_EQ(rs->IdxField(1)->StringValue(), QStringLiteral("A1"));
    rs->MoveNext();
    EXPECT_EQ(getfield(rs, QStringLiteral("itemfield0"))->StringValue(), QStringLiteral("B2"));
    // Row 2 was sent as "B2," and its empty second field reads as null. A column that does not
    // exist gives a null pointer instead.
    EXPECT_TRUE(getfield(rs, QStringLiteral("itemfield1"))->IsNull());
    EXPECT_EQ(getfield(rs, QStringLiteral("nosuch")), nullptr);
    rs->MoveNext();
    EXPECT_TRUE(rs->atEOF());
    // Past the last row there is no current record, so even a valid column index gives a null
    // pointer.
    EXPECT_EQ(rs->IdxField(1), nullptr);

    // Bound values become quoted literals; a "?" inside a literal of the text stays.
    EXPECT_TRUE(datasqlexecute(db2, QStringLiteral("INSERT INTO users (a, b, c, d) VALUES (?, 'what?', ?, ?)"),
                               {QStringLiteral("it's '; DROP TABLE users; --"), QVariant(), 5}));
    // The prefix comes from the handle, so db2 writes halvxusers: on the socket it shares with db.
    // Each quote in a value is doubled, a null QVariant becomes a bare NULL, and the number 5 is
    // sent as '5'.
    EXPECT_EQ(peer.requests.value(1),
              QByteArray("halvxusers:INSERT INTO users (a, b, c, d) VALUES ('it''s ''; DROP TABLE users; --', 'what?', NULL, '5')"));

    // A count leaves the column names of the last select alone.
    auto count = datasqlselect(db, QStringLiteral("select COUNT(*) from items"));
    ASSERT_TRUE(count);
    EXPECT_EQ(count->IdxField(1)->IntegerValue(), 2);
    EXPECT_EQ(fnames[1], QStringLiteral("itemfield0"));
    EXPECT_EQ(peer.connections, 1);
    EXPECT_TRUE(rec.ui.messages().isEmpty());
}

TEST_F(HxServer, BadPeersAtTheGreeting)
{
    struct Case {
        const char *name;
        QByteArray greeting;
        bool closeOnConnect;
    };
    const Case cases[] = {
        {"silent", {}, false},
        {"closes at once", {}, true},
        {"greeting without OK", "ERR busy" + kEnd, false},
        {"greeting never ended", "OK Halvex", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rec.ui.clear();
        // Each case has its own peer, so the connection count below starts from zero.
        Peer peer(c.greeting);
        peer.closeOnConnect = c.closeOnConnect;
        QElapsedTimer t;
        t.start();
        EXPECT_EQ(open(peer), nullptr);
        // Bounds the wait: a greeting that never comes or never ends must give up after the 400 ms
        // reply timeout instead of hanging.
        EXPECT_LT(t.elapsed(), 3000);
        EXPECT_EQ(rec.ui.messages(), QStringList({kOpenFailed, kSettingsMsg}));
        // A failed greeting must leave no connection behind, or the next open would reuse a socket
        // that never completed its greeting.
        EXPECT_EQ(theconnection, nullptr);
        EXPECT_TRUE(peer.requests.isEmpty());
        // The next open connects again.
        EXPECT_EQ(open(peer), nullptr);
        EXPECT_EQ(peer.connections, 2);
    }
    // Nothing listening at all.
    rec.ui.clear();
    // No peer is involved here: the connection attempt itself fails, and the user sees the same
    // two messages as for a bad greeting.
    hxserver::setPort(1);
    EXPECT_EQ(dbopen(QStringLiteral("halvxitems")), nullptr);
    EXPECT_EQ(rec.ui.messages(), QStringList({kOpenFailed, kSettingsMsg}));
}

TEST_F(HxServer, BadRepliesToASelectAreReportedAndNeverTakenAsResults)
{
    // Builds the column line c0,c1,...,c39, which is well formed but has more columns than a
    // select accepts.
    QByteArray forty;
    for (int i = 0; i < 40; ++i)
        forty += (i ? "," : "") + QByteArray("c") + QByteArray::number(i);
    struct Case {
        const char *name;
        Answer bad;
        int code;
        QString message;    // the start of the message shown; empty: none shown
        bool keepsSocket;   // the connection survives
    };
    const QString lost = QStringLiteral("The connection to Halvex Server was lost");
    const QString unreadable = QStringLiteral("Halvex Server sent a reply that could not be read");
    // A reply that never ended, broke off or grew too large costs the connection, because its
    // remaining bytes could be taken for the answer to the next query. A reply that was refused or
    // malformed but properly ended leaves the stream at a clean boundary, so the socket is kept.
    // The case whose terminator never comes ends in a single \r\n, which is only half of what
    // closes a reply.
    const Case cases[] = {
        {"never answers", {.silent = true}, hxErrTimeout, QStringLiteral("Halvex Server did not answer within 0.4 seconds"), false},
        {"closes without answer", {.closeAfter = true}, hxErrConnection, lost, false},
        {"closes mid-reply", {.chunks = {"a,b\rx,"}, .closeAfter = true}, hxErrConnection, lost, false},
        {"terminator never comes", {.chunks = {"a,b\rx,y\rOK\r\n"}}, hxErrTimeout, QStringLiteral("Halvex Server did not answer"), false},
        {"too large", {.chunks = {QByteArray(4096, 'x') + kOk}}, hxErrTooLarge, QStringLiteral("Halvex Server sent a reply larger than 1024 bytes"), false},
        {"refusal", {.chunks = {"Fail" + kEnd}}, hxErrRefused, QString(), true},
        {"binary refusal", {.chunks = {QByteArray("\0\xff\r\x01", 4) + kEnd}}, hxErrRefused, QString(), true},
        {"no column line", {.chunks = {kOk}}, hxErrMalformed, unreadable, true},
        {"empty column line", {.chunks = {"\rx\rOK" + kEnd}}, hxErrMalformed, unreadable, true},
        {"row not ended before OK", {.chunks = {"a,b\rx,yOK" + kEnd}}, hxErrMalformed, unreadable, true},
        {"too many fields", {.chunks = {"a,b\rx,y,z\rOK" + kEnd}}, hxErrMalformed, unreadable, true},
        {"too few fields", {.chunks = {"a,b\rx\rOK" + kEnd}}, hxErrMalformed, unreadable, true},
        {"unclosed quote", {.chunks = {"a\r\"abc\rOK" + kEnd}}, hxErrMalformed, unreadable, true},
        {"text after quote", {.chunks = {"a\r\"abc\"d\rOK" + kEnd}}, hxErrMalformed, unreadable, true},
        {"40 columns", {.chunks = {forty + "\rOK" + kEnd}}, hxErrTooManyColumns, QStringLiteral("sqlselect exception"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rec.ui.clear();
        // The previous case may have kept its socket, and that case's peer no longer exists.
        // Without this, open() would reuse the old connection and never reach the new peer.
        hxserver::dropConnection();
        // The oversized case sends 4096 bytes before its ending, well above this limit; the other
        // replies stay far below it.
        hxserver::setMaxReplyBytes(1024);
        Peer peer;
        // The index counts requests over the peer's whole life, not per connection. The retry
        // therefore gets the good reply even when it arrives on a new socket.
        peer.answer = [&c](const QByteArray &, int index) -> Answer {
            if (index == 0)
                return c.bad;
            return {{"k\rgood\rOK" + kEnd}};
        };
        DbHandle db = open(peer);
        ASSERT_TRUE(db);
        // A marker to show that a failed select does not overwrite the column names of an earlier
        // one.
        fnames[1] = QStringLiteral("before");
        EXPECT_EQ(datasqlselect(db, QStringLiteral("SELECT k FROM t")), nullptr);
        EXPECT_TRUE(db->Error());
        EXPECT_EQ(db->ErrorCode(), c.code);
        // A refused select is reported only through the handle's error code, with no message; a
        // refused statement, by contrast, shows the server's text.
        if (c.message.isEmpty()) {
            EXPECT_TRUE(rec.ui.messages().isEmpty()) << rec.ui.lastMessage().toStdString();
        } else {
            ASSERT_EQ(rec.ui.messages().size(), 1);
            EXPECT_TRUE(rec.ui.lastMessage().startsWith(c.message)) << rec.ui.lastMessage().toStdString();
        }
        EXPECT_EQ(fnames[1], QStringLiteral("before"));
        EXPECT_EQ(theconnection != nullptr, c.keepsSocket);
        // The client recovers: the next query (after a new open when the
        // connection was dropped) reads the next reply, not a stale one.
        rec.ui.clear();
        // A handle whose connection was dropped stays unusable, so those cases need a new open.
        // The others carry on with the same handle.
        DbHandle again = c.keepsSocket ? db : open(peer);
        ASSERT_TRUE(again);
        auto rs = datasqlselect(again, QStringLiteral("SELECT k FROM t"));
        ASSERT_TRUE(rs);
        EXPECT_EQ(getfield(rs, QStringLiteral("k"))->StringValue(), QStringLiteral("good"));
        EXPECT_TRUE(rec.ui.messages().isEmpty());
    }
}

TEST_F(HxServer, FailedStatementsReturnFalseWithAMessage)
{
    Peer peer;
    // The words dup, nothing and close in the SQL text choose the kind of failure; any other
    // statement succeeds.
    peer.answer = [](const QByteArray &request, int) -> Answer {
        if (request.contains("dup"))
            return {{"Duplicate entry 'A1' for key 'PRIMARY'" + kEnd}};
        if (request.contains("nothing"))
            return {.chunks = {"OK"}};  // never ended
        if (request.contains("close"))
            return {.closeAfter = true};
        return {{kOk}};
    };
    DbHandle db = open(peer);
    ASSERT_TRUE(db);
    EXPECT_TRUE(datasqlexecute(db, QStringLiteral("UPDATE t SET a = 1")));
    EXPECT_FALSE(db->Error());

    EXPECT_FALSE(datasqlexecute(db, QStringLiteral("INSERT INTO dup VALUES (?)"), {QStringLiteral("A1")}));
    // The server's own text is shown, with the reply's terminator stripped.
    EXPECT_EQ(rec.ui.messages(), QStringList{QStringLiteral("Duplicate entry 'A1' for key 'PRIMARY'")});
    EXPECT_EQ(db->ErrorCode(), hxErrRefused);

    // Placeholders and values that do not pair up: nothing is sent.
    const auto sent = peer.requests.size();
    // Two placeholders but one value: the mismatch is found before anything is written, so the
    // peer's request count must not move.
    EXPECT_FALSE(datasqlexecute(db, QStringLiteral("UPDATE t SET a = ?, b = ?"), {1}));
    EXPECT_EQ(db->ErrorCode(), hxErrPlaceholders);
    EXPECT_EQ(peer.requests.size(), sent);

    rec.ui.clear();
    // The peer answers with a bare OK and no terminator. That does not count as success: the
    // client waits out the timeout and drops the connection.
    EXPECT_FALSE(datasqlexecute(db, QStringLiteral("DELETE FROM nothing")));
    EXPECT_EQ(db->ErrorCode(), hxErrTimeout);
    ASSERT_EQ(rec.ui.messages().size(), 1);
    EXPECT_TRUE(rec.ui.lastMessage().startsWith(QStringLiteral("Halvex Server did not answer")));

    // The old handle has no connection now; a new open makes one.
    rec.ui.clear();
    EXPECT_FALSE(datasqlexecute(db, QStringLiteral("UPDATE t SET a = 2")));
    EXPECT_EQ(db->ErrorCode(), hxErrConnection);
    EXPECT_EQ(rec.ui.messages().size(), 1);
    db = open(peer);
    ASSERT_TRUE(db);
    EXPECT_FALSE(datasqlexecute(db, QStringLiteral("DELETE FROM close")));
    EXPECT_EQ(db->ErrorCode(), hxErrConnection);
    // The first open and the reopening make two. The UPDATE on the dead handle in between failed
    // without connecting by itself.
    EXPECT_EQ(peer.connections, 2);
}

TEST_F(HxServer, SlowReplyInPiecesIsWaitedForAndKeptWhole)
{
    // The reply starts after 1300 ms and its three gaps add 180 ms, about 1480 ms in all. The
    // fixture's 400 ms would give up before the first byte.
    hxserver::setReplyTimeoutMs(5000);
    Peer peer;
    peer.answer = [](const QByteArray &, int) -> Answer {
        // The cuts fall inside a row and inside the terminator, so the client has to join the
        // pieces before it looks for the end or splits fields.
        return {.chunks = {"a,b\rx,", "y\r", "OK\r\n", "\r\n"}, .delayMs = 1300, .gapMs = 60};
    };
    DbHandle db = open(peer);
    ASSERT_TRUE(db);
    QElapsedTimer t;
    t.start();
    auto rs = datasqlselect(db, QStringLiteral("SELECT a, b FROM t"));
    // Shows that the select really waited for the delayed reply.
    EXPECT_GT(t.elapsed(), 1000);
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->RecordCount(), 1);
    EXPECT_EQ(getfield(rs, QStringLiteral("B"))->StringValue(), QStringLiteral("y"));
    EXPECT_TRUE(rec.ui.messages().isEmpty());
}

// A handler that comes due while a query waits runs after that query, never
// inside it: its own query is a second exchange, written after the first
// reply.
TEST_F(HxServer, AHandlerDueDuringAWaitRunsAfterTheExchange)
{
    Peer peer;
    peer.answer = [](const QByteArray &request, int) -> Answer {
        // Takes the last word of the request, the table name, and sends it back as the only value.
        // Each result thus shows which query it answers.
        const QByteArray table = request.mid(request.lastIndexOf(' ') + 1);
        return {.chunks = {"t\r" + table + "\rOK" + kEnd}, .delayMs = 300};
    };
    DbHandle db = open(peer);
    ASSERT_TRUE(db);
    RecordSetPtr inner;
    bool fired = false;
    // Due at 50 ms, well inside the 300 ms that the peer takes to answer the outer query.
    QTimer::singleShot(50, [&] {
        fired = true;
        inner = datasqlselect(dbopen(QStringLiteral("halvxusers")), QStringLiteral("SELECT t FROM users"));
    });
    auto outer = datasqlselect(db, QStringLiteral("SELECT t FROM items"));
    // The timer has been overdue since early in the wait, yet it must not have run by the time the
    // select returns. Running it there would write a second request on the shared socket before
    // the first reply was read.
    EXPECT_FALSE(fired) << "a timer ran inside the query's wait";
    ASSERT_TRUE(outer);
    EXPECT_EQ(outer->IdxField(1)->StringValue(), QStringLiteral("items"));
    // Here the event loop runs normally, so the overdue timer fires and makes its own query.
    ASSERT_TRUE(spinUntil([&] { return fired && inner; }));
    EXPECT_EQ(inner->IdxField(1)->StringValue(), QStringLiteral("users"));
    EXPECT_EQ(peer.requests,
              QList<QByteArray>({"halvxitems:SELECT t FROM items", "halvxusers:SELECT t FROM users"}));
    EXPECT_TRUE(rec.ui.messages().isEmpty());
}

TEST(HxServerParse, FaultNamesTheRowItIsIn)
{
    QStringList names;
    std::vector<QVariantList> rows;
    QString why;
    // Rows are numbered from 1 after the column line: x is row 1 and the unclosed "y is row 2. Row
    // 1 was readable, but a failure hands back neither names nor rows.
    EXPECT_EQ(hxserver::parseSelectReply("a\rx\r\"y\rOK" + kEnd, names, rows, &why), hxErrMalformed);
    EXPECT_EQ(why, QStringLiteral("row 2 has a quoted field without its closing quote"));
    EXPECT_TRUE(names.isEmpty());
    EXPECT_TRUE(rows.empty());
    // The row x,y fits the two columns; z alone is one field short, which the text reports as row
    // 2.
    EXPECT_EQ(hxserver::parseSelectReply("a,b\rx,y\rz\rOK" + kEnd, names, rows, &why), hxErrMalformed);
    EXPECT_EQ(why, QStringLiteral("row 2 has 1 fields for 2 columns"));
}

TEST(HxServerParse, ArbitraryRepliesNeverCrash)
{
    // Two columns and two rows. The quoted field in the first row decodes to y,"z", and the second
    // row holds two empty fields.
    const QByteArray good = "a,b\rx,\"y,\"\"z\"\"\"\r,\rOK" + kEnd;
    QStringList names;
    std::vector<QVariantList> rows;
    ASSERT_EQ(hxserver::parseSelectReply(good, names, rows), 0);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("y,\"z\""));
    // Every cut of a good reply, closed with "OK", and random bytes: a
    // result or an error, never a crash.
    for (qsizetype cut = 0; cut <= good.size(); ++cut) {
        const QByteArray r = good.left(cut) + kOk;
        const int code = hxserver::parseSelectReply(r, names, rows);
        EXPECT_TRUE(code == 0 || code == hxErrMalformed);
        // A row must never be shorter or longer than the list of names, since callers index one by
        // the other. After an error with no rows the loop has nothing to check.
        for (const auto &row : rows)
            EXPECT_EQ(row.size(), names.size());
    }
    // A fixed seed gives the same replies on every run, so a failure can be repeated.
    QRandomGenerator gen(1919);
    // The bytes that steer the parser, plus one ordinary letter and a zero byte. As a braced list
    // it has no hidden terminator, so sizeof is exactly 8 and the index drawn below runs from 0 to
    // 7.
    const char alphabet[] = {'a', ',', '"', '\r', '\n', 'O', 'K', '\0'};
    for (int i = 0; i < 2000; ++i) {
        QByteArray r;
        // Lengths run from 0 to 39, so the empty reply is covered too.
        const int len = int(gen.bounded(40));
        for (int k = 0; k < len; ++k)
            r += alphabet[gen.bounded(int(sizeof alphabet))];
        // About half the replies get a proper ending; without it, random bytes would seldom get
        // past the check for the end of the reply.
        if (gen.bounded(2))
            r += kOk;
        const int code = hxserver::parseSelectReply(r, names, rows);
        // Unlike the cuts above, random bytes can put many commas in the column line, so too many
        // columns is also an accepted outcome.
        EXPECT_TRUE(code == 0 || code == hxErrMalformed || code == hxErrTooManyColumns);
    }
}

} // namespace
