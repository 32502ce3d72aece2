// gridloom-convert through its command line: TMX/TMJ/CSV exports read back with
// the same XML and JSON libraries, the sheet round trip, the import of true-colour
// sheets, a render against a hand-made picture, and a table of bad inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <map>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <sys/stat.h>

#include "convert/convert.h"
#include "convert/png_io.h"
#include "formats/map_file.h"
#include "formats/palette_file.h"
#include "formats/tile_list.h"
#include "test_support.h"

namespace
{

struct Result {
    int status;
    std::string out, err;
};

Result run(std::vector<std::string> args)
{
    args.insert(args.begin(), "gridloom-convert");
    std::vector<const char *> argv;
    for (const std::string &a : args)
        argv.push_back(a.c_str());
    std::ostringstream out, err;
    int status = convert_main(int(argv.size()), argv.data(), out, err);
    return Result{status, out.str(), err.str()};
}

std::vector<uint8_t> bytes_of(const std::string &path)
{
    std::string s = read_file(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}

void write_bytes(const std::string &path, const std::vector<uint8_t> &b)
{
    write_file(path, std::string(b.begin(), b.end()));
}

std::set<std::string> files_in(const std::string &dir)
{
    std::set<std::string> names;
    if (DIR *d = opendir(dir.c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.')
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

MapData cleared_map(int w, int h)
{
    MapData m;
    m.width = w;
    m.height = h;
    m.cells.resize(size_t(w) * h);
    for (MapCell &c : m.cells)
        clear_cell(c);
    return m;
}

TileSetData pattern_tiles(int n, int w, int h)
{
    TileSetData t;
    t.count = n;
    t.width = w;
    t.height = h;
    t.pixels.resize(size_t(n) * w * h);
    for (size_t i = 0; i < t.pixels.size(); i++)
        t.pixels[i] = uint8_t(i * 7 + i / 13);
    return t;
}

// Every component value 0..63 appears; entry i differs from entry j.
void pattern_palette(RGB *pal)
{
    for (int i = 0; i < 256; i++)
        pal[i] = RGB{uint8_t(i & 63), uint8_t((i * 5 + 3) & 63), uint8_t((i >> 2) ^ 21), 0};
}

// A 6 x 4 map over 5 tiles: planes 1, 3 and 10 hold tiles, plane 2 only a number
// the set lacks (so it is left out, with a warning); three cells carry attributes.
struct Fixture {
    std::string dir;
    MapData map = cleared_map(6, 4);
    TileSetData tiles = pattern_tiles(5, 4, 6);
    PALETTE pal;

    Fixture() : dir(make_temp_dir())
    {
        for (int x = 0; x < 6; x++)
            for (int y = 0; y < 4; y++) {
                map.at(x, y).plane[0] = 1 + (x + y) % 5;
                map.at(x, y).plane[2] = (x == y) ? 3 : 0;
            }
        map.at(5, 3).plane[9] = 5;
        map.at(1, 0).plane[1] = 40;
        MapCell &door = map.at(2, 1);
        door.flag[3] = 'D';
        door.value[0] = 7;
        door.value[25] = 255;
        std::strcpy(door.string, "door, \"red\"");
        MapCell &odd = map.at(0, 3);
        std::memset(odd.string, 0, sizeof odd.string);
        odd.string[0] = 'a';
        odd.string[1] = char(0xE9); // Latin-1 e acute
        odd.string[2] = 0x01;       // a control byte
        map.at(4, 2).value[12] = 1;
        pattern_palette(pal);
        write_bytes(dir + "/level.mp", map_encode_data(map));
        write_bytes(dir + "/art.tl", tile_list_encode_data(tiles));
        write_bytes(dir + "/colours.pl", palette_encode(pal));
    }
    std::string at(const std::string &name) const { return dir + "/" + name; }
    Result export_as(const std::string &to) const
    {
        return run({"export", at("level.mp"), at("art.tl"), at("colours.pl"), "--to", to});
    }
};

// What a reader of an exported map sees, the same for TMX and TMJ.
struct Seen {
    int width = 0, height = 0, tile_w = 0, tile_h = 0;
    std::string tileset;
    std::vector<std::pair<std::string, std::vector<int>>> layers;
    // "x,y,w,h" -> property name -> "int:7" or "string:text"
    std::map<std::string, std::map<std::string, std::string>> objects;
};

Seen expected_from(const Fixture &f, const std::string &tileset)
{
    Seen s{6, 4, 4, 6, tileset, {}, {}};
    for (int p : {0, 2, 9}) {
        std::vector<int> gids;
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 6; x++)
                gids.push_back(f.map.at(x, y).plane[p]);
        s.layers.push_back({"plane " + std::to_string(p + 1), gids});
    }
    s.objects["8,6,4,6"] = {{"flags", "string:abcDefghijklmnopqrstuvwxyz"},
                            {"flagbits", "int:8"}, // flag d set: bit 3
                            {"v1", "int:7"},
                            {"v26", "int:255"},
                            {"string", "string:door, \"red\""}};
    s.objects["0,18,4,6"] = {{"string", "string:a\xC3\xA9\xE2\x90\x81"}};
    s.objects["16,12,4,6"] = {{"v13", "int:1"}};
    return s;
}

std::vector<int> parse_csv_numbers(const std::string &text)
{
    std::vector<int> v;
    std::string flat = text;
    std::replace(flat.begin(), flat.end(), '\n', ',');
    std::stringstream ss(flat);
    std::string item;
    while (std::getline(ss, item, ','))
        if (item.find_first_not_of(" \r\n") != std::string::npos)
            v.push_back(std::stoi(item));
    return v;
}

Seen read_tmx(const std::string &path)
{
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file(path.c_str()));
    pugi::xml_node m = doc.child("map");
    Seen s;
    s.width = m.attribute("width").as_int();
    s.height = m.attribute("height").as_int();
    s.tile_w = m.attribute("tilewidth").as_int();
    s.tile_h = m.attribute("tileheight").as_int();
    EXPECT_STREQ(m.attribute("orientation").value(), "orthogonal");
    EXPECT_STREQ(m.attribute("infinite").value(), "0");
    EXPECT_STREQ(m.attribute("version").value(), "1.8");
    EXPECT_STREQ(m.attribute("tiledversion").value(), "1.8.0");
    EXPECT_EQ(m.child("tileset").attribute("firstgid").as_int(), 1);
    s.tileset = m.child("tileset").attribute("source").value();
    if (s.tileset.empty())
        s.tileset = std::string("embedded ") + m.child("tileset").attribute("name").value();
    for (pugi::xml_node l : m.children("layer")) {
        EXPECT_STREQ(l.child("data").attribute("encoding").value(), "csv");
        s.layers.push_back({l.attribute("name").value(), parse_csv_numbers(l.child_value("data"))});
    }
    pugi::xml_node group = m.find_child_by_attribute("objectgroup", "name", "cells");
    EXPECT_TRUE(group);
    EXPECT_STREQ(group.attribute("visible").value(), "0");
    for (pugi::xml_node o : group.children("object")) {
        std::string key = std::string(o.attribute("x").value()) + "," + o.attribute("y").value() +
                          "," + o.attribute("width").value() + "," + o.attribute("height").value();
        for (pugi::xml_node p : o.child("properties").children("property")) {
            std::string type = p.attribute("type") ? p.attribute("type").value() : "string";
            s.objects[key][p.attribute("name").value()] = type + ":" + p.attribute("value").value();
        }
    }
    return s;
}

Seen read_tmj(const std::string &path)
{
    nlohmann::json j = nlohmann::json::parse(read_file(path));
    Seen s;
    s.width = j["width"];
    s.height = j["height"];
    s.tile_w = j["tilewidth"];
    s.tile_h = j["tileheight"];
    EXPECT_EQ(j["orientation"], "orthogonal");
    EXPECT_EQ(j["infinite"], false);
    EXPECT_EQ(j["version"], "1.8");
    EXPECT_EQ(j["tiledversion"], "1.8.0");
    EXPECT_EQ(j["tilesets"][0]["firstgid"], 1);
    s.tileset = j["tilesets"][0].contains("source")
                    ? j["tilesets"][0]["source"].get<std::string>()
                    : "embedded " + j["tilesets"][0]["name"].get<std::string>();
    for (const auto &l : j["layers"]) {
        if (l["type"] == "tilelayer") {
            s.layers.push_back({l["name"], l["data"].get<std::vector<int>>()});
            continue;
        }
        EXPECT_EQ(l["name"], "cells");
        EXPECT_EQ(l["visible"], false);
        for (const auto &o : l["objects"]) {
            std::string key = std::to_string(int(o["x"])) + "," + std::to_string(int(o["y"])) +
                              "," + std::to_string(int(o["width"])) + "," +
                              std::to_string(int(o["height"]));
            for (const auto &p : o["properties"]) {
                std::string value = p["type"] == "int" ? std::to_string(int(p["value"]))
                                                       : p["value"].get<std::string>();
                s.objects[key][p["name"]] = p["type"].get<std::string>() + ":" + value;
            }
        }
    }
    return s;
}

void expect_same(const Seen &got, const Seen &want)
{
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.tile_w, want.tile_w);
    EXPECT_EQ(got.tile_h, want.tile_h);
    EXPECT_EQ(got.tileset, want.tileset);
    EXPECT_EQ(got.layers, want.layers);
    EXPECT_EQ(got.objects, want.objects);
}

// The sheet's picture through its palette, as RGB.
std::vector<uint8_t> decoded_rgb(const std::string &path, int &w, int &h)
{
    std::vector<uint8_t> b = bytes_of(path);
    PngPicture pic;
    std::string why;
    EXPECT_TRUE(png_decode(b.data(), b.size(), pic, why)) << why;
    w = pic.width;
    h = pic.height;
    if (!pic.indexed)
        return pic.pixels;
    std::vector<uint8_t> rgb;
    for (uint8_t i : pic.pixels) {
        rgb.push_back(pic.palette[i].r);
        rgb.push_back(pic.palette[i].g);
        rgb.push_back(pic.palette[i].b);
    }
    return rgb;
}

} // namespace

struct TiledForm {
    const char *to, *tileset; // --to, --tileset ("" = the format's default)
    bool embedded;
};

class ConvertTiled : public ::testing::TestWithParam<TiledForm>
{
};

// Each format with its tile set embedded and external: the same layers, gids and
// objects, and the same tile set attributes wherever they are.
TEST_P(ConvertTiled, MapAndTileSetReadBack)
{
    const TiledForm &form = GetParam();
    std::string to = form.to;
    Fixture f;
    std::vector<std::string> args = {"export",           f.at("level.mp"), f.at("art.tl"),
                                     f.at("colours.pl"), "--to",           to};
    if (*form.tileset) {
        args.push_back("--tileset");
        args.push_back(form.tileset);
    }
    Result r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    // Plane 2 held only tile 40 of a 5-tile set: left out, and said so.
    EXPECT_NE(r.err.find("1 cell plane(s) hold a tile number above the 5 tiles"), std::string::npos)
        << r.err;
    std::string set_file = to == "tmx" ? "art.tsx" : "art.tsj";
    std::set<std::string> want_files = {"level.mp", "art.tl", "colours.pl", "art.png",
                                        "level." + to};
    if (!form.embedded)
        want_files.insert(set_file);
    EXPECT_EQ(files_in(f.dir), want_files);
    std::string map_file = f.at("level." + to);
    expect_same(to == "tmx" ? read_tmx(map_file) : read_tmj(map_file),
                expected_from(f, form.embedded ? "embedded art" : set_file));

    int columns, tilecount, iw, ih;
    std::string image;
    if (to == "tmx") {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((form.embedded ? map_file : f.at(set_file)).c_str()));
        pugi::xml_node ts =
            form.embedded ? doc.child("map").child("tileset") : doc.child("tileset");
        if (!form.embedded) {
            EXPECT_STREQ(ts.attribute("version").value(), "1.8");
            EXPECT_STREQ(ts.attribute("tiledversion").value(), "1.8.0");
        }
        EXPECT_STREQ(ts.attribute("name").value(), "art");
        EXPECT_EQ(ts.attribute("tilewidth").as_int(), 4);
        EXPECT_EQ(ts.attribute("tileheight").as_int(), 6);
        columns = ts.attribute("columns").as_int();
        tilecount = ts.attribute("tilecount").as_int();
        image = ts.child("image").attribute("source").value();
        iw = ts.child("image").attribute("width").as_int();
        ih = ts.child("image").attribute("height").as_int();
    } else {
        nlohmann::json j =
            nlohmann::json::parse(read_file(form.embedded ? map_file : f.at(set_file)));
        if (form.embedded) {
            j = j["tilesets"][0];
        } else {
            EXPECT_EQ(j["type"], "tileset");
            EXPECT_EQ(j["version"], "1.8");
            EXPECT_EQ(j["tiledversion"], "1.8.0");
        }
        EXPECT_EQ(j["name"], "art");
        EXPECT_EQ(j["tilewidth"], 4);
        EXPECT_EQ(j["tileheight"], 6);
        columns = j["columns"];
        tilecount = j["tilecount"];
        image = j["image"];
        iw = j["imagewidth"];
        ih = j["imageheight"];
    }
    EXPECT_EQ(columns, 5);
    EXPECT_EQ(tilecount, 5);
    EXPECT_EQ(image, "art.png");
    int w, h;
    decoded_rgb(f.at("art.png"), w, h);
    EXPECT_EQ(w, iw);
    EXPECT_EQ(h, ih);
    EXPECT_EQ(iw, 5 * 4);
    EXPECT_EQ(ih, 6);
}

