// Drawing of symbols: linear and stacked bars with their text, and the
// matrix and DataBar symbols.
#include "barcodes/barcodes.h"
#include "state/yield.h"

#include "state/checkdigits.h"
#include "state/runstate.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QRawFont>
#include <QHash>
#include <QList>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace barcodes {
namespace {

// Long patterns let the event loop run on a time budget rather than after
// every byte, which would cost more than the drawing itself.
void yieldDue()
{
    static QElapsedTimer timer;
    static unsigned calls = 0;
    if (++calls % 32 != 0) // reading the clock costs more than a bar
        return;
    if (!timer.isValid()) {
        timer.start();
        return;
    }
    if (timer.elapsed() >= 15) {
        yielding::yield();
        timer.restart();
    }
}

// The leading number of a "Humans" text (0 when there is none).
double leadingNumber(const QString &text)
{
    if (text.size() == 1 && text.at(0).isDigit())
        return text.at(0).unicode() - '0';
    static const QRegularExpression re(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
    const QRegularExpressionMatch m = re.match(text);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

// Fonts are kept: making one and finding its face costs more than drawing
// the bars of a symbol.
const QFont &textFont(const QString &family, bool bold, double ts)
{
    static QHash<QString, QFont> cache;
    const int px = qMax(1, int(ts));
    const QString key = family + QLatin1Char(bold ? 'b' : 'r') + QString::number(px);
    auto it = cache.find(key);
    if (it == cache.end()) {
        if (cache.size() > 64)
            cache.clear();
        QFont f(family);
        f.setPixelSize(px);
        f.setBold(bold);
        it = cache.insert(key, f);
    }
    return *it;
}

// Barcode text is short and needs no shaping: its glyphs are looked up and
// placed one after another, which spares the layout work of drawText.
struct PlainText {
    QRawFont raw;
    QList<quint32> glyphs;
    QList<QPointF> positions;
    double width = 0;
    QString text;
    QFont font;
};

PlainText plainText(const QFont &font, const QString &text)
{
    static QHash<QString, QRawFont> raws;
    const QString key = font.key();
    auto it = raws.find(key);
    if (it == raws.end()) {
        if (raws.size() > 64)
            raws.clear();
        it = raws.insert(key, QRawFont::fromFont(font));
    }
    PlainText t;
    t.text = text;
    t.font = font;
    t.raw = *it;
    if (!t.raw.isValid()) { // no font file behind it: measure and draw through the painter
        t.width = QFontMetricsF(font).horizontalAdvance(text);
        return t;
    }
    t.glyphs = t.raw.glyphIndexesForString(text);
    const QList<QPointF> advances = t.raw.advancesForGlyphIndexes(t.glyphs);
    t.positions.reserve(advances.size());
    for (const QPointF &a : advances) {
        t.positions << QPointF(t.width, 0);
        t.width += a.x();
    }
    return t;
}

void drawPlain(QPainter &g, const PlainText &t, QPointF at)
{
    if (!t.raw.isValid()) {
        g.setFont(t.font);
        g.drawText(at, t.text);
        return;
    }
    if (t.glyphs.isEmpty())
        return;
    QGlyphRun run;
    run.setRawFont(t.raw);
    run.setGlyphIndexes(t.glyphs);
    run.setPositions(t.positions);
    g.drawGlyphRun(at, run);
}

const QBrush &black()
{
    static const QBrush brush(Qt::black);
    return brush;
}

// Fills the dark rectangles of a symbol. On a plain 32-bit QImage, with no
// transformation beyond a whole-pixel shift, no clip and full opacity, the
// pixels are written directly: the painter would take every scanline of
// every bar through its general span filling, which costs several times the
// pixels themselves. Any other pixel device (a picture the direct writing
// refuses, a widget, a pixmap) gets the painter's fill bar by bar, as it
// always has, so its pixels stay as they were. A vector device (PDF, a
// printer, a recorded picture) gets the symbol as one fill of all its
// rectangles: a fill per bar makes the PDF engine write the brush state
// again for every bar.
class BarFill {
public:
    explicit BarFill(QPainter &g) : g_(g)
    {
        QPaintDevice *dev = g.device();
        const QPaintEngine *engine = g.paintEngine();
        batched_ = engine && engine->type() != QPaintEngine::Raster;
        if (!dev || dev->devType() != QInternal::Image || g.hasClipping() || g.opacity() != 1.0 ||
            g.compositionMode() != QPainter::CompositionMode_SourceOver)
            return;
        auto *img = static_cast<QImage *>(dev);
        const QImage::Format f = img->format();
        if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
            return;
        const QTransform t = g.combinedTransform();
        if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy()) ||
            img->devicePixelRatio() != 1.0)
            return;
        dx_ = int(t.dx());
        dy_ = int(t.dy());
        img_ = img;
    }
    ~BarFill() { flush(); }
    void fill(const QRect &r)
    {
        if (!img_) {
            if (batched_)
                rects_ << r;
            else
                g_.fillRect(r, black());
            return;
        }
        const QRect c = r.translated(dx_, dy_).intersected(img_->rect());
        if (c.isEmpty())
            return;
        rects_ << c;
    }
    // The bars of one row share their top and bottom: the row is written
    // scanline by scanline, every bar of it on each line.
    void flush()
    {
        if (rects_.isEmpty())
            return;
        if (!img_) {
            g_.save();
            g_.setPen(Qt::NoPen);
            g_.setBrush(black());
            g_.drawRects(rects_.constData(), int(rects_.size()));
            g_.restore();
            rects_.clear();
            return;
        }
        if (!bits_) {
            bits_ = img_->bits();
            bpl_ = img_->bytesPerLine();
        }
        const QRect *r = rects_.constData();
        const qsizetype n = rects_.size();
        qsizetype start = 0;
        while (start < n) {
            qsizetype end = start + 1;
            while (end < n && r[end].top() == r[start].top() && r[end].bottom() == r[start].bottom())
                ++end;
            // The first scanline is filled bar by bar; every further scanline
            // whose pixels under the row are what the first one's were is a
            // copy of it, the others are filled bar by bar again.
            const int left = r[start].left();
            const int right = r[end - 1].right();
            const qsizetype bytes = qsizetype(right - left + 1) * 4;
            auto lineAt = [this](int y) { return reinterpret_cast<quint32 *>(bits_ + qsizetype(y) * bpl_); };
            const int top = r[start].top();
            if (right >= left)
                before_.assign(lineAt(top) + left, lineAt(top) + right + 1);
            for (int y = top; y <= r[start].bottom(); ++y) {
                quint32 *line = lineAt(y);
                if (y > top && right >= left && std::memcmp(line + left, before_.data(), bytes) == 0) {
                    std::memcpy(line + left, lineAt(top) + left, bytes);
                    continue;
                }
                for (qsizetype i = start; i < end; ++i)
                    std::fill(line + r[i].left(), line + r[i].right() + 1, 0xff000000u);
            }
            start = end;
        }
        rects_.clear();
    }

private:
    QPainter &g_;
    QImage *img_ = nullptr;
    uchar *bits_ = nullptr;
    qsizetype bpl_ = 0;
    int dx_ = 0;
    int dy_ = 0;
    bool batched_ = false;
    QList<QRect> rects_;
    std::vector<quint32> before_;
};

} // namespace

