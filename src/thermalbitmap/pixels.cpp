// The pixel loops: darkness tests, row packing, ZPL hex rows, PCX runs.
// Built at -O3 (see CMakeLists.txt) so the packing loops vectorise; a label
// is read scan line by scan line, never pixel by pixel through QImage.
#include "thermalbitmap/bitmap.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace ThermalPrinter {

int luminance(QRgb c)
{
    double s = 0;
    s += double(qRed(c) * 299) / 1000;
    s += double(qGreen(c) * 587) / 1000;
    s += double(qBlue(c) * 114) / 1000;
    return int(s);
}

bool isDark(Darkness test, QRgb c)
{
    switch (test) {
    case Darkness::Blue:
        return qBlue(c) < kThreshold;
    case Darkness::BlueUpTo:
        return qBlue(c) <= kThreshold;
    case Darkness::Luminance:
        return luminanceDark(c);
    }
    return false;
}

int &widestVectors()
{
    static int bits = 512;
    return bits;
}

bool vectorRuns()
{
#if defined(HX_VECTOR_RUNS)
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                            __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
                            __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi") &&
                            __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    return has && widestVectors() >= 512;
#else
    return false;
#endif
}

namespace {

template <Darkness T>
inline uchar darkDot(QRgb c)
{
    if constexpr (T == Darkness::Blue)
        return (c & 0xFF) < unsigned(kThreshold);
    else if constexpr (T == Darkness::BlueUpTo)
        return (c & 0xFF) <= unsigned(kThreshold);
    else {
        // 299 r + 587 g + 114 b in shifts and adds: without SSE4.1 the
        // compiler cannot vectorise a 32-bit multiplication, but this.
        const unsigned r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
        const unsigned y = (r << 8) + (r << 5) + (r << 3) + (r << 1) + r + (g << 9) + (g << 6) + (g << 3) + (g << 1) + g +
                           (b << 7) - (b << 4) + (b << 1);
        return y < unsigned(kThreshold * 1000);
    }
}

// Eight 0/1 bytes (leftmost first) into one byte, leftmost in the top bit:
// the multiplication moves byte i's bit to bit 63 - i, with no carries.
inline uchar gather(const uchar *m)
{
    quint64 v;
    std::memcpy(&v, m, 8);
    return uchar((v * 0x8040201008040201ULL) >> 56);
}

// Bit order reversed within a byte: the compare masks come out with the
// leftmost dot in the lowest bit.
struct Reversed {
    uchar v[256];
    constexpr Reversed() : v()
    {
        for (int i = 0; i < 256; ++i) {
            int r = 0;
            for (int j = 0; j < 8; ++j)
                r |= ((i >> j) & 1) << (7 - j);
            v[i] = uchar(r);
        }
    }
};
constexpr Reversed kReversed;

#if defined(__SSE2__)

// Sixteen 32-bit dots: one bit each, set for a dark dot, dot 0 in bit 0.
template <Darkness T>
inline unsigned darkMask16(const QRgb *p)
{
    __m128i q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 4 * i));
    if constexpr (T == Darkness::Luminance) {
        // Most of a label is white paper: sixteen white dots (alpha aside)
        // are never dark, whatever the threshold, so skip the arithmetic.
        // The sixteen are all white when their bits ANDed together are.
        const __m128i all = _mm_or_si128(_mm_and_si128(_mm_and_si128(q[0], q[1]), _mm_and_si128(q[2], q[3])),
                                         _mm_set1_epi32(int(0xFF000000u)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(all, _mm_set1_epi32(-1))) == 0xFFFF)
            return 0;
        // Each dot's blue and red as two 16-bit halves, its green (and
        // alpha) as two more; pmaddwd gives 114 b + 299 r and 587 g per
        // dot in 32 bits, exactly, and their sum is the luminance × 1000.
        const __m128i low = _mm_set1_epi32(0x00FF00FF);
        const __m128i wBR = _mm_set1_epi32((299 << 16) | 114);
        const __m128i wG = _mm_set1_epi32(587);
        const __m128i limit = _mm_set1_epi32(kThreshold * 1000);
        __m128i d[4];
        for (int i = 0; i < 4; ++i) {
            const __m128i br = _mm_madd_epi16(_mm_and_si128(q[i], low), wBR);
            const __m128i g = _mm_madd_epi16(_mm_and_si128(_mm_srli_epi32(q[i], 8), low), wG);
            d[i] = _mm_cmplt_epi32(_mm_add_epi32(br, g), limit);
        }
        return unsigned(_mm_movemask_epi8(_mm_packs_epi16(_mm_packs_epi32(d[0], d[1]), _mm_packs_epi32(d[2], d[3]))));
    } else {
        // Sixteen dots whose blue bytes are all above the threshold are
        // none of them dark: the bytewise minimum of the four vectors says
        // so at once for white paper.
        const __m128i lowByte = _mm_set1_epi32(0xFF);
        const __m128i least = _mm_min_epu8(_mm_min_epu8(q[0], q[1]), _mm_min_epu8(q[2], q[3]));
        const __m128i top = _mm_set1_epi8(char(T == Darkness::Blue ? kThreshold - 1 : kThreshold));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(least, top), least)) & 0x1111) {
            // The blue bytes of the sixteen dots, then blue <= 129 (or 130).
            const __m128i b =
                _mm_packus_epi16(_mm_packs_epi32(_mm_and_si128(q[0], lowByte), _mm_and_si128(q[1], lowByte)),
                                 _mm_packs_epi32(_mm_and_si128(q[2], lowByte), _mm_and_si128(q[3], lowByte)));
            return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(b, top), b)));
        }
        return 0;
    }
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define HX_WIDE_VECTORS 1
// The wider loops for processors that have them (the rest of the program is
// built for any x86-64), chosen at run time. Each packs a whole row, its
// last dots included: the last group is read with a masked load, the dots
// past the width standing in as white, so no byte beyond the row is read.
#define HX_AVX2 __attribute__((target("avx2")))
#define HX_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vnni,gfni")))
// Both, for the loops that pack rows and write their runs in one pass.
#define HX_PACK_RUNS                                                                                               \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,avx512vnni,gfni,bmi,bmi2,popcnt")))

// ---- 256 bits: 32 dots a group ----

// Thirty-two dots' answers, one 32-bit lane each (its sign bit set for a
// dark dot, dots 0-7 in a, 8-15 in b, …), as the four row bytes they make,
// the leftmost dot in each byte's top bit. The packs keep each lane's sign
// and leave the dots in the order 0-3, 8-11, 16-19, 24-27 | 4-7, 12-15, …;
// one cross-lane move and one byte shuffle put each byte's eight dots in
// reverse, so that the byte mask reads out as the row bytes. With Low the
// leftmost dot goes in each byte's lowest bit: the move alone does it.
template <bool Low>
HX_AVX2 inline quint32 rowBytes32(__m256i a, __m256i b, __m256i c, __m256i d)
{
    const __m256i bytes = _mm256_packs_epi16(_mm256_packs_epi32(a, b), _mm256_packs_epi32(c, d));
    if constexpr (Low)
        return quint32(_mm256_movemask_epi8(
            _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7))));
    const __m256i order = _mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(4, 0, 5, 1, 6, 2, 7, 3));
    const __m256i reversed = _mm256_shuffle_epi8(
        order, _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0, 7, 6, 5, 4, 11, 10,
                                9, 8, 15, 14, 13, 12));
    return quint32(_mm256_movemask_epi8(reversed));
}

