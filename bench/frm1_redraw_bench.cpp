// How long the map screen takes to compose and copy its picture, for the tile
// sizes at the ends of the range, gap on and off, with every cell holding a tile.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include "bench_support.h"
#include "core/init.h"
#include "core/state.h"
#include "screens/frm1.h"
#include "scripted_platform.h"

static void BM_frm1_redraw(benchmark::State &state)
{
    bench_start_once();
    int size = static_cast<int>(state.range(0));
    grid = static_cast<int>(state.range(1));
    bool filled = state.range(2) != 0;
    tilesize_x = tilesize_y = size;
    mapsize_x = mapsize_y = 192;
    free_tile(tile_array[1]);
    tile_array[1] = new_tile();
    for (int i = 0; i < size * size; i++)
        tile_array[1][i] = static_cast<unsigned char>(i);
    for (int x = 0; x < MAP_MAX; x++)
        for (int y = 0; y < MAP_MAX; y++)
            mapinfo[x][y].plane[0] = filled ? 1 : 0;
    for (auto _ : state)
        frm1_redraw();
    state.counters["cells"] = totalcount_x * totalcount_y;
}

BENCHMARK(BM_frm1_redraw)
    ->ArgNames({"tile", "gap", "filled"})
    ->ArgsProduct({{32, 4, 64}, {1, 0}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
