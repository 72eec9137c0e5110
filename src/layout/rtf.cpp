#include "layout/rtf.h"

#include "layout/macroman.h"

#include <QBitArray>
#include <QHash>

namespace rtf {

namespace {

// Deeper groups are still counted, so their braces balance, but they keep
// the state of the deepest kept group.
constexpr int kMaxDepth = 256;

// Windows-1252 bytes 0x80 to 0x9F (the rest is Latin-1).
constexpr char16_t kCp1252[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                  0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0xFFFD};

enum class Dest { Text, FontTable, ColourTable, Skip };

// A font name as the table holds it, the same at both ends: without
// control characters or ";" (which would end the entry), trimmed. A name
// left empty is no font.
QString fontNameOf(const QString &name)
{
    QString n;
    n.reserve(name.size());
    for (const QChar c : name)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7F && c != QLatin1Char(';'))
            n += c;
    return n.trimmed();
}

struct State {
    Run fmt;
    int align = AlignDefault;
    int uc = 1;
    Dest dest = Dest::Text;
    int fontIndex = -1; // inside the font table: the entry being read
};

bool isLetter(QChar c) { return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')); }
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

int hexValue(QChar c)
{
    if (isDigit(c))
        return c.unicode() - '0';
    const char16_t l = c.toLower().unicode();
    if (l >= 'a' && l <= 'f')
        return l - 'a' + 10;
    return -1;
}

class Reader {
public:
    explicit Reader(const QString &s) : src(s) {}

    Document run()
    {
        stack.append(State{});
        const qsizetype n = src.size();
        while (i < n) {
            const QChar c = src[i];
            // A brace ends the skipping of a \uN's fallback: the writer puts
            // each such character in a group of its own, and a count still
            // pending past the group ate the next one ("N{\u176}{\u160}",
            // a degree sign and a no-break space, read back as "N\u00b0").
            if (c == QLatin1Char('{') || c == QLatin1Char('}'))
                pendingSkip = 0;
            if (c == QLatin1Char('{')) {
                ++i;
                ++depth;
                if (stack.size() < kMaxDepth)
                    stack.append(stack.last());
                else
                    ++overflow;
                // {\* ...}: an optional destination this reader does not know.
                if (i + 1 < n && src[i] == QLatin1Char('\\') && src[i + 1] == QLatin1Char('*')) {
                    cur().dest = Dest::Skip;
                    i += 2;
                }
            } else if (c == QLatin1Char('}')) {
                ++i;
                closeGroup();
            } else if (c == QLatin1Char('\\')) {
                ++i;
                control();
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                ++i;
            } else {
                ++i;
                addChar(c);
            }
        }
        endParagraph(false);
        return doc;
    }

private:
    State &cur() { return stack.last(); }

    void closeGroup()
    {
        if (depth == 0)
            return; // a stray closing brace
        --depth;
        if (overflow > 0) {
            --overflow;
            return;
        }
        const State leaving = stack.last();
        if (stack.size() > 1)
            stack.removeLast();
        // A font table entry of its own group: its name ends with the group,
        // not with a group inside it (a character written as {\uN}).
        if (leaving.dest == Dest::FontTable && leaving.fontIndex >= 0 && cur().dest == Dest::FontTable &&
            cur().fontIndex != leaving.fontIndex)
            finishFontName(leaving.fontIndex);
    }

    void finishFontName(int index)
    {
        const QString name = fontNameOf(fontName);
        if (!fonts.contains(index))
            fonts.insert(index, name);
        fontName.clear();
    }

    void addChar(QChar c)
    {
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        State &s = cur();
        switch (s.dest) {
        case Dest::Skip:
            return;
        case Dest::FontTable:
            if (c == QLatin1Char(';')) {
                if (s.fontIndex >= 0)
                    finishFontName(s.fontIndex);
                s.fontIndex = -1;
            } else {
                fontName.append(c);
            }
            return;
        case Dest::ColourTable:
            if (c == QLatin1Char(';')) {
                colours.append(colourSeen ? qRgb(red, green, blue) : QRgb(0));
                colourDefined.append(colourSeen);
                red = green = blue = 0;
                colourSeen = false;
            }
            return;
        case Dest::Text:
            break;
        }
        // Control characters other than the tab and the line break have no
        // place in a text (the writer leaves them out), so a document read
        // holds only what it can be written with.
        if ((c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n')) || c.unicode() == 0x7F)
            return;
        Run fmt = s.fmt;
        para.align = s.align;
        if (!para.runs.isEmpty() && para.runs.last().sameFormat(fmt)) {
            para.runs.last().text.append(c);
        } else {
            fmt.text = QString(c);
            para.runs.append(fmt);
        }
        paraStarted = true;
    }

    void endParagraph(bool explicitEnd)
    {
        if (explicitEnd || paraStarted) {
            para.align = explicitEnd && !paraStarted ? cur().align : para.align;
            doc.paragraphs.append(para);
        }
        para = Paragraph{};
        paraStarted = false;
    }

    void control()
    {
        const qsizetype n = src.size();
        if (i >= n)
            return;
        const QChar c = src[i];
        if (!isLetter(c)) {
            ++i;
            if (c == QLatin1Char('\'')) {
                const int hi = i < n ? hexValue(src[i]) : -1;
                const int lo = i + 1 < n ? hexValue(src[i + 1]) : -1;
                if (hi < 0 || lo < 0)
                    return; // \'zz: not a byte; the letters that follow are text
                i += 2;
                addChar(byteChar(hi * 16 + lo));
            } else if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')) {
                addChar(c);
            } else if (c == QLatin1Char('~')) {
                addChar(QChar(0x00A0));
            } else if (c == QLatin1Char('_')) {
                addChar(QChar(0x2011));
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                if (cur().dest == Dest::Text)
                    endParagraph(true);
            } else if (c == QLatin1Char('*')) {
                cur().dest = Dest::Skip;
            }
            return;
        }
        const qsizetype start = i;
        while (i < n && isLetter(src[i]) && i - start < 32)
            ++i;
        while (i < n && isLetter(src[i]))
            ++i; // an overlong word: the rest of its letters go with it
        const QString word = src.mid(start, qMin<qsizetype>(i - start, 32));
        bool hasParam = false;
        bool negative = false;
        qint64 param = 0;
        if (i < n && src[i] == QLatin1Char('-') && i + 1 < n && isDigit(src[i + 1])) {
            negative = true;
            ++i;
        }
        int digits = 0;
        while (i < n && isDigit(src[i])) {
            if (digits < 10)
                param = param * 10 + (src[i].unicode() - '0');
            ++digits;
            ++i;
            hasParam = true;
        }
        if (negative)
            param = -param;
        if (i < n && src[i] == QLatin1Char(' '))
            ++i;
        word_(word, hasParam, param);
    }

    QChar byteChar(int b) const
    {
        if (b < 0x80)
            return QChar(b);
        if (mac)
            return parselabels::fromMacRoman(QByteArray(1, char(b))).at(0);
        if (b < 0xA0)
            return QChar(kCp1252[b - 0x80]);
        return QChar(b);
    }

    // \uN: a signed 16-bit unit, then \uc's count of fallback characters
    // skipped; anything outside that range is no character.
    void unicodeChar(qint64 p)
    {
        const qint64 code = p < 0 ? p + 65536 : p;
        addChar(code >= 0 && code <= 0xFFFF && p >= -32768 ? QChar(char16_t(code)) : QChar(QChar::ReplacementCharacter));
        pendingSkip = cur().uc;
    }

    void word_(const QString &w, bool hasParam, qint64 p)
    {
        State &s = cur();
        const int v = int(qBound(qint64(-1000000), p, qint64(1000000)));
        auto on = [&] { return !hasParam || p != 0; };
        if (w == QLatin1String("fonttbl")) {
            s.dest = Dest::FontTable;
        } else if (w == QLatin1String("colortbl")) {
            s.dest = Dest::ColourTable;
        } else if (w == QLatin1String("stylesheet") || w == QLatin1String("info") || w == QLatin1String("pict") ||
                   w == QLatin1String("header") || w == QLatin1String("footer") || w == QLatin1String("object") ||
                   w == QLatin1String("fldinst") || w == QLatin1String("themedata") || w == QLatin1String("listtable") ||
                   w == QLatin1String("listoverridetable") || w == QLatin1String("generator")) {
            s.dest = Dest::Skip;
        } else if (s.dest == Dest::FontTable) {
            if (w == QLatin1String("f"))
                s.fontIndex = v;
            else if (w == QLatin1String("u") && hasParam)
                unicodeChar(p);  // a font name beyond ASCII
            else if (w == QLatin1String("uc"))
                s.uc = qBound(0, v, 10);
        } else if (s.dest == Dest::ColourTable) {
            if (w == QLatin1String("red"))
                red = qBound(0, v, 255), colourSeen = true;
            else if (w == QLatin1String("green"))
                green = qBound(0, v, 255), colourSeen = true;
            else if (w == QLatin1String("blue"))
                blue = qBound(0, v, 255), colourSeen = true;
        } else if (s.dest == Dest::Skip) {
            return;
        } else if (w == QLatin1String("mac")) {
            mac = true;
        } else if (w == QLatin1String("ansi") || w == QLatin1String("pc") || w == QLatin1String("pca")) {
            mac = false;
        } else if (w == QLatin1String("par")) {
            endParagraph(true);
        } else if (w == QLatin1String("line")) {
            addChar(QLatin1Char('\n'));
        } else if (w == QLatin1String("tab")) {
            addChar(QLatin1Char('\t'));
        } else if (w == QLatin1String("u") && hasParam) {
            unicodeChar(p);
        } else if (w == QLatin1String("uc")) {
            s.uc = qBound(0, v, 10);
        } else if (w == QLatin1String("plain")) {
            const QString font = fonts.value(defaultFont);
            s.fmt = Run{};
            s.fmt.font = font;
        } else if (w == QLatin1String("pard")) {
            s.align = AlignDefault;
        } else if (w == QLatin1String("ql") || w == QLatin1String("qj")) {
            s.align = AlignLeft;
        } else if (w == QLatin1String("qc")) {
            s.align = AlignCentre;
        } else if (w == QLatin1String("qr")) {
            s.align = AlignRight;
        } else if (w == QLatin1String("b")) {
            s.fmt.bold = on();
        } else if (w == QLatin1String("i")) {
            s.fmt.italic = on();
        } else if (w == QLatin1String("ul")) {
            s.fmt.underline = on();
        } else if (w == QLatin1String("ulnone")) {
            s.fmt.underline = false;
        } else if (w == QLatin1String("fs")) {
            s.fmt.halfPoints = qBound(0, v, kLargestHalfPoints);
        } else if (w == QLatin1String("f")) {
            s.fmt.font = fonts.value(v);
        } else if (w == QLatin1String("deff")) {
            defaultFont = v;
        } else if (w == QLatin1String("cf")) {
            if (v > 0 && v < colours.size() && colourDefined.value(v)) {
                s.fmt.colour = colours[v];
                s.fmt.hasColour = true;
            } else {
                s.fmt.hasColour = false;
                s.fmt.colour = 0;
            }
        }
        if ((s.dest == Dest::Text || s.dest == Dest::FontTable) && pendingSkip > 0 && w != QLatin1String("u"))
            --pendingSkip;
        // Paragraph alignment follows the paragraph's last setting.
        if (s.dest == Dest::Text && !paraStarted)
            para.align = s.align;
        else if (s.dest == Dest::Text)
            para.align = s.align;
    }

    const QString &src;
    qsizetype i = 0;
    int depth = 0;
    int overflow = 0;
    QList<State> stack;
    QHash<int, QString> fonts;
    QString fontName;
    int defaultFont = 0;
    QList<QRgb> colours;
    QList<bool> colourDefined;
    int red = 0, green = 0, blue = 0;
    bool colourSeen = false;
    bool mac = false;
    int pendingSkip = 0;
    Document doc;
    Paragraph para;
    bool paraStarted = false;
};

// Text of a run, escaped so that it holds no line end, "|" or "=".
// cutless (when given) says, from the run's first character on, which
// characters are a "^" of a quoted literal of the data text: printing cuts
// a data text at every "^", so such a one is written as \'5e, which reads
// back as the same "^" but cuts nothing.
void writeText(QString &out, const QString &text, const QBitArray *cutless = nullptr, qsizetype first = 0)
{
    bool needSpace = false; // the last thing written was a control word
    bool afterNumber = false; // the last thing written was \u167
    for (qsizetype k = 0; k < text.size(); ++k) {
        const QChar c = text[k];
        const char16_t u = c.unicode();
        if (u < 0x20 && u != '\n' && u != '\t')
            continue; // control characters have no place in a data field
        if (u == 0x7F)
            continue;
        // A digit or blank written straight after \u167 would join its number.
        if (afterNumber && (isDigit(c) || u == ' '))
            out += QLatin1Char(' ');
        afterNumber = false;
        auto word = [&](const char *w) {
            out += QLatin1String(w);
            needSpace = true;
        };
        if (u == '\\' || u == '{' || u == '}') {
            out += QLatin1Char('\\');
            out += c;
            needSpace = false;
        } else if (u == '|') {
            out += QLatin1String("\\'7c");
            needSpace = false;
        } else if (u == '^' && cutless && cutless->testBit(first + k)) {
            out += QLatin1String("\\'5e");
            needSpace = false;
        } else if (u == '=') {
            out += QLatin1String("\\'3d");
            needSpace = false;
        } else if (u == '\n') {
            word("\\line");
        } else if (u == '\t') {
            word("\\tab");
        } else if (u == 0xA7) {
            // The serial number's mark stands as exactly \u167, so the data
            // text's evaluation finds its spec with nothing added; a blank
            // follows only where a digit or blank comes next.
            out += QLatin1String("\\u167");
            needSpace = false;
            afterNumber = true;
        } else if (u >= 0x80) {
            // In a group of its own: some readers skip the character after
            // a \uN whatever \uc says.
            out += QLatin1String("{\\u") + QString::number(u > 0x7FFF ? int(u) - 65536 : int(u)) + QLatin1Char('}');
            needSpace = false;
        } else {
            // A letter, digit, blank or "-" after a control word would join it.
            if (needSpace && (isLetter(c) || isDigit(c) || u == ' ' || u == '-'))
                out += QLatin1Char(' ');
            out += c;
            needSpace = false;
        }
    }
    if (needSpace)
        out += QLatin1Char(' ');
}

QString fontEntry(const QString &name)
{
    QString out;
    writeText(out, name);
    return out;
}

} // namespace

QString Paragraph::text() const
{
    QString t;
    for (const Run &r : runs)
        t += r.text;
    return t;
}

QString Document::plainText() const
{
    QStringList parts;
    for (const Paragraph &p : paragraphs)
        parts << p.text();
    return parts.join(QLatin1Char('\n'));
}

bool Document::hasSize() const
{
    for (const Paragraph &p : paragraphs)
        for (const Run &r : p.runs)
            if (r.halfPoints > 0)
                return true;
    return false;
}

void Document::setAlignment(int align)
{
    for (Paragraph &p : paragraphs)
        p.align = align;
}

bool isRtf(const QString &text) { return text.contains(QLatin1String("{\\rtf"), Qt::CaseInsensitive); }

Document read(const QString &rtfText)
{
    Reader r(rtfText);
    return r.run();
}

Document fromPlain(const QString &text)
{
    Document d;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &l : lines) {
        Paragraph p;
        if (!l.isEmpty()) {
            Run r;
            r.text = l;
            p.runs << r;
        }
        d.paragraphs << p;
    }
    return d;
}

QString plainText(const QString &maybeRtf)
{
    if (!isRtf(maybeRtf))
        return maybeRtf;
    return read(maybeRtf).plainText();
}

QString write(const Document &doc)
{
    QStringList fonts;
    QList<QRgb> colours;
    for (const Paragraph &p : doc.paragraphs)
        for (const Run &r : p.runs) {
            const QString font = fontNameOf(r.font);
            if (!font.isEmpty() && !fonts.contains(font))
                fonts << font;
            if (r.hasColour && !colours.contains(r.colour))
                colours << r.colour;
        }
    // A run without a font of its own takes the reader's default, which
    // \plain sets to the font numbered by \deff0: where such a run stands
    // beside named fonts, the table starts at 1 so that number names none.
    bool unnamed = false;
    for (const Paragraph &p : doc.paragraphs)
        for (const Run &r : p.runs)
            unnamed |= fontNameOf(r.font).isEmpty();
    const int firstFont = unnamed ? 1 : 0;
    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\uc0\\deff0");
    if (!fonts.isEmpty()) {
        out += QLatin1String("{\\fonttbl");
        for (int k = 0; k < fonts.size(); ++k)
            out += QStringLiteral("{\\f%1\\fnil ").arg(k + firstFont) + fontEntry(fonts[k]) + QLatin1String(";}");
        out += QLatin1Char('}');
    }
    if (!colours.isEmpty()) {
        out += QLatin1String("{\\colortbl;");
        for (const QRgb c : colours)
            out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
        out += QLatin1Char('}');
    }
    // The "^" that stand between two double quotes of the whole text (its
    // paragraphs joined by their breaks), as the data text's literals are
    // counted when it is printed; one after the last quote is no literal's.
    QString whole;
    for (int k = 0; k < doc.paragraphs.size(); ++k)
        whole += (k > 0 ? QStringLiteral("\n") : QString()) + doc.paragraphs[k].text();
    QBitArray cutless(whole.size());
    for (qsizetype k = 0, open = -1; k < whole.size(); ++k) {
        if (whole[k] != QLatin1Char('"'))
            continue;
        if (open < 0) {
            open = k;
            continue;
        }
        for (qsizetype j = open + 1; j < k; ++j)
            if (whole[j] == QLatin1Char('^'))
                cutless.setBit(j);
        open = -1;
    }
    qsizetype at = 0; // the next run's first character in whole
    for (int k = 0; k < doc.paragraphs.size(); ++k) {
        const Paragraph &p = doc.paragraphs[k];
        if (k > 0) {
            ++at; // the break
            out += QLatin1String("\\par");
        }
        out += QLatin1String("\\pard");
        if (p.align == AlignLeft)
            out += QLatin1String("\\ql");
        else if (p.align == AlignCentre)
            out += QLatin1String("\\qc");
        else if (p.align == AlignRight)
            out += QLatin1String("\\qr");
        for (const Run &r : p.runs) {
            out += QLatin1String("\\plain");
            if (const QString font = fontNameOf(r.font); !font.isEmpty())
                out += QStringLiteral("\\f%1").arg(fonts.indexOf(font) + firstFont);
            if (r.halfPoints > 0)
                out += QStringLiteral("\\fs%1").arg(r.halfPoints);
            if (r.bold)
                out += QLatin1String("\\b");
            if (r.italic)
                out += QLatin1String("\\i");
            if (r.underline)
                out += QLatin1String("\\ul");
            if (r.hasColour)
                out += QStringLiteral("\\cf%1").arg(colours.indexOf(r.colour) + 1);
            out += QLatin1Char(' ');
            QString t;
            writeText(t, r.text, &cutless, at);
            at += r.text.size();
            // The blank after the control words is their delimiter; a text
            // beginning with a blank needs its own.
            out += t;
        }
    }
    // The reader ends a paragraph at \par and keeps text after the last
    // one as a paragraph of its own; an empty last paragraph has no text, so
    // it is ended explicitly.
    if (!doc.paragraphs.isEmpty() && doc.paragraphs.last().text().isEmpty())
        out += QLatin1String("\\par");
    out += QLatin1Char('}');
    return out;
}

} // namespace rtf
