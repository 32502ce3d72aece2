// The editor's command line: options, the kind of each file by what it holds,
// the files applied in the order tiles, palette, map with the editor's messages
// for those that cannot be read, the shared start-up palette, and the working
// directory of an installed editor.
#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "app/args.h"
#include "convert/convert.h"
#include "formats/file_io.h"
#include "formats/map_file.h"
#include "formats/palette_file.h"
#include "formats/tile_list.h"
#include "model/state.h"
#include "platform/platform.h"
#include "scripted_platform.h"
#include "test_support.h"

namespace
{

const char *const MESSAGES[] = {
    "Unable To Load Map Data File!",     "Invalid Map Data File!",
    "Unable To Load Tile List File!",    "Invalid Tile List File!",
    "Unable To Load Palette File!",      "Invalid Palette File!",
    "Unable To Load Palette From File!", "Unable To Open notes.txt And 2 More!",
    "Unable To Open big.bin!",
};

// Runs args_open_files, answering every message box with Enter, and gives the
// messages in the order they were shown ("?" for a box of another text).
std::vector<std::string> open_files_answering(bool *changed = nullptr)
{
    std::vector<std::string> shown;
    script::reset();
    script::set_refill([&] {
        std::string which = "?";
        for (const char *m : MESSAGES)
            if (box_shows(m))
                which = m;
        shown.push_back(which);
        if (shown.size() < 20) {
            script::tap(KEY_ENTER, 13);
            script::wait(2);
        }
    });
    bool c = args_open_files();
    script::set_refill(nullptr);
    if (changed)
        *changed = c;
    return shown;
}

std::set<std::string> listing(const std::string &dir)
{
    std::set<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

// A tile list of count tiles of w x h, tile n filled with index n.
std::vector<uint8_t> tiles_bytes(int count, int w, int h)
{
    TileSetData set;
    set.count = count;
    set.width = w;
    set.height = h;
    set.pixels.resize(size_t(count) * w * h);
    for (int n = 1; n <= count; n++)
        std::memset(set.tile(n), n, set.tile_bytes());
    return tile_list_encode_data(set);
}

// A w x h map whose cell (2, 3) holds tile 3 in plane 1.
std::vector<uint8_t> map_bytes(int w, int h)
{
    MapData map;
    map.width = w;
    map.height = h;
    map.cells.resize(size_t(w) * h);
    for (MapCell &c : map.cells)
        clear_cell(c);
    map.at(2, 3).plane[0] = 3;
    return map_encode_data(map);
}

// A palette whose entry 5 is (r, g, b).
std::vector<uint8_t> palette_bytes(int r, int g, int b)
{
    PALETTE pal;
    std::memset(pal, 0, sizeof pal);
    pal[5].r = uint8_t(r);
    pal[5].g = uint8_t(g);
    pal[5].b = uint8_t(b);
    return palette_encode(pal);
}

class CommandLine : public ::testing::Test
{
  protected:
    std::string dir;
    void SetUp() override
    {
        dir = start_editor_in_temp_dir();
        args_files.clear();
        args_shared.clear();
    }
    void TearDown() override
    {
        args_files.clear();
        args_shared.clear();
    }
};

} // namespace

TEST_F(CommandLine, KindIsFoundByContentThenByName)
{
    write_bytes(dir + "/map.dat", map_bytes(4, 4));
    write_bytes(dir + "/tiles.mp", tiles_bytes(1, 4, 4)); // the name says map, the bytes tiles
    write_bytes(dir + "/pal", palette_bytes(1, 2, 3));
    write_file(dir + "/raw", std::string(768, '\x01'));
    write_file(dir + "/picture", "\x0a\x05\x01\x08" + std::string(1000, '\0'));
    write_file(dir + "/short-picture", "\x0a\x05\x01\x08" + std::string(100, '\0'));
    write_file(dir + "/notes.txt", "hello");
    write_file(dir + "/notes.mp", "hello");
    write_file(dir + "/NOTES.TL", "hello");
    write_file(dir + "/notes.PCX", "hello");
    mkdir((dir + "/folder").c_str(), 0755);
    mkdir((dir + "/folder.pl").c_str(), 0755);
    // Another kind's signature in a file a reader takes: the reader's kind. 768
    // bytes are a raw palette unless the tile list reader takes them (one 4 x 4
    // tile and bytes after it); 779 are a palette file only with its signature.
    write_file(dir + "/tl-768.tl", // count 0: no tile list
               "V100TILELIST" + std::string(3, '\0') + std::string(768 - 15, '\x07'));
    write_file(dir + "/mp-768.mp", "V100MAPDATA" + std::string(768 - 11, '\x07'));
    std::vector<uint8_t> one = tiles_bytes(1, 4, 4);
    one.resize(768, 9);
    write_bytes(dir + "/tiles-768.pal", one);
    write_file(dir + "/tl-779", "V100TILELIST" + std::string(779 - 12, '\0'));
    const struct {
        const char *name;
        ArgsKind kind;
    } cases[] = {
        {"map.dat", ARGS_MAP},       {"tiles.mp", ARGS_TILES},      {"pal", ARGS_PALETTE},
        {"raw", ARGS_PALETTE},       {"picture", ARGS_PALETTE},     {"short-picture", ARGS_UNKNOWN},
        {"notes.txt", ARGS_UNKNOWN}, {"notes.mp", ARGS_MAP},        {"NOTES.TL", ARGS_TILES},
        {"notes.PCX", ARGS_PALETTE}, {"missing.mp", ARGS_MAP},      {"missing", ARGS_UNKNOWN},
        {"folder", ARGS_UNKNOWN},    {"folder.pl", ARGS_PALETTE},   {"tl-768.tl", ARGS_PALETTE},
        {"mp-768.mp", ARGS_PALETTE}, {"tiles-768.pal", ARGS_TILES}, {"tl-779", ARGS_TILES},
    };
    for (const auto &c : cases)
        EXPECT_EQ(args_kind(dir + "/" + c.name), c.kind) << c.name;
    // And the reader of that kind takes them, with no message.
    args_files = {dir + "/tl-768.tl", dir + "/tiles-768.pal"};
    EXPECT_TRUE(open_files_answering().empty());
    EXPECT_EQ(global_pal[5].r, 7);
    EXPECT_EQ(numtiles, 1);
    EXPECT_EQ(tilesize_x, 4);
}

TEST_F(CommandLine, FilesApplyInTheOrderTilesPaletteMap)
{
    // Given map first: the map's cell shows tile 3, which only the tile set has.
    write_bytes(dir + "/level.mp", map_bytes(10, 12));
    write_bytes(dir + "/colours.pl", palette_bytes(1, 2, 3));
    write_bytes(dir + "/set.tl", tiles_bytes(3, 8, 16));
    args_files = {dir + "/level.mp", dir + "/colours.pl", dir + "/set.tl"};
    bool changed = false;
    EXPECT_TRUE(open_files_answering(&changed).empty());
    EXPECT_TRUE(changed);
    EXPECT_EQ(numtiles, 3);
    EXPECT_EQ(curtile, 1);
    EXPECT_EQ(tilesize_x, 8);
    EXPECT_EQ(tilesize_y, 16);
    EXPECT_EQ(tile_array[3][0], 3);
    EXPECT_EQ(mapsize_x, 10);
    EXPECT_EQ(mapsize_y, 12);
    EXPECT_EQ(mapinfo[2][3].plane[0], 3);
    EXPECT_EQ(global_pal[5].r, 1);
    EXPECT_EQ(global_pal[5].b, 3);
    EXPECT_EQ(script::shown_palette()[5].g, 2);
    EXPECT_EQ(global_pal[255].r, 52); // the interface colours primed again
    EXPECT_TRUE(args_files.empty());
}

TEST_F(CommandLine, RawPalettesAndPicturesAreKnownByContentAndTheLastPaletteWins)
{
    std::string raw(768, '\0');
    raw[15] = 7, raw[16] = 8, raw[17] = 9; // entry 5
    write_file(dir + "/raw.bin", raw);
    PALETTE pal;
    std::memset(pal, 0, sizeof pal);
    pal[5].r = 20, pal[5].g = 21, pal[5].b = 22;
    ASSERT_EQ(write_pcx_picture(dir + "/photo", pal), 0);

    args_files = {dir + "/raw.bin", dir + "/photo"};
    EXPECT_TRUE(open_files_answering().empty());
    EXPECT_EQ(global_pal[5].r, 20);
    EXPECT_EQ(script::shown_palette()[5].b, 22);
    args_files = {dir + "/photo", dir + "/raw.bin"};
    EXPECT_TRUE(open_files_answering().empty());
    EXPECT_EQ(global_pal[5].r, 7);
    EXPECT_EQ(script::shown_palette()[5].b, 9);
}

TEST_F(CommandLine, BadFilesGetTheEditorsMessagesInKindOrderAndChangeNothing)
{
    write_bytes(dir + "/good.mp", map_bytes(6, 7));
    write_file(dir + "/bad.tl", "V100TILELIST"); // no count or sides
    write_file(dir + "/bad.pl", "V100PALETTX" + std::string(768, '\0'));
    write_file(dir + "/bad.pcx", "\x0a\x05\x01\x08" + std::string(1000, '\0'));
    write_file(dir + "/notes.txt", "hello");
    mkdir((dir + "/folder").c_str(), 0755);
    mkdir((dir + "/maps.mp").c_str(), 0755);
    PALETTE before;
    std::memcpy(before, global_pal, sizeof before);
    args_files = {dir + "/maps.mp", dir + "/missing.mp", dir + "/notes.txt", dir + "/folder",
                  dir + "/bad.pcx", dir + "/missing",    dir + "/bad.pl",    dir + "/bad.tl",
                  dir + "/good.mp", dir + "/missing.tl"};
    std::set<std::string> files_before = listing(dir);
    bool changed = false;
    std::vector<std::string> shown = open_files_answering(&changed);
    std::vector<std::string> want = {
        "Invalid Tile List File!",
        "Unable To Load Tile List File!",
        "Unable To Load Palette From File!",
        "Invalid Palette File!",
        "Unable To Load Map Data File!",
        "Unable To Load Map Data File!",
        // the files of no kind, named in one box (their lines on stderr as before)
        "Unable To Open notes.txt And 2 More!",
    };
    EXPECT_EQ(shown, want);
    EXPECT_TRUE(changed); // good.mp, the last map, came in
    EXPECT_EQ(mapsize_x, 6);
    EXPECT_EQ(numtiles, 1);
    EXPECT_EQ(tilesize_x, 32);
    EXPECT_EQ(std::memcmp(before, global_pal, sizeof before), 0);
    EXPECT_EQ(listing(dir), files_before); // nothing written

    // Bytes of no kind, a name of none: one box naming it.
    write_file(dir + "/big.bin", std::string(1 << 20, '\x5a'));
    args_files = {dir + "/big.bin"};
    EXPECT_EQ(open_files_answering(), std::vector<std::string>{"Unable To Open big.bin!"});
}

TEST_F(CommandLine, MissingStartUpPaletteTakesTheSharedOneAndALocalOneWins)
{
    std::string shared = make_temp_dir();
    write_bytes(shared + "/default.pl", palette_bytes(9, 10, 11));
    args_shared = shared;
    EXPECT_TRUE(open_files_answering().empty());
    EXPECT_EQ(global_pal[5].r, 9);
    EXPECT_EQ(script::shown_palette()[5].b, 11);
    EXPECT_FALSE(access((dir + "/default.pl").c_str(), F_OK) == 0); // read, not copied

    // The directory's own, under any case of its name, was read at start-up.
    for (const char *name : {"default.pl", "DEFAULT.PL"}) {
        write_bytes(dir + "/" + name, palette_bytes(1, 1, 1));
        global_pal[5].r = 1;
        args_shared = shared;
        EXPECT_TRUE(open_files_answering().empty());
        EXPECT_EQ(global_pal[5].r, 1) << name;
        unlink((dir + "/" + name).c_str());
    }
}

TEST_F(CommandLine, WorkingDirectory)
{
    std::string shared = make_temp_dir();
    write_file(shared + "/default.pl", "shared palette");
    write_file(shared + "/sample.tl", "shared tiles");
    write_file(shared + "/sample.mp", "shared map");
    std::string home = make_temp_dir();

    // With files: the directory of the first, writable or not.
    EXPECT_EQ(args_choose_work_dir({dir + "/a.mp", "/b.tl"}, true, nullptr, home.c_str(), shared),
              dir);
    // A first file in a directory that is not there: as without files.
    EXPECT_EQ(args_choose_work_dir({dir + "/no/a.mp"}, true, nullptr, home.c_str(), shared), "");
    // A writable current directory is kept, and nothing is made.
    EXPECT_EQ(args_choose_work_dir({}, true, nullptr, home.c_str(), shared), "");
    EXPECT_EQ(listing(home).size(), 2u);

    // Not writable: ~/.local/share/gridloom, made and seeded.
    std::string work = home + "/.local/share/gridloom";
    EXPECT_EQ(args_choose_work_dir({}, false, nullptr, home.c_str(), shared), work);
    EXPECT_EQ(read_file(work + "/sample.mp"), "shared map");
    EXPECT_EQ(read_file(work + "/default.pl"), "shared palette");
    // A user's file is never replaced; a missing one comes back.
    write_file(work + "/default.pl", "mine");
    unlink((work + "/sample.tl").c_str());
    EXPECT_EQ(args_choose_work_dir({}, false, "relative/ignored", home.c_str(), shared), work);
    EXPECT_EQ(read_file(work + "/default.pl"), "mine");
    EXPECT_EQ(read_file(work + "/sample.tl"), "shared tiles");

    // $XDG_DATA_HOME when it is absolute; no home at all: stay.
    std::string xdg = make_temp_dir() + "/data";
    EXPECT_EQ(args_choose_work_dir({}, false, xdg.c_str(), home.c_str(), ""), xdg + "/gridloom");
    EXPECT_EQ(listing(xdg + "/gridloom").size(), 2u); // no shared data: made, not seeded
    EXPECT_EQ(args_choose_work_dir({}, false, nullptr, nullptr, shared), "");
}

TEST_F(CommandLine, Options)
{
    const struct {
        std::vector<const char *> argv;
        int status;
    } cases[] = {
        {{"gridloom", "--help"}, 0},
        {{"gridloom", "--version"}, 0},
        {{"gridloom", "a.mp", "--version"}, 0},
        {{"gridloom", "--frobnicate"}, 2},
        {{"gridloom", "-x", "a.mp"}, 2},
        {{"gridloom", "--help=yes"}, 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(args_parse(int(c.argv.size()), c.argv.data()), c.status) << c.argv[1];
    EXPECT_TRUE(args_files.empty());

    // Files: made absolute, kept in order ("--" ends the options, "-" is a name),
    // and the process moves to the directory of the first.
    mkdir((dir + "/maps").c_str(), 0755);
    const char *argv[] = {"gridloom", "maps/one.mp", "--", "-two.tl", "-"};
    EXPECT_EQ(args_parse(5, argv), -1);
    std::vector<std::string> want = {dir + "/maps/one.mp", dir + "/-two.tl", dir + "/-"};
    EXPECT_EQ(args_files, want);
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(cwd), dir + "/maps");
}

TEST_F(CommandLine, TiledMapOpensWithItsTilesAndPaletteUnderAMapName)
{
    // A TMX as gridloom-convert exports it: through the same reader as import-map.
    write_bytes(dir + "/level.mp", map_bytes(10, 12));
    write_bytes(dir + "/set.tl", tiles_bytes(3, 8, 16));
    write_bytes(dir + "/colours.pl", palette_bytes(1, 2, 3));
    const char *argv[] = {"gridloom-convert", "export", "level.mp",     "set.tl",
                          "colours.pl",       "-o",     "out/level.tmx"};
    mkdir((dir + "/out").c_str(), 0755);
    std::ostringstream out, err;
    ASSERT_EQ(chdir(dir.c_str()), 0);
    ASSERT_EQ(convert_main(7, argv, out, err), 0) << err.str();
    args_map_name.clear();
    args_files = {dir + "/out/level.tmx"};
    bool changed = false;
    EXPECT_TRUE(open_files_answering(&changed).empty());
    EXPECT_TRUE(changed);
    EXPECT_EQ(numtiles, 3);
    EXPECT_EQ(tilesize_y, 16);
    EXPECT_EQ(tile_array[3][0], 3);
    EXPECT_EQ(mapsize_x, 10);
    EXPECT_EQ(mapinfo[2][3].plane[0], 3);
    EXPECT_EQ(global_pal[5].g, 2);
    EXPECT_EQ(global_pal[255].r, 52); // the interface colours primed again
    EXPECT_EQ(args_map_name, dir + "/out/level.mp");
    EXPECT_EQ(listing(dir + "/out").count("level.mp"), 0u); // nothing written

    // A map the reader refuses: the editor's box, its reason on stderr, the state kept.
    write_file(dir + "/bad.tmj", "{\"orientation\":\"isometric\"}");
    args_files = {dir + "/bad.tmj"};
    args_map_name.clear();
    EXPECT_EQ(open_files_answering(), std::vector<std::string>{"Unable To Load Map Data File!"});
    EXPECT_EQ(numtiles, 3);
    EXPECT_EQ(args_map_name, "");
}
