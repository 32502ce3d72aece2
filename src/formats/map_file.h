// The map data file on bytes: "V100MAPDATA", width and height bytes, then one
// 74-byte record per cell in use, column by column. Plain data in and out: the
// readers check the whole file before they fill anything. Used by the editor's
// map load and save (model/files, model/snapshot) and by gridloom-convert.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/types.h"

// Layout. Every field is one unsigned byte; tile numbers and values are stored
// as 0..255 (above 255 as 255, below 0 as 0).
enum {
    MAP_SIG_SIZE = 11,
    MAP_OFF_WIDTH = 11,
    MAP_OFF_HEIGHT = 12,
    MAP_HEADER_SIZE = 13,
    MAP_REC_PLANES = 0,  // 10 tile numbers, planes 0..9
    MAP_REC_FLAGS = 10,  // 26 flag letters
    MAP_REC_VALUES = 36, // 26 values
    MAP_REC_STRING = 62, // 12 characters, zero-terminated when shorter
    MAP_RECORD_SIZE = 74,
    MAP_REC_STRING_SIZE = 12,
};
extern const char MAP_SIGNATURE[MAP_SIG_SIZE + 1]; // "V100MAPDATA"
// The longest file that can matter: a 192 x 192 map. Bytes after the cells are ignored.
constexpr size_t MAP_MAX_FILE = MAP_HEADER_SIZE + size_t(MAP_RECORD_SIZE) * MAP_MAX * MAP_MAX;

enum MapResult {
    MAP_OK = 0,
    MAP_CANNOT_OPEN, // the file cannot be opened or read
    MAP_INVALID,     // wrong signature, a size outside 4..192, or too few cell bytes
};

// A map as plain data: the cells in use, column by column, as the file holds
// them (cell (x, y) is cells[x * height + y]).
struct MapData {
    int width = 0, height = 0;
    std::vector<MapCell> cells;
    const MapCell &at(int x, int y) const { return cells[size_t(x) * height + y]; }
    MapCell &at(int x, int y) { return cells[size_t(x) * height + y]; }
};
// Checks the bytes (signature, sizes 4..192, every cell's record present); out
// changes only on MAP_OK.
MapResult map_parse(const uint8_t *data, size_t size, MapData &out);
// The file bytes of a map (width and height 4..192, cells.size() == width * height).
std::vector<uint8_t> map_encode_data(const MapData &map);
MapResult map_read_data(const std::string &native_path, MapData &out);
// Writes the map (new file, then renamed over the old one). 0, or non-zero on any
// failure (a size outside 4..192 or a cell count that does not match it, or the
// file), with the old file as it was.
int map_write_data(const std::string &native_path, const MapData &map);

// The pieces of map_parse and map_encode_data, for a caller that keeps its cells
// in a layout of its own (the editor's 192 x 192 array):
// The width and height of a whole, valid map file, or false.
bool map_check(const uint8_t *data, size_t size, int &width, int &height);
// count records from rec into count cells (every field of each cell is set).
void map_decode_cells(const uint8_t *rec, size_t count, MapCell *out);
// count cells into count records at rec, which must be zeroed: what follows a
// string's terminator is left 0.
void map_encode_cells(const MapCell *cells, size_t count, uint8_t *rec);
// Signature, width and height, then room for the records (zeroed).
std::vector<uint8_t> map_file_header(int width, int height);
// True when one of the cells holds a tile number or value above 255, which the
// file stores as 255 (the editor asks before saving).
bool map_cells_have_numbers_above_255(const MapCell *cells, size_t count);
