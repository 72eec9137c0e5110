// PCX images for the DPL, TEC and Intermec Direct Protocol jobs: the
// header's two-byte numbers, the 128-byte header and the encoded rows.
#include "thermal/bitmap/bitmap.h"

#include <cmath>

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

std::vector<QByteArray> pcxRows(const CanvasInput &in, int whiteBytes)
{
    const LabelBitmap &bits = *in.blue;
    const int len = pcxPaddedWidth(bits.width()) / 8;
    std::vector<QByteArray> rows;
    rows.reserve(bits.height());
    QByteArray row(bits.rowBytes() + whiteBytes, char(255));
    for (int y = 0; y < bits.height(); ++y) {
        bits.packRow(y, reinterpret_cast<uchar *>(row.data()), true);
        rows.push_back(PCXEncode(row, len));
        (*in.yield)();
    }
    return rows;
}

QByteArray pcxImage(const CanvasInput &in, int xmax, int ymax, int bytesPerLine, int whiteBytes)
{
    QByteArray image = pcxHeader(xmax, ymax, whole(val(setting("resolution"))), bytesPerLine);
    for (const QByteArray &r : pcxRows(in, whiteBytes))
        image += r;
    return image;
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
