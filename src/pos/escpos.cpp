#include "pos/escpos.h"

#include <QHash>
#include <QPainter>
#include <cmath>

#include "records/picturedecode.h"
#include "state/dictionary.h"
#include "state/runstate.h"

namespace pos::escpos {

namespace {

// The upper half of code page 437, bytes 0x80 to 0xFF.
constexpr char16_t kUpper[128] = {
    0x00c7, 0x00fc, 0x00e9, 0x00e2, 0x00e4, 0x00e0, 0x00e5, 0x00e7, 0x00ea, 0x00eb, 0x00e8, 0x00ef, 0x00ee,
    0x00ec, 0x00c4, 0x00c5, 0x00c9, 0x00e6, 0x00c6, 0x00f4, 0x00f6, 0x00f2, 0x00fb, 0x00f9, 0x00ff, 0x00d6,
    0x00dc, 0x00a2, 0x00a3, 0x00a5, 0x20a7, 0x0192, 0x00e1, 0x00ed, 0x00f3, 0x00fa, 0x00f1, 0x00d1, 0x00aa,
    0x00ba, 0x00bf, 0x2310, 0x00ac, 0x00bd, 0x00bc, 0x00a1, 0x00ab, 0x00bb, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255d, 0x255c, 0x255b, 0x2510, 0x2514,
    0x2534, 0x252c, 0x251c, 0x2500, 0x253c, 0x255e, 0x255f, 0x255a, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256c, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256b, 0x256a, 0x2518, 0x250c,
    0x2588, 0x2584, 0x258c, 0x2590, 0x2580, 0x03b1, 0x00df, 0x0393, 0x03c0, 0x03a3, 0x03c3, 0x00b5, 0x03c4,
    0x03a6, 0x0398, 0x03a9, 0x03b4, 0x221e, 0x03c6, 0x03b5, 0x2229, 0x2261, 0x00b1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00f7, 0x2248, 0x00b0, 0x2219, 0x00b7, 0x221a, 0x207f, 0x00b2, 0x25a0, 0x00a0,
};

const QHash<char32_t, char> &upperBytes()
{
    static const QHash<char32_t, char> map = [] {
        QHash<char32_t, char> m;
        for (int i = 0; i < 128; ++i)
            m.insert(kUpper[i], char(0x80 + i));
        return m;
    }();
    return map;
}

QString pref(const QString &key)
{
    return init::prefsdictionary.HasKey(key) ? init::prefsdictionary.Text(key) : QString();
}

} // namespace

QByteArray preamble() { return kDrawerPulse + kUnidirectionalOff + kLineSpacing48 + kCharsetUK; }

QChar cp437Char(unsigned char byte) { return byte < 0x80 ? QChar(byte) : QChar(kUpper[byte - 0x80]); }

QByteArray cp437(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    const QList<uint> points = text.toUcs4();
    for (const uint c : points) {
        if (c >= 0x20 && c < 0x7f) {
            out.append(char(c));
            continue;
        }
        const auto it = upperBytes().constFind(char32_t(c));
        out.append(it == upperBytes().constEnd() ? '?' : *it);
    }
    return out;
}

QByteArray centred(const QString &text, int lineEnds)
{
    const QByteArray t = cp437(text);
    const int blanks = 20 - int((t.size() + 1) / 2);
    return QByteArray(qMax(0, blanks), ' ') + t + QByteArray(lineEnds, '\n');
}

QByteArray amountField(const QString &amount)
{
    const QByteArray f = '#' + cp437(amount);
    return QByteArray(qMax(0, 9 - int(f.size())), ' ') + f;
}

QByteArray padded(const QString &text, int width, bool cut)
{
    QByteArray t = cp437(text);
    if (cut && t.size() > width)
        t.truncate(width);
    return t + QByteArray(qMax(0, width - int(t.size())), ' ');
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
    const double s = h > kCanvasHeight ? h / kCanvasHeight : 1.0;
    const int dw = int(std::trunc(w / s)), dh = int(std::trunc(h / s));
    const int x = int(std::trunc((kCanvasWidth - dw) / 2.0)), y = int(std::trunc((kCanvasHeight - dh) / 2.0));
    QImage canvas(kCanvasWidth, kCanvasHeight, QImage::Format_ARGB32);
    canvas.fill(Qt::white);
    if (dw > 0 && dh > 0) {
        QPainter p(&canvas);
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