char widthCode(unsigned char b)
{
    switch (b) {
    case 32: case 41: case 46: case 59: case 123: case 160: return '1';
    case 42: case 43: case 58: case 124: case 128: case 161: return '2';
    case 44: case 47: case 61: case 162: return '3';
    case 63: case 125: case 163: case 255: return '4';
    case 129: return '5';
    case 20: case 184: case 190: case 214: return 1;
    case 130: case 196: case 220: case 227: return 2;
    case 202: case 232: case 254: return 3;
    case 150: case 208: return 4;
    case 140: return 5;
    default: return 'o';
    }
}

bool humansShown(const QString &humans) { return leadingNumber(humans) == 1.0; }

namespace {

// A run's width in modules, as far as a drawing can take it: symbols made
// by hand may hold runs of no, negative or absurd width.
qint64 modulesOf(const Run &r) { return std::clamp<qint64>(r.modules, 0, 1 << 20); }

// A rectangle held to the coordinates a painter takes.
QRect boxOf(qint64 left, qint64 top, qint64 width, qint64 height)
{
    constexpr qint64 lim = 1 << 29;
    const qint64 l = std::clamp(left, -lim, lim), t = std::clamp(top, -lim, lim);
    const qint64 r = std::clamp(left + width, -lim, lim), b = std::clamp(top + height, -lim, lim);
    return QRect(int(l), int(t), int(r - l), int(b - t));
}

// Modules across a row, as the drawing counts them.
qint64 rowModules(const ModuleRow &row)
{
    qint64 n = 0;
    for (const Run &r : row)
        n += modulesOf(r);
    return n;
}

// The largest module, from `module` down to 1, at which `across(module)`
// (the symbol's width in output units) stays within the frame; the module
// itself without a frame.
template <typename Across> int fitted(int module, int frame, Across across)
{
    if (frame <= 0)
        return module;
    while (module > 1 && across(module) > frame)
        --module;
    return module;
}

// The module of a symbol that is drawn at its module size rounded to whole
// output units (`module`, from the exact `moduleSize`). The frame is the
// width the editor measured, drawn at the editor's scale with that scale's
// rounding: a symbol that fits it at its exact module size keeps its module
// here too, though this scale's rounding may make it a little wider than the
// editor's. Only a symbol wider than its frame at its module size (a thermal
// picture's four dots a module, a frame narrower than the symbol) takes the
// largest whole module that fits.
template <typename Across> int fittedAtSize(int module, double moduleSize, int frame, Across across)
{
    if (frame <= 0 || across(moduleSize) <= frame)
        return module;
    return fitted(module, frame, [&across](int m) { return across(double(m)); });
}

bool hasDark(const ModuleRow &row)
{
    for (const Run &r : row)
        if (r.dark && r.modules > 0)
            return true;
    return false;
}

// Matrix symbols: one square cell per module, twice the module width.
Drawn drawMatrix(QPainter &g, const Symbol &s, int x, int y, double moduleWidth, int frame)
{
    const int asked = int(std::clamp(moduleWidth, 0.0, 10000.0));
    const int half = fitted(asked, frame, [&s](int m) { return qint64(2) * m * s.columns; });
    const int cell = 2 * half;
    BarFill cells(g);
    for (qsizetype r = 0; r < s.rows.size(); ++r) {
        const qint64 top = y + r * cell;
        qint64 col = 0;
        // A run of dark cells of one row is filled as one rectangle.
        for (const Run &run : s.rows.at(r)) {
            const qint64 n = modulesOf(run);
            if (run.dark && n > 0 && cell > 0)
                cells.fill(boxOf(x + col * cell, top, n * cell, cell));
            col += n;
        }
        yieldDue();
    }
    Drawn d;
    if (s.rows.isEmpty())
        return d;
    // The height counts whole bands of four module rows less half a band,
    // and the last band's two lower rows where they hold a dark cell.
    const int band = 4 * cell;
    const qsizetype bands = (s.rows.size() + 3) / 4;
    const qsizetype last = (bands - 1) * 4;
    auto darkRow = [&s](qsizetype r) { return r < s.rows.size() && hasDark(s.rows.at(r)); };
    const int corr = int((darkRow(last + 3) ? band / 4.0 : 0.0) + (darkRow(last + 2) ? band / 4.0 : 0.0));
    d.height = int(int(bands) * band - band / 2.0 + corr);
    d.width = double(cell) * double(s.columns);
    d.module = cell;
    d.narrowed = half < asked;
    return d;
}

// DataBar: symbol rows share the height left after the one-module
// separator rows; Stacked draws its first three rows, Stacked
// Omnidirectional its first five, Expanded Stacked all, the others one.
double drawDataBar(QPainter &g, const Symbol &s, int x, int y, int u, double moduleSize, int rowsHeight, int frame)
{
    u = std::clamp(u, 0, 10000);
    qint64 widest = 0;
    for (const ModuleRow &row : s.rows)
        widest = qMax(widest, rowModules(row));
    u = fittedAtSize(u, moduleSize, frame, [widest](double m) { return m * double(widest); });
    BarFill runs(g);
    const int v = s.symbology.variant;
    auto isSeparator = [v](qsizetype i) {
        if (v == 2)
            return i == 1;
        if (v == 3 || v == 6)
            return i % 4 != 0;
        return false;
    };
    qsizetype count = s.rows.size();
    if (v == 2)
        count = qMin<qsizetype>(count, 3);
    else if (v == 3)
        count = qMin<qsizetype>(count, 5);
    else if (v != 6)
        count = qMin<qsizetype>(count, 1);
    int symbolRows = 0;
    int separators = 0;
    for (qsizetype i = 0; i < count; ++i)
        (isSeparator(i) ? separators : symbolRows) += 1;
    const int rowH = symbolRows > 0 ? qMax(0, rowsHeight - separators * u) / symbolRows : 0;
    int top = y;
    double width = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const int h = isSeparator(i) ? u : rowH;
        qint64 pos = x;
        for (const Run &run : s.rows.at(i)) {
            const qint64 n = modulesOf(run);
            if (run.dark && n > 0 && u > 0 && h > 0)
                runs.fill(boxOf(pos, top, n * u, h));
            pos += n * u;
        }
        width = qMax<double>(width, pos - x);
        top += h;
        yieldDue();
    }
    return width;
}

} // namespace

