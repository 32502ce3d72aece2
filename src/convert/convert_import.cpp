// Import: a PNG sheet cut into tiles of W x H, into a tile list file (and the
// palette into a palette file). An indexed sheet keeps its indices and palette;
// a true-colour one is reduced to 256 colours with libimagequant, or mapped onto
// a given palette. Called by convert_main.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <libimagequant.h>
#include <memory>
#include <omp.h>

#include "convert/convert_commands.h"
#include "convert/convert_common.h"
#include "formats/palette_file.h"

namespace
{

// libimagequant's speed, 1 (best) to 10 (fastest); its default is 4. At 8 a
// 512 x 512 sheet of 250,000 colours takes about half the time, with a mean
// error 3 per cent higher (19.8 against 19.2; 6.1 against 5.9 on a painted one).
const int LIQ_SPEED = 8;

// PNG sheets above this size are refused unread.
constexpr size_t SHEET_MAX_FILE = size_t(256) << 20;

// The interface colours the editor forces into entries 0 and 252..255 of every
// palette it loads, on the palette's 0..63 scale.
const struct {
    int index;
    uint8_t r, g, b;
} INTERFACE_COLOURS[] = {
    {0, 0, 0, 0}, {252, 0, 0, 52}, {253, 12, 12, 12}, {254, 32, 32, 32}, {255, 52, 52, 52},
};

// Sheet pixels as palette indices, and the palette (0..63) they index.
struct Indexed {
    std::vector<uint8_t> pixels;
    PALETTE pal;
};

// Pixels as RGB, and which of them are see-through (empty: none).
struct Colours {
    std::vector<uint8_t> rgb;
    std::vector<bool> clear;
    bool see_through(size_t i) const { return !clear.empty() && clear[i]; }
};

long count_colours(const Colours &c)
{
    const std::vector<uint8_t> &rgb = c.rgb;
    std::vector<uint64_t> seen(size_t(1) << 18, 0);
    long n = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        if (c.see_through(i / 3))
            continue;
        uint32_t c = uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2];
        uint64_t bit = uint64_t(1) << (c & 63);
        if (!(seen[c >> 6] & bit)) {
            seen[c >> 6] |= bit;
            n++;
        }
    }
    return n;
}

// Mean distance in RGB (0..255 a component) between the picture's visible
// pixels and their indexed form shown through the palette.
double mean_error(const Colours &colours, const Indexed &ix)
{
    const std::vector<uint8_t> &rgb = colours.rgb;
    Rgb8 pal8[256];
    palette_to_rgb8(ix.pal, pal8);
    double sum = 0;
    size_t n = 0;
    for (size_t i = 0; i < ix.pixels.size(); i++) {
        if (colours.see_through(i))
            continue;
        n++;
        const Rgb8 &c = pal8[ix.pixels[i]];
        double dr = double(rgb[i * 3]) - c.r, dg = double(rgb[i * 3 + 1]) - c.g,
               db = double(rgb[i * 3 + 2]) - c.b;
        sum += std::sqrt(dr * dr + dg * dg + db * db);
    }
    return n ? sum / double(n) : 0;
}

// The distance in RGB between two colours.
double distance(const Rgb8 &a, const Rgb8 &b)
{
    double dr = double(a.r) - b.r, dg = double(a.g) - b.g, db = double(a.b) - b.b;
    return std::sqrt(dr * dr + dg * dg + db * db);
}

// Nearest-colour search over a palette (squared RGB distance; the lowest index
// among equally near entries). The colour cube is cut into 16 x 16 x 16 boxes;
// a box, on its first use, keeps the entries that can be nearest to some colour
// in it: those whose least distance to the box is no more than the smallest
// greatest distance of any entry. A lookup then tries only those few.
class Nearest
{
  public:
    // Entry excluded (or -1) is never found.
    Nearest(const Rgb8 pal8[256], int excluded) : excluded_(excluded), boxes_(BOXES * BOXES * BOXES)
    {
        std::memcpy(pal_, pal8, sizeof pal_);
    }

    uint8_t find(int r, int g, int b)
    {
        const std::vector<uint8_t> &list = candidates(r / SIDE, g / SIDE, b / SIDE);
        long best_d = -1;
        uint8_t best = 0;
        for (uint8_t i : list) { // in index order, so a tie keeps the lowest
            long dr = r - pal_[i].r, dg = g - pal_[i].g, db = b - pal_[i].b;
            long d = dr * dr + dg * dg + db * db;
            if (best_d < 0 || d < best_d) {
                best_d = d;
                best = i;
            }
        }
        return best;
    }

  private:
    static constexpr int SIDE = 16, BOXES = 256 / SIDE;

    static long axis_min(int v, int lo, int hi)
    {
        long d = v < lo ? lo - v : v > hi ? v - hi : 0;
        return d * d;
    }
    static long axis_max(int v, int lo, int hi)
    {
        long d = std::max(std::abs(v - lo), std::abs(v - hi));
        return d * d;
    }

