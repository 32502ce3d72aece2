// gridloom-convert through its command line: TMX/TMJ/CSV exports read back with
// the same XML and JSON libraries, the sheet round trip, the import of true-colour
// sheets, a render against a hand-made picture, and a table of bad inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <png.h>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "convert/convert.h"
#include "convert/convert_common.h"
#include "tiled/png_io.h"
#include "formats/map_file.h"
#include "formats/palette_file.h"
#include "formats/replaced_store.h"
#include "formats/state_dir.h"
#include "formats/tile_list.h"
#include "convert_run.h"
#include "test_support.h"

namespace
{

// Every component value 0..63 appears; entry i differs from entry j.
void pattern_palette(RGB *pal)
{
    // The red value takes the low six bits of i and the blue value its upper six, so the pair
    // alone identifies the entry: entries 0 and 64 share red 0, but blue is 21 in one and 16 ^ 21
    // = 5 in the other. All three components stay within the 6-bit range 0..63.
    for (int i = 0; i < 256; i++)
        pal[i] = RGB{uint8_t(i & 63), uint8_t((i * 5 + 3) & 63), uint8_t((i >> 2) ^ 21), 0};
}

// A 6 x 4 map over 5 tiles: planes 1, 3 and 10 hold tiles, plane 2 only a number
// the set lacks (so it is left out, with a warning); three cells carry attributes.
struct Fixture {
    // Directory of this fixture's own. The constructor puts the three input files here, and an
    // export without -o leaves its outputs here too.
    std::string dir;
    MapData map = cleared_map(6, 4);
    // Five tiles, 4 wide and 6 high. The unequal sides make a swap of width and height visible in
    // object positions, tile sizes and the sheet's size.
    TileSetData tiles = pattern_tiles(5, 4, 6);
    // Holds nothing defined until the constructor fills it through pattern_palette.
    PALETTE pal;

    // Fills the map and palette first and writes the files last, since the files are encoded from
    // the members. A test that changes map, tiles or pal afterwards has to write the matching file
    // again before it exports.
    Fixture() : dir(make_temp_dir())
    {
        for (int x = 0; x < 6; x++)
            for (int y = 0; y < 4; y++) {
                // Gives each cell of plane 1 a tile in 1..5, so the plane has no empty cell; cell
                // (5, 3) gets 1 + 8 % 5 = 4.
                map.at(x, y).plane[0] = 1 + (x + y) % 5;
                // Puts tile 3 on the four diagonal cells (0, 0) to (3, 3) and leaves the rest
                // empty, so this plane checks how empty cells are exported.
                map.at(x, y).plane[2] = (x == y) ? 3 : 0;
            }
        // A single cell with the highest number of the set is enough to bring plane 10 into the
        // export. It also covers a plane number of two digits in layer and file names.
        map.at(5, 3).plane[9] = 5;
        // The set ends at tile 5, so 40 cannot be turned into a tile of the sheet. As the plane's
        // sole content it makes the whole plane drop out of the outputs.
        map.at(1, 0).plane[1] = 40;
        MapCell &door = map.at(2, 1);
        // One flag in upper case among the defaults: it is expected back both as the capital D in
        // the flags text and as bit 3 in flagbits.
        door.flag[3] = 'D';
        door.value[0] = 7;
        // The last value slot with the largest byte, the opposite end from value[0], so an export
        // that stops one slot early or treats the byte as signed is noticed.
        door.value[25] = 255;
        // The comma and the double quotes are special in CSV, and the quotes are special in XML
        // attributes and JSON strings as well, so one text exercises the escaping of all the
        // formats.
        std::strcpy(door.string, "door, \"red\"");
        MapCell &odd = map.at(0, 3);
        // Clears the whole field so that the three bytes set next are followed by a terminating
        // zero.
        std::memset(odd.string, 0, sizeof odd.string);
        odd.string[0] = 'a';
        odd.string[1] = char(0xE9); // Latin-1 e acute
        odd.string[2] = 0x01;       // a control byte
        // A cell with nothing but one value: the expected object then has v13 alone, with no flags
        // or string property.
        map.at(4, 2).value[12] = 1;
        pattern_palette(pal);
        write_bytes(dir + "/level.mp", map_encode_data(map));
        write_bytes(dir + "/art.tl", tile_list_encode_data(tiles));
        write_bytes(dir + "/colours.pl", palette_encode(pal));
    }
    std::string at(const std::string &name) const { return dir + "/" + name; }
    // Runs the export with no -o, so the outputs are named after the inputs: the map after
    // level.mp, the sheet and tile set after art.tl.
    Result export_as(const std::string &to) const
    {
        return run({"export", at("level.mp"), at("art.tl"), at("colours.pl"), "--to", to});
    }
};

// What a reader of an exported map sees, the same for TMX and TMJ.
struct Seen {
    // Map size in cells and tile size in pixels. The zeros remain when a reader finds nothing, and
    // then differ from the expected 6, 4, 4 and 6.
    int width = 0, height = 0, tile_w = 0, tile_h = 0;
    // The file name of an external tile set, or "embedded " and the set's name when it is inside
    // the map, so one string tells both where the set is and which one it is.
    std::string tileset;
    // Layer name and tile numbers, row by row from the top. The vector keeps the file's order, so
    // layers in another order do not compare equal.
    std::vector<std::pair<std::string, std::vector<int>>> layers;
    // "x,y,w,h" -> property name -> "int:7" or "string:text"
    std::map<std::string, std::map<std::string, std::string>> objects;
};

// Builds by hand what read_tmx and read_tmj should both return for the fixture's map. It must be
// kept in step with the Fixture constructor: layers come from f.map, but the objects are written
// out here.
Seen expected_from(const Fixture &f, const std::string &tileset)
{
    Seen s{6, 4, 4, 6, tileset, {}, {}};
    // Plane indices in use. Index 1 is skipped because its only tile, 40, is outside the set.
    for (int p : {0, 2, 9}) {
        std::vector<int> gids;
        // Rows are the outer loop since layer data runs left to right, then down; going through
        // map.at keeps this independent of how MapData orders its cells.
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 6; x++)
                gids.push_back(f.map.at(x, y).plane[p]);
        s.layers.push_back({"plane " + std::to_string(p + 1), gids});
    }
    // The key is the cell's rectangle in pixels: cell (2, 1) with 4 x 6 tiles starts at 2 * 4 = 8,
    // 1 * 6 = 6. Values that are zero have no property, which is why v2 to v25 are absent.
    s.objects["8,6,4,6"] = {{"flags", "string:abcDefghijklmnopqrstuvwxyz"},
                            {"flagbits", "int:8"}, // flag d set: bit 3
                            {"v1", "int:7"},
                            {"v26", "int:255"},
                            {"string", "string:door, \"red\""}};
    // Cell (0, 3) starts at y = 3 * 6 = 18. The Latin-1 byte E9 is expected as the UTF-8 pair C3
    // A9, and the control byte 01, which XML 1.0 cannot hold, as E2 90 81, the visible symbol
    // U+2401.
    s.objects["0,18,4,6"] = {{"string", "string:a\xC3\xA9\xE2\x90\x81"}};
    s.objects["16,12,4,6"] = {{"v13", "int:1"}};
    return s;
}

// Flattens a CSV grid to one list of numbers. Row ends become commas and blank items are dropped,
// so "1,2,\n3,4\n" gives 1, 2, 3, 4 with or without a comma at the end of a row. Where the rows
// break is lost, and an item that is not a number makes std::stoi throw.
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

