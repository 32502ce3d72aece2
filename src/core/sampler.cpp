// The nearest-neighbour sampler shared by the tile resizing and the PCX import:
// plain byte loops over column-by-column images (no stretch_blit, which takes
// floor(i * src / dst) and so picks other pixels for many pairs of sizes).
#include "core/sampler.h"

#include <cstdint>
#include <vector>

int sample_pos(int i, int src, int dst)
{
    const int64_t step = (static_cast<int64_t>(src) << 16) / dst;
    return static_cast<int>((i * step) >> 16);
}

namespace
{

std::vector<int> positions(int src, int dst)
{
    std::vector<int> pos(dst > 0 ? dst : 0);
    for (int i = 0; i < dst; i++)
        pos[i] = sample_pos(i, src, dst);
    return pos;
}

} // namespace

void sample_tile(const unsigned char *src, int sw, int sh, unsigned char *dst, int dw, int dh)
{
    const std::vector<int> ys = positions(sh, dh);
    for (int x = 0; x < dw; x++) {
        const unsigned char *col = src + static_cast<size_t>(sample_pos(x, sw, dw)) * sh;
        unsigned char *out = dst + static_cast<size_t>(x) * dh;
        for (int y = 0; y < dh; y++)
            out[y] = col[ys[y]];
    }
}

void sample_bitmap(BITMAP *src, unsigned char *dst, int dw, int dh)
{
    const std::vector<int> ys = positions(src->h, dh);
    for (int x = 0; x < dw; x++) {
        const int sx = sample_pos(x, src->w, dw);
        unsigned char *out = dst + static_cast<size_t>(x) * dh;
        for (int y = 0; y < dh; y++)
            out[y] = static_cast<unsigned char>(getpixel(src, sx, ys[y]));
    }
}
