// Fuzz target: the plain-data readers gridloom-convert reads its inputs with
// (map file, tile list file, any palette), through the real file path. The
// first byte picks the reader; the rest is the file. What a reader takes is
// written again and read back to the same data, and the cells' texts come out
// as the converter writes them, without a control byte.
#include <allegro.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "convert/convert_common.h"
#include "formats/map_file.h"
#include "formats/palette_file.h"
#include "formats/tile_list.h"
#include "fuzz_file.h"

namespace
{

void check_text(const std::string &s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            abort();
}

void map(const std::string &path)
{
    MapData m;
    if (map_read_data(path, m) != MAP_OK)
        return;
    if (m.width < MAP_MIN || m.width > MAP_MAX || m.height < MAP_MIN || m.height > MAP_MAX ||
        m.cells.size() != size_t(m.width) * m.height)
        abort();
    std::vector<uint8_t> bytes = map_encode_data(m);
    MapData again;
    if (map_parse(bytes.data(), bytes.size(), again) != MAP_OK || map_encode_data(again) != bytes)
        abort();
    for (const MapCell &c : m.cells) {
        check_text(cell_text_utf8(c.flag, NUM_FLAGS, false));
        check_text(cell_text_utf8(c.string, STRING_MAX, true));
    }
}

void tiles(const std::string &path)
{
    TileSetData t;
    if (tile_list_read_data(path, t) != TL_OK)
        return;
    if (t.count < 1 || t.count > TL_MAX_TILES || t.width < TILE_MIN || t.width > TILE_MAX ||
        t.height < TILE_MIN || t.height > TILE_MAX ||
        t.pixels.size() != size_t(t.count) * t.width * t.height)
        abort();
    std::vector<uint8_t> bytes = tile_list_encode_data(t);
    TileSetData again;
    if (tile_list_parse(bytes.data(), bytes.size(), again) != TL_OK ||
        tile_list_encode_data(again) != bytes)
        abort();
}

void palette(const std::string &path)
{
    PALETTE pal;
    if (palette_read_any_file(path, pal) != PAL_OK)
        return;
    Rgb8 out[256];
    palette_to_rgb8(pal, out); // masks to 0..63 as the editor shows them
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Allegro without a system driver, as gridloom-convert starts it (the PCX
    // decoder behind palettes from pictures).
    static bool started = install_allegro(SYSTEM_NONE, &errno, std::atexit) == 0;
    if (!started)
        abort();
    if (size < 1)
        return 0;
    const std::string &path = fuzz_write_input(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
        map(path);
        break;
    case 1:
        tiles(path);
        break;
    default:
        palette(path);
    }
    return 0;
}
