#pragma once
// Bitmap output: a whole rendered label (ThermalPrinter::picout) sent as one
// monochrome image wrapped in the commands of the printer family that the
// "make" setting names. sendcanvas picks the family from a table and runs
// its job; each family job lives in a file of its own.
//
// A label's job is formed whole in memory (LabelJob) and only then written
// to the open spool job, so a label that fails or is refused leaves nothing
// behind; labels already sent stay.
#include "thermal/thermalprinter.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ThermalPrinter {

// ---- Darkness ---------------------------------------------------------------

// One threshold for every family.
constexpr int kThreshold = 130;

enum class Darkness {
    Blue,      // blue below 130 (red and green are not looked at)
    BlueUpTo,  // blue 130 or below (the BMP family)
    Luminance, // luminance below 130
};

// The luminance as the printers' documentation gives it: each product in
// integers, divided as a real number, the three added from 0 in order and
// the fraction dropped.
int luminance(QRgb c);
// The same decision in integers: 299 r + 587 g + 114 b below 130,000. It
// agrees with luminance(c) < 130 on every colour (the tests try them all).
inline bool luminanceDark(QRgb c) { return 299 * qRed(c) + 587 * qGreen(c) + 114 * qBlue(c) < kThreshold * 1000; }
bool isDark(Darkness test, QRgb c);

// ---- The label picture, read by scan line -----------------------------------

// The picture with one darkness test. Rows are B = (W + 7) / 8 bytes; dots
// beyond the picture's width (a width not a multiple of 8) are white. A
// 1-bit picture is read by its colour table: a black dot is dark, and its
// rows are copied byte by byte.
class LabelBitmap {
public:
    // Throws LabelFault for a null or empty picture.
    LabelBitmap(const QImage &picture, Darkness test);
    int width() const { return m_w; }
    int height() const { return m_h; }
    int rowBytes() const { return m_b; }
    Darkness test() const { return m_test; }
    // The 32-bit picture the rows are packed from; nullptr for a 1-bit one.
    const QImage *colourPicture() const { return m_mono ? nullptr : &m_img; }
    // Row y packed: leftmost dot in the most significant bit, a dark dot a 1
    // bit; with darkIsZero every byte is complemented.
    void packRow(int y, uchar *out, bool darkIsZero = false) const;
    QByteArray row(int y, bool darkIsZero = false) const;
    // Rows y to y + count - 1 packed as packRow packs each, row r at out +
    // r × stride: a band in one call. Rows outside the picture throw
    // LabelFault.
    void packRows(int y, int count, uchar *out, qsizetype stride, bool darkIsZero = false) const;
    // The same with each byte's leftmost dot in its lowest bit, a dark dot
    // a 1 bit: read as little-endian words, dot i of a word is bit i.
    void packRowsLeftmostLow(int y, int count, uchar *out, qsizetype stride) const;

private:
    void pack(int y, int count, uchar *out, qsizetype stride, bool darkIsZero, bool low) const;
    QImage m_img; // 32-bit or 1-bit (MSB first)
    Darkness m_test;
    int m_w = 0, m_h = 0, m_b = 0;
    bool m_mono = false;
    uchar m_darkIfSet = 0, m_darkIfClear = 0; // 1-bit: which index is dark (0 or 0xFF)
};

// The widest vectors the pixel loops may use, in bits: 512 (AVX-512 with
// its byte permutes, byte dot products and bit matrices), 256 (AVX2) or
// 128 (SSE2), each where the processor has it. The tests lower it to
// check the narrower loops on one machine.
int &widestVectors();
// Whether the run writers (PCX, ZPL, BMP) may write a group of 64 bytes or
// dots at once: the widest vectors are 512 bits and the processor has the
// byte compress of AVX-512 VBMI2. Elsewhere they go run by run.
bool vectorRuns();

#if defined(__x86_64__) && defined(__GNUC__)
// The instruction sets of the 64-at-a-time run writers.
#define HX_VECTOR_RUNS 1
#include <immintrin.h>
#define HX_RUNS_TARGET                                                                                             \
    __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt")))
