// The tile set browser and its tile copy dialog as a person uses them: the
// table after Insert and Delete, the limits, Goto and the copy fields with their
// ending key held, stepping and the held right button, the strip and the label,
// Load and Save through the file selector, and the way in from the map screen.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "map_screen_fixture.h"
#include "model/state.h"
#include "platform/platform.h"
#include "screens/frm1.h"
#include "screens/frm4.h"
#include "screens/frm5.h"
#include "scripted_platform.h"
#include "test_support.h"
#include "ui/func.h"

namespace
{

int px(int x, int y)
{
    return getpixel(vscreen, x, y);
}

// True when the area (x1, y1)-(x2, y2) is the face colour with `text` in black
// at (tx, ty), pixel for pixel.
bool shows_text(int x1, int y1, int x2, int y2, const char *text, int tx, int ty)
{
    BITMAP *want = create_bitmap_ex(8, 640, 480);
    clear_to_color(want, MEDIUM_COLOR);
    textout_ex(want, font, text, tx, ty, BLACK_COLOR, -1);
    bool same = true;
    for (int y = y1; y <= y2 && same; y++)
        for (int x = x1; x <= x2 && same; x++)
            same = px(x, y) == getpixel(want, x, y);
    destroy_bitmap(want);
    return same;
}

// A message box showing exactly this message is on the screen.
bool shows_message(const char *msg)
{
    int m = static_cast<int>(std::strlen(msg));
    return px(320 - 4 * (m + 4), 240) == BLACK_COLOR &&
           shows_text(320 - 4 * m - 2, 248, 320 + 4 * m + 2, 259, msg, 320 - 4 * m, 250);
}

class Browser : public MapScreenTest
{
  protected:
    void TearDown() override
    {
        fail_nothrow_new_after(-1);
        frm5_close();
        MapScreenTest::TearDown();
    }

    // Each tile's value when all its bytes are equal, else -1.
    static std::vector<int> tile_values()
    {
        std::vector<int> v;
        const int bytes = tilesize_x * tilesize_y;
        for (int i = 1; i <= numtiles; i++) {
            int first = tile_array[i][0];
            for (int b = 1; b < bytes; b++)
                if (tile_array[i][b] != first)
                    first = -1;
            v.push_back(first);
        }
        return v;
    }

    // Runs the browser on the script; true when it closed with "Done", false
    // when the script ran out while something still waited.
    static bool browse()
    {
        try {
            frm5_handle();
            return true;
        } catch (const ScriptExhausted &) {
            return false;
        }
    }
    // Goes on with the loop of a browser left open by browse().
    static bool resume()
    {
        try {
            for (;;) {
                plat_poll();
                if (frm5_pass())
                    break;
            }
        } catch (const ScriptExhausted &) {
            return false;
        }
        frm5_close();
        return true;
    }

    static void key(int scancode, int ascii = 0)
    {
        script::tap(scancode, ascii);
        script::wait(1);
    }
    static void yes() { key(KEY_ENTER, 13); }
    static void no() { key(KEY_ESC, 27); }
    // An entry ended with its key held down for several polls, as a person holds it.
    static void end_entry_held(int scancode, int ascii)
    {
        script::key_down(scancode, ascii);
        script::wait(8);
        script::key_up(scancode);
        script::wait(2);
    }

    static int wy1() { return 220 - tilesize_y / 2; }
    static int wy2() { return 260 + tilesize_y / 2; }
    // Left edge of strip slot k for the current tile size.
    static int slot_left(int k)
    {
        int pitch = tilesize_x + 4, n = 470 / pitch;
        return 85 + (470 - n * pitch) / 2 + k * pitch;
    }
    static int current_slot() { return 470 / (tilesize_x + 4) / 2 - 1; }
};

} // namespace

