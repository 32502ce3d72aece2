// The menu routine and the map screen's menus: panel rectangles and item rows,
// the keys and buttons that choose or cancel, the pixels of the highlighted and
// pressed captions, the screen put back, and the cell pop-up at the pointer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "map_screen_fixture.h"
#include "model/state.h"
#include "platform/platform.h"
#include "screens/frm1.h"
#include "scripted_platform.h"
#include "test_support.h"

namespace
{

class Menu : public MapScreenTest
{
  protected:
    // frm1_menu with the script so far; -1 when the script ran out in the menu.
    static int menu(const char **list, int x, int y, int count)
    {
        try {
            return frm1_menu(list, x, y, count);
        } catch (const ScriptExhausted &) {
            return -1;
        }
    }

    static std::vector<unsigned char> screen_copy()
    {
        std::vector<unsigned char> v;
        for (int y = 0; y < 480; y++)
            v.insert(v.end(), vscreen->line[y], vscreen->line[y] + 640);
        return v;
    }
};

} // namespace

struct PanelCase {
    const char **list;
    int x, y, count;
    int x2, y2;
};

class MenuPanel : public Menu, public ::testing::WithParamInterface<PanelCase>
{
};

TEST_P(MenuPanel, RectanglePointerAndRange)
{
    const PanelCase &c = GetParam();
    EXPECT_EQ(menu(c.list, c.x, c.y, c.count), -1); // still open when the script ran out
    EXPECT_EQ(getpixel(vscreen, c.x, c.y), BLACK_COLOR);
    EXPECT_EQ(getpixel(vscreen, c.x2, c.y2), BLACK_COLOR);
    EXPECT_EQ(getpixel(vscreen, c.x2 - 1, c.y2 - 1), DARK_COLOR);
    EXPECT_NE(getpixel(vscreen, c.x2 + 1, c.y2), BLACK_COLOR);
    EXPECT_NE(getpixel(vscreen, c.x2, c.y2 + 1), BLACK_COLOR);
    int x1, y1, x2, y2;
    script::pointer_range(x1, y1, x2, y2);
    EXPECT_EQ(x1, c.x);
    EXPECT_EQ(y1, c.y);
    EXPECT_EQ(x2, c.x2);
    EXPECT_EQ(y2, c.y2);
    EXPECT_EQ(script::pointer_x(), c.x + 8);
    EXPECT_EQ(script::pointer_y(), c.y + 8);
}

INSTANTIATE_TEST_SUITE_P(Lists, MenuPanel,
                         ::testing::Values(PanelCase{frm1_mnu2, 15, 45, 4, 153, 106},
                                           PanelCase{frm1_mnu3, 60, 45, 5, 206, 120},
                                           PanelCase{frm1_mnu4, 115, 45, 3, 253, 92},
                                           PanelCase{frm1_mnu5, 160, 45, 2, 258, 78},
                                           PanelCase{frm1_mnu6, 295, 195, 2, 457, 228}));

TEST_F(Menu, ItemRowsOfTheFileMenu)
{
    // Rows start at y = 50, 64, 78 and 92; a click picks the row under the
    // pointer, and in the bottom margin the item highlighted last (the first).
    const struct {
        int y, item;
    } cases[] = {{45, 1}, {63, 1}, {64, 2}, {77, 2}, {78, 3}, {91, 3}, {92, 4}, {105, 4}, {106, 1}};
    for (auto c : cases) {
        script::move(20, c.y);
        script::press(1);
        script::release(1);
        EXPECT_EQ(menu(frm1_mnu2, 15, 45, 4), c.item) << c.y;
    }
}

