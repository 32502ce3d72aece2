// Undo and redo from the map screen, as a person uses them: every kind of step
// done through the screens, then Ctrl+Z gives back the state before it and
// Ctrl+Y (or Ctrl+Shift+Z) the state after, in memory and as the bytes the
// savers write, with the palette shown, the current-tile panel and the change
// counters following; Z with Ctrl never sets to zero; what changes nothing
// records nothing; a new step drops the redo steps; the selection, view, block
// and current tile stay inside a smaller map or set.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "formats/map_file.h"
#include "formats/palette_file.h"
#include "formats/tile_list.h"
#include "map_screen_fixture.h"
#include "model/files.h"
#include "model/history.h"
#include "model/snapshot.h"
#include "model/state.h"
#include "platform/platform.h"
#include "screens/frm1.h"
#include "scripted_platform.h"
#include "test_support.h"

namespace
{

// --- the editing state, in memory and as files ---------------------------------

struct EditState {
    MapData map; // all 192 x 192 cells and the map size
    TileSetData tiles;
    PALETTE pal;
    std::string map_file, tile_file, pal_file; // as the savers write them
    int curtile = 0, curdepth = 0;
};

bool same_cell(const MapCell &a, const MapCell &b)
{
    return std::memcmp(a.plane, b.plane, sizeof a.plane) == 0 &&
           std::memcmp(a.flag, b.flag, sizeof a.flag) == 0 &&
           std::memcmp(a.value, b.value, sizeof a.value) == 0 &&
           std::memcmp(a.string, b.string, sizeof a.string) == 0;
}

// "" when equal, else the first thing that differs.
std::string difference(const EditState &a, const EditState &b)
{
    if (a.map.width != b.map.width || a.map.height != b.map.height)
        return "map size";
    for (size_t i = 0; i < a.map.cells.size(); i++)
        if (!same_cell(a.map.cells[i], b.map.cells[i]))
            return "cell " + std::to_string(i / MAP_MAX) + "," + std::to_string(i % MAP_MAX);
    if (a.tiles.count != b.tiles.count || a.tiles.width != b.tiles.width ||
        a.tiles.height != b.tiles.height)
        return "tile count or size";
    if (a.tiles.pixels != b.tiles.pixels)
        return "tile pixels";
    for (int i = 0; i < PAL_SIZE; i++)
        if (a.pal[i].r != b.pal[i].r || a.pal[i].g != b.pal[i].g || a.pal[i].b != b.pal[i].b)
            return "palette entry " + std::to_string(i);
    if (a.map_file != b.map_file)
        return "map file bytes";
    if (a.tile_file != b.tile_file)
        return "tile list file bytes";
    if (a.pal_file != b.pal_file)
        return "palette file bytes";
    if (a.curtile != b.curtile)
        return "current tile " + std::to_string(a.curtile) + " / " + std::to_string(b.curtile);
    if (a.curdepth != b.curdepth)
        return "plane " + std::to_string(a.curdepth) + " / " + std::to_string(b.curdepth);
    return "";
}

class Undo : public MapScreenTest
{
  protected:
    void SetUp() override
    {
        MapScreenTest::SetUp();
        // Three distinct 32 x 32 tiles, tile 2 current.
        for (int i = 1; i <= numtiles; i++) {
            free_tile(tile_array[i]);
            tile_array[i] = nullptr;
        }
        numtiles = 3;
        for (int t = 1; t <= 3; t++) {
            tile_array[t] = new_tile();
            for (int p = 0; p < 32 * 32; p++)
                tile_array[t][p] = static_cast<unsigned char>(t * 40 + p % 37);
        }
        curtile = 2;
        // A 20 x 15 map: tiles in planes 1 and 4, attributes, a cell beyond the size.
        mapsize_x = 20;
        mapsize_y = 15;
        for (int x = 0; x < 20; x++)
            for (int y = 0; y < 15; y++) {
                mapinfo[x][y].plane[0] = 1 + (x + y) % 3;
                mapinfo[x][y].plane[3] = (x * y) % 4;
            }
        mapinfo[4][4].flag[2] = 'C';
        mapinfo[4][4].value[7] = 1234;
        std::strcpy(mapinfo[4][4].string, "door");
        mapinfo[100][100].plane[9] = 77;
        for (int i = 1; i < 252; i++)
            global_pal[i].r = static_cast<unsigned char>(i % 64);
        plat_set_pallete(global_pal);
        frm1_redraw();
        history_clear();
    }