// Only the table's pointers move: a blank before the current tile, or after it
// when it is the last; a deletion closes the gap. Map cells keep their numbers.
TEST_F(Browser, InsertAndDeleteRenumberTheSet)
{
    struct Case {
        int how; // the key, or 0 for a click on the button
        int cur;
        bool answer;
        std::vector<int> tiles;
        int cur_after;
    } cases[] = {
        {KEY_INSERT, 1, true, {0, 1, 2, 3}, 1},
        {KEY_I, 2, true, {1, 0, 2, 3}, 2},
        {0, 3, true, {1, 2, 3, 0}, 4},
        {KEY_INSERT, 2, false, {1, 2, 3}, 2},
        {KEY_DEL, 1, true, {2, 3}, 1},
        {KEY_D, 2, true, {1, 3}, 2},
        {-1, 3, true, {1, 2}, 2},
        {KEY_DEL, 2, false, {1, 2, 3}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.how << " at tile " << c.cur);
        make_tile_set(3, 4);
        curtile = c.cur;
        mapinfo[0][0].plane[0] = 2;
        mapinfo[1][0].plane[0] = 3;
        bool insert = c.how == KEY_INSERT || c.how == KEY_I || c.how == 0;
        script::reset();
        if (c.how > 0)
            key(c.how);
        else
            script::click(insert ? 100 : 135, wy2() - 10);
        c.answer ? yes() : no();
        EXPECT_FALSE(browse());
        EXPECT_EQ(tile_values(), c.tiles);
        EXPECT_EQ(curtile, c.cur_after);
        EXPECT_EQ(mapinfo[0][0].plane[0], 2);
        EXPECT_EQ(mapinfo[1][0].plane[0], 3);
        EXPECT_EQ(tile_array[numtiles + 1], nullptr);
        // the pointer goes back under the button, the strip shows the new table
        EXPECT_EQ(script::pointer_x(), insert ? 95 : 145);
        EXPECT_EQ(script::pointer_y(), wy2() - 10);
        EXPECT_EQ(px(slot_left(current_slot()), wy1() + 20), c.tiles[c.cur_after - 1]);
        frm5_close();
    }
}

TEST_F(Browser, LimitsAndMemoryLeaveTheSetAsItWas)
{
    struct Case {
        int tiles, key;
        bool no_memory;
        const char *msg; // nullptr: no message, the change is made
        int tiles_after;
    } cases[] = {
        {4095, KEY_INSERT, false, nullptr, 4096},
        {4096, KEY_INSERT, false, "You Cannot Have More Than 4096 Tiles!", 4096},
        {1, KEY_DEL, false, "You Must Have At Least One Active Tile!", 1},
        {3, KEY_INSERT, true, "Not Enough Memory For A New Tile!", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tiles);
        make_tile_set(c.tiles, 4);
        curtile = 2 <= c.tiles ? 2 : 1;
        std::vector<int> before = tile_values();
        script::reset();
        key(c.key);
        yes();
        if (c.no_memory)
            fail_nothrow_new_after(0);
        EXPECT_FALSE(browse()); // the script ends in the message box, or after the change
        fail_nothrow_new_after(-1);
        EXPECT_EQ(numtiles, c.tiles_after);
        if (c.msg) {
            EXPECT_TRUE(shows_message(c.msg));
            EXPECT_EQ(tile_values(), before);
        }
        frm5_close();
    }
}

