// The map screen's painting tools: fill (B) and replace (Shift+B) over a small
// fixture map, cell by cell, in one plane, as one undo step; random mode (R):
// the draws of a fixed seed, every clipboard tile and no other, 0 leaving cells
// empty, the empty-clipboard message and the window's title; the planes by
// number (1 .. 9, 0).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "map_screen_fixture.h"
#include "model/history.h"
#include "model/state.h"
#include "screens/frm1.h"
#include "scripted_platform.h"

namespace
{

// Plane 3 of an 8 x 6 map, a digit per cell ('.' = 0): an open area at the
// top left walled by 5s, whose corner (2, 2) touches the 0s at (3, 3) only
// diagonally; a ring of 1s along the top and right edges around a walled 2 x 2
// of 2s; 3s in two corners.
const char *const FIXTURE[] = {
    "...51111", //
    ".5.51221", //
    ".5.51221", //
    "555.1111", //
    "335....3", //
    "335....3", //
};
const int W = 8, H = 6, PLANE = 3;

class Tools : public MapScreenTest
{
  protected:
    void SetUp() override
    {
        MapScreenTest::SetUp();
        mapsize_x = W;
        mapsize_y = H;
        curdepth = PLANE;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                MapCell &c = mapinfo[x][y];
                c.plane[PLANE] = FIXTURE[y][x] == '.' ? 0 : FIXTURE[y][x] - '0';
                c.plane[PLANE - 1] = c.plane[PLANE + 1] = 9; // the planes around it
                c.value[0] = x + 10 * y;                     // and attributes
            }
        history_clear();
        frm1_random_seed(1);
        frm1_redraw();
    }

    // The plane as rows of digits, and a check that nothing but it changed.
    static std::vector<std::string> plane_rows()
    {
        std::vector<std::string> rows;
        for (int y = 0; y < H; y++) {
            std::string r;
            for (int x = 0; x < W; x++) {
                int t = mapinfo[x][y].plane[PLANE];
                r += t == 0 ? '.' : static_cast<char>('0' + t);
            }
            rows.push_back(r);
        }
        return rows;
    }
    static void expect_rest_unchanged()
    {
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                const MapCell &c = mapinfo[x][y];
                EXPECT_EQ(c.plane[PLANE - 1], 9) << x << "," << y;
                EXPECT_EQ(c.plane[PLANE + 1], 9) << x << "," << y;
                EXPECT_EQ(c.value[0], x + 10 * y) << x << "," << y;
            }
    }
    static std::vector<std::string> fixture()
    {
        return std::vector<std::string>(FIXTURE, FIXTURE + H);
    }
    static void set_block(int x1, int y1, int x2, int y2)
    {
        highlight = -1;
        highlight_x1 = x1;
        highlight_y1 = y1;
        highlight_x2 = x2;
        highlight_y2 = y2;
    }
    // A block copied from plane 0 of cells far from the fixture: tiles as given,
    // w x h, row by row.
    static void copy_tiles(const std::vector<int> &tiles, int w, int h)
    {
        const int sx = xchosen, sy = ychosen, sd = curdepth;
        mapsize_x = mapsize_y = 64;
        for (int i = 0; i < w * h; i++)
            mapinfo[40 + i % w][40 + i / w].plane[0] = tiles[size_t(i)];
        curdepth = 0;
        set_block(40, 40, 40 + w - 1, 40 + h - 1);
        frm1_copy();
        highlight = 0;
        curdepth = sd;
        xchosen = sx;
        ychosen = sy;
        mapsize_x = W;
        mapsize_y = H;
    }
};

struct FillCase {
    const char *what;
    bool replace;
    int x, y;               // the selected cell
    int bx1, by1, bx2, by2; // the block, or bx1 < 0 for none
    int tile;               // curtile
    std::vector<std::string> after;
};

class Fill : public Tools, public ::testing::WithParamInterface<FillCase>
{
};

TEST_P(Fill, ChangesTheRegionOnlyAsOneStep)
{
    const FillCase &c = GetParam();
    xchosen = c.x;
    ychosen = c.y;
    if (c.bx1 >= 0)
        set_block(c.bx1, c.by1, c.bx2, c.by2);
    curtile = c.tile;
    if (c.replace)
        frm1_replace();
    else
        frm1_fill();
    EXPECT_EQ(plane_rows(), c.after);
    expect_rest_unchanged();
    const bool changed = c.after != fixture();
    EXPECT_EQ(history_steps(), changed ? 1u : 0u);
    if (changed) {
        frm1_undo();
        EXPECT_EQ(plane_rows(), fixture());
    }
}

