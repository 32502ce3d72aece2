// load_palette, prime_palette and save_palette on the scripted platform: the kind
// chosen by size, each failure's message with the palette primed and shown where
// it must be, and the cases that change nothing and say nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

#include "app/palette.h"
#include "formats/palette_file.h"
#include "model/state.h"
#include "platform/platform.h"
#include "scripted_platform.h"
#include "test_support.h"
#include "ui/func.h"

namespace
{

// Each test starts with the same known palette in global_pal, on the screen and in before. Its
// interface entries are deliberately not the primed ones (entry 252 is 60, 7, 9), so primed()
// holds only after the code under test has primed.
class Palette : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        dir = start_editor_in_temp_dir();
        for (int i = 0; i < 256; i++) {
            global_pal[i].r = static_cast<unsigned char>(i & 63);
            global_pal[i].g = 7;
            global_pal[i].b = 9;
        }
        std::memcpy(before, global_pal, sizeof before);
        plat_set_pallete(before);
    }
    std::string dir;
    PALETTE before;
};

// Compares the three colour components one by one; a memcmp would also take in the filler byte of
// RGB.
bool same(const RGB *a, const RGB *b)
{
    for (int i = 0; i < 256; i++)
        if (a[i].r != b[i].r || a[i].g != b[i].g || a[i].b != b[i].b)
            return false;
    return true;
}

bool primed(const RGB *p)
{
    return p[0].r == 0 && p[0].b == 0 && p[252].b == 52 && p[252].r == 0 && p[253].g == 12 &&
           p[254].r == 32 && p[255].b == 52;
}

// Runs load_palette with no script: a message box stops at its first poll, the
// box still on the screen. Returns the message's state: shown or not.
bool stops_at_box(const char *name)
{
    script::reset();
    try {
        load_palette(name);
    } catch (const ScriptExhausted &) {
        return true;
    }
    return false;
}

// Runs load_palette answering any box with Enter.
int load_answering(const char *name)
{
    script::reset();
    // The Enter is queued whether or not a box comes. A box uses it up and a quiet load leaves it,
    // which is how callers tell the two apart through steps_taken and steps_left.
    script::tap(KEY_ENTER, 13);
    return load_palette(name);
}

std::string file_of(const RGB *pal)
{
    std::vector<uint8_t> b = palette_encode(pal);
    return std::string(b.begin(), b.end());
}

// A 4 x 4 picture with a 256-colour palette, over 779 bytes.
std::string picture_bytes(const std::string &dir, const RGB *pal)
{
    std::string path = dir + "/tmp_picture";
    write_pcx_picture(path, pal);
    std::string b = read_file(path);
    std::remove(path.c_str());
    return b;
}

} // namespace

TEST_F(Palette, KindIsChosenBySizeAlone)
{
    PALETTE p;
    for (int i = 0; i < 256; i++) {
        p[i].r = static_cast<unsigned char>(i % 60);
        p[i].g = static_cast<unsigned char>(63 - i % 60);
        p[i].b = 20;
    }
    std::string raw(768, '\0');
    for (int i = 0; i < 768; i++)
        raw[i] = char(i % 251); // bytes above 63 stay as read
    std::string pcx = picture_bytes(dir, p);
    // The picture must be larger than both fixed sizes, 768 for a raw palette and 779 for one with
    // the signature, or it would be taken for one of those.
    ASSERT_GT(pcx.size(), 779u);

    // Each of the three files carries an extension that does not fit its contents, so a choice
    // made by name would fail here.
    write_file(dir + "/raw.pcx", raw);
    EXPECT_EQ(load_answering("raw.pcx"), 0);
    EXPECT_EQ(global_pal[100].r, 300 % 251);
    EXPECT_EQ(global_pal[255].b, 767 % 251);

    write_file(dir + "/own.dat", file_of(p));
    EXPECT_EQ(load_answering("own.dat"), 0);
    EXPECT_TRUE(same(global_pal, p));

    // The load before left global_pal equal to p; without this reset the picture's check would
    // pass even if nothing were read.
    std::memcpy(global_pal, before, sizeof before);
    write_file(dir + "/pic.pl", pcx);
    EXPECT_EQ(load_answering("pic.pl"), 0);
    EXPECT_TRUE(same(global_pal, p));
    EXPECT_EQ(script::steps_taken(), 0); // no message anywhere
}

