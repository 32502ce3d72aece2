// Colours of tile art on their way into a palette: the 6-bit palette scale and
// 8 bits, the interface colours the editor keeps in entries 0 and 252..255, and
// the two ways true-colour pixels get indices: a reduction to 256 colours with
// libimagequant, or a mapping onto a given palette. Shared by gridloom-convert's
// import of PNG sheets and the reader of Tiled maps.
#pragma once

#include <allegro.h>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/tile_list.h"
#include "tiled/png_io.h"

// 6-bit palette components (masked to 0..63 as the editor shows them) to 8 bits,
// c * 255 / 63 rounded, and back, c * 63 / 255 rounded.
inline uint8_t scale_6_to_8(unsigned c)
{
    return uint8_t(((c & 63) * 255 + 31) / 63);
}
inline uint8_t scale_8_to_6(unsigned c)
{
    return uint8_t((c * 63 + 127) / 255);
}
void palette_to_rgb8(const RGB *pal, Rgb8 out[256]);

// The interface colours the editor forces into entries 0 and 252..255 of every
// palette it loads, on the palette's 0..63 scale.
struct InterfaceColour {
    int index;
    uint8_t r, g, b;
};
extern const InterfaceColour INTERFACE_COLOURS[5];

// Pixels as palette indices, and the palette (0..63) they index.
struct Indexed {
    std::vector<uint8_t> pixels;
    PALETTE pal;
};

// Pixels as RGB, and which of them are see-through (empty: none).
struct Colours {
    std::vector<uint8_t> rgb;
    std::vector<bool> clear;
    bool see_through(size_t i) const { return !clear.empty() && clear[i]; }
};

// The distinct colours of the visible pixels.
long count_colours(const Colours &c);
// Mean distance in RGB (0..255 a component) between the visible pixels and
// their indexed form shown through the palette.
double mean_error(const Colours &colours, const Indexed &ix);
// The distance in RGB between two colours.
double colour_distance(const Rgb8 &a, const Rgb8 &b);

// The entry of a palette of palette_size entries nearest to entry `from` among
// those not reserved (not an interface entry, not the see-through one, not
// past the palette), and its distance in best_d.
int colours_nearest_free_entry(const Rgb8 *pal8, int from, int palette_size, int transparent,
                               double &best_d);

// Maps RGB pixels onto a palette as the editor shows it (interface colours
// primed), see-through pixels onto entry transparent, which no other colour takes.
Indexed colours_map_onto(const Colours &colours, const RGB *given, int transparent);

// Reduces the RGB pixels of a width x height picture to 256 colours. The
// interface colours keep their entries (0, 252..255), the picture's colours
// take 1..251; see-through pixels go to entry transparent (when not -1), which
// no other colour takes. False with the reason in why when libimagequant fails.
bool colours_reduce(const Colours &colours, int width, int height, int transparent, Indexed &out,
                    std::string &why);

// The indexed strip of count tiles of tw x th, one under the other (strip pixel
// (x, k * th + y) is pixel (x, y) of tile k), as a tile set: each tile column by
// column, as the tile list holds it.
TileSetData colours_strip_tiles(const Indexed &ix, int count, int tw, int th);
