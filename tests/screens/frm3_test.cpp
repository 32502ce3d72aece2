// The tile image editor as a person uses it: painting with both buttons on cells
// of several shapes, the colour strips and the palette grid, the mirrors, Undo,
// leaving with its question, stepping through the set, what a cancelled or failed
// Load leaves, Save, and opening it from the map screen.
#include "frm3_fixture.h"

#include <sys/stat.h>

#include "formats/pcx.h"
#include "test_support.h"

namespace
{

struct PaintCase {
    int tx, ty;
    int px, py; // screen point clicked
    int button; // 1 left, 2 right, 3 both
    int cx, cy; // the pixel expected to change, or -1 for none
};

class PaintAt : public TileEditorTest, public ::testing::WithParamInterface<PaintCase>
{
};

} // namespace

// Each cell is hit over exactly its drawn rectangle: its last column and row
// belong to it, the next pixel to its neighbour, and the grid's far edge to none.
TEST_P(PaintAt, PaintsOnlyTheCellUnderThePointer)
{
    const PaintCase &c = GetParam();
    make_tiles(c.tx, c.ty, 1);
    curcol_lb = 200;
    curcol_rb = 201;
    script::wait(2);
    click(c.px, c.py, c.button);
    done();
    if (c.cx >= 0)
        answer_yes();
    ASSERT_TRUE(run_editor());
    EXPECT_EQ(script::steps_left(), 0) << "leaving asked only when something changed";

    std::vector<unsigned char> want = pattern_bytes(1);
    if (c.cx >= 0)
        want[c.cx * c.ty + c.cy] = c.button == 1 ? 200 : 201; // with both, the right one last
    EXPECT_EQ(tile_bytes(1), want);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, PaintAt,
    ::testing::Values(
        // 32 x 32: cells of 10 x 10; (139, 59) is the last pixel of cell (0, 0)
        PaintCase{32, 32, 139, 59, 1, 0, 0}, PaintCase{32, 32, 140, 59, 2, 1, 0},
        PaintCase{32, 32, 449, 369, 3, 31, 31}, PaintCase{32, 32, 450, 200, 1, -1, -1},
        // 16 x 32: cells 20 wide and 10 high
        PaintCase{16, 32, 149, 69, 1, 0, 1}, PaintCase{16, 32, 150, 70, 2, 1, 2},
        // 48 x 48: cells of 6 x 6, the grid ends at (417, 337)
        PaintCase{48, 48, 417, 337, 1, 47, 47}, PaintCase{48, 48, 418, 300, 1, -1, -1},
        PaintCase{48, 48, 300, 338, 2, -1, -1},
        // 64 x 4 and 4 x 64: 5 x 80 and 80 x 5
        PaintCase{64, 4, 134, 129, 2, 0, 0}, PaintCase{4, 64, 210, 55, 1, 1, 1}));

// The painted cell is filled on screen at once, and Undo takes the painting back
// so that leaving asks nothing and puts back exactly what was beneath.
TEST_F(TileEditorTest, PaintThenUndoLeavesNothingChanged)
{
    make_tiles(32, 32, 1);
    std::vector<unsigned char> before = screen_copy();
    curcol_lb = 9;
    script::wait(2);
    click(cell_x(3) + 5, cell_y(4) + 5);
    key(KEY_U);
    done();
    ASSERT_TRUE(run_editor()) << "no question after Undo";
    EXPECT_EQ(tile_bytes(1), pattern_bytes(1));
    EXPECT_EQ(differing(screen_copy(), before), 0);

    script::reset();
    script::wait(2);
    click(cell_x(3) + 5, cell_y(4) + 5);
    ASSERT_FALSE(run_editor());
    EXPECT_EQ(screen(cell_x(3), cell_y(4)), 9);
    EXPECT_EQ(screen(cell_x(3) + 9, cell_y(4) + 9), 9);
    EXPECT_EQ(screen(cell_x(4), cell_y(4)), pattern(1, 4, 4));
}

