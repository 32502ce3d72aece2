// The undo history (see history.h): the open step's copies, the list of steps,
// and undo and redo, which put one side of a step back into the editing state.
// Called by the screens around their actions and by the map screen's keys.
//
// Sections: steps | the open step | recording | undo and redo | queries
#include "model/history.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <vector>

#include "model/snapshot.h"
#include "model/state.h"
#include "model/tiles.h"

namespace
{

// --- steps -------------------------------------------------------------------
// Side 0 of a step is the state before the action, side 1 the state after it.

// The cells a step changed, as the 4-byte words of each cell (a MapCell is 47
// of them) from its first changed word to its last: a paint keeps one word of a
// cell, a reset or a load the whole cell. One record per cell: a head word
// (column * 192 + row in the low 16 bits, the first word in the next 8, the
// count in the top 8), then the words of the side not in the map: undo and redo
// swap them with the cell's, so a step holds one side only. A column that was
// all cleared on that side keeps no records at all (`blank`): undo or redo
// records the column as it is then and clears it.
static_assert(sizeof(MapCell) % 4 == 0, "a cell is whole words");

enum TileKind {
    TILES_PIXELS, // some images changed; count and sizes as they were
    TILES_INSERT, // one image came in at `at`; the later ones moved up one number
    TILES_DELETE, // the image at `at` went; the later ones moved down one number
    TILES_WHOLE,  // the whole set, its count or sizes changed
};

struct TileChange {
    TileKind kind = TILES_PIXELS;
    int count[2] = {0, 0}, width[2] = {0, 0}, height[2] = {0, 0};
    std::vector<int> at; // PIXELS: the tile numbers; INSERT, DELETE: one number
    // PIXELS: their images, one after another; INSERT: image[1], the tile that
    // came; DELETE: image[0], the tile that went.
    std::vector<uint8_t> image[2];
    // WHOLE: the set of the side not in the editor; undo and redo swap it with
    // the set in use (a copy of that taken first), so one side is kept.
    TileSetData other;
};

struct PaletteChange {
    std::vector<uint8_t> at;
    std::vector<RGB> entry[2];
};

struct Step {
    int parts = 0;
    int map_w[2] = {0, 0}, map_h[2] = {0, 0};
    // The current tile and plane on each side: put back when the action moved them.
    int curtile[2] = {1, 1}, curdepth[2] = {0, 0};
    std::vector<uint32_t> cells;
    std::vector<int16_t> blank;
    std::unique_ptr<TileChange> tiles;
    std::unique_ptr<PaletteChange> palette;
    size_t bytes = 0;
};

size_t step_bytes(const Step &s)
{
    size_t b =
        sizeof(Step) + s.cells.capacity() * sizeof(uint32_t) + s.blank.capacity() * sizeof(int16_t);
    if (s.tiles) {
        const TileChange &t = *s.tiles;
        b += sizeof(TileChange) + t.at.capacity() * sizeof(int);
        for (int i = 0; i < 2; i++)
            b += t.image[i].capacity();
        b += t.other.pixels.capacity();
    }
    if (s.palette) {
        const PaletteChange &p = *s.palette;
        b += sizeof(PaletteChange) + p.at.capacity() +
             (p.entry[0].capacity() + p.entry[1].capacity()) * sizeof(RGB);
    }
    return b;
}

std::deque<Step> steps;
size_t done = 0; // steps[0..done) are done; the rest can be redone
size_t total_bytes = 0;
size_t dropped = 0;
size_t max_bytes = HISTORY_MAX_BYTES;
size_t max_steps = HISTORY_MAX_STEPS;

// --- the open step -------------------------------------------------------------

struct Pending {
    bool open = false;
    bool broken = false; // a copy could not be made: the step cannot be recorded
    int map_w = 0, map_h = 0;
    int count = 0, width = 0, height = 0;
    int curtile = 1, curdepth = 0;
    // Cells: a rectangle (x1 > x2 when none), copied column by column.
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1;
    std::vector<MapCell> cells;
    bool whole_map = false;
    // whole_map: every column's cells, none for a column all cleared (the map's
    // columns are cleared lazily, so a copy of them would cost memory and page
    // faults for nothing, and the step keeps such a column as `blank`).
    std::vector<std::unique_ptr<MapCell[]>> columns;
    int tile = 0; // one tile's image, or 0
    std::vector<uint8_t> image;
    bool whole_tiles = false;
    TileSetData set;
    bool palette = false;
    PALETTE pal;
};

Pending pending;

size_t tile_bytes()
{
    return size_t(tilesize_x) * tilesize_y;
}

void open_step()
{
    history_commit();
    pending = Pending();
    pending.open = true;
    pending.map_w = mapsize_x;
    pending.map_h = mapsize_y;
    pending.count = numtiles;
    pending.width = tilesize_x;
    pending.height = tilesize_y;
    pending.curtile = curtile;
    pending.curdepth = curdepth;
}

// --- undo and redo: one side of a step into the state -------------------------

// Tile `at` (1..numtiles + 1, with fewer than 4096 tiles) becomes a copy of
// image; the later ones move up. False when there is no memory for it (nothing
// changed).
bool insert_tile(int at, const uint8_t *image)
{
    TILE t = new (std::nothrow) unsigned char[tile_bytes()];
    if (!t)
        return false;
    std::memcpy(t, image, tile_bytes());
    std::memmove(&tile_array[at + 1], &tile_array[at], sizeof(TILE) * size_t(numtiles - at + 1));
    tile_array[at] = t;
    numtiles++;
    return true;
}

void remove_tile(int at)
{
    free_tile(tile_array[at]);
    std::memmove(&tile_array[at], &tile_array[at + 1], sizeof(TILE) * size_t(numtiles - at));
    tile_array[numtiles] = nullptr;
    numtiles--;
}

enum { APPLIED = 0, NO_MEMORY = -1, MISMATCH = -2 };

// The tile set to side `side` of the step. Nothing changes unless APPLIED.
int apply_tiles(TileChange &t, int side)
{
    const int from = 1 - side;
    if (t.kind != TILES_WHOLE &&
        (numtiles != t.count[from] || tilesize_x != t.width[from] || tilesize_y != t.height[from]))
        return MISMATCH;
    const size_t bytes = tile_bytes();
    switch (t.kind) {
    case TILES_PIXELS:
        for (size_t i = 0; i < t.at.size(); i++)
            if (t.at[i] < 1 || t.at[i] > numtiles || !tile_array[t.at[i]])
                return MISMATCH;
        for (size_t i = 0; i < t.at.size(); i++)
            std::memcpy(tile_array[t.at[i]], t.image[side].data() + i * bytes, bytes);
        break;
    case TILES_INSERT:
    case TILES_DELETE: {
        // Undoing an insert and redoing a delete take the tile out again.
        const bool put_in = (t.kind == TILES_INSERT) == (side == 1);
        const int at = t.at[0];
        if (put_in) {
            if (at < 1 || at > numtiles + 1 || numtiles >= MAX_TILES)
                return MISMATCH;
            if (!insert_tile(at, t.image[side].data()))
                return NO_MEMORY;
        } else {
            if (at < 1 || at > numtiles || numtiles < 2)
                return MISMATCH;
            remove_tile(at);
        }
        break;
    }
    case TILES_WHOLE: {
        TileSetData now;
        try {
            tiles_snapshot(now);
        } catch (const std::bad_alloc &) {
            return NO_MEMORY;
        }
        if (tiles_apply(t.other) != 0)
            return NO_MEMORY;
        t.other = std::move(now);
        break;
    }
    }
    if (curtile > numtiles)
        curtile = numtiles;
    if (curtile < 1)
        curtile = 1;
    return APPLIED;
}

void append_column_records(std::vector<uint32_t> &out, int x);

int apply(Step &s, int side)
{
    // What can fail first, before anything changes: the records of the blank
    // columns as they are now, then the tiles.
    std::vector<uint32_t> now_records;
    try {
        for (int16_t x : s.blank)
            append_column_records(now_records, x);
    } catch (const std::bad_alloc &) {
        return NO_MEMORY;
    }
    if (s.tiles) {
        int r = apply_tiles(*s.tiles, side);
        if (r != APPLIED)
            return r;
    }
    if (s.parts & PART_MAP) {
        mapsize_x = s.map_w[side];
        mapsize_y = s.map_h[side];
        uint32_t *w = s.cells.data(), *end = w + s.cells.size();
        while (w < end) {
            const uint32_t at = *w & 0xffff, first = (*w >> 16) & 0xff, count = *w >> 24;
            unsigned char *cell =
                reinterpret_cast<unsigned char *>(&mapinfo[at / MAP_MAX][at % MAP_MAX]) + 4 * first;
            uint32_t held[sizeof(MapCell) / 4];
            std::memcpy(held, cell, 4 * count);
            std::memcpy(cell, w + 1, 4 * count);
            std::memcpy(w + 1, held, 4 * count);
            w += 1 + count;
        }
        for (int16_t x : s.blank)
            mapinfo.clear_column(x);
        s.blank.clear();
        s.blank.shrink_to_fit();
        s.cells.insert(s.cells.end(), now_records.begin(), now_records.end());
    }
    if (s.palette)
        for (size_t i = 0; i < s.palette->at.size(); i++)
            global_pal[s.palette->at[i]] = s.palette->entry[side][i];
    if (s.curtile[0] != s.curtile[1])
        curtile = std::min(std::max(s.curtile[side], 1), numtiles);
    if (s.curdepth[0] != s.curdepth[1])
        curdepth = s.curdepth[side];
    return APPLIED;
}

// --- recording -------------------------------------------------------------------

void forget_all()
{
    steps.clear();
    done = 0;
    total_bytes = 0;
}

void record(Step &&s)
{
    s.bytes = step_bytes(s);
    while (steps.size() > done) {
        total_bytes -= steps.back().bytes;
        steps.pop_back();
    }
    total_bytes += s.bytes;
    steps.push_back(std::move(s));
    done = steps.size();
    // The oldest go first; the step just recorded always stays.
    while (steps.size() > 1 && (steps.size() > max_steps || total_bytes > max_bytes)) {
        total_bytes -= steps.front().bytes;
        steps.pop_front();
        done--;
        dropped++;
    }
}

bool same_rgb(const RGB &a, const RGB &b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.filler == b.filler;
}

enum { CELL_WORDS = sizeof(MapCell) / 4 };

const unsigned char *bytes_of(const MapCell &c)
{
    return reinterpret_cast<const unsigned char *>(&c);
}

// Per word of a cell, the bits that belong to a field: the padding bytes after
// the flags carry nothing, so two cells that differ only there are the same.
const uint32_t *field_bits()
{
    static uint32_t mask[CELL_WORDS];
    static bool made = false;
    if (!made) {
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

// The changed words of one cell: the first and the count, or count 0 when the
// cell is the same. Words are read with memcpy (the loads a compiler makes of
// it, without reading a cell through another type).
void changed_words(const MapCell &before, const MapCell &now, int &first, int &count)
{
    const uint32_t *mask = field_bits();
    auto differs = [&](int i) {
        uint32_t x, y;
        std::memcpy(&x, bytes_of(before) + 4 * i, 4);
        std::memcpy(&y, bytes_of(now) + 4 * i, 4);
        return ((x ^ y) & mask[i]) != 0;
    };
    int lo = 0;
    while (lo < CELL_WORDS && !differs(lo))
        lo++;
    count = 0;
    if (lo == CELL_WORDS)
        return;
    // Most changes are one plane's number, or one field: the rest compared at once.
    int hi = CELL_WORDS - 1;
    if (std::memcmp(bytes_of(before) + 4 * (lo + 1), bytes_of(now) + 4 * (lo + 1),
                    4 * size_t(CELL_WORDS - 1 - lo)) == 0)
        hi = lo;
    while (!differs(hi))
        hi--;
    first = lo;
    count = hi - lo + 1;
}

const MapCell &cleared_cell()
{
    static MapCell c;
    static bool made = false;
    if (!made) {
        clear_cell(c);
        made = true;
    }
    return c;
}

// True when some cell of the column differs from a cleared one.
bool column_in_use(int x)
{
    if (mapinfo.column_cleared(x))
        return false;
    const MapCell &cleared = cleared_cell();
    const MapCell *column = mapinfo[x];
    for (int y = 0; y < MAP_MAX; y++) {
        int first, count;
        changed_words(cleared, column[y], first, count);
        if (count)
            return true;
    }
    return false;
}

// The records of the cells of column x that differ from a cleared cell, with
// their words as they are now (a blank column's other side, taken at undo or redo).
void append_column_records(std::vector<uint32_t> &out, int x)
{
    if (mapinfo.column_cleared(x))
        return;
    const MapCell &cleared = cleared_cell();
    const MapCell *column = mapinfo[x];
    for (int y = 0; y < MAP_MAX; y++) {
        int first, count;
        changed_words(cleared, column[y], first, count);
        if (!count)
            continue;
        out.push_back(uint32_t(x * MAP_MAX + y) | uint32_t(first) << 16 | uint32_t(count) << 24);
        const size_t at = out.size();
        out.resize(at + size_t(count));
        std::memcpy(out.data() + at, bytes_of(column[y]) + 4 * first, 4 * size_t(count));
    }
}

// Where the cells of column x were (copy_of(x), rows y1..y2 one after another,
// or nullptr for a column all cleared, which only a whole-map step has) and
// where they are now, as records of the cells that differ, with the words they
// had: their head words first, so the record is made once. A column all
// cleared before and in use now becomes a blank column of the step.
template <typename CopyOf> void diff_cells(Step &s, CopyOf copy_of, int x1, int y1, int x2, int y2)
{
    const MapCell &cleared = cleared_cell();
    std::vector<uint32_t> heads;
    size_t words = 0;
    for (int x = x1; x <= x2; x++) {
        const MapCell *before = copy_of(x);
        if (!before) {
            if (column_in_use(x))
                s.blank.push_back(int16_t(x));
            continue;
        }
        const MapCell *now = mapinfo.column_cleared(x) ? nullptr : mapinfo[x];
        for (int y = y1; y <= y2; y++) {
            int first, count;
            changed_words(before ? before[y - y1] : cleared, now ? now[y] : cleared, first, count);
            if (!count)
                continue;
            heads.push_back(uint32_t(x * MAP_MAX + y) | uint32_t(first) << 16 |
                            uint32_t(count) << 24);
            words += 1 + size_t(count);
        }
    }
    if (!words)
        return;
    s.cells.reserve(words); // filled as it goes: nothing to clear first
    for (uint32_t head : heads) {
        const int x = int(head & 0xffff) / MAP_MAX, y = int(head & 0xffff) % MAP_MAX;
        const size_t first = (head >> 16) & 0xff, count = head >> 24;
        const MapCell &b = copy_of(x)[y - y1];
        uint32_t record[1 + CELL_WORDS];
        record[0] = head;
        std::memcpy(record + 1, bytes_of(b) + 4 * first, 4 * count);
        s.cells.insert(s.cells.end(), record, record + 1 + count);
    }
}

void diff_map(Step &s, const Pending &p)
{
    if (p.whole_map) {
        diff_cells(
            s, [&](int x) { return static_cast<const MapCell *>(p.columns[x].get()); }, 0, 0,
            MAP_MAX - 1, MAP_MAX - 1);
    } else if (p.x1 <= p.x2 && p.y1 <= p.y2) {
        const size_t rows = size_t(p.y2 - p.y1 + 1);
        diff_cells(
            s, [&](int x) { return p.cells.data() + size_t(x - p.x1) * rows; }, p.x1, p.y1, p.x2,
            p.y2);
    }
    s.map_w[0] = p.map_w;
    s.map_h[0] = p.map_h;
    s.map_w[1] = mapsize_x;
    s.map_h[1] = mapsize_y;
    if (!s.cells.empty() || !s.blank.empty() || p.map_w != mapsize_x || p.map_h != mapsize_y)
        s.parts |= PART_MAP;
}

bool same_image(const uint8_t *a, int n)
{
    return tile_array[n] && std::memcmp(a, tile_array[n], tile_bytes()) == 0;
}

// A whole set copied before: the images that changed, one that came in or went
// (the others moving one number), or else the whole set as it was.
std::unique_ptr<TileChange> diff_whole_tiles(Pending &p)
{
    auto t = std::make_unique<TileChange>();
    const TileSetData &b = p.set;
    const bool same_size = b.width == tilesize_x && b.height == tilesize_y;
    const size_t bytes = tile_bytes();
    if (same_size && b.count == numtiles) {
        for (int i = 1; i <= numtiles; i++)
            if (!same_image(b.tile(i), i)) {
                t->at.push_back(i);
                t->image[0].insert(t->image[0].end(), b.tile(i), b.tile(i) + bytes);
                t->image[1].insert(t->image[1].end(), tile_array[i], tile_array[i] + bytes);
            }
        if (t->at.empty())
            return nullptr;
        t->kind = TILES_PIXELS;
        return t;
    }
    if (same_size && (numtiles == b.count + 1 || numtiles == b.count - 1)) {
        const bool in = numtiles > b.count;
        const int common = in ? b.count : numtiles;
        int k = 1;
        while (k <= common && same_image(b.tile(k), k))
            k++;
        bool shifted = true;
        for (int i = k; i <= common && shifted; i++)
            shifted = in ? same_image(b.tile(i), i + 1) : same_image(b.tile(i + 1), i);
        if (shifted) {
            t->kind = in ? TILES_INSERT : TILES_DELETE;
            t->at.push_back(k);
            if (in)
                t->image[1].assign(tile_array[k], tile_array[k] + bytes);
            else
                t->image[0].assign(b.tile(k), b.tile(k) + bytes);
            return t;
        }
    }
    t->kind = TILES_WHOLE;
    t->other = std::move(p.set);
    return t;
}

// The tile set of the open step as it differs now; false when it changed in a
// way the step did not copy (then it cannot be recorded).
bool diff_tiles(Step &s, Pending &p)
{
    std::unique_ptr<TileChange> t;
    if (p.whole_tiles) {
        t = diff_whole_tiles(p);
    } else {
        if (numtiles != p.count || tilesize_x != p.width || tilesize_y != p.height)
            return false;
        if (p.tile && p.tile <= numtiles && !same_image(p.image.data(), p.tile)) {
            t = std::make_unique<TileChange>();
            t->kind = TILES_PIXELS;
            t->at.push_back(p.tile);
            t->image[0] = std::move(p.image);
            t->image[1].assign(tile_array[p.tile], tile_array[p.tile] + tile_bytes());
        }
    }
    if (t) {
        t->count[0] = p.count;
        t->width[0] = p.width;
        t->height[0] = p.height;
        t->count[1] = numtiles;
        t->width[1] = tilesize_x;
        t->height[1] = tilesize_y;
        s.tiles = std::move(t);
        s.parts |= PART_TILES;
    }
    return true;
}

void diff_palette(Step &s, const Pending &p)
{
    std::unique_ptr<PaletteChange> c;
    for (int i = 0; i < PAL_SIZE; i++) {
        if (same_rgb(p.pal[i], global_pal[i]))
            continue;
        if (!c)
            c = std::make_unique<PaletteChange>();
        c->at.push_back(static_cast<uint8_t>(i));
        c->entry[0].push_back(p.pal[i]);
        c->entry[1].push_back(global_pal[i]);
    }
    if (c) {
        s.palette = std::move(c);
        s.parts |= PART_PALETTE;
    }
}

} // namespace

// --- opening and closing a step ---------------------------------------------------

void history_begin(int parts)
{
    open_step();
    try {
        if (parts & PART_MAP) {
            pending.whole_map = true;
            pending.columns.resize(MAP_MAX);
            for (int x = 0; x < MAP_MAX; x++) {
                if (!column_in_use(x))
                    continue;
                pending.columns[x].reset(new MapCell[MAP_MAX]);
                std::memcpy(pending.columns[x].get(), mapinfo[x], sizeof(MapCell) * MAP_MAX);
            }
        }
        if (parts & PART_TILES) {
            pending.whole_tiles = true;
            tiles_snapshot(pending.set);
        }
        if (parts & PART_PALETTE) {
            pending.palette = true;
            palette_snapshot(pending.pal);
        }
    } catch (const std::bad_alloc &) {
        pending = Pending();
        pending.open = pending.broken = true;
    }
}

void history_begin_cells(int x1, int y1, int x2, int y2)
{
    open_step();
    pending.x1 = std::max(x1, 0);
    pending.y1 = std::max(y1, 0);
    pending.x2 = std::min(x2, MAP_MAX - 1);
    pending.y2 = std::min(y2, MAP_MAX - 1);
    try {
        if (pending.x1 <= pending.x2 && pending.y1 <= pending.y2)
            pending.cells.reserve(size_t(pending.x2 - pending.x1 + 1) *
                                  (pending.y2 - pending.y1 + 1));
        for (int x = pending.x1; x <= pending.x2; x++) {
            const MapCell *column = mapinfo[x];
            pending.cells.insert(pending.cells.end(), column + pending.y1, column + pending.y2 + 1);
        }
    } catch (const std::bad_alloc &) {
        pending = Pending();
        pending.open = pending.broken = true;
    }
}

void history_begin_tile(int n)
{
    open_step();
    if (n < 1 || n > numtiles || !tile_array[n])
        return;
    try {
        pending.image.assign(tile_array[n], tile_array[n] + tile_bytes());
        pending.tile = n;
    } catch (const std::bad_alloc &) {
        pending = Pending();
        pending.open = pending.broken = true;
    }
}

void history_commit()
{
    if (!pending.open)
        return;
    Pending p = std::move(pending);
    pending = Pending();
    // A change the history cannot hold leaves the older steps no way back to
    // the state they knew: they are all forgotten.
    if (p.broken) {
        forget_all();
        changes_note(PART_ALL); // whatever the action did, it is not known
        return;
    }
    try {
        Step s;
        diff_map(s, p);
        if (!diff_tiles(s, p)) {
            forget_all();
            changes_note(PART_ALL);
            return;
        }
        if (p.palette)
            diff_palette(s, p);
        if (!s.parts)
            return;
        s.curtile[0] = p.curtile;
        s.curtile[1] = curtile;
        s.curdepth[0] = p.curdepth;
        s.curdepth[1] = curdepth;
        const int parts = s.parts;
        record(std::move(s));
        changes_note(parts);
    } catch (const std::bad_alloc &) {
        forget_all();
        changes_note(PART_ALL);
    }
}

// --- undo and redo ------------------------------------------------------------------

namespace
{

int step_to(int side)
{
    history_commit();
    if (side == 0 ? done == 0 : done == steps.size())
        return 0;
    Step &s = steps[side == 0 ? done - 1 : done];
    int r = apply(s, side);
    if (r == MISMATCH) {
        // The state is not the one the step left: it was changed without a step.
        forget_all();
        return 0;
    }
    if (r == NO_MEMORY)
        return -1;
    done = side == 0 ? done - 1 : done + 1;
    // A blank column's records came in: the step holds what it holds now.
    total_bytes -= s.bytes;
    s.bytes = step_bytes(s);
    total_bytes += s.bytes;
    changes_note(s.parts);
    return s.parts;
}

} // namespace

int history_undo()
{
    return step_to(0);
}

int history_redo()
{
    return step_to(1);
}

bool history_can_undo()
{
    return done > 0;
}

bool history_can_redo()
{
    return done < steps.size();
}

void history_clear()
{
    pending = Pending();
    forget_all();
    dropped = 0;
}

// --- queries ----------------------------------------------------------------------

size_t history_steps()
{
    return steps.size();
}

size_t history_done()
{
    return done;
}

size_t history_bytes()
{
    return total_bytes;
}

size_t history_dropped()
{
    return dropped;
}

void history_set_limits(size_t bytes, size_t count)
{
    max_bytes = bytes;
    max_steps = count < 1 ? 1 : count;
}