TEST_F(Menu, KeysChooseOrCancel)
{
    const struct {
        std::vector<int> keys;
        int item;
    } cases[] = {
        {{KEY_ENTER}, 1},
        {{KEY_DOWN, KEY_DOWN, KEY_ENTER}, 3},
        {{KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_DOWN, KEY_ENTER}, 4}, // stops at the last item
        {{KEY_DOWN, KEY_UP, KEY_UP, KEY_ENTER}, 1},
        {{KEY_DOWN, KEY_ESC}, 0},
    };
    for (const auto &c : cases) {
        for (int k : c.keys)
            script::tap(k);
        EXPECT_EQ(menu(frm1_mnu2, 15, 45, 4), c.item);
        EXPECT_EQ(script::steps_left(), 0);
    }
}

TEST_F(Menu, RightButtonCancelsEvenWithALeftClick)
{
    script::move(20, 80);
    script::press(3);
    script::release(3);
    EXPECT_EQ(menu(frm1_mnu2, 15, 45, 4), 0);
    int x1, y1, x2, y2;
    script::pointer_range(x1, y1, x2, y2);
    EXPECT_EQ(x2, 639);
    EXPECT_EQ(y2, 479);
}

TEST_F(Menu, HighlightedAndPressedCaptionPixels)
{
    // What the panel should look like, drawn by hand on a copy of the screen.
    auto expected = [](int highlighted, bool pressed) {
        BITMAP *b = create_bitmap_ex(8, 640, 480);
        blit(background, b, 0, 0, 0, 0, 640, 480);
        spec_drawbox_up(60, 45, 206, 120, "", b);
        for (int i = 0; i < 5; i++) {
            int t = 50 + 14 * i;
            textout_ex(b, font, frm1_mnu3[i], 65, t, BLACK_COLOR, -1);
            if (i == highlighted) {
                textout_ex(b, font, frm1_mnu3[i], 67, t + 2, DARK_COLOR, -1);
                textout_ex(b, font, frm1_mnu3[i], 65, t, LIGHT_COLOR, -1);
            }
            if (i == highlighted && pressed) {
                textout_ex(b, font, frm1_mnu3[i], 65, t, MEDIUM_COLOR, -1);
                textout_ex(b, font, frm1_mnu3[i], 67, t + 2, DARK_COLOR, -1);
                textout_ex(b, font, frm1_mnu3[i], 66, t + 1, LIGHT_COLOR, -1);
            }
        }
        return b;
    };
    auto same = [](BITMAP *want) {
        for (int y = 40; y < 130; y++)
            for (int x = 55; x < 215; x++)
                if (getpixel(vscreen, x, y) != getpixel(want, x, y)) {
                    ADD_FAILURE() << "pixel " << x << "," << y;
                    return;
                }
    };

    script::wait(1);
    script::move(100, 80); // item 3
    script::wait(1);
    EXPECT_EQ(menu(frm1_mnu3, 60, 45, 5), -1);
    BITMAP *want = expected(2, false);
    same(want); // the first item lost its highlight without a trace
    destroy_bitmap(want);

    // The left button held: the chosen caption looks pressed until release.
    script::move(100, 80);
    script::wait(1);
    script::press(1);
    script::wait(1);
    EXPECT_EQ(menu(frm1_mnu3, 60, 45, 5), -1);
    want = expected(2, true);
    same(want);
    destroy_bitmap(want);
}

TEST_F(Menu, ScreenUnderAClosedMenuIsPutBack)
{
    mapinfo[2][0].plane[0] = 1;
    tile_array[1][5] = 77;
    frm1_redraw();
    const std::vector<unsigned char> before = screen_copy();
    const struct {
        int key;
        bool right_button;
    } cases[] = {{KEY_F, false}, {KEY_T, true}, {KEY_H, false}};
    for (auto c : cases) {
        script::tap(c.key);
        if (c.right_button) {
            script::press(2);
            script::release(2);
        } else {
            script::tap(KEY_ESC);
        }
        run();
        EXPECT_TRUE(screen_copy() == before) << c.key;
    }
    // Choosing a command puts it back as well: Help item 1, its page closed by Esc.
    script::tap(KEY_H);
    script::tap(KEY_ENTER);
    script::tap(KEY_ESC);
    script::wait(4);
    run();
    EXPECT_TRUE(screen_copy() == before);
    EXPECT_FALSE(frm1_quitflag);
}

