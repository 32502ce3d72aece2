// PCX pictures into the current tile and out of it: exact size, smaller and
// larger pictures with the size question, the block picker, pictures refused by
// size or by the checked reader, and what an import leaves for Undo and leaving.
#include "frm3_fixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include "formats/pcx.h"
#include "model/sampler.h"
#include "test_support.h"

namespace
{

// Picture pixel (x, y) of every picture written here.
unsigned char pic(int x, int y)
{
    return static_cast<unsigned char>((x * 3 + y * 5 + 1) % 256);
}

// A w x h picture with pic() pixels and an all-red palette, as PCX bytes.
std::string picture_bytes(int w, int h)
{
    BITMAP *bmp = create_bitmap_ex(8, w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            bmp->line[y][x] = pic(x, y);
    PALETTE red;
    for (int i = 0; i < 256; i++)
        red[i] = RGB{63, 0, 0, 0};
    std::string path = make_temp_dir() + "/p.pcx";
    int r = pcx_save(path, bmp, red);
    destroy_bitmap(bmp);
    return r == 0 ? read_file(path) : "";
}

// The 16.16 truncated rule written out: destination i takes source
// floor(i * floor(src * 65536 / dst) / 65536).
int rule(int i, int src, int dst)
{
    long long step = (static_cast<long long>(src) << 16) / dst;
    return static_cast<int>((i * step) >> 16);
}

enum Answer { NO_QUESTION, RESIZE, CROP };
enum Result { UNCHANGED, EXACT, PADDED, RESIZED };

struct LoadCase {
    const char *what;
    std::string (*bytes)(); // nullptr: no such file
    const char *name;       // the name as the file selector gives it
    Answer answer;
    const char *message; // shown instead of a filled tile, or nullptr
    Result result;
    int w, h; // the picture's size, for PADDED and RESIZED
};

std::string exact()
{
    return picture_bytes(32, 32);
}
std::string small()
{
    return picture_bytes(10, 10);
}
std::string largest()
{
    return picture_bytes(480, 360);
}
std::string wide()
{
    return picture_bytes(481, 360);
}
std::string tall()
{
    return picture_bytes(480, 361);
}
// Beyond the 4096 that the palette-from-picture path takes: still the size message.
std::string wider_than_4096()
{
    return picture_bytes(4097, 2);
}
std::string taller_than_4096()
{
    return picture_bytes(2, 5000);
}
std::string short_file()
{
    return exact().substr(0, 100);
}
std::string not_pcx()
{
    return std::string(300, 'x');
}
std::string three_planes()
{
    std::string b = exact();
    b[PCX_OFF_PLANES] = 3;
    return b;
}
std::string truncated()
{
    return exact().substr(0, PCX_HEADER_SIZE + 40);
}
std::string huge_header()
{
    std::string b = exact();
    for (int off : {int(PCX_OFF_XMAX), PCX_OFF_XMAX + 1, int(PCX_OFF_YMAX), PCX_OFF_YMAX + 1})
        b[off] = '\xff';
    return b;
}

const char UNABLE[] = "Unable To Load PCX File!";
const char TOO_LARGE[] = "Cannot Handle Images Larger Than 480x360!";

class LoadPicture : public TileEditorTest, public ::testing::WithParamInterface<LoadCase>
{
};

} // namespace

TEST_P(LoadPicture, MessageAndTileBytes)
{
    const LoadCase &c = GetParam();
    make_tiles(32, 32, 1);
    if (c.bytes)
        write_file(dir + "/" + c.name, c.bytes());
    mkdir((dir + "/dir.pcx").c_str(), 0755);
    PALETTE pal_before;
    std::memcpy(pal_before, global_pal, sizeof pal_before);
    RGB shown_before = script::shown_palette()[7];

    if (c.answer == RESIZE)
        script::tap(KEY_ENTER, 13);
    if (c.answer == CROP)
        script::tap(KEY_ESC, 27);
    int result = 1;
    bool ran_out = false;
    try {
        result = frm3_loadpcx(c.name);
    } catch (const ScriptExhausted &) {
        ran_out = true;
    }
    if (c.message) {
        ASSERT_TRUE(ran_out) << "a message waits for Ok";
        EXPECT_TRUE(shows_message(c.message));
    } else {
        ASSERT_FALSE(ran_out);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(script::steps_left(), 0) << "the question was asked when it should be";
    }

    std::vector<unsigned char> want = pattern_bytes(1);
    for (int x = 0; x < 32; x++)
        for (int y = 0; y < 32; y++) {
            unsigned char &b = want[x * 32 + y];
            if (c.result == EXACT)
                b = pic(x, y);
            if (c.result == PADDED)
                b = x < c.w && y < c.h ? pic(x, y) : 0;
            if (c.result == RESIZED)
                b = pic(rule(x, c.w, 32), rule(y, c.h, 32));
        }
    EXPECT_EQ(tile_bytes(1), want);
    // the picture's palette is read, never shown nor taken
    EXPECT_EQ(std::memcmp(pal_before, global_pal, sizeof pal_before), 0);
    EXPECT_EQ(script::shown_palette()[7].g, shown_before.g);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, LoadPicture,
    ::testing::Values(
        LoadCase{"exact", exact, "exact.pcx", NO_QUESTION, nullptr, EXACT, 32, 32},
        LoadCase{"small padded", small, "small.pcx", CROP, nullptr, PADDED, 10, 10},
        LoadCase{"small resized", small, "small.pcx", RESIZE, nullptr, RESIZED, 10, 10},
        LoadCase{"largest resized", largest, "big.pcx", RESIZE, nullptr, RESIZED, 480, 360},
        LoadCase{"too wide", wide, "wide.pcx", NO_QUESTION, TOO_LARGE, UNCHANGED, 0, 0},
        LoadCase{"too tall", tall, "tall.pcx", NO_QUESTION, TOO_LARGE, UNCHANGED, 0, 0},
        LoadCase{"short", short_file, "short.pcx", NO_QUESTION, UNABLE, UNCHANGED, 0, 0},
        LoadCase{"not pcx", not_pcx, "text.pcx", NO_QUESTION, UNABLE, UNCHANGED, 0, 0},
        LoadCase{"24-bit", three_planes, "rgb.pcx", NO_QUESTION, UNABLE, UNCHANGED, 0, 0},
        LoadCase{"truncated", truncated, "cut.pcx", NO_QUESTION, UNABLE, UNCHANGED, 0, 0},
        LoadCase{"wider than 4096", wider_than_4096, "w4097.pcx", NO_QUESTION, TOO_LARGE, UNCHANGED,
                 0, 0},
        LoadCase{"taller than 4096", taller_than_4096, "h5000.pcx", NO_QUESTION, TOO_LARGE,
                 UNCHANGED, 0, 0},
        // judged by the header alone, before its data is found short
        LoadCase{"65535 square", huge_header, "huge.pcx", NO_QUESTION, TOO_LARGE, UNCHANGED, 0, 0},
        LoadCase{"missing", nullptr, "nothere.pcx", NO_QUESTION, UNABLE, UNCHANGED, 0, 0},
        LoadCase{"no such directory", nullptr, "nodir\\x.pcx", NO_QUESTION, UNABLE, UNCHANGED, 0,
                 0},
        LoadCase{"a directory", nullptr, "dir.pcx", NO_QUESTION, UNABLE, UNCHANGED, 0, 0}));

// A file longer than the reader takes whole is judged by its header: a picture
// too large gets the size message, any other is refused unread. (Sparse files:
// only the header is on disk.)
TEST_F(TileEditorTest, FileAboveTheReadCapIsJudgedByItsHeader)
{
    make_tiles(32, 32, 1);
    for (bool large : {true, false}) {
        std::string path = dir + "/cap.pcx";
        write_file(path, (large ? picture_bytes(2, 5000) : picture_bytes(32, 32)).substr(0, 128));
        ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(PCX_MAX_FILE) + 1), 0);
        script::reset();
        EXPECT_THROW(frm3_loadpcx("cap.pcx"), ScriptExhausted);
        EXPECT_TRUE(shows_message(large ? TOO_LARGE : UNABLE)) << large;
        EXPECT_EQ(tile_bytes(1), pattern_bytes(1));
    }
}

