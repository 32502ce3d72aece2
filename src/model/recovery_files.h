// The recovery copy on disk: its part files (map, tile set, palette), its state
// file, and the folder they live in with its lock. Plain data in and out; the
// editor side (app/recovery) decides when to write and what to ask.
//
// A copy is one folder: "state" names the part files of one complete state
// ("map-<n>.rec", "tiles-<n>.rec", "palette-<n>.rec", n counting up) with their
// sizes and check sums. A write puts new part files beside the old ones, then
// replaces "state" (the one step that makes the new state the copy), then removes
// the part files it no longer names. Killed at any moment, the folder holds the
// older or the newer complete state; files no state names are left-overs.
#pragma once

#include <allegro.h>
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

// ---- the folder --------------------------------------------------------------

// The folder of the copies: <state folder>/recovery, or, with no home or when
// that cannot be made, .gridloom-recovery in start_dir; "" when neither can.
std::string recovery_root(const std::string &start_dir);

// A copy's folder, held by this process with a lock (flock) on its "lock" file.
struct RecoverySlot {
    std::string dir;
    int lock_fd = -1;
};
// Takes a folder under root that no running editor holds: the root itself for
// the first editor, root/editor-2, -3 ... for more at once. Of the free ones it
// prefers one whose copy holds unsaved work. False when none can be made.
bool recovery_claim(const std::string &root, RecoverySlot &out);
void recovery_release(RecoverySlot &slot);
// True while some process holds the folder's lock.
bool recovery_held(const std::string &dir);

enum RecoveryRead { RECOVERY_NONE, RECOVERY_FOUND, RECOVERY_DAMAGED };
// Reads the copy in a folder: NONE when there is no state file, FOUND with the
// state and manifest filled, DAMAGED when the state file or a part it names is
// missing, cut short, oversized or foreign.
RecoveryRead recovery_read(const std::string &dir, RecoveryState &state, RecoveryManifest &m);
// Removes what no state file names: left-overs of a write that was cut off
// (part files, temporary files). Only names the copy itself uses are touched.
void recovery_tidy(const std::string &dir, const RecoveryManifest *m);
// Moves the copy's files (the state file, the part files, and with everything
// also unnamed ones) into root/<where>/<date-time>/, keeping the last `keep` such
// folders there. Returns the new folder, or "" when nothing was moved.
std::string recovery_move_aside(const std::string &dir, const std::string &root, const char *where,
                                int keep, bool everything);

// Writes the parts whose content differs from what m names, then the state file,
// then removes the part files m no longer names; m is updated to the new copy.
// A part whose bytes are empty keeps the part file m names (-1 when it names none).
// m.saved_hash and the info are written as they stand in m (the caller sets them).
// 0, or -1 with the folder and m as they were (new part files removed again).
struct RecoveryParts {
    std::vector<uint8_t> bytes[RECOVERY_PARTS];
    uint64_t hash[RECOVERY_PARTS] = {0, 0, 0};
};
void recovery_encode_parts(const RecoveryState &s, RecoveryParts &out);
int recovery_write(const std::string &dir, const RecoveryParts &parts, RecoveryManifest &m);
