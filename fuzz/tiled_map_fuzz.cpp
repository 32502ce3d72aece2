// Fuzz target: the reader of Tiled maps (TMX and TMJ, tile sets embedded or
// in the files beside them) on any bytes, through the real file path. Beside
// the input lie s.png, s.tsx and s.tsj (an export of a small map of 16 tiles
// of 4 x 4), which the seeds name. What the reader takes must be a map, a tile
// list and a palette the editor's files hold, and every tile number of the map
// must name a tile of the list.
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <unistd.h>

#include "convert/convert.h"
#include "formats/map_file.h"
#include "formats/palette_file.h"
#include "formats/tile_list.h"
#include "tiled/tiled_map.h"

namespace
{

std::string dir;

void remove_dir()
{
    for (const char *name : {"m.tmx", "s.png", "s.tsx", "s.tsj", "s.mp", "s.tl", "s.pl"})
        unlink((dir + "/" + name).c_str());
    rmdir(dir.c_str());
}

void write(const std::string &path, const std::vector<uint8_t> &bytes)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f))
        abort();
}

// The files the seeds name, made by the converter's own export.
void make_dir()
{
    std::string tmpl = (access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp");
    tmpl += "/gridloom-fuzz-tiled-XXXXXX";
    if (!mkdtemp(&tmpl[0]))
        abort();
    dir = tmpl;
    atexit(remove_dir);
    MapData map;
    map.width = map.height = 4;
    map.cells.resize(16);
    for (MapCell &c : map.cells)
        clear_cell(c);
    TileSetData tiles;
    tiles.count = 16;
    tiles.width = tiles.height = 4;
    tiles.pixels.resize(16 * 16);
    for (size_t i = 0; i < tiles.pixels.size(); i++)
        tiles.pixels[i] = uint8_t(i * 37);
    PALETTE pal;
    for (int i = 0; i < 256; i++)
        pal[i] = RGB{uint8_t(i & 63), uint8_t((i >> 2) & 63), uint8_t((i * 3) & 63), 0};
    write(dir + "/s.mp", map_encode_data(map));
    write(dir + "/s.tl", tile_list_encode_data(tiles));
    write(dir + "/s.pl", palette_encode(pal));
    for (const char *to : {"tmx", "tmj"}) {
        std::string m = dir + "/s.mp", t = dir + "/s.tl", p = dir + "/s.pl",
                    o = dir + "/m." + to;
        const char *argv[] = {"gridloom-convert", "export", m.c_str(), t.c_str(),  p.c_str(),
                              "--to",             to,       "-o",      o.c_str(), "--tileset",
                              "external"};
        std::ostringstream out, err;
        if (convert_main(11, argv, out, err) != 0)
            abort();
        unlink(o.c_str());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (dir.empty())
        make_dir();
    std::string path = dir + "/m.tmx";
    write(path, std::vector<uint8_t>(data, data + size));
    TiledImport im;
    TiledError e;
    if (!tiled_import(path, TiledImportOptions(), im, e)) {
        if (e.what.empty() || e.what.find('\n') != std::string::npos)
            abort();
        return 0;
    }
    const MapData &m = im.map;
    const TileSetData &t = im.tiles;
    if (m.width < MAP_MIN || m.width > MAP_MAX || m.height < MAP_MIN || m.height > MAP_MAX ||
        m.cells.size() != size_t(m.width) * m.height || t.count < 1 || t.count > TL_MAX_TILES ||
        t.width < TILE_MIN || t.width > TILE_MAX || t.height < TILE_MIN ||
        t.height > TILE_MAX || t.pixels.size() != size_t(t.count) * t.width * t.height)
        abort();
    for (const MapCell &c : m.cells)
        for (int p = 0; p < NUM_PLANES; p++)
            if (c.plane[p] < 0 || c.plane[p] > t.count)
                abort();
    std::vector<uint8_t> bytes = map_encode_data(m);
    MapData again;
    if (map_parse(bytes.data(), bytes.size(), again) != MAP_OK)
        abort();
    return 0;
}
