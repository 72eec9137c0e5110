// Brady BMP: every dot row as run lengths of white and dark dots (an
// all-white row as a one-row skip), between a start and an end sequence.
// Dark here is blue 130 or below.
#include "thermal/bitmap/bitmap.h"

namespace ThermalPrinter {

namespace {

// The first dot at or after x whose bit differs from dark, or w.
int runEnd(const uchar *row, int x, int w, bool dark)
{
    const uchar same = dark ? 0xFF : 0x00;
    while (x < w) {
        if ((x & 7) == 0 && row[x >> 3] == same && x + 8 <= w) {
            x += 8;
            continue;
        }
        if (bool((row[x >> 3] >> (7 - (x & 7))) & 1) != dark)
            return x;
        ++x;
    }
    return w;
}

// 127 for every 127 dots while more than 127 remain, then the rest with
// its bias (-1 for white, +127 for dark).
void appendRun(QByteArray &out, int length, int bias)
{
    while (length > 127) {
        out.append(char(127));
        length -= 127;
    }
    out.append(char(length + bias));
}

} // namespace

void bmpJob(const CanvasInput &in, LabelJob &job)
{
    const LabelBitmap bits(*in.picture, Darkness::BlueUpTo);
    const int w = bits.width();
    const char esc = 27;
    if (same(setting("sensing"), "Plain Paper"))
        job.spool(QByteArray("\x1bX\0\x1bM\0\0", 7));
    else
        job.spool(QByteArray("\x1bX\0", 3));

    QByteArray packed(bits.rowBytes(), '\0');
    const uchar *row = reinterpret_cast<const uchar *>(packed.constData());
    for (int y = 0; y < bits.height(); ++y) {
        bits.packRow(y, reinterpret_cast<uchar *>(packed.data()));
        QByteArray runs;
        int x = 0;
        while (x < w) {
            const int white = runEnd(row, x, w, false);
            if (white == w)
                break; // white to the row's end is not sent
            if (white > x)
                appendRun(runs, white - x, -1);
            const int dark = runEnd(row, white, w, true);
            appendRun(runs, dark - white, 127);
            x = dark;
        }
        if (runs.isEmpty()) {
            job.spool(QByteArray("\x1bZ\x01\0", 4));
        } else {
            // The run count travels in one byte.
            if (runs.size() > 255)
                throw TooBig();
            job.spool(QByteArray(1, esc) + 'h' + char(runs.size()) + '\0' + runs);
        }
        (*in.yield)();
    }
    job.spool(QByteArray("\x1b" "E\x1b" "D", 4));
}

} // namespace ThermalPrinter
