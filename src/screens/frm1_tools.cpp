// frm1: the map screen's painting tools: the one paint every action goes
// through (a click on the selected cell, Space, fill, replace), the painting
// modes shown in the window's title (random mode draws from the clipboard),
// fill (B) and replace (Shift+B), and the planes by number (1 .. 9, 0).
// Called by the key table (frm1.cpp) and the view cells (frm1_edit.cpp).
//
// Sections: modes | the paint | fill and replace | planes by number
#include <algorithm>
#include <random>

#include "model/edges.h"
#include "model/history.h"
#include "model/map_tools.h"
#include "model/state.h"
#include "platform/platform.h"
#include "screens/frm1.h"

// --- modes -------------------------------------------------------------------

Frm1Mode frm1_mode = FRM1_NORMAL;

namespace
{

std::mt19937 random_tiles(std::random_device{}());

// A number from 0 to n - 1 (n >= 1) from the generator: the same numbers for
// the same seed on every machine (the distributions of <random> may differ).
int draw(int n)
{
    return static_cast<int>((uint64_t(random_tiles()) * uint64_t(n)) >> 32);
}

} // namespace

void frm1_random_seed(uint32_t seed)
{
    random_tiles.seed(seed);
}

void frm1_set_mode(Frm1Mode mode)
{
    frm1_mode = mode;
    switch (mode) {
    case FRM1_RANDOM:
        plat_set_title("Gridloom - Random");
        break;
    case FRM1_EDGES16:
        plat_set_title("Gridloom - Edges 16");
        break;
    case FRM1_EDGES47:
        plat_set_title("Gridloom - Edges 47");
        break;
    default:
        plat_set_title("Gridloom");
        break;
    }
}

void frm1_togglerandom()
{
    if (frm1_mode == FRM1_RANDOM) {
        frm1_set_mode(FRM1_NORMAL);
    } else if (!frm1_clipfilled) {
        msg_box("Clipboard Is Empty!", "Ok", "");
    } else {
        frm1_set_mode(FRM1_RANDOM);
    }
}

// --- the paint -----------------------------------------------------------------

std::vector<MapPos> frm1_block_or_cell()
{
    std::vector<MapPos> cells;
    if (highlight == -1) {
        for (int y = highlight_y1; y <= highlight_y2; y++)
            for (int x = highlight_x1; x <= highlight_x2; x++)
                cells.push_back({x, y});
    } else {
        cells.push_back({xchosen, ychosen});
    }
    return cells;
}

void frm1_paint_cells(const std::vector<MapPos> &cells)
{
    if (cells.empty())
        return;
    MapArea box = {cells[0].x, cells[0].y, cells[0].x, cells[0].y};
    for (const MapPos &p : cells) {
        box.x1 = std::min(box.x1, p.x);
        box.y1 = std::min(box.y1, p.y);
        box.x2 = std::max(box.x2, p.x);
        box.y2 = std::max(box.y2, p.y);
    }
    // Random mode: the clipboard's tiles, each occurrence once (a 0 empties).
    std::vector<int32_t> pool;
    if (frm1_mode == FRM1_RANDOM)
        for (int dy = 0; dy <= frm1_cliph; dy++)
            for (int dx = 0; dx <= frm1_clipw; dx++)
                pool.push_back(clipboard[dx][dy]);

    if (!frm1_edges_ready())
        return;
    MapArea reach = box;
    frm1_edges_grow(reach.x1, reach.y1, reach.x2, reach.y2);
    history_begin_cells(reach.x1, reach.y1, reach.x2, reach.y2);
    for (const MapPos &p : cells)
        mapinfo[p.x][p.y].plane[curdepth] =
            pool.empty() ? curtile : pool[size_t(draw(static_cast<int>(pool.size())))];
    if (frm1_edges()) {
        // The cells painted, as a mask over their bounds.
        const int w = box.x2 - box.x1 + 1;
        std::vector<uint8_t> mask(size_t(w) * (box.y2 - box.y1 + 1), 0);
        for (const MapPos &p : cells)
            mask[size_t(p.y - box.y1) * w + (p.x - box.x1)] = 1;
        frm1_edges_after(EdgeCells{box.x1, box.y1, box.x2, box.y2, mask.data()});
    }
    history_commit();
    frm1_redraw();
}

// --- fill and replace ------------------------------------------------------------

namespace
{

MapArea tool_area()
{
    if (highlight == -1)
        return {highlight_x1, highlight_y1, highlight_x2, highlight_y2};
    return map_area_whole();
}

} // namespace

void frm1_fill()
{
    frm1_paint_cells(map_fill_region(curdepth, xchosen, ychosen, tool_area()));
}

void frm1_replace()
{
    frm1_paint_cells(map_replace_region(curdepth, xchosen, ychosen, tool_area()));
}

// --- planes by number ------------------------------------------------------------

void frm1_plane(int n)
{
    if (n >= 0 && n < NUM_PLANES)
        curdepth = n;
    frm1_redraw();
}
