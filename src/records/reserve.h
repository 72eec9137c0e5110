#pragma once
// Reservations: each item has a queue of reservation rows (table
// reservelist of the log database), served first come, first served. The
// first row holds the reservation; the booking transaction lets only that
// user book the item.
//
// Both operations read the user id from the booking page's user field
// (main.userid) and the item id from its item field (main.itemid).
#include <QString>

namespace datastore {

// Adds the booking page's user to the item's queue. The date text goes into
// the row's seconds column. When others already wait, asks first with the
// holder's name and the estimated waiting time. True when the operation ran
// to its end (also when the answer was No); False after "No such User",
// "No such item", a failed insert (reported by the database layer) or
// "dbreserve exception".
bool dbreserve(const QString &datetext);

// Removes every reservation of the booking page's user for its item. True
// when the delete ran (whether or not any row matched); False after "No such
// User", "No such item", a failed delete or "dbdereserve exception".
bool dbcancelreserveitem();

// The clause that puts an item's reservation rows in the order they were
// made (" order by ..."); every reader of a queue appends it to its select.
// Rows carry their creation stamp in the column gen (see
// reservequeuestamp); rows written before stamps existed come first.
QString reservequeueorder();
// A stamp that sorts after every stamp this run made before: the creation
// moment in milliseconds, zero-padded, kept strictly increasing.
QString reservequeuestamp();

} // namespace datastore
