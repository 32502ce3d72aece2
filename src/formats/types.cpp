// The cleared map cell (see types.h).
#include "formats/types.h"

#include <cstring>

void clear_cell(MapCell &cell)
{
    std::memset(&cell, 0, sizeof cell);
    for (int i = 0; i < NUM_FLAGS; i++)
        cell.flag[i] = static_cast<char>('a' + i);
    std::strcpy(cell.string, "(null)");
}
