// The PCX check in front of Allegro's decoder: hand-made bad headers and data are
// refused before decoding, a picture written by save_pcx comes back intact, and
// palette components above 63 are masked before writing.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

#include "formats/pcx.h"
#include "platform/platform.h"
#include "test_support.h"

namespace
{

// Feeds hand-built byte strings to pcx_check and pcx_decode, then does round trips through files
// written by Allegro's save_pcx and by pcx_save. The helpers header, small_pcx and palette_tail
// make a tiny valid picture, and the bad cases are mostly that picture with one thing changed.
// Palette bytes in a file run from 0 to 255 while RGB components run from 0 to 63, so a file byte
// of 8 is expected back as 2. The platform is opened before each test, ahead of any bitmap work,
// and each decoded bitmap is destroyed by the test that received it.
class Pcx : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_EQ(plat_open(), PLAT_OK); }
};

void put16(std::string &s, size_t off, unsigned v)
{
    // Low byte first, as PCX stores its words: 4097 becomes 0x01, 0x10. The value must fit 16 bits
    // and off + 1 must lie inside the string.
    s[off] = char(v & 255);
    s[off + 1] = char(v >> 8);
}

// A header for xmin = ymin = 0.
std::string header(unsigned xmax, unsigned ymax, unsigned bpl, int bits = 8, int planes = 1)
{
    // The zero fill supplies xmin and ymin, so the width is xmax + 1 and the height ymax + 1.
    std::string h(PCX_HEADER_SIZE, '\0');
    h[PCX_OFF_MANUFACTURER] = 0x0A;
    h[1] = 5;
    h[PCX_OFF_ENCODING] = 1;
    h[PCX_OFF_BITS] = char(bits);
    put16(h, PCX_OFF_XMAX, xmax);
    put16(h, PCX_OFF_YMAX, ymax);
    h[PCX_OFF_PLANES] = char(planes);
    put16(h, PCX_OFF_BYTES_PER_LINE, bpl);
    return h;
}

std::string palette_tail(char first = 0)
{
    // 769 bytes in all: the marker 0x0C, the red of entry 0, then 767 components of 8.
    return std::string(1, 0x0C) + first + std::string(767, 8);
}

// A 4 x 2 picture, each line one run of 4 (0xC4, value) and literal bytes.
std::string small_pcx()
{
    // Image data takes bytes 128 to 133 and the palette marker sits at 134, for 903 bytes in
    // total. The cuts and insertions in the cases below count from these offsets.
    return header(3, 1, 4) + "\xC4\x07" + "\x01\x02\x03\x04" + palette_tail();
}

PcxResult check(const std::string &b, bool need_palette)
{
    return pcx_check(reinterpret_cast<const uint8_t *>(b.data()), b.size(), need_palette, nullptr);
}

} // namespace

