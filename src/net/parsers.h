#pragma once
// The requests of the three servers, read from the bytes a peer sent and
// nothing else: no socket, no window, no database. Every reader is bounded
// (it answers Bad or TooLong rather than wait for more than its limit) and
// never throws, so the fuzz targets in fuzz/ drive them directly.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace net {

// ---- Scanner input (6789) ----------------------------------------------------

struct ScanRequest {
    enum State {
        NeedMore, // no line end yet and not quiet long enough
        NotGet,   // another method, or no request line: closed unanswered
        TooLong,  // a line beyond the limit: closed unanswered
        NoScan,   // a GET whose path holds no "scan=": "NOK"
        Scan,     // a GET with a value for the focused field
    };
    State state = NeedMore;
    QString value;
};
// The longest request line the scanner server reads.
constexpr int kScanLineLimit = 8 * 1024;
// Reads the request line (to the first CR or LF; all of it once quiet is
// set, the peer having sent nothing for a while). The path is the text after
// the first space up to the next space; the value runs from its first
// "scan=" (any letter case) up to "&", "=" or the end of the path, taken as
// UTF-8 without decoding. A value that is not UTF-8 or holds a control
// character is NoScan: nothing the peer sends becomes a line end or a
// control code in a field.
ScanRequest parseScan(const QByteArray &buffer, bool quiet);

// True when a scan request carries a browser's marks of a request from a
// page of another site: Sec-Fetch-Site other than "none" or "same-origin",
// an Origin, or a Referer naming anything but this server (the server has
// no pages, so nothing but a hand-typed address or a scanner is its own).
// The headers are those after the request line, as far as they came.
// The header lines of a request after its first line, up to the blank line
// that ends them: each name in lower case with its value, both trimmed.
QList<QPair<QByteArray, QByteArray>> headerLines(const QByteArray &buffer);
bool scanCrossSite(const QByteArray &buffer, int port);
// True when the request line says HTTP/1.x and its headers have not ended
// yet (a browser's request: its headers are read before it is answered).
bool scanHeadersPending(const QByteArray &buffer);

// The replies: the letters, a backslash and n (no line feed).
inline const QByteArray kOk = QByteArrayLiteral("OK\\n");
inline const QByteArray kNok = QByteArrayLiteral("NOK\\n");

// ---- HTTP (2080) -------------------------------------------------------------

struct HttpRequest {
    enum State {
        NeedMore,
        Complete,
        Bad,        // 400
        TooLarge,   // 413 (a body) or 431 (the headers)
        NoLength,   // 411: a POST without Content-Length
        NotHandled, // 501: a transfer coding
    };
    State state = NeedMore;
    QByteArray method;  // as sent
    QByteArray target;  // the request target as sent
    QList<QPair<QByteArray, QByteArray>> headers; // names in lower case, values trimmed
    QByteArray body;
    QByteArray header(const char *lowerName) const;
};
constexpr int kHeaderBytesLimit = 16 * 1024;
constexpr int kHeaderCountLimit = 64;
constexpr int kBodyLimit = 64 * 1024;
// Reads one request: the request line and the headers up to the empty line
// (CR LF CR LF), then Content-Length bytes of body. NeedMore until all of
// it arrived.
HttpRequest parseHttp(const QByteArray &buffer);

// Decodes %XX escapes once; "+" becomes a space when plus is set. A "%"
// without two hexadecimal digits after it makes ok false.
QByteArray percentDecode(const QByteArray &text, bool plus, bool *ok = nullptr);
// An application/x-www-form-urlencoded body: every field, in order, name
// and value decoded (a field without "=" has an empty value). The names of
// fields whose decoded value is not UTF-8 or holds a control character go
// to *unclean.
QList<QPair<QString, QString>> formFields(const QByteArray &body, QStringList *unclean = nullptr);

// The folder-relative parts of a request path ("/a/b%20c.html" gives a,
// "b c.html"; a trailing "/" gives a last empty part). Empty with ok false
// when the path does not begin with "/", holds a bad escape, a NUL or other
// control byte, a backslash, or a part "." or "..". A query ("?...") is cut
// off first.
QStringList pathParts(const QByteArray &target, bool *ok);

// Text put into a page: & < > " ' as entities.
QString htmlEscape(const QString &text);

// ---- IP share (2081) ---------------------------------------------------------

struct ShareLine {
    enum State {
        NeedMore,
        TooLong,
        Syntax,   // not 2 or 4 fields
        Complete,
    };
    State state = NeedMore;
    QString database;
    int first = 0;  // 0-based index of the first row wanted
    int last = 99;  // 0-based index of the last row wanted
    QString statement;
};
constexpr int kShareLineLimit = 64 * 1024;
// Reads one line ended by CR LF (bytes after it are ignored). Fields are
// separated by "|": database and statement, or database, startrec, endrec
// and statement. startrec below 1 starts at the first row; endrec below 1
// (or not a number) ends at the hundredth.
ShareLine parseShareLine(const QByteArray &buffer);

// The syntax reply, as the clients of this protocol know it.
inline const QByteArray kShareSyntax = QByteArrayLiteral("|nvalid Syntax   database|startrec|endrec|sql");

// How a server reads statement text, for the statement check below.
enum class Dialect { SQLite, MySql };
// Empty when the text is one statement that stays on the database it was
// sent to; otherwise why not: a second statement after ";", ATTACH or DETACH
// (SQLite), LOAD DATA, LOAD XML, LOAD_FILE, INTO OUTFILE or DUMPFILE, DATA
// or INDEX DIRECTORY, USE, a NUL,
// comments the server runs ("/*!", "/*M!"), server variables ("@@"),
// statements on the server, its accounts or its code (SET, GRANT, CREATE
// USER, CALL ...), and names qualified by one of otherDatabases or of three
// parts (MySQL). Literals, quoted names and comments are skipped as the
// dialect ends them.
// The session's sql_mode on MariaDB, where it changes how a text is read:
// ANSI_QUOTES makes "..." a quoted name, NO_BACKSLASH_ESCAPES makes a
// backslash in a literal an ordinary character.
struct SqlModes {
    bool ansiQuotes = false;
    bool noBackslashEscapes = false;
};
QString statementProblem(const QString &sql, Dialect dialect, const QStringList &otherDatabases = {},
                         SqlModes modes = {});

// A value of a result row: trimmed, U+00C2 removed, "|" and CR as %7C and
// %0D so that they cannot end a field or a row.
QString shareValue(const QString &value);

} // namespace net
