// The map screen's all-planes view (L) and cell markers (D): the planes laid
// bottom up with index 0 of the upper ones see-through, the current plane on
// top and the planes above it hidden; the dot on cells with attributes; and the
// single-plane picture again, pixel for pixel, once both are off.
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

const int T = 8; // tile size of the fixture

// Pixel (x, y) of the three fixture tiles. Tile 1 has no index 0 at all; tiles 2
// and 3 are see-through in different places, and their colours depend on x and
// y so that a pixel drawn at the wrong place shows.
int fixture_pixel(int t, int x, int y)
{
    switch (t) {
    case 1:
        return 10 + x;
    case 2:
        return (x + 2 * y) % 3 == 0 ? 0 : 20 + x;
    case 3:
        return y < 4 && x < 6 ? 30 + y : 0;
    default: // tile 4: a lower plane's see-through pixels show as index 0
        return x == y ? 0 : 40;
    }
}

struct Screen {
    std::vector<unsigned char> px;
    Screen()
    {
        for (int y = 0; y < 480; y++)
            px.insert(px.end(), vscreen->line[y], vscreen->line[y] + 640);
    }
    int at(int x, int y) const { return px[static_cast<size_t>(y) * 640 + x]; }
};

class MapView : public MapScreenTest
{
  protected:
    void SetUp() override
    {
        MapScreenTest::SetUp();
        frm1_allplanes = frm1_markers = 0;
        tilesize_x = tilesize_y = T;
        free_tile(tile_array[1]);
        for (int t = 1; t <= 4; t++) {
            tile_array[t] = new_tile();
            for (int x = 0; x < T; x++)
                for (int y = 0; y < T; y++)
                    tile_array[t][x * T + y] = static_cast<unsigned char>(fixture_pixel(t, x, y));
        }
        numtiles = 4;
        curtile = 1;
        mapsize_x = mapsize_y = 64;
        xchosen = ychosen = 30; // the cursor away from the fixture's cells
    }
    void TearDown() override
    {
        frm1_allplanes = frm1_markers = 0;
        MapScreenTest::TearDown();
    }

    // The cells of the fixture, on row 0: planes 1, 2 and 3 (0 = no tile).
    struct Stack {
        int planes[3];
    };
    static const std::vector<Stack> &stacks()
    {
        static const std::vector<Stack> s = {
            {{1, 2, 3}}, // all three
            {{0, 2, 3}}, // nothing at the bottom: dark shows through
            {{1, 0, 3}}, // a gap in the middle
            {{1, 3, 0}}, // nothing on top
            {{4, 2, 0}}, // the bottom plane's index 0 is drawn as it is
            {{2, 1, 3}}, // an opaque tile in the middle hides plane 1
            {{1, 9, 2}}, // a number above numtiles shows nothing
            {{0, 0, 0}},
        };
        return s;
    }
    static void place_stacks()
    {
        for (size_t c = 0; c < stacks().size(); c++)
            for (int p = 0; p < 3; p++)
                mapinfo[static_cast<int>(c)][0].plane[p] = stacks()[c].planes[p];
    }
    // What the all-planes view shows at pixel (x, y) of stack s with the current
    // plane `top` (0-based): the lowest plane as the single-plane view draws it,
    // then each higher one up to `top` where its pixel is not index 0.
    static int expected(const Stack &s, int top, int x, int y)
    {
        auto tile = [](int t) { return t >= 1 && t <= numtiles ? t : 0; };
        int v = tile(s.planes[0]) ? fixture_pixel(s.planes[0], x, y) : DARK_COLOR;
        for (int p = 1; p <= top && p < 3; p++)
            if (tile(s.planes[p]) && fixture_pixel(s.planes[p], x, y) != 0)
                v = fixture_pixel(s.planes[p], x, y);
        return v;
    }
    static int cell_x(int c) { return xvalue + c * (T + grid); }
    static int cell_y(int r) { return yvalue + r * (T + grid); }
    static bool in_stack_cell(int x, int y)
    {
        int n = static_cast<int>(stacks().size());
        return y >= cell_y(0) && y < cell_y(0) + T && x >= cell_x(0) && x < cell_x(n - 1) + T &&
               (x - cell_x(0)) % (T + grid) < T;
    }
};

} // namespace

