// The mouse wheel on the map screen: a notch scrolls the view one row, with
// Shift one column, under the conditions of "-" / "+" ("<" / ">"), dropping the
// block when the view moves; the selection stays where it was.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "map_screen_fixture.h"
#include "model/state.h"
#include "platform/platform.h"
#include "screens/frm1.h"
#include "scripted_platform.h"

namespace
{

struct WheelCase {
    int map_x, map_y;         // view origin before (1-based)
    std::vector<int> notches; // one wheel step each, positive up
    bool shift;
    int want_x, want_y; // view origin after
    bool moved;         // the block was dropped
};

class MapWheel : public MapScreenTest, public ::testing::WithParamInterface<WheelCase>
{
};

} // namespace

// 32 x 32 tiles with the gap: 18 columns and 12 rows of a 64 x 64 map, so the
// last view origin is column 47, row 53.
TEST_P(MapWheel, ScrollsAsTheButtonsDo)
{
    const WheelCase &c = GetParam();
    mapsize_x = mapsize_y = 64;
    curmap_x = c.map_x;
    curmap_y = c.map_y;
    xchosen = 20;
    ychosen = 20;
    highlight = -1;
    highlight_x1 = highlight_y1 = 20;
    highlight_x2 = highlight_y2 = 22;
    frm1_redraw();

    script::move(320, 240);
    if (c.shift)
        script::key_down(KEY_LSHIFT);
    for (int n : c.notches) {
        script::wheel(n);
        script::wait(1);
    }
    if (c.shift)
        script::key_up(KEY_LSHIFT);
    run();
    EXPECT_EQ(curmap_x, c.want_x);
    EXPECT_EQ(curmap_y, c.want_y);
    EXPECT_EQ(highlight == 0, c.moved);
    EXPECT_EQ(xchosen, 20);
    EXPECT_EQ(ychosen, 20);
    // The screen shows the view as it now is.
    std::vector<unsigned char> shown;
    for (int y = 0; y < 480; y++)
        shown.insert(shown.end(), vscreen->line[y], vscreen->line[y] + 640);
    frm1_redraw();
    for (int y = 0; y < 480; y++)
        ASSERT_EQ(0, std::memcmp(vscreen->line[y], &shown[static_cast<size_t>(y) * 640], 640))
            << "row " << y;
}

INSTANTIATE_TEST_SUITE_P(
    Notches, MapWheel,
    ::testing::Values(WheelCase{1, 1, {-1}, false, 1, 2, true},    // down: a row
                      WheelCase{1, 1, {1}, false, 1, 1, false},    // up at the top: nothing
                      WheelCase{1, 5, {1, 1}, false, 1, 3, true},  // two notches, two rows
                      WheelCase{1, 5, {3}, false, 1, 2, true},     // three in one step
                      WheelCase{1, 2, {5}, false, 1, 1, true},     // stops at the top
                      WheelCase{1, 52, {-1}, false, 1, 53, true},  // to the last row
                      WheelCase{1, 53, {-1}, false, 1, 53, false}, // past it: nothing
                      WheelCase{1, 50, {-9}, false, 1, 53, true},  // stops at the bottom
                      WheelCase{1, 1, {-1}, true, 2, 1, true},     // Shift: a column right
                      WheelCase{3, 1, {2}, true, 1, 1, true},      // Shift up: columns left
                      WheelCase{1, 1, {1}, true, 1, 1, false},     // at the left edge
                      WheelCase{46, 1, {-4}, true, 47, 1, true},   // stops at the last column
                      WheelCase{47, 1, {-1}, true, 47, 1, false}));
