// Writes the fuzzers' seed corpus: valid files of each kind, small and large,
// made by our own writers. Run from the source tree to remake fuzz/corpus/:
//   make_fuzz_corpus [output directory, default fuzz/corpus]
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/files.h"
#include "core/func.h"
#include "core/palette.h"
#include "core/state.h"
#include "formats/file_io.h"
#include "formats/palette_file.h"
#include "formats/pcx.h"
#include "platform/platform.h"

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
    } sizes[] = {{4, 4, "small.mp"}, {64, 64, "start.mp"}, {192, 192, "largest.mp"}};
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
    } sets[] = {{1, 4, 4, "one.tl"}, {3, 32, 16, "three.tl"}, {255, 64, 64, "largest.tl"}};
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

} // namespace

int main(int argc, char **argv)
{
    std::string out = argc > 1 ? argv[1] : "fuzz/corpus";
    if (plat_open() != PLAT_OK) {
        std::fprintf(stderr, "make_fuzz_corpus: no Allegro\n");
        return 1;
    }
    for (const char *sub :
         {"", "/map_file", "/tile_list", "/palette_file", "/pcx", "/file_replace"})
        mkdir((out + sub).c_str(), 0755);
    maps(out + "/map_file");
    tile_lists(out + "/tile_list");
    palettes(out + "/palette_file");
    pictures(out + "/pcx", out + "/palette_file");
    replaces(out + "/file_replace");
    return ok ? 0 : 1;
}
