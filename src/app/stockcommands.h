#pragma once
// The main window's commands for the bulk runs of the record layer: the
// stock counts ("Add Item Counts", "Remove Item Counts"), the component
// audit ("Check For Missing Components") and the handheld file exchange
// ("Import Mobile Data to …", "Export Mobile Data from …"); and the two
// report listings on the record list page, the audit's result list
// (createreport) and the re-order warning at start-up (checkreorders).
#include <QString>

namespace datastore {
struct AuditOutcome;
struct StockCountOutcome;
}

namespace app {

// Asks for the file of scanned ids in the open dialog (text files) and runs
// the count; without a file the start page shows.
void stockCount(bool add);
// Raises the main window's item position by the items a count made.
void countedItems(const datastore::StockCountOutcome &out);
// Asks for the file of scanned ids and audits the kits in it; a result is
// listed through "MissingList".
void checkComponents();
// Lists a kit audit's result file on the record list page through the
// audit's report layout (nothing when the audit wrote none).
void listAudit(const datastore::AuditOutcome &out);
// The HotSync exchange: 0 applies the handheld's returned file, 1 writes
// the files for the handheld.
void syncroniseMobile(int mode);

// The file of scanned ids the user picks: the open dialog offers text
// files; empty when cancelled.
QString chooseScanFile();

} // namespace app
