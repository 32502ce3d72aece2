// The map screen's overview (O): the pixels of a small map, one colour per
// cell from its tile's mean colour (made again when the palette changes), the
// all-planes view, the frame of the view; clicks at the corners and the middle,
// the arrows, the wheel and Enter moving the view as far as the scroll steps
// can; Esc and O leaving everything as it was; its help page.
#include <gtest/gtest.h>

#include <vector>

#include "map_screen_fixture.h"
#include "model/changes.h"
#include "model/state.h"
#include "model/tiles.h"
#include "screens/frm1.h"
#include "scripted_platform.h"

namespace
{

class Overview : public MapScreenTest
{
  protected:
    // Tile 1 all entry 10, tile 2 half entry 20 and half 30 (mean: entry 40's
    // colour), tile 3 all 0; every other entry but the interface colours white,
    // so the nearest entry to each mean is known.
    void SetUp() override
    {
        MapScreenTest::SetUp();
        for (int i = 1; i < 252; i++)
            global_pal[i] = {63, 63, 63, 0};
        global_pal[10] = {60, 0, 0, 0};
        global_pal[20] = {0, 60, 0, 0};
        global_pal[30] = {0, 0, 60, 0};
        global_pal[40] = {0, 30, 30, 0};
        changes_note(PART_PALETTE);
        for (int t = 1; t <= 3; t++) {
            if (!tile_array[t])
                tile_array[t] = new_tile();
            for (int i = 0; i < tilesize_x * tilesize_y; i++)
                tile_array[t][i] = t == 1 ? 10 : t == 2 ? (i % 2 ? 20 : 30) : 0;
        }
        numtiles = 3;
        changes_note(PART_TILES);
    }

    static void open_and(const std::vector<int> &keys)
    {
        script::tap(KEY_O);
        script::wait(2);
        for (int k : keys) {
            script::tap(k);
            script::wait(2);
        }
    }
    static void view_is(int x, int y)
    {
        EXPECT_EQ(curmap_x, x);
        EXPECT_EQ(curmap_y, y);
    }
    // The overview's pixel in the middle of cell (c, r).
    static int cell_pixel(int c, int r)
    {
        const Frm1Overview o = frm1_overview_geometry();
        return getpixel(vscreen, o.x + c * o.cell + o.cell / 2, o.y + r * o.cell + o.cell / 2);
    }
    static void click_cell(int c, int r)
    {
        const Frm1Overview o = frm1_overview_geometry();
        script::click(o.x + c * o.cell + 1, o.y + r * o.cell + 1);
        script::wait(2);
    }
};

} // namespace

// An 8 x 6 map at 68 pixels a cell (the most that fit 410 / 6), centred.
TEST_F(Overview, EachCellInItsTilesColour)
{
    mapsize_x = 8;
    mapsize_y = 6;
    mapinfo[0][0].plane[0] = 1;
    mapinfo[1][0].plane[0] = 2;
    mapinfo[2][0].plane[0] = 9; // beyond numtiles: empty
    mapinfo[3][0].plane[0] = 3; // all entry 0
    mapinfo[4][0].plane[1] = 1; // another plane
    open_and({});
    run();
    const Frm1Overview o = frm1_overview_geometry();
    EXPECT_EQ(o.cell, 68);
    EXPECT_EQ(o.x, 25 + (605 - 8 * 68) / 2);
    EXPECT_EQ(o.y, 45 + (410 - 6 * 68) / 2);
    EXPECT_EQ(cell_pixel(0, 0), 10);
    EXPECT_EQ(cell_pixel(1, 0), 40);
    EXPECT_EQ(cell_pixel(2, 0), DARK_COLOR);
    EXPECT_EQ(cell_pixel(3, 0), BLACK_COLOR);
    EXPECT_EQ(cell_pixel(4, 0), DARK_COLOR);
    EXPECT_EQ(cell_pixel(7, 5), DARK_COLOR);
    // Each cell is filled to its edges, the panel's face around the map.
    EXPECT_EQ(getpixel(vscreen, o.x, o.y), 10);
    EXPECT_EQ(getpixel(vscreen, o.x + 67, o.y + 67), 10);
    EXPECT_EQ(getpixel(vscreen, o.x + 68, o.y), 40);
    EXPECT_EQ(getpixel(vscreen, o.x - 2, o.y + 100), MEDIUM_COLOR);
    // The view shows all of the map: the frame is the map's outline.
    EXPECT_EQ(getpixel(vscreen, o.x - 1, o.y - 1), LIGHT_COLOR);
    EXPECT_EQ(getpixel(vscreen, o.x + 8 * 68, o.y + 6 * 68), LIGHT_COLOR);

    // A new palette: the colours are made again.
    global_pal[40] = {63, 63, 63, 0};
    global_pal[41] = {0, 31, 30, 0};
    changes_note(PART_PALETTE);
    frm1_overview_draw(1, 1);
    EXPECT_EQ(cell_pixel(1, 0), 41);
}

TEST_F(Overview, AllPlanesShowTheHighestTileThatDrawsAnything)
{
    mapsize_x = 8;
    mapsize_y = 6;
    for (int x = 0; x < 3; x++)
        mapinfo[x][0].plane[0] = 1;
    mapinfo[0][0].plane[2] = 2;
    mapinfo[1][0].plane[2] = 3; // all entry 0: see-through
    mapinfo[2][0].plane[3] = 2; // above the current plane
    curdepth = 2;
    frm1_allplanes = 1;
    open_and({});
    run();
    EXPECT_EQ(cell_pixel(0, 0), 40);
    EXPECT_EQ(cell_pixel(1, 0), 10);
    EXPECT_EQ(cell_pixel(2, 0), 10);
    frm1_allplanes = 0;
}

