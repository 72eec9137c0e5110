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

// The tables of the word writer below, loaded once a band or a pass.
struct RunTables {
    __m512i place, back, darkOdd, darkEven;
};

HX_RUNS_TARGET inline RunTables runTables()
{
    return {_mm512_loadu_si512(kRunLanes.place), _mm512_loadu_si512(kRunLanes.back),
            _mm512_loadu_si512(kBiases.darkOdd), _mm512_loadu_si512(kBiases.darkEven)};
}

// Where a row's runs stand between its words: where the open run began and
// whether it is dark.
struct RowRuns {
    int runStart = 0;
    bool dark = false;
};

// The runs that end in one word (e its run ends, not 0; its first dot at
// base) as run bytes at o; returns the end. The word's first run may have
// begun words before: it goes as in rowRuns. Its later runs go at once:
// where their ends are (the places of the set bits, gathered by the byte
// compress), their differences are their lengths, at most 63 each, and
// their kinds alternate. In a photo's rows a word holds tens of runs, each
// of which rowRuns visits on its own.
HX_RUNS_TARGET inline char *wordRuns(quint64 e, int base, RowRuns &r, const RunTables &t, char *o)
{
    o = endRun(o, base + __builtin_ctzll(e) - r.runStart, r.dark);
    r.dark = !r.dark; // the kind of the word's second run
    if (const int runs = __builtin_popcountll(e); runs > 1) {
        const __m512i at = _mm512_maskz_compress_epi8(e, t.place);
        const __m512i lengths = _mm512_sub_epi8(at, _mm512_permutexvar_epi8(t.back, at));
        const __m512i bytes = _mm512_add_epi8(lengths, r.dark ? t.darkOdd : t.darkEven);
        // Lanes 1 to runs - 1, the byte after the first run's.
        const __mmask64 later = (runs == 64 ? ~quint64(0) : (quint64(1) << runs) - 1) & ~quint64(1);
        _mm512_mask_storeu_epi8(o - 1, later, bytes);
        o += runs - 1;
        r.dark ^= (runs - 1) & 1;
    }
    r.runStart = base + 63 - __builtin_clzll(e);
    return o;
}

// The row's end: a dark run to the last word's end.
inline char *endRow(const RowRuns &r, int words, char *o)
{
    return r.dark ? appendRun(o, 64 * words - r.runStart, 127) : o;
}

// rowRuns with each word's runs written by wordRuns.
HX_RUNS_TARGET inline char *rowRunsWide(const quint64 *packed, int words, char *o, const RunTables &t)
{
    RowRuns r;
    quint64 before = 0;
    for (int k = 0; k < words; ++k) {
        const quint64 q = packed[k];
        if (const quint64 e = q ^ ((q << 1) | before))
            o = wordRuns(e, 64 * k, r, t, o);
        before = q >> 63;
    }
    return endRow(r, words, o);
}

// Whether two packed rows are the same, eight words a step.
HX_RUNS_TARGET inline bool sameRow(const quint64 *a, const quint64 *b, int words)
{
    for (int c = 0; c < words; c += 8) {
        const __mmask8 lanes = __mmask8((1u << std::min(8, words - c)) - 1);
        if (_mm512_mask_cmpneq_epi64_mask(lanes, _mm512_maskz_loadu_epi64(lanes, a + c),
                                          _mm512_maskz_loadu_epi64(lanes, b + c)))
            return false;
    }
    return true;
}

#endif

// The row commands as they are written: where the next goes, and where the
// last one that was not a repeat was formed.
struct RowCommands {
    QByteArray bytes;
    qsizetype used = 0;
    qsizetype last = -1, lastSize = 0;

