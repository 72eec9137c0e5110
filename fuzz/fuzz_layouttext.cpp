// The layout reader on any bytes, as a layout file: a layout read and
// written again gives the same text, and that text read and written once
// more gives it again.
#include "layout/labelmodel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

namespace {

QByteArray readBack(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.lbl"));
    const QString first = dir.filePath(QStringLiteral("first.lbl"));
    const QString second = dir.filePath(QStringLiteral("second.lbl"));
    {
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            __builtin_trap();
        f.write(reinterpret_cast<const char *>(data), qsizetype(size));
    }
    const auto read = LabelManager::KorvaneLabelLayout::readWithoutData(LabelManager::LayoutFile{source});
    if (!read)
        return 0;
    if (!read->Save(first))
        __builtin_trap();
    const auto again = LabelManager::KorvaneLabelLayout::readWithoutData(LabelManager::LayoutFile{first});
    if (!again || !again->Save(second))
        __builtin_trap();
    if (readBack(second) != readBack(first))
        __builtin_trap();
    return 0;
}