// Thirty-two dots under one test as four row bytes. q holds the dots;
// for the luminance, 114 b + 299 r and 587 g are two pmaddwd products per
// dot, exactly, against the threshold × 1000, and white paper skips the
// arithmetic. For a blue test, blue minus the first value that is not dark
// is below 0 exactly for a dark dot (no skip: the branch costs more in a
// label's mixed rows than the two operations it saves).
template <Darkness T, bool Low>
HX_AVX2 inline quint32 bytes32(const __m256i (&q)[4])
{
    __m256i dark[4];
    if constexpr (T == Darkness::Luminance) {
        const __m256i all = _mm256_and_si256(_mm256_and_si256(q[0], q[1]), _mm256_and_si256(q[2], q[3]));
        if (_mm256_testc_si256(all, _mm256_set1_epi32(0x00FFFFFF)))
            return 0;
        const __m256i low = _mm256_set1_epi32(0x00FF00FF);
        const __m256i wBR = _mm256_set1_epi32((299 << 16) | 114);
        const __m256i wG = _mm256_set1_epi32(587);
        const __m256i limit = _mm256_set1_epi32(kThreshold * 1000);
        for (int i = 0; i < 4; ++i) {
            const __m256i br = _mm256_madd_epi16(_mm256_and_si256(q[i], low), wBR);
            const __m256i g = _mm256_madd_epi16(_mm256_and_si256(_mm256_srli_epi32(q[i], 8), low), wG);
            dark[i] = _mm256_sub_epi32(_mm256_add_epi32(br, g), limit);
        }
    } else {
        const __m256i lowByte = _mm256_set1_epi32(0xFF);
        const __m256i firstLight = _mm256_set1_epi32(T == Darkness::Blue ? kThreshold : kThreshold + 1);
        for (int i = 0; i < 4; ++i)
            dark[i] = _mm256_sub_epi32(_mm256_and_si256(q[i], lowByte), firstLight);
    }
    return rowBytes32<Low>(dark[0], dark[1], dark[2], dark[3]);
}

template <Darkness T, bool Low>
HX_AVX2 void packRow256(const QRgb *line, int w, uchar *out, quint32 flip)
{
    int done = 0;
    __m256i q[4];
    for (; done + 32 <= w; done += 32) {
        for (int i = 0; i < 4; ++i)
            q[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(line + done + 8 * i));
        const quint32 v = bytes32<T, Low>(q) ^ flip;
        std::memcpy(out + done / 8, &v, 4);
    }
    if (const int rest = w - done) {
        const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        const __m256i white = _mm256_set1_epi32(-1);
        for (int i = 0; i < 4; ++i) {
            const __m256i in = _mm256_cmpgt_epi32(_mm256_set1_epi32(rest - 8 * i), lane);
            const __m256i dots = _mm256_maskload_epi32(reinterpret_cast<const int *>(line + done + 8 * i), in);
            q[i] = _mm256_blendv_epi8(white, dots, in);
        }
        const quint32 v = bytes32<T, Low>(q) ^ flip;
        std::memcpy(out + done / 8, &v, size_t((rest + 7) / 8));
    }
}

// ---- 512 bits: 64 dots a group ----

template <Darkness T, bool Low>
HX_AVX512 inline quint64 blueBytes64(const __m512i (&q)[4])
{
    return blueAtMost(q, Low ? kBlueOrderLow : kBlueOrder, T == Darkness::Blue ? kThreshold - 1 : kThreshold);
}

// Sixty-four dots under the luminance test as eight row bytes. Each weight
// is split in two below 64 (114 = 64 + 50, 587 = 9 × 64 + 11, 299 = 4 × 64
// + 43) so that a dot's three products are two byte dot products of its
// bytes, the first of them moved up six places: 114 b + 587 g + 299 r
// exactly, against the threshold × 1000. The mask comes out with each
// group of eight dots leftmost lowest; one bit reversal within its bytes
// makes the row's bits of it (with Low, it is already).
template <bool Low>
HX_AVX512 inline quint64 luminanceBytes64(const __m512i (&q)[4])
{
    const __m512i all = _mm512_and_si512(_mm512_and_si512(q[0], q[1]), _mm512_and_si512(q[2], q[3]));
    if (_mm512_test_epi32_mask(_mm512_andnot_si512(all, _mm512_set1_epi32(0x00FFFFFF)),
                               _mm512_set1_epi32(-1)) == 0)
        return 0;
    // The weights of blue, green, red and alpha, in a dot's byte order.
    const __m512i high = _mm512_set1_epi32(0x00040901);
    const __m512i low = _mm512_set1_epi32((43 << 16) | (11 << 8) | 50);
    const __m512i limit = _mm512_set1_epi32(kThreshold * 1000);
    quint64 m = 0;
    for (int i = 0; i < 4; ++i) {
        __m512i y = _mm512_slli_epi32(_mm512_dpbusd_epi32(_mm512_setzero_si512(), q[i], high), 6);
        y = _mm512_dpbusd_epi32(y, q[i], low);
        m |= quint64(_mm512_cmplt_epi32_mask(y, limit)) << (16 * i);
    }
    if constexpr (Low)
        return m;
    const __m128i reversed =
        _mm_gf2p8affine_epi64_epi8(_mm_cvtsi64_si128(qint64(m)), _mm_set1_epi64x(0x8040201008040201LL), 0);
    return quint64(_mm_cvtsi128_si64(reversed));
}

template <Darkness T, bool Low>
HX_AVX512 inline quint64 bytes64(const __m512i (&q)[4])
{
    if constexpr (T == Darkness::Luminance)
        return luminanceBytes64<Low>(q);
    else
        return blueBytes64<T, Low>(q);
}

// The one-pass encoders fetch the picture into the first-level cache a row
// and a group ahead of the dots being packed (the next row's group after
// the one packed). The processor's own prefetching leaves the reads
// waiting whenever the encoder works on a row without loading (the ZPL
// compressor, the PCX run writers). A row ahead, the next row's reads are
// under way all through the work on this one; two thirds of a 4 in row
// ahead, as before, left the end of each row to come in after that work
// (3 to 5 % slower), and much further the fetched lines are pushed out
// again before use.
// (A prefetch past the picture's end never faults.)
inline qsizetype readAheadOf(qsizetype bytesPerLine) { return bytesPerLine + 256; }

inline void readAhead(const QRgb *group, qsizetype ahead)
{
    for (int i = 0; i < 4; ++i)
        _mm_prefetch(reinterpret_cast<const char *>(group + 16 * i) + ahead, _MM_HINT_T0);
}

// With ReadAhead, the picture ahead bytes past each group is fetched.
template <Darkness T, bool Low, bool ReadAhead = false>
HX_AVX512 void packRow512(const QRgb *line, int w, uchar *out, quint64 flip, qsizetype ahead = 0)
{
    int done = 0;
    __m512i q[4];
    for (; done + 64 <= w; done += 64) {
        for (int i = 0; i < 4; ++i)
            q[i] = _mm512_loadu_si512(line + done + 16 * i);
        if constexpr (ReadAhead)
            readAhead(line + done, ahead);
        const quint64 v = bytes64<T, Low>(q) ^ flip;
        std::memcpy(out + done / 8, &v, 8);
    }
    if (const int rest = w - done) {
        const __m512i white = _mm512_set1_epi32(-1);
        for (int i = 0; i < 4; ++i) {
            const int n = std::clamp(rest - 16 * i, 0, 16);
            q[i] = _mm512_mask_loadu_epi32(white, __mmask16((1u << n) - 1), line + done + 16 * i);
        }
        const quint64 v = bytes64<T, Low>(q) ^ flip;
        // A masked store of the last bytes: a copy of a length known only
        // here went through the library's memmove, a call at every row.
        _mm_mask_storeu_epi8(out + done / 8, __mmask16((1u << ((rest + 7) / 8)) - 1), _mm_cvtsi64_si128(qint64(v)));
    }
}

