// The recovery copy's files and folder (see recovery_files.h). Called by the
// editor's recovery writer and start-up (app/recovery.cpp) and by the tests.
//
// Sections: check sum | part files | state file | the folder and its lock | writing
#include "model/recovery_files.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "formats/byte_cursor.h"
#include "formats/file_io.h"
#include "formats/state_dir.h"
#include "model/state.h"

// ---- check sum ----------------------------------------------------------------

uint64_t recovery_hash(const uint8_t *data, size_t size)
{
    // Results are stored in part files and in the state file, so any change to the constants, the
    // shifts or the order of mixing makes every copy already on disk read as damaged.
    const uint64_t K = 0x9E3779B97F4A7C15ull;
    // The size goes into the start value because the tail below is padded with zeros: without it,
    // one zero byte and two zero bytes would mix the same words and give the same sum.
    uint64_t h = 0x243F6A8885A308D3ull ^ (size * K);
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t w;
        // Copied instead of read through a cast pointer, since data may have any alignment.
        std::memcpy(&w, data + i, 8);
        h = (h ^ w) * K;
        h ^= h >> 29;
    }
    uint64_t tail = 0;
    // Up to seven bytes are left. With 11 bytes the loop above takes one word, and bytes 8, 9 and
    // 10 land here at shifts 0, 8 and 16. When nothing is left the tail is 0 and is still mixed
    // in.
    for (size_t j = 0; i + j < size; j++)
        tail |= uint64_t(data[i + j]) << (8 * j);
    h = (h ^ tail) * K;
    h ^= h >> 32;
    return h;
}

// ---- part files ---------------------------------------------------------------

namespace
{

const char PART_MAGIC[8] = {'G', 'L', 'R', 'E', 'C', 'O', 'V', 'R'};
// Tile and palette parts use this version; the map part passes its own, so its layout can change
// without touching the other two.
const uint32_t PART_VERSION = 1;
// The map part: version 1 holds every cell whole, version 2 (written now) only
// the cells that differ from a cleared one (see recovery_encode_map_columns).
const uint32_t MAP_DENSE = 1, MAP_SPARSE = 2;
// The header is 8 magic bytes, kind (4), version (4) and payload length (8); the trailer is one
// 64-bit check sum of everything before it. The smallest file open_part looks into is therefore 32
// bytes.
enum { PART_HEADER = 24, PART_TRAILER = 8 };
enum { KIND_MAP = 1, KIND_TILES = 2, KIND_PALETTE = 3 };
// One cell: 10 plane numbers and 26 values as 32-bit words, 26 flags, 16 string bytes.
const size_t CELL_BYTES = NUM_PLANES * 4 + NUM_FLAGS + NUM_VALUES * 4 + STRING_BYTES;
// 36,864 cells, so the highest cell number is 36,863 and fits the 16 bits that a sparse record's
// head word gives it.
const size_t ALL_CELLS = size_t(MAP_MAX) * MAP_MAX;
// Width and height, then 186 bytes a cell: 8 + 36,864 * 186 = 6,856,712 bytes. A version 1 payload
// must have exactly this size.
const size_t MAP_PAYLOAD = 8 + ALL_CELLS * CELL_BYTES;
// Three 32-bit words: count, width and height; the pixels follow at one byte each.
const size_t TILES_HEAD = 12;
const size_t PAL_PAYLOAD = 256 * 4;
// The largest part a reader takes (4096 tiles of 64 x 64).
const size_t PART_MAX = PART_HEADER + TILES_HEAD + size_t(MAX_TILES) * 64 * 64 + PART_TRAILER;

// Writes the low byte first whatever the machine's own order, so the headers and counts read back
// through get32 alike everywhere.
inline void put32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline void put64(uint8_t *p, uint64_t v)
{
    put32(p, uint32_t(v));
    put32(p + 4, uint32_t(v >> 32));
}
inline uint32_t get32(const uint8_t *p)
{
    // Each byte is widened before its shift; a plain p[3] << 24 would work on a signed int and
    // could reach its sign bit.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint64_t get64(const uint8_t *p)
{
    return uint64_t(get32(p)) | uint64_t(get32(p + 4)) << 32;
}

// A part file of `payload` bytes with its header written; the caller fills the
// payload at PART_HEADER and then calls seal_part.
std::vector<uint8_t> new_part(uint32_t kind, size_t payload, uint32_t version = PART_VERSION)
{
    // The vector starts zeroed, and its size is final here: seal_part works out the payload length
    // from it, so the caller must not resize it.
    std::vector<uint8_t> out(PART_HEADER + payload + PART_TRAILER);
    std::memcpy(out.data(), PART_MAGIC, 8);
    put32(out.data() + 8, kind);
    put32(out.data() + 12, version);
    put64(out.data() + 16, payload);
    return out;
}

// Must come after the last payload byte is written, since a later change would make open_part
// refuse the file. It takes two sums: one of the payload alone, handed back for the state file to
// compare content with, and one of header and payload, stored in the trailer so that a part can be
// checked by itself.
void seal_part(std::vector<uint8_t> &out, uint64_t *content_hash)
{
    size_t payload = out.size() - PART_HEADER - PART_TRAILER;
    if (content_hash)
        *content_hash = recovery_hash(out.data() + PART_HEADER, payload);
    put64(out.data() + out.size() - PART_TRAILER,
          recovery_hash(out.data(), out.size() - PART_TRAILER));
}

// The payload of a sound part file of this kind and version, or nullptr.
const uint8_t *open_part(const std::vector<uint8_t> &in, uint32_t kind, size_t &payload,
                         uint32_t version = PART_VERSION)
{
    // The size test comes first: it keeps the header reads inside the buffer and stops the
    // subtractions below from wrapping round. A wrong kind or version is turned down here, before
    // the costly check sum.
    if (in.size() < PART_HEADER + PART_TRAILER || std::memcmp(in.data(), PART_MAGIC, 8) != 0 ||
        get32(in.data() + 8) != kind || get32(in.data() + 12) != version)
        return nullptr;
    uint64_t size = get64(in.data() + 16);
    // A file cut short or grown longer fails here. Callers rely on the returned payload being
    // exactly the bytes between header and trailer, and the pointer lives only as long as the
    // vector does.
    if (size != in.size() - PART_HEADER - PART_TRAILER)
        return nullptr;
    if (get64(in.data() + in.size() - PART_TRAILER) !=
        recovery_hash(in.data(), in.size() - PART_TRAILER))
        return nullptr;
    payload = size_t(size);
    return in.data() + PART_HEADER;
}

} // namespace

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

// The encoder and the sparse decoder copy whole cells to and from word arrays. A field added to
// MapCell, or moved in it, changes the file layout and needs a new map version, and a same-sized
// reordering would slip past this check.
static_assert(sizeof(MapCell) == 47 * 4, "a cell is the 47 words the map part stores");
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "cells are stored as they are in memory");
enum { CELL_WORDS = 47 };

