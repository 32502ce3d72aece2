// The tile image allocators, at the current tile size (tilesize_x x tilesize_y
// bytes, column by column). Used by the tile set, the history and the snapshots.
#pragma once

#include "model/state.h"

// A new tile image, every pixel 0; nullptr when memory runs out.
TILE new_tile();
// A copy of a tile image; nullptr when memory runs out.
TILE copytile(const unsigned char *tile);
// Releases a tile image made by any of the allocators or by bitmap2tile.
void free_tile(TILE tile);
