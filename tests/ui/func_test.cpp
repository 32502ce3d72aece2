// Boxes, click and key tests, the message box and the entry fields, driven
// through the scripted platform as a person would use them.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "scripted_platform.h"
#include "test_support.h"
#include "ui/func.h"

namespace {

class Widgets : public ::testing::Test {
  protected:
    void SetUp() override
    {
        start_editor_in_temp_dir();
        clear_to_color(vscreen, 7);
    }
};

int px(int x, int y) { return getpixel(vscreen, x, y); }

// The caption's top-left corner: the first column and row where caption pixels
// (BLACK on the face) appear, for a caption starting with a full-height letter.
void caption_origin(int x1, int y1, int x2, int y2, int &cx, int &cy)
{
    cx = cy = 1 << 30;
    for (int y = y1 + 2; y <= y2 - 2; y++)
        for (int x = x1 + 2; x <= x2 - 2; x++)
            if (px(x, y) == BLACK_COLOR) {
                if (x < cx) cx = x;
                if (y < cy) cy = y;
            }
}

} // namespace

TEST_F(Widgets, RaisedBoxPixels)
{
    drawbox_up(5, 24, 45, 38, "");
    EXPECT_EQ(px(5, 24), BLACK_COLOR);
    EXPECT_EQ(px(45, 38), BLACK_COLOR);
    EXPECT_EQ(px(25, 24), BLACK_COLOR);
    EXPECT_EQ(px(6, 25), LIGHT_COLOR);   // inner top-left
    EXPECT_EQ(px(44, 25), LIGHT_COLOR);  // inner top-right stays light
    EXPECT_EQ(px(6, 37), DARK_COLOR);    // inner bottom row
    EXPECT_EQ(px(44, 26), DARK_COLOR);   // inner right column below the top row
    EXPECT_EQ(px(6, 30), LIGHT_COLOR);   // inner left column
    EXPECT_EQ(px(20, 30), MEDIUM_COLOR); // face
    EXPECT_EQ(px(4, 24), 7);             // nothing outside
    EXPECT_EQ(px(46, 38), 7);
}

TEST_F(Widgets, SunkenBoxPixels)
{
    drawbox_down(5, 24, 45, 38, "");
    EXPECT_EQ(px(5, 24), BLACK_COLOR);
    EXPECT_EQ(px(6, 25), DARK_COLOR);
    EXPECT_EQ(px(44, 25), DARK_COLOR); // the two inner corners are dark
    EXPECT_EQ(px(6, 37), DARK_COLOR);
    EXPECT_EQ(px(44, 30), MEDIUM_COLOR);
    EXPECT_EQ(px(20, 37), MEDIUM_COLOR);
    EXPECT_EQ(px(20, 30), MEDIUM_COLOR);
}

TEST_F(Widgets, CaptionMovesOnePixelWhenPressed)
{
    // "File": 8 x 8 font glyphs start in their first column and row for 'F'.
    int x, y;
    drawbox_up(5, 24, 45, 38, "File");
    caption_origin(5, 24, 45, 38, x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 28);
    drawbox_down(5, 24, 45, 38, "File");
    caption_origin(5, 24, 45, 38, x, y);
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 29);
}

TEST_F(Widgets, BitmapBoxesMatchScreenBoxes)
{
    BITMAP *b = create_bitmap_ex(8, 640, 480);
    clear_to_color(b, 7);
    drawbox_up(10, 10, 90, 40, "Okay");
    spec_drawbox_up(10, 10, 90, 40, "Okay", b);
    drawbox_down(100, 10, 190, 40, "Cncl");
    spec_drawbox_down(100, 10, 190, 40, "Cncl", b);
    for (int y = 0; y < 50; y++)
        for (int x = 0; x < 200; x++)
            ASSERT_EQ(getpixel(b, x, y), px(x, y)) << x << "," << y;
    destroy_bitmap(b);
}

TEST_F(Widgets, InvertedBoxDrawsNothing)
{
    drawbox_up(50, 50, 40, 60, "X");
    drawbox_down(50, 50, 60, 40, "X");
    for (int y = 35; y < 65; y++)
        for (int x = 35; x < 65; x++)
            ASSERT_EQ(px(x, y), 7);
}

