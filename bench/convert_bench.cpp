// gridloom-convert on the largest inputs, through its command line and the real
// files (fsync included), warm cache. Goals: export of a 192 x 192 map with all
// 10 planes in use and 255 tiles of 32 x 32 to TMX and to TMJ <= 50 ms each;
// import of a 512 x 512 true-colour sheet <= 100 ms.
//   convert_bench                 the benchmarks
//   convert_bench --inputs DIR    only write the inputs into DIR (big.mp, big.tl,
//                                 default.pl, sheet.png), for bench/convert_tiled.sh
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>

#include "convert/convert.h"
#include "tiled/png_io.h"
#include "formats/file_io.h"
#include "formats/map_file.h"
#include "formats/palette_file.h"
#include "formats/tile_list.h"

namespace
{

unsigned hash(unsigned a, unsigned b)
{
    unsigned h = a * 374761393u + b * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// 192 x 192 cells, every plane holding tiles 1..255; one cell in eight (every
// cell with all_cells) carries attributes.
MapData big_map(bool all_cells)
{
    MapData m;
    m.width = m.height = 192;
    m.cells.resize(192 * 192);
    for (int x = 0; x < 192; x++)
        for (int y = 0; y < 192; y++) {
            MapCell &c = m.at(x, y);
            clear_cell(c);
            for (int p = 0; p < NUM_PLANES; p++)
                c.plane[p] = 1 + int(hash(x * 10 + p, y) % 255);
            if (all_cells || hash(x, y + 7) % 8 == 0) {
                c.flag[hash(x, y) % 26] &= ~0x20;
                c.value[0] = int(hash(y, x) % 256);
                c.value[5] = 3;
                std::snprintf(c.string, STRING_MAX + 1, "cell %d,%d", x, y);
            }
        }
    return m;
}

// 255 tiles of 32 x 32: smooth shapes with some noise, as drawn tiles are.
TileSetData big_set()
{
    TileSetData t;
    t.count = 255;
    t.width = t.height = 32;
    t.pixels.resize(size_t(255) * 32 * 32);
    for (int n = 1; n <= 255; n++)
        for (int x = 0; x < 32; x++)
            for (int y = 0; y < 32; y++)
                t.tile(n)[x * 32 + y] =
                    uint8_t(16 + (n * 7 + (x / 4) * 3 + (y / 4) * 5 + (hash(x + n, y) % 4)) % 232);
    return t;
}

// A 512 x 512 picture in tens of thousands of colours: gradients, rings and noise.
std::vector<uint8_t> big_sheet_png()
{
    std::vector<uint8_t> rgb(512 * 512 * 3), png;
    for (int y = 0; y < 512; y++)
        for (int x = 0; x < 512; x++) {
            double ring = std::sin(std::hypot(x - 256, y - 256) / 9.0) * 0.5 + 0.5;
            uint8_t *p = &rgb[(size_t(y) * 512 + x) * 3];
            p[0] = uint8_t(x / 2 + (hash(x, y) & 7));
            p[1] = uint8_t(y / 2 + (hash(y, x) & 7));
            p[2] = uint8_t(ring * 255);
        }
    png_encode_rgb(512, 512, rgb.data(), png);
    return png;
}

// The same picture in RGBA, one pixel in ten see-through (alpha below 128).
std::vector<uint8_t> alpha_sheet_png()
{
    std::vector<uint8_t> rgba(512 * 512 * 4), png;
    for (int y = 0; y < 512; y++)
        for (int x = 0; x < 512; x++) {
            double ring = std::sin(std::hypot(x - 256, y - 256) / 9.0) * 0.5 + 0.5;
            uint8_t *p = &rgba[(size_t(y) * 512 + x) * 4];
            p[0] = uint8_t(x / 2 + (hash(x, y) & 7));
            p[1] = uint8_t(y / 2 + (hash(y, x) & 7));
            p[2] = uint8_t(ring * 255);
            p[3] = hash(x + 3, y) % 10 == 0 ? uint8_t(hash(x, y) % 128) : 255;
        }
    PngParts s;
    s.width = s.height = 512;
    s.colour_type = 6; // RGBA
    s.pixels = rgba.data();
    s.row_bytes = 512 * 4;
    png_encode_parts(s, png);
    return png;
}

void write_inputs(const std::string &dir, bool all_cells)
{
    PALETTE pal;
    if (palette_read_file(GRIDLOOM_SOURCE_DIR "/data/default.pl", PAL_FILE_SIZE, pal) != PAL_OK)
        std::abort();
    std::vector<FileOut> files{{dir + "/big.mp", map_encode_data(big_map(all_cells))},
                               {dir + "/big.tl", tile_list_encode_data(big_set())},
                               {dir + "/default.pl", palette_encode(pal)},
                               {dir + "/sheet.png", big_sheet_png()},
                               {dir + "/alpha.png", alpha_sheet_png()}};
    if (file_replace_all(files) != 0)
        std::abort();
}

std::string input_dirs[2];

// The inputs' folders go when the benchmark ends.
void remove_inputs()
{
    for (const std::string &dir : input_dirs)
        if (!dir.empty())
            std::filesystem::remove_all(dir);
}

std::string inputs(bool all_cells)
{
    std::string *dirs = input_dirs;
    std::string &dir = dirs[all_cells];
    if (dir.empty()) {
        char tmpl[] = "/tmp/gridloom-bench-XXXXXX";
        if (!mkdtemp(tmpl))
            std::abort();
        dir = tmpl;
        write_inputs(dir, all_cells);
    }
    return dir;
}

void convert(benchmark::State &state, std::vector<std::string> args)
{
    args.insert(args.begin(), "gridloom-convert");
    std::vector<const char *> argv;
    for (const std::string &a : args)
        argv.push_back(a.c_str());
    for (auto _ : state) {
        std::ostringstream out, err;
        if (convert_main(int(argv.size()), argv.data(), out, err) != 0)
            state.SkipWithError(err.str().c_str());
    }
}

void BM_Export(benchmark::State &state, const char *to, bool all_cells)
{
    std::string d = inputs(all_cells);
    convert(state, {"export", d + "/big.mp", d + "/big.tl", d + "/default.pl", "--to", to, "-o",
                    d + "/out." + to});
}

// The other tile set form than the format's default, and a see-through entry.
void BM_ExportOtherForm(benchmark::State &state, const char *to, const char *form)
{
    std::string d = inputs(false);
    convert(state, {"export", d + "/big.mp", d + "/big.tl", d + "/default.pl", "--to", to, "-o",
                    d + "/out." + to, "--tileset", form, "--transparent", "0"});
}

void BM_ImportReduce(benchmark::State &state)
{
    std::string d = inputs(false);
    convert(state, {"import", d + "/sheet.png", "--tile", "32x32", "--count", "255", "-o",
                    d + "/q.tl", "--palette-out", d + "/q.pl"});
}

// Pixels of alpha below 128 (a tenth of the sheet) to entry 0.
void BM_ImportTransparent(benchmark::State &state)
{
    std::string d = inputs(false);
    convert(state, {"import", d + "/alpha.png", "--tile", "32x32", "--count", "255", "-o",
                    d + "/a.tl", "--palette-out", d + "/a.pl", "--transparent", "0"});
}

void BM_ImportMapped(benchmark::State &state)
{
    std::string d = inputs(false);
    convert(state, {"import", d + "/sheet.png", "--tile", "32x32", "--count", "255", "-o",
                    d + "/m.tl", "--palette", d + "/default.pl"});
}

void BM_Render(benchmark::State &state)
{
    std::string d = inputs(false);
    convert(state,
            {"render", d + "/big.mp", d + "/big.tl", d + "/default.pl", "-o", d + "/render.png"});
}

} // namespace

BENCHMARK_CAPTURE(BM_Export, tmx, "tmx", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, tmj, "tmj", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, csv, "csv", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, tmx_every_cell, "tmx", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Export, tmj_every_cell, "tmj", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportOtherForm, tmx_embedded_transparent, "tmx", "embedded")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ExportOtherForm, tmj_external_transparent, "tmj", "external")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportReduce)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportTransparent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportMapped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--inputs") == 0) {
        write_inputs(argv[2], false);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    remove_inputs();
    return 0;
}
