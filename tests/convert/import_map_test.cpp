// gridloom-convert import-map: our own exports (every form) come back byte for
// byte; Tiled's other forms (flips, encodings, compressions, chunks, image
// collections, margins) read as Tiled means them; a table of refusals, each one
// line with nothing written; and nothing written when a write fails.
#include <gtest/gtest.h>

#include <cstring>
#include <dirent.h>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>
#include <zstd.h>

#include "convert/convert.h"
#include "formats/map_file.h"
#include "formats/palette_file.h"
#include "formats/tile_list.h"
#include "convert_run.h"
#include "test_support.h"
#include "tiled/png_io.h"

namespace
{

void pattern_palette(RGB *pal)
{
    for (int i = 0; i < 256; i++)
        pal[i] = RGB{uint8_t(i & 63), uint8_t((i * 5 + 3) & 63), uint8_t((i >> 2) ^ 21), 0};
}

// A map, tile set and palette as the editor saves them.
struct Saved {
    const char *what;
    MapData map;
    TileSetData tiles;
};

std::vector<Saved> saved_maps()
{
    std::vector<Saved> all;
    {
        // Several planes (1, 3 and 10), attributes of every kind, odd tile sides.
        Saved s{"planes and attributes", cleared_map(6, 4), pattern_tiles(5, 4, 6)};
        for (int x = 0; x < 6; x++)
            for (int y = 0; y < 4; y++) {
                s.map.at(x, y).plane[0] = 1 + (x + y) % 5;
                s.map.at(x, y).plane[2] = x == y ? 3 : 0;
            }
        s.map.at(5, 3).plane[9] = 5;
        MapCell &door = s.map.at(2, 1);
        door.flag[3] = 'D';
        door.flag[25] = 'Z';
        door.value[0] = 7;
        door.value[25] = 255;
        std::strcpy(door.string, "door, \"red\"");
        MapCell &odd = s.map.at(0, 3);
        std::memset(odd.string, 0, sizeof odd.string);
        odd.string[0] = 'a';
        odd.string[1] = char(0xE9); // Latin-1
        odd.string[2] = 0x01;       // a control byte
        odd.flag[4] = 0;            // a zero byte among the flags
        odd.flag[5] = '<';
        s.map.at(4, 2).value[12] = 1;
        std::memset(s.map.at(3, 0).string, 0, STRING_BYTES); // the empty string
        all.push_back(std::move(s));
    }
    {
        // 255 tiles, all in use, on a 192 x 16 map; all 10 planes.
        Saved s{"255 tiles, 10 planes", cleared_map(192, 16), pattern_tiles(255, 8, 8)};
        for (int x = 0; x < 192; x++)
            for (int y = 0; y < 16; y++)
                for (int p = 0; p < NUM_PLANES; p++)
                    s.map.at(x, y).plane[p] = 1 + (x * 16 + y + p * 37) % 255;
        all.push_back(std::move(s));
    }
    {
        // Narrow and tall tiles, a single tile, empty planes between.
        Saved s{"one tile of 64 x 5", cleared_map(4, 192), pattern_tiles(1, 64, 5)};
        s.map.at(3, 191).plane[6] = 1;
        all.push_back(std::move(s));
    }
    {
        // A tile number above the set's count: exported as empty, so that
        // plane comes back 0 (the one exception to the byte equality).
        Saved s{"tile above the count", cleared_map(5, 5), pattern_tiles(3, 16, 16)};
        s.map.at(1, 1).plane[0] = 2;
        s.map.at(2, 2).plane[0] = 9;
        s.map.at(3, 3).plane[1] = 200;
        all.push_back(std::move(s));
    }
    return all;
}

// The palette entries the tiles use.
std::set<int> used_entries(const TileSetData &t)
{
    return std::set<int>(t.pixels.begin(), t.pixels.end());
}

} // namespace