TEST_F(Menu, MenuItemsRunTheSameCommandsAsTheirKeys)
{
    script::click(125, 30); // "Misc"
    script::tap(KEY_DOWN);
    script::tap(KEY_ENTER); // item 2: the gap
    run();
    EXPECT_EQ(grid, 0);
    EXPECT_STREQ(frm1_mnu4[1], "Grid        (G)");
    script::tap(KEY_M);
    script::tap(KEY_ENTER); // item 1: the current-tile panel
    run();
    EXPECT_EQ(current_open, 0);
    EXPECT_STREQ(frm1_mnu4[0], "Current     (C)");

    // The Misc menu now shows both captions without their mark.
    script::tap(KEY_M);
    script::wait(1); // one pass of the menu
    run();
    BITMAP *want = create_bitmap_ex(8, 200, 20);
    for (int i = 0; i < 2; i++) {
        clear_to_color(want, MEDIUM_COLOR);
        const char *text = i == 0 ? "Current     (C)" : "Grid        (G)";
        textout_ex(want, font, text, 0, 0, i == 0 ? LIGHT_COLOR : BLACK_COLOR, -1);
        for (int x = 0; x < 8 * 15; x++)
            for (int y = 0; y < 8; y++) {
                int got = getpixel(vscreen, 120 + x, 50 + 14 * i + y);
                bool ink = getpixel(want, x, y) != MEDIUM_COLOR;
                // item 1 is highlighted (pointer over it); item 2 plain on the face
                if (ink || i == 1) {
                    ASSERT_EQ(got, getpixel(want, x, y)) << i << ":" << x << "," << y;
                }
            }
    }
    destroy_bitmap(want);
    frm1_redraw(); // the menu the script left open

    // File item 4 asks the quit question; "Yes" ends the loop.
    script::tap(KEY_F);
    for (int i = 0; i < 3; i++)
        script::tap(KEY_DOWN);
    script::tap(KEY_ENTER);
    script::tap(KEY_ENTER);
    run();
    EXPECT_TRUE(frm1_quitflag);
}

TEST_F(Menu, InitPicksTheMiscCaptionsFromTheState)
{
    grid = 0;
    current_open = -1;
    frm1_init();
    EXPECT_STREQ(frm1_mnu4[0], "Current  *  (C)");
    EXPECT_STREQ(frm1_mnu4[1], "Grid        (G)");
}

TEST_F(Menu, CellPopUpFollowsThePointerPastTheScreenEdge)
{
    // The bottom-right view cell (17, 11) spans (591, 415)-(622, 446).
    script::move(620, 445);
    script::press(2);
    script::release(2);
    script::wait(1);
    script::move(700, 460); // inside the panel, beyond the screen
    script::wait(1);
    run();
    int x1, y1, x2, y2;
    script::pointer_range(x1, y1, x2, y2);
    EXPECT_EQ(x1, 615);
    EXPECT_EQ(y1, 440);
    EXPECT_EQ(x2, 615 + 8 * 19 + 10);
    EXPECT_EQ(y2, 440 + 14 * 2 + 5);
    EXPECT_EQ(script::pointer_x(), 700);
    EXPECT_EQ(xchosen, 17);
    EXPECT_EQ(ychosen, 11);
    EXPECT_EQ(getpixel(vscreen, 615, 440), BLACK_COLOR);

    // Closing puts the screen back and the pointer inside the screen.
    frm1_redraw(); // the menu the script left open
    script::move(620, 445);
    script::press(2);
    script::release(2);
    script::move(700, 460);
    script::tap(KEY_ESC);
    run();
    EXPECT_EQ(getpixel(vscreen, 615, 440), DARK_COLOR);
    EXPECT_LE(script::pointer_x(), 639);
}
