// The recovery copy's bytes (see recovery_codec.h): the part files on the byte
// cursor, the state file as lines of text. Read by model/recovery_files (the
// folder) and the fuzz target recovery_codec.
//
// Sections: check sum | part files | the map part | tile set and palette parts |
// state file | all three parts
#include "formats/recovery_codec.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "formats/byte_cursor.h"

// ---- check sum ----------------------------------------------------------------

uint64_t recovery_hash(const uint8_t *data, size_t size)
{
    const uint64_t K = 0x9E3779B97F4A7C15ull;
    uint64_t h = 0x243F6A8885A308D3ull ^ (size * K);
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t w;
        std::memcpy(&w, data + i, 8);
        h = (h ^ w) * K;
        h ^= h >> 29;
    }
    uint64_t tail = 0;
    for (size_t j = 0; i + j < size; j++)
        tail |= uint64_t(data[i + j]) << (8 * j);
    h = (h ^ tail) * K;
    h ^= h >> 32;
    return h;
}

// ---- part files ---------------------------------------------------------------

const size_t RECOVERY_MANIFEST_MAX = 64 * 1024;
const char *const RECOVERY_PART_KEY[RECOVERY_PARTS] = {"map", "tiles", "palette"};

namespace
{

const char PART_MAGIC[8] = {'G', 'L', 'R', 'E', 'C', 'O', 'V', 'R'};
const uint32_t PART_VERSION = 1;
// The map part: version 1 holds every cell whole, version 2 (written now) only
// the cells that differ from a cleared one (see recovery_encode_map_columns).
const uint32_t MAP_DENSE = 1, MAP_SPARSE = 2;
enum { PART_HEADER = RECOVERY_PART_HEADER, PART_TRAILER = RECOVERY_PART_TRAILER };
enum { KIND_MAP = 1, KIND_TILES = 2, KIND_PALETTE = 3 };
// One cell: 10 plane numbers and 26 values as 32-bit words, 26 flags, 16 string bytes.
const size_t CELL_BYTES = NUM_PLANES * 4 + NUM_FLAGS + NUM_VALUES * 4 + STRING_BYTES;
const size_t ALL_CELLS = size_t(MAP_MAX) * MAP_MAX;
const size_t MAP_PAYLOAD = 8 + ALL_CELLS * CELL_BYTES;
const size_t TILES_HEAD = 12;
const size_t PAL_PAYLOAD = 256 * 4;

// Makes `out` a part file of `payload` bytes with its header written; gives the
// writer of its payload, which the caller fills before calling seal_part.
ByteWriter new_part(std::vector<uint8_t> &out, uint32_t kind, size_t payload,
                    uint32_t version = PART_VERSION)
{
    out.assign(PART_HEADER + payload + PART_TRAILER, 0);
    ByteWriter w = byte_writer(out.data(), out.size() - PART_TRAILER);
    writer_write(w, PART_MAGIC, 8);
    writer_put32le(w, kind);
    writer_put32le(w, version);
    writer_put64le(w, payload);
    return w;
}

void seal_part(std::vector<uint8_t> &out, uint64_t *content_hash)
{
    size_t payload = out.size() - PART_HEADER - PART_TRAILER;
    if (content_hash)
        *content_hash = recovery_hash(out.data() + PART_HEADER, payload);
    ByteWriter w = byte_writer(out.data() + out.size() - PART_TRAILER, PART_TRAILER);
    writer_put64le(w, recovery_hash(out.data(), out.size() - PART_TRAILER));
}

// True for a sound part file of this kind and version; `payload` then reads
// its payload.
bool open_part(const std::vector<uint8_t> &in, uint32_t kind, ByteCursor &payload,
               uint32_t version = PART_VERSION)
{
    if (in.size() < PART_HEADER + PART_TRAILER)
        return false;
    ByteCursor c = byte_cursor(in.data(), in.size() - PART_TRAILER);
    uint8_t magic[8];
    cursor_read(c, magic, 8);
    if (std::memcmp(magic, PART_MAGIC, 8) != 0 || cursor_get32le(c) != kind ||
        cursor_get32le(c) != version || !cursor_holds_exactly(c, cursor_get64le(c)))
        return false;
    ByteCursor trailer = byte_cursor(in.data() + in.size() - PART_TRAILER, PART_TRAILER);
    if (cursor_get64le(trailer) != recovery_hash(in.data(), in.size() - PART_TRAILER))
        return false;
    payload = c;
    return true;
}

} // namespace

