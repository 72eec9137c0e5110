#pragma once
// The program's memory comes from one heap. A worker thread (the servers'
// statements) would otherwise get an arena of its own from the C library,
// which keeps the megabytes a peer's long query once took; the one heap
// gives them back when it is trimmed. Called first thing in main(), before
// any thread starts.
namespace platform {
void useOneHeap();
}
