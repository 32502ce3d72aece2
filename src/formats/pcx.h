// The one way PCX pictures are read: the whole file is checked in memory before
// Allegro decodes that same buffer, so a hostile or truncated file is refused
// instead of overflowing or hanging the decoder. Used by the tile import and by
// load_palette for palettes taken from pictures; pcx_save for the tile export.
#pragma once

#include <allegro.h>
#include <cstddef>
#include <cstdint>
#include <string>

// Header layout (128 bytes, little-endian words) and the limits we accept.
enum {
    PCX_HEADER_SIZE = 128,
    PCX_OFF_MANUFACTURER = 0, // 0x0A
    PCX_OFF_ENCODING = 2,     // 1 = RLE
    PCX_OFF_BITS = 3,         // bits per pixel per plane
    PCX_OFF_XMIN = 4,
    PCX_OFF_YMIN = 6,
    PCX_OFF_XMAX = 8,
    PCX_OFF_YMAX = 10,
    PCX_OFF_PLANES = 65,
    PCX_OFF_BYTES_PER_LINE = 66,
    PCX_MANUFACTURER = 0x0A,
    PCX_RLE = 1,
    PCX_MAX_DIM = 4096,    // width and height; the editor itself needs <= 480 x 360
    PCX_MAX_LINE_PAD = 16, // bytes per line may exceed the width by this much
    PCX_PALETTE_MARKER = 0x0C,
    PCX_PALETTE_BYTES = 768, // 256 x (red, green, blue) on the 0..255 scale
};
// Files longer than this are refused unread (a 4096 x 4096 picture needs at most
// about 34 MB even when every byte takes a two-byte run).
constexpr size_t PCX_MAX_FILE = 64u << 20;

enum PcxResult {
    PCX_OK = 0,
    PCX_CANNOT_OPEN,   // missing, not a regular file, unreadable, or above the size cap
    PCX_TOO_SHORT,     // under 128 bytes
    PCX_BAD_HEADER,    // manufacturer or encoding byte
    PCX_NOT_8BIT,      // not 8 bits in exactly one plane
    PCX_BAD_SIZE,      // xmax < xmin, ymax < ymin, or a side above PCX_MAX_DIM
    PCX_BAD_LINE,      // bytes per line not from the width to the width + 16
    PCX_TRUNCATED,     // the image data ends inside a line
    PCX_NO_PALETTE,    // no 0x0C marker with 768 bytes at the end or right after the image data
    PCX_DECODE_FAILED, // the decoder failed or gave a bitmap other than the header's
};

struct PcxInfo {
    int width, height;
    int bytes_per_line;
    size_t data_end;   // offset just past the image data
    bool has_palette;  // a PCX_PALETTE_MARKER with 768 bytes after it, at or after data_end
    size_t palette_at; // offset of that marker: the file's last 769 bytes when they
                       // hold it, else data_end
};

// The picture's size from the header alone (its signature, 8 bits in one plane,
// xmax >= xmin, ymax >= ymin), without the 4096 cap: PCX_OK with width and
// height, or the header's fault. For callers that judge a size before decoding.
PcxResult pcx_header_size(const uint8_t *data, size_t size, int *width, int *height);
// Checks a whole file held in memory; fills info (when given) on PCX_OK.
PcxResult pcx_check(const uint8_t *data, size_t size, bool need_palette, PcxInfo *info);

// Checks and decodes bytes: an 8-bit bitmap of the header's size, or nullptr with
// the reason in *why (when given). pal_out (may be null) receives the picture's
// palette on the 0..63 scale only on success.
BITMAP *pcx_decode(const uint8_t *data, size_t size, bool need_palette, RGB *pal_out,
                   PcxResult *why = nullptr);

// A picture from a file at a native path, for the tile import; nullptr on any failure.
BITMAP *pcx_load_checked(const std::string &native_path, RGB *pal_out, PcxResult *why = nullptr);
// Only the 256-colour palette of a picture (which must have one): PCX_OK with
// pal_out filled, or the failure with pal_out untouched.
PcxResult pcx_load_palette_checked(const std::string &native_path, RGB *pal_out);

// Allegro's PCX writer indexes a 64-entry table with each component: mask to 0..63.
void pcx_mask_palette(const RGB *in, RGB *out);
// Writes an 8-bit bitmap as a PCX file with the masked palette (new file, then
// renamed over the old one); an odd width gets one pad byte 0 at each line's end,
// so bytes per line is even. 0 or non-zero.
int pcx_save(const std::string &native_path, BITMAP *bmp, const RGB *pal);
