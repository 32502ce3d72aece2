// The palette editor's listing in Load mode (directories, "*.pl", raw "*.pal"
// of 768 bytes, "*.pcx": four directory searches) of 1,000 files, and in Save
// mode (directories and "*.pl"). Goal: <= 10 ms for 1,000 files in Load mode.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/init.h"
#include "model/state.h"
#include "platform/dos.h"
#include "screens/frm2.h"
#include "scripted_platform.h"
#include "ui/filelist.h"

namespace
{

// 1,000 files: a third each of palette files, raw palettes and pictures (every
// fourth raw palette of another size, so not listed), and 20 directories.
std::string make_dir()
{
    char tmpl[] = "/tmp/gridloom-bench-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    const std::string raw(768, 'r'), other(700, 'o');
    for (int i = 0; i < 1000; i++) {
        const char *ext[] = {"pl", "pal", "pcx"};
        char name[128];
        std::snprintf(name, sizeof name, "%s/f%04d.%s", dir.c_str(), i, ext[i % 3]);
        if (FILE *f = std::fopen(name, "wb")) {
            const std::string &bytes = i % 3 == 1 && i % 4 == 0 ? other : raw;
            std::fwrite(bytes.data(), 1, i % 3 == 1 ? bytes.size() : 1, f);
            std::fclose(f);
        }
    }
    for (int i = 0; i < 20; i++)
        std::filesystem::create_directory(dir + "/d" + std::to_string(i));
    return dir;
}

void BM_frm2_dirinfo(benchmark::State &state)
{
    std::string dir = make_dir();
    if (chdir(dir.c_str()) != 0) {
        state.SkipWithError("chdir");
        return;
    }
    script::reset();
    initialize();
    dos_init_roots("", dir, "", "", dir);
    frm2_open();
    if (state.range(0) == 0) {
        LOAD = 0;
        SAVE = -1;
    }
    // 334 palette files, 333 raw palettes of which 83 of the other size, 333 pictures.
    int want = state.range(0) ? 20 + 334 + 250 + 333 : 20 + 334;
    for (auto _ : state) {
        script::wait(1); // the name field's step waits one frame in Save mode
        frm2_dirinfo();
    }
    if (numfiles != want) {
        std::fprintf(stderr, "listed %d, expected %d\n", numfiles, want);
        state.SkipWithError("wrong count");
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_frm2_dirinfo)
    ->ArgName("load")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
