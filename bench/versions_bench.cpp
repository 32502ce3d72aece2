// gridloom --versions of a file with 10 kept versions: the folder opened and
// checked from the state folder's root, the versions ordered by number, the
// list printed (to /dev/null here). Goal: under 10 ms. The whole command, with
// the program's start, is timed by bench/versions.sh.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/versions.h"
#include "formats/file_io.h"
#include "formats/state_dir.h"

namespace
{

std::string base;

void BM_ListTenVersions(benchmark::State &state)
{
    std::string path = base + "/work/level.mp";
    for (int i = 0; i <= 10; i++) {
        std::vector<uint8_t> bytes(20000, uint8_t(i));
        if (file_replace(path, bytes) != 0)
            state.SkipWithError("save failed");
    }
    std::fflush(stdout);
    int saved = dup(1), null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    for (auto _ : state) {
        if (versions_command({"--versions", path}) != 0)
            state.SkipWithError("no versions");
        std::fflush(stdout);
    }
    dup2(saved, 1);
    close(saved);
    close(null);
}

} // namespace

BENCHMARK(BM_ListTenVersions)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    char tmpl[] = "/tmp/gridloom-bench-versions-XXXXXX";
    if (!mkdtemp(tmpl))
        std::abort();
    base = tmpl;
    setenv("XDG_STATE_HOME", (base + "/state").c_str(), 1);
    mkdir((base + "/work").c_str(), 0700);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    state_remove_tree(base);
    return 0;
}