// "Resize" of a 100 x 20 picture into 32 x 32 takes columns and rows by the
// 16.16 rule.
TEST_F(TileEditorTest, ResizeOfA100By20Picture)
{
    make_tiles(32, 32, 1);
    write_file(dir + "/p.pcx", picture_bytes(100, 20));
    script::tap(KEY_ENTER, 13);
    ASSERT_EQ(frm3_loadpcx("p.pcx"), 0);
    for (int x = 0; x < 32; x++)
        for (int y = 0; y < 32; y++)
            ASSERT_EQ(pixel(1, x, y), pic(rule(x, 100, 32), rule(y, 20, 32))) << x << "," << y;
    EXPECT_EQ(pixel(1, 31, 0), pic(96, 0)); // floor(31 * 204800 / 65536) = 96; 31 * 100 / 32 = 96
    EXPECT_EQ(pixel(1, 0, 31), pic(0, 19));
    EXPECT_EQ(pixel(1, 0, 3), pic(0, 1)); // 20 -> 32: rows 0,0,1,1,2,3,...
}

// Where the 16.16 step is not exact the rule and stretch_blit part: a 32 x 32
// picture into 48 x 48 tiles takes columns 0, 0, 1, 1, 2, 3 (stretch_blit gives
// 0, 0, 1, 2, 2, 3).
TEST_F(TileEditorTest, ResizeFollowsTheTruncatedStep)
{
    make_tiles(48, 48, 1);
    write_file(dir + "/p.pcx", picture_bytes(32, 32));
    script::tap(KEY_ENTER, 13);
    ASSERT_EQ(frm3_loadpcx("p.pcx"), 0);
    const int cols[] = {0, 0, 1, 1, 2, 3};
    for (int x = 0; x < 6; x++)
        EXPECT_EQ(pixel(1, x, 0), pic(cols[x], 0)) << x;
    EXPECT_EQ(pixel(1, 47, 47), pic(31, 31));
}

