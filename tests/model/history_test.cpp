// The undo history's own rules: the bounds (memory drops the oldest steps and
// never the newest; the count; a thousand small steps kept), the smallest record
// of a tile set change, and the ways a step cannot be recorded or undone.
#include <gtest/gtest.h>

#include <cstring>

#include "model/history.h"
#include "model/state.h"
#include "screens/frm5.h"
#include "test_support.h"
#include "ui/func.h"

namespace
{

class History : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        start_editor_in_temp_dir();
        history_clear();
    }
    void TearDown() override
    {
        fail_nothrow_new_after(-1);
        history_set_limits(HISTORY_MAX_BYTES, HISTORY_MAX_STEPS);
        history_clear();
    }

    // One step: cell (x, 0) of plane 0 gets t.
    static void paint(int x, int t)
    {
        history_begin_cells(x, 0, x, 0);
        mapinfo[x][0].plane[0] = t;
        history_commit();
    }
};

} // namespace

TEST_F(History, MemoryBoundDropsTheOldestStepsAndNeverTheNewest)
{
    paint(0, 1);
    const size_t one = history_bytes();
    ASSERT_GT(one, 0u);
    history_clear();

    history_set_limits(3 * one, HISTORY_MAX_STEPS);
    for (int i = 0; i < 5; i++)
        paint(i, 10 + i);
    EXPECT_EQ(history_steps(), 3u);
    EXPECT_EQ(history_dropped(), 2u);
    EXPECT_LE(history_bytes(), 3 * one);
    // The three newest undo; the two oldest are gone.
    while (history_can_undo())
        ASSERT_GT(history_undo(), 0);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(mapinfo[i][0].plane[0], i < 2 ? 10 + i : 0) << i;

    // A step larger than the whole bound is still kept, alone.
    history_clear();
    history_set_limits(1, HISTORY_MAX_STEPS);
    paint(0, 5);
    history_begin_cells(0, 0, 23, 23);
    for (int x = 0; x < 24; x++)
        for (int y = 0; y < 24; y++)
            mapinfo[x][y].plane[1] = 3;
    history_commit();
    EXPECT_EQ(history_steps(), 1u);
    EXPECT_EQ(history_undo(), PART_MAP);
    EXPECT_EQ(mapinfo[23][23].plane[1], 0);
    EXPECT_EQ(mapinfo[0][0].plane[0], 5); // the older step went
}

TEST_F(History, CountBoundAndAThousandSmallStepsKeptInLittleMemory)
{
    history_set_limits(HISTORY_MAX_BYTES, 4);
    for (int i = 0; i < 6; i++)
        paint(i, 1);
    EXPECT_EQ(history_steps(), 4u);
    EXPECT_EQ(history_dropped(), 2u);

    history_set_limits(HISTORY_MAX_BYTES, HISTORY_MAX_STEPS);
    history_clear();
    for (int i = 0; i < 1000; i++)
        paint(i % MAP_MAX, i + 2);
    EXPECT_EQ(history_steps(), 1000u);
    EXPECT_EQ(history_dropped(), 0u);
    EXPECT_LT(history_bytes(), size_t(1) << 20);
    for (int i = 0; i < 1000; i++)
        ASSERT_EQ(history_undo(), PART_MAP);
    for (int x = 0; x < MAP_MAX; x++)
        ASSERT_EQ(mapinfo[x][0].plane[0], x < 6 ? 1 : 0);
}

// A change to a few tiles of a large set keeps those tiles only; an insert or a
// delete keeps the one tile that came or went, not the tiles that moved.
TEST_F(History, TileSetStepsKeepOnlyTheTilesThatChanged)
{
    struct Case {
        const char *name;
        void (*act)();
        int count_after;
    } cases[] = {
        {"one pixel", [] { tile_array[150][7] = 99; }, 200},
        {"insert in the middle",
         [] {
             curtile = 50;
             frm5_insert_blank();
         },
         201},
        {"delete in the middle",
         [] {
             curtile = 120;
             frm5_delete_current();
         },
         199},
        {"insert after the last",
         [] {
             curtile = 200;
             frm5_insert_blank();
         },
         201},
    };
    const size_t tile = 64 * 64;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        history_clear();
        make_tile_set(200, 64);
        history_begin(PART_TILES);
        c.act();
        history_commit();
        ASSERT_EQ(numtiles, c.count_after);
        ASSERT_EQ(history_steps(), 1u);
        EXPECT_LT(history_bytes(), 2 * tile + 1024) << "more than the tile that changed";
        std::vector<uint8_t> after(tile_array[c.count_after], tile_array[c.count_after] + tile);
        ASSERT_EQ(history_undo(), PART_TILES);
        EXPECT_EQ(numtiles, 200);
        for (int i = 1; i <= 200; i++)
            ASSERT_EQ(tile_array[i][7], i & 0xff) << i;
        ASSERT_EQ(history_redo(), PART_TILES);
        EXPECT_EQ(numtiles, c.count_after);
        EXPECT_EQ(std::memcmp(tile_array[c.count_after], after.data(), tile), 0);
    }
}

