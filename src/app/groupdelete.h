#pragma once
// The record list's group delete.

namespace app {

// main.groupdelete: deletes the records of the selected rows of the record
// list (details::recordListSelection) after two questions, then lists the
// kind again.
void groupdelete();

} // namespace app
