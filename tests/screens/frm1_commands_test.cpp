// The map screen's file commands through its keys, its menus and the file
// selector, as a person would use them: the questions and their "No" paths, a
// cancelled selector, failures, and what a load keeps.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

#include "map_screen_fixture.h"
#include "model/files.h"
#include "model/state.h"
#include "platform/platform.h"
#include "screens/frm1.h"
#include "scripted_platform.h"
#include "test_support.h"

namespace
{

class Commands : public MapScreenTest
{
  protected:
    static void answer_yes()
    {
        script::tap(KEY_ENTER, 13);
        script::wait(1);
    }
    static void answer_no()
    {
        script::tap(KEY_ESC, 27);
        script::wait(1);
    }

    bool exists(const std::string &name) const
    {
        struct stat st;
        return stat((dir + "/" + name).c_str(), &st) == 0;
    }
};

} // namespace

TEST_F(Commands, NewMapAsksAndKeepsEverythingElse)
{
    mapinfo[3][3].plane[0] = 5;
    mapinfo[3][3].flag[0] = 'A';
    curmap_x = 2;
    xchosen = 4;
    curdepth = 3;
    script::tap(KEY_N);
    answer_no();
    run();
    EXPECT_EQ(mapinfo[3][3].plane[0], 5);

    script::reset();
    script::tap(KEY_N);
    answer_yes();
    run();
    EXPECT_EQ(mapinfo[3][3].plane[0], 0);
    EXPECT_EQ(mapinfo[3][3].flag[0], 'a');
    EXPECT_EQ(curmap_x, 2);
    EXPECT_EQ(xchosen, 4);
    EXPECT_EQ(curdepth, 3);
    EXPECT_EQ(mapsize_x, 64);
}

TEST_F(Commands, SaveMapWithF2ThenLoadItWithTheMenu)
{
    mapsize_x = 10;
    mapsize_y = 10;
    mapinfo[2][1].plane[0] = 1;
    script::tap(KEY_F2);
    give_name("level.mp");
    run();
    ASSERT_TRUE(exists("level.mp"));
    EXPECT_EQ(read_file(dir + "/level.mp").size(), 13u + 74u * 100);
    EXPECT_STREQ(wildcard, "*.mp");
    EXPECT_STREQ(modeflag, "Save");
    EXPECT_EQ(wfile, "level.mp");

    // a new map, then File > Load Map (the third item); the selector lists level.mp first
    clear_all_cells();
    mapsize_x = mapsize_y = 64;
    script::reset();
    script::tap(KEY_F);
    script::tap(KEY_DOWN);
    script::tap(KEY_DOWN);
    script::tap(KEY_ENTER, 13);
    script::wait(3);
    script::tap(KEY_ENTER, 13); // Okay with the listed name
    script::wait(2);
    answer_yes();
    run();
    EXPECT_STREQ(modeflag, "Load");
    EXPECT_EQ(mapsize_x, 10);
    EXPECT_EQ(mapinfo[2][1].plane[0], 1);
}

TEST_F(Commands, CancelledSelectorWritesNothingAndAsksNothing)
{
    script::tap(KEY_F2);
    script::wait(2);
    script::tap(KEY_ESC, 27);
    script::wait(2);
    run();
    EXPECT_EQ(script::steps_left(), 0);
    EXPECT_EQ(wfile, "");
    EXPECT_FALSE(exists("No Files"));
    // the map screen is in front again: its range and picture
    int x1, y1, x2, y2;
    script::pointer_range(x1, y1, x2, y2);
    EXPECT_EQ(x2, 639);
    EXPECT_EQ(y2, 479);
    EXPECT_EQ(getpixel(vscreen, 245, 140), DARK_COLOR); // a cell where the dialog was
}

TEST_F(Commands, NumbersAbove255AskBeforeSaving)
{
    mapinfo[0][0].value[4] = 300;
    mapinfo[1][0].plane[0] = 4000;
    script::tap(KEY_F2);
    give_name("big.mp");
    answer_no();
    run();
    EXPECT_FALSE(exists("big.mp"));

    script::reset();
    script::tap(KEY_F2);
    give_name("big.mp");
    answer_yes();
    run();
    std::string bytes = read_file(dir + "/big.mp");
    ASSERT_EQ(bytes.size(), 13u + 74u * 64 * 64);
    EXPECT_EQ(static_cast<unsigned char>(bytes[13 + 36 + 4]), 255);
    EXPECT_EQ(static_cast<unsigned char>(bytes[13 + 74 * 64]), 255); // column 1, row 0
    EXPECT_EQ(mapinfo[0][0].value[4], 300);                          // memory keeps the number
}

