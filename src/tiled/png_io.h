// PNG pictures in and out for gridloom-convert, through libpng, all in memory:
// the callers read and write the files (formats/file_io), so a picture is
// judged on the same bytes it is decoded from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Rgb8 {
    uint8_t r, g, b;
};

// Pictures larger than this on either side, or holding more pixels in all, are
// refused before anything is allocated.
enum { PNG_MAX_SIDE = 16384 };
constexpr size_t PNG_MAX_PIXELS = size_t(32) << 20;

// An 8-bit indexed PNG with a 256-entry palette; row(y, out) fills row y
// (width bytes), asked for from the top down. transparent (0..255) marks that
// entry see-through (a tRNS chunk); -1 for none.
bool png_encode_indexed(int width, int height, const Rgb8 palette[256],
                        const std::function<void(int, uint8_t *)> &row, std::vector<uint8_t> &out,
                        int transparent = -1);
// An 8-bit RGB PNG of width * height * 3 bytes (for tests and benchmarks).
bool png_encode_rgb(int width, int height, const uint8_t *rgb, std::vector<uint8_t> &out);

// Any PNG, for tests and the fuzz corpus: libpng's colour type and bit depth,
// rows packed as the format stores them (row_bytes each), optionally Adam7
// interlaced; a palette of palette_size entries and tRNS bytes (alpha per
// palette entry; for grey or RGB pictures the 2 or 6 bytes of the key colour).
struct PngParts {
    int width = 0, height = 0, colour_type = 0, bit_depth = 8;
    bool interlaced = false;
    const uint8_t *pixels = nullptr; // height rows of row_bytes
    size_t row_bytes = 0;
    const Rgb8 *palette = nullptr;
    int palette_size = 0;
    const uint8_t *trns = nullptr;
    int trns_size = 0;
};
bool png_encode_parts(const PngParts &parts, std::vector<uint8_t> &out);

bool png_has_signature(const uint8_t *data, size_t size);

struct PngPicture {
    int width = 0, height = 0;
    bool indexed = false; // a palette picture: pixels are its indices
    int palette_size = 0; // entries of the PNG's own palette (indexed only)
    Rgb8 palette[256] = {};
    // The alpha of each palette entry (255 but where a tRNS chunk says less).
    uint8_t palette_alpha[256] = {};
    // Indexed: one index per pixel, each below palette_size. Otherwise red,
    // green, blue per pixel as stored (not laid over anything); grey pictures
    // come as RGB.
    std::vector<uint8_t> pixels;
    // Not indexed: one alpha per pixel when the picture has an alpha channel or
    // a tRNS key colour; empty when every pixel is opaque.
    std::vector<uint8_t> alpha;
};

// The header alone: width, height and whether the picture is indexed. False with
// the reason in why (a sentence fragment such as "not a PNG file").
bool png_read_header(const uint8_t *data, size_t size, PngPicture &out, std::string &why);
// The whole picture, checked to its end (a cut-off file, or a pixel naming an
// entry past the palette, is refused). Only the chunks of the picture itself
// are read (IHDR, PLTE, tRNS, IDAT, IEND); text, profiles and the like are
// skipped unread into memory, and nothing larger than the input is allocated
// for a chunk.
bool png_decode(const uint8_t *data, size_t size, PngPicture &out, std::string &why);
