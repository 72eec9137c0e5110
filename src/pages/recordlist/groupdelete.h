#pragma once
// The record list's group delete.

namespace commondialogs {
class Navigation;
}

namespace recordlist {

// main.groupdelete: deletes the records of the selected rows of the record
// list (details::recordListSelection) after two questions, then lists the
// kind again through the window's page commands. An item out on loan and a
// user who holds items are kept, and named in one message.
void groupdelete(commondialogs::Navigation &navigation);
// The page's "Delete" (and Backspace or Delete in the list): the shown
// record is committed first, then the group delete runs; nothing on a
// read-only connection.
void deleteSelected(commondialogs::Navigation &navigation);

} // namespace recordlist
