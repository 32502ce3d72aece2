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
// (width bytes), asked for from the top down.
bool png_encode_indexed(int width, int height, const Rgb8 palette[256],
                        const std::function<void(int, uint8_t *)> &row, std::vector<uint8_t> &out);
// An 8-bit RGB PNG of width * height * 3 bytes (for tests and benchmarks).
bool png_encode_rgb(int width, int height, const uint8_t *rgb, std::vector<uint8_t> &out);

bool png_has_signature(const uint8_t *data, size_t size);

struct PngPicture {
    int width = 0, height = 0;
    bool indexed = false; // a palette picture: pixels are its indices
    int palette_size = 0; // entries of the PNG's own palette (indexed only)
    Rgb8 palette[256] = {};
    // Indexed: one index per pixel. Otherwise red, green, blue per pixel, any
    // alpha laid over black; grey pictures come as RGB.
    std::vector<uint8_t> pixels;
};

// The header alone: width, height and whether the picture is indexed. False with
// the reason in why (a sentence fragment such as "not a PNG file").
bool png_read_header(const uint8_t *data, size_t size, PngPicture &out, std::string &why);
// The whole picture, checked to its end (a cut-off file is refused).
bool png_decode(const uint8_t *data, size_t size, PngPicture &out, std::string &why);
