// The pixel loops: darkness tests, row packing, ZPL hex rows, PCX runs.
// Built at -O3 (see CMakeLists.txt) so the packing loops vectorise; a label
// is read scan line by scan line, never pixel by pixel through QImage.
#include "thermal/bitmap/bitmap.h"

#include <cstring>

namespace ThermalPrinter {

int luminance(QRgb c)
{
    double s = 0;
    s += double(qRed(c) * 299) / 1000;
    s += double(qGreen(c) * 587) / 1000;
    s += double(qBlue(c) * 114) / 1000;
    return int(s);
}

bool isDark(Darkness test, QRgb c)
{
    switch (test) {
    case Darkness::Blue:
        return qBlue(c) < kThreshold;
    case Darkness::BlueUpTo:
        return qBlue(c) <= kThreshold;
    case Darkness::Luminance:
        return luminanceDark(c);
    }
    return false;
}

namespace {

// One byte of eight 32-bit dots, dark dots as 1 bits.
template <Darkness T>
inline uchar packEight(const QRgb *p)
{
    unsigned v = 0;
    for (int j = 0; j < 8; ++j) {
        const QRgb c = p[j];
        bool dark;
        if constexpr (T == Darkness::Blue)
            dark = (c & 0xFF) < unsigned(kThreshold);
        else if constexpr (T == Darkness::BlueUpTo)
            dark = (c & 0xFF) <= unsigned(kThreshold);
        else
            dark = 299 * ((c >> 16) & 0xFF) + 587 * ((c >> 8) & 0xFF) + 114 * (c & 0xFF) < unsigned(kThreshold * 1000);
        v |= unsigned(dark) << (7 - j);
    }
    return uchar(v);
}

template <Darkness T>
void packRow32(const QRgb *line, int w, uchar *out)
{
    const int full = w / 8;
    for (int k = 0; k < full; ++k)
        out[k] = packEight<T>(line + 8 * k);
    if (const int rest = w % 8) {
        QRgb tail[8];
        for (int j = 0; j < 8; ++j)
            tail[j] = j < rest ? line[8 * full + j] : 0xFFFFFFFFu; // white
        out[full] = packEight<T>(tail);
    }
}

} // namespace

LabelBitmap::LabelBitmap(const QImage &picture, Darkness test) : m_test(test)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        throw LabelFault("no label picture");
    m_w = picture.width();
    m_h = picture.height();
    m_b = (m_w + 7) / 8;
    switch (picture.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        m_img = picture;
        break;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: {
        m_img = picture.format() == QImage::Format_Mono ? picture : picture.convertToFormat(QImage::Format_Mono);
        m_mono = true;
        const QList<QRgb> table = m_img.colorTable();
        const QRgb c0 = table.size() > 0 ? table[0] : qRgb(255, 255, 255);
        const QRgb c1 = table.size() > 1 ? table[1] : qRgb(0, 0, 0);
        m_darkIfClear = isDark(test, c0) ? 0xFF : 0;
        m_darkIfSet = isDark(test, c1) ? 0xFF : 0;
        break;
    }
    default:
        m_img = picture.convertToFormat(QImage::Format_RGB32);
        break;
    }
}

void LabelBitmap::packRow(int y, uchar *out, bool darkIsZero) const
{
    if (m_mono) {
        const uchar *line = m_img.constScanLine(y);
        for (int k = 0; k < m_b; ++k)
            out[k] = uchar((line[k] & m_darkIfSet) | (~line[k] & m_darkIfClear));
        if (const int rest = m_w % 8)
            out[m_b - 1] &= uchar(0xFF << (8 - rest)); // dots past the width are white
    } else {
        const QRgb *line = reinterpret_cast<const QRgb *>(m_img.constScanLine(y));
        switch (m_test) {
        case Darkness::Blue:
            packRow32<Darkness::Blue>(line, m_w, out);
            break;
        case Darkness::BlueUpTo:
            packRow32<Darkness::BlueUpTo>(line, m_w, out);
            break;
        case Darkness::Luminance:
            packRow32<Darkness::Luminance>(line, m_w, out);
            break;
        }
    }
    if (darkIsZero)
        for (int k = 0; k < m_b; ++k)
            out[k] = uchar(~out[k]);
}

