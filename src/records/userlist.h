#pragma once
// The record list page's user list and its ready-made reports: each opens a
// list layout of the label templates folder as the record list's own layout
// and runs the list print (mode -3) into the page's list box. The list
// layout is read on a screen run of its own (criteria the layout names show
// beside the list).
#include <QString>

#include "state/enginestate.h"

namespace MainMod {

// Lists every user through the layout "User List" on the record list page,
// with "Number of Users: N" (the hidden numbering row not counted) in the
// count label; no search stays in force. The query argument is not read:
// the list is always "SELECT * FROM users".
void getuserlist(const QString &query);

// Lists every item ("Item List", "Number of Items: N", the numbering row not
// counted either) or every location ("Location List"; the page switches to the record list
// first) on the record list page; the list print keeps that count line
// (other list prints write "N Listed"). The query argument is not read: the lists
// are always "SELECT * FROM items" and "SELECT * FROM locations". Items
// leave the page as it is: the callers show the record list page.
void getitemlist(const QString &query);
void getlocationlist(const QString &query);

// Lists the ready-made report of that name from the layout group "Popular
// Reports" ("Show Overdue Items", "Show Out Items") on the record list page.
void getoverduenew(const QString &report);

} // namespace MainMod
