// The kit audits' reading of a file of scans, with and without counts,
// through their own entry points on SQLite databases holding one kit:
// whatever the file holds, the numbering row opens no section and every
// result line is one record of the result file.
#include "bulkfixture.h"
#include "records/componentaudit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace fuzzfixture;
    static const bool kit = [] {
        folder();
        exec(init::dbNames.itemsbase, QStringLiteral("INSERT INTO items (itemfield0, itemfield29, itemfield36) VALUES "
                                             "('A', '5', ''), ('a1', '5', ''), ('a2', '5', '')"));
        exec(init::dbNames.logbase, QStringLiteral("INSERT INTO complist (masteritemid, itemid, itename) VALUES "
                                           "('A', 'a1', 'Drill,Blue'), ('A', 'a2', 'Saw')"));
        return true;
    }();
    (void)kit;
    const QString path = write(QStringLiteral("scans.txt"), data, size);
    for (const bool counts : {false, true}) {
        const datastore::AuditOutcome out =
            counts ? datastore::checkcomponents2(path, 0) : datastore::checkcomponents(path, 0);
        if (out.lines.startsWith(QLatin1String("*****,")) || out.lines.contains(QLatin1String("\r*****,")))
            __builtin_trap();
        if (!out.lines.isEmpty() && !out.lines.endsWith(QLatin1Char('\r')))
            __builtin_trap();
    }
    return 0;
}