TEST_F(Palette, FailuresShowTheirMessage)
{
    PALETTE p;
    std::memcpy(p, default_palette, sizeof p);
    std::string lower = file_of(p);
    // Still 779 bytes, so the size picks the signed kind and only the letter case of the signature
    // makes it invalid.
    std::memcpy(&lower[0], "v100palette", 11);
    write_file(dir + "/lower.pl", lower);
    write_file(dir + "/junk.pl", std::string(1000, 'x'));
    std::string nopal = picture_bytes(dir, p);
    // A 256-colour PCX ends with a marker byte and 768 palette bytes. Replacing those 769 keeps
    // the size and the picture but leaves no marker to find.
    write_file(dir + "/nopal.pcx", nopal.substr(0, nopal.size() - 769) + std::string(769, 'y'));
    // Gives the pattern *.pal something to match; a name that matches nothing is passed over
    // without a message, as missing.pl is below.
    write_file(dir + "/a.pal", std::string(768, 'z'));

    struct {
        const char *name;
        const char *message;
        bool primed_and_shown;
    } cases[] = {
        {"lower.pl", "Invalid Palette File!", false},
        {"junk.pl", "Unable To Load Palette From File!", true},
        {"nopal.pcx", "Unable To Load Palette From File!", true},
        // a pattern is listed by the search but cannot be opened by that name
        {"*.pal", "Unable To Load Palette File!", true},
    };
    for (auto &c : cases) {
        std::memcpy(global_pal, before, sizeof before);
        plat_set_pallete(before);
        // The first run leaves the box waiting, so the palette checked is the one its user would
        // see. The second run answers the box to get the return value, and needs global_pal set
        // back because the first may have primed it.
        ASSERT_TRUE(stops_at_box(c.name)) << c.name;
        EXPECT_TRUE(box_shows(c.message)) << c.name;
        EXPECT_EQ(primed(script::shown_palette()), c.primed_and_shown) << c.name;

        std::memcpy(global_pal, before, sizeof before);
        EXPECT_EQ(load_answering(c.name), -1) << c.name;
        // Nothing left means the Enter was taken, so the box came up in this run too.
        EXPECT_EQ(script::steps_left(), 0) << c.name;
        if (!c.primed_and_shown)
            EXPECT_TRUE(same(global_pal, before)) << c.name;
        else
            EXPECT_TRUE(primed(global_pal)) << c.name;
        PALETTE unprimed;
        // Puts the five interface entries back in a copy; what remains to compare is entries 1 to
        // 251, which a failed load must leave alone even when it primes.
        std::memcpy(unprimed, global_pal, sizeof unprimed);
        for (int i : {0, 252, 253, 254, 255})
            unprimed[i] = before[i];
        EXPECT_TRUE(same(unprimed, before)) << c.name << ": user entries changed";
    }
}

// The sizes lie around the two fixed ones (767, 770, 778) or well below them. With no script, a
// message box would end the test with ScriptExhausted, and opening the FIFO for plain reading
// would block, as it has no writer.
TEST_F(Palette, SilentCasesChangeNothing)
{
    write_file(dir + "/small.pl", std::string(500, 'a'));
    write_file(dir + "/odd.pl", std::string(770, 'a'));
    write_file(dir + "/odd2.pl", std::string(778, 'a'));
    write_file(dir + "/short.pal", std::string(767, 'a'));
    mkdir((dir + "/dir.pl").c_str(), 0755);
    ASSERT_EQ(mkfifo((dir + "/fifo.pal").c_str(), 0644), 0);
    for (const char *name : {"small.pl", "odd.pl", "odd2.pl", "short.pal", "dir.pl", "fifo.pal",
                             "missing.pl", "default.pl"}) {
        script::reset();
        EXPECT_EQ(load_palette(name), 0) << name;
        EXPECT_TRUE(same(global_pal, before)) << name;
        EXPECT_TRUE(same(script::shown_palette(), before)) << name;
    }
}

TEST_F(Palette, PrimeTouchesOnlyTheInterfaceEntries)
{
    prime_palette();
    EXPECT_TRUE(primed(global_pal));
    for (int i = 1; i < 252; i++)
        EXPECT_TRUE(global_pal[i].r == before[i].r && global_pal[i].g == 7 && global_pal[i].b == 9);
    EXPECT_TRUE(same(script::shown_palette(), before)); // not shown
}

TEST_F(Palette, SaveThenLoadGivesTheSamePalette)
{
    // Blue runs from 255 down to 0, so masking to six bits would show. Entry 252 gets blue 3, so
    // priming on the way out or in would show as well.
    for (int i = 0; i < 256; i++)
        global_pal[i].b = static_cast<unsigned char>(255 - i); // above 63 too
    std::memcpy(before, global_pal, sizeof before);
    ASSERT_EQ(save_palette(global_pal, "saved.pl"), 0);
    EXPECT_EQ(read_file(dir + "/saved.pl").size(), 779u);
    std::memset(global_pal, 0, sizeof(PALETTE));
    EXPECT_EQ(load_answering("saved.pl"), 0);
    EXPECT_TRUE(same(global_pal, before));

    mkdir((dir + "/sub").c_str(), 0755);
    // A directory cannot be written as a file, and the second path leads into a directory that
    // does not exist; both must be reported by a non-zero result.
    EXPECT_NE(save_palette(global_pal, "sub"), 0);
    EXPECT_NE(save_palette(global_pal, "nodir\\x.pl"), 0);
}

// Two files whose names differ only in case are two palettes: each name reads
// its own file, by its own size.
TEST_F(Palette, CaseTwinsAreReadAsTheFilesTheyName)
{
    PALETTE p;
    for (int i = 0; i < 256; i++) {
        p[i].r = 40;
        p[i].g = static_cast<unsigned char>(i % 64);
        p[i].b = 1;
    }
    // The twins differ in size and kind, 768 raw bytes against 779 with a signature. Entry 7 is
    // (5, 5, 5) in one and (40, 7, 1) in the other, so mixing up either the size or the contents
    // would be noticed.
    write_file(dir + "/default.pl", std::string(768, '\x05'));
    write_file(dir + "/DEFAULT.PL", file_of(p));
    EXPECT_EQ(load_answering("default.pl"), 0);
    EXPECT_EQ(global_pal[7].r, 5);
    EXPECT_EQ(global_pal[7].b, 5);
    EXPECT_EQ(load_answering("DEFAULT.PL"), 0);
    EXPECT_TRUE(same(global_pal, p));
    EXPECT_EQ(script::steps_taken(), 0); // no message
}
