// Draws README's pictures of the edge sets from the sample tile set: for the
// 16-tile and the 47-tile set, each place of the set (+0, +1, ...) with the
// neighbours it joins and the sample's tile there; and a small map painted with
// both sets by the editor's own rules (model/edges). Run from the source tree:
//   make_edge_docs DATA_DIR OUT_DIR   (reads sample.tl and default.pl in DATA_DIR,
// writes OUT_DIR/edges-16.png, edges-47.png and edges-map.png)
#include <allegro.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "formats/file_io.h"
#include "formats/palette_file.h"
#include "formats/tile_list.h"
#include "model/edges.h"
#include "model/state.h"
#include "tiled/png_io.h"

namespace
{

// The sample set's places (tools/make_sample.cpp): grass, then the two edge sets.
const int GRASS = 1, EDGE16_FIRST = 27, EDGE47_FIRST = 43;

// A picture in RGB, drawn on by the helpers below.
struct Picture {
    int w, h;
    std::vector<uint8_t> rgb;
    Picture(int w_, int h_, Rgb8 c) : w(w_), h(h_), rgb(size_t(w_) * h_ * 3) { box(0, 0, w, h, c); }
    void set(int x, int y, Rgb8 c)
    {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        uint8_t *p = &rgb[(size_t(y) * w + x) * 3];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }
    void box(int x, int y, int bw, int bh, Rgb8 c)
    {
        for (int j = y; j < y + bh; j++)
            for (int i = x; i < x + bw; i++)
                set(i, j, c);
    }
};

PALETTE pal;
TileSetData set;
BITMAP *text_bitmap = nullptr;

Rgb8 entry(int i)
{
    auto up = [](unsigned v) { return uint8_t(((v & 63) * 255 + 31) / 63); };
    return Rgb8{up(pal[i].r), up(pal[i].g), up(pal[i].b)};
}

void tile(Picture &p, int n, int x, int y)
{
    const uint8_t *px = set.tile(n);
    for (int i = 0; i < set.width; i++)
        for (int j = 0; j < set.height; j++)
            p.set(x + i, y + j, entry(px[i * set.height + j])); // column by column
}

// Text in the editor's 8 x 8 font.
void text(Picture &p, const std::string &s, int x, int y, Rgb8 c)
{
    clear_to_color(text_bitmap, 0);
    textout_ex(text_bitmap, font, s.c_str(), 0, 0, 1, -1);
    for (int i = 0; i < int(s.size()) * 8 && i < text_bitmap->w; i++)
        for (int j = 0; j < 8; j++)
            if (getpixel(text_bitmap, i, j))
                p.set(x + i, y + j, c);
}

const Rgb8 BACK{48, 48, 48}, INK{235, 235, 235}, JOINS{40, 90, 230}, CENTRE{20, 40, 140},
    APART{40, 150, 40}, IGNORED{110, 110, 110}, LINE{0, 0, 0};

// One place of a set: its number, its neighbours on a 3 x 3 grid (blue: joins,
// the same terrain; green: another terrain; grey: not looked at), its tile.
const int PANEL_W = 84, PANEL_H = 54, CELL = 10;

void panel(Picture &p, int x, int y, int place, int first, const int around[3][3])
{
    text(p, "+" + std::to_string(place), x + 4, y + 3, INK);
    p.box(x + 4, y + 14, 3 * CELL + 1, 3 * CELL + 1, LINE);
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) {
            Rgb8 col = r == 1 && c == 1    ? CENTRE
                       : around[r][c] == 1 ? JOINS
                       : around[r][c] == 0 ? APART
                                           : IGNORED;
            p.box(x + 5 + c * CELL, y + 15 + r * CELL, CELL - 1, CELL - 1, col);
        }
    tile(p, first + place, x + 4 + 3 * CELL + 8, y + 14);
}

bool write(const Picture &p, const std::string &name)
{
    std::vector<uint8_t> png;
    if (!png_encode_rgb(p.w, p.h, p.rgb.data(), png) || file_replace(name, png) != 0) {
        std::fprintf(stderr, "make_edge_docs: cannot write %s\n", name.c_str());
        return false;
    }
    return true;
}

