// The editing state as plain data and back, one pair per part: the map (size and
// cells, every plane and attribute), the tile set (sizes and images) and the
// palette. The load and save commands, the undo history and the recovery copy
// all take and restore the state through these, so it has one way in and out.
#pragma once

#include <allegro.h>

#include "formats/map_file.h"
#include "formats/tile_list.h"

// The map in use: mapsize_x x mapsize_y and those cells, column by column.
void map_snapshot(MapData &out);
// Every one of the 192 x 192 cells (those beyond the map size too, which a later
// size change brings back into view), with width and height the map size: cell
// (x, y) is cells[x * MAP_MAX + y]. What a step that replaces the whole map keeps.
void map_snapshot_all(MapData &out);
// Sets the map size and its cells; every other cell is cleared. A MapData from
// map_snapshot_all (192 * 192 cells) puts back every cell as it was. 0, or -1
// (nothing changed) for a size outside 4..192 or a cell count of neither form.
int map_apply(const MapData &in);
// The map file's bytes straight into the map: as map_parse then map_apply, but
// the records go into the map's own cells without 6.9 MB of plain cells between
// (the load). MAP_OK, or MAP_INVALID with nothing changed.
MapResult map_apply_file(const uint8_t *data, size_t size);
// The map file's bytes for the map in use: as map_snapshot then map_encode_data,
// without the copy (the save).
std::vector<uint8_t> map_snapshot_file();

// Tiles 1..numtiles (up to 4096, so count may exceed a tile list file's 255)
// with tilesize_x and tilesize_y.
void tiles_snapshot(TileSetData &out);
// Replaces the tile set: every new image is allocated before the old ones go.
// curtile is kept when it is still a tile, else becomes numtiles. 0, or -1 with
// nothing changed (a count outside 1..4096, a side outside 4..64, a pixel count
// that does not match, or no memory).
int tiles_apply(const TileSetData &in);

// The 256 entries of global_pal (red, green, blue; the filler byte too).
void palette_snapshot(RGB *out);
// Copies into global_pal; does not show it (the caller calls set_pallete).
void palette_apply(const RGB *in);