// The typed number, clamped to the set; the Enter or Esc that ends it, held for
// a while, does not also close the browser.
TEST_F(Browser, GotoClampsAndItsEndingKeyActsOnce)
{
    struct Case {
        const char *typed;
        int end_key, ascii;
        int cur_after;
    } cases[] = {
        {"", KEY_ENTER, 13, 5},      {"0", KEY_ENTER, 13, 1}, {"12", KEY_ENTER, 13, 12},
        {"9999", KEY_ENTER, 13, 20}, {"7", KEY_ESC, 27, 5},   {"3", KEY_ENTER_PAD, 13, 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        make_tile_set(20, 4);
        curtile = 5;
        script::reset();
        key(KEY_G);
        script::type(c.typed);
        end_entry_held(c.end_key, c.ascii);
        EXPECT_FALSE(browse()) << "still open";
        EXPECT_EQ(curtile, c.cur_after);
        char label[32];
        std::snprintf(label, sizeof label, "Current Tile: %d", c.cur_after);
        EXPECT_TRUE(shows_text(150, wy1() + 5, 293, wy1() + 15, label, 150, wy1() + 5));
        frm5_close();
    }
}

// From a four-digit number to a three-digit one by a step: only the label's
// erase area clears it, and it reaches x 293 (the 0 of 1000 reaches x 292).
TEST_F(Browser, LabelLeavesNoDigitsBehind)
{
    make_tile_set(4096, 4);
    curtile = 4096;
    script::reset();
    EXPECT_FALSE(browse());
    EXPECT_TRUE(shows_text(150, wy1() + 5, 293, wy1() + 15, "Current Tile: 4096", 150, wy1() + 5));
    frm5_close();
    curtile = 1000;
    script::reset();
    key(KEY_MINUS_PAD);
    EXPECT_FALSE(browse());
    EXPECT_TRUE(shows_text(150, wy1() + 5, 293, wy1() + 15, "Current Tile: 999", 150, wy1() + 5));
}

TEST_F(Browser, StepsStopAtBothEnds)
{
    const int lt_x = 92, gt_x = 547;
    struct Case {
        int tiles, cur;
        int key;         // a key tapped, held or clicked...
        int click_x;     // ...or a click on this button's column
        int hold_frames; // > 0: the right button held over click_x this long
        int cur_after;
    } cases[] = {
        {3, 1, KEY_MINUS_PAD, 0, 0, 1},
        {3, 3, KEY_PLUS_PAD, 0, 0, 3},
        {3, 1, KEY_PLUS_PAD, 0, 0, 2},
        {3, 2, 0, lt_x, 0, 1},
        {3, 3, 0, gt_x, 0, 3},
        {20, 10, 0, lt_x, 3, 6}, // one step at the press, one per frame
        {20, 10, 0, gt_x, 3, 14},
        {3, 1, 0, gt_x, 10, 3}, // stops at the last
        {3, 2, 0, lt_x, 10, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.tiles << " tiles from " << c.cur);
        make_tile_set(c.tiles, 32);
        curtile = c.cur;
        script::reset();
        if (c.key) {
            key(c.key);
        } else if (c.hold_frames == 0) {
            script::click(c.click_x, wy1() + 10);
        } else {
            script::move(c.click_x, wy1() + 10);
            script::press(2);
            script::wait(c.hold_frames);
            script::release(2);
        }
        EXPECT_FALSE(browse());
        EXPECT_EQ(curtile, c.cur_after);
        int x1, y1, x2, y2;
        script::pointer_range(x1, y1, x2, y2);
        EXPECT_EQ(x1, 80);
        EXPECT_EQ(y1, wy1());
        EXPECT_EQ(x2, 560);
        EXPECT_EQ(y2, wy2());
        EXPECT_EQ(px(slot_left(current_slot()) + 3, wy1() + 23), c.cur_after);
        frm5_close();
    }

    // A key held down steps once, when it comes up.
    make_tile_set(20, 32);
    curtile = 10;
    script::reset();
    script::key_down(KEY_PLUS_PAD);
    script::wait(10);
    script::key_up(KEY_PLUS_PAD);
    script::wait(1);
    EXPECT_FALSE(browse());
    EXPECT_EQ(curtile, 11);
}

// The wheel steps the tile as "<" (away from the person) and ">" do, a tile a
// notch, stopping at both ends; the strip and the label follow.
TEST_F(Browser, WheelStepsAsTheArrowsDo)
{
    struct Case {
        int tiles, cur;
        std::vector<int> notches;
        int cur_after;
    } cases[] = {
        {20, 10, {1}, 9},     {20, 10, {-1}, 11},     {20, 10, {-3}, 13}, {20, 10, {2, -5}, 13},
        {20, 3, {5}, 1},      {20, 18, {-5}, 20},     {1, 1, {1}, 1},     {1, 1, {-1}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.tiles << " tiles from " << c.cur);
        make_tile_set(c.tiles, 32);
        curtile = c.cur;
        script::reset();
        for (int n : c.notches) {
            script::wheel(n);
            script::wait(1);
        }
        EXPECT_FALSE(browse());
        EXPECT_EQ(curtile, c.cur_after);
        EXPECT_EQ(px(slot_left(current_slot()) + 3, wy1() + 23), c.cur_after);
        char label[32];
        std::snprintf(label, sizeof label, "Current Tile: %d", c.cur_after);
        EXPECT_TRUE(shows_text(150, wy1() + 5, 293, wy1() + 15, label, 150, wy1() + 5));
        frm5_close();
    }
}

// A click on a slot that shows a tile makes it current on the release (the
// pointer is held to the slot meanwhile) and repaints the strip under the
// fixed frame; a click on an empty slot or between slots does nothing.
TEST_F(Browser, StripClickMakesThatTileCurrent)
{
    struct Case {
        int tiles, size, cur;
        int slot, dx, dy; // where: slot, and from its top-left pixel
        int cur_after;
    } cases[] = {
        // 32 x 32: 13 slots, the current tile in slot 5
        {80, 32, 6, 0, 0, 0, 1},    {80, 32, 6, 6, 16, 16, 7}, {80, 32, 6, 12, 31, 31, 13},
        {20, 32, 20, 12, 5, 5, 20}, // past the last tile: an empty slot
        {80, 32, 1, 0, 5, 5, 1},    // before the first tile: an empty slot
        {80, 32, 6, 3, 32, 5, 6},   // the gap right of slot 3
        {80, 32, 6, 3, 5, 32, 6},   // below the strip
        // 4 x 4: 58 slots, the current tile in slot 28
        {80, 4, 40, 0, 0, 0, 12},   {80, 4, 40, 30, 2, 3, 42}, {80, 4, 40, 57, 3, 3, 69},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " x " << c.size << " slot " << c.slot
                                        << " at " << c.dx << "," << c.dy);
        make_tile_set(c.tiles, c.size);
        curtile = c.cur;
        script::reset();
        const int x = slot_left(c.slot) + c.dx, y = wy1() + 20 + c.dy;
        script::move(x, y);
        script::press(1);
        script::move(x + 200, y + 200); // held: the pointer stays in the slot
        script::wait(1);
        script::release(1);
        script::wait(1);
        EXPECT_FALSE(browse());
        EXPECT_EQ(curtile, c.cur_after);
        EXPECT_EQ(px(slot_left(current_slot()), wy1() + 20), c.cur_after);
        EXPECT_EQ(px(slot_left(current_slot()) - 1, wy1() + 19), BLIGHT_COLOR);
        if (c.cur_after != c.cur) {
            EXPECT_EQ(script::pointer_x(), slot_left(c.slot) + c.size - 1);
            EXPECT_EQ(px(slot_left(0), wy1() + 20),
                      c.cur_after - (470 / (c.size + 4)) / 2 + 1 >= 1
                          ? c.cur_after - (470 / (c.size + 4)) / 2 + 1
                          : DARK_COLOR);
        }
        int x1, y1, x2, y2;
        script::pointer_range(x1, y1, x2, y2);
        EXPECT_EQ(x1, 80);
        EXPECT_EQ(y2, wy2());
        frm5_close();
    }
}

