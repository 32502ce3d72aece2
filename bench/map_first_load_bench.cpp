// The first load of the largest map (192 x 192, every plane of every cell holding
// a tile) in a fresh process, as a person's first F3 after starting the editor:
// the cells' memory has never been touched then, which the repeated loads of
// formats_bench do not see. Each figure is the median of 7 processes: the
// benchmark runs this program again for each, which starts the editor as the
// program does (on the scripted platform, the map screen drawn), then times one
// map_read_file of the file. Two cases: the load alone (what any caller of
// map_read_file gets), and after what the Load Map command does while its file
// selector is open (map_load_prepare, 200 ms for the person to pick the file,
// map_load_prepared). Goal: <= 3 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "bench_support.h"
#include "model/files.h"
#include "model/state.h"

namespace
{

const int PROCESSES = 7;

std::string bench_dir, bench_map;

// The map file, written once in a directory of its own (removed at the end).
std::string map_path()
{
    if (bench_map.empty()) {
        char tmpl[] = "/tmp/gridloom-bench-XXXXXX";
        if (!mkdtemp(tmpl))
            std::abort();
        bench_dir = tmpl;
        bench_map = bench_dir + "/big.mp";
        MapData map;
        map.width = map.height = MAP_MAX;
        map.cells.resize(size_t(MAP_MAX) * MAP_MAX);
        for (size_t i = 0; i < map.cells.size(); i++) {
            clear_cell(map.cells[i]);
            for (int p = 0; p < NUM_PLANES; p++)
                map.cells[i].plane[p] = int32_t((i + p) % 255 + 1);
        }
        if (map_write_data(bench_map, map) != 0)
            std::abort();
    }
    return bench_map;
}

void remove_map()
{
    if (!bench_map.empty()) {
        unlink(bench_map.c_str());
        rmdir(bench_dir.c_str());
    }
}

struct FirstLoad {
    double ms;
    long faults; // minor page faults during the load
};

// The child: the editor's start, a pause (a person takes longer than this to
// reach the command), the command's selector time when asked, then one load.
// Prints "ms faults".
int child(const char *path, bool command)
{
    std::string native = path;
    bench_start_once(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (command) {
        map_load_prepare();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        map_load_prepared();
    }
    struct rusage before, after;
    getrusage(RUSAGE_SELF, &before);
    auto t0 = std::chrono::steady_clock::now();
    MapResult r = map_read_file(native);
    auto t1 = std::chrono::steady_clock::now();
    getrusage(RUSAGE_SELF, &after);
    if (r != MAP_OK || mapsize_x != MAP_MAX || mapinfo[191][191].plane[9] == 0)
        return 1;
    std::printf("%.6f %ld\n", std::chrono::duration<double, std::milli>(t1 - t0).count(),
                after.ru_minflt - before.ru_minflt);
    return 0;
}

bool run_child(const std::string &self, const char *mode, FirstLoad &out)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execl(self.c_str(), self.c_str(), mode, map_path().c_str(), (char *)nullptr);
        _exit(127);
    }
    close(fds[1]);
    char buf[128] = {};
    size_t got = 0;
    ssize_t n;
    while (got < sizeof buf - 1 && (n = read(fds[0], buf + got, sizeof buf - 1 - got)) > 0)
        got += size_t(n);
    close(fds[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return false;
    return std::sscanf(buf, "%lf %ld", &out.ms, &out.faults) == 2;
}

std::string self_path;

// One figure: PROCESSES children in the given mode, the median reported.
void first_loads(benchmark::State &state, const char *mode)
{
    map_path();
    for (auto _ : state) {
        std::vector<FirstLoad> runs(PROCESSES);
        for (FirstLoad &run : runs)
            if (!run_child(self_path, mode, run)) {
                state.SkipWithError("a child process failed");
                return;
            }
        std::sort(runs.begin(), runs.end(),
                  [](const FirstLoad &a, const FirstLoad &b) { return a.ms < b.ms; });
        const FirstLoad &median = runs[PROCESSES / 2];
        state.SetIterationTime(median.ms / 1000.0);
        state.counters["min_ms"] = runs.front().ms;
        state.counters["max_ms"] = runs.back().ms;
        state.counters["faults"] = double(median.faults);
    }
}

void BM_MapFirstLoadFreshProcess(benchmark::State &state)
{
    first_loads(state, "--first-load");
}

void BM_MapFirstLoadFreshProcessLoadCommand(benchmark::State &state)
{
    first_loads(state, "--first-load-command");
}

} // namespace

#define FIRST_LOAD_BENCH(f)                                                                        \
    BENCHMARK(f)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(3)
FIRST_LOAD_BENCH(BM_MapFirstLoadFreshProcess);
FIRST_LOAD_BENCH(BM_MapFirstLoadFreshProcessLoadCommand);

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--first-load") == 0)
        return child(argv[2], false);
    if (argc == 3 && std::strcmp(argv[1], "--first-load-command") == 0)
        return child(argv[2], true);
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    self_path = n > 0 ? std::string(exe, size_t(n)) : std::string(argv[0]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    remove_map();
    return 0;
}