const size_t RECOVERY_PART_MAX =
    PART_HEADER + TILES_HEAD + size_t(MAX_TILES) * TILE_MAX * TILE_MAX + PART_TRAILER;

// ---- the map part -------------------------------------------------------------
// Version 2's payload: width and height, then one record per cell that differs
// from a cleared cell, in cell order (column * 192 + row): a head word (the
// cell's number in the low 16 bits, its first changed word in the next 8, the
// count in the top 8) and those words of the cell. A cell is 47 little-endian
// words: the 10 plane numbers, the 26 flag bytes and two zero bytes, the 26
// values, the 16 string bytes. A map of tiles only keeps 11 words a cell; a
// cleared map none. Version 1's payload: width, height and every cell whole.

namespace
{

static_assert(sizeof(MapCell) == 47 * 4, "a cell is the 47 words the map part stores");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "cells are stored as they are in memory");
enum { CELL_WORDS = MAP_CELL_WORDS }; // the padding bytes always stored as zero

const uint32_t *cleared_words()
{
    static uint32_t words[CELL_WORDS];
    static bool made = false;
    if (!made) {
        MapCell c;
        clear_cell(c);
        std::memcpy(words, &c, sizeof words);
        made = true;
    }
    return words;
}

} // namespace

std::vector<uint8_t> recovery_encode_map_columns(int width, int height,
                                                 const MapCell *const *columns,
                                                 uint64_t *content_hash)
{
    const uint32_t *mask = map_cell_field_bits(), *cleared = cleared_words();
    // One pass finds each cell's changed words (first | last << 8, 0xffff for
    // none), so the part is made in one allocation of its exact size.
    std::vector<uint16_t> span(ALL_CELLS, 0xffff);
    size_t words = 0;
    for (int x = 0; x < MAP_MAX; x++) {
        if (!columns[x])
            continue;
        for (int y = 0; y < MAP_MAX; y++) {
            uint32_t w[CELL_WORDS];
            std::memcpy(w, &columns[x][y], sizeof w);
            int lo = 0;
            while (lo < CELL_WORDS && ((w[lo] ^ cleared[lo]) & mask[lo]) == 0)
                lo++;
            if (lo == CELL_WORDS)
                continue;
            // Most cells differ in their plane numbers alone: the rest at once.
            int hi = CELL_WORDS - 1;
            if (lo < NUM_PLANES && std::memcmp(w + NUM_PLANES, cleared + NUM_PLANES,
                                               4 * (CELL_WORDS - NUM_PLANES)) == 0)
                hi = NUM_PLANES - 1;
            while (((w[hi] ^ cleared[hi]) & mask[hi]) == 0)
                hi--;
            span[size_t(x) * MAP_MAX + size_t(y)] = uint16_t(lo | hi << 8);
            words += size_t(2 + hi - lo);
        }
    }
    std::vector<uint8_t> out;
    ByteWriter wr = new_part(out, KIND_MAP, 8 + 4 * words, MAP_SPARSE);
    writer_put32le(wr, uint32_t(width));
    writer_put32le(wr, uint32_t(height));
    for (size_t at = 0; at < ALL_CELLS; at++) {
        if (span[at] == 0xffff)
            continue;
        const int lo = span[at] & 0xff, hi = span[at] >> 8;
        uint32_t w[CELL_WORDS];
        std::memcpy(w, &columns[at / MAP_MAX][at % MAP_MAX], sizeof w);
        writer_put32le(wr, uint32_t(at) | uint32_t(lo) << 16 | uint32_t(hi - lo + 1) << 24);
        for (int k = lo; k <= hi; k++)
            writer_put32le(wr, w[k] & mask[k]);
    }
    seal_part(out, content_hash);
    return out;
}

std::vector<uint8_t> recovery_encode_map(const MapData &map, uint64_t *content_hash)
{
    // All 192 x 192 cells; any other snapshot stands for a cleared map.
    const MapCell *columns[MAP_MAX] = {};
    if (map.cells.size() == ALL_CELLS)
        for (int x = 0; x < MAP_MAX; x++)
            columns[x] = map.cells.data() + size_t(x) * MAP_MAX;
    return recovery_encode_map_columns(map.width, map.height, columns, content_hash);
}

