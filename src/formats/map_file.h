// The map data file on bytes: "V100MAPDATA", width and height bytes, then one
// 74-byte record per cell in use, column by column. Readers check the whole file
// before touching the map. Called by the map screen's load and save commands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/state.h"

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
constexpr size_t MAP_MAX_FILE = MAP_HEADER_SIZE + size_t(MAP_RECORD_SIZE) * 192 * 192;

enum MapResult {
    MAP_OK = 0,
    MAP_CANNOT_OPEN, // the file cannot be opened or read
    MAP_INVALID,     // wrong signature, a size outside 4..192, or too few cell bytes
};

// Checks the bytes, then clears all 192 x 192 cells and fills mapinfo, mapsize_x
// and mapsize_y. On MAP_INVALID nothing has changed.
MapResult map_decode(const uint8_t *data, size_t size);
// The file bytes for the cells in use.
std::vector<uint8_t> map_encode();

// True when a cell in use holds a tile number or value above 255, which the
// file stores as 255 (the caller asks before saving).
bool map_has_numbers_above_255();

// Reads the map file at a native path (nothing changes unless MAP_OK).
MapResult map_read_file(const std::string &native_path);
// Writes the map (new file, then renamed over the old one). 0, or non-zero on any
// failure, with the old file as it was.
int map_write_file(const std::string &native_path);

// A map as plain data, for programs other than the editor: the cells in use,
// column by column, as the file holds them (cell (x, y) is cells[x * height + y]).
struct MapData {
    int width = 0, height = 0;
    std::vector<MapCell> cells;
    const MapCell &at(int x, int y) const { return cells[size_t(x) * height + y]; }
    MapCell &at(int x, int y) { return cells[size_t(x) * height + y]; }
};
// The same checks as map_decode; out changes only on MAP_OK.
MapResult map_parse(const uint8_t *data, size_t size, MapData &out);
// The file bytes of a map (width and height 4..192, cells.size() == width * height).
std::vector<uint8_t> map_encode_data(const MapData &map);
MapResult map_read_data(const std::string &native_path, MapData &out);
