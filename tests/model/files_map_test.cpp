// The map data file: its size and record layout, round trips of the fields, the
// clamping of numbers a byte cannot hold, and bad files that change nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

#include "model/files.h"
#include "model/state.h"
#include "test_support.h"

namespace
{

// Length of one cell record, used to turn a cell position into a byte offset. The records follow a
// 13-byte header (11 signature bytes, width, height). Within a record the planes start at 0, the
// flags at 10, the values at 36 and the string at 62, and it fills the last 12 of the 74 bytes.
const size_t REC = MAP_RECORD_SIZE;

std::string header(int w, int h)
{
    // Sizes are written as raw bytes with no range check, so the bad-file cases can also build
    // headers for widths and heights that a load must refuse.
    return std::string(MAP_SIGNATURE, MAP_SIG_SIZE) + char(w) + char(h);
}

// A whole valid file of w x h cleared cells.
std::string cleared_file(int w, int h)
{
    // Works on the shared map, so a caller is left with cleared cells and a map of w x h, and must
    // set its own state afterwards.
    clear_all_cells();
    mapsize_x = w;
    mapsize_y = h;
    std::vector<uint8_t> b = map_encode();
    return std::string(b.begin(), b.end());
}

} // namespace

TEST(MapFile, SizesAndHeader)
{
    struct {
        int w, h;
        size_t size;
    } cases[] = {{4, 4, 1197},
                 {64, 64, 13 + 74 * 4096},
                 {192, 192, 13 + 74 * 192 * 192},
                 {10, 7, 13 + 74 * 70}};
    for (auto c : cases) {
        std::string f = cleared_file(c.w, c.h);
        EXPECT_EQ(f.size(), c.size) << c.w << "x" << c.h;
        EXPECT_EQ(f.substr(0, 13), header(c.w, c.h));
    }
}

TEST(MapFile, RecordsRunColumnByColumn)
{
    clear_all_cells();
    mapsize_x = 5;
    mapsize_y = 6;
    mapinfo[0][1].plane[0] = 7;
    mapinfo[1][0].plane[0] = 9;
    // Cell (4, 5) is record 4 * 6 + 5 = 29, the last of the 30.
    mapinfo[4][5].plane[9] = 3;
    std::vector<uint8_t> f = map_encode();
    EXPECT_EQ(f[13 + REC * 1], 7);      // second record: column 0, row 1
    EXPECT_EQ(f[13 + REC * 6], 9);      // column 1 starts after the 6 rows of column 0
    EXPECT_EQ(f[13 + REC * 29 + 9], 3); // the last record, plane 9
}