// Every pixel of every fixture cell as the planes laid bottom up give it, for
// each current plane and both gaps; everything else on the screen as the
// single-plane picture shows it.
TEST_F(MapView, AllPlanesLaysThePlanesUpToTheCurrentOne)
{
    for (int gap : {1, 0})
        for (int top = 0; top < 4; top++) {
            SCOPED_TRACE(testing::Message() << "gap " << gap << ", current plane " << top + 1);
            grid = gap;
            curdepth = top;
            place_stacks();
            frm1_allplanes = 0;
            frm1_redraw();
            Screen single;
            frm1_allplanes = 1;
            frm1_redraw();
            for (size_t c = 0; c < stacks().size(); c++)
                for (int y = 0; y < T; y++)
                    for (int x = 0; x < T; x++)
                        ASSERT_EQ(getpixel(vscreen, cell_x(static_cast<int>(c)) + x, cell_y(0) + y),
                                  expected(stacks()[c], top, x, y))
                            << "stack " << c << " pixel " << x << "," << y;
            for (int y = 0; y < 480; y++)
                for (int x = 0; x < 640; x++)
                    if (!in_stack_cell(x, y)) {
                        ASSERT_EQ(getpixel(vscreen, x, y), single.at(x, y)) << x << "," << y;
                    }
        }
}

// L and D through the main loop: each toggles its view; with both off again the
// picture is the single-plane one, pixel for pixel; the edits still act on the
// current plane only.
TEST_F(MapView, KeysToggleTheViewsAndBackGivesTheSinglePlanePicture)
{
    place_stacks();
    mapinfo[2][0].flag[3] = 'D';
    curdepth = 1;
    frm1_redraw();
    Screen single;

    script::tap(KEY_L, 'l');
    script::tap(KEY_D, 'd');
    run();
    EXPECT_EQ(frm1_allplanes, 1);
    EXPECT_EQ(frm1_markers, 1);
    EXPECT_EQ(getpixel(vscreen, cell_x(0) + 2, cell_y(0) + 1), 22); // plane 2 over plane 1
    EXPECT_EQ(getpixel(vscreen, cell_x(0) + 1, cell_y(0) + 1), 11); // plane 1 beneath
    EXPECT_EQ(getpixel(vscreen, cell_x(2), cell_y(0)), LIGHT_COLOR);

    // Space paints plane 2 of the selected cell, whatever is shown.
    xchosen = 3;
    ychosen = 0;
    script::reset();
    script::tap(KEY_SPACE, ' ');
    run();
    EXPECT_EQ(mapinfo[3][0].plane[0], 1);
    EXPECT_EQ(mapinfo[3][0].plane[1], 1);
    EXPECT_EQ(mapinfo[3][0].plane[2], 0);
    mapinfo[3][0].plane[1] = 3;
    xchosen = ychosen = 30;

    script::reset();
    script::tap(KEY_L, 'l');
    script::tap(KEY_D, 'd');
    run();
    EXPECT_EQ(frm1_allplanes, 0);
    EXPECT_EQ(frm1_markers, 0);
    Screen back;
    EXPECT_EQ(back.px, single.px);
}