TEST(ImportMap, OwnExportsComeBackByteForByte)
{
    const char *forms[][2] = {{"tmx", ""}, {"tmx", "embedded"}, {"tmj", ""}, {"tmj", "external"}};
    for (const Saved &s : saved_maps()) {
        std::string dir = make_temp_dir();
        PALETTE pal;
        pattern_palette(pal);
        write_bytes(dir + "/level.mp", map_encode_data(s.map));
        write_bytes(dir + "/art.tl", tile_list_encode_data(s.tiles));
        write_bytes(dir + "/colours.pl", palette_encode(pal));
        MapData want = s.map;
        for (MapCell &c : want.cells)
            for (int &t : c.plane)
                t = t > s.tiles.count ? 0 : t;
        std::vector<uint8_t> want_map = map_encode_data(want);
        for (const auto &form : forms)
            for (const char *transparent : {"", "7"}) {
                SCOPED_TRACE(std::string(s.what) + ", " + form[0] + " " + form[1] +
                             (*transparent ? ", --transparent 7" : ""));
                std::string out = dir + "/out." + form[0];
                std::vector<std::string> args = {"export",
                                                 dir + "/level.mp",
                                                 dir + "/art.tl",
                                                 dir + "/colours.pl",
                                                 "--to",
                                                 form[0],
                                                 "-o",
                                                 out};
                if (*form[1])
                    args.insert(args.end(), {"--tileset", form[1]});
                if (*transparent)
                    args.insert(args.end(), {"--transparent", transparent});
                ASSERT_EQ(run(args).status, 0);
                // The import with and without the export's see-through entry.
                for (bool with : {false, true}) {
                    std::vector<std::string> im = {"import-map",
                                                   out,
                                                   "-o",
                                                   dir + "/back.mp",
                                                   "--tiles",
                                                   dir + "/back.tl",
                                                   "--palette-out",
                                                   dir + "/back.pl"};
                    if (with && *transparent)
                        im.insert(im.end(), {"--transparent", transparent});
                    Result r = run(im);
                    ASSERT_EQ(r.status, 0) << r.err;
                    // Pixels of the export's see-through entry are named
                    // when the import is not told of it; they keep their entry.
                    if (with || !*transparent) {
                        EXPECT_EQ(r.err, "");
                    }
                    EXPECT_TRUE(read_bytes(dir + "/back.mp") == want_map);
                    EXPECT_TRUE(read_bytes(dir + "/back.tl") == read_bytes(dir + "/art.tl"));
                    std::vector<uint8_t> back_pal = read_bytes(dir + "/back.pl");
                    PALETTE got;
                    ASSERT_EQ(palette_decode_file(back_pal.data(), back_pal.size(), got), PAL_OK);
                    for (int e : used_entries(s.tiles)) {
                        EXPECT_EQ(got[e].r, pal[e].r) << e;
                        EXPECT_EQ(got[e].g, pal[e].g) << e;
                        EXPECT_EQ(got[e].b, pal[e].b) << e;
                    }
                }
            }
    }
}

namespace
{

// A sheet of n tiles of w x h, 4 a row, tile k (from 0) filled with index k + 1
// but for pixel (0, 0), index 200 + k, and (1, 0), 100 + k: its corners tell
// its flips apart.
std::vector<uint8_t> sheet_png(int n, int w, int h, int margin = 0, int spacing = 0)
{
    int cols = n < 4 ? n : 4, rows = (n + cols - 1) / cols;
    int W = 2 * margin + cols * w + (cols - 1) * spacing;
    int H = 2 * margin + rows * h + (rows - 1) * spacing;
    std::vector<uint8_t> px(size_t(W) * H, 250);
    for (int k = 0; k < n; k++) {
        int x0 = margin + (k % cols) * (w + spacing), y0 = margin + (k / cols) * (h + spacing);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                px[size_t(y0 + y) * W + x0 + x] = uint8_t(k + 1);
        px[size_t(y0) * W + x0] = uint8_t(200 + k);
        px[size_t(y0) * W + x0 + 1] = uint8_t(100 + k);
    }
    Rgb8 pal[256];
    for (int i = 0; i < 256; i++)
        pal[i] = Rgb8{uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)};
    std::vector<uint8_t> out;
    png_encode_indexed(
        W, H, pal, [&](int y, uint8_t *row) { std::memcpy(row, &px[size_t(y) * W], size_t(W)); },
        out);
    return out;
}

std::string tsx(int n, int w, int h, const std::string &image, int margin = 0, int spacing = 0)
{
    return "<tileset name=\"s\" tilewidth=\"" + std::to_string(w) + "\" tileheight=\"" +
           std::to_string(h) + "\" tilecount=\"" + std::to_string(n) +
           "\" columns=\"4\" margin=\"" + std::to_string(margin) + "\" spacing=\"" +
           std::to_string(spacing) + "\"><image source=\"" + image + "\"/></tileset>";
}

std::string tmx(int w, int h, int tw, int th, const std::string &tilesets,
                const std::string &layers, const std::string &extra = "")
{
    return "<?xml version=\"1.0\"?><map version=\"1.8\" orientation=\"orthogonal\" width=\"" +
           std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" tilewidth=\"" +
           std::to_string(tw) + "\" tileheight=\"" + std::to_string(th) + "\"" + extra + ">" +
           tilesets + layers + "</map>";
}

