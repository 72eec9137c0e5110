#pragma once
// The record list's group delete.

namespace recordlist {

// main.groupdelete: deletes the records of the selected rows of the record
// list (details::recordListSelection) after two questions, then lists the
// kind again.
void groupdelete();
// The page's "Delete" (and Backspace or Delete in the list): the shown
// record is committed first, then the group delete runs; nothing on a
// read-only connection.
void deleteSelected();

} // namespace recordlist
