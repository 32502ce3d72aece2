// The edge sets' rules over small fixture maps, for both sets: each fixture is
// painted (cells become members) or cleared, the members around the touched
// cells are drawn again, and every cell of the map is checked against the rule
// worked out here from the membership grid alone (cells beyond the map are
// members; the 47-tile set's corners count only with both edges beside them).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/edges.h"
#include "model/state.h"

namespace
{

// The fixture's cells, row by row: '#' a member (some tile of the set), '.'
// empty, 'w' a wall (a tile just past the set; 'v' just before it), 'P' a cell
// the action paints (it becomes a member), 'Z' a cell the action clears.
struct Case {
    const char *name;
    std::vector<std::string> rows;
};

const Case cases[] = {
    {"single", {".....", ".....", "..P..", ".....", "....."}},
    {"block", {".....", ".PPP.", ".PPP.", ".PPP.", "....."}},
    {"line", {"......", ".PPPP.", "......", "......"}},
    {"l_with_inner_corner", {"......", ".P....", ".P....", ".PPPP.", "......"}},
    // A member on the map's edge and one in its corner: the border is not drawn there.
    {"edge_and_corner", {"P....", ".....", "..P..", "....P"}},
    {"edge_row", {"PPPPP", ".....", "....."}},
    {"remove_centre", {".....", ".###.", ".#Z#.", ".###.", "....."}},
    {"remove_from_edge", {"#####", "##Z##", "#####"}},
    // A fill of the floor of a walled room: the members outside the walls keep
    // their tiles, the walls stay as they are.
    {"fill_walled",
     {"#########", "#wwwwww##", "#wPPPPw##", "#wPPwPw##", "#wPPPPw.#", "#wwvwww##", "#########"}},
    {"diagonal_gap", {"......", ".PP...", ".PP...", "...##.", "...##.", "......"}},
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

const int FIRST = 5;
const int PLANE = 2;

// The rule from the membership grid, as written for people: the four edges
// for the 16-tile set; for the 47-tile set the eight neighbours, corners only
// between two members, then the place of the value in the list of 47.
int expected_tile(const std::vector<std::vector<bool>> &member, int w, int h, int count, int x,
                  int y)
{
    auto m = [&](int dx, int dy) {
        int cx = x + dx, cy = y + dy;
        return cx < 0 || cy < 0 || cx >= w || cy >= h || member[cx][cy];
    };
    if (count == 16)
        return FIRST + 1 * m(0, -1) + 2 * m(1, 0) + 4 * m(0, 1) + 8 * m(-1, 0);
    bool up = m(0, -1), right = m(1, 0), down = m(0, 1), left = m(-1, 0);
    int v = 1 * up + 4 * right + 16 * down + 64 * left;
    v += 2 * (up && right && m(1, -1));
    v += 8 * (down && right && m(1, 1));
    v += 32 * (down && left && m(-1, 1));
    v += 128 * (up && left && m(-1, -1));
    const int list[47] = {0,   1,   4,   5,   7,   16,  17,  20,  21,  23,  28,  29,
                          31,  64,  65,  68,  69,  71,  80,  81,  84,  85,  87,  92,
                          93,  95,  112, 113, 116, 117, 119, 124, 125, 127, 193, 197,
                          199, 209, 213, 215, 221, 223, 241, 245, 247, 253, 255};
    for (int i = 0; i < 47; i++)
        if (list[i] == v)
            return FIRST + i;
    ADD_FAILURE() << "value " << v << " is none of the 47";
    return -1;
}

class EdgeRule : public ::testing::TestWithParam<std::tuple<int, Case>>
{
};

TEST_P(EdgeRule, EveryCellFollowsTheRuleAroundTheTouchedCells)
{
    const int count = std::get<0>(GetParam());
    const Case &c = std::get<1>(GetParam());
    const int h = int(c.rows.size()), w = int(c.rows[0].size());
    clear_all_cells();
    mapsize_x = w;
    mapsize_y = h;

    // Members start on tiles of the set the rule would not give them, so a
    // member left out of the redraw shows; the other planes hold markers.
    std::vector<uint8_t> mask(size_t(w) * h, 0);
    std::vector<std::vector<int>> before(w, std::vector<int>(h));
    std::vector<std::vector<bool>> member(w, std::vector<bool>(h));
    EdgeCells touched{w, h, -1, -1, mask.data()};
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            char k = c.rows[y][x];
            int t = k == '#'   ? FIRST + (x * 7 + y * 3) % count
                    : k == 'P' ? FIRST + count - 1
                    : k == 'w' ? FIRST + count
                    : k == 'v' ? FIRST - 1
                               : 0;
            mapinfo[x][y].plane[PLANE] = t;
            mapinfo[x][y].plane[PLANE - 1] = 1000 + x;
            mapinfo[x][y].plane[PLANE + 1] = FIRST; // a member of the set on another plane
            member[x][y] = k == '#' || k == 'P';
            if (k == 'P' || k == 'Z') {
                mask[size_t(y) * w + x] = 1;
                touched.x1 = std::min(touched.x1, x);
                touched.y1 = std::min(touched.y1, y);
                touched.x2 = std::max(touched.x2, x);
                touched.y2 = std::max(touched.y2, y);
            }
            if (k == 'P')
                mapinfo[x][y].plane[PLANE] = FIRST; // the action: the cell becomes a member
            if (k == 'Z')
                mapinfo[x][y].plane[PLANE] = 0;
            before[x][y] = mapinfo[x][y].plane[PLANE];
        }
    // The rectangle is the touched cells' bounds: the mask is over it.
    std::vector<uint8_t> bounded;
    for (int y = touched.y1; y <= touched.y2; y++)
        for (int x = touched.x1; x <= touched.x2; x++)
            bounded.push_back(mask[size_t(y) * w + x]);
    touched.mask = bounded.data();

    edges_redraw(PLANE, FIRST, count, touched);

    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            bool near = false;
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++) {
                    int tx = x + dx, ty = y + dy;
                    if (tx >= 0 && ty >= 0 && tx < w && ty < h &&
                        (c.rows[ty][tx] == 'P' || c.rows[ty][tx] == 'Z'))
                        near = true;
                }
            int want =
                near && member[x][y] ? expected_tile(member, w, h, count, x, y) : before[x][y];
            EXPECT_EQ(mapinfo[x][y].plane[PLANE], want) << "cell " << x << "," << y;
            EXPECT_EQ(mapinfo[x][y].plane[PLANE - 1], 1000 + x);
            EXPECT_EQ(mapinfo[x][y].plane[PLANE + 1], FIRST);
            if (member[x][y] && near) {
                EXPECT_EQ(mapinfo[x][y].plane[PLANE], edges_tile(PLANE, FIRST, count, x, y));
            }
        }
    mapsize_x = mapsize_y = MAP_MAX;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EdgeRule,
                         ::testing::Combine(::testing::Values(16, 47), ::testing::ValuesIn(cases)),
                         [](const auto &info) {
                             return std::string(std::get<1>(info.param).name) + "_" +
                                    std::to_string(std::get<0>(info.param));
                         });

