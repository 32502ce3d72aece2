// The fill and replace regions of map_tools.h.
#include "model/map_tools.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "model/state.h"

namespace
{

// The area cut to the map; false when (x, y) lies outside what is left.
bool clip(MapArea &a, int x, int y)
{
    a.x1 = std::max(a.x1, 0);
    a.y1 = std::max(a.y1, 0);
    a.x2 = std::min(a.x2, mapsize_x - 1);
    a.y2 = std::min(a.y2, mapsize_y - 1);
    return a.x1 <= a.x2 && a.y1 <= a.y2 && x >= a.x1 && x <= a.x2 && y >= a.y1 && y <= a.y2;
}

} // namespace

MapArea map_area_whole()
{
    return {0, 0, mapsize_x - 1, mapsize_y - 1};
}

int map_tile_at(int x, int y, int plane)
{
    return mapinfo.column_cleared(x) ? 0 : mapinfo[x][y].plane[plane];
}

std::vector<MapPos> map_fill_region(int plane, int x, int y, const MapArea &area)
{
    MapArea a = area;
    std::vector<MapPos> cells;
    if (!clip(a, x, y))
        return cells;
    const int t = map_tile_at(x, y, plane);
    // A mark per cell of the map, [column][row], set when the cell joins the
    // region, so each is pushed once; only the area's marks are cleared.
    static uint8_t in[MAP_MAX][MAP_MAX];
    for (int c = a.x1; c <= a.x2; c++)
        std::memset(&in[c][a.y1], 0, size_t(a.y2 - a.y1 + 1));
    std::vector<MapPos> stack;
    stack.push_back({x, y});
    in[x][y] = 1;
    auto visit = [&](int c, int r) {
        if (c < a.x1 || c > a.x2 || r < a.y1 || r > a.y2 || in[c][r] ||
            map_tile_at(c, r, plane) != t)
            return;
        in[c][r] = 1;
        stack.push_back({c, r});
    };
    while (!stack.empty()) {
        const MapPos p = stack.back();
        stack.pop_back();
        visit(p.x - 1, p.y);
        visit(p.x + 1, p.y);
        visit(p.x, p.y - 1);
        visit(p.x, p.y + 1);
    }
    for (int r = a.y1; r <= a.y2; r++)
        for (int c = a.x1; c <= a.x2; c++)
            if (in[c][r])
                cells.push_back({c, r});
    return cells;
}

std::vector<MapPos> map_replace_region(int plane, int x, int y, const MapArea &area)
{
    MapArea a = area;
    std::vector<MapPos> cells;
    if (!clip(a, x, y))
        return cells;
    const int t = map_tile_at(x, y, plane);
    for (int r = a.y1; r <= a.y2; r++)
        for (int c = a.x1; c <= a.x2; c++)
            if (map_tile_at(c, r, plane) == t)
                cells.push_back({c, r});
    return cells;
}
