// The recovery copy's bytes: its part files (map, tile set, palette) and its
// state file, encoded and decoded as plain data. No files are touched here: the
// folder, its lock and the writing are model/recovery_files.
//
// A copy is one folder: "state" names the part files of one complete state
// ("map-<n>.rec", "tiles-<n>.rec", "palette-<n>.rec", n counting up) with their
// sizes and check sums (see model/recovery_files.h for how they are written).
#pragma once

#include <allegro.h>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formats/map_file.h"
#include "formats/tile_list.h"

enum { RECOVERY_MAP = 0, RECOVERY_TILES = 1, RECOVERY_PALETTE = 2, RECOVERY_PARTS = 3 };

// The small facts beside the parts: where the user was and what was chosen.
struct RecoveryInfo {
    int drive = 3;
    std::string dir; // native path of that drive's current directory
    int curtile = 1, curdepth = 0;
    int curmap_x = 1, curmap_y = 1, xchosen = 0, ychosen = 0;
    std::vector<std::pair<std::string, std::string>> names; // the names last used
};

// One complete editing state (the map with all 192 x 192 cells).
struct RecoveryState {
    MapData map;
    TileSetData tiles;
    PALETTE pal;
    RecoveryInfo info;
};

// What the state file says.
struct RecoveryManifest {
    unsigned long long generation = 0; // the last part number used
    std::string part_file[RECOVERY_PARTS];
    uint64_t part_size[RECOVERY_PARTS] = {0, 0, 0};
    uint64_t part_hash[RECOVERY_PARTS] = {0, 0, 0}; // of the part's content
    // Content of each part when it was last saved or loaded; unsaved: differs.
    uint64_t saved_hash[RECOVERY_PARTS] = {0, 0, 0};
    bool unsaved[RECOVERY_PARTS] = {false, false, false};
    RecoveryInfo info;
    bool any_unsaved() const { return unsaved[0] || unsaved[1] || unsaved[2]; }
};

// 64-bit check sum (not a defence against a forger; a torn or foreign file).
uint64_t recovery_hash(const uint8_t *data, size_t size);

// Part files: a header ("GLRECOVR", kind, version, payload size), the payload
// and a check sum of everything before it. content_hash gets the payload's hash.
enum { RECOVERY_PART_HEADER = 24, RECOVERY_PART_TRAILER = 8 };
// The largest part a reader takes (4096 tiles of 64 x 64) and the largest state file.
extern const size_t RECOVERY_PART_MAX;
extern const size_t RECOVERY_MANIFEST_MAX;
// The state file's key of each part, which also starts its part files' names.
extern const char *const RECOVERY_PART_KEY[RECOVERY_PARTS];
// The map part holds only the cells that differ from a cleared cell (a map of
// tiles alone: 44 bytes a cell, a cleared map none); recovery_encode_map takes
// a MapData of all 192 x 192 cells (any other stands for a cleared map), and
// recovery_encode_map_columns the map's own columns, MAP_MAX pointers to
// MAP_MAX cells each, nullptr for a column all cleared (the live map, without
// a copy of its 6.9 MB between). Both give the same bytes for the same cells.
std::vector<uint8_t> recovery_encode_map(const MapData &map, uint64_t *content_hash);
std::vector<uint8_t> recovery_encode_map_columns(int width, int height,
                                                 const MapCell *const *columns,
                                                 uint64_t *content_hash);
std::vector<uint8_t> recovery_encode_tiles(const TileSetData &tiles, uint64_t *content_hash);
std::vector<uint8_t> recovery_encode_palette(const RGB *pal, uint64_t *content_hash);
// The whole file checked (header, size, sums, sizes in range) before out changes.
bool recovery_decode_map(const std::vector<uint8_t> &bytes, MapData &out);
bool recovery_decode_tiles(const std::vector<uint8_t> &bytes, TileSetData &out);
bool recovery_decode_palette(const std::vector<uint8_t> &bytes, RGB *out);

std::string recovery_encode_manifest(const RecoveryManifest &m);
bool recovery_decode_manifest(const std::string &text, RecoveryManifest &out);

// All three parts of a state encoded, with their content hashes.
struct RecoveryParts {
    std::vector<uint8_t> bytes[RECOVERY_PARTS];
    uint64_t hash[RECOVERY_PARTS] = {0, 0, 0};
};
void recovery_encode_parts(const RecoveryState &s, RecoveryParts &out);