TEST_F(Pcx, BadFilesAreRefusedBeforeDecoding)
{
    std::string good = small_pcx();
    // The product is 2^32, which is 0 in 32-bit arithmetic, so a size check on a wrapped product
    // would let it through.
    std::string wrap = header(65535, 65535, 0); // 65536 x 65536 once 1 is added
    std::string bad_maker = good, bad_rle = good, mins = good;
    bad_maker[0] = 0x0B;
    bad_rle[PCX_OFF_ENCODING] = 0;
    put16(mins, PCX_OFF_XMIN, 4); // xmax 3 < xmin 4
    // The limits are tested just past their edge. Width 4 allows up to 20 bytes per line, so 21 is
    // refused. Cutting at 128 + 5 loses the last literal of the second line, while 128 + 6 keeps
    // the whole image and drops just the palette, which is an error only when need_palette is set.
    struct {
        const char *what;
        std::string bytes;
        bool need_palette;
        PcxResult want;
    } cases[] = {
        {"good", good, true, PCX_OK},
        {"under 128 bytes", good.substr(0, 127), false, PCX_TOO_SHORT},
        {"manufacturer", bad_maker, false, PCX_BAD_HEADER},
        {"not RLE", bad_rle, false, PCX_BAD_HEADER},
        {"24-bit, 3 planes", header(3, 1, 4, 8, 3) + good.substr(128), false, PCX_NOT_8BIT},
        {"1 bit", header(3, 1, 4, 1, 1) + good.substr(128), false, PCX_NOT_8BIT},
        {"size wraps", wrap + std::string(64, 0), false, PCX_BAD_SIZE},
        {"xmax below xmin", mins, false, PCX_BAD_SIZE},
        {"width 4097", header(4096, 0, 4097) + std::string(200, 0), false, PCX_BAD_SIZE},
        {"width above bytes per line", header(3, 1, 3) + good.substr(128), false, PCX_BAD_LINE},
        {"bytes per line above width + 16", header(3, 1, 21) + good.substr(128), false,
         PCX_BAD_LINE},
        {"data ends in a line", good.substr(0, 128 + 5), false, PCX_TRUNCATED},
        {"data ends after a run byte", header(3, 1, 4) + "\xC4\x07\xC4", false, PCX_TRUNCATED},
        {"no data", good.substr(0, 128), false, PCX_TRUNCATED},
        {"no palette marker", good.substr(0, 128 + 6), true, PCX_NO_PALETTE},
        {"... but a picture", good.substr(0, 128 + 6), false, PCX_OK},
        {"palette one byte short", good.substr(0, good.size() - 1), true, PCX_NO_PALETTE},
        {"padding before the palette", good.substr(0, 134) + "\x01" + good.substr(134), true,
         PCX_OK},
    };
    for (auto &c : cases) {
        EXPECT_EQ(check(c.bytes, c.need_palette), c.want) << c.what;
        PcxResult why;
        // The decoder has to give the same verdict as the check, and a bitmap exactly when that
        // verdict is PCX_OK.
        BITMAP *bmp = pcx_decode(reinterpret_cast<const uint8_t *>(c.bytes.data()), c.bytes.size(),
                                 c.need_palette, nullptr, &why);
        EXPECT_EQ(why, c.want) << c.what;
        EXPECT_EQ(bmp != nullptr, c.want == PCX_OK) << c.what;
        if (bmp)
            destroy_bitmap(bmp);
    }
}

TEST_F(Pcx, HandMadePictureDecodes)
{
    std::string f = small_pcx();
    RGB pal[256];
    BITMAP *bmp =
        pcx_decode(reinterpret_cast<const uint8_t *>(f.data()), f.size(), true, pal, nullptr);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->w, 4);
    EXPECT_EQ(bmp->h, 2);
    EXPECT_EQ(bitmap_color_depth(bmp), 8);
    // Row 0 is the run of four 7s; row 1 holds the literals 1 to 4, so x = 2 gives 3.
    EXPECT_EQ(getpixel(bmp, 3, 0), 7);
    EXPECT_EQ(getpixel(bmp, 2, 1), 3);
    EXPECT_EQ(pal[0].r, 0);
    EXPECT_EQ(pal[0].g, 2); // 8 on the 0..255 scale
    destroy_bitmap(bmp);
}

TEST_F(Pcx, SavedPictureComesBackWithItsPalette)
{
    BITMAP *src = create_bitmap_ex(8, 5, 3); // odd width: lines are padded
    // The values are all different and reach 4 * 50 + 2 = 202. Those from 200 up have both top
    // bits set, so RLE cannot store them as plain literals.
    for (int x = 0; x < 5; x++)
        for (int y = 0; y < 3; y++)
            putpixel(src, x, y, x * 50 + y);
    PALETTE pal;
    for (int i = 0; i < 256; i++) {
        // All components stay within 0..63, since higher ones would not come back unchanged.
        pal[i].r = i & 63;
        pal[i].g = (i * 3) & 63;
        pal[i].b = 63 - (i & 63);
    }
    std::string dir = make_temp_dir();
    ASSERT_EQ(save_pcx((dir + "/p.pcx").c_str(), src, pal), 0);
    // Our writer pads the odd line (see OddWidthIsWrittenWithEvenLines); the
    // palette within 0..63 is Allegro's, byte for byte.
    ASSERT_EQ(pcx_save(dir + "/q.pcx", src, pal), 0);
    // Just the tails are compared, marker plus 768 colour bytes, because the two writers may lay
    // out the image lines differently.
    std::string ours = read_file(dir + "/q.pcx"), allegros = read_file(dir + "/p.pcx");
    ASSERT_GE(ours.size(), 769u);
    EXPECT_EQ(ours.substr(ours.size() - 769), allegros.substr(allegros.size() - 769));

    // With this setting Allegro may convert a loaded 8-bit picture to another depth. The loader
    // must keep the palette indices and still leave the caller's setting in place.
    set_color_conversion(COLORCONV_TOTAL);
    RGB back[256];
    PcxResult why;
    BITMAP *bmp = pcx_load_checked(dir + "/p.pcx", back, &why);
    EXPECT_EQ(get_color_conversion(), COLORCONV_TOTAL); // put back as it was
    ASSERT_NE(bmp, nullptr) << why;
    for (int x = 0; x < 5; x++)
        for (int y = 0; y < 3; y++)
            EXPECT_EQ(getpixel(bmp, x, y), x * 50 + y);
    for (int i = 0; i < 256; i++) {
        EXPECT_EQ(back[i].r, pal[i].r);
        EXPECT_EQ(back[i].g, pal[i].g);
        EXPECT_EQ(back[i].b, pal[i].b);
    }
    RGB only[256];
    EXPECT_EQ(pcx_load_palette_checked(dir + "/p.pcx", only), PCX_OK);
    // memcmp also covers the filler byte of RGB, so both loaders must fill the entries
    // identically.
    EXPECT_EQ(std::memcmp(only, back, sizeof only), 0);
    destroy_bitmap(bmp);
    destroy_bitmap(src);
}