// A 40 x 30 map at 13 pixels a cell; the view shows 18 x 12 cells, so its first
// column goes up to 23 and its first row up to 19.
class OverviewMoves : public Overview
{
  protected:
    void SetUp() override
    {
        Overview::SetUp();
        mapsize_x = 40;
        mapsize_y = 30;
        curmap_x = 3;
        curmap_y = 2;
        frm1_redraw();
    }
};

TEST_F(OverviewMoves, TheFrameIsTheView)
{
    open_and({});
    run();
    const Frm1Overview o = frm1_overview_geometry();
    EXPECT_EQ(o.cell, 13);
    const int x1 = o.x + 2 * 13 - 1, y1 = o.y + 1 * 13 - 1;
    const int x2 = o.x + 20 * 13, y2 = o.y + 13 * 13;
    for (int x = x1; x <= x2; x++) {
        EXPECT_EQ(getpixel(vscreen, x, y1), LIGHT_COLOR) << x;
        EXPECT_EQ(getpixel(vscreen, x, y2), LIGHT_COLOR) << x;
    }
    for (int y = y1; y <= y2; y++) {
        EXPECT_EQ(getpixel(vscreen, x1, y), LIGHT_COLOR) << y;
        EXPECT_EQ(getpixel(vscreen, x2, y), LIGHT_COLOR) << y;
    }
    EXPECT_EQ(getpixel(vscreen, x1 + 1, y1 + 1), DARK_COLOR); // the cells inside
    EXPECT_EQ(getpixel(vscreen, x1 - 1, y1 - 1), DARK_COLOR);
}

struct ClickCase {
    int c, r;   // the cell clicked
    int vx, vy; // the view after it
};

class OverviewClick : public OverviewMoves, public ::testing::WithParamInterface<ClickCase>
{
};

// The view is centred on the clicked cell, as far as the map's edges let it.
TEST_P(OverviewClick, PutsTheViewThereClamped)
{
    const ClickCase &c = GetParam();
    highlight = -1; // a block, dropped as a scroll step drops it
    open_and({});
    click_cell(c.c, c.r);
    run();
    view_is(c.vx, c.vy);
    EXPECT_EQ(highlight, c.vx == 3 && c.vy == 2 ? -1 : 0);
    EXPECT_EQ(xchosen, 0); // the selection stays
}

INSTANTIATE_TEST_SUITE_P(Cases, OverviewClick,
                         ::testing::Values(ClickCase{0, 0, 1, 1}, ClickCase{39, 0, 23, 1},
                                           ClickCase{0, 29, 1, 19}, ClickCase{39, 29, 23, 19},
                                           ClickCase{20, 15, 12, 10}, ClickCase{11, 7, 3, 2}),
                         [](const ::testing::TestParamInfo<ClickCase> &i) {
                             return "cell" + std::to_string(i.param.c) + "_" +
                                    std::to_string(i.param.r);
                         });

// (A script that runs out inside the overview leaves it, view unchanged.)
TEST_F(OverviewMoves, ArrowsAndTheWheelMoveTheFrameAndEnterTakesIt)
{
    open_and({KEY_RIGHT, KEY_RIGHT, KEY_DOWN, KEY_LEFT, KEY_RIGHT});
    script::wheel(-2); // toward the person: down
    script::wait(2);
    script::key_down(KEY_LSHIFT);
    script::wheel(1); // with Shift: a column to the left
    script::key_up(KEY_LSHIFT);
    script::wait(2);
    script::tap(KEY_ENTER, 13);
    script::wait(2);
    run();
    view_is(3 + 2 - 1, 2 + 1 + 2);

    // Against the edges: no further than the scroll steps go.
    open_and({KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_UP, KEY_UP});
    script::wheel(-30);
    script::wait(2);
    script::tap(KEY_ENTER, 13);
    script::wait(2);
    run();
    view_is(4, 19);
}

TEST_F(OverviewMoves, EscAndOLeaveEverythingAsItWas)
{
    std::vector<unsigned char> before;
    for (int y = 0; y < 480; y++)
        before.insert(before.end(), vscreen->line[y], vscreen->line[y] + 640);
    for (int leave : {KEY_ESC, KEY_O}) {
        open_and({KEY_RIGHT, KEY_DOWN, leave});
        run();
        view_is(3, 2);
        std::vector<unsigned char> after;
        for (int y = 0; y < 480; y++)
            after.insert(after.end(), vscreen->line[y], vscreen->line[y] + 640);
        EXPECT_TRUE(after == before) << leave;
        EXPECT_FALSE(frm1_quitflag) << "Esc reached the map screen";
    }
}

TEST_F(OverviewMoves, F1ShowsItsHelpAndComesBack)
{
    open_and({KEY_F1});
    run();
    EXPECT_EQ(script::context(), "help");
    // The rule under its title, "Overview Help", as long as the title.
    EXPECT_EQ(getpixel(vscreen, 20, 27), BLIGHT_COLOR);
    EXPECT_EQ(getpixel(vscreen, 20 + 8 * 13, 27), BLIGHT_COLOR);
    EXPECT_EQ(getpixel(vscreen, 20 + 8 * 13 + 1, 27), MEDIUM_COLOR);

    // The help goes on Esc; the overview is in front again, as it was.
    open_and({KEY_F1, KEY_ESC});
    run();
    EXPECT_EQ(script::context(), "overview");
    const Frm1Overview o = frm1_overview_geometry();
    EXPECT_EQ(getpixel(vscreen, o.x + 2 * 13 - 1, o.y + 13 - 1), LIGHT_COLOR);
    view_is(3, 2);
}
