// Export (map and tile set to TMX/TSX, TMJ/TSJ or CSV, with the PNG sheet) and
// render (the map as one PNG picture). Called by convert_main.
//
// Sections: the map as layers and attribute cells; the sheet; TMX/TSX (pugixml);
// TMJ/TSJ (nlohmann/json); CSV; the export command; the render command.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <future>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <set>

#include "convert/convert_commands.h"
#include "convert/convert_common.h"

namespace
{

// The Tiled format version written (Debian's Tiled 1.8 reads it); nothing newer
// than it is used. Some readers insist on the writer's version too.
const char TILED_FORMAT[] = "1.8";
const char TILED_VERSION[] = "1.8.0";
const int SHEET_COLUMNS = 16;
const char CLEARED_FLAGS[] = "abcdefghijklmnopqrstuvwxyz";
const char CLEARED_STRING[] = "(null)";
const char CSV_STAND_IN[] = "x";

// ---- The map as layers and attribute cells --------------------------------

struct Layer {
    int plane;             // 1..10 as the editor shows it
    std::vector<int> gids; // row by row, width * height
};

// A custom property of a cell object: an int (v1..v26) or a string.
struct Prop {
    std::string name;
    bool is_int;
    int number;
    std::string text;
};

// A cell whose attributes differ from a cleared cell's; its properties are
// made from its record as they are written (a large map has tens of thousands).
struct CellObject {
    int x, y;           // column, row
    const uint8_t *rec; // its record in the map file's bytes
    MapCell cell() const
    {
        MapCell c;
        map_decode_cells(rec, 1, &c);
        return c;
    }
};

struct Exported {
    int width, height, tile_w, tile_h;
    std::vector<Layer> layers;
    std::vector<CellObject> cells;
    long unknown_tiles = 0; // cell planes holding a number above the set's count
};

// The properties in which a cell differs from the cleared cell.
std::vector<Prop> cell_props(const MapCell &c)
{
    std::vector<Prop> props;
    if (std::memcmp(c.flag, CLEARED_FLAGS, NUM_FLAGS) != 0)
        props.push_back({"flags", false, 0, cell_text_utf8(c.flag, NUM_FLAGS, false)});
    // The set flags as bits too (bit 0 = a ... bit 25 = z), which no reader's
    // case folding of strings can lose.
    int bits = 0;
    for (int i = 0; i < NUM_FLAGS; i++)
        if (c.flag[i] == 'A' + i)
            bits |= 1 << i;
    if (bits)
        props.push_back({"flagbits", true, bits, ""});
    for (int i = 0; i < NUM_VALUES; i++)
        if (c.value[i] != 0)
            props.push_back({"v" + std::to_string(i + 1), true, c.value[i], ""});
    if (std::strncmp(c.string, CLEARED_STRING, STRING_MAX) != 0)
        props.push_back({"string", false, 0, cell_text_utf8(c.string, STRING_MAX, true)});
    return props;
}

// The map file's bytes, checked: its records are read where they lie, so no
// 7 MB of cells is made for a 192 x 192 map.
struct MapBytes {
    std::vector<uint8_t> bytes;
    int width = 0, height = 0;
    const uint8_t *record(int x, int y) const
    {
        return bytes.data() + MAP_HEADER_SIZE + (size_t(x) * height + y) * MAP_RECORD_SIZE;
    }
};

// A record whose attributes are those of a cleared cell: flags "abc...z",
// values 0 and the string "(null)" (what follows its terminator aside).
bool cleared_record(const uint8_t *rec)
{
    static const uint8_t zeros[NUM_VALUES] = {};
    return std::memcmp(rec + MAP_REC_FLAGS, CLEARED_FLAGS, NUM_FLAGS) == 0 &&
           std::memcmp(rec + MAP_REC_VALUES, zeros, NUM_VALUES) == 0 &&
           std::memcmp(rec + MAP_REC_STRING, CLEARED_STRING, sizeof CLEARED_STRING) == 0;
}

Exported build_export(const MapBytes &map, const TileSetData &tiles)
{
    Exported e{map.width, map.height, tiles.width, tiles.height, {}, {}, 0};
    size_t cells = size_t(map.width) * map.height;
    std::vector<std::vector<int>> gids(NUM_PLANES, std::vector<int>(cells, 0));
    bool used[NUM_PLANES] = {};
    // Sixteen columns at a time: their records are read in order, and each
    // plane's numbers written sixteen in a row.
    const int BLOCK = 16;
    for (int x0 = 0; x0 < map.width; x0 += BLOCK) {
        int x1 = std::min(map.width, x0 + BLOCK);
        for (int y = 0; y < map.height; y++) {
            size_t row = size_t(y) * map.width;
            for (int x = x0; x < x1; x++) {
                const uint8_t *rec = map.record(x, y);
                for (int p = 0; p < NUM_PLANES; p++) {
                    int t = rec[MAP_REC_PLANES + p];
                    if (t > tiles.count) {
                        e.unknown_tiles++;
                        t = 0; // shown empty by the editor; no gid to give it
                    }
                    gids[p][row + x] = t;
                    used[p] |= t != 0;
                }
            }
        }
    }
    for (int p = 0; p < NUM_PLANES; p++)
        if (used[p])
            e.layers.push_back(Layer{p + 1, std::move(gids[p])});
    for (int y = 0; y < map.height; y++)
        for (int x = 0; x < map.width; x++)
            if (!cleared_record(map.record(x, y))) {
                e.cells.push_back(CellObject{x, y, map.record(x, y)});
            }
    return e;
}

std::string layer_name(int plane)
{
    return "plane " + std::to_string(plane);
}

// The decimal text of 0..999, four bytes each (the digits, then zeros), and
// its length: tile numbers are 0..255, so most numbers written are copied.
struct SmallNumbers {
    char text[1000][4];
    uint8_t length[1000];
    SmallNumbers()
    {
        for (int n = 0; n < 1000; n++) {
            std::memset(text[n], 0, 4);
            length[n] = uint8_t(std::to_chars(text[n], text[n] + 4, n).ptr - text[n]);
        }
    }
};
const SmallNumbers SMALL_NUMBERS;

// Numbers separated by commas, a line break after every width of them when
// width > 0: every row but the last ends with a comma when row_commas (the TMX
// form), else rows end plainly (CSV files). Written straight into the string's
// room for the longest numbers (the bulk of every export), then cut to size.
template <typename Text>
void append_numbers(Text &s, const std::vector<int> &numbers, int width, bool row_commas)
{
    size_t start = s.size();
    s.resize(start + numbers.size() * 13); // "-2147483648" and two separators
    char *p = reinterpret_cast<char *>(&s[start]), *end = p + numbers.size() * 13;
    for (size_t i = 0; i < numbers.size(); i++) {
        unsigned n = unsigned(numbers[i]);
        if (n < 1000) {
            std::memcpy(p, SMALL_NUMBERS.text[n], 4); // room for 13 is there
            p += SMALL_NUMBERS.length[n];
        } else {
            p = std::to_chars(p, end, numbers[i]).ptr;
        }
        bool row_end = width > 0 && (i + 1) % size_t(width) == 0;
        bool last = i + 1 == numbers.size();
        if (!last && (!row_end || row_commas))
            *p++ = ',';
        if (row_end)
            *p++ = '\n';
    }
    s.resize(size_t(p - reinterpret_cast<char *>(s.data())));
}

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF).
bool valid_utf8(const std::string &s)
{
    for (size_t i = 0; i < s.size();) {
        unsigned c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80             ? 1
                   : (c & 0xE0) == 0xC0 ? 2
                   : (c & 0xF0) == 0xE0 ? 3
                   : (c & 0xF8) == 0xF0 ? 4
                                        : 0;
        if (n == 0 || i + n > s.size())
            return false;
        unsigned code = n == 1 ? c : c & (0x7F >> n);
        for (size_t k = 1; k < n; k++) {
            unsigned b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80)
                return false;
            code = code << 6 | (b & 0x3F);
        }
        const unsigned least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += n;
    }
    return true;
}

