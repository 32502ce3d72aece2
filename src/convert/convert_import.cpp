// Import: a PNG sheet cut into tiles of W x H, into a tile list file (and the
// palette into a palette file). An indexed sheet keeps its indices and palette;
// a true-colour one is reduced to 256 colours with libimagequant, or mapped onto
// a given palette. Called by convert_main.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "convert/convert_commands.h"
#include "convert/convert_common.h"
#include "formats/palette_file.h"
#include "tiled/colours.h"

namespace
{

// PNG sheets above this size are refused unread.
constexpr size_t SHEET_MAX_FILE = size_t(256) << 20;

// The pixels of tiles first .. first + count - 1 (from 1, left to right and top
// to bottom) as one strip tile_w wide, tile after tile: strip pixel (x, k * th + y)
// is pixel (x, y) of the k-th tile taken. bpp bytes a pixel.
template <typename T>
std::vector<T> cut_strip(const std::vector<T> &sheet, int sheet_w, int tw, int th, int first,
                         int count, int bpp)
{
    int columns = sheet_w / tw;
    std::vector<T> strip(size_t(count) * tw * th * bpp);
    for (int k = 0; k < count; k++) {
        int n = first - 1 + k;
        int x0 = (n % columns) * tw, y0 = (n / columns) * th;
        for (int y = 0; y < th; y++)
            for (int x = 0; x < tw; x++)
                for (int b = 0; b < bpp; b++)
                    strip[(size_t(k * th + y) * tw + x) * bpp + b] =
                        sheet[(size_t(y0 + y) * sheet_w + x0 + x) * bpp + b];
    }
    return strip;
}

// Interface entries an indexed sheet's visible pixels use with colours of its own,
// and how many pixels each.
struct InterfaceUse {
    int entry;
    long pixels;
};

std::vector<InterfaceUse> interface_use(const Indexed &ix, int transparent)
{
    long used[256] = {};
    for (uint8_t p : ix.pixels)
        used[p]++;
    std::vector<InterfaceUse> found;
    for (const auto &c : INTERFACE_COLOURS) {
        const RGB &have = ix.pal[c.index];
        if (c.index != transparent && used[c.index] > 0 &&
            (have.r != c.r || have.g != c.g || have.b != c.b))
            found.push_back({c.index, used[c.index]});
    }
    return found;
}

std::string entries_text(const std::vector<InterfaceUse> &use)
{
    std::string s;
    for (const InterfaceUse &u : use)
        s += (s.empty() ? "" : ", ") + std::to_string(u.entry) + " (" + std::to_string(u.pixels) +
             " pixels)";
    return s;
}

// Moves the pixels of those entries onto the nearest other entry of the sheet's
// palette (not an interface entry, not the see-through one); returns the mean
// error over the pixels moved.
double avoid_interface(Indexed &ix, const std::vector<InterfaceUse> &use, int palette_size,
                       int transparent)
{
    Rgb8 pal8[256];
    palette_to_rgb8(ix.pal, pal8);
    uint8_t to[256];
    for (int i = 0; i < 256; i++)
        to[i] = uint8_t(i);
    double sum = 0;
    long moved = 0;
    for (const InterfaceUse &u : use) {
        double best_d;
        int best = colours_nearest_free_entry(pal8, u.entry, palette_size, transparent, best_d);
        to[u.entry] = uint8_t(best);
        sum += best_d * double(u.pixels);
        moved += u.pixels;
    }
    for (uint8_t &p : ix.pixels)
        p = to[p];
    return moved ? sum / double(moved) : 0;
}

} // namespace

