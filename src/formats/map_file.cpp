// The map data file's reader and writer. See map_file.h.
#include "formats/map_file.h"

#include <cstring>

#include "core/state.h"
#include "formats/file_io.h"

const char MAP_SIGNATURE[MAP_SIG_SIZE + 1] = "V100MAPDATA";

namespace
{

uint8_t number_byte(int32_t v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// The width and height of a whole, valid map file, or false.
bool map_check(const uint8_t *data, size_t size, int &w, int &h)
{
    if (size < MAP_HEADER_SIZE || std::memcmp(data, MAP_SIGNATURE, MAP_SIG_SIZE) != 0)
        return false;
    w = data[MAP_OFF_WIDTH];
    h = data[MAP_OFF_HEIGHT];
    if (w < MAP_MIN || w > MAP_MAX || h < MAP_MIN || h > MAP_MAX)
        return false;
    return size >= MAP_HEADER_SIZE + size_t(MAP_RECORD_SIZE) * w * h;
}

void decode_record(const uint8_t *rec, MapCell &cell)
{
    for (int i = 0; i < NUM_PLANES; i++)
        cell.plane[i] = rec[MAP_REC_PLANES + i];
    std::memcpy(cell.flag, rec + MAP_REC_FLAGS, NUM_FLAGS);
    for (int i = 0; i < NUM_VALUES; i++)
        cell.value[i] = rec[MAP_REC_VALUES + i];
    std::memset(cell.string, 0, sizeof cell.string);
    std::memcpy(cell.string, rec + MAP_REC_STRING, MAP_REC_STRING_SIZE);
}

// rec must be zeroed: what follows the string's terminator is left 0.
void encode_record(const MapCell &cell, uint8_t *rec)
{
    for (int i = 0; i < NUM_PLANES; i++)
        rec[MAP_REC_PLANES + i] = number_byte(cell.plane[i]);
    std::memcpy(rec + MAP_REC_FLAGS, cell.flag, NUM_FLAGS);
    for (int i = 0; i < NUM_VALUES; i++)
        rec[MAP_REC_VALUES + i] = number_byte(cell.value[i]);
    size_t n = strnlen(cell.string, MAP_REC_STRING_SIZE);
    std::memcpy(rec + MAP_REC_STRING, cell.string, n);
}

std::vector<uint8_t> encode_header(int w, int h)
{
    std::vector<uint8_t> out(MAP_HEADER_SIZE + size_t(MAP_RECORD_SIZE) * w * h, 0);
    std::memcpy(out.data(), MAP_SIGNATURE, MAP_SIG_SIZE);
    out[MAP_OFF_WIDTH] = static_cast<uint8_t>(w);
    out[MAP_OFF_HEIGHT] = static_cast<uint8_t>(h);
    return out;
}

} // namespace

MapResult map_decode(const uint8_t *data, size_t size)
{
    int w, h;
    if (!map_check(data, size, w, h))
        return MAP_INVALID;
    clear_all_cells();
    mapsize_x = w;
    mapsize_y = h;
    const uint8_t *rec = data + MAP_HEADER_SIZE;
    for (int x = 0; x < w; x++)
        for (int y = 0; y < h; y++, rec += MAP_RECORD_SIZE)
            decode_record(rec, mapinfo[x][y]);
    return MAP_OK;
}

std::vector<uint8_t> map_encode()
{
    int w = mapsize_x, h = mapsize_y;
    std::vector<uint8_t> out = encode_header(w, h);
    uint8_t *rec = out.data() + MAP_HEADER_SIZE;
    for (int x = 0; x < w; x++)
        for (int y = 0; y < h; y++, rec += MAP_RECORD_SIZE)
            encode_record(mapinfo[x][y], rec);
    return out;
}

MapResult map_parse(const uint8_t *data, size_t size, MapData &out)
{
    int w, h;
    if (!map_check(data, size, w, h))
        return MAP_INVALID;
    out.width = w;
    out.height = h;
    out.cells.assign(size_t(w) * h, MapCell{});
    const uint8_t *rec = data + MAP_HEADER_SIZE;
    for (MapCell &cell : out.cells) {
        decode_record(rec, cell);
        rec += MAP_RECORD_SIZE;
    }
    return MAP_OK;
}

std::vector<uint8_t> map_encode_data(const MapData &map)
{
    std::vector<uint8_t> out = encode_header(map.width, map.height);
    uint8_t *rec = out.data() + MAP_HEADER_SIZE;
    for (const MapCell &cell : map.cells) {
        encode_record(cell, rec);
        rec += MAP_RECORD_SIZE;
    }
    return out;
}

MapResult map_read_data(const std::string &native_path, MapData &out)
{
    std::vector<uint8_t> bytes;
    if (file_read_bytes(native_path, MAP_MAX_FILE, false, bytes) != FILE_READ_OK)
        return MAP_CANNOT_OPEN;
    return map_parse(bytes.data(), bytes.size(), out);
}

bool map_has_numbers_above_255()
{
    for (int x = 0; x < mapsize_x; x++)
        for (int y = 0; y < mapsize_y; y++) {
            const MapCell &cell = mapinfo[x][y];
            for (int i = 0; i < NUM_PLANES; i++)
                if (cell.plane[i] > 255)
                    return true;
            for (int i = 0; i < NUM_VALUES; i++)
                if (cell.value[i] > 255)
                    return true;
        }
    return false;
}

MapResult map_read_file(const std::string &native_path)
{
    std::vector<uint8_t> bytes;
    if (file_read_bytes(native_path, MAP_MAX_FILE, false, bytes) != FILE_READ_OK)
        return MAP_CANNOT_OPEN;
    return map_decode(bytes.data(), bytes.size());
}

int map_write_file(const std::string &native_path)
{
    if (mapsize_x < MAP_MIN || mapsize_x > MAP_MAX || mapsize_y < MAP_MIN || mapsize_y > MAP_MAX)
        return -1;
    return file_replace(native_path, map_encode());
}
