// Edges mode on the map screen, driven by keys and clicks: U cycles off -> 16
// -> 47 -> off with the window's title; a set that would run past the tile set
// is refused with a message; each edit (Space on a block or a cell, a click on
// the selected cell, Z, the cell menu's Set To Zero) leaves every member around
// the touched cells drawn by the rule and is one undo step; Paste is unchanged.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "map_screen_fixture.h"
#include "model/edges.h"
#include "model/history.h"
#include "model/state.h"
#include "platform/platform.h"
#include "screens/frm1.h"
#include "scripted_platform.h"
#include "test_support.h"

namespace
{

const int FIRST = 10; // the set starts here; the tile set has 60 tiles

class EdgesMode : public MapScreenTest
{
  protected:
    void SetUp() override
    {
        MapScreenTest::SetUp();
        make_tile_set(60, 16);
        curtile = FIRST;
        curdepth = 1;
        history_clear();
        frm1_redraw();
    }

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

    static void press_u(int times)
    {
        for (int i = 0; i < times; i++)
            script::tap(KEY_U);
        run();
    }

    static void ctrl_z()
    {
        script::key_down(KEY_LCONTROL);
        script::tap(KEY_Z);
        script::key_up(KEY_LCONTROL);
        run();
    }

    // Every cell of columns and rows 0..11 of the current plane.
    static std::vector<int> plane_cells()
    {
        std::vector<int> v;
        for (int x = 0; x < 12; x++)
            for (int y = 0; y < 12; y++)
                v.push_back(mapinfo[x][y].plane[curdepth]);
        return v;
    }

    // Every member of the set among the touched cells x1..x2, y1..y2 and their
    // neighbours holds the rule's tile; every other cell of columns and rows
    // 0..11 is as it was.
    static void expect_drawn(int count, const std::vector<int> &before, int x1, int y1, int x2,
                             int y2)
    {
        for (int x = 0; x < 12; x++)
            for (int y = 0; y < 12; y++) {
                const int now = mapinfo[x][y].plane[curdepth];
                const bool near = x >= x1 - 1 && x <= x2 + 1 && y >= y1 - 1 && y <= y2 + 1;
                const int want = near && edges_member(curdepth, FIRST, count, x, y)
                                     ? edges_tile(curdepth, FIRST, count, x, y)
                                 : near ? now
                                        : before[size_t(x) * 12 + y];
                EXPECT_EQ(now, want) << "cell " << x << "," << y;
            }
    }
};

} // namespace

TEST_F(EdgesMode, UCyclesOffSixteenFortySevenOffInTheTitle)
{
    EXPECT_EQ(script::window_title(), "Gridloom");
    const struct {
        int mode;
        const char *title;
    } steps[] = {{EDGES_16, "Gridloom - Edges 16"},
                 {EDGES_47, "Gridloom - Edges 47"},
                 {0, "Gridloom"},
                 {EDGES_16, "Gridloom - Edges 16"}};
    for (const auto &s : steps) {
        press_u(1);
        EXPECT_EQ(frm1_edges(), s.mode);
        EXPECT_EQ(script::window_title(), s.title);
    }
}

TEST_F(EdgesMode, ASetRunningPastTheLastTileIsRefusedAndTheModeIsOff)
{
    const struct {
        int curtile, presses;
        const char *message;
    } cases[] = {
        {45, 1, "Edge Set Of 16 Runs Past The Last Tile!"}, // 45 + 15 = 60 fits
        {14, 2, "Edge Set Of 47 Runs Past The Last Tile!"}, // 14 + 46 = 60 fits
    };
    for (const auto &c : cases) {
        curtile = c.curtile + 1;
        frm1_set_mode(FRM1_NORMAL);
        script::reset();
        press_u(c.presses); // the script runs out in the message box
        EXPECT_TRUE(box_shows(c.message)) << c.message;
        EXPECT_EQ(frm1_edges(), 0);
        EXPECT_EQ(script::window_title(), "Gridloom");

        curtile = c.curtile; // the last tile of the set is the last of the tile set
        frm1_set_mode(FRM1_NORMAL);
        script::reset();
        press_u(c.presses);
        EXPECT_EQ(frm1_edges(), c.presses == 1 ? EDGES_16 : EDGES_47);
        EXPECT_FALSE(box_shows(c.message));
    }
}

