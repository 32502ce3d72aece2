// The map's cells: cleared columns take their cleared cells at first use.
#include <gtest/gtest.h>

#include <cstring>

#include "model/state.h"

namespace
{

bool is_cleared(MapCell &cell)
{
    MapCell cleared;
    clear_cell(cleared);
    return std::memcmp(&cell, &cleared, sizeof cell) == 0;
}

} // namespace

TEST(MapCells, ClearingForgetsEditsInUsedAndUnusedColumnsAndKeepsLaterEdits)
{
    clear_all_cells();
    mapinfo[0][0].plane[3] = 7;
    mapinfo[191][191].flag[2] = 'C';
    std::strcpy(mapinfo[100][5].string, "door");
    EXPECT_EQ(mapinfo[0][0].plane[3], 7);
    EXPECT_EQ(mapinfo[191][191].flag[2], 'C');
    EXPECT_STREQ(mapinfo[100][5].string, "door");
    EXPECT_TRUE(is_cleared(mapinfo[0][1])); // the rest of a used column

    clear_all_cells();
    for (int x : {0, 1, 100, 191})
        for (int y : {0, 5, 191})
            EXPECT_TRUE(is_cleared(mapinfo[x][y])) << x << "," << y;

    // An edit made after the clear stays through further reads of its column.
    mapinfo[1][2].value[25] = -4;
    EXPECT_EQ(mapinfo[1][0].value[25], 0);
    EXPECT_EQ(mapinfo[1][2].value[25], -4);
}