INSTANTIATE_TEST_SUITE_P(Formats, ConvertTiled,
                         ::testing::Values(TiledForm{"tmx", "", false},
                                           TiledForm{"tmx", "embedded", true},
                                           TiledForm{"tmj", "", true},
                                           TiledForm{"tmj", "external", false}));

TEST(Convert, CsvHoldsEveryPlaneInUseAndEveryAttribute)
{
    Fixture f;
    // A name the editor's own saves refuse (a space) is fine from a shell.
    Result r = run({"export", f.at("level.mp"), f.at("art.tl"), f.at("colours.pl"), "--to", "csv",
                    "-o", f.at("my level.csv")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(files_in(f.dir),
              (std::set<std::string>{"level.mp", "art.tl", "colours.pl", "art.png",
                                     "my level-plane1.csv", "my level-plane3.csv",
                                     "my level-plane10.csv", "my level-cells.csv"}));
    // Tiled's convention, as tiled --export-map csv writes it: tile 1 is id 0, an
    // empty cell -1 (the expected files are written by hand).
    std::string data = std::string(GRIDLOOM_SOURCE_DIR) + "/tests/data/convert/";
    EXPECT_EQ(read_file(f.at("my level-plane1.csv")), read_file(data + "level-plane1.csv"));
    EXPECT_EQ(read_file(f.at("my level-plane3.csv")), read_file(data + "level-plane3.csv"));
    std::string plane10 = read_file(f.at("my level-plane10.csv"));
    EXPECT_EQ(std::count(plane10.begin(), plane10.end(), '\n'), 4); // one line per row
    std::string cells = read_file(f.at("my level-cells.csv"));
    EXPECT_EQ(cells.substr(0, cells.find('\n')).substr(0, 16), "x,y,flags,v1,v2,");
    EXPECT_NE(cells.find("\n2,1,abcDefghijklmnopqrstuvwxyz,7,0,"), std::string::npos) << cells;
    EXPECT_NE(cells.find(",255,\"door, \"\"red\"\"\"\n"), std::string::npos) << cells;

    // --csv-ids editor: the editor's tile numbers, 0 for empty.
    r = run({"export", f.at("level.mp"), f.at("art.tl"), f.at("colours.pl"), "--to", "csv", "-o",
             f.at("ed.csv"), "--csv-ids", "editor"});
    ASSERT_EQ(r.status, 0) << r.err;
    Seen want = expected_from(f, "");
    EXPECT_EQ(parse_csv_numbers(read_file(f.at("ed-plane1.csv"))), want.layers[0].second);
    EXPECT_EQ(parse_csv_numbers(read_file(f.at("ed-plane3.csv"))), want.layers[1].second);
}

TEST(Convert, SheetExportedThenImportedGivesTheSameTilesAndPalette)
{
    Fixture f;
    f.tiles = pattern_tiles(20, 8, 12); // 16 a row: a second row with 12 empty cells
    write_bytes(f.at("art.tl"), tile_list_encode_data(f.tiles));
    ASSERT_EQ(f.export_as("tmx").status, 0);

    Result r = run({"import", f.at("art.png"), "--tile", "8x12", "--count", "20", "-o",
                    f.at("back.tl"), "--palette-out", f.at("back.pl")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(bytes_of(f.at("back.tl")), tile_list_encode_data(f.tiles));
    EXPECT_EQ(bytes_of(f.at("back.pl")), palette_encode(f.pal));

    // Without --count every cell of the sheet is a tile; the padding is index 0.
    ASSERT_EQ(run({"import", f.at("art.png"), "--tile", "8x12", "-o", f.at("all.tl")}).status, 0);
    TileSetData all;
    std::vector<uint8_t> b = bytes_of(f.at("all.tl"));
    ASSERT_EQ(tile_list_parse(b.data(), b.size(), all), TL_OK);
    EXPECT_EQ(all.count, 32);
    EXPECT_TRUE(std::equal(f.tiles.pixels.begin(), f.tiles.pixels.end(), all.pixels.begin()));
    EXPECT_TRUE(std::all_of(all.pixels.begin() + f.tiles.pixels.size(), all.pixels.end(),
                            [](uint8_t p) { return p == 0; }));
}

TEST(Convert, TrueColourSheetIsReducedOrMappedOntoAPalette)
{
    std::string dir = make_temp_dir();
    // Two tiles of 16 x 16 in three colours of data/default.pl and one that is not.
    RGB vga[256];
    std::string pl = std::string(GRIDLOOM_SOURCE_DIR) + "/data/default.pl";
    ASSERT_EQ(palette_read_file(pl, PAL_FILE_SIZE, vga), PAL_OK);
    auto c8 = [&](int i, int k) {
        int c = k == 0 ? vga[i].r : k == 1 ? vga[i].g : vga[i].b;
        return uint8_t((c * 255 + 31) / 63);
    };
    std::vector<uint8_t> rgb(32 * 16 * 3);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 32; x++) {
            int entry = x < 16 ? (y < 8 ? 2 : 9) : (y < 8 ? 40 : -1);
            for (int k = 0; k < 3; k++)
                rgb[(y * 32 + x) * 3 + k] = entry < 0 ? uint8_t(100 + 3 * k) : c8(entry, k);
        }
    std::vector<uint8_t> png;
    ASSERT_TRUE(png_encode_rgb(32, 16, rgb.data(), png));
    write_bytes(dir + "/rgb.png", png);

    Result reduced = run({"import", dir + "/rgb.png", "--tile", "16x16", "-o", dir + "/q.tl",
                          "--palette-out", dir + "/q.pl"});
    ASSERT_EQ(reduced.status, 0) << reduced.err;
    EXPECT_NE(reduced.out.find("4 colours, reduced to 256 with libimagequant"), std::string::npos)
        << reduced.out;
    RGB q[256];
    ASSERT_EQ(palette_read_file(dir + "/q.pl", PAL_FILE_SIZE, q), PAL_OK);
    // The interface colours keep their entries, so the editor's priming changes nothing.
    EXPECT_EQ(q[252].b, 52);
    EXPECT_EQ(q[255].r, 52);
    TileSetData t;
    std::vector<uint8_t> b = bytes_of(dir + "/q.tl");
    ASSERT_EQ(tile_list_parse(b.data(), b.size(), t), TL_OK);
    ASSERT_EQ(t.count, 2);
    const RGB &top = q[t.tile(1)[0]]; // pixel (0, 0) of tile 1: entry 2 of the VGA palette
    EXPECT_EQ(top.r, vga[2].r);
    EXPECT_EQ(top.g, vga[2].g);
    EXPECT_EQ(top.b, vga[2].b);

    Result mapped =
        run({"import", dir + "/rgb.png", "--tile", "16x16", "-o", dir + "/m.tl", "--palette", pl});
    ASSERT_EQ(mapped.status, 0) << mapped.err;
    EXPECT_NE(mapped.out.find("4 colours, mapped onto"), std::string::npos) << mapped.out;
    b = bytes_of(dir + "/m.tl");
    ASSERT_EQ(tile_list_parse(b.data(), b.size(), t), TL_OK);
    EXPECT_EQ(t.tile(1)[0], 2);  // column 0, row 0
    EXPECT_EQ(t.tile(1)[15], 9); // column 0, row 15
    EXPECT_EQ(t.tile(2)[0], 40);
    // The fourth colour goes to the nearest entry of the palette as the editor
    // shows it (interface colours primed), the lowest index on a tie.
    RGB shown[256];
    std::memcpy(shown, vga, sizeof shown);
    shown[0] = RGB{0, 0, 0, 0};
    shown[252] = RGB{0, 0, 52, 0};
    shown[253] = RGB{12, 12, 12, 0};
    shown[254] = RGB{32, 32, 32, 0};
    shown[255] = RGB{52, 52, 52, 0};
    int best = 0;
    long best_d = -1;
    for (int i = 0; i < 256; i++) {
        long d = 0;
        for (int k = 0; k < 3; k++) {
            int c = k == 0 ? shown[i].r : k == 1 ? shown[i].g : shown[i].b;
            long diff = (100 + 3 * k) - (c * 255 + 31) / 63;
            d += diff * diff;
        }
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = i;
        }
    }
    EXPECT_EQ(t.tile(2)[15], best); // column 0, row 15 of tile 2
    // Only the fourth colour (a quarter of the pixels) is off the palette.
    double err = std::stod(mapped.out.substr(mapped.out.find("mean error ") + 11));
    EXPECT_GT(err, 0.5);
    EXPECT_LT(err, 10.0);
}

// A 4 x 4 map of 4 x 4 tiles against render_4x4.png, drawn by hand from
// render_4x4.xpm: plane 1 has tiles 1 and 2 in the top left 2 x 2 cells, plane 2
// covers cell (1, 1) with tile 3, cell (0, 1) of plane 2 holds tile 9 (not in the
// set: plane 1 shows through); every other cell is empty (palette entry 0).
TEST(Convert, RenderMatchesAHandMadePicture)
{
    std::string dir = make_temp_dir();
    MapData m = cleared_map(4, 4);
    m.at(0, 0).plane[0] = 1;
    m.at(1, 0).plane[0] = 2;
    m.at(0, 1).plane[0] = 2;
    m.at(1, 1).plane[0] = 1;
    m.at(1, 1).plane[1] = 3;
    m.at(0, 1).plane[1] = 9;
    TileSetData t;
    t.count = 3;
    t.width = t.height = 4;
    t.pixels.resize(48);
    for (int x = 0; x < 4; x++)
        for (int y = 0; y < 4; y++) {
            t.tile(1)[x * 4 + y] = 1;                       // all entry 1 (red)
            t.tile(2)[x * 4 + y] = uint8_t(y == 0 ? 2 : 3); // a green top row over blue
            t.tile(3)[x * 4 + y] = uint8_t(x == y ? 0 : 4); // a black diagonal on white
        }
    PALETTE pal = {};
    pal[0] = RGB{0, 0, 0, 0};
    pal[1] = RGB{63, 0, 0, 0};
    pal[2] = RGB{0, 63, 0, 0};
    pal[3] = RGB{0, 0, 63, 0};
    pal[4] = RGB{63, 63, 63, 0};
    write_bytes(dir + "/m.mp", map_encode_data(m));
    write_bytes(dir + "/t.tl", tile_list_encode_data(t));
    write_bytes(dir + "/p.pl", palette_encode(pal));
    Result r = run({"render", dir + "/m.mp", dir + "/t.tl", dir + "/p.pl", "-o", dir + "/r.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    int w, h, ew, eh;
    std::vector<uint8_t> got = decoded_rgb(dir + "/r.png", w, h);
    std::vector<uint8_t> want = decoded_rgb(
        std::string(GRIDLOOM_SOURCE_DIR) + "/tests/data/convert/render_4x4.png", ew, eh);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
    EXPECT_EQ(ew, 16);
    EXPECT_EQ(eh, 16);
    EXPECT_EQ(got, want);
}

namespace
{

struct BadCase {
    const char *what;
    std::vector<std::string> args; // "@" starts a name in the case's directory
    int status;
    const char *message;
};

// Inputs for every case: a good map, tile list and palette, and PNG sheets.
void write_bad_inputs(const std::string &dir)
{
    Fixture f;
    write_bytes(dir + "/level.mp", map_encode_data(f.map));
    write_bytes(dir + "/art.tl", tile_list_encode_data(f.tiles));
    write_bytes(dir + "/caf\xE9.tl", tile_list_encode_data(f.tiles));
    write_bytes(dir + "/colours.pl", palette_encode(f.pal));
    write_file(dir + "/short.pl", std::string(500, 'x'));
    write_file(dir + "/bad.tl", "V100TILELIS!" + std::string(100, '\1'));
    std::vector<uint8_t> rgb(80 * 60 * 3, 90), png;
    png_encode_rgb(40, 32, rgb.data(), png);
    write_bytes(dir + "/odd.png", png);
    png_encode_rgb(80, 60, rgb.data(), png); // 300 tiles of 4 x 4
    write_bytes(dir + "/many.png", png);
    png_encode_rgb(32, 16, rgb.data(), png);
    write_bytes(dir + "/two.png", png);
    std::vector<uint8_t> strip(16400 * 16 * 3, 90);
    png_encode_rgb(16400, 16, strip.data(), png); // a side above the limit
    write_bytes(dir + "/wide.png", png);
    png_encode_rgb(32, 16, rgb.data(), png);
    png.resize(png.size() / 2);
    write_bytes(dir + "/cut.png", png);
    write_file(dir + "/text.png", "this is not a picture\n");
    mkdir((dir + "/sub").c_str(), 0755);
}

const BadCase BAD_CASES[] = {
    {"sheet no multiple of the tile",
     {"import", "@odd.png", "--tile", "32x32"},
     1,
     "odd.png: the picture's size 40 x 32 is not a multiple of the tile size 32 x 32"},
    {"300 tiles",
     {"import", "@many.png", "--tile", "4x4"},
     1,
     "many.png: the sheet holds 300 tiles of 4 x 4; a tile list file holds at most 255"},
    {"not a PNG", {"import", "@text.png", "--tile", "4x4"}, 1, "text.png: not a PNG file"},
    {"truncated PNG",
     {"import", "@cut.png", "--tile", "16x16"},
     1,
     "cut.png: damaged or cut-off PNG data"},
    {"sheet too large",
     {"import", "@wide.png", "--tile", "16x16"},
     1,
     "wide.png: the picture is too large (at most 16384 pixels a side)"},
    {"missing sheet",
     {"import", "@none.png", "--tile", "16x16"},
     1,
     "none.png: cannot open the PNG file"},
    {"more tiles asked than held",
     {"import", "@two.png", "--tile", "16x16", "--count", "3"},
     1,
     "--count 3: the sheet holds only 2 tiles"},
    {"tile side below 4", {"import", "@two.png", "--tile", "3x16"}, 2, "tile size must be WxH"},
    {"tile side above 64", {"import", "@two.png", "--tile", "16x65"}, 2, "tile size must be WxH"},
    {"tile size not WxH", {"import", "@two.png", "--tile", "16"}, 2, "tile size must be WxH"},
    {"missing import palette",
     {"import", "@two.png", "--tile", "16x16", "--palette", "@none.pl"},
     1,
     "none.pl: cannot open the palette file"},
    {"missing export palette",
     {"export", "@level.mp", "@art.tl", "@none.pl"},
     1,
     "none.pl: cannot open the palette file"},
    {"palette of no kind",
     {"export", "@level.mp", "@art.tl", "@short.pl"},
     1,
     "short.pl: not a palette"},
    {"missing map",
     {"render", "@none.mp", "@art.tl", "@colours.pl", "-o", "@r.png"},
     1,
     "none.mp: cannot open the map file"},
    {"map that is a tile list",
     {"export", "@art.tl", "@art.tl", "@colours.pl"},
     1,
     "art.tl: not a valid map file"},
    {"bad tile list",
     {"export", "@level.mp", "@bad.tl", "@colours.pl"},
     1,
     "bad.tl: not a valid tile list file"},
    {"render without -o", {"render", "@level.mp", "@art.tl", "@colours.pl"}, 2, "-o is required"},
    {"plane out of range",
     {"render", "@level.mp", "@art.tl", "@colours.pl", "--plane", "11", "-o", "@r.png"},
     2,
     "--plane"},
    {"unknown format", {"export", "@level.mp", "@art.tl", "@colours.pl", "--to", "xml"}, 2, "--to"},
    {"tile list named in Latin-1, to JSON",
     {"export", "@level.mp", "@caf\xE9.tl", "@colours.pl", "--to", "tmj"},
     1,
     "caf\xE9.tl: a JSON file can only name it in UTF-8"},
    {"tile list named in Latin-1, to TMX",
     {"export", "@level.mp", "@caf\xE9.tl", "@colours.pl"},
     1,
     "caf\xE9.tl: a TMX file can only name it in UTF-8"},
    {"output that is a directory",
     {"render", "@level.mp", "@art.tl", "@colours.pl", "-o", "@sub"},
     1,
     "sub: cannot write the file: it is a directory (nothing was written)"},
    {"output in a missing directory",
     {"export", "@level.mp", "@art.tl", "@colours.pl", "-o", "@none/level.tmx"},
     1,
     "none/art.png: cannot write the file: its directory does not exist"},
    {"output under a file",
     {"render", "@level.mp", "@art.tl", "@colours.pl", "-o", "@art.tl/r.png"},
     1,
     "art.tl/r.png: cannot write the file: a part of its path is not a directory"},
    {"export over its own map",
     {"export", "@level.mp", "@art.tl", "@colours.pl", "-o", "@level.mp"},
     1,
     "level.mp: an output would overwrite this input file"},
    {"render over the tile list",
     {"render", "@level.mp", "@art.tl", "@colours.pl", "-o", "@art.tl"},
     1,
     "art.tl: an output would overwrite this input file"},
    {"import palette over its sheet",
     {"import", "@two.png", "--tile", "16x16", "--palette-out", "@two.png"},
     1,
     "two.png: an output would overwrite this input file"},
    {"no command", {}, 2, "A subcommand is required"},
    {"unknown command", {"convert", "x"}, 2, "gridloom-convert: "},
};

} // namespace

TEST(Convert, BadInputsSayWhatIsWrongAndWriteNothing)
{
    for (const BadCase &c : BAD_CASES) {
        SCOPED_TRACE(c.what);
        std::string dir = make_temp_dir();
        write_bad_inputs(dir);
        std::set<std::string> before = files_in(dir);
        std::map<std::string, std::string> contents;
        for (const std::string &name : before)
            contents[name] = read_file(dir + "/" + name);
        std::vector<std::string> args;
        for (const std::string &a : c.args)
            args.push_back(a[0] == '@' ? dir + "/" + a.substr(1) : a);
        Result r = run(args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.rfind("gridloom-convert: ", 0), 0u) << r.err;
        EXPECT_EQ(files_in(dir), before);
        for (const auto &[name, bytes] : contents)
            EXPECT_EQ(read_file(dir + "/" + name), bytes) << name << " changed";
    }
}

TEST(Convert, HelpGoesToStandardOutput)
{
    Result r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("export"), std::string::npos);
    EXPECT_NE(r.out.find("import"), std::string::npos);
    Result sub = run({"import", "--help"});
    EXPECT_EQ(sub.status, 0);
    EXPECT_NE(sub.out.find("--palette-out"), std::string::npos) << sub.out;
    EXPECT_TRUE(sub.err.empty());
}
