// Fuzz target: the map data file reader on any bytes.
#include "fuzz_file.h"
#include "model/files.h"
#include "model/state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    mapsize_x = mapsize_y = 64;
    if (map_read_file(fuzz_write_input(data, size)) == MAP_OK) {
        if (mapsize_x < MAP_MIN || mapsize_x > MAP_MAX || mapsize_y < MAP_MIN ||
            mapsize_y > MAP_MAX)
            abort();
        map_encode(); // what was read can be written again
    }
    return 0;
}
