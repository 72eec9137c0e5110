#include "uicommon/bakedpictures.h"

#include <QResource>

#include <cstring>

namespace uicommon {

namespace {
constexpr char kMark[4] = {'H', 'X', 'P', 'X'};
constexpr qsizetype kHeader = 16;

quint32 readWord(const uchar *p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

void writeWord(QByteArray &out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}
} // namespace

QByteArray bakedForm(const QImage &image)
{
    if (image.isNull() || image.depth() != 32)
        return {};
    const qsizetype row = qsizetype(image.width()) * 4;
    QByteArray out;
    out.reserve(kHeader + row * image.height());
    out.append(kMark, 4);
    writeWord(out, quint32(image.width()));
    writeWord(out, quint32(image.height()));
    writeWord(out, quint32(image.format()));
    for (int y = 0; y < image.height(); ++y)
        out.append(reinterpret_cast<const char *>(image.constScanLine(y)), row);
    return out;
}

QImage fromBakedForm(const uchar *data, qsizetype size)
{
    if (!data || size < kHeader || std::memcmp(data, kMark, 4) != 0)
        return {};
    const quint32 w = readWord(data + 4), h = readWord(data + 8), format = readWord(data + 12);
    if (w == 0 || h == 0 || w > 16384 || h > 16384 || format == 0 || format >= QImage::NImageFormats)
        return {};
    const qsizetype row = qsizetype(w) * 4;
    if (size != kHeader + row * qsizetype(h))
        return {};
    QImage image(static_cast<int>(w), static_cast<int>(h), static_cast<QImage::Format>(format));
    if (image.isNull() || image.depth() != 32)
        return {};
    // Copied row by row: the resource's bytes carry no alignment, and an
    // image's rows may be padded.
    for (quint32 y = 0; y < h; ++y)
        std::memcpy(image.scanLine(int(y)), data + kHeader + row * qsizetype(y), size_t(row));
    return image;
}

QPixmap bakedPicture(const QString &name)
{
    const QResource resource(QStringLiteral(":/HalvexPro/baked/") + name);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression)
        return {};
    QImage image = fromBakedForm(resource.data(), resource.size());
    if (image.isNull())
        return {};
    return QPixmap::fromImage(std::move(image));
}

} // namespace uicommon
