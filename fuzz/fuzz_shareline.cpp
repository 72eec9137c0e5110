// The IP share's line reader and value escaping on any bytes.
#include "net/parsers.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const net::ShareLine r = net::parseShareLine(bytes);
    if (r.state == net::ShareLine::Complete && (r.first < 0 || r.last < 0))
        __builtin_trap();
    const QString v = net::shareValue(QString::fromUtf8(bytes));
    if (v.contains(QLatin1Char('|')) || v.contains(QLatin1Char('\r')))
        __builtin_trap();
    return 0;
}
