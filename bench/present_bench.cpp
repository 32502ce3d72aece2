// One present of the whole virtual screen to the live window at each scale: the
// 8-bit conversion through the palette, the pointer, the scaling into the
// window surface and the hand-over to the X server, which the window waits for
// (so the wall time holds the server's copy too). Goal at 2x: <= 1 ms. Needs a
// display: run under xvfb-run (bench/README.md).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace
{

int open_scale = 0;

// Opens the window at the given scale (closing one of another scale first).
bool open_at(int scale)
{
    if (open_scale == scale)
        return true;
    if (open_scale)
        plat_close();
    open_scale = 0;
    setenv("GRIDLOOM_SCALE", std::to_string(scale).c_str(), 1);
    if (plat_open() != PLAT_OK)
        return false;
    open_scale = scale;
    PALETTE pal;
    for (int i = 0; i < 256; i++) {
        pal[i].r = i & 63;
        pal[i].g = (i * 3) & 63;
        pal[i].b = (i * 7) & 63;
    }
    plat_set_pallete(pal);
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++)
            vscreen->line[y][x] = static_cast<unsigned char>((x / 8 + y / 8) & 255);
    return true;
}

void BM_Present(benchmark::State &state)
{
    if (!open_at(static_cast<int>(state.range(0)))) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        vscreen->line[240][320] = static_cast<unsigned char>(n++); // a changed picture
        plat_present_now();
    }
}
BENCHMARK(BM_Present)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (open_scale)
        plat_close();
    return 0;
}
