// Palette files on bytes: the program's own 779-byte file ("V100PALETTE", then
// 256 reds, 256 greens, 256 blues) and raw 768-byte files (256 RGB triplets).
// Called by load_palette / save_palette (app/palette.cpp).
#pragma once

#include <allegro.h>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Layout of both kinds. Components are on the palette's 0..63 scale, stored
// unscaled; bytes above 63 are kept as they are.
enum {
    PAL_RAW_SIZE = 768, // 256 x (red, green, blue)
    PAL_SIG_SIZE = 11,
    PAL_RED_OFFSET = 11, // then 256 greens at 267, 256 blues at 523
    PAL_GREEN_OFFSET = 267,
    PAL_BLUE_OFFSET = 523,
    PAL_FILE_SIZE = 779,
};
extern const char PAL_SIGNATURE[PAL_SIG_SIZE + 1]; // "V100PALETTE"

enum PaletteResult {
    PAL_OK = 0,
    PAL_CANNOT_OPEN, // the file cannot be opened or read in full
    PAL_INVALID,     // a palette file without the exact signature
    PAL_NO_KIND,     // read_any: a size of no kind (under 768, or 769..778)
    PAL_BAD_PICTURE, // read_any: a larger file that is no PCX picture with a palette
};

// Decode exactly one kind from bytes into pal (red, green, blue of all 256 entries;
// the filler byte is not touched). pal changes only on PAL_OK.
PaletteResult palette_decode_raw(const uint8_t *data, size_t size, RGB *pal);
PaletteResult palette_decode_file(const uint8_t *data, size_t size, RGB *pal);

// Reads the file at a native path as the kind its size says (PAL_RAW_SIZE or
// PAL_FILE_SIZE); a file that does not hold that many bytes is PAL_CANNOT_OPEN.
PaletteResult palette_read_file(const std::string &native_path, size_t kind_size, RGB *pal);

// The 779-byte palette file for pal.
std::vector<uint8_t> palette_encode(const RGB *pal);
// Writes a palette file (new file, then renamed over the old one); 0 or non-zero.
int palette_write_file(const std::string &native_path, const RGB *pal);

// Any palette the editor reads, as its size says: a raw palette (768), a palette
// file (779) or the palette of a PCX picture (larger). The file is read once and
// judged on those bytes. pal changes only on PAL_OK.
PaletteResult palette_read_any_file(const std::string &native_path, RGB *pal);
