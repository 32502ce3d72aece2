// The undo history: recording a step and undoing it for a paint of one cell, a
// zero of a 24 x 24 block and a paste of 24 x 24 (goal <= 0.05 ms each); a load
// of a 192 x 192 map with every plane of every cell in use, recorded and undone
// (<= 10 ms); a conversion of 4096 tiles of 64 x 64 undone (<= 25 ms); and the
// memory that 1,000 single-cell steps hold (<= 1 MB).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>

#include "bench_support.h"
#include "model/history.h"
#include "model/snapshot.h"
#include "model/state.h"
#include "screens/frm5.h"
#include "screens/frm6.h"
#include "ui/func.h"

namespace
{

// Every cell in use in every plane; with attributes, every field of every cell
// differs between two salts (the worst case for a load: whole cells recorded).
void fill_map(int salt, bool attributes)
{
    mapsize_x = mapsize_y = MAP_MAX;
    for (int x = 0; x < MAP_MAX; x++)
        for (int y = 0; y < MAP_MAX; y++) {
            MapCell &c = mapinfo[x][y];
            for (int p = 0; p < NUM_PLANES; p++)
                c.plane[p] = 1 + (x + y + p + salt) % 255;
            if (!attributes)
                continue;
            for (int i = 0; i < NUM_FLAGS; i++)
                c.flag[i] = static_cast<char>((salt ? 'A' : 'a') + i);
            for (int i = 0; i < NUM_VALUES; i++)
                c.value[i] = salt + i;
            std::snprintf(c.string, STRING_MAX + 1, "cell%d", salt);
        }
}

// A block of the map screen's editing: the cells of (x0, y0)-(x0 + 23, y0 + 23)
// in plane 0 get t, as one step.
void block_step(int t)
{
    history_begin_cells(10, 10, 33, 33);
    for (int x = 10; x <= 33; x++)
        for (int y = 10; y <= 33; y++)
            mapinfo[x][y].plane[0] = t;
    history_commit();
}

void BM_history_paint_cell(benchmark::State &state)
{
    bench_start_once(false);
    history_clear();
    int t = 1;
    for (auto _ : state) {
        history_begin_cells(5, 5, 5, 5);
        mapinfo[5][5].plane[0] = t++;
        history_commit();
        history_undo();
    }
}

// Zero: a block holding tiles set to 0; paste: a block set to other numbers
// (the clipboard's), both 24 x 24 in one plane.
void BM_history_block(benchmark::State &state)
{
    bench_start_once(false);
    history_clear();
    fill_map(0, false);
    const bool paste = state.range(0) != 0;
    int t = 1;
    for (auto _ : state) {
        block_step(paste ? 1 + t++ % 200 : 0);
        history_undo();
    }
}

// A map load: the whole map copied before, the parsed map put in, the cells that
// differ recorded (all of them here: the planes, or every field); then undone.
// Recording and undoing apart.
void BM_history_map_load(benchmark::State &state)
{
    bench_start_once(false);
    history_clear();
    const bool time_undo = state.range(0) != 0, attributes = state.range(1) != 0;
    fill_map(1, attributes);
    MapData loaded;
    map_snapshot(loaded);
    fill_map(0, attributes);
    for (auto _ : state) {
        if (time_undo)
            state.PauseTiming();
        history_begin(PART_MAP);
        map_apply(loaded);
        history_commit();
        if (time_undo)
            state.ResumeTiming();
        else
            state.PauseTiming();
        history_undo();
        if (!time_undo)
            state.ResumeTiming();
    }
}

void full_set(int size)
{
    for (int i = 1; i <= numtiles; i++) {
        free_tile(tile_array[i]);
        tile_array[i] = nullptr;
    }
    tilesize_x = tilesize_y = size;
    numtiles = MAX_TILES;
    for (int i = 1; i <= MAX_TILES; i++) {
        tile_array[i] = new_tile();
        for (int p = 0; p < size * size; p++)
            tile_array[i][p] = static_cast<unsigned char>(p + i);
    }
}

// 4096 tiles of 64 x 64 scaled to 32 x 32 as the size settings' Done does it
// (recorded outside the timing); the undo puts the 16 MB set back, the redo the
// 4 MB one.
void BM_history_conversion(benchmark::State &state)
{
    bench_start_once(false);
    history_clear();
    const bool redo = state.range(0) != 0;
    full_set(64);
    history_begin(PART_TILES);
    frm6_resize(64, 64, 32, 32);
    history_commit();
    if (!redo)
        history_undo();
    for (auto _ : state) {
        state.PauseTiming();
        redo ? history_undo() : history_redo();
        state.ResumeTiming();
        if ((redo ? history_redo() : history_undo()) <= 0)
            state.SkipWithError("nothing undone");
    }
}

// The browser's Insert and Delete at tile 1 of a set of 4095 / 4096 tiles of
// 64 x 64 as one step each (the whole set copied before, the one tile that came
// or went kept), then undone: what the history adds to the table operation.
void BM_history_browser_insert_delete(benchmark::State &state)
{
    bench_start_once(false);
    history_clear();
    const bool insert = state.range(0) != 0;
    full_set(64);
    if (insert)
        frm5_delete_current();
    for (auto _ : state) {
        curtile = 1;
        history_begin(PART_TILES);
        if ((insert ? frm5_insert_blank() : frm5_delete_current()) != FRM5_DONE)
            state.SkipWithError("the table did not change");
        history_commit();
        history_undo();
    }
}

// The heap that 1,000 steps of one cell each hold, and what the history counts.
void BM_history_memory_1000_cells(benchmark::State &state)
{
    bench_start_once(false);
    for (auto _ : state) {
        history_clear();
        malloc_trim(0);
        const size_t heap0 = mallinfo2().uordblks;
        for (int i = 0; i < 1000; i++) {
            history_begin_cells(i % MAP_MAX, i / MAP_MAX, i % MAP_MAX, i / MAP_MAX);
            mapinfo[i % MAP_MAX][i / MAP_MAX].plane[0] = 1000 + i;
            history_commit();
        }
        const size_t heap1 = mallinfo2().uordblks;
        state.counters["heap_KB"] = double(heap1 - heap0) / 1024.0;
        state.counters["counted_KB"] = double(history_bytes()) / 1024.0;
        state.counters["steps"] = double(history_steps());
        while (history_can_undo())
            history_undo();
    }
}

} // namespace

BENCHMARK(BM_history_paint_cell)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_history_block)
    ->ArgName("paste")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_history_map_load)
    ->ArgNames({"undo", "attributes"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_history_conversion)
    ->ArgName("redo")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_history_browser_insert_delete)
    ->ArgName("insert")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_history_memory_1000_cells)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
