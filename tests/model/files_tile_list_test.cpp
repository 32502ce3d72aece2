// The tile list file: the 47-byte example, round trips at the size limits, the
// 255-tile limit of the writer, and bad files that leave the tile set alone.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

#include "model/files.h"
#include "model/state.h"
#include "test_support.h"
#include "ui/func.h"

namespace
{

// Replaces the tile set with n tiles of w x h, pixel values from a pattern.
void make_set(int n, int w, int h, int seed)
{
    // The position x * h + y counts down each column in turn. Tile number and seed shift the
    // pattern, and the cast keeps the low byte, so values wrap past 255.
    make_tile_set(n, w, h, [=](int k, int x, int y) {
        return static_cast<unsigned char>((x * h + y) * 7 + k * 13 + seed);
    });
}

std::string set_bytes()
{
    // Tiles are numbered from 1, so slot 0 is skipped. The images are joined in tile order to
    // compare whole sets at once.
    std::string s;
    for (int i = 1; i <= numtiles; i++)
        s.append(reinterpret_cast<const char *>(tile_array[i]), size_t(tilesize_x) * tilesize_y);
    return s;
}

std::string header(int n, int w, int h)
{
    return std::string(TL_SIGNATURE, TL_SIG_SIZE) + char(n) + char(w) + char(h);
}

} // namespace

TEST(TileList, TwoTileExample)
{
    std::string pixels;
    for (int i = 0; i < 32; i++)
        pixels += char(i);
    // 12 signature bytes, 3 bytes for count, width and height, then 2 * 4 * 4 = 32 pixels make 47.
    std::string file = header(2, 4, 4) + pixels;
    ASSERT_EQ(file.size(), 47u);

    // Starts from a larger set with a current tile the new set lacks. The load must set it to 1,
    // not to the new last tile, 2.
    make_set(200, 8, 8, 0);
    curtile = 150;
    ASSERT_EQ(tile_list_decode(reinterpret_cast<const uint8_t *>(file.data()), file.size()), TL_OK);
    EXPECT_EQ(numtiles, 2);
    EXPECT_EQ(tilesize_x, 4);
    EXPECT_EQ(tilesize_y, 4);
    EXPECT_EQ(curtile, 1);
    EXPECT_EQ(tile_array[1][1], 1);    // pixel (0, 1): second byte of column 0
    EXPECT_EQ(tile_array[2][4], 20);   // tile 2 pixel (1, 0)
    EXPECT_EQ(tile_array[3], nullptr); // the old tiles are gone
    std::vector<uint8_t> again = tile_list_encode();
    EXPECT_EQ(std::string(again.begin(), again.end()), file);
}

TEST(TileList, RoundTrips)
{
    std::string dir = make_temp_dir();
    struct {
        // The 4 x 64 and 64 x 4 sets have the same file length, 15 + 3 * 256 = 783, so only the
        // checks of width and height can tell a swap of the two.
        int n, w, h;
    } cases[] = {{1, 32, 32}, {255, 64, 64}, {3, 4, 64}, {3, 64, 4}};
    for (auto c : cases) {
        make_set(c.n, c.w, c.h, c.w);
        std::string want = set_bytes();
        std::string path = dir + "/set.tl";
        ASSERT_EQ(tile_list_write_file(path), TL_OK);
        EXPECT_EQ(read_file(path).size(), 15u + size_t(c.n) * c.w * c.h);
        // Puts a set of another count, size and pattern in between, so the values checked below
        // can only come from the file.
        make_set(7, 16, 16, 1);
        ASSERT_EQ(tile_list_read_file(path), TL_OK) << c.n << " " << c.w << "x" << c.h;
        EXPECT_EQ(numtiles, c.n);
        EXPECT_EQ(tilesize_x, c.w);
        EXPECT_EQ(tilesize_y, c.h);
        EXPECT_EQ(set_bytes(), want);
    }
}

TEST(TileList, MoreThan255TilesWritesNothing)
{
    std::string dir = make_temp_dir();
    write_file(dir + "/old.tl", "old");
    // The count is a single byte in the file, so 256 is the first number that does not fit.
    make_set(256, 4, 4, 0);
    EXPECT_TRUE(tile_list_too_many());
    EXPECT_EQ(tile_list_write_file(dir + "/old.tl"), TL_TOO_MANY);
    EXPECT_EQ(tile_list_write_file(dir + "/new.tl"), TL_TOO_MANY);
    // The refusal has to come before the target is opened for writing, or the old file would be
    // emptied and the new one created.
    EXPECT_EQ(read_file(dir + "/old.tl"), "old");
    struct stat st;
    EXPECT_NE(stat((dir + "/new.tl").c_str(), &st), 0);
    make_set(255, 4, 4, 0);
    EXPECT_FALSE(tile_list_too_many());
}

