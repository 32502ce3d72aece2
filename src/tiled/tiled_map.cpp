// Tiled maps in (see tiled_map.h).
//
// Sections: failures and small helpers; layer data (CSV, base64, zlib, gzip,
// zstd); the map as read (one form for TMX and TMJ); the TMX / TSX reader
// (pugixml); the TMJ / TSJ reader (nlohmann/json); images and tile sets; the
// tile list; colours; the map and its cells; tiled_import.
#include "tiled/tiled_map.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <zlib.h>
#include <zstd.h>

#include "formats/file_io.h"
#include "tiled/colours.h"
#include "tiled/png_io.h"

namespace
{

// ---- Failures and small helpers ----------------------------------------------

struct Failure {
    // file is the path the message is about, which can be a tile set or an image instead of the
    // map; what is the reason. tiled_import turns the pair into a TiledError.
    std::string file, what;
};
// Leaves the import from whatever depth it is called at. Failure is no std::exception, so the
// handler in json_load does not catch it and it reaches tiled_import.
[[noreturn]] void fail(const std::string &file, const std::string &what)
{
    throw Failure{file, what};
}

// A gid carries its flips in the top bits: 0x80000005 is tile 5 flipped horizontally. GID_MASK
// takes off all four bits, so code that looks up a tile by gid has to mask first, while code that
// tells baked tiles apart must keep the flips.
const uint32_t FLIP_H = 0x80000000u, FLIP_V = 0x40000000u, FLIP_D = 0x20000000u;
const uint32_t FLIP_HEX = 0x10000000u; // hexagonal maps only; ignored here
const uint32_t GID_MASK = 0x0FFFFFFFu;

// Changes ASCII letters alone, so the result does not hang on the locale and the bytes of UTF-8
// names pass unchanged.
std::string lower(std::string s)
{
    for (char &c : s)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return s;
}

// The extension with its dot, in lower case. A dot before the last slash belongs to a directory:
// "maps.d/level" has no extension, "maps.d/Level.TMX" has ".tmx".
std::string extension(const std::string &path)
{
    size_t slash = path.rfind('/'), dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    return lower(path.substr(dot));
}

// Keeps the slash, so a name can be appended as it is. A path without a slash gives "", and the
// name then stays relative to the working directory.
std::string dir_of(const std::string &path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// A path named inside a file, from that file's directory.
std::string resolve(const std::string &from_file, const std::string &name)
{
    // "maps/a.tmx" naming "art/b.png" gives "maps/art/b.png". Nothing is tidied: a ".." stays in
    // the path, so two spellings of one file remain two different paths wherever paths are
    // compared.
    if (!name.empty() && name[0] == '/')
        return name;
    return dir_of(from_file) + name;
}

std::string in_quotes(const std::string &s)
{
    return "\"" + s + "\"";
}

std::string plural(long n, const char *one, const char *many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What one import has read so far (bytes of files, pixels of images), against
// TILED_MAX_READ and TILED_MAX_PIXELS: a map naming the same large tile set
// or image many times is refused, not read again and again.
thread_local size_t bytes_read = 0, pixels_read = 0;

// Reads a file the map names: a regular file of at most cap bytes.
std::vector<uint8_t> read_file(const std::string &path, size_t cap, const char *what)
{
    std::vector<uint8_t> bytes;
    FileReadResult r = file_read_bytes(path, cap, true, bytes);
    // Counted whatever the result, and the total is tested ahead of the file's own errors.
    // tiled_import zeroes the counter, so it covers one map with the files it names.
    bytes_read += bytes.size();
    if (bytes_read > TILED_MAX_READ)
        fail(path, "the map, its tile sets and images come to more than " +
                       std::to_string(TILED_MAX_READ >> 20) + " MB");
    if (r == FILE_READ_TOO_BIG)
        fail(path,
             std::string("the ") + what + " is larger than " + std::to_string(cap >> 20) + " MB");
    if (r != FILE_READ_OK)
        fail(path, std::string("cannot open the ") + what +
                       " (missing, unreadable, or not a regular file)");
    return bytes;
}

// ---- Layer data ---------------------------------------------------------------

int base64_value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Collects six bits a character and gives out a byte whenever eight are there: "TW" makes 12 bits,
// of which the first eight are 0x4D and four wait. acc may overflow, as only its low bits are
// used. After a '=' nothing but white space and further '=' may follow; bits left at the end are
// dropped.
bool base64_decode(const std::string &text, std::vector<uint8_t> &out)
{
    out.clear();
    out.reserve(text.size() / 4 * 3);
    uint32_t acc = 0;
    int bits = 0;
    bool ended = false;
    for (unsigned char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t')
            continue;
        if (c == '=') {
            ended = true;
            continue;
        }
        int v = base64_value(c);
        if (v < 0 || ended)
            return false;
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t(acc >> bits));
        }
    }
    return true;
}

// Inflates zlib (gzip: with its header) data into exactly out.size() bytes.
// False for damaged data, or data that gives more or fewer bytes.
bool inflate_exact(const std::vector<uint8_t> &in, bool gzip, std::vector<uint8_t> &out)
{
    // Zeroed, which makes zlib use its own allocator.
    z_stream z{};
    // Adding 16 to the window bits tells zlib to expect a gzip header and trailer in place of the
    // zlib ones.
    if (inflateInit2(&z, gzip ? 16 + MAX_WBITS : MAX_WBITS) != Z_OK)
        throw std::bad_alloc();
    z.next_in = const_cast<Bytef *>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    // The whole input and the whole output are at hand, so one call can finish. Z_STREAM_END says
    // that the stream and its checksum are complete, avail_out 0 that the layer is full; both are
    // needed, since a stream that is too short also ends properly, with room to spare.
    int r = inflate(&z, Z_FINISH);
    bool ok = r == Z_STREAM_END && z.avail_out == 0;
    if (r == Z_BUF_ERROR && z.avail_out == 0) {
        uint8_t extra;
        z.next_out = &extra;
        z.avail_out = 1;
        r = inflate(&z, Z_FINISH);
        ok = false; // more bytes than the layer holds, or cut short
    }
    inflateEnd(&z);
    return ok;
}

bool zstd_exact(const std::vector<uint8_t> &in, std::vector<uint8_t> &out)
{
    // Owned by a unique_ptr because the checks below return from many places.
    std::unique_ptr<ZSTD_DCtx, size_t (*)(ZSTD_DCtx *)> d(ZSTD_createDCtx(), ZSTD_freeDCtx);
    if (!d)
        throw std::bad_alloc();
    // The window a frame may ask for: 8 MB, more than any layer needs.
    ZSTD_DCtx_setParameter(d.get(), ZSTD_d_windowLogMax, 23);
    ZSTD_inBuffer ib{in.data(), in.size(), 0};
    ZSTD_outBuffer ob{out.data(), out.size(), 0};
    size_t r = 1;
    while (ib.pos < ib.size && ob.pos < ob.size) {
        // The result is 0 when a frame is complete and flushed, and otherwise a hint of how much
        // input should come next. The last value is kept for the test after the loop.
        r = ZSTD_decompressStream(d.get(), &ob, &ib);
        if (ZSTD_isError(r))
            return false;
        if (r == 0 && ib.pos < ib.size)
            return false; // a second frame: more than the layer holds
    }
    if (ob.pos != ob.size)
        return false;
    if (ib.pos < ib.size)
        return false; // input left over after the layer's bytes
    if (r != 0) {     // the frame must end here, with nothing more to give
        // One spare byte shows whether the frame still has output: if it gets filled, the data are
        // longer than the layer. The call also lets the frame reach its end, which has to show as
        // a result of 0.
        uint8_t extra;
        ZSTD_outBuffer eb{&extra, 1, 0};
        r = ZSTD_decompressStream(d.get(), &eb, &ib);
        return !ZSTD_isError(r) && r == 0 && eb.pos == 0;
    }
    return true;
}

// Tile layer data as a TMX or TMJ holds it.
struct Data {
    // Says which of the two holders decode_data reads: text for CSV and BASE64, list for LIST.
    // LIST is used both for the <tile> elements of a TMX and for the number arrays of a TMJ.
    enum Kind { CSV, BASE64, LIST } kind = LIST;
    std::string text;                        // CSV or base64 text
    std::vector<uint32_t> list;              // LIST: the gids
    std::string compression;                 // "", zlib, gzip, zstd (base64 only)
    int x = 0, y = 0, width = 0, height = 0; // where it lies (a chunk) and its size
};

// Parses CSV gids (numbers 0..4294967295 with commas and white space).
bool parse_csv(const std::string &s, size_t count, std::vector<uint32_t> &out)
{
    // Sized up front, so n is both the count so far and the next slot. A number too many is
    // refused before it would be written past the end.
    out.resize(count);
    size_t n = 0;
    const char *p = s.data(), *end = p + s.size();
    for (;;) {
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
            p++;
        if (p == end)
            break;
        if (*p < '0' || *p > '9')
            return false;
        uint64_t v = 0;
        while (p < end && *p >= '0' && *p <= '9') {
            // The limit is tested after each digit, so v stays below 2^36 and cannot wrap however
            // long the number is.
            v = v * 10 + uint64_t(*p++ - '0');
            if (v > 0xFFFFFFFFu)
                return false;
        }
        if (n == count)
            return false;
        out[n++] = uint32_t(v);
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
            p++;
        // A comma after the last number is accepted, so "1,2," holds two gids. Two numbers with
        // only white space between them are not.
        if (p < end && *p == ',')
            p++;
        else if (p < end)
            return false;
    }
    return n == count;
}

// The gids of a layer or chunk, width * height of them, row by row.
std::vector<uint32_t> decode_data(const Data &d, const std::string &file, const std::string &where)
{
    // Widened before the product: a chunk may declare up to 65536 a side, and such a product does
    // not fit an int.
    size_t count = size_t(d.width) * d.height;
    std::vector<uint32_t> gids;
    if (d.kind == Data::LIST) {
        if (d.list.size() != count)
            fail(file, where + " holds " + std::to_string(d.list.size()) + " tiles, not " +
                           std::to_string(count) + " (its width x height)");
        return d.list;
    }
    if (d.kind == Data::CSV) {
        if (!parse_csv(d.text, count, gids))
            fail(file, where + ": the CSV data is damaged or does not hold " +
                           std::to_string(count) + " gids (its width x height)");
        return gids;
    }
    std::vector<uint8_t> packed;
    if (!base64_decode(d.text, packed))
        fail(file, where + ": the base64 data is damaged");
    std::vector<uint8_t> bytes;
    // Without compression the size can be compared at once: a 2 x 2 chunk must give 16 bytes, no
    // more and no fewer.
    if (d.compression.empty()) {
        if (packed.size() != count * 4)
            fail(file, where + ": the data holds " + std::to_string(packed.size()) +
                           " bytes, not " + std::to_string(count * 4) + " (4 a cell)");
        bytes = std::move(packed);
    } else {
        bytes.resize(count * 4); // the exact size, so nothing larger is ever made
        // The last arm calls fail, which does not return; the false after the comma is there to
        // give the expression its bool type.
        bool ok = d.compression == "zlib"   ? inflate_exact(packed, false, bytes)
                  : d.compression == "gzip" ? inflate_exact(packed, true, bytes)
                  : d.compression == "zstd"
                      ? zstd_exact(packed, bytes)
                      : (fail(file, where + ": compression " + in_quotes(d.compression) +
                                        " is not read (zlib, gzip or "
                                        "zstd)"),
                         false);
        if (!ok)
            fail(file, where + ": the " + d.compression +
                           " data is damaged or does not unpack to exactly " +
                           std::to_string(count * 4) + " bytes (4 a cell)");
    }
    gids.resize(count);
    // Gids are stored low byte first. Putting them together from single bytes makes the result
    // independent of the host's byte order and of alignment: 05 00 00 80 becomes 0x80000005.
    for (size_t i = 0; i < count; i++)
        gids[i] = uint32_t(bytes[i * 4]) | uint32_t(bytes[i * 4 + 1]) << 8 |
                  uint32_t(bytes[i * 4 + 2]) << 16 | uint32_t(bytes[i * 4 + 3]) << 24;
    return gids;
}

// ---- The map as read ---------------------------------------------------------

struct ImageRef {
    std::string path; // resolved; "" = none
    bool has_trans = false;
    Rgb8 trans{};
};

// id is local to the tile set: the gid in a layer is firstgid + id. The ids of a collection may
// have gaps and come in no particular order; prepare_tilesets sorts them.
struct TileRef {
    int id;
    ImageRef image; // image collections: the tile's own image
};

// A tile set as its file declares it, before it is compared with the map or its image. A tilecount
// or columns of -1 means that the file does not say, and prepare_tilesets then works the number
// out from the image.
struct TileSetIn {
    std::string file; // where it was read from (the map for an embedded one)
    std::string name;
    long firstgid = 0;
    int tile_w = 0, tile_h = 0;
    long tilecount = -1, columns = -1;
    int margin = 0, spacing = 0;
    ImageRef image;             // a sheet; path "" for an image collection
    std::vector<TileRef> tiles; // collections: every tile; sheets: unused
};

// is_number decides which of number and value counts. The TMX reader sets it from the declared
// type "int", the TMJ reader from the JSON value being an integer.
struct Prop {
    std::string name, type, value; // type "" = string
    long long number = 0;
    bool is_number = false;
};

// The position is in pixels, as the file has it; apply_cells turns it into a cell.
struct ObjectIn {
    double x = 0, y = 0, w = 0, h = 0;
    std::vector<Prop> props;
};

struct LayerIn {
    std::string name;
    bool visible = true;
    int width = 0, height = 0;
    std::vector<Data> data; // one block, or the chunks of an infinite map
};

// Counts of what was read but has no place in the result. The readers and apply_cells add to them,
// and tiled_import makes one warning of them at the end, so whatever adds to them has to run
// before that.
struct Dropped {
    long objects = 0, properties = 0, animations = 0, terrains = 0, image_layers = 0, other = 0;
};

// The gid arrays of a map's layers and chunks, taken out of the document as it
// is parsed: a map of 192 x 192 x 10 holds 368,640 of them, and a JSON value
// each costs more than all the rest of the import. In the document the array is
// an object whose one member CAPTURED names its entry here.
struct Captured {
    // arrays[K] and bad[K] belong together. cut_data_arrays writes K into the shortened text, and
    // json_data reads it back from the parsed document.
    std::vector<std::vector<uint32_t>> arrays;
    std::vector<bool> bad; // holds a value that is no gid
};
// The length is given because the key begins with a zero byte, at which a plain C string would end
// and leave an empty key.
const std::string CAPTURED("\0data", 5);

// From prepare_tilesets on, tilesets must stay as it is: TileSet and TileSrc point into it. The
// counts in dropped are the part that still changes after reading.
struct MapIn {
    std::string file;
    std::string orientation;
    int width = 0, height = 0, tile_w = 0, tile_h = 0;
    bool infinite = false;
    std::vector<TileSetIn> tilesets;
    std::vector<LayerIn> layers;
    std::vector<ObjectIn> cells; // the objects of the layer "cells"
    bool have_cells = false;
    Dropped dropped;
    Captured captured;      // a TMJ's gid arrays
    size_t tile_layers = 0; // all of them (only the first 10 are read)
};

// Both bounds are allowed values. The number is tested as long long before it is narrowed. A
// caller can pass -1 as the fallback for a missing value and have it refused here, which is how a
// tile without an id is caught.
long checked_int(const std::string &file, const std::string &what, long long v, long lo, long hi)
{
    if (v < lo || v > hi)
        fail(file, what + " " + std::to_string(v) + " is outside " + std::to_string(lo) + ".." +
                       std::to_string(hi));
    return long(v);
}

// A declared size, kept within int for the message that refuses it.
int clamp_size(long long v)
{
    // 5000000000 becomes 1073741824, and a negative size becomes -1. For the map's header both lie
    // outside the limits of check_map_header, so clamping cannot turn a bad size into a good one.
    return int(std::max<long long>(-1, std::min<long long>(v, 1 << 30)));
}

// Both readers call this before they look at a tile set or a layer. Later code relies on tile
// sides of 4..64, which it divides by. The width and height of an infinite map are not tested
// here; map_grid measures its chunks instead.
void check_map_header(const MapIn &m)
{
    if (m.orientation != "orthogonal")
        fail(m.file, "the map is " +
                         (m.orientation.empty() ? "of no orientation" : in_quotes(m.orientation)) +
                         "; only orthogonal maps are read");
    char t[96];
    std::snprintf(t, sizeof t, "%d x %d", m.tile_w, m.tile_h);
    if (m.tile_w < TILE_MIN || m.tile_w > TILE_MAX || m.tile_h < TILE_MIN || m.tile_h > TILE_MAX)
        fail(m.file, std::string("the tile size ") + t +
                         " is not one a tile list holds (4..64 pixels a side)");
    if (!m.infinite &&
        (m.width < MAP_MIN || m.width > MAP_MAX || m.height < MAP_MIN || m.height > MAP_MAX)) {
        std::snprintf(t, sizeof t, "%d x %d", m.width, m.height);
        fail(m.file, std::string("the map is ") + t + " cells; a map holds 4..192 each way");
    }
}

// n is counted on the raw text by xml_load or json_prescan, so this can refuse a file before its
// parser has built a document.
void check_nodes(const std::string &file, size_t n)
{
    if (n > TILED_MAX_NODES)
        fail(file, "the file holds more than " + std::to_string(TILED_MAX_NODES) +
                       " elements or values, more than any map of 192 x 192 x 10");
}

// ---- TMX and TSX ---------------------------------------------------------------

long long attr_int(pugi::xml_node n, const char *name, long long fallback)
{
    // The fallback stands for a missing attribute, so a caller can pass an impossible value such
    // as -1 to notice that it is not there.
    pugi::xml_attribute a = n.attribute(name);
    if (!a)
        return fallback;
    return a.as_llong(fallback);
}

// Parses in place: the nodes of doc point into bytes, and parsing changes bytes. The buffer
// therefore has to outlive doc and must not be touched while doc is in use; external_tileset
// declares it ahead of doc for that order of destruction.
void xml_load(pugi::xml_document &doc, std::vector<uint8_t> &bytes, const std::string &file)
{
    // Bounded memory: the elements are counted (and their nesting measured)
    // before pugixml makes a node of any of them.
    size_t elements = 0;
    // Closing tags and comments begin with '<' as well, so the count lies at or above the number
    // of elements.
    for (uint8_t c : bytes)
        elements += c == '<';
    check_nodes(file, elements);
    pugi::xml_parse_result r = doc.load_buffer_inplace(bytes.data(), bytes.size(),
                                                       pugi::parse_default, pugi::encoding_utf8);
    if (!r)
        fail(file, std::string("not well-formed XML (") + r.description() + " at byte " +
                       std::to_string(r.offset) + ")");
}

void xml_depth(pugi::xml_node n, const std::string &file)
{
    // Iterative: deep nesting is refused, not followed down the stack.
    int depth = 0;
    // cur goes down to the first child, across to the next sibling, and up again where there is
    // none, with depth following it; the walk ends when it is back at n. Text nodes count as a
    // level, since they are children too.
    pugi::xml_node cur = n;
    while (cur) {
        if (cur.first_child()) {
            cur = cur.first_child();
            if (++depth > TILED_MAX_DEPTH)
                fail(file, "elements nested deeper than " + std::to_string(TILED_MAX_DEPTH));
            continue;
        }
        while (cur && cur != n && !cur.next_sibling()) {
            cur = cur.parent();
            depth--;
        }
        if (!cur || cur == n)
            break;
        cur = cur.next_sibling();
    }
}

// Takes "#rrggbb" or "#aarrggbb", with or without the '#', in either case. "#80FF00ff" loses its
// first pair and gives 255, 0, 255. out is changed only on success.
bool parse_colour(const std::string &s, Rgb8 &out)
{
    std::string h = s;
    if (!h.empty() && h[0] == '#')
        h = h.substr(1);
    if (h.size() == 8)
        h = h.substr(2); // #aarrggbb
    if (h.size() != 6)
        return false;
    auto hex = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    unsigned v[3];
    for (int i = 0; i < 3; i++) {
        int a = hex(h[size_t(i) * 2]), b = hex(h[size_t(i) * 2 + 1]);
        if (a < 0 || b < 0)
            return false;
        v[i] = unsigned(a * 16 + b);
    }
    out = Rgb8{uint8_t(v[0]), uint8_t(v[1]), uint8_t(v[2])};
    return true;
}

// The source is resolved against the file that names it, which for an external tile set is not the
// map. A missing element gives the path "", which callers read as no image of its own.
ImageRef xml_image(pugi::xml_node img, const std::string &file)
{
    ImageRef r;
    if (!img)
        return r;
    if (img.child("data"))
        fail(file, "an image held inside the file is not read; only PNG files beside it");
    r.path = resolve(file, img.attribute("source").value());
    if (img.attribute("source").value()[0] == 0)
        fail(file, "an image without a source file");
    if (pugi::xml_attribute t = img.attribute("trans")) {
        if (!parse_colour(t.value(), r.trans))
            fail(file, "the image's trans colour " + in_quotes(t.value()) + " is not #rrggbb");
        r.has_trans = true;
    }
    return r;
}

// Counts an element's properties for the closing warning; their values are not looked at. Those of
// the objects in the layer "cells" are read by xml_layers instead.
void xml_properties(pugi::xml_node n, Dropped &d)
{
    for (pugi::xml_node p : n.child("properties").children("property"))
        (void)p, d.properties++;
}

// Serves a tile set embedded in the map as well as the root of a TSX. The caller has to set
// out.file first, as it resolves the image names and heads the messages. firstgid is left to the
// caller too, because it stands in the map.
void xml_tileset(pugi::xml_node ts, TileSetIn &out, Dropped &d)
{
    out.name = ts.attribute("name").value();
    out.tile_w = int(attr_int(ts, "tilewidth", 0));
    out.tile_h = int(attr_int(ts, "tileheight", 0));
    out.tilecount = attr_int(ts, "tilecount", -1);
    out.columns = attr_int(ts, "columns", -1);
    out.margin = int(
        checked_int(out.file, "the tile set's margin", attr_int(ts, "margin", 0), 0, PNG_MAX_SIDE));
    out.spacing = int(checked_int(out.file, "the tile set's spacing", attr_int(ts, "spacing", 0), 0,
                                  PNG_MAX_SIDE));
    // Has to come before the tile loop, which takes the set for an image collection when this path
    // is empty.
    out.image = xml_image(ts.child("image"), out.file);
    xml_properties(ts, d);
    for (pugi::xml_node w : ts.child("wangsets").children())
        (void)w, d.terrains++;
    for (pugi::xml_node w : ts.child("terraintypes").children())
        (void)w, d.terrains++;
    for (pugi::xml_node t : ts.children("tile")) {
        xml_properties(t, d);
        if (t.child("animation"))
            d.animations++;
        for (pugi::xml_node o : t.child("objectgroup").children("object"))
            (void)o, d.objects++;
        // The tiles of a sheet are found by their position, so an image on a single tile counts in
        // a collection only. A missing id arrives as -1 and is refused.
        if (out.image.path.empty() && t.child("image")) {
            long long id = attr_int(t, "id", -1);
            out.tiles.push_back(TileRef{int(checked_int(out.file, "a tile id", id, 0, GID_MASK)),
                                        xml_image(t.child("image"), out.file)});
        }
    }
}

void json_tileset_file(const std::string &path, std::vector<uint8_t> &bytes, TileSetIn &out,
                       Dropped &d);

// A tile set a map names: a TSX, or a TSJ (told apart by their first character).
void external_tileset(const std::string &map_file, const std::string &source, TileSetIn &out,
                      Dropped &d, std::vector<std::string> &inputs)
{
    if (source.empty())
        fail(map_file, "a tile set with an empty source");
    std::string path = resolve(map_file, source);
    // This catches an equal path only. Chains cannot arise either way, because a tile set file
    // that has a source of its own is refused below, in its XML and in its JSON form.
    if (path == map_file)
        fail(map_file, "a tile set names the map itself as its file");
    std::vector<uint8_t> bytes = read_file(path, TILED_MAX_FILE, "tile set file");
    inputs.push_back(path);
    out.file = path;
    // Steps over white space and the three bytes of a UTF-8 byte order mark to find the first
    // character that counts. The parser still gets the text from its beginning.
    size_t i = 0;
    while (i < bytes.size() &&
           (bytes[i] == ' ' || bytes[i] == '\n' || bytes[i] == '\r' || bytes[i] == '\t' ||
            bytes[i] == 0xEF || bytes[i] == 0xBB || bytes[i] == 0xBF))
        i++;
    if (i < bytes.size() && bytes[i] == '{') {
        json_tileset_file(path, bytes, out, d);
        return;
    }
    pugi::xml_document doc;
    xml_load(doc, bytes, path);
    xml_depth(doc, path);
    pugi::xml_node ts = doc.child("tileset");
    if (!ts)
        fail(path, "not a tile set file (no <tileset> element)");
    if (ts.attribute("source"))
        fail(path, "a tile set file that names a tile set file of its own (or itself)");
    xml_tileset(ts, out, d);
}

// The data of a layer or a chunk; encoding and compression are the <data>
// element's.
void xml_data(pugi::xml_node data, pugi::xml_node format, const std::string &file, Data &out)
{
    // For a chunk, data is the <chunk> element and format the <data> element around it; for a
    // layer in one block both are the same element.
    std::string enc = format.attribute("encoding").value();
    out.compression = format.attribute("compression").value();
    if (enc == "csv") {
        out.kind = Data::CSV;
    } else if (enc == "base64") {
        out.kind = Data::BASE64;
    } else if (enc.empty()) {
        out.kind = Data::LIST;
        // Without an encoding the cells stand as <tile> elements, one for each cell; a tile
        // without a gid is an empty cell. The number of them is checked later, by decode_data.
        for (pugi::xml_node t : data.children("tile"))
            out.list.push_back(uint32_t(t.attribute("gid").as_ullong(0)));
        return;
    } else {
        fail(file, "layer data in encoding " + in_quotes(enc) + " is not read (csv or base64)");
    }
    if (!out.compression.empty() && out.kind != Data::BASE64)
        fail(file, "compressed layer data must be base64");
    out.text = data.text().get();
}

// Goes through the layers in document order, which is from the bottom up. Groups are flattened:
// their layers join the one list at the place where the group stands. make_map numbers planes by
// this order, so it must not change.
void xml_layers(pugi::xml_node parent, MapIn &m, int depth)
{
    if (depth > TILED_MAX_GROUP_DEPTH)
        fail(m.file, "group layers nested deeper than " + std::to_string(TILED_MAX_GROUP_DEPTH));
    for (pugi::xml_node n : parent.children()) {
        std::string kind = n.name();
        if (kind == "layer") {
            // Counting goes on past the limit so that the message can give the true number, while
            // the data of the layers beyond it are not kept.
            if (++m.tile_layers > TILED_MAX_LAYERS)
                continue; // counted, and refused by the caller
            LayerIn l;
            l.name = n.attribute("name").value();
            l.visible = attr_int(n, "visible", 1) != 0;
            l.width = int(attr_int(n, "width", 0));
            l.height = int(attr_int(n, "height", 0));
            xml_properties(n, m.dropped);
            pugi::xml_node data = n.child("data");
            if (m.infinite && data.child("chunk")) {
                for (pugi::xml_node c : data.children("chunk")) {
                    Data d;
                    // Bounded so that later sums of position and size stay small. A chunk may lie
                    // left of or above the origin, hence the negative lower limit.
                    d.x = int(checked_int(m.file, "a chunk's x", attr_int(c, "x", 0), -(1 << 24),
                                          1 << 24));
                    d.y = int(checked_int(m.file, "a chunk's y", attr_int(c, "y", 0), -(1 << 24),
                                          1 << 24));
                    d.width = int(checked_int(m.file, "a chunk's width", attr_int(c, "width", 0), 1,
                                              1 << 16));
                    d.height = int(checked_int(m.file, "a chunk's height", attr_int(c, "height", 0),
                                               1, 1 << 16));
                    xml_data(c, data, m.file, d);
                    l.data.push_back(std::move(d));
                }
            } else if (data) {
                // A layer in one block becomes a single Data of the layer's own size at 0,0, so
                // that layer_cells can treat it like a chunk.
                Data d;
                d.width = l.width;
                d.height = l.height;
                xml_data(data, data, m.file, d);
                l.data.push_back(std::move(d));
            }
            m.layers.push_back(std::move(l));
        } else if (kind == "group") {
            xml_properties(n, m.dropped);
            xml_layers(n, m, depth + 1);
        } else if (kind == "objectgroup") {
            xml_properties(n, m.dropped);
            // The first object layer of this name is taken; the objects of a later one count as
            // dropped. have_cells is set after the loop, so a "cells" layer without objects counts
            // as found too.
            bool cells = !m.have_cells && std::string(n.attribute("name").value()) == "cells";
            for (pugi::xml_node o : n.children("object")) {
                if (!cells) {
                    m.dropped.objects++;
                    continue;
                }
                ObjectIn obj;
                obj.x = o.attribute("x").as_double(0);
                obj.y = o.attribute("y").as_double(0);
                obj.w = o.attribute("width").as_double(0);
                obj.h = o.attribute("height").as_double(0);
                for (pugi::xml_node p : o.child("properties").children("property")) {
                    Prop prop;
                    prop.name = p.attribute("name").value();
                    prop.type = p.attribute("type").value();
                    pugi::xml_attribute v = p.attribute("value");
                    // Tiled writes a string that has line breaks as the text of the element
                    // instead of the attribute.
                    prop.value = v ? v.value() : p.text().get();
                    prop.is_number = prop.type == "int";
                    if (prop.is_number)
                        prop.number = v.as_llong(0);
                    obj.props.push_back(std::move(prop));
                }
                m.cells.push_back(std::move(obj));
            }
            m.have_cells |= cells;
        } else if (kind == "imagelayer") {
            m.dropped.image_layers++;
        }
    }
}

// Fills m in the order in which the checks need it: the header, then the tile sets, then the
// layers. The document lives only as long as this function, so what is kept of it is copied into
// m.
void read_tmx(std::vector<uint8_t> &bytes, MapIn &m, std::vector<std::string> &inputs)
{
    pugi::xml_document doc;
    xml_load(doc, bytes, m.file);
    xml_depth(doc, m.file);
    pugi::xml_node map = doc.child("map");
    if (!map)
        fail(m.file, "not a TMX map (no <map> element)");
    m.orientation = map.attribute("orientation").value();
    m.width = clamp_size(attr_int(map, "width", 0));
    m.height = clamp_size(attr_int(map, "height", 0));
    m.tile_w = clamp_size(attr_int(map, "tilewidth", 0));
    m.tile_h = clamp_size(attr_int(map, "tileheight", 0));
    m.infinite = attr_int(map, "infinite", 0) != 0;
    // Ahead of the tile sets, so that a map of the wrong kind is refused without opening the files
    // it names.
    check_map_header(m);
    xml_properties(map, m.dropped);
    for (pugi::xml_node ts : map.children("tileset")) {
        if (m.tilesets.size() >= TILED_MAX_TILESETS)
            fail(m.file, "more than " + std::to_string(TILED_MAX_TILESETS) + " tile sets");
        TileSetIn t;
        // Right for an embedded tile set; external_tileset replaces it with the path of the file
        // it opens, against which that set's images are then resolved.
        t.file = m.file;
        t.firstgid = long(
            checked_int(m.file, "a tile set's firstgid", attr_int(ts, "firstgid", 0), 1, GID_MASK));
        if (ts.attribute("source"))
            external_tileset(m.file, ts.attribute("source").value(), t, m.dropped, inputs);
        else
            xml_tileset(ts, t, m.dropped);
        m.tilesets.push_back(std::move(t));
    }
    xml_layers(map, m, 0);
}

// ---- TMJ and TSJ ---------------------------------------------------------------

using Json = nlohmann::json;

// Bounded memory: JSON values counted and their nesting measured before
// nlohmann makes any of them.
void json_prescan(const std::vector<uint8_t> &bytes, const std::string &file)
{
    // Brackets, commas and colons are counted: {"a":[1,2]} gives 4, from two opening brackets, a
    // colon and a comma. This runs on the full text, so the gids of data arrays count too, even
    // those that cut_data_arrays takes out afterwards.
    size_t values = 0;
    int depth = 0;
    bool in_string = false, escape = false;
    for (uint8_t c : bytes) {
        // Inside a string, brackets and commas mean nothing. A backslash takes the next character
        // with it, so that \" does not end the string.
        if (in_string) {
            if (escape)
                escape = false;
            else if (c == '\\')
                escape = true;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > TILED_MAX_DEPTH)
                fail(file, "values nested deeper than " + std::to_string(TILED_MAX_DEPTH));
            values++;
        } else if (c == ']' || c == '}') {
            // Brackets out of balance are not judged here; the parser refuses them.
            depth--;
        } else if (c == ',' || c == ':') {
            values++;
        }
    }
    check_nodes(file, values);
}

