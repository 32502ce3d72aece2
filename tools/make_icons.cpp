// Draws the program's icon from the sample tile set, in the colours of
// default.pl, at each of the sizes a desktop asks for. From 48 px up: four
// sample tiles (a tree, water, the door, the chest) two by two on a black grid,
// as the map screen shows cells (area-averaged). At 16, 24 and 32 px, where
// those would blur into four squares: a map of three by three cells in flat
// colours (each a sample tile's mean) on a black grid, drawn pixel for pixel,
// with the cursor's bright frame around the middle cell. Run by the build:
//   make_icons DATA_DIR OUT_DIR   (reads sample.tl and default.pl in DATA_DIR,
// writes OUT_DIR/gridloom-<size>.png for 16, 24, 32, 48, 64, 128 and 256)
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tiled/png_io.h"
#include "formats/file_io.h"
#include "formats/palette_file.h"
#include "formats/tile_list.h"

namespace
{

// Tile numbers in the sample set (tools/make_sample.cpp) and the picture they make.
const int ICON_TILES[2][2] = {{22, 5}, {21, 25}}; // [row][column]: tree, water; door, chest
const int GAP = 2;                                // the black grid between and around cells
// The small sizes' map: grass, water, sand, bricks, cobbles, a tree in the middle.
const int SMALL_TILES[3][3] = {{1, 1, 5}, {4, 22, 5}, {19, 19, 18}}; // [row][column]
const Rgb8 CURSOR = {255, 224, 64};                                  // the cursor's frame

// A small icon: cells of `cell` pixels, grid lines of `line`, the rest of the
// side as a black margin; the middle cell framed by the cursor on its lines.
std::vector<uint8_t> small_icon(int size, int cell, int line, const Rgb8 (&colour)[3][3])
{
    std::vector<uint8_t> rgb(size_t(size) * size * 3, 0);
    const int grid = 3 * cell + 4 * line, margin = (size - grid) / 2;
    auto put = [&](int x, int y, const Rgb8 &c) {
        uint8_t *p = &rgb[(size_t(y) * size + x) * 3];
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    };
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) {
            const int x0 = margin + line + c * (cell + line),
                      y0 = margin + line + r * (cell + line);
            for (int y = 0; y < cell; y++)
                for (int x = 0; x < cell; x++)
                    put(x0 + x, y0 + y, colour[r][c]);
        }
    // The cursor: the lines around the middle cell.
    const int x0 = margin + cell + line, y0 = x0, side = cell + 2 * line;
    for (int i = 0; i < side; i++)
        for (int t = 0; t < line; t++) {
            put(x0 + i, y0 + t, CURSOR);
            put(x0 + i, y0 + side - 1 - t, CURSOR);
            put(x0 + t, y0 + i, CURSOR);
            put(x0 + side - 1 - t, y0 + i, CURSOR);
        }
    return rgb;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_icons DATA_DIR OUT_DIR\n");
        return 2;
    }
    std::string data = argv[1], out_dir = argv[2];
    TileSetData set;
    if (tile_list_read_data(data + "/sample.tl", set) != TL_OK) {
        std::fprintf(stderr, "make_icons: cannot read %s/sample.tl\n", data.c_str());
        return 1;
    }
    PALETTE pal;
    if (palette_read_any_file(data + "/default.pl", pal) != PAL_OK) {
        std::fprintf(stderr, "make_icons: cannot read %s/default.pl\n", data.c_str());
        return 1;
    }
    for (const auto &row : ICON_TILES)
        for (int n : row)
            if (n > set.count) {
                std::fprintf(stderr, "make_icons: the sample set has no tile %d\n", n);
                return 1;
            }
    for (const auto &row : SMALL_TILES)
        for (int n : row)
            if (n > set.count) {
                std::fprintf(stderr, "make_icons: the sample set has no tile %d\n", n);
                return 1;
            }

    // The picture at one pixel a tile pixel: GAP, tile, GAP, tile, GAP each way.
    const int tw = set.width, th = set.height;
    const int bw = 2 * tw + 3 * GAP, bh = 2 * th + 3 * GAP;
    std::vector<Rgb8> base(size_t(bw) * bh, Rgb8{0, 0, 0});
    for (int r = 0; r < 2; r++)
        for (int c = 0; c < 2; c++) {
            const uint8_t *px = set.tile(ICON_TILES[r][c]);
            for (int x = 0; x < tw; x++)
                for (int y = 0; y < th; y++) {
                    const RGB &e = pal[px[x * th + y]]; // column by column
                    auto up = [](unsigned v) { return uint8_t(((v & 63) * 255 + 31) / 63); };
                    base[size_t(GAP + r * (th + GAP) + y) * bw + GAP + c * (tw + GAP) + x] =
                        Rgb8{up(e.r), up(e.g), up(e.b)};
                }
        }

    // The small sizes' cells: each tile's mean colour.
    Rgb8 mean[3][3];
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) {
            const uint8_t *px = set.tile(SMALL_TILES[r][c]);
            double acc[3] = {0, 0, 0};
            for (int i = 0; i < tw * th; i++) {
                acc[0] += (pal[px[i]].r & 63) * 255.0 / 63;
                acc[1] += (pal[px[i]].g & 63) * 255.0 / 63;
                acc[2] += (pal[px[i]].b & 63) * 255.0 / 63;
            }
            const double n = double(tw) * th;
            mean[r][c] = Rgb8{uint8_t(acc[0] / n + 0.5), uint8_t(acc[1] / n + 0.5),
                              uint8_t(acc[2] / n + 0.5)};
        }

    // From 48 px: each icon pixel is the mean of the picture's area it covers (a
    // box filter with fractional edges); the picture is square here.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        std::vector<uint8_t> rgb(size_t(size) * size * 3);
        if (size == 16)
            rgb = small_icon(size, 4, 1, mean); // 3 x 4 + 4 x 1 = 16
        else if (size == 24)
            rgb = small_icon(size, 6, 1, mean); // 22, and a pixel of margin
        else if (size == 32)
            rgb = small_icon(size, 8, 2, mean); // 3 x 8 + 4 x 2 = 32
        const double sx = double(bw) / size, sy = double(bh) / size;
        for (int oy = 0; oy < size && size > 32; oy++)
            for (int ox = 0; ox < size; ox++) {
                double x0 = ox * sx, x1 = x0 + sx, y0 = oy * sy, y1 = y0 + sy;
                double acc[3] = {0, 0, 0}, weight = 0;
                for (int y = int(y0); y < bh && y < y1; y++)
                    for (int x = int(x0); x < bw && x < x1; x++) {
                        double wx = std::min<double>(x + 1, x1) - std::max<double>(x, x0);
                        double wy = std::min<double>(y + 1, y1) - std::max<double>(y, y0);
                        double w = wx * wy;
                        const Rgb8 &p = base[size_t(y) * bw + x];
                        acc[0] += w * p.r;
                        acc[1] += w * p.g;
                        acc[2] += w * p.b;
                        weight += w;
                    }
                for (int k = 0; k < 3; k++)
                    rgb[(size_t(oy) * size + ox) * 3 + k] = uint8_t(acc[k] / weight + 0.5);
            }
        std::vector<uint8_t> png;
        std::string name = out_dir + "/gridloom-" + std::to_string(size) + ".png";
        if (!png_encode_rgb(size, size, rgb.data(), png) || file_replace(name, png) != 0) {
            std::fprintf(stderr, "make_icons: cannot write %s\n", name.c_str());
            return 1;
        }
    }
    return 0;
}
