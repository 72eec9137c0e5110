// Brady BMP: every dot row as run lengths of white and dark dots (an
// all-white row as a one-row skip), between a start and an end sequence.
// Dark here is blue 130 or below.
#include "thermalbitmap/bitmap.h"

#include <QtEndian>

#include <cstring>
#include <vector>

namespace ThermalPrinter {

namespace {

// 127 for every 127 dots while more than 127 remain, then the rest with
// its bias (-1 for white, +127 for dark).
char *appendRun(char *o, int length, int bias)
{
    while (length > 127) {
        *o++ = char(127);
        length -= 127;
    }
    *o++ = char(length + bias);
    return o;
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

    // The packed row in whole 64-bit words; the bytes past the row stay 0
    // (white), as do the dots past the width in its last byte.
    const int words = (bits.rowBytes() + 7) / 8;
    std::vector<quint64> packed(size_t(words), 0);
    uchar *row = reinterpret_cast<uchar *>(packed.data());
    QByteArray rows;
    rows.reserve(qsizetype(bits.height()) * 8);
    for (int y = 0; y < bits.height(); ++y) {
        bits.packRowLeftmostLow(y, row);
        // The row command's head, its run count filled in below; a row
        // never needs more run bytes than it has dots.
        const qsizetype head = rows.size();
        rows.resize(head + 4 + w);
        char *start = rows.data() + head;
        start[0] = esc;
        start[1] = 'h';
        start[2] = start[3] = '\0';
        char *o = start + 4;
        // Runs end where a dot differs from the one before it: the set bits
        // of each word against itself moved one dot on (the dot before the
        // first is white), dot i of the word in bit i, so each end is the
        // lowest set bit and is cleared in one step. Dots past the width
        // are white, so a dark run ends at the width at the latest, and
        // white to the row's end is not sent.
        int runStart = 0;
        bool dark = false;
        quint64 before = 0; // the last dot of the previous word, in bit 0
        for (int k = 0; k < words; ++k) {
            const quint64 q = qFromLittleEndian(packed[size_t(k)]);
            for (quint64 ends = q ^ ((q << 1) | before); ends; ends &= ends - 1) {
                const int x = 64 * k + __builtin_ctzll(ends);
                const int length = x - runStart;
                const int bias = dark ? 127 : -1;
                if (length > 127) {
                    o = appendRun(o, length, bias);
                } else {
                    // Without a branch: a row that starts dark has an empty
                    // white run first, written over by the next.
                    *o = char(length + bias);
                    o += length != 0;
                }
                runStart = x;
                dark = !dark;
            }
            before = q >> 63;
        }
        if (dark) // dark to the last word's end
            o = appendRun(o, 64 * words - runStart, 127);
        const qsizetype runs = o - start - 4;
        rows.truncate(head + 4 + runs);
        if (runs == 0) {
            rows[head + 1] = 'Z';
            rows[head + 2] = char(1);
        } else if (runs > 255) {
            throw TooBig(); // the run count travels in one byte
        } else {
            rows[head + 2] = char(runs);
        }
        (*in.yield)();
    }
    job.spool(rows);
    job.spool(QByteArray("\x1b" "E\x1b" "D", 4));
}

} // namespace ThermalPrinter
