// The recovery copy: its files read back what was written, damaged copies are
// refused and moved aside, the start-up question restores or sets aside, the
// tick writes when due and never when idle, two editors keep to their own
// folders, and a writer killed at any moment leaves a whole older or newer state.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "app/recovery.h"
#include "formats/state_dir.h"
#include "model/changes.h"
#include "model/recovery_files.h"
#include "model/snapshot.h"
#include "model/state.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "screens/frm1.h"
#include "scripted_platform.h"
#include "test_support.h"

namespace
{

const char QUESTION[] = "Unsaved Work From Last Time Was Found.  Recover It?";
const char DAMAGED[] = "Unsaved Work From Last Time Is Damaged!  It Was Moved Aside.";

// A state whose every part carries the tag: a cell, a tile's pixels, a colour.
RecoveryState tagged_state(int tag, int tiles = 3)
{
    RecoveryState s;
    s.map.width = 20 + tag % 100;
    s.map.height = 30;
    s.map.cells.resize(size_t(MAP_MAX) * MAP_MAX);
    for (MapCell &c : s.map.cells)
        clear_cell(c);
    s.map.cells[5 * MAP_MAX + 6].plane[3] = 1000 + tag; // above 255: no map file holds it
    s.map.cells[191 * MAP_MAX + 191].value[25] = -tag;  // beyond the size in use
    std::strcpy(s.map.cells[7].string, "hi there");
    s.tiles.count = tiles;
    s.tiles.width = 8;
    s.tiles.height = 16;
    s.tiles.pixels.assign(size_t(tiles) * 8 * 16, uint8_t(tag));
    std::memcpy(s.pal, default_palette, sizeof s.pal);
    s.pal[7].r = uint8_t(tag % 64);
    s.info.drive = 3;
    s.info.dir = "/tmp";
    s.info.curtile = 2;
    s.info.curdepth = 4;
    s.info.names = {{"map", "odd name%\n.mp"}, {"empty", ""}};
    return s;
}

// The tag each part of a state read back carries (-1 for a part of no tag).
void tags_of(const RecoveryState &s, int &map, int &tiles, int &pal)
{
    map = s.map.cells[5 * MAP_MAX + 6].plane[3] - 1000;
    tiles = s.tiles.pixels.empty() ? -1 : s.tiles.pixels[0];
    pal = s.pal[7].r;
}

int write_state(const std::string &dir, const RecoveryState &s, RecoveryManifest &m)
{
    RecoveryParts parts;
    recovery_encode_parts(s, parts);
    m.info = s.info;
    return recovery_write(dir, parts, m);
}

class RecoveryTest : public ::testing::Test
{
  protected:
    std::string old_state, state, root, start;
    void SetUp() override
    {
        old_state = std::getenv("XDG_STATE_HOME");
        state = make_temp_dir();
        setenv("XDG_STATE_HOME", state.c_str(), 1);
        root = state + "/gridloom/recovery";
        start = start_editor_in_temp_dir();
        changes_reset();
        recovery_set_clock(nullptr);
    }
    void TearDown() override
    {
        recovery_finish();
        recovery_set_clock(nullptr);
        plat_set_tick(nullptr);
        setenv("XDG_STATE_HOME", old_state.c_str(), 1);
    }
    // A copy in the first folder, as an editor killed with this state leaves it.
    void leave_copy(const RecoveryState &s, bool unsaved = true)
    {
        ASSERT_TRUE(state_make_dirs(root));
        RecoveryManifest m;
        for (int p = 0; p < RECOVERY_PARTS; p++)
            m.saved_hash[p] = unsaved ? 1 : 0;
        RecoveryParts parts;
        recovery_encode_parts(s, parts);
        if (!unsaved)
            for (int p = 0; p < RECOVERY_PARTS; p++)
                m.saved_hash[p] = parts.hash[p];
        m.info = s.info;
        ASSERT_EQ(recovery_write(root, parts, m), 0);
    }
    // Runs the start-up with the message boxes answered by key; the texts the
    // boxes showed are collected.
    std::vector<std::string> start_answering(int scancode, int ascii)
    {
        std::vector<std::string> shown;
        script::reset();
        script::set_refill([&] {
            for (const char *t : {QUESTION, DAMAGED})
                if (box_shows(t))
                    shown.push_back(t);
            if (shown.size() < 3)
                script::tap(scancode, ascii);
        });
        recovery_start(start);
        script::set_refill(nullptr);
        return shown;
    }
    std::vector<std::string> aside(const char *where) { return state_list(root + "/" + where); }
};

TEST_F(RecoveryTest, PartsAndStateFileReadBackWhatWasWritten)
{
    RecoveryState s = tagged_state(9, 300); // more tiles than a tile list file holds
    RecoveryManifest m;
    ASSERT_TRUE(state_make_dirs(root));
    ASSERT_EQ(write_state(root, s, m), 0);
    RecoveryState back;
    RecoveryManifest mb;
    ASSERT_EQ(recovery_read(root, back, mb), RECOVERY_FOUND);
    EXPECT_EQ(back.map.width, s.map.width);
    EXPECT_EQ(back.map.height, 30);
    EXPECT_EQ(std::memcmp(back.map.cells.data(), s.map.cells.data(),
                          s.map.cells.size() * sizeof(MapCell)),
              0);
    EXPECT_EQ(back.tiles.count, 300);
    EXPECT_EQ(back.tiles.pixels, s.tiles.pixels);
    EXPECT_EQ(std::memcmp(back.pal, s.pal, sizeof s.pal), 0);
    EXPECT_EQ(back.info.curdepth, 4);
    EXPECT_EQ(back.info.names, s.info.names);
    EXPECT_TRUE(mb.any_unsaved());

    // Only the parts that changed are written again.
    std::vector<std::string> before = state_list(root);
    s.pal[1].g = 33;
    ASSERT_EQ(write_state(root, s, m), 0);
    std::vector<std::string> after = state_list(root);
    EXPECT_EQ(before.size(), after.size());
    EXPECT_EQ(m.part_file[RECOVERY_MAP], mb.part_file[RECOVERY_MAP]);
    EXPECT_EQ(m.part_file[RECOVERY_TILES], mb.part_file[RECOVERY_TILES]);
    EXPECT_NE(m.part_file[RECOVERY_PALETTE], mb.part_file[RECOVERY_PALETTE]);
    EXPECT_FALSE(std::find(after.begin(), after.end(), mb.part_file[RECOVERY_PALETTE]) !=
                 after.end());
}

TEST_F(RecoveryTest, DamagedCopiesAreRefusedMovedAsideAndTheEditorStarts)
{
    struct Case {
        const char *what;
        std::function<void(const std::string &dir, const RecoveryManifest &m)> spoil;
    };
    const Case cases[] = {
        {"a part cut short",
         [](const std::string &d, const RecoveryManifest &m) {
             std::string p = d + "/" + m.part_file[RECOVERY_MAP];
             ASSERT_EQ(truncate(p.c_str(), 1000), 0);
         }},
        {"a part grown (oversized)",
         [](const std::string &d, const RecoveryManifest &m) {
             std::string p = d + "/" + m.part_file[RECOVERY_TILES];
             write_file(p, read_file(p) + std::string(100, 'x'));
         }},
        {"a foreign file as a part",
         [](const std::string &d, const RecoveryManifest &m) {
             write_file(d + "/" + m.part_file[RECOVERY_PALETTE],
                        "V100PALETTE" + std::string(768, 1));
         }},
        {"one byte changed",
         [](const std::string &d, const RecoveryManifest &m) {
             std::string p = d + "/" + m.part_file[RECOVERY_TILES];
             std::string b = read_file(p);
             b[40] ^= 1;
             write_file(p, b);
         }},
        {"a part missing",
         [](const std::string &d, const RecoveryManifest &m) {
             unlink((d + "/" + m.part_file[RECOVERY_MAP]).c_str());
         }},
        {"the state file cut short",
         [](const std::string &d, const RecoveryManifest &) {
             std::string p = d + "/state";
             write_file(p, read_file(p).substr(0, 60));
         }},
        {"a foreign state file",
         [](const std::string &d, const RecoveryManifest &) {
             write_file(d + "/state", "\x89PNG\r\n");
         }},
        {"an oversized state file",
         [](const std::string &d, const RecoveryManifest &) {
             write_file(d + "/state", std::string(200000, 'a'));
         }},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        start_editor_in_temp_dir();
        leave_copy(tagged_state(5));
        RecoveryState s;
        RecoveryManifest m;
        ASSERT_EQ(recovery_read(root, s, m), RECOVERY_FOUND);
        c.spoil(root, m);
        ASSERT_EQ(recovery_read(root, s, m), RECOVERY_DAMAGED);

        std::vector<std::string> shown = start_answering(KEY_ENTER, 13);
        EXPECT_EQ(shown, std::vector<std::string>{DAMAGED});
        // Nothing restored; the copy's files are in damaged/, none left behind.
        EXPECT_EQ(numtiles, 1);
        EXPECT_EQ(tilesize_x, 32);
        EXPECT_FALSE(read_file(root + "/state").size());
        n++;
        std::vector<std::string> moved = aside("damaged");
        ASSERT_EQ(moved.size(), size_t(std::min(n, 5)));
        EXPECT_FALSE(state_list(root + "/damaged/" + moved.back()).empty());
        for (const std::string &f : state_list(root))
            EXPECT_TRUE(f == "lock" || f == "damaged" || f == "previous") << f;
        recovery_finish();
    }
}

TEST_F(RecoveryTest, YesRestoresTheWorkAndNoSetsItAside)
{
    RecoveryState s = tagged_state(12, 5);
    s.info.dir = start;
    leave_copy(s);
    std::string last_name = "before";
    recovery_watch_name("map", &last_name);
    std::vector<std::string> shown = start_answering(KEY_ENTER, 13); // Yes
    recovery_watch_name("map", nullptr);
    EXPECT_EQ(shown, std::vector<std::string>{QUESTION});
    EXPECT_EQ(last_name, "odd name%\n.mp");
    EXPECT_EQ(numtiles, 5);
    EXPECT_EQ(tilesize_x, 8);
    EXPECT_EQ(tilesize_y, 16);
    EXPECT_EQ(tile_array[5][0], 12);
    EXPECT_EQ(curtile, 2);
    EXPECT_EQ(curdepth, 4);
    EXPECT_EQ(global_pal[7].r, 12);
    EXPECT_EQ(script::shown_palette()[7].r, 12);
    EXPECT_EQ(dos_getcwd_native(), start);
    // The map goes in after the map screen's start-up clear.
    clear_all_cells();
    recovery_restore_map();
    EXPECT_EQ(mapsize_x, s.map.width);
    EXPECT_EQ(mapinfo[5][6].plane[3], 1012);
    EXPECT_EQ(mapinfo[191][191].value[25], -12);
    EXPECT_STREQ(mapinfo[0][7].string, "hi there");
    // The copy stays the running editor's own until a clean quit.
    EXPECT_TRUE(recovery_held(root));
    recovery_finish();
    EXPECT_EQ(aside("previous").size(), 1u);

    // No: nothing restored, the copy in previous/.
    start_editor_in_temp_dir();
    leave_copy(tagged_state(13));
    shown = start_answering(KEY_ESC, 27);
    EXPECT_EQ(shown, std::vector<std::string>{QUESTION});
    EXPECT_EQ(numtiles, 1);
    EXPECT_EQ(curdepth, 0);
    clear_all_cells();
    recovery_restore_map();
    EXPECT_EQ(mapinfo[5][6].plane[3], 0);
    std::vector<std::string> prev = aside("previous");
    ASSERT_EQ(prev.size(), 2u);
    RecoveryState back;
    RecoveryManifest m;
    ASSERT_EQ(recovery_read(root + "/previous/" + prev.back(), back, m), RECOVERY_FOUND);
    int a, b, c;
    tags_of(back, a, b, c);
    EXPECT_EQ(a, 13);

    // A copy whose work is all saved asks nothing and goes to previous/ too.
    recovery_finish();
    start_editor_in_temp_dir();
    leave_copy(tagged_state(14), false);
    EXPECT_TRUE(start_answering(KEY_ENTER, 13).empty());
    EXPECT_EQ(numtiles, 1);
    EXPECT_EQ(aside("previous").size(), 3u);
}

long long fake_now = 0;
long long fake_clock()
{
    return fake_now;
}

TEST_F(RecoveryTest, TheTickWritesAfterASecondOfRestOrThirtyOfWorkAndNeverWhenIdle)
{
    fake_now = 100000;
    recovery_set_clock(fake_clock);
    recovery_start(start);
    const unsigned long base = recovery_snapshots();
    // Idle with nothing changed: nothing asked for, nothing taken.
    for (int i = 0; i < 100; i++, fake_now += 1000)
        EXPECT_EQ(recovery_tick(false), -1);
    EXPECT_EQ(recovery_snapshots() - base, 0u);

    // A change, then rest: one wake-up a second later, then nothing again.
    mapinfo[1][1].plane[0] = 3;
    changes_note(PART_MAP);
    EXPECT_EQ(recovery_tick(false), RECOVERY_IDLE_MS);
    fake_now += 400;
    EXPECT_EQ(recovery_tick(false), RECOVERY_IDLE_MS - 400);
    fake_now += 600;
    EXPECT_EQ(recovery_tick(false), -1);
    EXPECT_EQ(recovery_snapshots() - base, 1u);
    recovery_wait_writer();
    RecoveryState s;
    RecoveryManifest m;
    ASSERT_EQ(recovery_read(root, s, m), RECOVERY_FOUND);
    EXPECT_EQ(s.map.cells[1 * MAP_MAX + 1].plane[0], 3);
    EXPECT_TRUE(m.unsaved[RECOVERY_MAP]);
    EXPECT_FALSE(m.unsaved[RECOVERY_TILES]);
    EXPECT_FALSE(m.unsaved[RECOVERY_PALETTE]);

    // Input alone (the pointer moved, nothing changed) asks for nothing.
    for (int i = 0; i < 100; i++, fake_now += 100)
        EXPECT_EQ(recovery_tick(true), -1);
    EXPECT_EQ(recovery_snapshots() - base, 1u);

    // A change, then input every 100 ms without a pause: the write waits for
    // rest, but comes after 30 s all the same.
    changes_note(PART_TILES);
    for (int t = 0; t < RECOVERY_WORK_MS; t += 100, fake_now += 100)
        EXPECT_GT(recovery_tick(true), 0);
    EXPECT_EQ(recovery_snapshots() - base, 1u);
    EXPECT_EQ(recovery_tick(true), -1);
    EXPECT_EQ(recovery_snapshots() - base, 2u);

    // A save is noted at once: the copy then holds no unsaved work, and the
    // undo of the change back to the saved content is not unsaved either.
    recovery_wait_writer();
    changes_saved(PART_MAP);
    recovery_tick(false);
    EXPECT_EQ(recovery_snapshots() - base, 3u);
    recovery_wait_writer();
    ASSERT_EQ(recovery_read(root, s, m), RECOVERY_FOUND);
    EXPECT_FALSE(m.any_unsaved());
    mapinfo[1][1].plane[0] = 4;
    changes_note(PART_MAP);
    recovery_flush();
    ASSERT_EQ(recovery_read(root, s, m), RECOVERY_FOUND);
    EXPECT_TRUE(m.unsaved[RECOVERY_MAP]);
    mapinfo[1][1].plane[0] = 3;
    changes_note(PART_MAP);
    recovery_flush();
    ASSERT_EQ(recovery_read(root, s, m), RECOVERY_FOUND);
    EXPECT_FALSE(m.any_unsaved());

    // A clean quit: the copy to previous/, of which the last 5 are kept.
    recovery_finish();
    EXPECT_EQ(aside("previous").size(), 1u);
    EXPECT_FALSE(recovery_held(root));
    for (int i = 0; i < 6; i++) {
        recovery_start(start);
        curdepth = i; // the state file changes, so a copy is written
        mapinfo[2][2].plane[0] = 10 + i;
        changes_note(PART_MAP);
        recovery_flush();
        recovery_finish();
    }
    EXPECT_EQ(aside("previous").size(), 5u);
}

long long stepping_now = 0;
long long stepping_clock()
{
    return stepping_now += 17; // a frame a step
}

// The whole chain on the map screen: a paint is a step of the undo history, which
// moves the map's change counter; the platform's tick sees it and, once the
// person has rested a second, the copy holds the painted cell.
TEST_F(RecoveryTest, APaintOnTheMapScreenIsInTheCopyAfterASecondOfRest)
{
    recovery_set_clock(stepping_clock);
    recovery_start(start);
    const unsigned long base = recovery_snapshots();
    grid = 1;
    frm1_init();
    clear_all_cells();
    frm1_draw();
    xchosen = ychosen = 0;
    frm1_edit_reset();
    script::reset();
    script::tap(KEY_SPACE, ' ');
    script::wait(30);
    try {
        while (!frm1_quitflag) {
            plat_poll();
            frm1_pass();
        }
    } catch (const ScriptExhausted &) {
    }
    EXPECT_EQ(mapinfo[0][0].plane[0], 1);
    EXPECT_EQ(recovery_snapshots() - base, 0u); // half a second: not yet
    script::reset();
    script::wait(40);
    try {
        while (!frm1_quitflag) {
            plat_poll();
            frm1_pass();
        }
    } catch (const ScriptExhausted &) {
    }
    EXPECT_EQ(recovery_snapshots() - base, 1u);
    recovery_wait_writer();
    frm1_close();
    RecoveryState s;
    RecoveryManifest m;
    ASSERT_EQ(recovery_read(root, s, m), RECOVERY_FOUND);
    EXPECT_EQ(s.map.cells[0].plane[0], 1);
    EXPECT_TRUE(m.unsaved[RECOVERY_MAP]);
}

TEST_F(RecoveryTest, NothingChangedWritesNoCopy)
{
    recovery_start(start);
    const unsigned long base = recovery_snapshots();
    // A change back to the start state: a copy is taken, nothing written.
    changes_note(PART_ALL);
    recovery_tick(false);
    recovery_flush();
    EXPECT_GE(recovery_snapshots() - base, 1u);
    EXPECT_FALSE(read_file(root + "/state").size());
    recovery_finish();
    EXPECT_TRUE(aside("previous").empty());
}

TEST_F(RecoveryTest, TwoEditorsAtOnceKeepToTheirOwnFolders)
{
    // The first editor runs and holds unsaved work in its folder.
    leave_copy(tagged_state(21));
    RecoverySlot first;
    ASSERT_TRUE(recovery_claim(root, first));
    EXPECT_EQ(first.dir, root);

    // A second one started meanwhile: a folder of its own, no question.
    std::vector<std::string> shown = start_answering(KEY_ENTER, 13);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(recovery_dir(), root + "/editor-2");
    EXPECT_EQ(numtiles, 1);
    mapinfo[0][0].plane[0] = 9;
    changes_note(PART_MAP);
    recovery_flush();
    recovery_finish();
    // The first editor's copy is as it was; the second one's quit moved only its own.
    RecoveryState s;
    RecoveryManifest m;
    ASSERT_EQ(recovery_read(root, s, m), RECOVERY_FOUND);
    int a, b, c;
    tags_of(s, a, b, c);
    EXPECT_EQ(a, 21);
    EXPECT_EQ(aside("previous").size(), 1u);

    // A third claim while the first still runs: not the first's folder either.
    RecoverySlot third;
    ASSERT_TRUE(recovery_claim(root, third));
    EXPECT_NE(third.dir, root);
    recovery_release(third);
    recovery_release(first);
    // Once the first has gone, its copy is offered.
    EXPECT_EQ(start_answering(KEY_ESC, 27), std::vector<std::string>{QUESTION});
}

TEST_F(RecoveryTest, WithNoHomeTheCopyLivesInTheStartFolder)
{
    std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    unsetenv("XDG_STATE_HOME");
    unsetenv("HOME");
    recovery_start(start);
    EXPECT_EQ(recovery_dir(), start + "/.gridloom-recovery");
    recovery_finish();
    setenv("HOME", old_home.c_str(), 1);
}

// A writer killed at random moments, 200 times, over a large map and 255 tiles:
// every start after finds the older or the newer complete state.
TEST_F(RecoveryTest, KilledDuringWritesLeavesAWholeOlderOrNewerState)
{
    ASSERT_TRUE(state_make_dirs(root));
    RecoveryParts parts[2];
    for (int k = 0; k < 2; k++) {
        RecoveryState s = tagged_state(k + 1, 255);
        s.map.width = s.map.height = MAP_MAX;
        s.tiles.width = s.tiles.height = 32;
        s.tiles.pixels.assign(size_t(255) * 32 * 32, uint8_t(k + 1));
        recovery_encode_parts(s, parts[k]);
    }
    std::mt19937 rng(21);
    int found = 0;
    for (int round = 0; round < 200; round++) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // As a new start would: take the copy there, then write on.
            RecoveryState s;
            RecoveryManifest m;
            if (recovery_read(root, s, m) != RECOVERY_FOUND)
                m = RecoveryManifest();
            recovery_tidy(root, m.generation ? &m : nullptr);
            for (int k = round;; k++)
                recovery_write(root, parts[k % 2], m);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(rng() % 40000));
        kill(child, SIGKILL);
        int status;
        waitpid(child, &status, 0);

