#pragma once
// Stock counts: a file of scanned ids raises (updatecounts) or lowers
// (removecounts) the quantity in stock (itemfield29) of each scanned item by
// its count, stamps the item (itemfield13, itemfield14, the marker
// itemfield30 "M") and makes every id not yet stored a new item with the
// status "NEW".
//
// The file is read row by row as comma-separated records whatever its name
// ends in. A row "id,n" counts n (0 or not a number: 1). A row of the id
// alone takes its count from the short number rows after it: the first
// below 100, then each of one to three characters taken as the next digits
// (1 then 2 counts 12, 5 then 12 counts 62), a "del" among them setting the
// count back to 0; an id with no count rows counts 1. Only number texts
// count: a short id such as "BOX" after an id is an id of its own. A "del"
// where an id is expected drops itself and the row after it, whatever that
// row holds (a "del" is never an item's id). Blank rows,
// and the numbering row "*****", are passed over.
//
// The run is one unit of work (records/bulkrun.h): a refused statement or a
// count past the 32-bit range rolls every row back and says so, so running
// a file again never counts a part of it twice. Holding the Control key
// stops after the row in hand, keeping the rows handled and saying how
// many. Messages go through the UI service; the progress window shows while
// it runs.
#include <QString>

namespace datastore {

struct StockCountOutcome {
    // False when no file was there ("Update cancelled no file chosen"):
    // the caller shows its start page.
    bool started = false;
    // The rows handled were stored.
    bool committed = false;
    bool cancelled = false;
    // Ids handled, and of them the ones made new items.
    int handled = 0;
    int created = 0;
};

// mode 1: file is a bare name in the support folder ("autoimport3.txt") or
// a path; any other mode: file is the one the user chose in the caller's
// open dialog, empty when the dialog was cancelled.
StockCountOutcome updatecounts(const QString &file, int mode);
StockCountOutcome removecounts(const QString &file, int mode);

} // namespace datastore
