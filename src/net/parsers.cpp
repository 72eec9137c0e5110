#include "net/parsers.h"

#include <QStringDecoder>

#include <cstring>
#include <optional>

namespace net {

namespace {

// The bytes up to the first CR or LF; found tells whether there was one.
QByteArray firstLine(const QByteArray &buffer, bool *found)
{
    for (qsizetype i = 0; i < buffer.size(); ++i) {
        const char c = buffer.at(i);
        if (c == '\r' || c == '\n') {
            *found = true;
            return buffer.left(i);
        }
    }
    *found = false;
    return buffer;
}

// Strict UTF-8; none for anything else.
std::optional<QString> utf8(const QByteArray &bytes)
{
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decode(bytes);
    if (decode.hasError())
        return std::nullopt;
    return text;
}

bool hasControl(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// ---- Scanner input -----------------------------------------------------------

ScanRequest parseScan(const QByteArray &buffer, bool quiet)
{
    ScanRequest r;
    bool ended = false;
    const QByteArray line = firstLine(buffer, &ended);
    if (line.size() > kScanLineLimit) {
        r.state = ScanRequest::TooLong;
        return r;
    }
    if (!ended && !quiet) {
        r.state = ScanRequest::NeedMore;
        return r;
    }
    const qsizetype space = line.indexOf(' ');
    const QByteArray method = space < 0 ? line : line.left(space);
    if (method.compare("GET", Qt::CaseInsensitive) != 0) {
        r.state = ScanRequest::NotGet;
        return r;
    }
    QByteArray path;
    if (space >= 0) {
        path = line.mid(space + 1);
        const qsizetype end = path.indexOf(' ');
        if (end >= 0)
            path.truncate(end);
    }
    const qsizetype at = path.toLower().indexOf("scan=");
    if (at < 0) {
        r.state = ScanRequest::NoScan;
        return r;
    }
    QByteArray value = path.mid(at + 5);
    for (qsizetype i = 0; i < value.size(); ++i)
        if (value.at(i) == '&' || value.at(i) == '=') {
            value.truncate(i);
            break;
        }
    const std::optional<QString> text = utf8(value);
    if (!text || hasControl(*text)) {
        r.state = ScanRequest::NoScan;
        return r;
    }
    r.state = ScanRequest::Scan;
    r.value = *text;
    return r;
}

// ---- HTTP ----------------------------------------------------------------------

QByteArray HttpRequest::header(const char *lowerName) const
{
    for (const auto &h : headers)
        if (h.first == lowerName)
            return h.second;
    return {};
}

namespace {

// The chunks of a body from `at` on: each a length in hexadecimal (its
// extensions after ";" let go), CR LF, that many bytes, CR LF; a chunk of
// length 0 and the trailer lines, up to an empty one, end it. NeedMore until
// all of it came; TooLarge once the body passes kBodyLimit; Bad for anything
// else.
HttpRequest readChunked(const QByteArray &buffer, qsizetype at, HttpRequest r)
{
    QByteArray body;
    for (;;) {
        const qsizetype eol = buffer.indexOf("\r\n", at);
        if (eol < 0) {
            r.state = buffer.size() - at > 1024 ? HttpRequest::Bad : HttpRequest::NeedMore;
            return r;
        }
        QByteArray size = buffer.mid(at, eol - at);
        if (const qsizetype ext = size.indexOf(';'); ext >= 0)
            size.truncate(ext);
        size = size.trimmed();
        if (size.isEmpty()) {
            r.state = HttpRequest::Bad;
            return r;
        }
        qint64 n = 0;
        for (const char c : std::as_const(size)) {
            const int d = hexDigit(c);
            if (d < 0) {
                r.state = HttpRequest::Bad;
                return r;
            }
            // Past the bound already: no need to count further.
            n = qMin<qint64>(n * 16 + d, qint64(kBodyLimit) + 1);
        }
        at = eol + 2;
        if (n == 0)
            break;
        if (body.size() + n > kBodyLimit) {
            r.state = HttpRequest::TooLarge;
            return r;
        }
        if (buffer.size() - at < n + 2) {
            r.state = HttpRequest::NeedMore;
            return r;
        }
        if (buffer.mid(at + n, 2) != "\r\n") {
            r.state = HttpRequest::Bad;
            return r;
        }
        body += buffer.mid(at, n);
        at += n + 2;
    }
    // The trailer lines, let go, up to the empty line.
    for (int lines = 0;; ++lines) {
        const qsizetype eol = buffer.indexOf("\r\n", at);
        if (eol < 0) {
            r.state = buffer.size() - at > kHeaderBytesLimit ? HttpRequest::TooLarge : HttpRequest::NeedMore;
            return r;
        }
        if (eol == at)
            break;
        if (lines >= kHeaderCountLimit || eol - at > kHeaderBytesLimit) {
            r.state = HttpRequest::TooLarge;
            return r;
        }
        at = eol + 2;
    }
    r.body = body;
    r.state = HttpRequest::Complete;
    return r;
}

} // namespace

HttpRequest parseHttp(const QByteArray &buffer)
{
    HttpRequest r;
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        // Headers ended with bare line feeds (a request typed into a tool
        // that sends no CR) never bring the CR LF CR LF waited for: refused
        // at once, not left without a word until the time limit.
        const qsizetype bare = buffer.indexOf("\n\n");
        if (bare >= 0 && bare <= kHeaderBytesLimit) {
            r.state = HttpRequest::Bad;
            return r;
        }
        r.state = buffer.size() > kHeaderBytesLimit ? HttpRequest::TooLarge : HttpRequest::NeedMore;
        return r;
    }
    if (end > kHeaderBytesLimit) {
        r.state = HttpRequest::TooLarge;
        return r;
    }
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    if (lines.size() - 1 > kHeaderCountLimit) {
        r.state = HttpRequest::TooLarge;
        return r;
    }
    r.state = HttpRequest::Bad;
    for (const QByteArray &l : lines)
        if (!l.endsWith('\r') && &l != &lines.last())
            return r;
    const QList<QByteArray> parts = lines.first().split(' ');
    if (parts.size() != 3 || parts[0].isEmpty() || parts[1].isEmpty() || !parts[2].startsWith("HTTP/1."))
        return r;
    for (char c : parts[0])
        if (c < 'A' || c > 'Z')
            return r;
    r.method = parts[0];
    r.target = parts[1];
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].endsWith('\r') ? lines[i].chopped(1) : lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return r;
        const QByteArray name = line.left(colon).toLower();
        for (char c : name)
            if (c <= ' ' || c >= 0x7f)
                return r;
        r.headers.append({name, line.mid(colon + 1).trimmed()});
    }
    // A body sent in chunks, as a client sends one whose length it does not
    // know beforehand (Python's http.client and requests given a file or a
    // generator): its chunks are read up to the same bound as a body sent
    // with its length. Any other coding is not read; a request giving both a
    // coding and a length, which two readers may take as two requests, is
    // refused.
    int codings = 0;
    bool chunked = false;
    for (const auto &h : r.headers) {
        if (h.first != "transfer-encoding")
            continue;
        ++codings;
        chunked = h.second.compare("chunked", Qt::CaseInsensitive) == 0;
    }
    if (codings > 1 || (codings == 1 && !chunked)) {
        r.state = HttpRequest::NotHandled;
        return r;
    }
    if (chunked) {
        for (const auto &h : r.headers)
            if (h.first == "content-length")
                return r;
        if (r.method != "POST") {
            r.state = HttpRequest::Complete;
            return r;
        }
        return readChunked(buffer, end + 4, r);
    }
    qint64 length = 0;
    int lengths = 0;
    for (const auto &h : r.headers) {
        if (h.first != "content-length")
            continue;
        ++lengths;
        if (h.second.isEmpty() || h.second.size() > 12)
            return r;
        for (char c : h.second)
            if (c < '0' || c > '9')
                return r;
        length = h.second.toLongLong();
    }
    if (lengths > 1)
        return r;
    if (r.method == "POST" && lengths == 0) {
        r.state = HttpRequest::NoLength;
        return r;
    }
    // Only a form's body is read. A page asked for with a length and no
    // body (a client that sends "Content-Length" on every request) is
    // answered at once: waiting for bytes that never come held the browser
    // at a blank page until the time limit. Each connection ends with its
    // answer, so a body that does follow is never read as a request.
    if (r.method != "POST") {
        r.state = HttpRequest::Complete;
        return r;
    }
    if (length > kBodyLimit) {
        r.state = HttpRequest::TooLarge;
        return r;
    }
    const qsizetype bodyAt = end + 4;
    if (buffer.size() - bodyAt < length) {
        r.state = HttpRequest::NeedMore;
        return r;
    }
    r.body = buffer.mid(bodyAt, length);
    r.state = HttpRequest::Complete;
    return r;
}