// Undo that needs a new tile image and finds no memory changes nothing and can
// be tried again.
TEST_F(History, UndoWithoutMemoryForATileChangesNothing)
{
    make_tile_set(3, 16);
    curtile = 2;
    history_begin(PART_TILES);
    frm5_delete_current();
    history_commit();
    ASSERT_EQ(numtiles, 2);
    fail_nothrow_new_after(0);
    EXPECT_EQ(history_undo(), -1);
    fail_nothrow_new_after(-1);
    EXPECT_EQ(numtiles, 2);
    EXPECT_EQ(tile_array[2][0], 3);
    EXPECT_TRUE(history_can_undo());
    EXPECT_EQ(history_undo(), PART_TILES);
    EXPECT_EQ(numtiles, 3);
    EXPECT_EQ(tile_array[2][0], 2);
}

// A step that copied one tile but found the set's count changed, or a state
// changed behind the history's back, cannot be undone into: the history is
// forgotten instead of putting back a state that never was.
TEST_F(History, AChangeTheStepDidNotCopyForgetsTheHistory)
{
    make_tile_set(3, 16);
    paint(0, 4);
    history_begin_tile(1);
    frm5_delete_current(); // tile 1 goes: more than tile 1's image changed
    history_commit();
    EXPECT_EQ(history_steps(), 0u);
    EXPECT_FALSE(history_can_undo());

    make_tile_set(3, 16);
    history_begin(PART_TILES);
    tile_array[1][0] = 200;
    history_commit();
    numtiles = 2; // no step for this one
    free_tile(tile_array[3]);
    tile_array[3] = nullptr;
    EXPECT_EQ(history_undo(), 0);
    EXPECT_EQ(tile_array[1][0], 200);
    EXPECT_FALSE(history_can_undo());
}

// A whole-map step copies and compares only the columns that were ever written:
// the columns still all cleared stay so (no memory is taken for them), and the
// step holds only the cells that changed.
TEST_F(History, AWholeMapStepLeavesTheColumnsNeverUsedAlone)
{
    clear_all_cells();
    mapinfo[3][5].plane[2] = 8;
    history_begin(PART_MAP);
    clear_all_cells(); // New Map
    mapinfo[150][7].value[0] = 9;
    history_commit();
    for (int x = 0; x < MAP_MAX; x++) {
        if (x == 3 || x == 150)
            continue;
        ASSERT_TRUE(mapinfo.column_cleared(x)) << x;
    }
    EXPECT_LT(history_bytes(), size_t(1024));
    ASSERT_EQ(history_undo(), PART_MAP);
    EXPECT_EQ(mapinfo[3][5].plane[2], 8);
    EXPECT_EQ(mapinfo[150][7].value[0], 0);
    ASSERT_EQ(history_redo(), PART_MAP);
    EXPECT_EQ(mapinfo[3][5].plane[2], 0);
    EXPECT_EQ(mapinfo[150][7].value[0], 9);
}

// A whole-map step over columns that held only cleared cells (read by the map
// screen, a fresh start) keeps no cells at all: undo takes the cells then in
// the map and clears the columns, redo gives the cells back, and again.
TEST_F(History, AWholeMapLoadOverClearedColumnsKeepsNoCells)
{
    clear_all_cells();
    for (int x = 0; x < 20; x++)
        (void)mapinfo[x][0];      // columns in use, all cleared
    mapinfo[190][3].plane[0] = 4; // one column that held a tile
    history_begin(PART_MAP);
    for (int x = 0; x < MAP_MAX; x++)
        for (int y = 0; y < MAP_MAX; y++)
            mapinfo[x][y].plane[x % NUM_PLANES] = 1 + (x + y) % 200;
    mapinfo[5][6].value[25] = -7;
    history_commit();
    EXPECT_LT(history_bytes(), size_t(4096));
    for (int round = 0; round < 2; round++) {
        ASSERT_EQ(history_undo(), PART_MAP);
        // The first undo clears the columns; later ones put cleared cells back.
        for (int x = 0; x < MAP_MAX; x++) {
            if (x != 190 && round == 0) {
                ASSERT_TRUE(mapinfo.column_cleared(x)) << x;
            }
            ASSERT_EQ(mapinfo[x][x].plane[x % NUM_PLANES], 0) << x;
        }
        EXPECT_EQ(mapinfo[190][3].plane[0], 4);
        EXPECT_EQ(mapinfo[190][4].plane[0], 0);
        ASSERT_EQ(history_redo(), PART_MAP);
        for (int x = 0; x < MAP_MAX; x++)
            for (int y = 0; y < MAP_MAX; y++)
                ASSERT_EQ(mapinfo[x][y].plane[x % NUM_PLANES], 1 + (x + y) % 200) << x << "," << y;
        EXPECT_EQ(mapinfo[5][6].value[25], -7);
        EXPECT_EQ(mapinfo[190][3].plane[0], 1 + 193 % 200);
    }
}
