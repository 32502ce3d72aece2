// The editing state to plain data and back: what a snapshot takes, apply puts
// back exactly, and a refused apply changes nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "model/snapshot.h"
#include "model/state.h"
#include "ui/func.h"

TEST(Snapshot, MapRoundTripsTheCellsInUseAndEveryHiddenCell)
{
    clear_all_cells();
    mapsize_x = 10;
    mapsize_y = 7;
    mapinfo[9][6].plane[9] = 300;
    mapinfo[0][0].flag[0] = 'A';
    std::strcpy(mapinfo[3][2].string, "key");
    mapinfo[150][150].value[4] = -9; // beyond the map size

    MapData used, all;
    map_snapshot(used);
    map_snapshot_all(all);
    ASSERT_EQ(used.cells.size(), 70u);
    ASSERT_EQ(all.cells.size(), size_t(MAP_MAX) * MAP_MAX);
    EXPECT_EQ(used.at(9, 6).plane[9], 300);

    clear_all_cells();
    mapsize_x = mapsize_y = 64;
    ASSERT_EQ(map_apply(used), 0);
    EXPECT_EQ(mapsize_x, 10);
    EXPECT_EQ(mapsize_y, 7);
    EXPECT_EQ(mapinfo[9][6].plane[9], 300);
    EXPECT_STREQ(mapinfo[3][2].string, "key");
    EXPECT_EQ(mapinfo[150][150].value[4], 0); // the map in use only: the rest is cleared

    ASSERT_EQ(map_apply(all), 0);
    EXPECT_EQ(mapinfo[150][150].value[4], -9);
    EXPECT_EQ(mapinfo[0][0].flag[0], 'A');

    MapData bad = used;
    bad.width = 3;
    EXPECT_EQ(map_apply(bad), -1);
    bad = used;
    bad.cells.pop_back();
    EXPECT_EQ(map_apply(bad), -1);
    EXPECT_EQ(mapinfo[150][150].value[4], -9); // unchanged
    clear_all_cells();
    mapsize_x = mapsize_y = 64;
}

TEST(Snapshot, TilesRoundTripAboveAFilesCountAndKeepTheSetOnARefusal)
{
    TileSetData before;
    tiles_snapshot(before);

    TileSetData set;
    set.count = 300;
    set.width = 5;
    set.height = 9;
    set.pixels.resize(set.tile_bytes() * set.count);
    for (size_t i = 0; i < set.pixels.size(); i++)
        set.pixels[i] = static_cast<uint8_t>(i * 7);
    curtile = 400;
    ASSERT_EQ(tiles_apply(set), 0);
    EXPECT_EQ(numtiles, 300);
    EXPECT_EQ(tilesize_x, 5);
    EXPECT_EQ(tilesize_y, 9);
    EXPECT_EQ(curtile, 300);
    EXPECT_EQ(std::memcmp(tile_array[300], set.tile(300), set.tile_bytes()), 0);

    TileSetData again;
    tiles_snapshot(again);
    EXPECT_EQ(again.pixels, set.pixels);

    for (auto broken : {0, 1, 2}) {
        TileSetData b = set;
        if (broken == 0)
            b.count = 0;
        else if (broken == 1)
            b.width = 65;
        else
            b.pixels.pop_back();
        EXPECT_EQ(tiles_apply(b), -1) << broken;
        EXPECT_EQ(numtiles, 300);
    }

    ASSERT_EQ(tiles_apply(before), 0);
    curtile = 1;
}

TEST(Snapshot, PaletteRoundTrips)
{
    PALETTE saved, pal;
    palette_snapshot(saved);
    for (int i = 0; i < 256; i++)
        pal[i] = RGB{static_cast<unsigned char>(i & 63), static_cast<unsigned char>(63 - (i & 63)),
                     static_cast<unsigned char>(i >> 2), 0};
    palette_apply(pal);
    PALETTE out;
    palette_snapshot(out);
    EXPECT_EQ(std::memcmp(out, pal, sizeof(PALETTE)), 0);
    palette_apply(saved);
}