// The text with every array of plain numbers that is the value of a "data"
// member cut out into captured, each in its place as the object
// {"\u0000data": K} naming its entry K. Arrays holding anything else (signs,
// fractions, other values) are left in the text for the document.
std::string cut_data_arrays(const std::vector<uint8_t> &bytes, Captured &captured)
{
    std::string out;
    out.reserve(bytes.size() / 8 + 1024);
    // copied marks the end of the text already handed to out. Text moves over only when an array
    // is cut, from copied up to its '[', and once more at the end for the rest; after a cut both
    // pointers go on behind the ']'. A file without such arrays comes out as it was.
    const uint8_t *p = bytes.data(), *end = p + bytes.size(), *copied = p;
    auto space = [&](const uint8_t *q) {
        while (q < end && (*q == ' ' || *q == '\n' || *q == '\r' || *q == '\t'))
            q++;
        return q;
    };
    while (p < end) {
        if (*p != '"') {
            p++;
            continue;
        }
        // Strings are stepped over whole, so the word data inside a longer string is not taken for
        // a member's name.
        const uint8_t *start = ++p; // a string: to its closing quote
        while (p < end && *p != '"')
            p += *p == '\\' ? 2 : 1;
        if (p >= end)
            break;
        // The name alone is not enough: a string value "data" has no colon behind it, and a member
        // "data" holding base64 text has no '['. Both are passed over by the tests below and reach
        // out with the text around them.
        bool data_key = p - start == 4 && std::memcmp(start, "data", 4) == 0;
        p++;
        if (!data_key)
            continue;
        const uint8_t *q = space(p);
        if (q >= end || *q != ':')
            continue;
        q = space(q + 1);
        if (q >= end || *q != '[')
            continue;
        const uint8_t *array = q;
        std::vector<uint32_t> gids;
        bool bad = false, plain = true;
        q = space(q + 1);
        while (q < end && *q != ']') {
            if (*q < '0' || *q > '9') {
                plain = false;
                break;
            }
            uint64_t v = 0;
            while (q < end && *q >= '0' && *q <= '9') {
                v = v * 10 + uint64_t(*q++ - '0');
                // Past 32 bits the value is held at 2^33, which is still too large for a gid and
                // leaves room for the next digit without overflow. The array is cut all the same,
                // marked as bad, and json_data refuses it once the layer is known to be used.
                bad |= v > 0xFFFFFFFFu;
                v = std::min<uint64_t>(v, uint64_t(1) << 33);
            }
            gids.push_back(uint32_t(v));
            q = space(q);
            // Something other than a comma or the closing bracket after a number, as in [1 2],
            // leaves the array in the text, where the parser judges it.
            if (q < end && *q == ',')
                q = space(q + 1);
            else if (q < end && *q != ']')
                plain = false;
            if (!plain)
                break;
        }
        if (!plain || q >= end)
            continue; // left to the document
        out.append(reinterpret_cast<const char *>(copied), size_t(array - copied));
        out += "{\"\\u0000data\":" + std::to_string(captured.arrays.size()) + "}";
        captured.arrays.push_back(std::move(gids));
        captured.bad.push_back(bad);
        p = copied = q + 1;
    }
    out.append(reinterpret_cast<const char *>(copied), size_t(end - copied));
    return out;
}