std::string csv_layer(const std::string &name, const std::vector<uint32_t> &gids, int w, int h)
{
    std::string s = "<layer name=\"" + name + "\" width=\"" + std::to_string(w) + "\" height=\"" +
                    std::to_string(h) + "\"><data encoding=\"csv\">";
    for (size_t i = 0; i < gids.size(); i++)
        s += (i ? "," : "") + std::to_string(gids[i]);
    return s + "</data></layer>";
}

std::string base64(const std::vector<uint8_t> &b)
{
    static const char *A = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string s;
    for (size_t i = 0; i < b.size(); i += 3) {
        uint32_t v = uint32_t(b[i]) << 16 | (i + 1 < b.size() ? uint32_t(b[i + 1]) << 8 : 0) |
                     (i + 2 < b.size() ? b[i + 2] : 0);
        s += A[v >> 18 & 63];
        s += A[v >> 12 & 63];
        s += i + 1 < b.size() ? A[v >> 6 & 63] : '=';
        s += i + 2 < b.size() ? A[v & 63] : '=';
    }
    return s;
}

std::vector<uint8_t> le_bytes(const std::vector<uint32_t> &gids)
{
    std::vector<uint8_t> b;
    for (uint32_t g : gids)
        for (int k = 0; k < 4; k++)
            b.push_back(uint8_t(g >> (8 * k)));
    return b;
}

std::vector<uint8_t> deflate(const std::vector<uint8_t> &in, bool gzip)
{
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, gzip ? 16 + MAX_WBITS : MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> out(deflateBound(&z, uLong(in.size())) + 64);
    z.next_in = const_cast<Bytef *>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::vector<uint8_t> zstd(const std::vector<uint8_t> &in)
{
    std::vector<uint8_t> out(ZSTD_compressBound(in.size()));
    out.resize(ZSTD_compress(out.data(), out.size(), in.data(), in.size(), 3));
    return out;
}

std::string b64_layer(const std::string &name, const std::vector<uint32_t> &gids, int w, int h,
                      const std::string &compression)
{
    std::vector<uint8_t> raw = le_bytes(gids);
    std::vector<uint8_t> packed = compression == "zlib"   ? deflate(raw, false)
                                  : compression == "gzip" ? deflate(raw, true)
                                  : compression == "zstd" ? zstd(raw)
                                                          : raw;
    return "<layer name=\"" + name + "\" width=\"" + std::to_string(w) + "\" height=\"" +
           std::to_string(h) + "\"><data encoding=\"base64\"" +
           (compression.empty() ? "" : " compression=\"" + compression + "\"") + ">\n   " +
           base64(packed) + "\n  </data></layer>";
}

const uint32_t H = 0x80000000u, V = 0x40000000u, D = 0x20000000u;

MapData read_map(const std::string &path)
{
    MapData m;
    EXPECT_EQ(map_read_data(path, m), MAP_OK) << path;
    return m;
}

TileSetData read_tiles(const std::string &path)
{
    TileSetData t;
    EXPECT_EQ(tile_list_read_data(path, t), TL_OK) << path;
    return t;
}

// The tile list's pixel (x, y) of tile n.
int px(const TileSetData &t, int n, int x, int y)
{
    return t.tile(n)[x * t.height + y];
}

} // namespace

