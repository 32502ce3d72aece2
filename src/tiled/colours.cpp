// Colour reduction and mapping for tile art. See colours.h.
//
// Sections: palettes and colour counts | the nearest colour | onto a given
// palette | reduced with libimagequant
#include "tiled/colours.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <libimagequant.h>
#include <memory>
#include <omp.h>

const InterfaceColour INTERFACE_COLOURS[5] = {
    {0, 0, 0, 0}, {252, 0, 0, 52}, {253, 12, 12, 12}, {254, 32, 32, 32}, {255, 52, 52, 52},
};

// ---- palettes and colour counts ---------------------------------------------

void palette_to_rgb8(const RGB *pal, Rgb8 out[256])
{
    for (int i = 0; i < 256; i++)
        out[i] = Rgb8{scale_6_to_8(pal[i].r), scale_6_to_8(pal[i].g), scale_6_to_8(pal[i].b)};
}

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

TileSetData colours_strip_tiles(const Indexed &ix, int count, int tw, int th)
{
    TileSetData set;
    set.count = count;
    set.width = tw;
    set.height = th;
    set.pixels.resize(size_t(count) * tw * th);
    for (int k = 0; k < set.count; k++) {
        uint8_t *tile = set.tile(k + 1);
        for (int x = 0; x < tw; x++)
            for (int y = 0; y < th; y++)
                tile[x * th + y] = ix.pixels[size_t(k * th + y) * tw + x];
    }
    return set;
}

// ---- the nearest colour -----------------------------------------------------

// The distance in RGB between two colours.
double colour_distance(const Rgb8 &a, const Rgb8 &b)
{
    double dr = double(a.r) - b.r, dg = double(a.g) - b.g, db = double(a.b) - b.b;
    return std::sqrt(dr * dr + dg * dg + db * db);
}

// The entry of the sheet's palette nearest to entry `from` among those not
// reserved (not an interface entry, not the see-through one, not past the
// palette), and its distance.
int colours_nearest_free_entry(const Rgb8 *pal8, int from, int palette_size, int transparent,
                               double &best_d)
{
    int limit = std::min(std::max(palette_size, 2), 252);
    int best = -1;
    best_d = 0;
    for (int i = 1; i < limit; i++) {
        if (i == transparent || i == from)
            continue;
        double d = colour_distance(pal8[from], pal8[i]);
        if (best < 0 || d < best_d) {
            best = i;
            best_d = d;
        }
    }
    if (best < 0) {
        best = transparent == 1 ? 2 : 1;
        best_d = colour_distance(pal8[from], pal8[best]);
    }
    return best;
}

namespace
{

// libimagequant's speed, 1 (best) to 10 (fastest); its default is 4. At 8 a
// 512 x 512 sheet of 250,000 colours takes about half the time, with a mean
// error 3 per cent higher (19.8 against 19.2; 6.1 against 5.9 on a painted one).
const int LIQ_SPEED = 8;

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

struct LiqDeleter {
    void operator()(liq_attr *p) const { liq_attr_destroy(p); }
    void operator()(liq_image *p) const { liq_image_destroy(p); }
    void operator()(liq_result *p) const { liq_result_destroy(p); }
};

} // namespace

// ---- onto a given palette ---------------------------------------------------

// Maps RGB pixels onto a palette as the editor shows it (interface colours primed),
// see-through pixels onto entry transparent, which no other colour takes.
// Each colour is looked up once (an open-addressing table keyed by the colour).
Indexed colours_map_onto(const Colours &colours, const RGB *given, int transparent)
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

// ---- reduced with libimagequant ---------------------------------------------

// Reduces RGB pixels to 256 colours. The interface colours are kept as fixed
// colours of the reduction and land on their own entries (0, 252..255), so the
// editor's priming changes nothing; the other colours take entries 1..251.
// See-through pixels go to entry transparent (when not -1), which no other
// colour takes: an interface entry chosen for it is no fixed colour then.
bool colours_reduce(const Colours &colours, int width, int height, int transparent, Indexed &ix,
                    std::string &why)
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
    if (!attr) {
        why = "out of memory";
        return false;
    }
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
    if (!img) {
        why = "cannot reduce the colours (libimagequant refused the picture)";
        return false;
    }
    for (const auto &c : INTERFACE_COLOURS)
        if (c.index != transparent)
            liq_image_add_fixed_color(
                img.get(), liq_color{scale_6_to_8(c.r), scale_6_to_8(c.g), scale_6_to_8(c.b), 255});
    liq_result *raw = nullptr;
    if (liq_image_quantize(img.get(), attr.get(), &raw) != LIQ_OK || !raw) {
        why = "cannot reduce the colours (libimagequant failed)";
        return false;
    }
    std::unique_ptr<liq_result, LiqDeleter> res(raw);
    liq_set_dithering_level(res.get(), 0); // tile art: flat areas stay flat
    std::vector<uint8_t> remapped(n);
    if (liq_write_remapped_image(res.get(), img.get(), remapped.data(), remapped.size()) !=
        LIQ_OK) {
        why = "cannot reduce the colours (libimagequant failed)";
        return false;
    }
    const liq_palette *lp = liq_get_palette(res.get());

    // Each reduced colour to an entry: a see-through one to the transparent
    // entry, the interface colours to theirs (the first match only), the rest in
    // order from entry 1.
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
    return true;
}
