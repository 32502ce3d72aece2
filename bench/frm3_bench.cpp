// The tile image editor's figures: one repaint of the magnified grid (with and
// without the map screen's current-tile panel) at the tile sizes that make the
// most and the fewest cells, and the import of the largest picture the editor
// takes, 480 x 360, with "Resize" (read, check, decode, size question, sample).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "app/init.h"
#include "bench_support.h"
#include "formats/pcx.h"
#include "model/state.h"
#include "screens/frm1.h"
#include "screens/frm3.h"
#include "scripted_platform.h"

static void use_tiles(int tx, int ty)
{
    free_tile(tile_array[1]);
    tilesize_x = tx;
    tilesize_y = ty;
    tile_array[1] = new_tile();
    for (int i = 0; i < tx * ty; i++)
        tile_array[1][i] = static_cast<unsigned char>(i * 7);
    numtiles = curtile = 1;
    frm3_init();
}

static void BM_frm3_grid(benchmark::State &state)
{
    bench_start_once();
    int size = static_cast<int>(state.range(0));
    bool panel = state.range(1) != 0;
    use_tiles(size, size);
    for (auto _ : state) {
        frm3_drawgrid();
        if (panel)
            frm3_drawpanel();
    }
    state.counters["cells"] = size * size;
}

BENCHMARK(BM_frm3_grid)
    ->ArgNames({"tile", "panel"})
    ->ArgsProduct({{64, 32, 4}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

static void BM_frm3_import_resize(benchmark::State &state)
{
    bench_start_once();
    int size = static_cast<int>(state.range(0));
    use_tiles(size, size);
    // A picture whose pixels change often (RLE barely helps), on /tmp.
    BITMAP *bmp = create_bitmap_ex(8, 480, 360);
    for (int y = 0; y < 360; y++)
        for (int x = 0; x < 480; x++)
            bmp->line[y][x] = static_cast<unsigned char>((x * 13 + y * 7) ^ (x >> 3));
    std::string path = "/tmp/gridloom-frm3-bench.pcx";
    if (pcx_save(path, bmp, global_pal) != 0)
        state.SkipWithError("cannot write the picture");
    destroy_bitmap(bmp);

    for (auto _ : state) {
        script::reset();
        script::tap(KEY_ENTER, 13); // "Resize"
        if (frm3_loadpcx(path.c_str()) != 0)
            state.SkipWithError("import failed");
    }
    std::remove(path.c_str());
}

BENCHMARK(BM_frm3_import_resize)
    ->ArgName("tile")
    ->Arg(32)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
