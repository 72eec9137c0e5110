/*
 * Turns the raw bytes of two kinds of handheld device into scan-list text or codes, and builds the
 * short commands sent to them. parseDump recognises the form of a portable reader's dump and hands
 * its CR-separated lines to parseTextForm or parseXmlForm, which start from a stamp and move a
 * running time on by hexadecimal offsets. parseTerminalReply walks length-prefixed binary records
 * instead. Nothing is carried from one call to the next, so a caller still collecting bytes passes
 * the whole of what has arrived, not just the newest piece.
 */
#include "devices/handheld/parsers.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

namespace handheld {

const char *const kDumpError = "Error Retrieving Data, please do not scan while reader is plugged in";
const char *const kNoData = "No Data To Download";

namespace {

constexpr Qt::CaseSensitivity ci = Qt::CaseInsensitive;

// The dump is one character per byte.
QString bytesText(const QByteArray &bytes) { return QString::fromLatin1(bytes); }

// A pair of the stamp read from its leading digits; no digit gives 0.
int pairValue(const QString &stamp, int at)
{
    // Stops at the first character that is no digit, so "4x" gives 4 and "x4" gives 0.
    int v = 0;
    for (int i = at; i < at + 2 && i < stamp.size() && stamp.at(i).isDigit(); ++i)
        v = v * 10 + stamp.at(i).digitValue();
    return v;
}

// The running time is plain wall-clock arithmetic: kept as UTC so that an
// offset never meets a daylight-saving change.
QDateTime wallClock(const QDate &date, const QTime &time) { return QDateTime(date, time, Qt::UTC); }

QString stampedLine(const QDateTime &running, const QString &code)
{
    // The code goes last, so a comma inside it shifts neither the date nor the time.
    return QLocale::system().toString(running.date(), QLocale::ShortFormat) + QLatin1Char(',') +
           longtime(running.time()) +
           QLatin1Char(',') + code + kCR;
}

// The index of the first line from `from` on that holds the end sign; -1
// when none does.
int endLine(const QStringList &lines, int from, const QString &sign)
{
    for (int i = from; i < lines.size(); ++i)
        if (lines.at(i).contains(sign, ci))
            return i;
    return -1;
}

// Counts from 1, while the loops below index from 0: lineAt(lines, 4) is lines.at(3), and a loop
// from 5 begins at the sixth line. Outside the list it gives an empty text, so a dump that is too
// short ends as a refused stamp.
QString lineAt(const QStringList &lines, int n) { return n >= 1 && n <= lines.size() ? lines.at(n - 1) : QString(); }

DumpResult refused(DumpResult::Form form)
{
    DumpResult r;
    r.form = form;
    r.message = QString::fromLatin1(kDumpError);
    return r;
}

DumpResult parseTextForm(const QStringList &lines)
{
    const QDateTime base = stampTime(field(lineAt(lines, 4), QLatin1Char(':'), 2));
    const int end = endLine(lines, 5, QStringLiteral("Download Done"));
    // Without an end line the dump may have been cut short, so it is refused whole and no partial
    // list is returned.
    if (!base.isValid() || end < 0)
        return refused(DumpResult::Text);
    QDateTime running = base;
    QString out;
    for (int i = 5; i < end; ++i) {
        const QString &line = lines.at(i);
        const qint32 offset = hexOffset(field(line, QChar(17), 2));
        // Offsets here are in 250ths of a second, each counted from the line before: "1F4" is 500
        // and adds 2 seconds. The division drops the remainder.
        running = running.addSecs(offset / 250);
        const QString first = field(line, QChar(17), 1);
        // The first two characters are not part of the code; a field with nothing after them still
        // gives a line, with an empty code.
        out += stampedLine(running, first.size() < 2 ? QString() : first.mid(2));
    }
    DumpResult r;
    r.form = DumpResult::Text;
    r.ok = true;
    r.scanList = out;
    return r;
}

// An attribute's text as the reader scanned it: an XML writer puts "&", "<",
// ">" and quotes in a value as references, and any character as "&#N;" or
// "&#xH;". A reference it does not know is left as it stands.
QString xmlText(const QString &value)
{
    if (!value.contains(QLatin1Char('&')))
        return value;
    static const QList<QPair<QString, QChar>> named = {
        {QStringLiteral("amp"), QLatin1Char('&')},   {QStringLiteral("lt"), QLatin1Char('<')},
        {QStringLiteral("gt"), QLatin1Char('>')},    {QStringLiteral("quot"), QLatin1Char('"')},
        {QStringLiteral("apos"), QLatin1Char('\'')},
    };
    QString out;
    qsizetype at = 0;
    while (at < value.size()) {
        const qsizetype semi = value.at(at) == QLatin1Char('&') ? value.indexOf(QLatin1Char(';'), at + 1) : -1;
        // The longest valid numeric references, such as "&#x10FFFF;", have their semicolon 9
        // places after the ampersand. A semicolon more than 10 away belongs to other text, so the
        // ampersand is copied as it is.
        if (semi < 0 || semi - at > 10) {
            out += value.at(at++);
            continue;
        }
        const QString name = value.mid(at + 1, semi - at - 1);
        bool known = false;
        if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code = name.size() > 1 && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X'))
                                  ? name.mid(2).toUInt(&ok, 16)
                                  : name.mid(1).toUInt(&ok, 10);
            // A line end or other control character would split the scan
            // list's line or hide in the code: it stays a reference.
            if (ok && code >= 0x20 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                // Surrogate values are shut out above because they are no characters by
                // themselves; a code past 0xFFFF becomes two QChars here.
                out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
                known = true;
            }
        } else {
            for (const auto &n : named)
                if (n.first == name) {
                    out += n.second;
                    known = true;
                }
        }
        if (known) {
            // Moving past the semicolon keeps decoded text from being decoded again: "&amp;lt;"
            // gives "&lt;", not "<".
            at = semi + 1;
        } else {
            // Only the ampersand is copied, so a reference inside the unknown stretch is still
            // found: "&a&lt;" gives "&a<".
            out += value.at(at++);
        }
    }
    return out;
}

DumpResult parseXmlForm(const QStringList &lines)
{
    const QString stamp = field(field(lineAt(lines, 5), QLatin1Char(' '), 7), QLatin1Char('"'), 2);
    // A zero stamp has month 0 and day 0, which stampTime refuses; the fixed start lets such a
    // dump still be read, its times counted from that moment.
    const QDateTime base = stamp == QLatin1String("000000000000")
                               ? wallClock(QDate(2000, 1, 1), QTime(1, 0, 0))
                               : stampTime(stamp);
    const int end = endLine(lines, 5, QStringLiteral("</device>"));
    if (!base.isValid() || end < 0)
        return refused(DumpResult::Xml);
    // Lines are split at CR alone, so in a CR LF dump each later line begins with the LF. With it
    // this prefix is 14 characters, the length compared below.
    static const QString skipped = QChar(10) + QStringLiteral("<tag type=\"t\"");
    const QString noScan = QStringLiteral("No Scan");
    QDateTime running = base;
    QString out;
    for (int i = 5; i < end; ++i) {
        const QString &line = lines.at(i);
        if (line.contains(QStringLiteral("dt=\""), ci)) {
            if (line.left(14).compare(skipped, ci) == 0)
                continue;
            // Offsets in this form are whole seconds, not 250ths: "3C" adds a minute.
            running = running.addSecs(hexOffset(field(field(line, QLatin1Char(' '), 3), QLatin1Char('"'), 2)));
            QString code = field(line, QLatin1Char('"'), 6);
            // The comparison comes before decoding, so a scanned code sent as "/&gt;" is kept as
            // "/>" and not taken for a missing scan.
            code = code == QLatin1String("/>") ? noScan : xmlText(code);
            out += stampedLine(running, code);
        } else {
            // A line without an offset has no time of its own: its second quoted value is listed
            // alone, with no date or time in front.
            QString code = field(line, QLatin1Char('"'), 4);
            code = code == QLatin1String("/>") ? noScan : xmlText(code);
            out += code + kCR;
        }
    }
    DumpResult r;
    r.form = DumpResult::Xml;
    r.ok = true;
    r.scanList = out;
    return r;
}

} // namespace