// A line holds an even count of bytes: an odd width gets one pad byte 0 at the
// end of each line (outside the picture), an even one none; the picture reads
// back as it was.
TEST_F(Pcx, OddWidthIsWrittenWithEvenLines)
{
    std::string dir = make_temp_dir();
    PALETTE pal;
    std::memset(pal, 0, sizeof pal);
    for (int w : {1, 4, 5, 33, 64}) {
        BITMAP *src = create_bitmap_ex(8, w, 3);
        // Values 200 to 206 have both top bits set, so even a single pixel needs a run byte: 200
        // alone is 0xC1, 0xC8.
        for (int x = 0; x < w; x++)
            for (int y = 0; y < 3; y++)
                putpixel(src, x, y, 200 + (x + y) % 7); // never 0, so the pad shows
        ASSERT_EQ(pcx_save(dir + "/o.pcx", src, pal), 0) << w;
        std::string f = read_file(dir + "/o.pcx");
        ASSERT_GE(f.size(), size_t(PCX_HEADER_SIZE)) << w;
        const uint8_t *b = reinterpret_cast<const uint8_t *>(f.data());
        // The shift binds tighter than the OR, so this is low byte plus high byte times 256. Width
        // 5 gives 6, width 4 stays 4.
        int bpl = b[PCX_OFF_BYTES_PER_LINE] | b[PCX_OFF_BYTES_PER_LINE + 1] << 8;
        EXPECT_EQ(bpl, w + w % 2) << w;
        EXPECT_EQ(b[PCX_OFF_XMAX] | b[PCX_OFF_XMAX + 1] << 8, w - 1) << w;
        // Each line's runs: the pad byte is the last of the line, and 0.
        size_t at = PCX_HEADER_SIZE;
        for (int y = 0; y < 3; y++) {
            std::vector<int> line;
            while (static_cast<int>(line.size()) < bpl) {
                int n = 1, v = b[at++];
                // Both top bits set mark a run: the low six bits are the count and the next byte
                // is the value. Other bytes stand for themselves once.
                if ((v & 0xC0) == 0xC0) {
                    n = v & 0x3F;
                    v = b[at++];
                }
                line.insert(line.end(), n, v);
            }
            // A run that crossed into the next line would make this one longer than bpl, so
            // equality shows that runs stop at line ends.
            ASSERT_EQ(static_cast<int>(line.size()), bpl) << w << " line " << y;
            if (w % 2) {
                EXPECT_EQ(line.back(), 0) << w << " line " << y;
            }
        }
        PcxResult why;
        BITMAP *back = pcx_load_checked(dir + "/o.pcx", nullptr, &why);
        ASSERT_NE(back, nullptr) << w << " " << why;
        EXPECT_EQ(back->w, w);
        for (int x = 0; x < w; x++)
            for (int y = 0; y < 3; y++)
                EXPECT_EQ(getpixel(back, x, y), getpixel(src, x, y)) << w << " " << x << "," << y;
        destroy_bitmap(back);
        destroy_bitmap(src);
    }
}