// The strip for the tile sizes at both ends and between: slots, centring, the
// frame around the current tile, empty slots, the label and the map screen's
// current-tile panel refreshed in place.
TEST_F(Browser, StripLayoutFollowsTheTileSize)
{
    struct Case {
        int size, slots, first_left;
    } cases[] = {{32, 13, 86}, {4, 58, 88}, {64, 6, 116}, {17, 22, 89}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        make_tile_set(3, c.size);
        curtile = 2;
        script::reset();
        EXPECT_FALSE(browse());
        const int t = c.size, top = wy1() + 20, cs = c.slots / 2 - 1;
        ASSERT_EQ(470 / (t + 4), c.slots);
        EXPECT_EQ(slot_left(0), c.first_left);
        EXPECT_EQ(px(80, wy1()), BLACK_COLOR);
        EXPECT_EQ(px(560, wy2()), BLACK_COLOR);
        EXPECT_EQ(px(80, wy1() - 1), px(80, 100)) << "nothing above the window";
        int l = slot_left(cs);
        EXPECT_EQ(px(l, top), 2);
        EXPECT_EQ(px(l + t - 1, top + t - 1), 2);
        EXPECT_EQ(px(l - 2, top - 2), BLIGHT_COLOR);
        EXPECT_EQ(px(l - 1, top + t), BLIGHT_COLOR);
        EXPECT_EQ(px(l + t + 1, top + t + 1), BLIGHT_COLOR);
        EXPECT_EQ(px(slot_left(cs - 1), top), 1);
        EXPECT_EQ(px(slot_left(cs + 1) + t - 1, top + t - 1), 3);
        EXPECT_EQ(px(slot_left(cs + 2), top), DARK_COLOR);
        EXPECT_EQ(px(slot_left(0), top), DARK_COLOR);
        EXPECT_EQ(px(slot_left(c.slots - 1) + t - 1, top + t - 1), DARK_COLOR);
        EXPECT_EQ(px(slot_left(0) - 1, top), MEDIUM_COLOR);
        EXPECT_TRUE(shows_text(150, wy1() + 5, 293, wy1() + 15, "Current Tile: 2", 150, wy1() + 5));
        // the map screen's panel: its box, label and the current tile
        EXPECT_EQ(px(595 + t / 2, 420 + t / 2), BLACK_COLOR);
        EXPECT_EQ(px(555, 395 - t / 2), BLACK_COLOR);
        EXPECT_EQ(px(590 - t / 2, 415 - t / 2), 2);
        EXPECT_EQ(px(590 - t / 2 + t - 1, 415 - t / 2 + t - 1), 2);
        frm5_close();
    }
}