std::vector<uint8_t> text_bytes(const std::string &s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// ---- The sheet ---------------------------------------------------------------

struct Sheet {
    int columns, width, height;
};

// Tiles left to right, 16 a row, tile 1 first: the sheet's size.
Sheet sheet_layout(const TileSetData &t)
{
    Sheet s;
    s.columns = t.count < SHEET_COLUMNS ? t.count : SHEET_COLUMNS;
    int rows = (t.count + s.columns - 1) / s.columns;
    s.width = s.columns * t.width;
    s.height = rows * t.height;
    return s;
}

// The sheet's PNG; cells past the last tile are 0. Empty when it cannot be made.
std::vector<uint8_t> sheet_png(const TileSetData &t, const Sheet &s, const Rgb8 *pal,
                               int transparent)
{
    auto row = [&](int y, uint8_t *line) {
        std::memset(line, 0, size_t(s.width));
        int ty = y / t.height, py = y % t.height;
        for (int c = 0; c < s.columns; c++) {
            int n = ty * s.columns + c + 1;
            if (n > t.count)
                break;
            const uint8_t *tile = t.tile(n);
            for (int px = 0; px < t.width; px++)
                line[c * t.width + px] = tile[px * t.height + py];
        }
    };
    std::vector<uint8_t> png;
    if (!png_encode_indexed(s.width, s.height, pal, row, png, transparent))
        png.clear();
    return png;
}

// ---- TMX and TSX ---------------------------------------------------------------

struct ByteWriter : pugi::xml_writer {
    std::vector<uint8_t> bytes;
    void write(const void *data, size_t size) override
    {
        const uint8_t *b = static_cast<const uint8_t *>(data);
        bytes.insert(bytes.end(), b, b + size);
    }
};

std::vector<uint8_t> xml_bytes(const pugi::xml_document &doc, size_t expected_size)
{
    ByteWriter w;
    w.bytes.reserve(expected_size);
    doc.save(w, " ", pugi::format_indent, pugi::encoding_utf8);
    return std::move(w.bytes);
}

pugi::xml_node xml_root(pugi::xml_document &doc, const char *name)
{
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = doc.append_child(name);
    root.append_attribute("version") = TILED_FORMAT;
    root.append_attribute("tiledversion") = TILED_VERSION;
    return root;
}

// The tile set's attributes and image, in a TSX file or inside the map.
void tileset_xml(pugi::xml_node ts, const TileSetData &t, const Sheet &s, const std::string &name,
                 const std::string &image)
{
    ts.append_attribute("name") = name.c_str();
    ts.append_attribute("tilewidth") = t.width;
    ts.append_attribute("tileheight") = t.height;
    ts.append_attribute("tilecount") = t.count;
    ts.append_attribute("columns") = s.columns;
    pugi::xml_node img = ts.append_child("image");
    img.append_attribute("source") = image.c_str();
    img.append_attribute("width") = s.width;
    img.append_attribute("height") = s.height;
}

std::vector<uint8_t> tsx_bytes(const TileSetData &t, const Sheet &s, const std::string &name,
                               const std::string &image)
{
    pugi::xml_document doc;
    tileset_xml(xml_root(doc, "tileset"), t, s, name, image);
    return xml_bytes(doc, 1024);
}

// The tile set the map names: a file beside it (source), or embedded.
struct TileSetRef {
    std::string source; // "" = embedded
    const TileSetData *tiles;
    const Sheet *sheet;
    std::string name, image;
};

void append_text(std::vector<uint8_t> &out, const char *s)
{
    out.insert(out.end(), s, s + std::strlen(s));
}

void append_number(std::vector<uint8_t> &out, int n)
{
    char buf[16];
    char *end = std::to_chars(buf, buf + sizeof buf, n).ptr;
    out.insert(out.end(), buf, end);
}

// An attribute value escaped as pugixml escapes it.
void append_attribute_text(std::vector<uint8_t> &out, const std::string &s)
{
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '&')
            append_text(out, "&amp;");
        else if (c == '<')
            append_text(out, "&lt;");
        else if (c == '>')
            append_text(out, "&gt;");
        else if (c == '"')
            append_text(out, "&quot;");
        else if (c < 32) {
            append_text(out, "&#");
            append_number(out, c);
            out.push_back(';');
        } else {
            out.push_back(c);
        }
    }
}