// Rows of the picture packed one after another, out stepping by stride:
// one call for a band of rows, not one a row.
template <Darkness T, bool Low>
HX_AVX512 void packRows512(const uchar *line, qsizetype bpl, int rows, int w, uchar *out, qsizetype stride,
                           quint64 flip)
{
    for (int r = 0; r < rows; ++r, line += bpl, out += stride)
        packRow512<T, Low>(reinterpret_cast<const QRgb *>(line), w, out, flip);
}

template <Darkness T, bool Low>
HX_AVX2 void packRows256(const uchar *line, qsizetype bpl, int rows, int w, uchar *out, qsizetype stride,
                         quint32 flip)
{
    for (int r = 0; r < rows; ++r, line += bpl, out += stride)
        packRow256<T, Low>(reinterpret_cast<const QRgb *>(line), w, out, flip);
}

const int kWidestVectors = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                                   __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
                                   __builtin_cpu_supports("avx512vnni") && __builtin_cpu_supports("gfni")
                               ? 512
                           : __builtin_cpu_supports("avx2") ? 256
                                                            : 128;
#endif

// Returns whether the row came out complemented (darkIsZero) already.
// With Low each byte's leftmost dot is its lowest bit.
template <Darkness T, bool Low>
bool packRow32(const QRgb *line, int w, uchar *out, bool darkIsZero)
{
    int done = 0;
#if defined(HX_WIDE_VECTORS)
    const int widest = std::min(kWidestVectors, widestVectors());
    if (widest >= 512) {
        packRow512<T, Low>(line, w, out, darkIsZero ? ~quint64(0) : 0);
        return true;
    }
    if (widest >= 256) {
        packRow256<T, Low>(line, w, out, darkIsZero ? ~quint32(0) : 0);
        return true;
    }
#endif
    // The compare masks have the leftmost dot lowest.
    auto order = [](unsigned m) { return Low ? uchar(m) : kReversed.v[m & 0xFF]; };
#if defined(__SSE2__)
    for (; done + 16 <= w; done += 16) {
        const unsigned m = darkMask16<T>(line + done);
        out[done / 8] = order(m & 0xFF);
        out[done / 8 + 1] = order(m >> 8);
    }
    // The last few dots of a row (812 dots leave 12) through the same test
    // on sixteen dots padded with white, which is never dark: the scalar
    // loop below cost as much per row as the whole vectorised part.
    if (const int rest = w - done) {
        alignas(16) QRgb pad[16];
        std::memcpy(pad, line + done, size_t(rest) * sizeof(QRgb));
        std::fill(pad + rest, pad + 16, QRgb(0xFFFFFFFFu));
        const unsigned m = darkMask16<T>(pad);
        out[done / 8] = order(m & 0xFF);
        if (rest > 8)
            out[done / 8 + 1] = order(m >> 8);
        done = w;
    }
#endif
    // The rest: the test over a block of dots into 0/1 bytes (a loop the
    // compiler vectorises), then eight bytes at a time become one.
    constexpr int kBlock = 512;
    alignas(16) uchar m[kBlock];
    const int full = (w / 8) * 8;
    for (int base = done; base < full; base += kBlock) {
        const int n = std::min(kBlock, full - base);
        const QRgb *p = line + base;
        for (int i = 0; i < n; ++i)
            m[i] = darkDot<T>(p[i]);
        uchar *o = out + base / 8;
        for (int k = 0; k < n / 8; ++k)
            o[k] = Low ? kReversed.v[gather(m + 8 * k)] : gather(m + 8 * k);
    }
    if (const int rest = w - full; rest > 0 && done < w) {
        uchar tail[8] = {};
        for (int j = 0; j < rest; ++j)
            tail[j] = darkDot<T>(line[full + j]); // dots past the width stay white
        out[full / 8] = Low ? kReversed.v[gather(tail)] : gather(tail);
    }
    return false;
}

// Rows packed as packRow32 packs each; returns whether they came out
// complemented.
template <Darkness T, bool Low>
bool packRows32(const uchar *line, qsizetype bpl, int rows, int w, uchar *out, qsizetype stride, bool darkIsZero)
{
#if defined(HX_WIDE_VECTORS)
    const int widest = std::min(kWidestVectors, widestVectors());
    if (widest >= 512) {
        packRows512<T, Low>(line, bpl, rows, w, out, stride, darkIsZero ? ~quint64(0) : 0);
        return true;
    }
    if (widest >= 256) {
        packRows256<T, Low>(line, bpl, rows, w, out, stride, darkIsZero ? ~quint32(0) : 0);
        return true;
    }
#endif
    bool complemented = false;
    for (int r = 0; r < rows; ++r, line += bpl, out += stride)
        complemented = packRow32<T, Low>(reinterpret_cast<const QRgb *>(line), w, out, darkIsZero);
    return complemented;
}

} // namespace

LabelBitmap::LabelBitmap(const QImage &picture, Darkness test) : m_test(test)
{
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        throw LabelFault("no label picture");
    m_w = picture.width();
    m_h = picture.height();
    m_b = (m_w + 7) / 8;
    switch (picture.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        m_img = picture;
        break;
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: {
        m_img = picture.format() == QImage::Format_Mono ? picture : picture.convertToFormat(QImage::Format_Mono);
        m_mono = true;
        const QList<QRgb> table = m_img.colorTable();
        const QRgb c0 = table.size() > 0 ? table[0] : qRgb(255, 255, 255);
        const QRgb c1 = table.size() > 1 ? table[1] : qRgb(0, 0, 0);
        m_darkIfClear = isDark(test, c0) ? 0xFF : 0;
        m_darkIfSet = isDark(test, c1) ? 0xFF : 0;
        break;
    }
    default:
        m_img = picture.convertToFormat(QImage::Format_RGB32);
        break;
    }
}

void LabelBitmap::packRow(int y, uchar *out, bool darkIsZero) const { pack(y, 1, out, 0, darkIsZero, false); }

void LabelBitmap::packRows(int y, int count, uchar *out, qsizetype stride, bool darkIsZero) const
{
    pack(y, count, out, stride, darkIsZero, false);
}

void LabelBitmap::packRowsLeftmostLow(int y, int count, uchar *out, qsizetype stride) const
{
    pack(y, count, out, stride, false, true);
}