// Per word of a cell, the bits that belong to a field (the two bytes after the
// flags are padding and always stored as zero).
const uint32_t *cell_field_bits()
{
    // Planes fill words 0-9, flags words 10-15 and half of 16, values words 17-42 and the string
    // words 43-46. Word 16 thus gets the mask 0x0000ffff and every other word 0xffffffff.
    static uint32_t mask[CELL_WORDS];
    static bool made = false;
    if (!made) {
        // All bytes are zeroed first and then only the fields set to ones, so whatever the fields
        // do not cover, the padding, keeps zero bits.
        MapCell c;
        std::memset(&c, 0, sizeof c);
        std::memset(c.plane, 0xff, sizeof c.plane);
        std::memset(c.flag, 0xff, sizeof c.flag);
        std::memset(c.value, 0xff, sizeof c.value);
        std::memset(c.string, 0xff, sizeof c.string);
        std::memcpy(mask, &c, sizeof mask);
        made = true;
    }
    return mask;
}

// The cell that clear_cell makes, as words: what the sparse form leaves out. Its padding is not
// set by this code, so differences count only under cell_field_bits. If clear_cell ever gave other
// values, sparse parts already written would decode differently, as the decoder fills the gaps
// from it too.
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

// Works in two passes: the first notes for each cell the span from its first to its last changed
// word and adds up the size, the second writes the records. A null column stands for a cleared one
// and is never read. Cells outside width x height are stored as well, so shrinking the map loses
// nothing from the copy.
std::vector<uint8_t> recovery_encode_map_columns(int width, int height,
                                                 const MapCell *const *columns,
                                                 uint64_t *content_hash)
{
    const uint32_t *mask = cell_field_bits(), *cleared = cleared_words();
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
            // Finds the first word that differs in a field bit; reaching CELL_WORDS means the cell
            // equals a cleared one and gets no record.
            int lo = 0;
            while (lo < CELL_WORDS && ((w[lo] ^ cleared[lo]) & mask[lo]) == 0)
                lo++;
            if (lo == CELL_WORDS)
                continue;
            // Most cells differ in their plane numbers alone: the rest at once.
            int hi = CELL_WORDS - 1;
            // Only a shortcut, which is why it can do without the mask: should the padding alone
            // differ, the comparison fails and the loop below walks down from the last word to the
            // same answer.
            if (lo < NUM_PLANES && std::memcmp(w + NUM_PLANES, cleared + NUM_PLANES,
                                               4 * (CELL_WORDS - NUM_PLANES)) == 0)
                hi = NUM_PLANES - 1;
            // Needs no lower bound, because word lo is known to differ and stops it.
            while (((w[hi] ^ cleared[hi]) & mask[hi]) == 0)
                hi--;
            // Both numbers are at most 46, so a real span is never the 0xffff that marks an
            // unchanged cell.
            span[size_t(x) * MAP_MAX + size_t(y)] = uint16_t(lo | hi << 8);
            // One head word plus hi - lo + 1 cell words. A cell with planes 0 and 3 changed has lo
            // 0 and hi 3 and takes 5 words; the unchanged planes between them are stored too.
            words += size_t(2 + hi - lo);
        }
    }
    std::vector<uint8_t> out = new_part(KIND_MAP, 8 + 4 * words, MAP_SPARSE);
    uint8_t *p = out.data() + PART_HEADER;
    put32(p, uint32_t(width));
    put32(p + 4, uint32_t(height));
    p += 8;
    // Goes by the spans alone, so the bytes written match the size allocated above. Cell numbers
    // rise, which decode_sparse_cells insists on.
    for (size_t at = 0; at < ALL_CELLS; at++) {
        if (span[at] == 0xffff)
            continue;
        const int lo = span[at] & 0xff, hi = span[at] >> 8;
        uint32_t w[CELL_WORDS];
        std::memcpy(w, &columns[at / MAP_MAX][at % MAP_MAX], sizeof w);
        // Column 2, row 5 is cell 2 * 192 + 5 = 389; with words 0 to 3 changed its head is
        // 0x04000185.
        put32(p, uint32_t(at) | uint32_t(lo) << 16 | uint32_t(hi - lo + 1) << 24);
        p += 4;
        // Clears the padding so that equal maps give equal bytes and so equal hashes; otherwise
        // recovery_write could take an unchanged map for a new one.
        for (int k = lo; k <= hi; k++)
            w[k] &= mask[k];
        std::memcpy(p, w + lo, 4 * size_t(hi - lo + 1)); // little-endian words
        p += 4 * (hi - lo + 1);
    }
    seal_part(out, content_hash);
    return out;
}

