// The map screen's editing through its main loop: selecting and painting, the
// Shift-click block, copy and paste, clearing, the cursor keys, scrolling, tile
// and plane steps, pick-up and the cell pop-up, all driven by scripted input.
#include <gtest/gtest.h>

#include <cstring>

#include "map_screen_fixture.h"
#include "model/state.h"
#include "platform/platform.h"
#include "screens/frm1.h"
#include "scripted_platform.h"
#include "test_support.h"

namespace
{

class MapEdit : public MapScreenTest
{
  protected:
    // The screen point in the middle of the view cell showing map cell (c, r).
    static int cell_x(int c)
    {
        frm1_geometry();
        return xvalue + (c - curmap_x + 1) * (tilesize_x + grid) + tilesize_x / 2;
    }
    static int cell_y(int r)
    {
        frm1_geometry();
        return yvalue + (r - curmap_y + 1) * (tilesize_y + grid) + tilesize_y / 2;
    }

    static void select_cell(int c, int r)
    {
        xchosen = c;
        ychosen = r;
        highlight = 0;
    }

    static void set_block(int x1, int y1, int x2, int y2)
    {
        highlight = -1;
        highlight_x1 = x1;
        highlight_y1 = y1;
        highlight_x2 = x2;
        highlight_y2 = y2;
        xchosen = x1;
        ychosen = y1;
    }

    static void expect_block(int x1, int y1, int x2, int y2)
    {
        EXPECT_EQ(highlight, -1);
        EXPECT_EQ(highlight_x1, x1);
        EXPECT_EQ(highlight_y1, y1);
        EXPECT_EQ(highlight_x2, x2);
        EXPECT_EQ(highlight_y2, y2);
    }
};

} // namespace

// --- selecting and painting ---------------------------------------------

TEST_F(MapEdit, FirstClickSelectsSecondPaintsOnlyTheCurrentPlane)
{
    curdepth = 2;
    curtile = 1;
    mapinfo[3][2].plane[5] = 9;
    mapinfo[3][2].value[0] = 44;
    set_block(6, 6, 8, 8);
    script::click(cell_x(3), cell_y(2));
    run();
    EXPECT_EQ(xchosen, 3);
    EXPECT_EQ(ychosen, 2);
    EXPECT_EQ(highlight, 0);
    EXPECT_EQ(mapinfo[3][2].plane[2], 0); // selecting does not paint

    script::click(cell_x(3), cell_y(2));
    run();
    EXPECT_EQ(mapinfo[3][2].plane[2], 1);
    EXPECT_EQ(mapinfo[3][2].plane[5], 9);
    EXPECT_EQ(mapinfo[3][2].value[0], 44);
    int x1, y1, x2, y2;
    script::pointer_range(x1, y1, x2, y2);
    EXPECT_EQ(x2, 639); // confined to the cell only while the button was down
    EXPECT_EQ(y2, 479);
}

TEST_F(MapEdit, SpaceAndZPaintTheBlockOrTheCell)
{
    curdepth = 1;
    set_block(2, 2, 3, 4);
    script::tap(KEY_SPACE);
    run();
    for (int x = 1; x <= 4; x++)
        for (int y = 1; y <= 5; y++)
            EXPECT_EQ(mapinfo[x][y].plane[1], x >= 2 && x <= 3 && y >= 2 && y <= 4)
                << x << "," << y;
    mapinfo[2][3].plane[0] = 5;
    script::tap(KEY_Z);
    run();
    EXPECT_EQ(mapinfo[2][3].plane[1], 0);
    EXPECT_EQ(mapinfo[3][4].plane[1], 0);
    EXPECT_EQ(mapinfo[2][3].plane[0], 5);

    select_cell(7, 7);
    script::tap(KEY_SPACE);
    run();
    EXPECT_EQ(mapinfo[7][7].plane[1], 1);
    EXPECT_EQ(mapinfo[7][8].plane[1], 0);
}

// --- the Shift-click block -----------------------------------------------

struct ShiftClickCase {
    int sel_x, sel_y;     // selected cell before
    int click_x, click_y; // the Shift-clicked cell
    int x1, y1, x2, y2;   // the block
};

class ShiftClick : public MapEdit, public ::testing::WithParamInterface<ShiftClickCase>
{
};

