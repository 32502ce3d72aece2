// Listing a directory in the file selector: 1,000 and 10,000 matching files.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "core/filelist.h"
#include "core/init.h"
#include "core/state.h"
#include "platform/dos.h"
#include "scripted_platform.h"
#include "screens/frm4.h"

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
    if (numfiles != n + 20)
        { std::fprintf(stderr, "count %d\n", numfiles); state.SkipWithError("wrong count"); }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_dirinfo)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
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
BENCHMARK_MAIN();
