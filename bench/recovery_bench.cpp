// The recovery copy of a 192 x 192 map with every plane of every cell in use and
// 255 tiles of 32 x 32: the main thread's part (the changed parts copied for the
// writer, the map encoded into its part; goal <= 5 ms), the writer thread's part
// (encode, write and sync the changed map and the state file), and the start-up's
// part with no copy there (claim and lock the folder, look for a copy; goal <= 1 ms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "app/recovery.h"
#include "bench_support.h"
#include "formats/state_dir.h"
#include "model/changes.h"
#include "model/recovery_files.h"
#include "model/snapshot.h"
#include "model/state.h"

namespace
{

void large_state()
{
    bench_start_once();
    mapsize_x = mapsize_y = MAP_MAX;
    for (int x = 0; x < MAP_MAX; x++)
        for (int y = 0; y < MAP_MAX; y++)
            for (int p = 0; p < NUM_PLANES; p++)
                mapinfo[x][y].plane[p] = 1 + (x + y + p) % 255;
    TileSetData set;
    set.count = 255;
    set.width = set.height = 32;
    set.pixels.resize(size_t(255) * 32 * 32);
    for (size_t i = 0; i < set.pixels.size(); i++)
        set.pixels[i] = uint8_t(i * 7);
    tiles_apply(set);
}

// A state folder of its own for each benchmark, removed after.
struct ScratchState {
    std::string dir;
    ScratchState()
    {
        char tmpl[] = "/tmp/gridloom-recovery-bench-XXXXXX";
        dir = mkdtemp(tmpl) ? tmpl : "/tmp";
        setenv("XDG_STATE_HOME", dir.c_str(), 1);
    }
    ~ScratchState() { state_remove_tree(dir); }
};

void BM_RecoveryMainThread(benchmark::State &st)
{
    large_state();
    ScratchState scratch;
    recovery_start("/tmp");
    int salt = 0;
    for (auto _ : st) {
        st.PauseTiming();
        mapinfo[salt % MAP_MAX][7].plane[3] = 1000 + salt;
        salt++;
        changes_note(PART_MAP);
        st.ResumeTiming();
        bool taken = recovery_take_snapshot();
        st.PauseTiming();
        if (!taken)
            st.SkipWithError("the writer was busy");
        recovery_wait_writer();
        st.ResumeTiming();
    }
    recovery_finish();
}
BENCHMARK(BM_RecoveryMainThread)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_RecoveryWriterThread(benchmark::State &st)
{
    large_state();
    ScratchState scratch;
    std::string dir = scratch.dir + "/copy";
    state_make_dirs(dir);
    RecoveryState s;
    map_snapshot_all(s.map);
    tiles_snapshot(s.tiles);
    palette_snapshot(s.pal);
    RecoveryManifest m;
    RecoveryParts parts;
    recovery_encode_parts(s, parts);
    recovery_write(dir, parts, m);
    int salt = 0;
    for (auto _ : st) {
        // Only the map changed: the map part and the state file are written.
        s.map.cells[size_t(salt % MAP_MAX)].plane[0] = 2000 + salt;
        salt++;
        recovery_encode_parts(s, parts);
        if (recovery_write(dir, parts, m) != 0)
            st.SkipWithError("write failed");
    }
}
BENCHMARK(BM_RecoveryWriterThread)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_RecoveryStartNoCopy(benchmark::State &st)
{
    bench_start_once();
    ScratchState scratch;
    for (auto _ : st) {
        recovery_start("/tmp");
        st.PauseTiming();
        recovery_finish();
        st.ResumeTiming();
    }
}
BENCHMARK(BM_RecoveryStartNoCopy)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

BENCHMARK_MAIN();