TEST_P(ShiftClick, BlockCornersAndTheSelectedCell)
{
    const ShiftClickCase &c = GetParam();
    tilesize_x = tilesize_y = 8; // a view of 67 x 45 cells
    mapsize_x = mapsize_y = 192;
    select_cell(c.sel_x, c.sel_y);
    script::key_down(KEY_LSHIFT);
    script::move(cell_x(c.click_x), cell_y(c.click_y));
    script::press(1);
    script::wait(3); // held over the cell for several passes
    script::release(1);
    script::key_up(KEY_LSHIFT);
    run();
    expect_block(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(xchosen, c.x1); // always the block's top-left corner
    EXPECT_EQ(ychosen, c.y1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShiftClick,
    ::testing::Values(ShiftClickCase{10, 10, 15, 12, 10, 10, 15, 12}, // down-right
                      ShiftClickCase{10, 10, 5, 5, 5, 5, 10, 10},     // up-left: selection moves
                      ShiftClickCase{10, 10, 14, 3, 10, 3, 14, 10},   // up-right
                      ShiftClickCase{10, 10, 4, 13, 4, 10, 10, 13},   // down-left
                      ShiftClickCase{0, 0, 40, 40, 0, 0, 23, 23},     // at most 24 x 24
                      // pulled up or left past 24 cells: the 24 count from the
                      // top-left corner, so the clicked cell is in the block
                      ShiftClickCase{30, 30, 2, 2, 2, 2, 25, 25},
                      ShiftClickCase{2, 40, 40, 2, 2, 2, 25, 25},
                      ShiftClickCase{50, 40, 2, 30, 2, 30, 25, 40}));

TEST_F(MapEdit, HeldShiftDragGrowsAndShrinksFromTheAnchor)
{
    select_cell(8, 6);
    script::key_down(KEY_RSHIFT);
    script::move(cell_x(10), cell_y(9));
    script::press(1);
    run();
    expect_block(8, 6, 10, 9);

    script::move(cell_x(3), cell_y(7)); // across to the left of the anchor
    run();
    expect_block(3, 6, 8, 7);
    EXPECT_EQ(xchosen, 3);

    script::move(cell_x(8), cell_y(6)); // back onto the anchor
    run();
    expect_block(8, 6, 8, 6);

    script::move(cell_x(9), cell_y(2));
    run();
    expect_block(8, 2, 9, 6);
    EXPECT_EQ(ychosen, 2);

    // A new press starts from the selected cell, the top-left corner now.
    script::release(1);
    script::move(cell_x(12), cell_y(4));
    script::press(1);
    run();
    expect_block(8, 2, 12, 4);
}

// Every pass of a held press takes the same steps from the cell selected when
// the press began, whatever the pass before made the selected cell.
TEST_F(MapEdit, HeldShiftDragPastTwentyFourCellsKeepsTheAnchor)
{
    tilesize_x = tilesize_y = 8; // a view of 67 x 45 cells
    mapsize_x = mapsize_y = 192;
    select_cell(30, 20);
    script::key_down(KEY_LSHIFT);
    script::move(cell_x(40), cell_y(25));
    script::press(1);
    run();
    expect_block(30, 20, 40, 25);

    script::move(cell_x(2), cell_y(10)); // 28 columns to the left of the anchor
    run();
    expect_block(2, 10, 25, 20);
    EXPECT_EQ(xchosen, 2);
    EXPECT_EQ(ychosen, 10);

    script::move(cell_x(60), cell_y(40));
    run();
    expect_block(30, 20, 53, 40);
    EXPECT_EQ(xchosen, 30);
}

TEST_F(MapEdit, ShiftClickOnTheSelectedCellDoesNothing)
{
    select_cell(4, 4);
    script::key_down(KEY_LSHIFT);
    script::click(cell_x(4), cell_y(4));
    run();
    EXPECT_EQ(highlight, 0);
    EXPECT_EQ(mapinfo[4][4].plane[0], 0);
}

// --- copy and paste ------------------------------------------------------

TEST_F(MapEdit, CopyFromOnePlanePasteIntoAnother)
{
    for (int x = 2; x <= 4; x++)
        for (int y = 3; y <= 4; y++) {
            mapinfo[x][y].plane[0] = 10 * x + y;
            mapinfo[x][y].plane[1] = 99;
        }
    for (int x = 10; x <= 12; x++)
        for (int y = 5; y <= 6; y++)
            for (int p = 0; p < NUM_PLANES; p++)
                mapinfo[x][y].plane[p] = 100 + p;
    set_block(2, 3, 4, 4);
    script::key_down(KEY_LCONTROL);
    script::key_down(KEY_INSERT);
    script::key_up(KEY_INSERT);
    script::key_up(KEY_LCONTROL);
    script::tap(KEY_CLOSEBRACE);
    script::tap(KEY_CLOSEBRACE);
    script::tap(KEY_CLOSEBRACE); // plane 4
    script::click(cell_x(10), cell_y(5));
    script::tap(KEY_INSERT);
    run();
    ASSERT_EQ(curdepth, 3);
    EXPECT_TRUE(frm1_clipfilled);
    EXPECT_EQ(highlight, 0); // dropped by the click, not by the copy
    for (int x = 10; x <= 12; x++)
        for (int y = 5; y <= 6; y++)
            for (int p = 0; p < NUM_PLANES; p++)
                EXPECT_EQ(mapinfo[x][y].plane[p], p == 3 ? 10 * (x - 8) + (y - 2) : 100 + p)
                    << x << "," << y << " plane " << p;
    EXPECT_EQ(mapinfo[13][5].plane[3], 0);
    EXPECT_EQ(mapinfo[10][7].plane[3], 0);
}

TEST_F(MapEdit, CopyAndPasteInOnePassWriteTheBlockOntoItself)
{
    for (int x = 0; x < 8; x++)
        for (int y = 0; y < 8; y++)
            mapinfo[x][y].plane[0] = 1 + x + 8 * y;
    set_block(2, 3, 4, 5);
    script::key_down(KEY_RCONTROL);
    script::key_down(KEY_INSERT);
    script::wait(2); // held: copies and pastes again on every pass
    run();
    expect_block(2, 3, 4, 5); // copying does not drop the block
    EXPECT_EQ(frm1_clipw, 2);
    EXPECT_EQ(frm1_cliph, 2);
    EXPECT_EQ(clipboard[0][0], 1 + 2 + 24);
    EXPECT_EQ(clipboard[2][1], 1 + 4 + 32);
    for (int x = 0; x < 8; x++)
        for (int y = 0; y < 8; y++)
            ASSERT_EQ(mapinfo[x][y].plane[0], 1 + x + 8 * y);
}

TEST_F(MapEdit, PasteIsClippedAtTheMapsLastColumnAndRow)
{
    mapsize_x = 20;
    mapsize_y = 15;
    frm1_clipfilled = true;
    frm1_clipw = 4; // 5 wide
    frm1_cliph = 2; // 3 high
    for (int dx = 0; dx < 5; dx++)
        for (int dy = 0; dy < 3; dy++)
            clipboard[dx][dy] = 1 + dx + 5 * dy;
    select_cell(18, 13); // two columns and two rows from the edges
    script::tap(KEY_INSERT);
    run();
    EXPECT_EQ(mapinfo[18][13].plane[0], 1);
    EXPECT_EQ(mapinfo[19][13].plane[0], 2);
    EXPECT_EQ(mapinfo[18][14].plane[0], 6);
    EXPECT_EQ(mapinfo[19][14].plane[0], 7);
    for (int x = 20; x < 23; x++)
        for (int y = 13; y < 16; y++)
            EXPECT_EQ(mapinfo[x][y].plane[0], 0) << x << "," << y;
    EXPECT_EQ(mapinfo[18][15].plane[0], 0);
}

TEST_F(MapEdit, PasteBeforeAnyCopySaysTheClipboardIsEmpty)
{
    mapinfo[0][0].plane[0] = 3;
    script::tap(KEY_INSERT);
    script::tap(KEY_ESC); // the one-button box ignores Esc
    run();
    // The script ran out inside the message box, which is still shown.
    EXPECT_EQ(getpixel(vscreen, 228, 240), BLACK_COLOR);
    EXPECT_EQ(getpixel(vscreen, 412, 300), BLACK_COLOR);
    EXPECT_EQ(script::pointer_x(), 320);
    EXPECT_EQ(mapinfo[0][0].plane[0], 3);
    EXPECT_EQ(mapinfo[0][0].plane[1], 0);
}

// --- reset the block -----------------------------------------------------

TEST_F(MapEdit, ControlDeleteResetsTheBlockOnYesOnly)
{
    for (int answer = 1; answer <= 2; answer++) {
        for (int x = 0; x < 6; x++)
            for (int y = 0; y < 6; y++) {
                MapCell &m = mapinfo[x][y];
                for (int p = 0; p < NUM_PLANES; p++)
                    m.plane[p] = 7;
                m.flag[3] = 'D';
                m.value[25] = -4;
                std::strcpy(m.string, "door");
            }
        set_block(1, 2, 3, 3);
        script::key_down(KEY_LCONTROL);
        script::key_down(KEY_DEL);
        script::key_up(KEY_DEL);
        script::key_up(KEY_LCONTROL);
        script::tap(answer == 1 ? KEY_ENTER : KEY_ESC);
        run();
        for (int x = 0; x < 6; x++)
            for (int y = 0; y < 6; y++) {
                bool cleared = answer == 1 && x >= 1 && x <= 3 && y >= 2 && y <= 3;
                const MapCell &m = mapinfo[x][y];
                EXPECT_EQ(m.plane[9], cleared ? 0 : 7) << answer << ":" << x << "," << y;
                EXPECT_EQ(m.flag[3], cleared ? 'd' : 'D');
                EXPECT_EQ(m.value[25], cleared ? 0 : -4);
                EXPECT_STREQ(m.string, cleared ? "(null)" : "door");
            }
        expect_block(1, 2, 3, 3);
    }
}

TEST_F(MapEdit, ControlKeysNeedABlock)
{
    mapinfo[0][0].plane[0] = 2;
    script::key_down(KEY_LCONTROL);
    script::tap(KEY_DEL);
    script::key_up(KEY_LCONTROL);
    run();
    EXPECT_EQ(mapinfo[0][0].plane[0], 2); // no question, no reset
    EXPECT_FALSE(frm1_clipfilled);
}

// --- cursor keys ---------------------------------------------------------

struct CursorCase {
    int map_w, map_h, view_x, view_y; // map size; curmap_x, curmap_y
    int from_x, from_y, key, to_x, to_y;
};

class CursorKeys : public MapEdit, public ::testing::WithParamInterface<CursorCase>
{
};

TEST_P(CursorKeys, BoundedByTheVisibleRangeAndDropTheBlock)
{
    const CursorCase &c = GetParam();
    mapsize_x = c.map_w;
    mapsize_y = c.map_h;
    curmap_x = c.view_x;
    curmap_y = c.view_y;
    set_block(c.from_x, c.from_y, c.from_x, c.from_y);
    script::tap(c.key);
    run();
    EXPECT_EQ(xchosen, c.to_x);
    EXPECT_EQ(ychosen, c.to_y);
    EXPECT_EQ(highlight, 0);
}

// 32 x 32 tiles: a view of 18 x 12 cells.
INSTANTIATE_TEST_SUITE_P(Keys, CursorKeys,
                         ::testing::Values(CursorCase{10, 10, 1, 1, 0, 0, KEY_END, 9, 0},
                                           CursorCase{10, 10, 1, 1, 0, 0, KEY_PGDN, 0, 9},
                                           CursorCase{10, 10, 1, 1, 9, 9, KEY_RIGHT, 9, 9},
                                           CursorCase{10, 10, 1, 1, 9, 9, KEY_DOWN, 9, 9},
                                           CursorCase{10, 10, 1, 1, 0, 0, KEY_LEFT, 0, 0},
                                           CursorCase{10, 10, 1, 1, 0, 0, KEY_UP, 0, 0},
                                           CursorCase{10, 10, 1, 1, 4, 4, KEY_RIGHT, 5, 4},
                                           CursorCase{64, 64, 1, 1, 3, 3, KEY_END, 17, 3},
                                           CursorCase{64, 64, 1, 1, 3, 3, KEY_PGDN, 3, 11},
                                           CursorCase{64, 64, 1, 1, 17, 11, KEY_RIGHT, 17, 11},
                                           CursorCase{64, 64, 5, 7, 10, 10, KEY_HOME, 4, 10},
                                           CursorCase{64, 64, 5, 7, 10, 10, KEY_PGUP, 10, 6},
                                           // a view left beyond a map loaded smaller
                                           CursorCase{10, 10, 40, 30, 9, 9, KEY_HOME, 9, 9},
                                           CursorCase{10, 10, 40, 30, 9, 9, KEY_PGUP, 9, 9},
                                           CursorCase{10, 10, 40, 30, 9, 9, KEY_END, 9, 9},
                                           CursorCase{10, 10, 40, 30, 9, 9, KEY_PGDN, 9, 9},
                                           CursorCase{64, 64, 5, 7, 4, 6, KEY_LEFT, 4, 6},
                                           CursorCase{64, 64, 5, 7, 4, 6, KEY_UP, 4, 6}));

// --- scrolling -----------------------------------------------------------

struct ScrollCase {
    int button;         // 6 "-", 7 "+", 8 "<", 9 ">"
    int view_x, view_y; // curmap_x, curmap_y before
    int want_x, want_y; // after one left click
};

class ScrollClick : public MapEdit, public ::testing::WithParamInterface<ScrollCase>
{
};

TEST_P(ScrollClick, OneStepUntilTheMapsEdge)
{
    const ScrollCase &c = GetParam();
    const Widget *w[] = {&frm1_obj6, &frm1_obj7, &frm1_obj8, &frm1_obj9};
    const Widget &b = *w[c.button - 6];
    curmap_x = c.view_x;
    curmap_y = c.view_y;
    set_block(20, 20, 21, 21);
    select_cell(20, 20);
    highlight = -1;
    script::click((b.x1 + b.x2) / 2, (b.y1 + b.y2) / 2);
    run();
    EXPECT_EQ(curmap_x, c.want_x);
    EXPECT_EQ(curmap_y, c.want_y);
    bool moved = c.want_x != c.view_x || c.want_y != c.view_y;
    EXPECT_EQ(highlight, moved ? 0 : -1); // at the edge nothing but the redraw
    EXPECT_EQ(xchosen, 20);               // scrolling never moves the selection
}

// A 64 x 64 map in a view of 18 x 12 cells: curmap_x goes up to 47, curmap_y to 53.
INSTANTIATE_TEST_SUITE_P(Buttons, ScrollClick,
                         ::testing::Values(ScrollCase{6, 1, 5, 1, 4}, ScrollCase{6, 1, 1, 1, 1},
                                           ScrollCase{7, 1, 52, 1, 53}, ScrollCase{7, 1, 53, 1, 53},
                                           ScrollCase{8, 5, 1, 4, 1}, ScrollCase{8, 1, 1, 1, 1},
                                           ScrollCase{9, 46, 1, 47, 1},
                                           ScrollCase{9, 47, 1, 47, 1}));

TEST_F(MapEdit, RightButtonHeldScrollsOneStepPerFrameUntilReleased)
{
    const Widget &b = frm1_obj9; // ">"
    script::move(625, 470);
    script::press(2);
    script::wait(5);
    script::release(2);
    script::wait(3);
    run();
    // One step per frame while down: the frame that saw the press, the five
    // waits and the frame whose button reading came before the release.
    EXPECT_EQ(curmap_x, 1 + 7);
    int x1, y1, x2, y2;
    script::pointer_range(x1, y1, x2, y2);
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(x2, 639);
    EXPECT_EQ(getpixel(vscreen, b.x1 + 1, b.y1 + 1), LIGHT_COLOR); // raised again

    // Held for longer than the map has room: it stops at the last column.
    script::press(2);
    script::wait(60);
    script::release(2);
    script::wait(2);
    run();
    EXPECT_EQ(curmap_x, 47);
}

// --- tile and plane steps, pick-up ---------------------------------------

struct StepCase {
    int key;
    int tile, plane; // before
    int want_tile, want_plane;
};

class Steps : public MapEdit, public ::testing::WithParamInterface<StepCase>
{
};

TEST_P(Steps, TileAndPlaneLimits)
{
    const StepCase &c = GetParam();
    numtiles = 3;
    for (int t = 2; t <= 3; t++)
        tile_array[t] = new_tile();
    curtile = c.tile;
    curdepth = c.plane;
    script::tap(c.key);
    run();
    EXPECT_EQ(curtile, c.want_tile);
    EXPECT_EQ(curdepth, c.want_plane);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Steps,
    ::testing::Values(StepCase{KEY_MINUS_PAD, 2, 0, 1, 0}, StepCase{KEY_MINUS_PAD, 1, 0, 1, 0},
                      StepCase{KEY_PLUS_PAD, 2, 0, 3, 0}, StepCase{KEY_PLUS_PAD, 3, 0, 3, 0},
                      StepCase{KEY_OPENBRACE, 1, 4, 1, 3}, StepCase{KEY_OPENBRACE, 1, 0, 1, 0},
                      StepCase{KEY_CLOSEBRACE, 1, 4, 1, 5}, StepCase{KEY_CLOSEBRACE, 1, 9, 1, 9}));

TEST_F(MapEdit, StatusLineStillShowsPlaneTenAfterTheLastStep)
{
    curdepth = 9;
    script::tap(KEY_CLOSEBRACE);
    run();
    BITMAP *want = create_bitmap_ex(8, 640, 480);
    clear_to_color(want, BLIGHT_COLOR);
    const char *text = "X: 1(1)  Y: 1(1)    X Size: 64  Y Size: 64    Plane #10";
    textout_ex(want, font, text, 48, 468, BLACK_COLOR, -1);
    textout_ex(want, font, text, 50, 470, LIGHT_COLOR, -1);
    for (int y = 468; y < 480; y++)
        for (int x = 48; x <= 590; x++)
            ASSERT_EQ(getpixel(vscreen, x, y), getpixel(want, x, y)) << x << "," << y;
    destroy_bitmap(want);
}

TEST_F(MapEdit, EnterPicksUpOnlyTilesThatExist)
{
    numtiles = 5;
    const struct {
        int number, want;
    } cases[] = {{3, 3}, {7, 2}, {5, 5}, {0, 2}, {-1, 2}};
    for (auto c : cases) {
        curtile = 2;
        curdepth = 4;
        mapinfo[6][1].plane[4] = c.number;
        mapinfo[6][1].plane[0] = 1;
        select_cell(6, 1);
        script::tap(KEY_ENTER);
        run();
        EXPECT_EQ(curtile, c.want) << c.number;
    }
}

TEST_F(MapEdit, TogglesChangeGridPanelAndTheirCaptions)
{
    script::tap(KEY_G);
    run();
    EXPECT_EQ(grid, 0);
    EXPECT_STREQ(frm1_mnu4[1], "Grid        (G)");
    EXPECT_EQ(xvalue, 39); // the view geometry follows at once
    script::tap(KEY_C);
    run();
    EXPECT_EQ(current_open, 0);
    EXPECT_STREQ(frm1_mnu4[0], "Current     (C)");
    script::tap(KEY_G);
    script::tap(KEY_C);
    run();
    EXPECT_EQ(grid, 1);
    EXPECT_EQ(current_open, -1);
    EXPECT_STREQ(frm1_mnu4[1], "Grid     *  (G)");
    EXPECT_STREQ(frm1_mnu4[0], "Current  *  (C)");
}

// --- the cell pop-up -----------------------------------------------------

TEST_F(MapEdit, RightClickSelectsKeepsABlockItIsInsideAndSetsToZero)
{
    curdepth = 2;
    for (int x = 2; x <= 5; x++)
        for (int y = 2; y <= 5; y++)
            mapinfo[x][y].plane[2] = 4;
    set_block(2, 2, 4, 4);
    script::click(cell_x(3), cell_y(3), 2);
    script::tap(KEY_ENTER); // item 1: Set To Zero
    run();
    EXPECT_EQ(xchosen, 3);
    EXPECT_EQ(ychosen, 3);
    expect_block(2, 2, 4, 4);
    EXPECT_EQ(mapinfo[2][2].plane[2], 0); // the whole block
    EXPECT_EQ(mapinfo[4][4].plane[2], 0);
    EXPECT_EQ(mapinfo[5][5].plane[2], 4);

    script::click(cell_x(5), cell_y(5), 2);
    script::tap(KEY_ESC); // cancelled: nothing
    run();
    EXPECT_EQ(xchosen, 5);
    EXPECT_EQ(highlight, 0);
    EXPECT_EQ(mapinfo[5][5].plane[2], 4);
    EXPECT_FALSE(frm1_quitflag); // the menu took the Esc
}

TEST_F(MapEdit, EscapeAsksBeforeQuitting)
{
    script::tap(KEY_ESC);
    script::tap(KEY_ESC); // "No"
    run();
    EXPECT_FALSE(frm1_quitflag);
    script::tap(KEY_ESC);
    script::tap(KEY_ENTER); // "Yes"
    run();
    EXPECT_TRUE(frm1_quitflag);
}
