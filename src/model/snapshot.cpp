// map_snapshot/map_apply, tiles_snapshot/tiles_apply, palette_snapshot/apply:
// the editing state to plain data and back (see snapshot.h).
#include "model/snapshot.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "model/state.h"
#include "model/tiles.h"

// Copies the map, the tile set and the palette between the globals of state.h and plain buffers.
// The apply functions that can fail change the globals only after their last check or allocation,
// so a refused call leaves the state whole. The map is handled a column at a time: reading through
// mapinfo[x] fills a column still waiting to be cleared, while writing through take_column skips
// that fill and so obliges the writer to supply all MAP_MAX rows.
void map_snapshot(MapData &out)
{
    out.width = mapsize_x;
    out.height = mapsize_y;
    out.cells.resize(size_t(mapsize_x) * mapsize_y);
    MapCell *dst = out.cells.data();
    for (int x = 0; x < mapsize_x; x++, dst += mapsize_y)
        std::memcpy(dst, mapinfo[x], sizeof(MapCell) * mapsize_y);
}

void map_snapshot_all(MapData &out)
{
    out.width = mapsize_x;
    out.height = mapsize_y;
    // The stride is MAP_MAX whatever the map size, so a 64 x 64 map still yields 36864 cells, a
    // count map_apply tells apart from the 4096 of map_snapshot.
    out.cells.resize(size_t(MAP_MAX) * MAP_MAX);
    MapCell *dst = out.cells.data();
    // A column still all cleared is copied as cleared cells without being read,
    // so the map keeps it unmade (6.9 MB of a map no one painted stay untouched).
    MapCell cleared;
    clear_cell(cleared);
    for (int x = 0; x < MAP_MAX; x++, dst += MAP_MAX) {
        if (mapinfo.column_cleared(x))
            std::fill(dst, dst + MAP_MAX, cleared);
        else
            std::memcpy(dst, mapinfo[x], sizeof(MapCell) * MAP_MAX);
    }
}

namespace
{

// Rows from..MAP_MAX-1 of a column to the cleared state.
void clear_rows(MapCell *column, int from)
{
    static MapCell cleared;
    static bool cleared_made = false;
    if (!cleared_made) {
        clear_cell(cleared);
        cleared_made = true;
    }
    for (int y = from; y < MAP_MAX; y++)
        column[y] = cleared;
}

// Column x of the map becomes the rows cells from src, the rest of it cleared.
void map_set_column(int x, const MapCell *src, int rows)
{
    // take_column marks the column as filled without clearing it, so the copy and clear_rows
    // together must cover every row, or old cells would show through.
    MapCell *dst = mapinfo.take_column(x);
    std::memcpy(dst, src, sizeof(MapCell) * rows);
    clear_rows(dst, rows);
}

} // namespace

int map_apply(const MapData &in)
{
    if (in.width < MAP_MIN || in.width > MAP_MAX || in.height < MAP_MIN || in.height > MAP_MAX)
        return -1;
    const size_t used = size_t(in.width) * in.height;
    const size_t all = size_t(MAP_MAX) * MAP_MAX;
    if (in.cells.size() != used && in.cells.size() != all)
        return -1;
    mapsize_x = in.width;
    mapsize_y = in.height;
    const MapCell *src = in.cells.data();
    // A 192 x 192 map fits both forms, whose layouts are then the same.
    if (in.cells.size() == all) {
        for (int x = 0; x < MAP_MAX; x++, src += MAP_MAX)
            map_set_column(x, src, MAP_MAX);
        return 0;
    }
    clear_all_cells();
    for (int x = 0; x < in.width; x++, src += in.height)
        map_set_column(x, src, in.height);
    return 0;
}

MapResult map_apply_file(const uint8_t *data, size_t size)
{
    int w, h;
    if (!map_check(data, size, w, h))
        return MAP_INVALID;
    clear_all_cells();
    mapsize_x = w;
    mapsize_y = h;
    const uint8_t *rec = data + MAP_HEADER_SIZE;
    for (int x = 0; x < w; x++, rec += size_t(MAP_RECORD_SIZE) * h) {
        MapCell *column = mapinfo.take_column(x);
        map_decode_cells(rec, h, column);
        clear_rows(column, h);
    }
    return MAP_OK;
}

std::vector<uint8_t> map_snapshot_file()
{
    const int w = mapsize_x, h = mapsize_y;
    std::vector<uint8_t> out = map_file_header(w, h);
    uint8_t *rec = out.data() + MAP_HEADER_SIZE;
    for (int x = 0; x < w; x++, rec += size_t(MAP_RECORD_SIZE) * h)
        map_encode_cells(mapinfo[x], h, rec);
    return out;
}

void tiles_snapshot(TileSetData &out)
{
    out.count = numtiles;
    out.width = tilesize_x;
    out.height = tilesize_y;
    const size_t tile_bytes = out.tile_bytes();
    // Starting from zeros leaves a tile with no image as all index 0 pixels.
    out.pixels.assign(tile_bytes * numtiles, 0);
    for (int i = 1; i <= numtiles; i++)
        if (tile_array[i])
            std::memcpy(out.tile(i), tile_array[i], tile_bytes);
}

int tiles_apply(const TileSetData &in)
{
    if (in.count < 1 || in.count > MAX_TILES || in.width < TILE_MIN || in.width > TILE_MAX ||
        in.height < TILE_MIN || in.height > TILE_MAX ||
        in.pixels.size() != in.tile_bytes() * in.count)
        return -1;
    const size_t tile_bytes = in.tile_bytes();
    // Every new image first; only when all exist does the old set go.
    TILE *fresh = new (std::nothrow) TILE[in.count + 1]();
    if (!fresh)
        return -1;
    for (int i = 1; i <= in.count; i++) {
        // Sized from the input, not through new_tile, which would use the tilesize_x and
        // tilesize_y of the set still in place.
        fresh[i] = new (std::nothrow) unsigned char[tile_bytes];
        if (!fresh[i]) {
            for (int j = 1; j < i; j++)
                free_tile(fresh[j]);
            delete[] fresh;
            return -1;
        }
        std::memcpy(fresh[i], in.tile(i), tile_bytes);
    }
    // Nulls entries up to the old count, so going from 10 tiles to 3 leaves entries 4 to 10 null
    // rather than dangling.
    for (int i = 1; i <= numtiles && i <= MAX_TILES; i++) {
        free_tile(tile_array[i]);
        tile_array[i] = nullptr;
    }
    for (int i = 1; i <= in.count; i++)
        tile_array[i] = fresh[i];
    // Only the pointer array goes; tile_array owns the images now.
    delete[] fresh;
    numtiles = in.count;
    tilesize_x = in.width;
    tilesize_y = in.height;
    // With 3 tiles, a curtile of 10 becomes 3 and one of 0 becomes 1.
    if (curtile < 1 || curtile > numtiles)
        curtile = curtile < 1 ? 1 : numtiles;
    return 0;
}

void palette_snapshot(RGB *out)
{
    // The size comes from PALETTE, as out is a bare pointer; it must have room for PAL_SIZE
    // entries.
    std::memcpy(out, global_pal, sizeof(PALETTE));
}

void palette_apply(const RGB *in)
{
    std::memcpy(global_pal, in, sizeof(PALETTE));
}
