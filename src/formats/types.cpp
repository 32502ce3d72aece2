// The cleared map cell and the cell's field bits (see types.h).
#include "formats/types.h"

#include <cstring>

void clear_cell(MapCell &cell)
{
    // Zeroes the padding too, and the string's bytes after its terminator.
    std::memset(&cell, 0, sizeof cell);
    for (int i = 0; i < NUM_FLAGS; i++)
        cell.flag[i] = static_cast<char>('a' + i);
    std::strcpy(cell.string, "(null)");
}

const uint32_t *map_cell_field_bits()
{
    static uint32_t mask[MAP_CELL_WORDS];
    static bool made = false;
    if (!made) {
        MapCell c;
        // Zero first, then ones in the fields alone, so bits still zero are padding: word 16 holds
        // flags 24 and 25 in two bytes and its other two stay zero.
        std::memset(&c, 0, sizeof c);
        std::memset(c.plane, 0xff, sizeof c.plane);
        std::memset(c.flag, 0xff, sizeof c.flag);
        std::memset(c.value, 0xff, sizeof c.value);
        std::memset(c.string, 0xff, sizeof c.string);
        std::memcpy(mask, &c, sizeof mask);
        made = true;
    }
    return mask;
}
