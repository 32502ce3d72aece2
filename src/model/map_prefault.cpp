// MapCells::prefault_columns / prefaulted (see state.h): the map's memory mapped
// ahead of a load. The 6.9 MB of cells are untouched in a fresh process (the map
// clears lazily, so a start costs no memory for them), and the first load of a
// large map took a page fault per 4 KB page: 4.7-6.1 ms for 192 x 192 here,
// against 0.5 ms for a load into memory already used.
#include "model/prefault.h"
#include "model/state.h"

void MapCells::prefault_columns(int count)
{
    // The span of the columns never used yet (the map screen has used those in view).
    int first = -1, last = -1;
    for (int x = 0; x < count && x < MAP_MAX; x++)
        if (!used_[x]) {
            if (first < 0)
                first = x;
            last = x;
        }
    if (first < 0)
        return;
    prefault_add(cells_[first], sizeof(MapCell) * MAP_MAX * size_t(last - first + 1));
    prefault_first_ = first;
    prefault_last_ = last;
}

void MapCells::prefaulted()
{
    for (int x = prefault_first_; x >= 0 && x <= prefault_last_; x++)
        used_[x] = true;
    prefault_first_ = prefault_last_ = -1;
}
