// Edges mode: a fill of a whole 192 x 192 plane with the 47-tile set, every
// cell drawn by the rule and recorded as one undo step (goal <= 5 ms); a paint
// of a single cell in the middle of other members, its neighbours drawn again,
// recorded (goal <= 0.05 ms). Each loop also undoes the step, so every pass
// starts from the same map: the figures include the undo.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "model/edges.h"
#include "model/history.h"
#include "model/state.h"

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
    bench_start_once(false);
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
    bench_start_once(false);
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

} // namespace

BENCHMARK_MAIN();