void convert_import(const ImportArgs &a, std::ostream &out, std::ostream &err)
{
    std::vector<uint8_t> bytes;
    FileReadResult fr = file_read_bytes(a.sheet, SHEET_MAX_FILE, true, bytes);
    if (fr == FILE_READ_TOO_BIG)
        convert_fail(a.sheet, "the file is too large for a tile sheet");
    if (fr != FILE_READ_OK)
        convert_fail(a.sheet, "cannot open the PNG file");

    // Size checks on the header first, before any pixel is decoded.
    PngPicture pic;
    std::string why;
    if (!png_read_header(bytes.data(), bytes.size(), pic, why))
        convert_fail(a.sheet, why);
    int tw = a.tile_w, th = a.tile_h;
    char size_text[96];
    std::snprintf(size_text, sizeof size_text, "%d x %d", pic.width, pic.height);
    const std::string tile_text = std::to_string(tw) + " x " + std::to_string(th);
    if (pic.width < tw || pic.height < th)
        convert_fail(a.sheet, std::string("the picture's size ") + size_text +
                                  " holds no whole tile of " + tile_text);
    // Whole tiles only: a partial last column or row of tiles is left out.
    const int cut_x = pic.width % tw, cut_y = pic.height % th;
    if (cut_x || cut_y) {
        const long left_out =
            long(pic.width) * pic.height - long(pic.width - cut_x) * (pic.height - cut_y);
        std::string which;
        if (cut_x)
            which = "the last " + std::to_string(cut_x) + " pixel column(s)";
        if (cut_y)
            which += (cut_x ? " and " : "") + std::string("the last ") + std::to_string(cut_y) +
                     " pixel row(s)";
        err << "gridloom-convert: " << a.sheet << ": warning: the picture's size " << size_text
            << " is not a multiple of the tile size " << tile_text << "; " << which << " ("
            << left_out << " pixels) are left out\n";
    }
    long cells = long(pic.width / tw) * (pic.height / th);
    long first = a.first;
    if (first > cells)
        convert_fail(a.sheet, "--first " + std::to_string(a.first) + ": the sheet holds only " +
                                  std::to_string(cells) + " tiles");
    long count = a.count ? a.count : cells - first + 1;
    if (first - 1 + count > cells)
        convert_fail(a.sheet, (first > 1 ? "--first " + std::to_string(first) + " " : "") +
                                  "--count " + std::to_string(a.count) + ": the sheet holds only " +
                                  std::to_string(cells) + " tiles");
    if (count > TL_MAX_TILES)
        convert_fail(a.sheet, "the sheet holds " + std::to_string(count) + " tiles of " +
                                  std::to_string(tw) + " x " + std::to_string(th) +
                                  (first > 1 ? " from tile " + std::to_string(first) + " on" : "") +
                                  "; a tile list file holds at most 255 (use --first and --count)");

    PALETTE given;
    if (!a.palette_in.empty())
        convert_read_palette(a.palette_in, given);
    if (!png_decode(bytes.data(), bytes.size(), pic, why))
        convert_fail(a.sheet, why);

    // Only the tiles taken count from here on: their colours make the palette
    // and the error reported.
    int strip_h = int(count) * th;
    size_t n = size_t(tw) * strip_h;
    int N = a.transparent;
    Indexed ix;
    std::string report;
    char line[32];
    if (pic.indexed && a.palette_in.empty()) {
        ix.pixels = cut_strip(pic.pixels, pic.width, tw, th, int(first), int(count), 1);
        std::memset(ix.pal, 0, sizeof ix.pal);
        for (int i = 0; i < pic.palette_size; i++)
            ix.pal[i] = RGB{scale_8_to_6(pic.palette[i].r), scale_8_to_6(pic.palette[i].g),
                            scale_8_to_6(pic.palette[i].b), 0};
        // Entries a tRNS chunk makes see-through go to the transparent entry;
        // visible pixels on that entry go to the nearest entry not reserved, as
        // no visible colour of a reduced sheet takes it.
        double moved_d = 0;
        int moved_to = -1;
        if (N >= 0) {
            Rgb8 pal8[256];
            palette_to_rgb8(ix.pal, pal8);
            moved_to = colours_nearest_free_entry(pal8, N, pic.palette_size, N, moved_d);
        }
        long hidden = 0, opaque_n = 0;
        for (uint8_t &p : ix.pixels) {
            bool clear = pic.palette_alpha[p] < 128;
            if (clear && N >= 0) {
                p = uint8_t(N);
            } else if (clear) {
                hidden++;
            } else if (p == N) {
                p = uint8_t(moved_to);
                opaque_n++;
            }
        }
        if (hidden)
            err << "gridloom-convert: " << a.sheet << ": warning: " << hidden
                << " pixel(s) are see-through (tRNS) and keep their hidden colours; "
                   "--transparent N sends them to entry N\n";
        report = a.sheet + ": indexed, its palette of " + std::to_string(pic.palette_size) +
                 " colours kept\n";
        if (opaque_n) {
            std::snprintf(line, sizeof line, "%.2f", moved_d);
            report += a.sheet + ": " + std::to_string(opaque_n) + " visible pixels of entry " +
                      std::to_string(N) + " (see-through with --transparent) moved to entry " +
                      std::to_string(moved_to) + ", the nearest other; mean error " + line +
                      " over those pixels (RGB distance, 0..255 a component)\n";
        }
        std::vector<InterfaceUse> use = interface_use(ix, N);
        if (!use.empty() && !a.avoid_ui) {
            err << "gridloom-convert: " << a.sheet << ": warning: entries " << entries_text(use)
                << " hold colours of the sheet's own where the editor shows its interface "
                   "colours; --avoid-ui moves them to the nearest other entries\n";
        } else if (!use.empty()) {
            double moved_err = avoid_interface(ix, use, pic.palette_size, N);
            std::snprintf(line, sizeof line, "%.2f", moved_err);
            report += a.sheet + ": entries " + entries_text(use) +
                      " moved to the nearest other entries; mean error " + line +
                      " over those pixels (RGB distance, 0..255 a component)\n";
        }
    } else {
        Colours colours;
        std::vector<uint8_t> alpha;
        if (pic.indexed) {
            std::vector<uint8_t> idx =
                cut_strip(pic.pixels, pic.width, tw, th, int(first), int(count), 1);
            colours.rgb.resize(n * 3);
            alpha.resize(n);
            for (size_t i = 0; i < n; i++) {
                const Rgb8 &c = pic.palette[idx[i]];
                colours.rgb[i * 3] = c.r;
                colours.rgb[i * 3 + 1] = c.g;
                colours.rgb[i * 3 + 2] = c.b;
                alpha[i] = pic.palette_alpha[idx[i]];
            }
        } else {
            colours.rgb = cut_strip(pic.pixels, pic.width, tw, th, int(first), int(count), 3);
            if (!pic.alpha.empty())
                alpha = cut_strip(pic.alpha, pic.width, tw, th, int(first), int(count), 1);
        }
        pic.pixels.clear();
        pic.pixels.shrink_to_fit();
        if (!alpha.empty() && N >= 0) {
            // Alpha below 128 is see-through; the rest keeps its colour as drawn.
            colours.clear.resize(n);
            for (size_t i = 0; i < n; i++)
                colours.clear[i] = alpha[i] < 128;
        } else if (!alpha.empty()) {
            for (size_t i = 0; i < n; i++) // laid over black
                for (int k = 0; k < 3; k++)
                    colours.rgb[i * 3 + k] =
                        uint8_t((colours.rgb[i * 3 + k] * alpha[i] + 127) / 255);
        }
        long distinct = count_colours(colours);
        if (!a.palette_in.empty())
            ix = colours_map_onto(colours, given, N);
        else if (!colours_reduce(colours, tw, strip_h, N, ix, why))
            convert_fail(a.sheet, why);
        std::snprintf(line, sizeof line, "%.2f", mean_error(colours, ix));
        report = a.sheet + ": " + std::to_string(distinct) + " colours, " +
                 (a.palette_in.empty() ? "reduced to 256 with libimagequant"
                                       : "mapped onto " + a.palette_in) +
                 "; mean error " + line + " (RGB distance, 0..255 a component)\n";
    }

    TileSetData set = colours_strip_tiles(ix, int(count), tw, th);

    std::string tl_out = a.out.empty() ? path_with_ext(a.sheet, ".tl") : a.out;
    std::vector<FileOut> files{{tl_out, tile_list_encode_data(set)}};
    if (!a.palette_out.empty())
        files.push_back({a.palette_out, palette_encode(ix.pal)});
    if (a.palette_out == tl_out)
        convert_fail(tl_out, "the tile list and the palette would have the same name");
    convert_write_all(files, {a.sheet, a.palette_in});
    out << report << "wrote " << tl_out << " (" << count << " tiles of " << tw << " x " << th
        << ")";
    if (!a.palette_out.empty())
        out << " and " << a.palette_out;
    out << "\n";
}