// captured is given for the map alone; tile set files are parsed as they are. With it the parser
// sees the shortened text, so a position in its message counts within that text and not within the
// file.
Json json_load(const std::vector<uint8_t> &bytes, const std::string &file,
               Captured *captured = nullptr)
{
    json_prescan(bytes, file);
    try {
        if (captured) {
            std::string rest = cut_data_arrays(bytes, *captured);
            return Json::parse(rest);
        }
        return Json::parse(bytes.begin(), bytes.end());
    } catch (const Json::exception &e) {
        fail(file, std::string("not well-formed JSON (") + e.what() + ")");
    }
}

// A member of the expected kind, or the fallback when absent; the wrong kind is
// refused.
long long jint(const Json &o, const char *key, long long fallback, const std::string &file)
{
    auto it = o.find(key);
    if (it == o.end() || it->is_null())
        return fallback;
    // TMJ has true and false for members such as "visible" and "infinite", where TMX has 1 and 0;
    // both come out as numbers here.
    if (it->is_boolean())
        return it->get<bool>() ? 1 : 0;
    if (!it->is_number())
        fail(file, std::string("the member ") + in_quotes(key) + " is not a number");
    // The fraction is cut off, so 16.0 and 16.9 both give 16. Converting a double beyond the range
    // of long long would be undefined, so such a value is refused first.
    if (it->is_number_float()) {
        double v = it->get<double>();
        if (!(v > -9e18 && v < 9e18))
            fail(file, std::string("the member ") + in_quotes(key) + " is out of range");
        return (long long)v;
    }
    if (it->is_number_unsigned()) {
        // nlohmann keeps integers without a sign as unsigned. Holding them at 2^40 keeps the
        // conversion from turning a huge one negative.
        uint64_t v = it->get<uint64_t>();
        return v > uint64_t(1) << 40 ? (long long)(uint64_t(1) << 40) : (long long)v;
    }
    return it->get<long long>();
}