// clang-format off
const FillCase FILL_CASES[] = {
    {"open area walled by 5s, diagonal gap shut", false, 0, 0, -1, 0, 0, 0, 7,
     {"77751111", "75751221", "75751221", "555.1111", "335....3", "335....3"}},
    {"from the other side of the diagonal gap", false, 4, 5, -1, 0, 0, 0, 7,
     {"...51111", ".5.51221", ".5.51221", "55571111", "33577773", "33577773"}},
    {"walled 2 x 2 inside the ring", false, 6, 2, -1, 0, 0, 0, 8,
     {"...51111", ".5.51881", ".5.51881", "555.1111", "335....3", "335....3"}},
    {"the ring along the map's top and right edges", false, 7, 0, -1, 0, 0, 0, 6,
     {"...56666", ".5.56226", ".5.56226", "555.6666", "335....3", "335....3"}},
    {"bottom-left corner of the map", false, 0, 5, -1, 0, 0, 0, 4,
     {"...51111", ".5.51221", ".5.51221", "555.1111", "445....3", "445....3"}},
    {"inside a block only", false, 4, 4, 3, 3, 5, 5, 7,
     {"...51111", ".5.51221", ".5.51221", "55571111", "335777.3", "335777.3"}},
    {"the selected cell already holds the tile: nothing", false, 5, 1, -1, 0, 0, 0, 2,
     {"...51111", ".5.51221", ".5.51221", "555.1111", "335....3", "335....3"}},
    {"replace over the whole map", true, 1, 1, -1, 0, 0, 0, 2,
     {"...21111", ".2.21221", ".2.21221", "222.1111", "332....3", "332....3"}},
    {"replace inside a block", true, 4, 0, 4, 0, 6, 3, 7,
     {"...57771", ".5.57221", ".5.57221", "555.7771", "335....3", "335....3"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, Fill, ::testing::ValuesIn(FILL_CASES),
                         [](const ::testing::TestParamInfo<FillCase> &i) {
                             return "case" + std::to_string(i.index);
                         });

// The whole map, not only the view (18 x 12 cells of 32 x 32): a 64 x 64
// map of one tile is filled to its last cell, plane 3 only.
TEST_F(Tools, FillReachesTheWholeMap)
{
    mapsize_x = mapsize_y = 64;
    xchosen = 30;
    ychosen = 20;
    curtile = 4;
    frm1_fill();
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++) {
            const int before =
                x < W && y < H ? (FIXTURE[y][x] == '.' ? 0 : FIXTURE[y][x] - '0') : 0;
            // The 0s joined to (30, 20): all of them outside the fixture, and
            // through (3, 5)..(6, 5) and (3, 3) the fixture's lower 0s too.
            const bool joined = before == 0 && !(x < 3 && y < 3);
            EXPECT_EQ(mapinfo[x][y].plane[PLANE], joined ? 4 : before) << x << "," << y;
            EXPECT_EQ(mapinfo[x][y].plane[0], 0);
        }
    EXPECT_EQ(history_steps(), 1u);
}

// --- keys ------------------------------------------------------------------

TEST_F(Tools, KeysRunFillReplaceAndTheRandomMode)
{
    xchosen = 0;
    ychosen = 0;
    curtile = 7;
    script::tap(KEY_B);
    script::wait(2);
    run();
    EXPECT_EQ(plane_rows()[0], "77751111");
    EXPECT_EQ(plane_rows()[3], "555.1111") << "the diagonal gap";

    xchosen = 4; // a 1: with Shift, every 1 of the plane
    curtile = 6;
    script::key_down(KEY_LSHIFT);
    script::tap(KEY_B);
    script::key_up(KEY_LSHIFT);
    script::wait(2);
    run();
    EXPECT_EQ(plane_rows(), (std::vector<std::string>{"77756666", "75756226", "75756226",
                                                      "555.6666", "335....3", "335....3"}));
    EXPECT_EQ(history_steps(), 2u);

    copy_tiles({3}, 1, 1);
    script::tap(KEY_R);
    script::wait(2);
    run();
    EXPECT_EQ(frm1_mode, FRM1_RANDOM);
    EXPECT_EQ(script::window_title(), "Gridloom - Random");
    script::tap(KEY_R);
    script::wait(2);
    run();
    EXPECT_EQ(frm1_mode, FRM1_NORMAL);
    EXPECT_EQ(script::window_title(), "Gridloom");
}

// --- random mode -------------------------------------------------------------

TEST_F(Tools, RandomWithNothingCopiedSaysSoAndStaysOff)
{
    script::tap(KEY_R);
    script::wait(2);
    run();
    // The script ran out inside the message box, which is still shown.
    EXPECT_EQ(getpixel(vscreen, 228, 240), BLACK_COLOR);
    EXPECT_EQ(getpixel(vscreen, 412, 300), BLACK_COLOR);

    script::reset();
    script::tap(KEY_ENTER, 13);
    script::wait(2);
    run();
    EXPECT_EQ(frm1_mode, FRM1_NORMAL);
    EXPECT_EQ(script::window_title(), "Gridloom");
}

// Seed 1: each paint draws its cells in order from the clipboard 5, 6, 7 (Space
// over a block row by row, then a fill).
TEST_F(Tools, AFixedSeedGivesTheSameCells)
{
    copy_tiles({5, 6, 7}, 3, 1);
    frm1_set_mode(FRM1_RANDOM);
    frm1_random_seed(1);
    set_block(0, 0, 2, 1);
    frm1_paint();
    highlight = 0;
    xchosen = 5;
    ychosen = 1;
    frm1_fill(); // the 2 x 2 of 2s
    EXPECT_EQ(plane_rows(), (std::vector<std::string>{"67751111", "75551571", ".5.51551",
                                                      "555.1111", "335....3", "335....3"}));
    EXPECT_EQ(history_steps(), 2u);
}

// 4,096 cells drawn from 3, 4, 4, 0: every one of them, 4 about twice as often
// as 3 and as 0, nothing else.
TEST_F(Tools, ALargeRandomFillUsesEveryClipboardTileAsOftenAsCopied)
{
    copy_tiles({3, 4, 4, 0}, 2, 2);
    frm1_set_mode(FRM1_RANDOM);
    mapsize_x = mapsize_y = 64;
    curdepth = 0;
    xchosen = ychosen = 0;
    frm1_fill(); // plane 0 is all 0 but for the copied block (40, 40)-(41, 41)
    std::map<int, int> count;
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++)
            if (x < 40 || x > 41 || y < 40 || y > 41)
                count[mapinfo[x][y].plane[0]]++;
    EXPECT_EQ(count.size(), 3u);
    const int n = 64 * 64 - 4;
    EXPECT_EQ(count[0] + count[3] + count[4], n);
    EXPECT_NEAR(count[4], n / 2, 150);
    EXPECT_NEAR(count[3], n / 4, 120);
    EXPECT_NEAR(count[0], n / 4, 120);
}