    EditState capture() const
    {
        EditState s;
        map_snapshot_all(s.map);
        tiles_snapshot(s.tiles);
        palette_snapshot(s.pal);
        const std::string m = dir + "/state.mp", t = dir + "/state.tl", p = dir + "/state.pl";
        EXPECT_EQ(map_write_file(m), 0);
        EXPECT_EQ(tile_list_write_file(t), TL_OK);
        EXPECT_EQ(palette_write_file(p, global_pal), 0);
        s.map_file = read_file(m);
        s.tile_file = read_file(t);
        s.pal_file = read_file(p);
        s.curtile = curtile;
        s.curdepth = curdepth;
        return s;
    }

    // Runs the map screen's loop until the script runs out.
    static void act()
    {
        script::wait(2);
        run();
    }

    static void ctrl(int scancode, bool shift = false)
    {
        script::reset();
        script::key_down(KEY_LCONTROL);
        if (shift)
            script::key_down(KEY_RSHIFT);
        script::tap(scancode);
        if (shift)
            script::key_up(KEY_RSHIFT);
        script::key_up(KEY_LCONTROL);
        act();
    }
    static void undo() { ctrl(KEY_Z); }
    static void redo(bool shift_z = false) { shift_z ? ctrl(KEY_Z, true) : ctrl(KEY_Y); }
};

// --- what a person does -------------------------------------------------------------

void write_map_file(const std::string &dir, const char *name, int w, int h, int tile)
{
    MapData m;
    m.width = w;
    m.height = h;
    m.cells.resize(size_t(w) * h);
    for (MapCell &c : m.cells) {
        clear_cell(c);
        c.plane[1] = tile;
    }
    std::vector<uint8_t> b = map_encode_data(m);
    write_file(dir + "/" + name, std::string(b.begin(), b.end()));
}
void write_tile_file(const std::string &dir, const char *name, int count, int size)
{
    TileSetData s;
    s.count = count;
    s.width = s.height = size;
    s.pixels.assign(s.tile_bytes() * count, 9);
    std::vector<uint8_t> b = tile_list_encode_data(s);
    write_file(dir + "/" + name, std::string(b.begin(), b.end()));
}

int cell_x(int c)
{
    frm1_geometry();
    return xvalue + (c - curmap_x + 1) * (tilesize_x + grid) + tilesize_x / 2;
}
int cell_y(int r)
{
    frm1_geometry();
    return yvalue + (r - curmap_y + 1) * (tilesize_y + grid) + tilesize_y / 2;
}
void press_key(int scancode, int ascii = 0)
{
    script::tap(scancode, ascii);
    script::wait(2);
}
void yes()
{
    press_key(KEY_ENTER, 13);
}
void no()
{
    press_key(KEY_ESC, 27);
}
void click(int x, int y)
{
    script::click(x, y);
    script::wait(6);
}
// Select (c1, r1), then Shift-click (c2, r2): the block between them.
void shift_block(int c1, int r1, int c2, int r2)
{
    click(cell_x(c1), cell_y(r1));
    script::key_down(KEY_LSHIFT);
    click(cell_x(c2), cell_y(r2));
    script::key_up(KEY_LSHIFT);
}
void ctrl_key(int scancode)
{
    script::key_down(KEY_LCONTROL);
    script::key_down(scancode);
    script::key_up(scancode);
    script::key_up(KEY_LCONTROL);
    script::wait(2);
}
void held_entry_end()
{
    script::key_down(KEY_ENTER, 13);
    script::wait(4);
    script::key_up(KEY_ENTER);
    script::wait(2);
}
// Size settings: a number typed into a row's field (0 tile width .. 3 map height).
void size_field(int row, const char *digits)
{
    const int ROW_Y[4] = {62, 87, 112, 137};
    script::click(302, ROW_Y[row]);
    script::type(digits);
    held_entry_end();
}
const int BROWSER_WY1 = 220 - 32 / 2; // the browser's top with 32-pixel tiles

// --- every kind of step ----------------------------------------------------------------

struct StepCase {
    const char *name;
    std::function<void(const std::string &)> prepare; // files in the start-up directory
    std::function<void()> action;
    int steps; // the action's steps (1, or one per tile kept)
    int parts; // what its undo gives back
};

void nothing(const std::string &) {}

void PrintTo(const StepCase &c, std::ostream *os)
{
    *os << c.name;
}

const StepCase STEP_CASES[] = {
    {"paint_by_click", nothing,
     [] {
         click(cell_x(5), cell_y(6)); // selects
         click(cell_x(5), cell_y(6)); // paints
     },
     1, PART_MAP},
    {"paint_block_with_space", nothing,
     [] {
         shift_block(2, 2, 6, 5);
         press_key(KEY_SPACE, ' ');
     },
     1, PART_MAP},
    {"paint_cell_with_space", nothing,
     [] {
         press_key(KEY_RIGHT);
         press_key(KEY_DOWN);
         press_key(KEY_SPACE, ' ');
     },
     1, PART_MAP},
    {"zero_block_with_z", nothing,
     [] {
         shift_block(1, 1, 4, 3);
         press_key(KEY_Z, 'z');
     },
     1, PART_MAP},
    {"zero_with_the_cell_menu", nothing,
     [] {
         script::move(cell_x(3), cell_y(1));
         script::press(2);
         script::release(2);
         script::wait(3);
         yes(); // the menu's first item: Set To Zero
     },
     1, PART_MAP},
    {"paste", nothing,
     [] {
         shift_block(1, 1, 3, 3);
         ctrl_key(KEY_INSERT); // copy (and paste onto itself: no change)
         for (int i = 0; i < 4; i++)
             press_key(KEY_RIGHT);
         press_key(KEY_DOWN);
         press_key(KEY_INSERT);
     },
     1, PART_MAP},
    {"reset_block_answered_yes", nothing,
     [] {
         shift_block(3, 3, 5, 5);
         ctrl_key(KEY_DEL);
         yes();
     },
     1, PART_MAP},
    {"new_map_answered_yes", nothing,
     [] {
         press_key(KEY_N, 'n');
         yes();
     },
     1, PART_MAP},
    {"load_map", [](const std::string &d) { write_map_file(d, "small.mp", 8, 6, 3); },
     [] {
         press_key(KEY_F3);
         give_name("small.mp");
         yes();
     },
     1, PART_MAP},
    {"cell_attributes_visit", nothing,
     [] {
         press_key(KEY_A, 'a');
         script::wait(4);
         press_key(KEY_SPACE, ' ');
         click(280, 187); // the value field
         script::type("300\r");
         script::wait(4);
         click(300, 207); // the string field
         script::type("gate\r");
         script::wait(4);
         click(185, 152); // Done
     },
     1, PART_MAP},
    {"tile_image_editor_kept", nothing,
     [] {
         press_key(KEY_E, 'e');
         click(135, 55);           // pixel (0, 0) in the left button's colour
         press_key(KEY_ENTER, 13); // Done
         yes();                    // keep the changes
     },
     1, PART_TILES},
    {"tile_image_editor_two_tiles_kept", nothing,
     [] {
         press_key(KEY_E, 'e');
         click(135, 55);
         press_key(KEY_PLUS_PAD, '+'); // on to tile 3
         yes();                        // keep tile 2's change
         click(155, 75);
         press_key(KEY_ENTER, 13);
         yes();
     },
     2, PART_TILES},
    {"browser_insert", nothing,
     [] {
         press_key(KEY_I, 'i');
         press_key(KEY_I, 'i'); // Ins
         yes();
         press_key(KEY_ENTER, 13); // Done
     },
     1, PART_TILES},
    {"browser_delete", nothing,
     [] {
         press_key(KEY_I, 'i');
         press_key(KEY_D, 'd');
         yes();
         press_key(KEY_ENTER, 13);
     },
     1, PART_TILES},
    {"browser_copy", nothing,
     [] {
         press_key(KEY_I, 'i');
         press_key(KEY_C, 'c');
         click(290, BROWSER_WY1 + 2); // the source field
         script::type("1");
         held_entry_end();
         press_key(KEY_ENTER, 13); // the dialog's Done: tile 2 becomes a copy of tile 1
         press_key(KEY_ENTER, 13); // the browser's Done
     },
     1, PART_TILES},
    {"browser_load", [](const std::string &d) { write_tile_file(d, "set.tl", 5, 16); },
     [] {
         press_key(KEY_I, 'i');
         press_key(KEY_F5);
         give_name("set.tl");
         yes();
         press_key(KEY_ENTER, 13);
     },
     1, PART_TILES},
    {"load_tiles_f5", [](const std::string &d) { write_tile_file(d, "set.tl", 7, 48); },
     [] {
         press_key(KEY_F5);
         give_name("set.tl");
         yes();
     },
     1, PART_TILES},
    {"tile_size_conversion", nothing,
     [] {
         press_key(KEY_V, 'v');
         size_field(0, "16");
         size_field(1, "8");
         click(325, 167); // Done
     },
     1, PART_TILES},
    {"map_size_change", nothing,
     [] {
         press_key(KEY_V, 'v');
         size_field(2, "12");
         size_field(3, "100");
         click(325, 167);
     },
     1, PART_MAP},
    {"palette_editor_kept", nothing,
     [] {
         press_key(KEY_P, 'p');
         script::wait(6);
         click(384 + 11 * 1, 84 + 11 * 2); // entry 18
         click(337, 227);                  // red + 1
         click(337, 247);                  // green + 1
         press_key(KEY_ESC, 27);           // Done
         yes();                            // keep
     },
     1, PART_PALETTE},
    {"palette_loaded_in_the_editor",
     [](const std::string &d) {
         PALETTE p;
         std::memset(p, 20, sizeof p);
         palette_write_file(d + "/a.pl", p);
     },
     [] {
         press_key(KEY_P, 'p');
         script::wait(6);
         click(330, 147); // LOAD: a.pl, the entry the bar shows
         press_key(KEY_ESC, 27);
         yes();
     },
     1, PART_PALETTE},
};

class UndoStep : public Undo, public ::testing::WithParamInterface<StepCase>
{
};

} // namespace