QByteArray percentDecode(const QByteArray &text, bool plus, bool *ok)
{
    QByteArray out;
    out.reserve(text.size());
    bool good = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text.at(i);
        if (c == '%') {
            const int hi = i + 1 < text.size() ? hexDigit(text.at(i + 1)) : -1;
            const int lo = i + 2 < text.size() ? hexDigit(text.at(i + 2)) : -1;
            if (hi < 0 || lo < 0) {
                good = false;
                out.append(c);
                continue;
            }
            out.append(char(hi * 16 + lo));
            i += 2;
        } else if (c == '+' && plus) {
            out.append(' ');
        } else {
            out.append(c);
        }
    }
    if (ok)
        *ok = good;
    return out;
}

QList<QPair<QString, QString>> formFields(const QByteArray &body, QStringList *unclean)
{
    QList<QPair<QString, QString>> fields;
    if (body.isEmpty())
        return fields;
    for (const QByteArray &field : body.split('&')) {
        const qsizetype eq = field.indexOf('=');
        const QByteArray name = eq < 0 ? field : field.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : field.mid(eq + 1);
        const QByteArray bytes = percentDecode(value, true);
        fields.append({QString::fromUtf8(percentDecode(name, true)), QString::fromUtf8(bytes)});
        if (unclean) {
            const std::optional<QString> text = utf8(bytes);
            if (!text || hasControl(*text))
                *unclean << fields.last().first;
        }
    }
    return fields;
}

