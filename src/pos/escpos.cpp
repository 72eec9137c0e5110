/*
 * Turns receipt text, amounts and a logo picture into the bytes a receipt printer takes. Text goes
 * through composed and then encode, and the layout helpers count the same composed code points, so
 * the columns match what is printed. The preamble has to reach the printer before any text,
 * because encode relies on the character set and table it selects. The end of a receipt is built
 * from a Tail: tailFromPrefs fills it, and tail draws the logo with logoCanvas and packs it with
 * raster.
 */
#include "pos/escpos.h"

#include <QHash>
#include <QPainter>
#include <cmath>

#include "records/picturedecode.h"
#include "state/dictionary.h"
#include "state/runstate.h"

namespace pos::escpos {

namespace {

// Bytes 0x80 to 0x9F of Windows-1252 (0 where the table has no character);
// 0xA0 to 0xFF are the Latin-1 characters of the same numbers.
constexpr char16_t kLow[32] = {
    0x20ac, 0,      0x201a, 0x0192, 0x201e, 0x2026, 0x2020, 0x2021, 0x02c6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017d, 0,      0,      0x2018, 0x2019, 0x201c, 0x201d, 0x2022,
    0x2013, 0x2014, 0x02dc, 0x2122, 0x0161, 0x203a, 0x0153, 0,      0x017e, 0x0178,
};

const QHash<char32_t, char> &upperBytes()
{
    static const QHash<char32_t, char> map = [] {
        QHash<char32_t, char> m;
        for (int i = 0; i < 32; ++i)
            if (kLow[i])
                m.insert(kLow[i], char(0x80 + i));
        for (int b = 0xa0; b <= 0xff; ++b)
            m.insert(char32_t(b), char(b));
        return m;
    }();
    return map;
}

// Composing first lets "e" plus a combining acute become U+00E9, which has a byte of its own;
// UCS-4 makes a surrogate pair count as one character.
QList<uint> composed(const QString &text) { return text.normalized(QString::NormalizationForm_C).toUcs4(); }

QByteArray encode(const QList<uint> &points, bool ukSet)
{
    QByteArray out;
    out.reserve(points.size());
    for (const uint c : points) {
        if (c == '#' && ukSet) {
            // Under the UK set the byte '#' prints as a pound sign, so a real '#' needs a switch
            // to the USA set and back.
            out += kCharsetUSA + '#' + kCharsetUK;
            continue;
        }
        if (c >= 0x20 && c < 0x7f) {
            out.append(char(c));
            continue;
        }
        const auto it = upperBytes().constFind(char32_t(c));
        // A character outside the table still takes one column, as '?'. That includes a line feed
        // within the text, so line ends are appended as raw bytes by the callers.
        out.append(it == upperBytes().constEnd() ? '?' : *it);
    }
    return out;
}

QString pref(const QString &key)
{
    return init::prefsdictionary.HasKey(key) ? init::prefsdictionary.Text(key) : QString();
}

} // namespace

QByteArray preamble() { return kDrawerPulse + kUnidirectionalOff + kLineSpacing48 + kCharsetUK + kTable1252; }

QChar tableChar(unsigned char byte)
{
    if (byte < 0x80)
        return QChar(byte);
    // An unassigned byte such as 0x81 gives U+0000.
    return byte < 0xa0 ? QChar(kLow[byte - 0x80]) : QChar(byte);
}

QByteArray printerText(const QString &text, bool ukSet) { return encode(composed(text), ukSet); }

int printedLength(const QString &text) { return int(composed(text).size()); }

// Lists each character encode would replace with '?' once, in order of first appearance, leaving
// control characters out.
QString unprintable(const QString &text)
{
    QList<uint> missing;
    for (const uint c : composed(text)) {
        if (c < 0x20 || (c >= 0x7f && c < 0xa0) || upperBytes().contains(char32_t(c)) || missing.contains(c))
            continue;
        if (c < 0x7f || QChar::category(c) == QChar::Other_Control)
            continue;
        missing << c;
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(missing.constData()), missing.size());
}

QByteArray centred(const QString &text, int lineEnds)
{
    // Centres on 40 columns: 11 characters get 20 - 6 = 14 blanks. Longer text than 40 gets none
    // and is not cut.
    const int blanks = 20 - (printedLength(text) + 1) / 2;
    return QByteArray(qMax(0, blanks), ' ') + printerText(text) + QByteArray(lineEnds, '\n');
}

QByteArray amountField(const QString &amount)
{
    const int width = 1 + printedLength(amount);
    // This '#' bypasses printerText on purpose, so it prints as the pound sign. "12.50" is 6 wide
    // with it and gets 3 blanks; an amount over 8 characters widens the field.
    return QByteArray(qMax(0, 9 - width), ' ') + '#' + printerText(amount);
}

QByteArray padded(const QString &text, int width, bool cut)
{
    QList<uint> points = composed(text);
    if (cut && points.size() > width)
        points.resize(width);
    // Blanks are counted from code points, not encoded bytes, as the set switches around a '#'
    // take no column.
    return encode(points, true) + QByteArray(qMax(0, width - int(points.size())), ' ');
}

QByteArray totalLine(const QString &label, const QString &amount, int lineEnds)
{
    return padded(label, 21, true) + "\t\t" + amountField(amount) + QByteArray(lineEnds, '\n');
}

Tail tailFromPrefs()
{
    Tail t;
    t.web = pref(QStringLiteral("companyinfo(12)"));
    t.logo = pref(QStringLiteral("companyinfo(20)"));
    for (int i : {0, 3, 4, 6, 8})
        t.header << pref(QStringLiteral("companyinfo(%1)").arg(i));
    t.taxNumber = pref(QStringLiteral("companyinfo(10)"));
    return t;
}

QImage logoCanvas(const QString &path)
{
    if (path.trimmed().isEmpty())
        return {};
    const datastore::PictureRead read = datastore::readPictureFile(path);
    if (read.image.isNull())
        return {};
    const QImage &logo = read.image;
    const double w = logo.width(), h = logo.height();
    // Height alone decides the scale: a logo twice the canvas height is halved both ways, a
    // smaller one keeps its size. One still too wide gets a negative x and loses both sides
    // equally.
    const double s = h > kCanvasHeight ? h / kCanvasHeight : 1.0;
    const int dw = int(std::trunc(w / s)), dh = int(std::trunc(h / s));
    const int x = int(std::trunc((kCanvasWidth - dw) / 2.0)), y = int(std::trunc((kCanvasHeight - dh) / 2.0));
    QImage canvas(kCanvasWidth, kCanvasHeight, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    if (dw > 0 && dh > 0) {
        QPainter p(&canvas);
        // Smoothing would blend black edges into greys, which raster leaves unprinted.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.drawImage(QRect(x, y, dw, dh), logo);
    }
    return canvas;
}

QByteArray raster(const QImage &canvas)
{
    const QImage c = canvas.convertToFormat(QImage::Format_ARGB32);
    QByteArray out = kRasterHeader;
    out.reserve(kRasterBytes);
    for (int row = 0; row < kCanvasHeight; ++row) {
        const QRgb *line = row < c.height() ? reinterpret_cast<const QRgb *>(c.constScanLine(row)) : nullptr;
        for (int k = 0; k < kCanvasWidth / 8; ++k) {
            unsigned char b = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = 8 * k + bit;
                // Pure black alone sets a dot, the leftmost pixel in the highest bit: x = 10 is
                // bit 0x20 of the second byte. Pixels outside the picture stay blank, so the data
                // length never varies.
                if (line && x < c.width() && (line[x] & 0x00ffffff) == 0)
                    b |= 0x80 >> bit;
            }
            out.append(char(b));
        }
    }
    return out;
}

QByteArray tail(const Tail &values)
{
    QByteArray out;
    if (!values.web.isEmpty())
        out += centred(values.web, 1);
    out += "\n\n";
    // The logo, header and tax number follow the cut, so they land on the paper the next receipt
    // is printed on.
    out += kCut;
    const QImage canvas = logoCanvas(values.logo);
    if (!canvas.isNull())
        out += raster(canvas);
    for (const QString &line : values.header)
        if (!line.isEmpty())
            out += centred(line, 1);
    if (!values.taxNumber.isEmpty())
        out += centred(values.taxNumber, 2);
    return out;
}

} // namespace pos::escpos