// The change counters of the parts a step touched move when it is recorded,
// undone and redone; the others stay.
struct Counters {
    unsigned long at[3];
    Counters() { take(); }
    void take()
    {
        for (int i = 0; i < 3; i++)
            at[i] = changes_serial(1 << i);
    }
    // The parts whose counter moved since the last call.
    int moved()
    {
        int m = 0;
        for (int i = 0; i < 3; i++)
            if (changes_serial(1 << i) != at[i])
                m |= 1 << i;
        take();
        return m;
    }
};

bool shows_the_palette()
{
    const RGB *shown = script::shown_palette();
    for (int i = 0; i < PAL_SIZE; i++)
        if (shown[i].r != global_pal[i].r || shown[i].g != global_pal[i].g ||
            shown[i].b != global_pal[i].b)
            return false;
    return true;
}

TEST_P(UndoStep, UndoGivesBackTheStateBeforeAndRedoTheStateAfter)
{
    const StepCase &c = GetParam();
    c.prepare(dir);
    const EditState before = capture();
    Counters counters;
    script::reset();
    c.action();
    act();
    EXPECT_EQ(counters.moved(), c.parts) << "recorded";
    const EditState after = capture();
    ASSERT_NE(difference(before, after), "") << "the action changed nothing";
    ASSERT_EQ(history_steps(), size_t(c.steps));
    ASSERT_EQ(history_done(), size_t(c.steps));

    for (int i = 0; i < c.steps; i++)
        undo();
    EXPECT_EQ(counters.moved(), c.parts) << "undone";
    EXPECT_EQ(difference(capture(), before), "");
    EXPECT_FALSE(history_can_undo());
    EXPECT_TRUE(history_can_redo());
    // What the screen shows follows at once: the palette, and the current-tile
    // panel with the current tile of the set as it is now.
    EXPECT_TRUE(shows_the_palette());
    EXPECT_EQ(getpixel(vscreen, 590 - tilesize_x / 2, 415 - tilesize_y / 2),
              tile_array[curtile][0]);
    EXPECT_GE(curtile, 1);
    EXPECT_LE(curtile, numtiles);
    EXPECT_LT(xchosen, mapsize_x);
    EXPECT_LT(ychosen, mapsize_y);

    for (int i = 0; i < c.steps; i++)
        redo(i % 2 == 1);
    EXPECT_EQ(counters.moved(), c.parts) << "redone";
    EXPECT_EQ(difference(capture(), after), "");
    EXPECT_FALSE(history_can_redo());
    EXPECT_TRUE(shows_the_palette());
    EXPECT_EQ(getpixel(vscreen, 590 - tilesize_x / 2, 415 - tilesize_y / 2),
              tile_array[curtile][0]);

    // Ctrl+Shift+Z redoes as Ctrl+Y does.
    undo();
    redo(true);
    EXPECT_EQ(difference(capture(), after), "");
}