// The lane tables they share: each lane's place, the lane before it, the
// lane after it, and how a block's runs are paired with their counts.
struct RunLanes {
    uchar place[64], back[64], pairLow[64], pairHigh[64], ahead[64];
    constexpr RunLanes() : place(), back(), pairLow(), pairHigh(), ahead()
    {
        for (int j = 0; j < 64; ++j) {
            place[j] = uchar(j);
            back[j] = uchar(j == 0 ? 0 : j - 1);
            ahead[j] = uchar(j == 63 ? 63 : j + 1);
            // Place j of the pairs of runs 0-31 (and 32-63): the count of
            // run j / 2 from the first table, then its byte from the second.
            pairLow[j] = uchar(j / 2 + (j % 2 ? 64 : 0));
            pairHigh[j] = uchar(32 + j / 2 + (j % 2 ? 64 : 0));
        }
    }
};
inline constexpr RunLanes kRunLanes;

// n bytes copied by masked moves of 64: a row's form written again is as
// long as a row of runs, which the library's memcpy reached through a call.
HX_RUNS_TARGET inline void copyBytesWide(const char *from, qsizetype n, char *to)
{
    for (qsizetype k = 0; k < n; k += 64) {
        const qsizetype left = n - k;
        const __mmask64 m = left >= 64 ? ~quint64(0) : (quint64(1) << left) - 1;
        _mm512_mask_storeu_epi8(to + k, m, _mm512_maskz_loadu_epi8(m, from + k));
    }
}

// Sixty-four dots under a blue test as eight row bytes: the blue bytes of
// the four vectors of sixteen dots gathered in two byte permutations,
// already in the order that makes the byte compare's mask the row bytes
// (dot 8k + 7 - j in mask bit 8k + j; with the leftmost dot lowest, dot j
// in bit j). Dark is blue at most top.
#define HX_BLUE_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))
struct BlueOrder {
    uchar v[64];
    constexpr BlueOrder(bool low) : v()
    {
        for (int j = 0; j < 64; ++j)
            v[j] = uchar((4 * (low ? j : 8 * (j / 8) + 7 - j % 8)) & 127);
    }
};
inline constexpr BlueOrder kBlueOrder(false), kBlueOrderLow(true);

HX_BLUE_TARGET inline quint64 blueAtMost(const __m512i (&q)[4], const BlueOrder &order, int top)
{
    const __m512i lanes = _mm512_loadu_si512(order.v);
    const __m512i first = _mm512_permutex2var_epi8(q[0], lanes, q[1]);
    const __m512i second = _mm512_permutex2var_epi8(q[2], lanes, q[3]);
    const __m512i blue = _mm512_mask_blend_epi8(__mmask64(0xFFFFFFFF00000000ULL), first, second);
    return _mm512_cmple_epu8_mask(blue, _mm512_set1_epi8(char(top)));
}

// A row of a 32-bit picture, width dots wide, packed 64 dots at a call
// under the blue test up to the threshold, the leftmost dot lowest: for an
// encoder that packs a row while it writes another. The last group's dots
// past the width are white, and no byte beyond the row is read.
class BlueUpToGroups {
public:
    explicit BlueUpToGroups(int width) : m_full(width / 64), m_rest(width % 64) {}
    HX_BLUE_TARGET quint64 group(const QRgb *line, int g) const
    {
        __m512i q[4];
        if (g < m_full) {
            for (int i = 0; i < 4; ++i)
                q[i] = _mm512_loadu_si512(line + 64 * g + 16 * i);
        } else {
            for (int i = 0; i < 4; ++i) {
                const int n = std::clamp(m_rest - 16 * i, 0, 16);
                q[i] = _mm512_mask_loadu_epi32(_mm512_set1_epi32(-1), __mmask16((1u << n) - 1), line + 64 * g + 16 * i);
            }
        }
        return blueAtMost(q, kBlueOrderLow, kThreshold);
    }
    // Group g's cache lines of another row fetched into the first-level
    // cache, to be packed later.
    static void readAhead(const char *line, int g)
    {
        for (int i = 0; i < 4; ++i)
            _mm_prefetch(line + 256 * g + 64 * i, _MM_HINT_T0);
    }

private:
    int m_full, m_rest;
};
#endif

