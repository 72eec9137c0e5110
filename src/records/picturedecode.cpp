#include "records/picturedecode.h"

#include "platform/plugins.h"
#include "records/pdfpicture.h"

#include <QBuffer>
#include <QCache>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QSet>
#include <QtDebug>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace datastore {

namespace {

// The decoded pictures kept for the run, in kilobytes, and the most pixels
// one of them may have (a quarter of it at 32 bits a pixel, so several fit).
constexpr int kDecodedBudgetKB = 64 * 1024;
constexpr qint64 kMaxKeptPicturePixels = qint64(kDecodedBudgetKB) * 1024 / 4 / 4;

quint32 be32(const QByteArray &b, qsizetype at)
{
    return quint32(uchar(b[at])) << 24 | quint32(uchar(b[at + 1])) << 16 | quint32(uchar(b[at + 2])) << 8 |
           quint32(uchar(b[at + 3]));
}

QString pngProblem(const QByteArray &b)
{
    // Chunk by chunk: length, type, data, CRC. libpng would allocate a
    // chunk's declared length before it finds the bytes missing.
    const qsizetype n = b.size();
    qsizetype pos = 8;
    for (;;) {
        if (n - pos < 12)
            return QStringLiteral("the PNG picture ends before its end chunk");
        const quint32 length = be32(b, pos);
        const QString type = QString::fromLatin1(b.mid(pos + 4, 4)).toHtmlEscaped();
        const qsizetype remain = n - pos - 12;
        if (length > 0x7fffffffu || qint64(length) > remain)
            return QStringLiteral("its PNG chunk \"%1\" declares %2 bytes where %3 remain")
                .arg(type)
                .arg(length)
                .arg(remain);
        if (b.mid(pos + 4, 4) == "IEND")
            return {};
        pos += 12 + qsizetype(length);
    }
}

QString jpegProblem(const QByteArray &b)
{
    // Marker by marker: a segment's length counts itself; the scan data
    // after a start-of-scan runs to the next marker (0xFF followed by
    // neither a stuffed 0x00 nor a restart marker).
    const qsizetype n = b.size();
    const auto at = [&b](qsizetype i) { return uchar(b[i]); };
    qsizetype pos = 2;
    for (;;) {
        while (pos < n && at(pos) != 0xFF)
            ++pos;
        while (pos < n && at(pos) == 0xFF)
            ++pos;
        if (pos >= n)
            return QStringLiteral("the JPEG picture ends before its end marker");
        const uchar marker = at(pos++);
        if (marker == 0x00 || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // no length follows
        if (marker == 0xD9)
            return {};
        if (n - pos < 2)
            return QStringLiteral("the JPEG picture ends inside a segment's length");
        const int length = at(pos) << 8 | at(pos + 1);
        if (length < 2)
            return QStringLiteral("its JPEG segment FF%1 declares %2 bytes")
                .arg(QString::number(marker, 16).toUpper())
                .arg(length);
        if (length > n - pos)
            return QStringLiteral("its JPEG segment FF%1 declares %2 bytes where %3 remain")
                .arg(QString::number(marker, 16).toUpper())
                .arg(length)
                .arg(n - pos);
        pos += length;
    }
}

struct Verdict {
    QString refusal;
    bool tooLarge = false;
    bool none = false; // no reader took the bytes
};

// Kept for the run by content: every verdict (small), and the decoded
// pictures within a budget (in kilobytes) so a label run does not decode
// the same picture for every record.
QHash<QByteArray, Verdict> &verdicts()
{
    static QHash<QByteArray, Verdict> v;
    return v;
}
QCache<QByteArray, QImage> &decoded()
{
    static QCache<QByteArray, QImage> c(kDecodedBudgetKB);
    return c;
}
int g_decodes = 0;

// A refused picture goes to the log once for each record or file that
// holds it, however many labels draw it.
QSet<QByteArray> &reported()
{
    static QSet<QByteArray> r;
    return r;
}

void report(const QByteArray &key, const QString &whose, const QString &refusal)
{
    if (refusal.isEmpty())
        return;
    const QByteArray which = key + whose.toUtf8();
    if (reported().contains(which))
        return;
    reported().insert(which);
    qWarning().noquote() << QStringLiteral("HalvexPro: the picture of %1 is refused: %2").arg(whose, refusal);
}

void limitAllocation()
{
    static const bool done = [] {
        QImageReader::setAllocationLimit(kPictureAllocationMB);
        return true;
    }();
    Q_UNUSED(done);
}

bool fits(qint64 w, qint64 h)
{
    return w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide && w * h <= kMaxPicturePixels;
}

// A PDF's first page, drawn by the PDF plugin at the dots a picture's
// pixel stands for when a label draws it at its own size (one dot of the
// editor's start scale, 203 dpi): a page of 2 by 1 inches is then 2 by 1
// inches on the label, as a picture of 406 by 203 pixels is.
PictureRead decodePdf(const QByteArray &bytes)
{
    PictureRead out;
    static QString missing;
    static const auto firstPage = reinterpret_cast<pdfpicture::FirstPage>(
        platform::pluginSymbol(QString::fromLatin1(pdfpicture::kPlugin), pdfpicture::kEntry, &missing));
    if (!firstPage) {
        out.refusal = QStringLiteral("PDF pictures cannot be read here: %1").arg(missing);
        return out;
    }
    ++g_decodes;
    QString problem;
    if (!firstPage(bytes, 203.0, kMaxKeptPicturePixels, &out.image, &problem)) {
        out.image = QImage();
        out.refusal = problem;
    }
    return out;
}

PictureRead decodeNow(const QByteArray &bytes, Verdict *verdict)
{
    PictureRead out;
    if (bytes.startsWith(QByteArrayLiteral("%PDF-"))) {
        out = decodePdf(bytes);
        verdict->refusal = out.refusal;
        verdict->none = out.image.isNull() && out.refusal.isEmpty();
        return out;
    }
    const QString frame = pictureFrameProblem(bytes);
    if (!frame.isEmpty()) {
        verdict->refusal = out.refusal = frame;
        return out;
    }
    limitAllocation();
    ++g_decodes;
    QByteArray copy = bytes; // shared, not copied: QBuffer needs a non-const array
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && !fits(size.width(), size.height())) {
        out.refusal = QStringLiteral("the picture is %1 by %2 pixels, more than a label can hold")
                          .arg(size.width())
                          .arg(size.height());
        out.tooLarge = true;
    } else {
        // A picture that would not stay within the kept pictures' budget
        // would be decoded again at every label that shows it: it is read
        // at a scale that fits (still more pixels than a label draws).
        if (size.isValid() && qint64(size.width()) * size.height() > kMaxKeptPicturePixels) {
            const double scale = std::sqrt(double(kMaxKeptPicturePixels) / (double(size.width()) * size.height()));
            reader.setScaledSize(QSize(std::max(1, int(size.width() * scale)), std::max(1, int(size.height() * scale))));
        }
        out.image = reader.read();
        if (!out.image.isNull() && !fits(out.image.width(), out.image.height())) {
            out.image = QImage();
            out.refusal = QStringLiteral("the picture is too large");
            out.tooLarge = true;
        }
    }
    verdict->refusal = out.refusal;
    verdict->tooLarge = out.tooLarge;
    verdict->none = out.image.isNull() && out.refusal.isEmpty();
    return out;
}

} // namespace

