// The editing state right after start-up, and the drive probe.
#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

#include "app/init.h"
#include "model/state.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "scripted_platform.h"
#include "test_support.h"

TEST(StartUp, EditingStateHasItsStartValues)
{
    std::string dir = start_editor_in_temp_dir();
    EXPECT_EQ(mapsize_x, 64);
    EXPECT_EQ(mapsize_y, 64);
    EXPECT_EQ(tilesize_x, 32);
    EXPECT_EQ(tilesize_y, 32);
    EXPECT_EQ(numtiles, 1);
    EXPECT_EQ(curtile, 1);
    ASSERT_NE(tile_array[1], nullptr);
    for (int i = 0; i < 32 * 32; i++)
        ASSERT_EQ(tile_array[1][i], 0);
    EXPECT_EQ(curmap_x, 1);
    EXPECT_EQ(curmap_y, 1);
    EXPECT_EQ(curdepth, 0);
    EXPECT_EQ(current_open, -1);
    EXPECT_EQ(tileaffect, 2);
    EXPECT_EQ(curcol_lb, 15);
    EXPECT_EQ(curcol_rb, 0);
    EXPECT_STREQ(modeflag, "Load");
    EXPECT_STREQ(wildcard, "");
    EXPECT_EQ(BLACK_COLOR, 0);
    EXPECT_EQ(BLIGHT_COLOR, 252);
    EXPECT_EQ(DARK_COLOR, 253);
    EXPECT_EQ(MEDIUM_COLOR, 254);
    EXPECT_EQ(LIGHT_COLOR, 255);
    EXPECT_EQ(mouserange_x1, 0);
    EXPECT_EQ(mouserange_y2, 479);
    EXPECT_EQ(orig_path, dir);

    // Every one of the 192 x 192 cells is cleared, in use or not.
    for (int x = 0; x < MAP_MAX; x += 37)
        for (int y = 0; y < MAP_MAX; y += 41) {
            const MapCell &c = mapinfo[x][y];
            for (int p = 0; p < NUM_PLANES; p++)
                ASSERT_EQ(c.plane[p], 0);
            for (int f = 0; f < NUM_FLAGS; f++)
                ASSERT_EQ(c.flag[f], 'a' + f);
            for (int v = 0; v < NUM_VALUES; v++)
                ASSERT_EQ(c.value[v], 0);
            ASSERT_STREQ(c.string, "(null)");
            for (int b = 12; b < STRING_BYTES; b++)
                ASSERT_EQ(c.string[b], 0);
        }
    for (int x = 0; x < CLIP_MAX; x++)
        for (int y = 0; y < CLIP_MAX; y++)
            ASSERT_EQ(clipboard[x][y], 0);
}

TEST(StartUp, MissingPaletteLeavesTheStandardPalettePrimed)
{
    start_editor_in_temp_dir(); // no default.pl there
    const RGB *shown = script::shown_palette();
    for (int i = 1; i < 252; i++) {
        ASSERT_EQ(shown[i].r, default_palette[i].r) << i;
        ASSERT_EQ(shown[i].g, default_palette[i].g) << i;
        ASSERT_EQ(shown[i].b, default_palette[i].b) << i;
    }
    EXPECT_EQ(shown[252].b, 52);
    EXPECT_EQ(shown[253].r, 12);
    EXPECT_EQ(shown[254].g, 32);
    EXPECT_EQ(shown[255].b, 52);
    EXPECT_EQ(shown[0].r + shown[0].g + shown[0].b, 0);
}

TEST(StartUp, DefaultPaletteFromTheCurrentDirectoryIsShown)
{
    std::string dir = make_temp_dir();
    std::string pl = "V100PALETTE";
    for (int comp = 0; comp < 3; comp++)
        for (int i = 0; i < 256; i++)
            pl.push_back(static_cast<char>((i + comp) % 64));
    write_file(dir + "/default.pl", pl);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    script::reset();
    ASSERT_EQ(initialize(), 0);
    const RGB *shown = script::shown_palette();
    EXPECT_EQ(shown[10].r, 10);
    EXPECT_EQ(shown[10].g, 11);
    EXPECT_EQ(shown[10].b, 12);
    EXPECT_EQ(shown[252].b, 52); // primed over the file's entry
}

TEST(StartUp, DriveProbeMarksDrivesThatCanBeEntered)
{
    std::string a = make_temp_dir(), c = make_temp_dir(), e = make_temp_dir();
    dos_init_roots(a, c, "", e, c); // no D:
    ASSERT_EQ(dos_getdrive(), 3);
    EXPECT_EQ(change_drive(3), -1);
    EXPECT_EQ(change_drive(4), 0);
    EXPECT_EQ(dos_getdrive(), 3); // a drive that cannot be entered changes nothing
    EXPECT_EQ(change_drive(5), -1);
    EXPECT_EQ(dos_getdrive(), 5);
}

TEST(ShutDown, ReturnsToTheStartUpDirectory)
{
    std::string dir = start_editor_in_temp_dir();
    std::string other = make_temp_dir();
    ASSERT_EQ(chdir(other.c_str()), 0);
    shutdown_editor();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(cwd), dir);
}

// A message about default.pl comes while the palette is still the standard one:
// it must already be primed and shown, so the box, its text and its button are
// drawn in the interface colours and can be read.
TEST(StartUp, PaletteMessageIsDrawnInTheInterfaceColours)
{
    std::string dir = make_temp_dir();
    write_file(dir + "/default.pl", std::string("v100palette") + std::string(768, '\x10'));
    ASSERT_EQ(chdir(dir.c_str()), 0);
    script::reset();
    EXPECT_THROW(initialize(), ScriptExhausted); // waiting in "Invalid Palette File!"
    const RGB *shown = script::shown_palette();
    auto colour = [&](int x, int y) {
        const RGB &c = shown[getpixel(vscreen, x, y)];
        return (c.r << 12) | (c.g << 6) | c.b;
    };
    const int black = 0, face = (32 << 12) | (32 << 6) | 32, light = (52 << 12) | (52 << 6) | 52;
    EXPECT_EQ(colour(320, 245), face);  // the box's face
    EXPECT_EQ(colour(220, 240), black); // its frame ("Invalid Palette File!": 21 characters)
    EXPECT_EQ(colour(221, 241), light); // the raised edge
    int text = 0;
    for (int x = 236; x < 404; x++)
        for (int y = 250; y < 258; y++)
            text += colour(x, y) == black;
    EXPECT_GT(text, 100);              // the message, black on grey
    EXPECT_EQ(colour(320, 280), face); // the "Ok" button
    EXPECT_EQ(colour(305, 275), black);

    script::reset();
    script::tap(KEY_ENTER, 13);
    ASSERT_EQ(initialize(), 0);
    EXPECT_EQ(shown[10].r, default_palette[10].r); // the file was refused: standard colours
    EXPECT_EQ(shown[254].g, 32);
}
