/*
 * Gives SQLite an allocator that puts a small header before each block, recording its size and
 * whether it came from malloc or mmap. Freeing, resizing and measuring read that header, so they
 * work only on pointers this allocator handed out. The C library's heap is also limited to one
 * arena, which must happen before threads get arenas of their own.
 */
#include "platform/heap.h"

#include <malloc.h>
#include <sqlite3.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

constexpr size_t kHeader = 16;          // keeps the block 16-byte aligned
constexpr size_t kMapped = size_t(1) << 20;

struct Head {
    size_t size;   // what SQLite asked for
    size_t mapped; // 1: a mapping of its own
};

Head *headOf(void *p) { return reinterpret_cast<Head *>(static_cast<char *>(p) - kHeader); }

void *take(int n)
{
    if (n <= 0)
        return nullptr;
    const size_t size = size_t(n);
    void *block = nullptr;
    // The limit applies to the size without the header: 1048575 bytes come from malloc, while
    // 1048576 become a mapping of 1048592.
    const bool mapped = size >= kMapped;
    if (mapped) {
        block = mmap(nullptr, size + kHeader, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED)
            return nullptr;
    } else {
        block = std::malloc(size + kHeader);
        if (!block)
            return nullptr;
    }
    auto *head = static_cast<Head *>(block);
    head->size = size;
    head->mapped = mapped ? 1 : 0;
    return static_cast<char *>(block) + kHeader;
}

void give(void *p)
{
    if (!p)
        return;
    // munmap needs the full length of the mapping, so the stored size must stay exactly what was
    // asked for.
    Head *head = headOf(p);
    if (head->mapped)
        munmap(head, head->size + kHeader);
    else
        std::free(head);
}

int sizeOf(void *p) { return p ? int(headOf(p)->size) : 0; }

void *resize(void *p, int n)
{
    if (!p)
        return take(n);
    Head *head = headOf(p);
    // realloc serves only while the block is small before and after. Growing 600000 bytes to
    // 1200000 crosses the limit, so a mapping is made and the 600000 old bytes are copied. On
    // failure either way, the old block stays valid and still belongs to the caller.
    if (!head->mapped && size_t(n) < kMapped) {
        void *block = std::realloc(head, size_t(n) + kHeader);
        if (!block)
            return nullptr;
        static_cast<Head *>(block)->size = size_t(n);
        return static_cast<char *>(block) + kHeader;
    }
    void *grown = take(n);
    if (!grown)
        return nullptr;
    std::memcpy(grown, p, std::min(head->size, size_t(n)));
    give(p);
    return grown;
}

// Rounds up to a multiple of 8: 13 becomes 20, and clearing the low three bits leaves 16.
int roundUp(int n) { return (n + 7) & ~7; }
int start(void *) { return SQLITE_OK; }
void stop(void *) {}

const sqlite3_mem_methods kMethods = {take, give, resize, sizeOf, roundUp, start, stop, nullptr};

} // namespace

void useOneHeap()
{
    mallopt(M_ARENA_MAX, 1);
    // SQLite accepts this setting only before it is initialized; afterwards the call fails and the
    // message below is printed.
    if (sqlite3_config(SQLITE_CONFIG_MALLOC, &kMethods) != SQLITE_OK)
        std::fprintf(stderr, "HalvexPro: SQLite's memory could not be set up; it uses the heap as it is\n");
}

} // namespace platform
