// Writes the fuzzers' seed corpus: valid files of each kind, small enough that
// each input costs little (the limits a reader checks are in them at small
// cost: a set of 255 tiles, tiles of 64 x 64), made by our own writers. Run
// from the source tree to remake fuzz/corpus/:
//   make_fuzz_corpus [output directory, default fuzz/corpus]
#include <cstdio>
#include <cstring>
#include <png.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "app/palette.h"
#include "formats/file_io.h"
#include "formats/palette_file.h"
#include "formats/pcx.h"
#include "formats/recovery_codec.h"
#include "formats/tile_list.h"
#include "model/files.h"
#include "model/state.h"
#include "platform/platform.h"
#include "tiled/png_io.h"
#include "ui/func.h"

namespace
{

bool ok = true;

void put(const std::string &path, const std::vector<uint8_t> &bytes)
{
    if (file_replace(path, bytes) != 0) {
        std::fprintf(stderr, "make_fuzz_corpus: cannot write %s\n", path.c_str());
        ok = false;
    }
}

std::vector<uint8_t> bytes_of(const std::string &path)
{
    std::vector<uint8_t> b;
    file_read_bytes(path, 64u << 20, true, b);
    return b;
}

void maps(const std::string &dir)
{
    struct {
        int w, h;
        const char *name;
    } sizes[] = {{4, 4, "small.mp"}, {8, 6, "start.mp"}};
    for (const auto &s : sizes) {
        clear_all_cells();
        mapsize_x = s.w;
        mapsize_y = s.h;
        for (int x = 0; x < s.w; x++)
            for (int y = 0; y < s.h; y++) {
                MapCell &c = mapinfo[x][y];
                c.plane[(x + y) % 10] = (x * 7 + y) % 256;
                if ((x + y) % 5 == 0)
                    c.flag[x % 26] = static_cast<char>('A' + x % 26);
                c.value[y % 26] = x + y;
                if (x == y)
                    std::strcpy(c.string, "door");
            }
        put(dir + "/" + s.name, map_encode());
    }
}

void tile_lists(const std::string &dir)
{
    struct {
        int count, w, h;
        const char *name;
    } sets[] = {{1, 4, 4, "one.tl"},
                {3, 32, 16, "three.tl"},
                {1, 64, 64, "largest_tile.tl"},
                {255, 4, 4, "most_tiles.tl"}};
    for (const auto &s : sets) {
        for (int i = 1; i <= numtiles; i++) {
            free_tile(tile_array[i]);
            tile_array[i] = nullptr;
        }
        tilesize_x = s.w;
        tilesize_y = s.h;
        numtiles = s.count;
        for (int i = 1; i <= s.count; i++) {
            tile_array[i] = new_tile();
            for (int p = 0; p < s.w * s.h; p++)
                tile_array[i][p] = static_cast<unsigned char>((p * i) & 0xff);
        }
        put(dir + "/" + s.name, tile_list_encode());
    }
}

void palettes(const std::string &dir)
{
    std::memcpy(global_pal, default_palette, sizeof(PALETTE));
    prime_palette();
    put(dir + "/planar.pl", palette_encode(global_pal));
    std::vector<uint8_t> raw;
    for (int i = 0; i < 256; i++) {
        raw.push_back(global_pal[i].r);
        raw.push_back(global_pal[i].g);
        raw.push_back(global_pal[i].b);
    }
    put(dir + "/raw.pal", raw);
}

void pictures(const std::string &dir, const std::string &palette_dir)
{
    struct {
        int w, h;
        const char *name;
    } pics[] = {{5, 3, "odd.pcx"}, {64, 64, "tile.pcx"}, {320, 200, "picture.pcx"}};
    for (const auto &p : pics) {
        BITMAP *bmp = create_bitmap_ex(8, p.w, p.h);
        for (int y = 0; y < p.h; y++)
            for (int x = 0; x < p.w; x++)
                putpixel(bmp, x, y, (x / 8 + y / 4) & 0xff); // runs and literals
        std::string path = dir + "/" + p.name;
        if (pcx_save(path, bmp, global_pal) != 0) {
            std::fprintf(stderr, "make_fuzz_corpus: cannot write %s\n", path.c_str());
            ok = false;
        }
        destroy_bitmap(bmp);
    }
    // Without a palette, and with padding between the image data and the palette.
    std::vector<uint8_t> b = bytes_of(dir + "/odd.pcx");
    size_t tail = 1 + PCX_PALETTE_BYTES;
    put(dir + "/no_palette.pcx", std::vector<uint8_t>(b.begin(), b.end() - tail));
    std::vector<uint8_t> padded(b.begin(), b.end() - tail);
    padded.insert(padded.end(), {0, 0, PCX_PALETTE_MARKER, 0});
    padded.insert(padded.end(), b.end() - tail, b.end());
    put(dir + "/padded.pcx", padded);
    // A palette from a picture (any file over 779 bytes goes to the PCX reader).
    put(palette_dir + "/picture.pcx", bytes_of(dir + "/tile.pcx"));
}

// Seeds for the file_replace target: flags, name length, name, then the bytes.
void replaces(const std::string &dir)
{
    put(dir + "/plain", {0x00, 6, 'l', 'e', 'v', 'e', 'l', '1', 'a', 'b', 'c'});
    put(dir + "/failing", {0x81, 4, 'a', '.', 'm', 'p', 'x', 'y', 'z', 'w', 'v', 'u'});
    put(dir + "/link", {0x02, 5, 'k', 'e', 'e', 'p', '2', '1', '2', '3'});
    put(dir + "/spaced", {0x00, 8, 'N', 'o', ' ', 'F', 'i', 'l', 'e', 's', 'q'});
}

// PNG sheets for the converter's reader: each colour type and the bit depths
// tile art comes in, interlaced and not, with tRNS in each of its forms, and
// the sample tile set as a sheet (the shapes of real art).
void png_sheets(const std::string &dir)
{
    struct Kind {
        const char *name;
        int colour_type, bit_depth, channels;
        bool interlaced;
        int palette_size;
        std::vector<uint8_t> trns;
    };
    const Kind kinds[] = {
        {"indexed8.png", PNG_COLOR_TYPE_PALETTE, 8, 1, false, 256, {}},
        {"indexed4_short_plte.png", PNG_COLOR_TYPE_PALETTE, 4, 1, false, 16, {}},
        {"indexed1.png", PNG_COLOR_TYPE_PALETTE, 1, 1, false, 2, {}},
        {"indexed8_trns.png", PNG_COLOR_TYPE_PALETTE, 8, 1, false, 256, {0, 128, 255, 0}},
        {"indexed8_interlaced.png", PNG_COLOR_TYPE_PALETTE, 8, 1, true, 256, {}},
        {"grey8.png", PNG_COLOR_TYPE_GRAY, 8, 1, false, 0, {}},
        {"grey2.png", PNG_COLOR_TYPE_GRAY, 2, 1, false, 0, {}},
        {"grey16_trns.png", PNG_COLOR_TYPE_GRAY, 16, 1, false, 0, {0x12, 0x34}},
        {"grey_alpha.png", PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2, false, 0, {}},
        {"rgb.png", PNG_COLOR_TYPE_RGB, 8, 3, false, 0, {}},
        {"rgb_trns.png", PNG_COLOR_TYPE_RGB, 8, 3, false, 0, {0, 30, 0, 60, 0, 90}},
        {"rgb16.png", PNG_COLOR_TYPE_RGB, 16, 3, false, 0, {}},
        {"rgba.png", PNG_COLOR_TYPE_RGB_ALPHA, 8, 4, false, 0, {}},
        {"rgba_interlaced.png", PNG_COLOR_TYPE_RGB_ALPHA, 8, 4, true, 0, {}},
    };
    const int w = 24, h = 16;
    std::vector<Rgb8> pal(256);
    for (int i = 0; i < 256; i++)
        pal[size_t(i)] = Rgb8{uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
    for (const Kind &k : kinds) {
        int bits = k.bit_depth * k.channels;
        size_t row_bytes = (size_t(w) * bits + 7) / 8;
        std::vector<uint8_t> px(row_bytes * h);
        for (size_t i = 0; i < px.size(); i++) // shapes: blocks with a ramp
            px[i] = uint8_t(((i % row_bytes) / 3 + (i / row_bytes) / 4) * 17);
        PngParts parts;
        parts.width = w;
        parts.height = h;
        parts.colour_type = k.colour_type;
        parts.bit_depth = k.bit_depth;
        parts.interlaced = k.interlaced;
        parts.pixels = px.data();
        parts.row_bytes = row_bytes;
        parts.palette = k.palette_size ? pal.data() : nullptr;
        parts.palette_size = k.palette_size;
        parts.trns = k.trns.empty() ? nullptr : k.trns.data();
        parts.trns_size = int(k.trns.size());
        std::vector<uint8_t> png;
        if (!png_encode_parts(parts, png)) {
            std::fprintf(stderr, "make_fuzz_corpus: cannot make %s\n", k.name);
            ok = false;
            continue;
        }
        put(dir + "/" + k.name, png);
    }

    // The sample tile set as the exported sheet: 16 tiles of 32 x 32 a row.
    TileSetData set;
    std::vector<uint8_t> b = bytes_of("data/sample.tl");
    if (tile_list_parse(b.data(), b.size(), set) == TL_OK) {
        int columns = set.count < 16 ? set.count : 16;
        int sw = columns * set.width, sh = (set.count + columns - 1) / columns * set.height;
        std::vector<Rgb8> vga(256);
        for (int i = 0; i < 256; i++)
            vga[size_t(i)] =
                Rgb8{uint8_t(default_palette[i].r * 4), uint8_t(default_palette[i].g * 4),
                     uint8_t(default_palette[i].b * 4)};
        auto row = [&](int y, uint8_t *line) {
            std::memset(line, 0, size_t(sw));
            for (int c = 0; c < columns; c++) {
                int n = y / set.height * columns + c + 1;
                if (n > set.count)
                    break;
                for (int x = 0; x < set.width; x++)
                    line[c * set.width + x] = set.tile(n)[x * set.height + y % set.height];
            }
        };
        std::vector<uint8_t> png;
        if (png_encode_indexed(sw, sh, vga.data(), row, png, 0))
            put(dir + "/sample_sheet.png", png);
    } else {
        std::fprintf(stderr, "make_fuzz_corpus: no data/sample.tl (run from the source tree)\n");
        ok = false;
    }
    // A header, then a text chunk that claims 2 GB (refused without the memory).
    put(dir + "/huge_text_chunk.png", bytes_of("tests/data/convert/huge_text_chunk.png"));
}

// Seeds for the converter's readers: the reader's number, then a file.
void convert_data(const std::string &dir, const std::string &corpus)
{
    struct {
        int reader;
        const char *from, *name;
    } seeds[] = {
        {0, "/map_file/small.mp", "small.mp"},   {1, "/tile_list/one.tl", "one.tl"},
        {1, "/tile_list/three.tl", "three.tl"},  {2, "/palette_file/planar.pl", "planar.pl"},
        {2, "/palette_file/raw.pal", "raw.pal"}, {2, "/palette_file/picture.pcx", "picture.pcx"}};
    for (const auto &s : seeds) {
        std::vector<uint8_t> b = bytes_of(corpus + s.from);
        b.insert(b.begin(), uint8_t(s.reader));
        put(dir + "/" + s.name, b);
    }
}

// Seeds for the recovery_codec target: the reader's number, then a state file or
// a part file (a map of a few changed cells, a tile set, a palette).
// 0x80 with the number: the target seals the input (its sums) first.
void recovery(const std::string &dir)
{
    auto seed = [&](uint8_t reader, const std::vector<uint8_t> &bytes, const char *name) {
        std::vector<uint8_t> b = bytes;
        b.insert(b.begin(), reader);
        put(dir + "/" + name, b);
    };
    RecoveryManifest m;
    m.generation = 7;
    for (int p = 0; p < RECOVERY_PARTS; p++) {
        m.part_file[p] = std::string(RECOVERY_PART_KEY[p]) + "-" + std::to_string(p + 5) + ".rec";
        m.part_size[p] = 1056 + p;
        m.part_hash[p] = 0x0123456789abcdefull + p;
    }
    m.saved_hash[1] = m.part_hash[1];
    m.unsaved[0] = m.unsaved[2] = true;
    m.info.dir = "/home/ann/my maps";
    m.info.curtile = 300;
    m.info.curdepth = 2;
    m.info.names = {{"map", "LEVEL1.MP"}, {"tiles", ""}};
    std::string text = recovery_encode_manifest(m);
    seed(0, std::vector<uint8_t>(text.begin(), text.end()), "state");
    std::string open = text.substr(0, text.rfind("end "));
    seed(0x80, std::vector<uint8_t>(open.begin(), open.end()), "state_sealed");

    TileSetData t;
    t.count = 2;
    t.width = 4;
    t.height = 8;
    for (int i = 0; i < 64; i++)
        t.pixels.push_back(uint8_t(i * 3));
    seed(2, recovery_encode_tiles(t, nullptr), "tiles");
    PALETTE pal;
    std::memcpy(pal, default_palette, sizeof pal);
    seed(3, recovery_encode_palette(pal, nullptr), "palette");
    MapData map;
    map.width = 12;
    map.height = 9;
    map.cells.resize(size_t(MAP_MAX) * MAP_MAX);
    for (MapCell &c : map.cells)
        clear_cell(c);
    map.cells[0].plane[0] = 3;                              // planes only
    map.cells[MAP_MAX + 2].value[4] = 300;                  // a value alone
    std::strcpy(map.cells[5 * MAP_MAX + 7].string, "door"); // the string
    map.cells[5 * MAP_MAX + 7].flag[1] = 'B';
    seed(1, recovery_encode_map(map, nullptr), "map");
}

} // namespace

int main(int argc, char **argv)
{
    std::string out = argc > 1 ? argv[1] : "fuzz/corpus";
    if (plat_open() != PLAT_OK) {
        std::fprintf(stderr, "make_fuzz_corpus: no Allegro\n");
        return 1;
    }
    for (const char *sub : {"", "/map_file", "/tile_list", "/palette_file", "/pcx", "/file_replace",
                            "/png_sheet", "/convert_data", "/recovery_codec"})
        mkdir((out + sub).c_str(), 0755);
    maps(out + "/map_file");
    tile_lists(out + "/tile_list");
    palettes(out + "/palette_file");
    pictures(out + "/pcx", out + "/palette_file");
    replaces(out + "/file_replace");
    png_sheets(out + "/png_sheet");
    convert_data(out + "/convert_data", out);
    recovery(out + "/recovery_codec");
    return ok ? 0 : 1;
}
