// Fuzz target: the map data file reader on any bytes, through the real file path
// into plain data (map_read_data: the checks and the cell decoder the editor's
// load uses too). What it takes is in range, agrees with map_check, and is
// written again. Nothing here is sized by the largest map: an input costs what
// its own bytes cost.
#include <cstdlib>

#include "formats/map_file.h"
#include "fuzz_file.h"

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
    return 0;
}
