// What the commands of gridloom-convert share: the failure that ends a command
// (one line naming the file), reading the editor's files with their messages,
// the palette scales and the text of cells in UTF-8.
#pragma once

#include <allegro.h>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "formats/file_io.h"
#include "formats/map_file.h"
#include "formats/tile_list.h"
#include "tiled/colours.h"
#include "tiled/png_io.h"

// Thrown inside a command and caught once in convert_main: "gridloom-convert:
// FILE: WHAT" on stderr and status 1.
struct ConvertFailure {
    std::string file, what;
};
[[noreturn]] void convert_fail(const std::string &file, const std::string &what);

MapData convert_read_map(const std::string &path);
// The map file's bytes, checked as a whole map file (its width and height given).
std::vector<uint8_t> convert_read_map_bytes(const std::string &path, int &width, int &height);
TileSetData convert_read_tiles(const std::string &path);
// Any palette the editor reads (palette file, raw palette, PCX picture).
void convert_read_palette(const std::string &path, RGB *pal);
// Writes every file or none (see file_replace_all). Refuses, writing nothing,
// when an output is one of the inputs (an existing file under any name).
void convert_write_all(const std::vector<FileOut> &files, const std::vector<std::string> &inputs);

// Cell text bytes as UTF-8: printable ASCII as it is, bytes 128..255 as the
// Latin-1 characters of the same number, control bytes as the Unicode control
// pictures (U+2401.., U+2421), so the text is valid in XML and JSON and nothing
// is lost. Stops at a zero byte (the string) or takes all n bytes, a zero byte
// as U+2400 (the flags).
std::string cell_text_utf8(const char *bytes, size_t n, bool stop_at_zero);

// A path's directory part with its slash ("" for none), and its file name
// without the extension.
std::string path_dir(const std::string &path);
std::string path_stem(const std::string &path);
// The path with its extension (if any) replaced by ext (".tmx").
std::string path_with_ext(const std::string &path, const std::string &ext);
