// What the files on the editor's command line add to its start: a 192 x 192
// map with ten planes painted and 255 tiles of 32 x 32, read, applied and the
// map screen drawn again with them (the part of bench/startup_files.sh that is
// the editor's own work, without the window).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/args.h"
#include "bench_support.h"
#include "formats/file_io.h"
#include "formats/map_file.h"
#include "formats/tile_list.h"
#include "model/files.h"
#include "model/snapshot.h"
#include "model/state.h"
#include "screens/frm1.h"

namespace
{

void make_files()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    MapData map;
    map.width = map.height = 192;
    map.cells.resize(192 * 192);
    for (int x = 0; x < 192; x++)
        for (int y = 0; y < 192; y++) {
            MapCell &c = map.at(x, y);
            clear_cell(c);
            for (int p = 0; p < NUM_PLANES; p++)
                c.plane[p] = (x * 7 + y * 3 + p) % 255 + 1;
        }
    file_replace("/tmp/gridloom-bench-big.mp", map_encode_data(map));
    TileSetData set;
    set.count = 255;
    set.width = set.height = 32;
    set.pixels.resize(255 * 32 * 32);
    for (int n = 1; n <= 255; n++)
        std::fill(set.tile(n), set.tile(n) + set.tile_bytes(), uint8_t(n));
    tile_list_write_data("/tmp/gridloom-bench-big.tl", set);
}

void BM_args_open_files(benchmark::State &state)
{
    bench_start_once();
    make_files();
    for (auto _ : state) {
        args_files = {"/tmp/gridloom-bench-big.mp", "/tmp/gridloom-bench-big.tl"};
        if (args_open_files())
            frm1_redraw();
    }
}
BENCHMARK(BM_args_open_files)->Unit(benchmark::kMillisecond);

void BM_map_read_apply(benchmark::State &state)
{
    bench_start_once();
    make_files();
    for (auto _ : state) {
        MapData map;
        map_read_data("/tmp/gridloom-bench-big.mp", map);
        map_apply(map);
    }
}
BENCHMARK(BM_map_read_apply)->Unit(benchmark::kMillisecond);

void BM_map_read_file(benchmark::State &state)
{
    bench_start_once();
    make_files();
    for (auto _ : state)
        map_read_file("/tmp/gridloom-bench-big.mp");
}
BENCHMARK(BM_map_read_file)->Unit(benchmark::kMillisecond);

void BM_frm1_redraw(benchmark::State &state)
{
    bench_start_once();
    for (auto _ : state)
        frm1_redraw();
}
BENCHMARK(BM_frm1_redraw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The two inputs go when the benchmark ends.
    std::remove("/tmp/gridloom-bench-big.mp");
    std::remove("/tmp/gridloom-bench-big.tl");
    return 0;
}
