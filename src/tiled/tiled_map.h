// Maps of the Tiled formats in: a TMX (XML) or TMJ (JSON) map, with its tile
// sets embedded or in TSX / TSJ files and its PNG images, read into the
// editor's plain data: the map (planes and cell attributes), one tile list and
// a palette. Shared by gridloom-convert's import-map and the editor's command
// line; it depends on the plain-data formats only.
//
// What becomes what:
// - tile layers (group layers flattened in order, hidden ones kept), bottom up,
//   become planes 1..10; layers all named "plane N" with N rising (as export
//   names them) keep those planes;
// - the tile list: every tile of every tile set in gid order when they and the
//   baked tiles below number 255 or fewer (tile number = gid minus the gaps
//   between the sets), else only the tiles the map uses unflipped, in gid
//   order; then one tile baked for each distinct gid and flip set the map uses;
// - colours: indexed images whose palettes agree keep their indices and
//   palette; anything else is reduced to 256 colours (or mapped onto a given
//   palette) keeping entries 0 and 252..255 for the interface colours;
// - the hidden object layer "cells" (export's) gives back the cells' flags,
//   values and strings; every other object, property, animation, terrain set
//   and image layer is counted and dropped.
#pragma once

#include <allegro.h>
#include <string>
#include <vector>

#include "formats/map_file.h"
#include "formats/tile_list.h"

struct TiledImportOptions {
    const RGB *palette = nullptr; // map the colours onto this palette; nullptr: reduce
    int transparent = -1;         // the entry see-through pixels go to, -1 none
};

struct TiledImport {
    MapData map;
    TileSetData tiles;
    PALETTE pal;
    std::vector<std::string> reports;  // what was read (lines without a prefix)
    std::vector<std::string> warnings; // what was dropped or changed
    std::vector<std::string> inputs;   // every file read: the map, tile sets, images
};

// Every line here is one line: control bytes of the names a map gives are
// shown escaped (\n, \t, \xNN).
struct TiledError {
    std::string file, what; // the file at fault and one line saying what and why
};

// False with the reason in err (nothing in out is to be used then).
bool tiled_import(const std::string &path, const TiledImportOptions &options, TiledImport &out,
                  TiledError &err);

// True when the name ends in .tmx or .tmj (any case).
bool tiled_is_map_name(const std::string &path);

// Limits on what is read, each refused with its own line before anything of
// its size is allocated.
enum {
    TILED_MAX_LAYERS = 10,      // tile layers (the map's planes)
    TILED_MAX_DEPTH = 64,       // nesting of XML elements or JSON values
    TILED_MAX_GROUP_DEPTH = 32, // group layers within each other
    TILED_MAX_TILESETS = 1024,  // tile sets of one map
};
constexpr size_t TILED_MAX_FILE = size_t(64) << 20;       // a map or tile set file
constexpr size_t TILED_MAX_IMAGE_FILE = size_t(64) << 20; // a PNG image
constexpr size_t TILED_MAX_NODES = size_t(2) << 20;       // XML elements or JSON values
constexpr size_t TILED_MAX_READ = size_t(256) << 20;      // all files of one map together
constexpr size_t TILED_MAX_PIXELS = size_t(64) << 20;     // all its images together
// Cells of all layers' data and chunks together (overlapping chunks count twice).
constexpr size_t TILED_MAX_CELLS = size_t(4) * TILED_MAX_LAYERS * 192 * 192;
