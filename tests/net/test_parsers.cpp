// The request readers of the three servers on bytes alone: what each makes
// of good requests and of the bad input a peer may send.
#include "net/parsers.h"

#include <gtest/gtest.h>

using namespace net;

namespace {

// Turns a row's bytes into something a failed check can print. The length is kept, so a NUL in the
// input does not cut the message short.
std::string show(const QByteArray &b) { return b.toStdString(); }

} // namespace

// parseScan is given the bytes received so far and works on the first line alone. The method and
// the name scan match in either case, and the value runs to the next '&', '=', space or line end,
// so "scan=A=B" yields "A". Percent escapes are left as sent: "12%2034" stays seven characters. A
// NUL, an escape character or bytes that are not UTF-8 make the request NoScan rather than a scan
// with a cleaned value.
TEST(Parsers, ScannerLines)
{
    struct Case {
        QByteArray in;
        // True when the peer has stopped sending, so an unfinished line is taken as it stands. The
        // two "GET /?scan=Q" rows differ in this flag alone.
        bool quiet;
        ScanRequest::State state;
        // Compared in the refused and waiting rows too, so a request that is not a Scan must leave
        // the value empty.
        QString value;
    } cases[] = {
        {"GET /?scan=ABC123 HTTP/1.1\r\nHost: x\r\n\r\n", false, ScanRequest::Scan, "ABC123"},
        {"get /?SCAN=abc HTTP/1.1\r\n", false, ScanRequest::Scan, "abc"},
        {"GET /?id=7&scan=5 HTTP/1.1\r\n", false, ScanRequest::Scan, "5"},
        {"GET /?scan=A=B HTTP/1.1\r\n", false, ScanRequest::Scan, "A"},
        {"GET /?scan=A&b=1 HTTP/1.1\r\n", false, ScanRequest::Scan, "A"},
        {"GET /?scan=12%2034 HTTP/1.1\r\n", false, ScanRequest::Scan, "12%2034"},
        {"GET /?scan=99\n", false, ScanRequest::Scan, "99"},          // no LF in the value
        {"GET /?scan= HTTP/1.1\r\n", false, ScanRequest::Scan, ""},
        {"GET /?scan=\xc3\xa9t\xc3\xa9\r\n", false, ScanRequest::Scan, QString::fromUtf8("\xc3\xa9t\xc3\xa9")},
        {"GET /?scan=Q", false, ScanRequest::NeedMore, ""},          // waits for the line end ...
        {"GET /?scan=Q", true, ScanRequest::Scan, "Q"},              // ... or for quiet
        {"GET /index.html HTTP/1.1\r\n", false, ScanRequest::NoScan, ""},
        {"GET\r\n", false, ScanRequest::NoScan, ""},
        {QByteArray("GET /?scan=A") + '\0' + "B HTTP/1.1\r\n", false, ScanRequest::NoScan, ""},
        {"GET /?scan=\xff\xfe HTTP/1.1\r\n", false, ScanRequest::NoScan, ""},
        {"GET /?scan=a\x1b[2J HTTP/1.1\r\n", false, ScanRequest::NoScan, ""},
        {"POST /?scan=1 HTTP/1.1\r\n", false, ScanRequest::NotGet, ""},
        {"\r\n", false, ScanRequest::NotGet, ""},
        {"GET /?scan=" + QByteArray(1024 * 1024, 'A'), false, ScanRequest::TooLong, ""},
    };
    for (const Case &c : cases) {
        const ScanRequest r = parseScan(c.in, c.quiet);
        // The cut to 60 bytes keeps the one-megabyte row from flooding the test output.
        EXPECT_EQ(r.state, c.state) << show(c.in.left(60));
        EXPECT_EQ(r.value, c.value) << show(c.in.left(60));
    }
    // The bytes are compared as hex because the replies end in a backslash and the letter n (5c
    // 6e), not in a line feed (0a). A reader used to C escapes could easily change that by
    // mistake.
    EXPECT_EQ(kOk.toHex(), "4f4b5c6e");
    EXPECT_EQ(kNok.toHex(), "4e4f4b5c6e");
}

