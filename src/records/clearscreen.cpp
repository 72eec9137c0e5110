// Emptying a details page: its field boxes (kept while a duplicate command
// copies the shown record), then its list and status lines; the window
// knows which controls those are (RecordScreen::clearDetailsPage).
#include "records/datastore.h"
#include "ui/uiservice.h"

#include "records/recordscreen.h"

namespace datastore {

void clearscreen(int pageCode)
{
    // The page codes: 4 items, 6 users, 5 locations.
    if (pageCode != 4 && pageCode != 5 && pageCode != 6)
        return;
    try {
        const int kind = pageCode == 4 ? 0 : pageCode == 6 ? 1 : 2;
        recordscreen()->clearDetailsPage(kind, dupl != 0);
        // A new record is typed into the emptied page: its boxes take what
        // the columns can hold.
        limitfields(kind);
    } catch (...) {
        // The clearing stops at the control that failed; the caller goes on.
        ui::tellCaught("clearscreen");
    }
}

} // namespace datastore