namespace
{

// Version 1: every cell whole (c is past the width and height).
bool decode_dense_cells(ByteCursor &c, MapData &m)
{
    if (cursor_left(c) != MAP_PAYLOAD - 8)
        return false;
    m.cells.resize(ALL_CELLS);
    for (MapCell &cell : m.cells) {
        for (int k = 0; k < NUM_PLANES; k++)
            cell.plane[k] = int32_t(cursor_get32le(c));
        cursor_read(c, cell.flag, NUM_FLAGS);
        for (int k = 0; k < NUM_VALUES; k++)
            cell.value[k] = int32_t(cursor_get32le(c));
        cursor_read(c, cell.string, STRING_BYTES);
    }
    return true;
}

// Version 2: the records, each inside the cell, in rising cell order, ending
// exactly at the payload's end.
bool decode_sparse_cells(ByteCursor &c, MapData &m)
{
    if (cursor_left(c) % 4 != 0)
        return false;
    MapCell cleared;
    clear_cell(cleared);
    m.cells.assign(ALL_CELLS, cleared);
    const uint32_t *mask = map_cell_field_bits();
    long last = -1;
    while (cursor_left(c) > 0) {
        const uint32_t head = cursor_get32le(c);
        const uint32_t at = head & 0xffff, first = (head >> 16) & 0xff, count = head >> 24;
        if (long(at) <= last || at >= ALL_CELLS || count < 1 || first + count > CELL_WORDS ||
            cursor_left(c) < 4 * size_t(count))
            return false;
        last = long(at);
        uint32_t w[CELL_WORDS];
        std::memcpy(w, &m.cells[at], sizeof w);
        for (uint32_t k = first; k < first + count; k++)
            w[k] = cursor_get32le(c) & mask[k];
        std::memcpy(&m.cells[at], w, sizeof w);
    }
    return true;
}

} // namespace

bool recovery_decode_map(const std::vector<uint8_t> &bytes, MapData &out)
{
    ByteCursor c;
    uint32_t version = MAP_SPARSE;
    if (!open_part(bytes, KIND_MAP, c, version) &&
        !open_part(bytes, KIND_MAP, c, version = MAP_DENSE))
        return false;
    if (cursor_left(c) < 8)
        return false;
    uint32_t w = cursor_get32le(c), h = cursor_get32le(c);
    if (w < MAP_MIN || w > MAP_MAX || h < MAP_MIN || h > MAP_MAX)
        return false;
    MapData m;
    m.width = int(w);
    m.height = int(h);
    if (!(version == MAP_DENSE ? decode_dense_cells(c, m) : decode_sparse_cells(c, m)))
        return false;
    // The string's last four bytes are always zero in the editor.
    for (MapCell &cell : m.cells)
        cell.string[STRING_BYTES - 1] = cell.string[STRING_BYTES - 2] =
            cell.string[STRING_BYTES - 3] = cell.string[STRING_BYTES - 4] = 0;
    out = std::move(m);
    return true;
}

// ---- tile set and palette parts ------------------------------------------------

std::vector<uint8_t> recovery_encode_tiles(const TileSetData &tiles, uint64_t *content_hash)
{
    std::vector<uint8_t> out;
    ByteWriter w = new_part(out, KIND_TILES, TILES_HEAD + tiles.pixels.size());
    writer_put32le(w, uint32_t(tiles.count));
    writer_put32le(w, uint32_t(tiles.width));
    writer_put32le(w, uint32_t(tiles.height));
    writer_write(w, tiles.pixels.data(), tiles.pixels.size());
    seal_part(out, content_hash);
    return out;
}

bool recovery_decode_tiles(const std::vector<uint8_t> &bytes, TileSetData &out)
{
    ByteCursor c;
    if (!open_part(bytes, KIND_TILES, c) || cursor_left(c) < TILES_HEAD)
        return false;
    uint32_t n = cursor_get32le(c), w = cursor_get32le(c), h = cursor_get32le(c);
    // In range first, so the product of the three cannot overflow.
    if (n < 1 || n > MAX_TILES || w < TILE_MIN || w > TILE_MAX || h < TILE_MIN || h > TILE_MAX ||
        !cursor_holds_exactly(c, uint64_t(n) * w * h))
        return false;
    out.count = int(n);
    out.width = int(w);
    out.height = int(h);
    out.pixels.assign(c.pos, c.end);
    return true;
}

