// The size settings dialog and the tile set conversion: exact result bytes of
// scaling and crop/extend, all-or-nothing when memory runs out, and the dialog
// through the map screen's V key as a person uses it (buttons, the held right
// button, typed numbers, the choice), with what the map screen does afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "map_screen_fixture.h"
#include "model/sampler.h"
#include "model/state.h"
#include "platform/platform.h"
#include "screens/frm1.h"
#include "screens/frm6.h"
#include "scripted_platform.h"
#include "test_support.h"

namespace
{

// A set of n tiles of w x h: tile 1 holds column + 1 in every pixel, tile 2
// row + 1, the others column + row. 0 is then only ever a pixel crop/extend added.
void set_tiles(int w, int h, int n)
{
    make_tile_set(n, w, h, [](int k, int x, int y) {
        return static_cast<unsigned char>(k == 1 ? x + 1 : k == 2 ? y + 1 : x + y);
    });
}

int pixel(int tile, int x, int y)
{
    return tile_array[tile][x * tilesize_y + y];
}

int vpixel(int x, int y)
{
    return getpixel(vscreen, x, y);
}

// Pixels of the screen area where text would be drawn at (x, y) that differ from
// the text in BLACK_COLOR on a background of colour bg.
int text_mismatches(int x, int y, const std::string &text, int bg)
{
    const int w = 8 * static_cast<int>(text.size());
    BITMAP *ref = create_bitmap_ex(8, w, 8);
    clear_to_color(ref, 1);
    textout_ex(ref, font, text.c_str(), 0, 0, 2, -1);
    int bad = 0;
    for (int i = 0; i < w; i++)
        for (int j = 0; j < 8; j++)
            bad += vpixel(x + i, y + j) != (getpixel(ref, i, j) == 2 ? BLACK_COLOR : bg);
    destroy_bitmap(ref);
    return bad;
}

// --- the conversion, called directly ---------------------------------------

// One axis of a conversion: the old position each new position takes, -1 for
// a new pixel (index 0).
std::vector<int> upto(int n)
{
    std::vector<int> v;
    for (int i = 0; i < n; i++)
        v.push_back(i);
    return v;
}
std::vector<int> then_new(std::vector<int> v, int n)
{
    v.insert(v.end(), n, -1);
    return v;
}
std::vector<int> each(int n, int times)
{
    std::vector<int> v;
    for (int i = 0; i < n; i++)
        v.insert(v.end(), times, i);
    return v;
}
std::vector<int> every_other(int n)
{
    std::vector<int> v;
    for (int i = 0; i < n; i += 2)
        v.push_back(i);
    return v;
}

const std::vector<int> K32_48 = {0,  0,  1,  1,  2,  3,  3,  4,  5,  5,  6,  7,  7,  8,  9,  9,
                                 10, 11, 11, 12, 13, 13, 14, 15, 15, 16, 17, 17, 18, 19, 19, 20,
                                 21, 21, 22, 23, 23, 24, 25, 25, 26, 27, 27, 28, 29, 29, 30, 31};
const std::vector<int> K32_24 = {0,  1,  2,  3,  5,  6,  7,  9,  10, 11, 13, 14,
                                 15, 17, 18, 19, 21, 22, 23, 25, 26, 27, 29, 30};

struct ConvertCase {
    const char *name;
    bool crop;
    int ow, oh, nw, nh;
    std::vector<int> cols, rows;
};

const ConvertCase kConvertCases[] = {
    {"scale 32x32 to 48x32", false, 32, 32, 48, 32, K32_48, upto(32)},
    {"scale 32x32 to 32x48", false, 32, 32, 32, 48, upto(32), K32_48},
    {"scale 32x32 to 24x32", false, 32, 32, 24, 32, K32_24, upto(32)},
    {"scale 32x32 to 32x24", false, 32, 32, 32, 24, upto(32), K32_24},
    {"scale 64x64 to 4x4", false, 64, 64, 4, 4, {0, 16, 32, 48}, {0, 16, 32, 48}},
    {"scale 16x16 to 64x64", false, 16, 16, 64, 64, each(16, 4), each(16, 4)},
    {"scale 32x32 to 16x48", false, 32, 32, 16, 48, every_other(32), K32_48},
    {"crop/extend 32x32 to 40x24", true, 32, 32, 40, 24, then_new(upto(32), 8), upto(24)},
    {"crop/extend 32x32 to 16x48", true, 32, 32, 16, 48, upto(16), then_new(upto(32), 16)},
};

class TileConversion : public ::testing::Test
{
  protected:
    void SetUp() override { start_editor_in_temp_dir(); }
    void TearDown() override
    {
        fail_nothrow_new_after(-1);
        fail_new_after(-1);
    }
};

} // namespace

