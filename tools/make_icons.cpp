// Draws the program's icon from the sample tile set: four sample tiles (a tree,
// water, the door, the chest) two by two on a black grid, as the map screen
// shows cells, in the colours of default.pl, at each of the sizes a desktop
// asks for (area-averaged, so the small sizes stay clean). Run by the build:
//   make_icons DATA_DIR OUT_DIR   (reads sample.tl and default.pl in DATA_DIR,
// writes OUT_DIR/gridloom-<size>.png for 16, 32, 48, 64, 128 and 256)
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

    // Each icon pixel is the mean of the picture's area it covers (a box filter
    // with fractional edges), on the longer side; the picture is square here.
    for (int size : {16, 32, 48, 64, 128, 256}) {
        std::vector<uint8_t> rgb(size_t(size) * size * 3);
        const double sx = double(bw) / size, sy = double(bh) / size;
        for (int oy = 0; oy < size; oy++)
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
