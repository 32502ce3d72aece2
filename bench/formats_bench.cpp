// Load and save of the largest map (192 x 192) and the largest tile list file
// (255 tiles of 64 x 64) through the real file path, warm cache. Goal: <= 5 ms
// each. Saving includes the fsync that makes the replace safe.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "model/files.h"
#include "model/state.h"
#include "ui/func.h"

namespace
{

// The first call makes the directory and later calls return the same one, so the save and load
// benchmarks share it. mkdtemp writes the final name over the X's, which is why the template is a
// writable array and not a pointer to a literal.
std::string temp_dir()
{
    static std::string dir;
    if (dir.empty()) {
        char tmpl[] = "/tmp/gridloom-bench-XXXXXX";
        if (!mkdtemp(tmpl))
            std::abort();
        dir = tmpl;
    }
    return dir;
}

void big_map()
{
    clear_all_cells();
    mapsize_x = mapsize_y = 192;
    // Only plane 0 is filled, and the mask keeps its values in 0..255: cell (191, 191) gets 382 &
    // 255 = 126.
    for (int x = 0; x < 192; x++)
        for (int y = 0; y < 192; y++)
            mapinfo[x][y].plane[0] = (x + y) & 255;
}

void big_set()
{
    // The old tiles go first, while numtiles still holds the old count. The new size must be set
    // before new_tile(), which takes no size itself, as the loop below writes 64 * 64 bytes into
    // each tile.
    for (int i = 1; i <= numtiles; i++) {
        free_tile(tile_array[i]);
        tile_array[i] = nullptr;
    }
    tilesize_x = tilesize_y = 64;
    numtiles = 255;
    for (int i = 1; i <= 255; i++) {
        tile_array[i] = new_tile();
        // The cast wraps at 256, so tile 255 begins 255, 0, 1, and each tile starts on a different
        // value.
        for (int p = 0; p < 64 * 64; p++)
            tile_array[i][p] = static_cast<unsigned char>(p + i);
    }
}

void BM_MapSave(benchmark::State &state)
{
    big_map();
    std::string path = temp_dir() + "/big.mp";
    for (auto _ : state)
        if (map_write_file(path) != 0)
            state.SkipWithError("save failed");
}

void BM_MapLoad(benchmark::State &state)
{
    big_map();
    std::string path = temp_dir() + "/big.mp";
    // Written here, untimed, so that this benchmark also works when a filter leaves BM_MapSave
    // out.
    map_write_file(path);
    for (auto _ : state)
        if (map_read_file(path) != MAP_OK)
            state.SkipWithError("load failed");
}

void BM_TileListSave(benchmark::State &state)
{
    big_set();
    std::string path = temp_dir() + "/big.tl";
    for (auto _ : state)
        if (tile_list_write_file(path) != TL_OK)
            state.SkipWithError("save failed");
}

void BM_TileListLoad(benchmark::State &state)
{
    big_set();
    std::string path = temp_dir() + "/big.tl";
    tile_list_write_file(path);
    for (auto _ : state)
        if (tile_list_read_file(path) != TL_OK)
            state.SkipWithError("load failed");
}

// The same without the file system: what the CPU spends on the bytes.
void BM_MapEncode(benchmark::State &state)
{
    big_map();
    for (auto _ : state)
        benchmark::DoNotOptimize(map_encode());
}

void BM_MapDecode(benchmark::State &state)
{
    big_map();
    // Encoded once before the loop, so only decoding is timed.
    std::vector<uint8_t> bytes = map_encode();
    for (auto _ : state)
        if (map_decode(bytes.data(), bytes.size()) != MAP_OK)
            state.SkipWithError("decode failed");
}

} // namespace

// Wall time is used because a save's wait for the disk would not show in CPU time. Seven
// repetitions are reported only as aggregates such as mean and median.
#define FORMAT_BENCH(f)                                                                            \
    BENCHMARK(f)                                                                                   \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->UseRealTime()                                                                            \
        ->Repetitions(7)                                                                           \
        ->ReportAggregatesOnly(true)
FORMAT_BENCH(BM_MapSave);
FORMAT_BENCH(BM_MapLoad);
FORMAT_BENCH(BM_TileListSave);
FORMAT_BENCH(BM_TileListLoad);
FORMAT_BENCH(BM_MapEncode);
FORMAT_BENCH(BM_MapDecode);

BENCHMARK_MAIN();