TEST_F(EdgesMode, EachEditDrawsTheMembersAroundItAndIsOneUndoStep)
{
    for (int count : {EDGES_16, EDGES_47}) {
        clear_all_cells();
        history_clear();
        frm1_set_mode(count == EDGES_16 ? FRM1_EDGES16 : FRM1_EDGES47);
        // Old members, drawn with stale tiles, and other tiles around them.
        for (int x = 0; x < 12; x++)
            for (int y = 0; y < 12; y++)
                mapinfo[x][y].plane[curdepth] = (x + y) % 3 ? 1 : FIRST + 3;
        mapinfo[3][3].plane[curdepth - 1] = 77; // another plane

        struct Edit {
            const char *name;
            std::function<void()> act;
            int x1, y1, x2, y2; // the cells it touches
        };
        const Edit edits[] = {
            {"space on a block",
             [] {
                 highlight = -1;
                 highlight_x1 = 2, highlight_y1 = 2, highlight_x2 = 6, highlight_y2 = 5;
                 xchosen = 2, ychosen = 2;
                 script::tap(KEY_SPACE);
             },
             2, 2, 6, 5},
            {"z in the block's middle",
             [] {
                 highlight = 0;
                 xchosen = 4, ychosen = 3;
                 script::tap(KEY_Z);
             },
             4, 3, 4, 3},
            {"a click on the selected cell",
             [] {
                 xchosen = 9, ychosen = 9;
                 script::click(cell_x(9), cell_y(9));
             },
             9, 9, 9, 9},
            {"space on the map's corner",
             [] {
                 xchosen = 0, ychosen = 0;
                 script::tap(KEY_SPACE);
             },
             0, 0, 0, 0},
            {"the cell menu's set to zero",
             [] {
                 script::click(cell_x(3), cell_y(2), 2);
                 script::tap(KEY_ENTER);
             },
             3, 2, 3, 2},
        };
        std::vector<std::vector<int>> befores;
        for (const Edit &e : edits) {
            SCOPED_TRACE(std::string(e.name) + ", " + std::to_string(count));
            const std::vector<int> before = plane_cells();
            befores.push_back(before);
            const size_t steps = history_steps();
            e.act();
            run();
            EXPECT_NE(plane_cells(), before);
            expect_drawn(count, before, e.x1, e.y1, e.x2, e.y2);
            EXPECT_EQ(history_steps(), steps + 1);
            EXPECT_EQ(mapinfo[3][3].plane[curdepth - 1], 77);
        }
        EXPECT_EQ(mapinfo[3][2].plane[curdepth], 0);   // the cell menu's set to zero
        EXPECT_EQ(mapinfo[4][3].plane[curdepth], 0);   // Z
        EXPECT_EQ(mapinfo[11][11].plane[curdepth], 1); // out of reach of every edit

        // One Ctrl+Z takes back one whole edit: the cells it set and the members
        // around them drawn again.
        ctrl_z();
        EXPECT_EQ(plane_cells(), befores[4]);
        ctrl_z();
        EXPECT_EQ(plane_cells(), befores[3]);
    }
}

TEST_F(EdgesMode, AnEditWithTheSetNoLongerFittingIsRefusedAndChangesNothing)
{
    frm1_set_mode(FRM1_EDGES47);
    curtile = 20; // 20 + 46 > 60
    xchosen = ychosen = 4;
    const std::vector<int> before = plane_cells();
    script::tap(KEY_SPACE);
    run(); // the script runs out in the message box
    EXPECT_TRUE(box_shows("Edge Set Of 47 Runs Past The Last Tile!"));
    EXPECT_EQ(frm1_edges(), 0);
    EXPECT_EQ(script::window_title(), "Gridloom");
    EXPECT_EQ(plane_cells(), before);
    EXPECT_EQ(history_steps(), 0u);
}

TEST_F(EdgesMode, PasteWritesTheClipboardAsItIs)
{
    frm1_set_mode(FRM1_EDGES16);
    for (int x = 0; x < 12; x++)
        for (int y = 0; y < 12; y++)
            mapinfo[x][y].plane[curdepth] = FIRST;
    frm1_clipfilled = true;
    frm1_clipw = frm1_cliph = 0;
    clipboard[0][0] = FIRST + 5;
    xchosen = ychosen = 5;
    script::tap(KEY_INSERT);
    run();
    EXPECT_EQ(mapinfo[5][5].plane[curdepth], FIRST + 5);
    EXPECT_EQ(mapinfo[4][5].plane[curdepth], FIRST); // no neighbour drawn again
    EXPECT_EQ(mapinfo[6][6].plane[curdepth], FIRST);
}

