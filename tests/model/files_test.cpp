// The Load Map command maps the cells' memory while its file selector is open:
// that changes no cell (a cleared column still reads as cleared), and the load
// after it, or a failed one, behaves as without it.
#include <gtest/gtest.h>

#include <cstring>

#include "model/files.h"
#include "model/state.h"
#include "test_support.h"

TEST(MapLoadPrepare, ChangesNoCellAndTheLoadAfterItIsTheSame)
{
    std::string dir = make_temp_dir();
    clear_all_cells();
    mapsize_x = mapsize_y = MAP_MAX;
    for (int x = 0; x < MAP_MAX; x++)
        mapinfo[x][x].plane[x % NUM_PLANES] = x + 1;
    ASSERT_EQ(map_write_file(dir + "/big.mp"), 0);

    clear_all_cells();
    mapsize_x = mapsize_y = 64;
    mapinfo[3][3].plane[0] = 5;
    map_load_prepare();
    map_load_prepared();
    EXPECT_EQ(mapinfo[3][3].plane[0], 5);
    EXPECT_EQ(mapinfo[150][10].plane[0], 0);
    EXPECT_EQ(mapinfo[150][10].flag[0], 'a');
    EXPECT_STREQ(mapinfo[150][10].string, "(null)");

    // A cancelled selector, then a load that fails: nothing changes.
    map_load_prepare();
    map_load_prepared();
    EXPECT_EQ(map_read_file(dir + "/missing.mp"), MAP_CANNOT_OPEN);
    EXPECT_EQ(mapsize_x, 64);
    EXPECT_EQ(mapinfo[3][3].plane[0], 5);

    map_load_prepare();
    map_load_prepared();
    ASSERT_EQ(map_read_file(dir + "/big.mp"), MAP_OK);
    EXPECT_EQ(mapsize_x, MAP_MAX);
    EXPECT_EQ(mapinfo[3][3].plane[3], 4);
    EXPECT_EQ(mapinfo[3][3].plane[0], 0);
    EXPECT_EQ(mapinfo[191][191].plane[1], 192);
    clear_all_cells();
    mapsize_x = mapsize_y = 64;
}
