// The edge sets' rules (see edges.h): membership, the 16-tile and the 47-tile
// rule, and the redraw of the members around the cells an action touched.
#include "model/edges.h"

#include <algorithm>
#include <vector>

#include "model/state.h"

const uint8_t edges_blob_values[EDGES_47] = {
    0,   1,   4,   5,   7,   16,  17,  20,  21,  23,  28,  29,  31,  64,  65,  68,
    69,  71,  80,  81,  84,  85,  87,  92,  93,  95,  112, 113, 116, 117, 119, 124,
    125, 127, 193, 197, 199, 209, 213, 215, 221, 223, 241, 245, 247, 253, 255};

namespace
{

// The place in the set of each of the 256 sets of neighbours.
struct BlobTable {
    uint8_t index[256];
    BlobTable()
    {
        for (int n = 0; n < 256; n++) {
            int v = n & (BLOB_UP | BLOB_RIGHT | BLOB_DOWN | BLOB_LEFT);
            auto corner = [&](int c, int a, int b) {
                if ((n & c) && (n & a) && (n & b))
                    v |= c;
            };
            corner(BLOB_UP_RIGHT, BLOB_UP, BLOB_RIGHT);
            corner(BLOB_DOWN_RIGHT, BLOB_DOWN, BLOB_RIGHT);
            corner(BLOB_DOWN_LEFT, BLOB_DOWN, BLOB_LEFT);
            corner(BLOB_UP_LEFT, BLOB_UP, BLOB_LEFT);
            const uint8_t *end = edges_blob_values + EDGES_47;
            index[n] = uint8_t(std::lower_bound(edges_blob_values, end, v) - edges_blob_values);
        }
    }
};

const BlobTable blob_table;

bool in_set(int t, int first, int count)
{
    return t >= first && t < first + count;
}

// The value of the rule from the membership of the eight neighbours, read
// through at(dx, dy).
template <class At> int rule(int first, int count, At at)
{
    if (count == EDGES_16)
        return first + (at(0, -1) ? EDGE_UP : 0) + (at(1, 0) ? EDGE_RIGHT : 0) +
               (at(0, 1) ? EDGE_DOWN : 0) + (at(-1, 0) ? EDGE_LEFT : 0);
    int n = (at(0, -1) ? BLOB_UP : 0) | (at(1, -1) ? BLOB_UP_RIGHT : 0) |
            (at(1, 0) ? BLOB_RIGHT : 0) | (at(1, 1) ? BLOB_DOWN_RIGHT : 0) |
            (at(0, 1) ? BLOB_DOWN : 0) | (at(-1, 1) ? BLOB_DOWN_LEFT : 0) |
            (at(-1, 0) ? BLOB_LEFT : 0) | (at(-1, -1) ? BLOB_UP_LEFT : 0);
    return first + blob_table.index[n];
}

// Buffers kept between redraws, so a paint allocates nothing.
std::vector<uint8_t> member_grid, near_grid;

} // namespace

int edges_blob_index(int neighbours)
{
    return blob_table.index[neighbours & 255];
}

bool edges_member(int plane, int first, int count, int x, int y)
{
    if (x < 0 || y < 0 || x >= mapsize_x || y >= mapsize_y)
        return true;
    return in_set(mapinfo[x][y].plane[plane], first, count);
}

int edges_tile(int plane, int first, int count, int x, int y)
{
    return rule(first, count,
                [&](int dx, int dy) { return edges_member(plane, first, count, x + dx, y + dy); });
}

void edges_reach(const EdgeCells &touched, int &x1, int &y1, int &x2, int &y2)
{
    x1 = std::max(touched.x1 - 1, 0);
    y1 = std::max(touched.y1 - 1, 0);
    x2 = std::min(touched.x2 + 1, mapsize_x - 1);
    y2 = std::min(touched.y2 + 1, mapsize_y - 1);
}

void edges_redraw(int plane, int first, int count, const EdgeCells &touched)
{
    int rx1, ry1, rx2, ry2;
    edges_reach(touched, rx1, ry1, rx2, ry2);
    if (rx1 > rx2 || ry1 > ry2)
        return;

    // Membership over the reach and one cell around it (row by row), read once;
    // the cells beyond the map are members.
    const int gx = rx1 - 1, gy = ry1 - 1;
    const int gw = rx2 - rx1 + 3, gh = ry2 - ry1 + 3;
    member_grid.assign(size_t(gw) * gh, 1);
    for (int x = std::max(gx, 0); x <= std::min(gx + gw - 1, mapsize_x - 1); x++) {
        MapCell(&column)[MAP_MAX] = mapinfo[x];
        for (int y = std::max(gy, 0); y <= std::min(gy + gh - 1, mapsize_y - 1); y++)
            member_grid[size_t(y - gy) * gw + (x - gx)] =
                in_set(column[y].plane[plane], first, count);
    }

    // Which cells of the reach are touched or next to a touched cell: all of
    // them for a whole rectangle.
    const int tw = touched.x2 - touched.x1 + 1;
    if (touched.mask) {
        near_grid.assign(size_t(gw) * gh, 0);
        for (int y = touched.y1; y <= touched.y2; y++)
            for (int x = touched.x1; x <= touched.x2; x++) {
                if (!touched.mask[size_t(y - touched.y1) * tw + (x - touched.x1)])
                    continue;
                for (int dy = -1; dy <= 1; dy++)
                    for (int dx = -1; dx <= 1; dx++)
                        near_grid[size_t(y + dy - gy) * gw + (x + dx - gx)] = 1;
            }
    }

    for (int x = rx1; x <= rx2; x++) {
        MapCell(&column)[MAP_MAX] = mapinfo[x];
        for (int y = ry1; y <= ry2; y++) {
            const size_t at = size_t(y - gy) * gw + (x - gx);
            if (!member_grid[at] || (touched.mask && !near_grid[at]))
                continue;
            const uint8_t *m = &member_grid[at];
            column[y].plane[plane] =
                rule(first, count, [&](int dx, int dy) { return m[dy * gw + dx] != 0; });
        }
    }
}