// Whether n bytes at a and b are the same, sixteen at a time (the last
// sixteen overlapping the ones before): a row is compared with the one
// before it at every row of a label.
inline bool sameBytes(const uchar *a, const uchar *b, int n)
{
#if defined(__SSE2__)
    if (n >= 16) {
        __m128i differ = _mm_setzero_si128();
        for (int k = 0; k + 16 <= n; k += 16)
            differ = _mm_or_si128(differ, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(a + k)),
                                                        _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + k))));
        differ = _mm_or_si128(differ, _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(a + n - 16)),
                                                    _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + n - 16))));
        return _mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128())) == 0xFFFF;
    }
#endif
    return std::memcmp(a, b, size_t(n)) == 0;
}

// ---- Failures ---------------------------------------------------------------

// A label that cannot be formed: shows "Exception in thermal loop".
struct LabelFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A number that does not fit its field: shows "Cannot make image.  Too big".
struct TooBig : std::runtime_error {
    TooBig() : std::runtime_error("too big") {}
};

// ---- One label's job ----------------------------------------------------------

// The writes of one label, in order, kept until the label is complete.
class LabelJob {
public:
    // Through writetocurrentport: follows "Send to" and the per-write pause.
    void port(const QByteArray &bytes);
    // Straight into the spool job, a write of its own.
    void spool(const QByteArray &bytes);
    // Writes everything to the open job (the caller marks where the label
    // begins); a failed write throws LabelFault.
    void commit() const;
    // Every write's bytes, in order (tests and the copy loop).
    QByteArray bytes() const;

private:
    struct Write {
        bool throughPort;
        QByteArray bytes;
    };
    std::vector<Write> m_writes;
};

// Lets the event loop run about every 15 ms of pixel work, not per byte;
// told of the rows done, it reads the clock every 64 rows (a row takes a
// microsecond or two, a clock read under a virtual machine a tenth of one).
class Yield {
public:
    Yield() { m_clock.start(); }
    void operator()(int rows = 1)
    {
        m_rows += rows;
        if (m_rows >= 64) {
            m_rows = 0;
            if (m_clock.elapsed() >= 15)
                turn();
        }
    }

private:
    void turn();
    QElapsedTimer m_clock;
    int m_rows = 0;
};

// The rows the families pack in one call: a band's packed rows stay in the
// first-level cache while they are encoded. Eight, not more: the picture's
// next rows are still coming in from the cache while a short band is
// encoded, where a band of 64 left the reads waiting for its encoding.
constexpr int kBandRows = 8;

// What the driver hands each family job.
struct CanvasInput {
    const LabelBitmap *blue;      // the picture under the blue test
    const QImage *picture;        // the picture itself (other tests)
    QString copies;               // the copy count text
    Yield *yield;
};

// ---- The driver ------------------------------------------------------------------

using FamilyJob = void (*)(const CanvasInput &, LabelJob &);

// The make dispatch: one row per family, tried in order, the make compared
// whole, letter case ignored.
struct DispatchRow {
    std::vector<const char *> makes;
    Family family;
    FamilyJob job;
    bool onePerCopy; // the family has no copy count: the job goes once per copy
};
extern const std::vector<DispatchRow> sendcanvasTable;
const DispatchRow *dispatchRow(const QString &make);

// Sends the label in picout (its size is the surface's; the second argument
// is not used) as one job of the make's family into the open spool job. A
// make of no family writes nothing. A second call while one is forming its
// label returns at once. `repeats` is the run's copy count of this one label
// (-1: none, the "copies" setting counts); a label that goes takes it and
// sets it back to -1.
void sendcanvas(const QImage &surface, int &repeats);
// A label with no count of its own.
void sendcanvas(const QImage &surface);

// The copy count text: repeats when 0 or more (then set back to -1), else
// the "copies" setting trimmed.
QString copyCountText(int &repeats);
// A copy count as a number for the families that write a fixed field or
// send the job once per copy: the number at its start, 0 to 9999.
int copyCount(const QString &text);

// ---- Family jobs (one file each) -------------------------------------------------