bool scanHeadersPending(const QByteArray &buffer)
{
    const qsizetype eol = buffer.indexOf('\n');
    if (eol < 0)
        return false;
    const QByteArray line = buffer.left(eol).trimmed();
    if (!line.contains(" HTTP/1."))
        return false;
    return !buffer.contains("\r\n\r\n") && !buffer.contains("\n\n");
}

QList<QPair<QByteArray, QByteArray>> headerLines(const QByteArray &buffer)
{
    QList<QPair<QByteArray, QByteArray>> out;
    const qsizetype eol = buffer.indexOf('\n');
    if (eol < 0)
        return out;
    for (const QByteArray &raw : buffer.mid(eol + 1).split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            break;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        out.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }
    return out;
}

bool scanCrossSite(const QByteArray &buffer, int port)
{
    const QByteArray own = ":" + QByteArray::number(port);
    // The server's own address, as a referer may name it.
    const auto ownUrl = [&own](const QByteArray &url) {
        const QByteArray lower = url.toLower();
        for (const char *host : {"http://127.0.0.1", "http://localhost", "http://[::1]"}) {
            const QByteArray base = host + own;
            if (lower == base || lower.startsWith(base + "/"))
                return true;
        }
        return false;
    };
    for (const auto &[name, value] : headerLines(buffer)) {
        if (name == "sec-fetch-site" && value.toLower() != "none" && value.toLower() != "same-origin")
            return true;
        if (name == "origin" && !ownUrl(value))
            return true;
        if (name == "referer" && !ownUrl(value))
            return true;
    }
    return false;
}

QStringList pathParts(const QByteArray &target, bool *ok)
{
    *ok = false;
    QByteArray path = target;
    const qsizetype query = path.indexOf('?');
    if (query >= 0)
        path.truncate(query);
    if (!path.startsWith('/'))
        return {};
    bool decoded = true;
    const QByteArray bytes = percentDecode(path, false, &decoded);
    if (!decoded)
        return {};
    const std::optional<QString> text = utf8(bytes);
    if (!text || hasControl(*text) || text->contains(QLatin1Char('\\')))
        return {};
    QStringList parts = text->mid(1).split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &p = parts.at(i);
        if (p == QLatin1String(".") || p == QLatin1String(".."))
            return {};
        // An empty part inside the path ("//") names nothing.
        if (p.isEmpty() && i + 1 < parts.size())
            return {};
    }
    *ok = true;
    return parts;
}

QString htmlEscape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// ---- IP share ------------------------------------------------------------------