TEST(ImportMap, EncodingsCompressionsAndChunksGiveTheSameMap)
{
    std::string dir = make_temp_dir();
    write_bytes(dir + "/s.png", sheet_png(6, 8, 8));
    write_file(dir + "/s.tsx", tsx(6, 8, 8, "s.png"));
    std::vector<uint32_t> gids(4 * 5);
    for (size_t i = 0; i < gids.size(); i++)
        gids[i] = uint32_t(i % 7); // 0 (empty) and 1..6
    std::string ts = "<tileset firstgid=\"1\" source=\"s.tsx\"/>";
    std::string xml_tiles = "<layer name=\"a\" width=\"4\" height=\"5\"><data>";
    for (uint32_t g : gids)
        xml_tiles += "<tile gid=\"" + std::to_string(g) + "\"/>";
    xml_tiles += "</data></layer>";
    // An infinite map: two chunks of 4 x 4 at -4,-2 and 0,-2 cover 8 x 4; the
    // first holds the gids, the second is empty but for one cell.
    auto chunk = [&](int x, int y, const std::vector<uint32_t> &g) {
        return "<chunk x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
               "\" width=\"4\" height=\"4\">" + base64(deflate(le_bytes(g), false)) + "</chunk>";
    };
    std::vector<uint32_t> c1(gids.begin(), gids.begin() + 16), c2(16, 0);
    c2[5] = 3;
    const struct {
        const char *name;
        std::string text;
    } forms[] = {
        {"csv", tmx(4, 5, 8, 8, ts, csv_layer("a", gids, 4, 5))},
        {"xml tiles", tmx(4, 5, 8, 8, ts, xml_tiles)},
        {"base64", tmx(4, 5, 8, 8, ts, b64_layer("a", gids, 4, 5, ""))},
        {"zlib", tmx(4, 5, 8, 8, ts, b64_layer("a", gids, 4, 5, "zlib"))},
        {"gzip", tmx(4, 5, 8, 8, ts, b64_layer("a", gids, 4, 5, "gzip"))},
        {"zstd", tmx(4, 5, 8, 8, ts, b64_layer("a", gids, 4, 5, "zstd"))},
    };
    for (const auto &f : forms) {
        SCOPED_TRACE(f.name);
        write_file(dir + "/m.tmx", f.text);
        Result r = run({"import-map", dir + "/m.tmx"});
        ASSERT_EQ(r.status, 0) << r.err;
        MapData m = read_map(dir + "/m.mp");
        ASSERT_EQ(m.width, 4);
        ASSERT_EQ(m.height, 5);
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < 4; x++)
                EXPECT_EQ(m.at(x, y).plane[0], int(gids[size_t(y) * 4 + x]));
        EXPECT_EQ(read_tiles(dir + "/m.tl").count, 6);
    }
    // The infinite map, in TMX and in TMJ.
    write_file(dir + "/inf.tmx",
               tmx(0, 0, 8, 8, ts,
                   "<layer name=\"a\" width=\"8\" height=\"4\"><data encoding=\"base64\" "
                   "compression=\"zlib\">" +
                       chunk(-4, -2, c1) + chunk(0, -2, c2) + "</data></layer>",
                   " infinite=\"1\""));
    // TMJ chunks in base64 and zstd, the layer's encoding and compression.
    auto jchunk = [&](int x, int y, const std::vector<uint32_t> &g) {
        return "{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
               ",\"width\":4,\"height\":4,\"data\":\"" + base64(zstd(le_bytes(g))) + "\"}";
    };
    write_file(dir + "/inf.tmj",
               "{\"type\":\"map\",\"orientation\":\"orthogonal\",\"width\":8,\"height\":4,"
               "\"tilewidth\":8,\"tileheight\":8,\"infinite\":true,\"tilesets\":[{"
               "\"firstgid\":1,\"source\":\"s.tsx\"}],\"layers\":[{\"type\":\"tilelayer\","
               "\"name\":\"a\",\"encoding\":\"base64\",\"compression\":\"zstd\",\"chunks\":[" +
                   jchunk(-4, -2, c1) + "," + jchunk(0, -2, c2) + "]}]}");
    for (const char *name : {"inf.tmx", "inf.tmj"}) {
        SCOPED_TRACE(name);
        Result r = run({"import-map", dir + "/" + name});
        ASSERT_EQ(r.status, 0) << r.err;
        MapData m = read_map(dir + "/inf.mp");
        ASSERT_EQ(m.width, 8);
        ASSERT_EQ(m.height, 4);
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 4; x++)
                EXPECT_EQ(m.at(x, y).plane[0], int(c1[size_t(y) * 4 + x]));
        EXPECT_EQ(m.at(5, 1).plane[0], 3);
        EXPECT_EQ(m.at(4, 1).plane[0], 0);
    }
}