TEST_F(Widgets, ClickedConfinesUntilReleaseThenFires)
{
    script::move(20, 30);
    script::press(1);
    script::move(300, 300); // dragging away: held inside the button
    script::release(1);
    plat_poll();
    plat_poll();
    ASSERT_EQ(clicked(5, 24, 45, 38, 1, "File"), 1);
    EXPECT_EQ(script::pointer_x(), 45);
    EXPECT_EQ(script::pointer_y(), 38);
    int x1, y1, x2, y2;
    script::pointer_range(x1, y1, x2, y2);
    EXPECT_EQ(x2, 639); // back to the screen's range
    EXPECT_EQ(px(6, 25), LIGHT_COLOR); // drawn raised again
    EXPECT_EQ(script::steps_left(), 0);
}

TEST_F(Widgets, ClickedIgnoresOutsideAndOtherButton)
{
    script::move(50, 30);
    script::press(1);
    plat_poll();
    plat_poll();
    EXPECT_EQ(clicked(5, 24, 45, 38, 1, ""), 0); // one pixel right of the box
    script::move(45, 38);
    script::release(1);
    script::press(2);
    plat_poll();
    plat_poll();
    plat_poll();
    EXPECT_EQ(clicked(5, 24, 45, 38, 1, ""), 0); // right button, mask 1
}

TEST_F(Widgets, KeyhitFiresOnceAfterRelease)
{
    script::key_down(KEY_F);
    script::wait(5);
    script::key_up(KEY_F);
    plat_poll();
    ASSERT_EQ(keyhit(5, 24, 45, 38, KEY_F, "File"), 1);
    EXPECT_EQ(script::pointer_x(), 25); // moved to the box's centre
    EXPECT_EQ(script::pointer_y(), 31);
    EXPECT_EQ(keyhit(5, 24, 45, 38, KEY_F, "File"), 0);
    EXPECT_EQ(script::steps_left(), 0);
}

TEST_F(Widgets, SkeyhitLeavesThePointer)
{
    plat_position_mouse(100, 100);
    script::tap(KEY_G);
    plat_poll();
    ASSERT_EQ(skeyhit(5, 24, 45, 38, KEY_G, "G"), 1);
    EXPECT_EQ(script::pointer_x(), 100);
}

TEST_F(Widgets, ScriptThatRunsOutNamesTheScreen)
{
    plat_set_context("test screen");
    script::key_down(KEY_F);
    plat_poll();
    try {
        keyhit(0, 0, 0, 0, KEY_F, "");
        FAIL() << "no exception";
    } catch (const ScriptExhausted &e) {
        EXPECT_NE(std::string(e.what()).find("test screen"), std::string::npos);
    }
}

// --- message box -------------------------------------------------------

struct BoxCase {
    const char *msg, *c1, *c2;
    int bx1, bx2;        // box corners in x (y is 240..300)
    int b1x1, b1x2;      // first button
    int b2x1, b2x2;      // second button, 0 when none
    int pointer_x;
};

class MsgBoxGeometry : public ::testing::TestWithParam<BoxCase> {
  protected:
    void SetUp() override { start_editor_in_temp_dir(); }
};

