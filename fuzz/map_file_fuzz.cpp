// Fuzz target: the map data file reader on any bytes, through the real file path
// into plain data (map_read_data). What it takes is in range, agrees with
// map_check, and is written again; and the editor's own load of the same bytes
// (map_decode, into the columns of its 192 x 192 map, which clears lazily) gives
// the same cells and size. Nothing here is sized by the largest map: an input
// costs what its own bytes and columns cost.
#include <cstdlib>
#include <cstring>

#include "formats/map_file.h"
#include "fuzz_file.h"
#include "model/files.h"
#include "model/state.h"

namespace
{

bool same_cell(const MapCell &a, const MapCell &b)
{
    return std::memcmp(a.plane, b.plane, sizeof a.plane) == 0 &&
           std::memcmp(a.flag, b.flag, sizeof a.flag) == 0 &&
           std::memcmp(a.value, b.value, sizeof a.value) == 0 &&
           std::memcmp(a.string, b.string, sizeof a.string) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MapData m;
    if (map_read_data(fuzz_write_input(data, size), m) != MAP_OK)
        return 0;
    int w = 0, h = 0;
    if (!map_check(data, size, w, h) || m.width != w || m.height != h || m.width < MAP_MIN ||
        m.width > MAP_MAX || m.height < MAP_MIN || m.height > MAP_MAX ||
        m.cells.size() != size_t(w) * h)
        abort();
    // What was read can be written again, to a file of the same size (the round
    // trip to the same bytes is the convert_data target's).
    std::vector<uint8_t> bytes = map_encode_data(m);
    if (!map_check(bytes.data(), bytes.size(), w, h) || w != m.width || h != m.height ||
        bytes.size() != MAP_HEADER_SIZE + size_t(MAP_RECORD_SIZE) * w * h)
        abort();
    if (map_decode(data, size) != MAP_OK || mapsize_x != m.width || mapsize_y != m.height)
        abort();
    for (int x = 0; x < m.width; x++)
        for (int y = 0; y < m.height; y++)
            if (!same_cell(mapinfo[x][y], m.at(x, y)))
                abort();
    return 0;
}
