// The web share's request reader, form fields, path parts and escaping on
// any bytes.
#include "net/parsers.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const net::HttpRequest r = net::parseHttp(bytes);
    if (r.state == net::HttpRequest::Complete) {
        (void)net::formFields(r.body);
        bool ok = false;
        const QStringList parts = net::pathParts(r.target, &ok);
        // A path that is taken never climbs out of the page folder.
        for (const QString &p : parts)
            if (ok && (p == QLatin1String("..") || p.contains(QLatin1Char('/'))))
                __builtin_trap();
    }
    bool ok = false;
    (void)net::pathParts(bytes, &ok);
    (void)net::formFields(bytes);
    if (net::htmlEscape(QString::fromUtf8(bytes)).contains(QLatin1Char('<')))
        __builtin_trap();
    return 0;
}