TEST_P(MsgBoxGeometry, LayoutPointerAndAnswer)
{
    const BoxCase &c = GetParam();
    clear_to_color(vscreen, 7);
    // Answered with Enter: the answer, and the screen beneath put back.
    script::wait(1);
    script::tap(KEY_ENTER);
    int answer = msg_box(c.msg, c.c1, c.c2);
    EXPECT_EQ(answer, 1);
    for (int y = 235; y < 310; y++)
        for (int x = 0; x < 640; x += 7)
            ASSERT_EQ(px(x, y), 7) << "screen not restored at " << x << "," << y;

    // With the script ending while the box waits: the box as it is shown.
    script::reset();
    int seen_pointer_x = -1;
    BITMAP *during = create_bitmap_ex(8, 640, 480);
    try {
        msg_box(c.msg, c.c1, c.c2);
    } catch (const ScriptExhausted &) {
        blit(vscreen, during, 0, 0, 0, 0, 640, 480);
        seen_pointer_x = script::pointer_x();
    }
    EXPECT_EQ(seen_pointer_x, c.pointer_x);
    EXPECT_EQ(script::pointer_y(), 285);
    EXPECT_EQ(getpixel(during, c.bx1, 240), BLACK_COLOR);
    EXPECT_EQ(getpixel(during, c.bx2, 300), BLACK_COLOR);
    EXPECT_EQ(getpixel(during, c.bx1 - 1, 240), 7);
    EXPECT_EQ(getpixel(during, c.bx2 + 1, 300), 7);
    EXPECT_EQ(getpixel(during, c.b1x1, 275), BLACK_COLOR);
    EXPECT_EQ(getpixel(during, c.b1x2, 295), BLACK_COLOR);
    EXPECT_EQ(getpixel(during, c.b1x1 - 1, 285), MEDIUM_COLOR);
    if (c.b2x1) {
        EXPECT_EQ(getpixel(during, c.b2x1, 275), BLACK_COLOR);
        EXPECT_EQ(getpixel(during, c.b2x2, 295), BLACK_COLOR);
        EXPECT_EQ(getpixel(during, c.b2x2 + 1, 285), MEDIUM_COLOR);
    }
    int x1, y1, x2, y2;
    script::pointer_range(x1, y1, x2, y2);
    EXPECT_EQ(x1, c.bx1);
    EXPECT_EQ(x2, c.bx2);
    EXPECT_EQ(y1, 240);
    EXPECT_EQ(y2, 300);
    destroy_bitmap(during);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, MsgBoxGeometry,
    ::testing::Values(
        BoxCase{"Are You Sure You Want To Quit?", "Yes", "No", 184, 456, 280, 315, 325, 360, 297},
        BoxCase{"Clipboard Is Empty!", "Ok", "", 228, 412, 305, 335, 0, 0, 320},
        // captions of equal length n: buttons 10 x n wide
        BoxCase{"Existing Map Data Will Be Lost!  Are You Sure?", "Okay", "Cncl", 120, 520, 270,
                315, 325, 370, 292}));

class MsgBoxAnswers : public ::testing::Test {
  protected:
    void SetUp() override { start_editor_in_temp_dir(); }
};

TEST_F(MsgBoxAnswers, KeysAndButtons)
{
    script::tap(KEY_ESC);
    EXPECT_EQ(msg_box("Quit?", "Yes", "No"), 2);
    script::click(340, 285);
    EXPECT_EQ(msg_box("Quit?", "Yes", "No"), 2);
    script::click(300, 285);
    EXPECT_EQ(msg_box("Quit?", "Yes", "No"), 1);
    script::tap(KEY_ENTER);
    EXPECT_EQ(msg_box("Quit?", "Yes", "No"), 1);
}

TEST_F(MsgBoxAnswers, EscapeDoesNothingInAOneButtonBox)
{
    script::tap(KEY_ESC);
    script::tap(KEY_ENTER);
    EXPECT_EQ(msg_box("Clipboard Is Empty!", "Ok", ""), 1);
    EXPECT_EQ(script::steps_left(), 0);
}

TEST_F(MsgBoxAnswers, BothInOnePassSecondWins)
{
    script::key_down(KEY_ENTER);
    script::key_down(KEY_ESC);
    script::key_up(KEY_ENTER);
    script::key_up(KEY_ESC);
    EXPECT_EQ(msg_box("Quit?", "Yes", "No"), 2);
}

TEST_F(MsgBoxAnswers, PointerRangeOfTheScreenBeneathComesBack)
{
    mouserange_x1 = 195;
    mouserange_y1 = 70;
    mouserange_x2 = 375;
    mouserange_y2 = 245;
    plat_set_mouse_range(195, 70, 375, 245);
    script::tap(KEY_ENTER);
    msg_box("Unable To Save!", "Ok", "");
    int x1, y1, x2, y2;
    script::pointer_range(x1, y1, x2, y2);
    EXPECT_EQ(x1, 195);
    EXPECT_EQ(y2, 245);
    EXPECT_EQ(mouserange_x2, 375);
}

// --- entry fields ------------------------------------------------------

struct EntryCase {
    bool numeric;
    int maxlen;
    const char *typed; // \b for Backspace, \x1b for Escape; Enter is added
    const char *result;
};

class Entry : public ::testing::TestWithParam<EntryCase> {
  protected:
    void SetUp() override { start_editor_in_temp_dir(); }
};

TEST_P(Entry, Result)
{
    const EntryCase &c = GetParam();
    script::type(std::string(c.typed) + "\r");
    std::string got = c.numeric ? get_numstr(100, 100, BLACK_COLOR, c.maxlen)
                                : get_input(100, 100, BLACK_COLOR, c.maxlen);
    EXPECT_EQ(got, c.result);
    EXPECT_TRUE(script::pointer_visible());
    EXPECT_FALSE(plat_keypressed());
}