// Reads a TMX map into a Seen and checks the fixed attributes on the way. The checks are EXPECT
// and not ASSERT because GoogleTest's fatal checks work only in functions returning void. pugixml
// gives empty nodes and attributes for missing ones, so a gap shows as a wrong value and not as a
// crash.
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
    // An external set is referred to by its source attribute; an embedded one has none and carries
    // its name instead, which the next step picks up.
    s.tileset = m.child("tileset").attribute("source").value();
    if (s.tileset.empty())
        s.tileset = std::string("embedded ") + m.child("tileset").attribute("name").value();
    for (pugi::xml_node l : m.children("layer")) {
        EXPECT_STREQ(l.child("data").attribute("encoding").value(), "csv");
        // Takes the text inside the data element. With firstgid 1, checked above, the numbers
        // there are the same as the editor's tile numbers, with 0 for empty.
        s.layers.push_back({l.attribute("name").value(), parse_csv_numbers(l.child_value("data"))});
    }
    // Finds the object layer by name, so its place among the tile layers does not matter here.
    pugi::xml_node group = m.find_child_by_attribute("objectgroup", "name", "cells");
    EXPECT_TRUE(group);
    EXPECT_STREQ(group.attribute("visible").value(), "0");
    for (pugi::xml_node o : group.children("object")) {
        // Joins the attributes as text, without conversion: a position written as 8.0 gives
        // another key than "8,6,4,6" and fails the comparison.
        std::string key = std::string(o.attribute("x").value()) + "," + o.attribute("y").value() +
                          "," + o.attribute("width").value() + "," + o.attribute("height").value();
        for (pugi::xml_node p : o.child("properties").children("property")) {
            // In TMX a property without a type attribute is a string. Filling that in gives the
            // same "string:" prefix that read_tmj takes from the type field.
            std::string type = p.attribute("type") ? p.attribute("type").value() : "string";
            s.objects[key][p.attribute("name").value()] = type + ":" + p.attribute("value").value();
        }
    }
    return s;
}

// The JSON counterpart of read_tmx: it fills the same Seen in the same notation, so one expected
// value serves both. A missing key reads as null, which fails a comparison or throws when
// converted to a number or text; malformed JSON throws from parse.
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
    // The presence of the key decides here, whereas read_tmx goes by an empty attribute; both
    // yield the same two forms of text.
    s.tileset = j["tilesets"][0].contains("source")
                    ? j["tilesets"][0]["source"].get<std::string>()
                    : "embedded " + j["tilesets"][0]["name"].get<std::string>();
    for (const auto &l : j["layers"]) {
        // JSON keeps tile layers and the object layer in one array. Whatever is not a tile layer
        // has to be the hidden layer named cells.
        if (l["type"] == "tilelayer") {
            s.layers.push_back({l["name"], l["data"].get<std::vector<int>>()});
            continue;
        }
        EXPECT_EQ(l["name"], "cells");
        EXPECT_EQ(l["visible"], false);
        for (const auto &o : l["objects"]) {
            // Converting to int before the text makes 8 and 8.0 the same key, since JSON numbers
            // may be written either way.
            std::string key = std::to_string(int(o["x"])) + "," + std::to_string(int(o["y"])) +
                              "," + std::to_string(int(o["width"])) + "," +
                              std::to_string(int(o["height"]));
            for (const auto &p : o["properties"]) {
                // An int property has to be a JSON number and any other a JSON string; the wrong
                // kind throws in the conversion.
                std::string value = p["type"] == "int" ? std::to_string(int(p["value"]))
                                                       : p["value"].get<std::string>();
                s.objects[key][p["name"]] = p["type"].get<std::string>() + ":" + value;
            }
        }
    }
    return s;
}

// Compares field by field so that a failure names the part that differs. Layers are compared in
// order; objects sit in a map, so their order in the file does not count.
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
    std::vector<uint8_t> b = read_bytes(path);
    PngPicture pic;
    std::string why;
    EXPECT_TRUE(png_decode(b.data(), b.size(), pic, why)) << why;
    w = pic.width;
    h = pic.height;
    // A picture without a palette is returned as decoded; an indexed one is expanded below to
    // three bytes a pixel. Callers can so compare pictures by colour, whatever entries they use.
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

// One run of the ConvertTiled test. The field embedded is the outcome expected from the other two,
// not something passed to the converter, so the three have to agree in each row.
struct TiledForm {
    const char *to, *tileset; // --to, --tileset ("" = the format's default)
    // Whether the tile set is expected inside the map file; this picks the file list, the name in
    // Seen and the file the set's attributes are read from.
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
    // An empty tileset leaves the option out altogether, so these runs check the default of the
    // format and not an explicit choice.
    if (*form.tileset) {
        args.push_back("--tileset");
        args.push_back(form.tileset);
    }
    Result r = run(args);
    // Fatal, because all that follows reads files that a failed export would not have written.
    ASSERT_EQ(r.status, 0) << r.err;
    // Plane 2 held only tile 40 of a 5-tile set: left out, and said so.
    EXPECT_NE(r.err.find("1 cell plane(s) hold a tile number above the 5 tiles"), std::string::npos)
        << r.err;
    std::string set_file = to == "tmx" ? "art.tsx" : "art.tsj";
    // The directory is compared with this exact set, so a temporary file left behind, or a
    // separate tile set file beside an embedded one, fails as well.
    std::set<std::string> want_files = {"level.mp", "art.tl", "colours.pl", "art.png",
                                        "level." + to};
    if (!form.embedded)
        want_files.insert(set_file);
    EXPECT_EQ(files_in(f.dir), want_files);
    std::string map_file = f.at("level." + to);
    expect_same(to == "tmx" ? read_tmx(map_file) : read_tmj(map_file),
                expected_from(f, form.embedded ? "embedded art" : set_file));

    // Both branches below fill these from their own format, and the checks after them are shared.
    int columns, tilecount, iw, ih;
    std::string image;
    if (to == "tmx") {
        pugi::xml_document doc;
        // The set is read from the map file or from its own file. In its own file the tileset
        // element is the root; embedded, it is a child of map.
        ASSERT_TRUE(doc.load_file((form.embedded ? map_file : f.at(set_file)).c_str()));
        pugi::xml_node ts =
            form.embedded ? doc.child("map").child("tileset") : doc.child("tileset");
        // An external set is a document of its own and carries its own version marks; for an
        // embedded one the marks of the map apply, which read_tmx has checked.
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
            // The assignment takes its right side by value, so the element is copied before the
            // document that holds it is replaced.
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
    // Five tiles fit in a single row, so the sheet has 5 columns and measures 5 * 4 = 20 by 6
    // pixels.
    EXPECT_EQ(columns, 5);
    EXPECT_EQ(tilecount, 5);
    EXPECT_EQ(image, "art.png");
    int w, h;
    // Decodes the PNG itself, so that the image size recorded in the tile set is compared with the
    // real file and not just with a constant.
    decoded_rgb(f.at("art.png"), w, h);
    EXPECT_EQ(w, iw);
    EXPECT_EQ(h, ih);
    EXPECT_EQ(iw, 5 * 4);
    EXPECT_EQ(ih, 6);
}

// Covers both formats with the set inside and outside. The rows with "" pin the defaults: external
// for TMX, embedded for TMJ.
INSTANTIATE_TEST_SUITE_P(Formats, ConvertTiled,
                         ::testing::Values(TiledForm{"tmx", "", false},
                                           TiledForm{"tmx", "embedded", true},
                                           TiledForm{"tmj", "", true},
                                           TiledForm{"tmj", "external", false}));

// Exports to CSV twice, first with Tiled's ids and then with the editor's. The name after -o is
// only a stem: "my level.csv" gives "my level-plane1.csv" and so on, and no file of that exact
// name, while the sheet is still named after the tile list.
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
    // Compares the bytes of the files, so separators and line ends count, not only the numbers.
    EXPECT_EQ(read_file(f.at("my level-plane1.csv")), read_file(data + "level-plane1.csv"));
    EXPECT_EQ(read_file(f.at("my level-plane3.csv")), read_file(data + "level-plane3.csv"));
    std::string plane10 = read_file(f.at("my level-plane10.csv"));
    EXPECT_EQ(std::count(plane10.begin(), plane10.end(), '\n'), 4); // one line per row
    std::string cells = read_file(f.at("my level-cells.csv"));
    // The first substr cuts out the header row, and the second takes its first 16 characters,
    // exactly the length of the text compared.
    EXPECT_EQ(cells.substr(0, cells.find('\n')).substr(0, 16), "x,y,flags,v1,v2,");
    // The row of cell (2, 1). Unlike the objects of a TMX map, the CSV writes zero values too, as
    // each value has its column: v1 is 7 and v2 is 0.
    EXPECT_NE(cells.find("\n2,1,abcDefghijklmnopqrstuvwxyz,7,0,"), std::string::npos) << cells;
    // The 255 is v26, the last value, and the string follows as the final column. A CSV field with
    // commas or quotes is put in quotes and its inner quotes are doubled, so door, "red" ends in
    // three quotes.
    EXPECT_NE(cells.find(",255,\"door, \"\"red\"\"\"\n"), std::string::npos) << cells;

