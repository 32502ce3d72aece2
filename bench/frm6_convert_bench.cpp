// Converting a full tile set (4096 tiles) to a new tile size, by scaling and by
// crop/extend, for the pairs at the ends of the range and one that moves every
// pixel. Goal: <= 25 ms each, median. Each pass starts from a fresh set of the
// old size (built outside the timing).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include "app/init.h"
#include "bench_support.h"
#include "model/state.h"
#include "screens/frm6.h"
#include "scripted_platform.h"
#include "ui/func.h"

static void full_set(int w, int h)
{
    for (int i = 1; i <= numtiles; i++) {
        free_tile(tile_array[i]);
        tile_array[i] = nullptr;
    }
    tilesize_x = w;
    tilesize_y = h;
    numtiles = MAX_TILES;
    for (int i = 1; i <= MAX_TILES; i++) {
        tile_array[i] = new_tile();
        for (int p = 0; p < w * h; p++)
            tile_array[i][p] = static_cast<unsigned char>(p + i);
    }
}

static void BM_frm6_convert(benchmark::State &state)
{
    bench_start_once(false);
    const int ow = static_cast<int>(state.range(0)), nw = static_cast<int>(state.range(1));
    const bool crop = state.range(2) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        full_set(ow, ow);
        state.ResumeTiming();
        int r = crop ? frm6_cropextend(ow, ow, nw, nw) : frm6_resize(ow, ow, nw, nw);
        if (r != 0)
            state.SkipWithError("out of memory");
    }
}

BENCHMARK(BM_frm6_convert)
    ->ArgNames({"from", "to", "crop"})
    ->Args({64, 4, 0})
    ->Args({4, 64, 0})
    ->Args({64, 63, 0})
    ->Args({64, 4, 1})
    ->Args({4, 64, 1})
    ->Args({64, 63, 1})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