    const std::vector<uint8_t> &candidates(int br, int bg, int bb)
    {
        std::vector<uint8_t> &list = boxes_[size_t((br * BOXES + bg) * BOXES + bb)];
        if (!list.empty())
            return list; // never empty once made
        int lr = br * SIDE, lg = bg * SIDE, lb = bb * SIDE;
        int hr = lr + SIDE - 1, hg = lg + SIDE - 1, hb = lb + SIDE - 1;
        long bound = -1;
        long least[256];
        for (int i = 0; i < 256; i++) {
            if (i == excluded_)
                continue;
            least[i] = axis_min(pal_[i].r, lr, hr) + axis_min(pal_[i].g, lg, hg) +
                       axis_min(pal_[i].b, lb, hb);
            long most = axis_max(pal_[i].r, lr, hr) + axis_max(pal_[i].g, lg, hg) +
                        axis_max(pal_[i].b, lb, hb);
            if (bound < 0 || most < bound)
                bound = most;
        }
        for (int i = 0; i < 256; i++)
            if (i != excluded_ && least[i] <= bound)
                list.push_back(uint8_t(i));
        return list;
    }

    Rgb8 pal_[256];
    int excluded_;
    std::vector<std::vector<uint8_t>> boxes_;
};

// Maps RGB pixels onto a palette as the editor shows it (interface colours primed),
// see-through pixels onto entry transparent, which no other colour takes.
// Each colour is looked up once (an open-addressing table keyed by the colour).
Indexed map_onto(const Colours &colours, const RGB *given, int transparent)
{
    const std::vector<uint8_t> &rgb = colours.rgb;
    Indexed ix;
    std::memcpy(ix.pal, given, sizeof ix.pal);
    for (const auto &c : INTERFACE_COLOURS)
        ix.pal[c.index] = RGB{c.r, c.g, c.b, 0};
    Rgb8 pal8[256];
    palette_to_rgb8(ix.pal, pal8);
    Nearest nearest(pal8, transparent);
    size_t n = rgb.size() / 3;
    ix.pixels.resize(n);
    size_t slots = 1024;
    while (slots < n * 2)
        slots *= 2;
    const uint32_t EMPTY = 0xFFFFFFFFu;
    std::vector<uint32_t> keys(slots, EMPTY);
    std::vector<uint8_t> values(slots);
    for (size_t i = 0; i < n; i++) {
        if (colours.see_through(i)) {
            ix.pixels[i] = uint8_t(transparent);
            continue;
        }
        uint32_t key = uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
        size_t h = (key * 2654435761u) & (slots - 1);
        while (keys[h] != EMPTY && keys[h] != key)
            h = (h + 1) & (slots - 1);
        if (keys[h] == EMPTY) {
            keys[h] = key;
            values[h] = nearest.find(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]);
        }
        ix.pixels[i] = values[h];
    }
    return ix;
}

struct LiqDeleter {
    void operator()(liq_attr *p) const { liq_attr_destroy(p); }
    void operator()(liq_image *p) const { liq_image_destroy(p); }
    void operator()(liq_result *p) const { liq_result_destroy(p); }
};