// "Done" then "No" gives back the tile as it was on entry.
TEST_F(TileEditorTest, DoneThenNoPutsTheBaselineBack)
{
    make_tiles(32, 32, 1);
    script::wait(2);
    click(cell_x(0) + 1, cell_y(0) + 1, 1);
    click(cell_x(5) + 1, cell_y(6) + 1, 2);
    done();
    answer_no();
    ASSERT_TRUE(run_editor());
    EXPECT_EQ(script::steps_left(), 0);
    EXPECT_EQ(tile_bytes(1), pattern_bytes(1));
}

// Mirrors keep every pixel (index 0 too, which a sprite flip would drop), and
// work on a tile that is not square; each twice gives the tile back.
TEST_F(TileEditorTest, MirrorsOnANonSquareTile)
{
    make_tiles(16, 8, 1);
    tile_array[1][0] = 0; // (0, 0)
    tile_array[1][3 * 8 + 7] = 0;
    std::vector<unsigned char> start = tile_bytes(1);
    auto at = [&](int x, int y) { return start[x * 8 + y]; };

    script::wait(2);
    key(KEY_H);
    ASSERT_FALSE(run_editor());
    for (int x = 0; x < 16; x++)
        for (int y = 0; y < 8; y++)
            ASSERT_EQ(pixel(1, x, y), at(15 - x, y)) << x << "," << y;
    EXPECT_EQ(pixel(1, 15, 0), 0);
    // the grid is repainted: cell (0, 0) shows old column 15
    EXPECT_EQ(screen(cell_x(0), cell_y(0)), at(15, 0));

    std::memcpy(tile_array[1], start.data(), start.size());
    script::reset();
    script::wait(2);
    key(KEY_V);
    ASSERT_FALSE(run_editor());
    for (int x = 0; x < 16; x++)
        for (int y = 0; y < 8; y++)
            ASSERT_EQ(pixel(1, x, y), at(x, 7 - y)) << x << "," << y;
    EXPECT_EQ(pixel(1, 3, 0), 0);

    std::memcpy(tile_array[1], start.data(), start.size());
    script::reset();
    script::wait(2);
    for (int k : {KEY_H, KEY_V, KEY_H, KEY_V})
        key(k);
    done(); // nothing differs: no question
    ASSERT_TRUE(run_editor());
    EXPECT_EQ(tile_bytes(1), start);
}

// "[" at 0 stays at 0 (its two upper swatches show the panel colour), "]", "<"
// and ">" step by one within 0..255; the strips follow.
TEST_F(TileEditorTest, ColourStrips)
{
    make_tiles(32, 32, 1);
    curcol_lb = 0;
    curcol_rb = 254;
    script::wait(2);
    key(KEY_OPENBRACE);
    click(500, 340); // ">"
    click(500, 340);
    click(500, 270); // "<"
    key(KEY_STOP);
    key(KEY_STOP);
    ASSERT_FALSE(run_editor());
    EXPECT_EQ(curcol_lb, 0);
    EXPECT_EQ(curcol_rb, 255);
    EXPECT_EQ(screen(470, 286), MEDIUM_COLOR);
    EXPECT_EQ(screen(470, 296), MEDIUM_COLOR);
    EXPECT_EQ(screen(470, 306), 0);
    EXPECT_EQ(screen(470, 316), 1);
    EXPECT_EQ(screen(500, 286), 253);
    EXPECT_EQ(screen(500, 306), 255);
    EXPECT_EQ(screen(500, 316), MEDIUM_COLOR);
    EXPECT_EQ(screen(467, 303), BLACK_COLOR);
    EXPECT_EQ(screen(508, 310), LIGHT_COLOR);

    script::reset();
    script::wait(2);
    click(470, 340); // "]"
    key(KEY_CLOSEBRACE);
    key(KEY_COMMA);
    ASSERT_FALSE(run_editor());
    EXPECT_EQ(curcol_lb, 2);
    EXPECT_EQ(curcol_rb, 254);
}

