// Development tool of the label safety net: writes the built-in databases of
// a support folder with a small fixed set of records, through the program's
// own database layer, so that every shipped layout on the built-in
// database prints the same rows on every capture.
//
//   safetynet_filldata SUPPORT_FOLDER
//
// Items, users and locations, the log's transactions and a quotation of
// one transaction number. The due dates lie far in the past or the future,
// so the overdue report selects the same items whatever today is.
#include "db/databaseutils.h"
#include "db/schema.h"
#include "state/appstate.h"
#include "state/runstate.h"
#include "../consoleui.h"
#include "ui/uiservice.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QVariantList>

#include <cstdio>

namespace {

struct Table {
    const char *base;
    const char *table;
    QStringList columns;
    QList<QVariantList> rows;
};

QList<Table> tables()
{
    const auto cols = [](const char *prefix, std::initializer_list<int> ns) {
        QStringList out;
        for (int n : ns)
            out << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(n);
        return out;
    };
    return {
        // id, name, category, make, model, serial, status, due, user,
        // stock, re-order level, due seconds
        {"halvxitems", "items", cols("itemfield", {0, 1, 2, 3, 4, 5, 7, 9, 12, 15, 17, 29}),
         {
             {"ITM-0001", "Cordless Drill", "Tool", "Makita", "DF333", "SN-1001", "OUT", "2001-01-15", "Ada Lovelace", "2", "0", "5"},
             {"ITM-0002", "Laptop 14 inch", "Computer", "Lenovo", "T14", "SN-1002", "IN", "", "", "10", "", "3"},
             {"ITM-0003", "Projector", "Monitor", "Epson", "EB-X51", "SN-1003", "OUT", "2099-12-31", "Alan Turing", "1", "9999999999", "1"},
             {"ITM-0004", "Ladder (3 m) \u00dcber", "Tool", "Zarges", "Z300", "SN-1004", "OUT", "15/02/2001", "Ada Lovelace", "0", "0", "2"},
             {"ITM-0005", "Office Chair", "Furniture", "Herman", "Aeron", "SN-1005", "IN", "", "", "7", "", ""},
         }},
        // id, title, first name, last name, street, town, post code, phone,
        // department, group
        {"halvxusers", "users", cols("userfield", {0, 1, 2, 3, 5, 6, 8, 9, 12, 19}),
         {
             {"U001", "Ms", "Ada", "Lovelace", "1 Analytical Row", "London", "N1 1AA", "0207 946 0001", "Research", "Staff"},
             {"U002", "Mr", "Alan", "Turing", "2 Bletchley Lane", "Milton Keynes", "MK3 6EB", "01908 640404", "Codes", "Guest"},
         }},
        // id, name, building, floor, room
        {"halvxloc", "locations", cols("locfield", {0, 1, 2, 3, 4}),
         {
             {"L01", "Store Room", "Main", "Ground", "G.12"},
             {"L02", "Workshop", "Annexe", "First", "1.04"},
         }},
        {"halvxlog", "log",
         {"date", "time", "seconds", "itemid", "userid", "username", "status", "dispnum", "units", "price", "tax"},
         {
             {"2026-01-05", "09:30", "0", "ITM-0001", "U001", "Ada Lovelace", "OUT", "T1001", "1", "12.50", "2.50"},
             {"2026-01-05", "09:31", "0", "ITM-0004", "U001", "Ada Lovelace", "OUT", "T1001", "2", "4.00", "0.80"},
             {"2026-01-06", "14:00", "0", "ITM-0003", "U002", "Alan Turing", "OUT", "T1002", "1", "30.00", "6.00"},
         }},
        {"halvxlog", "quotes", {"date", "itemid", "userid", "dispnum", "units", "price", "tax"},
         {
             {"2026-01-04", "ITM-0002", "U001", "T1001", "3", "899.00", "179.80"},
             {"2026-01-04", "ITM-0005", "U001", "T1001", "1", "420.00", "84.00"},
         }},
    };
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: safetynet_filldata SUPPORT_FOLDER\n");
        return 2;
    }
    bench::ConsoleUi console("safetynet_filldata");
    ui::install(&console);
    namespace du = databaseutils;
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(folder);
    AppState::setSupportLoc(folder);
    datastore::dbconn.server = 0;
    datastore::dbconn.datalocation.clear();
    int failed = 0;
    for (const Table &t : tables()) {
        const QString base = QString::fromLatin1(t.base), table = QString::fromLatin1(t.table);
        if (!QFileInfo::exists(du::localdbpath(base)))
            du::createnewdb(base);
        du::dbcreatetablesB(base, table == QLatin1String("quotes") ? QStringLiteral("complist") : table);
        const du::DbHandle db = du::dbopen(base);
        if (!db) {
            std::fprintf(stderr, "safetynet_filldata: cannot open %s\n", t.base);
            ++failed;
            continue;
        }
        const QString marks = QStringList(t.columns.size(), QStringLiteral("?")).join(QLatin1Char(','));
        for (const QVariantList &row : t.rows)
            if (!du::datasqlexecute(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, t.columns.join(QLatin1Char(',')), marks), row)) {
                std::fprintf(stderr, "safetynet_filldata: cannot store a row into %s\n", t.table);
                ++failed;
            }
        du::dbclose(db);
    }
    ui::install(nullptr);
    return failed || console.messages ? 1 : 0;
}
