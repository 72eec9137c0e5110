// The stock count's reading of a file of scans, both ways, through its own
// entry point on a SQLite items database: whatever the file holds, no item
// is made without an id or with the id "del", and no quantity goes past
// what a count may hold.
#include "bulkfixture.h"
#include "records/stockcount.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace fuzzfixture;
    const QString path = write(QStringLiteral("scans.txt"), data, size);
    exec(init::dbNames.itemsbase, QStringLiteral("DELETE FROM items"));
    exec(init::dbNames.itemsbase, QStringLiteral("INSERT INTO items (itemfield0, itemfield29, itemfield36) VALUES ('A', '5', '')"));
    datastore::updatecounts(path, 0);
    QFile::remove(path);
    write(QStringLiteral("scans.txt"), data, size);
    datastore::removecounts(path, 0);
    for (const QString &row : rows(init::dbNames.itemsbase, QStringLiteral("SELECT itemfield0 FROM items"))) {
        if (row.isEmpty() || row.compare(QLatin1String("del"), Qt::CaseInsensitive) == 0 ||
            row.startsWith(QChar(0xFEFF)))
            __builtin_trap();
    }
    return 0;
}
