// The tile colours of tile_colours.h, kept for the tile set and palette they
// were made from.
#include "model/tile_colours.h"

#include <cstdint>
#include <vector>

#include "model/changes.h"
#include "model/state.h"

namespace
{

struct Made {
    bool valid = false;
    unsigned long tiles = 0, palette = 0;
    int count = 0, width = 0, height = 0;
    bool operator==(const Made &o) const
    {
        return valid == o.valid && tiles == o.tiles && palette == o.palette && count == o.count &&
               width == o.width && height == o.height;
    }
};

Made made;
std::vector<uint8_t> colours; // [t], t = 1..count
std::vector<uint8_t> zero;    // [t]: 1 when every pixel is index 0

Made now()
{
    Made m;
    m.valid = true;
    m.tiles = changes_serial(PART_TILES);
    m.palette = changes_serial(PART_PALETTE);
    m.count = numtiles;
    m.width = tilesize_x;
    m.height = tilesize_y;
    return m;
}

} // namespace

int nearest_entry(long long r, long long g, long long b, long long count)
{
    // The distance to the mean times count squared: whole numbers, no rounding.
    int best = 0;
    long long best_d = -1;
    for (int i = 0; i < PAL_SIZE; i++) {
        const long long dr = r - count * (global_pal[i].r & 63);
        const long long dg = g - count * (global_pal[i].g & 63);
        const long long db = b - count * (global_pal[i].b & 63);
        const long long d = dr * dr + dg * dg + db * db;
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

void tile_colours_update()
{
    const Made m = now();
    if (m == made)
        return;
    colours.assign(size_t(numtiles) + 1, 0);
    zero.assign(size_t(numtiles) + 1, 1);
    const size_t n = size_t(tilesize_x) * tilesize_y;
    for (int t = 1; t <= numtiles; t++) {
        const unsigned char *p = tile_array[t];
        if (!p)
            continue;
        // How many pixels of each index, then the sums over the palette.
        uint32_t hist[PAL_SIZE] = {};
        for (size_t i = 0; i < n; i++)
            hist[p[i]]++;
        long long r = 0, g = 0, b = 0;
        for (int i = 0; i < PAL_SIZE; i++) {
            r += (long long)hist[i] * (global_pal[i].r & 63);
            g += (long long)hist[i] * (global_pal[i].g & 63);
            b += (long long)hist[i] * (global_pal[i].b & 63);
        }
        colours[size_t(t)] = static_cast<uint8_t>(nearest_entry(r, g, b, (long long)n));
        zero[size_t(t)] = hist[0] == n;
    }
    made = m;
}

int tile_colour(int t)
{
    return t > 0 && size_t(t) < colours.size() ? colours[size_t(t)] : 0;
}

bool tile_all_zero(int t)
{
    return t <= 0 || size_t(t) >= zero.size() || zero[size_t(t)];
}

void tile_colours_forget()
{
    made = Made();
}
