// The map screen's picture: view geometry, cells, frames, the current-tile
// panel and the status line; and the quit question that ends the main loop.
#include <gtest/gtest.h>

#include <cstdio>

#include "model/state.h"
#include "platform/platform.h"
#include "screens/frm1.h"
#include "scripted_platform.h"
#include "test_support.h"

namespace {

int px(int x, int y) { return getpixel(vscreen, x, y); }

class MapScreen : public ::testing::Test {
  protected:
    void SetUp() override
    {
        start_editor_in_temp_dir();
        grid = 1;
        xchosen = ychosen = 0;
        highlight = 0;
        frm1_init();
        frm1_draw();
    }
    void TearDown() override { frm1_close(); }
};

} // namespace

struct GeometryCase {
    int tile_w, tile_h, gap;
    int columns, rows, first_x, first_y;
};

class ViewGeometry : public MapScreen, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(ViewGeometry, CountsFirstCellAndEmptyCells)
{
    const GeometryCase &c = GetParam();
    tilesize_x = c.tile_w;
    tilesize_y = c.tile_h;
    grid = c.gap;
    mapsize_x = mapsize_y = 192;
    current_open = 0;
    xchosen = ychosen = 150; // cursor out of view
    frm1_redraw();
    EXPECT_EQ(totalcount_x, c.columns);
    EXPECT_EQ(totalcount_y, c.rows);
    EXPECT_EQ(xvalue, c.first_x);
    EXPECT_EQ(yvalue, c.first_y);
    // Every cell of the view is an empty cell: its top-left and bottom-right
    // tile pixels are dark; with the gap the pixel after a cell is the face.
    int pxch = c.tile_w + c.gap, pych = c.tile_h + c.gap;
    for (int j = 0; j < c.columns; j += c.columns - 1)
        for (int i = 0; i < c.rows; i += c.rows - 1) {
            int cx = c.first_x + j * pxch, cy = c.first_y + i * pych;
            ASSERT_EQ(px(cx, cy), DARK_COLOR);
            ASSERT_EQ(px(cx + c.tile_w - 1, cy + c.tile_h - 1), DARK_COLOR);
            if (c.gap) {
                ASSERT_EQ(px(cx + c.tile_w, cy), MEDIUM_COLOR);
            }
        }
    // Left of the first cell is the panel's face.
    EXPECT_EQ(px(c.first_x - 1 - c.gap, c.first_y), MEDIUM_COLOR);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ViewGeometry,
                         ::testing::Values(GeometryCase{32, 32, 1, 18, 12, 30, 52},
                                           GeometryCase{32, 32, 0, 18, 12, 39, 58},
                                           GeometryCase{64, 64, 1, 9, 6, 35, 55},
                                           GeometryCase{4, 4, 0, 151, 102, 25, 46},
                                           GeometryCase{4, 4, 1, 121, 82, 25, 45},
                                           GeometryCase{16, 8, 1, 35, 45, 30, 47}));

TEST_F(MapScreen, SmallMapLeavesTheRestOfThePanelFace)
{
    mapsize_x = mapsize_y = 10;
    current_open = 0;
    frm1_redraw();
    // cell (9, 9) exists; cell (10, 0) and (0, 10) do not
    EXPECT_EQ(px(30 + 9 * 33, 52 + 9 * 33), DARK_COLOR);
    EXPECT_EQ(px(30 + 10 * 33 + 5, 52 + 5), MEDIUM_COLOR);
    EXPECT_EQ(px(30 + 5, 52 + 10 * 33 + 5), MEDIUM_COLOR);
    EXPECT_EQ(px(600, 440), MEDIUM_COLOR);
}

TEST_F(MapScreen, CursorAndHighlightFramesLieOnTheGap)
{
    xchosen = 1;
    ychosen = 0;
    highlight = -1;
    highlight_x1 = 3;
    highlight_y1 = 2;
    highlight_x2 = 3;
    highlight_y2 = 2;
    frm1_redraw();
    int cx = 30 + 33, cy = 52;
    EXPECT_EQ(px(cx - 1, cy - 1), LIGHT_COLOR);
    EXPECT_EQ(px(cx + 32, cy + 32), LIGHT_COLOR);
    EXPECT_EQ(px(cx, cy), DARK_COLOR);          // the cursor has no dots
    EXPECT_EQ(px(cx + 10, cy - 1), LIGHT_COLOR);
    int hx = 30 + 3 * 33, hy = 52 + 2 * 33;
    EXPECT_EQ(px(hx - 1, hy - 1), LIGHT_COLOR);
    EXPECT_EQ(px(hx, hy), LIGHT_COLOR);           // dot inside the top-left corner
    EXPECT_EQ(px(hx + 31, hy + 31), LIGHT_COLOR); // dot inside the bottom-right corner
    EXPECT_EQ(px(hx + 1, hy + 1), DARK_COLOR);
}

TEST_F(MapScreen, CellsShowTheirTileAndNumbersAboveNumtilesAreEmpty)
{
    for (int i = 0; i < 32 * 32; i++)
        tile_array[1][i] = 77;
    mapinfo[2][0].plane[0] = 1;
    mapinfo[3][0].plane[0] = 2; // numtiles is 1
    mapinfo[4][0].plane[1] = 1; // another plane
    current_open = 0;
    frm1_redraw();
    EXPECT_EQ(px(30 + 2 * 33, 52), 77);
    EXPECT_EQ(px(30 + 2 * 33 + 31, 52 + 31), 77);
    EXPECT_EQ(px(30 + 3 * 33, 52), DARK_COLOR);
    EXPECT_EQ(mapinfo[3][0].plane[0], 2); // keeps its number
    EXPECT_EQ(px(30 + 4 * 33, 52), DARK_COLOR);
    curdepth = 1;
    frm1_redraw();
    EXPECT_EQ(px(30 + 4 * 33, 52), 77);
}