// The cell objects in the layout pugixml gives them inside the object group
// (one space a level), ending with the indentation of the group's end tag.
void append_objects_xml(std::vector<uint8_t> &out, const Exported &e)
{
    out.push_back('\n');
    int oid = 1;
    for (const CellObject &c : e.cells) {
        append_text(out, "  <object id=\"");
        append_number(out, oid++);
        append_text(out, "\" x=\"");
        append_number(out, c.x * e.tile_w);
        append_text(out, "\" y=\"");
        append_number(out, c.y * e.tile_h);
        append_text(out, "\" width=\"");
        append_number(out, e.tile_w);
        append_text(out, "\" height=\"");
        append_number(out, e.tile_h);
        append_text(out, "\">\n   <properties>\n");
        for (const Prop &p : cell_props(c.cell())) {
            append_text(out, "    <property name=\"");
            append_attribute_text(out, p.name);
            if (p.is_int) {
                append_text(out, "\" type=\"int\" value=\"");
                append_number(out, p.number);
            } else {
                append_text(out, "\" value=\"");
                append_attribute_text(out, p.text);
            }
            append_text(out, "\" />\n");
        }
        append_text(out, "   </properties>\n  </object>\n");
    }
    out.push_back(' ');
}

std::vector<uint8_t> tmx_bytes(const Exported &e, const TileSetRef &set)
{
    pugi::xml_document doc;
    pugi::xml_node m = xml_root(doc, "map");
    m.append_attribute("orientation") = "orthogonal";
    m.append_attribute("renderorder") = "right-down";
    m.append_attribute("width") = e.width;
    m.append_attribute("height") = e.height;
    m.append_attribute("tilewidth") = e.tile_w;
    m.append_attribute("tileheight") = e.tile_h;
    m.append_attribute("infinite") = 0;
    m.append_attribute("nextlayerid") = int(e.layers.size()) + 2;
    m.append_attribute("nextobjectid") = int(e.cells.size()) + 1;
    pugi::xml_node ts = m.append_child("tileset");
    ts.append_attribute("firstgid") = 1;
    if (set.source.empty())
        tileset_xml(ts, *set.tiles, *set.sheet, set.name, set.image);
    else
        ts.append_attribute("source") = set.source.c_str();

    int id = 1;
    for (const Layer &l : e.layers) {
        pugi::xml_node layer = m.append_child("layer");
        layer.append_attribute("id") = id++;
        layer.append_attribute("name") = layer_name(l.plane).c_str();
        layer.append_attribute("width") = e.width;
        layer.append_attribute("height") = e.height;
        pugi::xml_node data = layer.append_child("data");
        data.append_attribute("encoding") = "csv";
        // A stand-in: the numbers (the bulk of the file) go straight into the
        // saved text below, instead of through a copy held by the document.
        data.append_child(pugi::node_pcdata).set_value(CSV_STAND_IN);
    }
    pugi::xml_node group = m.append_child("objectgroup");
    group.append_attribute("id") = id;
    group.append_attribute("name") = "cells";
    // Hidden, so that readers that draw objects leave the rectangles out; they
    // still read the objects.
    group.append_attribute("visible") = 0;
    // The objects are written as text below, in the document's own layout, in
    // the place of a stand-in.
    if (!e.cells.empty())
        group.append_child(pugi::node_pcdata).set_value(CSV_STAND_IN);
    std::vector<uint8_t> text = xml_bytes(doc, 4096);
    // Each layer's stand-in, in order, becomes its numbers ("\n", the rows,
    // "\n"), and the object group's its objects. The saved text has a "<" only
    // in markup, so the first match of each is the element's own.
    const std::string data_mark = std::string("<data encoding=\"csv\">") + CSV_STAND_IN;
    const std::string group_mark = std::string("visible=\"0\">") + CSV_STAND_IN;
    const size_t stand_in = std::strlen(CSV_STAND_IN);
    std::vector<uint8_t> out;
    out.reserve(text.size() + size_t(e.width) * e.height * e.layers.size() * 13 +
                e.cells.size() * 400 + 1024);
    auto from = text.begin();
    auto splice_at = [&](const std::string &mark) {
        auto at = std::search(from, text.end(), mark.begin(), mark.end());
        out.insert(out.end(), from, at + long(mark.size() - stand_in));
        from = at + long(mark.size());
    };
    for (const Layer &l : e.layers) {
        splice_at(data_mark);
        out.push_back('\n');
        append_numbers(out, l.gids, e.width, true);
    }
    if (!e.cells.empty()) {
        splice_at(group_mark);
        append_objects_xml(out, e);
    }
    out.insert(out.end(), from, text.end());
    return out;
}

