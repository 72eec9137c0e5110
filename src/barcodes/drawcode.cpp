// Drawing of bar patterns: linear and stacked bars with their text, and the
// matrix and DataBar symbols.
#include "barcodes/barcodes.h"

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
        QCoreApplication::processEvents();
        timer.restart();
    }
}

QByteArray widthLine(const QByteArray &line)
{
    QByteArray out(line.size(), 'o');
    for (qsizetype i = 0; i < line.size(); ++i)
        out[i] = widthCode(static_cast<unsigned char>(line.at(i)));
    return out;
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

// Width in modules of one width-coded element: > 0 a bar, < 0 a space.
int element(unsigned char b)
{
    if (b >= 1 && b <= 5)
        return b;
    if (b >= '1' && b <= '5')
        return -(b - '0');
    if (b >= 251)
        return -(256 - b);
    return 0;
}

bool isGuard(int family, int index, int modules, bool &mark0, bool &mark1, bool &mark2)
{
    mark0 = mark1 = mark2 = false;
    if (family <= 2 || family == 10) {
        if (family == 10 && (index == 2 || index == 3 || index == 26 || index == 27)) {
            mark0 = index == 3;
            return true;
        }
        if (modules == 1 && (index == 0 || index == 1 || index == 14 || index == 15 || index == 28 || index == 29)) {
            mark0 = index == 1 && family != 10;
            if (family == 10 && index == 1)
                mark0 = true;
            mark1 = index == 15;
            mark2 = index == 29;
            return true;
        }
        return false;
    }
    if (family == 3 && modules == 1 &&
        (index == 0 || index == 1 || index == 10 || index == 11 || index == 20 || index == 21)) {
        mark0 = index == 1;
        mark1 = index == 11;
        mark2 = index == 21;
        return true;
    }
    return false;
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
// pixels themselves. Anything else goes through the painter.
class BarFill {
public:
    explicit BarFill(QPainter &g) : g_(g)
    {
        QPaintDevice *dev = g.device();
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

QByteArray widthstring(const QByteArray &pattern)
{
    const qsizetype cr = pattern.indexOf('\r');
    if (cr < 0)
        return widthLine(pattern);
    return widthLine(pattern.left(cr)) + pattern.mid(cr);
}

double drawDatamatrix(QPainter &g, const QByteArray &pattern, int x, int y, double moduleWidth, bool recordHeight)
{
    if (recordHeight)
        parselabels::gBarHei = -1;
    const int cell = 2 * int(std::clamp(moduleWidth, 0.0, 10000.0));
    const int band = 4 * cell;
    BarFill cells(g);
    QList<QByteArray> rows = pattern.split('\r');
    rows.removeLast(); // the last field is not a row
    bool bottomSeen = false;
    bool thirdSeen = false;
    for (qsizetype n = 0; n < rows.size(); ++n) {
        const QByteArray &row = rows.at(n);
        bottomSeen = thirdSeen = false;
        for (int j = 0; j < 4; ++j) {
            const int bit = 8 >> j;
            const int top = y + int(n) * band + j * (band / 4);
            // Neighbouring dark cells of one cell row are filled as one rectangle.
            qsizetype k = 0;
            while (k < row.size()) {
                const int bits = static_cast<unsigned char>(row.at(k)) - 101;
                if (bits < 0 || bits > 15 || !(bits & bit)) {
                    ++k;
                    continue;
                }
                qsizetype end = k + 1;
                while (end < row.size()) {
                    const int b = static_cast<unsigned char>(row.at(end)) - 101;
                    if (b < 0 || b > 15 || !(b & bit))
                        break;
                    ++end;
                }
                if (cell > 0)
                    cells.fill(QRect(x + int(k) * cell, top, int(end - k) * cell, cell));
                if (bit == 1)
                    bottomSeen = true;
                if (bit == 2)
                    thirdSeen = true;
                k = end;
            }
        }
        yieldDue();
    }
    if (recordHeight) {
        // A last band whose lower cell rows are empty does not count them.
        const int corr = int((bottomSeen ? band / 4.0 : 0.0) + (thirdSeen ? band / 4.0 : 0.0));
        parselabels::ghei = rows.isEmpty() ? 0 : int(int(rows.size()) * band - band / 2.0 + corr);
    }
    return rows.isEmpty() ? 0.0 : double(cell) * double(rows.first().size());
}

double drawDatabar(QPainter &g, const QByteArray &pattern, int x, int y, double moduleWidth, int rowsHeight,
                   bool recordHeight)
{
    if (recordHeight)
        parselabels::gBarHei = -1;
    const int u = int(std::clamp(moduleWidth, 0.0, 10000.0));
    BarFill runs(g);
    QList<QByteArray> rows = pattern.split('\r');
    if (rows.size() > 1)
        rows.removeLast(); // the human-readable text
    const int v = variation;
    auto isSeparator = [v](qsizetype i) {
        if (v == 2)
            return i == 1;
        if (v == 3 || v == 6)
            return i % 4 != 0;
        return false;
    };
    qsizetype count = rows.size();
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
        int pos = x;
        for (char c : rows.at(i)) {
            const int b = static_cast<unsigned char>(c);
            if (b >= 1 && b <= 126) {
                if (u > 0 && h > 0)
                    runs.fill(QRect(pos, top, b * u, h));
                pos += b * u;
            } else if (b >= 128) {
                pos += (b - 128) * u;
            }
        }
        width = qMax<double>(width, pos - x);
        top += h;
        yieldDue();
    }
    return width;
}

double drawcode(QPainter &g, const QByteArray &pattern, int x, int y, double size, int height,
                const QString &humans, int align, const QString &codeType, int module, int unused1, int unused2,
                bool recordHeight)
{
    Q_UNUSED(codeType);
    Q_UNUSED(unused1);
    Q_UNUSED(unused2);
    const int family = codenum;
    const int variant = variation;
    g.setOpacity(1.0);
    g.setPen(Qt::black);

    double ts = size > 0 ? size / 10.0 : -size * 5.0;
    if (family == 4)
        ts *= 2;
    const double scaler = parselabels::scaler;
    const int bottom0 = int(std::clamp(y + height * 2.8346, -1e9, 1e9));
    const int k = (parselabels::thermalout != 0 && parselabels::gthermal != 2) ? 4 : (family == 4 ? 2 : 1);
    double mw = module < 0 ? -double(module) : module / 100.0 * k * scaler;
    mw = std::clamp(mw, 0.0, 10000.0);
    int px = module < 0 ? int(mw) : int(std::lround(mw));
    if (!parselabels::onscreen && px < 1)
        px = 1;

    if (isMatrixFamily(family))
        return drawDatamatrix(g, pattern, x, y, mw, recordHeight);

    BarFill bars(g);
    const QList<QByteArray> lines = pattern.split('\r');
    const QByteArray &textLine = lines.last();
    double width = 0;
    int firstBar = -1;
    int m0 = x;
    int m1 = x;
    int m2 = x;
    if (family == 37) {
        width = drawDatabar(g, pattern, x, y, px, int(bottom0 - ts) - y, recordHeight);
    } else {
        // Stacked and four-state symbols carry one line per module row.
        const bool stacked = (family == 30 || family == 31 || family == 33 || family == 41) && lines.size() > 2;
        const qsizetype rowCount = stacked ? lines.size() - 1 : 1;
        const int area = qMax(0, int(bottom0 - ts) - y);
        for (qsizetype r = 0; r < rowCount; ++r) {
            const QByteArray line = r == 0 ? lines.first() : widthLine(lines.at(r));
            int rowTop = y;
            int rowBottom = int(bottom0 - ts);
            if (stacked) {
                rowTop = y + int(r * area / rowCount);
                rowBottom = y + int((r + 1) * area / rowCount);
            }
            int cursor = x;
            int barIndex = 0;
            for (char c : line) {
                const int e = element(static_cast<unsigned char>(c));
                if (e > 0) {
                    const int w = px * e;
                    bool mk0 = false, mk1 = false, mk2 = false;
                    const bool guard = !stacked && isGuard(family, barIndex, e, mk0, mk1, mk2);
                    int top = rowTop;
                    int bottom = rowBottom;
                    if (guard)
                        bottom = int(bottom0 - ts / 2);
                    else if (family == 5 && variant == 99)
                        top = int(y + 2 * ts);
                    if (w > 0 && bottom > top)
                        bars.fill(QRect(cursor, top, w, bottom - top));
                    if (firstBar < 0)
                        firstBar = cursor;
                    if (mk0)
                        m0 = cursor + w;
                    if (mk1)
                        m1 = cursor + w;
                    if (mk2)
                        m2 = cursor + w;
                    cursor += w;
                    ++barIndex;
                } else if (e < 0) {
                    cursor += px * -e;
                }
                yieldDue();
            }
            width = qMax<double>(width, cursor - x);
        }
        bars.flush();
    }

    if (leadingNumber(humans) == 1.0) {
        QString text = QString::fromUtf8(textLine);
        bool barcodeFont = false;
        QFont font = textFont(QStringLiteral("Arial"), false, ts);
        if (family == 4 || family == 6) {
            QString t;
            for (QChar c : text.left(100))
                if (c.unicode() >= 32 && c.unicode() <= 126)
                    t += c;
            t.remove(QLatin1Char(';'));
            text = btrim(t).remove(QLatin1Char('?'));
        } else if (family <= 3) {
            text = btrim(text);
            barcodeFont = parselabels::barcodeinst;
            font = barcodeFont ? textFont(QStringLiteral("Barcode"), false, ts)
                               : textFont(QStringLiteral("Arial"), true, ts);
            if (barcodeFont && family == 3 && text.size() > 1) {
                const QChar first = text.front();
                text[0] = text.back();
                text[text.size() - 1] = first;
            }
        } else if (family == 7) {
            text = btrim(text);
            text.remove(QChar(134));
            text.remove(QChar(220));
            text.replace(QLatin1Char('<'), QLatin1Char('(')).replace(QLatin1Char('>'), QLatin1Char(')'));
        } else {
            text = btrim(text);
        }
        g.setFont(font);
        int bottom = bottom0;
        if (barcodeFont) {
            const double shift = parselabels::onscreen && scaler > 0 ? 2 * mw / ((203.0 / 72.0) / scaler) : 2 * mw;
            bottom += int(shift);
        }
        const int pitch = (family <= 3 || family == 10) ? 7 * px : 0;
        const int baseline = int(bottom - 2 * mw);
        auto drawRun = [&](int from, int count, int left) {
            for (int i = 0; i < count && from + i < text.size(); ++i) {
                drawPlain(g, plainText(font, text.mid(from + i, 1)), QPointF(left + i * pitch, baseline));
                yieldDue();
            }
        };
        if (family <= 2 && text.size() >= 13) {
            drawRun(0, 1, x);
            drawRun(1, 6, m0 + px);
            drawRun(7, 6, m1 + px);
        } else if (family == 3 && text.size() >= 8) {
            drawRun(0, 4, m0 + px);
            drawRun(4, 4, m1 + px);
        } else if (family == 10 && text.size() >= 12) {
            drawRun(0, 1, x);
            drawRun(1, 5, m0 + px);
            drawRun(6, 5, m1 + px);
            drawRun(11, 1, m2 + px);
        } else {
            const PlainText plain = plainText(font, text);
            const double sw = plain.width;
            const double offset = firstBar < 0 ? 0 : firstBar - x;
            double anchor = 0;
            if (align == 0)
                anchor = x + offset;
            else if (align == 2)
                anchor = x + (width - offset) - sw;
            else if (align == 1)
                anchor = x + width / 2 - sw / 2;
            const double base = (family == 5 && variant == 99) ? y + ts : bottom;
            drawPlain(g, plain, QPointF(anchor, base));
        }
    }

    if (family == 4) {
        QPen pen(Qt::black);
        pen.setWidth(qMax(1, int(4.8 * mw)));
        pen.setJoinStyle(Qt::MiterJoin);
        g.setPen(pen);
        g.setBrush(Qt::NoBrush);
        g.drawRect(QRect(x, y, int(width), int(bottom0 - ts) - y));
        g.setPen(Qt::black);
    }
    return width;
}

} // namespace barcodes
