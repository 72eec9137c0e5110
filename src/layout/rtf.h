#pragma once
// The styled text of text elements, kept as a small subset of RTF: font
// table, colour table, font, size, bold, italic, underline, colour,
// paragraph alignment, paragraphs, line breaks, tabs, escapes, \'hh and \uN.
// The reader is lenient (an unclosed group or a cut closing brace still
// gives its text, unknown control words are ignored, {\*...} groups are
// skipped, nesting is bounded); the writer gives one line with no line end
// in which "|" and "=" never appear raw, so the text can stand in a layout
// line's Data field, nor a "^" between two double quotes, so a data text's
// literal is not cut where it prints; the same document always gives the
// same bytes.
// Reading what the writer wrote gives the same document back: the reader
// keeps only characters the writer can write (control characters other
// than tab and line break are dropped), and the writer ends an empty last
// paragraph explicitly.
#include <QList>
#include <QRgb>
#include <QString>

namespace rtf {

enum Align { AlignDefault = 0, AlignLeft = 1, AlignCentre = 2, AlignRight = 3 };

// The largest size a run keeps, in half points (1638 points): a larger
// "\fs" is read as this size.
inline constexpr int kLargestHalfPoints = 3276;

struct Run {
    QString text;
    QString font;       // empty: the reader's default
    int halfPoints = 0; // 0: no size given
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QRgb colour = 0;    // used when hasColour
    bool hasColour = false;

    bool sameFormat(const Run &o) const
    {
        return font == o.font && halfPoints == o.halfPoints && bold == o.bold && italic == o.italic &&
               underline == o.underline && hasColour == o.hasColour && (!hasColour || colour == o.colour);
    }
};

struct Paragraph {
    int align = AlignDefault;
    QList<Run> runs;
    QString text() const;
};

struct Document {
    QList<Paragraph> paragraphs;
    // The text without formatting, paragraphs joined by "\n".
    QString plainText() const;
    int length() const { return int(plainText().size()); }
    bool hasSize() const;
    // Applies a change of format to the characters [start, start + count) of
    // the plain text (paragraph ends count as one character each).
    template <typename F> void format(int start, int count, F change);
    void setAlignment(int align);
};

// True when the text looks like RTF ("{\rtf" anywhere, letter case ignored).
bool isRtf(const QString &text);
Document read(const QString &rtf);
QString write(const Document &doc);
// One paragraph holding the text in one format.
Document fromPlain(const QString &text);
// The plain text of RTF data; text that is not RTF comes back unchanged.
QString plainText(const QString &maybeRtf);

// Splits runs so that [start, start + count) is made of whole runs, then
// calls change(run) on each of them.
template <typename F> void Document::format(int start, int count, F change)
{
    if (count <= 0)
        return;
    const int end = start + count;
    int pos = 0;
    for (Paragraph &p : paragraphs) {
        QList<Run> out;
        for (const Run &r : std::as_const(p.runs)) {
            const int rs = pos, re = pos + int(r.text.size());
            pos = re;
            const int a = qMax(rs, start), b = qMin(re, end);
            if (a >= b) {
                out << r;
                continue;
            }
            if (a > rs) {
                Run head = r;
                head.text = r.text.left(a - rs);
                out << head;
            }
            Run mid = r;
            mid.text = r.text.mid(a - rs, b - a);
            change(mid);
            out << mid;
            if (b < re) {
                Run tail = r;
                tail.text = r.text.mid(b - rs);
                out << tail;
            }
        }
        p.runs = out;
        pos += 1; // the paragraph end
    }
}

} // namespace rtf
