#include "db/csvrecordset.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char kComma = ',';
constexpr char kQuote = '"';
constexpr char kCR = '\r';
constexpr char kLF = '\n';

// The first comma, quote, CR or LF in [p, e), or e. Unquoted text is scanned
// sixteen bytes at a time where the processor allows it.
inline const char *findSpecial(const char *p, const char *e)
{
#if defined(__SSE2__)
    const __m128i comma = _mm_set1_epi8(kComma);
    const __m128i quote = _mm_set1_epi8(kQuote);
    const __m128i cr = _mm_set1_epi8(kCR);
    const __m128i lf = _mm_set1_epi8(kLF);
    while (e - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, comma), _mm_cmpeq_epi8(v, quote)),
                                         _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        const int mask = _mm_movemask_epi8(hit);
        if (mask)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    for (; p < e; ++p) {
        const char c = *p;
        if (c == kComma || c == kQuote || c == kCR || c == kLF)
            return p;
    }
    return e;
}

// The first quote in [p, e), or e.
inline const char *findQuote(const char *p, const char *e)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8(kQuote);
    while (e - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(v, quote));
        if (mask)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    for (; p < e; ++p)
        if (*p == kQuote)
            return p;
    return e;
}

// Zero bytes kept after the current record's text, so that a field can be
// widened sixteen bytes at a time without reading past the end.
constexpr size_t kRowPadding = 16;

} // namespace

CSVRecordSet::CSVRecordSet(const QString &file, Counting counting, qint64 recordLimit, Mark mark)
    : m_recordLimit(recordLimit)
{
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    // The extension is what follows the name's last "." (the whole name when it has none).
    const QString name = QFileInfo(file).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? name : name.mid(dot + 1);
    if (ext.compare(QLatin1String("csv"), Qt::CaseInsensitive) != 0) {
        errorNo = 1;
        return;
    }
    open(file, mark == Mark::Dropped, counting);
}

CSVRecordSet::CSVRecordSet(const QString &file, AnyName, qint64 recordLimit) : m_recordLimit(recordLimit)
{
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    open(file, true, Counting::All);
}

