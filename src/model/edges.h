// Edge sets: 16 or 47 tiles in a fixed order starting at a first tile, which the
// map screen's edges mode draws with: every cell of the set gets the tile that
// joins it to the set's cells around it. The rules work on one plane of mapinfo;
// the map screen (frm1) calls them after each paint, fill, replace or clear.
#pragma once

#include <cstdint>

enum {
    EDGES_16 = 16, // one tile per set of edge neighbours
    EDGES_47 = 47, // edges and the corners between two edges ("blob" set)
};

// The 16-tile rule's neighbours, and the value it gives: the sum of the edge
// neighbours that are members.
enum {
    EDGE_UP = 1,
    EDGE_RIGHT = 2,
    EDGE_DOWN = 4,
    EDGE_LEFT = 8,
};

// The 47-tile rule's eight neighbours.
enum {
    BLOB_UP = 1,
    BLOB_UP_RIGHT = 2,
    BLOB_RIGHT = 4,
    BLOB_DOWN_RIGHT = 8,
    BLOB_DOWN = 16,
    BLOB_DOWN_LEFT = 32,
    BLOB_LEFT = 64,
    BLOB_UP_LEFT = 128,
};

// The 47 values of the eight neighbours once a corner counts only with both
// edges beside it, ascending: tile first + i draws value edges_blob_values[i].
extern const uint8_t edges_blob_values[EDGES_47];

// The place in the set (0 .. 46) for the eight neighbours present (BLOB_*, any of
// the 256), corners without both their edges dropped first.
int edges_blob_index(int neighbours);

// True when cell (x, y) of plane `plane` belongs to the set of `count` tiles
// (EDGES_16 or EDGES_47) from `first`: its tile is in first .. first + count - 1.
// A cell beyond the map's edges (mapsize_x, mapsize_y) is a member.
bool edges_member(int plane, int first, int count, int x, int y);

// The tile the rule gives cell (x, y) from the members around it (whether the
// cell itself is a member or not).
int edges_tile(int plane, int first, int count, int x, int y);

// The cells an action touched: a mask over the inclusive rectangle x1..x2,
// y1..y2 (one byte a cell, row by row, non-zero = touched; empty = all of it).
struct EdgeCells {
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    const uint8_t *mask = nullptr;
};

// The rectangle the redraw may change: the touched one grown by a cell on each
// side, cut to the map.
void edges_reach(const EdgeCells &touched, int &x1, int &y1, int &x2, int &y2);

// Every member among the touched cells and their eight neighbours gets the tile
// the rule gives it. Only tiles of members change (to other tiles of the set),
// so the order does not matter and no member comes or goes.
void edges_redraw(int plane, int first, int count, const EdgeCells &touched);
