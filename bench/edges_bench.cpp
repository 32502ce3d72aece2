// Edges mode: a fill of a whole 192 x 192 plane with the 47-tile set, every
// cell drawn by the rule and recorded as one undo step (goal <= 5 ms), as the
// model does it and as B does it on the map screen (the region found, the
// screen drawn again); a paint of a single cell in the middle of other members,
// its neighbours drawn again, recorded (goal <= 0.05 ms), as the model does it
// and through the map screen's paint (with its redraw). Each loop also undoes
// the step, so every pass starts from the same map: the figures include the undo.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "model/edges.h"
#include "model/history.h"
#include "model/map_tools.h"
#include "model/state.h"
#include "model/tiles.h"
#include "screens/frm1.h"

namespace
{

const int FIRST = 43; // where the 47-tile set starts (any tile number would do)

void grass_plane()
{
    clear_all_cells();
    mapsize_x = mapsize_y = MAP_MAX;
    for (int x = 0; x < MAP_MAX; x++)
        for (int y = 0; y < MAP_MAX; y++)
            mapinfo[x][y].plane[0] = 1 + (x * 7 + y) % 3;
}

void BM_edges_fill_plane(benchmark::State &state)
{
    bench_start_once(true);
    history_clear();
    grass_plane();
    for (auto _ : state) {
        history_begin_cells(0, 0, MAP_MAX - 1, MAP_MAX - 1);
        for (int x = 0; x < MAP_MAX; x++)
            for (int y = 0; y < MAP_MAX; y++)
                mapinfo[x][y].plane[0] = FIRST;
        edges_redraw(0, FIRST, EDGES_47, EdgeCells{0, 0, MAP_MAX - 1, MAP_MAX - 1, nullptr});
        history_commit();
        history_undo();
    }
}
BENCHMARK(BM_edges_fill_plane)->Unit(benchmark::kMillisecond);

void BM_edges_paint_cell(benchmark::State &state)
{
    bench_start_once(true);
    history_clear();
    grass_plane();
    for (int x = 90; x <= 110; x++)
        for (int y = 90; y <= 110; y++)
            mapinfo[x][y].plane[0] = FIRST;
    edges_redraw(0, FIRST, EDGES_47, EdgeCells{90, 90, 110, 110, nullptr});
    mapinfo[100][100].plane[0] = 0; // a hole, painted over and undone each pass
    edges_redraw(0, FIRST, EDGES_47, EdgeCells{100, 100, 100, 100, nullptr});
    for (auto _ : state) {
        history_begin_cells(99, 99, 101, 101);
        mapinfo[100][100].plane[0] = FIRST;
        edges_redraw(0, FIRST, EDGES_47, EdgeCells{100, 100, 100, 100, nullptr});
        history_commit();
        history_undo();
    }
}
BENCHMARK(BM_edges_paint_cell)->Unit(benchmark::kMicrosecond);

// The map screen's B and a click's paint in edges mode (47 tiles from FIRST).
void start_edges_screen()
{
    bench_start_once(true);
    tilesize_x = tilesize_y = 32;
    while (numtiles < FIRST + EDGES_47)
        tile_array[++numtiles] = new_tile();
    curtile = FIRST;
    curdepth = 0;
    highlight = 0;
    frm1_set_mode(FRM1_EDGES47);
    history_clear();
}

void BM_edges_fill_key_b(benchmark::State &state)
{
    start_edges_screen();
    clear_all_cells();
    mapsize_x = mapsize_y = MAP_MAX;
    xchosen = ychosen = 50;
    for (auto _ : state) {
        frm1_fill();
        history_undo();
    }
}
BENCHMARK(BM_edges_fill_key_b)->Unit(benchmark::kMillisecond);

// Arg 1: edges mode; 0: the same paint in normal mode, for the screen's part.
void BM_edges_paint_screen(benchmark::State &state)
{
    start_edges_screen();
    if (state.range(0) == 0)
        frm1_set_mode(FRM1_NORMAL);
    grass_plane();
    mapinfo[100][100].plane[0] = 1;
    for (int x = 99; x <= 101; x++)
        for (int y = 99; y <= 101; y++)
            if (x != 100 || y != 100)
                mapinfo[x][y].plane[0] = FIRST;
    for (auto _ : state) {
        frm1_paint_cells({{100, 100}});
        history_undo();
    }
}
BENCHMARK(BM_edges_paint_screen)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