double jnum(const Json &o, const char *key)
{
    // Unlike jint, this takes a member of the wrong kind for a missing one and gives 0.
    auto it = o.find(key);
    return it != o.end() && it->is_number() ? it->get<double>() : 0;
}

std::string jstr(const Json &o, const char *key, const std::string &file)
{
    auto it = o.find(key);
    if (it == o.end() || it->is_null())
        return "";
    if (!it->is_string())
        fail(file, std::string("the member ") + in_quotes(key) + " is not a string");
    return it->get<std::string>();
}

const Json &jarray(const Json &o, const char *key, const std::string &file)
{
    // The shared empty array lets callers loop over an absent member without a case of their own.
    // Otherwise the result refers into o, which has to outlive it.
    static const Json empty = Json::array();
    auto it = o.find(key);
    if (it == o.end() || it->is_null())
        return empty;
    if (!it->is_array())
        fail(file, std::string("the member ") + in_quotes(key) + " is not an array");
    return *it;
}

void need_object(const Json &j, const std::string &file, const char *what)
{
    if (!j.is_object())
        fail(file, std::string(what) + " is not a JSON object");
}

void json_properties(const Json &o, Dropped &d, const std::string &file)
{
    d.properties += long(jarray(o, "properties", file).size());
}

// Serves a whole tile set and a single tile of a collection alike, since both name their image
// with the same members. No image gives the path "".
ImageRef json_image(const Json &o, const std::string &file)
{
    ImageRef r;
    std::string src = jstr(o, "image", file);
    if (src.empty())
        return r;
    r.path = resolve(file, src);
    std::string t = jstr(o, "transparentcolor", file);
    if (!t.empty()) {
        if (!parse_colour(t, r.trans))
            fail(file, "the transparent colour " + in_quotes(t) + " is not #rrggbb");
        r.has_trans = true;
    }
    return r;
}

// The counterpart of xml_tileset, with the same duty for the caller to set out.file first. Here a
// member of the wrong kind is refused, not replaced by its fallback.
void json_tileset(const Json &ts, TileSetIn &out, Dropped &d)
{
    const std::string &f = out.file;
    need_object(ts, f, "a tile set");
    out.name = jstr(ts, "name", f);
    out.tile_w =
        int(checked_int(f, "the tile set's tile width", jint(ts, "tilewidth", 0, f), 0, 1 << 16));
    out.tile_h =
        int(checked_int(f, "the tile set's tile height", jint(ts, "tileheight", 0, f), 0, 1 << 16));
    out.tilecount = jint(ts, "tilecount", -1, f);
    out.columns = jint(ts, "columns", -1, f);
    out.margin =
        int(checked_int(f, "the tile set's margin", jint(ts, "margin", 0, f), 0, PNG_MAX_SIDE));
    out.spacing =
        int(checked_int(f, "the tile set's spacing", jint(ts, "spacing", 0, f), 0, PNG_MAX_SIDE));
    out.image = json_image(ts, f);
    json_properties(ts, d, f);
    d.terrains += long(jarray(ts, "wangsets", f).size() + jarray(ts, "terrains", f).size());
    for (const Json &t : jarray(ts, "tiles", f)) {
        need_object(t, f, "a tile");
        json_properties(t, d, f);
        if (!jarray(t, "animation", f).empty())
            d.animations++;
        auto og = t.find("objectgroup");
        if (og != t.end() && og->is_object())
            d.objects += long(jarray(*og, "objects", f).size());
        // Relies on out.image having been read above. The id has no usable fallback: a missing one
        // comes as -1 and fails the range test.
        if (out.image.path.empty() && !jstr(t, "image", f).empty())
            out.tiles.push_back(
                TileRef{int(checked_int(f, "a tile id", jint(t, "id", -1, f), 0, GID_MASK)),
                        json_image(t, f)});
    }
}

void json_tileset_file(const std::string &path, std::vector<uint8_t> &bytes, TileSetIn &out,
                       Dropped &d)
{
    Json j = json_load(bytes, path);
    need_object(j, path, "the tile set file");
    if (j.contains("source"))
        fail(path, "a tile set file that names a tile set file of its own (or itself)");
    json_tileset(j, out, d);
}

// Takes three forms: base64 text, the object that cut_data_arrays left in place of an array, and
// an array it did not cut because it holds more than plain numbers. The last is checked value by
// value.
void json_data(const Json &o, const std::string &file, const std::string &encoding,
               const std::string &compression, const Captured &captured, Data &out)
{
    auto it = o.find("data");
    if (it == o.end())
        fail(file, "a tile layer without data");
    out.compression = compression;
    if (it->is_string()) {
        if (encoding != "base64")
            fail(file, "layer data as text must be base64");
        out.kind = Data::BASE64;
        out.text = it->get<std::string>();
        return;
    }
    // The number K is tested against the arrays at hand, since a file could hold an object with
    // this key of its own.
    const Json::const_iterator taken = it->is_object() ? it->find(CAPTURED) : it->end();
    if (!it->is_array() && (taken == it->end() || !taken->is_number_unsigned() ||
                            taken->get<uint64_t>() >= captured.arrays.size()))
        fail(file, "layer data is neither an array nor base64 text");
    if (!compression.empty())
        fail(file, "compressed layer data must be base64");
    out.kind = Data::LIST;
    if (taken != it->end()) {
        size_t k = taken->get<size_t>();
        if (captured.bad[k])
            fail(file, "layer data holds a value that is no gid (0..4294967295)");
        out.list = captured.arrays[k];
        return;
    }
    out.list.reserve(it->size());
    for (const Json &v : *it) {
        // Integers without a sign are stored as unsigned and negative ones as signed, so each
        // limit needs its own test. A value such as 5.0 is a float and is refused. The array's
        // length is left to decode_data.
        if (!v.is_number_integer() ||
            (v.is_number_integer() && !v.is_number_unsigned() && v.get<long long>() < 0) ||
            (v.is_number_unsigned() && v.get<uint64_t>() > 0xFFFFFFFFu))
            fail(file, "layer data holds a value that is no gid (0..4294967295)");
        out.list.push_back(uint32_t(v.get<uint64_t>()));
    }
}