// The marker: a 2 x 2 LIGHT_COLOR dot at the top-left of exactly the cells whose
// flags, values or string differ from a cleared cell; tiles do not count. Both
// views show it.
TEST_F(MapView, MarkersOnExactlyTheCellsWithAttributes)
{
    struct Change {
        int col;
        void (*apply)(MapCell &);
    } changes[] = {
        {1, [](MapCell &c) { c.flag[0] = 'A'; }},
        {3, [](MapCell &c) { c.flag[25] = 'Z'; }},
        {4, [](MapCell &c) { c.value[0] = 1; }},
        {6, [](MapCell &c) { c.value[25] = -5; }},
        {7, [](MapCell &c) { std::strcpy(c.string, "door"); }},
        {9, [](MapCell &c) { c.string[0] = '\0'; }},
    };
    for (const Change &ch : changes)
        ch.apply(mapinfo[ch.col][2]);
    for (int c = 0; c < 12; c++)
        mapinfo[c][2].plane[0] = c % 2 ? 1 : 0; // tiles alone make no marker
    mapinfo[5][2].plane[4] = 2;

    for (int planes : {0, 1})
        for (int gap : {1, 0}) {
            SCOPED_TRACE(testing::Message() << "all planes " << planes << ", gap " << gap);
            grid = gap;
            frm1_allplanes = planes;
            frm1_markers = 0;
            frm1_redraw();
            Screen plain;
            frm1_markers = 1;
            frm1_redraw();
            std::vector<bool> marked(12, false);
            for (const Change &ch : changes)
                marked[static_cast<size_t>(ch.col)] = true;
            int differing = 0;
            for (int y = 0; y < 480; y++)
                for (int x = 0; x < 640; x++)
                    differing += getpixel(vscreen, x, y) != plain.at(x, y);
            for (int c = 0; c < 12; c++) {
                int cx = cell_x(c), cy = cell_y(2);
                for (int dy = 0; dy < 2; dy++)
                    for (int dx = 0; dx < 2; dx++)
                        EXPECT_EQ(getpixel(vscreen, cx + dx, cy + dy),
                                  marked[static_cast<size_t>(c)] ? LIGHT_COLOR
                                                                 : plain.at(cx + dx, cy + dy))
                            << "cell " << c;
                EXPECT_EQ(getpixel(vscreen, cx + 2, cy), plain.at(cx + 2, cy)) << "cell " << c;
                EXPECT_EQ(getpixel(vscreen, cx, cy + 2), plain.at(cx, cy + 2)) << "cell " << c;
            }
            EXPECT_EQ(differing, 6 * 4) << "only the dots differ";
        }
}

// At 4 x 4, with the gap off, every cell of a full view holding ten planes.
TEST_F(MapView, SmallTilesFullViewAllPlanes)
{
    tilesize_x = tilesize_y = 4;
    grid = 0;
    for (int t = 1; t <= 4; t++)
        for (int x = 0; x < 4; x++)
            for (int y = 0; y < 4; y++)
                tile_array[t][x * 4 + y] = static_cast<unsigned char>(x == t - 1 ? 50 + t : 0);
    for (int c = 0; c < 192; c++)
        for (int r = 0; r < 192; r++)
            for (int p = 0; p < NUM_PLANES; p++)
                mapinfo[c][r].plane[p] = (p + c + r) % 5; // 0 now and then
    mapsize_x = mapsize_y = 192;
    curdepth = 9;
    current_open = 0;
    frm1_allplanes = 1;
    frm1_redraw();
    ASSERT_EQ(totalcount_x, 151);
    ASSERT_EQ(totalcount_y, 102);
    for (int r = 0; r < totalcount_y; r += 7)
        for (int c = 0; c < totalcount_x; c += 5)
            for (int x = 0; x < 4; x++)
                for (int y = 0; y < 4; y++) {
                    // column x shows the highest plane holding tile x + 1, else dark
                    // (plane 1's tile, when it has one, draws its index 0 too)
                    const MapCell &cell = mapinfo[c][r];
                    int want =
                        cell.plane[0] ? (x == cell.plane[0] - 1 ? 50 + x + 1 : 0) : DARK_COLOR;
                    for (int p = 1; p < NUM_PLANES; p++)
                        if (cell.plane[p] == x + 1)
                            want = 50 + x + 1;
                    if (c == xchosen && r == ychosen)
                        continue;
                    ASSERT_EQ(getpixel(vscreen, xvalue + c * 4 + x, yvalue + r * 4 + y), want)
                        << c << "," << r << " pixel " << x << "," << y;
                }
}