TEST_F(TileConversion, ExactBytesForEachCase)
{
    for (const ConvertCase &c : kConvertCases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(static_cast<int>(c.cols.size()), c.nw);
        ASSERT_EQ(static_cast<int>(c.rows.size()), c.nh);
        set_tiles(c.ow, c.oh, 3);
        const int r =
            c.crop ? frm6_cropextend(c.ow, c.oh, c.nw, c.nh) : frm6_resize(c.ow, c.oh, c.nw, c.nh);
        ASSERT_EQ(r, 0);
        ASSERT_EQ(tilesize_x, c.nw);
        ASSERT_EQ(tilesize_y, c.nh);
        int bad = 0;
        for (int x = 0; x < c.nw; x++)
            for (int y = 0; y < c.nh; y++) {
                const bool fresh = c.cols[x] < 0 || c.rows[y] < 0;
                bad += pixel(1, x, y) != (fresh ? 0 : c.cols[x] + 1);
                bad += pixel(2, x, y) != (fresh ? 0 : c.rows[y] + 1);
                bad += pixel(3, x, y) != (fresh ? 0 : c.cols[x] + c.rows[y]);
            }
        EXPECT_EQ(bad, 0);
    }
}

// Every pair of widths 4..64, and with heights (old, new) = (new width, old
// width) every pair of heights too, never square but for the diagonal.
TEST_F(TileConversion, EveryPairOfSizesBothWays)
{
    for (int crop = 0; crop <= 1; crop++)
        for (int ow = TILE_MIN; ow <= TILE_MAX; ow++)
            for (int nw = TILE_MIN; nw <= TILE_MAX; nw++) {
                const int oh = nw, nh = ow;
                set_tiles(ow, oh, 2);
                ASSERT_EQ(crop ? frm6_cropextend(ow, oh, nw, nh) : frm6_resize(ow, oh, nw, nh), 0);
                int bad = 0;
                for (int x = 0; x < nw; x++)
                    for (int y = 0; y < nh; y++) {
                        if (crop) {
                            const bool kept = x < ow && y < oh;
                            bad += pixel(1, x, y) != (kept ? x + 1 : 0);
                            bad += pixel(2, x, y) != (kept ? y + 1 : 0);
                        } else {
                            bad += pixel(1, x, y) != sample_pos(x, ow, nw) + 1;
                            bad += pixel(2, x, y) != sample_pos(y, oh, nh) + 1;
                        }
                    }
                ASSERT_EQ(bad, 0) << (crop ? "crop " : "scale ") << ow << "x" << oh << " to " << nw
                                  << "x" << nh;
            }
}