// The counterpart of xml_layers, with the same rules for order, groups, the layer limit and
// "cells". Encoding and compression are members of the layer and hold for its chunks as well.
void json_layers(const Json &list, MapIn &m, int depth)
{
    const std::string &f = m.file;
    if (depth > TILED_MAX_GROUP_DEPTH)
        fail(f, "group layers nested deeper than " + std::to_string(TILED_MAX_GROUP_DEPTH));
    for (const Json &n : list) {
        need_object(n, f, "a layer");
        std::string kind = jstr(n, "type", f);
        if (kind == "tilelayer") {
            if (++m.tile_layers > TILED_MAX_LAYERS)
                continue; // counted, and refused by the caller
            LayerIn l;
            l.name = jstr(n, "name", f);
            l.visible = jint(n, "visible", 1, f) != 0;
            l.width = int(checked_int(f, "a layer's width", jint(n, "width", 0, f), 0, 1 << 24));
            l.height = int(checked_int(f, "a layer's height", jint(n, "height", 0, f), 0, 1 << 24));
            json_properties(n, m.dropped, f);
            std::string enc = jstr(n, "encoding", f), comp = jstr(n, "compression", f);
            if (m.infinite && n.contains("chunks")) {
                for (const Json &c : jarray(n, "chunks", f)) {
                    need_object(c, f, "a chunk");
                    Data d;
                    d.x =
                        int(checked_int(f, "a chunk's x", jint(c, "x", 0, f), -(1 << 24), 1 << 24));
                    d.y =
                        int(checked_int(f, "a chunk's y", jint(c, "y", 0, f), -(1 << 24), 1 << 24));
                    d.width =
                        int(checked_int(f, "a chunk's width", jint(c, "width", 0, f), 1, 1 << 16));
                    d.height = int(
                        checked_int(f, "a chunk's height", jint(c, "height", 0, f), 1, 1 << 16));
                    json_data(c, f, enc, comp, m.captured, d);
                    l.data.push_back(std::move(d));
                }
            } else if (n.contains("data")) {
                Data d;
                d.width = l.width;
                d.height = l.height;
                json_data(n, f, enc, comp, m.captured, d);
                l.data.push_back(std::move(d));
            }
            m.layers.push_back(std::move(l));
        } else if (kind == "group") {
            json_properties(n, m.dropped, f);
            json_layers(jarray(n, "layers", f), m, depth + 1);
        } else if (kind == "objectgroup") {
            json_properties(n, m.dropped, f);
            bool cells = !m.have_cells && jstr(n, "name", f) == "cells";
            for (const Json &o : jarray(n, "objects", f)) {
                if (!cells) {
                    m.dropped.objects++;
                    continue;
                }
                need_object(o, f, "an object");
                ObjectIn obj;
                obj.x = jnum(o, "x");
                obj.y = jnum(o, "y");
                obj.w = jnum(o, "width");
                obj.h = jnum(o, "height");
                for (const Json &p : jarray(o, "properties", f)) {
                    need_object(p, f, "a property");
                    Prop prop;
                    prop.name = jstr(p, "name", f);
                    prop.type = jstr(p, "type", f);
                    // TMJ spells out the type that TMX leaves away; the empty form is used for
                    // both.
                    if (prop.type == "string")
                        prop.type.clear();
                    auto v = p.find("value");
                    if (v != p.end() && v->is_string())
                        prop.value = v->get<std::string>();
                    // Other kinds, such as fractions and booleans, leave value empty and is_number
                    // false.
                    if (v != p.end() && v->is_number_integer()) {
                        prop.is_number = true;
                        prop.number = v->is_number_unsigned()
                                          ? (long long)std::min<uint64_t>(v->get<uint64_t>(),
                                                                          uint64_t(1) << 40)
                                          : v->get<long long>();
                    }
                    obj.props.push_back(std::move(prop));
                }
                m.cells.push_back(std::move(obj));
            }
            m.have_cells |= cells;
        } else if (kind == "imagelayer") {
            m.dropped.image_layers++;
        }
    }
}

void read_tmj(const std::vector<uint8_t> &bytes, MapIn &m, std::vector<std::string> &inputs)
{
    const std::string &f = m.file;
    // Also fills m.captured, which json_layers needs at the end to find the gid arrays again.
    Json j = json_load(bytes, f, &m.captured);
    need_object(j, f, "the map");
    // The member may be absent; where it is there it must say map, which turns away a tile set
    // file handed in as a map.
    if (j.contains("type") && jstr(j, "type", f) != "map")
        fail(f, "not a TMJ map (its type is " + in_quotes(jstr(j, "type", f)) + ")");
    m.orientation = jstr(j, "orientation", f);
    m.width = clamp_size(jint(j, "width", 0, f));
    m.height = clamp_size(jint(j, "height", 0, f));
    m.tile_w = clamp_size(jint(j, "tilewidth", 0, f));
    m.tile_h = clamp_size(jint(j, "tileheight", 0, f));
    m.infinite = jint(j, "infinite", 0, f) != 0;
    check_map_header(m);
    json_properties(j, m.dropped, f);
    for (const Json &ts : jarray(j, "tilesets", f)) {
        need_object(ts, f, "a tile set");
        if (m.tilesets.size() >= TILED_MAX_TILESETS)
            fail(f, "more than " + std::to_string(TILED_MAX_TILESETS) + " tile sets");
        TileSetIn t;
        t.file = f;
        t.firstgid =
            long(checked_int(f, "a tile set's firstgid", jint(ts, "firstgid", 0, f), 1, GID_MASK));
        if (ts.contains("source"))
            external_tileset(f, jstr(ts, "source", f), t, m.dropped, inputs);
        else
            json_tileset(ts, t, m.dropped);
        m.tilesets.push_back(std::move(t));
    }
    json_layers(jarray(j, "layers", f), m, 0);
}

// ---- Images and tile sets ------------------------------------------------------

struct Image {
    // TileSrc keeps pointers to images, so an Image must not move once Images has given it out.
    std::string path;
    PngPicture pic;
};

// Images read once each, by path.
class Images
{
  public:
    // Holds a reference to the caller's list, which has to outlive this object; the path of each
    // image read is added to it.
    explicit Images(std::vector<std::string> &inputs) : inputs_(inputs) {}
    const Image &get(const std::string &path, const std::string &named_in)
    {
        // The key is the path as resolve made it. Asking for the same path again costs neither a
        // read nor a share of the pixel limit.
        auto it = cache_.find(path);
        if (it != cache_.end())
            return *it->second;
        std::string ext = extension(path);
        std::vector<uint8_t> bytes = read_file(path, TILED_MAX_IMAGE_FILE, "image file");
        inputs_.push_back(path);
        // The contents decide, not the name; the extension only shapes the message. A BMP called
        // tiles.bmp is reported as "a bmp picture, not PNG", and one called tiles.png as "not a
        // PNG picture".
        if (!png_has_signature(bytes.data(), bytes.size()))
            fail(path, (ext.empty() || ext == ".png" ? std::string("not a PNG picture")
                                                     : "a " + ext.substr(1) + " picture, not PNG") +
                           "; only PNG images are read (named in " + named_in + ")");
        auto img = std::make_unique<Image>();
        img->path = path;
        std::string why;
        // The header is read on its own first, so that the running pixel total can refuse the
        // picture before its pixels are decoded.
        if (!png_read_header(bytes.data(), bytes.size(), img->pic, why))
            fail(path, why);
        pixels_read += size_t(img->pic.width) * img->pic.height;
        if (pixels_read > TILED_MAX_PIXELS)
            fail(path, "the images of the tile sets hold more than " +
                           std::to_string(TILED_MAX_PIXELS >> 20) + " Mi pixels in all");
        if (!png_decode(bytes.data(), bytes.size(), img->pic, why))
            fail(path, why);
        // The image sits on the heap and entries are not taken out of cache_, so the reference
        // stays good while this Images object lives, whatever is read later.
        const Image &ref = *img;
        cache_[path] = std::move(img);
        return ref;
    }

  private:
    std::vector<std::string> &inputs_;
    std::map<std::string, std::unique_ptr<Image>> cache_;
};

// One tile of a tile set: its image and where in it it lies.
struct TileSrc {
    // Both pointers are borrowed: img from the cache in Images and ref from the tile sets in
    // MapIn. They must outlive the tile list that is built from these entries.
    const Image *img;
    const ImageRef *ref; // for the trans colour
    int x, y;
};

// A tile set ready for lookups: its tiles by id.
struct TileSet {
    long firstgid;
    const TileSetIn *in;
    std::vector<int> ids;       // ascending
    std::vector<TileSrc> tiles; // in the order of ids
    const TileSrc *find(long id) const
    {
        // The ids of a collection can have gaps, so a tile is searched for and not taken by its
        // index; an id in a gap gives null. The search works only while ids is ascending and tiles
        // runs parallel to it.
        auto it = std::lower_bound(ids.begin(), ids.end(), int(id));
        if (it == ids.end() || *it != id)
            return nullptr;
        return &tiles[size_t(it - ids.begin())];
    }
};

// Compares each set with the map and its images, lists where its tiles lie, and sorts the sets by
// firstgid, on which Lookup::find relies. Images are opened here for the first time, after the map
// and its tile set files have been parsed.
std::vector<TileSet> prepare_tilesets(const MapIn &m, Images &images)
{
    std::vector<TileSet> sets;
    for (const TileSetIn &t : m.tilesets) {
        std::string what = t.name.empty() ? "a tile set" : "the tile set " + in_quotes(t.name);
        // This test also keeps the divisions below from a zero divisor, because the map's own tile
        // size has passed check_map_header.
        if (t.tile_w != m.tile_w || t.tile_h != m.tile_h)
            fail(t.file, what + " has tiles of " + std::to_string(t.tile_w) + " x " +
                             std::to_string(t.tile_h) + ", the map " + std::to_string(m.tile_w) +
                             " x " + std::to_string(m.tile_h) +
                             "; a tile list holds one tile size");
        TileSet s{t.firstgid, &t, {}, {}};
        if (!t.image.path.empty()) {
            const Image &img = images.get(t.image.path, t.file);
            int W = img.pic.width, H = img.pic.height;
            // The gap after the last column does not exist, so one spacing is added before
            // dividing. An image 69 wide with margin 1, spacing 1 and 16-pixel tiles gives (69 - 2
            // + 1) / 17 = 4 columns.
            long columns =
                t.columns > 0 ? t.columns : (W - 2 * t.margin + t.spacing) / (t.tile_w + t.spacing);
            long rows = (H - 2 * t.margin + t.spacing) / (t.tile_h + t.spacing);
            if (columns < 1 || rows < 1)
                fail(t.image.path, "the image is smaller than one tile of " + what);
            long count = t.tilecount >= 0 ? t.tilecount : columns * rows;
            // A first bound on the loop below. A count up to one row too long still gets through,
            // and the loop's own test then names the first tile that does not fit.
            if (count > columns * rows + columns)
                fail(t.image.path, what + " says " + std::to_string(count) +
                                       " tiles; its image holds " + std::to_string(columns * rows));
            for (long id = 0; id < count; id++) {
                // With 4 columns, margin 1, spacing 1 and 16-pixel tiles, id 5 is column 1 of row
                // 1 and lies at 18, 18.
                int x = t.margin + int(id % columns) * (t.tile_w + t.spacing);
                int y = t.margin + int(id / columns) * (t.tile_h + t.spacing);
                if (x + t.tile_w > W || y + t.tile_h > H)
                    fail(t.image.path,
                         "tile " + std::to_string(id) + " of " + what + " lies outside its image");
                s.ids.push_back(int(id));
                s.tiles.push_back(TileSrc{&img, &t.image, x, y});
            }
        } else {
            std::vector<const TileRef *> refs;
            for (const TileRef &r : t.tiles)
                refs.push_back(&r);
            std::sort(refs.begin(), refs.end(),
                      [](const TileRef *a, const TileRef *b) { return a->id < b->id; });
            for (const TileRef *r : refs) {
                // The references are sorted by id, so a repeated id stands right behind its twin.
                if (!s.ids.empty() && s.ids.back() == r->id)
                    fail(t.file, what + " holds tile " + std::to_string(r->id) + " twice");
                const Image &img = images.get(r->image.path, t.file);
                if (img.pic.width != t.tile_w || img.pic.height != t.tile_h)
                    fail(r->image.path, "the image of tile " + std::to_string(r->id) + " of " +
                                            what + " is " + std::to_string(img.pic.width) + " x " +
                                            std::to_string(img.pic.height) + ", not one tile of " +
                                            std::to_string(t.tile_w) + " x " +
                                            std::to_string(t.tile_h));
                s.ids.push_back(r->id);
                s.tiles.push_back(TileSrc{&img, &r->image, 0, 0});
            }
        }
        sets.push_back(std::move(s));
    }
    std::sort(sets.begin(), sets.end(),
              [](const TileSet &a, const TileSet &b) { return a.firstgid < b.firstgid; });
    for (size_t i = 0; i + 1 < sets.size(); i++) {
        // The highest gid a set reaches. Ids 0..3 from firstgid 1 reach 4, so the next set may
        // start at 5. A set without tiles still takes its firstgid, which keeps two sets from
        // sharing one.
        long last = sets[i].ids.empty() ? sets[i].firstgid : sets[i].firstgid + sets[i].ids.back();
        if (last >= sets[i + 1].firstgid)
            fail(m.file, "the tile sets' gids overlap (one from firstgid " +
                             std::to_string(sets[i].firstgid) + " reaches past firstgid " +
                             std::to_string(sets[i + 1].firstgid) + ")");
    }
    return sets;
}

