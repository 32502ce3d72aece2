// Writes the fuzzers' seed corpus: valid files of each kind, small and large,
// made by our own writers. Run from the source tree to remake fuzz/corpus/:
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
#include "formats/tile_list.h"
#include "model/files.h"
#include "model/state.h"
#include "platform/platform.h"
#include "tiled/png_io.h"
#include "ui/func.h"

namespace
{

// Cleared by whichever step fails and not set back to true, so one bad file does not stop the rest
// from being made; main() turns it into exit status 1 at the end.
bool ok = true;

void put(const std::string &path, const std::vector<uint8_t> &bytes)
{
    if (file_replace(path, bytes) != 0) {
        std::fprintf(stderr, "make_fuzz_corpus: cannot write %s\n", path.c_str());
        ok = false;
    }
}

// Reads back from disk, which lets a later step build its seeds from files an earlier step has
// just written.
std::vector<uint8_t> bytes_of(const std::string &path)
{
    std::vector<uint8_t> b;
    file_read_bytes(path, 64u << 20, true, b);
    return b;
}

// map_encode() takes no arguments: the map to write is set up in the editor's globals mapsize_x,
// mapsize_y and mapinfo, so they must be filled before each call.
void maps(const std::string &dir)
{
    struct {
        int w, h;
        const char *name;
    } sizes[] = {{4, 4, "small.mp"}, {64, 64, "start.mp"}, {192, 192, "largest.mp"}};
    for (const auto &s : sizes) {
        // Cleared for each size, because the loops below set only some planes, flags and values of
        // a cell and leave the others as they find them.
        clear_all_cells();
        mapsize_x = s.w;
        mapsize_y = s.h;
        for (int x = 0; x < s.w; x++)
            for (int y = 0; y < s.h; y++) {
                // Each cell gets one plane and one value, with flags and strings only on some.
                // Cell (2, 3) has x + y = 5, so plane[5] = 2 * 7 + 3 = 17, flag[2] = 'C' and
                // value[3] = 5. Cells on the diagonal also carry a string.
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
        // Must run while numtiles still holds the old count, or the wrong number of tiles would be
        // freed. Tiles are numbered from 1.
        for (int i = 1; i <= numtiles; i++) {
            free_tile(tile_array[i]);
            tile_array[i] = nullptr;
        }
        // The size is set before new_tile() is called, as the fill loop below writes w * h bytes
        // into each tile.
        tilesize_x = s.w;
        tilesize_y = s.h;
        numtiles = s.count;
        for (int i = 1; i <= s.count; i++) {
            tile_array[i] = new_tile();
            // The step between pixels is the tile's own number, so tiles differ: pixel 100 is 100
            // in tile 1, and 300 & 0xff = 44 in tile 3.
            for (int p = 0; p < s.w * s.h; p++)
                tile_array[i][p] = static_cast<unsigned char>((p * i) & 0xff);
        }
        put(dir + "/" + s.name, tile_list_encode());
    }
}

// Leaves the primed palette in global_pal, where pictures() picks it up, so this has to run first.
void palettes(const std::string &dir)
{
    std::memcpy(global_pal, default_palette, sizeof(PALETTE));
    prime_palette();
    put(dir + "/planar.pl", palette_encode(global_pal));
    std::vector<uint8_t> raw;
    // The same colours with no header: three bytes for each of 256 entries, 768 in all.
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
        // The colour changes every 8 columns and every 4 rows: pixel (17, 9) gets 2 + 2 = 4. The 5
        // x 3 picture is too small to reach a change and is all colour 0.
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
    // The palette block that ends the file: one marker byte, then the colours.
    size_t tail = 1 + PCX_PALETTE_BYTES;
    put(dir + "/no_palette.pcx", std::vector<uint8_t>(b.begin(), b.end() - tail));
    std::vector<uint8_t> padded(b.begin(), b.end() - tail);
    // The third padding byte equals the palette marker, so a reader that takes the first marker
    // after the image data lands on a false one; the real block follows these four bytes.
    padded.insert(padded.end(), {0, 0, PCX_PALETTE_MARKER, 0});
    padded.insert(padded.end(), b.end() - tail, b.end());
    put(dir + "/padded.pcx", padded);
    // A palette from a picture (any file over 779 bytes goes to the PCX reader).
    put(palette_dir + "/picture.pcx", bytes_of(dir + "/tile.pcx"));
}

// Seeds for the file_replace target: flags, name length, name, then the bytes.
void replaces(const std::string &dir)
{
    // The second byte must equal the length of the name after it, or the split between name and
    // contents moves. Here 6 covers "level1", leaving "abc" as the contents.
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
    // palette_size 0 means no palette is passed. trns holds the raw chunk bytes, whose form
    // depends on the colour type: one alpha per palette entry, starting at entry 0, for indexed;
    // one 16-bit sample for grey, high byte first; three such samples for RGB, so {0, 30, 0, 60,
    // 0, 90} is the colour (30, 60, 90).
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
        // Pixels are packed, so a row is counted in bits and rounded up to whole bytes: 24 pixels
        // take 3 bytes at 1 bit, 12 at 4 bits and 144 as 16-bit RGB.
        int bits = k.bit_depth * k.channels;
        size_t row_bytes = (size_t(w) * bits + 7) / 8;
        std::vector<uint8_t> px(row_bytes * h);
        for (size_t i = 0; i < px.size(); i++) // shapes: blocks with a ramp
            px[i] = uint8_t(((i % row_bytes) / 3 + (i / row_bytes) / 4) * 17);
        // The parts only point at px, pal and the kind's trns, which must therefore stay alive and
        // unresized until png_encode_parts() returns.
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
        // The row count rounds up: 40 tiles of 32 x 32 give 16 columns and (40 + 15) / 16 = 3
        // rows, a sheet of 512 x 96.
        int sw = columns * set.width, sh = (set.count + columns - 1) / columns * set.height;
        // Allegro's palette components run from 0 to 63; times 4 they become 0 to 252.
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
    // The sources are seeds written by maps(), tile_lists(), palettes() and pictures(), so all
    // four must have run before this.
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

} // namespace

int main(int argc, char **argv)
{
    std::string out = argc > 1 ? argv[1] : "fuzz/corpus";
    // Comes before everything else because the bitmaps made in pictures() need Allegro to be
    // initialised.
    if (plat_open() != PLAT_OK) {
        std::fprintf(stderr, "make_fuzz_corpus: no Allegro\n");
        return 1;
    }
    // The empty name comes first so that the output directory exists before its subdirectories.
    // mkdir() makes one level only, so the parent of the output directory must already be there.
    // Its result is not checked: an existing directory is fine when remaking the corpus, and one
    // that could not be made shows up when put() fails to write into it.
    for (const char *sub : {"", "/map_file", "/tile_list", "/palette_file", "/pcx", "/file_replace",
                            "/png_sheet", "/convert_data"})
        mkdir((out + sub).c_str(), 0755);
    maps(out + "/map_file");
    tile_lists(out + "/tile_list");
    palettes(out + "/palette_file");
    pictures(out + "/pcx", out + "/palette_file");
    replaces(out + "/file_replace");
    png_sheets(out + "/png_sheet");
    convert_data(out + "/convert_data", out);
    return ok ? 0 : 1;
}