// The load and save take the file's bytes straight into and out of the map: the
// same state and bytes as parsing into plain data and applying it, for a full
// map and a small one over a used one; a refused file changes nothing.
TEST(Snapshot, MapFileFormAgreesWithParseAndApply)
{
    for (auto size : {std::pair<int, int>{192, 192}, {5, 4}}) {
        MapData map;
        map.width = size.first;
        map.height = size.second;
        map.cells.resize(size_t(map.width) * map.height);
        for (size_t i = 0; i < map.cells.size(); i++) {
            clear_cell(map.cells[i]);
            map.cells[i].plane[i % NUM_PLANES] = int32_t(i % 256);
            map.cells[i].value[i % NUM_VALUES] = int32_t(i % 200);
            map.cells[i].flag[i % NUM_FLAGS] = 'A' + char(i % NUM_FLAGS);
        }
        std::strcpy(map.cells.back().string, "twelve chars");
        const std::vector<uint8_t> file = map_encode_data(map);

        clear_all_cells();
        mapinfo[191][191].plane[0] = 7; // a used map beneath: every cell is replaced
        ASSERT_EQ(map_apply_file(file.data(), file.size()), MAP_OK);
        MapData via_file;
        map_snapshot_all(via_file);
        EXPECT_EQ(map_snapshot_file(), file);

        MapData parsed;
        ASSERT_EQ(map_parse(file.data(), file.size(), parsed), MAP_OK);
        ASSERT_EQ(map_apply(parsed), 0);
        MapData via_parse;
        map_snapshot_all(via_parse);
        ASSERT_EQ(via_file.cells.size(), via_parse.cells.size());
        size_t differ = 0;
        for (size_t i = 0; i < via_file.cells.size(); i++) {
            const MapCell &f = via_file.cells[i], &p = via_parse.cells[i];
            differ += std::memcmp(f.plane, p.plane, sizeof f.plane) != 0 ||
                      std::memcmp(f.flag, p.flag, sizeof f.flag) != 0 ||
                      std::memcmp(f.value, p.value, sizeof f.value) != 0 ||
                      std::memcmp(f.string, p.string, sizeof f.string) != 0;
        }
        EXPECT_EQ(differ, 0u) << map.width << " x " << map.height;

        std::vector<uint8_t> shorter(file.begin(), file.end() - 1);
        EXPECT_EQ(map_apply_file(shorter.data(), shorter.size()), MAP_INVALID);
        EXPECT_EQ(mapsize_x, map.width);
        EXPECT_EQ(mapinfo[map.width - 1][map.height - 1].plane[0], map.cells.back().plane[0]);
    }
    clear_all_cells();
    mapsize_x = mapsize_y = 64;
}

// A snapshot of a map whose columns are still all cleared gives cleared cells
// and leaves those columns unmade (the recovery copy takes one after every change).
TEST(Snapshot, MapSnapshotLeavesClearedColumnsUnmade)
{
    clear_all_cells();
    mapinfo[3][100].value[2] = 7;
    MapData all;
    map_snapshot_all(all);
    MapCell cleared;
    clear_cell(cleared);
    EXPECT_TRUE(mapinfo.column_cleared(4));
    EXPECT_FALSE(mapinfo.column_cleared(3));
    EXPECT_EQ(all.cells[size_t(3) * MAP_MAX + 100].value[2], 7);
    for (size_t i : {size_t(0), size_t(4) * MAP_MAX + 7, all.cells.size() - 1}) {
        const MapCell &c = all.cells[i];
        EXPECT_EQ(std::memcmp(c.plane, cleared.plane, sizeof c.plane), 0) << i;
        EXPECT_EQ(std::memcmp(c.flag, cleared.flag, sizeof c.flag), 0) << i;
        EXPECT_EQ(std::memcmp(c.value, cleared.value, sizeof c.value), 0) << i;
        EXPECT_EQ(std::memcmp(c.string, cleared.string, sizeof c.string), 0) << i;
    }
    clear_all_cells();
}