        RecoveryState s;
        RecoveryManifest m;
        RecoveryRead r = recovery_read(root, s, m);
        ASSERT_NE(r, RECOVERY_DAMAGED) << "round " << round;
        if (r == RECOVERY_NONE)
            continue; // killed before the first state file was in place
        found++;
        int a, b, c;
        tags_of(s, a, b, c);
        ASSERT_TRUE(a == 1 || a == 2) << "round " << round;
        ASSERT_EQ(b, a) << "round " << round << ": tiles of another state";
        ASSERT_EQ(c, a) << "round " << round << ": palette of another state";
    }
    EXPECT_GT(found, 150);
}

} // namespace

// A save is taken as saved only for a part that has not changed since: a copy
// that comes a retry after the save (the writer was busy) must not record a
// later change as what the file holds.
TEST_F(RecoveryTest, AChangeAfterASaveIsNeverTakenForSaved)
{
    changes_reset();
    changes_saved(PART_MAP | PART_TILES);
    EXPECT_EQ(recovery_still_saved(PART_MAP | PART_TILES), PART_MAP | PART_TILES);
    changes_note(PART_MAP); // a paint after the save, before the copy
    EXPECT_EQ(recovery_still_saved(PART_MAP | PART_TILES), PART_TILES);
    changes_saved(PART_MAP); // saved again
    EXPECT_EQ(recovery_still_saved(PART_MAP), PART_MAP);
    changes_reset();
}

