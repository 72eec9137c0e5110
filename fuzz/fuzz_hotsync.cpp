// The HotSync exchange's returned file through its own entry point, then
// the export of what it stored handed back as the returned file: the ids
// and values come back as they were stored (the notes, cut for the
// handheld, aside), and no item is added.
#include "bulkfixture.h"
#include "records/hotsync.h"

#include <QDir>
#include <QtDebug>

namespace {

// The rows with a leading U+FEFF taken off each value: the database layer's
// QtSql path hands SQLite text as UTF-16, which drops one leading U+FEFF
// (a byte order mark to it), so such a value loses it on the way whatever
// the exchange does.
QStringList comparable(QStringList rows)
{
    for (QString &row : rows) {
        QStringList cells = row.split(QChar(0x1F));
        for (QString &cell : cells)
            while (cell.startsWith(QChar(0xFEFF)))
                cell.remove(0, 1);
        row = cells.join(QChar(0x1F));
    }
    return rows;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace fuzzfixture;
    folder();
    exec(init::dbNames.itemsbase, QStringLiteral("DELETE FROM items"));
    write(QStringLiteral("HalvexPTM.txt"), data, size);
    if (!datastore::syncronisemobile(0).done)
        return 0;
    const QString columns = QStringLiteral(
        "SELECT itemfield0, itemfield1, itemfield2, itemfield3, itemfield4, itemfield5, itemfield6, "
        "COALESCE(itemfield16, ''), itemfield7 FROM items WHERE itemfield0 <> '*****' ORDER BY itemfield0");
    const QStringList stored = comparable(rows(init::dbNames.itemsbase, columns));
    if (!datastore::syncronisemobile(1).done)
        return 0;
    const QDir dir(folder().path());
    QFile::remove(dir.filePath(QStringLiteral("HalvexPTM.txt")));
    if (!QFile::rename(dir.filePath(QStringLiteral("HalvexMTP.txt")), dir.filePath(QStringLiteral("HalvexPTM.txt"))))
        __builtin_trap();
    if (!datastore::syncronisemobile(0).done && !stored.isEmpty())
        return 0; // an item left out (a NUL in a value) can make the file short
    if (comparable(rows(init::dbNames.itemsbase, columns)) != stored) {
        if (qEnvironmentVariableIsSet("HX_FUZZ_SHOW"))
            qWarning().noquote() << stored.join(QChar(10)) << "\n--\n" << rows(init::dbNames.itemsbase, columns).join(QChar(10));
        __builtin_trap();
    }
    return 0;
}