void LabelBitmap::pack(int y, int count, uchar *out, qsizetype stride, bool darkIsZero, bool low) const
{
    if (count <= 0)
        return;
    if (y < 0 || y + count > m_h)
        throw LabelFault("rows outside the picture");
    bool complemented = false;
    const uchar *first = m_img.constScanLine(y);
    const qsizetype bpl = m_img.bytesPerLine();
    if (m_mono) {
        for (int r = 0; r < count; ++r) {
            // The members in locals: out may point anywhere, and the
            // compiler would otherwise read them again at every byte
            // instead of vectorising the loop.
            const uchar *__restrict line = first + r * bpl;
            uchar *__restrict o = out + r * stride;
            const uchar set = m_darkIfSet, clear = m_darkIfClear;
            const int b = m_b;
            for (int k = 0; k < b; ++k)
                o[k] = uchar((line[k] & set) | (~line[k] & clear));
            if (const int rest = m_w % 8)
                o[b - 1] &= uchar(0xFF << (8 - rest)); // dots past the width are white
            if (low) {
                // Each byte's bits in reverse, eight bytes at a time in
                // three swaps (halves, pairs, neighbours); the last bytes
                // by table.
                int k = 0;
                for (; k + 8 <= b; k += 8) {
                    quint64 v;
                    std::memcpy(&v, o + k, 8);
                    v = ((v >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((v & 0x0F0F0F0F0F0F0F0FULL) << 4);
                    v = ((v >> 2) & 0x3333333333333333ULL) | ((v & 0x3333333333333333ULL) << 2);
                    v = ((v >> 1) & 0x5555555555555555ULL) | ((v & 0x5555555555555555ULL) << 1);
                    std::memcpy(o + k, &v, 8);
                }
                for (; k < b; ++k)
                    o[k] = kReversed.v[o[k]];
            }
        }
    } else {
        switch (m_test) {
        case Darkness::Blue:
            complemented = low ? packRows32<Darkness::Blue, true>(first, bpl, count, m_w, out, stride, darkIsZero)
                               : packRows32<Darkness::Blue, false>(first, bpl, count, m_w, out, stride, darkIsZero);
            break;
        case Darkness::BlueUpTo:
            complemented = low ? packRows32<Darkness::BlueUpTo, true>(first, bpl, count, m_w, out, stride, darkIsZero)
                               : packRows32<Darkness::BlueUpTo, false>(first, bpl, count, m_w, out, stride, darkIsZero);
            break;
        case Darkness::Luminance:
            complemented = low ? packRows32<Darkness::Luminance, true>(first, bpl, count, m_w, out, stride, darkIsZero)
                               : packRows32<Darkness::Luminance, false>(first, bpl, count, m_w, out, stride, darkIsZero);
            break;
        }
    }
    if (darkIsZero && !complemented) {
        const int b = m_b;
        for (int r = 0; r < count; ++r)
            for (int k = 0; k < b; ++k)
                out[r * stride + k] = uchar(~out[r * stride + k]);
    }
}

QByteArray LabelBitmap::row(int y, bool darkIsZero) const
{
    QByteArray r(m_b, Qt::Uninitialized);
    packRow(y, reinterpret_cast<uchar *>(r.data()), darkIsZero);
    return r;
}

// ---- PCX ----------------------------------------------------------------------

namespace {

// Bit j - base set for each j in [base, min(base + 64, n)) where a[j]
// differs from b[j], sixteen places at a time: up to 15 places past n are
// read, and their bits are for the caller to clear.
inline quint64 differing64(const uchar *a, const uchar *b, qsizetype base, qsizetype n)
{
    quint64 mask = 0;
#if defined(__SSE2__)
    for (int c = 0; c < 4 && base + 16 * c < n; ++c) {
        const qsizetype j = base + 16 * c;
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + j));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + j));
        mask |= quint64(~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))) & 0xFFFFu) << (16 * c);
    }
#else
    for (qsizetype j = base; j < std::min(base + 64, n); ++j)
        mask |= quint64(a[j] != b[j]) << (j - base);
#endif
    return mask;
}

// Bit j - base set for each j in [base, base + 64) where byte j ends its
// run: it differs from byte j + 1, or it is the row's last (reading up to
// 16 bytes past the row's end, within kPcxRoom).
inline quint64 pcxRunEnds(const uchar *p, qsizetype base, qsizetype n)
{
    quint64 mask = differing64(p, p + 1, base, n);
    if (const qsizetype last = n - 1 - base; last < 64) {
        // The row's last byte ends its run; nothing past it counts.
        const quint64 upTo = last == 63 ? ~quint64(0) : (quint64(1) << (last + 1)) - 1;
        mask = (mask & upTo) | (quint64(1) << last);
    }
    return mask;
}

} // namespace

namespace {

// A run of run bytes v in PCXEncode's form.
inline char *pcxRun(uchar v, qsizetype run, char *o)
{
    // At most 63 a count: a longer run goes as 63s and the rest.
    for (; run > 63; run -= 63) {
        *o++ = char(0xFF);
        *o++ = char(v);
    }
    // A single byte below C0 goes as itself, anything else as its count
    // and the byte. (In arithmetic: the compiler's branches on it
    // mispredict.)
    const unsigned counted = unsigned(run > 1) | unsigned(v >= 0xC0);
    const unsigned first = v ^ ((v ^ (0xC0u | unsigned(run))) & (0u - counted));
    o[0] = char(first);
    o[1] = char(v);
    return o + 1 + counted;
}

char *pcxEncodeRowByRuns(const uchar *p, qsizetype n, char *o)
{
    if (n <= 0)
        return o;
    // Runs are found as the bytes that differ from the next, sixteen at a
    // time, and each run written without a branch on its kind: a picture's
    // rows are short runs and single bytes in no order a branch could
    // guess, white rows a few long runs.
    qsizetype start = 0;
    for (qsizetype base = 0; base < n; base += 64) {
        for (quint64 ends = pcxRunEnds(p, base, n); ends; ends &= ends - 1) {
            const qsizetype end = base + __builtin_ctzll(ends);
            o = pcxRun(p[start], end - start + 1, o);
            start = end + 1;
        }
    }
    return o;
}

#if defined(HX_VECTOR_RUNS)

// The bits of x spread to every other place: bit i to bit 2 i.
HX_RUNS_TARGET inline quint64 spread(quint32 x) { return _pdep_u64(x, 0x5555555555555555ULL); }

// The run ends of the 64 bytes from base of a row of n (bit j set where
// byte base + j differs from the next, and for the row's last byte); the
// block's bytes in block. Nothing past the row is read.
HX_RUNS_TARGET inline quint64 blockEnds(const uchar *p, qsizetype base, qsizetype n, __m512i &block)
{
    const qsizetype left = n - base;
    const __mmask64 inRow = left >= 64 ? ~quint64(0) : (quint64(1) << left) - 1;
    const __mmask64 nextInRow = left > 64 ? ~quint64(0) : (quint64(1) << (left - 1)) - 1;
    block = _mm512_maskz_loadu_epi8(inRow, p + base);
    const __m512i next = _mm512_maskz_loadu_epi8(nextInRow, p + base + 1);
    quint64 ends = _mm512_mask_cmpneq_epi8_mask(nextInRow, block, next);
    if (left <= 64)
        ends |= quint64(1) << (left - 1);
    return ends;
}

// Runs 1 to 63 of a block (the lanes set in later) written at o, each as
// its count and its value where counted has it, else as its value alone,
// the byte compress packing what is kept: runs 0-31 as 64 places, then
// 32-63. Returns the end.
HX_RUNS_TARGET inline char *writeRuns(__m512i counts, __m512i values, quint64 counted, quint64 later, char *o)
{
    const __m512i pairLow = _mm512_loadu_si512(kRunLanes.pairLow);
    const __m512i pairHigh = _mm512_loadu_si512(kRunLanes.pairHigh);
    for (int half = 0; half < 2 && (later >> (32 * half)); ++half) {
        const quint64 keep = spread(quint32(counted >> (32 * half))) | (spread(quint32(later >> (32 * half))) << 1);
        const __m512i kept =
            _mm512_maskz_compress_epi8(keep, _mm512_permutex2var_epi8(counts, half ? pairHigh : pairLow, values));
        const int size = __builtin_popcountll(keep);
        _mm512_mask_storeu_epi8(o, size == 64 ? ~quint64(0) : (quint64(1) << size) - 1, kept);
        o += size;
    }
    return o;
}

// Sixty-four bytes at a time: after a block's first run (which may have
// begun blocks before, and goes as above), each later run is at most 63
// bytes and ends in the block. The places of the run ends, gathered by the
// byte compress, give the runs' lengths (their differences) and bytes (the
// block's bytes at them); each run is then a count and its byte, the count
// left out where the run is a single byte below C0, and the byte compress
// again packs what is kept.
HX_RUNS_TARGET inline char *pcxEncodeRowWide(const uchar *p, qsizetype n, char *o)
{
    const __m512i place = _mm512_loadu_si512(kRunLanes.place);
    const __m512i back = _mm512_loadu_si512(kRunLanes.back);
    const __m512i one = _mm512_set1_epi8(1);
    const __m512i countMark = _mm512_set1_epi8(char(0xC0));
    qsizetype start = 0;
    for (qsizetype base = 0; base < n; base += 64) {
        __m512i block;
        const quint64 ends = blockEnds(p, base, n, block);
        if (!ends)
            continue;
        const qsizetype first = base + __builtin_ctzll(ends);
        o = pcxRun(p[start], first - start + 1, o);
        start = base + 64 - __builtin_clzll(ends);
        const int runs = __builtin_popcountll(ends);
        if (runs == 1)
            continue;
        const __m512i at = _mm512_maskz_compress_epi8(ends, place);
        const __m512i lengths = _mm512_sub_epi8(at, _mm512_permutexvar_epi8(back, at));
        const __m512i bytes = _mm512_permutexvar_epi8(at, block);
        const quint64 later = (runs == 64 ? ~quint64(0) : (quint64(1) << runs) - 1) & ~quint64(1);
        const quint64 counted =
            (_mm512_cmpgt_epu8_mask(lengths, one) | _mm512_cmpge_epu8_mask(bytes, countMark)) & later;
        o = writeRuns(_mm512_or_si512(lengths, countMark), bytes, counted, later, o);
    }
    return o;
}
#endif

} // namespace

