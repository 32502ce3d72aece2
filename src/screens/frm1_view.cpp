// frm1: the map screen's two optional views, both off at start: all planes
// (L), which draws planes 1 up to the current one bottom up, palette index 0 of
// the upper planes see-through; and the cell markers (D), a 2 x 2 dot on every
// cell whose flags, values or string differ from a cleared cell. frm1_redraw
// calls in here for each view cell while a view is on.
//
// Sections: state and toggles | tiles as rows | one cell of the all-planes view |
//           markers
#include <cstdint>
#include <cstring>
#include <vector>

#include "model/state.h"
#include "screens/frm1.h"

int frm1_allplanes = 0;
int frm1_markers = 0;

// --- state and toggles -----------------------------------------------------

void frm1_toggleplanes()
{
    frm1_allplanes = frm1_allplanes ? 0 : 1;
    frm1_redraw();
}

void frm1_togglemarkers()
{
    frm1_markers = frm1_markers ? 0 : 1;
    frm1_redraw();
}

// --- tiles as rows ---------------------------------------------------------
// A tile is stored column by column; the view lays planes over each other a
// row at a time, so every tile a redraw meets is turned once per redraw into
// rows of pixels and rows of a mask (0xff where the pixel is see-through). A
// redraw takes the tiles as they are now: nothing is kept between redraws
// that a change of a tile could leave stale.

namespace
{

enum Kind : unsigned char {
    KIND_CLEAR,  // every pixel index 0: draws nothing over a lower plane
    KIND_OPAQUE, // no pixel index 0: hides everything beneath it
    KIND_MIXED,
};

struct RowTile {
    unsigned stamp = 0; // the redraw it was made for
    size_t at = 0;      // its pixels in `pool`, then as many mask bytes
    Kind kind = KIND_CLEAR;
};

std::vector<RowTile> row_tiles(MAX_TILES + 1);
std::vector<unsigned char> pool;
unsigned stamp_now = 0;

// Tile t (1..numtiles, with an image) as rows, made at its first use in this redraw.
const RowTile &row_tile(int t)
{
    RowTile &r = row_tiles[static_cast<size_t>(t)];
    if (r.stamp == stamp_now)
        return r;
    const int w = tilesize_x, h = tilesize_y;
    const size_t n = static_cast<size_t>(w) * h;
    r.stamp = stamp_now;
    r.at = pool.size();
    pool.resize(pool.size() + 2 * n);
    unsigned char *pixels = pool.data() + r.at, *see_through = pixels + n;
    const unsigned char *tile = tile_array[t];
    size_t clear = 0;
    for (int x = 0; x < w; x++)
        for (int y = 0; y < h; y++) {
            unsigned char p = tile[x * h + y];
            pixels[y * w + x] = p;
            see_through[y * w + x] = p ? 0x00 : 0xff;
            clear += p == 0;
        }
    r.kind = clear == n ? KIND_CLEAR : clear == 0 ? KIND_OPAQUE : KIND_MIXED;
    return r;
}

// The tile number a cell shows in plane p, 0 for none (as the single-plane view).
int shown_tile(const MapCell &cell, int p)
{
    int t = cell.plane[p];
    return t > 0 && t <= numtiles && tile_array[t] ? t : 0;
}

// dst = dst where see-through, else src, for one word of W bytes.
template <typename W>
inline void lay_word(unsigned char *dst, const unsigned char *src, const unsigned char *see_through)
{
    W d, s, m;
    std::memcpy(&d, dst, sizeof d);
    std::memcpy(&s, src, sizeof s);
    std::memcpy(&m, see_through, sizeof m);
    d = (d & m) | s;
    std::memcpy(dst, &d, sizeof d);
}

// A whole tile laid over the cell at (cx, cy) of `background`, a row at a time
// in words of 8 bytes, else 4 (the widths a tile set mostly has), else bytes.
void lay_tile(int cx, int cy, const unsigned char *src, const unsigned char *see_through)
{
    const int w = tilesize_x, h = tilesize_y;
    if (w % 8 == 0) {
        for (int y = 0; y < h; y++, src += w, see_through += w) {
            unsigned char *dst = background->line[cy + y] + cx;
            for (int i = 0; i < w; i += 8)
                lay_word<uint64_t>(dst + i, src + i, see_through + i);
        }
    } else if (w % 4 == 0) {
        for (int y = 0; y < h; y++, src += w, see_through += w) {
            unsigned char *dst = background->line[cy + y] + cx;
            for (int i = 0; i < w; i += 4)
                lay_word<uint32_t>(dst + i, src + i, see_through + i);
        }
    } else {
        for (int y = 0; y < h; y++, src += w, see_through += w) {
            unsigned char *dst = background->line[cy + y] + cx;
            for (int i = 0; i < w; i++)
                dst[i] = static_cast<unsigned char>((dst[i] & see_through[i]) | src[i]);
        }
    }
}

} // namespace

void frm1_view_begin()
{
    stamp_now++;
    if (stamp_now == 0) { // wrapped: no old stamp may match again
        for (RowTile &r : row_tiles)
            r.stamp = 0;
        stamp_now = 1;
    }
    pool.clear();
}

// --- one cell of the all-planes view -----------------------------------------

void frm1_planes_cell(const MapCell &cell, int cx, int cy, void (*empty_cell)(int cx, int cy))
{
    const int w = tilesize_x, h = tilesize_y;
    const size_t n = static_cast<size_t>(w) * h;
    // From the current plane down to the first tile that hides everything
    // beneath it (or to plane 1): the tiles to lay, top first. The lowest one
    // is drawn as the single-plane view draws it.
    size_t upper[NUM_PLANES]; // pool offsets of the tiles above the lowest
    int count = 0;
    int base = 0;
    for (int p = curdepth; p > 0; p--) {
        int t = shown_tile(cell, p);
        if (t == 0)
            continue;
        const RowTile &r = row_tile(t);
        if (r.kind == KIND_OPAQUE) {
            base = t;
            break;
        }
        if (r.kind == KIND_MIXED)
            upper[count++] = r.at;
    }
    if (base == 0)
        base = shown_tile(cell, 0);
    if (base == 0) {
        empty_cell(cx, cy);
    } else {
        const size_t at = row_tile(base).at; // may grow the pool: before pool.data()
        const unsigned char *pixels = pool.data() + at;
        for (int y = 0; y < h; y++)
            std::memcpy(background->line[cy + y] + cx, pixels + y * w, static_cast<size_t>(w));
    }
    // Every tile of the cell is made by now: the pool no longer moves.
    const unsigned char *pool_at = pool.data();
    while (count > 0) {
        const unsigned char *pixels = pool_at + upper[--count];
        lay_tile(cx, cy, pixels, pixels + n);
    }
}

// --- markers -----------------------------------------------------------------

bool frm1_cell_has_data(const MapCell &cell)
{
    static const char cleared_flags[] = "abcdefghijklmnopqrstuvwxyz";
    if (std::memcmp(cell.flag, cleared_flags, NUM_FLAGS) != 0)
        return true;
    for (int i = 0; i < NUM_VALUES; i++)
        if (cell.value[i] != 0)
            return true;
    return std::strncmp(cell.string, "(null)", STRING_MAX) != 0;
}

void frm1_marker(int cx, int cy)
{
    background->line[cy][cx] = background->line[cy][cx + 1] =
        static_cast<unsigned char>(LIGHT_COLOR);
    background->line[cy + 1][cx] = background->line[cy + 1][cx + 1] =
        static_cast<unsigned char>(LIGHT_COLOR);
}