// Places in rows of 8, as a sheet laid out for import (left to right, top down).
Picture layout(int count, int first)
{
    const int per_row = 8, rows = (count + per_row - 1) / per_row;
    Picture p(per_row * PANEL_W, rows * PANEL_H, BACK);
    for (int i = 0; i < count; i++) {
        int around[3][3]; // [row][column]; 1 joins, 0 does not, -1 not looked at
        if (count == EDGES_16) {
            int ring[3][3] = {{-1, bool(i & EDGE_UP), -1},
                              {bool(i & EDGE_LEFT), 1, bool(i & EDGE_RIGHT)},
                              {-1, bool(i & EDGE_DOWN), -1}};
            std::copy(&ring[0][0], &ring[0][0] + 9, &around[0][0]);
        } else {
            int v = edges_blob_values[i];
            bool u = v & BLOB_UP, r = v & BLOB_RIGHT, d = v & BLOB_DOWN, l = v & BLOB_LEFT;
            // A corner is looked at only when both edges beside it join.
            auto corner = [&](int bit, bool a, bool b) { return a && b ? bool(v & bit) : -1; };
            int ring[3][3] = {{corner(BLOB_UP_LEFT, u, l), u, corner(BLOB_UP_RIGHT, u, r)},
                              {l, 1, r},
                              {corner(BLOB_DOWN_LEFT, d, l), d, corner(BLOB_DOWN_RIGHT, d, r)}};
            std::copy(&ring[0][0], &ring[0][0] + 9, &around[0][0]);
        }
        panel(p, (i % per_row) * PANEL_W, (i / per_row) * PANEL_H, i, first, around);
    }
    return p;
}

// The same shapes painted with each set, as edges mode paints them: grass
// around, the cells marked '#' members, then every member drawn by the rule.
Picture painted_map()
{
    // One shape, 12 x 7: a lake with a bay and an island, a pool, a ring.
    const char *shape[] = {"####.....#..", "#####..#.###", ".####....#..", ".###.##.....",
                           "..#####.###.", "...###..#.#.", "........###."};
    const int sw = 12, sh = int(sizeof shape / sizeof *shape);
    const int w = 2 * sw + 3, h = sh + 2;
    clear_all_cells();
    mapsize_x = w;
    mapsize_y = h;
    // Left: the 47-tile set; right: the 16-tile set; grass around and between.
    for (int x = 0; x < w; x++)
        for (int y = 0; y < h; y++)
            mapinfo[x][y].plane[0] = GRASS;
    for (int x = 0; x < sw; x++)
        for (int y = 0; y < sh; y++)
            if (shape[y][x] == '#') {
                mapinfo[1 + x][1 + y].plane[0] = EDGE47_FIRST;
                mapinfo[2 + sw + x][1 + y].plane[0] = EDGE16_FIRST;
            }
    edges_redraw(0, EDGE47_FIRST, EDGES_47, EdgeCells{1, 1, sw, sh, nullptr});
    edges_redraw(0, EDGE16_FIRST, EDGES_16, EdgeCells{2 + sw, 1, 1 + 2 * sw, sh, nullptr});

    Picture p(w * set.width, h * set.height, BACK);
    for (int x = 0; x < w; x++)
        for (int y = 0; y < h; y++)
            tile(p, mapinfo[x][y].plane[0], x * set.width, y * set.height);
    return p;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_edge_docs DATA_DIR OUT_DIR\n");
        return 2;
    }
    std::string data = argv[1], out = argv[2];
    if (tile_list_read_data(data + "/sample.tl", set) != TL_OK ||
        palette_read_any_file(data + "/default.pl", pal) != PAL_OK) {
        std::fprintf(stderr, "make_edge_docs: cannot read the sample in %s\n", data.c_str());
        return 1;
    }
    if (set.count < EDGE47_FIRST + EDGES_47 - 1) {
        std::fprintf(stderr, "make_edge_docs: the sample set has no edge sets\n");
        return 1;
    }
    install_allegro(SYSTEM_NONE, &errno, std::atexit);
    text_bitmap = create_bitmap_ex(8, 8 * 8, 8);
    bool ok = write(layout(EDGES_16, EDGE16_FIRST), out + "/edges-16.png") &&
              write(layout(EDGES_47, EDGE47_FIRST), out + "/edges-47.png") &&
              write(painted_map(), out + "/edges-map.png");
    destroy_bitmap(text_bitmap);
    return ok ? 0 : 1;
}