// "Crop/Extend" of a 100 x 20 picture into 32 x 32: the picker shows a 100 x 32
// extended picture; dragging to the far right holds the block at x 68, y stays
// 0 whatever the pointer or the down key does; the block is what the tile gets.
TEST_F(TileEditorTest, CropOfA100By20PictureWithThePicker)
{
    make_tiles(32, 32, 1);
    write_file(dir + "/p.pcx", picture_bytes(100, 20));
    std::vector<unsigned char> before = screen_copy();
    // the picker: L = 260, R = 380, T = 214, B = 276; the picture at (270, 224)
    auto pick = [] {
        script::tap(KEY_ESC, 27);
        script::move(300, 230);
        script::press(1);
        script::move(370, 250);
        script::wait(1);
        script::release(1);
        script::wait(1);
        script::tap(KEY_DOWN);
        script::wait(1);
        script::tap(KEY_LEFT);
        script::wait(1);
    };
    pick();
    EXPECT_THROW(frm3_loadpcx("p.pcx"), ScriptExhausted);
    EXPECT_TRUE(shows_text(275, 259, "X: 67  Y: 0", BLACK_COLOR, MEDIUM_COLOR));
    EXPECT_EQ(screen(270 + 67, 240), LIGHT_COLOR); // the frame's left side
    EXPECT_EQ(screen(270 + 67 + 32, 230), LIGHT_COLOR);
    EXPECT_EQ(screen(270 + 66, 230), pic(66, 6));
    EXPECT_EQ(screen(270 + 50, 224 + 25), 0); // extended with index 0
    // The frame's bottom side lies on the row below the picture, and at x 68 its
    // right side on the column after it: moving on leaves neither behind.
    EXPECT_EQ(screen(270 + 20, 224 + 32), MEDIUM_COLOR);
    EXPECT_EQ(screen(270 + 67 + 32, 224 + 32), LIGHT_COLOR);
    EXPECT_EQ(screen(270 + 100, 240), MEDIUM_COLOR);
    EXPECT_EQ(pixel(1, 0, 0), pattern(1, 0, 0)) << "nothing stored before Done";

    make_tiles(32, 32, 1);
    before = screen_copy();
    script::reset();
    pick();
    script::tap(KEY_ENTER, 13);
    ASSERT_EQ(frm3_loadpcx("p.pcx"), 0);
    EXPECT_EQ(script::steps_left(), 0);
    for (int x = 0; x < 32; x++)
        for (int y = 0; y < 32; y++)
            ASSERT_EQ(pixel(1, x, y), y < 20 ? pic(67 + x, y) : 0) << x << "," << y;
    EXPECT_EQ(differing(screen_copy(), before), 0) << "the picker leaves nothing behind";
    int x1, y1, x2, y2;
    script::pointer_range(x1, y1, x2, y2);
    EXPECT_EQ(x1 * 1000 + y1, 125045);
    EXPECT_EQ(x2 * 1000 + y2, 526375);
}