    // --csv-ids editor: the editor's tile numbers, 0 for empty.
    r = run({"export", f.at("level.mp"), f.at("art.tl"), f.at("colours.pl"), "--to", "csv", "-o",
             f.at("ed.csv"), "--csv-ids", "editor"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The gids of a map whose set starts at 1 equal the editor's numbers, so the layers expected
    // of TMX serve here too: index 0 is plane 1 and index 1 is plane 3. The tile set's name plays
    // no part.
    Seen want = expected_from(f, "");
    EXPECT_EQ(parse_csv_numbers(read_file(f.at("ed-plane1.csv"))), want.layers[0].second);
    EXPECT_EQ(parse_csv_numbers(read_file(f.at("ed-plane3.csv"))), want.layers[1].second);
}

// Exports a sheet with its palette, imports it again and asks for the same bytes in both files, so
// neither an index nor a palette entry may move on the way.
TEST(Convert, SheetExportedThenImportedGivesTheSameTilesAndPalette)
{
    Fixture f;
    f.tiles = pattern_tiles(20, 8, 12); // 16 a row: a second row with 12 empty cells
    // The constructor has already written the five-tile set, so the file is replaced before the
    // export reads it.
    write_bytes(f.at("art.tl"), tile_list_encode_data(f.tiles));
    ASSERT_EQ(f.export_as("tmx").status, 0);

    // The sheet has 2 rows of 16 cells and only 20 of them are tiles; --count stops the import
    // before the padding.
    Result r = run({"import", f.at("art.png"), "--tile", "8x12", "--count", "20", "-o",
                    f.at("back.tl"), "--palette-out", f.at("back.pl")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_bytes(f.at("back.tl")), tile_list_encode_data(f.tiles));
    EXPECT_EQ(read_bytes(f.at("back.pl")), palette_encode(f.pal));

    // Without --count every cell of the sheet is a tile; the padding is index 0.
    ASSERT_EQ(run({"import", f.at("art.png"), "--tile", "8x12", "-o", f.at("all.tl")}).status, 0);
    TileSetData all;
    std::vector<uint8_t> b = read_bytes(f.at("all.tl"));
    ASSERT_EQ(tile_list_parse(b.data(), b.size(), all), TL_OK);
    EXPECT_EQ(all.count, 32);
    // Pixels are stored tile after tile, so the first 20 * 96 = 1920 bytes are the original tiles
    // and the remaining 12 * 96 = 1152 are the padding cells.
    EXPECT_TRUE(std::equal(f.tiles.pixels.begin(), f.tiles.pixels.end(), all.pixels.begin()));
    EXPECT_TRUE(std::all_of(all.pixels.begin() + f.tiles.pixels.size(), all.pixels.end(),
                            [](uint8_t p) { return p == 0; }));
}

// Imports one RGB sheet in two ways: reduced to a palette made for it, where colours must be
// looked up through that palette, and mapped onto a given palette, where the entry numbers
// themselves are known.
TEST(Convert, TrueColourSheetIsReducedOrMappedOntoAPalette)
{
    std::string dir = make_temp_dir();
    // Two tiles of 16 x 16 in three colours of data/default.pl and one that is not.
    RGB vga[256];
    std::string pl = std::string(GRIDLOOM_SOURCE_DIR) + "/data/default.pl";
    ASSERT_EQ(palette_read_file(pl, PAL_FILE_SIZE, vga), PAL_OK);
    // Scales component k (0 red, 1 green, 2 blue) of palette entry i from 0..63 to 0..255 with
    // rounding: 52 becomes (52 * 255 + 31) / 63 = 210, and 63 becomes 255.
    auto c8 = [&](int i, int k) {
        int c = k == 0 ? vga[i].r : k == 1 ? vga[i].g : vga[i].b;
        return uint8_t((c * 255 + 31) / 63);
    };
    std::vector<uint8_t> rgb(32 * 16 * 3);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 32; x++) {
            // The left tile has entry 2 over entry 9, the right one entry 40 over a colour of its
            // own, marked by -1: (100, 103, 106). Each colour fills 8 rows of one tile, a quarter
            // of the picture.
            int entry = x < 16 ? (y < 8 ? 2 : 9) : (y < 8 ? 40 : -1);
            for (int k = 0; k < 3; k++)
                rgb[(y * 32 + x) * 3 + k] = entry < 0 ? uint8_t(100 + 3 * k) : c8(entry, k);
        }
    std::vector<uint8_t> png;
    ASSERT_TRUE(png_encode_rgb(32, 16, rgb.data(), png));
    write_bytes(dir + "/rgb.png", png);

    // Without --palette the import makes a palette, and --palette-out saves it; q.tl can only be
    // read together with q.pl.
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
    std::vector<uint8_t> b = read_bytes(dir + "/q.tl");
    ASSERT_EQ(tile_list_parse(b.data(), b.size(), t), TL_OK);
    ASSERT_EQ(t.count, 2);
    // tile(n) counts from 1. The order of a reduced palette is not fixed, so the test follows the
    // pixel to its entry and compares the colour; it is one of four and already on the 6-bit
    // scale, so it must come through unchanged.
    const RGB &top = q[t.tile(1)[0]]; // pixel (0, 0) of tile 1: entry 2 of the VGA palette
    EXPECT_EQ(top.r, vga[2].r);
    EXPECT_EQ(top.g, vga[2].g);
    EXPECT_EQ(top.b, vga[2].b);

    Result mapped =
        run({"import", dir + "/rgb.png", "--tile", "16x16", "-o", dir + "/m.tl", "--palette", pl});
    ASSERT_EQ(mapped.status, 0) << mapped.err;
    EXPECT_NE(mapped.out.find("4 colours, mapped onto"), std::string::npos) << mapped.out;
    b = read_bytes(dir + "/m.tl");
    ASSERT_EQ(tile_list_parse(b.data(), b.size(), t), TL_OK);
    // Now the entry numbers can be checked directly, as the tiles refer to the given palette.
    // Pixels run down each column, so index 15 is the bottom of column 0, in the half painted with
    // entry 9.
    EXPECT_EQ(t.tile(1)[0], 2);  // column 0, row 0
    EXPECT_EQ(t.tile(1)[15], 9); // column 0, row 15
    EXPECT_EQ(t.tile(2)[0], 40);
    // The fourth colour goes to the nearest entry of the palette as the editor
    // shows it (interface colours primed), the lowest index on a tie.
    RGB shown[256];
    // Works on a copy, since vga stays the palette as read from the file. The five entries set
    // next are the ones the editor shows in its own colours, so a colour must be matched against
    // those and not against the file's.
    std::memcpy(shown, vga, sizeof shown);
    shown[0] = RGB{0, 0, 0, 0};
    shown[252] = RGB{0, 0, 52, 0};
    shown[253] = RGB{12, 12, 12, 0};
    shown[254] = RGB{32, 32, 32, 0};
    shown[255] = RGB{52, 52, 52, 0};
    int best = 0;
    // A negative distance marks that no entry has been looked at yet, so entry 0 is taken first
    // whatever its distance.
    long best_d = -1;
    for (int i = 0; i < 256; i++) {
        long d = 0;
        for (int k = 0; k < 3; k++) {
            int c = k == 0 ? shown[i].r : k == 1 ? shown[i].g : shown[i].b;
            // The difference is taken on the 8-bit scale, after the palette's component is scaled
            // up in the same way as in c8.
            long diff = (100 + 3 * k) - (c * 255 + 31) / 63;
            d += diff * diff;
        }
        // The strict comparison keeps the earlier entry when two are equally near, which gives the
        // lowest index.
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = i;
        }
    }
    EXPECT_EQ(t.tile(2)[15], best); // column 0, row 15 of tile 2
    // Only the fourth colour (a quarter of the pixels) is off the palette.
    double err = std::stod(mapped.out.substr(mapped.out.find("mean error ") + 11));
    // Above zero because the fourth colour cannot be met exactly, and small because the other
    // three quarters of the pixels add nothing to the mean.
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
    // Three tiles of 4 x 4 bytes. The storage must have its size before tile(n) is written
    // through.
    t.pixels.resize(48);
    for (int x = 0; x < 4; x++)
        for (int y = 0; y < 4; y++) {
            // The index is column * height + row, as pixels run down the columns. Tiles 2 and 3
            // depend on x and y in different ways, so a transposed render does not match.
            t.tile(1)[x * 4 + y] = 1;                       // all entry 1 (red)
            t.tile(2)[x * 4 + y] = uint8_t(y == 0 ? 2 : 3); // a green top row over blue
            t.tile(3)[x * 4 + y] = uint8_t(x == y ? 0 : 4); // a black diagonal on white
        }
    // Starts with all entries black, then sets the five that the tiles and empty cells use, in
    // components of 0..63.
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
    // Both pictures are turned into RGB, so the hand-made one may use other palette entries or
    // another colour type and still match.
    std::vector<uint8_t> got = decoded_rgb(dir + "/r.png", w, h);
    std::vector<uint8_t> want = decoded_rgb(
        std::string(GRIDLOOM_SOURCE_DIR) + "/tests/data/convert/render_4x4.png", ew, eh);
    // Four cells of four pixels give 16 a side. The reference picture's size is checked too, so a
    // wrong file is not taken for a wrong render.
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
    EXPECT_EQ(ew, 16);
    EXPECT_EQ(eh, 16);
    EXPECT_EQ(got, want);
}

namespace
{

// One failing command line. The test below runs it in a fresh directory holding the files from
// write_bad_inputs, and expects this status, this text on stderr and no change to the directory.
struct BadCase {
    // Shown with each failed check, to tell which row it came from.
    const char *what;
    std::vector<std::string> args; // "@" starts a name in the case's directory
    // In the table, 2 stands for a command line that is wrong in itself, such as a missing -o or a
    // tile side out of range, and 1 for a well-formed command whose files or numbers cannot be
    // used.
    int status;
    // A fragment and not the whole text: the message also has the program's name and the
    // directory, which differs from run to run. Starting the fragment at the file name still
    // checks which file is blamed.
    const char *message;
};

// Inputs for every case: a good map, tile list and palette, and PNG sheets.
void write_bad_inputs(const std::string &dir)
{
    // The fixture writes its own files in a directory of its own; here only its map, tiles and
    // palette are used, encoded again into the case's directory.
    Fixture f;
    write_bytes(dir + "/level.mp", map_encode_data(f.map));
    write_bytes(dir + "/art.tl", tile_list_encode_data(f.tiles));
    // The lone byte E9 is not valid UTF-8, so a TMX or JSON file cannot carry this name, though
    // the file itself can be opened.
    write_bytes(dir + "/caf\xE9.tl", tile_list_encode_data(f.tiles));
    write_bytes(dir + "/colours.pl", palette_encode(f.pal));
    write_file(dir + "/short.pl", std::string(500, 'x'));
    write_file(dir + "/bad.tl", "V100TILELIS!" + std::string(100, '\1'));
    // One grey buffer large enough for the largest of the three pictures drawn from it, 80 x 60;
    // the smaller ones read only its beginning.
    std::vector<uint8_t> rgb(80 * 60 * 3, 90), png;
    png_encode_rgb(40, 32, rgb.data(), png);
    // At 40 x 32 it is smaller than the 48 x 48 tile asked for on both sides.
    write_bytes(dir + "/odd.png", png);
    png_encode_rgb(80, 60, rgb.data(), png); // 300 tiles of 4 x 4
    write_bytes(dir + "/many.png", png);
    png_encode_rgb(32, 16, rgb.data(), png);
    write_bytes(dir + "/two.png", png);
    // Needs a buffer of its own: 16400 pixels a side is just above the limit of 16384, while 16
    // rows keep it small.
    std::vector<uint8_t> strip(16400 * 16 * 3, 90);
    png_encode_rgb(16400, 16, strip.data(), png); // a side above the limit
    write_bytes(dir + "/wide.png", png);
    png_encode_rgb(32, 16, rgb.data(), png);
    // The first half still begins with the PNG signature, so this file is reported as damaged,
    // whereas text.png is reported as no PNG at all.
    png.resize(png.size() / 2);
    write_bytes(dir + "/cut.png", png);
    write_file(dir + "/text.png", "this is not a picture\n");
    // A directory under the name of an output, for the case that tries to render onto it.
    mkdir((dir + "/sub").c_str(), 0755);
}

// Each row holds a title, the arguments, the exit status and a piece of the message. "@odd.png"
// stands for odd.png in the case's directory; a new row may use any name that write_bad_inputs
// creates, or one it does not create to get a missing file.
const BadCase BAD_CASES[] = {
    {"sheet smaller than a tile",
     {"import", "@odd.png", "--tile", "48x48"},
     1,
     "odd.png: the picture's size 40 x 32 holds no whole tile of 48 x 48"},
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

// Runs every row of BAD_CASES and checks the message and the directory. The checks inside the loop
// do not stop it, so one run reports all the rows that fail.
TEST(Convert, BadInputsSayWhatIsWrongAndWriteNothing)
{
    for (const BadCase &c : BAD_CASES) {
        SCOPED_TRACE(c.what);
        // A new directory for each row keeps anything written by one case from affecting the next.
        std::string dir = make_temp_dir();
        write_bad_inputs(dir);
        std::set<std::string> before = files_in(dir);
        // Names alone would not show an input that was overwritten in place, as the cases with an
        // output over an input could do, so the bytes are kept as well.
        std::map<std::string, std::string> contents;
        for (const std::string &name : before)
            contents[name] = read_file(dir + "/" + name);
        std::vector<std::string> args;
        for (const std::string &a : c.args)
            args.push_back(a[0] == '@' ? dir + "/" + a.substr(1) : a);
        Result r = run(args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Exactly one line end means one message: no usage text or second error may follow it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the text begins with the program's name.
        EXPECT_EQ(r.err.rfind("gridloom-convert: ", 0), 0u) << r.err;
        EXPECT_EQ(files_in(dir), before);
        for (const auto &[name, bytes] : contents)
            EXPECT_EQ(read_file(dir + "/" + name), bytes) << name << " changed";
    }
}

// Help that was asked for is a success, with status 0 and its text on stdout. The subcommand has
// help of its own, recognised by an option that belongs to import.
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

namespace
{

// Returns the parsed tiles to compare. The check is not fatal because the function returns a
// value, so a caller that indexes into the tiles should first be sure of their count.
TileSetData read_tiles(const std::string &path)
{
    TileSetData t;
    std::vector<uint8_t> b = read_bytes(path);
    EXPECT_EQ(tile_list_parse(b.data(), b.size(), t), TL_OK) << path;
    return t;
}

// A picture of w x h from a function giving each pixel's bytes (1 for indexed
// or grey, 3 for RGB, 4 for RGBA).
std::vector<uint8_t> make_png(int w, int h, int colour_type, int bpp,
                              const std::function<void(int, int, uint8_t *)> &pixel,
                              const std::vector<Rgb8> &palette = {},
                              const std::vector<uint8_t> &trns = {}, bool interlaced = false)
{
    // One buffer of rows without padding: pixel (x, y) starts at (y * w + x) * bpp, and the
    // callback gets a pointer to exactly its own bytes.
    std::vector<uint8_t> px(size_t(w) * h * bpp), png;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            pixel(x, y, &px[(size_t(y) * w + x) * bpp]);
    // Holds plain pointers into px, palette and trns, so these have to live until png_encode_parts
    // has returned, as they do here.
    PngParts s;
    s.width = w;
    s.height = h;
    s.colour_type = colour_type;
    s.interlaced = interlaced;
    s.pixels = px.data();
    s.row_bytes = size_t(w) * bpp;
    s.palette = palette.data();
    s.palette_size = int(palette.size());
    // Without transparency values the pointer is null. In a palette picture the list may be
    // shorter than the palette, and PNG takes the entries beyond it as opaque: {255, 0} makes only
    // entry 1 see-through.
    s.trns = trns.empty() ? nullptr : trns.data();
    s.trns_size = int(trns.size());
    EXPECT_TRUE(png_encode_parts(s, png));
    return png;
}

// Colours on the palette's 6-bit grid, so that they come back exactly.
uint8_t on_grid(int c6)
{
    // Takes c6 in 0..63 and rounds: 60 gives (60 * 255 + 31) / 63 = 243, and scaling 243 back
    // gives 60 again.
    return uint8_t((c6 * 255 + 31) / 63);
}

} // namespace

// Two tiles of 4 x 4 in RGBA: a green ground and a red one with a see-through
// pixel at (1, 1) (alpha 0) and another at (2, 2) (alpha 127; alpha 128 at (3, 3)
// stays red). Imported with --transparent 7, painted over the ground on plane 2
// and rendered: the ground shows through exactly there; the exported sheet marks
// entry 7 see-through and comes back as the same tiles.
TEST(Convert, TransparentEntryThroughImportRenderAndExport)
{
    std::string dir = make_temp_dir();
    write_bytes(dir + "/two.png",
                make_png(8, 4, PNG_COLOR_TYPE_RGB_ALPHA, 4, [](int x, int y, uint8_t *p) {
                    // The right half of the picture is tile 2, so the pixels named below by x = 5,
                    // 6 and 7 are columns 1, 2 and 3 of that tile.
                    bool red = x >= 4;
                    p[0] = red ? on_grid(60) : on_grid(4);
                    p[1] = red ? on_grid(2) : on_grid(50);
                    p[2] = on_grid(3);
                    p[3] = !red               ? 255
                           : x == 5 && y == 1 ? 0
                           : x == 6 && y == 2 ? 127
                           : x == 7 && y == 3 ? 128
                                              : 255;
                }));
    Result r = run({"import", dir + "/two.png", "--tile", "4x4", "--transparent", "7", "-o",
                    dir + "/t.tl", "--palette-out", dir + "/t.pl"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(": 2 colours,"), std::string::npos) << r.out; // see-through pixels aside
    TileSetData t = read_tiles(dir + "/t.tl");
    ASSERT_EQ(t.count, 2);
    // Reads pixel (x, y) of tile n; the 4 is the tile's height, as pixels run down the columns.
    auto px = [&](int n, int x, int y) { return t.tile(n)[x * 4 + y]; };
    EXPECT_EQ(px(2, 1, 1), 7);
    EXPECT_EQ(px(2, 2, 2), 7);
    // The import chooses where the two colours go, so their entries are read from pixels known to
    // be opaque and used in all later checks.
    uint8_t red = px(2, 0, 0), green = px(1, 0, 0);
    EXPECT_EQ(px(2, 3, 3), red); // alpha 128: drawn, in its own colour
    // Entry 7 has to stay free of visible colours; a ground or red pixel placed there would turn
    // into a hole once 7 is drawn see-through.
    EXPECT_NE(red, 7);
    EXPECT_NE(green, 7);
    EXPECT_NE(red, green);

    MapData m = cleared_map(4, 4);
    // Tile 1 covers the whole of plane 1, so a hole in plane 2 has green beneath it.
    for (MapCell &c : m.cells)
        c.plane[0] = 1;
    m.at(0, 0).plane[1] = 2;
    write_bytes(dir + "/m.mp", map_encode_data(m));
    // The same map is rendered with and without --transparent. The second run shows that entry 7
    // is an ordinary colour unless the option is given.
    ASSERT_EQ(run({"render", dir + "/m.mp", dir + "/t.tl", dir + "/t.pl", "-o", dir + "/see.png",
                   "--transparent", "7"})
                  .status,
              0);
    ASSERT_EQ(run({"render", dir + "/m.mp", dir + "/t.tl", dir + "/t.pl", "-o", dir + "/flat.png"})
                  .status,
              0);
    for (const char *name : {"see.png", "flat.png"}) {
        std::vector<uint8_t> b = read_bytes(dir + "/" + name);
        PngPicture pic;
        std::string why;
        ASSERT_TRUE(png_decode(b.data(), b.size(), pic, why)) << why;
        bool see = std::string(name) == "see.png";
        // The render is compared by palette index and not by colour, so entry 7 can be told from
        // an entry with a similar colour.
        auto at = [&](int x, int y) { return pic.pixels[size_t(y) * pic.width + x]; };
        // With the option the pixel below shows, the ground's green; without it the pixel keeps
        // index 7.
        EXPECT_EQ(at(1, 1), see ? green : 7) << name;
        EXPECT_EQ(at(2, 2), see ? green : 7) << name;
        EXPECT_EQ(at(0, 0), red) << name;
        EXPECT_EQ(at(3, 3), red) << name;
        EXPECT_EQ(at(5, 1), green) << name; // the next cell: ground only
    }

    ASSERT_EQ(
        run({"export", dir + "/m.mp", dir + "/t.tl", dir + "/t.pl", "--transparent", "7"}).status,
        0);
    std::vector<uint8_t> b = read_bytes(dir + "/t.png");
    PngPicture sheet;
    std::string why;
    ASSERT_TRUE(png_decode(b.data(), b.size(), sheet, why)) << why;
    ASSERT_TRUE(sheet.indexed);
    // Exactly one entry may be see-through in the exported sheet; all others must be fully opaque.
    for (int i = 0; i < 256; i++)
        EXPECT_EQ(sheet.palette_alpha[i], i == 7 ? 0 : 255) << i;
    ASSERT_EQ(run({"import", dir + "/t.png", "--tile", "4x4", "--transparent", "7", "-o",
                   dir + "/back.tl", "--palette-out", dir + "/back.pl"})
                  .status,
              0);
    // The sheet is indexed, so its entries are kept and the round trip is expected to give the
    // same bytes for tiles and palette.
    EXPECT_EQ(read_bytes(dir + "/back.tl"), read_bytes(dir + "/t.tl"));
    EXPECT_EQ(read_bytes(dir + "/back.pl"), read_bytes(dir + "/t.pl"));
}

namespace
{

// One import of a made-up sheet. The runner writes the sheet, adds the output names, and hands the
// files read back to check.
struct ImportCase {
    const char *what;
    // A function and not the bytes, so the picture is made when its row runs and a failed check in
    // make_png is reported under that row.
    std::function<std::vector<uint8_t>()> sheet;
    // As in BadCase, a leading "@" stands for the case's directory. "--tile 4x4" is added unless
    // the row brings its own --tile.
    std::vector<std::string> args; // after "import SHEET"
    int status;
    const char *out, *err; // text each must hold ("" = anything on out, nothing on err)
    // Looks at the tiles and the palette after a successful import; rows that expect a failure
    // leave it null.
    std::function<void(const TileSetData &, const RGB *pal)> check;
};

// A 256-entry palette: entry i is (i & 63, (i >> 2) & 63, 63 - (i & 63)) on the
// 6-bit scale, with chosen entries changed.
std::vector<Rgb8> grid_palette(std::map<int, Rgb8> changes = {})
{
    // The green value holds the bits of i that red and blue lack, so all 256 entries differ: entry
    // 60 is (60, 15, 3) and entry 124 is (60, 31, 3).
    std::vector<Rgb8> p(256);
    for (int i = 0; i < 256; i++)
        p[size_t(i)] = Rgb8{on_grid(i & 63), on_grid((i >> 2) & 63), on_grid(63 - (i & 63))};
    // The changed colours are on the 8-bit scale, like the entries they replace.
    for (auto &[i, c] : changes)
        p[size_t(i)] = c;
    return p;
}

// 300 tiles of 4 x 4 (80 x 60), tile n filled with index n % 256, in a palette
// with the editor's interface colours where it shows them.
std::vector<uint8_t> numbered_sheet()
{
    // Tiles count from 1, 20 to a row: pixel (0, 8) lies in tile 2 * 20 + 0 + 1 = 41. Tile 300
    // holds 300 % 256 = 44. The interface colours are in place so that the import has nothing to
    // warn of, as rows with an empty err need.
    return make_png(
        80, 60, PNG_COLOR_TYPE_PALETTE, 1,
        [](int x, int y, uint8_t *p) { *p = uint8_t((y / 4 * 20 + x / 4 + 1) % 256); },
        grid_palette({{0, {0, 0, 0}},
                      {252, {0, 0, on_grid(52)}},
                      {253, {on_grid(12), on_grid(12), on_grid(12)}},
                      {254, {on_grid(32), on_grid(32), on_grid(32)}},
                      {255, {on_grid(52), on_grid(52), on_grid(52)}}}));
}

// Each row gives a title, the sheet, extra arguments, the status, texts for stdout and stderr, and
// a check. Colours are mostly chosen on the 6-bit grid, so that the entry a pixel must reach can
// be worked out by hand.
const ImportCase IMPORT_CASES[] = {
    {"tRNS palette: see-through entries go to --transparent",
     [] {
         // Tile 1 is all entry 2; tile 2 has entry 1 in its first column and entry 3 in the rest.
         // The tRNS list {255, 0} makes entry 1 see-through.
         return make_png(8, 4, PNG_COLOR_TYPE_PALETTE, 1,
                         [](int x, int, uint8_t *p) {
                             *p = uint8_t(x < 4 ? 2 : x == 4 ? 1 : 3);
                         },
                         {{0, 0, 0}, {200, 10, 10}, {10, 200, 10}, {10, 10, 200}}, {255, 0});
     },
     {"--transparent", "9"},
     0,
     "indexed, its palette of 4 colours kept",
     "",
     [](const TileSetData &t, const RGB *pal) {
         EXPECT_EQ(t.tile(1)[0], 2);
         EXPECT_EQ(t.tile(2)[0], 9); // column 0 of tile 2 was entry 1, alpha 0
         // Index 4 is the top of column 1, pixel (5, 0) of the sheet, which is opaque and keeps
         // its entry.
         EXPECT_EQ(t.tile(2)[4], 3);
         EXPECT_EQ(pal[2].g, scale_8_to_6(200));
     }},
    {"tRNS palette without --transparent: said so",
     [] {
         // All 16 pixels use entry 1, whose alpha is 0, which gives the count in the warning.
         return make_png(4, 4, PNG_COLOR_TYPE_PALETTE, 1, [](int, int, uint8_t *p) { *p = 1; },
                         {{0, 0, 0}, {200, 10, 10}}, {255, 0});
     },
     {},
     0,
     "",
     "16 pixel(s) are see-through (tRNS) and keep their hidden colours",
     [](const TileSetData &t, const RGB *) { EXPECT_EQ(t.tile(1)[0], 1); }},
    {"tRNS palette mapped onto a palette",
     [] {
         // Here the tRNS list has one value, so entry 0, used by tile 2, is see-through and entry
         // 1 is opaque. Only the opaque colour is counted, hence "1 colours".
         return make_png(8, 4, PNG_COLOR_TYPE_PALETTE, 1,
                         [](int x, int, uint8_t *p) { *p = uint8_t(x < 4 ? 1 : 0); },
                         {{0, 0, 0}, {on_grid(60), on_grid(15), on_grid(3)}}, {0});
     },
     {"--transparent", "0", "--palette", "@grid.pl"},
     0,
     "1 colours, mapped onto",
     "",
     [](const TileSetData &t, const RGB *) {
         EXPECT_EQ(t.tile(2)[0], 0);
         EXPECT_EQ(t.tile(1)[0], 60); // entry 60 of the grid palette: (60, 15, 3)
     }},
    {"entries 0 and 252..255 in their own colours: a warning",
     [] {
         // Column 0 uses entry 0 four times, pixel (1, 0) uses entry 253 once, and column 2 uses
         // 252, which already has the editor's colour. Entries 254 and 255 differ from the
         // editor's too, but no pixel uses them, so the warning leaves them out.
         return make_png(
             8, 4, PNG_COLOR_TYPE_PALETTE, 1,
             [](int x, int y, uint8_t *p) {
                 *p = uint8_t(x == 0 ? 0 : x == 1 && y == 0 ? 253 : x == 2 ? 252 : 9);
             },
             grid_palette({{0, {250, 0, 0}}, {252, {0, 0, on_grid(52)}}, {253, {0, 250, 0}}}));
     },
     {},
     0,
     "indexed, its palette of 256 colours kept",
     "warning: entries 0 (4 pixels), 253 (1 pixels) hold colours of the sheet's own",
     [](const TileSetData &t, const RGB *) {
         // The warning changes nothing in the tiles: the index is kept.
         EXPECT_EQ(t.tile(1)[0], 0);
         EXPECT_EQ(t.tile(1)[2 * 4], 252); // the editor's own colour there: no word
     }},
    {"--avoid-ui moves them to the nearest other entries",
     [] {
         // Entries 0 and 255 get exactly the colours that the grid palette has at 40 and 50. The
         // nearest other entry is therefore a perfect match, and the mean error is 0.00.
         return make_png(
             4, 4, PNG_COLOR_TYPE_PALETTE, 1,
             [](int x, int, uint8_t *p) {
                 *p = uint8_t(x == 0 ? 0 : x == 1 ? 255 : 9);
             },
             grid_palette({{0, {on_grid(40), on_grid(10), on_grid(23)}},
                           {255, {on_grid(50), on_grid(12), on_grid(13)}}}));
     },
     {"--avoid-ui"},
     0,
     "entries 0 (4 pixels), 255 (4 pixels) moved to the nearest other entries; mean error 0.00",
     "",
     [](const TileSetData &t, const RGB *) {
         EXPECT_EQ(t.tile(1)[0], 40); // the grid's (40, 10, 23)
         EXPECT_EQ(t.tile(1)[4], 50); // (50, 12, 13)
         EXPECT_EQ(t.tile(1)[8], 9);
     }},
    {"--transparent on an indexed sheet: visible pixels of N go to the nearest other entry",
     [] {
         // Column 0 is entry 7 and fully opaque, four pixels in all. They must leave 7, or they
         // would become holes.
         return make_png(
             4, 4, PNG_COLOR_TYPE_PALETTE, 1,
             [](int x, int y, uint8_t *p) {
                 *p = uint8_t(x == 0 ? 7 : y == 0 ? 1 : 9);
             },
             grid_palette());
     },
     {"--transparent", "7"},
     0,
     "sheet.png: 4 visible pixels of entry 7 (see-through with --transparent) moved to entry 6, "
     "the nearest other",
     "",
     [](const TileSetData &t, const RGB *) {
         // Entry 6 differs from entry 7 by one step in red and blue, while entry 8 differs in
         // green as well, so 6 is the nearer.
         for (int y = 0; y < 4; y++)
             EXPECT_EQ(t.tile(1)[y], 6) << y; // the grid's (6, 1, 57), next to (7, 1, 56)
         EXPECT_EQ(t.tile(1)[4], 1);
         EXPECT_EQ(t.tile(1)[5], 9);
     }},
    {"a partial last column and row of tiles: left out, with a warning",
     [] {
         // Only 2 x 2 whole tiles of 4 x 4 fit in 10 x 9, numbered 1 to 4. The rest, 90 - 64 = 26
         // pixels, has index 99, so a tile that reached into the margin would show it.
         return make_png(
             10, 9, PNG_COLOR_TYPE_PALETTE, 1,
             [](int x, int y, uint8_t *p) {
                 *p = uint8_t(x >= 8 || y >= 8 ? 99 : y / 4 * 2 + x / 4 + 1);
             },
             grid_palette());
     },
     {"--count", "3"},
     0,
     "wrote",
     "warning: the picture's size 10 x 9 is not a multiple of the tile size 4 x 4; the last 2 "
     "pixel column(s) and the last 1 pixel row(s) (26 pixels) are left out",
     [](const TileSetData &t, const RGB *) {
         ASSERT_EQ(t.count, 3);
         EXPECT_EQ(t.tile(1)[0], 1);
         EXPECT_EQ(t.tile(2)[15], 2);
         EXPECT_EQ(t.tile(3)[0], 3); // the second row of tiles
     }},
    {"an index beyond the PLTE: damaged",
     [] {
         // The palette has entries 0 to 3 and just the last pixel asks for entry 4, so the import
         // must look at every pixel to find it.
         return make_png(4, 4, PNG_COLOR_TYPE_PALETTE, 1,
                         [](int x, int y, uint8_t *p) { *p = uint8_t(x == 3 && y == 3 ? 4 : 1); },
                         {{0, 0, 0}, {9, 9, 9}, {1, 2, 3}, {4, 5, 6}});
     },
     {},
     1,
     "",
     "damaged or cut-off PNG data (a pixel uses palette entry 4; the palette has 4 entries)",
     nullptr},
    {"--first past 255",
     numbered_sheet,
     {"--first", "200"},
     0,
     "",
     "",
     [](const TileSetData &t, const RGB *) {
         // From tile 200 to tile 300 inclusive there are 300 - 200 + 1 = 101 tiles, and sheet tile
         // 200 becomes number 1 in the list.
         ASSERT_EQ(t.count, 101);
         EXPECT_EQ(t.tile(1)[0], 200);
         EXPECT_EQ(t.tile(101)[15], 300 % 256);
     }},
    {"--first with --count",
     numbered_sheet,
     {"--first", "46", "--count", "255"},
     0,
     "",
     "",
     [](const TileSetData &t, const RGB *) {
         // The largest list that fits: 46 + 255 - 1 = 300 is the sheet's last tile. The next row
         // starts one tile later and fails.
         ASSERT_EQ(t.count, 255);
         EXPECT_EQ(t.tile(1)[0], 46);
         EXPECT_EQ(t.tile(255)[0], 300 % 256);
     }},
    {"--first and --count past the end",
     numbered_sheet,
     {"--first", "47", "--count", "255"},
     1,
     "",
     "--first 47 --count 255: the sheet holds only 300 tiles",
     nullptr},
    {"--first past the end",
     numbered_sheet,
     {"--first", "301"},
     1,
     "",
     "--first 301: the sheet holds only 300 tiles",
     nullptr},
    {"more than 255 from --first on",
     numbered_sheet,
     {"--first", "40"},
     1,
     "",
     "the sheet holds 261 tiles of 4 x 4 from tile 40 on; a tile list file holds at most 255 "
     "(use --first and --count)",
     nullptr},
    {"the palette comes from the tiles taken",
     [] {
         // Tile 1 in 3 colours on the 6-bit grid; tile 2 in a thousand others.
         return make_png(8, 4, PNG_COLOR_TYPE_RGB, 3, [](int x, int y, uint8_t *p) {
             // Red takes 0, 20 and 40 in columns 0 to 2 and returns to 0 in column 3; blue
             // alternates between rows. That makes 3 * 2 = 6 colours, the number the report must
             // give.
             if (x < 4) {
                 p[0] = on_grid(x * 20);
                 p[1] = on_grid(10);
                 p[2] = on_grid(y % 2 ? 5 : 50);
                 if (x == 3)
                     p[0] = on_grid(0);
             } else {
                 // These pixels lie in tile 2, outside --count 1. If they were counted, the report
                 // would name more than 6 colours.
                 p[0] = uint8_t(x * 37 + y * 11);
                 p[1] = uint8_t(x * 5 + y * 71);
                 p[2] = uint8_t(x * y * 13);
             }
         });
     },
     {"--count", "1"},
     0,
     "6 colours, reduced to 256 with libimagequant; mean error 0.00",
     "",
     [](const TileSetData &t, const RGB *) { EXPECT_EQ(t.count, 1); }},
    {"alpha edges without --transparent: laid over black",
     [] {
         // Two bytes a pixel, grey 252 and an alpha for each column: just below half, half, none
         // and full.
         return make_png(4, 4, PNG_COLOR_TYPE_GRAY_ALPHA, 2, [](int x, int, uint8_t *p) {
             p[0] = 252;
             p[1] = uint8_t(x == 0 ? 127 : x == 1 ? 128 : x == 2 ? 0 : 255);
         });
     },
     {"--palette", "@grid.pl"},
     0,
     "mapped onto",
     "",
     [](const TileSetData &t, const RGB *pal) {
         // Looks up the colour that column x of the first row was given in the saved palette. The
         // grid palette has few near greys, so the checks allow a difference of 12.
         auto grey = [&](int x) { return pal[t.tile(1)[x * 4]]; };
         EXPECT_NEAR(scale_6_to_8(grey(0).r), 126, 12); // 252 * 127 / 255
         EXPECT_NEAR(scale_6_to_8(grey(1).r), 126, 12);
         EXPECT_EQ(t.tile(1)[2 * 4], 0); // black: entry 0 of the palette as shown
     }},
    {"alpha edges with --transparent: below 128 see-through",
     [] {
         return make_png(4, 4, PNG_COLOR_TYPE_RGB_ALPHA, 4, [](int x, int, uint8_t *p) {
             // The colour is that of entry 60 in grid.pl, the very entry named see-through, so
             // visible pixels would land on it if it were not kept out of the search.
             p[0] = on_grid(60);
             p[1] = on_grid(15);
             p[2] = on_grid(3);
             p[3] = uint8_t(x == 0 ? 127 : x == 1 ? 128 : x == 2 ? 0 : 255);
         });
     },
     {"--transparent", "60", "--palette", "@grid.pl"},
     0,
     "1 colours, mapped onto",
     "",
     [](const TileSetData &t, const RGB *) {
         EXPECT_EQ(t.tile(1)[0], 60);     // alpha 127
         EXPECT_EQ(t.tile(1)[2 * 4], 60); // alpha 0
         EXPECT_NE(t.tile(1)[1 * 4], 60); // alpha 128: its colour, which is entry
         EXPECT_NE(t.tile(1)[3 * 4], 60); // 60's, goes to the nearest other entry
         EXPECT_EQ(t.tile(1)[1 * 4], t.tile(1)[3 * 4]);
     }},
    {"grey and interlaced, reduced",
     [] {
         std::vector<uint8_t> png;
         // Gives each of the 64 pixels a grey of its own, 0 to 63 on the 6-bit scale, so a pixel
         // misplaced in undoing the interlacing is noticed. The last argument turns interlacing
         // on.
         return make_png(
             8, 8, PNG_COLOR_TYPE_GRAY, 1,
             [](int x, int y, uint8_t *p) { *p = on_grid(x * 8 + y); }, {}, {}, true);
     },
     {"--tile", "4x8"},
     0,
     "64 colours, reduced to 256 with libimagequant; mean error 0.00",
     "",
     [](const TileSetData &t, const RGB *pal) {
         EXPECT_EQ(t.count, 2);
         // This tile is 8 high, so column 3, row 5 is at 3 * 8 + 5, and the grey expected there is
         // 61.
         EXPECT_EQ(pal[t.tile(2)[3 * 8 + 5]].r, 7 * 8 + 5); // pixel (7, 5)
     }},
};

} // namespace

// Runs the rows of IMPORT_CASES in directories of their own. The ASSERT checks end the whole test,
// so a row with the wrong exit status keeps the later ones from running.
TEST(Convert, ImportCases)
{
    for (const ImportCase &c : IMPORT_CASES) {
        SCOPED_TRACE(c.what);
        std::string dir = make_temp_dir();
        std::vector<Rgb8> grid = grid_palette();
        PALETTE g;
        // Takes the 8-bit grid colours back to the 6-bit scale of palette files. They were made by
        // on_grid, so each component returns to its exact value.
        for (int i = 0; i < 256; i++)
            g[i] = RGB{scale_8_to_6(grid[size_t(i)].r), scale_8_to_6(grid[size_t(i)].g),
                       scale_8_to_6(grid[size_t(i)].b), 0};
        write_bytes(dir + "/grid.pl", palette_encode(g));
        write_bytes(dir + "/sheet.png", c.sheet());
        // Both outputs are asked for in each row, so that check has tiles and palette, and a
        // failing row can show that neither was written.
        std::vector<std::string> args = {"import",        dir + "/sheet.png", "-o",
                                         dir + "/out.tl", "--palette-out",    dir + "/out.pl"};
        bool tile_given = false;
        for (const std::string &a : c.args) {
            args.push_back(a[0] == '@' ? dir + "/" + a.substr(1) : a);
            // Remembers a --tile from the row, so that the default is not added as a second one.
            tile_given |= a == "--tile";
        }
        if (!tile_given) {
            args.push_back("--tile");
            args.push_back("4x4");
        }
        Result r = run(args);
        ASSERT_EQ(r.status, c.status) << r.err;
        // An empty text is found in any string, so "" asks nothing of stdout. On stderr, below, ""
        // means that nothing at all may have been written.
        EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        if (*c.err)
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        else
            EXPECT_EQ(r.err, "");
        if (c.status != 0) {
            // After a failure the directory holds the two files the test made and nothing else: no
            // tile list, palette or temporary file.
            EXPECT_EQ(files_in(dir), (std::set<std::string>{"grid.pl", "sheet.png"}));
            continue;
        }
        RGB pal[256];
        ASSERT_EQ(palette_read_file(dir + "/out.pl", PAL_FILE_SIZE, pal), PAL_OK);
        if (c.check)
            c.check(read_tiles(dir + "/out.tl"), pal);
    }
}

// 45 bytes: a 1 x 1 picture's header, then a tEXt chunk that declares 0x7fffffff
// bytes and holds four. libpng allocated (and zeroed) the declared length before
// reading it: 2.1 GB for 45 bytes. It is refused as damaged, in a child process
// whose peak memory must grow by less than 50 MB.
TEST(Convert, ChunkDeclaringGigabytesIsRefusedWithoutTheMemory)
{
    std::string dir = make_temp_dir();
    std::string sheet =
        std::string(GRIDLOOM_SOURCE_DIR) + "/tests/data/convert/huge_text_chunk.png";
    // Makes sure the test data still is the 45-byte file, since another one could be refused for a
    // different reason.
    ASSERT_EQ(read_file(sheet).size(), 45u);
    int pipe_fd[2];
    // Opened before the fork so that both processes share it: the child writes its report at one
    // end, the parent reads it at the other.
    ASSERT_EQ(pipe(pipe_fd), 0);
    // The peak measured by getrusage covers a process's whole life and does not fall, so the
    // import runs in a process of its own and the difference is taken there.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipe_fd[0]);
        rusage before, after;
        getrusage(RUSAGE_SELF, &before);
        Result r = run({"import", sheet, "--tile", "4x4", "-o", dir + "/x.tl"});
        getrusage(RUSAGE_SELF, &after);
        // The report is "status growth message". On Linux ru_maxrss counts kilobytes.
        std::string report = std::to_string(r.status) + " " +
                             std::to_string(after.ru_maxrss - before.ru_maxrss) + " " + r.err;
        // The result is not looked at: if the write fails or falls short, the parent's checks on
        // the report fail.
        [[maybe_unused]] ssize_t n = write(pipe_fd[1], report.data(), report.size());
        // Leaves without running exit handlers or destructors, so the child does not go on as a
        // second copy of the test program.
        _exit(0);
    }
    // The parent has to close its copy of the write end, or the read loop would never see the end
    // of the data.
    close(pipe_fd[1]);
    std::string report;
    char buf[512];
    ssize_t n;
    while ((n = read(pipe_fd[0], buf, sizeof buf)) > 0)
        report.append(buf, size_t(n));
    close(pipe_fd[0]);
    int wstatus = 0;
    // Comes after the reading, so the child cannot be stuck on a full pipe while the parent waits
    // for it.
    waitpid(child, &wstatus, 0);
    std::istringstream in(report);
    // If the child dies before it reports, the stream is empty, both numbers stay at -1 and the
    // checks fail.
    int status = -1;
    long grown_kb = -1;
    in >> status >> grown_kb;
    EXPECT_EQ(status, 1) << report;
    EXPECT_GE(grown_kb, 0) << report;
    EXPECT_LT(grown_kb, 50 * 1024) << report;
    EXPECT_NE(report.find("huge_text_chunk.png: damaged or cut-off PNG data"), std::string::npos)
        << report;
    EXPECT_TRUE(files_in(dir).empty());
}

// An export killed at any moment leaves either the old map or the new one, and a
// new map only beside its new sheet and tile set: the map is renamed last.
TEST(Convert, KilledExportNeverLeavesANewMapBesideAnOldSheet)
{
    // Uses the fixture for its tiles and palette; the map is replaced by a larger one before the
    // first export.
    Fixture f;
    MapData big = cleared_map(192, 192);
    // Fills all planes of 192 x 192 cells with tiles 1 to 5, none empty. The size makes the run
    // long enough for a timed kill to land inside it.
    for (size_t i = 0; i < big.cells.size(); i++)
        for (int p = 0; p < NUM_PLANES; p++)
            big.cells[i].plane[p] = uint8_t(1 + (i + size_t(p)) % 5);
    write_bytes(f.at("level.mp"), map_encode_data(big));
    const char *names[] = {"level.tmx", "art.tsx", "art.png"};
    // The kills fall around the end of a whole run, where the renames are.
    auto started = std::chrono::steady_clock::now();
    // A complete run gives the time by which the kills are placed, and shows that the export works
    // when left alone.
    ASSERT_EQ(f.export_as("tmx").status, 0);
    long whole_us = long(std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now() - started)
                             .count());
    int new_maps = 0;
    for (int round = 0; round < 100; round++) {
        // Puts a known text into all three outputs before each round, so any file that no longer
        // reads "old" was replaced in this round.
        for (const char *name : names)
            write_file(f.at(name), "old");
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::ostringstream out, err;
            // Slots 2 to 4 are filled from the strings declared next, which have to stay alive
            // while convert_main uses the pointers.
            const char *argv[] = {"gridloom-convert", "export", nullptr, nullptr, nullptr};
            std::string map = f.at("level.mp"), tiles = f.at("art.tl"), pal = f.at("colours.pl");
            argv[2] = map.c_str();
            argv[3] = tiles.c_str();
            argv[4] = pal.c_str();
            _exit(convert_main(5, argv, out, err));
        }
        // The factor 37 shares no divisor with 50, so 100 rounds pass twice through all 50 steps
        // in mixed order: round 1 waits 107% of a run and round 2 waits 94%.
        usleep(useconds_t(whole_us * (70 + round * 37 % 50) / 100)); // 70% .. 120% of a run
        // The child may have finished already. It has not been waited for yet, so its process id
        // still belongs to it and the signal cannot reach another process.
        kill(child, SIGKILL);
        int wstatus = 0;
        waitpid(child, &wstatus, 0);
        bool map_new = read_file(f.at("level.tmx")) != "old";
        // Only this direction is a fault: an old map beside a new sheet is a state the order of
        // renames allows, so rounds with the old map check nothing more.
        if (map_new) {
            new_maps++;
            EXPECT_NE(read_file(f.at("art.tsx")), "old") << "round " << round;
            EXPECT_NE(read_file(f.at("art.png")), "old") << "round " << round;
        }
    }
    // Some rounds get as far as the map (the test sees both sides).
    RecordProperty("new_maps", new_maps);
}

// An export over an older output keeps that output as a version; when it cannot
// be kept (here a state folder that is a link), the export still writes its
// output and says so in one line on stderr.
TEST(Convert, AVersionThatCannotBeKeptIsOneLineOnStderr)
{
    Fixture f;
    // Copied into a string at once, because the pointer from getenv may no longer hold the old
    // value after setenv.
    std::string old_state = std::getenv("XDG_STATE_HOME") ? std::getenv("XDG_STATE_HOME") : "";
    std::string state = make_temp_dir(), elsewhere = make_temp_dir();
    // Sends the kept versions to a temporary folder, so the test neither reads nor changes those
    // of the user who runs it.
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    Result first = f.export_as("tmx"); // the fixture's map has a warning of its own
    ASSERT_EQ(first.status, 0);
    // The second export finds the first one's files in its way; it should keep them as versions
    // and print nothing beyond the first run's warning.
    Result again = f.export_as("tmx");
    ASSERT_EQ(again.status, 0);
    EXPECT_EQ(again.err, first.err); // kept: nothing more to say
    ASSERT_EQ(replaced_versions(f.at("level.tmx")).size(), 1u);

    // The folder has to be gone before the link can be made, as symlink fails when the name
    // exists.
    state_remove_tree(state + "/gridloom");
    ASSERT_EQ(symlink(elsewhere.c_str(), (state + "/gridloom").c_str()), 0);
    Result r = f.export_as("tmx");
    EXPECT_EQ(r.status, 0);
    // Compares the whole of stderr. The export replaces a map, a tile set and a sheet, yet the
    // notice may appear just once.
    EXPECT_EQ(r.err,
              first.err +
                  "gridloom-convert: could not keep the replaced version of an output (state "
                  "folder is a link); the output was written\n");
    // Nothing was stored through the link: the folder it points to stays empty.
    EXPECT_TRUE(state_list(elsewhere).empty());
    // Puts the variable back for the tests that run later in the same process.
    setenv("XDG_STATE_HOME", old_state.c_str(), 1);
}
