// Palette files on bytes: the planar 779-byte layout, raw 768-byte triplets,
// bytes above 63 kept, the exact signature, the committed data/default.pl, and
// any kind (raw, palette file, PCX picture) read as its size says.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "formats/palette_file.h"
#include "formats/pcx.h"
#include "test_support.h"

namespace
{

// Gives each channel its own sequence, so swapped channels show, and goes above 63 to catch any
// masking. Blue wraps at 256: entry 200 gets 1400 - 1280 = 120. The filler is not zero, so that it
// can be told from an entry never written.
void pattern(RGB *pal)
{
    for (int i = 0; i < 256; i++) {
        pal[i].r = static_cast<unsigned char>(i);
        pal[i].g = static_cast<unsigned char>(255 - i);
        pal[i].b = static_cast<unsigned char>(i * 7);
        pal[i].filler = 0x55;
    }
}

} // namespace

TEST(PaletteFile, PlanarLayoutRoundTrips)
{
    PALETTE pal;
    pattern(pal);
    std::vector<uint8_t> f = palette_encode(pal);
    // 11 signature bytes and three runs of 256, with no room for the filler. Red starts at 11,
    // green at 11 + 256 = 267 and blue at 267 + 256 = 523.
    ASSERT_EQ(f.size(), 779u);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 11), "V100PALETTE");
    EXPECT_EQ(f[11 + 200], 200);            // red of entry 200
    EXPECT_EQ(f[267 + 200], 55);            // green
    EXPECT_EQ(f[523 + 200], 200 * 7 & 255); // blue

    PALETTE back;
    // The decoder leaves the filler alone, so it needs a known value for the check below.
    std::memset(back, 0, sizeof back);
    ASSERT_EQ(palette_decode_file(f.data(), f.size(), back), PAL_OK);
    for (int i = 0; i < 256; i++) {
        EXPECT_EQ(back[i].r, pal[i].r);
        EXPECT_EQ(back[i].g, pal[i].g);
        EXPECT_EQ(back[i].b, pal[i].b);
        EXPECT_EQ(back[i].filler, 0); // never touched
    }
}

TEST(PaletteFile, RawTripletsKeepBytesAbove63)
{
    // Entry i takes bytes 3 * i to 3 * i + 2. Entry 100 gets its red from byte 300, which holds
    // 1500 - 1280 = 220 and must not be cut to six bits.
    std::vector<uint8_t> raw(768);
    for (int i = 0; i < 768; i++)
        raw[i] = static_cast<uint8_t>(i * 5);
    PALETTE pal;
    ASSERT_EQ(palette_decode_raw(raw.data(), raw.size(), pal), PAL_OK);
    EXPECT_EQ(pal[0].g, 5);
    EXPECT_EQ(pal[100].r, raw[300]);
    EXPECT_EQ(pal[255].b, raw[767]);
}

TEST(PaletteFile, SignatureIsExact)
{
    PALETTE pal, before;
    pattern(pal);
    std::memcpy(before, pal, sizeof pal);
    std::vector<uint8_t> f = palette_encode(pal);
    // Only the case of the letters changes. Size and colours stay valid, so the refusal can come
    // from nothing but the signature.
    std::memcpy(f.data(), "v100palette", 11);
    EXPECT_EQ(palette_decode_file(f.data(), f.size(), pal), PAL_INVALID);
    EXPECT_EQ(std::memcmp(pal, before, sizeof pal), 0);
}

TEST(PaletteFile, UnreadableFiles)
{
    std::string dir = make_temp_dir();
    mkdir((dir + "/d.pal").c_str(), 0755);
    ASSERT_EQ(mkfifo((dir + "/f.pal").c_str(), 0644), 0);
    write_file(dir + "/short.pal", std::string(700, 'x')); // shrank since it was listed
    PALETTE pal;
    // A file shorter than the size asked for gives the same result as one that cannot be opened,
    // not PAL_INVALID. The pipe has no writer, so an open that waited for one would never return.
    for (const char *name : {"/d.pal", "/f.pal", "/short.pal", "/none.pal"})
        EXPECT_EQ(palette_read_file(dir + name, 768, pal), PAL_CANNOT_OPEN) << name;
}