INSTANTIATE_TEST_SUITE_P(EveryKind, UndoStep, ::testing::ValuesIn(STEP_CASES),
                         [](const ::testing::TestParamInfo<StepCase> &i) { return i.param.name; });

// --- Z, with and without Ctrl --------------------------------------------------------

TEST_F(Undo, CtrlZWithABlockNeverZeroesItAndPlainZStillDoes)
{
    script::reset();
    shift_block(1, 1, 6, 6);
    act();
    ASSERT_EQ(highlight, -1);
    const EditState before = capture();

    // Nothing to undo: nothing happens, also with Ctrl let go before Z.
    undo();
    EXPECT_EQ(difference(capture(), before), "");
    script::reset();
    script::key_down(KEY_RCONTROL);
    script::key_down(KEY_Z, 'z');
    script::key_up(KEY_RCONTROL);
    script::key_up(KEY_Z);
    act();
    EXPECT_EQ(difference(capture(), before), "");
    redo();
    EXPECT_EQ(difference(capture(), before), "");
    EXPECT_EQ(history_steps(), 0u);

    // Shift+Z and plain Z set to zero; Ctrl+Z then undoes the zeroing, the block
    // still highlighted.
    for (int shift = 0; shift <= 1; shift++) {
        script::reset();
        if (shift)
            script::key_down(KEY_LSHIFT);
        press_key(KEY_Z, 'z');
        if (shift)
            script::key_up(KEY_LSHIFT);
        act();
        for (int x = 1; x <= 6; x++)
            for (int y = 1; y <= 6; y++)
                ASSERT_EQ(mapinfo[x][y].plane[0], 0);
        undo();
        EXPECT_EQ(difference(capture(), before), "");
        EXPECT_EQ(highlight, -1);
    }
}

