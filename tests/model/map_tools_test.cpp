// The fill and replace regions on their own: read without making a cleared
// column, cut to the map and the area, none from a cell outside them.
#include <gtest/gtest.h>

#include <vector>

#include "model/map_tools.h"
#include "model/state.h"

TEST(MapTools, RegionsReadClearedColumnsWithoutMakingThemAndStayInsideTheMap)
{
    clear_all_cells();
    mapsize_x = 192;
    mapsize_y = 192;
    EXPECT_EQ(map_fill_region(4, 10, 20, map_area_whole()).size(), 192u * 192u);
    EXPECT_EQ(map_replace_region(4, 10, 20, map_area_whole()).size(), 192u * 192u);
    for (int x = 0; x < MAP_MAX; x++)
        ASSERT_TRUE(mapinfo.column_cleared(x)) << x;

    mapsize_x = 5;
    mapsize_y = 4;
    mapinfo[2][1].plane[4] = 3;
    // An area reaching past the map is cut to it; row by row from the top.
    const std::vector<MapPos> cells = map_replace_region(4, 0, 0, {-3, -3, 50, 50});
    ASSERT_EQ(cells.size(), 19u);
    EXPECT_EQ(cells.front(), (MapPos{0, 0}));
    EXPECT_EQ(cells[1], (MapPos{1, 0}));
    EXPECT_EQ(cells.back(), (MapPos{4, 3}));
    EXPECT_EQ(map_fill_region(4, 2, 1, map_area_whole()), (std::vector<MapPos>{{2, 1}}));
    // A start outside the area or the map: nothing.
    EXPECT_TRUE(map_fill_region(4, 0, 0, {1, 1, 3, 3}).empty());
    EXPECT_TRUE(map_replace_region(4, 5, 0, map_area_whole()).empty());
    EXPECT_TRUE(map_fill_region(4, 0, 4, map_area_whole()).empty());
    clear_all_cells();
    mapsize_x = mapsize_y = 64;
}
