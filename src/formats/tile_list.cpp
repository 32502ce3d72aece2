// The tile list file's reader and writer on plain data. See tile_list.h.
#include "formats/tile_list.h"

#include <algorithm>
#include <cstring>

#include "formats/file_io.h"
#include "formats/types.h"

// Converts between tile list bytes and a TileSetData. Loading reads the bytes, checks the layout
// and only then copies the count, sides and pixels. Saving checks the ranges first, builds header
// and pixels in one memory buffer and hands it whole to file_replace. No state is kept between
// calls.
const char TL_SIGNATURE[TL_SIG_SIZE + 1] = "V100TILELIST";

bool tile_list_check(const uint8_t *data, size_t size, int &count, int &width, int &height)
{
    // The size test comes first so that memcmp and the header reads stay inside the data.
    if (size < TL_HEADER_SIZE || std::memcmp(data, TL_SIGNATURE, TL_SIG_SIZE) != 0)
        return false;
    count = data[TL_OFF_COUNT];
    width = data[TL_OFF_WIDTH];
    height = data[TL_OFF_HEIGHT];
    if (count < 1 || width < TILE_MIN || width > TILE_MAX || height < TILE_MIN || height > TILE_MAX)
        return false;
    // Two 8 x 8 tiles need 15 + 2 * 64 = 143 bytes; a longer file passes too. The outputs are
    // already set even when this fails.
    return size >= TL_HEADER_SIZE + size_t(count) * width * height;
}

std::vector<uint8_t> tile_list_header(int count, int width, int height)
{
    std::vector<uint8_t> out(TL_HEADER_SIZE + size_t(count) * width * height, 0);
    std::memcpy(out.data(), TL_SIGNATURE, TL_SIG_SIZE);
    out[TL_OFF_COUNT] = static_cast<uint8_t>(count);
    out[TL_OFF_WIDTH] = static_cast<uint8_t>(width);
    out[TL_OFF_HEIGHT] = static_cast<uint8_t>(height);
    return out;
}

TileListResult tile_list_parse(const uint8_t *data, size_t size, TileSetData &out)
{
    int n, w, h;
    // Locals receive the values because the check can fill them and still fail.
    if (!tile_list_check(data, size, n, w, h))
        return TL_INVALID;
    out.count = n;
    out.width = w;
    out.height = h;
    out.pixels.assign(data + TL_HEADER_SIZE, data + TL_HEADER_SIZE + size_t(n) * w * h);
    return TL_OK;
}

TileListResult tile_list_read_data(const std::string &native_path, TileSetData &out)
{
    std::vector<uint8_t> bytes;
    if (file_read_bytes(native_path, TL_MAX_FILE, false, bytes) != FILE_READ_OK)
        return TL_CANNOT_OPEN;
    return tile_list_parse(bytes.data(), bytes.size(), out);
}

std::vector<uint8_t> tile_list_encode_data(const TileSetData &set)
{
    std::vector<uint8_t> out = tile_list_header(set.count, set.width, set.height);
    // The smaller size bounds the copy: missing pixels stay zero and surplus ones are dropped.
    std::memcpy(out.data() + TL_HEADER_SIZE, set.pixels.data(),
                std::min(set.pixels.size(), out.size() - TL_HEADER_SIZE));
    return out;
}

TileListResult tile_list_write_data(const std::string &native_path, const TileSetData &set)
{
    // Tested before encoding, since the header's one-byte count would turn 256 into 0.
    if (set.count > TL_MAX_TILES)
        return TL_TOO_MANY;
    if (set.count < 1 || set.width < TILE_MIN || set.width > TILE_MAX || set.height < TILE_MIN ||
        set.height > TILE_MAX)
        return TL_WRITE_FAILED;
    return file_replace(native_path, tile_list_encode_data(set)) == 0 ? TL_OK : TL_WRITE_FAILED;
}
