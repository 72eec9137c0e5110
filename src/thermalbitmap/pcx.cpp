// PCX images for the DPL, TEC and Intermec Direct Protocol jobs: the
// header's two-byte numbers, the 128-byte header and the encoded rows.
#include "thermalbitmap/bitmap.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace ThermalPrinter {

QByteArray make2byte(int n)
{
    // A size that does not fit sixteen bits would tell the printer a wrong
    // image size: the label is refused instead.
    if (n > 65535)
        throw TooBig();
    if (n < 0)
        throw LabelFault("negative image size");
    QByteArray b(2, '\0');
    b[0] = char(n % 256);
    b[1] = char(n / 256);
    return b;
}

QByteArray pcxHeader(int xmax, int ymax, int resolution, int bytesPerLine)
{
    // Written in place into the header's 128 bytes: a two-byte piece of its
    // own for each of its numbers cost as much as the rest of a label's
    // commands. Each number is checked as make2byte checks it, in order.
    QByteArray h(128, '\0');
    auto *b = reinterpret_cast<uchar *>(h.data());
    auto put = [b](int at, int n) {
        if (n > 65535)
            throw TooBig();
        if (n < 0)
            throw LabelFault("negative image size");
        b[at] = uchar(n % 256);
        b[at + 1] = uchar(n / 256);
    };
    b[0] = 10; // ZSoft, version 5, run-length, 1 bit
    b[1] = 5;
    b[2] = 1;
    b[3] = 1;
    put(8, xmax); // the window's left and top (4 to 7) are 0
    put(10, ymax);
    put(12, resolution);
    put(14, resolution);
    b[16] = b[17] = b[18] = 255; // palette: entry 0 white
    b[65] = 1;                   // reserved, one plane
    put(66, bytesPerLine);
    b[68] = 1; // palette type
    return h;
}

QByteArray pcxRows(const CanvasInput &in, int whiteBytes)
{
    // PCXEncode's form, row by row, written straight into one buffer.
    // A band of rows is packed at a time, each row followed by its white
    // bytes and the encoder's room (packing leaves them as they are).
    const LabelBitmap &bits = *in.blue;
    const qsizetype n = bits.rowBytes() + whiteBytes;
    QByteArray out(2 * n * bits.height(), Qt::Uninitialized);
    if (char *end = pcxRowsOnePass(bits, whiteBytes, out.data(), *in.yield)) {
        out.truncate(end - out.constData());
        return out;
    }
    // Each row starts on a cache line: rows that straddle lines cost the
    // packing's stores and the encoder's loads a second line each.
    const qsizetype stride = (n + kPcxRoom + 63) / 64 * 64;
    // The band's rows follow a place for the row before them: the last
    // band's last, so that a band's first row can repeat it too.
    std::vector<uchar> buffer(size_t(stride * (kBandRows + 1)), 255);
    uchar *const before = buffer.data();
    uchar *const band = before + stride;
    char *o = out.data();
    PcxLast last;
    for (int y = 0; y < bits.height(); y += kBandRows) {
        const int rows = std::min(kBandRows, bits.height() - y);
        bits.packRows(y, rows, band, stride, true);
        // A row equal to the one before it (a barcode's, white paper's) is
        // the same run-length form again.
        o = pcxEncodeRows(band, rows, n, stride, bits.rowBytes(), o, last);
        std::memcpy(before, band + (rows - 1) * stride, size_t(n));
        (*in.yield)(rows);
    }
    out.truncate(o - out.constData());
    return out;
}

QByteArray fixedField(double value, int n)
{
    // A whole number below 10^15 by hand, as num writes it; anything else
    // (and the refusal) as before.
    if (value >= 0 && value < 1e15 && n >= 0 && n <= 20) {
        char d[24];
        int k = 0;
        for (auto v = qint64(std::floor(value)); k == 0 || v > 0; v /= 10)
            d[k++] = char('0' + v % 10);
        if (k > n)
            throw TooBig();
        QByteArray out(n, '0');
        for (int j = 0; j < k; ++j)
            out[n - 1 - j] = d[j];
        return out;
    }
    const QString digits = num(std::floor(value));
    if (value < 0 || digits.size() > n)
        throw TooBig();
    return latin1(convertlength(digits, n));
}

int mmToDots(const QString &mmText) { return whole(convertFromMeas(val(mmText), 2)); }

} // namespace ThermalPrinter