TEST_F(TileConversion, OutOfMemoryAnywhereChangesNothing)
{
    for (int crop = 0; crop <= 1; crop++)
        for (int allowed = 0; allowed < 3; allowed++) {
            SCOPED_TRACE(std::to_string(allowed) + (crop ? " crop" : " scale"));
            set_tiles(32, 32, 3);
            TILE before[4] = {nullptr, tile_array[1], tile_array[2], tile_array[3]};
            fail_nothrow_new_after(allowed);
            EXPECT_EQ(crop ? frm6_cropextend(32, 32, 16, 48) : frm6_resize(32, 32, 16, 48), -1);
            fail_nothrow_new_after(-1);
            EXPECT_EQ(tilesize_x, 32);
            EXPECT_EQ(tilesize_y, 32);
            for (int i = 1; i <= 3; i++)
                EXPECT_EQ(tile_array[i], before[i]);
            EXPECT_EQ(pixel(1, 31, 31), 32);
            EXPECT_EQ(pixel(2, 31, 31), 32);
        }
}

// Once every new image exists, the old ones are released as the new ones are
// filled: nothing may fail from then on, so nothing else may be allocated.
TEST_F(TileConversion, NoOtherAllocationOnceTheNewImagesExist)
{
    for (int crop = 0; crop <= 1; crop++) {
        SCOPED_TRACE(crop ? "crop" : "scale");
        set_tiles(32, 32, 3);
        int r = -2;
        bool threw = false;
        fail_new_after(0);
        try {
            r = crop ? frm6_cropextend(32, 32, 16, 48) : frm6_resize(32, 32, 16, 48);
        } catch (const std::bad_alloc &) {
            threw = true;
        }
        fail_new_after(-1);
        ASSERT_FALSE(threw);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(tilesize_x, 16);
        EXPECT_EQ(pixel(1, 15, 0), crop ? 15 + 1 : 30 + 1); // column 15: kept, or old 30
    }
}

// --- the dialog ------------------------------------------------------------

namespace
{

const int ROW_Y[4] = {62, 87, 112, 137}; // middles of the four size rows
enum { TILE_W, TILE_H, MAP_W, MAP_H };

class SizeDialog : public MapScreenTest
{
  protected:
    void TearDown() override
    {
        fail_nothrow_new_after(-1);
        frm6_bg.drop(); // a script that ran out with the dialog open
        MapScreenTest::TearDown();
    }

    static void open() { script::tap(KEY_V); }
    static void done() { script::click(325, 167); }
    static void minus(int row) { script::click(267, ROW_Y[row]); }
    static void plus(int row) { script::click(337, ROW_Y[row]); }
    static void type_into(int row, const std::string &digits)
    {
        script::click(302, ROW_Y[row]);
        script::type(digits);
        hold_key(KEY_ENTER, 13);
    }
    // A key held for some frames, as a person holds Enter or Esc at the end of
    // an entry: the entry takes it at the press.
    static void hold_key(int scancode, int ascii)
    {
        script::key_down(scancode, ascii);
        script::wait(3);
        script::key_up(scancode);
    }
    static void hold_right(int x, int y, int frames)
    {
        script::move(x, y);
        script::press(2);
        script::wait(frames);
        script::release(2);
        script::wait(2);
    }

    // Runs until the script runs out; returns where it ran out ("" if it did not).
    static std::string run_out()
    {
        try {
            while (!frm1_quitflag) {
                plat_poll();
                frm1_pass();
            }
        } catch (const ScriptExhausted &e) {
            return e.what();
        }
        return "";
    }
    static bool dialog_open(const std::string &where)
    {
        return where.find("size settings") != std::string::npos && frm6_bg.held();
    }
};

} // namespace