// A picture as tall as the tile but wider also goes through the picker (the
// picture is not smaller in both directions); the down key cannot move it.
TEST_F(TileEditorTest, PickerOnAPictureLargerInOneDirectionOnly)
{
    make_tiles(16, 16, 1);
    write_file(dir + "/p.pcx", picture_bytes(40, 8));
    script::tap(KEY_ESC, 27);
    for (int i = 0; i < 30; i++) {
        script::tap(KEY_RIGHT);
        script::wait(1);
        script::tap(KEY_DOWN);
        script::wait(1);
    }
    script::tap(KEY_ENTER, 13);
    ASSERT_EQ(frm3_loadpcx("p.pcx"), 0);
    for (int x = 0; x < 16; x++)
        for (int y = 0; y < 16; y++)
            ASSERT_EQ(pixel(1, x, y), y < 8 ? pic(24 + x, y) : 0) << x << "," << y;
}

// A picture narrower than its position label: the panel widens to hold the
// label, which is repainted whole at every step and gone when the picker closes.
TEST_F(TileEditorTest, PickerLabelOfANarrowPicture)
{
    make_tiles(32, 32, 1);
    write_file(dir + "/p.pcx", picture_bytes(10, 40));
    std::vector<unsigned char> before = screen_copy();
    script::tap(KEY_ESC, 27);
    for (int i = 0; i < 3; i++) {
        script::tap(KEY_DOWN);
        script::wait(1);
    }
    EXPECT_THROW(frm3_loadpcx("p.pcx"), ScriptExhausted);
    // "X: 0  Y: 8" is the longest label: the panel is 8 * 10 + 10 wide
    const int L = 310 - 45, B = 260 + 20;
    EXPECT_TRUE(shows_text(L + 15, B - 17, "X: 0  Y: 3", BLACK_COLOR, MEDIUM_COLOR));
    EXPECT_EQ(screen(L + 10, 230 - 20 + 10 + 3), LIGHT_COLOR); // the frame moved down 3

    make_tiles(32, 32, 1);
    script::reset();
    script::tap(KEY_ESC, 27);
    script::tap(KEY_DOWN);
    script::wait(1);
    script::tap(KEY_ENTER, 13);
    ASSERT_EQ(frm3_loadpcx("p.pcx"), 0);
    EXPECT_EQ(differing(screen_copy(), before), 0);
    EXPECT_EQ(pixel(1, 0, 0), pic(0, 1));
    EXPECT_EQ(pixel(1, 10, 0), 0);
}

// Through the editor: after an import, Undo gives back the tile from before it
// and leaving asks about the import.
TEST_F(TileEditorTest, AnImportIsUndoneAndAskedAbout)
{
    make_tiles(32, 32, 1);
    write_file(dir + "/p.pcx", picture_bytes(32, 32));
    script::wait(2);
    key(KEY_L, 'l');
    give_name("p.pcx");
    key(KEY_U);
    done();
    ASSERT_TRUE(run_editor());
    EXPECT_EQ(script::steps_left(), 0);
    EXPECT_EQ(tile_bytes(1), pattern_bytes(1));
    EXPECT_EQ(pcxfile, "p.pcx");
    EXPECT_STREQ(wildcard, "*.pcx");
    EXPECT_STREQ(modeflag, "Load");

    // The selector offers the listed picture; the editor's own keys ("h", then
    // "l") are not typed into its name field.
    script::reset();
    script::wait(2);
    key(KEY_H, 'h');
    key(KEY_H, 'h');
    key(KEY_L, 'l');
    script::wait(2);
    script::tap(KEY_ENTER, 13);
    script::wait(2);
    done();
    answer_yes();
    ASSERT_TRUE(run_editor());
    EXPECT_EQ(script::steps_left(), 0);
    EXPECT_EQ(pixel(1, 5, 7), pic(5, 7));
}