TEST_F(MapScreen, CurrentTilePanelAt32)
{
    for (int i = 0; i < 32 * 32; i++)
        tile_array[1][i] = 40;
    tile_array[1][0] = 41;
    frm1_redraw();
    // box (569, 391)-(611, 436), its top rows under the label drawn after it
    EXPECT_EQ(px(569, 395), BLACK_COLOR);
    EXPECT_EQ(px(568, 395), DARK_COLOR); // the cell beneath
    EXPECT_EQ(px(611, 436), BLACK_COLOR);
    EXPECT_EQ(px(612, 436), DARK_COLOR);
    EXPECT_EQ(px(570, 395), LIGHT_COLOR);
    EXPECT_EQ(px(555, 379), BLACK_COLOR); // label (555, 379)-(625, 394)
    EXPECT_EQ(px(625, 394), BLACK_COLOR);
    EXPECT_EQ(px(574, 399), 41);          // the tile's first pixel
    EXPECT_EQ(px(605, 430), 40);
    EXPECT_EQ(px(573, 399), MEDIUM_COLOR);
    current_open = 0;
    frm1_redraw();
    EXPECT_NE(px(574, 399), 41);
}

TEST_F(MapScreen, StatusLineAfterStartUp)
{
    // The text drawn as it should be: shadow in black at (48, 468), then light
    // at (50, 470), on the background colour.
    BITMAP *want = create_bitmap_ex(8, 640, 480);
    clear_to_color(want, BLIGHT_COLOR);
    const char *text = "X: 1(1)  Y: 1(1)    X Size: 64  Y Size: 64    Plane #1";
    textout_ex(want, font, text, 48, 468, BLACK_COLOR, -1);
    textout_ex(want, font, text, 50, 470, LIGHT_COLOR, -1);
    for (int y = 468; y < 480; y++)
        for (int x = 48; x <= 590; x++)
            ASSERT_EQ(px(x, y), getpixel(want, x, y)) << x << "," << y;

    xchosen = 4;
    ychosen = 11;
    curmap_x = 3;
    curdepth = 9;
    mapsize_x = 100;
    frm1_redraw();
    clear_to_color(want, BLIGHT_COLOR);
    text = "X: 5(3)  Y: 12(1)    X Size: 100  Y Size: 64    Plane #10";
    textout_ex(want, font, text, 48, 468, BLACK_COLOR, -1);
    textout_ex(want, font, text, 50, 470, LIGHT_COLOR, -1);
    for (int y = 468; y < 480; y++)
        for (int x = 48; x <= 590; x++)
            ASSERT_EQ(px(x, y), getpixel(want, x, y)) << x << "," << y;
    destroy_bitmap(want);
}

TEST_F(MapScreen, WidgetsAndBackground)
{
    struct {
        int x1, y1, x2, y2;
    } boxes[] = {{2, 2, 637, 19},     {5, 24, 45, 38},     {50, 24, 100, 38},
                 {105, 24, 145, 38},  {150, 24, 190, 38},  {2, 45, 17, 60},
                 {2, 440, 17, 455},   {22, 462, 37, 477},  {618, 462, 633, 477}};
    for (auto &b : boxes) {
        EXPECT_EQ(px(b.x1, b.y1), BLACK_COLOR);
        EXPECT_EQ(px(b.x2, b.y2), BLACK_COLOR);
        EXPECT_EQ(px(b.x1 + 1, b.y1 + 1), LIGHT_COLOR);
        EXPECT_EQ(px(b.x2 - 1, b.y2 - 1), DARK_COLOR);
        EXPECT_EQ(px(b.x2 + 1, b.y2), BLIGHT_COLOR);
    }
    EXPECT_EQ(px(0, 0), BLIGHT_COLOR);
    EXPECT_EQ(px(300, 30), BLIGHT_COLOR);
    // the sunken map panel (20, 40)-(635, 460)
    EXPECT_EQ(px(20, 40), BLACK_COLOR);
    EXPECT_EQ(px(635, 460), BLACK_COLOR);
    EXPECT_EQ(px(21, 41), DARK_COLOR);
    EXPECT_EQ(px(634, 459), MEDIUM_COLOR);
    // the cursor frame on cell (0, 0)
    EXPECT_EQ(px(29, 51), LIGHT_COLOR);
    EXPECT_EQ(px(62, 84), LIGHT_COLOR);
    // the title names the program
    bool text = false;
    for (int x = 3; x < 637; x++)
        text |= px(x, 8) == BLACK_COLOR;
    EXPECT_TRUE(text);
}

TEST(MapScreenLoop, EscapeAsksAndYesQuits)
{
    start_editor_in_temp_dir();
    script::tap(KEY_ESC);
    script::tap(KEY_ENTER);
    frm1_handle();
    EXPECT_EQ(script::steps_left(), 0);
    EXPECT_EQ(background, nullptr);
}

TEST(MapScreenLoop, NoKeepsTheScreen)
{
    start_editor_in_temp_dir();
    script::tap(KEY_ESC);
    script::wait(1);
    script::move(340, 285); // on "No"
    script::press(1);
    script::release(1);
    script::wait(1);
    try {
        frm1_handle();
        FAIL() << "the loop ended after No";
    } catch (const ScriptExhausted &e) {
        EXPECT_NE(std::string(e.what()).find("map screen"), std::string::npos);
    }
    // the question's box was put back: the cells under it show again
    EXPECT_EQ(px(30 + 33 * 6, 52 + 33 * 6), DARK_COLOR);
    frm1_close();
}