// A few places by name, so the table above cannot agree with a wrong rule.
TEST(EdgeRules, KnownPlaces)
{
    EXPECT_EQ(edges_blob_index(0), 0);
    EXPECT_EQ(edges_blob_index(255), 46);
    EXPECT_EQ(edges_blob_index(BLOB_UP_RIGHT), 0); // a corner alone does not count
    EXPECT_EQ(edges_blob_index(BLOB_UP | BLOB_RIGHT), 3);
    EXPECT_EQ(edges_blob_index(BLOB_UP | BLOB_UP_RIGHT | BLOB_RIGHT), 4);
    EXPECT_EQ(edges_blob_index(255 & ~BLOB_UP), 31); // 124: the top edge and both its corners go
    for (int i = 0; i < EDGES_47; i++)
        EXPECT_EQ(edges_blob_index(edges_blob_values[i]), i);

    clear_all_cells();
    mapsize_x = mapsize_y = 8;
    // The 3 x 3 block's centre: 15 in the 16-tile set, 255 (the last) in the 47.
    for (int x = 2; x <= 4; x++)
        for (int y = 2; y <= 4; y++)
            mapinfo[x][y].plane[0] = FIRST;
    EXPECT_EQ(edges_tile(0, FIRST, EDGES_16, 3, 3), FIRST + 15);
    EXPECT_EQ(edges_tile(0, FIRST, EDGES_47, 3, 3), FIRST + 46);
    EXPECT_EQ(edges_tile(0, FIRST, EDGES_16, 2, 2), FIRST + EDGE_RIGHT + EDGE_DOWN);
    // The map's corner cell: left and up are beyond the map, so members.
    mapinfo[0][0].plane[0] = FIRST;
    EXPECT_EQ(edges_tile(0, FIRST, EDGES_16, 0, 0), FIRST + EDGE_UP + EDGE_LEFT);
    EXPECT_TRUE(edges_member(0, FIRST, EDGES_16, -1, 3));
    EXPECT_TRUE(edges_member(0, FIRST, EDGES_16, 3, 8));
    EXPECT_FALSE(edges_member(0, FIRST, EDGES_16, 1, 1));
    mapsize_x = mapsize_y = MAP_MAX;
}

} // namespace