std::vector<uint8_t> recovery_encode_map(const MapData &map, uint64_t *content_hash)
{
    // All 192 x 192 cells; any other snapshot stands for a cleared map.
    const MapCell *columns[MAP_MAX] = {};
    // The snapshot is stored column after column, so column x starts at cell x * 192. The pointers
    // go into map.cells, which must stay unchanged until the encoder returns.
    if (map.cells.size() == ALL_CELLS)
        for (int x = 0; x < MAP_MAX; x++)
            columns[x] = map.cells.data() + size_t(x) * MAP_MAX;
    return recovery_encode_map_columns(map.width, map.height, columns, content_hash);
}

namespace
{

// Version 1: every cell whole.
bool decode_dense_cells(const uint8_t *p, size_t size, MapData &m)
{
    // This one comparison covers every read below: the loop takes 186 bytes for each of the 36,864
    // cells after the 8 bytes of width and height.
    if (size != MAP_PAYLOAD)
        return false;
    p += 8;
    m.cells.resize(ALL_CELLS);
    for (MapCell &c : m.cells) {
        for (int k = 0; k < NUM_PLANES; k++, p += 4)
            c.plane[k] = int32_t(get32(p));
        std::memcpy(c.flag, p, NUM_FLAGS);
        p += NUM_FLAGS;
        for (int k = 0; k < NUM_VALUES; k++, p += 4)
            c.value[k] = int32_t(get32(p));
        std::memcpy(c.string, p, STRING_BYTES);
        p += STRING_BYTES;
    }
    return true;
}

// Version 2: the records, each inside the cell, in rising cell order, ending
// exactly at the payload's end.
bool decode_sparse_cells(const uint8_t *p, size_t size, MapData &m)
{
    // With a whole number of words after the first 8 bytes, p < end in the loop means that a full
    // head word is there to read.
    if (size < 8 || (size - 8) % 4 != 0)
        return false;
    const uint8_t *end = p + size;
    p += 8;
    MapCell cleared;
    clear_cell(cleared);
    // Every cell begins cleared, so cells without a record, and the words of a cell outside its
    // record, already hold their right values.
    m.cells.assign(ALL_CELLS, cleared);
    const uint32_t *mask = cell_field_bits();
    long last = -1;
    while (p < end) {
        const uint32_t head = get32(p);
        const uint32_t at = head & 0xffff, first = (head >> 16) & 0xff, count = head >> 24;
        p += 4;
        // Rising numbers rule out two records for one cell, and starting from -1 lets cell 0 be
        // the first. The other tests keep the record inside the map, inside the cell's 47 words
        // and inside the payload, before anything is written.
        if (long(at) <= last || at >= ALL_CELLS || count < 1 || first + count > CELL_WORDS ||
            size_t(end - p) < 4 * size_t(count))
            return false;
        last = long(at);
        uint32_t w[CELL_WORDS];
        std::memcpy(w, &m.cells[at], sizeof w);
        // The mask drops any padding bits a file may carry, so only field bits reach the cell.
        for (uint32_t k = first; k < first + count; k++, p += 4)
            w[k] = get32(p) & mask[k];
        std::memcpy(&m.cells[at], w, sizeof w);
    }
    return true;
}

} // namespace