// parseHttp also sees the bytes so far: without the blank line that ends the head it answers
// NeedMore, unless what has arrived is already over a limit. With a length of 3 and "abcdef" sent,
// the body is "abc" and the surplus is left out. In chunks, sizes are hexadecimal and an extension
// after ';' is skipped, so sizes 3 and A give 3 + 10 = 13 bytes. A size of 10001 is 65537 bytes,
// one past 64 KiB, and is refused before its data arrives.
TEST(Parsers, HttpRequests)
{
    struct Case {
        QByteArray in;
        HttpRequest::State state;
        // Checked for each state: a body that is still short, or whose chunks turn out malformed,
        // must come back empty rather than in part.
        QByteArray body;
    } cases[] = {
        {"GET / HTTP/1.1\r\nHost: a\r\n\r\n", HttpRequest::Complete, ""},
        {"GET / HTTP/1.1\r\nHost: a\r\n", HttpRequest::NeedMore, ""},
        {"POST /x HTTP/1.1\r\nContent-Length: 3\r\n\r\nabcdef", HttpRequest::Complete, "abc"},
        {"POST /x HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc", HttpRequest::NeedMore, ""},  // short: waits, time ends it
        {"POST /x HTTP/1.1\r\n\r\nabc", HttpRequest::NoLength, ""},
        {"POST /x HTTP/1.1\r\nContent-Length: -1\r\n\r\n", HttpRequest::Bad, ""},
        {"POST /x HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", HttpRequest::Bad, ""},
        {"POST /x HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", HttpRequest::Bad, ""},
        {"POST /x HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", HttpRequest::Bad, ""},
        {"POST /x HTTP/1.1\r\nContent-Length: 9999999\r\n\r\n", HttpRequest::TooLarge, ""},
        // A body in chunks: read to its last chunk and trailers, bounded as
        // a body with its length is; other codings are not read.
        {"POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", HttpRequest::NeedMore, ""},
        {"POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\nA;x=y\r\n0123456789\r\n0\r\n\r\n",
         HttpRequest::Complete, "abc0123456789"},
        {"POST /x HTTP/1.1\r\nTransfer-Encoding: Chunked\r\n\r\n2\r\nab\r\n0\r\nX-T: 1\r\n\r\n", HttpRequest::Complete,
         "ab"},
        {"POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n", HttpRequest::NeedMore, ""},
        {"POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nab", HttpRequest::NeedMore, ""},
        {"POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabcd\r\n0\r\n\r\n", HttpRequest::Bad, ""},
        {"POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n0\r\n\r\n", HttpRequest::Bad, ""},
        {"POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFFFFF\r\n", HttpRequest::TooLarge, ""},
        {"POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n10001\r\n", HttpRequest::TooLarge, ""},
        {"POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n3\r\nabc\r\n0\r\n\r\n",
         HttpRequest::Bad, ""},
        {"POST /x HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", HttpRequest::NotHandled, ""},
        {"POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n", HttpRequest::NotHandled, ""},
        {"GET / HTTP/1.1 extra\r\n\r\n", HttpRequest::Bad, ""},
        {"GET /\r\n\r\n", HttpRequest::Bad, ""},
        {"get / HTTP/1.1\r\n\r\n", HttpRequest::Bad, ""},
        {"GET / HTTP/1.1\r\nno colon\r\n\r\n", HttpRequest::Bad, ""},
        {"GET / HTTP/1.1\nHost: a\r\n\r\n", HttpRequest::Bad, ""},
        {"GET / HTTP/1.1\r\n" + QByteArray(20000, 'a'), HttpRequest::TooLarge, ""},
        {QByteArray(1024 * 1024, 'G'), HttpRequest::TooLarge, ""},
    };
    for (const Case &c : cases) {
        const HttpRequest r = parseHttp(c.in);
        EXPECT_EQ(r.state, c.state) << show(c.in.left(80));
        EXPECT_EQ(r.body, c.body) << show(c.in.left(80));
    }
    // A hundred tiny headers make a head of 908 bytes in all, far less than the 20000-byte row
    // above, so this tests the bound on the number of headers and not the one on size.
    QByteArray many = "GET / HTTP/1.1\r\n";
    for (int i = 0; i < 100; ++i)
        many += "X-" + QByteArray::number(i) + ": v\r\n";
    EXPECT_EQ(parseHttp(many + "\r\n").state, HttpRequest::TooLarge);
    // A header name is found whatever its case, while its value loses the blanks around it and
    // keeps its own capitals.
    const HttpRequest r = parseHttp("GET /a HTTP/1.1\r\nHOST:  Example:2080 \r\n\r\n");
    EXPECT_EQ(r.header("host"), "Example:2080");
    EXPECT_EQ(r.target, "/a");
}

