// Emptying a details page: its field boxes (kept while a duplicate command
// copies the shown record), then its list and status lines. Emptying a box
// runs its change handler, which rebuilds the status lines from the fields;
// the lines are emptied after the boxes so the page ends with none.
#include "records/datastore.h"

#include "uitable/kinds.h"
#include "records/mainscreen.h"
#include "records/lookuputil.h"
#include "uicommon/LimitedField.h"

namespace datastore {

namespace {

void clearItemPage(datastore::MainScreen &w)
{
    if (dupl == 0) {
        // 15 (re-order level) and 35 (location) keep their texts.
        static const int boxes[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                    16, 19, 20, 21, 22, 23, 24, 25, 29, 36, 31, 32, 33, 34};
        for (int i : boxes) {
            w.Itemfield(i)->setText(QString());
            lookuputil::yield();
        }
    }
    w.ListBox2()->DeleteAllRows();
    w.superuser()->setText(QString());
    w.datesearchend()->setText(QString());
    w.datesearchstart()->setText(QString());
    // The location line (10) stays, as the location box does.
    for (int i : {9, 8, 5, 6, 7})
        w.copycat(i)->setText(QString());
}

// Empties the boxes Userfield(from) to Userfield(last) (the user and the
// location pages), unless a duplicate command is copying the shown record.
void clearUserfields(datastore::MainScreen &w, int from, int last)
{
    if (dupl != 0)
        return;
    for (int i = from; i <= last; ++i) {
        w.Userfield(i)->setText(QString());
        lookuputil::yield();
    }
}

void clearUserPage(datastore::MainScreen &w)
{
    // The user type (25) and the discount (26) keep their texts.
    clearUserfields(w, 0, 24);
    w.ListBox4()->DeleteAllRows();
    w.copycat9()->setText(QString());
}

void clearLocationPage(datastore::MainScreen &w)
{
    clearUserfields(w, 75, 92);
    w.ListBox3()->DeleteAllRows();
}

} // namespace

void clearscreen(int pageCode)
{
    if (pageCode != 4 && pageCode != 5 && pageCode != 6)
        return;
    try {
        datastore::MainScreen &w = datastore::mainScreen();
        if (pageCode == 4)
            clearItemPage(w);
        else if (pageCode == 6)
            clearUserPage(w);
        else
            clearLocationPage(w);
    } catch (...) {
        // The clearing stops at the control that failed; the caller goes on.
    }
}

} // namespace datastore
