// How long the map screen takes to compose and copy its picture, for the tile
// sizes at the ends of the range, gap on and off, with every cell holding a tile;
// and the same with all ten planes shown (L) and the cell markers (D).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include "app/init.h"
#include "bench_support.h"
#include "model/state.h"
#include "screens/frm1.h"
#include "scripted_platform.h"

namespace
{

// Tile t of the current size: tile 1 every index, the others see-through (index
// 0) on a diagonal band, so each plane lays part of its pixels over the last.
void make_tiles(int count, int size)
{
    for (int t = 1; t <= count; t++) {
        free_tile(tile_array[t]);
        tile_array[t] = new_tile();
        for (int x = 0; x < size; x++)
            for (int y = 0; y < size; y++) {
                int i = x * size + y;
                bool see_through = t > 1 && (x + y + t) % 3 != 0;
                tile_array[t][i] = see_through ? 0 : static_cast<unsigned char>(1 + (i + t) % 250);
            }
    }
    numtiles = count;
}

} // namespace

static void BM_frm1_redraw(benchmark::State &state)
{
    bench_start_once();
    int size = static_cast<int>(state.range(0));
    grid = static_cast<int>(state.range(1));
    bool filled = state.range(2) != 0;
    tilesize_x = tilesize_y = size;
    mapsize_x = mapsize_y = 192;
    frm1_allplanes = frm1_markers = 0;
    curdepth = 0;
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

// All ten planes shown with plane 10 current, every cell holding a tile in every
// plane (tile 1 at the bottom, nine see-through ones above, different in
// neighbouring cells), markers on or off, half the cells carrying attributes.
static void BM_frm1_redraw_allplanes(benchmark::State &state)
{
    bench_start_once();
    int size = static_cast<int>(state.range(0));
    grid = static_cast<int>(state.range(1));
    tilesize_x = tilesize_y = size;
    mapsize_x = mapsize_y = 192;
    make_tiles(16, size);
    for (int x = 0; x < MAP_MAX; x++)
        for (int y = 0; y < MAP_MAX; y++) {
            MapCell &c = mapinfo[x][y];
            c.plane[0] = 1;
            for (int p = 1; p < NUM_PLANES; p++)
                c.plane[p] = 2 + (x + y + p) % 15;
            c.value[0] = (x + y) % 2;
        }
    curdepth = NUM_PLANES - 1;
    frm1_allplanes = 1;
    frm1_markers = static_cast<int>(state.range(2));
    for (auto _ : state)
        frm1_redraw();
    frm1_allplanes = frm1_markers = 0;
    curdepth = 0;
    for (int x = 0; x < MAP_MAX; x++)
        for (int y = 0; y < MAP_MAX; y++)
            clear_cell(mapinfo[x][y]);
    state.counters["cells"] = totalcount_x * totalcount_y;
}

BENCHMARK(BM_frm1_redraw_allplanes)
    ->ArgNames({"tile", "gap", "markers"})
    ->ArgsProduct({{32, 4, 64}, {1, 0}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