INSTANTIATE_TEST_SUITE_P(
    Fields, Entry,
    ::testing::Values(EntryCase{true, 2, "123", "12"}, EntryCase{true, 2, "123\b", "1"},
                      EntryCase{true, 2, "12\x1b", ""}, EntryCase{true, 5, "4a-2 7", "427"},
                      EntryCase{true, 3, "\b\b9", "9"}, EntryCase{false, 12, "two words", "two words"},
                      EntryCase{false, 12, "a.b,c!~{}", "a.b,c!~{}"},
                      EntryCase{false, 12, "abcdefghijklm", "abcdefghijkl"},
                      EntryCase{false, 12, "abc\x1b", ""}, EntryCase{false, 4, "\t\x01xy", "xy"}));

TEST_F(Widgets, EntryFieldShowsCursorAndErasesItsArea)
{
    script::type("12");
    try {
        get_numstr(100, 100, BLACK_COLOR, 2);
    } catch (const ScriptExhausted &) {
    }
    // erased area of a numeric field: (x, y)-(x + 9 * maxlen + 5, y + 8)
    EXPECT_EQ(px(100 + 23, 108), MEDIUM_COLOR);
    EXPECT_EQ(px(100 + 24, 108), 7);
    EXPECT_FALSE(script::pointer_visible()); // hidden while editing
    // "12_": the cursor glyph sits in the third cell
    bool cursor = false;
    for (int x = 116; x < 124; x++)
        cursor |= px(x, 106) == BLACK_COLOR || px(x, 107) == BLACK_COLOR;
    EXPECT_TRUE(cursor);
}

// The key that ends an entry stays held for a while after readkey gave it: the
// wait returns only once every ending key is up, and leaves no key behind.
TEST_F(Widgets, EntryEndingKeyHeldIsWaitedOut)
{
    for (int scancode : {KEY_ENTER, KEY_ENTER_PAD, KEY_ESC}) {
        script::reset();
        script::key_down(KEY_1, '1');
        script::key_up(KEY_1);
        script::key_down(scancode, scancode == KEY_ESC ? 27 : 13);
        script::wait(12); // held over several polls
        script::key_up(scancode);
        script::wait(3);
        std::string got = get_numstr(100, 100, BLACK_COLOR, 3);
        EXPECT_EQ(got, scancode == KEY_ESC ? "" : "1");
        EXPECT_TRUE(plat_key(scancode));
        int before = script::steps_left();
        wait_entry_keys_up();
        EXPECT_FALSE(plat_key(scancode));
        EXPECT_FALSE(plat_keypressed());
        EXPECT_EQ(script::steps_left(), before - 13) << "waits for the release, no more";
    }
}

// --- tile images -------------------------------------------------------

TEST_F(Widgets, TileImagesAreColumnByColumn)
{
    tilesize_x = 8;
    tilesize_y = 16;
    TILE t = new_tile();
    t[16] = 5; // pixel (1, 0)
    t[17] = 6; // pixel (1, 1)
    draw_tile(200, 100, t, vscreen);
    EXPECT_EQ(px(201, 100), 5);
    EXPECT_EQ(px(201, 101), 6);
    EXPECT_EQ(px(200, 100), 0); // index 0 is plotted like any other
    EXPECT_EQ(px(208, 100), 7); // nothing beyond the tile
    BITMAP *b = tile2bitmap(t);
    EXPECT_EQ(b->w, 8);
    EXPECT_EQ(b->h, 16);
    EXPECT_EQ(getpixel(b, 1, 1), 6);
    TILE back = bitmap2tile(b);
    TILE copy = copytile(t);
    for (int i = 0; i < 8 * 16; i++) {
        ASSERT_EQ(back[i], t[i]);
        ASSERT_EQ(copy[i], t[i]);
    }
    destroy_bitmap(b);
    free_tile(t);
    free_tile(back);
    free_tile(copy);
}

TEST_F(Widgets, DrawTileClipsAtTheBitmapEdge)
{
    tilesize_x = tilesize_y = 32;
    TILE t = new_tile();
    for (int i = 0; i < 32 * 32; i++)
        t[i] = 9;
    draw_tile(630, 470, t, vscreen); // must not write past the bitmap
    draw_tile(-20, -20, t, vscreen);
    EXPECT_EQ(px(639, 479), 9);
    EXPECT_EQ(px(0, 0), 9);
    EXPECT_EQ(px(12, 12), 7);
    free_tile(t);
}