TEST_F(Commands, FailingSaveSaysSoAndKeepsTheOldFile)
{
    write_file(dir + "/keep.mp", "old bytes");
    chmod((dir + "/keep.mp").c_str(), 0444); // a read-only file is never replaced
    script::tap(KEY_F2);
    give_name("keep.mp");
    answer_yes(); // "Unable To Save!"
    run();
    EXPECT_EQ(read_file(dir + "/keep.mp"), "old bytes");
    EXPECT_EQ(script::steps_left(), 0);
}

TEST_F(Commands, LoadMapNoKeepsTheMapAndYesKeepsTheView)
{
    mapsize_x = mapsize_y = 10;
    mapinfo[0][0].plane[0] = 1;
    ASSERT_EQ(map_write_file(dir + "/small.mp"), 0);
    mapsize_x = mapsize_y = 64;
    mapinfo[0][0].plane[0] = 0;
    mapinfo[50][50].plane[0] = 1;

    script::tap(KEY_F3);
    give_name("small.mp");
    answer_no();
    run();
    EXPECT_EQ(mapsize_x, 64);
    EXPECT_EQ(mapinfo[50][50].plane[0], 1);

    // Loaded while the view is scrolled to column 40: the panel shows no cells
    // until scrolled back; the status line has the new size at once.
    curmap_x = 40;
    xchosen = 45;
    curdepth = 2;
    script::reset();
    script::tap(KEY_F3);
    give_name("small.mp");
    answer_yes();
    run();
    EXPECT_EQ(mapsize_x, 10);
    EXPECT_EQ(mapinfo[50][50].plane[0], 0); // every cell cleared before reading
    EXPECT_EQ(curmap_x, 40);
    EXPECT_EQ(xchosen, 9); // the selected cell stays inside the map
    EXPECT_EQ(curdepth, 2);
    EXPECT_EQ(getpixel(vscreen, 30, 52), MEDIUM_COLOR);
    EXPECT_EQ(getpixel(vscreen, 300, 200), MEDIUM_COLOR);
}

TEST_F(Commands, TileCommands)
{
    for (int i = 0; i < 32 * 32; i++)
        tile_array[1][i] = 9;
    script::tap(KEY_F4);
    give_name("set.tl");
    run();
    ASSERT_EQ(read_file(dir + "/set.tl").size(), 15u + 32u * 32);
    EXPECT_STREQ(wildcard, "*.tl");

    tile_array[1][0] = 1;
    script::reset();
    script::tap(KEY_F5);
    give_name("set.tl");
    answer_no();
    run();
    EXPECT_EQ(tile_array[1][0], 1);

    script::reset();
    script::tap(KEY_T);
    script::tap(KEY_DOWN);
    script::tap(KEY_DOWN);
    script::tap(KEY_ENTER, 13); // Tiles > Load Tiles
    script::wait(2);
    give_name("set.tl");
    answer_yes();
    run();
    EXPECT_EQ(tile_array[1][0], 9);
}

TEST_F(Commands, MoreThan255TilesAreRefusedBeforeTheSelector)
{
    for (int i = 2; i <= 300; i++)
        tile_array[i] = new_tile();
    numtiles = 300;
    script::tap(KEY_F4);
    script::wait(1);
    answer_yes(); // "A Tile List File Holds At Most 255 Tiles!"
    run();
    EXPECT_EQ(script::steps_left(), 0);
    EXPECT_STREQ(wildcard, ""); // the selector never opened
}

// Confirming the selector in a directory with nothing listed gives its "No Files"
// placeholder as the name: every save refuses it (no DOS file has a space in its
// name), and the failure box stands on the map screen's own picture.
TEST_F(Commands, NoFilesPlaceholderIsNeverSaved)
{
    struct {
        int key;
        const char *what;
    } saves[] = {{KEY_F2, "map"}, {KEY_F4, "tile list"}};
    for (const auto &s : saves) {
        script::reset();
        script::tap(s.key);
        script::wait(2);
        script::tap(KEY_ENTER, 13); // Okay with the field as it stands
        script::wait(2);
        run(); // stops in the "Unable To Save!" box
        EXPECT_FALSE(exists("No Files")) << s.what;
        EXPECT_EQ(wfile, "No Files") << s.what;
        int differ = 0;
        for (int y = 70; y < 240; y++)
            for (int x = 195; x < 380; x++)
                differ += getpixel(vscreen, x, y) != getpixel(background, x, y);
        EXPECT_EQ(differ, 0) << s.what << ": the selector's area under the box";
        script::reset();
        answer_yes();
        run();
        EXPECT_EQ(script::steps_left(), 0) << s.what;
    }
}