Drawn drawcode(QPainter &g, const Symbol &s, const Placement &at)
{
    const int x = at.x;
    const int y = at.y;
    const int family = s.symbology.family;
    g.setOpacity(1.0);
    g.setPen(Qt::black);

    double ts = at.size > 0 ? at.size / 10.0 : -at.size * 5.0;
    if (s.symbology.isItf())
        ts *= 2;
    const double scaler = at.scaler;
    const int bottom0 = int(std::clamp(y + at.height * 2.8346, -1e9, 1e9));
    // Thermal printer pictures take four dots a module; ITF's modules are
    // twice as wide elsewhere.
    const int k = at.thermalPicture ? 4 : (s.symbology.isItf() ? 2 : 1);
    // A module given in dots is a dot of the editor's start scale (203 dpi)
    // on the screen, as a picture's pixel and a turned text's drop are: at
    // any other zoom the symbol kept its size in screen pixels, showed
    // smaller than the label around it, and measured into its line as that
    // smaller size, so that the print then shrank it to fit.
    const double dotsZoom = at.module < 0 && at.onscreen && scaler > 0 ? scaler / (203.0 / 72.0) : 1.0;
    double mw = at.module < 0 ? -double(at.module) * dotsZoom : at.module / 100.0 * k * scaler;
    mw = std::clamp(mw, 0.0, 10000.0);
    int px = at.module < 0 ? int(mw) : int(std::lround(mw));
    if (!at.onscreen && px < 1)
        px = 1;

    // A matrix cell is twice the whole part of the module: below one output
    // unit that is no cell at all, and on paper the symbol went missing
    // from the label (a QR code of a scale under 36 at 203 dpi) while the
    // print said nothing. On paper a cell is two units at least, as a bar
    // is one; the screen keeps drawing nothing for it.
    if (s.shape == Shape::Matrix)
        return drawMatrix(g, s, x, y, at.onscreen ? mw : qMax(mw, 1.0), at.frame);

    int asked = px;
    const bool stacked = s.shape == Shape::Stacked;
    // A bearer box (ITF) is bars of its own around the symbol, 4.8 modules
    // thick, inside the symbol's rectangle: the bars and their quiet zones
    // stand within it whole, and it is filled with them.
    // A low element keeps two thirds of its bar height for the bars.
    const int barArea = qMax(0, int(bottom0 - ts) - y);
    auto bearerOf = [&s, barArea](double module) {
        return s.bearerBox ? qMax(1, qMin(int(4.8 * module), barArea / 6)) : 0;
    };
    if (s.shape != Shape::DataBar && !s.rows.isEmpty()) {
        qint64 widest = 0;
        for (qsizetype r = 0; r < (stacked ? s.rows.size() : 1); ++r)
            widest = qMax(widest, rowModules(s.rows.at(r)));
        const int before = px;
        px = fittedAtSize(px, mw, at.frame, [&](double m) { return m * double(widest) + 2 * bearerOf(m); });
        if (px != before)
            mw = px;
    }
    const int bearer = bearerOf(px);

    Drawn drawn;
    drawn.module = px;
    drawn.narrowed = px < asked;
    double &width = drawn.width;
    qint64 firstBar = -1;
    // Where each run of the first row ends, for the text groups.
    QList<qint64> ends;
    if (s.shape == Shape::DataBar) {
        width = drawDataBar(g, s, x, y, px, mw, int(bottom0 - ts) - y, at.frame);
    } else if (!s.rows.isEmpty()) {
        BarFill bars(g);
        const qsizetype rowCount = stacked ? s.rows.size() : 1;
        const int barsTop = y + bearer;
        const int barsBottom = int(bottom0 - ts) - bearer;
        const int area = qMax(0, barsBottom - barsTop);
        ends.reserve(s.rows.first().size());
        for (qsizetype r = 0; r < rowCount; ++r) {
            int rowTop = barsTop;
            int rowBottom = barsBottom;
            if (stacked) {
                rowTop = barsTop + int(r * area / rowCount);
                rowBottom = barsTop + int((r + 1) * area / rowCount);
            }
            qint64 cursor = x + bearer;
            for (const Run &run : s.rows.at(r)) {
                const qint64 w = px * modulesOf(run);
                if (run.dark && run.modules > 0) {
                    int top = rowTop;
                    int bottom = rowBottom;
                    if (run.guard && !stacked)
                        bottom = int(bottom0 - ts / 2);
                    else if (s.captionAbove)
                        top = int(y + 2 * ts);
                    if (w > 0 && bottom > top)
                        bars.fill(boxOf(cursor, top, w, bottom - top));
                    if (firstBar < 0)
                        firstBar = cursor;
                }
                cursor += w;
                if (r == 0)
                    ends << cursor;
                yieldDue();
            }
            width = qMax<double>(width, cursor + bearer - x);
        }
        if (bearer > 0) {
            const qint64 across = qint64(width);
            const int boxBottom = barsBottom + bearer;
            bars.fill(boxOf(x, y, across, bearer));
            bars.fill(boxOf(x, barsBottom, across, bearer));
            bars.fill(boxOf(x, y, bearer, boxBottom - y));
            bars.fill(boxOf(x + across - bearer, y, bearer, boxBottom - y));
        }
        bars.flush();
    }

    if (at.showText) {
        QString text = s.caption;
        const bool barcodeFont = s.captionBold && at.barcodeFont;
        auto fontOf = [&](double size) -> const QFont & {
            return !s.captionBold ? textFont(QStringLiteral("Arial"), false, size)
                   : barcodeFont  ? textFont(QStringLiteral("Barcode"), false, size)
                                  : textFont(QStringLiteral("Arial"), true, size);
        };
        QFont font = fontOf(ts);
        // The bar font draws EAN-8's first and last digit in each other's place.
        if (barcodeFont && family == 3 && text.size() > 1) {
            const QChar first = text.front();
            text[0] = text.back();
            text[text.size() - 1] = first;
        }
        g.setFont(font);
        int bottom = bottom0;
        if (barcodeFont) {
            const double shift = at.onscreen && scaler > 0 ? 2 * mw / dotsZoom / ((203.0 / 72.0) / scaler) : 2 * mw;
            bottom += int(shift);
        }
        if (!s.captionGroups.isEmpty()) {
            const int baseline = int(bottom - 2 * mw);
            for (const TextGroup &grp : s.captionGroups) {
                const qint64 mark = grp.afterRun >= 0 && grp.afterRun < ends.size() ? ends.at(grp.afterRun) : x;
                const double left = double(mark + qint64(grp.gap) * px);
                for (int i = qMax(0, -grp.from); i < grp.count && grp.from + i < text.size(); ++i) {
                    drawPlain(g, plainText(font, text.mid(grp.from + i, 1)),
                              QPointF(left + double(i) * grp.pitch * px, baseline));
                    yieldDue();
                }
            }
        } else {
            PlainText plain = plainText(font, text);
            // A caption wider than the element's frame (ITF's is drawn at
            // twice the size, and a frame may be narrower than its digits)
            // is set smaller so that it stays within the frame, as the bars
            // do, and never over the next label's symbols.
            if (at.frame > 0 && plain.width > at.frame) {
                font = fontOf(ts * at.frame / plain.width * 0.98);
                plain = plainText(font, text);
            }
            const double sw = plain.width;
            const double offset = firstBar < 0 ? 0 : double(firstBar - x);
            double anchor = 0;
            if (at.align == 0)
                anchor = x + offset;
            else if (at.align == 2)
                anchor = x + (width - offset) - sw;
            else if (at.align == 1)
                anchor = x + width / 2 - sw / 2;
            if (at.frame > 0)
                anchor = std::clamp(anchor, double(x), qMax(double(x), double(x) + at.frame - sw));
            const double base = s.captionAbove ? y + ts : bottom;
            drawPlain(g, plain, QPointF(anchor, base));
        }
    }

    return drawn;
}

} // namespace barcodes