namespace {

// A copy in UTF-8 of a file that begins with a UTF-16 byte order mark, or
// none when it has no such mark. Read and written in blocks, so a large file
// costs no more memory than a block; a character split between two blocks
// waits in the decoder. The copy has no mark of its own.
std::unique_ptr<QTemporaryFile> utf8CopyOfUtf16(QFile &in)
{
    const QByteArray mark = in.peek(2);
    if (mark != QByteArray("\xFF\xFE") && mark != QByteArray("\xFE\xFF"))
        return nullptr;
    auto copy = std::make_unique<QTemporaryFile>();
    if (!copy->open())
        return nullptr;
    in.skip(2);
    QStringDecoder utf16(mark.at(0) == '\xFF' ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    for (;;) {
        const QByteArray block = in.read(256 * 1024);
        if (block.isEmpty())
            break;
        const QByteArray bytes = QString(utf16.decode(block)).toUtf8();
        if (copy->write(bytes) != bytes.size())
            return nullptr;
    }
    if (!copy->flush())
        return nullptr;
    return copy;
}

} // namespace

void CSVRecordSet::open(const QString &file, bool dropMark, Counting counting)
{
    myFile = file;
    m_file.setFileName(file);
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return;
    if (dropMark) {
        // Without it the reader would take every other byte of a UTF-16
        // file for a zero and find no comma, quote or line end it knows.
        m_utf8Copy = utf8CopyOfUtf16(m_file);
        if (m_utf8Copy) {
            m_file.close();
            m_file.setFileName(m_utf8Copy->fileName());
            if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                return;
        } else {
            m_file.seek(0);
        }
    }
    m_open = true;
    m_buf.reset(new char[kBufferSize]);
    if (dropMark) {
        m_start = m_file.read(3) == QByteArray("\xEF\xBB\xBF") ? 3 : 0;
        m_file.seek(m_start);
        m_bufStart = m_start;
        m_bufLen = m_bufPos = 0;
    }
    if (counting == Counting::All)
        CountRecords();
    else
        MoveFirst();
}

CSVRecordSet::~CSVRecordSet() = default;

void CSVRecordSet::CountRecords()
{
    int count = 0;
    while (!lastrecord && isOpen()) {
        readRecord<false>();
        ++count;
    }
    if (isOpen())
        m_countedEnd = position();
    const bool unclosed = m_unclosedQuote;
    MoveFirst();
    m_recordCount = count;
    if (unclosed)
        errorNo = 2;
}

// ---- The read buffer ----

bool CSVRecordSet::refill()
{
    if (!isOpen())
        return false;
    m_bufStart += m_bufLen;
    m_bufPos = 0;
    const qint64 n = m_file.read(m_buf.get(), kBufferSize);
    // A read error ends the reading as the end of the file would; why is
    // kept for the reader to say.
    m_bufLen = n > 0 ? n : 0;
    if (m_readFailure.isEmpty()) {
        if (n < 0)
            m_readFailure = m_file.errorString();
        else if (n == 0 && m_countedEnd >= 0 && m_bufStart < m_countedEnd)
            m_readFailure = QStringLiteral("it is shorter than when it was opened: another program changed it while "
                                           "it was read");
    }
    return m_bufLen > 0;
}

bool CSVRecordSet::atFileEnd() { return m_bufPos >= m_bufLen && !refill(); }

void CSVRecordSet::seek(qint64 pos)
{
    if (pos >= m_bufStart && pos <= m_bufStart + m_bufLen) {
        m_bufPos = pos - m_bufStart;
        return;
    }
    m_file.seek(pos);
    m_bufStart = pos;
    m_bufLen = m_bufPos = 0;
}

void CSVRecordSet::clearRecord()
{
    m_row.clear();
    m_fieldEnds.clear();
    m_overlong = false;
    m_openQuote = false;
}

// ---- Reading one record ----

// The reader's states within a record: 1 at the start of a field, 2 inside
// an unquoted field, 5 inside a quoted field, 6 after a quote inside a
// quoted field (a second quote is a literal quote, anything else goes on).
// Each state is a label, so that runs of ordinary bytes are scanned in bulk
// and a state change costs a jump; a record may span several buffer loads.
// Keep false only finds where records end (counting), storing nothing.
template <bool Keep> void CSVRecordSet::readRecord()
{
    clearRecord();
    m_state = 1;
    if (!isOpen())
        return;
    fileloc = position();

    size_t fieldStart = 0;
    // What the record holds in memory: its text and one byte a field.
    const size_t limit = m_recordLimit > 0 ? static_cast<size_t>(m_recordLimit) : SIZE_MAX;
    auto fits = [&](size_t more) __attribute__((always_inline)) {
        if (m_overlong)
            return false;
        if (m_row.size() + m_fieldEnds.size() + more > limit) {
            m_overlong = true;
            return false;
        }
        return true;
    };
    auto append = [&](const char *from, const char *to) __attribute__((always_inline)) {
        if constexpr (Keep)
            if (fits(static_cast<size_t>(to - from)))
                m_row.append(from, static_cast<size_t>(to - from));
    };
    auto appendByte = [&](char c) __attribute__((always_inline)) {
        if constexpr (Keep)
            if (fits(1))
                m_row.push_back(c);
    };
    auto addField = [&]() __attribute__((always_inline)) {
        if constexpr (Keep) {
            if (!fits(1))
                return;
            fieldStart = m_row.size();
            m_fieldEnds.push_back(fieldStart);
        }
    };

    const char *const buf = m_buf.get();
    const char *p = buf + m_bufPos;
    const char *e = buf + m_bufLen;
    // Takes the next block when the buffer is used up; false at the end of the file.
    auto more = [&]() __attribute__((always_inline)) -> bool {
        m_bufPos = m_bufLen;
        const bool got = refill();
        p = buf;
        e = buf + m_bufLen;
        return got;
    };
    int state = 1;
    bool lineEnded = false;
    bool quoted = false;
    char c = 0;
    const char *q = nullptr;

s1:
    if (p == e) {
        state = 1;
        if (!more())
            goto done;
    }
    c = *p;
    if (c == kComma) {
        ++p;
        addField();
        goto s1;
    }
    if (c == kQuote) {
        ++p;
        quoted = true;
        goto s5;
    }
    if (c == kCR || c == kLF) {
        ++p;
        goto lineEnd;
    }
s2:
    q = findSpecial(p, e);
    append(p, q);
    p = q;
    if (p == e) {
        state = 2;
        if (!more())
            goto done;
        goto s2;
    }
    c = *p++;
    if (c == kComma) {
        addField();
        goto s1;
    }
    if (c == kQuote) {
        // A quote inside an unquoted field (an inch mark, say) is data.
        appendByte(c);
        goto s2;
    }
    goto lineEnd;
s5:
    q = findQuote(p, e);
    if (q == e) {
        append(p, e);
        p = e;
        state = 5;
        if (!more())
            goto done;
        goto s5;
    }
    append(p, q);
    p = q + 1;
    // State 6: after a quote inside a quoted field.
    if (p == e) {
        state = 6;
        if (!more())
            goto done;
    }
    c = *p++;
    if (c == kQuote) {
        appendByte(c);
        goto s5;
    }
    if (c == kComma) {
        addField();
        goto s1;
    }
    if (c == kCR || c == kLF)
        goto lineEnd;
    // Text after a closing quote goes on as part of the quoted field.
    m_openQuote = true;
    appendByte(c);
    goto s5;

lineEnd:
    lineEnded = true;
    state = 1;
    m_bufPos = p - buf;
    addField();
    // CR LF is one line end; a CR followed by anything else leaves that byte to the next record.
    if (c == kCR && !atFileEnd() && m_buf[m_bufPos] == kLF)
        ++m_bufPos;
done:
    if (!lineEnded)
        m_bufPos = p - buf;
    if (!m_reread)
        ++RecordIndex;
    m_reread = false;
    lastrecord = atFileEnd();
    m_unclosedQuote = !lineEnded && state == 5;
    m_openQuote = m_openQuote || m_unclosedQuote;
    m_state = state;
    // The file ended inside a field: its text is the last field. An empty
    // field there (after a trailing comma) is not added, but a last line
    // that is nothing but a quoted field ("" or a lone open quote) is a
    // record of one empty field: it was counted as one.
    if constexpr (Keep) {
        if (!lineEnded && (m_row.size() > fieldStart || (quoted && m_fieldEnds.empty())))
            addField();
        m_row.append(kRowPadding, '\0');
    }
}

// ---- Moving ----

void CSVRecordSet::MoveNext() { readRecord<true>(); }

void CSVRecordSet::MoveFirst()
{
    if (!isOpen()) {
        if (myFile.isEmpty())
            return;
        m_file.setFileName(m_utf8Copy ? m_utf8Copy->fileName() : myFile);
        if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            return;
        m_open = true;
        m_buf.reset(new char[kBufferSize]);
        m_bufStart = m_bufLen = m_bufPos = 0;
    }
    seek(m_start);
    RecordIndex = -1;
    m_reread = false;
    readRecord<true>();
}

void CSVRecordSet::MoveLast()
{
    while (!lastrecord && isOpen())
        MoveNext();
}

void CSVRecordSet::MovePrevious()
{
    if (!isOpen())
        return;
    seek(fileloc);
    m_reread = true;
}

// A last record cut at the limit may have kept no field: it is still a
// record, for its reader to refuse.
bool CSVRecordSet::atEOF() const { return !isOpen() || (m_fieldEnds.empty() && !m_overlong && lastrecord); }

// ---- Fields ----

CSVFieldPtr CSVRecordSet::Field(const QString &) const { return nullptr; }

QChar windows1252(unsigned char b)
{
    static const char16_t k80[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    return b >= 0x80 && b < 0xA0 ? QChar(k80[b - 0x80]) : QChar(b);
}

const CSVFieldPtr &CSVRecordSet::IdxField(int n) const
{
    static const CSVFieldPtr none;
    if (n < 1 || n > FieldCount())
        return none;
    const size_t start = n == 1 ? 0 : m_fieldEnds[n - 2];
    const QByteArrayView bytes(m_row.data() + start, static_cast<qsizetype>(m_fieldEnds[n - 1] - start));
    // A reading loop asks for every field of every record and lets each go
    // again at once: a field object (and its text's storage) that nobody
    // else holds any more is filled anew instead of allocating another one.
    if (m_fieldCache.size() < static_cast<size_t>(n))
        m_fieldCache.resize(n);
    CSVFieldPtr &cached = m_fieldCache[n - 1];
    if (!cached || cached.use_count() != 1)
        cached = std::make_shared<CSVField>(QString());
    QString &text = cached->myValue;
    if (!text.isDetached())
        text = QString();
    const qsizetype size = bytes.size();
    // UTF-16 needs at most one unit per UTF-8 byte; the slack takes whole 16-byte stores.
    text.resize(size + 16);
    QChar *const out = text.data();
    const auto *in = reinterpret_cast<const uchar *>(bytes.data());
    qsizetype ascii = 0;  // plain ASCII, by far the most common, is widened directly
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    while (ascii < size) {
        // Never past the record's padding, which is at least 16 bytes.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + ascii));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + ascii), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + ascii + 8), _mm_unpackhi_epi8(v, zero));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(v));
        if (size - ascii < 16)
            mask &= (1u << (size - ascii)) - 1;
        if (mask) {
            ascii += __builtin_ctz(mask);
            break;
        }
        ascii += 16;
    }
    ascii = std::min(ascii, size);
#else
    for (; ascii < size && in[ascii] < 0x80; ++ascii)
        out[ascii] = QChar(in[ascii]);
#endif
    qsizetype length = ascii;
    if (ascii < size) {
        // From the first other byte on, the UTF-8 decoder. It drops a byte
        // order mark at the start of what it is given, but here that is
        // text of the field, so such marks are written out first.
        static const QByteArrayView bom("\xEF\xBB\xBF");
        QByteArrayView rest = bytes.sliced(ascii);
        while (rest.startsWith(bom)) {
            out[length++] = QChar(0xFEFF);
            rest = rest.sliced(bom.size());
        }
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const qsizetype start = length;
        length = utf8.appendToBuffer(out + length, rest) - out;
        // Bytes that are not UTF-8 come from a Windows file: the field is
        // read as Windows-1252 instead (one unit per byte).
        if (utf8.hasError()) {
            length = start;
            for (const char b : rest)
                out[length++] = windows1252(static_cast<unsigned char>(b));
        }
    }
    text.resize(length);
    return cached;
}

void CSVRecordSet::newField(const QString &text)
{
    m_row.resize(m_fieldEnds.empty() ? 0 : m_fieldEnds.back());
    m_row += text.toStdString();
    m_fieldEnds.push_back(m_row.size());
    m_row.append(kRowPadding, '\0');
}

void CSVRecordSet::Close()
{
    m_file.close();
    m_open = false;
    m_buf.reset();
    m_bufStart = m_bufLen = m_bufPos = 0;
    clearRecord();
    m_fieldCache.clear();
    m_state = 0;
}