// Edit opens the tile image editor on the current tile; back in the browser the
// window is the pointer's range again and the strip shows the edited tile.
TEST_F(Browser, EditChangesTheCurrentTileInTheStrip)
{
    make_tile_set(3, 32);
    curtile = 2;
    script::reset();
    key(KEY_E);
    script::click(135, 55); // the editor's grid: pixel (0, 0), left button colour
    key(KEY_ENTER, 13);     // its "Done"
    yes();                  // "Keep changes made to image?"
    EXPECT_FALSE(browse());
    EXPECT_EQ(tile_array[2][0], curcol_lb);
    EXPECT_EQ(tile_array[2][1], 2);
    EXPECT_EQ(tile_array[1][0], 1);
    const int l = slot_left(current_slot()), top = wy1() + 20;
    EXPECT_EQ(px(l, top), curcol_lb);
    EXPECT_EQ(px(l + 1, top), 2);
    EXPECT_EQ(px(slot_left(current_slot() - 1), top), 1);
    int x1, y1, x2, y2;
    script::pointer_range(x1, y1, x2, y2);
    EXPECT_EQ(x1, 80);
    EXPECT_EQ(y1, wy1());
    EXPECT_EQ(x2, 560);
    EXPECT_EQ(y2, wy2());
}

// With the panel hidden on the map screen the browser leaves that corner alone.
TEST_F(Browser, HiddenPanelStaysHidden)
{
    make_tile_set(2, 32);
    rectfill(vscreen, 540, 360, 639, 464, 7);
    current_open = 0;
    script::reset();
    EXPECT_FALSE(browse());
    EXPECT_EQ(px(574, 399), 7);
    EXPECT_EQ(px(555, 379), 7);
}

// A set of taller tiles loaded from the browser: the window is laid out again at
// its new height, and leaving puts back exactly what it covered.
TEST_F(Browser, LoadOfTallerTilesResizesTheWindow)
{
    make_tile_set(3, 4);
    std::string file = std::string("V100TILELIST") + '\2' + '\100' + '\100' +
                       std::string(4096, '\7') + std::string(4096, '\10');
    write_file(dir + "/tall.tl", file);
    BITMAP *before = create_bitmap_ex(8, 640, 480);
    blit(vscreen, before, 0, 0, 0, 0, 640, 480);

    script::reset();
    key(KEY_F5);
    script::wait(2);
    script::tap(KEY_ENTER, 13); // "Okay" with tall.tl, the only file listed
    script::wait(2);
    yes(); // "Existing Tile Data Will Be Lost!  Are You Sure?"
    EXPECT_FALSE(browse());
    EXPECT_STREQ(wildcard, "*.tl");
    EXPECT_STREQ(modeflag, "Load");
    EXPECT_EQ(filename, "tall.tl");
    EXPECT_EQ(tilesize_y, 64);
    EXPECT_EQ(numtiles, 2);
    EXPECT_EQ(curtile, 1);
    EXPECT_EQ(px(80, 188), BLACK_COLOR);
    EXPECT_EQ(px(560, 292), BLACK_COLOR);
    EXPECT_EQ(px(540, 191), BLACK_COLOR) << "'>' at the new top";
    EXPECT_EQ(px(slot_left(current_slot()) + 63, 208 + 63), 7);

    script::reset();
    key(KEY_ENTER, 13);
    EXPECT_TRUE(resume());
    bool same = true;
    for (int y = 180; y <= 304 && same; y++)
        for (int x = 80; x <= 564 && same; x++)
            same = px(x, y) == getpixel(before, x, y);
    EXPECT_TRUE(same) << "the map screen under the window is back";
    destroy_bitmap(before);
}

