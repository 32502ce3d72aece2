// The tile list file on bytes: "V100TILELIST", count, width and height bytes,
// then every tile's pixels column by column. Plain data in and out: the reader
// checks the whole file before it fills anything. Used by the editor's tile list
// load and save (model/files, through model/snapshot) and by gridloom-convert.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum {
    TL_SIG_SIZE = 12,
    TL_OFF_COUNT = 12,
    TL_OFF_WIDTH = 13,
    TL_OFF_HEIGHT = 14,
    TL_HEADER_SIZE = 15,
    TL_MAX_TILES = 255, // the count is one byte
};
extern const char TL_SIGNATURE[TL_SIG_SIZE + 1]; // "V100TILELIST"
// The longest file that can matter: 255 tiles of 64 x 64. Later bytes are ignored.
constexpr size_t TL_MAX_FILE = TL_HEADER_SIZE + size_t(TL_MAX_TILES) * 64 * 64;

enum TileListResult {
    TL_OK = 0,
    TL_CANNOT_OPEN, // the file cannot be opened or read
    TL_INVALID,     // wrong signature, count 0, a side outside 4..64, or too few pixel bytes
    TL_NO_MEMORY,   // the new tiles could not be allocated (the old set is kept)
    TL_TOO_MANY,    // writing: more tiles than a file can hold; nothing is written
    TL_WRITE_FAILED,
};

// The layout checks every reader makes: signature, count 1..255, sides 4..64,
// and every pixel byte present. Gives the count and sides of a valid file.
bool tile_list_check(const uint8_t *data, size_t size, int &count, int &width, int &height);
// Signature, count, width and height, then room for the pixels (zeroed).
std::vector<uint8_t> tile_list_header(int count, int width, int height);

// A tile set as plain data: count tiles of width x height, each column by
// column, one after another as the file holds them.
struct TileSetData {
    int count = 0, width = 0, height = 0;
    std::vector<uint8_t> pixels; // count * width * height bytes
    size_t tile_bytes() const { return size_t(width) * height; }
    // Tile n (1..count).
    const uint8_t *tile(int n) const { return pixels.data() + (n - 1) * tile_bytes(); }
    uint8_t *tile(int n) { return pixels.data() + (n - 1) * tile_bytes(); }
};
// tile_list_check, then the pixels; out changes only on TL_OK.
TileListResult tile_list_parse(const uint8_t *data, size_t size, TileSetData &out);
TileListResult tile_list_read_data(const std::string &native_path, TileSetData &out);
// The file bytes; callers keep count 1..255 and the sides 4..64.
std::vector<uint8_t> tile_list_encode_data(const TileSetData &set);
// TL_OK, TL_TOO_MANY (nothing written), or TL_WRITE_FAILED (bad sides, or the old
// file is as it was).
TileListResult tile_list_write_data(const std::string &native_path, const TileSetData &set);