TEST_F(SizeDialog, OpensOverTheMapScreenShowingTheSizesAndTheChoice)
{
    mapsize_x = 100;
    open();
    ASSERT_TRUE(dialog_open(run_out()));
    if (const char *shot = std::getenv("GRIDLOOM_SHOT")) // for a look at the dialog
        script::save_screen(shot);

    int x1, y1, x2, y2;
    script::pointer_range(x1, y1, x2, y2);
    EXPECT_EQ(x1, 145);
    EXPECT_EQ(y1, 50);
    EXPECT_EQ(x2, 350);
    EXPECT_EQ(y2, 180);
    EXPECT_EQ(script::pointer_x(), 220);
    EXPECT_EQ(script::pointer_y(), 115);

    EXPECT_EQ(vpixel(145, 50), BLACK_COLOR);
    EXPECT_EQ(vpixel(350, 180), BLACK_COLOR);
    EXPECT_EQ(vpixel(146, 51), LIGHT_COLOR);
    EXPECT_EQ(vpixel(349, 179), DARK_COLOR);
    EXPECT_EQ(vpixel(351, 100), background->line[100][351]); // the map screen beside it

    const struct {
        const char *text;
        int x, y;
    } texts[] = {
        {"Tile X Size:", 150, 59},
        {"Tile Y Size:", 150, 84},
        {" Map X Size:", 150, 109},
        {" Map Y Size:", 150, 134},
        {"     Resize:", 180, 152},
        {"Crop/Extend:", 180, 167},
        {"32", 285, 59},
        {"32", 285, 84},
        {"100", 285, 109},
        {"64", 285, 134},
        {"Done", 310, 164},
        {"-", 264, 59},
        {"+", 334, 134},
        {"x", 283, 153}, // Resize chosen, its box sunken
    };
    for (const auto &t : texts)
        EXPECT_EQ(text_mismatches(t.x, t.y, t.text, MEDIUM_COLOR), 0) << t.text;
    EXPECT_EQ(vpixel(281, 151), DARK_COLOR); // both choice boxes sunken
    EXPECT_EQ(vpixel(281, 166), DARK_COLOR);
    EXPECT_EQ(text_mismatches(283, 168, " ", MEDIUM_COLOR), 0); // Crop/Extend not chosen
}

TEST_F(SizeDialog, ButtonsStepWithinTheBoundsAndTheGlobalsWaitForDone)
{
    set_tiles(64, 4, 1);
    mapsize_x = 192;
    mapsize_y = 4;
    open();
    plus(TILE_W); // at the bounds: no change, the field redrawn all the same
    minus(TILE_H);
    plus(MAP_W);
    minus(MAP_H);
    minus(TILE_W);
    plus(TILE_H);
    plus(TILE_H);
    minus(MAP_W);
    ASSERT_TRUE(dialog_open(run_out()));
    EXPECT_EQ(frm6_tilesize_x, 63);
    EXPECT_EQ(frm6_tilesize_y, 6);
    EXPECT_EQ(frm6_mapsize_x, 191);
    EXPECT_EQ(frm6_mapsize_y, 4);
    for (const auto &t : {std::make_pair("63", 59), std::make_pair("6", 84),
                          std::make_pair("191", 109), std::make_pair("4", 134)})
        EXPECT_EQ(text_mismatches(285, t.second, t.first, MEDIUM_COLOR), 0) << t.first;
    // nothing outside the dialog has the new sizes yet; the images keep theirs
    EXPECT_EQ(tilesize_x, 64);
    EXPECT_EQ(tilesize_y, 4);
    EXPECT_EQ(mapsize_x, 192);

    frm6_close();
    script::reset();
    set_tiles(64, 4, 1);
    open();
    minus(TILE_W);
    plus(TILE_H);
    plus(TILE_H);
    minus(MAP_W);
    done();
    run();
    EXPECT_EQ(tilesize_x, 63);
    EXPECT_EQ(tilesize_y, 6);
    EXPECT_EQ(mapsize_x, 191);
    EXPECT_EQ(mapsize_y, 4);
    EXPECT_EQ(pixel(1, 62, 5), sample_pos(62, 64, 63) + 1); // scaled, as chosen at start-up
}