QString pictureFrameProblem(const QByteArray &bytes)
{
    if (bytes.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n")))
        return pngProblem(bytes);
    if (bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8)
        return jpegProblem(bytes);
    return {};
}

namespace {

// The kept result for a content key, when there is one: a refusal, or the
// decoded picture while it is within the budget.
std::optional<PictureRead> keptPicture(const QByteArray &key, const QString &whose)
{
    const auto kept = verdicts().constFind(key);
    if (kept == verdicts().constEnd())
        return std::nullopt;
    if (kept->none || !kept->refusal.isEmpty()) {
        report(key, whose, kept->refusal);
        return PictureRead{QImage(), kept->refusal, kept->tooLarge};
    }
    if (const QImage *image = decoded().object(key))
        return PictureRead{*image, QString(), false};
    return std::nullopt; // a good picture that fell out of the budget is decoded once more
}

PictureRead decodeKeyed(const QByteArray &key, const QByteArray &bytes, const QString &whose)
{
    if (std::optional<PictureRead> kept = keptPicture(key, whose))
        return *kept;
    Verdict verdict;
    PictureRead out = decodeNow(bytes, &verdict);
    verdicts().insert(key, verdict);
    if (!out.image.isNull()) {
        const qsizetype kb = out.image.sizeInBytes() / 1024 + 1;
        if (kb < decoded().maxCost())
            decoded().insert(key, new QImage(out.image), kb);
    }
    report(key, whose, out.refusal);
    return out;
}

// A picture file as it stands on disk. Any write to the file, or any change
// of its times, sets its change time to the clock's time then, which no
// program can set back.
struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modified = 0; // nanoseconds since the epoch
    qint64 changed = 0;
    bool operator==(const FileStamp &) const = default;
};

std::optional<FileStamp> stampOf(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return FileStamp{quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size),
                     qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                     qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
}

// The content key of each picture file read, with its stamp then, so that a
// label run (or the editor drawing a layout again) does not read and hash
// the same file at every label. A stamp is kept only when the file had not
// changed for a second before it was read: file times come from a coarse
// clock, and a file written twice within one of its ticks, to the same
// size, would otherwise keep its first stamp.
struct FileSeen {
    FileStamp stamp;
    QByteArray key;
};
QHash<QString, FileSeen> &filesSeen()
{
    static QHash<QString, FileSeen> f;
    return f;
}
constexpr qint64 kSettledNs = qint64(1000000000);
constexpr qsizetype kFilesSeen = 4096;
int g_fileReads = 0;

} // namespace