namespace {

// A band's rows as pcxRows writes them: a row whose first compared bytes
// equal the row's before it is that row's encoded form again. The row
// before the band's first is the last band's last (see PcxLast).
template <typename Encode, typename Same, typename Copy>
inline char *pcxBand(const uchar *band, int rows, qsizetype n, qsizetype stride, int compared, char *o, PcxLast &last,
                     Encode encode, Same same, Copy copy)
{
    const char *lastRow = last.form;
    qsizetype lastSize = last.size;
    for (int r = 0; r < rows; ++r) {
        const uchar *row = band + r * stride;
        if (lastRow && same(row - stride, row, compared)) {
            copy(lastRow, lastSize, o);
            o += lastSize;
            continue;
        }
        char *begin = o;
        o = encode(row, n, o);
        lastRow = begin;
        lastSize = o - begin;
    }
    last = {lastRow, lastSize};
    return o;
}

#if defined(HX_VECTOR_RUNS)
// Whether n bytes at a and b are the same, sixty-four a step.
HX_RUNS_TARGET inline bool sameBytesWide(const uchar *a, const uchar *b, int n)
{
    for (int k = 0; k < n; k += 64) {
        const int left = n - k;
        const __mmask64 m = left >= 64 ? ~quint64(0) : (quint64(1) << left) - 1;
        if (_mm512_mask_cmpneq_epi8_mask(m, _mm512_maskz_loadu_epi8(m, a + k), _mm512_maskz_loadu_epi8(m, b + k)))
            return false;
    }
    return true;
}

// The same band in one call, so that the encoder's tables are loaded once
// a band rather than once a row (a call and its set-up at every row cost
// as much as a short row's runs), and a repeated row's form goes by masked
// moves.
HX_RUNS_TARGET char *pcxBandWide(const uchar *band, int rows, qsizetype n, qsizetype stride, int compared, char *o,
                                 PcxLast &last)
{
    return pcxBand(band, rows, n, stride, compared, o, last, pcxEncodeRowWide, sameBytesWide, copyBytesWide);
}
#endif

#if defined(HX_VECTOR_RUNS) && defined(HX_WIDE_VECTORS)
// A row of the PCX one pass (see pcxRowsOnePass): its form, or the form of
// the row before it again.
HX_PACK_RUNS inline char *pcxRowForm(const uchar *p, const uchar *before, qsizetype n, int compared, char *o,
                                     PcxLast &last)
{
    if (before && last.form && sameBytesWide(before, p, compared)) {
        copyBytesWide(last.form, last.size, o);
        return o + last.size;
    }
    char *begin = o;
    o = pcxEncodeRowWide(p, n, o);
    last = {begin, o - begin};
    return o;
}

// The rows of a 32-bit picture under the blue test (dark dots 0 bits) as
// pcxRows writes them, in one pass: each row is encoded a row after it is
// packed, so that the encoder's loads find the packed bytes out of the
// store queue and its work goes on between the reads of the picture. Rows
// are packed into three buffers in turn (the row being packed, the one to
// encode and the one before it), each followed by its white bytes and
// the encoder's room.
HX_PACK_RUNS char *pcxRowsWide(const QImage &img, qsizetype n, char *o, Yield &yield)
{
    const int w = img.width();
    const int rowBytes = (w + 7) / 8;
    const qsizetype stride = (n + kPcxRoom + 63) / 64 * 64;
    std::vector<uchar> buffer(size_t(3 * stride), 255);
    uchar *const row[3] = {buffer.data(), buffer.data() + stride, buffer.data() + 2 * stride};
    const uchar *line = img.constBits();
    const qsizetype bpl = img.bytesPerLine();
    PcxLast last;
    for (int y = 0; y < img.height(); ++y, line += bpl) {
        packRow512<Darkness::Blue, false, true>(reinterpret_cast<const QRgb *>(line), w, row[y % 3], ~quint64(0), readAheadOf(bpl));
        yield();
        if (y > 0)
            o = pcxRowForm(row[(y - 1) % 3], y > 1 ? row[(y - 2) % 3] : nullptr, n, rowBytes, o, last);
    }
    const int h = img.height();
    return pcxRowForm(row[(h - 1) % 3], h > 1 ? row[(h - 2) % 3] : nullptr, n, rowBytes, o, last);
}
#endif

} // namespace

char *pcxEncodeRows(const uchar *band, int rows, qsizetype n, qsizetype stride, int compared, char *o, PcxLast &last)
{
    if (n <= 0)
        return o;
#if defined(HX_VECTOR_RUNS)
    if (vectorRuns())
        return pcxBandWide(band, rows, n, stride, compared, o, last);
#endif
    return pcxBand(band, rows, n, stride, compared, o, last, pcxEncodeRowByRuns, sameBytes,
                   [](const char *from, qsizetype size, char *to) { std::memcpy(to, from, size_t(size)); });
}

char *pcxRowsOnePass(const LabelBitmap &bits, int whiteBytes, char *o, Yield &yield)
{
#if defined(HX_VECTOR_RUNS) && defined(HX_WIDE_VECTORS)
    if (const QImage *img = bits.colourPicture(); img && bits.test() == Darkness::Blue && vectorRuns() &&
                                                 kWidestVectors >= 512)
        return pcxRowsWide(*img, bits.rowBytes() + whiteBytes, o, yield);
#else
    Q_UNUSED(bits);
    Q_UNUSED(whiteBytes);
    Q_UNUSED(o);
    Q_UNUSED(yield);
#endif
    return nullptr;
}

char *pcxEncodeRow(const uchar *p, qsizetype n, char *o)
{
#if defined(HX_VECTOR_RUNS)
    if (vectorRuns())
        return n <= 0 ? o : pcxEncodeRowWide(p, n, o);
#endif
    return pcxEncodeRowByRuns(p, n, o);
}

QByteArray PCXEncode(const QByteArray &row, int /*len*/)
{
    // Each row is encoded at its own length: a TEC or Intermec row shorter
    // than len then matches the bytes per line its header gives.
    QByteArray padded = row;
    padded.append(kPcxRoom, '\0');
    QByteArray out(2 * row.size(), Qt::Uninitialized);
    char *end = pcxEncodeRow(reinterpret_cast<const uchar *>(padded.constData()), row.size(), out.data());
    out.truncate(end - out.constData());
    return out;
}

// ---- ZPL ---------------------------------------------------------------------------

QByteArray zplCount(int n)
{
    QByteArray s;
    for (int v = 400, letter = 'z'; v >= 20; v -= 20, --letter) {
        if (n >= v) {
            s.append(char(letter));
            n -= v;
        }
    }
    if (n >= 1 && n <= 19)
        s.append(char(70 + n));
    return s;
}

