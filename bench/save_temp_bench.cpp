// What the temporary files of a save cost: a small save (one 4 KB file) into an
// empty directory and into one of 10,000 other files (each save first sweeps the
// directory for what killed writers left, taking each one's lock, and keeps the
// file it replaces as a version in a state folder of its own, in /tmp), with
// the unnamed file first and with named files only; and the sweep alone over
// the 10,000 files.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "formats/file_io.h"
#include "formats/save_temp.h"
#include "formats/state_dir.h"

namespace
{

std::string make_dir(int files)
{
    char tmpl[] = "/tmp/gridloom-bench-save-XXXXXX";
    if (!mkdtemp(tmpl))
        std::abort();
    std::string dir = tmpl;
    for (int i = 0; i < files; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "/F%05d.MP", i);
        if (FILE *f = std::fopen((dir + name).c_str(), "wb"))
            std::fclose(f);
    }
    return dir;
}

std::vector<std::string> made; // removed at the end

const std::string &dir_of(int files)
{
    static std::string empty = make_dir(0), full = make_dir(10000);
    if (made.empty())
        made = {empty, full};
    return files ? full : empty;
}

void remove_dir(const std::string &dir)
{
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.' || (e->d_name[1] && e->d_name[1] != '.'))
                unlink((dir + "/" + e->d_name).c_str());
        closedir(d);
    }
    rmdir(dir.c_str());
}

// range(0): other files in the directory; range(1): 1 unnamed first, 0 named only.
void BM_SmallSave(benchmark::State &state)
{
    save_temp_allow_unnamed(state.range(1) != 0);
    std::string path = dir_of(static_cast<int>(state.range(0))) + "/save.mp";
    std::vector<uint8_t> bytes(4096, 7);
    for (auto _ : state)
        if (file_replace(path, bytes) != 0)
            state.SkipWithError("save failed");
    save_temp_allow_unnamed(true);
}

void BM_Sweep(benchmark::State &state)
{
    const std::string &dir = dir_of(static_cast<int>(state.range(0)));
    for (auto _ : state)
        save_temp_sweep(dir);
}

} // namespace

BENCHMARK(BM_SmallSave)
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({10000, 1})
    ->Args({10000, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Sweep)
    ->Arg(0)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    // The versions go to a state folder of the benchmark's own, never the home's.
    char state[] = "/tmp/gridloom-bench-state-XXXXXX";
    if (!mkdtemp(state))
        std::abort();
    setenv("XDG_STATE_HOME", state, 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const std::string &dir : made)
        remove_dir(dir);
    state_remove_tree(state);
    return 0;
}
