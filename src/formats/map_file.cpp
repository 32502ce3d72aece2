// The map data file's reader and writer on plain data. See map_file.h.
#include "formats/map_file.h"

#include <algorithm>
#include <cstring>

#include "formats/file_io.h"

// Turns map file bytes into cells and back, in memory or on disk. Reading passes through map_check
// before map_decode_cells, so the caller's map is untouched until signature, size and length are
// accepted. Writing builds a zeroed buffer with map_file_header, fills it with map_encode_cells
// and hands it to file_replace.
const char MAP_SIGNATURE[MAP_SIG_SIZE + 1] = "V100MAPDATA";

namespace
{

uint8_t number_byte(int32_t v)
{
    // Clamped before the cast, which would otherwise wrap: 300 gives 255 here, not 44, and -5
    // gives 0.
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

bool map_size_valid(int w, int h)
{
    return w >= MAP_MIN && w <= MAP_MAX && h >= MAP_MIN && h <= MAP_MAX;
}

} // namespace

bool map_check(const uint8_t *data, size_t size, int &width, int &height)
{
    // The length test comes first, so that memcmp and the two size bytes read below stay inside
    // the data.
    if (size < MAP_HEADER_SIZE || std::memcmp(data, MAP_SIGNATURE, MAP_SIG_SIZE) != 0)
        return false;
    int w = data[MAP_OFF_WIDTH];
    int h = data[MAP_OFF_HEIGHT];
    // A 4 x 4 map needs 13 + 74 * 16 = 1197 bytes; a longer file passes too.
    if (!map_size_valid(w, h) || size < MAP_HEADER_SIZE + size_t(MAP_RECORD_SIZE) * w * h)
        return false;
    width = w;
    height = h;
    return true;
}

void map_decode_cells(const uint8_t *rec, size_t count, MapCell *out)
{
    for (size_t n = 0; n < count; n++, rec += MAP_RECORD_SIZE) {
        MapCell &cell = out[n];
        for (int i = 0; i < NUM_PLANES; i++)
            cell.plane[i] = rec[MAP_REC_PLANES + i];
        std::memcpy(cell.flag, rec + MAP_REC_FLAGS, NUM_FLAGS);
        for (int i = 0; i < NUM_VALUES; i++)
            cell.value[i] = rec[MAP_REC_VALUES + i];
        // A full 12-character string has no terminator in its record, so the rest of the cell's
        // buffer is zeroed here.
        std::memset(cell.string, 0, sizeof cell.string);
        std::memcpy(cell.string, rec + MAP_REC_STRING, MAP_REC_STRING_SIZE);
    }
}

void map_encode_cells(const MapCell *cells, size_t count, uint8_t *rec)
{
    for (size_t n = 0; n < count; n++, rec += MAP_RECORD_SIZE) {
        const MapCell &cell = cells[n];
        for (int i = 0; i < NUM_PLANES; i++)
            rec[MAP_REC_PLANES + i] = number_byte(cell.plane[i]);
        std::memcpy(rec + MAP_REC_FLAGS, cell.flag, NUM_FLAGS);
        for (int i = 0; i < NUM_VALUES; i++)
            rec[MAP_REC_VALUES + i] = number_byte(cell.value[i]);
        // Stops at the terminator, so stale characters after it in the cell never reach the file;
        // a 12-character string is stored without one.
        size_t len = strnlen(cell.string, MAP_REC_STRING_SIZE);
        std::memcpy(rec + MAP_REC_STRING, cell.string, len);
    }
}

std::vector<uint8_t> map_file_header(int width, int height)
{
    std::vector<uint8_t> out(MAP_HEADER_SIZE + size_t(MAP_RECORD_SIZE) * width * height, 0);
    std::memcpy(out.data(), MAP_SIGNATURE, MAP_SIG_SIZE);
    out[MAP_OFF_WIDTH] = static_cast<uint8_t>(width);
    out[MAP_OFF_HEIGHT] = static_cast<uint8_t>(height);
    return out;
}

bool map_cells_have_numbers_above_255(const MapCell *cells, size_t count)
{
    for (size_t n = 0; n < count; n++) {
        const MapCell &cell = cells[n];
        for (int i = 0; i < NUM_PLANES; i++)
            if (cell.plane[i] > 255)
                return true;
        for (int i = 0; i < NUM_VALUES; i++)
            if (cell.value[i] > 255)
                return true;
    }
    return false;
}

MapResult map_parse(const uint8_t *data, size_t size, MapData &out)
{
    int w, h;
    if (!map_check(data, size, w, h))
        return MAP_INVALID;
    out.width = w;
    out.height = h;
    out.cells.resize(size_t(w) * h);
    map_decode_cells(data + MAP_HEADER_SIZE, out.cells.size(), out.cells.data());
    return MAP_OK;
}

std::vector<uint8_t> map_encode_data(const MapData &map)
{
    std::vector<uint8_t> out = map_file_header(map.width, map.height);
    // The smaller count keeps the encoder inside both buffers: surplus cells are dropped, and
    // missing ones leave zeroed records.
    size_t count = std::min(map.cells.size(), size_t(map.width) * map.height);
    map_encode_cells(map.cells.data(), count, out.data() + MAP_HEADER_SIZE);
    return out;
}

MapResult map_read_data(const std::string &native_path, MapData &out)
{
    std::vector<uint8_t> bytes;
    // The cap is not strict: a longer file is cut to the largest map's length and can still load.
    if (file_read_bytes(native_path, MAP_MAX_FILE, false, bytes) != FILE_READ_OK)
        return MAP_CANNOT_OPEN;
    return map_parse(bytes.data(), bytes.size(), out);
}

int map_write_data(const std::string &native_path, const MapData &map)
{
    // Checked before encoding, since map_encode_data would accept a mismatched cell count and the
    // old file would be replaced.
    if (!map_size_valid(map.width, map.height) ||
        map.cells.size() != size_t(map.width) * map.height)
        return -1;
    return file_replace(native_path, map_encode_data(map));
}
