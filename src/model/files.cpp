// The map and tile list files through the snapshot/apply pair. See files.h.
#include "model/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/file_io.h"
#include "model/prefault.h"
#include "model/snapshot.h"
#include "model/state.h"

MapResult map_decode(const uint8_t *data, size_t size)
{
    return map_apply_file(data, size);
}

std::vector<uint8_t> map_encode()
{
    return map_snapshot_file();
}

bool map_has_numbers_above_255()
{
    for (int x = 0; x < mapsize_x; x++)
        if (map_cells_have_numbers_above_255(mapinfo[x], size_t(mapsize_y)))
            return true;
    return false;
}

namespace
{

// The width a map file's header gives, or 0: only which columns to map ahead of
// the load (the bytes that are loaded are read and checked afterwards).
int map_file_width(const std::string &native_path)
{
    int fd = open(native_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return 0;
    uint8_t header[MAP_HEADER_SIZE];
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              pread(fd, header, sizeof header, 0) == ssize_t(sizeof header);
    close(fd);
    return ok ? header[MAP_OFF_WIDTH] : 0;
}

// The read buffer of the next map load, its pages mapped while the file selector
// is open; given up by that load.
std::vector<uint8_t> prepared_bytes;

} // namespace

void map_load_prepare()
{
    prefault_join();
    mapinfo.prefaulted();
    mapinfo.prefault_columns(MAP_MAX);
    prepared_bytes.reserve(MAP_MAX_FILE + 1); // file_read_bytes reads one byte more
    prefault_add(prepared_bytes.data(), prepared_bytes.capacity());
    prefault_go();
}

void map_load_prepared()
{
    prefault_join();
    mapinfo.prefaulted();
}

MapResult map_read_file(const std::string &native_path)
{
    // The columns the file will fill are mapped while it is read.
    prefault_join();
    mapinfo.prefaulted();
    mapinfo.prefault_columns(map_file_width(native_path));
    prefault_go();
    std::vector<uint8_t> bytes;
    bytes.swap(prepared_bytes);
    FileReadResult r = file_read_bytes(native_path, MAP_MAX_FILE, false, bytes);
    prefault_join();
    mapinfo.prefaulted();
    if (r != FILE_READ_OK)
        return MAP_CANNOT_OPEN;
    return map_apply_file(bytes.data(), bytes.size());
}

int map_write_file(const std::string &native_path)
{
    if (mapsize_x < MAP_MIN || mapsize_x > MAP_MAX || mapsize_y < MAP_MIN || mapsize_y > MAP_MAX)
        return -1;
    return file_replace(native_path, map_snapshot_file());
}

namespace
{

// The parsed set applied, and the first tile made current, as every load does.
TileListResult tile_list_take(TileListResult parsed, const TileSetData &set)
{
    if (parsed != TL_OK)
        return parsed;
    if (tiles_apply(set) != 0)
        return TL_NO_MEMORY;
    curtile = 1;
    return TL_OK;
}

// The set as a file holds it: at most its first 255 tiles.
TileSetData tile_list_snapshot()
{
    TileSetData set;
    tiles_snapshot(set);
    if (set.count > TL_MAX_TILES) {
        set.count = TL_MAX_TILES;
        set.pixels.resize(set.tile_bytes() * TL_MAX_TILES);
    }
    return set;
}

} // namespace

TileListResult tile_list_decode(const uint8_t *data, size_t size)
{
    TileSetData set;
    TileListResult r = tile_list_parse(data, size, set);
    return tile_list_take(r, set);
}

std::vector<uint8_t> tile_list_encode()
{
    return tile_list_encode_data(tile_list_snapshot());
}

bool tile_list_too_many()
{
    return numtiles > TL_MAX_TILES;
}

TileListResult tile_list_read_file(const std::string &native_path)
{
    TileSetData set;
    TileListResult r = tile_list_read_data(native_path, set);
    return tile_list_take(r, set);
}

TileListResult tile_list_write_file(const std::string &native_path)
{
    if (tile_list_too_many())
        return TL_TOO_MANY;
    return tile_list_write_data(native_path, tile_list_snapshot());
}