namespace {

// Where runs end among the digits j in [base, base + 64): bit j - base set
// when d[j] differs from d[j - 1], and for j = n (the row's end); reads the
// digit before the row and up to 15 past its end (within kZplRoom).
inline quint64 runEnds(const char *d, int base, int n)
{
    const auto *u = reinterpret_cast<const uchar *>(d);
    quint64 mask = differing64(u, u - 1, base, n);
    if (base == 0)
        mask &= ~quint64(1); // the row's first digit has none before it
    if (const int end = n - base; end < 64) {
        const quint64 below = (quint64(1) << end) - 1;
        mask = (mask & below) | (quint64(1) << end);
    }
    return mask;
}

// A run of digits written at o (the count letters, then the digit): one
// count says at most 4,219, a longer run goes in chunks.
char *zplRun(char c, int run, char *o)
{
    for (int left = run; left > 0;) {
        int chunk = std::min(left, kLongestZplRun);
        left -= chunk;
        if (chunk > 1) {
            // The letters from the largest multiple of 20 the chunk holds
            // (those above it say nothing): 400 is "z", 20 is "g".
            const int top = std::min(400, chunk / 20 * 20);
            for (int v = top, letter = 'z' - (400 - top) / 20; v >= 20 && chunk >= 20; v -= 20, --letter)
                if (chunk >= v) {
                    *o++ = char(letter);
                    chunk -= v;
                }
            if (chunk >= 1)
                *o++ = char(70 + chunk);
        }
        *o++ = c;
    }
    return o;
}

// Writes the compressed row at o and returns the end; never more than n
// characters (a count is never longer than the run it stands for), but one
// character past the end may be written over: the caller leaves room.
char *compressRowByRuns(const char *d, int n, char *o)
{
    if (n <= 0)
        return o;
    // Where runs begin (and the row's end), for the whole row at once.
    thread_local std::vector<quint64> starts;
    const int words = n / 64 + 1;
    starts.resize(size_t(words) + 1);
    for (int k = 0; k < words; ++k)
        starts[size_t(k)] = runEnds(d, 64 * k, n);
    starts[size_t(words)] = 0; // stops a count of starts that reaches the row's end at a word's top bit
    const quint64 *bits = starts.data();
    // The first start after i, and how many of the places from i on are
    // starts (each digit before one of them then stands alone).
    auto nextStart = [bits](int i) {
        int k = (i + 1) / 64;
        quint64 m = bits[k] & (~quint64(0) << ((i + 1) % 64));
        while (!m)
            m = bits[++k];
        return 64 * k + __builtin_ctzll(m);
    };
    auto startsFrom = [bits](int i) {
        int at = i;
        for (int k = i / 64;; ++k) {
            const int shift = at % 64;
            const quint64 stop = ~(bits[k] >> shift);
            const int count = stop ? std::min(__builtin_ctzll(stop), 64 - shift) : 64;
            at += count;
            if (count < 64 - shift)
                return at - i;
        }
    };
    for (int i = 0; i < n;) {
        // Digits that each differ from the next go out as themselves, a
        // stretch at a time: in a picture most runs are single digits.
        if (const int singles = startsFrom(i + 1)) {
            std::memcpy(o, d + i, size_t(singles));
            o += singles;
            i += singles;
            continue;
        }
        const int end = nextStart(i);
        const char c = d[i];
        const int run = end - i;
        if (end == n && (c == '0' || c == 'F'))
            *o++ = c == '0' ? ',' : '!'; // to the row's end (run > 1 here)
        else if (run < 20) {
            o[0] = char(70 + run);
            o[1] = c;
            o += 2;
        } else
            o = zplRun(c, run, o);
        i = end;
    }
    return o;
}

#if defined(HX_VECTOR_RUNS)
// One run of digit c, ending the row or not, as compressRowByRuns writes it.
inline char *zplRunAt(char c, int run, bool rowEnd, char *o)
{
    if (run == 1) {
        *o++ = c;
    } else if (rowEnd && (c == '0' || c == 'F')) {
        *o++ = c == '0' ? ',' : '!';
    } else if (run < 20) {
        o[0] = char(70 + run);
        o[1] = c;
        o += 2;
    } else {
        o = zplRun(c, run, o);
    }
    return o;
}

// The same, sixty-four digits at a time: after a block's first run (which
// may have begun blocks before), each later run is at most 63 digits and
// ends in the block. Where none is 20 or longer (a count of one letter)
// and the block does not end the row, the block is written in one step:
// each run's count letter is put in the place before its last digit
// (inside the run, as the run is longer than one) and the letters and the
// last digits kept are packed by one byte compress, in the order they go
// out. The run lengths are the differences of the run ends' places,
// gathered by a byte compress and put back at the ends by a byte expand.
// The first run goes with the rest where it is short and its letter's
// place is in the block, else on its own.
// Where endsRow is false the digits are the start of a row whose next
// digit differs from their last: their last run is never "," or "!".
HX_RUNS_TARGET inline char *compressRowWide(const char *d, int n, char *o, bool endsRow = true)
{
    const __m512i place = _mm512_loadu_si512(kRunLanes.place);
    const __m512i back = _mm512_loadu_si512(kRunLanes.back);
    const __m512i ahead = _mm512_loadu_si512(kRunLanes.ahead);
    const __m512i letters = _mm512_set1_epi8(70);
    const __m512i longest = _mm512_set1_epi8(19);
    const auto *u = reinterpret_cast<const uchar *>(d);
    int start = 0;
    // The runs ending at the set bits of rest, one by one.
    auto byRuns = [&](int base, quint64 rest) {
        for (; rest; rest &= rest - 1) {
            const int end = base + __builtin_ctzll(rest);
            o = zplRunAt(d[start], end + 1 - start, endsRow && end == n - 1, o);
            start = end + 1;
        }
    };
    for (int base = 0; base < n; base += 64) {
        __m512i block;
        const quint64 ends = blockEnds(u, base, n, block);
        const int runs = __builtin_popcountll(ends);
        // The block that ends the row (its last run may be "," or "!"),
        // and a block in which a single run ends, go run by run.
        if ((endsRow && n - base <= 64) || runs <= 1) {
            byRuns(base, ends);
            continue;
        }
        const int first = base + __builtin_ctzll(ends);
        const int firstLength = first + 1 - start;
        // The run ends written together, as places and as run numbers.
        quint64 together = ends;
        quint64 numbers = runs == 64 ? ~quint64(0) : (quint64(1) << runs) - 1;
        if (firstLength > 19 || (first == base && firstLength > 1)) {
            o = zplRunAt(d[start], firstLength, false, o);
            start = first + 1;
            together &= together - 1;
            numbers &= ~quint64(1);
        }
        const __m512i at = _mm512_maskz_compress_epi8(ends, place);
        const __m512i lengths = _mm512_mask_mov_epi8(_mm512_sub_epi8(at, _mm512_permutexvar_epi8(back, at)), 1,
                                                     _mm512_set1_epi8(char(firstLength & 0x7F)));
        if (_mm512_mask_cmpgt_epu8_mask(numbers, lengths, longest)) {
            // A long run among them: run by run.
            byRuns(base, together);
            continue;
        }
        // Each place holds the count letter of the run ending at the next
        // place, or, at a run's end, its digit.
        const __m512i letter =
            _mm512_permutexvar_epi8(ahead, _mm512_add_epi8(_mm512_maskz_expand_epi8(ends, lengths), letters));
        const __m512i runsOut = _mm512_mask_blend_epi8(ends, letter, block);
        const quint64 keep = together | ((together >> 1) & ~ends);
        const int size = __builtin_popcountll(keep);
        _mm512_mask_storeu_epi8(o, size == 64 ? ~quint64(0) : (quint64(1) << size) - 1,
                                _mm512_maskz_compress_epi8(keep, runsOut));
        o += size;
        start = base + 64 - __builtin_clzll(ends);
    }
    return o;
}
#endif

char *compressRow(const char *d, int n, char *o)
{
    if (n <= 0)
        return o;
#if defined(HX_VECTOR_RUNS)
    if (vectorRuns())
        return compressRowWide(d, n, o);
#endif
    return compressRowByRuns(d, n, o);
}

// Two upper-case hex digits per byte value, in memory order.
struct HexPairs {
    char v[256][2];
    constexpr HexPairs() : v()
    {
        const char digits[] = "0123456789ABCDEF";
        for (int i = 0; i < 256; ++i) {
            v[i][0] = digits[i >> 4];
            v[i][1] = digits[i & 15];
        }
    }
};
constexpr HexPairs kHex;

#if defined(HX_WIDE_VECTORS)
// Sixteen bytes at a time: each nibble looked up in the sixteen digits by
// one byte shuffle, the high and low digits then interleaved.
HX_AVX2 void hexDigitsWide(const uchar *p, int bytes, char *d)
{
    const __m128i digits = _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F');
    const __m128i nibble = _mm_set1_epi8(0x0F);
    int k = 0;
    for (; k + 16 <= bytes; k += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + k));
        const __m128i high = _mm_shuffle_epi8(digits, _mm_and_si128(_mm_srli_epi16(x, 4), nibble));
        const __m128i low = _mm_shuffle_epi8(digits, _mm_and_si128(x, nibble));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 2 * k), _mm_unpacklo_epi8(high, low));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + 2 * k + 16), _mm_unpackhi_epi8(high, low));
    }
    for (; k < bytes; ++k)
        std::memcpy(d + 2 * k, kHex.v[p[k]], 2);
}
#endif

