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

#include "core/state.h"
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

// dst = dst where see-through, else src; n bytes, 8 at a time.
void lay_row(unsigned char *dst, const unsigned char *src, const unsigned char *see_through, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t d, s, m;
        std::memcpy(&d, dst + i, 8);
        std::memcpy(&s, src + i, 8);
        std::memcpy(&m, see_through + i, 8);
        d = (d & m) | s;
        std::memcpy(dst + i, &d, 8);
    }
    for (; i + 4 <= n; i += 4) {
        uint32_t d, s, m;
        std::memcpy(&d, dst + i, 4);
        std::memcpy(&s, src + i, 4);
        std::memcpy(&m, see_through + i, 4);
        d = (d & m) | s;
        std::memcpy(dst + i, &d, 4);
    }
    for (; i < n; i++)
        dst[i] = static_cast<unsigned char>((dst[i] & see_through[i]) | src[i]);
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
    // Start at the highest plane whose tile hides everything beneath it; with
    // none, at plane 1, drawn as the single-plane view draws it.
    int base = 0;
    for (int p = curdepth; p > 0; p--) {
        int t = shown_tile(cell, p);
        if (t && row_tile(t).kind == KIND_OPAQUE) {
            base = p;
            break;
        }
    }
    int t = shown_tile(cell, base);
    if (t == 0) {
        empty_cell(cx, cy);
    } else {
        const RowTile &r = row_tile(t);
        const unsigned char *pixels = pool.data() + r.at;
        for (int y = 0; y < h; y++)
            std::memcpy(background->line[cy + y] + cx, pixels + y * w, static_cast<size_t>(w));
    }
    for (int p = base + 1; p <= curdepth; p++) {
        int u = shown_tile(cell, p);
        if (u == 0)
            continue;
        const RowTile &r = row_tile(u);
        if (r.kind == KIND_CLEAR)
            continue;
        const unsigned char *pixels = pool.data() + r.at;
        const unsigned char *see_through = pixels + static_cast<size_t>(w) * h;
        for (int y = 0; y < h; y++)
            lay_row(background->line[cy + y] + cx, pixels + y * w, see_through + y * w, w);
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
    background->line[cy][cx] = background->line[cy][cx + 1] = static_cast<unsigned char>(LIGHT_COLOR);
    background->line[cy + 1][cx] = background->line[cy + 1][cx + 1] =
        static_cast<unsigned char>(LIGHT_COLOR);
}
