// Listing a directory in the file selector: 1,000 and 10,000 matching files, and
// one selection change in a directory of 20,000.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "app/init.h"
#include "model/state.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "screens/frm4.h"
#include "scripted_platform.h"
#include "ui/filelist.h"

static void BM_dirinfo(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    char tmpl[] = "/tmp/gridloom-bench-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    for (int i = 0; i < n; i++) {
        char name[128];
        std::snprintf(name, sizeof name, "%s/f%05d.mp", dir.c_str(), i);
        if (FILE *f = std::fopen(name, "w"))
            std::fclose(f);
    }
    for (int i = 0; i < 20; i++)
        std::filesystem::create_directory(dir + "/d" + std::to_string(i));
    chdir(dir.c_str());
    script::reset();
    initialize();
    dos_init_roots("", dir, "", "", dir);
    wildcard = "*.mp";
    for (auto _ : state) {
        script::wait(1); // the name field step waits one frame
        frm4_dirinfo();
    }
    if (numfiles != n + 20) {
        std::fprintf(stderr, "count %d\n", numfiles);
        state.SkipWithError("wrong count");
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_dirinfo)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One selection change in the open file selector (a Down press: the key test, the
// listing, the repaint) in a directory of 20,000 files. The directory is older
// than a moment, as a user's large directory is, so it is listed from memory.
static void BM_selection_change(benchmark::State &state)
{
    int n = static_cast<int>(state.range(0));
    char tmpl[] = "/tmp/gridloom-bench-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    for (int i = 0; i < n; i++) {
        char name[128];
        std::snprintf(name, sizeof name, "%s/f%05d.mp", dir.c_str(), i);
        if (FILE *f = std::fopen(name, "w"))
            std::fclose(f);
    }
    timespec old[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
    // GRIDLOOM_BENCH_FRESH_DIR=1: a directory just made, which is read every time.
    bool fresh = std::getenv("GRIDLOOM_BENCH_FRESH_DIR") != nullptr;
    if (!fresh)
        utimensat(AT_FDCWD, dir.c_str(), old, 0);
    chdir(dir.c_str());
    script::reset();
    initialize();
    dos_init_roots("", dir, "", "", dir);
    wildcard = "*.mp";
    script::wait(4);
    frm4_init();
    frm4_draw();
    unsigned long reads = dos_directory_reads();
    for (auto _ : state) {
        state.PauseTiming();
        script::reset();
        script::tap(KEY_DOWN);
        script::wait(8);
        plat_poll(); // the key is down when the pass looks
        if (curlist + curfile >= n - 1)
            curlist = curfile = 0; // from the top again
        int before = curlist + curfile;
        state.ResumeTiming();
        frm4_pass();
        if (curlist + curfile != before + 1)
            state.SkipWithError("the selection did not move");
    }
    if (!fresh && dos_directory_reads() != reads)
        state.SkipWithError("the directory was read again");
    frm4_close();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_selection_change)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
static void BM_search(benchmark::State &state)
{
    char tmpl[] = "/tmp/gridloom-bench-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    for (int i = 0; i < 1000; i++) {
        char name[128];
        std::snprintf(name, sizeof name, "%s/f%05d.mp", dir.c_str(), i);
        if (FILE *f = std::fopen(name, "w"))
            std::fclose(f);
    }
    dos_init_roots("", dir, "", "", dir);
    unsigned mask = static_cast<unsigned>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(dos_search(mask ? "*.*" : "*.mp", mask));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_search)->Arg(0)->Arg(0x10)->Unit(benchmark::kMillisecond);
// Opening a file of a directory of 20,000 by a name that is not its own: an
// alias, or the name in other letter case (looked up in the directory's listing).
static void BM_resolve_short_name(benchmark::State &state)
{
    char tmpl[] = "/tmp/gridloom-bench-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    for (int i = 0; i < 20000; i++) {
        char name[128];
        std::snprintf(name, sizeof name, "%s/level_number_%05d.mp", dir.c_str(), i);
        if (FILE *f = std::fopen(name, "w"))
            std::fclose(f);
    }
    timespec old[2] = {{std::time(nullptr) - 60, 0}, {std::time(nullptr) - 60, 0}};
    utimensat(AT_FDCWD, dir.c_str(), old, 0);
    dos_init_roots("", dir, "", "", dir);
    std::string want = dir + "/level_number_00000.mp";
    for (auto _ : state)
        if (dos_resolve("LEVEL_~1.MP") != want)
            state.SkipWithError("the alias names another file");
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_resolve_short_name)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