// A row's bytes as upper-case hex digits, two a byte.
void hexDigits(const uchar *p, int bytes, char *d)
{
#if defined(HX_WIDE_VECTORS)
    if (std::min(kWidestVectors, widestVectors()) >= 256)
        return hexDigitsWide(p, bytes, d);
#endif
    for (int k = 0; k < bytes; ++k)
        std::memcpy(d + 2 * k, kHex.v[p[k]], 2);
}

// The rows of a band as zebraencodeBytes writes them (see there), with the
// row test, the digits and the compressor given.
struct ZplRows {
    const uchar *previous;   // the last row not a repeat, packed
    bool lastIsDigits;       // lastscanline has been passed
    const std::vector<char> &last;
};

template <typename Same, typename Hex, typename Compress>
inline char *zplBand(uchar *band, qsizetype stride, int count, int rowBytes, int bytes, char *digits, ZplRows &s,
                     char *o, Same same, Hex hex, Compress compress)
{
    const int n = 2 * bytes;
    for (int r = 1; r <= count; ++r) {
        uchar *p = band + r * stride;
        // Dots past the picture (a row wider than it) are white.
        for (int k = rowBytes; k < bytes; ++k)
            p[k] = 0;
        // A row equal to the one before repeats without being written
        // out in hexadecimal first.
        if (s.previous && same(s.previous, p, bytes)) {
            *o++ = ':';
            continue;
        }
        s.previous = p;
        hex(p, bytes, digits);
        if (!s.lastIsDigits && s.last.size() == size_t(n) && std::memcmp(s.last.data(), digits, s.last.size()) == 0) {
            *o++ = ':'; // the row before this call's first
        } else {
            s.lastIsDigits = true;
            o = compress(digits, n, o);
        }
    }
    return o;
}

#if defined(HX_VECTOR_RUNS)
// Thirty-two bytes a step as sixty-four digits: each byte in a 16-bit
// lane, its high nibble in the lane's first byte and its low one in the
// second, then all sixty-four looked up in the sixteen digits at once.
HX_RUNS_TARGET inline void hexDigits512(const uchar *p, int bytes, char *d)
{
    const __m512i digits = _mm512_broadcast_i32x4(
        _mm_setr_epi8('0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'));
    for (int k = 0; k < bytes; k += 32) {
        const int left = bytes - k;
        const __mmask32 in = left >= 32 ? ~0u : (1u << left) - 1;
        const __m512i x = _mm512_cvtepu8_epi16(_mm256_maskz_loadu_epi8(in, p + k));
        const __m512i pairs = _mm512_or_si512(_mm512_srli_epi16(x, 4), _mm512_slli_epi16(_mm512_and_si512(x, _mm512_set1_epi16(15)), 8));
        const __mmask64 out = left >= 32 ? ~quint64(0) : (quint64(1) << (2 * left)) - 1;
        _mm512_mask_storeu_epi8(d + 2 * k, out, _mm512_permutexvar_epi8(pairs, digits));
    }
}

// The band in one call, as zplBand writes it: the tables of the digits
// and the compressor are loaded once a band, not once a row (a row's calls
// and their set-up cost as much as its short runs). A row's white dots to
// its end are found in its packed bytes and neither turned into digits
// nor compressed: their zeros to the row's end are "," (a single "0"
// where only the last digit is one); the digits before them go through the
// compressor as the start of a row. Only the first row that is no repeat
// (which may repeat lastscanline) is compared whole.
HX_RUNS_TARGET char *zplBandWide(uchar *band, qsizetype stride, int count, int rowBytes, int bytes, char *digits,
                                 ZplRows &s, char *o)
{
    const int n = 2 * bytes;
    for (int r = 1; r <= count; ++r) {
        uchar *p = band + r * stride;
        for (int k = rowBytes; k < bytes; ++k)
            p[k] = 0;
        if (s.previous && sameBytesWide(s.previous, p, bytes)) {
            *o++ = ':';
            continue;
        }
        s.previous = p;
        if (!s.lastIsDigits) {
            hexDigits512(p, bytes, digits);
            if (s.last.size() == size_t(n) && std::memcmp(s.last.data(), digits, s.last.size()) == 0) {
                *o++ = ':';
            } else {
                s.lastIsDigits = true;
                o = compressRowWide(digits, n, o);
            }
            continue;
        }
        // The last byte that is not zero, and the last digit of it that is
        // not "0".
        int last = -1;
        for (int base = 0; base < bytes; base += 64) {
            const int left = bytes - base;
            const __mmask64 in = left >= 64 ? ~quint64(0) : (quint64(1) << left) - 1;
            const __m512i v = _mm512_maskz_loadu_epi8(in, p + base);
            const quint64 set = _mm512_test_epi8_mask(v, v);
            last = set ? base + 63 - __builtin_clzll(set) : last;
        }
        const int used = last < 0 ? 0 : 2 * last + ((p[last] & 15) ? 2 : 1);
        if (used == n) {
            hexDigits512(p, bytes, digits);
            o = compressRowWide(digits, n, o);
            continue;
        }
        if (used > 0) {
            hexDigits512(p, last + 1, digits);
            o = compressRowWide(digits, used, o, false);
        }
        *o++ = n - used > 1 ? ',' : '0';
    }
    return o;
}

// What a row comes to once it is compared and turned into digits, to be
// written a row later (see zplRowsWide): a repeat (":"), or the first
// count digits compressed (the row's end among them or not) and then the
// tail character, if any, for its white to the end.
struct ZplRowOut {
    bool repeat;
    const char *digits;
    int count;
    bool endsRow;
    char tail;
};

