// The painter renderer: each element drawn onto a QPainter in output units.
// Texts are word-wrapped and measured on the painter's own device, so the
// screen, a PDF, a page printer and a PNG break their lines where their
// fonts put them; turned texts, barcodes and pictures are drawn upright into
// a picture of their box and turned whole, quarter turns moving every pixel
// exactly.
#include "label/renderer.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QTextOption>
#include <QTransform>

#include <cmath>
#include <map>

namespace label {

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

// ---- Styled text ----

// A run's font and its measures on the target device, kept for the drawing.
struct Face {
    QFont font;
    QString key; // names the face among the others at its resolution
    qreal ascent = 0;
    qreal height = 0;
    QFontMetricsF metrics{QFont()};
    // The widest printable ASCII character's advance, measured on first use.
    mutable qreal widestAscii = -1;
    // The run's tab stops in output units (0: the device's own).
    qreal tabStop = 0;
};

bool setsTabs(const Face &f, const QString &text) { return f.tabStop > 0 && text.contains(QLatin1Char('\t')); }

QTextOption tabOption(const Face &f)
{
    QTextOption o(Qt::AlignLeft | Qt::AlignTop);
    o.setWrapMode(QTextOption::NoWrap);
    o.setTabStopDistance(f.tabStop);
    return o;
}

// The text's advance in the face, its tabs at the face's stops.
qreal advanceIn(const Face &f, const QString &text)
{
    return setsTabs(f, text) ? f.metrics.horizontalAdvance(text, tabOption(f)) : f.metrics.horizontalAdvance(text);
}

// The text drawn in the face from (left, baseline), its tabs at the face's
// stops.
void drawIn(QPainter &g, const Face &f, qreal left, qreal baseline, const QString &text)
{
    if (!setsTabs(f, text)) {
        g.drawText(QPointF(left, baseline), text);
        return;
    }
    g.drawText(QRectF(left, baseline - f.ascent, qMax<qreal>(1, advanceIn(f, text)) + f.height, f.height), text,
               tabOption(f));
}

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

    const Face &of(const TextRun &r)
    {
        QString key = r.TextFont + QLatin1Char('\x1f') + QString::number(r.TextSize) + QLatin1Char(r.Bold ? 'b' : '-') +
                      QLatin1Char(r.Italic ? 'i' : '-') + QLatin1Char(r.Underline ? 'u' : '-');
        if (r.TabStop > 0)
            key += QLatin1Char('\x1d') + QString::number(r.TabStop);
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
        // Qt lays tab stops out in pixels of a 96-dpi screen and scales
        // them to the device's resolution: the distance is given to it in
        // those pixels, so that it is the run's length in output units.
        const qreal perQtPixel = m_device && m_device->logicalDpiY() > 0 ? m_device->logicalDpiY() / 96.0 : 1.0;
        f.tabStop = r.TabStop > 0 && std::isfinite(r.TabStop) ? r.TabStop / perQtPixel : 0;
        return m_store.faces.emplace(std::move(key), f).first->second;
    }

    // The text's advance in the face, shaped the first time it is asked for.
    qreal advance(const Face &f, const QString &text)
    {
        QString key = f.key + QLatin1Char('\x1e') + text;
        auto it = m_store.widths.constFind(key);
        if (it != m_store.widths.constEnd())
            return *it;
        const qreal a = advanceIn(f, text);
        m_store.widths.insert(std::move(key), a);
        return a;
    }

