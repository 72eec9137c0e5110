// Brady BMP: every dot row as run lengths of white and dark dots (an
// all-white row as a one-row skip), between a start and an end sequence.
// Dark here is blue 130 or below.
#include "thermal/bitmap/bitmap.h"

#include <QtEndian>

#include <cstring>

namespace ThermalPrinter {

namespace {

// The first dot at or after x whose bit differs from dark, or w (dots past
// w are white bits, so a dark run stops there by itself). Long runs are
// passed over eight bytes at a time.
int runEnd(const uchar *row, int x, int w, bool dark)
{
    const int bytes = (w + 7) / 8;
    int k = x >> 3;
    if (k >= bytes)
        return w;
    const unsigned flip = dark ? 0xFFu : 0u;
    // Bits that end the run, with those before x cleared.
    unsigned v = (unsigned(row[k]) ^ flip) & (0xFFu >> (x & 7));
    if (v)
        return std::min(w, k * 8 + (__builtin_clz(v) - 24));
    ++k;
    const quint64 flip64 = dark ? ~quint64(0) : 0;
    for (; k + 8 <= bytes; k += 8) {
        quint64 q;
        std::memcpy(&q, row + k, 8);
        q = qFromBigEndian(q) ^ flip64; // the leftmost dot in the top bit
        if (q)
            return std::min(w, k * 8 + __builtin_clzll(q));
    }
    for (; k < bytes; ++k) {
        v = unsigned(row[k]) ^ flip;
        if (v)
            return std::min(w, k * 8 + (__builtin_clz(v) - 24));
    }
    return w;
}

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

    QByteArray packed(bits.rowBytes(), '\0');
    const uchar *row = reinterpret_cast<const uchar *>(packed.constData());
    QByteArray rows;
    for (int y = 0; y < bits.height(); ++y) {
        bits.packRow(y, reinterpret_cast<uchar *>(packed.data()));
        // The row command's head, its run count filled in below; a row
        // never needs more run bytes than it has dots.
        const qsizetype head = rows.size();
        rows.resize(head + 4 + w);
        char *start = rows.data() + head;
        start[0] = esc;
        start[1] = 'h';
        start[2] = start[3] = '\0';
        char *o = start + 4;
        int x = 0;
        while (x < w) {
            const int white = runEnd(row, x, w, false);
            if (white == w)
                break; // white to the row's end is not sent
            if (white > x)
                o = appendRun(o, white - x, -1);
            const int dark = runEnd(row, white, w, true);
            o = appendRun(o, dark - white, 127);
            x = dark;
        }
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
