// The portable reader's dump reader on any bytes.
#include "devices/handheld/parsers.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const handheld::DumpResult r = handheld::parseDump(bytes);
    // A refusal carries its message and no list; a parsed form's lines all
    // end in CR.
    if (!r.ok && (r.message.isEmpty() || !r.scanList.isEmpty()))
        __builtin_trap();
    if (r.ok && r.form != handheld::DumpResult::Unrecognised && !r.scanList.isEmpty() &&
        !r.scanList.endsWith(QChar(13)))
        __builtin_trap();
    return 0;
}