// A packed row (row buffer p) against the last that was no repeat, its
// digits made at digits where it is none, as zplBandWide does.
HX_PACK_RUNS inline ZplRowOut zplRowDigits(uchar *p, int bytes, char *digits, ZplRows &s)
{
    const int n = 2 * bytes;
    // The row against the last that was no repeat, and where its last
    // byte that is not zero is, sixty-four bytes a step.
    quint64 differs = s.previous ? 0 : 1;
    int usedBytes = 0;
    for (int base = 0; base < bytes; base += 64) {
        const int left = bytes - base;
        const __mmask64 in = left >= 64 ? ~quint64(0) : (quint64(1) << left) - 1;
        const __m512i v = _mm512_maskz_loadu_epi8(in, p + base);
        if (s.previous)
            differs |= _mm512_cmpneq_epi8_mask(v, _mm512_maskz_loadu_epi8(in, s.previous + base));
        const quint64 set = _mm512_test_epi8_mask(v, v);
        usedBytes = set ? base + 64 - __builtin_clzll(set) : usedBytes;
    }
    if (!differs)
        return {true, nullptr, 0, false, 0};
    s.previous = p;
    if (!s.lastIsDigits) {
        hexDigits512(p, bytes, digits);
        if (s.last.size() == size_t(n) && std::memcmp(s.last.data(), digits, s.last.size()) == 0)
            return {true, nullptr, 0, false, 0};
        s.lastIsDigits = true;
        return {false, digits, n, true, 0};
    }
    const int used = usedBytes == 0 ? 0 : 2 * usedBytes - ((p[usedBytes - 1] & 15) ? 0 : 1);
    if (used == n) {
        hexDigits512(p, bytes, digits);
        return {false, digits, n, true, 0};
    }
    if (used > 0)
        hexDigits512(p, usedBytes, digits);
    return {false, digits, used, false, n - used > 1 ? ',' : '0'};
}

HX_PACK_RUNS inline char *zplWriteRow(const ZplRowOut &row, char *o)
{
    if (row.repeat) {
        *o++ = ':';
        return o;
    }
    if (row.count > 0)
        o = compressRowWide(row.digits, row.count, o, row.endsRow);
    if (row.tail)
        *o++ = row.tail;
    return o;
}

// The whole picture in one pass, each row compressed soon after it is
// packed, while its bytes are still in the first-level cache, so that the
// compressor's work goes on under the reads of the rows after it instead
// of after a band of them. Each row goes through three steps, each a row
// behind the one before: it is packed; compared and made digits; written.
// A step reads what the step before wrote a row earlier, when the stores
// have left the store queue: read at once, as a wide load that cannot
// take its bytes from the smaller stores still queued, they kept every row
// waiting. Writes as zplBandWide does (see there); the two digit buffers
// take turns.
HX_PACK_RUNS char *zplRowsWide(const QImage &picture, int h, int bytes, uchar *rowsBuffer, qsizetype stride,
                                char *const (&digits)[2], ZplRows &s, char *o, Yield &yield)
{
    const int w = picture.width();
    const uchar *line = picture.constBits();
    const qsizetype bpl = picture.bytesPerLine();
    // Three row buffers: the row being packed, the one before it (to be
    // compared) and the last that was no repeat.
    uchar *const row[3] = {rowsBuffer, rowsBuffer + stride, rowsBuffer + 2 * stride};
    uchar *packed = nullptr;
    ZplRowOut made{};
    bool isMade = false;
    int turn = 0;
    for (int y = 0; y < h; ++y, line += bpl) {
        uchar *p = row[0] != packed && row[0] != s.previous   ? row[0]
                   : row[1] != packed && row[1] != s.previous ? row[1]
                                                              : row[2];
        packRow512<Darkness::Luminance, false, true>(reinterpret_cast<const QRgb *>(line), w, p, 0, readAheadOf(bpl));
        yield();
        if (isMade)
            o = zplWriteRow(made, o);
        if (packed) {
            made = zplRowDigits(packed, bytes, digits[turn], s);
            isMade = true;
            turn ^= 1;
        }
        packed = p;
    }
    if (isMade)
        o = zplWriteRow(made, o);
    if (packed)
        o = zplWriteRow(zplRowDigits(packed, bytes, digits[turn], s), o);
    return o;
}
#endif

} // namespace

void zplCompressRow(const char *d, int n, QByteArray &out)
{
    // The digits with the room the compressor reads around them.
    std::vector<char> padded(size_t(std::max(n, 0)) + 1 + kZplRoom, '0');
    if (n > 0)
        std::memcpy(padded.data() + 1, d, size_t(n));
    const qsizetype at = out.size();
    out.resize(at + n + 1);
    char *end = compressRow(padded.data() + 1, n, out.data() + at);
    out.truncate(end - out.constData());
}

QByteArray zebraencodeBytes(const QImage &picture, int dots, const QImage &surface)
{
    const LabelBitmap bits(picture, Darkness::Luminance);
    const int h = surface.isNull() ? bits.height() : surface.height();
    if (h > bits.height())
        throw LabelFault("surface taller than the picture");
    const int bytes = std::max(1, dots / 8);
    const int n = 2 * bytes;
    // A band of rows packed at a time, after a place for the row before
    // the band (rows are compared with the last that was not a repeat),
    // each row on a cache line of its own.
    const qsizetype stride = (std::max(bytes, bits.rowBytes()) + 63) / 64 * 64;
    std::vector<uchar> band(size_t(stride) * (kBandRows + 1), 0);
    uchar *const before = band.data();
    const uchar *previous = nullptr;
    // One digit of room before the row and kZplRoom after it for the
    // compressor's reads.
    // (Two such buffers, for the rows of the one pass.)
    const size_t digitsRoom = size_t(n) + 1 + kZplRoom;
    std::vector<char> digitsBuffer(2 * digitsRoom, '0');
    char *const digits = digitsBuffer.data() + 1;
    char *const digitsTwo[2] = {digits, digits + digitsRoom};
    const QByteArray lastText = lastscanline.toLatin1();
    std::vector<char> last(lastText.begin(), lastText.end());
    ZplRows rows{nullptr, false, last}; // lastIsDigits: last holds the digits buffer's row
    bool &lastIsDigits = rows.lastIsDigits;
#if defined(HX_VECTOR_RUNS)
    const bool wide = vectorRuns();
#endif
    QByteArray out;
    // A compressed row (or a repeat's ":") is never longer than its digits;
    // the buffer has a character a row to spare.
    out.resize(qsizetype(h) * (n + 1) + 1);
    char *o = out.data();
    Yield yield;
    // A 32-bit picture whose rows are as wide as the image's goes in one
    // pass (see zplRowsWide); others (1-bit pictures, narrower or wider
    // image rows) a band at a time.
    bool onePass = false;
#if defined(HX_VECTOR_RUNS)
    const QImage::Format format = picture.format();
    onePass = wide && kWidestVectors >= 512 && bytes == bits.rowBytes() &&
              (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
               format == QImage::Format_ARGB32_Premultiplied);
    if (onePass)
        o = zplRowsWide(picture, h, bytes, band.data(), stride, digitsTwo, rows, o, yield);
#endif
    for (int y = 0; !onePass && y < h; y += kBandRows) {
        const int count = std::min(kBandRows, h - y);
        if (previous && previous != before) {
            std::memcpy(before, previous, size_t(bytes));
            previous = before;
            rows.previous = before;
        }
        bits.packRows(y, count, band.data() + stride, stride);
#if defined(HX_VECTOR_RUNS)
        if (wide)
            o = zplBandWide(band.data(), stride, count, bits.rowBytes(), bytes, digits, rows, o);
        else
#endif
            o = zplBand(band.data(), stride, count, bits.rowBytes(), bytes, digits, rows, o, sameBytes, hexDigits,
                        compressRow);
        previous = rows.previous;
        yield(count);
    }
    out.truncate(o - out.constData());
    if (lastIsDigits) {
        // The digits of the last row written out (the wide rows leave
        // white to a row's end out of the digits).
        hexDigits(rows.previous, bytes, digits);
        lastscanline = QString::fromLatin1(digits, n);
    }
    return out;
}

QString zebraencode(const QImage &picture, int, int dots, const QImage &surface)
{
    return QString::fromLatin1(zebraencodeBytes(picture, dots, surface));
}

} // namespace ThermalPrinter