TEST(ImportMap, FlipsMarginsCollectionsAndGapsAsTiledDrawsThem)
{
    std::string dir = make_temp_dir();
    write_bytes(dir + "/ms.png", sheet_png(5, 8, 8, 2, 3));
    for (int k = 0; k < 2; k++) {
        std::vector<uint8_t> one = sheet_png(1, 8, 8);
        write_bytes(dir + "/t" + std::to_string(k) + ".png", one);
    }
    // A sheet with margin 2 and spacing 3 from gid 1 (5 tiles), a collection of
    // two tiles (ids 0 and 7) from gid 20: a gap of 14 gids before it.
    std::string sets =
        "<tileset firstgid=\"1\" name=\"m\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"5\" "
        "columns=\"4\" margin=\"2\" spacing=\"3\"><image source=\"ms.png\"/></tileset>"
        "<tileset firstgid=\"20\" name=\"c\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"2\" "
        "columns=\"0\"><tile id=\"0\"><image source=\"t0.png\" width=\"8\" height=\"8\"/></tile>"
        "<tile id=\"7\"><image source=\"t1.png\" width=\"8\" height=\"8\"/></tile></tileset>";
    std::vector<uint32_t> g = {1,     5, 20, 27, 2 | H, 2 | V, 2 | D, 2 | H | V | D,
                               2 | H, 0, 0,  0,  0,     0,     0,     0};
    write_file(dir + "/f.tmx", tmx(4, 4, 8, 8, sets, csv_layer("ground", g, 4, 4)));
    Result r = run({"import-map", dir + "/f.tmx"});
    ASSERT_EQ(r.status, 0) << r.err;
    MapData m = read_map(dir + "/f.mp");
    TileSetData t = read_tiles(dir + "/f.tl");
    // 7 tiles of the sets in gid order (the gap closed), then 4 baked ones.
    ASSERT_EQ(t.count, 11);
    EXPECT_EQ(m.at(0, 0).plane[0], 1);
    EXPECT_EQ(m.at(1, 0).plane[0], 5);
    EXPECT_EQ(m.at(2, 0).plane[0], 6);
    EXPECT_EQ(m.at(3, 0).plane[0], 7);
    // Tile 2 of the sheet (index 2 inside, corner 201, next to it 101).
    EXPECT_EQ(px(t, 2, 0, 0), 201);
    EXPECT_EQ(px(t, 2, 1, 0), 101);
    EXPECT_EQ(px(t, 2, 5, 5), 2);
    EXPECT_EQ(px(t, 5, 0, 0), 204); // margin and spacing skipped: tile 5 is in row 2
    // Baked in gid order, then by flip set (H|V|D, D, V, H as numbers rise?).
    // Sorted by the whole gid: D (0x2..), V (0x4..), H (0x8..), H|V|D (0xE..).
    EXPECT_EQ(m.at(2, 1).plane[0], 8);  // D
    EXPECT_EQ(m.at(1, 1).plane[0], 9);  // V
    EXPECT_EQ(m.at(0, 1).plane[0], 10); // H
    EXPECT_EQ(m.at(0, 2).plane[0], 10); // the same H again: the same baked tile
    EXPECT_EQ(m.at(3, 1).plane[0], 11); // H|V|D
    EXPECT_EQ(px(t, 10, 7, 0), 201);    // horizontal: the corner to the right
    EXPECT_EQ(px(t, 10, 6, 0), 101);
    EXPECT_EQ(px(t, 9, 0, 7), 201); // vertical: to the bottom
    EXPECT_EQ(px(t, 9, 1, 7), 101);
    EXPECT_EQ(px(t, 8, 0, 0), 201); // diagonal: (1, 0) goes to (0, 1)
    EXPECT_EQ(px(t, 8, 0, 1), 101);
    EXPECT_EQ(px(t, 11, 7, 7), 201); // diagonal, then both: (0, 1) -> (7, 6)
    EXPECT_EQ(px(t, 11, 7, 6), 101);
    EXPECT_NE(r.out.find("4 baked from flipped cells"), std::string::npos) << r.out;
}

