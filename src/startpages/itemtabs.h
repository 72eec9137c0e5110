#pragma once
// The record lists of the item details page (main.ListBox2): the item's
// booking history, its current loans, its location moves, its components
// and its reservations; and one user's reservations on the user details page
// (main.ListBox4). Each call rewrites the list's headings and all its rows;
// column 2 holds the id of the related record (user, location or item).
//
// The booking and location histories list the latest 200 rows, newest
// first; with both date fields of the history page filled they list the
// days from the start date to the end date, both whole. The 200-row lists
// end with a note row when rows were left out. A list that finds nothing
// shows one row of single spaces.
#include <QString>

namespace databaseentry {

// The rows of log for the item. The ordering request is kept for the
// callers; the rows are always newest first.
void getitemhistory(const QString &itemId, const QString &ordering);
// Who holds the item now (curlist); every row.
void getitemusers(const QString &itemId);
// The item's location moves (loclist).
void getlocationhistory(const QString &itemId);
// The components of a master item (complist).
void getcomponentlist(const QString &masterItemId);
// Mode 0: the item's reservations into main.ListBox2; mode 1: the user's
// reservations into main.ListBox4. Rows in queue order. Other modes change
// nothing.
void getreservationlist(const QString &id, int mode);

// Most rows the limited lists show.
constexpr int kListLimit = 200;

} // namespace databaseentry
