// DYMO raster: a preamble with the density, the label length, then one
// raster line per printed dot row without its blank bytes at either end;
// blank rows between printed rows become feed commands.
#include "thermalbitmap/bitmap.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

#if defined(HX_VECTOR_RUNS)
#include <immintrin.h>
#endif

namespace ThermalPrinter {

namespace {

constexpr char kEsc = 27;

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

// The zero bytes at the start of a row of n bytes (n if all are), and at
// its end (for a row with a byte that is not zero), eight at a time.
int zeroBytesBefore(const uchar *p, int n)
{
    int i = 0;
    for (quint64 w; i + 8 <= n; i += 8) {
        std::memcpy(&w, p + i, 8);
        if (w)
            return i + __builtin_ctzll(qFromLittleEndian(w)) / 8;
    }
    while (i < n && p[i] == 0)
        ++i;
    return i;
}

int zeroBytesAfter(const uchar *p, int n)
{
    int i = 0;
    for (quint64 w; i + 8 <= n; i += 8) {
        std::memcpy(&w, p + n - i - 8, 8);
        if (w)
            return i + __builtin_clzll(qFromLittleEndian(w)) / 8;
    }
    while (i < n && p[n - 1 - i] == 0)
        ++i;
    return i;
}

// The feeds for the blank rows before a printed one (at most 255 a feed),
// then its commands; returns where its bytes go.
inline char *lineHead(int &blank, int lead, int n, char *o)
{
    // Skip and length travel in one byte each.
    if (lead > 255 || n > 255)
        throw TooBig();
    for (; blank > 0; blank -= std::min(blank, 255)) {
        const char feed[] = {kEsc, 'f', char(1), char(std::min(blank, 255))};
        std::memcpy(o, feed, 4);
        o += 4;
    }
    const char commands[] = {kEsc, 'B', char(lead), kEsc, 'D', char(n), char(22)};
    std::memcpy(o, commands, 7);
    return o + 7;
}

// A band's rows (b bytes each, one after another) as raster lines at o;
// blank counts the blank rows not yet fed. Returns the end.
char *bandLines(const uchar *band, int count, int b, int &blank, char *o)
{
    for (int r = 0; r < count; ++r) {
        const uchar *p = band + size_t(r) * size_t(b);
        const int lead = zeroBytesBefore(p, b);
        if (lead == b) {
            ++blank;
            continue;
        }
        const int n = b - lead - zeroBytesAfter(p, b);
        o = lineHead(blank, lead, n, o);
        std::memcpy(o, p + lead, size_t(n));
        o += n;
    }
    return o;
}

#if defined(HX_VECTOR_RUNS)
// The same, sixty-four bytes a step: a step's bytes that are not zero as
// one mask, the first and the last of the row's by bit scans, chosen
// rather than branched on (where a row's zeros end is as hard to guess as
// where its runs end); the bytes between go by masked moves, where a
// string move's start-up cost more than the few tens of bytes.
HX_RUNS_TARGET char *bandLinesWide(const uchar *band, int count, int b, int &blank, char *o)
{
    for (int r = 0; r < count; ++r) {
        const uchar *p = band + size_t(r) * size_t(b);
        int first = b, last = -1;
        for (int base = 0; base < b; base += 64) {
            const int left = b - base;
            const __mmask64 inRow = left >= 64 ? ~quint64(0) : (quint64(1) << left) - 1;
            const __m512i v = _mm512_maskz_loadu_epi8(inRow, p + base);
            const quint64 set = _mm512_test_epi8_mask(v, v);
            const int at = base + int(_tzcnt_u64(set));
            const int end = base + 63 - __builtin_clzll(set | 1);
            first = first == b && set ? at : first;
            last = set ? end : last;
        }
        if (first == b) {
            ++blank;
            continue;
        }
        const int n = last + 1 - first;
        o = lineHead(blank, first, n, o);
        for (int k = 0; k < n; k += 64) {
            const int left = n - k;
            const __mmask64 m = left >= 64 ? ~quint64(0) : (quint64(1) << left) - 1;
            _mm512_mask_storeu_epi8(o + k, m, _mm512_maskz_loadu_epi8(m, p + first + k));
        }
        o += n;
    }
    return o;
}
#endif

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
    const int h = bits.height();
    // Room for every row sent whole with its three commands and a blank
    // feed before it, and the feeds of 255 rows a long blank run needs.
    QByteArray raster(qsizetype(h) * (b + 11) + 4 * (h / 255 + 1) + 4, Qt::Uninitialized);
    char *o = raster.data();
    std::vector<uchar> band(size_t(b) * kBandRows);
#if defined(HX_VECTOR_RUNS)
    const bool wide = vectorRuns();
#endif
    int blank = 0;
    for (int y = 0; y < h; y += kBandRows) {
        const int count = std::min(kBandRows, h - y);
        bits.packRows(y, count, band.data(), b);
#if defined(HX_VECTOR_RUNS)
        if (wide)
            o = bandLinesWide(band.data(), count, b, blank, o);
        else
#endif
            o = bandLines(band.data(), count, b, blank, o);
        (*in.yield)(count);
    }
    raster.truncate(o - raster.constData());
    raster.append(esc).append('G').append(esc).append('G');
    job.spool(raster);
}

} // namespace ThermalPrinter