// ---- The layers as cells --------------------------------------------------------

struct Grid {
    // The offset is taken off chunk and object positions, so that the cells of the result start at
    // 0,0. For a map of fixed size it stays 0.
    int width, height, x0 = 0, y0 = 0; // an infinite map's cells start at x0, y0
};

// The map's size: its own, or the box around every chunk of an infinite map.
Grid map_grid(const MapIn &m)
{
    Grid g{m.width, m.height};
    if (!m.infinite)
        return g;
    long x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    for (const LayerIn &l : m.layers)
        for (const Data &d : l.data) {
            if (!any) {
                // The box takes in whole chunks, including their empty cells. Two chunks of 16 x
                // 16 at -16,0 and 0,0 give x0 = -16 and a map of 32 x 16.
                x0 = d.x, y0 = d.y, x1 = long(d.x) + d.width, y1 = long(d.y) + d.height;
                any = true;
            }
            x0 = std::min<long>(x0, d.x);
            y0 = std::min<long>(y0, d.y);
            x1 = std::max<long>(x1, long(d.x) + d.width);
            y1 = std::max<long>(y1, long(d.y) + d.height);
        }
    if (!any)
        fail(m.file, "the infinite map holds no chunk");
    if (x1 - x0 < MAP_MIN || x1 - x0 > MAP_MAX || y1 - y0 < MAP_MIN || y1 - y0 > MAP_MAX)
        fail(m.file, "the chunks of the infinite map cover " + std::to_string(x1 - x0) + " x " +
                         std::to_string(y1 - y0) + " cells; a map holds 4..192 each way");
    g.width = int(x1 - x0);
    g.height = int(y1 - y0);
    g.x0 = int(x0);
    g.y0 = int(y0);
    return g;
}

std::string layer_label(const LayerIn &l)
{
    return "layer " + in_quotes(l.name);
}

// Every layer's gids over the map's grid, row by row.
std::vector<std::vector<uint32_t>> layer_cells(const MapIn &m, const Grid &g)
{
    // Added up from the declared sizes, before decode_data allocates room for a single layer.
    size_t total = 0;
    for (const LayerIn &l : m.layers) {
        // A layer without data is let through whatever its size, and comes out as empty cells.
        if (!m.infinite && (l.width != m.width || l.height != m.height) && !l.data.empty())
            fail(m.file, layer_label(l) + " is " + std::to_string(l.width) + " x " +
                             std::to_string(l.height) + " cells, the map " +
                             std::to_string(m.width) + " x " + std::to_string(m.height));
        for (const Data &d : l.data)
            total += size_t(d.width) * d.height;
    }
    if (total > TILED_MAX_CELLS)
        fail(m.file, "the layers' data hold " + std::to_string(total) +
                         " cells in all, more than " + std::to_string(TILED_MAX_CELLS));
    std::vector<std::vector<uint32_t>> out;
    for (const LayerIn &l : m.layers) {
        // Starts out as gid 0, so cells that no chunk covers are empty.
        std::vector<uint32_t> cells(size_t(g.width) * g.height, 0);
        for (const Data &d : l.data) {
            std::vector<uint32_t> gids =
                decode_data(d, m.file,
                            layer_label(l) + (m.infinite ? " chunk at " + std::to_string(d.x) +
                                                               "," + std::to_string(d.y)
                                                         : ""));
            for (int y = 0; y < d.height; y++)
                for (int x = 0; x < d.width; x++) {
                    // Within the grid in both cases: map_grid drew its box around these same
                    // chunks, and a layer of a fixed map has the map's size. With x0 = -16, the
                    // chunk at -16 starts in column 0. Where chunks overlap, the later one wins.
                    long cx = long(d.x) - g.x0 + x, cy = long(d.y) - g.y0 + y;
                    cells[size_t(cy) * g.width + size_t(cx)] = gids[size_t(y) * d.width + x];
                }
        }
        out.push_back(std::move(cells));
    }
    return out;
}

// ---- The tile list --------------------------------------------------------------

struct ListTile {
    // The flips stay on the gid because make_tiles draws the tile with them; src is the tile as
    // its image holds it.
    uint32_t gid; // with its flip bits for a baked tile
    const TileSrc *src;
};

// Gids with their flip bits (never 0) to a number: an open-addressing table,
// as a map holds few distinct ones among its many cells.
class GidTable
{
  public:
    GidTable() : keys_(1024, 0), values_(1024, 0) {}
    // The slot of key: its value, or 0 where the key was new (now added).
    int &operator[](uint32_t key)
    {
        // Growing before the table is more than half full keeps free slots in it, which the search
        // in slot needs to come to an end. It may also move the values, so a reference from here
        // is good only until the next use of this operator.
        if ((count_ + 1) * 2 > keys_.size())
            grow();
        size_t at = slot(key);
        // Key 0 marks a free slot, which is why 0 itself cannot be stored.
        if (keys_[at] == 0) {
            keys_[at] = key;
            count_++;
        }
        return values_[at];
    }
    // Adds nothing, unlike the operator. The answer 0 means not found, which works as tile numbers
    // begin at 1.
    int get(uint32_t key) const
    {
        size_t at = slot(key);
        return keys_[at] == key ? values_[at] : 0;
    }

  private:
    size_t slot(uint32_t key) const
    {
        // The mask stands for a remainder and needs a power of two as the size: 1024 at first,
        // then doubled. A taken slot sends the search on to the next, round the end to the start.
        size_t mask = keys_.size() - 1, at = (key * 2654435761u) & mask;
        while (keys_[at] != 0 && keys_[at] != key)
            at = (at + 1) & mask;
        return at;
    }
    void grow()
    {
        // A key's slot depends on the size of the table, so the entries are put in afresh and not
        // copied over. count_ stays the same.
        std::vector<uint32_t> keys(keys_.size() * 2, 0);
        std::vector<int> values(keys.size(), 0);
        keys.swap(keys_);
        values.swap(values_);
        for (size_t i = 0; i < keys.size(); i++)
            if (keys[i] != 0) {
                size_t at = slot(keys[i]);
                keys_[at] = keys[i];
                values_[at] = values[i];
            }
    }
    std::vector<uint32_t> keys_;
    std::vector<int> values_;
    size_t count_ = 0;
};

struct TileList {
    std::vector<ListTile> tiles; // tile number n is tiles[n - 1]
    GidTable number;             // gid with flip bits to tile number
    long defined = 0;            // tiles of all the sets
    bool all = false;            // every tile of the sets, or only those used
    long baked = 0;
};

struct Lookup {
    const std::vector<TileSet> &sets;
    const TileSrc *find(uint32_t gid) const
    {
        // Finds the first set that starts after the gid and steps back one. With sets at 1 and
        // 101, gid 100 is id 99 of the first and gid 101 is id 0 of the second. Looking in that
        // one set is enough, because prepare_tilesets has refused overlapping sets.
        auto it = std::upper_bound(sets.begin(), sets.end(), long(gid),
                                   [](long g, const TileSet &s) { return g < s.firstgid; });
        if (it == sets.begin())
            return nullptr;
        --it;
        return it->find(long(gid) - it->firstgid);
    }
};

// Collects the distinct gids of all cells, checks them, and decides which tiles get a number. A
// gid with flips becomes a tile of its own, baked with them, since a cell of the result holds just
// a tile number.
TileList make_tile_list(const MapIn &m, const std::vector<TileSet> &sets,
                        const std::vector<std::vector<uint32_t>> &layers, const Grid &g)
{
    TileList list;
    Lookup look{sets};
    for (const TileSet &s : sets)
        list.defined += long(s.ids.size());
    std::vector<uint32_t> plain, flipped;
    GidTable seen; // each distinct value checked once
    for (size_t li = 0; li < layers.size(); li++)
        for (size_t i = 0; i < layers[li].size(); i++) {
            // The hexagonal bit is taken off here and again in make_map; the two must agree, or
            // the numbers given here would not be found there.
            uint32_t raw = layers[li][i] & ~FLIP_HEX;
            uint32_t gid = raw & GID_MASK;
            if (gid == 0)
                continue;
            // One check for each distinct gid with its flips, at the first cell that holds it,
            // which is the cell the message names. The reference is used before anything else goes
            // into the table.
            int &known = seen[raw];
            if (known)
                continue;
            known = 1;
            if (!look.find(gid))
                fail(m.file, layer_label(m.layers[li]) + " cell " +
                                 std::to_string(i % size_t(g.width)) + "," +
                                 std::to_string(i / size_t(g.width)) + " holds gid " +
                                 std::to_string(gid) + ", beyond every tile set");
            // A diagonal flip swaps width and height, so it fits square tiles only.
            if (raw & (FLIP_D) && m.tile_w != m.tile_h)
                fail(m.file, layer_label(m.layers[li]) + " turns a tile diagonally; the " +
                                 std::to_string(m.tile_w) + " x " + std::to_string(m.tile_h) +
                                 " tiles are not square");
            (raw == gid ? plain : flipped).push_back(raw);
        }
    auto unique = [](std::vector<uint32_t> &v) {
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    };
    // Sorting makes the tile numbers depend on the gids used and not on the order of the cells.
    unique(plain);
    // Baked tiles in gid order, then by flip set.
    std::sort(flipped.begin(), flipped.end(), [](uint32_t a, uint32_t b) {
        return (a & GID_MASK) != (b & GID_MASK) ? (a & GID_MASK) < (b & GID_MASK) : a < b;
    });
    flipped.erase(std::unique(flipped.begin(), flipped.end()), flipped.end());
    list.baked = long(flipped.size());
    // Every tile of the sets when they fit with the baked ones; else the used ones.
    list.all = list.defined + list.baked <= TL_MAX_TILES;
    // With 200 tiles defined and 10 flipped, all are kept and the list has 210. With 300 defined,
    // 40 used as they are and 10 flipped, the used ones alone go in and the list has 50.
    long total = (list.all ? list.defined : long(plain.size())) + list.baked;
    if (total > TL_MAX_TILES)
        fail(m.file, "the map needs " + std::to_string(total) + " tiles (" +
                         (list.all ? std::to_string(list.defined) + " of its tile sets"
                                   : std::to_string(plain.size()) + " of its " +
                                         std::to_string(list.defined) + " used") +
                         (list.baked ? ", " + std::to_string(list.baked) + " flipped" : "") +
                         "); a tile list holds at most 255");
    if (total == 0)
        fail(m.file, "the map's tile sets hold no tile; a tile list holds 1..255");
    // The number is the size after the push, so the first tile gets 1 and 0 remains the empty
    // cell.
    auto add = [&](uint32_t key, const TileSrc *src) {
        list.tiles.push_back(ListTile{key, src});
        list.number[key] = int(list.tiles.size());
    };
    if (list.all) {
        // The entries point into the vectors of sets, which therefore must not change while the
        // list is in use. The sets are sorted, so the numbers follow the gids.
        for (const TileSet &s : sets)
            for (size_t i = 0; i < s.ids.size(); i++)
                add(uint32_t(s.firstgid + s.ids[i]), &s.tiles[i]);
    } else {
        for (uint32_t gid : plain)
            add(gid, look.find(gid));
    }
    // Baked tiles come last, behind the plain ones, so adding a flip to the map does not renumber
    // those as long as the choice above stays the same.
    for (uint32_t raw : flipped)
        add(raw, look.find(raw & GID_MASK));
    return list;
}