// pathParts drops the query, splits at '/' and decodes the escapes; a trailing slash leaves an
// empty last part, and "/" alone is one empty part. Dot parts are refused whether written plainly
// or as %2e, as are a backslash, a NUL, a broken escape, text that is not UTF-8, an empty leading
// part and a path without its first slash.
TEST(Parsers, PathsFormsAndEscaping)
{
    struct Path {
        QByteArray in;
        bool ok;
        // Empty for each refused path: no parts found before the fault are handed back.
        QStringList parts;
    } paths[] = {
        {"/", true, {""}},
        {"/default.html", true, {"default.html"}},
        {"/My%20Page.html", true, {"My Page.html"}},
        {"/forms/", true, {"forms", ""}},
        {"/a.html?x=1", true, {"a.html"}},
        {"/../x", false, {}},
        {"/%2e%2e/x", false, {}},
        {"/a/%2E%2E/%2e%2e/x", false, {}},
        {"/a/./b", false, {}},
        {"/a%5c..%5cb", false, {}},
        {"/a%00.html", false, {}},
        {"/a%", false, {}},
        {"/a%4", false, {}},
        {"/a%zz", false, {}},
        {"/%ff.html", false, {}},
        {"//etc/passwd", false, {}},
        {"x.html", false, {}},
    };
    for (const Path &p : paths) {
        // Starts as the opposite of what is expected, so a pathParts that never set the flag would
        // fail the row.
        bool ok = !p.ok;
        EXPECT_EQ(pathParts(p.in, &ok), p.parts) << show(p.in);
        EXPECT_EQ(ok, p.ok) << show(p.in);
    }
    // Forms are read more leniently than paths: '+' becomes a space, and a '%' without its two
    // digits stays as text where a path would be refused. The fields keep the order they were sent
    // in.
    const auto fields = formFields("action=bookout&userid=U+1&itemid=%3Cb%3E&dueback=01%2f02%2f2025&send=Book&bad=%");
    // An assertion that stops the test, since the lines below index up to field 5.
    ASSERT_EQ(fields.size(), 6);
    EXPECT_EQ(fields[1].second, "U 1");
    EXPECT_EQ(fields[2].second, "<b>");
    EXPECT_EQ(fields[3].second, "01/02/2025");
    EXPECT_EQ(fields[4], (QPair<QString, QString>{"send", "Book"}));
    EXPECT_EQ(fields[5].second, "%");
    // Both kinds of quote are escaped, so the result can also stand inside an attribute value
    // quoted either way.
    EXPECT_EQ(htmlEscape("<b a=\"1\">&'"), "&lt;b a=&quot;1&quot;&gt;&amp;&#39;");
}

// A line is name|statement or name|from|to|statement, ended by CR LF; what follows that end is
// ignored. The rows count from 1 on the wire and from 0 in the result, so 11|20 becomes 10 and 19.
// A bound that is not a positive number falls back to its default, 0 or 99: 0|1 gives 0 and 0,
// -5|0 gives 0 and 99. A '|' inside the statement counts as a separator even within quotes, so
// "a|b|select 'x'||'y'" has five fields and is a Syntax error.
TEST(Parsers, ShareLines)
{
    struct Case {
        QByteArray in;
        ShareLine::State state;
        int first, last;
        QString statement;
    } cases[] = {
        {"halvxitems|select 1\r\n", ShareLine::Complete, 0, 99, "select 1"},
        {"halvxitems|select 1\r\nmore", ShareLine::Complete, 0, 99, "select 1"},
        {"halvxitems|select 1", ShareLine::NeedMore, 0, 99, ""},
        {"halvxitems|select 1\n", ShareLine::NeedMore, 0, 99, ""},
        {"halvxitems|11|20|select 1\r\n", ShareLine::Complete, 10, 19, "select 1"},
        {"halvxitems|0|1|select 1\r\n", ShareLine::Complete, 0, 0, "select 1"},
        {"halvxitems|-5|0|select 1\r\n", ShareLine::Complete, 0, 99, "select 1"},
        {"halvxitems|x|-3|select 1\r\n", ShareLine::Complete, 0, 99, "select 1"},
        {"halvxitems|1|y|select 1\r\n", ShareLine::Complete, 0, 99, "select 1"},
        {"GET / HTTP/1.1\r\n", ShareLine::Syntax, 0, 99, ""},
        {"a|b|select 'x'||'y'\r\n", ShareLine::Syntax, 0, 99, ""},
        {"a|1|2|select 'x'||'y'\r\n", ShareLine::Syntax, 0, 99, ""},
        {QByteArray(70 * 1024, 'a'), ShareLine::TooLong, 0, 99, ""},
        // A CR alone is part of the line; text past ASCII, and bytes that
        // are not UTF-8, read as the whole line decoded reads them.
        {"halvxitems|select 'a\rb'\r\n", ShareLine::Complete, 0, 99, "select 'a\rb'"},
        {"halvxitems|select 'Gr\xc3\xbc\xc3\x9f'\r\n", ShareLine::Complete, 0, 99,
         QString::fromUtf8("select 'Gr\xc3\xbc\xc3\x9f'")},
        {"halvxitems|select '\xe2\x82'\r\n", ShareLine::Complete, 0, 99, QString::fromUtf8("select '\xe2\x82'")},
        {"halvxitems|3|\xc3\xa9|select '\xe2\x82|'\r\n", ShareLine::Syntax, 0, 99, ""},
        {"halvxitems|3|\xc3\xa9|select '\xe2'\r\n", ShareLine::Complete, 2, 99, QString::fromUtf8("select '\xe2'")},
        {"h\xc3\xa9|select 1\r\n", ShareLine::Complete, 0, 99, "select 1"},
    };
    for (const Case &c : cases) {
        const ShareLine r = parseShareLine(c.in);
        EXPECT_EQ(r.state, c.state) << show(c.in.left(60));
        // Range and statement are compared for complete lines alone; in the other rows those
        // columns are mere fillers.
        if (r.state == ShareLine::Complete) {
            EXPECT_EQ(r.first, c.first) << show(c.in);
            EXPECT_EQ(r.last, c.last) << show(c.in);
            EXPECT_EQ(r.statement, c.statement) << show(c.in);
        }
    }
    // '|' and CR separate values and rows in a reply, as in "120|\r", so within a value they go
    // out as %7C and %0D. The outer blanks and the character U+00C2 are dropped.
    EXPECT_EQ(shareValue(QString::fromUtf8("  a|b\rc\xc3\x82 ")), "a%7Cb%0Dc");
}

