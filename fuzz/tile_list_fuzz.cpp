// Fuzz target: the tile list file reader on any bytes, through the real file
// path into plain data (tile_list_read_data: the checks the editor's load makes
// before it allocates a tile). What it takes is in range, agrees with
// tile_list_check, and is written again as the very bytes it was read from
// (a tile list file holds nothing that reading changes; later bytes are ignored).
#include <algorithm>
#include <cstdlib>

#include "formats/tile_list.h"
#include "formats/types.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TileSetData t;
    if (tile_list_read_data(fuzz_write_input(data, size), t) != TL_OK)
        return 0;
    int n = 0, w = 0, h = 0;
    if (!tile_list_check(data, size, n, w, h) || t.count != n || t.width != w || t.height != h ||
        n < 1 || n > TL_MAX_TILES || w < TILE_MIN || w > TILE_MAX || h < TILE_MIN || h > TILE_MAX ||
        t.pixels.size() != size_t(n) * w * h)
        abort();
    std::vector<uint8_t> bytes = tile_list_encode_data(t);
    if (bytes.size() > size || !std::equal(bytes.begin(), bytes.end(), data))
        abort();
    return 0;
}