TEST(MapFile, ClearedRecordBytes)
{
    std::string f = cleared_file(4, 4);
    std::string rec = f.substr(13, REC);
    EXPECT_EQ(rec.substr(0, 10), std::string(10, '\0'));
    // A cleared cell's flags are the letters a to z, not zeros, which is why an untouched flag[4]
    // reads 'e' after a load.
    EXPECT_EQ(rec.substr(10, 26), "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(rec.substr(36, 26), std::string(26, '\0'));
    EXPECT_EQ(rec.substr(62, 7), std::string("(null)\0", 7));
}

TEST(MapFile, FieldsRoundTrip)
{
    clear_all_cells();
    mapsize_x = 8;
    mapsize_y = 9;
    MapCell &a = mapinfo[3][2];
    a.flag[3] = 'D';
    a.plane[4] = 255;
    a.value[25] = 200;
    // strcpy also writes a terminator as a thirteenth byte, so the field in memory is longer than
    // the 12 bytes stored in the file.
    std::strcpy(a.string, "ABCDEFGHIJKL"); // 12 characters fill the field
    std::strcpy(mapinfo[7][8].string, "hi");
    std::vector<uint8_t> f = map_encode();
    // Cell (3, 2) in a map 9 rows high is record 3 * 9 + 2 = 29. The range runs from its string to
    // the start of record 30: 12 bytes with no terminator.
    EXPECT_EQ(
        std::string(f.begin() + 13 + REC * (3 * 9 + 2) + 62, f.begin() + 13 + REC * (3 * 9 + 3)),
        "ABCDEFGHIJKL");

    mapinfo[150][150].plane[0] = 42; // outside the map: cleared by the load
    std::strcpy(mapinfo[3][2].string, "junk");
    ASSERT_EQ(map_decode(f.data(), f.size()), MAP_OK);
    const MapCell &b = mapinfo[3][2];
    EXPECT_EQ(b.flag[3], 'D');
    EXPECT_EQ(b.flag[4], 'e');
    EXPECT_EQ(b.plane[4], 255);
    EXPECT_EQ(b.value[25], 200);
    EXPECT_STREQ(b.string, "ABCDEFGHIJKL");
    // The file holds no terminator for a full string, so the load has to supply the zeros after
    // it.
    EXPECT_EQ(std::memcmp(b.string + 12, "\0\0\0\0", 4), 0);
    EXPECT_STREQ(mapinfo[7][8].string, "hi");
    EXPECT_STREQ(mapinfo[0][0].string, "(null)");
    EXPECT_EQ(mapinfo[150][150].plane[0], 0);
    EXPECT_EQ(mapsize_x, 8);
    EXPECT_EQ(mapsize_y, 9);
}

// Tile numbers and values are stored as one byte: above 255 as 255, below 0 as 0;
// the question before saving looks only at cells in use.
TEST(MapFile, NumbersOutsideAByte)
{
    clear_all_cells();
    mapsize_x = mapsize_y = 4;
    // Lies outside the 4 x 4 map, so even this large value must not trigger the question.
    mapinfo[100][100].value[0] = 32767;
    EXPECT_FALSE(map_has_numbers_above_255());
    mapinfo[3][3].value[0] = 255;
    EXPECT_FALSE(map_has_numbers_above_255());
    mapinfo[3][3].value[1] = 300;
    EXPECT_TRUE(map_has_numbers_above_255());
    // Takes the 300 away again, so that the plane number alone has to give the next true answer.
    mapinfo[3][3].value[1] = 0;
    mapinfo[0][0].plane[2] = 4096;
    EXPECT_TRUE(map_has_numbers_above_255());
    mapinfo[3][3].value[2] = -5;

    std::vector<uint8_t> f = map_encode();
    EXPECT_EQ(f[13 + 2], 255);
    // Cell (3, 3) is record 3 * 4 + 3 = 15, and value 2 sits at 36 + 2 within it. The -5 is stored
    // as 0.
    EXPECT_EQ(f[13 + REC * 15 + 36 + 2], 0);
}

TEST(MapFile, BadFilesChangeNothing)
{
    std::string good = cleared_file(5, 4);
    std::string dir = make_temp_dir();
    mkdir((dir + "/dir.mp").c_str(), 0755);
    // The size cases carry exactly the record bytes their header calls for, such as 3 * 4 = 12
    // records for width 3. Their length is therefore right, and only the range of the size can
    // make them invalid.
    struct {
        const char *what;
        std::string bytes; // written to a file unless empty and named below
        MapResult want;
    } cases[] = {
        {"empty", "", MAP_INVALID},
        {"short signature", "V100MAP", MAP_INVALID},
        {"lower case", "v100mapdata" + good.substr(11), MAP_INVALID},
        {"no size bytes", good.substr(0, 11), MAP_INVALID},
        {"no height byte", good.substr(0, 12), MAP_INVALID},
        {"width 3", header(3, 4) + std::string(74 * 12, 'a'), MAP_INVALID},
        {"width 193", header(193, 4) + std::string(74 * 193 * 4, 'a'), MAP_INVALID},
        {"height 0", header(5, 0), MAP_INVALID},
        {"height 255", header(5, 255) + std::string(74 * 5 * 255, 'a'), MAP_INVALID},
        {"no records", good.substr(0, 13), MAP_INVALID},
        {"one byte short", good.substr(0, good.size() - 1), MAP_INVALID},
        {"extra bytes", good + "trailing", MAP_OK},
    };
    int n = 0;
    for (auto &c : cases) {
        std::string path = dir + "/case" + std::to_string(n++) + ".mp";
        write_file(path, c.bytes);
        // Every case starts from a state that no file here holds: a 50 x 60 map, a mark in its
        // first cell and one in the last hidden cell. A load that clears or resizes before it has
        // checked the file would lose one of these.
        clear_all_cells();
        mapsize_x = 50;
        mapsize_y = 60;
        mapinfo[0][0].plane[0] = 5;
        mapinfo[191][191].value[3] = 9;
        EXPECT_EQ(map_read_file(path), c.want) << c.what;
        if (c.want == MAP_OK) {
            EXPECT_EQ(mapsize_x, 5);
            EXPECT_EQ(mapinfo[0][0].plane[0], 0);
            continue;
        }
        EXPECT_EQ(mapsize_x, 50) << c.what;
        EXPECT_EQ(mapsize_y, 60) << c.what;
        EXPECT_EQ(mapinfo[0][0].plane[0], 5) << c.what;
        EXPECT_EQ(mapinfo[191][191].value[3], 9) << c.what;
    }
    // The last case loaded successfully and left the width at 5, so it is set again before the
    // open failures are tried.
    mapsize_x = 50;
    EXPECT_EQ(map_read_file(dir + "/missing.mp"), MAP_CANNOT_OPEN);
    EXPECT_EQ(map_read_file(dir + "/dir.mp"), MAP_CANNOT_OPEN);
    EXPECT_EQ(mapsize_x, 50);
}

TEST(MapFile, SaveAndLoadThroughFiles)
{
    std::string dir = make_temp_dir();
    clear_all_cells();
    mapsize_x = 192;
    mapsize_y = 192;
    mapinfo[191][191].plane[9] = 77;
    ASSERT_EQ(map_write_file(dir + "/big.mp"), 0);
    EXPECT_EQ(read_file(dir + "/big.mp").size(), MAP_MAX_FILE);

    // A failed save leaves the old file as it was.
    mapsize_x = mapsize_y = 4;
    // A directory already has this name; the next save names a folder that does not exist.
    mkdir((dir + "/taken.mp").c_str(), 0755);
    EXPECT_NE(map_write_file(dir + "/taken.mp"), 0);
    EXPECT_NE(map_write_file(dir + "/nodir/x.mp"), 0);
    // The folder stays writable, so the file's own read-only mode has to be enough to make the
    // save fail.
    chmod((dir + "/big.mp").c_str(), 0444);
    EXPECT_NE(map_write_file(dir + "/big.mp"), 0);
    EXPECT_EQ(read_file(dir + "/big.mp").size(), MAP_MAX_FILE);

    clear_all_cells();
    ASSERT_EQ(map_read_file(dir + "/big.mp"), MAP_OK);
    EXPECT_EQ(mapsize_x, 192);
    EXPECT_EQ(mapinfo[191][191].plane[9], 77);
}