PictureRead decodePicture(const QByteArray &bytes, const QString &whose)
{
    if (bytes.isEmpty())
        return {};
    return decodeKeyed(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1), bytes, whose);
}

PictureRead readPictureFile(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QString whose = QStringLiteral("the file ") + absolute;
    const auto tooLarge = [](qint64 bytes) {
        PictureRead out;
        out.refusal = QStringLiteral("the picture file holds %1 bytes, more than a label picture may").arg(bytes);
        out.tooLarge = true;
        return out;
    };
    const qint64 now = QDateTime::currentMSecsSinceEpoch() * 1000000;
    const std::optional<FileStamp> before = stampOf(absolute);
    if (!before)
        return {}; // no file, or not a regular one
    if (before->size > kMaxPictureFileBytes)
        return tooLarge(before->size);
    const auto seen = filesSeen().constFind(absolute);
    if (seen != filesSeen().constEnd() && seen->stamp == *before)
        if (std::optional<PictureRead> kept = keptPicture(seen->key, whose))
            return *kept;
    QFile file(absolute);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    ++g_fileReads;
    // As many bytes as the file held and one more; only a file that grew
    // since is read on to the limit.
    QByteArray bytes = file.read(before->size + 1);
    if (bytes.size() > before->size)
        bytes += file.read(kMaxPictureFileBytes + 1 - bytes.size());
    if (bytes.size() > kMaxPictureFileBytes)
        return tooLarge(bytes.size());
    if (bytes.isEmpty())
        return {};
    const QByteArray key = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    // The stamp stands for these bytes only if nothing wrote the file while
    // it was read.
    if (before->changed < now - kSettledNs && stampOf(absolute) == before) {
        // A run over records that each name a file of their own would
        // otherwise keep a stamp for every one of them.
        if (filesSeen().size() >= kFilesSeen && !filesSeen().contains(absolute))
            filesSeen().clear();
        filesSeen().insert(absolute, {*before, key});
    } else {
        filesSeen().remove(absolute);
    }
    return decodeKeyed(key, bytes, whose);
}

int pictureFileReadCount() { return g_fileReads; }

int pictureDecodeCount() { return g_decodes; }

void forgetPictureVerdicts()
{
    verdicts().clear();
    decoded().clear();
    filesSeen().clear();
    reported().clear();
}

} // namespace datastore
