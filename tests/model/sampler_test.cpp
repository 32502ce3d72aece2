// The shared 16.16 nearest-neighbour sampler, against worked cases of the rule.
#include <gtest/gtest.h>

#include <vector>

#include "model/sampler.h"
#include "test_support.h"

namespace
{

struct PosCase {
    int src, dst;
    std::vector<int> first; // source positions of destination 0, 1, ...
    int last;               // source position of destination dst - 1
};

const PosCase kPosCases[] = {
    {32, 48, {0, 0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 7}, 31},
    {32, 24, {0, 1, 2, 3, 5, 6, 7, 9}, 30}, // the truncated step never reaches 31,
    {64, 4, {0, 16, 32, 48}, 48},
    {4, 64, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 3},
    {32, 16, {0, 2, 4, 6}, 30},
    {16, 32, {0, 0, 1, 1, 2, 2}, 15},
    {17, 17, {0, 1, 2, 3}, 16},
};

} // namespace

TEST(Sampler, PositionsFollowTheTruncatedStep)
{
    for (const PosCase &c : kPosCases) {
        for (size_t i = 0; i < c.first.size(); i++)
            EXPECT_EQ(sample_pos(static_cast<int>(i), c.src, c.dst), c.first[i])
                << c.src << " -> " << c.dst << " at " << i;
        EXPECT_EQ(sample_pos(c.dst - 1, c.src, c.dst), c.last) << c.src << " -> " << c.dst;
    }
}

TEST(Sampler, NeverReadsOutsideTheSourceForAnyPairOfTileSizes)
{
    for (int s = 4; s <= 64; s++)
        for (int d = 4; d <= 64; d++)
            for (int i = 0; i < d; i++) {
                int p = sample_pos(i, s, d);
                ASSERT_GE(p, 0);
                ASSERT_LT(p, s) << s << " -> " << d << " at " << i;
            }
}

TEST(Sampler, TileAndBitmapGiveTheSamePixelsColumnByColumn)
{
    start_editor_in_temp_dir();
    // A 5 x 3 source whose pixel (x, y) is 10 * x + y, column by column, into a
    // tile-sized image and into one taller than any tile.
    const int sw = 5, sh = 3;
    const struct {
        int dw, dh;
    } sizes[] = {{8, 7}, {3, 100}};
    std::vector<unsigned char> src(sw * sh);
    BITMAP *bmp = create_bitmap_ex(8, sw, sh);
    for (int x = 0; x < sw; x++)
        for (int y = 0; y < sh; y++) {
            src[x * sh + y] = static_cast<unsigned char>(10 * x + y);
            putpixel(bmp, x, y, 10 * x + y);
        }
    for (const auto &d : sizes) {
        const int dw = d.dw, dh = d.dh;
        std::vector<unsigned char> a(dw * dh), b(dw * dh);
        sample_tile(src.data(), sw, sh, a.data(), dw, dh);
        sample_bitmap(bmp, b.data(), dw, dh);
        int bad = 0;
        for (int x = 0; x < dw; x++)
            for (int y = 0; y < dh; y++)
                bad += a[x * dh + y] != 10 * sample_pos(x, sw, dw) + sample_pos(y, sh, dh);
        EXPECT_EQ(bad, 0) << dw << " x " << dh;
        EXPECT_EQ(a, b) << dw << " x " << dh;
    }
    destroy_bitmap(bmp);
}
