// The scanner-input server's request reader on any bytes, quiet or not.
#include "net/parsers.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (bool quiet : {false, true}) {
        const net::ScanRequest r = net::parseScan(bytes, quiet);
        // Nothing the peer sends becomes a control character in a field.
        if (r.state == net::ScanRequest::Scan)
            for (QChar c : r.value)
                if (c.unicode() < 0x20)
                    __builtin_trap();
    }
    return 0;
}
