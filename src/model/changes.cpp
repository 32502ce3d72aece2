// The change counters of the editing state's parts (see changes.h).
#include "model/changes.h"

#include <initializer_list>

namespace
{

// Slots in all three arrays follow index_of: map, tiles, palette.
unsigned long serial[3];
unsigned long saved_at[3];
unsigned long saves[3];

int index_of(int part)
{
    // Takes one part, not a mask: PART_ALL would land on the palette's slot.
    return part == PART_MAP ? 0 : part == PART_TILES ? 1 : 2;
}

} // namespace

void changes_note(int parts)
{
    for (int p : {PART_MAP, PART_TILES, PART_PALETTE})
        if (parts & p)
            serial[index_of(p)]++;
}

unsigned long changes_serial(int part)
{
    return serial[index_of(part)];
}

void changes_saved(int parts)
{
    for (int p : {PART_MAP, PART_TILES, PART_PALETTE})
        if (parts & p) {
            // Copies the counter instead of zeroing it, so a serial noted earlier by a reader
            // stays comparable.
            saved_at[index_of(p)] = serial[index_of(p)];
            saves[index_of(p)]++;
        }
}

unsigned long changes_saves(int part)
{
    return saves[index_of(part)];
}

bool changes_unsaved(int part)
{
    // Compares counters, not content: saved at 5, a step and its undo give 7, still unsaved.
    return serial[index_of(part)] != saved_at[index_of(part)];
}

void changes_reset()
{
    for (int i = 0; i < 3; i++)
        serial[i] = saved_at[i] = saves[i] = 0;
}