TEST_F(Browser, SaveWritesTheSetOrRefusesTooManyFirst)
{
    make_tile_set(2, 4);
    script::reset();
    key(KEY_F4);
    script::wait(2);
    script::type(std::string(12, '\b'));
    script::type("set.tl");
    script::tap(KEY_ENTER, 13);
    script::wait(2);
    key(KEY_ENTER, 13); // Done
    EXPECT_TRUE(browse());
    EXPECT_STREQ(modeflag, "Save");
    EXPECT_EQ(read_file(dir + "/set.tl").size(), 15u + 2 * 16);

    // 256 tiles: the message, then straight back to the browser
    make_tile_set(256, 4);
    wildcard = "";
    script::reset();
    key(KEY_F4);
    EXPECT_FALSE(browse());
    EXPECT_TRUE(shows_message("A Tile List File Holds At Most 255 Tiles!"));
    frm5_close();
    script::reset();
    key(KEY_F4);
    key(KEY_ENTER, 13); // Ok
    key(KEY_ENTER, 13); // Done
    EXPECT_TRUE(browse());
    EXPECT_STREQ(wildcard, "") << "the file selector never opened";
    EXPECT_EQ(read_file(dir + "/set.tl").size(), 15u + 2 * 16);
}

// The copy dialog over 12 tiles with tile 4 current. Fields are clicked on their
// lower rows, which stay within reach once a click has given the pointer the
// browser's window again; every entry ends with its key held for a while.
TEST_F(Browser, CopyDialogCopiesByNumber)
{
    struct Entry {
        int field; // 0 source, 1 destination
        const char *typed;
        int end_key, ascii;
    };
    struct Case {
        const char *name;
        std::vector<Entry> entries;
        int close;                   // KEY_ENTER / KEY_ESC, or 1 / 2 for a click on "Done" / "Cncl"
        int changed_tile, now_holds; // 0: no tile changes
    } cases[] = {
        {"Done at once", {}, KEY_ENTER, 0, 0},
        {"source 9", {{0, "9", KEY_ENTER, 13}}, KEY_ENTER, 4, 9},
        {"source 99 is 12", {{0, "99", KEY_ENTER, 13}}, 1, 4, 12},
        {"dest 0 is 1", {{1, "0", KEY_ENTER, 13}}, KEY_ENTER, 1, 4},
        {"both fields", {{0, "11", KEY_ENTER, 13}, {1, "7", KEY_ENTER, 13}}, 1, 7, 11},
        {"Esc in the field keeps it", {{0, "9", KEY_ESC, 27}}, KEY_ENTER, 0, 0},
        {"held Enter is not Done", {{0, "9", KEY_ENTER, 13}}, KEY_ESC, 0, 0},
        {"Cncl", {{0, "9", KEY_ENTER, 13}}, 2, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        make_tile_set(12, 4);
        curtile = 4;
        script::reset();
        EXPECT_FALSE(browse());
        BITMAP *before = create_bitmap_ex(8, 640, 480);
        blit(vscreen, before, 0, 0, 0, 0, 640, 480);
        const int y = wy1();

        script::reset();
        key(KEY_C);
        for (const Entry &e : c.entries) {
            script::click(e.field == 0 ? 290 : 350, y + 2);
            script::type(e.typed);
            end_entry_held(e.end_key, e.ascii);
        }
        if (c.close == 1)
            script::click(298, y + 18);
        else if (c.close == 2)
            script::click(343, y + 18);
        else
            key(c.close, c.close == KEY_ESC ? 27 : 13);
        EXPECT_FALSE(resume());

        std::vector<int> want;
        for (int i = 1; i <= 12; i++)
            want.push_back(i == c.changed_tile ? c.now_holds : i);
        EXPECT_EQ(tile_values(), want);
        EXPECT_EQ(curtile, 4);
        // closed: the screen above the window is back, the pointer in the window
        bool same = true;
        for (int yy = y - 40; yy < y && same; yy++)
            for (int x = 240; x <= 404 && same; x++)
                same = px(x, yy) == getpixel(before, x, yy);
        EXPECT_TRUE(same);
        EXPECT_EQ(script::pointer_x(), 320);
        EXPECT_EQ(script::pointer_y(), (wy1() + wy2()) / 2);
        destroy_bitmap(before);
        frm5_close();
    }
}

TEST_F(Browser, CopyDialogLayout)
{
    make_tile_set(12, 32);
    curtile = 4;
    script::reset();
    key(KEY_C);
    script::click(290, wy1() + 2);
    script::type("99");
    script::tap(KEY_ENTER, 13);
    script::wait(1);
    EXPECT_FALSE(browse()); // the script ends in the dialog's loop
    const int y = wy1();
    EXPECT_EQ(px(240, y - 40), BLACK_COLOR);
    EXPECT_EQ(px(400, y + 30), BLACK_COLOR);
    EXPECT_EQ(px(401, y - 20), px(401, 100)) << "the frame ends at x 400";
    EXPECT_EQ(px(270, y - 10), BLACK_COLOR);
    EXPECT_EQ(px(370, y + 4), BLACK_COLOR);
    EXPECT_EQ(px(278, y + 11), BLACK_COLOR);
    EXPECT_EQ(px(363, y + 25), BLACK_COLOR);
    EXPECT_TRUE(shows_text(273, y - 8, 307, y + 2, "12", 275, y - 6));
    EXPECT_TRUE(shows_text(333, y - 8, 367, y + 2, "4", 335, y - 6));
    EXPECT_TRUE(shows_text(280, y - 35, 360, y - 28, "Copy Tile:", 280, y - 35));
    EXPECT_TRUE(shows_text(264, y - 20, 318, y - 13, "Source", 266, y - 20));
    EXPECT_TRUE(shows_text(322, y - 20, 372, y - 13, " Dest", 326, y - 20));
}

// From the map screen by its key and by its Tiles menu: the panel is left out of
// the map screen's picture while the browser repaints it on the screen; Done
// brings the map screen back with the chosen tile in its panel.
TEST_F(Browser, OpensFromTheMapScreen)
{
    make_tile_set(3, 32);
    script::reset();
    script::tap(KEY_I);
    script::tap(KEY_PLUS_PAD);
    script::wait(1);
    run();
    EXPECT_EQ(curtile, 2);
    EXPECT_EQ(px(555, 379), BLACK_COLOR) << "the panel, repainted by the browser";
    EXPECT_EQ(getpixel(background, 555, 379), DARK_COLOR) << "the map screen drew no panel";
    EXPECT_EQ(current_open, -1);
    frm5_close();

    for (bool menu : {false, true}) {
        script::reset();
        if (menu) {
            script::tap(KEY_T);
            for (int i = 0; i < 3; i++)
                script::tap(KEY_DOWN);
            script::tap(KEY_ENTER, 13);
            script::wait(1);
        } else {
            script::tap(KEY_I);
        }
        // a click on ">": on the map screen itself it would paint a cell instead
        script::click(547, wy1() + 10);
        script::tap(KEY_ENTER, 13); // Done
        script::wait(1);
        curtile = 1;
        run();
        EXPECT_EQ(curtile, 2) << menu;
        EXPECT_EQ(px(574, 399), 2) << "the map screen's panel shows tile 2";
        EXPECT_EQ(px(320, 230), px(320, 130)) << "no window left on the map";
        int x1, y1, x2, y2;
        script::pointer_range(x1, y1, x2, y2);
        EXPECT_EQ(x2 - x1, 639);
        EXPECT_EQ(y2 - y1, 479);
    }
}