// Accepts both map versions and checks the size limits before it allocates the cells. The result
// is built in a local map and moved out at the end, so a false return leaves out as it was.
bool recovery_decode_map(const std::vector<uint8_t> &bytes, MapData &out)
{
    size_t size;
    uint32_t version = MAP_SPARSE;
    const uint8_t *p = open_part(bytes, KIND_MAP, size, version);
    // A version 2 file fails this second try at its version number, without a second check sum.
    // The assignment records which decoder to use below.
    if (!p)
        p = open_part(bytes, KIND_MAP, size, version = MAP_DENSE);
    if (!p || size < 8)
        return false;
    uint32_t w = get32(p), h = get32(p + 4);
    if (w < MAP_MIN || w > MAP_MAX || h < MAP_MIN || h > MAP_MAX)
        return false;
    MapData m;
    m.width = int(w);
    m.height = int(h);
    if (!(version == MAP_DENSE ? decode_dense_cells(p, size, m) : decode_sparse_cells(p, size, m)))
        return false;
    // The string's last four bytes are always zero in the editor.
    for (MapCell &c : m.cells)
        c.string[STRING_BYTES - 1] = c.string[STRING_BYTES - 2] = c.string[STRING_BYTES - 3] =
            c.string[STRING_BYTES - 4] = 0;
    out = std::move(m);
    return true;
}

// The pixels are copied as they are, with no check against the counts: they must be count * width
// * height bytes, or recovery_decode_tiles will refuse the part.
std::vector<uint8_t> recovery_encode_tiles(const TileSetData &tiles, uint64_t *content_hash)
{
    std::vector<uint8_t> out = new_part(KIND_TILES, TILES_HEAD + tiles.pixels.size());
    uint8_t *p = out.data() + PART_HEADER;
    put32(p, uint32_t(tiles.count));
    put32(p + 4, uint32_t(tiles.width));
    put32(p + 8, uint32_t(tiles.height));
    if (!tiles.pixels.empty())
        std::memcpy(p + TILES_HEAD, tiles.pixels.data(), tiles.pixels.size());
    seal_part(out, content_hash);
    return out;
}