// --- what records nothing ------------------------------------------------------------

TEST_F(Undo, NoCancelFailureOrNoChangeRecordsNothing)
{
    struct Case {
        const char *name;
        std::function<void()> action;
    } cases[] = {
        {"new map, No",
         [] {
             press_key(KEY_N, 'n');
             no();
         }},
        {"load map, selector cancelled",
         [] {
             press_key(KEY_F3);
             script::wait(2);
             press_key(KEY_ESC, 27);
         }},
        {"load map, No",
         [] {
             press_key(KEY_F3);
             give_name("small.mp");
             no();
         }},
        {"load map, a bad file",
         [] {
             press_key(KEY_F3);
             give_name("bad.mp");
             yes();
             press_key(KEY_ENTER, 13); // "Invalid Map Data File!"
         }},
        {"load tiles, No",
         [] {
             press_key(KEY_F5);
             give_name("set.tl");
             no();
         }},
        {"load tiles, a bad file",
         [] {
             press_key(KEY_F5);
             give_name("bad.tl");
             yes();
             press_key(KEY_ENTER, 13);
         }},
        {"reset block, No",
         [] {
             shift_block(3, 3, 5, 5);
             ctrl_key(KEY_DEL);
             no();
         }},
        {"paste, clipboard empty",
         [] {
             press_key(KEY_INSERT);
             press_key(KEY_ENTER, 13); // "Clipboard Is Empty!"
         }},
        {"zero a cell already empty",
         [] {
             press_key(KEY_DOWN);
             press_key(KEY_DOWN); // (0, 2) holds no tile in plane 4
             press_key(KEY_CLOSEBRACE);
             press_key(KEY_CLOSEBRACE);
             press_key(KEY_CLOSEBRACE);
             press_key(KEY_Z, 'z');
         }},
        {"paint the tile the cell holds",
         [] {
             press_key(KEY_RIGHT); // (1, 0) holds tile 2, the current one
             press_key(KEY_SPACE, ' ');
         }},
        {"cell attributes, nothing changed",
         [] {
             press_key(KEY_A, 'a');
             script::wait(4);
             press_key(KEY_RIGHT);
             press_key(KEY_ENTER, 13);
         }},
        {"cell attributes, a flag toggled and back",
         [] {
             press_key(KEY_A, 'a');
             script::wait(4);
             press_key(KEY_SPACE, ' ');
             press_key(KEY_SPACE, ' ');
             press_key(KEY_ENTER, 13);
         }},
        {"tile image editor, No",
         [] {
             press_key(KEY_E, 'e');
             click(135, 55);
             press_key(KEY_ENTER, 13);
             no();
         }},
        {"browser insert, No",
         [] {
             press_key(KEY_I, 'i');
             press_key(KEY_I, 'i');
             no();
             press_key(KEY_ENTER, 13);
         }},
        {"browser copy, Cncl",
         [] {
             press_key(KEY_I, 'i');
             press_key(KEY_C, 'c');
             click(290, BROWSER_WY1 + 2);
             script::type("1");
             held_entry_end();
             press_key(KEY_ESC, 27);
             press_key(KEY_ENTER, 13);
         }},
        {"size settings, Done with no change",
         [] {
             press_key(KEY_V, 'v');
             click(325, 167);
         }},
        {"size settings, a size changed and set back",
         [] {
             press_key(KEY_V, 'v');
             size_field(0, "16");
             size_field(0, "32");
             click(325, 167);
         }},
        {"palette editor, No",
         [] {
             press_key(KEY_P, 'p');
             script::wait(6);
             click(337, 227);
             press_key(KEY_ESC, 27);
             no();
         }},
        {"save map",
         [] {
             press_key(KEY_F2);
             give_name("saved.mp");
             yes(); // numbers above 255 are saved as 255
         }},
    };
    write_map_file(dir, "small.mp", 8, 6, 3);
    write_file(dir + "/bad.mp", "V100MAPDATA");
    write_tile_file(dir, "set.tl", 5, 16);
    write_file(dir + "/bad.tl", "V100TILELIST");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        xchosen = ychosen = 0;
        highlight = 0;
        curdepth = 0;
        const EditState before = capture();
        script::reset();
        c.action();
        act();
        EditState now = capture();
        now.curdepth = before.curdepth; // some cases move to another plane first
        EXPECT_EQ(difference(now, before), "");
        EXPECT_EQ(history_steps(), 0u);
    }
}