TEST_F(SizeDialog, HeldRightButtonStepsOncePerFrame)
{
    set_tiles(4, 4, 1);
    open();
    hold_right(337, ROW_Y[TILE_W], 10);
    done();
    run();
    // the step at the press, one per frame held, one in the frame that saw the release
    EXPECT_EQ(tilesize_x, 4 + 10 + 2);
    int x1, y1, x2, y2;
    script::pointer_range(x1, y1, x2, y2);
    EXPECT_EQ(x2, 639); // the map screen's range again

    script::reset();
    open();
    hold_right(337, ROW_Y[TILE_H], 100); // from 4: 64 after 60 steps, and it stays
    script::move(267, ROW_Y[MAP_W]);
    script::press(2);
    script::wait(100);
    ASSERT_TRUE(dialog_open(run_out())); // still held on the map width's "-"
    EXPECT_EQ(frm6_tilesize_y, 64);
    EXPECT_EQ(frm6_mapsize_x, 4);
    EXPECT_EQ(text_mismatches(285, 109, "4", MEDIUM_COLOR), 0);
    script::pointer_range(x1, y1, x2, y2);
    EXPECT_EQ(x1, 260); // confined to the button while held
    EXPECT_EQ(x2, 275);
    EXPECT_EQ(y1, 105);
    EXPECT_EQ(y2, 120);
    EXPECT_EQ(vpixel(261, 106), DARK_COLOR); // drawn pressed
}

TEST_F(SizeDialog, TypedNumbersAreClampedAndEmptyKeepsTheSize)
{
    const struct {
        int row;
        const char *keys; // digits then Enter; "esc": digits then Esc
        int expect;
    } cases[] = {
        {TILE_W, "0", 4},   {TILE_W, "3", 4},    {TILE_H, "5", 5},    {TILE_W, "65", 64},
        {TILE_H, "99", 64}, {TILE_W, "123", 12}, // two digits fit
        {MAP_W, "1", 4},    {MAP_W, "100", 100}, {MAP_H, "999", 192}, {MAP_H, "1999", 192},
        {TILE_W, "", 32},   {MAP_H, "", 64},     {TILE_H, "esc", 32}, {MAP_W, "esc", 64},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " in row " + std::to_string(c.row));
        script::reset();
        set_tiles(32, 32, 1);
        mapsize_x = mapsize_y = 64;
        open();
        if (std::string(c.keys) == "esc") {
            script::click(302, ROW_Y[c.row]);
            script::type("12");
            hold_key(KEY_ESC, 27);
        } else {
            type_into(c.row, c.keys);
        }
        done();
        run();
        ASSERT_FALSE(frm6_bg.held());
        // the entry's held Enter did not close the dialog: Done's click reached
        // it rather than selecting the map cell beneath
        EXPECT_EQ(xchosen, 0);
        EXPECT_EQ(ychosen, 0);
        const int got[] = {tilesize_x, tilesize_y, mapsize_x, mapsize_y};
        const int start[] = {32, 32, 64, 64};
        for (int r = 0; r < 4; r++)
            EXPECT_EQ(got[r], r == c.row ? c.expect : start[r]) << "row " << r;
    }
}

TEST_F(SizeDialog, TheChoiceByBoxOrKeyIsKeptForTheNextOpening)
{
    set_tiles(32, 32, 1);
    open();
    script::click(285, 170); // Crop/Extend
    type_into(TILE_W, "40");
    done();
    run();
    EXPECT_EQ(tileaffect, 1);
    EXPECT_EQ(tilesize_x, 40);
    EXPECT_EQ(pixel(1, 31, 0), 32);
    EXPECT_EQ(pixel(1, 32, 0), 0); // extended, not scaled

    script::reset();
    open();
    script::tap(KEY_ESC, 27); // does not close the dialog
    script::wait(2);
    ASSERT_TRUE(dialog_open(run_out()));
    EXPECT_EQ(text_mismatches(283, 168, "x", MEDIUM_COLOR), 0);
    EXPECT_EQ(text_mismatches(283, 153, " ", MEDIUM_COLOR), 0);
    frm6_close();

    script::reset();
    open();
    script::tap(KEY_UP);
    ASSERT_TRUE(dialog_open(run_out()));
    EXPECT_EQ(tileaffect, 2);
    EXPECT_EQ(text_mismatches(283, 153, "x", MEDIUM_COLOR), 0);
    EXPECT_EQ(text_mismatches(283, 168, " ", MEDIUM_COLOR), 0);
    frm6_close();

    script::reset();
    open();
    script::tap(KEY_DOWN);
    script::tap(KEY_ENTER, 13); // Done by key
    run();
    EXPECT_FALSE(frm6_bg.held());
    EXPECT_EQ(tileaffect, 1);
    EXPECT_EQ(ychosen, 0); // neither key reached the map screen as a cursor key
}