bool recovery_decode_tiles(const std::vector<uint8_t> &bytes, TileSetData &out)
{
    size_t size;
    const uint8_t *p = open_part(bytes, KIND_TILES, size);
    if (!p || size < TILES_HEAD)
        return false;
    uint32_t n = get32(p), w = get32(p + 4), h = get32(p + 8);
    // The limits come before the product, which keeps it small enough not to overflow. 100 tiles
    // of 32 x 32 need a payload of 12 + 102,400 = 102,412 bytes, no more and no fewer. Nothing is
    // stored in out until all of this holds.
    if (n < 1 || n > MAX_TILES || w < TILE_MIN || w > TILE_MAX || h < TILE_MIN || h > TILE_MAX ||
        size != TILES_HEAD + size_t(n) * w * h)
        return false;
    out.count = int(n);
    out.width = int(w);
    out.height = int(h);
    out.pixels.assign(p + TILES_HEAD, p + size);
    return true;
}

// Reads 256 entries from pal. The filler byte is stored as well, so a difference in it alone
// changes the content hash.
std::vector<uint8_t> recovery_encode_palette(const RGB *pal, uint64_t *content_hash)
{
    std::vector<uint8_t> out = new_part(KIND_PALETTE, PAL_PAYLOAD);
    uint8_t *p = out.data() + PART_HEADER;
    for (int i = 0; i < 256; i++, p += 4) {
        p[0] = pal[i].r;
        p[1] = pal[i].g;
        p[2] = pal[i].b;
        p[3] = pal[i].filler;
    }
    seal_part(out, content_hash);
    return out;
}

// Writes 256 entries to out, and only once the part has proved sound.
bool recovery_decode_palette(const std::vector<uint8_t> &bytes, RGB *out)
{
    size_t size;
    const uint8_t *p = open_part(bytes, KIND_PALETTE, size);
    if (!p || size != PAL_PAYLOAD)
        return false;
    for (int i = 0; i < 256; i++, p += 4)
        out[i] = RGB{p[0], p[1], p[2], p[3]};
    return true;
}

// ---- state file ---------------------------------------------------------------
// Lines of a key and its words, ending with "end <check sum of what came before>".
// Texts are written with every byte outside '!'..'~' and '%' as %XX; "%" alone
// stands for the empty text.

namespace
{

const char MANIFEST_FIRST[] = "gridloom recovery 1";
const char *const PART_KEY[RECOVERY_PARTS] = {"map", "tiles", "palette"};
const size_t MANIFEST_MAX = 64 * 1024;

// The result never holds a space or a line break, so it stays one word on its line: "my map"
// becomes "my%20map" and "50%" becomes "50%25". The lone "%" for an empty text keeps the number of
// words on the line fixed, which the reader checks.
std::string escape(const std::string &s)
{
    if (s.empty())
        return "%";
    std::string out;
    // Taken as unsigned, so bytes from 0x80 up compare as large numbers and print as two digits.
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
        // A "%" needs two characters after it; one cut off at the end makes the whole text bad.
        if (i + 2 >= s.size())
            return false;
        char hex[3] = {s[i + 1], s[i + 2], 0};
        char *end;
        // strtol would also take a leading sign or space, as in "+4"; the test of the first digit
        // below refuses those.
        long v = std::strtol(hex, &end, 16);
        if (*end || !std::isxdigit(static_cast<unsigned char>(hex[0])))
            return false;
        out += char(v);
        i += 2;
    }
    return true;
}

// Runs of spaces count as one gap, so no word is ever empty.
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
    // 20 characters are enough for the largest value, 18446744073709551615. The first character
    // must be a digit because strtoull accepts a minus sign and would turn "-1" into that same
    // largest value.
    if (s.empty() || s.size() > 20 || !std::isxdigit(static_cast<unsigned char>(s[0])))
        return false;
    char *end;
    // errno has to be cleared first: strtoull reports overflow only by setting it and leaves an
    // older error in place on success.
    errno = 0;
    v = std::strtoull(s.c_str(), &end, base);
    return *end == 0 && errno == 0;
}

// v is changed only when the whole text is a number within lo..hi. Eleven characters hold any
// 32-bit number with its sign.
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

