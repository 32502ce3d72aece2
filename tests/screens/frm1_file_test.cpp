// The map screen's file routines as a user meets them: the reader's messages,
// the map and tile set left usable after a bad file, names through the drives.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "formats/map_file.h"
#include "model/state.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "screens/frm1.h"
#include "screens/frm1_file.h"
#include "screens/frm5.h"
#include "scripted_platform.h"
#include "test_support.h"
#include "ui/func.h"

namespace {

// Runs the action until it waits in a message box, then checks that the box
// shows exactly this message (pixels of the text row against the font's).
bool shows_message(const std::function<void()> &action, const char *msg)
{
    script::reset();
    clear_to_color(vscreen, 7);
    try {
        action();
        return false; // no box waited
    } catch (const ScriptExhausted &) {
    }
    int m = static_cast<int>(std::strlen(msg));
    BITMAP *want = create_bitmap_ex(8, 640, 480);
    clear_to_color(want, MEDIUM_COLOR);
    textout_ex(want, font, msg, 320 - 4 * m, 250, BLACK_COLOR, -1);
    bool same = getpixel(vscreen, 320 - 4 * (m + 4), 240) == BLACK_COLOR;
    for (int y = 248; y < 260 && same; y++)
        for (int x = 320 - 4 * m - 2; x < 320 + 4 * m + 2 && same; x++)
            same = getpixel(vscreen, x, y) == getpixel(want, x, y);
    destroy_bitmap(want);
    return same;
}

class FileRoutines : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override { dir = start_editor_in_temp_dir(); }
};

} // namespace

TEST_F(FileRoutines, LoadMapMessages)
{
    mapinfo[1][1].plane[0] = 9;
    write_file(dir + "/bad.mp", "V100MAPDATA");
    write_file(dir + "/case.mp", std::string("v100mapdata") + std::string(2 + 74 * 16, '\0'));
    struct {
        const char *name, *msg;
    } cases[] = {{"missing.mp", "Unable To Load Map Data File!"},
                 {"bad.mp", "Invalid Map Data File!"},
                 {"case.mp", "Invalid Map Data File!"}};
    for (auto &c : cases) {
        EXPECT_TRUE(shows_message([&] { frm1_loadmap(c.name); }, c.msg)) << c.name;
        script::reset();
        script::tap(KEY_ENTER);
        EXPECT_EQ(frm1_loadmap(c.name), -1);
        EXPECT_EQ(mapinfo[1][1].plane[0], 9) << c.name; // the map as it was
        EXPECT_EQ(mapsize_x, 64);
    }
}

TEST_F(FileRoutines, SaveAndLoadThroughADriveName)
{
    std::string d = make_temp_dir();
    dos_init_roots("", "/", d, dir, dir);
    mapsize_x = 10;
    mapsize_y = 12;
    mapinfo[3][4].plane[2] = 7;
    ASSERT_EQ(frm1_savemap("D:NOTES.MP"), 0);
    EXPECT_EQ(read_file(d + "/NOTES.MP").size(), 13u + 74u * 10 * 12);
    frm1_newmap();
    mapsize_x = mapsize_y = 64;
    EXPECT_EQ(mapinfo[3][4].plane[2], 0);
    ASSERT_EQ(frm1_loadmap("d:\\notes.mp"), 0);
    EXPECT_EQ(mapsize_x, 10);
    EXPECT_EQ(mapsize_y, 12);
    EXPECT_EQ(mapinfo[3][4].plane[2], 7);
    EXPECT_NE(frm1_savemap("D:NOSUCHDIR\\X.MP"), 0);
}

