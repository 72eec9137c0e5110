#pragma once
// Where the program's memory comes from. A peer's long query can take tens
// of megabytes at once (SQLite builds a whole row of long texts before the
// row is read); what it took must go back to the system when it ends, not
// stay with the process.
//  - One heap: a worker thread (the servers' statements) would otherwise
//    get an arena of its own from the C library, which keeps what it once
//    held.
//  - SQLite's large blocks (a megabyte or more) are mapped on their own and
//    unmapped when freed, so they never leave holes in the heap that the
//    heap cannot give back.
// Called first thing in main(), before any thread starts and before SQLite
// is first used.
namespace platform {
void useOneHeap();
}