TEST_F(Tools, RandomPaintsTheClickedCellAndPasteStaysAsItWas)
{
    copy_tiles({5, 6}, 2, 1);
    frm1_set_mode(FRM1_RANDOM);
    xchosen = 0;
    ychosen = 0;
    frm1_geometry();
    const int px = xvalue + tilesize_x / 2, py = yvalue + tilesize_y / 2;
    script::click(px, py); // the selected cell: paint
    script::tap(KEY_INSERT);
    script::wait(2);
    run();
    // The paste writes the clipboard as it is, 5 then 6, over the painted cell.
    EXPECT_EQ(mapinfo[0][0].plane[PLANE], 5);
    EXPECT_EQ(mapinfo[1][0].plane[PLANE], 6);
    EXPECT_EQ(history_steps(), 2u);
    frm1_undo();
    const int painted = mapinfo[0][0].plane[PLANE];
    EXPECT_TRUE(painted == 5 || painted == 6) << painted;
}

// --- planes by number ----------------------------------------------------------

TEST_F(Tools, DigitsChooseThePlane)
{
    const struct {
        int key, plane;
    } cases[] = {{KEY_1, 0}, {KEY_2, 1}, {KEY_3, 2}, {KEY_4, 3}, {KEY_5, 4},
                 {KEY_6, 5}, {KEY_7, 6}, {KEY_8, 7}, {KEY_9, 8}, {KEY_0, 9}};
    for (const auto &c : cases) {
        curdepth = c.plane == 0 ? 5 : 0;
        script::tap(c.key, '0' + (c.plane + 1) % 10);
        script::wait(2);
        run();
        EXPECT_EQ(curdepth, c.plane) << c.key;
    }
}

} // namespace