TEST_F(Pcx, ComponentsAbove63AreMaskedOnSave)
{
    BITMAP *src = create_bitmap_ex(8, 4, 4);
    clear_to_color(src, 1);
    PALETTE pal;
    std::memset(pal, 0, sizeof pal);
    pal[1].r = 70;  // 70 & 63 = 6
    pal[1].g = 255; // 63
    pal[1].b = 63;
    std::string dir = make_temp_dir();
    ASSERT_EQ(pcx_save(dir + "/m.pcx", src, pal), 0);
    std::string f = read_file(dir + "/m.pcx");
    ASSERT_GE(f.size(), 769u);
    // The last 768 bytes are the colours, and 3 more skips entry 0 to reach entry 1.
    std::string tail = f.substr(f.size() - 768 + 3, 3);
    // Multiplying by 4 alone would turn 63 into 252; the expected 0xFF requires the top of one
    // scale to meet the top of the other.
    EXPECT_EQ(tail, std::string("\x18\xFF\xFF", 3)); // 6, 63, 63 scaled to 0..255
    destroy_bitmap(src);
}

TEST_F(Pcx, OnlyRegularFilesAreOpened)
{
    std::string dir = make_temp_dir();
    // Opening a FIFO for reading would block until a writer came, so it has to be turned down
    // without waiting.
    ASSERT_EQ(mkfifo((dir + "/f.pcx").c_str(), 0644), 0);
    mkdir((dir + "/d.pcx").c_str(), 0755);
    for (const char *name : {"/f.pcx", "/d.pcx", "/none.pcx"}) {
        // Starts as PCX_OK so that a loader which forgot to report its failure would be caught.
        PcxResult why = PCX_OK;
        EXPECT_EQ(pcx_load_checked(dir + name, nullptr, &why), nullptr);
        EXPECT_EQ(why, PCX_CANNOT_OPEN) << name;
        RGB pal[256];
        EXPECT_EQ(pcx_load_palette_checked(dir + name, pal), PCX_CANNOT_OPEN) << name;
    }
}

// The palette is the file's last 769 bytes: padding between the image data and
// the palette (even padding that holds the marker byte) does not hide it.
TEST_F(Pcx, PaletteAfterPaddingIsTakenFromTheEnd)
{
    std::string image = header(3, 1, 4) + "\xC4\x07" + "\x01\x02\x03\x04";
    // The reds are file bytes divided by 4: 40 gives 10, 80 gives 20. After the extra marker
    // bytes, taking the first 0x0C as the marker would read red 12, giving 3 instead of 20. With
    // "xy" appended, the last 769 bytes no longer begin with the marker, so the palette directly
    // after the image must be found instead. The 800 zeros are long enough for a palette but hold
    // no marker.
    struct {
        std::string file;
        PcxResult want;
        int first_red; // pal[0].r on the 0..63 scale when found
        const char *what;
    } cases[] = {
        {image + palette_tail(40), PCX_OK, 10, "right after the image"},
        {image + std::string(5, '\0') + palette_tail(40), PCX_OK, 10, "after padding"},
        {image + "\x0C\x0C\x0C" + palette_tail(80), PCX_OK, 20, "after marker bytes"},
        {image + palette_tail(40) + "xy", PCX_OK, 10, "right after the image, bytes after it"},
        {image + std::string(800, '\0'), PCX_NO_PALETTE, 0, "no marker"},
        {image + palette_tail(40).substr(0, 768), PCX_NO_PALETTE, 0, "one byte short"},
    };
    for (auto &c : cases) {
        RGB pal[256];
        // Fills every component with 63, so an entry the decoder left unwritten cannot match the
        // expected 2.
        std::memset(pal, 0x3F, sizeof pal);
        PcxResult why;
        BITMAP *bmp = pcx_decode(reinterpret_cast<const uint8_t *>(c.file.data()), c.file.size(),
                                 true, pal, &why);
        EXPECT_EQ(why, c.want) << c.what;
        // A missing palette yields no bitmap here because the palette is required, so pixels and
        // colours are checked on success alone.
        if (bmp) {
            EXPECT_EQ(getpixel(bmp, 2, 1), 3) << c.what;
            EXPECT_EQ(pal[0].r, c.first_red) << c.what;
            EXPECT_EQ(pal[0].g, 2) << c.what; // 8 on the 0..255 scale
            EXPECT_EQ(pal[255].b, 2) << c.what;
            destroy_bitmap(bmp);
        }
    }
}