// The text depends on the manifest alone, with no time or random part, and recovery_write relies
// on that when it compares two of them to see whether anything changed. The last line's sum covers
// every byte before the word "end".
std::string recovery_encode_manifest(const RecoveryManifest &m)
{
    std::string t = std::string(MANIFEST_FIRST) + "\n";
    t += "generation " + std::to_string(m.generation) + "\n";
    for (int p = 0; p < RECOVERY_PARTS; p++)
        t += std::string(PART_KEY[p]) + " " + escape(m.part_file[p]) + " " +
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

// The end line's sum is checked before any other line is read, so a cut or altered file is refused
// as a whole. The lines are then taken in any order after the first and gathered in a local
// manifest; out is set only on success.
bool recovery_decode_manifest(const std::string &text, RecoveryManifest &out)
{
    if (text.size() > MANIFEST_MAX)
        return false;
    // The last match is the closing line, because the hex digits after it hold no space. It must
    // start a line of its own.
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
        // A line break is always found: the byte before end_at is one, as checked above.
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
            if (k == PART_KEY[p])
                part = p;
        if (part >= 0) {
            ok = w.size() == 4 && unescape(w[1], m.part_file[part]) &&
                 to_u64(w[2], m.part_size[part]) && to_u64(w[3], m.part_hash[part], 16);
            // A part file is a plain name in the copy's folder.
            ok = ok && !m.part_file[part].empty() &&
                 m.part_file[part].find('/') == std::string::npos && m.part_file[part][0] != '.';
            // Parts take bits 1, 2 and 4, generation 8, saved 16 and unsaved 32, together 63. The
            // other keys may be missing and then leave the defaults of RecoveryManifest.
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
            // ok is tested before w is indexed, so a line with too few words is not read past its
            // end.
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

// ---- the folder and its lock --------------------------------------------------

namespace
{

const int SLOTS_MAX = 16;
const char STATE_NAME[] = "state";
const char LOCK_NAME[] = "lock";

std::string slot_dir(const std::string &root, int n)
{
    // The first slot is the root itself, the second root/editor-2, and so on up to SLOTS_MAX.
    return n == 1 ? root : root + "/editor-" + std::to_string(n);
}

bool is_dir(const std::string &path)
{
    struct stat st;
    // lstat does not follow links, so a symbolic link to a folder does not count as one.
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The lock file opened and locked, or -1 (held by another, or not possible). The
// folder and the file pass the state folder's checks (state_dir.h).
int take_lock(const std::string &dir)
{
    if (!state_make_dirs(dir))
        return -1;
    state_tighten_files(dir); // a copy left by an older editor may be looser
    int fd = state_open_file(dir + "/" + LOCK_NAME, O_RDWR | O_CREAT);
    if (fd < 0)
        return -1;
    // Does not wait: a folder held by another editor fails at once and the caller tries the next.
    // The lock lasts as long as the descriptor stays open, so it also goes when the process dies,
    // and the next start can claim what a crashed editor left.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

bool read_manifest(const std::string &dir, RecoveryManifest &m)
{
    std::vector<uint8_t> bytes;
    if (file_read_bytes(dir + "/" + STATE_NAME, MANIFEST_MAX, true, bytes) != FILE_READ_OK)
        return false;
    return recovery_decode_manifest(std::string(bytes.begin(), bytes.end()), m);
}

bool exists(const std::string &path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// A name the copy itself writes: its part files and the safe replace's temporaries.
bool copy_file_name(const std::string &n)
{
    if (n.compare(0, 15, ".gridloom-save-") == 0)
        return true;
    for (const char *k : PART_KEY) {
        size_t len = std::strlen(k);
        // Key, "-" and ".rec" make len + 5 characters, and at least one more must stand between
        // them: "map-12.rec" matches, "map-.rec" does not. The state and lock files never match,
        // so recovery_tidy leaves them alone.
        if (n.size() > len + 5 && n.compare(0, len, k) == 0 && n[len] == '-' &&
            n.compare(n.size() - 4, 4, ".rec") == 0)
            return true;
    }
    return false;
}

} // namespace

// Prefers the state folder and falls back to one in the start folder. An empty result means that
// neither could be made, and recovery_claim then returns false.
std::string recovery_root(const std::string &start_dir)
{
    std::string home = state_dir();
    if (!home.empty() && state_make_dirs(home + "/recovery"))
        return home + "/recovery";
    std::string local = start_dir + "/.gridloom-recovery";
    if (!start_dir.empty() && state_make_dirs(local))
        return local;
    return "";
}

// Walks the slots and takes the first unlocked one that holds unsaved work, so lost work is
// offered before an empty folder is used. The first free slot is kept locked meanwhile as the
// fallback. On success the caller owns the lock and gives it back with recovery_release.
bool recovery_claim(const std::string &root, RecoverySlot &out)
{
    if (root.empty())
        return false;
    int first_free = -1;
    std::string first_dir;
    for (int n = 1; n <= SLOTS_MAX; n++) {
        std::string dir = slot_dir(root, n);
        if (!is_dir(dir)) {
            // With a free slot in hand, the first missing folder ends the search; a new folder is
            // made only when every slot before it was held.
            if (first_free >= 0)
                break;
            if (!state_make_dirs(dir))
                return false;
        }
        int fd = take_lock(dir);
        if (fd < 0)
            continue;
        RecoveryManifest m;
        // A state file that cannot be read counts as work to look at, too; a readable one with
        // nothing unsaved, or no state file, leaves the slot free.
        if (read_manifest(dir, m) ? m.any_unsaved() : exists(dir + "/" + STATE_NAME)) {
            // Unsaved work (or a state file to be judged): this folder is taken.
            if (first_free >= 0)
                close(first_free);
            out = RecoverySlot{dir, fd};
            return true;
        }
        if (first_free < 0) {
            first_free = fd;
            first_dir = dir;
        } else {
            close(fd);
        }
    }
    if (first_free < 0)
        return false;
    out = RecoverySlot{first_dir, first_free};
    return true;
}

void recovery_release(RecoverySlot &slot)
{
    if (slot.lock_fd >= 0)
        close(slot.lock_fd);
    // Lets a second release do nothing. The lock file stays in the folder; only the lock on it is
    // gone.
    slot.lock_fd = -1;
}

bool recovery_held(const std::string &dir)
{
    int fd = open((dir + "/" + LOCK_NAME).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    // flock treats each opening of a file separately, so this also answers true when the calling
    // process itself holds the slot. A lock gained by the test goes again with the close.
    bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
    close(fd);
    return held;
}

// Tells a missing copy from a damaged one. The parts are decoded straight into state, so after
// RECOVERY_DAMAGED it may be partly filled and must not be used.
RecoveryRead recovery_read(const std::string &dir, RecoveryState &state, RecoveryManifest &m)
{
    if (!exists(dir + "/" + STATE_NAME))
        return RECOVERY_NONE;
    if (!read_manifest(dir, m))
        return RECOVERY_DAMAGED;
    std::vector<uint8_t> bytes;
    for (int p = 0; p < RECOVERY_PARTS; p++) {
        if (file_read_bytes(dir + "/" + m.part_file[p], PART_MAX, true, bytes) != FILE_READ_OK ||
            bytes.size() != m.part_size[p])
            return RECOVERY_DAMAGED;
        bool ok = p == RECOVERY_MAP     ? recovery_decode_map(bytes, state.map)
                  : p == RECOVERY_TILES ? recovery_decode_tiles(bytes, state.tiles)
                                        : recovery_decode_palette(bytes, state.pal);
        // The part is sound by itself at this point; its content must also be what the state file
        // names, which turns down a good part from another save. The length is known to cover
        // header and trailer, since decoding succeeded.
        if (!ok || recovery_hash(bytes.data() + PART_HEADER,
                                 bytes.size() - PART_HEADER - PART_TRAILER) != m.part_hash[p])
            return RECOVERY_DAMAGED;
    }
    state.info = m.info;
    return RECOVERY_FOUND;
}

// Deletes the part files and temporaries that m does not name; with a null m it deletes all of
// them.
void recovery_tidy(const std::string &dir, const RecoveryManifest *m)
{
    for (const std::string &n : state_list(dir)) {
        if (!copy_file_name(n))
            continue;
        bool named = false;
        for (int p = 0; m && p < RECOVERY_PARTS; p++)
            named |= n == m->part_file[p];
        if (!named)
            unlink((dir + "/" + n).c_str());
    }
}

std::string recovery_move_aside(const std::string &dir, const std::string &root, const char *where,
                                int keep, bool everything)
{
    std::vector<std::string> names;
    RecoveryManifest m;
    bool have = read_manifest(dir, m);
    if (exists(dir + "/" + STATE_NAME))
        names.push_back(STATE_NAME);
    // Takes the parts the state file names and, with everything set, the other part files as well;
    // temporaries stay behind for recovery_tidy to delete.
    for (const std::string &n : state_list(dir)) {
        bool named = false;
        for (int p = 0; have && p < RECOVERY_PARTS; p++)
            named |= n == m.part_file[p];
        if (named || (everything && copy_file_name(n) && n[0] != '.'))
            names.push_back(n);
    }
    if (names.empty())
        return "";
    std::string base = root + "/" + where;
    if (!state_make_dirs(base))
        return "";
    std::string stamp = state_date_time(), target;
    for (int serial = 1; serial < 1000; serial++) {
        char num[16];
        std::snprintf(num, sizeof num, "-%03d", serial);
        std::string t = base + "/" + stamp + num;
        // mkdir both tests the name and takes it in one step: if the folder exists, the next
        // serial is tried, so two moves in the same second become -001 and -002. Mode 0700 keeps
        // the folder to its owner.
        if (mkdir(t.c_str(), 0700) == 0) {
            target = t;
            break;
        }
        if (errno != EEXIST)
            return "";
    }
    if (target.empty())
        return "";
    // The state file goes first: from then on the folder holds no copy.
    for (const std::string &n : names)
        rename((dir + "/" + n).c_str(), (target + "/" + n).c_str());
    recovery_tidy(dir, nullptr);
    std::vector<std::string> kept = state_list(base);
    // Removes entries from the front of the list until keep are left: with 7 folders and keep 5,
    // entries 0 and 1 go. The order state_list returns therefore decides which ones survive.
    for (size_t i = 0; i + size_t(keep) < kept.size(); i++)
        state_remove_tree(base + "/" + kept[i]);
    return target;
}

// ---- writing ------------------------------------------------------------------

void recovery_encode_parts(const RecoveryState &s, RecoveryParts &out)
{
    out.bytes[RECOVERY_MAP] = recovery_encode_map(s.map, &out.hash[RECOVERY_MAP]);
    out.bytes[RECOVERY_TILES] = recovery_encode_tiles(s.tiles, &out.hash[RECOVERY_TILES]);
    out.bytes[RECOVERY_PALETTE] = recovery_encode_palette(s.pal, &out.hash[RECOVERY_PALETTE]);
}

// New parts get new names, then the state file is replaced, and only then are the old parts
// deleted. Stopped at any point, the folder still has a state file whose parts are all there. m
// changes only on success, so a failed call can be repeated with it.
int recovery_write(const std::string &dir, const RecoveryParts &parts, RecoveryManifest &m)
{
    RecoveryManifest next = m;
    std::vector<std::string> written, dropped;
    for (int p = 0; p < RECOVERY_PARTS; p++) {
        // An empty part means "as last written" and keeps the file m already names.
        if (parts.bytes[p].empty()) {
            if (m.part_file[p].empty())
                return -1; // no part to keep: the copy would not be whole
            continue;
        }
        // Same content under the same size: the file on disk is kept and no new generation is
        // used.
        if (!m.part_file[p].empty() && m.part_hash[p] == parts.hash[p] &&
            m.part_size[p] == parts.bytes[p].size())
            continue;
        // Counted up for each part written, so a name differs from the one it replaces: after
        // generation 7, a new map and palette become map-8.rec and palette-9.rec.
        next.generation++;
        std::string name =
            std::string(PART_KEY[p]) + "-" + std::to_string(next.generation) + ".rec";
        if (file_replace_own(dir + "/" + name, parts.bytes[p].data(), parts.bytes[p].size()) != 0) {
            for (const std::string &n : written)
                unlink((dir + "/" + n).c_str());
            return -1;
        }
        written.push_back(name);
        if (!m.part_file[p].empty())
            dropped.push_back(m.part_file[p]);
        next.part_file[p] = name;
        next.part_size[p] = parts.bytes[p].size();
        next.part_hash[p] = parts.hash[p];
    }
    // A part is unsaved when its content differs from what was last saved, so undoing back to the
    // saved content clears the flag again.
    for (int p = 0; p < RECOVERY_PARTS; p++)
        next.unsaved[p] = next.part_hash[p] != next.saved_hash[p];
    std::string text = recovery_encode_manifest(next);
    // No part was written and the unsaved flags are as m had them, so the state file is left
    // alone, provided there is one.
    if (written.empty() && text == recovery_encode_manifest(m) && exists(dir + "/" + STATE_NAME)) {
        m = next;
        return 0;
    }
    if (file_replace_own(dir + "/" + STATE_NAME, reinterpret_cast<const uint8_t *>(text.data()),
                         text.size()) != 0) {
        for (const std::string &n : written)
            unlink((dir + "/" + n).c_str());
        return -1;
    }
    for (const std::string &n : dropped)
        unlink((dir + "/" + n).c_str());
    m = next;
    return 0;
}
