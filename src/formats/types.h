// The plain types and limits the files and the editor share: one map cell with
// its planes and attributes (and which bits of its words they are), the map's
// and the tiles' size limits, the most tiles the editor's set holds. No state;
// included by the readers and writers and by the editing state (model/state.h).
#pragma once

#include <cstdint>

enum {
    MAP_MIN = 4,
    MAP_MAX = 192, // the map array is always 192 x 192 cells
    NUM_PLANES = 10,
    NUM_FLAGS = 26,
    NUM_VALUES = 26,
    STRING_BYTES = 16, // at most 12 characters; the last four bytes stay zero
    STRING_MAX = 12,
    TILE_MIN = 4,
    TILE_MAX = 64,
    MAX_TILES = 4096, // tiles in the editor's set (a tile list file holds 255)
};

struct MapCell {
    int32_t plane[NUM_PLANES]; // tile number per plane, 0 = no tile
    char flag[NUM_FLAGS];      // 'a' + i, its case is the flag's state
    int32_t value[NUM_VALUES];
    char string[STRING_BYTES];
};

// One cell to the cleared state: no tile in any plane, every flag off (its
// letter in lower case), values 0, the string "(null)".
void clear_cell(MapCell &cell);

// A cell as 32-bit words (the undo history's cell records and the recovery
// copy's map part compare and keep cells word by word), and per word the bits
// that belong to a field: the padding bytes after the flags carry nothing, so
// two cells that differ only there are the same cell.
enum { MAP_CELL_WORDS = sizeof(MapCell) / 4 };
const uint32_t *map_cell_field_bits();