// ---- TMJ and TSJ ---------------------------------------------------------------

using Json = nlohmann::ordered_json;

// The tile set's members; a TSJ file adds its type and versions in front.
Json tileset_json(const TileSetData &t, const Sheet &s, const std::string &name,
                  const std::string &image)
{
    return {{"name", name},          {"tilewidth", t.width},    {"tileheight", t.height},
            {"tilecount", t.count},  {"columns", s.columns},    {"image", image},
            {"imagewidth", s.width}, {"imageheight", s.height}, {"margin", 0},
            {"spacing", 0}};
}

std::string tsj_text(const TileSetData &t, const Sheet &s, const std::string &name,
                     const std::string &image)
{
    Json j = {{"type", "tileset"}, {"version", TILED_FORMAT}, {"tiledversion", TILED_VERSION}};
    j.update(tileset_json(t, s, name, image));
    return j.dump(1) + "\n";
}

// Appends an object's JSON without its closing brace, so that more members
// can follow.
void append_open(std::string &s, const Json &object)
{
    s += object.dump();
    s.pop_back();
}

// The map's JSON. nlohmann writes every object and string; the layers' tile
// numbers (the bulk of the file) are appended as plain number arrays, and the
// cell objects one by one, so no document of a million nodes is built.
std::string tmj_text(const Exported &e, const TileSetRef &set)
{
    Json ts = {{"firstgid", 1}};
    if (set.source.empty())
        ts.update(tileset_json(*set.tiles, *set.sheet, set.name, set.image));
    else
        ts["source"] = set.source;
    std::string s;
    s.reserve(size_t(e.width) * e.height * e.layers.size() * 5 + e.cells.size() * 200 + 1024);
    Json head = {{"type", "map"},
                 {"version", TILED_FORMAT},
                 {"tiledversion", TILED_VERSION},
                 {"orientation", "orthogonal"},
                 {"renderorder", "right-down"},
                 {"width", e.width},
                 {"height", e.height},
                 {"tilewidth", e.tile_w},
                 {"tileheight", e.tile_h},
                 {"infinite", false},
                 {"nextlayerid", int(e.layers.size()) + 2},
                 {"nextobjectid", int(e.cells.size()) + 1},
                 {"tilesets", Json::array({ts})}};
    append_open(s, head);
    s += ",\"layers\":[";
    int id = 1;
    char buf[16];
    for (const Layer &l : e.layers) {
        Json layer = {{"type", "tilelayer"},
                      {"id", id++},
                      {"name", layer_name(l.plane)},
                      {"x", 0},
                      {"y", 0},
                      {"width", e.width},
                      {"height", e.height},
                      {"opacity", 1},
                      {"visible", true}};
        append_open(s, layer);
        s += ",\"data\":[";
        append_numbers(s, l.gids, 0, false);
        s += "]},";
    }
    Json group = {{"type", "objectgroup"},  {"id", id},        {"name", "cells"},
                  {"draworder", "topdown"}, {"x", 0},          {"y", 0},
                  {"opacity", 1},           {"visible", false}};
    append_open(s, group);
    s += ",\"objects\":[";
    // Each cell object is composed here around nlohmann's escaping of the text
    // values: the member names are our own, the numbers plain; a document of
    // nlohmann objects costs several microseconds a cell.
    auto number = [&](int n) {
        s.append(buf, size_t(std::to_chars(buf, buf + sizeof buf, n).ptr - buf));
    };
    int oid = 1;
    for (const CellObject &c : e.cells) {
        if (oid > 1)
            s += ',';
        s += "{\"id\":";
        number(oid++);
        s += ",\"name\":\"\",\"type\":\"\",\"x\":";
        number(c.x * e.tile_w);
        s += ",\"y\":";
        number(c.y * e.tile_h);
        s += ",\"width\":";
        number(e.tile_w);
        s += ",\"height\":";
        number(e.tile_h);
        s += ",\"rotation\":0,\"visible\":true,\"properties\":[";
        std::vector<Prop> props = cell_props(c.cell());
        for (size_t i = 0; i < props.size(); i++) {
            const Prop &p = props[i];
            s += i ? ",{\"name\":\"" : "{\"name\":\"";
            s += p.name;
            if (p.is_int) {
                s += "\",\"type\":\"int\",\"value\":";
                number(p.number);
            } else {
                s += "\",\"type\":\"string\",\"value\":";
                s += Json(p.text).dump();
            }
            s += '}';
        }
        s += "]}";
    }
    s += "]}]}\n";
    return s;
}

