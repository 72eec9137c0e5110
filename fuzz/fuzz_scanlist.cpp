// The scan-list lines and their fields, stamps and offsets on any text.
#include "devices/handheld/parsers.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList lines = handheld::scanLines(text);
    // Splitting must lose nothing: "a" and a CR has to give "a" and an empty line, or the join
    // drops the CR.
    if (lines.join(QChar(13)) != text)
        __builtin_trap();
    for (const QString &line : lines) {
        // Asks for fields 0 to 4 even where a line has fewer commas.
        for (int n = 0; n < 5; ++n)
            if (handheld::field(line, QLatin1Char(','), n).size() > line.size())
                __builtin_trap();
        const QDateTime t = handheld::stampTime(line);
        if (t.isValid() && (t.time().hour() > 23 || t.date().month() > 12))
            __builtin_trap();
        (void)handheld::hexOffset(line);
    }
    return 0;
}
