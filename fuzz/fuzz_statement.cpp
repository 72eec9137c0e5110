// The IP share's statement check on any text, in both dialects.
#include "net/parsers.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)net::statementProblem(sql, net::Dialect::SQLite);
    (void)net::statementProblem(sql, net::Dialect::MySql);
    return 0;
}