QString longtime(const QTime &time)
{
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    // Removes the zone letters with the space around them: "HH:mm:ss t" becomes "HH:mm:ss".
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    format.remove(zone);
    format = format.trimmed();
    if (format.isEmpty())
        format = QStringLiteral("HH:mm:ss");
    return QLocale::system().toString(time, format);
}

QString field(const QString &text, QChar separator, int n)
{
    if (n < 1)
        return {};
    // For field 2 of "a:b:c", start moves to 2 and the next separator is at 3, giving "b". The
    // last field runs to the end of the text.
    qsizetype start = 0;
    for (int i = 1; i < n; ++i) {
        const qsizetype at = text.indexOf(separator, start);
        if (at < 0)
            return {};
        start = at + 1;
    }
    const qsizetype end = text.indexOf(separator, start);
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

qint32 hexOffset(const QString &text)
{
    // Unsigned, so that shifting past 32 bits is well defined: only the last eight digits count.
    // "FFFFFFFF" comes back as -1, which moves a running time backwards.
    quint32 v = 0;
    for (const QChar c : text) {
        const int d = c.isDigit() ? c.digitValue()
                      : (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'))
                          ? c.toLower().unicode() - 'a' + 10
                          : -1;
        if (d < 0)
            break;
        v = (v << 4) | quint32(d);
    }
    return qint32(v);
}

QDateTime stampTime(const QString &stamp)
{
    if (stamp.size() < 12)
        return {};
    // "240131093002" gives 31 January 2024, 09:30:02. Characters after the twelfth are ignored.
    const QDate date(2000 + pairValue(stamp, 0), pairValue(stamp, 2), pairValue(stamp, 4));
    const int h = pairValue(stamp, 6), m = pairValue(stamp, 8), s = pairValue(stamp, 10);
    // Carrying hour 24 or minute 60 into the next unit would date every
    // scan of the dump from a moment the reader never showed.
    if (!date.isValid() || h > 23 || m > 59 || s > 59)
        return {};
    return wallClock(date, QTime(h, m, s));
}

bool dumpEnded(const QByteArray &received)
{
    static const QByteArrayList signs = {QByteArrayLiteral("chk: "), QByteArrayLiteral("download done")};
    // The signs are written in lower case to match this lowered copy; a new sign must be too.
    const QByteArray lower = received.toLower();
    for (const QByteArray &s : signs)
        if (lower.contains(s))
            return true;
    return false;
}

DumpResult parseDump(const QByteArray &received)
{
    if (received.isEmpty()) {
        // Nothing came: the list the user has stays.
        DumpResult r;
        r.message = QString::fromLatin1(kNoData);
        return r;
    }
    const QString text = bytesText(received);
    const QStringList whole = text.split(kCR);
    DumpResult::Form form = DumpResult::Unrecognised;
    if (lineAt(whole, 2).contains(QStringLiteral("Config :5B01"), ci))
        form = DumpResult::Text;
    else if (text.contains(QStringLiteral("</device>"), ci) || text.contains(QStringLiteral("?xml"), ci))
        form = DumpResult::Xml;

    if (form == DumpResult::Unrecognised) {
        // An unknown dump is not refused: its text becomes the scan list, with two words replaced
        // and the STX characters taken out.
        QString passed = text;
        passed.replace(QStringLiteral("Flic"), QStringLiteral("Pellory"), ci);
        passed.replace(QStringLiteral("Microvision"), QStringLiteral("Korvane"), ci);
        passed.remove(QChar(2));
        DumpResult r;
        r.ok = true;
        r.scanList = passed;
        return r;
    }
    // The model word starts the dump proper; what came before it is noise.
    const qsizetype flic = text.indexOf(QStringLiteral("Flic"), 0, ci);
    // The parsers find the stamp by line number, so a CR in the noise would make them read the
    // wrong line.
    const QStringList lines = flic > 0 ? text.mid(flic).split(kCR) : whole;
    return form == DumpResult::Text ? parseTextForm(lines) : parseXmlForm(lines);
}

TerminalReply parseTerminalReply(const QByteArray &reply, bool headerDue)
{
    TerminalReply r;
    QByteArray copy = reply;
    // A reply that begins at its STX has lost its ACK: count as if it stood
    // in front.
    if (copy.size() > 5 && quint8(copy.at(0)) == 0x02)
        copy.prepend(char(0x06));
    if (copy.size() <= 5 || quint8(copy.at(0)) != 0x06) {
        r.state = headerDue ? TerminalReply::NoHeader : TerminalReply::NeedMore;
        return r;
    }
    // With H 0 and L 10 the length is 16: records fill bytes 5 to 14 and the check byte is byte
    // 15.
    r.datalen = int(quint8(copy.at(3))) * 256 + int(quint8(copy.at(4))) + 6;
    if (quint8(copy.at(2)) == 100 || r.datalen > 32767) {
        r.state = TerminalReply::NoBarcodes;
        return r;
    }
    // The reply's last byte is its check byte: records run up to it.
    int at = 5;
    while (at < r.datalen - 1) {
        if (at >= copy.size()) {
            r.position = at;
            r.state = TerminalReply::NeedMore;
            return r;
        }
        const int n = quint8(copy.at(at));
        // Handled apart because adding a length of 0 to the position would never move it on.
        if (n == 0) {
            // A zero byte stands alone: the byte after it is skipped.
            if (copy.size() < at + 2) {
                r.position = at;
                r.state = TerminalReply::NeedMore;
                return r;
            }
            at += 2;
            continue;
        }
        if (copy.size() < at + n) {
            r.position = at;
            r.state = TerminalReply::NeedMore;
            return r;
        }
        // The length counts its own byte and three bytes after the code: a record of 12 holds 8
        // characters of code. Lengths 1 to 3 give an empty code, counted in records but not
        // listed.
        const QByteArray code = copy.mid(at + 1, qMax(0, n - 4));
        ++r.records;
        if (!blank(QString::fromLatin1(code)))
            r.codes << QString::fromLatin1(code);
        at += n;
    }
    r.position = at;
    r.state = TerminalReply::Complete;
    return r;
}

QByteArray terminalFrame(quint8 command)
{
    QByteArray f;
    // For the download command 0xC0 the last byte is 0x02 ^ 0xC0 ^ 0x03 = 0xC1.
    f.append(char(0x02)).append(char(command)).append(char(0x03)).append(char(0x02 ^ command ^ 0x03));
    return f;
}

QByteArray clockCommand(const QDateTime &moment)
{
    // The pairs stand in the order stampTime reads: 31 January 2024, 09:30:02 is sent as
    // "I240131093002" and a CR.
    return QByteArrayLiteral("I") + moment.toString(QStringLiteral("yyMMddHHmmss")).toLatin1() + '\r';
}

QStringList scanLines(const QString &text) { return text.split(kCR); }

// Trimming also drops an LF left at the front of a line when the text had CR LF ends.
bool blank(const QString &line) { return line.trimmed().isEmpty(); }

} // namespace handheld