// Reduces RGB pixels to 256 colours. The interface colours are kept as fixed
// colours of the reduction and land on their own entries (0, 252..255), so the
// editor's priming changes nothing; the other colours take entries 1..251.
// See-through pixels go to entry transparent (when not -1), which no other
// colour takes: an interface entry chosen for it is no fixed colour then.
Indexed reduce(const Colours &colours, int width, int height, int transparent,
               const std::string &name)
{
    size_t n = size_t(width) * height;
    std::vector<uint8_t> rgba(n * 4);
    bool any_clear = false;
    for (size_t i = 0; i < n; i++) {
        if (colours.see_through(i)) {
            std::memset(&rgba[i * 4], 0, 4);
            any_clear = true;
            continue;
        }
        std::memcpy(&rgba[i * 4], &colours.rgb[i * 3], 3);
        rgba[i * 4 + 3] = 255;
    }
    int fixed_count = 0;
    for (const auto &c : INTERFACE_COLOURS)
        fixed_count += c.index != transparent;
    int free_slots = 251 - (transparent >= 1 && transparent <= 251);
    std::unique_ptr<liq_attr, LiqDeleter> attr(liq_attr_create());
    if (!attr)
        convert_fail(name, "out of memory");
    liq_set_max_colors(attr.get(), std::min(256, fixed_count + free_slots + int(any_clear)));
    liq_set_min_posterization(attr.get(), 2); // the palette keeps 6 bits a component
    liq_set_speed(attr.get(), LIQ_SPEED);
    // libimagequant runs on OpenMP, by default with a thread per core; on a busy
    // machine those threads spin against each other (a 512 x 512 sheet took
    // seconds with 15 threads and 15 other jobs, tenths with two). Two threads,
    // unless the user says otherwise.
    if (!std::getenv("OMP_NUM_THREADS"))
        omp_set_num_threads(2);
    std::unique_ptr<liq_image, LiqDeleter> img(
        liq_image_create_rgba(attr.get(), rgba.data(), width, height, 0));
    if (!img)
        convert_fail(name, "cannot reduce the colours (libimagequant refused the picture)");
    for (const auto &c : INTERFACE_COLOURS)
        if (c.index != transparent)
            liq_image_add_fixed_color(
                img.get(), liq_color{scale_6_to_8(c.r), scale_6_to_8(c.g), scale_6_to_8(c.b), 255});
    liq_result *raw = nullptr;
    if (liq_image_quantize(img.get(), attr.get(), &raw) != LIQ_OK || !raw)
        convert_fail(name, "cannot reduce the colours (libimagequant failed)");
    std::unique_ptr<liq_result, LiqDeleter> res(raw);
    liq_set_dithering_level(res.get(), 0); // tile art: flat areas stay flat
    std::vector<uint8_t> remapped(n);
    if (liq_write_remapped_image(res.get(), img.get(), remapped.data(), remapped.size()) != LIQ_OK)
        convert_fail(name, "cannot reduce the colours (libimagequant failed)");
    const liq_palette *lp = liq_get_palette(res.get());

    // Each reduced colour to an entry: a see-through one to the transparent
    // entry, the interface colours to theirs (the first match only), the rest in
    // order from entry 1.
    Indexed ix;
    std::memset(ix.pal, 0, sizeof ix.pal);
    for (const auto &c : INTERFACE_COLOURS)
        ix.pal[c.index] = RGB{c.r, c.g, c.b, 0};
    bool taken[256] = {};
    uint8_t slot[256] = {};
    int next = 1;
    for (unsigned i = 0; i < lp->count && i < 256; i++) {
        if (transparent >= 0 && lp->entries[i].a < 128) {
            slot[i] = uint8_t(transparent);
            continue;
        }
        RGB c6 = {scale_8_to_6(lp->entries[i].r), scale_8_to_6(lp->entries[i].g),
                  scale_8_to_6(lp->entries[i].b), 0};
        int fixed = -1;
        for (const auto &f : INTERFACE_COLOURS)
            if (f.index != transparent && !taken[f.index] && c6.r == f.r && c6.g == f.g &&
                c6.b == f.b)
                fixed = f.index;
        if (fixed < 0 && next == transparent)
            next++;
        if (fixed < 0 && next <= 251)
            fixed = next++;
        if (fixed < 0) // more colours than entries: cannot happen with the count set
            fixed = transparent == 0 ? 1 : 0;
        taken[fixed] = true;
        slot[i] = uint8_t(fixed);
        if (fixed >= 1 && fixed <= 251)
            ix.pal[fixed] = c6;
    }
    ix.pixels.resize(n);
    for (size_t i = 0; i < n; i++)
        ix.pixels[i] = colours.see_through(i) ? uint8_t(transparent) : slot[remapped[i]];
    return ix;
}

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

// The entry of the sheet's palette nearest to entry `from` among those not
// reserved (not an interface entry, not the see-through one, not past the
// palette), and its distance.
int nearest_free_entry(const Rgb8 *pal8, int from, int palette_size, int transparent,
                       double &best_d)
{
    int limit = std::min(std::max(palette_size, 2), 252);
    int best = -1;
    best_d = 0;
    for (int i = 1; i < limit; i++) {
        if (i == transparent || i == from)
            continue;
        double d = distance(pal8[from], pal8[i]);
        if (best < 0 || d < best_d) {
            best = i;
            best_d = d;
        }
    }
    if (best < 0) {
        best = transparent == 1 ? 2 : 1;
        best_d = distance(pal8[from], pal8[best]);
    }
    return best;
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
        int best = nearest_free_entry(pal8, u.entry, palette_size, transparent, best_d);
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
            moved_to = nearest_free_entry(pal8, N, pic.palette_size, N, moved_d);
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
        if (a.palette_in.empty())
            ix = reduce(colours, tw, strip_h, N, a.sheet);
        else
            ix = map_onto(colours, given, N);
        std::snprintf(line, sizeof line, "%.2f", mean_error(colours, ix));
        report = a.sheet + ": " + std::to_string(distinct) + " colours, " +
                 (a.palette_in.empty() ? "reduced to 256 with libimagequant"
                                       : "mapped onto " + a.palette_in) +
                 "; mean error " + line + " (RGB distance, 0..255 a component)\n";
    }

    TileSetData set;
    set.count = int(count);
    set.width = tw;
    set.height = th;
    set.pixels.resize(size_t(count) * tw * th);
    for (int k = 0; k < set.count; k++) {
        uint8_t *tile = set.tile(k + 1);
        for (int x = 0; x < tw; x++)
            for (int y = 0; y < th; y++)
                tile[x * th + y] = ix.pixels[size_t(k * th + y) * tw + x];
    }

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
