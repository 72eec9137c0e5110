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
    QByteArray h;
    h.reserve(128);
    h.append(char(10)).append(char(5)).append(char(1)).append(char(1)); // ZSoft, version 5, run-length, 1 bit
    h += make2byte(0);
    h += make2byte(0);
    h += make2byte(xmax);
    h += make2byte(ymax);
    h += make2byte(resolution);
    h += make2byte(resolution);
    h.append(3, char(255)).append(45, '\0'); // palette: entry 0 white
    h.append('\0').append(char(1));          // reserved, one plane
    h += make2byte(bytesPerLine);
    h += make2byte(1); // palette type
    h += make2byte(0);
    h += make2byte(0);
    h.append(54, '\0');
    return h;
}

QByteArray pcxRows(const CanvasInput &in, int whiteBytes)
{
    // PCXEncode's form, row by row, written straight into one buffer.
    // A band of rows is packed at a time, each row followed by its white
    // bytes and the encoder's room (packing leaves them as they are).
    const LabelBitmap &bits = *in.blue;
    const qsizetype n = bits.rowBytes() + whiteBytes;
    // Each row starts on a cache line: rows that straddle lines cost the
    // packing's stores and the encoder's loads a second line each.
    const qsizetype stride = (n + kPcxRoom + 63) / 64 * 64;
    // The band's rows follow a place for the row before them: the last
    // band's last, so that a band's first row can repeat it too.
    std::vector<uchar> buffer(size_t(stride * (kBandRows + 1)), 255);
    uchar *const before = buffer.data();
    uchar *const band = before + stride;
    QByteArray out(2 * n * bits.height(), Qt::Uninitialized);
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
    const QString digits = num(std::floor(value));
    if (value < 0 || digits.size() > n)
        throw TooBig();
    return latin1(convertlength(digits, n));
}

int mmToDots(const QString &mmText) { return whole(convertFromMeas(val(mmText), 2)); }

} // namespace ThermalPrinter