// Helpers the jobs share.
inline bool same(const QString &text, const char *make) { return text.compare(QLatin1String(make), Qt::CaseInsensitive) == 0; }
inline QByteArray latin1(const QString &text) { return text.toLatin1(); }
// A whole number in a field of n digits, zeros in front; a number that needs
// more digits (or is below 0) throws TooBig instead of being cut.
QByteArray fixedField(double value, int n);
// Millimetres (a setting's text) to dots at the resolution setting, rounded up.
int mmToDots(const QString &mmText);

void ezplJob(const CanvasInput &in, LabelJob &job);
void tsplJob(const CanvasInput &in, LabelJob &job);
void epl2Job(const CanvasInput &in, LabelJob &job);
void zplJob(const CanvasInput &in, LabelJob &job);
void dplJob(const CanvasInput &in, LabelJob &job);
void tecJob(const CanvasInput &in, LabelJob &job);
void intermecJob(const CanvasInput &in, LabelJob &job);
void dymoJob(const CanvasInput &in, LabelJob &job);
void bmpJob(const CanvasInput &in, LabelJob &job);

// ---- PCX images -------------------------------------------------------------------

// n as two bytes, low byte first. Above 65535 (or below 0) it throws TooBig:
// the label is refused rather than sent with a wrong size.
QByteArray make2byte(int n);
// The 128-byte header of a one-bit PCX image.
QByteArray pcxHeader(int xmax, int ymax, int resolution, int bytesPerLine);
// PCX run-length encoding of one row: runs of 1 to 63 equal bytes as C0 + n
// and the byte, a single byte below C0 as itself. The row is encoded at its
// own length; len is the padded width the caller announces, not added to.
QByteArray PCXEncode(const QByteArray &row, int len);
// The families' sizes: the padded width (W rounded up to 32 dots).
inline int pcxPaddedWidth(int w) { return ((w + 31) / 32) * 32; }
// PCXEncode's run-length form of n bytes, written at o; returns the end
// (at most 2 n bytes). The kPcxRoom bytes after the row must be readable:
// the runs are found sixteen bytes at a time (what they hold is ignored).
constexpr int kPcxRoom = 32;
char *pcxEncodeRow(const uchar *row, qsizetype n, char *o);
// The last row that pcxEncodeRows encoded: where its form is in the output
// (nullptr before the first band) and its size.
struct PcxLast {
    const char *form = nullptr;
    qsizetype size = 0;
};
// The rows of a band (row r at band + r × stride, n bytes each, each with
// the room after it) encoded one after the other at o; a row whose first
// compared bytes equal the row's before it is that row's form again. With
// last.form set, the row before the first is at band - stride (the last
// band's last row, kept there by the caller) and its form at last.form;
// last is then set to the band's last row. Returns the end.
char *pcxEncodeRows(const uchar *band, int rows, qsizetype n, qsizetype stride, int compared, char *o, PcxLast &last);
// The encoded rows of the picture (blue test, dark dots 0 bits), one after
// the other; whiteBytes 255s end each row.
QByteArray pcxRows(const CanvasInput &in, int whiteBytes);
// The same written at o in one pass over a 32-bit picture where the
// processor has the widest vectors and the run writers; returns the end,
// or nullptr where the picture goes a band at a time instead.
char *pcxRowsOnePass(const LabelBitmap &bits, int whiteBytes, char *o, Yield &yield);

// ---- ZPL compressed hexadecimal ---------------------------------------------------

// The longest run one repeat count can say (400 + 380 + … + 20 + 19).
constexpr int kLongestZplRun = 4219;
// The room the compressor reads past a row's digits (and one before them).
constexpr int kZplRoom = 32;
// The repeat count letters of n (1 to 4,219).
QByteArray zplCount(int n);
// Compresses one row of upper-case hex digits ("," and "!" for runs of 0 and
// F to the row's end); a run over 4,219 digits is written in chunks.
void zplCompressRow(const char *digits, int n, QByteArray &out);
// Rows 0 to height - 1 of the picture (luminance test, dark dots 1 bits) as
// ZPL compressed hex; a row equal to lastscanline is ":". dots is the row
// width in dots (8 × B). The unused argument is kept for the callers' form.
QString zebraencode(const QImage &picture, int unused, int dots, const QImage &surface);
// The same as bytes, for the job (no text copy of the image data).
QByteArray zebraencodeBytes(const QImage &picture, int dots, const QImage &surface);

} // namespace ThermalPrinter