// ---- CSV -------------------------------------------------------------------------

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string csv_field(const std::string &s)
{
    if (s.find_first_of(",\"\r\n") == std::string::npos)
        return s;
    std::string q = "\"";
    for (char c : s)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

// One line per cell whose attributes differ from the cleared cell, every column
// filled: x,y (column and row from 0),flags,v1..v26,string.
std::string cells_csv(const Exported &e)
{
    std::string s = "x,y,flags";
    for (int i = 1; i <= NUM_VALUES; i++)
        s += ",v" + std::to_string(i);
    s += ",string\n";
    for (const CellObject &c : e.cells) {
        const MapCell cell = c.cell();
        s += std::to_string(c.x) + "," + std::to_string(c.y) + ",";
        s += csv_field(cell_text_utf8(cell.flag, NUM_FLAGS, false));
        for (int i = 0; i < NUM_VALUES; i++)
            s += "," + std::to_string(cell.value[i]);
        s += "," + csv_field(cell_text_utf8(cell.string, STRING_MAX, true)) + "\n";
    }
    return s;
}

void check_distinct(const std::vector<FileOut> &files)
{
    std::set<std::string> seen;
    for (const FileOut &f : files)
        if (!seen.insert(f.native_path).second)
            convert_fail(f.native_path,
                         "two of the outputs would have this name; choose another -o");
}

std::string names_of(const std::vector<FileOut> &files)
{
    std::string s;
    for (const FileOut &f : files)
        s += (s.empty() ? "" : ", ") + f.native_path;
    return s;
}

} // namespace