namespace {

// A window edge as the protocol writes it: the leading digits (with a sign);
// anything else is 0.
int windowEdge(const QString &field)
{
    bool ok = false;
    const qlonglong n = field.trimmed().toLongLong(&ok);
    if (!ok)
        return 0;
    return int(qBound<qlonglong>(-1000000000LL, n, 1000000000LL));
}

} // namespace

ShareLine parseShareLine(const QByteArray &buffer)
{
    ShareLine r;
    // The first CR LF ends the line. Looked for by its CR: a search for the
    // two bytes together set up a whole substring search for every line.
    qsizetype end = -1;
    const char *b = buffer.constData();
    const qsizetype size = buffer.size();
    for (const char *cr = static_cast<const char *>(std::memchr(b, '\r', size_t(size))); cr;
         cr = static_cast<const char *>(std::memchr(cr + 1, '\r', size_t(size - (cr + 1 - b))))) {
        if (cr + 1 < b + size && cr[1] == '\n') {
            end = cr - b;
            break;
        }
    }
    if (end < 0) {
        r.state = size > kShareLineLimit ? ShareLine::TooLong : ShareLine::NeedMore;
        return r;
    }
    if (end > kShareLineLimit) {
        r.state = ShareLine::TooLong;
        return r;
    }
    // The fields between the "|" at bars (count of them), each made by
    // field(from, size).
    qsizetype bars[3];
    int count = 0;
    auto fields = [&](auto field) {
        if (count == 1) {
            r.database = field(0, bars[0]);
            r.statement = field(bars[0] + 1, -1);
        } else if (count == 3) {
            r.database = field(0, bars[0]);
            r.statement = field(bars[2] + 1, -1);
            const int start = windowEdge(field(bars[0] + 1, bars[1] - bars[0] - 1));
            const int stop = windowEdge(field(bars[1] + 1, bars[2] - bars[1] - 1));
            r.first = qMax(0, start - 1);
            r.last = stop >= 1 ? stop - 1 : 99;
        } else {
            return false;
        }
        return true;
    };
    // A line of ASCII (the usual one) is cut in its bytes, each field read
    // as it is; any other is decoded whole first (below). Both the test for
    // ASCII (eight bytes at a time) and the search for "|" go by words, not
    // byte by byte.
    quint64 high = 0;
    qsizetype k = 0;
    for (; k + 8 <= end; k += 8) {
        quint64 w;
        std::memcpy(&w, b + k, 8);
        high |= w;
    }
    for (; k < end; ++k)
        high |= uchar(b[k]);
    const bool ascii = (high & 0x8080808080808080ULL) == 0;
    if (ascii) {
        for (const char *bar = static_cast<const char *>(std::memchr(b, '|', size_t(end))); bar;
             bar = static_cast<const char *>(std::memchr(bar + 1, '|', size_t(end - (bar + 1 - b))))) {
            if (count == 3) {
                r.state = ShareLine::Syntax;
                return r;
            }
            bars[count++] = bar - b;
        }
        if (!fields([&](qsizetype from, qsizetype size) {
                return QString::fromLatin1(b + from, size < 0 ? end - from : size);
            })) {
            r.state = ShareLine::Syntax;
            return r;
        }
        r.state = ShareLine::Complete;
        return r;
    }
    // Bytes that are not UTF-8 reach the database as replacement characters.
    // The whole line is decoded before it is cut at its "|", so that a field
    // reads as it did in the line.
    const QString text = QString::fromUtf8(QByteArrayView(b, end));
    const QChar *c = text.constData();
    const qsizetype n = text.size();
    count = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (c[i] != QLatin1Char('|'))
            continue;
        if (count == 3) {
            r.state = ShareLine::Syntax;
            return r;
        }
        bars[count++] = i;
    }
    if (!fields([&](qsizetype from, qsizetype size) { return QString(c + from, size < 0 ? n - from : size); })) {
        r.state = ShareLine::Syntax;
        return r;
    }
    r.state = ShareLine::Complete;
    return r;
}

namespace {

// The blanks between a statement's words as each server's reader takes
// them: ASCII only. A no-break space or any other character past ASCII is
// part of a name on both servers, never a separator.
bool asciiBlank(char16_t u) { return u == ' ' || u == '\t' || u == '\n' || u == '\r' || u == '\f' || u == '\v'; }

// A character of a name (an unquoted word) as both servers read it.
bool nameCharacter(char16_t u)
{
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '$' ||
           u >= 0x80;
}

} // namespace

