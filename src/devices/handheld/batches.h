#pragma once
// The batches that turn the scan list into work: the batch booking (plain
// and paired lists), the timed batches (time-stamped scans, attendance),
// the in/out batch into the till, and the new items from scans.
//
// The bookings go through the main window's booking page as a person at
// the keyboard would: the ids into the page's fields, the page's item
// look-up, then the booking engine's book-out or book-in in its handheld
// form (mode -1), whose outcome the page shows. BatchPage is that page; the
// program's is the main window's booking page (mainwin::batchPage), handed
// to the import window by whoever opens it; tests give their own.

#include <QString>
#include <QStringList>

namespace datastore {
class PointOfSale;
}
namespace kinds {
class Label;
}

namespace handheld {

class BatchPage {
public:
    virtual ~BatchPage() = default;
    virtual void setUser(const QString &id) = 0;   // main.userid
    virtual QString user() = 0;
    virtual void setItem(const QString &id) = 0;   // main.itemid
    virtual void setDueback(const QString &text) = 0;
    virtual void setTransaction(const QString &text) = 0;  // main.transactionid
    virtual QString toplabel() = 0;
    virtual QString itemstatus() = 0;
    virtual void setItemstatus(const QString &text) = 0;
    // MainMod.lookupitem(0, ""): the item in the item field; true when found.
    virtual bool lookupitem() = 0;
    // The price, discount and tax the page's look-up left for the booking,
    // emptied; the discount the next look-up starts from.
    virtual void clearPricing() = 0;
    virtual void setDiscount(const QString &discount) = 0;
    // datastore.dbbookout / dbbookin (-1, ""): the handheld form. A paired
    // list brings its own users: no question stops its book-outs
    // (extendUnasked). A book-out hands back whether it booked, and what it
    // did not find: the unknown user it booked to "0000" instead, the
    // unknown item it left out. A book-in answers whether it booked.
    struct NotFound {
        QString user, item;
        bool booked = false;
    };
    virtual NotFound bookout(bool extendUnasked) = 0;
    virtual bool bookin() = 0;
    // main.multiitemmodeendbatch: closes the transaction of the user field.
    virtual void endbatch() = 0;
    // The record picker over the users, modal; false when cancelled (the
    // pick is in the user field).
    virtual bool pickUser() = 0;
    // The Option (Alt) key is held down.
    virtual bool optionKey() = 0;
    // The ids the engine did not find, shown at the end of a run: the
    // unknown users as a message, the items in the picker's list that can
    // be saved.
    virtual void reportMissing(const QStringList &users, const QStringList &items) = 0;
};

// What the window gives a batch besides the list.
struct BatchInput {
    QString scanList;
    // The due-back panel's date while it shows (empty when hidden).
    QString dueback;
    // The discount field's text.
    QString discount;
    // The timed batches' booking moment (the window's gbdate and gbtime).
    QString *gbdate = nullptr;
    QString *gbtime = nullptr;
};

// How a run ended: lines booked or handed on (0: nothing was done, so no
// completion message), and whether the window closes.
struct BatchRun {
    int processed = 0;
    bool closeWindow = false;
};

// Batch booking: mode 0 books in from users, 1 books out (and in/out).
BatchRun batchbooking(BatchPage &page, int mode, const BatchInput &input);
// Timed batch: mode 1 "Process", 0 attendance.
BatchRun timedbatchprocess(BatchPage &page, int mode, const BatchInput &input);
// The lines as codes of the till's transaction (none: no till, nothing
// goes into one).
BatchRun batchinout(const QString &scanList, datastore::PointOfSale *till);
// New items from the codes: mode 1 bare "NEW" items, 0 through the online
// lookup. The new scan list (the codes the lookup did not know) in
// *scanList. statusLabel (the window's, or none) shows the progress texts
// ("Processing 2 of 5", "Finished"); the window may close during the run,
// its label with it. processed is 0 when the run failed, so the caller adds
// no message of its own.
BatchRun itemautoimport(int mode, QString *scanList, kinds::Label *statusLabel = nullptr);

// The list's first line holds two commas or more: the dump parser's
// time-stamped lines, for the timed batches only.
bool timeStamped(const QString &scanList);

} // namespace handheld