TEST(PaletteFile, WriterReplacesOnlyOnSuccess)
{
    std::string dir = make_temp_dir();
    PALETTE pal;
    pattern(pal);
    mkdir((dir + "/taken.pl").c_str(), 0755);
    // The first path is a directory and the second lies in a directory that does not exist.
    EXPECT_NE(palette_write_file(dir + "/taken.pl", pal), 0);
    EXPECT_NE(palette_write_file(dir + "/nodir/x.pl", pal), 0);
    ASSERT_EQ(palette_write_file(dir + "/x.pl", pal), 0);
    std::vector<uint8_t> want = palette_encode(pal);
    // The file must hold the encoded bytes and nothing more.
    EXPECT_EQ(read_file(dir + "/x.pl"), std::string(want.begin(), want.end()));
}

// data/default.pl is the standard VGA palette with the interface colours primed.
TEST(PaletteFile, CommittedDefaultPalette)
{
    std::string f = read_file(std::string(GRIDLOOM_SOURCE_DIR) + "/data/default.pl");
    ASSERT_EQ(f.size(), 779u);
    PALETTE pal;
    ASSERT_EQ(palette_decode_file(reinterpret_cast<const uint8_t *>(f.data()), f.size(), pal),
              PAL_OK);
    // Entry 0 and the interface colours 252 to 255 are left out here and checked on their own
    // below.
    for (int i = 1; i < 252; i++) {
        EXPECT_EQ(pal[i].r, default_palette[i].r) << i;
        EXPECT_EQ(pal[i].g, default_palette[i].g) << i;
        EXPECT_EQ(pal[i].b, default_palette[i].b) << i;
    }
    EXPECT_EQ(pal[252].b, 52);
    EXPECT_EQ(pal[253].r, 12);
    EXPECT_EQ(pal[254].g, 32);
    EXPECT_EQ(pal[255].b, 52);
    // The channels are unsigned and add up as int, so a sum of 0 means all three are 0.
    EXPECT_EQ(pal[0].r + pal[0].g + pal[0].b, 0);
}

// Any kind the editor reads, told apart by size, for gridloom-convert.
TEST(PaletteFile, AnyKindBySize)
{
    // Allegro must be installed before create_bitmap_ex can be used. SYSTEM_NONE needs no display,
    // and the test of system_driver avoids a second install when another test in the same process
    // has done it.
    if (!system_driver)
        install_allegro(SYSTEM_NONE, &errno, atexit);
    std::string dir = make_temp_dir();
    RGB pal[256], got[256];
    pattern(pal);
    for (int i = 0; i < 256; i++)
        pal[i].r &= 63, pal[i].g &= 63, pal[i].b &= 63; // a PCX palette holds 0..63 here
    // Red, green and blue of each entry in turn, 768 bytes with no signature.
    std::string raw;
    for (int i = 0; i < 256; i++)
        raw += {char(pal[i].r), char(pal[i].g), char(pal[i].b)};
    write_file(dir + "/raw.pal", raw);
    ASSERT_EQ(palette_write_file(dir + "/p.pl", pal), 0);
    // The picture is there only to carry the palette. Even at 4 x 4 a PCX file of 256 colours has
    // a 128-byte header and a 769-byte palette at its end, so its size is neither 768 nor 779.
    BITMAP *bmp = create_bitmap_ex(8, 4, 4);
    clear_to_color(bmp, 7);
    ASSERT_EQ(pcx_save(dir + "/pic.pcx", bmp, pal), 0);
    destroy_bitmap(bmp);
    // Each size leads to its own error: 500 bytes fit no kind, 2000 are tried as a picture and
    // fail as one, and 779 are taken for a palette file whose signature is wrong.
    write_file(dir + "/short", std::string(500, 'x'));
    write_file(dir + "/junk", std::string(2000, 'x'));
    write_file(dir + "/unsigned", std::string(779, 'x'));

    for (const char *name : {"raw.pal", "p.pl", "pic.pcx"}) {
        SCOPED_TRACE(name);
        // Cleared for each kind, or the colours read from the file before would satisfy the
        // comparison.
        std::memset(got, 0, sizeof got);
        ASSERT_EQ(palette_read_any_file(dir + "/" + name, got), PAL_OK);
        for (int i = 0; i < 256; i++)
            ASSERT_TRUE(got[i].r == pal[i].r && got[i].g == pal[i].g && got[i].b == pal[i].b) << i;
    }
    EXPECT_EQ(palette_read_any_file(dir + "/short", got), PAL_NO_KIND);
    EXPECT_EQ(palette_read_any_file(dir + "/junk", got), PAL_BAD_PICTURE);
    EXPECT_EQ(palette_read_any_file(dir + "/unsigned", got), PAL_INVALID);
    EXPECT_EQ(palette_read_any_file(dir + "/none", got), PAL_CANNOT_OPEN);
}