TEST(ImportMap, OtherObjectsAndPropertiesAreDroppedWithACount)
{
    std::string dir = make_temp_dir();
    write_bytes(dir + "/s.png", sheet_png(2, 8, 8));
    std::string sets = "<tileset firstgid=\"1\" name=\"s\" tilewidth=\"8\" tileheight=\"8\" "
                       "tilecount=\"2\" columns=\"4\"><image source=\"s.png\"/><tile id=\"0\">"
                       "<properties><property name=\"k\" value=\"1\"/></properties><animation>"
                       "<frame tileid=\"0\" duration=\"100\"/></animation></tile><wangsets>"
                       "<wangset name=\"w\" type=\"corner\" tile=\"-1\"/></wangsets></tileset>";
    std::string layers = csv_layer("a", std::vector<uint32_t>(16, 1), 4, 4) +
                         "<objectgroup name=\"things\"><object id=\"1\" x=\"0\" y=\"0\"/>"
                         "<object id=\"2\" x=\"3\" y=\"3\"/></objectgroup>"
                         "<objectgroup name=\"cells\" visible=\"0\"><object id=\"3\" x=\"8\" "
                         "y=\"16\" width=\"8\" height=\"8\"><properties><property name=\"v3\" "
                         "type=\"int\" value=\"9\"/><property name=\"flagbits\" type=\"int\" "
                         "value=\"5\"/><property name=\"colour\" value=\"red\"/></properties>"
                         "</object></objectgroup><imagelayer name=\"sky\"/>";
    write_file(dir + "/o.tmx", tmx(4, 4, 8, 8, sets, layers));
    Result r = run({"import-map", dir + "/o.tmx"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("2 objects, 2 properties, 1 animation, 1 terrain set, 1 image layer"),
              std::string::npos)
        << r.err;
    MapData m = read_map(dir + "/o.mp");
    EXPECT_EQ(m.at(1, 2).value[2], 9);
    EXPECT_EQ(std::string(m.at(1, 2).flag, NUM_FLAGS), "AbCdefghijklmnopqrstuvwxyz");
}

namespace
{

struct Refusal {
    const char *what;
    std::string file; // the map's name in the case's directory
    std::string text; // its content ("" = made by the setup)
    const char *message;
};

std::string nested(const char *open, const char *close, int depth)
{
    std::string s;
    for (int i = 0; i < depth; i++)
        s += open;
    for (int i = 0; i < depth; i++)
        s += close;
    return s;
}

} // namespace

TEST(ImportMap, RefusalsSayWhatAndWhyAndWriteNothing)
{
    std::string ts = "<tileset firstgid=\"1\" source=\"s.tsx\"/>";
    std::string ok = csv_layer("a", std::vector<uint32_t>(16, 1), 4, 4);
    std::string eleven;
    for (int i = 0; i < 11; i++)
        eleven += ok;
    std::vector<uint8_t> bomb_raw(size_t(64) << 20, 0); // 64 MB of zeros for 16 cells
    std::string bomb = "<layer name=\"a\" width=\"4\" height=\"4\"><data encoding=\"base64\" "
                       "compression=\"zlib\">" +
                       base64(deflate(bomb_raw, false)) + "</data></layer>";
    bomb_raw.clear();
    bomb_raw.shrink_to_fit();
    std::string big_sets;
    for (int k = 0; k < 2; k++)
        big_sets += "<tileset firstgid=\"" + std::to_string(1 + k * 200) +
                    "\" name=\"b\" tilewidth=\"8\" tileheight=\"8\" tilecount=\"200\" "
                    "columns=\"4\"><image source=\"big.png\"/></tileset>";
    std::vector<uint32_t> many(16 * 16);
    for (size_t i = 0; i < many.size(); i++)
        many[i] = uint32_t(i + 1);
    const Refusal cases[] = {
        {"isometric", "m.tmx",
         "<map orientation=\"isometric\" width=\"4\" height=\"4\" tilewidth=\"8\" "
         "tileheight=\"8\"/>",
         "the map is \"isometric\"; only orthogonal maps are read"},
        {"too wide", "m.tmx", tmx(193, 4, 8, 8, ts, ""),
         "the map is 193 x 4 cells; a map holds 4..192 each way"},
        {"huge declared size", "m.tmx", tmx(100000000, 100000000, 8, 8, ts, ""),
         "the map is 100000000 x 100000000 cells"},
        {"tiles too small", "m.tmx", tmx(4, 4, 3, 8, ts, ""),
         "the tile size 3 x 8 is not one a tile list holds"},
        {"tile sets of another size", "m.tmx", tmx(4, 4, 16, 16, ts, ok),
         "has tiles of 8 x 8, the map 16 x 16; a tile list holds one tile size"},
        {"eleven layers", "m.tmx", tmx(4, 4, 8, 8, ts, eleven),
         "the map has 11 tile layers; a map holds 10 planes"},
        {"gid beyond every tile set", "m.tmx",
         tmx(4, 4, 8, 8, ts, csv_layer("a", std::vector<uint32_t>(16, 9), 4, 4)),
         "layer \"a\" cell 0,0 holds gid 9, beyond every tile set"},
        {"a name with control bytes, in one line", "m.tmx",
         tmx(4, 4, 8, 8, ts, csv_layer("a\nb\x1b[2J", std::vector<uint32_t>(16, 9), 4, 4)),
         "layer \"a b\\x1B[2J\" cell 0,0 holds gid 9"}, // XML reads the line break as a space
        {"CSV too short", "m.tmx",
         tmx(4, 4, 8, 8, ts, csv_layer("a", std::vector<uint32_t>(15, 1), 4, 4)),
         "the CSV data is damaged or does not hold 16 gids"},
        {"compression bomb", "m.tmx", tmx(4, 4, 8, 8, ts, bomb),
         "the zlib data is damaged or does not unpack to exactly 64 bytes"},
        {"unknown compression", "m.tmx",
         tmx(4, 4, 8, 8, ts,
             "<layer name=\"a\" width=\"4\" height=\"4\"><data encoding=\"base64\" "
             "compression=\"lzma\">AAAA</data></layer>"),
         "compression \"lzma\" is not read"},
        {"XML nesting", "m.tmx", "<map>" + nested("<a>", "</a>", 100000) + "</map>",
         "elements nested deeper than 64"},
        {"JSON nesting", "m.tmj", nested("[", "]", 100000), "values nested deeper than 64"},
        {"not a map", "m.tmx", "hello", "neither a TMX map (XML) nor a TMJ map (JSON)"},
        {"damaged XML", "m.tmx", "<map><layer></map>", "not well-formed XML"},
        {"tile set file names itself", "m.tmx",
         tmx(4, 4, 8, 8, "<tileset firstgid=\"1\" source=\"self.tsx\"/>", ok),
         "a tile set file that names a tile set file of its own (or itself)"},
        {"tile set is the map", "m.tmx",
         tmx(4, 4, 8, 8, "<tileset firstgid=\"1\" source=\"m.tmx\"/>", ok),
         "a tile set names the map itself as its file"},
        {"tile set is a directory", "m.tmx",
         tmx(4, 4, 8, 8, "<tileset firstgid=\"1\" source=\"sub\"/>", ok),
         "sub: cannot open the tile set file (missing, unreadable, or not a regular file)"},
        {"tile set is a FIFO", "m.tmx",
         tmx(4, 4, 8, 8, "<tileset firstgid=\"1\" source=\"fifo\"/>", ok),
         "fifo: cannot open the tile set file"},
        {"image is a device", "m.tmx",
         tmx(4, 4, 8, 8, "<tileset firstgid=\"1\" source=\"dev.tsx\"/>", ok),
         "/dev/zero: cannot open the image file"},
        {"GIF image", "m.tmx", tmx(4, 4, 8, 8, "<tileset firstgid=\"1\" source=\"gif.tsx\"/>", ok),
         "s.gif: a gif picture, not PNG; only PNG images are read"},
        {"more than 255 tiles in the end", "m.tmx",
         tmx(16, 16, 8, 8, big_sets, csv_layer("a", many, 16, 16)),
         "the map needs 256 tiles (256 of its 400 used); a tile list holds at most 255"},
        {"diagonal flip of tall tiles", "m.tmx",
         tmx(4, 4, 8, 16, "<tileset firstgid=\"1\" source=\"tall.tsx\"/>",
             csv_layer("a", std::vector<uint32_t>(16, 1 | D), 4, 4)),
         "turns a tile diagonally; the 8 x 16 tiles are not square"},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.what);
        std::string dir = make_temp_dir();
        write_bytes(dir + "/s.png", sheet_png(6, 8, 8));
        write_bytes(dir + "/big.png", sheet_png(200, 8, 8));
        write_bytes(dir + "/tall.png", sheet_png(2, 8, 16));
        write_file(dir + "/s.gif", "GIF89a....");
        write_file(dir + "/s.tsx", tsx(6, 8, 8, "s.png"));
        write_file(dir + "/tall.tsx", tsx(2, 8, 16, "tall.png"));
        write_file(dir + "/gif.tsx", tsx(6, 8, 8, "s.gif"));
        write_file(dir + "/dev.tsx", tsx(6, 8, 8, "/dev/zero"));
        write_file(dir + "/self.tsx", "<tileset source=\"self.tsx\"/>");
        mkdir((dir + "/sub").c_str(), 0755);
        mkfifo((dir + "/fifo").c_str(), 0644);
        write_file(dir + "/" + c.file, c.text);
        std::set<std::string> before = files_in(dir);
        Result r = run({"import-map", dir + "/" + c.file});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("(nothing was written)"), std::string::npos) << r.err;
        EXPECT_EQ(files_in(dir), before);
    }
}