    // True when the text, every character of it printable ASCII, is surely
    // narrower than w: that many of the face's widest such characters, a
    // pixel of rounding each, fit. Without kerning a line is the sum of its
    // characters' advances (a ligature only narrows it), so a label's usual
    // short texts are drawn without being shaped once more only to learn
    // that they fit.
    bool surelyNarrower(const Face &f, const QString &text, int w) const
    {
        constexpr qsizetype kMostChars = 512;
        if (text.size() > kMostChars)
            return false;
        for (const QChar c : text)
            if (c.unicode() < 0x20 || c.unicode() > 0x7e)
                return false;
        if (f.widestAscii < 0) {
            qreal widest = 0;
            for (char16_t c = 0x20; c <= 0x7e; ++c)
                widest = qMax(widest, f.metrics.horizontalAdvance(QChar(c)));
            f.widestAscii = widest;
        }
        return text.size() * (f.widestAscii + 1) < w;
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
    TextRun run; // its Text is what the line draws
    const Face *face = nullptr;
    qreal width = 0;
};

struct TextLine {
    QList<Section> sections;
    int align = 0;
    qreal ascent = 0, height = 0, width = 0;
};

// A trial piece while a run is broken into lines: measured, not kept.
qreal pieceWidth(const Face &f, const QString &text)
{
    return std::trunc(advanceIn(f, text));
}

qreal widthOf(Faces &faces, const Face &f, const QString &text)
{
    if (text.endsWith(QLatin1Char('\n')))
        return std::trunc(faces.advance(f, text.chopped(1)));
    return std::trunc(faces.advance(f, text));
}

// Takes from the front of the runs what fits on one line of width w.
TextLine prepareLine(QList<TextRun> &runs, qreal w, Faces &faces)
{
    TextLine line;
    qreal used = 0;
    auto add = [&](Section s) {
        line.ascent = qMax(line.ascent, s.face->ascent);
        line.height = qMax(line.height, s.face->height);
        line.width += s.width;
        line.sections << s;
    };
    while (!runs.isEmpty()) {
        TextRun &run = runs.first();
        line.align = run.Alignment;
        Section s;
        s.run = run;
        s.face = &faces.of(run);
        s.width = widthOf(faces, *s.face, run.Text);
        if (used + s.width < w) {
            const bool paragraphEnd = run.Text.endsWith(QLatin1Char('\n'));
            if (paragraphEnd)
                s.run.Text.chop(1);
            runs.removeFirst();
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
    if (align == AlignCentre)
        return x + std::trunc((w - width) / 2.0);
    if (align == AlignRight)
        return x + w - width;
    return x;
}

void drawTextLine(QPainter &g, const TextLine &line, int x, qreal top, int w, Faces &faces)
{
    qreal left = lineLeft(line.align, line.width, x, w);
    const qreal baseline = top + line.ascent;
    for (qsizetype i = 0; i < line.sections.size(); ++i) {
        const Section &s = line.sections.at(i);
        if (s.run.Text.isEmpty())
            continue;
        g.setFont(s.face->font);
        g.setPen(QColor::fromRgba(s.run.TextColor));
        drawIn(g, *s.face, left, baseline, s.run.Text);
        if (i + 1 < line.sections.size())
            left = std::trunc(left + faces.advance(*s.face, s.run.Text));
    }
}

// The common case: one run, no line end, narrower than the box. It is the
// line prepareLine would make, drawn without building one.
bool drawOneLine(QPainter &g, const QList<TextRun> &runs, int x, int y, int w, int h, Faces &faces, bool &drawn)
{
    if (runs.size() != 1)
        return false;
    const TextRun &run = runs.first();
    if (run.Text.contains(QLatin1Char('\n')))
        return false;
    const Face &face = faces.of(run);
    // A line at the left needs its width only to know that it fits.
    const bool left = run.Alignment != AlignCentre && run.Alignment != AlignRight;
    qreal width = 0;
    if (!left || !faces.surelyNarrower(face, run.Text, w)) {
        width = widthOf(faces, face, run.Text);
        if (!(width < w))
            return false;
    }
    drawn = !(qreal(y) + h < y + face.height);
    if (!drawn || run.Text.isEmpty())
        return true;
    g.save();
    g.setFont(face.font);
    g.setPen(QColor::fromRgba(run.TextColor));
    drawIn(g, face, lineLeft(run.Alignment, width, x, w), y + face.ascent, run.Text);
    g.restore();
    return true;
}

// One line at (x, baseline y), no wider than w, shortened to fit; the size
// is the layout's as it stands.
void drawSingleLine(QPainter &g, const TextRun &run, int x, int y, int w)
{
    if (w <= 0)
        return;
    g.save();
    QFont f(fontFamily(run.TextFont));
    f.setPixelSize(qMax(1, run.TextSize));
    f.setBold(run.Bold);
    f.setItalic(run.Italic);
    f.setUnderline(run.Underline);
    g.setFont(f);
    g.setPen(Qt::black);
    const QFontMetrics fm(f, g.device());
    g.drawText(QPoint(x, y), fm.elidedText(run.Text, Qt::ElideRight, w));
    g.restore();
}

// ---- Pictures ----

// A box of more pixels than this is not made.
constexpr qint64 kMaxPicturePixels = qint64(64) * 1024 * 1024;

bool fits(qint64 w, qint64 h)
{
    return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide && w * h <= kMaxPicturePixels;
}

bool hugeLength(int units) { return std::abs(units) > kMaxPictureSide; }

// What a box of w by h output units is drawn at: 1, or the fraction of the
// output's resolution that brings a box of more pixels than a picture may
// hold down to a quarter of that. A picture or turned text across most of a
// page printer's 1200-dpi page is drawn at about 500 dpi, not left out.
double boxScale(qint64 w, qint64 h)
{
    if (w <= 0 || h <= 0 || w * h <= kMaxPicturePixels)
        return 1.0;
    return std::sqrt(double(kMaxPicturePixels / 4) / (double(w) * double(h)));
}

// The length a box's side is drawn at that scale.
int scaledSide(int units, double scale) { return scale == 1.0 ? units : qMax(1, int(std::ceil(units * scale))); }

QImage toDepth(QImage image, int depth)
{
    if (depth != 1)
        return image;
    // Black and white: whatever is dark and not see-through is black.
    for (int yy = 0; yy < image.height(); ++yy) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(yy));
        for (int xx = 0; xx < image.width(); ++xx) {
            const QRgb p = line[xx];
            line[xx] = qAlpha(p) >= 128 && qGray(p) < 128 ? 0xFF000000u : 0u;
        }
    }
    return image;
}

// A transparent picture of a box (its sides at the scale), or why it cannot
// be made.
QImage boxPicture(int w, int h, const char *large, const char *what, Fault *fault, double scale = 1.0)
{
    if (hugeLength(w) || hugeLength(h)) {
        *fault = QStringLiteral("a turned %1 of %2 by %3 is too large to draw").arg(QLatin1String(large)).arg(w).arg(h);
        return {};
    }
    QImage box(scaledSide(w, scale), scaledSide(h, scale), QImage::Format_ARGB32_Premultiplied);
    if (box.isNull()) {
        *fault = QStringLiteral("no picture of %1 by %2 for a turned %3").arg(w).arg(h).arg(QLatin1String(what));
        return {};
    }
    box.fill(Qt::transparent);
    return box;
}

// The picture of a box, turned or not, drawn with its top-left corner at
// (x, y): at its own size, or, made at a scale below 1, over the box's
// w by h output units (h by w when a quarter turn stood it on its side).
void placeBox(QPainter &g, const QImage &box, int angle, int x, int y, int w, int h, double scale)
{
    if (scale == 1.0) {
        g.drawImage(QPoint(x, y), box);
        return;
    }
    const bool onSide = ((angle % 180) + 180) % 180 == 90;
    g.save();
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(QRect(x, y, onSide ? h : w, onSide ? w : h), box);
    g.restore();
}

// The box picture turned and placed with its top-left corner at (x, y).
Fault placeTurned(QPainter &g, const QImage &box, int angle, int x, int y, const char *what, int w = 0, int h = 0,
                  double scale = 1.0)
{
    const QImage turned = rotatePicture(angle, box, 32);
    if (turned.isNull())
        return QStringLiteral("the %1 could not be turned by %2 degrees").arg(QLatin1String(what)).arg(angle);
    placeBox(g, turned, angle, x, y, w, h, scale);
    return {};
}

// ---- Shapes ----

// The pen of a shape: p output units wide, square ends; 0 is the thinnest.
QPen shapePen(const QColor &c, int p)
{
    QPen pen(c);
    pen.setWidth(p);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

// A square-cornered frame p wide inside the box, exact to the pixel.
void frame(QPainter &g, const QRect &r, const QColor &c, int p)
{
    if (p <= 0 || r.width() <= 0 || r.height() <= 0)
        return;
    const int pw = qMin(p, r.width()), ph = qMin(p, r.height());
    g.fillRect(QRect(r.x(), r.y(), r.width(), ph), c);
    g.fillRect(QRect(r.x(), r.bottom() - ph + 1, r.width(), ph), c);
    g.fillRect(QRect(r.x(), r.y(), pw, r.height()), c);
    g.fillRect(QRect(r.right() - pw + 1, r.y(), pw, r.height()), c);
}

// The outline of a box drawn inside it, p wide, as a pen of that size
// traces it from the top-left corner.
void outline(QPainter &g, const Box &b, bool oval)
{
    const QRect &r = b.box;
    const int p = b.pen;
    if (p <= 0 || r.width() <= 0 || r.height() <= 0)
        return;
    if (!oval && b.corner <= 0) {
        frame(g, r, b.colour, p);
        return;
    }
    // A pen as wide as the box's shorter side meets itself in the middle:
    // the outline covers the whole oval or rounded box. Traced along the
    // inset path it would turn inside out and spread past the box by the
    // pen's overhang, over the elements and labels beside it.
    if (p >= qMin(r.width(), r.height())) {
        g.setPen(Qt::NoPen);
        g.setBrush(b.colour);
        if (oval)
            g.drawEllipse(r);
        else
            g.drawRoundedRect(r, b.corner / 2.0, b.corner / 2.0);
        return;
    }
    if (!oval) {
        // The band between the box's own rounded edge, where the fill ends,
        // and the same shape p further in: a pen traced along an inset
        // path would round its outer corners more than the fill's, and the
        // fill would show past the outline there.
        const qreal radius = b.corner / 2.0;
        const QRectF outer(r);
        const QRectF hole = outer.adjusted(p, p, -p, -p);
        QPainterPath band;
        band.addRoundedRect(outer, radius, radius);
        if (hole.width() > 0 && hole.height() > 0) {
            QPainterPath inside;
            inside.addRoundedRect(hole, qMax<qreal>(radius - p, 0), qMax<qreal>(radius - p, 0));
            band = band.subtracted(inside);
        }
        g.fillPath(band, b.colour);
        return;
    }
    g.setBrush(Qt::NoBrush);
    g.setPen(shapePen(b.colour, p));
    g.drawEllipse(QRectF(r).adjusted(p / 2.0, p / 2.0, -p / 2.0, -p / 2.0));
}

void fillShape(QPainter &g, const Box &b, bool oval)
{
    if (b.swatch) {
        g.fillRect(b.box, b.fill);
        return;
    }
    g.setPen(Qt::NoPen);
    g.setBrush(b.fill);
    if (!oval && b.corner <= 0)
        g.fillRect(b.box, b.fill);
    else if (oval)
        g.drawEllipse(b.box);
    else
        g.drawRoundedRect(b.box, b.corner / 2.0, b.corner / 2.0);
}

void drawShape(QPainter &g, const Box &b, bool oval)
{
    g.save();
    if (!b.swatch)
        g.setRenderHint(QPainter::Antialiasing, oval || b.corner > 0);
    if (b.fill.isValid())
        fillShape(g, b, oval);
    outline(g, b, oval);
    g.restore();
}

qsizetype charactersIn(const QList<TextRun> &runs)
{
    qsizetype n = 0;
    for (const TextRun &r : runs)
        n += r.Text.size();
    return n;
}

// A text element's runs in its box. A first line taller than the box would
// leave the whole text out without a word, and whether a line fits turns on
// the target's resolution (sizes are whole pixels there): the canvas could
// show a text that the printer then dropped. That line is drawn cut off at
// the box's edges instead, so the text is never missing and never reaches
// past its element; the lines after it stay out, as any that do not fit.
void drawElementRuns(QPainter &g, const QList<TextRun> &runs, int x, int y, int w, int h, void (*pace)())
{
    const QList<TextRun> rest = drawRuns(g, runs, x, y, w, h, pace);
    if (rest.isEmpty() || w <= 0 || h <= 0 || charactersIn(rest) != charactersIn(runs))
        return;
    Faces faces(g.device());
    QList<TextRun> lines = runs;
    const TextLine first = prepareLine(lines, w, faces);
    g.save();
    g.setClipRect(QRect(x, y, w, h), Qt::IntersectClip);
    drawTextLine(g, first, x, y, w, faces);
    g.restore();
}

} // namespace

QList<TextRun> drawRuns(QPainter &g, QList<TextRun> runs, int x, int y, int w, int h, void (*pace)())
{
    if (runs.isEmpty() || w <= 0)
        return runs;
    Faces faces(g.device());
    bool drawn = false;
    if (drawOneLine(g, runs, x, y, w, h, faces, drawn)) {
        if (!drawn)
            return runs;
        if (pace)
            pace();
        return {};
    }
    g.save();
    qreal top = y;
    while (!runs.isEmpty()) {
        const QList<TextRun> rest = runs;
        const TextLine line = prepareLine(runs, w, faces);
        if (qreal(y) + h < top + line.height) {
            g.restore();
            return rest;
        }
        drawTextLine(g, line, x, top, w, faces);
        top += line.height;
        if (pace)
            pace();
    }
    g.restore();
    return runs;
}

QImage rotatePicture(int angle, const QImage &source, int depth)
{
    if (source.isNull() || !fits(source.width(), source.height()))
        return {};
    const QImage src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (src.isNull())
        return {};
    const int a = ((angle % 360) + 360) % 360;
    QImage out;
    if (a == 0) {
        out = src.copy();
    } else if (a % 90 == 0) {
        // Quarter turns move pixels, nothing is resampled.
        out = src.transformed(QTransform().rotate(a));
    } else {
        out = QImage(src.size(), QImage::Format_ARGB32_Premultiplied);
        if (out.isNull())
            return {};
        out.fill(Qt::transparent);
        QPainter p(&out);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.translate(src.width() / 2.0, src.height() / 2.0);
        p.rotate(a);
        p.translate(-src.width() / 2.0, -src.height() / 2.0);
        p.drawImage(0, 0, src);
    }
    if (out.isNull())
        return {};
    return toDepth(out.convertToFormat(QImage::Format_ARGB32_Premultiplied), depth);
}

PainterRenderer::PainterRenderer(QPainter *painter, void (*pace)())
    : m_painter(painter)
    , m_pace(pace)
{
}

Fault PainterRenderer::text(const Text &t)
{
    if (!m_painter)
        return {};
    QPainter &g = *m_painter;
    const QRect &b = t.box;
    if (t.turn == 0) {
        if (t.oneLine && !t.runs.isEmpty())
            drawSingleLine(g, t.runs.first(), b.x(), b.y(), b.width());
        else
            drawElementRuns(g, t.runs, b.x(), b.y(), b.width(), b.height(), m_pace);
        return {};
    }
    if (b.width() <= 0 || b.height() <= 0)
        return {};
    Fault fault;
    const double scale = boxScale(b.width(), b.height());
    QImage box = boxPicture(b.width(), b.height(), "text box", "text", &fault, scale);
    if (box.isNull())
        return fault;
    {
        QPainter p(&box);
        if (!t.styled)
            p.setRenderHint(QPainter::TextAntialiasing, g.testRenderHint(QPainter::TextAntialiasing));
        if (scale != 1.0)
            p.scale(double(box.width()) / b.width(), double(box.height()) / b.height());
        drawElementRuns(p, t.runs, 0, t.lead, b.width(), b.height(), m_pace);
    }
    return placeTurned(g, box, t.turn, b.x(), b.y() - t.lead, "text", b.width(), b.height(), scale);
}

namespace {

// A symbol drawn with a narrower module than its element asks, to keep it
// within the element's width, whose narrowest bars came out thinner than
// 0.08 mm (a little under one dot of a 300 dpi printer, which still scans):
// no scanner reads it, and the label looked printed.
Fault tooThin(const Barcode &b, const barcodes::Drawn &d)
{
    if (!d.narrowed || d.module <= 0 || b.at.scaler <= 0)
        return {};
    const double mm = d.module / b.at.scaler / 72.0 * 25.4;
    if (mm >= 0.08)
        return {};
    return QStringLiteral("\"%1\" as %2 does not fit its element's width: its narrowest bars would be %3 mm, too thin to scan")
        .arg(b.command.data.left(100), b.command.type)
        .arg(mm, 0, 'f', 3);
}

} // namespace

barcodes::Drawn PainterRenderer::barcode(const Barcode &b, Fault *fault)
{
    if (!m_painter || b.symbol.isEmpty())
        return {};
    QPainter &g = *m_painter;
    if (b.turn == 0) {
        const barcodes::Drawn d = barcodes::drawcode(g, b.symbol, b.at);
        if (fault)
            *fault = tooThin(b, d);
        return d;
    }
    // Drawn upright first into nothing, to learn how wide the symbol is.
    barcodes::Placement at = b.at;
    at.x = at.y = 0;
    QPicture measure;
    double drawn = 0;
    Fault thin;
    {
        QPainter p(&measure);
        p.setFont(g.font());
        const barcodes::Drawn d = barcodes::drawcode(p, b.symbol, at);
        drawn = d.width;
        thin = tooThin(b, d);
    }
    const double wide = std::ceil(drawn);
    const int w = qMax(b.width, std::isfinite(wide) ? int(std::trunc(std::clamp(wide, -1e9, 1e9))) : 0);
    const double high = at.height * 2.8346;
    int h = std::isfinite(high) ? int(std::trunc(std::clamp(high, -1e9, 1e9))) : 0;
    // A QR code's or Data Matrix's height follows from its modules, not
    // from the element's height, and upright it is drawn whole: the box it
    // is turned in holds all it drew, or its last rows were cut off and the
    // turned symbol did not scan.
    if (b.symbol.shape == barcodes::Shape::Matrix && !measure.isNull())
        h = qMax(h, measure.boundingRect().bottom() + 1);
    if (w <= 0 || h <= 0)
        return {};
    Fault why;
    QImage box = boxPicture(w, h, "barcode", "barcode", &why);
    if (box.isNull()) {
        if (fault)
            *fault = why;
        return {};
    }
    {
        QPainter p(&box);
        p.setFont(g.font());
        barcodes::drawcode(p, b.symbol, at);
    }
    why = placeTurned(g, box, b.turn, b.left, b.at.y, "barcode");
    if (fault)
        *fault = why.isEmpty() ? thin : why;
    return {};
}

Fault PainterRenderer::picture(const Picture &pic)
{
    const int w = pic.box.width(), h = pic.box.height();
    const QImage &picture = pic.image;
    if (!m_painter || w <= 0 || h <= 0 || picture.isNull())
        return {}; // an empty box shows nothing
    const Fault cannot = QStringLiteral("no picture of %1 by %2 could be made for the element").arg(w).arg(h);
    if (hugeLength(w) || hugeLength(h))
        return cannot;
    const double scale = boxScale(w, h);
    QImage box(scaledSide(w, scale), scaledSide(h, scale), QImage::Format_ARGB32_Premultiplied);
    if (box.isNull())
        return cannot;
    box.fill(Qt::transparent);
    {
        QPainter p(&box);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (scale != 1.0)
            p.scale(double(box.width()) / w, double(box.height()) / h);
        const int pw = picture.width(), ph = picture.height();
        // The natural size, in output units.
        const double k = std::isfinite(pic.unitsPerPixel) && pic.unitsPerPixel > 0 ? pic.unitsPerPixel : 1.0;
        const double nw = pw * k, nh = ph * k;
        QBrush tiles(picture);
        if (k != 1.0)
            tiles.setTransform(QTransform::fromScale(k, k));
        switch (pic.scaling) {
        case Scaling::Tile:
            p.fillRect(QRect(0, 0, w, h), tiles);
            break;
        case Scaling::TileAcross:
            p.fillRect(QRectF(0, 0, w, qMin<double>(h, nh)), tiles);
            break;
        case Scaling::TileDown:
            p.fillRect(QRectF(0, 0, qMin<double>(w, nw), h), tiles);
            break;
        case Scaling::Stretch:
            p.drawImage(QRect(0, 0, w, h), picture);
            break;
        case Scaling::None:
            if (k == 1.0)
                p.drawImage(0, 0, picture);
            else
                p.drawImage(QRectF(0, 0, nw, nh), picture);
            break;
        case Scaling::AspectFit: {
            // One factor, the smaller ratio.
            const double rw = double(w) / pw, rh = double(h) / ph;
            const double r = rw < rh ? rw : rh;
            const int dw = int(std::floor(pw * r)), dh = int(std::floor(ph * r));
            if (dw > 0 && dh > 0)
                p.drawImage(QRect(0, 0, dw, dh), picture);
            break;
        }
        }
    }
    if (pic.turn != 0) {
        box = rotatePicture(pic.turn, box, 32);
        if (box.isNull())
            return cannot;
    }
    placeBox(*m_painter, box, pic.turn, pic.box.x(), pic.box.y(), w, h, scale);
    return {};
}

void PainterRenderer::line(const Line &l)
{
    if (!m_painter || l.pen <= 0)
        return;
    m_painter->save();
    m_painter->setPen(shapePen(l.colour, l.pen));
    m_painter->drawLine(l.from, l.to);
    m_painter->restore();
}

void PainterRenderer::box(const Box &b)
{
    if (m_painter)
        drawShape(*m_painter, b, false);
}

void PainterRenderer::ellipse(const Ellipse &e)
{
    if (m_painter)
        drawShape(*m_painter, e, true);
}

CommandRenderer::CommandRenderer(Renderer &surface, bool send)
    : m_surface(surface)
    , m_send(send)
{
}

Fault CommandRenderer::text(const Text &t)
{
    // A styled text has no command of its own: it prints as drawn.
    if (t.styled)
        return m_surface.text(t);
    if (m_send)
        sendText(t.command);
    return {};
}

barcodes::Drawn CommandRenderer::barcode(const Barcode &b, Fault *fault)
{
    // Data the symbology cannot encode has been said by the walk; the
    // printer's own command would print its own reading of it (an EAN with
    // its check digit made again, a character dropped), another code than
    // the record's.
    if (m_send && b.symbol.fault.isEmpty()) {
        const Fault why = sendBarcode(b.command);
        if (fault)
            *fault = why;
    }
    return {};
}

} // namespace label