// ---- The export command ---------------------------------------------------------

void convert_export(const ExportArgs &a, std::ostream &out, std::ostream &err)
{
    MapBytes map;
    map.bytes = convert_read_map_bytes(a.map, map.width, map.height);
    TileSetData tiles = convert_read_tiles(a.tiles);
    PALETTE pal;
    convert_read_palette(a.palette, pal);
    Rgb8 pal8[256];
    palette_to_rgb8(pal, pal8);

    std::string map_out = a.out.empty() ? path_with_ext(a.map, "." + a.to) : a.out;
    std::string dir = path_dir(map_out);
    std::string set_name = path_stem(a.tiles);
    std::string image = set_name + ".png";

    // The sheet's PNG is made on a thread of its own meanwhile: its
    // compression takes as long as all the rest.
    Sheet sheet = sheet_layout(tiles);
    std::future<std::vector<uint8_t>> png = std::async(
        std::launch::async, sheet_png, std::cref(tiles), std::cref(sheet), pal8, a.transparent);
    Exported e = build_export(map, tiles);
    bool embedded = a.tileset.empty() ? a.to == "tmj" : a.tileset == "embedded";
    // Renamed in this order: the sheet, the tile set, the map last, so that a
    // map on disk never names content older than itself.
    std::vector<FileOut> files;
    files.push_back({dir + image, {}});
    TileSetRef set{"", &tiles, &sheet, set_name, image};
    if (a.to == "tmx") {
        // The map names the tile set, and the tile set the sheet, in UTF-8 XML.
        if (!valid_utf8(set_name))
            convert_fail(a.tiles, "a TMX file can only name it in UTF-8; rename the file");
        if (!embedded) {
            set.source = set_name + ".tsx";
            files.push_back({dir + set.source, tsx_bytes(tiles, sheet, set_name, image)});
        }
        files.push_back({map_out, tmx_bytes(e, set)});
    } else if (a.to == "tmj") {
        try {
            if (!embedded) {
                set.source = set_name + ".tsj";
                files.push_back(
                    {dir + set.source, text_bytes(tsj_text(tiles, sheet, set_name, image))});
            }
            files.push_back({map_out, text_bytes(tmj_text(e, set))});
        } catch (const Json::exception &) {
            // The cell texts are UTF-8 by construction; a file name may not be.
            convert_fail(a.tiles, "a JSON file can only name it in UTF-8; rename the file");
        }
    } else {
        std::string base = map_out;
        if (base.size() > 4 && base.compare(base.size() - 4, 4, ".csv") == 0)
            base.resize(base.size() - 4);
        bool tiled_ids = a.csv_ids == "tiled";
        for (Layer &l : e.layers) {
            if (tiled_ids)
                for (int &g : l.gids)
                    g -= 1; // tile 1 is id 0; an empty cell -1
            std::string s;
            append_numbers(s, l.gids, e.width, false);
            files.push_back({base + "-plane" + std::to_string(l.plane) + ".csv", text_bytes(s)});
        }
        files.push_back({base + "-cells.csv", text_bytes(cells_csv(e))});
    }
    files[0].bytes = png.get();
    if (files[0].bytes.empty())
        convert_fail(dir + image, "cannot make the PNG sheet");
    check_distinct(files);
    convert_write_all(files, {a.map, a.tiles, a.palette});

    if (e.unknown_tiles > 0)
        err << "gridloom-convert: " << a.map << ": warning: " << e.unknown_tiles
            << " cell plane(s) hold a tile number above the " << tiles.count
            << " tiles of the set; written as empty, as the editor shows them\n";
    out << "wrote " << names_of(files) << " (" << e.layers.size() << " tile layer(s), "
        << e.cells.size() << " cell(s) with attributes)\n";
}