TEST_F(SizeDialog, NoChangeOrAChangeSetBackConvertsNothingAndKeepsTheView)
{
    set_tiles(32, 32, 1);
    const TILE before = tile_array[1];
    curmap_x = 3;
    curmap_y = 2;
    xchosen = 5;
    ychosen = 4;
    open();
    done();
    open();
    plus(TILE_W);
    minus(TILE_W);
    type_into(MAP_H, "10");
    type_into(MAP_H, "64");
    done();
    run();
    EXPECT_EQ(tile_array[1], before);
    EXPECT_EQ(curmap_x, 3);
    EXPECT_EQ(curmap_y, 2);
    EXPECT_EQ(xchosen, 5);
    EXPECT_EQ(ychosen, 4);
}

TEST_F(SizeDialog, MapShrinkDropsTheBlockAndKeepsTheCellsBeyond)
{
    mapinfo[35][35].plane[0] = 7;
    mapinfo[0][0].plane[0] = 7;
    highlight = -1;
    highlight_x1 = highlight_y1 = 30;
    highlight_x2 = highlight_y2 = 40;
    xchosen = ychosen = 30;
    curmap_x = curmap_y = 20;
    open();
    type_into(MAP_W, "10");
    type_into(MAP_H, "10");
    done();
    script::tap(KEY_Z);
    run();
    EXPECT_EQ(mapsize_x, 10);
    EXPECT_EQ(highlight, 0);
    EXPECT_EQ(curmap_x, 1);
    EXPECT_EQ(curmap_y, 1);
    EXPECT_EQ(xchosen, 0);
    EXPECT_EQ(ychosen, 0);
    EXPECT_EQ(mapinfo[35][35].plane[0], 7); // Z touched nothing outside the map
    EXPECT_EQ(mapinfo[0][0].plane[0], 0);   // but the selected cell

    script::reset();
    open();
    type_into(MAP_W, "64");
    type_into(MAP_H, "64");
    done();
    run();
    EXPECT_EQ(mapsize_x, 64);
    EXPECT_EQ(mapinfo[35][35].plane[0], 7); // back in use with what it held
}

TEST_F(SizeDialog, ASelectedCellLeftOutOfViewBringsTheViewBack)
{
    // 16 x 16 tiles: a view of 35 x 24 cells; 32 x 32: 18 x 12.
    const struct {
        int sel_x, sel_y, map_x, map_y; // before
        int expect_x, expect_y, expect_mx, expect_my;
    } cases[] = {
        {30, 20, 1, 1, 0, 0, 1, 1}, // no longer in the view
        {5, 5, 3, 2, 5, 5, 3, 2},   // still in it: left alone
    };
    for (const auto &c : cases) {
        script::reset();
        set_tiles(16, 16, 1);
        xchosen = c.sel_x;
        ychosen = c.sel_y;
        curmap_x = c.map_x;
        curmap_y = c.map_y;
        open();
        type_into(TILE_W, "32");
        type_into(TILE_H, "32");
        done();
        script::tap(KEY_SPACE);
        run();
        EXPECT_EQ(xchosen, c.expect_x);
        EXPECT_EQ(ychosen, c.expect_y);
        EXPECT_EQ(curmap_x, c.expect_mx);
        EXPECT_EQ(curmap_y, c.expect_my);
        EXPECT_EQ(mapinfo[c.expect_x][c.expect_y].plane[0], 1); // Space painted a cell in view
    }
}