QString statementProblem(const QString &sql, Dialect dialect, const QStringList &otherDatabases, SqlModes modes)
{
    const bool my = dialect == Dialect::MySql;
    QStringList words;
    bool ended = false; // a ";" was met
    const qsizetype n = sql.size();
    auto more = [&] { return QStringLiteral("Only one statement is run on each line"); };
    // Both servers stop reading at a NUL (SQLite) or read past it where the
    // check would not (a MariaDB comment): a statement holding one is not run.
    if (sql.contains(QChar(0)))
        return QStringLiteral("The statement holds a NUL character");
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql.at(i);
        const char16_t u = c.unicode();
        if (asciiBlank(u)) {
            ++i;
            continue;
        }
        if (ended)
            return more();
        if (u == ';') {
            ended = true;
            ++i;
            continue;
        }
        // Comments. On MariaDB "--" opens one only before an ASCII blank or
        // control character (or at the end): "--" before anything else,
        // a no-break space too, is minus minus.
        if (u == '-' && i + 1 < n && sql.at(i + 1) == QLatin1Char('-') &&
            (!my || i + 2 >= n || sql.at(i + 2).unicode() <= 0x20 || sql.at(i + 2).unicode() == 0x7f)) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (my && u == '#') {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (u == '/' && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            // MySQL runs the text of "/*!" comments, MariaDB also of "/*M!".
            if (my && i + 2 < n &&
                (sql.at(i + 2) == QLatin1Char('!') ||
                 (sql.at(i + 2).toUpper() == QLatin1Char('M') && i + 3 < n && sql.at(i + 3) == QLatin1Char('!'))))
                return QStringLiteral("Comments that the server runs are not accepted");
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            if (close < 0)
                return QStringLiteral("The statement has an unclosed comment");
            i = close + 2;
            continue;
        }
        // Literals and quoted names: skipped whole. On MariaDB "..." is a
        // name under ANSI_QUOTES, and a backslash escapes nothing under
        // NO_BACKSLASH_ESCAPES; the session's sql_mode says which.
        if (u == '\'' || u == '"' || u == '`' || (!my && u == '[')) {
            const QChar closing = u == '[' ? QLatin1Char(']') : c;
            const bool quotedName = u == '`' || u == '[' || (my && u == '"' && modes.ansiQuotes);
            const bool backslash = my && !quotedName && (u == '\'' || u == '"') && !modes.noBackslashEscapes;
            qsizetype j = i + 1;
            bool closed = false;
            while (j < n) {
                const QChar d = sql.at(j);
                if (backslash && d == QLatin1Char('\\')) {
                    j += 2;
                    continue;
                }
                if (d == closing) {
                    if (u != '[' && j + 1 < n && sql.at(j + 1) == closing) {
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                ++j;
            }
            if (!closed)
                return QStringLiteral("The statement has an unclosed quote");
            // A quoted name stands as its name; a literal as nothing.
            if (quotedName) {
                const QString doubled = QString(closing) + closing;
                words << sql.mid(i + 1, j - i - 2).replace(doubled, QString(closing)).toUpper();
            } else {
                words << QString();
            }
            i = j;
            continue;
        }
        if (nameCharacter(u)) {
            qsizetype j = i;
            while (j < n && nameCharacter(sql.at(j).unicode()))
                ++j;
            words << sql.mid(i, j - i).toUpper();
            i = j;
            continue;
        }
        // MySQL's server variables (@@datadir, @@global.x) describe the
        // server, not the database.
        if (my && u == '@' && i + 1 < n && sql.at(i + 1) == QLatin1Char('@'))
            return QStringLiteral("Server variables are not accepted");
        words << QString(c);
        ++i;
    }
    if (my && !words.isEmpty()) {
        // Statements about the server, its accounts and its code, not the
        // records of this database.
        static const QStringList serverWords{
            QStringLiteral("SET"),      QStringLiteral("GRANT"),     QStringLiteral("REVOKE"),
            QStringLiteral("FLUSH"),    QStringLiteral("KILL"),      QStringLiteral("SHUTDOWN"),
            QStringLiteral("INSTALL"),  QStringLiteral("UNINSTALL"), QStringLiteral("CALL"),
            QStringLiteral("PREPARE"),  QStringLiteral("EXECUTE"),   QStringLiteral("DEALLOCATE"),
            QStringLiteral("HANDLER"),  QStringLiteral("DO"),        QStringLiteral("LOCK"),
            QStringLiteral("UNLOCK"),   QStringLiteral("START"),     QStringLiteral("BEGIN"),
            QStringLiteral("COMMIT"),   QStringLiteral("ROLLBACK"),  QStringLiteral("SAVEPOINT"),
            QStringLiteral("RELEASE"),  QStringLiteral("XA"),        QStringLiteral("RESET"),
            QStringLiteral("PURGE"),    QStringLiteral("CHANGE"),    QStringLiteral("BINLOG"),
            QStringLiteral("CACHE"),    QStringLiteral("RENAME"),    QStringLiteral("BACKUP"),
        };
        if (serverWords.contains(words.first()))
            return QStringLiteral("Statements on the server itself are not accepted");
        static const QStringList objectWords{QStringLiteral("CREATE"), QStringLiteral("ALTER"), QStringLiteral("DROP")};
        static const QStringList tableWords{QStringLiteral("TABLE"),    QStringLiteral("INDEX"),
                                            QStringLiteral("UNIQUE"),   QStringLiteral("FULLTEXT"),
                                            QStringLiteral("SPATIAL"),  QStringLiteral("TEMPORARY"),
                                            QStringLiteral("IGNORE"),   QStringLiteral("ONLINE")};
        if (objectWords.contains(words.first()) && !tableWords.contains(words.value(1)))
            return QStringLiteral("Statements on the server itself are not accepted");
    }
    for (qsizetype k = 0; k < words.size(); ++k) {
        const QString &w = words.at(k);
        const QString next = k + 1 < words.size() ? words.at(k + 1) : QString();
        if (!my && (w == QLatin1String("ATTACH") || w == QLatin1String("DETACH")))
            return QStringLiteral("Statements on other database files are not accepted");
        if (!my && w == QLatin1String("VACUUM") && words.contains(QLatin1String("INTO")))
            return QStringLiteral("Statements that write files are not accepted");
        if (my && w == QLatin1String("LOAD") && (next == QLatin1String("DATA") || next == QLatin1String("XML")))
            return QStringLiteral("Statements that read files are not accepted");
        if (my && w == QLatin1String("LOAD_FILE"))
            return QStringLiteral("Statements that read files are not accepted");
        // The server's named locks are shared by every account: the desk
        // takes one for each user it books for, and a peer holding it, even
        // in a query of read-only mode, would keep the desk waiting.
        static const QStringList namedLocks{QStringLiteral("GET_LOCK"), QStringLiteral("RELEASE_LOCK"),
                                            QStringLiteral("RELEASE_ALL_LOCKS"), QStringLiteral("IS_FREE_LOCK"),
                                            QStringLiteral("IS_USED_LOCK")};
        if (my && namedLocks.contains(w))
            return QStringLiteral("The server's named locks are not accepted");
        if (my && w == QLatin1String("INTO") && (next == QLatin1String("OUTFILE") || next == QLatin1String("DUMPFILE")))
            return QStringLiteral("Statements that write files are not accepted");
        // A table's files put where the statement says: the server writes
        // there with its own rights.
        if (my && (w == QLatin1String("DATA") || w == QLatin1String("INDEX")) && next == QLatin1String("DIRECTORY"))
            return QStringLiteral("Statements that write files are not accepted");
        if (my && k == 0 && w == QLatin1String("USE"))
            return QStringLiteral("Statements on other databases are not accepted");
        // A qualified name: a database's name before a table's, or three
        // parts (database, table, column).
        if (my && !w.isEmpty() && next == QLatin1String(".")) {
            const bool three = k + 3 < words.size() && words.at(k + 3) == QLatin1String(".") &&
                               !words.at(k + 2).isEmpty() && words.at(k + 2) != QLatin1String("*");
            if (three || otherDatabases.contains(w, Qt::CaseInsensitive))
                return QStringLiteral("Statements on other databases are not accepted");
        }
    }
    return {};
}

QString shareValue(const QString &value)
{
    QString v = value.trimmed();
    v.remove(QChar(0x00C2));
    v.replace(QLatin1Char('|'), QLatin1String("%7C"));
    v.replace(QLatin1Char('\r'), QLatin1String("%0D"));
    return v;
}

} // namespace net
