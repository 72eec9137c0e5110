#pragma once
// What the record display and insertion reach around them: the item page's
// detail panels (through the window, RecordScreen::itemDetailPanels), the
// history lists of the user and location pages, and the id check and
// numbering step of an insert. Each is an interface (state/wiring.h); the commit, the numbering, the record
// store and the picture store are the record layer's own and called directly.
#include "state/wiring.h"
#include "db/database.h"

#include <QString>

namespace kinds {
class Listbox;
}

namespace datastore {

// The item page's detail panel by code (0, 2, 11 to 14), which the details
// pages hand the window they are made on (RecordScreen::itemDetailPanels).
class ItemDetailPanels {
public:
    virtual ~ItemDetailPanels() = default;
    virtual void doitemslayer(int code) = 0;
    // The item of that id was booked by another hand: the list beside it
    // (its holders, or the history the page names) is read again when it
    // is that item's.
    virtual void relistBookedItem(const QString &itemId) { (void)itemId; }
    // The same for the user page and the user of that id: the list of the
    // user's items (held now, had, or reserved) is read again.
    virtual void relistBookedUser(const QString &userId) { (void)userId; }
};

// The history lists a shown record fills: the user's booking history, the
// items a user holds now (into a list box), the location's items. The
// default is the record layer's own lists (records/useritems.h).
class HistoryLists {
public:
    virtual ~HistoryLists() = default;
    virtual void getuseritems(const QString &userId) = 0;
    virtual void getuseritemscurrent(const QString &userId, kinds::Listbox *list) = 0;
    virtual void getlocitems(const QString &locationId) = 0;
};
wiring::Slot<HistoryLists> &historylists();

// An insert's id check and numbering step. The default is the record
// layer's own (datastore::recordalreadyexists, datastore::serialinc); a test
// installs its own to play another workstation that stores the same id
// between the check and the insert.
class InsertSteps {
public:
    virtual ~InsertSteps() = default;
    // Whether a table ("items", "users", "locations") holds a row with that
    // id; mode 0 also reports a found one.
    virtual bool recordalreadyexists(const QString &table, const QString &id, int mode) = 0;
    // Moves a kind's automatic numbering on by one.
    virtual void serialinc(const QString &counter, const databaseutils::DbHandle &db) = 0;
};
wiring::Slot<InsertSteps> &insertsteps();

} // namespace datastore