// ---- Colours --------------------------------------------------------------------

// The source pixel of pixel (x, y) of a tile drawn with the flips: the diagonal
// flip (x and y swapped) first, then the horizontal, then the vertical.
void source_xy(uint32_t flips, int w, int h, int x, int y, int &sx, int &sy)
{
    // The steps run backwards, from the drawn pixel to its source, so the diagonal swap that is
    // drawn first is undone last. For 16 x 16 with FLIP_D and FLIP_H, pixel (0, 0) becomes (15, 0)
    // and then (0, 15): the bottom left corner comes to the top left, a quarter turn clockwise.
    if (flips & FLIP_V)
        y = h - 1 - y;
    if (flips & FLIP_H)
        x = w - 1 - x;
    if (flips & FLIP_D)
        std::swap(x, y);
    sx = x;
    sy = y;
}

// The match is exact, on 8-bit components as stored, before blending or scaling to the palette.
bool is_trans(const ImageRef &ref, const Rgb8 &c)
{
    return ref.has_trans && c.r == ref.trans.r && c.g == ref.trans.g && c.b == ref.trans.b;
}

// Tries to keep the indices: every image of the list indexed, and their
// palettes agreeing on the entries the tiles use.
bool keep_indices(const TileList &list, int tw, int th, int transparent, Indexed &ix,
                  std::vector<std::string> &reports, std::vector<std::string> &warnings)
{
    // The ways out with false all lie before the first write to ix, reports or warnings, so
    // make_tiles can go on to the reduction with nothing to undo. A new reason to refuse belongs
    // up here too.
    for (const ListTile &t : list.tiles)
        if (!t.src->img->pic.indexed)
            return false;
    bool used[256] = {};
    const Image *owner[256] = {};
    for (const ListTile &t : list.tiles) {
        const PngPicture &p = t.src->img->pic;
        for (int y = 0; y < th; y++) {
            // Flips are left out of this pass: they only move pixels about within the tile, so the
            // set of entries used is the same.
            const uint8_t *row = &p.pixels[size_t(t.src->y + y) * p.width + size_t(t.src->x)];
            for (int x = 0; x < tw; x++) {
                uint8_t i = row[x];
                if (!used[i]) {
                    used[i] = true;
                    owner[i] = t.src->img;
                } else if (owner[i] != t.src->img) {
                    // Images may differ in entries that no tile uses. If two images use entry 7,
                    // its colour and its alpha must be equal in both, since the result has one
                    // palette for all tiles.
                    const Rgb8 &a = owner[i]->pic.palette[i], &b = p.palette[i];
                    if (a.r != b.r || a.g != b.g || a.b != b.b ||
                        owner[i]->pic.palette_alpha[i] != p.palette_alpha[i])
                        return false;
                }
            }
        }
    }
    // Entries that no image defines stay black.
    std::memset(ix.pal, 0, sizeof ix.pal);
    bool set[256] = {};
    // Used entries from their images; the rest from the first image defining them.
    for (int i = 0; i < 256; i++)
        if (used[i]) {
            const Rgb8 &c = owner[i]->pic.palette[i];
            ix.pal[i] = RGB{scale_8_to_6(c.r), scale_8_to_6(c.g), scale_8_to_6(c.b), 0};
            set[i] = true;
        }
    for (const ListTile &t : list.tiles) {
        const PngPicture &p = t.src->img->pic;
        for (int i = 0; i < p.palette_size; i++)
            if (!set[i]) {
                ix.pal[i] = RGB{scale_8_to_6(p.palette[i].r), scale_8_to_6(p.palette[i].g),
                                scale_8_to_6(p.palette[i].b), 0};
                set[i] = true;
            }
    }
    size_t n = list.tiles.size() * size_t(tw) * th;
    ix.pixels.resize(n);
    // Visible pixels on the see-through entry go to the nearest entry not
    // reserved, as the import of a sheet moves them: no visible colour takes it.
    int moved_to = -1, palette_size = 0;
    double moved_d = 0;
    if (transparent >= 0) {
        for (const ListTile &t : list.tiles)
            palette_size = std::max(palette_size, t.src->img->pic.palette_size);
        Rgb8 pal8[256];
        palette_to_rgb8(ix.pal, pal8);
        moved_to =
            colours_nearest_free_entry(pal8, transparent, palette_size, transparent, moved_d);
    }
    long hidden = 0, moved = 0;
    for (size_t k = 0; k < list.tiles.size(); k++) {
        const ListTile &t = list.tiles[k];
        const PngPicture &p = t.src->img->pic;
        uint32_t flips = t.gid & (FLIP_H | FLIP_V | FLIP_D);
        uint8_t *tile = &ix.pixels[k * size_t(tw) * th];
        for (int x = 0; x < tw; x++)
            for (int y = 0; y < th; y++) {
                int sx, sy;
                source_xy(flips, tw, th, x, y, sx, sy);
                uint8_t i = p.pixels[size_t(t.src->y + sy) * p.width + size_t(t.src->x + sx)];
                bool clear = p.palette_alpha[i] < 128 || is_trans(*t.src->ref, p.palette[i]);
                // A see-through pixel goes to the entry set aside or, without one, keeps its index
                // and is counted. A visible pixel that already sits on that entry has to leave it,
                // or it would turn see-through.
                if (clear && transparent >= 0) {
                    i = uint8_t(transparent);
                } else if (clear) {
                    hidden++;
                } else if (i == transparent) {
                    i = uint8_t(moved_to);
                    moved++;
                }
                // In a 16 x 16 tile, pixel (2, 3) lands at 2 * 16 + 3 = 35.
                tile[x * th + y] = i; // column by column, as the tile list holds it
            }
    }
    // Every moved pixel makes the same step, from one entry to one other, so the distance between
    // the two is also the mean error.
    if (moved) {
        char err[32];
        std::snprintf(err, sizeof err, "%.2f", moved_d);
        reports.push_back(std::to_string(moved) + " visible pixels of entry " +
                          std::to_string(transparent) +
                          " (see-through with --transparent) moved to entry " +
                          std::to_string(moved_to) + ", the nearest other; mean error " + err +
                          " over those pixels (RGB distance, 0..255 a component)");
    }
    if (hidden)
        warnings.push_back(std::to_string(hidden) +
                           " pixel(s) are see-through and keep their hidden colours; "
                           "--transparent N sends them to entry N");
    return true;
}

// The tiles' pixels as a strip of RGB, one tile under the other (strip pixel
// (x, k * th + y) is pixel (x, y) of tile k), see-through pixels marked when
// transparent >= 0, alpha laid over black otherwise.
Colours strip_colours(const TileList &list, int tw, int th, int transparent)
{
    Colours c;
    size_t n = list.tiles.size() * size_t(tw) * th;
    c.rgb.resize(n * 3);
    // Left empty without a see-through entry, which Colours reads as no clear pixel.
    if (transparent >= 0)
        c.clear.resize(n);
    for (size_t k = 0; k < list.tiles.size(); k++) {
        const ListTile &t = list.tiles[k];
        const PngPicture &p = t.src->img->pic;
        uint32_t flips = t.gid & (FLIP_H | FLIP_V | FLIP_D);
        for (int y = 0; y < th; y++)
            for (int x = 0; x < tw; x++) {
                int sx, sy;
                source_xy(flips, tw, th, x, y, sx, sy);
                size_t at = size_t(t.src->y + sy) * p.width + size_t(t.src->x + sx);
                Rgb8 col;
                int alpha;
                if (p.indexed) {
                    col = p.palette[p.pixels[at]];
                    alpha = p.palette_alpha[p.pixels[at]];
                } else {
                    col = Rgb8{p.pixels[at * 3], p.pixels[at * 3 + 1], p.pixels[at * 3 + 2]};
                    alpha = p.alpha.empty() ? 255 : p.alpha[at];
                }
                // The trans colour counts as fully see-through whatever alpha the pixel has, so it
                // has to be tested before the alpha is used.
                if (is_trans(*t.src->ref, col))
                    alpha = 0;
                size_t i = (k * size_t(th) + size_t(y)) * tw + size_t(x);
                if (transparent >= 0 && alpha < 128) {
                    c.clear[i] = true;
                } else if (transparent < 0 && alpha < 255) {
                    // Adding 127 before the division rounds to the nearest value: 200 at alpha 128
                    // gives 25727 / 255 = 100. Alpha 0 gives black.
                    col.r = uint8_t((col.r * alpha + 127) / 255);
                    col.g = uint8_t((col.g * alpha + 127) / 255);
                    col.b = uint8_t((col.b * alpha + 127) / 255);
                }
                c.rgb[i * 3] = col.r;
                c.rgb[i * 3 + 1] = col.g;
                c.rgb[i * 3 + 2] = col.b;
            }
    }
    return c;
}

// Fills the tile set and the palette in one of three ways. A given palette rules out keeping the
// indices; without one, they are kept if the images agree, and otherwise the colours are reduced.
// The last two ways work on one strip of all the tiles, so the tiles share one palette.
void make_tiles(const MapIn &m, const TileList &list, const TiledImportOptions &o, TiledImport &out)
{
    int tw = m.tile_w, th = m.tile_h;
    TileSetData &set = out.tiles;
    set.count = int(list.tiles.size());
    set.width = tw;
    set.height = th;
    Indexed ix;
    if (!o.palette && keep_indices(list, tw, th, o.transparent, ix, out.reports, out.warnings)) {
        set.pixels = std::move(ix.pixels);
        std::memcpy(out.pal, ix.pal, sizeof out.pal);
        out.reports.push_back("colours: the images' indices and palette kept");
        return;
    }
    int strip_h = set.count * th;
    Colours colours = strip_colours(list, tw, th, o.transparent);
    long distinct = count_colours(colours);
    std::string why;
    if (o.palette)
        ix = colours_map_onto(colours, o.palette, o.transparent);
    else if (!colours_reduce(colours, tw, strip_h, o.transparent, ix, why))
        fail(m.file, why);
    char err[32];
    std::snprintf(err, sizeof err, "%.2f", mean_error(colours, ix));
    out.reports.push_back(
        "colours: " + std::to_string(distinct) + " colours, " +
        (o.palette ? "mapped onto the palette given" : "reduced to 256 with libimagequant") +
        "; mean error " + err + " (RGB distance, 0..255 a component)");
    set = colours_strip_tiles(ix, set.count, tw, th);
    std::memcpy(out.pal, ix.pal, sizeof out.pal);
}

// ---- The map and its cells ------------------------------------------------------

// UTF-8 text back to the bytes of a cell: Latin-1 characters as their bytes,
// the control pictures U+2400..U+241F and U+2421 as the control bytes. False at
// a character no byte stands for (or damaged UTF-8).
bool text_bytes(const std::string &s, std::string &out)
{
    // Each character is put together from its UTF-8 bytes, and its code decides the byte. C3 A9
    // gives 3 << 6 | 0x29 = 0xE9, which goes out as that byte; E2 90 80 gives 0x2400 and goes out
    // as a zero byte. A code such as 0x20AC has no byte, so the whole text is refused.
    out.clear();
    for (size_t i = 0; i < s.size();) {
        unsigned c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
        if (i + n > s.size())
            return false;
        unsigned code = n == 1 ? c : c & (0x7F >> n);
        for (size_t k = 1; k < n; k++) {
            unsigned b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80)
                return false;
            code = code << 6 | (b & 0x3F);
        }
        i += n;
        if (code >= 0x2400 && code <= 0x241F)
            out += char(code - 0x2400);
        else if (code == 0x2421)
            out += char(0x7F);
        else if (code < 0x100)
            out += char(code);
        else
            return false;
    }
    return true;
}