QByteArray LabelBitmap::row(int y, bool darkIsZero) const
{
    QByteArray r(m_b, Qt::Uninitialized);
    packRow(y, reinterpret_cast<uchar *>(r.data()), darkIsZero);
    return r;
}

// ---- PCX ----------------------------------------------------------------------

QByteArray PCXEncode(const QByteArray &row, int /*len*/)
{
    // Each row is encoded at its own length: a TEC or Intermec row shorter
    // than len then matches the bytes per line its header gives.
    QByteArray out;
    out.reserve(row.size() + row.size() / 2 + 2);
    const uchar *p = reinterpret_cast<const uchar *>(row.constData());
    const qsizetype n = row.size();
    for (qsizetype i = 0; i < n;) {
        const uchar v = p[i];
        qsizetype run = 1;
        while (i + run < n && run < 63 && p[i + run] == v)
            ++run;
        if (run > 1 || v >= 0xC0)
            out.append(char(0xC0 | run));
        out.append(char(v));
        i += run;
    }
    return out;
}

// ---- ZPL ---------------------------------------------------------------------------

QByteArray zplCount(int n)
{
    QByteArray s;
    for (int v = 400, letter = 'z'; v >= 20; v -= 20, --letter) {
        if (n >= v) {
            s.append(char(letter));
            n -= v;
        }
    }
    if (n >= 1 && n <= 19)
        s.append(char(70 + n));
    return s;
}

void zplCompressRow(const char *d, int n, QByteArray &out)
{
    for (int i = 0; i < n;) {
        const char c = d[i];
        int run = 1;
        while (i + run < n && d[i + run] == c)
            ++run;
        if (run == 1) {
            out.append(c);
        } else if (i + run == n && (c == '0' || c == 'F')) {
            out.append(c == '0' ? ',' : '!');
        } else {
            // One count says at most 4,219; a longer run goes in pieces.
            int left = run;
            while (left > 0) {
                const int piece = std::min(left, kLongestZplRun);
                if (piece == 1)
                    out.append(c);
                else
                    out.append(zplCount(piece)).append(c);
                left -= piece;
            }
        }
        i += run;
    }
}

QString zebraencode(const QImage &picture, int, int dots, const QImage &surface)
{
    const LabelBitmap bits(picture, Darkness::Luminance);
    const int h = surface.isNull() ? bits.height() : surface.height();
    if (h > bits.height())
        throw LabelFault("surface taller than the picture");
    const int bytes = std::max(1, dots / 8);
    static const char hex[] = "0123456789ABCDEF";
    QByteArray packed(std::max(bytes, bits.rowBytes()), '\0');
    QByteArray digits(2 * bytes, '0');
    QByteArray last = lastscanline.toLatin1();
    QByteArray out;
    out.reserve(h * 8);
    Yield yield;
    for (int y = 0; y < h; ++y) {
        uchar *p = reinterpret_cast<uchar *>(packed.data());
        bits.packRow(y, p);
        // Dots past the picture (a row wider than it) are white.
        for (int k = bits.rowBytes(); k < bytes; ++k)
            p[k] = 0;
        char *d = digits.data();
        for (int k = 0; k < bytes; ++k) {
            d[2 * k] = hex[p[k] >> 4];
            d[2 * k + 1] = hex[p[k] & 15];
        }
        if (digits == last) {
            out.append(':');
        } else {
            last = digits;
            zplCompressRow(d, int(digits.size()), out);
        }
        yield();
    }
    lastscanline = QString::fromLatin1(last);
    return QString::fromLatin1(out);
}

} // namespace ThermalPrinter