TEST_F(FileRoutines, TileListMessagesAndTheTooManyRefusal)
{
    tile_array[1][0] = 42;
    write_file(dir + "/bad.tl", "V100TILELISX");
    write_file(dir + "/zero.tl", std::string("V100TILELIST") + '\0' + '\4' + '\4');
    struct {
        const char *name, *msg;
    } cases[] = {{"missing.tl", "Unable To Load Tile List File!"},
                 {"bad.tl", "Invalid Tile List File!"},
                 {"zero.tl", "Invalid Tile List File!"}};
    for (auto &c : cases) {
        EXPECT_TRUE(shows_message([&] { frm5_loadtile(c.name); }, c.msg)) << c.name;
        script::reset();
        script::tap(KEY_ENTER);
        EXPECT_EQ(frm5_loadtile(c.name), -1);
        EXPECT_EQ(numtiles, 1);
        EXPECT_EQ(tile_array[1][0], 42); // still usable
    }

    for (int i = 2; i <= 256; i++)
        tile_array[i] = new_tile();
    numtiles = 256;
    EXPECT_NE(frm5_savetile("many.tl"), 0);
    EXPECT_EQ(read_file(dir + "/many.tl"), "");
    EXPECT_TRUE(shows_message([] { frm5_refuse_too_many(); },
                              "A Tile List File Holds At Most 255 Tiles!"));
    numtiles = 255;
    EXPECT_FALSE(frm5_refuse_too_many());
    EXPECT_EQ(frm5_savetile("many.tl"), 0);
    EXPECT_EQ(read_file(dir + "/many.tl").size(), 15u + 255u * 32 * 32);
}

// A tile set loaded drops the block too; a tile set or map that fails to load
// changes nothing.
TEST_F(FileRoutines, LoadedTileSetDropsTheBlock)
{
    ASSERT_EQ(frm5_savetile("set.tl"), 0);
    write_file(dir + "/bad.tl", "V100TILELIST");
    struct {
        const char *name;
        int result;
        bool block_kept;
    } cases[] = {{"set.tl", 0, false}, {"bad.tl", -1, true}, {"none.tl", -1, true}};
    for (const auto &c : cases) {
        highlight = -1;
        highlight_x1 = highlight_y1 = 2;
        highlight_x2 = highlight_y2 = 5;
        script::reset();
        script::tap(KEY_ENTER, 13); // the failure's message
        EXPECT_EQ(frm5_loadtile(c.name), c.result) << c.name;
        EXPECT_EQ(highlight == -1, c.block_kept) << c.name;
        EXPECT_EQ(highlight_x2, 5) << c.name; // dropping leaves the corners
    }
    // A map that fails to load keeps the block as well.
    highlight = -1;
    script::reset();
    script::tap(KEY_ENTER, 13);
    EXPECT_EQ(frm1_loadmap("none.mp"), -1);
    EXPECT_EQ(highlight, -1);
}

// Loading a smaller map: a selected cell beyond its last column or row moves to
// the nearest cell inside, and the block is dropped (loading any map drops it);
// the view stays where it was.
TEST_F(FileRoutines, SmallerMapKeepsTheSelectionInsideIt)
{
    mapsize_x = 10;
    mapsize_y = 12;
    ASSERT_EQ(frm1_savemap("small.mp"), 0);
    struct {
        int sel_x, sel_y;
        bool block;
        int x1, y1, x2, y2;
        int want_x, want_y;
        bool block_kept;
    } cases[] = {
        {45, 13, true, 45, 13, 50, 20, 9, 11, false},
        {3, 30, false, 0, 0, 0, 0, 3, 11, false},
        {2, 2, true, 2, 2, 6, 9, 2, 2, false},
        {2, 2, true, 2, 2, 12, 4, 2, 2, false},
    };
    for (const auto &c : cases) {
        mapsize_x = mapsize_y = 64;
        curmap_x = 40;
        xchosen = c.sel_x;
        ychosen = c.sel_y;
        highlight = c.block ? -1 : 0;
        highlight_x1 = c.x1;
        highlight_y1 = c.y1;
        highlight_x2 = c.x2;
        highlight_y2 = c.y2;
        ASSERT_EQ(frm1_loadmap("small.mp"), 0);
        EXPECT_EQ(xchosen, c.want_x) << c.sel_x << "," << c.sel_y;
        EXPECT_EQ(ychosen, c.want_y) << c.sel_x << "," << c.sel_y;
        EXPECT_EQ(highlight == -1, c.block_kept) << c.sel_x << "," << c.sel_y;
        EXPECT_EQ(curmap_x, 40);
    }
}