// The palette grid: indices run down the columns; the left button picks the left
// colour, the right button the right one; the frames mark both.
TEST_F(TileEditorTest, PaletteGridPicksColours)
{
    make_tiles(32, 32, 1);
    script::wait(2);
    key(KEY_C);
    click(285 + 2 * 11 + 4, 115 + 3 * 11 + 4, 1);   // column 2, row 3
    click(285 + 15 * 11 + 9, 115 + 15 * 11 + 9, 2); // the last swatch, at its frame's edge
    ASSERT_FALSE(run_editor());                     // runs out with the grid open
    EXPECT_EQ(curcol_lb, 35);
    EXPECT_EQ(curcol_rb, 255);
    EXPECT_EQ(screen(285 + 11 + 4, 115 + 4), 16);
    EXPECT_EQ(screen(285 + 22 - 1, 115 + 33 + 3), BLACK_COLOR); // frame of 35
    EXPECT_EQ(screen(285 + 165 + 9, 115 + 165), LIGHT_COLOR);   // frame of 255
    EXPECT_EQ(screen(285 + 11 - 1, 115 + 3), MEDIUM_COLOR);     // frame of 16
    for (const Widget *w : {&frm3_obj1, &frm3_obj2, &frm3_obj4, &frm3_obj5})
        EXPECT_EQ(screen(w->x1, w->y1), MEDIUM_COLOR) << w->caption << " blanked";

    // Ok puts back what the grid covered and the colour strips follow
    script::reset();
    script::wait(2);
    ASSERT_FALSE(run_editor());
    std::vector<unsigned char> editor = screen_copy();
    script::reset();
    script::wait(2);
    key(KEY_C);
    key(KEY_ENTER, 13);
    ASSERT_FALSE(run_editor());
    EXPECT_EQ(differing(screen_copy(), editor), 0);
    int x1, y1, x2, y2;
    script::pointer_range(x1, y1, x2, y2);
    EXPECT_EQ(x1 * 1000 + y1, 125045);
    EXPECT_EQ(x2 * 1000 + y2, 526375);
}

namespace
{

struct NextTileCase {
    bool keep; // the answer to the question about tile 5
};

class StepNext : public TileEditorTest, public ::testing::WithParamInterface<NextTileCase>
{
};

} // namespace

// Painting tile 5, then keypad plus, asks about tile 5; after either answer
// tile 6 is current and both the grid and the current-tile panel show it.
TEST_P(StepNext, AsksAboutTheTileLeftThenShowsTheNext)
{
    make_tiles(32, 32, 6, 5);
    curcol_lb = 250;
    script::wait(2);
    click(cell_x(2) + 1, cell_y(2) + 1);
    key(KEY_PLUS_PAD);
    if (GetParam().keep)
        answer_yes();
    else
        answer_no();
    script::wait(2);
    ASSERT_FALSE(run_editor());
    EXPECT_EQ(curtile, 6);
    EXPECT_EQ(pixel(5, 2, 2), GetParam().keep ? 250 : pattern(5, 2, 2));
    EXPECT_EQ(screen(cell_x(2), cell_y(2)), pattern(6, 2, 2));
    EXPECT_EQ(screen(574 + 2, 399 + 2), pattern(6, 2, 2)); // panel: tile at (590 - 16, 415 - 16)
    EXPECT_EQ(tile_bytes(6), pattern_bytes(6));
}

INSTANTIATE_TEST_SUITE_P(Answers, StepNext,
                         ::testing::Values(NextTileCase{true}, NextTileCase{false}));

