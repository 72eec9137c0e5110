// Styled text drawn word-wrapped into a box: the runs of an RTF document,
// broken into lines measured on the target device, each line placed by its
// paragraph's alignment.
#include "state/enginestate.h"
#include "layout/render.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>
#include <map>

namespace parselabels {

namespace {

constexpr int kDefaultPoints = 12;

} // namespace

QString fontFamily(const QString &name)
{
    // "System" is the platform's own face; an empty name takes Arial's.
    if (name.isEmpty())
        return QStringLiteral("Arial");
    if (name.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0)
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    return name;
}

namespace {

// A run's font and its measures on the target device, kept for the drawing.
struct Face {
    QFont font;
    QString key; // names the face among the others at its resolution
    qreal ascent = 0;
    qreal height = 0;
    QFontMetricsF metrics{QFont()};
};

// The faces met so far, per resolution, and the widths of the texts measured
// in them. A label run draws the same few fonts on thousands of labels, and
// many of its texts (captions, constants, repeated values) come back label
// after label: each face is resolved and each text shaped for its width
// once, not on every label. Both are kept per thread (QFont is not shared
// across threads) and let go whole when they grow past their bounds, only
// between two drawings, since the lines of a drawing point at their faces.
class Faces {
public:
    explicit Faces(QPaintDevice *device)
        : m_store(store(device))
    {
        m_device = device;
    }

    const Face &of(const FormattedTextRun &r)
    {
        QString key = r.TextFont + QLatin1Char('\x1f') + QString::number(r.TextSize) + QLatin1Char(r.Bold ? 'b' : '-') +
                      QLatin1Char(r.Italic ? 'i' : '-') + QLatin1Char(r.Underline ? 'u' : '-');
        auto it = m_store.faces.find(key);
        if (it != m_store.faces.end())
            return it->second;
        Face f;
        f.key = key;
        f.font = QFont(fontFamily(r.TextFont));
        f.font.setPixelSize(qMax(1, r.TextSize));
        f.font.setBold(r.Bold);
        f.font.setItalic(r.Italic);
        f.font.setUnderline(r.Underline);
        f.font.setKerning(false);
        f.metrics = m_device ? QFontMetricsF(f.font, m_device) : QFontMetricsF(f.font);
        f.ascent = f.metrics.ascent();
        f.height = f.metrics.height();
        return m_store.faces.emplace(std::move(key), f).first->second;
    }

    // The text's advance in the face, shaped the first time it is asked for.
    qreal advance(const Face &f, const QString &text)
    {
        QString key = f.key + QLatin1Char('\x1e') + text;
        auto it = m_store.widths.constFind(key);
        if (it != m_store.widths.constEnd())
            return *it;
        const qreal a = f.metrics.horizontalAdvance(text);
        m_store.widths.insert(std::move(key), a);
        return a;
    }

private:
    struct Store {
        // A map keeps its entries in place, so sections may point at them.
        std::map<QString, Face> faces;
        QHash<QString, qreal> widths;
    };
    static constexpr std::size_t kMaxFaces = 256;
    static constexpr qsizetype kMaxWidths = 512;

    static Store &store(QPaintDevice *device)
    {
        thread_local std::map<std::pair<int, int>, Store> stores;
        const std::pair<int, int> dpi = device ? std::pair(device->logicalDpiX(), device->logicalDpiY()) : std::pair(0, 0);
        Store &s = stores[dpi];
        if (s.faces.size() > kMaxFaces)
            s.faces.clear();
        if (s.widths.size() > kMaxWidths)
            s.widths.clear();
        return s;
    }