    // Room for count more rows, each given as many run bytes as it has
    // dots, which it never needs more than.
    void reserveRows(int count, int width)
    {
        if (const qsizetype room = qsizetype(count) * (4 + width); bytes.size() - used < room)
            bytes.resize(std::max(2 * bytes.size(), used + room));
    }
    // The row before again, copied from where it was formed: the copy
    // before, just written, would keep the next copy's loads waiting on
    // its stores.
    template <typename Copy>
    void repeat(Copy copy)
    {
        copy(bytes.constData() + last, lastSize, bytes.data() + used);
        used += lastSize;
    }
    // A row command's head, its run count filled in by end.
    char *begin()
    {
        char *start = bytes.data() + used;
        start[0] = 27;
        start[1] = 'h';
        start[2] = start[3] = '\0';
        return start + 4;
    }
    void end(const char *o)
    {
        char *start = bytes.data() + used;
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
};

// A band of packed rows (the row before the band's first just before it)
// as row commands: a row equal to the one before it (a barcode's) is its
// command again.
void bandCommands(const quint64 *band, int count, int words, RowCommands &out)
{
    for (int r = 0; r < count; ++r) {
        const quint64 *packed = band + size_t(r) * size_t(words);
        if (out.last >= 0 && sameBytes(reinterpret_cast<const uchar *>(packed - words),
                                       reinterpret_cast<const uchar *>(packed), 8 * words))
            out.repeat([](const char *from, qsizetype n, char *to) { std::memcpy(to, from, size_t(n)); });
        else
            out.end(rowRuns(packed, words, out.begin()));
    }
}

#if defined(HX_VECTOR_RUNS)
// The same with the run tables loaded once a band.
HX_RUNS_TARGET void bandCommandsWide(const quint64 *band, int count, int words, RowCommands &out)
{
    const RunTables t = runTables();
    for (int r = 0; r < count; ++r) {
        const quint64 *packed = band + size_t(r) * size_t(words);
        if (out.last >= 0 && sameRow(packed - words, packed, words))
            out.repeat(copyBytesWide);
        else
            out.end(rowRunsWide(packed, words, out.begin(), t));
    }
}

// The rows of a 32-bit picture in one pass: while a row's words are
// written, the row kAhead rows on is packed a word at a time, its dots
// read a row further ahead into the first-level cache. The picture's
// reads then go on while runs are written, where bands of packing and
// then writing left one of them waiting for the other; the rows written
// were packed rows before, so their loads find the bytes out of the store
// queue. A photo's rows take longer to write than to read, the white rows
// the other way round; the read ahead carries the reads across them.
constexpr int kAhead = 2;

HX_RUNS_TARGET void bmpOnePass(const QImage &img, RowCommands &out, Yield &yield)
{
    const int w = img.width(), h = img.height(), words = (w + 63) / 64;
    constexpr int kRing = 4; // the rows packed and not yet written, and the one before them
    static_assert(kRing > kAhead);
    // The ring's rows, then one for the packing past the last row.
    std::vector<quint64> ring(size_t(words) * (kRing + 1), 0);
    auto slot = [&](int y) { return ring.data() + size_t(y % kRing) * size_t(words); };
    quint64 *const pastLast = ring.data() + size_t(words) * kRing;
    const RunTables t = runTables();
    const BlueUpToGroups blue(w);
    for (int y = 0; y < std::min(kAhead, h); ++y)
        for (int g = 0; g < words; ++g)
            slot(y)[g] = blue.group(reinterpret_cast<const QRgb *>(img.constScanLine(y)), g);
    for (int y = 0; y < h; ++y) {
        out.reserveRows(1, w);
        const bool more = y + kAhead < h;
        const QRgb *const next = reinterpret_cast<const QRgb *>(img.constScanLine(more ? y + kAhead : h - 1));
        const char *const ahead = reinterpret_cast<const char *>(img.constScanLine(std::min(y + kAhead + 1, h - 1)));
        quint64 *const into = more ? slot(y + kAhead) : pastLast;
        const quint64 *const packed = slot(y);
        if (out.last >= 0 && sameRow(slot(y - 1), packed, words)) {
            for (int g = 0; g < words; ++g) {
                BlueUpToGroups::readAhead(ahead, g);
                into[g] = blue.group(next, g);
            }
            out.repeat(copyBytesWide);
        } else {
            char *o = out.begin();
            RowRuns r;
            quint64 before = 0;
            for (int g = 0; g < words; ++g) {
                BlueUpToGroups::readAhead(ahead, g);
                into[g] = blue.group(next, g);
                const quint64 q = packed[g];
                if (const quint64 e = q ^ ((q << 1) | before))
                    o = wordRuns(e, 64 * g, r, t, o);
                before = q >> 63;
            }
            out.end(endRow(r, words, o));
        }
        yield();
    }
}
#endif

// The rows a band of packed rows at a time: a 1-bit picture, or where the
// processor has no byte compress.
void bandedRows(const LabelBitmap &bits, RowCommands &out, Yield &yield)
{
    // The packed rows in whole 64-bit words; the bytes past each row stay
    // 0 (white), as do the dots past the width in its last byte. The band
    // follows a place for the last band's last row, so that a band's first
    // row can repeat it too.
    const int words = (bits.rowBytes() + 7) / 8;
    std::vector<quint64> buffer(size_t(words) * (kBandRows + 1), 0);
    quint64 *const band = buffer.data() + words;
#if defined(HX_VECTOR_RUNS)
    const bool wide = vectorRuns();
#endif
    for (int y = 0; y < bits.height(); y += kBandRows) {
        const int count = std::min(kBandRows, bits.height() - y);
        bits.packRowsLeftmostLow(y, count, reinterpret_cast<uchar *>(band), qsizetype(words) * 8);
        out.reserveRows(count, bits.width());
#if defined(HX_VECTOR_RUNS)
        if (wide)
            bandCommandsWide(band, count, words, out);
        else
#endif
            bandCommands(band, count, words, out);
        std::memcpy(buffer.data(), band + size_t(count - 1) * size_t(words), size_t(words) * 8);
        yield(count);
    }
}

} // namespace

void bmpJob(const CanvasInput &in, LabelJob &job)
{
    const LabelBitmap bits(*in.picture, Darkness::BlueUpTo);
    if (same(setting("sensing"), "Plain Paper"))
        job.spool(QByteArray("\x1bX\0\x1bM\0\0", 7));
    else
        job.spool(QByteArray("\x1bX\0", 3));

    RowCommands out;
    out.bytes.resize(qsizetype(bits.height()) * 8 + 4 + bits.width());
#if defined(HX_VECTOR_RUNS)
    if (const QImage *colour = bits.colourPicture(); colour && vectorRuns())
        bmpOnePass(*colour, out, *in.yield);
    else
#endif
        bandedRows(bits, out, *in.yield);
    out.bytes.truncate(out.used);
    job.spool(out.bytes);
    job.spool(QByteArray("\x1b" "E\x1b" "D", 4));
}

} // namespace ThermalPrinter
