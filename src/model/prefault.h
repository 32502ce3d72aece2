// Memory mapped ahead of its first use, on short-lived helper threads: memory new
// to the process costs a page fault at the first write of each 4 KB page (~2.5 us
// each here), which a few calls on other threads do instead while the program
// goes on. The calls change no byte, so the memory may be used meanwhile. Used by
// the map load (files.cpp); idle, the process has one thread.
#pragma once

#include <cstddef>

// A range to map at the next prefault_go (up to 8; none while helpers run).
void prefault_add(const void *begin, size_t length);
// Starts the helpers on the ranges added (returns at once; nothing for fewer than
// 64 pages, cheaper to fault one by one).
void prefault_go();
// Waits for the helpers; the ranges are then mapped (or left to fault as before).
void prefault_join();
