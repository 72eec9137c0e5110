// The handheld terminal's reply reader on any bytes, before and after the
// header's second.
#include "devices/handheld/parsers.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (bool due : {false, true}) {
        const handheld::TerminalReply r = handheld::parseTerminalReply(bytes, due);
        // No reply is read past its 32767 bytes, and every code is a record's.
        if (r.datalen > 32767 && r.state != handheld::TerminalReply::NoBarcodes)
            __builtin_trap();
        if (r.codes.size() > r.records)
            __builtin_trap();
    }
    return 0;
}