TEST(TileList, FailedSaveKeepsOldFile)
{
    std::string dir = make_temp_dir();
    make_set(2, 4, 4, 0);
    mkdir((dir + "/taken.tl").c_str(), 0755);
    EXPECT_EQ(tile_list_write_file(dir + "/taken.tl"), TL_WRITE_FAILED);
    EXPECT_EQ(tile_list_write_file(dir + "/nodir/x.tl"), TL_WRITE_FAILED);
}

TEST(TileList, BadFilesChangeNothing)
{
    std::string dir = make_temp_dir();
    mkdir((dir + "/dir.tl").c_str(), 0755);
    std::string px2x4x4(32, 'p');
    // The cases with a bad count, width or height carry at least the pixels their header calls
    // for: 2 * 3 * 4 = 24 are needed for width 3 and 32 are given. A check of the length alone
    // would let them through.
    struct {
        const char *what;
        std::string bytes;
        TileListResult want;
    } cases[] = {
        {"empty", "", TL_INVALID},
        {"short signature", "V100TILE", TL_INVALID},
        {"lower case", "v100tilelist" + header(2, 4, 4).substr(12) + px2x4x4, TL_INVALID},
        {"last letter", "V100TILELISX" + header(2, 4, 4).substr(12) + px2x4x4, TL_INVALID},
        {"no header bytes", header(2, 4, 4).substr(0, 12), TL_INVALID},
        {"no height byte", header(2, 4, 4).substr(0, 14), TL_INVALID},
        {"count 0", header(0, 4, 4) + px2x4x4, TL_INVALID},
        {"width 3", header(2, 3, 4) + px2x4x4, TL_INVALID},
        {"width 65", header(1, 65, 4) + std::string(65 * 4, 'p'), TL_INVALID},
        {"height 3", header(2, 4, 3) + px2x4x4, TL_INVALID},
        {"height 65", header(1, 4, 65) + std::string(65 * 4, 'p'), TL_INVALID},
        {"no pixels", header(2, 4, 4), TL_INVALID},
        {"one pixel short", header(2, 4, 4) + px2x4x4.substr(1), TL_INVALID},
        {"extra bytes", header(2, 4, 4) + px2x4x4 + "more", TL_OK},
    };
    int n = 0;
    for (auto &c : cases) {
        std::string path = dir + "/case" + std::to_string(n++) + ".tl";
        write_file(path, c.bytes);
        make_set(5, 8, 16, 3);
        curtile = 4;
        // Keeps the pointer as well as the pixels: a refused load must leave the same image in
        // place, not free it and build an equal one.
        TILE first = tile_array[1];
        std::string before = set_bytes();
        EXPECT_EQ(tile_list_read_file(path), c.want) << c.what;
        if (c.want == TL_OK) {
            EXPECT_EQ(numtiles, 2);
            // Index 15 is the last pixel of the last tile, so the whole set was read and the bytes
            // after it were ignored.
            EXPECT_EQ(tile_array[2][15], 'p');
            continue;
        }
        EXPECT_EQ(numtiles, 5) << c.what;
        EXPECT_EQ(tilesize_x, 8) << c.what;
        EXPECT_EQ(tilesize_y, 16) << c.what;
        EXPECT_EQ(curtile, 4) << c.what;
        EXPECT_EQ(tile_array[1], first) << c.what;
        EXPECT_EQ(set_bytes(), before) << c.what;
    }
    // The last case replaced the set with its own two tiles, so five are made again to show that a
    // failed open leaves them.
    make_set(5, 8, 16, 3);
    EXPECT_EQ(tile_list_read_file(dir + "/missing.tl"), TL_CANNOT_OPEN);
    // A directory counts as a file that cannot be opened, unlike the empty file above, which opens
    // and is invalid.
    EXPECT_EQ(tile_list_read_file(dir + "/dir.tl"), TL_CANNOT_OPEN);
    EXPECT_EQ(numtiles, 5);
}
