// The tile list file's reader and writer. See tile_list.h.
#include "formats/tile_list.h"

#include <cstring>
#include <new>

#include "core/func.h"
#include "core/state.h"
#include "formats/file_io.h"

TileListResult tile_list_decode(const uint8_t *data, size_t size)
{
    int n, w, h;
    if (!tile_list_check(data, size, n, w, h))
        return TL_INVALID;
    size_t tile_bytes = size_t(w) * h;

    // Every new block first; only when all exist does the old set go.
    TILE fresh[TL_MAX_TILES + 1] = {};
    for (int i = 1; i <= n; i++) {
        fresh[i] = new (std::nothrow) unsigned char[tile_bytes];
        if (!fresh[i]) {
            for (int j = 1; j < i; j++)
                delete[] fresh[j];
            return TL_NO_MEMORY;
        }
        std::memcpy(fresh[i], data + TL_HEADER_SIZE + (i - 1) * tile_bytes, tile_bytes);
    }
    for (int i = 1; i <= numtiles && i <= MAX_TILES; i++) {
        free_tile(tile_array[i]);
        tile_array[i] = nullptr;
    }
    for (int i = 1; i <= n; i++)
        tile_array[i] = fresh[i];
    numtiles = n;
    tilesize_x = w;
    tilesize_y = h;
    curtile = 1;
    return TL_OK;
}

std::vector<uint8_t> tile_list_encode()
{
    int n = numtiles > TL_MAX_TILES ? TL_MAX_TILES : numtiles;
    size_t tile_bytes = size_t(tilesize_x) * tilesize_y;
    std::vector<uint8_t> out = tile_list_header(n, tilesize_x, tilesize_y);
    for (int i = 1; i <= n; i++)
        if (tile_array[i])
            std::memcpy(out.data() + TL_HEADER_SIZE + (i - 1) * tile_bytes, tile_array[i],
                        tile_bytes);
    return out;
}

bool tile_list_too_many()
{
    return numtiles > TL_MAX_TILES;
}

TileListResult tile_list_read_file(const std::string &native_path)
{
    std::vector<uint8_t> bytes;
    if (file_read_bytes(native_path, TL_MAX_FILE, false, bytes) != FILE_READ_OK)
        return TL_CANNOT_OPEN;
    return tile_list_decode(bytes.data(), bytes.size());
}

TileListResult tile_list_write_file(const std::string &native_path)
{
    if (tile_list_too_many())
        return TL_TOO_MANY;
    if (numtiles < 1 || tilesize_x < TILE_MIN || tilesize_x > TILE_MAX || tilesize_y < TILE_MIN ||
        tilesize_y > TILE_MAX)
        return TL_WRITE_FAILED;
    return file_replace(native_path, tile_list_encode()) == 0 ? TL_OK : TL_WRITE_FAILED;
}
