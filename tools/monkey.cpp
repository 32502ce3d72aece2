// The monkey: drives the whole editor through the scripted platform with a
// seeded random stream of pointer moves, clicks, drags, held buttons and keys,
// across every screen (the map screen's keys open the others), and checks the
// editing state's invariants each time a screen takes the front and every 64
// events on the map screen; now and then it loads the largest map and a set
// of a few hundred tiles. Each time the map screen ends, and at the end,
// undoing every step gives back the state it started with, and redoing them the
// state it ended with. Saves go to a scratch directory that every drive points
// into. Ends non-zero on a broken invariant, and on a hang (no input taken for
// 30 s).
//   monkey [events, default 1000000] [seed, default 1] [scratch directory]
//
// Sections: screens | the random stream | invariants | undoing everything | the run
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <map>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/init.h"
#include "formats/file_io.h"
#include "formats/map_file.h"
#include "formats/tile_list.h"
#include "model/history.h"
#include "model/snapshot.h"
#include "model/state.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "screens/frm1.h"
#include "scripted_platform.h"
#include "test_support.h"

namespace
{

// --- screens ---------------------------------------------------------------

// Every screen the stream knows: the name it takes the front with, the map
// screen's key that opens it (0: opened some other way), and its own keys,
// pressed more often while it is in front. A new screen joins with one row.
struct MonkeyScreen {
    const char *context;
    int open_key;
    std::vector<int> keys;
    bool name_field = false; // now and then the field is erased and a file name typed
};

const std::vector<MonkeyScreen> screens = {
    {"map screen",
     0,
     {KEY_UP,        KEY_DOWN,     KEY_LEFT,   KEY_RIGHT, KEY_PGUP,  KEY_PGDN,      KEY_HOME,
      KEY_END,       KEY_SPACE,    KEY_Z,      KEY_G,     KEY_C,     KEY_OPENBRACE, KEY_CLOSEBRACE,
      KEY_MINUS_PAD, KEY_PLUS_PAD, KEY_INSERT, KEY_DEL,   KEY_ENTER, KEY_SLASH,     KEY_F,
      KEY_T,         KEY_M,        KEY_H,      KEY_N,     KEY_L,     KEY_D,         KEY_B,
      KEY_B,         KEY_R,        KEY_1,      KEY_2,     KEY_5,     KEY_9,         KEY_0,
      KEY_U,         KEY_U}},
    {"palette editor", KEY_P, {KEY_1, KEY_2, KEY_ENTER, KEY_ESC, KEY_MINUS_PAD, KEY_PLUS_PAD}},
    {"tile image editor",
     KEY_E,
     {KEY_C, KEY_OPENBRACE, KEY_CLOSEBRACE, KEY_COMMA, KEY_STOP, KEY_H, KEY_V, KEY_L, KEY_S, KEY_U,
      KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_MINUS_PAD, KEY_PLUS_PAD, KEY_ENTER}},
    {"tile set browser",
     KEY_I,
     {KEY_C, KEY_D, KEY_DEL, KEY_E, KEY_G, KEY_I, KEY_INSERT, KEY_MINUS_PAD, KEY_PLUS_PAD, KEY_F4,
      KEY_F5, KEY_ENTER, KEY_ESC}},
    {"size settings", KEY_V, {KEY_UP, KEY_DOWN, KEY_ENTER}},
    {"cell attribute editor",
     KEY_A,
     {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_SPACE, KEY_MINUS_PAD, KEY_PLUS_PAD, KEY_ENTER,
      KEY_ESC}},
    {"file selector", KEY_F2, {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_ENTER, KEY_ESC}, true},
    {"file selector", KEY_F3, {}},
    {"file selector", KEY_F4, {}},
    {"file selector", KEY_F5, {}},
    {"tile copy dialog", 0, {KEY_ENTER, KEY_ESC}},
    {"help", KEY_F1, {KEY_ENTER, KEY_ESC, KEY_PGDN, KEY_PGUP}},
    {"overview", KEY_O, {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT, KEY_ENTER, KEY_ESC, KEY_O, KEY_F1}},
    {"about panel", 0, {KEY_ENTER, KEY_ESC}},
};

// Now and then, from the map screen, a large file is loaded through the file
// selector (the name typed, Enter, Yes): the largest map, and a set as large as
// a file holds, which the tile set browser then grows by a few hundred blank
// tiles. Without these a run stays small (a few dozen tiles, maps far below
// 192 x 192). The files are made in C:'s root at the start.
struct BigLoad {
    int open_key;
    const char *name;
    bool grow; // then Insert (and Yes) in the browser, a few hundred times
};
const BigLoad big_loads[] = {{KEY_F3, "C:\\big.mp", false}, {KEY_F5, "C:\\big.tl", true}};
const int BIG_LOAD_PERMILLE = 25; // of the batches that start on the map screen
const int BIG_LOAD_PROBE_TURNS = 3;
bool big_load_probe = false; // waiting to see whether the map screen's loop runs
long map_loop_turns = 0;     // times the map screen took the front since the probe

// Keys any screen may get: the ends of entries and questions, and the letters
// and digits typed into names and numbers.
const std::vector<int> common_keys = {KEY_ENTER, KEY_ESC, KEY_F1, KEY_BACKSPACE, KEY_TAB};

const MonkeyScreen *screen_named(const std::string &context)
{
    for (const MonkeyScreen &s : screens)
        if (context == s.context)
            return &s;
    return nullptr;
}

// --- the random stream -----------------------------------------------------

std::mt19937_64 rng;
long events_made = 0, events_wanted = 0;

int pick(int n)
{
    return static_cast<int>(rng() % static_cast<unsigned>(n));
}

bool chance(int percent)
{
    return pick(100) < percent;
}

int ascii_of(int scancode)
{
    if (scancode >= KEY_A && scancode <= KEY_Z)
        return 'a' + scancode - KEY_A;
    if (scancode >= KEY_0 && scancode <= KEY_9)
        return '0' + scancode - KEY_0;
    switch (scancode) {
    case KEY_ENTER:
        return 13;
    case KEY_ESC:
        return 27;
    case KEY_BACKSPACE:
        return 8;
    case KEY_SPACE:
        return ' ';
    case KEY_STOP:
        return '.';
    case KEY_COMMA:
        return ',';
    case KEY_SLASH:
        return '/';
    case KEY_MINUS_PAD:
        return '-';
    case KEY_PLUS_PAD:
        return '+';
    case KEY_DEL:
        return 127;
    default:
        return 0;
    }
}

// A point in the range the pointer is held to now (the screen in front), or
// now and then anywhere.
void random_point(int &x, int &y)
{
    int x1 = 0, y1 = 0, x2 = 639, y2 = 479;
    if (chance(85))
        script::pointer_range(x1, y1, x2, y2);
    if (x2 < x1 || y2 < y1)
        x1 = y1 = 0, x2 = 639, y2 = 479;
    x = x1 + pick(x2 - x1 + 1);
    y = y1 + pick(y2 - y1 + 1);
}

void key_press(int scancode)
{
    script::key_down(scancode, ascii_of(scancode));
    script::wait(pick(3));
    script::key_up(scancode);
}

// On the map screen: a block Shift-clicked in the view and copied (Control +
// Insert), then now and then random mode (R) and a paint, fill or replace
// that draws from the copy. Left to chance, a copy is too rare for that.
void paint_from_copy()
{
    auto view_point = [](int &x, int &y) {
        x = 30 + pick(570);
        y = 52 + pick(390);
    };
    int x, y;
    view_point(x, y);
    script::click(x, y);
    script::key_down(KEY_LSHIFT);
    view_point(x, y);
    script::click(x, y);
    script::key_up(KEY_LSHIFT);
    script::key_down(KEY_LCONTROL);
    key_press(KEY_INSERT);
    script::key_up(KEY_LCONTROL);
    if (chance(70))
        key_press(KEY_R);
    const int then[] = {KEY_B, KEY_SPACE, KEY_B};
    const bool shift = chance(20); // Shift+B replaces
    if (shift)
        script::key_down(KEY_LSHIFT);
    key_press(then[pick(3)]);
    if (shift)
        script::key_up(KEY_LSHIFT);
}

// One event: a few steps of what a person does.
void one_event()
{
    const MonkeyScreen *front = screen_named(script::context());
    int x, y;
    int r = pick(100);
    if (r < 20) { // a move, near the pointer or anywhere
        if (chance(50)) {
            x = script::pointer_x() + pick(41) - 20;
            y = script::pointer_y() + pick(41) - 20;
        } else {
            random_point(x, y);
        }
        script::move(x, y);
    } else if (r < 40) { // a click
        random_point(x, y);
        script::click(x, y, chance(85) ? 1 : 2);
    } else if (r < 47) { // a drag with the left button
        random_point(x, y);
        script::move(x, y);
        script::press(1);
        for (int i = pick(6); i > 0; i--) {
            random_point(x, y);
            script::move(x, y);
        }
        script::release(1);
    } else if (r < 52) { // a button held, as on a scroll or step button
        random_point(x, y);
        script::move(x, y);
        int b = chance(50) ? 2 : 1;
        script::press(b);
        script::wait(1 + pick(30));
        script::release(b);
    } else if (r < 56) { // Shift or Control held with a click or a key
        int mod = chance(60) ? (chance(50) ? KEY_LSHIFT : KEY_RSHIFT)
                             : (chance(50) ? KEY_LCONTROL : KEY_RCONTROL);
        script::key_down(mod);
        const bool shift = mod == KEY_LSHIFT || mod == KEY_RSHIFT;
        if (shift && chance(25)) {
            key_press(KEY_B); // replace
        } else if (chance(60)) {
            random_point(x, y);
            script::click(x, y);
        } else {
            // With Control: copy, reset, undo (Z), redo (Y, and Z with Shift too).
            const int k = pick(5);
            const bool shift_too = k == 4 && mod != KEY_LSHIFT && mod != KEY_RSHIFT;
            if (shift_too)
                script::key_down(KEY_LSHIFT);
            key_press(k == 0 ? KEY_INSERT : k == 1 ? KEY_DEL : k == 3 ? KEY_Y : KEY_Z);
            if (shift_too)
                script::key_up(KEY_LSHIFT);
        }
        script::key_up(mod);
    } else if (r < 80) { // a key of the screen in front
        if (front && std::string(front->context) == "map screen" && chance(6))
            paint_from_copy();
        else if (front && !front->keys.empty() && chance(75))
            key_press(front->keys[static_cast<size_t>(pick(static_cast<int>(front->keys.size())))]);
        else
            key_press(common_keys[static_cast<size_t>(pick(static_cast<int>(common_keys.size())))]);
    } else if (r < 86) { // a key that opens another screen
        const MonkeyScreen &s =
            screens[static_cast<size_t>(pick(static_cast<int>(screens.size())))];
        if (s.open_key)
            key_press(s.open_key);
    } else if (r < 88 && front && front->name_field) { // a name typed over the field
        for (int i = 0; i < 12; i++)
            key_press(KEY_BACKSPACE);
        for (int i = 1 + pick(8); i > 0; i--)
            key_press(KEY_A + pick(26));
        static const int ext[][3] = {{KEY_M, KEY_P, 0}, {KEY_T, KEY_L, 0}, {KEY_P, KEY_C, KEY_X}};
        key_press(KEY_STOP);
        for (int k : ext[pick(3)])
            if (k)
                key_press(k);
        if (chance(80))
            key_press(KEY_ENTER);
    } else if (r < 96) { // a character typed (names and numbers)
        int c = pick(40);
        key_press(c < 26 ? KEY_A + c : (c < 36 ? KEY_0 + c - 26 : KEY_STOP));
    } else if (r < 98) { // the wheel, a few notches either way
        script::wheel(pick(7) - 3);
    } else {
        script::wait(1 + pick(5));
    }
    events_made++;
}

void big_load()
{
    const BigLoad &b = big_loads[static_cast<size_t>(pick(2))];
    key_press(b.open_key);
    script::wait(2);
    for (int i = 0; i < 12; i++)
        key_press(KEY_BACKSPACE);
    script::type(b.name);
    key_press(KEY_ENTER); // the name
    script::wait(2);
    key_press(KEY_ENTER); // "Yes" to the loss of the data in memory
    script::wait(2);
    if (b.grow) {
        key_press(KEY_I);
        script::wait(2);
        for (int i = 100 + pick(300); i > 0; i--) {
            key_press(KEY_INSERT);
            key_press(KEY_ENTER); // "Yes" to "Insert A Blank Tile?"
        }
        key_press(KEY_ENTER); // the browser's Done
    }
    events_made++;
}

// The two large files, in C:'s root (the current directory at the start).
bool make_big_files()
{
    MapData map;
    map.width = map.height = MAP_MAX;
    map.cells.resize(static_cast<size_t>(MAP_MAX) * MAP_MAX);
    for (int x = 0; x < MAP_MAX; x++)
        for (int y = 0; y < MAP_MAX; y++) {
            MapCell &c = map.at(x, y);
            std::memset(&c, 0, sizeof c);
            for (int p = 0; p < NUM_PLANES; p++)
                c.plane[p] = (x * 7 + y * 3 + p * 11) % 256;
            for (int f = 0; f < NUM_FLAGS; f++)
                c.flag[f] = static_cast<char>(((x + y + f) % 3 ? 'a' : 'A') + f);
            for (int v = 0; v < NUM_VALUES; v++)
                c.value[v] = (x + 2 * y + v) % 256;
            std::snprintf(c.string, sizeof c.string, "c%d,%d", x, y);
        }
    TileSetData set;
    set.count = TL_MAX_TILES;
    set.width = set.height = 16;
    set.pixels.resize(set.count * set.tile_bytes());
    for (size_t i = 0; i < set.pixels.size(); i++)
        set.pixels[i] = static_cast<uint8_t>(i * 31 / 7);
    // Read-only, so that no save of the run replaces them (nor lists them); an
    // earlier run's in the same scratch directory are written again.
    chmod("big.mp", 0644);
    chmod("big.tl", 0644);
    return file_replace("big.mp", map_encode_data(map)) == 0 &&
           file_replace("big.tl", tile_list_encode_data(set)) == 0 && chmod("big.mp", 0444) == 0 &&
           chmod("big.tl", 0444) == 0;
}

// --- invariants ------------------------------------------------------------

long checks = 0;
std::map<std::string, long> fronts; // how often each screen took the front

// "" when the editing state is sound, else what is wrong.
// What the run reached, for its report.
int most_tiles = 1, largest_map = 0;
std::map<int, bool> tile_sizes;

std::string broken_invariant()
{
    most_tiles = std::max(most_tiles, numtiles);
    largest_map = std::max(largest_map, mapsize_x * mapsize_y);
    tile_sizes[tilesize_x * 100 + tilesize_y] = true;
    char why[160];
    auto bad = [&](const char *fmt, int a, int b) {
        std::snprintf(why, sizeof why, fmt, a, b);
        return std::string(why);
    };
    if (mapsize_x < MAP_MIN || mapsize_x > MAP_MAX || mapsize_y < MAP_MIN || mapsize_y > MAP_MAX)
        return bad("map size %d x %d", mapsize_x, mapsize_y);
    if (tilesize_x < TILE_MIN || tilesize_x > TILE_MAX || tilesize_y < TILE_MIN ||
        tilesize_y > TILE_MAX)
        return bad("tile size %d x %d", tilesize_x, tilesize_y);
    if (numtiles < 1 || numtiles > MAX_TILES)
        return bad("numtiles %d%.0d", numtiles, 0);
    if (curtile < 1 || curtile > numtiles)
        return bad("curtile %d of %d", curtile, numtiles);
    if (xchosen < 0 || xchosen >= mapsize_x || ychosen < 0 || ychosen >= mapsize_y)
        return bad("selected cell (%d, %d) outside the map", xchosen, ychosen);
    if (highlight == -1 &&
        (highlight_x1 < 0 || highlight_y1 < 0 || highlight_x2 >= mapsize_x ||
         highlight_y2 >= mapsize_y || highlight_x1 > highlight_x2 || highlight_y1 > highlight_y2))
        return bad("block from (%d, %d) outside the map or reversed", highlight_x1, highlight_y1);
    if (curdepth < 0 || curdepth > 9)
        return bad("plane %d%.0d", curdepth, 0);
    // The view may start beyond a map loaded smaller (the panel is empty until
    // it is scrolled back), but never before the first cell.
    if (curmap_x < 1 || curmap_x > MAP_MAX || curmap_y < 1 || curmap_y > MAP_MAX)
        return bad("view starts at (%d, %d)", curmap_x, curmap_y);
    if (grid != 0 && grid != 1)
        return bad("grid %d%.0d", grid, 0);
    if (current_open != 0 && current_open != -1)
        return bad("current_open %d%.0d", current_open, 0);
    if (frm1_clipfilled &&
        (frm1_clipw < 0 || frm1_clipw >= CLIP_MAX || frm1_cliph < 0 || frm1_cliph >= CLIP_MAX))
        return bad("clipboard extent %d x %d", frm1_clipw, frm1_cliph);
    if (frm1_mode < FRM1_NORMAL || frm1_mode >= FRM1_MODES)
        return bad("painting mode %d%.0d", frm1_mode, 0);
    if (frm1_mode == FRM1_RANDOM && !frm1_clipfilled)
        return bad("random mode with nothing copied%.0d%.0d", 0, 0);
    static_assert(FRM1_MODES == 4, "a title for each painting mode");
    static const char *const titles[FRM1_MODES] = {"Gridloom", "Gridloom - Random",
                                                   "Gridloom - Edges 16", "Gridloom - Edges 47"};
    if (script::window_title() != titles[frm1_mode])
        return "window title \"" + script::window_title() + "\" in mode " +
               std::to_string(frm1_mode);
    if (curcol_lb < 0 || curcol_lb > 255 || curcol_rb < 0 || curcol_rb > 255)
        return bad("drawing colours %d, %d", curcol_lb, curcol_rb);
    const size_t bytes = static_cast<size_t>(tilesize_x) * tilesize_y;
    for (int i = 1; i <= numtiles; i++) {
        if (!tile_array[i])
            return bad("tile %d of %d has no image", i, numtiles);
        if (malloc_usable_size(tile_array[i]) < bytes)
            return bad("tile %d's image is smaller than %d bytes", i, static_cast<int>(bytes));
    }
    return "";
}

// --- undoing everything -----------------------------------------------------

// The editing state the history can give back: every cell and the map size,
// the tile set, the palette.
struct Edited {
    MapData map;
    TileSetData tiles;
    PALETTE pal;
};

Edited edited_now()
{
    Edited e;
    map_snapshot_all(e.map);
    tiles_snapshot(e.tiles);
    palette_snapshot(e.pal);
    return e;
}

// "" when the same, else what differs.
std::string edited_difference(const Edited &a, const Edited &b)
{
    if (a.map.width != b.map.width || a.map.height != b.map.height)
        return "the map size";
    for (size_t i = 0; i < a.map.cells.size(); i++) {
        const MapCell &p = a.map.cells[i], &q = b.map.cells[i];
        if (std::memcmp(p.plane, q.plane, sizeof p.plane) != 0 ||
            std::memcmp(p.flag, q.flag, sizeof p.flag) != 0 ||
            std::memcmp(p.value, q.value, sizeof p.value) != 0 ||
            std::memcmp(p.string, q.string, sizeof p.string) != 0)
            return "cell " + std::to_string(i / MAP_MAX) + "," + std::to_string(i % MAP_MAX);
    }
    if (a.tiles.count != b.tiles.count || a.tiles.width != b.tiles.width ||
        a.tiles.height != b.tiles.height || a.tiles.pixels != b.tiles.pixels)
        return "the tile set";
    for (int i = 0; i < PAL_SIZE; i++)
        if (a.pal[i].r != b.pal[i].r || a.pal[i].g != b.pal[i].g || a.pal[i].b != b.pal[i].b)
            return "palette entry " + std::to_string(i);
    return "";
}

unsigned long seed = 1;
std::string scratch_dir;
size_t steps_undone = 0, histories_checked = 0;

// Undoing every step since the map screen last started gives back the state it
// started with, and redoing them all the state before the undoing (a visit of a
// screen that the run ended in counts as kept). Not when old steps were dropped
// for the bounds.
void check_history(const Edited &start, const char *when)
{
    history_commit();
    if (history_dropped() != 0)
        return;
    const Edited end = edited_now();
    const size_t steps = history_done();
    auto fail = [&](const std::string &why) {
        std::fprintf(stderr, "monkey: seed %lu, event %ld, %s: %s\n", seed, events_made, when,
                     why.c_str());
        std::fprintf(stderr, "  kept: %s\n", scratch_dir.c_str());
        std::fflush(stderr);
        _exit(1);
    };
    for (size_t i = 0; i < steps; i++)
        if (history_undo() <= 0)
            fail("step " + std::to_string(i + 1) + " of " + std::to_string(steps) +
                 " could not be undone");
    std::string why = edited_difference(edited_now(), start);
    if (!why.empty())
        fail(std::to_string(steps) + " steps undone, but " + why + " differs from the start");
    for (size_t i = 0; i < steps; i++)
        if (history_redo() <= 0)
            fail("step " + std::to_string(i + 1) + " could not be redone");
    why = edited_difference(edited_now(), end);
    if (!why.empty())
        fail(std::to_string(steps) + " steps redone, but " + why + " differs");
    steps_undone += steps;
    histories_checked++;
}
std::vector<std::string> recent; // the last screens in front, oldest first

void check(const char *when)
{
    checks++;
    std::string why = broken_invariant();
    if (why.empty())
        return;
    std::fprintf(stderr, "monkey: seed %lu, event %ld, %s (%s): %s\n", seed, events_made, when,
                 script::context().c_str(), why.c_str());
    std::fprintf(stderr, "  screens before:");
    for (const std::string &c : recent)
        std::fprintf(stderr, " %s;", c.c_str());
    std::fprintf(stderr, "\n  kept: %s\n", scratch_dir.c_str());
    std::fflush(stderr);
    _exit(1);
}

// --- the run ---------------------------------------------------------------

std::atomic<long> progress{0};

// Ends the run when no input has been taken for 30 s: a loop that no longer
// polls, or one that waits for something no input gives.
void watchdog()
{
    long seen = -1;
    int idle = 0;
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        long now = progress.load();
        idle = now == seen ? idle + 1 : 0;
        seen = now;
        if (idle >= 30) {
            std::fprintf(stderr, "monkey: seed %lu, event %ld: no input taken for 30 s (hung)\n",
                         seed, events_made);
            std::fflush(stderr);
            _exit(2);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    events_wanted = argc > 1 ? std::atol(argv[1]) : 1000000;
    seed = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1;
    std::string scratch = argc > 3 ? argv[3] : make_temp_dir();
    rng.seed(seed);
    scratch_dir = scratch;

    // Every drive inside the scratch directory, so nothing is saved elsewhere.
    const char *subs[] = {"/a", "/c", "/d", "/e"};
    for (const char *s : subs)
        mkdir((scratch + s).c_str(), 0755);
    if (chdir((scratch + "/c").c_str()) != 0 || initialize() != 0) {
        std::fprintf(stderr, "monkey: cannot start in %s\n", scratch.c_str());
        return 1;
    }
    dos_init_roots(scratch + "/a", scratch + "/c", scratch + "/d", scratch + "/e", scratch + "/c");
    C_DRIVE = change_drive(3);
    D_DRIVE = change_drive(4);
    E_DRIVE = change_drive(5);
    dos_setdrive(3);
    orig_path = dos_getcwd_native();
    if (!make_big_files()) {
        std::fprintf(stderr, "monkey: cannot write the large files in %s\n", scratch.c_str());
        return 1;
    }

    std::string last_context = script::context();
    script::set_context_watch([&](const std::string &now) {
        if (now == "map screen")
            map_loop_turns++;
        if (now != last_context) {
            fronts[now]++;
            recent.push_back(now + " map " + std::to_string(mapsize_x) + "x" +
                             std::to_string(mapsize_y) + " sel " + std::to_string(xchosen) + "," +
                             std::to_string(ychosen));
            if (recent.size() > 8)
                recent.erase(recent.begin());
            check("a screen took the front");
            last_context = now;
        }
    });
    script::set_refill([] {
        progress++;
        if (events_made >= events_wanted)
            return; // the run ends where it stands
        if (script::context() == "map screen") {
            check("between events");
            // A large load only from the map screen's own loop, which takes the
            // front again on every turn (a message box or menu over it does not).
            if (big_load_probe && map_loop_turns >= BIG_LOAD_PROBE_TURNS) {
                big_load_probe = false;
                big_load();
                return;
            }
            big_load_probe = false;
            if (pick(1000) < BIG_LOAD_PERMILLE) {
                big_load_probe = true;
                map_loop_turns = 0;
                script::wait(BIG_LOAD_PROBE_TURNS + 1);
                return;
            }
        }
        big_load_probe = false;
        for (int i = 0; i < 64 && events_made < events_wanted; i++)
            one_event();
    });
    std::thread(watchdog).detach();

    auto started = std::chrono::steady_clock::now();
    long quits = 0;
    Edited start;
    for (;;) {
        // The map screen clears every cell as it starts: the history starts there.
        clear_all_cells();
        history_clear();
        start = edited_now();
        try {
            frm1_handle();
        } catch (const ScriptExhausted &) {
            break;
        }
        quits++;
        check("after quitting");
        check_history(start, "after quitting");
        frm1_quitflag = false;
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    check("at the end");

    check_history(start, "at the end");

    std::printf("monkey: seed %lu, %ld events in %.1f s (%.0f events/s), %ld checks, %ld quits\n",
                seed, events_made, seconds, events_made / seconds, checks, quits);
    for (const auto &f : fronts)
        std::printf("  %-22s in front %ld times\n", f.first.c_str(), f.second);
    int saved = 0;
    for (const char *drive : {"A:\\*.*", "C:\\*.*", "D:\\*.*", "E:\\*.*"})
        for (const DosEntry &e : dos_search(drive, DOS_A_HIDDEN))
            saved += e.attrib != DOS_A_SUBDIR;
    std::printf("  reached: %d tiles, %zu tile sizes, maps up to %d cells, %d files saved\n",
                most_tiles, tile_sizes.size(), largest_map, saved);
    std::printf("  undone and redone: %zu steps in %zu histories, each back to its start\n",
                steps_undone, histories_checked);
    return 0;
}