TEST_F(SizeDialog, TheMapScreenRedrawsWithTheNewGeometry)
{
    set_tiles(32, 32, 1);
    mapinfo[1][0].plane[0] = 1;
    open();
    type_into(TILE_W, "16");
    type_into(TILE_H, "16");
    done();
    run();
    if (const char *shot = std::getenv("GRIDLOOM_SHOT"))
        script::save_screen(shot);
    EXPECT_EQ(totalcount_x, 35);
    EXPECT_EQ(totalcount_y, 24);
    EXPECT_EQ(xvalue, 30);
    EXPECT_EQ(yvalue, 46);
    EXPECT_EQ(vpixel(30 + 17 + 3, 46 + 5), 2 * 3 + 1);        // cell (1, 0): tile 1 halved
    EXPECT_EQ(vpixel(30 + 2 * 17 - 1, 46 + 5), MEDIUM_COLOR); // the gap after cell (1, 0)
    EXPECT_EQ(vpixel(30 + 5, 46 + 5), DARK_COLOR);            // an empty cell
    EXPECT_EQ(vpixel(582 + 15, 407), 2 * 15 + 1);             // the current tile, 16 x 16
    EXPECT_EQ(vpixel(582 + 16, 407), MEDIUM_COLOR);
}

TEST_F(SizeDialog, OutOfMemorySaysSoAndKeepsTheSet)
{
    set_tiles(32, 32, 3);
    const TILE before = tile_array[2];
    open();
    type_into(TILE_W, "16");
    type_into(MAP_W, "10");
    done();
    fail_nothrow_new_after(2);
    ASSERT_TRUE(dialog_open(run_out())); // the message waits for its "Ok"
    EXPECT_EQ(text_mismatches(320 - 4 * 18, 250, "Not Enough Memory!", MEDIUM_COLOR), 0);
    EXPECT_EQ(text_mismatches(313, 282, "Ok", MEDIUM_COLOR), 0);
    frm6_close();

    script::reset();
    open();
    type_into(TILE_W, "16");
    type_into(MAP_W, "10");
    done();
    script::tap(KEY_ENTER, 13); // Ok
    fail_nothrow_new_after(2);
    run();
    EXPECT_FALSE(frm6_bg.held());
    EXPECT_EQ(tilesize_x, 32);
    EXPECT_EQ(tile_array[2], before);
    EXPECT_EQ(pixel(1, 31, 0), 32);
    EXPECT_EQ(mapsize_x, 10); // the map size needs no memory and is taken
}

TEST_F(SizeDialog, F1ShowsHelpThenTheDialogAsItWas)
{
    open();
    ASSERT_TRUE(dialog_open(run_out()));
    std::vector<int> before(640 * 480);
    for (int i = 0; i < 640 * 480; i++)
        before[i] = getpixel(vscreen, i % 640, i / 640);
    frm6_close();
    frm1_redraw();

    open();
    script::move(300, 170);
    script::tap(KEY_F1);
    script::tap(KEY_ESC, 27); // closes the help page, not the dialog
    script::wait(4);
    ASSERT_TRUE(dialog_open(run_out()));
    int diff = 0;
    for (int i = 0; i < 640 * 480; i++)
        diff += getpixel(vscreen, i % 640, i / 640) != before[i];
    EXPECT_EQ(diff, 0);
    EXPECT_EQ(script::pointer_x(), 220); // placed as at opening
    EXPECT_EQ(script::pointer_y(), 115);
    int x1, y1, x2, y2;
    script::pointer_range(x1, y1, x2, y2);
    EXPECT_EQ(x1, 145);
    EXPECT_EQ(y2, 180);
}
