// Fuzz target: the tile list file reader on any bytes.
#include "fuzz_file.h"
#include "model/files.h"
#include "model/state.h"
#include "ui/func.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (numtiles < 1 || !tile_array[1]) {
        numtiles = 1;
        tilesize_x = tilesize_y = 32;
        tile_array[1] = new_tile();
    }
    if (tile_list_read_file(fuzz_write_input(data, size)) == TL_OK) {
        if (numtiles < 1 || numtiles > TL_MAX_TILES || tilesize_x < TILE_MIN ||
            tilesize_x > TILE_MAX || tilesize_y < TILE_MIN || tilesize_y > TILE_MAX)
            abort();
        tile_list_encode();
    }
    return 0;
}
