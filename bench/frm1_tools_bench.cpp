// The map screen's tools on the largest map: a fill (B) of a whole 192 x 192
// plane recorded with its undo step, with and without the redraw that ends it
// (goal <= 2 ms), and the step undone; a replace (Shift+B) of the same; and
// the overview (O) of a 192 x 192 map with 255 tiles of 64 x 64, drawn with the
// tile colours known (<= 5 ms) and their first computation (<= 5 ms).
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "model/history.h"
#include "model/map_tools.h"
#include "model/state.h"
#include "model/tile_colours.h"
#include "model/tiles.h"
#include "screens/frm1.h"

namespace
{

// A 192 x 192 map whose plane 1 holds tile 1 everywhere (every column in use)
// and 255 tiles of 64 x 64 in many colours.
void big_map()
{
    bench_start_once();
    static bool made = false;
    if (made)
        return;
    made = true;
    tilesize_x = tilesize_y = 64;
    for (int t = 1; t <= 255; t++) {
        free_tile(tile_array[t]);
        tile_array[t] = new_tile();
        for (int i = 0; i < 64 * 64; i++)
            tile_array[t][i] = static_cast<unsigned char>((i * 7 + t * 13) % 252);
    }
    numtiles = 255;
    mapsize_x = mapsize_y = MAP_MAX;
    for (int x = 0; x < MAP_MAX; x++)
        for (int y = 0; y < MAP_MAX; y++) {
            MapCell &c = mapinfo[x][y];
            c.plane[0] = 1;
            c.plane[1] = 1 + (x * 3 + y) % 255;
        }
    curdepth = 0;
    highlight = 0;
    xchosen = ychosen = 0;
    frm1_set_mode(FRM1_NORMAL);
    // Steps of a whole plane are 442 KB each: a bound that keeps the run small.
    history_set_limits(size_t(32) << 20, HISTORY_MAX_STEPS);
}

// B over the whole plane: tile 1 -> 2, then 2 -> 1, each fill one step.
void BM_fill_whole_plane(benchmark::State &state)
{
    big_map();
    const bool redraw = state.range(0) != 0;
    history_clear();
    int t = 2;
    for (auto _ : state) {
        curtile = t;
        if (redraw) {
            frm1_fill();
        } else {
            const std::vector<MapPos> cells =
                map_fill_region(curdepth, xchosen, ychosen, map_area_whole());
            history_begin_cells(0, 0, MAP_MAX - 1, MAP_MAX - 1);
            for (const MapPos &p : cells)
                mapinfo[p.x][p.y].plane[curdepth] = curtile;
            history_commit();
        }
        t = 3 - t;
    }
    state.counters["steps"] = double(history_steps());
}

// The region alone: 36,864 cells found.
void BM_fill_region(benchmark::State &state)
{
    big_map();
    for (auto _ : state)
        benchmark::DoNotOptimize(map_fill_region(0, 0, 0, map_area_whole()));
}

// The fill's step undone and redone (each puts 36,864 cells' plane word back).
void BM_fill_undo(benchmark::State &state)
{
    big_map();
    history_clear();
    curtile = 3 - mapinfo[0][0].plane[0]; // 1 or 2: every cell changes
    frm1_fill();
    for (auto _ : state) {
        history_undo();
        history_redo();
    }
    history_undo();
}

void BM_replace_whole_plane(benchmark::State &state)
{
    big_map();
    history_clear();
    int t = 2;
    for (auto _ : state) {
        curtile = t;
        frm1_replace();
        t = 3 - t;
    }
}

// The overview's picture, plane 2 (a different tile in each cell).
void BM_overview_draw(benchmark::State &state)
{
    big_map();
    curdepth = 1;
    tile_colours_update();
    for (auto _ : state)
        frm1_overview_draw(1, 1);
    curdepth = 0;
}

void BM_tile_colours_first(benchmark::State &state)
{
    big_map();
    for (auto _ : state) {
        tile_colours_forget();
        tile_colours_update();
    }
}

} // namespace

BENCHMARK(BM_fill_whole_plane)->ArgName("redraw")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fill_region)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fill_undo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_replace_whole_plane)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_overview_draw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_tile_colours_first)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
