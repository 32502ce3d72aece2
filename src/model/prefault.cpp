// prefault_add / prefault_go / prefault_join (see prefault.h).
#include "model/prefault.h"

#include <cstdint>
#include <pthread.h>
#include <sys/mman.h>

namespace
{

// Three helpers: one maps ~1,500 pages in ~3.7 ms here; more than three spend
// longer starting (each new stack waits for the others' hold on the memory map)
// than they save.
const int THREADS = 3;
const int MAX_RANGES = 8;
const uintptr_t PAGE = 4096;
const uintptr_t MIN_PAGES = 64;

struct Range {
    uintptr_t begin, end; // whole pages
};
Range ranges[MAX_RANGES];
int range_count = 0;

struct Helper {
    pthread_t thread;
    bool running;
    uintptr_t first, last; // its share: pages first..last-1 of all the ranges in order
};
Helper helpers[THREADS];
bool going = false; // helpers started and not yet joined

// A hint only: without MADV_POPULATE_WRITE (kernels before 5.14) nothing is done.
void *populate(void *arg)
{
#ifdef MADV_POPULATE_WRITE
    const Helper *h = static_cast<const Helper *>(arg);
    uintptr_t at = 0; // pages of the ranges before this one
    for (int i = 0; i < range_count; i++) {
        const Range &r = ranges[i];
        uintptr_t pages = (r.end - r.begin) / PAGE;
        uintptr_t from = h->first > at ? h->first - at : 0;
        uintptr_t to = h->last - at < pages ? h->last - at : pages;
        if (h->last > at && from < to)
            madvise(reinterpret_cast<void *>(r.begin + from * PAGE), (to - from) * PAGE,
                    MADV_POPULATE_WRITE);
        at += pages;
    }
#else
    (void)arg;
#endif
    return nullptr;
}

} // namespace

void prefault_add(const void *begin, size_t length)
{
    // Whole pages inside the range only: a page shared with memory in use is mapped.
    auto b = (reinterpret_cast<uintptr_t>(begin) + PAGE - 1) & ~(PAGE - 1);
    auto e = (reinterpret_cast<uintptr_t>(begin) + length) & ~(PAGE - 1);
    if (!going && e > b && range_count < MAX_RANGES)
        ranges[range_count++] = Range{b, e};
}

void prefault_go()
{
    uintptr_t pages = 0;
    for (int i = 0; i < range_count; i++)
        pages += (ranges[i].end - ranges[i].begin) / PAGE;
    if (going)
        return;
    if (pages < MIN_PAGES) {
        range_count = 0;
        return;
    }
    for (int i = 0; i < THREADS; i++) {
        Helper &h = helpers[i];
        h.first = pages * i / THREADS;
        h.last = pages * (i + 1) / THREADS;
        h.running = h.last > h.first && pthread_create(&h.thread, nullptr, populate, &h) == 0;
        going = going || h.running;
    }
    if (!going)
        range_count = 0;
}

void prefault_join()
{
    for (Helper &h : helpers) {
        if (h.running)
            pthread_join(h.thread, nullptr);
        h.running = false;
    }
    going = false;
    range_count = 0;
}