// Back with keypad minus (no question: nothing changed), and at either end of
// the set the same tile stays current. A new tile gets its own baseline: Undo
// on it gives back that tile, not the one edited before.
TEST_F(TileEditorTest, StepsBackAndStopsAtTheEnds)
{
    make_tiles(32, 32, 3, 3);
    curcol_lb = 250;
    script::wait(2);
    key(KEY_PLUS_PAD); // already the last
    key(KEY_MINUS_PAD);
    key(KEY_MINUS_PAD);
    key(KEY_MINUS_PAD); // already the first
    click(cell_x(0) + 1, cell_y(0) + 1);
    key(KEY_U);
    done();
    ASSERT_TRUE(run_editor());
    EXPECT_EQ(script::steps_left(), 0);
    EXPECT_EQ(curtile, 1);
    for (int t = 1; t <= 3; t++)
        EXPECT_EQ(tile_bytes(t), pattern_bytes(t)) << t;
}

// A cancelled Load, a failed Load and a Save take no new snapshot: Undo still
// returns to the tile as it was on entry, and leaving still asks.
TEST_F(TileEditorTest, CancelledFailedLoadAndSaveKeepUndoAndTheQuestion)
{
    make_tiles(32, 32, 1);
    write_file(dir + "/bad.pcx", std::string(200, 'x'));
    curcol_lb = 77;
    script::wait(2);
    click(cell_x(1) + 1, cell_y(1) + 1);
    key(KEY_L);
    script::wait(2);
    script::tap(KEY_ESC, 27); // cancel the selector
    script::wait(2);
    key(KEY_U);
    click(cell_x(1) + 1, cell_y(1) + 1);
    key(KEY_L);
    give_name("bad.pcx");
    script::tap(KEY_ENTER, 13); // "Unable To Load PCX File!"
    script::wait(2);
    key(KEY_S);
    give_name("saved.pcx");
    done();
    answer_no();
    ASSERT_TRUE(run_editor());
    EXPECT_EQ(script::steps_left(), 0);
    EXPECT_EQ(tile_bytes(1), pattern_bytes(1));
    EXPECT_STREQ(wildcard, "*.pcx");
    EXPECT_STREQ(modeflag, "Save");

    // the file holds the tile as it was when saved, with the working palette
    PALETTE pal;
    BITMAP *bmp = pcx_load_checked(dir + "/saved.pcx", pal);
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->w, 32);
    EXPECT_EQ(bmp->h, 32);
    EXPECT_EQ(getpixel(bmp, 1, 1), 77);
    EXPECT_EQ(getpixel(bmp, 5, 9), pattern(1, 5, 9));
    destroy_bitmap(bmp);
    EXPECT_EQ(pal[LIGHT_COLOR].r, global_pal[LIGHT_COLOR].r & 63);
}

TEST_F(TileEditorTest, AFailedSaveSaysSo)
{
    make_tiles(32, 32, 1);
    write_file(dir + "/taken.pcx", "old");
    chmod((dir + "/taken.pcx").c_str(), 0444); // a read-only file is never replaced
    script::wait(2);
    key(KEY_S);
    give_name("taken.pcx");
    ASSERT_FALSE(run_editor());
    EXPECT_TRUE(shows_message("Unable To Save!"));
}

// From the map screen: E opens the editor on the current tile, and after "Done"
// and "Yes" the map screen is in front again with the panel showing the change.
TEST_F(TileEditorTest, OpenedFromTheMapScreen)
{
    make_tiles(32, 32, 2, 2);
    curcol_lb = 99;
    script::tap(KEY_E);
    script::wait(3);
    click(cell_x(0) + 1, cell_y(0) + 1);
    done();
    answer_yes();
    script::wait(2);
    run();
    EXPECT_EQ(pixel(2, 0, 0), 99);
    EXPECT_EQ(screen(574, 399), 99);
    EXPECT_EQ(screen(300, 200), getpixel(background, 300, 200)); // the map screen again
    int x1, y1, x2, y2;
    script::pointer_range(x1, y1, x2, y2);
    EXPECT_EQ(x2 * 1000 + y2, 639479);
}