// The map part keeps only the cells in use (a map of tiles alone: 44 bytes a
// cell, not 186), encoded alike from a plain copy and from the map's own
// columns; copies of the earlier whole-cell form are still read; damaged
// records are refused.
TEST_F(RecoveryTest, TheMapPartKeepsTheCellsInUseAndReadsTheEarlierForm)
{
    MapData map;
    map.width = map.height = MAP_MAX;
    map.cells.resize(size_t(MAP_MAX) * MAP_MAX);
    for (size_t i = 0; i < map.cells.size(); i++) {
        clear_cell(map.cells[i]);
        for (int k = 0; k < NUM_PLANES; k++)
            map.cells[i].plane[k] = int32_t(1 + (i + size_t(k)) % 255);
    }
    map.cells[77].flag[3] = 'D';
    map.cells[78].value[20] = -5;
    std::strcpy(map.cells[MAP_MAX * MAP_MAX - 1].string, "last");
    uint64_t hash = 0, live_hash = 0;
    const std::vector<uint8_t> part = recovery_encode_map(map, &hash);
    EXPECT_LT(part.size(), size_t(45) * MAP_MAX * MAP_MAX);
    ASSERT_EQ(map_apply(map), 0);
    const MapCell *columns[MAP_MAX];
    for (int x = 0; x < MAP_MAX; x++)
        columns[x] = mapinfo[x];
    EXPECT_EQ(recovery_encode_map_columns(MAP_MAX, MAP_MAX, columns, &live_hash), part);
    EXPECT_EQ(live_hash, hash);
    MapData back;
    ASSERT_TRUE(recovery_decode_map(part, back));
    ASSERT_EQ(back.cells.size(), map.cells.size());
    EXPECT_EQ(std::memcmp(back.cells.data(), map.cells.data(), map.cells.size() * sizeof(MapCell)),
              0);
    MapData cleared;
    cleared.width = cleared.height = 64;
    EXPECT_LT(recovery_encode_map(cleared, nullptr).size(), size_t(64));

    // The earlier form: version 1, every cell whole (plane words, flags, value
    // words, string), sealed by the same check sum.
    auto put32 = [](std::vector<uint8_t> &b, uint32_t v) {
        for (int k = 0; k < 4; k++)
            b.push_back(uint8_t(v >> (8 * k)));
    };
    std::vector<uint8_t> old = {'G', 'L', 'R', 'E', 'C', 'O', 'V', 'R'};
    put32(old, 1); // the map
    put32(old, 1); // version 1
    put32(old, uint32_t(8 + map.cells.size() * 186));
    put32(old, 0);
    put32(old, MAP_MAX);
    put32(old, MAP_MAX);
    for (const MapCell &c : map.cells) {
        for (int32_t v : c.plane)
            put32(old, uint32_t(v));
        old.insert(old.end(), c.flag, c.flag + NUM_FLAGS);
        for (int32_t v : c.value)
            put32(old, uint32_t(v));
        old.insert(old.end(), c.string, c.string + STRING_BYTES);
    }
    const uint64_t sum = recovery_hash(old.data(), old.size());
    put32(old, uint32_t(sum));
    put32(old, uint32_t(sum >> 32));
    MapData from_old;
    ASSERT_TRUE(recovery_decode_map(old, from_old));
    EXPECT_EQ(
        std::memcmp(from_old.cells.data(), map.cells.data(), map.cells.size() * sizeof(MapCell)),
        0);

    // Records out of order, and one past the cell's end, resealed: refused.
    auto reseal = [](std::vector<uint8_t> b) {
        const uint64_t h = recovery_hash(b.data(), b.size() - 8);
        for (int k = 0; k < 8; k++)
            b[b.size() - 8 + size_t(k)] = uint8_t(h >> (8 * k));
        return b;
    };
    std::vector<uint8_t> swapped = part;
    const size_t first = 24 + 8, record = 4 * 11; // two records of ten plane words
    std::swap_ranges(swapped.begin() + long(first), swapped.begin() + long(first + record),
                     swapped.begin() + long(first + record));
    EXPECT_FALSE(recovery_decode_map(reseal(swapped), back));
    std::vector<uint8_t> long_count = part;
    long_count[first + 3] = 48; // 48 words from word 0
    EXPECT_FALSE(recovery_decode_map(reseal(long_count), back));
}

// After a change to the tile set alone, the copy writes the tiles again and
// keeps the map's part file as it was.
TEST_F(RecoveryTest, AChangeToOnePartWritesThatPartAlone)
{
    recovery_start(start);
    mapinfo[3][4].plane[1] = 9;
    changes_note(PART_MAP);
    recovery_flush();
    RecoveryManifest m1, m2;
    RecoveryState s;
    ASSERT_EQ(recovery_read(root, s, m1), RECOVERY_FOUND);
    tile_array[1][0] = 77;
    changes_note(PART_TILES);
    recovery_flush();
    ASSERT_EQ(recovery_read(root, s, m2), RECOVERY_FOUND);
    EXPECT_EQ(m2.part_file[RECOVERY_MAP], m1.part_file[RECOVERY_MAP]);
    EXPECT_NE(m2.part_file[RECOVERY_TILES], m1.part_file[RECOVERY_TILES]);
    EXPECT_EQ(s.map.cells[3 * MAP_MAX + 4].plane[1], 9);
    EXPECT_EQ(s.tiles.pixels[0], 77);
}
