// The editor's map and tile list files in and out of the editing state: every
// load reads and parses the file into plain data (formats/) and applies it, and
// every save takes a snapshot and encodes it (model/snapshot). Called by the map
// screen's and the tile set browser's load and save commands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/map_file.h"
#include "formats/tile_list.h"

// --- the map (mapinfo, mapsize_x, mapsize_y) ------------------------------

// Checks the bytes, then clears all 192 x 192 cells and sets the map size and
// its cells. On MAP_INVALID nothing has changed.
MapResult map_decode(const uint8_t *data, size_t size);
// The file bytes for the cells in use.
std::vector<uint8_t> map_encode();
// True when a cell in use holds a tile number or value above 255, which the
// file stores as 255 (the caller asks before saving).
bool map_has_numbers_above_255();
// The Load Map command, as it opens the file selector: the map's memory not used
// yet is mapped on helper threads while the person picks the file, so the first
// load of a large map does not wait for a page fault per 4 KB page (~1,500 for
// 192 x 192). map_load_prepared, after the selector, joins the helpers.
void map_load_prepare();
void map_load_prepared();
// Reads the map file at a native path (nothing changes unless MAP_OK).
MapResult map_read_file(const std::string &native_path);
// Writes the map (new file, then renamed over the old one). 0, or non-zero on any
// failure, with the old file as it was.
int map_write_file(const std::string &native_path);

// --- the tile set (tile_array, numtiles, tilesize_x, tilesize_y, curtile) ---

// Checks the bytes, allocates the new tiles, then frees the old ones and sets
// the set and its sizes, and curtile = 1. Unless TL_OK, nothing has changed.
TileListResult tile_list_decode(const uint8_t *data, size_t size);
// The file bytes for tiles 1..numtiles (callers check tile_list_too_many first;
// beyond 255 tiles only the first 255 are written).
std::vector<uint8_t> tile_list_encode();
// True when the set holds more tiles than a tile list file can.
bool tile_list_too_many();
TileListResult tile_list_read_file(const std::string &native_path);
// TL_OK, TL_TOO_MANY (nothing written) or TL_WRITE_FAILED (the old file is as it was).
TileListResult tile_list_write_file(const std::string &native_path);