// statementProblem returns an empty text for a statement it accepts. One closing semicolon with
// blanks after it is allowed, and semicolons or keywords inside quotes or comments do not count;
// an unclosed quote is refused.
TEST(Parsers, OneStatementOnItsDatabase)
{
    struct Case {
        const char *sql;
        Dialect dialect;
        bool accepted;
    } cases[] = {
        {"insert into items (itemfield0) values ('a;b')", Dialect::SQLite, true},
        {"update items set itemfield1 = 'x' -- note; drop\n", Dialect::SQLite, true},
        {"delete from items where itemfield0 = 'A';  ", Dialect::SQLite, true},
        {"delete from items; delete from users", Dialect::SQLite, false},
        {"attach database '/tmp/x.db' as x", Dialect::SQLite, false},
        {"ATTACH '/tmp/x.db' AS x", Dialect::SQLite, false},
        {"vacuum into '/tmp/copy.db'", Dialect::SQLite, false},
        {"insert into items values ('it''s; ok')", Dialect::SQLite, true},
        {"insert into items values ('open", Dialect::SQLite, false},
        {"insert into items values ('a\\'; delete from items; --')", Dialect::MySql, true},
        {"insert into items values ('a\\'); delete from items", Dialect::MySql, false},
        {"load data local infile '/etc/passwd' into table items", Dialect::MySql, false},
        {"update items set itemfield1 = load_file('/etc/passwd')", Dialect::MySql, false},
        {"update items set itemfield1 = 1 /*!50000 ; drop table items */", Dialect::MySql, false},
        {"use mysql", Dialect::MySql, false},
        {"update items set itemfield1 = 'load data'", Dialect::MySql, true},
        {"update items set itemfield1 = 'attach'", Dialect::SQLite, true},
        {"insert into nb select 1 from nb where 1 --\xc2\xa0 ; create database pwned", Dialect::MySql, false},
        {"select 1 --\t; drop table items", Dialect::MySql, true},
        {"select 1 from items\xc2\xa0; drop table items", Dialect::SQLite, false},
        {"create table t (x int) data directory='/tmp/x'", Dialect::MySql, false},
        {"create table t (x int, key (x)) index  directory = '/tmp/x'", Dialect::MySql, false},
        {"update items set itemfield1 = 'data directory'", Dialect::MySql, true},
    };
    // Checks whether a problem is reported, not its wording, so the messages may change freely.
    for (const Case &c : cases)
        EXPECT_EQ(statementProblem(QString::fromUtf8(c.sql), c.dialect).isEmpty(), c.accepted) << c.sql;
}
