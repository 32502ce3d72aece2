// What opening and closing the cell attribute editor costs in drawing: saving
// the area under it and painting it, then putting the area back with the map
// screen's own repaint on return, and one redraw of its dynamic part.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include "app/init.h"
#include "bench_support.h"
#include "model/state.h"
#include "screens/frm1.h"
#include "screens/frm7.h"
#include "scripted_platform.h"

// The dynamic part waits one frame; the script gives it a step without waiting.
static void frames(int n)
{
    script::wait(n);
}

static void BM_frm7_open(benchmark::State &state)
{
    bench_start_once();
    for (auto _ : state) {
        frames(1);
        frm7_init();
        frm7_draw();
        state.PauseTiming();
        frm7_close();
        state.ResumeTiming();
    }
}

static void BM_frm7_close(benchmark::State &state)
{
    bench_start_once();
    for (auto _ : state) {
        state.PauseTiming();
        frames(1);
        frm7_init();
        frm7_draw();
        state.ResumeTiming();
        frm7_close();
        frm1_init();
        frm1_redraw();
    }
}

static void BM_frm7_redraw(benchmark::State &state)
{
    bench_start_once();
    frames(1);
    frm7_init();
    frm7_draw();
    for (auto _ : state) {
        frames(1);
        frm7_redraw();
    }
    frm7_close();
}

BENCHMARK(BM_frm7_open)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_frm7_close)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_frm7_redraw)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