TEST(ImportMap, AFailingWriteWritesNothing)
{
    std::string dir = make_temp_dir();
    write_bytes(dir + "/s.png", sheet_png(6, 8, 8));
    write_file(dir + "/s.tsx", tsx(6, 8, 8, "s.png"));
    write_file(dir + "/m.tmx", tmx(4, 4, 8, 8, "<tileset firstgid=\"1\" source=\"s.tsx\"/>",
                                   csv_layer("a", std::vector<uint32_t>(16, 2), 4, 4)));
    write_file(dir + "/m.tl", "old tiles");
    // The map's name is a directory: its write fails after the other files
    // were made, and neither the tile list nor the palette is put in place.
    mkdir((dir + "/m.mp").c_str(), 0755);
    Result r = run({"import-map", dir + "/m.tmx"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("m.mp: cannot write the file: it is a directory (nothing was written)"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(read_file(dir + "/m.tl"), "old tiles");
    EXPECT_EQ(files_in(dir), (std::set<std::string>{"m.mp", "m.tl", "m.tmx", "s.png", "s.tsx"}));
    // An output over an input is refused the same way.
    r = run({"import-map", dir + "/m.tmx", "-o", dir + "/s.png"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("s.png: an output would overwrite this input file"), std::string::npos)
        << r.err;
    EXPECT_EQ(read_file(dir + "/m.tl"), "old tiles");
}

TEST(ImportMap, GroupsFlattenInOrderAndHiddenLayersAreKept)
{
    std::string dir = make_temp_dir();
    write_bytes(dir + "/s.png", sheet_png(4, 8, 8));
    write_file(dir + "/s.tsx", tsx(4, 8, 8, "s.png"));
    auto layer = [](const char *name, uint32_t gid, bool hidden) {
        std::string l = csv_layer(name, std::vector<uint32_t>(16, gid), 4, 4);
        return hidden ? l.replace(l.find("<layer ") + 7, 0, "visible=\"0\" ") : l;
    };
    write_file(dir + "/g.tmx",
               tmx(4, 4, 8, 8, "<tileset firstgid=\"1\" source=\"s.tsx\"/>",
                   layer("ground", 1, false) + "<group name=\"g\"><group name=\"inner\">" +
                       layer("walls", 2, true) + "</group>" + layer("roofs", 3, false) +
                       "</group>" + layer("top", 4, false)));
    Result r = run({"import-map", dir + "/g.tmx"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("4 tile layers as planes 1 \"ground\", 2 \"walls\" (hidden), 3 "
                         "\"roofs\", 4 \"top\""),
              std::string::npos)
        << r.out;
    MapData m = read_map(dir + "/g.mp");
    for (int p = 0; p < 4; p++)
        EXPECT_EQ(m.at(3, 3).plane[p], p + 1);
}

TEST(ImportMap, TooManyWithTheFlippedOnesTakesOnlyTheTilesUsed)
{
    // 250 tiles in the set and 6 flipped cells: 256 would not fit, so only the
    // two tiles used plainly come, in gid order, then the 6 baked ones.
    std::string dir = make_temp_dir();
    write_bytes(dir + "/big.png", sheet_png(250, 8, 8));
    write_file(dir + "/big.tsx", tsx(250, 8, 8, "big.png"));
    std::vector<uint32_t> g(16, 0);
    g[0] = 200, g[1] = 7;
    for (int k = 0; k < 6; k++)
        g[size_t(2 + k)] = uint32_t(10 + k) | H;
    write_file(dir + "/u.tmx", tmx(4, 4, 8, 8, "<tileset firstgid=\"1\" source=\"big.tsx\"/>",
                                   csv_layer("a", g, 4, 4)));
    Result r = run({"import-map", dir + "/u.tmx"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_tiles(dir + "/u.tl").count, 8);
    MapData m = read_map(dir + "/u.mp");
    EXPECT_EQ(m.at(0, 0).plane[0], 2); // gid 200 after gid 7
    EXPECT_EQ(m.at(1, 0).plane[0], 1);
    EXPECT_EQ(m.at(2, 0).plane[0], 3);
    EXPECT_EQ(m.at(3, 1).plane[0], 8);
}

TEST(ImportMap, VisiblePixelsOnTheSeeThroughEntryMoveToTheNearestOther)
{
    // Tile 7 of the sheet is index 7 all over (visible: the sheet has no tRNS).
    std::string dir = make_temp_dir();
    write_bytes(dir + "/s.png", sheet_png(8, 8, 8));
    write_file(dir + "/s.tsx", tsx(8, 8, 8, "s.png"));
    write_file(dir + "/v.tmx", tmx(4, 4, 8, 8, "<tileset firstgid=\"1\" source=\"s.tsx\"/>",
                                   csv_layer("a", std::vector<uint32_t>(16, 7), 4, 4)));
    Result r = run({"import-map", dir + "/v.tmx", "--transparent", "7"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("62 visible pixels of entry 7 (see-through with --transparent) moved to "
                         "entry "),
              std::string::npos)
        << r.out;
    TileSetData t = read_tiles(dir + "/v.tl");
    for (uint8_t p : std::vector<uint8_t>(t.tile(7), t.tile(7) + 64))
        EXPECT_NE(p, 7);
}
