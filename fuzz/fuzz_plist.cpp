// The property-list and xmldict reader on any bytes: what it reads, saved
// and read again, reads the same, and saves to the same text.
#include "plist/xmldictionary.h"
#include "state/dictionary.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const bool asPlist : {true, false}) {
        Dictionary first;
        if (!plist::XMLDictionary::parse(bytes, first))
            return 0;
        const QByteArray saved = plist::XMLDictionary::ExportXMLString(first, asPlist);
        Dictionary again;
        if (!plist::XMLDictionary::parse(saved, again))
            __builtin_trap();
        if (plist::XMLDictionary::ExportXMLString(again, asPlist) != saved)
            __builtin_trap();
    }
    return 0;
}
