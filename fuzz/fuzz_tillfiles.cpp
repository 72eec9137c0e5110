// The till's settings and counter files ("SettingsPrefs", "TamselPrefs"):
// the values read from any bytes are written back, when they fit, to bytes
// that read as the same values.
#include "pos/files.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList values = pos::unpackValues(bytes, 6);
    if (values.size() > 6)
        __builtin_trap();
    const std::optional<QByteArray> packed = pos::packValues(values);
    if (packed && pos::unpackValues(*packed, 6) != values)
        __builtin_trap();
    return 0;
}
