// The tile set browser: one repaint of the strip (with the label and the map
// screen's current-tile panel) at the tile sizes at the ends of the range, and
// Insert / Delete at tile 1 of a nearly full set (the table's pointers move).
#include <benchmark/benchmark.h>

#include <cstring>
#include <unistd.h>

#include "app/init.h"
#include "bench_support.h"
#include "model/state.h"
#include "screens/frm1.h"
#include "screens/frm5.h"
#include "scripted_platform.h"
#include "ui/func.h"

// n tiles of size x size, each a pattern of its own.
static void make_set(int n, int size)
{
    for (int i = 1; i <= numtiles; i++) {
        free_tile(tile_array[i]);
        tile_array[i] = nullptr;
    }
    tilesize_x = tilesize_y = size;
    for (int i = 1; i <= n; i++) {
        tile_array[i] = new_tile();
        for (int b = 0; b < size * size; b++)
            tile_array[i][b] = static_cast<unsigned char>(i + b);
    }
    numtiles = n;
    curtile = n / 2;
}

static void BM_frm5_tiledraw(benchmark::State &state)
{
    bench_start_once();
    make_set(200, static_cast<int>(state.range(0)));
    frm5_init();
    for (auto _ : state)
        frm5_tiledraw();
    state.counters["slots"] = 470 / (tilesize_x + 4);
}

BENCHMARK(BM_frm5_tiledraw)
    ->ArgName("tile")
    ->Arg(4)
    ->Arg(32)
    ->Arg(64)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

static void BM_frm5_insert_at_1(benchmark::State &state)
{
    bench_start_once();
    make_set(4095, 32);
    for (auto _ : state) {
        curtile = 1;
        if (frm5_insert_blank() != FRM5_DONE)
            state.SkipWithError("insert failed");
        state.PauseTiming();
        curtile = 1;
        frm5_delete_current();
        state.ResumeTiming();
    }
}

static void BM_frm5_delete_at_1(benchmark::State &state)
{
    bench_start_once();
    make_set(4096, 32);
    for (auto _ : state) {
        curtile = 1;
        frm5_delete_current();
        state.PauseTiming();
        curtile = 1;
        frm5_insert_blank();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_frm5_insert_at_1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_frm5_delete_at_1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
