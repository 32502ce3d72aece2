// The regions of one plane that the map screen's fill (B) and replace (Shift+B)
// paint: plain functions over the map of state.h that change nothing and make
// no cleared column (a cleared cell holds tile 0 in every plane). Called by the
// map screen's tools (frm1_tools.cpp).
#pragma once

#include <vector>

// A map cell: 0-based column and row.
struct MapPos {
    int x, y;
    bool operator==(const MapPos &o) const { return x == o.x && y == o.y; }
};
// Inclusive cells (x1, y1)-(x2, y2).
struct MapArea {
    int x1, y1, x2, y2;
};

// The whole map: (0, 0)-(mapsize_x - 1, mapsize_y - 1).
MapArea map_area_whole();

// The tile number of the cell in the plane (0..9).
int map_tile_at(int x, int y, int plane);

// The cells of the plane inside the area that are 4-connected to (x, y) through
// cells holding the same tile number as (x, y), (x, y) among them; none when
// (x, y) is outside the area or the map. Row by row from the top, each row from
// the left.
std::vector<MapPos> map_fill_region(int plane, int x, int y, const MapArea &area);

// Every cell of the plane inside the area holding the tile number of (x, y), in
// the same order; none when (x, y) is outside the area or the map.
std::vector<MapPos> map_replace_region(int plane, int x, int y, const MapArea &area);
