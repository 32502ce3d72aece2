// Helpers shared by the tests: a fresh editor state in a temporary directory,
// scratch files and folders, and small tile sets, maps and pictures to test with.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "formats/map_file.h"
#include "formats/tile_list.h"

// Runs initialize() on the scripted platform with the process in a new empty
// temporary directory (which becomes the start-up directory). Returns that path.
std::string start_editor_in_temp_dir();
// A new empty temporary directory.
std::string make_temp_dir();
// Write / read a whole file.
void write_file(const std::string &path, const std::string &bytes);
std::string read_file(const std::string &path);
void write_bytes(const std::string &path, const std::vector<uint8_t> &bytes);
std::vector<uint8_t> read_bytes(const std::string &path);

// Out of memory on demand: after n more allocations through the non-throwing
// new[] (the one the tile helpers use), every further one returns nullptr, until
// this is called again with n < 0 (the default: never fail).
void fail_nothrow_new_after(int n);
// The same for the throwing new (the one std::vector and std::string use): after
// n more allocations it throws std::bad_alloc, until called again with n < 0.
// Allocations made inside the non-throwing new[] count only against its own limit.
void fail_new_after(int n);

// The tile set becomes n tiles of w x h, pixel (x, y) of tile k (1..n) holding
// pixel(k, x, y); tile `current` current. The old tiles are freed.
void make_tile_set(int n, int w, int h,
                   const std::function<unsigned char(int k, int x, int y)> &pixel, int current = 1);
// The tile set becomes n tiles of size x size, tile k filled with the value k
// (modulo 256); tile 1 current.
void make_tile_set(int n, int size);

// Writes a 4 x 4 PCX picture of one colour with the palette (Allegro's writer);
// 0, or non-zero when it could not be written.
struct RGB;
int write_pcx_picture(const std::string &path, const RGB *pal, int colour = 3);

// True when the message box on the screen shows exactly this text (the box is
// sized by its text; the text is drawn in BLACK on the box face).
bool box_shows(const char *message);
// Script steps for the file selector: erase the name field, type a name, Enter.
void give_name(const std::string &name);

// The names in a directory, those starting with "." left out.
std::set<std::string> files_in(const std::string &dir);
// A map of w x h cleared cells, as plain data.
MapData cleared_map(int w, int h);
// n tiles of w x h, as plain data, each pixel a different step of one pattern.
TileSetData pattern_tiles(int n, int w, int h);