// ---- The render command ---------------------------------------------------------

void convert_render(const RenderArgs &a, std::ostream &out, std::ostream &)
{
    MapData map = convert_read_map(a.map);
    TileSetData tiles = convert_read_tiles(a.tiles);
    PALETTE pal;
    convert_read_palette(a.palette, pal);
    Rgb8 pal8[256];
    palette_to_rgb8(pal, pal8);

    int tw = tiles.width, th = tiles.height;
    int width = map.width * tw, height = map.height * th;
    int first = a.plane ? a.plane - 1 : 0, last = a.plane ? a.plane - 1 : NUM_PLANES - 1;
    // Planes from the first up; tile 0 (and a number the set lacks) leaves what
    // is below, over the colour of index 0. With a see-through entry, its pixels
    // on the planes above the first drawn leave what is below too, as an engine
    // draws the sheet.
    int see_through = a.transparent;
    auto row = [&](int y, uint8_t *line) {
        std::memset(line, 0, size_t(width));
        int cy = y / th, py = y % th;
        for (int p = first; p <= last; p++)
            for (int cx = 0; cx < map.width; cx++) {
                int t = map.at(cx, cy).plane[p];
                if (t < 1 || t > tiles.count)
                    continue;
                const uint8_t *tile = tiles.tile(t);
                uint8_t *dest = line + cx * tw;
                if (p > first && see_through >= 0) {
                    for (int px = 0; px < tw; px++)
                        if (tile[px * th + py] != see_through)
                            dest[px] = tile[px * th + py];
                } else {
                    for (int px = 0; px < tw; px++)
                        dest[px] = tile[px * th + py];
                }
            }
    };
    std::vector<uint8_t> png;
    if (!png_encode_indexed(width, height, pal8, row, png))
        convert_fail(a.out, "cannot make the PNG picture");
    convert_write_all({{a.out, std::move(png)}}, {a.map, a.tiles, a.palette});
    out << "wrote " << a.out << " (" << width << " x " << height << ")\n";
}
