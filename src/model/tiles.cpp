// The tile image allocators: every tile of the set, of the undo history and of
// the snapshots is made and released here, at the current tile size. They never
// throw; a caller that gets nullptr leaves the set as it was.
#include "model/tiles.h"

#include <cstring>
#include <new>

TILE new_tile()
{
    size_t n = static_cast<size_t>(tilesize_x) * tilesize_y;
    TILE t = new (std::nothrow) unsigned char[n];
    if (t)
        std::memset(t, 0, n);
    return t;
}

TILE copytile(const unsigned char *tile)
{
    size_t n = static_cast<size_t>(tilesize_x) * tilesize_y;
    TILE t = new (std::nothrow) unsigned char[n];
    if (t)
        std::memcpy(t, tile, n);
    return t;
}

void free_tile(TILE tile)
{
    delete[] tile;
}
