// Brady BMP: every dot row as run lengths of white and dark dots (an
// all-white row as a one-row skip), between a start and an end sequence.
// Dark here is blue 130 or below.
#include "thermalbitmap/bitmap.h"

#include <QtEndian>

#include <cstring>
#include <vector>

#if defined(HX_VECTOR_RUNS)
#include <immintrin.h>
#endif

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

// One run ended: its length with its bias, or in 127s for a long one.
inline char *endRun(char *o, int length, bool dark)
{
    const int bias = dark ? 127 : -1;
    if (length > 127)
        return appendRun(o, length, bias);
    // Without a branch: a row that starts dark has an empty white run
    // first, written over by the next.
    *o = char(length + bias);
    return o + (length != 0);
}

// A row's runs (dot i of word k in bit i of packed[k], words of them) as
// run bytes at o; returns the end. Runs end where a dot differs from the
// one before it: the set bits of each word against itself moved one dot on
// (the dot before the first is white), each end the lowest set bit,
// cleared in one step. Dots past the width are white, so a dark run ends
// at the width at the latest, and white to the row's end is not sent.
char *rowRuns(const quint64 *packed, int words, char *o)
{
    int runStart = 0;
    bool dark = false;
    quint64 before = 0; // the last dot of the previous word, in bit 0
    for (int k = 0; k < words; ++k) {
        const quint64 q = qFromLittleEndian(packed[k]);
        for (quint64 ends = q ^ ((q << 1) | before); ends; ends &= ends - 1) {
            const int x = 64 * k + __builtin_ctzll(ends);
            o = endRun(o, x - runStart, dark);
            runStart = x;
            dark = !dark;
        }
        before = q >> 63;
    }
    if (dark) // dark to the last word's end
        o = appendRun(o, 64 * words - runStart, 127);
    return o;
}

#if defined(HX_VECTOR_RUNS)
// The biases of a word's runs after its first, the second run's kind
// dark (odd lanes dark) or white; 255 adds as -1.
struct Biases {
    uchar darkOdd[64], darkEven[64];
    constexpr Biases() : darkOdd(), darkEven()
    {
        for (int j = 0; j < 64; ++j) {
            darkOdd[j] = uchar(j % 2 ? 127 : 255);
            darkEven[j] = uchar(j % 2 ? 255 : 127);
        }
    }
};
constexpr Biases kBiases;

// The same, a word's runs after its first at once: where its run ends are
// (the places of its set bits, gathered by the byte compress), their
// differences are the lengths of its later runs, at most 63 each, and
// their kinds alternate. In a photo's rows a word holds tens of runs, each
// of which the loop above visits on its own.
HX_RUNS_TARGET char *rowRunsWide(const quint64 *packed, int words, char *o)
{
    const __m512i place = _mm512_loadu_si512(kRunLanes.place);
    const __m512i back = _mm512_loadu_si512(kRunLanes.back);
    const __m512i darkOdd = _mm512_loadu_si512(kBiases.darkOdd);
    const __m512i darkEven = _mm512_loadu_si512(kBiases.darkEven);
    int runStart = 0;
    bool dark = false;
    quint64 before = 0;
    for (int k = 0; k < words; ++k) {
        const quint64 q = qFromLittleEndian(packed[k]);
        const quint64 ends = q ^ ((q << 1) | before);
        before = q >> 63;
        if (!ends)
            continue;
        // The first run may have begun words before: it goes as above.
        o = endRun(o, 64 * k + __builtin_ctzll(ends) - runStart, dark);
        dark = !dark; // the kind of the word's second run
        if (const int runs = __builtin_popcountll(ends); runs > 1) {
            const __m512i at = _mm512_maskz_compress_epi8(ends, place);
            const __m512i lengths = _mm512_sub_epi8(at, _mm512_permutexvar_epi8(back, at));
            const __m512i bytes = _mm512_add_epi8(lengths, dark ? darkOdd : darkEven);
            // Lanes 1 to runs - 1, the byte after the first run's.
            const __mmask64 later = (runs == 64 ? ~quint64(0) : (quint64(1) << runs) - 1) & ~quint64(1);
            _mm512_mask_storeu_epi8(o - 1, later, bytes);
            o += runs - 1;
            dark ^= (runs - 1) & 1;
        }
        runStart = 64 * k + 63 - __builtin_clzll(ends);
    }
    if (dark)
        o = appendRun(o, 64 * words - runStart, 127);
    return o;
}
#endif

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

    // The packed rows in whole 64-bit words, a band of them at a time; the
    // bytes past each row stay 0 (white), as do the dots past the width in
    // its last byte.
    const int words = (bits.rowBytes() + 7) / 8;
    // The band follows a place for the last band's last row, so that a
    // band's first row can repeat it too.
    std::vector<quint64> buffer(size_t(words) * (kBandRows + 1), 0);
    quint64 *const band = buffer.data() + words;
#if defined(HX_VECTOR_RUNS)
    const bool wide = vectorRuns();
#else
    const bool wide = false;
    auto rowRunsWide = rowRuns;
#endif
    // The row commands; each row is given room for as many run bytes as it
    // has dots, which it never needs more than.
    QByteArray rows(qsizetype(bits.height()) * 8 + 4 + w, Qt::Uninitialized);
    qsizetype used = 0;
    qsizetype last = -1, lastSize = 0; // where the row before was formed, as a command
    for (int y = 0; y < bits.height(); y += kBandRows) {
        const int count = std::min(kBandRows, bits.height() - y);
        bits.packRowsLeftmostLow(y, count, reinterpret_cast<uchar *>(band), qsizetype(words) * 8);
        for (int r = 0; r < count; ++r) {
            if (rows.size() - used < 4 + w)
                rows.resize(std::max(2 * rows.size(), used + 4 + w));
            const quint64 *packed = band + size_t(r) * size_t(words);
            // A row equal to the one before it (a barcode's) is the same
            // command again, copied from where it was formed: the copy
            // before, just written, would keep the next copy's loads
            // waiting on its stores.
            if (last >= 0 && sameBytes(reinterpret_cast<const uchar *>(packed - words),
                                   reinterpret_cast<const uchar *>(packed), 8 * words)) {
                std::memcpy(rows.data() + used, rows.constData() + last, size_t(lastSize));
                used += lastSize;
                continue;
            }
            // The row command's head, its run count filled in below.
            char *start = rows.data() + used;
            start[0] = esc;
            start[1] = 'h';
            start[2] = start[3] = '\0';
            char *o = wide ? rowRunsWide(packed, words, start + 4) : rowRuns(packed, words, start + 4);
            const qsizetype runs = o - start - 4;
            if (runs == 0) {
                start[1] = 'Z';
                start[2] = char(1);
            } else if (runs > 255) {
                throw TooBig(); // the run count travels in one byte
            } else {
                start[2] = char(runs);
            }
            last = used;
            lastSize = 4 + runs;
            used += lastSize;
        }
        std::memcpy(buffer.data(), band + size_t(count - 1) * size_t(words), size_t(words) * 8);
        (*in.yield)(count);
    }
    rows.truncate(used);
    job.spool(rows);
    job.spool(QByteArray("\x1b" "E\x1b" "D", 4));
}

} // namespace ThermalPrinter
