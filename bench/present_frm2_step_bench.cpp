// One slider step of the palette editor in the live window at scale 2: the value
// changes, the palette is shown, the sliders are repainted and the picture is
// presented (a palette change converts the whole picture again). Goal: <= 2 ms.
// Needs a display: run under xvfb-run (bench/README.md).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/init.h"
#include "model/state.h"
#include "platform/platform.h"
#include "screens/frm2.h"

namespace
{

bool opened = false;

void BM_SliderStep(benchmark::State &state)
{
    if (!opened) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    int delta = +1;
    for (auto _ : state) {
        // Up and down between 0 and 63, so every step changes the value.
        int v = global_pal[CurrentCol].g & 63;
        if (v == 63)
            delta = -1;
        if (v == 0)
            delta = +1;
        frm2_step(1, delta);
        plat_present_now();
    }
}
BENCHMARK(BM_SliderStep)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    char tmpl[] = "/tmp/gridloom-bench-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    if (chdir(dir.c_str()) == 0) {
        setenv("GRIDLOOM_SCALE", "2", 1);
        opened = initialize() == 0;
    }
    if (opened) {
        frm2_open();
        frm2_init();
        frm2_draw();
        CurrentCol = 100;
    }
    benchmark::RunSpecifiedBenchmarks();
    if (opened)
        shutdown_editor();
    std::filesystem::remove_all(dir);
    return 0;
}