    Store &m_store;
    QPaintDevice *m_device = nullptr;
};

struct Section {
    FormattedTextRun run; // its Text is what the line draws
    const Face *face = nullptr;
    qreal width = 0;
};

struct Line {
    QList<Section> sections;
    int align = 0;
    qreal ascent = 0, height = 0, width = 0;
};

// A trial piece while a run is broken into lines: measured, not kept.
qreal pieceWidth(const Face &f, const QString &text)
{
    return std::trunc(f.metrics.horizontalAdvance(text));
}

qreal widthOf(Faces &faces, const Face &f, const QString &text)
{
    if (text.endsWith(QLatin1Char('\n')))
        return std::trunc(faces.advance(f, text.chopped(1)));
    return std::trunc(faces.advance(f, text));
}

// Takes from the front of the text what fits on one line of width w.
Line prepareLine(FormattedText &text, qreal w, Faces &faces)
{
    Line line;
    qreal used = 0;
    auto add = [&](Section s) {
        line.ascent = qMax(line.ascent, s.face->ascent);
        line.height = qMax(line.height, s.face->height);
        line.width += s.width;
        line.sections << s;
    };
    while (!text.StyleRuns.isEmpty()) {
        FormattedTextRun &run = text.StyleRuns.first();
        line.align = run.Alignment;
        Section s;
        s.run = run;
        s.face = &faces.of(run);
        s.width = widthOf(faces, *s.face, run.Text);
        if (used + s.width < w) {
            const bool paragraphEnd = run.Text.endsWith(QLatin1Char('\n'));
            if (paragraphEnd)
                s.run.Text.chop(1);
            text.StyleRuns.removeFirst();
            add(s);
            if (paragraphEnd)
                break;
            used += s.width;
            continue;
        }
        // Break the run at its spaces: the longest run of whole words, each
        // with the space after it, that fits beside what the line holds.
        QString body = run.Text;
        if (body.endsWith(QLatin1Char('\n')))
            body.chop(1);
        const QStringList words = body.split(QLatin1Char(' '));
        QString kept;
        for (int i = 0; i + 1 < words.size(); ++i) {
            const QString next = kept + words.at(i) + QLatin1Char(' ');
            if (used + pieceWidth(*s.face, next) < w)
                kept = next;
            else
                break;
        }
        if (kept.isEmpty() && line.sections.isEmpty()) {
            // A word wider than the whole line: it is broken at the line's
            // end (one character at least, so every line makes progress).
            int n = 1;
            while (n < body.size() && pieceWidth(*s.face, body.left(n + 1)) < w)
                ++n;
            if (body.at(n - 1).isHighSurrogate() && n < body.size())
                ++n;
            kept = body.left(n);
        }
        s.run.Text = kept;
        s.width = pieceWidth(*s.face, kept);
        add(s);
        run.Text.remove(0, kept.size());
        break;
    }
    return line;
}

qreal lineLeft(int align, qreal width, int x, int w)
{
    if (align == rtf::AlignCentre)
        return x + std::trunc((w - width) / 2.0);
    if (align == rtf::AlignRight)
        return x + w - width;
    return x;
}

void drawLine(QPainter &g, const Line &line, int x, qreal top, int w, Faces &faces)
{
    qreal left = lineLeft(line.align, line.width, x, w);
    const qreal baseline = top + line.ascent;
    for (qsizetype i = 0; i < line.sections.size(); ++i) {
        const Section &s = line.sections.at(i);
        if (s.run.Text.isEmpty())
            continue;
        g.setFont(s.face->font);
        g.setPen(QColor::fromRgba(s.run.TextColor));
        g.drawText(QPointF(left, baseline), s.run.Text);
        if (i + 1 < line.sections.size())
            left = std::trunc(left + faces.advance(*s.face, s.run.Text));
    }
}

// The common case: one run, no line end, narrower than the box. It is the
// line prepareLine would make, drawn without building one.
bool drawOneLine(QPainter &g, const FormattedText &text, int x, int y, int w, int h, Faces &faces, bool &drawn)
{
    if (text.StyleRuns.size() != 1)
        return false;
    const FormattedTextRun &run = text.StyleRuns.first();
    if (run.Text.contains(QLatin1Char('\n')))
        return false;
    const Face &face = faces.of(run);
    const qreal width = widthOf(faces, face, run.Text);
    if (!(width < w))
        return false;
    drawn = !(qreal(y) + h < y + face.height);
    if (!drawn || run.Text.isEmpty())
        return true;
    g.save();
    g.setFont(face.font);
    g.setPen(QColor::fromRgba(run.TextColor));
    g.drawText(QPointF(lineLeft(run.Alignment, width, x, w), y + face.ascent), run.Text);
    g.restore();
    return true;
}

} // namespace

FormattedText::FormattedText(const rtf::Document &doc, double scale)
{
    const int fallback = qMax(1, int(std::floor(kDefaultPoints * scale)));
    FormattedTextRun last;
    last.TextSize = fallback;
    for (qsizetype k = 0; k < doc.paragraphs.size(); ++k) {
        const rtf::Paragraph &p = doc.paragraphs.at(k);
        for (const rtf::Run &r : p.runs) {
            FormattedTextRun f;
            f.Alignment = p.align;
            f.Bold = r.bold;
            f.Italic = r.italic;
            f.Underline = r.underline;
            f.TextFont = r.font;
            f.TextColor = r.hasColour ? (r.colour | 0xFF000000u) : 0xFF000000u;
            const double points = r.halfPoints > 0 ? r.halfPoints / 2.0 : kDefaultPoints;
            const double px = std::floor(points * scale);
            f.TextSize = std::isfinite(px) && px >= 1 ? int(qMin(px, 100000.0)) : fallback;
            const QStringList pieces = r.text.split(QLatin1Char('\n'));
            for (qsizetype j = 0; j < pieces.size(); ++j) {
                FormattedTextRun piece = f;
                piece.Text = pieces.at(j);
                if (j + 1 < pieces.size())
                    piece.Text += QLatin1Char('\n');
                if (!piece.Text.isEmpty() || pieces.size() == 1)
                    StyleRuns << piece;
            }
            last = f;
        }
        if (k + 1 < doc.paragraphs.size()) {
            if (!p.runs.isEmpty() && !StyleRuns.isEmpty() && !StyleRuns.last().Text.endsWith(QLatin1Char('\n'))) {
                StyleRuns.last().Text += QLatin1Char('\n');
            } else {
                // An empty paragraph is a line of its own, in the last format.
                FormattedTextRun blank = last;
                blank.Alignment = p.align;
                blank.Text = QStringLiteral("\n");
                StyleRuns << blank;
            }
        }
    }
}

rtf::Document FormattedText::ToDocument() const
{
    rtf::Document doc;
    rtf::Paragraph para;
    bool open = false;
    for (const FormattedTextRun &f : StyleRuns) {
        rtf::Run r;
        r.text = f.Text;
        const bool end = r.text.endsWith(QLatin1Char('\n'));
        if (end)
            r.text.chop(1);
        r.font = f.TextFont;
        r.halfPoints = f.TextSize * 2;
        r.bold = f.Bold;
        r.italic = f.Italic;
        r.underline = f.Underline;
        r.hasColour = (f.TextColor & 0xFFFFFFu) != 0;
        r.colour = f.TextColor & 0xFFFFFFu;
        para.align = f.Alignment;
        if (!r.text.isEmpty())
            para.runs << r;
        open = true;
        if (end) {
            doc.paragraphs << para;
            para = rtf::Paragraph{};
            open = false;
        }
    }
    if (open)
        doc.paragraphs << para;
    return doc;
}

FormattedText DrawStyledText(QPainter &g, FormattedText text, int x, int y, int w, int h)
{
    if (text.StyleRuns.isEmpty() || w <= 0)
        return text;
    Faces faces(g.device());
    bool drawn = false;
    if (drawOneLine(g, text, x, y, w, h, faces, drawn)) {
        if (!drawn)
            return text;
        yieldSliced();
        return {};
    }
    g.save();
    qreal top = y;
    while (!text.StyleRuns.isEmpty()) {
        const FormattedText rest = text;
        const Line line = prepareLine(text, w, faces);
        if (qreal(y) + h < top + line.height) {
            g.restore();
            return rest;
        }
        drawLine(g, line, x, top, w, faces);
        top += line.height;
        yieldSliced();
    }
    g.restore();
    return text;
}

void DrawScaledStyledText(QPainter &g, double scale, const rtf::Document &doc, int x, int y, int w, int h)
{
    DrawStyledText(g, FormattedText(doc, scale), x, y, w, h);
}

void DrawScaledStyledText(QPainter &g, double scale, const QString &rtfText, int x, int y, int w, int h)
{
    DrawScaledStyledText(g, scale, rtf::read(rtfText), x, y, w, h);
}

void drawstringjustified(const QString &text, int x, int y, int w, int h, int align, QPainter &g)
{
    const QFont f = g.font();
    rtf::Document doc = rtf::fromPlain(QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    const int size = f.pointSize() > 0 ? f.pointSize() : f.pixelSize();
    doc.format(0, doc.length(), [&](rtf::Run &r) {
        r.font = f.family();
        r.halfPoints = qMax(0, size) * 2;
        r.bold = f.bold();
        r.italic = f.italic();
        r.underline = f.underline();
    });
    doc.setAlignment(align == 0 ? rtf::AlignLeft : align == 1 ? rtf::AlignRight : align == 2 ? rtf::AlignCentre : rtf::AlignDefault);
    DrawScaledStyledText(g, currentRun().scaler, doc, x, y, w, h);
}

} // namespace parselabels