std::vector<uint8_t> recovery_encode_palette(const RGB *pal, uint64_t *content_hash)
{
    std::vector<uint8_t> out;
    ByteWriter w = new_part(out, KIND_PALETTE, PAL_PAYLOAD);
    for (int i = 0; i < 256; i++) {
        writer_put8(w, pal[i].r);
        writer_put8(w, pal[i].g);
        writer_put8(w, pal[i].b);
        writer_put8(w, pal[i].filler);
    }
    seal_part(out, content_hash);
    return out;
}

bool recovery_decode_palette(const std::vector<uint8_t> &bytes, RGB *out)
{
    ByteCursor c;
    if (!open_part(bytes, KIND_PALETTE, c) || cursor_left(c) != PAL_PAYLOAD)
        return false;
    for (int i = 0; i < 256; i++) {
        uint8_t r = cursor_get8(c), g = cursor_get8(c), b = cursor_get8(c);
        out[i] = RGB{r, g, b, cursor_get8(c)};
    }
    return true;
}

// ---- state file ---------------------------------------------------------------
// Lines of a key and its words, ending with "end <check sum of what came before>".
// Texts are written with every byte outside '!'..'~' and '%' as %XX; "%" alone
// stands for the empty text.

namespace
{

const char MANIFEST_FIRST[] = "gridloom recovery 1";

std::string escape(const std::string &s)
{
    if (s.empty())
        return "%";
    std::string out;
    for (unsigned char c : s) {
        if (c > ' ' && c <= '~' && c != '%') {
            out += char(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    return out;
}

bool unescape(const std::string &s, std::string &out)
{
    out.clear();
    if (s == "%")
        return true;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size())
            return false;
        char hex[3] = {s[i + 1], s[i + 2], 0};
        char *end;
        long v = std::strtol(hex, &end, 16);
        if (*end || !std::isxdigit(static_cast<unsigned char>(hex[0])))
            return false;
        out += char(v);
        i += 2;
    }
    return true;
}

std::vector<std::string> words_of(const std::string &line)
{
    std::vector<std::string> w;
    size_t i = 0;
    while (i < line.size()) {
        size_t j = line.find(' ', i);
        if (j == std::string::npos)
            j = line.size();
        if (j > i)
            w.push_back(line.substr(i, j - i));
        i = j + 1;
    }
    return w;
}

bool to_u64(const std::string &s, uint64_t &v, int base = 10)
{
    if (s.empty() || s.size() > 20 || !std::isxdigit(static_cast<unsigned char>(s[0])))
        return false;
    char *end;
    errno = 0;
    v = std::strtoull(s.c_str(), &end, base);
    return *end == 0 && errno == 0;
}

bool to_int(const std::string &s, int &v, int lo, int hi)
{
    if (s.empty() || s.size() > 11)
        return false;
    char *end;
    long x = std::strtol(s.c_str(), &end, 10);
    if (*end || x < lo || x > hi)
        return false;
    v = int(x);
    return true;
}

std::string hex64(uint64_t v)
{
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

} // namespace

std::string recovery_encode_manifest(const RecoveryManifest &m)
{
    std::string t = std::string(MANIFEST_FIRST) + "\n";
    t += "generation " + std::to_string(m.generation) + "\n";
    for (int p = 0; p < RECOVERY_PARTS; p++)
        t += std::string(RECOVERY_PART_KEY[p]) + " " + escape(m.part_file[p]) + " " +
             std::to_string(m.part_size[p]) + " " + hex64(m.part_hash[p]) + "\n";
    t += "saved " + hex64(m.saved_hash[0]) + " " + hex64(m.saved_hash[1]) + " " +
         hex64(m.saved_hash[2]) + "\n";
    t += std::string("unsaved ") + (m.unsaved[0] ? "1 " : "0 ") + (m.unsaved[1] ? "1 " : "0 ") +
         (m.unsaved[2] ? "1" : "0") + "\n";
    const RecoveryInfo &i = m.info;
    t += "drive " + std::to_string(i.drive) + "\n";
    t += "dir " + escape(i.dir) + "\n";
    t += "tile " + std::to_string(i.curtile) + "\n";
    t += "plane " + std::to_string(i.curdepth) + "\n";
    t += "view " + std::to_string(i.curmap_x) + " " + std::to_string(i.curmap_y) + "\n";
    t += "cell " + std::to_string(i.xchosen) + " " + std::to_string(i.ychosen) + "\n";
    for (const auto &n : i.names)
        t += "name " + escape(n.first) + " " + escape(n.second) + "\n";
    uint64_t sum = recovery_hash(reinterpret_cast<const uint8_t *>(t.data()), t.size());
    t += "end " + hex64(sum) + "\n";
    return t;
}

bool recovery_decode_manifest(const std::string &text, RecoveryManifest &out)
{
    if (text.size() > RECOVERY_MANIFEST_MAX)
        return false;
    size_t end_at = text.rfind("end ");
    if (end_at == std::string::npos || (end_at > 0 && text[end_at - 1] != '\n'))
        return false;
    uint64_t sum;
    std::string tail = text.substr(end_at + 4);
    if (tail.empty() || tail.back() != '\n' || !to_u64(tail.substr(0, tail.size() - 1), sum, 16) ||
        sum != recovery_hash(reinterpret_cast<const uint8_t *>(text.data()), end_at))
        return false;

    RecoveryManifest m;
    unsigned seen = 0; // one bit per required key
    size_t pos = 0;
    bool first = true;
    while (pos < end_at) {
        size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl - pos);
        pos = nl + 1;
        if (first) {
            if (line != MANIFEST_FIRST)
                return false;
            first = false;
            continue;
        }
        std::vector<std::string> w = words_of(line);
        if (w.empty())
            return false;
        const std::string &k = w[0];
        bool ok = true;
        int part = -1;
        for (int p = 0; p < RECOVERY_PARTS; p++)
            if (k == RECOVERY_PART_KEY[p])
                part = p;
        if (part >= 0) {
            ok = w.size() == 4 && unescape(w[1], m.part_file[part]) &&
                 to_u64(w[2], m.part_size[part]) && to_u64(w[3], m.part_hash[part], 16);
            // A part file is a plain name in the copy's folder.
            ok = ok && !m.part_file[part].empty() &&
                 m.part_file[part].find('/') == std::string::npos && m.part_file[part][0] != '.';
            seen |= 1u << part;
        } else if (k == "generation") {
            uint64_t g = 0;
            ok = w.size() == 2 && to_u64(w[1], g);
            m.generation = g;
            seen |= 8;
        } else if (k == "saved") {
            ok = w.size() == 4 && to_u64(w[1], m.saved_hash[0], 16) &&
                 to_u64(w[2], m.saved_hash[1], 16) && to_u64(w[3], m.saved_hash[2], 16);
            seen |= 16;
        } else if (k == "unsaved") {
            ok = w.size() == 4;
            for (int p = 0; ok && p < RECOVERY_PARTS; p++) {
                ok = w[p + 1] == "0" || w[p + 1] == "1";
                m.unsaved[p] = w[p + 1] == "1";
            }
            seen |= 32;
        } else if (k == "drive") {
            ok = w.size() == 2 && to_int(w[1], m.info.drive, 1, 26);
        } else if (k == "dir") {
            ok = w.size() == 2 && unescape(w[1], m.info.dir);
        } else if (k == "tile") {
            ok = w.size() == 2 && to_int(w[1], m.info.curtile, 1, MAX_TILES);
        } else if (k == "plane") {
            ok = w.size() == 2 && to_int(w[1], m.info.curdepth, 0, NUM_PLANES - 1);
        } else if (k == "view") {
            ok = w.size() == 3 && to_int(w[1], m.info.curmap_x, 1, MAP_MAX) &&
                 to_int(w[2], m.info.curmap_y, 1, MAP_MAX);
        } else if (k == "cell") {
            ok = w.size() == 3 && to_int(w[1], m.info.xchosen, 0, MAP_MAX - 1) &&
                 to_int(w[2], m.info.ychosen, 0, MAP_MAX - 1);
        } else if (k == "name") {
            std::string a, b;
            ok = w.size() == 3 && unescape(w[1], a) && unescape(w[2], b);
            m.info.names.emplace_back(a, b);
        } // other keys: a later version's facts, passed over
        if (!ok)
            return false;
    }
    if (seen != 63)
        return false;
    out = std::move(m);
    return true;
}

// ---- all three parts ---------------------------------------------------------

void recovery_encode_parts(const RecoveryState &s, RecoveryParts &out)
{
    out.bytes[RECOVERY_MAP] = recovery_encode_map(s.map, &out.hash[RECOVERY_MAP]);
    out.bytes[RECOVERY_TILES] = recovery_encode_tiles(s.tiles, &out.hash[RECOVERY_TILES]);
    out.bytes[RECOVERY_PALETTE] = recovery_encode_palette(s.pal, &out.hash[RECOVERY_PALETTE]);
}
