// The nearest-neighbour sampler shared by the tile resizing and the PCX import:
// plain byte loops over column-by-column images (no stretch_blit, which takes
// floor(i * src / dst) and so picks other pixels for many pairs of sizes).
#include "model/sampler.h"

#include <cstdint>

#include "model/state.h"

int sample_pos(int i, int src, int dst)
{
    const int64_t step = (static_cast<int64_t>(src) << 16) / dst;
    return static_cast<int>((i * step) >> 16);
}

namespace
{

// The source positions of the first destination positions into a table on the
// stack; returns how many: min(dst, TILE_MAX). A tile is at most TILE_MAX on a
// side, so the sampler never allocates (the tile resizing calls it once every
// new image exists, when nothing may fail). Positions beyond are taken one by one.
int position_table(int *pos, int src, int dst)
{
    const int n = dst < TILE_MAX ? dst : TILE_MAX;
    for (int i = 0; i < n; i++)
        pos[i] = sample_pos(i, src, dst);
    return n;
}

} // namespace

void sample_tile(const unsigned char *src, int sw, int sh, unsigned char *dst, int dw, int dh)
{
    int ys[TILE_MAX];
    const int n = position_table(ys, sh, dh);
    for (int x = 0; x < dw; x++) {
        const unsigned char *col = src + static_cast<size_t>(sample_pos(x, sw, dw)) * sh;
        unsigned char *out = dst + static_cast<size_t>(x) * dh;
        for (int y = 0; y < n; y++)
            out[y] = col[ys[y]];
        for (int y = n; y < dh; y++)
            out[y] = col[sample_pos(y, sh, dh)];
    }
}

void sample_bitmap(BITMAP *src, unsigned char *dst, int dw, int dh)
{
    int ys[TILE_MAX];
    const int n = position_table(ys, src->h, dh);
    for (int x = 0; x < dw; x++) {
        const int sx = sample_pos(x, src->w, dw);
        unsigned char *out = dst + static_cast<size_t>(x) * dh;
        for (int y = 0; y < n; y++)
            out[y] = static_cast<unsigned char>(getpixel(src, sx, ys[y]));
        for (int y = n; y < dh; y++)
            out[y] = static_cast<unsigned char>(getpixel(src, sx, sample_pos(y, src->h, dh)));
    }
}