// --- redo steps ---------------------------------------------------------------------------

TEST_F(Undo, ANewStepDropsTheRedoSteps)
{
    const EditState start = capture();
    script::reset();
    press_key(KEY_SPACE, ' '); // (0, 0): tile 1 becomes 2
    press_key(KEY_RIGHT);
    press_key(KEY_RIGHT);
    press_key(KEY_SPACE, ' '); // (2, 0): 3 becomes 2
    act();
    const EditState two = capture();
    undo();
    EXPECT_TRUE(history_can_redo());
    script::reset();
    press_key(KEY_DOWN);
    press_key(KEY_Z, 'z'); // (2, 1) set to zero: a new step
    act();
    EXPECT_FALSE(history_can_redo());
    EXPECT_EQ(history_steps(), 2u);
    redo(); // nothing to redo
    EXPECT_EQ(mapinfo[2][0].plane[0], 3);
    EXPECT_EQ(mapinfo[2][1].plane[0], 0);
    undo();
    undo();
    EXPECT_EQ(difference(capture(), start), "");
    undo(); // nothing more
    EXPECT_EQ(difference(capture(), start), "");
    EXPECT_NE(difference(two, start), "");
}

// After undoing a smaller map or set, the selection, the view, the block and the
// current tile are inside what there is.
TEST_F(Undo, SelectionViewBlockAndCurrentTileStayInsideAfterAStep)
{
    script::reset();
    press_key(KEY_V, 'v');
    size_field(2, "60");
    size_field(3, "60");
    click(325, 167);
    act();
    ASSERT_EQ(mapsize_x, 60);
    curmap_x = 40;
    curmap_y = 30;
    xchosen = 50;
    ychosen = 45;
    highlight = -1;
    highlight_x1 = 45;
    highlight_y1 = 40;
    highlight_x2 = 50;
    highlight_y2 = 45;
    script::reset();
    press_key(KEY_I, 'i');
    press_key(KEY_PLUS_PAD, '+'); // tile 3 current
    press_key(KEY_D, 'd');
    yes(); // tile 3 deleted: tile 2 current
    press_key(KEY_I, 'i');
    yes(); // a blank tile after tile 2: tile 3 current again
    press_key(KEY_ENTER, 13);
    act();
    ASSERT_EQ(numtiles, 3);
    ASSERT_EQ(curtile, 3);
    undo(); // the blank tile goes
    EXPECT_EQ(numtiles, 2);
    EXPECT_EQ(curtile, 2);
    undo(); // tile 3 is back
    EXPECT_EQ(numtiles, 3);
    undo(); // the map is 20 x 15 again
    EXPECT_EQ(mapsize_x, 20);
    EXPECT_EQ(mapsize_y, 15);
    EXPECT_LT(xchosen, 20);
    EXPECT_LT(ychosen, 15);
    EXPECT_LE(curmap_x, 20);
    EXPECT_LE(curmap_y, 15);
    EXPECT_EQ(highlight, 0);
    int x1, y1, x2, y2;
    script::pointer_range(x1, y1, x2, y2);
    EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{0, 0, 639, 479}));
}