// Gives 0 for a name that is not exactly "plane N" with N in 1..NUM_PLANES. Writing the number
// back and comparing turns away forms such as "plane 01".
int plane_of_name(const std::string &name)
{
    if (name.compare(0, 6, "plane ") != 0 || name.size() < 7 || name.size() > 8)
        return 0;
    int n = 0;
    for (size_t i = 6; i < name.size(); i++) {
        if (name[i] < '0' || name[i] > '9')
            return 0;
        n = n * 10 + (name[i] - '0');
    }
    return n >= 1 && n <= NUM_PLANES && std::to_string(n) == name.substr(6) ? n : 0;
}

// Writes the objects of the layer "cells" into cells that make_map has cleared. A property that
// cannot be used is counted and passed over, while the object's other properties still take
// effect.
void apply_cells(const MapIn &m, const Grid &g, MapData &map, std::vector<std::string> &warnings,
                 Dropped &d)
{
    long misplaced = 0, bad_text = 0, bad_props = 0;
    for (const ObjectIn &o : m.cells) {
        // Object positions count from the map's origin, chunks may start elsewhere. With 16-pixel
        // tiles and x0 = -16, an object at x = -240 gives (-240 + 256) / 16 = column 1.
        double fx = (o.x - double(g.x0) * m.tile_w) / m.tile_w;
        double fy = (o.y - double(g.y0) * m.tile_h) / m.tile_h;
        int cx = int(fx), cy = int(fy);
        // An object has to sit exactly on the corner of a cell. One that lies between cells or
        // outside the grid is counted as dropped, not rounded to the nearest cell.
        if (fx != double(cx) || fy != double(cy) || cx < 0 || cy < 0 || cx >= g.width ||
            cy >= g.height) {
            misplaced++;
            continue;
        }
        MapCell &c = map.at(cx, cy);
        bool flags_given = false;
        long long bits = -1;
        for (const Prop &p : o.props) {
            std::string bytes;
            int v = 0;
            if (p.name == "flags" && !p.is_number) {
                // The bytes are counted after the conversion, so a control picture of three UTF-8
                // bytes is one flag character.
                if (!text_bytes(p.value, bytes) || bytes.size() != NUM_FLAGS) {
                    bad_text++;
                    continue;
                }
                std::memcpy(c.flag, bytes.data(), NUM_FLAGS);
                flags_given = true;
            } else if (p.name == "flagbits" && p.is_number) {
                bits = p.number;
            } else if (p.name == "string" && !p.is_number) {
                // A zero byte inside the text is refused, because it would end the string early
                // for a reader that stops at the first zero.
                if (!text_bytes(p.value, bytes) || bytes.size() > STRING_MAX ||
                    bytes.find('\0') != std::string::npos) {
                    bad_text++;
                    continue;
                }
                // Cleared first, so no byte of an earlier value is left behind a shorter text.
                std::memset(c.string, 0, sizeof c.string);
                std::memcpy(c.string, bytes.data(), bytes.size());
            } else if (p.name.size() >= 2 && p.name.size() <= 3 && p.name[0] == 'v' &&
                       p.is_number && (v = std::atoi(p.name.c_str() + 1)) >= 1 && v <= NUM_VALUES &&
                       "v" + std::to_string(v) == p.name) {
                // A number beyond 32 bits is held at the nearest limit. The name was compared with
                // its rebuilt form above, so "v01" does not count as "v1".
                c.value[v - 1] = int32_t(
                    std::max<long long>(INT32_MIN, std::min<long long>(INT32_MAX, p.number)));
            } else {
                bad_props++;
            }
        }
        // Done after the loop so that "flags" wins over "flagbits" in whichever order they come. A
        // set bit gives the capital letter: 5 makes the flags begin "AbCd".
        if (!flags_given && bits >= 0)
            for (int i = 0; i < NUM_FLAGS; i++)
                c.flag[i] = char((bits >> i & 1 ? 'A' : 'a') + i);
    }
    d.objects += misplaced;
    d.properties += bad_props;
    if (bad_text)
        warnings.push_back(std::to_string(bad_text) +
                           " flags or string propert(ies) of the layer \"cells\" hold text a "
                           "cell cannot (26 flag characters, a string of up to 12, Latin-1); "
                           "left as cleared");
}

// Builds the cells from the layers and the tile numbers. list must come from the same layers, as
// make_tile_list gave a number to each gid that occurs in them.
void make_map(const MapIn &m, const Grid &g, const std::vector<std::vector<uint32_t>> &layers,
              const TileList &list, TiledImport &out, Dropped &d)
{
    MapData &map = out.map;
    map.width = g.width;
    map.height = g.height;
    map.cells.resize(size_t(g.width) * g.height);
    for (MapCell &c : map.cells)
        clear_cell(c);
    // Planes by name when every layer is called "plane N", N rising (export's
    // names, which leave out empty planes); else bottom up from 1.
    std::vector<int> planes;
    bool named = true;
    for (size_t i = 0; i < m.layers.size(); i++) {
        // Layers "plane 2" and "plane 5" go to planes 2 and 5. The same two in the other order, or
        // one more layer with another name, make the whole map fall back to 1, 2 and so on.
        int p = plane_of_name(m.layers[i].name);
        named &= p > 0 && (planes.empty() || p > planes.back());
        planes.push_back(p);
    }
    for (size_t i = 0; i < m.layers.size(); i++)
        planes[i] = named ? planes[i] : int(i) + 1;
    std::string names;
    for (size_t li = 0; li < layers.size(); li++) {
        int p = planes[li] - 1;
        for (int y = 0; y < g.height; y++)
            for (int x = 0; x < g.width; x++) {
                // This must be the same form of the gid, flips included, that make_tile_list used
                // as its key; another form would look up as 0 and leave the cell empty.
                uint32_t raw = layers[li][size_t(y) * g.width + x] & ~FLIP_HEX;
                if ((raw & GID_MASK) == 0)
                    continue;
                map.at(x, y).plane[p] = list.number.get(raw);
            }
        names += std::string(names.empty() ? "" : ", ") + std::to_string(planes[li]) + " " +
                 in_quotes(m.layers[li].name) + (m.layers[li].visible ? "" : " (hidden)");
    }
    out.reports.push_back(plural(long(layers.size()), "tile layer", "tile layers") +
                          (layers.empty() ? "" : " as planes " + names));
    // Comes last, as it writes into cells that have to be cleared beforehand.
    apply_cells(m, g, map, out.warnings, d);
}

} // namespace

// ---- tiled_import --------------------------------------------------------------

namespace
{

// A line for the terminal: the names a map gives (layers, files) may hold
// control bytes, shown as \n, \t or \xNN so that a message stays one line and
// moves no cursor.
std::string one_line(const std::string &s)
{
    // Bytes from 0x80 up pass unchanged, so names in UTF-8 stay readable. An escape byte comes out
    // as \x1B.
    std::string out;
    for (char ch : s) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace

bool tiled_is_map_name(const std::string &path)
{
    // Goes by the name alone, in either case; tiled_import looks at the contents instead.
    std::string e = extension(path);
    return e == ".tmx" || e == ".tmj";
}

bool tiled_import(const std::string &path, const TiledImportOptions &options, TiledImport &out,
                  TiledError &err)
{
    // The steps build on one another: the file is read and parsed, tile sets are tied to images,
    // layers become cells, cells give the tile list, and the map and the tile pixels follow from
    // that. Whatever fails is thrown and ends in one of the handlers below.
    try {
        out = TiledImport();
        // The counters outlive a call, so without this a second import on the same thread would
        // start with the first one's total.
        bytes_read = pixels_read = 0;
        MapIn m;
        m.file = path;
        std::vector<uint8_t> bytes = read_file(path, TILED_MAX_FILE, "map file");
        out.inputs.push_back(path);
        size_t i = 0;
        while (i < bytes.size() &&
               (bytes[i] == ' ' || bytes[i] == '\n' || bytes[i] == '\r' || bytes[i] == '\t' ||
                bytes[i] == 0xEF || bytes[i] == 0xBB || bytes[i] == 0xBF))
            i++;
        // '[' is sent to the JSON reader too, which then says that the map is not a JSON object;
        // that tells more than the general message.
        if (i < bytes.size() && (bytes[i] == '{' || bytes[i] == '['))
            read_tmj(bytes, m, out.inputs);
        else if (i < bytes.size() && bytes[i] == '<')
            read_tmx(bytes, m, out.inputs);
        else
            fail(path, "neither a TMX map (XML) nor a TMJ map (JSON)");
        // Tested before images are opened. The readers stored no more layers than the limit
        // allows, so continuing here would lose the rest without a word.
        if (m.tile_layers > TILED_MAX_LAYERS)
            fail(path, "the map has " + std::to_string(m.tile_layers) +
                           " tile layers; a map holds 10 planes");
        // Declared ahead of the sets and the list, which point at its images, so it is destroyed
        // after them.
        Images images(out.inputs);
        std::vector<TileSet> sets = prepare_tilesets(m, images);
        Grid g = map_grid(m);
        std::vector<std::vector<uint32_t>> layers = layer_cells(m, g);
        TileList list = make_tile_list(m, sets, layers, g);
        Dropped &d = m.dropped;
        // d is m.dropped, and make_map adds misplaced objects and unusable properties to it. The
        // summary below must therefore come afterwards.
        make_map(m, g, layers, list, out, d);
        out.reports.push_back(
            plural(long(list.tiles.size()), "tile", "tiles") + " of " + std::to_string(m.tile_w) +
            " x " + std::to_string(m.tile_h) + " (" +
            (list.all ? "every tile of the tile sets"
                      : "the " + std::to_string(list.tiles.size() - size_t(list.baked)) +
                            " the map uses of " + std::to_string(list.defined)) +
            (list.baked ? ", " + std::to_string(list.baked) + " baked from flipped cells" : "") +
            ")");
        make_tiles(m, list, options, out);
        std::string dropped;
        auto drop = [&](long n, const char *one, const char *many) {
            if (n)
                dropped += (dropped.empty() ? "" : ", ") + plural(n, one, many);
        };
        drop(d.objects, "object", "objects");
        drop(d.properties, "property", "properties");
        drop(d.animations, "animation", "animations");
        drop(d.terrains, "terrain set", "terrain sets");
        drop(d.image_layers, "image layer", "image layers");
        if (!dropped.empty())
            out.warnings.push_back("dropped, having no place in the map: " + dropped);
        // Done once at the end, so that it covers the lines added along the way by make_map,
        // make_tiles and this function, with the names they quote from the map.
        for (std::string &line : out.reports)
            line = one_line(line);
        for (std::string &line : out.warnings)
            line = one_line(line);
        return true;
    } catch (const Failure &f) {
        // The handlers go from the particular to the general: bad_alloc is a std::exception too,
        // and would lose its plain message if the general handler came first.
        err = TiledError{one_line(f.file), one_line(f.what)};
    } catch (const std::bad_alloc &) {
        err = TiledError{one_line(path), "out of memory"};
    } catch (const std::exception &e) { // a library's own failure
        err = TiledError{one_line(path), one_line(e.what())};
    }
    // A failure can come after the map or the reports have been filled in, so the caller gets an
    // empty result and not half of one.
    out = TiledImport();
    return false;
}
