// Writes the sample content of a first run: a tile set of 89 tiles of 32 x 32
// (ground, water and shores, paths, walls, a door, trees, rocks, and two edge
// sets of water into grass: 16 tiles and 47 tiles, in the editor's edges-mode
// order) drawn from a few rules in the colours of data/default.pl, and a 32 x 24
// map painted with it in two planes, with a few cells carrying attributes (its
// two ponds drawn by the edge rules). Run from the source tree:
//   make_sample [data directory, default data]   (reads default.pl there,
// writes sample.tl and sample.mp)
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "formats/file_io.h"
#include "formats/map_file.h"
#include "formats/palette_file.h"
#include "formats/tile_list.h"
#include "model/edges.h"

namespace
{

const int T = 32; // tile side
PALETTE pal;

// The palette entry nearest to a colour given on the 0..63 scale; entries 0 and
// 248..255 (black and the interface colours) are left out.
int ink(int r, int g, int b)
{
    int best = 1;
    long best_d = -1;
    for (int i = 1; i < 248; i++) {
        long dr = r - pal[i].r, dg = g - pal[i].g, db = b - pal[i].b;
        long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

// A repeatable hash noise in 0..1.
double noise(int x, int y, int seed)
{
    unsigned h = unsigned(x) * 374761393u + unsigned(y) * 668265263u + unsigned(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

// Smooth noise that wraps every 32 pixels, so tiles of the same kind join.
double smooth(int x, int y, int cell, int seed)
{
    int n = T / cell;
    double fx = double(x) / cell, fy = double(y) / cell;
    int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    double tx = fx - x0, ty = fy - y0;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto at = [&](int i, int j) { return noise(((i % n) + n) % n, ((j % n) + n) % n, seed); };
    double a = at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx;
    double b = at(x0, y0 + 1) * (1 - tx) + at(x0 + 1, y0 + 1) * tx;
    return a * (1 - ty) + b * ty;
}

struct Tile {
    uint8_t px[T][T]; // [x][y]
};

// Shades of one material, darkest first.
struct Ramp {
    int c[4];
};

Ramp ramp(int r, int g, int b, double spread)
{
    Ramp m;
    for (int i = 0; i < 4; i++) {
        double f = 1.0 + spread * (i - 1.5);
        m.c[i] = ink(int(r * f), int(g * f), int(b * f));
    }
    return m;
}

int shade(const Ramp &m, double v)
{
    int i = int(v * 4);
    return m.c[i < 0 ? 0 : i > 3 ? 3 : i];
}

Ramp GRASS, SAND, DIRT, WATER, STONE, BRICK, WOOD, LEAVES;

void fill_grass(Tile &t, int seed)
{
    for (int x = 0; x < T; x++)
        for (int y = 0; y < T; y++)
            t.px[x][y] =
                uint8_t(shade(GRASS, 0.55 * smooth(x, y, 8, 1) + 0.45 * noise(x, y, seed + 100)));
}

void fill_sand(Tile &t)
{
    for (int x = 0; x < T; x++)
        for (int y = 0; y < T; y++)
            t.px[x][y] =
                uint8_t(shade(SAND, 0.4 + 0.35 * smooth(x, y, 16, 2) + 0.25 * noise(x, y, 7)));
}

void fill_water(Tile &t, int phase)
{
    for (int x = 0; x < T; x++)
        for (int y = 0; y < T; y++) {
            double wave = std::sin((x + 2 * y + phase * 8) * 2 * M_PI / T * 2) * 0.5 + 0.5;
            double v = 0.3 + 0.2 * smooth(x, y, 8, 3) + 0.35 * wave * wave * wave;
            t.px[x][y] = uint8_t(shade(WATER, v));
        }
}

// Sand on the side given (0 north, 1 south, 2 west, 3 east) with a wavy edge,
// water on the rest.
void fill_shore(Tile &t, int side)
{
    Tile water, sand;
    fill_water(water, 0);
    fill_sand(sand);
    for (int x = 0; x < T; x++)
        for (int y = 0; y < T; y++) {
            int along = side < 2 ? x : y;
            int depth = side == 0 ? y : side == 1 ? T - 1 - y : side == 2 ? x : T - 1 - x;
            double edge = 9 + 3 * std::sin(along * 2 * M_PI / T * 2);
            t.px[x][y] = depth < edge ? sand.px[x][y] : water.px[x][y];
            if (std::fabs(depth - edge) < 1.0)
                t.px[x][y] = uint8_t(SAND.c[3]); // foam
        }
}

// Grass with a dirt path along the arms given (north, south, west, east).
void fill_path(Tile &t, bool n, bool s, bool w, bool e, int seed)
{
    fill_grass(t, seed);
    const double half = 8;
    for (int x = 0; x < T; x++)
        for (int y = 0; y < T; y++) {
            double cx = x - (T - 1) / 2.0, cy = y - (T - 1) / 2.0;
            double wobble = 1.5 * (noise(x, y, seed) - 0.5);
            bool on = false;
            if (std::fabs(cx) < half + wobble && ((n && cy <= 0) || (s && cy >= 0)))
                on = true;
            if (std::fabs(cy) < half + wobble && ((w && cx <= 0) || (e && cx >= 0)))
                on = true;
            if (std::hypot(cx, cy) < half + wobble)
                on = on || ((n || s) && (w || e));
            if (on)
                t.px[x][y] = uint8_t(shade(DIRT, 0.3 + 0.5 * noise(x, y, seed + 9)));
        }
}

// Cobbles: rounded stones in a staggered grid, dark gaps between.
void fill_cobbles(Tile &t)
{
    for (int x = 0; x < T; x++)
        for (int y = 0; y < T; y++) {
            int row = y / 8, off = (row % 2) * 4;
            int lx = (x + off) % 8, ly = y % 8;
            bool gap = lx == 0 || ly == 0 || (lx == 7 && ly == 7);
            double v = noise((x + off) / 8, row, 11) * 0.5 + noise(x, y, 12) * 0.25 + 0.2;
            t.px[x][y] = uint8_t(gap ? STONE.c[0] : shade(STONE, v));
        }
}

void fill_bricks(Tile &t)
{
    for (int x = 0; x < T; x++)
        for (int y = 0; y < T; y++) {
            int row = y / 8, off = (row % 2) * 8;
            bool mortar = y % 8 == 7 || (x + off) % 16 == 15;
            double v = 0.35 + 0.4 * noise((x + off) / 16, row, 21) + 0.2 * noise(x, y, 22);
            t.px[x][y] = uint8_t(mortar ? STONE.c[2] : shade(BRICK, v));
        }
}

void fill_wall_top(Tile &t)
{
    for (int x = 0; x < T; x++)
        for (int y = 0; y < T; y++) {
            double v = 0.3 + 0.3 * smooth(x, y, 8, 31) + 0.2 * noise(x, y, 32);
            if (y >= 28)
                v = 0.05; // the shadow where the top meets the wall face
            t.px[x][y] = uint8_t(shade(STONE, v));
        }
}

void fill_door(Tile &t)
{
    fill_bricks(t);
    for (int x = 8; x < 24; x++)
        for (int y = 6; y < T; y++) {
            double cx = x - 15.5, cy = y - 14.0;
            if (y < 14 && cx * cx + cy * cy > 64)
                continue; // the arch
            bool frame = x == 8 || x == 23 || (y < 14 && cx * cx + cy * cy > 49);
            bool plank = (x - 8) % 4 == 0;
            t.px[x][y] = uint8_t(frame   ? WOOD.c[0]
                                 : plank ? WOOD.c[1]
                                         : shade(WOOD, 0.6 + 0.3 * noise(x, y, 41)));
        }
    t.px[20][21] = t.px[20][22] = t.px[21][21] = t.px[21][22] = uint8_t(SAND.c[3]); // the handle
}

// A round blob of a ramp over grass, lit from the top left, with a shadow.
void blob(Tile &t, double cx, double cy, double rx, double ry, const Ramp &m, int seed)
{
    for (int x = 0; x < T; x++)
        for (int y = 0; y < T; y++) {
            double dx = (x - cx) / rx, dy = (y - cy) / ry;
            double d = dx * dx + dy * dy + 0.25 * (noise(x, y, seed) - 0.5);
            double sx = (x - cx - 2) / rx, sy = (y - cy - 3) / ry;
            if (d > 1 && sx * sx + sy * sy < 1)
                t.px[x][y] = uint8_t(GRASS.c[0]); // shadow
            if (d <= 1) {
                double light = 0.75 - 0.35 * (dx + dy) - 0.3 * d + 0.2 * noise(x, y, seed + 1);
                t.px[x][y] = uint8_t(shade(m, light));
            }
        }
}

void fill_tree(Tile &t)
{
    fill_grass(t, 5);
    for (int x = 14; x < 18; x++)
        for (int y = 20; y < 29; y++)
            t.px[x][y] = uint8_t(x < 16 ? WOOD.c[1] : WOOD.c[0]);
    blob(t, 15.5, 12, 12, 11, LEAVES, 51);
}

void fill_bush(Tile &t)
{
    fill_grass(t, 6);
    blob(t, 15.5, 18, 11, 8, LEAVES, 61);
}

void fill_rock(Tile &t)
{
    fill_grass(t, 7);
    blob(t, 15.5, 19, 11, 8, STONE, 71);
}

void fill_chest(Tile &t)
{
    fill_grass(t, 8);
    for (int x = 6; x < 26; x++)
        for (int y = 10; y < 26; y++) {
            bool band = y == 15 || y == 16 || x == 6 || x == 25 || y == 10 || y == 25;
            t.px[x][y] = uint8_t(band ? SAND.c[3] : shade(WOOD, 0.5 + 0.3 * noise(x, y, 81)));
        }
    for (int x = 14; x < 18; x++)
        for (int y = 14; y < 19; y++)
            t.px[x][y] = uint8_t(STONE.c[0]); // the lock
}

void fill_sign(Tile &t)
{
    fill_grass(t, 9);
    for (int x = 15; x < 17; x++)
        for (int y = 14; y < 29; y++)
            t.px[x][y] = uint8_t(WOOD.c[0]);
    for (int x = 6; x < 26; x++)
        for (int y = 5; y < 15; y++) {
            bool edge = x == 6 || x == 25 || y == 5 || y == 14;
            bool text = y >= 8 && y <= 11 && x >= 9 && x <= 22 && (x % 3 != 2) && y != 10;
            t.px[x][y] = uint8_t(edge ? WOOD.c[0] : text ? STONE.c[0] : WOOD.c[2]);
        }
}

// The eight neighbours of an edge tile: true where the neighbour is water too.
struct Around {
    bool up, up_right, right, down_right, down, down_left, left, up_left;
};

// Water with grass on the sides and corners that are not water, the shore
// between them wobbling along each side (the wobble is 0 at the tile's corners,
// so tiles meet), an outer corner rounded, an inner corner a quarter circle.
// beach: the width of the sand between grass and water (0: a bank of earth).
void fill_edge(Tile &t, const Around &a, double beach)
{
    Tile water, grass;
    fill_water(water, 0);
    fill_grass(grass, 1);
    const double R = T / 2.0, bank = 7;
    auto wobble = [](double along) { return 1.5 * std::sin(along * 2 * M_PI / (T / 2)); };
    for (int x = 0; x < T; x++)
        for (int y = 0; y < T; y++) {
            double cx = x + 0.5, cy = y + 0.5;
            double s = 1e9; // how far into the water, from the nearest grass
            if (!a.up)
                s = std::min(s, cy - wobble(cx));
            if (!a.down)
                s = std::min(s, T - cy - wobble(cx));
            if (!a.left)
                s = std::min(s, cx - wobble(cy));
            if (!a.right)
                s = std::min(s, T - cx - wobble(cy));
            auto outer = [&](bool e1, bool e2, double dx, double dy) {
                if (!e1 && !e2 && dx < R && dy < R)
                    s = std::min(s, R - std::hypot(R - dx, R - dy));
            };
            outer(a.up, a.left, cx, cy);
            outer(a.up, a.right, T - cx, cy);
            outer(a.down, a.left, cx, T - cy);
            outer(a.down, a.right, T - cx, T - cy);
            auto inner = [&](bool e1, bool e2, bool corner, double dx, double dy) {
                if (e1 && e2 && !corner)
                    s = std::min(s, std::hypot(dx, dy));
            };
            inner(a.up, a.left, a.up_left, cx, cy);
            inner(a.up, a.right, a.up_right, T - cx, cy);
            inner(a.down, a.left, a.down_left, cx, T - cy);
            inner(a.down, a.right, a.down_right, T - cx, T - cy);

            int c = water.px[x][y];
            if (s < bank)
                c = grass.px[x][y];
            else if (beach == 0 && s < bank + 2)
                c = noise(x, y, 95) < 0.5 ? DIRT.c[0] : DIRT.c[1]; // the bank's edge
            else if (s < bank + beach)
                c = shade(SAND, 0.4 + 0.35 * smooth(x, y, 16, 2) + 0.25 * noise(x, y, 7));
            else if (s < bank + beach + 1.2)
                c = SAND.c[3]; // foam
            t.px[x][y] = uint8_t(c);
        }
}

// Tile m of the 16-tile set: the sum of the sides that are water (up 1, right
// 2, down 4, left 8); a corner is water when both its sides are.
void fill_edge16(Tile &t, int m)
{
    bool u = m & EDGE_UP, r = m & EDGE_RIGHT, d = m & EDGE_DOWN, l = m & EDGE_LEFT;
    fill_edge(t, Around{u, u && r, r, d && r, d, d && l, l, u && l}, 5);
}

// Tile i of the 47-tile set: the i-th of the values of its eight neighbours.
void fill_edge47(Tile &t, int i)
{
    int v = edges_blob_values[i];
    fill_edge(t,
              Around{bool(v & BLOB_UP), bool(v & BLOB_UP_RIGHT), bool(v & BLOB_RIGHT),
                     bool(v & BLOB_DOWN_RIGHT), bool(v & BLOB_DOWN), bool(v & BLOB_DOWN_LEFT),
                     bool(v & BLOB_LEFT), bool(v & BLOB_UP_LEFT)},
              0);
}

// Tile numbers of the set, in order.
enum {
    GRASS1 = 1,
    GRASS2,
    GRASS3,
    SAND1,
    WATER1,
    WATER2,
    SHORE_N,
    SHORE_S,
    SHORE_W,
    SHORE_E,
    PATH_H,
    PATH_V,
    PATH_X,
    PATH_SE,
    PATH_SW,
    PATH_NE,
    PATH_NW,
    COBBLES,
    BRICKS,
    WALL_TOP,
    DOOR,
    TREE,
    BUSH,
    ROCK,
    CHEST,
    SIGN,
    EDGE16_FIRST,                           // 16 tiles: a pond drawn with edges mode's 16-tile rule
    EDGE47_FIRST = EDGE16_FIRST + EDGES_16, // 47 tiles: the 47-tile rule
    NUM_SAMPLE_TILES = EDGE47_FIRST + EDGES_47 - 1
};

TileSetData make_tiles()
{
    GRASS = ramp(8, 30, 6, 0.28);
    SAND = ramp(54, 46, 30, 0.12);
    DIRT = Ramp{{ink(16, 8, 0), ink(28, 14, 0), ink(28, 21, 14), ink(42, 21, 0)}};
    WATER = ramp(6, 14, 44, 0.35);
    STONE = ramp(30, 30, 30, 0.4);
    BRICK = ramp(40, 16, 12, 0.25);
    WOOD = ramp(30, 16, 4, 0.35);
    LEAVES = ramp(6, 36, 8, 0.45);

    Tile tiles[NUM_SAMPLE_TILES + 1];
    fill_grass(tiles[GRASS1], 1);
    fill_grass(tiles[GRASS2], 2);
    for (int i = 0; i < 9; i++) { // flowers
        int fx = 3 + int(noise(i, 0, 90) * 26), fy = 3 + int(noise(i, 1, 90) * 26);
        int c = i % 2 ? ink(63, 63, 30) : ink(63, 40, 50);
        tiles[GRASS2].px[fx][fy] = uint8_t(c);
        tiles[GRASS2].px[fx - 1][fy] = tiles[GRASS2].px[fx + 1][fy] = uint8_t(c);
        tiles[GRASS2].px[fx][fy - 1] = tiles[GRASS2].px[fx][fy + 1] = uint8_t(c);
        tiles[GRASS2].px[fx][fy] = uint8_t(ink(63, 63, 0));
    }
    fill_grass(tiles[GRASS3], 3);
    for (int i = 0; i < 14; i++) { // tufts
        int fx = 2 + int(noise(i, 0, 91) * 28), fy = 4 + int(noise(i, 1, 91) * 26);
        for (int k = 0; k < 3; k++)
            tiles[GRASS3].px[fx + k - 1][fy - (k == 1 ? 3 : 2)] = uint8_t(GRASS.c[3]);
    }
    fill_sand(tiles[SAND1]);
    fill_water(tiles[WATER1], 0);
    fill_water(tiles[WATER2], 2);
    fill_shore(tiles[SHORE_N], 0);
    fill_shore(tiles[SHORE_S], 1);
    fill_shore(tiles[SHORE_W], 2);
    fill_shore(tiles[SHORE_E], 3);
    fill_path(tiles[PATH_H], false, false, true, true, 11);
    fill_path(tiles[PATH_V], true, true, false, false, 12);
    fill_path(tiles[PATH_X], true, true, true, true, 13);
    fill_path(tiles[PATH_SE], false, true, false, true, 14);
    fill_path(tiles[PATH_SW], false, true, true, false, 15);
    fill_path(tiles[PATH_NE], true, false, false, true, 16);
    fill_path(tiles[PATH_NW], true, false, true, false, 17);
    fill_cobbles(tiles[COBBLES]);
    fill_bricks(tiles[BRICKS]);
    fill_wall_top(tiles[WALL_TOP]);
    fill_door(tiles[DOOR]);
    fill_tree(tiles[TREE]);
    fill_bush(tiles[BUSH]);
    fill_rock(tiles[ROCK]);
    fill_chest(tiles[CHEST]);
    fill_sign(tiles[SIGN]);
    for (int i = 0; i < EDGES_16; i++)
        fill_edge16(tiles[EDGE16_FIRST + i], i);
    for (int i = 0; i < EDGES_47; i++)
        fill_edge47(tiles[EDGE47_FIRST + i], i);

    TileSetData set;
    set.count = NUM_SAMPLE_TILES;
    set.width = set.height = T;
    set.pixels.resize(size_t(set.count) * T * T);
    for (int n = 1; n <= set.count; n++)
        std::memcpy(set.tile(n), tiles[n].px, size_t(T) * T); // [x][y] is column by column
    return set;
}

const int W = 32, H = 24;

// Plane 1 of the cells marked '#' in rows (from column x0, row y0) becomes water
// of the edge set of `count` tiles from `first`, each the tile its rule gives.
void pond(MapData &m, int x0, int y0, int first, int count, const std::vector<std::string> &rows)
{
    auto water = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= m.width || y >= m.height)
            return true; // beyond the map: as the editor counts it
        int r = y - y0, c = x - x0;
        return r >= 0 && r < int(rows.size()) && c >= 0 && c < int(rows[r].size()) &&
               rows[r][c] == '#';
    };
    for (int y = y0; y < y0 + int(rows.size()); y++)
        for (int x = x0; x < x0 + int(rows[y - y0].size()); x++) {
            if (!water(x, y))
                continue;
            int t;
            if (count == EDGES_16) {
                t = first + (water(x, y - 1) ? EDGE_UP : 0) + (water(x + 1, y) ? EDGE_RIGHT : 0) +
                    (water(x, y + 1) ? EDGE_DOWN : 0) + (water(x - 1, y) ? EDGE_LEFT : 0);
            } else {
                int n = 0, bit = 1;
                const int around[8][2] = {{0, -1}, {1, -1}, {1, 0},  {1, 1},
                                          {0, 1},  {-1, 1}, {-1, 0}, {-1, -1}};
                for (const auto &d : around) {
                    if (water(x + d[0], y + d[1]))
                        n |= bit;
                    bit <<= 1;
                }
                t = first + edges_blob_index(n);
            }
            m.at(x, y).plane[0] = t;
        }
}

// Plane 1: grass, two ponds drawn by the edge rules, two roads and the yard of a house.
// Plane 2: the house, trees, bushes and rocks, a chest and a sign.
MapData make_map()
{
    MapData m;
    m.width = W;
    m.height = H;
    m.cells.resize(size_t(W) * H);
    for (MapCell &c : m.cells)
        clear_cell(c);
    auto p1 = [&](int x, int y, int t) { m.at(x, y).plane[0] = t; };
    auto p2 = [&](int x, int y, int t) { m.at(x, y).plane[1] = t; };

    for (int x = 0; x < W; x++)
        for (int y = 0; y < H; y++) {
            double v = noise(x, y, 500);
            p1(x, y, v < 0.72 ? GRASS1 : v < 0.86 ? GRASS3 : GRASS2);
        }
    // Two ponds, each drawn by an edge rule as edges mode draws it: a lake in
    // the north east (47 tiles), a pond in the south east (16 tiles).
    pond(m, 19, 1, EDGE47_FIRST, EDGES_47,
         {"....####....", "..########..", ".#########..", ".#########..", "..#######...",
          "...######...", "....#####...", "....####....", ".....##....."});
    pond(m, 16, 16, EDGE16_FIRST, EDGES_16,
         {"...#####......", "..#######.....", ".###########..", ".###########..", "..##########..",
          "....######...."});
    // Roads: across at row 14, down at column 12; a lane from the house door.
    const int road_y = 14, road_x = 12, door_x = 5;
    for (int x = 0; x < W; x++)
        p1(x, road_y, PATH_H);
    for (int y = 0; y < H; y++)
        p1(road_x, y, PATH_V);
    p1(road_x, road_y, PATH_X);
    for (int y = 9; y < road_y; y++)
        p1(door_x, y, PATH_V);
    p1(door_x, road_y, PATH_X);
    // A lane to the pond: east along row 11, then north to its south shore.
    for (int x = road_x + 1; x < 24; x++)
        p1(x, 11, PATH_H);
    p1(road_x, 11, PATH_X);
    p1(24, 11, PATH_NW);
    p1(24, 10, PATH_V);
    // The yard in front of the house: cobbles.
    for (int x = 3; x <= 7; x++)
        p1(x, 8, COBBLES);

    // The house: roof rows 4..5, wall rows 6..7, the door in the middle.
    for (int x = 2; x <= 8; x++) {
        p2(x, 4, WALL_TOP);
        p2(x, 5, WALL_TOP);
        p2(x, 6, BRICKS);
        p2(x, 7, BRICKS);
    }
    p2(door_x, 7, DOOR);
    // Trees, bushes and rocks where plane 1 is grass, by noise, away from the paths.
    for (int x = 0; x < W; x++)
        for (int y = 0; y < H; y++) {
            int g = m.at(x, y).plane[0];
            if ((g != GRASS1 && g != GRASS2 && g != GRASS3) || m.at(x, y).plane[1])
                continue;
            bool near_road = std::abs(y - road_y) <= 1 || std::abs(x - road_x) <= 1;
            double v = noise(x, y, 600);
            if (!near_road && v < 0.16)
                p2(x, y, TREE);
            else if (v > 0.94)
                p2(x, y, BUSH);
            else if (v > 0.91 && v <= 0.94)
                p2(x, y, ROCK);
        }
    for (int y = 16; y < H; y++) // a little wood in the south west
        for (int x = 0; x < 8; x++)
            if (noise(x, y, 601) < 0.55 && m.at(x, y).plane[0] != PATH_X &&
                m.at(x, y).plane[0] != PATH_V)
                p2(x, y, TREE);

    // Cells with game data.
    auto tag = [&](int x, int y, const char *text, const char *flags, int v1, int v2) {
        MapCell &c = m.at(x, y);
        std::memset(c.string, 0, sizeof c.string);
        std::strncpy(c.string, text, STRING_MAX);
        for (const char *f = flags; *f; f++)
            c.flag[*f - 'A'] = *f; // an upper-case letter is a set flag
        c.value[0] = v1;
        c.value[1] = v2;
    };
    p2(27, 12, CHEST);
    p2(road_x + 1, road_y - 1, SIGN);
    tag(door_x, 7, "house door", "D", 1, 0); // D: a door; v1: the room it leads to
    tag(27, 12, "chest", "BT", 50, 3);       // B: blocks; T: treasure; v1 gold, v2 item
    tag(road_x + 1, road_y - 1, "to the pond", "BS", 0, 0); // S: a sign to read
    tag(door_x, 10, "start", "P", 0, 0);                    // P: the player starts here
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    std::string dir = argc > 1 ? argv[1] : "data";
    if (palette_read_file(dir + "/default.pl", PAL_FILE_SIZE, pal) != PAL_OK) {
        std::fprintf(stderr, "make_sample: cannot read %s/default.pl\n", dir.c_str());
        return 1;
    }
    TileSetData tiles = make_tiles();
    MapData map = make_map();
    if (tile_list_write_data(dir + "/sample.tl", tiles) != TL_OK ||
        file_replace(dir + "/sample.mp", map_encode_data(map)) != 0) {
        std::fprintf(stderr, "make_sample: cannot write into %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