// B fills a walled room with the set, Shift+B then replaces the walls, each as
// one undo step, on a 12 x 12 map: the room's cells by the rule, the walls and
// the grass outside untouched; after the replace the room and its walls are one
// block of members: the room all the set's last tile, the walls its border.
TEST_F(EdgesMode, FillAndReplaceMakeMembersAndDrawThemAsOneStepEach)
{
    for (int count : {EDGES_16, EDGES_47}) {
        SCOPED_TRACE(count);
        clear_all_cells();
        history_clear();
        mapsize_x = mapsize_y = 12;
        for (int x = 0; x < 12; x++)
            for (int y = 0; y < 12; y++) {
                bool wall =
                    x >= 2 && x <= 8 && y >= 2 && y <= 8 && (x == 2 || x == 8 || y == 2 || y == 8);
                mapinfo[x][y].plane[curdepth] = wall ? 2 : 1;
            }
        frm1_set_mode(count == EDGES_16 ? FRM1_EDGES16 : FRM1_EDGES47);
        const std::vector<int> start = plane_cells();

        xchosen = ychosen = 5;
        script::reset();
        script::tap(KEY_B);
        run();
        EXPECT_EQ(history_steps(), 1u);
        for (int x = 0; x < 12; x++)
            for (int y = 0; y < 12; y++) {
                const bool room = x > 2 && x < 8 && y > 2 && y < 8;
                EXPECT_EQ(mapinfo[x][y].plane[curdepth],
                          room ? edges_tile(curdepth, FIRST, count, x, y) : start[x * 12 + y])
                    << x << "," << y;
            }
        // The room's top-left corner: right and down (and, for 47, the corner
        // between them: value 28, the 11th of the 47).
        EXPECT_EQ(mapinfo[3][3].plane[curdepth],
                  FIRST + (count == EDGES_16 ? EDGE_RIGHT + EDGE_DOWN : 10));
        EXPECT_EQ(mapinfo[5][5].plane[curdepth], FIRST + count - 1);

        const std::vector<int> filled = plane_cells();
        xchosen = ychosen = 2;
        script::reset();
        script::key_down(KEY_LSHIFT);
        script::tap(KEY_B);
        script::key_up(KEY_LSHIFT);
        run();
        EXPECT_EQ(history_steps(), 2u);
        for (int x = 0; x < 12; x++)
            for (int y = 0; y < 12; y++) {
                const bool outside = x < 2 || x > 8 || y < 2 || y > 8;
                const bool inside = x > 2 && x < 8 && y > 2 && y < 8;
                EXPECT_EQ(mapinfo[x][y].plane[curdepth],
                          outside  ? 1
                          : inside ? FIRST + count - 1
                                   : edges_tile(curdepth, FIRST, count, x, y))
                    << x << "," << y;
            }

        ctrl_z();
        EXPECT_EQ(plane_cells(), filled);
        ctrl_z();
        EXPECT_EQ(plane_cells(), start);
        mapsize_x = mapsize_y = MAP_MAX;
    }
}

// Random mode and edges mode: turning one on turns the other off.
TEST_F(EdgesMode, RandomAndEdgesExcludeEachOther)
{
    frm1_clipfilled = true; // something copied, so R can turn random mode on
    const struct {
        int key;
        Frm1Mode mode;
        const char *title;
    } steps[] = {
        {KEY_R, FRM1_RANDOM, "Gridloom - Random"},
        {KEY_U, FRM1_EDGES16, "Gridloom - Edges 16"},
        {KEY_R, FRM1_RANDOM, "Gridloom - Random"},
        {KEY_U, FRM1_EDGES16, "Gridloom - Edges 16"},
        {KEY_U, FRM1_EDGES47, "Gridloom - Edges 47"},
        {KEY_R, FRM1_RANDOM, "Gridloom - Random"},
        {KEY_R, FRM1_NORMAL, "Gridloom"},
    };
    for (const auto &s : steps) {
        script::tap(s.key);
        run();
        EXPECT_EQ(frm1_mode, s.mode);
        EXPECT_EQ(script::window_title(), s.title);
    }
}
