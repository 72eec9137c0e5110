// DYMO raster: a preamble with the density, the label length, then one
// raster line per printed dot row without its blank bytes at either end;
// blank rows between printed rows become feed commands.
#include "thermalbitmap/bitmap.h"

namespace ThermalPrinter {

namespace {

char densityLetter(int d)
{
    if (d >= 1 && d <= 5)
        return 'c';
    if (d >= 6 && d <= 10)
        return 'd';
    if (d >= 11 && d <= 15)
        return 'e';
    if (d >= 16 && d <= 20)
        return 'g';
    return 0;
}

} // namespace

void dymoJob(const CanvasInput &in, LabelJob &job)
{
    const LabelBitmap &bits = *in.blue;
    const char esc = 27;

    QByteArray pre(201, esc);
    pre.append(esc).append('Q').append('\0').append('\0');
    pre.append(esc).append('B').append('\0');
    pre.append(esc).append("hi").append('\0');
    pre.append(esc).append('e');
    if (const char letter = densityLetter(whole(val(setting("density")))))
        pre.append(letter);
    pre.append('\0');
    job.port(pre);

    QByteArray length;
    const QString sensing = setting("sensing");
    if (same(sensing, "Plain Paper"))
        length = QByteArray("\x1bL\xff\xff", 4);
    else if (same(sensing, "Gap"))
        length = QByteArray(1, esc) + 'L' + make2byte(mmToDots(setting("FeedLength")));
    job.port(length);

    const int b = bits.rowBytes();
    QByteArray raster;
    QByteArray row(b, '\0');
    int blank = 0;
    for (int y = 0; y < bits.height(); ++y) {
        bits.packRow(y, reinterpret_cast<uchar *>(row.data()));
        const char *p = row.constData();
        int lead = 0;
        while (lead < b && p[lead] == 0)
            ++lead;
        if (lead == b) {
            ++blank;
            (*in.yield)();
            continue;
        }
        int trail = 0;
        while (p[b - 1 - trail] == 0)
            ++trail;
        const int n = b - lead - trail;
        // Skip and length travel in one byte each.
        if (lead > 255 || n > 255)
            throw TooBig();
        for (; blank > 255; blank -= 255)
            raster.append(esc).append('f').append(char(1)).append(char(255));
        if (blank > 0)
            raster.append(esc).append('f').append(char(1)).append(char(blank));
        blank = 0;
        raster.append(esc).append('B').append(char(lead));
        raster.append(esc).append('D').append(char(n));
        raster.append(char(22)).append(p + lead, n);
        (*in.yield)();
    }
    raster.append(esc).append('G').append(esc).append('G');
    job.spool(raster);
}

} // namespace ThermalPrinter
